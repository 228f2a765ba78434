// The program on a screen scaled by one and a half, as QT_SCALE_FACTOR=1.5 makes it: the
// scale must be set before the application object exists, so these tests run on their own.
#include "toolkit.h"

#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char **argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QT_SCALE_FACTOR", "1.5", 1);
    ::testing::InitGoogleTest(&argc, argv);
    if (InitToolkit(&argc, argv) < 0) return 1;
    return RUN_ALL_TESTS();
}
