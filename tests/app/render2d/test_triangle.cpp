// The triangle diagram: where a row of three parts lies, which columns form
// a series, the grid along the three sides and what the renderer refuses,
// into the chart scene.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <tuple>
#include <string>
#include <utility>
#include <vector>

#include "app/chart/chartdef.h"
#include "app/plot/chartids.h"
#include "app/plot/chartscene.h"
#include "app/plot/plothelp.h"
#include "app/plot/scenepass.h"
#include "app/plot/scenewrite.h"
#include "app/render2d/triangle.h"
#include "tests/support/scene_fixture.h"

namespace {

constexpr double M = kChartMissing;
// The default base: left corner (4.5, 5.5) cm, side 9 cm, height 9 sin 60.
constexpr double kX0 = 4.5, kY0 = 5.5, kSide = 9.0, kHeight = 9.0 * 0.866025;

class Triangle : public testsupport::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        chart.kind = kKindSpecial;
        chart.subkind = kSpecialTriangle;
    }
    void columns(const testsupport::ChartColumns &cols) { testsupport::fillColumns(chart, cols, "C", "row"); }
    struct Marker {
        int32_t series;
        int16_t x, y;
    };
    static std::vector<Marker> markers() {
        std::vector<Marker> out;
        for (const ScenePrimitive &p : chartScene.list)
            if (p.kind == kPrimMarker && isSeriesElement(p.elementId))
                out.push_back({seriesIndexOf(p.elementId) + 1, p.points[0].x, p.points[0].y});
        return out;
    }
    static std::vector<const ScenePrimitive *> gridLines() {
        std::vector<const ScenePrimitive *> out;
        for (const ScenePrimitive &p : chartScene.list)
            if (p.kind == kPrimLine && isFrameElement(p.elementId)) out.push_back(&p);
        return out;
    }
};

// Hand-computed places of rows (X, left Y, right Y) in the default
// triangle: the corners, the centre, shares of sums other than 1 and a
// negative part with a positive sum.
TEST(TrianglePoint, PlacesRowsWhereTheirSharesPutThem) {
    struct Case {
        double x, y, y2, px, py;
    } cases[] = {
        {0, 0, 1, 9.0, 13.294225},        // top corner: the right-Y part
        {1, 0, 0, 13.5, 5.5},             // right corner: the X part
        {0, 1, 0, 4.5, 5.5},              // left corner: the Y part
        {1, 1, 1, 9.0, 8.098075},         // centre
        {5, 5, 5, 9.0, 8.098075},         // the same shares of another whole
        {2, 1, 1, 10.125, 7.44855625},    // half X, a quarter each of the others
        {30, 50, 20, 8.1, 7.058845},      // percentages
        {0, 1, 1, 6.75, 9.3971125},       // middle of the left side
        {-1, 1, 2, 4.5, 13.294225},       // negative part, sum 2: outside on the left
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.y) + " " + std::to_string(c.y2));
        double px = 0, py = 0;
        ASSERT_TRUE(trianglePoint(c.x, c.y, c.y2, kX0, kY0, kSide, &px, &py));
        EXPECT_NEAR(px, c.px, 1e-9);
        EXPECT_NEAR(py, c.py, 1e-9);
    }
    for (auto [x, y, y2] : {std::tuple{0.0, 0.0, 0.0}, std::tuple{1.0, -1.0, 0.0}, std::tuple{-2.0, 1.0, 0.0},
                            std::tuple{M, 1.0, 1.0}, std::tuple{1.0, M, 1.0}, std::tuple{1.0, 1.0, M}}) {
        double px = -7, py = -7;
        EXPECT_FALSE(trianglePoint(x, y, y2, kX0, kY0, kSide, &px, &py)) << x << " " << y << " " << y2;
        EXPECT_EQ(px, -7);
    }
}

TEST(TrianglePoint, TurnsPointsAboutACentreInPlotUnits) {
    int16_t x = 0, y = 0;
    rotatePoint2d(&x, &y, 100, 100, 100, 700, -30.0);  // 600 up, turned clockwise
    EXPECT_EQ(x, 400);
    EXPECT_EQ(y, 620);                                 // 100 + round(519.615)
    rotatePoint2d(&x, &y, 100, 100, 100, 700, 30.0);
    EXPECT_EQ(x, -200);
    EXPECT_EQ(y, 620);
    rotatePoint2d(&x, &y, 0, 0, 600, 0, 90.0);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 600);
}

// Every row becomes one marker where its shares put it; the rows on the
// corners are drawn like the others, rows without a whole are left out.
TEST_F(Triangle, DrawsOneMarkerPerRowWithAWhole) {
    columns({{kRoleX, {0, 1, 0, 1, 0, M, 30}}, {kRoleY, {0, 0, 1, 1, 0, 1, 50}}, {kRoleY2, {1, 0, 0, 1, 0, 1, 20}}});
    ASSERT_EQ(drawTriangleDiagram(&chart), 1);
    const std::vector<Marker> got = markers();
    const std::pair<double, double> want[] = {{9.0, 13.294225}, {13.5, 5.5}, {4.5, 5.5}, {9.0, 8.098075}, {8.1, 7.058845}};
    ASSERT_EQ(got.size(), std::size(want));
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].series, 1);
        EXPECT_NEAR(got[i].x, want[i].first * 600, 1.0) << i;
        EXPECT_NEAR(got[i].y, want[i].second * 600, 1.0) << i;
    }
    // The axes became the triangle's sides.
    const ChartAxis &ax = chart.axis(kAxisX), &l = chart.axis(kAxisY), &r = chart.axis(kAxisY2);
    EXPECT_EQ(ax.minimum, 0.0);
    EXPECT_EQ(ax.maximum, 100.0);
    EXPECT_EQ(l.minimum, 100.0);
    EXPECT_EQ(l.maximum, 0.0);
    EXPECT_DOUBLE_EQ(r.placement[0], kX0 + kSide);
    EXPECT_DOUBLE_EQ(l.length, kSide);
    EXPECT_DOUBLE_EQ(r.length, kSide);
    EXPECT_EQ(ax.titleText.value_or(""), "C1");
    EXPECT_EQ(l.titleText.value_or(""), "C2");
    EXPECT_EQ(r.titleText.value_or(""), "C3");
    EXPECT_EQ(chartOutOfMemory, 0);
}

