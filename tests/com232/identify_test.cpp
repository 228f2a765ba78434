// The connect sequence and the identification of the sensors against the simulated electronics,
// with every panel loaded.
#include "connectfixture.h"
#include "paramtransfer.h"

#include <cmath>
#include <span>
#include <utility>
#include <vector>

namespace connecttest {
namespace {

using hxsim::Fault;
using hxsim::FaultKind;

// Sentinels for what an identification may or may not change, so that each case shows only
// its own effect and not one left by the case before.
void SetSentinels() {
    for (int line = 0; line < 4; ++line)
        ReplaceTextBoxLine(CalibPanel, CALIBPANEL_TBOXCalibration, line,
                           ("old line " + std::to_string(line)).c_str());
    // The operation mode rings of all four parameter pages get "MODE 0"/"MODE 1"; only the unknown
    // family row expects these labels to survive, every known family replaces them.
    for (auto [panel, ring] : {std::pair{Para1Panel, PARA1PANEL_RINGOperationMode},
                               {Para2Panel, PARA2PANEL_RINGOperationMode},
                               {TsdPara1Panel, TSDPARA1PANEL_RINGOperationMode},
                               {TsdPara2Panel, TSDPARA2PANEL_RINGOperationMode}}) {
        ReplaceListItem(panel, ring, 0, "MODE 0", 0);
        ReplaceListItem(panel, ring, 1, "MODE 1", 1);
    }
    // Both Average inputs start at a top of 32768, so a row that lowers it (the OBA4 row expects
    // 8) is told apart from one that leaves it.
    for (auto [panel, average] :
         {std::pair{Para0Panel, PARA0PANEL_NUMAverage}, {TsdPara0Panel, TSDPARA0PANEL_NUMAverage}})
        SetCtrlAttribute(panel, average, ATTR_MAX_VALUE, 32768.0);
    // Precision 4 and step 0.5 on eight displays and inputs; a row expecting 4 or 0.5 afterwards
    // shows the identification left that control alone, as in the family 104 row with an unknown
    // master.
    for (auto [panel, field] : {std::pair{MainPanel, PANEL_NDISPmmValue},
                                {MainPanel, PANEL_NDISPmmMin},
                                {Para0Panel, PARA0PANEL_NUMToleranceUP},
                                {Para1Panel, PARA1PANEL_NUMumTeachA},
                                {CalibPanel, CALIBPANEL_NUMSetpoint},
                                {TsdGraphPanel, TSDGRAPHPANEL_NDISPmmMax},
                                {TsdPara0Panel, TSDPARA0PANEL_NUMSetpoint},
                                {TsdPara2Panel, TSDPARA2PANEL_NUMumTeachB}}) {
        SetCtrlAttribute(panel, field, ATTR_PRECISION, 4);
        SetCtrlAttribute(panel, field, ATTR_INCR_VALUE, 0.5);
    }
    // Values that no identification sets to 5 or -7 on its own, so the rows expecting 5 and -7
    // prove these two were not written.
    MmDigits = 5;
    ChartMin = -7;
}

// Collects the labels of the first two ring entries so that both can be compared as one vector.
std::vector<std::string> OperationModeLabels(int panel, int ring) {
    std::vector<std::string> labels(2);
    GetLabelFromIndex(panel, ring, 0, &labels[0]);
    GetLabelFromIndex(panel, ring, 1, &labels[1]);
    return labels;
}

class IdentifyTest : public ConnectTest {
  protected:
    // Opens the port to a sensor with these options and runs the connect sequence.
    int Connect(const hxsim::Options &options) {
        // EXPECT and not ASSERT, because gtest's ASSERT macros only work in functions returning
        // void.
        StartSim(options);
        EXPECT_EQ(OpenSensorPort(kPort, 1), 0);
        return ConnectSensor(kPort);
    }
};

TEST_F(IdentifyTest, ConnectSequenceAsksInOrderAndEndsWithTheFirmwareText) {
    hxsim::Options options;
    // A RAM value that differs from the program's, so that the check below shows PARA1 was taken
    // from the sensor's RAM during the connect.
    options.parameters[1][0] = 777; // PARA1 Power in RAM
    hxsim::SensorSim &sim = StartSim(options);
    ASSERT_EQ(OpenSensorPort(kPort, 1), 0);
    // Drops whatever opening the port put in the log, so it holds only the connect sequence.
    sim.clearRequests();

    EXPECT_EQ(ConnectSensor(kPort), 1);

    // The order the sequence must keep: echo (5), hardware info (10), two command-24 reads with
    // these arguments, parameter frames 0, 1 and 2 (2), then the firmware text (7).
    const std::vector<std::pair<int, int>> expected = {{5, 0}, {10, 0}, {24, 0x1100}, {24, 0x110F},
                                                       {2, 0}, {2, 1},  {2, 2},       {7, 0}};
    const auto log = sim.requests();
    ASSERT_EQ(log.size(), expected.size());
    for (size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i].command, expected[i].first) << "request " << i;
        EXPECT_EQ(log[i].argument, expected[i].second) << "request " << i;
    }
    // The echo request carries the program's PARA0 record.
    std::uint16_t para0[16] = {};
    // Only the first RequestDataWords words are compared, since a request frame carries no more
    // than that of the 16 packed words.
    PackParameterFrame(0, std::span<std::uint16_t, 16>(para0, 16));
    for (int i = 0; i < RequestDataWords; ++i)
        EXPECT_EQ(log[0].data[static_cast<size_t>(i)], para0[i]) << "echo word " << i;

