// REXX macros through the program's dispatcher and system exit.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "layer/core/vyraccess.h"
#include "layer/core/vyrapp.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrrexx.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrwin.h"
#include "platform/pf_form.h"
#include "platform/pf_system.h"
#include "platform/pf_window.h"
#include "tests/support/boxes.h"
#include "tests/support/layer_fixture.h"
#include "tests/support/test_paths.h"

namespace {
// Events in the order the window callback got them. The callback is a plain function without a
// context of its own, so it records into globals, which SetUp clears for each test.
std::vector<int32_t> g_events;
VyrWindow *g_seen = nullptr;

using testsupport::titledBoxTexts;

// Arguments reach the function as text and the answer goes back as text. Returning 1 reports
// success; a return of 0, as in failing, stops the macro.
int addNumbers(RexxFunctionCall *call) {
    long sum = 0;
    for (int i = 0; i < call->argumentCount; ++i) sum += std::strtol(call->arguments[i], nullptr, 10);
    std::snprintf(call->result, sizeof call->result, "%ld", sum);
    return 1;
}

// Writes a result although its table entry lacks kRexxReturnsText. The macro must then see 0 and
// not this text.
int touchWindow(RexxFunctionCall *call) {
    g_seen = call->window;
    std::snprintf(call->result, sizeof call->result, "ignored");
    return 1;
}

int failing(RexxFunctionCall *) { return 0; }

int answerFirst(RexxFunctionCall *call) {
    std::snprintf(call->result, sizeof call->result, "first");
    return 1;
}
int answerSecond(RexxFunctionCall *call) {
    std::snprintf(call->result, sizeof call->result, "second");
    return 1;
}

// Each entry gives the flags, the fewest and the most arguments allowed, the name used in the
// macro and the function. ZT_ADD, for example, takes one to three.
const RexxFunctionEntry kTable[] = {
    {kRexxReturnsText, 1, 3, "ZT_ADD", addNumbers},
    {kRexxWindowArgument, 1, 1, "ZT_TOUCH", touchWindow},
    {0, 0, 0, "ZT_FAIL", failing},
    // One name twice, with other limits: the first entry is the one called.
    {kRexxReturnsText, 0, 0, "ZT_TWICE", answerFirst},
    {kRexxReturnsText, 0, 1, "ZT_TWICE", answerSecond},
};

int32_t deskCallback(VyrWindow *, int32_t event, intptr_t, intptr_t) {
    g_events.push_back(event);
    // Registering at the start event makes the functions known before the macro's first line runs.
    if (event == evMacroStart) vyrRexxRegister(kTable, static_cast<int16_t>(sizeof kTable / sizeof kTable[0]));
    return 1;
}

// Answers the macro's input form: what the field held when it came up is
// recorded, the next line typed and OK clicked. The form is waited for
// while the previous one, its field already typed in, is still up.
std::vector<std::string> g_lines;
std::vector<std::string> g_fieldsFound;
size_t g_nextLine = 0;
int g_waited = 0;
void answerInput(void *) {
    VyrForm *f = vyrFormStackAt(0);
    // The input form is recognised by its resource block and tree number; an alert or another form
    // on top is left alone.
    const bool input = f && std::strcmp(f->blockName, "RSCVYR") == 0 && f->treeIndex == 0;
    char text[300] = "";
    if (input) vyrObjGetText(f, 2, text, sizeof text);
    // Text in the field normally means that the form answered last is still up, so wait. After
    // 2000 tries the text is accepted and recorded, so a new form that wrongly came up filled
    // shows in g_fieldsFound.
    if (!input || (*text && g_waited < 2000)) {
        // Gives up after 4000 tries, so that a form that never comes does not keep the call
        // posting itself for ever.
        if (++g_waited < 4000) pfTestPostCall(answerInput, nullptr);
        return;
    }
    g_waited = 0;
    g_fieldsFound.push_back(text);
    const std::string line = g_nextLine < g_lines.size() ? g_lines[g_nextLine++] : "";
    pfCtlSetText(f->clientWindow, 2, line.c_str());
    pfTestPostClick(f->clientWindow, 3);
    // Posts itself again only while lines are left, so nothing stays queued after the last answer.
    if (g_nextLine < g_lines.size()) pfTestPostCall(answerInput, nullptr);
}

class RexxTest : public testsupport::LayerTest {
protected:
    void SetUp() override {
        g_events.clear();
        g_seen = nullptr;
        ASSERT_NO_FATAL_FAILURE(LayerTest::SetUp());
        desk = vyrWinCreate(nullptr, 0, 0, 0, "", deskCallback);
        dir = testpaths::scratchDir();
        // Creating the desk window may already have sent events to the callback. Dropping them
        // lets a test expect evMacroStart as the very first one.
        g_events.clear();
    }
    void TearDown() override {
        vyrWinDelete(desk);
        // Works off what deleting the window left in the queue before the layer beneath it is
        // taken down.
        pfProcessEvents();
        LayerTest::TearDown();
    }
    // The counter gives each macro of a test a file of its own. The comment put in front is the
    // customary opening of a REXX program.
    std::string macro(const std::string &body) {
        std::string path = dir + "/m" + std::to_string(++n) + ".zcd";
        testpaths::writeFile(path, "/* test */\n" + body);
        return path;
    }
    // A box is recorded as its title, a bar and its text. Only the beginning is compared, so a
    // test can give the title and the first words.
    bool sawBox(const std::string &start) const {
        for (auto &b : titledBoxTexts())
            if (b.rfind(start, 0) == 0) return true;
        return false;
    }
    VyrWindow *desk = nullptr;
    std::string dir;
    int n = 0;
};
}  // namespace

