/*
 * Draws sets of X, Y, Z points in a 3D box, with optional error bars, bubbles, drop lines, stems,
 * connecting lines and labels. draw3dPointChart checks the columns, gathers set names and error
 * columns, and lets buildLongForm replace the chart's data by one long table with a set marker in
 * column 0. draw3dPoints then scales the axes and draws the box and the rows. The legend comes
 * last, since it relies on the axis placement settled there. The steps share the chart, the scene
 * and a Sets record, and a step that fails ends the drawing.
 */
#include "app/render3d/pointchart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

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
#include "app/render3d/box3d.h"
#include "app/worksheet/sort.h"
#include "layer/core/vyralert.h"

namespace {

// Columns of the long form: every set's rows one below the other.
enum : int32_t { kLongX = 1, kLongY = 2, kLongZ = 3, kLongDev = 4, kLongDevMinus = 5 };
// Set markers in column 0 count up from this one.
constexpr int32_t kFirstSetMarker = 22;

// The series slot (1..32) of a set.
int32_t slotOfSet(int32_t set) { return (set - 1) % kChartSeriesCount + 1; }

// Integer division with a floor of 1: a stored 13 gives width 2, and a stored 3 gives 1 rather
// than 0.
void setSeriesPen(const ChartDef *chart, int32_t slot) {
    sceneSetPen(static_cast<int16_t>(std::max(1, chart->seriesLineStyle[3][slot] / 6)), 1);
}

// The range of the columns of a role, with no rounding to nice values; a
// single value gets a range as wide as itself.
int16_t dataRange(ChartDef *chart, int16_t role, ChartAxis &a) {
    // With both ends at 5 the range becomes 5 to 10, with both at -5 it becomes -5 to 0. A lone 0
    // stays without a range and is refused by the span tests in draw3dPoints.
    if (!columnsOfTypeMinMax(role, chart, &a.minimum, &a.maximum, 1)) return 0;
    if (a.maximum - a.minimum < kAxisTinyRange) a.maximum = a.minimum + std::fabs(a.minimum);
    return 1;
}

struct Sets {
    int32_t count = 0;
    std::vector<std::string> names;  // entry s - 1 for set s
    // Column numbers in the long form, 0 for none. dev excludes the other two, which are set
    // together.
    int32_t dev = 0, devPlus = 0, devMinus = 0;
};

// The chart's data in long form: X, Y, Z and the deviations of every set in
// five columns, the set marker in column 0, far points first.
bool buildLongForm(ChartDef *chart, Sets *sets, const ErrorColumns &errors, bool errorBars) {
    // The table is built aside and moved in near the end, so a failed allocation leaves the
    // chart's data alone. After the move d is the long table, and column numbers collected
    // earlier, those in errors included, no longer apply.
    ChartData &d = chart->data;
    const int32_t n = countColumnsOfType(kRoleY, chart);
    ColumnList xs, ys, zs;
    if (!columnsOfTypeList(chart, kRoleX, n, &xs) || !columnsOfTypeList(chart, kRoleY, n, &ys) ||
        !columnsOfTypeList(chart, kRoleZ, n, &zs))
        return false;
    // Symmetric deviations win: one-sided columns are taken over only when there is no symmetric
    // one.
    const bool symmetric = errorBars && errors.symmetric > 0;
    const bool oneSided = errorBars && !symmetric && (errors.positive > 0 || errors.negative > 0);
    const int32_t columns = symmetric ? 4 : oneSided ? 5 : 3;
    ChartData out;
    // Counted in 64 bits, as rows times sets may pass the int32_t range.
    const int64_t rows = int64_t{d.rowCount} * n;
    if (rows > INT32_MAX || !out.allocate(static_cast<int32_t>(rows), columns)) {
        chartOutOfMemory = 1;
        return false;
    }
    out.rows[0][0] = n;
    out.rows[0][kLongX] = kRoleX;
    out.rows[0][kLongY] = kRoleY;
    out.rows[0][kLongZ] = kRoleZ;
    if (symmetric) out.rows[0][kLongDev] = kRoleDev;
    if (oneSided) {
        out.rows[0][kLongDev] = kRoleDevPlus;
        out.rows[0][kLongDevMinus] = kRoleDevMinus;
    }
    auto at = [](const ColumnList &l, int32_t s) { return static_cast<size_t>(s) < l.size() ? l[static_cast<size_t>(s)] : 0; };
    for (int32_t s = 1; s <= n; ++s)
        for (int32_t r = 1; r <= d.rowCount; ++r) {
            // With 10 source rows, row 4 of set 2 lands in row 14 and carries marker 23.
            const int32_t row = (s - 1) * d.rowCount + r;
            double *o = out.rows[static_cast<size_t>(row)];
            o[0] = kFirstSetMarker + s - 1;
            o[kLongX] = d.at(r, at(xs, s));
            o[kLongY] = d.at(r, at(ys, s));
            o[kLongZ] = d.at(r, at(zs, s));
            if (symmetric && at(errors.symmetricList, s)) o[kLongDev] = d.at(r, at(errors.symmetricList, s));
            if (oneSided) {
                if (at(errors.positiveList, s)) o[kLongDev] = d.at(r, at(errors.positiveList, s));
                if (at(errors.negativeList, s)) o[kLongDevMinus] = d.at(r, at(errors.negativeList, s));
            }
            // Row labels are kept only for a single set; with several, the first entries are
            // needed for the set names.
            if (n == 1) out.rowLabels[static_cast<size_t>(row)] = d.rowLabels[static_cast<size_t>(r)];
        }
    out.columnNames[kLongX] = d.columnNames[static_cast<size_t>(at(xs, 1))];
    out.columnNames[kLongZ] = d.columnNames[static_cast<size_t>(at(zs, 1))];
    out.sheetColumns = {};
    out.sheetLines = {};
    d = std::move(out);
    if (n > 1) {
        // The names go in after the sort, so they stand in entries 1 to n whatever the sort does
        // with labels. Connecting lines later follow this order, while a single set keeps the
        // order of its rows.
        sortRowsByColumn(&d, kLongZ, 1, d.rowCount, 0);
        for (int32_t s = 1; s <= n; ++s) d.rowLabels[static_cast<size_t>(s)] = sets->names[static_cast<size_t>(s - 1)];
    }
    sets->count = n;
    sets->dev = symmetric ? kLongDev : 0;
    sets->devPlus = oneSided ? kLongDev : 0;
    sets->devMinus = oneSided ? kLongDevMinus : 0;
    return true;
}

}  // namespace

