// The progress form and the character table.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "layer/core/vyraccess.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrapp.h"
#include "layer/core/vyrfile.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrmem.h"
#include "layer/core/vyrprogress.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrwin.h"
#include "platform/pf_form.h"
#include "platform/pf_system.h"
#include "tests/layer/core/test_form_support.h"
#include "tests/support/boxes.h"
#include "tests/support/test_paths.h"

namespace {


using testsupport::boxTexts;

// The static is set on the first call only, so the library is prepared once however many tests ask
// for it, and the returned reference stays valid until the program ends.
const std::string &libraryPath() {
    static const std::string path = coretest::controlsLibrary("PROGRESS.LIB", true);
    return path;
}

// Posted to the event queue with the address of an int. The count rises only when something
// dispatches events, so it shows which calls did.
void raise(void *flag) { ++*static_cast<int *>(flag); }

class Progress : public coretest::FormLayer {
protected:
    std::string library() const override { return libraryPath(); }
    // Answer 0 means go on. A test that wants the job stopped has to set 1 itself before the box
    // comes up.
    void installHooks() override { testsupport::boxAnswer() = 0; }
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(FormLayer::SetUp());
        dir = testpaths::scratchDir();
    }
    void TearDown() override { FormLayer::TearDown(); }
    // Reads the text back through the form's object interface, so a test sees what the form holds
    // and not what was passed in. The 128 bytes leave room for the 81 characters a message is cut
    // to.
    static std::string text(VyrProgress *p, int16_t n) {
        char buf[128];
        vyrObjGetText(&p->form, n, buf, sizeof buf);
        return buf;
    }
    // Only the size matters to the tests that use this, since it decides whether a file gets a
    // form; the content is filler.
    std::string file(const char *name, size_t bytes) const {
        std::string path = dir + "/" + name;
        testpaths::writeFile(path, std::string(bytes, 'z'));
        return path;
    }
    std::string dir;
};

TEST_F(Progress, OpensWithTheTitleAtZeroAndCloses) {
    VyrProgress *p = vyrProgressOpen(nullptr, "Importing the sheet", 7);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->form.open, 1);
    // The form leads back to its progress record through userData, and the record contains the
    // form, so either can be reached from the other.
    EXPECT_EQ(p->form.userData, p);
    EXPECT_EQ(vyrFormStackAt(0), &p->form);
    EXPECT_EQ(text(p, kProgressTitle), "Importing the sheet");
    EXPECT_EQ(text(p, kProgressMessage), "");
    EXPECT_EQ(p->percent, 0);
    // The third argument is kept as given in value and has nothing to do with the percentage,
    // which starts at 0.
    EXPECT_EQ(p->value, 7);
    EXPECT_EQ(p->cancelled, 0);
    vyrProgressClose(p);
    EXPECT_EQ(vyrFormStackCount(), 0);
    vyrProgressClose(nullptr);  // only the pointer
    // A null progress answers 1, which means go on. A job that got no form can therefore make the
    // same calls as one that did, without testing the pointer.
    EXPECT_EQ(vyrProgressSet(nullptr, 5, "x"), 1);
    EXPECT_EQ(vyrProgressFile(nullptr), 1);
}

TEST_F(Progress, CountsAndShowsTheText) {
    VyrProgress *p = vyrProgressOpen(nullptr, "Work", 0);
    ASSERT_NE(p, nullptr);
    for (int16_t percent : {10, 40, 100}) {
        EXPECT_EQ(vyrProgressSet(p, percent, "Reading"), 1);
        EXPECT_EQ(p->percent, percent);
        // updates counts the calls in a row that left the percentage as it was. Each of these
        // three changes it, so the count is back at 0 each time.
        EXPECT_EQ(p->updates, 0);
    }
    EXPECT_EQ(text(p, kProgressMessage), "Reading");
    const std::string long100(100, 'L');
    // The percentage is 100 already, so this call counts as the first unchanged one and updates
    // becomes 1. Of the 100 characters passed, 81 are kept.
    vyrProgressSet(p, 100, long100.c_str());
    EXPECT_EQ(std::string(p->text), std::string(81, 'L'));
    EXPECT_EQ(p->updates, 1);
    vyrProgressClose(p);
}

