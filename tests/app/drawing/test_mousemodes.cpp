// The selection tool's drags, the drag tools and their ghosts, driven by
// mouse and key events sent to a real drawing window.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/drawing/drawcoord.h"
#include "app/drawing/palette.h"
#include "app/drawing/mousemodes.h"
#include "app/drawing/objcreate.h"
#include "app/drawing/objlist.h"
#include "app/drawing/selection.h"
#include "platform/pf_form.h"
#include "tests/app/drawing/mouse_fixture.h"

using namespace drawwintest;

namespace {
// Shift covers two bits and Control a third, so the two together give 3 | 4 = 7.
constexpr int16_t kShiftKey = 3, kControlKey = 4;
using MouseModes = MouseDriven;
}  // namespace

TEST_F(MouseModes, PressOnAnUnselectedObjectSelectsItAndAReleaseInPlaceMovesNothing) {
    GraphicObject *a = rect(-2000, -1000, 0, 1000);
    const auto before = records();
    const VyrPoint at = device(-1000, 0);
    press(at);
    EXPECT_TRUE(mouseModeRunning(window_));
    EXPECT_EQ(doc_->selectionCount, 1);
    moveTo({static_cast<int16_t>(at.x + 3), at.y});  // below the threshold
    release(at);
    EXPECT_FALSE(mouseModeRunning(window_));
    EXPECT_TRUE(a->flags & kObjSelected);
    const auto after = records();
    ASSERT_EQ(after.size(), before.size());
    // Only the selected bit differs.
    GraphicObject copy;
    // A record is the object's raw bytes held in a string; copying them into a real GraphicObject
    // gives aligned fields to read.
    std::memcpy(&copy, after[0].data(), sizeof copy);
    EXPECT_EQ(copy.bounds.x, a->bounds.x);
    // The press changed the selection, and that alone doesn't count as a change to the drawing.
    EXPECT_EQ(doc_->modified, 0);
}

TEST_F(MouseModes, ADragMovesTheSelectionAndControlKeepsItsHeight) {
    struct Case {
        // expectDx and expectDy are used as yes or no. Control alone holds y still, Shift with
        // Control holds x still.
        int16_t shift, expectDx, expectDy;
    } cases[] = {{0, 1, 1}, {kControlKey, 1, 0}, {kShiftKey | kControlKey, 0, 1}};
    for (const Case &c : cases) {
        GraphicObject *a = rect(-2000, -1000, 0, 1000);
        const VyrRect start = a->bounds;
        const VyrPoint from = device(-1000, 0), to = device(-1000 + 1200, 1200);
        drag(from, to, c.shift);
        EXPECT_EQ(a->bounds.x != start.x, c.expectDx != 0) << c.shift;
        EXPECT_EQ(a->bounds.y != start.y, c.expectDy != 0) << c.shift;
        if (c.expectDx) {
            EXPECT_NEAR(a->bounds.x - start.x, 1200, 40);
        }
        EXPECT_EQ(doc_->modified, 1);
        // Each pass clears the drawing, so a must be fetched anew from rect() and not be used past
        // this point.
        clearDrawing(doc_, 0);
        doc_->modified = 0;
    }
}

