// The measurement record: decoding of responses 8, 18 and 19, tolerance limits and chart
// bounds, pixel tolerances, the displayed value and the tolerance state.
#include "measurement.h"

#include "com232.h"
#include "parameterset.h"
#include "sensoridentity.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// Saturation bounds: the limit, range and tolerance expectations below clamp to these instead of
// wrapping.
constexpr std::int32_t Int32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t Int32Min = std::numeric_limits<std::int32_t>::min();

// A record whose every field differs from every other, to see which fields a decode touches.
MeasurementRecordData sentinelRecord() {
    // Negative values fill the signed value fields and 101..108 the pixel, edge, width and HWTOL
    // fields; a test copies this, overwrites only the fields a decode should write and compares
    // whole records, so any other field changed shows up.
    MeasurementRecordData r;
    r.MA = -11;
    r.SL = -12;
    r.VAL = -13;
    r.VALMAX = -14;
    r.VALMIN = -15;
    r.MAPIX = 101;
    r.SLPIX = 102;
    r.VALPIX = 103;
    r.MAE = 104;
    r.SLE = 105;
    r.MAWPIX = 106;
    r.SLWPIX = 107;
    r.HWTOL = 108;
    return r;
}

// Record of the dimmer callback: -1 until it is first called; SetUp resets both so counts are per
// test.
int lastDimmed = -1;
int dimmerCalls = 0;
void recordDimming(int dimmed) {
    lastDimmed = dimmed;
    ++dimmerCalls;
}

class Measurement : public ::testing::Test {
  protected:
    void SetUp() override {
        // Resets the global state all tests share; later tests rely on its defaults, such as
        // TeachValuePix 512 and the 50000 ± 1000 µm window of the held-maximum test.
        SetParameterDefaults();
        ResetSensorIdentity();
        ResetMeasurementRecord();
        std::memset(FramePayload, 0, sizeof FramePayload);
        SetToleranceInputsDimmer(nullptr);
        lastDimmed = -1;
        dimmerCalls = 0;
    }
    // Clears the hook so recordDimming is not called after the fixture ends.
    void TearDown() override { SetToleranceInputsDimmer(nullptr); }

    // Zeroes the whole payload first, then copies at most PayloadWords words; words not given stay
    // 0.
    static void setPayload(const std::vector<std::uint16_t> &words) {
        std::memset(FramePayload, 0, sizeof FramePayload);
        for (std::size_t i = 0; i < words.size() && i < PayloadWords; ++i)
            FramePayload[i] = words[i];
    }
    static void setRanges(std::uint32_t master, std::uint32_t slave) {
        Sensor.Calib[SENSOR_MASTER].Range = master;
        Sensor.Calib[SENSOR_SLAVE].Range = slave;
    }
};

// ---- decoding ------------------------------------------------------------------------------

TEST_F(Measurement, Response8WritesPixelsEdgesValueToleranceAndTeachPositions) {
    MeasurementRecord = sentinelRecord();
    // Response 8 layout: words 0-2 MAPIX, SLPIX, VALPIX; 3-4 VAL, low word first; 5 HWTOL; 6-7
    // MAE, SLE; 8-9 MAWPIX, SLWPIX; 12-13 the master and slave teach pixels; words 10-11 and 14-15
    // are ignored.
    setPayload({700, 800, 1500, 0xFFFF, 0xFFFF, 1024, 1, 2, 30, 40, 0xAAAA, 0xBBBB, 333, 444,
                0xCCCC, 0xDDDD});
    DecodeMeasurement(8);

    MeasurementRecordData expected = sentinelRecord();
    expected.MAPIX = 700;
    expected.SLPIX = 800;
    expected.VALPIX = 1500;
    // 0xFFFFFFFF read as signed is -1 µm, which UmToMm shows as -0.001 mm.
    expected.VAL = -1; // w3 = w4 = 0xFFFF
    expected.HWTOL = 1024;
    expected.MAE = 1;
    expected.SLE = 2;
    expected.MAWPIX = 30;
    expected.SLWPIX = 40;
    EXPECT_EQ(MeasurementRecord, expected); // MA, SL, VALMAX, VALMIN untouched
    EXPECT_EQ(ParameterSet.PARA1.TeachValuePix, 333);
    EXPECT_EQ(ParameterSet.PARA2.TeachValuePix, 444);
    EXPECT_DOUBLE_EQ(UmToMm(MeasurementRecord.VAL), -0.001);
}

