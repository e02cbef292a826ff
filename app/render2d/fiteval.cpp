// The evaluator of fit formulas: the same postfix code as column formulas,
// with x and the parameters a to g as its variables.
#include "app/render2d/fiteval.h"

#include <cmath>

#include "layer/core/vyrmem.h"
#include "layer/core/vyrnum.h"

namespace {

thread_local int tFitError = kFitErrorNone;

// The largest n whose factorial is finite in a double.
constexpr double kLargestFactorial = 170.0;

}  // namespace

int fitErrorIndicator() { return tFitError; }
void setFitErrorIndicator(int value) { tFitError = value; }

int16_t evalFitFormula(const FormulaCode &code, const double *params, double x, double *result, StringId *errorId) {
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
            if (depth >= kFormulaStackSize || in.index < 0 || in.index > 7) return 0;
            stack[depth++] = in.index == 0 ? x : params[in.index];
            break;
        case opAdd:
        case opSubtract:
        case opMultiply:
        case opDivide:
        case opPower: {
            if (depth < 2) return 0;
            // The value popped first is the right operand.
            const double r = stack[--depth];
            if (!applyFormulaOperator(in.opcode, &stack[depth - 1], r, errorId)) return 0;
            break;
        }
        case opNegate:
            if (depth < 1) return 0;
            stack[depth - 1] *= -1.0;
            break;
        case opFunction: {
            if (in.index == fnMean) {
                if (depth >= kFormulaStackSize) return 0;
                stack[depth++] = code.mean;
                break;
            }
            if (depth < 1) return 0;
            double &v = stack[depth - 1];
            switch (in.index) {
            case fnFac: {
                // Beyond 170 the factorial is no double, and NaN has no integer.
                const double n = std::trunc(v);
                if (!(n <= kLargestFactorial)) {
                    tFitError = kFitErrorFault;
                    return 0;
                }
                v = n < 2.0 ? 1.0 : vyrFactorial(static_cast<int16_t>(n));
                break;
            }
            default:
                // Any other number leaves the value as it is.
                if (applyFormulaFunction(in.index, &v, errorId) == 0) return 0;
                break;
            }
            break;
        }
        default: break;
        }
    }
    if (depth < 1) return 0;
    const double value = stack[depth - 1];
    if (!std::isfinite(value)) {
        tFitError = kFitErrorFault;
        return 0;
    }
    *result = value;
    return tFitError == kFitErrorNone ? 1 : 0;
}

double fitFormulaValue(const FormulaCode &code, const double *params, double x) {
    double result = 0.0;
    StringId errorId = 0;
    if (evalFitFormula(code, params, x, &result, &errorId)) return result;
    if (tFitError == kFitErrorNone) tFitError = kFitErrorDomain;
    return 0.0;
}
