// Running install scripts into a scratch target, the log they leave, and its
// replay by the removal; hostile script and log lines that must stay inside
// the target.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "resources/install_ids.h"
#include "tests/installer/ins_support.h"
#include "installer/inslog.h"
#include "installer/insscript.h"
#include "tests/support/test_paths.h"
#include "layer/core/vyralert.h"
#include "installer/zipextract.h"

namespace fs = std::filesystem;
using namespace instest;
using testpaths::readFile;
using testpaths::writeFile;

namespace {

// What the engine told the pages.
struct Recorder {
    // Guards every field below, because the installer may call from its own thread while the test
    // reads. It is not recursive, so code that already holds it must read the fields directly and
    // not through ends().
    std::mutex lock;
    // Signalled by recEnd alone; a test that waits here must wait for an entry in `ends`, not for
    // a text or a poll.
    std::condition_variable changed;
    std::vector<std::pair<int16_t, std::string>> texts;
    // Parallel to `texts`: recText adds one entry to each, so waits[i] belongs to texts[i].
    std::vector<int16_t> waits;
    std::vector<int32_t> ends;
    std::vector<std::string> statuses;
    int polls = 0;
    // Hook a test may set to act at a poll, for instance to ask for an abort. Set it before the
    // run starts, since recPoll copies it during the run.
    std::function<void()> onPoll;
};

// Counts the poll and then runs the test's hook on the installer's thread, so a hook that blocks
// holds the installer at exactly this point.
void recPoll(void *user) {
    auto *r = static_cast<Recorder *>(user);
    std::function<void()> hook;
    {
        std::lock_guard<std::mutex> g(r->lock);
        ++r->polls;
        // The hook is copied under the lock and called after it is released. Called inside, a hook
        // that waits would keep the lock from the test's thread, and one that calls ends() would
        // deadlock.
        hook = r->onPoll;
    }
    if (hook) hook();
}

// The text is copied into a string, so the record does not depend on how long the caller keeps its
// buffer.
void recText(void *user, int16_t object, const char *text, int16_t wait) {
    auto *r = static_cast<Recorder *>(user);
    std::lock_guard<std::mutex> g(r->lock);
    r->texts.emplace_back(object, text);
    r->waits.push_back(wait);
}

// Stores the event before notifying, both under the lock, so a waiter that checks `ends` cannot
// miss it.
void recEnd(void *user, int32_t event) {
    auto *r = static_cast<Recorder *>(user);
    std::lock_guard<std::mutex> g(r->lock);
    r->ends.push_back(event);
    r->changed.notify_all();
}

// Keeps empty texts too; a test that wants just the visible messages has to filter them out.
void recStatus(void *user, const char *text) {
    auto *r = static_cast<Recorder *>(user);
    std::lock_guard<std::mutex> g(r->lock);
    r->statuses.emplace_back(text);
}

// Makes bytes that deflate can hardly shorten, the same on every run because the seed is fixed. A
// zip made from 9000 of them is therefore still far longer than 500 bytes, and cutting it there
// lands inside the compressed data.
std::string noiseFor(size_t size) {
    std::string s(size, '\0');
    uint32_t x = 7;
    for (auto &c : s) {
        // Unsigned arithmetic wraps at 32 bits by definition, so no overflow check is needed.
        x = x * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat after short
        // periods, which would make the data compressible.
        c = static_cast<char>(x >> 24);
    }
    return s;
}

// Builds the text a log should have. Every line gets its end, the last one too: {"md A", "ed"}
// gives "md A\r\ned\r\n".
std::string crlf(const std::vector<std::string> &lines) {
    std::string s;
    for (auto &l : lines) s += l + "\r\n";
    return s;
}

// Gives each test a source, a target and an outside folder under one scratch root, and an
// InstallContext wired to the recorder. A test writes its files, calls run() or drives the steps
// itself, then compares alerts, log and folder snapshots.
class Install : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(capture.ready()) << "the installer's test library did not load";
        fs::create_directories(source);
        fs::create_directories(target);
        // Lies beside the target, so that "../outside" in a script or log line names a real folder
        // and an escape would show in its snapshot.
        fs::create_directories(outside);
        // Desktop entries go to folders of the test's own.
        setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        // The desktop folder is not created here, so a test can tell from its absence that no
        // desktop object was made. setenv acts on the whole process, and each test sets both
        // variables again for its own root.
        setenv("XDG_DESKTOP_DIR", (root + "/desktop").c_str(), 1);
        // snprintf bounds the copy by the context's fixed buffer and ends it with a zero.
        std::snprintf(ctx.source, sizeof ctx.source, "%s", source.c_str());
        std::snprintf(ctx.target, sizeof ctx.target, "%s", target.c_str());
        ctx.report = &report;
    }
    void TearDown() override {
        // Also runs after a failed ASSERT has left a test half way, when the log may still be open
        // and the lines still held. After a complete run there is nothing left to release, so
        // these calls have to accept a closed log and empty arrays.
        installLogClose(&ctx);
        vyrArrayFree(&ctx.lines);
        vyrArrayFree(&ctx.oldLog);
    }

    // Loads the script and runs it on this thread with a fresh log.
    ::testing::AssertionResult run(const std::string &script) {
        if (insSplitLines(&ctx.lines, script.data(), script.size(), 0) != 1)
            return ::testing::AssertionFailure() << "the script does not read";
        if (!installLogOpen(&ctx)) return ::testing::AssertionFailure() << "the log does not open";
        // Called directly, not started as a thread: when it returns the run is over, and the test
        // can read log, files and alerts without waiting.
        installThread(&ctx);
        // Success means only that the script was read and the log opened. A run that ends with an
        // alert also comes here, so the tests check ids() and log() themselves.
        return ::testing::AssertionSuccess();
    }
    // Reads the target's log and replays it as a removal. The result is expected to be 1 even when
    // single entries are refused; those show as alerts. A failed ASSERT leaves this helper but not
    // the calling test.
    void remove() {
        ASSERT_EQ(readLogLines(&ctx.oldLog, logPath().c_str()), 1);
        EXPECT_EQ(uninstallFromLog(&ctx), 1);
        vyrArrayFree(&ctx.oldLog);
    }
    std::string logPath() const { return target + "/ZELK.LOG"; }
    std::string log() const { return readFile(logPath()); }
    std::vector<uint32_t> ids() const { return capture.ids(); }
    // Returns a copy made under the lock, so the caller may compare it while a worker is still
    // running.
    std::vector<int32_t> ends() {
        std::lock_guard<std::mutex> g(rec.lock);
        return rec.ends;
    }

    AlertCapture capture;
    // Members are initialised in the order they are declared. The folders below are built from
    // `root`, and `report` takes the address of `rec`, so both must stay ahead of their users.
    std::string root = testpaths::scratchDir();
    std::string source = root + "/source";
    std::string target = root + "/target";
    std::string outside = root + "/outside";
    Recorder rec;
    // The first value comes back to each callback as `user`, which is how the plain functions
    // above find this test's recorder.
    InstallReport report{&rec, recPoll, recText, recEnd, recStatus};
    InstallContext ctx{};
};

}  // namespace

