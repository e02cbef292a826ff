/*
 * Draws the bar chart family into the shared chart scene, along with its axes, category labels and
 * legend. drawXyBarChart first checks the columns, then lays out the slots, places and scales the
 * value axes, draws floor, walls and bars, and finally puts the axes back where the next drawing
 * expects them. Horizontal charts take a detour: their axes are drawn lying at once, while bars
 * and category labels are drawn standing and turned afterwards as one range of scene elements. The
 * steps share ChartDef, chartScene, sceneView and the chartOutOfMemory flag, so their order
 * matters.
 */
#include "app/render2d/barchart.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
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
#include "app/render2d/barpaint.h"
#include "app/render2d/xychart.h"
#include "app/render2d/xyseries.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrmem.h"
#include "resources/zelk_ids.h"

namespace {

constexpr double kHalfPi = 1.5707963267948966;

bool isYColumn(const ChartDef *c, int32_t column) {
    const int16_t r = c->data.role(column);
    return r == kRoleY || r == kRoleY2;
}

// The deviation columns of one side: 0 after collectErrorColumns refused
// them (its alert shown); errors is cleared when the side has none.
int16_t sideErrors(ChartDef *chart, int16_t side, int32_t count, int16_t *errors, ErrorColumns *out) {
    // The right side's three deviation roles lie 6 above the left side's, so one offset serves
    // them all.
    const int16_t off = side == 2 ? 6 : 0;
    const int16_t roles[3] = {static_cast<int16_t>(kRoleDev + off), static_cast<int16_t>(kRoleDevMinus + off),
                              static_cast<int16_t>(kRoleDevPlus + off)};
    int32_t n = 0;
    for (int16_t r : roles) n += countColumnsOfType(r, chart);
    if (n == 0) {
        *errors = 0;
        xysw::errorBars(chart) = 0;
        return 1;
    }
    if (!collectErrorColumns(chart, side, count, out)) return 0;
    ChartAxis &axis = chart->axis(side == 2 ? kAxisY2 : kAxisY);
    // The axis stays logarithmic only if the Y columns and every deviation role in use pass the
    // check; a single failure makes it linear. Roles without a column are not checked.
    if (!checkLogAxisData(chart, static_cast<int16_t>(side == 2 ? kRoleY2 : kRoleY))) axis.logarithmic = 0;
    for (int16_t r : roles)
        if (countColumnsOfType(r, chart) && !checkLogAxisData(chart, r)) axis.logarithmic = 0;
    return 1;
}

// The mean over the columns of a role that hold a value; false without one.
bool meanOfColumns(const ChartDef *chart, int16_t role, double *mean) {
    // This is a mean of column means, so each column counts the same however many values it holds:
    // means of 2 and 4 give 3, even if one column has two values and the other two hundred. When
    // no column has a value, *mean is left untouched and the caller must look at the result.
    double sum = 0.0;
    int32_t n = 0;
    for (int32_t c = 1; c <= chart->data.columnCount; ++c) {
        if (chart->data.role(c) != role) continue;
        double m = 0.0, sd = 0.0;
        int32_t k = 0;
        columnMeanStdDev(&m, &sd, &k, chart->data.rowCount, c, chart);
        if (k < 1) continue;
        sum += m;
        ++n;
    }
    if (n == 0) return false;
    *mean = sum / n;
    return true;
}

// The order is fixed: the range of the data, then its widening by the error bars, then the
// rounding to a scale. Scaling before the widening would leave error bars reaching past the axis
// ends.
void scaleValueAxis(ChartDef *chart, int16_t role, ChartAxis *axis, bool errors, const ErrorColumns &e) {
    columnsOfTypeMinMax(role, chart, &axis->minimum, &axis->maximum, 0);
    if (errors) extendRangeByErrors(chart, role, e.symmetric, e.negative, e.positive, &axis->minimum, &axis->maximum);
    autoScaleAxis(chart, axis);
}

}  // namespace

// Runs on every return once the object exists in drawXyBarChart. The chart keeps its angles in
// degrees and the scene in radians, hence the conversion.
BarChartCleanup::~BarChartCleanup() {
    setChartFont(chart, chart->chartFont, chart->chartFontSize, 0);
    for (int i = 0; i < 3; ++i) sceneView.angles[i] = vyrDegToRad(chart->viewAngles[i]);
    sceneView.projection = chart->projectionMode;
}

