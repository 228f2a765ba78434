// The service commands, each one acknowledged exchange with its own texts.
#include "service.h"

#include "com232.h"
#include "toolkit.h"
#include "utility.h"

namespace {

// Returns 0 whatever the exchange does; its outcome reaches the user only through the texts
// AcknowledgedExchange shows and through LinkTimedOut.
int saveThreshold(std::uint16_t command, std::uint16_t threshold, std::uint16_t modeWord,
                  const char *progressText) {
    // Only data word 0 carries the mode word; aggregate initialisation zeroes every other data
    // word.
    std::uint16_t words[RequestDataWords] = {modeWord};
    AckRequest request;
    request.command = command;
    request.argument = threshold;
    request.payload = words;
    request.progressText = progressText;
    request.successText = ThresholdSavedText;
    AcknowledgedExchange(request);
    return 0;
}

} // namespace

void AwaitSuspendedCycleAnswer() {
    // The limit is fixed once, so events that arrive do not stretch the wait beyond
    // CycleAnswerGrace.
    const double end = Timer() + CycleAnswerGrace;
    // Ends as soon as the cycle is stopped (StopFlag non-zero), its answer is in (ResponseCode
    // non-zero) or the limit passes.
    while (StopFlag == 0 && ResponseCode == 0 && Timer() < end)
        ProcessSystemEventsUntil(end);
}

void ResetMaxMin() {
    // Waiting first keeps the cycle's late answer from arriving just ahead of the acknowledge and
    // hiding it.
    AwaitSuspendedCycleAnswer();
    AckRequest request;
    request.command = ResetMaxMinRequest;
    request.payload = nullptr; // whatever FramePayload holds; the electronics ignore it
    request.progressText = ResetMaxMinWaitText;
    request.successText = ResetMaxMinOkText;
    AcknowledgedExchange(request);
    // Runs after the exchange whatever its outcome, so a suspended cycle gets the link back even
    // after a time-out.
    HandLinkBackToCycle();
}

int SaveVideoThresholdMaster(std::uint16_t threshold, std::uint16_t modeWord) {
    return saveThreshold(SaveThresholdMasterRequest, threshold, modeWord, SaveThresholdMasterText);
}

int SaveVideoThresholdSlave(std::uint16_t threshold, std::uint16_t modeWord) {
    return saveThreshold(SaveThresholdSlaveRequest, threshold, modeWord, SaveThresholdSlaveText);
}
