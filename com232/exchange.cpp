// The receive notification and the waiting patterns every sequence is built from.
//
// Each wait processes events on every turn (the receive notification runs only there) and
// sleeps inside the event loop until something happens or its deadline comes, so a wait never
// keeps a core busy.
#include "com232.h"

#include "serialport.h"
#include "toolkit.h"
#include "utility.h"

#include <algorithm>
#include <cstring>

namespace {

const char *const kDefaultTimeoutText = "Timeout-RS-232...";

void flushBothQueues() {
    FlushInQ(ComPort);
    FlushOutQ(ComPort);
}

// Sets the request words, fills FramePayload (unless the caller sends its current content)
// and builds the request, flushing where the sequence wants it.
void prepareRequest(std::uint16_t command, std::uint16_t argument, const std::uint16_t *payload,
                    LinkFlush flush) {
    if (flush == FLUSH_BEFORE_FILL) flushBothQueues();
    CommandWord = command;
    ArgumentWord = argument;
    if (payload && payload != FramePayload)
        std::memmove(FramePayload, payload, RequestDataWords * sizeof(std::uint16_t));
    BuildTxFrame(command, argument, FramePayload);
    if (flush == FLUSH_AFTER_BUILD) flushBothQueues();
}

} // namespace

void OnComReceive(int port, int eventMask, void *) {
    if (!(eventMask & COM_EVENT_COUNT)) return;
    // At least 36 bytes are queued, so this read does not wait.
    if (ComRd(port, reinterpret_cast<char *>(ReceiveBuffer), FrameBytes) == FrameBytes) {
        ResponseCode = DecodeRxFrame();
        FrameReceived = 1;
        LinkTimedOut = 0;
    }
    // Whatever follows the first 36 bytes is not a frame of ours.
    FlushInQ(port);
}

int InstallReceiveNotification(int port) {
    return InstallComCallback(port, RxEventMask, RxNotifyCount, RxEventChar, OnComReceive, nullptr);
}

int RemoveReceiveNotification(int port) {
    return InstallComCallback(port, 0, RxNotifyCount, RxEventChar, nullptr, nullptr);
}

int WriteRequestBuffer() {
    return ComWrt(ComPort, reinterpret_cast<const char *>(RequestBuffer), FrameBytes);
}

namespace {
int g_answersAwaited = 0;
} // namespace

AwaitedAnswer::AwaitedAnswer() {
    ++g_answersAwaited;
}
AwaitedAnswer::~AwaitedAnswer() {
    --g_answersAwaited;
}
int AnswerAwaited() {
    return g_answersAwaited > 0 ? 1 : 0;
}

int AcknowledgedExchange(const AckRequest &request) {
    const AwaitedAnswer awaited;
    prepareRequest(request.command, request.argument, request.payload, request.flush);
    ResponseCode = 0;
    LinkTimedOut = 0;
    WriteRequestBuffer(); // a short write is not reported here: the wait ends by time-out
    if (request.progressText) ShowStatus(request.progressLines, request.progressText);

    const double start = Timer();
    bool timedOut = false;
    if (request.ownAnswerOnly) {
        timedOut = !AwaitOwnAnswer(request.command, start);
    } else {
        while (ResponseCode != 1) {
            if (Timer() - start >= LinkTimeout) {
                timedOut = true;
                break;
            }
            ProcessSystemEventsUntil(start + LinkTimeout);
        }
    }
    if (timedOut) {
        SetStatusText(
            LinkFailureText(request.timeoutText ? request.timeoutText : kDefaultTimeoutText));
        LinkTimedOut = 1;
    } else {
        SetStatusText(request.successText);
    }
    if (request.statusLines) ShowStatus(request.statusLines, StatusText);
    return timedOut ? 0 : 1;
}

int FrameAnswers(std::uint16_t command) {
    const auto word = [](int index) {
        return static_cast<std::uint16_t>((ReceiveBuffer[2 * index] << 8) |
                                          ReceiveBuffer[2 * index + 1]);
    };
    return word(0) == ResponseSyncWord && word(1) == command ? 1 : 0;
}

const char *LinkFailureText(const char *usual) {
    return ComHungUp(ComPort) == 1 ? DeviceGoneText : usual;
}

int AwaitOwnAnswer(std::uint16_t command, double start, int *rejected) {
    const AwaitedAnswer awaited;
    for (;;) {
        if (ResponseCode != 0) {
            if (FrameAnswers(command)) return 1;
            // Not ours: forget it, so that the wait goes on for the real answer.
            if (rejected) ++*rejected;
            ResponseCode = 0;
            FrameReceived = 0;
        }
        if (Timer() - start >= LinkTimeout) return 0;
        ProcessSystemEventsUntil(start + LinkTimeout);
    }
}

namespace {

// The raw answer a polled read waits for right now (0: none), for a sequence that runs nested
// inside that wait and must not take those bytes for frames.
struct PolledWait {
    int expectedBytes = 0;
    double start = 0.0;
};
PolledWait g_polledWait;

} // namespace

