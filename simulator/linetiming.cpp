/*
 * Turns the raw bytes coming off the line into timed requests. LineClock spaces the bytes one byte
 * time apart at the configured baud. RequestFramer keeps its buffer aligned on the sync pair and
 * cuts off a request each time the buffer reaches FrameBytes, stamped with the moment its last
 * byte passed.
 */
#include "linetiming.h"

#include <algorithm>

namespace hxsim {

void LineClock::configure(int baud, bool paced) {
    paced_ = paced;
    // Ten bits per byte at the baud rate; max(1, baud) keeps a zero or negative rate from dividing
    // by zero, e.g. 19200 baud gives about 521 µs per byte.
    byteTime_ = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(10.0 / std::max(1, baud)));
}

TimePoint LineClock::pass(TimePoint t) {
    if (!paced_) return t;
    // A byte cannot finish before the previous one has, so bytes handed over together come out one
    // byte time apart.
    free_ = std::max(free_, t) + byteTime_;
    return free_;
}

void RequestFramer::feed(const std::uint8_t *data, std::size_t count, TimePoint arrival,
                         LineClock &line, std::deque<PendingRequest> &out) {
    if (!buffer_.empty() && arrival - lastArrival_ > staleGap_) {
        droppedBytes_ += buffer_.size();
        ++staleFrames_;
        buffer_.clear();
    }
    lastArrival_ = arrival;
    for (std::size_t i = 0; i < count; ++i) {
        const TimePoint done = line.pass(arrival);
        buffer_.push_back(data[i]);
        resync();
        if (buffer_.size() == FrameBytes) {
            PendingRequest request;
            std::copy(buffer_.begin(), buffer_.end(), request.raw.begin());
            request.received = done;
            out.push_back(request);
            buffer_.clear();
        }
    }
}

void RequestFramer::resync() {
    while (!buffer_.empty()) {
        const bool firstOk = buffer_[0] == RequestSync0;
        const bool secondOk = buffer_.size() < 2 || buffer_[1] == RequestSync1;
        if (firstOk && secondOk) return;
        buffer_.erase(buffer_.begin());
        ++droppedBytes_;
    }
}

} // namespace hxsim