TEST_F(Measurement, Response18WritesValuesAndHeldExtremesOnly) {
    MeasurementRecord = sentinelRecord();
    // Response 18: word pairs 0-1 MA, 2-3 SL, 4-5 VAL, 10-11 VALMAX, 12-13 VALMIN, each low word
    // first; words 6-9 and 14-15 are ignored. E.g. SL = 0xFFFE | 0xFFFF << 16 = -2 and VAL =
    // 0xE240 | 0x0001 << 16 = 123456.
    setPayload({0x0001, 0x0002, 0xFFFE, 0xFFFF, 0xE240, 0x0001, 9, 9, 9, 9, 0x0000, 0x8000, 0xFFFF,
                0x7FFF, 9, 9});
    DecodeMeasurement(18);

    MeasurementRecordData expected = sentinelRecord();
    expected.MA = 0x00020001; // low word first
    expected.SL = -2;
    expected.VAL = 123456;
    expected.VALMAX = Int32Min;
    expected.VALMIN = Int32Max;
    EXPECT_EQ(MeasurementRecord, expected); // pixels, edge counts, widths, HWTOL untouched
    // Teach pixels keep the default 512: only response 8 writes them.
    EXPECT_EQ(ParameterSet.PARA1.TeachValuePix, 512);
    EXPECT_EQ(ParameterSet.PARA2.TeachValuePix, 512);
    EXPECT_DOUBLE_EQ(UmToMm(MeasurementRecord.VAL), 123.456);
}

TEST_F(Measurement, Response19WritesTheRecorderSample) {
    MeasurementRecord = sentinelRecord();
    // Response 19: pairs 0-1 MA (0x3039 = 12345), 2-3 SL (0xFFFFCFC7 = -12345), 4-5 VAL
    // (0x00010000 = 65536), then single words MAE, SLE, MAPIX, SLPIX, VALPIX; words 11-15 are
    // ignored.
    setPayload(
        {0x3039, 0x0000, 0xCFC7, 0xFFFF, 0x0000, 0x0001, 2, 0, 900, 1000, 2048, 7, 7, 7, 7, 7});
    DecodeMeasurement(19);

    MeasurementRecordData expected = sentinelRecord();
    expected.MA = 12345;
    expected.SL = -12345;
    expected.VAL = 65536;
    expected.MAE = 2;
    expected.SLE = 0;
    expected.MAPIX = 900;
    expected.SLPIX = 1000;
    expected.VALPIX = 2048;
    EXPECT_EQ(MeasurementRecord, expected); // VALMAX, VALMIN, widths, HWTOL untouched
    EXPECT_EQ(ParameterSet.PARA1.TeachValuePix, 512);
}

