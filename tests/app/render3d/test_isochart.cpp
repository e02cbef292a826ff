// The iso-line chart driver: its levels, what it refuses, and maps of
// analytic surfaces drawn into the chart scene with their legend.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/chart/chartdef.h"
#include "app/plot/chartids.h"
#include "app/plot/chartscene.h"
#include "app/plot/plothelp.h"
#include "app/plot/scenedraw.h"
#include "app/plot/scenepass.h"
#include "app/plot/scenewrite.h"
#include "app/render3d/isolines.h"
#include "tests/support/scene_fixture.h"

namespace {

TEST(IsoLevels, RoundStepsFixedStepsAndRangesThatCannotBeStepped) {
    struct Case {
        double lo, hi;
        int16_t fixed;
        double step;
        int32_t count;
        double first, second;
    } cases[] = {
        {0, 100, 0, 0, 11, 0, 10},        // step 10
        {0, 7, 0, 0, 8, 0, 1},            // step 1
        {0.3, 7.2, 0, 0, 7, 1, 2},        // the first level is a whole step
        {2, 3, 1, 0.25, 5, 2, 2.25},      // fixed steps count from the minimum
        {0, 100, 1, 0.5, 31, 0, 0.5},     // at most 31 levels
        {5, 5, 0, 0, 1, 5, 5},            // a zero range: one level, no division
        {5, 5, 1, 1, 1, 5, 5},
        {0, 100, 1, 0, 11, 0, 10},        // a fixed step of 0 steps automatically
        {0, 100, 1, -4, 11, 0, 10},       // so does a negative one
        {0, 100, 1, std::nan(""), 11, 0, 10},
        {1e20, 1e20 + 1e6, 1, 1, 11, 1e20, 1e20 + 1e5},  // a step lost in the magnitude
    };
    for (const Case &c : cases) {
        ChartDef chart;
        initChartDef(&chart);
        double levels[kIsoMaxLevels];
        const int32_t n = chooseIsoLevels(&chart, c.lo, c.hi, c.fixed, c.step, levels);
        SCOPED_TRACE(std::to_string(c.lo) + ".." + std::to_string(c.hi) + " step " + std::to_string(c.step));
        ASSERT_EQ(n, c.count);
        EXPECT_NEAR(levels[0], c.first, 1e-9 * std::fmax(1, std::fabs(c.first)));
        if (n > 1) {
            EXPECT_NEAR(levels[1], c.second, 1e-9 * std::fmax(1, std::fabs(c.second)));
        }
        for (int32_t k = 1; k < n; ++k) EXPECT_GT(levels[k], levels[k - 1]);
        for (int32_t k = 0; k < n; ++k) {
            EXPECT_GE(levels[k], c.lo - 1e-9);
            EXPECT_LE(levels[k], c.hi + 1e-9 * std::fabs(c.hi));
        }
    }
}

class IsoChart : public testsupport::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        fresh();
    }
    // A new chart on the same window and an empty scene.
    void fresh() {
        chart = ChartDef();
        initChartDef(&chart);
        initSeriesStyles(&chart);
        chart.kind = kKindIsoLines;
        chart.subkind = kIsoFlat2;
        chart.ownerWindow = window_;
        testsupport::freshScene();
    }
    // nx data rows of X from -1 to 1, ny value columns of Y from -1 to 1.
    void matrix(int32_t nx, int32_t ny, const std::function<double(double, double)> &f) {
        ChartGrid &g = chart.grid;
        g.rows = nx + 1;
        g.columns = ny + 1;
        g.values.assign(static_cast<size_t>(g.rows + 1) * (g.columns + 1), 0.0);
        for (int32_t k = 1; k <= ny; ++k) g.at(0, k) = kRoleY;
        g.at(0, g.columns) = kRoleX;
        for (int32_t i = 1; i <= nx; ++i) {
            const double x = -1 + 2.0 * (i - 1) / (nx - 1);
            g.at(i, g.columns) = x;
            for (int32_t k = 1; k <= ny; ++k) g.at(i, k) = f(x, -1 + 2.0 * (k - 1) / (ny - 1));
        }
        for (int32_t k = 1; k <= ny; ++k) g.at(g.rows, k) = -1 + 2.0 * (k - 1) / (ny - 1);
        g.at(g.rows, g.columns) = kChartMissing;
    }
    int16_t draw() {
        const std::vector<const double *> rows = isoMatrixRows(chart.grid);
        return drawIsoLineChart(&chart, rows.data(), chart.grid.rows - 1, chart.grid.columns, "X", "Value", "Y", 0, 0);
    }
    // The curve elements of the levels, by level index.
    static std::vector<std::vector<const ScenePrimitive *>> levelCurves() {
        std::vector<std::vector<const ScenePrimitive *>> v(kIsoMaxLevels);
        for (const ScenePrimitive &p : chartScene.list)
            if (p.kind == kPrimCurve && p.elementId >= seriesElementId(1, 0) &&
                p.elementId < seriesElementId(1, 0) + kIsoMaxLevels)
                v[static_cast<size_t>(p.elementId - seriesElementId(1, 0))].push_back(&p);
        return v;
    }
};

