// The real program with no one to answer: a batch run of a command file
// ends by itself with a status that tells whether its macro failed, keeps
// only what the macro saved, and a signal ends a running program at once.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "tests/app/shell/zelk_process.h"
#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;  // the exit status; 124 when timeout had to end it
    std::string err;
};

class Unattended : public ::testing::Test {
protected:
    void SetUp() override { dir_ = testpaths::scratchDir(); }

    // The program on a command file, messages on standard error, no display;
    // or, with `noDisplay`, started where there is no display at all.
    Outcome runMacro(const std::string &name, const std::string &macro, bool noDisplay = false) {
        testpaths::writeFile(dir_ + "/" + name, macro);
        const std::string how = noDisplay ? "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u ZELK_MESSAGES "
                                          : "ZELK_MESSAGES=stderr QT_QPA_PLATFORM=offscreen ";
        const std::string cmd = "cd / && XDG_CONFIG_HOME='" + dir_ + "/config' " + how +
                                "timeout -k 5 60 '" + testpaths::binDir() + "/zelk' '" + dir_ + "/" + name + "' 2>'" +
                                dir_ + "/err.txt'";
        const int rc = std::system(cmd.c_str());
        Outcome r;
        r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
        r.err = testpaths::readFile(dir_ + "/err.txt");
        return r;
    }

    std::string dir_;
};

constexpr const char kSaveQuestion[] = "has changes that are not saved";

TEST_F(Unattended, AMacroWhoseOpenFailsEndsTheRunWithAFailure) {
    const Outcome r = runMacro("fails.zcd",
                           "/* */\n"
                           "w = ZM_OPENTAB()\n"
                           "call ZM_WRITECELL w, 1, 1, 'filled'\n"
                           "call ZM_SETCOLTYP w, 'XL', 1\n"  /* a change the save question asks about */
                           "v = ZM_OPENTAB('" + dir_ + "/missing.ztf')\n"
                           "say 'not reached'\n");
    ASSERT_NE(r.status, 124) << "the program did not end by itself\n" << r.err;
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("ZM_OPENTAB"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("not reached"), std::string::npos) << r.err;
    // The filled worksheet was asked about, and nothing was saved for it.
    EXPECT_NE(r.err.find(kSaveQuestion), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("-> Don't save"), std::string::npos) << r.err;
    for (const auto &e : fs::directory_iterator(dir_)) {
        const std::string f = e.path().filename().string();
        EXPECT_TRUE(f == "fails.zcd" || f == "err.txt" || f == "config") << f;
    }
}

TEST_F(Unattended, EndProgWithAFilledWorksheetKeepsOnlyWhatTheMacroSaved) {
    const Outcome r = runMacro("ends.zcd",
                           "/* */\n"
                           "w = ZM_OPENTAB()\n"
                           "call ZM_WRITECELL w, 1, 1, 'kept'\n"
                           "if ZM_SAVETAB(w, '" + dir_ + "/saved.ztf') <> 1 then exit 1\n"
                           "call ZM_WRITECELL w, 2, 1, 'typed after the save'\n"
                           "call ZM_SETCOLTYP w, 'YL', 1\n"
                           "call ZM_ENDPROG\n");
    ASSERT_NE(r.status, 124) << "the program did not end by itself\n" << r.err;
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(kSaveQuestion), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("-> Don't save"), std::string::npos) << r.err;
    const std::string saved = testpaths::readFile(dir_ + "/saved.ztf");
    EXPECT_NE(saved.find("kept"), std::string::npos);
    EXPECT_EQ(saved.find("typed after the save"), std::string::npos);
    // The settings were written at the end as at every normal end.
    EXPECT_TRUE(fs::exists(dir_ + "/config/zelk/ZELK.CFG"));
}

TEST_F(Unattended, AMacroWithoutEndProgStillEndsTheRun) {
    const Outcome r = runMacro("plain.zcd", "/* */\nsay 'done'\n");
    ASSERT_NE(r.status, 124) << "the program did not end by itself\n" << r.err;
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("done"), std::string::npos) << r.err;
}

TEST_F(Unattended, WithoutADisplayNoOneIsAskedEither) {
    const Outcome r = runMacro("nodisplay.zcd",
                               "/* */\n"
                               "w = ZM_OPENTAB()\n"
                               "call ZM_SETCOLTYP w, 'XL', 1\n"
                               "say 'filled'\n",
                               true);
    ASSERT_NE(r.status, 124) << "the program did not end by itself\n" << r.err;
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("-> Don't save"), std::string::npos) << r.err;
}

