// Stacked bars and the box charts: the order statistics of a column, the
// boxes, whiskers and outlier markers, the deviation bars, and the stacked
// segments, against the data in plot units of the chart scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/chart/chartdef.h"
#include "app/plot/chartids.h"
#include "app/plot/chartscene.h"
#include "app/plot/plothelp.h"
#include "app/plot/scenepass.h"
#include "app/plot/scenewrite.h"
#include "app/render2d/boxpaint.h"
#include "app/render2d/columnstats.h"
#include "app/worksheet/stats.h"
#include "tests/support/scene_fixture.h"
#include "tests/support/test_paths.h"

namespace {

constexpr double M = kChartMissing;
using Columns = testsupport::ChartColumns;

class ColumnStats : public testsupport::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        chart.kind = kKindSpecial;
        chart.subkind = kSpecialBoxPlot;
    }
    int16_t draw(int16_t kind, int16_t subkind) {
        chart.kind = kind;
        chart.subkind = subkind;
        switch (subkind + 100 * kind) {
            case kBarStacked + 100 * kKindBar: return drawColumnStatsChart(&chart, 0, 0);
            case kBarStackedPrisms + 100 * kKindBar: return drawColumnStatsChart(&chart, 2, 0);
            case kSpecialBoxPlot + 100 * kKindSpecial: return drawColumnStatsChart(&chart, 3, 0);
            case kSpecialNotchedBoxPlot + 100 * kKindSpecial: return drawColumnStatsChart(&chart, 4, 0);
            default: return drawColumnStatsChart(&chart, 3, 1);
        }
    }
    // The page position of a value on the upright value axis, in plot units.
    double yOf(double v) const {
        const ChartAxis &ay = chart.axis(kAxisY);
        return (ay.placement[1] + ay.length * (v - ay.minimum) / (ay.maximum - ay.minimum)) * kPlotUnitsPerCm;
    }
    static std::vector<const ScenePrimitive *> of(uint8_t kind, int32_t element) {
        std::vector<const ScenePrimitive *> v;
        for (const ScenePrimitive &p : chartScene.list)
            if (p.kind == kind && p.elementId == element) v.push_back(&p);
        return v;
    }
    // The lowest and highest y of the element's upright lines, lowest first.
    static std::vector<std::pair<int16_t, int16_t>> verticalSpans(int32_t element) {
        std::vector<std::pair<int16_t, int16_t>> v;
        for (const ScenePrimitive *p : of(kPrimLine, element))
            if (p->points[0].x == p->points[1].x)
                v.emplace_back(std::min(p->points[0].y, p->points[1].y), std::max(p->points[0].y, p->points[1].y));
        std::sort(v.begin(), v.end());
        return v;
    }
};

std::vector<double> range(int from, int to) {
    std::vector<double> v;
    for (int i = from; i <= to; ++i) v.push_back(i);
    return v;
}