TEST_F(IsoChart, CirclesOfAParaboloidWithTheirLegend) {
    matrix(31, 31, [](double x, double y) { return 100 * (x * x + y * y); });
    ASSERT_EQ(draw(), 1);
    // Levels 0, 20, ... 200 on values from 0 to 200; the circles of the
    // levels up to 100 lie inside the map, round the centre.
    const ChartAxis &av = chart.axis(kAxisY);
    EXPECT_DOUBLE_EQ(av.minimum, 0);
    EXPECT_DOUBLE_EQ(av.maximum, 200);
    const auto curves = levelCurves();
    const ChartAxis &ax = chart.axis(kAxisX), &ay = chart.axis(kAxisZ);
    const double cx = (ax.placement[0] + ax.length / 2) * 600, cy = (ay.placement[1] + ay.length / 2) * 600;
    for (int32_t k = 1; k <= 5; ++k) {
        ASSERT_EQ(curves[static_cast<size_t>(k)].size(), 1u) << k;
        const double level = 20.0 * k;
        const double rx = std::sqrt(level / 100) * ax.length / 2 * 600, ry = std::sqrt(level / 100) * ay.length / 2 * 600;
        for (const ScenePoint &p : curves[static_cast<size_t>(k)][0]->points) {
            const double e = std::hypot((p.x - cx) / rx, (p.y - cy) / ry);
            EXPECT_NEAR(e, 1.0, 0.03) << "level " << level;
        }
    }
    // The legend names each level that has lines.
    const std::vector<std::string> t = texts();
    for (const char *v : {"20 Value", "40 Value", "100 Value", "180 Value"})
        EXPECT_NE(std::find(t.begin(), t.end(), std::string(v)), t.end()) << v;
}

TEST_F(IsoChart, FilledBandsCutTheirHolesInOneElement) {
    // A ring-shaped ridge: the band above 0.5 is an annulus, drawn as one
    // filled element whose second part (the hole) starts with a new-part flag.
    chart.subkind = kIsoFlat;
    chart.filled = 1;
    matrix(41, 41, [](double x, double y) {
        const double d = std::sqrt(x * x + y * y) - 0.5;
        return std::exp(-d * d / 0.08);
    });
    ASSERT_EQ(draw(), 1);
    const auto curves = levelCurves();
    int32_t twoPart = 0;
    for (const auto &level : curves)
        for (const ScenePrimitive *p : level) {
            int32_t parts = 0;
            for (size_t i = 1; i < p->points.size(); ++i) parts += (p->points[i].w & 2) ? 1 : 0;
            if (parts == 1 && p->mode != 0) ++twoPart;
        }
    EXPECT_GE(twoPart, 1);
}

TEST_F(IsoChart, FlatAndZeroValuesDrawAFrameWithoutLines) {
    testsupport::BoxRecorder boxes;
    for (double c : {0.0, 3.5, -2.0}) {
        fresh();
        matrix(11, 11, [c](double, double) { return c; });
        ASSERT_EQ(draw(), 1) << c;
        for (const auto &level : levelCurves()) EXPECT_TRUE(level.empty()) << c;
        const ChartAxis &av = chart.axis(kAxisY);
        EXPECT_GT(av.maximum, av.minimum) << c;
    }
    EXPECT_TRUE(testsupport::boxTextsSoFar().empty());
}

TEST_F(IsoChart, ThreeDimensionalViewLaysEachLevelInItsPlane) {
    chart.subkind = kIsoBoxed2;
    matrix(21, 21, [](double x, double y) { return 100 * (x * x + y * y); });
    ASSERT_EQ(draw(), 1);
    const auto curves = levelCurves();
    int16_t previous = -32000;
    int32_t levels = 0;
    for (const auto &level : curves) {
        if (level.empty()) continue;
        ++levels;
        const int16_t height = level[0]->points[0].y;
        for (const ScenePrimitive *p : level)
            for (const ScenePoint &q : p->points) EXPECT_EQ(q.y, height);
        EXPECT_GT(height, previous);
        previous = height;
    }
    EXPECT_GE(levels, 5);
    // No labels in the three-dimensional view.
    for (const ScenePrimitive &p : chartScene.list)
        EXPECT_FALSE(p.kind == kPrimText && p.elementId >= seriesElementId(1, 0) &&
                     p.elementId < seriesElementId(1, 0) + kIsoMaxLevels);
}

