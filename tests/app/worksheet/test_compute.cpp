// Column computation: order across passes, columns that cannot be computed,
// per-line alerts, floating-point faults, the number format and the
// renumbering of column references.
#include <gtest/gtest.h>

#include <cfenv>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "app/worksheet/compute.h"
#include "app/worksheet/formula.h"
#include "app/worksheet/tabledoc.h"
#include "tests/app/worksheet/test_tabledoc_fixture.h"

namespace {

using tabletest::answer;
using tabletest::boxes;

// With the texts of the formula language and without automatic titles.
class Sheet : public tabletest::Table {
protected:
    // gtest constructs the fixture before it calls SetUp, so these choices are in place by then,
    // and a derived fixture such as SheetTitled can still change them in its own constructor.
    Sheet() {
        texts_ = "formula";
        autoTitles_ = 0;
    }
    void fillColumn(int32_t column, const std::vector<const char *> &texts) {
        for (size_t i = 0; i < texts.size(); ++i) put(static_cast<int32_t>(i + 1), column, texts[i]);
    }
    // Writes the field directly, past the editor's check, so that a test can store a formula that
    // does not compile. strncpy adds no terminator when the text fills the room, hence the
    // explicit one.
    void formula(int32_t column, const char *text) {
        std::strncpy(doc_->columns[column].formula, text, kFormulaSize - 1);
        doc_->columns[column].formula[kFormulaSize - 1] = '\0';
    }
};

using Strings = std::vector<std::string>;

TEST_F(Sheet, ColumnsFollowTheirReferencesAcrossPasses) {
    size(4, 5);
    fillColumn(1, {"1", "2", "3"});
    formula(2, "S3*2");   // waits for column 3: second pass
    formula(3, "S1+1");   // first pass
    formula(4, "S2+S3");  // second pass, after column 2 in the same pass
    const ComputeOutcome outcome = computeColumns(&window_);
    EXPECT_EQ(outcome.faulted, 0);
    EXPECT_EQ(outcome.firstNotDone, 0);
    // Column 2 finds column 3 not done in the first pass and waits, and so does column 4, which
    // needs both. The second pass computes 2 and then 4.
    EXPECT_EQ(outcome.passes, 3);  // the third finds every column done
    EXPECT_EQ(column(3), (Strings{"2.00", "3.00", "4.00"}));
    EXPECT_EQ(column(2), (Strings{"4.00", "6.00", "8.00"}));
    EXPECT_EQ(column(4), (Strings{"6.00", "9.00", "12.00"}));
    EXPECT_EQ(column(1), (Strings{"1", "2", "3"}));
    EXPECT_TRUE(boxes().empty());
}

// A column that reads itself is never ready, so its old cells stay, while column 3, which does not
// depend on it, is still computed. The caret position 5 is the length of "Speed".
TEST_F(Sheet, ASelfReferenceLeavesItsColumnAndPointsAtIt) {
    size(3, 4);
    fillColumn(1, {"1", "2"});
    fillColumn(2, {"old", "old"});
    put(0, 2, "Speed");
    formula(2, "S2+1");
    formula(3, "S1*10");
    computeCmd(&window_);
    EXPECT_EQ(column(2), (Strings{"old", "old"}));
    EXPECT_EQ(column(3), (Strings{"10.00", "20.00"}));
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_TRUE(shown("could not be computed"));
    // The text caret stands at the end of the column's title.
    EXPECT_EQ(doc_->anchorLine, 0);
    EXPECT_EQ(doc_->anchorColumn, 2);
    EXPECT_EQ(doc_->editPos, 5);
}

TEST_F(Sheet, AColumnThatCannotBeComputedCollapsesTheRangeButKeepsTheColumnTypes) {
    size(3, 4);
    fillColumn(1, {"1", "2"});
    put(0, 3, "Twice");
    setColumnRoleFields(doc_, 1, 1, kColumnX, 0);
    setColumnRoleFields(doc_, 2, 1, kColumnY, 1);
    formula(2, "S1*2");
    // With columns 0 to 3 there is no column 9, so this formula can never be computed and makes
    // the command move the caret.
    formula(3, "S9");
    setTableSelection(&window_, 1, 1, 2, 3, -1, 1, 1, 1);
    // An edit position of -1 stands for a selected range of cells, not a text caret. It must be
    // set here for the collapse below to prove anything.
    ASSERT_EQ(doc_->editPos, -1);
    computeCmd(&window_);
    EXPECT_TRUE(shown("could not be computed"));
    EXPECT_EQ(column(2), (Strings{"2.00", "4.00"}));
    EXPECT_EQ(doc_->editPos, 5);
    EXPECT_EQ(doc_->anchorLine, 0);
    EXPECT_EQ(doc_->anchorColumn, 3);
    EXPECT_EQ(doc_->extentLine, 0);
    EXPECT_EQ(doc_->extentColumn, 3);
    EXPECT_EQ(doc_->columns[1].type, kColumnX);
    EXPECT_EQ(doc_->columns[1].dataSet, 1);
    EXPECT_EQ(doc_->columns[2].type, kColumnY);
    // Just the lowest bit of side is compared; the other bits are of no concern here.
    EXPECT_EQ(doc_->columns[2].side & 1, 1);
}

// firstNotDone is the lowest column left over. LINE needs no other column, so column 2 succeeds
// there and column 3 is the first to fail, whereas in the cycle both wait and 2 is reported. None
// of this counts as a floating-point fault.
TEST_F(Sheet, ColumnsThatCanNeverBeComputed) {
    struct Case {
        const char *formula2;
        const char *formula3;
    } cases[] = {
        {"S3", "S2"},     // a cycle
        {"S9", ""},       // a missing column
        {"S1+", ""},      // does not compile
        {"S0", ""},       // the line titles
        {"MEAN", ""},     // fit mode only
        {"LINE", "S3"},   // column 3 refers to itself
    };
    for (const Case &c : cases) {
        size(3, 4);
        fillColumn(1, {"1", "2"});
        formula(2, c.formula2);
        formula(3, c.formula3);
        const ComputeOutcome outcome = computeColumns(&window_);
        const int32_t expected = std::string(c.formula2) == "LINE" ? 3 : 2;
        EXPECT_EQ(outcome.firstNotDone, expected) << c.formula2 << " / " << c.formula3;
        EXPECT_EQ(outcome.faulted, 0);
        // The formulas are emptied so that the next case does not start with those of this one.
        formula(2, "");
        formula(3, "");
    }
}

TEST_F(Sheet, AnEmptyCellGivesABlankWithoutAMessage) {
    size(4, 3);
    fillColumn(1, {"2", "", "x4"});
    fillColumn(2, {"old", "old", "old"});
    formula(2, "S1*S1");
    computeCmd(&window_);
    EXPECT_EQ(column(2), (Strings{"4.00", " ", " "}));
    EXPECT_TRUE(boxes().empty());
}

// A line without a value gets a blank, which titles nothing: the lines below
// the data stay untitled and the column gets its title from its numbers.
class SheetTitled : public Sheet {
protected:
    SheetTitled() { autoTitles_ = 1; }
};

TEST_F(SheetTitled, BlanksForLinesWithoutValuesTitleNothing) {
    size(8, 3);
    fillColumn(1, {"0", "1", "2"});
    formula(2, "1/S1");
    answer() = 1;  // go on past the division by zero
    computeCmd(&window_);
    EXPECT_EQ(column(2), (Strings{" ", "1.00", "0.50", " ", " ", " ", " "}));
    for (int32_t line : {1, 4, 5, 6, 7}) EXPECT_EQ(cell(line, 0), "") << line;
    EXPECT_NE(cell(2, 0), "") << "a line given a number is titled";
    EXPECT_NE(cell(0, 2), "");
}

class SheetAlert : public Sheet, public ::testing::WithParamInterface<int> {};

TEST_P(SheetAlert, DivisionByZeroAsksWhetherToGoOn) {
    answer() = GetParam();
    size(7, 3);
    fillColumn(1, {"1", "2", "4", "5", "0", "6"});
    fillColumn(2, {"old", "old", "old", "old", "old", "old"});
    formula(2, "1/S1");
    computeColumns(&window_);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, "Division by zero in column 2, line 5.");
    EXPECT_GE(boxes()[0].buttons.size(), 2u);
    if (GetParam() == 0)  // the first button stops the column
        EXPECT_EQ(column(2), (Strings{"1.00", "0.50", "0.25", "0.20", "old", "old"}));
    else
        EXPECT_EQ(column(2), (Strings{"1.00", "0.50", "0.25", "0.20", " ", "0.17"}));
}

