// Editing a worksheet in its window: typing, the caret's keys, the mouse on
// cells, line numbers and column headers, structural edits, and the
// commands with their menu states.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/worksheet/compute.h"
#include "tests/app/worksheet/test_tablewin_fixture.h"

namespace {

using wintest::TableWindow;

// Drives a worksheet window with simulated keys, mouse events and commands, then checks the
// document behind it. Input goes through window_ and its effects are read from doc_: cells, line
// flags, column roles, the modified mark and the selection. A selection is an anchor cell, an
// extent cell and editPos, which is a character offset for a caret and -1 for a range. Mouse
// positions are worked out from the current layout, so a test sizes its table and columns before
// it computes them. TableKeys, further down, covers more keys, window events and clicks without
// these helpers.
class TableEdit : public TableWindow {
protected:
    // A caret needs anchor and extent on the same cell, so an extent left behind by an earlier
    // range fails the check even when editPos is right.
    bool caretIn(int32_t line, int32_t column, int16_t pos) const {
        return doc_->editPos == pos && doc_->anchorLine == line && doc_->anchorColumn == column &&
               doc_->extentLine == line && doc_->extentColumn == column;
    }
    // The order of the corners counts: anchor (3, 3) with extent (2, 2) is not the range from (2,
    // 2) to (3, 3). A range of one cell differs from a caret by editPos alone.
    bool rangeIs(int32_t line, int32_t column, int32_t extentLine, int32_t extentColumn) const {
        return doc_->editPos == -1 && doc_->anchorLine == line && doc_->anchorColumn == column &&
               doc_->extentLine == extentLine && doc_->extentColumn == extentColumn;
    }
    int32_t command(int16_t id) { return vyrWinSendEvent(window_, evCommand, id, 0); }
    // The answers checked below are 1 where the command is available, 0 where it is not, and 8 for
    // commands 23, 41 and 79 whatever is selected.
    int32_t state(int16_t id) { return vyrWinSendEvent(window_, evQueryMenuState, id, 0); }
    // A column stores its right edge, not its width. Moving a column therefore changes rightEdge
    // while this difference stays the same.
    int columnWidth(int32_t c) const { return doc_->columns[c].rightEdge - columnLeftEdge(doc_, c); }
    // The right edge of a column in the first header row.
    int edgeX(int32_t column) const { return columnToPixel(window_, column + 1) - 1; }
    // A number per line of a column, for comparing moved cells.
    std::vector<std::string> columnTexts(int32_t column) const {
        std::vector<std::string> v;
        for (int32_t l = 1; l < doc_->lineCount; ++l) v.push_back(cell(l, column));
        return v;
    }
    std::vector<int16_t> flags() const {
        std::vector<int16_t> v;
        for (int32_t l = 1; l < doc_->lineCount; ++l) v.push_back(getLineFlag(doc_, l));
        return v;
    }
    void types(std::initializer_list<int16_t> roles) {
        int32_t c = 1;
        // Roles go to columns 1, 2, 3 and so on from the left. Column 0 holds the line titles and
        // is passed over.
        for (int16_t r : roles) setColumnType(window_, c++, r, 0);
    }
    std::string role(int32_t c) const {
        const TableColumn &col = doc_->columns[c];
        // Type first, then the number within that type: "1/3" is the third column of type 1, and a
        // column without a type reads "0/0".
        return std::to_string(columnRole(col)) + "/" + std::to_string(col.dataSet);
    }
};

TEST_F(TableEdit, TypingFillsCellsAndEnterMovesDownGrowingTheTable) {
    ASSERT_TRUE(caretIn(1, 1, 0));
    type("12.5");
    EXPECT_EQ(cell(1, 1), "12.5");
    EXPECT_TRUE(caretIn(1, 1, 4));
    EXPECT_EQ(doc_->modified, 1);
    // Typing into a cell also fills the empty titles of its line and column.
    EXPECT_EQ(cell(1, 0), "Line 1");
    EXPECT_EQ(cell(0, 1), "Column 1");
    key(PfKey::Enter);
    EXPECT_EQ(doc_->lineCount, 3);
    EXPECT_TRUE(caretIn(2, 1, 0));
    type("7");
    key(PfKey::Tab);
    type("x y");
    EXPECT_EQ(cell(2, 1), "7");
    EXPECT_EQ(cell(2, 2), "x y");
    EXPECT_EQ(doc_->columnCount, 3);
    key(PfKey::BackTab, pfShift);
    EXPECT_TRUE(caretIn(2, 1, 1)) << "the caret lands at the end of the text";
}

TEST_F(TableEdit, MovingPastTheEndGrowsTheTable) {
    struct Case {
        PfKey key;
        int modifiers;
        int32_t lines, columns;
    } cases[] = {
        {PfKey::Down, 0, 3, 2}, {PfKey::Enter, 0, 3, 2}, {PfKey::Tab, 0, 2, 3}, {PfKey::Right, 0, 2, 3},
        {PfKey::PageDown, 0, 1 + 1 + visibleLineCount(window_), 2}, {PfKey::Up, 0, 2, 2}, {PfKey::Left, 0, 2, 2},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(resizeTable(doc_, 2, 2), 1);
        caretAt(1, 1);
        key(c.key, c.modifiers);
        EXPECT_EQ(doc_->lineCount, c.lines) << static_cast<int>(c.key);
        EXPECT_EQ(doc_->columnCount, c.columns) << static_cast<int>(c.key);
    }
    // Above and left of the table the caret stops at line and column 0.
    caretAt(0, 0);
    key(PfKey::Up);
    key(PfKey::Tab, pfShift);
    // Compares with the length of the corner cell's text, so the check holds whether or not that
    // cell is empty.
    EXPECT_TRUE(caretIn(0, 0, static_cast<int16_t>(cell(0, 0).size())));
}

TEST_F(TableEdit, LeftAndRightLeaveATextForTheNeighbouringCells) {
    put(1, 2, "ab");
    put(1, 3, "cd");
    caretAt(1, 3, 0);
    // At offset 0 there is nothing left to step over, so the caret enters column 2 behind "ab", at
    // offset 2. The next Left moves inside that text, to 1.
    key(PfKey::Left);
    EXPECT_TRUE(caretIn(1, 2, 2));
    key(PfKey::Left);
    EXPECT_TRUE(caretIn(1, 2, 1));
    key(PfKey::Right);
    // The first Right goes from offset 1 to 2, the end of "ab"; this one crosses into column 3 and
    // lands behind "cd", not in front of it.
    key(PfKey::Right);
    EXPECT_TRUE(caretIn(1, 3, 2)) << "past the end: the end of the next column's text";
    caretAt(1, 0, 0);
    key(PfKey::Left);
    EXPECT_TRUE(caretIn(1, 0, 0)) << "nothing left of column 0";
}

TEST_F(TableEdit, DeletingCharactersAroundTheCaret) {
    put(1, 1, "abc");
    caretAt(1, 1, 0);
    // Backspace at the start of a text and Delete at its end find no character to remove. Neither
    // may join cells or set the modified mark.
    key(PfKey::Backspace);
    caretAt(1, 1, 3);
    key(PfKey::Delete);
    EXPECT_EQ(cell(1, 1), "abc");
    EXPECT_EQ(doc_->modified, 0) << "nothing changed, nothing to save";
    caretAt(1, 1, 1);
    // Delete takes the character after the caret and leaves the caret where it is: "abc" at offset
    // 1 loses its b. Backspace then takes the a and moves the caret back to 0.
    key(PfKey::Delete);
    EXPECT_EQ(cell(1, 1), "ac");
    EXPECT_TRUE(caretIn(1, 1, 1));
    key(PfKey::Backspace);
    EXPECT_EQ(cell(1, 1), "c");
    EXPECT_TRUE(caretIn(1, 1, 0));
    type("x");
    EXPECT_EQ(cell(1, 1), "xc");
    EXPECT_TRUE(caretIn(1, 1, 1));
    EXPECT_EQ(doc_->modified, 1);
}

TEST_F(TableEdit, TheSixtyFirstCharacterIsRefusedWithAnAlert) {
    const std::string sixtyOne(61, '7');
    // The characters arrive one by one, so the first 60 are stored and the last one is refused.
    // That is why exactly one alert is expected.
    type(sixtyOne);
    EXPECT_EQ(cell(1, 1), std::string(60, '7'));
    EXPECT_TRUE(caretIn(1, 1, 60));
    int alerts = 0;
    for (const std::string &b : wintest::boxes()) alerts += b.find("at most 60 characters") != std::string::npos;
    EXPECT_EQ(alerts, 1);
    // A text written whole is cut to 60 characters with the document's alert.
    wintest::boxes().clear();
    // Returns 1 although the text was cut: cutting is reported by the alert, not as a failure.
    ASSERT_EQ(setCell(window_, 2, 1, sixtyOne.c_str(), 1), 1);
    EXPECT_EQ(cell(2, 1), std::string(60, '7'));
    EXPECT_EQ(wintest::boxes().size(), 1u);
}

TEST_F(TableEdit, ShiftedArrowsExtendTheSelectionUntilItMeetsTheAnchor) {
    put(2, 2, "abc");
    caretAt(2, 2);
    key(PfKey::Down, pfShift);
    key(PfKey::Down, pfShift);
    EXPECT_TRUE(rangeIs(2, 2, 4, 2));
    key(PfKey::Right, pfShift);
    EXPECT_TRUE(rangeIs(2, 2, 4, 3));
    key(PfKey::Up, pfShift);
    key(PfKey::Up, pfShift);
    key(PfKey::Left, pfShift);
    // Two steps up and one left bring the extent back onto the anchor. The range becomes a caret
    // again, behind the three characters of "abc".
    EXPECT_TRUE(caretIn(2, 2, 3));
    key(PfKey::PageDown, pfShift);
    EXPECT_TRUE(rangeIs(2, 2, 2 + visibleLineCount(window_), 2));
    // A plain arrow leaves the range as a caret next to the anchor.
    key(PfKey::Down);
    EXPECT_TRUE(caretIn(3, 2, 0));
}

TEST_F(TableEdit, HomeAndEndGoToTheTitleAndBelowTheData) {
    put(0, 1, "T");
    put(1, 1, "1");
    put(4, 1, "4");
    caretAt(2, 1);
    key(PfKey::End);
    EXPECT_TRUE(caretIn(5, 1, 0));
    key(PfKey::Home);
    EXPECT_TRUE(caretIn(0, 1, 1));
    caretAt(3, 3);
    key(PfKey::End);
    EXPECT_TRUE(caretIn(0, 3, 0)) << "an empty column: its title";
}

TEST_F(TableEdit, DraggingOverCellsSelectsARangeAndAClickLeavesACaret) {
    put(3, 2, "xyz");
    press(cellX(1), cellY(2));
    // Pressing the button already selects the cell as a range of one. A caret appears after a
    // click without a drag, as the click on (3, 2) shows.
    EXPECT_TRUE(rangeIs(2, 1, 2, 1));
    moveTo(cellX(2), cellY(3));
    moveTo(cellX(3), cellY(4));
    release(cellX(3), cellY(4));
    EXPECT_TRUE(rangeIs(2, 1, 4, 3));
    // The drag handler must be gone after the release, or later mouse events would still go to the
    // finished drag.
    EXPECT_EQ(window_->overrideCallback, nullptr);
    clickCell(3, 2);
    EXPECT_TRUE(caretIn(3, 2, 3));
    clickCell(5, 3, pfShift);
    EXPECT_TRUE(rangeIs(3, 2, 5, 3));
    clickCell(3, 2, pfShift);
    EXPECT_TRUE(caretIn(3, 2, 3)) << "shift on the anchor cell: a caret";
}

TEST_F(TableEdit, DraggingBelowTheWindowScrollsAndGrowsTheTable) {
    ASSERT_EQ(resizeTableView(window_, 10, 3), 1);
    press(cellX(1), cellY(1));
    const int below = window_->workArea.y + window_->workArea.h + 5;
    moveTo(cellX(1), below);
    // Read after the move, so that the growth checked below has to come from the timer events; the
    // mouse does not move again until the release.
    const int32_t start = doc_->extentLine;
    for (int i = 0; i < 5; ++i) pfSend(window_->clientWindow, pmTimer, 35, 0);
    EXPECT_GT(doc_->extentLine, start);
    EXPECT_GT(window_->scrollY, 0);
    // The extent must be a line that exists, and the last valid index is lineCount - 1.
    EXPECT_GE(doc_->lineCount, doc_->extentLine + 1);
    release(cellX(1), below);
    EXPECT_EQ(doc_->anchorLine, 1);
    EXPECT_EQ(doc_->editPos, -1);
}

TEST_F(TableEdit, LineNumbersSelectLinesAndTheRightButtonExcludesThem) {
    ASSERT_EQ(resizeTable(doc_, 6, 3), 1);
    const int numbers = window_->workArea.x / 2;
    click(numbers, cellY(3));
    // A selected line reaches to the last column of the table or the last one visible, whichever
    // is further right, and it includes the title in column 0.
    EXPECT_TRUE(rangeIs(3, 0, 3, std::max(doc_->columnCount - 1, lastVisibleColumn(window_))));
    click(numbers, cellY(5), 1, pfShift);
    EXPECT_EQ(doc_->anchorLine, 3);
    EXPECT_EQ(doc_->extentLine, 5);
    // With a range, every selected line takes the opposite of the anchor line's flag.
    setLineFlag(doc_, 4, 0);
    click(numbers, cellY(1), 2);
    EXPECT_EQ(flags(), (std::vector<int16_t>{1, 1, 0, 0, 0}));
    // With a caret, the clicked line's flag flips.
    caretAt(1, 1);
    click(numbers, cellY(4), 2);
    EXPECT_EQ(flags(), (std::vector<int16_t>{1, 1, 0, 1, 0}));
    click(numbers, cellY(4), 2);
    EXPECT_EQ(getLineFlag(doc_, 4), 0);
    EXPECT_EQ(doc_->modified, 0) << "excluding lines is not a change to save";
}

TEST_F(TableEdit, InsertingAWholeLineMovesFlagsAndACellOnlyItsColumn) {
    ASSERT_EQ(resizeTable(doc_, 5, 3), 1);
    for (int32_t l = 1; l <= 4; ++l) {
        put(l, 1, std::to_string(l).c_str());
        put(l, 2, std::to_string(10 * l).c_str());
    }
    setLineFlag(doc_, 3, 0);
    caretAt(2, 1);
    EXPECT_EQ(command(48), 1);
    EXPECT_EQ(doc_->lineCount, 6);
    EXPECT_EQ(columnTexts(1), (std::vector<std::string>{"1", "", "2", "3", "4"}));
    EXPECT_EQ(columnTexts(2), (std::vector<std::string>{"10", "", "20", "30", "40"}));
    EXPECT_EQ(flags(), (std::vector<int16_t>{1, 1, 1, 0, 1})) << "the excluded line keeps its flag at its new place";
    EXPECT_EQ(doc_->modified, 1);
    EXPECT_TRUE(caretIn(2, 1, 0));

    caretAt(1, 2);
    // Command 54 pushes down the cells of column 2 alone. The table still grows by a line to hold
    // the last of them, which leaves column 1 with an empty cell at its end.
    EXPECT_EQ(command(54), 1);
    EXPECT_EQ(doc_->lineCount, 7);
    EXPECT_EQ(columnTexts(2), (std::vector<std::string>{"", "10", "", "20", "30", "40"}));
    EXPECT_EQ(columnTexts(1), (std::vector<std::string>{"1", "", "2", "3", "4", ""}));
    EXPECT_EQ(flags(), (std::vector<int16_t>{1, 1, 1, 0, 1, 1})) << "a cell inserted moves no flag";
}

TEST_F(TableEdit, DeletingAWholeLineMovesFlagsUpAndKeepsTheCount) {
    ASSERT_EQ(resizeTable(doc_, 5, 3), 1);
    for (int32_t l = 1; l <= 4; ++l) put(l, 1, std::to_string(l).c_str());
    setLineFlag(doc_, 3, 0);
    setLineFlag(doc_, 4, 0);
    caretAt(2, 1);
    EXPECT_EQ(command(49), 1);
    EXPECT_EQ(doc_->lineCount, 5);
    EXPECT_EQ(columnTexts(1), (std::vector<std::string>{"1", "3", "4", ""}));
    EXPECT_EQ(flags(), (std::vector<int16_t>{1, 0, 0, 1})) << "the last line comes back active";
    caretAt(1, 1);
    // Command 55 closes the gap within the caret's column. Flags belong to whole lines, so they
    // stay while the texts move up.
    EXPECT_EQ(command(55), 1);
    EXPECT_EQ(columnTexts(1), (std::vector<std::string>{"3", "4", "", ""}));
    EXPECT_EQ(flags(), (std::vector<int16_t>{1, 0, 0, 1}));
}

TEST_F(TableEdit, DeletingTheSecondYColumnMakesTheThirdTheSecond) {
    ASSERT_EQ(resizeTable(doc_, 3, 6), 1);
    types({2, 1, 1, 1, 7});
    for (int32_t c = 1; c <= 5; ++c) put(1, c, std::to_string(c).c_str());
    EXPECT_EQ(role(4), "1/3");
    caretAt(1, 3);
    // Command 52 deletes the caret's column. Columns 4 and 5 move left with their texts and types,
    // the data sets are numbered again, and an empty column at the end keeps columnCount at 6.
    EXPECT_EQ(command(52), 1);
    EXPECT_EQ(doc_->columnCount, 6);
    EXPECT_EQ(cell(1, 3), "4");
    EXPECT_EQ(cell(1, 4), "5");
    EXPECT_EQ(cell(1, 5), "");
    EXPECT_EQ(role(1), "2/1");
    EXPECT_EQ(role(2), "1/1");
    EXPECT_EQ(role(3), "1/2") << "the third Y column is now the second";
    EXPECT_EQ(role(4), "7/3") << "the right-side Y shares the numbering of its type";
    EXPECT_EQ(role(5), "0/0") << "the emptied last column has no type";
}

TEST_F(TableEdit, InsertingAColumnMovesRolesAndFormulasRight) {
    ASSERT_EQ(resizeTable(doc_, 3, 4), 1);
    types({2, 1, 1});
    // The formula in column 3 refers to column 2. A column inserted at 2 moves both, so the
    // formula ends up in column 4 and has to read S3.
    std::snprintf(doc_->columns[3].formula, kFormulaSize, "S2*2");
    put(1, 2, "a");
    caretAt(1, 2);
    EXPECT_EQ(command(51), 1);
    EXPECT_EQ(doc_->columnCount, 5);
    EXPECT_EQ(cell(1, 3), "a");
    EXPECT_EQ(role(2), "0/0");
    EXPECT_EQ(doc_->columns[2].formula[0], '\0');
    EXPECT_EQ(doc_->columns[2].precision, 2);
    EXPECT_EQ(role(3), "1/1");
    EXPECT_EQ(role(4), "1/2");
    EXPECT_STREQ(doc_->columns[4].formula, "S3*2") << "the reference follows its column";
}

TEST_F(TableEdit, ColumnEdgesDragInWholeLineHeightsAndNeverBelowTheWidestText) {
    ASSERT_EQ(resizeTable(doc_, 3, 4), 1);
    const int32_t lh = doc_->lineHeight;
    put(1, 1, "12345678901234");
    const int32_t text = textWidth(window_, "12345678901234", -1);
    const int32_t left = columnToPixel(window_, 1), width = columnWidth(1);
    const int32_t before2 = columnWidth(2);
    press(edgeX(1), 5);
    EXPECT_NE(window_->overrideCallback, nullptr);
    // Drags by two and a third line heights. The checks allow a line height of rounding either
    // way: with a line height of 16 and a width of 80, the pointer asks for 117, and 96, 112 or
    // 128 would pass.
    moveTo(left + width + 2 * lh + lh / 3, 5);
    release(left + width + 2 * lh + lh / 3, 5);
    EXPECT_EQ(window_->overrideCallback, nullptr);
    EXPECT_EQ(columnWidth(1) % lh, 0);
    EXPECT_GE(columnWidth(1), width + 2 * lh - lh);
    EXPECT_LE(columnWidth(1), width + 3 * lh);
    EXPECT_EQ(columnWidth(2), before2) << "the next column moves but keeps its width";
    // Far to the left: the widest text still fits.
    press(edgeX(1), 5);
    moveTo(left + 3, 5);
    release(left + 3, 5);
    EXPECT_GE(columnWidth(1), text + 5);
    EXPECT_GE(columnWidth(1), doc_->minColumnWidth);
    // Together with the lower bound this pins the width to the first step that holds the text: for
    // a text of 98 pixels and a line height of 16, at least 103 and below 119, so 112.
    EXPECT_LT(columnWidth(1), text + 5 + lh);
    EXPECT_EQ(doc_->modified, 0) << "a width is not a change to save";
}

TEST_F(TableEdit, AColumnEdgeNearTheWindowsEdgeDragsToItsMinimumWidth) {
    ASSERT_EQ(resizeTable(doc_, 3, 3), 1);
    put(1, 1, "12345678901234");
    const int32_t widest = textWidth(window_, "12345678901234", -1) + 5;
    const VyrRect &work = window_->workArea;
    // Column 1 starts 40 pixels before the data area's right end: its widest
    // text cannot fit there, so no width within the window is allowed.
    setColumnWidth(window_, 0, work.w - 40, 1);
    // With 40 pixels left, a width of 38 keeps the column's right edge inside the window, where
    // the mouse can still take hold of it. The two assertions below make sure this layout really
    // came about.
    setColumnWidth(window_, 1, 38, 1);
    ASSERT_LT(work.x + work.w - 1, columnToPixel(window_, 1) + widest);
    const int edge = edgeX(1);
    ASSERT_LT(edge, work.x + work.w);
    press(edge, 5);
    moveTo(edge - 20, 5);
    moveTo(edge + 30, 5);
    release(edge + 30, 5);
    EXPECT_GE(columnWidth(1), widest);
    EXPECT_EQ(columnWidth(1) % doc_->lineHeight, 0);
    // The larger of the column's own minimum and the document's is the result, although the
    // pointer moved both left and right of the edge.
    EXPECT_EQ(columnWidth(1), doc_->columns[1].minWidth > doc_->minColumnWidth ? doc_->columns[1].minWidth
                                                                                  : doc_->minColumnWidth);
}

TEST_F(TableEdit, TheFirstHeaderRowCyclesTypesAndFlipsSides) {
    ASSERT_EQ(resizeTable(doc_, 3, 4), 1);
    // A little to the right of the column's start, clear of the zone near its left edge where a
    // click flips the side instead of changing the type.
    const int mid = cellX(2) + doc_->twoDigitWidth;
    click(mid, 5);
    EXPECT_EQ(role(2), "1/1");
    click(mid, 5);
    EXPECT_EQ(role(2), "2/1");
    setColumnType(window_, 3, 2, 0);
    EXPECT_EQ(role(3), "2/2");
    // With the two clicks above, that makes seven from no type back to no type. Column 3 is then
    // the first column of type 2 and is renumbered from 2 to 1.
    for (int i = 0; i < 5; ++i) click(mid, 5);
    EXPECT_EQ(role(2), "0/0") << "after the lower deviation comes no type";
    EXPECT_EQ(role(3), "2/1") << "the other X column moved up";
    click(mid, 5);
    EXPECT_EQ(role(2), "1/1");
    // Near the left edge of a typed column: the side flips, the number stays.
    click(columnToPixel(window_, 2) + 5, 5);  // beyond the edge's reach
    EXPECT_EQ(role(2), "7/1");
    click(mid, 5, 2);
    EXPECT_EQ(role(2), "0/0");
    // The line titles never get a type.
    click(cellX(0) + doc_->twoDigitWidth, 5);
    EXPECT_EQ(role(0), "0/0");
    EXPECT_EQ(doc_->modified, 1);
}

TEST_F(TableEdit, TheSecondHeaderRowSelectsColumns) {
    ASSERT_EQ(resizeTable(doc_, 4, 5), 1);
    // One and a half line heights down is the middle of the second header row.
    const int y = doc_->lineHeight + doc_->lineHeight / 2;
    click(cellX(2), y);
    EXPECT_TRUE(rangeIs(0, 2, std::max(doc_->lineCount - 1, lastVisibleLine(window_)), 2));
    click(cellX(4), y, 1, pfShift);
    EXPECT_EQ(doc_->anchorColumn, 2);
    EXPECT_EQ(doc_->extentColumn, 4);
}

TEST_F(TableEdit, DeleteClearsTheRangeAndLeavesACaretAtItsAnchor) {
    ASSERT_EQ(resizeTable(doc_, 4, 4), 1);
    for (int32_t l = 1; l <= 3; ++l)
        for (int32_t c = 1; c <= 3; ++c) put(l, c, "v");
    // The anchor is the lower right corner, so clearing has to work with the corners in reverse
    // order. The caret afterwards goes to (3, 3), not to the upper left cell.
    range(3, 3, 2, 2);
    EXPECT_EQ(command(46), 1);
    EXPECT_EQ(columnTexts(2), (std::vector<std::string>{"v", "", ""}));
    EXPECT_EQ(columnTexts(3), (std::vector<std::string>{"v", "", ""}));
    EXPECT_EQ(columnTexts(1), (std::vector<std::string>{"v", "v", "v"}));
    EXPECT_TRUE(caretIn(3, 3, 0));
    EXPECT_EQ(doc_->modified, 1);
}

TEST_F(TableEdit, SelectAllFillsTheWindowAndDeselectClearsTheTypes) {
    types({2, 1});
    EXPECT_EQ(command(61), 1);
    EXPECT_TRUE(rangeIs(0, 0, lastVisibleLine(window_), lastVisibleColumn(window_)));
    // Selecting everything grows the table until the last visible cell exists, so the selection
    // never points outside the document.
    EXPECT_EQ(doc_->lineCount, lastVisibleLine(window_) + 1);
    EXPECT_EQ(doc_->columnCount, lastVisibleColumn(window_) + 1);
    EXPECT_EQ(command(62), 1);
    EXPECT_TRUE(caretIn(1, 1, 0)) << "from the corner cell the caret goes to cell (1, 1)";
    EXPECT_EQ(role(1), "0/0");
    EXPECT_EQ(role(2), "0/0");
}

TEST_F(TableEdit, MenuStatesFollowTheSelectionAndTheTitle) {
    struct Case {
        int16_t command;
        int32_t withCaret, withRange;
    } cases[] = {
        {27, 1, 1}, {28, 0, 0}, {29, 1, 1}, {32, 1, 0}, {43, 0, 1}, {44, 0, 1}, {46, 0, 1}, {48, 1, 0},
        {49, 1, 0}, {51, 1, 0}, {52, 1, 0}, {54, 1, 0}, {55, 1, 0}, {61, 1, 1}, {65, 1, 0}, {71, 1, 0},
        {73, 1, 0}, {74, 1, 1}, {123, 1, 1}, {133, 1, 1}, {23, 8, 8}, {41, 8, 8}, {79, 8, 8},
    };
    for (const Case &c : cases) {
        caretAt(1, 1);
        // The caret is set anew for every case because the range below replaces it.
        EXPECT_EQ(state(c.command), c.withCaret) << c.command;
        range(1, 1, 2, 2);
        EXPECT_EQ(state(c.command), c.withRange) << c.command;
    }
    doc_->titled = 1;
    EXPECT_EQ(state(28), 1);
    // The bar shows them: Save enabled now, Cut disabled with a caret.
    caretAt(1, 1);
    // Brings the menu bar up to date before its items are read.
    vyrWinUpdateMenu(window_);
    EXPECT_TRUE(pfMenuItemEnabled(window_->frameWindow, 28));
    EXPECT_FALSE(pfMenuItemEnabled(window_->frameWindow, 43));
}

TEST_F(TableEdit, TheWorksheetHasItsOwnMenuAndPassesOtherCommandsOn) {
    for (int id : {23, 27, 43, 48, 54, 64, 74, 120, 133, 140, 148}) EXPECT_TRUE(pfMenuItemExists(window_->frameWindow, id)) << id;
    for (int id : {30, 34, 57, 79, 90, 108, 121, 138}) EXPECT_FALSE(pfMenuItemExists(window_->frameWindow, id)) << id;
    EXPECT_EQ(window_->windowMenuBase, 140);
    // Called directly to see its own answer: 0 for a command it leaves to others, 1 for one it has
    // carried out.
    EXPECT_EQ(tableCommand(window_, 41), 0);
    EXPECT_EQ(tableCommand(window_, 79), 0);
    EXPECT_EQ(tableCommand(window_, 62), 1);
    EXPECT_EQ(window_->helpPanel, 10007);
    EXPECT_EQ(window_->helpIdCallback, wintest::deskHelpIds) << "the desk's table of command panels";
    // A chosen item reaches the worksheet through the layer.
    put(1, 1, "gone");
    range(1, 1, 1, 1);
    pfMenuItemTrigger(window_->frameWindow, 46);
    EXPECT_EQ(cell(1, 1), "");
}

TEST_F(TableEdit, DroppedTablesAreAcceptedWhateverTheCaseOfTheirExtension) {
    struct Case {
        const char *path;
        intptr_t accepted;
    } cases[] = {
        {"/data/a.csv", 1}, {"/data/b.TXT", 1}, {"/data/c.Dif", 1}, {"/data/d.xls", 1}, {"/data/e.WK1", 1},
        {"/data/noextension", 1}, {"/data/f.zgf", 0}, {"/data/g.ztf", 0}, {"/data/h.bmp", 0},
    };
    for (const Case &c : cases) {
        PfDropInfo info;
        info.paths.push_back(c.path);
        info.modifiers = 0;
        EXPECT_EQ(pfSimulateDrag(window_->clientWindow, info, false), c.accepted) << c.path;
    }
}

TEST_F(TableEdit, TheMacroEndClearsTheScriptMarkAndDestroyingFreesTheDocument) {
    doc_->openedByScript = 1;
    vyrWinSendEvent(window_, evMacroEnd, 0, 0);
    EXPECT_EQ(doc_->openedByScript, 0);
    doc_->modified = 0;
    EXPECT_EQ(command(27), 1);
    // The window and its document are gone after command 27, so the check counts windows of the
    // class and no longer touches window_ or doc_.
    EXPECT_EQ(vyrWinCount(1, kTableWindowClass, 0), 0);
}

}  // namespace

