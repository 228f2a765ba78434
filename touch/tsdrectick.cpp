// The touch-screen recorder's timer tick and its own sample exchange.
#include "tsdrecorder.h"
#include "tsdrecview.h"

#include "acquisition.h"
#include "com232.h"
#include "gui.h"
#include "serialport.h"
#include "staledisplay.h"
#include "toolkit.h"
#include "video.h"

namespace {

// A recorder request sends no parameters: zero data words leave the electronics' PARA0 alone.
const std::uint16_t kZeroWords[RequestDataWords] = {};

std::uint16_t receivedWord(int index) {
    return static_cast<std::uint16_t>((ReceiveBuffer[2 * index] << 8) |
                                      ReceiveBuffer[2 * index + 1]);
}

// The frame's 16 data words (after the sync and code words) become the payload.
void takeFrameAsSample(std::array<std::int32_t, 8> &values) {
    for (int i = 0; i < PayloadWords; ++i)
        FramePayload[i] = receivedWord(i + 2);
    DecodeMeasurement(RecorderSampleRequest);
    const MeasurementRecordData &r = MeasurementRecord;
    values = {r.MA, r.SL, r.VAL, r.MAE, r.SLE, r.MAPIX, r.SLPIX, r.VALPIX};
}

// The tick's own exchange, made on an idle link with the receive notification off. After a
// time-out every tick tries again; the indicators stay red and the view says so until an
// answer comes.
void sampleByTick() {
    if (LinkTimedOut != 1) tsdrec::ColourIndicators(RecorderIndicatorActive);
    tsdrec::SetLine(0, RecActiveText);
    tsdrec::SetLine(1, RecorderAppendText);
    std::array<std::int32_t, 8> values{};
    switch (GetRecorderData(values)) {
    case -1:
        tsdrec::ColourIndicators(RecorderIndicatorAlarm);
        tsdrec::SetLine(1, RecTimeoutText);
        ShowStatus(STATUS_TSD, LinkFailureText(CycleTimeoutText));
        MarkLiveDisplaysStale();
        LinkTimedOut = 1;
        return;
    case 0:
        tsdrec::SetLine(1, RecNoDataText);
        return;
    default:
        break;
    }
    LinkTimedOut = 0;
    tsdrec::ColourIndicators(RecorderIndicatorActive);
    tsdrec::SetLine(1, RecDataValidText);
    tsdrec::ShowOutcome(tsdrec::RecordSample());
}

// Another sequence has the line: this tick takes no sample, and the view says so.
void showPaused() {
    tsdrec::SetLine(0, RecPausedText);
    tsdrec::SetLine(1, VideoCycleRunning() ? RecPausedVideo : RecPausedLine);
}

void tick() {
    // A tick that was already queued when the recorder was disarmed does nothing.
    if (RecorderArmed != 1) return;
    // The touch-screen cycle fetches the sample on its next request.
    if (TouchCycleRunning()) {
        RecorderAppendRequest = 1;
        return;
    }
    // Any other user of the line (VIDEO, a main-panel cycle or recording, a threshold read)
    // runs with StopFlag 0; TEACH, RESET, a flash write... wait for their answer in a loop this
    // tick runs inside: a request of ours now would spoil that exchange. The next tick samples.
    // An end state a main-panel cycle or recording left behind is an idle line.
    if (StopFlag == 0 || AnswerAwaited()) {
        showPaused();
        return;
    }
    // The answer is read from the queue; the notification would take it for a frame.
    RemoveReceiveNotification(ComPort);
    sampleByTick();
    // Back on before the tick returns, whatever the exchange gave: the next RUN and every
    // other sequence wait for their answers through it.
    InstallReceiveNotification(ComPort);
    RecorderAppendRequest = 0;
}

} // namespace

int GetRecorderData(std::array<std::int32_t, 8> &values) {
    PolledRequest request;
    request.command = RecorderSampleRequest;
    request.payload = kZeroWords;
    request.switchNotification = false; // the tick has switched it off
    ResponseCode = 0;
    int end = POLL_TIMEOUT;
    const int got = PolledRead(request, &end);
    if (end == POLL_TIMEOUT) LinkTimedOut = 1;
    ResponseCode = 0;
    FrameReceived = 0;
    FlushInQ(ComPort);
    FlushOutQ(ComPort);
    // Only the electronics' own answer to request 19 is a sample: line noise or a stray frame
    // of 36 bytes would put values into the file that the sensor never measured.
    if (got == FrameBytes && FrameAnswers(RecorderSampleRequest)) {
        takeFrameAsSample(values);
        return 1;
    }
    return LinkTimedOut == 1 ? -1 : 0;
}

int CC_TIMER1interrupt(int, int, int event, void *, int, int) {
    if (event == EVENT_TIMER_TICK) tick();
    return 0;
}
