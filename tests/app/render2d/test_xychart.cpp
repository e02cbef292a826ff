// The XY chart driver and curve painter: into the chart scene, and from
// worksheet columns through the chart thread into a drawing window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/chart/chartwin_fixture.h"
#include "tests/support/scene_fixture.h"
#include "tests/app/render2d/box_walls.h"
#include "app/chart/chartdata.h"
#include "app/chart/chartdrawing.h"
#include "app/plot/chartscene.h"
#include "app/chart/chartthread.h"
#include "app/plot/plothelp.h"
#include "app/plot/scenepass.h"
#include "app/plot/scenewrite.h"
#include "app/drawing/objlist.h"
#include "app/render2d/renderers2d.h"
#include "app/render2d/curvepaint.h"
#include "app/render2d/xychart.h"
#include "app/render2d/xyseries.h"
#include "app/chart/chartstyle.h"
#include "layer/core/vyrwin.h"
#include "app/worksheet/tabledoc.h"
#include "app/worksheet/tableedit.h"
#include "app/worksheet/tablewin.h"
#include "app/drawing/drawview.h"
#include "platform/pf_form.h"
#include "platform/pf_window.h"
#include "app/chart/kinddialogs.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyraccess.h"
#include "tests/support/form_script.h"

namespace {

using drawwintest::DrawingWindow;

// A data block made directly: columns of a role each.
void fill(ChartDef &chart, const std::vector<std::pair<int16_t, std::vector<double>>> &columns) {
    size_t n = 0;
    for (const auto &c : columns) n = std::max(n, c.second.size());
    ASSERT_TRUE(chart.data.allocate(static_cast<int32_t>(n), static_cast<int32_t>(columns.size())));
    for (size_t c = 0; c < columns.size(); ++c) {
        chart.data.rows[0][c + 1] = columns[c].first;
        chart.data.columnNames[c + 1] = "C" + std::to_string(c + 1);
        for (size_t r = 0; r < columns[c].second.size(); ++r) chart.data.rows[r + 1][c + 1] = columns[c].second[r];
    }
}

class XyScene : public testsupport::SceneTest {
protected:
    std::vector<const ScenePrimitive *> of(uint8_t kind, int32_t element) const {
        std::vector<const ScenePrimitive *> v;
        for (const ScenePrimitive &p : chartScene.list)
            if (p.kind == kind && (element == 0 || p.elementId == element)) v.push_back(&p);
        return v;
    }
    bool hasText(const std::string &t) const {
        for (const ScenePrimitive &p : chartScene.list)
            if (p.kind == kPrimText && p.text == t) return true;
        return false;
    }
};

TEST(XyPairing, XColumnsPairFromTheRight) {
    const int32_t one[] = {3}, three[] = {1, 3, 5};
    EXPECT_EQ(pairedXColumn(one, 1, 2, 3), 3);
    EXPECT_EQ(pairedXColumn(three, 3, 1, 3), 1);
    EXPECT_EQ(pairedXColumn(three, 3, 3, 3), 5);
    EXPECT_EQ(pairedXColumn(nullptr, 0, 1, 2), 0);
}

TEST_F(XyScene, TwoSeriesOverOneXColumn) {
    fill(chart, {{kRoleX, {1, 2, 3, 4, 5}}, {kRoleY, {2, 4, 3, 7.3, 5}}, {kRoleY, {1, 1, 2, 2, 3}}});
    ASSERT_EQ(drawXyChart(&chart, 0), 1);
    const ChartAxis &x = chart.axes[kAxisX - 1], &y = chart.axes[kAxisY - 1];
    EXPECT_LE(x.minimum, 1.0);
    EXPECT_GE(x.maximum, 5.0);
    EXPECT_EQ(y.minimum, 0.0);  // a Y axis takes in zero
    EXPECT_GE(y.maximum, 7.3);
    EXPECT_EQ(x.titleText.value_or(""), "C1");
    for (int k = 1; k <= 2; ++k) {
        const auto lines = of(kPrimPoly, seriesElementId(k, 0));
        ASSERT_EQ(lines.size(), 1u) << k;
        EXPECT_EQ(lines[0]->pointCount(), 5);
        EXPECT_EQ(of(kPrimMarker, seriesElementId(k, 0)).size(), 5u);
        EXPECT_EQ(of(kPrimMarker, seriesElementId(k, 1)).size(), 1u);  // the legend entry's
    }
    // The first point of series 1 sits at (1, 2) on the axes.
    const ScenePoint p = of(kPrimPoly, seriesElementId(1, 0))[0]->points[0];
    EXPECT_NEAR(p.x, toPlotUnits(x.placement[0] + (1 - x.minimum) * x.length / (x.maximum - x.minimum)), 1);
    EXPECT_NEAR(p.y, toPlotUnits(y.placement[1] + 2 * y.length / (y.maximum - y.minimum)), 1);
    EXPECT_TRUE(hasText("C2"));  // the legend
    EXPECT_TRUE(hasText("C3"));
    EXPECT_FALSE(of(kPrimText, kAxisX).empty());
    EXPECT_FALSE(of(kPrimText, kAxisY).empty());
}

TEST_F(XyScene, ACurveTakesItsSeriesLineTypeAndWidthAsTheLegendDoes) {
    fill(chart, {{kRoleX, {1, 2, 3}}, {kRoleY, {2, 4, 3}}});
    chart.seriesLineStyle[2][1] = 3;   // line type
    chart.seriesLineStyle[3][1] = 24;  // width, sixths of a pen unit
    ASSERT_EQ(drawXyChart(&chart, 0), 1);
    const auto curve = of(kPrimPoly, seriesElementId(1, 0));
    ASSERT_EQ(curve.size(), 1u);
    EXPECT_EQ(curve[0]->value, 4);
    EXPECT_EQ(curve[0]->style, 3);
    const auto swatch = of(kPrimLine, seriesElementId(1, 1));
    ASSERT_EQ(swatch.size(), 1u);
    EXPECT_EQ(swatch[0]->style, curve[0]->style);
}

TEST_F(XyScene, AMissingValueJoinsItsNeighboursAndStepsAddCorners) {
    fill(chart, {{kRoleX, {1, 2, 3, 4, 5}}, {kRoleY, {2, 4, kChartMissing, 7, 5}}});
    ASSERT_EQ(drawXyChart(&chart, 0), 1);
    const auto lines = of(kPrimPoly, seriesElementId(1, 0));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->pointCount(), 4);
    sceneReset();
    enableSceneRecording();
    ASSERT_EQ(drawXyChart(&chart, 1), 1);
    // Three treads and three risers between the four points, in order.
    const auto steps = of(kPrimLine, seriesElementId(1, 0));
    ASSERT_EQ(steps.size(), 6u);
    EXPECT_EQ(of(kPrimLine, seriesElementId(1, 1)).size(), 1u);  // the legend entry's
    EXPECT_EQ(steps[0]->points[0].y, steps[0]->points[1].y);  // a tread
    EXPECT_EQ(steps[1]->points[0].x, steps[1]->points[1].x);  // a riser where the tread ends
    EXPECT_EQ(std::max(steps[0]->points[0].x, steps[0]->points[1].x), steps[1]->points[0].x);
}