// Runs nearly every command once, then removes the result. The exact log in the middle is the link
// between both halves, because the removal knows only what the log says.
TEST_F(Install, AScriptInstallsAndItsLogRemovesExactlyThat) {
    ASSERT_TRUE(haveProgram("zip")) << "Info-ZIP zip is missing: run scripts/install-deps";
    writeFile(source + "/APP.DLL", "app library");
    writeFile(source + "/B.DLL", "second library");
    writeFile(source + "/README.TXT", "read me");
    writeFile(source + "/ZELK.EXE", "program");
    writeFile(source + "/NOTES.TXT", "only with a coprocessor");
    writeFile(source + "/DATA.SRC", std::string(100000, 'd') + "end");
    ASSERT_EQ(shell("cd " + source + " && zip -q data.zip DATA.SRC"), 0);
    // Stands for a file the installer never touched: it must outlive the removal, and it is what
    // keeps the target folder from being removed.
    writeFile(target + "/USER.TXT", "the user's own");

    // Three cases to follow here: "*.dll" in lower case has to find APP.DLL and B.DLL; "README.TXT
    // DOC.ME" takes the name from the source and the extension from the line, giving README.ME;
    // and "if FPU" is false, so NOTES.TXT is skipped while FPULESS is made.
    ASSERT_TRUE(run("vn Zelk 1.0\n"
                    "vv Version 1.0\n"
                    "sf ZELK.EXE\n"
                    "sp 1000\n"
                    "md DLL\n"
                    "cp n *.dll DLL/*.*\n"
                    "cp y README.TXT DOC.ME\n"
                    "cp n ZELK.EXE ZELK.EXE\n"
                    "cc y data.zip DATA.TXT\n"
                    "if FPU\n"
                    "cp y NOTES.TXT NOTES.TXT\n"
                    "ef\n"
                    "if NOT FPU\n"
                    "md FPULESS\n"
                    "ef\n"
                    "mo x ZELK.EXE Zelk <WP_DESKTOP> <ZELK_MAIN> *.AB1,*.AB2 Zelk_Type\n"
                    "dl ZELK.CFG\n"
                    "ed\n"));
    EXPECT_EQ(ids(), std::vector<uint32_t>{kInsAlertInstalled}) << idsText(ids());
    EXPECT_TRUE(capture.others().empty());
    EXPECT_EQ(ends(), std::vector<int32_t>{evInstallDone});
    EXPECT_EQ(ctx.lines.count, 0) << "the lines are freed at the end";
    // The log holds results, not script text. The wildcard line became one line per file, the cc
    // line is logged as cp with the name data.TXT, and vn, vv, sf, sp, if and ef leave no trace.
    EXPECT_EQ(log(), crlf({"md DLL", "cp n /APP.DLL DLL/APP.DLL", "cp n /B.DLL DLL/B.DLL", "cp y /README.TXT README.ME",
                           "cp n /ZELK.EXE ZELK.EXE", "cp y /data.zip data.TXT", "md FPULESS",
                           "mo x ZELK.EXE Zelk <WP_DESKTOP> <ZELK_MAIN> *.AB1,*.AB2 Zelk_Type", "dl ZELK.CFG", "ed"}));
    const auto installed = snapshot(target);
    // data.TXT has the unpacked content of DATA.SRC: its name comes from the zip file, not from
    // the member inside.
    EXPECT_EQ(installed, (std::map<std::string, std::string>{
                             {"DLL", "<dir>"},
                             {"DLL/APP.DLL", "app library"},
                             {"DLL/B.DLL", "second library"},
                             {"FPULESS", "<dir>"},
                             {"README.ME", "read me"},
                             {"USER.TXT", "the user's own"},
                             {"ZELK.EXE", "program"},
                             {"ZELK.LOG", log()},
                             {"data.TXT", readFile(source + "/DATA.SRC")},
                         }));
    // The pages saw each file while it was copied, and the labels around each copy line.
    {
        // Held for the whole block since `rec.texts` is read directly; calling ends() in here
        // would deadlock.
        std::lock_guard<std::mutex> g(rec.lock);
        auto has = [&](int16_t object, const std::string &text) {
            return std::find(rec.texts.begin(), rec.texts.end(), std::make_pair(object, text)) != rec.texts.end();
        };
        EXPECT_TRUE(has(kInsObjCopyFrom, source + "/README.TXT"));
        EXPECT_TRUE(has(kInsObjCopyTo, target + "/README.ME"));
        using Text = std::pair<int16_t, std::string>;
        // Four copy lines ran out of five, NOTES.TXT being skipped. The wildcard line counts once
        // although it copied two files, so the labels are set per line and not per file.
        EXPECT_EQ(std::count(rec.texts.begin(), rec.texts.end(), Text(kInsObjCopyFromLabel, "Copy from:")), 4);
        EXPECT_EQ(std::count(rec.texts.begin(), rec.texts.end(), Text(kInsObjCopyToLabel, "")), 4);
        EXPECT_EQ(rec.texts.back(), Text(kInsObjCopyToLabel, ""));
        EXPECT_EQ(rec.waits.back(), 0) << "the closing texts are posted";
        // The script has 18 lines, and a poll comes before each line is carried out, so fewer
        // polls would mean lines at which an abort goes unnoticed.
        EXPECT_GE(rec.polls, 18);
    }

    // The desktop object was made, and goes with the removal.
    EXPECT_EQ(names(root + "/desktop").size(), 1u);

    // The program wrote its configuration meanwhile; the removal takes it too.
    writeFile(target + "/ZELK.CFG", "settings");
    // Drops the alert of the installation, so that what is counted below comes from the removal
    // alone.
    capture.clear();
    remove();
    // ZELK.LOG is gone as well: the removal deletes the log it worked from.
    EXPECT_EQ(snapshot(target), (std::map<std::string, std::string>{{"USER.TXT", "the user's own"}}));
    ASSERT_EQ(capture.alerts().size(), 1u) << idsText(ids());
    EXPECT_EQ(capture.alerts()[0].id, kInsAlertCannotRemove) << "the user's file keeps the target";
    EXPECT_EQ(capture.alerts()[0].args, std::vector<std::string>{target});
    // Empty status texts are left out, so the list below holds just the messages a user would
    // read.
    std::vector<std::string> shown;
    for (auto &s : rec.statuses)
        if (!s.empty()) shown.push_back(s);
    // The log is replayed from its end to its start. That order matters for folders: DLL was
    // logged before its files, so it comes up last, when it is empty and can be removed.
    EXPECT_EQ(shown, (std::vector<std::string>{"Removing ZELK.CFG", "Removing FPULESS", "Removing data.TXT",
                                                "Removing ZELK.EXE", "Removing README.ME", "Removing DLL/B.DLL",
                                                "Removing DLL/APP.DLL", "Removing DLL"}));
    EXPECT_TRUE(names(root + "/desktop").empty());
}

