// Hit testing, handles, selection and the painting of objects in a drawing window.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/drawing/drawcoord.h"
#include "app/drawing/drawview.h"
#include "app/drawing/groups.h"
#include "app/drawing/hittest.h"
#include "app/drawing/objcreate.h"
#include "app/drawing/objlist.h"
#include "app/drawing/selection.h"
#include "platform/pf_form.h"
#include "tests/app/drawing/drawwin_fixture.h"

using namespace drawwintest;

namespace {
// Builds objects through the program's own creation calls and picks up the result from
// doc_->lastCreated. Two units are in play: objects, findObjectAt and the hit functions use page
// points, while findHandle and findSelectedAt take window pixels, so positions for those go
// through device() first.
class Objects : public DrawingWindow {
protected:
    void SetUp() override {
        DrawingWindow::SetUp();
        // The zoom has to be set and the transform synced before a test calls device(), which maps
        // through doc_->screenVgc.
        command(82);  // 100 %
        syncViewTransform(doc_);
    }
    // A new rectangle takes the document's current fill, so filled leaves it as created. The
    // unfilled case changes the object alone, not the attributes that later objects start from.
    GraphicObject *rect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, bool filled) {
        const VyrBox box{x1, y1, x2, y2};
        EXPECT_EQ(createRectObject(window_, &box), 1);
        GraphicObject *o = doc_->lastCreated;
        if (!filled) setObjFillKind(o, 0);
        return o;
    }
    // The move-to call gives the start point and the line-to call makes the object. The width is
    // then written into the object itself, where it affects neither the document's attributes nor
    // other lines.
    GraphicObject *line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t width = 6) {
        createLineObjectTo(window_, x1, y1, kLineOpMoveTo);
        EXPECT_EQ(createLineObjectTo(window_, x2, y2, kLineOpLineTo), 1);
        GraphicObject *o = doc_->lastCreated;
        o->lineWidth = width;
        return o;
    }
    // The window pixel of a page point.
    VyrPoint device(int16_t x, int16_t y) {
        VyrPoint p{};
        vyrVgcMap(doc_->screenVgc, 2, x, y, &p.x, &p.y);
        return p;
    }
    VyrPoint page(int16_t dx, int16_t dy) {
        VyrPoint p{};
        vyrVgcMap(doc_->screenVgc, 1, dx, dy, &p.x, &p.y);
        return p;
    }
};
}  // namespace

TEST_F(Objects, AHandleIsHitWithinFivePixelsAndNotAtSix) {
    GraphicObject *r = rect(-3000, -2000, 3000, 2000, true);
    const VyrPoint corner = device(r->bounds.x, r->bounds.y);
    EXPECT_EQ(findHandle(doc_->screenVgc, static_cast<int16_t>(corner.x + 5), corner.y, &r->bounds), 0);
    EXPECT_EQ(findHandle(doc_->screenVgc, static_cast<int16_t>(corner.x + 6), corner.y, &r->bounds), -1);
    EXPECT_EQ(findHandle(doc_->screenVgc, corner.x, static_cast<int16_t>(corner.y - 5), &r->bounds), 0);
    const VyrPoint right = device(static_cast<int16_t>(r->bounds.x + r->bounds.w), static_cast<int16_t>(r->bounds.y + r->bounds.h / 2));
    // Handles are numbered from 0 at the top left corner clockwise, so 3 is the middle of the
    // right edge.
    EXPECT_EQ(findHandle(doc_->screenVgc, right.x, right.y, &r->bounds), 3);
    selectObject(doc_, r, 1);
    // Neither a handle number nor the -1 for none, so the 0 expected below must have been written
    // by the call.
    int16_t handle = -2;
    // Five pixels off in x and in y is about seven along the diagonal, and still a hit: the limit
    // holds for each axis, not for the distance.
    EXPECT_EQ(findSelectedAt(doc_, static_cast<int16_t>(corner.x + 5), static_cast<int16_t>(corner.y + 5), &handle, 0), r);
    EXPECT_EQ(handle, 0);
}

