// The bar chart renderer: the slot layout of the category axis, what it
// refuses, the base value, the order of reversed rows and the prism tables,
// into the chart scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/chart/chartdef.h"
#include "app/plot/chartids.h"
#include "app/plot/chartscene.h"
#include "app/plot/plothelp.h"
#include "app/plot/scenedraw.h"
#include "app/plot/scenepass.h"
#include "app/plot/scenewrite.h"
#include "app/render2d/barchart.h"
#include "app/render2d/columnstats.h"
#include "app/render2d/depthcolumns.h"
#include "tests/support/scene_fixture.h"

namespace {

constexpr double M = kChartMissing;

class BarChart : public testsupport::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        chart.kind = kKindBar;
        chart.subkind = kBarFlat;
    }
    // A chart as the command makes it, before its first layout.
    void newChart(int16_t subkind) {
        initChartDef(&chart);
        initSeriesStyles(&chart);
        chart.ownerWindow = window_;
        chart.kind = kKindBar;
        chart.subkind = subkind;
    }
    int16_t draw(int16_t errors, int16_t fromBase, int16_t threeD) {
        chart.subkind = threeD ? (fromBase ? kBarPrismsFromBase : kBarPrisms) : (fromBase ? kBarFlatFromBase : kBarFlat);
        return drawXyBarChart(&chart, errors, fromBase, threeD);
    }
    // The lower left corner x and the height of the flat bars, in plot units.
    static std::vector<std::pair<int16_t, int16_t>> rects() {
        std::vector<std::pair<int16_t, int16_t>> v;
        for (const ScenePrimitive &p : chartScene.list)
            if (p.kind == kPrimQuad && isSeriesElement(p.elementId))
                v.emplace_back(p.points[3].x, static_cast<int16_t>(p.points[1].y - p.points[0].y));
        return v;
    }
};

TEST_F(BarChart, SlotLayout) {
    struct Case {
        int32_t rows;
        double barsPerSlot, widthPercent, length;
        bool first;
        double slot, barWidth, gap, percentAfter;
        int16_t edgesAfter;
    } cases[] = {
        // two rows, one column, first layout: the axis halves, slot = the rest
        {2, 1, 50, 9.0, true, 4.5, 3.375, 1.125, 75, 1},
        {3, 1, 0.1, 40.0, false, 20.0, 0.06, 19.94, 0.3, 1},  // 0.1 % used as 0.3 %
        {3, 2, 150, 4.0, false, 2.0, 1.0, 0.0, 100, 1},      // 150 % used as 100 %
        // many columns in a narrow plot: the bars touch, edges go on the first layout
        {2, 400, 75, 9.0, true, 4.5, 4.5 / 400, 0.0, 100, 0},
        {2, 400, 75, 9.0, false, 9.0, 9.0 / 400, 0.0, 100, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rows * 1000 + c.barsPerSlot);
        ASSERT_TRUE(chart.data.allocate(c.rows, 1));
        ChartAxis &ax = chart.axis(kAxisX);
        ax.length = c.length;
        ax.placement[0] = 2.0;
        ax.scaleMode = c.first ? 0 : 1;
        chart.barProportion1 = chart.barProportion2 = c.widthPercent;
        chart.filled = 1;
        const BarSlots s = layOutBarSlots(&chart, 1, c.rows, c.barsPerSlot, c.first);
        EXPECT_NEAR(s.slot, c.slot, 1e-9);
        EXPECT_NEAR(s.barWidth, c.barWidth, 1e-9);
        EXPECT_NEAR(s.gap, c.gap, 1e-9);
        EXPECT_DOUBLE_EQ(chart.barProportion1, c.percentAfter);
        EXPECT_EQ(chart.filled, c.edgesAfter);
        EXPECT_EQ(ax.scaleMode, 1);
        // the origin stands at the left edge of the first slot
        const double centre = c.first ? 2.0 + c.length / c.rows / 2 : 2.0;
        EXPECT_NEAR(ax.placement[0], centre - s.barWidth / 2 - s.gap / 2, 1e-9);
        EXPECT_NEAR(s.plotWidth, ax.length + s.gap + s.barWidth * c.barsPerSlot, 1e-9);
    }
}

