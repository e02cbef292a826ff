/*
 * Paints the bars of a chart row by row and, within a row, column by column. drawBarSeries packs
 * its arguments into a BarLayout and runs drawBarPass once for a flat chart; a 3D chart may take a
 * second pass from the opposite end, which finishes with the bar the first one stopped at. A pass
 * moves x along the category axis, clamps each value to the axis, places the prism or rectangle
 * and then calls drawErrorBars and drawLabels. Pen, line type and pick id are scene state shared
 * by these steps, so each step sets what it needs before drawing.
 */
#include "app/render2d/barpaint.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/chart/chartdef.h"
#include "app/plot/chartids.h"
#include "app/plot/chartscene.h"
#include "app/plot/charttext.h"
#include "app/plot/plothelp.h"
#include "app/plot/scenewrite.h"
#include "app/plot/view3d.h"

namespace {

// The values that stay fixed through both passes of one call. drawBarSeries fills it by position,
// so a field moved here must move there too: many neighbours have the same type and a swap would
// still compile. errors points at the caller's object and is valid only during that call.
struct BarLayout {
    ChartDef *chart;
    double axisStart;
    int16_t is3d, fromBase;
    double categoryOrigin, gap;
    int32_t firstRow, lastRow;
    int16_t flat;
    double categoryLength;
    int32_t seriesCount;
    int16_t leftErrors, rightErrors;
    const BarErrorColumns *errors;
    double barWidth, barDepth;
    int16_t labelAngle;
    const int16_t (*sectionA)[2];
    const int16_t (*sectionB)[2];
};

// Columns of other roles, such as those holding deviations, take no room on the category axis and
// do not count as a series.
bool isBarColumn(const ChartDef *c, int32_t column) {
    const int16_t r = c->data.role(column);
    return r == kRoleY || r == kRoleY2;
}

// The value's place on an axis of the scale, unclamped.
double onAxis(const ChartAxis &a, double start, double scale, double v) {
    // The negated test also catches a NaN. Callers turn the negative infinity into the axis start
    // by clamping, or into an end below it for error bars.
    if (a.logarithmic && !(v > 0.0)) return -HUGE_VAL;
    return start + axisOffset(a, v) * scale;
}

// Wraps a number counted from 1 into the style slots 1 to kChartSeriesCount: kChartSeriesCount
// keeps its own slot and kChartSeriesCount + 1 returns to slot 1.
int32_t slotOf(int32_t k) { return (k - 1) % kChartSeriesCount + 1; }

// The k-th entry (from 1) of a list, 0 when it has none.
int32_t entry(const ColumnList &list, int32_t count, int32_t k) {
    // Element 0 of a list is never read, so a list with three entries must hold four elements;
    // both the count and the real size limit k.
    return k >= 1 && k <= count && static_cast<size_t>(k) < list.size() ? list[static_cast<size_t>(k)] : 0;
}

void drawErrorBars(const BarLayout &L, int32_t row, int32_t column, int32_t counter, double x, double top,
                   double axisEnd, const ChartAxis &axis, double scale) {
    ChartDef *c = L.chart;
    const int16_t role = c->data.role(column);
    const int side = role == kRoleY2 ? 1 : 0;
    if (side == 0 ? !L.leftErrors : !L.rightErrors) return;
    // The k-th Y column of its side.
    int32_t k = 0;
    // With the roles Y, Y2, Y the third column gives k = 2 on the left side, so it takes the
    // second entry of the left lists.
    for (int32_t j = 1; j <= column; ++j)
        if (c->data.role(j) == role) ++k;
    const ErrorColumns &e = L.errors->side[side];
    const double v = c->data.at(row, column);
    // Error bars take their style and pick id from the numbers after those of the series. With
    // three series, the bar with counter 1 uses number 5.
    const int32_t slot = slotOf(L.seriesCount + counter + 1);
    const int16_t w = c->seriesLineStyle[3][slot];
    sceneSetPen(static_cast<int16_t>(w / 6), c->seriesLineStyle[2][slot] > 0 ? c->seriesLineStyle[2][slot] : 1);
    sceneSetPickId(seriesElementId(L.seriesCount + counter + 1, 0), 0);
    const double cx = x + L.barWidth / 2;
    auto bar = [&](double end) {
        // A non-positive end on a logarithmic axis lies below the axis start.
        const double p = std::isinf(end) && end < 0 ? L.axisStart - 1.0 : end;
        sceneAddClippedErrorBarD(cx, top, 0.0, c->lengthOption, p - top, L.axisStart, axisEnd);
    };
    // No list entry, a column outside the data and a missing cell all end as kChartMissing, which
    // fails the "less than" tests below, so no bar is drawn.
    auto deviation = [&](const ColumnList &list, int32_t count) -> double {
        const int32_t col = entry(list, count, k);
        if (col <= 0 || col > c->data.columnCount) return kChartMissing;
        return c->data.at(row, col);
    };
    const double sym = deviation(e.symmetricList, e.symmetric);
    if (sym < kChartMissing) {
        bar(onAxis(axis, L.axisStart, scale, v + sym));
        bar(onAxis(axis, L.axisStart, scale, v - sym));
    }
    const double up = deviation(e.positiveList, e.positive);
    if (up < kChartMissing) bar(onAxis(axis, L.axisStart, scale, v + up));
    const double down = deviation(e.negativeList, e.negative);
    if (down < kChartMissing) bar(onAxis(axis, L.axisStart, scale, v - down));
    sceneSetPen(1, 1);
}

void drawLabels(const BarLayout &L, bool floating, int32_t row, double x, double lo, double h, double basePos,
                double v, double partner, double axisEnd, const ChartAxis &axis,
                const std::vector<const char *> &labels) {
    ChartDef *c = L.chart;
    const double depth = L.is3d ? -(L.gap / 2) * c->axis(kAxisX).wallBox : 0.0;
    const bool horizontal = c->kindOption != 0;
    const int16_t top = horizontal ? 4 : 1;
    auto label = [&](double pos, double value, int16_t placement) {
        drawValueLabel(x + L.barWidth / 2, pos, depth, L.axisStart, axisEnd, value, L.labelAngle, placement, h / 2,
                       row, labels.data(), c);
    };
    if (floating) {
        if (c->valueLabelStyle != 1) return;
        const bool ascending = axis.maximum >= axis.minimum;
        // On a descending axis the larger value lies at the lower end of the bar. For the values 2
        // and 5 on an axis from 10 down to 0, the lower label shows 5 and the upper one 2.
        const double lower = ascending ? std::min(v, partner) : std::max(v, partner);
        const double upper = lower == v ? partner : v;
        label(lo, lower, 2);
        label(lo + h, upper, top);
        return;
    }
    if (L.fromBase) {
        // A bar rising above the base is labelled at its upper end. One that hangs below it has lo
        // + h equal to basePos and is labelled at its lower end.
        if (lo + h > basePos) label(lo + h, v, top);
        else label(lo, v, 2);
    } else if (horizontal) {
        label(lo, v, 1);
    } else {
        label(lo + h, v, 1);
    }
}

// One pass over the rows in one direction. The second pass, from the far
// end, draws exactly the bars the first one left: up to where it stopped,
// without asking the order again -- near the turn a rounded answer can
// flip back and forth, and asking would draw bars twice or not at all.
BarPassStop drawBarPass(const BarLayout &L, int32_t from, int32_t to, int32_t rowStep, int16_t step,
                        bool orderTest, double x, const BarPassStop *stopAt) {
    ChartDef *c = L.chart;
    const ChartData &d = c->data;
    sceneSetTextFont(c, c->chartFont, c->chartFontSize, 0);
    const bool floating = isFloatingBarKind(c->kind, c->subkind);
    const bool horizontal = c->kindOption != 0;
    const ChartAxis &left = c->axis(kAxisY);
    const double axisEnd = L.axisStart + left.length;
    // These pointers refer to the strings in d.rowLabels, which must not change while the pass
    // runs.
    std::vector<const char *> labels(d.rowLabels.size());
    for (size_t i = 0; i < labels.size(); ++i) labels[i] = d.rowLabels[i].c_str();
    double basePos = L.axisStart;
    // The loop ends only when row equals to, or at the stop row, so rowStep must lead from the
    // first to the last row exactly.
    for (int32_t row = from;; row += rowStep) {
        const bool lastOfPass = stopAt && row == stopAt->row;
        // The k-th bar of every row belongs to series k.
        int32_t counter = step > 0 ? -1 : (floating ? L.seriesCount / 2 : L.seriesCount);
        int32_t column = step > 0 ? 1 : d.columnCount;
        while (column >= 1 && column <= d.columnCount) {
            if (!isBarColumn(c, column)) {
                column += step;
                continue;
            }
            // The stop bar itself is still drawn here, because the first pass left before drawing
            // it. If that pass stopped at row 2, column 3, the backward pass draws row 2 down to
            // column 3 and breaks at column 2.
            if (lastOfPass && (step > 0 ? column > stopAt->column : column < stopAt->column)) break;
            if (orderTest) {
                // Both places are measured from the middle of the category axis. With origin 2,
                // length 10, bar width 1 and x = 5, px is -1 (the bar's far edge) and py is 2 (its
                // near edge, sign reversed).
                const double px = x - L.categoryOrigin + L.barWidth - L.categoryLength / 2;
                const double py = L.categoryLength / 2 - (x - L.categoryOrigin);
                const int16_t a = horizontal ? projectPoint3d(c, 0, py, 0, 0, py, -L.barDepth)
                                             : projectPoint3d(c, px, 0, 0, px, 0, -L.barDepth);
                const bool stop = (step > 0) != horizontal ? a == 1 : a == 0;
                if (stop) return BarPassStop{row, column};
            }
            const int16_t role = d.role(column);
            const ChartAxis &axis = c->axis(role == kRoleY2 ? kAxisY2 : kAxisY);
            const double scale = axisScaleOf(&axis);
            int32_t partner = 0;
            if (floating) {
                // A floating bar spans two columns of the same role; the partner is the next such
                // column in the direction of the pass, or 0 if there is none, and then nothing is
                // drawn.
                partner = column + step;
                while (partner >= 1 && partner <= d.columnCount && d.role(partner) != role) partner += step;
                if (partner < 1 || partner > d.columnCount) partner = 0;
            }
            // Worked out for each bar because the two value axes can put barValue at different
            // heights. A base value outside the axis range moves to the nearer end.
            basePos = L.axisStart;
            if (L.fromBase) basePos = std::clamp(onAxis(axis, L.axisStart, scale, c->barValue), L.axisStart, axisEnd);
            // Stepped before use and also for bars with missing values, so that a series keeps its
            // number in every row. Forward it starts at -1, which gives the first bar 0 and pick
            // number 1.
            counter += step;
            sceneSetPickId(seriesElementId(counter + 1, 0), 0);
            // A row outside the data draws nothing but still moves x on, which keeps the other
            // rows in their places.
            const bool rowIn = row >= 1 && row <= d.rowCount;
            const double v = rowIn ? d.at(row, column) : kChartMissing;
            const double pv = rowIn && partner ? d.at(row, partner) : kChartMissing;
            if (rowIn && v < kChartMissing && (!floating || (partner && pv < kChartMissing))) {
                const double top = std::clamp(onAxis(axis, L.axisStart, scale, v), L.axisStart, axisEnd);
                const double other =
                    floating ? std::clamp(onAxis(axis, L.axisStart, scale, pv), L.axisStart, axisEnd) : basePos;
                const double lo = std::min(top, other), h = std::fabs(top - other);
                if (L.is3d) {
                    const double z0 = -(L.gap / 2) * c->axis(kAxisX).wallBox;
                    drawRadarWeb(c, role == kRoleY2 ? 2 : 1, L.sectionA, L.sectionB, x, lo, z0, -L.barWidth, h,
                                 L.barDepth);
                }
                if (L.flat) {
                    // The value read here goes back to sceneSetLineType after the error bars,
                    // since the rectangle's settings must not reach the next bar.
                    const int16_t lineType = sceneState.colourMode;
                    if (c->filled) sceneSetLineType(2);
                    else sceneSetFillMode(0);
                    // A rectangle narrower than the scene can place is not recorded.
                    sceneAddRectD(x, lo, 0, std::max(L.barWidth, kLeastBarWidth), h);
                    sceneSetFillMode(1);
                    sceneSetLineType(0);
                    drawErrorBars(L, row, column, counter, x, top, axisEnd, axis, scale);
                    // drawErrorBars has set its own pick id; the labels that follow belong to the
                    // bar again.
                    sceneSetPickId(seriesElementId(counter + 1, 0), 0);
                    sceneSetLineType(lineType);
                }
                if (c->valueLabelStyle != 0) drawLabels(L, floating, row, x, lo, h, basePos, v, pv, axisEnd, axis, labels);
            }
            // The pair counts as one bar, so its second column is skipped and x moves by a single
            // width.
            if (floating && partner) column = partner;
            column += step;
            x += step * L.barWidth;
            // With a single row each bar is spaced like a category of its own. For width 1 and gap
            // 0.5, bars starting at 0.25 follow at 1.75 and 3.25.
            if (d.rowCount == 1) x += step * L.gap;
        }
        x += step * L.gap;
        if (lastOfPass || row == to) break;
    }
    if (L.flat && L.fromBase && !floating) {
        sceneSetPickId(kElementAxisFirst, 0);
        sceneSetPen(3, 1);
        sceneAddLineD(L.categoryOrigin, basePos, 0, L.categoryOrigin + L.categoryLength, basePos, 0);
        sceneSetPen(1, 1);
    }
    return BarPassStop{};
}

bool anyColumns(const BarErrorColumns &e, bool lower) {
    for (const ErrorColumns &s : e.side)
        if (lower ? s.negative > 0 : (s.symmetric > 0 || s.positive > 0)) return true;
    return false;
}

}  // namespace

