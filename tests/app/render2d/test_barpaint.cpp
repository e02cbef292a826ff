// The bar series painter: where each bar stands and how tall it is, its
// error bars, the order of 3D bars and the clipping of error bars.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "app/chart/chartdef.h"
#include "app/plot/chartids.h"
#include "app/plot/chartscene.h"
#include "app/plot/kindchange.h"
#include "app/plot/plothelp.h"
#include "app/plot/scenepass.h"
#include "app/plot/scenewrite.h"
#include "app/render2d/barpaint.h"
#include "tests/support/scene_fixture.h"

namespace {

constexpr double M = kChartMissing;

// A flat bar as the scene holds it, in plot units.
struct Rect {
    int16_t left, bottom, right, top;
    int32_t id;
};

class BarPaint : public ::testing::Test {
protected:
    void SetUp() override {
        initChartDef(&chart);
        initSeriesStyles(&chart);
        chart.kind = kKindBar;
        chart.subkind = kBarFlat;
        testsupport::freshScene();
        for (int id : {kAxisY, kAxisY2}) {
            chart.axis(id).minimum = 0.0;
            chart.axis(id).maximum = 10.0;
            chart.axis(id).length = 6.0;
            chart.axis(id).logarithmic = 0;
        }
    }
    void TearDown() override { sceneFree(); }

    // rows x roles, values row after row.
    void data(const std::vector<int16_t> &roles, const std::vector<std::vector<double>> &rows) {
        ASSERT_TRUE(chart.data.allocate(static_cast<int32_t>(rows.size()), static_cast<int32_t>(roles.size())));
        for (size_t c = 0; c < roles.size(); ++c) chart.data.rows[0][c + 1] = roles[c];
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < roles.size(); ++c) chart.data.rows[r + 1][c + 1] = rows[r][c];
    }
    int32_t series() const {
        int32_t n = 0;
        for (int32_t c = 1; c <= chart.data.columnCount; ++c)
            if (chart.data.role(c) == kRoleY || chart.data.role(c) == kRoleY2) ++n;
        return n;
    }
    // Category axis from 0, gap 0.5, bars 1 cm wide.
    void paint(int16_t is3d, int16_t fromBase, int32_t first, int32_t last, int32_t step, double length,
               const BarErrorColumns &errors = {}, int16_t leftErrors = 0, int16_t rightErrors = 0,
               double depth = 1.0) {
        const size_t n = static_cast<size_t>(chart.polygonSides) + 1;
        auto sa = std::make_unique<int16_t[][2]>(n), sb = std::make_unique<int16_t[][2]>(n);
        columnSectionPoints(&chart, sa.get(), sb.get(), 1.0, depth);
        drawBarSeries(&chart, 0.0, is3d, fromBase, 0.0, 0.5, first, last, is3d ? 0 : 1, length, series(), leftErrors,
                      rightErrors, errors, 1.0, depth, 0, sa.get(), sb.get(), step);
    }
    static std::vector<Rect> rects() {
        std::vector<Rect> v;
        for (const ScenePrimitive &p : chartScene.list)
            if (p.kind == kPrimQuad)
                v.push_back({p.points[3].x, p.points[3].y, p.points[0].x, p.points[1].y, p.elementId});
        return v;
    }
    static std::vector<const ScenePrimitive *> lines() {
        std::vector<const ScenePrimitive *> v;
        for (const ScenePrimitive &p : chartScene.list)
            if (p.kind == kPrimLine) v.push_back(&p);
        return v;
    }
    ChartDef chart;
};

// Bars stand in data order across the rows; columns that are not Y columns
// leave no gap; a missing value leaves its place empty; a value beyond the
// axis is clipped at its end.
TEST_F(BarPaint, FlatBarsStandWhereTheirDataPutThem) {
    data({kRoleY, kRoleX, kRoleY}, {{5, 99, 2.5}, {M, 99, 12}});
    paint(0, 0, 1, 2, 1, 7.0);
    const std::vector<Rect> want = {
        {150, 0, 750, 1800, 22},    // row 1 first Y: 0.25 cm, 5 of 10 on 6 cm
        {750, 0, 1350, 900, 23},    // beside it, no room for the X column
        {2250, 0, 2850, 3600, 23},  // row 2 after the gap; its missing first bar leaves 1650..2250 empty
    };
    const std::vector<Rect> got = rects();
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].left, want[i].left) << i;
        EXPECT_EQ(got[i].bottom, want[i].bottom) << i;
        EXPECT_EQ(got[i].right, want[i].right) << i;
        EXPECT_EQ(got[i].top, want[i].top) << i;
        EXPECT_EQ(got[i].id, want[i].id) << i;
    }
}

