// The drawing tests share one application object and one set of panels, as the program does.
// HOME and the settings folder point into a temporary folder first.
#include "startup.h"
#include "toolkit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

int main(int argc, char **argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    char tmpl[] = "/tmp/hx-draw-XXXXXX";
    const char *home = mkdtemp(tmpl);
    if (!home) return 1;
    setenv("HOME", home, 1);
    setenv("XDG_CONFIG_HOME", (std::string(home) + "/config").c_str(), 1);
    ::testing::InitGoogleTest(&argc, argv);
    if (InitToolkit(&argc, argv) < 0 || LoadAllPanels() < 0) return 1;
    const int result = RUN_ALL_TESTS();
    DiscardAllPanels();
    std::system((std::string("rm -rf ") + home).c_str());
    return result;
}
