// The real program saving a large worksheet from a macro: killed in the middle
// of the save, it leaves the old file as it was and nothing beside it.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/test_paths.h"

extern char **environ;

namespace {

namespace fs = std::filesystem;

class SaveSafety : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = testpaths::scratchDir() + "/work";
        fs::create_directories(dir_);
        // Some 20 MB of cells: the save takes long enough to be caught in it.
        std::string csv;
        std::mt19937 random(7);
        std::uniform_int_distribution<int> value(0, 999999);
        char line[160];
        for (int l = 0; l < 200000; ++l) {
            int n = 0;
            for (int c = 0; c < 10; ++c)
                n += std::snprintf(line + n, sizeof line - n, c ? ",%d.%03d" : "%d.%03d", value(random), value(random) % 1000);
            csv.append(line, static_cast<size_t>(n)).push_back('\n');
        }
        testpaths::writeFile(dir_ + "/data.csv", csv);
        // The old file: any bytes of the user's, which a failed save must keep.
        old_ = std::string("the worksheet as it was saved before\n") + std::string(100000, 'o');
        testpaths::writeFile(dir_ + "/sheet.ztf", old_);
    }

    std::string macro(const std::string &after) const {
        return "/* */\n"
               "w = ZM_OPENTAB('" + dir_ + "/data.csv', 1)\n"
               "if w = '' | w = 0 then exit 2\n"
               "r = ZM_SAVETAB(w, '" + dir_ + "/sheet.ztf')\n" +
               after;
    }

    std::string dir_, old_;
};

// The files this process has open under the folder, by their names.
std::vector<std::string> openFilesUnder(pid_t pid, const std::string &dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code e;
        const std::string to = fs::read_symlink(it->path(), e).string();
        if (!e && to.rfind(dir + "/", 0) == 0) names.push_back(to);
    }
    return names;
}

TEST_F(SaveSafety, AKillDuringASaveKeepsTheOldFileAndLeavesNothingBeside) {
    const std::string script = testpaths::scratchDir() + "/save.zcd";
    // After the save the macro waits to be ended; the test ends it sooner.
    testpaths::writeFile(script, macro("do forever\n  x = 1\nend\n"));
    const std::string zelk = testpaths::binDir() + "/zelk";
    std::vector<std::string> env = {"XDG_CONFIG_HOME=" + testpaths::scratchDir() + "/config",
                                    "QT_QPA_PLATFORM=offscreen", "ZELK_MESSAGES=stderr"};
    for (char **e = environ; *e; ++e) {
        const std::string v = *e;
        if (v.rfind("XDG_CONFIG_HOME=", 0) && v.rfind("QT_QPA_PLATFORM=", 0) && v.rfind("ZELK_MESSAGES=", 0))
            env.push_back(v);
    }
    std::vector<char *> envp, argv;
    for (auto &v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string arg0 = zelk, arg1 = script;
    argv = {arg0.data(), arg1.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, zelk.c_str(), nullptr, nullptr, argv.data(), envp.data()), 0);

    // The save is under way once the program holds a new file in the folder:
    // the data file is read and closed before.
    bool seen = false;
    const auto start = std::chrono::steady_clock::now();
    while (!seen && std::chrono::steady_clock::now() - start < std::chrono::seconds(120)) {
        for (const std::string &name : openFilesUnder(pid, dir_))
            if (name != dir_ + "/data.csv") seen = true;
        if (!seen) std::this_thread::sleep_for(std::chrono::microseconds(300));
        int status;
        if (waitpid(pid, &status, WNOHANG) == pid) break;
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    ASSERT_TRUE(seen) << "the save was not seen under way";
    EXPECT_EQ(testpaths::readFile(dir_ + "/sheet.ztf"), old_);
    EXPECT_EQ(testpaths::fileNames(dir_), (std::vector<std::string>{"data.csv", "sheet.ztf"}));
}

}  // namespace
