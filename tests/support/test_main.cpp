#include <gtest/gtest.h>
#include <cstdlib>

int main(int argc, char **argv) {
    // Windows and painting work without a display on the offscreen platform.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
