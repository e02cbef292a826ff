#include "app/render2d/xychart.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/chart/axisdraw.h"
#include "app/chart/axisscale.h"
#include "app/chart/chartscene.h"
#include "app/chart/legend.h"
#include "app/chart/charttext.h"
#include "app/chart/plothelp.h"
#include "app/chart/scenepass.h"
#include "app/chart/scenewrite.h"
#include "app/render2d/curvepaint.h"
#include "app/render2d/fitdraw.h"
#include "layer/core/vyralert.h"
#include "resources/zelk_ids.h"

namespace {

std::vector<int32_t> columnsOfRole(const ChartDef *chart, int16_t role) {
    std::vector<int32_t> c;
    for (int32_t i = 1; i <= chart->data.columnCount; ++i)
        if (chart->data.role(i) == role) c.push_back(i);
    return c;
}

// The range of all columns of a role; 0 after the empty column's alert.
int16_t rangeOfColumns(const ChartDef *chart, const std::vector<int32_t> &columns, int16_t role, double *lo,
                       double *hi) {
    bool any = false;
    for (int32_t c : columns) {
        double a, b;
        if (!columnMinMax(role, c, chart, &a, &b)) {
            vyrAlert(kAlertChartColumnEmpty, 1, static_cast<long>(c));
            return 0;
        }
        *lo = any ? std::min(*lo, a) : a;
        *hi = any ? std::max(*hi, b) : b;
        any = true;
    }
    return any ? 1 : 0;
}

void layOutAxis(ChartAxis &a, int16_t id) {
    a.scaleMode = id;
    a.gridLines = 0;
    a.labelSide = 0;
    a.ticksPositive = 0;
    a.farSideCopy = 0;
}

}  // namespace

int32_t pairedXColumn(const int32_t *xColumns, int32_t nX, int32_t i, int32_t nY) {
    if (nX <= 0) return 0;
    if (nX == 1) return xColumns[0];
    const int32_t fromRight = nY - i;  // 0 for the rightmost Y column
    const int32_t k = nX - 1 - fromRight;
    return k >= 0 && k < nX ? xColumns[k] : 0;
}

