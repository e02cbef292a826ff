/*
 * Turns one chart axis into scene records: wall, grid, ticks, labels, far-side copy, reference
 * lines, axis line and title. drawAxis drives it: it computes the tick step, freezes the geometry
 * in an AxisFrame and passes that frame by reference from step to step, so the label overlap
 * limit, widest label and tick count build up on the way. The title comes last because it needs
 * the widest label. Pen, font, pick id and link id are shared scene state, and the ChartAxis
 * itself is altered while drawing, so both are put back before returning.
 */
#include "app/plot/axisdraw.h"

#include <algorithm>
#include <cmath>

#include "app/plot/chartids.h"
#include "app/plot/axisscale.h"
#include "app/plot/chartscene.h"
#include "app/plot/charttext.h"
#include "app/plot/plothelp.h"
#include "app/plot/scenepass.h"
#include "app/plot/scenewrite.h"

namespace {

// Base of the natural logarithm, taken for a log kind that is neither base 10 nor base 2.
constexpr double kEuler = 2.718281828459045;
// Ceiling on the decade walk, so that loop ends even if the position never passes the axis end.
constexpr int kMaxDecades = 4096;

// One axis being drawn, in centimetres: positions run along the axis from
// start to end, "across" is the axis line's other coordinate.
struct AxisFrame {
    ChartDef *chart;
    ChartAxis *axis;
    int16_t id, wall, threeD;
    bool vertical;
    // across is where the axis line stands and farSide the opposite edge of the plot, so a grid
    // line runs from one to the other; depth and farDepth are the z values at those edges.
    double start, end, across, farSide, farEnd, depth, farDepth;
    // Signed lengths and offsets: tick is half the tick length (minor ticks), t2 the full length
    // (major ticks), off1 and off2 the across coordinates where major and minor ticks begin, gap
    // the distance from the axis line to the labels.
    double tick, t2, off1, off2, gap;
    // 1 when labels lie on the lower-coordinate side: the label's own width or height is then
    // subtracted so that it ends at the gap instead of starting there.
    int side;
    // lastEnd is where the last placed label ended, margin included; it starts far below any
    // position so the first label passes. widest is gathered on vertical axes for placing the
    // title.
    double lastEnd = -1e300, margin = 0.0, widest = 0.0;
    int32_t ticks = 0;
};

// Swaps along and across for a vertical axis, so the tick, grid and axis line code can ignore the
// direction.
void point(const AxisFrame &f, double along, double across, double *x, double *y) {
    if (f.vertical) {
        *x = across;
        *y = along;
    } else {
        *x = along;
        *y = across;
    }
}

void line(const AxisFrame &f, double a1, double c1, double z1, double a2, double c2, double z2) {
    double x1, y1, x2, y2;
    point(f, a1, c1, &x1, &y1);
    point(f, a2, c2, &x2, &y2);
    sceneAddLineD(x1, y1, z1, x2, y2, z2);
}

// The width word is divided by 6 and truncated, so 13 gives 2 and 5 gives 0; type 0 falls back to
// line type 1.
void setAxisPen(const ChartAxisLine &pen) { sceneSetPen(static_cast<int16_t>(pen.width / 6), pen.type ? pen.type : 1); }
// The grid's width word is the pen width itself, as the category grid and
// the radar web take it; at least the thinnest pen, which is never dropped.
void setGridPen(const ChartAxisLine &pen) {
    sceneSetPen(std::max<int16_t>(pen.width, 1), pen.type ? pen.type : 1);
}

// A grid line across the plot, or a ring in a polar layout.
void gridAt(AxisFrame &f, double pos, bool minor) {
    const ChartAxis *a = f.axis;
    if (!a->gridLines) return;
    // Zero means straight grid lines. Values 1 to 14 give rings, and those come from the vertical
    // axis alone; with other values there is no grid.
    const int16_t polar = a->polarWords[3];
    if (polar != 0 && !(f.vertical && polar >= 1 && polar <= 14)) return;
    sceneSetPickId(frameElementOf(f.id), 0);
    setGridPen(a->lineStyleB);
    // The grid is recorded without a link and under the frame's pick id. Link, pick id and axis
    // pen are put back below because the tick mark is drawn next and relies on them.
    const int32_t link = sceneState.linkId;
    sceneSetLinkId(0);
    if (polar != 0) {
        double x, y;
        point(f, f.start, f.across, &x, &y);
        // The ring is centred on the axis start, so its radius is the distance of the tick from
        // there.
        sceneAddCircleD(x, y, f.depth, pos - f.start);
    } else if (minor && f.wall != kWallSide) {
        line(f, pos, f.farSide, f.depth, pos, f.across, f.farDepth);
    } else {
        line(f, pos, f.across, f.depth, pos, f.farSide, f.farDepth);
    }
    sceneSetLinkId(link);
    sceneSetPickId(f.id, 0);
    setAxisPen(a->lineStyleA);
}

// On the side wall a vertical axis has its ticks running in depth, so the length goes to z and the
// across coordinate stays put.
void tickMark(AxisFrame &f, double pos, double from, double length) {
    if (f.axis->tickLength == 0.0) return;
    if (f.wall == kWallSide && f.vertical)
        line(f, pos, from, f.depth, pos, from, f.depth - length);
    else
        line(f, pos, from, f.depth, pos, from + length, f.depth);
}

// Stores the distance from the axis start, not the page position, under a running index that
// begins at 0.
void noteTick(AxisFrame &f, double pos) {
    setTickPos(f.axis, f.ticks, pos - f.start);
    ++f.ticks;
}

// Places a measured label beside the axis unless it would overlap the last one.
void placeLabel(AxisFrame &f, double pos, const char *text, double w, double h, double tickLen) {
    // A labelSide of -1 switches labels off; the far-side copy and drawAxisIfShown use this.
    if (f.axis->labelSide == -1 || !*text) return;
    double x, y, z = f.depth;
    if (f.vertical) {
        // The label is centred on the tick. With height 0.4 and no margin, a label at 1.0 covers
        // 0.8 to 1.2; one at 1.3 would start at 1.1 and is dropped, one at 1.7 starts at 1.5 and
        // is placed. The test compares with the last end alone, so it expects labels in rising
        // position.
        y = pos - h / 2;
        x = f.across + f.gap - f.side * w;
        if (f.wall == kWallSide) {
            x = f.across + f.axis->labelDistance - f.side * w;
            // On the side wall the ticks run in depth, so the label moves in z to the tick's end.
            z = f.depth - tickLen;
        }
        // Taken before the overlap test, so a label that is then dropped still counts towards the
        // room kept for the title.
        f.widest = std::max(f.widest, w);
        if (y <= f.lastEnd) return;
        f.lastEnd = y + h + f.margin;
    } else {
        x = pos - w / 2;
        y = f.across + f.gap - f.side * h;
        if (x <= f.lastEnd) return;
        f.lastEnd = x + w + f.margin;
    }
    sceneAddTextD(f.chart, x, y, z, text);
}

double baseOf(int16_t logKind) { return logKind == kLogBase10 ? 10.0 : logKind == kLogBase2 ? 2.0 : kEuler; }
const char *baseTextOf(int16_t logKind) { return logKind == kLogBase10 ? "10" : logKind == kLogBase2 ? "2" : "e"; }

// Measures and places one label of a logarithmic axis. If logLabelText leaves the text empty, the
// plain number is used instead, with the decimals that call may have changed; a minor tick then
// shows minorValue.
void logLabel(AxisFrame &f, double pos, double value, double minorValue, int16_t minor) {
    char text[kChartNumberSize];
    int16_t decimals = f.axis->scaleCount;
    logLabelText(f.axis, value, minorValue, baseTextOf(f.axis->logKind), text, &decimals, minor);
    double w = 0.0, h = 0.0;
    if (text[0]) {
        chartTextExtent(f.chart, text, &w, &h);
    } else {
        axisTickLabelText(f.axis, minor ? minorValue : value, decimals, text);
        chartTextExtent(f.chart, text, &w, &h);
    }
    placeLabel(f, pos, text, w, h, f.vertical ? f.t2 : 0.0);
}

// The decade walk of a logarithmic axis.
void drawLogTicks(AxisFrame &f) {
    ChartAxis *a = f.axis;
    const int16_t logKind = a->logKind;
    const double base = baseOf(logKind);
    const bool reversed = a->maximum < a->minimum;
    const double lo = std::min(a->minimum, a->maximum), hi = std::max(a->minimum, a->maximum);
    // Values this small have no usable logarithm. The negated comparison also turns away NaN, as
    // does the range test below, which keeps the scale from dividing by zero.
    if (!(lo >= kAxisTinyRange)) return;
    const double logHi = logOfKind(logKind, hi), logLo = logOfKind(logKind, lo), logMin = logOfKind(logKind, a->minimum);
    if (!(logHi > logLo)) return;
    const double scale = a->length / (logHi - logLo);
    // Both ends are shifted down by 0.001 cm. Major ticks add the shift back before they are
    // tested, so a decade that rounding puts just outside the axis is still drawn.
    const double start = f.start - 0.001, end = start + a->length;
    double w0 = 0.0, h0 = 0.0;
    chartTextExtent(f.chart, "0", &w0, &h0);
    f.lastEnd = -1e300;
    f.margin = f.vertical ? h0 / 2 : w0;
    // With fewer than two full decades the major labels are too sparse, so minor ticks get labels
    // too. In base 10, 1 to 50 gives 1 - 0 = 1 and labels them; 1 to 1000 gives 3 and does not.
    const int16_t few = (std::floor(logHi) - std::ceil(logLo)) < 2 ? 1 : 0;
    double v;
    // v starts before the first decade because the loop steps before it draws. In base 10 with
    // minimum 50, v starts at 1 and the first step gives 10: that lies off the axis, but its minor
    // ticks above 50 are still wanted.
    if (logKind == kLogBase10) {
        const double k = reversed ? std::ceil(std::log10(a->minimum) + 1e-10) + 1 : std::floor(std::log10(a->minimum));
        v = std::pow(10.0, k - 1) * (reversed ? 10.0 : 1.0);
    } else if (logKind == kLogBase2) {
        int e = 0;
        // frexp returns a fraction from 0.5 up to 1, so the largest power of two not above the
        // minimum is 2^(e-1). For 10, e is 4; a forward walk starts at 4 and first steps to 8.
        std::frexp(a->minimum, &e);
        v = std::ldexp(1.0, e + (reversed ? 2 : 0) - 2);
    } else {
        const double n = reversed ? std::ceil(std::log(a->minimum) + 1e-10) + 2 : std::floor(std::log(a->minimum));
        v = std::exp(n - 2);
    }
    // Spaces minor ticks evenly in value within a decade. Base 10 with 4 subdivisions gives 2, so
    // the ticks fall at 2, 4, 6 and 8 times the decade's low end.
    const double factor = base / (a->subdivisions + 1);
    // Distance in centimetres from the axis start. A reversed axis flips the sign, so values
    // beyond the minimum come out positive either way.
    auto along = [&](double value) {
        const double d = logOfKind(logKind, value) - logMin;
        return (reversed ? -d : d) * scale;
    };
    for (int decade = 0; decade < kMaxDecades; ++decade) {
        v = reversed ? v / base : v * base;
        // Low end of the decade being filled: on a reversed axis the walk goes down from v, so the
        // minor ticks lie between v / base and v.
        const double vm = reversed ? v / base : v;
        const double pos = start + 0.001 + along(v);
        if (pos >= start && pos <= end + 0.002) {
            gridAt(f, pos, false);
            tickMark(f, pos, f.off1, f.t2);
            noteTick(f, pos);
            logLabel(f, pos, v, v, 0);
        }
        for (int k = 2; k <= a->subdivisions + 1; ++k) {
            const double mv = (k - 1) * vm * factor;
            const double p = start + along(mv);
            // Skips instead of stopping, because a decade cut by the axis start can have later
            // minor ticks that do lie on the axis.
            if (p < start || p > end + 0.001) continue;
            gridAt(f, p, true);
            noteTick(f, p);
            tickMark(f, p, f.off2, f.tick);
            if (few) logLabel(f, p, vm, mv, 1);
        }
        if (pos > end + 0.001) break;
    }
}

void linearLabel(AxisFrame &f, double pos, double value) {
    char text[kChartNumberSize];
    axisTickLabelText(f.axis, value, f.axis->scaleCount, text);
    double w = 0.0, h = 0.0;
    chartTextExtent(f.chart, text, &w, &h);
    placeLabel(f, pos, text, w, h, f.t2);
}

// Inclusive test that takes its bounds in either order, so reversed axes need no case of their
// own; NaN is never within.
bool within(double v, double a, double b) { return v >= std::min(a, b) && v <= std::max(a, b); }

void drawLinearTicks(AxisFrame &f) {
    ChartAxis *a = f.axis;
    // Centimetres per unit, negative on a reversed axis. The divisor is not zero because drawAxis
    // has already turned away an empty range.
    const double scale = a->length / (a->maximum - a->minimum);
    const double s = a->minimum > a->maximum ? -a->tickStep : a->tickStep;
    // A zero, tiny or corrupt step would never reach the axis end.
    if (!(std::fabs(s) > 0.0) || !std::isfinite(s) || std::fabs((a->maximum - a->minimum) / s) > kAxisMaxTicks) return;
    // Tolerance of 1e-5 of the range, so a tick on the axis end is not lost to rounding.
    const double eps = 1e-5 * std::fabs(a->minimum - a->maximum);
    const double lo = std::min(a->minimum, a->maximum) - eps, hi = std::max(a->minimum, a->maximum) + eps;
    // First tick at or after the minimum. A scaled axis uses multiples of the step: minimum 3,
    // step 5 gives 5. Otherwise ticks are counted from originValue: with origin 2 the same axis
    // starts at 7.
    const double first = a->scaled ? std::ceil(a->minimum / s) * s
                                   : a->originValue - std::floor((a->originValue - a->minimum) / s) * s;
    const double m = s / (a->subdivisions + 1);
    // Minor ticks of a linear axis get a mark alone: no grid line, no label and no entry in the
    // tick positions, unlike those of a logarithmic axis.
    auto minorAt = [&](double v) {
        double p;
        if (!valueToAxisPos(a, scale, v, f.start, &p)) return;
        tickMark(f, p, f.off2, f.tick);
    };
    // Fills the part before the first major tick. With minimum 3, first 5 and a minor step of 1,
    // low walks back to 3, then marks 3 and 4. Stopping within half a minor step of first keeps
    // rounding from adding a mark on the major tick.
    if (a->subdivisions > 0 && within(first - m, lo, hi)) {
        double low = first;
        for (int i = 0; i <= a->subdivisions && within(low - m, a->minimum, a->maximum); ++i) low -= m;
        for (int i = 0; i <= a->subdivisions && std::fabs(first - low) > std::fabs(m) / 2; ++i, low += m) minorAt(low);
    }
    for (int32_t i = 0; i <= kAxisMaxTicks; ++i) {
        // Computed from the index instead of added up, so rounding errors do not grow along the
        // axis.
        const double v = first + i * s;
        if (!within(v, a->minimum - eps * (s > 0 ? 1 : -1), a->maximum + eps * (s > 0 ? 1 : -1))) break;
        double p;
        valueToAxisPos(a, scale, v, f.start, &p);
        gridAt(f, p, false);
        tickMark(f, p, f.off1, f.t2);
        noteTick(f, p);
        // Rounding can leave the zero tick at something like 1e-17; it is labelled as plain zero.
        // For a step of 0.1 the limit is 1e-10.
        linearLabel(f, p, std::fabs(v) < std::fabs(s) * 1e-9 ? 0.0 : v);
        for (int k = 1; k <= a->subdivisions; ++k) {
            const double mv = v + k * m;
            if (!within(mv, lo, hi)) break;
            minorAt(mv);
        }
    }
}

void referenceLine(AxisFrame &f, double pos) {
    if (f.vertical)
        sceneAddLineD(f.farSide, pos, f.depth, f.across, pos, f.depth);
    else
        sceneAddLineD(pos, f.across, f.depth, pos, f.farSide, f.depth);
}

// Besides needing a text, the title is left out where labels are off, on radar and polar charts,
// on profile axes other than X, and on a side wall whose axis has farSideCopy set.
bool titleShown(const AxisFrame &f) {
    const ChartAxis *a = f.axis;
    const ChartDef *c = f.chart;
    if (!a->titleText || a->titleText->empty()) return false;
    if (f.wall > 100 || a->labelSide == -1) return false;
    if (isRadar(c->kind, c->subkind)) return false;
    if (c->kind == kKindProfile && f.id != kAxisX) return false;
    if (c->kind == kKindPolar) return false;
    return !(f.wall == kWallSide && a->farSideCopy);
}

}  // namespace

