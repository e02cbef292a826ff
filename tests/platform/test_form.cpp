// The platform's form windows and controls on the offscreen platform: texts
// with mnemonics, lists, check states, notebook pages and the modal loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pf_control.h"
#include "platform/pf_form.h"
#include "platform/pf_system.h"
#include "platform/pf_window.h"

namespace {

// One notice as the form procedure got it, copied into plain values so that a test can check it
// after the message is gone. `value` comes from the control event and stays 0 for a command.
struct Heard {
    int code;
    intptr_t p1, p2;
    int value;
};
// Shared by the tests that use `recordingProc`, in order of arrival. Tests index into it, so they
// clear it once the setup they don't want counted is done.
std::vector<Heard> g_heard;

// Keeps control notices and commands and drops other messages, so the tests can compare exact
// counts. `m.data` is read as a `PfControlEvent` for `pmControl` only; a command takes the 0
// branch without touching it.
intptr_t recordingProc(PfWindow *, const PfMessage &m) {
    if (m.code == pmControl || m.code == pmCommand) {
        int value = m.code == pmControl ? static_cast<const PfControlEvent *>(m.data)->value : 0;
        g_heard.push_back(Heard{m.code, m.p1, m.p2, value});
    }
    return 0;
}

class PfFormTest : public ::testing::Test {
protected:
    PfWindow *frame = nullptr;
    PfWindow *client = nullptr;

