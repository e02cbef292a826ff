/*
 * Draws a pie from one data column, or in column mode from a size and an optional height column,
 * as polygons and lines in plot units. drawPieChart picks the columns, sets defaults and gathers
 * the rows, layOutPieSlices turns them into slice records numbered from 1, and drawPieSlice
 * records their faces; the labels follow because they need finished slices. Pen, fill and pick id
 * are scene state that lasts between calls, so the order of the setters matters. Lack of memory is
 * passed on through chartOutOfMemory and a return of 0.
 */
#include "app/render2d/piechart.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "app/plot/chartids.h"
#include "app/plot/chartscene.h"
#include "app/plot/charttext.h"
#include "app/plot/kindchange.h"
#include "app/plot/legend.h"
#include "app/plot/plothelp.h"
#include "app/plot/scenepass.h"
#include "app/plot/scenewrite.h"
#include "app/render2d/pielabels.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrmem.h"
#include "resources/zelk_ids.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kArcStep = 0.035;  // radians between arc points

struct PiePoint {
    int16_t x = 0, z = 0;
};

// A sum beyond kPlotLimit is held at the limit and sets chartCoordOverflow, so that the narrowing
// to 16 bits cannot wrap a point to the opposite side of the plot.
int16_t sum16(int32_t v) {
    if (v > kPlotLimit || v < -kPlotLimit) {
        chartCoordOverflow = 1;
        return static_cast<int16_t>(v > 0 ? kPlotLimit : -kPlotLimit);
    }
    return static_cast<int16_t>(v);
}

// The centre is in plot units, the radius in centimetres. The sine is negated because
// counter-clockwise angles run towards negative z: 90 degrees lies at cz minus the radius.
PiePoint onCircle(int16_t cx, int16_t cz, double radius, double angle) {
    return {sum16(cx + toPlotUnits(radius * std::cos(angle))), sum16(cz + toPlotUnits(-radius * std::sin(angle)))};
}

// The face builders: one polygon or open line each, by the filled switch.
void pieSectorFace(PiePoint apex, const std::vector<PiePoint> &arc, size_t i, size_t j, int16_t y) {
    // The start point is sent twice, with code 0 to open the polyline and with code 1 as its first
    // corner; code 2 ends it. The other builders follow the same sequence.
    scenePolylinePoint(apex.x, y, apex.z, 0);
    scenePolylinePoint(apex.x, y, apex.z, 1);
    for (size_t k = i; k <= j; ++k) scenePolylinePoint(arc[k].x, y, arc[k].z, 1);
    scenePolylinePoint(0, 0, 0, 2);
}

// The outer points from j down to i, then the inner ones from k up to l.
void pieRingFace(const std::vector<PiePoint> &outer, size_t i, size_t j, const std::vector<PiePoint> &inner, size_t k,
                 size_t l, int16_t y) {
    scenePolylinePoint(outer[j].x, y, outer[j].z, 0);
    for (size_t n = j + 1; n-- > i;) scenePolylinePoint(outer[n].x, y, outer[n].z, 1);
    for (size_t n = k; n <= l; ++n) scenePolylinePoint(inner[n].x, y, inner[n].z, 1);
    scenePolylinePoint(0, 0, 0, 2);
}

// The order of a and b fixes the winding: swapped, they give the same wall with its corners
// running the other way. This is what sets pieRadialFace apart from pieRadialFaceAt, and the
// backward walls from the forward ones.
void wallQuad(PiePoint a, PiePoint b, int16_t base, int16_t top) {
    scenePolylinePoint(a.x, base, a.z, 0);
    scenePolylinePoint(a.x, base, a.z, 1);
    scenePolylinePoint(b.x, base, b.z, 1);
    scenePolylinePoint(b.x, top, b.z, 1);
    scenePolylinePoint(a.x, top, a.z, 1);
    scenePolylinePoint(0, 0, 0, 2);
}

