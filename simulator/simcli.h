// Command line of hxms-sim.
#pragma once

#include "simoptions.h"

#include <string>

namespace hxsim {

struct CommandLine {
    Options options;
    bool help = false;
    bool version = false;
    bool verbose = false; // log every request on stderr
};

// Parses argv (without argv[0] handling beyond skipping it). Returns 1, or 0 with error set.
int parseCommandLine(int argc, const char *const *argv, CommandLine &out, std::string &error);

const char *usageText();

} // namespace hxsim
