#pragma once
// The downhill simplex of Nelder and Mead over the parameters a to g of a
// fit formula, minimising the residual sum of squares over a series.
// Vectors and point arrays are 1-based.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/chart/chartdef.h"
#include "app/worksheet/formula.h"

constexpr int kFitMaxParameters = 7;
// The largest iteration limit the fit dialog takes.
constexpr int32_t kFitDialogMaxIterations = 999999;

// One row per vertex, n + 1 columns (the parameters, then the SSR), with a
// spare row and column so that indices run from 1.
struct Simplex {
    int n = 0;
    std::vector<double> cells;
    double &at(int row, int column) { return cells[static_cast<size_t>(row) * (n + 2) + column]; }
    double at(int row, int column) const { return cells[static_cast<size_t>(row) * (n + 2) + column]; }
};

// Sum of (f(x_i) - y_i)^2; 0.0 as soon as the fit error indicator is set.
double sumSquares(const FormulaCode &code, const double *params, int32_t count, const double *x, const double *y);
void findBestWorst(const Simplex &simplex, int16_t *low, int16_t *high, int m);
void replaceWorst(Simplex &simplex, const double *vector, const int16_t *high, int m);

// Asked every progress interval: 1 to go on, 0 to stop as if converged.
using FitProgressFn = int (*)(void *context, int32_t iteration, double value);

enum : int16_t { kSimplexFailed = 0, kSimplexDone = 1, kSimplexOutOfMemory = -1 };

struct SimplexResult {
    double params[8] = {};  // 1..n
    double ssr = 0.0;       // over all points, at params
    int32_t iterations = 0;
    int32_t evaluations = 0;  // sums of squares computed
    int16_t cancelled = 0;
};

// The progress interval for `count` points.
inline int32_t fitProgressInterval(int32_t count) { return 50 / (count > 0 ? count : 1) + 1; }

// Runs the fit. kSimplexDone with the result; kSimplexFailed with the fit
// error indicator telling why (domain error or fault; the caller shows the
// alert and clears it); kSimplexOutOfMemory. Stores the three coefficients
// in the settings. The indicator is cleared first.
int16_t runSimplex(const FormulaCode &code, FitSettings *settings, int32_t count, const double *x, const double *y,
                   SimplexResult *result, FitProgressFn progress, void *context);

// The start simplex's offsets for n parameters and initial step.
void simplexStartOffsets(int n, double step, double *p, double *q);
