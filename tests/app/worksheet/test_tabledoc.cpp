// The worksheet document: cells at and beyond the bounds, growth and its
// limits, structural moves, line flags, the selection and the tests on data.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "app/worksheet/tablecells.h"
#include "app/worksheet/tabledoc.h"
#include "layer/core/vyrapp.h"
#include "layer/core/vyrmem.h"
#include "platform/pf_window.h"
#include "tests/app/worksheet/test_tabledoc_fixture.h"
#include "tests/support/layer_fixture.h"

using tabletest::Table;
using tabletest::boxes;

namespace {

TEST_F(Table, CellsOutsideTheTableAndEmptyCellsReadAsEmptyText) {
    size(3, 3);
    put(1, 1, "x");
    // The first four lie one step outside a 3 x 3 table, (2, 2) is inside but was not written, and
    // the extreme values would show a bounds check that overflows.
    const int32_t cases[][2] = {{-1, 0}, {0, -1}, {3, 0}, {0, 3}, {2, 2}, {INT32_MIN, INT32_MIN},
                                {INT32_MAX, 1}, {1, INT32_MAX}};
    for (const auto &c : cases) {
        const char *text = getCell(&window_, c[0], c[1]);
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text, "") << c[0] << "," << c[1];
    }
    EXPECT_STREQ(getCell(&window_, 1, 1), "x");
    // A zeroed window has no document behind it. Callers use the result as a C string without a
    // test, so it has to be empty text and not null here too.
    VyrWindow noDocument{};
    EXPECT_STREQ(getCell(&noDocument, 0, 0), "");
}

TEST_F(Table, WritingBeyondTheTableGrowsItWithActiveLinesAndPlainColumns) {
    doc_->defaultColumnWidth = 50;
    size(2, 2);
    setLineFlag(doc_, 1, 0);
    ASSERT_EQ(setCell(&window_, 5, 3, "7", 0), 1);
    EXPECT_EQ(doc_->lineCount, 6);
    EXPECT_EQ(doc_->columnCount, 4);
    EXPECT_EQ(cell(5, 3), "7");
    EXPECT_EQ(flags(), (std::vector<int16_t>{1, 0, 1, 1, 1, 1}));
    for (int32_t c = 2; c < 4; ++c) {
        const TableColumn &col = doc_->columns[c];
        EXPECT_EQ(col.type, 0);
        EXPECT_EQ(col.side, 0);
        EXPECT_EQ(col.dataSet, 0);
        EXPECT_EQ(col.precision, 2);
        EXPECT_EQ(col.minWidth, 0);
        EXPECT_STREQ(col.formula, "");
        // Edges are running totals, so a column's width is the distance to the edge of its left
        // neighbour.
        EXPECT_EQ(col.rightEdge - doc_->columns[c - 1].rightEdge, 50);
    }
    EXPECT_TRUE(boxes().empty());
}

TEST_F(Table, TextsLongerThanSixtyCharactersAreCutAfterTheAlert) {
    const std::string sixty(60, 'a');
    put(1, 1, sixty.c_str());
    EXPECT_EQ(cell(1, 1), sixty);
    EXPECT_TRUE(boxes().empty());

    const std::string longer = std::string(60, 'b') + "cdef";
    // 61 characters by way of the window and 64 by way of the document are both cut to 60. The
    // write still succeeds with 1, so a caller learns of the cut through the alert and not through
    // the result.
    ASSERT_EQ(setCell(&window_, 1, 2, (std::string(60, 'b') + "c").c_str(), 0), 1);
    EXPECT_EQ(cell(1, 2), std::string(60, 'b'));
    EXPECT_TRUE(shown(tabletest::kCut));
    boxes().clear();
    ASSERT_EQ(setDocCell(doc_, 2, 2, longer.c_str()), 1);
    EXPECT_EQ(cell(2, 2), std::string(60, 'b'));
    EXPECT_EQ(boxes().size(), 1u);
}

TEST_F(Table, NegativeLinesAndColumnsAreRefusedAndNothingIsWritten) {
    size(2, 2);
    const int32_t cases[][2] = {{-1, 1}, {1, -1}, {-1, -1}, {INT32_MIN, 0}, {0, INT32_MIN}};
    for (const auto &c : cases) {
        EXPECT_EQ(setCell(&window_, c[0], c[1], "x", 0), 0);
        EXPECT_EQ(setDocCell(doc_, c[0], c[1], "x"), 0);
        EXPECT_EQ(clearCell(&window_, c[0], c[1]), 0);
    }
    EXPECT_EQ(doc_->lineCount, 2);
    EXPECT_EQ(doc_->columnCount, 2);
    // A refused write must not leave a text behind in some other cell, as a negative index taken
    // into the array unchecked could do.
    EXPECT_EQ(countUsedLines(&window_), 0);
}

TEST_F(Table, TheMillionLineLimitHoldsForResizingAndWriting) {
    size(2, 2);
    put(1, 1, "kept");
    struct Case {
        // The first two sizes are one past the limit in one direction each, the third is the
        // largest an int32_t can hold.
        int32_t lines, columns;
    } refused[] = {{1000001, 2}, {2, 1000001}, {INT32_MAX, INT32_MAX}};
    for (const Case &c : refused) {
        boxes().clear();
        EXPECT_EQ(resizeTable(doc_, c.lines, c.columns), 0);
        EXPECT_TRUE(shown(tabletest::kTooLarge));
        EXPECT_EQ(doc_->lineCount, 2);
        EXPECT_EQ(doc_->columnCount, 2);
    }
    boxes().clear();
    EXPECT_EQ(setCell(&window_, kTableMaxLines, 1, "x", 0), 0);
    EXPECT_EQ(setCell(&window_, INT32_MAX, 1, "x", 0), 0);
    EXPECT_TRUE(shown(tabletest::kTooLarge));
    EXPECT_EQ(doc_->lineCount, 2);

    // The last line that is allowed: index 999,999 takes the table to exactly the limit, with the
    // earlier text kept and the new lines active.
    ASSERT_EQ(setDocCell(doc_, kTableMaxLines - 1, 1, "last"), 1);
    EXPECT_EQ(doc_->lineCount, kTableMaxLines);
    EXPECT_EQ(cell(kTableMaxLines - 1, 1), "last");
    EXPECT_EQ(cell(1, 1), "kept");
    EXPECT_EQ(getLineFlag(doc_, kTableMaxLines - 1), 1);
}

