// Menu bars from library trees, accelerators, menu states, the window menu and popups.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "layer/core/vyrapp.h"
#include "layer/core/vyrmenu.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrwin.h"
#include "platform/pf_menu.h"
#include "platform/pf_system.h"
#include "platform/pf_window.h"
#include "tests/support/boxes.h"
#include "tests/support/hooks.h"
#include "tests/support/test_paths.h"

namespace {
// One record per command the callback receives. The id is the event's first argument, or -100 when
// the event is evWindowMenuBase and carries no item id worth keeping.
struct Command {
    VyrWindow *window;
    intptr_t id;
};
std::vector<Command> g_commands;
int16_t g_refusedCommand = -1;  // a document window answers 0 for this one
int16_t g_disabledCommand = -1;

// Serves the desk and the documents alike, so the recorded window shows who was asked and in what
// order. A command is recorded before it is answered, so a refused one still leaves its entry.
// Only a window of kind 1 can refuse; the desk accepts the same id.
int32_t callback(VyrWindow *w, int32_t event, intptr_t p1, intptr_t) {
    if (event == evCommand) {
        g_commands.push_back({w, p1});
        return (w->kind == 1 && p1 == g_refusedCommand) ? 0 : 1;
    }
    // The answer 0 makes an item disabled; a g_disabledCommand of -1 leaves all real ids enabled.
    if (event == evQueryMenuState) return p1 == g_disabledCommand ? 0 : 1;
    if (event == evWindowMenuBase) g_commands.push_back({w, -100});
    return 1;
}

// Runs the resource compiler on the layer's own resources together with the test menu. A non-zero
// exit status gives an empty string, which SetUp turns into a failure.
std::string libraryWithMenu() {
    std::string dir = testpaths::scratchDir();
    std::string out = dir + "/MENU.LIB";
    std::string cmd = testpaths::binDir() + "/../tools/zelkrsc -o " + out + " " + testpaths::sourceDir() +
                      "/resources/zelk/layer.rsc " + testpaths::dataDir() + "/menu/menu.rsc";
    return std::system(cmd.c_str()) == 0 ? out : std::string();
}

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_commands.clear();
        g_refusedCommand = g_disabledCommand = -1;
        // Static, so the compiler runs once per process and later tests reuse the same library.
        static const std::string lib = libraryWithMenu();
        ASSERT_FALSE(lib.empty());
        ASSERT_EQ(vyrAppInit("Zelk"), 1);
        ASSERT_EQ(vyrRsrcOpen(lib.c_str()), 1);
        desk = vyrWinCreate(nullptr, 0, 0, 0, "", callback);
    }
    void TearDown() override {
        std::vector<VyrWindow *> docs;
        // The walk ends before the first deletion, so the index is not applied to a list that is
        // changing. The desk is left out here and deleted last, because the documents were created
        // with it as their parent.
        for (int16_t i = 0; VyrWindow *w = vyrWinGet(i); ++i)
            if (w->kind == 1) docs.push_back(w);
        for (VyrWindow *w : docs) vyrWinDelete(w);
        vyrWinDelete(desk);
        pfProcessEvents();
        vyrRsrcClose();
        vyrAppExit();
    }
    // Opens a document with the shared test menu. With mask 0 no item is filtered out. The title
    // set here is what the window entries of the menus show. TearDown deletes whatever the test
    // has not deleted itself.
    VyrWindow *openWithMenu(const char *name, int16_t mask = 0) {
        VyrWindow *w = vyrWinCreate(desk, 0x1f, 1, 2, name, callback);
        EXPECT_EQ(vyrWinLoadMenu(w, "TM", 0, mask), 1);
        EXPECT_EQ(vyrWinShowMenu(w, 1), 1);
        vyrWinSetTitle(w, name);
        vyrWinOpen(w, nullptr);
        return w;
    }
    // The id of the item whose display text begins with the label.
    static int idOf(VyrWindow *w, const std::string &label) {
        // rfind with position 0 is a prefix test, so "Cut" finds a text that goes on with a tab
        // and its key. The lowest matching id below 80 wins, and -1 means no match.
        for (int id = 0; id < 80; ++id)
            if (pfMenuItemExists(w->frameWindow, id) && pfMenuItemText(w->frameWindow, id).rfind(label, 0) == 0) return id;
        return -1;
    }
    VyrWindow *desk = nullptr;
    testsupport::BoxRecorder boxRecorder_;
};
}  // namespace