TEST_F(XyScene, RowsWithoutXColumnsAreCategoriesNamedByTheirLineTitles) {
    fill(chart, {{kRoleY, {3, 1, 2, 5}}});
    chart.data.rowLabels = {"", "a", "b", "c", "d"};
    ASSERT_EQ(drawXyChart(&chart, 0), 1);
    const ChartAxis &x = chart.axes[kAxisX - 1];
    const double origin = x.placement[0], length = x.length;
    // The stored axis keeps whole categories and its own length.
    EXPECT_EQ(x.minimum, 1.0);
    EXPECT_EQ(x.maximum, 4.0);
    // The first and last rows stand at the axis's ends, the frame half a
    // category beyond them: ticks between the categories and at the ends.
    const auto curve = of(kPrimPoly, seriesElementId(1, 0));
    ASSERT_EQ(curve.size(), 1u);
    ASSERT_EQ(curve[0]->pointCount(), 4);
    EXPECT_NEAR(curve[0]->points[0].x, toPlotUnits(origin), 1);
    EXPECT_NEAR(curve[0]->points[3].x, toPlotUnits(origin + length), 1);
    // (Tick positions count from the start of the unnamed slot before the first.)
    ASSERT_EQ(x.tickCount(), 5);
    const double u = length / 3;
    for (int p = 0; p < 5; ++p) EXPECT_NEAR(x.tickPositions[p], (p + 1) * u, 1e-9) << p;
    std::vector<std::string> names;
    for (const ScenePrimitive *t : of(kPrimText, kAxisX)) names.push_back(t->text);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c", "d"}));

    // A range the user narrowed keeps its categories on the next drawing.
    chart.axes[kAxisX - 1].minimum = 2;
    chart.axes[kAxisX - 1].maximum = 3;
    chart.dataReplaced = 0;
    sceneReset();
    enableSceneRecording();
    ASSERT_EQ(drawXyChart(&chart, 0), 1);
    EXPECT_EQ(x.minimum, 2.0);
    EXPECT_EQ(x.maximum, 3.0);
    EXPECT_EQ(x.length, length);
    names.clear();
    for (const ScenePrimitive *t : of(kPrimText, kAxisX)) names.push_back(t->text);
    EXPECT_EQ(names, (std::vector<std::string>{"b", "c"}));
}

TEST_F(XyScene, RefusalsAreNotReportedAsSuccess) {
    fill(chart, {{kRoleX, {1, 2, 3}}, {kRoleY, {kChartMissing, kChartMissing, kChartMissing}}});
    EXPECT_EQ(drawXyChart(&chart, 0), 0);
    ASSERT_EQ(drawwintest::boxes().size(), 1u);
    EXPECT_NE(drawwintest::boxes()[0].find("Column 2"), std::string::npos);
    ChartDef one;
    initChartDef(&one);
    fill(one, {{kRoleX, {1}}, {kRoleY, {2}}});
    EXPECT_EQ(drawXyChart(&one, 0), 0);
    ChartDef mismatch;
    initChartDef(&mismatch);
    fill(mismatch, {{kRoleX, {1, 2}}, {kRoleX, {1, 2}}, {kRoleY, {1, 2}}, {kRoleY, {1, 2}}, {kRoleY, {3, 4}}});
    EXPECT_EQ(drawXyChart(&mismatch, 0), 0);
    // Vector plots: a negative length, or no length column at all.
    for (bool negative : {true, false}) {
        drawwintest::boxes().clear();
        ChartDef vec;
        initChartDef(&vec);
        vec.kind = 6, vec.subkind = 7;
        if (negative)
            fill(vec, {{kRoleX, {1, 2}}, {kRoleY, {1, 2}}, {kRoleZ, {1, -2}}, {kRoleDev, {0, 90}}});
        else
            fill(vec, {{kRoleX, {1, 2}}, {kRoleY, {1, 2}}, {kRoleDev, {0, 90}}});
        EXPECT_EQ(drawXyChart(&vec, 0), 0) << negative;
        ASSERT_EQ(drawwintest::boxes().size(), 1u) << negative;
        EXPECT_NE(drawwintest::boxes()[0].find(negative ? "Column 3" : "one Z column"), std::string::npos)
            << drawwintest::boxes()[0];
    }
}

TEST_F(XyScene, RightYAxisStandsAtTheEndOfTheXAxis) {
    fill(chart, {{kRoleX, {1, 2, 3}}, {kRoleY, {1, 2, 3}}, {kRoleY2, {100, 300, 200}}});
    ASSERT_EQ(drawXyChart(&chart, 0), 1);
    const ChartAxis &x = chart.axis(kAxisX), &y = chart.axis(kAxisY), &y2 = chart.axis(kAxisY2);
    EXPECT_EQ(y2.placement[0], x.placement[0] + x.length);
    EXPECT_EQ(y2.placement[1], y.placement[1]);
    EXPECT_EQ(y2.length, y.length);
    EXPECT_EQ(y.farSideCopy, 0);
    EXPECT_GE(y2.maximum, 300);
    EXPECT_LT(y.maximum, 100);
    EXPECT_FALSE(of(kPrimText, kAxisY2).empty());
    // The right series reaches the top of its own axis, not beyond the frame.
    const auto right = of(kPrimPoly, seriesElementId(2, 0));
    ASSERT_EQ(right.size(), 1u);
    int16_t top = -32767;
    for (const ScenePoint &p : right[0]->points) top = std::max(top, p.y);
    EXPECT_LE(top, toPlotUnits(y.placement[1] + y.length) + 1);
    EXPECT_GT(top, toPlotUnits(y.placement[1] + y.length / 2));
}

TEST_F(XyScene, TheRightSetTakesItsOwnXColumnAndErrorColumns) {
    fill(chart, {{kRoleX, {1, 2, 3}}, {kRoleY, {1, 2, 3}}, {kRoleX2, {100, 200, 300}}, {kRoleY2, {5, 6, 7}},
                 {kRoleDev2, {0.5, 0.5, 0.5}}});
    chart.xyVariant = 1;
    ASSERT_EQ(drawXyChart(&chart, 0), 1);
    const ChartAxis &x = chart.axis(kAxisX), &x2 = chart.axis(kAxisX2), &y2 = chart.axis(kAxisY2);
    EXPECT_LE(x.maximum, 10);
    EXPECT_GE(x2.maximum, 300);
    EXPECT_EQ(x2.placement[1], chart.axis(kAxisY).placement[1] + chart.axis(kAxisY).length);
    EXPECT_FALSE(of(kPrimText, kAxisX2).empty());
    const auto right = of(kPrimPoly, seriesElementId(2, 0));
    ASSERT_EQ(right.size(), 1u);
    EXPECT_NEAR(right[0]->points[0].x,
                toPlotUnits(x2.placement[0] + (100 - x2.minimum) * x2.length / (x2.maximum - x2.minimum)), 1);
    // Its error bars (slot 2 + 2 series), capped: a bar and a cap above and below each point.
    EXPECT_EQ(of(kPrimLine, seriesElementId(4, 0)).size(), 12u);
    EXPECT_GE(y2.maximum, 7.5);
    EXPECT_TRUE(of(kPrimLine, seriesElementId(3, 0)).empty());  // the left set has none
    EXPECT_EQ(chart.seriesLineColour[4].red + chart.seriesLineColour[4].green + chart.seriesLineColour[4].blue, 0);
}