TEST_F(BarPaint, BarsFromTheBaseValueAndTheBaseLine) {
    data({kRoleY}, {{8}, {2}});
    chart.barValue = 5.0;
    paint(0, 1, 1, 2, 1, 4.0);
    const std::vector<Rect> got = rects();
    ASSERT_EQ(got.size(), 2u);
    // 5 on the axis is 3 cm; the bars run up to 8 (4.8 cm) and down to 2 (1.2 cm).
    EXPECT_EQ(got[0].bottom, 1800);
    EXPECT_EQ(got[0].top, 2880);
    EXPECT_EQ(got[1].bottom, 720);
    EXPECT_EQ(got[1].top, 1800);
    const auto l = lines();
    ASSERT_FALSE(l.empty());
    const ScenePrimitive &base = *l.back();
    EXPECT_EQ(std::min(base.points[0].x, base.points[1].x), 0);
    EXPECT_EQ(std::max(base.points[0].x, base.points[1].x), 2400);
    EXPECT_EQ(base.points[0].y, 1800);
    EXPECT_EQ(base.points[1].y, 1800);
}

// Floating bars span between the two columns of a pair in either order.
TEST_F(BarPaint, FloatingBarsSpanTheirPair) {
    chart.subkind = kBarFloating;
    data({kRoleY, kRoleY, kRoleY, kRoleY}, {{2, 7, 9, 4}, {3, M, 1, 1}});
    paint(0, 1, 1, 2, 1, 4.0);
    const std::vector<Rect> got = rects();
    // Row 2's first pair misses a partner and its second has no height.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].left, 150);
    EXPECT_EQ(got[0].bottom, 720);  // 2 to 7
    EXPECT_EQ(got[0].top, 2520);
    EXPECT_EQ(got[1].left, 750);  // one bar's width further for a pair
    EXPECT_EQ(got[1].bottom, 1440);  // 9 down to 4
    EXPECT_EQ(got[1].top, 3240);
    EXPECT_EQ(got[1].id, 23);
}

// A symmetric deviation d reaches d above and below the value on either axis.
TEST_F(BarPaint, SymmetricDeviationsReachTheirFullLength) {
    data({kRoleY, kRoleDev, kRoleY2, kRoleDev2}, {{5, 1, 4, 2}, {5, 1, 4, 2}});
    chart.axis(kAxisY2).maximum = 20.0;  // 0.3 cm per unit
    BarErrorColumns e;
    ASSERT_EQ(collectErrorColumns(&chart, 1, 1, &e.side[0]), 1);
    ASSERT_EQ(collectErrorColumns(&chart, 2, 1, &e.side[1]), 1);
    paint(0, 0, 1, 1, 1, 4.0, e, 1, 1);
    // Error bars are the vertical lines at a bar's centre.
    std::vector<std::pair<int16_t, int16_t>> ends;
    for (const ScenePrimitive *p : lines())
        if (p->points[0].x == p->points[1].x) ends.emplace_back(p->points[1].y, p->points[0].y);
    const std::vector<std::pair<int16_t, int16_t>> want = {
        {1800, 2160}, {1800, 1440},  // left: 5 +- 1 at 0.6 cm per unit
        {720, 1080},  {720, 360},    // right: 4 +- 2 at 0.3 cm per unit
    };
    EXPECT_EQ(ends, want);
}