// The letter after cp decides who owns a file that was there already: with n it is left alone and
// not logged, with y it is replaced, logged and later removed.
TEST_F(Install, FilesThatWereThereBeforeAreNotTheInstallersUnlessReplaced) {
    writeFile(source + "/README.TXT", "new text");
    writeFile(source + "/LICENSE.TXT", "license");
    writeFile(target + "/README.TXT", "the user's readme");
    writeFile(target + "/LICENSE.TXT", "old license");
    fs::create_directory(target + "/DOC");
    writeFile(target + "/DOC/NOTE.TXT", "the user's note");
    ASSERT_TRUE(run("md DOC\ncp n README.TXT README.TXT\ncp y LICENSE.TXT LICENSE.TXT\ned\n"));
    EXPECT_EQ(ids(), std::vector<uint32_t>{kInsAlertInstalled});
    EXPECT_EQ(readFile(target + "/README.TXT"), "the user's readme");
    EXPECT_EQ(readFile(target + "/LICENSE.TXT"), "license");
    // The folder and the file left alone are not logged; the replaced file is.
    EXPECT_EQ(log(), crlf({"cp y /LICENSE.TXT LICENSE.TXT", "ed"}));
    capture.clear();
    remove();
    // LICENSE.TXT is gone although the user had one, because replacing it made it the installer's.
    // DOC was not logged since it existed before, so the removal does not even try it.
    EXPECT_EQ(snapshot(target), (std::map<std::string, std::string>{{"DOC", "<dir>"},
                                                                    {"DOC/NOTE.TXT", "the user's note"},
                                                                    {"README.TXT", "the user's readme"}}));
    EXPECT_EQ(ids(), std::vector<uint32_t>{kInsAlertCannotRemove});
}

// Installs once, changes files on both sides and runs again with `update` set, so the second log
// has to be the first one continued.
TEST_F(Install, AnUpdateKeepsTheOldLogAndLogsOnlyWhatIsNew) {
    writeFile(source + "/APP.DLL", "app 1");
    writeFile(source + "/README.TXT", "readme 1");
    ASSERT_TRUE(run("md DLL\ncp n *.DLL DLL/*.*\ncp y README.TXT README.TXT\ndl ZELK.CFG\ned\n"));
    const std::string first = log();
    // A second name for the same file on disk. If the update wrote into the old log in place, the
    // change would show through this name; if it writes a new file and renames it over the old
    // one, this one keeps the first text.
    fs::create_hard_link(logPath(), root + "/first.log");
    writeFile(target + "/DLL/APP.DLL", "patched by the user");

    writeFile(source + "/APP.DLL", "app 2");
    writeFile(source + "/C.DLL", "new library");
    writeFile(source + "/README.TXT", "readme 2");
    capture.clear();
    ctx.update = 1;
    ASSERT_TRUE(run("sp 1\nmd DLL\nmd NEW\ncp n *.DLL DLL/*.*\ncp y README.TXT README.TXT\nmo x Z T L I F T\ndl OTHER.CFG\ned\n"));
    EXPECT_EQ(ids(), std::vector<uint32_t>{kInsAlertUpdated}) << idsText(ids());
    // The first run's lines stand first and in their order, without their "ed"; then comes the
    // file that is new, C.DLL, and a fresh "ed". README.TXT was copied again but already has its
    // line, so it gets no second one.
    EXPECT_EQ(log(), crlf({"md DLL", "cp n /APP.DLL DLL/APP.DLL", "cp y /README.TXT README.TXT", "dl ZELK.CFG",
                           "cp n /C.DLL DLL/C.DLL", "ed"}));
    // The line says n, so even an update leaves a file that is there; README.TXT has y and is
    // replaced.
    EXPECT_EQ(readFile(target + "/DLL/APP.DLL"), "patched by the user");
    EXPECT_EQ(readFile(target + "/DLL/C.DLL"), "new library");
    EXPECT_EQ(readFile(target + "/README.TXT"), "readme 2");
    EXPECT_TRUE(fs::is_directory(target + "/NEW"));
    // The new log took the old one's place by a rename; the old file was never written.
    EXPECT_EQ(readFile(root + "/first.log"), first);
    // Also shows that no temporary log is left beside the real one.
    EXPECT_EQ(names(target), (std::vector<std::string>{"DLL", "NEW", "README.TXT", "ZELK.LOG"}));
}