// The order statistics, worked out by hand: a position p among the sorted
// values gives the value there, or between two values their mean.
TEST_F(ColumnStats, BoxStatisticsOfHandComputedColumns) {
    struct Case {
        const char *name;
        std::vector<double> values;
        double median, lowerQ, upperQ, lowerHinge, upperHinge;
    } cases[] = {
        // n = 5: median at 3, fourths at 2 and 4, quartiles at 1.5 and 4.5
        {"odd", {4, 100, 1, 3, 2}, 3, 1.5, 52, 2, 4},
        // n = 8: median at 4.5, fourths at 2.5 and 6.5, quartiles at 2.25 and 6.75
        {"even", {8, 3, 1, 6, 2, 7, 5, 4}, 4.5, 2.5, 6.5, 2.5, 6.5},
        // n = 6: median at 3.5, fourths at 2 and 5, quartiles at 1.75 and 5.25
        {"ties", {5, 2, 9, 2, 5, 2}, 3.5, 2, 7, 2, 5},
        // n = 7: every position whole -- median 4, fourths 2.5 and 5.5, quartiles 2 and 6
        {"seven", {70, 10, 60, 20, 50, 30, 40}, 40, 20, 60, 25, 55},
        {"all equal", {3, 3, 3, 3}, 3, 3, 3, 3, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        columns({{kRoleY, c.values}, {kRoleY, {1, 2, 3, 4}}});
        BoxStats b{};
        int32_t n = 0;
        ASSERT_EQ(calcBoxStats(&chart, 1, &n, nullptr, &b), 1);
        EXPECT_EQ(n, static_cast<int32_t>(c.values.size()));
        EXPECT_DOUBLE_EQ(b.median, c.median);
        EXPECT_DOUBLE_EQ(b.lowerQuartile, c.lowerQ);
        EXPECT_DOUBLE_EQ(b.upperQuartile, c.upperQ);
        EXPECT_DOUBLE_EQ(b.lowerHinge, c.lowerHinge);
        EXPECT_DOUBLE_EQ(b.upperHinge, c.upperHinge);
        const double spread = c.upperHinge - c.lowerHinge;
        EXPECT_DOUBLE_EQ(b.hingeSpread, spread);
        EXPECT_NEAR(b.notchLow, c.median - 1.58 * spread / std::sqrt(static_cast<double>(n)), 1e-12);
        EXPECT_NEAR(b.notchHigh, c.median + 1.58 * spread / std::sqrt(static_cast<double>(n)), 1e-12);
        EXPECT_DOUBLE_EQ(b.innerLow, c.lowerHinge - 1.5 * spread);
        EXPECT_DOUBLE_EQ(b.innerHigh, c.upperHinge + 1.5 * spread);
        EXPECT_DOUBLE_EQ(b.outerLow, c.lowerHinge - 3 * spread);
        EXPECT_DOUBLE_EQ(b.outerHigh, c.upperHinge + 3 * spread);
        EXPECT_DOUBLE_EQ(b.minimum, *std::min_element(c.values.begin(), c.values.end()));
        EXPECT_DOUBLE_EQ(b.maximum, *std::max_element(c.values.begin(), c.values.end()));
    }
    // A single value (and missing cells) is too few for a box: said, not boxed.
    reset();
    columns({{kRoleY, {5, M, M, M}}, {kRoleY, {1, 2, 3, 4}}});
    BoxStats b{};
    int32_t n = 0;
    EXPECT_EQ(calcBoxStats(&chart, 1, &n, nullptr, &b), 0);
    EXPECT_EQ(n, 1);
    ASSERT_EQ(drawwintest::boxes().size(), 1u);
    EXPECT_NE(firstBox().find("too few values"), std::string::npos) << firstBox();
}

// A python3 with numpy, or empty.
std::string numpyPython() {
    for (const char *p : {"/usr/bin/python3", "python3"}) {
        const std::string cmd = std::string(p) + " -c 'import numpy' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) == 0) return p;
    }
    return "";
}

// The same columns beside numpy. The median is numpy's median, and the
// fourths (box edges) are the medians of the lower and upper halves, the
// middle value counted in both when the count is odd (Tukey's hinges; R's
// fivenum gives them too). The quartiles stand at (n + 1)/4 and 3(n + 1)/4:
// numpy's 'weibull' method places them there as well, and they agree
// wherever that position is whole. Between two values numpy interpolates
// linearly (a quarter or three quarters of the way) while this program
// takes the mean of the two, so there the quartile is checked as the mean
// of numpy's answers at the two whole positions beside it.
TEST_F(ColumnStats, QuartilesAndFourthsBesideNumpy) {
    const std::string python = numpyPython();
    if (python.empty()) GTEST_SKIP() << "python3 with numpy is not installed";
    const std::vector<std::vector<double>> cols = {
        {1, 2, 3, 4},
        {7, 1, 4, 4, 9},
        {2.5, 8, 8, 8, 1, 0, 3},
        {10, 20, 30, 40, 50, 60, 70, 80},
        {5, 3, 9, 1, 1, 7, 2, 8, 6, 4, 0, 11},
        {-3, 14, 2, 2, 2, 9, 27, -8, 5, 6, 1, 0, 3},
        {0.1, 0.2, 0.15, 0.9, 0.3, 0.35, 0.4, 0.05, 0.6, 0.7, 0.55, 0.8, 0.45, 0.25},
    };
    const std::string dir = testpaths::scratchDir();
    std::ostringstream script;
    script.precision(17);
    script << "import numpy as np\n"
              "def q(v, p): return float(np.percentile(v, p, method='weibull'))\n"
              "for v in [";
    for (const auto &c : cols) {
        script << "[";
        for (double x : c) script << x << ",";
        script << "],";
    }
    script << "]:\n"
              "  v = np.sort(np.array(v, dtype=float)); n = len(v); h = (n + 1) // 2\n"
              "  out = [float(np.median(v)), float(np.median(v[:h])), float(np.median(v[n - h:]))]\n"
              "  for f in (0.25, 0.75):\n"
              "    p = (n + 1) * f; w = int(p)\n"
              "    out.append(q(v, 100 * f) if p == w else (q(v, 100 * w / (n + 1)) + q(v, 100 * (w + 1) / (n + 1))) / 2)\n"
              "  print(' '.join(repr(x) for x in out))\n";
    testpaths::writeFile(dir + "/q.py", script.str());
    ASSERT_EQ(std::system((python + " '" + dir + "/q.py' >'" + dir + "/q.txt' 2>&1").c_str()), 0)
        << testpaths::readFile(dir + "/q.txt");
    std::istringstream answers(testpaths::readFile(dir + "/q.txt"));
    for (const auto &c : cols) {
        SCOPED_TRACE(c.size());
        double median = 0, lowerHinge = 0, upperHinge = 0, lowerQ = 0, upperQ = 0;
        ASSERT_TRUE(answers >> median >> lowerHinge >> upperHinge >> lowerQ >> upperQ);
        columns({{kRoleY, c}, {kRoleY, {1, 2, 3, 4}}});
        BoxStats b{};
        int32_t n = 0;
        ASSERT_EQ(calcBoxStats(&chart, 1, &n, nullptr, &b), 1);
        EXPECT_NEAR(b.median, median, 1e-12);
        EXPECT_NEAR(b.lowerHinge, lowerHinge, 1e-12);
        EXPECT_NEAR(b.upperHinge, upperHinge, 1e-12);
        EXPECT_NEAR(b.lowerQuartile, lowerQ, 1e-12);
        EXPECT_NEAR(b.upperQuartile, upperQ, 1e-12);
    }
}

// 1..20 and 100: fourths 6 and 16, fences 31 and 46 above; 100 is far
// outside, the whisker ends at 20. 1..20 and 40: 40 is outside.
TEST_F(ColumnStats, NotchedBoxesMarkOutsideAndFarOutsideValues) {
    std::vector<double> a = range(1, 20), b = range(1, 20);
    a.push_back(100);
    b.push_back(40);
    columns({{kRoleY, a}, {kRoleY, b}});
    ASSERT_EQ(draw(kKindSpecial, kSpecialNotchedBoxPlot), 1) << firstBox();
    const auto outside = of(kPrimMarker, seriesElementId(1, 0));
    const auto far = of(kPrimMarker, seriesElementId(2, 0));
    ASSERT_EQ(outside.size(), 1u);
    ASSERT_EQ(far.size(), 1u);
    EXPECT_NEAR(outside[0]->points[0].y, yOf(40), 1.0);
    EXPECT_NEAR(far[0]->points[0].y, yOf(100), 1.0);
    // The first box (series 3): its edges at the fourths, the upper whisker
    // from 16 to 20, the lower from 1 to 6, the median at 11 and the notches.
    const auto box = of(kPrimPoly, seriesElementId(3, 0));
    ASSERT_EQ(box.size(), 1u);
    std::vector<int16_t> ys;
    for (const ScenePoint &p : box[0]->points) ys.push_back(p.y);
    EXPECT_NEAR(*std::min_element(ys.begin(), ys.end()), yOf(6), 1.0);
    EXPECT_NEAR(*std::max_element(ys.begin(), ys.end()), yOf(16), 1.0);
    std::vector<std::pair<int16_t, int16_t>> vertical, across;
    for (const ScenePrimitive *p : of(kPrimLine, seriesElementId(3, 0))) {
        const ScenePoint &s = p->points[0], &e = p->points[1];
        if (s.x == e.x) vertical.emplace_back(std::min(s.y, e.y), std::max(s.y, e.y));
        else across.emplace_back(s.y, static_cast<int16_t>(std::abs(e.x - s.x)));
    }
    ASSERT_EQ(vertical.size(), 2u);
    std::sort(vertical.begin(), vertical.end());
    EXPECT_NEAR(vertical[0].first, yOf(1), 1.0);
    EXPECT_NEAR(vertical[0].second, yOf(6), 1.0);
    EXPECT_NEAR(vertical[1].first, yOf(16), 1.0);
    EXPECT_NEAR(vertical[1].second, yOf(20), 1.0);
    ASSERT_EQ(across.size(), 3u);  // two notches and the median
    const double notch = 1.58 * 10 / std::sqrt(21.0);
    std::vector<double> want = {yOf(11 - notch), yOf(11), yOf(11 + notch)};
    std::sort(across.begin(), across.end());
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(across[i].first, want[i], 1.0) << i;
    // The notches reach past the box, the median does not.
    EXPECT_GT(across[0].second, across[1].second);
    // The legend of the two marker classes.
    const std::vector<std::string> t = texts();
    EXPECT_NE(std::find(t.begin(), t.end(), "Outside values"), t.end());
    EXPECT_NE(std::find(t.begin(), t.end(), "Far outside values"), t.end());
    EXPECT_NE(std::find(t.begin(), t.end(), "n=21"), t.end());
}

// Plain box plots reach to the extremes, however far from the box.
TEST_F(ColumnStats, BoxWhiskersReachTheExtremes) {
    std::vector<double> a = range(1, 20);
    a.push_back(100);
    columns({{kRoleY, a}, {kRoleY, {4, 5, 6, 7}}});
    ASSERT_EQ(draw(kKindSpecial, kSpecialBoxPlot), 1) << firstBox();
    EXPECT_TRUE(of(kPrimMarker, seriesElementId(1, 0)).empty());
    std::vector<std::pair<int16_t, int16_t>> vertical = verticalSpans(seriesElementId(1, 0));
    ASSERT_EQ(vertical.size(), 2u);
    std::sort(vertical.begin(), vertical.end());
    EXPECT_NEAR(vertical[0].first, yOf(1), 1.0);
    EXPECT_NEAR(vertical[1].second, yOf(100), 1.0);
    // The two boxes stand one slot apart, in column order.
    const auto b1 = of(kPrimPoly, seriesElementId(1, 0)), b2 = of(kPrimPoly, seriesElementId(2, 0));
    ASSERT_EQ(b1.size(), 1u);
    ASSERT_EQ(b2.size(), 1u);
    EXPECT_LT(b1[0]->points[0].x, b2[0]->points[0].x);
}

// Every single value, the mean and a bar one deviation long centred on it.
TEST_F(ColumnStats, PointsWithMeanAndDeviation) {
    columns({{kRoleY, {2, 4, 4, 4, 5, 5, 7, 9}}, {kRoleY, {3, 3, 3, 3, 3, 3, 3, 3}}});
    chart.lengthOption = 0.4;
    ASSERT_EQ(draw(kKindSpecial, kSpecialMeanDeviation), 1) << firstBox();
    EXPECT_EQ(of(kPrimMarker, seriesElementId(1, 0)).size(), 8u);
    EXPECT_EQ(of(kPrimMarker, seriesElementId(2, 0)).size(), 8u);
    // Mean 5, deviation sqrt(32/7) (divisor n - 1).
    const double sd = std::sqrt(32.0 / 7.0);
    std::vector<std::pair<int16_t, int16_t>> vertical = verticalSpans(seriesElementId(1, 0));
    ASSERT_EQ(vertical.size(), 2u);
    std::sort(vertical.begin(), vertical.end());
    EXPECT_NEAR(vertical[0].first, yOf(5 - sd / 2), 1.0);
    EXPECT_NEAR(vertical[0].second, yOf(5), 1.0);
    EXPECT_NEAR(vertical[1].second, yOf(5 + sd / 2), 1.0);
    // Equal values: a mean mark and two bars of no length (the scene keeps
    // no stem of no length), each with its cap.
    int capped = 0;
    for (const ScenePrimitive *p : of(kPrimLine, seriesElementId(2, 0))) {
        EXPECT_EQ(p->points[0].y, p->points[1].y);
        if (std::abs(p->points[1].x - p->points[0].x) == toPlotUnits(0.4)) {
            ++capped;
        }
    }
    EXPECT_EQ(capped, 2);
}

TEST_F(ColumnStats, TooFewDataAndNegativeStacksAreRefused) {
    struct Case {
        const char *name;
        Columns cols;
        int16_t kind, subkind;
        const char *says;
    } cases[] = {
        {"one column of boxes", {{kRoleY, {1, 2, 3, 4}}}, kKindSpecial, kSpecialBoxPlot, "too few data"},
        {"two rows of points", {{kRoleY, {1, 2}}, {kRoleY, {1, 2}}}, kKindSpecial, kSpecialMeanDeviation,
         "too few data"},
        {"one row of stacks", {{kRoleY, {1}}, {kRoleY, {2}}}, kKindBar, kBarStacked, "too few data"},
        {"a negative stack", {{kRoleY, {1, 2}}, {kRoleY2, {2, -1}}}, kKindBar, kBarStackedPrisms, "negative"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        columns(c.cols);
        const std::vector<double> roles(chart.data.rows[0], chart.data.rows[0] + chart.data.columnCount + 1);
        EXPECT_EQ(draw(c.kind, c.subkind), 0);
        ASSERT_FALSE(drawwintest::boxes().empty());
        EXPECT_NE(firstBox().find(c.says), std::string::npos) << firstBox();
        EXPECT_EQ(std::vector<double>(chart.data.rows[0], chart.data.rows[0] + chart.data.columnCount + 1), roles);
        EXPECT_TRUE(of(kPrimQuad, seriesElementId(1, 0)).empty());
    }
}

// The segments of each row stack from the axis minimum up through the
// running sums; a right-hand column stacks on the same axis.
TEST_F(ColumnStats, StackedSegmentsStandOnTheRunningSums) {
    columns({{kRoleY, {1, 2, 3}}, {kRoleY2, {4, 1.5, 2}}, {kRoleY2, {2, 3, 1}}});
    ASSERT_EQ(draw(kKindBar, kBarStacked), 1) << firstBox();
    EXPECT_EQ(chart.data.role(2), kRoleY2);  // the roles are the chart's again
    const ChartAxis &ay = chart.axis(kAxisY);
    EXPECT_LE(ay.maximum, 10);
    EXPECT_GE(ay.maximum, 7);
    const double rows[3][3] = {{1, 4, 2}, {2, 1.5, 3}, {3, 2, 1}};
    int16_t lastX = -32000;
    for (int k = 0; k < 3; ++k) {
        const auto segs = of(kPrimQuad, seriesElementId(k + 1, 0));
        ASSERT_EQ(segs.size(), 3u) << k;
        for (int r = 0; r < 3; ++r) {
            double below = 0;
            for (int j = 0; j < k; ++j) below += rows[r][j];
            const double from = below > 0 ? below : ay.minimum;
            int16_t lo = 32000, hi = -32000;
            for (const ScenePoint &p : segs[static_cast<size_t>(r)]->points) {
                lo = std::min(lo, p.y);
                hi = std::max(hi, p.y);
            }
            EXPECT_NEAR(lo, yOf(from), 1.0) << k << "," << r;
            EXPECT_NEAR(hi, yOf(below + rows[r][k]), 1.0) << k << "," << r;
        }
        if (k == 0)
            for (const ScenePrimitive *p : segs) {
                EXPECT_GT(p->points[0].x, lastX);
                lastX = p->points[0].x;
            }
    }
    // More right columns than left ones: the value axis stands at the right.
    const ChartAxis &ax = chart.axis(kAxisX);
    int16_t axisX = 0;
    for (const ScenePrimitive &p : chartScene.list)
        if (p.kind == kPrimLine && p.elementId == kAxisY && p.points[0].x == p.points[1].x) {
            axisX = p.points[0].x;
            break;
        }
    EXPECT_GT(axisX, toPlotUnits(ax.placement[0] + ax.length / 2));
}

TEST_F(ColumnStats, PercentStacksReachAHundredAndTheDataStay) {
    columns({{kRoleY, {1, 6, 5}}, {kRoleY, {3, 2, 5}}});
    chart.percentValues = 1;
    const std::vector<double> before = {chart.data.at(1, 1), chart.data.at(2, 1), chart.data.at(1, 2)};
    ASSERT_EQ(draw(kKindBar, kBarStacked), 1) << firstBox();
    EXPECT_EQ(chart.axis(kAxisY).minimum, 0);
    EXPECT_EQ(chart.axis(kAxisY).maximum, 100);
    for (const ScenePrimitive *p : of(kPrimQuad, seriesElementId(2, 0))) {
        int16_t hi = -32000;
        for (const ScenePoint &q : p->points) hi = std::max(hi, q.y);
        EXPECT_NEAR(hi, yOf(100), 1.0);
    }
    EXPECT_NEAR(of(kPrimQuad, seriesElementId(1, 0))[0]->points[1].y - yOf(0), yOf(25) - yOf(0), 2.0);
    EXPECT_EQ((std::vector<double>{chart.data.at(1, 1), chart.data.at(2, 1), chart.data.at(1, 2)}), before);
}

// A row with a gap gets no column; it is said once however many rows have one.
TEST_F(ColumnStats, RowsWithAGapAreLeftOutAndSaidOnce) {
    columns({{kRoleY, {1, M, 3, M}}, {kRoleY, {2, 2, 2, 2}}});
    ASSERT_EQ(draw(kKindBar, kBarStacked), 1) << firstBox();
    ASSERT_EQ(drawwintest::boxes().size(), 1u);
    EXPECT_NE(firstBox().find("Line 2 "), std::string::npos) << firstBox();
    EXPECT_EQ(of(kPrimQuad, seriesElementId(1, 0)).size(), 2u);
    EXPECT_EQ(of(kPrimQuad, seriesElementId(2, 0)).size(), 2u);
}

// Leaving grouped bars resets the widths; leaving the stacked prisms keeps them.
TEST_F(ColumnStats, WidthsResetComingFromGroupedBarsOnly) {
    columns({{kRoleY, {1, 2, 3}}, {kRoleY, {4, 5, 6}}});
    ASSERT_EQ(draw(kKindBar, kBarStacked), 1);
    for (auto [from, want] : {std::pair{kBarFlat, 75.0}, std::pair{kBarStackedPrisms, 40.0}}) {
        reset();
        chart.lastKind = kKindBar;
        chart.lastSubkind = from;
        chart.barProportion1 = chart.barProportion2 = 40.0;
        ASSERT_EQ(draw(kKindBar, kBarStacked), 1);
        EXPECT_EQ(chart.barProportion1, want) << from;
        EXPECT_EQ(chart.barProportion2, want) << from;
    }
}

// 3D stacks are painted from the back in two passes, each segment once,
// wherever the eye stands.
TEST_F(ColumnStats, StackedPrismsAreEachDrawnOnce) {
    columns({{kRoleY, {1, 2, 3, 4, 5, 6}}, {kRoleY, {2, 3, 4, 5, 6, 7}}});
    chart.polygonSides = 4;
    for (double eye : {-30.0, -3.0, 0.0, 2.0, 9.0, 40.0}) {
        SCOPED_TRACE(eye);
        reset();
        chart.projectionMode = 1;
        chart.viewpoint[0] = eye;
        setupSceneView(&chart);
        ASSERT_EQ(draw(kKindBar, kBarStackedPrisms), 1) << firstBox();
        for (int k = 1; k <= 2; ++k) EXPECT_EQ(of(kPrimPoly, seriesElementId(k, 0)).size(), 6u * 5) << k;
    }
}

// The "n=" labels fit above the boxes, and a label the user put somewhere
// stays there.
TEST_F(ColumnStats, CountLabelsFitAndAFixedOneStays) {
    columns({{kRoleY, {1, 2, 3, 4, 5}}, {kRoleY, {2, 4, 6, 8, 10}}});
    ASSERT_EQ(sizeElementTables(&chart), 1);
    ASSERT_EQ(draw(kKindSpecial, kSpecialBoxPlot), 1) << firstBox();
    const ChartAxis &ay = chart.axis(kAxisY);
    ASSERT_GT(ay.maximum, 10);
    const double room = 2 * chart.chartFontSize * 0.0351;
    EXPECT_GE((ay.maximum - 10) * ay.length / (ay.maximum - ay.minimum), room - 1e-9);
    const std::vector<std::string> t = texts();
    EXPECT_EQ(std::count(t.begin(), t.end(), "n=5"), 2);
    ASSERT_GE(chart.elementEntries.size(), 2u);
    chart.elementEntries[1] = ChartPlace{3.25, 4.5, 1};
    reset();
    ASSERT_EQ(draw(kKindSpecial, kSpecialBoxPlot), 1);
    bool found = false;
    for (const ScenePrimitive &p : chartScene.list)
        if (p.kind == kPrimText && p.text == "n=5" && p.elementId == seriesElementId(2, 1))
            found = p.points[0].x == toPlotUnits(3.25) && p.points[0].y == toPlotUnits(4.5);
    EXPECT_TRUE(found);
}

}  // namespace
