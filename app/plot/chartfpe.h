#pragma once
// Floating-point faults of chart computations. Traps stay masked: a
// computation tests its results and leaves by throwing ChartFpeFault, which
// the fit boundary, the scene pass and the chart thread's top catch.
#include <cfenv>
#include <cmath>
#include <stdexcept>

#include "layer/core/vyralert.h"
#include "resources/zelk_ids.h"

struct ChartFpeFault : std::runtime_error {
    ChartFpeFault() : std::runtime_error("floating-point fault") {}
};

constexpr int kChartFpeFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

// Clears the flags at its start; check() throws when a fault was raised since.
class ChartFpeScope {
public:
    ChartFpeScope() { std::feclearexcept(FE_ALL_EXCEPT); }
    ~ChartFpeScope() { std::feclearexcept(FE_ALL_EXCEPT); }
    ChartFpeScope(const ChartFpeScope &) = delete;
    ChartFpeScope &operator=(const ChartFpeScope &) = delete;
    static void check() {
        if (std::fetestexcept(kChartFpeFlags)) throw ChartFpeFault();
    }
};

// The value itself, or a fault when it is not finite.
inline double chartFinite(double v) {
    if (!std::isfinite(v)) throw ChartFpeFault();
    return v;
}

// Runs a protected computation (a spline, a regression, a nonlinear fit):
// 1 when it ended normally, 0 after alert 0x0EA10029 when it faulted. The
// flags are clear afterwards, so a later computation starts clean.
template <class F>
int chartProtectedFit(F &&compute) {
    try {
        ChartFpeScope scope;
        compute();
        ChartFpeScope::check();
        return 1;
    } catch (const ChartFpeFault &) {
        vyrAlert(kAlertChartFpe, 1);
        return 0;
    }
}
