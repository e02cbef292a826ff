// The radar chart: what it refuses, values as percentages of their column,
// where the vertices of a row lie on the spokes, the order of the filled
// rows and the web, into the chart scene.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "app/chart/chartdef.h"
#include "app/plot/chartids.h"
#include "app/plot/chartscene.h"
#include "app/plot/plothelp.h"
#include "app/plot/scenepass.h"
#include "app/plot/scenewrite.h"
#include "app/render2d/radar.h"
#include "tests/support/scene_fixture.h"

namespace {

constexpr double M = kChartMissing;
constexpr double kPi = 3.141592653589793;

class Radar : public testsupport::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        chart.kind = kKindSpecial;
        chart.subkind = kSpecialRadarLines;
    }
    // Y columns given column by column.
    void columns(const std::vector<std::vector<double>> &cols, int16_t role = kRoleY) {
        testsupport::ChartColumns roled;
        for (const std::vector<double> &c : cols) roled.emplace_back(role, c);
        testsupport::fillColumns(chart, roled, "S", "row");
    }
    int16_t draw(int16_t subkind) {
        chart.subkind = subkind;
        chart.pointsOnly = subkind == kSpecialRadarFilled ? 1 : 0;
        chart.optionBitsA = subkind == kSpecialRadarFilled ? 0 : 1;
        return drawRadarChart(&chart);
    }
    // The row polygons in scene order: their element and vertices.
    struct Polygon {
        int32_t element;
        std::vector<ScenePoint> points;
    };
    static std::vector<Polygon> polygons() {
        std::vector<Polygon> out;
        for (const ScenePrimitive &p : chartScene.list)
            if (p.kind == kPrimPoly && isSeriesElement(p.elementId)) out.push_back({p.elementId, p.points});
        return out;
    }
};

