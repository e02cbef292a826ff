// The formula language: values of good formulas, error codes and positions of
// bad ones, fit mode, and the evaluator's own failures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "app/worksheet/formula.h"
#include "resources/zelk_ids.h"

namespace {

// One worksheet line: cells[c] is the text of column c; column 0 holds the title.
struct Line {
    // The index is the column number itself, so S1 reads cells[1] and the title in cells[0] still
    // counts towards the number of columns.
    std::vector<std::string> cells;
};

// Both the line number and the column arrive as arguments, but the context already is a single
// line, so the first is ignored. The negative check comes before the cast, since -1 as size_t
// would be a huge index. A column outside the line reads as empty text. The returned pointer
// belongs to the Line and is valid only while that Line lives unchanged.
const char *lineCell(const void *context, int32_t, int32_t column) {
    const auto *l = static_cast<const Line *>(context);
    return column >= 0 && static_cast<size_t>(column) < l->cells.size() ? l->cells[static_cast<size_t>(column)].c_str()
                                                                          : "";
}

// Line 7 of a table with S1 = 3, S2 = 4, S3 = 0, S4 empty, S5 a word.
Line sampleLine() { return Line{{"Line 7", "3", "4", "0", "", "abc"}}; }

// What one evaluation left behind: the return code, the value and the message id.
struct Result {
    int16_t ok;
    double value;
    StringId errorId;
};

// The evaluator reads the line through a pointer, so a temporary such as sampleLine() is enough:
// it lives until the full expression ends. The column count includes the title, which makes it 6
// for the sample line and S6 the first reference beyond it.
Result run(const FormulaCode &code, const Line &line, int32_t lineNumber = 7) {
    FormulaCells cells{&line, static_cast<int32_t>(line.cells.size()), lineCell};
    // The presets show what the evaluator wrote. A test that finds errorId 0 knows it was stored,
    // as the preset is 0xFFFFFFFF, while a value of 0 after a failure is consistent with no write
    // at all.
    Result r{0, 0, 0xFFFFFFFF};
    r.ok = evaluateFormulaCells(cells, lineNumber, code, &r.value, &r.errorId);
    return r;
}

struct ValueCase {
    const char *text;
    double value;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ValueCase. Without it a failing case would be shown as raw bytes.
std::ostream &operator<<(std::ostream &os, const ValueCase &c) { return os << '"' << c.text << '"'; }

class FormulaValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(FormulaValue, CompilesAndEvaluates) {
    const ValueCase &c = GetParam();
    FormulaCode code;
    // -1 is no error code, so the later check for 0 proves that a successful compile stores it.
    int16_t error = -1;
    // ASSERT rather than EXPECT: after a failed compile there is no code worth running.
    ASSERT_EQ(compileFormula(c.text, code, &error, 0), 1) << "error " << error << " at " << code.position;
    EXPECT_EQ(error, 0);
    const Result r = run(code, sampleLine());
    ASSERT_EQ(r.ok, 1);
    // The tolerance is relative for large values and absolute below 1. An expected 2000 allows
    // 2e-9, while ACOS(1), expected to be 0, still allows 1e-12 instead of demanding an exact
    // match.
    EXPECT_NEAR(r.value, c.value, 1e-12 * std::fmax(1, std::fabs(c.value)));
}

const double kPi = 3.141592653589793;
const double kE = 2.718281828459045;

// References take their values from sampleLine(), so SQRT(S1^2+S2^2) is the root of 9 + 16. Some
// results are rules of this language rather than of the C library: 0^0 is 0 where std::pow gives
// 1, FAC drops the fraction of 5.9, and FAC of a negative number is 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormulaValue,
    ::testing::Values(
        ValueCase{"S1*2", 6}, ValueCase{"SQRT(S1^2+S2^2)", 5}, ValueCase{"s1+c2", 7}, ValueCase{"S01", 3},
        // A leading sign applies to the whole first term.
        ValueCase{"-2^2", -4}, ValueCase{"-2*3+1", -5}, ValueCase{"+5", 5}, ValueCase{"-(1+2)", -3},
        ValueCase{"2^(-1)", 0.5}, ValueCase{"(2^3)^2", 64}, ValueCase{"2^(3^2)", 512},
        // Left-associative operators.
        ValueCase{"10-4-3", 3}, ValueCase{"100/10/5", 2}, ValueCase{"2+3*4", 14}, ValueCase{"(2+3)*4", 20},
        // Both decimal separators, exponents, a bad exponent is 0.
        ValueCase{"1,5+.5", 2}, ValueCase{",25*4", 1}, ValueCase{"2E3", 2000}, ValueCase{"2e3", 2000},
        ValueCase{"1.5e+2", 150}, ValueCase{"1,5E-1", 0.15}, ValueCase{"2E", 0}, ValueCase{"2E+", 0},
        ValueCase{".", 0},
        // Comments and blanks.
        ValueCase{"S1 # note", 3}, ValueCase{"1 # S0 FOO (", 1}, ValueCase{"  S2  *  2  ", 8},
        // Constants and functions, names without regard to case.
        ValueCase{"PI", kPi}, ValueCase{"pi", kPi}, ValueCase{"E", kE}, ValueCase{"e*1", kE},
        ValueCase{"LINE", 7}, ValueCase{"LINE*2", 14}, ValueCase{"LOG(100)", 2}, ValueCase{"LN(E)", 1},
        ValueCase{"SQRT(16)", 4}, ValueCase{"DEG(PI)", 180}, ValueCase{"RAD(180)", kPi},
        ValueCase{"EXP(0)", 1}, ValueCase{"SIN(0)+COS(0)", 1}, ValueCase{"TAN(0)", 0},
        ValueCase{"ATAN(1)*4", kPi}, ValueCase{"ASIN(1)*2", kPi}, ValueCase{"ACOS(1)", 0},
        ValueCase{"FAC(5)", 120}, ValueCase{"FAC(5.9)", 120}, ValueCase{"FAC(-3)", 1}, ValueCase{"FAC(0)", 1},
        ValueCase{"FAC(-1E30)", 1},
        ValueCase{"0^0", 0}, ValueCase{"(-2)^3", -8}, ValueCase{"2^0,5", std::sqrt(2.0)}));

TEST(Formula, CaseOfNamesAndReferencesMakesNoDifference) {
    const char *texts[] = {"sin(s1)", "Sin(S1)", "SIN(c1)"};
    FormulaCode first;
    int16_t error = 0;
    ASSERT_EQ(compileFormula(texts[0], first, &error, 0), 1);
    for (const char *t : texts) {
        FormulaCode code;
        ASSERT_EQ(compileFormula(t, code, &error, 0), 1) << t;
        // The counts must agree before the loop, which indexes both instruction arrays by the same
        // i.
        ASSERT_EQ(code.count, first.count) << t;
        for (int i = 0; i < code.count; ++i) {
            EXPECT_EQ(code.instructions[i].opcode, first.instructions[i].opcode) << t;
            EXPECT_EQ(code.instructions[i].index, first.instructions[i].index) << t;
        }
    }
    // Comparing the spellings with each other would also pass if all were compiled wrongly alike,
    // so the code itself is pinned here: push column 1, then apply the function.
    ASSERT_EQ(first.count, 2);
    EXPECT_EQ(first.instructions[0].opcode, opVariable);
    EXPECT_EQ(first.instructions[0].index, 1);
    EXPECT_EQ(first.instructions[1].opcode, opFunction);
    EXPECT_EQ(first.instructions[1].index, fnSin);
}

TEST(Formula, PostfixOrderOfALeadingSign) {
    FormulaCode code;
    int16_t error = 0;
    ASSERT_EQ(compileFormula("-2^2", code, &error, 0), 1);
    // The sign comes last: push 2, push 2, power gives 4, negate gives -4. With the negation ahead
    // of the power the result would be 4.
    const int16_t expected[] = {opNumber, opNumber, opPower, opNegate};
    ASSERT_EQ(code.count, 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(code.instructions[i].opcode, expected[i]) << i;
}

// The text is a std::string because some cases are built at run time, such as the long sums and
// digit runs.
struct ErrorCase {
    std::string text;
    int16_t fitMode;
    int16_t error;
    // Zero-based offset into the text. For a refused name or reference it is one past its end: S0
    // gives 2. For an unexpected token it is that token's last character: "S1 S2" gives 4, not 3.
    // When the text ends too early it is the text's length, as in "(1+2" with 4.
    int16_t position;
};

// Test names show the text with other than printable ASCII escaped.
std::ostream &operator<<(std::ostream &os, const ErrorCase &c) {
    os << '"';
    // Forty characters are enough to recognise a case and keep the long generated texts out of the
    // test output.
    for (char ch : c.text.substr(0, 40)) {
        // Plain char may be signed, and 0xE9 would then be negative and index the digit table out
        // of bounds. As unsigned it splits into 14 and 9 and prints as \xE9.
        const auto u = static_cast<unsigned char>(ch);
        if (u >= 0x20 && u < 0x7F) {
            os << ch;
        } else {
            const char *hex = "0123456789ABCDEF";
            os << "\\x" << hex[u >> 4] << hex[u & 15];
        }
    }
    return os << (c.text.size() > 40 ? "...\"" : "\"") << (c.fitMode ? " fit" : "");
}

class FormulaError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(FormulaError, CodeAndPosition) {
    const ErrorCase &c = GetParam();
    FormulaCode code;
    int16_t error = -1;
    // EXPECT throughout, so that one failing case reports return value, code and position
    // together.
    EXPECT_EQ(compileFormula(c.text.c_str(), code, &error, c.fitMode), 0);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(code.position, c.position);
}

// n operands joined by "+": 2n - 1 instructions; a leading "-" adds one.
std::string sumOf(int n, bool negated) {
    // sumOf(51, false) makes 51 numbers and 50 additions, 101 instructions. sumOf(50, true) makes
    // 99 plus one negation, exactly 100.
    std::string s = negated ? "-1" : "1";
    for (int i = 1; i < n; ++i) s += "+1";
    return s;
}

// The same mistake can have different codes by context: a second power is error 7 at the top level
// but 5 inside parentheses, where a closing one was due. Fit mode wants parameters without gaps,
// so "a*x+c" fails for lack of b, and E is a parameter there instead of the constant. LINE is
// refused only in fit mode, MEAN only outside it.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormulaError,
    ::testing::Values(
        ErrorCase{"", 0, 3, 0}, ErrorCase{"   ", 0, 3, 3}, ErrorCase{"# only a comment", 0, 3, 0},
        ErrorCase{"2*-3", 0, 3, 2}, ErrorCase{"2^3^2", 0, 7, 3}, ErrorCase{"(2^3^2)", 0, 5, 4},
        ErrorCase{"2^-1", 0, 3, 2}, ErrorCase{"1+", 0, 3, 2}, ErrorCase{"*2", 0, 3, 0}, ErrorCase{")", 0, 3, 0},
        ErrorCase{"S0", 0, 2, 2}, ErrorCase{"S0+1", 0, 2, 2}, ErrorCase{"S000", 0, 2, 4},
        ErrorCase{"S32768", 0, 2, 6}, ErrorCase{"S99999999999999999999", 0, 2, 21}, ErrorCase{"FOO(1)", 0, 2, 3},
        ErrorCase{"2*X", 0, 2, 3}, ErrorCase{"SIN 1", 0, 6, 4}, ErrorCase{"SIN", 0, 6, 3},
        ErrorCase{"LOG10", 0, 6, 4}, ErrorCase{"LINE()", 0, 7, 4}, ErrorCase{"MEAN", 0, 10, 3},
        ErrorCase{"(1+2", 0, 5, 4}, ErrorCase{"SIN(1", 0, 5, 5}, ErrorCase{"SIN(1 2)", 0, 5, 6},
        ErrorCase{"1 2", 0, 7, 2}, ErrorCase{"1)", 0, 7, 1}, ErrorCase{"S1 S2", 0, 7, 4},
        ErrorCase{"1 = 2", 0, 1, 2}, ErrorCase{"1\t+2", 0, 1, 1}, ErrorCase{"S1;", 0, 1, 2},
        ErrorCase{"\xE9", 0, 1, 0}, ErrorCase{"1+_", 0, 1, 2},
        // Exactly 100 instructions compile (see below); 101 do not.
        ErrorCase{sumOf(51, false), 0, 4, 101},
        // Numbers and names longer than the lexer's buffer are refused, not cut.
        ErrorCase{std::string(80, '1'), 0, 1, 79}, ErrorCase{"1+" + std::string(100, 'A'), 0, 2, 102},
        // Fit mode.
        ErrorCase{"a*x+c", 1, 8, 5}, ErrorCase{"a*LINE", 1, 9, 5}, ErrorCase{"E", 1, 8, 1},
        ErrorCase{"ab", 1, 2, 2}, ErrorCase{"h*x", 1, 2, 1}, ErrorCase{"S1", 1, 2, 1}));

TEST(Formula, ExactlyOneHundredInstructionsCompile) {
    FormulaCode code;
    int16_t error = -1;
    ASSERT_EQ(compileFormula(sumOf(50, true).c_str(), code, &error, 0), 1) << error;
    EXPECT_EQ(code.count, 100);
    const Result r = run(code, sampleLine());
    ASSERT_EQ(r.ok, 1);
    // The leading sign covers just the first term: -1 + 49 = 48. Small integers are exact in a
    // double, so no tolerance is needed.
    EXPECT_EQ(r.value, 48);
    // The deepest stack that 100 instructions can build: 50 values.
    std::string nested;
    // Each addition has to wait for its parenthesis to close, so all 50 numbers are pushed before
    // the first of the 49 additions runs. Parentheses emit no instructions, hence the count of 99.
    for (int i = 0; i < 49; ++i) nested += "1+(";
    nested += "1" + std::string(49, ')');
    ASSERT_EQ(compileFormula(nested.c_str(), code, &error, 0), 1) << error;
    EXPECT_EQ(code.count, 99);
    EXPECT_EQ(run(code, sampleLine()).value, 50);
}

TEST(Formula, TextBeyondAPositionsReachIsRefused) {
    std::string blanks(kFormulaTextMax + 10, ' ');
    blanks += "1";
    FormulaCode code;
    int16_t error = 0;
    EXPECT_EQ(compileFormula(blanks.c_str(), code, &error, 0), 0);
    EXPECT_EQ(error, 1);
    // The reported position stops at the last one within the limit, although the only operand lies
    // further on.
    EXPECT_EQ(code.position, kFormulaTextMax - 1);
    // A comment runs on unread however long it is.
    std::string commented = "S1 #" + std::string(kFormulaTextMax * 2, 'x');
    // The formula proper ends at the #, well inside the limit, so the length of the whole text
    // does not matter.
    EXPECT_EQ(compileFormula(commented.c_str(), code, &error, 0), 1);
}

TEST(Formula, NullTextIsEmpty) {
    FormulaCode code;
    int16_t error = 0;
    // Same code and position as for the empty string among the error cases.
    EXPECT_EQ(compileFormula(nullptr, code, &error, 0), 0);
    EXPECT_EQ(error, 3);
    EXPECT_EQ(code.position, 0);
}

TEST(Formula, FitModeParametersAndVariables) {
    struct Case {
        const char *text;
        int16_t parameters;
    } cases[] = {{"a*EXP(b*x)", 2}, {"a*x+b", 2}, {"x", 0}, {"A*X^2+B*X+C", 3}, {"a+b+c+d+e+f+g", 7},
                 {"MEAN*a", 1}, {"(b+a)*MEAN", 2}};
    for (const Case &c : cases) {
        FormulaCode code;
        int16_t error = -1;
        ASSERT_EQ(compileFormula(c.text, code, &error, 1), 1) << c.text << " error " << error;
        // Distinct parameters are counted, in whatever order or letter case they appear; x and
        // MEAN are not among them.
        EXPECT_EQ(code.parameterCount, c.parameters) << c.text;
        EXPECT_EQ(code.mean, 0);
    }
    FormulaCode code;
    int16_t error = 0;
    // This failure is deliberate. The next compile reuses the same object and must not be affected
    // by the c seen here.
    ASSERT_EQ(compileFormula("x*c", code, &error, 1), 0);
    ASSERT_EQ(compileFormula("b*x+a", code, &error, 1), 1);
    // Postfix order is b, x, multiply, a, add. Index 0 stands for x and the parameters follow from
    // 1, so b is 2 and a is 1 although b comes first in the text. Instruction 2 is the
    // multiplication and is not checked.
    EXPECT_EQ(code.instructions[0].index, 2);
    EXPECT_EQ(code.instructions[1].index, 0);
    EXPECT_EQ(code.instructions[3].index, 1);
    // MEAN pushes the mean the fit stores after compiling.
    ASSERT_EQ(compileFormula("MEAN", code, &error, 1), 1);
    // Set after the compile, which leaves mean at 0 as checked above.
    code.mean = 2.5;
    EXPECT_EQ(run(code, sampleLine()).value, 2.5);
}

TEST(Formula, CompileErrorMessages) {
    EXPECT_EQ(formulaErrorMessage(0), 0x04D2000Eu);
    EXPECT_EQ(formulaErrorMessage(1), 0x04D2000Fu);
    // Codes up to 7 lie in one block counted from the id of code 0: 0x0E + 7 = 0x15. Code 8 starts
    // a second block at 0x4D, and codes outside 0 to 10 give 0.
    EXPECT_EQ(formulaErrorMessage(7), 0x04D20015u);
    EXPECT_EQ(formulaErrorMessage(8), 0x04D2004Du);
    EXPECT_EQ(formulaErrorMessage(10), 0x04D2004Fu);
    EXPECT_EQ(formulaErrorMessage(11), 0u);
    EXPECT_EQ(formulaErrorMessage(-1), 0u);
}

struct FailCase {
    const char *text;
    // 0 means the evaluation fails without a message of its own, which is the outcome for cells
    // that hold no number.
    StringId errorId;
};

TEST(Formula, EvaluationFailures) {
    const FailCase cases[] = {
        {"S4*2", 0},                           // empty cell
        {"S5", 0},                             // a word
        {"S6", 0},                             // beyond the column count
        {"LOG(S3)", kAlertFormulaLogDomain},   // LOG of 0
        {"LN(0-S1)", kAlertFormulaLogDomain},  // LN of a negative number
        {"SQRT(-1)", kAlertFormulaSqrtDomain},
        {"1/(S1-S1)", kAlertFormulaDivideByZero},
        {"S1/S3", kAlertFormulaDivideByZero},
    };
    for (const FailCase &c : cases) {
        FormulaCode code;
        int16_t error = 0;
        // All of these are valid formulas; only the values met during evaluation make them fail.
        ASSERT_EQ(compileFormula(c.text, code, &error, 0), 1) << c.text;
        const Result r = run(code, sampleLine());
        EXPECT_EQ(r.ok, 0) << c.text;
        EXPECT_EQ(r.errorId, c.errorId) << c.text;
    }
}

TEST(Formula, CellsAreReadAsNumbersAtTheirStart) {
    // Leading blanks, either decimal separator, an exponent and a sign are accepted, and text
    // after the number is ignored: "2.5e1 cm" reads as 25.
    const Line line{{"", " 4", "1,5", "2.5e1 cm", "-3"}};
    FormulaCode code;
    int16_t error = 0;
    ASSERT_EQ(compileFormula("S1+S2+S3+S4", code, &error, 0), 1);
    const Result r = run(code, line);
    ASSERT_EQ(r.ok, 1);
    EXPECT_DOUBLE_EQ(r.value, 4 + 1.5 + 25 - 3);
}

TEST(Formula, FloatingPointFaultsAreLeftToTheCallersTrap) {
    // Stopped by the Compute command, which the evaluator tells of the fault.
    // A factorial beyond 170 is one however large its argument: no 16-bit
    // wrap makes FAC(65541) the 120 of FAC(5).
    const char *texts[] = {"ASIN(2)", "EXP(1000)", "FAC(200)", "FAC(171)", "FAC(65541)", "FAC(1E30)", "1/FAC(171)"};
    for (const char *t : texts) {
        FormulaCode code;
        int16_t error = 0;
        ASSERT_EQ(compileFormula(t, code, &error, 0), 1) << t;
        const Result r = run(code, sampleLine());
        // A fault has its own return code, distinct from the plain failure 0 that the domain
        // errors give.
        EXPECT_EQ(r.ok, kFormulaFault) << t;
        EXPECT_EQ(r.value, 0) << t << ": the value is left unwritten";
        EXPECT_EQ(r.errorId, 0u) << t;
    }
}

TEST(Formula, CodeMadeByHandCannotLeaveTheStack) {
    FormulaCode code{};
    // An operator with nothing to pop.
    code.count = 1;
    // The fields are the number, the opcode and the index, in that order.
    code.instructions[0] = FormulaInstruction{0, opAdd, 0};
    EXPECT_EQ(run(code, sampleLine()).ok, 0);
    // More pushes than the stack holds.
    code.count = kFormulaMaxInstructions;
    // Pushes with no operator between them, which compiled code cannot contain: there, each
    // further operand needs an operator, so 100 instructions hold at most 50 values.
    for (auto &in : code.instructions) in = FormulaInstruction{1, opNumber, 0};
    EXPECT_EQ(run(code, sampleLine()).ok, 0);
    // A count beyond the array.
    code.count = 30000;
    // The count has to be checked before any instruction is read, or the evaluator would run past
    // the array.
    EXPECT_EQ(run(code, sampleLine()).ok, 0);
    code.count = 0;
    // Empty code is a failure, not a formula with the value 0.
    EXPECT_EQ(run(code, sampleLine()).ok, 0);
}

}  // namespace
