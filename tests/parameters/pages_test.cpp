// The parameter pages: mm and µm, the inputs table on both front ends, the inputs kept in step.
#include "paramfixture.h"

#include "gui.h"

#include <cstdint>

namespace paramtest {
namespace {

TEST(MmConversion, TruncatesTheShownDecimalTowardZeroInto32Bits) {
    struct Case {
        double mm;
        std::uint32_t um;
    };
    const Case cases[] = {
        {1.0015, 1001},
        {1.001, 1001}, // 1.001 * 1000.0 lies just below 1001 in binary
        {50.000, 50000},
        {0.0009, 0},
        {-0.0009, 0},
        {-1.5, static_cast<std::uint32_t>(-1500)},
        {2147483.647, 2147483647u},
        {2147483.648, 2147483648u}, // from here on the bits of an unsigned value
        {3000000.0, 3000000000u},
        {4294967.295, 4294967295u},
        {5000000.0, 4294967295u}, // beyond 32 bits: held at the top, not wrapped
        {-2147483.648, 0x80000000u},
        {-3000000.0, 0x80000000u},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mm);
        EXPECT_EQ(MmToUmField(c.mm), c.um);
    }
    EXPECT_DOUBLE_EQ(UmFieldToMm(1001), 1.001);
    EXPECT_DOUBLE_EQ(UmFieldToMm(3000000000u), 3000000.0); // read as unsigned
    EXPECT_DOUBLE_EQ(UmFieldToMm(0xFFFFFFFFu), 4294967.295);
}

using PagesTest = ParamTest;

// Every field with an input goes out and comes back unchanged on either front end, including
// µm values that the forms' own input limits could not hold.
TEST_F(PagesTest, ShownSetReadsBackUnchangedFromEitherFrontEnd) {
    startWithSensor();
    ParameterSetRecord sample = SampleSet();
    sample.PARA1.RS232Mode = 1;
    sample.PARA0.umLowerTolerance = 1001;
    for (int tsd : {0, 1}) {
        SCOPED_TRACE(tsd);
        TsdMode = tsd;
        showSet(sample);
        ParameterSet = ParameterSetRecord{};
        ParameterSet.PARA1.VideoThdFix = sample.PARA1.VideoThdFix;   // not shown in dynamic mode
        ParameterSet.PARA2.VideoThdAuto = sample.PARA2.VideoThdAuto; // nor this in static mode
        ParameterSet.PARA2.Para10 = 7;                               // no input
        ReadParameterControls();
        EXPECT_EQ(ParameterSet, sample);
    }
    TsdMode = 0;
}

// The touch-screen views are the source while the touch screen is in front, also for a field
// last edited on the main panel; RS-232-Mode comes from the main panel's recorder page always.
TEST_F(PagesTest, ReadsTheInputsOfTheFrontEndInUse) {
    startWithSensor();
    showSet(SampleSet());
    type(Para1Panel, PARA1PANEL_NUMPower, 999);
    type(TsdPara0Panel, TSDPARA0PANEL_NUMSetpoint, 12.345);
    choose(RecorderPanel, RECORDERPANEL_RINGRS232Mode, 1);

    TsdMode = 1;
    ReadParameterControls();
    EXPECT_EQ(ParameterSet.PARA1.Power, 800);
    EXPECT_EQ(ParameterSet.PARA0.umSetpoint, 12345u);
    EXPECT_EQ(ParameterSet.PARA1.RS232Mode, 1);

    TsdMode = 0;
    ReadParameterControls();
    EXPECT_EQ(ParameterSet.PARA1.Power, 999);
    EXPECT_EQ(ParameterSet.PARA0.umSetpoint, 3000000000u);
}

TEST_F(PagesTest, ShowsSetpointAndTolerancesOnTheTouchScreenDisplaysAndCalibrationFields) {
    startWithSensor();
    Sensor.Calib[SENSOR_MASTER].VirtualOffset = 1234;
    Sensor.Calib[SENSOR_MASTER].ScaleFactor = 2048;
    Sensor.Calib[SENSOR_SLAVE].Range = 20000;
    showSet(SampleSet());
    EXPECT_DOUBLE_EQ(CtrlDouble(TsdNumPanel, TSDNUMPANEL_NDISPmmTolPlus), 1.5);
    EXPECT_DOUBLE_EQ(CtrlDouble(TsdNumPanel, TSDNUMPANEL_NDISPmmTolMinus), 2.5);
    // The setpoint reads signed wherever it is shown.
    EXPECT_DOUBLE_EQ(CtrlDouble(TsdNumPanel, TSDNUMPANEL_NDISPmmSetpoint), -1294967.296);
    EXPECT_DOUBLE_EQ(CtrlDouble(CalibPanel, CALIBPANEL_NUMScaleFactorMaster), 2.0);
    EXPECT_EQ(CtrlValue(CalibPanel, CALIBPANEL_NUMVirtualOffsetSlave), 1234); // the MASTER's
    EXPECT_EQ(CtrlValue(CalibPanel, CALIBPANEL_NUMRangeSlave), 20000);
    EXPECT_DOUBLE_EQ(CtrlDouble(OffsetPanel, OFFSETPANEL_NUMVirtualOffset), 1.234);
}

// Values at the ends of their 32 bits: a relative setpoint of -1 µm reads the same after the
// set was shown and after a bar-graph redraw, and calibration ranges of an erased flash page
// (0xFFFFFFFF) or of 2^31 µm survive the calibration page, which a later SEND reads back.
TEST_F(PagesTest, ValuesAtTheEndsOf32BitsShowAndReadBackUnchanged) {
    startWithSensor();
    ParameterSetRecord set = SampleSet();
    set.PARA0.umSetpoint = 0xFFFFFFFFu;
    Sensor.Calib[SENSOR_MASTER].Range = 0xFFFFFFFFu;
    Sensor.Calib[SENSOR_SLAVE].Range = 0x80000000u;
    Sensor.Calib[SENSOR_MASTER].VirtualOffset = 0xFFFFFFFEu;
    showSet(set);
    EXPECT_DOUBLE_EQ(CtrlDouble(TsdNumPanel, TSDNUMPANEL_NDISPmmSetpoint), -0.001);
    EXPECT_DOUBLE_EQ(CtrlDouble(CalibPanel, CALIBPANEL_NUMSetpoint), -0.001);
    EXPECT_DOUBLE_EQ(CtrlDouble(TsdPara0Panel, TSDPARA0PANEL_NUMSetpoint), -0.001);
    PlotTSD_VIDEOBarGraph();
    EXPECT_DOUBLE_EQ(CtrlDouble(TsdNumPanel, TSDNUMPANEL_NDISPmmSetpoint), -0.001);

    ReadParameterControls();
    EXPECT_EQ(ParameterSet.PARA0.umSetpoint, 0xFFFFFFFFu);
    EXPECT_EQ(Sensor.Calib[SENSOR_MASTER].Range, 0xFFFFFFFFu);
    EXPECT_EQ(Sensor.Calib[SENSOR_SLAVE].Range, 0x80000000u);
    EXPECT_EQ(Sensor.Calib[SENSOR_MASTER].VirtualOffset, 0xFFFFFFFEu);
}

TEST_F(PagesTest, ToleranceAndTeachEditsAreCopiedToTheOtherFrontEndOnly) {
    startWithSensor();
    showSet(SampleSet());
    type(Para0Panel, PARA0PANEL_NUMToleranceUP, 0.75);
    EXPECT_DOUBLE_EQ(CtrlDouble(TsdPara0Panel, TSDPARA0PANEL_NUMToleranceUP), 0.75);
    type(Para0Panel, PARA0PANEL_NUMToleranceLO, 0.125);
    EXPECT_DOUBLE_EQ(CtrlDouble(TsdPara0Panel, TSDPARA0PANEL_NUMToleranceLO), 0.125);

    TsdMode = 1;
    type(TsdPara1Panel, TSDPARA1PANEL_NUMTeachA, 1500);
    type(TsdPara2Panel, TSDPARA2PANEL_NUMTeachB, 2500);
    type(TsdPara1Panel, TSDPARA1PANEL_NUMPower, 111); // not kept in step
    TsdMode = 0;
    EXPECT_EQ(CtrlValue(Para1Panel, PARA1PANEL_NUMTeachA), 1500);
    EXPECT_EQ(CtrlValue(Para2Panel, PARA2PANEL_NUMTeachB), 2500);
    EXPECT_EQ(CtrlValue(Para1Panel, PARA1PANEL_NUMPower), 800);
    EXPECT_EQ(ParameterSet, SampleSet()); // edits reach the set only through a read-back
}

TEST_F(PagesTest, RightClickOnAToleranceTogglesItsHelpBesideItOnTheMainPanel) {
    startWithSensor();
    showSet(SampleSet()); // hardware mode 2: the tolerance inputs are available
    const int pageTop = shelltest::PanelInt(Para0Panel, ATTR_PANEL_TOP);
    const int pageLeft = shelltest::PanelInt(Para0Panel, ATTR_PANEL_LEFT);
    for (int input : {PARA0PANEL_NUMToleranceUP, PARA0PANEL_NUMToleranceLO}) {
        SCOPED_TRACE(input);
        click(Para0Panel, input, Qt::RightButton);
        int top = 0, left = 0, height = 0, width = 0;
        GetCtrlBoundingRect(Para0Panel, input, &top, &left, &height, &width);
        EXPECT_EQ(CtrlInt(MainPanel, PANEL_TEXTHelp, ATTR_VISIBLE), 1);
        EXPECT_EQ(CtrlInt(MainPanel, PANEL_TEXTHelp, ATTR_LEFT), pageLeft + left + width + 20);
        EXPECT_EQ(CtrlInt(MainPanel, PANEL_TEXTHelp, ATTR_TOP), pageTop + top - 10);
        EXPECT_EQ(CtrlText(MainPanel, PANEL_TEXTHelp),
                  input == PARA0PANEL_NUMToleranceUP ? ToleranceUpHelpText : ToleranceLoHelpText);
        click(Para0Panel, input, Qt::RightButton);
        EXPECT_EQ(CtrlInt(MainPanel, PANEL_TEXTHelp, ATTR_VISIBLE), 0);
    }
    // The touch-screen inputs have no help.
    CC_NUMToleranceUP(TsdPara0Panel, TSDPARA0PANEL_NUMToleranceUP, EVENT_RIGHT_CLICK, nullptr, 0,
                      0);
    EXPECT_EQ(CtrlInt(MainPanel, PANEL_TEXTHelp, ATTR_VISIBLE), 0);
}

TEST_F(PagesTest, TeachPositionOfThePageMovesTheTargetCursor) {
    startWithSensor();
    SetCtrlVal(Para1Panel, PARA1PANEL_NUMTeachA, 700);
    SetCtrlVal(Para2Panel, PARA2PANEL_NUMTeachB, 900);
    CC_NEDITeachA(Para1Panel, PARA1PANEL_NUMTeachA, EVENT_COMMIT, nullptr, 0, 0);
    CC_NEDITeachB(Para2Panel, PARA2PANEL_NUMTeachB, EVENT_COMMIT, nullptr, 0, 0);
    double x = 0, y = 0;
    GetGraphCursor(MainPanel, PANEL_GRAPHBarMaster, 2, &x, &y);
    EXPECT_EQ(x, 700.0);
    EXPECT_EQ(y, 1.0);
    GetGraphCursor(MainPanel, PANEL_GRAPHBarSlave, 2, &x, &y);
    EXPECT_EQ(x, 900.0);
}

} // namespace
} // namespace paramtest
