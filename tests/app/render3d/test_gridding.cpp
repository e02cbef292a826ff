// Gridding of scattered X, Y, Z points: the weights, the proposed grid, the
// parameter checks and the search, against a plain inverse-distance mean
// over every point where the search finds them all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "app/chart/chartdef.h"
#include "app/plot/plothelp.h"
#include "app/render3d/gridding.h"
#include "resources/zelk_ids.h"
#include "tests/support/boxes.h"
#include "tests/support/layer_fixture.h"

namespace {

struct Point {
    double x, y, z;
};

class Gridding : public testsupport::LayerTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LayerTest::SetUp());
        initChartDef(&chart);
        chartOutOfMemory = 0;
    }
    // Columns X, Y, Z in that order.
    void points(const std::vector<Point> &p) {
        ASSERT_TRUE(chart.data.allocate(static_cast<int32_t>(p.size()), 3));
        chart.data.rows[0][1] = kRoleX;
        chart.data.rows[0][2] = kRoleY;
        chart.data.rows[0][3] = kRoleZ;
        for (size_t i = 0; i < p.size(); ++i) {
            chart.data.rows[i + 1][1] = p[i].x;
            chart.data.rows[i + 1][2] = p[i].y;
            chart.data.rows[i + 1][3] = p[i].z;
        }
    }
    // The grid from..to in steps along X and Z, the search settings given.
    bool grid(GridSearch &s, double x0, double x1, double xs, double z0, double z1, double zs, int16_t neighbours,
              double exponent, int16_t mode, ChartGrid *out) {
        if (!prepareGridSearch(&chart, &s)) return false;
        s.params.xFrom = x0;
        s.params.xTo = x1;
        s.params.xStep = xs;
        s.params.zFrom = z0;
        s.params.zTo = z1;
        s.params.zStep = zs;
        s.params.neighbours = neighbours;
        s.params.exponent = exponent;
        s.params.mode = mode;
        uint32_t alert = 0;
        if (!checkGridParams(&s.params, &alert)) return false;
        return computeGrid(&chart, &s, out) == 1;
    }
    ChartDef chart;
};

// The inverse-distance mean over every point, in the coordinates the
// gridding measures in (both axes scaled to the same span here).
double plainMean(const std::vector<Point> &p, double x, double z, double exponent) {
    double s = 0, w = 0;
    for (const Point &q : p) {
        const double d = std::hypot(q.x - x, q.z - z);
        if (d == 0.0) return q.y;
        const double k = 1.0 / std::pow(d, exponent);
        s += q.y * k;
        w += k;
    }
    return s / w;
}

// Points on a lattice of 1/1000 over [0, 16] in both directions: their
// scaled coordinates are exact, so distances are the real ones.
std::vector<Point> latticePoints(int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> u(1, 15999);
    std::vector<Point> p;
    p.push_back({0.0, 3.0, 0.0});
    p.push_back({16.0, -2.0, 16.0});
    for (int i = 2; i < n; ++i) {
        const double x = u(rng) / 1000.0, z = u(rng) / 1000.0;
        p.push_back({x, std::sin(x) * std::cos(z / 2) * 10 + x, z});
    }
    return p;
}

TEST_F(Gridding, NodeOnAPointTakesItsValueWhateverItsSize) {
    // With the divisor 1e-300 the weighted sum of so large a value overflowed.
    GridSearch s;
    s.params.exponent = 2.0;
    s.nearList.assign(4, NearPoint{});
    s.nearList[0] = NearPoint{1e250, 0, 1};
    s.nearList[1] = NearPoint{-3e249, 4, 1};
    s.used = 2;
    EXPECT_EQ(weightNearPoints(s), 1e250);
    s.used = 0;
    EXPECT_EQ(weightNearPoints(s), kChartMissing);  // no point, no division by nothing
}

