/*
 * Prepares the storage for contour tracing and picks the values at which lines are drawn. The node
 * grid and the level table drop their old contents before allocating, so a failed allocation
 * leaves them with zero counts. Level selection turns a data range into ascending values; its
 * automatic path also writes the step back to the Y axis and the surface settings, from where a
 * later drawing can reuse it.
 */
#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "app/plot/axisscale.h"
#include "app/plot/charttext.h"
#include "app/plot/plothelp.h"
#include "app/render3d/isolines.h"

bool IsoGrid::allocate(int32_t rowCount, int32_t columnCount) {
    nodes.clear();
    rows = columns = 0;
    if (rowCount < 1 || columnCount < 1) return false;
    try {
        // Both factors are widened first, because the product of two 32-bit counts can overflow
        // int32_t.
        nodes.assign(static_cast<size_t>(rowCount) * static_cast<size_t>(columnCount), GridNode{});
    } catch (const std::bad_alloc &) {
        return false;
    }
    rows = rowCount;
    columns = columnCount;
    return true;
}

std::vector<const double *> isoMatrixRows(const ChartGrid &grid) {
    std::vector<const double *> rows;
    if (!grid.present()) return rows;
    const size_t width = static_cast<size_t>(grid.columns) + 1;
    rows.reserve(static_cast<size_t>(grid.rows) + 1);
    // With 2 rows and 3 columns the width is 4 and the pointers stand at values 0, 4 and 8. They
    // point into grid.values, so they hold only until that vector reallocates or dies.
    for (int32_t r = 0; r <= grid.rows; ++r) rows.push_back(grid.values.data() + static_cast<size_t>(r) * width);
    return rows;
}

int16_t newIsoLevelTable(IsoLevelTable *table, int32_t count) {
    freeIsoLevelTable(table);
    try {
        table->levels.resize(static_cast<size_t>(count < 0 ? 0 : count));
    } catch (const std::bad_alloc &) {
        chartOutOfMemory = 1;
        return 0;
    }
    table->count = count < 0 ? 0 : count;
    return 1;
}

void freeIsoLevelTable(IsoLevelTable *table) {
    // Swapping with a temporary gives the memory back, where clear() would keep the capacity.
    std::vector<IsoLevel>().swap(table->levels);
    table->count = 0;
}

namespace {
// A round step for about twelve levels across the range: 10^e times 20,
// 25, 50 or 100.
double roundLevelStep(double range) {
    // A range of 100 gives s = 8.33, e = -1 and v = 83.3, so the step is 0.1 * 100 = 10.
    const double s = range / 12;
    const double e = std::ceil(std::log10(s)) - 2;
    const double v = s / std::pow(10.0, e);
    const double mult = v > 50 ? 100 : v > 25 ? 50 : v > 20 ? 25 : 20;
    return std::pow(10.0, e) * mult;
}
}  // namespace

int32_t chooseIsoLevels(ChartDef *chart, double lo, double hi, int16_t fixedStep, double step, double *levels) {
    if (lo > hi) std::swap(lo, hi);
    const double range = hi - lo;
    if (!std::isfinite(range) || !(range >= kAxisTinyRange)) {
        // Nothing to step through: one level, and no step to divide by.
        levels[0] = lo;
        return std::isfinite(lo) ? 1 : 0;
    }
    int32_t n = 0;
    // A fixed step must advance the level at the magnitude of the values.
    const bool fixedUsable = fixedStep && std::isfinite(step) && step > 0 && lo + step > lo && range / step < 1e9;
    if (fixedUsable) {
        for (int64_t k = 0; n < kIsoMaxLevels; ++k) {
            const double v = lo + static_cast<double>(k) * step;
            if (v > hi) break;
            if (v >= lo) levels[n++] = v;
        }
        return n;
    }
    ChartAxis &axis = chart->axis(kAxisY);
    // An automatic step carried over from the last drawing, else a new one.
    const bool keep = !fixedStep && std::isfinite(step) && step > 0 && lo + step > lo && range / step < 1e6;
    double s = keep ? step : roundLevelStep(range);
    if (!(std::isfinite(s) && s > 0 && lo + s > lo)) s = range / 30;
    if (std::max(std::fabs(lo), std::fabs(hi)) > kAxisExponentThreshold) axis.exponentLabels = 1;
    axis.tickStep = s;
    axis.scaleCount = axis.exponentLabels ? axis.scaleCount : countDecimals(s);
    chart->surfaceSettings.value2 = s;
    // For 3 to 97 the step is 10 and the levels run from 10 to 90.
    double first = std::ceil(lo / s) * s;
    if (first < lo) first += s;
    for (int32_t k = 0; n < kIsoMaxLevels; ++k) {
        const double v = first + k * s;
        // The tolerance keeps a level that rounding has pushed just past hi.
        if (v > hi + s * 1e-9) break;
        levels[n++] = std::fabs(v) < s * 1e-9 ? 0.0 : v;
    }
    return n;
}