    // The platform has to be started before a form can be created. A failed assertion here skips
    // the test body, but `TearDown` still runs.
    void SetUp() override {
        ASSERT_TRUE(pfGuiStart("test"));
        g_heard.clear();
        PfFormSpec spec;
        spec.title = "Form";
        spec.clientWidth = 300;
        spec.clientHeight = 200;
        frame = pfFormCreate(spec, recordingProc, nullptr, &client);
        ASSERT_NE(frame, nullptr);
    }
    void TearDown() override {
        // `frame` may be null here, since the notebook test destroys the form itself. Events are
        // processed after the destroy and before the stop, while the session still exists.
        pfFormDestroy(frame);
        pfProcessEvents();
        pfGuiStop();  // the session must not outlive the test program's main
    }
    void add(PfControlKind kind, int id, const char *text = "") {
        PfControlSpec s;
        s.kind = kind;
        s.id = id;
        // The id picks one of six rows 30 apart: id 1 sits at y 40, id 5 at y 160 and ends at 184,
        // inside the client height of 200. Ids that differ by 6 would lie on top of each other.
        s.box = PfRect{10, 10 + 30 * (id % 6), 120, 24};
        s.text = text;
        ASSERT_TRUE(pfFormAddControl(client, s));
    }
};

TEST_F(PfFormTest, TextsKeepTheirMnemonicMarks) {
    add(PfControlKind::PushButton, 1, "~OK");
    add(PfControlKind::CheckBox, 2, "Fish & chips");
    add(PfControlKind::Static, 3, "~tilde & amp");
    add(PfControlKind::GroupBox, 4, "~Group");
    EXPECT_EQ(pfCtlText(client, 1), "~OK");
    EXPECT_EQ(pfCtlText(client, 2), "Fish & chips");
    EXPECT_EQ(pfCtlText(client, 3), "~tilde & amp");  // static texts show what they are given
    EXPECT_EQ(pfCtlText(client, 4), "~Group");
    pfCtlSetText(client, 1, "A~B & C");
    EXPECT_EQ(pfCtlText(client, 1), "A~B & C");
    // The id alone is set; that it is already taken is enough for the add to be refused.
    PfControlSpec again;
    again.id = 1;
    EXPECT_FALSE(pfFormAddControl(client, again)) << "ids are unique";
    EXPECT_FALSE(pfCtlExists(client, 99));
    EXPECT_EQ(pfCtlText(client, 99), "");
    // Setting the text of an id that does not exist, or clicking it, has to pass without effect.
    // With nothing focused, the focus query answers -1, not an id.
    pfCtlSetText(client, 99, "x");
    pfCtlClick(client, 99);
    EXPECT_EQ(pfCtlFocused(client), -1);
}

TEST_F(PfFormTest, ListsAndDropDowns) {
    add(PfControlKind::ListBox, 1);
    add(PfControlKind::DropDown, 2);
    for (int id : {1, 2}) {
        // The rows grow as b, then a b, then a b d, because index 7 lies past the end and the
        // entry is appended at 2. Inserting "c" at 2 pushes "d" down to 3, giving a b c d.
        EXPECT_EQ(pfListInsert(client, id, 0, "b"), 0);
        EXPECT_EQ(pfListInsert(client, id, 0, "a"), 0);
        EXPECT_EQ(pfListInsert(client, id, 7, "d"), 2);
        EXPECT_EQ(pfListInsert(client, id, 2, "c"), 2);
        EXPECT_EQ(pfListCount(client, id), 4);
        EXPECT_EQ(pfListText(client, id, 3), "d");
        EXPECT_EQ(pfListText(client, id, 4), "");
        EXPECT_EQ(pfListSelection(client, id), -1) << "filling selects nothing";
        pfListSelect(client, id, 2, true);
        EXPECT_EQ(pfListSelection(client, id), 2);
        EXPECT_EQ(pfCtlText(client, id), "c");
        pfListSelect(client, id, 1, false);  // not the selected one
        EXPECT_EQ(pfListSelection(client, id), 2);
        pfListSelect(client, id, 2, false);
        EXPECT_EQ(pfListSelection(client, id), -1);
        // Removing row 0 leaves b c d; row 10 does not exist and is ignored, so three entries
        // remain.
        pfListDelete(client, id, 0);
        pfListDelete(client, id, 10);
        EXPECT_EQ(pfListCount(client, id), 3);
        EXPECT_EQ(pfListText(client, id, 0), "b");
        pfListLock(client, id, true);
        pfListClear(client, id);
        pfListLock(client, id, false);
        EXPECT_EQ(pfListCount(client, id), 0);
    }
    // Selections made by the program are told too, once per change.
    int selections = 0;
    // Each list selects row 2 and later clears it, which makes two changes per list and at least
    // four notices for both. No events are processed in this test, so the notices have to arrive
    // during the calls themselves.
    for (const Heard &h : g_heard)
        if (h.code == pmControl && h.p2 == nfSelChanged) ++selections;
    EXPECT_GE(selections, 4);
}

// What a list's form procedure could read back at the moment it was told.
struct ListSeen {
    PfNotify what;
    int selection;
    std::string text;
};
std::vector<ListSeen> g_listSeen;

// Queries the list from inside the notice, not afterwards. A control that told its form before
// updating its own selection or text would leave the old values in `g_listSeen`.
intptr_t listReadingProc(PfWindow *window, const PfMessage &m) {
    if (m.code == pmControl && m.p1 == 1) {
        auto what = static_cast<PfNotify>(m.p2);
        g_listSeen.push_back(ListSeen{what, pfListSelection(window, 1), pfCtlText(window, 1)});
    }
    return 0;
}

TEST(PfFormList, TheFormReadsTheSelectionItIsToldOf) {
    // One way of changing the selection, run on a fresh form. `expected` is the row that must be
    // selected afterwards and also the index into `texts`; the key cases leave `row` at 0, and it
    // is not read for them.
    struct Case {
        const char *name;
        int before;  // selected by the program first, -1 for none
        int row;     // then clicked, or reached from `before` with the key
        PfKey key;   // None: a click of the mouse
        bool doubleClick;
        int expected;
    };
    const Case cases[] = {
        {"click with nothing selected", -1, 2, PfKey::None, false, 2},
        {"click below the selected entry", 0, 3, PfKey::None, false, 3},
        {"click above the selected entry", 3, 1, PfKey::None, false, 1},
        {"double click", 1, 2, PfKey::None, true, 2},
        {"down arrow", 1, 0, PfKey::Down, false, 2},
        {"up arrow", 2, 0, PfKey::Up, false, 1},
    };
    const char *texts[] = {"alpha", "beta", "gamma", "delta"};
    ASSERT_TRUE(pfGuiStart("test"));
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        PfFormSpec spec;
        spec.clientWidth = 200;
        spec.clientHeight = 200;
        PfWindow *client = nullptr;
        PfWindow *frame = pfFormCreate(spec, listReadingProc, nullptr, &client);
        ASSERT_NE(frame, nullptr);
        PfControlSpec s;
        s.kind = PfControlKind::ListBox;
        s.id = 1;
        s.box = PfRect{10, 10, 150, 160};
        ASSERT_TRUE(pfFormAddControl(client, s));
        for (int i = 0; i < 4; ++i) pfListInsert(client, 1, i, texts[i]);
        pfWindowShow(frame, true);
        pfProcessEvents();
        if (k.before >= 0) pfListSelect(client, 1, k.before, true);
        // The key is posted to the client without naming a control, so the list needs the focus to
        // receive it.
        pfCtlFocus(client, 1);
        // Cleared after the program's own selection, so that only what the click or key causes is
        // counted.
        g_listSeen.clear();
        if (k.key == PfKey::None) {
            PfRect r = pfTestListEntryRect(client, 1, k.row);
            // An entry without height would give no point to click, so the form is shown and its
            // events processed before the rectangle is asked for.
            ASSERT_GT(r.h, 0);
            pfTestPostClick(client, 1, r.x + r.w / 2, r.y + r.h / 2, k.doubleClick);
        } else {
            pfTestPostKey(client, k.key);
        }
        pfProcessEvents();
        EXPECT_EQ(pfListSelection(client, 1), k.expected);
        int told = 0;
        for (const ListSeen &seen : g_listSeen) {
            // Other kinds of notice may arrive as well; the two checked here are those on which a
            // form would read the selection.
            if (seen.what != nfSelChanged && seen.what != nfListEnter) continue;
            told += seen.what == nfSelChanged ? 1 : 0;
            EXPECT_EQ(seen.selection, k.expected) << "notice " << seen.what;
            EXPECT_EQ(seen.text, texts[k.expected]) << "notice " << seen.what;
        }
        EXPECT_EQ(told, 1) << "one notice for one change";
        // A double click has to bring the enter notice on top of the single selection notice
        // counted above.
        if (k.doubleClick) {
            bool entered = false;
            for (const ListSeen &seen : g_listSeen) entered = entered || seen.what == nfListEnter;
            EXPECT_TRUE(entered);
        }
        pfFormDestroy(frame);
        pfProcessEvents();
    }
    pfGuiStop();
}