TEST_F(RexxTest, FunctionsAnswerAndSayIsShown) {
    std::string ok = macro("say ZT_ADD(1, 2, 39)\nexit\n");
    EXPECT_EQ(vyrRexxRun(nullptr, ok.c_str()), 1);
    EXPECT_TRUE(sawBox("REXX SAY:|42")) << (titledBoxTexts().empty() ? "" : titledBoxTexts().front());
    // Two events are the least that can hold a start and an end; the check guards the front and
    // back calls below.
    ASSERT_GE(g_events.size(), 2u);
    EXPECT_EQ(g_events.front(), evMacroStart);
    EXPECT_EQ(g_events.back(), evMacroEnd);
}

TEST_F(RexxTest, MacroGetsItsWindowAndFunctionsFindIt) {
    VyrWindow *w = vyrWinCreate(desk, 0x1f, 1, 2, "w", deskCallback);
    // The macro gets its window as a number. The window flag on ZT_TOUCH has the number turned
    // back into the window before the function is called, so g_seen must be w itself.
    std::string m = macro("parse arg win\nx = ZT_TOUCH(win)\nsay x\nexit\n");
    EXPECT_EQ(vyrRexxRun(w, m.c_str()), 1);
    EXPECT_EQ(g_seen, w);
    EXPECT_TRUE(sawBox("REXX SAY:|0")) << "a function without the text flag answers 0";
    vyrWinDelete(w);
}

TEST_F(RexxTest, CommandLineMacroGetsZero) {
    std::string m = macro("parse arg a\nsay '['a']'\nexit\n");
    vyrRexxRun(nullptr, m.c_str());
    // The brackets show that the argument is exactly 0, with no blanks around it, when there is no
    // window.
    EXPECT_TRUE(sawBox("REXX SAY:|[0]"));
}

TEST_F(RexxTest, BadCallsStopTheMacroWithTheAlert) {
    struct Case {
        const char *body;
    } cases[] = {
        {"x = ZT_ADD(1, 2, 3, 4)\nsay 'after'\n"},  // one argument too many
        {"x = ZT_TOUCH(12345)\nsay 'after'\n"},     // no window with that number
        {"x = ZT_FAIL()\nsay 'after'\n"},           // the function failed
    };
    for (const auto &c : cases) {
        testsupport::clearBoxes();
        vyrRexxRun(nullptr, macro(c.body).c_str());
        // The say after the bad call must not run, so the macro ended there and did not carry on
        // with an empty result.
        EXPECT_FALSE(sawBox("REXX SAY:|after")) << c.body;
        bool alerted = false;
        for (auto &b : titledBoxTexts()) alerted = alerted || b.find("ZT_") != std::string::npos;
        EXPECT_TRUE(alerted) << c.body;
    }
}

