// The recorder file's bytes: the header and sample lines against fixtures written from the
// file's table, and where the header takes its values from.
#include "recorderfixture.h"

#include "parameterset.h"
#include "sensoridentity.h"

using namespace rectest;

namespace {

// One header case: the values handed to the formatter and the exact bytes they must give.
struct HeaderCase {
    const char *name;
    RecorderHeaderValues values;
    std::string expected;
};

// The slope is the scale factor divided by 1024, printed with at least one decimal: 32512 gives
// 31.75, 1 gives 0.0009765625, 4294967295 gives 4194303.9990234375. With no sample count, as in
// the external trigger case, the Number of Samples line is left out entirely.
TEST(RecorderFileFormat, HeaderIsByteForByteTheTable) {
    const HeaderCase cases[] = {
        {"timed main panel",
         {"12-16-2026", "07:05:09", 1.0, true, 3, 42000, 32512, 1024, 10000, 20000},
         "Date:\t12-16-2026\r\n"
         "Time:\t07:05:09\r\n"
         "Time-Increment[s]:\t1.0\r\n"
         "Number of Samples:\t3\r\n"
         "Setpoint-Value [\xB5m]:\t42000\r\n"
         "Slope-MA [\xB5m/pix]:\t31.75\r\n"
         "Slope-SL [\xB5m/pix]:\t1.0\r\n"
         "Range-Master [\xB5m]:\t10000\r\n"
         "Range-Slave [\xB5m]:\t20000\r\n"
         "MA[\xB5m]\tSL[\xB5m]\tVAL[\xB5m]\tMA-E\tSL-E\tMA-PIX\tSL-PIX\tVAL-PIX\r\n"},
        // The top bit of a scale factor is a value bit; a range above 2^31 prints signed.
        {"external trigger",
         {"01-02-2027", "23:59:59", 0.0, false, 0, 0, 3221225472u, 1, -1, 65535},
         "Date:\t01-02-2027\r\n"
         "Time:\t23:59:59\r\n"
         "Time-Increment[s]:\t0.0\r\n"
         "Setpoint-Value [\xB5m]:\t0\r\n"
         "Slope-MA [\xB5m/pix]:\t3145728.0\r\n"
         "Slope-SL [\xB5m/pix]:\t0.0009765625\r\n"
         "Range-Master [\xB5m]:\t-1\r\n"
         "Range-Slave [\xB5m]:\t65535\r\n"
         "MA[\xB5m]\tSL[\xB5m]\tVAL[\xB5m]\tMA-E\tSL-E\tMA-PIX\tSL-PIX\tVAL-PIX\r\n"},
        {"largest sample count, fractional increment",
         {"02-28-2027", "00:00:00", 0.1, true, 65535, -5, 4294967295u, 0, 0, 0},
         "Date:\t02-28-2027\r\n"
         "Time:\t00:00:00\r\n"
         "Time-Increment[s]:\t0.1\r\n"
         "Number of Samples:\t65535\r\n"
         "Setpoint-Value [\xB5m]:\t-5\r\n"
         "Slope-MA [\xB5m/pix]:\t4194303.9990234375\r\n"
         "Slope-SL [\xB5m/pix]:\t0.0\r\n"
         "Range-Master [\xB5m]:\t0\r\n"
         "Range-Slave [\xB5m]:\t0\r\n"
         "MA[\xB5m]\tSL[\xB5m]\tVAL[\xB5m]\tMA-E\tSL-E\tMA-PIX\tSL-PIX\tVAL-PIX\r\n"},
    };
    // The header is compared as a whole string, so a missing line or a wrong line end fails.
    for (const HeaderCase &c : cases)
        EXPECT_EQ(FormatRecorderHeader(c.values), c.expected) << c.name;
}

// Signed 32-bit fields print with their sign; the 16-bit fields print unsigned, so 0x8001 shows as
// 32769, not negative.
TEST(RecorderFileFormat, SampleLineKeepsSignsAndWidensSixteenBitFieldsUnsigned) {
    MeasurementRecordData r;
    r.MA = -123456;
    r.SL = 2000000000;
    r.VAL = -7;
    r.MAE = 3;
    r.SLE = 0x8001;
    r.MAPIX = 0xFFFE;
    r.SLPIX = 0x8000;
    r.VALPIX = 4095;
    // VALMAX is set to show it does not appear in the line.
    r.VALMAX = 99; // not a column
    EXPECT_EQ(FormatRecorderRow(r), kHeldRow);
    MeasurementRecordData extremes;
    extremes.MA = INT32_MIN;
    extremes.SL = INT32_MAX;
    // Every 16-bit field at 0xFFFF prints 65535; VAL, left unset, is expected to print as 0.
    extremes.MAE = extremes.SLE = extremes.MAPIX = extremes.SLPIX = extremes.VALPIX = 0xFFFF;
    EXPECT_EQ(FormatRecorderRow(extremes),
              "-2147483648\t2147483647\t0\t65535\t65535\t65535\t65535\t65535\r\n");
}

class RecorderHeaderSourceTest : public RecorderTest {};

// Which page mode, measurement mode and touch-screen mode one case sets, and the increment, sample
// count and setpoint the header must take from them.
struct SourceCase {
    int tsdMode, mode, measurementMode;
    double increment;
    bool withSamples;
    std::int32_t setpoint;
};

// The increment and sample count come from the page, the touch screen's interval or nowhere;
// the setpoint only in the relative setpoint mode.
TEST_F(RecorderHeaderSourceTest, ValuesComeFromPanelStateAndSensor) {
    mapPortToNothing();
    start();
    SetCtrlVal(RecorderPanel, RECORDERPANEL_NEDITRecTime, 2.5);
    SetCtrlVal(RecorderPanel, RECORDERPANEL_NEDITRecSamples, 40000);
    RecorderInterval = 7.0;
    ParameterSet.PARA0.umSetpoint = 61000;
    Sensor.Calib[SENSOR_MASTER].ScaleFactor = 2048;
    Sensor.Calib[SENSOR_SLAVE].ScaleFactor = 512;
    // A range with only the top bit set reads back as INT32_MIN in the header values.
    Sensor.Calib[SENSOR_MASTER].Range = 0x80000000u;
    Sensor.Calib[SENSOR_SLAVE].Range = 25000;
    // Page mode 0 takes the page's 2.5 s and 40000 samples; mode 1 gives an increment of 0.0 and
    // no count; the touch screen takes the 7.0 s interval and no count. Measurement mode 0 gives
    // setpoint 0.
    const SourceCase cases[] = {
        {0, 0, 1, 2.5, true, 61000},
        {0, 1, 0, 0.0, false, 0},
        {1, 0, 1, 7.0, false, 61000},
    };
    for (const SourceCase &c : cases) {
        TsdMode = c.tsdMode;
        ParameterSet.PARA0.MeasurementMode = static_cast<std::uint16_t>(c.measurementMode);
        const RecorderHeaderValues v = CurrentRecorderHeader(c.mode);
        EXPECT_EQ(v.increment, c.increment) << c.tsdMode << c.mode;
        EXPECT_EQ(v.withSampleCount, c.withSamples) << c.tsdMode << c.mode;
        if (c.withSamples) {
            EXPECT_EQ(v.sampleCount, 40000);
        }
        EXPECT_EQ(v.setpoint, c.setpoint) << c.tsdMode << c.mode;
        // Scale factors, ranges and date come from the sensor and the clock, the same in every
        // case.
        EXPECT_EQ(v.scaleFactorMaster, 2048u);
        EXPECT_EQ(v.scaleFactorSlave, 512u);
        EXPECT_EQ(v.rangeMaster, INT32_MIN);
        EXPECT_EQ(v.rangeSlave, 25000);
        EXPECT_EQ(v.date, DateStr());
    }
    // TsdMode is a global, so it is set back to 0 so that later tests do not start in touch-screen
    // mode.
    TsdMode = 0;
}

} // namespace
