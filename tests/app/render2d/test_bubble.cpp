// The bubble chart: bubble sizes by area and by diameter, the axes fitted
// around the bubbles (also on logarithmic axes), the rows it leaves out and
// the size legend, into the chart scene.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "app/render2d/bubble.h"
#include "tests/support/scene_fixture.h"

namespace {

constexpr double M = kChartMissing;

class Bubbles : public testsupport::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        chart.kind = kKindSpecial;
        chart.subkind = kSpecialBubble;
    }
    void columns(const testsupport::ChartColumns &cols) {
        testsupport::fillColumns(chart, cols, "C", "R");
        ASSERT_EQ(sizeElementTables(&chart), 1);
    }
    // The bubbles in drawing order: centre and radius in plot units.
    static std::vector<std::pair<ScenePoint, int16_t>> circles() {
        std::vector<std::pair<ScenePoint, int16_t>> v;
        for (const ScenePrimitive &p : chartScene.list)
            if (p.kind == kPrimArc && isSeriesElement(p.elementId)) v.emplace_back(p.points[0], p.attribute);
        return v;
    }
};

TEST_F(Bubbles, SizesGrowByAreaOrByDiameter) {
    columns({{kRoleX, {1, 2, 3}}, {kRoleY, {1, 2, 3}}, {kRoleZ, {1, 4, 9}}});
    ASSERT_EQ(drawBubbleChart(&chart), 1) << firstBox();
    EXPECT_EQ(chart.surfaceOption, 1);  // by area on the first drawing
    EXPECT_EQ(chart.axis(kAxisZ).minimum, 0);
    auto c = circles();
    ASSERT_EQ(c.size(), 3u);
    EXPECT_NEAR(c[1].second, 2.0 * c[0].second, 2.0);
    EXPECT_NEAR(c[2].second, 3.0 * c[0].second, 2.0);
    // The largest is 1.5 cm across.
    EXPECT_NEAR(c[2].second, toPlotUnits(0.75), 2.0);
    reset();
    chart.surfaceOption = 0;
    ASSERT_EQ(drawBubbleChart(&chart), 1);
    c = circles();
    ASSERT_EQ(c.size(), 3u);
    EXPECT_NEAR(c[1].second, 4.0 * c[0].second, 2.0);
    EXPECT_NEAR(c[2].second, 9.0 * c[0].second, 2.0);
}

TEST_F(Bubbles, NegativeSizesEndTheRangeAtZeroAndAreSizedByDiameter) {
    columns({{kRoleX, {1, 2, 3}}, {kRoleY, {1, 2, 3}}, {kRoleZ, {-1, -4, -9}}});
    ASSERT_EQ(drawBubbleChart(&chart), 1) << firstBox();
    EXPECT_EQ(chart.axis(kAxisZ).maximum, 0);
    EXPECT_EQ(chart.axis(kAxisZ).minimum, -9);
    EXPECT_EQ(chart.surfaceOption, 0);
    const auto c = circles();
    ASSERT_EQ(c.size(), 2u);  // the bubble of the least size has none
    EXPECT_NEAR(c[0].second, 8.0 / 5.0 * c[1].second, 2.0);
}