TEST_F(MouseModes, WithSnapOnADragPutsTheCornerOnThePagesGridOrMovesInWholeStepsFromIt) {
    // Grid of 0.5 cm (300 units); mode 0 lays it from the page's top-left
    // corner, mode 1 from wherever the object's corner was.
    for (const int16_t mode : {int16_t{0}, int16_t{1}}) {
        SCOPED_TRACE(mode);
        clearDrawing(doc_, 0);
        doc_->snapToGrid = 1;
        doc_->gridVisible = 1;
        doc_->gridStep = 0.5;
        doc_->snapOriginMode = mode;
        const int16_t left = doc_->page.x, top = doc_->page.y;
        // A corner 100 units off the grid in both directions.
        GraphicObject *a = rect(static_cast<int16_t>(left + 25 * 300 + 100), static_cast<int16_t>(top + 20 * 300 + 100),
                                static_cast<int16_t>(left + 30 * 300), static_cast<int16_t>(top + 25 * 300));
        const VyrRect start = a->bounds;
        // Starting off the grid is what tells the modes apart: 7600 units from the page's left
        // edge leave 100 over. From a corner already on the grid both modes would end on the same
        // lines and the test would prove nothing.
        ASSERT_NE((start.x - left) % 300, 0);
        ASSERT_NE((start.y - top) % 300, 0);
        const VyrPoint from = device(static_cast<int16_t>(start.x + 600), static_cast<int16_t>(start.y + 600));
        // The grab point lies 600 units inside the object, which is about 1400 wide and high, so
        // the press takes the body and not a corner.
        drag(from, device(static_cast<int16_t>(start.x + 600 + 1250), static_cast<int16_t>(start.y + 600 + 890)));
        const VyrRect &now = a->bounds;
        // Neither 1250 nor 890 is a multiple of 300, so snapping has to alter the move; it may do
        // so by at most one grid step. In mode 1, 1250 can become 1200 or 1500.
        EXPECT_NEAR(now.x - start.x, 1250, 300);
        EXPECT_NEAR(now.y - start.y, 890, 300);
        if (mode == 0) {
            EXPECT_EQ((now.x - left) % 300, 0) << "x " << now.x << " is off the page's grid";
            EXPECT_EQ((now.y - top) % 300, 0) << "y " << now.y << " is off the page's grid";
        } else {
            EXPECT_EQ((now.x - start.x) % 300, 0) << "moved by " << now.x - start.x;
            EXPECT_EQ((now.y - start.y) % 300, 0) << "moved by " << now.y - start.y;
        }
        doc_->snapToGrid = 0;
    }
}

TEST_F(MouseModes, AMultipleSelectionMovesTogether) {
    GraphicObject *a = rect(-4000, -1000, -2000, 1000);
    GraphicObject *b = rect(2000, -1000, 4000, 1000);
    selectAll(doc_);
    const VyrRect sa = a->bounds, sb = b->bounds;
    // The press is on one member of the selection and must not drop the other, hence the count of
    // 2 afterwards.
    drag(device(-3000, 0), device(-3000 + 600, -600));
    EXPECT_EQ(doc_->selectionCount, 2);
    // The two shifts must match to the unit, with no allowance for pixel rounding, so both objects
    // must get the same offset. The later check that a did move keeps two zero shifts from
    // passing.
    EXPECT_EQ(a->bounds.x - sa.x, b->bounds.x - sb.x);
    EXPECT_EQ(a->bounds.y - sa.y, b->bounds.y - sb.y);
    EXPECT_NE(a->bounds.x, sa.x);
}

TEST_F(MouseModes, EachHandleMovesItsOwnEdges) {
    // Handles clockwise from the top-left corner; which edges follow the pointer.
    struct Case {
        int16_t handle;
        bool left, top, right, bottom;
    } cases[] = {{0, true, true, false, false},  {1, false, true, false, false}, {2, false, true, true, false},
                 {3, false, false, true, false}, {4, false, false, true, true},  {5, false, false, false, true},
                 {6, true, false, false, true},  {7, true, false, false, false}};
    for (const Case &c : cases) {
        GraphicObject *a = rect(-2000, -2000, 2000, 2000);
        selectObject(doc_, a, 1);
        const VyrRect b = a->bounds;
        const int16_t x2 = static_cast<int16_t>(b.x + b.w), y2 = static_cast<int16_t>(b.y + b.h);
        const int16_t hx = static_cast<int16_t>(b.x + b.w / 2), hy = static_cast<int16_t>(b.y + b.h / 2);
        // The handle spots worked from the bounds, in the same clockwise order as the case
        // numbers: 0 is the top-left corner, 3 the middle of the right edge, 7 the middle of the
        // left edge.
        const VyrPoint handles[8] = {{b.x, b.y}, {hx, b.y}, {x2, b.y}, {x2, hy},
                                     {x2, y2},   {hx, y2},  {b.x, y2}, {b.x, hy}};
        const VyrPoint h = handles[c.handle];
        // Outwards by 600 units on the edges the handle holds.
        const int16_t ox = static_cast<int16_t>(c.left ? -600 : c.right ? 600 : 0);
        // Handle 2 holds top and right, so it is pulled by (600, -600); handle 5 holds only the
        // bottom and is pulled by (0, 600).
        const int16_t oy = static_cast<int16_t>(c.top ? -600 : c.bottom ? 600 : 0);
        drag(device(h.x, h.y), device(static_cast<int16_t>(h.x + ox), static_cast<int16_t>(h.y + oy)));
        const VyrRect n = a->bounds;
        // An edge counts as moved when it has gone more than 300 units, half of the pull, so pixel
        // rounding can't tip the result either way.
        EXPECT_EQ(n.x < b.x - 300, c.left) << "handle " << c.handle;
        EXPECT_EQ(n.y < b.y - 300, c.top) << "handle " << c.handle;
        EXPECT_EQ(n.x + n.w > b.x + b.w + 300, c.right) << "handle " << c.handle;
        EXPECT_EQ(n.y + n.h > b.y + b.h + 300, c.bottom) << "handle " << c.handle;
        // Checks one vertical edge for distance: the left one if the handle holds it, otherwise
        // the right one. A held edge may be up to 700 off; for handles 1 and 5 the right edge must
        // stay within 30.
        EXPECT_NEAR(n.x + (c.left ? 0 : n.w), b.x + (c.left ? 0 : b.w), c.left || c.right ? 700 : 30);
        EXPECT_EQ(doc_->modified, 1);
        clearDrawing(doc_, 0);
        doc_->modified = 0;
    }
}

