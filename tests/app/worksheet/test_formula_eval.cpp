// The formula machine over both of its variable modes: each opcode and
// function on code built by hand, the variables without a value, the opcodes
// the compiler never emits, faults and the factorial's limit.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "app/worksheet/formula.h"
#include "resources/zelk_ids.h"

namespace {

// The test loop only ever runs kColumn and kFit. kBoth is a mark on a row, meaning that the same
// code has to give the same result in both.
enum Mode { kColumn, kFit, kBoth };

// One program for the formula machine and what it must leave behind. The code is in postfix order:
// S2, S1, opSubtract gives 4 - 3 = 1. An errorId of 0 does not mean that 0 is written; the test
// then expects the caller's variable to stay untouched.
struct Row {
    const char *what;
    Mode mode;
    std::vector<FormulaInstruction> code;
    int16_t result;
    double value;      // with kFormulaValue
    StringId errorId;  // with kFormulaFailed: a message, or 0 for none
};

std::ostream &operator<<(std::ostream &os, const Row &r) { return os << r.what; }

// These four fill the instruction's fields in their order: value, opcode, index. Only num uses the
// value and only var and fn use the index, so the other field is 0.
FormulaInstruction num(double v) { return {v, opNumber, 0}; }
FormulaInstruction var(int16_t index) { return {0, opVariable, index}; }
FormulaInstruction op(int16_t opcode) { return {0, opcode, 0}; }
FormulaInstruction fn(int16_t index) { return {0, opFunction, index}; }

constexpr double kPi = 3.141592653589793;
// Put into errorId before a run. It differs from 0, so a message left alone can be told from one
// that was set to 0.
constexpr StringId kUnwritten = 0xFFFFFFFF;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Line 7 of a table: column 0 holds the title, S1 = 3, S2 = 4, S3 = 0, S4
// empty, S5 a word. The fit has x = 3 and a = 4, b = 0.5, c = -1, g = 7.
const char *const kCells[] = {"Line 7", "3", "4", "0", "", "abc"};
// Ignores the line, so each line has the same cells, and indexes kCells without a test. Columns
// outside 0 to 5 therefore have to be turned down before the callback is reached, which the rows
// with var(6) and var(-1) depend on.
const char *cellOf(const void *, int32_t, int32_t column) { return kCells[column]; }
const FormulaCells kTable{nullptr, 6, cellOf};
// Index 0 is not a parameter: in a fit var(0) stands for x. The 99 there would show up in the row
// "x", which expects 3, if the array were read instead.
const double kParams[8] = {99, 4, 0.5, -1, 0, 0, 0, 7};

// The texts also become the test names, so two rows must still differ once blanks and signs have
// turned into underscores. A value that a row leaves unused is written as 0.
const Row kRows[] = {
    {"number", kBoth, {num(2.5)}, kFormulaValue, 2.5, 0},
    {"cell of S1", kColumn, {var(1)}, kFormulaValue, 3, 0},
    {"cell read as a number", kColumn, {var(2), var(1), op(opSubtract)}, kFormulaValue, 1, 0},
    {"x", kFit, {var(0)}, kFormulaValue, 3, 0},
    {"parameter a", kFit, {var(1)}, kFormulaValue, 4, 0},
    {"parameter g", kFit, {var(7)}, kFormulaValue, 7, 0},
    // Variables without a value fail without a message.
    {"the line titles", kColumn, {var(0)}, kFormulaFailed, 0, 0},
    {"a column beyond the table", kColumn, {var(6)}, kFormulaFailed, 0, 0},
    {"a negative column", kColumn, {var(-1)}, kFormulaFailed, 0, 0},
    {"an empty cell", kColumn, {var(4), num(1), op(opAdd)}, kFormulaFailed, 0, 0},
    {"a word", kColumn, {var(5)}, kFormulaFailed, 0, 0},
    {"a parameter beyond g", kFit, {var(8)}, kFormulaFailed, 0, 0},
    {"a negative parameter", kFit, {var(-1)}, kFormulaFailed, 0, 0},
    // The operators: the value popped first is the right operand.
    {"add", kBoth, {num(7), num(2), op(opAdd)}, kFormulaValue, 9, 0},
    {"subtract", kBoth, {num(7), num(2), op(opSubtract)}, kFormulaValue, 5, 0},
    {"multiply", kBoth, {num(7), num(2), op(opMultiply)}, kFormulaValue, 14, 0},
    {"divide", kBoth, {num(7), num(2), op(opDivide)}, kFormulaValue, 3.5, 0},
    {"divide by zero", kBoth, {num(7), num(0), op(opDivide)}, kFormulaFailed, 0, kAlertFormulaDivideByZero},
    {"power", kBoth, {num(2), num(3), op(opPower)}, kFormulaValue, 8, 0},
    {"negate", kBoth, {num(2), op(opNegate)}, kFormulaValue, -2, 0},
    {"parentheses do nothing", kBoth, {num(2), op(opOpen), op(opClose)}, kFormulaValue, 2, 0},
    // The functions.
    {"SIN", kBoth, {num(kPi / 2), fn(fnSin)}, kFormulaValue, 1, 0},
    {"ASIN", kBoth, {num(1), fn(fnAsin)}, kFormulaValue, kPi / 2, 0},
    {"COS", kBoth, {num(0), fn(fnCos)}, kFormulaValue, 1, 0},
    {"ACOS", kBoth, {num(-1), fn(fnAcos)}, kFormulaValue, kPi, 0},
    {"TAN", kBoth, {num(kPi / 4), fn(fnTan)}, kFormulaValue, 1, 0},
    {"ATAN", kBoth, {num(1), fn(fnAtan)}, kFormulaValue, kPi / 4, 0},
    {"LOG", kBoth, {num(1000), fn(fnLog)}, kFormulaValue, 3, 0},
    {"LOG of 0", kBoth, {num(0), fn(fnLog)}, kFormulaFailed, 0, kAlertFormulaLogDomain},
    {"LN", kBoth, {num(std::exp(2.0)), fn(fnLn)}, kFormulaValue, 2, 0},
    {"LN of a negative number", kBoth, {num(-1), fn(fnLn)}, kFormulaFailed, 0, kAlertFormulaLogDomain},
    {"SQRT", kBoth, {num(16), fn(fnSqrt)}, kFormulaValue, 4, 0},
    {"SQRT of 0", kBoth, {num(0), fn(fnSqrt)}, kFormulaValue, 0, 0},
    {"SQRT of a negative number", kBoth, {num(-0.5), fn(fnSqrt)}, kFormulaFailed, 0, kAlertFormulaSqrtDomain},
    {"DEG", kBoth, {num(kPi), fn(fnDeg)}, kFormulaValue, 180, 0},
    {"RAD", kBoth, {num(90), fn(fnRad)}, kFormulaValue, kPi / 2, 0},
    {"EXP", kBoth, {num(0), fn(fnExp)}, kFormulaValue, 1, 0},
    {"LINE is the line", kColumn, {fn(fnLine), num(2), op(opMultiply)}, kFormulaValue, 14, 0},
    {"LINE in a fit leaves its argument", kFit, {num(5), fn(fnLine)}, kFormulaValue, 5, 0},
    {"LINE in a fit needs an argument", kFit, {fn(fnLine)}, kFormulaFailed, 0, 0},
    {"MEAN", kBoth, {fn(fnMean)}, kFormulaValue, 2, 0},
    // The factorial: truncated toward zero, 1 below 2, a fault beyond 170.
    {"FAC", kBoth, {num(4.7), fn(fnFac)}, kFormulaValue, 24, 0},
    {"FAC of 1", kBoth, {num(1), fn(fnFac)}, kFormulaValue, 1, 0},
    {"FAC of 0", kBoth, {num(0), fn(fnFac)}, kFormulaValue, 1, 0},
    {"FAC of a negative number", kBoth, {num(-3), fn(fnFac)}, kFormulaValue, 1, 0},
    {"FAC of minus infinity", kBoth, {num(-kInf), fn(fnFac)}, kFormulaValue, 1, 0},
    {"FAC of 170", kBoth, {num(170.9), fn(fnFac)}, kFormulaValue, std::tgamma(171.0), 0},
    {"FAC of 171", kBoth, {num(171), fn(fnFac)}, kFormulaFault, 0, 0},
    {"FAC of 171 divided into 1", kBoth, {num(1), num(171), fn(fnFac), op(opDivide)}, kFormulaFault, 0, 0},
    {"FAC beyond 16 bits", kBoth, {num(65541), fn(fnFac)}, kFormulaFault, 0, 0},
    {"FAC beyond 64 bits", kBoth, {num(1e30), fn(fnFac)}, kFormulaFault, 0, 0},
    {"FAC of no number", kBoth, {num(kNaN), fn(fnFac)}, kFormulaFault, 0, 0},
    // Results that are not finite are faults.
    {"overflow", kBoth, {num(1000), fn(fnExp)}, kFormulaFault, 0, 0},
    {"invalid operation", kBoth, {num(2), fn(fnAsin)}, kFormulaFault, 0, 0},
    {"overflowing product", kBoth, {num(1e308), num(10), op(opMultiply)}, kFormulaFault, 0, 0},
    {"LN of no number passes its test", kBoth, {num(kNaN), fn(fnLn)}, kFormulaFault, 0, 0},
    // What the compiler never emits does nothing.
    {"unknown opcode", kBoth, {num(2), op(42)}, kFormulaValue, 2, 0},
    {"the end token", kBoth, {num(2), op(opEnd)}, kFormulaValue, 2, 0},
    {"unknown function", kBoth, {num(2), fn(99)}, kFormulaValue, 2, 0},
    {"negative function number", kBoth, {num(2), fn(-1)}, kFormulaValue, 2, 0},
    // Code that would leave the stack.
    {"nothing to pop", kBoth, {op(opAdd)}, kFormulaFailed, 0, 0},
    {"one operand for two", kBoth, {num(1), op(opMultiply)}, kFormulaFailed, 0, 0},
    {"nothing to negate", kBoth, {op(opNegate)}, kFormulaFailed, 0, 0},
    {"no argument", kBoth, {fn(fnSqrt)}, kFormulaFailed, 0, 0},
    {"no code", kBoth, {}, kFormulaFailed, 0, 0},
};

// The empty initialiser sets count to 0, and the loop then uses count as the write position, so it
// ends as the number of instructions. A row has to fit into the instruction array. The mean is
// fixed at 2, which is what the MEAN row expects.
FormulaCode codeOf(const std::vector<FormulaInstruction> &instructions) {
    FormulaCode code{};
    for (const FormulaInstruction &in : instructions) code.instructions[code.count++] = in;
    code.mean = 2;
    return code;
}

// Its instances are registered under the prefix Rows/, so the plain TEST further down with the
// same name belongs to a suite of its own and takes no row.
class FormulaMachine : public ::testing::TestWithParam<Row> {};

// Runs a row's code once for each mode it applies to. Both outputs start with marker values, so
// the test sees what was computed and also whether a failed run wrote anything.
TEST_P(FormulaMachine, RunsInEachMode) {
    const Row &row = GetParam();
    // Built once and const, so the second mode runs exactly the code that the first one ran.
    const FormulaCode code = codeOf(row.code);
    for (Mode mode : {kColumn, kFit}) {
        if (row.mode != kBoth && row.mode != mode) continue;
        SCOPED_TRACE(mode == kColumn ? "column mode" : "fit mode");
        // The 7 is the line that LINE returns: the row "LINE is the line" multiplies it by 2 and
        // expects 14. The 3.0 is the fit's x.
        const FormulaVariables vars =
            mode == kColumn ? columnFormulaVariables(kTable, 7) : fitFormulaVariables(kParams, 3.0);
        // No row expects this number, so finding it again after a failure or a fault proves that
        // value was not written.
        double value = -12345;
        StringId errorId = kUnwritten;
        EXPECT_EQ(runFormula(code, vars, &value, &errorId), row.result);
        // The tolerance is relative for large results and absolute below 1. For 170!, about
        // 7.3e306, it is about 7.3e294; for an expected 0 the fmax keeps it at 1e-12 instead of
        // letting it shrink to nothing.
        if (row.result == kFormulaValue)
            EXPECT_NEAR(value, row.value, 1e-12 * std::fmax(1, std::fabs(row.value)));
        else
            EXPECT_EQ(value, -12345) << "the value is left unwritten";
        // Only a domain error says why.
        EXPECT_EQ(errorId, row.errorId ? row.errorId : kUnwritten);
    }
}

// Test names may hold only letters, digits and underscores, so "cell of S1" becomes "cell_of_S1".
// The cast is needed because isalnum is undefined for negative char values.
INSTANTIATE_TEST_SUITE_P(Rows, FormulaMachine, ::testing::ValuesIn(kRows), [](const auto &info) {
    std::string name;
    for (const char *p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

// The column mode's entry point: a worksheet's Compute reads its message as
// 0 when there is none.
TEST(FormulaMachine, ColumnEntrySaysNoMessageAsZero) {
    // S4 is the empty cell, a failure that has no message. runFormula leaves errorId alone in that
    // case; this entry point must overwrite the marker with 0.
    const FormulaCode code = codeOf({var(4)});
    double value = 0;
    StringId errorId = kUnwritten;
    EXPECT_EQ(evaluateFormulaCells(kTable, 7, code, &value, &errorId), kFormulaFailed);
    EXPECT_EQ(errorId, 0u);
}

}  // namespace