// One quadrilateral per pair of neighbours, walking the arc down or up.
void pieWallBackward(const std::vector<PiePoint> &arc, size_t i, size_t j, int16_t base, int16_t top) {
    for (size_t k = j; k > i; --k) wallQuad(arc[k], arc[k - 1], base, top);
}
void pieWallForward(const std::vector<PiePoint> &arc, size_t i, size_t j, int16_t base, int16_t top) {
    for (size_t k = i; k < j; ++k) wallQuad(arc[k], arc[k + 1], base, top);
}
void pieRadialFace(PiePoint inner, PiePoint outer, int16_t base, int16_t top) { wallQuad(inner, outer, base, top); }
void pieRadialFaceAt(PiePoint inner, PiePoint outer, int16_t base, int16_t top) { wallQuad(outer, inner, base, top); }

void openLine(const std::vector<PiePoint> &arc, size_t i, size_t j, int16_t y) {
    scenePolylinePoint(arc[i].x, y, arc[i].z, 0);
    for (size_t k = i; k <= j; ++k) scenePolylinePoint(arc[k].x, y, arc[k].z, 1);
    scenePolylinePoint(0, 0, 0, 2);
}
void pieArcOutlines(const std::vector<PiePoint> &outer, size_t i, size_t j, const std::vector<PiePoint> &inner,
                    size_t k, size_t l, int16_t y) {
    openLine(outer, i, j, y);
    openLine(inner, k, l, y);
}

// The arc from a down to b (radians, a >= b) in steps, its last point at b.
bool arcPoints(std::vector<PiePoint> &out, int16_t cx, int16_t cz, double radius, double a, double b, double step) {
    // Whole steps plus one for the remainder: a - b = 1 with a step of 0.035 gives 28 + 1 = 29
    // intervals and 30 points, number 28 at a - 0.98 and number 29 at b. The step must be
    // positive; a equal to b gives two equal points.
    const size_t n = static_cast<size_t>(std::floor((a - b) / step)) + 1;
    try {
        out.assign(n + 1, PiePoint{});
    } catch (const std::bad_alloc &) {
        chartOutOfMemory = 1;
        return false;
    }
    for (size_t k = 0; k <= n; ++k) {
        const double t = a - static_cast<double>(k) * step;
        out[k] = onCircle(cx, cz, radius, k == n || t < b ? b : t);
    }
    return true;
}

}  // namespace

void storePieSlice(PieSlice *slices, double centreX, double baseY, double centreZ, double radius, double innerRadius,
                   double height, double beginAngle, double endAngle, int32_t index, double value,
                   const char *label, int16_t valueLabelMode) {
    PieSlice &s = slices[index];
    s.valueLabelRadius = valueLabelMode == 1 ? 0.8 * radius : 0.0;
    s.centreX = centreX;
    s.baseY = baseY;
    s.centreZ = centreZ;
    s.topY = baseY + height;
    s.radius = radius;
    s.innerRadius = innerRadius;
    s.beginAngle = beginAngle;
    s.endAngle = endAngle;
    // Rounding to hundredths before cutting keeps a middle that arithmetic left just short on its
    // own degree: 44.999 becomes 45.00 and then 45, while 44.98 becomes 44.
    s.middleAngle = std::trunc(std::round((beginAngle + endAngle) / 2 * 100) / 100);
    s.value = value;
    // Whole up to the field's 80 characters.
    std::strncpy(s.label, label ? label : "", kPieLabelSize - 1);
    s.label[kPieLabelSize - 1] = '\0';
}

