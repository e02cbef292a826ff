// The freehand, polygon and curve tools, smoothing and thinning.
#include <cstdlib>
#include <vector>

#include "app/drawing/palette.h"
#include "app/drawing/mousemodes.h"
#include "app/drawing/pathtools.h"
#include "app/drawing/selection.h"
#include "tests/app/drawing/mouse_fixture.h"

using namespace drawwintest;

namespace {
using PathTools = MouseDriven;

// value1 counts coordinates, two to a point, so 8 of them stand for 4 points. The vector is cut to
// one more than expandPoints returns, which makes that return the index of the last point.
std::vector<VyrPoint> pointsOf(const GraphicObject *o) {
    std::vector<VyrPoint> p(static_cast<size_t>(o->value1 / 2) + 1);
    p.resize(static_cast<size_t>(expandPoints(o, p.data()) + 1));
    return p;
}
// Null unless the count is exactly one, so a caller checks the result before reading the object.
GraphicObject *only(DrawingDoc *doc) {
    return objListCount(doc->objects, 1) == 1 ? static_cast<GraphicObject *>(objListGet(doc->objects, 1)) : nullptr;
}
}  // namespace

TEST_F(PathTools, AFreehandStrokeIsThinnedIntoAPolylineAndAStraightOneMakesNothing) {
    chooseTool(window_, kToolFreehand);
    const VyrPoint from = device(-3000, -3000);
    press(from);
    ASSERT_TRUE(mouseModeRunning(window_));
    // The stroke follows y = i * i / 300, which hangs off the straight line between its ends: at i
    // = 150 it is at 75 where the line is at 150. That bend is what makes it worth an object.
    for (int i = 1; i <= 300; ++i)
        moveTo({static_cast<int16_t>(from.x + i), static_cast<int16_t>(from.y + (i * i) / 300)});
    const VyrPoint to{static_cast<int16_t>(from.x + 300), static_cast<int16_t>(from.y + 300)};
    release(to);
    GraphicObject *o = only(doc_);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->type, kObjPolyline);
    // 510 coordinates are 255 points, fewer than the 300 moves made above, so the stroke has to
    // lose some.
    EXPECT_LE(o->value1, 510);
    EXPECT_TRUE(o->flags & kObjSelected);
    EXPECT_EQ(doc_->currentTool, kToolSelect);
    clearDrawing(doc_, 0);
    // The finished stroke has put the select tool back, so the tool must be chosen again.
    chooseTool(window_, kToolFreehand);
    press(from);
    for (int i = 1; i <= 100; ++i) moveTo({static_cast<int16_t>(from.x + 3 * i), from.y});
    release({static_cast<int16_t>(from.x + 300), from.y});
    EXPECT_EQ(objListCount(doc_->objects, 1), 0);
}

TEST_F(PathTools, ThinningKeepsTheEndsAndSumsSquaresBeyond32Bits) {
    std::vector<VyrPoint> in, out;
    // A sawtooth whose y climbs from 0 to 240 and drops back every seven points. Its 300 points
    // are more than the limit below allows.
    for (int i = 0; i < 300; ++i) in.push_back({static_cast<int16_t>(i * 40), static_cast<int16_t>((i % 7) * 40)});
    // The limit is given in coordinates: 510 of them are the 255 points checked below.
    thinPoints(in, &out, 510);
    ASSERT_GE(out.size(), 2u);
    EXPECT_LE(out.size(), 255u);
    EXPECT_EQ(out.front().x, in.front().x);
    EXPECT_EQ(out.back().x, in.back().x);
    // Steps across the whole page: every square overflows 32 bits, so each point counts.
    in = {{-32767, -32767}, {32767, 32767}, {-32767, -32767}, {0, 0}};
    thinPoints(in, &out, 510);
    // The first step is 65534 each way, and 65534 squared is 4294705156, past a signed 32-bit
    // integer. The exact count also shows that the earlier result in the vector was replaced, not
    // added to.
    EXPECT_EQ(out.size(), 4u);
    // Thousands of such points still end, within the limit.
    in.clear();
    for (int i = 0; i < 4000; ++i) in.push_back({static_cast<int16_t>(i % 2 ? 32000 : -32000), 0});
    thinPoints(in, &out, 510);
    EXPECT_LE(out.size(), 255u);
}

TEST_F(PathTools, ThePolygonToolFixesAVertexPerClickTakesOneBackByTheRightButtonAndEndsByADoubleClick) {
    chooseTool(window_, kToolPolygon);
    const VyrPoint p[] = {device(-3000, -3000), device(0, -2000), device(1000, 1000), device(-2000, 2000)};
    press(p[0]);
    release(p[0]);
    moveTo(p[1]);
    click(p[1]);
    moveTo(p[2]);
    click(p[2]);
    // The last argument, 2, is the right button; the one before it is the shift state.
    click(p[2], 0, 2);  // takes p[2] back
    moveTo(p[2]);
    click(p[2]);
    moveTo(p[3]);
    // The double click both fixes the last vertex and ends the mode. Four points in the result
    // mean that it adds p[3] once and that p[2], fixed twice, is there once.
    doubleClick(p[3]);
    EXPECT_FALSE(mouseModeRunning(window_));
    GraphicObject *o = only(doc_);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->type, kObjPolyline);
    const auto pts = pointsOf(o);
    ASSERT_EQ(pts.size(), 4u);
    // Page positions pass through whole device pixels and back, so they are compared with a
    // tolerance.
    EXPECT_NEAR(pts[0].x, -3000, 20);
    EXPECT_NEAR(pts[3].y, 2000, 20);
    EXPECT_EQ(doc_->modified, 1);
}

