/*
 * Drives the drawing emulation with a device that records the calls it receives, and checks these
 * as text or as coordinates. A test sets line or fill attributes in the context, draws through the
 * context or calls one emulation step directly, then compares what reached the device. Making the
 * device minimal, or clearing its hatch and gradient abilities, forces the drawing to be broken
 * down into boxes, polygons and thin lines. The context and the record last for a whole test, so
 * the record is cleared before a drawing that is to be judged alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "layer/graphics/vyremul.h"
#include "layer/graphics/vyrvgc.h"
#include "tests/layer/graphics/recording_driver.h"

namespace {

using Lines = std::vector<std::string>;

// The boxes of one scanline, as "x1-x2" pieces.
std::vector<std::string> row(const RecordingDevice &dev, int y);

// Each test gets a context of its own, initialised first and then attached to a recording device,
// so attributes a test does not set are at their defaults.
class EmulTest : public ::testing::Test {
protected:
    void SetUp() override {
        vyrVgcInit(&vgc);
        dev.attach(&vgc);
    }
    // A device with thin lines, polygons, boxes and clip paths only.
    void minimal() { dev.makeMinimal(); }
    RecordingDevice dev;
    VyrVgc vgc{};
};

// One pattern and the runs expected of it. The 16 bits are read from the highest down: a positive
// run counts set bits, a negative one clear bits. So 0x0FFF is -4, 12, and the runs of a pattern,
// taken without sign, add up to 16.
struct DashCase {
    uint16_t pattern;
    std::vector<int16_t> runs;  // in units
};

TEST(Dash, RunsOfThePredefinedPatterns) {
    const DashCase cases[] = {
        {0xFFFF, {16}},
        {0x0000, {-16}},
        {0xFCFC, {6, -2, 6, -2}},
        {0xAAAA, {1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1}},
        {0xFAFA, {5, -1, 1, -1, 5, -1, 1, -1}},
        {0xF0F0, {4, -4, 4, -4}},
        {0xEAEA, {3, -1, 1, -1, 1, -1, 3, -1, 1, -1, 1, -1}},
        {0x5555, {-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1}},
        {0x0FFF, {-4, 12}},
    };
    for (const auto &c : cases) {
        int16_t runs[kVyrDashRunsMax];
        // The unit is 3, so 0xF0F0 has to come back as 12, -12, 12, -12.
        const int16_t n = vyrDashRuns(c.pattern, runs, 3);
        ASSERT_EQ(n, static_cast<int16_t>(c.runs.size())) << std::hex << c.pattern;
        for (int i = 0; i < n; ++i) EXPECT_EQ(runs[i], 3 * c.runs[i]) << std::hex << c.pattern << " run " << i;
        // The array is not initialised here, so the zeros after the last run have to come from the
        // function.
        for (int i = n; i < kVyrDashRunsMax; ++i) EXPECT_EQ(runs[i], 0);
    }
    // Runs wider than 16 bits are held at the limit.
    int16_t runs[kVyrDashRunsMax];
    // One run of 16 units of 30000 would be 480000, far more than an int16_t holds.
    ASSERT_EQ(vyrDashRuns(0xFFFF, runs, 30000), 1);
    EXPECT_EQ(runs[0], 32767);
}

TEST_F(EmulTest, WideSolidLineWithRoundEnds) {
    minimal();
    vgc.line.width = 4;
    vgc.line.startEnd = 2;
    vgc.line.endEnd = 2;
    vgc.line.rgb = {10, 20, 30, 0};
    // Kept to show that the fill attributes are only borrowed while the line is drawn.
    const VyrFillAttr fill = vgc.fill;
    const VyrPoint pts[] = {{10, 10}, {50, 10}, {50, 40}};
    vyrVgcPolyline(&vgc, 3, pts);
    EXPECT_EQ(vgc.deviceLineWidth, 5);  // even widths become odd
    // With width 5 a box reaches 2 to each side of the line, so y 10 gives 8 to 12. The segment
    // boxes stop exactly at the end points; the discs add the round ends and fill the outer corner
    // of the joint. The order is checked too: disc, segment, joint, segment, disc.
    EXPECT_EQ(dev.lines(), (Lines{
                               "box 9 8 11 8", "box 9 12 11 12", "box 8 9 12 11",     // start disc, 5
                               "box 10 8 50 12",                                      // one box
                               "box 49 8 51 8", "box 49 12 51 12", "box 48 9 52 11",  // joint disc, 4
                               "box 48 10 52 40",                                     // one box
                               "box 49 38 51 38", "box 49 42 51 42", "box 48 39 52 41",  // end disc
                           }));
    // The pieces of the line are filled shapes, so they must carry the line's colour and interior
    // 1, not the context's own fill.
    for (const auto &c : dev.calls) {
        EXPECT_EQ(c.fill.rgb.red, 10);
        EXPECT_EQ(c.fill.rgb.blue, 30);
        EXPECT_EQ(c.fill.interior, 1);
    }
    EXPECT_EQ(vgc.fill.rgb.red, fill.rgb.red);
    EXPECT_EQ(vgc.fill.interior, fill.interior);
}

TEST_F(EmulTest, DiscsBySize) {
    // Size 1 draws nothing at all, and size 3 is just two crossed boxes.
    vyrDisc(&vgc, 0, 0, 1);
    EXPECT_TRUE(dev.calls.empty());
    vyrDisc(&vgc, 0, 0, 3);
    EXPECT_EQ(dev.lines(), (Lines{"box 0 -1 0 1", "box -1 0 1 0"}));
    dev.clear();
    // A disc of 21 is a polygon of radius 10. Its 72 points are 5 degrees apart, starting at 0
    // degrees, with the first not repeated at the end. Point 17 is at 85 degrees: 100 + 10 * 0.087
    // rounds to 101, and 100 - 10 * 0.996 rounds to 90.
    vyrDisc(&vgc, 100, 100, 21);
    ASSERT_EQ(dev.count("polygon"), 1);
    const auto &pts = dev.calls[0].points;
    ASSERT_EQ(pts.size(), 72u);
    // Rounding both coordinates to whole units can move a point by about 0.71, so 0.75 is the
    // tightest useful tolerance.
    for (const auto &p : pts) EXPECT_NEAR(std::hypot(p.x - 100.0, p.y - 100.0), 10.0, 0.75);
    EXPECT_EQ(pts[0].x, 110);
    EXPECT_EQ(pts[0].y, 100);
    EXPECT_EQ(pts[17].x, 101);  // 85 degrees: nearly straight up
    EXPECT_EQ(pts[17].y, 90);
}

// Segments along an axis become boxes with ordered corners, even when drawn backwards as the
// second one is. The slanted one has length 50, so half its width, 2, across the direction is
// (1.6, -1.2), rounded to (2,-1) at the start and (32,39) at the end.
TEST_F(EmulTest, WideSegmentShapes) {
    vyrWideSegment(&vgc, 0, 0, 30, 0, 5, 0);
    vyrWideSegment(&vgc, 0, 30, 0, 0, 5, 0);
    vyrWideSegment(&vgc, 0, 0, 30, 40, 5, 0);
    EXPECT_EQ(dev.lines(), (Lines{"box 0 -2 30 2", "box -2 0 2 30",
                                  "polygon 5 0 (2,-1) (-2,1) (28,41) (32,39) (2,-1)"}));
}

TEST_F(EmulTest, DashesOfAWideLine) {
    minimal();
    vgc.line.width = 3;
    // Runs of 4 units at width 3 are 12 long, so dashes start at 0, 24 and 48.
    vgc.line.type = 5;  // 0xF0F0
    const VyrPoint pts[] = {{0, 0}, {60, 0}};
    vyrVgcPolyline(&vgc, 2, pts);
    EXPECT_EQ(dev.lines(), (Lines{"box 0 -1 12 1", "box 24 -1 36 1", "box 48 -1 60 1"}));
}

// The two middle boxes are the joint disc of size 3 at the corner. The gap is counted from the
// extended end of the dash: 3 + 12 = 15 is where the next dash starts, and it ends at 27.
TEST_F(EmulTest, ADashEndingJustAfterACornerIsExtended) {
    minimal();
    vgc.line.width = 3;
    vgc.line.type = 5;
    const VyrPoint pts[] = {{0, 0}, {10, 0}, {10, 30}};
    vyrVgcPolyline(&vgc, 3, pts);
    // The first dash has 2 units left at the corner: it goes on for 3.
    EXPECT_EQ(dev.lines(), (Lines{"box 0 -1 10 1", "box 10 -1 10 1", "box 9 0 11 0", "box 9 0 11 3",
                                  "box 9 15 11 27"}));
}

// The head is 23 long and keeps its full size, so its base lies at 5 - 23 = -18, behind the start
// of the line.
TEST_F(EmulTest, ArrowOnALineShorterThanTheArrow) {
    minimal();
    vgc.line.endEnd = 1;
    const VyrPoint pts[] = {{0, 0}, {5, 0}};
    vyrVgcPolyline(&vgc, 2, pts);
    // Arrow length 5 * 1 + 18: a full head and no line.
    EXPECT_EQ(dev.lines(), (Lines{"polygon 4 0 (5,0) (-18,-6) (-18,6) (5,0)"}));
    dev.clear();
    // With a head at both ends there is still nothing left of the line to draw.
    vgc.line.startEnd = 1;
    vyrVgcPolyline(&vgc, 2, pts);
    EXPECT_EQ(dev.count("polygon"), 2);
    EXPECT_EQ(dev.count("polyline"), 0);
}

// The head reaches from 100 back to 100 - 23 = 77, and the line stops at that base so that it does
// not show beside the tip. The head is drawn before the line.
TEST_F(EmulTest, ArrowsShortenTheLine) {
    minimal();
    vgc.line.endEnd = 1;
    vgc.line.rgb = {200, 0, 0, 0};
    const VyrPoint pts[] = {{0, 0}, {100, 0}};
    vyrVgcPolyline(&vgc, 2, pts);
    EXPECT_EQ(dev.lines(), (Lines{"polygon 4 0 (100,0) (77,-6) (77,6) (100,0)", "polyline 2 (0,0) (77,0)"}));
    EXPECT_EQ(dev.calls[0].fill.rgb.red, 200);  // the head in the line colour
    dev.clear();
    vgc.line.startEnd = 1;
    // The middle point at 10 lies under the start head, which covers 0 to 23. It has to be
    // dropped, or the line would run back from 23 to 10.
    const VyrPoint three[] = {{0, 0}, {10, 0}, {100, 0}};
    vyrVgcPolyline(&vgc, 3, three);
    EXPECT_EQ(dev.lines(), (Lines{"polygon 4 0 (0,0) (23,6) (23,-6) (0,0)",
                                  "polygon 4 0 (100,0) (77,-6) (77,6) (100,0)", "polyline 2 (23,0) (77,0)"}));
}

TEST_F(EmulTest, ArrowsOnALongPolyline) {
    // More points than a fixed shortening buffer of 256 would hold.
    minimal();
    vgc.line.startEnd = 1;
    vgc.line.endEnd = 1;
    std::vector<VyrPoint> pts;
    // Points are 10 apart, so each head of 23 swallows three of them (0, 10, 20 and 9970, 9980,
    // 9990) and puts one new end point in their place: 1000 - 6 + 2 = 996.
    for (int16_t i = 0; i < 1000; ++i) pts.push_back({static_cast<int16_t>(10 * i), 0});
    vyrVgcPolyline(&vgc, 1000, pts.data());
    ASSERT_EQ(dev.count("polyline"), 1);
    const auto *line = dev.callsOf("polyline")[0];
    EXPECT_EQ(line->points.size(), 996u);
    EXPECT_EQ(line->points.front().x, 23);
    EXPECT_EQ(line->points.back().x, 9990 - 23);
}

// Joins the contours into one array of nodes. The move flag on the first node of a contour is the
// only mark of where one ends and the next begins; a contour is not closed here, so callers repeat
// the first point where they need a closed shape.
std::vector<VyrPathNode> nodesOf(const std::vector<std::vector<VyrPoint>> &contours) {
    std::vector<VyrPathNode> nodes;
    for (const auto &c : contours)
        for (size_t i = 0; i < c.size(); ++i)
            nodes.push_back({c[i].x, c[i].y, static_cast<int16_t>(i == 0 ? kVyrPathMove : 0), nullptr});
    return nodes;
}

// The boxes of one scanline, as "x1-x2" pieces.
std::vector<std::string> row(const RecordingDevice &dev, int y) {
    std::vector<std::string> out;
    // Only boxes one scanline high count, in the order they were drawn; a taller box that crosses
    // y is left out.
    for (const auto *c : dev.callsOf("box"))
        if (c->args[1] == y && c->args[3] == y) out.push_back(std::to_string(c->args[0]) + "-" + std::to_string(c->args[2]));
    return out;
}

// Both squares run the same way round, so the hole comes from pairing the crossings and not from
// the direction. The bottom edge is not drawn: rows 0 to 9 give 6 whole rows and 4 split ones, 6 +
// 4 * 2 = 14 boxes.
TEST_F(EmulTest, SpansLeaveTheHoleOfARing) {
    auto nodes = nodesOf({{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, {{3, 3}, {7, 3}, {7, 7}, {3, 7}, {3, 3}}});
    vyrFillSpans(&vgc, nodes.data(), static_cast<int32_t>(nodes.size()));
    EXPECT_EQ(dev.count("box"), 14);
    for (int y = 0; y <= 9; ++y) {
        if (y >= 3 && y <= 6) EXPECT_EQ(row(dev, y), (Lines{"0-3", "7-10"})) << y;
        else EXPECT_EQ(row(dev, y), (Lines{"0-10"})) << y;
    }
    EXPECT_TRUE(row(dev, 10).empty());
}

// Radius 50 and width 9 put the edges of the ring at about 45.5 and 54.5. The limits below, 44 and
// 56.5, leave room for rounding and for the flattened curve.
TEST_F(EmulTest, WideCircleOnASimpleDeviceIsARing) {
    minimal();
    vgc.line.width = 9;
    vyrVgcArc(&vgc, 100, 100, 50, 50, 0, 3600);
    ASSERT_GT(dev.count("box"), 0);
    EXPECT_EQ(dev.count("polyline"), 0);
    const auto middle = row(dev, 100);
    ASSERT_EQ(middle.size(), 2u);  // left and right of the hole
    for (const auto *c : dev.callsOf("box")) {
        EXPECT_EQ(c->args[1], c->args[3]);
        const int y = c->args[1];
        for (int x : {c->args[0], c->args[2]}) {
            const double r = std::hypot(x - 100.0, y - 100.0);
            EXPECT_LE(r, 56.5) << x << "," << y;
        }
        // Rows near the top and bottom are left out, where the hole is narrow or absent. At y 100
        // the half width is 44, so no span may start between 58 and 142.
        if (y > 60 && y < 140) {
            // Spans never reach into the hole.
            const double inner = std::sqrt(std::max(0.0, 44.0 * 44.0 - (y - 100.0) * (y - 100.0)));
            EXPECT_FALSE(c->args[0] > 100 - inner + 2 && c->args[0] < 100 + inner - 2) << y;
        }
    }
}

// The two diagonals cross at (5,5). Row 2 has crossings at 0, 2, 8 and 10, which pair up as 0-2
// and 8-10. In row 5 both diagonals are at 5, and the two spans that touch there stay separate.
TEST_F(EmulTest, SpansOfASelfIntersectingShape) {
    auto nodes = nodesOf({{{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}}});
    vyrFillSpans(&vgc, nodes.data(), static_cast<int32_t>(nodes.size()));
    EXPECT_EQ(row(dev, 2), (Lines{"0-2", "8-10"}));
    EXPECT_EQ(row(dev, 8), (Lines{"0-2", "8-10"}));
    EXPECT_EQ(row(dev, 5), (Lines{"0-5", "5-10"}));
}

TEST_F(EmulTest, SpansWithManyCrossings) {
    // 150 teeth: 300 crossings on a scanline, more than a fixed list of 200.
    std::vector<VyrPoint> comb;
    // Each tooth is 2 wide and they are 4 apart, so the last one, t = 149, covers 596 to 598.
    for (int16_t t = 0; t < 150; ++t) {
        comb.push_back({static_cast<int16_t>(4 * t), 0});
        comb.push_back({static_cast<int16_t>(4 * t), 10});
        comb.push_back({static_cast<int16_t>(4 * t + 2), 10});
        comb.push_back({static_cast<int16_t>(4 * t + 2), 0});
    }
    // A solid bar from y -5 to 0 joins the teeth and closes the outline; row -3 goes through it
    // and is one span.
    comb.push_back({598, -5});
    comb.push_back({0, -5});
    comb.push_back({0, 0});
    auto nodes = nodesOf({comb});
    vyrFillSpans(&vgc, nodes.data(), static_cast<int32_t>(nodes.size()));
    const auto r = row(dev, 5);
    ASSERT_EQ(r.size(), 150u);
    EXPECT_EQ(r[149], "596-598");
    EXPECT_EQ(row(dev, -3), (Lines{"0-598"}));
}

// The coordinates fit in 16 bits but their differences, up to 60000, do not. Halfway down the
// slanted edge x is -30000 + 60000 * 50 / 100 = 0.
TEST_F(EmulTest, SpansOfWideCoordinates) {
    auto nodes = nodesOf({{{-30000, -2}, {30000, -2}, {30000, 2}, {-30000, 2}, {-30000, -2}}});
    vyrFillSpans(&vgc, nodes.data(), static_cast<int32_t>(nodes.size()));
    EXPECT_EQ(row(dev, 0), (Lines{"-30000-30000"}));
    dev.clear();
    auto slant = nodesOf({{{-30000, 0}, {30000, 100}, {-30000, 100}, {-30000, 0}}});
    vyrFillSpans(&vgc, slant.data(), static_cast<int32_t>(slant.size()));
    EXPECT_EQ(row(dev, 50), (Lines{"-30000-0"}));
}

TEST_F(EmulTest, NodeChainsInPiecesWithRoundInnerEnds) {
    struct Case {
        int nodes;
        std::vector<size_t> pieces;
    };
    // Neighbouring pieces share a node, so the sizes add up to the number of nodes plus one for
    // each cut: 33 + 36 + 34 = 101 + 2. Up to 100 nodes go out in one piece, and no piece here has
    // more than 101.
    const Case cases[] = {
        {2, {2}}, {100, {100}}, {101, {33, 36, 34}}, {150, {50, 51, 51}}, {200, {66, 69, 67}},
        {250, {100, 51, 101}}, {300, {100, 101, 101}}, {1000, {100, 101, 101, 101, 101, 101, 101, 101, 101, 101}},
    };
    for (const auto &c : cases) {
        dev.clear();
        // Reset for each case, since the line attributes stay in the context from one case to the
        // next.
        vgc.line = vyrLineSolid;
        vgc.line.startEnd = 1;
        vgc.line.endEnd = 0;
        std::vector<VyrPoint> pts;
        for (int i = 0; i < c.nodes; ++i) pts.push_back({static_cast<int16_t>(i), static_cast<int16_t>(i % 3)});
        auto nodes = nodesOf({pts});
        vyrDrawNodeChains(&vgc, nodes.data(), static_cast<int32_t>(nodes.size()));
        const auto calls = dev.callsOf("polyline");
        ASSERT_EQ(calls.size(), c.pieces.size()) << c.nodes;
        // Where the next piece must begin: at the last node of the piece before, or the line would
        // show a break.
        int16_t expectedStart = 0;
        for (size_t k = 0; k < calls.size(); ++k) {
            EXPECT_EQ(calls[k]->points.size(), c.pieces[k]) << c.nodes << " piece " << k;
            EXPECT_EQ(calls[k]->points.front().x, expectedStart) << c.nodes << " piece " << k;
            expectedStart = calls[k]->points.back().x;
            // Only the two outer ends keep the caller's end styles; at a cut both pieces get style
            // 2, so that they join without a notch.
            EXPECT_EQ(calls[k]->line.startEnd, k == 0 ? 1 : 2);
            EXPECT_EQ(calls[k]->line.endEnd, k + 1 == calls.size() ? 0 : 2);
        }
        EXPECT_EQ(expectedStart, c.nodes - 1);
        // The caller's end styles must be back once the chain is drawn.
        EXPECT_EQ(vgc.line.startEnd, 1);
        EXPECT_EQ(vgc.line.endEnd, 0);
    }
}

// The lone node (9,9) makes no line and must not be joined to the chain before or after it.
TEST_F(EmulTest, NodeChainsSplitAtMovesAndSkipSingleNodes) {
    auto nodes = nodesOf({{{0, 0}, {5, 5}}, {{9, 9}}, {{1, 1}, {2, 2}, {3, 3}}});
    vyrDrawNodeChains(&vgc, nodes.data(), static_cast<int32_t>(nodes.size()));
    EXPECT_EQ(dev.lines(), (Lines{"polyline 2 (0,0) (5,5)", "polyline 3 (1,1) (2,2) (3,3)"}));
}

// Takes hatches and gradients away from the device, so that pattern fills have to be emulated with
// lines and polygons inside a clip path. The base set-up runs first because it attaches the
// device.
class PatternTest : public EmulTest {
protected:
    void SetUp() override {
        EmulTest::SetUp();
        dev.driver.hatchFill = 0;
        dev.driver.gradientFill = 0;
    }
    // A closed square from 0 to 599, so 600 units across when both edges are counted; the line
    // counts and band widths expected below follow from this size.
    void fillSquare() {
        const VyrPoint sq[] = {{0, 0}, {599, 0}, {599, 599}, {0, 599}, {0, 0}};
        const uint8_t flags[5] = {};
        vyrVgcPatternFill(&vgc, 5, flags, sq);
    }
};

TEST_F(PatternTest, CrossHatchOfASquare) {
    vgc.fill.interior = 3;
    vgc.fill.style = 4;
    vgc.fill.rgb = {0, 0, 255, 0};
    fillSquare();
    ASSERT_GE(dev.calls.size(), 2u);
    // The clip path is set to the 5 points of the square before the first line and taken off, with
    // 0 points, after the last. Left on, it would cut off later drawing.
    EXPECT_EQ(dev.calls.front().slot, "clipPath");
    EXPECT_EQ(dev.calls.front().args[0], 5);
    EXPECT_EQ(dev.calls.back().slot, "clipPath");
    EXPECT_EQ(dev.calls.back().args[0], 0);
    std::vector<int> verticals, horizontals;
    for (const auto *c : dev.callsOf("polyline")) {
        ASSERT_EQ(c->points.size(), 2u);
        EXPECT_EQ(c->deviceLineWidth, 6);  // 0.1 mm
        EXPECT_EQ(c->line.rgb.blue, 255);
        if (c->points[0].x == c->points[1].x) verticals.push_back(c->points[0].x);
        else if (c->points[0].y == c->points[1].y) horizontals.push_back(c->points[0].y);
    }
    // The lines are 100 apart from 0; one at 600 would already be outside the square.
    EXPECT_EQ(verticals, (std::vector<int>{0, 100, 200, 300, 400, 500}));
    EXPECT_EQ(horizontals, (std::vector<int>{0, 100, 200, 300, 400, 500}));
    EXPECT_EQ(dev.count("polyline"), 12);
    // The hatch lines use a width of their own, which must not stay in the context.
    EXPECT_EQ(vgc.line.width, vyrLineSolid.width);
}

TEST_F(PatternTest, HatchCountsByStyleAndScale) {
    struct Case {
        int16_t style;
        double textScale;
        int lines;
    };
    // The text scale stretches the spacing: style 0 at 0.5 has lines every 50 units, 12 in place
    // of 6, and style 4 at 2 has 3 in each direction. An unknown style still sets and removes the
    // clip path, but draws no line between.
    const Case cases[] = {
        {0, 1, 6}, {1, 1, 6}, {6, 1, 10}, {10, 1, 20}, {4, 2, 6}, {0, 0.5, 12},
        {2, 1, 8}, {5, 1, 16}, {-1, 1, 0}, {12, 1, 0}, {300, 1, 0},  // no such hatch: nothing
    };
    for (const auto &c : cases) {
        dev.clear();
        vgc.fill.interior = 3;
        vgc.fill.style = c.style;
        vgc.textScaleX = c.textScale;
        fillSquare();
        EXPECT_EQ(dev.count("polyline"), c.lines) << c.style << " " << c.textScale;
        EXPECT_EQ(dev.count("clipPath"), 2);
    }
}

TEST_F(PatternTest, DiagonalHatchRunsUpperLeftToLowerRight) {
    vgc.fill.interior = 3;
    vgc.fill.style = 2;  // 45 degrees
    fillSquare();
    const auto lines = dev.callsOf("polyline");
    ASSERT_FALSE(lines.empty());
    for (const auto *c : lines) {
        const int dx = c->points[1].x - c->points[0].x, dy = c->points[1].y - c->points[0].y;
        EXPECT_GT(dx, 0);
        // Each end is rounded by itself, so dx and dy may differ a little.
        EXPECT_NEAR(dx, dy, 2);  // y grows downwards in world units
    }
}

// 40 steps over 600 units make strips of 15, so strip i starts at 15 * i. Points 0, 1 and 4 of a
// strip lie on its left edge, point 4 closing the outline.
TEST_F(PatternTest, EvenGradientInVerticalStrips) {
    dev.steps = 40;
    vgc.fill.interior = 4;
    vgc.fill.gradientKind = 1;
    vgc.fill.gradientAngle = 0;
    vgc.fill.rgb = {0, 0, 0, 0};
    vgc.fill.rgb2 = {255, 255, 255, 0};
    const VyrFillAttr before = vgc.fill;
    fillSquare();
    const auto bands = dev.callsOf("polygon");
    ASSERT_EQ(bands.size(), 40u);
    // Starts below 0 so that the first strip, which is black, passes the check that red never
    // falls.
    int previous = -1;
    for (size_t i = 0; i < bands.size(); ++i) {
        const auto &p = bands[i]->points;
        ASSERT_EQ(p.size(), 5u);
        EXPECT_EQ(p[0].x, static_cast<int16_t>(15 * i)) << i;  // evenly spaced
        EXPECT_EQ(p[0].x, p[1].x);                             // vertical edges
        EXPECT_EQ(p[4].x, p[0].x);
        EXPECT_GE(bands[i]->fill.rgb.red, previous);
        previous = bands[i]->fill.rgb.red;
        EXPECT_EQ(bands[i]->fill.interior, 1);
    }
    EXPECT_EQ(bands.front()->fill.rgb.red, 0);  // black on the left
    EXPECT_EQ(bands.back()->fill.rgb.green, 255);
    EXPECT_EQ(vgc.fill.interior, before.interior);
    EXPECT_EQ(vgc.fill.rgb2.red, 255);
}

// Two bands are the least that can show both end colours, so smaller or negative step counts are
// raised to 2.
TEST_F(PatternTest, GradientWithTooFewStepsDrawsTwoBands) {
    for (int16_t steps : {1, 0, -7}) {
        dev.clear();
        dev.steps = steps;
        vgc.fill.interior = 4;
        vgc.fill.gradientKind = 1;
        vgc.fill.rgb = {0, 0, 0, 0};
        vgc.fill.rgb2 = {255, 255, 255, 0};
        fillSquare();
        const auto bands = dev.callsOf("polygon");
        ASSERT_EQ(bands.size(), 2u) << steps;
        EXPECT_EQ(bands[0]->fill.rgb.red, 0);
        EXPECT_EQ(bands[1]->fill.rgb.red, 255);
    }
}

// Even bands would be 30 wide each. Here the first must be more than three times as wide as the
// one before the last; the colours are not set, as only the edges matter.
TEST_F(PatternTest, LinearGradientCrowdsTowardsTheEndColour) {
    dev.steps = 20;
    vgc.fill.interior = 4;
    vgc.fill.gradientKind = 0;
    fillSquare();
    const auto bands = dev.callsOf("polygon");
    ASSERT_EQ(bands.size(), 20u);
    std::vector<int> edges;
    for (const auto *b : bands) edges.push_back(b->points[0].x);
    for (size_t i = 1; i < edges.size(); ++i) EXPECT_GE(edges[i], edges[i - 1]);
    EXPECT_GT(edges[1] - edges[0], 3 * (edges[19] - edges[18]));
}

// 10 steps over 600 units make bands of 60, now stacked downwards. Points 0 and 3 lie on the same
// long edge, and rounding may move either by 1.
TEST_F(PatternTest, GradientAtNinetyDegreesInHorizontalBands) {
    dev.steps = 10;
    vgc.fill.interior = 4;
    vgc.fill.gradientKind = 1;
    vgc.fill.gradientAngle = 90;
    vgc.fill.rgb = {0, 0, 0, 0};
    vgc.fill.rgb2 = {250, 250, 250, 0};
    fillSquare();
    const auto bands = dev.callsOf("polygon");
    ASSERT_EQ(bands.size(), 10u);
    for (size_t i = 0; i < bands.size(); ++i) {
        const auto &p = bands[i]->points;
        EXPECT_NEAR(p[0].y, 60.0 * i, 1) << i;
        EXPECT_NEAR(p[0].y, p[3].y, 1);  // the band edge runs across
    }
    // The angle was folded: the two-way colours are exchanged.
    EXPECT_EQ(bands.front()->fill.rgb.red, 250);
}

}  // namespace
