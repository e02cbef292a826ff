// Ribbons and stacked areas in the chart scene: the mitred corner of a
// thick ribbon, the faces of every band, what is cut and refused, and the
// data and axes as they were after drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/chart/chartdef.h"
#include "app/plot/chartids.h"
#include "app/plot/chartscene.h"
#include "app/plot/plothelp.h"
#include "app/plot/scenepass.h"
#include "app/plot/scenewrite.h"
#include "app/render2d/bandchart.h"
#include "app/render3d/areapaint.h"
#include "app/render3d/renderers3d.h"
#include "app/render3d/ribbonpaint.h"
#include "tests/support/scene_fixture.h"
#include "tests/app/render2d/box_walls.h"

namespace {

constexpr double M = kChartMissing;

class Bands : public testsupport::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        installRenderers3d();
        chart.kind = kKindLine;
        chart.subkind = kLineStackedAreas;
    }
    int16_t draw(int16_t subkind) {
        chart.subkind = subkind;
        const int16_t mode = subkind == kLineRibbons        ? kBandRibbons
                             : subkind == kLineThinRibbons  ? kBandCurtains
                             : subkind == kLineStackedAreas ? kBandAreas
                                                            : kBandFlatAreas;
        return drawRibbonOrAreaChart(&chart, mode);
    }
    // The faces (quads and polygons) of each series, by series number.
    static std::map<int32_t, std::vector<const ScenePrimitive *>> faces() {
        std::map<int32_t, std::vector<const ScenePrimitive *>> m;
        for (const ScenePrimitive &p : chartScene.list)
            if ((p.kind == kPrimQuad || p.kind == kPrimPoly) && isSeriesElement(p.elementId))
                m[seriesIndexOf(p.elementId) + 1].push_back(&p);
        return m;
    }
    static int16_t highest(const std::vector<const ScenePrimitive *> &v) {
        int16_t y = -32767;
        for (const ScenePrimitive *p : v)
            for (const ScenePoint &q : p->points) y = std::max(y, q.y);
        return y;
    }
};