TEST_F(Unattended, ASyntaxErrorIsAFailedRun) {
    const Outcome r = runMacro("broken.zcd", "/* */\nif then\n");
    ASSERT_NE(r.status, 124) << r.err;
    EXPECT_EQ(r.status, 1) << r.err;
}

// A file named on the command line by a path longer than the program can
// hold is said so, not passed over in silence.
TEST_F(Unattended, APathTooLongOnTheCommandLineIsSaidSo) {
    const std::string folder = dir_ + "/" + std::string(200, 'd');
    fs::create_directory(folder);
    const std::string sheet = folder + "/" + std::string(296 - folder.size() - 5, 'n') + ".ztf";
    ASSERT_EQ(sheet.size(), 296u);
    testpaths::writeFile(sheet, "");
    testpaths::writeFile(dir_ + "/end.zcd", "/* */\nsay 'ran'\n");
    const zelkprocess::Outcome r = zelkprocess::runCommandFile(dir_, dir_ + "/end.zcd", 60, "'" + sheet + "' ");
    ASSERT_NE(r.status, 124) << r.err;
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("The name " + sheet + " is too long"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("at most 255 characters"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("SAY:: ran"), std::string::npos) << r.err;
}

// Whether the process catches SIGTERM yet (its handler is in place).
bool catchesTerm(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1;
    return false;
}

using zelkprocess::spawnZelk;

// Sends SIGTERM and waits a second for the end; -1 when the program had to be killed.
int terminate(pid_t pid) { return zelkprocess::signalAndWait(pid, SIGTERM); }

TEST_F(Unattended, TermEndsARunningProgramAtOnceAfterWritingTheSettings) {
    const std::string err = dir_ + "/err.txt";
    const pid_t pid = spawnZelk({}, {"XDG_CONFIG_HOME=" + dir_ + "/config", "QT_QPA_PLATFORM=offscreen",
                                     "ZELK_MESSAGES=stderr"},
                                err);
    ASSERT_GT(pid, 0);

    // The program waits in its loop with an empty worksheet, for no one.
    const auto start = std::chrono::steady_clock::now();
    while (!catchesTerm(pid) && std::chrono::steady_clock::now() - start < std::chrono::seconds(60))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(catchesTerm(pid));
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the program ended before it was asked to";
    status = terminate(pid);
    ASSERT_NE(status, -1) << "the program did not end within a second of SIGTERM\n" << testpaths::readFile(err);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself, not by the program";
    EXPECT_EQ(WEXITSTATUS(status), 0) << testpaths::readFile(err);
    EXPECT_TRUE(fs::exists(dir_ + "/config/zelk/ZELK.CFG"));
}

// A person's program that ran a macro, or runs one still, ends on SIGTERM as
// any other: the interpreter's own catching of the signal must not keep it
// alive, nor leave it showing the macro's error to no one.
TEST_F(Unattended, TermEndsTheProgramDuringAndAfterAMacro) {
    struct Case {
        const char *what;
        const char *body;  // after the line that tells the test the macro runs
    };
    const Case cases[] = {
        {"after a macro that ended", "x = 1\n"},
        {"during a macro that runs on", "do forever\n  x = 1\nend\n"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string mark = dir_ + "/running" + std::to_string(++n);
        const std::string macro = dir_ + "/m" + std::to_string(n) + ".zcd";
        testpaths::writeFile(macro, "/* */\ncall lineout '" + mark + "', 'yes'\ncall lineout '" + mark + "'\n" +
                                        c.body);
        const std::string err = dir_ + "/err" + std::to_string(n) + ".txt";
        // A display that shows nothing but waits for answers as a person's would.
        const pid_t pid = spawnZelk({macro}, {"XDG_CONFIG_HOME=" + dir_ + "/config", "QT_QPA_PLATFORM=offscreen"}, err);
        ASSERT_GT(pid, 0);
        const auto start = std::chrono::steady_clock::now();
        while (!fs::exists(mark) && std::chrono::steady_clock::now() - start < std::chrono::seconds(60))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(fs::exists(mark)) << testpaths::readFile(err);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the program ended before it was asked to";
        status = terminate(pid);
        ASSERT_NE(status, -1) << "the program did not end within a second of SIGTERM\n" << testpaths::readFile(err);
        EXPECT_TRUE(WIFEXITED(status)) << "ended by the signal itself, not by the program";
    }
}

}  // namespace