// Copies go to the end of the list, so last is cut to the count before the loop and the copies are
// not visited themselves. Originals are hidden rather than erased, which keeps the numbers of all
// other elements valid. A text is hidden only after its copy is stored, so a failed allocation
// loses none. The range 0..0, passed when there is no back wall, does nothing.
void writeTextsLast(int32_t first, int32_t last) {
    if (!chartScene.recording || chartOutOfMemory) return;
    last = std::min(last, chartScene.count());
    for (int32_t i = std::max(first, 1); i <= last; ++i) {
        if (chartScene.at(i).kind != kPrimText) continue;
        try {
            chartScene.list.push_back(chartScene.at(i));
        } catch (const std::bad_alloc &) {
            chartOutOfMemory = 1;
            return;
        }
        chartScene.at(i).kind = kPrimHidden;
    }
}

// Moves (x, plotBottom) to the origin, turns, then moves the result into the lying plot. A point
// at distance u along the categories and v along the values ends at (plotBottom + v, x + plotWidth
// - u). With x 2, plotBottom 5 and plotWidth 10, the point (3, 7) has u 1 and v 2 and lands at (7,
// 11): the first slot comes out on top. The view angles and projection are borrowed for the turn
// and then set again from the chart.
void turnBarsToLie(ChartDef *chart, double x, double plotBottom, double plotWidth, int32_t firstTurned) {
    if (chartOutOfMemory) return;
    const int32_t last = chartScene.count();
    translateScene(-x, -plotBottom, 0, firstTurned, last);
    sceneView.angles[0] = sceneView.angles[1] = 0.0;
    sceneView.angles[2] = -kHalfPi;
    sceneView.projection = 0;
    rotateScene(chart, firstTurned, last);
    translateScene(plotBottom, plotWidth + x, 0, firstTurned, last);
    for (int i = 0; i < 3; ++i) sceneView.angles[i] = vyrDegToRad(chart->viewAngles[i]);
    sceneView.projection = chart->projectionMode;
}

void drawLyingCategoryTitle(ChartDef *chart, double plotBottom, double labelWidth, double x, double plotWidth) {
    ChartAxis &ax = chart->axis(kAxisX);
    if (!ax.titleText || ax.titleText->empty()) return;
    sceneSetPickId(axisTitleElementOf(kAxisX), 0);
    addPickEntry(axisTitleElementOf(kAxisX), 0, 4, kElementChart);
    drawAxisTitle(kWallPlain, &ax, -ax.labelDistance, labelWidth, plotBottom, x, plotWidth, chart, 0);
}

void drawLyingFrame(ChartDef *chart, double plotBottom, double valueLength, double x, double plotWidth) {
    if (!chart->displaySwitches[5]) return;
    const ChartAxis &ax = chart->axis(kAxisX);
    const int32_t id = frameElementOf(kAxisZ);
    addPickEntry(id, 0, 4, kElementChart);
    sceneSetPickId(id, 0);
    sceneSetFilled(0);
    const int16_t width = sceneState.penWidth, style = sceneState.lineStyle;
    sceneSetPen(static_cast<int16_t>(ax.lineStyleA.width / 6), ax.lineStyleA.type);
    const double top = plotBottom + valueLength, z = ax.placement[2];
    // The last argument steers the polyline: 0 starts it, 1 adds a corner and 2 ends it. The fifth
    // corner repeats the first to close the rectangle.
    scenePolylinePointD(0, 0, 0, 0);
    for (auto [px, py] : {std::pair{top, x}, {top, x + plotWidth}, {plotBottom, x + plotWidth}, {plotBottom, x}, {top, x}})
        scenePolylinePointD(px, py, z, 1);
    scenePolylinePointD(0, 0, 0, 2);
    sceneSetPen(width, style);
}

