// The program itself in a benchmark's process, started as the shell starts it.
#pragma once

#include "rawline.h"
#include "startup.h"

#include <csignal>
#include <cstdlib>
#include <string>

namespace bench {

// What a benchmark's process does first: a reader that went away does not end it, the panels
// paint offscreen unless the caller's environment says otherwise, and settings go to a scratch
// HOME. Returns that folder.
inline std::string PrepareProcess(const char *name) {
    std::signal(SIGPIPE, SIG_IGN);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return UseScratchHome(name);
}

// Start-up of the program (panels, settings, port, identification) under the process name
// `name`; 0 when it came up.
inline int StartProgram(const char *name) {
    // The toolkit's application object keeps references to argc and argv for its whole life.
    static int argc = 1;
    static std::string stored;
    static char *argv[] = {nullptr, nullptr};
    stored = name;
    argv[0] = stored.data();
    return StartScope(&argc, argv);
}

} // namespace bench
