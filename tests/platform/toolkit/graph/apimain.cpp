// The graph calls are tested on a loaded panel, with the QApplication made by InitToolkit as
// the program makes it.
#include "TkGraphTestPanels.h"
#include "toolkit.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char **argv) {
    // Test discovery runs the program without the test environment; no display is needed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    if (InitToolkit(&argc, argv) < 0 || RegisterTkGraphTestPanels() < 0) return 1;
    const int rc = RUN_ALL_TESTS();
    // The application object lives until here; ending it lets Qt release the font
    // configuration, which the leak checker of sanitizer builds would report otherwise.
    delete QCoreApplication::instance();
    return rc;
}
