// "zelk data.ztf": the program opens the worksheet named on its command line.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/startup.h"
#include "app/worksheet/tabledoc.h"
#include "app/worksheet/tablefile.h"
#include "layer/core/vyrwin.h"
#include "platform/pf_form.h"
#include "platform/pf_system.h"
#include "tests/support/boxes.h"
#include "tests/support/test_paths.h"

namespace {

using testsupport::boxTexts;

// Filled in by checkAndExit on the program's thread. The second thread reads only the atomic flag;
// the plain fields are read after both have finished. A titled of -1 means that no window was
// looked at.
struct Seen {
    std::string path;
    bool found = false;
    int titled = -1;
    std::string cell;
    std::atomic<bool> checked{false};
};

// On the program's own thread, which alone may look at its windows: once
// the worksheet is up, what it holds, then Exit.
void checkAndExit(void *argument) {
    auto *seen = static_cast<Seen *>(argument);
    // Calls arrive every 10 ms, from before the desk exists; one that comes too early does nothing
    // and leaves the work to the next, and one that comes after the check must not send Exit
    // twice.
    if (seen->checked || !vyrWinDesk() || vyrWinCount(1, kTableWindowClass, 1) == 0) return;
    if (VyrWindow *w = findTableByFileName(seen->path.c_str())) {
        seen->found = true;
        seen->titled = tableDocOf(w)->titled;
        seen->cell = getCell(w, 1, 1);
    }
    seen->checked = true;
    vyrWinSendEvent(vyrWinDesk(), evCommand, 41, 0);
}

}  // namespace

TEST(StartupFile, AWorksheetNamedOnTheCommandLineIsOpened) {
    testsupport::BoxRecorder boxes;
    const std::string dir = testpaths::scratchDir();
    Seen seen;
    seen.path = dir + "/data.ztf";
    std::filesystem::copy_file(testpaths::sourceDir() + "/fuzz/corpus/ztf_reader/small.ztf", seen.path);

    std::atomic<bool> done{false};
    std::thread user([&] {
        // At least ten seconds of tries; then the program is told to quit, so that a worksheet
        // that never opens fails the test instead of hanging it.
        for (int i = 0; i < 1000 && !done; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (seen.checked) return;
            pfTestPostCall(checkAndExit, &seen);
        }
        if (!done) pfPostQuit();
    });
    std::vector<std::string> args = {"zelk", seen.path};
    std::vector<char *> argv;
    for (auto &a : args) argv.push_back(a.data());
    // argv ends in a null pointer that argc does not count. The pointers lead into args, which
    // must stay unchanged meanwhile.
    argv.push_back(nullptr);
    EXPECT_EQ(zelkMain(static_cast<int>(args.size()), argv.data()), 0);
    done = true;
    // Joined before the first ASSERT, since returning with a thread still joinable would end the
    // whole process.
    user.join();

    ASSERT_TRUE(seen.checked) << "no worksheet window came up";
    EXPECT_TRUE(seen.found);
    EXPECT_EQ(seen.titled, 1);
    EXPECT_EQ(seen.cell, "1.5");
    EXPECT_TRUE(boxTexts().empty()) << boxTexts().front();
}
