/*
 * Draws stacked columns, flat or as prisms, and lays out the axes, labels and legends that box
 * plots and points with means share with them. drawColumnStatsChart checks the data, sets the
 * category slots, then the value range, then the axes, and finally the columns through
 * drawStackedPass; each stage uses measurements from the one before. Horizontal charts have their
 * columns built upright and turned at the end, so some axis fields hold swapped coordinates in
 * between. For stacks the role row of the data is changed during the drawing, and percentages are
 * converted back after it.
 */
#include "app/render2d/columnstats.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/chart/chartdef.h"
#include "app/plot/axisdraw.h"
#include "app/plot/axisscale.h"
#include "app/plot/catlabels.h"
#include "app/plot/chartfpe.h"
#include "app/plot/chartids.h"
#include "app/plot/chartscene.h"
#include "app/plot/charttext.h"
#include "app/plot/colstats.h"
#include "app/plot/kindchange.h"
#include "app/plot/legend.h"
#include "app/plot/plothelp.h"
#include "app/plot/scenepass.h"
#include "app/plot/scenewrite.h"
#include "app/plot/view3d.h"
#include "app/render2d/barchart.h"
#include "app/render2d/barpaint.h"
#include "app/render2d/boxpaint.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrmem.h"
#include "layer/core/vyrrsrc.h"
#include "resources/zelk_ids.h"

