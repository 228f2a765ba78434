#include "transmitter.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace hxsim {

void Transmitter::schedule(TxItem item) {
    // Never reorder in front of an item that has started going out.
    auto first = queue_.begin();
    if (started_ && first != queue_.end()) ++first;
    const auto pos =
        std::upper_bound(first, queue_.end(), item.notBefore,
                         [](TimePoint t, const TxItem &queued) { return t < queued.notBefore; });
    queue_.insert(pos, std::move(item));
}

// Bytes written per wake-up in paced mode: about one millisecond's worth, so that fast rates do
// not cost one wake-up per byte while slow ones still trickle byte by byte.
std::size_t Transmitter::chunkBytes() const {
    const auto perMs =
        std::chrono::milliseconds(1) / std::max(line_.byteTime(), Clock::duration(1));
    return std::max<std::size_t>(1, static_cast<std::size_t>(perMs));
}

PumpResult Transmitter::pump(int fd, TimePoint now) {
    PumpResult result;
    while (!queue_.empty()) {
        TxItem &item = queue_.front();
        if (now < item.notBefore) {
            result.nextWake = item.notBefore;
            return result;
        }
        if (item.hangUp) {
            result.hangUp = true;
            return result;
        }
        if (!started_) {
            started_ = true;
            sent_ = 0;
            start_ = line_.paced() ? std::max(item.notBefore, lineFree_) : now;
        }
        std::size_t due = item.bytes.size();
        if (line_.paced() && now >= start_)
            due = std::min<std::size_t>(
                due, static_cast<std::size_t>((now - start_) / line_.byteTime()));
        else if (line_.paced())
            due = 0;
        while (sent_ < due) {
            const ssize_t n = write(fd, item.bytes.data() + sent_, due - sent_);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                result.wantWritable = true;
                return result;
            }
            sent_ += static_cast<std::size_t>(n);
            result.bytesWritten += static_cast<std::size_t>(n);
        }
        if (sent_ < item.bytes.size()) {
            const std::size_t next = std::min(item.bytes.size(), sent_ + chunkBytes());
            result.nextWake = start_ + line_.byteTime() * static_cast<long>(next);
            return result;
        }
        lineFree_ = line_.paced() ? start_ + line_.byteTime() * static_cast<long>(sent_) : now;
        started_ = false;
        if (item.newBaudIndex >= 0) result.newBaudIndex = item.newBaudIndex;
        queue_.pop_front();
        if (result.newBaudIndex >= 0) {
            result.nextWake = now; // the caller switches the rate before anything else goes out
            return result;
        }
    }
    return result;
}

} // namespace hxsim
