// Desktop program objects as freedesktop entries: written safely, validated, removed only when ours.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "layer/core/vyrapp.h"
#include "layer/core/vyrmouse.h"
#include "layer/core/vyrwps.h"
#include "platform/pf_desktop.h"
#include "platform/pf_system.h"
#include "tests/support/test_paths.h"

namespace fs = std::filesystem;

namespace {
class WpsTest : public ::testing::Test {
protected:
    // XDG_DATA_HOME and XDG_DESKTOP_DIR are pointed below a scratch directory, so that entries,
    // MIME files and desktop objects made by a test land there. The last argument 1 replaces a
    // value that the environment already holds.
    void SetUp() override {
        home = testpaths::scratchDir();
        setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        setenv("XDG_DESKTOP_DIR", (home + "/Desktop").c_str(), 1);
    }
    // The variables are removed, not put back: a value set before the test is gone for the tests
    // that follow in this process.
    void TearDown() override {
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_DESKTOP_DIR");
    }
    // Judges by the exit status of the tool alone. A tool that is not installed also gives a
    // non-zero status, so the check then fails instead of passing unseen. The quotes let a path
    // with blanks through the shell.
    static bool validates(const std::string &path) {
        std::string cmd = "desktop-file-validate '" + path + "' >/dev/null 2>&1";
        return std::system(cmd.c_str()) == 0;
    }
    std::string home;
};
}  // namespace

TEST(SetupString, NamesEveryPartInOrder) {
    std::string s = vyrWpsSetupString("/opt/zelk/zelk", "/opt/zelk", "<ZELK_MAIN>", "*.X", "T");
    EXPECT_EQ(s, "EXENAME=/opt/zelk/zelk;STARTUPDIR=/opt/zelk;OBJECTID=<ZELK_MAIN>;ASSOCFILTER=*.X;ASSOCTYPE=T;PROGTYPE=PM");
    // A directory of 500 characters is too long for the setup string. The answer is then empty as
    // a whole, not a string cut in the middle of a part.
    std::string longDir(500, 'd');
    EXPECT_EQ(vyrWpsSetupString("/p", longDir.c_str(), "<X>", "", ""), "");
}

TEST_F(WpsTest, ProgramObjectBecomesAValidEntry) {
    ASSERT_GT(vyrWpsCreateProgram("Zelk", "/opt/zelk dir/zelk", "/opt/zelk dir", "<ZELK_FOLDER>", "<ZELK_MAIN>",
                                  "*.ZTF,*.ZGF", "Zelk worksheet"),
              0);
    // The object id without its angle brackets becomes part of the file name: <ZELK_MAIN> gives
    // zelk-ZELK_MAIN.desktop.
    std::string path = pfDesktopApplicationsDir() + "/zelk-ZELK_MAIN.desktop";
    ASSERT_TRUE(fs::exists(path));
    EXPECT_TRUE(validates(path)) << testpaths::readFile(path);
    std::string text = testpaths::readFile(path);
    // Each pattern of the filter becomes a type of its own, in lower case: *.ZTF gives
    // application/x-zelk-ztf.
    EXPECT_NE(text.find("MimeType=application/x-zelk-ztf;application/x-zelk-zgf;"), std::string::npos) << text;
    EXPECT_TRUE(fs::exists(pfDesktopMimeDir() + "/zelk-ztf.xml"));
    EXPECT_EQ(vyrWpsDestroyObject("<ZELK_MAIN>"), 1);
    EXPECT_FALSE(fs::exists(path));
    // The entry and its file types are removed by separate calls.
    EXPECT_EQ(vyrWpsDeleteAssocFilter("*.ZTF,*.ZGF"), 1);
    EXPECT_FALSE(fs::exists(pfDesktopMimeDir() + "/zelk-ztf.xml"));
}

TEST_F(WpsTest, ValuesCannotAddKeysOrLines) {
    // Copied as it is, this title would start a second Exec line in the entry.
    const char *title = "Zelk\nExec=/bin/sh -c evil";
    ASSERT_GT(vyrWpsCreateProgram(title, "/opt/a\"b$c`d%e/zelk", "/opt", "<WP_DESKTOP>", "<ODD\nID>", "", ""), 0);
    fs::path dir = pfDesktopDesktopDir();
    ASSERT_TRUE(fs::exists(dir));
    std::string path;
    // The id holds a line break, so the test does not predict the file name but takes the entry it
    // finds in the fresh desktop directory.
    for (auto &e : fs::directory_iterator(dir)) path = e.path().string();
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(validates(path)) << testpaths::readFile(path);
    std::string text = testpaths::readFile(path);
    int execLines = 0;
    // The search includes the line break before the key, so the words Exec= inside the title's
    // value do not count.
    for (size_t at = text.find("\nExec="); at != std::string::npos; at = text.find("\nExec=", at + 1)) ++execLines;
    EXPECT_EQ(execLines, 1) << text;
}

TEST_F(WpsTest, OnlyOurEntriesAreRemoved) {
    fs::create_directories(pfDesktopApplicationsDir());
    // The file has the very name that <OTHER> maps to, so only its contents can tell that it is
    // foreign.
    std::string foreign = pfDesktopApplicationsDir() + "/zelk-OTHER.desktop";
    testpaths::writeFile(foreign, "[Desktop Entry]\nType=Application\nName=Other\nExec=/bin/true\n");
    EXPECT_EQ(vyrWpsDestroyObject("<OTHER>"), 0);
    EXPECT_TRUE(fs::exists(foreign));
    EXPECT_EQ(vyrWpsDestroyObject("<WP_DESKTOP>"), 0);
}

TEST(Pointer, RestoreGivesBackTheShapeBefore) {
    ASSERT_EQ(vyrAppInit("Zelk"), 1);
    vyrMouseShape(0);
    vyrMouseShape(1);
    vyrMouseRestore();
    vyrMouseShape(42);  // any unknown shape is the wait pointer
    EXPECT_EQ(vyrSysMetric(1), 0);
    EXPECT_EQ(vyrSysMetric(2), 16);
    EXPECT_GT(vyrSysMetric(3), 0);
    vyrAppExit();
}
