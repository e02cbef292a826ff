/*
 * Gives the plotting code its shared arithmetic: lengths to integer plot units, data values to
 * positions along an axis, column scans, tick storage and small geometry tests. A position is
 * built in steps, with axisScaleOf giving centimetres per axis unit, valueToXAxis or valueToYAxis
 * applying it to a cell, and toPlotUnits rounding a length. Failures are reported through two
 * global flags that this code sets but does not clear. Valid values are recognised by v <
 * kChartMissing, a test that NaN fails too.
 */
#include "app/plot/plothelp.h"

#include <cmath>
#include <new>

#include "layer/core/vyrmem.h"

int16_t chartCoordOverflow = 0;
int16_t chartOutOfMemory = 0;

// Out of range lengths are clamped to the limit and flagged, so the cast to 16 bits stays defined.
// NaN passes both range tests and needs its own, giving 0.
int16_t toPlotUnits(double centimetres) {
    const double v = centimetres * kPlotUnitsPerCm;
    if (v > kPlotLimit) {
        chartCoordOverflow = 1;
        return kPlotLimit;
    }
    if (v < -kPlotLimit) {
        chartCoordOverflow = 1;
        return -kPlotLimit;
    }
    if (std::isnan(v)) {
        chartCoordOverflow = 1;
        return 0;
    }
    return static_cast<int16_t>(vyrRound(v));
}

// Any kind other than base 2 and base 10 means the natural logarithm. Zero gives minus infinity
// and a negative number NaN, so callers must filter such values.
double logOfKind(int16_t logKind, double x) {
    if (logKind == kLogBase2) return std::log(x) / std::log(2.0);
    if (logKind == kLogBase10) return std::log10(x);
    return std::log(x);
}

double axisScaled(const ChartAxis &a, double v) { return a.logarithmic ? logOfKind(a.logKind, v) : v; }

double axisOffset(const ChartAxis &a, double v) { return axisScaled(a, v) - axisScaled(a, a.minimum); }

double axisSpan(const ChartAxis &a) { return axisScaled(a, a.maximum) - axisScaled(a, a.minimum); }

// A logarithmic base 10 axis from 1 to 1000 spans 3, so a length of 12 cm gives 4 cm per decade
// and places 100 at 8 cm. An empty or non-finite span, such as a logarithmic axis starting at 0,
// gives 0 instead of a division that spreads infinities.
double axisScaleOf(const ChartAxis *a) {
    const double span = axisSpan(*a);
    return span != 0.0 && std::isfinite(span) ? a->length / span : 0.0;
}

namespace {
double valueToAxis(double scale, int32_t line, int32_t column, const ChartDef *chart, int axisId, int origin) {
    const double v = chart->data.at(line, column);
    const ChartAxis &a = chart->axis(axisId);
    // Both directions take their origin from the X axis placement, element 0 for X and element 1
    // for Y.
    const double o = chart->axis(kAxisX).placement[origin];
    // Zero and negative values have no logarithm; they are noted on the chart as hidden and then
    // treated as missing. The note takes the column before the line, the reverse of at().
    if (a.logarithmic && v < 1e-300) {
        chart->data.noteHiddenLogValue(column, line);
        return kChartMissing;
    }
    if (!(v < kChartMissing)) return kChartMissing;
    if (a.logarithmic) return (logOfKind(a.logKind, v) - logOfKind(a.logKind, a.minimum)) * scale + o;
    return (v - a.minimum) * scale + o;
}
}  // namespace

double valueToYAxis(double scale, int32_t line, int32_t column, const ChartDef *chart) {
    return valueToAxis(scale, line, column, chart, kAxisY, 1);
}

double valueToXAxis(double scale, int32_t line, int32_t column, const ChartDef *chart) {
    return valueToAxis(scale, line, column, chart, kAxisX, 0);
}

// Columns count from 1, so 0 can mean that none has the role. The first match wins.
int32_t findColumnOfType(const ChartDef *chart, int16_t role) {
    const ChartData &d = chart->data;
    for (int32_t c = 1; !d.empty() && c <= d.columnCount; ++c)
        if (d.role(c) == role) return c;
    return 0;
}

int32_t countValidValues(int32_t column, const ChartDef *chart) {
    const ChartData &d = chart->data;
    int32_t n = 0;
    for (int32_t r = 1; !d.empty() && r <= d.rowCount; ++r) n += d.at(r, column) < kChartMissing;
    return n;
}

// The outputs are set to 0 even when the result is 0, which happens for a wrong role, a bad column
// or a column without valid values.
int16_t columnMinMax(int16_t role, int32_t column, const ChartDef *chart, double *minimum, double *maximum) {
    *minimum = *maximum = 0.0;
    const ChartData &d = chart->data;
    if (d.empty() || column < 1 || column > d.columnCount || d.role(column) != role) return 0;
    bool any = false;
    double lo = 0.0, hi = 0.0;
    for (int32_t r = 1; r <= d.rowCount; ++r) {
        const double v = d.at(r, column);
        if (!(v < kChartMissing)) continue;
        if (!any) {
            lo = hi = v;
            any = true;
        } else if (v > hi) {
            hi = v;
        } else if (v < lo) {
            lo = v;
        }
    }
    if (!any) return 0;
    *minimum = lo;
    *maximum = hi;
    return 1;
}

// Without a valid value this is 0.0 / 0, a NaN, which fails v < kChartMissing just as a missing
// value does. The column must exist.
double columnMean(const ChartDef *chart, int32_t column) {
    const ChartData &d = chart->data;
    double sum = 0.0;
    int32_t n = 0;
    for (int32_t r = 1; r <= d.rowCount; ++r) {
        const double v = d.at(r, column);
        if (v < kChartMissing) {
            sum += v;
            ++n;
        }
    }
    return sum / n;
}

