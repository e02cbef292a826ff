// The table chart: the cells' places in their columns and lines, the rules
// and boxes between them, and the table that would leave the page.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "app/chart/chartdef.h"
#include "app/plot/chartids.h"
#include "app/plot/chartscene.h"
#include "app/plot/charttext.h"
#include "app/plot/plothelp.h"
#include "app/plot/scenepass.h"
#include "app/plot/scenewrite.h"
#include "app/render2d/tablechart.h"
#include "tests/support/scene_fixture.h"

namespace {

class TableChart : public testsupport::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        chart.kind = kKindTable;
        chart.subkind = kTableSplitBoth;
        chart.chartFontSize = 10;
        ChartTableSettings &t = chart.tableSettings;
        t.tableScale = 0.5;
        t.tableWordA = 2;
        t.tableFrame = 3;    // flush right
        t.tableOption = 0;   // no boxes
        t.tableSplitA = t.tableSplitB = 1;
        t.tableOption2 = 0;  // own widths
    }
    void cells(const std::vector<std::string> &titles, const std::vector<std::string> &names,
               const std::vector<std::vector<std::string>> &rows) {
        ChartStrings &m = chart.stringMatrix;
        m.lines = static_cast<int32_t>(rows.size());
        m.columns = static_cast<int32_t>(names.size());
        m.cells.assign(static_cast<size_t>(m.lines + 1) * static_cast<size_t>(m.columns + 1), std::string());
        m.lineLabels.assign(static_cast<size_t>(m.lines) + 1, std::string());
        m.columnNames.assign(static_cast<size_t>(m.columns) + 1, std::string());
        for (int32_t r = 1; r <= m.lines; ++r) {
            if (static_cast<size_t>(r - 1) < titles.size()) m.lineLabels[static_cast<size_t>(r)] = titles[static_cast<size_t>(r - 1)];
            for (int32_t c = 1; c <= m.columns; ++c) m.cell(r, c) = rows[static_cast<size_t>(r - 1)][static_cast<size_t>(c - 1)];
        }
        for (int32_t c = 1; c <= m.columns; ++c) m.columnNames[static_cast<size_t>(c)] = names[static_cast<size_t>(c - 1)];
    }
    struct Text {
        int16_t x, y, w;
    };
    std::map<std::string, Text> texts() {
        std::map<std::string, Text> m;
        for (const ScenePrimitive &p : chartScene.list)
            if (p.kind == kPrimText) {
                setChartFont(&chart, chart.chartFont, chart.chartFontSize, 0);
                int16_t w = 0, h = 0;
                chartTextExtentUnits(&chart, p.text.c_str(), &w, &h);
                m[p.text] = {p.points[0].x, p.points[0].y, w};
            }
        return m;
    }
    // Upright and level rules: their x, and their y.
    static void rules(std::vector<int16_t> *upright, std::vector<int16_t> *level) {
        for (const ScenePrimitive &p : chartScene.list) {
            if (p.kind != kPrimLine) continue;
            if (p.points[0].x == p.points[1].x) upright->push_back(p.points[0].x);
            else if (p.points[0].y == p.points[1].y) level->push_back(p.points[0].y);
        }
        std::sort(upright->begin(), upright->end());
        std::sort(level->begin(), level->end());
    }
};

