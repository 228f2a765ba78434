// Mode indicators and dimming: texts by source, the dimming rules, the rings' side effects,
// the threshold modes and the save buttons.
#include "paramfixture.h"

#include "measurement.h"
#include "utility.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace paramtest {
namespace {

using ModesTest = ParamTest;

// This row value means the mode does not touch that group, so the setpoint check then expects the
// dimmed state the test set before the call.
constexpr int kUntouched = -1;

// ---- texts ---------------------------------------------------------------------------------

struct ModeControl {
    // Panel handles are held by pointer and read only when used, so these tables see the handle
    // values current at that time.
    int *mainPanel;
    int mainCtrl;
    int *tsdPanel;
    int tsdCtrl;
    // This is true for a binary switch and false for a ring, and chooseMode drives the two
    // differently.
    bool isSwitch;
    std::uint16_t *field; // where ShowParameterSet and the refresh take the mode from
    // These are the indicator controls on MainPanel, TsdNumPanel and TsdGraphPanel, in that order.
    int panelIndicator, numIndicator, graphIndicator;
};

// Maps an indicator to its controls; the default branch serves IND_VTHD_SLAVE and any other value.
ModeControl modeControl(ModeIndicator indicator) {
    ParameterSetRecord &s = ParameterSet;
    switch (indicator) {
    case IND_EVAL_MODE:
        return {&Para0Panel,
                PARA0PANEL_DropEvalMode,
                &TsdPara0Panel,
                TSDPARA0PANEL_DropEvalMode,
                false,
                &s.PARA0.EvalMode,
                PANEL_TEXTEvalMode,
                TSDNUMPANEL_TEXTEvalMode,
                TSDGRAPHPANEL_TEXTEvalMode};
    case IND_TRIGGER_MODE:
        return {&Para0Panel,
                PARA0PANEL_DROPtrigMode,
                &TsdPara0Panel,
                TSDPARA0PANEL_DROPtrigMode,
                false,
                &s.PARA0.TriggerMode,
                PANEL_TEXTTrigMode,
                TSDNUMPANEL_TEXTTrigMode,
                TSDGRAPHPANEL_TEXTTrigMode};
    case IND_POLARITY:
        return {&Para0Panel,
                PARA0PANEL_DROPpolarity,
                &TsdPara0Panel,
                TSDPARA0PANEL_DROPpolarity,
                false,
                &s.PARA0.Polarity,
                PANEL_TEXTPolarity,
                TSDNUMPANEL_TEXTPolarity,
                TSDGRAPHPANEL_TEXTPolarity};
    case IND_SETPOINT_MODE:
        // The setpoint mode is set by a switch, which sits on the calibration panel of the main
        // front end but on the PARA0 page of the touch screen.
        return {&CalibPanel,
                CALIBPANEL_BINSWmMode,
                &TsdPara0Panel,
                TSDPARA0PANEL_BINSWmMode,
                true,
                &s.PARA0.MeasurementMode,
                PANEL_TEXTSetpMode,
                TSDNUMPANEL_TEXTSetpMode,
                TSDGRAPHPANEL_TEXTSetpMode};
    case IND_VTHD_MASTER:
        return {&Para1Panel,
                PARA1PANEL_DROPvthdmodeA,
                &TsdPara1Panel,
                TSDPARA1PANEL_DROPvthdmodeA,
                false,
                &s.PARA1.VideoThdMode,
                PANEL_TEXTVthdMaster,
                TSDNUMPANEL_TEXTVthdMaster,
                TSDGRAPHPANEL_TEXTVthdMaster};
    default:
        return {&Para2Panel,
                PARA2PANEL_DROPvthdmodeB,
                &TsdPara2Panel,
                TSDPARA2PANEL_DROPvthdmodeB,
                false,
                &s.PARA2.VideoThdMode,
                PANEL_TEXTVthdSlave,
                TSDNUMPANEL_TEXTVthdSlave,
                TSDGRAPHPANEL_TEXTVthdSlave};
    }
}

// The operator chooses `value` on the ring or switch of the front end in use.
void chooseMode(const ModeControl &c, int value) {
    // TsdMode 1 picks the touch-screen control, and any other value picks the main panel's.
    int *panel = TsdMode == 1 ? c.tsdPanel : c.mainPanel;
    const int ctrl = TsdMode == 1 ? c.tsdCtrl : c.mainCtrl;
    QWidget *w = tkControlWidget(*panel, ctrl);
    if (c.isSwitch) {
        // The switch starts from the opposite value so the click changes it to `value`.
        SetCtrlVal(*panel, ctrl, value ? 0 : 1);
        qobject_cast<QAbstractButton *>(w)->click();
    } else {
        // The ring starts on another index so setCurrentIndex is a real change, since a QComboBox
        // signals only when its index changes.
        SetCtrlVal(*panel, ctrl, value == 0 ? 1 : 0);
        qobject_cast<QComboBox *>(w)->setCurrentIndex(value);
    }
    // Lets the event loop run the control's callback before the caller reads the indicators.
    Pump(0.05);
}

// The table pins each source's exact text, spacing included, because the three paths write their
// own strings for the same value.
TEST_F(ModesTest, EachSourceWritesItsOwnIndicatorTexts) {
    struct Case {
        ModeIndicator indicator;
        ModeSource source;
        int value;
        const char *panel; // null: not written
        const char *tsd;
        // Sets the front end for FROM_CONTROL rows; the other sources ignore it.
        int tsdMode = 0;
    };
    const Case cases[] = {
        {IND_TRIGGER_MODE, FROM_CONTROL, 1, "TRG: IN0 LH", "TRG-MODE:IN0 LH"},
        {IND_TRIGGER_MODE, FROM_CONTROL, 2, "TRG: IN0 HI", "TRG-MODE: IN0 HI", 1},
        {IND_TRIGGER_MODE, FROM_CONTROL, 3, "TRG: DYN PW", "TRG-MODE: DYN PW"},
        {IND_TRIGGER_MODE, FROM_CONTROL, 0, "TRG: NO USE", "TRG-MODE: NO USE"},
        {IND_TRIGGER_MODE, FROM_SHOW, 2, nullptr, nullptr},
        {IND_TRIGGER_MODE, FROM_REFRESH, 2, nullptr, nullptr},
        {IND_POLARITY, FROM_CONTROL, 1, "POL:  DIRECT", "POLARITY: DIRECT"},
        {IND_POLARITY, FROM_CONTROL, 0, "POL:  INVERSE", "POLARITY: INVERSE"},
        {IND_POLARITY, FROM_SHOW, 1, "POL: DIRECT", "POLARITY: DIRECT"},
        {IND_POLARITY, FROM_SHOW, 0, "POL: INVERSE", "POLARITY: INVERT"},
        {IND_POLARITY, FROM_REFRESH, 1, "POL: DIRECT", "POLARITY: DIRECT"},
        {IND_POLARITY, FROM_REFRESH, 0, "POL: INVERT", "POLARITY: INVERSE"},
        {IND_SETPOINT_MODE, FROM_CONTROL, 1, "SP:RELATIVE", "SETP-MODE:RELATIVE"},
        {IND_SETPOINT_MODE, FROM_CONTROL, 0, "SP:ABSOLUTE", "SETP-MODE:ABSOLUTE", 1},
        {IND_SETPOINT_MODE, FROM_SHOW, 1, "SP:RELATIVE", "SETP-MODE:RELATIVE"},
        {IND_SETPOINT_MODE, FROM_REFRESH, 0, "SP:ABSOLUTE", "SETP-MODE:ABSOLUTE"},
        {IND_VTHD_MASTER, FROM_CONTROL, 1, "VM: AUT", "VTHD-MODE: AUT"},
        {IND_VTHD_MASTER, FROM_SHOW, 1, "VM: AUTO", "VTHD-MODE: AUTO"},
        {IND_VTHD_MASTER, FROM_REFRESH, 1, "VM: AUTO", "VTHD-MODE: AUT"},
        {IND_VTHD_MASTER, FROM_CONTROL, 0, "VM: FIX", "VTHD-MODE: FIX"},
        {IND_VTHD_MASTER, FROM_SHOW, 0, "VM: FIX", "VTHD-MODE: FIX"},
        {IND_VTHD_SLAVE, FROM_CONTROL, 1, "/AUT", "/ AUT"},
        {IND_VTHD_SLAVE, FROM_SHOW, 1, "/AUT", "/ AUT"},
        {IND_VTHD_SLAVE, FROM_REFRESH, 0, "/FIX", "/ FIX"},
        {IND_EVAL_MODE, FROM_CONTROL, 4, "EM: DIFF", "EVAL-MODE: DIFF"},
        {IND_EVAL_MODE, FROM_SHOW, 0, "EM: SLAVE", "EVAL-MODE: SLAVE"},
        {IND_EVAL_MODE, FROM_REFRESH, 3, "EM: CENTER", "EVAL-MODE: CENTER"},
    };
    startWithSensor();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.panel ? c.panel : "(none)") + " source " +
                     std::to_string(c.source));
        const ModeControl m = modeControl(c.indicator);
        // Seeding "before" lets a row with null texts prove that its source wrote nothing.
        SetCtrlVal(MainPanel, m.panelIndicator, "before");
        SetCtrlVal(TsdNumPanel, m.numIndicator, "before");
        SetCtrlVal(TsdGraphPanel, m.graphIndicator, "before");
        TsdMode = c.tsdMode;
        // Defaults come first, then the row's value goes into the one field the indicator shows.
        SetParameterDefaults();
        *m.field = static_cast<std::uint16_t>(c.value);
        if (c.source == FROM_CONTROL) {
            *m.field = static_cast<std::uint16_t>(c.value == 0 ? 1 : 0); // the set is not used
            chooseMode(m, c.value);
        } else if (c.source == FROM_SHOW) {
            ShowParameterSet();
        } else {
            RefreshParameterDisplay();
        }
        EXPECT_EQ(CtrlText(MainPanel, m.panelIndicator), c.panel ? c.panel : "before");
        EXPECT_EQ(CtrlText(TsdNumPanel, m.numIndicator), c.tsd ? c.tsd : "before");
        EXPECT_EQ(CtrlText(TsdGraphPanel, m.graphIndicator), c.tsd ? c.tsd : "before");
    }
    // TsdMode is a global that some rows change.
    TsdMode = 0;
}