TEST_F(Measurement, OtherCodesChangeNothing) {
    MeasurementRecord = sentinelRecord();
    setPayload({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    // 0x8008 shows the code is matched whole: a set high bit does not make it response 8.
    for (std::uint16_t code : {0, 1, 7, 9, 17, 20, 0x8008}) {
        DecodeMeasurement(code);
        EXPECT_EQ(MeasurementRecord, sentinelRecord()) << "code " << code;
    }
    EXPECT_EQ(ParameterSet.PARA1.TeachValuePix, 512);
}

// The wire order of a 32-bit value: bits 15-8, 7-0, 31-24, 23-16, through the frame decoder.
TEST_F(Measurement, ValueArrivesOnTheWireLowWordFirst) {
    std::memset(ReceiveBuffer, 0, FrameBytes);
    ReceiveBuffer[1] = 0x55;
    ReceiveBuffer[3] = 18;                                 // response code
    // Each 16-bit word arrives high byte first and the low word of the pair first: E2 40 give
    // 0xE240, 00 01 give 0x0001, so VAL = 0x0001E240 = 123456.
    const unsigned char val[4] = {0xE2, 0x40, 0x00, 0x01}; // 123456 at words 4 and 5
    // Payload words start at byte 4, two bytes each, so word 4 is at byte 12.
    std::memcpy(ReceiveBuffer + 4 + 2 * 4, val, 4);
    ASSERT_EQ(DecodeRxFrame(), 18);
    DecodeMeasurement(18);
    EXPECT_EQ(MeasurementRecord.VAL, 123456);
}

// ---- tolerance limits ----------------------------------------------------------------------

TEST_F(Measurement, LimitsByHardwareModeAndEvaluationMode) {
    struct Case {
        std::string name;
        std::uint16_t hardwareMode, evalMode, hwTol;
        std::int32_t evalRange;
        std::uint32_t up, lo, setpoint;
        std::int32_t expSetpoint, expUpper, expLower;
        int expDimmed;
    };
    // Hardware modes 0 and 2 take the tolerances from the parameters; modes 1, 3 and 4 derive a
    // half-width of EvalRange * HWTOL / 2048, halved again for evaluation modes 3 and 4: 20000 *
    // 1024 / 2048 = 10000 for WIDTH, 5000 for CENTER and DIFF, and 1000 * 3 / 2048 truncates to 1.
    // The dimmer gets 1 in exactly the derived cases.
    const Case cases[] = {
        {"hw0 from parameters", 0, 1, 1024, 20000, 1000, 2000, 50000, 50000, 51000, 48000, 0},
        {"hw2 from parameters", 2, 3, 1024, 20000, 1000, 2000, 50000, 50000, 51000, 48000, 0},
        {"hw1 CENTER halves", 1, 3, 1024, 20000, 1, 1, 50000, 50000, 55000, 45000, 1},
        {"hw1 DIFF halves", 1, 4, 1024, 20000, 1, 1, 50000, 50000, 55000, 45000, 1},
        {"hw4 WIDTH whole", 4, 2, 1024, 20000, 1, 1, 50000, 50000, 60000, 40000, 1},
        {"hw3 truncates", 3, 0, 3, 1000, 1, 1, 50000, 50000, 50001, 49999, 1},
        {"hw1 EvalRange 0", 1, 1, 1024, 0, 1, 1, 50000, 50000, 50000, 50000, 1},
        {"negative setpoint", 0, 1, 0, 10000, 1000, 1000, 0xFFFFEC78u, -5000, -4000, -6000, 0},
        {"upper saturates", 0, 1, 0, 10000, 1000, 1000, 0x7FFFFFF0u, 0x7FFFFFF0, Int32Max,
         0x7FFFFFF0 - 1000, 0},
        {"lower saturates", 0, 1, 0, 10000, 1000, 1000, 0x80000010u, Int32Min + 16, Int32Min + 1016,
         Int32Min, 0},
        {"huge tolerances", 0, 1, 0, 10000, 0xFFFFFFFFu, 0xFFFFFFFFu, 50000, 50000, Int32Max,
         Int32Min, 0},
        {"huge hardware tolerance", 1, 1, 65535, Int32Max, 1, 1, 0, 0, Int32Max, -Int32Max, 1},
    };
    SetToleranceInputsDimmer(recordDimming);
    // Setpoint and tolerances are unsigned fields: 0xFFFFEC78 acts as a -5000 setpoint, while
    // 0xFFFFFFFF tolerances count as huge and push the limits to Int32Max and Int32Min; a sum past
    // the range saturates, and a saturated hardware half-width gives -Int32Max below a zero
    // setpoint.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ParameterSet.PARA0.HardwareMode = c.hardwareMode;
        ParameterSet.PARA0.umUpperTolerance = c.up;
        ParameterSet.PARA0.umLowerTolerance = c.lo;
        ParameterSet.PARA0.umSetpoint = c.setpoint;
        MeasurementRecord.HWTOL = c.hwTol;
        EvalRange = c.evalRange;
        UpdateToleranceLimits(c.evalMode);
        EXPECT_EQ(Setpoint, c.expSetpoint);
        EXPECT_EQ(UpperLimit, c.expUpper);
        EXPECT_EQ(LowerLimit, c.expLower);
        EXPECT_EQ(lastDimmed, c.expDimmed);
    }
    // One dimmer call per UpdateToleranceLimits call, whatever the hardware mode.
    EXPECT_EQ(dimmerCalls, static_cast<int>(std::size(cases)));
}

TEST_F(Measurement, ToleranceSpansDoNotOverflowAtSaturatedLimits) {
    ParameterSet.PARA0.HardwareMode = 0;
    // Both limits saturate, so the spans from the -5 setpoint exceed 32 bits: Int32Max + 5 above
    // and -5 - Int32Min below, returned as 64-bit values.
    ParameterSet.PARA0.umSetpoint = static_cast<std::uint32_t>(-5);
    ParameterSet.PARA0.umUpperTolerance = 0xFFFFFFFFu;
    ParameterSet.PARA0.umLowerTolerance = 0xFFFFFFFFu;
    UpdateToleranceLimits(1);
    EXPECT_EQ(UpperToleranceUm(), std::int64_t{Int32Max} + 5);
    EXPECT_EQ(LowerToleranceUm(), -5 - std::int64_t{Int32Min});
}

TEST_F(Measurement, ChartBoundsByEvaluationModeAndSetpointMode) {
    struct Case {
        std::string name;
        std::uint16_t evalMode, measurementMode;
        std::uint32_t S, TM, TS, RM, RS;
        std::int32_t expMax, expMin;
    };
    const std::uint32_t minus5500 = static_cast<std::uint32_t>(-5500);
    // Bounds are whole millimetres. SLAVE MM1: max = (S - TS + RS) / 1000 + 1 and min = (S - TS) /
    // 1000, giving 51 and 20; MASTER uses TM and RM the same way. Absolute mode gives the range in
    // mm plus one over 0, e.g. 25500 µm gives 26. Division truncates toward zero (-4500 gives -4,
    // so max -3) and min never goes below 0.
    const Case cases[] = {
        {"SLAVE MM1", 0, 1, 60000, 0, 40000, 0, 30000, 51, 20},
        {"SLAVE absolute", 0, 0, 60000, 0, 40000, 0, 30000, 31, 0},
        {"SLAVE MM1 negative max truncates toward zero", 0, 1, minus5500, 0, 0, 0, 1000, -3, 0},
        {"MASTER MM1", 1, 1, 60000, 40000, 0, 25500, 0, 46, 20},
        {"MASTER absolute", 1, 0, 60000, 40000, 0, 25500, 0, 26, 0},
        {"MASTER range 0", 1, 0, 60000, 40000, 0, 0, 0, 1, 0},
        {"WIDTH MM1", 2, 1, 100000, 30000, 20000, 40000, 35000, 151, 75},
        {"WIDTH absolute", 2, 0, 100000, 30000, 20000, 40000, 35000, 76, 0},
        {"CENTER absolute", 3, 0, 30000, 12000, 8000, 20000, 20000, 55, 14},
        {"CENTER MM1", 3, 1, 30000, 12000, 8000, 20000, 20000, 55, 14},
        {"CENTER min below 0", 3, 1, 5000, 12000, 8000, 20000, 20000, 30, 0},
        {"DIFF MM1", 4, 1, 30000, 12000, 8000, 20000, 20000, 55, 14},
        {"DIFF absolute, ranges 10000", 4, 0, 50000, 55000, 55000, 10000, 10000, 10, 0},
        {"DIFF absolute, positive min", 4, 0, 50000, 30000, 5000, 10000, 10000, 35, 14},
        {"other mode MM1 halves RM", 7, 1, 50000, 0, 0, 10001, 0, 56, 45},
        {"other mode absolute", 7, 0, 50000, 0, 0, 10001, 0, 11, 0},
        {"extremes stay exact", 2, 1, 0x7FFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0, 10737419,
         10737418},
    };
    // Mode 7 takes half of RM around S (10001 / 2 = 5000, giving 56 and 45); in the extremes case
    // the bounds are about 10.7 million mm, so the intermediate sums need more than 32 bits.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ParameterSet.PARA0.MeasurementMode = c.measurementMode;
        ParameterSet.PARA0.umSetpoint = c.S;
        ParameterSet.PARA1.umTeachValue = c.TM;
        ParameterSet.PARA2.umTeachValue = c.TS;
        setRanges(c.RM, c.RS);
        // -999 marks bounds the call left unwritten.
        ChartMax = ChartMin = -999;
        UpdateToleranceLimits(c.evalMode);
        EXPECT_EQ(ChartMax, c.expMax);
        EXPECT_EQ(ChartMin, c.expMin);
    }
}

