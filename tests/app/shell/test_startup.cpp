// The application's start-up, its desk and the help panels of its commands.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/startup.h"
#include "layer/core/vyrwin.h"
#include "pf_system.h"
#include "pf_window.h"
#include "test_paths.h"

namespace fs = std::filesystem;

TEST(HelpIds, CommandsMapToTheirPanels) {
    struct Case {
        int16_t command, panel;
    } cases[] = {
        {23, 11001}, {41, 11013}, {30, 11012}, {36, 11018}, {69, 11201}, {64, 11203},
        {110, 11504}, {111, 11503}, {131, 11612}, {132, 11610}, {133, 11611}, {138, 11616},
        {102, 10001}, {0, 10001}, {-1, 10001}, {-32768, 10001}, {139, 10001},
    };
    for (const auto &c : cases) EXPECT_EQ(helpIdForCommand(c.command), c.panel) << c.command;
}

namespace {
std::vector<std::string> g_boxes;
int recordBox(const std::string &title, const std::string &text, const std::vector<std::string> &, int def) {
    g_boxes.push_back(title + "|" + text);
    return def;
}

// Runs the program's whole life in this process and ends it the way a user
// does: Exit, sent to the desk once a document window is active.
int runProgramAndExit(std::vector<std::string> args, bool *sawDocument) {
    std::atomic<bool> done{false};
    std::atomic<bool> saw{false};
    std::thread user([&] {
        for (int i = 0; i < 1000 && !done; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (vyrWinActive() || (vyrWinDesk() && vyrWinCount(1, -1, 1) > 0)) {
                saw = true;
                break;
            }
        }
        if (!done && vyrWinDesk()) vyrWinSendEvent(vyrWinDesk(), evCommand, 41, 0);
        else if (!done) pfPostQuit();
    });
    std::vector<char *> argv;
    for (auto &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int rc = zelkMain(static_cast<int>(args.size()), argv.data());
    done = true;
    user.join();
    *sawDocument = saw;
    return rc;
}
}  // namespace

TEST(Startup, OpensADocumentAndEndsOnExit) {
    pfSetMessageBoxHook(recordBox);
    g_boxes.clear();
    bool saw = false;
    EXPECT_EQ(runProgramAndExit({"zelk", "/no/such/file.ztf"}, &saw), 0);
    EXPECT_TRUE(saw) << "no document window was opened";
    EXPECT_TRUE(g_boxes.empty()) << g_boxes.front();
    EXPECT_EQ(vyrWinDesk(), nullptr);
    EXPECT_EQ(vyrWinCount(-1, -1, 0), 0);
}

TEST(Startup, MissingLibraryShowsTheStartupBoxAndEnds) {
    // A copy of the program alone in a folder has no resource library beside it.
    std::string dir = testpaths::scratchDir();
    fs::copy_file(testpaths::binDir() + "/zelk", dir + "/zelk");
    std::string cmd = "cd / && ZELK_MESSAGES=stderr QT_QPA_PLATFORM=offscreen '" + dir + "/zelk' 2>'" + dir +
                      "/err.txt'";
    int rc = std::system(cmd.c_str());
    EXPECT_EQ(WEXITSTATUS(rc), 0);
    std::string err = testpaths::readFile(dir + "/err.txt");
    EXPECT_NE(err.find("System initialization error:"), std::string::npos) << err;
    EXPECT_NE(err.find("The lib file is either missing or defective."), std::string::npos) << err;
}

TEST(Startup, CommandFileRunsFirstWithArgumentZero) {
    pfSetMessageBoxHook(recordBox);
    g_boxes.clear();
    std::string dir = testpaths::scratchDir();
    testpaths::writeFile(dir + "/hello.zcd", "/* */\nparse arg a\nsay 'hello' a\n");
    bool saw = false;
    EXPECT_EQ(runProgramAndExit({"zelk", dir + "/hello.zcd"}, &saw), 0);
    ASSERT_FALSE(g_boxes.empty());
    EXPECT_EQ(g_boxes.front(), "REXX SAY:|hello 0");
    EXPECT_TRUE(saw) << "the empty document still opens after a macro that opened none";
}