void layOutPieSlices(ChartDef *chart, PieFrame &f, const std::vector<PieRow> &rows, std::vector<PieSlice> &slices) {
    const size_t n = rows.size();
    std::vector<double> size(n);
    double total = 0.0;
    for (size_t i = 0; i < n; ++i) total += size[i] = rows[i].size;
    // No slice narrower than 2 degrees, and no gap as wide as half a slice.
    double widened = 0.0;
    for (size_t i = 0; i < n; ++i) {
        // total / 180 is 2 degrees of the 360. Sizes 1 and 359 become 2 and 359, and widened is
        // 361; the second loop divides by that sum, so the angles 1.994 and 358.006 close the
        // circle again.
        if (size[i] < total / 180) size[i] = total / 180;
        const double half = 180 * size[i] / total;
        // half is half the slice's angle: for 3 degrees it is 1.5, and a gap of 2 shrinks to 1.0.
        // The gap is shared by all slices, so it must be settled in this loop before the next one
        // uses it. The widening keeps half at about 1 or more, which leaves the narrowed gap
        // positive.
        if (f.gapAngle >= half) {
            f.gapAngle = half - 0.5;
            chart->widthOption = f.gapAngle / 10;
        }
        widened += size[i];
    }
    double start = chart->startAngle / 10.0;
    if (start < 1.0) start = std::fmod(start, 360.0) + 360.0;
    const int16_t direction = chart->direction == 1 ? 1 : -1;
    for (size_t i = 0; i < n; ++i) {
        const double angle = 360 / (widened / size[i]);
        double begin, end;
        if (direction == 1) {
            begin = start;
            end = start + angle;
        } else {
            end = start;
            begin = start - angle;
        }
        const double mid = vyrDegToRad((begin + end) / 2);
        double apexX = f.centreX, apexZ = 0.0;
        // A separated slice loses half the gap at both ends, while its arc stays on the pie's
        // circle. c is the chord of that half gap; moving the apex by H = c / sin(half the angle)
        // along the middle puts it c away from the old edges, so the new ones run nearly parallel
        // to them. Radius 5, gap 4 and angle 60 give c = 0.175 and H = 0.349.
        if (f.separated) {
            const double fullEnd = vyrDegToRad(end);
            begin += f.gapAngle / 2;
            end -= f.gapAngle / 2;
            const double e = vyrDegToRad(end);
            const double c = std::hypot(f.radius * (std::cos(fullEnd) - std::cos(e)),
                                        f.radius * (std::sin(fullEnd) - std::sin(e)));
            const double s = std::sin(vyrDegToRad(angle / 2));
            const double H = s > 0.0 ? c / s : 0.0;
            apexX = f.centreX + H * std::cos(mid);
            apexZ = -H * std::sin(mid);
        }
        double height = f.thickness;
        // Without a height column heightRange is 0 and the slice keeps the full thickness. With
        // thickness 2 and a range of 50, a height of 25 rises by 1.
        if (f.columnMode && f.heightRange != 0.0) height = f.thickness * rows[i].height / f.heightRange;
        storePieSlice(slices.data(), apexX, f.centreY, apexZ, f.radius, f.holeDiameter / 2, height, begin, end,
                      static_cast<int32_t>(i + 1), rows[i].value, rows[i].label, chart->valueLabelStyle);
        start += direction * angle;
    }
}

