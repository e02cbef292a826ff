/*
 * Computes statistics over the chart's data table, whose rows and columns count from 1, and
 * converts its Y values to percentages and back. A value is valid when it is below kChartMissing,
 * a test that NaN fails too. rowsToPercent and divideYColumnsByRow belong together: the factors
 * filled by the first are what the second needs to restore the values. collectErrorColumns counts
 * and checks the error columns before columnsOfTypeList lists them. The functions that allocate
 * report failure by returning 0 with chartOutOfMemory set.
 */
#include "app/plot/colstats.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "app/chart/chartdef.h"
#include "app/plot/plothelp.h"
#include "layer/core/vyralert.h"
#include "resources/zelk_ids.h"

void columnMeanStdDev(double *mean, double *deviation, int32_t *count, int32_t n, int32_t column,
                      const ChartDef *chart) {
    const ChartData &d = chart->data;
    // Returning here, or below when no value is valid, leaves the outputs untouched, so callers
    // must preset them.
    if (d.empty() || column < 1 || column > d.columnCount) return;
    n = std::min(n, d.rowCount);
    double s = 0.0, q = 0.0;
    int32_t k = 0;
    for (int32_t r = 1; r <= n; ++r) {
        const double v = d.at(r, column);
        if (!(v < kChartMissing)) continue;
        s += v;
        q += v * v;
        ++k;
    }
    // Mean and deviation come from the sums alone: 2, 4 and 6 give s 12 and q 56, so the mean is 4
    // and the deviation the root of (56 - 48) / 2, which is 2. Rounding can push that difference
    // slightly below zero, hence the max before the root.
    if (k == 0) return;
    *mean = s / k;
    *count = k;
    *deviation = n > 2 && k >= 2 ? std::sqrt(std::max(0.0, (q - s * s / k) / (k - 1))) : 0.0;
}

void stackedMinMax(int16_t role, const ChartDef *chart, double *minimum, double *maximum) {
    // The limits start reversed, so a minimum above the maximum tells the caller that no valid
    // value was found.
    double lo = kChartMissing, hi = -kChartMissing;
    const ChartData &d = chart->data;
    for (int32_t r = 1; !d.empty() && r <= d.rowCount; ++r) {
        double sum = 0.0;
        for (int32_t c = 1; c <= d.columnCount; ++c) {
            const double v = d.at(r, c);
            if (d.role(c) != role || !(v < kChartMissing)) continue;
            // Each partial sum counts, not just the row total: 5, -2 and 4 give 5, 3 and 7, so lo
            // is 3 and hi is 7.
            sum += v;
            lo = std::min(lo, sum);
            hi = std::max(hi, sum);
        }
    }
    *minimum = lo;
    *maximum = hi;
}

int16_t rowsToPercent(ChartDef *chart, std::vector<double> *factors, double fill) {
    ChartAxis &y = chart->axis(kAxisY);
    if (y.minimum < 0.0) y.minimum = 0.0;
    // A reversed range is replaced by 0 to 100. The axis is adjusted before the data are checked,
    // so these changes remain even when the call returns 0.
    if (y.maximum < y.minimum) {
        y.minimum = 0.0;
        y.maximum = 100.0;
    }
    ChartData &d = chart->data;
    try {
        // Entry 0 is unused. A row with a missing Y value keeps this start value as its factor and
        // its data unchanged.
        factors->assign(static_cast<size_t>(d.rowCount) + 1, kChartMissing);
    } catch (const std::bad_alloc &) {
        chartOutOfMemory = 1;
        return 0;
    }
    // Every row is checked before any is changed, so a refusal leaves the data as they were.
    for (int32_t r = 1; r <= d.rowCount; ++r)
        for (int32_t c = 1; c <= d.columnCount; ++c)
            if (d.role(c) == kRoleY && d.at(r, c) < 0.0) {
                vyrAlertBeep(kAlertPercentNegative);
                factors->clear();
                return 0;
            }
    for (int32_t r = 1; r <= d.rowCount; ++r) {
        double sum = 0.0;
        bool complete = true;
        for (int32_t c = 1; c <= d.columnCount && complete; ++c) {
            if (d.role(c) != kRoleY) continue;
            const double v = d.at(r, c);
            if (v < kChartMissing) sum += v; else complete = false;
        }
        double &f = (*factors)[static_cast<size_t>(r)];
        if (!complete) continue;
        // Values 1 and 3 have the sum 4 and the factor 25, and become 25 and 75. A sum of
        // practically zero can't be scaled: its cells take fill, and the negative marker makes
        // divideYColumnsByRow pass over the row.
        f = sum < 1e-300 ? -kChartMissing : 100.0 / sum;
        for (int32_t c = 1; c <= d.columnCount; ++c) {
            if (d.role(c) != kRoleY) continue;
            double &v = d.rows[static_cast<size_t>(r)][c];
            v = sum < 1e-300 ? fill : v * f;
        }
    }
    return 1;
}

