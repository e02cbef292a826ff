/*
 * Draws a bubble chart into the scene and works out how large each circle is. drawBubbleChart
 * checks the column roles, fills in defaults on a first drawing, sets the axis ranges from the
 * data and then loops over the rows in up to two passes. The measuring pass uses bubbleDiameter to
 * find how far the circles reach and hands that to refitAxis; the drawing pass uses the refitted
 * axes, so it has to come second. The chart's own fields carry the switches, ranges and reference
 * lines from one drawing to the next, and several are rewritten along the way.
 */
#include "app/render2d/bubble.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/chart/chartdef.h"
#include "app/chart/chartdrawing.h"
#include "app/plot/axisdraw.h"
#include "app/plot/axisscale.h"
#include "app/plot/chartids.h"
#include "app/plot/chartscene.h"
#include "app/plot/charttext.h"
#include "app/plot/colstats.h"
#include "app/plot/kindchange.h"
#include "app/plot/legend.h"
#include "app/plot/plothelp.h"
#include "app/plot/scenepass.h"
#include "app/plot/scenewrite.h"
#include "app/render2d/boxpaint.h"
#include "layer/core/vyralert.h"
#include "resources/zelk_ids.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTiny = 1e-300;
constexpr int32_t kMostLabelledBubbles = 120;

// The bubble chart's switches in the chart definition.
int16_t &areaSizing(ChartDef *c) { return c->surfaceOption; }
// These accessors return references into ChartDef fields whose names speak of other things. An
// assignment through one changes the chart itself and lasts beyond the current drawing.
int16_t &fillBubbles(ChartDef *c) { return c->pointsOnly; }
int16_t &outlineBubbles(ChartDef *c) { return c->filled; }
int16_t &referenceLines(ChartDef *c) { return c->xyVariant; }
int16_t &labelMode(ChartDef *c) { return c->elementOption; }
int16_t &largestDiameter(ChartDef *c) { return c->seriesLineStyle[1][0]; }

// Gives a range of no width a width of 1, so a column holding only the value 7 is scaled from 7 to
// 8.
void notEmpty(double *minimum, double *maximum) {
    if (std::fabs(*maximum - *minimum) < kTiny) *maximum = *minimum + 1;
}

struct Extents {
    double left, right, bottom, top;
};

// Refits the axis range so that the bubbles' extents lie inside.
void refitAxis(ChartAxis &a, double origin, double scale, double low, double high) {
    if (scale == 0.0) return;
    const double end = origin + a.length;
    // Both limits are worked out before either is stored, because axisValueAt reads the axis and
    // would otherwise see a half-changed range. A limit that the extents do not pass stays as it
    // is.
    const double newMax = high > end + kTiny ? axisValueAt(&a, high - origin) : a.maximum;
    const double newMin = low < origin - kTiny ? axisValueAt(&a, low - origin) : a.minimum;
    // A limit that is not finite is dropped, and on a logarithmic axis so is one at or below zero.
    if (std::isfinite(newMax) && (!a.logarithmic || newMax > 0.0)) a.maximum = newMax;
    if (std::isfinite(newMin) && (!a.logarithmic || newMin > 0.0)) a.minimum = newMin;
}

}  // namespace

double bubbleDiameter(double s, double zMin, bool byArea, double sizeScale) {
    // A circle of area s has the diameter sqrt(4s/pi), so by area the result is the difference
    // between two such diameters. With zMin 0 and sizeScale 0.5, a size of pi gives sqrt(4) * 0.5
    // = 1. The clamp to zero keeps negative sizes out of the square root.
    const double d = byArea ? std::sqrt(std::max(0.0, 4 * s / kPi)) - std::sqrt(std::max(0.0, 4 * zMin / kPi))
                            : s - zMin;
    return d * sizeScale;
}