TEST_F(Table, ATableTooLargeForMemoryFailsWithTheMemoryAlert) {
    size(2, 2);
    // Within both limits, but a million million cells no machine holds.
    EXPECT_EQ(resizeTable(doc_, kTableMaxLines, kTableMaxColumns), 0);
    // Both sizes are allowed by themselves, so the alert is the one for memory and not the one for
    // a table that is too large.
    EXPECT_TRUE(shown(tabletest::kOutOfMemory));
    EXPECT_EQ(doc_->lineCount, 2);
    EXPECT_EQ(doc_->columnCount, 2);
}

TEST_F(Table, ATableGrowsOnlyToHalfOfWhatTheMachineHolds) {
    size(2, 2);
    put(1, 1, "kept");
    // A machine of 64 MiB: a million lines of ten columns take 40 MiB of
    // handles, more than the half a table may have; a tenth of that fits.
    vyrMemSetCeiling(uint64_t{64} << 20);
    EXPECT_EQ(resizeTable(doc_, kTableMaxLines, 10), 0);
    EXPECT_EQ(setCell(&window_, 999999, 9, "x", 0), 0);
    // The outcomes are kept in locals and the ceiling is lifted before they are checked, so a
    // failing check cannot leave the small machine in place. A ceiling of 0 stands for none.
    const bool refused = shown(tabletest::kOutOfMemory);
    const int32_t lines = doc_->lineCount, columns = doc_->columnCount;
    // 100,000 lines of ten columns need about 4 MB of handles at four bytes each, well below the
    // 32 MiB that half the machine allows.
    const int small = resizeTable(doc_, 100000, 10);
    vyrMemSetCeiling(0);
    EXPECT_TRUE(refused);
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(columns, 2);
    EXPECT_EQ(small, 1);
    EXPECT_EQ(cell(1, 1), "kept");
    // Shrinking is never refused, whatever the machine.
    vyrMemSetCeiling(1);
    const int shrunk = resizeTable(doc_, 50, 5);
    vyrMemSetCeiling(0);
    EXPECT_EQ(shrunk, 1);
    EXPECT_EQ(doc_->lineCount, 50);
}

