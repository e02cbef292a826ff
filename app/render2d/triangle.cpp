/*
 * Plots rows of three values as markers in an equilateral triangle whose sides are percent axes.
 * The drawing checks the columns, sets up axes not used before, then draws each side with its
 * grid, the markers with their labels and finally the legend. The two slanted sides are drawn as
 * upright axes and turned by 30 degrees, which borrows the scene's view angles for a moment. All
 * three sides take their position and length from the X axis, so that axis has to be laid out
 * first.
 */
#include "app/render2d/triangle.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/chart/chartdef.h"
#include "app/plot/axisdraw.h"
#include "app/plot/chartids.h"
#include "app/plot/chartscene.h"
#include "app/plot/charttext.h"
#include "app/plot/kindchange.h"
#include "app/plot/legend.h"
#include "app/plot/plothelp.h"
#include "app/plot/scenepass.h"
#include "app/plot/scenewrite.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrmem.h"
#include "resources/zelk_ids.h"

namespace {

// Height of an equilateral triangle with side 1.
constexpr double kSin60 = 0.866025;

// The value is clamped before the cast, since converting a double outside the 16-bit range is
// undefined.
int16_t roundPlot(double v) { return static_cast<int16_t>(std::clamp<double>(std::round(v), -32768.0, 32767.0)); }

// The chart keeps its angles in degrees and the scene in radians. This has to follow any temporary
// change of the scene's angles, or later elements would be drawn under the wrong view.
void restoreViewAngles(const ChartDef *chart) {
    for (int i = 0; i < 3; ++i) sceneView.angles[i] = vyrDegToRad(chart->viewAngles[i]);
}

// The side axes start where the base does and are as long as it, whatever
// a stored record or a moved base left in them.
void placeSides(ChartAxis &ax, ChartAxis &left, ChartAxis &right) {
    left.placement[0] = ax.placement[0];
    left.placement[1] = ax.placement[1];
    right.placement[0] = ax.placement[0] + ax.length;
    right.placement[1] = ax.placement[1];
    left.length = right.length = ax.length;
}

// The three sides share one tick step, so that their grids meet on the ticks.
void percentTicks(ChartAxis &a) {
    a.logarithmic = 0;
    a.scaled = 0;
    a.tickStep = 10.0;
    a.originValue = 0.0;
}

// Each axis is set up just once, while its scaleMode is 0, so settings changed afterwards survive
// a redraw. The base comes first because the other two copy its placement.
void layOutNewAxes(ChartDef *chart, ChartAxis &ax, ChartAxis &left, ChartAxis &right) {
    if (ax.scaleMode == 0) {
        ax.placement[2] = 0.0;
        ax.scaleMode = kAxisX;
        ax.gridLines = 1;
        ax.lineStyleB.type = 2;
        setViewAngles(chart, 0, 0, 0);
        setViewpoint(chart, 0, 0, 50);
        // No minor ticks; labels and ticks outside.
        ax.subdivisions = 0;
        ax.ticksPositive = ax.labelSide = ax.farSideCopy = 0;
        percentTicks(ax);
        ax.minimum = 0.0;
        ax.maximum = 100.0;
        ax.labelFontSize = 8;
    }
    if (left.scaleMode == 0) {
        left.placement[0] = ax.placement[0];
        left.placement[1] = ax.placement[1];
        left.placement[2] = 0.0;
        left.scaleMode = kAxisY;
        left.gridLines = 1;
        left.lineStyleB.type = 2;
        left.subdivisions = 0;
        left.ticksPositive = left.labelSide = left.farSideCopy = 0;
        percentTicks(left);
        // The left corner is the whole of the Y part.
        left.minimum = 100.0;
        // The left axis runs downwards in value: 100 at the base, where it starts, and 0 at the
        // apex.
        left.maximum = 0.0;
        left.tickLength = 0.1;
    }
    if (right.scaleMode == 0) {
        right.placement[1] = ax.placement[1];
        right.placement[2] = 0.0;
        right.scaleMode = kAxisY2;
        right.gridLines = 1;
        right.lineStyleB.type = 2;
        right.subdivisions = 0;
        right.ticksPositive = right.labelSide = 1;
        right.farSideCopy = 0;
        percentTicks(right);
        right.minimum = 0.0;
        right.maximum = 100.0;
    }
}

// Has to run before layOutNewAxes, which makes scaleMode nonzero and would so hide that the axis
// is new. An existing axis keeps its title unless renew is set.
void titleFromColumn(ChartDef *chart, ChartAxis &axis, int16_t role, bool renew) {
    if (axis.scaleMode != 0 && !renew) return;
    const int32_t c = nextColumnOfRole(0, role, chart);
    if (c > 0) flagIfNull(chart->data.columnNames[static_cast<size_t>(c)].c_str(), &axis);
}

// drawAxis without the axis's own grid, which this chart draws along the
// other sides.
void drawSide(ChartAxis &axis, int16_t id, ChartDef *chart, double turn) {
    // The flag is cleared for the length of the call and then put back, because the caller tests
    // it next to decide on its own grid.
    const int16_t grid = axis.gridLines;
    axis.gridLines = 0;
    if (turn == 0.0) drawAxis(kWallPlain, &axis, id, chart, 0);
    else drawRotatedAxis(kWallPlain, &axis, id, chart, 0, 0.0, 0.0, turn);
    axis.gridLines = grid;
}

void setGridPen(const ChartAxis &axis, int16_t id) {
    sceneSetPickId(frameElementOf(id), 0);
    // The grid's width word is the pen width itself, as the axes take it.
    sceneSetPen(std::max<int16_t>(axis.lineStyleB.width, 1), axis.lineStyleB.type ? axis.lineStyleB.type : 1);
}

// Only ticks strictly inside the side give a grid line: the ones on the
// corners would join a corner to itself.
bool insideSide(double t, double side) { return t > 1e-9 && t < side - 1e-9; }

}  // namespace

