// The matrix an iso-line chart is drawn from: value columns in sheet order
// whatever stands between them, X values from the X column or the line
// numbers, Y positions from the "@Z" line or the column numbers.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/chart/chartdef.h"
#include "app/chart/chartvalid.h"
#include "tests/app/drawing/drawwin_fixture.h"

namespace {

class IsoMatrix : public drawwintest::DrawingWindow {
protected:
    void SetUp() override {
        DrawingWindow::SetUp();
        initChartDef(&chart);
        chart.kind = 9;
        chart.subkind = 4;
    }
    // Columns of (role, name, values); line labels optional.
    void sheet(const std::vector<std::pair<int16_t, std::vector<double>>> &cols, std::vector<std::string> labels = {}) {
        const auto n = static_cast<int32_t>(cols[0].second.size());
        ASSERT_TRUE(chart.data.allocate(n, static_cast<int32_t>(cols.size())));
        for (size_t c = 0; c < cols.size(); ++c) {
            chart.data.rows[0][c + 1] = cols[c].first;
            chart.data.columnNames[c + 1] = "c" + std::to_string(c + 1);
            for (int32_t r = 0; r < n; ++r) chart.data.rows[static_cast<size_t>(r) + 1][c + 1] = cols[c].second[r];
        }
        for (size_t r = 0; r < labels.size(); ++r) chart.data.rowLabels[r + 1] = labels[r];
    }
    ChartDef chart;
};

TEST_F(IsoMatrix, ValueColumnsInOrderPastTheColumnsBetweenThem) {
    struct Case {
        std::vector<int16_t> roles;
        std::vector<double> firstLine;  // the matrix's first line, columns 1 to k
    } cases[] = {
        {{kRoleX, kRoleY, kRoleY, kRoleY}, {20, 30, 40}},
        {{kRoleY, kRoleX, kRoleY, kRoleY}, {10, 30, 40}},
        // Two columns of other roles together: neither is taken for heights.
        {{kRoleX, kRoleZ, kRoleY, kRoleY, kRoleY}, {30, 40, 50}},
        {{kRoleY, kRoleZ, kRoleDev, kRoleY, kRoleY}, {10, 40, 50}},
    };
    for (const Case &c : cases) {
        std::vector<std::pair<int16_t, std::vector<double>>> cols;
        for (size_t k = 0; k < c.roles.size(); ++k) {
            const double v = 10.0 * static_cast<double>(k + 1);
            cols.push_back({c.roles[k], {v, v + 1, v + 2}});
        }
        sheet(cols);
        int32_t x = 0;
        for (size_t k = 0; k < c.roles.size(); ++k)
            if (c.roles[k] == kRoleX) x = static_cast<int32_t>(k + 1);
        ASSERT_EQ(makeIsoMatrix(&chart, x, 0), 1);
        const ChartGrid &g = chart.grid;
        ASSERT_EQ(g.columns, static_cast<int32_t>(c.firstLine.size()) + 1);
        for (size_t k = 0; k < c.firstLine.size(); ++k) {
            EXPECT_EQ(chart.grid.values[static_cast<size_t>(g.columns + 1) + k + 1], c.firstLine[k]);
            // Without a Z line the positions are the column numbers.
            EXPECT_EQ(chart.grid.values[static_cast<size_t>(g.rows) * (g.columns + 1) + k + 1], double(k + 1));
        }
        // The X column: the sheet's X values, else the line numbers.
        const double x1 = chart.grid.values[static_cast<size_t>(g.columns + 1) + static_cast<size_t>(g.columns)];
        EXPECT_EQ(x1, x ? 10.0 * x : 1.0);
    }
}

TEST_F(IsoMatrix, PositionsFromTheZLine) {
    sheet({{kRoleX, {1, 2, 3}}, {kRoleY, {5, 6, 0.5}}, {kRoleY, {7, 8, 1.5}}, {kRoleY, {9, 10, 4}}},
          {"a", "b", "depth@Z"});
    ASSERT_EQ(makeIsoMatrix(&chart, 1, 1), 1);
    ChartGrid &g = chart.grid;
    EXPECT_EQ(g.rows, 3);
    EXPECT_EQ(g.at(3, 1), 0.5);
    EXPECT_EQ(g.at(3, 3), 4.0);
    EXPECT_EQ(g.at(2, 2), 8.0);
    EXPECT_EQ(*g.extra, "depth");
}

}  // namespace