TEST_F(Measurement, EvalRangeByEvaluationMode) {
    struct Case {
        std::uint16_t mode;
        std::uint32_t rm, rs;
        std::int32_t expected;
    };
    // Mode 0 takes the slave range, 1 and an unlisted mode such as 9 the master range, 2 to 4 the
    // sum; the sum saturates at Int32Max instead of wrapping, and a range above Int32Max also
    // reads as Int32Max.
    const Case cases[] = {
        {0, 10000, 20000, 20000},
        {1, 10000, 20000, 10000},
        {2, 10000, 20000, 30000},
        {3, 10000, 20000, 30000},
        {4, 10000, 20000, 30000},
        {9, 10000, 20000, 10000},
        {2, 0x80000000u, 0x80000000u, Int32Max}, // saturates, no wrap to 0
        {1, 0xFFFFFFFFu, 0, Int32Max},           // an erased record, not -1
    };
    for (const Case &c : cases)
        EXPECT_EQ(EvalRangeFor(c.mode, c.rm, c.rs), c.expected)
            << "mode " << c.mode << " rm " << c.rm << " rs " << c.rs;

    // ApplyEvalRange reads the sensor ranges and stores the result in EvalRange: the slave 8000
    // for mode 0, 12000 + 8000 for mode 4.
    setRanges(12000, 8000);
    ApplyEvalRange(0);
    EXPECT_EQ(EvalRange, 8000);
    ApplyEvalRange(4);
    EXPECT_EQ(EvalRange, 20000);
}

