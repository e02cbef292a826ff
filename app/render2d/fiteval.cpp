// The fit's evaluation of its formula: the worksheet's formula machine in
// fit mode, with the fit's per-thread error indicator.
#include "app/render2d/fiteval.h"

namespace {

thread_local int tFitError = kFitErrorNone;

}  // namespace

int fitErrorIndicator() { return tFitError; }
void setFitErrorIndicator(int value) { tFitError = value; }

int16_t evalFitFormula(const FormulaCode &code, const double *params, double x, double *result, StringId *errorId) {
    double value = 0.0;
    switch (runFormula(code, fitFormulaVariables(params, x), &value, errorId)) {
    case kFormulaValue: break;
    case kFormulaFault: tFitError = kFitErrorFault; return 0;
    default: return 0;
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