// Turns counterclockwise for a positive angle in degrees, with y pointing up. Each product is
// rounded before the sum, so the result can differ by a unit from rounding once. About (0, 0), the
// point (0, 600) turned by -30 goes to (300, 520), which leans right like the left side of the
// triangle.
void rotatePoint2d(int16_t *xOut, int16_t *yOut, int16_t cx, int16_t cy, int16_t x, int16_t y, double angle) {
    const double a = vyrDegToRad(angle), c = std::cos(a), s = std::sin(a);
    const double dx = x - cx, dy = y - cy;
    *xOut = roundPlot(cx + double(roundPlot(dx * c)) - roundPlot(dy * s));
    *yOut = roundPlot(cy + double(roundPlot(dx * s)) + roundPlot(dy * c));
}

// The search starts after column, so 0 finds the first match and each result can be passed back
// for the next. A return of 0 means no further match; passing that back would start over.
int32_t nextColumnOfRole(int32_t column, int16_t role, const ChartDef *chart) {
    const ChartData &d = chart->data;
    if (d.empty()) return 0;
    for (int32_t c = std::max<int32_t>(column, 0) + 1; c <= d.columnCount; ++c)
        if (d.role(c) == role) return c;
    return 0;
}

bool trianglePoint(double x, double y, double y2, double x0, double y0, double side, double *px, double *py) {
    // Written as negated comparisons so that a NaN fails as well as a value at or above the
    // missing mark.
    if (!(x < kChartMissing) || !(y < kChartMissing) || !(y2 < kChartMissing)) return false;
    if (std::isnan(x) || std::isnan(y) || std::isnan(y2)) return false;
    // Only the proportions count: 20, 30, 50 and 2, 3, 5 give the same point. With side 10 and the
    // corner at 0, xs is 0.2 and top 0.5, so px is 10 * (0.2 + 0.25) = 4.5 and py is 4.33. The
    // share of y needs no term, as it belongs to the corner at x0, y0.
    const double sum = x + y + y2;
    if (!(sum > 0.0) || !std::isfinite(sum)) return false;
    // The shares weigh the three corners; no construction line is needed,
    // so a row on a corner is placed like any other.
    const double xs = x / sum, top = y2 / sum;
    *px = x0 + side * (xs + top / 2);
    *py = y0 + side * kSin60 * top;
    return std::isfinite(*px) && std::isfinite(*py);
}

