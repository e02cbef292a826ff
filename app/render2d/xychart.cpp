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
#include "app/plot/polaraxes.h"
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
            vyrAlert(kAlertChartColumnEmpty, 1, static_cast<long>(chart->data.sheetColumn(c)));
            return 0;
        }
        *lo = any ? std::min(*lo, a) : a;
        *hi = any ? std::max(*hi, b) : b;
        any = true;
    }
    return any ? 1 : 0;
}

// A first layout starts the X axes without grid lines; a Y axis keeps its
// grid unless the chart has no room for it.
void layOutAxis(ChartAxis &a, int16_t id, int16_t farSide, bool clearGrid) {
    a.scaleMode = id;
    if (clearGrid) a.gridLines = 0;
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

namespace {

// One drawing's state, handed from phase to phase.
struct XyDrawing {
    XyDrawing(ChartDef *c, int16_t m)
        : chart(c), mode(m), isVector(isVectorPlot(c->kind, c->subkind)), isBand(isBandKind(c->kind, c->subkind)),
          is3d(c->kind == kKindLine3d), isPolar(c->kind == kKindPolar) {}
    ChartDef *chart;
    int16_t mode;
    bool isVector, isBand, is3d, isPolar;
    int16_t rescaleX = 0, rescaleY = 0;
    XyColumns cols;
    double step = 0.0, depth = 0.0;
    ErrorColumns errL, errR;
    bool leftErrors = false, rightErrors = false;
    SeriesRecord cur;
    XyFrame frame;
};

// A polar chart's angle axis when first laid out: spokes every 45 degrees
// with labels outside the circle, minor ticks by the unit.
void layOutAngleAxis(ChartDef *chart, ChartAxis &ax) {
    if (chart->subkind == kPolarNeedles) xysw::joinBits(chart) &= static_cast<int16_t>(~1);
    ax.labelDistance = 0.4;
    ax.gridLines = 1;
    ax.lineStyleB.type = 2;
    ax.scaleCount = 0;
    ax.labelSide = 1;
    ax.originValue = 0.0;
    ax.tickStep = 45.0;
    ax.polarWords[kPolarPiLabels] = 0;
    switch (chart->angleUnit) {
        case kAngleRadians:
            ax.subdivisions = 4;
            ax.scaleCount = 2;
            ax.polarWords[kPolarPiLabels] = 1;
            break;
        case kAngleGrads: ax.subdivisions = 9; break;
        default: ax.subdivisions = 8; break;
    }
}

// The depth step of a 3D-line chart and each set's error columns; 0 after
// the refusal's message.
int16_t takeSeriesColumns(XyDrawing &w) {
    ChartDef *chart = w.chart;
    const XyColumns &k = w.cols;
    if (w.is3d) {
        double &ds = xysw::depthStep(chart);
        if ((k.nYL > 0 && chart->axis(kAxisY).scaleMode == 0) || (k.nYR > 0 && chart->axis(kAxisY2).scaleMode == 0) ||
            !(ds > 0.0) || !std::isfinite(ds))
            ds = lineDepthStep(k.nY());
        w.step = ds;
    }
    w.depth = -k.nY() * w.step;
    if (xysw::errorBars(chart) == 1 && k.nYL > 0) {
        if (countColumnsOfType(kRoleDev, chart) + countColumnsOfType(kRoleDevPlus, chart) +
                countColumnsOfType(kRoleDevMinus, chart) > 0) {
            if (!collectErrorColumns(chart, 1, k.nYL, &w.errL)) return 0;
            w.leftErrors = true;
            for (int16_t r : {kRoleDev, kRoleDevPlus, kRoleDevMinus})
                if (countColumnsOfType(r, chart) && !checkLogAxisData(chart, r)) chart->axis(kAxisY).logarithmic = 0;
        }
    }
    if (k.nXR > 0) {
        if (!checkLogAxisData(chart, kRoleX2)) chart->axis(kAxisX2).logarithmic = 0;
        if (k.nXR > k.nYR) {
            vyrAlertBeep(kAlertChartMoreXThanY);
            return 0;
        }
        if (k.nXR < k.nYR && k.nXR > 1) {
            vyrAlertBeep(kAlertChartXYMismatch);
            return 0;
        }
    }
    if (xysw::errorBars(chart) == 1 && k.nYR > 0 &&
        countColumnsOfType(kRoleDev2, chart) + countColumnsOfType(kRoleDevPlus2, chart) +
                countColumnsOfType(kRoleDevMinus2, chart) > 0) {
        if (!collectErrorColumns(chart, 2, k.nYR, &w.errR)) return 0;
        w.rightErrors = true;
        for (int16_t r : {kRoleDev2, kRoleDevPlus2, kRoleDevMinus2})
            if (countColumnsOfType(r, chart) && !checkLogAxisData(chart, r)) chart->axis(kAxisY2).logarithmic = 0;
    }
    xysw::errorBars(chart) = w.leftErrors || w.rightErrors ? 1 : 0;
    return 1;
}

// The X axes: titles, first layout and range. 0 after an empty column's alert.
int16_t scaleXAxes(XyDrawing &w) {
    ChartDef *chart = w.chart;
    ChartData &d = chart->data;
    const XyColumns &k = w.cols;
    ChartAxis &ax = chart->axis(kAxisX), &ax2 = chart->axis(kAxisX2);
    const int32_t nX = k.nX();
    if (k.nXL == 1 && (ax.scaleMode == 0 || w.rescaleX)) ax.titleText = d.columnNames[static_cast<size_t>(k.xs[0])];
    if (k.nXR == 1 && (ax2.scaleMode == 0 || w.rescaleX)) ax2.titleText = d.columnNames[static_cast<size_t>(k.x2s[0])];
    if (nX > 0) {
        if (k.nXL == 0) ax.scaleMode = 0;
        if (k.nXR == 0) ax2.scaleMode = 0;
    }
    if ((nX == 0 || k.nXL > 0) && ax.scaleMode == 0) {
        layOutAxis(ax, kAxisX, 0, true);
        if (w.is3d) {
            ax.wallBox = 1;
        } else {
            // A flat chart looks straight at the page.
            setViewAngles(chart, 0, 0, 0);
            setViewpoint(chart, 0, 0, 50);
        }
        w.rescaleX = 1;
        if (w.isPolar) layOutAngleAxis(chart, ax);
    } else if (w.isPolar && ax.polarWords[kPolarUnit] != chart->angleUnit) {
        // Spokes and labels laid out for another angle unit would keep its steps and labels.
        layOutAngleAxis(chart, ax);
        w.rescaleX = 1;
    }
    ax.polarWords[kPolarUnit] = chart->angleUnit;
    if (k.nXR > 0 && ax2.scaleMode == 0) {
        layOutAxis(ax2, kAxisX2, 1, true);
        w.rescaleX = 1;
    }
    if (nX == 0) {
        // A category axis of row numbers with half a row of room on each
        // side; a range the user set keeps its whole categories.
        ax.logarithmic = 0;
        if (w.rescaleX) {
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
    } else if (w.isPolar) {
        // A full turn in the chart's unit.
        ax.minimum = 0.0;
        ax.maximum = chart->angleUnit == kAngleRadians ? kTwoPi : chart->angleUnit == kAngleGrads ? 400.0 : 360.0;
        if (w.rescaleX) {
            chart->fitFrom = ax.minimum;
            chart->fitTo = ax.maximum;
        }
    } else if (w.rescaleX) {
        if (k.nXL > 0) {
            if (!rangeOfColumns(chart, k.xs, kRoleX, &ax.minimum, &ax.maximum)) return 0;
            autoScaleAxis(chart, &ax);
        }
        if (k.nXR > 0) {
            if (!rangeOfColumns(chart, k.x2s, kRoleX2, &ax2.minimum, &ax2.maximum)) return 0;
            autoScaleAxis(chart, &ax2);
            if (w.is3d && k.nXL > 0) {
                ax.minimum = std::min(ax.minimum, ax2.minimum);
                ax.maximum = std::max(ax.maximum, ax2.maximum);
            }
        }
    }
    return 1;
}

// The X range of all data, which fits are drawn over.
void noteFitRange(XyDrawing &w) {
    ChartDef *chart = w.chart;
    const XyColumns &k = w.cols;
    const ChartAxis &ax = chart->axis(kAxisX);
    if (!(w.rescaleX || chart->kind != chart->lastKind || chart->subkind != chart->lastSubkind)) return;
    double lo = 0.0, hi = 0.0;
    if (k.nX() == 0) {
        lo = ax.minimum;
        hi = ax.maximum;
    } else {
        rangeOfColumns(chart, k.nXL ? k.xs : k.x2s, k.nXL ? kRoleX : kRoleX2, &lo, &hi);
        if (k.nXL && k.nXR) {
            double a = lo, b = hi;
            rangeOfColumns(chart, k.x2s, kRoleX2, &a, &b);
            lo = std::min(lo, a);
            hi = std::max(hi, b);
        }
    }
    chart->fitFrom = lo;
    chart->fitTo = hi;
}

// The Y axes (and a vector plot's Z axis): titles, first layout, range and
// the error bars' colours. 0 after the refusal's message.
int16_t scaleYAxes(XyDrawing &w) {
    ChartDef *chart = w.chart;
    ChartData &d = chart->data;
    const XyColumns &k = w.cols;
    ChartAxis &ay = chart->axis(kAxisY), &ay2 = chart->axis(kAxisY2), &az = chart->axis(kAxisZ);
    if (k.nYL == 1 && (ay.scaleMode == 0 || w.rescaleY)) ay.titleText = d.columnNames[static_cast<size_t>(k.ys[0])];
    if (k.nYR == 1 && (ay2.scaleMode == 0 || w.rescaleY)) ay2.titleText = d.columnNames[static_cast<size_t>(k.y2s[0])];
    for (auto [axis, id, count, side] :
         {std::tuple{&ay, kAxisY, k.nYL, int16_t{0}}, std::tuple{&ay2, kAxisY2, k.nYR, int16_t{1}}}) {
        if (count == 0 || axis->scaleMode != 0) continue;
        // Flat step charts and vector plots start without a Y grid.
        layOutAxis(*axis, id, side, (w.mode == 1 && !w.is3d) || w.isVector);
        w.rescaleY = 1;
        if (w.is3d) {
            // Either Y axis starts the 3D view: seen in perspective from the
            // front right, with its wall and a copy on the other side of the
            // box (dropped again where both axes are used).
            axis->wallBox = 1;
            axis->farSideCopy = 1;
            setViewpoint(chart, 10, 7, 20);
            chart->projectionMode = sceneView.projection = 1;
        }
        if (w.isPolar && id == kAxisY) {
            // The radius: half the frame's height.
            axis->length /= 2;
            axis->lineStyleB.type = 3;
            axis->tickLength = -2 * axis->tickLength;
        }
        if (xysw::thinning(chart) < 0) xysw::thinning(chart) = 0;
        if (xysw::symbols(chart) && d.rowCount > 300) xysw::symbols(chart) = 0;  // symbols would hide the curve
    }
    ay.polarWords[kPolarUnit] = ay2.polarWords[kPolarUnit] = chart->angleUnit;
    if (w.isVector && az.scaleMode == 0) {
        az.scaleMode = kAxisZ;
        xysw::maxVectorLength(chart) = 1.0;
        double lo = 0.0, hi = 0.0;
        if (!rangeOfColumns(chart, columnsOfRole(chart, kRoleDev), kRoleDev, &lo, &hi)) return 0;
        az.polarWords[2] = hi <= kTwoPi ? 3 : hi <= 360.0 ? 1 : 4;
    }
    if (w.isVector) {
        const double hi = az.polarWords[2];
        w.cur.vectorUnit = static_cast<int16_t>(hi);
    }
    if (w.rescaleY) {
        if (w.isVector) {
            if (!rangeOfColumns(chart, columnsOfRole(chart, kRoleZ), kRoleZ, &az.minimum, &az.maximum)) return 0;
            if (az.minimum < 0.0) {
                vyrAlert(kAlertNegativeValues, 1, static_cast<int>(chart->data.sheetColumn(findZColumn(chart))));
                return 0;
            }
            az.minimum = 0.0;
        }
        if (k.nYL > 0 && !scaleYAxisForSet(chart, kRoleY, k.ys, w.errL, w.leftErrors, &ay)) return 0;
        if (k.nYR > 0 && !scaleYAxisForSet(chart, kRoleY2, k.y2s, w.errR, w.rightErrors, &ay2)) return 0;
        if (k.nYL > 0 && k.nYR > 0) ay.gridLines = ay2.gridLines = 0;
        const ErrorColumns &l = w.errL, &r = w.errR;
        if (l.symmetric + l.positive + r.symmetric + r.positive + l.negative + r.negative > 0)
            // The error bars are drawn in black in the slots after the series.
            for (int32_t s = w.isBand ? k.nY() : k.nY() + 1; s <= std::min<int32_t>(d.columnCount, kChartSeriesCount);
                 ++s)
                if (s >= 1) chart->seriesLineColour[s] = VyrRgb{0, 0, 0};
    }
    if (w.isVector) {
        if (az.maximum - az.minimum < 1e-300) az.maximum = az.minimum + 5e-300;
        if (xysw::maxVectorLength(chart) < 0.1) xysw::maxVectorLength(chart) = 0.1;
        w.cur.vectorScale = xysw::maxVectorLength(chart) / (az.maximum - az.minimum);
    }
    return 1;
}

// An axis's part element (grid, wall, floor) is listed whenever it can hold
// anything, so that the next drawing finds and replaces it.
void addAxisPicks(const ChartAxis *axis, int16_t id, bool is3d) {
    addPickEntry(id, 0, 4, kElementChart);
    if (axis->gridLines || is3d || axis->valueLine < kChartMissing) addPickEntry(id, kPickPart, 4, kElementChart);
}

// Each Y column as one series, from the right; the band first.
int16_t paintXySeries(XyDrawing &w) {
    ChartDef *chart = w.chart;
    ChartData &d = chart->data;
    const XyColumns &k = w.cols;
    const XyFrame &fr = w.frame;
    SeriesRecord &cur = w.cur;
    ChartAxis &ax = chart->axis(kAxisX), &ax2 = chart->axis(kAxisX2);
    ChartAxis &ay = chart->axis(kAxisY), &ay2 = chart->axis(kAxisY2), &az = chart->axis(kAxisZ);
    if (w.isPolar) {
        const ChartAxis &centre = chart->axis(kAxisY);
        cur.clip[0] = static_cast<int16_t>(toPlotUnits(centre.placement[0] - centre.length) - 1);
        cur.clip[1] = static_cast<int16_t>(toPlotUnits(centre.placement[0] + centre.length) + 1);
        cur.clip[2] = static_cast<int16_t>(toPlotUnits(centre.placement[1] - centre.length) - 1);
        cur.clip[3] = static_cast<int16_t>(toPlotUnits(centre.placement[1] + centre.length) + 1);
    } else {
        cur.clip[0] = static_cast<int16_t>(toPlotUnits(fr.x0) - 1);
        cur.clip[1] = static_cast<int16_t>(toPlotUnits(fr.x0 + fr.xl) + 1);
        cur.clip[2] = static_cast<int16_t>(toPlotUnits(fr.y0) - 1);
        cur.clip[3] = static_cast<int16_t>(toPlotUnits(fr.y0 + fr.yl) + 1);
    }
    if (xysw::fill(chart)) sceneSetFillMode(-1);
    sceneSetPen(3, 1);
    sceneSetFillPattern(255);
    sceneSetLineType(1);
    if (w.is3d) sceneSetPolygonMode(1);
    cur.counter = 1;

    // Which axes, X column and error columns serve the Y column c.
    auto selectSeries = [&](int32_t c, ChartAxis **X, ChartAxis **Y) {
        const bool right = d.role(c) == kRoleY2;
        const std::vector<int32_t> &set = right ? k.y2s : k.ys;
        const int32_t i = static_cast<int32_t>(std::find(set.begin(), set.end(), c) - set.begin()) + 1;
        const std::vector<int32_t> &xset = right ? (k.nXR ? k.x2s : k.xs) : (k.nXL ? k.xs : k.x2s);
        *X = right && k.nXR ? &ax2 : &ax;
        *Y = right ? &ay2 : &ay;
        cur.xColumn = pairedXColumn(xset.data(), static_cast<int32_t>(xset.size()),
                                    std::min<int32_t>(i, static_cast<int32_t>(set.size())),
                                    static_cast<int32_t>(set.size()));
        cur.symColumn = cur.upColumn = cur.lowColumn = 0;
        if (right ? w.rightErrors : w.leftErrors)
            errorColumnsOf(right ? w.errR : w.errL, i, static_cast<int32_t>(set.size()), &cur);
        cur.xScale = axisScaleOf(*X);
        cur.yScale = axisScaleOf(*Y);
    };
    std::vector<int32_t> yOrder;  // every Y column, left to right
    for (int32_t c = 1; c <= d.columnCount; ++c)
        if (d.role(c) == kRoleY || d.role(c) == kRoleY2) yOrder.push_back(c);
    int32_t painted = static_cast<int32_t>(yOrder.size());
    if (w.isBand) {
        // The band of the last two Y columns lies under every curve.
        cur.counter = 3;
        const int32_t element = seriesElementId(k.nY() - 1, 0);
        for (int16_t pass = 1; pass <= 2; ++pass) {
            ChartAxis *X, *Y;
            selectSeries(yOrder[yOrder.size() - 3 + static_cast<size_t>(pass)], &X, &Y);
            if (pass == 2) {
                sceneSetPickId(element, 0);
                addPickEntry(element, 0, 3, kElementChart);
            }
            if (!plotSeriesColumn(&cur, yOrder[yOrder.size() - 3 + static_cast<size_t>(pass)], chart, X, Y, &az,
                                  w.mode, 0.0, pass))
                return 0;
        }
        painted -= 2;
    }
    double z = w.depth + w.step;
    for (int32_t j = painted - 1; j >= 0; --j) {
        const int32_t c = yOrder[static_cast<size_t>(j)];
        ChartAxis *X, *Y;
        selectSeries(c, &X, &Y);
        if (!plotSeriesColumn(&cur, c, chart, X, Y, &az, w.mode, z, 0)) return 0;
        z += w.step;
    }
    if (w.is3d) sceneSetPolygonMode(0);
    if (chart->kind == kKindLine && xysw::fill(chart)) {
        // The fills cover the axis lines: they are drawn again on top.
        auto axisLine = [&](int16_t id, const ChartAxis &a, double x1, double y1, double x2, double y2) {
            sceneSetPickId(id, 0);
            sceneSetPen(static_cast<int16_t>(std::max(1, a.lineStyleA.width / 6)), 1);
            sceneAddLineD(x1, y1, 0.0, x2, y2, 0.0);
        };
        if (k.nYL > 0) axisLine(kAxisY, ay, fr.x0, fr.y0, fr.x0, fr.y0 + fr.yl);
        axisLine(kAxisX, ax, fr.x0, fr.y0, fr.x0 + fr.xl, fr.y0);
    }
    return 1;
}

// The axis band, the fit's statistics block and the legend beside the plot.
void drawXyLegend(XyDrawing &w) {
    ChartDef *chart = w.chart;
    const XyColumns &k = w.cols;
    const XyFrame &fr = w.frame;
    ChartAxis &ax = chart->axis(kAxisX), &ay = chart->axis(kAxisY), &ay2 = chart->axis(kAxisY2);
    sceneSetFillMode(1);
    if (chart->kind == kKindLine || w.isVector) drawAxisBand(chart, kAxisZ);
    sceneSetFillMode(1);
    sceneSetTextFont(chart, chart->chartFont, chart->chartFontSize, 0);
    double legendX = fr.x0 + fr.xl + 1.0 + (w.is3d ? 2.0 : 0.0);
    double legendY = fr.y0 + fr.yl / 2;
    if (w.isPolar) {
        legendX = ay.placement[0] + ay.length + 2.5;
        legendY = ay.placement[1];
    }
    if (k.nY() == 1 && !xysw::fill(chart) &&
        ((xysw::regression(chart) >= 1 && xysw::regression(chart) <= kMaxRegressionDegree) || chart->nonlinearFit)) {
        // The fit's statistics block stands beside the plot; the legend above it.
        drawFitStatistics(&ax, k.nYL ? &ay : &ay2, chart, k.nYL, k.nYR);
        legendY = fr.y0 + fr.yl;
    }
    // Steps are lines in the legend.
    if (w.mode == 1) chart->optionBitsB |= 1;
    const ErrorColumns &l = w.errL, &r = w.errR;
    const int16_t errorMode = l.symmetric + r.symmetric > 0 ? 1 : l.positive + r.positive > 0 ? 2 : 0;
    if (xysw::fill(chart)) drawLegendBoxes(kRoleY, legendX, legendY, w.depth, chart, errorMode);
    else drawLegendLines(kRoleY, legendX, legendY, w.depth, chart, errorMode);
}

// The polar centre stands a radius right of and above the frame's corner
// for one drawing: both axes start there, and move back on every way out.
struct PolarCentre {
    ChartDef *chart;
    bool active;
    double dx = 0.0, dy = 0.0;
    ~PolarCentre() {
        if (!active) return;
        for (int16_t id : {kAxisX, kAxisY}) {
            chart->axis(id).placement[0] -= dx;
            chart->axis(id).placement[1] -= dy;
        }
    }
};

}  // namespace

namespace {

bool hasReferenceLines(const ChartDef *chart, const ChartAxis &a) {
    return a.refLine1 < kChartMissing || a.refLine2 < kChartMissing ||
           (chart->xyVariant > 0 && a.valueLine < kChartMissing);
}

}  // namespace

void drawWallAxis3d(ChartDef *chart, ChartAxis *axis, int16_t id, int16_t wall) {
    // On the back wall the axis's own title stays, copy or none.
    const int16_t mirror = axis->farSideCopy;
    if (wall == kWallSide) axis->farSideCopy = 0;
    drawAxis(wall, axis, id, chart, 1);
    axis->farSideCopy = mirror;
}

void drawWallAxisCopy3d(ChartDef *chart, ChartAxis *axis, int16_t id, int16_t wall, double x, double z, int16_t side) {
    const bool linesAlone = !axis->farSideCopy && wall == kWallSide && hasReferenceLines(chart, *axis);
    if (!axis->farSideCopy && !linesAlone) return;
    const double px = axis->placement[0], pz = axis->placement[2];
    const int16_t ticks = axis->ticksPositive, labels = axis->labelSide, mirror = axis->farSideCopy;
    const int16_t box = axis->wallBox, grid = axis->gridLines, pen = axis->lineStyleA.width;
    axis->placement[0] = x;
    axis->placement[2] = z;
    axis->ticksPositive = axis->labelSide = side;
    if (linesAlone) {
        axis->farSideCopy = 1;
        axis->wallBox = axis->gridLines = 0;
        axis->lineStyleA.width = 0;
    }
    drawAxisIfShown(wall, axis, id, chart, 1);
    axis->placement[0] = px;
    axis->placement[2] = pz;
    axis->ticksPositive = ticks;
    axis->labelSide = labels;
    axis->farSideCopy = mirror;
    axis->wallBox = box;
    axis->gridLines = grid;
    axis->lineStyleA.width = pen;
}

XyColumns xyColumnsOf(const ChartDef *chart) {
    XyColumns k;
    k.xs = columnsOfRole(chart, kRoleX);
    k.ys = columnsOfRole(chart, kRoleY);
    k.x2s = columnsOfRole(chart, kRoleX2);
    k.y2s = columnsOfRole(chart, kRoleY2);
    k.nYL = static_cast<int32_t>(k.ys.size());
    k.nYR = static_cast<int32_t>(k.y2s.size());
    k.nXL = static_cast<int32_t>(k.xs.size());
    k.nXR = static_cast<int32_t>(k.x2s.size());
    return k;
}

XyFrame placeXyFrame(ChartDef *chart, const XyColumns &k, bool is3d, double depth) {
    ChartAxis &ax = chart->axis(kAxisX), &ax2 = chart->axis(kAxisX2);
    ChartAxis &ay = chart->axis(kAxisY), &ay2 = chart->axis(kAxisY2);
    ChartAxis &yBase = k.nYL > 0 ? ay : ay2;
    if (k.nYL == 0) ay2.placement[1] = ay.placement[1];
    if (k.nYL > 0 && k.nYR > 0) {
        ay2.length = ay.length;
        ay.farSideCopy = ay2.farSideCopy = 0;
    }
    if (k.nXL > 0 && k.nXR > 0) {
        ax2.length = ax.length;
        ax.farSideCopy = ax2.farSideCopy = 0;
    }
    if (k.nXL == 0 && k.nXR > 0) ax2.placement[0] = ax.placement[0], ax.length = ax2.length;
    ax.placement[1] = yBase.placement[1];
    ay.placement[0] = ax.placement[0];
    ay.placement[2] = 0.0;
    ax.placement[2] = 0.0;
    XyFrame f;
    f.x0 = ax.placement[0];
    f.y0 = yBase.placement[1];
    f.xl = ax.length;
    f.yl = yBase.length;
    f.depth = depth;
    f.is3d = is3d;
    const double x0 = f.x0, y0 = f.y0, xl = f.xl, yl = f.yl;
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
    // In 3D the left axis's grid runs back along its own wall.
    ay.scaleExtra[0] = is3d ? x0 : x0 + xl;
    ay.scaleExtra[1] = y0;
    ay.scaleExtra[2] = is3d ? depth : 0.0;
    ay2.scaleExtra[0] = x0;
    ay2.scaleExtra[1] = y0;
    ay2.scaleExtra[2] = ay2.placement[2];
    ax2.scaleExtra[0] = x0;
    ax2.scaleExtra[1] = y0;
    ax2.scaleExtra[2] = 0.0;
    return f;
}

void drawXyFrame(ChartDef *chart, const XyColumns &k, const XyFrame &fr) {
    ChartAxis &ax = chart->axis(kAxisX), &ax2 = chart->axis(kAxisX2);
    ChartAxis &ay = chart->axis(kAxisY), &ay2 = chart->axis(kAxisY2);
    const bool is3d = fr.is3d;
    const double x0 = fr.x0, y0 = fr.y0, xl = fr.xl;
    const int32_t nX = k.nX();
    sceneView.lighting = is3d ? 1 : 0;
    sceneSetLineType(1);
    sceneSetFillMode(1);
    sceneSetPolygonMode(0);
    addPickEntry(kElementChart, 0, 0, 0);
    const int16_t wall = is3d ? kWallBack : kWallPlain, threeD = is3d ? 1 : 0;
    int32_t floor = 0;
    if (is3d) {
        // The floor under the X axis, from the front to the back of the series.
        const double t = ax.wallThickness > 0.0 ? ax.wallThickness : 0.2;
        // The floor reaches under the wall at the left, the left axis's or the right one's copy.
        const double p = k.nYL > 0 ? ay.wallThickness : ay2.farSideCopy ? ay2.wallThickness : 0.0;
        addAxisPicks(&ax, kAxisX, is3d);
        sceneSetPickId(frameElementOf(kAxisX), 0);
        sceneSetPen(1, 1);
        sceneSetFillPattern(255);
        floor = sceneAddBoxD(x0 - p, y0 - t, 0.0, xl + p, t, fr.depth);
    }
    for (auto [axis, id, used] : {std::tuple{&ay, kAxisY, k.nYL > 0}, std::tuple{&ay2, kAxisY2, k.nYR > 0}}) {
        if (!used) continue;
        addAxisPicks(axis, id, is3d);
        if (!is3d) {
            drawAxis(wall, axis, id, chart, threeD);
            continue;
        }
        // The left axis stands at the front on the left wall, the right one
        // at the back on the back wall; an axis alone has its copy, without
        // labels, on the other wall, so that the box has both.
        const bool left = id == kAxisY;
        drawWallAxis3d(chart, axis, id, left ? kWallBack : kWallSide);
        drawWallAxisCopy3d(chart, axis, id, left ? kWallSide : kWallBack, left ? x0 + xl : x0, left ? fr.depth : 0.0,
                           left ? 1 : 0);
    }
    for (auto [axis, id, used] : {std::tuple{&ax, kAxisX, k.nXL > 0 || nX == 0}, std::tuple{&ax2, kAxisX2, k.nXR > 0}}) {
        if (!used) continue;
        if (!(is3d && id == kAxisX)) addAxisPicks(axis, id, is3d);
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
}

int16_t drawXyChart(ChartDef *chart, int16_t mode) {
    int16_t rescaleX = 0, rescaleY = 0;
    if (!checkChartKindChange(chart, &rescaleX, &rescaleY)) {
        msgTooFewData();
        return 0;
    }
    // New data rescale every axis; a kind change only where the check says so.
    if (chart->dataReplaced) rescaleX = rescaleY = 1;
    XyDrawing w(chart, mode);
    w.rescaleX = rescaleX;
    w.rescaleY = rescaleY;
    DriverCleanup cleanup{chart, mode, xysw::errorBars(chart) == 1, xysw::fill(chart) != 0,
                          xysw::symbols(chart) != 0};
    if (!prepareXySeries(chart, &w.cur, mode, w.isVector)) return 0;
    if (w.isPolar) {
        w.cur.polar = true;
        w.cur.polarUnit = chart->angleUnit;
        w.cur.polarZero = chart->startAngle;
        w.cur.polarSense = chart->direction < 0 ? -1 : 1;
    }
    w.cols = xyColumnsOf(chart);
    const XyColumns &k = w.cols;
    if (k.nY() == 0 || (w.isBand && k.nY() < 2)) {
        msgTooFewData();
        return 0;
    }
    w.cur.totalY = k.nY();
    if (!takeSeriesColumns(w)) return 0;
    if (!scaleXAxes(w)) return 0;
    ChartAxis &ax = chart->axis(kAxisX);
    CategoryAxisRestore categoryAxis{&ax, 0.0, k.nX() == 0};
    if (k.nX() == 0) {
        // One category more for the drawing, so that the first and last rows
        // stand half a category inside the frame's ends.
        const double slots = std::fabs(ax.maximum - ax.minimum) - 1.0;
        categoryAxis.margin = slots > 1e-9 ? ax.length / slots : 0.0;
        ax.length += categoryAxis.margin;
        ax.placement[0] -= categoryAxis.margin / 2;
    }
    noteFitRange(w);
    if (!scaleYAxes(w)) return 0;
    w.frame = placeXyFrame(chart, k, w.is3d, w.depth);
    PolarCentre centre{chart, w.isPolar};
    if (w.isPolar) {
        ChartAxis &ay = chart->axis(kAxisY);
        ax.polarWords[kPolarZeroAngle] = chart->startAngle;
        ax.polarWords[kPolarSense] = chart->direction < 0 ? -1 : 1;
        ax.wallBox = ay.wallBox = 0;
        centre.dx = w.frame.x0 + ay.length - ax.placement[0];
        centre.dy = w.frame.y0 + ay.length - ay.placement[1];
        for (ChartAxis *a : {&ax, &ay}) {
            a->placement[0] += centre.dx;
            a->placement[1] += centre.dy;
        }
        // A flat frame: no shading, so that no curve is taken for a back face.
        sceneView.lighting = 0;
        sceneSetPolygonMode(0);
        addAxisPicks(&ay, kAxisY, false);
        addAxisPicks(&ax, kAxisX, false);
        drawPolarAxes(&ay, kAxisY, &ax, kAxisX, chart);
    } else {
        drawXyFrame(chart, k, w.frame);
    }
    if (!paintXySeries(w)) return 0;
    drawXyLegend(w);
    chart->rescaleRequest = 0;
    return 1;
}