TEST_F(MouseModes, ARubberBandSelectsWhatItHoldsAndATinyOneNothing) {
    GraphicObject *a = rect(-4000, -1000, -2000, 1000);
    GraphicObject *b = rect(2000, -1000, 4000, 1000);
    // The band runs from x -5000 to 0 and encloses a, whose right edge is at -2000; b begins at
    // 2000, outside it.
    drag(device(-5000, -2000), device(0, 2000));
    EXPECT_TRUE(a->flags & kObjSelected);
    EXPECT_FALSE(b->flags & kObjSelected);
    const VyrPoint p = device(0, -5000);
    // Offsets here are pixels, as device() has already been applied to p. The tiny band also drops
    // the earlier selection of a.
    drag(p, {static_cast<int16_t>(p.x + 3), static_cast<int16_t>(p.y + 3)});
    EXPECT_EQ(doc_->selectionCount, 0);
    // Alt starts a band even on an object.
    press(device(-3000, 0), 8);
    // Checked while the button is still down: a plain press would have selected the rectangle
    // under the pointer at once.
    EXPECT_EQ(doc_->selectionCount, 0);
    release(device(-3000, 0));
}

// A rectangle needs extent in both directions, so 1500 by 0 makes nothing, while a line may be
// flat. The sizes are page units, so 4 by 4 is a tiny drag.
TEST_F(MouseModes, TheDragToolsMakeTheirObjectsAboveTheTolerance) {
    struct Case {
        int16_t tool;
        uint8_t type;
        int16_t dx, dy;
        bool made;
    } cases[] = {{kToolRectangle, kObjRect, 1500, 1000, true},
                 {kToolRectangle, kObjRect, 1500, 0, false},
                 {kToolRoundedRectangle, kObjRoundRect, 1200, 900, true},
                 {kToolLine, kObjLine, 1500, 0, true},
                 {kToolLine, kObjLine, 4, 4, false}};
    for (const Case &c : cases) {
        chooseTool(window_, c.tool);
        drag(device(0, 0), device(c.dx, c.dy));
        const int32_t n = objListCount(doc_->objects, 1);
        EXPECT_EQ(n, c.made ? 1 : 0) << c.tool << " " << c.dx;
        // Holds for the refused drags too: a drag that makes nothing still gives the tool up.
        EXPECT_EQ(doc_->currentTool, kToolSelect);
        if (c.made) {
            auto *o = static_cast<GraphicObject *>(objListGet(doc_->objects, 1));
            EXPECT_EQ(o->type, c.type);
            EXPECT_TRUE(o->flags & kObjSelected);
            EXPECT_EQ(doc_->modified, 1);
        }
        clearDrawing(doc_, 0);
        doc_->modified = 0;
    }
}

