// HX-MS-Scope: service and visualisation program for the HX-MS laser-light measuring system.
#include "startup.h"
#include "toolkit.h"

#include <cstdio>
#include <cstring>

namespace {

// The id of the menu entry, icon and metainfo that the installation puts in place.
constexpr const char *kDesktopId = "org.hxms.Scope";

const char *const kUsage =
    "Usage: hx-ms-scope [--help | --version] [Qt options]\n"
    "Service and visualisation program for the HX-MS laser-light measuring system.\n"
    "\n"
    "  --help      this text\n"
    "  --version   print the version and exit\n"
    "\n"
    "Port mapping: ~/.config/hx-ms-scope/ports.ini; settings: ~/.config/hx-ms-scope/; files:\n"
    "~/HX-MS-Scope/. Ctrl+Shift+S saves the graph under the mouse (or the window) as PNG.\n"
    "See hx-ms-scope(1).\n";

// 1 when `name` is among the arguments. These two are answered before anything else starts,
// so they work without a display.
bool hasArgument(int argc, char **argv, const char *name) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], name) == 0) return true;
    return false;
}

} // namespace

int main(int argc, char **argv) {
    if (hasArgument(argc, argv, "--help")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (hasArgument(argc, argv, "--version")) {
        std::printf("hx-ms-scope %s\n", HX_VERSION);
        return 0;
    }
    SetToolkitDesktopName(kDesktopId);
    return RunScope(&argc, argv);
}
