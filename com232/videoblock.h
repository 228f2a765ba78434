// The video blocks: the intensity profile of a CCD line and the threshold curve the sensor
// applies to it are too long for one frame, so they come in blocks of 64 words, each asked for
// with request 9 and answered by 128 raw bytes that are read straight from the input queue.
#pragma once

#include "sensoridentity.h"

#include <cstdint>

// The four 128-point buffers, chosen by the video selector of request 9. Point i belongs to
// the x position Sensor.VideoXPositions[i]; values run from 0 to Sensor.VideoFullScale.
enum VideoSelector {
    VIDEO_MASTER_PROFILE = 0,
    VIDEO_SLAVE_PROFILE = 1,
    VIDEO_MASTER_CURVE = 2, // threshold curve of the MASTER in dynamic threshold mode
    VIDEO_SLAVE_CURVE = 3,
};
inline constexpr int VideoSelectorCount = 4;
inline constexpr int VideoBlockPoints = 64;
inline constexpr int VideoBlockBytes = 2 * VideoBlockPoints;
inline constexpr std::uint16_t VideoBlockRequest = 9;

extern std::uint16_t VideoBuffers[VideoSelectorCount][VideoPointCount];

// Status texts of a block read.
inline constexpr const char VideoBlockReceivedText[] = "Data[64] block received!";
inline constexpr const char VideoBlockStoppedText[] = "RS232 data-transfer stopped!";
inline constexpr const char VideoBlockTimeoutText[] = "Timeout-RS232 while reading 64 data-words!";
inline constexpr const char VideoBlockShortText[] = "RS232 read-length < 64 data-words!";
inline constexpr int VideoBlockAlarmColour = 0xFF0000; // the touch-screen status line on time-out

// "Waiting for Data[64] Block n ..." for the block that starts at point `first` (0, 64, 128,
// 192 give n = 0..3; any other value "x").
const char *VideoBlockWaitingText(int first);

// Asks for the 64 points from `first` (0 or 64) of buffer `selector` and waits, processing
// events, until 128 bytes are queued, StopFlag is 1 or the link time-out passes; then reads
// what is queued in one go. Exactly 128 bytes: the points are stored and the result is 1.
// Anything else: 0, the buffer keeps its old points, and the status line says why (stopped,
// time-out with LinkTimedOut = 1, or a wrong length). Points outside the buffer and selectors
// other than 0..3 store nothing.
//
// The receive notification must be off while blocks are read (it would take the first 36
// bytes for a frame); the callers switch it off before their first block and on after their
// last.
int ReadVideoBlock(int first, int selector);
