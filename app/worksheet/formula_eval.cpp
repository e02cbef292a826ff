// The value-stack machine that runs compiled formula code, in both of its
// variable modes: a worksheet line's cells, or the fit's x and parameters.
#include <cmath>
#include <cstdint>

#include "app/worksheet/formula.h"
#include "layer/core/vyrmem.h"
#include "layer/core/vyrnum.h"
#include "app/worksheet/tabledoc.h"
#include "resources/zelk_ids.h"

namespace {

// The largest n whose factorial is finite in a double.
constexpr double kLargestFactorial = 170.0;

// A one-argument function on its argument in place: false for a domain
// error, with its message. LINE in fit mode, where the compiler refuses it,
// and a number no function has leave the argument as it is; FAC is the
// machine's own.
bool applyFunction(int16_t index, double &a, StringId *errorId) {
    switch (index) {
    case fnSin: a = std::sin(a); break;
    case fnAsin: a = std::asin(a); break;
    case fnCos: a = std::cos(a); break;
    case fnAcos: a = std::acos(a); break;
    case fnTan: a = std::tan(a); break;
    case fnAtan: a = std::atan(a); break;
    case fnLog:
    case fnLn:
        if (a <= 0) {
            *errorId = kAlertFormulaLogDomain;
            return false;
        }
        a = index == fnLog ? std::log10(a) : std::log(a);
        break;
    case fnSqrt:
        if (a < 0) {
            *errorId = kAlertFormulaSqrtDomain;
            return false;
        }
        a = std::sqrt(a);
        break;
    case fnDeg: a = vyrRadToDeg(a); break;
    case fnRad: a = vyrDegToRad(a); break;
    case fnExp: a = std::exp(a); break;
    default: break;
    }
    return true;
}

// The value of variable `index`, false when it has none: a column that does
// not exist or a cell without a number at its start, a parameter beyond g.
template <bool kFit>
bool variableValue(const FormulaVariables &vars, int16_t index, double *v) {
    if constexpr (kFit) {
        if (index < 0 || index > 7) return false;
        *v = index == 0 ? vars.x : vars.params[index];
        return true;
    } else {
        const FormulaCells &cells = *vars.cells;
        if (index <= 0 || index >= cells.columnCount) return false;
        return vyrStrToReal(cells.cell(cells.context, vars.line, index), v) != 0;
    }
}

// One walk of the instructions with a switch on the opcode, for each mode
// apart: the fit runs it for every point of every trial.
template <bool kFit>
int16_t run(const FormulaCode &code, const FormulaVariables &vars, double *value, StringId *errorId) {
    double stack[kFormulaStackSize];
    int depth = 0;
    const int count = code.count < 0 ? 0 : code.count > kFormulaMaxInstructions ? kFormulaMaxInstructions : code.count;
    // Compiled code keeps within the stack; code that would not (a deep
    // right-nested chain, or code made by hand) fails instead of writing
    // past it or reading below it.
    for (int i = 0; i < count; ++i) {
        const FormulaInstruction &in = code.instructions[i];
        switch (in.opcode) {
        case opNumber:
            if (depth >= kFormulaStackSize) return 0;
            stack[depth++] = in.operand;
            break;
        case opVariable:
            if (depth >= kFormulaStackSize || !variableValue<kFit>(vars, in.index, &stack[depth])) return 0;
            ++depth;
            break;
        // The two-operand opcodes: the value popped first is the right operand.
        case opAdd:
            if (depth < 2) return 0;
            --depth;
            stack[depth - 1] += stack[depth];
            break;
        case opSubtract:
            if (depth < 2) return 0;
            --depth;
            stack[depth - 1] -= stack[depth];
            break;
        case opMultiply:
            if (depth < 2) return 0;
            --depth;
            stack[depth - 1] *= stack[depth];
            break;
        case opDivide:
            if (depth < 2) return 0;
            --depth;
            if (stack[depth] == 0) {
                *errorId = kAlertFormulaDivideByZero;
                return 0;
            }
            stack[depth - 1] /= stack[depth];
            break;
        case opPower:
            if (depth < 2) return 0;
            --depth;
            stack[depth - 1] = vyrPow(stack[depth - 1], stack[depth]);
            break;
        case opNegate:
            if (depth < 1) return 0;
            stack[depth - 1] *= -1.0;
            break;
        case opFunction:
            if (in.index == fnMean || (!kFit && in.index == fnLine)) {
                if (depth >= kFormulaStackSize) return 0;
                stack[depth++] = in.index == fnMean ? code.mean : static_cast<double>(vars.line);
                break;
            }
            if (depth < 1) return 0;
            if (in.index == fnFac) {
                // The argument truncated toward zero, 1 below 2. Beyond 170
                // the factorial is no double, and what is no number has none.
                double &a = stack[depth - 1];
                const double n = std::trunc(a);
                if (!(n <= kLargestFactorial)) return kFormulaFault;
                a = n < 2 ? 1.0 : vyrFactorial(static_cast<int16_t>(n));
                break;
            }
            if (!applyFunction(in.index, stack[depth - 1], errorId)) return 0;
            break;
        default:
            // The parentheses are tokens only, and no other opcode is
            // ever emitted: none of them does anything.
            break;
        }
    }
    if (depth < 1) return 0;
    // An overflow or invalid operation on the way ends in a value that is no
    // finite number: the fault a floating-point trap would have raised.
    if (!std::isfinite(stack[depth - 1])) return kFormulaFault;
    *value = stack[depth - 1];
    return kFormulaValue;
}

const char *worksheetCell(const void *context, int32_t line, int32_t column) {
    return tableDocCell(static_cast<const TableDoc *>(context), line, column);
}

}  // namespace

int16_t runFormula(const FormulaCode &code, const FormulaVariables &variables, double *value, StringId *errorId) {
    return variables.fitMode ? run<true>(code, variables, value, errorId) : run<false>(code, variables, value, errorId);
}

int16_t evaluateFormulaCells(const FormulaCells &cells, int32_t line, const FormulaCode &code, double *value,
                             StringId *errorId) {
    *errorId = 0;
    return run<false>(code, columnFormulaVariables(cells, line), value, errorId);
}

int16_t evaluateFormula(VyrWindow *window, int32_t line, const FormulaCode &code, double *value,
                        StringId *errorId) {
    const TableDoc *doc = tableDocOf(window);
    if (!doc) {
        *errorId = 0;
        return 0;
    }
    const FormulaCells cells{doc, doc->columnCount, worksheetCell};
    return evaluateFormulaCells(cells, line, code, value, errorId);
}