// ---- pixel tolerances ----------------------------------------------------------------------

TEST_F(Measurement, PixelTolerancesByHardwareModeAndEvaluationMode) {
    struct Case {
        std::string name;
        std::uint16_t hardwareMode, evalMode, pixelCount, hwTol;
        std::uint32_t up, lo, rm, rs;
        std::int32_t evalRange;
        std::uint16_t expUp, expLo;
    };
    // From parameters, a pixel tolerance is tolerance * PixelCount / range, truncated: 1000 * 2048
    // / 10000 = 204. Evaluation modes 3 and 4 use the master range for the upper side and the
    // slave range for the lower; the others use EvalRange. A zero or negative range gives 0.
    // Hardware modes 1, 3 and 4 use HWTOL * PixelCount / 2048 for both sides (100 * 4096 / 2048 =
    // 200). Results clamp at 65535.
    const Case cases[] = {
        {"hw0 MASTER by EvalRange", 0, 1, 2048, 0, 1000, 500, 1, 1, 10000, 204, 102},
        {"hw2 WIDTH by EvalRange", 2, 2, 2048, 0, 1000, 1000, 1, 1, 20000, 102, 102},
        {"hw0 CENTER by own ranges", 0, 3, 2048, 0, 1000, 1000, 10000, 20000, 30000, 204, 102},
        {"hw2 DIFF by own ranges", 2, 4, 2048, 0, 1000, 1000, 10000, 20000, 30000, 204, 102},
        {"hw1 from HWTOL", 1, 1, 4096, 100, 1000, 1000, 1, 1, 10000, 200, 200},
        {"hw3 CENTER from HWTOL", 3, 3, 1024, 3, 1000, 1000, 1, 1, 10000, 1, 1},
        {"hw4 HWTOL clamps", 4, 0, 4096, 65535, 0, 0, 1, 1, 10000, 65535, 65535},
        {"EvalRange 0", 0, 1, 2048, 0, 1000, 1000, 1, 1, 0, 0, 0},
        {"Range-Master 0", 0, 3, 2048, 0, 1000, 1000, 0, 10000, 10000, 0, 204},
        {"Range-Slave 0", 0, 4, 2048, 0, 1000, 1000, 10000, 0, 10000, 204, 0},
        {"negative EvalRange", 0, 1, 2048, 0, 1000, 1000, 1, 1, -10000, 0, 0},
        {"huge tolerance clamps", 0, 1, 4096, 0, 0xFFFFFFFFu, 2000000, 1, 1, 1, 65535, 65535},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ParameterSet.PARA0.HardwareMode = c.hardwareMode;
        ParameterSet.PARA0.umUpperTolerance = c.up;
        ParameterSet.PARA0.umLowerTolerance = c.lo;
        Sensor.PixelCount = c.pixelCount;
        setRanges(c.rm, c.rs);
        EvalRange = c.evalRange;
        MeasurementRecord.HWTOL = c.hwTol;
        // 12345 marks values the call left unwritten.
        TolUpPix = TolLoPix = 12345;
        UpdatePixelTolerances(c.evalMode);
        EXPECT_EQ(TolUpPix, c.expUp);
        EXPECT_EQ(TolLoPix, c.expLo);
    }
}

