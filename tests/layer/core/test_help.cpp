// Help panels by id, the index and contents, and F1 on a menu item.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "layer/core/vyrapp.h"
#include "layer/core/vyrhelp.h"
#include "layer/core/vyrmenu.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrwin.h"
#include "platform/pf_help.h"
#include "platform/pf_menu.h"
#include "platform/pf_system.h"
#include "platform/pf_window.h"
#include "tests/support/boxes.h"
#include "tests/support/test_paths.h"

namespace {
// Answers 1 to every event, the query whether a window may close included.
int32_t callback(VyrWindow *, int32_t, intptr_t, intptr_t) { return 1; }
// Item 3 alone leads to panel 11504 and any other id to 10001, so the panel shown tells whether
// the right id arrived.
int16_t panelFor(int16_t id) { return id == 3 ? 11504 : 10001; }
// The tool's exit status decides: anything but 0 gives an empty string, which SetUp asserts
// against.
std::string compiled(const std::string &name) {
    std::string out = testpaths::scratchDir() + "/" + name;
    std::string cmd = testpaths::binDir() + "/../tools/zelkhlp -o " + out + " " + testpaths::dataDir() + "/help/small.hlp";
    return std::system(cmd.c_str()) == 0 ? out : std::string();
}

// Each test gets a started application, a window without a parent to bind the help to, and a
// compiled help file. vyrHelpInit is left to the tests, because one of them needs it to fail.
class HelpTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(vyrAppInit("Zelk"), 1);
        desk = vyrWinCreate(nullptr, 0, 0, 0, "", callback);
        file = compiled("HELP.HLP");
        ASSERT_FALSE(file.empty());
    }
    // Help ends before the window it was bound to, and pending events are handled while the
    // application still runs. The F1 test has already called vyrHelpExit by then, so a second call
    // must do no harm.
    void TearDown() override {
        vyrHelpExit(desk);
        vyrWinDelete(desk);
        pfProcessEvents();
        vyrAppExit();
    }
    VyrWindow *desk = nullptr;
    std::string file;
    testsupport::BoxRecorder boxRecorder_;
};
}  // namespace

TEST_F(HelpTest, ShowsPanelsByIdAndTheLists) {
    ASSERT_EQ(vyrHelpInit(desk, "Zelk", file.c_str()), 1);
    vyrHelpShow(11504);
    EXPECT_EQ(pfHelpShownPanel(), 11504);
    EXPECT_NE(pfHelpShownText().find("Fill patterns."), std::string::npos);
    vyrHelpShow(10001);
    EXPECT_NE(pfHelpShownText().find("The second paragraph."), std::string::npos);
    vyrHelpIndex();
    // The lists are no panels and report negative numbers instead: -1 for the index, -2 for the
    // contents.
    EXPECT_EQ(pfHelpShownPanel(), -1);
    EXPECT_LT(pfHelpShownText().find("General"), pfHelpShownText().find("Pattern"));
    vyrHelpContents();
    EXPECT_EQ(pfHelpShownPanel(), -2);
}

TEST_F(HelpTest, DamagedFilesAreRefused) {
    std::string bytes = testpaths::readFile(file);
    // More than 20 bytes keep the cuts below distinct (half of 21 is 10, still above 9) and put
    // byte 6 inside the file.
    ASSERT_GT(bytes.size(), 20u);
    std::string dir = testpaths::scratchDir();
    for (size_t cut : {size_t{0}, size_t{3}, size_t{9}, bytes.size() / 2, bytes.size() - 1}) {
        std::string path = dir + "/cut.hlp";
        testpaths::writeFile(path, bytes.substr(0, cut));
        EXPECT_EQ(vyrHelpInit(desk, "Zelk", path.c_str()), 0) << cut;
    }
    // This copy keeps its full length and differs from the good file in one byte only, so the
    // refusal must come from reading the content.
    std::string lying = bytes;
    lying[6] = '\xff';  // a panel count far beyond the data
    testpaths::writeFile(dir + "/lying.hlp", lying);
    EXPECT_EQ(vyrHelpInit(desk, "Zelk", (dir + "/lying.hlp").c_str()), 0);
    // The test never writes none.hlp: a file that cannot be found is refused with the same 0.
    EXPECT_EQ(vyrHelpInit(desk, "Zelk", (dir + "/none.hlp").c_str()), 0);
}

TEST_F(HelpTest, F1OnAMenuItemAsksTheActiveWindow) {
    ASSERT_EQ(vyrHelpInit(desk, "Zelk", file.c_str()), 1);
    VyrWindow *w = vyrWinCreate(desk, 0x1f, 1, 2, "w", callback);
    w->helpIdCallback = panelFor;
    PfMenuEntry title;
    title.id = 1;
    title.text = "File";
    PfMenuEntry item;
    item.id = 3;
    item.text = "Pattern";
    title.items.push_back(item);
    pfMenuBarSet(w->frameWindow, {title});
    // Before any document window was activated, the system's own help runs.
    ASSERT_EQ(vyrWinActive(), nullptr);
    EXPECT_FALSE(pfMenuHelpKey(w->frameWindow, 3));
    vyrWinOpen(w, nullptr);
    // Activation is sent by hand, so the test does not wait for a window system to hand over the
    // focus.
    pfSend(w->clientWindow, pmActivate, 1, 0);
    EXPECT_TRUE(pfMenuHelpKey(w->frameWindow, 3));
    // Item 3 went through panelFor; any other id would have shown 10001.
    EXPECT_EQ(pfHelpShownPanel(), 11504);
    vyrHelpExit(desk);
    // The window, its callback and the menu are all still there: ending the help is enough to
    // leave the key unanswered.
    EXPECT_FALSE(pfMenuHelpKey(w->frameWindow, 3));
    vyrWinDelete(w);
}

TEST_F(HelpTest, TheWindowIsTitledByItsPanelGoesBackAndClosesOnEscape) {
    ASSERT_EQ(vyrHelpInit(desk, "Zelk", file.c_str()), 1);
    vyrHelpShow(10001);
    EXPECT_EQ(pfHelpWindowTitle(), "General");
    vyrHelpShow(11504);
    EXPECT_EQ(pfHelpWindowTitle(), "Pattern");
    vyrHelpIndex();
    // The index has no panel title, so the name given to vyrHelpInit is shown.
    EXPECT_EQ(pfHelpWindowTitle(), "Zelk");
    // Two panels of one title are one line of the index.
    const std::string index = pfHelpShownText();
    EXPECT_EQ(index.find("Pattern"), index.rfind("Pattern")) << index;

    pfHelpSimulateKey(false);  // Alt+Left
    // The way so far was 10001, 11504, index; one step back from the index is 11504.
    EXPECT_EQ(pfHelpShownPanel(), 11504);
    EXPECT_EQ(pfHelpWindowTitle(), "Pattern");
    EXPECT_TRUE(pfHelpBack());
    EXPECT_EQ(pfHelpShownPanel(), 10001);
    EXPECT_FALSE(pfHelpBack()) << "nothing before the first panel";
    EXPECT_EQ(pfHelpShownPanel(), 10001);

    pfHelpSimulateKey(true);  // Escape
    EXPECT_EQ(pfHelpShownPanel(), 0) << "the window is closed";
    vyrHelpShow(11504);
    EXPECT_EQ(pfHelpShownPanel(), 11504);
    // Only 11504 was shown since the window closed, so no earlier step is left.
    EXPECT_FALSE(pfHelpBack()) << "a closed window forgets where it was";
}