// The old log ends inside a line and has no "ed". Only lines with a line end count, so the update
// keeps the first two, drops the unfinished "cp n /B.DLL DL" and closes the log properly.
TEST_F(Install, AnUpdateOfARunCutShortKeepsItsLastLine) {
    writeFile(logPath(), "md DLL\r\ncp n /A.DLL DLL/A.DLL\r\ncp n /B.DLL DL");
    ctx.update = 1;
    ASSERT_TRUE(run("ed\n"));
    EXPECT_EQ(log(), crlf({"md DLL", "cp n /A.DLL DLL/A.DLL", "ed"}));
    EXPECT_EQ(ids(), std::vector<uint32_t>{kInsAlertUpdated});
}

// Opening must fail with an alert, and before anything is touched, whenever the log's place holds
// something that is not a readable log.
TEST_F(Install, TheLogOpensOnlyOverALogOrNothing) {
    struct Case {
        const char *why;
        std::function<void()> prepare;
        int16_t update;
        uint32_t alert;
    } cases[] = {
        {"an update without a log", [] {}, 1, kInsAlertCannotOpenFile},
        {"a folder in the log's place", [&] { fs::create_directory(logPath()); }, 0, kInsAlertCannotOpenFile},
        {"a link in the log's place", [&] { fs::create_symlink(outside + "/log", logPath()); }, 0, kInsAlertCannotOpenFile},
        {"a log with a line too long", [&] { writeFile(logPath(), std::string(600, 'x') + "\r\ned\r\n"); }, 0,
         kInsAlertCannotReadFile},
        {"no target folder", [&] { fs::remove_all(target); }, 0, kInsAlertCannotOpenFile},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // Each case leaves something different in the target, or no target at all, so it is built
        // anew. remove_all deletes a link itself and not what it points to.
        fs::remove_all(target);
        fs::create_directories(target);
        c.prepare();
        // Taken of the whole root and not just the target, so a log written through the link into
        // the outside folder would be noticed too.
        const auto before = snapshot(root);
        capture.clear();
        ctx.update = c.update;
        EXPECT_EQ(installLogOpen(&ctx), 0);
        EXPECT_EQ(ids(), std::vector<uint32_t>{c.alert}) << idsText(ids());
        EXPECT_EQ(snapshot(root), before) << "nothing is changed";
        EXPECT_EQ(ctx.log.open, 0);
    }
}

TEST_F(Install, AScriptOfOnlyEd) {
    ASSERT_TRUE(run("ed\n"));
    EXPECT_EQ(log(), "ed\r\n");
    EXPECT_EQ(ids(), std::vector<uint32_t>{kInsAlertInstalled});
    EXPECT_EQ(ends(), std::vector<int32_t>{evInstallDone});
}

// Three conditions are opened before the first ef. Each can only narrow the one before: A and B
// are made, C is not. The single ef then ends all three, so D is made; if it ended just the
// innermost, this would still hold, but "if X" shows that a new condition starts from scratch
// afterwards.
TEST_F(Install, ConditionsNarrowAndEfEndsThemAll) {
    ASSERT_TRUE(run("if NOT FPU\nmd A\nif NOT OTHER\nmd B\nif FPU\nmd C\nef\nmd D\nif X\nmd E\nef\n"
                    "if NOT X\nmd F\ned\n"));
    EXPECT_EQ(log(), crlf({"md A", "md B", "md D", "md F", "ed"}));
}

TEST_F(Install, AnAbortBetweenLinesEndsTheRunWithItsLog) {
    // Polls come before the lines, so the second one falls between "md A" and "md B": A is done, B
    // is not. The hook may read `polls` without the lock because run() works on this very thread.
    rec.onPoll = [this] {
        if (rec.polls == 2) installRequestAbort(&ctx);
    };
    ASSERT_TRUE(run("md A\nmd B\ned\n"));
    // An aborted run still gets its "ed", so the folder already made can be removed through the
    // log. It ends without an alert but with the same event as a full run.
    EXPECT_EQ(log(), crlf({"md A", "ed"}));
    EXPECT_FALSE(fs::exists(target + "/B"));
    EXPECT_TRUE(ids().empty()) << idsText(ids());
    EXPECT_EQ(ends(), std::vector<int32_t>{evInstallDone});
    EXPECT_EQ(ctx.lines.count, 0);
}