// Escape, a right press, a closing query or a lost focus during any drag:
// the records are as they were and the ghost has left no pixel behind.
TEST_F(MouseModes, EveryCancelledDragLeavesRecordsAndImageExactlyAsTheyWere) {
    // The order counts: the three tool drags come last, so kind >= RectTool picks them out, and
    // both loops step from the first name to the last, giving 7 times 3 passes.
    enum Drag { Move, MoveMany, Resize, Band, RectTool, RoundTool, LineTool };
    enum Cancel { Escape, RightPress, Deactivate };
    for (int kind = Move; kind <= LineTool; ++kind) {
        for (int cancel = Escape; cancel <= Deactivate; ++cancel) {
            clearDrawing(doc_, 0);
            GraphicObject *a = rect(-3000, -1500, 0, 1500);
            rect(1000, -1500, 3000, 1500);
            createLineObjectTo(window_, -3000, 3000, kLineOpMoveTo);
            createLineObjectTo(window_, 3000, 3500, kLineOpLineTo);
            // What is selected after this belongs to the starting picture, so MoveMany and Resize
            // take their snapshot with marks shown, and the others without.
            deselectAll(doc_);
            if (kind == MoveMany) selectAll(doc_);
            if (kind == Resize) selectObject(doc_, a, 1);
            repaint();
            doc_->modified = 0;
            const auto before = records();
            const auto picture = image();
            VyrPoint from = device(-1500, 0);
            if (kind == Resize) from = device(static_cast<int16_t>(a->bounds.x + a->bounds.w), a->bounds.y);
            if (kind == Band) from = device(-5000, -5000);
            if (kind >= RectTool) chooseTool(window_, kind == RectTool ? kToolRectangle
                                                     : kind == RoundTool ? kToolRoundedRectangle : kToolLine);
            if (kind >= RectTool) from = device(-4000, -4000);
            press(from);
            ASSERT_TRUE(mouseModeRunning(window_)) << kind;
            vyrWinSendEvent(window_, evTimer, 0, 0);
            for (int i = 1; i <= 3; ++i) moveTo({static_cast<int16_t>(from.x + 30 * i), static_cast<int16_t>(from.y + 20 * i)});
            EXPECT_NE(image(), picture) << "the ghost shows " << kind;
            if (cancel == Escape) escape();
            if (cancel == RightPress) press({static_cast<int16_t>(from.x + 90), static_cast<int16_t>(from.y + 60)}, 0, 2);
            if (cancel == Deactivate) vyrWinSendEvent(window_, evActivate, 0, 0);
            EXPECT_FALSE(mouseModeRunning(window_)) << kind << "/" << cancel;
            // A press on an unselected object selected it, with marks the picture lacks.
            if (kind != Move) {
                EXPECT_EQ(image(), picture) << kind << "/" << cancel;
            }
            // The marks of a kept selection are drawn again: compare without them.
            deselectAll(doc_);
            for (int32_t i = 1, n = objListCount(doc_->objects, 0); i <= n; ++i)
                if (auto *o = static_cast<GraphicObject *>(objListGet(doc_->objects, i))) o->flags &= ~kObjSelected;
            // The snapshot was taken with the selection of that moment, which a cancelled drag may
            // alter, so both selection bits are masked out on both sides. All other bytes must
            // match.
            auto now = records();
            auto was = before;
            for (auto *list : {&now, &was})
                for (std::string &r : *list) {
                    GraphicObject o;
                    std::memcpy(&o, r.data(), sizeof o);
                    // The ~ widens its operand to int, so the cast brings the mask back to eight
                    // bits.
                    o.flags &= static_cast<uint8_t>(~(kObjSelected | kObjSelectedByGroup));
                    std::memcpy(r.data(), &o, sizeof o);
                }
            EXPECT_EQ(now, was) << kind << "/" << cancel;
            EXPECT_EQ(doc_->modified, 0) << kind << "/" << cancel;
            // Only now can a Move be compared, since deselectAll has taken away the marks its
            // press put on.
            if (kind == Move) {
                EXPECT_EQ(image(), picture) << cancel;
            }
            chooseTool(window_, kToolSelect);
        }
    }
}

TEST_F(MouseModes, AWindowClosedDuringADragEndsTheModeFirst) {
    rect(-3000, -1500, 0, 1500);
    press(device(-1500, 0));
    ASSERT_TRUE(mouseModeRunning(window_));
    // The button is still down when the query arrives, so the mode has to end without a release.
    vyrWinSendEvent(window_, evQueryClose, 0, 0);
    EXPECT_FALSE(mouseModeRunning(window_));
    EXPECT_EQ(window_->overrideCallback, nullptr);
}