TEST_F(Table, AMillionLinesOfTenColumnsFitAndAFarCellDoesNot) {
    size(2, 2);
    // This cell alone would ask for a million by a million cells, since the table is a full
    // rectangle up to its farthest cell. The same line with column 9 asks for ten million, which
    // fits.
    EXPECT_EQ(setCell(&window_, 999999, 999999, "far", 0), 0);
    EXPECT_TRUE(shown(tabletest::kOutOfMemory));
    EXPECT_EQ(doc_->lineCount, 2);
    EXPECT_EQ(doc_->columnCount, 2);
    boxes().clear();
    EXPECT_EQ(setCell(&window_, 999999, 9, "last", 0), 1);
    EXPECT_EQ(doc_->lineCount, kTableMaxLines);
    EXPECT_EQ(doc_->columnCount, 10);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(Table, AFailedGrowthChangesNothing) {
    // 16 x 16 fills the capacity exactly, so one more line or column already needs new memory. The
    // marks in the last line and column would show a growth that had changed part of the table
    // before it failed.
    size(16, 16);
    put(3, 3, "a");
    put(15, 15, "b");
    setLineFlag(doc_, 15, 0);
    // Each case crosses a capacity step, so its first step allocates.
    const int32_t grow[][2] = {{17, 16}, {16, 17}, {40, 40}};
    for (const auto &g : grow) {
        boxes().clear();
        // One call makes one allocation fail, so it is repeated for each size. That also lets the
        // write after the loop succeed without any reset.
        vyrMemFailNext();
        EXPECT_EQ(resizeTable(doc_, g[0], g[1]), 0);
        EXPECT_TRUE(shown(tabletest::kOutOfMemory));
        EXPECT_EQ(doc_->lineCount, 16);
        EXPECT_EQ(doc_->columnCount, 16);
        EXPECT_EQ(cell(3, 3), "a");
        EXPECT_EQ(cell(15, 15), "b");
        EXPECT_EQ(getLineFlag(doc_, 15), 0);
    }
    // The table still works after the failures.
    put(39, 39, "c");
    EXPECT_EQ(cell(15, 15), "b");
    EXPECT_EQ(cell(39, 39), "c");
}

// Columns filled elsewhere take the place of the table's own as it grows or
// shrinks, the others kept or added as resizing makes them; a refused size
// leaves the table and the stores as they were.
TEST_F(Table, ColumnsStoredApartTakeThePlaceOfTheTablesOwn) {
    // taken names the columns that come with a store of their own. The cases cover growing in both
    // directions with an old and a new column replaced, shrinking, replacing every column, and
    // replacing none.
    struct Case {
        int32_t lines, columns;
        std::vector<int32_t> taken;
    };
    for (const Case &c : {Case{40, 5, {0, 3}}, Case{2, 2, {1}}, Case{3, 4, {0, 1, 2, 3}}, Case{40, 3, {}}}) {
        SCOPED_TRACE(testing::Message() << c.lines << " x " << c.columns);
        // Going through 0 x 0 drops what the previous case left, so each one starts from nine
        // known texts.
        resizeTable(doc_, 0, 0);
        size(3, 3);
        for (int32_t l = 0; l < 3; ++l)
            for (int32_t k = 0; k < 3; ++k) put(l, k, ("old " + std::to_string(l) + std::to_string(k)).c_str());
        // A store left zeroed, with no handles, tells the resize to keep the table's own column or
        // to add an empty one.
        std::vector<TableCellColumn> stores(static_cast<size_t>(c.columns), TableCellColumn{});
        for (int32_t k : c.taken) {
            TableCellColumn &s = stores[static_cast<size_t>(k)];
            // The array is sized by the capacity for the line count and not by the count itself,
            // because the table takes it over and later writes into the spare lines without
            // allocating.
            s.handles = static_cast<uint32_t *>(vyrMalloc(tableCapacityFor(c.lines) * static_cast<int32_t>(sizeof(uint32_t))));
            ASSERT_NE(s.handles, nullptr);
            const std::string text = "new " + std::to_string(k);
            // Only the last line gets a text, and the lines above are expected to read as empty,
            // so their handles have to be zero from the start.
            ASSERT_EQ(cellStoreText(s, &s.handles[c.lines - 1], text.c_str(), static_cast<int32_t>(text.size())), 1);
        }
        // Once this succeeds the stores belong to the table, so nothing in the loop frees them;
        // freeing them here would release them twice.
        ASSERT_EQ(resizeTableTaking(doc_, c.lines, c.columns, stores.data()), 1);
        ASSERT_EQ(doc_->lineCount, c.lines);
        ASSERT_EQ(doc_->columnCount, c.columns);
        for (int32_t k = 0; k < c.columns; ++k) {
            const bool taken = std::find(c.taken.begin(), c.taken.end(), k) != c.taken.end();
            for (int32_t l = 0; l < c.lines; ++l) {
                std::string expected;
                // For 40 x 5 with columns 0 and 3 taken, (39, 0) reads "new 0", (1, 1) still reads
                // "old 11", and (1, 0) and (1, 4) are empty: the old text of a taken column is
                // gone, and column 4 is new.
                if (taken) expected = l == c.lines - 1 ? "new " + std::to_string(k) : "";
                else if (l < 3 && k < 3) expected = "old " + std::to_string(l) + std::to_string(k);
                EXPECT_EQ(cell(l, k), expected) << l << "," << k;
            }
        }
        // The table grows on as ever.
        put(c.lines + 2, c.columns, "far");
        EXPECT_EQ(cell(c.lines + 2, c.columns), "far");
        EXPECT_EQ(cell(c.lines - 1, c.taken.empty() ? 0 : c.taken.front()), c.taken.empty() ? "" : "new " + std::to_string(c.taken.front()));
    }

    resizeTable(doc_, 0, 0);
    size(3, 3);
    put(1, 1, "kept");
    TableCellColumn store[1] = {};
    store[0].handles = static_cast<uint32_t *>(vyrMalloc(16 * static_cast<int32_t>(sizeof(uint32_t))));
    boxes().clear();
    // One line over the limit. Since the resize is refused, the store does not change hands and
    // has to be freed by the test at the end.
    EXPECT_EQ(resizeTableTaking(doc_, kTableMaxLines + 1, 1, store), 0);
    EXPECT_TRUE(shown(tabletest::kTooLarge));
    EXPECT_EQ(cell(1, 1), "kept");
    EXPECT_EQ(doc_->lineCount, 3);
    cellColumnFree(store[0]);  // still the caller's
}

TEST_F(Table, AFailedCellWriteKeepsTheOldText) {
    size(2, 3);
    put(1, 1, "old");
    boxes().clear();
    vyrMemFailNext();  // the new, longer text needs a slot of another size
    // The new slot has to be obtained before the old one is given up; done the other way round,
    // the failure would lose "old".
    EXPECT_EQ(setDocCell(doc_, 1, 1, "a text of more than sixteen characters"), 0);
    EXPECT_TRUE(shown(tabletest::kOutOfMemory));
    EXPECT_EQ(cell(1, 1), "old");
    vyrMemFailNext();  // the first text of a column
    EXPECT_EQ(setDocCell(doc_, 1, 2, "x"), 0);
    EXPECT_EQ(cell(1, 2), "");
}

TEST_F(Table, ShrinkingDropsTheRemovedCellsForGood) {
    size(30, 30);
    for (int32_t i = 0; i < 30; ++i) put(i, i, ("t" + std::to_string(i)).c_str());
    setLineFlag(doc_, 25, 0);
    size(5, 5);
    EXPECT_EQ(cell(4, 4), "t4");
    size(30, 30);
    for (int32_t i = 5; i < 30; ++i) {
        EXPECT_EQ(cell(i, i), "") << i;
        EXPECT_EQ(docLineHasData(doc_, i), 0) << i;
    }
    EXPECT_EQ(getLineFlag(doc_, 25), 1);
    EXPECT_EQ(doc_->columns[20].precision, 2);
    size(0, 0);
    // At 0 x 0 the cell array itself is released, so code that walks it must look at the counts
    // first.
    EXPECT_EQ(doc_->cells, nullptr);
    EXPECT_STREQ(getCell(&window_, 0, 0), "");
}

TEST_F(Table, TextsOfAllLengthsSurviveRewritesAndGrowth) {
    // Every length from 0 to 60 in every line, rewritten with other lengths:
    // texts move between slot sizes and reuse freed slots.
    const int32_t lines = 5000;
    auto textOf = [](int32_t line, int round) {
        int len = (line * 7 + round * 13) % 61;
        std::string t(static_cast<size_t>(len), static_cast<char>('a' + (line + round) % 26));
        if (len >= 6) t.replace(0, 6, std::to_string(100000 + line % 900000).substr(0, 6));
        return t;
    };
    for (int round = 0; round < 3; ++round)
        for (int32_t line = 0; line < lines; ++line) put(line, 1, textOf(line, round).c_str());
    // The last round is the one compared; the two before it are there to fill, free and reuse
    // slots of many sizes.
    for (int32_t line = 0; line < lines; ++line) ASSERT_EQ(cell(line, 1), textOf(line, 2)) << line;
}

TEST_F(Table, ATextKeepsItsAddressUntilItsCellIsWritten) {
    put(1, 1, "anchor");
    // Code may hold this pointer while other cells are written, so text storage must grow without
    // moving what it already holds. The promise ends when the cell itself is written, and kept is
    // not read after that.
    const char *kept = getCell(&window_, 1, 1);
    for (int32_t line = 2; line < 20000; ++line) put(line, 1, "a longer text in the same column");
    put(1, 30, "x");  // growth in both directions
    EXPECT_EQ(getCell(&window_, 1, 1), kept);
    EXPECT_STREQ(kept, "anchor");
    put(1, 1, "same size");  // same slot size: rewritten where it is
    EXPECT_STREQ(getCell(&window_, 1, 1), "same size");
}

TEST_F(Table, CopyCellTakesTheSourceTextAndClearCellEmptiesIt) {
    TableDoc *other = allocTableDocument();
    ASSERT_NE(other, nullptr);
    other->measure = 0;
    VyrWindow source{};
    source.clientRecord = other;
    ASSERT_EQ(setDocCell(other, 4, 2, "from there"), 1);
    size(2, 2);
    // The target cell comes first, the source cell after it: (1, 1) here takes the text of (4, 2)
    // over there.
    ASSERT_EQ(copyCell(&window_, &source, 1, 1, 4, 2, 0), 1);
    EXPECT_EQ(cell(1, 1), "from there");
    ASSERT_EQ(copyCell(&window_, &window_, 3, 1, 1, 1, 0), 1);  // within one document, growing it
    EXPECT_EQ(cell(3, 1), "from there");
    ASSERT_EQ(clearCell(&window_, 1, 1), 1);
    EXPECT_EQ(cell(1, 1), "");
    // The copy has a text of its own, so clearing the source leaves it alone.
    EXPECT_EQ(cell(3, 1), "from there");
    // The window on the stack merely points at this document, so the test has to free it.
    freeTableDocument(other);
}

TEST_F(Table, AutomaticTitlesLabelOnlyEmptyTitlesOfDataCells) {
    auto lineTitle = [](int n) { return "Line " + std::to_string(n); };
    auto columnTitle = [](int n) { return "Column " + std::to_string(n); };
    ASSERT_EQ(setCell(&window_, 3, 2, "1.5", 0), 1);
    EXPECT_EQ(cell(3, 0), lineTitle(3));
    EXPECT_EQ(cell(0, 2), columnTitle(2));
    EXPECT_EQ(cell(1, 0), "");
    EXPECT_EQ(cell(0, 1), "");

    // Title cells, empty texts and existing titles label nothing.
    put(4, 0, "mine");
    ASSERT_EQ(setCell(&window_, 4, 2, "2", 0), 1);
    EXPECT_EQ(cell(4, 0), "mine");
    ASSERT_EQ(setCell(&window_, 0, 5, "title", 0), 1);
    ASSERT_EQ(setCell(&window_, 6, 0, "title", 0), 1);
    ASSERT_EQ(setCell(&window_, 7, 3, "", 0), 1);
    EXPECT_EQ(cell(6, 0), "title");
    EXPECT_EQ(cell(0, 6), "");
    EXPECT_EQ(cell(7, 0), "");
    EXPECT_EQ(cell(0, 3), "");

    autoTitlesSetting = 0;
    ASSERT_EQ(setCell(&window_, 8, 4, "3", 0), 1);
    EXPECT_EQ(cell(8, 0), "");
    EXPECT_EQ(cell(0, 4), "");
    EXPECT_EQ(setDocCell(doc_, 9, 4, "3"), 1);  // never labels
    // With the setting on again, the next write shows that setDocCell leaves titles alone by
    // itself and not because of the setting.
    autoTitlesSetting = 1;
    EXPECT_EQ(setDocCell(doc_, 10, 4, "3"), 1);
    EXPECT_EQ(cell(10, 0), "");
}

TEST_F(Table, MeasuringWidensAColumnToItsWidestTextInWholeUnits) {
    autoTitlesSetting = 0;  // titles would widen the columns too
    doc_->measure = 1;
    doc_->defaultColumnWidth = 30;
    window_.unitWidth = 10;
    // Every character is given an advance of 7, which makes the widths below easy to work out by
    // hand.
    for (auto &m : doc_->charMetrics) m[0] = 7;
    size(2, 4);
    // Four columns of 30 end at 30, 60, 90 and 120. When column 1 then grows from 30 to 40, the
    // edges from there on move by 10, and the last one reaches 130.
    normaliseDocColumnEdges(doc_);
    ASSERT_EQ(doc_->columns[3].rightEdge, 120);
    // Five characters: 35 + 4 pixels, fitted to 40.
    ASSERT_EQ(setCell(&window_, 1, 1, "abcde", 0), 1);
    EXPECT_EQ(doc_->columns[1].minWidth, 40);
    EXPECT_EQ(doc_->columns[1].rightEdge - doc_->columns[0].rightEdge, 40);
    EXPECT_EQ(doc_->columns[3].rightEdge, 130);  // the columns to its right moved
    // A shorter text leaves it; the column minimum is a floor.
    ASSERT_EQ(setCell(&window_, 1, 1, "a", 0), 1);
    EXPECT_EQ(doc_->columns[1].minWidth, 40);
    doc_->minColumnWidth = 60;
    // One character needs 7 + 4 = 11, fitted to 20, and the floor lifts that to 60.
    ASSERT_EQ(setCell(&window_, 1, 2, "a", 0), 1);
    EXPECT_EQ(doc_->columns[2].minWidth, 60);
    // Without the measure flag nothing is measured.
    doc_->measure = 0;
    ASSERT_EQ(setCell(&window_, 1, 3, "a very long text indeed", 0), 1);
    EXPECT_EQ(doc_->columns[3].minWidth, 0);
}

TEST_F(Table, EveryWriteLeavesEachColumnAsWideAsItsWidestFittedText) {
    // Many writes, with a floor that is no whole number of units and a unit
    // that changes: each column's minimum is always the widest text's
    // advance + 4 rounded up to the unit, or the floor.
    autoTitlesSetting = 0;
    doc_->measure = 1;
    doc_->minColumnWidth = 35;
    window_.unitWidth = 10;
    // Advances run from 3 to 9 with the character code, so the longest text of a column need not
    // be its widest.
    for (int c = 0; c < 256; ++c) doc_->charMetrics[c][0] = static_cast<int16_t>(3 + c % 7);
    size(40, 20);
    // A fixed seed gives the same texts and cells in each run, so a failure at some write can be
    // repeated.
    std::mt19937 random(11);
    std::vector<int64_t> expected(20, 0);
    for (int i = 0; i < 4000; ++i) {
        // The new unit applies to texts written from now on. A minimum fitted to 10 earlier is not
        // fitted again to 7; it stays until a wider text replaces it.
        if (i == 2000) window_.unitWidth = 7;
        const int32_t unit = window_.unitWidth;
        const int32_t column = 1 + static_cast<int32_t>(random() % 19);
        std::string text(1 + random() % 14, ' ');
        for (char &ch : text) ch = static_cast<char>('!' + random() % 90);
        int64_t advance = 0;
        for (unsigned char ch : text) advance += doc_->charMetrics[ch][0];
        // An advance of 40 gives 44, rounded up to 50 with a unit of 10. An advance of 8 gives 12,
        // rounded to 20 and lifted to the floor of 35, which is itself not rounded.
        const int64_t fitted = std::max<int64_t>((advance + 4 + unit - 1) / unit * unit, doc_->minColumnWidth);
        // The expected minimum is a running maximum, since overwriting the widest text with a
        // narrower one does not narrow the column.
        expected[static_cast<size_t>(column)] = std::max(expected[static_cast<size_t>(column)], fitted);
        ASSERT_EQ(setCell(&window_, 1 + static_cast<int32_t>(random() % 39), column, text.c_str(), 0), 1);
        ASSERT_EQ(doc_->columns[column].minWidth, expected[static_cast<size_t>(column)]) << i << " " << text;
    }
}

TEST_F(Table, BlankCellsDoNotCountAsData) {
    size(5, 5);
    // Spaces alone count as blank, yet one visible character among spaces makes the cell data.
    put(1, 1, "   ");
    put(2, 3, " x ");
    put(0, 4, "title");
    EXPECT_EQ(cellNonBlank(&window_, 1, 1), 0);
    EXPECT_EQ(cellNonBlank(&window_, 2, 3), 1);
    EXPECT_EQ(lineHasData(&window_, 1), 0);
    EXPECT_EQ(lineHasData(&window_, 2), 1);
    EXPECT_EQ(lineHasData(&window_, 0), 1);
    EXPECT_EQ(columnHasData(&window_, 1), 0);
    EXPECT_EQ(columnHasData(&window_, 3), 1);
    EXPECT_EQ(columnHasData(&window_, 4), 1);
    EXPECT_EQ(columnHasData(&window_, 5), 0);
    EXPECT_EQ(lineHasData(&window_, -1), 0);
    EXPECT_EQ(countUsedLines(&window_), 2);
    EXPECT_EQ(countUsedColumns(&window_), 2);
}

TEST_F(Table, TheSelectionIsTheRectangleOfAnchorAndExtentInEitherOrder) {
    size(10, 10);
    setColumnRoleFields(doc_, 4, 1, kColumnY, 0);
    setLineFlag(doc_, 5, 0);
    struct Case {
        int32_t anchorLine, anchorColumn, extentLine, extentColumn;
    } cases[] = {{3, 2, 6, 4}, {6, 4, 3, 2}, {6, 2, 3, 4}};
    for (const Case &c : cases) {
        // An edit position of -1 means that a range is selected and not a text caret; with any
        // other value the functions below would find nothing selected.
        doc_->editPos = -1;
        doc_->anchorLine = c.anchorLine;
        doc_->anchorColumn = c.anchorColumn;
        doc_->extentLine = c.extentLine;
        doc_->extentColumn = c.extentColumn;
        std::string lines, columns, flagged, defined;
        for (int32_t i = -1; i <= 10; ++i) {
            lines += lineSelected(doc_, i) ? '1' : '0';
            columns += columnSelected(doc_, i) ? '1' : '0';
            flagged += flaggedLineSelected(doc_, i) ? '1' : '0';
            defined += definedColumnSelected(doc_, i) ? '1' : '0';
        }
        EXPECT_EQ(lines, "000011110000");
        EXPECT_EQ(flagged, "000011010000");
        EXPECT_EQ(columns, "000111000000");
        EXPECT_EQ(defined, "000001000000");
        EXPECT_EQ(selectedLineCount(doc_), 4);
        EXPECT_EQ(selectedColumnCount(doc_), 3);
    }
    // A selection reaching past the table selects only what is in it.
    doc_->extentLine = 50;
    EXPECT_EQ(lineSelected(doc_, 10), 0);
    EXPECT_EQ(lineSelected(doc_, 9), 1);
}

TEST_F(Table, NothingIsSelectedWhileATextCaretStands) {
    size(4, 4);
    VyrWindow &w = window_;
    // Both ends lie in the same cell with text position 0, which sets a caret and not a selection
    // of one cell.
    setTableSelection(&w, 2, 2, 2, 2, 0, 0, 0, 0);
    ASSERT_EQ(doc_->editPos, 0);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(lineSelected(doc_, i), 0);
        EXPECT_EQ(columnSelected(doc_, i), 0);
    }
    EXPECT_EQ(selectedLineCount(doc_), 0);
    EXPECT_EQ(selectedColumnCount(doc_), 0);
}

