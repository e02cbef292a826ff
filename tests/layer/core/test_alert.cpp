// Alerts: definitions from the library, the alert form built from them, and
// alerts raised on worker threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "layer/core/vyralert.h"
#include "layer/core/vyrapp.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrmouse.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrwin.h"
#include "platform/pf_control.h"
#include "platform/pf_form.h"
#include "platform/pf_system.h"
#include "platform/pf_window.h"
#include "tests/layer/core/test_form_support.h"
#include "tests/support/boxes.h"
#include "tests/support/test_paths.h"

namespace {

using testsupport::boxAnswer;
using testsupport::recordBox;
using testsupport::shownBoxes;

// The layer's texts and forms with the test's own.
const std::string &libraryPath() {
    // The library is built on the first call and shared by the tests after it. The reference stays
    // valid because the string is static.
    static const std::string path = coretest::controlsLibrary("CONTROLS.LIB", true);
    return path;
}

// Clicks an object of the form shown on top once there is one, or presses a key.
struct Press {
    int16_t object;  // -1: the key instead
    PfKey key;
    // May be null. It runs before the answer is posted, because the answer closes the form and its
    // tree could not be examined afterwards.
    void (*inspect)(VyrForm *form);
    int tries = 0;
};

void pressOnTop(void *p) {
    auto *press = static_cast<Press *>(p);
    // A null result means there is no form to act on in this call, so nothing is inspected or
    // posted. The same Press is used on each call, which lets tries carry over.
    VyrForm *f = coretest::formOnTop(pressOnTop, p, press->tries);
    if (!f) return;
    if (press->inspect) press->inspect(f);
    if (press->object >= 0) pfTestPostClick(f->clientWindow, press->object);
    else pfTestPostKey(f->clientWindow, press->key);
}

using coretest::agreeing;

class AlertForm : public coretest::FormLayer {
protected:
    std::string library() const override { return libraryPath(); }
    // Unless a test sets another answer, the recorded boxes are answered with button 0.
    void installHooks() override { boxAnswer() = 0; }
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(FormLayer::SetUp());
    }
    void TearDown() override {
        FormLayer::TearDown();
    }
    // The alert form itself is shown only when no hook answers for a person.
    static void withoutHook() { pfSetMessageBoxHook(nullptr); }
    // Runs the event loop on the calling thread until the worker is done. A plain join would block
    // the thread that has to show the worker's alert, and both would wait for ever. The time limit
    // turns a lost alert into a false result, and the short sleep keeps the loop from using a
    // whole processor.
    static bool loopUntil(const std::atomic<bool> &done, int ms = 10000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done && std::chrono::steady_clock::now() < end) {
            pfProcessEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done;
    }
};

TEST_F(AlertForm, DefinitionsAreFormattedWithTheirArguments) {
    EXPECT_EQ(vyrAlert(0x0ABC0001, 0, "/data/a.ztf"), 0);
    // The answer stays 1 for the rest of the test, so the two calls without arguments return 1 as
    // well.
    boxAnswer() = 1;
    EXPECT_EQ(vyrAlert(0x0ABC0002, 1, "plot.zgf", 3), 1);
    ASSERT_EQ(shownBoxes().size(), 2u);
    EXPECT_EQ(shownBoxes()[0].text, "The file /data/a.ztf cannot be opened.");
    EXPECT_EQ(shownBoxes()[0].buttons, (std::vector<std::string>{"OK"}));
    EXPECT_EQ(shownBoxes()[0].defaultButton, 0);
    EXPECT_EQ(shownBoxes()[1].text, "Save the changes to plot.zgf?\n3 lines changed.");
    EXPECT_EQ(shownBoxes()[1].buttons, (std::vector<std::string>{"Yes", "No", "Cancel"}));
    // The default is 2 though the call passed 1, so the second argument of vyrAlert is not simply
    // the index of the default button.
    EXPECT_EQ(shownBoxes()[1].defaultButton, 2);
    // Raised without arguments, so a definition without conversions.
    EXPECT_EQ(vyrAlertIdArrow(0x0ABC0005), 1);
    EXPECT_EQ(vyrAlertBeep(0x0ABC0005), 1);
}

TEST_F(AlertForm, MalformedDefinitionsChooseNoButton) {
    boxAnswer() = 0;  // what the critical box answers is no button of the alert
    for (StringId id : {StringId(0x0ABC0003), StringId(0x0ABC0004)}) {
        // Emptied in each round so that the count of one box refers to this definition alone.
        testsupport::clearBoxes();
        EXPECT_EQ(vyrAlert(id, 0), -1) << std::hex << id;
        ASSERT_EQ(shownBoxes().size(), 1u);
        EXPECT_EQ(shownBoxes()[0].title, "Critical Error:");
        EXPECT_EQ(shownBoxes()[0].text, "Error in message file.");
    }
}