TEST_F(Radar, RefusesWhatItCannotDrawAndSaysWhy) {
    struct Case {
        const char *name;
        int32_t spokes, rows;
        int16_t role;
        const char *says;
    } cases[] = {
        {"two spokes", 2, 3, kRoleY, "at least 3 Y"},
        {"1025 spokes", 1025, 3, kRoleY, "at most 1024 Y"},
        {"1025 rows", 3, 1025, kRoleY, "at most 1024 lines"},
        {"right Y columns", 3, 3, kRoleY2, "right axis"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        drawwintest::boxes().clear();
        columns(std::vector<std::vector<double>>(static_cast<size_t>(c.spokes),
                                                 std::vector<double>(static_cast<size_t>(c.rows), 1.0)));
        if (c.role != kRoleY) chart.data.rows[0][2] = c.role;
        EXPECT_EQ(draw(kSpecialRadarLines), 0);
        EXPECT_NE(firstBox().find(c.says), std::string::npos) << firstBox();
        EXPECT_TRUE(polygons().empty());
    }
}

// A row with only two values is named, and nothing is drawn for any row.
TEST_F(Radar, ARowOfTwoValuesStopsTheChart) {
    columns({{1, 2, 3}, {1, M, 3}, {1, M, 3}, {1, 2, 3}});
    drawwintest::boxes().clear();
    EXPECT_EQ(draw(kSpecialRadarLines), 0);
    EXPECT_NE(firstBox().find("Line 2 holds fewer than 3"), std::string::npos) << firstBox();
    EXPECT_TRUE(polygons().empty());
    EXPECT_DOUBLE_EQ(chart.axis(kAxisY).length, 3.0);  // the radius, its length while drawing given back
}

TEST_F(Radar, PercentOfTheColumnsLargestAbsoluteValue) {
    columns({{2, -8, 4, M}, {0, 0, 0, 0}, {-3, 1.5, M, 6}});
    struct Case {
        double value;
        int32_t column;
        double want;
    } cases[] = {{2, 1, 25}, {-8, 1, -100}, {5, 2, 100}, {0, 2, 100}, {3, 3, 50}, {-6, 3, -100}};
    for (const Case &c : cases) {
        double v = c.value;
        radarPercent(&chart, &v, c.column);
        EXPECT_DOUBLE_EQ(v, c.want) << c.value << " in column " << c.column;
    }
}

// Four spokes from north, counter-clockwise, in percent of each column:
// the first drawing lays the value axis out as the radius from an inner
// ring of 0.8 cm, and each vertex lies at its share of the way out.
TEST_F(Radar, VerticesLieAtTheirValuesOnTheSpokes) {
    columns({{4, 2}, {8, 8}, {10, 5}, {1, 2}});
    chart.startAngle = 900;
    chart.direction = 1;
    ASSERT_EQ(draw(kSpecialRadarLines), 1);
    const ChartAxis &ay = chart.axis(kAxisY);
    const double R0 = 3.0, r0 = 0.8;  // half the default 6 cm, the inner ring's default
    EXPECT_DOUBLE_EQ(ay.length, R0);
    EXPECT_EQ(ay.minimum, 0.0);
    EXPECT_EQ(ay.maximum, 100.0);
    const double Mx = 4.5 + R0, My = 5.5 + R0;
    const std::vector<Polygon> got = polygons();
    ASSERT_EQ(got.size(), 2u);
    const double shares[2][4] = {{1.0, 1.0, 1.0, 0.5}, {0.5, 1.0, 0.5, 1.0}};
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row + 1);
        EXPECT_EQ(got[row].element, seriesElementId(row + 1, 0));
        ASSERT_EQ(got[row].points.size(), 5u);  // closed by the first vertex again
        for (int k = 0; k < 4; ++k) {
            const double a = kPi / 2 + k * kPi / 2, r = r0 + shares[row][k] * (R0 - r0);
            EXPECT_NEAR(got[row].points[k].x, (Mx + r * std::cos(a)) * 600, 1.0) << k;
            EXPECT_NEAR(got[row].points[k].y, (My + r * std::sin(a)) * 600, 1.0) << k;
        }
        EXPECT_EQ(got[row].points[4].x, got[row].points[0].x);
        EXPECT_EQ(got[row].points[4].y, got[row].points[0].y);
    }
    // The second spoke runs west: the Clockwise switch (-1) sends it east.
    reset();
    chart.direction = -1;
    ASSERT_EQ(draw(kSpecialRadarLines), 1);
    EXPECT_GT(polygons()[0].points[1].x, Mx * 600);
}

// A missing value adds no vertex: the polygon joins its neighbours.
TEST_F(Radar, AMissingValueLeavesItsSpokeWithoutAVertex) {
    columns({{1, 1}, {1, M}, {1, 1}, {1, 1}});
    ASSERT_EQ(draw(kSpecialRadarLines), 1);
    const std::vector<Polygon> got = polygons();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].points.size(), 5u);
    EXPECT_EQ(got[1].points.size(), 4u);
}

// The filled variant draws the rows from the largest mean to the smallest,
// and the web over them; the outline variant draws the web first.
TEST_F(Radar, FilledRowsGoLargestMeanFirstUnderTheWeb) {
    columns({{1, 9, 5}, {1, 9, 5}, {1, 9, 5}});
    ASSERT_EQ(draw(kSpecialRadarFilled), 1);
    const std::vector<Polygon> got = polygons();
    ASSERT_EQ(got.size(), 3u);
    auto extent = [](const Polygon &p) {
        int m = 0;
        for (const ScenePoint &q : p.points) m = std::max(m, std::abs(q.y - p.points[0].y));
        return m;
    };
    EXPECT_GT(extent(got[0]), extent(got[1]));
    EXPECT_GT(extent(got[1]), extent(got[2]));
    // The legend lists the rows in the order drawn.
    std::vector<std::string> legend;
    for (const ScenePrimitive &p : chartScene.list)
        if (p.kind == kPrimText && isSeriesPartElement(p.elementId)) legend.push_back(p.text);
    EXPECT_EQ(legend, (std::vector<std::string>{"row2", "row3", "row1"}));
    auto spokesAfterPolygons = [] {
        int lastPolygon = 0, firstSpoke = 0;
        for (int32_t i = 1; i <= chartScene.count(); ++i) {
            const ScenePrimitive &p = chartScene.at(i);
            if (p.kind == kPrimPoly && isSeriesElement(p.elementId)) lastPolygon = i;
            if (p.kind == kPrimLine && p.elementId == kAxisY && !firstSpoke) firstSpoke = i;
        }
        return firstSpoke > lastPolygon;
    };
    EXPECT_TRUE(spokesAfterPolygons());
    reset();
    chart.axis(kAxisY).scaleMode = 0;
    ASSERT_EQ(draw(kSpecialRadarLines), 1);
    EXPECT_FALSE(spokesAfterPolygons());
}