// The grid runs across the frame from each major tick: a new line chart has
// its Y grid, a step or two-set chart none, and an X grid the user ticks is
// drawn on the next drawing.
TEST_F(XyScene, GridLinesAreDrawnWhereTheAxisKeepsThem) {
    struct Case {
        const char *what;
        int16_t kind, mode;
        bool rightSet;
        bool yGrid;
    } cases[] = {
        {"lines", 1, 0, false, true},
        {"steps", 1, 1, false, false},
        {"two Y sets", 1, 0, true, false},
        {"3D steps", 8, 1, false, true},
    };
    for (const Case &c : cases) {
        ChartDef one;
        initChartDef(&one);
        initSeriesStyles(&one);
        one.kind = c.kind;
        if (c.rightSet)
            fill(one, {{kRoleX, {1, 2, 3}}, {kRoleY, {1, 5, 2}}, {kRoleY2, {10, 30, 20}}});
        else
            fill(one, {{kRoleX, {1, 2, 3}}, {kRoleY, {1, 5, 2}}});
        sceneReset();
        enableSceneRecording();
        ASSERT_EQ(drawXyChart(&one, c.mode), 1) << c.what;
        const ChartAxis &y = one.axis(kAxisY);
        EXPECT_EQ(y.gridLines != 0, c.yGrid) << c.what;
        EXPECT_TRUE(of(kPrimLine, frameElementOf(kAxisX)).empty()) << c.what;
        if (c.kind != 1) continue;
        const auto grid = of(kPrimLine, frameElementOf(kAxisY));
        if (!c.yGrid) {
            EXPECT_TRUE(grid.empty()) << c.what;
            continue;
        }
        // One line per major tick, from the Y axis to the frame's right side.
        ASSERT_EQ(static_cast<int32_t>(grid.size()), y.tickCount()) << c.what;
        const ChartAxis &x = one.axis(kAxisX);
        for (const ScenePrimitive *g : grid) {
            ASSERT_EQ(g->pointCount(), 2);
            EXPECT_EQ(g->points[0].y, g->points[1].y);
            EXPECT_NEAR(std::min(g->points[0].x, g->points[1].x), toPlotUnits(x.placement[0]), 1);
            EXPECT_NEAR(std::max(g->points[0].x, g->points[1].x), toPlotUnits(x.placement[0] + x.length), 1);
        }
    }
    // The X axis's Grid lines box ticked after the first drawing.
    fill(chart, {{kRoleX, {1, 2, 3}}, {kRoleY, {1, 5, 2}}});
    ASSERT_EQ(drawXyChart(&chart, 0), 1);
    chart.axis(kAxisX).gridLines = 1;
    chart.lastKind = chart.kind, chart.lastSubkind = chart.subkind, chart.dataReplaced = 0;
    sceneReset();
    enableSceneRecording();
    ASSERT_EQ(drawXyChart(&chart, 0), 1);
    const auto xGrid = of(kPrimLine, frameElementOf(kAxisX));
    ASSERT_FALSE(xGrid.empty());
    for (const ScenePrimitive *g : xGrid) EXPECT_EQ(g->points[0].x, g->points[1].x);
}

TEST_F(XyScene, ALaterDrawingKeepsTheUsersRangeUntilTheDataChange) {
    fill(chart, {{kRoleX, {1, 2, 3}}, {kRoleY, {1, 5, 2}}});
    ASSERT_EQ(drawXyChart(&chart, 0), 1);
    EXPECT_EQ(chart.rescaleRequest, 0);
    chart.lastKind = chart.kind, chart.lastSubkind = chart.subkind;
    struct Step {
        int16_t subkind, mode, dataReplaced;
        bool kept;
    } steps[] = {
        {1, 0, 0, true},   // drawn again
        {8, 1, 0, true},   // steps instead of lines: the same axes
        {1, 0, 1, false},  // new data
    };
    for (const Step &st : steps) {
        chart.axis(kAxisY).minimum = -20;
        chart.axis(kAxisY).maximum = 40;
        chart.subkind = st.subkind;
        chart.dataReplaced = st.dataReplaced;
        sceneReset();
        enableSceneRecording();
        ASSERT_EQ(drawXyChart(&chart, st.mode), 1);
        EXPECT_EQ(chart.axis(kAxisY).maximum == 40, st.kept) << st.subkind << " " << st.dataReplaced;
        chart.lastKind = chart.kind, chart.lastSubkind = chart.subkind, chart.dataReplaced = 0;
    }
}

TEST_F(XyScene, FarLevelsAndLongBarsRaiseNoOverflow) {
    // Steps far above the value 0, and an error bar a million times longer than the axis.
    fill(chart, {{kRoleX, {1, 2, 3}}, {kRoleY, {1e6, 1e6 + 1, 1e6 + 0.5}}, {kRoleDev, {0.1, 1e12, 0.1}}});
    chart.xyVariant = 1;
    chart.axis(kAxisY).scaleMode = kAxisY;  // the user's range, far from the bars' ends
    chart.axis(kAxisY).minimum = 1e6, chart.axis(kAxisY).maximum = 1e6 + 2;
    chart.lastKind = 1, chart.lastSubkind = 8, chart.subkind = 8, chart.rescaleRequest = 0;
    chart.axis(kAxisX).scaleMode = kAxisX;
    chart.axis(kAxisX).minimum = 0, chart.axis(kAxisX).maximum = 4;
    ASSERT_EQ(drawXyChart(&chart, 1), 1);
    chart.pointsOnly = 1;  // filled steps stand on a level far below the frame
    ASSERT_EQ(drawXyChart(&chart, 1), 1);
    chart.pointsOnly = 0, chart.subkind = 1, chart.lastSubkind = 1;
    ASSERT_EQ(drawXyChart(&chart, 0), 1);
    EXPECT_FALSE(of(kPrimLine, seriesElementId(2, 0)).empty());
    EXPECT_EQ(chartCoordOverflow, 0);
}

TEST_F(XyScene, ACurveLeavingTheFrameEndsOnItsEdge) {
    fill(chart, {{kRoleX, {0, 1, 2, 3}}, {kRoleY, {1, 1, 1, 3}}});
    chart.axis(kAxisX).scaleMode = kAxisX, chart.axis(kAxisY).scaleMode = kAxisY;
    chart.axis(kAxisX).minimum = 0, chart.axis(kAxisX).maximum = 4;
    chart.axis(kAxisY).minimum = 0, chart.axis(kAxisY).maximum = 2;  // the last point lies above
    chart.lastKind = 1, chart.lastSubkind = 1, chart.rescaleRequest = 0;
    ASSERT_EQ(drawXyChart(&chart, 0), 1);
    const auto lines = of(kPrimPoly, seriesElementId(1, 0));
    ASSERT_EQ(lines.size(), 1u);
    const ScenePoint end = lines[0]->points.back();
    const ChartAxis &x = chart.axis(kAxisX), &y = chart.axis(kAxisY);
    // Halfway from (2, 1) to (3, 3) the segment meets the top at y = 2.
    EXPECT_NEAR(end.y, toPlotUnits(y.placement[1] + y.length), 2);
    EXPECT_NEAR(end.x, toPlotUnits(x.placement[0] + 2.5 * x.length / 4), 2);
}