TEST_F(Progress, AnUnchangedPercentageDispatchesFromTheHundredAndFirstCall) {
    VyrProgress *p = vyrProgressOpen(nullptr, "Work", 0);
    ASSERT_NE(p, nullptr);
    // Moves the percentage from 0 to 50, a change, so that the loop below starts counting
    // unchanged calls from nothing.
    vyrProgressSet(p, 50, "");
    int ran = 0;
    // The posted call waits in the queue until some call dispatches. It runs once, so it has to be
    // posted anew before each further check.
    pfTestPostCall(raise, &ran);
    for (int i = 1; i <= 100; ++i) vyrProgressSet(p, 50, "");
    EXPECT_EQ(ran, 0);
    vyrProgressSet(p, 50, "");  // the 101st
    EXPECT_EQ(ran, 1);
    pfTestPostCall(raise, &ran);
    vyrProgressSet(p, 50, "");  // and every later one
    EXPECT_EQ(ran, 2);
    pfTestPostCall(raise, &ran);
    vyrProgressSet(p, 51, "");  // a change dispatches at once
    EXPECT_EQ(ran, 3);
    pfTestPostCall(raise, &ran);
    // The change to 51 started the count again, so this is only the first unchanged call and the
    // raise posted before it stays in the queue.
    vyrProgressSet(p, 51, "");
    EXPECT_EQ(ran, 3);
    vyrProgressClose(p);
    // One raise is still queued and holds the address of ran. Running it here, while ran exists,
    // keeps a later dispatch from writing to a variable that is gone.
    pfProcessEvents();
}

// A long job calls the form far more often than anything on it changes:
// only what changed paints, and the bar shows the new percentage.
TEST_F(Progress, PaintsOnlyWhatChanged) {
    VyrProgress *p = vyrProgressOpen(nullptr, "Work", 0);
    ASSERT_NE(p, nullptr);
    vyrProgressSet(p, 40, "Reading");
    // Lets the paints owed from opening and from the first text happen now, so they are not
    // counted as caused by the calls under test.
    pfProcessEvents();
    auto paints = [p] {
        std::vector<int> n;
        // Walks the control ids from title to Cancel in order, so the count for an id stands at
        // index id - kProgressTitle, which the increments of want below rely on.
        for (int16_t id = kProgressTitle; id <= kProgressCancel; ++id)
            n.push_back(pfTestControlPaints(p->form.clientWindow, id));
        return n;
    };
    const std::vector<int> before = paints();
    // A thousand calls go far past the hundred after which unchanged calls begin to dispatch, so
    // this also shows that dispatching alone paints nothing.
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(vyrProgressSet(p, 40, "Reading"), 1);
    EXPECT_EQ(paints(), before);
    vyrProgressSet(p, 41, "Reading");
    std::vector<int> want = before;
    ++want[kProgressBar - kProgressTitle];
    EXPECT_EQ(paints(), want);
    vyrProgressSet(p, 41, "Writing");
    ++want[kProgressMessage - kProgressTitle];
    EXPECT_EQ(paints(), want);
    EXPECT_EQ(text(p, kProgressMessage), "Writing");
    vyrProgressClose(p);
}

// A new text paints once; the same text, or one that only differs past
// what the form holds, does not.
TEST_F(Progress, OnlyAChangedTextPaints) {
    VyrProgress *p = vyrProgressOpen(nullptr, "Work", 0);
    ASSERT_NE(p, nullptr);
    vyrProgressSet(p, 10, "Start");
    pfProcessEvents();
    const std::string l81(81, 'L');
    // The steps build on one another: each is compared with the text the step before it left, so
    // their order matters. "Readin" paints because it is shorter than "Reading". The 81 letters
    // plus "x" do not, as both are cut to the same 81, while substr(1) leaves 80 and paints again.
    const struct {
        std::string text;
        bool paints;
    } steps[] = {
        {"Reading", true},        {"Reading", false},      {"Readin", true},     {"Reading", true},
        {"Reading line 2", true}, {"", true},              {"", false},          {l81, true},
        {l81 + "x", false},       {l81 + "yz", false},     {l81.substr(1), true}, {"R", true},
    };
    for (const auto &step : steps) {
        const int before = pfTestControlPaints(p->form.clientWindow, kProgressMessage);
        // The percentage stays at 10 throughout, so a paint of the message can only come from the
        // text.
        vyrProgressSet(p, 10, step.text.c_str());
        EXPECT_EQ(pfTestControlPaints(p->form.clientWindow, kProgressMessage) - before, step.paints ? 1 : 0)
            << '"' << step.text << '"';
        EXPECT_EQ(text(p, kProgressMessage), step.text.substr(0, 81));
    }
    vyrProgressClose(p);
}