void drawLyingSlotGrid(ChartDef *chart, double x, double slotStep, double plotBottom, double valueLength,
                       int32_t firstRow, int32_t lastRow, int32_t rowStep) {
    const ChartAxis &ax = chart->axis(kAxisX);
    if (!ax.gridLines) return;
    sceneSetPickId(frameElementOf(kAxisX), 0);
    sceneSetPen(static_cast<int16_t>(ax.lineStyleB.width / 6), ax.lineStyleB.type);
    int32_t k = 1;
    // k counts slots while row counts rows, so a reversed axis, say rows 5 to 3, still puts its
    // lines at slots 1, 2 and 3. The loop ends only when row equals lastRow, so rowStep must lead
    // there exactly, as the step from barRowRange does. A single row gives one line.
    for (int32_t row = firstRow;; row += rowStep, ++k) {
        sceneAddLineD(x + k * slotStep, plotBottom, 0, x + k * slotStep, plotBottom + valueLength, 0);
        if (row == lastRow) break;
    }
    sceneSetPen(1, 1);
}

void addBarAxisPicks(const ChartAxis &a, int16_t id, bool threeD) {
    addPickEntry(id, 0, 4, kElementChart);
    // A flat chart needs grid lines for the second entry; a 3D chart also gets it for a wall box
    // alone. A valueLine below kChartMissing is enough in both.
    if ((!threeD && a.gridLines) || (threeD && (a.gridLines || a.wallBox)) || a.valueLine < kChartMissing)
        addPickEntry(id, kPickPart, 4, kElementChart);
}

// An upright axis moves to the back itself, while a lying one stays at its own depth and only its
// far position goes floorDepth behind it.
void placeValueAxisOnFloor(ChartAxis &ay, double floorDepth, bool horizontal) {
    ay.scaleExtra[0] = ay.placement[0];
    ay.scaleExtra[1] = ay.placement[1];
    if (!horizontal) {
        ay.placement[2] = -floorDepth;
        ay.scaleExtra[2] = -floorDepth;
    } else {
        ay.scaleExtra[2] = ay.placement[2] - floorDepth;
        ay.ticksPositive = 0;
    }
}

int32_t drawBarFloor(ChartDef *chart, double plotWidth, double depth, double plate) {
    const ChartAxis &ax = chart->axis(kAxisX), &ay = chart->axis(kAxisY);
    sceneSetPickId(frameElementOf(kAxisX), 0);
    sceneSetPen(1, 1);
    sceneSetFillPattern(255);
    if (!ax.wallBox) return 0;
    // The box starts one wallThickness below the axis and is as high as that, so its top is level
    // with the axis start where the bars stand. A failed box gives 0, which callers pass on as "no
    // link".
    const int32_t floor = sceneAddBoxD(ay.placement[0] - plate, ay.placement[1] - ax.wallThickness, 0.0,
                                       plotWidth + plate, ax.wallThickness, -depth);
    return floor < 0 ? 0 : floor;
}

void barAxisTitleFromColumn(ChartDef *chart, ChartAxis &axis, int16_t role, int32_t count, bool renew) {
    // With several columns of the role no single name would fit, so the title stays as it is. A
    // scaleMode of 0 marks an axis not yet placed.
    if (count != 1 || !(axis.scaleMode == 0 || renew)) return;
    for (int32_t c = 1; c <= chart->data.columnCount; ++c)
        if (chart->data.role(c) == role) {
            try {
                axis.titleText = chart->data.columnNames[static_cast<size_t>(c)];
            } catch (...) {
                chartOutOfMemory = 1;
            }
            return;
        }
}

// Six sides need 7 corners, and a side count below 1 still gets 2. Without fill the tables exist
// but hold zeros, so the pointers handed to drawBarSeries are valid for flat charts too.
bool makePrismSections(const ChartDef *chart, bool fill, double width, double depth, PrismSections *out) {
    // Every side the settings allow, however many: no fixed table size.
    const size_t n = static_cast<size_t>(std::max<int16_t>(chart->polygonSides, 1)) + 1;
    try {
        out->a = std::make_unique<int16_t[][2]>(n);
        out->b = std::make_unique<int16_t[][2]>(n);
    } catch (...) {
        chartOutOfMemory = 1;
        return false;
    }
    // A prism narrower than the scene can place has faces of no area, and the
    // facing test takes them all for back faces: the chart would come out
    // without its columns.
    if (fill)
        columnSectionPoints(chart, out->a.get(), out->b.get(), std::max(width, kLeastBarWidth),
                            std::max(depth, kLeastBarWidth));
    return true;
}