// ---- dimming -------------------------------------------------------------------------------

struct Inputs {
    // Pairs of panel-handle pointer and control id, read through the pointer at the time of the
    // check.
    std::vector<std::pair<int *, int>> controls;
};
const Inputs kMasterTeachMain{
    {{&Para1Panel, PARA1PANEL_NUMTeachA}, {&Para1Panel, PARA1PANEL_NUMumTeachA}}};
const Inputs kMasterTeachTsd{
    {{&TsdPara1Panel, TSDPARA1PANEL_NUMTeachA}, {&TsdPara1Panel, TSDPARA1PANEL_NUMumTeachA}}};
const Inputs kSlaveTeachMain{
    {{&Para2Panel, PARA2PANEL_NUMTeachB}, {&Para2Panel, PARA2PANEL_NUMumTeachB}}};
const Inputs kSlaveTeachTsd{
    {{&TsdPara2Panel, TSDPARA2PANEL_NUMTeachB}, {&TsdPara2Panel, TSDPARA2PANEL_NUMumTeachB}}};
// The setpoint value and setpoint-mode switch on both front ends.
const Inputs kSetpointInputs{{{&CalibPanel, CALIBPANEL_NUMSetpoint},
                              {&CalibPanel, CALIBPANEL_BINSWmMode},
                              {&TsdPara0Panel, TSDPARA0PANEL_NUMSetpoint},
                              {&TsdPara0Panel, TSDPARA0PANEL_BINSWmMode}}};
