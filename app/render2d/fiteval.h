#pragma once
// Runs the compiled code of a fit formula for one x and one parameter vector
// (the worksheet's formula machine in fit mode). Failures are kept in a
// per-thread error indicator instead of errno: once it is set, every later
// evaluation on the thread fails until a caller clears it.
#include <cstdint>

#include "app/worksheet/formula.h"

// Values of the fit error indicator.
enum : int { kFitErrorNone = 0, kFitErrorDomain = 1, kFitErrorFault = 2 };

int fitErrorIndicator();
void setFitErrorIndicator(int value);
inline void clearFitErrorIndicator() { setFitErrorIndicator(kFitErrorNone); }

// 1 with the value in `result`; 0 otherwise. `errorId` is written only for a
// division by zero, a logarithm of a value not above 0 or a square root of a
// negative value; `result` only when the program ran to its end. A
// floating-point fault (kFormulaFault: FAC beyond 170, a result that is not
// finite) sets the indicator to kFitErrorFault, as the fault's trap would.
// `params` is 1-based: params[1] to params[7] are a to g.
int16_t evalFitFormula(const FormulaCode &code, const double *params, double x, double *result, StringId *errorId);

// The value, or 0.0 with the indicator set (to kFitErrorDomain unless a
// fault already set it).
double fitFormulaValue(const FormulaCode &code, const double *params, double x);
