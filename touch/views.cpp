// The view toggles of the touch-screen panel and the close button of the offset view.
//
// One view at a time fills the content area; its toggle is the only one on. The mouse-down
// prepares the button row and ends what the new view cannot live with (a video cycle always;
// every cycle for the recorder and the CONNECT views), the release shows the view. A
// measurement cycle runs on across the other views, which is why the mouse-down dims RUN and
// its companions again after undimming the row.
#include "touch.h"

#include "acquisition.h"
#include "com232.h"
#include "connect.h"
#include "panels.h"
#include "toolkit.h"

namespace {

const char RecorderActiveText[] = "Recorder active!";
const char RecorderNotActiveText[] = "Recorder not active!";

// What the mouse-down does besides switching the other toggles off.
enum Prepare {
    PREPARE_VIEW,     // a view that may show a running measurement
    PREPARE_RECORDER, // ends every cycle, dims the button row
    PREPARE_CONNECT,  // ends every cycle, leaves the other toggles alone
};

// The neutral look the mouse-down gives the view's value displays when no video cycle runs
// (a running cycle colours them by tolerance).
enum Neutral { NEUTRAL_NONE, NEUTRAL_NUM, NEUTRAL_STRIP };

constexpr int MaxShown = 2;
constexpr int MaxHidden = 9;

struct ViewToggle {
    int toggle;
    Prepare prepare;
    Neutral neutral;
    bool closesOffsetView; // the mouse-down clears OffsetViewOpen
    int *shows[MaxShown];  // null-terminated; the first is the view the toggle names
    int *hides[MaxHidden]; // null-terminated
    bool opensOffsetView;  // the release sets OffsetViewOpen
    bool recorderStatus;   // the release tells whether the recorder is active
};

// clang-format off
const ViewToggle kViews[] = {
    {TSDPANEL_TTOGG_Para0, PREPARE_VIEW, NEUTRAL_NONE, true,
     {&TsdPara0Panel},
     {&TsdPara1Panel, &TsdPara2Panel, &TsdNumPanel, &TsdValuePanel, &TsdGraphPanel, &TsdVideoPanel,
      &OffsetPanel, &TsdRecorderPanel, &TsdConnectPanel},
     false, false},
    {TSDPANEL_TTOGG_Para1, PREPARE_VIEW, NEUTRAL_NONE, true,
     {&TsdPara1Panel},
     {&TsdPara0Panel, &TsdPara2Panel, &TsdNumPanel, &TsdValuePanel, &TsdGraphPanel, &TsdVideoPanel,
      &OffsetPanel, &TsdRecorderPanel, &TsdConnectPanel},
     false, false},
    // The SLAVE page leaves the video graphs as they are.
    {TSDPANEL_TTOGG_Para2, PREPARE_VIEW, NEUTRAL_NONE, true,
     {&TsdPara2Panel},
     {&TsdPara0Panel, &TsdPara1Panel, &TsdNumPanel, &TsdValuePanel, &TsdGraphPanel, &OffsetPanel,
      &TsdRecorderPanel, &TsdConnectPanel},
     false, false},
    {TSDPANEL_TTOGG_Num, PREPARE_VIEW, NEUTRAL_NUM, true,
     {&TsdNumPanel},
     {&TsdGraphPanel, &TsdValuePanel, &TsdVideoPanel, &TsdPara0Panel, &TsdPara1Panel,
      &TsdPara2Panel, &OffsetPanel, &TsdRecorderPanel, &TsdConnectPanel},
     false, false},
    {TSDPANEL_TTOGG_Graph, PREPARE_VIEW, NEUTRAL_STRIP, false,
     {&TsdGraphPanel, &TsdValuePanel},
     {&TsdPara0Panel, &TsdPara1Panel, &TsdPara2Panel, &TsdNumPanel, &TsdVideoPanel, &OffsetPanel,
      &TsdRecorderPanel, &TsdConnectPanel},
     false, false},
    // The offset view opens over the graph view, which stays as it is under it.
    {TSDPANEL_TTOGG_Calibrate, PREPARE_VIEW, NEUTRAL_STRIP, false,
     {&OffsetPanel, &TsdValuePanel},
     {&TsdPara0Panel, &TsdPara1Panel, &TsdPara2Panel, &TsdNumPanel, &TsdVideoPanel,
      &TsdRecorderPanel, &TsdConnectPanel},
     true, false},
    // The recorder view leaves the video graphs as they are.
    {TSDPANEL_TTOGG_Recorder, PREPARE_RECORDER, NEUTRAL_NONE, true,
     {&TsdRecorderPanel},
     {&TsdValuePanel, &TsdNumPanel, &TsdGraphPanel, &TsdPara0Panel, &TsdPara1Panel,
      &TsdPara2Panel, &TsdConnectPanel, &OffsetPanel},
     false, true},
    // The CONNECT popup opens over whatever view is shown.
    {TSDPANEL_TTOGG_Connect, PREPARE_CONNECT, NEUTRAL_NONE, true,
     {&TsdConnectPanel},
     {},
     false, false},
};
// clang-format on

const ViewToggle *findView(int toggle) {
    for (const ViewToggle &view : kViews)
        if (view.toggle == toggle) return &view;
    return nullptr;
}

int cycleRuns() {
    return StopFlag == 0;
}
int measurementCycleRuns() {
    return StopFlag == 0 && VideoArmed == 0;
}
int videoCycleRuns() {
    return StopFlag == 0 && VideoArmed == 1;
}

// A full stop, as the STOP button of the touch screen gives it.
void stopWithRestore() {
    StopFlag = 1;
    CC_BTNStop(TsdPanel, TSDPANEL_BTNStop, EVENT_COMMIT, nullptr, 0, 0);
}

void switchOffOtherToggles(int toggle) {
    for (const ViewToggle &view : kViews)
        if (view.toggle != toggle) SetCtrlVal(TsdPanel, view.toggle, 0);
}

void showNeutralLook(Neutral neutral) {
    if (neutral == NEUTRAL_NUM) {
        SetCtrlAttribute(TsdNumPanel, TSDNUMPANEL_NDISPmmValue, ATTR_TEXT_BGCOLOR,
                         TsdNumValueNeutralColour);
        for (int lamp : {TSDNUMPANEL_LEDTolAbove, TSDNUMPANEL_LEDTolIn, TSDNUMPANEL_LEDTolBelow})
            SetCtrlVal(TsdNumPanel, lamp, 0);
    } else if (neutral == NEUTRAL_STRIP) {
        for (int display : {TSDVALUEPANEL_NDISPmmValue, TSDVALUEPANEL_NDISPpixValue})
            SetCtrlAttribute(TsdValuePanel, display, ATTR_TEXT_BGCOLOR, TsdStripValueNeutralColour);
    }
}

void prepareView(const ViewToggle &view) {
    DimmTSD_RUNSTOPVIDEObuttons(0);
    if (measurementCycleRuns()) {
        for (int control :
             {int{TSDPANEL_BTNRun}, int{TSDPANEL_BTNVideo}, TsdCycleDimmedServiceButton})
            SetCtrlAttribute(TsdPanel, control, ATTR_DIMMED, 1);
        SetCtrlAttribute(TsdPanel, TSDPANEL_BTNRun, ATTR_TEXT_BGCOLOR, TsdRunningColour);
    } else {
        SetCtrlAttribute(TsdPanel, TSDPANEL_TEXTIdle, ATTR_VISIBLE, 1);
    }
    if (videoCycleRuns())
        stopWithRestore();
    else
        showNeutralLook(view.neutral);
}

void prepareRecorder() {
    if (videoCycleRuns()) stopWithRestore();
    DimmTSD_RUNSTOPVIDEObuttons(1);
    StopFlag = 1; // a running measurement cycle ends as well
}

void prepareConnect() {
    if (cycleRuns()) stopWithRestore();
    StopFlag = 1;
    SetCtrlAttribute(TsdPanel, TSDPANEL_BTNRun, ATTR_TEXT_BGCOLOR, TsdIdleButtonColour);
}

void mouseDown(const ViewToggle &view) {
    if (view.prepare != PREPARE_CONNECT) switchOffOtherToggles(view.toggle);
    switch (view.prepare) {
    case PREPARE_VIEW:
        prepareView(view);
        break;
    case PREPARE_RECORDER:
        prepareRecorder();
        break;
    case PREPARE_CONNECT:
        prepareConnect();
        break;
    }
    if (view.closesOffsetView) OffsetViewOpen = 0;
}

// Reads the view's place and sets it again: the view keeps where it is, whatever the layout
// made of it.
void keepPlace(int panel) {
    int top = 0, left = 0;
    GetPanelAttribute(panel, ATTR_PANEL_TOP, &top);
    GetPanelAttribute(panel, ATTR_PANEL_LEFT, &left);
    SetPanelPos(panel, top, left);
}

void showRecorderStatus() {
    int active = 0;
    GetCtrlVal(TsdRecorderPanel, TSDRECORDERPANEL_TBTN_TSDStartRecord, &active);
    ShowStatus(STATUS_TSD, active ? RecorderActiveText : RecorderNotActiveText);
}

void showView(const ViewToggle &view) {
    keepPlace(*view.shows[0]);
    SetCtrlVal(TsdPanel, view.toggle, 1); // a second press leaves the view chosen
    for (int *const *hidden = view.hides; hidden < view.hides + MaxHidden && *hidden; ++hidden)
        HidePanel(**hidden);
    // Shown last, so that the view lies on top (the offset view over the graph view).
    for (int *const *shown = view.shows; shown < view.shows + MaxShown && *shown; ++shown)
        DisplayPanel(**shown);
    if (view.opensOffsetView) OffsetViewOpen = 1;
    if (view.recorderStatus) showRecorderStatus();
}

// The CONNECT toggle only opens its popup: ACCEPT or DISCARD closes it and clears the toggle.
int commitConnect(const ViewToggle &view) {
    int wasSwitchedOn = 0;
    GetCtrlVal(TsdPanel, view.toggle, &wasSwitchedOn);
    SetCtrlVal(TsdPanel, view.toggle, 1);
    if (!wasSwitchedOn) return 1;
    keepPlace(TsdConnectPanel);
    OpenConnectPopup(1);
    return 0;
}

int viewToggle(int control, int event) {
    const ViewToggle *view = findView(control);
    if (!view) return 0;
    if (event == EVENT_LEFT_CLICK) mouseDown(*view);
    if (event == EVENT_COMMIT) {
        if (view->prepare == PREPARE_CONNECT) return commitConnect(*view);
        showView(*view);
    }
    return 0;
}

} // namespace

