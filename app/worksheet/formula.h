#pragma once
// The formula language: a lexer and recursive-descent compiler into postfix
// code, and the value-stack machine that runs it, over the cells of one
// worksheet line (column mode) or for the nonlinear fit's x and parameters
// (fit mode).
#include <cstdint>

#include "layer/core/vyralert.h"

struct VyrWindow;

constexpr int kFormulaMaxInstructions = 100;
constexpr int kFormulaStackSize = 50;
// The editor's buffer, terminator included.
constexpr int kFormulaEditSize = 80;
// Numbers and names are collected in a buffer of this size, terminator included.
constexpr int kFormulaTokenBuffer = 80;
// Positions are 16-bit: the compiler reads no further into a text than this.
constexpr int kFormulaTextMax = 32000;
constexpr int16_t kFormulaMaxColumnReference = 32767;

// Token kinds while lexing, opcodes once emitted: one numbering for both.
enum : int16_t {
    opEnd = -1,
    opNumber = 0,
    opVariable = 1,
    opAdd = 2,
    opSubtract = 3,
    opMultiply = 4,
    opDivide = 5,
    opPower = 6,
    opOpen = 7,
    opClose = 8,
    opNegate = 9,
    opFunction = 10,
};

// Function numbers of opFunction, in the order the name table is searched.
enum : int16_t {
    fnSin = 0,
    fnAsin = 1,
    fnCos = 2,
    fnAcos = 3,
    fnTan = 4,
    fnAtan = 5,
    fnLog = 6,
    fnLn = 7,
    fnLine = 8,
    fnSqrt = 9,
    fnDeg = 10,
    fnRad = 11,
    fnExp = 12,
    fnMean = 13,
    fnFac = 14,
    kFormulaFunctionCount = 15,
};

struct FormulaInstruction {
    double operand;  // opNumber: the number to push
    int16_t opcode;
    int16_t index;  // opVariable: variable index; opFunction: function number
};

struct FormulaCode {
    FormulaInstruction instructions[kFormulaMaxInstructions];
    int16_t count;
    FormulaInstruction token;  // the compiler's current token
    // Nonzero while compileFormula's catch stands ready: a compile error is a
    // C++ exception that only it may receive.
    int16_t recoveryArmed;
    const char *text;  // the formula being compiled (not owned)
    int16_t position;  // next character to read; after a failed compile, the error position
    int16_t parameterCount;  // fit mode: parameters the formula uses
    int16_t fitMode;
    double mean;  // fit mode: pushed by MEAN
};

// Compile errors (the error code of compileFormula).
enum : int16_t {
    kFormulaOk = 0,
    kFormulaBadCharacter = 1,
    kFormulaUnknownName = 2,
    kFormulaOperandExpected = 3,
    kFormulaTooLong = 4,
    kFormulaCloseExpected = 5,
    kFormulaOpenExpected = 6,
    kFormulaTextLeft = 7,
    kFormulaParameterGap = 8,
    kFormulaLineInFit = 9,
    kFormulaMeanInColumn = 10,
};

// The message of a compile error code (0..10); 0 for a code outside the table.
StringId formulaErrorMessage(int16_t errorCode);

// 1 on success; 0 with errorCode 1..10 and code.position at the error.
int16_t compileFormula(const char *text, FormulaCode &code, int16_t *errorCode, int16_t fitMode);

// The cells a column-mode formula reads: `cell` answers the text of (line,
// column), never null. Kept apart from the worksheet so that any table can
// be computed.
struct FormulaCells {
    const void *context;
    int32_t columnCount;  // references at or beyond it do not exist
    const char *(*cell)(const void *context, int32_t line, int32_t column);
};

// What the variables of a formula stand for. Column mode: variable k is the
// number at the start of cell (line, k), LINE the line. Fit mode: variable 0
// is x and k (1..7) parameter k; LINE, which the compiler refuses there,
// leaves its argument as it is.
struct FormulaVariables {
    int16_t fitMode;
    const FormulaCells *cells;  // column mode
    int32_t line;
    const double *params;  // fit mode, 1-based: params[1] to params[7] are a to g
    double x;
};

inline FormulaVariables columnFormulaVariables(const FormulaCells &cells, int32_t line) {
    return FormulaVariables{0, &cells, line, nullptr, 0.0};
}
inline FormulaVariables fitFormulaVariables(const double *params, double x) {
    return FormulaVariables{1, nullptr, 0, params, x};
}

// What running formula code gives.
enum : int16_t {
    kFormulaFailed = 0,  // a domain error (with its message), a variable without a value, code leaving the stack
    kFormulaValue = 1,   // the value on top of the stack at the end
    // A floating-point fault: FAC beyond 170 or of no number, or a result that
    // is not finite (an overflow or invalid operation on the way). The caller
    // traps it as it traps a fault of its own arithmetic.
    kFormulaFault = 2,
};

// Runs compiled code, writing value only with kFormulaValue. errorId is
// written only for a division by zero, a logarithm of a value not above 0
// and a square root of a negative value. Opcodes and function numbers the
// compiler never emits do nothing.
int16_t runFormula(const FormulaCode &code, const FormulaVariables &variables, double *value, StringId *errorId);

// Column mode over any table; errorId is 0 unless one of the three messages.
// The result is runFormula's.
int16_t evaluateFormulaCells(const FormulaCells &cells, int32_t line, const FormulaCode &code, double *value,
                             StringId *errorId);
// The same over the worksheet of a window.
int16_t evaluateFormula(VyrWindow *window, int32_t line, const FormulaCode &code, double *value,
                        StringId *errorId);

// Menu command 73: edits the formula and precision of the caret column.
void formulaCmd(VyrWindow *window);
// The formula editor: 0 cancelled, 1 OK, 2 OK and compute. `formula` holds
// kFormulaEditSize bytes.
int16_t editFormula(char *formula, int16_t *precision, int32_t column);
// What the editor does when one of its OK buttons is pressed: 1 when the text
// may be stored (it is empty or compiles), else 0 with the message to show
// and the caret position for the text.
int16_t checkEditedFormula(const char *text, StringId *messageId, int16_t *caretPosition);
// A formula with its compile error, in a modal box.
void formulaErrorBox(const char *text, int16_t position, int16_t errorCode);
