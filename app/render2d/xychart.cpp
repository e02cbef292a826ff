#include "app/render2d/xychart.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "app/plot/chartids.h"
#include "app/plot/axisdraw.h"
#include "app/plot/axisscale.h"
#include "app/plot/catlabels.h"
#include "app/chart/chartdef.h"
#include "app/plot/chartscene.h"
#include "app/plot/legend.h"
#include "app/plot/charttext.h"
#include "app/chart/chartthread.h"
#include "app/plot/colstats.h"
#include "app/plot/kindchange.h"
#include "app/plot/plothelp.h"
#include "app/plot/scenepass.h"
#include "app/plot/scenewrite.h"
#include "app/render2d/curvepaint.h"
#include "app/render2d/fitdraw.h"
#include "app/render2d/xyseries.h"
#include "layer/core/vyralert.h"
#include "resources/zelk_ids.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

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

void layOutAxis(ChartAxis &a, int16_t id, int16_t farSide) {
    a.scaleMode = id;
    a.gridLines = 0;
    a.labelSide = farSide;
    a.ticksPositive = farSide;
    a.farSideCopy = 0;
}

// A Y axis of one set: its range from the set's columns, widened by its
// error columns when error bars are on. 0 after an empty column's alert.
int16_t scaleYAxisForSet(ChartDef *chart, int16_t role, const std::vector<int32_t> &ys, const ErrorColumns &e,
                         bool errors, ChartAxis *axis) {
    if (!rangeOfColumns(chart, ys, role, &axis->minimum, &axis->maximum)) return 0;
    const double low = axis->minimum;
    if (errors) extendRangeByErrors(chart, role, e.symmetric, e.negative, e.positive, &axis->minimum, &axis->maximum);
    // A logarithmic axis keeps a lower end it can take; longer bars run out of the frame.
    if (axis->logarithmic && !(axis->minimum > 0.0)) axis->minimum = low;
    autoScaleAxis(chart, axis);
    return 1;
}

// The error columns of the i-th of n Y columns of a set.
void errorColumnsOf(const ErrorColumns &e, int32_t i, int32_t n, SeriesRecord *s) {
    auto pick = [&](const ColumnList &l, int32_t count) {
        const int32_t k = count - (n - i);  // counted from the right, as the X columns
        return count > 0 && k >= 1 && k < static_cast<int32_t>(l.size()) ? l[static_cast<size_t>(k)] : 0;
    };
    s->symColumn = pick(e.symmetricList, e.symmetric);
    s->upColumn = pick(e.positiveList, e.positive);
    s->lowColumn = pick(e.negativeList, e.negative);
}

// Restores what the drawing changed only for itself, on every way out.
struct DriverCleanup {
    ChartDef *chart;
    int16_t mode;
    bool errorsWereOn, fillOn, symbolsWereOn;
    ~DriverCleanup() {
        setChartFont(chart, chart->chartFont, chart->chartFontSize, 0);
        if (mode == 1) xysw::joinBits(chart) |= 1;
        if (errorsWereOn) xysw::errorBars(chart) = 1;
        if (mode == 0 && fillOn && symbolsWereOn) xysw::symbols(chart) = 1;
    }
};

// The category axis's drawing length and half-category widening are its
// own for one drawing: the stored axis keeps whole categories and its length.
struct CategoryAxisRestore {
    ChartAxis *axis;
    double margin;
    bool active;
    ~CategoryAxisRestore() {
        if (!active) return;
        axis->length -= margin;
        axis->placement[0] += margin / 2;
        const double half = axis->maximum >= axis->minimum ? 0.5 : -0.5;
        axis->minimum += half;
        axis->maximum -= half;
    }
};

}  // namespace

int32_t pairedXColumn(const int32_t *xColumns, int32_t nX, int32_t i, int32_t nY) {
    if (nX <= 0) return 0;
    if (nX == 1) return xColumns[0];
    const int32_t fromRight = nY - i;  // 0 for the rightmost Y column
    const int32_t k = nX - 1 - fromRight;
    return k >= 0 && k < nX ? xColumns[k] : 0;
}

double lineDepthStep(int32_t nY) { return nY < 10 ? 1.0 : 10.0 / nY; }

