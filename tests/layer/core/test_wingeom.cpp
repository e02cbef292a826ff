// Scrolling in units, scroll bars, resizing that snaps, and minimised titles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <cstdlib>

#include "layer/core/vyrapp.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrwin.h"
#include "layer/core/vyrwingeom.h"
#include "platform/pf_system.h"
#include "platform/pf_window.h"
#include "tests/support/boxes.h"
#include "tests/support/test_paths.h"

namespace {
// Pairs in the order horizontal, vertical for scrolls and width, height for sizes, as delivered in
// p1 and p2.
std::vector<std::pair<intptr_t, intptr_t>> g_scrolls;
std::vector<std::pair<intptr_t, intptr_t>> g_sizes;

// Does not note which window an event was for, so events of desk and keep land in the same lists.
// Answering 1 to everything also lets the deletes in TearDown go through.
int32_t callback(VyrWindow *, int32_t event, intptr_t p1, intptr_t p2) {
    if (event == evScroll) g_scrolls.emplace_back(p1, p2);
    if (event == evSize) g_sizes.emplace_back(p1, p2);
    return 1;
}

class GeometryTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_scrolls.clear();
        g_sizes.clear();
        ASSERT_EQ(vyrAppInit("Zelk"), 1);
        desk = vyrWinCreate(nullptr, 0, 0, 0, "", callback);
        keep = vyrWinCreate(desk, 0x1f, 1, 2, "keep", callback);  // the program must not quit under us
        w = vyrWinCreate(desk, 0x1f, 1, 2, "doc", callback);
        ASSERT_NE(w, nullptr);
        VyrRect r{100, 100, 400, 300};
        vyrWinOpen(keep, nullptr);
        vyrWinOpen(w, &r);
        // Opening can still change the client size, so it is settled here before the areas below
        // are copied from clientArea.
        pfProcessEvents();
        // A sheet of 10-pixel units that fills the whole client.
        w->unitWidth = 10;
        w->unitHeight = 10;
        w->workArea = VyrRect{0, 0, w->clientArea.w, w->clientArea.h};
        w->hScrollArea = w->workArea;
        w->vScrollArea = w->workArea;
    }
    void TearDown() override {
        // The desk goes last, as the parent of both documents. Tests must not delete w or keep
        // themselves.
        vyrWinDelete(w);
        vyrWinDelete(keep);
        vyrWinDelete(desk);
        pfProcessEvents();
        vyrAppExit();
    }
    VyrWindow *desk = nullptr, *keep = nullptr, *w = nullptr;
    testsupport::BoxRecorder boxRecorder_;
};
}  // namespace

// The maximum is the extent minus the whole units that fit, never below zero: 100 - 200/10 = 80,
// while 5 - 20 gives 0. A unit of 0 also gives 0. The last case needs more than 16 bits.
TEST(ScrollMaximum, FollowsUnitsExtentAndWork) {
    EXPECT_EQ(vyrWinMaxScroll(10, 100, 200), 80);
    EXPECT_EQ(vyrWinMaxScroll(10, 5, 200), 0);
    EXPECT_EQ(vyrWinMaxScroll(0, 100, 200), 0);
    EXPECT_EQ(vyrWinMaxScroll(16, 1000000, 160), 999990);
}

TEST_F(GeometryTest, PageDownStopsAtTheMaximum) {
    w->extentY = 100;
    w->workArea.h = 200;
    w->vScrollArea.h = 200;
    w->scrollY = 75;
    // The second argument is 1 for the vertical bar and 0 for the horizontal one. From 75 only
    // five units are left to 80, so the page is cut short, and the event reports the position
    // reached.
    vyrWinScrollRequest(w, 1, scPageDown, 0);
    EXPECT_EQ(w->scrollY, 80);
    ASSERT_EQ(g_scrolls.size(), 1u);
    EXPECT_EQ(g_scrolls[0].second, 80);
}

// The position cannot change, yet the window still gets its evScroll.
TEST_F(GeometryTest, LineUpAtZeroStillReportsTheScroll) {
    w->extentY = 100;
    vyrWinScrollRequest(w, 1, scLineUp, 0);
    EXPECT_EQ(w->scrollY, 0);
    ASSERT_EQ(g_scrolls.size(), 1u);
    EXPECT_EQ(g_scrolls[0], (std::pair<intptr_t, intptr_t>{0, 0}));
}

TEST_F(GeometryTest, SliderReleasedMapsOntoTheMaximum) {
    w->workArea.h = 190;
    w->extentY = 100;  // 19 visible: the maximum is 81
    // Slider positions run from 0 to 1000 over the maximum, not over the extent: 500 * 81 / 1000
    // is 40.5, cut to 40.
    vyrWinScrollRequest(w, 1, scSliderReleased, 500);
    EXPECT_EQ(w->scrollY, 40);
}

