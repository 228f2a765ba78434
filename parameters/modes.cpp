// Mode indicators, the dimming that follows the modes, and the mode rings and switches.
#include "modes.h"

#include "com232.h"
#include "measurement.h"
#include "panels.h"
#include "parameterset.h"
#include "parampages.h"
#include "sensoridentity.h"
#include "toolkit.h"
#include "utility.h"

#include <cstdint>
#include <iterator>

namespace {

// Hooks into the video graphs; each is tested before it is called, so any left null by
// ConnectVideoGraphs is simply skipped.
VideoGraphLink g_video;
// Null until SetVideoThresholdSaver; saveThreshold then only updates the record and goes on to the
// curve read.
VideoThresholdSaver g_saveThreshold = nullptr;
// Null until SetSensorSwitchFollower; CC_BINSWmasterslave then only swaps the visible fields.
SensorSwitchFollower g_followSensorSwitch = nullptr;

// Holds the address of the panel handle, not its value, so the static tables below reach whatever
// handle the variable holds when they are used.
struct PanelCtrl {
    int *panel;
    int control;
};

// ---- texts ---------------------------------------------------------------------------------

const ModeTexts kEvalTexts[] = {
    {"EM: SLAVE", "EVAL-MODE: SLAVE"}, {"EM: MASTER", "EVAL-MODE: MASTER"},
    {"EM: WIDTH", "EVAL-MODE: WIDTH"}, {"EM: CENTER", "EVAL-MODE: CENTER"},
    {"EM: DIFF", "EVAL-MODE: DIFF"},
};

ModeTexts evalTexts(std::uint16_t value) {
    // Values beyond DIFF (4) yield an empty ModeTexts, which ShowModeIndicator writes nowhere.
    return value < std::size(kEvalTexts) ? kEvalTexts[value] : ModeTexts{};
}

ModeTexts triggerTexts(ModeSource source, std::uint16_t value) {
    if (source != FROM_CONTROL) return {}; // only the ring writes the trigger mode
    switch (value) {
    case 1:
        return {"TRG: IN0 LH", "TRG-MODE:IN0 LH"};
    case 2:
        return {"TRG: IN0 HI", "TRG-MODE: IN0 HI"};
    case 3:
        return {"TRG: DYN PW", "TRG-MODE: DYN PW"};
    // 0 and any value above 3 read as NO USE.
    default:
        return {"TRG: NO USE", "TRG-MODE: NO USE"};
    }
}

ModeTexts polarityTexts(ModeSource source, std::uint16_t value) {
    // 1 is DIRECT and every other value INVERSE; the spelling of the texts depends on which caller
    // shows them.
    if (value == 1) {
        if (source == FROM_CONTROL) return {"POL:  DIRECT", "POLARITY: DIRECT"};
        return {"POL: DIRECT", "POLARITY: DIRECT"};
    }
    switch (source) {
    case FROM_CONTROL:
        return {"POL:  INVERSE", "POLARITY: INVERSE"};
    case FROM_SHOW:
        return {"POL: INVERSE", "POLARITY: INVERT"};
    default:
        return {"POL: INVERT", "POLARITY: INVERSE"};
    }
}

ModeTexts setpointTexts(std::uint16_t value) {
    // Only 1 is RELATIVE; any other value reads ABSOLUTE, whatever the source.
    if (value == 1) return {"SP:RELATIVE", "SETP-MODE:RELATIVE"};
    return {"SP:ABSOLUTE", "SETP-MODE:ABSOLUTE"};
}

ModeTexts masterThresholdTexts(ModeSource source, std::uint16_t value) {
    // Any value but 1 is FIX for every source; only the AUTO texts depend on the source.
    if (value != 1) return {"VM: FIX", "VTHD-MODE: FIX"};
    switch (source) {
    case FROM_CONTROL:
        return {"VM: AUT", "VTHD-MODE: AUT"};
    case FROM_SHOW:
        return {"VM: AUTO", "VTHD-MODE: AUTO"};
    default:
        return {"VM: AUTO", "VTHD-MODE: AUT"};
    }
}

ModeTexts slaveThresholdTexts(std::uint16_t value) {
    // The same texts for every source.
    if (value == 1) return {"/AUT", "/ AUT"};
    return {"/FIX", "/ FIX"};
}

// The three places one indicator appears: the main panel, and the numeric and graph views of the
// touch screen.
struct IndicatorControls {
    int main;
    int num;
    int graph;
};

IndicatorControls indicatorControls(ModeIndicator indicator) {
    switch (indicator) {
    case IND_EVAL_MODE:
        return {PANEL_TEXTEvalMode, TSDNUMPANEL_TEXTEvalMode, TSDGRAPHPANEL_TEXTEvalMode};
    case IND_TRIGGER_MODE:
        return {PANEL_TEXTTrigMode, TSDNUMPANEL_TEXTTrigMode, TSDGRAPHPANEL_TEXTTrigMode};
    case IND_POLARITY:
        return {PANEL_TEXTPolarity, TSDNUMPANEL_TEXTPolarity, TSDGRAPHPANEL_TEXTPolarity};
    case IND_SETPOINT_MODE:
        return {PANEL_TEXTSetpMode, TSDNUMPANEL_TEXTSetpMode, TSDGRAPHPANEL_TEXTSetpMode};
    case IND_VTHD_MASTER:
        return {PANEL_TEXTVthdMaster, TSDNUMPANEL_TEXTVthdMaster, TSDGRAPHPANEL_TEXTVthdMaster};
    // Covers IND_VTHD_SLAVE and any other value.
    default:
        return {PANEL_TEXTVthdSlave, TSDNUMPANEL_TEXTVthdSlave, TSDGRAPHPANEL_TEXTVthdSlave};
    }
}

// ---- inputs --------------------------------------------------------------------------------

const PanelCtrl kMasterTeachMain[] = {{&Para1Panel, PARA1PANEL_NUMTeachA},
                                      {&Para1Panel, PARA1PANEL_NUMumTeachA}};
const PanelCtrl kMasterTeachTsd[] = {{&TsdPara1Panel, TSDPARA1PANEL_NUMTeachA},
                                     {&TsdPara1Panel, TSDPARA1PANEL_NUMumTeachA}};
const PanelCtrl kSlaveTeachMain[] = {{&Para2Panel, PARA2PANEL_NUMTeachB},
                                     {&Para2Panel, PARA2PANEL_NUMumTeachB}};
const PanelCtrl kSlaveTeachTsd[] = {{&TsdPara2Panel, TSDPARA2PANEL_NUMTeachB},
                                    {&TsdPara2Panel, TSDPARA2PANEL_NUMumTeachB}};
// Includes the two setpoint-mode switches, so dimming the setpoint column dims them along with the
// setpoint fields.
const PanelCtrl kSetpointInputs[] = {
    {&CalibPanel, CALIBPANEL_NUMSetpoint},
    {&CalibPanel, CALIBPANEL_BINSWmMode},
    {&TsdPara0Panel, TSDPARA0PANEL_NUMSetpoint},
    {&TsdPara0Panel, TSDPARA0PANEL_BINSWmMode},
};
const PanelCtrl kSetpointSwitches[] = {{&CalibPanel, CALIBPANEL_BINSWmMode},
                                       {&TsdPara0Panel, TSDPARA0PANEL_BINSWmMode}};
const PanelCtrl kPara0ToleranceInputs[] = {{&Para0Panel, PARA0PANEL_NUMToleranceUP},
                                           {&Para0Panel, PARA0PANEL_NUMToleranceLO}};
const PanelCtrl kTsdToleranceInputs[] = {{&TsdPara0Panel, TSDPARA0PANEL_NUMToleranceUP},
                                         {&TsdPara0Panel, TSDPARA0PANEL_NUMToleranceLO}};
// The bar graphs of both front ends, so a cursor change holds whichever front is shown later.
const PanelCtrl kBarGraphs[] = {{&MainPanel, PANEL_GRAPHBarMaster},
                                {&MainPanel, PANEL_GRAPHBarSlave},
                                {&TsdPanel, TSDPANEL_GRAPHBarMaster},
                                {&TsdPanel, TSDPANEL_GRAPHBarSlave}};

template <std::size_t N> void dim(const PanelCtrl (&inputs)[N], InputState state) {
    // UNTOUCHED leaves the controls as they are; otherwise DIMMED sets ATTR_DIMMED to 1 and ON
    // sets it to 0.
    if (state == INPUTS_UNTOUCHED) return;
    for (const PanelCtrl &input : inputs)
        SetCtrlAttribute(*input.panel, input.control, ATTR_DIMMED, state == INPUTS_DIMMED);
}

// SetCtrlVal takes its value untyped, so the argument must already match the control: unsigned int
// for rings and switches, double (the overload below) for numeric fields such as the setpoint in
// mm.
template <std::size_t N> void setAll(const PanelCtrl (&controls)[N], unsigned int value) {
    for (const PanelCtrl &c : controls)
        SetCtrlVal(*c.panel, c.control, value);
}

template <std::size_t N> void setAll(const PanelCtrl (&controls)[N], double value) {
    for (const PanelCtrl &c : controls)
        SetCtrlVal(*c.panel, c.control, value);
}

// The value of a ring or switch on the front end in use.
std::uint16_t readFront(PanelCtrl main, PanelCtrl tsd) {
    // TsdMode 1 picks the touch-screen control; every other value picks the main panel's.
    const PanelCtrl &c = TsdMode == 1 ? tsd : main;
    unsigned short value = 0;
    GetCtrlVal(*c.panel, c.control, &value);
    return value;
}

// ---- per sensor ----------------------------------------------------------------------------

struct SensorControls {
    // Points into the global ParameterSet, so writes through it change the shared parameter set
    // itself.
    SensorParaRecord *record;
    PanelCtrl ringMain, ringTsd;
    PanelCtrl sliderMain, sliderTsd;
    PanelCtrl saveMain, saveTsd;
    ModeIndicator indicator;
    int mainVideoGraph;
    int tsdVideoGraph;
    double curveDelay; // the SLAVE's electronics take longer to publish a stored curve
};

SensorControls sensorControls(SensorSide sensor) {
    // MASTER maps to PARA1 and the Para1 panels; any other side maps to PARA2.
    if (sensor == SENSOR_MASTER)
        return {&ParameterSet.PARA1,
                {&Para1Panel, PARA1PANEL_DROPvthdmodeA},
                {&TsdPara1Panel, TSDPARA1PANEL_DROPvthdmodeA},
                {&Para1Panel, PARA1PANEL_SLIDEVideoTHD_A},
                {&TsdPara1Panel, TSDPARA1PANEL_SLIDEVideoTHD_A},
                {&Para1Panel, PARA1PANEL_CBTNSaveVideoThresholdA},
                {&TsdPara1Panel, TSDPARA1PANEL_CBTNSaveVideoThresholdA},
                IND_VTHD_MASTER,
                PANEL_GRAPHVideoMaster,
                TSDVIDEOPANEL_GRAPHVideoMaster,
                0.2};
    return {&ParameterSet.PARA2,
            {&Para2Panel, PARA2PANEL_DROPvthdmodeB},
            {&TsdPara2Panel, TSDPARA2PANEL_DROPvthdmodeB},
            {&Para2Panel, PARA2PANEL_SLIDEVideoTHD_B},
            {&TsdPara2Panel, TSDPARA2PANEL_SLIDEVideoTHD_B},
            {&Para2Panel, PARA2PANEL_CBTNSaveVideoThresholdB},
            {&TsdPara2Panel, TSDPARA2PANEL_CBTNSaveVideoThresholdB},
            IND_VTHD_SLAVE,
            PANEL_GRAPHVideoSlave,
            TSDVIDEOPANEL_GRAPHVideoSlave,
            0.5};
}

// The buttons of both front ends change, whichever is in use, so switching fronts shows the same
// state.
void dimSaveButtons(const SensorControls &s, int dimmed) {
    SetCtrlAttribute(*s.saveMain.panel, s.saveMain.control, ATTR_DIMMED, dimmed);
    SetCtrlAttribute(*s.saveTsd.panel, s.saveTsd.control, ATTR_DIMMED, dimmed);
}

void thresholdRing(SensorSide sensor) {
    const SensorControls s = sensorControls(sensor);
    // The ring's current value drives everything here; the record's VideoThdMode is not written.
    const std::uint16_t mode = readFront(s.ringMain, s.ringTsd);
    const int dynamic = mode == 1 ? 1 : 0;
    // Saving is offered only in dynamic mode (1): ring value 0 dims both save buttons and puts
    // VideoThdFix on both sliders.
    dimSaveButtons(s, !dynamic);
    const unsigned int level = dynamic ? s.record->VideoThdAuto : s.record->VideoThdFix;
    SetCtrlVal(*s.sliderMain.panel, s.sliderMain.control, level);
    SetCtrlVal(*s.sliderTsd.panel, s.sliderTsd.control, level);
    if (g_video.plotVideoGraph) g_video.plotVideoGraph(sensor, dynamic);
    ShowModeIndicator(s.indicator, FROM_CONTROL, mode);
}

// The video graph of the sensor comes to the front, so that the operator sees the profile the
// threshold will be taken from.
void showVideoGraph(const SensorControls &s) {
    // Here only TsdMode 0 means the main panel; any other value takes the touch-screen path.
    if (TsdMode == 0) {
        SetCtrlAttribute(MainPanel, s.mainVideoGraph, ATTR_VISIBLE, 1);
        SetCtrlAttribute(MainPanel, PANEL_CHARTHistory, ATTR_VISIBLE, 0);
        return;
    }
    SetCtrlAttribute(TsdVideoPanel, s.tsdVideoGraph, ATTR_VISIBLE, 1);
    SetCtrlAttribute(TsdGraphPanel, TSDGRAPHPANEL_CHARTHistory, ATTR_VISIBLE, 0);
    // Every other touch view is hidden before the video and value panels are displayed.
    for (int view : {TsdNumPanel, TsdRecorderPanel, TsdPara0Panel, TsdPara1Panel, TsdPara2Panel,
                     TsdConnectPanel})
        HidePanel(view);
    DisplayPanel(TsdVideoPanel);
    DisplayPanel(TsdValuePanel);
}

void pumpEvents(double seconds) {
    // Waits the given seconds while still processing events; the loop re-checks Timer() so the
    // wait is not cut short if a call returns early.
    const double end = Timer() + seconds;
    while (Timer() < end)
        ProcessSystemEventsUntil(end);
}

void saveThreshold(SensorSide sensor) {
    const SensorControls s = sensorControls(sensor);
    // Shown before the question, so the operator can judge the profile before confirming.
    showVideoGraph(s);
    // Any answer but 1 cancels before anything is taken or stored.
    if (ConfirmPopup(UncoveredQuestionTitle, UncoveredQuestion) != 1) return;
    // The preview becomes the curve first; then the slider level is stored in the record and
    // passed to the saver.
    if (g_video.takePreviewAsCurve) g_video.takePreviewAsCurve(sensor);
    // Read from the front in use and stored before the saver runs, so the record and the saved
    // value agree.
    s.record->VideoThdAuto = readFront(s.sliderMain, s.sliderTsd);
    if (g_saveThreshold) g_saveThreshold(sensor, s.record->VideoThdAuto, 2);
    // A save that was not acknowledged keeps its text: the curve read would replace it with
    // one that looks like success, and the curve would not be the one saved anyway.
    if (LinkTimedOut == 1) return;
    // The SLAVE waits 0.5 s and the MASTER 0.2 s before the stored curve is read back.
    pumpEvents(s.curveDelay);
    if (g_video.readThresholdCurve) g_video.readThresholdCurve(sensor);
}

// History-chart bounds for a newly chosen evaluation mode, until the next chart update
// recomputes them from the whole set.
void chartBoundsFor(std::uint16_t evalMode, int graphType) {
    // Ranges are widened to 64 bits before 1000 is added; e.g. a SLAVE range of 24500 gives
    // ChartMax (24500 + 1000) / 1000 = 25 in SLAVE mode, with ChartMin 0.
    const std::int64_t rangeMaster = Sensor.Calib[SENSOR_MASTER].Range;
    const std::int64_t rangeSlave = Sensor.Calib[SENSOR_SLAVE].Range;
    switch (evalMode) {
    case 0:
        ChartMax = static_cast<std::int32_t>((rangeSlave + 1000) / 1000);
        ChartMin = 0;
        break;
    case 1:
        ChartMax = static_cast<std::int32_t>((rangeMaster + 1000) / 1000);
        ChartMin = 0;
        break;
    case 2:
    case 3:
    case 4:
        // The pixel modes keep ChartMin; graph type 1 doubles the span, so 2048 pixels give 4096.
        ChartMax = graphType == 1 ? 2 * Sensor.PixelCount : Sensor.PixelCount;
        break;
    // Unknown modes leave both bounds as they were.
    default:
        break;
    }
}

} // namespace