namespace {

// The role row as the chart had it, written back on every way out: the
// stacked modes draw second-axis columns on the first axis.
struct SavedRoles {
    ChartDef *chart = nullptr;
    std::vector<double> roles;
    // Does nothing until chart is set, which happens only after the copy has succeeded. It runs on
    // return, so everything called during the drawing still sees the merged roles.
    ~SavedRoles() {
        if (!chart || roles.empty()) return;
        for (int32_t c = 0; c <= chart->data.columnCount && static_cast<size_t>(c) < roles.size(); ++c)
            chart->data.rows[0][c] = roles[static_cast<size_t>(c)];
    }
};

// Measurements that stay fixed for one drawing and are shared by both passes. The section pointers
// are borrowed from the caller's PrismSections, which must outlive the passes. scale turns a
// distance on the axis, in logarithms on a log axis, into a distance in the plot.
struct StackLayout {
    ChartDef *chart;
    int16_t mode;
    int16_t labelAngle;
    double axisMinimum, axisEnd;  // the minimum (its logarithm on a log axis) and the end position
    double barWidth, gap, depth, labelWidth, plotBottom, scale;
    int16_t labelCount;
    const int16_t (*sectionA)[2];
    const int16_t (*sectionB)[2];
    double categoryOrigin, halfPlot;
};

// One pass of stacked columns from row from to row to; the row at which the
// order test stopped it, or kBarPassThrough. A second pass ends with the
// row given as stopAt, drawn, and asks the order no more.
int32_t drawStackedPass(const StackLayout &L, int32_t from, int32_t to, int32_t rowStep, double x, bool reverse,
                        bool orderTest, bool *reported) {
    ChartDef *c = L.chart;
    const ChartData &d = c->data;
    const ChartAxis &ay = c->axis(kAxisY), &ax = c->axis(kAxisX);
    const bool horizontal = c->kindOption != 0;
    const int32_t stacked = countColumnsOfType(kRoleY, c);
    const double step = reverse ? -(L.barWidth + L.gap) : L.barWidth + L.gap;
    std::vector<const char *> labels(d.rowLabels.size());
    for (size_t i = 0; i < labels.size(); ++i) labels[i] = d.rowLabels[i].c_str();
    // The loop ends only at row == to, so to must be reachable from from in steps of rowStep. A
    // row outside the data draws nothing but still uses up its slot.
    for (int32_t row = from;; row += rowStep) {
        if (row >= 1 && row <= d.rowCount) {
            // One missing value rules out the whole row, because the segments above it would
            // otherwise sit too low.
            bool complete = true;
            for (int32_t col = 1; col <= d.columnCount && complete; ++col)
                if (d.role(col) == kRoleY && !(d.at(row, col) < kChartMissing)) complete = false;
            if (orderTest) {
                // px is the column's right edge and py its negated left edge, both measured from
                // the middle of the plot. With the origin at 2, a half width of 5, a bar width of
                // 1 and x = 8, px is 2 and py is -1.
                const double px = x - L.categoryOrigin + L.barWidth - L.halfPlot;
                const double py = L.halfPlot - (x - L.categoryOrigin);
                const int16_t a = horizontal ? projectPoint3d(c, 0, py, 0, 0, py, -L.depth)
                                             : projectPoint3d(c, px, 0, 0, px, 0, -L.depth);
                // The result that stops the pass depends on direction and orientation. Both
                // callers that ask for the test, upright running forward and horizontal running in
                // reverse, stop on 1. The row returned has not been drawn; the second pass draws
                // it as its last.
                const bool stop = !reverse != horizontal ? a == 1 : a == 0;
                if (stop) return row;
            }
            if (!complete) {
                // Said once a drawing: a long table with gaps would ask for every line.
                if (!*reported) vyrAlert(kAlertRowTooFewValues, 1, static_cast<int>(row), static_cast<int>(stacked));
                *reported = true;
            } else {
                double sum = 0.0;
                int32_t k = 0;
                for (int32_t col = 1; col <= d.columnCount; ++col) {
                    if (d.role(col) != kRoleY) continue;
                    const double v = d.at(row, col);
                    // Numbered by value column, not by sheet column, to match the pick entries the
                    // caller adds for each series.
                    sceneSetPickId(seriesElementId(k + 1, 0), 0);
                    const double topValue = sum + v;
                    const double top = axisScaled(ay, topValue);
                    // The lowest segment starts at the axis minimum because a sum of zero has no
                    // logarithm. On a linear axis from 0 with scale 0.2 and the plot bottom at 2,
                    // values 10 and 15 give a segment at 2 of height 2 and one at 4 of height 3.
                    const double bottom = sum > 0.0 ? axisScaled(ay, sum) : L.axisMinimum;
                    double pos = L.plotBottom + L.scale * (bottom - L.axisMinimum);
                    double height = L.scale * (top - bottom);
                    bool draw = std::isfinite(pos) && std::isfinite(height) && pos <= L.axisEnd;
                    // Cuts off the part below the axis. With an axis minimum of 5, scale 0.2 and
                    // plot bottom 2, a segment from 3 to 8 starts at 1.6 with height 1; it becomes
                    // 0.6 high and starts at 2. One that ends below the axis comes out negative
                    // and is skipped.
                    if (draw && pos < L.plotBottom) {
                        height -= L.plotBottom - pos;
                        pos = L.plotBottom;
                        draw = height >= 0.0;
                    }
                    if (draw && pos + height > L.axisEnd) height = L.axisEnd - pos;
                    if (draw) {
                        if (L.mode == 2) {
                            drawRadarWeb(c, 1, L.sectionA, L.sectionB, x, pos, -(ax.wallBox * L.gap / 2 + ax.placement[2]),
                                         -L.barWidth, height, L.depth);
                        } else {
                            // The rectangle needs its own line type or fill mode, so the current
                            // line type is read first and put back afterwards, and the fill mode
                            // returns to 1.
                            const int16_t lineType = sceneState.colourMode;
                            if (c->filled) sceneSetLineType(2);
                            else sceneSetFillMode(0);
                            sceneAddRectD(x, pos, ax.placement[2], std::max(L.barWidth, kLeastBarWidth), height);
                            sceneSetFillMode(1);
                            sceneSetLineType(lineType);
                        }
                        if (c->valueLabelStyle) {
                            const double z = L.mode == 2 ? -(ax.wallBox * L.gap / 2) : 0.0;
                            // The label shows the segment's own value v, not the running sum, and
                            // is centred on the part left after clipping.
                            drawValueLabel(x + L.barWidth / 2, pos + height / 2, z, L.plotBottom, L.axisEnd, v,
                                           L.labelAngle, 0, height, row, labels.data(), c);
                        }
                    }
                    // Written once per row, with the first value column, even if that segment was
                    // clipped away. A row with a missing value gets no category label here.
                    if (horizontal && k == 0) {
                        sceneSetPickId(kAxisX, 0);
                        drawLegendText(c, row, L.labelCount, x + L.barWidth / 2, L.plotBottom, L.labelWidth, 0.0,
                                       &ax, d.rowLabels);
                    }
                    // Advances even when the segment was not drawn, so the ones above it keep
                    // their true height.
                    sum = topValue;
                    ++k;
                }
            }
        }
        if (row == to) break;
        x += step;
    }
    return kBarPassThrough;
}

// The largest running sum and the rows that have one.
void boxValueRange(const ChartDef *chart, double *minimum, double *maximum, bool *any) {
    *any = false;
    // The limits start the wrong way round so that the first column with data replaces both. If no
    // column has any, they are returned like that, and the caller must look at any before using
    // them.
    double lo = kChartMissing, hi = -kChartMissing;
    for (int32_t c = 1; c <= chart->data.columnCount; ++c) {
        double a = 0.0, b = 0.0;
        if (!columnMinMax(chart->data.role(c), c, chart, &a, &b)) continue;
        lo = std::min(lo, a);
        hi = std::max(hi, b);
        *any = true;
    }
    *minimum = lo;
    *maximum = hi;
}

}  // namespace

