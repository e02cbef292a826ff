/*
 * Draws a rose diagram: the angles of a single Y column are counted into equal sectors, and each
 * sector's radius grows with its count. drawRoseDiagram picks a unit and sector count when the
 * chart kind changes, has countRoseSectors fill the counts, scales the radius axis to the largest
 * and then draws the angle axis, sectors, optional radius axis and outer circle in that order.
 * Angles stay in the chart's unit until a sector is drawn, when they become degrees. Both axes are
 * moved to the centre while drawing and moved back on return.
 */
#include "app/render2d/rose.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "app/plot/axisscale.h"
#include "app/plot/chartids.h"
#include "app/plot/chartscene.h"
#include "app/plot/charttext.h"
#include "app/plot/kindchange.h"
#include "app/plot/plothelp.h"
#include "app/plot/polaraxes.h"
#include "app/plot/scenepass.h"
#include "app/plot/scenewrite.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrmem.h"
#include "layer/core/vyrnum.h"
#include "resources/zelk_ids.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The rose's switches in the chart definition.
int16_t &axialSwitch(ChartDef *c) { return c->roseSettings[0]; }
int16_t &sectorCount(ChartDef *c) { return c->roseSettings[1]; }
int16_t &radiusAxisSwitch(ChartDef *c) { return c->surfaceOption; }
// Two general switches take on rose meanings here: pointsOnly turns on sector filling, and filled
// adds edge lines, which matters only when sectors are filled.
int16_t &sectorFillSwitch(ChartDef *c) { return c->pointsOnly; }
int16_t &edgeLineSwitch(ChartDef *c) { return c->filled; }

// Units other than radians and grads pass through as degrees. 50 grads become 45 degrees.
double toDegrees(double v, int16_t unit) {
    if (unit == kAngleRadians) return v * 180.0 / kPi;
    if (unit == kAngleGrads) return v * 360.0 / 400.0;
    return v;
}
double fromDegrees(double v, int16_t unit) {
    if (unit == kAngleRadians) return vyrDegToRad(v);
    if (unit == kAngleGrads) return v * 400.0 / 360.0;
    return v;
}
int32_t tenths(double degrees) {
    // The remainder keeps the sign of its operand, so negative angles need the added turn: -45
    // degrees gives -450 and then 3150. A full 360 degrees gives 0.
    int32_t t = vyrRound(degrees * 10) % 3600;
    if (t < 0) t += 3600;
    return t;
}

// Runs only while the axis has no layout; setting scaleMode marks it as done, so later changes by
// the user survive.
void layOutAngleAxis(ChartDef *chart, ChartAxis &ax, int16_t unit) {
    ax.scaleMode = kAxisX;
    ax.placement[2] = 0.0;
    ax.tickLength = 0.4;
    ax.lineStyleB.type = 2;
    ax.ticksPositive = 0;
    ax.farSideCopy = 0;
    setViewAngles(chart, 0, 0, 0);
    setViewpoint(chart, 0, 0, 50);
    ax.wallBox = 0;
    ax.labelSide = 1;
    ax.labelDistance = 0.4;
    ax.gridLines = 1;
    ax.polarWords[kPolarPiLabels] = 0;
    ax.scaleCount = 0;
    switch (unit) {
        case kAngleRadians:
            ax.polarWords[kPolarPiLabels] = 1;
            ax.scaleCount = 2;
            ax.subdivisions = 4;
            break;
        case kAngleGrads: ax.subdivisions = 10; break;
        default: ax.subdivisions = 8; break;
    }
    ax.tickStep = 45.0;
    ax.originValue = 0.0;
    ax.minimum = 0.0;
    chart->rescaleRequest = 1;
    sectorFillSwitch(chart) = 0;
    chart->valueDecimals = 0;
}

