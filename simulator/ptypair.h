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

// Opens a pair in raw mode (no echo, no line editing, 8 bits) at `baud` bits per second.
// Returns 1 or -errno.
int openPtyPair(PtyPair &pair, int baud = 19200);
void closePtyPair(PtyPair &pair);

// The speed the program's end of the line is set to (bits per second; 0 when unknown).
// A pseudo-terminal carries bytes at any speed, but the speed set on it tells at which rate
// a real UART on the program's side would send.
int lineSpeedOf(int fd);
// termios speed constant of a baud rate (B0 for rates the line does not know).
unsigned speedCodeOf(int baud);

} // namespace hxsim
