// The series and row legends: placement of the entries, their swatches,
// texts and pick entries, the joined and paired variants, the position
// memory, error swatches, wrapping into columns, and the small helpers the
// renderers share.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/chart/chartdef.h"
#include "app/plot/chartscene.h"
#include "app/plot/legend.h"
#include "app/plot/plothelp.h"
#include "app/plot/scenewrite.h"
#include "tests/support/layer_fixture.h"

namespace {

// Gives the legend tests a chart whose Y axis runs from 2.0 to 10.0 and whose font size is 10,
// which fixes the line height at 0.351. The scene and its error flags are global, so SetUp resets
// them and TearDown frees the scene before the base class cleans up. The tests then read the
// recorded primitives and pick entries instead of pixels.
class Legend : public testsupport::LayerTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LayerTest::SetUp());
        initChartDef(&chart);
        initSeriesStyles(&chart);
        chart.chartFontSize = 10;
        ChartAxis &y = chart.axis(kAxisY);
        y.placement[1] = 2.0;
        y.length = 8.0;
        chartOutOfMemory = chartCoordOverflow = 0;
        ASSERT_EQ(sceneReset(), 1);
        // Recording is switched on again after each reset in these tests, because the checks read
        // the primitives from the scene list.
        enableSceneRecording();
        sceneState = SceneDrawState();
    }
    void TearDown() override {
        sceneFree();
        LayerTest::TearDown();
    }
    // Columns of a role each, named by the strings given, with values 1..rows.
    void columns(const std::vector<std::pair<int16_t, std::string>> &c, int32_t rows = 3) {
        ASSERT_TRUE(chart.data.allocate(rows, static_cast<int32_t>(c.size())));
        for (size_t i = 0; i < c.size(); ++i) {
            chart.data.rows[0][i + 1] = c[i].first;
            chart.data.columnNames[i + 1] = c[i].second;
            for (int32_t r = 1; r <= rows; ++r) chart.data.rows[static_cast<size_t>(r)][i + 1] = r;
        }
        // Fresh entries also forget any place remembered from an earlier drawing, so calling this
        // helper again within a test starts the layout anew. Two spare entries are kept beyond the
        // number of columns.
        chart.elementEntries.assign(c.size() + 2, ChartPlacedEntry{});
    }
    // The pointers lead into the scene's own list, in drawing order. They must not be used after
    // the scene is reset or drawn into again.
    std::vector<const ScenePrimitive *> texts() const {
        std::vector<const ScenePrimitive *> v;
        for (const ScenePrimitive &p : chartScene.list)
            if (p.kind == kPrimText) v.push_back(&p);
        return v;
    }
    std::vector<const ScenePrimitive *> of(uint8_t kind, int32_t element) const {
        std::vector<const ScenePrimitive *> v;
        for (const ScenePrimitive &p : chartScene.list)
            if (p.kind == kind && p.elementId == element) v.push_back(&p);
        return v;
    }
    // Pick entries count from 1 up to and including pickCount. The first entry with the element
    // number wins, and null means that the element can't be picked.
    const PickEntry *pick(int32_t element) const {
        for (int32_t i = 1; i <= chartScene.pickCount; ++i)
            if (chartScene.picks[static_cast<size_t>(i)].elementId == element) return &chartScene.picks[static_cast<size_t>(i)];
        return nullptr;
    }
    ChartDef chart;
};