void AwaitPolledAnswer() {
    const PolledWait wait = g_polledWait;
    if (wait.expectedBytes <= 0) return;
    while (GetInQLen(ComPort) < wait.expectedBytes && Timer() - wait.start <= LinkTimeout)
        ProcessSystemEventsUntil(wait.start + LinkTimeout);
}

int PolledRead(const PolledRequest &request, int *end) {
    const AwaitedAnswer awaited;
    // The notification would take the first 36 bytes of an answer that is not one frame.
    if (request.switchNotification) RemoveReceiveNotification(ComPort);
    if (request.prebuilt)
        flushBothQueues();
    else
        prepareRequest(request.command, request.argument, request.payload, FLUSH_BEFORE_FILL);
    WriteRequestBuffer();
    if (request.progressText) ShowStatus(request.progressLines, request.progressText);

    const double start = Timer();
    const PolledWait outer = g_polledWait;
    g_polledWait = {request.expectedBytes, start};
    int why = POLL_TIMEOUT;
    int queued = 0;
    for (;;) {
        // A stop already requested ends the wait after one short turn of the event loop; else
        // the turn sleeps until something happens (bytes, a click) or the time-out is due.
        if (request.endOnStop && StopFlag == 1)
            ProcessSystemEvents();
        else
            ProcessSystemEventsUntil(start + LinkTimeout);
        queued = std::max(0, GetInQLen(ComPort));
        if (queued >= request.expectedBytes) {
            why = POLL_COMPLETE;
            break;
        }
        if (Timer() - start > LinkTimeout) break;
        if (request.endOnStop && StopFlag == 1) {
            why = POLL_STOPPED;
            break;
        }
    }
    g_polledWait = outer;
    const int wanted = std::min(queued, LinkBufferBytes);
    int got = 0;
    if (wanted > 0) got = ComRd(ComPort, reinterpret_cast<char *>(ReceiveBuffer), wanted);
    if (request.switchNotification) InstallReceiveNotification(ComPort);
    if (end) *end = why;
    return got;
}

int UnansweredRequest(std::uint16_t command, std::uint16_t argument, const std::uint16_t *payload) {
    prepareRequest(command, argument, payload, FLUSH_NONE);
    return WriteRequestBuffer();
}

int SendDummyFrame(int port) {
    CommandWord = 0;
    ArgumentWord = 0;
    std::memset(RequestBuffer, 0, sizeof RequestBuffer);
    std::memset(FramePayload, 0, sizeof FramePayload);
    BuildTxFrame(0, 0, FramePayload);
    FlushOutQ(port);
    FlushInQ(port);
    const int written = ComWrt(port, reinterpret_cast<const char *>(RequestBuffer), FrameBytes);
    ProcessSystemEvents();
    SetStatusText(written == FrameBytes ? "Writing RS-232 dummy frame ok!"
                                        : LinkFailureText("Error transmit dummy frame!"));
    ShowStatus(STATUS_FRONT, StatusText);
    return written == FrameBytes ? 1 : 0;
}

void HandLinkBackToCycle() {
    if (StopFlag != 0) return;
    ResponseCode = 8;
    FrameReceived = 0;
}

namespace {

// The measurement wait running now, for a sequence nested inside it.
struct MeasurementWait {
    bool running = false;
    bool abandoned = false;
    double start = 0.0;
};
MeasurementWait g_measurementWait;

bool measurementAnswered() {
    return ResponseCode == 8 || ResponseCode == 18;
}

int awaitMeasurementAnswer(double start) {
    for (;;) {
        ProcessSystemEventsUntil(start + LinkTimeout);
        // Checked first: after an abandoning sequence ResponseCode belongs to that sequence.
        if (g_measurementWait.abandoned) return 0;
        if (measurementAnswered()) return ResponseCode;
        if (Timer() - start > LinkTimeout) {
            ShowStatus(STATUS_MAIN | STATUS_TSD, LinkFailureText("Timeout RS232-Line!"));
            LinkTimedOut = 1;
            StopFlag = 1;
            return 0;
        }
    }
}

} // namespace

int StartMeasurementExchange(std::uint16_t command) {
    flushBothQueues();
    CommandWord = command;
    ArgumentWord = 0;
    BuildTxFrame(command, 0, FramePayload);
    FrameReceived = 0;
    ResponseCode = 0;
    if (WriteRequestBuffer() == FrameBytes) ShowStatus(STATUS_MAIN | STATUS_TSD, "Line Ok!");

    const MeasurementWait outer = g_measurementWait;
    g_measurementWait = {true, false, Timer()};
    const int answer = awaitMeasurementAnswer(g_measurementWait.start);
    g_measurementWait = outer;
    return answer;
}

void AbandonMeasurementExchange() {
    MeasurementWait &wait = g_measurementWait;
    if (!wait.running || wait.abandoned) return;
    while (!measurementAnswered() && Timer() - wait.start <= LinkTimeout)
        ProcessSystemEventsUntil(wait.start + LinkTimeout);
    wait.abandoned = true;
}
