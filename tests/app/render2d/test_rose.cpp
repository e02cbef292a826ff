// The rose diagram, into the chart scene: sector counts against
// hand-computed tables, the unit a first drawing takes, the radius axis over
// redrawings, what it refuses and the wedges it draws.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/chart/chartdef.h"
#include "app/plot/chartids.h"
#include "app/plot/chartscene.h"
#include "app/plot/plothelp.h"
#include "app/plot/polaraxes.h"
#include "app/plot/scenepass.h"
#include "app/plot/scenewrite.h"
#include "app/render2d/rose.h"
#include "tests/support/scene_fixture.h"

namespace {

constexpr double M = kChartMissing;
constexpr double kTwoPi = 6.283185307179586;

class Rose : public testsupport::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        chart.kind = kKindSpecial;
        chart.subkind = kSpecialRose;
    }
    void columns(const testsupport::ChartColumns &cols) { testsupport::fillColumns(chart, cols, ""); }
    // As the chart thread leaves a drawn chart.
    int16_t draw() {
        reset();
        const int16_t ok = drawRoseDiagram(&chart);
        if (ok) {
            chart.lastKind = chart.kind;
            chart.lastSubkind = chart.subkind;
        }
        return ok;
    }
    // The wedges' arcs: start and end in tenths, radius in plot units.
    static std::vector<std::tuple<int, int, int>> arcs() {
        std::vector<std::tuple<int, int, int>> v;
        for (const ScenePrimitive &p : chartScene.list)
            if (p.kind == kPrimArc && p.elementId == seriesElementId(1, 0))
                v.emplace_back(p.points[0].w, p.points[1].w, p.attribute);
        return v;
    }
};

TEST(RoseCounts, SectorsAgainstHandCountedTables) {
    struct Case {
        const char *name;
        std::vector<double> values;
        double full;
        int32_t n;
        bool axial;
        std::vector<uint32_t> counts;  // sectors 1..n
    } cases[] = {
        // a direction of a full circle, a negative one and a missing one are not counted
        {"degrees", {0, 19.99, 20, 359.99, 360, -1, M, 185}, 360, 18, false,
         {2, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1}},
        // 10 and 190 fall into the same sector; the circle is folded onto its first half
        {"axial", {10, 190, 100, 280, 359}, 360, 4, true, {2, 3, 0, 0}},
        {"radians", {0.1, 3.2, 6.2, 6.3}, kTwoPi, 4, false, {1, 0, 1, 1}},
        {"grads", {0, 99.9, 100, 399.9, 400}, 400, 4, false, {2, 1, 0, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ChartDef chart;
        ASSERT_TRUE(chart.data.allocate(static_cast<int32_t>(c.values.size()), 1));
        chart.data.rows[0][1] = kRoleY;
        for (size_t r = 0; r < c.values.size(); ++r) chart.data.rows[r + 1][1] = c.values[r];
        std::vector<uint32_t> counts;
        ASSERT_TRUE(countRoseSectors(&chart, 1, c.full, c.n, c.axial, &counts));
        EXPECT_EQ(std::vector<uint32_t>(counts.begin() + 1, counts.end()), c.counts);
    }
}

// A first drawing takes its unit and sector count from the largest value.
TEST_F(Rose, AFirstDrawingTakesTheUnitOfTheData) {
    struct Case {
        std::vector<double> values;
        int16_t unit, sectors;
        double full;
    } cases[] = {
        {{0.5, 6.0}, kAngleRadians, 18, kTwoPi},
        {{10, 359}, kAngleDegrees, 18, 360},
        {{10, 360}, kAngleGrads, 20, 400},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.unit);
        initChartDef(&chart);
        chart.kind = kKindSpecial;
        chart.subkind = kSpecialRose;
        columns({{kRoleY, c.values}});
        ASSERT_EQ(draw(), 1);
        EXPECT_EQ(chart.angleUnit, c.unit);
        EXPECT_EQ(chart.roseSettings[1], c.sectors);
        EXPECT_EQ(chart.axis(kAxisX).maximum, c.full);
        EXPECT_EQ(chart.axis(kAxisX).polarWords[kPolarUnit], c.unit);
    }
}

// 70,000 directions in one sector: the count and the radius axis hold them.
TEST_F(Rose, CountsBeyondSixteenBitsStayWhole) {
    columns({{kRoleY, std::vector<double>(70000, 5.0)}});
    ASSERT_EQ(draw(), 1);
    EXPECT_EQ(chart.axis(kAxisY).maximum, 70000.5);
    const auto a = arcs();
    ASSERT_EQ(a.size(), 1u);
    // The wedge reaches the rim less the half count of room.
    EXPECT_NEAR(std::get<2>(a[0]), toPlotUnits(chart.axis(kAxisY).length) * 70000 / 70000.5, 1);
}

// The radius axis runs from 0 to the largest count and half a count, and
// stays so however often the chart is drawn; a user's larger maximum stays.
TEST_F(Rose, TheRadiusAxisDoesNotGrowOverRedrawings) {
    columns({{kRoleY, {10, 15, 200}}});
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(draw(), 1) << i;
        EXPECT_EQ(chart.axis(kAxisY).maximum, 2.5) << i;
        EXPECT_EQ(chart.axis(kAxisY).minimum, 0.0) << i;
    }
    chart.axis(kAxisY).maximum = 7;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(draw(), 1);
        EXPECT_EQ(chart.axis(kAxisY).maximum, 7.0);
    }
    // New data with a larger count take the axis to it.
    columns({{kRoleY, std::vector<double>(9, 12.0)}});
    ASSERT_EQ(draw(), 1);
    EXPECT_EQ(chart.axis(kAxisY).maximum, 9.5);
    // Nothing counted: the axis from 0 to 1.5.
    initChartDef(&chart);
    chart.kind = kKindSpecial;
    chart.subkind = kSpecialRose;
    columns({{kRoleY, {-1, -2}}});
    ASSERT_EQ(draw(), 1);
    EXPECT_EQ(chart.axis(kAxisY).maximum, 1.5);
    EXPECT_TRUE(arcs().empty());
}