TEST_F(Legend, ThreeSeriesAreCentredOnTheAnchor) {
    columns({{kRoleY, "North"}, {kRoleY, "South"}, {kRoleY, "East"}});
    chart.optionBitsA = 1;  // symbols
    chart.optionBitsB = 1;  // joining lines
    drawLegendLines(kRoleY, 12.0, 6.0, 0.0, &chart, 0);
    const auto t = texts();
    ASSERT_EQ(t.size(), 3u);
    // The line height is 10 * 0.0351 = 0.351 and the row step twice that, 0.702. Three entries
    // centred on y = 6.0 therefore stand at 6.702, 6.0 and 5.298, and the texts start one line
    // height right of 12.5.
    const double lh = 10 * 0.0351, rs = 2 * lh;
    const char *names[] = {"North", "South", "East"};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(names[k]);
        EXPECT_EQ(t[static_cast<size_t>(k)]->text, names[k]);
        EXPECT_EQ(t[static_cast<size_t>(k)]->points[0].x, toPlotUnits(12.5 + lh));
        EXPECT_EQ(t[static_cast<size_t>(k)]->points[0].y, toPlotUnits(6.0 + rs - k * rs));
        // Series entries are numbered upwards from 10022, so the number ties the text, the swatch,
        // the symbol and the pick entry of one series together.
        const int32_t element = 10022 + k;
        EXPECT_EQ(t[static_cast<size_t>(k)]->elementId, element);
        EXPECT_EQ(of(kPrimLine, element).size(), 1u) << "a line swatch";
        EXPECT_EQ(of(kPrimMarker, element).size(), 1u) << "the series symbol";
        const PickEntry *p = pick(element);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->subId, 3);
        EXPECT_EQ(p->parentId, 0);
    }
    // The line swatch ends half a centimetre left of the text's gap.
    const ScenePrimitive *line = of(kPrimLine, 10022)[0];
    EXPECT_EQ(std::max(line->points[0].x, line->points[1].x), toPlotUnits(12.5));
    // The swatch is one centimetre long and centred on the anchor: 12.0 - 0.5 to 12.0 + 0.5.
    EXPECT_EQ(std::min(line->points[0].x, line->points[1].x), toPlotUnits(11.5));
}

TEST_F(Legend, ALegendThatWouldReachBelowTheAxisStartsAtItsTop) {
    columns({{kRoleY, "A"}, {kRoleY, "B"}, {kRoleY, "C"}, {kRoleY, "D"}});
    // Centred on 2.5, four rows of 0.702 would put the last entry at 2.5 - 1.053 = 1.447, below
    // the axis base at 2.0. The layout then gives up the anchor height and puts the first text one
    // line height under the axis top, at 9.649.
    drawLegendBoxes(kRoleY, 12.0, 2.5, 0.0, &chart, 0);
    const double lh = 10 * 0.0351;
    const auto t = texts();
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[0]->points[0].y, toPlotUnits(2.0 + 8.0 - lh));
    // Box swatches: a square of one line height per entry.
    EXPECT_EQ(of(kPrimQuad, 10022).size(), 1u);
    EXPECT_TRUE(of(kPrimLine, 10022).empty());
}

