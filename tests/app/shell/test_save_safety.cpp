// The real program saving a large worksheet from a macro: killed in the middle
// of the save, it leaves the old file as it was and nothing beside it; under a
// file-size limit the save fails as on a full disk, said and answered, and the
// program lives on. A sparse drawing file claiming gigabytes opens under a
// memory limit of 200 MB: refused, said, the program still running.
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

TEST_F(SaveSafety, ASaveBeyondTheFileSizeLimitFailsAsOnAFullDisk) {
    const std::string script = testpaths::scratchDir() + "/limit.zcd";
    const std::string answer = testpaths::scratchDir() + "/answer.txt";
    testpaths::writeFile(script, macro("call lineout '" + answer + "', r\ncall lineout '" + answer +
                                       "'\ncall ZM_ENDPROG\n"));
    const std::string err = testpaths::scratchDir() + "/err.txt";
    // 4 MB: the worksheet's file is larger, the settings' much smaller.
    const std::string cmd = "cd / && ulimit -f 4096 && XDG_CONFIG_HOME='" + testpaths::scratchDir() +
                            "/config' ZELK_MESSAGES=stderr QT_QPA_PLATFORM=offscreen timeout -k 5 120 '" +
                            testpaths::binDir() + "/zelk' '" + script + "' 2>'" + err + "'";
    const int rc = std::system(("/bin/bash -c \"" + cmd + "\"").c_str());
    ASSERT_TRUE(WIFEXITED(rc)) << testpaths::readFile(err);
    EXPECT_NE(WEXITSTATUS(rc), 128 + SIGXFSZ) << "ended by the file-size signal\n" << testpaths::readFile(err);
    EXPECT_NE(WEXITSTATUS(rc), 124) << "did not end";
    EXPECT_EQ(testpaths::readFile(answer), "0\n") << testpaths::readFile(err);
    EXPECT_NE(testpaths::readFile(err).find("sheet.ztf cannot be written"), std::string::npos)
        << testpaths::readFile(err);
    EXPECT_EQ(testpaths::readFile(dir_ + "/sheet.ztf"), old_);
    EXPECT_EQ(testpaths::fileNames(dir_), (std::vector<std::string>{"data.csv", "sheet.ztf"}));
}

// The address sanitizer reserves terabytes of address space at start.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressLimitWorks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressLimitWorks = false;
#else
constexpr bool kAddressLimitWorks = true;
#endif
#else
constexpr bool kAddressLimitWorks = true;
#endif

TEST(SparseDrawing, OpenedUnderAMemoryLimitItIsRefusedAndSaid) {
    if (!kAddressLimitWorks) GTEST_SKIP() << "no address-space limit under the address sanitizer";
    const std::string dir = testpaths::scratchDir();
    const std::string path = dir + "/sparse.zgf";
    // Nearly 2 GiB, a few kilobytes on disk: the description chunk claims all of it.
    constexpr uint32_t kSize = (uint32_t{1} << 31) - 4096;
    std::string head = {'\x21', '\x15', '\x70', '\x07', '\x00', '\x03'};
    const uint32_t length = kSize - 10, count = kSize - 100;
    for (int shift = 24; shift >= 0; shift -= 8) head.push_back(static_cast<char>(length >> shift));
    for (int shift = 0; shift < 32; shift += 8) head.push_back(static_cast<char>(count >> shift));
    testpaths::writeFile(path, head);
    fs::resize_file(path, kSize);
    const std::string script = dir + "/open.zcd", answer = dir + "/answer.txt", err = dir + "/err.txt";
    testpaths::writeFile(script, "/* */\nsignal on syntax\ng = ZM_OPENGRAPH('" + path + "')\n"
                                 "syntax:\ncall lineout '" + answer + "', 'went on'\ncall lineout '" + answer + "'\n");
    const std::string cmd = "cd / && XDG_CONFIG_HOME='" + dir + "/config' ZELK_MESSAGES=stderr QT_QPA_PLATFORM=offscreen "
                            "prlimit --as=209715200 timeout -k 5 60 '" + testpaths::binDir() + "/zelk' '" + script +
                            "' 2>'" + err + "'";
    const int rc = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(rc)) << testpaths::readFile(err);
    EXPECT_NE(WEXITSTATUS(rc), 124) << "did not end";
    EXPECT_EQ(testpaths::readFile(answer), "went on\n") << testpaths::readFile(err);
    EXPECT_NE(testpaths::readFile(err).find("sparse.zgf cannot be read"), std::string::npos) << testpaths::readFile(err);
}

}  // namespace
