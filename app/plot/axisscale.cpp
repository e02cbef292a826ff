/*
 * Picks round tick steps from an axis's range, length and label lettering, widens ranges to whole
 * multiples of the step, and writes tick label texts. autoScaleAxis drives the linear case: it
 * marks the axis as scaled, then alternates calcTickStep with widening until the step settles,
 * because each changes what the other works from. Logarithmic axes skip that; checkLogAxisData
 * blanks values too small for them, and reportHiddenLogValues raises the alert. Results travel in
 * the ChartAxis fields tickStep, scaleCount and exponentLabels.
 */
#include "app/plot/axisscale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "app/plot/charttext.h"
#include "app/plot/scenewrite.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrnum.h"
#include "resources/zelk_ids.h"

namespace {

constexpr double kEulerNumber = 2.718281828459045;

int decadeOf(double v) {
    if (v == 0.0) return 0;
    return static_cast<int>(std::floor(std::log10(std::fabs(v) + 1e-300)));
}

}  // namespace

// r is the raw step scaled into (10, 100] and the answer is at or above it, so rounding does not
// produce more ticks than fit: 16.7 becomes 20, 30 becomes 50.
int16_t niceMantissa(double r) {
    if (r > 50.0) return 100;
    if (r > 25.0) return 50;
    if (r > 20.0) return 25;
    return 20;
}

// Without the tolerance 0.6 / 0.2, which comes out just under 3, would be floored to 2 and pull
// the low end down a whole step. A quotient that is not finite counts as whole, so autoScaleAxis
// leaves that end alone.
bool isWholeQuotient(double q) {
    if (!std::isfinite(q)) return true;
    // Quotients of values that are themselves multiples of the step carry a
    // few units of rounding in their last place, far above 1e-300.
    return std::fabs(q - std::round(q)) <= 64.0 * std::numeric_limits<double>::epsilon() * std::max(1.0, std::fabs(q));
}

// Leaves tickStep as it was when the range is tiny or not finite, or when scaled is 0. For
// example, a range of 10 with room for 6 labels gives raw 1.67, p 0.1, r 16.7 and a step of 2.
void calcTickStep(ChartDef *chart, ChartAxis *axis) {
    double lo = std::min(axis->minimum, axis->maximum), hi = std::max(axis->minimum, axis->maximum);
    const double range = hi - lo;
    if (!(range >= kAxisTinyRange) || !std::isfinite(range) || axis->scaled == 0) return;
    // Only switched on here, so the axis keeps exponent labels even after its range shrinks.
    if (std::max(std::fabs(lo), std::fabs(hi)) > kAxisExponentThreshold) axis->exponentLabels = 1;
    hi += range * 0.0001;
    if (lo != 0.0) lo -= range * 0.0001;
    const int neg = (lo < 0.0 || hi < 0.0) ? 1 : 0;
    int d = std::max(std::abs(decadeOf(lo)), std::abs(decadeOf(hi)));
    if (d == 0) d = 1;
    d += 1;
    sceneSetTextFont(chart, axis->labelFont, axis->labelFontSize, 0);
    double w0 = 0.0, h0 = 0.0;
    chartTextExtent(chart, "0", &w0, &h0);
    // Room for one label, counted in zeros: 0 to 100 has its top in decade 2, so d is 3 and the
    // label gets 8 widths, or 9 with a negative end.
    double w = (neg + d + 5) * w0;
    axis->scaleCount = 0;
    if (axis->exponentLabels) {
        char text[kChartNumberSize];
        double h = 0.0;
        formatAxisValueExtent(chart, d, text, &w, &h, 0, axis);
        w += w / 3.0;
    }
    // Labels on a vertical axis take 2.5 text heights each, those on other axes their full width.
    double n = axisIsVertical(axis) ? (h0 > 0.0 ? axis->length / h0 / 2.5 : 0.0) : (w > 0.0 ? axis->length / w : 0.0);
    // A zero length or lettering still gets one step over the whole range.
    if (!(n > 0.0) || !std::isfinite(n)) n = 1.0;
    const double raw = range / n;
    const double e = std::ceil(std::log10(raw)) - 2.0;
    const double p = std::pow(10.0, e);
    const double r = raw / p;
    const double step = p * niceMantissa(r);
    if (!(step > 0.0) || !std::isfinite(step)) return;
    axis->tickStep = step;
    if (!axis->exponentLabels) {
        axis->scaleCount = countDecimals(axis->tickStep);
        return;
    }
    // Exponent labels carry the mantissa digits down to the step's, so that
    // neighbouring ticks read differently (1.000000001E+12, not 1E+12 twice).
    const int stepDecade = decadeOf(step);
    // With a top of 1E+12 and a step of 2000 the decades are 12 and 3, which gives 9 digits:
    // 1.000000002E+12.
    const int digits = std::max(decadeOf(lo), decadeOf(hi)) - stepDecade + countDecimals(step / std::pow(10.0, stepDecade));
    axis->scaleCount = static_cast<int16_t>(std::clamp<int>(digits, 0, kChartMaxDecimals));
}