TEST_F(Objects, FlatBoxesOfferOnlyTheHandlesAlongThem) {
    // The values are x, y, width and height, so these boxes are 1 thick. The middle handle of the
    // long side, 1 or 7, is withheld on such a box, while corner handle 2 at the far end is still
    // there.
    const VyrRect horizontal{0, 0, 3000, 1}, vertical{0, 0, 1, 3000};
    const VyrPoint mid = device(1500, 0);
    EXPECT_EQ(findHandle(doc_->screenVgc, mid.x, mid.y, &horizontal), -1) << "no handle 1 on a horizontal line";
    const VyrPoint end = device(3000, 0);
    EXPECT_EQ(findHandle(doc_->screenVgc, end.x, end.y, &horizontal), 2);
    const VyrPoint side = device(0, 1500);
    EXPECT_EQ(findHandle(doc_->screenVgc, side.x, side.y, &vertical), -1) << "no handle 7 on a vertical line";
}

TEST_F(Objects, AnUnfilledInteriorMissesAndFindsTheObjectBelow) {
    GraphicObject *below = rect(-500, -500, 500, 500, true);
    // Made last, so it lies on top and is tried first. Away from its outline it does not count and
    // the search goes on downwards. (0, 0) then finds the small square, but (1500, 1500) lies
    // outside that and finds nothing.
    GraphicObject *frame = rect(-3000, -3000, 3000, 3000, false);
    EXPECT_EQ(findObjectAt(doc_, 0, 0, 0), below);
    EXPECT_EQ(doc_->lastHit, below);
    EXPECT_EQ(findObjectAt(doc_, -2990, 0, 0), frame) << "near its edge";
    EXPECT_EQ(findObjectAt(doc_, 1500, 1500, 0), nullptr);
    // A miss resets lastHit, so it does not keep the object of an earlier search.
    EXPECT_EQ(doc_->lastHit, nullptr);
}

TEST_F(Objects, AThickLineWidensTheToleranceForWhatLiesBelow) {
    GraphicObject *thin = line(-1000, 0, 1000, 0);
    const int16_t t = halfHandleTolerance(doc_->screenVgc);
    // 200 beyond the reach of a thin line at y 0, so the first search fails.
    const auto y = static_cast<int16_t>(t + 200);
    EXPECT_EQ(findObjectAt(doc_, 0, y, 0), nullptr) << "beyond half a handle";
    // Lies above the thin line in the stacking order and is tried before it. Its margin then also
    // holds for the objects tried afterwards, so the thin line is found at y though nothing about
    // it has changed.
    GraphicObject *thick = line(-1000, 5000, 1000, 5000, 1000);  // margin 500
    EXPECT_EQ(findObjectAt(doc_, 0, y, 0), thin);
    EXPECT_EQ(findObjectAt(doc_, 0, 5400, 0), thick) << "the thick line itself within its margin";
    // Without widths the thick line adds no margin, and the same point misses as it did at first.
    doc_->screenVgc->outlineOnly = 1;
    EXPECT_EQ(findObjectAt(doc_, 0, y, 0), nullptr) << "in draft mode widths do not count";
}

TEST_F(Objects, PolylinesOfMoreThan1024PointsAreTestedWhole) {
    std::vector<VyrPoint> points;
    // x runs from -6000 to 5996 in steps of 4, which stays within 16 bits, and y alternates
    // between 0 and 100.
    for (int i = 0; i < 3000; ++i) points.push_back(VyrPoint{static_cast<int16_t>(-6000 + 4 * i), static_cast<int16_t>(i % 2 ? 100 : 0)});
    // With no fill the interior does not count, so a hit must come from the segments around point
    // 2900.
    doc_->attrs.fill.interior = 0;
    // The length counts coordinates, two for each point, here and in the curve call below.
    ASSERT_EQ(createPolylineObject(window_, points.data(), 2 * 3000), 1);
    GraphicObject *p = doc_->lastCreated;
    EXPECT_EQ(findObjectAt(doc_, static_cast<int16_t>(-6000 + 4 * 2900), 50, 0), p) << "near point 2900";
    std::vector<uint8_t> flags(3000, 0);
    ASSERT_EQ(createCurveObject(window_, points.data(), flags.data(), 2 * 3000), 1);
    GraphicObject *c = doc_->lastCreated;
    // Point 2950 is at x 5800, and y 50 is halfway up the zigzag. At the same x, y 2000 is far
    // beyond the tolerance of 20.
    EXPECT_EQ(hitCurve(doc_, c, 20, static_cast<int16_t>(-6000 + 4 * 2950), 50), 1);
    EXPECT_EQ(hitCurve(doc_, c, 20, static_cast<int16_t>(-6000 + 4 * 2950), 2000), 0);
}