INSTANTIATE_TEST_SUITE_P(Answers, SheetAlert, ::testing::Values(0, 1));

// What the alert box does on its way (drawing, layout) may leave exception
// flags behind; they are not a fault of the next line's formula.
int answerLeavingFlags(const std::string &title, const std::string &text, const std::vector<std::string> &buttons,
                       int def) {
    // volatile makes the arithmetic happen at run time, where it sets the flags: squaring 1e-300
    // underflows, and 1/0 raises the division flag. The box is then recorded like any other.
    volatile double tiny = 1e-300;
    tiny = tiny * tiny;
    volatile double zero = 0;
    zero = 1 / zero;
    return tabletest::recordBox(title, text, buttons, def);
}

TEST_F(Sheet, FlagsLeftByAnAlertAreNotTakenForAFault) {
    pfSetMessageBoxHook(answerLeavingFlags);
    answer() = 1;
    size(4, 4);
    fillColumn(1, {"0", "2", "4"});
    formula(2, "1/S1");
    formula(3, "S1");
    const ComputeOutcome outcome = computeColumns(&window_);
    EXPECT_EQ(outcome.faulted, 0);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(column(2), (Strings{" ", "0.50", "0.25"}));
    EXPECT_EQ(column(3), (Strings{"0.00", "2.00", "4.00"}));
}

