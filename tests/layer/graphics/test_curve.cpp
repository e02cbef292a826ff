/*
 * Checks the curve code in two layers: first the pure geometry (round box outlines, arcs, Bezier
 * halving and subdivision, the choice of depth, whole paths turned into points), then the
 * flattening of paths onto a recording device. Arc angles are in tenths of a degree, and depth is
 * the number that sets how many points a Bezier segment becomes. The geometry tests compare
 * literal integer results, rounding included, so a change of rounding in the curve code shows up
 * here. The drawing tests run through a fixture that ties a drawing context to the device and read
 * back the calls it logged.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "layer/graphics/vyrcurve.h"
#include "layer/graphics/vyrvgc.h"
#include "tests/layer/graphics/recording_driver.h"

namespace {

// Expected output point. The flag is 1 on a point that starts a Bezier segment; the two control
// points and the end point after it carry 0 unless the end starts the next segment.
struct P {
    int16_t x, y;
    uint8_t flag;
};

// The size check comes first because a failed ASSERT leaves this helper, which keeps the loop from
// indexing past the end of expected. It leaves only the helper, so the calling test carries on.
void expectPath(const VyrPoint *pts, const uint8_t *flags, int count, const std::vector<P> &expected) {
    ASSERT_EQ(count, static_cast<int>(expected.size()));
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(pts[i].x, expected[i].x) << "point " << i;
        EXPECT_EQ(pts[i].y, expected[i].y) << "point " << i;
        EXPECT_EQ(flags[i], expected[i].flag) << "point " << i;
    }
}

// Radius 240 is cut to 20, half of the shorter side of 40, so the top edge runs from x 20 to x 80.
// The left and right sides then have no length, which is why (100,20) and (0,20) each appear
// twice.
TEST(Curve, RoundBoxClampsTheRadius) {
    const std::vector<P> expected = {
        {20, 0, 0},  {80, 0, 1},  {94, 0, 0},  {100, 6, 0},  {100, 20, 0}, {100, 20, 1},
        {100, 34, 0}, {94, 40, 0}, {80, 40, 0}, {20, 40, 1},  {6, 40, 0},   {0, 34, 0},
        {0, 20, 0},  {0, 20, 1},  {0, 6, 0},   {6, 0, 0},    {20, 0, 0}};
    // The second box has its corners swapped and must give the same outline, in the same order.
    for (const VyrBox box : {VyrBox{0, 0, 100, 40}, VyrBox{100, 40, 0, 0}}) {
        VyrPoint pts[kVyrRoundBoxPoints];
        uint8_t flags[kVyrRoundBoxPoints];
        int16_t count = 0;
        vyrRoundBoxPoints(&box, 240, pts, flags, &count);
        expectPath(pts, flags, count, expected);
    }
}

TEST(Curve, FullEllipse) {
    VyrPoint pts[kVyrArcMaxPoints];
    uint8_t flags[kVyrArcMaxPoints];
    // Four quarter segments share their end points, which makes 1 + 4 * 3 = 13 points. A full turn
    // gets no centre point, although the last argument asks for closing.
    const int16_t n = vyrArcPoints(pts, flags, 0, 0, 100, 100, 0, 3600, 1);
    expectPath(pts, flags, n,
               {{0, -100, 1}, {55, -100, 0}, {100, -55, 0}, {100, 0, 1}, {100, 55, 0}, {55, 100, 0},
                // x goes through the radius ratio, whose rounding takes halves upwards
                {0, 100, 1}, {-54, 100, 0}, {-99, 55, 0}, {-99, 0, 1}, {-99, -55, 0}, {-54, -100, 0},
                {0, -100, 0}});
    // Radii stretch x; the centre moves every point.
    const int16_t m = vyrArcPoints(pts, flags, 10, 20, 200, 100, 0, 3600, 0);
    ASSERT_EQ(m, 13);
    EXPECT_EQ(pts[3].x, 210);
    EXPECT_EQ(pts[3].y, 20);
    // The control offset of 55 on a radius of 100 doubles with the x radius of 200, and the centre
    // adds 10: 10 + 2 * 55 = 120.
    EXPECT_EQ(pts[1].x, 120);
}

TEST(Curve, QuarterSectorOfAnEllipse) {
    VyrPoint pts[kVyrArcMaxPoints];
    uint8_t flags[kVyrArcMaxPoints];
    const int16_t n = vyrArcPoints(pts, flags, 0, 0, 100, 50, 0, 900, 1);
    // Angles grow from the positive x axis towards negative y, so 900 ends at (0,-50). Closing
    // adds the centre and the start point to the four arc points; without it four remain.
    expectPath(pts, flags, n, {{100, 0, 1}, {100, -27, 0}, {54, -50, 0}, {0, -50, 0}, {0, 0, 0}, {100, 0, 0}});
    EXPECT_EQ(vyrArcPoints(pts, flags, 0, 0, 100, 50, 0, 900, 0), 4);
}

TEST(Curve, ArcFromANegativeStartToZero) {
    // As the device draws it: the quarter from -90 to 0 degrees.
    VyrPoint pts[kVyrArcMaxPoints];
    uint8_t flags[kVyrArcMaxPoints];
    const int16_t n = vyrArcPoints(pts, flags, 0, 0, 100, 100, -900, 0, 0);
    ASSERT_EQ(n, 4);
    EXPECT_EQ(pts[0].x, 0);
    EXPECT_EQ(pts[0].y, 100);
    EXPECT_EQ(pts[3].x, 100);
    EXPECT_EQ(pts[3].y, 0);
    // From a positive start, 0 is the end of the turn.
    EXPECT_EQ(vyrArcPoints(pts, flags, 0, 0, 100, 100, 2700, 0, 0), 4);
    // 2700 names the same direction as -900, so both arcs run from (0,100) to (100,0).
    EXPECT_EQ(pts[3].x, 100);
    EXPECT_EQ(pts[3].y, 0);
}

TEST(Curve, EqualAnglesGiveTheStartPoint) {
    VyrPoint pts[kVyrArcMaxPoints];
    uint8_t flags[kVyrArcMaxPoints];
    EXPECT_EQ(vyrArcPoints(pts, flags, 0, 0, 100, 100, 450, 450, 0), 1);
    // Three points: the start, the centre and the start again.
    EXPECT_EQ(vyrArcPoints(pts, flags, 0, 0, 100, 100, 450, 450, 1), 3);
    // A zero radius counts as 1.
    EXPECT_EQ(vyrArcPoints(pts, flags, 5, 5, 0, 0, 0, 900, 0), 4);
}

// Every Bezier segment of an arc stays close to the circle: no piece spans
// more than a quarter turn, also for negative angles. (Pieces shorter than a
// quarter keep the quarter's control ratio, hence the tolerance.)
TEST(Curve, ArcSegmentsHugTheCircle) {
    // Tenths of a degree, start then end. Several pairs have an end below the start and so run
    // through the zero direction, and some come within a tenth of a degree of a full turn.
    const int16_t angles[][2] = {{0, 900},     {-900, 0},   {-1000, 0},   {-2000, 300}, {-3599, 3599},
                                 {2700, 900},  {123, 3456}, {-1, 1},      {1800, 1799}, {3599, -3599},
                                 {-3600, 0},   {5, 3595},   {-1234, -17}, {0, 3599}, {-1799, 0}};
    const double r = 1000;
    for (const auto &a : angles) {
        VyrPoint pts[kVyrArcMaxPoints];
        uint8_t flags[kVyrArcMaxPoints];
        const int16_t n = vyrArcPoints(pts, flags, 0, 0, 1000, 1000, a[0], a[1], 0);
        ASSERT_LE(n, kVyrArcMaxPoints);
        ASSERT_EQ((n - 1) % 3, 0) << a[0] << " " << a[1];
        for (int s = 0; s + 3 < n; s += 3) {
            // The Bezier at its halfway parameter, with weights 1, 3, 3 and 1 over 8. For a
            // quarter with control offset 550, each coordinate is (0 + 1650 + 3000 + 1000) / 8 =
            // 706.25, a distance of about 999 from the centre. A piece spanning much more than a
            // quarter would miss the tolerance of 20.
            const double mx = (pts[s].x + 3.0 * pts[s + 1].x + 3.0 * pts[s + 2].x + pts[s + 3].x) / 8;
            const double my = (pts[s].y + 3.0 * pts[s + 1].y + 3.0 * pts[s + 2].y + pts[s + 3].y) / 8;
            EXPECT_NEAR(std::hypot(mx, my), r, 0.02 * r) << a[0] << " " << a[1] << " segment " << s / 3;
        }
    }
}

TEST(Curve, DepthFollowsTheBudget) {
    std::vector<uint8_t> flags(14, 0);
    flags[0] = kVyrPathBezier;
    EXPECT_EQ(vyrCurveDepth(vyrFlattenLimit, 100, 14, flags.data()), 7);
    EXPECT_EQ(vyrCurveDepth(vyrFlattenLimit, 50, 14, flags.data()), 3);
    // A hundred joined curves share the budget: coarser curves.
    std::vector<uint8_t> many(301, 0);
    for (int i = 0; i < 300; i += 3) many[i] = kVyrPathBezier;
    // Joined curves share end points, so each adds 6 points at depth 3 and 12 at depth 4: 601
    // against 1201 points for the hundred.
    EXPECT_EQ(vyrCurveDepth(vyrFlattenLimit, 100, 301, many.data()), 3);
    // Without flags no point is marked as a curve, and the full depth comes back.
    EXPECT_EQ(vyrCurveDepth(vyrFlattenLimit, 100, 3, nullptr), 7);
}

TEST(Curve, HalvingIsDeCasteljau) {
    // One whole unit in fixed point with 16 fraction bits.
    const int32_t u = 65536;
    const VyrFixedPoint in[4] = {{0, 0}, {0, 64 * u}, {64 * u, 64 * u}, {64 * u, 0}};
    VyrFixedPoint out[7];
    vyrBezierHalve(in, out);
    // Averaging neighbours gives (0,32), (32,64), (64,32), then (16,48), (48,48), then (32,48).
    // Entry 3 is where the two halves meet: entries 0 to 3 are the first half, 3 to 6 the second.
    const int32_t expected[7][2] = {{0, 0}, {0, 32}, {16, 48}, {32, 48}, {48, 48}, {64, 32}, {64, 0}};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(out[i].x, expected[i][0] * u) << i;
        EXPECT_EQ(out[i].y, expected[i][1] * u) << i;
    }
}

TEST(Curve, HalvingAtTheLimitsOfSixteenBits) {
    const int32_t lo = -32768 * 65536, hi = 32767 * 65536;
    const VyrFixedPoint in[4] = {{lo, lo}, {hi, hi}, {hi, hi}, {hi, hi}};
    VyrFixedPoint out[7];
    vyrBezierHalve(in, out);
    // This is a raw fixed-point value, -0.5 in whole units, not the coordinate -32768.
    EXPECT_EQ(out[1].x, -32768);  // (lo + hi) / 2 rounded down, not a wrapped sum
    EXPECT_EQ(out[6].x, hi);
    for (const auto &p : out) {
        EXPECT_GE(p.x, lo);
        EXPECT_LE(p.x, hi);
    }
}

TEST(Curve, SubdivideByDepth) {
    const VyrPoint curve[4] = {{0, 0}, {0, 640}, {640, 640}, {640, 0}};
    // From depth 3 to 7 the count is 3 * 2^(depth - 2) + 1, so depth 5 gives 3 * 8 + 1 = 25. Lower
    // depths leave just the two ends, and a depth above 7 counts as 7.
    const int16_t depths[][2] = {{0, 2}, {2, 2}, {3, 7}, {4, 13}, {5, 25}, {6, 49}, {7, 97}, {12, 97}};
    for (const auto &d : depths) {
        VyrPathNode nodes[kVyrBezierMaxPoints];
        // The caller owns the first node's flags: subdivision must keep them while it clears those
        // of the nodes it adds.
        nodes[0].flags = 3;
        const int16_t n = vyrBezierSubdivide(nodes, curve, nullptr, d[0]);
        ASSERT_EQ(n, d[1]) << "depth " << d[0];
        EXPECT_EQ(nodes[0].flags, 3);
        EXPECT_EQ(nodes[0].x, 0);
        EXPECT_EQ(nodes[n - 1].x, 640);
        EXPECT_EQ(nodes[n - 1].y, 0);
        for (int i = 1; i < n; ++i) {
            EXPECT_EQ(nodes[i].flags, 0);
            EXPECT_EQ(nodes[i - 1].next, &nodes[i]);
        }
        EXPECT_EQ(nodes[n - 1].next, nullptr);
    }
    // The middle of the curve after one halving.
    VyrPathNode nodes[kVyrBezierMaxPoints];
    VyrFixedPoint scratch[kVyrBezierMaxPoints];
    ASSERT_EQ(vyrBezierSubdivide(nodes, curve, scratch, 3), 7);
    EXPECT_EQ(nodes[3].x, 320);
    EXPECT_EQ(nodes[3].y, 480);
}

TEST(Curve, SubdivideDropsRepeatedPoints) {
    const VyrPoint dot[4] = {{5, 5}, {5, 5}, {5, 5}, {5, 5}};
    VyrPathNode nodes[kVyrBezierMaxPoints];
    nodes[0].flags = 1;
    // All points round to the same place, so only the first node is left.
    EXPECT_EQ(vyrBezierSubdivide(nodes, dot, nullptr, 7), 1);
    // A short curve at full depth yields fewer than 97 distinct points.
    const VyrPoint small[4] = {{0, 0}, {0, 4}, {4, 4}, {4, 0}};
    const int16_t n = vyrBezierSubdivide(nodes, small, nullptr, 7);
    EXPECT_LT(n, 97);
    for (int i = 1; i < n; ++i)
        EXPECT_FALSE(nodes[i].x == nodes[i - 1].x && nodes[i].y == nodes[i - 1].y) << i;
}

TEST(Curve, SubdivideStaysInsideAtTheLimits) {
    const VyrPoint curve[4] = {{-32768, -32768}, {32767, -32768}, {32767, 32767}, {-32768, 32767}};
    VyrPathNode nodes[kVyrBezierMaxPoints];
    const int16_t n = vyrBezierSubdivide(nodes, curve, nullptr, 7);
    ASSERT_EQ(n, 97);
    // The curve's middle lies three quarters of the way to the right.
    EXPECT_NEAR(nodes[48].x, 16384, 1);
    EXPECT_NEAR(nodes[48].y, 0, 1);
    // The steepest step in y is about 1024, so 4096 leaves room, while a coordinate that wrapped
    // round would jump by far more.
    for (int i = 1; i < n; ++i) EXPECT_LE(std::abs(nodes[i].y - nodes[i - 1].y), 4096) << i;
}

// One curve followed by eleven plain points.
struct FourteenPoints {
    VyrPoint pts[14];
    uint8_t flags[14] = {};
    FourteenPoints() {
        const VyrPoint curve[4] = {{0, 0}, {0, 600}, {600, 600}, {600, 0}};
        for (int i = 0; i < 4; ++i) pts[i] = curve[i];
        // Ten points on the x axis, from 610 to 700, carry on from the curve's end at 600.
        for (int i = 4; i < 14; ++i) pts[i] = {static_cast<int16_t>(600 + 10 * (i - 3)), 0};
        flags[0] = kVyrPathBezier | kVyrPathMove;
    }
};

TEST(Curve, CurvePointsAtQualities) {
    const FourteenPoints path;
    struct Case {
        int16_t capacity, quality, closed, expected;
    };
    // Quality 50 gives depth 3: 7 + 1 + 10 = 18. With capacity 20 the same depth is chosen, as
    // depth 4 would need 13 + 1 + 10 = 24. Capacity 12 is one short of the 2 + 1 + 10 that
    // straight pieces take.
    const Case cases[] = {
        {1200, 100, 0, 108},  // 97 curve points, its end again, ten more
        {1200, 50, 0, 18},
        {1200, 100, 1, 109},  // the start again closes it
        {20, 100, 0, 18},     // the depth rule fits the capacity
        {12, 100, 0, 12},     // not even straight pieces fit: cut short
        {0, 100, 0, 0},
    };
    for (const auto &c : cases) {
        std::vector<VyrPoint> out(static_cast<size_t>(c.capacity) + 1);
        // One extra element holds a marker that no valid output flag equals, so a write just past
        // the capacity is noticed. It also keeps the buffers non-empty for capacity 0.
        std::vector<uint8_t> outFlags(static_cast<size_t>(c.capacity) + 1, 0xEE);
        // The count goes in as the capacity of the output and comes back as the number of points
        // written.
        int16_t count = c.capacity;
        vyrCurvePoints(14, path.pts, path.flags, &count, out.data(), outFlags.data(), c.quality, c.closed);
        ASSERT_EQ(count, c.expected) << c.capacity << " " << c.quality << " " << c.closed;
        EXPECT_EQ(outFlags[static_cast<size_t>(c.capacity)], 0xEE) << "written past the capacity";
        if (count == 0) continue;
        // The move bit survives, but the Bezier bit is gone, since the output holds straight
        // pieces only.
        EXPECT_EQ(outFlags[0], kVyrPathMove);
        for (int i = 1; i < count; ++i) EXPECT_EQ(outFlags[i], 0) << i;
        EXPECT_EQ(out[0].x, 0);
    }
    {
        std::vector<VyrPoint> out(200);
        int16_t count = 200;
        vyrCurvePoints(14, path.pts, path.flags, &count, out.data(), nullptr, 100, 1);
        ASSERT_EQ(count, 109);
        EXPECT_EQ(out[96].x, 600);  // the curve's end point stands twice
        EXPECT_EQ(out[97].x, 600);
        EXPECT_EQ(out[108].x, 0);
        EXPECT_EQ(out[108].y, 0);
    }
    int16_t count = 55;
    VyrPoint one[1];
    vyrCurvePoints(1, path.pts, path.flags, &count, one, nullptr, 100, 0);
    // A single point makes no path, and the count is left as it was.
    EXPECT_EQ(count, 55);
}

TEST(Curve, CurvePointsCoarserWhenClosingPointsDoNotFit) {
    // A curve and eight two-point contours: the closing points come on top of
    // the depth rule's budget.
    std::vector<VyrPoint> pts = {{0, 0}, {0, 300}, {300, 300}, {300, 0}};
    std::vector<uint8_t> flags = {kVyrPathBezier, 0, 0, 0};
    for (int16_t c = 0; c < 8; ++c) {
        pts.push_back({static_cast<int16_t>(10 * c), 500});
        pts.push_back({static_cast<int16_t>(10 * c + 5), 505});
        flags.push_back(kVyrPathMove);
        flags.push_back(0);
    }
    int16_t count = 36;
    std::vector<VyrPoint> out(36);
    std::vector<uint8_t> outFlags(36);
    vyrCurvePoints(20, pts.data(), flags.data(), &count, out.data(), outFlags.data(), 100, 1);
    // The curve takes 7 points, its end again and its closing point, and the eight contours take 3
    // each: 9 + 24 = 33. Depth 4 would fit without closing points, 13 + 1 + 16 = 30, but needs 39
    // with them, above the 36 available.
    EXPECT_EQ(count, 33);  // depth 3 instead of the depth rule's 4
    int moves = 0;
    for (int i = 0; i < count; ++i) moves += outFlags[i] == kVyrPathMove;
    // The curve's own start was not marked as a move, so just the eight contours count.
    EXPECT_EQ(moves, 8);
}

// GoogleTest builds a new fixture for each test, so each starts with an empty log and a fresh
// context. The context is initialised before the device is attached to it.
class FlattenTest : public ::testing::Test {
protected:
    void SetUp() override {
        vyrVgcInit(&vgc);
        dev.attach(&vgc);
    }
    RecordingDevice dev;
    VyrVgc vgc{};
};

TEST_F(FlattenTest, ClosedPathsAreFilledBySpans) {
    const VyrPoint sq[] = {{0, 0}, {4, 0}, {4, 3}, {0, 3}};
    const uint8_t flags[4] = {};
    vyrFlattenPath(&vgc, 4, sq, flags, 1, 100);
    // Scanlines 0, 1 and 2; the lower end of each edge counts, the upper does not.
    ASSERT_EQ(dev.lines(), (std::vector<std::string>{"box 0 0 4 0", "box 0 1 4 1", "box 0 2 4 2"}));
}

TEST_F(FlattenTest, OpenPathsBecomePolylines) {
    const VyrPoint pts[] = {{0, 0}, {0, 60}, {60, 60}, {60, 0}, {90, 0}};
    const uint8_t flags[5] = {kVyrPathBezier, 0, 0, 0, 0};
    vyrFlattenPath(&vgc, 5, pts, flags, 0, 30);  // depth 2: the curve is a straight piece
    ASSERT_EQ(dev.count("polyline"), 1);
    // The curve shrinks to its two ends, and its end point is repeated before the plain point that
    // follows.
    EXPECT_EQ(dev.callsOf("polyline")[0]->logLine, "polyline 4 (0,0) (60,0) (60,0) (90,0)");
    dev.clear();
    vyrFlattenPath(&vgc, 1, pts, flags, 0, 100);
    // One point draws nothing, whether the path is open or closed.
    vyrFlattenPath(&vgc, 1, pts, flags, 1, 100);
    EXPECT_TRUE(dev.calls.empty());
}

TEST_F(FlattenTest, PathsBeyondTheBudgetAreDrawnWhole) {
    // 600 contours of two points each: 1800 nodes once closed, half again the budget.
    std::vector<VyrPoint> pts;
    std::vector<uint8_t> flags;
    for (int16_t c = 0; c < 600; ++c) {
        pts.push_back({0, static_cast<int16_t>(2 * c)});
        pts.push_back({10, static_cast<int16_t>(2 * c + 1)});
        flags.push_back(kVyrPathMove);
        flags.push_back(0);
    }
    vyrFlattenPath(&vgc, static_cast<int16_t>(pts.size()), pts.data(), flags.data(), 0, 100);
    // Each contour must arrive as a polyline of its own; a path cut off at the budget would give
    // fewer.
    EXPECT_EQ(dev.count("polyline"), 600);
}

}  // namespace