// A job that writes its next text into the buffer it passed before, and one
// that passes texts the compiler sees: the form goes by what the text says.
TEST_F(Progress, TheTextIsComparedByWhatItSays) {
    VyrProgress *p = vyrProgressOpen(nullptr, "Work", 0);
    ASSERT_NE(p, nullptr);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "Line %d", 1);
    vyrProgressSet(p, 10, buffer);
    auto paints = [p] { return pfTestControlPaints(p->form.clientWindow, kProgressMessage); };
    int before = paints();
    // The address passed is the same as before and only the characters differ, so a comparison of
    // pointers would miss this change.
    std::snprintf(buffer, sizeof buffer, "Line %d", 2);
    vyrProgressSet(p, 10, buffer);
    EXPECT_EQ(text(p, kProgressMessage), "Line 2");
    EXPECT_EQ(paints(), before + 1);
    before = paints();
    // The opposite case: another address with the same characters, which must not paint.
    vyrProgressSet(p, 10, "Line 2");
    EXPECT_EQ(paints(), before);
    vyrProgressSet(p, 10, "Line ");
    EXPECT_EQ(text(p, kProgressMessage), "Line ");
    vyrProgressSet(p, 10, "Line 22");
    EXPECT_EQ(text(p, kProgressMessage), "Line 22");
    EXPECT_EQ(paints(), before + 2);
    vyrProgressClose(p);
}

// Paint owed from elsewhere (the owner changing the title) is done at the
// next call, however long the percentage has stayed the same.
TEST_F(Progress, PaintOwedMeanwhileIsDoneAtTheNextCall) {
    VyrProgress *p = vyrProgressOpen(nullptr, "Work", 0);
    ASSERT_NE(p, nullptr);
    // Brings the form deep into the stretch of unchanged calls, where it has the least reason of
    // its own to paint.
    for (int i = 0; i < 1000; ++i) vyrProgressSet(p, 40, "Reading");
    for (int round = 0; round < 3; ++round) {
        const int before = pfTestControlPaints(p->form.clientWindow, kProgressTitle);
        // Rounds 0, 1 and 2 set "Other work", "Work" and "Other work", so the title really differs
        // each time and owes exactly one paint.
        vyrObjSetText(&p->form, kProgressTitle, round % 2 ? "Work" : "Other work");
        vyrProgressSet(p, 40, "Reading");
        EXPECT_EQ(pfTestControlPaints(p->form.clientWindow, kProgressTitle), before + 1) << round;
        EXPECT_FALSE(pfFormOwesPaint(p->form.clientWindow));
    }
    vyrProgressClose(p);
}

// Cancel pressed while the percentage stays the same is answered within
// the job's steps, not only when the percentage next changes.
TEST_F(Progress, CancelIsAnsweredWhileThePercentageStays) {
    VyrProgress *p = vyrProgressOpen(nullptr, "Work", 0);
    ASSERT_NE(p, nullptr);
    vyrProgressSet(p, 50, "Saving");
    testsupport::boxAnswer() = 1;  // stop
    pfTestPostClick(p->form.clientWindow, kProgressCancel);
    // The time limit makes a form that never answers fail the test instead of hanging it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int result = 1;
    while (result == 1 && std::chrono::steady_clock::now() < end) result = vyrProgressSet(p, 50, "Saving");
    EXPECT_EQ(result, 0);
    // The percentage never moved, so the answer came from the unchanged calls alone. The single
    // box below shows that the question was asked once.
    EXPECT_EQ(p->percent, 50);
    ASSERT_EQ(boxTexts().size(), 1u);
    vyrProgressClose(p);
}