TEST_F(Gridding, ExponentIsBoundedAndLargeOnesStayFinite) {
    GridParams p;
    p.xMinimum = p.zMinimum = 0;
    p.xMaximum = p.zMaximum = 10;
    p.xFrom = p.zFrom = 0;
    p.xTo = p.zTo = 10;
    p.xStep = p.zStep = 1;
    uint32_t alert = 0;
    for (auto [given, kept] : {std::pair{1e6, kGridMaxExponent}, std::pair{0.0, kGridMinExponent},
                               std::pair{std::nan(""), kGridMinExponent}, std::pair{3.5, 3.5}}) {
        p.exponent = given;
        ASSERT_EQ(checkGridParams(&p, &alert), 1);
        EXPECT_EQ(p.exponent, kept) << given;
    }
    // Distances of thousands of units to the power 100 overflowed to
    // infinity and left every weight 0: 0 / 0.
    GridSearch s;
    s.params.exponent = kGridMaxExponent;
    s.nearList = {NearPoint{1.0, 4000000, 1}, NearPoint{3.0, 9000000, 1}};
    s.used = 2;
    const double v = weightNearPoints(s);
    EXPECT_TRUE(std::isfinite(v));
    EXPECT_NEAR(v, 1.0, 1e-12);
}

TEST_F(Gridding, ParameterChecksRefuseWhatCannotBeGridded) {
    struct Case {
        double xFrom, xTo, xStep, zStep;
        uint32_t alert;
    } cases[] = {
        {5, 5, 1, 1, kAlertIsoLevelRange},      // no X range
        {0, 10, 0, 1, kAlertRoleGridTooLarge},  // a step of 0
        {0, 10, -1, 1, kAlertRoleGridTooLarge},
        {0, 10, 10.0 / 199, 10.0 / 199, kAlertRoleGridTooLarge},  // 200 by 200 nodes
        {0, 10, 6, 1, kAlertGridTooFewNodes},                     // 2 nodes along X
    };
    for (const Case &c : cases) {
        GridParams p;
        p.xMaximum = p.zMaximum = 10;
        p.xFrom = c.xFrom;
        p.xTo = c.xTo;
        p.zTo = 10;
        p.xStep = c.xStep;
        p.zStep = c.zStep;
        uint32_t alert = 0;
        EXPECT_EQ(checkGridParams(&p, &alert), 0) << c.xStep;
        EXPECT_EQ(alert, c.alert) << c.xStep;
    }
    GridParams p;
    p.xMinimum = 2;
    p.xMaximum = p.zMaximum = 10;
    p.xFrom = -5;  // moved to the data
    p.xTo = 50;
    p.zTo = 10;
    p.xStep = p.zStep = 1;
    p.neighbours = 900;
    uint32_t alert = 0;
    ASSERT_EQ(checkGridParams(&p, &alert), 1);
    EXPECT_EQ(p.xFrom, 2);
    EXPECT_EQ(p.xTo, 10);
    EXPECT_EQ(p.nx, 9);
    EXPECT_EQ(p.nz, 11);
    EXPECT_EQ(p.neighbours, kGridMaxNeighbours);
}

TEST_F(Gridding, ProposedGridFollowsTheDataAndRegularSpacing) {
    // 100 scattered points: a tenth of each range.
    std::vector<Point> p = latticePoints(100, 7);
    points(p);
    GridSearch s;
    ASSERT_EQ(prepareGridSearch(&chart, &s), 1);
    EXPECT_DOUBLE_EQ(s.params.xStep, 1.6);
    EXPECT_DOUBLE_EQ(s.params.zStep, 1.6);
    // X 0, 0, 0, 0.1, 0.1, 0.1, ... 0.9 as a worksheet holds them: steps
    // that rounding leaves a few units off in their last place.
    std::vector<Point> q;
    for (int i = 0; i < 10; ++i)
        for (int k = 0; k < 3; ++k) q.push_back({i * 0.1, 1.0, k * 0.7});
    points(q);
    GridSearch r;
    ASSERT_EQ(prepareGridSearch(&chart, &r), 1);
    EXPECT_DOUBLE_EQ(r.params.xStep, 0.1);
    EXPECT_EQ(r.params.nx, 10);
    EXPECT_DOUBLE_EQ(r.params.zStep, 0.7);
    EXPECT_EQ(r.params.nz, 3);
    double step = 0;
    int32_t count = 0;
    EXPECT_EQ(detectRegularSpacing(chart.data, 30, 1, 0.0, 0.9, &step, &count), 1);
    points(latticePoints(50, 3));
    EXPECT_EQ(detectRegularSpacing(chart.data, 50, 1, 0.0, 16.0, &step, &count), 0);
}

TEST_F(Gridding, PointsOnOneLineAreRefusedNotDividedByZero) {
    points({{1, 1, 0}, {1, 2, 1}, {1, 3, 2}});
    GridSearch s;
    EXPECT_EQ(prepareGridSearch(&chart, &s), 0);
    ASSERT_FALSE(testsupport::boxTexts().empty());
    points({{0, 1, 4}, {1, 2, 4}, {2, 3, 4}});
    EXPECT_EQ(prepareGridSearch(&chart, &s), 0);
    EXPECT_EQ(testsupport::boxTexts().size(), 2u);
}