void autoScaleAxis(ChartDef *chart, ChartAxis *axis) {
    if (axis->logarithmic) return;
    // Has to come before calcTickStep, which returns at once while scaled is 0.
    axis->scaled = 1;
    // The smaller and greater ends, whichever field holds them: a reversed
    // axis is widened outward like any other.
    const bool reversed = axis->minimum > axis->maximum;
    double &low = reversed ? axis->maximum : axis->minimum;
    double &high = reversed ? axis->minimum : axis->maximum;
    if (axis->scaleMode >= 4) {
        if (low > 0.0) low = 0.0;
        if (high < 0.0) high = 0.0;
    }
    // Equal ends get a span made from the value itself: 5 to 5 becomes 5 to 10, and -5 to -5
    // becomes -5 to 0. Zero to zero stays empty and leaves on the next line.
    if (std::fabs(axis->maximum - axis->minimum) < kAxisTinyRange) axis->maximum = std::fabs(axis->minimum) + axis->minimum;
    if (std::fabs(axis->maximum - axis->minimum) < kAxisTinyRange) return;
    calcTickStep(chart, axis);
    auto widen = [&](double step) {
        const double hiQ = high / step, loQ = low / step;
        if (high != 0.0 && !isWholeQuotient(hiQ)) high = step * std::ceil(hiQ);
        if (low != 0.0 && !isWholeQuotient(loQ)) low = step * std::floor(loQ);
    };
    // Widening lengthens the range, which can call for a larger step and so for new ends. 3 to 97
    // with a step of 20 becomes 0 to 100; if the step computed for that is 20 again, the ends
    // already lie on it and the work is done.
    for (int pass = 1; pass <= 9; ++pass) {
        const double step = axis->tickStep;
        if (!(step > 0.0) || !std::isfinite(step)) return;
        widen(step);
        calcTickStep(chart, axis);
        if (axis->tickStep == step) return;
    }
    // A step still swinging after the last pass: the ends go onto the one kept.
    if (axis->tickStep > 0.0 && std::isfinite(axis->tickStep)) widen(axis->tickStep);
}

void orderAxisRange(ChartAxis *axis) {
    if (axis->minimum > axis->maximum) std::swap(axis->minimum, axis->maximum);
}

// Row 0 holds the column roles, so values start at row 1. The replacement happens in chart->data
// itself; a caller that needs the numbers later must keep its own copy.
int16_t dropNonPositive(ChartDef *chart, int32_t column) {
    ChartData &data = chart->data;
    if (column < 1 || column > data.columnCount) return 1;
    for (int32_t row = 1; row <= data.rowCount; ++row) {
        double &v = data.rows[static_cast<size_t>(row)][column];
        if (v < kAxisTinyRange) {
            data.noteHiddenLogValue(column, row);
            v = kChartMissing;
        }
    }
    return 1;
}

// Deviation roles share the axis of their Y role. Ids count from 1, the axes array from 0.
ChartAxis *axisOfRole(ChartDef *chart, int16_t role) {
    int16_t id = 0;
    switch (role) {
        case kRoleX: id = kAxisX; break;
        case kRoleX2: id = kAxisX2; break;
        case kRoleY: case kRoleDev: case kRoleDevPlus: case kRoleDevMinus: id = kAxisY; break;
        case kRoleY2: case kRoleDev2: case kRoleDevPlus2: case kRoleDevMinus2: id = kAxisY2; break;
        case kRoleZ: case kRoleZ2: id = kAxisZ; break;
        default: return nullptr;
    }
    return &chart->axes[id - 1];
}

