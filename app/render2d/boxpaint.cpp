/*
 * Draws one category per data column, either a box with whiskers or the single values beside their
 * mean and deviation. Both painters build a ValueAxis first, then walk the columns from first to
 * last, moving left by one bar width and one gap, and turn values into positions through it. The
 * clipping helpers keep lines and markers within the axis range. Count labels come from a second
 * walk over the same columns, which must therefore start from the same place and counter. Pick ids
 * are scene state: each element sets its own before drawing, and they must match the entries
 * registered with addPickEntry.
 */
#include "app/render2d/boxpaint.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/chart/chartdef.h"
#include "app/plot/chartids.h"
#include "app/plot/chartscene.h"
#include "app/plot/charttext.h"
#include "app/plot/colstats.h"
#include "app/plot/legend.h"
#include "app/plot/plothelp.h"
#include "app/plot/scenewrite.h"
#include "app/render2d/barpaint.h"
#include "app/worksheet/stats.h"
#include "layer/core/vyrrsrc.h"
#include "resources/zelk_ids.h"

namespace {

// The value axis of the column statistics charts, from its start at
// plotBottom to its end; low <= high whichever way the axis runs.
struct ValueAxis {
    // start is where the axis minimum lies and top where its maximum lies. low and high are the
    // same two places in order, so on an axis that runs downwards top equals low.
    double start = 0.0, scale = 0.0, minimum = 0.0;
    int16_t logarithmic = 0, logKind = 0;
    double low = 0.0, high = 0.0, top = 0.0;
    // On a linear axis with start 2, minimum 10 and scale 0.5, the value 14 lies at 2 + 0.5 * 4 =
    // 4.
    double at(double v) const { return valueToPlotPos(start, minimum, scale, v, logarithmic, logKind); }
};

ValueAxis valueAxis(const ChartDef *chart, double plotBottom, double scale) {
    const ChartAxis &ay = chart->axis(kAxisY);
    ValueAxis a;
    a.start = plotBottom;
    a.scale = scale;
    a.minimum = ay.minimum;
    a.logarithmic = ay.logarithmic;
    a.logKind = ay.logKind;
    a.top = a.at(ay.maximum);
    // A logarithmic axis with a non-positive limit has no finite end; the axis length then stands
    // in, so that low and high remain usable for clipping.
    if (!std::isfinite(a.top)) a.top = plotBottom + ay.length;
    a.low = std::min(plotBottom, a.top);
    a.high = std::max(plotBottom, a.top);
    return a;
}

// Brings a series number into the slots 1 to kChartSeriesCount by repeated subtraction; numbers
// below 1 take slot 1.
int32_t seriesSlot(int32_t s) {
    while (s > kChartSeriesCount) s -= kChartSeriesCount;
    return s < 1 ? 1 : s;
}

// The marker type is left in the scene, while the size goes back to the caller, who passes it with
// each marker.
void useMarkerOfSlot(const ChartDef *chart, int32_t slot, double *size) {
    sceneSetMarkerType(chart->seriesLineStyle[0][slot]);
    *size = chart->seriesLineStyle[1][slot] / 100.0;
}

// "n=" and the count, from the resource's pattern; a horizontal chart's
// label gets a blank after it.
std::string countLabel(int32_t n, bool horizontal) {
    // A missing resource gives an empty text. Only the first %d is replaced, by plain text
    // substitution, so the pattern is never used as a format string.
    const char *pattern = vyrGetString(kStrBoxCount);
    std::string text = pattern ? pattern : "";
    const size_t at = text.find("%d");
    if (at != std::string::npos) text.replace(at, 2, std::to_string(n));
    if (horizontal) text += ' ';
    return text;
}

// The "n=" labels above the categories walked from first to last; counter
// is the style counter before the first category.
void drawCountLabels(ChartDef *chart, const ValueAxis &a, double firstLeft, double barWidth, double gap,
                     int32_t first, int32_t last, int32_t rowStep, int32_t counter) {
    ChartData &d = chart->data;
    const bool horizontal = chart->kindOption != 0;
    sceneSetTextFont(chart, chart->chartFont, chart->chartFontSize, 0);
    double left = firstLeft;
    for (int32_t col = first;; col += rowStep) {
        if (col >= 1 && col <= d.columnCount) {
            // Counts only columns that exist, as the painters do, so label and category share a
            // number. Starting from -1 the first label gets number 1; starting from 1, as in the
            // notched plot, it gets 3.
            ++counter;
            sceneSetPickId(seriesElementId(counter + 1, 1), 0);
            double mean = 0.0, deviation = 0.0;
            int32_t n = 0;
            // Only n is used here; mean and deviation are required by the call.
            columnMeanStdDev(&mean, &deviation, &n, d.rowCount, col, chart);
            const std::string text = countLabel(n, horizontal);
            double w = 0.0, h = 0.0;
            chartTextExtent(chart, text.c_str(), &w, &h);
            const double centre = left + barWidth / 2;
            double x = 0.0, y = 0.0;
            if (horizontal) {
                // The chart is turned later, so the text's width runs along the value axis here:
                // the label ends at the top of the axis and half its height centres it on the
                // category.
                x = centre + h / 2;
                y = a.top - w;
                // Placed before the chart is turned: the table holds the
                // place on the page, across and along exchanged.
                rememberLabelPosition(chart, counter, &y, &x);
            } else {
                x = centre - w / 2;
                y = a.top - 1.5 * h;
                // May replace x and y with a place the user fixed, so it has to come before the
                // text is added.
                rememberLabelPosition(chart, counter, &x, &y);
            }
            sceneAddTextD(chart, x, y, 0.0, text.c_str());
            left += barWidth + gap;
        }
        if (col == last) break;
    }
}

void writeColumnName(ChartDef *chart, int32_t column, int16_t labelCount, double centre, double plotBottom,
                     double labelWidth) {
    // Only horizontal charts get their names here. The pick id stays on the axis afterwards, so
    // whatever is drawn next must set its own.
    if (!chart->kindOption) return;
    sceneSetPickId(kAxisX, 0);
    drawLegendText(chart, column, labelCount, centre, plotBottom, labelWidth, 0.0, &chart->axis(kAxisX),
                   chart->data.columnNames);
}

}  // namespace