TEST_F(MenuTest, ItemTextsShowTheirKeys) {
    // The display text and the accelerator are separate results: "~N" is shown as Shift+N yet
    // registers no key, while "~Del" does both. "#5" is no known key, so the text stays whole. A
    // '[' becomes the '~' before the mnemonic letter.
    struct Case {
        const char *text;
        bool title;
        const char *display;
        bool accel;
        int modifiers;
        PfKey key;
        char character;
    } cases[] = {
        {"  Cut     ^X", false, "Cut\tCtrl+X", true, pfControl, PfKey::None, 'X'},
        {"  Copy ^Ins", false, "Copy\tCtrl+Ins", true, pfControl, PfKey::Insert, 0},
        {"  Cut ~Del", false, "Cut\tShift+Del", true, pfShift, PfKey::Delete, 0},
        {"  Next ~N", false, "Next\tShift+N", false, 0, PfKey::None, 0},
        {"  Close #ESC", false, "Close\tEsc", true, 0, PfKey::Escape, 0},
        {"  Number #5", false, "Number #5", false, 0, PfKey::None, 0},
        {"  Refresh F5", false, "Refresh\tF5", false, 0, PfKey::None, 0},
        {"  Open \x07o", false, "Open\tAlt+o", true, pfAlt, PfKey::None, 'O'},
        {" [Edit ", true, "~Edit", false, 0, PfKey::None, 0},
        {"  E[xit", false, "E~xit", false, 0, PfKey::None, 0},
        {"  Plain", false, "Plain", false, 0, PfKey::None, 0},
    };
    for (const auto &c : cases) {
        VyrMenuText t = vyrMenuParseText(c.text, c.title);
        EXPECT_EQ(t.display, c.display) << c.text;
        EXPECT_EQ(t.hasAccel, c.accel) << c.text;
        if (!c.accel) continue;
        EXPECT_EQ(t.modifiers, c.modifiers) << c.text;
        EXPECT_EQ(t.key, static_cast<int>(c.key)) << c.text;
        // The character counts only when no named key is set, as in Ctrl+X; for Ctrl+Ins the key
        // alone identifies the accelerator.
        if (c.key == PfKey::None) {
            EXPECT_EQ(t.character, c.character) << c.text;
        }
    }
    EXPECT_TRUE(vyrMenuParseText("  -------", false).separator);
    // A text of 100 characters is cut to 79.
    EXPECT_EQ(vyrMenuParseText(std::string(100, 'x').c_str(), false).display.size(), 79u);
}

TEST_F(MenuTest, MaskChoosesTheItemsOfAKind) {
    // 13 is 8 + 4 + 1, so bit 1 is clear, and the worksheet items are the ones left out.
    VyrWindow *drawing = openWithMenu("d", 13);  // 1101: bit 0 and bit 2
    EXPECT_GE(idOf(drawing, "Drawings only"), 0);
    EXPECT_LT(idOf(drawing, "Worksheets only"), 0);
    EXPECT_GE(idOf(drawing, "Either kind"), 0);
    VyrWindow *all = openWithMenu("a", 0);
    EXPECT_GE(idOf(all, "Drawings only"), 0);
    EXPECT_GE(idOf(all, "Worksheets only"), 0);
}

