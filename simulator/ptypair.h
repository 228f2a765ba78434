// A pseudo-terminal pair standing in for the serial cable.
#pragma once

#include <string>

namespace hxsim {

struct PtyPair {
    int master = -1;       // the sensor's end, non-blocking
    int slave = -1;        // our own descriptor of the program's end, kept open so that the
                           // program may close and reopen the path without a hang-up
    std::string slavePath; // e.g. /dev/pts/7
};

// Opens a pair in raw mode (no echo, no line editing, 8 bits). Returns 1 or -errno.
int openPtyPair(PtyPair &pair);
void closePtyPair(PtyPair &pair);

} // namespace hxsim
