// Finding an installation: the folder that holds both the log and the marker,
// found by a bounded walk that never enters links or dot folders, and the
// record of installations in the user's configuration folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "installer/search.h"
#include "tests/support/test_paths.h"

namespace fs = std::filesystem;
using testpaths::writeFile;

namespace {

struct Layout {
    const char *name;
    std::vector<std::string> files;                       // relative paths of plain files
    std::vector<std::pair<std::string, std::string>> links;  // link -> target (relative to root)
    const char *expected;                                 // folder found, relative; "" none
};

class SearchTreeTest : public ::testing::TestWithParam<Layout> {};

// Files are laid down before links, so a link's target is already there when the link is made. An
// empty expected string means no folder may be found: the test looks at its first character, and a
// NUL there selects the branch that wants 0.
TEST_P(SearchTreeTest, FindsOnlyAFolderHoldingBoth) {
    const Layout &l = GetParam();
    const std::string root = testpaths::scratchDir() + "/tree";
    for (const std::string &f : l.files) {
        fs::create_directories(fs::path(root + "/" + f).parent_path());
        writeFile(root + "/" + f, "x");
    }
    fs::create_directories(root);
    // Each link path and each target is taken relative to the root. create_symlink wants the
    // target first and the new link second, the reverse of how a row lists them.
    for (const auto &[link, target] : l.links) {
        fs::create_directories(fs::path(root + "/" + link).parent_path());
        fs::create_symlink(root + "/" + target, root + "/" + link);
    }
    SearchBudget budget;
    // The deepest row puts its pair five folders down, in 1/2/3/4/5, so a limit of 4 has to end
    // the walk before it. The other rows lie at most two folders deep.
    budget.maxDepth = 4;
    std::string found;
    const int r = searchTree(root, "ZELK.LOG", "zelk", 0, &budget, &found);
    if (*l.expected) {
        EXPECT_EQ(r, 1);
        EXPECT_EQ(found, root + "/" + l.expected);
    } else {
        EXPECT_EQ(r, 0) << found;
    }
}

// In LinkedFolderNeverEntered the same folder can be reached as outside and as in/link. Expecting
// outside proves that the real path is reported. Row names become test names, so they must be
// unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Layouts, SearchTreeTest,
    ::testing::Values(
        Layout{"BothDeep", {"a/other.txt", "tools/app/ZELK.LOG", "tools/app/zelk"}, {}, "tools/app"},
        Layout{"OnlyLogOrOnlyMarker", {"one/ZELK.LOG", "two/zelk"}, {}, ""},
        Layout{"OneOfThemPassedOverThenFound", {"one/ZELK.LOG", "two/ZELK.LOG", "two/zelk"}, {}, "two"},
        Layout{"NamesAreCaseSensitive", {"a/zelk.log", "a/zelk"}, {}, ""},
        Layout{"DotFolderNeverEntered", {".hidden/ZELK.LOG", ".hidden/zelk"}, {}, ""},
        Layout{"LinkedFolderNeverEntered", {"outside/ZELK.LOG", "outside/zelk"}, {{"in/link", "outside"}}, "outside"},
        Layout{"LinkedMarkerIsNoFile", {"a/ZELK.LOG", "real"}, {{"a/zelk", "real"}}, ""},
        Layout{"BeyondTheDepthLimit", {"1/2/3/4/5/ZELK.LOG", "1/2/3/4/5/zelk"}, {}, ""}),
    [](const auto &info) { return std::string(info.param.name); });

// The root holds nothing but the link, so a hit could only come through it. The link sits one
// level down, a depth the default budget reaches in BudgetEndsTheWalk, so depth does not explain
// the miss.
TEST(SearchTree, LinkIsNotFollowedEvenWhenTheTargetLiesOutside) {
    const std::string base = testpaths::scratchDir() + "/linkout";
    const std::string outside = base + "/outside", root = base + "/root";
    fs::create_directories(outside);
    fs::create_directories(root);
    writeFile(outside + "/ZELK.LOG", "ed\r\n");
    writeFile(outside + "/zelk", "x");
    fs::create_symlink(outside, root + "/jump");
    SearchBudget budget;
    std::string found;
    EXPECT_EQ(searchTree(root, "ZELK.LOG", "zelk", 0, &budget, &found), 0) << found;
}

TEST(SearchTree, WithoutMarkerNothingIsFound) {
    const std::string root = testpaths::scratchDir() + "/nomarker";
    fs::create_directories(root);
    writeFile(root + "/ZELK.LOG", "ed\r\n");
    SearchBudget budget;
    std::string found;
    EXPECT_EQ(searchTree(root, "ZELK.LOG", "", 0, &budget, &found), 0);
}

