// The inputs table of the parameter pages and views, and the callbacks that keep the two front
// ends' tolerance and teach inputs in step.
#include "parampages.h"

#include "frontend.h"
#include "measurement.h"
#include "modes.h"
#include "panels.h"
#include "parameterset.h"
#include "sensoridentity.h"
#include "toolkit.h"

#include <cmath>
#include <cstdint>

namespace {

// Names one input. The panel is held through a pointer to its handle variable, so each use reads
// whatever handle that variable holds at that moment.
struct PanelCtrl {
    int *panel;
    int control;
};

// A 16-bit field and its inputs: rings, switches and integer numerics.
struct WordInput {
    // Points into the parameter set itself, so reading an input writes the set and showing an
    // input reads it. The same field has one input on each front end.
    std::uint16_t *field;
    PanelCtrl main;
    PanelCtrl tsd;
};

// An alias, not a copy: every pointer in the tables below refers to the global ParameterSet.
constexpr ParameterSetRecord &Set = ParameterSet;

// Each row binds one field to its main-panel input and its touch-screen input. The measurement
// mode's main input sits on the calibration page, not on the first parameter page. Values are read
// back as unsigned short and shown as unsigned int.
const WordInput kWordInputs[] = {
    {&Set.PARA0.EvalMode,
     {&Para0Panel, PARA0PANEL_DropEvalMode},
     {&TsdPara0Panel, TSDPARA0PANEL_DropEvalMode}},
    {&Set.PARA0.TriggerMode,
     {&Para0Panel, PARA0PANEL_DROPtrigMode},
     {&TsdPara0Panel, TSDPARA0PANEL_DROPtrigMode}},
    {&Set.PARA0.AnalogOutMode,
     {&Para0Panel, PARA0PANEL_DROPAnaMode},
     {&TsdPara0Panel, TSDPARA0PANEL_DROPAnaMode}},
    {&Set.PARA0.HardwareMode,
     {&Para0Panel, PARA0PANEL_DROPHardwareMode},
     {&TsdPara0Panel, TSDPARA0PANEL_DROPHardwareMode}},
    {&Set.PARA0.Average,
     {&Para0Panel, PARA0PANEL_NUMAverage},
     {&TsdPara0Panel, TSDPARA0PANEL_NUMAverage}},
    {&Set.PARA0.Polarity,
     {&Para0Panel, PARA0PANEL_DROPpolarity},
     {&TsdPara0Panel, TSDPARA0PANEL_DROPpolarity}},
    {&Set.PARA0.AnalogOutZoom,
     {&Para0Panel, PARA0PANEL_RINGAnaZoom},
     {&TsdPara0Panel, TSDPARA0PANEL_RINGAnaZoom}},
    {&Set.PARA0.MeasurementMode,
     {&CalibPanel, CALIBPANEL_BINSWmMode},
     {&TsdPara0Panel, TSDPARA0PANEL_BINSWmMode}},

    {&Set.PARA1.Power,
     {&Para1Panel, PARA1PANEL_NUMPower},
     {&TsdPara1Panel, TSDPARA1PANEL_NUMPower}},
    {&Set.PARA1.TeachValuePix,
     {&Para1Panel, PARA1PANEL_NUMTeachA},
     {&TsdPara1Panel, TSDPARA1PANEL_NUMTeachA}},
    {&Set.PARA1.EvalBeginPix,
     {&Para1Panel, PARA1PANEL_NUMEvalBegin},
     {&TsdPara1Panel, TSDPARA1PANEL_NUMEvalBegin}},
    {&Set.PARA1.EvalEndPix,
     {&Para1Panel, PARA1PANEL_NUMEvalEnd},
     {&TsdPara1Panel, TSDPARA1PANEL_NUMEvalEnd}},
    {&Set.PARA1.OperationMode,
     {&Para1Panel, PARA1PANEL_RINGOperationMode},
     {&TsdPara1Panel, TSDPARA1PANEL_RINGOperationMode}},
    {&Set.PARA1.VideoThdMode,
     {&Para1Panel, PARA1PANEL_DROPvthdmodeA},
     {&TsdPara1Panel, TSDPARA1PANEL_DROPvthdmodeA}},
    {&Set.PARA1.VideoSmooth,
     {&Para1Panel, PARA1PANEL_RINGVideoSmooth},
     {&TsdPara1Panel, TSDPARA1PANEL_RINGVideoSmooth}},

    {&Set.PARA2.Power,
     {&Para2Panel, PARA2PANEL_NUMPower},
     {&TsdPara2Panel, TSDPARA2PANEL_NUMPower}},
    {&Set.PARA2.TeachValuePix,
     {&Para2Panel, PARA2PANEL_NUMTeachB},
     {&TsdPara2Panel, TSDPARA2PANEL_NUMTeachB}},
    {&Set.PARA2.EvalBeginPix,
     {&Para2Panel, PARA2PANEL_NUMEvalBegin},
     {&TsdPara2Panel, TSDPARA2PANEL_NUMEvalBegin}},
    {&Set.PARA2.EvalEndPix,
     {&Para2Panel, PARA2PANEL_NUMEvalEnd},
     {&TsdPara2Panel, TSDPARA2PANEL_NUMEvalEnd}},
    {&Set.PARA2.OperationMode,
     {&Para2Panel, PARA2PANEL_RINGOperationMode},
     {&TsdPara2Panel, TSDPARA2PANEL_RINGOperationMode}},
    {&Set.PARA2.VideoThdMode,
     {&Para2Panel, PARA2PANEL_DROPvthdmodeB},
     {&TsdPara2Panel, TSDPARA2PANEL_DROPvthdmodeB}},
    {&Set.PARA2.VideoSmooth,
     {&Para2Panel, PARA2PANEL_RINGVideoSmooth},
     {&TsdPara2Panel, TSDPARA2PANEL_RINGVideoSmooth}},
};

// A 32-bit µm field and its mm inputs.
struct MmInput {
    // Holds µm, while the inputs hold mm. Values are converted by UmFieldToMm or SignedUmFieldToMm
    // on the way out and by MmToUmField on the way back.
    std::uint32_t *field;
    PanelCtrl main;
    PanelCtrl tsd;
    bool signedInput; // the setpoint may be typed negative
};

// The setpoint is the only row marked signed. So only it is shown through the signed conversion
// and given a negative minimum.
const MmInput kMmInputs[] = {
    {&Set.PARA0.umUpperTolerance,
     {&Para0Panel, PARA0PANEL_NUMToleranceUP},
     {&TsdPara0Panel, TSDPARA0PANEL_NUMToleranceUP},
     false},
    {&Set.PARA0.umLowerTolerance,
     {&Para0Panel, PARA0PANEL_NUMToleranceLO},
     {&TsdPara0Panel, TSDPARA0PANEL_NUMToleranceLO},
     false},
    {&Set.PARA0.umSetpoint,
     {&CalibPanel, CALIBPANEL_NUMSetpoint},
     {&TsdPara0Panel, TSDPARA0PANEL_NUMSetpoint},
     true},
    {&Set.PARA1.umTeachValue,
     {&Para1Panel, PARA1PANEL_NUMumTeachA},
     {&TsdPara1Panel, TSDPARA1PANEL_NUMumTeachA},
     false},
    {&Set.PARA2.umTeachValue,
     {&Para2Panel, PARA2PANEL_NUMumTeachB},
     {&TsdPara2Panel, TSDPARA2PANEL_NUMumTeachB},
     false},
};

// The largest and smallest mm an input can hand to a 32-bit field.
constexpr double kMaxFieldMm = 4294967.295;
constexpr double kMinSignedFieldMm = -2147483.648;

// TsdMode 1 selects the touch-screen input; any other value selects the main panel.
const PanelCtrl &frontOf(const PanelCtrl &main, const PanelCtrl &tsd) {
    return TsdMode == 1 ? tsd : main;
}

// Reads the control as an unsigned short, the width of every table field and of both threshold
// sliders read through it.
std::uint16_t readWord(const PanelCtrl &input) {
    unsigned short value = 0;
    GetCtrlVal(*input.panel, input.control, &value);
    return value;
}

double readDouble(const PanelCtrl &input) {
    double value = 0.0;
    GetCtrlVal(*input.panel, input.control, &value);
    return value;
}

// The forms size the mm inputs for everyday values; the set may hold any 32-bit µm value, and
// an input that clipped it would send a different value back at the next SEND.
void widenMmInputs() {
    // Both front ends get the full field range: 0 to 4294967.295 mm, with -2147483.648 mm as the
    // floor for the signed setpoint only.
    for (const MmInput &input : kMmInputs) {
        for (const PanelCtrl &ctrl : {input.main, input.tsd}) {
            SetCtrlAttribute(*ctrl.panel, ctrl.control, ATTR_MAX_VALUE, kMaxFieldMm);
            SetCtrlAttribute(*ctrl.panel, ctrl.control, ATTR_MIN_VALUE,
                             input.signedInput ? kMinSignedFieldMm : 0.0);
        }
    }
}

// Shows a held value as it is. A numeric input's range says what the operator may enter (old
// firmware, for instance, offers fewer averaging choices); a value the sensor or a file holds
// beyond it widens the range, since an input that clipped it would send a different value back
// at the next SEND.
void showHeldWord(const PanelCtrl &input, unsigned int value) {
    // The range is widened only when both range reads succeed; the value is written either way.
    // The range only grows: with a maximum of 8 and a held 12, the maximum becomes 12 and stays 12
    // after a later 5 is shown.
    double minimum = 0.0, maximum = 0.0;
    if (GetCtrlAttribute(*input.panel, input.control, ATTR_MAX_VALUE, &maximum) >= 0 &&
        GetCtrlAttribute(*input.panel, input.control, ATTR_MIN_VALUE, &minimum) >= 0) {
        const double held = value;
        if (held > maximum) SetCtrlAttribute(*input.panel, input.control, ATTR_MAX_VALUE, held);
        if (held < minimum) SetCtrlAttribute(*input.panel, input.control, ATTR_MIN_VALUE, held);
    }
    SetCtrlVal(*input.panel, input.control, value);
}

// The big displays of the touch-screen numeric view show the same values; the digit editors
// step them from there.
const PanelCtrl kTsdNumDisplays[] = {{&TsdNumPanel, TSDNUMPANEL_NDISPmmTolPlus},
                                     {&TsdNumPanel, TSDNUMPANEL_NDISPmmTolMinus},
                                     {&TsdNumPanel, TSDNUMPANEL_NDISPmmSetpoint}};

// All three displays get the signed floor and the unsigned ceiling, so neither a large tolerance
// nor a negative setpoint is clipped.
void writeTsdNumDisplays() {
    for (const PanelCtrl &display : kTsdNumDisplays) {
        SetCtrlAttribute(*display.panel, display.control, ATTR_MAX_VALUE, kMaxFieldMm);
        SetCtrlAttribute(*display.panel, display.control, ATTR_MIN_VALUE, kMinSignedFieldMm);
    }
    // Tolerances go through the unsigned conversion and the setpoint through the signed one, as in
    // kMmInputs.
    SetCtrlVal(TsdNumPanel, TSDNUMPANEL_NDISPmmTolPlus, UmFieldToMm(Set.PARA0.umUpperTolerance));
    SetCtrlVal(TsdNumPanel, TSDNUMPANEL_NDISPmmTolMinus, UmFieldToMm(Set.PARA0.umLowerTolerance));
    SetCtrlVal(TsdNumPanel, TSDNUMPANEL_NDISPmmSetpoint, SignedUmFieldToMm(Set.PARA0.umSetpoint));
}

// Calibration words are read straight into the records. Virtual offset and ranges go through an
// unsigned temporary and are kept only when the read succeeds, so a failed read leaves the
// record's old value. The virtual offset comes from the master input alone, and the scale factors
// are never read back.
void readCalibrationFields() {
    CalibrationRecord &master = Sensor.Calib[SENSOR_MASTER];
    CalibrationRecord &slave = Sensor.Calib[SENSOR_SLAVE];
    GetCtrlVal(CalibPanel, CALIBPANEL_NUMCalWord0Master, &master.CalWord0);
    GetCtrlVal(CalibPanel, CALIBPANEL_NUMCalWord1Master, &master.CalWord1);
    GetCtrlVal(CalibPanel, CALIBPANEL_NUMCalWord2Master, &master.CalWord2);
    GetCtrlVal(CalibPanel, CALIBPANEL_NUMCalWord0Slave, &slave.CalWord0);
    GetCtrlVal(CalibPanel, CALIBPANEL_NUMCalWord1Slave, &slave.CalWord1);
    GetCtrlVal(CalibPanel, CALIBPANEL_NUMCalWord2Slave, &slave.CalWord2);
    unsigned int value = 0;
    if (GetCtrlVal(CalibPanel, CALIBPANEL_NUMVirtualOffsetMaster, &value) >= 0)
        master.VirtualOffset = value;
    if (GetCtrlVal(CalibPanel, CALIBPANEL_NUMRangeMaster, &value) >= 0) master.Range = value;
    if (GetCtrlVal(CalibPanel, CALIBPANEL_NUMRangeSlave, &value) >= 0) slave.Range = value;
}

// Copies the value of `control` on the front end in use to the same input of both front ends.
void keepInStep(const PanelCtrl &main, const PanelCtrl &tsd, bool fractional) {
    // The source input is written back as well, so both inputs end with the value as read.
    const PanelCtrl &source = frontOf(main, tsd);
    // Tolerance inputs hold fractional mm and travel as double; teach positions are whole pixels
    // and travel as unsigned.
    if (fractional) {
        const double value = readDouble(source);
        SetCtrlVal(*main.panel, main.control, value);
        SetCtrlVal(*tsd.panel, tsd.control, value);
    } else {
        const unsigned int value = readWord(source);
        SetCtrlVal(*main.panel, main.control, value);
        SetCtrlVal(*tsd.panel, tsd.control, value);
    }
}

int toleranceCallback(int panel, int event, const PanelCtrl &main, const PanelCtrl &tsd,
                      const char *help) {
    // Copies on each value change rather than on commit, unlike the teach inputs.
    if (event == EVENT_VAL_CHANGED) keepInStep(main, tsd, true);
    // Help texts belong to the main panel; the touch screen has none.
    if (event == EVENT_RIGHT_CLICK && panel == Para0Panel)
        ToggleHelpText(MainPanel, PANEL_TEXTHelp, Para0Panel, main.control, ToleranceHelpGap,
                       ToleranceHelpRise, help);
    return 0;
}

// Reads the teach input on the page passed in (both callers pass their main-panel page) and puts
// cursor 2 of the main-panel bar graph at that pixel position.
void moveTargetCursor(int page, int teachInput, int barGraph) {
    unsigned int position = 0;
    GetCtrlVal(page, teachInput, &position);
    SetGraphCursor(MainPanel, barGraph, 2, static_cast<double>(position), 1.0);
}

} // namespace