    EXPECT_EQ(ParameterSet.PARA1.Power, 777);
    // rfind at position 0 returning 0 means the firmware text starts with this prefix; anything
    // after it is not checked.
    EXPECT_EQ(std::string(Sensor.FirmwareText).rfind("HX-MS SIM firmware V3.18", 0), 0u);
    ExpectOnAllStatusLines(Sensor.FirmwareText);
    EXPECT_EQ(CtrlInt(MainPanel, PANEL_NUMComPortShown), kPort);
    EXPECT_EQ(CtrlInt(TsdPanel, TSDPANEL_NUMComPortShown), kPort);
}

// One sensor setup per row: the simulator inputs come first (family, pixel word, head codes,
// firmware, video word), then what the program is expected to show and compute from them.
struct FamilyCase {
    const char *name;
    std::int16_t family;
    std::uint16_t pixelWord;
    std::int16_t masterHead;
    std::int16_t slaveHead;
    std::uint16_t firmware;
    std::uint16_t videoWord;
    const char *lines[4];
    const char *modes[2];
    int averageMax; // top of the Average input afterwards
    int mmDigits;
    int chartMin;
    double digitScale;
    double digitStep;
    int chartMax;
    int pixelCount;
    int videoFullScale;
    int valuePrecision; // NDISPmmValue of PANEL
    int setpointPrecision;
    double toleranceStep; // NUMToleranceUP of the PARA0 page
    double teachStep;     // NUMumTeachA of the PARA1 page
};