// The cut values are also written back to the axis: a range of 1.8 to 6.9 becomes rows 1 to 6. The
// clamp touches only the integer rows and keeps the conversion in range. A range running downwards
// gives step -1; equal ends give +1.
void barRowRange(ChartAxis &ax, int32_t *firstRow, int32_t *lastRow, int32_t *rowStep) {
    ax.minimum = std::trunc(chartFinite(ax.minimum));
    ax.maximum = std::trunc(chartFinite(ax.maximum));
    *firstRow = static_cast<int32_t>(std::clamp(ax.minimum, -30000.0, 30000.0));
    *lastRow = static_cast<int32_t>(std::clamp(ax.maximum, -30000.0, 30000.0));
    *rowStep = *lastRow < *firstRow ? -1 : 1;
}

// A chart without a Y column answers 0 as well, and the first column with fewer than 2 values
// settles the answer.
int16_t yColumnsHaveTwoValues(const ChartDef *chart) {
    const ChartData &d = chart->data;
    if (d.rows.empty()) return 0;
    bool any = false;
    for (int32_t c = 1; c <= d.columnCount; ++c) {
        if (!isYColumn(chart, c)) continue;
        any = true;
        if (countValidValues(c, chart) < 2) return 0;
    }
    return any ? 1 : 0;
}

BarSlots layOutBarSlots(ChartDef *chart, int32_t firstRow, int32_t lastRow, double barsPerSlot, bool firstLayout) {
    // The first layout starts both percentages at 75; later ones pass 0 and so keep what the chart
    // holds.
    return layOutCategorySlots(chart, firstRow, lastRow, barsPerSlot, firstLayout, chart->data.rowCount,
                               firstLayout ? 75.0 : 0.0);
}

BarSlots layOutCategorySlots(ChartDef *chart, int32_t firstRow, int32_t lastRow, double barsPerSlot, bool firstLayout,
                             int32_t categories, double resetPercent) {
    ChartAxis &ax = chart->axis(kAxisX);
    if (firstLayout && categories > 0) {
        // The start must move before the length shrinks, since both lines work from the full
        // length.
        ax.placement[0] += ax.length / categories / 2;
        ax.length = ax.length * (categories - 1) / categories;
    }
    if (resetPercent > 0.0) chart->barProportion1 = chart->barProportion2 = resetPercent;
    // These are references, so the clamped percentages, and the 100 set below for very thin bars,
    // remain in the chart.
    double &width = chart->barProportion1, &depth = chart->barProportion2;
    width = std::clamp(chartFinite(width), 0.3, 100.0);
    depth = std::clamp(chartFinite(depth), 0.3, 100.0);
    BarSlots s;
    s.slot = lastRow != firstRow ? ax.length / std::abs(lastRow - firstRow) : ax.length;
    s.barWidth = width / 100 * s.slot / barsPerSlot;
    // Bars thinner than 0.03 give up their gap: at 75 percent, a slot of 0.032 with one bar would
    // give 0.024, so the bar takes the full 0.032. The gap is worked out after this and becomes 0.
    if (s.barWidth < 0.03) {
        width = depth = 100.0;
        s.barWidth = s.slot / barsPerSlot;
        if (firstLayout) chart->filled = 0;
    }
    // From here on the axis counts as laid out, so a caller must read scaleMode before this call
    // to know whether it is the first layout.
    if (ax.scaleMode == 0) ax.scaleMode = 1;
    s.gap = (1 - width / 100) * s.slot;
    s.barDepth = depth / 100 * s.slot / barsPerSlot;
    if (chart->lengthOption > s.barWidth) chart->lengthOption = s.barWidth;
    ax.placement[0] -= s.barWidth / 2 + s.gap / 2;
    s.plotWidth = ax.length + s.gap + s.barWidth * barsPerSlot;
    return s;
}