TEST_F(AlertForm, TheFormReturnsTheButtonChosen) {
    withoutHook();
    // Buttons are objects 3 and up, and the result counts from 0: object 4 is "No" and gives 1.
    Press second{4, PfKey::None, nullptr};
    // The press is posted before the alert is raised, because vyrAlertForm returns only once it
    // has been answered. This is also why a Press on the stack lives long enough.
    pfTestPostCall(pressOnTop, &second);
    EXPECT_EQ(vyrAlertForm(3, "Keep the file?", 0, "Yes|No|Cancel"), 1);
    Press escape{-1, PfKey::Escape, nullptr};
    pfTestPostCall(pressOnTop, &escape);
    // Escape gives -4, a value apart from the button indexes and from the -1 of a refused alert.
    EXPECT_EQ(vyrAlertForm(3, "Keep the file?", 0, "Yes|No|Cancel"), -4);
    Press enter{-1, PfKey::Enter, nullptr};
    pfTestPostCall(pressOnTop, &enter);
    // Enter takes the default button given in the call, here 2, which is "Cancel".
    EXPECT_EQ(vyrAlertForm(3, "Keep the file?", 2, "Yes|No|Cancel"), 2);
    EXPECT_EQ(vyrFormStackCount(), 0);
    // Through a definition, with the form shown by vyrAlert.
    Press first{3, PfKey::None, nullptr};
    pfTestPostCall(pressOnTop, &first);
    EXPECT_EQ(vyrAlert(0x0ABC0001, 0, "x"), 0);
}

// One line of 5 characters and one button of 2: a root of 12 x 8 cells, the
// button 6 cells wide at cell (4, 6).
void inspectSmall(VyrForm *f) {
    const int F = vyrSysMetric(2);
    // Multiplies before dividing, so fractions are dropped only at the end. A column counts 8/2 =
    // 4 and a row 16/2 = 8, which makes a column half of F and a row all of F. The root is thus 6F
    // wide and 8F high, and the button's top is F * 44 / 8, or 5.5F.
    auto px = [F](int halfCells) { return F * halfCells / 8; };
    EXPECT_EQ(f->tree[0].w, px(12 * 8 / 2));
    EXPECT_EQ(f->tree[0].h, px(8 * 16 / 2));
    EXPECT_EQ(f->tree[3].x, px(4 * 8 / 2));
    EXPECT_EQ(f->tree[3].y, px(6 * 16 / 2 - 4));  // a button moves up 4 units
    EXPECT_EQ(f->tree[3].w, px(6 * 8 / 2));
    EXPECT_EQ(f->defaultObject, 3);
    // Text lines begin at object 8, since 3 to 7 are kept for five buttons even when fewer are
    // used. Object 4 is therefore missing here.
    EXPECT_EQ(pfCtlText(f->clientWindow, 8), "Hello");
    EXPECT_FALSE(pfCtlExists(f->clientWindow, 4));
    EXPECT_FALSE(pfCtlVisible(f->clientWindow, 2));
}

TEST_F(AlertForm, TheFormIsSizedByItsTextAndButtons) {
    withoutHook();
    Press ok{3, PfKey::None, inspectSmall};
    pfTestPostCall(pressOnTop, &ok);
    EXPECT_EQ(vyrAlertForm(3, "Hello", 0, "OK"), 0);
}

// Two lines (the longest of 9 characters) and three buttons (the longest of
// 6): the button row, 3 x (6 + 3) + 4 = 31 cells, rounded up to 32, is the
// width; 2 + 7 lines high; the buttons 7 cells wide, right-aligned.
void inspectRow(VyrForm *f) {
    const int F = vyrSysMetric(2);
    auto px = [F](int halfCells) { return F * halfCells / 8; };
    EXPECT_EQ(f->tree[0].w, px(32 * 8 / 2));
    EXPECT_EQ(f->tree[0].h, px(9 * 16 / 2));
    // The columns are 9 apart, the longest label of 6 plus 3. The last button covers 23 to 30 and
    // leaves 2 cells to the right edge at 32.
    const int xs[] = {5, 14, 23};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(f->tree[3 + k].x, px(xs[k] * 8 / 2));
        EXPECT_EQ(f->tree[3 + k].y, px(7 * 16 / 2 - 4));
        EXPECT_EQ(f->tree[3 + k].w, px(7 * 8 / 2));
    }
    // Default button 1 is object 3 + 1.
    EXPECT_EQ(f->defaultObject, 4);
    EXPECT_EQ(f->tree[2].x, px(30 * 8 / 2));
    EXPECT_EQ(f->tree[8].x, px(2 * 8 / 2));
    EXPECT_EQ(f->tree[8].y, px(3 * 16 / 2 - 2));  // a string moves up 2 units
    EXPECT_EQ(f->tree[9].y, px(4 * 16 / 2 - 2));
    EXPECT_EQ(pfCtlText(f->clientWindow, 8), "Replace");
    EXPECT_EQ(pfCtlText(f->clientWindow, 9), "the file?");
    EXPECT_FALSE(pfCtlExists(f->clientWindow, 10));
}