TEST_F(PfFormTest, ClicksAndCheckStates) {
    add(PfControlKind::Radio, 1, "Radio");
    add(PfControlKind::TriStateBox, 2, "Three");
    add(PfControlKind::CheckBox, 3, "Two");
    add(PfControlKind::PushButton, 4, "Push");
    pfWindowShow(frame, true);
    // Three clicks take the tri-state box through 1 and 2 back to 0, and the two-state box through
    // 1 and 0 to 1. The radio button reports its clicks but keeps its state.
    for (int i = 0; i < 3; ++i) {
        pfTestPostClick(client, 1, 6, 12);
        pfTestPostClick(client, 2, 6, 12);
        pfTestPostClick(client, 3, 6, 12);
    }
    pfTestPostClick(client, 4);
    pfProcessEvents();
    EXPECT_EQ(pfCtlCheck(client, 1), 0) << "a radio button waits for the layer";
    EXPECT_EQ(pfCtlCheck(client, 2), 0) << "off, on, third state, off";
    EXPECT_EQ(pfCtlCheck(client, 3), 1);
    pfCtlSetCheck(client, 2, 2);
    EXPECT_EQ(pfCtlCheck(client, 2), 2);
    pfCtlSetCheck(client, 3, 2);  // a two-state box has no third state
    EXPECT_EQ(pfCtlCheck(client, 3), 1);
    // Three rounds of three clicks and one push make ten. The count is taken after the
    // `pfCtlSetCheck` calls, so a state set by the program must not send a notice. The order is
    // that of posting: the radio button first, the push button last, as a command.
    ASSERT_EQ(g_heard.size(), 10u);
    EXPECT_EQ(g_heard[0].code, pmControl);
    EXPECT_EQ(g_heard[0].p1, 1);
    EXPECT_EQ(g_heard[0].p2, nfClicked);
    EXPECT_EQ(g_heard[9].code, pmCommand);
    EXPECT_EQ(g_heard[9].p1, 4);
    pfWindowShow(frame, false);
}

