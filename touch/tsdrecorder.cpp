// The touch-screen recorder.
#include "tsdrecorder.h"

int RecorderArmed = 0;
int RecorderToFile = 0;
std::uint32_t RecorderSampleCount = 0;
int RecorderAppendRequest = 0;

// Placeholder until the recorder is built.
void TakeCycleRecorderSample() {}