TEST_F(AlertForm, LinesAndAButtonRowLieOnTheCellGrid) {
    withoutHook();
    Press enter{-1, PfKey::Enter, inspectRow};
    pfTestPostCall(pressOnTop, &enter);
    EXPECT_EQ(vyrAlertForm(2, "Replace|the file?", 1, "Yes|No|Cancel"), 1);
}

void inspectFive(VyrForm *f) {
    for (int16_t n = 3; n <= 7; ++n) EXPECT_TRUE(pfCtlExists(f->clientWindow, n)) << n;
    EXPECT_EQ(pfCtlText(f->clientWindow, 7), "E");
    EXPECT_EQ(pfCtlText(f->clientWindow, 8), "Pick one: [a] or [b]");  // brackets as written
    // The single text line is the last object, so the sixth label has produced none.
    EXPECT_EQ(f->highestObject, 8);
}

TEST_F(AlertForm, AtMostFiveButtons) {
    withoutHook();
    Press fifth{7, PfKey::None, inspectFive};
    pfTestPostCall(pressOnTop, &fifth);
    // Object 7 is the fifth button, index 4.
    EXPECT_EQ(vyrAlertForm(0, "Pick one: [a] or [b]", 0, "A|B|C|D|E|F"), 4);
    // The recording hook was taken out above. With it back, the labels handed to a message box can
    // be checked for the same limit of five.
    pfSetMessageBoxHook(recordBox);
    vyrAlertForm(0, "Pick", 0, "A|B|C|D|E|F");
    ASSERT_EQ(shownBoxes().size(), 1u);
    EXPECT_EQ(shownBoxes()[0].buttons, (std::vector<std::string>{"A", "B", "C", "D", "E"}));
}

TEST_F(AlertForm, TextAndButtonsHaveLimits) {
    // Both strings are exactly as long as allowed: 97 letters, the bar and "OK" make 100. One
    // character more in either one is refused with -1.
    const std::string text700(700, 'x'), buttons100 = std::string(97, 'b') + "|OK";
    ASSERT_EQ(buttons100.size(), 100u);
    boxAnswer() = 1;
    EXPECT_EQ(vyrAlertForm(0, text700.c_str(), 0, buttons100.c_str()), 1);
    EXPECT_EQ(vyrAlertForm(0, (text700 + "x").c_str(), 0, "OK"), -1);
    EXPECT_EQ(vyrAlertForm(0, "short", 0, (buttons100 + "b").c_str()), -1);
    EXPECT_EQ(shownBoxes().size(), 1u);  // refused alerts show nothing
    // The longest strings must also fit the real form, which has to split the text into lines and
    // not merely pass it on.
    withoutHook();
    Press escape{-1, PfKey::Escape, nullptr};
    pfTestPostCall(pressOnTop, &escape);
    EXPECT_EQ(vyrAlertForm(0, text700.c_str(), 0, buttons100.c_str()), -4);
}

TEST(AlertLines, BreakAsTheFormShowsThem) {
    const std::string word70(70, 'w');
    const std::string sixty(60, 'a');
    std::string many;
    for (int i = 0; i < 24; ++i) many += "line " + std::to_string(i) + "|";
    // Lines hold up to 60 characters, yet a word without a break is cut after 59, so 70 letters
    // become 59 and 11. A blank at a break is dropped while a hyphen stays on the upper line: 40
    // letters and the hyphen make 41, and the 30 that follow would not fit.
    struct Case {
        const char *what;
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"one short line", "Hello", {"Hello"}},
        {"an empty text", "", {""}},
        {"a bar first", "|after", {"", "after"}},
        {"bars", "one|two|three", {"one", "two", "three"}},
        {"a word longer than a line", word70, {std::string(59, 'w'), std::string(11, 'w')}},
        {"a blank ends the line and goes",
         std::string(50, 'a') + " " + std::string(20, 'b'),
         {std::string(50, 'a'), std::string(20, 'b')}},
        {"a hyphen stays", std::string(40, 'a') + "-" + std::string(30, 'b'),
         {std::string(40, 'a') + "-", std::string(30, 'b')}},
        {"a blank right after sixty", sixty + " tail", {sixty, "tail"}},
        {"24 lines", many, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // One byte more than the line width, for the terminating NUL.
        char lines[kVyrAlertMaxLines][kVyrAlertLineWidth + 1];
        int n = vyrAlertBreakLines(c.text.c_str(), lines, kVyrAlertMaxLines);
        // This row lists no expected lines. It is judged by the count and the last line only, and
        // must leave before the general comparison.
        if (std::string(c.what) == "24 lines") {
            ASSERT_EQ(n, 23);
            EXPECT_STREQ(lines[22], "line 22");
            continue;
        }
        ASSERT_EQ(n, static_cast<int>(c.lines.size()));
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(lines[i], c.lines[size_t(i)]) << i;
            EXPECT_LE(std::strlen(lines[i]), size_t(kVyrAlertLineWidth));
        }
    }
}