// ---- texts ---------------------------------------------------------------------------------

ModeTexts ModeIndicatorTexts(ModeIndicator indicator, ModeSource source, std::uint16_t value) {
    // Dispatches to the text builders; an indicator outside the enumerators gets empty texts.
    switch (indicator) {
    case IND_EVAL_MODE:
        return evalTexts(value);
    case IND_TRIGGER_MODE:
        return triggerTexts(source, value);
    case IND_POLARITY:
        return polarityTexts(source, value);
    case IND_SETPOINT_MODE:
        return setpointTexts(value);
    case IND_VTHD_MASTER:
        return masterThresholdTexts(source, value);
    case IND_VTHD_SLAVE:
        return slaveThresholdTexts(value);
    }
    return {};
}

void ShowModeIndicator(ModeIndicator indicator, ModeSource source, std::uint16_t value) {
    const ModeTexts texts = ModeIndicatorTexts(indicator, source, value);
    const IndicatorControls c = indicatorControls(indicator);
    // A null text leaves that control unchanged; the touch text goes to both touch views at once.
    if (texts.panel) SetCtrlVal(MainPanel, c.main, texts.panel);
    if (texts.tsd) {
        SetCtrlVal(TsdNumPanel, c.num, texts.tsd);
        SetCtrlVal(TsdGraphPanel, c.graph, texts.tsd);
    }
}

