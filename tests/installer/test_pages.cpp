// The installer's pages driven through the layer: the script's texts on the
// choice page, the target check, a start that fails and leaves the page
// usable, and a window that is closed or destroyed while its worker runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "installer/inslog.h"
#include "platform/pf_system.h"
#include "resources/install_ids.h"
#include "tests/installer/test_pages_support.h"

namespace fs = std::filesystem;
using namespace pagetest;
using testpaths::readFile;
using testpaths::writeFile;

namespace {

// The smallest script the pages accept: a name, a version, a marker, two copies and the closing ed
// line. The double blanks in the vn line are deliberate, since ChoicePageShowsTheScriptsTexts
// expects them unchanged on the page. One test also replaces the text "sf prog", so that spelling
// has to occur here.
const char *kScript =
    "vn Zelk  for  tests\r\n"
    "vv 2.5 beta\r\n"
    "sf prog\r\n"
    "cp y prog prog\r\n"
    "cp y data*.bin *.*\r\n"
    "ed\r\n";

// A source folder with a script, the text file, the help file and a few files.
std::string makeSource(const std::string &name, const std::string &script = kScript, int dataFiles = 3) {
    // The folder lies beside the per-test scratch folder, not in it, so each test passes a name of
    // its own. dataFiles sets how many files of 1000 bytes the script's data*.bin line finds; the
    // tests that act on a running worker pass 200 to keep it busy long enough.
    const std::string dir = testpaths::scratchDir() + "/" + name;
    fs::create_directories(dir);
    writeFile(dir + "/ZELK.INS", script);
    writeFile(dir + "/README.TXT", "Read me first.\n");
    writeFile(dir + "/INSTALL.HLP", readFile(testpaths::binDir() + "/ZELKOS2.HLP"));
    writeFile(dir + "/prog", "program");
    for (int i = 0; i < dataFiles; ++i) writeFile(dir + "/data" + std::to_string(i) + ".bin", std::string(1000, 'd'));
    return dir;
}

// Gives each test its own scratch folder and home. Sessions are locals of the test bodies, so
// their destructors wait for the workers before the members here put the old environment back.
class PagesTest : public ::testing::Test {
protected:
    // Boxes is one object for the whole process, so answers left by an earlier test would still
    // match if it were not reset here.
    void SetUp() override {
        Boxes::get().reset();
        // For a parameterized test the name holds a slash, as in ChecksAndCreates/Existing, so
        // this can be two folder levels deep; create_directories makes both.
        scratch = testpaths::scratchDir() + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(scratch + "/home");
        // The default target is derived from HOME. Without this redirection the tests would work
        // in the real home of whoever runs them.
        home = std::make_unique<EnvVar>("HOME", scratch + "/home");
        config = std::make_unique<EnvVar>("XDG_CONFIG_HOME", scratch + "/config");
        data = std::make_unique<EnvVar>("XDG_DATA_HOME", scratch + "/data");
    }
    std::string scratch;
    std::unique_ptr<EnvVar> home, config, data;
};

// The fields are filled by openInstaller itself, so they can be read without running the loop. The
// marker is the word after sf, and the default target is .local/opt/zelk below the redirected
// HOME.
TEST_F(PagesTest, ChoicePageShowsTheScriptsTexts) {
    Session s;
    ASSERT_TRUE(s.start(makeSource("texts")));
    VyrWindow *w = openInstaller();
    ASSERT_NE(w, nullptr);
    InstallContext *c = installerContext(w);
    EXPECT_EQ(text(&c->choiceForm, kChoiceName), "Zelk  for  tests");
    EXPECT_EQ(text(&c->choiceForm, kChoiceVersion), "2.5 beta");
    EXPECT_EQ(text(&c->choiceForm, kChoiceStatus), "");
    char marker[kInsLineSize];
    findMarkerName(c, marker);
    EXPECT_STREQ(marker, "prog");
    EXPECT_EQ(std::string(c->target), scratch + "/home/.local/opt/zelk");
    vyrWinDelete(w);
}

// Without an ed line the script counts as cut short. openInstaller then returns null instead of a
// window, and the alert names the script file.
TEST_F(PagesTest, ScriptWithoutEndRefusesToStart) {
    Session s;
    ASSERT_TRUE(s.start(makeSource("noend", "vn X\r\ncp y prog prog\r\n")));
    EXPECT_EQ(openInstaller(), nullptr);
    EXPECT_TRUE(Boxes::get().saw("ZELK.INS"));
}

// One typed target with what checkTargetPath must return (1 usable, 0 refused) and what must be on
// disk afterwards.
struct TargetCase {
    const char *name;
    std::string typed;          // relative to the scratch folder unless it starts with '!'
    // 1 agrees to create the missing folders, 0 declines. It has no effect in cases where the
    // question is not asked.
    int answerCreate;           // the answer to the question about a missing parent
    int expected;
    // Relative to the scratch folder, like typed without its mark.
    std::vector<std::string> made;  // folders that must exist afterwards
    const char *alert;          // part of the alert text, "" for none
};

class TargetTest : public PagesTest, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(TargetTest, ChecksAndCreates) {
    const TargetCase &t = GetParam();
    Session s;
    ASSERT_TRUE(s.start(makeSource("target")));
    fs::create_directories(scratch + "/app");
    writeFile(scratch + "/app/keep", "k");
    writeFile(scratch + "/file", "f");
    // Matched by text, so only boxes that contain these words get this answer; others return their
    // default button.
    Boxes::get().answer("does not exist", t.answerCreate);
    InstallContext c{};
    // The mark lets a case pass a path exactly as typed: "!/" becomes "/", while "app/new" becomes
    // a full path below scratch.
    const std::string typed = t.typed[0] == '!' ? t.typed.substr(1) : scratch + "/" + t.typed;
    std::snprintf(c.target, sizeof c.target, "%s", typed.c_str());
    EXPECT_EQ(checkTargetPath(&c), t.expected);
    for (const std::string &m : t.made) EXPECT_TRUE(fs::is_directory(scratch + "/" + m)) << m;
    // Whatever the outcome, the contents of a folder that already exists must be left alone.
    EXPECT_EQ(readFile(scratch + "/app/keep"), "k");
    if (*t.alert) {
        EXPECT_TRUE(Boxes::get().saw(t.alert)) << t.alert;
    }
    // Declining must leave nothing half made: for app/sub/dir not even the first missing level,
    // app/sub, may appear.
    if (!t.expected && t.answerCreate == 0) {
        EXPECT_FALSE(fs::exists(scratch + "/app/sub"));
    }
}

// The question depends on the parent, not on the target: app/new is made without asking because
// app exists, while app/sub/dir/leaf asks first as app/sub/dir is missing. DotDot is refused
// although app/../app leads to an existing folder, so the spelling alone decides. The last
// argument names the tests after their cases.
INSTANTIATE_TEST_SUITE_P(
    Cases, TargetTest,
    ::testing::Values(
        TargetCase{"Existing", "app", 1, 1, {"app"}, ""},
        TargetCase{"NewUnderExisting", "app/new", 1, 1, {"app/new"}, ""},
        TargetCase{"MissingParentsCreated", "app/sub/dir/leaf", 1, 1, {"app/sub", "app/sub/dir", "app/sub/dir/leaf"},
                   "does not exist"},
        TargetCase{"MissingParentsRefused", "app/sub/dir", 0, 0, {}, "does not exist"},
        TargetCase{"Relative", "!relative/path", 1, 0, {}, "full path"},
        TargetCase{"Root", "!/", 1, 0, {}, "cannot be used"},
        TargetCase{"DotDot", "app/../app", 1, 0, {}, "cannot be used"},
        TargetCase{"FileInTheWay", "file/sub", 1, 0, {}, "cannot be used"},
        TargetCase{"FileIsTheTarget", "file", 1, 0, {}, "cannot be used"}),
    [](const auto &info) { return std::string(info.param.name); });

// Click New, type the target, press Start; then `after` runs once the worker was started.
void startRun(const std::string &target, std::function<void(InstallContext *)> after) {
    // The context is static because the first step captures nothing, and the steps are built
    // before the window exists. It is filled in before the loop starts, so no step sees it null.
    // Each step posts its click first and queues its successor second, so the click is handled
    // before the next step runs. A failed assertion in here returns only to the calling test,
    // which goes on.
    steps().clear();
    static InstallContext *context = nullptr;
    steps().push_back([] { pfTestPostClick(context->choiceForm.clientWindow, kChoiceNew); queueStep(1); });
    steps().push_back([target] {
        vyrObjSetText(&context->optionsForm, kOptTarget, target.c_str());
        pfTestPostClick(context->optionsForm.clientWindow, kOptStart);
        queueStep(2);
    });
    steps().push_back([after] { after(context); });
    VyrWindow *w = openInstaller();
    ASSERT_NE(w, nullptr);
    context = installerContext(w);
    queueStep(0);
    vyrAppRun();
}

// Update has to search for an existing installation. When none is found and the user agrees, the
// options page opens for a new one with the default target.
TEST_F(PagesTest, UpdateWithoutInstallationOffersANewOne) {
    // A marker no other folder on this machine holds.
    const std::string marker = "marker-" + std::to_string(pfProcessId()) + "-" + std::to_string(std::rand());
    std::string script = kScript;
    // The 7 is the length of "sf prog". Only the marker changes; the cp line still copies prog, so
    // the source folder stays valid.
    script.replace(script.find("sf prog"), 7, "sf " + marker);
    Session s;
    ASSERT_TRUE(s.start(makeSource("noinstall", script)));
    Boxes::get().answer("No installation of Zelk was found", 1);
    static InstallContext *context = nullptr;
    bool checked = false;
    steps().clear();
    steps().push_back([] {
        pfTestPostClick(context->choiceForm.clientWindow, kChoiceUpdate);
        queueStep(1);
    });
    steps().push_back([&] {
        // Agreeing clears the update flag, so the run that follows is an ordinary installation,
        // although the page still carries the title expected below.
        EXPECT_EQ(context->update, 0);
        EXPECT_EQ(text(&context->optionsForm, kOptTarget), scratch + "/home/.local/opt/zelk");
        EXPECT_EQ(text(&context->optionsForm, kOptTitle), vyrGetString(kInsTextUpdateTitle));
        EXPECT_EQ(text(&context->choiceForm, kChoiceStatus), "");
        checked = true;
        vyrAppQuit();
    });
    VyrWindow *w = openInstaller();
    ASSERT_NE(w, nullptr);
    context = installerContext(w);
    queueStep(0);
    vyrAppRun();
    // Guards against a loop that ends before the second step, which would skip the expectations
    // inside it unnoticed.
    EXPECT_TRUE(checked);
    EXPECT_TRUE(Boxes::get().saw("no folder holds ZELK.LOG"));
}

// The log is opened before anything is copied, so a start that fails there must leave no prog in
// the target. The step runs right after the Start click was handled and must already find no
// worker, the controls enabled and the exit button with its normal text.
TEST_F(PagesTest, FailedStartIsShownAndThePageCanBeUsedAgain) {
    Session s;
    ASSERT_TRUE(s.start(makeSource("failstart")));
    const std::string target = scratch + "/target";
    // A folder where the log belongs: the log cannot be opened.
    fs::create_directories(target + "/ZELK.LOG");
    bool checked = false;
    startRun(target, [&](InstallContext *c) {
        EXPECT_FALSE(installerRunning(c));
        EXPECT_TRUE(pfCtlEnabled(c->optionsForm.clientWindow, kOptStart));
        EXPECT_TRUE(pfCtlEnabled(c->optionsForm.clientWindow, kOptTarget));
        EXPECT_EQ(text(&c->optionsForm, kOptExit), vyrGetString(kInsTextExit));
        checked = true;
        vyrAppQuit();
    });
    EXPECT_TRUE(checked);
    EXPECT_TRUE(Boxes::get().saw("could not be completed"));
    EXPECT_FALSE(Boxes::get().saw("has been installed"));
    EXPECT_FALSE(fs::exists(target + "/prog"));
}

// Closing does not take effect at once: the answer 0 sets the abort request, and vyrWinClose
// returns 0 to keep the window. The step never calls vyrAppQuit, so startRun returns only when the
// installer itself ends the loop.
TEST_F(PagesTest, ClosingDuringARunAsksAndWaitsForTheWorker) {
    Session s;
    ASSERT_TRUE(s.start(makeSource("closerun", kScript, 200)));
    const std::string target = scratch + "/target";
    Boxes::get().answer("stop the installation", 0);
    bool refused = false;
    startRun(target, [&](InstallContext *c) {
        ASSERT_TRUE(installerRunning(c));
        refused = vyrWinClose(c->window) == 0;
        EXPECT_TRUE(installAbortRequested(c));
    });
    EXPECT_TRUE(refused) << "the window stays while its worker runs";
    EXPECT_TRUE(Boxes::get().saw("stop the installation"));
    EXPECT_FALSE(Boxes::get().saw("has been installed"));
    // The run stopped at a line: its log ends and names what it made.
    const std::string log = readFile(target + "/ZELK.LOG");
    EXPECT_NE(log.find("ed\r\n"), std::string::npos);
}

// After evDestroy the worker may still need the context, so the window must not free it. The step
// therefore leaves c alone once the event is sent.
TEST_F(PagesTest, WindowDestroyedDuringARunLeavesTheContextToTheWorker) {
    Session s;
    ASSERT_TRUE(s.start(makeSource("destroyrun", kScript, 200)));
    const std::string target = scratch + "/target";
    startRun(target, [&](InstallContext *c) {
        ASSERT_TRUE(installerRunning(c));
        // As the system would when it takes the window away regardless.
        installerWindowEvent(c->window, evDestroy, 0, 0);
        vyrAppQuit();
    });
    // The session's end waits for the worker; under the sanitizers any use of freed memory shows.
    installerWaitForWorkers();
    EXPECT_TRUE(fs::exists(target + "/ZELK.LOG"));
}

}  // namespace