TEST_F(Table, ColumnRolesPutTheSideOverTheType) {
    TableColumn col{};
    struct Case {
        uint8_t type, side;
        int16_t role;
    } cases[] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 1}, {1, 1, 7}, {2, 1, 8}, {3, 1, 9}, {6, 0, 6}, {6, 1, 12}};
    for (const Case &c : cases) {
        col.type = c.type;
        col.side = c.side;
        EXPECT_EQ(columnRole(col), c.role) << int(c.type) << "/" << int(c.side);
    }
}

TEST_F(Table, RoleFieldsAndAttributesCopyAllButTheRightEdge) {
    doc_->defaultColumnWidth = 20;
    size(2, 4);
    setColumnRoleFields(doc_, 1, 3, kColumnX, 1);
    setColumnRoleFields(doc_, 1, 4, kColumnZ, -1);  // the side stays
    EXPECT_EQ(doc_->columns[1].dataSet, 4);
    EXPECT_EQ(getColumnType(doc_, 1), kColumnZ);
    // Type 3 with the right side, kept from the first call, gives 3 + 6 = 9.
    EXPECT_EQ(columnRole(doc_->columns[1]), 9);
    std::strcpy(doc_->columns[1].formula, "C2*2");
    doc_->columns[1].precision = 5;
    doc_->columns[1].minWidth = 33;
    doc_->columns[1].computeFlags = 1;
    copyColumnAttributes(doc_, 1, 3);
    const TableColumn &to = doc_->columns[3];
    // The edge is a position in the row and not a property of the column. Column 3 has to end at 4
    // x 20 = 80; with the 40 of column 1 it would end left of its neighbour.
    EXPECT_EQ(to.rightEdge, 80);
    EXPECT_EQ(to.dataSet, 4);
    EXPECT_EQ(to.type, kColumnZ);
    EXPECT_EQ(to.side & 1, 1);
    EXPECT_EQ(to.minWidth, 33);
    EXPECT_EQ(to.precision, 5);
    EXPECT_EQ(to.computeFlags, 1);
    EXPECT_STREQ(to.formula, "C2*2");
    // Resetting the formula takes the precision and the compute flags with it but leaves the role,
    // which is cleared by a call of its own.
    resetColumnFormula(doc_, 3);
    EXPECT_STREQ(to.formula, "");
    EXPECT_EQ(to.precision, 2);
    EXPECT_EQ(to.computeFlags, 0);
    clearColumnRole(doc_, 3);
    EXPECT_EQ(columnRole(to), 0);
    EXPECT_EQ(to.dataSet, 0);
    EXPECT_EQ(getColumnType(doc_, 7), 0);
    EXPECT_EQ(getColumnType(doc_, -1), 0);
    setColumnRoleFields(doc_, 9, 1, 1, 1);  // outside: ignored
    copyColumnAttributes(doc_, 1, 9);
}