// Column names sit at 1.2 radii: centred on a spoke that runs up, starting
// at one that runs east, ending at one that runs west.
TEST_F(Radar, ColumnNamesStandOffTheSpokeEnds) {
    columns({{1}, {1}, {1}, {1}});
    chart.startAngle = 900;
    ASSERT_EQ(draw(kSpecialRadarLines), 1);
    const double Mx = 7.5 * 600, R = 3.0 * 600;
    std::vector<const ScenePrimitive *> names;
    for (const ScenePrimitive &p : chartScene.list)
        if (p.kind == kPrimText && p.elementId == kAxisY) names.push_back(&p);
    ASSERT_EQ(names.size(), 4u);
    auto left = [](const ScenePrimitive *p) { return p->points[0].x; };
    auto width = [](const ScenePrimitive *p) { return p->points[2].x - p->points[0].x; };
    EXPECT_NEAR(left(names[0]) + width(names[0]) / 2.0, Mx, 3);  // north: centred
    EXPECT_NEAR(left(names[1]) + width(names[1]), Mx - 1.2 * R, 3);  // west: ends at the label point
    EXPECT_NEAR(left(names[3]), Mx + 1.2 * R, 3);                    // east: starts there
}

// With the value axis shown, the filled variant rings every tick of it and
// the axis runs up from the inner ring; the radius is its length again
// after the drawing.
TEST_F(Radar, TheValueAxisRingsEveryTick) {
    columns({{1, 2}, {3, 4}, {5, 6}});
    ASSERT_EQ(draw(kSpecialRadarFilled), 1);
    EXPECT_EQ(chart.displaySwitches[1], 0);  // a new radar starts without it
    chart.displaySwitches[1] = 1;
    reset();
    ASSERT_EQ(draw(kSpecialRadarFilled), 1);
    const ChartAxis &ay = chart.axis(kAxisY);
    ASSERT_GE(ay.tickCount(), 2);
    int rings = 0, axisLines = 0;
    const int16_t cx = toPlotUnits(4.5 + 3.0), cy = toPlotUnits(5.5 + 3.0);
    for (const ScenePrimitive &p : chartScene.list) {
        if (p.kind == kPrimArc && p.elementId == frameElementOf(kAxisY) && p.points[0].x == cx && p.points[0].y == cy)
            ++rings;
        if (p.kind == kPrimLine && p.elementId == kAxisY && p.points[0].x == p.points[1].x && p.points[0].x == cx &&
            std::min(p.points[0].y, p.points[1].y) == toPlotUnits(8.5 + 0.8))
            ++axisLines;
    }
    EXPECT_EQ(rings, ay.tickCount() + 2);  // the ticks', the inner ring and the frame
    EXPECT_EQ(axisLines, 1);
    EXPECT_DOUBLE_EQ(ay.length, 3.0);
    EXPECT_DOUBLE_EQ(ay.placement[0], 4.5);
}

// A failed step is not passed off as a chart drawn.
TEST_F(Radar, AFailedStepIsNoSuccess) {
    columns({{1}, {1}, {1}});
    chartOutOfMemory = 1;
    EXPECT_EQ(draw(kSpecialRadarLines), 0);
}

}  // namespace