// Row 1 stands on the top data line, the titles above it; the cells of a
// column end at its right edge, the row titles start at the left.
TEST_F(TableChart, CellsStandInTheirLinesAndColumns) {
    cells({"Alpha", "B"}, {"Left", "A long title"}, {{"1", "22"}, {"333", "4"}});
    ASSERT_EQ(drawTableOf(&chart), 1) << (drawwintest::boxes().empty() ? "" : drawwintest::boxes()[0]);
    auto t = texts();
    ASSERT_EQ(t.size(), 8u);
    // Lines: titles, row 1, row 2 from the top down, evenly.
    EXPECT_GT(t["Left"].y, t["1"].y);
    EXPECT_GT(t["1"].y, t["333"].y);
    EXPECT_EQ(t["Alpha"].y, t["1"].y);
    EXPECT_EQ(t["B"].y, t["333"].y);
    EXPECT_NEAR(t["Left"].y - t["1"].y, t["1"].y - t["333"].y, 1.0);
    EXPECT_EQ(t["Alpha"].x, t["B"].x);  // row titles flush left
    // Flush right: the cells and the title of a column share their right edge.
    EXPECT_NEAR(t["1"].x + t["1"].w, t["333"].x + t["333"].w, 1.0);
    EXPECT_NEAR(t["1"].x + t["1"].w, t["Left"].x + t["Left"].w, 1.0);
    EXPECT_NEAR(t["22"].x + t["22"].w, t["A long title"].x + t["A long title"].w, 1.0);
    EXPECT_LT(t["Alpha"].x + t["Alpha"].w, t["1"].x);
    // Centred: the block of cells under a wider title is centred beneath it.
    reset();
    chart.tableSettings.tableFrame = 2;
    ASSERT_EQ(drawTableOf(&chart), 1);
    t = texts();
    const double titleCentre = t["A long title"].x + t["A long title"].w / 2.0;
    const double block = std::max(t["22"].w, t["4"].w);
    EXPECT_NEAR(t["22"].x + t["22"].w - block / 2.0, titleCentre, 2.0);
    // Rules: under the title line and between the data lines, and after
    // the row titles and the first data column.
    std::vector<int16_t> up, level;
    reset();
    chart.tableSettings.tableFrame = 3;
    ASSERT_EQ(drawTableOf(&chart), 1);
    t = texts();
    rules(&up, &level);
    ASSERT_EQ(level.size(), 2u);
    EXPECT_LT(level[1], t["Left"].y);
    EXPECT_GT(level[1], t["1"].y);
    EXPECT_LT(level[0], t["1"].y);
    EXPECT_GT(level[0], t["333"].y);
    ASSERT_EQ(up.size(), 2u);
    EXPECT_GT(up[0], t["Alpha"].x + t["Alpha"].w);
    EXPECT_LT(up[0], t["333"].x);
    EXPECT_GT(up[1], t["Left"].x + t["Left"].w);
    EXPECT_LT(up[1], t["A long title"].x);
}

// Without row titles the columns start at the origin and the first rule
// stands right of the first data column; without all rules only the first
// of each; equal widths make the data columns as wide as the widest.
TEST_F(TableChart, RulesAndWidthsFollowTheSettings) {
    cells({}, {"X", "Y", "Z"}, {{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}});
    chart.tableSettings.tableSplitA = chart.tableSettings.tableSplitB = 0;
    ASSERT_EQ(drawTableOf(&chart), 1);
    auto t = texts();
    std::vector<int16_t> up, level;
    rules(&up, &level);
    ASSERT_EQ(level.size(), 1u);  // under the title line only
    EXPECT_LT(level[0], t["X"].y);
    EXPECT_GT(level[0], t["1"].y);
    ASSERT_EQ(up.size(), 1u);
    EXPECT_GT(up[0], t["1"].x + t["1"].w);
    EXPECT_LT(up[0], t["2"].x);
    // The first column starts at the origin: its right edge is half a margin and its width away.
    const ChartTableSettings &ts = chart.tableSettings;
    EXPECT_NEAR(t["1"].x + t["1"].w - toPlotUnits(ts.values[1]), toPlotUnits(ts.values[0] / 2) + std::max(t["X"].w, t["1"].w),
                2.0);
    // Equal widths: a wide column widens every one.
    reset();
    cells({"r"}, {"a", "b", "c"}, {{"1", "22222222", "3"}});
    chart.tableSettings.tableOption2 = 1;
    ASSERT_EQ(drawTableOf(&chart), 1);
    t = texts();
    const int16_t step1 = static_cast<int16_t>((t["22222222"].x + t["22222222"].w) - (t["1"].x + t["1"].w));
    const int16_t step2 = static_cast<int16_t>((t["3"].x + t["3"].w) - (t["22222222"].x + t["22222222"].w));
    EXPECT_NEAR(step1, step2, 1.0);
    EXPECT_GT(step1, t["22222222"].w);
}

// Boxes: a frame, one box a line and one a column, the row titles' column
// stopping below the title line with a box of its own in the corner.
TEST_F(TableChart, BoxesFrameTheLinesAndColumns) {
    cells({"a", "b"}, {"X", "Y"}, {{"1", "2"}, {"3", "4"}});
    chart.tableSettings.tableOption = 1;
    ASSERT_EQ(drawTableOf(&chart), 1);
    int closed = 0;
    for (const ScenePrimitive &p : chartScene.list)
        if (p.kind == kPrimPoly && p.pointCount() == 5) ++closed;
    // The frame, three lines, the row titles' column and its corner, two columns.
    EXPECT_EQ(closed, 1 + 3 + 2 + 2);
}

TEST_F(TableChart, ATableBeyondThePageIsRefused) {
    cells({"a"}, {"X"}, {{std::string(400, 'W')}});
    EXPECT_EQ(drawTableOf(&chart), 0);
    ASSERT_EQ(drawwintest::boxes().size(), 1u);
    EXPECT_NE(drawwintest::boxes()[0].find("too wide"), std::string::npos) << drawwintest::boxes()[0];
    for (const ScenePrimitive &p : chartScene.list) EXPECT_NE(p.kind, kPrimText);
}

}  // namespace