TEST_F(Objects, PolygonsAreHitOnTheirEdgesOrInsideTheirFill) {
    // Four points make three edges; the left side, from the last point back to the first, is not
    // drawn as one. So (10, 1000) misses although it is only 10 from that side and the tolerance
    // is 30. Once the polygon is filled, the same point hits as part of the interior.
    const VyrPoint square[4] = {{0, 0}, {2000, 0}, {2000, 2000}, {0, 2000}};
    doc_->attrs.fill.interior = 0;
    ASSERT_EQ(createPolylineObject(window_, square, 8), 1);
    GraphicObject *p = doc_->lastCreated;
    EXPECT_EQ(hitPolyline(doc_, p, 30, 1000, 1000), 0) << "interior of an unfilled polygon";
    EXPECT_EQ(hitPolyline(doc_, p, 30, 2010, 1000), 1) << "near an edge";
    EXPECT_EQ(hitPolyline(doc_, p, 30, 10, 1000), 0) << "the closing edge is not an edge";
    setObjFillKind(p, 1);
    EXPECT_EQ(hitPolyline(doc_, p, 30, 1000, 1000), 1);
    EXPECT_EQ(hitPolyline(doc_, p, 30, 10, 1000), 1);
}

TEST_F(Objects, ArcsAreHitOnTheirBandOrInsideTheirFill) {
    // Centre (0, 0), radii 1000 and 600, a full turn. In draft mode the fill stops counting and
    // the outline is left: (1000, 0) lies on it, while (1100, 0) is 100 away, beyond the tolerance
    // of 40.
    ASSERT_EQ(createArcObject(window_, 0, 0, 1000, 600, 0, 3600), 1);
    GraphicObject *a = doc_->lastCreated;
    EXPECT_EQ(hitArc(doc_, a, 40, 0, 0), 1) << "filled";
    doc_->screenVgc->outlineOnly = 1;
    EXPECT_EQ(hitArc(doc_, a, 40, 0, 0), 0) << "draft: only the band";
    EXPECT_EQ(hitArc(doc_, a, 40, 1000, 0), 1);
    EXPECT_EQ(hitArc(doc_, a, 40, 1100, 0), 0);
    // These two fields are the radii. Draft mode is still on, but a tolerance of 3 is more than
    // the radius of 2, so the band leaves no hole in the middle.
    a->value1 = a->value2 = 2;
    EXPECT_EQ(hitArc(doc_, a, 3, 1, 1), 1) << "a tiny arc is hit anywhere inside";
    a->value1 = a->value2 = 0;
    EXPECT_EQ(hitArc(doc_, a, 0, 0, 0), 0) << "no ellipse of no size";
}