// The grid lines of each side run across the triangle from side to side at
// every tick between the corners: none joins a corner to itself.
TEST_F(Triangle, GridLinesRunFromSideToSide) {
    columns({{kRoleX, {1}}, {kRoleY, {1}}, {kRoleY2, {1}}});
    ASSERT_EQ(drawTriangleDiagram(&chart), 1);
    const double x0 = kX0 * 600, y0 = kY0 * 600, L = kSide * 600, h = kHeight * 600;
    // Distance of a point to the nearest of the three sides.
    auto offSides = [&](double x, double y) {
        const double base = std::fabs(y - y0);
        const double leftSide = std::fabs(0.866025 * (x - x0) - 0.5 * (y - y0));
        const double rightSide = std::fabs(0.866025 * (x0 + L - x) - 0.5 * (y - y0));
        return std::min({base, leftSide, rightSide}) + (y < y0 - 2 || y > y0 + h + 2 ? 1e6 : 0);
    };
    int per[3] = {};
    for (const ScenePrimitive *p : gridLines()) {
        const ScenePoint &a = p->points[0], &b = p->points[1];
        EXPECT_GT(std::hypot(a.x - b.x, a.y - b.y), 100) << "a grid line of " << p->elementId << " has no length";
        EXPECT_LT(offSides(a.x, a.y), 3.0) << p->elementId;
        EXPECT_LT(offSides(b.x, b.y), 3.0) << p->elementId;
        const int32_t axis = axisOfFrame(p->elementId);
        per[axis == kAxisX ? 0 : axis == kAxisY ? 1 : 2]++;
    }
    // Ticks every 10 percent: 9 lines inside each side.
    EXPECT_EQ(per[0], 9);
    EXPECT_EQ(per[1], 9);
    EXPECT_EQ(per[2], 9);
}

// The first of each role form series 1 and the second of each series 2,
// whatever their order among the columns.
TEST_F(Triangle, TheKthColumnOfEachRoleFormTheKthSeries) {
    columns({{kRoleY2, {0}}, {kRoleX, {1}}, {kRoleY, {0}}, {kRoleY, {1}}, {kRoleX, {0}}, {kRoleY2, {0}}});
    EXPECT_EQ(nextColumnOfRole(0, kRoleY, &chart), 3);
    EXPECT_EQ(nextColumnOfRole(3, kRoleY, &chart), 4);
    EXPECT_EQ(nextColumnOfRole(4, kRoleY, &chart), 0);
    ASSERT_EQ(drawTriangleDiagram(&chart), 1);
    const std::vector<Marker> got = markers();
    ASSERT_EQ(got.size(), 2u);
    // Series 1: X 1 (column 2), Y 0, right Y 0: the right corner.
    EXPECT_EQ(got[0].series, 1);
    EXPECT_NEAR(got[0].x, (kX0 + kSide) * 600, 1.0);
    // Series 2: X 0, Y 1 (column 4), right Y 0: the left corner.
    EXPECT_EQ(got[1].series, 2);
    EXPECT_NEAR(got[1].x, kX0 * 600, 1.0);
    EXPECT_NEAR(got[1].y, kY0 * 600, 1.0);
}

TEST_F(Triangle, ColumnsThatDoNotFormTriplesAreRefused) {
    const std::vector<std::pair<int16_t, std::vector<double>>> cases[] = {
        {{kRoleX, {1}}, {kRoleY, {1}}},
        {{kRoleX, {1}}, {kRoleY, {1}}, {kRoleY2, {1}}, {kRoleY, {1}}},
        {{kRoleY, {1}}, {kRoleY2, {1}}},
    };
    for (const auto &cols : cases) {
        reset();
        drawwintest::boxes().clear();
        columns(cols);
        EXPECT_EQ(drawTriangleDiagram(&chart), 0);
        ASSERT_FALSE(drawwintest::boxes().empty());
        EXPECT_NE(drawwintest::boxes()[0].find("in threes"), std::string::npos) << drawwintest::boxes()[0];
        EXPECT_TRUE(markers().empty());
    }
}

// A step that ran out of memory is not passed off as a chart drawn.
TEST_F(Triangle, AFailedStepIsNoSuccess) {
    columns({{kRoleX, {1}}, {kRoleY, {1}}, {kRoleY2, {1}}});
    chartOutOfMemory = 1;
    EXPECT_EQ(drawTriangleDiagram(&chart), 0);
}

// Value labels of mode 1 become the row labels, one beside each marker.
TEST_F(Triangle, ValueLabelsAreTheRowLabels) {
    columns({{kRoleX, {1, 0}}, {kRoleY, {0, 1}}, {kRoleY2, {0, 0}}});
    chart.valueLabelStyle = 1;
    ASSERT_EQ(drawTriangleDiagram(&chart), 1);
    EXPECT_EQ(chart.valueLabelStyle, 2);
    std::vector<std::string> texts;
    for (const ScenePrimitive &p : chartScene.list)
        if (p.kind == kPrimText && isSeriesElement(p.elementId)) texts.push_back(p.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"row1", "row2"}));
}

}  // namespace
