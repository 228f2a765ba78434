// The request of one parameter frame, used by GET, by the identification at connect and by
// TEACH.
#include "paramtransfer.h"

#include "com232.h"
#include "paramdisplay.h"
#include "parameterset.h"
#include "serialport.h"
#include "toolkit.h"
#include "utility.h"

#include <span>

int ParameterMemory = 1;

namespace {

ThresholdCurveReader g_readThresholdCurve = nullptr;

std::span<std::uint16_t, 16> payload() {
    return std::span<std::uint16_t, 16>(FramePayload, PayloadWords);
}

// Keeps the panels alive for `seconds`.
void pumpEvents(double seconds) {
    const double end = Timer() + seconds;
    while (Timer() < end)
        ProcessSystemEventsUntil(end);
}

// Writes the request for the frame; the request carries the program's own copy of the record.
void sendFrameRequest(int memory, int frame) {
    const std::uint16_t command = memory == 2 ? 4 : 2;
    PackParameterFrame(frame, payload());
    FlushInQ(ComPort);
    FlushOutQ(ComPort);
    CommandWord = command;
    ArgumentWord = static_cast<std::uint16_t>(frame);
    BuildTxFrame(command, ArgumentWord, FramePayload);
    FrameReceived = 0;
    if (WriteRequestBuffer() == FrameBytes)
        ShowStatus(STATUS_MAIN, "Waiting for parameter-frame ...");
}

// Any frame that arrives is taken as the answer: its response code is not looked at.
void awaitFrame(int frame) {
    const double start = Timer();
    for (;;) {
        ProcessSystemEventsUntil(start + LinkTimeout);
        if (FrameReceived == 1) {
            UnpackParameterFrame(frame, payload());
            SetStatusText("Parameter-frame received! - Line Ok!");
            return;
        }
        if (Timer() - start >= LinkTimeout) {
            SetStatusText("Timeout-RS-232...");
            return;
        }
    }
}

// A sensor in dynamic threshold mode has a threshold curve worth previewing.
void readThresholdCurves() {
    if (!g_readThresholdCurve) return;
    if (ParameterSet.PARA1.VideoThdMode == 1) {
        pumpEvents(0.2);
        g_readThresholdCurve(SENSOR_MASTER);
    }
    if (ParameterSet.PARA2.VideoThdMode == 1) g_readThresholdCurve(SENSOR_SLAVE);
}

} // namespace

void SetThresholdCurveReader(ThresholdCurveReader reader) {
    g_readThresholdCurve = reader;
}

void RequestParameterFrame(int memory, int frame) {
    const bool fromSensor = memory == 1 || memory == 2;
    if (fromSensor) {
        sendFrameRequest(memory, frame);
        awaitFrame(frame);
        ShowStatus(STATUS_FRONT, StatusText);
    }
    if (frame == 2 || memory == 3) {
        if (fromSensor) readThresholdCurves();
        ShowParameterSet();
    }
}