TEST(ClippedErrorBar, ClipsAndDropsTheCapOfAClippedEnd) {
    struct Case {
        double y, length;
        size_t records;  // 2 with a cap, 1 without, 0 nothing
        int16_t from, to;
    } cases[] = {
        {1.0, 1.0, 2, 600, 1200},    // inside: the bar and its cap
        {1.0, 5.0, 1, 600, 1800},    // far end beyond high 3: cut there, no cap
        {1.0, -2.0, 1, 600, 0},      // below low 0
        {4.0, 1.0, 0, 0, 0},         // both above
        {-1.0, -1.0, 0, 0, 0},       // both below
        {4.0, -2.0, 2, 1800, 1200},  // starts above: from high to where it ends
    };
    for (const Case &c : cases) {
        sceneReset();
        enableSceneRecording();
        sceneSetPen(1, 1);
        sceneAddClippedErrorBarD(1.0, c.y, 0.0, 0.2, c.length, 0.0, 3.0);
        ASSERT_EQ(chartScene.list.size(), c.records) << c.y << " " << c.length;
        if (c.records == 0) continue;
        // a line keeps its end first
        EXPECT_EQ(chartScene.list[0].points[1].y, c.from);
        EXPECT_EQ(chartScene.list[0].points[0].y, c.to);
    }
    sceneFree();
}

// The left edge (plot units) of each prism in drawing order: the records of
// one prism follow each other under one series id.
std::vector<int16_t> prismOrder() {
    std::vector<int16_t> order;
    int32_t owner = 0;
    for (const ScenePrimitive &p : chartScene.list) {
        if (p.points.empty()) continue;
        if (p.elementId != owner) order.push_back(p.points[0].x);
        owner = p.elementId;
        for (const ScenePoint &q : p.points) order.back() = std::min(order.back(), q.x);
    }
    return order;
}

// 3D bars: in parallel projection one pass draws them all in one direction;
// in perspective the bars are drawn from both ends toward the vanishing
// point, each exactly once, also when the turn falls inside a row.
TEST_F(BarPaint, PrismsAreDrawnFarFirstAndEachOnce) {
    data({kRoleY, kRoleY, kRoleY}, {{5, 6, 7}, {4, 3, 2}});
    chart.polygonSides = 4;
    chart.columnShape = 0;
    chart.axis(kAxisX).wallBox = 0;
    const std::vector<int16_t> leftToRight = {150, 750, 1350, 2250, 2850, 3450};
    struct Case {
        int16_t projection;
        double eyeX;  // the vanishing point, from the category axis's centre
        std::vector<int16_t> order;
    } cases[] = {
        {3, 10.0, leftToRight},
        {3, -10.0, {3450, 2850, 2250, 1350, 750, 150}},
        // the turn inside row 1: its first bar, then from the right end back to the second
        {1, -1.5, {150, 3450, 2850, 2250, 1350, 750}},
        // the turn inside row 2
        {1, 1.75, {150, 750, 1350, 2250, 3450, 2850}},
    };
    for (const Case &c : cases) {
        sceneFree();
        sceneReset();
        enableSceneRecording();
        chart.projectionMode = c.projection;
        chart.viewpoint[0] = c.eyeX;
        chart.viewpoint[1] = 0.0;
        chart.viewpoint[2] = 20.0;
        setupSceneView(&chart);
        paint(1, 0, 1, 2, 1, 7.0);
        std::vector<int16_t> got = prismOrder();
        std::vector<int16_t> sorted = got;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, leftToRight) << "every bar once, projection " << c.projection << " eye " << c.eyeX;
        EXPECT_EQ(got, c.order) << "projection " << c.projection << " eye " << c.eyeX;
    }
}

// A view that turns the bars a degree with very shallow prisms: the rounded
// order answer flips from bar to bar, and still every bar is drawn once.
TEST_F(BarPaint, AFlickeringOrderAnswerDrawsEveryBarOnce) {
    data({kRoleY, kRoleY, kRoleY, kRoleY, kRoleY}, {{5, 6, 7, 8, 9}, {4, 3, 2, 1, 2}, {1, 2, 3, 4, 5}});
    chart.polygonSides = 4;
    chart.axis(kAxisX).wallBox = 0;
    chart.projectionMode = 0;
    chart.viewAngles[1] = 1;
    setupSceneView(&chart);
    std::vector<int16_t> want;
    double x = 0.25;
    for (int r = 0; r < 3; ++r, x += 0.5)
        for (int c = 0; c < 5; ++c, x += 1.0) want.push_back(toPlotUnits(x));
    for (double depth : {0.03, 0.031, 0.035, 0.04}) {
        sceneFree();
        sceneReset();
        enableSceneRecording();
        paint(1, 0, 1, 3, 1, 16.5, {}, 0, 0, depth);
        std::vector<int16_t> got = prismOrder();
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, want) << "depth " << depth;
    }
}

}  // namespace