TEST_F(Sheet, DomainAlertsNameColumnAndLine) {
    size(3, 4);
    fillColumn(1, {"4", "-1"});
    formula(2, "SQRT(S1)");
    formula(3, "LOG(S1+1)");
    answer() = 1;
    computeColumns(&window_);
    ASSERT_EQ(boxes().size(), 2u);
    EXPECT_EQ(boxes()[0].text, "Square root of a negative number in column 2, line 2.");
    EXPECT_EQ(boxes()[1].text, "Logarithm of a number not greater than 0 in column 3, line 2.");
    EXPECT_EQ(column(2), (Strings{"2.00", " "}));
    EXPECT_EQ(column(3), (Strings{"0.70", " "}));
}

struct FaultCase {
    const char *formula;
    const char *bad;  // S1 on line 3
};

// Lets gtest print a failing parameter as "EXP(S1) of 1000" instead of its raw bytes.
std::ostream &operator<<(std::ostream &os, const FaultCase &c) { return os << c.formula << " of " << c.bad; }

class SheetFault : public Sheet, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(SheetFault, StopsTheCommandAndKeepsWhatWasComputed) {
    const FaultCase &c = GetParam();
    size(5, 4);
    fillColumn(1, {"0,5", "1", c.bad, "0,25"});
    fillColumn(2, {"old", "old", "old", "old"});
    fillColumn(3, {"old", "old", "old", "old"});
    formula(2, c.formula);
    formula(3, "S1");
    computeCmd(&window_);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_TRUE(shown("floating-point error"));
    const Strings col2 = column(2);
    EXPECT_NE(col2[0], "old");
    EXPECT_NE(col2[1], "old");
    EXPECT_EQ(col2[2], "old");
    EXPECT_EQ(col2[3], "old");
    // The command ended: the next column was never reached.
    EXPECT_EQ(column(3), (Strings{"old", "old", "old", "old"}));
    // Flags left set would be blamed on whatever is computed next, so the command has to end with
    // them cleared.
    EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW), 0);
}

// The cases reach the fault in different ways: overflow (EXP of 1000, 200!, 1e300 cubed, 1e200
// squared), underflow (EXP of -1000) and arguments outside -1 to 1 (ASIN, ACOS). 1.8e308 is itself
// beyond the largest double, about 1.797e308.
INSTANTIATE_TEST_SUITE_P(Faults, SheetFault,
                         ::testing::Values(FaultCase{"EXP(S1)", "1000"}, FaultCase{"EXP(0-S1)", "1000"},
                                           FaultCase{"ASIN(S1)", "2"}, FaultCase{"ACOS(0-S1)", "3"},
                                           FaultCase{"FAC(S1)", "200"}, FaultCase{"S1^3", "1e300"},
                                           FaultCase{"S1*S1", "1e200"},
                                           FaultCase{"S1*1", "1.8e308"}));

