/*
 * Runs the 16-bit integer geometry helpers on small hand-computed cases: distances, unit vectors,
 * smoothing controls, line intersection, point-in-polygon, bounds and clipping against one axis.
 * Most tests walk a table or a short list of points and compare the outputs exactly, and several
 * sit at the edge of the 16-bit range, where a difference of two coordinates no longer fits. The
 * tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "layer/graphics/vyrgeom.h"

namespace {

struct DistanceCase {
    int16_t x1, y1, x2, y2, expected;
};

// Fractions come back as whole numbers: (1,2) has length 2.236 and gives 2. The span from -20000
// to 20000 is 40000, which is held at 32767.
TEST(Geom, IDistanceRoundsAndShortCuts) {
    const DistanceCase cases[] = {
        {0, 0, 0, 0, 0},       {0, 0, 1, 1, 1},      {0, 0, 1, 0, 1},        {0, 0, 3, 4, 5},
        {0, 0, 0, 7, 7},       {0, 0, -9, 0, 9},     {5, 5, 2, 1, 5},        {0, 0, 1, 2, 2},
        {-20000, 0, 20000, 0, 32767},  // beyond 16 bits: held, not wrapped
        {-32768, -32768, 32767, 32767, 32767},
    };
    for (const auto &c : cases)
        EXPECT_EQ(vyrIDistance(c.x1, c.y1, c.x2, c.y2), c.expected)
            << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
}

TEST(Geom, UnitVector) {
    // Both outputs start at 9, so the zeros below prove that coincident points write a zero vector
    // instead of leaving the variables alone or dividing by zero.
    double ux = 9, uy = 9;
    vyrUnitVector(3, 3, 3, 3, &ux, &uy);
    EXPECT_EQ(ux, 0);
    EXPECT_EQ(uy, 0);
    // The difference is (3,-4) and its length 5, hence 0.6 and -0.8.
    vyrUnitVector(1, 1, 4, -3, &ux, &uy);
    EXPECT_DOUBLE_EQ(ux, 0.6);
    EXPECT_DOUBLE_EQ(uy, -0.8);
    // The floating-point distance is not held at 32767 as the integer one is.
    EXPECT_DOUBLE_EQ(vyrDistance(-32768, 0, 32767, 0), 65535.0);
}

TEST(Geom, OffsetEndsGiveSmoothingControls) {
    int16_t ax, ay, bx, by;
    // The middle point (30,0) gets one control 10 units before it and one 10 units after it, along
    // the line through its neighbours.
    vyrOffsetEnds(0, 0, 30, 0, 60, 0, &ax, &ay, &bx, &by);
    EXPECT_EQ(ax, 20);
    EXPECT_EQ(ay, 0);
    EXPECT_EQ(bx, 40);
    EXPECT_EQ(by, 0);
    // Equal neighbours: the neighbours themselves.
    vyrOffsetEnds(7, 8, 30, 40, 7, 8, &ax, &ay, &bx, &by);
    EXPECT_EQ(ax, 7);
    EXPECT_EQ(ay, 8);
    EXPECT_EQ(bx, 7);
    EXPECT_EQ(by, 8);
}

// The first line runs from (a,b) to (c,d), the second from (e,f) to (g,h).
struct IntersectCase {
    int16_t a, b, c, d, e, f, g, h;
    int result;
    int16_t x, y;
};

TEST(Geom, Intersect) {
    const IntersectCase cases[] = {
        {0, 0, 10, 10, 0, 10, 10, 0, 1, 5, 5},          // diagonals
        {5, -100, 5, 100, 0, 0, 10, 20, 1, 5, 10},      // first line vertical
        {0, 0, 10, 20, 5, -100, 5, 100, 1, 5, 10},      // second line vertical
        {0, 0, 10, 10, 0, 5, 10, 15, 0, -1, -1},        // parallel
        {3, 0, 3, 9, 7, 0, 7, 9, 0, -1, -1},            // both vertical
        {-30000, -30000, 30000, 30000, 0, -30000, 0, 30000, 1, 0, 0},  // differences beyond 16 bits
        {-30000, -30000, 30000, 29000, -30000, 29000, 30000, -30000, 1, 0, -500},
    };
    for (const auto &c : cases) {
        // Cases without an intersection expect -1 again, so they also check that the outputs stay
        // untouched when the result is 0.
        int16_t x = -1, y = -1;
        EXPECT_EQ(vyrIntersect(&x, &y, c.a, c.b, c.c, c.d, c.e, c.f, c.g, c.h), c.result);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

TEST(Geom, PointInSquareIncludesBoundary) {
    const VyrPoint sq[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    EXPECT_EQ(vyrPointInPolygon(0, 5, sq, nullptr, 5), 1);  // left edge
    EXPECT_EQ(vyrPointInPolygon(10, 5, sq, nullptr, 5), 1);
    EXPECT_EQ(vyrPointInPolygon(5, 5, sq, nullptr, 5), 1);
    EXPECT_EQ(vyrPointInPolygon(11, 5, sq, nullptr, 5), 0);
    EXPECT_EQ(vyrPointInPolygon(5, 11, sq, nullptr, 5), 0);
    // With a count of 1 only the first corner is seen, and a single point encloses nothing.
    EXPECT_EQ(vyrPointInPolygon(5, 5, sq, nullptr, 1), 0);
}

TEST(Geom, PointInRingHonoursMoveFlags) {
    const VyrPoint ring[] = {{0, 0}, {30, 0}, {30, 30}, {0, 30}, {0, 0},
                             {10, 10}, {20, 10}, {20, 20}, {10, 20}, {10, 10}};
    // The 2 at index 5 starts the inner square as a new ring. Both rings turn the same way, so the
    // hole exists only by counting crossings: at y 15 the point x 15 has two to its left, x 5 has
    // one and x 25 has three.
    const uint8_t flags[] = {0, 0, 0, 0, 0, 2, 0, 0, 0, 0};
    EXPECT_EQ(vyrPointInPolygon(15, 15, ring, flags, 10), 0);  // the hole
    EXPECT_EQ(vyrPointInPolygon(5, 15, ring, flags, 10), 1);
    EXPECT_EQ(vyrPointInPolygon(25, 15, ring, flags, 10), 1);
}

TEST(Geom, PointInPolygonWithManyCrossings) {
    // A comb of 300 teeth: 600 crossings on one scanline, three times what a
    // list of 200 would hold.
    std::vector<VyrPoint> comb;
    // Tooth t covers x from 4t to 4t+2, so tooth 250 spans 1000 to 1002 and the gap after it ends
    // at 1004.
    for (int16_t t = 0; t < 300; ++t) {
        comb.push_back({static_cast<int16_t>(4 * t), 0});
        comb.push_back({static_cast<int16_t>(4 * t), 10});
        comb.push_back({static_cast<int16_t>(4 * t + 2), 10});
        comb.push_back({static_cast<int16_t>(4 * t + 2), 0});
    }
    // These two points form the spine below the teeth. The list is not closed, so the edge from
    // (0,-5) back to (0,0) is implied.
    comb.push_back({1198, -5});
    comb.push_back({0, -5});
    const auto n = static_cast<int16_t>(comb.size());
    EXPECT_EQ(vyrPointInPolygon(1001, 5, comb.data(), nullptr, n), 1);  // inside tooth 250
    EXPECT_EQ(vyrPointInPolygon(1003, 5, comb.data(), nullptr, n), 0);  // between teeth
    EXPECT_EQ(vyrPointInPolygon(1003, -2, comb.data(), nullptr, n), 1);  // the spine
}

TEST(Geom, PointsBounds) {
    const VyrPoint pts[] = {{5, -3}, {-2, 8}, {4, 4}};
    VyrRect r;
    vyrPointsBounds(&r, 3, pts);
    EXPECT_EQ(r.x, -2);
    EXPECT_EQ(r.y, -3);
    // Width and height count both end points: 5 - (-2) + 1 = 8, and 8 - (-3) + 1 = 12.
    EXPECT_EQ(r.w, 8);
    EXPECT_EQ(r.h, 12);
}

// The bound is an x value, or a y value when onY is set; keepGreater selects the side that
// survives.
struct ClipCase {
    int16_t bound, keepGreater, onY;
    std::vector<VyrPoint> expected;
};

TEST(Geom, ClipPolygonAxis) {
    const VyrPoint sq[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    const ClipCase cases[] = {
        {5, 0, 0, {{0, 0}, {5, 0}, {5, 10}, {0, 10}, {0, 0}}},
        {5, 1, 0, {{5, 0}, {10, 0}, {10, 10}, {5, 10}, {5, 0}}},
        {4, 0, 1, {{0, 0}, {10, 0}, {10, 4}, {0, 4}, {0, 0}}},
        {20, 0, 0, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}},  // all kept
        {20, 1, 0, {}},                                             // all cut away
    };
    for (const auto &c : cases) {
        VyrPoint out[10];
        // Starting at -1 shows that the count is written even when everything is cut away.
        int16_t count = -1;
        vyrClipPolygonAxis(sq, 5, out, &count, c.bound, c.keepGreater, c.onY);
        // This must stop the test on a mismatch, because the loop below indexes the expected
        // points by count.
        ASSERT_EQ(count, static_cast<int16_t>(c.expected.size())) << c.bound << " " << c.keepGreater;
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(out[i].x, c.expected[i].x) << i;
            EXPECT_EQ(out[i].y, c.expected[i].y) << i;
        }
    }
}

TEST(Geom, ClipPolygonAxisClosesAnOpenResult) {
    // A triangle whose clipped part does not end at its start point.
    const VyrPoint tri[] = {{0, 0}, {10, 10}, {0, 20}};
    VyrPoint out[6];
    int16_t count = 0;
    vyrClipPolygonAxis(tri, 3, out, &count, 5, 0, 0);
    // The corners (0,0), (5,5), (5,15) and (0,20) remain, and the start point is repeated as the
    // fifth to close the ring.
    ASSERT_EQ(count, 5);
    EXPECT_EQ(out[1].x, 5);
    EXPECT_EQ(out[1].y, 5);
    EXPECT_EQ(out[2].x, 5);
    EXPECT_EQ(out[2].y, 15);
    EXPECT_EQ(out[4].x, 0);
    EXPECT_EQ(out[4].y, 0);
}

}  // namespace
