// Reading one video block: request 9 written byte by byte, 128 raw bytes polled.
#include "videoblock.h"

#include "com232.h"
#include "connect.h"
#include "panels.h"
#include "serialport.h"
#include "toolkit.h"
#include "utility.h"

#include <algorithm>

std::uint16_t VideoBuffers[VideoSelectorCount][VideoPointCount] = {};

namespace {

// The request: sync, command 9, the first point, the selector, then zeros.
void buildVideoRequest(int first, int selector) {
    for (int i = 0; i < FrameBytes; ++i)
        RequestBuffer[i] = 0;
    const std::uint16_t words[] = {0x0055, VideoBlockRequest, static_cast<std::uint16_t>(first),
                                   static_cast<std::uint16_t>(selector)};
    for (int w = 0; w < 4; ++w) {
        RequestBuffer[2 * w] = static_cast<unsigned char>(words[w] >> 8);
        RequestBuffer[2 * w + 1] = static_cast<unsigned char>(words[w] & 0xFF);
    }
}

// The 64 big-endian words of the answer into the selected buffer. A first point past the
// buffer (128 and 192 name blocks of longer lines) must not write beyond its end.
void storeBlock(int first, int selector) {
    if (selector < 0 || selector >= VideoSelectorCount) return;
    for (int k = 0; k < VideoBlockPoints; ++k) {
        const int point = first + k;
        if (point < 0 || point >= VideoPointCount) continue;
        VideoBuffers[selector][point] =
            static_cast<std::uint16_t>(ReceiveBuffer[2 * k] << 8 | ReceiveBuffer[2 * k + 1]);
    }
}

// Bytes the sensor sent beyond an answer (or a block still arriving when a stop cut the wait
// short) would stand in front of the next answer and shift every later block. The line is
// let fall quiet for a few byte times, then whatever came is dropped: one bad block costs
// that block only. The wait is a few milliseconds and runs no callbacks, so nothing nested can
// come between the block and the caller's next step.
void dropRestOfAnswer() {
    const double byteTime = 10.0 / BaudRateOfIndex(BaudIndex);
    const double quiet = std::max(0.001, 5.0 * byteTime);
    const double limit = Timer() + LinkTimeout;
    int queued = GetInQLen(ComPort);
    double since = Timer();
    while (Timer() - since < quiet && Timer() < limit) {
        Delay(std::max(0.0002, byteTime));
        const int now = GetInQLen(ComPort);
        if (now != queued) {
            queued = now;
            since = Timer();
        }
    }
    FlushInQ(ComPort);
}

} // namespace

const char *VideoBlockWaitingText(int first) {
    switch (first) {
    case 0:
        return "Waiting for Data[64] Block 0 ...";
    case 64:
        return "Waiting for Data[64] Block 1 ...";
    case 128:
        return "Waiting for Data[64] Block 2 ...";
    case 192:
        return "Waiting for Data[64] Block 3 ...";
    default:
        return "Waiting for Data[64] Block x ...";
    }
}

int ReadVideoBlock(int first, int selector) {
    CommandWord = VideoBlockRequest;
    LinkTimedOut = 0;
    // What the last answer (a measurement answer, another block) brought beyond its length may
    // still be arriving; it must not start this block.
    dropRestOfAnswer();
    buildVideoRequest(first, selector);

    PolledRequest request;
    request.prebuilt = true;
    request.expectedBytes = VideoBlockBytes;
    request.endOnStop = true;
    request.switchNotification = false; // the caller holds it off for all its blocks
    request.progressText = VideoBlockWaitingText(first);
    request.progressLines = STATUS_FRONT;
    int end = POLL_TIMEOUT;
    const int got = PolledRead(request, &end);
    if (end == POLL_TIMEOUT) LinkTimedOut = 1;
    if (end != POLL_TIMEOUT) dropRestOfAnswer();

    int result = 0;
    if (got == VideoBlockBytes) {
        SetStatusText(VideoBlockReceivedText);
        storeBlock(first, selector);
        result = 1;
    } else if (StopFlag == 1) {
        SetStatusText(VideoBlockStoppedText);
    } else if (end == POLL_TIMEOUT) {
        SetStatusText(LinkFailureText(VideoBlockTimeoutText));
        SetCtrlAttribute(TsdPanel, TSDPANEL_TSDTEXTStatus, ATTR_TEXT_BGCOLOR,
                         VideoBlockAlarmColour);
    } else {
        SetStatusText(VideoBlockShortText);
    }
    ShowStatus(STATUS_FRONT, StatusText);
    return result;
}