TEST(OffsetLinesMeet, Corners) {
    const double d = 0.5, r2 = std::sqrt(2.0);
    struct Case {
        const char *name;
        BandPoint p0, p1, p2, previous;
        int16_t result;
        BandPoint corner;
    } cases[] = {
        // the roof of a V: the two offset lines meet straight above the apex
        {"apex", {0, 0}, {1, 1}, {2, 0}, {}, 1, {1, 1 + d * r2}},
        {"two horizontal segments", {0, 2}, {1, 2}, {3, 2}, {}, 1, {1, 2 + d}},
        // collinear: the corner before moves on by the first segment's step
        {"collinear", {0, 0}, {1, 1}, {2, 2}, {-0.3, 0.4}, 1, {0.7, 1.4}},
        // the first point of a ribbon: square to the first segment
        {"start", {0, 0}, {0, 0}, {1, 1}, {}, 1, {-d / r2, d / r2}},
        {"end", {0, 0}, {1, 1}, {1, 1}, {}, 1, {1 - d / r2, 1 + d / r2}},
        {"both vertical", {1, 0}, {1, 1}, {1, 2}, {}, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BandPoint out = c.previous;
        ASSERT_EQ(offsetLinesMeet(c.p0, c.p1, c.p2, d, &out), c.result);
        if (!c.result) continue;
        EXPECT_NEAR(out.x, c.corner.x, 1e-9);
        EXPECT_NEAR(out.y, c.corner.y, 1e-9);
    }
}

// The stacked slabs: one roof and one front face per band and segment, end
// faces at both ends; a column of zeros adds nothing; a band above the Y
// maximum is cut at the top of the axis.
TEST_F(Bands, StackedSlabsHaveAFaceForEveryBandAndSegment) {
    columns({{kRoleY, {1, 2, 3, 2}}, {kRoleY, {0, 0, 0, 0}}, {kRoleY, {2, 1, 2, 1}}});
    ASSERT_EQ(draw(kLineStackedAreas), 1);
    auto f = faces();
    EXPECT_EQ(f.count(2), 0u) << "the column of zeros";
    ASSERT_EQ(f[1].size(), 3u * 2 + 2);  // roof and front of three segments, two end faces
    ASSERT_EQ(f[3].size(), 3u * 2 + 2);
    const int16_t top = toPlotUnits(chart.axis(kAxisY).placement[1] + chart.axis(kAxisY).length);
    EXPECT_LE(highest(f[3]), top);

    // A maximum below the sums: every top is cut at the axis's end.
    reset();
    chart.rescaleRequest = 0;
    chart.axis(kAxisY).maximum = 2;
    chart.dataReplaced = 0;
    chart.lastKind = chart.kind;
    chart.lastSubkind = chart.subkind;
    ASSERT_EQ(draw(kLineStackedAreas), 1);
    f = faces();
    EXPECT_EQ(highest(f[3]), top);
    EXPECT_EQ(highest(f[1]), top);
}

// Flat areas: one front face per band and segment, nothing in depth.
TEST_F(Bands, FlatAreasHaveOnlyFrontFaces) {
    columns({{kRoleY, {1, 2, 3, 2}}, {kRoleY, {2, 1, 2, 1}}});
    ASSERT_EQ(draw(kLineFlatAreas), 1);
    const auto f = faces();
    ASSERT_EQ(f.size(), 2u);
    for (const auto &[series, v] : f) {
        ASSERT_EQ(v.size(), 3u) << series;
        for (const ScenePrimitive *p : v)
            for (const ScenePoint &q : p->points) EXPECT_EQ(q.z, v.front()->points.front().z) << series;
    }
}

// Whatever the chart refuses or does, the data leave as they came in: the
// roles (a right X column stays one), the values after percentages, and the
// category axis's length and range.
TEST_F(Bands, DataAndAxisLeaveAsTheyCame) {
    struct Case {
        const char *name;
        int16_t subkind;
        std::vector<std::pair<int16_t, std::vector<double>>> cols;
        int16_t percent, result;
    } cases[] = {
        {"percent areas", kLineStackedAreas, {{kRoleY, {1, 0, 3}}, {kRoleY2, {3, 0, 1}}}, 1, 1},
        {"areas with a right X", kLineFlatAreas, {{kRoleX2, {1, 2, 3}}, {kRoleY, {1, 2, 3}}}, 0, 1},
        {"missing value", kLineStackedAreas, {{kRoleY, {1, M, 3}}, {kRoleY2, {3, 2, 1}}}, 0, 0},
        {"negative value", kLineFlatAreas, {{kRoleY2, {1, -2, 3}}, {kRoleY, {3, 2, 1}}}, 0, 0},
        {"two X columns", kLineStackedAreas, {{kRoleX, {1, 2, 3}}, {kRoleX2, {1, 2, 3}}, {kRoleY, {1, 2, 3}}}, 0, 0},
        {"ribbons", kLineRibbons, {{kRoleY, {1, 2, 3}}, {kRoleY2, {3, 2, 1}}}, 0, 1},
        // The range of a column without values cannot be had: the drawing
        // stops, and says so instead of passing the axes off as the chart.
        {"an empty column", kLineRibbons, {{kRoleY, {1, 2, 3}}, {kRoleY, {M, M, M}}}, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        initChartDef(&chart);
        chart.kind = kKindLine;
        chart.ownerWindow = window_;
        columns(c.cols);
        chart.percentValues = c.percent;
        const ChartData before = chart.data;
        const ChartAxis x = chart.axis(kAxisX);
        drawwintest::boxes().clear();
        EXPECT_EQ(draw(c.subkind), c.result);
        EXPECT_EQ(chart.data.values, before.values);
        if (c.result == 0) EXPECT_EQ(drawwintest::boxes().size(), 1u);
        if (c.result == 1 && c.cols.front().first != kRoleX2) {
            EXPECT_EQ(chart.axis(kAxisX).length, x.length);
            EXPECT_EQ(chart.axis(kAxisX).placement[0], x.placement[0]);
            EXPECT_EQ(chart.axis(kAxisX).minimum, 1);
            EXPECT_EQ(chart.axis(kAxisX).maximum, 3);
        }
    }
}

// Percentages: a row of zeros shows every series at an equal share.
TEST_F(Bands, PercentAreasShareARowOfZerosEqually) {
    columns({{kRoleY, {1, 0, 3}}, {kRoleY, {3, 0, 1}}});
    chart.percentValues = 1;
    ASSERT_EQ(draw(kLineFlatAreas), 1);
    const ChartAxis &y = chart.axis(kAxisY);
    EXPECT_EQ(y.minimum, 0);
    EXPECT_EQ(y.maximum, 100);
    // The first band's front face at row 2 (its right end in the first
    // segment) reaches half the axis.
    const auto f = faces();
    ASSERT_FALSE(f.at(1).empty());
    const ScenePrimitive &front = *f.at(1).front();
    const int16_t half = toPlotUnits(y.placement[1] + y.length / 2);
    EXPECT_NEAR(front.points[1].y, half, 1);
}

// Ribbons: the depth of the box from the series, gap and depth; the last
// column farthest back and first; a ribbon too tall for the page drawn thin
// while the others stay thick.
TEST_F(Bands, RibbonsStandOneBehindTheOther) {
    columns({{kRoleY, {1, 3, 2, 4}}, {kRoleY, {2, 1, 3, 2}}, {kRoleY, {0, 1e6, 0, 1e6}}});
    chart.widthOption = 0.3;
    ASSERT_EQ(draw(kLineRibbons), 1);
    // Drawn again with a Y range the third ribbon leaves.
    chart.lastKind = kKindLine;
    chart.lastSubkind = kLineRibbons;
    chart.dataReplaced = 0;
    chart.axis(kAxisY).minimum = 0;
    chart.axis(kAxisY).maximum = 5;
    reset();
    ASSERT_EQ(draw(kLineRibbons), 1);
    const double gap = chart.ribbonValue2, slab = chart.ribbonValue1;
    const ChartAxis &x = chart.axis(kAxisX);
    const double depth = -(3 * (gap + slab) + (x.gridLines ? gap : 0)) + (x.wallBox ? 0 : gap);
    EXPECT_NEAR(x.scaleExtra[2], x.placement[2] + depth, 1e-9);
    const auto f = faces();
    ASSERT_EQ(f.size(), 3u);
    // Thick: three faces a segment and two caps; the third ribbon swings off the page: one strip a segment.
    EXPECT_EQ(f.at(1).size(), 3u * 3 + 2);
    EXPECT_EQ(f.at(2).size(), 3u * 3 + 2);
    EXPECT_LE(f.at(3).size(), 3u);
    // Painted from the back: the third series' faces come first in the scene.
    EXPECT_LT(f.at(3).front(), f.at(1).front());
    EXPECT_LT(f.at(1).front()->points.front().z, 1);
    EXPECT_LT(f.at(3).front()->points.front().z, f.at(1).front()->points.front().z);
}

// A new chart of thick ribbons has a thickness; one the user sets to 0
// stays, and draws the ribbons thin.
TEST_F(Bands, NewThickRibbonsHaveAThicknessTheUserMayTakeAway) {
    columns({{kRoleY, {1, 3, 2, 4}}});
    ASSERT_EQ(chart.widthOption, 0.0);
    ASSERT_EQ(draw(kLineRibbons), 1);
    EXPECT_EQ(chart.widthOption, kRibbonThickness);
    EXPECT_EQ(faces().at(1).size(), 3u * 3 + 2);  // three faces a segment and two caps
    chart.lastKind = kKindLine;
    chart.lastSubkind = kLineRibbons;
    chart.widthOption = 0.0;
    reset();
    ASSERT_EQ(draw(kLineRibbons), 1);
    EXPECT_EQ(chart.widthOption, 0.0);
    EXPECT_EQ(faces().at(1).size(), 3u);  // one strip a segment
}

// The box of every kind in depth has its left and back walls, on the left
// or the right axis alone, and a grid the user turns on runs along them,
// not across the box to the legend; a reference line runs across the back wall.
TEST_F(Bands, TheGridRunsAlongTheWalls) {
    struct Case {
        int16_t subkind, role;
    } cases[] = {{kLineRibbons, kRoleY},    {kLineThinRibbons, kRoleY}, {kLineStackedAreas, kRoleY},
                 {kLineRibbons, kRoleY2},   {kLineThinRibbons, kRoleY2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.subkind << (c.role == kRoleY ? " left" : " right"));
        releaseChartData(&chart, 0);
        initChartDef(&chart);
        initSeriesStyles(&chart);
        chart.ownerWindow = window_;
        chart.kind = kKindLine;
        columns({{c.role, {1, 3, 2, 4}}, {c.role, {2, 1, 3, 2}}});
        chart.widthOption = 0.3;
        ASSERT_EQ(draw(c.subkind), 1);
        // Drawn again as the user set the grid and a reference line.
        ChartAxis &y = chart.axis(c.role == kRoleY ? kAxisY : kAxisY2);
        y.gridLines = 1;
        y.refLine1 = 2.5;  // centimetres up the page
        chart.lastKind = kKindLine;
        chart.lastSubkind = c.subkind;
        reset();
        ASSERT_EQ(draw(c.subkind), 1);
        const ChartAxis &x = chart.axis(kAxisX);
        const double thickness = c.subkind == kLineRibbons ? chart.widthOption : 0.0;
        const boxwalls::BoxWalls walls = boxwalls::boxWallsOf(
            toPlotUnits(x.placement[0] - thickness), toPlotUnits(x.placement[0] + x.length + thickness),
            toPlotUnits(x.scaleExtra[2]), {kAxisY, kAxisY2}, toPlotUnits(2.5));
        EXPECT_TRUE(walls.leftWall);
        EXPECT_TRUE(walls.backWall);
        EXPECT_GT(walls.gridLines, 0);
        EXPECT_EQ(walls.across, 0);
        EXPECT_TRUE(walls.referenceOnBack);
    }
}

// A curtain whose curve goes from +1 to -1 between two rows is split where
// it crosses zero: its front faces lie above zero before it and below after.
TEST_F(Bands, CurtainsSplitWhereTheCurveCrossesZero) {
    columns({{kRoleY, {1, -1}}});
    ASSERT_EQ(draw(kLineThinRibbons), 1);
    const ChartAxis &y = chart.axis(kAxisY);
    const int16_t zero = toPlotUnits((0 - y.minimum) * y.length / (y.maximum - y.minimum) + y.placement[1]);
    std::vector<const ScenePrimitive *> fronts;
    const auto f = faces();
    for (const ScenePrimitive *p : f.at(1)) {
        bool flat = true;
        for (const ScenePoint &q : p->points) flat = flat && q.z == p->points.front().z;
        if (flat) fronts.push_back(p);
    }
    ASSERT_EQ(fronts.size(), 2u);
    for (const ScenePoint &q : fronts[0]->points) EXPECT_GE(q.y, zero);
    for (const ScenePoint &q : fronts[1]->points) EXPECT_LE(q.y, zero);
}

}  // namespace