// ---- dimming -------------------------------------------------------------------------------

EvalModeRow EvalModeDimming(std::uint16_t evalMode) {
    // Fields in order: MASTER teach inputs, SLAVE teach inputs, setpoint inputs. E.g. SLAVE (0)
    // dims the MASTER teach, enables the SLAVE teach and leaves the setpoint alone; CENTER (3)
    // dims both teaches and enables the setpoint.
    switch (evalMode) {
    case 0:
        return {INPUTS_DIMMED, INPUTS_ON, INPUTS_UNTOUCHED};
    case 1:
        return {INPUTS_ON, INPUTS_DIMMED, INPUTS_UNTOUCHED};
    case 2:
        return {INPUTS_ON, INPUTS_ON, INPUTS_ON};
    case 3:
        return {INPUTS_DIMMED, INPUTS_DIMMED, INPUTS_ON};
    case 4:
        return {INPUTS_ON, INPUTS_ON, INPUTS_UNTOUCHED};
    // Unknown modes touch nothing.
    default:
        return {INPUTS_UNTOUCHED, INPUTS_UNTOUCHED, INPUTS_UNTOUCHED};
    }
}

int ToleranceInputsDimmedByRing(std::uint16_t hardwareMode) {
    // Hardware modes 1 and 3 dim the tolerance inputs; any other value enables them.
    return hardwareMode == 1 || hardwareMode == 3 ? 1 : 0;
}

