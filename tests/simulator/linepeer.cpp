/*
 * Acts as the test's own end of a serial line. It opens a path raw and non-blocking, frames
 * requests as 0x00 0x55 followed by the command, the argument and the data words, each high byte
 * first, and reads replies. Reads either wait for a count of bytes until a deadline, or take bytes
 * until the line has been quiet for a given time. exchange sends a request and then reads a
 * counted reply.
 */
#include "linepeer.h"

#include "ptypair.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace hxtest {

// Six header bytes come first, then two bytes per word. Command 0x0102 becomes 01 02, so n data
// words make 6 + 2n bytes.
Bytes requestBytes(std::uint16_t command, std::uint16_t argument, const Words15 &data) {
    Bytes bytes = {0x00,
                   0x55,
                   static_cast<std::uint8_t>(command >> 8),
                   static_cast<std::uint8_t>(command),
                   static_cast<std::uint8_t>(argument >> 8),
                   static_cast<std::uint8_t>(argument)};
    for (const auto word : data) {
        bytes.push_back(static_cast<std::uint8_t>(word >> 8));
        bytes.push_back(static_cast<std::uint8_t>(word));
    }
    return bytes;
}

// A word that would run past the end reads as 0. With 7 bytes, word 3 needs index 7, so it gives
// 0.
std::uint16_t wordAt(const Bytes &bytes, std::size_t word) {
    if (2 * word + 1 >= bytes.size()) return 0;
    return static_cast<std::uint16_t>(bytes[2 * word] << 8 | bytes[2 * word + 1]);
}

// If the open fails, fd_ stays negative. Raw mode keeps the line from translating any byte.
LinePeer::LinePeer(const std::string &path) {
    fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return;
    termios tio{};
    tcgetattr(fd_, &tio);
    cfmakeraw(&tio);
    tcsetattr(fd_, TCSANOW, &tio);
}

void LinePeer::setSpeed(int baud) {
    termios tio{};
    tcgetattr(fd_, &tio);
    const speed_t code = static_cast<speed_t>(hxsim::speedCodeOf(baud));
    cfsetispeed(&tio, code);
    cfsetospeed(&tio, code);
    tcsetattr(fd_, TCSANOW, &tio);
}

LinePeer::~LinePeer() {
    if (fd_ >= 0) ::close(fd_);
}

// Partial writes are continued. EAGAIN and EINTR are retried at once, and any other error ends the
// write without a report.
void LinePeer::write(const Bytes &bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n > 0)
            done += static_cast<std::size_t>(n);
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            return;
    }
}

void LinePeer::send(std::uint16_t command, std::uint16_t argument, const Words15 &data) {
    write(requestBytes(command, argument, data));
}

// Stops at count bytes or at the deadline. Each read asks for no more than is still missing, so
// any later bytes stay in the line. A poll that times out or fails loops back to recheck the time.
Bytes LinePeer::read(std::size_t count, std::chrono::milliseconds timeout) {
    Bytes bytes;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (bytes.size() < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        std::uint8_t buffer[512];
        const ssize_t n = ::read(fd_, buffer, std::min(sizeof buffer, count - bytes.size()));
        if (n > 0)
            bytes.insert(bytes.end(), buffer, buffer + n);
        else if (n == 0 || (errno != EAGAIN && errno != EINTR))
            break;
    }
    return bytes;
}

// Returns everything read once no byte arrives within quiet, or when poll or read fails.
Bytes LinePeer::readUntilQuiet(std::chrono::milliseconds quiet) {
    Bytes bytes;
    for (;;) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(quiet.count())) <= 0 || !(p.revents & POLLIN))
            return bytes;
        std::uint8_t buffer[512];
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0) return bytes;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
}

// The reply is read with read's declared default timeout.
Bytes LinePeer::exchange(std::uint16_t command, std::uint16_t argument, const Words15 &data,
                         std::size_t count) {
    send(command, argument, data);
    return read(count);
}

} // namespace hxtest