// The axis is drawn at the origin, the elements this added are rotated there, and then they are
// moved to the real placement. Rotating at the origin keeps the axis start fixed, since a turn
// about the origin does not shift it.
void drawRotatedAxis(int16_t wall, ChartAxis *axis, int16_t id, ChartDef *chart, int16_t threeD, double angle1,
                     double angle2, double angle3) {
    double placement[3], extra[3];
    std::copy(axis->placement, axis->placement + 3, placement);
    std::copy(axis->scaleExtra, axis->scaleExtra + 3, extra);
    for (int i = 0; i < 3; ++i) {
        // scaleExtra is shifted by the same amount as the placement, so its distance from the axis
        // stays the same. Both are restored before the scene is turned.
        axis->scaleExtra[i] -= axis->placement[i];
        axis->placement[i] = 0.0;
    }
    // Scene elements count from 1, so the next one to be added is count() + 1. If drawAxis adds
    // nothing, last is below first and the transformation is skipped.
    const int32_t first = chartScene.count() + 1;
    drawAxis(wall, axis, id, chart, threeD);
    const int32_t last = chartScene.count();
    std::copy(placement, placement + 3, axis->placement);
    std::copy(extra, extra + 3, axis->scaleExtra);
    if (last >= first && !chartOutOfMemory) {
        sceneView.angles[0] = vyrDegToRad(angle1);
        sceneView.angles[1] = vyrDegToRad(angle2);
        sceneView.angles[2] = vyrDegToRad(angle3);
        rotateScene(chart, first, last);
        translateScene(placement[0], placement[1], placement[2], first, last);
    }
    restoreViewAngles(chart);
}