// Builds the outer arc and an inner boundary, either the hole's arc or the apex, and joins the two
// by faces. arcPoints walks downwards, so index 0 of both lists lies at the end angle and the last
// index at the begin angle; the straight sides depend on this.
int16_t drawPieSlice(ChartDef *chart, int16_t pcx, int16_t pcz, int32_t index, const PieSlice *slices, int16_t topY,
                     int16_t columnMode, int16_t flag) {
    (void)flag;
    const PieSlice &s = slices[index];
    const double begin = vyrDegToRad(s.beginAngle), end = vyrDegToRad(s.endAngle);
    const double w = end - begin;
    const double step = w < 0.1 ? w / 4 : kArcStep;
    if (!(step > 0.0)) return 1;  // nothing to draw of a slice without width
    std::vector<PiePoint> outer, inner;
    if (!arcPoints(outer, pcx, pcz, s.radius, end, begin, step)) return 0;
    const size_t n = outer.size() - 1;
    const PiePoint apex{toPlotUnits(s.centreX), toPlotUnits(s.centreZ)};
    const double ax = s.centreX - pcx / 600.0, az = s.centreZ - pcz / 600.0;
    bool holed = false;
    // The hole is cut only when the apex lies inside its circle. An apex that a wide gap has moved
    // out past the hole ends the slice in a point.
    if (s.innerRadius >= 0.01 && ax * ax + az * az < s.innerRadius * s.innerRadius) {
        const int16_t r = toPlotUnits(s.innerRadius);
        PiePoint e{}, b{};
        // The inner arc ends where the lines from the apex to the two outer corners cross the
        // hole's circle, which keeps the straight sides on the gap's edges. If either crossing is
        // missing, the slice runs to its apex.
        if (circleLineIntersect(pcx, pcz, r, apex.x, apex.z, outer[0].x, outer[0].z, &e.x, &e.z) &&
            circleLineIntersect(pcx, pcz, r, apex.x, apex.z, outer[n].x, outer[n].z, &b.x, &b.z)) {
            double a1 = vectorAngle(-(e.z - pcz), e.x - pcx), a2 = vectorAngle(-(b.z - pcz), b.x - pcx);
            // arcPoints needs the larger angle first: an end at 10 degrees against a begin at 330
            // is raised to 370.
            if (a1 < a2) a1 += 2 * kPi;
            if (!arcPoints(inner, pcx, pcz, s.innerRadius, a1, a2, step)) return 0;
            holed = true;
        }
    }
    if (!holed) {
        try {
            // Three copies of the apex take the place of the inner arc, so the code below needs no
            // second case: m is 2, the split indices m / 2 and m / 2 - 1 are valid, and the ring
            // face becomes a sector.
            inner.assign(3, apex);
        } catch (const std::bad_alloc &) {
            chartOutOfMemory = 1;
            return 0;
        }
    }
    const size_t m = inner.size() - 1;
    const bool edges = chart->filled != 0;
    sceneSetLineType(edges ? 2 : 0);
    sceneSetPen(1, 1);
    const bool full = w >= 2 * kPi - 1e-9;
    const bool wide = w > kPi && !full;
    const int16_t base = toPlotUnits(s.baseY);
    const int32_t pick = sceneState.pickId;
    struct Half {
        size_t i, j, k, l;
    };
    std::vector<Half> halves;
    if (wide) {
        halves.push_back({0, n / 2, 0, m / 2});
        // The second part starts one step before the first ends, so the two overlap: with n = 120
        // they run 0 to 60 and 59 to 120. The test on m / 2 keeps the unsigned subtraction from
        // wrapping when the inner arc has a single interval.
        halves.push_back({n / 2 - 1, n, m / 2 == 0 ? 0 : m / 2 - 1, m});
    } else {
        halves.push_back({0, n, 0, m});
    }
    for (size_t h = 0; h < halves.size(); ++h) {
        const Half &p = halves[h];
        if (h == 1) sceneState.pickId = -pick;
        if (columnMode) {
            sceneSetFillMode(-1);
            sceneSetFilled(1);
            sceneSetFillPattern(-1);
            pieSectorFace({pcx, pcz}, outer, p.i, p.j, base);
            sceneSetFillPattern(255);
            sceneSetFillMode(-1);
            sceneSetFilled(1);
            pieWallForward(inner, p.k, p.l, base, topY);
            sceneSetLinkId(0);
            pieWallBackward(outer, p.i, p.j, base, topY);
            sceneSetLinkId(0);
            sceneSetFilled(1);
            if (edges) {
                sceneSetFilled(2);
                sceneSetFillMode(1);
            }
            sceneSetFillMode(1);
            if (!full) {
                // The side at the end angle belongs to part 0, the one at the begin angle to the
                // last part, which is part 0 for an undivided slice and part 1 for a wide one. The
                // edge lines below use the same tests.
                if (h == 0) pieRadialFace(inner[0], outer[0], base, topY);
                if ((h == 0 && !wide) || (h == 1 && wide)) pieRadialFaceAt(inner[m], outer[n], base, topY);
            }
        }
        // The walls' edges go before the top, which then hides those at the back.
        if (columnMode && edges) {
            sceneSetFillMode(1);
            sceneSetFilled(0);
            openLine(outer, p.i, p.j, base);
            if (!full) {
                if (h == 0) sceneAddLine(outer[0].x, base, outer[0].z, outer[0].x, topY, outer[0].z);
                if ((h == 0 && !wide) || (h == 1 && wide))
                    sceneAddLine(outer[n].x, base, outer[n].z, outer[n].x, topY, outer[n].z);
            }
        }
        sceneSetFillMode(-1);
        sceneSetFilled(1);
        sceneSetFillPattern(255);
        pieRingFace(outer, p.i, p.j, inner, p.k, p.l, topY);
        sceneSetFillMode(1);
        sceneSetFilled(0);
        sceneSetPen(1, 1);
        if (edges) {
            pieArcOutlines(outer, p.i, p.j, inner, p.k, p.l, topY);
            if (!full) {
                if (h == 0) sceneAddLine(inner[0].x, topY, inner[0].z, outer[0].x, topY, outer[0].z);
                if ((h == 0 && !wide) || (h == 1 && wide))
                    sceneAddLine(inner[m].x, topY, inner[m].z, outer[n].x, topY, outer[n].z);
            }
        }
    }
    sceneState.pickId = pick;
    return chartOutOfMemory ? 0 : 1;
}