void divideYColumnsByRow(ChartDef *chart, const std::vector<double> &factors) {
    ChartData &d = chart->data;
    // The size test also covers the list that a refused rowsToPercent has cleared: nothing is
    // divided then.
    for (int32_t r = 1; r <= d.rowCount && static_cast<size_t>(r) < factors.size(); ++r) {
        const double f = factors[static_cast<size_t>(r)];
        if (!std::isfinite(f) || f == 0.0) continue;
        for (int32_t c = 1; c <= d.columnCount; ++c) {
            double &v = d.rows[static_cast<size_t>(r)][c];
            if (d.role(c) == kRoleY && v < kChartMissing) v /= f;
        }
    }
}

int16_t columnsOfTypeList(const ChartDef *chart, int16_t role, int32_t count, ColumnList *list) {
    if (count <= 0) return 1;
    ColumnList l;
    try {
        // Reserving up front means that the later push_back calls don't allocate, so the one catch
        // is enough.
        l.reserve(static_cast<size_t>(count) + 1);
    } catch (const std::bad_alloc &) {
        chartOutOfMemory = 1;
        return 0;
    }
    l.push_back(0);
    // Entry 0 is part of the size, so the loop ends once count columns are stored; with count 2
    // that is a size of 3.
    for (int32_t c = 1; c <= chart->data.columnCount && static_cast<int32_t>(l.size()) <= count; ++c)
        if (chart->data.role(c) == role) l.push_back(c);
    *list = std::move(l);
    return 1;
}

int16_t collectErrorColumns(const ChartDef *chart, int16_t axisSet, int32_t n, ErrorColumns *out) {
    // The error roles of the second axis set lie 6 above those of the first.
    const int16_t off = axisSet == 2 ? 6 : 0;
    ErrorColumns e;
    e.symmetric = countColumnsOfType(static_cast<int16_t>(kRoleDev + off), chart);
    e.negative = countColumnsOfType(static_cast<int16_t>(kRoleDevMinus + off), chart);
    e.positive = countColumnsOfType(static_cast<int16_t>(kRoleDevPlus + off), chart);
    *out = ErrorColumns();
    if (e.symmetric == 0 && e.negative == 0 && e.positive == 0) {
        vyrAlertBeep(kAlertRoleErrorNeeded);
        return 0;
    }
    if (e.symmetric > n || e.negative > n || e.positive > n) {
        vyrAlertBeep(kAlertErrorColumnsTooMany);
        return 0;
    }
    // Either n symmetric columns, or n minus and n plus columns together. With n 3, no symmetric,
    // 3 minus and 0 plus columns are refused.
    if (e.symmetric == 0 ? e.negative != n || e.positive != n : e.symmetric != n) {
        vyrAlertBeep(kAlertErrorColumnsCount);
        return 0;
    }
    // A mixture only raises the alert and goes on; extendRangeByErrors then takes the symmetric
    // columns alone.
    if (e.symmetric > 0 && (e.negative > 0 || e.positive > 0)) vyrAlertBeep(kAlertRoleErrorMixed);
    // The lists are built in a local and handed over at the end, so a failure leaves the caller's
    // structure empty.
    if (!columnsOfTypeList(chart, static_cast<int16_t>(kRoleDev + off), e.symmetric, &e.symmetricList) ||
        !columnsOfTypeList(chart, static_cast<int16_t>(kRoleDevMinus + off), e.negative, &e.negativeList) ||
        !columnsOfTypeList(chart, static_cast<int16_t>(kRoleDevPlus + off), e.positive, &e.positiveList))
        return 0;
    *out = std::move(e);
    return 1;
}

void extendRangeByErrors(const ChartDef *chart, int16_t dataRole, int32_t symmetric, int32_t negative,
                         int32_t positive, double *minimum, double *maximum) {
    const int16_t off = dataRole == kRoleY2 ? 6 : 0;
    // hi becomes the largest error found and moves both ends: 10 to 50 with errors up to 4 becomes
    // 6 to 54. Without an error column it stays 0 and so does the range.
    double lo = 0.0, hi = 0.0;
    bool any = false;
    auto merge = [&](int16_t role) {
        double a, b;
        if (countColumnsOfType(role, chart) == 0) return;
        columnsOfTypeMinMax(role, chart, &a, &b, 0);
        lo = any ? std::min(lo, a) : a;
        hi = any ? std::max(hi, b) : b;
        any = true;
    };
    if (symmetric > 0) {
        merge(static_cast<int16_t>(kRoleDev + off));
    } else {
        if (positive > 0) merge(static_cast<int16_t>(kRoleDevPlus + off));
        if (negative > 0) merge(static_cast<int16_t>(kRoleDevMinus + off));
    }
    (void)lo;
    *maximum += hi;
    *minimum = std::min(*minimum, *minimum - hi);
}