void rememberLabelPosition(ChartDef *chart, int32_t index, double *x, double *y) {
    // The index counts from 0 here, while legendEntryPosition is given numbers from 1.
    legendEntryPosition(chart, index + 1, x, y);
}

double valueToPlotPos(double origin, double minimum, double scale, double value, int16_t logarithmic,
                      int16_t logKind) {
    // Written as a negation so that a NaN is treated like the missing value.
    if (!(value < kChartMissing)) return kChartMissing;
    if (logarithmic) {
        if (!(value > 0.0) || !(minimum > 0.0)) return -HUGE_VAL;
        return origin + scale * (logOfKind(logKind, value) - logOfKind(logKind, minimum));
    }
    return origin + scale * (value - minimum);
}

// Infinite positions land on the nearer limit, which lets a whisker to a non-positive value on a
// logarithmic axis end at the axis edge. A NaN passes through unchanged.
double clampValue(double v, double low, double high) { return v < low ? low : v > high ? high : v; }

void clippedValueLine(double x1, double y1, double z1, double x2, double y2, double z2, double high, double low) {
    const bool in1 = y1 >= low && y1 <= high, in2 = y2 >= low && y2 <= high;
    if (!in1 && !in2) return;
    // Only y is cut and x stays, which is exact for the upright and level lines drawn here; a
    // slanted line would change its slope. Note that clampValue takes low before high, the reverse
    // of this function.
    sceneAddLineD(x1, clampValue(y1, low, high), z1, x2, clampValue(y2, low, high), z2);
}

void clippedMarker(double x, double y, double z, double size, double high, double low) {
    // The centre alone decides: a marker on the edge is drawn whole.
    if (y >= low && y <= high) sceneAddMarkerD(x, y, z, size);
}