TEST_F(BarChart, RefusedChartsSayWhyAndReportFailure) {
    struct Case {
        const char *name;
        std::vector<std::pair<int16_t, std::vector<double>>> cols;
        int16_t subkind, errors;
        const char *says;
    } cases[] = {
        {"a Y column of one value", {{kRoleY, {1, 2}}, {kRoleY, {3, M}}}, kBarFlat, 0, "too few data"},
        {"no Y column", {{kRoleX, {1, 2}}}, kBarFlat, 0, "too few data"},
        {"three columns of floating bars", {{kRoleY, {1, 2}}, {kRoleY, {3, 4}}, {kRoleY, {5, 6}}}, kBarFloating, 0,
         "pairs of Y"},
        {"an error column short", {{kRoleY, {1, 2}}, {kRoleY, {3, 4}}, {kRoleDev, {1, 1}}}, kBarFlat, 1,
         "error column"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        drawwintest::boxes().clear();
        columns(c.cols);
        chart.subkind = c.subkind;
        EXPECT_EQ(drawXyBarChart(&chart, c.errors, c.subkind == kBarFloating, 0), 0);
        ASSERT_FALSE(drawwintest::boxes().empty());
        EXPECT_NE(drawwintest::boxes()[0].find(c.says), std::string::npos) << drawwintest::boxes()[0];
        EXPECT_TRUE(rects().empty());
    }
}

// From the base value with a left column of mean 2 and a right one of mean 4.
TEST_F(BarChart, TheBaseValueIsTheMeanOfBothSidesAndTheAxesShareARange) {
    columns({{kRoleY, {1, 3}}, {kRoleY2, {2, 6}}});
    ASSERT_EQ(draw(0, 1, 0), 1) << (drawwintest::boxes().empty() ? "" : drawwintest::boxes()[0]);
    EXPECT_DOUBLE_EQ(chart.barValue, 3.0);
    EXPECT_EQ(chart.axis(kAxisY).minimum, chart.axis(kAxisY2).minimum);
    EXPECT_EQ(chart.axis(kAxisY).maximum, chart.axis(kAxisY2).maximum);
    EXPECT_EQ(rects().size(), 3u);  // the bar of 3 has no height
}

TEST_F(BarChart, ReversedRowsAreDrawnLastRowFirstAndTheAlikeSubkindDrawsTheSame) {
    columns({{kRoleY, {1, 2, 3, 4}}});
    ASSERT_EQ(draw(1, 0, 0), 1);
    const std::vector<std::pair<int16_t, int16_t>> upright = rects();
    ASSERT_EQ(upright.size(), 4u);
    for (size_t i = 1; i < 4; ++i) {
        EXPECT_GT(upright[i].first, upright[i - 1].first);
        EXPECT_GT(upright[i].second, upright[i - 1].second);
    }
    // The alike subkind: the same bars.
    const std::vector<ScenePrimitive> before = chartScene.list;
    reset();
    chart.subkind = kBarFlatAlike;
    ASSERT_EQ(drawXyBarChart(&chart, 1, 0, 0), 1);
    std::vector<std::pair<int16_t, int16_t>> alike = rects();
    EXPECT_EQ(alike, upright);
    // A range from 4 down to 1: the last row stands first.
    reset();
    chart.axis(kAxisX).minimum = 4;
    chart.axis(kAxisX).maximum = 1;
    ASSERT_EQ(draw(1, 0, 0), 1);
    const std::vector<std::pair<int16_t, int16_t>> reversed = rects();
    ASSERT_EQ(reversed.size(), 4u);
    EXPECT_EQ(reversed[0].second, upright[3].second);
    EXPECT_EQ(reversed[3].second, upright[0].second);
    EXPECT_EQ(reversed[0].first, upright[0].first);
}

// The prism's cross-section holds as many corners as the chart has sides,
// however many that is.
TEST_F(BarChart, PrismsHaveEverySideTheChartAsksFor) {
    columns({{kRoleY, {1, 2}}, {kRoleY, {3, 4}}});
    for (int16_t sides : {int16_t{3}, int16_t{64}, int16_t{200}}) {
        SCOPED_TRACE(sides);
        reset();
        chart.polygonSides = sides;
        chart.columnShape = 0;
        ASSERT_EQ(draw(0, 0, 1), 1);
        int32_t walls = 0;
        for (const ScenePrimitive &p : chartScene.list)
            if (p.kind == kPrimPoly && isSeriesElement(p.elementId)) ++walls;
        EXPECT_EQ(walls, 4 * (sides + 1));  // four prisms of their walls and a top
    }
}

// Percent bars: each value as its share of the row's total.
TEST_F(BarChart, PercentBarsShowEachValuesShareOfItsRow) {
    columns({{kRoleY, {1, 6}}, {kRoleY, {3, 2}}});
    chart.percentValues = 1;
    ASSERT_EQ(draw(0, 0, 0), 1);
    const ChartAxis &ay = chart.axis(kAxisY);
    const double perUnit = ay.length / (ay.maximum - ay.minimum) * 600;
    const double shares[] = {25, 75, 75, 25};
    const std::vector<std::pair<int16_t, int16_t>> got = rects();
    ASSERT_EQ(got.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(got[i].second, (shares[i] - ay.minimum) * perUnit, 1.0) << i;
}

// Lying bars: the category axis's title stands left of the category
// names, and a framed chart gets its frame around the plot as drawn.
TEST_F(BarChart, HorizontalBarsHaveTheirCategoryTitleAndFrame) {
    columns({{kRoleY, {1, 2, 3}}, {kRoleY, {3, 2, 1}}});
    chart.data.rowLabels[1] = "First";
    chart.kindOption = 1;
    chart.axis(kAxisX).titleText = "Rows";
    chart.displaySwitches[5] = 1;
    ASSERT_EQ(draw(0, 0, 0), 1);
    const ChartAxis &ax = chart.axis(kAxisX), &ay = chart.axis(kAxisY);
    const ScenePrimitive *title = nullptr, *name = nullptr, *frame = nullptr;
    for (const ScenePrimitive &p : chartScene.list) {
        if (p.kind == kPrimText && p.text == "Rows") title = &p;
        if (p.kind == kPrimText && p.text == "First") name = &p;
        if (p.kind == kPrimPoly && p.elementId == frameElementOf(kAxisZ)) frame = &p;
    }
    ASSERT_NE(title, nullptr);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(title->elementId, axisTitleElementOf(kAxisX));
    EXPECT_LT(title->points[0].x, name->points[0].x);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->pointCount(), 5);
    int16_t lo = 32000, hi = -32000, bottom = 32000, top = -32000;
    for (const ScenePoint &q : frame->points) {
        lo = std::min(lo, q.x);
        hi = std::max(hi, q.x);
        bottom = std::min(bottom, q.y);
        top = std::max(top, q.y);
    }
    EXPECT_EQ(frame->points.front().x, frame->points.back().x);
    EXPECT_EQ(frame->points.front().y, frame->points.back().y);
    // Across the value axis, and along the rows' slots.
    EXPECT_NEAR(hi - lo, ay.length * kPlotUnitsPerCm, 2.0);
    EXPECT_LT(bottom, toPlotUnits(ax.placement[0]));
    EXPECT_GT(top - bottom, ax.length * kPlotUnitsPerCm);
    EXPECT_GT(lo, name->points[0].x);  // right of the category names
}

// Series ids of the prism walls in scene order, one entry per prism.
std::vector<int32_t> prismSeries(int16_t sides) {
    std::vector<int32_t> v;
    int32_t walls = 0;
    for (const ScenePrimitive &p : chartScene.list) {
        if (p.kind != kPrimPoly || !isSeriesElement(p.elementId)) continue;
        if (walls++ % (sides + 1) == 0) v.push_back(seriesIndexOf(p.elementId) + 1);
    }
    return v;
}

// Three Y columns give three rows of columns one behind the other, painted
// from the back: the first column stands in front.
TEST_F(BarChart, DepthColumnsStandInRowsPaintedFromTheBack) {
    columns({{kRoleY, {1, 2, 3, 4}}, {kRoleY, {2, 3, 4, 5}}, {kRoleY, {3, 4, 5, 6}}});
    chart.subkind = kBarDepthColumns;
    chart.polygonSides = 4;
    ASSERT_EQ(drawColumnDepthChart(0, &chart), 1) << (drawwintest::boxes().empty() ? "" : drawwintest::boxes()[0]);
    const ChartAxis &az = chart.axis(kAxisZ);
    EXPECT_EQ(az.minimum, 1);
    EXPECT_EQ(az.maximum, 3);
    ASSERT_EQ(az.tickCount(), 2);
    EXPECT_GT(az.tickPositions[0], az.tickPositions[1]);  // from the front backwards
    const std::vector<int32_t> order = prismSeries(4);
    const std::vector<int32_t> want = {3, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1};
    EXPECT_EQ(order, want);
    // The front row stands nearest the viewer.
    int16_t frontZ = -32000, backZ = 32000;
    for (const ScenePrimitive &p : chartScene.list) {
        if (p.kind != kPrimPoly || p.points.empty()) continue;
        if (p.elementId == seriesElementId(1, 0)) frontZ = std::max(frontZ, p.points[0].z);
        if (p.elementId == seriesElementId(3, 0)) backZ = std::min(backZ, p.points[0].z);
    }
    EXPECT_GT(frontZ, backZ);
    // In perspective with the vanishing point among the columns, each column once.
    for (double eye : {-3.0, 0.0, 2.0, 9.0}) {
        reset();
        chart.projectionMode = 1;
        chart.viewpoint[0] = eye;
        setupSceneView(&chart);
        ASSERT_EQ(drawColumnDepthChart(0, &chart), 1);
        std::vector<int32_t> got = prismSeries(4);
        std::sort(got.begin(), got.end(), std::greater<>());
        EXPECT_EQ(got, want) << "eye " << eye;
    }
}

// Too few data are refused, also when value labels would be written.
TEST_F(BarChart, DepthColumnsRefuseTooFewDataWhateverTheLabels) {
    struct Case {
        std::vector<std::pair<int16_t, std::vector<double>>> cols;
    } cases[] = {{{{kRoleY, {4}}}}, {{{kRoleX, {1, 2}}}}};
    for (const Case &c : cases)
        for (int16_t labels : {int16_t{0}, int16_t{1}, int16_t{2}}) {
            SCOPED_TRACE(labels);
            reset();
            drawwintest::boxes().clear();
            columns(c.cols);
            chart.subkind = kBarDepthColumns;
            chart.valueLabelStyle = labels;
            chart.valueDecimals = 5;
            EXPECT_EQ(drawColumnDepthChart(0, &chart), 0);
            ASSERT_EQ(drawwintest::boxes().size(), 1u);
            EXPECT_NE(drawwintest::boxes()[0].find("too few data"), std::string::npos);
        }
}

TEST_F(BarChart, ADepthColumnBelowTheAxisMinimumIsLeftOut) {
    columns({{kRoleY, {1, 5, 2, 6}}, {kRoleY, {4, 1, 7, 3}}});
    chart.subkind = kBarDepthColumns;
    chart.polygonSides = 4;
    ASSERT_EQ(drawColumnDepthChart(0, &chart), 1);
    ASSERT_EQ(prismSeries(4).size(), 8u);
    reset();
    chart.axis(kAxisY).minimum = 2.5;
    ASSERT_EQ(drawColumnDepthChart(0, &chart), 1);
    EXPECT_EQ(prismSeries(4).size(), 5u);  // 1, 2 and 1 are below 2.5
}

}  // namespace