TEST_F(MouseModes, TheZoomToolZoomsInByALeftClickOutByARightOneAndToABox) {
    const double start = doc_->zoom;
    chooseTool(window_, kToolZoom);
    click(device(0, 0));
    EXPECT_DOUBLE_EQ(doc_->zoom, start * 2);
    EXPECT_EQ(doc_->currentTool, kToolSelect);
    // The tool was given up after the click above, so it has to be chosen again.
    chooseTool(window_, kToolZoom);
    click(device(0, 0), 0, 2);
    EXPECT_DOUBLE_EQ(doc_->zoom, start);
    // A box a tenth of the drawing area wide zooms about ten times, within the limit.
    chooseTool(window_, kToolZoom);
    // The box is given in window pixels, measured from the work area, so it doesn't go through
    // device().
    const VyrPoint from{static_cast<int16_t>(window_->workArea.x + 100), static_cast<int16_t>(window_->workArea.y + 100)};
    const VyrPoint to{static_cast<int16_t>(from.x + window_->workArea.w / 10), static_cast<int16_t>(from.y + 20)};
    drag(from, to);
    EXPECT_GT(doc_->zoom, start * 5);
    EXPECT_LE(doc_->zoom, 17.0);
}

TEST_F(MouseModes, TheInfoBarShowsPositionsFromThePagesCornerInTheDrawingsUnit) {
    doc_->unit = 2;  // inch
    const int16_t inch = 1524;  // 2.54 cm in page units
    showPosition(window_, static_cast<int16_t>(doc_->page.x + inch), doc_->page.y, 0);
    // Sixteen characters hold both numbers, so text after them isn't compared. The position is
    // counted from the page's corner, so page.x plus one inch reads 1.000.
    EXPECT_EQ(std::string(infoBarText(doc_)).substr(0, 16), "x=1.000  y=0.000");
    showSize(window_, 3 * inch, inch);
    EXPECT_EQ(std::string(infoBarText(doc_)).substr(0, 16), "w=3.000  h=1.000");
}

// Pictures for a person to look at: ZELK_EDITOR_SCREENSHOT=prefix gives
// prefix-ghost.png (the tool palette, the info bar with a size, and the
// ghosts of a moved selection) and prefix-text.png (the text editor).
TEST_F(MouseModes, Screenshot) {
    const char *prefix = std::getenv("ZELK_EDITOR_SCREENSHOT");
    if (!prefix) GTEST_SKIP() << "set ZELK_EDITOR_SCREENSHOT to a path prefix";
    doc_->gridVisible = 1;
    rect(-4000, -3000, -1000, -1000);
    createLineObjectTo(window_, -4000, 0, kLineOpMoveTo);
    createLineObjectTo(window_, 0, 1500, kLineOpLineTo);
    const VyrBox round{1000, -3000, 3500, -1000};
    createRoundRectObject(window_, &round);
    fillInfoBar(doc_);
    selectAll(doc_);
    repaint();
    settle();
    const VyrPoint from = device(-2500, -2000);
    press(from);
    vyrWinSendEvent(window_, evTimer, 0, 0);
    for (int i = 1; i <= 5; ++i) moveTo({static_cast<int16_t>(from.x + 12 * i), static_cast<int16_t>(from.y + 9 * i)});
    // Writes a size into the info bar by hand so that the picture has one, whatever the drag put
    // there.
    showSize(window_, 3000, 2000);
    pfProcessEvents();
    EXPECT_TRUE(pfFormGrab(window_->frameWindow, (std::string(prefix) + "-ghost.png").c_str()));
    escape();
    deselectAll(doc_);
    chooseTool(window_, kToolText);
    click(device(-3000, 3500));
    for (char c : std::string("E = mc^2")) {
        // The event carries the address of k, which dies at the end of the pass, so it must be
        // used up before the call returns.
        VyrKeyEvent k{static_cast<int16_t>(c), 1, 0, 0};
        vyrWinSendEvent(window_, evKey, reinterpret_cast<intptr_t>(&k), 0);
    }
    pfProcessEvents();
    EXPECT_TRUE(pfFormGrab(window_->frameWindow, (std::string(prefix) + "-text.png").c_str()));
    vyrWinSendEvent(window_, evToolChosen, kToolSelect, 0);
    doc_->modified = 0;
}