int16_t drawXyBarChart(ChartDef *chart, int16_t errorColumns, int16_t fromBase, int16_t threeD) {
    int16_t rescale = 0, relayout = 0;
    if (!checkChartKindChange(chart, &rescale, &relayout)) {
        msgTooFewData();
        return 0;
    }
    // Declared before anything is drawn, so each return below restores the font and the view.
    BarChartCleanup cleanup{chart};
    ChartData &d = chart->data;
    if (fromBase && chart->columnShape == 1) chart->columnShape = 0;
    if (!yColumnsHaveTwoValues(chart)) {
        msgTooFewData();
        return 0;
    }
    sceneSetFillMode(1);
    sceneSetLineType(1);
    const int32_t leftCount = countColumnsOfType(kRoleY, chart), rightCount = countColumnsOfType(kRoleY2, chart);
    const int32_t seriesCount = leftCount + rightCount;
    if (seriesCount == 0) {
        msgTooFewData();
        return 0;
    }
    // Floating bars span two columns each, so six columns make three bars per slot, and an odd
    // count would leave one column without a partner.
    const bool floating = isFloatingBarKind(chart->kind, chart->subkind);
    if (floating && seriesCount % 2) {
        vyrAlert(kAlertBarPairsOdd, 1, "Y");
        return 0;
    }
    const double barsPerSlot = floating ? seriesCount / 2.0 : seriesCount;
    // Kept in a constant because kindOption itself is set to 0 for a while when the category
    // labels are measured.
    const bool horizontal = chart->kindOption != 0;
    BarErrorColumns errors;
    int16_t leftErrors = 0, rightErrors = 0;
    if (leftCount > 0) {
        leftErrors = errorColumns;
        if (errorColumns && !sideErrors(chart, 1, leftCount, &leftErrors, &errors.side[0])) return 0;
    }
    if (rightCount > 0) {
        rightErrors = errorColumns;
        if (errorColumns && !sideErrors(chart, 2, rightCount, &rightErrors, &errors.side[1])) return 0;
    }
    if (chart->dataReplaced) relayout = rescale = 1;
    // Percentages are drawn from the chart thread's copy of the data.
    if (chart->percentValues) {
        // This has to come before the means and the axis scaling below, which must see
        // percentages. The factors are not used afterwards.
        std::vector<double> factors;
        if (!rowsToPercent(chart, &factors, 0.0)) return 0;
    }

    ChartAxis &ax = chart->axis(kAxisX), &ay = chart->axis(kAxisY), &ay2 = chart->axis(kAxisY2);
    // Read before layOutBarSlots, which sets scaleMode.
    const bool firstLayout = ax.scaleMode == 0;
    if (firstLayout) {
        rescale = 1;
        if (threeD) ax.wallThickness = ax.tickLength = 0.3;
        else ax.gridLines = 0;
    }
    if (rescale) {
        ax.minimum = 1;
        ax.maximum = d.rowCount;
    }
    int32_t firstRow = 0, lastRow = 0, rowStep = 1;
    barRowRange(ax, &firstRow, &lastRow, &rowStep);
    const BarSlots s = layOutBarSlots(chart, firstRow, lastRow, barsPerSlot, firstLayout);
    const double barWidth = s.barWidth, barDepth = s.barDepth, gap = s.gap, plotWidth = s.plotWidth;

    PrismSections sections;
    if (!makePrismSections(chart, threeD, barWidth, barDepth, &sections)) return 0;

    if (horizontal && threeD) ax.wallBox = ax.gridLines = 0;
    addBarAxisPicks(ax, kAxisX, threeD);
    barAxisTitleFromColumn(chart, ay, kRoleY, leftCount, relayout || chart->dataReplaced);
    barAxisTitleFromColumn(chart, ay2, kRoleY2, rightCount, relayout || chart->dataReplaced);

    // Gives a value axis its first settings. It also sets relayout, so it must run before the base
    // value and the scaling below, which depend on that flag. Where setViewpoint is called more
    // than once, the last call holds.
    auto placeValueAxis = [&](ChartAxis &a, int16_t id, int16_t farSide) {
        a.scaleMode = id;
        relayout = 1;
        setViewpoint(chart, 10, 7, 20);
        if (!threeD) {
            setViewAngles(chart, 0, 0, 0);
            setViewpoint(chart, 0, 0, 50);
        } else if (id == kAxisY) {
            a.farSideCopy = 1;
        }
        if (horizontal) {
            a.farSideCopy = a.gridLines = 0;
            if (threeD) {
                a.wallThickness = 0;
                setViewpoint(chart, 10, -plotWidth / 2, 20);
            }
        }
        a.ticksPositive = a.labelSide = farSide;
    };
    if (leftCount > 0 && ay.scaleMode == 0) placeValueAxis(ay, kAxisY, 0);
    if (rightCount > 0 && ay2.scaleMode == 0) {
        placeValueAxis(ay2, kAxisY2, 1);
        if (leftCount > 0) ay.gridLines = ay2.gridLines = 0;
    }
    // With an axis on each side, a far copy of one would fall on the other.
    if (leftCount > 0 && rightCount > 0) ay.farSideCopy = ay2.farSideCopy = 0;

    // The base value is renewed only on a new kind or layout; otherwise the chart's own barValue
    // stays. Each side weighs the same: means of 4 on the left and 10 on the right give 7,
    // whatever the number of columns.
    if (fromBase && (chart->kind != chart->lastKind || chart->subkind != chart->lastSubkind || relayout)) {
        double l = 0.0, r = 0.0;
        const bool hasL = meanOfColumns(chart, kRoleY, &l), hasR = meanOfColumns(chart, kRoleY2, &r);
        chart->barValue = hasL && hasR ? (l + r) / 2 : hasL ? l : hasR ? r : 0.0;
    }
    if (relayout) {
        if (leftCount > 0) scaleValueAxis(chart, kRoleY, &ay, leftErrors, errors.side[0]);
        if (rightCount > 0) scaleValueAxis(chart, kRoleY2, &ay2, rightErrors, errors.side[1]);
        const ErrorColumns &L = errors.side[0], &R = errors.side[1];
        if (L.symmetric + L.positive + R.symmetric + R.positive > 0)
            for (int32_t k = seriesCount + 1; k <= std::min<int32_t>(d.columnCount, kChartSeriesCount); ++k)
                chart->seriesLineColour[k] = VyrRgb{0, 0, 0};
    }
    // Both axes share the one barValue, so they need the same range for it to lie at the same
    // height: 0 to 10 and 5 to 40 both become 0 to 40.
    if (fromBase && rightCount > 0 && leftCount > 0) {
        ay.minimum = ay2.minimum = std::min(ay.minimum, ay2.minimum);
        ay.maximum = ay2.maximum = std::max(ay.maximum, ay2.maximum);
    }
    chart->rescaleRequest = 0;
    ay.placement[0] = ax.placement[0];
    ay2.placement[0] = ax.placement[0] + plotWidth;
    if (leftCount > 0) addBarAxisPicks(ay, kAxisY, threeD);
    if (rightCount > 0) addBarAxisPicks(ay2, kAxisY2, threeD);
    ay.scaleExtra[0] = ay.placement[0] + plotWidth;
    ay.scaleExtra[1] = ay.placement[1];
    ay.scaleExtra[2] = 0.0;
    ay2.scaleExtra[0] = ay.placement[0];
    ay2.scaleExtra[1] = ay.placement[1];
    ay2.scaleExtra[2] = 0.0;
    ax.scaleExtra[0] = ax.placement[0];
    ax.scaleExtra[1] = ax.placement[1] + ay.length;
    ax.scaleExtra[2] = ax.placement[2];
    sceneView.lighting = 0;

    double floorDepth = 0.0;
    int32_t floor = 0;
    if (threeD) {
        sceneView.lighting = 1;
        // wallBox acts as a factor: with a bar depth of 2.25 and a gap of 0.75 the floor is 3
        // deep, and without the box just 2.25.
        floorDepth = ax.wallBox * gap + barDepth;
        placeValueAxisOnFloor(ay, floorDepth, horizontal);
        ay2.scaleExtra[0] = ax.placement[0];
        ay2.scaleExtra[1] = ay.placement[1];
        if (!horizontal) {
            ay2.placement[2] = ay.placement[2];
            ay2.scaleExtra[2] = ay2.placement[2];
        } else {
            ay2.scaleExtra[2] = ay2.placement[2] - floorDepth;
        }
        if (ax.gridLines || ax.wallBox) {
            // The floor is extended by the thickness of each back plate drawn, so that it reaches
            // under them.
            double D = floorDepth;
            if (ay.wallBox && ay.farSideCopy) D += ay.wallThickness;
            if (rightCount > 0 && ay2.wallBox) {
                D += ay2.wallThickness;
                ay.scaleExtra[2] = -D;
            }
            ax.scaleExtra[2] = ax.placement[2] - floorDepth;
            floor = drawBarFloor(chart, plotWidth, D, ay.wallBox && leftCount > 0 ? ay.wallThickness : 0.0);
        }
    }

    double labelWidth = 0.0;
    int16_t labelSize = ax.labelFontSize;
    if (!horizontal) {
        sceneSetPickId(kAxisX, 0);
        sceneSetLinkId(floor);
        drawCategoryLabels(ax.placement[0], plotWidth, ax.placement[1], chart, nullptr, 1, threeD, ax.placement[0],
                           ax.placement[0] + plotWidth, ax.placement[0] + plotWidth);
        sceneSetLinkId(0);
    } else {
        // The horizontal flag shares its field with the switch that hides
        // category labels, which this chart has: measure them as shown.
        chart->kindOption = 0;
        labelWidth = maxCategoryLabelWidth((barWidth + gap) * seriesCount, &labelSize, chart, nullptr);
        chart->kindOption = 1;
    }
    // Labels of a horizontal chart need room before the values start, so the plot begins
    // labelWidth further on; upright charts add 0.
    const double plotBottom = ay.placement[1] + labelWidth, valueLength = ay.length;
    const double X = ax.placement[0];

    int32_t backWallFrom = 0, backWallTo = 0;
    if (!horizontal) {
        if (threeD) {
            backWallFrom = chartScene.count() + 1;
            if (leftCount > 0) {
                drawAxis(kWallBack, &ay, kAxisY, chart, 1);
                if (ay.farSideCopy)
                    drawWallAxisCopy3d(chart, &ay, kAxisY, kWallSide, ay.placement[0] + plotWidth, -floorDepth, 1);
            }
            if (rightCount > 0) {
                ay2.placement[2] = -floorDepth;
                ay2.farSideCopy = 0;
                drawAxis(kWallSide, &ay2, kAxisY2, chart, 1);
                ay2.placement[2] = 0.0;
            }
            backWallTo = chartScene.count();
        } else {
            if (leftCount > 0) drawAxis(kWallPlain, &ay, kAxisY, chart, 0);
            if (rightCount > 0) drawAxis(kWallPlain, &ay2, kAxisY2, chart, 0);
            drawAxisBand(chart, kAxisZ);
        }
    } else {
        drawLyingCategoryTitle(chart, plotBottom, labelWidth, X, plotWidth);
        if (threeD)
            for (auto [a, id] : {std::pair{&ay, kAxisY}, std::pair{&ay2, kAxisY2}}) {
                if (!a->wallBox || (id == kAxisY ? leftCount : rightCount) == 0) continue;
                sceneSetPickId(frameElementOf(id), 0);
                sceneSetPen(1, 1);
                sceneSetFillPattern(255);
                sceneAddBoxD(plotBottom, X, ay.placement[2], valueLength, plotWidth, -a->wallThickness);
            }
        // The value axes are drawn lying; the bars are turned to them afterwards.
        auto lying = [&](ChartAxis &a, int16_t id, int16_t code, double y, double gridY) {
            // Length and scaleMode are lent for the call and put back. The placement is not
            // restored from the copy: it goes to the standing position at X, and the caller sets
            // its second coordinate.
            const ChartAxis saved = a;
            a.scaleMode = code;
            a.placement[0] = plotBottom;
            a.placement[1] = y;
            a.length = valueLength;
            a.scaleExtra[0] = plotBottom;
            a.scaleExtra[1] = gridY;
            drawAxis(kWallPlain, &a, id, chart, 0);
            a.scaleMode = saved.scaleMode;
            a.length = saved.length;
            a.placement[0] = X;
            a.scaleExtra[0] = X + plotWidth;
        };
        if (leftCount > 0) {
            lying(ay, kAxisY, 1, X, X + plotWidth);
            ay.placement[1] = plotBottom;
            ay.scaleExtra[1] = plotBottom;
        }
        if (rightCount > 0) {
            lying(ay2, kAxisY2, 2, X + plotWidth, X);
            ay2.placement[1] = plotBottom - labelWidth;
            ay2.scaleExtra[1] = plotBottom - labelWidth;
        }
        if (!threeD) drawLyingFrame(chart, plotBottom, valueLength, X, plotWidth);
    }

    sceneSetPen(1, 1);
    // Everything recorded from here until turnBarsToLie is turned. Parts already drawn lying, such
    // as title, axes and frame, must come before this point, and the legend after the turn.
    const int32_t firstTurned = chartScene.count() + 1;
    const double slotStep = barWidth * barsPerSlot + gap;
    if (horizontal && !threeD) drawLyingSlotGrid(chart, X, slotStep, plotBottom, valueLength, firstRow, lastRow, rowStep);
    int16_t labelAngle = 0;
    if (!horizontal) measureValueLabels(barWidth, &labelAngle, chart, std::min(firstRow, lastRow),
                                        std::max(firstRow, lastRow));
    sceneSetFillPattern(255);
    for (int32_t n = 0; n < barsPerSlot; ++n) addPickEntry(seriesElementId(n + 1, 0), 0, 3, kElementChart);
    drawBarSeries(chart, plotBottom, threeD, fromBase, X, gap, firstRow, lastRow, threeD ? 0 : 1, plotWidth,
                  seriesCount, leftErrors, rightErrors, errors, barWidth, barDepth, labelAngle, sections.a.get(),
                  sections.b.get(), rowStep);
    // Must follow drawBarSeries, because only texts written after the bars lie in front of them.
    writeTextsLast(backWallFrom, backWallTo);

    if (horizontal) {
        sceneSetPickId(kAxisX, 0);
        int32_t k = 0;
        for (int32_t row = firstRow;; row += rowStep, ++k) {
            if (row >= 1 && row <= d.rowCount) {
                // With X 0, gap 0.75 and one bar of 2.25, the second slot (k = 1) has its centre
                // at 0.375 + 3 + 1.125 = 4.5, the middle of 3 to 6. Rows outside the data get no
                // label but still take up their slot.
                const double centre = X + gap / 2 + k * slotStep + barWidth * barsPerSlot / 2;
                drawLegendText(chart, row, labelSize, centre, plotBottom, labelWidth, 0.0, &ax, d.rowLabels);
            }
            if (row == lastRow) break;
        }
        turnBarsToLie(chart, X, plotBottom, plotWidth, firstTurned);
    }

    const ErrorColumns &L = errors.side[0], &R = errors.side[1];
    // Symmetric errors on either side win over separate plus columns.
    const int16_t errorMode = L.symmetric + R.symmetric > 0 ? 1 : L.positive + R.positive > 0 ? 2 : 0;
    if (!horizontal) {
        drawLegendBoxes(kRoleY, X + plotWidth + 1, plotBottom + valueLength / 2, 0, chart, errorMode);
        sceneSetPickId(kAxisX, 0);
        sceneSetPen(static_cast<int16_t>(ax.lineStyleA.width / 6), ax.lineStyleA.type);
        sceneSetLinkId(floor);
        sceneAddLineD(ay.placement[0], ax.placement[1], ax.placement[2], X + plotWidth, ax.placement[1],
                      ax.placement[2]);
        sceneSetLinkId(0);
    } else {
        drawLegendBoxes(kRoleY, plotBottom + valueLength + 1, X + plotWidth / 2, 0, chart, errorMode);
    }

    // Takes back the shift made by layOutCategorySlots. Without it the axis would creep to the
    // left by half a bar and half a gap at every redraw.
    ax.placement[0] += barWidth / 2 + gap / 2;
    ay.placement[0] = ax.placement[0];
    if (horizontal) {
        // Takes labelWidth off again, so that the start does not move on with each redraw.
        ay.placement[1] = plotBottom - labelWidth;
        ay.placement[0] = X;
        ax.placement[1] = ay.placement[1];
        if (threeD) {
            ay.placement[2] = ay2.placement[2] = ax.placement[2];
            ay.scaleExtra[2] = ay2.scaleExtra[2] = ax.placement[2] - floorDepth;
        }
    }
    addPickEntry(kElementChart, 0, 0, 0);
    // Helpers such as writeTextsLast and barAxisTitleFromColumn return nothing and report failed
    // memory only through this flag.
    return chartOutOfMemory ? 0 : 1;
}
