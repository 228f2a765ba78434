// Pieces of the loop that both measurement cycles share: one request in flight, its send time,
// the spinner, and the wait for the next thing to happen.
#pragma once

#include <cstdint>

namespace acq {

// What one run of a cycle keeps between turns.
struct CycleRun {
    std::uint16_t command = 8; // the request in flight, 8, 18 or 19
    double sendTime = 0.0;     // Timer() when it was written
    int spinner = 0;           // index into SpinnerTable
};

// 8 -> 18, anything else -> 8.
std::uint16_t NextMeasurementCommand(std::uint16_t command);

// Drops queued input and unsent output, so that stale bytes never start a frame.
void FlushBothQueues();
// The flush after a decoded answer. When the next request follows in the same turn
// (ResponseCode > 0) its own flush comes right after this one and nothing can run in between,
// so the port is flushed once, not twice, between an answer and the next request.
void FlushAfterAnswer();

// The start shared by both cycles: the cycle runs (StopFlag 0), no answer is pending, and the
// first request 8 goes out with zero data words — not with what the last answer left in the
// payload, which the electronics would take for a PARA0 record. Returns what
// StartMeasurementExchange returned; on its time-out StopFlag is 1 already and the loop ends on
// its first turn.
// When no measurement answer came, any other frame that arrived meanwhile is dropped and
// BadAnswerText replaces the time-out text.
int BeginCycle(CycleRun &run);

// 1 when the frame just received is the electronics' answer to the request in flight (sync
// word and the command sent as response code). Anything else (noise, a wrong code, a late
// answer to another request) is passed over: it is not drawn, and the next request goes out.
int AnswerIsMeasurement(const CycleRun &run);

// Builds `command` with argument 0 and the 15 words of `payload`, clears ResponseCode, stamps
// the send time and writes the 36 bytes. A short write is not looked at: the missing answer
// ends the cycle by time-out.
void SendCycleRequest(CycleRun &run, std::uint16_t command, const std::uint16_t *payload);

// Advances the spinner and returns the status text with the new entry.
const char *AdvanceSpinner(CycleRun &run);

// True once the request in flight has waited longer than CycleTimeout.
bool CycleTimedOut(const CycleRun &run);

// One turn's event processing. When something is already due (a stop request, an answer left
// by a nested callback) it only looks at pending events; otherwise it sleeps in the event loop
// until the answer's bytes, an operator action or the cycle's deadline, whichever comes first.
void ProcessCycleEvents(const CycleRun &run);

// The common end of both cycles: clears the link flags and flushes both queues.
void EndCycle();

// For a sequence that runs nested inside a measurement cycle's wait and ends the cycle to use
// the line itself: waits, processing events, until the answer to the cycle's request in flight
// is in or its time-out has passed, so that it cannot arrive on top of the sequence's own
// answer. Nothing happens when no measurement cycle runs.
void AwaitCycleAnswer();

} // namespace acq