TEST_F(Table, LineFlagsOutsideTheTableAreZeroAndMinusOneChangesNothing) {
    size(3, 2);
    setLineFlag(doc_, 1, 0);
    // -1 stands for no change, so the flag set just before stays 0.
    setLineFlag(doc_, 1, -1);
    EXPECT_EQ(getLineFlag(doc_, 1), 0);
    activateLine(doc_, 1);
    EXPECT_EQ(getLineFlag(doc_, 1), 1);
    setLineFlag(doc_, 3, 0);
    setLineFlag(doc_, -1, 0);
    EXPECT_EQ(getLineFlag(doc_, 3), 0);
    EXPECT_EQ(getLineFlag(doc_, -1), 0);
    EXPECT_EQ(flags(), (std::vector<int16_t>{1, 1, 1}));
}

TEST_F(Table, FindColumnByTypeTakesTheFirstColumnOfRoleAndDataSetThatHoldsData) {
    size(3, 7);
    setColumnRoleFields(doc_, 1, 1, kColumnY, 1);  // right Y, set 1, but empty
    setColumnRoleFields(doc_, 2, 1, kColumnY, 0);  // left Y
    setColumnRoleFields(doc_, 3, 2, kColumnY, 1);  // right Y, set 2
    setColumnRoleFields(doc_, 4, 1, kColumnY, 1);  // right Y, set 1, with data
    setColumnRoleFields(doc_, 5, 1, kColumnY, 1);
    for (int32_t c = 2; c < 7; ++c) put(1, c, "1");
    // Role 7 is Y on the right side. Column 1 matches role and data set but holds nothing, so the
    // search goes on to column 4. The last two arguments are the first and last column searched,
    // both included.
    EXPECT_EQ(findColumnByType(&window_, 7, 1, 1, 6), 4);
    EXPECT_EQ(findColumnByType(&window_, 1, 1, 1, 6), 2);
    EXPECT_EQ(findColumnByType(&window_, 7, 2, 1, 6), 3);
    EXPECT_EQ(findColumnByType(&window_, 7, 1, 5, 6), 5);
    EXPECT_EQ(findColumnByType(&window_, 7, 1, 1, 3), -1);
    EXPECT_EQ(findColumnByType(&window_, 2, 1, 0, 100), -1);
    // Column 6 holds data and has role 0 and data set 0, yet it is not found: role 0 means no role
    // and cannot be searched for.
    EXPECT_EQ(findColumnByType(&window_, 0, 0, 0, 6), -1);
    // 13 is past the highest role, and the range reaches beyond both ends of the table; neither
    // may lead to a read outside the columns.
    EXPECT_EQ(findColumnByType(&window_, 13, 1, -5, 100), -1);
}

