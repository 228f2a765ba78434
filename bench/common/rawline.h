// Pieces the program benchmarks share besides the forked simulator: a scratch HOME, and the
// minimal loop on the raw line that tells what the line and the machine allow at best.
#pragma once

#include "utility.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace bench {

inline constexpr int RawFrameBytes = 36;

// Start-up reads and writes settings (and the recorder its file): keep them away from the
// operator's own. Returns the scratch folder.
inline std::string UseScratchHome(const char *name) {
    std::string tmpl = std::string("/tmp/bench-") + name + "-XXXXXX";
    const char *home = mkdtemp(tmpl.data());
    if (!home) return "/tmp";
    setenv("HOME", home, 1);
    setenv("XDG_CONFIG_HOME", (std::string(home) + "/config").c_str(), 1);
    return home;
}

// The line's terminal in raw mode at `baud`, not blocking; -1 when it cannot be opened. The
// speed matters even on the simulator's pseudo-terminal: it hears only what arrives at its
// own rate, and the terminal keeps whatever rate the program set last.
inline int OpenRawLine(const std::string &path, long baud) {
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    termios tio{};
    tcgetattr(fd, &tio);
    cfmakeraw(&tio);
    const speed_t speed = baud == 9600     ? B9600
                          : baud == 38400  ? B38400
                          : baud == 57600  ? B57600
                          : baud == 115200 ? B115200
                                           : B19200;
    cfsetispeed(&tio, speed);
    cfsetospeed(&tio, speed);
    tcsetattr(fd, TCSANOW, &tio);
    return fd;
}

// Reads exactly `count` bytes, waiting at most 2 s for each chunk.
inline bool ReadExactly(int fd, unsigned char *buf, int count) {
    int got = 0;
    while (got < count) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 2000) <= 0) return false;
        const ssize_t n = read(fd, buf + got, static_cast<size_t>(count - got));
        if (n > 0)
            got += static_cast<int>(n);
        else if (n == 0 || (errno != EAGAIN && errno != EINTR))
            return false;
    }
    return true;
}

// Writes one request and reads its whole answer of `answerBytes` (at most 256).
inline bool RawExchange(int fd, const unsigned char *request, int answerBytes) {
    unsigned char answer[256];
    return write(fd, request, RawFrameBytes) == RawFrameBytes &&
           ReadExactly(fd, answer, answerBytes);
}

// Requests `command` with zero words, each answer read in full before the next request: the
// best a program can do on this line with blocking reads and nothing else to look after.
// Exchanges per second.
inline double MinimalLoopRate(const std::string &path, long baud, double seconds,
                              unsigned char command) {
    const int fd = OpenRawLine(path, baud);
    if (fd < 0) return 0.0;
    const unsigned char request[RawFrameBytes] = {0x00, 0x55, 0x00, command};
    int done = 0;
    const double start = Timer();
    while (Timer() - start < seconds && RawExchange(fd, request, RawFrameBytes))
        ++done;
    const double elapsed = Timer() - start;
    close(fd);
    return elapsed > 0 ? done / elapsed : 0.0;
}

} // namespace bench
