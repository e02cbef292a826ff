// The value-stack machine that runs column-mode formula code for one line.
#include <cmath>
#include <cstdint>

#include "app/worksheet/formula.h"
#include "layer/core/vyrmem.h"
#include "layer/core/vyrnum.h"
#include "app/worksheet/tabledoc.h"
#include "resources/zelk_ids.h"

namespace {

// FAC: truncated toward zero, taken as a 64-bit integer (0 outside its
// range) and narrowed to 16 bits as the factorial's argument.
double factorialOf(double a) {
    const double t = std::trunc(a);
    int64_t n = 0;
    if (t >= -9223372036854775808.0 && t < 9223372036854775808.0) n = static_cast<int64_t>(t);
    return vyrFactorial(static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(n) & 0xFFFF)));
}

const char *worksheetCell(const void *context, int32_t line, int32_t column) {
    return tableDocCell(static_cast<const TableDoc *>(context), line, column);
}

}  // namespace

int16_t applyFormulaOperator(int16_t opcode, double *left, double right, StringId *errorId) {
    double &a = *left;
    switch (opcode) {
    case opAdd: a = a + right; break;
    case opSubtract: a = a - right; break;
    case opMultiply: a = a * right; break;
    case opDivide:
        if (right == 0) {
            *errorId = kAlertFormulaDivideByZero;
            return 0;
        }
        a = a / right;
        break;
    default: a = vyrPow(a, right); break;
    }
    return 1;
}

int16_t applyFormulaFunction(int16_t index, double *v, StringId *errorId) {
    double &a = *v;
    switch (index) {
    case fnSin: a = std::sin(a); return 1;
    case fnAsin: a = std::asin(a); return 1;
    case fnCos: a = std::cos(a); return 1;
    case fnAcos: a = std::acos(a); return 1;
    case fnTan: a = std::tan(a); return 1;
    case fnAtan: a = std::atan(a); return 1;
    case fnLog:
    case fnLn:
        if (a <= 0) {
            *errorId = kAlertFormulaLogDomain;
            return 0;
        }
        a = index == fnLog ? std::log10(a) : std::log(a);
        return 1;
    case fnSqrt:
        if (a < 0) {
            *errorId = kAlertFormulaSqrtDomain;
            return 0;
        }
        a = std::sqrt(a);
        return 1;
    case fnDeg: a = vyrRadToDeg(a); return 1;
    case fnRad: a = vyrDegToRad(a); return 1;
    case fnExp: a = std::exp(a); return 1;
    default: return -1;
    }
}

int16_t evaluateFormulaCells(const FormulaCells &cells, int32_t line, const FormulaCode &code, double *value,
                             StringId *errorId) {
    double stack[kFormulaStackSize];
    int depth = 0;
    *errorId = 0;
    const int count = code.count < 0 ? 0 : code.count > kFormulaMaxInstructions ? kFormulaMaxInstructions : code.count;
    // Compiled code never leaves the stack's bounds; code made by hand that
    // would is refused like an unreadable cell.
    for (int i = 0; i < count; ++i) {
        const FormulaInstruction &in = code.instructions[i];
        switch (in.opcode) {
        case opNumber:
            if (depth >= kFormulaStackSize) return 0;
            stack[depth++] = in.operand;
            break;
        case opVariable: {
            if (depth >= kFormulaStackSize) return 0;
            if (in.index <= 0 || in.index >= cells.columnCount) return 0;
            double v = 0;
            if (!vyrStrToReal(cells.cell(cells.context, line, in.index), &v)) return 0;
            stack[depth++] = v;
            break;
        }
        case opAdd:
        case opSubtract:
        case opMultiply:
        case opDivide:
        case opPower: {
            if (depth < 2) return 0;
            const double b = stack[--depth];
            if (!applyFormulaOperator(in.opcode, &stack[depth - 1], b, errorId)) return 0;
            break;
        }
        case opOpen:
        case opClose: break;
        case opNegate:
            if (depth < 1) return 0;
            stack[depth - 1] *= -1;
            break;
        case opFunction: {
            if (in.index == fnLine || in.index == fnMean) {
                if (depth >= kFormulaStackSize) return 0;
                stack[depth++] = in.index == fnLine ? static_cast<double>(line) : code.mean;
                break;
            }
            if (depth < 1) return 0;
            double &a = stack[depth - 1];
            if (in.index == fnFac) {
                a = factorialOf(a);
                break;
            }
            if (applyFormulaFunction(in.index, &a, errorId) != 1) return 0;
            break;
        }
        default: return 0;
        }
    }
    if (depth < 1) return 0;
    *value = stack[depth - 1];
    return 1;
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