TEST_F(MenuTest, AcceleratorChoosesItsItem) {
    VyrWindow *w = openWithMenu("w");
    int cut = idOf(w, "Cut");
    ASSERT_GT(cut, 0);
    EXPECT_TRUE(pfAccelPress(w->frameWindow, pfControl, PfKey::None, 'X'));
    ASSERT_EQ(g_commands.size(), 1u);
    EXPECT_EQ(g_commands[0].window, w);
    EXPECT_EQ(g_commands[0].id, cut);
    EXPECT_TRUE(pfAccelPress(w->frameWindow, 0, PfKey::Escape, 0));
    EXPECT_EQ(g_commands.back().id, idOf(w, "Close"));
    EXPECT_TRUE(pfAccelPress(w->frameWindow, pfShift, PfKey::Insert, 0));
    // Shift with a plain letter is display text only, as the parser's table shows for "~N", so the
    // press finds no item.
    EXPECT_FALSE(pfAccelPress(w->frameWindow, pfShift, PfKey::None, 'N'));
}

TEST_F(MenuTest, UnhandledCommandReachesTheDesk) {
    VyrWindow *w = openWithMenu("w");
    int cut = idOf(w, "Cut");
    g_refusedCommand = static_cast<int16_t>(cut);
    pfMenuItemTrigger(w->frameWindow, cut);
    // The document's refusal is recorded first, then the desk receives the same id.
    ASSERT_EQ(g_commands.size(), 2u);
    EXPECT_EQ(g_commands[0].window, w);
    EXPECT_EQ(g_commands[1].window, desk);
    EXPECT_EQ(g_commands[1].id, cut);
}

TEST_F(MenuTest, DisabledCommandIsNotCarriedOut) {
    VyrWindow *w = openWithMenu("w");
    int cut = idOf(w, "Cut");
    g_disabledCommand = static_cast<int16_t>(cut);
    // The menu was filled while the command was still enabled, so it has to be updated to ask the
    // callback again.
    vyrWinUpdateMenu(w);
    EXPECT_FALSE(pfMenuItemEnabled(w->frameWindow, cut));
    // Sent directly, without the menu, so the empty list shows that the command path checks the
    // state too, not just the greyed item.
    vyrWinCommand(w, static_cast<int16_t>(cut));
    EXPECT_TRUE(g_commands.empty());
}

TEST_F(MenuTest, WindowItemsNeedTwoDocuments) {
    VyrWindow *a = openWithMenu("a");
    int base = a->windowMenuBase;
    EXPECT_FALSE(pfMenuItemEnabled(a->frameWindow, base + 6));
    EXPECT_FALSE(pfMenuItemEnabled(a->frameWindow, base + 7));
    EXPECT_TRUE(pfMenuItemEnabled(a->frameWindow, base + 2));
    openWithMenu("b");
    // The first window's menu is refreshed after the second document opens, since the count it
    // depends on has changed.
    vyrWinUpdateMenu(a);
    EXPECT_TRUE(pfMenuItemEnabled(a->frameWindow, base + 6));
    EXPECT_TRUE(pfMenuItemEnabled(a->frameWindow, base + 8));
}

TEST_F(MenuTest, DocumentEntriesListOpenWindowsCut) {
    VyrWindow *a = openWithMenu("/data/short.ztf");
    VyrWindow *b = openWithMenu("/data/abcdefghijklmnopqrstuvwxyz1234.ztf");
    int base = a->windowMenuBase;
    EXPECT_EQ(pfMenuItemText(a->frameWindow, base + 10), "short.ztf");
    // The directory is dropped and the 34-character name is cut to its first 25 characters plus
    // three dots.
    EXPECT_EQ(pfMenuItemText(a->frameWindow, base + 11), "abcdefghijklmnopqrstuvwxy...");
    pfSend(b->clientWindow, pmActivate, 1, 0);
    vyrWinUpdateMenu(a);
    EXPECT_TRUE(pfMenuItemChecked(a->frameWindow, base + 11));
    EXPECT_FALSE(pfMenuItemChecked(a->frameWindow, base + 10));
    vyrWinClose(b);
    // No update is called after the close: closing a document must itself take its entry out of
    // the other menus.
    EXPECT_FALSE(pfMenuItemExists(a->frameWindow, base + 11));
    EXPECT_TRUE(pfMenuItemExists(a->frameWindow, base + 10));
}

