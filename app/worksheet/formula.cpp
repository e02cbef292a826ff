// The formula compiler: lexer and recursive-descent parser into postfix code.
#include "app/worksheet/formula.h"

#include <cstring>

#include "layer/core/vyrnum.h"

namespace {

// Carries the code only; the place of the error travels in FormulaCode::position.
struct CompileError {
    int16_t code;
};

struct NamedFunction {
    const char *name;
    int16_t number;
};

// Names are upper case because word() converts its input before an exact comparison.
constexpr NamedFunction kFunctions[kFormulaFunctionCount] = {
    {"SIN", fnSin},   {"ASIN", fnAsin}, {"COS", fnCos}, {"ACOS", fnAcos}, {"TAN", fnTan},
    {"ATAN", fnAtan}, {"LOG", fnLog},   {"LN", fnLn},   {"LINE", fnLine}, {"SQRT", fnSqrt},
    {"DEG", fnDeg},   {"RAD", fnRad},   {"EXP", fnExp}, {"MEAN", fnMean}, {"FAC", fnFac},
};

struct NamedConstant {
    const char *name;
    double value;
};

// A constant compiles to a plain number. In fit mode a lone E never gets this far: word() takes it
// as parameter 5.
constexpr NamedConstant kConstants[] = {
    {"PI", 3.141592653589793},
    {"E", 2.718281828459045},
};

// Indexed by the compile error code, so the order must follow the kFormula error values.
constexpr StringId kErrorMessages[11] = {
    0x04D2000E, 0x04D2000F, 0x04D20010, 0x04D20011, 0x04D20012, 0x04D20013,
    0x04D20014, 0x04D20015, 0x04D2004D, 0x04D2004E, 0x04D2004F,
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

class Compiler {
public:
    explicit Compiler(FormulaCode &code) : code_(code), text_(code.text) {}

    // Primes the first token, then parses. Each grammar method expects its first token in
    // code_.token and leaves the token after its construct there. In "2 3" the 3 remains, which
    // gives kFormulaTextLeft.
    void formula() {
        next();
        expression();
        if (code_.token.opcode != opEnd) fail(kFormulaTextLeft);
        if (code_.fitMode) checkParameters();
    }

private:
    // The error position is one less than the reading position when the
    // error is raised; callers that name another character set it first.
    [[noreturn]] void fail(int16_t error) { throw CompileError{error}; }

    // The position passed is one past the character to report, since compileFormula subtracts one
    // from it.
    [[noreturn]] void failAt(int32_t readingPosition, int16_t error) {
        code_.position = static_cast<int16_t>(readingPosition);
        fail(error);
    }

    // The character at i, or the end where the text stops or reading must.
    char at(int32_t i) const { return i < kFormulaTextMax ? text_[i] : '\0'; }

    void token(int16_t opcode, double operand = 0, int16_t index = 0) {
        code_.token.opcode = opcode;
        code_.token.operand = operand;
        code_.token.index = index;
    }

    void next() {
        // Once the end is reached nothing further is read, so a comment
        // after "#" and the bytes after the terminator stay untouched.
        if (code_.token.opcode == opEnd) return;
        int32_t p = code_.position;
        while (p < kFormulaTextMax && text_[p] == ' ') ++p;
        if (p >= kFormulaTextMax) {
            // The text runs on past what a 16-bit position can name.
            failAt(kFormulaTextMax, kFormulaBadCharacter);
        }
        const char c = text_[p++];
        // Stored before the character is judged, so that fail() points at it: in "2$" the position
        // becomes 2 and the reported error position is 1.
        code_.position = static_cast<int16_t>(p);
        switch (c) {
        case '\0':
        case '#': token(opEnd); return;
        case '+': token(opAdd); return;
        case '-': token(opSubtract); return;
        case '*': token(opMultiply); return;
        case '/': token(opDivide); return;
        case '^': token(opPower); return;
        case '(': token(opOpen); return;
        case ')': token(opClose); return;
        default: break;
        }
        // A comma is a decimal separator here, so "1,5" reads as 1.5.
        if (isDigit(c) || c == '.' || c == ',') {
            number(p - 1);
            return;
        }
        if (isLetter(c)) {
            word(p - 1);
            return;
        }
        fail(kFormulaBadCharacter);
    }

    // Copies the number into a terminated buffer and leaves the position behind it. An E directly
    // after the digits is taken as an exponent.
    void number(int32_t start) {
        char buffer[kFormulaTokenBuffer];
        int n = 0;
        int32_t p = start;
        // A number that does not fit the buffer is refused rather than cut.
        auto take = [&](char c) {
            // One byte is kept for the terminator, so 79 characters fit.
            if (n >= kFormulaTokenBuffer - 1) failAt(p + 1, kFormulaBadCharacter);
            buffer[n++] = c;
            ++p;
        };
        while (isDigit(at(p))) take(at(p));
        if (at(p) == '.' || at(p) == ',') {
            take('.');
            while (isDigit(at(p))) take(at(p));
        }
        if (at(p) == 'E' || at(p) == 'e') {
            take(at(p));
            if (at(p) == '+' || at(p) == '-') take(at(p));
            while (isDigit(at(p))) take(at(p));
        }
        buffer[n] = '\0';
        code_.position = static_cast<int16_t>(p);
        // The buffer holds digits, "." and an exponent only: what vyrAtof
        // refuses (a lone ".", an exponent without digits) is 0.
        token(opNumber, vyrAtof(buffer));
    }

    // Tries the single-letter variables of fit mode, then the column references of column mode,
    // then the functions and constants. Case does not matter.
    void word(int32_t start) {
        const char c = at(start);
        const char following = at(start + 1);
        // A letter followed by another letter is left for the name search, so A is parameter 1 but
        // ATAN is a function.
        if (code_.fitMode && !isLetter(following)) {
            const char u = upper(c);
            if (u >= 'A' && u <= 'G') {
                code_.position = static_cast<int16_t>(start + 1);
                token(opVariable, 0, static_cast<int16_t>(u - 'A' + 1));
                return;
            }
            if (u == 'X') {
                code_.position = static_cast<int16_t>(start + 1);
                token(opVariable, 0, 0);
                return;
            }
        }
        // The digit test keeps COS and SIN out: "S12" and "c12" both name column 12.
        if (!code_.fitMode && (c == 'S' || c == 's' || c == 'C' || c == 'c') && isDigit(following)) {
            int32_t p = start + 1;
            int32_t column = 0;
            // The value stops growing once it passes the limit, so a long run of digits cannot
            // overflow, while p still moves past all of them.
            for (; isDigit(at(p)); ++p)
                if (column <= kFormulaMaxColumnReference) column = column * 10 + (at(p) - '0');
            // Column 0 holds the line titles; columns beyond the 16-bit
            // index cannot be named.
            if (column == 0 || column > kFormulaMaxColumnReference) failAt(p + 1, kFormulaUnknownName);
            code_.position = static_cast<int16_t>(p);
            token(opVariable, 0, static_cast<int16_t>(column));
            return;
        }
        // The whole run of letters must match, so "SINX" is unknown. Digits end a name: "LOG10" is
        // LOG followed by 10, which fails for want of a parenthesis.
        int32_t p = start;
        while (isLetter(at(p))) ++p;
        const int32_t length = p - start;
        if (length < kFormulaTokenBuffer) {
            char name[kFormulaTokenBuffer];
            for (int32_t i = 0; i < length; ++i) name[i] = upper(at(start + i));
            name[length] = '\0';
            for (const NamedFunction &f : kFunctions)
                if (std::strcmp(f.name, name) == 0) {
                    code_.position = static_cast<int16_t>(p);
                    token(opFunction, 0, f.number);
                    return;
                }
            for (const NamedConstant &k : kConstants)
                if (std::strcmp(k.name, name) == 0) {
                    code_.position = static_cast<int16_t>(p);
                    token(opNumber, k.value);
                    return;
                }
        }
        // The reported position is just behind the name, 3 for "FOO+1".
        failAt(p + 1, kFormulaUnknownName);
    }

    // Refuses an instruction beyond the array's capacity instead of writing past it.
    void emit(const FormulaInstruction &instruction) {
        if (code_.count >= kFormulaMaxInstructions) fail(kFormulaTooLong);
        code_.instructions[code_.count++] = instruction;
    }

    void emitOperator(int16_t opcode) { emit(FormulaInstruction{0, opcode, 0}); }

    // A leading sign covers the whole first term: "-2^2" compiles to 2 2 ^ negate, which is -4. A
    // leading plus emits nothing.
    void expression() {
        bool negate = false;
        if (code_.token.opcode == opAdd || code_.token.opcode == opSubtract) {
            negate = code_.token.opcode == opSubtract;
            next();
        }
        term();
        if (negate) emitOperator(opNegate);
        while (code_.token.opcode == opAdd || code_.token.opcode == opSubtract) {
            // Kept aside because next() overwrites the token. Emitting it after the right operand
            // groups to the left: 8-3-2 becomes 8 3 - 2 -, which is 3.
            const int16_t op = code_.token.opcode;
            next();
            term();
            emitOperator(op);
        }
    }

    // Groups to the left like expression(): 8/4*2 is 4.
    void term() {
        power();
        while (code_.token.opcode == opMultiply || code_.token.opcode == opDivide) {
            const int16_t op = code_.token.opcode;
            next();
            power();
            emitOperator(op);
        }
    }

    // One "^" at most: chains need parentheses.
    void power() {
        primary();
        // In "2^3^2" the second "^" stays unread, and formula() reports it as text left.
        if (code_.token.opcode == opPower) {
            next();
            primary();
            emitOperator(opPower);
        }
    }

    // Signs are not operands, so "2*-3" is refused and "2*(-3)" compiles.
    void primary() {
        // A copy, because parsing a function's argument replaces the current token before the
        // function is emitted.
        const FormulaInstruction t = code_.token;
        switch (t.opcode) {
        case opNumber:
        case opVariable: emit(t); break;
        case opOpen:
            next();
            expression();
            if (code_.token.opcode != opClose) fail(kFormulaCloseExpected);
            break;
        case opFunction:
            // LINE and MEAN take no argument: they push a value, and each is allowed in one mode
            // only.
            if (t.index == fnLine) {
                if (code_.fitMode) fail(kFormulaLineInFit);
                emit(t);
            } else if (t.index == fnMean) {
                if (!code_.fitMode) fail(kFormulaMeanInColumn);
                emit(t);
            } else {
                next();
                if (code_.token.opcode != opOpen) fail(kFormulaOpenExpected);
                next();
                expression();
                if (code_.token.opcode != opClose) fail(kFormulaCloseExpected);
                // Emitted after its argument, so that the function finds the value on the stack.
                emit(t);
            }
            break;
        default: fail(kFormulaOperandExpected);
        }
        // Steps past the operand, the closing parenthesis or the bare name.
        next();
    }

    // The k distinct parameters used must be the first k letters. A and C give k = 2, but B is
    // unused, so the formula is refused; A and B pass. X has index 0 and is not counted.
    void checkParameters() {
        bool used[8] = {};
        for (int i = 0; i < code_.count; ++i) {
            const FormulaInstruction &in = code_.instructions[i];
            if (in.opcode == opVariable && in.index >= 1 && in.index <= 7) used[in.index] = true;
        }
        int16_t k = 0;
        for (int i = 1; i <= 7; ++i) k = static_cast<int16_t>(k + used[i]);
        for (int i = 1; i <= k; ++i)
            if (!used[i]) fail(kFormulaParameterGap);
        code_.parameterCount = k;
    }

    // Both the output and the parser's state: token, position and instruction count live in it.
    FormulaCode &code_;
    const char *text_;
};

}  // namespace

StringId formulaErrorMessage(int16_t errorCode) {
    return errorCode >= 0 && errorCode <= 10 ? kErrorMessages[errorCode] : 0;
}

// Resets the code and compiles into it. After a failure the instructions emitted so far remain, so
// the code must not be run when this returns 0. An empty or null text fails with
// kFormulaOperandExpected.
int16_t compileFormula(const char *text, FormulaCode &code, int16_t *errorCode, int16_t fitMode) {
    // Static because code.text still points to it after the return. A text from the caller is
    // likewise only pointed to.
    static const char empty[] = "";
    code.count = 0;
    // Any kind but opEnd will do: next() reads nothing once it sees opEnd, so a reused FormulaCode
    // would otherwise stay at its old end.
    code.token = FormulaInstruction{0, opNumber, 0};
    code.text = text ? text : empty;
    code.position = 0;
    code.parameterCount = 0;
    code.fitMode = fitMode;
    // Compiling clears the mean, so a caller whose formula uses MEAN must set it afterwards.
    code.mean = 0;
    int16_t error = kFormulaOk;
    code.recoveryArmed = 1;
    try {
        Compiler(code).formula();
    } catch (const CompileError &e) {
        error = e.code;
        // Turns the reading position into the error position.
        code.position = static_cast<int16_t>(code.position - 1);
    }
    code.recoveryArmed = 0;
    if (errorCode) *errorCode = error;
    return error == kFormulaOk ? 1 : 0;
}