// Example: 1500 µm gives 1.5 mm; 0xFFFFFFFF gives 4294967.295 mm, the top of the widened inputs.
double UmFieldToMm(std::uint32_t um) {
    return static_cast<double>(um) / 1000.0;
}

// The bits are read as int32 first: 0xFFFFFC18 is -1000 µm, so -1.0 mm.
double SignedUmFieldToMm(std::uint32_t um) {
    return static_cast<double>(static_cast<std::int32_t>(um)) / 1000.0;
}

std::uint32_t MmToUmField(double mm) {
    // NaN and infinities give 0.
    if (!std::isfinite(mm)) return 0;
    // Clamping before the multiply keeps the llround result and the final cast inside their
    // ranges.
    if (mm >= kMaxFieldMm) return 0xFFFFFFFFu;
    if (mm <= kMinSignedFieldMm) return 0x80000000u;
    // Whole nanometres first: the input holds a decimal number, and its binary neighbour may
    // lie a hair below it. Integer division then truncates toward zero.
    const std::int64_t nm = std::llround(mm * 1.0e6);
    // Example: 1.001 mm gives 1001000 nm and 1001 µm. -0.0015 mm gives -1500 nm, then -1 µm by
    // truncation toward zero, stored as 0xFFFFFFFF. 0.0009 mm gives 0 µm.
    const std::int64_t um = nm / 1000;
    // A negative µm becomes its two's-complement bits through the modular conversion to uint32.
    return static_cast<std::uint32_t>(um);
}