TEST_F(Sheet, ComputeColumnAloneRecoversFromAFault) {
    size(4, 3);
    fillColumn(1, {"1", "1000", "2"});
    formula(2, "EXP(S1)");
    computeColumn(&window_, 2);
    EXPECT_TRUE(shown("floating-point error"));
    EXPECT_EQ(column(2), (Strings{"2.72", "", ""}));
}

// With no decimals, 1000000 is still written plainly because it is not above the limit, while
// 2000000 is and becomes 2E+06.
TEST_F(Sheet, PrecisionOfTheColumn) {
    size(3, 4);
    fillColumn(1, {"1", "2"});
    formula(2, "S1/3");
    doc_->columns[2].precision = 4;
    formula(3, "S1*1000000");
    doc_->columns[3].precision = 0;
    computeColumns(&window_);
    EXPECT_EQ(column(2), (Strings{"0.3333", "0.6667"}));
    EXPECT_EQ(column(3), (Strings{"1000000", "2E+06"}));
}

struct FormatCase {
    double value;
    int16_t precision;
    const char *text;
};

// Exponent form is used above 1e6 and, for values other than 0, below 1e-7, in both cases by
// magnitude. Ties go to the even digit, so 2.5 gives "2" and 3.5 gives "4". The precision is held
// between 0 and 14, which is why -1 acts like 0.
TEST(ComputeFormat, ThresholdsAndPrecision) {
    const FormatCase cases[] = {
        {3.14159, 2, "3.14"},
        {1234567.0, 2, "1.23E+06"},
        {0.00000001, 2, "1.00E-08"},
        {0, 2, "0.00"},
        {1000000, 2, "1000000.00"},  // not above 1e6
        {1000000.5, 1, "1.0E+06"},
        {-1234567.0, 3, "-1.235E+06"},
        {1e-7, 2, "0.00"},  // not below 1e-7
        {9.99e-8, 2, "9.99E-08"},
        {-2.5e-9, 1, "-2.5E-09"},
        {2.5, 0, "2"},
        {3.5, 0, "4"},
        {1.0 / 3, 14, "0.33333333333333"},
        {1e300, 2, "1.00E+300"},
        {42, 20, "42.00000000000000"},  // at most 14 digits
        {42, -1, "42"},
    };
    for (const FormatCase &c : cases) {
        char text[kComputeTextSize];
        formatComputedValue(text, c.value, c.precision);
        EXPECT_STREQ(text, c.text) << c.value << " precision " << c.precision;
    }
}

// Deleting a column moves the formulas with their columns but leaves their text alone, so the
// renumbering has to follow as a second call. Its last argument is 0 for a deletion and 1 for an
// insertion.
TEST_F(Sheet, RenumberingFollowsADeletedColumn) {
    size(2, 6);
    formula(4, "S3+S1");
    formula(5, "C3+s5");
    ASSERT_EQ(tableDeleteColumn(doc_, 2), 1);
    renumberColumnReferences(doc_, 2, 0);
    EXPECT_STREQ(doc_->columns[3].formula, "S2+S1");
    EXPECT_STREQ(doc_->columns[4].formula, "C3+s4");  // "C" references are not renumbered
    EXPECT_TRUE(boxes().empty());
}

TEST_F(Sheet, RenumberingFollowsAnInsertedColumn) {
    size(2, 5);
    formula(2, "S1");
    formula(3, "C3*SQRT(s10)+ASIN(S2)/S1");
    formula(4, "S0+S99999999+S1");
    ASSERT_EQ(tableInsertColumn(doc_, 1), 1);
    renumberColumnReferences(doc_, 1, 1);
    // References from the inserted column's number upwards grow by one. The S in SQRT and ASIN is
    // part of a name and not taken for a reference, and a lower-case s keeps its case.
    EXPECT_STREQ(doc_->columns[3].formula, "S2");
    EXPECT_STREQ(doc_->columns[4].formula, "C3*SQRT(s11)+ASIN(S3)/S2");
    // "S0" stays broken; a number no column can have stays as written.
    EXPECT_STREQ(doc_->columns[5].formula, "S0+S99999999+S2");
    // Columns below the insertion keep their references.
    renumberColumnReferences(doc_, 3, 1);
    EXPECT_STREQ(doc_->columns[3].formula, "S2");
    EXPECT_STREQ(doc_->columns[4].formula, "C3*SQRT(s12)+ASIN(S4)/S2");
    EXPECT_TRUE(boxes().empty());
}

