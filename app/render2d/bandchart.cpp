/*
 * Draws ribbon charts and stacked area charts, the latter in depth or flat: it checks the data,
 * settles the axis ranges and positions, records the frame and axes, and then calls an installed
 * painter for the data bodies. Column roles, values and the X axis are altered on the way so that
 * the painters see one uniform layout, and a single cleanup step puts them back. Painters have to
 * be installed through setBandPainters first; without a fitting one the axes are still recorded
 * but the result is 0.
 */
#include "app/render2d/bandchart.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/plot/axisdraw.h"
#include "app/plot/axisscale.h"
#include "app/plot/catlabels.h"
#include "app/plot/chartids.h"
#include "app/plot/chartscene.h"
#include "app/plot/charttext.h"
#include "app/plot/kindchange.h"
#include "app/plot/legend.h"
#include "app/plot/plothelp.h"
#include "app/plot/scenepass.h"
#include "app/plot/scenewrite.h"
#include "app/render2d/barchart.h"
#include "app/render2d/xychart.h"
#include "layer/core/vyralert.h"

namespace {

BandPainters g_painters;

// Row 0 as it was, written back on every way out.
struct SavedRoles {
    // Borrowed, not owned, and set only once the copy has succeeded, so a failed take leaves
    // nothing to restore.
    ChartData *data = nullptr;
    std::vector<double> roles;
    bool held = false;
    bool take(ChartData &d) {
        try {
            // Columns count from 1, so slot 0 is copied along with them: three columns give four
            // values.
            roles.assign(d.rows[0], d.rows[0] + d.columnCount + 1);
        } catch (...) {
            chartOutOfMemory = 1;
            return false;
        }
        data = &d;
        held = true;
        return true;
    }
    void restore() {
        // Makes a second restore, or one without a successful take, do nothing.
        if (!held) return;
        std::copy(roles.begin(), roles.end(), data->rows[0]);
        held = false;
    }
};

void setRoles(ChartData &d, int16_t from, int16_t to) {
    for (int32_t c = 1; c <= d.columnCount; ++c)
        if (d.role(c) == from) d.rows[0][c] = to;
}

// A reversed axis has a negative span and does not count as empty.
bool emptyRange(const ChartAxis &a) { return a.maximum - a.minimum == 0.0; }

void addAxisPicks(int16_t id, bool part) {
    if (part) addPickEntry(id, kPickPart, 4, kElementChart);
    addPickEntry(id, 0, 4, kElementChart);
}

void titleFromColumn(ChartDef *chart, ChartAxis &axis, int32_t column, bool renew) {
    // An axis not yet laid out has scaleMode 0. After that a title is replaced only on renew, so
    // an edited one survives a plain redraw. Column 0 means there is none.
    if (column < 1 || !(axis.scaleMode == 0 || renew)) return;
    try {
        axis.titleText = chart->data.columnNames[static_cast<size_t>(column)];
    } catch (...) {
        chartOutOfMemory = 1;
    }
}

}  // namespace

void setBandPainters(const BandPainters &painters) { g_painters = painters; }