TEST_F(PathTools, ARightClickOnTheOnlyVertexOrEscapeEndsThePolygonWithoutATrace) {
    // The line from a to b runs across this rectangle, so the picture compared below also tells
    // whether what lay under it comes back.
    rect(-1000, -1000, 1000, 1000);
    deselectAll(doc_);
    // Deselect and repaint before the picture is taken, or the selection marks would be part of
    // it.
    repaint();
    doc_->modified = 0;
    const auto before = records();
    const auto picture = image();
    for (int way = 0; way < 2; ++way) {
        chooseTool(window_, kToolPolygon);
        const VyrPoint a = device(-3000, -3000), b = device(2000, 500), c = device(2500, -2500);
        press(a);
        release(a);
        if (way == 0) {
            moveTo(b);
            click(b, 0, 2);  // nothing to take back: ends
        } else {
            moveTo(b);
            click(b);
            moveTo(c);
            click(c);
            moveTo(a);
            // Three vertices are fixed by now, and Escape drops them all, not just the last as the
            // right button does.
            escape();
        }
        EXPECT_FALSE(mouseModeRunning(window_)) << way;
        EXPECT_EQ(records(), before) << way;
        EXPECT_EQ(image(), picture) << way;
        EXPECT_EQ(doc_->modified, 0) << way;
    }
}

TEST_F(PathTools, SmoothingPutsControlPointsAtAThirdAlongTheChords) {
    const VyrPoint open[2] = {{0, 0}, {300, 0}};
    // n nodes give 3 * n - 2 points, the nodes with two control points between neighbours: 2 give
    // 4, and the 5 of the square below give 13.
    VyrPoint q[4];
    uint8_t f[4];
    smoothPoints(open, 2, false, q, f);
    const VyrPoint want[4] = {{0, 0}, {100, 0}, {234, 0}, {300, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(q[i].x, want[i].x) << i;
        EXPECT_EQ(q[i].y, want[i].y) << i;
    }
    // Only the node that starts a curve piece carries the flag; its control points and the final
    // node have 0.
    EXPECT_EQ(f[0], kVyrPathBezier);
    EXPECT_EQ(f[1] | f[2] | f[3], 0);
    // A closed figure repeats its first point at the end, so four sides take five points.
    const VyrPoint square[5] = {{0, 0}, {600, 0}, {600, 600}, {0, 600}, {0, 0}};
    VyrPoint s[13];
    uint8_t sf[13];
    smoothPoints(square, 5, true, s, sf);
    EXPECT_EQ(s[12].x, 0);
    EXPECT_EQ(s[12].y, 0);
    // The first and last control points lie on one line through the start.
    const int64_t cross = int64_t{s[1].x} * s[11].y - int64_t{s[1].y} * s[11].x;
    // The start is the origin, so both points serve as vectors from it, and a zero cross product
    // puts them on one line.
    EXPECT_EQ(cross, 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(sf[3 * i], kVyrPathBezier) << i;
}

TEST_F(PathTools, TheSmoothCommandTurnsASelectedPolylineIntoAPathThroughItsNodes) {
    const VyrPoint p[4] = {{-2000, 0}, {-1000, 1000}, {0, 0}, {1000, 1000}};
    ASSERT_EQ(createPolylineObject(window_, p, 8), 1);
    GraphicObject *o = doc_->lastCreated;
    selectObject(doc_, o, 1);
    doc_->modified = 0;
    command(118);
    // The object is fetched again, because the command may have put a new record in the old one's
    // place.
    o = only(doc_);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->type, kObjPath);
    // Four nodes make 3 * 4 - 2 = 10 points, and value1 counts two coordinates for each.
    EXPECT_EQ(o->value1, 2 * 10);
    const auto q = pointsOf(o);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(q[3 * i].x, p[i].x) << i;
        EXPECT_EQ(q[3 * i].y, p[i].y) << i;
    }
    EXPECT_EQ(doc_->modified, 1);
}

TEST_F(PathTools, ACurveTooLargeForItsRecordIsRefusedWithAnAlert) {
    // 6000 nodes would need 17998 curve points, which is refused; the 4000 kept further down need
    // 11998, which fit.
    std::vector<VyrPoint> p;
    for (int i = 0; i < 6000; ++i) p.push_back({static_cast<int16_t>(i % 100 * 10), static_cast<int16_t>(i / 100 * 10)});
    // Only the difference counts, so alerts from before do not matter.
    const size_t alerts = boxes().size();
    EXPECT_EQ(createSmoothedCurve(doc_, p.data(), static_cast<int32_t>(p.size())), 0);
    EXPECT_EQ(boxes().size(), alerts + 1);
    EXPECT_EQ(objListCount(doc_->objects, 1), 0);
    p.resize(4000);
    EXPECT_EQ(createSmoothedCurve(doc_, p.data(), static_cast<int32_t>(p.size())), 1) << "any count that fits";
}
