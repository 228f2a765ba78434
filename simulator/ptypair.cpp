#include "ptypair.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace hxsim {

namespace {

int fail(PtyPair &pair) {
    const int error = errno;
    closePtyPair(pair);
    return -error;
}

} // namespace

int openPtyPair(PtyPair &pair) {
    pair.master = posix_openpt(O_RDWR | O_NOCTTY);
    if (pair.master < 0 || grantpt(pair.master) != 0 || unlockpt(pair.master) != 0)
        return fail(pair);
    char name[128] = {};
    if (ptsname_r(pair.master, name, sizeof name) != 0) return fail(pair);
    pair.slavePath = name;
    pair.slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (pair.slave < 0) return fail(pair);
    termios tio{};
    if (tcgetattr(pair.slave, &tio) != 0) return fail(pair);
    cfmakeraw(&tio);
    if (tcsetattr(pair.slave, TCSANOW, &tio) != 0) return fail(pair);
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