int16_t drawXyChart(ChartDef *chart, int16_t mode) {
    ChartData &d = chart->data;
    if (d.empty() || d.rowCount < 2) {
        msgTooFewData();
        return 0;
    }
    const std::vector<int32_t> xs = columnsOfRole(chart, kRoleX), ys = columnsOfRole(chart, kRoleY);
    if (ys.empty()) {
        msgTooFewData();
        return 0;
    }
    const int32_t nX = static_cast<int32_t>(xs.size()), nY = static_cast<int32_t>(ys.size());
    if (nX > 1 && nX != nY) {
        vyrAlertBeep(nX > nY ? kAlertChartMoreXThanY : kAlertChartXYMismatch);
        return 0;
    }
    if (!checkLogAxisData(chart, kRoleX) || !checkLogAxisData(chart, kRoleY)) return 0;
    ChartAxis &ax = chart->axes[kAxisX - 1];
    ChartAxis &ay = chart->axes[kAxisY - 1];
    const bool kindChanged = chart->kind != chart->lastKind || chart->subkind != chart->lastSubkind;
    bool rescaleX = kindChanged, rescaleY = kindChanged;
    if (ax.scaleMode == 0) {
        layOutAxis(ax, kAxisX);
        rescaleX = true;
    }
    if (ay.scaleMode == 0) {
        layOutAxis(ay, kAxisY);
        if (d.rowCount > 300) chart->optionBitsA = 0;  // symbols would hide the curve
        rescaleY = true;
    }
    if (nX == 1 && (rescaleX || !ax.titleText)) ax.titleText = d.columnNames[static_cast<size_t>(xs[0])];
    if (nY == 1 && (rescaleY || !ay.titleText)) ay.titleText = d.columnNames[static_cast<size_t>(ys[0])];
    if (nX == 0) {
        // A category axis of row numbers with half a row of room on each side.
        ax.logarithmic = 0;
        ax.minimum = 0.5;
        ax.maximum = d.rowCount + 0.5;
        ax.tickStep = 1;
        ax.scaled = 0;
        ax.originValue = 1;
        ax.scaleCount = 0;
        ax.subdivisions = 0;
    } else if (rescaleX) {
        if (!rangeOfColumns(chart, xs, kRoleX, &ax.minimum, &ax.maximum)) return 0;
        autoScaleAxis(chart, &ax);
    }
    // The fits run over the range of all X data.
    if (nX == 0) {
        chart->fitFrom = 1;
        chart->fitTo = d.rowCount;
    } else if (!rangeOfColumns(chart, xs, kRoleX, &chart->fitFrom, &chart->fitTo)) {
        return 0;
    }
    if (rescaleY) {
        if (!rangeOfColumns(chart, ys, kRoleY, &ay.minimum, &ay.maximum)) return 0;
        autoScaleAxis(chart, &ay);
    }
    // The frame: both axes start at the same corner.
    ax.placement[1] = ay.placement[1];
    ay.placement[0] = ax.placement[0];
    ax.scaleExtra[0] = ax.placement[0] + ax.length;
    ax.scaleExtra[1] = ay.placement[1] + ay.length;
    ay.scaleExtra[0] = ax.placement[0] + ax.length;
    ay.scaleExtra[1] = ay.placement[1] + ay.length;
    ax.scaleExtra[2] = ay.scaleExtra[2] = 0.0;

    sceneView.lighting = 0;
    sceneSetLineType(1);
    sceneSetFillMode(1);
    sceneSetPolygonMode(0);
    addPickEntry(kElementChart, 0, 0, 0);
    addPickEntry(kAxisY, 0, 4, kElementChart);
    if (ay.gridLines) addPickEntry(kAxisY, 1, 4, kElementChart);
    drawAxis(kWallPlain, &ay, kAxisY, chart, 0);
    addPickEntry(kAxisX, 0, 4, kElementChart);
    if (ax.gridLines) addPickEntry(kAxisX, 1, 4, kElementChart);
    drawAxis(kWallPlain, &ax, kAxisX, chart, 0);

    SeriesFrame frame;
    frame.x = &ax;
    frame.y = &ay;
    frame.clip[0] = ax.placement[0] - 1.0 / kPlotUnitsPerCm;
    frame.clip[1] = ax.placement[0] + ax.length + 1.0 / kPlotUnitsPerCm;
    frame.clip[2] = ay.placement[1] - 1.0 / kPlotUnitsPerCm;
    frame.clip[3] = ay.placement[1] + ay.length + 1.0 / kPlotUnitsPerCm;
    frame.steps = mode == 1;
    frame.join = mode == 1 || chart->optionBitsB != 0;
    frame.symbols = mode != 1 && chart->optionBitsA != 0;
    for (int32_t i = nY; i >= 1; --i) {
        const int32_t yc = ys[static_cast<size_t>(i - 1)];
        const int32_t xc = pairedXColumn(xs.data(), nX, i, nY);
        const int32_t element = seriesElementId(i, 0);
        addPickEntry(element, 0, i, kElementChart);
        if (!plotSeriesColumn(chart, frame, xc, yc, i, element)) return 0;
    }
    double legendY = ay.placement[1] + ay.length / 2;
    if (nY == 1 && !chart->pointsOnly &&
        ((chart->curveOrder >= 1 && chart->curveOrder <= kMaxRegressionDegree) || chart->nonlinearFit)) {
        drawFitStatistics(&ax, &ay, chart, nY, 0);
        legendY = ay.placement[1] + ay.length;  // the legend stands over the statistics
    }
    drawLegendLines(kRoleY, ax.placement[0] + ax.length + 1.0, legendY, 0, chart, 0);
    sceneSetFillMode(1);
    sceneSetTextFont(chart, chart->chartFont, chart->chartFontSize, 0);
    return 1;
}