// Worth noting: pixel word 1000 becomes a count of 2048 while the video graph still ends at 1000,
// and the rows expecting MmDigits 5 and ChartMin -7 are those where these sentinels stay.
const FamilyCase kFamilyCases[] = {
    {"va8 pair",
     1,
     4096,
     10080,
     10080,
     318,
     256,
     {"CCD-LINE-SENSOR", "4096-subpixel", "MASTER: VA-8", "SLAVE: VA-8"},
     {"LOW GAIN", "HIGH GAIN"},
     32768,
     3,
     0,
     1.0,
     0.001,
     4096,
     4096,
     256,
     4,
     4,
     0.1,
     0.5},
    {"camera OBA4 master, va8 slave, old firmware",
     1,
     8192,
     10084,
     10080,
     317,
     1024,
     {"-- K-VEX-CAM-1024-SL-OBA4 --", "8192-subpixel;  res = +/- 0.250µm",
      "working range = 2.0 mm, ", "SLAVE: VA-8"},
     {"LOW GAIN", "HIGH GAIN"},
     8,
     3,
     0,
     1.0,
     0.001,
     8192,
     8192,
     1024,
     3,
     4,
     0.5,
     0.5},
    {"camera OBA8 master, unknown slave",
     1,
     8192,
     10088,
     0,
     318,
     256,
     {"-- K-VEX-CAM-1024-SL-OBA8 --", "8192-subpixel;  res = +/- 0.125µm",
      "working range = 1.0 mm, ", "reference-distance = 75 mm"},
     {"LOW GAIN", "HIGH GAIN"},
     32768,
     3,
     0,
     1.0,
     0.001,
     8192,
     8192,
     256,
     3,
     4,
     0.5,
     0.5},
    {"no camera code between the camera codes",
     1,
     4096,
     10083,
     0,
     318,
     256,
     {"CCD-LINE-SENSOR", "4096-subpixel", "MASTER: No info avialable!", "old line 3"},
     {"LOW GAIN", "HIGH GAIN"},
     32768,
     3,
     0,
     1.0,
     0.001,
     4096,
     4096,
     256,
     4,
     4,
     0.5,
     0.5},
    {"unusual pixel count",
     1,
     1000,
     10080,
     10080,
     318,
     256,
     {"CCD-LINE-SENSOR", "1000-subpixel", "MASTER: VA-8", "SLAVE: VA-8"},
     {"LOW GAIN", "HIGH GAIN"},
     32768,
     3,
     0,
     1.0,
     0.001,
     2048,
     2048,
     256,
     4,
     4,
     0.1,
     0.5},
    {"da6 pair, old firmware keeps every average",
     4,
     1000,
     10064,
     10064,
     317,
     1024,
     {"CCD-LINE-SENSOR", "2048-subpixel", "MASTER: DA-6-DO", "SLAVE: DA-6-DO"},
     {"ADC-CONV", "DIG-COMP"},
     32768,
     2,
     0,
     1.0,
     0.001,
     2048,
     2048,
     1024,
     4,
     4,
     0.5,
     0.5},
    {"family 4, unknown heads",
     4,
     2048,
     0,
     0,
     318,
     256,
     {"CCD-LINE-SENSOR", "2048-subpixel", "MASTER: No info avialable!",
      "SLAVE: no info avialable!"},
     {"ADC-CONV", "DIG-COMP"},
     32768,
     2,
     0,
     1.0,
     0.001,
     2048,
     2048,
     256,
     4,
     4,
     0.5,
     0.5},
    {"re100 pair",
     104,
     8192,
     11000,
     11000,
     300,
     1024,
     {"CCD-LINE-SENSOR", "8192-subpixel", "MASTER: RE-100", "SLAVE: RE-100"},
     {"ADC CONV", "DIG COMP"},
     32768,
     2,
     0,
     10.0,
     0.01,
     8192,
     8192,
     1024,
     2,
     2,
     0.1,
     0.1},
    {"family 104, unknown master",
     104,
     4096,
     0,
     11000,
     318,
     256,
     {"CCD-LINE-SENSOR", "4096-subpixel", "MASTER: No info avialable!", "SLAVE: RE-100"},
     {"ADC CONV", "DIG COMP"},
     32768,
     5,
     -7,
     10.0,
     0.01,
     4096,
     4096,
     256,
     4,
     4,
     0.5,
     0.5},
    {"unknown family",
     7,
     4096,
     10080,
     10080,
     300,
     1024,
     {"CCD-SENSOR: No Info Avialable!", "                               ",
      "                               ", "                               "},
     {"MODE 0", "MODE 1"},
     32768,
     5,
     -7,
     1.0,
     0.001,
     4096,
     4096,
     256,
     4,
     4,
     0.5,
     0.5},
};