int16_t drawBubbleChart(ChartDef *chart) {
    int16_t rescaleX = 0, rescaleY = 0;
    if (!checkChartKindChange(chart, &rescaleX, &rescaleY)) {
        msgTooFewData();
        return 0;
    }
    sceneView.lighting = 0;
    sceneSetPen(3, 1);
    sceneSetLineType(1);
    sceneSetFilled(0);
    ChartData &d = chart->data;
    if (countColumnsOfType(kRoleY, chart) != 1 || countColumnsOfType(kRoleX, chart) != 1 ||
        countColumnsOfType(kRoleZ, chart) != 1) {
        vyrAlertBeep(kAlertVectorColumns);
        return 0;
    }
    const int32_t xc = findXColumn(chart), yc = findYColumn(chart), zc = findZColumn(chart);
    ChartAxis &ax = chart->axis(kAxisX), &ay = chart->axis(kAxisY), &az = chart->axis(kAxisZ);
    if (!checkLogAxisData(chart, kRoleY)) ay.logarithmic = 0;
    if (!checkLogAxisData(chart, kRoleX)) ax.logarithmic = 0;
    if (!checkLogAxisData(chart, kRoleZ)) az.logarithmic = 0;
    setViewAngles(chart, 0, 0, 0);
    setViewpoint(chart, 0, 0, 50);
    const bool kindChanged = chart->kind != chart->lastKind || chart->subkind != chart->lastSubkind;
    if (chart->dataReplaced) rescaleX = rescaleY = 1;
    if (ax.scaleMode == 0 || rescaleX) flagIfNull(d.columnNames[static_cast<size_t>(xc)].c_str(), &ax);
    if (ay.scaleMode == 0 || rescaleX) flagIfNull(d.columnNames[static_cast<size_t>(yc)].c_str(), &ay);
    // Arriving from another kind or subkind turns the reference lines on again, which also makes
    // the means below be computed afresh. Otherwise a valueLine already in the chart is kept
    // unless its axis is rescaled.
    if (kindChanged) referenceLines(chart) = 1;
    if (ax.scaleMode == 0) {
        ax.scaleMode = kAxisX;
        largestDiameter(chart) = 150;
        areaSizing(chart) = 1;
        fillBubbles(chart) = 1;
        ax.gridLines = ax.ticksPositive = ax.labelSide = ax.farSideCopy = 0;
        referenceLines(chart) = 1;
        rescaleX = 1;
    }
    if (ay.scaleMode == 0) {
        ay.scaleMode = kAxisY;
        ay.ticksPositive = ay.labelSide = ay.gridLines = ay.farSideCopy = 0;
        referenceLines(chart) = 1;
        rescaleY = 1;
    }
    if (az.scaleMode == 0) az.scaleMode = kAxisZ;
    auto range = [&](int16_t role, ChartAxis &a) {
        double lo = 0.0, hi = 0.0;
        if (!columnsOfTypeMinMax(role, chart, &lo, &hi, 1)) return false;
        notEmpty(&lo, &hi);
        a.minimum = lo;
        a.maximum = hi;
        return true;
    };
    auto mean = [&](int32_t column) {
        double m = 0.0, sd = 0.0;
        int32_t n = 0;
        columnMeanStdDev(&m, &sd, &n, d.rowCount, column, chart);
        return m;
    };
    if (rescaleX && !range(kRoleX, ax)) return 0;
    if ((rescaleX || kindChanged) && referenceLines(chart) == 1) ax.valueLine = mean(xc);
    if (rescaleY) {
        if (!range(kRoleY, ay)) return 0;
        double lo = 0.0, hi = 0.0;
        if (!columnsOfTypeMinMax(kRoleZ, chart, &lo, &hi, 1)) return 0;
        // Sizes of one sign get zero as their other limit. Values from 20 to 80 are scaled from 0,
        // so by diameter 40 is drawn half as wide as 80; values from -80 to -20 run up to 0, and
        // -80 gets no width.
        if (lo > 0 && hi > 0) lo = 0;
        if (lo < 0 && hi < 0) hi = 0;
        notEmpty(&lo, &hi);
        az.minimum = lo;
        az.maximum = hi;
    }
    if ((rescaleY || kindChanged) && referenceLines(chart) == 1) ay.valueLine = mean(yc);
    ay.scaleExtra[0] = ax.placement[0] + ax.length;
    ay.scaleExtra[1] = ay.placement[1];
    ay.scaleExtra[2] = ax.placement[2];

    const double maxD = std::max(largestDiameter(chart) / 100.0, kTiny);
    // Negative sizes have no area, so the chart is switched to sizing by diameter. This must
    // precede byArea and the square roots below.
    if (az.maximum < 0 || az.minimum < 0) areaSizing(chart) = 0;
    const bool byArea = areaSizing(chart) != 0;
    const double span = byArea ? std::sqrt(4 * az.maximum / kPi) - std::sqrt(4 * az.minimum / kPi)
                               : az.maximum - az.minimum;
    // Chosen so that a row at az.maximum gets exactly maxD. With sizes from 0 to 100 by diameter
    // and maxD 1.5 the scale is 0.015, and a size of 50 comes out 0.75 wide. A span of zero gives
    // every bubble a width of zero instead of dividing by it.
    const double sizeScale = span != 0.0 ? maxD / span : 0.0;
    drawAxisBand(chart, kAxisZ);

    int32_t k = 0;
    const int16_t filledMode = fillBubbles(chart) ? (outlineBubbles(chart) ? 2 : 1) : 0;
    // Pass 0 only measures and runs only when the Y axis is being rescaled; pass 1 draws. The axis
    // scales are taken again inside the loop because pass 0 changes the ranges they depend on, and
    // the axes wait for pass 1 for the same reason.
    for (int pass = rescaleY ? 0 : 1; pass <= 1; ++pass) {
        double xs = axisScaleOf(&ax), ys = axisScaleOf(&ay);
        if (pass == 1) {
            addPickEntry(kAxisY, 0, 4, kElementChart);
            if (ay.gridLines || referenceLines(chart)) addPickEntry(kAxisY, kPickPart, 4, kElementChart);
            drawAxis(kWallPlain, &ay, kAxisY, chart, 0);
            addPickEntry(kAxisX, 0, 4, kElementChart);
            if (ax.gridLines || referenceLines(chart)) addPickEntry(kAxisX, kPickPart, 4, kElementChart);
            ax.scaleExtra[0] = ax.placement[0];
            ax.scaleExtra[1] = ay.placement[1] + ay.length;
            ax.scaleExtra[2] = ax.placement[2];
            drawAxis(kWallPlain, &ax, kAxisX, chart, 0);
        }
        const double x0 = ax.placement[0], y0 = ax.placement[1];
        const Extents window{x0 - kTiny, x0 + ax.length + kTiny, y0 - kTiny, y0 + ay.length + kTiny};
        // Starting from the window means the extents can only grow, so refitting never narrows an
        // axis.
        Extents e = window;
        sceneSetFillMode(1);
        sceneSetTextFont(chart, chart->chartFont, chart->chartFontSize, 0);
        sceneSetPen(3, 1);
        sceneSetFillPattern(255);
        k = 0;
        sceneSetFilled(filledMode);
        for (int32_t r = 1; r <= d.rowCount; ++r) {
            const double x = valueToXAxis(xs, r, xc, chart), y = valueToYAxis(ys, r, yc, chart);
            const double s = d.at(r, zc);
            // Written as negated comparisons so that a NaN is skipped along with missing values,
            // which are not below kChartMissing.
            if (!(x < kChartMissing) || !(y < kChartMissing) || !(s < kChartMissing)) continue;
            // Only the centre is tested: a bubble centred inside or on the edge is drawn even
            // where its rim crosses the frame.
            if (x < window.left || x > window.right || y < window.bottom || y > window.top) continue;
            double dia = bubbleDiameter(s, az.minimum, byArea, sizeScale);
            if (pass == 0) {
                // Room is kept for 1.2 diameters on each side of the centre, more than twice the
                // radius. A bubble 1 wide at x = 5 reserves 3.8 to 6.2.
                dia *= 1.2;
                e.left = std::min(e.left, x - dia);
                e.right = std::max(e.right, x + dia);
                e.bottom = std::min(e.bottom, y - dia);
                e.top = std::max(e.top, y + dia);
                continue;
            }
            // Counts drawn bubbles, not rows, so a skipped row leaves no hole in the element
            // numbers or in the remembered label positions.
            ++k;
            const int32_t id = seriesElementId(k, 0);
            addPickEntry(id, 0, 3, kElementChart);
            sceneSetPickId(id, 0);
            sceneAddCircleD(x, y, 0, dia / 2);
            double ax0 = x, ay0 = y;
            if (labelMode(chart) == 0) {
                addPickEntry(id, kPickPart, 3, kElementChart);
                sceneSetPickId(id, kPickPart);
                // The conditional yields a temporary string whose life the reference extends to
                // the end of the block. Rows beyond the label table get an empty label.
                const std::string &label =
                    static_cast<size_t>(r) < d.rowLabels.size() ? d.rowLabels[static_cast<size_t>(r)] : std::string();
                double w = 0.0, h = 0.0;
                chartTextExtent(chart, label.c_str(), &w, &h);
                double lx = x - w / 2, ly = y - h / 2;
                rememberLabelPosition(chart, k - 1, &lx, &ly);
                sceneAddTextD(chart, lx, ly, 0, label.c_str());
                // The value text hangs from the label as it stands after rememberLabelPosition,
                // which was given lx and ly by address. With both texts 0.4 high, the label starts
                // at y - 0.2 and the value at y - 0.6.
                ax0 = lx + w / 2;
                ay0 = ly - h / 2;
            } else {
                addPickEntry(id, kPickPart, 3, 0);
            }
            if (chart->valueLabelStyle) {
                char text[kChartNumberSize];
                double w = 0.0, h = 0.0;
                formatValueExtent(chart, s, text, &w, &h, chart->valueDecimals, chart->labelFormat,
                                  chart->valueLabelMode);
                sceneAddTextD(chart, ax0 - w / 2, ay0 - h / 2, 0, text);
            }
        }
        // The first pass runs only to refit the ranges to the bubbles.
        if (pass == 0) {
            refitAxis(ax, x0, xs, e.left, e.right);
            refitAxis(ay, y0, ys, e.bottom, e.top);
            autoScaleAxis(chart, &ax);
            autoScaleAxis(chart, &ay);
        }
    }
    sceneSetFilled(0);
    chart->rescaleRequest = 0;

    const double lx = ax.placement[0] + ax.length + 1.0;
    // The bubbles are already in the scene here, so labels drawn in mode 0 stay for this drawing
    // and are left out from the next. A legend in mode 1 is dropped at once. 120 bubbles still
    // keep their labels; 121 do not.
    if (k > kMostLabelledBubbles) labelMode(chart) = 2;
    if (labelMode(chart) == 1)
        drawPieLegend(nullptr, lx + 1.0 + ay.farSideCopy * 1.0, ay.placement[1] + ay.length / 2, ay.length, chart);
    const int32_t legendId = seriesElementId(k + 1, 0);
    addPickEntry(legendId, 0, 2, 0);
    sceneSetPickId(legendId, 0);
    sceneSetTextFont(chart, chart->chartFont, chart->chartFontSize, 0);
    double tx = lx + 1.0 + ay.farSideCopy * 2.0, ty = ax.placement[1] - 2 * (chart->chartFontSize * 0.0351);
    // Bubbles use the positions 0 to k - 1, and k is at most the row count, so this index cannot
    // collide with one of theirs.
    rememberLabelPosition(chart, d.rowCount, &tx, &ty);
    char title[71];
    vyrGetStringCopy(byArea ? kStrBubbleAreaTitle : kStrBubbleDiameterTitle, title, sizeof title);
    sceneAddTextD(chart, tx, ty, 0, title);
    double w = 0.0, h = 0.0;
    chartTextExtent(chart, title, &w, &h);
    sceneAddTextD(chart, tx, ty - 1.5 * h, 0, d.columnNames[static_cast<size_t>(zc)].c_str());
    sceneSetFilled(0);
    addPickEntry(kElementChart, 0, 0, 0);
    return chartOutOfMemory ? 0 : 1;
}