// Returns 1 when the chart was drawn and 0 otherwise. Exits before the first role snapshot may
// return directly; later ones must go through cleanup, or the chart keeps the altered roles and
// values.
int16_t drawRibbonOrAreaChart(ChartDef *chart, int16_t mode) {
    int16_t rescaleX = 0, relayoutY = 0;
    // The two flags decide further down whether the axis ranges are computed anew or the stored
    // ones are kept.
    if (!checkChartKindChange(chart, &rescaleX, &relayoutY)) {
        msgTooFewData();
        return 0;
    }
    ChartData &d = chart->data;
    if (d.rowCount < 2 || d.columnCount < 1) {
        msgTooFewData();
        return 0;
    }
    if (chart->dataReplaced) rescaleX = relayoutY = 1;
    const bool stacked = mode == kBandAreas || mode == kBandFlatAreas;
    const bool flat = mode == kBandFlatAreas;
    // Ribbons first drawn as thick ones get a thickness: the field is shared
    // with other kinds, which leave it 0, and a thick ribbon of none would
    // look like the thin kind. One the user sets stays, 0 included.
    const bool firstRibbons = chart->axis(kAxisX).scaleMode == 0 || chart->lastKind != chart->kind ||
                              chart->lastSubkind != chart->subkind;
    if (mode == kBandRibbons && firstRibbons && !(chart->widthOption > 0.0)) chart->widthOption = kRibbonThickness;
    // The other modes get 0, which also switches off the shifting of the value axes below.
    const double thickness = mode == kBandRibbons ? std::max(0.0, chart->widthOption) : 0.0;
    sceneSetFillMode(1);
    sceneSetFilled(1);
    sceneSetTextFont(chart, chart->chartFont, chart->chartFontSize, 0);
    int32_t nY = countColumnsOfType(kRoleY, chart), nY2 = countColumnsOfType(kRoleY2, chart);
    if (nY == 0 && nY2 == 0) {
        msgTooFewData();
        return 0;
    }
    // The first snapshot holds the original roles. The second is taken for stacked modes only,
    // after X2 has become X but before Y2 becomes Y.
    SavedRoles roles1, roles2;
    if (!roles1.take(d)) return 0;
    std::vector<double> factors, valuesBefore;
    ColumnList xColumns;
    ChartAxis &ax = chart->axis(kAxisX), &ay = chart->axis(kAxisY), &ay2 = chart->axis(kAxisY2);
    const ChartAxis xBefore = ax;
    bool categoryAxisChanged = false;
    double categoryRange[2] = {};
    // Every way out after this point: the scaling undone, the roles back.
    auto cleanup = [&](int16_t result) {
        // Dividing back leaves the shares of a row of zeros: the values
        // themselves are put back.
        if (!valuesBefore.empty()) std::copy(valuesBefore.begin(), valuesBefore.end(), d.values.begin());
        // The order matters: the second snapshot already has X2 turned into X, so restoring it
        // last would lose the X2 roles.
        roles2.restore();
        roles1.restore();
        if (categoryAxisChanged) {
            ax.length = xBefore.length;
            ax.placement[0] = xBefore.placement[0];
            ax.minimum = categoryRange[0];
            ax.maximum = categoryRange[1];
        }
        addPickEntry(kElementChart, 0, 0, 0);
        // An allocation failure that was only noted on the way, such as one while copying a title,
        // still turns success into 0.
        return chartOutOfMemory ? int16_t{0} : result;
    };
    setRoles(d, kRoleX2, kRoleX);
    const int32_t nX = countColumnsOfType(kRoleX, chart);
    const int32_t xColumn = findXColumn(chart);
    bool rightDominant = false;
    int32_t seriesCount = nY + nY2;
    if (!stacked) {
        if (nX > 0 && !checkLogAxisData(chart, kRoleX)) ax.logarithmic = 0;
    } else {
        // Has to be decided before the counts are merged. One Y and two Y2 columns make the right
        // axis the main one; a tie leaves it on the left.
        rightDominant = nY < nY2;
        if (!roles2.take(d)) return cleanup(0);
        // A stack is a single pile, so both kinds of Y column are merged and everything below
        // handles them as Y.
        setRoles(d, kRoleY2, kRoleY);
        nY += nY2;
        nY2 = 0;
        seriesCount = nY;
        if (nX > 1) {
            vyrAlert(kAlertRoleTooMany, 1, 1, "X");
            return cleanup(0);
        }
    }
    if (!flat) ax.farSideCopy = 0;
    sceneView.lighting = flat ? 0 : 1;
    if (nY > 0 && !checkLogAxisData(chart, kRoleY)) ay.logarithmic = 0;
    if (nY2 > 0 && !checkLogAxisData(chart, kRoleY2)) ay2.logarithmic = 0;
    if (nX > 0 && !checkLogAxisData(chart, kRoleX)) ax.logarithmic = 0;
    if (stacked) {
        for (int32_t r = 1; r <= d.rowCount; ++r)
            for (int32_t c = 1; c <= d.columnCount; ++c) {
                if (d.role(c) != kRoleY) continue;
                const double v = d.at(r, c);
                // Written as a negation so that NaN is refused along with the missing marker; a
                // stack needs a value in every cell.
                if (!(v < kChartMissing)) {
                    vyrAlertBeep(kAlertRoleGridMissing);
                    return cleanup(0);
                }
                // Refused for plain stacks too, not just for percentages.
                if (v < 0.0) {
                    vyrAlertBeep(kAlertPercentNegative);
                    return cleanup(0);
                }
            }
        if (chart->percentValues) {
            try {
                // Copied before the values are scaled in place; a non-empty copy is also what
                // tells cleanup to put them back.
                valuesBefore = d.values;
            } catch (...) {
                chartOutOfMemory = 1;
                return cleanup(0);
            }
            // The last argument is an equal share of 100 for each series, 25 with four of them.
            if (!rowsToPercent(chart, &factors, 100.0 / nY)) return cleanup(0);
        }
    }
    const bool renewTitles = chart->dataReplaced != 0;
    if (nX == 1) titleFromColumn(chart, ax, xColumn, rescaleX || renewTitles);
    if (!stacked && nX > 0 && !columnsOfTypeList(chart, kRoleX, nX, &xColumns)) return cleanup(0);
    // First layout of the X axis. It follows the title step above, which relies on scaleMode still
    // being 0.
    if (ax.scaleMode == 0) {
        ax.placement[2] = 0.0;
        ax.scaleMode = kAxisX;
        rescaleX = 1;
        if (flat) {
            ax.gridLines = 0;
            setViewAngles(chart, 0, 0, 0);
            setViewpoint(chart, 0, 0, 50);
        } else {
            ax.wallThickness = ax.tickLength = 0.3;
        }
        ax.ticksPositive = ax.labelSide = 0;
    }
    int32_t first = 1, last = d.rowCount;
    // Without an X column the row numbers serve as categories.
    if (xColumn == 0) {
        if (rescaleX) {
            ax.minimum = 1;
            ax.maximum = d.rowCount;
        }
        // The rows shown, kept when the axis is put back after drawing; the
        // axis is widened by half a row at both ends while it is drawn.
        categoryRange[0] = std::trunc(ax.minimum);
        categoryRange[1] = std::trunc(ax.maximum);
        // The sign makes the widening go outwards in both directions: 1 to 5 becomes 0.5 to 5.5,
        // and a reversed 5 to 1 becomes 5.5 to 0.5.
        const double s = ax.minimum > ax.maximum ? -0.5 : 0.5;
        ax.minimum = categoryRange[0] - s;
        ax.maximum = categoryRange[1] + s;
        categoryAxisChanged = true;
        // This is the distance before widening. For rows 1 to 5 on 8 cm it is 4, so the axis grows
        // by 2 cm to 10 and starts 1 cm further left. A row still takes 2 cm and row 1 stays where
        // it was. A single row has distance 0 and keeps the length.
        const double span = std::fabs(ax.maximum - ax.minimum) - 1;
        if (span > 0) {
            const double ext = ax.length / span;
            ax.length += ext;
            ax.placement[0] -= ext / 2;
        }
        // The whole rows inside the widened range, 1 to 5 for 0.5 to 5.5, then limited to rows
        // that exist.
        first = static_cast<int32_t>(std::ceil(std::min(ax.minimum, ax.maximum)));
        last = static_cast<int32_t>(std::floor(std::max(ax.minimum, ax.maximum)));
        first = std::max(first, 1);
        last = std::min(last, d.rowCount);
    } else {
        if (rescaleX) {
            if (!columnsOfTypeMinMax(kRoleX, chart, &ax.minimum, &ax.maximum, 1)) return cleanup(0);
            autoScaleAxis(chart, &ax);
        }
        // Finds the first row at or above the minimum and the last at or below the maximum, in row
        // order and without sorting. X values 1 to 5 on an axis from 2 to 4 give rows 2 to 4. Zero
        // means none was found.
        first = 0;
        last = 0;
        for (int32_t r = 1; r <= d.rowCount; ++r) {
            const double v = d.at(r, xColumn);
            if (!(v < kChartMissing)) continue;
            if (first == 0 && v >= ax.minimum - 1e-300) first = r;
            if (v <= ax.maximum) last = r;
        }
        if (first == 0 || last == 0) {
            msgTooFewData();
            return cleanup(0);
        }
    }
    // For stacks nY already includes the former Y2 columns, so the left axis counts as used even
    // when the right one is dominant.
    const bool leftUsed = nY > 0, rightUsed = nY2 > 0 || rightDominant;
    if (nY == 1 || (stacked && seriesCount == 1))
        titleFromColumn(chart, ay, findYColumn(chart), relayoutY || renewTitles);
    if (nY2 == 1) titleFromColumn(chart, ay2, findY2Column(chart), relayoutY || renewTitles);
    // First layout of the left axis; it copies the X position, so X has to be settled before.
    if (leftUsed && ay.scaleMode == 0) {
        ay.placement[0] = ax.placement[0];
        ay.placement[1] = ax.placement[1];
        ay.placement[2] = 0.0;
        ay.scaleMode = kAxisY;
        ay.ticksPositive = ay.labelSide = 0;
        ay.farSideCopy = flat ? 0 : 1;
        setViewpoint(chart, 10, 7, 20);
        relayoutY = 1;
    }
    // Repeated on each draw because the widening may just have moved the start of X.
    ay.placement[0] = ax.placement[0];
    if (rightUsed && ay2.scaleMode == 0) {
        ay2.placement[1] = ax.placement[1];
        ay2.placement[2] = 0.0;
        ay2.scaleMode = kAxisY2;
        ay2.ticksPositive = ay2.labelSide = 1;
        if (!flat) ay.farSideCopy = 1;
        setViewpoint(chart, 10, 7, 20);
        relayoutY = 1;
        if (leftUsed && !rightDominant) ay.gridLines = ay2.gridLines = 0;
    }
    // With series on both axes each side wall has its own scale, so neither axis is mirrored.
    if (nY > 0 && nY2 > 0) ay.farSideCopy = ay2.farSideCopy = 0;
    ay2.placement[0] = ax.placement[0] + ax.length;
    if (chart->percentValues) ay.logarithmic = 0;
    if (relayoutY) {
        if (leftUsed) {
            if (stacked) {
                // The roles are merged by now, so this covers the former Y2 columns as well.
                stackedMinMax(kRoleY, chart, &ay.minimum, &ay.maximum);
                if (!(ay.minimum < kChartMissing)) {
                    msgTooFewData();
                    return cleanup(0);
                }
            } else if (!columnsOfTypeMinMax(kRoleY, chart, &ay.minimum, &ay.maximum, 1)) {
                return cleanup(0);
            }
            autoScaleAxis(chart, &ay);
            // Replaces the limits just found, so that percentages span the full 0 to 100.
            if (stacked && chart->percentValues) {
                ay.minimum = 0.0;
                ay.maximum = 100.0;
            }
            // The merged data was ranged on the left axis; the dominant right one has to show the
            // same limits.
            if (rightDominant) {
                ay2.minimum = ay.minimum;
                ay2.maximum = ay.maximum;
            }
        }
        if (nY2 > 0) {
            if (!columnsOfTypeMinMax(kRoleY2, chart, &ay2.minimum, &ay2.maximum, 1)) return cleanup(0);
            autoScaleAxis(chart, &ay2);
        }
    }
    // Exits above skip this, so a request that could not be met is not cleared here.
    chart->dataReplaced = 0;
    chart->rescaleRequest = 0;
    if ((leftUsed && emptyRange(ay)) || (nY2 > 0 && emptyRange(ay2)) || emptyRange(ax)) {
        msgTooFewData();
        return cleanup(0);
    }
    // Moves the value axes outwards to make room for the thick ribbons. This is undone after the
    // painters, so a return added in between would leave the positions shifted.
    if (thickness > 0) {
        ay.placement[0] -= thickness;
        if (nY2 > 0) ay2.placement[0] += thickness;
    }
    const double gap = chart->ribbonValue2, slab = chart->ribbonValue1;
    // Depth is negative because the chart extends backwards. Three ribbons with gap 0.5 and slab 1
    // give -4.5, or -5 with X grid lines. A stack takes a single place whatever its series count.
    double depth = stacked ? -(gap + slab) : -(seriesCount * (gap + slab) + (ax.gridLines ? gap : 0.0));
    // The right axis holds the settings that count here, so the left one takes its range and
    // length before it is used for further placement.
    if (stacked && rightDominant) {
        ay.minimum = ay2.minimum;
        ay.maximum = ay2.maximum;
        ay.length = ay2.length;
    }
    if (!ax.wallBox) depth += gap;

    const bool hasReference = ax.valueLine < kChartMissing;
    addAxisPicks(kAxisX,
                 (flat ? ax.gridLines != 0 : (ax.wallBox || ax.gridLines)) || xColumn > 0 || hasReference);
    if (leftUsed) addAxisPicks(kAxisY, ay.gridLines || ay.wallBox || ay.valueLine < kChartMissing);
    if (rightUsed) addAxisPicks(kAxisY2, ay2.gridLines || ay2.wallBox || ay2.valueLine < kChartMissing);

    const bool leftMain = leftUsed && !rightDominant;
    double back = depth;
    // The X grid lines end at the top of the plot in the flat form and at the back of the box
    // otherwise.
    if (flat) {
        ax.scaleExtra[0] = ax.placement[0];
        ax.scaleExtra[1] = ax.placement[1] + ay.length;
        ax.scaleExtra[2] = ax.placement[2];
    } else {
        ax.scaleExtra[0] = ax.placement[0];
        ax.scaleExtra[1] = ax.placement[1];
        ax.scaleExtra[2] = ax.placement[2] + depth;
    }
    ay2.scaleExtra[2] = ay2.placement[2] + depth;
    if (!flat) {
        // The left axis's grid runs back along its own wall, and its copy's
        // and the right axis's across the back wall from the left end.
        ay.scaleExtra[0] = ay.placement[0];
        ay.scaleExtra[1] = ay.placement[1];
        ay2.scaleExtra[0] = ay.placement[0];
        ay2.scaleExtra[1] = ay2.placement[1];
        // Pushes the rear edge out by the wall's thickness, so that the floor plate made below
        // reaches under that wall.
        if (leftMain && ay.wallBox && ay.farSideCopy) back -= ay.wallThickness;
        ay.scaleExtra[2] = rightUsed && ay2.wallBox ? back - ay2.wallThickness : depth;
    }
    const double X = ax.placement[0], Y0 = ax.placement[1], Z0 = ax.placement[2];
    const double right = X + ax.length + 2 * thickness;
    // The floor box's record number, later set as link id for the X axis and base line lying on
    // it; 0 means no link.
    int32_t plate = 0;
    if (!flat && (ax.gridLines || ax.wallBox)) {
        sceneSetPickId(frameElementOf(kAxisX), 0);
        sceneSetPen(1, 1);
        sceneSetFillPattern(255);
        if (ax.wallBox) {
            // Extends the plate to the left so that the left wall stands on it too.
            const double w = ay.wallBox && leftMain ? ay.wallThickness : 0.0;
            plate = sceneAddBoxD(ay.placement[0] - w, ay.placement[1] - ax.wallThickness, Z0,
                                 ax.length + w + 2 * thickness, ax.wallThickness, back);
            if (plate < 0) plate = 0;
        }
    }
    if (flat) {
        // In the flat form each value axis gets the opposite end of the plot as its far point.
        // This replaces the depth set for the right axis above.
        ay.scaleExtra[0] = ay.placement[0] + ax.length;
        ay.scaleExtra[1] = ay.placement[1];
        ay.scaleExtra[2] = ay.placement[2];
        drawAxisBand(chart, kElementChart);
        ay2.scaleExtra[0] = ay.placement[0];
        ay2.scaleExtra[1] = ay.placement[1];
        ay2.scaleExtra[2] = ay2.placement[2];
        if (rightDominant) drawAxis(kWallPlain, &ay2, kAxisY2, chart, 0);
        else drawAxis(kWallPlain, &ay, kAxisY, chart, 0);
        if (xColumn > 0) drawAxis(kWallPlain, &ax, kAxisX, chart, 0);
    } else {
        if (leftMain) drawWallAxis3d(chart, &ay, kAxisY, kWallBack);
        // The mirrored copy stands at the far right end, at the back.
        if (leftUsed) drawWallAxisCopy3d(chart, &ay, kAxisY, kWallSide, X + ax.length + thickness, Z0 + depth, 1);
        if (rightUsed) {
            const double z = ay2.placement[2];
            // The right axis is drawn at the back of the box; its stored position is put back
            // straight afterwards.
            ay2.placement[2] += depth;
            drawWallAxis3d(chart, &ay2, kAxisY2, kWallSide);
            ay2.placement[2] = z;
        }
        if (rightUsed && !leftUsed && ay.farSideCopy) {
            // A right axis alone has its copy on the left wall, so that the box has both.
            const int16_t mirror = ay2.farSideCopy;
            // Switched on for this one call and then put back, so the chart's own setting does not
            // change.
            ay2.farSideCopy = 1;
            drawWallAxisCopy3d(chart, &ay2, kAxisY2, kWallBack, ay.placement[0], Z0, 0);
            ay2.farSideCopy = mirror;
        }
        if (xColumn > 0) {
            ax.ticksPositive = ax.labelSide = 0;
            sceneSetLinkId(plate);
            drawAxis(kWallBack, &ax, kAxisX, chart, 1);
        }
    }
    if (xColumn == 0) ax.logarithmic = 0;
    sceneSetPickId(kAxisX, 0);
    sceneSetPen(static_cast<int16_t>(ax.lineStyleA.width / 6), ax.lineStyleA.type);
    sceneSetLinkId(plate);
    sceneAddLineD(ay.placement[0], Y0, Z0, X + ax.length + thickness, Y0, Z0);
    if (xColumn == 0) {
        const double lo = std::min(ax.minimum, ax.maximum), hi = std::max(ax.minimum, ax.maximum);
        // The width of one category. With limits 0.5 to 5.5 on 10 cm it is 2, so the labels start
        // 2 cm before the axis and span 12. A reversed axis, or one starting at or below zero,
        // gets no such extension.
        const double c = lo > 0 && ax.maximum > ax.minimum ? ax.length / (hi - lo) : 0.0;
        drawCategoryLabels(X - c, ax.length + c, Y0, chart, nullptr, 1, flat ? 0 : 1, X, X + ax.length,
                           ay.placement[0] + ax.length + 2 * thickness);
    }
    (void)right;
    sceneSetLinkId(0);
    sceneSetPen(1, 1);
    sceneSetTextFont(chart, chart->chartFont, chart->chartFontSize, 0);
    int16_t labelMode = 0;
    // The room per point: rows 1 to 5 on 10 cm leave 2.5 each. A single row gets the whole length,
    // which avoids dividing by zero.
    measureValueLabels(last > first ? ax.length / (last - first) : ax.length, &labelMode, chart, first, last);
    sceneSetLineType(255);
    sceneSetFillPattern(255);
    sceneSetFillMode(-1);
    for (int32_t s = 1; s <= seriesCount; ++s) {
        addPickEntry(seriesElementId(s, 0), 0, 3, kElementChart);
        addPickEntry(seriesElementId(s, 1), 0, 3, 0);
    }
    // Painters run while the roles are merged and the values scaled, so they must come before
    // cleanup. The areas painter receives last ahead of first.
    int16_t painted = 0;
    if (!stacked && g_painters.ribbons)
        painted = g_painters.ribbons(chart, labelMode, mode, nY, nY2, nX, xColumns, depth);
    else if (stacked && g_painters.areas)
        painted = g_painters.areas(chart, last, first, labelMode, mode, xColumn);
    if (thickness > 0) {
        ay.placement[0] += thickness;
        if (nY2 > 0) ay2.placement[0] -= thickness;
    }
    // The frame and axes are already recorded at this point; only the legend is skipped.
    if (!painted) return cleanup(0);
    // Placed 2 cm beyond the X axis, or 4 when the right axis is the main one. For stacks the
    // roles are still merged here, so kRoleY includes the former Y2 columns.
    drawLegendBoxes(kRoleY, X + ax.length + 2 + (rightDominant ? 2 : 0), ay.placement[1] + ay.length / 2, 0, chart,
                    0);
    setChartFont(chart, chart->chartFont, chart->chartFontSize, 0);
    return cleanup(1);
}