// Which controls the platform asked to be painted.
std::vector<int> g_painted;
// Notes the id of each control to be painted, leaving out calls where `space` is set.
bool notePaint(const PfPlainPaint &p) {
    if (!p.space) g_painted.push_back(p.id);
    return false;  // the platform paints them itself
}

int paintsOf(int id) {
    int n = 0;
    for (int painted : g_painted) n += painted == id ? 1 : 0;
    return n;
}

// The layer draws the state of the controls it paints: a new state shows only
// when the control is painted again.
TEST_F(PfFormTest, SettingTheCheckStateRepaintsAPaintedControl) {
    add(PfControlKind::Plain, 1);
    add(PfControlKind::Plain, 2);
    add(PfControlKind::CheckBox, 3, "Box");
    pfSetPlainControlHooks(notePaint, nullptr);
    pfWindowShow(frame, true);
    // Lets the paints caused by showing the form finish, so that they are not counted after the
    // clear.
    for (int i = 0; i < 3; ++i) pfProcessEvents();
    g_painted.clear();
    pfCtlSetCheck(client, 1, 1);
    for (int i = 0; i < 3; ++i) pfProcessEvents();
    EXPECT_GE(paintsOf(1), 1);
    EXPECT_EQ(paintsOf(2), 0) << "only the control whose state changed";
    g_painted.clear();
    pfCtlSetCheck(client, 1, 0);
    for (int i = 0; i < 3; ++i) pfProcessEvents();
    EXPECT_GE(paintsOf(1), 1);
    pfCtlSetCheck(client, 3, 1);
    EXPECT_EQ(pfCtlCheck(client, 3), 1);
    // The hooks are set without naming a form, so they have to be taken out again or later tests
    // would still reach `notePaint`.
    pfSetPlainControlHooks(nullptr, nullptr);
    pfWindowShow(frame, false);
}

// Where no one can see a form, a control's paint is settled without drawing
// it, so that a job polling its progress form at every step finds no paint
// owed; watched again, the control paints as ever.
TEST_F(PfFormTest, NoOneSeeingSettlesAControlsPaintWithoutDrawingIt) {
    add(PfControlKind::Plain, 1);
    pfSetPlainControlHooks(notePaint, nullptr);
    pfWindowShow(frame, true);
    for (int i = 0; i < 3; ++i) pfProcessEvents();
    // The variable is what makes `pfNoOneSees` true here. It belongs to the whole process, so it
    // is unset below, both for the second half of this test and for the tests that follow.
    setenv("ZELK_MESSAGES", "stderr", 1);
    ASSERT_TRUE(pfNoOneSees());
    g_painted.clear();
    for (int step = 0; step < 3; ++step) {
        // Both ways to a paint are tried, invalidate with flush and the immediate repaint. Neither
        // may reach the hook, and no paint may stay owed after the flush.
        pfCtlInvalidate(client, 1, nullptr);
        pfCtlFlushPaint(client, 1);
        EXPECT_FALSE(pfFormOwesPaint(client));
        pfCtlRepaintNow(client, 1);
        pfProcessEvents();
    }
    EXPECT_EQ(paintsOf(1), 0);
    unsetenv("ZELK_MESSAGES");
    ASSERT_FALSE(pfNoOneSees());
    // With the form seen again, invalidating leaves a paint owed until the flush draws it, which
    // now does reach the hook.
    pfCtlInvalidate(client, 1, nullptr);
    EXPECT_TRUE(pfFormOwesPaint(client));
    pfCtlFlushPaint(client, 1);
    EXPECT_FALSE(pfFormOwesPaint(client));
    EXPECT_GE(paintsOf(1), 1);
    pfSetPlainControlHooks(nullptr, nullptr);
    pfWindowShow(frame, false);
}