namespace {

struct NoTarget : ChartDrawingTarget {
    void createLine(ChartPagePoint, ChartPagePoint) override {}
    void createRect(ChartPagePoint, ChartPagePoint) override {}
    void createPolyline(const ChartPagePoint *, int32_t) override {}
    void createCurve(const ChartPagePoint *, const uint8_t *, int32_t) override {}
    void createText(ChartPagePoint, const std::string &) override {}
    void createMarker(ChartPagePoint) override {}
    void createArc(ChartPagePoint, int16_t, int16_t, int16_t, int16_t) override {}
    void createGroup(int32_t, int32_t, int32_t) override {}
};

// Prisms (walls and top, in scene order) with a face the scene pass kept.
int32_t prismsSeen(int16_t sides) {
    int32_t seen = 0, walls = 0;
    bool any = false;
    for (const ScenePrimitive &p : chartScene.list) {
        if (!isSeriesElement(p.elementId) || (p.kind != kPrimPoly && p.kind != kPrimHidden)) continue;
        any = any || p.kind == kPrimPoly;
        if (++walls % (sides + 1) == 0) {
            seen += any;
            any = false;
        }
    }
    return seen;
}

// Twenty series over a thousand categories: each bar is far narrower than
// a plot unit, yet every one must reach the drawing, flat or in 3D.
TEST_F(BarChart, BarsNarrowerThanAPlotUnitAreStillDrawn) {
    constexpr int32_t kRows = 1000, kCols = 20;
    testsupport::ChartColumns series(kCols);
    for (int32_t c = 0; c < kCols; ++c) {
        series[c].first = kRoleY;
        for (int32_t r = 1; r <= kRows; ++r) series[c].second.push_back(2.0 + (r * 7 + (c + 1) * 3) % 11);
    }
    struct Case {
        const char *view;
        int16_t angles[3], projection, lying, threeD = 1;
    } cases[] = {
        {"flat", {0, 0, 0}, 0, 0, 0},
        {"flat and lying", {0, 0, 0}, 0, 1, 0},
        {"perspective, straight on", {0, 0, 0}, 1, 0},
        {"turned and tilted", {20, 30, 0}, 0, 0},
        {"turned the other way in perspective", {15, -40, 0}, 1, 0},
        {"turned far round and steeply tilted", {60, 70, 0}, 0, 0},
        {"oblique", {0, 0, 0}, 3, 0},
        {"lying, in perspective", {0, 0, 0}, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.view);
        reset();
        newChart(kBarFlat);
        columns(series);
        chart.polygonSides = 4;
        chart.columnShape = 0;
        chart.kindOption = c.lying;
        for (int i = 0; i < 3; ++i) chart.viewAngles[i] = c.angles[i];
        chart.projectionMode = c.projection;
        setupSceneView(&chart);
        ASSERT_EQ(draw(0, 0, c.threeD), 1);
        if (!c.threeD) {
            EXPECT_EQ(rects().size(), static_cast<size_t>(kRows * kCols));
            continue;
        }
        ASSERT_EQ(prismSeries(4).size(), static_cast<size_t>(kRows * kCols));
        NoTarget none;
        renderScene(&chart, none);
        ASSERT_EQ(chartCoordOverflow, 0);
        EXPECT_EQ(prismsSeen(4), kRows * kCols);
    }
}

}  // namespace