TEST_F(Table, TitleLengthsAreTheLongestTextsOfTheTitleColumnAndLine) {
    size(4, 4);
    put(2, 0, "line title");
    put(0, 3, "col");
    put(0, 0, "corner text!");
    put(3, 3, "a very long data text");
    int16_t lineTitle = -1, columnTitle = -1;
    maxTitleLengths(&window_, &lineTitle, &columnTitle);
    // The corner belongs to both the title column and the title line, so its 12 characters win
    // both times over the 10 of "line title" and the 3 of "col". The 21 characters at (3, 3) are
    // data and do not count.
    EXPECT_EQ(lineTitle, 12);
    EXPECT_EQ(columnTitle, 12);
}

TEST_F(Table, NormalisedEdgesReplaceEmptyAndNarrowWidths) {
    doc_->defaultColumnWidth = 25;
    size(2, 5);
    const int32_t edges[] = {40, 40, 30, 50, 200};  // widths 40, 0, -10, 20, 150
    for (int32_t c = 0; c < 5; ++c) doc_->columns[c].rightEdge = edges[c];
    doc_->columns[3].minWidth = 30;
    // The edges are corrected from left to right, and each width is taken from the corrected
    // neighbour. The last column therefore shrinks from 150 to 80 while its own edge stays at 200.
    normaliseDocColumnEdges(doc_);
    // 40; 0 -> 25; edge 30 lies left of 65 -> 25; 50 - 90 < 0 -> 25, below 30 -> 30; 200 - 120 = 80.
    const int32_t expected[] = {40, 65, 90, 120, 200};
    for (int32_t c = 0; c < 5; ++c) EXPECT_EQ(doc_->columns[c].rightEdge, expected[c]) << c;
}

