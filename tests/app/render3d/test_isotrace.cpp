// Iso-lines traced through analytic surfaces, against their exact level curves.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include "app/plot/plothelp.h"
#include "app/render3d/isolines.h"
#include "tests/app/render3d/isogrid_fixture.h"

namespace {

using isotest::SampledGrid;

struct Surface {
    const char *name;
    double (*f)(double, double);
    double v0, v1;
    double gradient, curvature;  // largest |grad f| and |f''| on [-1, 1]^2
    double levels[3];
};

double plane(double x, double y) { return 2 * x + y; }
double paraboloid(double x, double y) { return x * x + y * y; }
double saddle(double x, double y) { return x * x - y * y; }
// A ring-shaped ridge: the region above a level is an annulus around a hole.
double ring(double x, double y) {
    const double d = std::sqrt(x * x + y * y) - 0.5;
    return std::exp(-d * d / 0.08);
}

const Surface kSurfaces[] = {
    {"plane", plane, -3, 3, 2.24, 0, {-1.2, 0.1, 2.5}},
    {"paraboloid", paraboloid, 0, 2, 2.83, 2, {0.05, 0.5, 0.9}},
    {"saddle", saddle, -1, 1, 2.83, 2, {-0.4, 0.0, 0.3}},
    {"ring", ring, 0, 1, 4.3, 25, {0.2, 0.5, 0.9}},
};

// The error linear interpolation along a cell edge may make, with the
// rounding of the grid's values and coordinates.
double tolerance(const Surface &s, const SampledGrid &g) {
    const double h = std::fmax(g.cellX(), g.cellY());
    return s.curvature * h * h / 8 + s.gradient * 2.0 / g.xs() + 2.0 / g.vs();
}

bool isCorner(const SampledGrid &g, const LinePoint &p) {
    const bool xEnd = p.x == g.grid.at(0, 1).value || p.x == g.grid.at(0, g.nx).value;
    const bool yEnd = p.y == g.grid.at(1, 0).value || p.y == g.grid.at(g.ny, 0).value;
    return xEnd && yEnd;
}

TEST(IsoTrace, PointsLieOnTheLevelCurveAndLinesClose) {
    for (const Surface &s : kSurfaces)
        for (int16_t area : {0, 1})
            for (double level : s.levels) {
                SCOPED_TRACE(std::string(s.name) + (area ? " area " : " line ") + std::to_string(level));
                SampledGrid g(41, 37, -1, 1, -1, 1, s.v0, s.v1, s.f);
                IsoLevelTable table;
                ASSERT_EQ(g.trace(&table, level, area), 1);
                const double exact = g.levelOf(g.gridLevel(level));
                const double tol = tolerance(s, g);
                int32_t drawn = 0;
                for (const TracedLine &l : table.levels[0].lines) {
                    if (l.discarded()) continue;
                    ++drawn;
                    ASSERT_GE(l.pointCount, 3);
                    EXPECT_EQ(l.points.front().x, l.points.back().x);
                    EXPECT_EQ(l.points.front().y, l.points.back().y);
                    for (const LinePoint &p : l.points) {
                        if (isCorner(g, p)) continue;
                        const double v = s.f(g.dataX(p.x), g.dataY(p.y));
                        ASSERT_NEAR(v, exact, tol) << "at " << g.dataX(p.x) << ", " << g.dataY(p.y);
                    }
                }
                EXPECT_GT(drawn, 0);
                // Every edge the level crosses was taken by some line.
                for (int32_t r = 1; r <= g.ny; ++r)
                    for (int32_t c = 1; c <= g.nx; ++c) {
                        const int32_t z = g.grid.at(r, c).value, L = g.tracer.level;
                        auto crosses = [&](int32_t w) { return z != w && std::min(z, w) < L && L <= std::max(z, w); };
                        if (c < g.nx && crosses(g.grid.at(r, c + 1).value)) {
                            EXPECT_TRUE(g.grid.at(r, c).rowVisited) << "row edge " << r << "," << c;
                        }
                        if (r < g.ny && crosses(g.grid.at(r + 1, c).value)) {
                            EXPECT_TRUE(g.grid.at(r, c).columnVisited) << "column edge " << r << "," << c;
                        }
                    }
            }
}

// Twice the signed area of a line, in grid units; with rows growing
// downward a positive area runs with the high side on the left.
double signedArea(const TracedLine &l) {
    double a = 0;
    for (size_t i = 0; i + 1 < l.points.size(); ++i)
        a += double(l.points[i].x) * l.points[i + 1].y - double(l.points[i + 1].x) * l.points[i].y;
    return a;
}

TEST(IsoTrace, ClosedContoursTellHighGroundFromLowGround) {
    // The ring's annulus: its outer circle holds high ground, the inner one
    // low ground, and each runs with what it encloses on its left.
    SampledGrid g(61, 61, -1, 1, -1, 1, 0, 1, ring);
    IsoLevelTable table;
    ASSERT_EQ(g.trace(&table, 0.5, 1), 1);
    std::vector<const TracedLine *> kept;
    for (const TracedLine &l : table.levels[0].lines)
        if (!l.discarded()) kept.push_back(&l);
    ASSERT_EQ(kept.size(), 2u);
    const TracedLine *outer = kept[0]->width > kept[1]->width ? kept[0] : kept[1];
    const TracedLine *inner = outer == kept[0] ? kept[1] : kept[0];
    EXPECT_EQ(outer->highInside, 1);
    EXPECT_EQ(inner->highInside, 0);
    EXPECT_LT(outer->minX, inner->minX);
    EXPECT_GT(outer->maxX, inner->maxX);
    EXPECT_LT(outer->minY, inner->minY);
    EXPECT_GT(outer->maxY, inner->maxY);
    EXPECT_GT(signedArea(*outer) * signedArea(*inner), 0.0);
    // The paraboloid's circle surrounds low ground.
    SampledGrid p(41, 41, -1, 1, -1, 1, 0, 2, paraboloid);
    ASSERT_EQ(p.trace(&table, 0.5, 0), 1);
    int32_t lines = 0;
    for (const TracedLine &l : table.levels[0].lines)
        if (!l.discarded()) {
            ++lines;
            EXPECT_EQ(l.highInside, 0);
            for (const LinePoint &q : l.points) EXPECT_FALSE(p.onFrame(q));
        }
    EXPECT_EQ(lines, 1);
}

TEST(IsoTrace, LevelsOutsideTheValuesAndFlatGrids) {
    auto flat = [](double, double) { return 0.25; };
    struct Case {
        double (*f)(double, double);
        double level;
        int16_t area;
        int32_t lines;  // kept lines
        bool frame;     // the one line is the frame
    };
    const Case cases[] = {
        {plane, -3.0, 0, 0, false},  // below every node: nothing in line mode
        {plane, -3.0, 1, 1, true},   // the frame in area mode
        {plane, 3.05, 0, 0, false},  // above every node
        {plane, 3.05, 1, 0, false},
    };
    for (const Case &c : cases) {
        SampledGrid g(11, 9, -1, 1, -1, 1, -3, 3, c.f);
        IsoLevelTable table;
        ASSERT_EQ(g.trace(&table, c.level, c.area), 1);
        int32_t kept = 0;
        for (const TracedLine &l : table.levels[0].lines) {
            if (l.discarded()) continue;
            ++kept;
            for (const LinePoint &q : l.points) {
                EXPECT_TRUE(!c.frame || g.onFrame(q));
            }
        }
        EXPECT_EQ(kept, c.lines) << c.level << " area " << c.area;
    }
    // A flat grid crosses no edge at its own value, above or below it.
    for (double level : {0.0, 0.25, 0.5}) {
        SampledGrid g(11, 9, -1, 1, -1, 1, 0, 1, flat);
        IsoLevelTable table;
        ASSERT_EQ(g.trace(&table, level, 0), 1);
        EXPECT_EQ(table.levels[0].lineCount(), 0) << level;
    }
}

TEST(IsoTrace, FrameCornersStandTwiceAndSmallLoopsAreDropped) {
    // The plane's level line reaches the frame; the region above it is
    // closed round the top right corner, which stands twice.
    SampledGrid g(21, 21, -1, 1, -1, 1, -3, 3, plane);
    IsoLevelTable table;
    ASSERT_EQ(g.trace(&table, 1.0, 1), 1);
    ASSERT_EQ(table.levels[0].lineCount(), 1);
    const TracedLine &l = table.levels[0].lines[0];
    EXPECT_EQ(l.highInside, 1);
    int32_t cornerRuns = 0;
    for (size_t i = 0; i + 1 < l.points.size(); ++i)
        if (isCorner(g, l.points[i]) && l.points[i].x == l.points[i + 1].x && l.points[i].y == l.points[i + 1].y)
            ++cornerRuns;
    EXPECT_GE(cornerRuns, 1);
    // A bump no wider than two grid units is traced and discarded, its record kept.
    auto bump = [](double x, double y) { return std::fabs(x) < 1e-9 && std::fabs(y) < 1e-9 ? 1.0 : 0.0; };
    SampledGrid tiny(3, 3, -1, 1, -1, 1, 0, 1, bump);
    // Squeeze the grid so that the bump spans two grid units.
    for (int32_t i = 1; i <= 3; ++i) tiny.grid.at(0, i).value = static_cast<int16_t>(i);
    for (int32_t j = 1; j <= 3; ++j) tiny.grid.at(j, 0).value = static_cast<int16_t>(j);
    IsoLevelTable t2;
    ASSERT_EQ(tiny.trace(&t2, 0.5, 0), 1);
    ASSERT_EQ(t2.levels[0].lineCount(), 1);
    EXPECT_TRUE(t2.levels[0].lines[0].discarded());
    EXPECT_EQ(t2.levels[0].lines[0].pointCount, 0);
}

TEST(IsoTrace, LongLinesAreStoredWhole) {
    SampledGrid g(301, 301, -1, 1, -1, 1, 0, 2, paraboloid);
    IsoLevelTable table;
    ASSERT_EQ(g.trace(&table, 0.5, 0), 1);
    ASSERT_EQ(table.levels[0].lineCount(), 1);
    const TracedLine &l = table.levels[0].lines[0];
    EXPECT_GT(l.pointCount, 300);
    EXPECT_EQ(l.pointCount, static_cast<int32_t>(l.points.size()));
    // Neighbouring points of the circle are at most a cell's diagonal apart.
    const double cell = std::hypot(g.cellX() * g.xs(), g.cellY() * g.ys());
    for (size_t i = 0; i + 1 < l.points.size(); ++i)
        EXPECT_LE(std::hypot(l.points[i + 1].x - l.points[i].x, l.points[i + 1].y - l.points[i].y), cell + 2);
}

// The cell (in grid indices) that holds a point of grid units.
std::pair<int32_t, int32_t> cellOf(const SampledGrid &g, double x, double y) {
    int32_t c = 1, r = 1;
    while (c < g.nx - 1 && g.grid.at(0, c + 1).value <= x) ++c;
    while (r < g.ny - 1 && g.grid.at(r + 1, 0).value <= y) ++r;
    return {r, c};
}

TEST(IsoTrace, AVoidNodeLeavesAGap) {
    // The paraboloid with no value at one node inside the circle's reach.
    auto holed = [](double x, double y) {
        return std::fabs(x - 0.6) < 1e-9 && std::fabs(y) < 1e-9 ? std::nan("") : paraboloid(x, y);
    };
    SampledGrid g(21, 21, -1, 1, -1, 1, 0, 2, holed);
    const int32_t vc = 1 + static_cast<int32_t>(std::lround((0.6 + 1) / g.cellX()));
    const int32_t vr = 1 + static_cast<int32_t>(std::lround(1 / g.cellY()));
    ASSERT_TRUE(g.grid.at(vr, vc).isVoid);
    IsoLevelTable table;
    for (double level : {0.2, 0.3, 0.5}) {
        ASSERT_EQ(g.trace(&table, level, 0), 1);
        int32_t drawnSegments = 0;
        for (const TracedLine &l : table.levels[0].lines)
            for (size_t i = 0; i + 1 < l.points.size(); ++i) {
                const LinePoint &a = l.points[i], &b = l.points[i + 1];
                if (b.kind == kIsoPointAfterGap) continue;
                ++drawnSegments;
                const auto [r, c] = cellOf(g, (a.x + b.x) / 2.0, (a.y + b.y) / 2.0);
                const bool voidCell = (r == vr || r + 1 == vr) && (c == vc || c + 1 == vc);
                EXPECT_FALSE(voidCell) << "segment through the void at level " << level;
            }
        EXPECT_GT(drawnSegments, 10);
    }
    // Area mode: the void node lies outside the region above a level it
    // would have been part of, inside a line around low ground.
    ASSERT_EQ(g.trace(&table, 0.1, 1), 1);
    const double vx = g.grid.at(0, vc).value, vy = g.grid.at(vr, 0).value;
    int32_t holes = 0;
    for (const TracedLine &l : table.levels[0].lines) {
        if (l.discarded() || l.highInside) continue;
        if (vx > l.minX && vx < l.maxX && vy > l.minY && vy < l.maxY) ++holes;
        for (const LinePoint &p : l.points) EXPECT_NE(p.kind, kIsoPointAfterGap);
    }
    EXPECT_GE(holes, 1);
}

}  // namespace
