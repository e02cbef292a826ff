// What forms do with the keyboard: focus order, Enter and Escape, Alt-letter
// accelerators, Alt+Insert; notebook pages and help.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "layer/core/vyraccess.h"
#include "layer/core/vyrapp.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrformkeys.h"
#include "layer/core/vyrhelp.h"
#include "layer/core/vyrmem.h"
#include "layer/core/vyrmouse.h"
#include "layer/core/vyrprogress.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrwin.h"
#include "platform/pf_control.h"
#include "platform/pf_form.h"
#include "platform/pf_help.h"
#include "platform/pf_system.h"
#include "tests/layer/core/test_form_support.h"
#include "tests/support/boxes.h"
#include "tests/support/test_paths.h"

namespace {

using testsupport::boxTexts;

const std::string &libraryPath() {
    static const std::string path = coretest::controlsLibrary("FORMKEYS.LIB", false);
    return path;
}

using coretest::agreeing;
using coretest::g_answers;
using coretest::g_heard;
using coretest::hearing;

struct FocusProbe {
    VyrForm *form;
    std::vector<int> seen;
};
void noteFocus(void *p) {
    auto *probe = static_cast<FocusProbe *>(p);
    probe->seen.push_back(pfCtlFocused(probe->form->clientWindow));
}

class FormKeys : public coretest::FormLayer {
protected:
    std::string library() const override { return libraryPath(); }
    VyrForm form{};

