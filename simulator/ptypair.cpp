/*
 * Opens and configures the pseudo-terminal that stands in for the cable, and maps baud rates to
 * termios speed codes in both directions through one table. Every failed step in openPtyPair goes
 * through fail(), which returns minus errno and closes whatever was already open.
 */
#include "ptypair.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace hxsim {

namespace {

int fail(PtyPair &pair) {
    // errno is read before closePtyPair, whose close calls may change it.
    const int error = errno;
    closePtyPair(pair);
    return -error;
}

} // namespace

namespace {

struct SpeedCode {
    int baud;
    speed_t code;
};
constexpr SpeedCode kSpeeds[] = {{9600, B9600},   {19200, B19200},   {38400, B38400},
                                 {57600, B57600}, {115200, B115200}, {230400, B230400}};

} // namespace

unsigned speedCodeOf(int baud) {
    for (const SpeedCode &s : kSpeeds)
        if (s.baud == baud) return s.code;
    // Rates missing from the table give B0, which openPtyPair takes as an instruction to leave the
    // speed untouched.
    return B0;
}

int lineSpeedOf(int fd) {
    termios tio{};
    if (tcgetattr(fd, &tio) != 0) return 0;
    const speed_t code = cfgetospeed(&tio);
    for (const SpeedCode &s : kSpeeds)
        if (s.code == code) return s.baud;
    return 0;
}

int openPtyPair(PtyPair &pair, int baud) {
    pair.master = posix_openpt(O_RDWR | O_NOCTTY);
    if (pair.master < 0 || grantpt(pair.master) != 0 || unlockpt(pair.master) != 0)
        return fail(pair);
    char name[128] = {};
    // The reentrant form writes into the local buffer rather than into shared static storage.
    if (ptsname_r(pair.master, name, sizeof name) != 0) return fail(pair);
    pair.slavePath = name;
    pair.slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (pair.slave < 0) return fail(pair);
    termios tio{};
    if (tcgetattr(pair.slave, &tio) != 0) return fail(pair);
    cfmakeraw(&tio);
    // A peer that never sets a speed talks at the sensor's.
    const speed_t speed = speedCodeOf(baud);
    if (speed != B0 && (cfsetispeed(&tio, speed) != 0 || cfsetospeed(&tio, speed) != 0))
        return fail(pair);
    if (tcsetattr(pair.slave, TCSANOW, &tio) != 0) return fail(pair);
    // Only the master end becomes non-blocking; the slave descriptor stays blocking, and both ends
    // end up close-on-exec.
    const int flags = fcntl(pair.master, F_GETFL);
    if (flags < 0 || fcntl(pair.master, F_SETFL, flags | O_NONBLOCK) != 0 ||
        fcntl(pair.master, F_SETFD, FD_CLOEXEC) != 0)
        return fail(pair);
    return 1;
}

void closePtyPair(PtyPair &pair) {
    if (pair.master >= 0) close(pair.master);
    if (pair.slave >= 0) close(pair.slave);
    pair.master = pair.slave = -1;
}

} // namespace hxsim
