// While a record or table goes into a sensor's flash, the write holds the line: nothing else
// may use it or change what is written. Every command button of both front ends, the CONNECT
// toggles and popups, the front-end switch, the recorder starts, the threshold saves, the
// calibration page's file button, sensor switch, options and XF buttons, and the offset view's
// READ and WRITE are dimmed, and a second WRITE cannot start a second write.
//
// STOP (or closing the window) asks the write to end: the frame on the line is waited for, the
// table write ends before its next frame with a text saying that the table is incomplete, and
// the panels come back as STOP gives them back.
#pragma once

#include "com232.h"

#include <cstdint>
#include <vector>

class FlashWriteHold {
  public:
    FlashWriteHold();
    ~FlashWriteHold();
    FlashWriteHold(const FlashWriteHold &) = delete;
    FlashWriteHold &operator=(const FlashWriteHold &) = delete;

  private:
    std::int32_t stopFlagBefore_;
    std::vector<int> dimmedBefore_;
    AwaitedAnswer awaited_; // keeps the touch-screen recorder's ticks off the line meanwhile
};

// 1 while a FlashWriteHold lives.
int FlashWriteRunning();
// 1 once STOP or closing the window asked the running write to end.
int FlashWriteStopAsked();