TEST_F(RexxTest, ANameInTheTableTwiceIsAnsweredByItsFirstEntry) {
    vyrRexxRun(nullptr, macro("say ZT_TWICE()\nexit\n").c_str());
    EXPECT_TRUE(sawBox("REXX SAY:|first")) << (titledBoxTexts().empty() ? "" : titledBoxTexts().front());
    // The first entry's limits hold too: it takes no argument.
    testsupport::clearBoxes();
    // The second entry would allow one argument. That the call is still refused shows that the
    // search ends at the first entry with the name.
    vyrRexxRun(nullptr, macro("say ZT_TWICE(1)\nsay 'after'\n").c_str());
    EXPECT_FALSE(sawBox("REXX SAY:|")) << titledBoxTexts().front();
    ASSERT_FALSE(titledBoxTexts().empty());
    EXPECT_NE(titledBoxTexts().front().find("ZT_TWICE"), std::string::npos) << titledBoxTexts().front();
}

TEST_F(RexxTest, PullReadsEachLineFromTheInputFormWithAnEmptyField) {
    g_lines = {"Mixed Case, kept", "second line"};
    g_fieldsFound.clear();
    g_nextLine = 0;
    g_waited = 0;
    // Posted before the macro starts, because vyrRexxRun does not return until the macro has its
    // lines, and nothing else would fill in the form.
    pfTestPostCall(answerInput, nullptr);
    EXPECT_EQ(vyrRexxRun(nullptr, macro("parse pull p\nparse pull q\nsay '['p']['q']'\n").c_str()), 1);
    EXPECT_TRUE(sawBox("REXX SAY:|[Mixed Case, kept][second line]")) << (titledBoxTexts().empty() ? "" : titledBoxTexts().front());
    // Both forms came up empty, so the second one did not start with the line typed into the
    // first.
    EXPECT_EQ(g_fieldsFound, (std::vector<std::string>{"", ""}));
    EXPECT_EQ(vyrFormStackCount(), 0);
}

TEST_F(RexxTest, ReturnedTextIsShownAfterTheMacro) {
    vyrRexxRun(nullptr, macro("return 'all done'\n").c_str());
    // Text from return comes in a box with another title than that of say, so the two can be told
    // apart.
    EXPECT_TRUE(sawBox("REXX Makro:|all done"));
}

TEST_F(RexxTest, MissingFileIsReported) {
    EXPECT_EQ(vyrRexxRun(nullptr, (dir + "/none.zcd").c_str()), 0);
    EXPECT_FALSE(titledBoxTexts().empty());
    // The start event is sent only once the file has been found, so a callback need not expect a
    // start without a macro.
    EXPECT_TRUE(g_events.empty()) << "nothing starts for a missing file";
}

TEST_F(RexxTest, WindowNumbersAreCountersAndStaleOnesAreRefused) {
    VyrWindow *a = vyrWinCreate(desk, 0x1f, 1, 2, "a", deskCallback);
    long na = vyrRexxWindowNumber(a);
    EXPECT_GT(na, 0);
    EXPECT_LT(na, 1000) << "a number, not an address";
    EXPECT_EQ(vyrRexxWindowByNumber(na), a);
    vyrWinDelete(a);
    EXPECT_EQ(vyrRexxWindowByNumber(na), nullptr);
    VyrWindow *b = vyrWinCreate(desk, 0x1f, 1, 2, "b", deskCallback);
    // The new window may well lie at the address the old one had, yet its number differs, so a
    // macro that kept an old number cannot reach the wrong window.
    EXPECT_NE(vyrRexxWindowNumber(b), na) << "a new window never takes a used number";
    vyrWinDelete(b);
}