const Inputs kToleranceMain{
    {{&Para0Panel, PARA0PANEL_NUMToleranceUP}, {&Para0Panel, PARA0PANEL_NUMToleranceLO}}};
const Inputs kToleranceTsd{{{&TsdPara0Panel, TSDPARA0PANEL_NUMToleranceUP},
                            {&TsdPara0Panel, TSDPARA0PANEL_NUMToleranceLO}}};

void setDimmed(const Inputs &inputs, int dimmed) {
    for (auto [panel, ctrl] : inputs.controls)
        SetCtrlAttribute(*panel, ctrl, ATTR_DIMMED, dimmed);
}
void expectDimmed(const Inputs &inputs, int dimmed, const char *what) {
    for (auto [panel, ctrl] : inputs.controls)
        EXPECT_EQ(Dimmed(*panel, ctrl), dimmed) << what << " control " << ctrl;
}

// The four ways an evaluation mode reaches the display: the ring, ShowParameterSet,
// RefreshParameterDisplay and ApplyEvalMode.
enum EvalSource { BY_RING, BY_SHOW, BY_REFRESH, BY_APPLY };

TEST_F(ModesTest, EvaluationModeDimsItsRowWhereEachCallerAppliesIt) {
    // Expectations for one evaluation mode; evalRange is the EvalRange that ShowParameterSet and
    // ApplyEvalMode are expected to set.
    struct Row {
        int masterTeach, slaveTeach, setpoint; // 1 dim, 0 on, -1 not touched
        std::int32_t evalRange;
    };
    // MASTER range 10000 µm, SLAVE range 20000 µm.
    const Row rows[5] = {{1, 0, kUntouched, 20000},
                         {0, 1, kUntouched, 10000},
                         {0, 0, 0, 30000},
                         {1, 1, 0, 30000},
                         {0, 0, kUntouched, 30000}};
    startWithSensor();
    // Mode 0 (SLAVE) dims the MASTER teach inputs and takes the SLAVE range of 20000, and mode 1
    // (MASTER) does the reverse with 10000. Modes 2 to 4 take the sum, 30000. Only modes 2 and 3
    // reach the setpoint inputs, and mode 3 dims both teach groups.
    Sensor.Calib[SENSOR_MASTER].Range = 10000;
    Sensor.Calib[SENSOR_SLAVE].Range = 20000;
    for (EvalSource source : {BY_RING, BY_SHOW, BY_REFRESH, BY_APPLY}) {
        for (int mode = 0; mode < 5; ++mode) {
            SCOPED_TRACE("source " + std::to_string(source) + " mode " + std::to_string(mode));
            const Row &row = rows[mode];
            // Start every group in the opposite state, so that a group left alone shows.
            for (const Inputs *group : {&kMasterTeachMain, &kMasterTeachTsd})
                setDimmed(*group, !row.masterTeach);
            for (const Inputs *group : {&kSlaveTeachMain, &kSlaveTeachTsd})
                setDimmed(*group, !row.slaveTeach);
            // Setpoint inputs always start dimmed, so only a path that opens them passes a row
            // with 0.
            setDimmed(kSetpointInputs, 1);
            // -1 marks a range that no call has set.
            EvalRange = -1;
            SetParameterDefaults();
            ParameterSet.PARA0.EvalMode = static_cast<std::uint16_t>(mode);
            switch (source) {
            case BY_RING:
                // The ring starts on another entry so choosing `mode` is a change.
                SetCtrlVal(Para0Panel, PARA0PANEL_DropEvalMode, mode == 0 ? 1 : 0);
                choose(Para0Panel, PARA0PANEL_DropEvalMode, mode);
                break;
            case BY_SHOW:
                ShowParameterSet();
                break;
            case BY_REFRESH:
                RefreshParameterDisplay();
                break;
            case BY_APPLY:
                ApplyEvalMode(static_cast<std::uint16_t>(mode));
                break;
            }
            expectDimmed(kMasterTeachMain, row.masterTeach, "MASTER teach");
            expectDimmed(kSlaveTeachMain, row.slaveTeach, "SLAVE teach");
            // ApplyEvalMode leaves the touch screen alone.
            expectDimmed(kMasterTeachTsd, source == BY_APPLY ? !row.masterTeach : row.masterTeach,
                         "touch-screen MASTER teach");
            expectDimmed(kSlaveTeachTsd, source == BY_APPLY ? !row.slaveTeach : row.slaveTeach,
                         "touch-screen SLAVE teach");
            // Only the ring and the refresh open the setpoint inputs; after ShowParameterSet or
            // ApplyEvalMode they stay dimmed even in modes 2 and 3.
            const bool allColumns = source == BY_RING || source == BY_REFRESH;
            expectDimmed(kSetpointInputs, allColumns && row.setpoint == 0 ? 0 : 1, "setpoint");
            // Conversely, only ShowParameterSet and ApplyEvalMode write EvalRange.
            const bool setsRange = source == BY_SHOW || source == BY_APPLY;
            EXPECT_EQ(EvalRange, setsRange ? row.evalRange : -1);
        }
    }
}