TEST_F(IdentifyTest, EachFamilyAndHeadSetsItsTextsChoicesAndScaling) {
    for (const FamilyCase &c : kFamilyCases) {
        SCOPED_TRACE(c.name);
        // Sentinels again for each row, as the row before may have overwritten them.
        SetSentinels();
        hxsim::Options options;
        options.family = c.family;
        options.pixelWord = c.pixelWord;
        options.masterHead = c.masterHead;
        options.slaveHead = c.slaveHead;
        options.firmwareVersion = c.firmware;
        options.videoResolution = c.videoWord;

        // The hardware information alone: the parameter display that follows a full
        // connect recomputes the chart bounds from the measuring range.
        StartSim(options);
        ASSERT_EQ(OpenSensorPort(kPort, 1), 0);
        // Only the hardware information is read here, so the chart bounds checked below come from
        // it and not from a later parameter display.
        ASSERT_EQ(ReadHardwareInfo(kPort), 1);

        for (int line = 0; line < 4; ++line)
            EXPECT_EQ(CalibLine(line), c.lines[line]) << "line " << line;
        for (auto [panel, ring] : {std::pair{Para1Panel, PARA1PANEL_RINGOperationMode},
                                   {TsdPara2Panel, TSDPARA2PANEL_RINGOperationMode}})
            EXPECT_EQ(OperationModeLabels(panel, ring),
                      (std::vector<std::string>{c.modes[0], c.modes[1]}));
        for (auto [panel, average] : {std::pair{Para0Panel, PARA0PANEL_NUMAverage},
                                      {TsdPara0Panel, TSDPARA0PANEL_NUMAverage}})
            EXPECT_EQ(CtrlAttrD(panel, average, ATTR_MAX_VALUE), c.averageMax);
        EXPECT_EQ(MmDigits, c.mmDigits);
        EXPECT_EQ(ChartMin, c.chartMin);
        // Exact equality on doubles holds because the expected values are the constants
        // themselves, not results of arithmetic that could round differently.
        EXPECT_EQ(DigitScale, c.digitScale);
        EXPECT_EQ(DigitStep, c.digitStep);
        EXPECT_EQ(ChartMax, c.chartMax);
        EXPECT_EQ(Sensor.PixelCount, c.pixelCount);
        EXPECT_EQ(Sensor.VideoFullScale, c.videoFullScale);
        EXPECT_EQ(Sensor.SensorFamily, c.family);
        EXPECT_EQ(Sensor.FirmwareVersion, c.firmware);
        // Video points are spaced pixelCount/128 apart: for 4096 that is 32, so position 127 is
        // 4064.
        EXPECT_EQ(Sensor.VideoXPositions[1], c.pixelCount / 128.0);
        EXPECT_EQ(Sensor.VideoXPositions[127], 127.0 * c.pixelCount / 128.0);

        EXPECT_EQ(CtrlAttr(MainPanel, PANEL_NDISPmmValue, ATTR_PRECISION), c.valuePrecision);
        EXPECT_EQ(CtrlAttr(CalibPanel, CALIBPANEL_NUMSetpoint, ATTR_PRECISION),
                  c.setpointPrecision);
        EXPECT_EQ(CtrlAttrD(Para0Panel, PARA0PANEL_NUMToleranceUP, ATTR_INCR_VALUE),
                  c.toleranceStep);
        EXPECT_EQ(CtrlAttrD(Para1Panel, PARA1PANEL_NUMumTeachA, ATTR_INCR_VALUE), c.teachStep);
        // The setpoint display gets the decimals but keeps its step; the touch-screen inputs
        // follow the main page.
        EXPECT_EQ(CtrlAttrD(CalibPanel, CALIBPANEL_NUMSetpoint, ATTR_INCR_VALUE), 0.5);
        // The touch-screen graph display takes the same decimals as the setpoint display.
        EXPECT_EQ(CtrlAttr(TsdGraphPanel, TSDGRAPHPANEL_NDISPmmMax, ATTR_PRECISION),
                  c.setpointPrecision);
        EXPECT_EQ(CtrlAttrD(TsdPara2Panel, TSDPARA2PANEL_NUMumTeachB, ATTR_INCR_VALUE),
                  c.teachStep);

        // The video graphs end at the count as sent, even where the line runs with another.
        double min = 0, max = 0;
        // Starts at -1 so that a call that writes nothing cannot pass as VAL_MANUAL.
        int mode = -1;
        GetAxisScalingMode(MainPanel, PANEL_GRAPHVideoSlave, VAL_XAXIS, &mode, &min, &max);
        EXPECT_EQ(mode, VAL_MANUAL);
        EXPECT_EQ(min, 1.0);
        // The axis ends at the pixel word as sent: 1000 in the unusual row, although PixelCount
        // became 2048.
        EXPECT_EQ(max, c.pixelWord);

        // Closes this row's port and simulator before the next row starts one; gtest calls
        // TearDown once more at the end, so it runs twice for the last row.
        TearDown();
    }
}