int CC_TTOGG_Para0(int, int control, int event, void *, int, int) {
    return viewToggle(control, event);
}
int CC_TTOGG_Para1(int, int control, int event, void *, int, int) {
    return viewToggle(control, event);
}
int CC_TTOGG_Para2(int, int control, int event, void *, int, int) {
    return viewToggle(control, event);
}
int CC_TTOGG_Num(int, int control, int event, void *, int, int) {
    return viewToggle(control, event);
}
int CC_TTOGG_Graph(int, int control, int event, void *, int, int) {
    return viewToggle(control, event);
}
int CC_TTOGG_Calibrate(int, int control, int event, void *, int, int) {
    return viewToggle(control, event);
}
int CC_TTOGG_Recorder(int, int control, int event, void *, int, int) {
    return viewToggle(control, event);
}
int CC_TTOGG_Connect(int, int control, int event, void *, int, int) {
    return viewToggle(control, event);
}

int CC_PICBTN_CLOSE(int, int, int event, void *, int, int) {
    if (event != EVENT_COMMIT) return 0;
    OffsetViewOpen = 0;
    HidePanel(OffsetPanel);
    SetCtrlVal(TsdPanel, TSDPANEL_TTOGG_Graph, 1);
    SetCtrlVal(TsdPanel, TSDPANEL_TTOGG_Calibrate, 0);
    for (int *view : {&TsdPara0Panel, &TsdPara1Panel, &TsdPara2Panel, &TsdNumPanel, &TsdVideoPanel,
                      &TsdRecorderPanel, &TsdConnectPanel})
        HidePanel(*view);
    DisplayPanel(TsdGraphPanel);
    return 0;
}