void WriteParameterInputs() {
    // Each field is shown on both front ends; a numeric input's range is widened where the held
    // value lies beyond it.
    for (const WordInput &input : kWordInputs) {
        showHeldWord(input.main, *input.field);
        showHeldWord(input.tsd, *input.field);
    }
    // Widened before the mm values are written, so the form's everyday range cannot clip them.
    widenMmInputs();
    for (const MmInput &input : kMmInputs) {
        // The setpoint is converted as signed, so -1000 µm shows as -1.0 mm, not 4294966.296.
        const double mm =
            input.signedInput ? SignedUmFieldToMm(*input.field) : UmFieldToMm(*input.field);
        SetCtrlVal(*input.main.panel, input.main.control, mm);
        SetCtrlVal(*input.tsd.panel, input.tsd.control, mm);
    }
    // RS-232 mode has an input only on the recorder panel, so it is written there once.
    SetCtrlVal(RecorderPanel, RECORDERPANEL_RINGRS232Mode,
               static_cast<unsigned int>(Set.PARA1.RS232Mode));
    writeTsdNumDisplays();
}

void ShowCalibrationFields() {
    const CalibrationRecord &master = Sensor.Calib[SENSOR_MASTER];
    const CalibrationRecord &slave = Sensor.Calib[SENSOR_SLAVE];
    SetCtrlVal(CalibPanel, CALIBPANEL_NUMCalWord0Master, static_cast<unsigned>(master.CalWord0));
    SetCtrlVal(CalibPanel, CALIBPANEL_NUMCalWord1Master, static_cast<unsigned>(master.CalWord1));
    SetCtrlVal(CalibPanel, CALIBPANEL_NUMCalWord2Master, static_cast<unsigned>(master.CalWord2));
    SetCtrlVal(CalibPanel, CALIBPANEL_NUMVirtualOffsetMaster, master.VirtualOffset);
    SetCtrlVal(CalibPanel, CALIBPANEL_NUMRangeMaster, master.Range);
    // The scale factor is shown divided by 1024: a held 2048 shows as 2.0. readCalibrationFields
    // does not read it back.
    SetCtrlVal(CalibPanel, CALIBPANEL_NUMScaleFactorMaster, master.ScaleFactor / 1024.0);
    SetCtrlVal(CalibPanel, CALIBPANEL_NUMCalWord0Slave, static_cast<unsigned>(slave.CalWord0));
    SetCtrlVal(CalibPanel, CALIBPANEL_NUMCalWord1Slave, static_cast<unsigned>(slave.CalWord1));
    SetCtrlVal(CalibPanel, CALIBPANEL_NUMCalWord2Slave, static_cast<unsigned>(slave.CalWord2));
    // The virtual offset is the pair's, kept in the MASTER record.
    SetCtrlVal(CalibPanel, CALIBPANEL_NUMVirtualOffsetSlave, master.VirtualOffset);
    SetCtrlVal(CalibPanel, CALIBPANEL_NUMRangeSlave, slave.Range);
    SetCtrlVal(CalibPanel, CALIBPANEL_NUMScaleFactorSlave, slave.ScaleFactor / 1024.0);
    // The offset view shows the master's virtual offset in mm: 1500 shows as 1.5.
    SetCtrlVal(OffsetPanel, OFFSETPANEL_NUMVirtualOffset, master.VirtualOffset / 1000.0);
}