TEST_F(Gridding, EveryPointFoundGivesThePlainInverseDistanceMean) {
    // With more neighbours wanted than points, each sector collects all of
    // its points, and the node value is the mean over all of them. The grid
    // starts inside the data (not at their minimum), where the search bounds
    // measured from the grid's start cut off the right-hand sides.
    const std::vector<Point> p = latticePoints(60, 11);
    for (int16_t mode : {kGridQuarters, kGridEighths}) {
        points(p);
        GridSearch s;
        ChartGrid g;
        ASSERT_TRUE(grid(s, 4.5, 15.5, 0.5, 0.25, 12.25, 0.5, 100, 2.0, mode, &g)) << mode;
        ASSERT_EQ(g.rows, 23 + 1);
        ASSERT_EQ(g.columns, 25 + 1);
        int merged = 0;
        for (int32_t i = 1; i <= 23; ++i)
            for (int32_t j = 1; j <= 25; ++j) {
                const double x = g.at(i, 26), z = g.at(24, j);
                EXPECT_DOUBLE_EQ(x, 4.5 + (i - 1) * 0.5);
                EXPECT_DOUBLE_EQ(z, 0.25 + (j - 1) * 0.5);
                const double want = plainMean(p, x, z, 2.0);
                // Points at one distance in one sector share an entry: the
                // node then differs, and only then.
                if (std::fabs(g.at(i, j) - want) > 1e-9 * std::fabs(want)) ++merged;
            }
        EXPECT_EQ(merged, 0) << mode;
        EXPECT_EQ(g.at(0, 0), -1000.0);
        EXPECT_EQ(g.at(0, 1), kRoleY);
        EXPECT_EQ(g.at(0, 26), kRoleX);
    }
}

TEST_F(Gridding, TwoPointsAtOneDistanceCountAsOneEntry) {
    // The node (8, 8): (9, 10) and (10, 9) lie at one distance in its
    // right-upper quarter and fill its one wanted neighbour as their mean;
    // (8, 16) beyond them is not looked at; the left-lower quarter gives (0, 0).
    points({{0, 0, 0}, {16, 0, 16}, {9, 4, 10}, {10, 8, 9}, {8, 100, 16}});
    GridSearch s;
    ChartGrid g;
    ASSERT_TRUE(grid(s, 0, 16, 8, 0, 16, 8, 1, 2.0, kGridQuarters, &g));
    const double want = (6.0 / 5 + 0.0 / 128) / (1.0 / 5 + 1.0 / 128);
    EXPECT_NEAR(g.at(2, 2), want, 1e-12 * want);
}

TEST_F(Gridding, MoreThan32767PointsAreAllUsed) {
    // 40000 points of a 200 by 200 lattice; the node on each point takes
    // its value, which a 16-bit point count would have lost.
    std::vector<Point> p;
    for (int i = 0; i < 200; ++i)
        for (int k = 0; k < 200; ++k) p.push_back({double(i), i * 1000.0 + k, double(k)});
    std::shuffle(p.begin(), p.end(), std::mt19937(5));
    points(p);
    GridSearch s;
    ChartGrid g;
    ASSERT_TRUE(grid(s, 0, 199, 1, 0, 198, 99, 2, 2.0, kGridQuarters, &g));
    EXPECT_EQ(s.pointCount, 40000);
    for (int32_t i : {1, 100, 200})
        for (int32_t j : {1, 2, 3}) EXPECT_DOUBLE_EQ(g.at(i, j), (i - 1) * 1000.0 + (j - 1) * 99) << i << " " << j;
}

TEST_F(Gridding, CancelLeavesTheResultUntouched) {
    points(latticePoints(200, 2));
    GridSearch s;
    ASSERT_EQ(prepareGridSearch(&chart, &s), 1);
    uint32_t alert = 0;
    ASSERT_EQ(checkGridParams(&s.params, &alert), 1);
    GridProgress progress;
    progress.cancel.store(1);
    s.progress = &progress;
    ChartGrid g;
    g.rows = 7;
    EXPECT_EQ(computeGrid(&chart, &s, &g), 0);
    EXPECT_EQ(g.rows, 7);
    EXPECT_FALSE(g.present());
}

}  // namespace
