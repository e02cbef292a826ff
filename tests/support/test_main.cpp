#include <gtest/gtest.h>
#include <cstdlib>

#include "tests/support/own_folders.h"

int main(int argc, char **argv) {
    // Windows and painting work without a display on the offscreen platform.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The user's own settings are never read or written by a test: each test
    // program gets a home and configuration folder of its own.
    if (!testsupport::useOwnUserFolders(argv[0])) return 1;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