TEST_F(XyScene, MoreRowsThanSixteenBitsCount) {
    constexpr int32_t n = 40000;
    std::vector<double> x, y;
    for (int32_t i = 0; i < n; ++i) {
        x.push_back(i);
        y.push_back(i % 7);
    }
    fill(chart, {{kRoleX, x}, {kRoleY, y}});
    ASSERT_EQ(drawXyChart(&chart, 0), 1);
    int64_t points = 0;
    for (const ScenePrimitive *p : of(kPrimPoly, seriesElementId(1, 0))) points += p->pointCount();
    EXPECT_EQ(points, n);
    EXPECT_EQ(chart.optionBitsA, 0);  // symbols are off for so many rows
}

TEST_F(XyScene, ErrorBarsWithCapsAndALogAxisLowerBarWithoutOne) {
    struct Case {
        int16_t logarithmic;
        double value, error;
        size_t lines;  // bars and caps of the one point
        bool reachesBottom;
    } cases[] = {
        {0, 5, 1, 4, false},
        {1, 5, 1, 4, false},
        {1, 5, 6, 3, true},  // the lower end has no logarithm
    };
    for (const Case &c : cases) {
        sceneReset();
        enableSceneRecording();
        ChartDef ch;
        initChartDef(&ch);
        initSeriesStyles(&ch);
        fill(ch, {{kRoleX, {1, 2}}, {kRoleY, {c.value, kChartMissing}}, {kRoleDev, {c.error, kChartMissing}}});
        ch.axis(kAxisY).logarithmic = c.logarithmic;
        ch.xyVariant = 1;
        if (c.logarithmic) {
            ch.axis(kAxisY).scaleMode = kAxisY;  // laid out: the range is the user's
            ch.axis(kAxisY).minimum = 1;
            ch.axis(kAxisY).maximum = 100;
        }
        ASSERT_EQ(drawXyChart(&ch, 0), 1) << c.value;
        const auto bars = of(kPrimLine, seriesElementId(2, 0));
            ASSERT_EQ(bars.size(), c.lines) << c.logarithmic << " " << c.error;
        const int16_t bottom = toPlotUnits(ch.axis(kAxisY).placement[1]);
        int16_t lowest = 32767;
        for (const ScenePrimitive *b : bars)
            for (const ScenePoint &p : b->points) lowest = std::min(lowest, p.y);
        if (c.reachesBottom) {
            EXPECT_LE(std::abs(lowest - bottom), 2);
        } else {
            EXPECT_GE(lowest, bottom - 1);  // the range takes the bars in
        }
        EXPECT_EQ(ch.xyVariant, 1);
    }
}

TEST_F(XyScene, FillsBandsVectorsAndDepths) {
    auto filledPolys = [&](int32_t element) {
        size_t n = 0;
        for (const ScenePrimitive *p : of(kPrimPoly, element)) n += p->mode == 1;
        return n;
    };
    // Filled down to the value-0 level: one closed piece.
    fill(chart, {{kRoleX, {1, 2, 3}}, {kRoleY, {1, 3, 2}}});
    chart.pointsOnly = 1;
    ASSERT_EQ(drawXyChart(&chart, 0), 1);
    EXPECT_EQ(filledPolys(seriesElementId(1, 0)), 1u);
    EXPECT_EQ(chart.optionBitsA, 1);  // symbols come back after the fill
    // The outline carries a pen width, not the code of an unoutlined fill
    // (which the drawing would take as a width of 10001 for what follows).
    for (const ScenePrimitive *p : of(kPrimPoly, seriesElementId(1, 0))) {
        if (p->mode == 0) {
            EXPECT_LT(p->value, 10000);
        }
    }

    // A band between the last two of four Y columns, two curves beside it.
    sceneReset();
    enableSceneRecording();
    ChartDef band;
    initChartDef(&band);
    initSeriesStyles(&band);
    band.subkind = 10;
    fill(band, {{kRoleX, {1, 2, 3}}, {kRoleY, {1, 2, 3}}, {kRoleY, {2, 2, 2}}, {kRoleY, {0, 1, 0}}, {kRoleY, {4, 5, 4}}});
    ASSERT_EQ(drawXyChart(&band, 0), 1);
    EXPECT_EQ(filledPolys(seriesElementId(3, 0)), 1u);
    EXPECT_EQ(of(kPrimPoly, seriesElementId(1, 0)).size(), 1u);
    EXPECT_EQ(of(kPrimPoly, seriesElementId(2, 0)).size(), 1u);

    // A vector plot: one arrow per point.
    sceneReset();
    enableSceneRecording();
    ChartDef vec;
    initChartDef(&vec);
    initSeriesStyles(&vec);
    vec.kind = 6, vec.subkind = 7, vec.optionBitsA = 0, vec.xyVariant = 0;
    fill(vec, {{kRoleX, {1, 2, 3}}, {kRoleY, {1, 2, 3}}, {kRoleZ, {1, 2, 1}}, {kRoleDev, {0, 90, 180}}});
    ASSERT_EQ(drawXyChart(&vec, 0), 1);
    const auto arrows = of(kPrimLine, seriesElementId(1, 0));
    ASSERT_GE(arrows.size(), 3u);
    EXPECT_EQ(arrows[0]->flags, 1);  // arrow heads
    // The 90-degree vector points straight up from its base to its head.
    EXPECT_EQ(arrows[1]->points[0].x, arrows[1]->points[1].x);
    EXPECT_GT(arrows[1]->points[1].y, arrows[1]->points[0].y);

    // A 3D-line chart: the leftmost series in front, each further one a step back.
    sceneReset();
    enableSceneRecording();
    ChartDef deep;
    initChartDef(&deep);
    initSeriesStyles(&deep);
    deep.kind = 8;
    fill(deep, {{kRoleX, {1, 2}}, {kRoleY, {1, 2}}, {kRoleY, {2, 3}}, {kRoleY, {3, 1}}});
    ASSERT_EQ(drawXyChart(&deep, 0), 1);
    EXPECT_EQ(deep.widthOption, lineDepthStep(3));
    for (int k = 1; k <= 3; ++k) {
        const auto line = of(kPrimPoly, seriesElementId(k, 0));
        ASSERT_EQ(line.size(), 1u) << k;
        EXPECT_EQ(line[0]->points[0].z, toPlotUnits(-(k - 1) * 1.0)) << k;
    }
    EXPECT_EQ(lineDepthStep(12), 10.0 / 12);
}