// Draws the value axis moved sideways by shift and back by depth, with ticks and labels on the
// other side. The position is put back afterwards, but the two side switches end at 0 whatever
// they held before, and scaleExtra[2] is left set behind the plot. With full set the axis is drawn
// in any case and the Z band with it; otherwise drawAxisIfShown decides.
void drawValueAxisAt(ChartDef *chart, double depth, double shift, int16_t full, int16_t threeD) {
    ChartAxis &ay = chart->axis(kAxisY);
    const ChartAxis &ax = chart->axis(kAxisX);
    const double x = ay.placement[0];
    ay.placement[0] += shift;
    ay.placement[2] = -depth;
    ay.ticksPositive = ay.labelSide = 1;
    const int16_t wall = threeD ? kWallSide : kWallPlain;
    if (full) {
        drawAxis(wall, &ay, kAxisY, chart, threeD);
        drawAxisBand(chart, kAxisZ);
    } else {
        drawAxisIfShown(wall, &ay, kAxisY, chart, threeD);
    }
    ay.ticksPositive = ay.labelSide = 0;
    ay.placement[0] = x;
    ay.placement[2] = ax.placement[2];
    ay.scaleExtra[2] = ay.placement[2] - depth;
}

// A non-zero flag forces mode 3 and draws points with their mean; modes 3 and 4 without it draw
// box plots, mode 2 stacks prisms and other modes stack flat columns. Returns 0 when the data are
// refused or memory runs out, and 1 otherwise, also for a chart with nothing to scale.
int16_t drawColumnStatsChart(ChartDef *chart, int16_t mode, int16_t flag) {
    int16_t rescale = 0, relayout = 0;
    if (!checkChartKindChange(chart, &rescale, &relayout)) {
        msgTooFewData();
        return 0;
    }
    if (flag) mode = 3;
    const bool boxes = mode == 3 || mode == 4, threeD = mode == 2;
    BarChartCleanup cleanup{chart};
    ChartData &d = chart->data;
    // Counted before the second-axis columns are relabelled below, since afterwards the two kinds
    // cannot be told apart. The value axis goes to the right only if second-axis columns are in
    // the majority.
    const int32_t leftCount = countColumnsOfType(kRoleY, chart), rightCount = countColumnsOfType(kRoleY2, chart);
    const int32_t total = leftCount + rightCount;
    const int16_t rightSide = rightCount > leftCount ? 1 : 0;
    if (boxes ? d.rowCount < 3 || d.columnCount < 2 : d.rowCount < 2 || total < 1) {
        msgTooFewData();
        return 0;
    }
    SavedRoles saved;
    std::vector<double> factors;
    if (!boxes) {
        try {
            saved.roles.assign(d.rows[0], d.rows[0] + d.columnCount + 1);
        } catch (const std::bad_alloc &) {
            chartOutOfMemory = 1;
            return 0;
        }
        saved.chart = chart;
        for (int32_t c = 1; c <= d.columnCount; ++c)
            if (d.role(c) == kRoleY2) d.rows[0][c] = static_cast<double>(kRoleY);
        // Segments are piled on a running sum that has to keep rising, so a single negative value
        // in a stacked column refuses the chart. This comes after the relabelling so that
        // second-axis columns are checked too.
        for (int32_t c = 1; c <= d.columnCount; ++c) {
            if (d.role(c) != kRoleY) continue;
            for (int32_t r = 1; r <= d.rowCount; ++r)
                if (d.at(r, c) < 0.0) {
                    vyrAlert(kAlertNegativeValues, 1, static_cast<int>(d.sheetColumn(c)));
                    return 0;
                }
        }
        // The factors are kept so that divideYColumnsByRow can work on the same columns once the
        // drawing is done. They stay empty when percentages are off.
        if (chart->percentValues && !rowsToPercent(chart, &factors, 0.0)) return 0;
    }
    sceneSetFillMode(1);
    sceneSetLineType(1);
    sceneSetFillPattern(255);
    ChartAxis &ax = chart->axis(kAxisX), &ay = chart->axis(kAxisY);
    ax.logarithmic = 0;
    if (!checkLogAxisData(chart, kRoleY)) ay.logarithmic = 0;
    if (chart->columnShape == 1) chart->columnShape = 0;
    if (chart->dataReplaced) relayout = rescale = 1;

    const bool firstLayout = ax.scaleMode == 0;
    if (firstLayout) {
        if (threeD) {
            ax.wallThickness = ax.tickLength = 0.3;
        } else {
            ax.gridLines = 0;
        }
        if (boxes) {
            chart->valueLabelStyle = 1;
            if (flag) {
                for (int s = 1; s <= kChartSeriesCount; ++s) chart->seriesLineStyle[0][s] = 1;
                ax.tickLength = 0.01;
            }
        }
        rescale = 1;
    }
    // Boxes have one category per column, stacks one per row. The category axis simply counts from
    // 1 to this number.
    const int32_t categories = boxes ? d.columnCount : d.rowCount;
    if (rescale) {
        ax.minimum = 1;
        ax.maximum = categories;
    }
    int32_t firstRow = 0, lastRow = 0, rowStep = 1;
    barRowRange(ax, &firstRow, &lastRow, &rowStep);
    const bool fromOtherBars = chart->lastKind == kKindBar && total > 1 && chart->lastSubkind != kBarStacked &&
                               chart->lastSubkind != kBarStackedPrisms && chart->lastSubkind != kBarDepthColumns;
    const double reset = firstLayout || fromOtherBars ? (boxes ? 30.0 : 75.0) : 0.0;
    const BarSlots s = layOutCategorySlots(chart, firstRow, lastRow, 1, firstLayout, categories, reset);
    const double barWidth = s.barWidth, gap = s.gap, depth = s.barDepth, plotWidth = s.plotWidth;
    const bool horizontal = chart->kindOption != 0;

    PrismSections sections;
    if (!makePrismSections(chart, threeD, barWidth, depth, &sections)) return 0;
    // With both switches off no floor is drawn further down, and floorDepth comes to the column
    // depth alone.
    if (threeD && horizontal) ax.wallBox = ax.gridLines = 0;
    ay.placement[0] = ax.placement[0];

    if (ay.scaleMode == 0) {
        ay.logarithmic = 0;
        ay.scaleMode = kAxisY;
        setViewpoint(chart, 10, 7, 20);
        ay.ticksPositive = ay.labelSide = 0;
        if (threeD) {
            if (horizontal) {
                setViewpoint(chart, 10, -plotWidth / 2, 20);
                ay.farSideCopy = 0;
                ay.wallThickness = 0;
            } else {
                ay.farSideCopy = 1;
            }
        } else {
            setViewAngles(chart, 0, 0, 0);
            setViewpoint(chart, 0, 0, 50);
            if (boxes) ay.gridLines = 0;
            if (horizontal) ax.gridLines = 0;
        }
        if (!boxes && horizontal) ay.gridLines = 0;
        // A value axis set up for the first time has no range yet, so the scaling block below has
        // to run.
        relayout = 1;
    }
    if (chart->percentValues && !boxes) ay.logarithmic = 0;

    sceneSetTextFont(chart, chart->chartFont, chart->chartFontSize, 0);
    if (relayout) {
        double lo = 0.0, hi = 0.0;
        bool any = true;
        if (boxes) boxValueRange(chart, &lo, &hi, &any);
        else stackedMinMax(kRoleY, chart, &lo, &hi);
        if (!any || !std::isfinite(lo) || !std::isfinite(hi)) {
            // Nothing to scale the value axis to: an empty chart, not a failure.
            ax.placement[0] += barWidth / 2 + gap / 2;
            ay.placement[0] = ax.placement[0];
            if (!factors.empty()) divideYColumnsByRow(chart, factors);
            addPickEntry(kElementChart, 0, 0, 0);
            return 1;
        }
        ay.minimum = lo;
        ay.maximum = hi;
        autoScaleAxis(chart, &ay);
        // Prisms and box plots get spare room beyond the largest value: two text heights when
        // upright, or the width of the row count text when lying. Percentages are left out because
        // their range is fixed at 0 to 100.
        if (mode >= 2 && !(chart->percentValues && !boxes)) {
            double room = 2 * chart->chartFontSize * 0.0351;
            if (horizontal) {
                const std::string text = " n= " + std::to_string(d.rowCount) + " ";
                double w = 0.0, h = 0.0;
                chartTextExtent(chart, text.c_str(), &w, &h);
                room = w;
            }
            const double span = axisSpan(ay);
            const double sc = span != 0.0 ? ay.length / std::fabs(span) : 0.0;
            // sc is plot length per axis unit. On an axis from 0 to 100 that is 10 long, with hi
            // at 95 and font size 10, 0.5 is free but 0.702 is wanted, so the maximum becomes 95 +
            // 0.702 / 0.1 = 102.02 and is scaled again.
            if (sc > 0.0 && (axisScaled(ay, ay.maximum) - axisScaled(ay, hi)) * sc < room) {
                const double base = ay.logKind == kLogBase10 ? 10.0 : ay.logKind == kLogBase2 ? 2.0 : std::exp(1.0);
                // On a log axis a distance is a factor: with base 10, 5 units per decade and room
                // 1, hi is multiplied by 10 to the power 0.2, about 1.58.
                ay.maximum = ay.logarithmic ? hi * std::pow(base, room / sc) : hi + room / sc;
                autoScaleAxis(chart, &ay);
            }
        }
        if (chart->percentValues && !boxes) {
            ay.minimum = 0;
            ay.maximum = 100;
        }
    }
    // Taken afresh, since the range may just have changed; the drawing functions all get this
    // scale.
    const double span = axisSpan(ay);
    const double scale = span != 0.0 ? ay.length / (ay.logarithmic ? span : std::fabs(span)) : 0.0;
    chart->rescaleRequest = 0;
    addBarAxisPicks(ax, kAxisX, threeD);
    addBarAxisPicks(ay, kAxisY, threeD);
    sceneView.lighting = 0;
    ax.scaleExtra[0] = ax.placement[0];
    ax.scaleExtra[1] = ax.placement[1] + ay.length;
    ax.scaleExtra[2] = ax.placement[2];

    const double floorDepth = ax.wallBox * gap + depth;
    // Stays 0 when no floor is drawn. The category labels and the base line are linked to this
    // element.
    int32_t floor = 0;
    if (threeD) {
        sceneView.lighting = 1;
        placeValueAxisOnFloor(ay, floorDepth, horizontal);
        if (ax.gridLines || ax.wallBox) {
            double D = floorDepth;
            if (ay.wallBox && ay.farSideCopy) D += ay.wallThickness;
            ax.scaleExtra[2] = ax.placement[2] - floorDepth;
            floor = drawBarFloor(chart, plotWidth, D, ay.wallBox && !rightSide ? ay.wallThickness : 0.0);
        }
    } else {
        ay.scaleExtra[0] = ay.placement[0] + plotWidth;
        ay.scaleExtra[1] = ay.placement[1];
        ay.scaleExtra[2] = 0.0;
    }

    const std::vector<std::string> *names = boxes ? &d.columnNames : nullptr;
    int32_t backWallFrom = 0, backWallTo = 0;
    double labelWidth = 0.0;
    int16_t labelSize = ax.labelFontSize;
    if (!horizontal) {
        sceneSetPickId(kAxisX, 0);
        sceneSetLinkId(floor);
        drawCategoryLabels(ax.placement[0], plotWidth, ax.placement[1], chart, names, 1, threeD, ax.placement[0],
                           ax.placement[0] + plotWidth, ax.placement[0] + plotWidth);
        sceneSetLinkId(0);
        if (threeD) {
            // The first element about to be added. Together with backWallTo it marks the wall and
            // axis elements for writeTextsLast; both stay 0 in the other layouts.
            backWallFrom = chartScene.count() + 1;
            if (!rightSide) drawAxis(kWallBack, &ay, kAxisY, chart, 1);
            drawValueAxisAt(chart, floorDepth, plotWidth, rightSide, 1);
            backWallTo = chartScene.count();
        } else if (rightSide) {
            drawValueAxisAt(chart, 0, plotWidth, 1, 0);
        } else {
            drawAxis(kWallPlain, &ay, kAxisY, chart, 0);
            drawAxisBand(chart, kAxisZ);
        }
    } else {
        // The horizontal flag shares its field with the switch that hides
        // category labels: measure them as shown.
        chart->kindOption = 0;
        labelWidth = maxCategoryLabelWidth(barWidth + gap, &labelSize, chart, names);
        chart->kindOption = 1;
    }
    // In a lying chart the values begin only after the category labels. Upright, labelWidth is 0
    // and this is just the axis position.
    const double plotBottom = ay.placement[1] + labelWidth;
    const double X = ax.placement[0];
    if (horizontal) {
        drawLyingCategoryTitle(chart, plotBottom, labelWidth, X, plotWidth);
        if (threeD && ay.wallBox) {
            sceneSetPickId(frameElementOf(kAxisY), 0);
            sceneSetPen(1, 1);
            sceneSetFillPattern(255);
            sceneAddBoxD(plotBottom, X, ay.placement[2], ay.length, plotWidth, -ay.wallThickness);
        }
        // The value axis is drawn along the page's horizontal by posing as an axis of scale mode 1
        // with its coordinates swapped. The mode and side switches are then put back from kept,
        // but the placement is set for the upright construction of the columns, not to its old
        // value.
        const ChartAxis kept = ay;
        ay.scaleMode = 1;
        ay.placement[0] = plotBottom;
        ay.placement[1] = rightSide ? X + plotWidth : X;
        ay.scaleExtra[0] = plotBottom;
        ay.scaleExtra[1] = rightSide ? X : X + plotWidth;
        if (rightSide) {
            ay.ticksPositive = !kept.ticksPositive;
            ay.labelSide = !kept.labelSide;
        }
        drawAxis(kWallPlain, &ay, kAxisY, chart, 0);
        if (!threeD) drawLyingFrame(chart, plotBottom, ay.length, X, plotWidth);
        ay.scaleMode = kAxisY;
        ay.ticksPositive = kept.ticksPositive;
        ay.labelSide = kept.labelSide;
        ay.placement[0] = X;
        ay.placement[1] = plotBottom;
        ay.scaleExtra[0] = X + plotWidth;
        ay.scaleExtra[1] = plotBottom;
    }
    sceneSetPen(1, 1);
    // What is already in the scene was drawn in its final position. Elements from this one on are
    // built upright and handed to turnBarsToLie when the chart is horizontal.
    const int32_t firstTurned = chartScene.count() + 1;
    if (horizontal && !threeD)
        drawLyingSlotGrid(chart, X, barWidth + gap, plotBottom, ay.length, firstRow, lastRow, rowStep);
    int16_t labelAngle = 0;
    // The first row may be greater than the last when the axis runs backwards, so the limits are
    // put in order here.
    if (!horizontal && !boxes)
        measureValueLabels(barWidth, &labelAngle, chart, std::min(firstRow, lastRow), std::max(firstRow, lastRow));

    if (boxes) {
        if (flag)
            drawPointsWithMean(chart, labelSize, rowStep, labelWidth, plotBottom, barWidth, X, gap, scale, firstRow,
                               lastRow);
        else
            drawBoxPlots(chart, labelSize, rowStep, labelWidth, plotBottom, barWidth, X, gap, mode, scale, firstRow,
                         lastRow);
    } else {
        for (int32_t k = 0; k < leftCount + rightCount; ++k) {
            addPickEntry(seriesElementId(k + 1, 0), 0, 3, kElementChart);
            addPickEntry(seriesElementId(k + 1, 1), 0, 3, 0);
        }
        sceneSetFillPattern(255);
        // Filled by position, so this list must follow the order of the fields in StackLayout.
        // Many neighbours are doubles, and a swap would still compile.
        const StackLayout L{chart,      mode,      labelAngle, axisScaled(ay, ay.minimum),
                            plotBottom + ay.length, barWidth, gap, depth,
                            labelWidth, plotBottom, scale,     labelSize,
                            sections.a.get(), sections.b.get(), X, plotWidth / 2};
        bool reported = false;
        // The left edges of the first and last columns. With X = 2, a plot 10 wide, gap 0.5 and
        // bar width 1.5 they are 2.25 and 10.25, which is four steps of 2 apart for five
        // categories.
        const double near = X + gap / 2, far = X + plotWidth - gap / 2 - barWidth;
        if (threeD) setupView3d(chart);
        if (!threeD) {
            drawStackedPass(L, firstRow, lastRow, rowStep, near, false, false, &reported);
        } else if (!horizontal) {
            // Prisms are drawn from one end until the order test stops, then from the other end
            // back to that row. If rows 1 to 5 stop at 4, the order is 1, 2, 3, 5, 4. A lying
            // chart does the same starting from the far end.
            const int32_t r = drawStackedPass(L, firstRow, lastRow, rowStep, near, false, true, &reported);
            if (r != kBarPassThrough) drawStackedPass(L, lastRow, r, -rowStep, far, true, false, &reported);
        } else {
            const int32_t r = drawStackedPass(L, lastRow, firstRow, -rowStep, far, true, true, &reported);
            if (r != kBarPassThrough) drawStackedPass(L, firstRow, r, rowStep, near, false, false, &reported);
        }
    }

    writeTextsLast(backWallFrom, backWallTo);
    if (horizontal) turnBarsToLie(chart, X, plotBottom, plotWidth, firstTurned);

    if (mode == 4) {
        sceneSetFillPattern(196);
        sceneSetLineType(2);
        sceneSetTextFont(chart, chart->chartFont, chart->chartFontSize, 0);
        double h = 0.0;
        chartTextExtent(chart, "Gg", nullptr, &h);
        // Drawn after the turning, so these are final page positions. In a lying chart
        // ay.placement[1] holds plotBottom, a distance along the page's horizontal, which is why
        // the two coordinates trade places.
        double x0 = horizontal ? ay.placement[1] + ay.length + 1 : X + plotWidth + 1 + 2 * rightSide;
        double y0 = horizontal ? X + ax.length / 2 : ay.placement[1] + ay.length / 2;
        for (int i = 0; i < 2; ++i) {
            double x = x0, y = y0 - i;
            sceneSetPickId(seriesElementId(i + 1, 1), 0);
            rememberLabelPosition(chart, i, &x, &y);
            const int32_t slot = i + 1;
            const double size = chart->seriesLineStyle[1][slot] / 100.0;
            sceneSetMarkerType(chart->seriesLineStyle[0][slot]);
            sceneAddMarkerD(x, y, 0, size);
            sceneAddTextD(chart, x + 2 * size, y - h / 2, 0,
                          vyrGetString(i == 0 ? kStrOutsideValues : kStrFarOutsideValues));
        }
    }
    if (!boxes) {
        // Asking for kRoleY covers the second-axis columns too, because the merged roles are still
        // in place.
        if (!horizontal)
            drawLegendBoxes(kRoleY, X + plotWidth + 1 + 2 * rightSide, ay.placement[1] + ay.length / 2, 0, chart, 0);
        else
            drawLegendBoxes(kRoleY, plotBottom + ay.length + 1, X + (threeD ? ax.length : plotWidth) / 2, 0, chart,
                            0);
    }
    if (!horizontal && ax.tickLength > 0) {
        sceneSetPickId(kAxisX, 0);
        sceneSetPen(static_cast<int16_t>(ax.lineStyleA.width / 6), ax.lineStyleA.type);
        sceneSetLinkId(floor);
        sceneAddLineD(ay.placement[0], ax.placement[1], ax.placement[2], X + plotWidth, ax.placement[1],
                      ax.placement[2]);
        sceneSetLinkId(0);
    }
    if (horizontal) {
        // Takes the label width off again and so returns to the position the axis had before
        // plotBottom was derived from it.
        ay.placement[1] = plotBottom - labelWidth;
        ay.placement[0] = X;
        ax.placement[1] = ay.placement[1];
        if (threeD) {
            ay.placement[2] = ax.placement[2];
            ay.scaleExtra[2] = ax.placement[2] - floorDepth;
        }
    }
    // Leaves the origin at the centre of the first category instead of the plot's edge: with X =
    // 2, bar width 1.5 and gap 0.5 it becomes 3, the middle of the column starting at 2.25.
    ax.placement[0] += barWidth / 2 + gap / 2;
    ay.placement[0] = ax.placement[0];
    // Must run before the return, while the columns still carry the roles they had when
    // rowsToPercent converted them.
    if (!factors.empty()) divideYColumnsByRow(chart, factors);
    addPickEntry(kElementChart, 0, 0, 0);
    return chartOutOfMemory ? 0 : 1;
}