// Grows the list as needed and fills the gap with 0: setting index 7 in a list of three makes
// eight entries, 3 to 6 being 0. A failed allocation sets the flag and returns 0.
int16_t setTickPos(ChartAxis *axis, int32_t index, double value) {
    if (index < 0) return 0;
    try {
        if (static_cast<size_t>(index) >= axis->tickPositions.size())
            axis->tickPositions.resize(static_cast<size_t>(index) + 1, 0.0);
    } catch (const std::bad_alloc &) {
        chartOutOfMemory = 1;
        return 0;
    }
    axis->tickPositions[static_cast<size_t>(index)] = value;
    return 1;
}

double getTickPos(const ChartAxis *axis, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= axis->tickPositions.size()) return 0.0;
    return axis->tickPositions[static_cast<size_t>(index)];
}

void clearTickPos(ChartAxis *axis) { axis->tickPositions = {}; }

// Null text gives an empty title and no flag; only a failed allocation sets it. The new string is
// built before the assignment, so the old title survives that failure.
void flagIfNull(const char *text, ChartAxis *axis) {
    try {
        axis->titleText = std::string(text ? text : "");
    } catch (const std::bad_alloc &) {
        chartOutOfMemory = 1;
    }
}

void msgTooFewData() { vyrAlertBeep(kAlertChartTooFewData); }

// Takes y before x, like atan2, but moves the result into 0 to 2 pi: y = -1, x = 1 gives 7 pi / 4
// instead of -pi / 4. The zero vector gives 0.
double vectorAngle(double y, double x) {
    constexpr double kPi = 3.14159265358979323846;
    if (x == 0.0) return y == 0.0 ? 0.0 : y > 0.0 ? kPi / 2 : 3 * kPi / 2;
    double a = std::atan2(y, x);
    if (y < 0.0) a += 2 * kPi;
    return a;
}

// The limits may come in either order and belong to the range.
int16_t isBetween(double x, double a, double b) { return (a <= x && x <= b) || (b <= x && x <= a); }

int16_t isBetweenInt(int32_t x, int32_t a, int32_t b) { return (a <= x && x <= b) || (b <= x && x <= a); }

int16_t isOrdered(int16_t flag, double a, double b) { return flag ? a >= b : b >= a; }

// Works relative to the centre and returns a single point where the segment meets the circle, even
// if there are two. Without one the outputs stay unwritten.
int16_t circleLineIntersect(int16_t cx, int16_t cy, int16_t r, int16_t x1i, int16_t y1i, int16_t x2i, int16_t y2i,
                            int16_t *x, int16_t *y) {
    // 64-bit, so that squares of 16-bit coordinates do not wrap.
    const int64_t x1 = x1i - cx, y1 = y1i - cy, x2 = x2i - cx, y2 = y2i - cy, rr = r;
    int64_t rx = 0, ry = 0;
    bool found = false;
    // Vertical segments are handled apart because the slope below would divide by zero.
    if (x1 == x2) {
        if (x1 == 0) {
            if (isBetweenInt(static_cast<int32_t>(rr), static_cast<int32_t>(y1), static_cast<int32_t>(y2))) {
                ry = rr;
                found = true;
            } else if (isBetweenInt(static_cast<int32_t>(-rr), static_cast<int32_t>(y1), static_cast<int32_t>(y2))) {
                ry = -rr;
                found = true;
            }
        } else {
            const bool inside1 = x1 * x1 + y1 * y1 <= rr * rr, inside2 = x2 * x2 + y2 * y2 <= rr * rr;
            const bool crosses = (y1 > 0 && y2 <= 0) || (y2 > 0 && y1 <= 0);
            if ((inside1 || inside2 || crosses) && std::llabs(x1) <= rr) {
                const int64_t h = vyrRound(std::sqrt(static_cast<double>(rr * rr - x1 * x1)));
                bool up;
                if (crosses)
                    up = isBetweenInt(static_cast<int32_t>(rr), static_cast<int32_t>(y1), static_cast<int32_t>(y2));
                else
                    up = y1 > 0;
                rx = x1;
                ry = up ? h : -h;
                found = true;
            }
        }
    } else {
        // Putting y = mX + b into the circle's equation gives X * X + pX + q = 0. From the centre
        // to (6, 6) with r = 5, m = 1 and q = -12.5, so X is about 3.54 and the point rounds to
        // (4, 4). A negative disc means the line misses the circle.
        const double m = static_cast<double>(y2 - y1) / static_cast<double>(x2 - x1);
        const double b = static_cast<double>(y1) - m * static_cast<double>(x1);
        const double k = 1 + m * m, p = 2 * m * b / k, q = (b * b - static_cast<double>(rr * rr)) / k;
        const double disc = p * p / 4 - q;
        if (disc >= 0) {
            const double s = std::sqrt(disc);
            // The larger X is tried first, so it wins when both crossings lie on the segment.
            for (double X : {-p / 2 + s, -p / 2 - s}) {
                // Tests along the direction in which the segment is longer, since a steep one may
                // span too few x units for a rounded X to tell.
                const bool ok = m * m < 1
                                    ? isBetween(vyrRound(X), static_cast<double>(x1), static_cast<double>(x2))
                                    : isBetween(vyrRound(m * X + b), static_cast<double>(y1), static_cast<double>(y2));
                if (ok) {
                    rx = vyrRound(X);
                    ry = vyrRound(m * X + b);
                    found = true;
                    break;
                }
            }
        }
    }
    if (!found) return 0;
    *x = static_cast<int16_t>(rx + cx);
    *y = static_cast<int16_t>(ry + cy);
    return 1;
}
