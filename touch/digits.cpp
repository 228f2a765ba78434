// Digit-wise editing of setpoint, tolerances and measured value on TSDNUMPANEL.
//
// A tap on a value opens its editor, a tap on a digit marker chooses the step, UP and DOWN add
// or subtract it. Each change goes at once into the inputs the parameter send reads (the
// touch-screen PARA0 view and the main panel's pages); nothing is sent from here. The sums
// are made in whole µm, so that a thousand taps of 0.001 mm add up to exactly 1 mm.
#include "touch.h"

#include "acquisition.h"
#include "panels.h"
#include "parampages.h"
#include "sensoridentity.h"
#include "toolkit.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr int MarkerCount = 6;

struct Target {
    int *panel;
    int control;
};

// One edited value: its display, its buttons, its row of digit markers (100 mm ... 1 µm) and
// the inputs that take a copy of every change.
struct Editor {
    int display;
    int up;
    int down;
    int markers[MarkerCount];
    bool signedValue; // may go below zero; a tolerance stops at 0
    Target copies[2];
};

// clang-format off
const Editor kSetpoint = {
    TSDNUMPANEL_NDISPmmSetpoint, TSDNUMPANEL_PICBTNsetpUP, TSDNUMPANEL_PICBTNsetpDOWN,
    {TSDNUMPANEL_DECO_100mm_Setp, TSDNUMPANEL_DECO_10mm_Setp, TSDNUMPANEL_DECO_1mm_Setp,
     TSDNUMPANEL_DECO_100um_Setp, TSDNUMPANEL_DECO_10um_Setp, TSDNUMPANEL_DECO_1um_Setp},
    true,
    {{&TsdPara0Panel, TSDPARA0PANEL_NUMSetpoint}, {&CalibPanel, CALIBPANEL_NUMSetpoint}}};
const Editor kTolPlus = {
    TSDNUMPANEL_NDISPmmTolPlus, TSDNUMPANEL_PICBTNtolplusUP, TSDNUMPANEL_PICBTNtolplusDOWN,
    {TSDNUMPANEL_DECO_100mm_TolPlus, TSDNUMPANEL_DECO_10mm_TolPlus, TSDNUMPANEL_DECO_1mm_TolPlus,
     TSDNUMPANEL_DECO_100um_TolPlus, TSDNUMPANEL_DECO_10um_TolPlus, TSDNUMPANEL_DECO_1um_TolPlus},
    false,
    {{&TsdPara0Panel, TSDPARA0PANEL_NUMToleranceUP}, {&Para0Panel, PARA0PANEL_NUMToleranceUP}}};
const Editor kTolMinus = {
    TSDNUMPANEL_NDISPmmTolMinus, TSDNUMPANEL_PICBTNtolminusUP, TSDNUMPANEL_PICBTNtolminusDOWN,
    {TSDNUMPANEL_DECO_100mm_TolMinus, TSDNUMPANEL_DECO_10mm_TolMinus,
     TSDNUMPANEL_DECO_1mm_TolMinus, TSDNUMPANEL_DECO_100um_TolMinus,
     TSDNUMPANEL_DECO_10um_TolMinus, TSDNUMPANEL_DECO_1um_TolMinus},
    false,
    {{&TsdPara0Panel, TSDPARA0PANEL_NUMToleranceLO}, {&Para0Panel, PARA0PANEL_NUMToleranceLO}}};
// The measured value can be stepped for a look at other numbers; it feeds nothing.
const Editor kMeasuredValue = {
    TSDNUMPANEL_NDISPmmValue, TSDNUMPANEL_PICBTNmvalueUP, TSDNUMPANEL_PICBTNmvalueDOWN,
    {TSDNUMPANEL_DECO_100mm_MVal, TSDNUMPANEL_DECO_10mm_MVal, TSDNUMPANEL_DECO_1mm_MVal,
     TSDNUMPANEL_DECO_100um_MVal, TSDNUMPANEL_DECO_10um_MVal, TSDNUMPANEL_DECO_1um_MVal},
    true,
    {}};
// clang-format on

const Editor *const kEditors[] = {&kSetpoint, &kTolPlus, &kTolMinus, &kMeasuredValue};

const Editor *editorOfButton(int control) {
    for (const Editor *editor : kEditors)
        if (editor->up == control || editor->down == control) return editor;
    return nullptr;
}

// The µm a display shows: its mm are decimal numbers with three places, read through the same
// conversion the parameter send uses.
std::int64_t shownUm(const Editor &editor) {
    double mm = 0.0;
    GetCtrlVal(TsdNumPanel, editor.display, &mm);
    const std::uint32_t field = MmToUmField(mm);
    return editor.signedValue ? std::int64_t{static_cast<std::int32_t>(field)}
                              : std::int64_t{field};
}

std::int64_t stepUm() {
    return static_cast<std::int32_t>(MmToUmField(DigitStep));
}