void ReadParameterControls() {
    // Every table field is taken from the front end in use. This loop must run first, because the
    // threshold sliders below are stored according to the VideoThdMode it has just read.
    for (const WordInput &input : kWordInputs)
        *input.field = readWord(frontOf(input.main, input.tsd));
    for (const MmInput &input : kMmInputs)
        *input.field = MmToUmField(readDouble(frontOf(input.main, input.tsd)));
    // Read from the recorder panel, whichever front end is in use.
    Set.PARA1.RS232Mode = readWord({&RecorderPanel, RECORDERPANEL_RINGRS232Mode});

    // The slider shows the threshold of the mode just read.
    const std::uint16_t masterSlider =
        readWord(frontOf({&Para1Panel, PARA1PANEL_SLIDEVideoTHD_A},
                         {&TsdPara1Panel, TSDPARA1PANEL_SLIDEVideoTHD_A}));
    (Set.PARA1.VideoThdMode == 0 ? Set.PARA1.VideoThdFix : Set.PARA1.VideoThdAuto) = masterSlider;
    // The same for the second sensor: mode 0 stores the slider as the fixed threshold, any other
    // mode as the automatic one.
    const std::uint16_t slaveSlider =
        readWord(frontOf({&Para2Panel, PARA2PANEL_SLIDEVideoTHD_B},
                         {&TsdPara2Panel, TSDPARA2PANEL_SLIDEVideoTHD_B}));
    (Set.PARA2.VideoThdMode == 0 ? Set.PARA2.VideoThdFix : Set.PARA2.VideoThdAuto) = slaveSlider;

    // Calibration is read before ApplyEvalMode and UpdateToleranceLimits, which run last with the
    // evaluation mode just read.
    readCalibrationFields();
    ApplyEvalMode(Set.PARA0.EvalMode);
    UpdateToleranceLimits(Set.PARA0.EvalMode);
}