namespace {

// Percentages in place for the drawing, and the matrix as it was afterwards:
// the values themselves are put back, not multiplied back, so that none
// comes back a rounding step away.
struct PercentScope {
    ChartData *data = nullptr;
    int32_t sizeColumn = 0, heightColumn = 0;
    std::vector<double> sizes, heights;  // rows 1..rowCount, entry 0 unused
    // Runs on every return of drawPieChart. data stays null until the copies are complete, so an
    // early return writes nothing back. Rows with missing values were copied as well and get their
    // own values again.
    ~PercentScope() {
        if (!data) return;
        for (int32_t r = 1; r <= data->rowCount; ++r) {
            double *row = data->rows[static_cast<size_t>(r)];
            row[sizeColumn] = sizes[static_cast<size_t>(r)];
            if (heightColumn) row[heightColumn] = heights[static_cast<size_t>(r)];
        }
    }
};

// Missing values are at or above kChartMissing; a NaN fails the comparison too, so its row is
// skipped.
bool rowValid(const ChartData &d, int32_t r, int32_t sizeColumn, int32_t heightColumn) {
    return d.at(r, sizeColumn) < kChartMissing && (!heightColumn || d.at(r, heightColumn) < kChartMissing);
}

}  // namespace

int16_t drawPieChart(ChartDef *chart, int16_t separated, int16_t columnMode, int16_t elevation) {
    int16_t rescale = 0, relayout = 0;
    const bool kindChanged = chart->kind != chart->lastKind || chart->subkind != chart->lastSubkind;
    if (!checkChartKindChange(chart, &rescale, &relayout)) return 0;
    ChartData &d = chart->data;
    int32_t valueColumn = findYColumn(chart);
    const bool second = valueColumn == 0;
    if (second) valueColumn = findY2Column(chart);
    if (valueColumn == 0 || d.columnCount == 0) {
        msgTooFewData();
        return 0;
    }
    sceneSetTextFont(chart, chart->chartFont, chart->chartFontSize, 0);
    const int16_t decimals = std::max<int16_t>(chart->valueDecimals, 0);
    for (int32_t r = 1; r <= d.rowCount; ++r) d.rows[static_cast<size_t>(r)][0] = r;
    int32_t sizeColumn = valueColumn, heightColumn = 0;
    if (columnMode) {
        const int32_t x = second ? findX2Column(chart) : findXColumn(chart);
        // With an x column, x gives the angles and y the heights. Without one, y gives the angles
        // and the slices all rise by the full thickness.
        if (x) {
            sizeColumn = x;
            heightColumn = valueColumn;
        }
    }
    sceneSetFilled(1);
    sceneSetPen(3, 1);
    sceneSetFillPattern(255);
    sceneView.shading = columnMode;
    ChartAxis &ax = chart->axis(kAxisX), &ay = chart->axis(kAxisY);
    const double R = ax.length / 2;
    // View, light and label placement return to their defaults in both cases. The sizes are reset
    // only when the kind changed, so otherwise the chart keeps its gap, thickness, hole and label
    // distance.
    if (ax.scaleMode == 0 || kindChanged) {
        setViewpoint(chart, 10, 7, 20);
        setViewAngles(chart, elevation, 0, 0);
        chart->viewSettings[0] = 0;
        chart->viewSettings[1] = -30;
        chart->viewSettings[2] = 42;
        chart->viewSettings[3] = 70;
        sceneView.lightX = 0;
        sceneView.lightY = -30 * 600.0;
        sceneView.lightZ = 42 * 600.0;
        sceneView.intensity = 70;
        sceneView.lighting = 1;
        chart->flagWord2 = 2;
        if (kindChanged) {
            // The gap is stored in tens of degrees, so 0.3 means 3 degrees. With R = 6 the
            // thickness becomes 1.5 and the hole's diameter 4. symbolSize is the labels' distance
            // from the centre as a multiple of the radius.
            chart->widthOption = 0.3;
            chart->ribbonValue2 = R / 4;
            chart->proportionOption = 2 * R / 3;
            chart->symbolSize = 1.4;
        }
    }
    chart->projectionMode = 0;
    sceneView.projection = 0;
    // The hole may not be wider than the pie. The inner max keeps the upper bound from falling
    // below 0, since std::clamp requires ordered bounds.
    if (ax.scaleMode == 0) ax.scaleMode = kAxisX;
    else chart->proportionOption = std::clamp(chart->proportionOption, 0.0, std::max(ax.length, 0.0));

    PieFrame frame;
    frame.gapAngle = separated ? chart->widthOption * 10 : 0.0;
    frame.centreX = ax.placement[0] + R;
    frame.centreY = ax.placement[1] + R;
    frame.radius = R;
    frame.holeDiameter = chart->proportionOption;
    frame.thickness = chart->ribbonValue2;
    frame.separated = separated;
    frame.columnMode = columnMode;

    if (heightColumn) {
        // New data, or a kind that asks for it, take their own height range.
        if (ay.scaleMode == 0 || rescale || chart->dataReplaced) {
            ay.scaleMode = kAxisY;
            if (!columnsOfTypeMinMax(d.role(valueColumn), chart, &ay.minimum, &ay.maximum, 1)) return 0;
            ay.length = chart->ribbonValue2;
            ay.placement[2] = ax.placement[2];
            ay.ticksPositive = ay.labelSide = 0;
            // The axis is never drawn, so its range needs no room for tick
            // labels: from 0 (or a lower value) to the largest height, which
            // rises by the whole thickness.
            ay.minimum = std::min(ay.minimum, 0.0);
            // Keeps the range above zero, for example when all heights are 0. Heights from 20 to
            // 80 give a range of 0 to 80, so a height of 40 gets half the thickness.
            if (!(ay.maximum > ay.minimum)) ay.maximum = ay.minimum + 1.0;
        } else {
            ay.length = chart->ribbonValue2;
        }
        frame.heightRange = ay.maximum - ay.minimum;
        addPickEntry(kAxisY, 0, 3, kElementChart);
        sceneSetPickId(kAxisY, 0);
        const char *name = d.columnNames[static_cast<size_t>(valueColumn)].c_str();
        double w = 0.0, h = 0.0;
        chartTextExtent(chart, name, &w, &h);
        sceneAddTextD(chart, frame.centreX - w / 2, frame.centreY + 2.0 + h / 2, 0.0, name);
    }

    PercentScope percent;
    if (chart->percentValues) {
        double sum = 0.0, heightSum = 0.0;
        try {
            percent.sizes.assign(static_cast<size_t>(d.rowCount) + 1, 0.0);
            percent.heights.assign(static_cast<size_t>(d.rowCount) + 1, 0.0);
        } catch (const std::bad_alloc &) {
            chartOutOfMemory = 1;
            return 0;
        }
        for (int32_t r = 1; r <= d.rowCount; ++r) {
            percent.sizes[static_cast<size_t>(r)] = d.at(r, sizeColumn);
            if (heightColumn) percent.heights[static_cast<size_t>(r)] = d.at(r, heightColumn);
            if (!rowValid(d, r, sizeColumn, heightColumn)) continue;
            sum += std::fabs(d.at(r, sizeColumn));
            if (heightColumn) heightSum += d.at(r, heightColumn);
        }
        percent.data = &d;
        percent.sizeColumn = sizeColumn;
        percent.heightColumn = heightColumn;
        for (int32_t r = 1; r <= d.rowCount; ++r) {
            if (!rowValid(d, r, sizeColumn, heightColumn)) continue;
            double *row = d.rows[static_cast<size_t>(r)];
            // Sizes 2 and 6 sum to 8, are divided by 0.08 and become 25 and 75. A negative size
            // keeps its sign for the label; a zero sum leaves the column unchanged.
            if (sum != 0.0) row[sizeColumn] /= sum / 100;
            if (heightColumn && heightSum != 0.0) row[heightColumn] /= heightSum / 100;
        }
    }
    // Puts font and fill back and adds the chart's pick entry on every return from here on.
    // Declared after percent, it is destroyed before it.
    struct End {
        ChartDef *chart;
        ~End() {
            setChartFont(chart, chart->chartFont, chart->chartFontSize, 0);
            sceneSetFilled(0);
            addPickEntry(kElementChart, 0, 0, 0);
        }
    } end{chart};

    std::vector<PieRow> rows;
    std::vector<PieSlice> slices;
    try {
        for (int32_t r = 1; r <= d.rowCount; ++r) {
            if (!rowValid(d, r, sizeColumn, heightColumn)) continue;
            PieRow row;
            row.size = std::fabs(d.at(r, sizeColumn));
            row.height = heightColumn ? d.at(r, heightColumn) : 0.0;
            row.value = d.at(r, sizeColumn);
            // A borrowed pointer: rowLabels must stay unchanged until storePieSlice has copied the
            // text during the layout.
            row.label = d.rowLabels[static_cast<size_t>(r)].c_str();
            rows.push_back(row);
        }
        slices.resize(rows.size() + 3);
    } catch (const std::bad_alloc &) {
        chartOutOfMemory = 1;
        return 0;
    }
    const int32_t count = static_cast<int32_t>(rows.size());
    if (count < 2) {
        msgTooFewData();
        return 0;
    }
    if (count > kPieMaxSlices) {
        vyrAlert(kAlertRoleTooManyLines, 0, static_cast<int>(kPieMaxSlices));
        return 0;
    }
    layOutPieSlices(chart, frame, rows, slices);

    const int16_t pcx = toPlotUnits(frame.centreX), pcz = 0;
    for (int32_t i = 1; i <= count; ++i) {
        sceneSetPickId(seriesElementId(i, 0), 0);
        // A flat pie has no body, so its face lies at the base. drawPieLabels chooses the height
        // of its texts by the same rule.
        const int16_t top = toPlotUnits(columnMode ? slices[static_cast<size_t>(i)].topY : slices[static_cast<size_t>(i)].baseY);
        if (!drawPieSlice(chart, pcx, pcz, i, slices.data(), top, columnMode, 0)) return 0;
    }
    sceneSetFilled(1);
    if (columnMode) sceneSetPolygonMode(1);
    drawPieLabels(chart, slices.data(), count, columnMode, decimals, pcx, pcz);
    sceneSetPolygonMode(0);
    // From placement 2 on, drawPieLabels writes the names beside the pie, so the legend is drawn
    // for lower values only. Its height follows the tilt: the full diameter at 90 degrees, about
    // 0.57 of it at 35.
    const bool legend = chart->flagWord2 < 2;
    if (legend)
        drawPieLegend(nullptr, frame.centreX + R + 1.5, frame.centreY,
                      std::sin(vyrDegToRad(elevation)) * 2 * R, chart);
    for (int32_t k = 1; k <= count; ++k) {
        addPickEntry(seriesElementId(k, 0), 0, 3, kElementChart);
        addPickEntry(seriesElementId(k, 1), 0, 3, legend ? 0 : kElementChart);
    }
    return chartOutOfMemory ? 0 : 1;
}

int16_t drawPieChartAtAngle(ChartDef *chart, int16_t separated, int16_t elevation) {
    return drawPieChart(chart, separated, 0, elevation);
}

int16_t drawPieChartColumnMode(ChartDef *chart, int16_t separated) { return drawPieChart(chart, separated, 1, 35); }