TEST_F(ModesTest, HardwareModeDimsTheToleranceInputsByTwoRules) {
    // Ring: dimmed in modes 1 and 3. Parameter display: available in modes 0 and 2 only.
    const int byRing[5] = {0, 1, 0, 1, 0};
    // Mode 4 is where the two rules differ: the ring opens the inputs, while the parameter display
    // dims them.
    const int byParameters[5] = {0, 1, 0, 1, 1};
    startWithSensor();
    for (int mode = 0; mode < 5; ++mode) {
        SCOPED_TRACE(mode);
        for (int source : {BY_RING, BY_SHOW, BY_REFRESH}) {
            const int expected = source == BY_RING ? byRing[mode] : byParameters[mode];
            // As in the evaluation-mode test, the inputs start in the opposite state so a control
            // left alone fails.
            setDimmed(kToleranceMain, !expected);
            setDimmed(kToleranceTsd, !expected);
            SetParameterDefaults();
            ParameterSet.PARA0.HardwareMode = static_cast<std::uint16_t>(mode);
            if (source == BY_RING) {
                SetCtrlVal(Para0Panel, PARA0PANEL_DROPHardwareMode, mode == 0 ? 1 : 0);
                choose(Para0Panel, PARA0PANEL_DROPHardwareMode, mode);
            } else if (source == BY_SHOW) {
                ShowParameterSet();
            } else {
                RefreshParameterDisplay();
            }
            expectDimmed(kToleranceMain, expected, "PARA0 page");
            expectDimmed(kToleranceTsd, expected, "touch-screen view");
        }
    }
    // Mode 4 chosen on the ring opens the inputs; the next chart update closes the two of the
    // PARA0 page again as long as the set still holds mode 4.
    ParameterSet.PARA0.HardwareMode = 4;
    // Going through entry 1 first makes the choice of 4 a change of entry.
    choose(Para0Panel, PARA0PANEL_DROPHardwareMode, 1);
    choose(Para0Panel, PARA0PANEL_DROPHardwareMode, 4);
    expectDimmed(kToleranceMain, 0, "after the ring");
    UpdateToleranceLimits(ParameterSet.PARA0.EvalMode);
    expectDimmed(kToleranceMain, 1, "after a chart update");
    expectDimmed(kToleranceTsd, 0, "touch screen after a chart update");
}

