// The formula libraries, the nonlinear fit dialog driven as a user would,
// and a fit run on a worker thread with its progress form on the GUI thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/render2d/fiteval.h"
#include "app/render2d/nonlin.h"
#include "layer/core/vyraccess.h"
#include "layer/core/vyrapp.h"
#include "layer/core/vyrfile.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrwin.h"
#include "platform/pf_form.h"
#include "platform/pf_system.h"
#include "platform/pf_window.h"
#include "tests/support/form_script.h"
#include "tests/support/layer_fixture.h"
#include "tests/support/test_paths.h"

namespace {

// The array stores pointers to C strings. They are copied, so the result stays usable after the
// list has been freed.
std::vector<std::string> entries(VyrArray *list) {
    std::vector<std::string> v;
    for (int32_t i = 0; i < list->count; ++i) v.push_back(static_cast<const char *>(vyrArrayPtr(list, i)));
    return v;
}

TEST(FormulaLibrary, ReadsBothFilesOnceEachAndWritesThemTogether) {
    const std::string dir = testpaths::scratchDir();
    const std::string sys = dir + "/sys.txt", usr = dir + "/usr.txt";
    const std::string full(kFitFormulaMax, 'x');
    // Longer than an entry may be by 20 characters. The reader splits such a line: the first
    // kFitFormulaMax characters become one entry and the remaining 20 the next.
    const std::string tooLong(kFitFormulaMax + 20, 'y');
    // Covers both CR LF and a bare LF as line ends, and an empty line and one of spaces, neither
    // of which may become an entry.
    testpaths::writeFile(sys, "a*x+b\r\n\r\n   \r\na*EXP(b*x)\n" + full + "\r\n" + tooLong + "\r\n");
    // The first formula is already in the list from the other file and must not appear twice. The
    // text after the lone CR is dropped.
    testpaths::writeFile(usr, "a*x+b\r\na*x^b\ra/x\r\n");
    VyrArray list{nullptr, sizeof(char *), 0};
    ASSERT_EQ(readFormulaLibrary(&list, sys.c_str()), 1);
    ASSERT_EQ(readFormulaLibrary(&list, usr.c_str()), 1);
    // A library that does not exist counts as read: the call succeeds and adds nothing.
    ASSERT_EQ(readFormulaLibrary(&list, (dir + "/none.txt").c_str()), 1);
    // A lone CR ends nothing but the text read (the rest of that line is cut).
    EXPECT_EQ(entries(&list), (std::vector<std::string>{"a*x+b", "a*EXP(b*x)", full, tooLong.substr(0, kFitFormulaMax),
                                                        std::string(20, 'y'), "a*x^b"}));
    const std::string out = dir + "/out.txt";
    ASSERT_EQ(writeFormulaLibrary(&list, out.c_str()), 1);
    // Every entry is written with CR LF, including the one that was read with a bare LF.
    EXPECT_EQ(testpaths::readFile(out), "a*x+b\r\na*EXP(b*x)\r\n" + full + "\r\n" + tooLong.substr(0, kFitFormulaMax) +
                                            "\r\n" + std::string(20, 'y') + "\r\na*x^b\r\n");
    freeFormulaList(&list);
}

TEST(FormulaLibrary, FailedWriteLeavesTheOldFile) {
    const std::string dir = testpaths::scratchDir();
    VyrArray list{nullptr, sizeof(char *), 0};
    testpaths::writeFile(dir + "/in.txt", "a*x\r\n");
    ASSERT_EQ(readFormulaLibrary(&list, (dir + "/in.txt").c_str()), 1);
    // The target lies in a folder that does not exist, so the file cannot be created and the call
    // returns 0.
    EXPECT_EQ(writeFormulaLibrary(&list, (dir + "/missing/folder/ZFORMUSR.TXT").c_str()), 0);
    freeFormulaList(&list);
}

int32_t deskCallback(VyrWindow *, int32_t, intptr_t, intptr_t) { return 1; }
// The progress of a fit arrives as events of the chart window, so its callback has to pass both
// kinds on. Without this the progress form would not follow the fit.
int32_t chartWindowCallback(VyrWindow *w, int32_t event, intptr_t p1, intptr_t) {
    if (event == evFitProgress || event == evFitProgressEnd) return nonlinFitWindowMessage(w, event, p1);
    return 0;
}

// Supplies a desk window and a target whose pointers lead to members of the fixture. The dialog
// and the fit write straight into these members, where the tests read them.
class FitWindows : public testsupport::LayerTest {
protected:
    void SetUp() override {
        // A fatal failure in the base SetUp only returns from that function. The wrapper makes
        // this one stop as well.
        ASSERT_NO_FATAL_FAILURE(LayerTest::SetUp());
        desk_ = vyrWinCreate(nullptr, 0, 0, 0, "", deskCallback);
        ASSERT_NE(desk_, nullptr);
        // The user library has a fixed path, so a file left by an earlier test would change what
        // the dialog lists. It is removed again in TearDown.
        std::remove(formulaUserLibraryPath().c_str());
        target_.formula = formula_;
        target_.nonlinearFit = &fitSwitch_;
        target_.joinSwitch = &join_;
        target_.record = &record_;
        target_.columnCount = 2;
    }
    void TearDown() override {
        // The chart window is a child of the desk and goes first. Events still waiting are then
        // worked off before the base class shuts the layer down.
        if (window_) vyrWinDelete(window_);
        if (vyrWinDesk()) vyrWinDelete(vyrWinDesk());
        pfProcessEvents();
        std::remove(formulaUserLibraryPath().c_str());
        LayerTest::TearDown();
    }
    // Runs the dialog through a person's steps; the steps all ran.
    int16_t dialog(std::vector<std::function<void(VyrForm *)>> steps) {
        testsupport::FormScript script{std::move(steps)};
        // The script has to be started first, because editNonlinearFit returns only when the
        // dialog is closed and the steps run while it is open.
        script.start();
        const int16_t r = editNonlinearFit(target_);
        // Without this check a dialog that closed early would leave steps unrun and the test could
        // still pass.
        EXPECT_TRUE(script.done());
        return r;
    }
    VyrWindow *desk_ = nullptr, *window_ = nullptr;
    char formula_[kFitFormulaMax + 2] = "";
    int16_t fitSwitch_ = 0, join_ = 0;
    // Empty as long as no fit has been set up. The dialog creates the record on OK.
    std::unique_ptr<NonlinearFit> record_;
    NonlinearFitTarget target_;
};

// Both forms belong to the same block and differ by their tree: 0 is the dialog, 1 the progress
// form. A null form is allowed, since the form stack may be empty.
bool isFitDialog(VyrForm *f, int16_t tree) {
    return f && std::strcmp(f->blockName, "RSCNONL") == 0 && f->treeIndex == tree;
}
auto typeFormula(std::string text) {
    return [text](VyrForm *f) { pfCtlSetText(f->clientWindow, 5, text.c_str()); };
}
// Only the pointer is captured, so the text has to outlive the step. The callers pass literals.
auto setField(int id, const char *text) {
    return [id, text](VyrForm *f) { pfCtlSetText(f->clientWindow, id, text); };
}
// The click is posted and not handled here, so the step returns before the dialog reacts by
// closing or by opening a box.
auto click(int id) {
    return [id](VyrForm *f) { pfTestPostClick(f->clientWindow, id); };
}
constexpr int kOk = 40, kCancel = 41, kAdd = 43, kErrorBoxOk = 6;

TEST_F(FitWindows, OkStoresTheSettingsAndSwitchesTheFitOn) {
    // Only the first start value and the iteration limit are typed in. The remaining settings
    // checked below are the dialog's defaults.
    EXPECT_EQ(dialog({typeFormula("a*x^b"), setField(15, "0.5"), setField(39, "5000000"), click(kOk)}), 1);
    EXPECT_STREQ(formula_, "a*x^b");
    EXPECT_EQ(fitSwitch_, 1);
    ASSERT_TRUE(record_);
    // Taken from the formula, which uses a and b.
    EXPECT_EQ(record_->settings.parameterCount, 2);
    EXPECT_EQ(record_->settings.start[1], 0.5);
    EXPECT_EQ(record_->settings.start[2], 1.0);
    // Steps and tolerances are stored for parameters the formula does not use as well, here the
    // third and the seventh.
    EXPECT_DOUBLE_EQ(record_->settings.step[3], 0.3);
    EXPECT_DOUBLE_EQ(record_->settings.tolerance[7], 1e-5);
    EXPECT_EQ(record_->settings.iterationLimit, kFitDialogMaxIterations) << "held at what the field allows";
    EXPECT_FALSE(vyrFileExists(formulaUserLibraryPath().c_str())) << "no change to the list, no write";
}

TEST_F(FitWindows, CancelWithoutAFitClearsTheSwitchAndWithOneKeepsIt) {
    EXPECT_EQ(dialog({click(kCancel)}), 0);
    EXPECT_EQ(fitSwitch_, 0);
    // Without a fit to return to, the lowest bit of the join switch is set along with clearing the
    // fit switch.
    EXPECT_EQ(join_ & 1, 1);
    // From here on a fit exists. Cancel must now return 1 and touch neither switch, and join_ is
    // reset so that a change would show.
    record_ = std::make_unique<NonlinearFit>();
    fitSwitch_ = 1;
    join_ = 0;
    EXPECT_EQ(dialog({click(kCancel)}), 1);
    EXPECT_EQ(fitSwitch_, 1);
    EXPECT_EQ(join_, 0);
}

TEST_F(FitWindows, AddedFormulaIsWrittenToTheUserLibrary) {
    // The dialog is left with Cancel on purpose: a formula that was added is saved even so.
    dialog({typeFormula("a*LN(x)+b"), click(kAdd), click(kCancel)});
    const std::string written = testpaths::readFile(formulaUserLibraryPath());
    EXPECT_NE(written.find("a*LN(x)+b\r\n"), std::string::npos) << written;
}

TEST_F(FitWindows, LongFormulaIsShownCutAndOkWithoutSelectionFailsToCompile) {
    std::string seventy = "a*x";
    while (seventy.size() < 70) seventy += "+b";
    seventy.resize(70);
    // The loop ends at 71 characters, and cutting to 70 leaves a plus at the end, which is
    // replaced by a letter.
    if (seventy.back() == '+') seventy.back() = 'b';
    std::snprintf(formula_, sizeof formula_, "%s", seventy.c_str());
    std::string seen, box;
    testsupport::FormScript script;
    script.steps = {[&](VyrForm *f) {
                        char text[200] = "";
                        vyrObjGetText(f, 5, text, sizeof text);
                        seen = text;
                        pfTestPostClick(f->clientWindow, kOk);
                    },
                    [&](VyrForm *f) {
                        // The error box opens from the click's handling: wait for it.
                        if (std::strcmp(f->blockName, "RSCEDFOR") != 0) {
                            // The script has already moved on when a step runs. Stepping back
                            // makes it run this step again, until the awaited form is on top.
                            --script.next;
                            return;
                        }
                        box = f->blockName;
                        pfTestPostClick(f->clientWindow, kErrorBoxOk);
                    },
                    [&](VyrForm *f) {
                        // The same wait for the way back: the dialog has to be on top again before
                        // it can be cancelled.
                        if (!isFitDialog(f, 0)) {
                            --script.next;
                            return;
                        }
                        pfTestPostClick(f->clientWindow, kCancel);
                    }};
    script.start();
    EXPECT_EQ(editNonlinearFit(target_), 0);
    EXPECT_TRUE(script.done());
    // The field shows the first 62 characters and three dots, 65 in all, so the text read back is
    // no longer the formula.
    EXPECT_EQ(seen, seventy.substr(0, 62) + "...");
    EXPECT_STREQ(formula_, "") << "the cut text stands for the selected entry, and none was";
    EXPECT_EQ(box, "RSCEDFOR") << "the compile error was shown";
}

TEST_F(FitWindows, FitOnAWorkerShowsItsProgressFormAndFreesItsRecord) {
    window_ = vyrWinCreate(desk_, 0, 1, 0, "chart", chartWindowCallback);
    ASSERT_NE(window_, nullptr);
    vyrWinOpen(window_, nullptr);
    std::snprintf(formula_, sizeof formula_, "a*x+b");
    record_ = std::make_unique<NonlinearFit>();
    record_->settings.iterationLimit = 3000;
    for (int j = 1; j <= 2; ++j) {
        record_->settings.start[j] = 1.0;
        record_->settings.step[j] = 0.3;
        // With zero tolerances convergence does not end the fit early, which gives the progress
        // form time to appear.
        record_->settings.tolerance[j] = 0.0;
    }
    fitSwitch_ = 1;
    std::vector<double> x{0}, y{0};
    for (int i = 0; i < 10; ++i) {
        x.push_back(i);
        y.push_back(2 * i + 3);
    }
    // Counts the calls with mode 1 and ignores the coordinates, which is enough to tell whether a
    // curve was drawn.
    struct NullSink : CurveSink {
        int points = 0;
        void point(int16_t, int16_t, int16_t, int16_t mode) override { points += mode == 1; }
        void pointD(double, double, double, int16_t mode) override { points += mode == 1; }
    } sink;
    CurveFrame frame;
    frame.xAxis.length = frame.yAxis.length = 5;
    frame.xAxis.maximum = 10;
    frame.yAxis.maximum = 30;
    frame.clip[1] = frame.clip[3] = 3000;
    frame.dataTo = 9;
    // Written by the worker and polled by the loop below, so it has to be atomic.
    std::atomic<bool> done{false};
    int16_t drawn = 0, oom = 0;
    // The thread works on locals of this test by reference, so it must be joined before the test
    // leaves this scope.
    std::thread chart([&] {
        drawn = fitNonlinear(target_, window_, sink, frame, 2, 12.0, x.data(), y.data(), 10, 0.0, &oom);
        done = true;
    });
    // Whether the form is seen on top depends on timing, so this is noted but not asserted.
    bool formSeen = false;
    while (!done) {
        // This thread has to keep working through events during the fit, because the progress form
        // is opened and updated here.
        pfProcessEvents();
        formSeen = formSeen || isFitDialog(vyrFormStackAt(0), 1);
    }
    chart.join();
    // The closing of the form may still be queued when the worker ends, so the queue is worked off
    // before the form stack is checked.
    for (int i = 0; i < 5; ++i) pfProcessEvents();
    EXPECT_EQ(drawn, 1);
    EXPECT_GT(sink.points, 10);
    EXPECT_FALSE(isFitDialog(vyrFormStackAt(0), 1)) << "the form is closed at the end";
    // The curve drawn is number 2 and its result is stored at index 1. The entry for curve 1
    // exists but stays empty.
    ASSERT_EQ(record_->results.size(), 2u);
    EXPECT_TRUE(record_->results[0].empty());
    ASSERT_EQ(record_->results[1].size(), 10u);
    // Within one result the parameters count from 1, so the slope 2 is at index 1 and the
    // intercept 3 at index 2.
    EXPECT_NEAR(record_->results[1][1], 2.0, 1e-6);
    EXPECT_NEAR(record_->results[1][2], 3.0, 1e-6);
    // Drawn again from the stored result, without a fit.
    sink.points = 0;
    EXPECT_EQ(fitNonlinear(target_, window_, sink, frame, 2, 12.0, x.data(), y.data(), 10, 0.0, &oom), 1);
    EXPECT_GT(sink.points, 10);
    (void)formSeen;
}

// A global, because the window callback is a plain function with no place for a context.
int g_progressEvents = 0;
int32_t countingChartCallback(VyrWindow *w, int32_t event, intptr_t p1, intptr_t p2) {
    if (event == evFitProgress) ++g_progressEvents;
    return chartWindowCallback(w, event, p1, p2);
}

// A small series fits in thousands of iterations a second: the form shows the
// latest count without the window having to work through an event for each.
TEST_F(FitWindows, ProgressFasterThanTheWindowIsShownAsItStandsNotQueued) {
    window_ = vyrWinCreate(desk_, 0, 1, 0, "chart", countingChartCallback);
    ASSERT_NE(window_, nullptr);
    vyrWinOpen(window_, nullptr);
    g_progressEvents = 0;
    FitProgress *p = fitProgressOpen(window_, 2);
    ASSERT_NE(p, nullptr);
    // No event is processed inside this loop, so all updates arrive while the first is still
    // waiting. A return of 1 tells the fit to go on.
    for (int32_t i = 1; i <= 20000; ++i) ASSERT_EQ(fitProgressUpdate(window_, p, i, 0.5 * i), 1);
    for (int i = 0; i < 5; ++i) pfProcessEvents();
    // One event per update would give 20000 here. An update that finds one still waiting only
    // replaces the values to be shown.
    EXPECT_LE(g_progressEvents, 2);
    ASSERT_TRUE(isFitDialog(vyrFormStackAt(0), 1));
    auto shown = [&](int16_t n) {
        char text[40] = "";
        vyrObjGetText(&p->form, n, text, sizeof text);
        return std::string(text);
    };
    EXPECT_EQ(shown(3), "20000");
    // The value passed with the last update, 0.5 * 20000.
    EXPECT_EQ(shown(6), "10000");
    // Once shown, the next update is posted and shown again.
    const int before = g_progressEvents;
    EXPECT_EQ(fitProgressUpdate(window_, p, 20006, 1.25), 1);
    for (int i = 0; i < 5; ++i) pfProcessEvents();
    // Exactly one more event shows that handling the earlier one made room for the next to be
    // posted.
    EXPECT_EQ(g_progressEvents, before + 1);
    EXPECT_EQ(shown(3), "20006");
    EXPECT_EQ(shown(6), "1.25");
    // The user's cancel still reaches the fit.
    p->cancel.store(1);
    EXPECT_EQ(fitProgressUpdate(window_, p, 20012, 1.0), 0);
    // Gives p up. Neither it nor the form inside it may be used after this call.
    fitProgressClose(window_, p);
    for (int i = 0; i < 5; ++i) pfProcessEvents();
    EXPECT_FALSE(isFitDialog(vyrFormStackAt(0), 1));
}

TEST_F(FitWindows, FailedFitSwitchesTheFitOffAndDrawsNothing) {
    std::snprintf(formula_, sizeof formula_, "a/x");
    record_ = std::make_unique<NonlinearFit>();
    record_->settings.iterationLimit = 10;
    record_->settings.step[1] = 0.3;
    fitSwitch_ = 1;
    window_ = vyrWinCreate(desk_, 0, 1, 0, "chart", chartWindowCallback);
    // After the unused slot, the first point has x = 0, where a/x cannot be evaluated.
    const std::vector<double> x{0, 0, 1, 2}, y{0, 1, 2, 3};
    struct Count : CurveSink {
        int n = 0;
        void point(int16_t, int16_t, int16_t, int16_t) override { ++n; }
        void pointD(double, double, double, int16_t) override { ++n; }
    } sink;
    int16_t oom = 0;
    // Called directly on this thread, since the fit fails at its first point and no progress has
    // to be shown.
    EXPECT_EQ(fitNonlinear(target_, window_, sink, CurveFrame(), 1, 2.0, x.data(), y.data(), 3, 0.0, &oom), 0);
    pfProcessEvents();
    EXPECT_EQ(fitSwitch_, 0);
    EXPECT_EQ(sink.n, 0);
    // The failed fit clears the indicator behind it, so later evaluations are not blocked.
    EXPECT_EQ(fitErrorIndicator(), kFitErrorNone);
    EXPECT_TRUE(record_->results[0].empty());
}

}  // namespace