// Copies the corner of the angle axis, so that one must be laid out first. The length is halved
// because this axis covers a radius: 12 becomes 6.
void layOutRadiusAxis(ChartAxis &ay, const ChartAxis &ax) {
    ay.placement[0] = ax.placement[0];
    ay.placement[1] = ax.placement[1];
    ay.placement[2] = 0.0;
    ay.scaleMode = kAxisY;
    ay.ticksPositive = ay.labelSide = ay.farSideCopy = 0;
    ay.length /= 2;
    ay.lineStyleB.type = 3;
    ay.tickLength = -2 * ay.tickLength;
    ay.subdivisions = 2;
}

}  // namespace

double roseFullCircle(int16_t unit) {
    if (unit == kAngleRadians) return 2 * kPi;
    if (unit == kAngleGrads) return 400.0;
    return 360.0;
}

bool countRoseSectors(const ChartDef *chart, int32_t column, double full, int32_t n, bool axial,
                      std::vector<uint32_t> *counts) {
    try {
        // Sector k is counted in element k; element 0 stays unused at zero.
        counts->assign(static_cast<size_t>(n) + 1, 0);
    } catch (const std::bad_alloc &) {
        chartOutOfMemory = 1;
        return false;
    }
    const ChartData &d = chart->data;
    const double width = full / n;
    for (int32_t r = 1; r <= d.rowCount; ++r) {
        double v = d.at(r, column);
        if (!(v < kChartMissing) || v < 0.0) continue;
        // Axial data treats opposite directions as one, so the upper half turn is folded onto the
        // lower: 200 degrees counts as 20. The drawing mirrors each sector to the other side.
        if (axial && v >= full / 2) v -= full / 2;
        // With a full circle of 360 and 18 sectors the width is 20, so 45 gives k = 2 and raises
        // element 3. The test below keeps larger values from indexing past the end.
        const double k = std::trunc(v / width);
        if (k < n) ++(*counts)[static_cast<size_t>(k) + 1];
    }
    return true;
}

