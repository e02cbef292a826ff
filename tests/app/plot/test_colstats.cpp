// Column statistics, error columns and the chart-kind change check, on small
// data blocks made for each case.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/app/drawing/drawwin_fixture.h"
#include "app/chart/chartdef.h"
#include "app/plot/colstats.h"
#include "app/plot/kindchange.h"
#include "app/plot/scenepass.h"

namespace {

constexpr double M = kChartMissing;

// Builds the data block the way the chart code reads it: row 0 holds the column roles, and values
// start at row 1, column 1. The row count is that of the longest column. A failed allocation ends
// only this helper, since ASSERT returns from the function it stands in, so the test itself goes
// on.
void fill(ChartDef &chart, const std::vector<std::pair<int16_t, std::vector<double>>> &columns) {
    size_t n = 0;
    for (const auto &c : columns) n = std::max(n, c.second.size());
    ASSERT_TRUE(chart.data.allocate(static_cast<int32_t>(n), static_cast<int32_t>(columns.size())));
    for (size_t c = 0; c < columns.size(); ++c) {
        chart.data.rows[0][c + 1] = columns[c].first;
        for (size_t r = 0; r < columns[c].second.size(); ++r) chart.data.rows[r + 1][c + 1] = columns[c].second[r];
    }
}

class ColStats : public drawwintest::DrawingWindow {
protected:
    void SetUp() override {
        DrawingWindow::SetUp();
        initChartDef(&chart);
    }
    ChartDef chart;
};

TEST_F(ColStats, MeanAndDeviationSkipMissingValues) {
    // The row count passed in, not the count of present values, decides whether a deviation is
    // computed. {1, 2, M} has three rows, so the two present values give (0.25 + 0.25) / (2 - 1) =
    // 0.5 and a deviation of sqrt(0.5). The same two values in two rows give 0.
    struct Case {
        std::vector<double> values;
        int32_t rows;
        bool written;
        double mean, deviation;
        int32_t count;
    } cases[] = {
        {{1, 2, M}, 3, true, 1.5, std::sqrt(0.5), 2},
        {{1, 2}, 2, true, 1.5, 0.0, 2},  // two rows are not more than two
        {{M, 4, M}, 3, true, 4.0, 0.0, 1},
        {{M, M, M}, 3, false, 0, 0, 0},
    };
    for (const Case &c : cases) {
        ChartDef ch;
        initChartDef(&ch);
        fill(ch, {{kRoleY, c.values}});
        // The value -7 can't come out of these cases, so finding it afterwards shows that a column
        // without values leaves the outputs untouched.
        double mean = -7, dev = -7;
        int32_t count = -7;
        columnMeanStdDev(&mean, &dev, &count, c.rows, 1, &ch);
        if (!c.written) {
            EXPECT_EQ(mean, -7);
            EXPECT_EQ(count, -7);
            continue;
        }
        EXPECT_DOUBLE_EQ(mean, c.mean);
        EXPECT_NEAR(dev, c.deviation, 1e-12);
        EXPECT_EQ(count, c.count);
    }
}

TEST_F(ColStats, StackedSumsAndPercentages) {
    fill(chart, {{kRoleY, {1, 4}}, {kRoleY, {-3, 1}}, {kRoleY, {2, M}}});
    double lo, hi;
    // The extremes come from running sums across a row. Row 1 passes through 1, -2 and 0, row 2
    // through 4 and 5 with the missing cell skipped, so the range is -2 to 5. Stacking the
    // negative values apart would give -3 as the lower end.
    stackedMinMax(kRoleY, &chart, &lo, &hi);
    EXPECT_EQ(lo, -2);
    EXPECT_EQ(hi, 5);

    ChartDef p;
    initChartDef(&p);
    fill(p, {{kRoleY, {1, 0, 2}}, {kRoleX, {9, 9, 9}}, {kRoleY, {3, 0, M}}});
    std::vector<double> f;
    // The factors are indexed by data row from 1 and hold 100 divided by the row sum. Row 1 sums
    // to 4, so its factor is 25 and its values become 25 and 75. The negated missing value marks a
    // zero row and the plain missing value an incomplete one, which lets the later division tell
    // them from real factors.
    ASSERT_EQ(rowsToPercent(&p, &f, -1.0), 1);
    EXPECT_EQ(p.data.at(1, 1), 25);
    EXPECT_EQ(p.data.at(1, 3), 75);
    EXPECT_EQ(f[1], 25);
    EXPECT_EQ(p.data.at(2, 1), -1.0);  // a zero row takes the fill value
    EXPECT_EQ(f[2], -M);
    EXPECT_EQ(p.data.at(3, 1), 2);  // an incomplete row stays
    EXPECT_EQ(f[3], M);
    EXPECT_EQ(p.data.at(1, 2), 9);  // X columns are not Y values
    divideYColumnsByRow(&p, f);
    EXPECT_DOUBLE_EQ(p.data.at(1, 1), 1);  // the percentages undone
    EXPECT_DOUBLE_EQ(p.data.at(1, 3), 3);
    EXPECT_EQ(p.data.at(2, 1), -1.0);  // a zero row keeps its fill value
    EXPECT_EQ(p.data.at(3, 1), 2);

    ChartDef neg;
    initChartDef(&neg);
    fill(neg, {{kRoleY, {1, 2}}, {kRoleY, {3, -1}}});
    EXPECT_EQ(rowsToPercent(&neg, &f, 0.0), 0);
    EXPECT_EQ(neg.data.at(1, 1), 1);  // nothing changed before the refusal
    // The boxes aren't cleared within this test, so a count of one also shows that the successful
    // conversion above raised none.
    ASSERT_EQ(drawwintest::boxes().size(), 1u);
}

TEST_F(ColStats, ErrorColumnsMustMatchTheDataColumns) {
    struct Case {
        std::vector<int16_t> roles;
        int16_t result;
        size_t alerts;
        int32_t symmetric, positive, negative;
    } cases[] = {
        {{kRoleY, kRoleY, kRoleDev, kRoleDev}, 1, 0, 2, 0, 0},
        {{kRoleY, kRoleY, kRoleDev}, 0, 1, 0, 0, 0},
        {{kRoleY, kRoleY, kRoleDev, kRoleDev, kRoleDevPlus}, 1, 1, 2, 1, 0},  // a warning, then accepted
        {{kRoleY, kRoleY}, 0, 1, 0, 0, 0},
        {{kRoleY, kRoleDevPlus, kRoleDevPlus}, 0, 1, 0, 0, 0},
        {{kRoleY, kRoleDevPlus, kRoleDevMinus}, 1, 0, 0, 1, 1},
        {{kRoleY, kRoleDevPlus}, 0, 1, 0, 0, 0},  // one side alone
    };
    for (const Case &c : cases) {
        // The count of boxes grows from case to case unless cleared, and the expected number is
        // for one case alone.
        drawwintest::boxes().clear();
        ChartDef ch;
        initChartDef(&ch);
        std::vector<std::pair<int16_t, std::vector<double>>> cols;
        for (int16_t r : c.roles) cols.push_back({r, {1, 2}});
        fill(ch, cols);
        ErrorColumns e;
        // The number of Y columns is what the error columns are matched against: two Y columns
        // need two symmetric ones, while a plus column also needs its minus partner.
        const int32_t n = static_cast<int32_t>(std::count(c.roles.begin(), c.roles.end(), kRoleY));
        EXPECT_EQ(collectErrorColumns(&ch, 1, n, &e), c.result) << c.roles.size();
        EXPECT_EQ(drawwintest::boxes().size(), c.alerts) << c.roles.size();
        // The counts are checked after a refusal too: there all three must be 0, even where some
        // error columns were present.
        EXPECT_EQ(e.symmetric, c.symmetric);
        EXPECT_EQ(e.positive, c.positive);
        EXPECT_EQ(e.negative, c.negative);
        if (c.result && c.symmetric) {
            // The list starts at index 1 and holds data column numbers. Both accepted cases with
            // symmetric errors have two Y columns first, so the first error column is column 3.
            EXPECT_EQ(e.symmetricList[1], 3);
        }
    }
}

TEST_F(ColStats, ErrorsWidenTheRangeOfTheirSet) {
    fill(chart, {{kRoleY, {10, 20}}, {kRoleDev, {1, 3}}, {kRoleY2, {0, 1}}, {kRoleDevPlus2, {0.5, 0.25}},
                 {kRoleDevMinus2, {2, 0}}});
    double lo = 10, hi = 20;
    // The largest error of the set is applied to both ends, not each error to its own value: 10 -
    // 3 = 7 and 20 + 3 = 23. Taking the errors row by row would give 9 as the lower end.
    extendRangeByErrors(&chart, kRoleY, 1, 0, 0, &lo, &hi);
    EXPECT_EQ(lo, 7);
    EXPECT_EQ(hi, 23);
    lo = 0, hi = 1;
    // Plus and minus columns share one maximum. The 2 in the minus column also raises the upper
    // end, giving 1 + 2 = 3 and 0 - 2 = -2.
    extendRangeByErrors(&chart, kRoleY2, 0, 1, 1, &lo, &hi);
    EXPECT_EQ(hi, 3);
    EXPECT_EQ(lo, -2);
}

// The steps below run on one chart and build on each other's state. The previous and the new kind
// are set by hand before the calls, so a step added in between must set any of the four fields it
// depends on.
TEST_F(ColStats, KindChangesRepairWhatTheyInvalidate) {
    ChartDef empty;
    initChartDef(&empty);
    int16_t rescale = -5, relayout = -5;
    EXPECT_EQ(checkChartKindChange(&empty, &rescale, &relayout), 0);
    // A chart without data is refused before the outputs are written, so the -5 survives.
    EXPECT_EQ(rescale, -5);

    fill(chart, {{kRoleY, {1, 2}}, {kRoleX2, {1, 2}}});
    chart.rescaleRequest = 0;
    // Line 1 to bar 1: no rescale on entry, but a second-X column asks for one.
    chart.lastKind = 1, chart.lastSubkind = 1, chart.kind = 2, chart.subkind = 1;
    ASSERT_EQ(checkChartKindChange(&chart, &rescale, &relayout), 1);
    EXPECT_EQ(rescale, 1);
    // Turning the second-X column into a plain X column removes the only reason for the rescale,
    // with the kinds left as they were.
    chart.data.rows[0][2] = kRoleX;
    ASSERT_EQ(checkChartKindChange(&chart, &rescale, &relayout), 1);
    EXPECT_EQ(rescale, 0);
    // Bar to line: rescale on entry.
    chart.lastKind = 2, chart.kind = 1, chart.subkind = 2;
    ASSERT_EQ(checkChartKindChange(&chart, &rescale, &relayout), 1);
    EXPECT_EQ(rescale, 1);
    // Into a radar chart: every axis gets the cartesian defaults back.
    chart.axis(kAxisY).scaleMode = kAxisY;
    chart.axis(kAxisZ).tickLength = 0.7;
    chart.axis(kAxisZ).placement[2] = 3;
    chart.lastKind = 1, chart.lastSubkind = 1, chart.kind = 6, chart.subkind = 1;
    ASSERT_EQ(checkChartKindChange(&chart, &rescale, &relayout), 1);
    EXPECT_EQ(chart.axis(kAxisY).scaleMode, 0);
    EXPECT_EQ(chart.axis(kAxisZ).tickLength, 0.3);
    EXPECT_EQ(chart.axis(kAxisZ).placement[2], 0.0);
    // Pie to line: the 3D view comes back to its defaults.
    chart.viewAngles[0] = 30;
    chart.lastKind = 3, chart.lastSubkind = 1, chart.kind = 1, chart.subkind = 1;
    ASSERT_EQ(checkChartKindChange(&chart, &rescale, &relayout), 1);
    EXPECT_EQ(chart.viewAngles[0], 0);
    EXPECT_EQ(chart.viewpoint[0], 10);
    EXPECT_EQ(chart.viewpoint[1], 7);
    EXPECT_EQ(chart.viewpoint[2], 20);
    // The viewing distance is the third viewpoint coordinate, 20, converted at 600 scene units per
    // centimetre. It lives in the global scene view, not in the chart.
    EXPECT_EQ(sceneView.distance, 20 * 600.0);
    EXPECT_EQ(chart.viewSettings[0], 80);
    // A flat line chart into a surface: a crossing tick length is halved outwards.
    chart.axis(kAxisX).tickLength = -0.4;
    chart.lastKind = 1, chart.lastSubkind = 1, chart.kind = 4, chart.subkind = 1;
    ASSERT_EQ(checkChartKindChange(&chart, &rescale, &relayout), 1);
    // The sign is dropped as well as the length halved: -0.4 becomes 0.2.
    EXPECT_EQ(chart.axis(kAxisX).tickLength, 0.2);
    EXPECT_EQ(chart.axis(kAxisY).farSideCopy, 1);
    EXPECT_EQ(chart.axis(kAxisY).wallBox, 1);
}

TEST_F(ColStats, SquareColumnSection) {
    chart.polygonSides = 4;
    int16_t outer[5][2], inner[5][2];
    columnSectionPoints(&chart, outer, inner, 1.0, 1.0);
    // Four sides take five points, as the last repeats the first to close the ring. A width and
    // depth of 1.0 make 600 units, and y runs negative from the starting corner.
    const int16_t want[5][2] = {{0, 0}, {0, -600}, {600, -600}, {600, 0}, {0, 0}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(outer[i][0], want[i][0]) << i;
        EXPECT_EQ(outer[i][1], want[i][1]) << i;
    }
    chart.columnShape = 2;
    chart.widthOption = 5.0;  // wider than half the column: the inner ring is its centre
    columnSectionPoints(&chart, outer, inner, 1.0, 1.0);
    for (int i = 0; i < 5; ++i) {
        // With the wall thicker than half the section, the inner ring collapses to the middle of
        // the 600-unit square, (300, -300), instead of turning inside out.
        EXPECT_EQ(inner[i][0], 300);
        EXPECT_EQ(inner[i][1], -300);
    }
}

}  // namespace