// A connect to firmware 317 lowers the Average top, and a second connect with the default options
// must not raise it again.
TEST_F(IdentifyTest, TheRemovedAverageChoicesStayRemoved) {
    hxsim::Options old;
    old.firmwareVersion = 317;
    ASSERT_EQ(Connect(old), 1);
    TearDown();
    ASSERT_EQ(Connect(hxsim::Options{}), 1);
    EXPECT_EQ(CtrlAttrD(Para0Panel, PARA0PANEL_NUMAverage, ATTR_MAX_VALUE), 8.0);
}

TEST_F(IdentifyTest, AnEmptyCalibrationPageNamesItsSensorAndKeepsWhatWasRead) {
    struct Case {
        SensorSide emptySide;
        int expected;
        const char *error;
        int line;
        const char *lineText;
        const char *otherLineText;
    };
    const Case cases[] = {
        {SENSOR_MASTER, -1, "Error-read-MASTER-hw-info", 2, "MASTER: No info avialable!",
         "SLAVE: VA-8"},
        {SENSOR_SLAVE, -2, "Error-read-SLAVE-hw-info", 3, "SLAVE: No info avialable!",
         "MASTER: VA-8"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.error);
        SetSentinels();
        hxsim::Options options;
        hxsim::CalibrationWords &empty =
            c.emptySide == SENSOR_MASTER ? options.masterCalibration : options.slaveCalibration;
        // A record of all 0xFFFF words is what the program takes for an empty calibration page.
        empty.fill(0xFFFF);
        hxsim::SensorSim &sim = StartSim(options);
        ASSERT_EQ(OpenSensorPort(kPort, 1), 0);

        // The page is read on its own first, outside the connect sequence, to see its result and
        // status text.
        EXPECT_EQ(ReadCalibPage1(c.emptySide), c.expected);
        EXPECT_STREQ(StatusText, c.error);
        EXPECT_EQ(ShownStatus().main, c.error);
        EXPECT_EQ(ShownStatus().tsd, c.error);
        // The words are kept as read even though the page counts as empty: CalWord1 is 65535 and
        // Range has all bits set.
        EXPECT_EQ(Sensor.Calib[c.emptySide].CalWord1, 65535);
        EXPECT_EQ(Sensor.Calib[c.emptySide].Range, 0xFFFFFFFFu);

        // In the whole sequence the other sensor is judged on its own record.
        EXPECT_EQ(ConnectSensor(kPort), 1);
        EXPECT_EQ(CalibLine(c.line), c.lineText);
        // 5 - line picks the other sensor's line: 2 gives 3 and 3 gives 2.
        EXPECT_EQ(CalibLine(5 - c.line), c.otherLineText);
        // 1 - side picks the other sensor, which still gets the simulator's ordinary record with
        // CalWord1 1055.
        EXPECT_EQ(Sensor.Calib[1 - c.emptySide].CalWord1, 1055);
        // Nine requests: the single page read above plus the eight of the full sequence.
        EXPECT_EQ(sim.requests().size(), 9u); // one page read of its own, then the sequence
        TearDown();
    }
}