namespace {

// Stacked bars, one per category: eight thousand categories make each far
// narrower than a plot unit, flat or as prisms, yet every part is drawn.
TEST_F(BarChart, StackedBarsNarrowerThanAPlotUnitAreStillDrawn) {
    constexpr int32_t kRows = 8000;
    testsupport::ChartColumns parts(2);
    for (auto &p : parts) {
        p.first = kRoleY;
        for (int32_t r = 1; r <= kRows; ++r) p.second.push_back(1.0 + r % 5);
    }
    for (int16_t threeD : {int16_t{0}, int16_t{1}}) {
        SCOPED_TRACE(threeD);
        reset();
        newChart(threeD ? kBarStackedPrisms : kBarStacked);
        columns(parts);
        chart.polygonSides = 4;
        chart.columnShape = 0;
        setupSceneView(&chart);
        ASSERT_EQ(drawColumnStatsChart(&chart, threeD ? 2 : 0, 0), 1) << firstBox();
        if (!threeD) {
            EXPECT_EQ(rects().size(), static_cast<size_t>(2 * kRows));
            continue;
        }
        NoTarget none;
        renderScene(&chart, none);
        ASSERT_EQ(chartCoordOverflow, 0);
        EXPECT_EQ(prismsSeen(4), 2 * kRows);
    }
}

}  // namespace

