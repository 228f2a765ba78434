// The main panel's front-end switch and the exit of the touch-screen panel.
//
// Either way round a running cycle ends first (its buttons belong to the front end that is
// going), and the touch-screen RUN button and idle marker are left as an idle panel shows them.
#include "touch.h"

#include "acquisition.h"
#include "feed.h"
#include "panels.h"
#include "toolkit.h"
#include "tsdrecorder.h"

namespace {

void stopWithRestore() {
    CC_BTNStop(TsdPanel, TSDPANEL_BTNStop, EVENT_COMMIT, nullptr, 0, 0);
}

void showIdle() {
    SetCtrlAttribute(TsdPanel, TSDPANEL_BTNRun, ATTR_TEXT_BGCOLOR, TsdIdleButtonColour);
    SetCtrlAttribute(TsdPanel, TSDPANEL_TEXTIdle, ATTR_VISIBLE, 1);
}

// The toggles as the next opening finds them: the numeric view chosen, nothing else. The
// keyboard toggle goes off with them; the keyboard itself is left to the operator.
void resetToggles() {
    for (int toggle : {TSDPANEL_TTOGG_Keyboard, TSDPANEL_TTOGG_Para0, TSDPANEL_TTOGG_Para1,
                       TSDPANEL_TTOGG_Para2, TSDPANEL_TTOGG_Graph, TSDPANEL_TTOGG_Calibrate,
                       TSDPANEL_TTOGG_Recorder, TSDPANEL_TTOGG_Connect})
        SetCtrlVal(TsdPanel, toggle, 0);
    SetCtrlVal(TsdPanel, TSDPANEL_TTOGG_Num, 1);
}

// Every view goes, so that the next opening shows the numeric view alone; the offset view
// and the CONNECT popup included, whose toggles go off as well.
void hideViews() {
    for (int *view :
         {&TsdPara0Panel, &TsdPara1Panel, &TsdPara2Panel, &TsdGraphPanel, &TsdVideoPanel,
          &TsdRecorderPanel, &TsdNumPanel, &OffsetPanel, &TsdValuePanel, &TsdConnectPanel})
        HidePanel(*view);
    OffsetViewOpen = 0;
}

int g_zoomBeforeTouch = -1; // -1: the window was not maximised for the touch screen

} // namespace

void FitWindowToTouchFrontEnd(int on) {
    if (on) {
        int zoom = VAL_NO_ZOOM;
        GetPanelAttribute(MainPanel, ATTR_WINDOW_ZOOM, &zoom);
        if (g_zoomBeforeTouch < 0) g_zoomBeforeTouch = zoom;
        if (zoom != VAL_MAXIMIZE) SetPanelAttribute(MainPanel, ATTR_WINDOW_ZOOM, VAL_MAXIMIZE);
        return;
    }
    if (g_zoomBeforeTouch >= 0 && g_zoomBeforeTouch != VAL_MAXIMIZE)
        SetPanelAttribute(MainPanel, ATTR_WINDOW_ZOOM, g_zoomBeforeTouch);
    g_zoomBeforeTouch = -1;
}

int CC_TOGGBTNtouchpanel(int panel, int control, int event, void *, int, int) {
    if (event != EVENT_VAL_CHANGED) return 0;
    int on = 0;
    GetCtrlVal(panel, control, &on);
    // The touch-screen recorder belongs to the front end that goes: its series ends whole
    // here instead of running on into whatever file the main panel chooses next.
    if (!on) StopTouchRecorder();
    // A main-panel cycle that runs (or timed out) leaves the main panel as STOP would, not
    // with dimmed buttons and a spinner for requests that are no longer made.
    if (on && TsdMode == 0 && StopFlag != 1)
        CC_BTNStop(MainPanel, PANEL_BTNStop, EVENT_COMMIT, nullptr, 0, 0);
    TsdMode = on ? 1 : 0;
    PostFeedEvent(FeedEventKind::FrontEndChanged, TsdMode);
    StopFlag = 1;
    if (on) {
        DisplayPanel(TsdPanel);
        DisplayPanel(TsdNumPanel);
    }
    showIdle();
    stopWithRestore();
    if (!on) HidePanel(TsdPanel);
    FitWindowToTouchFrontEnd(on);
    return 0;
}

int CC_BTNexittouch(int, int, int event, void *, int, int) {
    if (event == EVENT_LEFT_CLICK && StopFlag == 0) {
        StopFlag = 1;
        stopWithRestore();
    }
    if (event != EVENT_COMMIT) return 0;
    StopTouchRecorder();
    TsdMode = 0;
    PostFeedEvent(FeedEventKind::FrontEndChanged, 0);
    StopFlag = 1;
    SetCtrlVal(MainPanel, PANEL_TOGGBTNtouchpanel, 0);
    resetToggles();
    SetCtrlAttribute(TsdPanel, TSDPANEL_BTNRun, ATTR_TEXT_BGCOLOR, TsdIdleButtonColour);
    SetCtrlAttribute(TsdPanel, TSDPANEL_TEXTIdle, ATTR_VISIBLE, 1);
    hideViews();
    HidePanel(TsdPanel);
    FitWindowToTouchFrontEnd(0);
    return 0;
}