// The callers' scene z is the negative of this depth: offset 2 at scale 3 with placement 1 gives
// 5, drawn at -5. The negated comparison also turns NaN into a missing value, and on a logarithmic
// axis values below 1e-300 are noted as hidden instead of being scaled.
double valueToZDepth(const ChartDef *chart, int32_t row, int32_t column, double scale) {
    const ChartAxis &a = chart->axis(kAxisZ);
    const double v = chart->data.at(row, column);
    if (!(v < kChartMissing)) return kChartMissing;
    if (a.logarithmic && v < 1e-300) {
        chart->data.noteHiddenLogValue(column, row);
        return kChartMissing;
    }
    return axisOffset(a, v) * scale - a.placement[2];
}

// length is signed, so bars up and down share this code. A bar that passes the end of the axis
// stops there without a cap: from y 8 with length 5 on an axis reaching 10, a plain line to 10 is
// drawn.
void addClippedErrorBar3d(const ChartAxis &axis, double x, double y, double z, double capWidth, double length) {
    const double top = axis.placement[1] + axis.length, bottom = axis.placement[1], end = y + length;
    if (end > top) sceneAddLineD(x, y, z, x, top, z);
    else if (end < bottom) sceneAddLineD(x, y, z, x, bottom, z);
    else sceneAddCappedLineD(x, y, z, capWidth, length);
}

