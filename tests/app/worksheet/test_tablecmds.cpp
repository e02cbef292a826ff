// The smaller worksheet commands: fill series, transpose, convert, and the
// titles, options and sort panels driven as a user would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/worksheet/sort.h"
#include "app/worksheet/tablecmds.h"
#include "layer/core/vyraccess.h"
#include "layer/core/vyrform.h"
#include "platform/pf_form.h"
#include "tests/app/worksheet/test_tablewin_fixture.h"

namespace {

using wintest::TableWindow;

class TableCmds : public TableWindow {
protected:
    std::vector<std::string> columnTexts(int32_t column, int32_t lines) const {
        std::vector<std::string> v;
        for (int32_t l = 1; l <= lines; ++l) v.push_back(cell(l, column));
        return v;
    }
};

VyrForm *top() { return vyrFormStackAt(0); }

struct FillCase {
    double start, end, step;
    std::vector<std::string> want;
};

TEST_F(TableCmds, FillSeriesRisesOrFallsWhateverTheStepsSign) {
    // With start 10, end 0 and step 3 the values are 10, 7, 4 and 1; the next, -2, lies past the
    // end and is not written. The direction comes from start and end, so a step of -3 gives the
    // same.
    const FillCase cases[] = {
        {10, 0, 3, {"10", "7", "4", "1", ""}},
        {10, 0, -3, {"10", "7", "4", "1", ""}},
        {0, 3, 0, {"0", "1", "2", "3", ""}},  // a step of 0 is 1
        {1, 2, 0.5, {"1", "1.5", "2", ""}},
    };
    for (const FillCase &c : cases) {
        // Cutting the table to its corner cell drops the values of the case before, which would
        // otherwise stand below a shorter series.
        ASSERT_EQ(resizeTable(doc_, 1, 1), 1);
        caretAt(1, 2);
        FillSeriesSettings s;
        s.numbers = 1;
        s.start = c.start;
        s.end = c.end;
        s.step = c.step;
        // One digit is the most that is written, not a fixed number: 1.5 keeps its digit, while 10
        // comes out without a trailing zero.
        s.digits = 1;
        s.decimalPoint = 1;
        fillSeries(window_, s);
        EXPECT_EQ(columnTexts(2, static_cast<int32_t>(c.want.size())), c.want) << c.start << " " << c.step;
        EXPECT_EQ(doc_->modified, 1);
    }
}

TEST_F(TableCmds, FillSeriesWritesTheDecimalCommaUnlessThePointIsChosen) {
    caretAt(1, 1);
    FillSeriesSettings s;
    s.numbers = 1;
    s.start = 0.5;
    // Start and end are equal, so the series is the single value 0.5. decimalPoint is left unset,
    // which selects the comma.
    s.end = 0.5;
    s.digits = 1;
    fillSeries(window_, s);
    EXPECT_EQ(cell(1, 1), "0,5");
}

TEST_F(TableCmds, FillSeriesListWritesTheTwelveEntries) {
    caretAt(1, 3);
    FillSeriesSettings s;  // the list
    fillSeries(window_, s);
    EXPECT_EQ(cell(1, 3), "January");
    EXPECT_EQ(cell(12, 3), "December");
    EXPECT_EQ(cell(13, 3), "");
}

TEST_F(TableCmds, TransposeThreeByFive) {
    ASSERT_EQ(resizeTable(doc_, 3, 5), 1);
    put(1, 4, "x");
    put(2, 1, "y");
    put(0, 3, "title");
    // A column type and a selected range are set up so that the checks below can see both go: the
    // types return to 0 and the range becomes a caret.
    setColumnType(window_, 2, 1, 0);
    range(1, 1, 2, 4);
    transposeTable(window_);
    EXPECT_EQ(doc_->lineCount, 5);
    EXPECT_EQ(doc_->columnCount, 3);
    EXPECT_EQ(cell(4, 1), "x");
    EXPECT_EQ(cell(1, 2), "y");
    EXPECT_EQ(cell(3, 0), "title");
    EXPECT_EQ(cell(1, 4), "");
    for (int32_t c = 0; c < doc_->columnCount; ++c) EXPECT_EQ(doc_->columns[c].type, 0) << c;
    EXPECT_NE(doc_->editPos, -1) << "the selection became a caret";
    EXPECT_EQ(doc_->modified, 1);
}

TEST_F(TableCmds, TransposeOfATallTableNeedsNoSquare) {
    // 300,000 x 3 would be 9e10 cells as a square; the table refuses that size.
    ASSERT_EQ(resizeTable(doc_, 300000, 3), 1);
    put(299999, 2, "last");
    transposeTable(window_);
    EXPECT_EQ(doc_->lineCount, 3);
    EXPECT_EQ(doc_->columnCount, 300000);
    EXPECT_EQ(cell(2, 299999), "last");
    EXPECT_TRUE(wintest::boxes().empty());
}

TEST_F(TableCmds, ConvertWithACaretRewritesEveryNumericDataCell) {
    put(0, 1, "3.14159");
    put(1, 0, "2.71828");
    put(1, 1, "1.23456");
    put(2, 1, "abc");
    put(3, 2, "7");
    caretAt(1, 1);
    convertCells(window_, ConvertSettings{});
    EXPECT_EQ(cell(1, 1), "1.23");
    EXPECT_EQ(cell(3, 2), "7.00");
    EXPECT_EQ(cell(2, 1), "abc");
    EXPECT_EQ(cell(0, 1), "3.14159");
    EXPECT_EQ(cell(1, 0), "2.71828");
}

TEST_F(TableCmds, ConvertOfARangeTouchesOnlyTheRange) {
    put(1, 1, "1.25");
    put(1, 2, "1.25");
    range(1, 1, 1, 1);
    ConvertSettings s;
    s.digits = 1;
    s.comma = 1;
    convertCells(window_, s);
    // 1.25 is exact in binary and so a true tie; the expected 1,3 rounds it away from zero, where
    // rounding ties to even would give 1,2.
    EXPECT_EQ(cell(1, 1), "1,3");
    EXPECT_EQ(cell(1, 2), "1.25");
}

void typeTitles(void *) {
    // The second title is left untouched, so the test can see that confirming keeps it. Click 10
    // confirms this panel, click 9 below cancels it.
    vyrObjSetText(top(), 3, "First");
    vyrObjSetText(top(), 5, "Third");
    pfTestPostClick(top()->clientWindow, 10);
}
void cancelPanel(void *) { pfTestPostClick(top()->clientWindow, 9); }

TEST_F(TableCmds, TitlesPanelStoresTheTitlesOnlyWhenConfirmed) {
    std::snprintf(doc_->titles[1], kTableTitleSize, "%s", "Second");
    // The click has to be queued before the command is called, because the command returns when
    // its panel has closed.
    pfTestPostCall(cancelPanel, nullptr);
    titlesCmd(window_);
    EXPECT_STREQ(doc_->titles[0], "");
    EXPECT_EQ(doc_->modified, 0);
    pfTestPostCall(typeTitles, nullptr);
    titlesCmd(window_);
    EXPECT_STREQ(doc_->titles[0], "First");
    EXPECT_STREQ(doc_->titles[1], "Second");
    EXPECT_STREQ(doc_->titles[2], "Third");
    EXPECT_EQ(doc_->modified, 1);
}

std::string g_used;
void editOptions(void *) {
    char buffer[200];
    vyrObjGetText(top(), 2, buffer, sizeof buffer);
    g_used = buffer;
    vyrObjSetText(top(), 5, "Measured on Monday");
    vyrObjSetText(top(), 9, "n/a");
    vyrObjSelect(top(), 7, 1);
    pfTestPostClick(top()->clientWindow, 10);
}

TEST_F(TableCmds, OptionsPanelCountsUsedColumnsAndStoresMarkerAndDescription) {
    put(1, 1, "5");  // with its automatic titles: columns 0 and 1, lines 0 and 1
    put(3, 1, "6");
    pfTestPostCall(editOptions, nullptr);
    tableOptionsCmd(window_);
    EXPECT_EQ(g_used, "2 columns and 3 lines hold data.");
    EXPECT_STREQ(doc_->missingMarker, "n/a");
    EXPECT_EQ(doc_->missingInUse, 1);
    // 18 characters and the terminating zero.
    ASSERT_EQ(doc_->description.count, 19);
    EXPECT_STREQ(static_cast<const char *>(doc_->description.data), "Measured on Monday");
    EXPECT_EQ(doc_->modified, 1);
}

TEST_F(TableCmds, OptionsPanelUsesTheSingularForOne) {
    doc_->modified = 0;
    // setDocCell adds no automatic titles, so the corner stays the one used cell and both counts
    // are 1.
    ASSERT_EQ(setDocCell(doc_, 0, 0, ""), 1);
    ASSERT_EQ(setDocCell(doc_, 0, 0, "x"), 1);
    pfTestPostCall(editOptions, nullptr);
    tableOptionsCmd(window_);
    EXPECT_EQ(g_used, "1 column and 1 line hold data.");
}

void chooseDescendingTextColumn3(void *) {
    vyrObjSelect(top(), 5, 1);
    vyrObjSelect(top(), 8, 1);
    vyrObjSetInt(top(), 9, 3);
    pfTestPostClick(top()->clientWindow, 10);
}

TEST_F(TableCmds, SortPanelReturnsWhatWasChosen) {
    // All three start at 1, so the 0, 0 and 3 checked below must have come from the panel.
    int16_t numeric = 1, ascending = 1;
    int32_t column = 1;
    pfTestPostCall(chooseDescendingTextColumn3, nullptr);
    ASSERT_EQ(sortPanel(&numeric, &ascending, &column), 1);
    EXPECT_EQ(numeric, 0);
    EXPECT_EQ(ascending, 0);
    EXPECT_EQ(column, 3);
}

std::vector<int> g_enabled;
void lookAtFillPanel(void *) {
    g_enabled.push_back(pfCtlEnabled(top()->clientWindow, 5) ? 1 : 0);
    pfTestPostClick(top()->clientWindow, 3);
    // The second step is posted after the click so that the panel handles the click first; reading
    // the state at once could still give the old one.
    pfTestPostCall(
        [](void *) {
            g_enabled.push_back(pfCtlEnabled(top()->clientWindow, 5) ? 1 : 0);
            vyrObjSetText(top(), 5, "10");
            vyrObjSetText(top(), 6, "0");
            vyrObjSetText(top(), 7, "3");
            pfTestPostClick(top()->clientWindow, 13);
        },
        nullptr);
}

TEST_F(TableCmds, FillPanelEnablesTheNumbersOnlyForNumbers) {
    // The panel's settings are a global that outlasts the command, so they are put back to their
    // defaults before and after the test.
    fillSeriesSettings = FillSeriesSettings{};
    caretAt(1, 1);
    g_enabled.clear();
    pfTestPostCall(lookAtFillPanel, nullptr);
    fillSeriesCmd(window_);
    EXPECT_EQ(g_enabled, (std::vector<int>{0, 1}));
    EXPECT_EQ(columnTexts(1, 5), (std::vector<std::string>{"10", "7", "4", "1", ""}));
    EXPECT_EQ(fillSeriesSettings.numbers, 1);
    fillSeriesSettings = FillSeriesSettings{};
}

// The histogram panel shows six digits; a field the user leaves alone keeps
// the exact value, a field the user types in takes what was typed.
void confirmPanel(void *) { pfTestPostClick(top()->clientWindow, 8); }
void typeWidth(void *) {
    vyrObjSetText(top(), 5, "2.5");
    pfTestPostClick(top()->clientWindow, 8);
}

TEST_F(TableCmds, HistogramPanelKeepsTheValuesTheUserLeftAlone) {
    // Both values have more digits than the panel shows: read back from the field, 15.6216 would
    // not equal the centre.
    const double exactCentre = 15.621618663409235, exactWidth = 136.05742026668165;
    double centre = exactCentre, width = exactWidth;
    int32_t classes = 5;
    pfTestPostCall(confirmPanel, nullptr);
    ASSERT_EQ(histogramPanel(&centre, &width, &classes), 1);
    EXPECT_EQ(centre, exactCentre);
    EXPECT_EQ(width, exactWidth);
    EXPECT_EQ(classes, 5);

    pfTestPostCall(typeWidth, nullptr);
    ASSERT_EQ(histogramPanel(&centre, &width, &classes), 1);
    EXPECT_EQ(centre, exactCentre);
    EXPECT_EQ(width, 2.5);
}

}  // namespace