void drawBarSeries(ChartDef *chart, double axisStart, int16_t is3d, int16_t fromBase, double categoryOrigin, double gap,
                   int32_t firstRow, int32_t lastRow, int16_t flat, double categoryLength, int32_t seriesCount,
                   int16_t leftErrors, int16_t rightErrors, const BarErrorColumns &errorColumns, double barWidth,
                   double barDepth, int16_t labelAngle, const int16_t (*sectionA)[2], const int16_t (*sectionB)[2],
                   int32_t rowStep) {
    setupView3d(chart);
    const BarLayout L{chart,  axisStart,  is3d,        fromBase,      categoryOrigin, gap,       firstRow,
                      lastRow, flat,      categoryLength, seriesCount, leftErrors,   rightErrors, &errorColumns,
                      barWidth, barDepth, labelAngle,  sectionA,      sectionB};
    // Both are left edges of a bar. With origin 2, length 10, gap 1 and bar width 1.5, the first
    // bar starts at 2.5 and the last at 10.
    const double near = categoryOrigin + gap / 2;
    const double far = categoryOrigin + categoryLength - gap / 2 - barWidth;
    if (!is3d) {
        drawBarPass(L, firstRow, lastRow, rowStep, 1, false, near, nullptr);
    } else if (!chart->kindOption) {
        const BarPassStop s = drawBarPass(L, firstRow, lastRow, rowStep, 1, true, near, nullptr);
        // Starts at the far end with negative steps and ends at s. The order test is off, so s
        // alone decides where the two passes meet.
        if (s.row != kBarPassThrough) drawBarPass(L, lastRow, s.row, -rowStep, -1, false, far, &s);
    } else {
        const BarPassStop s = drawBarPass(L, lastRow, firstRow, -rowStep, -1, true, far, nullptr);
        if (s.row != kBarPassThrough) drawBarPass(L, firstRow, s.row, rowStep, 1, false, near, &s);
    }
    if (leftErrors || rightErrors) {
        // Registers the numbers drawErrorBars uses: for three series these are 4 to 6.
        if (anyColumns(errorColumns, false))
            for (int32_t k = seriesCount; k <= 2 * seriesCount - 1; ++k)
                addPickEntry(seriesElementId(k + 1, 0), 0, 3, kElementChart);
        if (anyColumns(errorColumns, true))
            for (int32_t k = 2 * seriesCount; k <= 3 * seriesCount - 1; ++k)
                addPickEntry(seriesElementId(k + 1, 0), 0, 3, kElementChart);
    }
}

void sceneAddClippedErrorBarD(double x, double y, double z, double capWidth, double length, double low, double high) {
    // The unclipped end is fixed first, because length changes below while the tests still need
    // the original end.
    const double e = y + length;
    if ((y < low && e < low) || (y > high && e > high)) return;
    double start = y;
    bool capped = true;
    // From y = 2 with length 5 and high = 6 the end would be 7, so length becomes 4 and the cap is
    // dropped.
    if (e > high) {
        length = high - y;
        capped = false;
    }
    if (e < low) {
        length = low - y;
        capped = false;
    }
    // Moves the start to the edge and shortens the bar by the same amount, so its end stays put.
    // From y = 8 with length -5 and high = 6 it starts at 6 with length -3 and still ends at 3.
    if (y > high) {
        start = high;
        length += y - high;
    }
    if (y < low) {
        start = low;
        length -= low - y;
    }
    if (capped) sceneAddCappedLineD(x, start, z, capWidth, length);
    else sceneAddLineD(x, start, z, x, start + length, z);
}