// The ring alone, without the set, decides chart bounds, cursor-2 visibility and the setpoint
// switches. The table expects chart tops of 25 for mode 0 and 11 for mode 1 from the two ranges,
// the pixel count for modes 2 and 4, and twice it for mode 3.
TEST_F(ModesTest, EvaluationRingSetsChartBoundsCursorsAndSetpointSwitches) {
    startWithSensor();
    Sensor.Calib[SENSOR_MASTER].Range = 10000;
    Sensor.Calib[SENSOR_SLAVE].Range = 24000;
    const int pixels = Sensor.PixelCount;
    struct Case {
        int mode;
        int graphType;
        std::int32_t chartMax, chartMin;
        int cursorHidden;
        int setpointSwitches; // value of both BINSWmMode afterwards
    };
    const Case cases[] = {
        {0, 0, 25, 0, 1, 0},         {1, 0, 11, 0, 1, 0},     {2, 0, pixels, 7, 1, 1},
        {3, 1, 2 * pixels, 7, 0, 1}, {4, 0, pixels, 7, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        // ChartMin is seeded with 7, so the rows that expect 7 show that the mode left the minimum
        // alone, while modes 0 and 1 set it to 0.
        ChartMin = 7;
        // Each row presets the bar-graph type; only the CENTER row uses type 1, and it expects the
        // doubled line.
        SetCtrlVal(MainPanel, PANEL_RINGgtype, c.graphType);
        // Both setpoint switches start at 0, and only modes 2 and 3 are expected to turn them to
        // 1.
        SetCtrlVal(CalibPanel, CALIBPANEL_BINSWmMode, 0);
        SetCtrlVal(TsdPara0Panel, TSDPARA0PANEL_BINSWmMode, 0);
        SetCtrlVal(MainPanel, PANEL_TEXTSetpMode, "before");
        // Both cursor-2 markers start shown, so the rows for modes 0 to 2 prove that the ring hid
        // them, and modes 3 and 4 leave them shown.
        SetCursorAttribute(MainPanel, PANEL_GRAPHBarMaster, 2, ATTR_CURSOR_POINT_STYLE,
                           VAL_SOLID_SQUARE);
        SetCursorAttribute(TsdPanel, TSDPANEL_GRAPHBarSlave, 2, ATTR_CURSOR_POINT_STYLE,
                           VAL_SOLID_SQUARE);
        SetCtrlVal(Para0Panel, PARA0PANEL_DropEvalMode, c.mode == 0 ? 1 : 0);
        choose(Para0Panel, PARA0PANEL_DropEvalMode, c.mode);

        EXPECT_EQ(ChartMax, c.chartMax);
        EXPECT_EQ(ChartMin, c.chartMin);
        int style = 0;
        GetCursorAttribute(MainPanel, PANEL_GRAPHBarMaster, 2, ATTR_CURSOR_POINT_STYLE, &style);
        EXPECT_EQ(style == VAL_NO_POINT, c.cursorHidden == 1);
        GetCursorAttribute(TsdPanel, TSDPANEL_GRAPHBarSlave, 2, ATTR_CURSOR_POINT_STYLE, &style);
        EXPECT_EQ(style == VAL_NO_POINT, c.cursorHidden == 1);
        EXPECT_EQ(CtrlValue(CalibPanel, CALIBPANEL_BINSWmMode), c.setpointSwitches);
        EXPECT_EQ(CtrlValue(TsdPara0Panel, TSDPARA0PANEL_BINSWmMode), c.setpointSwitches);
        EXPECT_EQ(CtrlText(MainPanel, PANEL_TEXTSetpMode), "before"); // until the switch is used
        EXPECT_EQ(ParameterSet.PARA0.EvalMode, 1); // only a read-back takes the ring's value
    }
}

TEST_F(ModesTest, SetpointSwitchKeepsBothSwitchesAlikeAndDropsAnUnsentSetpoint) {
    startWithSensor();
    showSet(SampleSet()); // setpoint 3000000 mm
    // An unsent setpoint is typed on the calibration panel.
    type(CalibPanel, CALIBPANEL_NUMSetpoint, 12.5);
    TsdMode = 1;
    // The touch-screen switch starts at 1, so the click turns it to 0 (ABSOLUTE).
    SetCtrlVal(TsdPara0Panel, TSDPARA0PANEL_BINSWmMode, 1);
    qobject_cast<QAbstractButton *>(tkControlWidget(TsdPara0Panel, TSDPARA0PANEL_BINSWmMode))
        ->click();
    Pump(0.05);
    TsdMode = 0;
    // The calibration panel's switch follows to 0, and both setpoint inputs fall back to the shown
    // set's value, dropping the typed 12.5.
    EXPECT_EQ(CtrlValue(CalibPanel, CALIBPANEL_BINSWmMode), 0);
    EXPECT_DOUBLE_EQ(CtrlDouble(CalibPanel, CALIBPANEL_NUMSetpoint), 3000000.0);
    EXPECT_DOUBLE_EQ(CtrlDouble(TsdPara0Panel, TSDPARA0PANEL_NUMSetpoint), 3000000.0);
    EXPECT_EQ(CtrlText(TsdGraphPanel, TSDGRAPHPANEL_TEXTSetpMode), "SETP-MODE:ABSOLUTE");
}

// ---- threshold modes and the save buttons -------------------------------------------------

struct VideoCall {
    std::string what;
    SensorSide sensor;
    int value;
    double time;
};
// This log is filled by the recorders below. As free functions they cannot capture state, so they
// share this list, which each test clears before the step it checks.
std::vector<VideoCall> g_video;
// Each recorder logs its call with the value that identifies it and the Timer() reading, which the
// save test uses to measure the wait before the curve read.
void recordStaticLine(SensorSide s, std::uint16_t level) {
    g_video.push_back({"static", s, level, Timer()});
}
void recordPlot(SensorSide s, int dynamic) {
    g_video.push_back({"plot", s, dynamic, Timer()});
}
void recordPreview(SensorSide s) {
    g_video.push_back({"preview", s, 0, Timer()});
}
int recordCurveRead(SensorSide s) {
    g_video.push_back({"curve", s, 0, Timer()});
    return 0;
}
// The mode word goes into the entry's name, so the log shows which mode word the save passed.
int recordSave(SensorSide s, std::uint16_t threshold, std::uint16_t modeWord) {
    g_video.push_back({"save " + std::to_string(modeWord), s, threshold, Timer()});
    return 0;
}

class ThresholdTest : public ParamTest {
  protected:
    // Start-up connects the real video unit; the recorders take its place afterwards.
    void startWithSensor() {
        ParamTest::startWithSensor();
        // Calls recorded during start-up are dropped.
        g_video.clear();
        VideoGraphLink link;
        link.setStaticLine = recordStaticLine;
        link.plotVideoGraph = recordPlot;
        link.takePreviewAsCurve = recordPreview;
        link.readThresholdCurve = recordCurveRead;
        ConnectVideoGraphs(link);
        SetVideoThresholdSaver(recordSave);
    }
    // Unhooks the recorders and the saver before the base tear-down runs.
    void TearDown() override {
        ConnectVideoGraphs({});
        SetVideoThresholdSaver(nullptr);
        ParamTest::TearDown();
    }
    // Renders the log as "what M|S value" strings for comparing whole sequences, leaving the times
    // out.
    static std::vector<std::string> calls() {
        std::vector<std::string> out;
        for (const VideoCall &c : g_video)
            out.push_back(c.what + (c.sensor == SENSOR_MASTER ? " M " : " S ") +
                          std::to_string(c.value));
        return out;
    }
};

TEST_F(ThresholdTest, ShownModeSetsSliderButtonsAndStaticLine) {
    startWithSensor();
    ParameterSetRecord set = SampleSet(); // MASTER dynamic (auto 60), SLAVE static (fix 40)
    // Both sliders start at 0 so a written value shows, and the touch-screen SLAVE slider must
    // still read 0 afterwards.
    SetCtrlVal(Para1Panel, PARA1PANEL_SLIDEVideoTHD_A, 0);
    SetCtrlVal(TsdPara2Panel, TSDPARA2PANEL_SLIDEVideoTHD_B, 0);
    g_video.clear();
    showSet(set);
    EXPECT_EQ(CtrlValue(Para1Panel, PARA1PANEL_SLIDEVideoTHD_A), 60);
    EXPECT_EQ(CtrlValue(Para2Panel, PARA2PANEL_SLIDEVideoTHD_B), 40);
    EXPECT_EQ(CtrlValue(TsdPara2Panel, TSDPARA2PANEL_SLIDEVideoTHD_B), 0); // not the front end
    EXPECT_EQ(Dimmed(Para1Panel, PARA1PANEL_CBTNSaveVideoThresholdA), 0);
    EXPECT_EQ(Dimmed(TsdPara1Panel, TSDPARA1PANEL_CBTNSaveVideoThresholdA), 0);
    EXPECT_EQ(Dimmed(Para2Panel, PARA2PANEL_CBTNSaveVideoThresholdB), 1);
    EXPECT_EQ(Dimmed(TsdPara2Panel, TSDPARA2PANEL_CBTNSaveVideoThresholdB), 1);
    // 256 × 40 / 100 = 102; the static SLAVE graph is redrawn, the dynamic MASTER one is not.
    EXPECT_EQ(calls(), (std::vector<std::string>{"static S 102", "plot S 0"}));

    g_video.clear();
    RefreshParameterDisplay(); // no new static line
    EXPECT_TRUE(calls().empty());
}

TEST_F(ThresholdTest, RingSwitchesButtonsSlidersAndGraphWithoutTouchingTheSet) {
    startWithSensor();
    showSet(SampleSet());
    g_video.clear();
    // Switching SLAVE to 1 enables its save buttons on both front ends and puts 70 on both
    // sliders; switching MASTER to 0 dims its touch-screen button and shows 30.
    choose(Para2Panel, PARA2PANEL_DROPvthdmodeB, 1);
    EXPECT_EQ(Dimmed(Para2Panel, PARA2PANEL_CBTNSaveVideoThresholdB), 0);
    EXPECT_EQ(Dimmed(TsdPara2Panel, TSDPARA2PANEL_CBTNSaveVideoThresholdB), 0);
    EXPECT_EQ(CtrlValue(Para2Panel, PARA2PANEL_SLIDEVideoTHD_B), 70);
    EXPECT_EQ(CtrlValue(TsdPara2Panel, TSDPARA2PANEL_SLIDEVideoTHD_B), 70);
    choose(Para1Panel, PARA1PANEL_DROPvthdmodeA, 0);
    EXPECT_EQ(Dimmed(TsdPara1Panel, TSDPARA1PANEL_CBTNSaveVideoThresholdA), 1);
    EXPECT_EQ(CtrlValue(TsdPara1Panel, TSDPARA1PANEL_SLIDEVideoTHD_A), 30);
    // Each ring change redraws only its own graph with the new mode, and the set stays as it was
    // shown.
    EXPECT_EQ(calls(), (std::vector<std::string>{"plot S 1", "plot M 0"}));
    EXPECT_EQ(ParameterSet, SampleSet());
}

TEST_F(ThresholdTest, SaveButtonAsksFirstThenStoresTheSliderAndReadsTheCurve) {
    struct Case {
        SensorSide sensor;
        int answer;
        std::vector<std::string> calls;
        // The least Timer() gap expected between the save and the curve read.
        double curveDelay;
    };
    const Case cases[] = {
        {SENSOR_MASTER, 0, {}, 0.0},
        {SENSOR_MASTER, 1, {"preview M 0", "save 2 M 55", "curve M 0"}, 0.2},
        {SENSOR_SLAVE, 1, {"preview S 0", "save 2 S 55", "curve S 0"}, 0.5},
    };
    startWithSensor();
    for (const Case &c : cases) {
        // The trace value is the sensor times 10 plus the answer.
        SCOPED_TRACE(c.sensor * 10 + c.answer);
        const bool master = c.sensor == SENSOR_MASTER;
        showSet(SampleSet());
        // The history chart starts visible, and every row, the declined one too, expects it hidden
        // and the sensor's video graph shown, so that switch does not depend on the answer.
        SetCtrlAttribute(MainPanel, PANEL_CHARTHistory, ATTR_VISIBLE, 1);
        SetCtrlVal(master ? Para1Panel : Para2Panel,
                   master ? PARA1PANEL_SLIDEVideoTHD_A : PARA2PANEL_SLIDEVideoTHD_B, 55);
        g_video.clear();
        // The confirmation gets the row's answer, and its list of questions starts empty.
        g_confirm = {c.answer, {}};
        if (master)
            CC_CBTNSaveVideoThresholdA(Para1Panel, PARA1PANEL_CBTNSaveVideoThresholdA, EVENT_COMMIT,
                                       nullptr, 0, 0);
        else
            CC_CBTNSaveVideoThresholdB(Para2Panel, PARA2PANEL_CBTNSaveVideoThresholdB, EVENT_COMMIT,
                                       nullptr, 0, 0);
        EXPECT_EQ(g_confirm.questions,
                  std::vector<std::string>{"ATTENTION!|Laser-Light measureing section must be "
                                           "uncovered!!!"});
        EXPECT_EQ(CtrlInt(MainPanel, master ? PANEL_GRAPHVideoMaster : PANEL_GRAPHVideoSlave,
                          ATTR_VISIBLE),
                  1);
        EXPECT_EQ(CtrlInt(MainPanel, PANEL_CHARTHistory, ATTR_VISIBLE), 0);
        EXPECT_EQ(calls(), c.calls);
        const SensorParaRecord &record = master ? ParameterSet.PARA1 : ParameterSet.PARA2;
        // The set takes the slider's 55 only after a confirmed save, while a declined one keeps
        // the shown 60.
        EXPECT_EQ(record.VideoThdAuto, c.answer ? 55 : 60);
        if (c.answer) {
            // g_video[1] is the save entry and back() is the curve read, with 0.01 of slack
            // allowed.
            EXPECT_GE(g_video.back().time - g_video[1].time, c.curveDelay - 0.01);
        }
    }
}

// A save the sensor did not acknowledge stays on the status line: the curve read that would
// follow ("Data[64] block received!") is not made.
TEST_F(ModesTest, AFailedThresholdSaveKeepsItsTextAndReadsNoCurve) {
    startWithSensor();
    g_confirm = {1, {}};
    // The save's command 13 gets no answer, and the request log is cleared so it holds only this
    // save's traffic.
    sim->injectFault({hxsim::FaultKind::NoAnswer, 0}, 1, 13);
    sim->clearRequests();
    g_status.clear();
    CC_CBTNSaveVideoThresholdA(Para1Panel, PARA1PANEL_CBTNSaveVideoThresholdA, EVENT_COMMIT,
                               nullptr, 0, 0);
    // Gives the save time to time out and any follow-up request time to be sent.
    Pump(0.5);
    const auto requests = sim->requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().command, 13) << "nothing after the unanswered save";
    EXPECT_EQ(texts(STATUS_MAIN).back(), "Timeout-RS-232...");
}

