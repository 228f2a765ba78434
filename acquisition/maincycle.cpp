// The continuous measurement cycle of the main panel.
#include "acquisition.h"
#include "cycleloop.h"

#include "com232.h"
#include "gui.h"
#include "panels.h"
#include "parameterset.h"
#include "staledisplay.h"
#include "toolkit.h"
#include "utility.h"

namespace {

// The history chart and the bar graphs take the place of the video graphs; RUN, VIDEO and the
// recorder's start would each start a second user of the link.
void prepareMainPanel() {
    for (int control : {PANEL_CHARTHistory, PANEL_TOGGBTNZoom, PANEL_RINGgtype,
                        PANEL_GRAPHBarMaster, PANEL_GRAPHBarSlave})
        SetCtrlAttribute(MainPanel, control, ATTR_VISIBLE, 1);
    for (int control : {PANEL_GRAPHVideoMaster, PANEL_GRAPHVideoSlave})
        SetCtrlAttribute(MainPanel, control, ATTR_VISIBLE, 0);
    SetCtrlAttribute(RecorderPanel, RECORDERPANEL_CBTNStartRecord, ATTR_DIMMED, 1);
    SetCtrlAttribute(MainPanel, PANEL_BTNRun, ATTR_DIMMED, 1);
    SetCtrlAttribute(MainPanel, PANEL_BTNVideo, ATTR_DIMMED, 1);
}

// Only the answer to the request sent is drawn; noise or a wrong code would show as values.
void drawAnswer(const acq::CycleRun &run) {
    if (acq::AnswerIsMeasurement(run)) {
        DecodeMeasurement(run.command);
        PlotHistoryChart();
        PlotVideoBarGraph();
        FeedMeasurement(SampleSource::MainRun, run.command);
    }
    FrameReceived = 0;
    acq::FlushAfterAnswer();
}

// The next request carries the PARA0 record as it stands now, so that a parameter changed on
// the panel reaches the electronics with the next measurement.
void sendNextRequest(acq::CycleRun &run) {
    acq::FlushBothQueues();
    PackParameterFrame(0, FramePayload);
    acq::SendCycleRequest(run, acq::NextMeasurementCommand(run.command), FramePayload);
    ShowStatus(STATUS_MAIN, acq::AdvanceSpinner(run));
}

int g_running = 0;

} // namespace

int MainCycleRunning() {
    return g_running;
}

void RunMeasurementCycle() {
    g_running = 1;
    prepareMainPanel();
    PostFeedEvent(FeedEventKind::CycleStarted, 0);
    acq::CycleRun run;
    // RUN's mouse-down has zeroed the payload already, a commit from the keyboard has not.
    acq::BeginCycle(run);

    for (;;) {
        if (FrameReceived == 1) drawAnswer(run);
        if (ResponseCode > 0) sendNextRequest(run);
        if (acq::CycleTimedOut(run)) {
            ShowStatus(STATUS_MAIN, LinkFailureText(CycleTimeoutText));
            MarkLiveDisplaysStale();
            StopFlag = -1;
            break;
        }
        acq::ProcessCycleEvents(run);
        if (StopFlag != 0) break;
    }

    g_running = 0;
    acq::EndCycle();
    PostFeedEvent(FeedEventKind::CycleStopped, 0);
    // VIDEO and the recorder's start stay dimmed after a time-out until STOP restores them.
    SetCtrlAttribute(MainPanel, PANEL_BTNRun, ATTR_DIMMED, 0);
}