namespace {

using wintest::TableWindow;

class TableKeys : public TableWindow {};

TEST_F(TableKeys, TabBacktabAndThePageKeysMoveTheCaretAndEscapeChangesNothing) {
    ASSERT_EQ(resizeTable(doc_, 4, 4), 1);
    setTableSelection(window_, 1, 2, 1, 2, -2, 1, 1, 1);
    key(PfKey::BackTab, pfShift);
    EXPECT_EQ(doc_->anchorColumn, 1);
    key(PfKey::Tab);
    EXPECT_EQ(doc_->anchorColumn, 2);
    const int32_t page = visibleLineCount(window_);
    ASSERT_GT(page, 1);
    key(PfKey::PageDown);
    EXPECT_EQ(doc_->anchorLine, 1 + page) << "past the end the table grows";
    EXPECT_GE(doc_->lineCount, 2 + page);
    key(PfKey::PageUp);
    EXPECT_EQ(doc_->anchorLine, 1);
    key(PfKey::PageUp);
    EXPECT_EQ(doc_->anchorLine, 0) << "above line 0 the caret stays in line 0";
    key(PfKey::Escape);
    key(PfKey::F5);
    EXPECT_EQ(doc_->modified, 0);
    EXPECT_EQ(doc_->editPos, 0);
}

TEST_F(TableKeys, TheCaretBlinksOnlyWhileTheWindowIsActiveAndOtherFilesAreRefused) {
    // The caret must be blinking to begin with, or the 0 after deactivation would prove nothing.
    ASSERT_EQ(doc_->caretBlinking, 1);
    vyrWinSendEvent(window_, evActivate, 0, 0);
    EXPECT_EQ(doc_->caretBlinking, 0);
    vyrWinSendEvent(window_, evActivate, 1, 0);
    EXPECT_EQ(doc_->caretBlinking, 1);
    EXPECT_EQ(vyrWinSendEvent(window_, evSize, 0, 0), 0);
    struct Case {
        intptr_t type, accepted;
    } cases[] = {{0, 1}, {8, 0}, {9, 1}, {10, 1}, {11, 0}, {13, 0}, {14, 1}, {15, 0}, {16, 1}, {20, 1}, {21, 0}};
    for (const Case &c : cases) EXPECT_EQ(vyrWinSendEvent(window_, evDragOver, c.type, 0), c.accepted) << c.type;
}

TEST_F(TableKeys, ARightClickInTheCornerClearsTheTypesOfTheSelectedColumnsOnly) {
    ASSERT_EQ(resizeTable(doc_, 4, 5), 1);
    for (int32_t c = 1; c <= 3; ++c) setColumnType(window_, c, 1, 0);
    // The range covers columns 2 and 3, leaving column 1 outside as the one that must keep its
    // type and number.
    setTableSelection(window_, 1, 2, 2, 3, -1, 1, 1, 1);
    click(2, 2, 2);
    EXPECT_EQ(doc_->columns[1].type, 1);
    EXPECT_EQ(doc_->columns[2].type, 0);
    EXPECT_EQ(doc_->columns[3].type, 0);
    EXPECT_EQ(doc_->columns[1].dataSet, 1);
}

TEST_F(TableKeys, AShiftedClickExtendsTheSelectionAndOnTheAnchorLeavesACaret) {
    ASSERT_EQ(resizeTable(doc_, 4, 5), 1);
    put(1, 1, "abc");
    setTableSelection(window_, 1, 1, 1, 1, 0, 1, 1, 1);
    clickCell(2, 3, pfShift);
    EXPECT_EQ(doc_->editPos, -1);
    EXPECT_EQ(doc_->anchorLine, 1);
    EXPECT_EQ(doc_->anchorColumn, 1);
    EXPECT_EQ(doc_->extentLine, 2);
    EXPECT_EQ(doc_->extentColumn, 3);
    // The extent returns to the anchor cell, so the range collapses into a caret at offset 3,
    // behind "abc", and not at the offset 0 it started from.
    clickCell(1, 1, pfShift);
    EXPECT_EQ(doc_->editPos, 3) << "a caret at the end of the anchor's text";
    EXPECT_EQ(doc_->extentColumn, 1);
}

}  // namespace