TEST_F(IsoChart, ACellWithoutANumberIsAGapNotARefusal) {
    testsupport::BoxRecorder boxes;
    matrix(21, 21, [](double x, double y) {
        return std::fabs(x - 0.1) < 1e-9 && std::fabs(y - 0.1) < 1e-9 ? std::nan("") : 100 * (x * x + y * y);
    });
    ASSERT_EQ(draw(), 1);
    EXPECT_TRUE(testsupport::boxTextsSoFar().empty());
    // The value axis spans the numbers there are.
    EXPECT_DOUBLE_EQ(chart.axis(kAxisY).maximum, 200);
    EXPECT_DOUBLE_EQ(chart.axis(kAxisY).minimum, 0);
    int32_t elements = 0;
    for (const auto &level : levelCurves()) elements += static_cast<int32_t>(level.size());
    EXPECT_GT(elements, 5);
}

TEST_F(IsoChart, DataPointsOfGriddedDataAreMarkedInsideTheMap) {
    // Scattered X, Y (value), Z points, the matrix gridded from them.
    ASSERT_TRUE(chart.data.allocate(4, 3));
    chart.data.rows[0][1] = kRoleX, chart.data.rows[0][2] = kRoleY, chart.data.rows[0][3] = kRoleZ;
    const double pts[4][3] = {{-0.5, 10, 0.5}, {0.5, 20, -0.5}, {0.0, 30, 0.0}, {3.0, 40, 0.0}};
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t c = 0; c < 3; ++c) chart.data.rows[static_cast<size_t>(r) + 1][c + 1] = pts[r][c];
    matrix(11, 11, [](double x, double y) { return 10 + 10 * (x + y); });
    // The first drawing lays the axes out; then the markers are asked for.
    ASSERT_EQ(draw(), 1);
    isoDataPoints(&chart) = 1;
    sceneFree();
    ASSERT_EQ(sceneReset(), 1);
    enableSceneRecording();
    ASSERT_EQ(draw(), 1);
    int32_t marks = 0, legend = 0;
    for (const ScenePrimitive &p : chartScene.list) {
        if (p.kind != kPrimMarker) continue;
        if (p.elementId == kIsoDataPointsId) ++marks;
        if (p.elementId == kIsoDataPointsId + 10000) ++legend;
    }
    EXPECT_EQ(marks, 3);  // the fourth lies beyond the X axis
    EXPECT_EQ(legend, 1);
}

TEST_F(IsoChart, SmoothedLinesAreBezierCurvesUpTo341Points) {
    // Circles round the paraboloid's bottom: on a coarse grid each has few
    // points and is smoothed; on a fine one the outer circles have more
    // than 341 and stay polylines.
    for (int32_t n : {21, 301}) {
        fresh();
        chart.curveOption = 1;
        matrix(n, n, [](double x, double y) { return 100 * (x * x + y * y); });
        ASSERT_EQ(draw(), 1);
        isoLabels(&chart) = 0;  // whole lines, one element each
        sceneFree();
        ASSERT_EQ(sceneReset(), 1);
        enableSceneRecording();
        ASSERT_EQ(draw(), 1);
        int32_t smoothed = 0, plain = 0, joins = 0;
        for (const auto &level : levelCurves())
            for (const ScenePrimitive *p : level) {
                int32_t anchors = 0;
                for (const ScenePoint &q : p->points) anchors += (q.w & 1) ? 1 : 0;
                if (anchors == 0) {
                    ++plain;
                    EXPECT_GT(p->pointCount(), 341);
                    continue;
                }
                ++smoothed;
                // n points became 3n - 2: the first anchor, then two controls before each further point.
                EXPECT_EQ((p->pointCount() + 2) % 3, 0);
                const int32_t m = (p->pointCount() + 2) / 3;
                EXPECT_EQ(anchors, m - 1);
                EXPECT_LE(m, 341);
                // A closed line is smooth through its first point: the
                // controls on either side of it and the point lie on one line.
                const ScenePoint &a = p->points[1], &o = p->points[0], &b = p->points[p->points.size() - 2];
                const double cross = double(a.x - o.x) * (b.y - o.y) - double(a.y - o.y) * (b.x - o.x);
                const double la = std::hypot(a.x - o.x, a.y - o.y), lb = std::hypot(b.x - o.x, b.y - o.y);
                // Arms of a few plot units are bent by their rounding.
                EXPECT_TRUE(la < 30 || lb < 30 || std::fabs(cross) / (la * lb) < 0.05) << cross / (la * lb);
                joins += la >= 30 && lb >= 30;
            }
        if (n == 21) {
            EXPECT_GT(smoothed, 0);
            EXPECT_GT(joins, 0);
            EXPECT_EQ(plain, 0);
        } else {
            EXPECT_GT(plain, 0);
        }
    }
}