TEST_F(Install, TooLittleSpaceAsksAndMayStop) {
    // Free space that cannot be told counts as none.
    const std::string missing = root + "/gone";
    for (int answer : {1, 0}) {
        SCOPED_TRACE(answer);
        capture.clear();
        // Answer 1 stops the run and answer 0 goes on, as the two branches below show.
        capture.answer(kInsAlertLowSpace, answer);
        {
            std::lock_guard<std::mutex> g(rec.lock);
            rec.ends.clear();
        }
        const std::string script = "sp 5000\ned\n";
        ASSERT_EQ(insSplitLines(&ctx.lines, script.data(), script.size(), 0), 1);
        // The log needs a real target to open in, so the target is right for this one call and is
        // then pointed at a folder that does not exist, where the free space cannot be found out.
        // The next round has to set it back first.
        std::snprintf(ctx.target, sizeof ctx.target, "%s", target.c_str());
        ASSERT_EQ(installLogOpen(&ctx), 1);
        std::snprintf(ctx.target, sizeof ctx.target, "%s", missing.c_str());
        installThread(&ctx);
        ASSERT_FALSE(capture.alerts().empty());
        EXPECT_EQ(capture.alerts()[0].id, kInsAlertLowSpace);
        // The arguments are the target, the free space and the space needed; "sp 5000" is shown as
        // 5.
        EXPECT_EQ(capture.alerts()[0].args, (std::vector<std::string>{missing, "0", "5"}));
        if (answer == 1) {
            EXPECT_EQ(ends(), std::vector<int32_t>{evInstallStopped});
            EXPECT_EQ(ctx.lines.count, 2) << "the lines stay for another Start";
            EXPECT_EQ(log(), "") << "a stopped run leaves its log without ed";
            EXPECT_EQ(ctx.log.open, 0);
        } else {
            EXPECT_EQ(ends(), std::vector<int32_t>{evInstallDone});
            EXPECT_EQ(ids(), (std::vector<uint32_t>{kInsAlertLowSpace, kInsAlertInstalled}));
            EXPECT_EQ(log(), "ed\r\n");
        }
        // After a stop the two lines are still held, and the next round splits its script into the
        // same array.
        vyrArrayFree(&ctx.lines);
    }
}

// Each case puts one failing line before "md AFTER". If AFTER is missing, the run ended at the
// failure; if it is there, the line was no failure.
TEST_F(Install, FailedCommandsEndTheRunWithTheirAlert) {
    writeFile(source + "/A.TXT", "a");
    writeFile(source + "/NOTZIP.ZIP", "plain text, no zip");
    std::string noise(5000, '\0');
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 7919u) >> 3 ^ i);
    ZipMember member{.data = noise};
    // The cut leaves the header and the start of the data, so the file looks like a zip until the
    // data runs out. That is reported as a read failure and not as a bad zip.
    writeFile(source + "/CUT.ZIP", zipBytes(member).substr(0, 100));
    struct Case {
        const char *line;
        std::vector<uint32_t> alerts;
        std::string log;
    } cases[] = {
        {"md MISSING/SUB", {kInsAlertFailed}, "ed\r\n"},
        {"cp y NONE.TXT NONE.TXT", {kInsAlertCannotRead}, "ed\r\n"},
        // The name comes from the source, the extension from the line.
        {"cc y NOTZIP.ZIP OUT.TXT", {kInsAlertBadZip}, crlf({"cp y /NOTZIP.ZIP NOTZIP.TXT", "ed"})},
        {"cc y CUT.ZIP OUT.TXT", {kInsAlertCannotRead}, crlf({"cp y /CUT.ZIP CUT.TXT", "ed"})},
        {"cp y A.TXT NOFOLDER/A.TXT", {kAlertCannotOpen, kInsAlertCannotCopy}, crlf({"cp y /A.TXT NOFOLDER/A.TXT", "ed"})},
        {"dc DISK2 Insert the second disk", {kInsAlertInstalled}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        capture.clear();
        fs::remove(logPath());
        ASSERT_TRUE(run(std::string(c.line) + "\nmd AFTER\ned\n"));
        EXPECT_EQ(ids(), c.alerts) << idsText(ids());
        // Picks out the dc line, the one case here that succeeds; its `log` field is not used.
        if (c.alerts.back() == kInsAlertInstalled) {
            // Nothing to ask for: the run goes on.
            EXPECT_EQ(log(), crlf({"md AFTER", "ed"}));
            fs::remove(target + "/AFTER");
            continue;
        }
        EXPECT_EQ(log(), c.log);
        // No half-written output stays behind, even in the cases where the log line was written
        // before the copy failed.
        EXPECT_EQ(names(target), std::vector<std::string>{"ZELK.LOG"}) << "the run ends at the failed line";
    }
}