// The sum held inside what the 32-bit field of the value can carry.
double toMm(const Editor &editor, std::int64_t um) {
    if (editor.signedValue) {
        um = std::clamp<std::int64_t>(um, INT32_MIN, INT32_MAX);
        return SignedUmFieldToMm(static_cast<std::uint32_t>(static_cast<std::int32_t>(um)));
    }
    um = std::clamp<std::int64_t>(um, 0, UINT32_MAX);
    return UmFieldToMm(static_cast<std::uint32_t>(um));
}

void changeValue(const Editor &editor, int direction) {
    const double mm = toMm(editor, shownUm(editor) + direction * stepUm());
    SetCtrlVal(TsdNumPanel, editor.display, mm);
    for (const Target &copy : editor.copies)
        if (copy.panel) SetCtrlVal(*copy.panel, copy.control, mm);
}

int stepButton(int control, int event) {
    const Editor *editor = editorOfButton(control);
    if (!editor) return 0;
    if (event == EVENT_LEFT_CLICK && StopFlag == 0) {
        // The running cycle ends before the value changes under it.
        StopFlag = 1;
        CC_BTNStop(TsdPanel, TSDPANEL_BTNStop, EVENT_COMMIT, nullptr, 0, 0);
    }
    if (event == EVENT_COMMIT) changeValue(*editor, control == editor->up ? 1 : -1);
    return 0;
}

int chooseStep(int event, double weight) {
    if (event == EVENT_LEFT_CLICK) DigitStep = DigitScale * weight;
    return 0;
}

int openEditor(int event, void (*dimm)(int)) {
    if (event != EVENT_LEFT_CLICK) return 0;
    DigitStep = DigitScale * 0.001;
    dimm(0);
    return 0;
}

void showMarkers(const Editor &editor, int shown) {
    for (int marker : editor.markers)
        SetCtrlAttribute(TsdNumPanel, marker, ATTR_VISIBLE, shown);
}

void dimmEditor(const Editor &editor, int dimmed) {
    for (int button : {editor.up, editor.down})
        SetCtrlAttribute(TsdNumPanel, button, ATTR_DIMMED, dimmed != 0);
    showMarkers(editor, dimmed == 0);
}

} // namespace

void DimmTSD_SETPTDigits(int dimmed) {
    dimmEditor(kSetpoint, dimmed);
}
void DimmTSD_TOLPLUSDigits(int dimmed) {
    dimmEditor(kTolPlus, dimmed);
}
void DimmTSD_TOLMINUSDigits(int dimmed) {
    dimmEditor(kTolMinus, dimmed);
}
// The measured value's editor has no opener of its own; closed, it is out of sight.
void DimmTSD_MVALDigits(int dimmed) {
    dimmEditor(kMeasuredValue, dimmed);
    for (int button : {kMeasuredValue.up, kMeasuredValue.down})
        SetCtrlAttribute(TsdNumPanel, button, ATTR_VISIBLE, dimmed == 0);
}

// ---- digit markers: the step becomes the weight of the digit below ----------------------------

int CC_DECO_100mm(int, int, int event, void *, int, int) {
    return chooseStep(event, 100.0);
}
int CC_DECO_10mm(int, int, int event, void *, int, int) {
    return chooseStep(event, 10.0);
}
int CC_DECO_1mm(int, int, int event, void *, int, int) {
    return chooseStep(event, 1.0);
}
int CC_DECO_100um(int, int, int event, void *, int, int) {
    return chooseStep(event, 0.1);
}
int CC_DECO_10um(int, int, int event, void *, int, int) {
    return chooseStep(event, 0.01);
}
int CC_DECO_1um(int, int, int event, void *, int, int) {
    return chooseStep(event, 0.001);
}

// ---- value displays: a tap opens the value's editor at the smallest step -----------------------

int CC_NDISPmmSetpoint(int, int, int event, void *, int, int) {
    return openEditor(event, DimmTSD_SETPTDigits);
}
int CC_NDISPmmTolPlus(int, int, int event, void *, int, int) {
    return openEditor(event, DimmTSD_TOLPLUSDigits);
}
int CC_NDISPmmTolMinus(int, int, int event, void *, int, int) {
    return openEditor(event, DimmTSD_TOLMINUSDigits);
}

// ---- UP and DOWN -------------------------------------------------------------------------------

int CC_PICBTNsetpUP(int, int control, int event, void *, int, int) {
    return stepButton(control, event);
}
int CC_PICBTNsetpDOWN(int, int control, int event, void *, int, int) {
    return stepButton(control, event);
}
int CC_PICBTNtolplusUP(int, int control, int event, void *, int, int) {
    return stepButton(control, event);
}
int CC_PICBTNtolplusDOWN(int, int control, int event, void *, int, int) {
    return stepButton(control, event);
}
int CC_PICBTNtolminusUP(int, int control, int event, void *, int, int) {
    return stepButton(control, event);
}
int CC_PICBTNtolminusDOWN(int, int control, int event, void *, int, int) {
    return stepButton(control, event);
}
int CC_PICBTNmvalueUP(int, int control, int event, void *, int, int) {
    return stepButton(control, event);
}
int CC_PICBTNmvalueDOWN(int, int control, int event, void *, int, int) {
    return stepButton(control, event);
}
