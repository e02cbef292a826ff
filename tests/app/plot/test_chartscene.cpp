// The chart definition, the scene and its writers, the scene pass and the
// primitives turned into drawing objects.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/chart/chartdef.h"
#include "app/chart/chartdrawing.h"
#include "app/plot/chartscene.h"
#include "app/plot/charttext.h"
#include "app/plot/plothelp.h"
#include "app/plot/scenedraw.h"
#include "app/plot/scenepass.h"
#include "app/plot/scenewrite.h"

namespace {

// Objects a scene pass made, with the group each joined.
struct Made {
    std::string what;
    // Negative element id for drawn objects, so -22 is the group of element 22. An entry for a
    // group itself holds the group it was placed in, and 0 means it lies in no other group.
    int32_t group;
    // What is kept depends on the object: both corners of a rectangle, the whole point list of a
    // polyline, just the centre of an arc. A group has one point whose x is its key.
    std::vector<ChartPagePoint> points;
    // Filled in by createGroup alone; drawn objects leave both at 0.
    int32_t elementId = 0, subId = 0;
};

// Stands in for a real drawing surface and notes each object in the order the scene pass makes it.
// Text strings, curve point types, and arc radii and angles are dropped, so a test against this
// target compares kinds, groups, order and positions, not those details.
class RecordingTarget : public ChartDrawingTarget {
public:
    std::vector<Made> made;
    // The group is copied at the moment of the call. The pass changes currentGroup as it goes, so
    // reading it later would give each object the last group.
    void add(const char *w, std::vector<ChartPagePoint> p) { made.push_back({w, currentGroup, std::move(p)}); }
    void createLine(ChartPagePoint a, ChartPagePoint b) override { add("line", {a, b}); }
    void createRect(ChartPagePoint a, ChartPagePoint b) override { add("rect", {a, b}); }
    // The point array belongs to the caller, so the points are copied out before returning.
    void createPolyline(const ChartPagePoint *p, int32_t n) override { add("polyline", {p, p + n}); }
    void createCurve(const ChartPagePoint *p, const uint8_t *, int32_t n) override { add("curve", {p, p + n}); }
    void createText(ChartPagePoint at, const std::string &) override { add("text", {at}); }
    void createMarker(ChartPagePoint at) override { add("marker", {at}); }
    void createArc(ChartPagePoint c, int16_t, int16_t, int16_t, int16_t) override { add("arc", {c}); }
    void createGroup(int32_t elementId, int32_t subId, int32_t key) override {
        Made m{"group", currentGroup, {}, elementId, subId};
        // The key has no field of its own and is stored as the x of a single point, cut to 16
        // bits; keys up to 32767 survive that.
        m.points.push_back({static_cast<int16_t>(key), 0});
        made.push_back(m);
    }
};

// Gives each test an empty recording scene. The scene, its drawing state, the view and the
// overflow flags are globals, so whatever one test leaves in them would reach the next unless
// SetUp puts it back.
class Scene : public ::testing::Test {
protected:
    void SetUp() override {
        initChartDef(&chart);
        initSeriesStyles(&chart);
        chartOutOfMemory = chartCoordOverflow = 0;
        // An assertion, because nothing after it makes sense without a scene to record into.
        ASSERT_EQ(sceneReset(), 1);
        enableSceneRecording();
        // Replaces the whole drawing state, so the pen and pick id have to be set after it; set
        // earlier they would be lost.
        sceneState = SceneDrawState();
        sceneSetPen(2, 1);
        sceneSetPickId(22, 0);
        sceneView = SceneView();
    }
    void TearDown() override { sceneFree(); }
    // Needs at least one record, since back() of an empty list is undefined. Indexes into
    // chartScene.list start at 0, whereas chartScene.at() and the link ids count from 1.
    static ScenePrimitive &last() { return chartScene.list.back(); }
    ChartDef chart;
};

// Uses a record from allocChartDef rather than a local one, because the last step hands the record
// itself back to releaseChartData.
TEST(ChartDef, NewRecordDefaultsAndRelease) {
    ChartDef *record = allocChartDef();
    ChartDef &c = *record;
    EXPECT_EQ(c.kind, 1);
    EXPECT_EQ(c.subkind, 1);
    EXPECT_EQ(c.rescaleRequest, 1);
    for (const ChartAxis &a : c.axes) {
        EXPECT_EQ(a.minimum, 1.0);
        EXPECT_EQ(a.maximum, 9.0);
        EXPECT_EQ(a.logKind, 2);
        EXPECT_FALSE(a.titleText);
    }
    EXPECT_TRUE(c.data.empty());
    for (const auto &t : c.titles) EXPECT_FALSE(t);
    ASSERT_TRUE(c.data.allocate(3, 2));
    c.titles[0] = "T";
    c.axes[0].tickPositions = {1, 2};
    c.axes[0].titleText = "X";
    c.elementOffsets.resize(4);
    // With 0 as second argument the contents go but the record stays usable, which is why the
    // fields can still be read below.
    releaseChartData(&c, 0);
    releaseChartData(&c, 0);  // a second release finds nothing to free
    EXPECT_TRUE(c.data.empty());
    EXPECT_FALSE(c.titles[0]);
    EXPECT_EQ(c.axes[0].tickCount(), 0);
    // A release is not a full reset: the axis title and the element tables stay, while the data,
    // the chart titles and the tick positions go.
    EXPECT_TRUE(c.axes[0].titleText);
    EXPECT_EQ(c.elementCount(), 4);
    releaseChartData(record, 1);  // the record too: ASan sees a leak or a double free
}

// One centimetre is 600 plot units, and the range ends at 32700 on both sides. So 54.5 cm is
// exactly 32700 and still fits, while 54.6 cm would be 32760 and is clamped with the flag raised.
// The last two cases pin the rounding: -0.49998 units gives 0, 0.5 units gives 1. Not-a-number
// becomes 0 and counts as overflow.
TEST(PlotHelpers, PlotUnitsClampWithTheOverflowFlag) {
    struct Case {
        double cm;
        int16_t units;
        bool overflow;
    } cases[] = {{54.6, 32700, true}, {54.5, 32700, false}, {54.49, 32694, false}, {-60, -32700, true}, {0.5, 300, false},
                 {std::nan(""), 0, true}, {-0.00083333, 0, false}, {1.0 / 1200, 1, false}};
    for (const Case &c : cases) {
        // The flag is cleared for each case, otherwise a clamp in one case would still show in the
        // next.
        chartCoordOverflow = 0;
        EXPECT_EQ(toPlotUnits(c.cm), c.units) << c.cm;
        EXPECT_EQ(chartCoordOverflow != 0, c.overflow) << c.cm << " gave " << toPlotUnits(c.cm);
    }
    // This test has no fixture to clean up after it, so the global flag is cleared by hand.
    chartCoordOverflow = 0;
}

TEST(PlotHelpers, AnglesColumnsAndTicks) {
    // The first argument is the vertical part: (-1, 0) points straight down, which is 270 degrees.
    // Negative angles are lifted by a full turn, so the results here are 3/2 pi and 5/4 pi instead
    // of -1/2 pi and -3/4 pi. The zero vector has no direction and gives 0.
    EXPECT_DOUBLE_EQ(vectorAngle(-1, 0), 3 * M_PI / 2);
    EXPECT_DOUBLE_EQ(vectorAngle(-1, -1), 5 * M_PI / 4);
    EXPECT_DOUBLE_EQ(vectorAngle(0, 0), 0.0);
    ChartDef c;
    initChartDef(&c);
    ASSERT_TRUE(c.data.allocate(3, 2));
    // Row 0 holds the role of each column and the values start in row 1. Column 1 gets 4 and -2;
    // column 2 has a role but no values.
    c.data.rows[0][1] = kRoleY2;
    c.data.rows[0][2] = kRoleY;
    c.data.rows[1][1] = 4;
    c.data.rows[2][1] = -2;
    EXPECT_EQ(findColumnOfType(&c, kRoleY2), 1);
    EXPECT_EQ(findXColumn(&c), 0);
    double lo, hi;
    EXPECT_EQ(columnMinMax(kRoleY2, 1, &c, &lo, &hi), 1);
    EXPECT_EQ(lo, -2);
    EXPECT_EQ(hi, 4);
    // The column with this role holds no values, so the call reports failure and sets the minimum
    // to 0 instead of leaving the -2 from the call before.
    EXPECT_EQ(columnMinMax(kRoleY, 1, &c, &lo, &hi), 0);
    EXPECT_EQ(lo, 0.0);
    EXPECT_EQ(countValidValues(1, &c), 2);
    ChartAxis a;
    // Setting a position past the end extends the list: index 9 on an empty list makes ten
    // entries, and those skipped read as 0.
    EXPECT_EQ(setTickPos(&a, 9, 2.5), 1);
    ASSERT_EQ(a.tickCount(), 10);
    EXPECT_EQ(getTickPos(&a, 8), 0.0);
    EXPECT_EQ(getTickPos(&a, 9), 2.5);
    int16_t x, y;
    EXPECT_EQ(circleLineIntersect(0, 0, 100, -200, 0, 200, 0, &x, &y), 1);
    // The line along y = 0 cuts the circle at x = 100 and x = -100. Either is a right answer, so
    // the sign is left open.
    EXPECT_EQ(std::abs(x), 100);
    EXPECT_EQ(y, 0);
    // A vertical line at x = 50 passes a circle of radius 10 without touching it, which is
    // reported as 0.
    EXPECT_EQ(circleLineIntersect(0, 0, 10, 50, -5, 50, 5, &x, &y), 0);
    // Squares of far coordinates do not wrap.
    EXPECT_EQ(circleLineIntersect(0, 0, 30000, 20000, -30000, 20000, 30000, &x, &y), 1);
    // The line is 60000 units long, and its square, 3.6e9, is more than a signed 32-bit number
    // holds. The expected height is the root of 30000^2 - 20000^2 = 5e8, about 22360.7, rounded to
    // 22361.
    EXPECT_EQ(x, 20000);
    EXPECT_EQ(std::abs(y), 22361);
}

TEST(ChartText, DecimalsMarkupAndBoundedNumbers) {
    EXPECT_EQ(countDecimals(2.5), 1);
    EXPECT_EQ(countDecimals(0.125), 3);
    EXPECT_EQ(countDecimals(7), 0);
    EXPECT_EQ(countDecimals(-1.75), 2);
    char text[64] = "10";
    // Each character gets its own caret, since the markup raises one character at a time: "12" is
    // appended to "10" as "^1^2".
    superscriptText(text, "12");
    EXPECT_STREQ(text, "10^1^2");
    ChartDef c;
    initChartDef(&c);
    // A font size of 2 is below the smallest allowed and is raised to 3.
    setChartFont(&c, 0, 2, 0);
    EXPECT_EQ(chartTextFont.size, 3);
    char buffer[kChartNumberSize];
    double w, h;
    formatValueExtent(&c, 1.25, buffer, &w, &h, 2, 1, 0);
    EXPECT_STREQ(buffer, "1.25");
    // The last-but-one argument picks the decimal sign: 1 gives a point, 0 a comma.
    formatValueExtent(&c, 1.25, buffer, &w, &h, 2, 0, 0);
    EXPECT_STREQ(buffer, "1,25");
    formatValueExtent(&c, 1.0 / 3, buffer, &w, &h, 400, 1, 0);  // precision bounded
    // The 2 stands for the leading "0." and the rest are decimals. The text goes into a buffer of
    // fixed size, so a request for 400 decimals has to be cut down to kChartMaxDecimals.
    EXPECT_EQ(std::string(buffer).size(), 2u + kChartMaxDecimals);
    EXPECT_GT(w, 0.0);
}

// An element id packs an element and its part as id + 10000 * part, so element 21 with part 3 is
// 30021. Series k starts at 21 + k, which leaves the numbers up to 9973 for series before they
// would run into the next part.
TEST_F(Scene, PickIdsAndSeriesElementsDoNotCollide) {
    EXPECT_EQ(elementIdOf(21, 3), 30021);
    EXPECT_EQ(elementIdOf(21, 4), 0);  // beyond what a file stores
    EXPECT_EQ(elementIdOf(20000, 0), 20000);
    EXPECT_EQ(seriesElementId(1, 0), 22);
    EXPECT_EQ(seriesElementId(9952, 0), 9973);
    EXPECT_EQ(seriesElementId(9953, 0), 22);  // series 9953 has the colour of series 1
    // Series beyond 9978 fold back into the series range, keeping their colour.
    for (int32_t k : {9953, 9979, 10001, 19980, 32000}) {
        // The fold is 9952 long, which is 311 times 32, so a series keeps its place in the cycle
        // of 32 colours. Series 9979 folds to 27, and (9979 - 1) % 32 + 1 is 27 too.
        const int32_t id = seriesElementId(k, 0), part = seriesElementId(k, 1);
        EXPECT_GE(id, kElementSeriesFirst);
        EXPECT_LE(id, kElementSeriesLast);
        EXPECT_EQ(part, id + 10000);
        EXPECT_EQ(seriesOfElement(id), (k - 1) % 32 + 1) << k;
    }
    EXPECT_EQ(seriesOfElement(54), 1);  // series 33 uses the colours of series 1
    addPickEntry(22, 0, 7, 20000);
    ASSERT_EQ(chartScene.pickCount, 1);
    // Entries count from 1, as the index below shows, so the table needs room for one more than
    // pickCount.
    EXPECT_GT(chartScene.pickCapacity(), 1);
    EXPECT_EQ(chartScene.picks[1].groupKey, 22);
    EXPECT_EQ(chartScene.picks[1].subId, 7);
    // Enough entries to make the table grow. With the one from before there are 41, and the last
    // has key 22 + 39 = 61.
    for (int i = 0; i < 40; ++i) addPickEntry(22 + i, 0, i, 0);
    EXPECT_EQ(chartScene.pickCount, 41);
    EXPECT_EQ(chartScene.picks[41].groupKey, 61);
    // With recording off, both the pick table and the record writers ignore what they are given.
    chartScene.recording = 0;
    addPickEntry(23, 0, 0, 0);
    sceneAddLine(0, 0, 0, 5, 5, 5);
    EXPECT_EQ(chartScene.pickCount, 41);
    EXPECT_EQ(chartScene.count(), 0);
}

// The two last entries of the element table have a place of their own at its end. When columns are
// added they move along to the new end, and the gap before them is filled by continuing the
// entries in front.
TEST_F(Scene, ElementTablesGrowByContinuingTheirEntries) {
    ASSERT_TRUE(chart.data.allocate(2, 3));
    ASSERT_EQ(sizeElementTables(&chart), 1);
    ASSERT_EQ(chart.elementCount(), 5);
    // The x values rise by 1 and the y values fall by 1, which gives the growth a step to
    // continue. The moved mark is set on entry 2 alone, the last one before the two end entries,
    // so the new entries show where they took it from.
    for (int i = 0; i < 5; ++i) chart.elementEntries[i] = {1.0 * i, 10.0 - i, static_cast<int16_t>(i == 2)};
    chart.elementOffsets[0] = {3, 4};
    chart.elementOffsets[3] = {30, 31};
    chart.elementOffsets[4] = {40, 41};
    // Raising columnCount directly is enough here: sizeElementTables reads it and grows the tables
    // from 5 entries to 8.
    chart.data.columnCount = 6;
    ASSERT_EQ(sizeElementTables(&chart), 1);
    ASSERT_EQ(chart.elementCount(), 8);
    EXPECT_EQ(chart.elementEntries[6].x, 3.0);  // the two last entries moved to the end
    EXPECT_EQ(chart.elementEntries[7].x, 4.0);
    EXPECT_EQ(chart.elementOffsets[7].x, 40);
    // Entries 3 to 5 are new. Their positions carry on the step of entries 0 to 2, the moved mark
    // comes from entry 2, and the offset is that of entry 0.
    for (int i = 3; i <= 5; ++i) {
        EXPECT_DOUBLE_EQ(chart.elementEntries[i].x, 1.0 * i);
        EXPECT_DOUBLE_EQ(chart.elementEntries[i].y, 10.0 - i);
        EXPECT_EQ(chart.elementEntries[i].moved, 1);
        EXPECT_EQ(chart.elementOffsets[i].x, 3);
    }
    // A table chart grows without moving its last entries.
    chart.kind = 5;
    chart.stringMatrix.columns = 1;
    chart.stringMatrix.lines = 0;
    // Starts from the 8 entries the first half left, all cleared, so that the 9 put into the last
    // one can be traced.
    chart.elementEntries.assign(8, {});
    chart.elementEntries[7].x = 9;
    chart.stringMatrix.lines = 2;  // 2 * 1 + 2 + 10 = 14
    ASSERT_EQ(sizeElementTables(&chart), 1);
    EXPECT_EQ(chart.elementCount(), 14);
    EXPECT_EQ(chart.elementEntries[7].x, 9.0);
}

// The writers take pen, line type, pattern and font from the shared state, so each set call counts
// for the records written after it, not for those before.
TEST_F(Scene, WritersStoreTheirState) {
    sceneAddLineD(1, 1, 0, 1, 1, 0);
    EXPECT_EQ(chartScene.count(), 0);  // a point to itself in centimetres
    // Unlike the centimetre version, the version in plot units records a line of no length. The
    // rotation test relies on this to store a single point.
    sceneAddLine(5, 5, 0, 5, 5, 0);
    ASSERT_EQ(chartScene.count(), 1);
    sceneSetLineMode(2);
    sceneSetLineType(2);
    sceneAddLine(1, 2, 3, 4, 5, 6);
    EXPECT_EQ(last().points[0].x, 4);  // the end point comes first
    EXPECT_EQ(last().flags, 1);
    EXPECT_EQ(last().mode, 1);
    sceneSetPen(2, 1);
    sceneAddArc(0, 0, 0, 10, -900, 7200);
    // Angles are in tenths of a degree and stored as a start within one turn: -900 + 3600 = 2700.
    // The 7200, two full turns, is cut to one turn of 3600.
    EXPECT_EQ(last().points[0].w, 2700);
    EXPECT_EQ(last().points[1].w, 3600);
    sceneAddMarker(0, 0, 0, 0.005);
    // A marker of 0.005 cm is too small to be recorded, so the arc is still the last record.
    EXPECT_EQ(last().kind, kPrimArc);
    sceneAddMarker(100, 0, 0, 0.1);
    EXPECT_EQ(last().kind, kPrimMarker);
    // The size of 0.1 cm is 60 units. The second point lies half of that to the left of the
    // centre: 100 - 30 = 70.
    EXPECT_EQ(last().points[1].x, 70);
    sceneSetTextFont(&chart, 0, 3, 0);
    sceneAddText(&chart, 0, 0, 0, "x");
    EXPECT_EQ(last().kind, kPrimMarker);  // size 3 is not recorded
    // The 900 turns the text by a quarter, so its length runs upwards and its height extends to
    // the left of the anchor.
    sceneSetTextFont(&chart, 0, 12, 900);
    sceneAddText(&chart, 100, 200, 0, "label");
    ASSERT_EQ(last().kind, kPrimText);
    EXPECT_EQ(last().text, "label");
    EXPECT_LT(last().points[2].x, 100);  // the box lies left of the anchor
    EXPECT_GT(last().points[2].y, 200);
}

// The last argument is the step: 0 begins an element, 1 adds a point, 2 ends it. Points are
// buffered and reach the record a hundred at a time; the end writes what is left.
TEST_F(Scene, PolyElementsFlushEveryHundredPoints) {
    sceneSetFilled(0);
    scenePolylinePoint(0, 0, 0, 0);
    scenePolylinePoint(1, 1, 0, 1);
    scenePolylinePoint(0, 0, 0, 2);
    // A line needs two points, so the record is kept but hidden.
    EXPECT_EQ(last().kind, kPrimHidden);  // one point
    scenePolylinePoint(0, 0, 0, 0);
    for (int i = 0; i < 250; ++i) {
        scenePolylinePoint(static_cast<int16_t>(i), 0, 0, 1);
        // At i = 100 the 101st point has been given: the first hundred are in the record and one
        // waits in the buffer. At i = 200 two hundred are stored in the same way.
        if (i == 100) {
            EXPECT_EQ(last().pointCount(), 100);
        }
        if (i == 200) {
            EXPECT_EQ(last().pointCount(), 200);
        }
    }
    scenePolylinePoint(0, 0, 0, 2);
    // Ending the element adds the 50 points still buffered: 100 + 100 + 50.
    EXPECT_EQ(last().pointCount(), 250);
    EXPECT_EQ(last().kind, kPrimPoly);
    EXPECT_EQ(last().points[249].x, 249);
}

TEST_F(Scene, ClippedQuadKeepsThreeFourOrFivePoints) {
    struct Case {
        // Four corners as x, y, z triples; the quad is cut at y = 50.
        int16_t corners[12];
        uint8_t kind;
        int32_t points;  // of the record written; 0: nothing
    } cases[] = {
        {{0, 100, 0, 100, 100, 0, 100, 200, 0, 0, 200, 0}, kPrimQuad, 4},     // all above
        {{0, 0, 0, 100, 0, 0, 100, 200, 0, 0, 200, 0}, kPrimQuad, 4},         // two below: 2 kept + 2 crossings
        {{0, 0, 0, 100, 100, 0, 100, 200, 0, 0, 200, 0}, kPrimPoly, 6},       // one below: 5 points, closed
        {{0, 0, 0, 100, 0, 0, 100, 0, 0, 0, 200, 0}, kPrimPoly, 4},           // three below: 3 points, closed
        {{0, 0, 0, 100, 0, 0, 100, 10, 0, 0, 10, 0}, kPrimHidden, 0},         // all below
    };
    for (const Case &c : cases) {
        // A free followed by a reset starts each case with an empty list, so the count below
        // belongs to this case alone.
        sceneFree();
        sceneReset();
        sceneSetFilled(0);
        sceneAddClippedQuad(c.corners, 50, 0);
        if (c.points == 0) {
            EXPECT_EQ(chartScene.count(), 0);
            continue;
        }
        ASSERT_EQ(chartScene.count(), 1);
        EXPECT_EQ(last().kind, c.kind);
        // The cut keeps the corners on or above the limit and adds a point where an edge crosses
        // it. With one corner below that is 3 + 2 = 5, with three below 1 + 2 = 3. Neither is a
        // quad, so the result is stored as a polygon that repeats its first point, giving 6 and 4.
        ASSERT_EQ(last().pointCount(), c.points);
        for (const ScenePoint &p : last().points) EXPECT_GE(p.y, 50);
        if (c.kind == kPrimPoly) {
            EXPECT_EQ(last().points.front().x, last().points.back().x);
        }
    }
    // The two crossings of the second case lie on the limit.
    sceneFree();
    sceneReset();
    const int16_t q[12] = {0, 0, 0, 100, 0, 0, 100, 200, 0, 0, 200, 0};
    sceneAddClippedQuad(q, 50, 0);
    // The walk starts at (0, 0), which is dropped. The first crossing is on the edge from (100, 0)
    // to (100, 200), so (100, 50) comes first. The two upper corners follow, and the edge back
    // down to the start gives (0, 50) last.
    EXPECT_EQ(last().points[0].y, 50);
    EXPECT_EQ(last().points[0].x, 100);
    EXPECT_EQ(last().points[3].y, 50);
    EXPECT_EQ(last().points[3].x, 0);
}

TEST_F(Scene, BoxSumsClampInsteadOfWrapping) {
    sceneAddBox(32000, 0, 0, 32000, 10, 10);
    // One record for each of the six faces, even though the box had to be clamped.
    EXPECT_EQ(chartScene.count(), 6);
    EXPECT_NE(chartCoordOverflow, 0);
    // The sum 32000 + 32000 = 64000 would wrap to -1536 in 16 bits and turn the box inside out;
    // clamped it stays positive.
    for (const ScenePrimitive &p : chartScene.list)
        for (const ScenePoint &s : p.points) EXPECT_GE(s.x, 0);
}

// A quad of four corners in the z = 0 plane, counter-clockwise as seen from +z.
void addSquare(int16_t x, int16_t y, int16_t size) {
    // The order of the corners decides which side is the front. The reverse order would make a
    // face that the shading step hides when it is not two-sided.
    sceneAddQuad(x, y, 0, static_cast<int16_t>(x + size), y, 0, static_cast<int16_t>(x + size),
                 static_cast<int16_t>(y + size), 0, x, static_cast<int16_t>(y + size), 0);
}

// Draws the body of one column from its ground outline: shape 0 has upright walls, shape 1 runs to
// a point, shape 2 is hollow with an inner and an outer ring of walls. The walls are recorded
// first and the remaining faces after them.
TEST_F(Scene, ColumnBodiesByShape) {
    chart.polygonSides = 4;
    chart.filled = 1;
    // Four corners and the first one again, so that each wall can be built from a corner and its
    // successor.
    const int16_t outer[5][2] = {{0, 0}, {-300, 0}, {-300, -300}, {0, -300}, {0, 0}};
    const int16_t inner[5][2] = {{-100, -100}, {-200, -100}, {-200, -200}, {-100, -200}, {-100, -100}};
    struct Case {
        int16_t shape;
        // Upright walls are closed quads of 5 points, pointed ones closed triangles of 4. Shape 0
        // adds one face to its 4 walls, shape 1 adds none because the walls meet at the top, and
        // shape 2 has 4 outer and 4 inner walls plus 3 more records.
        int walls, wallPoints, records;
    } cases[] = {{0, 4, 5, 5}, {1, 4, 4, 4}, {2, 8, 5, 11}};
    for (const Case &c : cases) {
        sceneFree();
        sceneReset();
        chart.columnShape = c.shape;
        drawRadarWeb(&chart, 1, outer, inner, 1.0, 0.0, 0.0, 0.5, 2.0, 0.5);
        ASSERT_EQ(chartScene.count(), c.records) << c.shape;
        for (int i = 0; i < c.walls; ++i) {
            EXPECT_EQ(chartScene.list[static_cast<size_t>(i)].kind, kPrimPoly);
            EXPECT_EQ(chartScene.list[static_cast<size_t>(i)].pointCount(), c.wallPoints) << c.shape;
            EXPECT_EQ(chartScene.list[static_cast<size_t>(i)].mode, 2);  // filled with a black outline
        }
        if (c.shape == 1) {
            EXPECT_EQ(chartScene.list[0].points[1].y, 1200);  // the apex at the top
        }
        // The body switches fill settings while it draws and has to leave the caller's filled
        // state as it was.
        EXPECT_EQ(sceneState.filled, 1);
    }
    // Grid lines across the walls, linked to the wall they lie on.
    sceneFree();
    sceneReset();
    chart.columnShape = 0;
    chart.columnOption = 1;
    chart.axis(kAxisY).placement[1] = 0.0;
    // The body ends at 2.0, so 0.5, 1.0 and 1.5 lie on the walls and 2.5 is above them.
    chart.axis(kAxisY).tickPositions = {0.5, 1.0, 1.5, 2.5};
    chart.axis(kAxisY).lineStyleB.width = 2;
    drawRadarWeb(&chart, 1, outer, inner, 1.0, 0.0, 0.0, 0.5, 2.0, 0.5);
    int lines = 0;
    for (const ScenePrimitive &p : chartScene.list)
        if (p.kind == kPrimLine) {
            ++lines;
            // Links count from 1 and 0 means none, so this has to hold before the link is used to
            // look up a record.
            ASSERT_GT(p.link, 0);
            EXPECT_EQ(chartScene.at(p.link).kind, kPrimPoly);
            // The top is 2.0 cm, or 1200 units. The highest grid line, at 1.5, lies at 900, well
            // clear of the upper edge.
            EXPECT_LT(p.points[0].y, 1200 - 18);
        }
    EXPECT_EQ(lines, 4 * 3);  // three ticks below the top on each of four walls
    // A link left set would tie later lines to the last wall and hide them together with it.
    EXPECT_EQ(sceneState.linkId, 0);
}

TEST_F(Scene, AGridLineVanishesWithItsHiddenWall) {
    sceneSetPen(2, 1);
    sceneAddQuad(0, 0, 0, 0, 100, 0, 100, 100, 0, 100, 0, 0);  // seen from behind
    // The quad is the first record, so its number is 1. The line written next carries this link,
    // and the scene pass hides the line once it finds the quad turned away.
    sceneSetLinkId(1);
    sceneAddLine(0, 50, 0, 100, 50, 0);
    sceneSetLinkId(0);
    // The facing test depends on lighting being on; without it the wall would not be hidden and
    // the line would stay.
    sceneView.lighting = 1;
    RecordingTarget target;
    drawScene(&chart, target);
    for (const Made &m : target.made) EXPECT_NE(m.what, "line");
    EXPECT_EQ(chartScene.at(2).kind, kPrimHidden);
}

TEST_F(Scene, SeriesPartsTakeTheFixedObliqueProjection) {
    sceneView.projection = 1;
    // Perspective mode and distance are set to show that they do not matter here. In perspective x
    // = 100 at z = 500 would come to 24000 * 100 / 23500, about 102, not the 0 expected below.
    sceneView.distance = 24000;
    sceneSetPickId(22, 1);
    sceneSetPolygonMode(1);
    sceneAddQuad(100, 100, 500, 200, 100, 500, 200, 200, 500, 100, 200, 500);
    RecordingTarget target;
    sceneView.lighting = 0;
    drawScene(&chart, target);
    ASSERT_EQ(target.made.size(), 1u);
    // x - 0.2 z, y - 0.2 z: (0, 0) to (100, 100), on the page y down
    EXPECT_EQ(target.made[0].points[0].x, 0);
    EXPECT_EQ(target.made[0].points[0].y, 0);
    EXPECT_EQ(target.made[0].points[1].x, 100);
    // Page coordinates run downwards, so the projected y of 200 - 0.2 * 500 = 100 appears as -100.
    EXPECT_EQ(target.made[0].points[1].y, -100);
}

// The viewer looks from positive z, so slices with the smaller z lie further back and have to be
// drawn first to be covered by the others.
TEST_F(Scene, PieSlicesDrawInDepthOrder) {
    chart.kind = 3;
    chart.subkind = 3;
    sceneSetFilled(1);
    sceneSetFillMode(1);
    // Three slices, each a key face (tint -1) and a visible face, at depths
    // (z min, z max): slice 22 (10, 50), slice 23 (10, 30), slice 24 (0, 80).
    const int16_t depth[3][2] = {{10, 50}, {10, 30}, {0, 80}};
    for (int pass = 0; pass < 2; ++pass)
        for (int k = 0; k < 3; ++k) {
            // Both faces of a slice carry the same element id, which is what joins a key face to
            // the visible face it orders. All key faces are recorded before the first visible one.
            sceneSetPickId(22 + k, 0);
            sceneSetFillPattern(pass == 0 ? -1 : 200);
            scenePolylinePoint(0, 0, 0, 0);
            // Points alternate between the slice's smaller and larger z, so each face spans the
            // full depth range.
            for (int i = 0; i < 6; ++i)
                scenePolylinePoint(static_cast<int16_t>(100 * k + i * 10), static_cast<int16_t>(i * (i % 2 ? 3 : 7)),
                                   depth[k][i % 2], 1);
            scenePolylinePoint(0, 0, 0, 2);
        }
    for (int k = 0; k < 3; ++k) addPickEntry(22 + k, 0, k, 0);
    sceneView.lighting = 0;
    RecordingTarget target;
    drawScene(&chart, target);
    // Six faces are recorded but three objects are expected: the key faces serve the sorting and
    // are not drawn. Groups are negative element ids, so the sign is turned back.
    std::vector<int32_t> order;
    for (const Made &m : target.made)
        if (m.what != "group") order.push_back(-m.group);
    // The smallest z min first; of two equal z min, the smaller z max.
    EXPECT_EQ(order, (std::vector<int32_t>{24, 23, 22}));
}

TEST_F(Scene, ValueLabelsBesideTheirBars) {
    chart.valueLabelStyle = 1;
    chart.valueDecimals = 1;
    chart.labelFormat = 1;
    chart.chartFontSize = 10;
    // Room for the label: above the bar's start.
    drawValueLabel(1.0, 2.0, 0, 0.0, 10.0, 12.5, 0, 2, 5.0, 0, nullptr, &chart);
    // The bar starts at 2.0 cm, which is 1200 units; the label's anchor is compared with that
    // height.
    ASSERT_EQ(chartScene.count(), 1);
    EXPECT_EQ(last().text, "12.5");
    EXPECT_GT(last().points[0].y, 1200);
    // No room: below the bar's start.
    drawValueLabel(1.0, 2.0, 0, 0.0, 10.0, 12.5, 0, 2, 0.01, 0, nullptr, &chart);
    ASSERT_EQ(chartScene.count(), 2);
    EXPECT_LT(last().points[0].y, 1200);
    // No room and the plot's bottom right below: dropped.
    drawValueLabel(1.0, 0.05, 0, 0.0, 10.0, 12.5, 0, 2, 0.01, 0, nullptr, &chart);
    // The start at 0.05 cm is just 30 units up, too little for a label to fit beneath it, so no
    // record is added and the count stays at 2.
    EXPECT_EQ(chartScene.count(), 2);
    // Labels of style 2 come from the label array.
    chart.valueLabelStyle = 2;
    const char *labels[] = {"first", "second"};
    drawValueLabel(1.0, 2.0, 0, 0.0, 10.0, 0.0, 0, 2, 5.0, 1, labels, &chart);
    // The index 1 picks the second string, and the value of 0.0 passed with it does not appear in
    // the text.
    EXPECT_EQ(last().text, "second");
    // A missing value has no label.
    chart.valueLabelStyle = 1;
    const int32_t n = chartScene.count();
    drawValueLabel(1.0, 2.0, 0, 0.0, 10.0, kChartMissing, 0, 2, 5.0, 0, nullptr, &chart);
    EXPECT_EQ(chartScene.count(), n);
}

TEST_F(Scene, OffsetsMoveElementsAndTranslationClamps) {
    ASSERT_TRUE(chart.data.allocate(1, 2));
    sizeElementTables(&chart);
    // Offset entries start at series element 22, so index 1 belongs to element 23.
    chart.elementOffsets[1] = {40, -20};  // series element 23
    // An axis is moved by its own anchor, not by the element offsets; the different numbers tell
    // the two apart in the drawn points.
    chart.axis(kAxisY).anchors[0] = {7, 8};
    sceneSetPickId(23, 0);
    sceneAddLine(100, 100, 0, 200, 100, 0);
    sceneSetPickId(kAxisY, 0);
    sceneAddLine(0, 0, 0, 0, 300, 0);
    translateScene(1.0, 0, 0, 1, 1);
    // The end point is stored first, so this is x = 200 moved by 1.0 cm: 200 + 600 = 800. The last
    // two arguments give the first and last record to move, here just the first.
    EXPECT_EQ(chartScene.at(1).points[0].x, 800);
    translateScene(100.0, 0, 0, 1, 1);  // beyond the plot range: nothing moves
    // A shift of 100 cm would be 60000 units. The whole move is left out instead of being clamped,
    // since clamping would squash the shape, and the overflow flag stays clear.
    EXPECT_EQ(chartScene.at(1).points[0].x, 800);
    EXPECT_EQ(chartCoordOverflow, 0);
    RecordingTarget target;
    sceneView.lighting = 0;
    drawScene(&chart, target);
    ASSERT_EQ(target.made.size(), 2u);
    // The offset is added to the moved position: 800 + 40 = 840, and 100 - 20 = 80, which is -80
    // on the page.
    EXPECT_EQ(target.made[0].points[0].x, 840);
    EXPECT_EQ(target.made[0].points[0].y, -80);
    // The axis line was outside the translated range, so its x of 0 shows the anchor alone.
    EXPECT_EQ(target.made[1].points[0].x, 7);
}

// Each case turns about one axis by a right angle, where the result can be worked out by hand and
// a wrong sign or a swapped axis shows at once.
TEST_F(Scene, RotationMatchesTheAnalyticMatrix) {
    struct Case {
        int16_t angles[3];
        ScenePoint in, out;
    } cases[] = {
        {{0, 0, 0}, {100, 200, 300, 0}, {100, 200, 300, 0}},
        {{90, 0, 0}, {100, 200, 300, 0}, {100, -300, 200, 0}},   // about x: y' = -z, z' = y
        {{0, 90, 0}, {100, 200, 300, 0}, {300, 200, -100, 0}},   // about y: x' = z, z' = -x
        {{0, 0, 90}, {100, 200, 300, 0}, {-200, 100, 300, 0}},   // about z: x' = -y, y' = x
    };
    for (const Case &c : cases) {
        sceneFree();
        sceneReset();
        sceneSetPen(1, 1);
        sceneSetPickId(4, 0);
        // Both ends are the same point, so it makes no difference which end is stored first.
        sceneAddLine(c.in.x, c.in.y, c.in.z, c.in.x, c.in.y, c.in.z);
        // The angles go into the chart before the view is set up and the scene turned, so that
        // both steps see the values of this case.
        for (int i = 0; i < 3; ++i) chart.viewAngles[i] = c.angles[i];
        setupSceneView(&chart);
        rotateScene(&chart, 1, chartScene.count());
        const ScenePoint &p = last().points[0];
        // One unit of tolerance covers the rounding to whole plot units.
        EXPECT_NEAR(p.x, c.out.x, 1) << c.angles[0] << c.angles[1] << c.angles[2];
        EXPECT_NEAR(p.y, c.out.y, 1);
        EXPECT_NEAR(p.z, c.out.z, 1);
    }
    EXPECT_EQ(chartCoordOverflow, 0);
}

// Mode 0 drops z, and modes 2 and 3 shift the point by z times their own factors, so mode 2 gives
// 100 - 0.1 * 500 = 50. Mode 1 is perspective with D as distance: (D * x - z * eye) / (D - z).
TEST_F(Scene, ProjectionsAndTheEyeAtTheProjectionPlane) {
    sceneView.distance = 1000;
    sceneView.eyeX = 200;
    sceneView.eyeY = 100;
    sceneView.f2x = 0.1;
    sceneView.f2y = 0.05;
    sceneView.f3x = 0.2;
    sceneView.f3y = 0.1;
    struct Case {
        int16_t mode;
        ScenePoint in;
        int16_t x, y;
    } cases[] = {
        {0, {100, 50, 500, 0}, 100, 50},
        {2, {100, 50, 500, 0}, 50, 25},
        {3, {100, 50, 500, 0}, 0, 0},
        {1, {100, 50, 500, 0}, 0, 0},     // (1000*100 - 500*200) / 500
        {1, {300, 50, -1000, 0}, 250, 75},  // (300000 + 200000) / 2000, (50000 + 100000) / 2000
    };
    for (const Case &c : cases) {
        sceneView.projection = c.mode;
        ScenePoint p = c.in;
        projectPoint(&p);
        EXPECT_EQ(p.x, c.x) << c.mode;
        EXPECT_EQ(p.y, c.y) << c.mode;
    }
    EXPECT_EQ(chartCoordOverflow, 0);
    sceneView.projection = 1;
    ScenePoint atPlane{100, 300, 1000, 0};  // z = D: the divisor becomes 0.0001
    projectPoint(&atPlane);
    EXPECT_NE(chartCoordOverflow, 0);
    // The upper part is 1000 * 100 - 1000 * 200 = -100000; divided by 0.0001 that is -1e9, far
    // below the range. For y it is 200000 / 0.0001 = 2e9, far above it.
    EXPECT_EQ(atPlane.x, -32700);  // clamped, not wrapped
    EXPECT_EQ(atPlane.y, 32700);
}

TEST_F(Scene, FacingTestAndShading) {
    sceneView.shading = 1;
    sceneView.lighting = 1;
    sceneView.intensity = 70;
    sceneView.lightZ = 50000;
    sceneSetFillPattern(200);
    sceneSetPickId(10001, 0);
    addSquare(0, 0, 100);  // turned towards the viewer
    // A copy, because shadeFace changes the record it is given and the recorded one should keep
    // its pattern and kind.
    ScenePrimitive front = last();
    shadeFace(&front);
    EXPECT_EQ(front.kind, kPrimQuad);
    // The pattern of 200 comes out lower, which shows that the light was worked in and the value
    // not simply passed through.
    EXPECT_LT(front.attribute, 200);
    sceneAddQuad(0, 0, 0, 0, 100, 0, 100, 100, 0, 100, 0, 0);  // clockwise: seen from behind
    ScenePrimitive back = last();
    shadeFace(&back);
    EXPECT_EQ(back.kind, kPrimHidden);
    // Mode 1 makes the faces that follow two-sided: the same clockwise corners that were hidden
    // just now stay visible.
    sceneSetPolygonMode(1);
    sceneAddQuad(0, 0, 0, 0, 100, 0, 100, 100, 0, 100, 0, 0);
    ScenePrimitive twoSided = last();
    shadeFace(&twoSided);
    EXPECT_EQ(twoSided.kind, kPrimQuad);
    sceneView.intensity = 0;
    shadeFace(&twoSided);
    // With no light intensity the attribute goes to 255, whatever the earlier shading left in it.
    EXPECT_EQ(twoSided.attribute, 255);
    // Far corners: the area sums do not overflow.
    sceneSetPolygonMode(0);
    // The sides are 65400 units long, so the area is about 4.28e9, beyond 32 bits. A wrapped sum
    // could change sign and hide this counter-clockwise face as if seen from behind.
    sceneAddQuad(-32700, -32700, 0, 32700, -32700, 0, 32700, 32700, 0, -32700, 32700, 0);
    ScenePrimitive big = last();
    shadeFace(&big);
    EXPECT_EQ(big.kind, kPrimQuad);
}

TEST_F(Scene, FitOfAnEmptyOrSinglePointSceneHasUnitExtents) {
    setupSceneView(&chart);
    fitScene(&chart);
    EXPECT_EQ(chartCoordOverflow, 0);
    // The extents hold the largest value before the smallest. With nothing recorded there is no
    // real extent, so a width of 1 is used instead of 0.
    EXPECT_EQ(sceneView.extents[0] - sceneView.extents[1], 1);
    EXPECT_EQ(sceneView.extents[2] - sceneView.extents[3], 1);
    sceneAddMarker(500, 400, 0, 0.1);
    setupSceneView(&chart);
    fitScene(&chart);
    // A single marker has no width either: its position 500 is the minimum and the maximum is
    // widened to 501.
    EXPECT_EQ(sceneView.extents[0], 501);
    EXPECT_EQ(sceneView.extents[1], 500);
    EXPECT_EQ(chartScene.list[0].points[0].x, 0);  // centred
}

// Follows a whole scene to the target: axis line, long polyline, series part and marker are drawn
// in the order recorded, and the groups come after them from the pick table. Each object joins the
// group of its element id, and each group the one named as its parent.
TEST_F(Scene, PrimitivesBecomeGroupedObjects) {
    chart.kind = 1;
    chart.subkind = 1;
    ASSERT_TRUE(chart.data.allocate(2, 1));
    sizeElementTables(&chart);
    sceneSetPickId(1, 0);
    sceneAddLine(0, 0, 0, 1000, 0, 0);
    sceneSetPickId(22, 0);
    sceneSetFilled(0);
    scenePolylinePoint(0, 0, 0, 0);
    for (int i = 0; i < 2500; ++i) scenePolylinePoint(static_cast<int16_t>(i / 3), static_cast<int16_t>(i % 7), 0, 1);
    scenePolylinePoint(0, 0, 0, 2);
    sceneSetPickId(22, 1);
    sceneSetFillPattern(255);
    addSquare(0, 0, 100);
    sceneSetPickId(23, 0);
    sceneAddMarker(10, 10, 0, 0.2);
    // The last argument is the parent's key. The entry for 20000 has parent 0 and ends up at the
    // top, the next two go into it, and part 1 of element 22 goes into the group of 22.
    addPickEntry(20000, 0, 0, 0);
    addPickEntry(1, 0, 1, 20000);
    addPickEntry(22, 0, 1, 20000);
    addPickEntry(22, 1, 1, 22);
    addPickEntry(0, 0, 0, 0);  // no key: no group
    RecordingTarget target;
    setupSceneView(&chart);
    // Set after setupSceneView, so that this value is the one renderScene works with.
    sceneView.lighting = 0;  // as two-dimensional renderers leave it
    renderScene(&chart, target);
    ASSERT_EQ(chartCoordOverflow, 0);
    std::vector<std::string> kinds;
    for (const Made &m : target.made) kinds.push_back(m.what + ":" + std::to_string(m.group));
    // The square is part 1 of element 22 and so appears as 10022. Four groups follow for five pick
    // entries, because the entry without a key makes none.
    const std::vector<std::string> want = {"line:-1",       "polyline:-22", "polyline:-22", "polyline:-22",
                                           "rect:-10022",   "marker:-23",   "group:0",      "group:-20000",
                                           "group:-20000",  "group:-22"};
    EXPECT_EQ(kinds, want);
    // A long polyline comes in pieces of 1023 points that share their ends.
    ASSERT_GE(target.made.size(), 4u);
    EXPECT_EQ(target.made[1].points.size(), 1023u);
    EXPECT_EQ(target.made[2].points.size(), 1023u);
    // Each piece starts with the end of the one before, so the second adds 1022 new points. That
    // leaves 2500 - 1023 - 1022 = 455, and with the shared point 456.
    EXPECT_EQ(target.made[3].points.size(), 456u);
    EXPECT_EQ(target.made[1].points.back(), target.made[2].points.front());
    EXPECT_EQ(target.made[9].elementId, 10022);
    // The scene gave back its drawn records, and the heap memory of their points.
    for (const ScenePrimitive &p : chartScene.list) {
        EXPECT_TRUE(p.deleted);
        EXPECT_FALSE(p.points.onHeap());
    }
}

// A scene of several blocks of records, of every kind a series chart makes.
void recordBlocksOfMarkers(ChartDef *chart) {
    // Makes 3305 records: the axis line, three series of one polyline and 1100 markers, and one
    // text. The coordinates stay below 9000, so nothing is clamped on the way.
    sceneSetPickId(1, 0);
    sceneAddLine(0, 0, 0, 9000, 0, 0);
    for (int s = 0; s < 3; ++s) {
        sceneSetPickId(22 + s, 0);
        sceneSetFilled(0);
        scenePolylinePoint(0, 0, 0, 0);
        for (int i = 0; i < 1500; ++i) scenePolylinePoint(static_cast<int16_t>(i * 6), static_cast<int16_t>(i % 50 + 100 * s), 0, 1);
        scenePolylinePoint(0, 0, 0, 2);
        sceneSetMarkerType(static_cast<int16_t>(s + 2));
        for (int i = 0; i < 1100; ++i) sceneAddMarker(static_cast<int16_t>(i * 8), static_cast<int16_t>(i % 50 + 100 * s), 0, 0.2);
    }
    sceneSetPickId(10022, 0);
    sceneSetTextFont(chart, 0, 12, 0);
    sceneAddText(chart, 100, 5000, 0, "Series 1");
}

// Turns the drawn objects into strings so that two runs can be compared in one step and a
// difference can be read in the failure message.
std::vector<std::string> madeList(const RecordingTarget &t) {
    std::vector<std::string> v;
    for (const Made &m : t.made) {
        std::string s = m.what + ":" + std::to_string(m.group);
        for (const ChartPagePoint &q : m.points) s += " " + std::to_string(q.x) + "," + std::to_string(q.y);
        v.push_back(s);
    }
    return v;
}

// Asks for the chart to be given up at its 2000th object.
class GivingUpTarget : public RecordingTarget {
public:
    void createMarker(ChartPagePoint at) override {
        // The base class is called first, so the marker is already counted when the size is
        // compared.
        RecordingTarget::createMarker(at);
        // Equality makes the request once. In recording order the axis line and the first series
        // make 1103 objects, so the 2000th is a marker of the second series and does pass through
        // this method.
        if (made.size() == 2000) sceneRequestAbort(true);
    }
};

// Renders the same records twice, once keeping the scene and once consuming it, and expects the
// same objects. A third run is broken off part way, when some blocks have been given back and
// others still hold records.
TEST_F(Scene, AConsumedSceneDrawsWhatAKeptOneDrawsAndHoldsNothingAfterwards) {
    chart.kind = 1;
    chart.subkind = 1;
    ASSERT_TRUE(chart.data.allocate(2, 3));
    sizeElementTables(&chart);
    sceneView.lighting = 0;
    recordBlocksOfMarkers(&chart);
    const int32_t records = chartScene.count();
    // Guards the test itself: with fewer blocks, little or nothing would be given back while
    // drawing is still going on.
    ASSERT_GT(records, 3 * static_cast<int32_t>(SceneList::kBlockRecords));
    RecordingTarget kept;
    setupSceneView(&chart);
    sceneView.lighting = 0;
    renderScene(&chart, kept);
    ASSERT_EQ(chartScene.count(), records);

    // The records have to be written again, because drawing marks them as deleted even when the
    // list keeps them.
    ASSERT_EQ(sceneReset(), 1);
    recordBlocksOfMarkers(&chart);
    RecordingTarget consumed;
    setupSceneView(&chart);
    sceneView.lighting = 0;
    renderScene(&chart, consumed, SceneDrawn::Consumed);
    EXPECT_EQ(chartCoordOverflow, 0);
    EXPECT_EQ(madeList(consumed), madeList(kept));
    EXPECT_EQ(chartScene.count(), 0);

    // Given up half way: the blocks already given back are not freed again.
    ASSERT_EQ(sceneReset(), 1);
    recordBlocksOfMarkers(&chart);
    GivingUpTarget givenUp;
    setupSceneView(&chart);
    sceneView.lighting = 0;
    bool aborted = false;
    try {
        // The target just makes the request; the ChartAborted exception comes out of this call.
        renderScene(&chart, givenUp, SceneDrawn::Consumed);
    } catch (const ChartAborted &) {
        aborted = true;
    }
    // The request is global and outlives the exception, so it has to be withdrawn or the next
    // render would be given up too.
    sceneRequestAbort(false);
    EXPECT_TRUE(aborted);
    EXPECT_EQ(chartScene.count(), 0);
    // TearDown frees the scene once more, so this also shows that freeing an already empty scene
    // does no harm.
    sceneFree();
}

TEST(SceneList, RecordsStayInPlaceAcrossBlocksAndCopiesOwnTheirPointsAndTexts) {
    SceneList list;
    // Two full blocks and a few records of a third, so that the loops below cross two block
    // boundaries.
    constexpr size_t kCount = 2 * SceneList::kBlockRecords + 5;
    std::vector<const ScenePrimitive *> places;
    for (size_t i = 0; i < kCount; ++i) {
        ScenePrimitive &p = list.emplace_back();
        p.elementId = static_cast<int32_t>(i);
        p.points.assign({{static_cast<int16_t>(i), 0, 0, 0}});
        if (i % 100 == 0) {
            const std::string t = "text " + std::to_string(i);
            p.text.assign(t.c_str(), t.size());
        }
        // Keeps the address of each record. A plain vector would move its records when it grows;
        // here a reference handed out earlier has to stay good.
        places.push_back(&p);
    }
    ASSERT_EQ(list.size(), kCount);
    for (size_t i = 0; i < kCount; ++i) ASSERT_EQ(&list[i], places[i]) << i;
    // A record copied onto the end of its own list.
    list.push_back(list[100]);
    EXPECT_EQ(list.back().text, "text 100");
    // The texts are equal but lie at different addresses, so the copy has a string of its own and
    // neither record can free or change the other's.
    EXPECT_NE(list.back().text.c_str(), list[100].text.c_str());
    SceneList copy = list;
    list[200].text.assign("changed", 7);
    // The list was copied before the change, so the copy still has the old text.
    EXPECT_EQ(copy[200].text, "text 200");
    EXPECT_EQ(copy[kCount - 1].points[0].x, static_cast<int16_t>(kCount - 1));
    // Back below a block boundary and up again.
    while (copy.size() > 2 * SceneList::kBlockRecords - 1) copy.pop_back();
    // The copy was cut to one record short of two blocks, so this one fills the last place of the
    // second block again.
    copy.emplace_back().elementId = -1;
    EXPECT_EQ(copy.back().elementId, -1);
    EXPECT_EQ(copy[2 * SceneList::kBlockRecords - 2].elementId, static_cast<int32_t>(2 * SceneList::kBlockRecords - 2));
    const std::vector<ScenePrimitive> flat = copy;
    ASSERT_EQ(flat.size(), copy.size());
    EXPECT_EQ(flat[1000].text, "text 1000");
    int32_t sum = 0;
    // Record 0 has id 0 and the newest has -1. Neither is counted, which explains the 2 taken off
    // below.
    for (const ScenePrimitive &p : copy) sum += p.elementId > 0 ? 1 : 0;
    EXPECT_EQ(sum, static_cast<int32_t>(copy.size()) - 2);
    // Given back block by block, then cleared.
    list.releaseBefore(SceneList::kBlockRecords + 3);
    // Blocks are given back whole. The limit lies three records into the second block, so that
    // block stays and its first record can still be read.
    EXPECT_EQ(list[SceneList::kBlockRecords].elementId, static_cast<int32_t>(SceneList::kBlockRecords));
    list.clear();
    EXPECT_TRUE(list.empty());
}

// A few points fit inside the record and more go to the heap. Checking copy, move and assignment
// after each added point covers both forms and the step from one to the other, wherever it lies
// below 40.
TEST(ScenePoints, KeepTheirPointsAsTheyGrowPastTheRecordAndAreCopiedOrMoved) {
    ScenePoints points;
    std::vector<ScenePoint> want;
    for (int16_t i = 0; i < 40; ++i) {
        const ScenePoint q{i, static_cast<int16_t>(-i), static_cast<int16_t>(2 * i), 0};
        points.push_back(q);
        want.push_back(q);
        ASSERT_EQ(std::vector<ScenePoint>(points), want) << i;
        ScenePoints copy(points);
        EXPECT_EQ(std::vector<ScenePoint>(copy), want) << i;
        ScenePoints moved(std::move(copy));
        EXPECT_EQ(std::vector<ScenePoint>(moved), want) << i;
        // A moved-from list has to be empty: if it still held the heap points, both lists would
        // free them.
        EXPECT_TRUE(copy.empty());
        // Starts with a point of its own, so the assignment has to replace what is there and not
        // add to it.
        ScenePoints assigned{{7, 7, 7, 7}};
        assigned = moved;
        EXPECT_TRUE(assigned == points) << i;
        // The target already owns points from the assignment above, which it has to let go before
        // it takes over the others.
        assigned = std::move(moved);
        EXPECT_EQ(std::vector<ScenePoint>(assigned), want) << i;
    }
    // More points appended behind the first, as a polygon's buffered points are.
    const ScenePoint more[3] = {{100, 0, 0, 0}, {101, 0, 0, 0}, {102, 0, 0, 0}};
    ScenePoints line{{1, 2, 3, 0}, {4, 5, 6, 0}};
    line.insert(line.end(), more, more + 3);
    ASSERT_EQ(line.size(), 5u);
    EXPECT_EQ(line.front().x, 1);
    EXPECT_EQ(line[1].y, 5);
    EXPECT_EQ(line.back().x, 102);
    line.assign({{9, 9, 9, 9}});
    // Assigning replaces the five points and shrinks the list to one.
    EXPECT_EQ(line.size(), 1u);
    EXPECT_EQ(line[0].x, 9);
}

TEST_F(Scene, ColoursComeFromTheElement) {
    RecordingTarget t;
    // The colour tables are indexed by series number, counted from 1. Element 54 is series 33 and
    // element 10022 a part of series 1, and both lead to index 1.
    chart.seriesLineColour[1] = {10, 20, 30};
    chart.seriesFillColour[1] = {200, 220, 240};
    applyLineAttributes(&chart, t, 54, 3, 40, 2, 1);
    EXPECT_EQ(t.attrs.lineColour.red, 10);  // series 33 is series 1
    EXPECT_EQ(t.attrs.lineWidth, 18);
    EXPECT_EQ(t.attrs.lineType, 16);
    EXPECT_EQ(t.attrs.endKind, 1);
    // Fill and outline start from the same red of 200: the tint lightens the fill alone.
    applyFillAttributes(&chart, t, 10022, 20, 1);
    EXPECT_GT(t.attrs.fillColour.red, 225);  // nearly white
    EXPECT_EQ(t.attrs.lineColour.red, 200);  // the outline keeps the untinted colour
}

}  // namespace