// Tries each command with paths that climb out with "..", are absolute, or go through links, on
// the source side as well as the target side. A refused line must be stopped before it is logged,
// or the removal would later act on it.
TEST_F(Install, HostileScriptLinesStayInsideTheTarget) {
    writeFile(source + "/A.TXT", "a");
    ASSERT_EQ(shell("cd " + source + " && zip -q A.ZIP A.TXT"), 0);
    writeFile(source + "/a b.TXT", "blank");
    // Log lines are split at blanks and line ends. Logged as it stands, this name would add a line
    // of its own starting with "md x.TXT", which is why a wildcard that finds such a name must be
    // refused.
    writeFile(source + "/evil\nmd x.TXT", "newline");
    writeFile(root + "/secret.txt", "secret");
    fs::create_symlink(root + "/secret.txt", source + "/LINKED.TXT");
    fs::create_symlink(outside, source + "/srclink");
    writeFile(outside + "/f.txt", "outside");
    fs::create_symlink(outside, target + "/link");
    fs::create_symlink(outside + "/f.txt", target + "/flink");
    fs::create_directory(target + "/dir");
    // Found names that meet a link or a folder in the target.
    writeFile(source + "/F.TXT", "f");
    // A line such as "cp y F.TXT X.TXT" looks harmless, but the name comes from the source, so the
    // copy would land on this link and write through it. D.TXT does the same with a folder.
    fs::create_symlink(outside + "/f.txt", target + "/F.TXT");
    writeFile(source + "/D.TXT", "d");
    fs::create_directory(target + "/D.TXT");
    // The remaining fields of an mo line, so that those cases differ in the program path alone.
    const std::string obj = " T <WP_DESKTOP> <ID> F T";
    struct Case {
        std::string line;
        uint32_t alert;
    } cases[] = {
        {"md ../outside/x", kInsAlertFailed},
        {"md " + root + "/absolute", kInsAlertFailed},
        {"md link/x", kInsAlertFailed},
        {"md link", kInsAlertFailed},
        {"md flink", kInsAlertFailed},
        {"cp y A.TXT ../outside/A.TXT", kInsAlertCannotWrite},
        {"cp y A.TXT " + outside + "/A.TXT", kInsAlertCannotWrite},
        {"cp y A.TXT link/A.TXT", kInsAlertCannotWrite},
        {"cp y F.TXT X.TXT", kInsAlertCannotWrite},
        {"cp n F.TXT X.TXT", kInsAlertCannotWrite},
        {"cp y D.TXT X.TXT", kInsAlertCannotWrite},
        {"cp y A.TXT flink/*.*", kInsAlertCannotWrite},
        {"cp y A.TXT dir/../../outside/A.TXT", kInsAlertCannotWrite},
        {"cc y A.ZIP link/A.TXT", kInsAlertCannotWrite},
        {"cc y A.ZIP ../A.TXT", kInsAlertCannotWrite},
        {"cp y ../secret.txt S.TXT", kInsAlertCannotRead},
        {"cp y " + root + "/secret.txt S.TXT", kInsAlertCannotRead},
        {"cp y srclink/f.txt F.TXT", kInsAlertCannotRead},
        {"cp y LINKED.TXT L.TXT", kInsAlertCannotRead},
        {"cp y a?b.TXT *.*", kInsAlertCannotRead},  // a blank in a found name
        {"cp y evil* *.*", kInsAlertCannotRead},    // a line end in a found name
        {"dl ../outside/f.txt", kInsAlertFailed},
        {"dl " + root + "/secret.txt", kInsAlertFailed},
        {"dl link/f.txt", kInsAlertFailed},
        {"mo x ../outside/evil" + obj, kInsAlertFailed},
        {"mo x " + outside + "/evil" + obj, kInsAlertFailed},
        {"mo x " + std::string(200, 'p') + obj, kInsAlertFailed},
    };
    const auto outsideBefore = snapshot(outside);
    const std::string secret = readFile(root + "/secret.txt");
    // Taken before any log exists, hence the log is erased from the later snapshot before the two
    // are compared.
    auto targetBefore = snapshot(target);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        capture.clear();
        fs::remove(logPath());
        ASSERT_TRUE(run(c.line + "\ned\n"));
        EXPECT_EQ(ids(), std::vector<uint32_t>{c.alert}) << idsText(ids());
        // Just the end line: the refused command left no entry for a removal to follow.
        EXPECT_EQ(log(), "ed\r\n");
        auto now = snapshot(target);
        now.erase("ZELK.LOG");
        EXPECT_EQ(now, targetBefore);
        EXPECT_EQ(snapshot(outside), outsideBefore);
        EXPECT_EQ(readFile(root + "/secret.txt"), secret);
        EXPECT_FALSE(fs::exists(root + "/absolute"));
        // Where "../A.TXT" would have put the file; it lies outside both snapshots and so needs
        // its own check.
        EXPECT_FALSE(fs::exists(root + "/A.TXT"));
        EXPECT_FALSE(fs::exists(root + "/desktop")) << "no desktop object for a refused line";
    }
}

// Each zip breaks one thing: a size smaller than the data, sizes far beyond the file's end, the
// encryption flag, a method that is neither stored nor deflated, a cut, a wrong checksum, and an
// attribute list whose first four bytes are replaced. Data that runs out is a read failure; the
// others are bad zips.
TEST_F(Install, HostileZipFilesEndWithTheirAlert) {
    const std::string text(20000, 't');
    const std::string list = attributeList({{".TYPE", "x"}});
    struct Case {
        const char *name;
        std::string zip;
        uint32_t alert;
    } cases[] = {
        {"LIE.ZIP", zipBytes(ZipMember{.data = text, .size = 10}), kInsAlertBadZip},
        {"LONG.ZIP", zipBytes(ZipMember{.method = 0, .data = "abc", .compressedSize = 1 << 30, .size = 1 << 30}),
         kInsAlertCannotRead},
        {"LOCKED.ZIP", zipBytes(ZipMember{.flags = 1, .data = text}), kInsAlertBadZip},
        {"METHOD.ZIP", zipBytes(ZipMember{.method = 14, .data = text}), kInsAlertBadZip},
        {"CUT.ZIP", zipBytes(ZipMember{.data = noiseFor(9000), .descriptor = true}).substr(0, 500), kInsAlertCannotRead},
        {"CRC.ZIP", zipBytes(ZipMember{.data = text, .crc = 42}), kInsAlertBadZip},
        {"EA.ZIP", zipBytes(ZipMember{.data = text, .extra = attributeBlock(le32(99) + list.substr(4), 0)}), kInsAlertBadZip},
    };
    writeFile(target + "/KEEP.TXT", "the user's file");
    const auto outsideBefore = snapshot(outside);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(source + "/" + c.name, c.zip);
        capture.clear();
        fs::remove(logPath());
        // Over a file that is there, and where none is.
        fs::copy_file(target + "/KEEP.TXT", target + "/" + std::string(c.name, 4) + ".TXT");
        ASSERT_TRUE(run(std::string("cc y ") + c.name + " *.TXT\ned\n"));
        ASSERT_EQ(capture.alerts().size(), 1u) << idsText(ids());
        EXPECT_EQ(capture.alerts()[0].id, c.alert);
        // The alert names the zip in the source and not the file to be made from it.
        EXPECT_EQ(capture.alerts()[0].args, std::vector<std::string>{source + "/" + c.name});
        EXPECT_EQ(readFile(target + "/" + std::string(c.name, 4) + ".TXT"), "the user's file");
        fs::remove(target + "/" + std::string(c.name, 4) + ".TXT");
        EXPECT_EQ(names(target), (std::vector<std::string>{"KEEP.TXT", "ZELK.LOG"}));
        EXPECT_EQ(snapshot(outside), outsideBefore);
    }
}