// A 3D-line chart's box has its left wall and its back wall whichever Y
// axes it uses: an axis alone gets a copy on the other wall. Grid lines run
// along the walls, never across the box; the first layout sets the eye and
// box of the view (a flat chart's looks straight at the page).
TEST_F(XyScene, A3dLineChartHasBothWallsWhicheverYAxesItUses) {
    struct Case {
        const char *what;
        int16_t kind;
        std::vector<int16_t> roles;
        double eye[3];
    } cases[] = {
        {"left axis", kKindLine3d, {kRoleY, kRoleY}, {10, 7, 20}},
        {"right axis", kKindLine3d, {kRoleY2, kRoleY2}, {10, 7, 20}},
        {"both axes", kKindLine3d, {kRoleY, kRoleY2}, {10, 7, 20}},
        {"flat", kKindLine, {kRoleY, kRoleY2}, {0, 0, 50}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::freshScene();
        ChartDef chart3;
        initChartDef(&chart3);
        initSeriesStyles(&chart3);
        chart3.kind = c.kind;
        chart3.subkind = 1;
        std::vector<std::pair<int16_t, std::vector<double>>> columns{{kRoleX, {1, 2, 3, 4}}};
        for (int16_t role : c.roles) columns.push_back({role, {1, 3, 2, 4}});
        fill(chart3, columns);
        ASSERT_EQ(drawXyChart(&chart3, 0), 1);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(chart3.viewpoint[i], c.eye[i]) << i;
        if (c.kind != kKindLine3d) {
            for (int16_t a : chart3.viewAngles) EXPECT_EQ(a, 0);
            continue;
        }
        EXPECT_EQ(chart3.projectionMode, 1);
        // Once more with the grids on, as the user may set them, and a reference line.
        chart3.axis(kAxisY).gridLines = chart3.axis(kAxisY2).gridLines = 1;
        chart3.axis(kAxisY).refLine1 = 2.5;  // centimetres up the page
        chart3.axis(kAxisY2).titleText = "Right";
        testsupport::freshScene();
        ASSERT_EQ(drawXyChart(&chart3, 0), 1);
        const ChartAxis &x = chart3.axis(kAxisX);
        const int16_t left = toPlotUnits(x.placement[0]), right = toPlotUnits(x.placement[0] + x.length);
        const boxwalls::BoxWalls walls = boxwalls::boxWallsOf(left, right, toPlotUnits(x.scaleExtra[2]),
                                                              {kAxisY, kAxisY2}, toPlotUnits(2.5));
        EXPECT_TRUE(walls.leftWall);
        EXPECT_TRUE(walls.backWall);
        EXPECT_GT(walls.gridLines, 0);
        EXPECT_EQ(walls.across, 0);
        // The left axis's reference line runs across the back wall.
        if (c.roles[0] == kRoleY) {
            EXPECT_TRUE(walls.referenceOnBack);
        }
        // The right axis keeps its title on the back wall, with a copy on the left wall or without.
        const bool rightUsed = std::find(c.roles.begin(), c.roles.end(), kRoleY2) != c.roles.end();
        EXPECT_EQ(of(kPrimText, axisTitleElementOf(kAxisY2)).size(), rightUsed ? 1u : 0u);
        // Labels only where an axis stands: the right one's beyond the back wall's end.
        for (const ScenePrimitive *t : of(kPrimText, kAxisY2)) EXPECT_GT(t->points[0].x, right);
        EXPECT_EQ(of(kPrimText, kAxisY).empty(), c.roles[0] != kRoleY);
        releaseChartData(&chart3, 0);
    }
}

TEST_F(XyScene, SmoothingAndAOneRowCategoryKeepADrawableCurve) {
    fill(chart, {{kRoleY, {1, 5, 2, 4}}});
    chart.curveCount = 5;  // more passes than four points can give
    ASSERT_EQ(drawXyChart(&chart, 0), 1);
    const auto lines = of(kPrimPoly, seriesElementId(1, 0));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_GE(lines[0]->pointCount(), 2);
    EXPECT_EQ(of(kPrimMarker, seriesElementId(1, 0)).size(), 4u);  // at the raw data
    EXPECT_EQ(of(kPrimMarker, seriesElementId(1, 1)).size(), 1u);  // the legend entry's

    sceneReset();
    enableSceneRecording();
    ChartDef one;
    initChartDef(&one);
    initSeriesStyles(&one);
    fill(one, {{kRoleY, {kChartMissing, 3}}});
    ASSERT_EQ(drawXyChart(&one, 0), 1);
    EXPECT_EQ(chartCoordOverflow, 0);
    for (const ScenePrimitive &p : chartScene.list)
        for (const ScenePoint &q : p.points) EXPECT_LT(std::abs(q.x), kPlotLimit);
    EXPECT_EQ(seriesStyleSlot(33, 1), 1);  // a 33rd series reuses the first style
}

TEST_F(XyScene, SymbolsThinDropLinesLabelsAndFitRefusals) {
    struct Case {
        const char *what;
        int16_t symbols, thinning, labels, order, spline;
        std::vector<double> x;
        size_t markers, drops, labelTexts, alerts;
        bool joined;
        const char *alert = "";
    } cases[] = {
        {"every third point", 1, 2, 0, 0, 0, {1, 2, 3, 4, 5, 6, 7}, 3, 0, 0, 0, true},
        {"drop lines", 2, 0, 0, 0, 0, {1, 2, 3, 4, 5, 6, 7}, 0, 7, 0, 0, true},
        {"value labels", 0, 0, 1, 0, 0, {1, 2, 3, 4, 5, 6, 7}, 0, 0, 7, 0, true},
        {"a fit without X spread", 0, 0, 0, 2, 0, {3, 3, 3, 3, 3, 3, 3}, 0, 0, 0, 1, true, "do not differ"},
        {"a fit of one point", 0, 0, 0, 2, 0, {3, kChartMissing, kChartMissing, kChartMissing, kChartMissing,
                                                kChartMissing, kChartMissing}, 0, 0, 0, 1, false, "fewer than two"},
        {"a spline over equal X values", 0, 0, 0, 0, 1, {1, 2, 2, 4, 5, 6, 7}, 0, 0, 0, 1, true, "straight lines"},
    };
    for (const Case &c : cases) {
        sceneReset();
        enableSceneRecording();
        drawwintest::boxes().clear();
        ChartDef ch;
        initChartDef(&ch);
        initSeriesStyles(&ch);
        fill(ch, {{kRoleX, c.x}, {kRoleY, {11, 12, 13, 14, 15, 16, 17}}});
        ch.optionBitsA = c.symbols;
        ch.xyCount = c.thinning;
        ch.valueLabelStyle = c.labels;
        ch.curveOrder = c.order;
        ch.curveOption = c.spline;
        ch.optionBitsB = c.spline ? 0 : 1;
        ASSERT_EQ(drawXyChart(&ch, 0), 1) << c.what;
        const int32_t e = seriesElementId(1, 0);
        const int16_t right = toPlotUnits(ch.axis(kAxisX).placement[0] + ch.axis(kAxisX).length) + 1;
        size_t markers = 0;  // within the frame, not the legend's
        for (const ScenePrimitive *m : of(kPrimMarker, e)) markers += m->points[0].x <= right;
        EXPECT_EQ(markers, c.markers) << c.what;
        size_t drops = 0;
        for (const ScenePrimitive *l : of(kPrimLine, e)) drops += l->points[0].x == l->points[1].x;
        EXPECT_EQ(drops, c.drops) << c.what;
        size_t labelTexts = 0;
        for (const ScenePrimitive *t : of(kPrimText, e)) labelTexts += t->text.find('1') == 0;
        EXPECT_EQ(labelTexts, c.labelTexts) << c.what;
        ASSERT_EQ(drawwintest::boxes().size(), c.alerts) << c.what;
        if (c.alerts) {
            EXPECT_NE(drawwintest::boxes()[0].find(c.alert), std::string::npos) << drawwintest::boxes()[0];
        }
        EXPECT_EQ(ch.curveOrder, 0) << c.what;  // a refused fit is switched off
        EXPECT_EQ(of(kPrimPoly, e).size(), c.joined ? 1u : 0u) << c.what;
    }
}

TEST_F(XyScene, ASplineBendsThroughSparsePointsAndJoinsDenseOnesStraight) {
    struct Case {
        int32_t points;
        bool curve;
    } cases[] = {{5, true}, {200, false}};  // 2.25 cm and 0.045 cm apart on a 9 cm axis
    for (const Case &c : cases) {
        sceneReset();
        enableSceneRecording();
        ChartDef ch;
        initChartDef(&ch);
        initSeriesStyles(&ch);
        std::vector<double> x, y;
        for (int32_t i = 0; i < c.points; ++i) {
            x.push_back(i);
            y.push_back(std::sin(i * 1.3));
        }
        fill(ch, {{kRoleX, x}, {kRoleY, y}});
        ch.curveOption = 1;
        ch.optionBitsB = 0;
        ASSERT_EQ(drawXyChart(&ch, 0), 1) << c.points;
        int32_t drawn = 0;
        for (const ScenePrimitive *p : of(kPrimPoly, seriesElementId(1, 0))) drawn += p->pointCount();
        if (c.curve) {
            EXPECT_GT(drawn, 10 * c.points) << c.points;
        } else {
            EXPECT_EQ(drawn, c.points);
        }
    }
}

// A polar chart: its frame about a centre a radius inside the frame's
// corner, its curve through every point, and the axes back where they were.
TEST_F(XyScene, APolarChartDrawsItsFrameAndCurveAndPutsItsAxesBack) {
    chart.kind = kKindPolar;
    chart.subkind = kPolarLines;
    chart.angleUnit = 1;
    chart.startAngle = 0;
    chart.direction = 1;
    fill(chart, {{kRoleX, {0, 90, 180, 270}}, {kRoleY, {1, 2, 3, 4}}});
    const double x0 = chart.axis(kAxisX).placement[0], y0 = chart.axis(kAxisY).placement[1];
    ASSERT_EQ(drawXyChart(&chart, 0), 1);
    const ChartAxis &x = chart.axis(kAxisX), &y = chart.axis(kAxisY);
    EXPECT_EQ(x.maximum, 360.0);
    EXPECT_EQ(x.placement[0], x0);
    EXPECT_EQ(y.placement[1], y0);
    const auto curve = of(kPrimPoly, seriesElementId(1, 0));
    ASSERT_EQ(curve.size(), 1u);
    ASSERT_EQ(curve[0]->pointCount(), 4);
    const double R = y.length, cx = x0 + R, cy = y0 + R;
    const double k = R / (y.maximum - y.minimum);
    const double want[4][2] = {{cx + 1 * k, cy}, {cx, cy + 2 * k}, {cx - 3 * k, cy}, {cx, cy - 4 * k}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(curve[0]->points[static_cast<size_t>(i)].x, toPlotUnits(want[i][0]), 2) << i;
        EXPECT_NEAR(curve[0]->points[static_cast<size_t>(i)].y, toPlotUnits(want[i][1]), 2) << i;
    }
    EXPECT_TRUE(hasText("270"));
    EXPECT_FALSE(of(kPrimArc, elementIdOf(kAxisX, 0)).empty());  // the rim
}

TEST(XyMapping, PolarPointsAndFarCartesianOnes) {
    ChartAxis angle, radius;
    angle.placement[0] = 10, angle.placement[1] = 5;
    radius.placement[1] = 5, radius.length = 4, radius.minimum = 0, radius.maximum = 8;
    SeriesRecord s;
    s.polar = true;
    s.polarUnit = 1;
    s.yScale = radius.length / (radius.maximum - radius.minimum);
    int16_t x = 0, y = 0;
    ASSERT_EQ(mapPolarPoint(&x, &y, 90, 8, s, &angle, &radius, false), 1);
    EXPECT_EQ(x, toPlotUnits(10));
    EXPECT_EQ(y, toPlotUnits(9));
    s.polarZero = 900;  // zero at north, clockwise: 0 is north and 90 east, as the grid labels them
    s.polarSense = -1;
    ASSERT_EQ(mapPolarPoint(&x, &y, 0, 4, s, &angle, &radius, false), 1);
    EXPECT_EQ(x, toPlotUnits(10));
    EXPECT_EQ(y, toPlotUnits(7));
    ASSERT_EQ(mapPolarPoint(&x, &y, 90, 4, s, &angle, &radius, false), 1);
    EXPECT_EQ(x, toPlotUnits(12));
    EXPECT_EQ(y, toPlotUnits(5));
    ASSERT_EQ(mapPolarPoint(&x, &y, 0, 4, s, &angle, &radius, false), 1);
    EXPECT_EQ(mapPolarPoint(&x, &y, 0, 10, s, &angle, &radius, false), 0);  // beyond the rim
    EXPECT_EQ(mapPolarPoint(&x, &y, 0, 10, s, &angle, &radius, true), 1);   // unless clamped
    radius.logarithmic = 1, radius.logKind = 2, radius.minimum = 1, radius.maximum = 100;
    s.yScale = radius.length / 2;
    ASSERT_EQ(mapPolarPoint(&x, &y, 0, -3, s, &angle, &radius, false), 1);  // below 0: the centre
    EXPECT_EQ(x, toPlotUnits(10));
    EXPECT_EQ(y, toPlotUnits(5));

    // A cartesian point far beyond the frame is pinned at the plot limit on its side.
    ChartAxis X, Y;
    X.length = Y.length = 5, X.maximum = Y.maximum = 1;
    SeriesRecord c;
    c.x = {0, 1e6, 0.5};
    c.y = {0, 0.5, -1e6};
    c.xScale = c.yScale = 5;
    ASSERT_EQ(mapSeriesPoint(&x, &y, c, &X, &Y, 1, false), 1);
    EXPECT_EQ(x, kPlotLimit);
    ASSERT_EQ(mapSeriesPoint(&x, &y, c, &X, &Y, 2, false), 1);
    EXPECT_EQ(y, -kPlotLimit);
}

TEST(XyFill, PolygonsAreClippedToTheBox) {
    // A triangle reaching past the right edge loses its tip.
    const std::vector<int16_t> tri = {0, 0, 200, 50, 0, 100};
    std::vector<int16_t> out;
    clipPolygonToBox(tri, &out, 0, 100, 100, 0);
    ASSERT_EQ(out.size(), 8u);
    for (size_t i = 0; i < out.size(); i += 2) {
        EXPECT_LE(out[i], 100);
        EXPECT_GE(out[i + 1], 0);
        EXPECT_LE(out[i + 1], 100);
    }
    clipPolygonToBox({300, 300, 400, 300, 350, 400}, &out, 0, 100, 100, 0);
    EXPECT_TRUE(out.empty());  // wholly outside
}

// Worksheet columns drawn by the chart thread into a drawing window.
class XyWindow : public chartwintest::ChartWindow {
protected:
    void SetUp() override {
        DrawingWindow::SetUp();
        installRenderer(drawXyChart);
        sheet_ = newTableDocument(0x20, 2, 2);
        ASSERT_NE(sheet_, nullptr);
        TableDoc *t = tableDocOf(sheet_);
        for (int32_t c = 1; c <= 3; ++c) {
            setCell(sheet_, 0, c, c == 1 ? "Time" : c == 2 ? "Signal" : "Noise", 0);
            for (int32_t l = 1; l <= 12; ++l) {
                const double v = c == 1 ? l * 0.5 : c == 2 ? std::sin(l * 0.5) * 4 + 5 : (l % 3) + 1;
                setCell(sheet_, l, c, std::to_string(v).c_str(), 0);
            }
            setColumnRoleFields(t, c, 1, c == 1 ? kRoleX : kRoleY, 0);
        }
        setColumnRoleFields(t, 3, 2, kRoleY, 0);
        setTableSelection(sheet_, 1, 1, 12, 3, -1, 1, 1, 1);
        ASSERT_EQ(buildDataMatrix(sheet_, doc_->chart, 0), 1);
    }
};

TEST_F(XyWindow, TheChartBecomesGroupsOfAxesAndSeries) {
    command(81);
    startChartThread(window_);
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(drawwintest::boxes().empty());
    int chartGroups = 0, members = 0;
    const int32_t count = objListCount(doc_->objects, 0);
    for (int32_t i = 1; i <= count; ++i) {
        auto *o = static_cast<const GraphicObject *>(objListGet(doc_->objects, i));
        if (!o || objListIsDeleted(o)) continue;
        if (o->type == kObjGroup)
            chartGroups += isChartGroup(o);
        else
            members += o->groupId > 0;
    }
    // The chart, both axes and both series at least.
    EXPECT_GE(chartGroups, 5);
    EXPECT_GT(members, 20);
    if (const char *path = std::getenv("ZELK_XY_SCREENSHOT")) {
        EXPECT_TRUE(pfFormGrab(window_->frameWindow, path));
    }
}

// Messages name columns and lines as the worksheet numbers them: here the
// chart's second column is the worksheet's third, its first row line 3.
TEST_F(XyWindow, MessagesNameTheWorksheetsColumnsAndLines) {
    TableDoc *t = tableDocOf(sheet_);
    clearColumnRole(t, 2);
    setTableSelection(sheet_, 3, 1, 12, 3, -1, 1, 1, 1);
    // Values a logarithmic axis cannot show, from line 5 on: one alert for
    // the data, not one per value nor one per drawing.
    for (int32_t l = 5; l <= 9; ++l) setCell(sheet_, l, 3, "-1", 0);
    ASSERT_EQ(buildDataMatrix(sheet_, doc_->chart, 0), 1);
    ASSERT_EQ(doc_->chart->data.columnCount, 2);
    doc_->chart->axis(kAxisY).logarithmic = 1;
    doc_->chart->axis(kAxisY).scaleMode = kAxisY;
    for (int drawing = 1; drawing <= 3; ++drawing) {
        drawwintest::boxes().clear();
        if (drawing == 3) ASSERT_EQ(buildDataMatrix(sheet_, doc_->chart, 0), 1);  // new data
        startChartThread(window_);
        ASSERT_TRUE(waitIdle());
        if (drawing == 2) {
            EXPECT_TRUE(drawwintest::boxes().empty()) << drawwintest::boxes()[0];
            continue;
        }
        ASSERT_EQ(drawwintest::boxes().size(), 1u) << drawing;
        const std::string &box = drawwintest::boxes()[0];
        EXPECT_NE(box.find("5 values"), std::string::npos) << box;
        EXPECT_NE(box.find("column 3, line 5"), std::string::npos) << box;
    }
    // A column without values, scaled anew.
    doc_->chart->axis(kAxisY).logarithmic = 0;
    doc_->chart->axis(kAxisY).scaleMode = 0;
    for (int32_t l = 1; l <= 12; ++l) setCell(sheet_, l, 3, "", 0);
    ASSERT_EQ(buildDataMatrix(sheet_, doc_->chart, 0), 1);
    drawwintest::boxes().clear();
    startChartThread(window_);
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(drawwintest::boxes().size(), 1u);
    EXPECT_NE(drawwintest::boxes()[0].find("Column 3 holds no values"), std::string::npos) << drawwintest::boxes()[0];
}

// On request (ZELK_XY_SHOTS names a folder), a screenshot of each chart
// kind drawn by the chart thread in its window, for a look beside a peer's.
TEST_F(XyWindow, ScreenshotsOfEachKindOnRequest) {
    const char *dir = std::getenv("ZELK_XY_SHOTS");
    if (!dir) GTEST_SKIP() << "ZELK_XY_SHOTS not set";
    std::vector<double> t, a, b, lo, hi, e, len, ang, rad;
    for (int i = 0; i < 12; ++i) {
        t.push_back(i * 0.5);
        a.push_back(std::sin(i * 0.5) * 4 + 5);
        b.push_back((i % 3) + 1);
        lo.push_back(std::sin(i * 0.5) * 4 + 3);
        hi.push_back(std::sin(i * 0.5) * 4 + 7);
        e.push_back(0.3 + 0.1 * (i % 4));
        len.push_back(0.5 + 0.1 * i);
        ang.push_back(i * 30.0);
        rad.push_back(i * 30.0 * 3.141592653589793 / 180.0);
    }
    struct Shot {
        const char *name;
        int16_t kind, subkind, mode;
        std::vector<std::pair<int16_t, std::vector<double>>> columns;
    } shots[] = {
        {"errorbars", 1, 1, 0, {{kRoleX, t}, {kRoleY, a}, {kRoleDev, e}}},
        {"scatter", 1, 1, 0, {{kRoleX, t}, {kRoleY, a}, {kRoleY, b}}},
        {"line", 1, 1, 0, {{kRoleX, t}, {kRoleY, a}, {kRoleY, b}}},
        {"step", 1, 8, 1, {{kRoleX, t}, {kRoleY, a}, {kRoleY, b}}},
        {"band", 1, 10, 0, {{kRoleX, t}, {kRoleY, a}, {kRoleY, lo}, {kRoleY, hi}}},
        {"vector", 6, 7, 0, {{kRoleX, t}, {kRoleY, a}, {kRoleZ, len}, {kRoleDev, ang}}},
        {"filled", 1, 2, 0, {{kRoleX, t}, {kRoleY, a}, {kRoleY, b}}},
        {"filledsteps", 1, 9, 1, {{kRoleX, t}, {kRoleY, a}, {kRoleY, b}}},
        {"twoaxes", 1, 1, 0, {{kRoleX, t}, {kRoleY, a}, {kRoleX2, len}, {kRoleY2, ang}}},
        {"line3d", 8, 1, 0, {{kRoleX, t}, {kRoleY, a}, {kRoleY, b}, {kRoleY, lo}}},
        {"line3dtwo", 8, 1, 0, {{kRoleX, t}, {kRoleY, a}, {kRoleY, b}, {kRoleY2, len}}},
        {"line3dright", 8, 1, 0, {{kRoleX, t}, {kRoleY2, a}, {kRoleY2, b}}},
        {"polar", kKindPolar, kPolarLines, 0, {{kRoleX, ang}, {kRoleY, a}, {kRoleY, b}}},
        {"polarradians", kKindPolar, kPolarLines, 0, {{kRoleX, rad}, {kRoleY, a}}},
    };
    // The series styles of a fresh installation, and a view that shows the chart large.
    auto freshStyles = [](ChartDef *c) {
        initSeriesStyles(c);
        for (int k = 1; k <= kChartSeriesCount; ++k) {
            const int16_t style[4] = {static_cast<int16_t>((k - 1) % 8 + 1), 20, 18, 1};
            for (int w = 0; w < 4; ++w) c->seriesLineStyle[w][k] = style[w];
        }
    };
    pfClientResize(window_->clientWindow, 1400, 1000);
    setViewZoom(window_, kZoom100, 1);
    const std::vector<ChartAxis> freshAxes(std::begin(doc_->chart->axes), std::end(doc_->chart->axes));
    for (const Shot &s : shots) {
        ChartDef *c = doc_->chart;
        // Each polar chart lays its axes out anew for its unit.
        if (s.kind == kKindPolar || std::string(s.name) == "line3dright") std::copy(freshAxes.begin(), freshAxes.end(), std::begin(c->axes));
        releaseChartData(c, 0);
        fill(*c, s.columns);
        freshStyles(c);
        c->data.columnNames[2] = "Signal";
        c->kind = s.kind;
        c->subkind = s.subkind;
        // Polar charts: degrees from east counter-clockwise, or radians from north clockwise.
        const bool radians = std::string(s.name) == "polarradians";
        c->angleUnit = s.kind == kKindPolar ? (radians ? 3 : 1) : 0;
        c->startAngle = radians ? 900 : 0;
        c->direction = radians ? -1 : 1;
        c->optionBitsB = std::string(s.name) == "scatter" ? 0 : 1;
        c->optionBitsA = 1;
        c->dataReplaced = 1;
        if (std::string(s.name).rfind("line3d", 0) == 0) c->axis(4).gridLines = c->axis(5).gridLines = 1;
        startChartThread(window_);
        ASSERT_TRUE(waitIdle()) << s.name;
        EXPECT_TRUE(drawwintest::boxes().empty()) << s.name;
        pfInvalidate(window_->clientWindow, nullptr);
        pfProcessEvents();
        EXPECT_TRUE(pfFormGrab(window_->frameWindow, (std::string(dir) + "/" + s.name + ".png").c_str()));
    }
}

}  // namespace