int16_t drawXyChart(ChartDef *chart, int16_t mode) {
    ChartData &d = chart->data;
    int16_t rescaleX = 0, rescaleY = 0;
    if (!checkChartKindChange(chart, &rescaleX, &rescaleY)) {
        msgTooFewData();
        return 0;
    }
    if (chart->kind == kKindPolar) {
        alertChartKindNotAvailable();
        return 0;
    }
    // New data rescale every axis; a kind change only where the check says so.
    if (chart->dataReplaced) rescaleX = rescaleY = 1;
    const bool isVector = isVectorPlot(chart->kind, chart->subkind);
    const bool isBand = isBandKind(chart->kind, chart->subkind);
    const bool is3d = chart->kind == kKindLine3d;
    DriverCleanup cleanup{chart, mode, xysw::errorBars(chart) == 1, xysw::fill(chart) != 0,
                          xysw::symbols(chart) != 0};
    SeriesRecord cur;
    if (!prepareXySeries(chart, &cur, mode, isVector)) return 0;
    const std::vector<int32_t> xs = columnsOfRole(chart, kRoleX), ys = columnsOfRole(chart, kRoleY);
    const std::vector<int32_t> x2s = columnsOfRole(chart, kRoleX2), y2s = columnsOfRole(chart, kRoleY2);
    const int32_t nYL = static_cast<int32_t>(ys.size()), nYR = static_cast<int32_t>(y2s.size());
    const int32_t nXL = static_cast<int32_t>(xs.size()), nXR = static_cast<int32_t>(x2s.size());
    const int32_t nY = nYL + nYR;
    if (nY == 0 || (isBand && nY < 2)) {
        msgTooFewData();
        return 0;
    }
    cur.totalY = nY;
    double step = 0.0;
    if (is3d) {
        double &ds = xysw::depthStep(chart);
        if ((nYL > 0 && chart->axis(kAxisY).scaleMode == 0) || (nYR > 0 && chart->axis(kAxisY2).scaleMode == 0) ||
            !(ds > 0.0) || !std::isfinite(ds))
            ds = lineDepthStep(nY);
        step = ds;
    }
    double depth = -nY * step;
    ErrorColumns errL, errR;
    bool leftErrors = false, rightErrors = false;
    if (xysw::errorBars(chart) == 1 && nYL > 0) {
        if (countColumnsOfType(kRoleDev, chart) + countColumnsOfType(kRoleDevPlus, chart) +
                countColumnsOfType(kRoleDevMinus, chart) > 0) {
            if (!collectErrorColumns(chart, 1, nYL, &errL)) return 0;
            leftErrors = true;
            for (int16_t r : {kRoleDev, kRoleDevPlus, kRoleDevMinus})
                if (countColumnsOfType(r, chart) && !checkLogAxisData(chart, r)) chart->axis(kAxisY).logarithmic = 0;
        }
    }
    if (nXR > 0) {
        if (!checkLogAxisData(chart, kRoleX2)) chart->axis(kAxisX2).logarithmic = 0;
        if (nXR > nYR) {
            vyrAlertBeep(kAlertChartMoreXThanY);
            return 0;
        }
        if (nXR < nYR && nXR > 1) {
            vyrAlertBeep(kAlertChartXYMismatch);
            return 0;
        }
    }
    if (xysw::errorBars(chart) == 1 && nYR > 0 &&
        countColumnsOfType(kRoleDev2, chart) + countColumnsOfType(kRoleDevPlus2, chart) +
                countColumnsOfType(kRoleDevMinus2, chart) > 0) {
        if (!collectErrorColumns(chart, 2, nYR, &errR)) return 0;
        rightErrors = true;
        for (int16_t r : {kRoleDev2, kRoleDevPlus2, kRoleDevMinus2})
            if (countColumnsOfType(r, chart) && !checkLogAxisData(chart, r)) chart->axis(kAxisY2).logarithmic = 0;
    }
    xysw::errorBars(chart) = leftErrors || rightErrors ? 1 : 0;

    ChartAxis &ax = chart->axis(kAxisX), &ax2 = chart->axis(kAxisX2);
    ChartAxis &ay = chart->axis(kAxisY), &ay2 = chart->axis(kAxisY2), &az = chart->axis(kAxisZ);
    const int32_t nX = nXL + nXR;
    if (nXL == 1 && (ax.scaleMode == 0 || rescaleX)) ax.titleText = d.columnNames[static_cast<size_t>(xs[0])];
    if (nXR == 1 && (ax2.scaleMode == 0 || rescaleX)) ax2.titleText = d.columnNames[static_cast<size_t>(x2s[0])];
    if (nX > 0) {
        if (nXL == 0) ax.scaleMode = 0;
        if (nXR == 0) ax2.scaleMode = 0;
    }
    if ((nX == 0 || nXL > 0) && ax.scaleMode == 0) {
        layOutAxis(ax, kAxisX, 0);
        if (is3d) {
            ax.wallBox = 1;
        } else {
            setViewAngles(chart, 0, 0, 0);
        }
        rescaleX = 1;
    }
    if (nXR > 0 && ax2.scaleMode == 0) {
        layOutAxis(ax2, kAxisX2, 1);
        rescaleX = 1;
    }
    if (nX == 0) {
        // A category axis of row numbers with half a row of room on each
        // side; a range the user set keeps its whole categories.
        ax.logarithmic = 0;
        if (rescaleX) {
            ax.minimum = 0.5;
            ax.maximum = d.rowCount + 0.5;
        } else {
            const double lo = std::trunc(ax.minimum), hi = std::trunc(ax.maximum);
            const double half = lo >= hi ? -0.5 : 0.5;
            ax.minimum = lo - half;
            ax.maximum = hi + half;
        }
        ax.tickStep = 1;
        ax.scaled = 0;
        ax.originValue = 1;
        ax.scaleCount = 0;
        ax.subdivisions = 0;
    } else if (rescaleX) {
        if (nXL > 0) {
            if (!rangeOfColumns(chart, xs, kRoleX, &ax.minimum, &ax.maximum)) return 0;
            autoScaleAxis(chart, &ax);
        }
        if (nXR > 0) {
            if (!rangeOfColumns(chart, x2s, kRoleX2, &ax2.minimum, &ax2.maximum)) return 0;
            autoScaleAxis(chart, &ax2);
            if (is3d && nXL > 0) {
                ax.minimum = std::min(ax.minimum, ax2.minimum);
                ax.maximum = std::max(ax.maximum, ax2.maximum);
            }
        }
    }
    CategoryAxisRestore categoryAxis{&ax, 0.0, nX == 0};
    if (nX == 0) {
        // One category more for the drawing, so that the first and last rows
        // stand half a category inside the frame's ends.
        const double slots = std::fabs(ax.maximum - ax.minimum) - 1.0;
        categoryAxis.margin = slots > 1e-9 ? ax.length / slots : 0.0;
        ax.length += categoryAxis.margin;
        ax.placement[0] -= categoryAxis.margin / 2;
    }
    // The X range of all data, which fits are drawn over.
    if (rescaleX || chart->kind != chart->lastKind || chart->subkind != chart->lastSubkind) {
        double lo = 0.0, hi = 0.0;
        if (nX == 0) {
            lo = ax.minimum;
            hi = ax.maximum;
        } else {
            rangeOfColumns(chart, nXL ? xs : x2s, nXL ? kRoleX : kRoleX2, &lo, &hi);
            if (nXL && nXR) {
                double a = lo, b = hi;
                rangeOfColumns(chart, x2s, kRoleX2, &a, &b);
                lo = std::min(lo, a);
                hi = std::max(hi, b);
            }
        }
        chart->fitFrom = lo;
        chart->fitTo = hi;
    }
    if (nYL == 1 && (ay.scaleMode == 0 || rescaleY)) ay.titleText = d.columnNames[static_cast<size_t>(ys[0])];
    if (nYR == 1 && (ay2.scaleMode == 0 || rescaleY)) ay2.titleText = d.columnNames[static_cast<size_t>(y2s[0])];
    for (auto [axis, id, count, side] : {std::tuple{&ay, kAxisY, nYL, int16_t{0}}, std::tuple{&ay2, kAxisY2, nYR, int16_t{1}}}) {
        if (count == 0 || axis->scaleMode != 0) continue;
        layOutAxis(*axis, id, side);
        rescaleY = 1;
        if (is3d) {
            axis->wallBox = 1;
            if (id == kAxisY) {
                axis->farSideCopy = 1;
                setViewpoint(chart, 10, 7, 20);
                chart->projectionMode = sceneView.projection = 1;
            }
        }
        if (xysw::thinning(chart) < 0) xysw::thinning(chart) = 0;
        if (xysw::symbols(chart) && d.rowCount > 300) xysw::symbols(chart) = 0;  // symbols would hide the curve
    }
    if (isVector && az.scaleMode == 0) {
        az.scaleMode = kAxisZ;
        xysw::maxVectorLength(chart) = 1.0;
        double lo = 0.0, hi = 0.0;
        if (!rangeOfColumns(chart, columnsOfRole(chart, kRoleDev), kRoleDev, &lo, &hi)) return 0;
        az.polarWords[2] = hi <= kTwoPi ? 3 : hi <= 360.0 ? 1 : 4;
    }
    if (isVector) {
        const double hi = az.polarWords[2];
        cur.vectorUnit = static_cast<int16_t>(hi);
    }
    if (rescaleY) {
        if (isVector) {
            if (!rangeOfColumns(chart, columnsOfRole(chart, kRoleZ), kRoleZ, &az.minimum, &az.maximum)) return 0;
            if (az.minimum < 0.0) {
                vyrAlert(kAlertVectorNegative, 1, static_cast<int>(findZColumn(chart)));
                return 0;
            }
            az.minimum = 0.0;
        }
        if (nYL > 0 && !scaleYAxisForSet(chart, kRoleY, ys, errL, leftErrors, &ay)) return 0;
        if (nYR > 0 && !scaleYAxisForSet(chart, kRoleY2, y2s, errR, rightErrors, &ay2)) return 0;
        if (nYL > 0 && nYR > 0) ay.gridLines = ay2.gridLines = 0;
        if (errL.symmetric + errL.positive + errR.symmetric + errR.positive + errL.negative + errR.negative > 0)
            // The error bars are drawn in black in the slots after the series.
            for (int32_t k = isBand ? nY : nY + 1; k <= std::min<int32_t>(d.columnCount, kChartSeriesCount); ++k)
                if (k >= 1) chart->seriesLineColour[k] = VyrRgb{0, 0, 0};
    }
    if (isVector) {
        if (az.maximum - az.minimum < 1e-300) az.maximum = az.minimum + 5e-300;
        if (xysw::maxVectorLength(chart) < 0.1) xysw::maxVectorLength(chart) = 0.1;
        cur.vectorScale = xysw::maxVectorLength(chart) / (az.maximum - az.minimum);
    }

    // The frame: the X axis below, the left Y axis at its start, the right Y
    // axis at its end and the second X axis along the top.
    ChartAxis &yBase = nYL > 0 ? ay : ay2;
    if (nYL == 0) ay2.placement[1] = ay.placement[1];
    if (nYL > 0 && nYR > 0) {
        ay2.length = ay.length;
        ay.farSideCopy = ay2.farSideCopy = 0;
    }
    if (nXL > 0 && nXR > 0) {
        ax2.length = ax.length;
        ax.farSideCopy = ax2.farSideCopy = 0;
    }
    if (nXL == 0 && nXR > 0) ax2.placement[0] = ax.placement[0], ax.length = ax2.length;
    ax.placement[1] = yBase.placement[1];
    ay.placement[0] = ax.placement[0];
    ay.placement[2] = 0.0;
    ax.placement[2] = 0.0;
    const double x0 = ax.placement[0], y0 = yBase.placement[1], xl = ax.length, yl = yBase.length;
    ay2.placement[0] = x0 + xl;
    ay2.placement[1] = y0;
    ay2.placement[2] = is3d ? depth : 0.0;
    ax2.placement[0] = x0;
    ax2.placement[1] = y0 + yl;
    ax2.length = xl;
    ay2.length = yl;
    // Each axis's grid end: the far side of the frame across from it, along
    // its start, and in 3D at the back.
    ax.scaleExtra[0] = x0;
    ax.scaleExtra[1] = y0 + yl;
    ax.scaleExtra[2] = is3d ? depth : 0.0;
    ay.scaleExtra[0] = x0 + xl;
    ay.scaleExtra[1] = y0;
    ay.scaleExtra[2] = is3d ? depth : 0.0;
    ay2.scaleExtra[0] = x0;
    ay2.scaleExtra[1] = y0;
    ay2.scaleExtra[2] = ay2.placement[2];
    ax2.scaleExtra[0] = x0;
    ax2.scaleExtra[1] = y0;
    ax2.scaleExtra[2] = 0.0;

    sceneView.lighting = is3d ? 1 : 0;
    sceneSetLineType(1);
    sceneSetFillMode(1);
    sceneSetPolygonMode(0);
    addPickEntry(kElementChart, 0, 0, 0);
    const int16_t wall = is3d ? kWallBack : kWallPlain, threeD = is3d ? 1 : 0;
    // An axis's part element (grid, wall, floor) is listed whenever it can
    // hold anything, so that the next drawing finds and replaces it.
    auto addAxisPicks = [&](const ChartAxis *axis, int16_t id) {
        addPickEntry(id, 0, 4, kElementChart);
        if (axis->gridLines || is3d || axis->valueLine < kChartMissing) addPickEntry(id, kPickPart, 4, kElementChart);
    };
    int32_t floor = 0;
    if (is3d) {
        // The floor under the X axis, from the front to the back of the series.
        const double t = ax.wallThickness > 0.0 ? ax.wallThickness : 0.2;
        const double p = nYL > 0 ? ay.wallThickness : 0.0;
        addAxisPicks(&ax, kAxisX);
        sceneSetPickId(frameElementOf(kAxisX), 0);
        sceneSetPen(1, 1);
        sceneSetFillPattern(255);
        floor = sceneAddBoxD(x0 - p, y0 - t, 0.0, xl + p, t, depth);
    }
    for (auto [axis, id, used] : {std::tuple{&ay, kAxisY, nYL > 0}, std::tuple{&ay2, kAxisY2, nYR > 0}}) {
        if (!used) continue;
        addAxisPicks(axis, id);
        drawAxis(id == kAxisY2 && is3d ? kWallSide : wall, axis, id, chart, threeD);
        // The mirrored copy of a 3D chart's Y axis stands on the back wall.
        if (is3d && id == kAxisY && nYR == 0) drawAxisIfShown(kWallSide, axis, id, chart, threeD);
    }
    for (auto [axis, id, used] : {std::tuple{&ax, kAxisX, nXL > 0 || nX == 0}, std::tuple{&ax2, kAxisX2, nXR > 0}}) {
        if (!used) continue;
        if (!(is3d && id == kAxisX)) addAxisPicks(axis, id);
        if (floor > 0 && id == kAxisX) sceneSetLinkId(floor);
        if (id == kAxisX && nX == 0 && !is3d) {
            // A plain line with the row labels as categories along it.
            sceneSetPickId(kAxisX, 0);
            sceneSetPen(static_cast<int16_t>(ax.lineStyleA.width / 6), ax.lineStyleA.type);
            sceneAddLineD(ay.placement[0], y0, 0.0, x0 + xl, y0, 0.0);
            const double span = std::fabs(ax.maximum - ax.minimum);
            const double u = span > 1e-300 ? xl / span : 0.0;
            drawCategoryLabels(x0 - u, xl + u, y0, chart, nullptr, 1, 0, x0, x0 + xl, x0 + xl);
        } else {
            drawAxis(wall, axis, id, chart, threeD);
        }
        sceneSetLinkId(0);
    }
    if (nX == 0) ax.logarithmic = ax2.logarithmic = 0;

    cur.clip[0] = static_cast<int16_t>(toPlotUnits(x0) - 1);
    cur.clip[1] = static_cast<int16_t>(toPlotUnits(x0 + xl) + 1);
    cur.clip[2] = static_cast<int16_t>(toPlotUnits(y0) - 1);
    cur.clip[3] = static_cast<int16_t>(toPlotUnits(y0 + yl) + 1);
    if (xysw::fill(chart)) sceneSetFillMode(-1);
    sceneSetPen(3, 1);
    sceneSetFillPattern(255);
    sceneSetLineType(1);
    if (is3d) sceneSetPolygonMode(1);
    cur.counter = 1;

    // Which axes, X column and error columns serve the Y column c.
    auto selectSeries = [&](int32_t c, ChartAxis **X, ChartAxis **Y) {
        const bool right = d.role(c) == kRoleY2;
        const std::vector<int32_t> &set = right ? y2s : ys;
        const int32_t i = static_cast<int32_t>(std::find(set.begin(), set.end(), c) - set.begin()) + 1;
        const std::vector<int32_t> &xset = right ? (nXR ? x2s : xs) : (nXL ? xs : x2s);
        *X = right && nXR ? &ax2 : &ax;
        *Y = right ? &ay2 : &ay;
        cur.xColumn = pairedXColumn(xset.data(), static_cast<int32_t>(xset.size()), std::min<int32_t>(i, static_cast<int32_t>(set.size())),
                                    static_cast<int32_t>(set.size()));
        cur.symColumn = cur.upColumn = cur.lowColumn = 0;
        if (right ? rightErrors : leftErrors) errorColumnsOf(right ? errR : errL, i, static_cast<int32_t>(set.size()), &cur);
        cur.xScale = axisScaleOf(*X);
        cur.yScale = axisScaleOf(*Y);
    };
    std::vector<int32_t> yOrder;  // every Y column, left to right
    for (int32_t c = 1; c <= d.columnCount; ++c)
        if (d.role(c) == kRoleY || d.role(c) == kRoleY2) yOrder.push_back(c);
    int32_t painted = static_cast<int32_t>(yOrder.size());
    if (isBand) {
        // The band of the last two Y columns lies under every curve.
        cur.counter = 3;
        const int32_t element = seriesElementId(nY - 1, 0);
        for (int16_t pass = 1; pass <= 2; ++pass) {
            ChartAxis *X, *Y;
            selectSeries(yOrder[yOrder.size() - 3 + static_cast<size_t>(pass)], &X, &Y);
            if (pass == 2) {
                sceneSetPickId(element, 0);
                addPickEntry(element, 0, 3, kElementChart);
            }
            if (!plotSeriesColumn(&cur, yOrder[yOrder.size() - 3 + static_cast<size_t>(pass)], chart, X, Y, &az, mode,
                                  0.0, pass))
                return 0;
        }
        painted -= 2;
    }
    double z = depth + step;
    for (int32_t j = painted - 1; j >= 0; --j) {
        const int32_t c = yOrder[static_cast<size_t>(j)];
        ChartAxis *X, *Y;
        selectSeries(c, &X, &Y);
        if (!plotSeriesColumn(&cur, c, chart, X, Y, &az, mode, z, 0)) return 0;
        z += step;
    }
    if (is3d) sceneSetPolygonMode(0);
    if (chart->kind == kKindLine && xysw::fill(chart)) {
        // The fills cover the axis lines: they are drawn again on top.
        auto axisLine = [&](int16_t id, const ChartAxis &a, double x1, double y1, double x2, double y2) {
            sceneSetPickId(id, 0);
            sceneSetPen(static_cast<int16_t>(std::max(1, a.lineStyleA.width / 6)), 1);
            sceneAddLineD(x1, y1, 0.0, x2, y2, 0.0);
        };
        if (nYL > 0) axisLine(kAxisY, ay, x0, y0, x0, y0 + yl);
        axisLine(kAxisX, ax, x0, y0, x0 + xl, y0);
    }
    sceneSetFillMode(1);
    if (chart->kind == kKindLine || isVector) drawAxisBand(chart, kAxisZ);
    sceneSetFillMode(1);
    sceneSetTextFont(chart, chart->chartFont, chart->chartFontSize, 0);
    const double legendX = x0 + xl + 1.0 + (is3d ? 2.0 : 0.0);
    double legendY = y0 + yl / 2;
    if (nY == 1 && !xysw::fill(chart) &&
        ((xysw::regression(chart) >= 1 && xysw::regression(chart) <= kMaxRegressionDegree) || chart->nonlinearFit)) {
        // The fit's statistics block stands beside the plot; the legend above it.
        drawFitStatistics(&ax, nYL ? &ay : &ay2, chart, nYL, nYR);
        legendY = y0 + yl;
    }
    // Steps are lines in the legend.
    if (mode == 1) chart->optionBitsB |= 1;
    const int16_t errorMode = errL.symmetric + errR.symmetric > 0 ? 1 : errL.positive + errR.positive > 0 ? 2 : 0;
    if (xysw::fill(chart)) drawLegendBoxes(kRoleY, legendX, legendY, depth, chart, errorMode);
    else drawLegendLines(kRoleY, legendX, legendY, depth, chart, errorMode);
    chart->rescaleRequest = 0;
    return 1;
}