TEST_F(IsoChart, AxesWithoutAUsableRangeAreLaidOutAnew) {
    // Ranges a chart record may bring: not numbers, infinite, empty, and a
    // logarithmic value axis that reaches below 0.
    struct Case {
        double lo, hi;
        int16_t log;
    } cases[] = {{std::nan(""), 1, 0}, {0, kChartMissing, 0}, {2, 2, 0}, {-1, 100, 1}};
    for (const Case &c : cases) {
        for (int16_t id : {kAxisX, kAxisZ, kAxisY}) {
            fresh();
            matrix(11, 11, [](double x, double y) { return 100 * (x * x + y * y); });
            ASSERT_EQ(draw(), 1);
            ChartAxis &a = chart.axis(id);
            a.minimum = c.lo, a.maximum = c.hi, a.logarithmic = c.log;
            sceneFree();
            ASSERT_EQ(sceneReset(), 1);
            enableSceneRecording();
            ASSERT_EQ(draw(), 1) << id;
            EXPECT_TRUE(std::isfinite(a.minimum) && std::isfinite(a.maximum) && a.maximum > a.minimum) << id;
            int32_t elements = 0;
            for (const auto &level : levelCurves()) elements += static_cast<int32_t>(level.size());
            EXPECT_GT(elements, 2) << id << " " << c.lo << " " << c.hi;
        }
    }
}

TEST_F(IsoChart, RefusesTooFewColumnsAndMissingValues) {
    testsupport::BoxRecorder boxes;
    matrix(5, 5, [](double x, double y) { return x + y; });
    chart.grid.at(3, 2) = kChartMissing;
    EXPECT_EQ(draw(), 0);
    EXPECT_EQ(testsupport::boxTextsSoFar().size(), 1u);
}

}  // namespace
namespace {

// Counts the objects the scene pass makes of the chart.
struct CountingTarget : ChartDrawingTarget {
    int32_t curves = 0, texts = 0;
    // Extents of the curves and of the axes' lines, page units.
    int32_t cx0 = 99999, cx1 = -99999, cy0 = 99999, cy1 = -99999, lx0 = 99999, lx1 = -99999;
    void createLine(ChartPagePoint a, ChartPagePoint b) override {
        lx0 = std::min<int32_t>({lx0, a.x, b.x});
        lx1 = std::max<int32_t>({lx1, a.x, b.x});
    }
    void createRect(ChartPagePoint, ChartPagePoint) override {}
    void createPolyline(const ChartPagePoint *, int32_t) override {}
    void createCurve(const ChartPagePoint *p, const uint8_t *, int32_t n) override {
        ++curves;
        for (int32_t i = 0; i < n; ++i) {
            cx0 = std::min<int32_t>(cx0, p[i].x), cx1 = std::max<int32_t>(cx1, p[i].x);
            cy0 = std::min<int32_t>(cy0, p[i].y), cy1 = std::max<int32_t>(cy1, p[i].y);
        }
    }
    void createText(ChartPagePoint, const std::string &) override { ++texts; }
    void createMarker(ChartPagePoint) override {}
    void createArc(ChartPagePoint, int16_t, int16_t, int16_t, int16_t) override {}
    void createGroup(int32_t, int32_t, int32_t) override {}
};

TEST_F(IsoChart, EveryLevelElementReachesTheDrawing) {
    // Lines and bands run either way round; none is taken for the back face
    // of a solid and left out.
    for (int16_t sub : {kIsoFlat2, kIsoFlat}) {
        fresh();
        chart.subkind = sub;
        matrix(31, 31, [](double x, double y) { return 100 * (x * x + y * y) + 30 * x; });
        setupSceneView(&chart);  // the chart's view, in perspective, as the chart thread sets it
        ASSERT_EQ(draw(), 1);
        int32_t recorded = 0;
        for (const auto &level : levelCurves()) recorded += static_cast<int32_t>(level.size());
        ASSERT_GT(recorded, 5);
        CountingTarget t;
        renderScene(&chart, t);
        EXPECT_EQ(t.curves, recorded) << "subkind " << sub;
        // The bands fill the frame between the axes, whatever the 3D
        // projection of the chart: the map is not moved by its levels.
        const int32_t frame = t.lx1 - t.lx0, tick = 130;
        EXPECT_GE(t.cx0, t.lx0 - 2) << sub;
        EXPECT_LE(t.cx1, t.lx1 + 2) << sub;
        if (sub == kIsoFlat) {
            EXPECT_GE(t.cx1 - t.cx0, frame - 2 * tick) << sub;
        }
    }
}

}  // namespace