TEST_F(IdentifyTest, ReadsThatFailLeaveTheirMessageAndTheSequenceGoesOn) {
    struct Case {
        const char *name;
        Fault fault;
        int command;
        const char *finalStatus;
    };
    // The first row answers the hardware info request with code 11, the second cuts the firmware
    // text after 40 bytes.
    const Case cases[] = {
        {"hardware info answers another command",
         {FaultKind::WrongCode, 11},
         10,
         nullptr /* the firmware text still ends the sequence */},
        {"firmware text cut short", {FaultKind::Partial, 40}, 7, "Error reading firmware-info!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what an earlier row identified, so family 0 and pixel count 4096 below can only
        // come from a skipped answer.
        ResetSensorIdentity();
        hxsim::Options options;
        options.family = 104;
        hxsim::SensorSim &sim = StartSim(options);
        // One spoilt answer, for the given command only; the other requests are answered normally.
        sim.injectFault(c.fault, 1, c.command);
        ASSERT_EQ(OpenSensorPort(kPort, 1), 0);

        EXPECT_EQ(ConnectSensor(kPort), 1);
        // Still eight requests: a failed read neither stops the sequence nor is repeated.
        EXPECT_EQ(sim.requests().size(), 8u);
        if (c.command == 10) {
            // Family 0 although the simulator is family 104, since the answer with the wrong code
            // was dropped.
            EXPECT_EQ(Sensor.SensorFamily, 0); // nothing of the answer was taken
            EXPECT_EQ(Sensor.PixelCount, 4096);
            ExpectOnAllStatusLines(Sensor.FirmwareText);
        } else {
            ExpectOnAllStatusLines(c.finalStatus);
        }
        TearDown();
    }
}

// Noise or an answer with another code never becomes the identity or a calibration record.
TEST_F(IdentifyTest, OnlyTheAnswerToItsOwnRequestBecomesIdentityOrCalibration) {
    struct Case {
        const char *name;
        Fault fault;
        int command;
    };
    // Garbage of 36 bytes is a full frame's length of noise; the third row gives the MASTER record
    // code 23 instead of the one asked for.
    const Case cases[] = {
        {"noise for the hardware info", {FaultKind::Garbage, 36}, 10},
        {"noise for the MASTER record", {FaultKind::Garbage, 36}, 24},
        {"MASTER record with another code", {FaultKind::WrongCode, 23}, 24},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ResetSensorIdentity();
        hxsim::SensorSim &sim = StartSim();
        sim.injectFault(c.fault, 1, c.command);
        ASSERT_EQ(OpenSensorPort(kPort, 1), 0);

        EXPECT_EQ(ConnectSensor(kPort), 1);
        // A default-constructed record is the reference for fields that must stay unwritten.
        const CalibrationRecord fresh;
        const CalibrationRecord &master = Sensor.Calib[SENSOR_MASTER];
        if (c.command == 10) {
            EXPECT_EQ(Sensor.SensorFamily, 0);
            EXPECT_EQ(Sensor.PixelCount, 4096);
        } else {
            // Family 1 shows the hardware info was still taken; only the MASTER record stays at
            // its defaults.
            EXPECT_EQ(Sensor.SensorFamily, 1);
            EXPECT_EQ(master.CalWord1, fresh.CalWord1);
            EXPECT_EQ(master.Range, fresh.Range);
            EXPECT_EQ(master.ScaleFactor, fresh.ScaleFactor);
        }
        TearDown();
    }
}

TEST_F(IdentifyTest, HardwareInfoTimeoutMarksTheLink) {
    hxsim::SensorSim &sim = StartSim();
    // No answer to the hardware info request alone: ReadHardwareInfo returns 0, marks the link and
    // leaves the family unset.
    sim.injectFault(Fault{FaultKind::NoAnswer, 0}, 1, 10);
    ASSERT_EQ(OpenSensorPort(kPort, 1), 0);
    EXPECT_EQ(ReadHardwareInfo(kPort), 0);
    EXPECT_STREQ(StatusText, "Timeout-RS-232...");
    EXPECT_EQ(LinkTimedOut, 1);
    EXPECT_EQ(Sensor.SensorFamily, 0);
}

TEST_F(IdentifyTest, WithoutASensorBothPopupsOpenForTheOperator) {
    hxsim::SensorSim &sim = StartSim();
    // The simulator never answers, and the baud index is set before the port opens so that what
    // the popup saves can be checked.
    sim.injectFault(Fault{FaultKind::NoAnswer, 0}, hxsim::Forever);
    SetCtrlVal(ConnectPanel, CONNECTPANEL_DROPBaudRate, 2);
    ASSERT_EQ(OpenSensorPort(kPort, 1), 0);

    // -1 after the echo alone; no later request is sent once the echo times out.
    EXPECT_EQ(ConnectSensor(kPort), -1);

    ExpectOnAllStatusLines("Timeout-RS-232...");
    EXPECT_EQ(sim.requests().size(), 1u); // nothing after the echo
    EXPECT_EQ(PanelVisible(ConnectPanel), 1);
    EXPECT_EQ(PanelVisible(TsdConnectPanel), 1);
    EXPECT_EQ(CtrlAttr(ConnectPanel, CONNECTPANEL_CBTNAcceptComSetting, ATTR_DIMMED), 1);
    EXPECT_EQ(CtrlAttr(TsdConnectPanel, TSDCONNECTPANEL_CBTNAcceptComSetting, ATTR_DIMMED), 1);
    EXPECT_EQ(CtrlInt(MainPanel, PANEL_TOGGBTNConnect), 1);
    EXPECT_EQ(CtrlInt(TsdPanel, TSDPANEL_TTOGG_Connect), 1);
    for (int control : {PANEL_BTNRun, PANEL_BTNGet, PANEL_BTNSend})
        EXPECT_EQ(CtrlAttr(MainPanel, control, ATTR_DIMMED), 1);
    EXPECT_EQ(CtrlAttr(TsdPanel, TSDPANEL_BTNRun, ATTR_DIMMED), 1);
    // DISCARD returns to what the popup showed when it opened.
    EXPECT_EQ(SavedComPort, kPort);
    EXPECT_EQ(SavedBaudIndex, 2);
}

TEST_F(IdentifyTest, EchoCheckJudgesTheSyncWord) {
    struct Case {
        const char *name;
        bool spoilt;
        Fault fault;
        int expected;
        const char *status;
    };
    // The second row keeps the sync but puts 0x1234 in the code word, which still passes: only
    // noise (0) and silence (-1) fail.
    const Case cases[] = {
        {"clean echo", false, {}, 1, "Echo Check - Line Ok!"},
        {"sync word only in word 0",
         true,
         {FaultKind::WrongCode, 0x1234},
         1,
         "Echo Check - Line Ok!"},
        {"noise", true, {FaultKind::Garbage, 36}, 0, "read error - not sync byte 0xAA!"},
        {"no answer", true, {FaultKind::NoAnswer, 0}, -1, "Timeout-RS-232..."},
    };
    // One simulator and port serve all rows; each spoilt row injects its own single fault into
    // command 5.
    hxsim::SensorSim &sim = StartSim();
    ASSERT_EQ(OpenSensorPort(kPort, 1), 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.spoilt) sim.injectFault(c.fault, 1, 5);
        EXPECT_EQ(EchoCheck(kPort), c.expected);
        ExpectOnAllStatusLines(c.status);
    }
}