TEST_F(Legend, JoinedAndPairedVariants) {
    struct Case {
        const char *name;
        int16_t kind, subkind;
        int columns;
        std::vector<std::string> texts;
        int16_t lastSubId;
    } cases[] = {
        {"line subkind 10 joins the last two", 1, 10, 4, {"C1", "C2", "C4 - C3"}, 6},
        {"bar subkind 9 names pairs", 2, 9, 6, {"C2 - C1", "C4 - C3", "C6 - C5"}, 3},
        {"plain line chart", 1, 1, 2, {"C1", "C2"}, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one scene, so without a reset the texts and swatches of the previous
        // case would be counted again.
        sceneReset();
        enableSceneRecording();
        chart.kind = c.kind;
        chart.subkind = c.subkind;
        std::vector<std::pair<int16_t, std::string>> cols;
        for (int i = 1; i <= c.columns; ++i) cols.push_back({kRoleY, "C" + std::to_string(i)});
        columns(cols);
        std::vector<std::string> got;
        for (const LegendItem &item : legendItems(&chart, kRoleY)) got.push_back(item.text);
        EXPECT_EQ(got, c.texts);
        drawLegendLines(kRoleY, 12.0, 6.0, 0.0, &chart, 0);
        ASSERT_EQ(texts().size(), c.texts.size());
        // Elements are numbered by legend entry, not by data column. Four columns that make three
        // entries end at 10024, and six columns joined in pairs end there too.
        const int32_t last = 10021 + static_cast<int32_t>(c.texts.size());
        ASSERT_NE(pick(last), nullptr);
        EXPECT_EQ(pick(last)->subId, c.lastSubId);
        // Sub-id 6 marks the joined entry in the pick list. It shows a filled box even though the
        // line legend is being drawn, as it stands for two columns together.
        if (c.lastSubId == 6) {
            EXPECT_EQ(of(kPrimQuad, last).size(), 1u) << "the joined entry shows a box";
        }
    }
}

TEST_F(Legend, ADraggedEntryStaysWhereItWasPut) {
    columns({{kRoleY, "A"}, {kRoleY, "B"}});
    drawLegendLines(kRoleY, 12.0, 6.0, 0.0, &chart, 0);
    // The remembered place is the anchor at 12.5, one line height left of where the text begins.
    const ChartPlace first = chart.elementEntries[0];
    EXPECT_DOUBLE_EQ(first.x, 12.5);  // the computed place is remembered
    // The 1 in the third member is what pins the place. The first entry has a remembered place
    // too, but without that mark it is computed afresh on the next drawing and overwritten.
    chart.elementEntries[1] = {20.0, 3.0, 1};
    sceneReset();
    enableSceneRecording();
    drawLegendLines(kRoleY, 10.0, 5.0, 0.0, &chart, 0);
    const auto t = texts();
    ASSERT_EQ(t.size(), 2u);
    // A pinned place goes through the same text offset as a computed one: 20.0 + 0.351 in x, with
    // y taken unchanged.
    EXPECT_EQ(t[1]->points[0].x, toPlotUnits(20.0 + 10 * 0.0351));
    EXPECT_EQ(t[1]->points[0].y, toPlotUnits(3.0));
    EXPECT_EQ(t[0]->points[0].x, toPlotUnits(10.5 + 10 * 0.0351)) << "the other one follows the layout";
    EXPECT_DOUBLE_EQ(chart.elementEntries[0].x, 10.5);
}

TEST_F(Legend, ErrorSwatchesOnlyForErrorColumnsWithValues) {
    // Two series; the first has an upper error column, the second's lower
    // error column holds no value.
    columns({{kRoleY, "A"}, {kRoleY, "B"}, {kRoleDevPlus, "A+"}, {kRoleDevPlus, "B+"}, {kRoleDevMinus, "A-"},
             {kRoleDevMinus, "B-"}});
    // Error columns pair with the series by their order within a role, so columns 4 and 6 are the
    // upper and lower errors of B. Clearing them leaves B with error columns that exist but hold
    // nothing.
    for (int r = 1; r <= 3; ++r) {
        chart.data.rows[static_cast<size_t>(r)][4] = kChartMissing;
        chart.data.rows[static_cast<size_t>(r)][6] = kChartMissing;
    }
    chart.data.rows[2][5] = 0.5;  // one lower error value for A
    EXPECT_EQ(errorValuesMissing(&chart, 1, kRoleDevPlus), 0);
    EXPECT_EQ(errorValuesMissing(&chart, 2, kRoleDevPlus), 1);
    EXPECT_EQ(errorValuesMissing(&chart, 1, kRoleDevMinus), 0);
    EXPECT_EQ(errorValuesMissing(&chart, 2, kRoleDevMinus), 1);
    // A column that doesn't exist counts the same as one without values, so callers need no
    // separate test for its presence.
    EXPECT_EQ(errorValuesMissing(&chart, 1, kRoleDev), 1) << "no symmetric column";
    drawLegendLines(kRoleY, 12.0, 6.0, 0.0, &chart, 2);
    const int32_t n = 2;
    const double lh = 10 * 0.0351;
    // A: upward swatch as element 10021 + 1 + n, downward as 10021 + 1 + 2n.
    const auto up = of(kPrimLine, 10021 + 1 + n), down = of(kPrimLine, 10021 + 1 + 2 * n);
    ASSERT_EQ(up.size(), 2u);
    ASSERT_EQ(down.size(), 2u);
    // Both stand on the entry's middle, one reaching up, one down.
    // Rows 3 lh apart with error swatches; two rows centred on y 6; the
    // swatches stand on the middle of the first row's text.
    const double middle = 6.0 + 3 * lh / 2 + lh / 2;
    auto span = [](const ScenePrimitive *p) {
        return std::make_pair(std::min(p->points[0].y, p->points[1].y), std::max(p->points[0].y, p->points[1].y));
    };
    // The vertical line of a swatch has to be recorded first, as the checks below take index 0 for
    // it.
    EXPECT_EQ(up[0]->points[0].x, up[0]->points[1].x) << "vertical";
    // One unit of tolerance allows for the rounding to whole scene units, 600 to the centimetre.
    EXPECT_NEAR(span(up[0]).first, middle * 600, 1);
    EXPECT_NEAR(span(up[0]).second, (middle + lh) * 600, 1);
    EXPECT_NEAR(span(down[0]).second, middle * 600, 1);
    EXPECT_NEAR(span(down[0]).first, (middle - lh) * 600, 1);
    ASSERT_NE(pick(10021 + 1 + n), nullptr);
    EXPECT_EQ(pick(10021 + 1 + n)->subId, 5);
    EXPECT_EQ(pick(10021 + 1 + n)->parentId, 10022) << "the swatch belongs to its entry";
    // B has none.
    EXPECT_TRUE(of(kPrimLine, 10021 + 2 + n).empty());
    EXPECT_TRUE(of(kPrimLine, 10021 + 2 + 2 * n).empty());
}

TEST_F(Legend, ManyEntriesWrapIntoAtMostTenColumns) {
    // A short axis forces the wrapping: 2.0 holds only a few rows of 0.702, far fewer than ten
    // columns would need for 200 entries.
    chart.axis(kAxisY).length = 2.0;
    std::vector<std::pair<int16_t, std::string>> cols;
    for (int i = 1; i <= 200; ++i) cols.push_back({kRoleY, "S" + std::to_string(i)});
    columns(cols);
    drawLegendBoxes(kRoleY, 1.0, 3.0, 0.0, &chart, 0);
    const auto t = texts();
    ASSERT_EQ(t.size(), 200u);
    std::vector<int16_t> xs;
    for (const ScenePrimitive *p : t) xs.push_back(p->points[0].x);
    // Sorting comes first because std::unique drops only neighbouring equal values. What remains
    // is one x per column.
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    EXPECT_EQ(xs.size(), 10u);
    // The tenth column continues below the axis base.
    EXPECT_LT(t.back()->points[0].y, toPlotUnits(2.0));
}

TEST_F(Legend, ANarrowPageGivesLongerColumns) {
    std::vector<std::pair<int16_t, std::string>> cols;
    for (int i = 1; i <= 30; ++i) cols.push_back({kRoleY, "A rather long series name " + std::to_string(i)});
    columns(cols);
    std::vector<std::string> names;
    for (const auto &c : cols) names.push_back(c.second);
    double widths[kLegendMaxColumns];
    const double rs = 2 * 10 * 0.0351;
    double wideTop = 5.0, narrowTop = 5.0;
    // The result is the number of rows per column, starting from the 8 asked for. Each call gets
    // its own top because the layout moves it, and the widths array must have room for
    // kLegendMaxColumns values.
    const int32_t wide = layoutLegend(&chart, names, rs, 8, &wideTop, 0.0, widths, 1.5 * rs);
    const int32_t narrow = layoutLegend(&chart, names, rs, 8, &narrowTop, legendPageWidth(&chart) - 4.0, widths, 1.5 * rs);
    EXPECT_GE(wide, 7);
    EXPECT_GT(narrow, wide);
    // The rise is measured against the 8 rows passed in, not against the wide layout. Ten rows,
    // for example, would raise the top by 2 * 0.702 = 1.404.
    EXPECT_NEAR(narrowTop - 5.0, (narrow - 8) * rs, 1e-9) << "the top rises by the rows added";
    // Nothing fits beside the plot: one column of everything, without looping.
    double top = 5.0;
    // The start lies 5.0 beyond the page edge, so no column can ever fit. The search must end with
    // all 30 names in one column.
    EXPECT_EQ(layoutLegend(&chart, names, rs, 8, &top, legendPageWidth(&chart) + 5.0, widths, 1.5 * rs), 30);
}

TEST_F(Legend, PieEntriesCarryTheirValues) {
    chart.kind = 3;
    chart.subkind = 1;
    chart.flagWord2 = 1;
    chart.valueDecimals = 2;
    chart.percentValues = 1;
    chart.labelFormat = 1;  // a decimal point
    columns({{kRoleY, "Share"}}, 3);
    chart.data.rowLabels = {"", "Oak", "Ash", "Elm"};
    chart.data.rows[1][1] = 12.5;
    chart.data.rows[2][1] = kChartMissing;  // no slice, no entry
    chart.data.rows[3][1] = 30.25;
    drawPieLegend(nullptr, 12.0, 6.0, 8.0, &chart);
    const auto t = texts();
    ASSERT_EQ(t.size(), 2u);
    // Searching backwards from position 0 makes this a prefix check. It accepts 12.5 and 12.50
    // alike and leaves the digits of the percentage open.
    EXPECT_EQ(t[0]->text.rfind("Oak = 12.5", 0), 0u) << t[0]->text;
    EXPECT_EQ(t[0]->text.back(), '%');
    EXPECT_EQ(t[1]->text.rfind("Elm = 30.25", 0), 0u) << t[1]->text;
    EXPECT_EQ(of(kPrimQuad, 10022).size(), 1u) << "a square per slice";
    // The dragged place of a row follows its data row.
    EXPECT_DOUBLE_EQ(chart.elementEntries[2].x, 12.5);
}

TEST(LegendRows, NextRowWithDataByKind) {
    ChartDef chart;
    initChartDef(&chart);
    ASSERT_TRUE(chart.data.allocate(4, 3));
    chart.data.rows[0][1] = kRoleX;
    chart.data.rows[0][2] = kRoleY;
    chart.data.rows[0][3] = kRoleZ;
    const double m = kChartMissing;
    // The first three rows lack one value each, Y, Z and X in turn, and only row 4 is complete.
    // That separates the kinds by the columns they require.
    const double cells[4][3] = {{1, m, 1}, {2, 2, m}, {m, 3, 3}, {4, 4, 4}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) chart.data.rows[static_cast<size_t>(r + 1)][c + 1] = cells[r][c];
    struct Case {
        const char *name;
        int16_t kind, subkind;
        std::vector<int32_t> rows;
    } cases[] = {
        {"radar takes every row", 6, 1, {1, 2, 3, 4}},
        {"bubbles need X, Y and Z", 6, 3, {4}},
        {"a pie of Y values needs Y", 3, 1, {2, 3, 4}},
        {"a pie of X values needs X and Y", 3, 3, {2, 4}},
    };
    for (const Case &c : cases) {
        chart.kind = c.kind;
        chart.subkind = c.subkind;
        std::vector<int32_t> got;
        // The row is both input and output: the search starts at it and leaves the row found in
        // it, so the caller must step past that row before asking again.
        int32_t row = 1;
        while (nextRowWithData(&chart, &row)) got.push_back(row++);
        EXPECT_EQ(got, c.rows) << c.name;
        // After the last row is taken the caller stands at 5, and the failed search puts the row
        // back to 4, the last data row.
        EXPECT_EQ(row, 4) << c.name;
    }
}

TEST(LegendRows, DivideYColumnsByRow) {
    ChartDef chart;
    initChartDef(&chart);
    ASSERT_TRUE(chart.data.allocate(3, 2));
    chart.data.rows[0][1] = kRoleY;
    chart.data.rows[0][2] = kRoleX;
    for (int r = 1; r <= 3; ++r) chart.data.rows[static_cast<size_t>(r)][1] = chart.data.rows[static_cast<size_t>(r)][2] = 8.0;
    EXPECT_EQ(divideYColumnsByRow(&chart, nullptr), 0);
    // Index 0 is unused, as the factors are addressed by data row from 1. Row 1 becomes 8 / 4 = 2,
    // the missing factor skips row 2, and the negated missing factor sets the Y value of row 3 to
    // zero.
    const double factors[] = {0.0, 4.0, kChartMissing, -kChartMissing};
    EXPECT_EQ(divideYColumnsByRow(&chart, factors), 1);
    EXPECT_DOUBLE_EQ(chart.data.at(1, 1), 2.0);
    EXPECT_DOUBLE_EQ(chart.data.at(2, 1), 8.0) << "a missing factor leaves its line";
    EXPECT_DOUBLE_EQ(chart.data.at(3, 1), 0.0);
    for (int r = 1; r <= 3; ++r) EXPECT_DOUBLE_EQ(chart.data.at(r, 2), 8.0) << "only Y columns";
}

}  // namespace