void endLoop(void *client) { pfFormEndModal(static_cast<PfWindow *>(client)); }
void quit(void *) { pfPostQuit(); }

// The modal loop returns 1 when it was ended on request and 0 when a quit ended it. The calls are
// posted beforehand because `pfFormRunModal` does not return until one of them has run inside it.
TEST_F(PfFormTest, ModalLoopEndsOnRequestOrOnQuit) {
    pfWindowShow(frame, true);
    EXPECT_FALSE(pfFormInModal(client));
    pfTestPostCall(endLoop, client);
    EXPECT_EQ(pfFormRunModal(client), 1);
    pfTestPostCall(quit, nullptr);
    EXPECT_EQ(pfFormRunModal(client), 0);
    EXPECT_EQ(pfFormRunModal(client), 0) << "a quit stays until the outer loop takes it";
    // The outer loop runs until it takes the quit. After that a modal loop can again wait for its
    // own end, as the last run shows.
    pfPostQuit();
    pfRunLoop();
    pfTestPostCall(endLoop, client);
    EXPECT_EQ(pfFormRunModal(client), 1);
}

TEST_F(PfFormTest, NotebookPagesGoBackHomeWhenRemoved) {
    add(PfControlKind::Notebook, 1);
    PfFormSpec spec;
    spec.clientWidth = 100;
    spec.clientHeight = 80;
    PfWindow *pageClient = nullptr;
    PfWindow *pageFrame = pfFormCreate(spec, recordingProc, nullptr, &pageClient);
    PfWindow *otherClient = nullptr;
    PfWindow *otherFrame = pfFormCreate(spec, recordingProc, nullptr, &otherClient);
    // Page ids are positive and rise with each page added; 0 means that no page was added.
    int a = pfNotebookAddPage(client, 1, pageClient, "First");
    int b = pfNotebookAddPage(client, 1, otherClient, "Second");
    EXPECT_GT(a, 0);
    EXPECT_GT(b, a);
    EXPECT_EQ(pfNotebookAddPage(client, 2, otherClient, "x"), 0);  // no notebook there
    EXPECT_EQ(pfNotebookPageCount(client, 1), 2);
    g_heard.clear();
    pfNotebookTurnTo(client, 1, b);
    ASSERT_EQ(g_heard.size(), 1u);
    EXPECT_EQ(g_heard[0].p2, nfPageSelected);
    EXPECT_EQ(g_heard[0].value, b);
    g_heard.clear();
    pfNotebookDeleteAll(client, 1);
    EXPECT_EQ(pfNotebookPageCount(client, 1), 0);
    // One notice for each page removed, the first page first.
    ASSERT_EQ(g_heard.size(), 2u);
    EXPECT_EQ(g_heard[0].p2, nfPageDeleted);
    EXPECT_EQ(g_heard[0].value, a);
    // A page still attached when its notebook goes is given back first.
    EXPECT_GT(pfNotebookAddPage(client, 1, pageClient, "Again"), 0);
    pfFormDestroy(frame);
    // The form is already gone; null keeps `TearDown` from destroying it a second time.
    frame = nullptr;
    pfProcessEvents();
    // The page's client window outlives the notebook it was attached to and has its own width of
    // 100 again. Its frame still belongs to the test, which destroys it below.
    EXPECT_EQ(pfClientWidth(pageClient), 100);
    pfFormDestroy(pageFrame);
    pfFormDestroy(otherFrame);
}

}  // namespace