// When everything fits, the maximum is 0: the thumb fills the bar, and no request, not even the
// slider at its far end, may move the position.
TEST_F(GeometryTest, ShortContentShowsAFullThumb) {
    w->extentX = 3;
    w->extentY = 2;
    vyrWinUpdateScrollBars(w, 3, 3);
    int value, thumb;
    pfScrollBarGet(w->frameWindow, true, &value, &thumb);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(thumb, 1000);
    for (int cmd : {scLineDown, scPageDown}) vyrWinScrollRequest(w, 1, cmd, 0);
    vyrWinScrollRequest(w, 0, scSliderReleased, 1000);
    EXPECT_EQ(w->scrollX, 0);
    EXPECT_EQ(w->scrollY, 0);
}

TEST_F(GeometryTest, BarsShowPositionAndThumbOnTheThousandScale) {
    w->workArea.h = 200;
    w->extentY = 100;  // 20 visible of 100, 80 to go
    w->scrollY = 40;
    vyrWinUpdateScrollBars(w, 1, 3);
    int value, thumb;
    pfScrollBarGet(w->frameWindow, true, &value, &thumb);
    // The thumb is the visible share, 20 of 100. The value is 40 of the 80 that can be scrolled;
    // measured against the extent it would be 400.
    EXPECT_EQ(thumb, 200);
    EXPECT_EQ(value, 500);
}

TEST_F(GeometryTest, SmallScrollsMovePixelsLargeOnesRepaint) {
    w->extentY = 1000;
    int h = w->vScrollArea.h;
    ASSERT_GT(h, 40);
    PfRect top{0, 0, 20, 10};
    pfFillRect(w->clientWindow, top, 0x00FF00);
    PfRect row2{0, 10, 20, 10};
    pfFillRect(w->clientWindow, row2, 0x0000FF);
    vyrWinScroll(w, 0, 1);  // one unit down: row 2 moves to the top
    EXPECT_EQ(pfPixel(w->clientWindow, 5, 5), 0x0000FFu);
    // h is a number of pixels but is passed as units, ten times what is visible. No pixels are
    // moved and nothing has repainted yet, so the earlier colour is still there.
    vyrWinScroll(w, 0, h);  // past the whole area: nothing is moved
    EXPECT_EQ(w->scrollY, 1 + h);
    EXPECT_EQ(pfPixel(w->clientWindow, 5, 5), 0x0000FFu);
}

TEST_F(GeometryTest, GrowingWhenScrolledToTheEndPullsBack) {
    w->extentY = 50;
    // Starts at the very end. Growing by 100 pixels shows ten more units and lowers the maximum by
    // as much: with a client 200 high it drops from 30 to 20, and scrollY must follow.
    w->scrollY = vyrWinMaxScroll(10, 50, w->workArea.h);
    ASSERT_GT(w->scrollY, 0);
    int16_t cw = w->clientArea.w, ch = w->clientArea.h;
    vyrWinSized(w, cw, static_cast<int16_t>(ch + 100));
    EXPECT_EQ(w->workArea.h, ch + 100);
    EXPECT_EQ(w->scrollY, 50 - (ch + 100) / 10 > 0 ? 50 - (ch + 100) / 10 : 0);
    ASSERT_FALSE(g_sizes.empty());
}

TEST_F(GeometryTest, ResizingSnapsToUnitsAndTheMinimum) {
    w->minClientWidth = 150;
    w->minClientHeight = 100;
    pfClientResize(w->clientWindow, 333, 207);
    pfProcessEvents();
    EXPECT_EQ(w->clientArea.w % 10, 0);
    EXPECT_EQ(w->clientArea.h % 10, 0);
    // Sizes snap to the nearest unit, not always down: 333 becomes 330, but 207 becomes 210.
    EXPECT_EQ(w->clientArea.w, 330);
    EXPECT_EQ(w->clientArea.h, 210);
    pfClientResize(w->clientWindow, 40, 30);
    pfProcessEvents();
    EXPECT_GE(w->clientArea.w, 150);
    EXPECT_GE(w->clientArea.h, 100);
    EXPECT_EQ(w->workArea.w, w->clientArea.w);
}

