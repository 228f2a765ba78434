// The continuous measurement cycle of the touch-screen panel, and the seam through which the
// touch-screen front end and its recorder plug into it.
#include "acquisition.h"
#include "cycleloop.h"

#include "com232.h"
#include "gui.h"
#include "panels.h"
#include "staledisplay.h"
#include "toolkit.h"
#include "utility.h"

namespace {

TouchPanelLink g_touch;
int g_running = 0;

int offsetViewOpen() {
    return g_touch.offsetViewOpen ? *g_touch.offsetViewOpen : 0;
}
int recorderArmed() {
    return g_touch.recorderArmed ? *g_touch.recorderArmed : 0;
}
int recorderWantsSample() {
    return g_touch.recorderAppendRequest ? *g_touch.recorderAppendRequest : 0;
}

// The touch screen sends no parameters with its requests: all-zero data words leave the
// electronics' PARA0 as it is.
const std::uint16_t kZeroWords[PayloadWords] = {};

void switchOffTolLamps(int panel, int above, int in, int below) {
    for (int lamp : {above, in, below})
        SetCtrlVal(panel, lamp, 0);
}

void colourRecorderIndicators(int colour) {
    SetCtrlAttribute(TsdPanel, TSDPANEL_TEXTRecIndicator, ATTR_TEXT_BGCOLOR, colour);
    SetCtrlAttribute(TsdRecorderPanel, TSDRECORDERPANEL_TEXTRecIndicator, ATTR_TEXT_BGCOLOR,
                     colour);
}

// A measurement is shown on the Num view, or beside the graph strip on the Graph view or the
// offset view; any other view gives way to the Num view.
void chooseMeasurementView() {
    int num = 0, graph = 0;
    GetCtrlVal(TsdPanel, TSDPANEL_TTOGG_Num, &num);
    GetCtrlVal(TsdPanel, TSDPANEL_TTOGG_Graph, &graph);
    if (num) {
        DisplayPanel(TsdNumPanel);
        HidePanel(TsdValuePanel);
    } else if (graph) {
        DisplayPanel(TsdGraphPanel);
        DisplayPanel(TsdValuePanel);
    } else if (offsetViewOpen()) {
        DisplayPanel(OffsetPanel);
        DisplayPanel(TsdValuePanel);
    } else {
        SetCtrlVal(TsdPanel, TSDPANEL_TTOGG_Num, 1);
        DisplayPanel(TsdNumPanel);
        HidePanel(TsdValuePanel);
    }
    HidePanel(TsdRecorderPanel);
}

void prepareTouchPanel() {
    switchOffTolLamps(TsdNumPanel, TSDNUMPANEL_LEDTolAbove, TSDNUMPANEL_LEDTolIn,
                      TSDNUMPANEL_LEDTolBelow);
    chooseMeasurementView();
    if (recorderArmed()) {
        colourRecorderIndicators(TsdRunningColour);
    } else {
        SetCtrlAttribute(TsdPanel, TSDPANEL_TEXTRecIndicator, ATTR_VISIBLE, 0);
        SetCtrlAttribute(TsdRecorderPanel, TSDRECORDERPANEL_TEXTRecIndicator, ATTR_VISIBLE, 0);
    }
    SetCtrlAttribute(TsdPanel, TSDPANEL_TEXTIdle, ATTR_VISIBLE, 0);
    SetCtrlAttribute(TsdPanel, TSDPANEL_TSDTEXTStatus, ATTR_TEXT_BGCOLOR, TsdStatusNeutralColour);
    SetCtrlAttribute(TsdPanel, TSDPANEL_BTNRun, ATTR_TEXT_BGCOLOR, TsdRunningColour);
    for (int control : {int{TSDPANEL_BTNRun}, int{TSDPANEL_BTNVideo}, TsdCycleDimmedServiceButton})
        SetCtrlAttribute(TsdPanel, control, ATTR_DIMMED, 1);
    SetCtrlAttribute(TsdPanel, TSDPANEL_GRAPHBarMaster, ATTR_VISIBLE, 1);
    SetCtrlAttribute(TsdPanel, TSDPANEL_GRAPHBarSlave, ATTR_VISIBLE, 1);
    SetCtrlAttribute(TsdGraphPanel, TSDGRAPHPANEL_CHARTHistory, ATTR_VISIBLE, 1);
}

// Only measurement answers are drawn; a recorder sample goes to the recorder; anything else is
// dropped (it still releases the next request).
void takeAnswer(const acq::CycleRun &run) {
    if (!acq::AnswerIsMeasurement(run)) {
        // passed over: noise, a wrong code or a late answer to another request
    } else if (ResponseCode == MeasurementRequest || ResponseCode == AlternateMeasurementRequest) {
        DecodeMeasurement(run.command);
        PlotTSD_RAWGraph();
        PlotTSD_VIDEOBarGraph();
        FeedMeasurement(SampleSource::TouchRun, run.command);
    } else if (ResponseCode == RecorderSampleRequest && g_touch.onRecorderSample) {
        g_touch.onRecorderSample();
    }
    FrameReceived = 0;
    acq::FlushAfterAnswer();
}

// The recorder's sample request takes the place of one measurement request; the alternation
// then resumes with request 8.
void sendNextRequest(acq::CycleRun &run) {
    acq::FlushBothQueues();
    if (!recorderWantsSample()) {
        acq::SendCycleRequest(run, acq::NextMeasurementCommand(run.command), kZeroWords);
        ShowStatus(STATUS_TSD, acq::AdvanceSpinner(run));
        return;
    }
    ReplaceTextBoxLine(TsdRecorderPanel, TSDRECORDERPANEL_TBOXRecorder, 1, RecorderAppendText);
    acq::SendCycleRequest(run, RecorderSampleRequest, kZeroWords);
    *g_touch.recorderAppendRequest = 0;
}

// After a time-out, of the first request or of a later one, the panel is restored as STOP does
// it, but the status line keeps saying, in red, why the measurement ended.
void endAfterTimeout() {
    CC_BTNStop(TsdPanel, TSDPANEL_BTNStop, EVENT_COMMIT, nullptr, 0, 0);
    ShowStatus(STATUS_TSD, LinkFailureText(CycleTimeoutText));
    SetCtrlAttribute(TsdPanel, TSDPANEL_TSDTEXTStatus, ATTR_TEXT_BGCOLOR, TsdAlarmColour);
    if (recorderArmed()) colourRecorderIndicators(TsdAlarmColour);
    MarkLiveDisplaysStale();
}

} // namespace

void ConnectTouchPanel(const TouchPanelLink &link) {
    g_touch = link;
}

int TouchCycleRunning() {
    return g_running;
}

void PushTSD_RUN() {
    g_running = 1;
    prepareTouchPanel();
    PostFeedEvent(FeedEventKind::CycleStarted, 1);
    LinkTimedOut = 0;
    acq::CycleRun run;
    acq::BeginCycle(run);

    for (;;) {
        if (FrameReceived == 1) takeAnswer(run);
        if (ResponseCode > 0) sendNextRequest(run);
        if (acq::CycleTimedOut(run)) {
            StopFlag = 1;
            LinkTimedOut = 1;
            break;
        }
        acq::ProcessCycleEvents(run);
        if (StopFlag != 0) break;
    }

    g_running = 0;
    if (LinkTimedOut == 1) endAfterTimeout();
    acq::EndCycle();
    PostFeedEvent(FeedEventKind::CycleStopped, 1);
}