void drawBoxPlots(ChartDef *chart, int16_t labelCount, int32_t rowStep, double labelWidth, double plotBottom,
                  double barWidth, double categoryOrigin, double gap, int16_t mode, double scale, int32_t first,
                  int32_t last) {
    ChartData &d = chart->data;
    const bool notched = mode == 4;
    // The notched plot keeps the first two series for its outlier markers.
    const int32_t startCounter = notched ? 1 : -1;
    // Raised before each box, so the first box has number 1, or 3 in the notched plot.
    int32_t counter = startCounter;
    const ValueAxis a = valueAxis(chart, plotBottom, scale);
    sceneSetFillPattern(255);
    if (chart->filled) sceneSetLineType(2);
    // Shifts the registered numbers in step with startCounter: box i, counted from 0, is entered
    // as i + 3 when notched.
    const int32_t offset = notched ? 2 : 0;
    for (int32_t i = 0; i < d.columnCount; ++i) {
        addPickEntry(seriesElementId(offset + i + 1, 0), 0, 3, kElementChart);
        if (chart->valueLabelStyle) addPickEntry(seriesElementId(offset + i + 1, 1), 0, 6, kElementChart);
    }
    if (notched) {
        addPickEntry(seriesElementId(1, 1), 0, 3, 0);
        addPickEntry(seriesElementId(2, 1), 0, 3, 0);
    }
    std::vector<double> values;
    try {
        // One element more than there are rows, because the values are read from v[1] to v[n].
        values.resize(static_cast<size_t>(d.rowCount) + 1);
    } catch (const std::bad_alloc &) {
        // Memory failure is reported through this flag alone; the function returns before any box
        // is drawn.
        chartOutOfMemory = 1;
        return;
    }
    bool outside = false, farOutside = false;
    const double firstLeft = categoryOrigin + gap / 2;
    double left = firstLeft;
    for (int32_t col = first;; col += rowStep) {
        if (col >= 1 && col <= d.columnCount) {
            ++counter;
            const int32_t boxId = seriesElementId(counter + 1, 0);
            sceneSetPickId(boxId, 0);
            const double right = left + barWidth, centre = left + barWidth / 2;
            BoxStats box{};
            int32_t n = 0;
            // Too few values leave the column's category empty (calcBoxStats says so).
            if (calcBoxStats(chart, col, &n, values.data(), &box)) {
                const double *v = values.data();
                // Clamped one by one, so a box partly outside the range is cut at the edge, and
                // one wholly outside shrinks to a line there.
                const double lower = clampValue(a.at(box.lowerHinge), a.low, a.high);
                const double upper = clampValue(a.at(box.upperHinge), a.low, a.high);
                sceneSetFilled(chart->filled ? 2 : 1);
                sceneSetPen(sceneState.penWidth, chart->filled ? 1 : 0);
                // The last argument is 0 to open the outline, 1 for each corner and 2 to finish
                // it; the coordinates of the opening and finishing calls are zeros.
                scenePolylinePointD(0.0, 0.0, 0.0, 0);
                for (auto [px, py] : {std::pair{right, lower}, {right, upper}, {left, upper}, {left, lower}, {right, lower}})
                    scenePolylinePointD(px, py, 0.0, 1);
                scenePolylinePointD(0.0, 0.0, 0.0, 2);
                sceneSetFilled(0);
                sceneSetLineType(2);
                sceneSetPen(3, 1);
                if (notched) {
                    // A quarter of the gap is the most a notch line may stick out, so lines of
                    // neighbouring boxes stay at least half a gap apart. For bar width 1.2 and gap
                    // 0.8 it is 0.2.
                    const double c = std::min(barWidth / 3, gap / 4);
                    for (double notch : {box.notchLow, box.notchHigh}) {
                        const double y = a.at(notch);
                        clippedValueLine(left - c, y, 0, right + c, y, 0, a.high, a.low);
                    }
                    // Finds the whisker ends, taking v as ascending. For 1, 10, 11, 12, 30 with
                    // inner fences 5 and 18, lo stops at 10 and hi at 12; 1 and 30 are left to the
                    // markers. The index bounds keep both searches inside v[1] to v[n].
                    int32_t lo = 1;
                    while (lo < n && v[lo] < box.innerLow) ++lo;
                    int32_t hi = n;
                    while (hi > 1 && v[hi] > box.innerHigh) --hi;
                    clippedValueLine(centre, a.at(box.upperHinge), 0, centre, a.at(v[hi]), 0, a.high, a.low);
                    clippedValueLine(centre, a.at(v[lo]), 0, centre, a.at(box.lowerHinge), 0, a.high, a.low);
                    // A value on an outer fence counts as outside, not far outside.
                    double size = 0.0;
                    // All outside values of the chart share series 1, whichever box they belong
                    // to, so one pick selects them together.
                    sceneSetPickId(seriesElementId(1, 0), 0);
                    useMarkerOfSlot(chart, 1, &size);
                    for (int32_t i = 1; i <= n; ++i) {
                        // Values on an inner fence belong to the whisker and get no marker; the
                        // comparisons with the inner fences are strict.
                        const bool isOutside = (v[i] < box.innerLow && v[i] >= box.outerLow) ||
                                               (v[i] > box.innerHigh && v[i] <= box.outerHigh);
                        if (!isOutside) continue;
                        clippedMarker(centre, a.at(v[i]), 0, size, a.high, a.low);
                        outside = true;
                    }
                    sceneSetPickId(seriesElementId(2, 0), 0);
                    useMarkerOfSlot(chart, 2, &size);
                    for (int32_t i = 1; i <= n; ++i) {
                        if (!(v[i] < box.outerLow || v[i] > box.outerHigh)) continue;
                        clippedMarker(centre, a.at(v[i]), 0, size, a.high, a.low);
                        farOutside = true;
                    }
                    // The median line below belongs to the box again, not to the outlier series.
                    sceneSetPickId(boxId, 0);
                } else {
                    clippedValueLine(centre, a.at(box.upperHinge), 0, centre, a.at(box.maximum), 0, a.high, a.low);
                    clippedValueLine(centre, a.at(box.minimum), 0, centre, a.at(box.lowerHinge), 0, a.high, a.low);
                }
                const double m = a.at(box.median);
                clippedValueLine(left, m, 0, right, m, 0, a.high, a.low);
                // Puts back the line type for the next box, since the whiskers and the median were
                // drawn with type 2.
                if (chart->filled) sceneSetLineType(2);
                else sceneSetLineType(1);
            }
            // Done even when the statistics failed, and left moves on as well, so an empty
            // category keeps its name and its room.
            writeColumnName(chart, col, labelCount, centre, plotBottom, labelWidth);
            left += barWidth + gap;
        }
        if (col == last) break;
    }
    if (chart->valueLabelStyle)
        drawCountLabels(chart, a, firstLeft, barWidth, gap, first, last, rowStep, startCounter);
    // The two outlier series are registered only if some box had such values, which is known only
    // after the walk.
    if (outside) addPickEntry(seriesElementId(1, 0), 0, 3, kElementChart);
    if (farOutside) addPickEntry(seriesElementId(2, 0), 0, 3, kElementChart);
    sceneSetPen(1, 1);
}

