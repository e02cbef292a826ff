/*
 * Draws a chart in which each series is a row of 3D columns at its own depth. drawColumnDepthChart
 * checks the data, settles the axis ranges and slot widths, and then writes the floor, ticks and
 * axes before the columns. It hands each series to drawDepthSeries, which walks the row from the
 * near end until a projection test says the painting order turns, and a second call then paints
 * the rest from the far end. Pen, fill pattern, pick id and link id are scene-wide state, so each
 * setting holds until the next one replaces it.
 */
#include "app/render2d/depthcolumns.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>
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
#include "app/plot/view3d.h"
#include "app/render2d/barchart.h"

namespace {

// Puts v on the axis scale, taking the logarithm on a logarithmic axis. The caller drops values of
// zero and below first; the axis minimum passes through here too and must be positive on such an
// axis.
double mapped(const DepthSeries &s, double v) { return s.logarithmic ? logOfKind(s.logKind, v) : v; }

}  // namespace

// Answers the row it stopped at, before painting that row, or kDepthPassThrough when it reached
// the end. The loop ends only when row equals lastRow, so lastRow must lie a whole number of
// rowStep steps from firstRow. With rows 1 to 5 and a stop at 4, rows 1 to 3 are painted here and
// the second walk takes 5 and then 4.
int32_t drawDepthSeries(ChartDef *chart, const DepthSeries &s, int16_t labelAngle, double barWidth, double gap,
                        double z, double depth, double x, const int16_t (*sectionA)[2], const int16_t (*sectionB)[2],
                        double halfFloorWidth, int32_t firstRow, int32_t lastRow, bool orderTest, int32_t rowStep) {
    const ChartData &d = chart->data;
    const ChartAxis &ax = chart->axis(kAxisX);
    // The sign of xStep turns the walk in x, and also picks which projection answer stops it
    // below.
    const double step = s.xStep * (barWidth + gap);
    std::vector<const char *> labels(d.rowLabels.size());
    for (size_t i = 0; i < labels.size(); ++i) labels[i] = d.rowLabels[i].c_str();
    sceneSetPickId(seriesElementId(s.series, 0), 0);
    for (int32_t row = firstRow;; row += rowStep, x += step) {
        // A row outside the table counts as missing: nothing is drawn, but x still advances, so
        // the slot stays empty.
        const double v = row >= 1 && row <= d.rowCount ? d.at(row, s.column) : kChartMissing;
        if (v < kChartMissing && (!s.logarithmic || v > 0.0)) {
            if (orderTest) {
                // The column's edge at x + barWidth, measured from the middle of the floor as the
                // projection expects, not from the axis origin.
                const double px = x - ax.placement[0] + barWidth - halfFloorWidth;
                const int16_t a = projectPoint3d(chart, px, 0, z, px, 0, z - depth);
                if ((step > 0) ? a == 1 : a == 0) return row;
            }
            // Height in scene coordinates: with the floor at 2, a scale of 0.5, a linear axis from
            // 0 and v = 10, top is 2 + 0.5 * 10 = 7. A value below the axis minimum gives a top
            // under the floor and no column.
            double top = ax.placement[1] + s.scale * (mapped(s, v) - mapped(s, s.axisMinimum));
            if (top >= ax.placement[1]) {
                // A column taller than the axis is cut at its end, while the label below still
                // receives the original v.
                top = std::min(top, s.axisEnd);
                const double foot = std::min(top, s.base), h = std::fabs(top - s.base);
                drawRadarWeb(chart, s.side, sectionA, sectionB, x, foot, z, -barWidth, h, depth);
                drawValueLabel(x + barWidth / 2, top, z, ax.placement[1], s.axisEnd, v, labelAngle, 1, 0.0, row,
                               labels.data(), chart);
            }
        }
        // Tested after the body so that lastRow itself is painted.
        if (row == lastRow) break;
    }
    return kDepthPassThrough;
}