int ToleranceInputsDimmedByParameters(std::uint16_t hardwareMode) {
    // Dims exactly when ToleranceFromParameters is false.
    return ToleranceFromParameters(hardwareMode) ? 0 : 1;
}

void ShowEvalModeRow(std::uint16_t evalMode, EvalColumns columns) {
    const EvalModeRow row = EvalModeDimming(evalMode);
    dim(kMasterTeachMain, row.masterTeach);
    dim(kMasterTeachTsd, row.masterTeach);
    dim(kSlaveTeachMain, row.slaveTeach);
    dim(kSlaveTeachTsd, row.slaveTeach);
    // The setpoint column follows only with ALL_COLUMNS; the teach inputs of both fronts are
    // always updated.
    if (columns == ALL_COLUMNS) dim(kSetpointInputs, row.setpoint);
    ShowModeIndicator(IND_EVAL_MODE, FROM_SHOW, evalMode);
}

void ApplyEvalMode(std::uint16_t evalMode) {
    // Main panel only: the touch-screen teach inputs, the setpoint inputs and the touch indicators
    // are not changed here, and an unknown mode leaves the text as it is.
    ApplyEvalRange(evalMode);
    const EvalModeRow row = EvalModeDimming(evalMode);
    dim(kMasterTeachMain, row.masterTeach);
    dim(kSlaveTeachMain, row.slaveTeach);
    const ModeTexts texts = evalTexts(evalMode);
    if (texts.panel) SetCtrlVal(MainPanel, PANEL_TEXTEvalMode, texts.panel);
}

