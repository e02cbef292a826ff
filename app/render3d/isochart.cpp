// The iso-line chart driver: axes from the matrix, the levels, the integer
// grid of the tracer, one trace per level, the rendering, the legend and the
// frame of the map.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "app/plot/axisdraw.h"
#include "app/plot/axisscale.h"
#include "app/plot/chartids.h"
#include "app/plot/chartscene.h"
#include "app/plot/charttext.h"
#include "app/plot/kindchange.h"
#include "app/plot/plothelp.h"
#include "app/plot/scenewrite.h"
#include "app/render3d/isolines.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrmouse.h"
#include "resources/zelk_ids.h"

namespace {

constexpr double kTiny = 1e-300;

double clampToAxisRange(const ChartAxis &a, double x) {
    const double lo = std::min(a.minimum, a.maximum), hi = std::max(a.minimum, a.maximum);
    return x < lo ? lo : x > hi ? hi : x;
}

int16_t gridUnits(const ChartAxis &a, double scale, double v) {
    const double g = std::round(axisOffset(a, clampToAxisRange(a, v)) * scale);
    return static_cast<int16_t>(!(g > 0) ? 0 : g > kIsoGridUnits ? kIsoGridUnits : g);
}

// A range the map can be scaled on. A chart read from a file may hold any
// numbers: an axis without one is laid out anew from the data, and a
// logarithmic axis that reaches 0 or below becomes linear.
bool usableRange(ChartAxis &a) {
    if (a.logarithmic && !(a.minimum > 0 && a.maximum > 0)) a.logarithmic = 0;
    const double span = axisSpan(a);
    return std::isfinite(a.minimum) && std::isfinite(a.maximum) && std::isfinite(span) && std::fabs(span) >= kTiny;
}

// A range over values; false after the alert of a missing value. On a
// logarithmic axis a value a logarithm cannot take makes the axis linear.
struct RangeScan {
    double lo = kChartMissing, hi = -kChartMissing;
    bool add(ChartAxis &axis, double v, int32_t row) {
        if (std::isnan(v)) return true;  // no value: a gap in the map
        if (!(v < kChartMissing)) {
            vyrAlertBeep(kAlertRoleGridMissing);
            return false;
        }
        if (axis.logarithmic && v < kTiny) {
            vyrAlert(kAlertChartLogValue, 1, 1L, 1L, static_cast<long>(row));
            axis.logarithmic = 0;
        }
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        return true;
    }
};

// The indices of the entries of coord (1-based, count entries) inside the
// axis range, first to last in the order of the range; false when fewer
// than two lie inside.
bool rangeOfIndices(const std::vector<double> &coord, const ChartAxis &a, std::vector<int32_t> *out) {
    const double lo = std::min(a.minimum, a.maximum), hi = std::max(a.minimum, a.maximum);
    const double slack = (hi - lo) * 1e-12;
    out->clear();
    for (int32_t i = 0; i < static_cast<int32_t>(coord.size()); ++i)
        if (coord[i] >= lo - slack && coord[i] <= hi + slack) out->push_back(i);
    // Reversed axes run from the largest coordinate.
    const bool down = a.minimum > a.maximum;
    std::stable_sort(out->begin(), out->end(),
                     [&](int32_t p, int32_t q) { return down ? coord[p] > coord[q] : coord[p] < coord[q]; });
    return out->size() >= 2;
}

void setIsoDefaults(ChartDef *chart, const ChartAxis &values) {
    ChartSurfaceSettings &s = chart->surfaceSettings;
    isoLabels(chart) = 1;
    s.font = values.labelFont;
    s.word2 = 8;
    s.value1 = 2.0;
    isoFixedStep(chart) = 0;
    s.value2 = (values.maximum - values.minimum) / 30;
    isoTicks(chart) = 0;
    s.value4 = 0.1;
    s.value3 = 0.3;
    isoDataPoints(chart) = 0;
}

// The sheet's X, Y and Z columns of a chart whose matrix was gridded from
// scattered points, else 0 in x.
struct SheetPoints {
    int32_t x = 0, y = 0, z = 0;
};
SheetPoints sheetPoints(const ChartDef *chart) {
    SheetPoints p;
    if (!chart->grid.present() || countColumnsOfType(kRoleX, chart) != 1 || countColumnsOfType(kRoleY, chart) != 1 ||
        countColumnsOfType(kRoleZ, chart) != 1)
        return p;
    p.x = findXColumn(chart);
    p.y = findYColumn(chart);
    p.z = findZColumn(chart);
    return p;
}

double axisCm(const ChartAxis &a, double v, double origin) {
    return origin + axisOffset(a, v) * a.length / axisSpan(a);
}

// The scattered points the map was gridded from: a marker at each, and
// with value labels on its value above it.
void drawDataPoints(ChartDef *chart, const SheetPoints &k, bool markers, bool values) {
    const ChartAxis &ax = chart->axis(kAxisX), &ay = chart->axis(kAxisZ);
    const double size = chart->seriesLineStyle[1][0] / 100.0;
    addPickEntry(kIsoDataPointsId, 0, 3, 20000);
    sceneSetPickId(kIsoDataPointsId, 0);
    sceneSetTextFont(chart, chart->seriesFont[0], chart->seriesFontSize[0], 0);
    sceneSetMarkerType(chart->seriesLineStyle[0][0]);
    sceneSetFillPattern(255);
    const double x0 = ax.placement[0], x1 = x0 + ax.length, y0 = ax.placement[1], y1 = y0 + ay.length;
    const ChartData &d = chart->data;
    for (int32_t r = 1; r <= d.rowCount; ++r) {
        const double xv = d.at(r, k.x), zv = d.at(r, k.z), yv = d.at(r, k.y);
        if (!(xv < kChartMissing) || !(zv < kChartMissing)) continue;
        const double x = axisCm(ax, xv, x0), y = axisCm(ay, zv, y0);
        if (!isBetween(x, x0, x1) || !isBetween(y, y0, y1 + 0.01)) continue;
        if (markers) sceneAddMarkerD(x, y, 0, size);
        if (values && chart->valueDecimals >= 0 && yv < kChartMissing) {
            char text[kChartNumberSize];
            double w = 0, h = 0;
            formatValueExtent(chart, yv, text, &w, &h, chart->valueDecimals, chart->axis(kAxisY).decimalPoint, 0);
            sceneAddTextD(chart, x - w / 2, markers ? y + size / 2 : y - h / 2, 0, text);
        }
    }
}

}  // namespace