// --- Worker threads ---------------------------------------------------------

TEST_F(AlertForm, AnAlertFromAWorkerIsShownThroughTheActiveWindow) {
    VyrWindow *desk = vyrWinCreate(nullptr, 0, 0, 0, "", agreeing);
    VyrWindow *doc = vyrWinCreate(desk, 0x1f, 1, 2, "doc", agreeing);
    ASSERT_NE(doc, nullptr);
    vyrWinOpen(doc, nullptr);
    // Activation is sent by the test itself. The assertion below then makes sure that the alert
    // really has an active window to go through.
    pfSend(doc->clientWindow, pmActivate, 1, 0);
    ASSERT_EQ(vyrWinActive(), doc);
    withoutHook();
    std::atomic<bool> done{false};
    // A value that no alert in these tests returns, so an answer never written would be noticed.
    int answer = -9;
    std::thread worker([&] {
        answer = vyrAlert(0x0ABC0002, 1, "plot.zgf", 3);
        // Set after the answer, since the waiting thread takes it to mean that the call has
        // returned.
        done = true;
    });
    Press no{4, PfKey::None, nullptr};
    pfTestPostCall(pressOnTop, &no);
    EXPECT_TRUE(loopUntil(done));
    worker.join();
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(doc->eventResult, 1);  // answered in the window's reply slot
}

TEST_F(AlertForm, AnAlertFromAWorkerWithoutADocumentWindowIsShownAllTheSame) {
    // With no window open there is no active one to pass the alert through, so it must reach the
    // GUI thread another way.
    ASSERT_EQ(vyrWinActive(), nullptr);
    withoutHook();
    std::atomic<bool> done{false};
    int answer = -9;
    std::thread worker([&] {
        answer = vyrAlert(0x0ABC0002, 0, "plot.zgf", 3);
        done = true;
    });
    // Object 5 is the third button, "Cancel", hence the answer 2.
    Press cancel{5, PfKey::None, nullptr};
    pfTestPostCall(pressOnTop, &cancel);
    EXPECT_TRUE(loopUntil(done));
    worker.join();
    EXPECT_EQ(answer, 2);
}

TEST_F(AlertForm, TracesAndCriticalErrorsFromWorkersReachTheGuiThread) {
    std::atomic<bool> done{false};
    std::thread worker([&] {
        // The three calls run one after another on the worker, and the boxes must appear in that
        // order. A trace from a worker carries its heading inside the text, whereas the same call
        // on the GUI thread puts it in the title.
        vyrDebug("cannot create thread %d", 7);
        vyrCriticalError("Disk on fire");
        EXPECT_EQ(vyrAlert(0x0ABC0003, 0), -1);
        done = true;
    });
    // The boxes are examined only after the worker has finished and been joined, so the list is no
    // longer changing.
    EXPECT_TRUE(loopUntil(done));
    worker.join();
    ASSERT_EQ(shownBoxes().size(), 3u);
    EXPECT_EQ(shownBoxes()[0].text, "Debug message: cannot create thread 7");
    EXPECT_EQ(shownBoxes()[1].title, "Critical Error:");
    EXPECT_EQ(shownBoxes()[1].text, "Disk on fire");
    EXPECT_EQ(shownBoxes()[2].text, "Error in message file.");
    // On the GUI thread the trace is a box of its own.
    vyrDebug("no help available");
    EXPECT_EQ(shownBoxes().back().title, "Debug message:");
    EXPECT_EQ(shownBoxes().back().text, "no help available");
}

// A picture of an alert for a person to look at: ZELK_ALERT_SCREENSHOT=file.png.
void grabAlert(VyrForm *f) {
    EXPECT_TRUE(coretest::grabForALook(f->frameWindow, std::getenv("ZELK_ALERT_SCREENSHOT")));
}

TEST_F(AlertForm, Screenshot) {
    if (!std::getenv("ZELK_ALERT_SCREENSHOT")) GTEST_SKIP() << "set ZELK_ALERT_SCREENSHOT to a PNG path";
    withoutHook();
    // The picture is taken by the inspect step while the form is still up, and the click on the
    // first button then closes it, so nobody has to be present.
    Press ok{3, PfKey::None, grabAlert};
    pfTestPostCall(pressOnTop, &ok);
    vyrAlert(0x0ABC0002, 0, "/home/user/plots/results of the week.zgf", 12);
}

}  // namespace