namespace {

// The line command of the worksheet menu, with the program's renderers.
class LineCommand : public XyWindow {
protected:
    void SetUp() override {
        XyWindow::SetUp();
        setChartRenderers({});
        installRenderers2d();
    }
    // Drawing windows other than the fixture's own.
    std::vector<VyrWindow *> newDrawings() const {
        std::vector<VyrWindow *> v;
        for (int16_t i = 0; VyrWindow *w = vyrWinGet(i); ++i)
            if (w != window_ && drawingOf(w)) v.push_back(w);
        return v;
    }
};

TEST_F(LineCommand, SelectedColumnsBecomeALineChartInANewDrawing) {
    testsupport::FormScript dialog{{[](VyrForm *f) { pfTestPostClick(f->clientWindow, kLineOk); }}};
    dialog.start();
    ASSERT_EQ(lineChartCmd(sheet_), 1);
    ASSERT_TRUE(waitIdle());
    const auto drawings = newDrawings();
    ASSERT_EQ(drawings.size(), 1u);
    DrawingDoc *doc = drawingOf(drawings[0]);
    ASSERT_NE(doc->chart, nullptr);
    EXPECT_EQ(doc->chart->kind, 1);
    EXPECT_EQ(doc->chart->data.rowCount, 12);
    int chartGroups = 0, polylines = 0, texts = 0;
    const int32_t count = objListCount(doc->objects, 0);
    for (int32_t i = 1; i <= count; ++i) {
        auto *o = static_cast<const GraphicObject *>(objListGet(doc->objects, i));
        if (!o || objListIsDeleted(o)) continue;
        chartGroups += o->type == kObjGroup && isChartGroup(o);
        polylines += o->type == kObjPolyline;
        texts += o->type == kObjText;
    }
    EXPECT_GE(chartGroups, 5);
    EXPECT_GE(polylines, 2);  // one curve per series
    EXPECT_GE(texts, 8);      // tick labels, title and legend
    EXPECT_TRUE(drawwintest::boxes().empty());
}

// Angles every 30 degrees and radii the worksheet gives, drawn as a polar
// chart from north, clockwise: each corner of the curve lies at its angle and
// at its radius's share of the rim, measured on the drawing's own objects.
TEST_F(LineCommand, APolarChartFromItsCommandPlacesEachPointAtItsAngleAndRadius) {
    TableDoc *t = tableDocOf(sheet_);
    const std::vector<double> radii = {1, 3, 5, 7, 2, 4, 6, 8, 1.5, 2.5, 3.5, 4.5};
    for (int32_t l = 1; l <= 12; ++l) {
        setCell(sheet_, l, 1, std::to_string((l - 1) * 30).c_str(), 0);
        setCell(sheet_, l, 2, std::to_string(radii[static_cast<size_t>(l - 1)]).c_str(), 0);
    }
    clearColumnRole(t, 3);
    setTableSelection(sheet_, 1, 1, 12, 2, -1, 1, 1, 1);
    testsupport::FormScript dialog{{[](VyrForm *f) {
        vyrObjSetInt(f, 14, 90);   // zero angle north
        vyrObjSelect(f, 15, 1);    // clockwise
        pfTestPostClick(f->clientWindow, kPolarOk);
    }}};
    dialog.start();
    ASSERT_EQ(polarChartCmd(sheet_), 1);
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(drawwintest::boxes().empty());
    const auto drawings = newDrawings();
    ASSERT_EQ(drawings.size(), 1u);
    DrawingDoc *doc = drawingOf(drawings[0]);
    ASSERT_NE(doc->chart, nullptr);
    EXPECT_EQ(doc->chart->kind, kKindPolar);
    const double top = doc->chart->axis(kAxisY).maximum;
    ASSERT_GE(top, 8.0);
    const GraphicObject *rim = nullptr, *curve = nullptr;
    std::set<std::string> texts;
    const int32_t count = objListCount(doc->objects, 0);
    for (int32_t i = 1; i <= count; ++i) {
        auto *o = static_cast<const GraphicObject *>(objListGet(doc->objects, i));
        if (!o || objListIsDeleted(o)) continue;
        if (o->type == kObjArc && (!rim || o->value1 > rim->value1)) rim = o;
        if (o->type == kObjPolyline && o->value1 / 2 >= 12) curve = o;
            if (o->type == kObjText) texts.insert(reinterpret_cast<const char *>(o + 1));
    }
    ASSERT_NE(rim, nullptr);
    ASSERT_NE(curve, nullptr);
    std::vector<VyrPoint> pts(static_cast<size_t>(curve->value1 / 2) + 1);
    pts.resize(static_cast<size_t>(expandPoints(curve, pts.data()) + 1));
    ASSERT_GE(pts.size(), 12u);
    const double R = rim->value1;
    for (size_t i = 0; i < 12; ++i) {
        // Clockwise from north: 0 degrees up, 90 to the right; page y grows downward.
        const double a = (90.0 - static_cast<double>(i) * 30.0) * 3.141592653589793 / 180.0;
        const double r = radii[i] / top * R;
        EXPECT_NEAR(pts[i].x, rim->anchorX + r * std::cos(a), 3) << i;
        EXPECT_NEAR(pts[i].y, rim->anchorY - r * std::sin(a), 3) << i;
    }
}

TEST_F(LineCommand, KindsWithoutARendererSaySoAndOpenNothing) {
    // Stacked bars, taken out of the renderer table.
    ChartRenderers r = chartRenderers();
    r.drawColumnStatsChart = nullptr;
    setChartRenderers(r);
    testsupport::FormScript dialog{{[](VyrForm *f) {
        pfTestPostClick(f->clientWindow, 5, 6, 6);
        pfTestPostClick(f->clientWindow, kBarOk);
    }}};
    dialog.start();
    EXPECT_EQ(barChartCmd(sheet_), 0);
    ASSERT_EQ(drawwintest::boxes().size(), 1u);
    EXPECT_NE(drawwintest::boxes()[0].find("not available yet"), std::string::npos);
    EXPECT_TRUE(newDrawings().empty());
}

}  // namespace
