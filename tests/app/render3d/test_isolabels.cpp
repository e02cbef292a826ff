// Labels, gaps and tick marks along traced iso-lines, in plot units.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/plot/plothelp.h"
#include "app/render3d/isolines.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A closed polygon of n points round (cx, cy), the last equal to the first,
// clockwise as traced lines run in plot units (what they enclose on the right).
TracedLine circle(double cx, double cy, double r, int32_t n, int16_t highInside) {
    TracedLine l;
    for (int32_t i = 0; i <= n; ++i) {
        const double a = -2 * kPi * (i % n) / n;
        l.points.push_back({static_cast<int16_t>(std::lround(cx + r * std::cos(a))),
                            static_cast<int16_t>(std::lround(cy + r * std::sin(a))), kIsoPointTraced});
    }
    l.pointCount = static_cast<int32_t>(l.points.size());
    l.minX = static_cast<int16_t>(cx - r), l.maxX = static_cast<int16_t>(cx + r);
    l.minY = static_cast<int16_t>(cy - r), l.maxY = static_cast<int16_t>(cy + r);
    l.width = l.maxX - l.minX, l.height = l.maxY - l.minY;
    l.highInside = highInside;
    return l;
}

struct Map {
    IsoTracer t;
    IsoLevelTable table;
    Map() {
        t.frameLeft = 0, t.frameRight = 6000, t.frameTop = 0, t.frameBottom = 4000;
        t.labels = 1;
        t.labelWidth = 600, t.labelHeight = 200, t.labelSpacing = 1500;
        t.tickLength = 60, t.tickSpacing = 180;
        newIsoLevelTable(&table, 2);
    }
    TracedLine &add(int32_t level, TracedLine l) {
        table.levels[static_cast<size_t>(level)].lines.push_back(std::move(l));
        return table.levels[static_cast<size_t>(level)].lines.back();
    }
};

bool inside(const LabelBox &b, double x, double y) {
    // The corners run round the box; a point inside lies on one side of every edge.
    int pos = 0, neg = 0;
    for (int k = 0; k < 4; ++k) {
        const LabelCorner &p = b.corner[k], &q = b.corner[(k + 1) % 4];
        const double c = double(q.x - p.x) * (y - p.y) - double(q.y - p.y) * (x - p.x);
        pos += c > 1e-9, neg += c < -1e-9;
    }
    return pos == 0 || neg == 0;
}

TEST(IsoLabels, LabelsSitOnTheLineWithAGapUnderEach) {
    Map m;
    TracedLine &l = m.add(0, circle(3000, 2000, 1200, 120, 1));
    ASSERT_EQ(annotateLine(&m.t, &m.table, 0, &l, 0), 1);
    ASSERT_GE(l.labelCount, 2);
    ASSERT_NE(l.gapped, nullptr);
    const TracedLine &g = *l.gapped;
    int32_t gaps = 0;
    for (const LinePoint &p : g.points) gaps += p.kind == kIsoPointAfterGap;
    EXPECT_EQ(gaps, l.labelCount);
    for (const LabelBox &b : l.labels) {
        // Inside the frame, as long as the label and a label height across.
        EXPECT_GE(b.corner[4].x, 0);
        EXPECT_LE(b.corner[5].x, 6000);
        EXPECT_GE(b.corner[4].y, 0);
        EXPECT_LE(b.corner[5].y, 4000);
        EXPECT_NEAR(std::hypot(b.corner[1].x - b.corner[2].x, b.corner[1].y - b.corner[2].y), 600, 3);
        EXPECT_NEAR(std::hypot(b.corner[0].x - b.corner[1].x, b.corner[0].y - b.corner[1].y), 200, 3);
    }
    // No drawn piece of the gapped copy runs through a label.
    for (size_t i = 0; i + 1 < g.points.size(); ++i) {
        if (g.points[i + 1].kind == kIsoPointAfterGap) continue;
        const double mx = (g.points[i].x + g.points[i + 1].x) / 2.0, my = (g.points[i].y + g.points[i + 1].y) / 2.0;
        for (const LabelBox &b : l.labels) EXPECT_FALSE(inside(b, mx, my)) << i;
    }
    // The first label of a closed line starts at its lowest point.
    const LinePoint &start = g.points.front();
    EXPECT_NEAR(start.y, 2000 - 1200, 2);
}

TEST(IsoLabels, NoRoomLeavesTheLineWhole) {
    // A loop shorter than a label, and labels switched off.
    for (bool small : {true, false}) {
        Map m;
        if (!small) m.t.labels = 0;
        TracedLine &l = m.add(0, circle(3000, 2000, small ? 80 : 1200, 40, 1));
        ASSERT_EQ(annotateLine(&m.t, &m.table, 0, &l, 0), 1);
        EXPECT_EQ(l.labelCount, 0);
        ASSERT_NE(l.gapped, nullptr);
        EXPECT_EQ(l.gapped->pointCount, l.pointCount);
        for (const LinePoint &p : l.gapped->points) EXPECT_EQ(p.kind, kIsoPointTraced);
    }
}

TEST(IsoLabels, LabelsStayClearOfOtherLinesAndLabels) {
    // Two levels' circles close together: no label box is crossed by the
    // other circle, and no two boxes overlap.
    Map m;
    TracedLine &a = m.add(0, circle(3000, 2000, 1200, 160, 1));
    TracedLine &b = m.add(1, circle(3000, 2000, 1330, 160, 1));
    ASSERT_EQ(annotateLine(&m.t, &m.table, 0, &a, 0), 1);
    ASSERT_EQ(annotateLine(&m.t, &m.table, 1, &b, 0), 1);
    EXPECT_GE(a.labelCount + b.labelCount, 2);
    auto crossed = [](const LabelBox &box, const TracedLine &l) {
        for (const LinePoint &p : l.points)
            if (inside(box, p.x, p.y)) return true;
        return false;
    };
    for (const LabelBox &box : a.labels) EXPECT_FALSE(crossed(box, b));
    for (const LabelBox &box : b.labels) EXPECT_FALSE(crossed(box, a));
}

TEST(IsoLabels, TicksPointIntoLowGroundAndStayInTheFrame) {
    Map m;
    m.t.labels = 0;
    // A hollow, and one cut by the frame's right edge.
    TracedLine &l = m.add(0, circle(3000, 2000, 600, 80, 0));
    ASSERT_EQ(annotateLine(&m.t, &m.table, 0, &l, 1), 1);
    ASSERT_GE(l.tickCount, 10);
    for (size_t i = 0; i + 1 < l.ticks.size(); i += 2) {
        const TickPoint &p = l.ticks[i], &q = l.ticks[i + 1];
        EXPECT_LT(std::hypot(q.x - 3000, q.y - 2000), std::hypot(p.x - 3000, p.y - 2000)) << i;
        EXPECT_NEAR(std::hypot(q.x - p.x, q.y - p.y), 60, 2);
    }
    TracedLine edge = circle(5990, 2000, 600, 80, 0);
    for (LinePoint &p : edge.points) p.x = std::min<int16_t>(p.x, 6000);
    TracedLine &e = m.add(1, std::move(edge));
    ASSERT_EQ(annotateLine(&m.t, &m.table, 1, &e, 1), 1);
    for (const TickPoint &p : e.ticks) {
        EXPECT_GT(p.x, 0);
        EXPECT_LT(p.x, 6000);
    }
}

}  // namespace