TEST_F(Progress, CancelAsksAndOnlyTheSecondButtonStops) {
    VyrProgress *p = vyrProgressOpen(nullptr, "Work", 0);
    ASSERT_NE(p, nullptr);
    testsupport::boxAnswer() = 0;  // go on
    pfTestPostClick(p->form.clientWindow, kProgressCancel);
    // Going from 0 to 10 is a change and dispatches at once, so the posted click is handled inside
    // this call. Answer 0 lets the job go on.
    EXPECT_EQ(vyrProgressSet(p, 10, ""), 1);
    ASSERT_EQ(boxTexts().size(), 1u);
    EXPECT_EQ(boxTexts()[0], "Do you want to stop this operation?");
    testsupport::boxAnswer() = 1;  // stop
    pfTestPostClick(p->form.clientWindow, kProgressCancel);
    EXPECT_EQ(vyrProgressSet(p, 20, ""), 0);
    EXPECT_EQ(p->form.open, 1);  // the owner closes it
    // Once stopped, the form keeps answering 0 with no further click, for changed and unchanged
    // percentages alike, so a job that missed one answer still learns of it at the next call.
    EXPECT_EQ(vyrProgressSet(p, 30, "more"), 0);
    EXPECT_EQ(vyrProgressSet(p, 30, "more"), 0);
    vyrProgressClose(p);
}

TEST_F(Progress, OutOfMemoryIsReported) {
    // Must come directly before the call under test, because it is the next allocation that fails.
    // The open then has to show the alert, return null and leave no form on the stack.
    vyrMemFailNext();
    EXPECT_EQ(vyrProgressOpen(nullptr, "Work", 0), nullptr);
    ASSERT_EQ(boxTexts().size(), 1u);
    EXPECT_EQ(boxTexts()[0], "out of memory");
    EXPECT_EQ(vyrFormStackCount(), 0);
}