TEST(SearchTree, BudgetEndsTheWalk) {
    const std::string root = testpaths::scratchDir() + "/budget";
    for (int i = 0; i < 30; ++i) fs::create_directories(root + "/d" + std::to_string(i));
    // The pushed-last folder is searched first, so put the installation in the first listed one.
    writeFile(root + "/d0/ZELK.LOG", "ed\r\n");
    writeFile(root + "/d0/zelk", "x");
    SearchBudget small;
    // Three folders are allowed against thirty siblings. The second search, on the same tree with
    // a default budget, shows that the budget caused the miss and not the layout.
    small.foldersLeft = 3;
    std::string found;
    EXPECT_EQ(searchTree(root, "ZELK.LOG", "zelk", 0, &small, &found), 0);
    EXPECT_LE(small.foldersLeft, 0);
    // The walk counts down in the caller's budget, so a spent one cannot serve again and the
    // second search gets a new one.
    SearchBudget enough;
    EXPECT_EQ(searchTree(root, "ZELK.LOG", "zelk", 0, &enough, &found), 1);
    EXPECT_EQ(found, root + "/d0");
}

// The record lives in $XDG_CONFIG_HOME/zelk: each test gets its own.
class RecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        config = testpaths::scratchDir() + "/config-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(config);
        const char *old = std::getenv("XDG_CONFIG_HOME");
        // The value is copied before setenv runs, because setenv may invalidate the pointer getenv
        // returned. hadOld tells an unset variable from an empty one, and TearDown needs that to
        // restore the right state.
        saved = old ? old : "";
        hadOld = old != nullptr;
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    }
    void TearDown() override {
        if (hadOld) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
        else unsetenv("XDG_CONFIG_HOME");
    }
    std::string config, saved;
    bool hadOld = false;
};

TEST_F(RecordTest, RecordsOnceAndForgets) {
    EXPECT_TRUE(recordedInstallations().empty());
    EXPECT_EQ(recordInstallation("/opt/a"), 1);
    EXPECT_EQ(recordInstallation("/opt/b"), 1);
    // Recording a folder twice succeeds without a second entry, and the folder keeps its first
    // place in the list.
    EXPECT_EQ(recordInstallation("/opt/a"), 1);
    EXPECT_EQ(recordedInstallations(), (std::vector<std::string>{"/opt/a", "/opt/b"}));
    EXPECT_EQ(installRecordPath(), config + "/zelk/installations");
    EXPECT_EQ(forgetInstallation("/opt/a"), 1);
    EXPECT_EQ(recordedInstallations(), (std::vector<std::string>{"/opt/b"}));
}

TEST_F(RecordTest, RefusesFoldersThatAreNoTarget) {
    // The rows are an empty path, a relative one, the root itself, one that climbs with dots and
    // one with a control character.
    for (const char *bad : {"", "relative/x", "/", "/a/../etc", "/a/\x01"}) EXPECT_EQ(recordInstallation(bad), 0) << bad;
    EXPECT_TRUE(recordedInstallations().empty());
}

TEST_F(RecordTest, HostileRecordLinesArePassedOver) {
    recordInstallation("/opt/z");
    // This replaces the whole record, so /opt/z is gone. The repeated /opt/good counts once, and
    // the last line, which lacks its newline, is taken as cut off and dropped.
    writeFile(installRecordPath(),
              "/opt/good\nrelative\n/\n/x/../../etc\n" + std::string(5000, 'a') + "\n/opt/good\n/opt/cut");
    EXPECT_EQ(recordedInstallations(), (std::vector<std::string>{"/opt/good"}));
}

TEST_F(RecordTest, RecordedInstallationIsFoundFirst) {
    const std::string target = testpaths::scratchDir() + "/recorded/app";
    fs::create_directories(target);
    writeFile(target + "/ZELK.LOG", "ed\r\n");
    writeFile(target + "/zelk", "x");
    // This folder is never created. Recording it works all the same, so recording does not ask
    // whether a folder exists, and the search has to pass over this earlier entry.
    const std::string gone = testpaths::scratchDir() + "/recorded/gone";
    ASSERT_EQ(recordInstallation(gone.c_str()), 1);
    ASSERT_EQ(recordInstallation(target.c_str()), 1);
    // The buffer goes both ways: it brings in the log's file name and comes back with the folder,
    // so it needs room for a whole path.
    char name[4096] = "ZELK.LOG";
    ASSERT_EQ(searchDrives(name, sizeof name, "zelk"), 1);
    EXPECT_EQ(std::string(name), target);
    // A folder that no longer holds the marker is not taken for an installation.
    fs::remove(target + "/zelk");
    EXPECT_FALSE(holdsInstallation(target, "ZELK.LOG", "zelk"));
}

}  // namespace