// Collects the sensors whose threshold curves the program asks to read through the installed
// reader.
std::vector<SensorSide> g_curvesRead;
void RecordCurveRead(SensorSide sensor) {
    g_curvesRead.push_back(sensor);
}

// The single-frame request that the identification, GET and TEACH share.
TEST_F(IdentifyTest, ParameterFrameRequestTakesItsAnswerAndShowsTheSetAfterFrameTwo) {
    struct Case {
        const char *name;
        int memory;
        int frame;
        bool answered;
        int tsdMode;
        int command; // 0: nothing sent
        const char *status;
        int frontLine;
        std::vector<SensorSide> curves;
    };
    // Memory 1 is sent as command 2 and memory 2 as command 4; memory 3 sends nothing and leaves
    // the status line showing "before".
    const Case cases[] = {
        {"PARA1 from RAM",
         1,
         1,
         true,
         0,
         2,
         "Parameter-frame received! - Line Ok!",
         STATUS_MAIN,
         {}},
        {"PARA0 from EEPROM",
         2,
         0,
         true,
         1,
         4,
         "Parameter-frame received! - Line Ok!",
         STATUS_TSD,
         {}},
        // a frame that was not taken neither reads the curves nor shows a set
        {"PARA2 times out", 1, 2, false, 0, 2, "Timeout-RS-232...", STATUS_MAIN, {}},
        {"file: nothing on the line", 3, 2, true, 0, 0, "before", STATUS_MAIN, {}},
    };
    hxsim::SensorSim &sim = StartSim();
    ASSERT_EQ(OpenSensorPort(kPort, 1), 0);
    // EEPROM PARA0 gets Average 64 and RAM PARA1 gets Power 321, both differing from the defaults
    // 1 and 500, so each shows which memory and frame were taken.
    hxsim::ParameterFrame eepromPara0 = hxsim::defaultParameterFrame(0);
    eepromPara0[4] = 64; // Average
    sim.setParameterFrame(hxsim::Memory::Eeprom, 0, eepromPara0);
    hxsim::ParameterFrame ramPara1 = hxsim::defaultParameterFrame(1);
    ramPara1[0] = 321; // Power
    sim.setParameterFrame(hxsim::Memory::Ram, 1, ramPara1);
    SetThresholdCurveReader(RecordCurveRead);

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetParameterDefaults();
        // Marks set after the defaults: a dynamic-threshold MASTER and a PARA2 Power of 999 that
        // only a received frame 2 could change.
        ParameterSet.PARA1.VideoThdMode = 1; // a MASTER in dynamic threshold mode
        ParameterSet.PARA2.Power = 999;
        // TsdMode chooses which status line is in front; the EEPROM row checks the touch-screen
        // line.
        TsdMode = c.tsdMode;
        ShowStatus(STATUS_MAIN | STATUS_TSD, "before");
        g_curvesRead.clear();
        sim.clearRequests();
        // Only the timeout row spoils its command-2 answer.
        if (!c.answered) sim.injectFault(Fault{FaultKind::NoAnswer, 0}, 1, 2);

        RequestParameterFrame(c.memory, c.frame);

        const auto log = sim.requests();
        if (c.command == 0) {
            EXPECT_TRUE(log.empty());
        } else {
            ASSERT_EQ(log.size(), 1u);
            EXPECT_EQ(log[0].command, c.command);
            EXPECT_EQ(log[0].argument, c.frame);
        }
        EXPECT_EQ(c.frontLine == STATUS_TSD ? ShownStatus().tsd : ShownStatus().main, c.status);
        EXPECT_EQ(g_curvesRead, c.curves);
        // Average 64 only for the EEPROM row, Power 321 only where frame 1 was asked for; the file
        // row, memory 3 frame 2, keeps 1 and 500.
        EXPECT_EQ(ParameterSet.PARA0.Average, c.memory == 2 ? 64 : 1);
        EXPECT_EQ(ParameterSet.PARA1.Power, c.frame == 1 ? 321 : 500);
        EXPECT_EQ(ParameterSet.PARA2.Power, 999); // a timed-out frame keeps the old record
    }
    // Removes the reader and restores TsdMode so that later tests start from the usual state.
    SetThresholdCurveReader(nullptr);
    TsdMode = 0;
}

} // namespace
} // namespace connecttest
