// The far end of a serial line for tests: a pseudo-terminal whose slave the port opens.
#pragma once

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <unistd.h>

// Owns the master end of a pseudo-terminal whose slave path the tests give to the port layer;
// copying is deleted so the descriptor is closed only once.
class PtyPair {
  public:
    PtyPair() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        // slave_ stays empty unless grantpt and unlockpt both succeed, so ok() then reports
        // failure.
        if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0)
            slave_ = ptsname(master_);
        // A non-blocking master lets receive drain what is there and stop on EAGAIN instead of
        // blocking.
        if (master_ >= 0) fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    }
    ~PtyPair() { closeMaster(); }
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    bool ok() const { return master_ >= 0 && !slave_.empty(); }
    const std::string &slavePath() const { return slave_; }

    // Writes all bytes to the port's side.
    bool send(const std::string &bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t r = ::write(master_, bytes.data() + done, bytes.size() - done);
            if (r > 0) {
                done += static_cast<size_t>(r);
            } else if (r < 0 && errno == EAGAIN) {
                pollfd p{master_, POLLOUT, 0};
                poll(&p, 1, 100);
            } else if (!(r < 0 && errno == EINTR)) {
                return false;
            }
        }
        return true;
    }

    // What the port wrote, waiting at most `ms` for anything.
    std::string receive(int ms) {
        std::string out;
        pollfd p{master_, POLLIN, 0};
        // Timeout or poll error gives an empty string; otherwise it reads until nothing more is
        // available, without waiting again.
        if (poll(&p, 1, ms) <= 0) return out;
        char buf[4096];
        ssize_t r;
        while ((r = ::read(master_, buf, sizeof buf)) > 0)
            out.append(buf, static_cast<size_t>(r));
        return out;
    }

    // Closing early makes the slave side see a hang-up; -1 stops the destructor from closing
    // twice.
    void closeMaster() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }

  private:
    int master_ = -1;
    std::string slave_;
};