void DimToleranceInputs(int dimmed) {
    // The tolerance inputs of both fronts follow one flag; any non-zero value dims them.
    const InputState state = dimmed ? INPUTS_DIMMED : INPUTS_ON;
    dim(kPara0ToleranceInputs, state);
    dim(kTsdToleranceInputs, state);
}

// Only the main panel's PARA0 inputs; this is the dimmer InstallModeHooks registers.
void DimPara0ToleranceInputs(int dimmed) {
    dim(kPara0ToleranceInputs, dimmed ? INPUTS_DIMMED : INPUTS_ON);
}

void ShowThresholdMode(SensorSide sensor, ModeSource source) {
    const SensorControls s = sensorControls(sensor);
    // Works from the stored record, unlike thresholdRing, which reads the ring.
    const SensorParaRecord &record = *s.record;
    const bool dynamic = record.VideoThdMode == 1;
    dimSaveButtons(s, dynamic ? 0 : 1);
    // Only the slider of the front in use is set here.
    const PanelCtrl &slider = TsdMode == 1 ? s.sliderTsd : s.sliderMain;
    SetCtrlVal(*slider.panel, slider.control,
               static_cast<unsigned int>(dynamic ? record.VideoThdAuto : record.VideoThdFix));
    // Only in fixed mode, only when showing, and only if the hook is connected.
    if (!dynamic && source == FROM_SHOW && g_video.setStaticLine) {
        // The line lies at VideoThdFix hundredths of full scale in unsigned arithmetic, e.g. 4095
        // * 30 / 100 = 1228.
        const unsigned int level =
            static_cast<unsigned int>(Sensor.VideoFullScale) * record.VideoThdFix / 100u;
        g_video.setStaticLine(sensor, static_cast<std::uint16_t>(level));
    }
    ShowModeIndicator(s.indicator, source, record.VideoThdMode);
}