TEST_F(MenuTest, EveryDocumentEntryCanBeChosen) {
    std::vector<VyrWindow *> w;
    for (const char *name : {"/d/one.ztf", "/d/two.ztf", "/d/three.ztf"}) w.push_back(openWithMenu(name));
    int base = w[0]->windowMenuBase;
    for (size_t active = 0; active < w.size(); ++active) {
        pfSend(w[active]->clientWindow, pmActivate, 1, 0);
        // Each document has its own menu bar, so all 27 combinations of active window, menu and
        // entry are checked. The ids come from the first window's base and hold for the other
        // menus as well.
        for (VyrWindow *menuOf : w) {
            vyrWinUpdateMenu(menuOf);
            for (size_t i = 0; i < w.size(); ++i) {
                int id = base + 10 + static_cast<int>(i);
                EXPECT_TRUE(pfMenuItemEnabled(menuOf->frameWindow, id)) << "entry " << i << ", active " << active;
                EXPECT_EQ(pfMenuItemChecked(menuOf->frameWindow, id), i == active) << "entry " << i << ", active " << active;
            }
        }
    }
    // Choosing another document's entry from the active window's menu brings that document forward.
    pfSend(w[2]->clientWindow, pmActivate, 1, 0);
    vyrWinUpdateMenu(w[2]);
    pfMenuItemTrigger(w[2]->frameWindow, base + 10);
    // The activation may still be queued, so events are processed before the active window is
    // read.
    pfProcessEvents();
    EXPECT_EQ(vyrWinActive(), w[0]);
}

TEST_F(MenuTest, WindowMenuBaseShowsTheAboutBox) {
    VyrWindow *w = openWithMenu("w");
    // The base id is itself an item. It reaches the desk as evWindowMenuBase, not as evCommand,
    // hence the -100.
    pfMenuItemTrigger(w->frameWindow, w->windowMenuBase);
    ASSERT_FALSE(g_commands.empty());
    EXPECT_EQ(g_commands.back().window, desk);
    EXPECT_EQ(g_commands.back().id, -100);
}

// The left edge of the frame as the user sees it, the window manager's border included.
static int frameLeft(VyrWindow *w) { return pfClientScreenRect(w->clientWindow).x - pfFrameClientLeft(w->frameWindow); }

TEST_F(MenuTest, TileFillsRowsOfColumns) {
    std::vector<VyrWindow *> w;
    for (int i = 0; i < 5; ++i) w.push_back(openWithMenu("t"));
    pfProcessEvents();
    vyrWinCommand(w[0], static_cast<int16_t>(w[0]->windowMenuBase + 7));
    pfProcessEvents();
    PfRect screen = pfScreenRect();
    // An 8-pixel margin on both sides takes 16, and three columns share the rest. A screen 1936
    // wide gives columns of 640, so the last one starts at 640 * 2 + 8 = 1288.
    int cw = (screen.w - 16) / 3;
    // The most recently activated window takes the first cell; x follows the columns.
    std::vector<int> xs;
    for (VyrWindow *x : w) xs.push_back(frameLeft(x));
    // Which window gets which cell depends on activation order, so only the sorted positions are
    // compared.
    std::sort(xs.begin(), xs.end());
    EXPECT_EQ(xs.front(), 8);
    EXPECT_EQ(xs.back(), cw * 2 + 8);
}

namespace {
int chooseSecond(const std::vector<PfMenuEntry> &items) { return items.size() > 1 ? items[1].id : -1; }
int dismiss(const std::vector<PfMenuEntry> &) { return -1; }
}

TEST_F(MenuTest, PopupReturnsTheChosenIdOrMinusOne) {
    VyrPopup *p = vyrPopupCreate();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(vyrPopupAddItem(p, "First", 5, 1), 1);
    EXPECT_EQ(vyrPopupAddItem(p, "Second", 6, 1), 1);
    {
        // The hook lives as long as its block, so the choosing hook is gone before the dismissing
        // one is installed.
        testsupport::ScopedHook popup(pfSetPopupHook, chooseSecond);
        // The result is the item's id, 6, not its position in the list.
        EXPECT_EQ(vyrPopupTrack(p, 10, 10), 6);
    }
    {
        testsupport::ScopedHook popup(pfSetPopupHook, dismiss);
        EXPECT_EQ(vyrPopupTrack(p, 10, 10), -1);
    }
    vyrPopupDelete(p);
}