// The axes are fitted so that every bubble, with a fifth more room, lies
// inside the plot: on linear axes and on logarithmic ones, whose ranges are
// fitted in their logarithms.
TEST_F(Bubbles, TheAxesAreFittedAroundTheBubbles) {
    for (int16_t logarithmic : {int16_t{0}, int16_t{1}}) {
        SCOPED_TRACE(logarithmic);
        reset();
        initChartDef(&chart);
        initSeriesStyles(&chart);
        chart.kind = kKindSpecial;
        chart.subkind = kSpecialBubble;
        columns({{kRoleX, {1, 10, 100, 1000}}, {kRoleY, {1, 10, 100, 1000}}, {kRoleZ, {1, 1, 1, 8}}});
        chart.axis(kAxisX).logarithmic = chart.axis(kAxisY).logarithmic = logarithmic;
        chart.axis(kAxisX).logKind = chart.axis(kAxisY).logKind = kLogBase10;
        chart.seriesLineStyle[1][0] = 300;
        chart.axis(kAxisX).scaleMode = kAxisX;  // not the first drawing: the size stays
        chart.axis(kAxisY).scaleMode = 0;
        ASSERT_EQ(drawBubbleChart(&chart), 1) << firstBox();
        const ChartAxis &ax = chart.axis(kAxisX), &ay = chart.axis(kAxisY);
        EXPECT_LT(ax.minimum, 1);
        EXPECT_GT(ax.maximum, 1000);
        EXPECT_LT(ay.minimum, 1);
        EXPECT_GT(ay.maximum, 1000);
        const auto c = circles();
        ASSERT_EQ(c.size(), 4u);
        const int16_t left = toPlotUnits(ax.placement[0]), right = toPlotUnits(ax.placement[0] + ax.length);
        const int16_t bottom = toPlotUnits(ax.placement[1]), top = toPlotUnits(ax.placement[1] + ay.length);
        for (const auto &[p, r] : c) {
            EXPECT_GE(p.x - r, left - 1);
            EXPECT_LE(p.x + r, right + 1);
            EXPECT_GE(p.y - r, bottom - 1);
            EXPECT_LE(p.y + r, top + 1);
        }
    }
}

// Rows without all three values, or outside the plot, get no bubble; the
// bubbles are numbered as drawn and the labels follow their bubbles.
TEST_F(Bubbles, OnlyCompleteRowsInsideThePlotAreDrawnAndNumbered) {
    columns({{kRoleX, {1, 2, M, 4, 5}}, {kRoleY, {1, 2, 3, 4, 5}}, {kRoleZ, {1, M, 1, 2, 3}}});
    ASSERT_EQ(drawBubbleChart(&chart), 1) << firstBox();
    std::vector<int32_t> ids;
    for (const ScenePrimitive &p : chartScene.list)
        if (p.kind == kPrimArc && isSeriesElement(p.elementId)) ids.push_back(p.elementId);
    EXPECT_EQ(ids, (std::vector<int32_t>{seriesElementId(1, 0), seriesElementId(2, 0), seriesElementId(3, 0)}));
    const std::vector<std::string> t = texts();
    for (const char *shown : {"R1", "R4", "R5"}) EXPECT_NE(std::find(t.begin(), t.end(), shown), t.end()) << shown;
    for (const char *left : {"R2", "R3"}) EXPECT_EQ(std::find(t.begin(), t.end(), left), t.end()) << left;
    // The size legend names the size column.
    EXPECT_NE(std::find(t.begin(), t.end(), "Bubble area by"), t.end());
    EXPECT_NE(std::find(t.begin(), t.end(), "C3"), t.end());
    // A narrower X range leaves the bubbles beyond it out.
    reset();
    chart.axis(kAxisX).minimum = 0;
    chart.axis(kAxisX).maximum = 3;
    chart.axis(kAxisY).scaleMode = kAxisY;
    ASSERT_EQ(drawBubbleChart(&chart), 1);
    EXPECT_EQ(circles().size(), 1u);
}

TEST_F(Bubbles, OneXOneYAndOneZColumnAreNeeded) {
    for (auto cols : {std::vector<std::pair<int16_t, std::vector<double>>>{{kRoleX, {1, 2}}, {kRoleY, {1, 2}}},
                      {{kRoleX, {1, 2}}, {kRoleY, {1, 2}}, {kRoleY, {1, 2}}, {kRoleZ, {1, 2}}}}) {
        reset();
        columns(cols);
        EXPECT_EQ(drawBubbleChart(&chart), 0);
        ASSERT_EQ(drawwintest::boxes().size(), 1u);
        EXPECT_NE(firstBox().find("one X and one Z column"), std::string::npos) << firstBox();
        EXPECT_TRUE(circles().empty());
    }
}

}  // namespace