TEST_F(Rose, RefusedChartsSayWhyAndReportFailure) {
    struct Case {
        const char *name;
        std::vector<std::pair<int16_t, std::vector<double>>> cols;
        int16_t sectors;  // 0: as a first drawing sets it
        const char *says;
    } cases[] = {
        {"two Y columns", {{kRoleY, {1, 2}}, {kRoleY, {3, 4}}}, 0, "one column"},
        {"no Y column", {{kRoleX, {1, 2}}}, 0, "one column"},
        {"no valid value", {{kRoleY, {M, M}}}, 0, "too few values"},
        {"no sector", {{kRoleY, {1, 2}}}, -1, "at least one sector"},
        {"a negative sector count", {{kRoleY, {1, 2}}}, -5, "at least one sector"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        initChartDef(&chart);
        chart.kind = kKindSpecial;
        chart.subkind = kSpecialRose;
        columns(c.cols);
        if (c.sectors != 0) {
            // A chart drawn before, whose count was then set to nothing.
            ASSERT_EQ(draw(), 1);
            chart.roseSettings[1] = c.sectors == -1 ? 0 : c.sectors;
        }
        drawwintest::boxes().clear();
        EXPECT_EQ(draw(), 0);
        ASSERT_FALSE(drawwintest::boxes().empty());
        EXPECT_NE(drawwintest::boxes()[0].find(c.says), std::string::npos) << drawwintest::boxes()[0];
        EXPECT_TRUE(arcs().empty());
    }
    // Memory that ran out while the wedges were recorded fails the drawing.
    initChartDef(&chart);
    chart.kind = kKindSpecial;
    chart.subkind = kSpecialRose;
    columns({{kRoleY, {1, 2}}});
    reset();
    chartOutOfMemory = 1;
    EXPECT_EQ(drawRoseDiagram(&chart), 0);
    chartOutOfMemory = 0;
}

// Wedges clockwise from a turned start angle: sector k lies k sectors of
// 90 degrees clockwise from 30, its arc still from the smaller angle to the
// larger; in axial mode every wedge is drawn again opposite.
TEST_F(Rose, WedgesFollowStartAngleDirectionAndAxialMode) {
    columns({{kRoleY, {10, 100, 110, 200, 300}}});
    ASSERT_EQ(draw(), 1);
    chart.roseSettings[1] = 4;
    chart.startAngle = 300;
    chart.direction = -1;
    ASSERT_EQ(draw(), 1);
    const int16_t R = toPlotUnits(chart.axis(kAxisY).length);
    const double unit = R / chart.axis(kAxisY).maximum;
    std::vector<std::tuple<int, int, int>> want = {
        {3000, 300, int(1 * unit)},  // -60 .. 30
        {2100, 3000, int(2 * unit)},
        {1200, 2100, int(1 * unit)},
        {300, 1200, int(1 * unit)},
    };
    auto got = arcs();
    ASSERT_EQ(got.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(std::get<0>(got[i]), std::get<0>(want[i])) << i;
        EXPECT_EQ(std::get<1>(got[i]), std::get<1>(want[i])) << i;
        EXPECT_NEAR(std::get<2>(got[i]), std::get<2>(want[i]), 1) << i;
    }
    chart.roseSettings[0] = 1;  // axial
    chart.direction = 1;
    chart.startAngle = 0;
    ASSERT_EQ(draw(), 1);
    got = arcs();
    // 10, 100, 110, 200 - 180 = 20, 300 - 180 = 120: sectors of 90 of the half circle
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0], std::make_tuple(0, 900, std::get<2>(got[0])));
    EXPECT_EQ(got[1], std::make_tuple(1800, 2700, std::get<2>(got[0])));
    EXPECT_EQ(got[2], std::make_tuple(900, 1800, std::get<2>(got[2])));
    EXPECT_EQ(got[3], std::make_tuple(2700, 3600, std::get<2>(got[2])));
}

}  // namespace