TEST_F(MenuTest, CascadeStepsFromTheMostRecentWindow) {
    VyrWindow *keep = openWithMenu("keep");  // the program must not quit between rounds
    pfProcessEvents();
    PfRect alone = pfClientScreenRect(keep->clientWindow);
    // Cascading a lone document must not move it, so its client position is compared with the one
    // taken before.
    vyrWinCommand(keep, static_cast<int16_t>(keep->windowMenuBase + 8));
    pfProcessEvents();
    EXPECT_EQ(pfClientScreenRect(keep->clientWindow).x, alone.x) << "one window stays where it is";
    // Together with the kept window the rounds cascade two to seven documents.
    for (int n = 1; n <= 6; ++n) {
        std::vector<VyrWindow *> w{keep};
        for (int i = 0; i < n; ++i) w.push_back(openWithMenu("c"));
        pfProcessEvents();
        vyrWinCommand(w[0], static_cast<int16_t>(w[0]->windowMenuBase + 8));
        pfProcessEvents();
        std::vector<int> xs;
        for (VyrWindow *x : w) xs.push_back(frameLeft(x));
        std::sort(xs.begin(), xs.end());
        // Each step is at least 16 pixels and otherwise as tall as the frame's top margin, so the
        // title bar behind stays visible. With a margin of 30 the frames start at 8, 38, 68 and so
        // on.
        const int step = std::max(16, pfFrameMargins().top);
        for (size_t k = 0; k < xs.size(); ++k) EXPECT_EQ(xs[k], 8 + step * static_cast<int>(k)) << w.size() << " windows";
        // The most recently activated window, in front, takes the last step and hides no title bar.
        VyrWindow *recent = nullptr;
        VyrArray *list = vyrWindowList();
        for (int32_t i = 0; i < list->count; ++i) {
            auto *x = static_cast<VyrWindow *>(vyrArrayPtr(list, i));
            // Later matches overwrite earlier ones, so the last open document in the list counts
            // as the most recent.
            if (x->kind == 1 && x->isOpen) recent = x;
        }
        ASSERT_NE(recent, nullptr);
        EXPECT_EQ(frameLeft(recent), xs.back()) << w.size() << " windows";
        // Starts at 1 to spare the kept window, which is reused in the next round.
        for (size_t i = 1; i < w.size(); ++i) vyrWinDelete(w[i]);
    }
}

TEST_F(MenuTest, ManyDocumentsKeepTheWindowMenuRight) {
    std::vector<VyrWindow *> w;
    for (int i = 0; i < 15; ++i) w.push_back(openWithMenu(("/d/doc" + std::to_string(i) + ".ztf").c_str()));
    int base = w[0]->windowMenuBase;
    // Fifteen documents take the ids base + 10 to base + 24.
    EXPECT_EQ(pfMenuItemText(w[0]->frameWindow, base + 10 + 14), "doc14.ztf");
    for (int i = 0; i < 10; ++i) vyrWinDelete(w[static_cast<size_t>(i)]);
    VyrWindow *left = w[10];
    // With the first ten gone the entries close up: doc10 moves from base + 20 to base + 10, again
    // without an explicit update.
    EXPECT_EQ(pfMenuItemText(left->frameWindow, base + 10), "doc10.ztf");
    EXPECT_EQ(pfMenuItemText(left->frameWindow, base + 14), "doc14.ztf");
    // The ids just past the new end and at the old end are both checked, so no stale entry remains
    // at either place.
    EXPECT_FALSE(pfMenuItemExists(left->frameWindow, base + 15));
    EXPECT_FALSE(pfMenuItemExists(left->frameWindow, base + 24));
}