int16_t drawIsoLineChart(ChartDef *chart, const double *const *rows, int32_t n, int32_t m, const char *xTitle,
                         const char *valueTitle, const char *yTitle, int16_t xReset, int16_t valueReset) {
    if (!chart || !rows || n < 1 || m < 1) {
        msgTooFewData();
        return 0;
    }
    const int16_t sub = chart->subkind;
    const int16_t area = sub == kIsoBoxed || sub == kIsoFlat ? 1 : 0;
    const int16_t threeD = sub < kIsoFlat ? 1 : 0;
    ChartAxis &ax = chart->axis(kAxisX), &ay = chart->axis(kAxisZ), &av = chart->axis(kAxisY);
    // The lines run round high or low ground whichever way they face the
    // viewer: never culled or shaded as the faces of a solid.
    sceneSetPolygonMode(1);
    if (!threeD) setViewAngles(chart, 0, 0, 0);
    else if (av.scaleMode == 0) setViewAngles(chart, 15, -15, 0);
    sceneSetLineType(1);
    sceneSetPen(1, 1);
    sceneSetFillMode(1);

    // The X column: the last column of a prepared matrix, else the first of role X.
    int32_t xColumn = rows[0][m] == double{kRoleX} ? m : 0;
    for (int32_t c = 1; !xColumn && c <= m; ++c)
        if (rows[0][c] == double{kRoleX}) xColumn = c;
    std::vector<int32_t> valueColumns;
    for (int32_t c = 1; c <= m; ++c)
        if (rows[0][c] == double{kRoleY}) valueColumns.push_back(c);
    if (valueColumns.size() < 2) {
        msgTooFewData();
        return 0;
    }
    const bool replaced = chart->dataReplaced != 0;

    // X axis: one X per data row.
    const bool xFirst = ax.scaleMode == 0, xBroken = !usableRange(ax);
    if (xFirst) {
        ax.scaleMode = kAxisX;
        ax.farSideCopy = 1;
        ax.gridLines = 0;
        ax.labelDistance = 0.3;
    }
    if (xFirst || xReset || replaced) flagIfNull(xTitle, &ax);
    std::vector<double> xs(static_cast<size_t>(n));
    for (int32_t i = 1; i <= n; ++i) xs[static_cast<size_t>(i - 1)] = xColumn ? rows[i][xColumn] : i;
    if (xFirst || xBroken || xReset || replaced) {
        RangeScan r;
        for (int32_t i = 1; i <= n; ++i)
            if (!r.add(ax, xs[static_cast<size_t>(i - 1)], i)) return 0;
        ax.minimum = r.lo;
        ax.maximum = r.hi;
        calcTickStep(chart, &ax);
    }
    std::vector<int32_t> rowRange;
    if (!rangeOfIndices(xs, ax, &rowRange)) {
        vyrAlertBeep(kAlertMatrixOneRow);
        return 0;
    }
    if (ax.gridLines || ax.wallBox) addPickEntry(kAxisX, 1, 4, 20000);

    // The axis across the map: one coordinate per value column.
    const bool yFirst = ay.scaleMode == 0, yBroken = !usableRange(ay);
    if (yFirst || valueReset || xReset || replaced) flagIfNull(yTitle, &ay);
    if (!threeD && ay.scaleMode == kAxisZ) ay.scaleMode = kAxisY;
    bool rescale = chart->rescaleRequest != 0;
    if (yFirst) {
        ay.scaleMode = threeD ? kAxisZ : kAxisY;
        ay.farSideCopy = 1;
        ay.gridLines = 0;
        rescale = true;
    }
    std::vector<double> ys;
    for (int32_t c : valueColumns) ys.push_back(rows[n + 1][c]);
    if (rescale || yBroken || xReset || replaced) {
        RangeScan r;
        for (double y : ys)
            if (!r.add(ay, y, n + 1)) return 0;
        ay.minimum = r.lo;
        ay.maximum = r.hi;
        calcTickStep(chart, &ay);
    }

    // The value axis holds the levels.
    const bool vFirst = av.scaleMode == 0, vBroken = !usableRange(av);
    if (vFirst || valueReset || replaced) {
        flagIfNull(valueTitle, &av);
        ax.farSideCopy = 1;
    }
    if (vFirst || vBroken || valueReset || rescale || replaced) {
        RangeScan r;
        for (int32_t i = 1; i <= n; ++i)
            for (int32_t c : valueColumns)
                if (!r.add(av, rows[i][c], i)) return 0;
        if (r.lo > r.hi) r.lo = r.hi = 0.0;  // no value at all
        av.minimum = r.lo;
        av.maximum = r.hi;
        if (av.maximum - av.minimum < kTiny) av.maximum = av.minimum + std::fabs(av.minimum);
        // Constant zeros: a range of its own, so that no step divides by nothing.
        if (av.maximum - av.minimum < kTiny) av.maximum = av.minimum + 1.0;
    }
    if (vFirst) {
        av.scaleMode = kAxisY;
        av.labelSide = 0;
        av.farSideCopy = 1;
        av.gridLines = 0;
        av.labelFontSize = 8;
        setIsoDefaults(chart, av);
        chart->valueDecimals = 0;
        if (sub >= kIsoBoxed2) chart->seriesLineStyle[0][0] = 1;
    }
    for (ChartAxis *a : {&ax, &ay})
        if (!usableRange(*a)) a->maximum = a->minimum + 1.0;

    // Places: the map's Y axis and the value axis start at the X origin.
    ay.placement[0] = av.placement[0] = ax.placement[0];
    ay.placement[1] = av.placement[1] = ax.placement[1];
    ay.placement[2] = av.placement[2] = ax.placement[2] = 0.0;
    if (!threeD) {
        ax.scaleExtra[0] = ax.placement[0];
        ax.scaleExtra[1] = ax.placement[1] + ay.length;
        ax.scaleExtra[2] = 0.0;
        ay.scaleExtra[0] = ax.placement[0] + ax.length;
        ay.scaleExtra[1] = ax.placement[1];
        ay.scaleExtra[2] = 0.0;
    }
    addPickEntry(kAxisX, 0, 4, 20000);
    addPickEntry(kAxisZ, 0, 4, 20000);
    if (ay.gridLines) addPickEntry(kAxisZ, 1, 4, 20000);

    std::vector<int32_t> columnRange;
    if (!rangeOfIndices(ys, ay, &columnRange)) {
        vyrAlertBeep(kAlertMatrixOneColumn);
        return 0;
    }
    if (threeD) {
        addPickEntry(kAxisY, 0, 4, 20000);
        ay.placement[0] = ax.placement[0] + ax.length;
        ay.scaleExtra[0] = ax.placement[0];
        ay.scaleExtra[1] = ax.placement[1];
        ay.scaleExtra[2] = -ax.length;
        if (isoAxesShown(chart)) {
            sceneSetPickId(kAxisX, 1);
            sceneSetPen(1, 1);
            sceneSetFillPattern(255);
            drawAxis(kWallBack, &ay, kAxisZ, chart, 1);
            drawAxis(kWallBack, &av, kAxisY, chart, 1);
            drawAxis(kWallBack, &ax, kAxisX, chart, 1);
        }
    }

    // The integer grid: rows are the value columns, columns the data rows.
    const auto nRows = static_cast<int32_t>(columnRange.size()), nCols = static_cast<int32_t>(rowRange.size());
    IsoGrid grid;
    if (!grid.allocate(nRows + 1, nCols + 1)) {
        chartOutOfMemory = 1;
        return 0;
    }
    double levels[kIsoMaxLevels];
    const int16_t fixed = isoFixedStep(chart);
    const double carried = vFirst || valueReset ? 0.0 : fixed ? chart->surfaceSettings.value2 : av.tickStep;
    const int32_t levelCount = chooseIsoLevels(chart, av.minimum, av.maximum, fixed,
                                               fixed ? chart->surfaceSettings.value2 : carried, levels);
    for (int32_t k = 0; k < kIsoMaxLevels; ++k) {
        chart->seriesFont[k + 1] = chart->surfaceSettings.font;
        chart->seriesFontSize[k + 1] = chart->surfaceSettings.word2;
    }

    IsoTracer t;
    t.grid = &grid;
    t.levelCount = levelCount;
    t.firstRow = t.firstColumn = 1;
    t.lastRow = nRows;
    t.lastColumn = nCols;
    t.threeD = threeD;
    t.areaMode = area;
    t.fillOutline = isoFillOutline(chart);
    t.smoothing = chart->curveOption > 0 ? 1 : 0;
    t.repeatAtFrame = 1;
    chart->rescaleRequest = 0;
    const int16_t labels = threeD ? 0 : isoLabels(chart);
    const int16_t ticks = area ? 0 : isoTicks(chart);
    auto scaleOf = [](const ChartAxis &a, double *scale, double *factor) {
        *scale = kIsoGridUnits / axisSpan(a);
        *factor = kPlotUnitsPerCm * a.length / kIsoGridUnits;
    };
    scaleOf(ax, &t.xScale, &t.xFactor);
    scaleOf(ay, &t.yScale, &t.yFactor);
    scaleOf(av, &t.zScale, &t.zFactor);
    t.xOrigin = toPlotUnits(ax.placement[0]);
    t.yOrigin = toPlotUnits(threeD ? ax.placement[2] : ax.placement[1]);
    t.zOrigin = toPlotUnits(ax.placement[1]);
    for (int32_t j = 1; j <= nRows; ++j) grid.at(j, 0).value = gridUnits(ay, t.yScale, ys[columnRange[j - 1]]);
    for (int32_t i = 1; i <= nCols; ++i) grid.at(0, i).value = gridUnits(ax, t.xScale, xs[rowRange[i - 1]]);
    for (int32_t j = 1; j <= nRows; ++j) {
        const int32_t column = valueColumns[static_cast<size_t>(columnRange[j - 1])];
        for (int32_t i = 1; i <= nCols; ++i) {
            const double v = rows[rowRange[i - 1] + 1][column];
            GridNode &node = grid.at(j, i);
            if (std::isnan(v)) node.isVoid = 1;
            else node.value = gridUnits(av, t.zScale, v);
        }
    }
    IsoLevelTable table;
    if (!newIsoLevelTable(&table, levelCount)) return 0;
    for (int32_t k = 0; k < levelCount; ++k) {
        IsoLevel &l = table.levels[static_cast<size_t>(k)];
        l.value = levels[k];
        const double g = std::round(axisOffset(av, levels[k]) * t.zScale);
        l.level = static_cast<int16_t>(g < -32000 ? -32000 : g > 32700 ? 32700 : g);
        l.labels = labels;
        l.ticks = ticks;
        l.tickLength = toPlotUnits(chart->surfaceSettings.value4);
        l.tickSpacing = toPlotUnits(chart->surfaceSettings.value3);
        l.labelSpacing = toPlotUnits(chart->surfaceSettings.value1);
    }
    for (int32_t k = 0; k < levelCount && !chartOutOfMemory; ++k) {
        for (GridNode &node : grid.nodes) node.rowVisited = node.columnVisited = 0;
        VyrWaitPointer wait;
        t.level = table.levels[static_cast<size_t>(k)].level;
        traceIsoLevel(&t, &table, k);
    }
    t.frameTop = static_cast<int16_t>(grid.at(1, 0).value * t.yFactor);
    t.frameBottom = static_cast<int16_t>(grid.at(nRows, 0).value * t.yFactor);
    t.frameLeft = static_cast<int16_t>(grid.at(0, 1).value * t.xFactor);
    t.frameRight = static_cast<int16_t>(grid.at(0, nCols).value * t.xFactor);
    grid = IsoGrid();
    if (!chartOutOfMemory && renderIsoLevels(chart, &table, &t) && !chartOutOfMemory)
        drawIsoLegend(chart, &table, &t);
    freeIsoLevelTable(&table);
    if (chartOutOfMemory) return 0;

    const SheetPoints points = sheetPoints(chart);
    const bool markers = isoDataPoints(chart) != 0, values = chart->valueLabelStyle > 0;
    if (!threeD && points.x && (markers || values)) drawDataPoints(chart, points, markers, values);
    if (!threeD) {
        sceneSetPen(1, 1);
        sceneSetLineType(1);
        sceneSetFillMode(1);
        sceneSetFilled(0);
        drawAxis(kWallPlain, &ay, kAxisZ, chart, 0);
        drawAxis(kWallPlain, &ax, kAxisX, chart, 0);
    }
    addPickEntry(20000, 0, 0, 0);
    return 1;
}