void drawPointsWithMean(ChartDef *chart, int16_t labelCount, int32_t rowStep, double labelWidth, double plotBottom,
                        double barWidth, double categoryOrigin, double gap, double scale, int32_t first,
                        int32_t last) {
    ChartData &d = chart->data;
    sceneSetFilled(0);
    const ValueAxis a = valueAxis(chart, plotBottom, scale);
    sceneSetFillPattern(255);
    sceneSetLineType(2);
    for (int32_t i = 0; i < d.columnCount; ++i) {
        addPickEntry(seriesElementId(i + 1, 0), 0, 3, kElementChart);
        if (chart->valueLabelStyle) addPickEntry(seriesElementId(i + 1, 1), 0, 3, kElementChart);
    }
    sceneSetPen(3, 1);
    // cap is the full width of the deviation bar's caps and c half the width of the mean line:
    // with cap 0.4 the mean line is 0.2 long.
    const double cap = chart->lengthOption, c = cap / 4;
    const double firstLeft = categoryOrigin + gap / 2;
    double left = firstLeft;
    int32_t s = 0;
    for (int32_t col = first;; col += rowStep) {
        if (col >= 1 && col <= d.columnCount) {
            ++s;
            // Only the marker style wraps round; the pick id keeps the full number s, so series
            // sharing a style can still be told apart.
            const int32_t slot = seriesSlot(s);
            sceneSetPickId(seriesElementId(s, 0), 0);
            double size = 0.0;
            useMarkerOfSlot(chart, slot, &size);
            for (int32_t r = 1; r <= d.rowCount; ++r) {
                const double v = d.at(r, col);
                // The values stand at the left edge of the category and the mean at left +
                // barWidth, so the two do not cover each other.
                if (v < kChartMissing) clippedMarker(left, a.at(v), 0, size, a.high, a.low);
            }
            double mean = 0.0, deviation = 0.0;
            int32_t n = 0;
            columnMeanStdDev(&mean, &deviation, &n, d.rowCount, col, chart);
            if (n > 0) {
                const double x = left + barWidth, m = a.at(mean);
                clippedValueLine(x - c, m, 0, x + c, m, 0, a.high, a.low);
                // The mean itself can have no finite place, for instance when it is non-positive
                // on a logarithmic axis; p - m would then be no usable length.
                if (std::isfinite(deviation) && std::isfinite(m)) {
                    // A bar one deviation long centred on the mean, half of it
                    // either way; a non-positive end on a logarithmic axis lies
                    // below the axis start.
                    for (double end : {mean + deviation / 2, mean - deviation / 2}) {
                        double p = a.at(end);
                        // One centimetre past the range is enough for the clipping to cut the bar
                        // at the edge and leave off its cap.
                        if (std::isinf(p)) p = p < 0 ? a.low - 1.0 : a.high + 1.0;
                        sceneAddClippedErrorBarD(x, m, 0.0, cap, p - m, a.low, a.high);
                    }
                }
            }
            writeColumnName(chart, col, labelCount, left + barWidth / 2, plotBottom, labelWidth);
            left += barWidth + gap;
        }
        if (col == last) break;
    }
    // Starting at -1 makes the label numbers agree with s, which is 1 for the first column.
    if (chart->valueLabelStyle) drawCountLabels(chart, a, firstLeft, barWidth, gap, first, last, rowStep, -1);
    sceneSetPen(1, 1);
}