TEST_F(Table, InsertingAWholeLineMovesTextsAndFlagsDown) {
    size(5, 3);
    for (int32_t l = 0; l < 5; ++l)
        for (int32_t c = 0; c < 3; ++c) put(l, c, (std::to_string(l) + std::to_string(c)).c_str());
    setLineFlag(doc_, 2, 0);
    ASSERT_EQ(tableInsertLine(doc_, 2, -1), 1);
    EXPECT_EQ(doc_->lineCount, 6);
    EXPECT_EQ(column(0), (std::vector<std::string>{"10", "", "20", "30", "40"}));
    EXPECT_EQ(column(2), (std::vector<std::string>{"12", "", "22", "32", "42"}));
    EXPECT_EQ(flags(), (std::vector<int16_t>{1, 1, 1, 0, 1, 1}));

    // Within one column, flags and the other columns stay.
    ASSERT_EQ(tableInsertLine(doc_, 1, 1), 1);
    EXPECT_EQ(column(1), (std::vector<std::string>{"", "11", "", "21", "31", "41"}));
    EXPECT_EQ(column(0), (std::vector<std::string>{"10", "", "20", "30", "40", ""}));
    EXPECT_EQ(flags(), (std::vector<int16_t>{1, 1, 1, 0, 1, 1, 1}));
}

TEST_F(Table, InsertingALineAtTheLimitMovesNothing) {
    // Writing the last allowed line leaves no room to grow, so an insertion has to be refused
    // before the first text or flag moves. Otherwise the text in the last line would be pushed
    // out.
    ASSERT_EQ(setDocCell(doc_, kTableMaxLines - 1, 1, "last"), 1);
    put(5, 1, "five");
    setLineFlag(doc_, 5, 0);
    boxes().clear();
    EXPECT_EQ(tableInsertLine(doc_, 5, -1), 0);
    EXPECT_TRUE(shown(tabletest::kTooLarge));
    EXPECT_EQ(doc_->lineCount, kTableMaxLines);
    EXPECT_EQ(cell(kTableMaxLines - 1, 1), "last");
    EXPECT_EQ(cell(5, 1), "five");
    EXPECT_EQ(cell(6, 1), "");
    EXPECT_EQ(getLineFlag(doc_, 5), 0);
    EXPECT_EQ(tableInsertLine(doc_, 5, 1), 0);
    EXPECT_EQ(cell(kTableMaxLines - 1, 1), "last");
}

TEST_F(Table, DeletingALineMovesTheLinesBelowUp) {
    size(5, 2);
    for (int32_t l = 0; l < 5; ++l) {
        put(l, 0, ("t" + std::to_string(l)).c_str());
        put(l, 1, ("d" + std::to_string(l)).c_str());
    }
    setLineFlag(doc_, 3, 0);
    setLineFlag(doc_, 4, 0);
    ASSERT_EQ(tableDeleteLine(doc_, 2, -1), 1);
    EXPECT_EQ(doc_->lineCount, 5);
    EXPECT_EQ(column(1), (std::vector<std::string>{"d1", "d3", "d4", ""}));
    EXPECT_EQ(column(0), (std::vector<std::string>{"t1", "t3", "t4", ""}));
    EXPECT_EQ(flags(), (std::vector<int16_t>{1, 1, 0, 0, 1}));
    ASSERT_EQ(tableDeleteLine(doc_, 1, 1), 1);
    EXPECT_EQ(column(1), (std::vector<std::string>{"d3", "d4", "", ""}));
    EXPECT_EQ(column(0), (std::vector<std::string>{"t1", "t3", "t4", ""}));
    EXPECT_EQ(flags(), (std::vector<int16_t>{1, 1, 0, 0, 1}));
    EXPECT_EQ(tableDeleteLine(doc_, 5, -1), 0);
    EXPECT_EQ(tableDeleteLine(doc_, 1, 2), 0);
}

TEST_F(Table, DeletingTheOnlyLineClearsIt) {
    size(1, 2);
    put(0, 0, "a");
    put(0, 1, "b");
    setLineFlag(doc_, 0, 0);
    ASSERT_EQ(tableDeleteLine(doc_, 0, -1), 1);
    EXPECT_EQ(doc_->lineCount, 1);
    EXPECT_EQ(cell(0, 0), "");
    EXPECT_EQ(cell(0, 1), "");
    // The flag survives here, unlike above, where the emptied last line became active again.
    EXPECT_EQ(getLineFlag(doc_, 0), 0);
}

TEST_F(Table, InsertingAndDeletingColumnsMovesCellsAndRecordsButNotEdges) {
    doc_->defaultColumnWidth = 10;
    size(3, 4);
    for (int32_t c = 0; c < 4; ++c) {
        put(1, c, ("c" + std::to_string(c)).c_str());
        setColumnRoleFields(doc_, c, c, static_cast<int16_t>(c), 0);
        // Type, data set and precision all follow the column number, so each record can be
        // recognised after it has moved.
        doc_->columns[c].precision = static_cast<uint8_t>(5 + c);
    }
    ASSERT_EQ(tableInsertColumn(doc_, 1), 1);
    ASSERT_EQ(doc_->columnCount, 5);
    const char *moved[] = {"c0", "", "c1", "c2", "c3"};
    for (int32_t c = 0; c < 5; ++c) {
        EXPECT_EQ(cell(1, c), moved[c]) << c;
        // Records move with their cells, but the edges stay in place by position and go on in
        // steps of 10 to the new fifth column.
        EXPECT_EQ(doc_->columns[c].rightEdge, 10 * (c + 1)) << c;
    }
    EXPECT_EQ(doc_->columns[1].type, 0);
    EXPECT_EQ(doc_->columns[1].precision, 2);
    EXPECT_EQ(doc_->columns[2].type, 1);
    EXPECT_EQ(doc_->columns[2].precision, 6);
    EXPECT_EQ(doc_->columns[4].type, 3);

    ASSERT_EQ(tableDeleteColumn(doc_, 2), 1);
    // Deleting does not shrink the table. The columns to the right move over, and the last one is
    // emptied and given back the default type and precision.
    ASSERT_EQ(doc_->columnCount, 5);
    const char *left[] = {"c0", "", "c2", "c3", ""};
    for (int32_t c = 0; c < 5; ++c) EXPECT_EQ(cell(1, c), left[c]) << c;
    EXPECT_EQ(doc_->columns[2].type, 2);
    EXPECT_EQ(doc_->columns[3].type, 3);
    EXPECT_EQ(doc_->columns[4].type, 0);
    EXPECT_EQ(doc_->columns[4].precision, 2);
    EXPECT_EQ(doc_->columns[4].rightEdge, 50);
    // The reused last column takes texts like any other.
    put(2, 4, "new");
    EXPECT_EQ(cell(2, 4), "new");
    EXPECT_EQ(tableDeleteColumn(doc_, 5), 0);
    EXPECT_EQ(tableInsertColumn(doc_, -1), 0);
}