TEST_F(ModesTest, CalibrationSwitchShowsOneSensorsFields) {
    startWithSensor();
    // The sequence 0, 1, 0 drives the switch both ways and back.
    for (int master : {0, 1, 0}) {
        SCOPED_TRACE(master);
        SetCtrlVal(CalibPanel, CALIBPANEL_BINSWmasterslave, master);
        CC_BINSWmasterslave(CalibPanel, CALIBPANEL_BINSWmasterslave, EVENT_COMMIT, nullptr, 0, 0);
        // The MASTER fields are visible exactly when the switch is 1, and the SLAVE fields exactly
        // when it is 0.
        for (int field : {CALIBPANEL_NUMCalWord0Master, CALIBPANEL_NUMRangeMaster,
                          CALIBPANEL_NUMScaleFactorMaster, CALIBPANEL_NUMVirtualOffsetMaster})
            EXPECT_EQ(CtrlInt(CalibPanel, field, ATTR_VISIBLE), master);
        for (int field : {CALIBPANEL_NUMCalWord1Slave, CALIBPANEL_NUMRangeSlave,
                          CALIBPANEL_NUMScaleFactorSlave, CALIBPANEL_NUMVirtualOffsetSlave})
            EXPECT_EQ(CtrlInt(CalibPanel, field, ATTR_VISIBLE), !master);
    }
}