// ---- displayed value and tolerance state ---------------------------------------------------

TEST_F(Measurement, DisplayedValueByAnalogOutputMode) {
    struct Case {
        std::uint16_t mode;
        std::int32_t shown;
    };
    // Mode 1 shows the held maximum, 2 the held minimum, the others VAL; the shown value is
    // written back into VAL while VALMAX and VALMIN keep theirs.
    const Case cases[] = {{0, 100}, {1, 300}, {2, -50}, {3, 100}, {4, 100}, {0xFFFF, 100}};
    for (const Case &c : cases) {
        MeasurementRecord.VAL = 100;
        MeasurementRecord.VALMAX = 300;
        MeasurementRecord.VALMIN = -50;
        EXPECT_EQ(ApplyDisplayedValue(c.mode), c.shown) << "mode " << c.mode;
        EXPECT_EQ(MeasurementRecord.VAL, c.shown) << "mode " << c.mode;
        EXPECT_EQ(MeasurementRecord.VALMAX, 300);
        EXPECT_EQ(MeasurementRecord.VALMIN, -50);
    }
}

TEST_F(Measurement, HeldMaximumAboveTheLimitIsJudgedOutOfTolerance) {
    ParameterSet.PARA0.HardwareMode = 0; // 50000 +- 1000 by default
    ParameterSet.PARA0.AnalogOutMode = 1;
    UpdateToleranceLimits(ParameterSet.PARA0.EvalMode);
    MeasurementRecord.VAL = 50200;
    MeasurementRecord.VALMAX = 51500;
    // VAL 50200 lies inside 49000..51000; the state is judged from VAL, so it changes only after
    // ApplyDisplayedValue copies the 51500 maximum into it.
    EXPECT_EQ(ToleranceColour(), ColourInTolerance);

    EXPECT_EQ(ApplyDisplayedValue(ParameterSet.PARA0.AnalogOutMode), 51500);
    EXPECT_EQ(CurrentToleranceState(), TOL_ABOVE);
    EXPECT_EQ(ToleranceColour(), ColourOutOfTolerance);
}

TEST_F(Measurement, ToleranceStateAtTheLimits) {
    UpperLimit = 51000;
    LowerLimit = 49000;
    struct Case {
        std::int32_t val;
        ToleranceState state;
    };
    // Both limits are inclusive; in tolerance maps to colour 0x008000, above or below to 0xFF0000.
    const Case cases[] = {{51000, TOL_IN},      {51001, TOL_ABOVE}, {49000, TOL_IN},
                          {48999, TOL_BELOW},   {50000, TOL_IN},    {Int32Max, TOL_ABOVE},
                          {Int32Min, TOL_BELOW}};
    for (const Case &c : cases) {
        MeasurementRecord.VAL = c.val;
        EXPECT_EQ(CurrentToleranceState(), c.state) << "VAL " << c.val;
        EXPECT_EQ(OutOfTolerance(), c.state != TOL_IN) << "VAL " << c.val;
        EXPECT_EQ(ToleranceColour(), c.state == TOL_IN ? 0x008000 : 0xFF0000) << "VAL " << c.val;
    }
}

} // namespace