int16_t drawTriangleDiagram(ChartDef *chart) {
    int16_t rescale = 0, relayout = 0;
    if (!checkChartKindChange(chart, &rescale, &relayout)) {
        msgTooFewData();
        return 0;
    }
    const int32_t n = countColumnsOfType(kRoleX, chart);
    // Equal counts of the three roles make the k-th X, Y and Y2 columns one series, and ensure
    // that the series loop finds a column for each.
    if (n == 0 || countColumnsOfType(kRoleY, chart) != n || countColumnsOfType(kRoleY2, chart) != n) {
        vyrAlertBeep(kAlertTriangleColumns);
        return 0;
    }
    // Labels are drawn here for style 2 alone, so style 1 is changed to it. The change is stored
    // in the chart and outlasts this draw.
    if (chart->valueLabelStyle == 1) chart->valueLabelStyle = 2;

    ChartAxis &ax = chart->axis(kAxisX), &left = chart->axis(kAxisY), &right = chart->axis(kAxisY2);
    // An axis can carry one column's name, so titles are taken from the data just when there is a
    // single series.
    if (n == 1) {
        const bool renew = rescale || chart->dataReplaced;
        titleFromColumn(chart, ax, kRoleX, renew);
        titleFromColumn(chart, left, kRoleY, renew);
        titleFromColumn(chart, right, kRoleY2, renew);
    }
    layOutNewAxes(chart, ax, left, right);
    placeSides(ax, left, right);

    const double L = ax.length, X0 = ax.placement[0], Y0 = ax.placement[1];
    const double topY = Y0 + kSin60 * L;
    for (auto [axis, id] : {std::pair{&ax, kAxisX}, std::pair{&left, kAxisY}, std::pair{&right, kAxisY2}}) {
        addPickEntry(id, 0, 4, kElementChart);
        // The grid gets a pick entry of its own, but only when it is shown.
        if (axis->gridLines) addPickEntry(id, kPickPart, 4, kElementChart);
    }

    // The base, with grid lines parallel to the left side up to the right one.
    ax.scaleExtra[1] = Y0 + L;
    drawSide(ax, kAxisX, chart, 0.0);
    if (ax.gridLines) {
        setGridPen(ax, kAxisX);
        // A tick at t = 2 on a side of 10 starts at (2, 0) and ends at (6, 6.93), relative to the
        // left corner, which lies on the right side.
        for (double t : ax.tickPositions)
            if (insideSide(t, L)) sceneAddLineD(X0 + t, Y0, 0, X0 + t + (L - t) / 2, Y0 + kSin60 * (L - t), 0);
    }
    // Both turns below work in 16-bit plot units, so the corners they pivot on are converted
    // first.
    const int16_t cx = toPlotUnits(X0), cy = toPlotUnits(Y0), rx = toPlotUnits(X0 + L);

    // The left side, with grid lines parallel to the right side down to the base.
    drawSide(left, kAxisY, chart, -30.0);
    if (left.gridLines) {
        setGridPen(left, kAxisY);
        for (double t : left.tickPositions) {
            if (!insideSide(t, L)) continue;
            int16_t x = 0, y = 0;
            // The tick is placed on an upright line and turned like the axis itself. For t = 4 on
            // a side of 10 the line runs from (2, 3.46) to (4, 0).
            rotatePoint2d(&x, &y, cx, cy, cx, toPlotUnits(Y0 + t), -30.0);
            sceneAddLine(x, y, 0, toPlotUnits(X0 + t), cy, 0);
        }
    }

    // The right side, with horizontal grid lines across to the left side.
    drawSide(right, kAxisY2, chart, 30.0);
    if (right.gridLines) {
        setGridPen(right, kAxisY2);
        for (double t : right.tickPositions) {
            if (!insideSide(t, L)) continue;
            int16_t x = 0, y = 0;
            // The pivot is the right corner and the turn goes the other way. For t = 4 on a side
            // of 10 the line runs level at 3.46, from x = 8 to x = 2.
            rotatePoint2d(&x, &y, rx, cy, rx, toPlotUnits(Y0 + t), 30.0);
            sceneAddLine(x, y, 0, toPlotUnits(X0 + t / 2), y, 0);
        }
    }
    sceneSetPen(1, 1);

    // These pointers refer to the chart's own strings, so rowLabels must not change until the
    // series are drawn.
    std::vector<const char *> labels(chart->data.rowLabels.size());
    for (size_t i = 0; i < labels.size(); ++i) labels[i] = chart->data.rowLabels[i].c_str();
    int32_t cX = 0, cY = 0, cY2 = 0;
    for (int32_t k = 0; k < n; ++k) {
        const int32_t element = seriesElementId(k + 1, 0);
        addPickEntry(element, 0, 3, kElementChart);
        addPickEntry(element, kPickPart, 3, 0);
        sceneSetPickId(element, 0);
        sceneSetTextFont(chart, chart->chartFont, chart->chartFontSize, 0);
        cX = nextColumnOfRole(cX, kRoleX, chart);
        cY = nextColumnOfRole(cY, kRoleY, chart);
        cY2 = nextColumnOfRole(cY2, kRoleY2, chart);
        // The marker styles repeat once k reaches kChartSeriesCount; slots count from 1.
        const int32_t slot = k % kChartSeriesCount + 1;
        sceneSetMarkerType(chart->seriesLineStyle[0][slot]);
        const double size = chart->seriesLineStyle[1][slot] / 100.0;
        for (int32_t row = 1; row <= chart->data.rowCount; ++row) {
            double px = 0.0, py = 0.0;
            // A row with a missing value or without a positive sum gets neither marker nor label,
            // and the series continues with the next row.
            if (!trianglePoint(chart->data.at(row, cX), chart->data.at(row, cY), chart->data.at(row, cY2), X0, Y0, L,
                               &px, &py))
                continue;
            sceneAddMarker(toPlotUnits(px), toPlotUnits(py), 0, size);
            if (chart->valueLabelStyle == 2)
                drawValueLabel(px, py, 0, Y0 - L, topY + L, 0, 0, 0, 0, row, labels.data(), chart);
        }
    }
    drawLegendLines(kRoleY2, X0 + L, left.placement[1] + left.length / 2, 0, chart, 0);
    addPickEntry(kElementChart, 0, 0, 0);
    sceneSetPen(3, 1);
    return chartOutOfMemory ? 0 : 1;
}
