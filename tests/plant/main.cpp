// The plant tests with the program share one application object, as the program does.
#include "toolkit.h"

#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char **argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    if (InitToolkit(&argc, argv) < 0) return 1;
    return RUN_ALL_TESTS();
}