int16_t drawRoseDiagram(ChartDef *chart) {
    sceneView.shading = 0;
    sceneView.lighting = 0;
    if (countColumnsOfType(kRoleY, chart) != 1) {
        vyrAlertBeep(kAlertRoseOneColumn);
        return 0;
    }
    int16_t rescale = 0, relayout = 0;
    if (!checkChartKindChange(chart, &rescale, &relayout)) return 0;
    // Only label style 1 is drawn below, so style 2 is turned into it.
    if (chart->valueLabelStyle == 2) chart->valueLabelStyle = 1;
    const int32_t column = findYColumn(chart);
    if (countValidValues(column, chart) == 0) {
        vyrAlert(kAlertTooFewValues, 0, static_cast<int>(chart->data.sheetColumn(column)), 1);
        return 0;
    }
    // On a change of kind the unit is guessed from the largest value: below 2 pi means radians,
    // below 360 degrees, otherwise grads. A maximum of 350 gives 18 sectors of 20 degrees, one of
    // 380 gives 20 sectors of 20 grads.
    if (chart->kind != chart->lastKind || chart->subkind != chart->lastSubkind) {
        double lo = 0.0, hi = 0.0;
        if (!columnsOfTypeMinMax(kRoleY, chart, &lo, &hi, 1)) return 0;
        chart->angleUnit = kAngleGrads;
        sectorCount(chart) = 20;
        if (hi < 2 * kPi) {
            chart->angleUnit = kAngleRadians;
            sectorCount(chart) = 18;
        } else if (hi < 360.0) {
            chart->angleUnit = kAngleDegrees;
            sectorCount(chart) = 18;
        }
        chart->valueDecimals = 0;
        radiusAxisSwitch(chart) = 1;
        axialSwitch(chart) = 0;
    }
    const int32_t n = sectorCount(chart);
    // Must come before the counting, which divides the circle by n.
    if (n < 1) {
        vyrAlert(kAlertRoseSectorCount, 0);
        return 0;
    }
    const int16_t unit = chart->angleUnit == kAngleRadians || chart->angleUnit == kAngleGrads ? chart->angleUnit
                                                                                              : kAngleDegrees;
    chart->angleUnit = unit;
    const double F = roseFullCircle(unit);
    const bool axial = axialSwitch(chart) != 0;
    std::vector<uint32_t> counts;
    if (!countRoseSectors(chart, column, F, n, axial, &counts)) return 0;
    // Skips the unused element 0; n is at least 1, so the range is not empty.
    const uint32_t largest = *std::max_element(counts.begin() + 1, counts.end());

    ChartAxis &ax = chart->axis(kAxisX), &ay = chart->axis(kAxisY);
    if (chart->dataReplaced) rescale = 1;
    // The axis starts at no count. The half count of room goes only onto a
    // maximum taken from the counts: a maximum kept from the last drawing
    // already has it.
    ay.minimum = 0.0;
    if (!(ay.maximum > largest) || rescale || chart->rescaleRequest) {
        // A largest count of 7 gives a maximum of 7.5; with no counted value at all it is 1.5, so
        // the range keeps a width.
        ay.maximum = std::max(1.0, static_cast<double>(largest)) + 0.5;
    } else if (ay.maximum < 1.0) {
        ay.maximum = 1.0;
    }
    if (ax.scaleMode == 0) layOutAngleAxis(chart, ax, unit);
    // Unit, zero angle and sense are copied from the chart on each drawing, so the angle axis
    // turns the same way as the sectors.
    ax.polarWords[kPolarUnit] = unit;
    ax.polarWords[kPolarZeroAngle] = chart->startAngle;
    ax.polarWords[kPolarSense] = chart->direction < 0 ? -1 : 1;
    ax.maximum = F;
    if (ax.gridLines) addPickEntry(kAxisX, kPickPart, 4, kElementChart);
    addPickEntry(kAxisX, 0, 4, kElementChart);
    if (ay.scaleMode == 0) {
        layOutRadiusAxis(ay, ax);
        chart->rescaleRequest = 1;
    }
    ay.polarWords[kPolarUnit] = unit;
    const double lo = ay.logarithmic && ay.minimum > 0.0 ? logOfKind(ay.logKind, ay.minimum) : ay.minimum;
    const double hi = ay.logarithmic && ay.minimum > 0.0 ? logOfKind(ay.logKind, ay.maximum) : ay.maximum;
    // Length per count: a radius of 6 over a range of 7.5 gives 0.8, so a count of 5 reaches 4.
    // The radius, not the area, is proportional to the count.
    const double scale = hi != lo ? ay.length / (hi - lo) : 0.0;
    ax.wallBox = ay.wallBox = 0;
    const double radius = ay.length;
    const double cx = ax.placement[0] + radius, cy = ay.placement[1] + radius;
    // The axes may start from different corners but share one centre, so each keeps its own shift.
    // With corners at x = 2 and 3 and radius 6 the centre is 8, the shifts are 6 and 5, and
    // subtracting them restores both.
    const double shiftX[2] = {cx - ax.placement[0], cx - ay.placement[0]};
    const double shiftY[2] = {cy - ax.placement[1], cy - ay.placement[1]};
    ax.placement[0] = ay.placement[0] = cx;
    ax.placement[1] = ay.placement[1] = cy;
    // Puts the placements back when the function ends. It holds pointers to the shift arrays,
    // which are declared before it and therefore outlive it.
    struct Undo {
        ChartAxis &ax, &ay;
        const double *sx, *sy;
        ~Undo() {
            ax.placement[0] -= sx[0];
            ay.placement[0] -= sx[1];
            ax.placement[1] -= sy[0];
            ay.placement[1] -= sy[1];
        }
    } undo{ax, ay, shiftX, shiftY};

    // Drawn before the sectors so that they lie on top of its grid.
    drawPolarAngleAxis(&ay, &ax, kAxisX, chart);

    addPickEntry(seriesElementId(1, 0), 0, 3, kElementChart);
    sceneSetPickId(seriesElementId(1, 0), 0);
    sceneSetFillPattern(255);
    sceneSetLineType(1);
    sceneSetFillMode(1);
    if (sectorFillSwitch(chart)) {
        sceneSetFilled(1);
        if (edgeLineSwitch(chart)) {
            sceneSetLineType(255);
            sceneSetFilled(2);
        }
    } else {
        sceneSetFilled(0);
    }
    sceneSetTextFont(chart, chart->chartFont, chart->chartFontSize, 0);
    sceneSetPen(static_cast<int16_t>(chart->seriesLineStyle[3][1] / 6),
                chart->seriesLineStyle[2][1] > 0 ? chart->seriesLineStyle[2][1] : 1);

    double s = fromDegrees(chart->startAngle / 10.0, unit);
    // The step carries the direction as its sign and is in the chart's unit, like s.
    const double step = (chart->direction < 0 ? -1 : 1) * F / n;
    for (int32_t k = 1; k <= n; ++k, s += step) {
        const double count = counts[static_cast<size_t>(k)];
        const double r = (count - ay.minimum) * scale;
        double first = toDegrees(s, unit), second = toDegrees(s + step, unit);
        // A clockwise step makes the end smaller than the start, so the pair is swapped to keep
        // the arc running counter-clockwise. From 0 with a step of -20 degrees the arc goes from
        // 3400 to 0 tenths.
        if (second < first) std::swap(first, second);
        const int32_t a = tenths(first), b = tenths(second);
        sceneAddArcD(cx, cy, 0, r, a, b);
        // The opposite sector lies 1800 tenths further on, taken within one turn: 3400 becomes
        // 1600.
        if (axial) sceneAddArcD(cx, cy, 0, r, (a + 1800) % 3600, (b + 1800) % 3600);
        // The two straight edges use the angles before reduction to one turn, which cosine and
        // sine do not mind.
        for (double t : {first, second}) {
            const double c = std::cos(vyrDegToRad(t)), si = std::sin(vyrDegToRad(t));
            sceneAddLineD(cx, cy, 0, cx + r * c, cy + r * si, 0);
            if (axial) sceneAddLineD(cx, cy, 0, cx - r * c, cy - r * si, 0);
        }
        // Empty sectors get no label, nor do those reaching the outer circle.
        if (chart->valueLabelStyle == 1 && r < radius && count != 0) {
            char text[kChartNumberSize];
            vyrRealToStr(text, sizeof text, count, std::max<int16_t>(chart->valueDecimals, 0),
                         chart->labelFormat ? 0 : 1, chart->valueLabelMode);
            double w = 0.0, h = 0.0;
            chartTextExtent(chart, text, &w, &h);
            // The label sits on the sector's bisector, drawn in from the arc by the larger text
            // dimension so that it stays inside. The second pass, with the sign reversed, labels
            // the mirrored sector of axial data.
            const double m = vyrDegToRad((first + second) / 2), at = r - std::max(w, h);
            for (double sign : {1.0, -1.0}) {
                if (sign < 0 && !axial) break;
                sceneAddTextD(chart, cx + sign * at * std::cos(m) - w / 2, cy + sign * at * std::sin(m) - h / 2, 0,
                              text);
            }
        }
    }

    if (radiusAxisSwitch(chart)) {
        if (ay.gridLines || ay.valueLine < kChartMissing) addPickEntry(kAxisY, kPickPart, 4, kElementChart);
        addPickEntry(kAxisY, 0, 4, kElementChart);
        drawPolarRadiusAxis(&ay, kAxisY, chart);
    }
    sceneSetLinkId(1);
    sceneSetLineType(1);
    sceneSetFilled(0);
    sceneSetFillPattern(255);
    sceneSetPickId(kAxisX, 0);
    sceneSetPen(static_cast<int16_t>(ax.lineStyleA.width / 6), ax.lineStyleA.type);
    // The rim comes last and unfilled, so it stays visible over the sectors without hiding them.
    sceneAddCircleD(cx, cy, 0, radius);
    sceneSetLinkId(0);
    // The request is cleared only once the drawing is complete; the earlier returns leave it
    // pending for the next attempt.
    chart->rescaleRequest = 0;
    addPickEntry(kElementChart, 0, 0, 0);
    return chartOutOfMemory ? 0 : 1;
}
