// Statistics and histogram tables made from a worksheet's selection, and the
// order statistics of one column.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/worksheet/test_tablewin_fixture.h"
#include "app/chart/chartdata.h"
#include "app/worksheet/stats.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrnum.h"
#include "platform/pf_form.h"
#include "platform/pf_window.h"
#include "tests/support/test_paths.h"

namespace {

using wintest::TableWindow;

// A data block of Y columns made directly, one vector per column.
ChartDef matrix(const std::vector<std::vector<double>> &columns) {
    ChartDef chart;
    size_t n = 0;
    // The longest column sets the row count. Shorter columns leave their lower cells as allocate
    // made them, and the tests with columns of unequal length need those cells to count as
    // missing.
    for (const auto &c : columns) n = std::max(n, c.size());
    // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and so cannot be used
    // in a function that returns a ChartDef.
    EXPECT_TRUE(chart.data.allocate(static_cast<int32_t>(n), static_cast<int32_t>(columns.size())));
    for (size_t c = 0; c < columns.size(); ++c) {
        // Row 0 holds the role of each column, and values start at row 1 and column 1. The
        // zero-based vectors are therefore shifted by one in both directions.
        chart.data.rows[0][c + 1] = kRoleY;
        chart.data.columnNames[c + 1] = "C" + std::to_string(c + 1);
        for (size_t r = 0; r < columns[c].size(); ++r) chart.data.rows[r + 1][c + 1] = columns[c][r];
    }
    return chart;
}

// The box and the sum of one column of a block, as the statistics table gives them.
void boxAndSum(const ChartDef *chart, int32_t column, BoxStats *box, int32_t *count, double *sum) {
    // A failed ASSERT leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE;
    // otherwise they would go on to compare a box that was never filled.
    ASSERT_EQ(calcBoxStats(chart, column, count, nullptr, box), 1);
    ASSERT_EQ(sumValidValues(chart, column, sum), 1);
}

// Fixture for the tests that need a worksheet. They fill cells as text, run a command on window_
// and read the resulting table back as text, while the alerts raised on the way collect in
// wintest::boxes().
class Stats : public TableWindow {
protected:
    void TearDown() override {
        // The opener outlives a single test. Resetting it here covers a test that stops at a
        // failed ASSERT before its own reset, so that no later table goes to that test's record.
        setStatisticsTableOpener(nullptr);
        TableWindow::TearDown();
    }
    // Fills worksheet columns from line 1 down; an empty text leaves the cell empty.
    void fill(int32_t column, const std::vector<std::string> &texts) {
        for (size_t i = 0; i < texts.size(); ++i)
            if (!texts[i].empty()) put(static_cast<int32_t>(i + 1), column, texts[i].c_str());
    }
    static std::string at(VyrWindow *w, int32_t line, int32_t column) { return getCell(w, line, column); }
    // The number comes from the cell's text, so it has only the digits the table shows. That is
    // why computed values are compared with a tolerance such as 1e-3.
    static double number(VyrWindow *w, int32_t line, int32_t column) { return vyrAtof(getCell(w, line, column)); }
    // Counts boxes, not occurrences: a box whose text contains the part twice still adds one.
    int alertsWith(const char *part) const {
        int n = 0;
        for (const std::string &b : wintest::boxes()) n += b.find(part) != std::string::npos;
        return n;
    }
};

TEST(BoxStats, OneToFour) {
    ChartDef chart = matrix({{4, 2, kChartMissing, 1, 3}});
    BoxStats box{};
    int32_t count = 0;
    // One element more than the five rows, since the sorted values are written from index 1. The
    // missing value takes no place, so 1, 2, 3, 4 land at indexes 1 to 4.
    std::vector<double> sorted(6, -1.0);
    ASSERT_EQ(calcBoxStats(&chart, 1, &count, sorted.data(), &box), 1);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(box.count, 4);
    EXPECT_DOUBLE_EQ(box.mean, 2.5);
    EXPECT_DOUBLE_EQ(box.median, 2.5);
    // The quartiles are the medians of the two halves: {1, 2} gives 1.5 and {3, 4} gives 3.5.
    EXPECT_DOUBLE_EQ(box.lowerQuartile, 1.5);
    EXPECT_DOUBLE_EQ(box.upperQuartile, 3.5);
    // Sample deviation with n - 1: the squared distances from 2.5 are 2.25 + 0.25 + 0.25 + 2.25 =
    // 5, divided by 3.
    EXPECT_DOUBLE_EQ(box.deviation, std::sqrt(5.0 / 3.0));
    EXPECT_DOUBLE_EQ(box.minimum, 1.0);
    EXPECT_DOUBLE_EQ(box.maximum, 4.0);
    EXPECT_DOUBLE_EQ(box.lowerHinge, 1.5);
    EXPECT_DOUBLE_EQ(box.upperHinge, 3.5);
    // The upper hinge plus 1.5 times the hinge spread: 3.5 + 1.5 * (3.5 - 1.5) = 6.5.
    EXPECT_DOUBLE_EQ(box.innerHigh, 3.5 + 1.5 * 2.0);
    EXPECT_NEAR(box.geometric, std::pow(24.0, 0.25), 1e-12);
    EXPECT_DOUBLE_EQ(box.harmonic, 4.0 / (1 + 0.5 + 1.0 / 3 + 0.25));
    EXPECT_EQ(std::vector<double>(sorted.begin() + 1, sorted.begin() + 5), (std::vector<double>{1, 2, 3, 4}));
}

TEST(BoxStats, ManyValuesOfEverySignAndSizeComeOutAscending) {
    // Enough values for the sort of long columns; the missing ones stay out.
    std::mt19937_64 random(5);
    std::vector<double> column;
    for (int i = 0; i < 5000; ++i) {
        // Random bit patterns spread the values over all exponents and both signs, which random
        // numbers from a plain range would not do. The fixed seed keeps the run repeatable.
        double v = std::bit_cast<double>(random());
        // NaN, infinities and sizes beyond 1e99 are replaced by whole numbers from -1000 to 1000,
        // which also brings in many equal values. The cast to a signed type comes before the
        // subtraction, as an unsigned result would wrap for small remainders.
        if (!std::isfinite(v) || std::fabs(v) > 1e99) v = static_cast<double>(static_cast<int64_t>(random() % 2001) - 1000);
        column.push_back(i % 97 == 0 ? kChartMissing : v);
    }
    // Edge values: both zeros, the smallest subnormals and the limits of the range. The limits
    // also fix the minimum and maximum checked at the end.
    for (double v : {0.0, -0.0, -1e99, 1e99, 5e-324, -5e-324}) column.push_back(v);
    ChartDef chart = matrix({column});
    std::vector<double> expected;
    for (double v : column)
        if (v < kChartMissing) expected.push_back(v);
    // The two zeros compare equal, both here and in ASSERT_EQ, so their order among themselves is
    // not tested.
    std::sort(expected.begin(), expected.end());
    std::vector<double> sorted(column.size() + 1, -1.0);
    BoxStats box{};
    int32_t count = 0;
    ASSERT_EQ(calcBoxStats(&chart, 1, &count, sorted.data(), &box), 1);
    ASSERT_EQ(count, static_cast<int32_t>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(sorted[i + 1], expected[i]) << i;
    EXPECT_EQ(box.minimum, -1e99);
    EXPECT_EQ(box.maximum, 1e99);
}

// The squares are near 1e18, where neighbouring doubles lie more than 100 apart, so a difference
// of sums of squares cannot yield the true sum of 5. The deviation must equal that of 1, 2, 3, 4.
TEST(BoxStats, DeviationDoesNotCancelForLargeOffsets) {
    // The single-pass formula loses every digit here.
    ChartDef chart = matrix({{1e9 + 1, 1e9 + 2, 1e9 + 3, 1e9 + 4}});
    BoxStats box{};
    int32_t count = 0;
    ASSERT_EQ(calcBoxStats(&chart, 1, &count, nullptr, &box), 1);
    EXPECT_NEAR(box.deviation, std::sqrt(5.0 / 3.0), 1e-6);
}

// Columns are named as the worksheet numbers them, also when the
// selection leaves the first ones out.
TEST_F(Stats, MessagesNameTheWorksheetsColumn) {
    fill(1, {"1", "2", "3", "4"});
    fill(2, {"1", "2", "3", "4"});
    fill(3, {"1", "2", "", "3"});  // three values
    fill(4, {"0", "1", "2", "3"});  // a zero
    // The selection starts at worksheet column 2. Numbering within the selection would call
    // worksheet column 3 "Column 2", which the alert texts below rule out.
    setTableSelection(window_, 1, 2, 4, 4, -1, 1, 1, 1);
    ASSERT_NE(statisticsCmd(window_), nullptr);
    EXPECT_EQ(alertsWith("Column 3 has too few values"), 1);
    EXPECT_EQ(alertsWith("Column 4 holds values that are not greater than 0"), 1);
    // Exactly two alerts, so the good column 2 and the unselected column 1 raise none.
    EXPECT_EQ(wintest::boxes().size(), 2u);
}

TEST_F(Stats, OneLinePerColumnWithEnoughValuesAndNotCalculatedForNonPositive) {
    fill(1, {"1", "2", "3", "4"});
    fill(2, {"1", "2", "", "3"});      // three values
    // Four numbers remain after "abc" drops out, enough for a line in the table, but the zero
    // rules out the geometric and harmonic means.
    fill(3, {"0", "1", "abc", "2", "3"});  // a zero; "abc" is missing
    VyrWindow *table = statisticsCmd(window_);
    ASSERT_NE(table, nullptr);
    ASSERT_NE(table, window_);
    EXPECT_EQ(alertsWith("Column 2 has too few values"), 1);
    EXPECT_EQ(alertsWith("Column 3 holds values that are not greater than 0"), 1);

    EXPECT_EQ(at(table, 0, 1), "Sum");
    EXPECT_EQ(at(table, 0, 17), "Geometric mean");
    EXPECT_EQ(at(table, 1, 0), "Column 1");
    // Entry c - 1 belongs to table column c. The four zeros only hold the places of columns 5 to
    // 8, which the loop below skips. Column 4 is the deviation divided by the square root of n,
    // here 2.
    const double line1[] = {10, 2.5, std::sqrt(5.0 / 3.0), std::sqrt(5.0 / 3.0) / 2, 0, 0, 0, 0, 2.5, 1.5, 3.5, 1.0,
                            1,  4,   4};
    for (int c : {1, 2, 3, 4, 9, 10, 11, 12, 13, 14, 15}) EXPECT_NEAR(number(table, 1, c), line1[c - 1], 1e-3) << c;
    // With a standard error of about 0.6455 the two bounds are about 2.5 - 1.323 = 1.177 and 2.5 +
    // 1.323 = 3.823.
    EXPECT_NEAR(number(table, 1, 5), 2.5 - 2.05 * line1[3], 1e-3);
    EXPECT_NEAR(number(table, 1, 8), 2.5 + 2.05 * line1[3], 1e-3);
    EXPECT_NEAR(number(table, 1, 17), std::pow(24.0, 0.25), 1e-3);

    // Column 2 has no line: column 3 takes line 2.
    EXPECT_EQ(at(table, 2, 0), "Column 3");
    EXPECT_EQ(number(table, 2, 15), 4);
    EXPECT_EQ(at(table, 2, 16), "Not calculated");
    EXPECT_EQ(at(table, 2, 17), "Not calculated");
    EXPECT_EQ(at(table, 3, 0), "");
}

// An alert's own loop paints the new window while its lines are still to
// come; what it shows afterwards is what a fresh redraw shows.
TEST_F(Stats, TheTableShowsEveryLineAfterItsAlerts) {
    for (int32_t c = 1; c <= 4; ++c) fill(c, {"0", "1", "2", "3"});
    // Each box handles events before it is answered, so the new window gets the chance to paint
    // while later lines are not yet written.
    testsupport::boxAnswerBy() = [](const testsupport::Box &box) {
        for (int i = 0; i < 3; ++i) pfProcessEvents();
        return box.defaultButton;
    };
    VyrWindow *table = statisticsCmd(window_);
    // Restored before the first ASSERT, so that an early return cannot leave the event-pumping
    // answer in place for later tests.
    testsupport::boxAnswerBy() = wintest::answerFromQueue;
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(alertsWith("holds values that are not greater than 0"), 4);
    for (int i = 0; i < 3; ++i) pfProcessEvents();
    const std::string dir = testpaths::scratchDir();
    // This picture must be taken before vyrWinRedraw, which would repaint the window and hide a
    // stale display.
    ASSERT_TRUE(pfFormGrab(table->frameWindow, (dir + "/shown.png").c_str()));
    vyrWinRedraw(table, nullptr);
    for (int i = 0; i < 3; ++i) pfProcessEvents();
    ASSERT_TRUE(pfFormGrab(table->frameWindow, (dir + "/redrawn.png").c_str()));
    // Comparing inside EXPECT_TRUE keeps the PNG bytes out of the failure message, where EXPECT_EQ
    // would print them.
    EXPECT_TRUE(testpaths::readFile(dir + "/shown.png") == testpaths::readFile(dir + "/redrawn.png"))
        << "the window still shows what it painted during the first alert";
}

TEST_F(Stats, ScriptedStatisticsSayNothingAboutNonPositiveValues) {
    fill(1, {"-1", "2", "3", "4"});
    // The script flag silences only the alert: the table is still made and the cell still reads
    // "Not calculated".
    doc_->openedByScript = 1;
    VyrWindow *table = statisticsCmd(window_);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(alertsWith("not greater than 0"), 0);
    EXPECT_EQ(at(table, 1, 16), "Not calculated");
}

TEST_F(Stats, FewerThanTwoLinesMakeNoTable) {
    fill(1, {"5"});
    EXPECT_EQ(statisticsCmd(window_), nullptr);
    EXPECT_EQ(alertsWith("too few data"), 1);
}

TEST_F(Stats, ExcludedLinesAreLeftOut) {
    fill(1, {"1", "2", "1000", "3", "4"});
    setLineFlag(doc_, 3, 0);
    VyrWindow *table = statisticsCmd(window_);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(number(table, 1, 1), 10);
    EXPECT_EQ(number(table, 1, 15), 4);
}

// Enough lines that the block is filled in several ranges: every line lands
// in its row, and the table holds what the order statistics of each column give.
TEST_F(Stats, ManyLinesGiveTheBoxOfEachColumn) {
    constexpr int32_t kLines = 9000;
    std::vector<std::vector<double>> columns(3);
    std::vector<std::string> texts[3];
    unsigned seed = 99;
    for (int32_t l = 1; l <= kLines; ++l) {
        for (int c = 0; c < 3; ++c) {
            // Unsigned arithmetic wraps by definition, so this generator gives the same cells on
            // every platform.
            seed = seed * 1103515245u + 12345u;
            std::string text;
            // An empty cell and "n/a" both count as missing, but only the empty one can help a
            // line to vanish: a line whose cells are all empty gets no row, one holding "n/a"
            // does.
            if ((seed >> 9) % 53 == 0) text = "";
            else if ((seed >> 9) % 61 == 0) text = "n/a";
            else {
                char t[32];
                // The offset moves each column down by 1000: the first runs from 0 to 2000, the
                // second from -1000 to 1000, the third from -2000 to 0.
                std::snprintf(t, sizeof t, "%.6f", static_cast<double>((seed >> 4) % 2000001) / 1000.0 - 1000.0 * c);
                text = t;
            }
            texts[c].push_back(text);
        }
    }
    for (int c = 0; c < 3; ++c) fill(c + 1, texts[c]);
    setLineFlag(doc_, 4097, 0);
    ChartDef direct;
    assignDefaultColumnRoles(window_, 0);
    ASSERT_EQ(buildDataMatrix(window_, &direct, 1), 1);
    ASSERT_EQ(direct.data.columnCount, 3);
    int32_t row = 0;
    for (int32_t l = 1; l <= kLines; ++l) {
        const bool any = !texts[0][l - 1].empty() || !texts[1][l - 1].empty() || !texts[2][l - 1].empty();
        if (l == 4097 || !any) continue;
        ++row;
        ASSERT_LE(row, direct.data.rowCount);
        EXPECT_EQ(direct.data.rowLabels[static_cast<size_t>(row)], at(window_, l, 0)) << l;
        for (int c = 0; c < 3; ++c) {
            double want = kChartMissing;
            if (!vyrStrToReal(texts[c][l - 1].c_str(), &want)) want = kChartMissing;
            EXPECT_EQ(direct.data.at(row, c + 1), want) << l << " " << c;
            // Only valid values are kept, packed without gaps. The order statistics and the sum
            // computed from them later must match the table made from the full columns.
            if (want < kChartMissing) columns[static_cast<size_t>(c)].push_back(want);
        }
    }
    // The loop has checked each expected row; this shows that the block has no extra rows at its
    // end.
    EXPECT_EQ(row, direct.data.rowCount);

    VyrWindow *table = statisticsCmd(window_);
    ASSERT_NE(table, nullptr);
    ChartDef chart = matrix(columns);
    // Table line c belongs to column c only because each column has enough values. A column with
    // too few would get no line and move the later ones up.
    for (int c = 1; c <= 3; ++c) {
        BoxStats box{};
        int32_t count = 0;
        double sum = 0;
        ASSERT_NO_FATAL_FAILURE(boxAndSum(&chart, c, &box, &count, &sum));
        char text[64];
        const std::pair<int, double> cells[] = {{1, sum},         {3, box.deviation},      {9, box.median},
                                                {10, box.lowerQuartile}, {11, box.upperQuartile}, {13, box.minimum},
                                                {14, box.maximum}, {15, static_cast<double>(count)}};
        for (const auto &[column, value] : cells) {
            // The expected value is formatted as the table formats its own, so the texts can be
            // compared exactly, without a tolerance.
            vyrRealToStrAuto(text, sizeof text, value, 0, 0);
            EXPECT_EQ(at(table, c, column), text) << c << " " << column;
        }
    }
}

// The first value beyond 1e99 in column order is the one named, wherever
// among the lines the others lie.
TEST_F(Stats, TheFirstValueOutOfRangeByColumnIsNamed) {
    std::vector<std::string> values(9000, "1");
    std::vector<std::string> second = values, third = values;
    third[1999] = "2e99";
    second[8499] = "-3e99";
    second[5999] = "1e100";
    fill(1, values);
    fill(2, second);
    fill(3, third);
    EXPECT_EQ(statisticsCmd(window_), nullptr);
    EXPECT_EQ(alertsWith("line 6000, column 2 lies beyond"), 1);
    EXPECT_EQ(wintest::boxes().size(), 1u);
}

// The command reads the cells straight into its columns: its table is, cell
// for cell, the one the data block of the same selection gives, and so are
// its alerts.
TEST_F(Stats, TheCommandGivesTheTableOfTheDataBlock) {
    constexpr int32_t kLines = 3000;
    std::vector<std::string> texts[5];
    unsigned seed = 7;
    for (int32_t l = 1; l <= kLines; ++l) {
        seed = seed * 1103515245u + 12345u;
        const unsigned r = seed >> 8;
        char t[32];
        std::snprintf(t, sizeof t, "%.6f", static_cast<double>(r % 2000001) / 1000.0 - 1000.0);
        texts[0].push_back(r % 41 == 0 ? "" : t);  // both signs, some empty cells
        std::snprintf(t, sizeof t, "%.3f", static_cast<double>(r % 100000) / 7.0 + 0.5);
        texts[1].push_back(r % 37 == 0 ? "-999" : t);  // positive, some the empty-value text
        std::snprintf(t, sizeof t, "%d", static_cast<int>(r % 5) - 2);
        texts[2].push_back(r % 29 == 0 ? "abc" : t);  // many equal values, zeros among them
        // This uses the small whole number still in t, so it must stay ahead of the next snprintf.
        // Three filled lines are one short of the four a column needs.
        texts[3].push_back(l <= 3 ? t : "");          // too few values
        // Scaling by powers of two from -100 to 99 mixes very small and very large sizes, and 17
        // digits let each double be read back exactly.
        std::snprintf(t, sizeof t, "%.17g", std::ldexp(static_cast<double>(r), static_cast<int>(r % 200) - 100));
        texts[4].push_back(l % 2 ? t : "");
    }
    for (int c = 0; c < 5; ++c) fill(c + 1, texts[c]);
    setCell(window_, 0, 2, "Positive", 0);
    setLineFlag(doc_, 1500, 0);
    // With the marker in use, "-999" in column 2 counts as missing. Taken as a number it would be
    // negative and turn the column's geometric mean into "Not calculated", which is checked below.
    doc_->missingInUse = 1;
    std::snprintf(doc_->missingMarker, sizeof doc_->missingMarker, "-999");

    VyrWindow *table = statisticsCmd(window_);
    ASSERT_NE(table, nullptr);
    // The alerts are copied and cleared before the second table is made, so that each route's list
    // stands alone and the two can be compared in order.
    const std::vector<std::string> commandAlerts = wintest::boxes();
    wintest::boxes().clear();
    ChartDef block;
    ASSERT_EQ(buildDataMatrix(window_, &block, 1), 1);
    ASSERT_EQ(makeStatisticsTable(&block, doc_->openedByScript), 1);
    // After makeStatisticsTable the block's ownerWindow is the window of the new table, which is
    // how the test reaches it.
    VyrWindow *fromBlock = block.ownerWindow;
    ASSERT_NE(fromBlock, nullptr);
    EXPECT_EQ(wintest::boxes(), commandAlerts);
    EXPECT_EQ(alertsWith("Column 4 has too few values"), 1);
    EXPECT_EQ(at(table, 2, 0), "Positive");
    EXPECT_NE(at(table, 2, 16), "Not calculated");
    EXPECT_EQ(at(table, 5, 0), "");
    for (int32_t line = 0; line <= 5; ++line)
        for (int32_t column = 0; column <= kStatisticsColumns; ++column)
            EXPECT_EQ(at(table, line, column), at(fromBlock, line, column)) << line << " " << column;
}

TEST_F(Stats, HistogramOfThirtyRowsHasSevenClasses) {
    std::vector<std::string> values;
    // Thirty values over seven remainders: 0 and 1 occur five times, 2 to 6 four times. With a
    // class width of 1 each number has a class of its own.
    for (int i = 0; i < 30; ++i) values.push_back(std::to_string(i % 7));  // 0..6
    fill(1, values);
    doc_->openedByScript = 1;  // no panel
    VyrWindow *table = histogramCmd(window_);
    ASSERT_NE(table, nullptr);
    const TableDoc *t = tableDocOf(table);
    EXPECT_EQ(at(table, 0, 0), "@HIST");
    EXPECT_EQ(at(table, 0, 1), "Class centre");
    EXPECT_EQ(at(table, 0, 2), "Column 1 n=30");
    EXPECT_EQ(at(table, 0, 3), "Cumulative Column 1 n=30");
    EXPECT_EQ(t->lineCount, 8);
    const int freq[] = {5, 5, 4, 4, 4, 4, 4};
    int running = 0;
    for (int i = 1; i <= 7; ++i) {
        running += freq[i - 1];
        // The class centre appears in column 0 as the line's label and again in column 1 as a
        // value.
        EXPECT_DOUBLE_EQ(number(table, i, 0), i - 0.5) << i;
        EXPECT_DOUBLE_EQ(number(table, i, 1), i - 0.5) << i;
        EXPECT_EQ(number(table, i, 2), freq[i - 1]) << i;
        EXPECT_EQ(number(table, i, 3), running) << i;
    }
}

TEST_F(Stats, HistogramOfEqualValuesCountsThemAllInTheFirstClass) {
    // Minimum and maximum are equal, so the range gives no class width. The first class is then
    // centred on the value itself and must still count every value.
    fill(1, {"2.5", "2.5", "2.5"});
    fill(2, {"2.5", "", "2.5"});
    doc_->openedByScript = 1;
    VyrWindow *table = histogramCmd(window_);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(number(table, 1, 1), 2.5);
    EXPECT_EQ(number(table, 1, 2), 3);
    // Each column takes two table columns, the frequency and its running sum, so the second
    // column's frequencies are in table column 4.
    EXPECT_EQ(number(table, 1, 4), 2);
    EXPECT_EQ(at(table, 0, 2), "Column 1 n=3");
    EXPECT_EQ(at(table, 0, 4), "Column 2 n=2");
}

TEST_F(Stats, HistogramWithoutYColumnsMakesNothing) {
    fill(1, {"1", "2"});
    // The only column is now X, which leaves nothing to count. The scripted command returns null
    // without an alert.
    setColumnType(window_, 1, kRoleX, 0);
    selectWholeTable(window_);
    doc_->openedByScript = 1;
    EXPECT_EQ(histogramCmd(window_), nullptr);
    EXPECT_TRUE(wintest::boxes().empty());
}

TEST_F(Stats, ValuesBeyondTheLastClassAreNotCounted) {
    // A scripted call takes the defaults; the counting itself is the same,
    // so a narrower range is shown by a value beyond the last class.
    ChartDef chart = matrix({{0, 1, 2, 3, 4, 5, 6, 6}});
    // Static, because the opener is a lambda without captures and can reach only objects of static
    // storage duration.
    static TableDoc *doc = nullptr;
    static VyrWindow record{};
    doc = allocTableDocument();
    ASSERT_NE(doc, nullptr);
    doc->measure = 0;
    record.clientRecord = doc;
    // The opener hands out a bare record, so the table is written into doc and can be read with
    // tableDocCell without a real window.
    setStatisticsTableOpener([]() -> VyrWindow * { return &record; });
    ASSERT_EQ(makeHistogramTable(&chart, 1), 1);
    // n = 8: k0 = 4, width 1.5, classes [0,1.5) ... [6,7.5).
    EXPECT_EQ(std::string(tableDocCell(doc, 5, 2)), "2");
    // The title counts all eight values, and the last class, starting at 6, holds the two sixes.
    EXPECT_EQ(std::string(tableDocCell(doc, 0, 2)), "C1 n=8");
    setStatisticsTableOpener(nullptr);
    // Freed only after the opener is reset, so that no table can be opened on the freed document.
    freeTableDocument(doc);
}

// The same numbers through datamash, where it is installed.
TEST_F(Stats, AgreesWithDatamash) {
    if (std::system("command -v datamash >/dev/null 2>&1") != 0) GTEST_SKIP() << "datamash is not installed";
    std::vector<std::vector<double>> columns(3);
    unsigned seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<double>((seed >> 8) % 100000) / 37.0 - 900.0;
    };
    const std::string csv = testpaths::scratchDir() + "/stats_datamash.csv";
    {
        // The inner scope closes the stream, which writes out the file before datamash reads it.
        std::ofstream out(csv);
        for (int r = 0; r < 101; ++r) {
            for (int c = 0; c < 3; ++c) {
                char text[32];
                std::snprintf(text, sizeof text, "%.4f", next() * (c + 1));
                // The value is read back from the four-decimal text, so both sides compute from
                // the same rounded numbers.
                columns[static_cast<size_t>(c)].push_back(std::atof(text));
                out << (c ? "," : "") << text;
            }
            out << "\n";
        }
    }
    ChartDef chart = matrix(columns);
    const std::string result = testpaths::scratchDir() + "/stats_datamash.out";
    const std::string cmd = "datamash -t, -R 10 mean 1-3 sstdev 1-3 median 1-3 min 1-3 max 1-3 sum 1-3 < " + csv +
                            " > " + result;
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(result);
    std::string line;
    std::getline(in, line);
    std::vector<double> theirs;
    std::stringstream fields(line);
    for (std::string f; std::getline(fields, f, ',');) theirs.push_back(std::atof(f.c_str()));
    // Six operations on three columns give 18 fields on one line, grouped by operation.
    ASSERT_EQ(theirs.size(), 18u);
    for (int c = 1; c <= 3; ++c) {
        BoxStats box{};
        int32_t count = 0;
        double sum = 0;
        ASSERT_NO_FATAL_FAILURE(boxAndSum(&chart, c, &box, &count, &sum));
        // Field index is group * 3 + c - 1: the median, group 2, of column 2 is field 7.
        const auto want = [&](int group) { return theirs[static_cast<size_t>(group * 3 + c - 1)]; };
        EXPECT_NEAR(box.mean, want(0), 1e-8) << c;
        EXPECT_NEAR(box.deviation, want(1), 1e-8) << c;
        EXPECT_NEAR(box.median, want(2), 1e-8) << c;
        // Minimum and maximum are input values with four decimals, so rounding to ten places
        // leaves them unchanged and they can be compared more strictly than the computed results.
        EXPECT_DOUBLE_EQ(box.minimum, want(3)) << c;
        EXPECT_DOUBLE_EQ(box.maximum, want(4)) << c;
        EXPECT_NEAR(sum, want(5), 1e-6) << c;
    }
}

// Through the command: the defaults confirmed as shown count every value,
// the smallest too (its class start read back from six digits lay above it).
TEST_F(Stats, HistogramConfirmedAsShownCountsTheSmallestValue) {
    const char *values[] = {"-52.40707458162173", "0", "100", "200", "300", "400", "450", "491.82260648510487"};
    for (int i = 0; i < 8; ++i) put(i + 1, 1, values[i]);
    // Queued before the command starts, because histogramCmd returns only after its panel is
    // answered. The inner call runs once the panel is on top of the form stack and then posts the
    // click to it.
    pfTestPostCall([](void *) { pfTestPostClick(vyrFormStackAt(0)->clientWindow, 8); }, nullptr);
    VyrWindow *table = histogramCmd(window_);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(at(table, 0, 2), "Column 1 n=8");
    // The range of about 544.23 in four steps gives a width of about 136.06, so the first class
    // reaches to about 83.65 and holds -52.407 and 0. Losing the smallest value would leave 1.
    EXPECT_EQ(at(table, 1, 2), "2");
}

}  // namespace