// Converts a value to a page position, origin being the position of the axis minimum: minimum 10,
// scale 0.5, origin 2 puts 14 at 4. Returns 0 and leaves *position untouched for a missing value
// or NaN, and on a logarithmic axis when the value or the minimum is too small.
int16_t valueToAxisPos(const ChartAxis *axis, double scale, double value, double origin, double *position) {
    if (!(value < kChartMissing) || std::isnan(value)) return 0;
    if (axis->logarithmic) {
        if (!(value >= kAxisTinyRange) || !(axis->minimum >= kAxisTinyRange)) return 0;
        *position = origin + (logOfKind(axis->logKind, value) - logOfKind(axis->logKind, axis->minimum)) * scale;
    } else {
        *position = origin + (value - axis->minimum) * scale;
    }
    return 1;
}

namespace {

// The frame of one axis drawing: where it runs, its ticks' lengths and
// offsets, and the gap to its labels.
AxisFrame axisFrameOf(ChartDef *chart, ChartAxis *axis, int16_t id, int16_t wall, int16_t threeD) {
    // The braces follow the field order of AxisFrame and stop at side; the later fields keep their
    // own initialisers. A field inserted before them shifts these values.
    AxisFrame f{chart, axis, id, wall, threeD, axisIsVertical(axis), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    if (f.vertical) {
        f.start = axis->placement[1];
        f.across = axis->placement[0];
        f.farSide = axis->scaleExtra[0];
        f.farEnd = axis->scaleExtra[1];
    } else {
        f.start = axis->placement[0];
        f.across = axis->placement[1];
        f.farSide = axis->scaleExtra[1];
        f.farEnd = axis->scaleExtra[0];
    }
    f.depth = axis->placement[2];
    f.farDepth = axis->scaleExtra[2];
    f.end = f.start + axis->length;
    const double half = axis->tickLength / 2;
    f.tick = axis->ticksPositive ? half : -half;
    f.t2 = 2 * f.tick;
    f.off1 = f.off2 = f.across;
    // In a flat chart a negative length means ticks that straddle the axis line. For -0.4 with
    // ticksPositive set, a major tick starts 0.2 above the line and runs 0.4 down; a minor one
    // runs from 0.1 above to 0.1 below.
    const bool crossing = !threeD && axis->tickLength < 0;
    if (crossing) {
        const double dir = axis->ticksPositive ? 1.0 : -1.0;
        f.off1 += dir * std::fabs(f.tick);
        f.off2 += dir * std::fabs(f.tick / 2);
    }
    const double outward = axis->labelSide == 1 ? 1.0 : -1.0;
    f.gap = outward * axis->labelDistance;
    // Labels must clear ticks on their own side. With distance 0.3 and tick 0.4 the gap is 0.7
    // when both point the same way and 0.3 when they do not; straddling ticks add half their
    // length.
    const bool towardLabels = (axis->ticksPositive != 0) == (axis->labelSide == 1);
    if (crossing)
        f.gap += outward * std::fabs(half);
    else if (towardLabels)
        f.gap += outward * std::fabs(axis->tickLength);
    f.side = axis->labelSide == 1 ? 0 : 1;
    return f;
}

// A 3D chart's upright axis stands on its wall, or on its edge lines
// without one.
void drawAxisWall(AxisFrame &f) {
    ChartAxis *axis = f.axis;
    if (f.threeD && f.vertical) {
        sceneSetPickId(frameElementOf(f.id), 0);
        sceneSetPen(static_cast<int16_t>(axis->lineStyleB.width / 6), 1);
        if (f.wall > kWallPlain && axis->wallBox) {
            sceneSetFillPattern(255);
            double w = axis->wallThickness * (axis->ticksPositive ? 1 : -1);
            int32_t box;
            if (f.wall != kWallSide)
                box = sceneAddBoxD(f.across + w, f.start, f.depth, -w, axis->length,
                                   w * axis->farSideCopy + f.farDepth - f.depth);
            else
                box = sceneAddBoxD(axis->scaleExtra[0], axis->scaleExtra[1], f.farDepth,
                                   axis->placement[0] - axis->scaleExtra[0], axis->length, -w);
            // Ticks and labels recorded next are linked to the wall through this id, which
            // drawAxis keeps when it is not 0.
            if (box > 0) sceneSetLinkId(f.wall != kWallSide ? box : box - 1);
        } else if (axis->gridLines || axis->wallBox) {
            setAxisPen(axis->lineStyleA);
            sceneAddLineD(f.across, f.start, f.depth, f.farSide, f.farEnd, f.farDepth);
            if (axis->gridLines) sceneAddLineD(f.across, f.end, f.farDepth, f.across, f.start, f.farDepth);
        }
    } else if (f.threeD && f.wall > kWallPlain) {
        sceneSetFillPattern(255);
    }
}

// The mirrored copy on the far side of the frame: ticks inward, no grid,
// no labels (a profile chart's copy has its labels on the other side).
void drawFarSideCopy(AxisFrame &f) {
    ChartAxis *axis = f.axis;
    ChartDef *chart = f.chart;
    // The whole axis is saved because the nested drawAxis call works on the altered fields;
    // assigning it back undoes the changes in one go.
    ChartAxis saved = *axis;
    if (f.vertical)
        axis->placement[0] = axis->scaleExtra[0];
    else
        axis->placement[1] = axis->scaleExtra[1];
    axis->gridLines = 0;
    axis->ticksPositive = axis->ticksPositive ? 0 : 1;
    // Must be cleared before the call, or drawAxis would make a copy of the copy without end.
    axis->farSideCopy = 0;
    axis->labelSide = chart->kind == kKindProfile ? (axis->labelSide == 0 ? 1 : 0) : -1;
    drawAxis(f.wall, axis, f.id, chart, f.threeD);
    *axis = saved;
    // The nested drawAxis ends with its own restore, so the label font and pick id are set again
    // for the steps that follow.
    sceneSetTextFont(chart, axis->labelFont, axis->labelFontSize, 0);
    sceneSetPickId(f.id, 0);
}

// The two reference lines and the value line across the plot.
void drawReferenceLines(AxisFrame &f) {
    ChartAxis *axis = f.axis;
    sceneSetPickId(frameElementOf(f.id), 0);
    sceneSetPen(axis->refLinePen.width, axis->refLinePen.style);
    // refLine1 and refLine2 are used directly as page positions along the axis, while valueLine
    // below is an axis value and goes through valueToAxisPos first.
    if (axis->refLine1 < kChartMissing) referenceLine(f, axis->refLine1);
    if (axis->refLine2 < kChartMissing) referenceLine(f, axis->refLine2);
    if (f.chart->xyVariant > 0 && axis->valueLine < kChartMissing &&
        within(axis->valueLine, axis->minimum, axis->maximum)) {
        sceneSetPen(axis->valueLinePen.width, axis->valueLinePen.style);
        const double scale = axis->logarithmic ? axis->length / (logOfKind(axis->logKind, axis->maximum) -
                                                                  logOfKind(axis->logKind, axis->minimum))
                                               : axis->length / (axis->maximum - axis->minimum);
        double p;
        if (valueToAxisPos(axis, scale, axis->valueLine, f.start, &p)) referenceLine(f, p);
    }
}

// The axis line and, where the chart shows one, its title.
void drawAxisLineAndTitle(AxisFrame &f) {
    ChartAxis *axis = f.axis;
    ChartDef *chart = f.chart;
    const int16_t id = f.id;
    sceneSetPickId(id, 0);
    setAxisPen(axis->lineStyleA);
    line(f, f.end, f.across, f.depth, f.start, f.across, f.depth);
    if (!titleShown(f)) return;
    sceneSetPickId(axisTitleElementOf(id), 0);
    addPickEntry(axisTitleElementOf(id), 0, 4, kElementChart);
    if (f.vertical) {
        if (axis->scaleMode < 6)
            drawAxisTitle(f.wall, axis, f.gap, f.widest, f.across, f.start, axis->length, chart, f.threeD);
    } else if (axis->scaleMode < 3 || axis->scaleMode == 20) {
        // Measures a digit in the label font to learn the height of the label row, which the title
        // has to clear; for scaleMode 1 the height is taken downwards.
        sceneSetTextFont(chart, axis->labelFont, axis->labelFontSize, 0);
        double lw = 0.0, lh = 0.0;
        chartTextExtent(chart, "1", &lw, &lh);
        if (axis->scaleMode == 1) lh = -lh;
        drawXAxisTitle(f.wall, axis, f.gap + lh, f.start, f.across, axis->length, chart, f.threeD);
    }
}

}  // namespace

void drawAxis(int16_t wall, ChartAxis *axis, int16_t id, ChartDef *chart, int16_t threeD) {
    const int32_t link = threeD ? sceneState.linkId : 0;
    const int16_t face = sceneState.textFace, size = sceneState.textSize;
    const int16_t fill = sceneState.fillTint;
    const int16_t scaled = axis->scaled;
    sceneSetTextFont(chart, axis->labelFont, axis->labelFontSize, 0);
    sceneSetFillMode(1);
    sceneSetFilled(0);
    // Records are numbered from 1, so from here to the later count() is what this axis added: the
    // range to be turned for a depth axis.
    const int32_t firstRecord = chartScene.count() + 1;
    // A depth axis is drawn at the origin and turned into place afterwards.
    const bool depthAxis = axis->scaleMode == kAxisZ || axis->scaleMode == kAxisZ2;
    double placement[3], extra[3];
    std::copy(axis->placement, axis->placement + 3, placement);
    std::copy(axis->scaleExtra, axis->scaleExtra + 3, extra);
    if (depthAxis)
        for (int i = 0; i < 3; ++i) {
            // scaleExtra is made relative before placement is zeroed; in the other order the
            // offset would be lost.
            axis->scaleExtra[i] -= axis->placement[i];
            axis->placement[i] = 0.0;
        }
    // Needed on both ways out: the axis gets its placement and scaled flag back, and the scene its
    // fill pattern and font, with link, pen and fill mode at defaults.
    auto restore = [&] {
        std::copy(placement, placement + 3, axis->placement);
        std::copy(extra, extra + 3, axis->scaleExtra);
        axis->scaled = scaled;
        sceneSetFillPattern(fill);
        sceneSetLinkId(0);
        sceneSetTextFont(chart, face, size, 0);
        sceneSetPen(1, 1);
        sceneSetFillMode(1);
    };
    calcTickStep(chart, axis);
    if (axis->exponentLabels) axis->scaled = 0;
    // Stops before a scale is divided by an empty range; written as a negation so a NaN limit
    // stops here too.
    if (!(std::fabs(axis->minimum - axis->maximum) >= kAxisTinyRange)) {
        restore();
        return;
    }
    AxisFrame f = axisFrameOf(chart, axis, id, wall, threeD);
    setAxisPen(axis->lineStyleA);
    drawAxisWall(f);
    sceneSetPickId(id, 0);
    setAxisPen(axis->lineStyleA);
    clearTickPos(axis);
    if (sceneState.linkId == 0) sceneSetLinkId(link);
    if (axis->logarithmic)
        drawLogTicks(f);
    else
        drawLinearTicks(f);
    if (axis->farSideCopy && wall == kWallPlain) drawFarSideCopy(f);
    drawReferenceLines(f);
    drawAxisLineAndTitle(f);
    // The quarter turn swings the axis from the page into depth. It comes before the shift because
    // the records still lie at the origin. The view's angles are borrowed for the turn and put
    // back.
    if (depthAxis && chartScene.recording && !chartOutOfMemory) {
        const double angles[3] = {sceneView.angles[0], sceneView.angles[1], sceneView.angles[2]};
        sceneView.angles[0] = 0.0;
        sceneView.angles[1] = M_PI / 2;
        sceneView.angles[2] = 0.0;
        rotateScene(chart, firstRecord, chartScene.count());
        translateScene(placement[0], placement[1], placement[2], firstRecord, chartScene.count());
        std::copy(angles, angles + 3, sceneView.angles);
    }
    restore();
}

// Draws the axis when farSideCopy is set, without labels and therefore without a title, and in 3D
// without ticks. The two altered fields are restored afterwards.
void drawAxisIfShown(int16_t wall, ChartAxis *axis, int16_t id, ChartDef *chart, int16_t threeD) {
    if (!axis->farSideCopy) return;
    const int16_t side = axis->labelSide;
    const double tick = axis->tickLength;
    axis->labelSide = -1;
    if (threeD) axis->tickLength = 0.0;
    drawAxis(wall, axis, id, chart, threeD);
    axis->labelSide = side;
    axis->tickLength = tick;
}

void drawAxisTitle(int16_t wall, ChartAxis *axis, double gap, double labelWidth, double x, double y, double length,
                   ChartDef *chart, int16_t threeD) {
    // Options below 10 turn the title and run it along the axis; the others leave it upright at
    // one end. The font is set before measuring, so w and h belong to the text as turned.
    const int16_t angle = axis->titleOption < 10 ? 900 : 0;
    sceneSetTextFont(chart, axis->titleFont, axis->titleFontSize, angle);
    const char *text = axis->titleText ? axis->titleText->c_str() : "";
    double w = 0.0, h = 0.0;
    chartTextExtent(chart, text, &w, &h);
    double tx = x + gap, ty = y;
    if (angle) {
        if (axis->labelSide == 0)
            tx -= w + labelWidth;
        else if (axis->labelSide == 1)
            tx += labelWidth + 2 * w;
        // For start 2, length 10 and h 4, option 2 puts the title at 8, against the axis end, and
        // option 0 at 5, the middle; otherwise it begins at the axis start.
        if (axis->titleOption == 2)
            ty = y + length - h;
        else if (axis->titleOption == 0)
            ty = y + (length - h) / 2;
    } else {
        // Options 10 and 11 go above the axis end, higher ones below its start. 11 and 13 centre
        // the text on the axis line; the rest align it to the label side.
        if (axis->titleOption <= 11)
            ty = y + length + 1.5 * h;
        else
            ty = y - 2.5 * h;
        if (axis->titleOption == 11 || axis->titleOption == 13)
            tx = x - w / 2;
        else
            tx = axis->labelSide == 0 ? x - w : x;
    }
    double z = axis->placement[2];
    if (wall == kWallSide)
        z -= axis->tickLength * (axis->ticksPositive ? 1 : -1);
    else if (threeD)
        z += 0.5;
    sceneAddTextD(chart, tx, ty, z, text);
}

void drawXAxisTitle(int16_t, ChartAxis *axis, double offset, double x, double y, double length, ChartDef *chart,
                    int16_t threeD) {
    sceneSetTextFont(chart, axis->titleFont, axis->titleFontSize, 0);
    const char *text = axis->titleText ? axis->titleText->c_str() : "";
    double w = 0.0, h = 0.0;
    chartTextExtent(chart, text, &w, &h);
    const double g15 = 1.5 * h;
    double ty = y + offset;
    // In 3D, or when the plot lies above the axis, the title goes down by 2.5 text heights,
    // otherwise up by 1.5. With h 0.4 that is 1.0 down or 0.6 up.
    if (threeD || axis->scaleExtra[1] > axis->placement[1])
        ty -= h + g15;
    else
        ty += g15;
    if (isBoxedMatrixKind(chart->kind, chart->subkind)) ty -= h;
    double tx = x;
    if (axis->titleOption == 0)
        tx = x + (length - w) / 2;
    else if (axis->titleOption == 2)
        tx = x + length - w;
    sceneAddTextD(chart, tx, ty, axis->placement[2], text);
}

// Outlines the plot as a rectangle spanned by the Y axis, or by Y2 when Y has scaleMode 0. The
// pick entry is added even when the outline is then skipped because the axis lies at another depth
// than the X axis.
void drawAxisBand(ChartDef *chart, int32_t element) {
    if (!chart->displaySwitches[5]) return;
    const ChartAxis *a = &chart->axes[kAxisY - 1];
    if (a->scaleMode == 0) a = &chart->axes[kAxisY2 - 1];
    addPickEntry(frameElementOf(element), 0, 4, kElementChart);
    sceneSetFilled(0);
    if (a->placement[2] != chart->axes[kAxisX - 1].placement[2]) return;
    const int16_t width = sceneState.penWidth, style = sceneState.lineStyle;
    sceneSetPickId(frameElementOf(element), 0);
    sceneSetPen(static_cast<int16_t>(a->lineStyleA.width / 6), 1);
    const double x0 = a->placement[0], x1 = a->scaleExtra[0], y = a->placement[1], z = a->placement[2];
    // Five points, the last equal to the first, so the outline closes. The final argument of the
    // calls below marks begin (0), point (1) and end (2), so their order matters.
    const double pts[5][2] = {{x1, y}, {x1, y + a->length}, {x0, y + a->length}, {x0, y}, {x1, y}};
    scenePolylinePointD(0, 0, 0, 0);
    for (const auto &p : pts) scenePolylinePointD(p[0], p[1], z, 1);
    scenePolylinePointD(0, 0, 0, 2);
    sceneSetPen(width, style);
}