// ---- control callbacks ---------------------------------------------------------------------

int CC_NUMToleranceUP(int panel, int, int event, void *, int, int) {
    // Both front ends' tolerance inputs share this callback. The panel argument tells which one
    // fired, and only the main panel shows a help text.
    return toleranceCallback(panel, event, {&Para0Panel, PARA0PANEL_NUMToleranceUP},
                             {&TsdPara0Panel, TSDPARA0PANEL_NUMToleranceUP}, ToleranceUpHelpText);
}

int CC_NUMToleranceLO(int panel, int, int event, void *, int, int) {
    return toleranceCallback(panel, event, {&Para0Panel, PARA0PANEL_NUMToleranceLO},
                             {&TsdPara0Panel, TSDPARA0PANEL_NUMToleranceLO}, ToleranceLoHelpText);
}

// Copies on commit only, so the other front end is updated once the value has been entered.
int CC_NUMTeachA(int, int, int event, void *, int, int) {
    if (event == EVENT_COMMIT)
        keepInStep({&Para1Panel, PARA1PANEL_NUMTeachA}, {&TsdPara1Panel, TSDPARA1PANEL_NUMTeachA},
                   false);
    return 0;
}

int CC_NUMTeachB(int, int, int event, void *, int, int) {
    if (event == EVENT_COMMIT)
        keepInStep({&Para2Panel, PARA2PANEL_NUMTeachB}, {&TsdPara2Panel, TSDPARA2PANEL_NUMTeachB},
                   false);
    return 0;
}

// Runs on commit and reads the page's teach input, not the control that raised the event.
int CC_NEDITeachA(int, int, int event, void *, int, int) {
    if (event == EVENT_COMMIT)
        moveTargetCursor(Para1Panel, PARA1PANEL_NUMTeachA, PANEL_GRAPHBarMaster);
    return 0;
}

int CC_NEDITeachB(int, int, int event, void *, int, int) {
    if (event == EVENT_COMMIT)
        moveTargetCursor(Para2Panel, PARA2PANEL_NUMTeachB, PANEL_GRAPHBarSlave);
    return 0;
}