TEST_F(Progress, FilesGetAFormOnlyWhenWorthIt) {
    struct Case {
        // The limit lies at 50000 bytes: 49999 gets no form and 50000 does. A null result here
        // means that no form is needed, not that something went wrong.
        const char *what;
        size_t bytes;
        bool form;
    } cases[] = {{"empty", 0, false}, {"49999 bytes", 49999, false}, {"50000 bytes", 50000, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = file("data.bin", c.bytes);
        VyrFile f{};
        ASSERT_EQ(vyrFileOpen(&f, path.c_str(), 'r'), 1);
        VyrProgress *p = vyrProgressOpenFile(nullptr, &f, path.c_str(), 0);
        EXPECT_EQ(p != nullptr, c.form);
        if (p) {
            EXPECT_EQ(text(p, kProgressTitle), "Working on " + path);
            EXPECT_EQ(text(p, kProgressMessage), "Reading and writing the file...");
            EXPECT_EQ(p->percent, 0);
            ASSERT_EQ(vyrFileSeek(&f, 0, 25000), 1);
            EXPECT_EQ(vyrProgressFile(p), 1);
            // The divisor is a hundredth of the size plus one: 50000 / 100 + 1 = 501, and 25000 /
            // 501 gives 49. The extra one keeps the end of the file at 50000 / 501 = 99, below
            // 100.
            EXPECT_EQ(p->percent, 25000 / (50000 / 100 + 1));
        }
        // For the two small files p is null, which the close accepts.
        vyrProgressClose(p);
        vyrFileClose(&f);
    }
    VyrFile none{};
    EXPECT_EQ(vyrProgressOpenFile(nullptr, &none, (dir + "/missing").c_str(), 0), nullptr);
}

// The file's message is looked up once, yet comes back after the owner
// showed a text of its own.
TEST_F(Progress, AFileFormShowsItsMessageAgainAfterTheOwnersText) {
    // 60000 bytes is over the limit of 50000, so the form is sure to be wanted.
    const std::string path = file("data.bin", 60000);
    VyrFile f{};
    ASSERT_EQ(vyrFileOpen(&f, path.c_str(), 'r'), 1);
    VyrProgress *p = vyrProgressOpenFile(nullptr, &f, path.c_str(), 0);
    ASSERT_NE(p, nullptr);
    const std::string message = "Reading and writing the file...";
    EXPECT_EQ(text(p, kProgressMessage), message);
    vyrProgressSet(p, 0, "Checking");
    EXPECT_EQ(text(p, kProgressMessage), "Checking");
    EXPECT_EQ(vyrProgressFile(p), 1);
    EXPECT_EQ(text(p, kProgressMessage), message);
    const int before = pfTestControlPaints(p->form.clientWindow, kProgressMessage);
    // The message is showing again by now, so repeated calls find the same text and must not paint
    // it.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(vyrProgressFile(p), 1);
    EXPECT_EQ(pfTestControlPaints(p->form.clientWindow, kProgressMessage), before);
    vyrProgressClose(p);
    vyrFileClose(&f);
}

// A job whose steps take milliseconds each answers Cancel within a few of
// them, also after the form has not been polled for a while.
TEST_F(Progress, CancelIsAnsweredWithinAFewSlowSteps) {
    VyrProgress *p = vyrProgressOpen(nullptr, "Work", 0);
    ASSERT_NE(p, nullptr);
    // That is 101 calls: the first moves the percentage from 0 to 50 and the other 100 leave it,
    // which uses up the calls that need not dispatch.
    for (int i = 0; i <= 100; ++i) vyrProgressSet(p, 50, "Saving");
    // The pause stands for a job that stayed away from the form for a while. The call after it
    // must not put off the answer to the click posted next.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    vyrProgressSet(p, 50, "Saving");
    testsupport::boxAnswer() = 1;  // stop
    pfTestPostClick(p->form.clientWindow, kProgressCancel);
    int steps = 0;
    // Stops at the first answer other than 1 or after ten steps of about 10 ms. Fewer than ten
    // steps at the end means that Cancel was answered in time.
    while (steps < 10 && vyrProgressSet(p, 50, "Saving") == 1) {
        ++steps;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_LT(steps, 10);
    EXPECT_EQ(p->cancelled, 1);
    vyrProgressClose(p);
}

// --- The character table ----------------------------------------------------

TEST(CharTableGrid, HitsTheCellUnderThePoint) {
    // The grid has 32 columns and 8 rows. Columns of 12 pixels cover x from 2 to 2 + 32 * 12 - 1 =
    // 385, and rows of 16 cover y from 0 to 127. A cell's number is row * 32 + column, so the
    // point (2, 16) lies in cell 32.
    const VyrCharGrid g = vyrCharGridOf(0, 400, 144);
    ASSERT_EQ(g.cellWidth, 12);
    ASSERT_EQ(g.x0, 2);
    ASSERT_EQ(g.cellHeight, 16);
    ASSERT_EQ(g.y0, 0);
    struct Case {
        int16_t x, y;
        int cell;
    } cases[] = {
        {2, 0, 0},      {13, 15, 0},    // the whole first cell
        {14, 0, 1},     {2, 16, 32},    // its neighbours
        {385, 127, 255},                // the last pixel of the last cell
        {1, 5, -1},     {5, -1, -1},    // before the grid
        {386, 5, -1},   {5, 128, -1},   // after it
    };
    for (const Case &c : cases) EXPECT_EQ(vyrCharGridHit(&g, c.x, c.y), c.cell) << c.x << ", " << c.y;
    // An area without size has no cells, so even its origin hits nothing.
    const VyrCharGrid empty = vyrCharGridOf(0, 0, 0);
    EXPECT_EQ(vyrCharGridHit(&empty, 0, 0), -1);
}

// What to do once the character table is up. tries is kept with the pick, so each case starts its
// own count.
struct Pick {
    int column, row;  // -1: left of the first column; -2: Escape
    int tries = 0;
};

void pickOnTop(void *p) {
    auto *pick = static_cast<Pick *>(p);
    VyrForm *f = coretest::formOnTop(pickOnTop, p, pick->tries);
    if (!f) return;
    if (pick->column == -2) {
        pfTestPostKey(f->clientWindow, PfKey::Escape);
        return;
    }
    // The grid is worked out from the object's own size, as the form holds it, so the clicks still
    // land if the table's dimensions change.
    const VyrObject &grid = f->tree[kCharTableGrid];
    VyrCharGrid g = vyrCharGridOf(0, grid.w, grid.h);
    // Aims at the last pixel of the cell's width, where a grid off by one would give the
    // neighbour. Column -1 takes the pixel just left of the first cell instead, with y still
    // inside a row, so only x is out.
    int x = pick->column < 0 ? g.x0 - 1 : g.x0 + pick->column * g.cellWidth + g.cellWidth - 1;
    int y = g.y0 + pick->row * g.cellHeight + g.cellHeight / 2;
    pfTestPostClick(f->clientWindow, kCharTableGrid, x, y);
}

TEST_F(Progress, TheCharacterTableGivesTheCellClicked) {
    struct Case {
        const char *what;
        Pick pick;
        int result;
    } cases[] = {
        {"top left", {0, 0}, 0},
        {"bottom right", {31, 7}, 255},
        {"row 2, column 1", {1, 2}, 65},
        {"left of the first column", {-1, 3}, -1},
        {"Escape", {-2, 0}, -1},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Has to be posted before the table opens, since vyrCharTable gives its result only when a
        // cell or Escape has ended it. Row 2, column 1 gives 2 * 32 + 1 = 65.
        pfTestPostCall(pickOnTop, &c.pick);
        EXPECT_EQ(vyrCharTable(0), c.result);
        EXPECT_EQ(vyrFormStackCount(), 0);
    }
    // The library's tree is left as it was.
    VyrObject *tree = vyrRsrcTree("RSCVYR", 2);
    ASSERT_NE(tree, nullptr);
    // The tables shown above must not have left an exit flag or a draw function in the shared
    // tree, where the next user would find them.
    EXPECT_FALSE(tree[kCharTableGrid].flags & kObjFlagExit);
    EXPECT_EQ(tree[kCharTableGrid].spec.userDraw->draw, nullptr);
    // Pairs with the vyrRsrcTree call above.
    vyrRsrcRelease("RSCVYR");
}

// Pictures for a person to look at: ZELK_PROGRESS_SCREENSHOT and ZELK_CHARTABLE_SCREENSHOT.
TEST_F(Progress, Screenshot) {
    const char *path = std::getenv("ZELK_PROGRESS_SCREENSHOT");
    if (!path) GTEST_SKIP() << "set ZELK_PROGRESS_SCREENSHOT to a PNG path";
    VyrProgress *p = vyrProgressOpen(nullptr, "Importing results.csv", 0);
    ASSERT_NE(p, nullptr);
    vyrProgressSet(p, 63, "Reading line 6300 of 10000");
    EXPECT_TRUE(coretest::grabForALook(p->form.frameWindow, path));
    vyrProgressClose(p);
}

void grabTable(void *p) {
    auto *tries = static_cast<int *>(p);
    VyrForm *f = coretest::formOnTop(grabTable, p, *tries);
    if (!f) return;
    EXPECT_TRUE(coretest::grabForALook(f->frameWindow, std::getenv("ZELK_CHARTABLE_SCREENSHOT")));
    // Escape ends the table; without it vyrCharTable would go on waiting and the screenshot test
    // would not return.
    pfTestPostKey(f->clientWindow, PfKey::Escape);
}

TEST_F(Progress, CharTableScreenshot) {
    // Checked before anything is posted, because grabTable passes the variable on as the path
    // without testing it.
    if (!std::getenv("ZELK_CHARTABLE_SCREENSHOT")) GTEST_SKIP() << "set ZELK_CHARTABLE_SCREENSHOT to a PNG path";
    int tries = 0;
    pfTestPostCall(grabTable, &tries);
    vyrCharTable(0);
}

}  // namespace
