// Digit-wise editing of setpoint, tolerances and measured value on TSDNUMPANEL.
//
// A tap on a value opens its editor; then a tap on one of its digits (or on the marker above
// it) chooses the step, and the marker of the chosen step is coloured; UP and DOWN add or subtract
// it. A digit is the target, not its marker: six markers side by side are too narrow for a
// fingertip each, the value's whole height is not. Each change goes at once into the inputs the parameter send reads (the
// touch-screen PARA0 view and the main panel's pages); nothing is sent from here. The sums
// are made in whole µm, so that a thousand taps of 0.001 mm add up to exactly 1 mm.
#include "touch.h"

#include "acquisition.h"
#include "panels.h"
#include "parampages.h"
#include "sensoridentity.h"
#include "toolkit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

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

constexpr double kWeights[MarkerCount] = {100.0, 10.0, 1.0, 0.1, 0.01, 0.001};
// The colours of a digit marker: chosen, and as the form has it (read once).
constexpr int kChosenMarkerColour = 0x0050C0;
int g_markerColour = -1;

// Colours the marker of the chosen step in every row and leaves the others as the form has
// them.
void markChosenStep() {
    if (g_markerColour < 0)
        GetCtrlAttribute(TsdNumPanel, kSetpoint.markers[0], ATTR_FRAME_COLOR, &g_markerColour);
    for (const Editor *editor : kEditors)
        for (int i = 0; i < MarkerCount; ++i) {
            const bool chosen = std::abs(DigitStep - DigitScale * kWeights[i]) < 1e-9;
            SetCtrlAttribute(TsdNumPanel, editor->markers[i], ATTR_FRAME_COLOR,
                             chosen ? kChosenMarkerColour : g_markerColour);
        }
}

int chooseStep(int event, double weight) {
    if (event != EVENT_LEFT_CLICK) return 0;
    DigitStep = DigitScale * weight;
    markChosenStep();
    return 0;
}

// The step of the digit under `x` (form coordinates of the view): that of the marker above
// it, the nearest one within the markers' row; 0 for a tap beside the digits.
double weightAt(const Editor &editor, int x) {
    int best = -1, bestDistance = 0, first = 0, last = 0;
    for (int i = 0; i < MarkerCount; ++i) {
        int left = 0, width = 0;
        GetCtrlBoundingRect(TsdNumPanel, editor.markers[i], nullptr, &left, nullptr, &width);
        if (i == 0) first = left;
        last = left + width;
        const int distance = std::abs(x - (left + width / 2));
        if (best < 0 || distance < bestDistance) best = i, bestDistance = distance;
    }
    const int slack = (last - first) / (2 * MarkerCount);
    return x >= first - slack && x <= last + slack ? kWeights[best] : 0.0;
}

bool editorOpen(const Editor &editor) {
    int shown = 0;
    GetCtrlAttribute(TsdNumPanel, editor.markers[0], ATTR_VISIBLE, &shown);
    return shown != 0;
}

// A tap on a closed value opens its editor at the smallest step; on the open one, a tap on a
// digit chooses that digit's step.
int openEditor(const Editor &editor, int event, int x, void (*dimm)(int)) {
    if (event != EVENT_LEFT_CLICK) return 0;
    if (editorOpen(editor)) {
        if (const double weight = weightAt(editor, x); weight > 0) chooseStep(event, weight);
        return 0;
    }
    DigitStep = DigitScale * 0.001;
    dimm(0);
    markChosenStep();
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

int CC_NDISPmmSetpoint(int, int, int event, void *, int, int x) {
    return openEditor(kSetpoint, event, x, DimmTSD_SETPTDigits);
}
int CC_NDISPmmTolPlus(int, int, int event, void *, int, int x) {
    return openEditor(kTolPlus, event, x, DimmTSD_TOLPLUSDigits);
}
int CC_NDISPmmTolMinus(int, int, int event, void *, int, int x) {
    return openEditor(kTolMinus, event, x, DimmTSD_TOLMINUSDigits);
}

// The measured value has no opener; while its editor is open a tap on a digit chooses it.
int measuredValueTapped(int, int, int event, void *, int, int x) {
    if (!editorOpen(kMeasuredValue) || event != EVENT_LEFT_CLICK) return 0;
    if (const double weight = weightAt(kMeasuredValue, x); weight > 0) chooseStep(event, weight);
    return 0;
}

void ConnectDigitEditors() {
    InstallCtrlCallback(TsdNumPanel, kMeasuredValue.display, measuredValueTapped, nullptr);
    // The markers show the chosen step; the digits below them are what a finger taps.
    for (const Editor *editor : kEditors)
        for (int marker : editor->markers)
            SetCtrlAttribute(TsdNumPanel, marker, ATTR_CTRL_MODE, VAL_INDICATOR);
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
