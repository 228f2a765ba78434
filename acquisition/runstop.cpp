// The RUN and STOP buttons of both front ends.
#include "acquisition.h"

#include "com232.h"
#include "panels.h"
#include "frontend.h"
#include "toolkit.h"

std::int32_t VideoArmed = 0;
const int TsdCycleDimmedServiceButton = TSDPANEL_BTNGet;

namespace {

// The touch-screen views that cannot show a measurement close before the cycle starts.
void closeNonMeasurementViews() {
    for (int view : {TsdPara0Panel, TsdPara1Panel, TsdPara2Panel, TsdConnectPanel, TsdVideoPanel})
        HidePanel(view);
    for (int toggle :
         {TSDPANEL_TTOGG_Para0, TSDPANEL_TTOGG_Para1, TSDPANEL_TTOGG_Para2, TSDPANEL_TTOGG_Connect})
        SetCtrlVal(TsdPanel, toggle, 0);
}

void toggleHelp(int panel, int control, const char *text) {
    // The help message lives on the main panel; the touch screen has none.
    if (panel != MainPanel) return;
    ToggleHelpText(MainPanel, PANEL_TEXTHelp, MainPanel, control, HelpGap, HelpRise, text);
}

// A press of the STOP button (its mouse-down) whose commit has not come yet, whether it
// found the line idle, and whether its commit is to change no text: a STOP on an idle line
// would hide the text of what ended before (a flash write that failed), and a flash write
// that the press ended has shown its own. Commits without a press (other units forcing a full
// stop) always show STOP's text.
bool g_pressPending = false;
bool g_pressFoundIdle = false;
bool g_commitSilent = false;

void requestStop() {
    StopFlag = 1;
    VideoArmed = 0;
}

void notePress() {
    if (!g_pressPending) g_pressFoundIdle = StopFlag == 1 && VideoArmed == 0 && !LineHeld();
    g_pressPending = true;
}

// Everything a running cycle, the video cycle or a recorder dimmed comes back.
void restoreMainPanel(bool withText) {
    for (int control : {PANEL_BTNVideo, PANEL_BTNRun, PANEL_ButtonTeach, PANEL_ButtonReset,
                        PANEL_BTNSend, PANEL_BTNGet, PANEL_RBTRam, PANEL_RBTEeprom, PANEL_RBTFile})
        SetCtrlAttribute(MainPanel, control, ATTR_DIMMED, 0);
    SetCtrlAttribute(RecorderPanel, RECORDERPANEL_CBTNStartRecord, ATTR_DIMMED, 0);
    if (withText) ShowStatus(STATUS_MAIN, CycleStoppedText);
}

// The button row back to idle, and the value displays and lamps back to their neutral look
// (the bar graphs colour them by tolerance while a cycle runs).
void restoreTouchPanel(bool withText) {
    for (int control :
         {TSDPANEL_BTNVideo, TSDPANEL_BTNRun, TSDPANEL_ButtonTeach, TSDPANEL_ButtonReset,
          TSDPANEL_BTNSend, TSDPANEL_BTNGet, TSDPANEL_RBTRam, TSDPANEL_RBTEeprom})
        SetCtrlAttribute(TsdPanel, control, ATTR_DIMMED, 0);
    SetCtrlAttribute(TsdPanel, TSDPANEL_BTNVideo, ATTR_TEXT_BGCOLOR, TsdIdleButtonColour);
    SetCtrlAttribute(TsdPanel, TSDPANEL_BTNRun, ATTR_TEXT_BGCOLOR, TsdIdleButtonColour);
    SetCtrlAttribute(TsdPanel, TSDPANEL_TEXTIdle, ATTR_VISIBLE, 1);
    // A time-out's red status line is over once the operator has stopped.
    SetCtrlAttribute(TsdPanel, TSDPANEL_TSDTEXTStatus, ATTR_TEXT_BGCOLOR, TsdStatusNeutralColour);
    SetCtrlAttribute(TsdNumPanel, TSDNUMPANEL_NDISPmmValue, ATTR_TEXT_BGCOLOR,
                     TsdNumValueNeutralColour);
    for (int display : {TSDVALUEPANEL_NDISPmmValue, TSDVALUEPANEL_NDISPpixValue})
        SetCtrlAttribute(TsdValuePanel, display, ATTR_TEXT_BGCOLOR, TsdStripValueNeutralColour);
    for (int lamp : {TSDNUMPANEL_LEDTolAbove, TSDNUMPANEL_LEDTolIn, TSDNUMPANEL_LEDTolBelow})
        SetCtrlVal(TsdNumPanel, lamp, 0);
    for (int lamp : {TSDGRAPHPANEL_LEDTolAbove, TSDGRAPHPANEL_LEDTolIn, TSDGRAPHPANEL_LEDTolBelow})
        SetCtrlVal(TsdGraphPanel, lamp, 0);
    if (withText) ShowStatus(STATUS_TSD, CycleStoppedText);
}

void restoreFrontEnd(bool withText) {
    if (TsdMode == 1)
        restoreTouchPanel(withText);
    else
        restoreMainPanel(withText);
}

} // namespace

void EndStoppedFlashWrite(int restore) {
    if (restore) restoreFrontEnd(false);
    g_commitSilent = g_pressPending;
}

void ResetAcquisitionState() {
    StopFlag = 1;
    VideoArmed = 0;
}

int CC_BTNRun(int panel, int control, int event, void *, int, int) {
    switch (event) {
    case EVENT_LEFT_CLICK:
        if (TsdMode == 1)
            closeNonMeasurementViews();
        else
            SendDummyFrame(ComPort);
        break;
    case EVENT_COMMIT:
        if (TsdMode == 1)
            PushTSD_RUN();
        else
            RunMeasurementCycle();
        break;
    case EVENT_RIGHT_CLICK:
        toggleHelp(panel, control, RunHelpText);
        break;
    default:
        break;
    }
    return 0;
}

int CC_BTNStop(int panel, int control, int event, void *, int, int) {
    switch (event) {
    case EVENT_LEFT_CLICK:
        notePress(); // a mouse-down is followed by its commit
        requestStop();
        break;
    case EVENT_KEYPRESS:
        requestStop();
        break;
    case EVENT_COMMIT: {
        requestStop();
        const bool withText = !(g_pressPending && (g_pressFoundIdle || g_commitSilent));
        g_pressPending = g_commitSilent = false;
        // A flash write ends at its next frame and gives the panels back itself.
        if (LineHeld()) break;
        restoreFrontEnd(withText);
        break;
    }
    case EVENT_RIGHT_CLICK:
        toggleHelp(panel, control, StopHelpText);
        break;
    default:
        break;
    }
    return 0;
}
