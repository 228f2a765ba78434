// Time on the serial line. A pseudo-terminal moves bytes at once; in paced mode the simulator
// makes every byte take the time it takes at the line's baud rate (8N1: 10 bits per byte), so
// that the program meets the same delays as with real hardware.
#pragma once

#include "simwire.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <vector>

namespace hxsim {

using Clock = std::chrono::steady_clock;
using TimePoint = Clock::time_point;

// One direction of the line: when a byte handed over at a time has gone through.
class LineClock {
  public:
    void configure(int baud, bool paced);
    Clock::duration byteTime() const { return byteTime_; }
    bool paced() const { return paced_; }
    // Passes one byte that became available at t; returns when it has been fully received.
    TimePoint pass(TimePoint t);

  private:
    Clock::duration byteTime_{};
    bool paced_ = false;
    TimePoint free_{};
};

struct PendingRequest {
    RawFrame raw{};
    TimePoint received; // when its last byte came off the line
};

// Cuts the incoming byte stream into 36-byte requests. Bytes before a 0x00 0x55 sync are thrown
// away one by one (so a stray byte costs nothing more than itself), and a frame that stays
// incomplete for longer than the gap is thrown away too: the program writes a request in one go,
// so such a fragment is the rest of something broken, and keeping it would shift every later
// request by its length.
class RequestFramer {
  public:
    explicit RequestFramer(Clock::duration staleGap) : staleGap_(staleGap) {}
    void feed(const std::uint8_t *data, std::size_t count, TimePoint arrival, LineClock &line,
              std::deque<PendingRequest> &out);

    std::uint64_t droppedBytes() const { return droppedBytes_; }
    std::uint64_t staleFrames() const { return staleFrames_; }

  private:
    void resync();

    Clock::duration staleGap_;
    std::vector<std::uint8_t> buffer_;
    TimePoint lastArrival_{};
    std::uint64_t droppedBytes_ = 0;
    std::uint64_t staleFrames_ = 0;
};

} // namespace hxsim
