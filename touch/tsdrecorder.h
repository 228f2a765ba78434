// The touch-screen recorder (TSDRECORDERPANEL): timer-driven samples into the recorder file
// or only into the recorder chart.
#pragma once

#include <cstdint>

extern int RecorderArmed;                 // 1 while the recorder's timer runs
extern int RecorderToFile;                // 1: samples are appended to RecorderFilePath
extern std::uint32_t RecorderSampleCount; // samples taken, never above 30000
extern int RecorderAppendRequest;         // 1: the tick asks the running cycle for a sample

// A response 19 that the running touch-screen cycle received stands in FramePayload: decode,
// count, write and draw it.
void TakeCycleRecorderSample();