// A window laid out in whole units before it is shown: the size it gets when
// shown snaps, and what the layer keeps is the size the client then has.
TEST_F(GeometryTest, AWindowSnappedWhenShownKeepsTheSizeItsClientHas) {
    VyrWindow *v = vyrWinCreate(desk, 0x1f, 1, 2, "late", callback);
    ASSERT_NE(v, nullptr);
    VyrRect asked{120, 120, 333, 207};
    vyrWinSetRect(v, &asked);
    v->unitWidth = 10;
    v->unitHeight = 10;
    // On purpose neither the size asked for nor a size read from the client, so a value merely
    // left over from this layout would be noticed.
    v->clientArea = VyrRect{120, 120, 350, 190};
    v->workArea = VyrRect{0, 0, 350, 190};
    v->hScrollArea = v->workArea;
    v->vScrollArea = v->workArea;
    g_sizes.clear();
    vyrWinOpen(v, nullptr);
    // Snapping can bring further size events; several rounds let them arrive.
    for (int i = 0; i < 3; ++i) pfProcessEvents();
    const int cw = pfClientWidth(v->clientWindow), ch = pfClientHeight(v->clientWindow);
    EXPECT_EQ(cw % 10, 0);
    EXPECT_EQ(ch % 10, 0);
    EXPECT_EQ(v->clientArea.w, cw);
    EXPECT_EQ(v->clientArea.h, ch);
    EXPECT_EQ(v->workArea.h, ch);
    ASSERT_FALSE(g_sizes.empty());
    // The last size reported must be the one the client really has, whatever was reported on the
    // way.
    EXPECT_EQ(g_sizes.back(), (std::pair<intptr_t, intptr_t>{cw, ch}));
    vyrWinDelete(v);
}

TEST_F(GeometryTest, MinimisedTitleIsTheBareFileName) {
    vyrWinSetTitle(w, "/home/ada/results/run7.ztf");
    vyrWinMinimized(w, 1);
    EXPECT_EQ(pfWindowTitle(w->frameWindow), "run7.ztf");
    vyrWinMinimized(w, 0);
    // Restoring brings back the full path, so the short title must not have replaced the stored
    // file name.
    EXPECT_EQ(pfWindowTitle(w->frameWindow), "Zelk - /home/ada/results/run7.ztf");
}

TEST_F(GeometryTest, UnitsNeverSetDoNotDivideByZero) {
    w->unitWidth = 0;
    w->unitHeight = 0;
    // An extent above zero, so there would be something to scroll if the units were set.
    w->extentX = w->extentY = 50;
    for (int cmd : {scLineDown, scPageDown, scPageUp, scSliderReleased}) {
        vyrWinScrollRequest(w, 1, cmd, 700);
        vyrWinScrollRequest(w, 0, cmd, 700);
    }
    vyrWinSized(w, static_cast<int16_t>(w->clientArea.w + 30), static_cast<int16_t>(w->clientArea.h + 30));
    vyrWinUpdateScrollBars(w, 3, 3);
    EXPECT_EQ(w->scrollX, 0);
    EXPECT_EQ(w->scrollY, 0);
}

namespace {
// Builds the library by running the resource tool found next to the test binaries. An empty result
// means that the tool failed.
std::string formsLibrary() {
    std::string out = testpaths::scratchDir() + "/FORMS.LIB";
    std::string cmd = testpaths::binDir() + "/../tools/zelkrsc -o " + out + " " + testpaths::dataDir() + "/forms/forms.rsc";
    return std::system(cmd.c_str()) == 0 ? out : std::string();
}
}  // namespace

TEST_F(GeometryTest, DockedFormsFollowTheClientEdges) {
    // Static, so the tool runs once even if the test is repeated in the same process.
    static const std::string lib = formsLibrary();
    ASSERT_FALSE(lib.empty());
    ASSERT_EQ(vyrRsrcOpen(lib.c_str()), 1);
    VyrForm bar{}, side{};
    ASSERT_EQ(vyrFormInit(&bar, vyrRsrcTree("TESTFORM", 2), nullptr, w), 1);
    ASSERT_EQ(vyrFormInit(&side, vyrRsrcTree("TESTFORM", 1), nullptr, w), 1);
    ASSERT_EQ(vyrWinAddChild(w, &bar, 4 | 0x100), 1);  // along the bottom, as wide as the client
    ASSERT_EQ(vyrWinAddChild(w, &side, 0x200), 1);     // where its tree says, down to the bottom
    vyrFormOpen(&bar);
    vyrFormOpen(&side);
    int16_t cw = static_cast<int16_t>(w->clientArea.w + 40), ch = static_cast<int16_t>(w->clientArea.h + 20);
    // The layer is told the new size directly, without pfClientResize, so the edges below are
    // expected from cw and ch and not from c's own size.
    vyrWinSized(w, cw, ch);
    pfProcessEvents();
    PfRect b = pfClientScreenRect(bar.clientWindow), c = pfClientScreenRect(w->clientWindow);
    EXPECT_EQ(b.x, c.x);
    EXPECT_EQ(b.w, cw);
    EXPECT_EQ(b.y + b.h, c.y + ch);
    PfRect s = pfClientScreenRect(side.clientWindow);
    EXPECT_EQ(s.y + s.h, c.y + ch);
    // Both forms are locals while w lives until TearDown, so they are taken off the window before
    // they are destroyed. The library is closed last because the forms were made from its trees.
    vyrWinRemoveChild(w, &bar);
    vyrWinRemoveChild(w, &side);
    vyrFormDestroy(&bar);
    vyrFormDestroy(&side);
    vyrRsrcClose();
}
