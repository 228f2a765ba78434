// The shared loop pieces of the measurement cycles.
#include "cycleloop.h"

#include "acquisition.h"
#include "com232.h"
#include "serialport.h"
#include "staledisplay.h"
#include "toolkit.h"
#include "utility.h"

#include <cstring>
#include <string>

namespace acq {

namespace {

// The full status texts, made once: the loop shows one per exchange.
const std::string &spinnerText(int index) {
    static const std::string texts[SpinnerSteps] = {
        std::string(RequestTextPrefix) + SpinnerTable[0],
        std::string(RequestTextPrefix) + SpinnerTable[1],
        std::string(RequestTextPrefix) + SpinnerTable[2],
        std::string(RequestTextPrefix) + SpinnerTable[3],
    };
    return texts[index];
}

// The run whose loop is going on, for sequences nested inside its wait.
const CycleRun *g_run = nullptr;

} // namespace

int BeginCycle(CycleRun &run) {
    g_run = &run;
    StopFlag = 0;
    FrameReceived = 0;
    ResponseCode = 0;
    run.command = MeasurementRequest;
    run.sendTime = Timer();
    std::memset(FramePayload, 0, sizeof FramePayload);
    const int code = StartMeasurementExchange(MeasurementRequest);
    if (code == 0) {
        // Something that was no measurement answer may have come instead: it is neither drawn
        // nor allowed to release a request, and the status line says why the run ended.
        if (ResponseCode != 0)
            ShowStatus(STATUS_MAIN | STATUS_TSD, BadAnswerText);
        else if (ComHungUp(ComPort) == 1)
            ShowStatus(STATUS_MAIN | STATUS_TSD, DeviceGoneText);
        if (ResponseCode == 0) MarkLiveDisplaysStale();
        ResponseCode = 0;
        FrameReceived = 0;
    }
    return code;
}

int AnswerIsMeasurement(const CycleRun &run) {
    return FrameAnswers(run.command);
}

void FlushAfterAnswer() {
    if (ResponseCode <= 0) FlushBothQueues();
}

std::uint16_t NextMeasurementCommand(std::uint16_t command) {
    return command == MeasurementRequest ? AlternateMeasurementRequest : MeasurementRequest;
}

void FlushBothQueues() {
    FlushInQ(ComPort);
    FlushOutQ(ComPort);
}

void SendCycleRequest(CycleRun &run, std::uint16_t command, const std::uint16_t *payload) {
    CommandWord = command;
    ArgumentWord = 0;
    BuildTxFrame(command, 0, payload);
    ResponseCode = 0;
    run.command = command;
    run.sendTime = Timer();
    WriteRequestBuffer();
}

const char *AdvanceSpinner(CycleRun &run) {
    run.spinner = (run.spinner + 1) % SpinnerSteps;
    return spinnerText(run.spinner).c_str();
}

bool CycleTimedOut(const CycleRun &run) {
    return Timer() - run.sendTime > CycleTimeout;
}

void ProcessCycleEvents(const CycleRun &run) {
    const bool due = StopFlag != 0 || FrameReceived == 1 || ResponseCode > 0;
    ProcessSystemEventsUntil(due ? Timer() : run.sendTime + CycleTimeout);
}

void AwaitCycleAnswer() {
    if (!g_run) return;
    // The start exchange of a run has its own wait, which gives up at once afterwards.
    AbandonMeasurementExchange();
    const double deadline = g_run->sendTime + LinkTimeout;
    while (g_run && ResponseCode == 0 && FrameReceived == 0 && Timer() < deadline)
        ProcessSystemEventsUntil(deadline);
}

void EndCycle() {
    g_run = nullptr;
    ResponseCode = 0;
    FrameReceived = 0;
    FlushBothQueues();
}

} // namespace acq