// The log lies in a folder the user can write to, so a removal has to check its lines as strictly
// as the script's. Each case is a log with one such line and its "ed".
TEST_F(Install, HostileLogLinesRemoveNothingOutsideTheTarget) {
    writeFile(outside + "/f.txt", "outside");
    fs::create_directory(outside + "/empty");
    writeFile(target + "/keep.txt", "keep");
    fs::create_symlink(outside, target + "/link");
    fs::create_symlink(outside + "/f.txt", target + "/flink");
    fs::create_directory(target + "/sub");
    // Makes "sub" a folder with content, so a cp line that names it can be neither deleted as a
    // file nor cleared by accident.
    writeFile(target + "/sub/x", "x");
    struct Case {
        std::string line;
        uint32_t alert;
        std::string path;  // the path the alert names
    } cases[] = {
        {"cp n /x ../outside/f.txt", kInsAlertCannotDelete, target + "/../outside/f.txt"},
        {"cp n /x " + outside + "/f.txt", kInsAlertCannotDelete, target + "/" + outside + "/f.txt"},
        {"cp n /x link/f.txt", kInsAlertCannotDelete, target + "/link/f.txt"},
        {"cp n /x flink", kInsAlertCannotDelete, target + "/flink"},
        {"cp n /x sub", kInsAlertCannotDelete, target + "/sub"},
        {"cp n /x", kInsAlertCannotDelete, target + "/"},
        {"dl ../outside/f.txt", kInsAlertCannotDelete, target + "/../outside/f.txt"},
        {"dl link/f.txt", kInsAlertCannotDelete, target + "/link/f.txt"},
        {"md ../outside/empty", kInsAlertCannotRemove, target + "/../outside/empty"},
        {"md " + outside + "/empty", kInsAlertCannotRemove, target + "/" + outside + "/empty"},
        {"md link", kInsAlertCannotRemove, target + "/link"},
        {"md link/..", kInsAlertCannotRemove, target + "/link/.."},
        {"md flink", kInsAlertCannotRemove, target + "/flink"},
    };
    const auto outsideBefore = snapshot(outside);
    const auto targetBefore = snapshot(target);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        capture.clear();
        writeFile(logPath(), c.line + "\r\ned\r\n");
        remove();
        // One alert for the refused line and one for the target, which keep.txt and the others
        // hold. The removal therefore goes on after a refusal instead of ending there.
        ASSERT_EQ(capture.alerts().size(), 2u) << idsText(ids());
        EXPECT_EQ(capture.alerts()[0].id, c.alert);
        // The path is the target, a slash and the name as logged, not resolved: an absolute name
        // is simply appended, and a line without a name gives the target with a bare slash.
        EXPECT_EQ(capture.alerts()[0].args, std::vector<std::string>{c.path});
        EXPECT_EQ(capture.alerts()[1].id, kInsAlertCannotRemove) << "the target stays, not empty";
        EXPECT_EQ(snapshot(outside), outsideBefore);
        EXPECT_EQ(snapshot(target), targetBefore) << "only the log went";
    }
}

// A missing "ed" must not stop a removal, but a last line without its line end cannot be believed,
// since its path may be cut off.
TEST_F(Install, ALogWithoutItsEndIsRemovedAllTheSame) {
    // The run stopped while it wrote its fourth line; DL is the user's own file.
    fs::create_directory(target + "/DLL");
    writeFile(target + "/DLL/A.DLL", "a");
    writeFile(target + "/ZELK.EXE", "program");
    writeFile(target + "/DL", "the user's own");
    // The last line lacks its line end. Followed literally, it would delete the user's file DL.
    writeFile(logPath(), "md DLL\r\ncp n /A.DLL DLL/A.DLL\r\ncp n /ZELK.EXE ZELK.EXE\r\ncp n /B.DLL DL");
    remove();
    EXPECT_EQ(snapshot(target), (std::map<std::string, std::string>{{"DL", "the user's own"}}));
    EXPECT_EQ(ids(), std::vector<uint32_t>{kInsAlertCannotRemove});

    capture.clear();
    // DL alone kept the target; with it gone, the second half can show the folder itself being
    // removed.
    fs::remove(target + "/DL");
    fs::create_directory(target + "/DLL");
    writeFile(target + "/DLL/A.DLL", "a");
    // Here every line is complete and only "ed" is missing. GONE.DLL was logged but does not
    // exist, as when a run stops between the log line and the copy.
    writeFile(logPath(), "md DLL\r\ncp n /A.DLL DLL/A.DLL\r\ncp n /GONE.DLL DLL/GONE.DLL\r\n");
    remove();
    EXPECT_FALSE(fs::exists(target));
    EXPECT_TRUE(ids().empty()) << "a logged file already gone is skipped: " << idsText(ids());
}