TEST_F(ModesTest, RefreshRestoresSetpointInputsAndNeutralColours) {
    startWithSensor();
    showSet(SampleSet());
    // A typed setpoint and red backgrounds are the changes the refresh must undo.
    type(TsdPara0Panel, TSDPARA0PANEL_NUMSetpoint, 1.0);
    SetCtrlAttribute(TsdNumPanel, TSDNUMPANEL_NDISPmmValue, ATTR_TEXT_BGCOLOR, 0xFF0000);
    SetCtrlAttribute(TsdPanel, TSDPANEL_TSDTEXTStatus, ATTR_TEXT_BGCOLOR, 0xFF0000);
    RefreshParameterDisplay();
    // The refresh writes back the shown set's setpoint and the neutral colours 0x484848 and
    // 0xF0F0F0.
    EXPECT_DOUBLE_EQ(CtrlDouble(TsdPara0Panel, TSDPARA0PANEL_NUMSetpoint), 3000000.0);
    EXPECT_EQ(CtrlInt(TsdNumPanel, TSDNUMPANEL_NDISPmmValue, ATTR_TEXT_BGCOLOR), 0x484848);
    EXPECT_EQ(CtrlInt(TsdPanel, TSDPANEL_TSDTEXTStatus, ATTR_TEXT_BGCOLOR), 0xF0F0F0);
}

} // namespace
} // namespace paramtest