void ShowSetpointMode(ModeSource source, bool inputs) {
    // The indicator follows MeasurementMode; with inputs false the setpoint fields keep whatever
    // they show.
    ShowModeIndicator(IND_SETPOINT_MODE, source, ParameterSet.PARA0.MeasurementMode);
    if (!inputs) return;
    const double mm = UmFieldToMm(ParameterSet.PARA0.umSetpoint);
    SetCtrlVal(CalibPanel, CALIBPANEL_NUMSetpoint, mm);
    SetCtrlVal(TsdPara0Panel, TSDPARA0PANEL_NUMSetpoint, mm);
}

void InstallModeHooks() {
    SetToleranceInputsDimmer(DimPara0ToleranceInputs);
}

// ---- seams ---------------------------------------------------------------------------------

void ConnectVideoGraphs(const VideoGraphLink &link) {
    // Copies the whole link, replacing every hook at once; members left null disable those steps.
    g_video = link;
}

const VideoGraphLink &VideoGraphs() {
    // A reference to the stored link, which lasts for the whole run.
    return g_video;
}

void SetVideoThresholdSaver(VideoThresholdSaver saver) {
    g_saveThreshold = saver;
}

// ---- control callbacks ---------------------------------------------------------------------

int CC_DropEvalMode(int, int, int event, void *, int, int) {
    if (event != EVENT_COMMIT) return 0;
    // Mode and graph type are both read from the front end in use.
    const std::uint16_t mode = readFront({&Para0Panel, PARA0PANEL_DropEvalMode},
                                         {&TsdPara0Panel, TSDPARA0PANEL_DropEvalMode});
    const std::uint16_t graphType =
        readFront({&MainPanel, PANEL_RINGgtype}, {&TsdGraphPanel, TSDGRAPHPANEL_RINGgtype});
    ShowEvalModeRow(mode, ALL_COLUMNS);
    // SLAVE, MASTER and WIDTH have no target position between the lines to mark.
    if (mode <= 2)
        for (const PanelCtrl &graph : kBarGraphs)
            SetCursorAttribute(*graph.panel, graph.control, 2, ATTR_CURSOR_POINT_STYLE,
                               VAL_NO_POINT);
    chartBoundsFor(mode, graphType);
    // WIDTH and CENTER are measured against a relative setpoint.
    if (mode == 2 || mode == 3) setAll(kSetpointSwitches, 1u);
    return 0;
}

int CC_DROPtrigMode(int, int, int event, void *, int, int) {
    // FROM_CONTROL is the only source triggerTexts answers, so this ring is what changes the
    // trigger indicator.
    if (event == EVENT_COMMIT)
        ShowModeIndicator(IND_TRIGGER_MODE, FROM_CONTROL,
                          readFront({&Para0Panel, PARA0PANEL_DROPtrigMode},
                                    {&TsdPara0Panel, TSDPARA0PANEL_DROPtrigMode}));
    return 0;
}