    void SetUp() override {
        coretest::forgetHearing();
        ASSERT_NO_FATAL_FAILURE(FormLayer::SetUp());
    }
    void TearDown() override {
        vyrFormAccelFree(&form);
        vyrFormFree(&form);
        FormLayer::TearDown();
    }
    void load(int16_t tree, VyrFormCallback cb = hearing) { ASSERT_EQ(vyrFormLoad(&form, "TESTCTL", tree, cb), 1); }
    PfWindow *client() const { return form.clientWindow; }
    // Posts the keys with a look at the focus after each, then Escape; runs the form.
    std::vector<int> focusAfter(const std::vector<std::pair<PfKey, int>> &keys, int16_t start) {
        FocusProbe probe{&form, {}};
        for (const auto &[key, mods] : keys) {
            pfTestPostKey(client(), key, mods);
            pfTestPostCall(noteFocus, &probe);
        }
        pfTestPostKey(client(), PfKey::Escape);
        vyrFormDo(&form, start);
        return probe.seen;
    }
};

enum : int16_t { kEdit = 2, kDisabled = 3, kOther = 4, kFirst = 5, kApply = 6, kCancel = 7, kOk = 8 };

TEST_F(FormKeys, TabAndArrowsFollowTheTreeAndWrap) {
    load(1);
    const std::pair<PfKey, int> tab{PfKey::Tab, 0}, back{PfKey::BackTab, pfShift};
    // The disabled field is skipped; from the last object Tab goes to the first.
    EXPECT_EQ(focusAfter({tab, tab, tab, tab, tab, tab}, kEdit),
              (std::vector<int>{kOther, kFirst, kApply, kCancel, kOk, kEdit}));
    EXPECT_EQ(focusAfter({back, back}, kEdit), (std::vector<int>{kOk, kCancel}));
    EXPECT_EQ(focusAfter({{PfKey::Down, 0}, {PfKey::Right, 0}, {PfKey::Up, 0}, {PfKey::Left, 0}}, kFirst),
              (std::vector<int>{kApply, kCancel, kApply, kFirst}));
    // An edit field keeps Left and Right for its cursor.
    EXPECT_EQ(focusAfter({{PfKey::Right, 0}, {PfKey::Down, 0}}, kEdit), (std::vector<int>{kEdit, kOther}));
    // Enabled again, the field is reachable.
    vyrObjEnable(&form, kDisabled, 1);
    EXPECT_EQ(focusAfter({tab}, kEdit), (std::vector<int>{kDisabled}));
}

TEST_F(FormKeys, OneFocusableObjectKeepsTheFocus) {
    load(5);
    EXPECT_EQ(focusAfter({{PfKey::Tab, 0}, {PfKey::BackTab, pfShift}}, 1), (std::vector<int>{1, 1}));
}

TEST_F(FormKeys, EnterWithoutADefaultAsksForObjectZeroAndClicksNothing) {
    load(5);
    g_answers = {0};
    pfTestPostKey(client(), PfKey::Enter);
    pfTestPostKey(client(), PfKey::Escape);
    EXPECT_EQ(vyrFormDo(&form, 1), -1);
    EXPECT_EQ(g_heard, (std::vector<int16_t>{0}));
}

// Keys that should have ended the form but did not must not leave it open for ever.
void closeIfNotEnded(void *p) {
    auto *f = static_cast<VyrForm *>(p);
    if (f->exitObject < 0) pfPost(f->clientWindow, pmClose, 0, 0);
}

TEST_F(FormKeys, AltWithAMnemonicLetterPressesItsButton) {
    load(1);  // a form of its own has its table from the build on
    EXPECT_EQ(form.accelCount, 3);  // Apply, Cancel, OK; "1st" has a digit
    EXPECT_EQ(pfFormAccelCount(form.frameWindow), 3);
    pfTestPostChar(client(), 'a', pfAlt);  // Apply has no exit flag: the form stays
    pfTestPostChar(client(), '1', pfAlt);  // no accelerator, and no mnemonic either
    pfTestPostChar(client(), 'O', pfAlt | pfShift);
    pfTestPostCall(closeIfNotEnded, &form);
    EXPECT_EQ(vyrFormDo(&form, kEdit), kOk);
    EXPECT_EQ(g_heard, (std::vector<int16_t>{kApply, kOk}));
    vyrFormAccelFree(&form);
    EXPECT_EQ(pfFormAccelCount(form.frameWindow), 0);
}

TEST_F(FormKeys, EmbeddedFormsHaveNoAccelerators) {
    VyrWindow *desk = vyrWinCreate(nullptr, 0, 0, 0, "", agreeing);
    VyrWindow *doc = vyrWinCreate(desk, 0x1f, 1, 1, "doc", agreeing);
    ASSERT_NE(doc, nullptr);
    VyrObject *tree = vyrRsrcTree("TESTCTL", 1);
    ASSERT_NE(tree, nullptr);
    VyrForm embedded{};
    ASSERT_EQ(vyrFormInit(&embedded, tree, nullptr, doc), 1);
    EXPECT_EQ(embedded.accelCount, 0);
    EXPECT_EQ(pfFormAccelCount(embedded.frameWindow), 0);
    EXPECT_EQ(vyrFormAccelBuild(&embedded), 0);
    EXPECT_EQ(pfFormAccelCount(embedded.frameWindow), 0);
    vyrFormDestroy(&embedded);
    vyrRsrcRelease("TESTCTL");
}

// The program's small help file, compiled once.
const std::string &helpPath() {
    static const std::string path = coretest::compileHelp("FORMHELP.HLP", coretest::testSource("help/small.hlp"));
    return path;
}

// F1 raises the form's help wherever the focus is, and is no key the form acts on.
TEST_F(FormKeys, F1ShowsTheFormsHelpPanelFromAnyControl) {
    ASSERT_FALSE(helpPath().empty());
    VyrWindow *desk = vyrWinCreate(nullptr, 0, 0, 0, "", agreeing);
    ASSERT_EQ(vyrHelpInit(desk, "Zelk", helpPath().c_str()), 1);
    load(1);
    form.helpPanel = 11504;
    for (int16_t focus : {kEdit, kOther, kApply, kOk}) {
        vyrHelpShow(10001);
        g_heard.clear();
        pfTestPostKey(client(), PfKey::F1);
        pfTestPostKey(client(), PfKey::Escape);
        EXPECT_EQ(vyrFormDo(&form, focus), -1) << focus;
        EXPECT_EQ(pfHelpShownPanel(), 11504) << focus;
        EXPECT_TRUE(g_heard.empty()) << focus;
    }
    vyrHelpExit(desk);
}

// Chooses a cell of the character table once it is up (-1: Escape), then
// ends the form below it with Escape.
struct Pick {
    VyrForm *below;
    int cell;
    bool picked = false;
    int tries = 0;
};
void pickOnTop(void *p) {
    auto *pick = static_cast<Pick *>(p);
    VyrForm *f = vyrFormStackAt(0);
    if (++pick->tries > 200000) return;
    if (!f || !f->open || (f == pick->below) != pick->picked) {
        pfTestPostCall(pickOnTop, p);
        return;
    }
    if (pick->picked) {
        pfTestPostKey(f->clientWindow, PfKey::Escape);
        return;
    }
    pick->picked = true;
    pfTestPostCall(pickOnTop, p);
    if (pick->cell < 0) {
        pfTestPostKey(f->clientWindow, PfKey::Escape);
        return;
    }
    const VyrObject &grid = f->tree[kCharTableGrid];
    VyrCharGrid g = vyrCharGridOf(0, grid.w, grid.h);
    pfTestPostClick(f->clientWindow, kCharTableGrid, g.x0 + (pick->cell % 32) * g.cellWidth + 1,
                    g.y0 + (pick->cell / 32) * g.cellHeight + 1);
}

void altInsert(void *p) {
    auto *f = static_cast<VyrForm *>(p);
    vyrObjSetCursor(f, 2, 1);
    pfTestPostKey(f->clientWindow, PfKey::Insert, pfAlt);
}

TEST_F(FormKeys, AltInsertPutsACharacterFromTheTableIntoTheField) {
    load(1);
    struct Case {
        int cell;
        const char *after;
    } cases[] = {{'A', "aAbc"}, {-1, "abc"}, {0, "abc"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cell);
        vyrObjSetText(&form, kEdit, "abc");
        Pick pick{&form, c.cell};
        // Inside the form's loop: the cursor after "a", Alt+Insert, then the table.
        pfTestPostCall(altInsert, &form);
        pfTestPostCall(pickOnTop, &pick);
        EXPECT_EQ(vyrFormDo(&form, kEdit), -1);
        EXPECT_TRUE(pick.picked);
        char text[64];
        vyrObjGetText(&form, kEdit, text, sizeof text);
        EXPECT_STREQ(text, c.after);
    }
}

// --- Notebook pages and help --------------------------------------------------

class Pages : public FormKeys {
protected:
    VyrForm pages[2] = {};
    void SetUp() override {
        FormKeys::SetUp();
        load(2);
        ASSERT_EQ(vyrFormLoad(&pages[0], "TESTCTL", 3, nullptr), 1);
        ASSERT_EQ(vyrFormLoad(&pages[1], "TESTCTL", 4, nullptr), 1);
    }
    void TearDown() override {
        vyrFormFree(&form);
        vyrFormFree(&pages[0]);
        vyrFormFree(&pages[1]);
        FormKeys::TearDown();
    }
    VyrNotebookRecord *book() { return form.tree[2].spec.notebook; }
};

TEST_F(Pages, PagesShowTheirFormsAndTabsFitTheLongestTitle) {
    const int F = vyrSysMetric(2);
    int w = 0, h = 0;
    ASSERT_EQ(vyrFormAddPage(&form, 2, &pages[0]), 1);
    EXPECT_EQ(book()->longestTab, 6);
    pfNotebookTabSize(client(), 2, &w, &h);
    EXPECT_EQ(w, F * 6 / 2);
    ASSERT_EQ(vyrFormAddPage(&form, 2, &pages[1]), 1);
    EXPECT_EQ(book()->longestTab, 10);
    pfNotebookTabSize(client(), 2, &w, &h);
    EXPECT_EQ(w, 5 * F);
    EXPECT_EQ(h, (3 * F + 1) / 2);
    EXPECT_EQ(pfNotebookPageCount(client(), 2), 2);
    EXPECT_EQ(book()->pages.count, 2);
    EXPECT_EQ(pages[0].ownerForm, &form);
    EXPECT_EQ(pages[1].ownerForm, &form);
    // Not a notebook, or the form itself: nothing is added.
    EXPECT_EQ(vyrFormAddPage(&form, 3, &pages[0]), 0);
    EXPECT_EQ(vyrFormAddPage(&form, 2, &form), 0);
    EXPECT_EQ(book()->pages.count, 2);
}

TEST_F(Pages, TurningPagesOpensTheFormInFront) {
    ASSERT_EQ(vyrFormAddPage(&form, 2, &pages[0]), 1);
    ASSERT_EQ(vyrFormAddPage(&form, 2, &pages[1]), 1);
    ASSERT_EQ(vyrFormOpen(&form), 1);
    vyrObjNotebookTurn(&form, 2, 1);
    EXPECT_EQ(vyrObjGetListSel(&form, 2), 1);
    EXPECT_EQ(pages[0].open, 0);
    EXPECT_EQ(pages[1].open, 1);
    vyrObjNotebookTurn(&form, 2, 0);
    EXPECT_EQ(vyrObjGetListSel(&form, 2), 0);
    EXPECT_EQ(pages[0].open, 1);
    EXPECT_EQ(pages[1].open, 0);
    vyrFormClose(&form);
    // A close request takes the pages out, so that their forms are detached.
    pfTestPostKey(client(), PfKey::Escape);
    EXPECT_EQ(vyrFormDo(&form, 0), -1);
    EXPECT_EQ(pfNotebookPageCount(client(), 2), 0);
    EXPECT_EQ(pages[0].open, 0);
}

TEST_F(Pages, OutOfMemoryTakesThePageOutAgain) {
    ASSERT_EQ(vyrFormAddPage(&form, 2, &pages[0]), 1);
    ASSERT_EQ(vyrFormAddPage(&form, 2, &pages[1]), 1);
    VyrForm third{};
    ASSERT_EQ(vyrFormLoad(&third, "TESTCTL", 3, nullptr), 1);
    vyrMemFailNext();
    EXPECT_EQ(vyrFormAddPage(&form, 2, &third), 0);
    EXPECT_EQ(pfNotebookPageCount(client(), 2), 2);
    EXPECT_EQ(book()->pages.count, 2);
    EXPECT_EQ(third.ownerForm, nullptr);
    ASSERT_EQ(boxTexts().size(), 1u);
    EXPECT_EQ(boxTexts()[0], "out of memory");
    vyrFormFree(&form);
    vyrFormFree(&third);
}

void closeForm(void *p) { pfPost(static_cast<VyrForm *>(p)->clientWindow, pmClose, 0, 0); }

struct BookAndPage {
    VyrForm *form, *page;
};
void firstPageFieldFocused(void *p) {
    auto *t = static_cast<BookAndPage *>(p);
    vyrObjNotebookTurn(t->form, 2, 1);
    vyrObjNotebookTurn(t->form, 2, 0);
    vyrObjFocus(t->page, 2);
}

// F1 pressed inside a page asks the form that shows the pages.
TEST_F(Pages, F1InAPageShowsThePanelOfThePageInFront) {
    ASSERT_FALSE(helpPath().empty());
    VyrWindow *desk = vyrWinCreate(nullptr, 0, 0, 0, "", agreeing);
    ASSERT_EQ(vyrHelpInit(desk, "Zelk", helpPath().c_str()), 1);
    form.helpPanel = 10001;
    pages[0].helpPanel = 11504;
    pages[1].helpPanel = 10001;
    ASSERT_EQ(vyrFormAddPage(&form, 2, &pages[0]), 1);
    ASSERT_EQ(vyrFormAddPage(&form, 2, &pages[1]), 1);
    vyrHelpShow(10001);
    // The first page in front, the focus in its field.
    BookAndPage target{&form, &pages[0]};
    pfTestPostCall(firstPageFieldFocused, &target);
    pfTestPostKey(client(), PfKey::F1);
    // Escape in a page would end only the page: the form is closed as its system menu would.
    pfTestPostCall(closeForm, &form);
    vyrFormDo(&form, 0);
    EXPECT_EQ(pfHelpShownPanel(), 11504);
    vyrHelpExit(desk);
}

// The form starts with an exit object no key gives; still holding it once the key has been
// handled, the key was lost, and the form is ended so that the test goes on.
constexpr int16_t kKeyLost = 77;
void endIfKeyLost(void *p) {
    auto *f = static_cast<VyrForm *>(p);
    if (f->exitObject == kKeyLost) pfPost(f->clientWindow, pmClose, 0, 0);
}

// Escape and Enter pressed in a page end the form that shows the notebook, as they
// would anywhere else in it.
TEST_F(Pages, EscapeAndEnterInAPageReachTheOwnerForm) {
    constexpr int16_t kBookOk = 3;
    struct Case {
        PfKey key;
        int16_t exit;
    };
    for (const Case &c : {Case{PfKey::Escape, -1}, Case{PfKey::Enter, kBookOk}}) {
        VyrForm owner{}, page{}, second{};
        ASSERT_EQ(vyrFormLoad(&owner, "TESTCTL", 2, nullptr), 1);
        ASSERT_EQ(vyrFormLoad(&page, "TESTCTL", 3, nullptr), 1);
        ASSERT_EQ(vyrFormLoad(&second, "TESTCTL", 4, nullptr), 1);
        ASSERT_EQ(vyrFormAddPage(&owner, 2, &page), 1);
        ASSERT_EQ(vyrFormAddPage(&owner, 2, &second), 1);
        BookAndPage target{&owner, &page};
        pfTestPostCall(firstPageFieldFocused, &target);
        pfTestPostKey(owner.clientWindow, c.key);
        pfTestPostCall(endIfKeyLost, &owner);
        owner.exitObject = kKeyLost;
        EXPECT_EQ(vyrFormDo(&owner, 0), c.exit) << "key " << static_cast<int>(c.key);
        vyrFormFree(&owner);
        vyrFormFree(&page);
        vyrFormFree(&second);
    }
}

TEST_F(Pages, HelpShowsThePanelOfThePageInFront) {
    std::string help = coretest::compileHelp("SMALL.HLP", coretest::testSource("help/small.hlp"));
    ASSERT_FALSE(help.empty());
    VyrWindow *desk = vyrWinCreate(nullptr, 0, 0, 0, "", agreeing);
    ASSERT_EQ(vyrHelpInit(desk, "Zelk", help.c_str()), 1);
    form.helpPanel = 10001;
    pages[0].helpPanel = 10001;
    pages[1].helpPanel = 11504;
    vyrFormShowHelp(&form);  // no page yet: the form's own
    EXPECT_EQ(pfHelpShownPanel(), 10001);
    ASSERT_EQ(vyrFormAddPage(&form, 2, &pages[0]), 1);
    ASSERT_EQ(vyrFormAddPage(&form, 2, &pages[1]), 1);
    ASSERT_EQ(vyrFormOpen(&form), 1);
    vyrObjNotebookTurn(&form, 2, 1);
    vyrFormShowHelp(&form);
    EXPECT_EQ(pfHelpShownPanel(), 11504);
    vyrFormClose(&form);
    vyrHelpExit(desk);
}

}  // namespace