TEST_F(Objects, SegmentsOfEveryDirection) {
    struct Case {
        int16_t x1, y1, x2, y2, px, py;
        int hit;
    } cases[] = {
        {0, 0, 1000, 1000, 500, 520, 1},  {0, 0, 1000, 1000, 500, 600, 0}, {0, 1000, 1000, 0, 500, 520, 1},
        {1000, 0, 0, 1000, 500, 600, 0},  {0, 0, 1000, 0, 500, 29, 1},     {0, 0, 1000, 0, 500, 31, 0},
        {0, 0, 0, 1000, 29, 500, 1},      {500, 500, 500, 500, 510, 510, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(hitSegment(c.x1, c.y1, c.x2, c.y2, c.px, c.py, 30), c.hit)
            << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2 << " at " << c.px << "," << c.py;
}

TEST_F(Objects, SelectionByClickShiftClickBoxAndDelete) {
    GraphicObject *a = rect(-4000, -1000, -2000, 1000, true);
    GraphicObject *b = rect(2000, -1000, 4000, 1000, true);
    GraphicObject *c = rect(-500, 3000, 500, 4000, true);
    selectObject(doc_, findObjectAt(doc_, -3000, 0, 0), 1);
    EXPECT_EQ(doc_->selectionCount, 1);
    EXPECT_TRUE(a->flags & kObjSelected);
    // The result is the object's new state: kObjSelected when it was added, 0 when it was taken
    // out.
    EXPECT_EQ(toggleSelection(doc_, findObjectAt(doc_, 3000, 0, 0)), kObjSelected);
    EXPECT_EQ(doc_->selectionCount, 2);
    EXPECT_EQ(toggleSelection(doc_, b), 0);
    EXPECT_EQ(doc_->selectionCount, 1);
    deselectAll(doc_);
    EXPECT_EQ(doc_->selectionCount, 0);
    // Covers x -5000 to 5000 and y -2000 to 2000, whereas c begins at y 3000.
    const VyrRect box{-5000, -2000, 10000, 4000};
    selectInRect(doc_, &box);
    EXPECT_EQ(doc_->selectionCount, 2) << "a and b lie inside, c does not";
    EXPECT_FALSE(c->flags & kObjSelected);
    EXPECT_EQ(state(46), kMenuEnabled);
    // Deletes the selected a and b. The list closes up, so c is found as object 1 afterwards.
    command(46);
    EXPECT_EQ(objListCount(doc_->objects, 1), 1);
    EXPECT_EQ(doc_->selectionCount, 0);
    EXPECT_EQ(doc_->modified, 1);
    EXPECT_EQ(findObjectAt(doc_, 0, 3500, 0), objListGet(doc_->objects, 1));
}

TEST_F(Objects, LockedObjectsAreSelectedButNotDeleted) {
    GraphicObject *a = rect(-4000, -1000, -2000, 1000, true);
    rect(2000, -1000, 4000, 1000, true)->flags |= kObjLocked;
    a->flags |= kObjLocked;
    // Selects everything, locked objects included, so the delete that follows has both in its
    // selection and must pass over them.
    command(61);
    EXPECT_EQ(doc_->selectionCount, 2);
    command(46);
    EXPECT_EQ(objListCount(doc_->objects, 1), 2);
}

TEST_F(Objects, GroupsMarkTheirMembersAtEveryDepth) {
    GraphicObject *a = rect(-4000, -1000, -2000, 1000, true);
    GraphicObject *b = rect(2000, -1000, 4000, 1000, true);
    selectObject(doc_, a, 1);
    selectObject(doc_, b, 1);
    ASSERT_EQ(groupSelection(doc_), 1);
    // The climb from a ends at the group just made. Once the outer group exists the same call
    // gives that one, so inner has to be fetched now.
    GraphicObject *inner = outermostGroup(doc_, a, 0);
    ASSERT_NE(inner, a);
    GraphicObject *c = rect(-500, 3000, 500, 4000, true);
    deselectAll(doc_);
    selectObject(doc_, inner, 1);
    selectObject(doc_, c, 1);
    ASSERT_EQ(groupSelection(doc_), 1);
    GraphicObject *outer = outermostGroup(doc_, a, 0);
    ASSERT_NE(outer, inner);
    deselectAll(doc_);
    selectObject(doc_, outer, 1);
    // The outer group counts as one. Its members are marked but not counted.
    EXPECT_EQ(doc_->selectionCount, 1);
    // The mark reaches a and b through inner, two levels down. It is a flag apart from
    // kObjSelected, so a member can be told from an object selected by itself.
    for (GraphicObject *m : {a, b, c, inner}) EXPECT_TRUE(m->flags & kObjSelectedByGroup);
    selectObject(doc_, a, 0);
    EXPECT_EQ(doc_->selectionCount, 1) << "a member is not deselected by itself";
    EXPECT_TRUE(a->flags & kObjSelectedByGroup);
    int16_t handle = -2;
    // The middle of a. The search returns the selected group, while lastHit names the member that
    // was really under the point.
    const VyrPoint at = device(-3000, 0);
    EXPECT_EQ(findSelectedAt(doc_, at.x, at.y, &handle, 0), outer) << "a selected group's member yields the group";
    EXPECT_EQ(doc_->lastHit, a);
    selectObject(doc_, outer, 0);
    for (GraphicObject *m : {a, b, c, inner}) EXPECT_FALSE(m->flags & kObjSelectedByGroup);
}

TEST_F(Objects, ControlArrowsStepThroughTheVisibleObjects) {
    GraphicObject *a = rect(-1000, -1000, -500, -500, true);
    GraphicObject *b = rect(0, 0, 500, 500, true);
    GraphicObject *c = rect(600, 600, 900, 900, true);
    // Code 6 is the right arrow and 5 the left. A shift state of 4 is Ctrl alone, and 7 includes
    // Shift as well.
    auto key = [&](int16_t code, int16_t shift) {
        VyrKeyEvent k{code, 2, shift, 0};
        vyrWinSendEvent(window_, evKey, reinterpret_cast<intptr_t>(&k), 0);
    };
    key(6, 0);
    EXPECT_EQ(doc_->selectionCount, 0) << "Right alone does nothing";
    key(6, 4);
    EXPECT_TRUE(a->flags & kObjSelected) << "Next with nothing selected: the lowest";
    key(6, 4);
    EXPECT_TRUE(b->flags & kObjSelected);
    EXPECT_FALSE(a->flags & kObjSelected);
    key(6, 7);
    EXPECT_TRUE(c->flags & kObjSelected) << "Shift adds";
    EXPECT_TRUE(b->flags & kObjSelected);
    EXPECT_EQ(doc_->selectionCount, 2);
    // b and c are selected here. The topmost has no successor, so the step starts from b, the
    // highest one below it, and lands on c, which ends up selected alone.
    key(6, 4);
    EXPECT_TRUE(c->flags & kObjSelected) << "Next from the highest selected but the topmost";
    EXPECT_EQ(doc_->selectionCount, 1);
    key(6, 4);
    EXPECT_TRUE(c->flags & kObjSelected) << "the topmost selected: Next does nothing";
    EXPECT_EQ(doc_->selectionCount, 1);
    deselectAll(doc_);
    key(5, 4);
    EXPECT_TRUE(c->flags & kObjSelected) << "Previous with nothing selected: the highest";
}

TEST_F(Objects, MarksAreToggledByExclusiveOr) {
    GraphicObject *r = rect(-3000, -2000, 3000, 2000, false);
    repaint();
    const VyrPoint corner = device(r->bounds.x, r->bounds.y);
    // Two pixels in from the corner, within the mark of handle 0.
    const VyrPoint inside{static_cast<int16_t>(corner.x + 2), static_cast<int16_t>(corner.y + 2)};
    const uint32_t before = pixel(inside.x, inside.y);
    selectObject(doc_, r, 1);
    EXPECT_NE(pixel(inside.x, inside.y), before);
    repaint();
    EXPECT_NE(pixel(inside.x, inside.y), before) << "a repaint draws the marks again";
    // Drawing a mark twice inverts the same pixels back. That holds only if the marks are on
    // screen whenever an object is selected: had the repaint left them out, this call would draw a
    // mark instead of removing it.
    selectObject(doc_, r, 0);
    EXPECT_EQ(pixel(inside.x, inside.y), before);
}

TEST_F(Objects, LockedObjectsShowAsCrossedFramesUnlessDrawnNormally) {
    GraphicObject *r = rect(-3000, -2000, 3000, 2000, true);
    r->flags |= kObjLocked;
    doc_->drawLockedNormally = 0;
    repaint();
    const VyrPoint centre = device(0, 0);
    // At x 1500 the diagonals pass through y 1000 and y -1000, so a point at -200 is clear of both
    // and shows whether the inside is filled.
    const VyrPoint off = device(1500, -200);
    EXPECT_EQ(pixel(centre.x, centre.y), 0u) << "the diagonals cross at the centre";
    EXPECT_EQ(pixel(off.x, off.y), 0xFFFFFFu) << "no fill";
    doc_->drawLockedNormally = 1;
    repaint();
    EXPECT_EQ(pixel(off.x, off.y), 0xDEDEDEu) << "drawn with its fill";
}

namespace {
int g_drawn = 0;
void (*g_realDraw)(VyrVgc *, const GraphicObject *) = nullptr;
// Takes the place of the rectangles' draw function in the class table. It counts the call and
// passes it on, so the picture stays the same.
void countingDraw(VyrVgc *v, const GraphicObject *o) {
    ++g_drawn;
    g_realDraw(v, o);
}
}  // namespace

TEST_F(Objects, APartialRepaintDrawsOnlyTheObjectsThatMeetIt) {
    rect(-8000, -6000, -7000, -5000, true);
    rect(7000, 5000, 8000, 6000, true);
    command(81);
    // Saved before the table entry is replaced. The other way round, countingDraw would call
    // itself without end.
    g_realDraw = graphicClasses[kObjRect].draw;
    graphicClasses[kObjRect].draw = countingDraw;
    g_drawn = 0;
    repaint();
    EXPECT_EQ(g_drawn, 2);
    g_drawn = 0;
    const VyrPoint corner = device(-7500, -5500);
    PfPaintInfo info;
    // Six pixels square around the middle of the first rectangle, sent as the one area to paint.
    // The second rectangle is nowhere near it, so one draw call is expected.
    info.rects.push_back(PfRect{corner.x - 3, corner.y - 3, 6, 6});
    pfSend(window_->clientWindow, pmPaint, 0, 0, &info);
    EXPECT_EQ(g_drawn, 1);
    // The class table is shared by the whole program, so the real function must go back or later
    // tests would draw through the counter. The checks above are EXPECTs, which do not leave the
    // test early, so this line is reached.
    graphicClasses[kObjRect].draw = g_realDraw;
}

// Pictures for a person to look at: ZELK_DRAWING_SCREENSHOT=prefix gives
// prefix-100.png and prefix-200.png of a drawing with rulers, grid, objects
// of every kind and a selection.
TEST_F(Objects, Screenshot) {
    const char *prefix = std::getenv("ZELK_DRAWING_SCREENSHOT");
    if (!prefix) GTEST_SKIP() << "set ZELK_DRAWING_SCREENSHOT to a path prefix";
    doc_->gridVisible = 1;
    command(87);
    GraphicObject *filledBox = rect(-7000, -4500, -3000, -1500, true);
    rect(-2000, -4500, 1000, -2500, false);
    ASSERT_EQ(createArcObject(window_, 4500, -3000, 1800, 1200, 300, 2400), 1);
    GraphicObject *thick = line(-7000, 1000, -2000, 3500, 120);
    VyrPoint zigzag[6] = {{-1000, 500}, {0, 2500}, {1000, 500}, {2000, 2500}, {3000, 500}, {4000, 2500}};
    // Set on the document, so it holds for the curve as well as the polyline.
    doc_->attrs.fill.interior = 0;
    ASSERT_EQ(createPolylineObject(window_, zigzag, 12), 1);
    VyrPoint curve[4] = {{-6500, 4500}, {-4500, 2500}, {-2500, 6500}, {-500, 4500}};
    uint8_t flags[4] = {1, 0, 0, 0};
    ASSERT_EQ(createCurveObject(window_, curve, flags, 8), 1);
    ASSERT_NE(createTextObject(window_, 1000, 5000, "Zelk drawing x^2"), nullptr);
    GraphicObject *locked = rect(5000, 3500, 7500, 5500, true);
    locked->flags |= kObjLocked;
    // The locked rectangle then appears as a crossed frame beside objects drawn in full.
    doc_->drawLockedNormally = 0;
    selectObject(doc_, filledBox, 1);
    selectObject(doc_, thick, 1);
    command(82);
    settle();
    EXPECT_TRUE(pfFormGrab(window_->frameWindow, (std::string(prefix) + "-100.png").c_str()));
    command(83);
    settle();
    EXPECT_TRUE(pfFormGrab(window_->frameWindow, (std::string(prefix) + "-200.png").c_str()));
}
