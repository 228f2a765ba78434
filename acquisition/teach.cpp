// TEACH and RESET of both front ends.
#include "teach.h"

#include "acquisition.h"
#include "cycleloop.h"
#include "feed.h"

#include "com232.h"
#include "frontend.h"
#include "panels.h"
#include "parameterset.h"
#include "parampages.h"
#include "paramtransfer.h"
#include "service.h"
#include "toolkit.h"
#include "utility.h"

namespace {

void pumpEvents(double seconds) {
    const double end = Timer() + seconds;
    while (Timer() < end)
        ProcessSystemEventsUntil(end);
}

// The teach request carries the PARA0 record as the panels hold it now.
void writeTeachRequest() {
    AwaitSuspendedCycleAnswer();
    CommandWord = TeachRequest;
    ArgumentWord = 0;
    acq::FlushBothQueues();
    ReadParameterControls();
    PackParameterFrame(0, FramePayload);
    BuildTxFrame(TeachRequest, 0, FramePayload);
    WriteRequestBuffer(); // a short write ends in the time-out below
    ShowStatus(STATUS_FRONT, TeachingText);
}

// Waits for the acknowledge, sleeping until a byte, an operator action or the time-out. A
// measurement answer (8, 18, 19) is no acknowledge.
bool awaitAcknowledge() {
    const AwaitedAnswer awaited;
    const double start = Timer();
    while (ResponseCode != 1) {
        if (Timer() - start >= LinkTimeout) return false;
        ProcessSystemEventsUntil(start + LinkTimeout);
    }
    return true;
}

// The taught positions on the bar graphs of the front end in use, two marks each.
void markTeachValues() {
    const int panel = TsdMode == 1 ? TsdPanel : MainPanel;
    const int masterGraph = TsdMode == 1 ? TSDPANEL_GRAPHBarMaster : PANEL_GRAPHBarMaster;
    const int slaveGraph = TsdMode == 1 ? TSDPANEL_GRAPHBarSlave : PANEL_GRAPHBarSlave;
    const double master = ParameterSet.PARA1.TeachValuePix;
    const double slave = ParameterSet.PARA2.TeachValuePix;
    SetGraphCursor(panel, masterGraph, 1, master, TeachMarkUpper);
    SetGraphCursor(panel, masterGraph, 2, master, TeachMarkLower);
    SetGraphCursor(panel, slaveGraph, 1, slave, TeachMarkUpper);
    SetGraphCursor(panel, slaveGraph, 2, slave, TeachMarkLower);
}

void teach() {
    writeTeachRequest();
    // The electronics evaluate the line before they answer; an answer that comes meanwhile is
    // taken by the first event processing below, after ResponseCode was cleared.
    Delay(TeachSettleTime);
    ResponseCode = 0;
    const char *result = TeachedText;
    if (awaitAcknowledge()) {
        for (int frame = 0; frame < 3; ++frame) {
            RequestParameterFrame(1, frame);
            pumpEvents(TeachFramePause);
        }
    } else {
        ShowStatus(STATUS_MAIN | STATUS_TSD, LinkFailureText(CycleTimeoutText));
        result = LinkFailureText(TeachTimeoutText);
        StopFlag = 1; // a cycle suspended underneath ends: the line does not answer
    }
    markTeachValues();
    ResetMaxMin();
    ShowStatus(STATUS_FRONT, result);
}

} // namespace

int CC_ButtonTeach(int panel, int control, int event, void *, int, int) {
    switch (event) {
    case EVENT_LEFT_CLICK:
        SendDummyFrame(ComPort);
        break;
    case EVENT_COMMIT:
        teach();
        break;
    case EVENT_RIGHT_CLICK:
        if (panel == MainPanel) {
            int top = 0, left = 0, height = 0, width = 0;
            GetCtrlBoundingRect(MainPanel, control, &top, &left, &height, &width);
            ToggleHelpText(MainPanel, PANEL_TEXTHelp, MainPanel, control, -TeachHelpShift - width,
                           TeachHelpRise, TeachHelpText);
        }
        break;
    default:
        break;
    }
    return 0;
}

int CC_ButtonReset(int panel, int control, int event, void *, int, int) {
    switch (event) {
    case EVENT_LEFT_CLICK:
        SendDummyFrame(ComPort);
        break;
    case EVENT_COMMIT:
        ResetMaxMin();
        PostFeedEvent(FeedEventKind::StatisticsReset);
        break;
    case EVENT_RIGHT_CLICK:
        if (panel == MainPanel)
            ToggleHelpText(MainPanel, PANEL_TEXTHelp, MainPanel, control, ResetHelpGap,
                           ResetHelpRise, ResetHelpText);
        break;
    default:
        break;
    }
    return 0;
}