TEST_F(Table, DeletingTheOnlyColumnClearsItAndItsRole) {
    size(3, 1);
    put(1, 0, "x");
    setColumnRoleFields(doc_, 0, 1, kColumnY, 1);
    std::strcpy(doc_->columns[0].formula, "1");
    ASSERT_EQ(tableDeleteColumn(doc_, 0), 1);
    EXPECT_EQ(doc_->columnCount, 1);
    EXPECT_EQ(cell(1, 0), "");
    // The only column has none to its right to take its place, so its record has to be cleared
    // along with its cells.
    EXPECT_EQ(columnRole(doc_->columns[0]), 0);
    EXPECT_STREQ(doc_->columns[0].formula, "");
}

TEST_F(Table, FreeingTheContentsLeavesAnEmptyTableThatCanGrowAgain) {
    put(100, 10, "x");
    // This releases the cells and sets both counts to 0 but leaves the document itself usable, so
    // the write after it can grow the table from nothing.
    freeTableContents(doc_);
    EXPECT_EQ(doc_->lineCount, 0);
    EXPECT_EQ(doc_->columnCount, 0);
    EXPECT_STREQ(getCell(&window_, 100, 10), "");
    put(2, 2, "y");
    EXPECT_EQ(cell(2, 2), "y");
    // The reset goes further than freeing: it also restores settings, such as measuring, and
    // leaves a description of one-byte elements that holds none.
    resetTableDocument(doc_);
    EXPECT_EQ(doc_->lineCount, 0);
    EXPECT_EQ(doc_->measure, 1);
    EXPECT_EQ(doc_->description.elementSize, 1);
    EXPECT_EQ(doc_->description.count, 0);
}

TEST_F(Table, AMillionLineColumnOfNumbersCostsNoAllocationPerCell) {
    // Writing and reading every line stays within the arrays and pools;
    // the checked sanitizer build would catch a stray access.
    char text[16];
    for (int32_t line = 1; line < kTableMaxLines; ++line) {
        // The longest text, "999999.5", takes 9 bytes with its terminating zero and fits the
        // buffer.
        std::snprintf(text, sizeof text, "%d.5", line);
        ASSERT_EQ(setDocCell(doc_, line, 1, text), 1);
    }
    EXPECT_EQ(doc_->lineCount, kTableMaxLines);
    EXPECT_EQ(cell(999999, 1), "999999.5");
    EXPECT_EQ(cell(1, 1), "1.5");
    // Cutting a million lines to ten has to keep the texts of those that stay.
    resizeTable(doc_, 10, 2);
    EXPECT_EQ(cell(9, 1), "9.5");
}

// New worksheets with windows need the window system, and a real worksheet
// window the program's menus and texts.
class NewTable : public testsupport::LayerTest {
protected:
    void TearDown() override {
        // Each window goes as the program closes it: its own handler frees
        // the document with the drawing context it opened.
        for (VyrWindow *w : windows_) {
            // With the modified flag cleared, the window's handler finds no unsaved changes when
            // it closes the window.
            if (TableDoc *d = tableDocOf(w)) d->modified = 0;
            EXPECT_EQ(vyrWinDelete(w), 1);
        }
        // Events left over from closing are handled while the layer still stands, before the base
        // class takes it down.
        pfProcessEvents();
        LayerTest::TearDown();
    }
    // Each test adds the windows it opens, because TearDown closes just those found here.
    std::vector<VyrWindow *> windows_;
};

TEST_F(NewTable, ANewWorksheetIsNamedWithTheSmallestFreeNumber) {
    for (int i = 0; i < 3; ++i) {
        VyrWindow *w = newTableDocument(0x20, 2, 2);
        ASSERT_NE(w, nullptr);
        windows_.push_back(w);
    }
    TableDoc *second = tableDocOf(windows_[1]);
    EXPECT_EQ(second->windowNumber, 2);
    EXPECT_STREQ(second->name, "Worksheet 2");
    // The three windows hold the numbers 1, 2 and 3. Giving up 2 leaves a gap, and the next
    // worksheet has to take it and not go on with 4.
    second->windowNumber = 0;  // as if it were saved under a name
    VyrWindow *w = newTableDocument(0x20, 2, 2);
    ASSERT_NE(w, nullptr);
    windows_.push_back(w);
    TableDoc *doc = tableDocOf(w);
    EXPECT_EQ(doc->windowNumber, 2);
    EXPECT_STREQ(doc->name, "Worksheet 2");
    EXPECT_EQ(doc->lineCount, 2);
    EXPECT_EQ(doc->columnCount, 2);
    // A new worksheet already has a text in its corner and a caret in cell (1, 1), yet it counts
    // as unmodified.
    EXPECT_STREQ(getCell(w, 0, 0), "Line/Column");
    EXPECT_EQ(doc->anchorLine, 1);
    EXPECT_EQ(doc->anchorColumn, 1);
    EXPECT_EQ(doc->editPos, 0);
    EXPECT_EQ(doc->modified, 0);
    EXPECT_EQ(doc->titled, 0);
    EXPECT_EQ(doc->measure, 1);
    EXPECT_EQ(doc->fontSize, 12);
    EXPECT_EQ(doc->columns[1].precision, 2);
}

TEST_F(NewTable, ATooLargeNewWorksheetIsRefused) {
    tabletest::boxes().clear();
    // One line over the limit gives null and an alert, so there is no window to hand to TearDown.
    EXPECT_EQ(newTableDocument(0x20, kTableMaxLines + 1, 2), nullptr);
    EXPECT_FALSE(tabletest::boxes().empty());
}

}  // namespace