namespace {

struct PointRun {
    ChartDef *chart;
    const Sets &sets;
    // draw3dPoints may clear bubbles, and the caller reads the flags back for the legend.
    bool errorBars, bubbles, dropLines;
};

int16_t draw3dPoints(PointRun &run, int16_t rescaleX, int16_t rescaleY) {
    ChartDef *chart = run.chart;
    ChartData &d = chart->data;
    ChartAxis &ax = chart->axis(kAxisX), &ay = chart->axis(kAxisY), &az = chart->axis(kAxisZ);
    const Sets &sets = run.sets;
    const double plate = ax.wallBox || az.wallBox ? 0.6 : 0.0;
    // Bubble sizes come from the symmetric column; without one the chart falls back to points,
    // with error bars if those are on.
    if (run.bubbles && sets.dev == 0) {
        if (sets.devPlus || sets.devMinus) vyrAlertBeep(kAlertBubblesNeedSymmetric);
        run.bubbles = false;
    }
    // The titles and rescaleZ are settled before the blocks below make scaleMode nonzero, after
    // which a new axis can no longer be told from one in use.
    if (sets.count == 1 && (ax.scaleMode == 0 || rescaleX)) ax.titleText = d.columnNames[kLongX];
    int16_t rescaleZ = chart->dataReplaced;
    if (sets.count == 1 && (chart->dataReplaced || az.scaleMode == 0)) az.titleText = d.columnNames[kLongZ];
    if (ax.scaleMode == 0) {
        ax.scaleMode = kAxisX;
        ax.placement[2] = 0.0;
        ax.labelDistance = 0.4;
        ax.ticksPositive = ax.labelSide = 0;
        ax.wallThickness = ax.tickLength = 0.3;
        rescaleX = 1;
    }
    if (ay.scaleMode == 0) {
        ay.scaleMode = kAxisY;
        ay.ticksPositive = ay.labelSide = 0;
        ay.farSideCopy = 1;
        ay.labelDistance = 0.6;
        setViewAngles(chart, 15, -30, 0);
        setViewpoint(chart, 0, ay.length / 2, 40);
        rescaleY = 1;
    }
    if (az.scaleMode == 0) {
        az.scaleMode = kAxisZ;
        az.length = ax.length;
        az.labelDistance = 0.4;
        az.wallThickness = az.tickLength = 0.3;
        rescaleZ = 1;
    }
    ay.placement[1] = ax.placement[1];
    ay.placement[0] = ax.placement[0] - plate;
    if (rescaleX && !dataRange(chart, kRoleX, ax)) return 0;
    // Errors widen the range before autoScaleAxis sees it, so that bars count as well as points.
    // With bubbles the deviation is a size and not a distance along Y, so it is left out.
    if (rescaleY) {
        if (!columnsOfTypeMinMax(kRoleY, chart, &ay.minimum, &ay.maximum, 1)) return 0;
        if (run.errorBars && !run.bubbles)
            extendRangeByErrors(chart, kRoleY, sets.dev, sets.devMinus, sets.devPlus, &ay.minimum, &ay.maximum);
        autoScaleAxis(chart, &ay);
    }
    if (rescaleZ && !dataRange(chart, kRoleZ, az)) return 0;
    // Cleared only here, so a failure to get a range above leaves the requests pending for the
    // next attempt.
    chart->dataReplaced = 0;
    chart->rescaleRequest = 0;
    // The scale factors further down divide by these spans. A length of 10 over a span of 50, for
    // example, gives a factor of 0.2.
    if (std::fabs(axisSpan(az)) < kAxisTinyRange) return vyrAlertBeep(kAlertPointsNoZRange), 0;
    if (std::fabs(axisSpan(ay)) < kAxisTinyRange) return vyrAlertBeep(kAlertPointsNoYRange), 0;
    if (std::fabs(axisSpan(ax)) < kAxisTinyRange) return vyrAlertBeep(kAlertPointsNoXRange), 0;

    const double X = ax.placement[0], Y = ax.placement[1], Z = ax.placement[2];
    az.placement[0] = X + ax.length + plate;
    az.placement[1] = Y;
    az.placement[2] = Z - plate;
    ax.ticksPositive = ax.labelSide = ay.ticksPositive = ay.labelSide = az.ticksPositive = az.labelSide = 0;
    for (int16_t id : {kAxisX, kAxisY, kAxisZ}) addPickEntry(id, 0, 4, kElementChart);
    for (int16_t id : {kAxisZ, kAxisX, kAxisY}) addPickEntry(id, kPickPart, 4, kElementChart);
    drawBoxAxes3d(chart, plate);

    const double sx = ax.length / axisSpan(ax), sy = ay.length / axisSpan(ay), sz = az.length / axisSpan(az);
    double sizeMax = 0.0;
    if (run.bubbles) {
        double lo = 0.0, hi = 0.0;
        columnsOfTypeMinMax(kRoleDev, chart, &lo, &hi, 0);
        if (lo < 0) {
            vyrAlert(kAlertNegativeValues, 1, 1);
            run.bubbles = false;
        }
        sizeMax = hi;
        // With surfaceOption the value is taken as an area, and this is the diameter of the circle
        // that has it.
        if (chart->surfaceOption) sizeMax = std::sqrt(sizeMax / M_PI * 4);
    }
    // Element numbers run in blocks of sets.count: points, then lower or symmetric bars, then
    // upper bars. With 3 sets, set 2 uses 2, 5 and 8.
    for (int32_t i = 1; i <= sets.count; ++i) addPickEntry(seriesElementId(i, 0), 0, 3, kElementChart);
    if (run.errorBars && !run.bubbles)
        for (int32_t i = 1; i <= sets.count * (sets.dev ? 1 : 2); ++i)
            addPickEntry(seriesElementId(sets.count + i, 0), 0, 3, kElementChart);

    sceneSetFillMode(1);
    sceneSetFillPattern(255);
    sceneSetLineType(0);
    setSeriesPen(chart, 1);
    sceneSetTextFont(chart, chart->chartFont, chart->chartFontSize, 0);
    struct Previous {
        bool held = false;
        double x = 0, y = 0, z = 0;
    };
    std::vector<Previous> previous;
    try {
        previous.resize(static_cast<size_t>(sets.count) + 1);
    } catch (...) {
        chartOutOfMemory = 1;
        return 0;
    }
    const double cap = chart->lengthOption;
    // Bit 0 of optionBitsA asks for markers and any value from 2 on for stems, so 3 gives both.
    const bool markers = chart->optionBitsA & 1, stems = chart->optionBitsA >= 2, connect = chart->optionBitsB != 0;
    auto yOf = [&](double v) {
        return ay.logarithmic && !(v > 0) ? kChartMissing : axisOffset(ay, v) * sy + Y;
    };
    for (int32_t r = 1; r <= d.rowCount; ++r) {
        sceneCheckAbort();
        const double x = valueToXAxis(sx, r, kLongX, chart), y = valueToYAxis(sy, r, kLongY, chart);
        const double z = valueToZDepth(chart, r, kLongZ, sz);
        // Written as a negated condition so that NaN is skipped too. A skipped row does not touch
        // previous, so a connecting line runs straight on from the last point drawn.
        if (!(x >= X && x <= X + ax.length && y >= Y && y <= Y + ay.length && z >= -az.placement[2] &&
              z <= az.length - az.placement[2] + 0.1))
            continue;
        // Turns the marker back into a set, for example 24 into 3; the clamp keeps the index into
        // previous within bounds.
        const int32_t set = std::clamp(static_cast<int32_t>(std::lround(d.at(r, 0))) - kFirstSetMarker + 1, 1,
                                       sets.count);
        const int32_t slot = slotOfSet(set);
        double markerSize = chart->seriesLineStyle[1][slot] / 100.0;
        const double value = d.at(r, kLongY);
        if (run.errorBars || run.bubbles) {
            sceneSetPen(static_cast<int16_t>(std::max(1, chart->seriesLineStyle[3][1] / 6)), 1);
            if (sets.dev && d.at(r, sets.dev) < kChartMissing) {
                const double v = d.at(r, sets.dev);
                if (run.bubbles) {
                    const double size = std::max(chart->seriesLineStyle[1][slot] / 100.0, 1e-300);
                    // The largest value is drawn at twice the set's marker size: without
                    // surfaceOption, sizeMax 20 and size 0.5 make q 40, so 20 gives 1.0 and 5
                    // gives 0.25. When the largest value is 0, the floor on q avoids a division by
                    // zero.
                    double q = sizeMax / size;
                    if (!(q > 0)) q = 1e-300;
                    const double w = chart->surfaceOption ? std::sqrt(v / M_PI * 4) : v;
                    markerSize = 2 * w / q;
                } else {
                    sceneSetPickId(seriesElementId(sets.count + set, 0), 0);
                    // The two halves are converted separately, because on a logarithmic axis the
                    // same deviation covers different lengths up and down.
                    addClippedErrorBar3d(ay, x, y, -z, cap, yOf(value + v) - y);
                    addClippedErrorBar3d(ay, x, y, -z, cap, yOf(value - v) - y);
                }
            }
            if (sets.devPlus && d.at(r, sets.devPlus) < kChartMissing) {
                sceneSetPickId(seriesElementId(2 * sets.count + set, 0), 0);
                addClippedErrorBar3d(ay, x, y, -z, cap, yOf(value + d.at(r, sets.devPlus)) - y);
            }
            if (sets.devMinus && d.at(r, sets.devMinus) < kChartMissing) {
                sceneSetPickId(seriesElementId(sets.count + set, 0), 0);
                addClippedErrorBar3d(ay, x, y, -z, cap, yOf(value - d.at(r, sets.devMinus)) - y);
            }
        }
        sceneSetPickId(seriesElementId(set, 0), 0);
        if (run.dropLines) {
            sceneSetPen(2, 1);
            if (ay.wallBox) sceneAddLineD(x, y, -z, X - plate, y, -z);
            sceneAddLineD(x, y, -z, x, Y, -z);
        }
        // Error bars and drop lines have changed the pen, so it is set again before the connecting
        // line, marker and stem.
        setSeriesPen(chart, slot);
        Previous &p = previous[static_cast<size_t>(set)];
        if (connect && p.held) sceneAddLineD(p.x, p.y, p.z, x, y, -z);
        p = {true, x, y, -z};
        if (markers) {
            sceneSetMarkerType(chart->seriesLineStyle[0][slot]);
            sceneAddMarkerD(x, y, -z, markerSize);
        }
        if (stems) sceneAddLineD(x, y, -z, x, Y, -z);
        if (chart->valueLabelStyle > 0) {
            char text[kChartNumberSize];
            // With several sets the first row labels hold set names, so the number is shown
            // instead.
            if (chart->valueLabelStyle == 2 && sets.count == 1) {
                std::snprintf(text, sizeof text, "%s", d.rowLabels[static_cast<size_t>(r)].c_str());
            } else {
                std::snprintf(text, sizeof text, "%g", value);
            }
            int16_t w = 0, h = 0;
            chartTextExtentUnits(chart, text, &w, &h);
            sceneAddText(chart, static_cast<int16_t>(toPlotUnits(x) + w / 2), static_cast<int16_t>(toPlotUnits(y) - h / 2),
                         toPlotUnits(-z), text);
        }
    }
    return chartOutOfMemory ? 0 : 1;
}

void drawPointLegend(ChartDef *chart, const Sets &sets, bool errorBars, bool bubbles) {
    const ChartAxis &ay = chart->axis(kAxisY), &az = chart->axis(kAxisZ);
    setChartFont(chart, chart->chartFont, chart->chartFontSize, 0);
    sceneSetTextFont(chart, chart->chartFont, chart->chartFontSize, 0);
    const double h = chart->chartFontSize * 0.0351, spacing = (errorBars ? 3 : 2) * h;
    // Centres the list on the Y axis: 3 entries at spacing 1 around 5 start at 6 and end at 4. If
    // the last entry would fall below the foot of the axis, the list starts near its top instead.
    double top = ay.placement[1] + ay.length / 2 + (sets.count - 1) * spacing / 2;
    if (top - (sets.count - 1) * spacing < ay.placement[1]) top = ay.placement[1] + ay.length - h;
    const double z = az.placement[2] - az.length;
    for (int32_t s = 1; s <= sets.count; ++s) {
        double x = az.placement[0] + az.length / 2, y = top - (s - 1) * spacing;
        legendEntryPosition(chart, s, &x, &y);
        const int32_t slot = slotOfSet(s);
        sceneSetPickId(seriesElementId(s, kPickPart), 0);
        sceneSetMarkerType(chart->seriesLineStyle[0][slot]);
        setSeriesPen(chart, slot);
        if (chart->optionBitsB) sceneAddLineD(x - 1, y + h / 2, z, x, y + h / 2, z);
        if (chart->optionBitsA > 0) sceneAddMarkerD(x - 0.6, y + h / 2, z, chart->seriesLineStyle[1][slot] / 100.0);
        sceneAddTextD(chart, x + h, y, z, sets.names[static_cast<size_t>(s - 1)].c_str());
        if (errorBars && !bubbles) {
            const int32_t lower = seriesElementId(sets.count + s, 0);
            sceneSetPickId(lower, 0);
            drawErrorSwatch(x - 0.6, y + h / 2, z, -h, 0.2);
            addPickEntry(lower, 1, 5, seriesElementId(s, 0));
            // Symmetric bars share one element for both halves, so a second pick entry is added
            // only for one-sided ones.
            const int32_t upper = sets.dev ? lower : seriesElementId(2 * sets.count + s, 0);
            sceneSetPickId(upper, 0);
            drawErrorSwatch(x - 0.6, y + h / 2, z, h, 0.2);
            if (!sets.dev) addPickEntry(upper, 1, 5, seriesElementId(s, 0));
        }
        addPickEntry(seriesElementId(s, kPickPart), 0, 3, 0);
    }
}

}  // namespace