// A run whose log fails could not be removed later, so it has to end in a failure even if all its
// files arrived. The three scripts fail at "ed" itself, at a logged folder and at a dl line.
TEST_F(Install, ALogThatCannotBeWrittenIsNeverASuccess) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    for (const char *script : {"ed\n", "md X\ned\n", "dl ZELK.CFG\ned\n"}) {
        SCOPED_TRACE(script);
        capture.clear();
        fs::remove_all(target);
        fs::create_directories(target);
        const std::string text = script;
        ASSERT_EQ(insSplitLines(&ctx.lines, text.data(), text.size(), 0), 1);
        ASSERT_EQ(installLogOpen(&ctx), 1);
        // The log is opened in the normal way first and only then exchanged for a device on which
        // every write fails for lack of space. The context still counts it as open, so the
        // installer writes to the new stream and closes it.
        std::fclose(ctx.log.stream);
        ctx.log.stream = std::fopen("/dev/full", "w");
        ASSERT_NE(ctx.log.stream, nullptr);
        installThread(&ctx);
        const auto seen = ids();
        // The failed write is reported first and the failure of the run last; more alerts may
        // stand between them, so just the ends are compared.
        ASSERT_GE(seen.size(), 2u) << idsText(seen);
        EXPECT_EQ(seen.front(), kInsAlertCannotWriteLog) << idsText(seen);
        EXPECT_EQ(seen.back(), kInsAlertFailed) << idsText(seen);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), kInsAlertInstalled), 0);
        EXPECT_EQ(ctx.log.open, 0);
        EXPECT_EQ(capture.alerts().front().args, std::vector<std::string>{"ZELK.LOG"});
    }
}

TEST_F(Install, ACopyMayBeWrittenByItsOwnerAndCarriesNoSetIdBits) {
    writeFile(source + "/TOOL", "tool");
    // Read and execute for everybody plus the set-user-ID bit, with no write bit at all, so both
    // changes made by the copy become visible.
    fs::permissions(source + "/TOOL", fs::perms(04555));
    EXPECT_EQ(installCopyFile((source + "/TOOL").c_str(), (target + "/TOOL").c_str()), 1);
    const fs::perms got = fs::status(target + "/TOOL").permissions();
    EXPECT_NE(got & fs::perms::owner_write, fs::perms::none);
    EXPECT_EQ(got & fs::perms::set_uid, fs::perms::none);
    EXPECT_EQ(got & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec),
              fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec)
        << "the other bits stay";
    EXPECT_EQ(readFile(target + "/TOOL"), "tool");
    EXPECT_TRUE(ids().empty());
}

// Holds the worker inside its first poll until the abort has been requested, which makes the
// outcome certain: the abort is read after the poll and before "md A".
TEST_F(Install, OnItsOwnThreadTheWorkerReadsTheAbortBeforeEachLine) {
    std::mutex m;
    std::condition_variable cv;
    bool started = false, go = false;
    rec.onPoll = [&] {
        std::unique_lock<std::mutex> lock(m);
        // Blocks the first poll only; by the later ones `started` is set and the hook returns at
        // once.
        if (!started) {
            started = true;
            cv.notify_all();
            // Waiting releases `m`, which lets the test's thread take it, see `started` and set
            // `go`.
            cv.wait(lock, [&] { return go; });
        }
    };
    const std::string script = "md A\nmd B\ned\n";
    ASSERT_EQ(insSplitLines(&ctx.lines, script.data(), script.size(), 0), 1);
    ASSERT_EQ(installLogOpen(&ctx), 1);
    ASSERT_EQ(installThreadStart(&ctx), 1);
    {
        std::unique_lock<std::mutex> lock(m);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(20), [&] { return started; }));
        // The request must come before `go`; the other way round, the worker could pass the check
        // and make A.
        installRequestAbort(&ctx);
        go = true;
        cv.notify_all();
    }
    std::unique_lock<std::mutex> lock(rec.lock);
    // The predicate is tested before waiting, so an end reported before this line is not missed.
    // The limit turns a hanging worker into a failure instead of an endless test.
    ASSERT_TRUE(rec.changed.wait_for(lock, std::chrono::seconds(20), [&] { return !rec.ends.empty(); }));
    // Read directly because the lock is held here.
    EXPECT_EQ(rec.ends, std::vector<int32_t>{evInstallDone});
    lock.unlock();
    // Read straight after the end event, so the worker must have finished and closed its log
    // before it reports the end.
    EXPECT_EQ(log(), "ed\r\n");
    EXPECT_FALSE(fs::exists(target + "/A"));
}

// The same run as on the test's thread, but with the alert raised by the worker: it must reach the
// capture, and must do so before the end is reported, since ids() is read right after the wait.
TEST_F(Install, OnItsOwnThreadARunShowsItsAlerts) {
    writeFile(source + "/A.TXT", "a");
    const std::string script = "md DOC\ncp y A.TXT DOC/A.TXT\ned\n";
    ASSERT_EQ(insSplitLines(&ctx.lines, script.data(), script.size(), 0), 1);
    ASSERT_EQ(installLogOpen(&ctx), 1);
    ASSERT_EQ(installThreadStart(&ctx), 1);
    {
        std::unique_lock<std::mutex> lock(rec.lock);
        ASSERT_TRUE(rec.changed.wait_for(lock, std::chrono::seconds(20), [&] { return !rec.ends.empty(); }));
    }
    EXPECT_EQ(ids(), std::vector<uint32_t>{kInsAlertInstalled});
    EXPECT_EQ(log(), crlf({"md DOC", "cp y /A.TXT DOC/A.TXT", "ed"}));
    EXPECT_EQ(readFile(target + "/DOC/A.TXT"), "a");
}
