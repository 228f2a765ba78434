// The sensor's sending side: answers queued with the earliest time they may start, written to
// the line in order, at once or at the speed of the baud rate.
#pragma once

#include "linetiming.h"
#include "simwire.h"

#include <deque>

namespace hxsim {

struct TxItem {
    Bytes bytes;
    TimePoint notBefore;
    bool hangUp = false;   // close the line here instead of sending
    int newBaudIndex = -1; // switch the line's rate after the last byte
};

struct PumpResult {
    TimePoint nextWake = TimePoint::max(); // when pump wants to run again
    bool wantWritable = false;             // the pty was full: wait for POLLOUT
    bool hangUp = false;                   // a hang-up item is due
    int newBaudIndex = -1;                 // an answer that changes the rate went out
    std::size_t bytesWritten = 0;
};

class Transmitter {
  public:
    explicit Transmitter(LineClock &line) : line_(line) {}
    // Queues an item; items run in order of notBefore, equal times in order of scheduling.
    void schedule(TxItem item);
    // Writes everything that is due at now to fd.
    PumpResult pump(int fd, TimePoint now);
    bool idle() const { return queue_.empty(); }
    std::size_t queued() const { return queue_.size(); }

  private:
    std::size_t chunkBytes() const;

    LineClock &line_;
    std::deque<TxItem> queue_;
    bool started_ = false;
    TimePoint start_{};
    std::size_t sent_ = 0;
    TimePoint lineFree_{};
};

} // namespace hxsim
