// A timed run counted by the status lines it shows (one per request, sample or turn): how many,
// and the time and this process's CPU at the first and the last one counted.
#pragma once

#include "childsim.h"

namespace bench {

struct CountWindow {
    double length = 0.0; // seconds the run should last after its first line
    int count = 0;
    double firstTime = 0.0, lastTime = 0.0;
    double firstCpu = 0.0, lastCpu = 0.0;

    // Counts a line shown at `now`; true once the run has lasted its length.
    bool tick(double now) {
        const double cpu = CpuSeconds();
        if (count++ == 0) {
            firstTime = now;
            firstCpu = cpu;
        }
        lastTime = now;
        lastCpu = cpu;
        return now - firstTime >= length;
    }
};

} // namespace bench