// Answers 1 only when the whole chart was written and chartOutOfMemory is not set. Ranges, axis
// placements and the first-time axis settings are stored in the chart itself, so later draws start
// from them.
int16_t drawColumnDepthChart(int16_t fromBase, ChartDef *chart) {
    (void)fromBase;  // the columns always stand on the floor
    int16_t rescale = 0, relayout = 0;
    if (!checkChartKindChange(chart, &rescale, &relayout)) {
        msgTooFewData();
        return 0;
    }
    const ChartData &d = chart->data;
    const int32_t leftCount = countColumnsOfType(kRoleY, chart), rightCount = countColumnsOfType(kRoleY2, chart);
    const int32_t total = leftCount + rightCount;
    // Refused whatever the value labels: there is nothing to stand them on.
    if (d.rowCount < 2 || total < 1) {
        msgTooFewData();
        return 0;
    }
    // Replaced data makes both the category range and the value ranges be worked out again.
    if (chart->dataReplaced) rescale = relayout = 1;
    sceneSetFillMode(1);
    sceneSetLineType(1);
    sceneView.lighting = 1;
    ChartAxis &ax = chart->axis(kAxisX), &ay = chart->axis(kAxisY), &ay2 = chart->axis(kAxisY2);
    ChartAxis &az = chart->axis(kAxisZ);
    // An axis whose data fail the logarithm check becomes linear in the chart itself, before any
    // scale is taken from it.
    if (!checkLogAxisData(chart, kRoleY)) ay.logarithmic = 0;
    if (!checkLogAxisData(chart, kRoleY2)) ay2.logarithmic = 0;
    const bool firstLayout = ax.scaleMode == 0;
    if (firstLayout) {
        rescale = 1;
        ax.placement[2] = 0.0;
    }
    if (rescale) {
        // The X axis counts rows, so its range is 1 to rowCount and not the range of any data
        // column.
        ax.minimum = 1;
        ax.maximum = d.rowCount;
    }
    int32_t firstRow = 0, lastRow = 0, rowStep = 1;
    barRowRange(ax, &firstRow, &lastRow, &rowStep);
    const bool fromOtherBars = chart->lastKind == kKindBar && chart->lastSubkind != kBarStacked &&
                               chart->lastSubkind != kBarStackedPrisms && chart->lastSubkind != kBarDepthColumns;
    if (fromOtherBars) chart->barProportion1 = chart->barProportion2 = 75.0;
    // One column per slot; the slot layout of the bar charts, with the
    // floor's margins only where the floor has a plate.
    const BarSlots s = layOutBarSlots(chart, firstRow, lastRow, 1.0, firstLayout);
    const double barWidth = s.barWidth, depth = s.barDepth, gap = s.gap, halfGap = gap / 2;
    // Used as a factor of 0 or 1 that switches the half-gap margins around the columns. With an
    // axis length of 10, columns 1 wide and a gap of 0.5, the floor is 11.5 wide with a plate and
    // 11 without.
    const int16_t plate = ax.wallBox ? 1 : 0;
    ax.placement[0] += (1 - plate) * halfGap;
    // Distance from the floor's left edge to the middle of the first column, kept until the end,
    // when the axis origins are moved there.
    const double shift = plate * halfGap + barWidth / 2;
    const double floorWidth = ax.length + barWidth + plate * gap;
    addPickEntry(kAxisX, 0, 4, kElementChart);
    if (ax.wallBox || ax.gridLines || ax.valueLine < kChartMissing) addPickEntry(kAxisX, kPickPart, 4, kElementChart);
    // One pair of cross-sections serves all columns, because they share the same width and depth.
    PrismSections sections;
    if (!makePrismSections(chart, true, barWidth, depth, &sections)) return 0;

    const double X = ax.placement[0];
    az.scaleMode = kAxisZ;
    // Distance between the first and the last series: three series of depth 1 with a gap of 0.5
    // give 3. With a plate the floor depth below is then 0.5 + 1 + 3 = 4.5.
    az.length = (total - 1) * (depth + gap);
    az.placement[0] = X + floorWidth;
    az.placement[1] = ax.placement[1];
    az.placement[2] = ax.placement[2];
    az.minimum = 1;
    az.maximum = total;
    az.ticksPositive = az.labelSide = 0;
    az.gridLines = ax.gridLines;
    az.wallBox = 0;
    const double floorDepth = plate * gap + depth + az.length;

    barAxisTitleFromColumn(chart, ay, kRoleY, leftCount, relayout || chart->dataReplaced);
    barAxisTitleFromColumn(chart, ay2, kRoleY2, rightCount, relayout || chart->dataReplaced);
    // A scaleMode of 0 marks an axis used for the first time. It receives its defaults here, and
    // relayout makes the range be scaled from the data below.
    if (leftCount > 0 && ay.scaleMode == 0) {
        ay.scaleMode = kAxisY;
        setViewpoint(chart, 10, 7, 20);
        ay.placement[2] = ax.placement[2];
        ay.ticksPositive = ay.labelSide = 0;
        ay.farSideCopy = 1;
        relayout = 1;
    }
    if (rightCount > 0 && ay2.scaleMode == 0) {
        ay2.scaleMode = kAxisY2;
        setViewpoint(chart, 10, 7, 20);
        ay2.placement[2] = ax.placement[2];
        ay2.ticksPositive = ay2.labelSide = 1;
        relayout = 1;
        // Done only when the second axis is first set up beside a first one, so grid settings
        // changed later are kept.
        if (leftCount > 0) ay.gridLines = ay2.gridLines = 0;
    }
    // The copy of the first axis would stand at X + floorWidth, exactly where the second axis
    // stands, so there is no copy when both are used.
    if (leftCount > 0 && rightCount > 0) ay.farSideCopy = ay2.farSideCopy = 0;
    if (relayout)
        for (auto [a, role, count] : {std::tuple{&ay, kRoleY, leftCount}, std::tuple{&ay2, kRoleY2, rightCount}}) {
            if (count == 0) continue;
            if (!columnsOfTypeMinMax(role, chart, &a->minimum, &a->maximum, 1)) return 0;
            autoScaleAxis(chart, a);
        }
    chart->rescaleRequest = 0;
    ay.placement[0] = X;
    ay2.placement[0] = X + floorWidth;
    ay2.length = ay.length;
    if (leftCount > 0) addBarAxisPicks(ay, kAxisY, true);
    if (rightCount > 0) addBarAxisPicks(ay2, kAxisY2, true);

    ax.scaleExtra[0] = X;
    ax.scaleExtra[1] = ax.placement[1] + ay.length;
    ax.scaleExtra[2] = ax.placement[2] - floorDepth;
    ay2.scaleExtra[0] = X;
    ay2.scaleExtra[1] = ay2.placement[1];
    ay2.scaleExtra[2] = ay2.placement[2] - floorDepth;
    // The second axis is moved to the back edge of the floor, after its old depth has served to
    // work out that edge.
    ay2.placement[2] = ay2.scaleExtra[2];
    // The floor box reaches on under the thickness of the back walls: a floor depth of 4.5 and a
    // wall of 0.2 give 4.7. Without such a wall it stays at the floor depth.
    double D = floorDepth;
    if (rightCount > 0 && ay2.wallBox)
        D = floorDepth + ay2.wallThickness + (ay.wallBox && ay.farSideCopy ? ay.wallThickness : 0.0);
    // The Y axis stands at the front left: its grid runs back along the left
    // wall, and its copy's across the back wall from the right.
    ay.scaleExtra[0] = ay.placement[0];
    ay.scaleExtra[1] = ay.placement[1];
    ay.scaleExtra[2] = -D;

    int32_t floor = 0;
    if (ax.wallBox) {
        // Widens the plate to the left so that it also lies under the left wall.
        const double yp = ay.wallBox && leftCount > 0 ? ay.wallThickness : 0.0;
        sceneSetPickId(frameElementOf(kAxisX), 0);
        sceneSetPen(1, 1);
        sceneSetFillPattern(255);
        floor = sceneAddBoxD(X - yp, ax.placement[1] - ax.wallThickness, ax.placement[2], floorWidth + yp,
                             ax.wallThickness, -D);
        // A negative answer from the box writer becomes 0, the same value that clears the link id
        // further down.
        if (floor < 0) floor = 0;
    }
    sceneSetPickId(kAxisX, 0);
    sceneSetPen(static_cast<int16_t>(ax.lineStyleA.width / 6), ax.lineStyleA.type);
    // The axis line and category labels are linked to the floor box; the id is cleared after them
    // so that later elements are not.
    sceneSetLinkId(floor);
    if (ax.tickLength > 0)
        sceneAddLineD(ay.placement[0], ax.placement[1], ax.placement[2], X + floorWidth, ax.placement[1],
                      ax.placement[2]);
    if (plate)
        drawCategoryLabels(X, floorWidth, ax.placement[1], chart, nullptr, 1, 1, X, X + floorWidth, X + floorWidth);
    else
        drawCategoryLabels(X - halfGap, ax.length + gap, ax.placement[1], chart, nullptr, 1, 1, X - halfGap,
                           X + ax.length + halfGap, X + ax.length + halfGap);
    sceneSetLinkId(0);

    // The depth axis: its edge of the floor and a tick between the rows of two series.
    clearTickPos(&az);
    const double edge = X + floorWidth, y0 = ax.placement[1], z0 = ax.placement[2];
    if (ax.tickLength > 0) sceneAddLineD(edge, y0, z0, edge, y0, z0 - floorDepth);
    // There is one tick fewer than there are series, so a single series gets none.
    for (int32_t k = 0; k <= total - 2; ++k) {
        // Middle of the gap between two rows. With z0 = 0, depth 1, gap 0.5 and a plate, the first
        // row fills -0.25 to -1.25 and the second starts at -1.75, so the first tick is at -1.5
        // and the next at -3.
        const double z = z0 - (halfGap + plate * halfGap + depth) - k * (depth + gap);
        if (!setTickPos(&az, k, z)) return 0;
        if (ax.tickLength > 0) {
            sceneSetPickId(kAxisX, 0);
            sceneAddLineD(edge, y0, z, edge, y0 - ax.tickLength, z);
        }
        if (ax.gridLines) {
            sceneSetPickId(frameElementOf(kAxisX), 0);
            sceneSetPen(static_cast<int16_t>(ax.lineStyleB.width / 6), ax.lineStyleB.type);
            sceneAddLineD(X, y0, z, X + floorWidth, y0, z);
            // Back to the axis pen, since the next tick is drawn with whatever pen is set.
            sceneSetPen(static_cast<int16_t>(ax.lineStyleA.width / 6), ax.lineStyleA.type);
        }
    }

    if (leftCount > 0) {
        drawAxis(kWallBack, &ay, kAxisY, chart, 1);
        // The far copy is drawn from the same axis object, moved for the moment. Only the four
        // changed fields are put back afterwards, so anything else the drawing stored in the axis
        // remains.
        const ChartAxis saved = ay;
        ay.placement[0] = X + floorWidth;
        ay.placement[2] = -floorDepth;
        ay.ticksPositive = ay.labelSide = 1;
        if (ay.farSideCopy) drawAxisIfShown(kWallSide, &ay, kAxisY, chart, 1);
        ay.placement[0] = saved.placement[0];
        ay.placement[2] = saved.placement[2];
        ay.ticksPositive = saved.ticksPositive;
        ay.labelSide = saved.labelSide;
    }
    if (rightCount > 0) {
        const double z = ay2.placement[2];
        ay2.placement[2] = -floorDepth;
        drawAxis(kWallSide, &ay2, kAxisY2, chart, 1);
        ay2.placement[2] = z;
    }

    int16_t labelAngle = 0;
    // The row range may run downwards, so its ends are put in order first.
    measureValueLabels(barWidth, &labelAngle, chart, std::min(firstRow, lastRow), std::max(firstRow, lastRow));
    sceneSetPen(2, 1);
    // Both pick entries of a series are registered before its columns are drawn under the pick id.
    for (int32_t n = 0; n < total; ++n) {
        addPickEntry(seriesElementId(n + 1, 0), 0, 3, kElementChart);
        addPickEntry(seriesElementId(n + 1, 1), 0, 3, 0);
    }
    sceneSetFillPattern(255);
    setupView3d(chart);
    // From the back-most series (the last column) to the front.
    int32_t series = total;
    // Front face of the back-most row. Three series with depth 1, gap 0.5, a plate and z0 = 0
    // start at -3.25, and the next rows follow at -1.75 and -0.25.
    double z = z0 - ((total - 1) * (depth + gap) + plate * halfGap);
    // The far end is the last category's column, also on a floor without plate.
    const double near = X + plate * halfGap, far = near + std::abs(lastRow - firstRow) * (barWidth + gap);
    for (int32_t c = d.columnCount; c >= 1; --c) {
        const int16_t role = d.role(c);
        // Columns of other roles take neither a series number nor a place in depth.
        if (role != kRoleY && role != kRoleY2) continue;
        const ChartAxis &a = role == kRoleY2 ? ay2 : ay;
        DepthSeries ds;
        ds.side = role == kRoleY2 ? 2 : 1;
        ds.column = c;
        ds.series = series;
        ds.logarithmic = a.logarithmic;
        ds.logKind = a.logKind;
        ds.axisMinimum = a.minimum;
        ds.axisEnd = y0 + a.length;
        ds.base = y0;
        ds.scale = axisScaleOf(&a);
        const int32_t r = drawDepthSeries(chart, ds, labelAngle, barWidth, gap, z, depth, near, sections.a.get(),
                                          sections.b.get(), floorWidth / 2, firstRow, lastRow, true, rowStep);
        // The rest from the far end, without asking the order again: the
        // first pass stopped before row r.
        ds.xStep = -1;
        if (r != kDepthPassThrough)
            drawDepthSeries(chart, ds, labelAngle, barWidth, gap, z, depth, far, sections.a.get(), sections.b.get(),
                            floorWidth / 2, lastRow, r, false, -rowStep);
        --series;
        z += depth + gap;
    }

    // Everything above needed the floor's left edge as origin; from here both axes start at the
    // middle of the first column.
    ax.placement[0] += shift;
    ay.placement[0] = ax.placement[0];
    drawLegendBoxes(kRoleY, az.placement[0] + 2, y0 + ay.length / 2, 0, chart, 0);
    setChartFont(chart, chart->chartFont, chart->chartFontSize, 0);
    addPickEntry(kElementChart, 0, 0, 0);
    return chartOutOfMemory ? 0 : 1;
}