// The lost reference turns into S0, which no formula may use, while S3 moves down to S2 as usual.
// The message gives the formula's new column, 3, because the deletion has already happened.
TEST_F(Sheet, AReferenceToADeletedColumnIsReportedBroken) {
    size(3, 5);
    fillColumn(1, {"1", "2"});
    fillColumn(2, {"10", "20"});
    formula(4, "S2*S3+S1");
    ASSERT_EQ(tableDeleteColumn(doc_, 2), 1);
    renumberColumnReferences(doc_, 2, 0);
    // Not moved to a neighbour: the formula no longer compiles.
    EXPECT_STREQ(doc_->columns[3].formula, "S0*S2+S1");
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_TRUE(shown("column 3 referred to the deleted column"));
    const ComputeOutcome outcome = computeColumns(&window_);
    EXPECT_EQ(outcome.firstNotDone, 3);
    // Deleting column 1 breaks a reference to it the same way.
    formula(2, "S1+1");
    boxes().clear();
    ASSERT_EQ(tableDeleteColumn(doc_, 1), 1);
    renumberColumnReferences(doc_, 1, 0);
    EXPECT_STREQ(doc_->columns[1].formula, "S0+1");
    EXPECT_TRUE(shown("column 1 referred to the deleted column"));
}

TEST_F(Sheet, AFormulaTooLongToRenumberIsRefused) {
    size(2, 12);
    // 61 characters, the field's limit: it would grow by two.
    const std::string full = "S9+S9+" + std::string(55, '1');
    ASSERT_EQ(full.size(), static_cast<size_t>(kFormulaSize - 1));
    formula(10, full.c_str());
    // 59 characters growing by two still fit.
    const std::string fits = "S9+S9+" + std::string(53, '1');
    formula(11, fits.c_str());
    // Inserting at column 5 turns each S9 into S10, one character more apiece. Column 10 would go
    // from 61 to 63 characters and is kept whole, not half renumbered; column 11 goes from 59 to
    // exactly 61.
    renumberColumnReferences(doc_, 5, 1);
    EXPECT_EQ(std::string(doc_->columns[10].formula), full);
    EXPECT_EQ(std::string(doc_->columns[11].formula), "S10+S10+" + std::string(53, '1'));
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_TRUE(shown("formula of column 10 could not be renumbered"));
}

TEST(FormulaEditor, AcceptsEmptyAndCompilingTextsOnly) {
    // Both start at 1 so that the check shows an accepted text sets the message to 0 and does not
    // merely leave it.
    StringId message = 1;
    int16_t caret = 1;
    EXPECT_EQ(checkEditedFormula("", &message, &caret), 1);
    EXPECT_EQ(message, 0u);
    EXPECT_EQ(checkEditedFormula("SQRT(S2^2+S3^2)", &message, &caret), 1);
    EXPECT_EQ(checkEditedFormula("2*-3", &message, &caret), 0);
    EXPECT_EQ(message, 0x04D20011u);
    // Position 2 is where the minus sign stands, just after "2*".
    EXPECT_EQ(caret, 2);
    // The editor reads 100 characters of its field.
    const std::string longer = "1" + std::string(99, ' ') + "x";
    EXPECT_EQ(checkEditedFormula(longer.c_str(), &message, &caret), 1);
}

TEST_F(Sheet, FormulaCommandLeavesACancelledEditAlone) {
    size(2, 3);
    formula(2, "S1");
    doc_->anchorLine = 1;
    doc_->anchorColumn = 2;
    doc_->modified = 0;
    // Until the editor's form exists it cannot be opened, which is a cancel.
    formulaCmd(&window_);
    EXPECT_STREQ(doc_->columns[2].formula, "S1");
    EXPECT_EQ(doc_->modified, 0);
}

}  // namespace