int CC_DROPpolarity(int, int, int event, void *, int, int) {
    if (event == EVENT_COMMIT)
        ShowModeIndicator(IND_POLARITY, FROM_CONTROL,
                          readFront({&Para0Panel, PARA0PANEL_DROPpolarity},
                                    {&TsdPara0Panel, TSDPARA0PANEL_DROPpolarity}));
    return 0;
}

int CC_DROPHardwareMode(int, int, int event, void *, int, int) {
    // Hardware mode 1 or 3 dims the tolerance inputs on both fronts; other modes enable them.
    if (event == EVENT_COMMIT)
        DimToleranceInputs(ToleranceInputsDimmedByRing(
            readFront({&Para0Panel, PARA0PANEL_DROPHardwareMode},
                      {&TsdPara0Panel, TSDPARA0PANEL_DROPHardwareMode})));
    return 0;
}

// The analog output's mode matters to the sensor only; the choice goes out with the next SEND.
int CC_DROPAnaMode(int, int, int, void *, int, int) {
    return 0;
}

int CC_BINSWmMode(int, int, int event, void *, int, int) {
    if (event != EVENT_COMMIT) return 0;
    // Read from the front in use, then copied to both switches so the two fronts agree.
    const std::uint16_t mode =
        readFront({&CalibPanel, CALIBPANEL_BINSWmMode}, {&TsdPara0Panel, TSDPARA0PANEL_BINSWmMode});
    setAll(kSetpointSwitches, static_cast<unsigned int>(mode));
    // The setpoint means something else in the other mode; an unsent edit would mislead.
    const double mm = UmFieldToMm(ParameterSet.PARA0.umSetpoint);
    SetCtrlVal(CalibPanel, CALIBPANEL_NUMSetpoint, mm);
    SetCtrlVal(TsdPara0Panel, TSDPARA0PANEL_NUMSetpoint, mm);
    ShowModeIndicator(IND_SETPOINT_MODE, FROM_CONTROL, mode);
    return 0;
}

int CC_DROPvthdmodeA(int, int, int event, void *, int, int) {
    if (event == EVENT_COMMIT) thresholdRing(SENSOR_MASTER);
    return 0;
}

int CC_DROPvthdmodeB(int, int, int event, void *, int, int) {
    if (event == EVENT_COMMIT) thresholdRing(SENSOR_SLAVE);
    return 0;
}

int CC_BINSWmasterslave(int, int, int event, void *, int, int) {
    if (event != EVENT_COMMIT) return 0;
    // Switch value 1 shows the MASTER calibration fields; any other value shows the SLAVE's, so
    // exactly one group is visible.
    int master = 0;
    GetCtrlVal(CalibPanel, CALIBPANEL_BINSWmasterslave, &master);
    const int masterFields[] = {CALIBPANEL_NUMCalWord0Master, CALIBPANEL_NUMCalWord1Master,
                                CALIBPANEL_NUMCalWord2Master, CALIBPANEL_NUMVirtualOffsetMaster,
                                CALIBPANEL_NUMRangeMaster,    CALIBPANEL_NUMScaleFactorMaster};
    const int slaveFields[] = {CALIBPANEL_NUMCalWord0Slave, CALIBPANEL_NUMCalWord1Slave,
                               CALIBPANEL_NUMCalWord2Slave, CALIBPANEL_NUMVirtualOffsetSlave,
                               CALIBPANEL_NUMRangeSlave,    CALIBPANEL_NUMScaleFactorSlave};
    for (int field : masterFields)
        SetCtrlAttribute(CalibPanel, field, ATTR_VISIBLE, master == 1);
    for (int field : slaveFields)
        SetCtrlAttribute(CalibPanel, field, ATTR_VISIBLE, master != 1);
    // The follower runs after the fields have been swapped.
    if (g_followSensorSwitch) g_followSensorSwitch();
    return 0;
}

void SetSensorSwitchFollower(SensorSwitchFollower follow) {
    g_followSensorSwitch = follow;
}

int CC_CBTNSaveVideoThresholdA(int, int, int event, void *, int, int) {
    // MASTER's save button; the SLAVE's below does the same with PARA2 and its own delay.
    if (event == EVENT_COMMIT) saveThreshold(SENSOR_MASTER);
    return 0;
}

int CC_CBTNSaveVideoThresholdB(int, int, int event, void *, int, int) {
    if (event == EVENT_COMMIT) saveThreshold(SENSOR_SLAVE);
    return 0;
}