namespace {

// The value axis of 3D columns stands on the back wall; its labels are
// written after the columns, in their places, so that none in front hides
// them.
TEST_F(BarChart, BackWallLabelsAreWrittenOverTheColumns) {
    struct Case {
        const char *chart;
        int16_t subkind;
        std::function<int16_t(ChartDef *)> draw;
    } cases[] = {
        {"grouped 3D columns", kBarPrisms, [](ChartDef *c) { return drawXyBarChart(c, 0, 0, 1); }},
        {"stacked prisms", kBarStackedPrisms, [](ChartDef *c) { return drawColumnStatsChart(c, 2, 0); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.chart);
        reset();
        newChart(c.subkind);
        chart.polygonSides = 4;
        chart.axis(kAxisY).titleText = "Sales";
        columns({{kRoleY, {3, 6, 8, 4}}, {kRoleY, {5, 4, 1, 7}}, {kRoleY, {2, 7, 5, 6}}});
        ASSERT_EQ(c.draw(&chart), 1);
        const ChartAxis &ay = chart.axis(kAxisY);
        size_t lastColumn = 0;
        std::vector<const ScenePrimitive *> labels;
        std::vector<std::string> texts;
        for (size_t i = 0; i < chartScene.list.size(); ++i)
            if (chartScene.list[i].kind == kPrimPoly && isSeriesElement(chartScene.list[i].elementId)) lastColumn = i;
        ASSERT_GT(lastColumn, 0u);
        for (size_t i = 0; i < chartScene.list.size(); ++i) {
            const ScenePrimitive &p = chartScene.list[i];
            if (p.kind == kPrimText && (p.elementId == kAxisY || p.elementId == axisTitleElementOf(kAxisY))) {
                ASSERT_GT(i, lastColumn) << p.text << " is written before a column";
                labels.push_back(&p);
                texts.push_back(p.text);
            }
        }
        ASSERT_GE(labels.size(), 4u);
        EXPECT_NE(std::find(texts.begin(), texts.end(), "Sales"), texts.end());
        std::sort(texts.begin(), texts.end());
        EXPECT_EQ(std::adjacent_find(texts.begin(), texts.end()), texts.end()) << "a label written twice";
        // Still on the back wall behind the columns, left of the axis.
        int16_t columnsBack = 32000;
        for (const ScenePrimitive &p : chartScene.list)
            if (p.kind == kPrimPoly && isSeriesElement(p.elementId))
                for (const ScenePoint &q : p.points) columnsBack = std::min(columnsBack, q.z);
        for (const ScenePrimitive *p : labels) {
            if (p->text == "Sales") continue;
            EXPECT_EQ(p->points[0].z, labels[0]->points[0].z) << p->text;
            EXPECT_LT(p->points[0].z, columnsBack) << p->text;
            EXPECT_LT(p->points[1].x, toPlotUnits(ay.placement[0])) << p->text;
        }
    }
}

}  // namespace

namespace {

// The depth chart's box: the Y axis at the front left with its wall and
// grid along the left side, its copy's wall and grid across the whole back.
TEST_F(BarChart, DepthColumnsStandInABoxOfLeftAndBackWalls) {
    columns({{kRoleY, {3, 6, 8, 4}}, {kRoleY, {5, 4, 1, 7}}, {kRoleY, {2, 7, 5, 6}}});
    chart.subkind = kBarDepthColumns;
    chart.polygonSides = 4;
    chart.axis(kAxisY).gridLines = 1;
    chart.axis(kAxisY).wallBox = 1;
    ASSERT_EQ(drawColumnDepthChart(0, &chart), 1);
    // The floor's extent: the box stands on it.
    int16_t left = 32000, right = -32000, back = 32000;
    for (const ScenePrimitive &p : chartScene.list)
        if (p.kind != kPrimHidden && p.elementId == frameElementOf(kAxisX))
            for (const ScenePoint &q : p.points) {
                left = std::min(left, q.x);
                right = std::max(right, q.x);
                back = std::min(back, q.z);
            }
    ASSERT_GT(right, left);
    const int16_t wall = toPlotUnits(chart.axis(kAxisY).wallThickness);
    int32_t alongLeft = 0, acrossBack = 0;
    int16_t wallLeft = 32000, wallRight = -32000;
    for (const ScenePrimitive &p : chartScene.list) {
        if (p.elementId != frameElementOf(kAxisY) || p.points.empty()) continue;
        if (p.kind == kPrimLine) {
            const ScenePoint &a = p.points[0], &b = p.points[1];
            ASSERT_TRUE(a.x == b.x || a.z == b.z) << "a grid line across the box from (" << a.x << ", " << a.z
                                                   << ") to (" << b.x << ", " << b.z << ")";
            if (a.x == b.x && a.z != b.z && a.x <= left + wall) ++alongLeft;
            if (a.z == b.z && std::abs(a.x - b.x) >= right - left - wall) ++acrossBack;
        } else if (p.kind == kPrimQuad) {
            for (const ScenePoint &q : p.points) {
                if (q.z > back + wall) continue;  // the back wall's faces only
                wallLeft = std::min(wallLeft, q.x);
                wallRight = std::max(wallRight, q.x);
            }
        }
    }
    EXPECT_GT(alongLeft, 2);
    EXPECT_GT(acrossBack, 2);
    EXPECT_LE(wallLeft, left + wall);
    EXPECT_GE(wallRight, right);
}

}  // namespace