int16_t checkLogAxisData(ChartDef *chart, int16_t role) {
    const ChartAxis *axis = axisOfRole(chart, role);
    if (!axis || !axis->logarithmic) return 1;
    const ChartData &data = chart->data;
    if (data.rows.empty()) return 1;
    for (int32_t c = 1; c <= data.columnCount; ++c)
        if (static_cast<int16_t>(data.rows[0][c]) == role) dropNonPositive(chart, c);
    return 1;
}

void reportHiddenLogValues(const ChartData &drawn, ChartData *kept) {
    if (drawn.hiddenLogCount == 0 || kept->hiddenLogReported) return;
    kept->hiddenLogReported = true;
    vyrAlert(kAlertChartLogValue, 1, static_cast<long>(drawn.hiddenLogCount),
             static_cast<long>(drawn.sheetColumn(drawn.hiddenLogColumn)),
             static_cast<long>(drawn.sheetLine(drawn.hiddenLogRow)));
}

void axisTickLabelText(const ChartAxis *axis, double value, int16_t decimals, char *buffer) {
    if (decimals < 0) decimals = 0;
    if (decimals > kChartMaxDecimals) decimals = kChartMaxDecimals;
    vyrRealToStr(buffer, kChartNumberSize, value, decimals, axis->decimalPoint ? 0 : 1, axis->exponentLabels);
}

// value is the major tick and must be positive; minorValue is read only when minor is set. The
// exponent form returns without touching decimals or scaleCount.
void logLabelText(ChartAxis *axis, double value, double minorValue, const char *baseText, char *text,
                  int16_t *decimals, int16_t minor) {
    text[0] = '\0';
    if (axis->exponentLabels) {
        long n = 0;
        if (axis->logKind == kLogBase10) n = std::lround(std::log10(value));
        else if (axis->logKind == kLogNatural) n = std::lround(std::log(value));
        else n = std::lround(std::log2(value));
        char digits[24], marked[2 * sizeof digits + 1];
        std::snprintf(digits, sizeof digits, "%ld", n);
        markRun(marked, digits, '^');
        if (minor) {
            // For a minor label at 300 above the major tick 100, m is 3 and the exponent, taken
            // from value, is 2.
            const long m = std::lround(minorValue / value);
            std::snprintf(text, kChartNumberSize, "%ld*%s%s", m, baseText, marked);
        } else {
            std::snprintf(text, kChartNumberSize, "%s%s", baseText, marked);
        }
        return;
    }
    int16_t d = 0;
    if (axis->scaled == 0) {
        d = axis->scaleCount;
    } else if (minor) {
        char printed[kChartNumberSize];
        // Printing to 12 decimals and reading back strips rounding noise, so 0.30000000000000004
        // is counted as 0.3.
        vyrRealToStr(printed, sizeof printed, minorValue, 12, 0, 0);
        d = countDecimals(vyrAtof(printed));
    } else if (axis->logKind == kLogBase10) {
        // 0.001 needs 3 decimals; values from 1 up need none.
        d = value < 1.0 ? static_cast<int16_t>(std::lround(std::fabs(std::log10(value)))) : 0;
    } else if (axis->logKind == kLogNatural) {
        d = static_cast<int16_t>((value < kEulerNumber ? std::lround(std::fabs(std::log(value))) : 0) + 2);
    } else {
        int e = 0;
        std::frexp(value, &e);
        // frexp splits 0.25 into 0.5 * 2^-1, so e is -1 and d is 2, just enough to write 0.25
        // exactly; 0.5 has e 0 and d 1.
        d = static_cast<int16_t>(value < 1.0 ? std::abs(e) + 1 : 0);
    }
    if (d > kChartMaxDecimals) d = kChartMaxDecimals;
    *decimals = d;
    axis->scaleCount = d;
}