// The order matters: set names and error columns are read from the original columns, which
// buildLongForm then replaces. The result is 1 only if each step went through and memory did not
// run out.
int16_t draw3dPointChart(ChartDef *chart) {
    int16_t rescaleX = 0, rescaleY = 0;
    if (!checkChartKindChange(chart, &rescaleX, &rescaleY)) {
        msgTooFewData();
        return 0;
    }
    if (chart->dataReplaced) rescaleX = rescaleY = 1;
    bool errorBars = chart->subkind == kSurfacePointsErrors || chart->subkind == kSurfacePointsDroppedErrors;
    const bool dropLines = chart->subkind == kSurfacePointsDropped || chart->subkind == kSurfacePointsDroppedErrors;
    ChartData &d = chart->data;
    const int32_t nX = countColumnsOfType(kRoleX, chart), nY = countColumnsOfType(kRoleY, chart),
                  nZ = countColumnsOfType(kRoleZ, chart);
    // Sets are formed by position, the first X with the first Y and the first Z, so the counts
    // have to agree.
    if (nY < 1 || nX != nY || nZ != nY) {
        vyrAlert(kAlertVectorColumns, 1);
        return 0;
    }
    if (d.rowCount < 1) {
        msgTooFewData();
        return 0;
    }
    ChartAxis &ax = chart->axis(kAxisX), &ay = chart->axis(kAxisY), &az = chart->axis(kAxisZ);
    if (!checkLogAxisData(chart, kRoleY)) ay.logarithmic = 0;
    if (!checkLogAxisData(chart, kRoleX)) ax.logarithmic = 0;
    if (!checkLogAxisData(chart, kRoleZ)) az.logarithmic = 0;
    Sets sets;
    try {
        for (int32_t c = 1; c <= d.columnCount; ++c)
            if (d.role(c) == kRoleY) sets.names.push_back(d.columnNames[static_cast<size_t>(c)]);
    } catch (...) {
        chartOutOfMemory = 1;
        return 0;
    }
    if (nY == 1 && (ay.scaleMode == 0 || rescaleY)) ay.titleText = sets.names.front();
    const int32_t nDev = countColumnsOfType(kRoleDev, chart), nPlus = countColumnsOfType(kRoleDevPlus, chart),
                  nMinus = countColumnsOfType(kRoleDevMinus, chart);
    ErrorColumns errors;
    if (nDev + nPlus + nMinus == 0) {
        errorBars = false;
    } else if (errorBars) {
        if (!collectErrorColumns(chart, 1, nY, &errors)) return 0;
        for (int16_t role : {kRoleDev, kRoleDevPlus, kRoleDevMinus})
            if (countColumnsOfType(role, chart) > 0 && !checkLogAxisData(chart, role)) ay.logarithmic = 0;
    }
    const bool bubbles = chart->filled != 0 && nDev + nPlus + nMinus > 0;
    // Bubbles take their sizes from the same lists, so these are gathered even without error bars,
    // but not twice.
    if (bubbles && !errorBars && !collectErrorColumns(chart, 1, nY, &errors)) return 0;
    sceneView.lighting = 1;
    sceneSetFillMode(1);
    sceneSetLineType(255);
    if (!buildLongForm(chart, &sets, errors, errorBars || bubbles)) return 0;
    PointRun run{chart, sets, errorBars, bubbles, dropLines};
    if (!draw3dPoints(run, rescaleX, rescaleY)) return 0;
    // Uses the flags in run rather than the locals: bubbles may have been turned off while
    // drawing, and the legend has to match.
    drawPointLegend(chart, sets, run.errorBars, run.bubbles);
    sceneSetPen(3, 1);
    addPickEntry(kElementChart, 0, 0, 0);
    return chartOutOfMemory ? 0 : 1;
}
