/*
 * Draws the frame of a polar chart into the scene: one spoke per angle step with its ticks and
 * label, then the radius axis, then the closing circle. drawPolarAxes runs the steps in that
 * order; the spoke loop works in degrees counted from the zero angle, with the sense giving the
 * direction. The spokes take their centre from the angle axis's placement and the circle takes it
 * from the radius axis's, so both must hold the same point for the circle to meet the spoke ends.
 * Spokes and circle set their own pens before adding lines.
 */
#include "app/plot/polaraxes.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/plot/axisdraw.h"
#include "app/plot/chartids.h"
#include "app/plot/charttext.h"
#include "app/plot/plothelp.h"
#include "app/plot/scenewrite.h"

namespace {

constexpr double kPi = 3.141592653589793;
// More spokes than this cannot be told apart: such a step draws the zero
// spoke alone instead of looping (almost) forever.
constexpr double kMaxSpokes = 3600.0;
// A label this close (plot units) to the vertical through the centre is
// centred above or below it.
constexpr int32_t kCentredBand = 60;

int16_t cut(double v) {
    // The comparisons are negated so that a NaN, which fails every comparison, ends as -32768
    // instead of reaching the cast, where it would be undefined.
    if (!(v > -32768.0)) return -32768;
    if (!(v < 32767.0)) return 32767;
    return static_cast<int16_t>(v);
}

void radialLine(int16_t cx, int16_t cy, double c, double s, double r1, double r2) {
    sceneAddLine(cut(cx + r1 * c), cut(cy + r1 * s), 0, cut(cx + r2 * c), cut(cy + r2 * s), 0);
}

}  // namespace

void polarAngleLabel(const ChartDef *chart, const ChartAxis *angle, double degrees, char *buffer) {
    const int16_t unit = angle->polarWords[kPolarUnit];
    double v = degrees;
    if (unit == kAngleRadians) v = degrees * kPi / 180.0;
    else if (unit == kAngleGrads) v = degrees / 360.0 * 400.0;
    // The sign is dropped here: with a clockwise sense and a step of 30, the third spoke lies at
    // -60 degrees and is labelled 60.
    v = std::fabs(v);
    if (unit == kAngleRadians && angle->polarWords[kPolarPiLabels]) {
        if (degrees == 0.0) {
            std::strcpy(buffer, "0");
            return;
        }
        // Degrees turned into radians miss pi by a rounding step: half a
        // turn is told by the degrees.
        if (std::fabs(std::fabs(degrees) - 180.0) < 1e-9) {
            std::strcpy(buffer, "Pi");
            return;
        }
        // The factor is formatted with a copy of the axis whose pi flag is off, so the caller's
        // axis stays unchanged: 90 degrees give v / kPi = 0.5, followed by " * Pi".
        ChartAxis plain = *angle;
        plain.polarWords[kPolarPiLabels] = 0;
        formatValueUnits(chart, v / kPi, buffer, nullptr, nullptr, angle->scaleCount, &plain);
        // The append is bounded by kChartNumberSize, so the caller's buffer must be at least that
        // large.
        std::strncat(buffer, " * Pi", kChartNumberSize - std::strlen(buffer) - 1);
        return;
    }
    formatValueUnits(chart, v, buffer, nullptr, nullptr, angle->scaleCount, angle);
}

void drawPolarSpokes(ChartDef *chart, const ChartAxis *angle, int32_t pickId, int16_t R) {
    const double start = angle->polarWords[kPolarZeroAngle] / 10.0;
    const int16_t sense = angle->polarWords[kPolarSense] < 0 ? -1 : 1;
    const ChartAxisLine &grid = angle->lineStyleB, &pen = angle->lineStyleA;
    sceneSetPen(grid.width, grid.type);
    const bool farSide = angle->labelSide != 0;
    // t is half a tick and T a whole one, and their sign gives the direction, since the mark runs
    // from R to R - T. A tick of 0.4 cm with labelSide 0 gives t = -120 and T = -240, a line
    // outwards to R + 240.
    int32_t t = toPlotUnits(angle->tickLength / 2);
    if (!farSide) t = -t;
    const int32_t T = 2 * t;
    int32_t major0 = 0, minor0 = 0;
    if (angle->tickLength < 0.0) {
        major0 = farSide ? std::abs(t) : -std::abs(t);
        minor0 = farSide ? std::abs(t / 2) : -std::abs(t / 2);
    }
    int32_t d = toPlotUnits(angle->labelDistance);
    if (farSide) d += major0 != 0 ? t : -T;
    else if (major0 != 0) d -= t;
    const int16_t cx = toPlotUnits(angle->placement[0]), cy = toPlotUnits(angle->placement[1]);
    const double step = angle->tickStep;
    const bool stepOk = step > 0.0 && 359.9 / step < kMaxSpokes;
    // 359.9 instead of 360 keeps the last spoke from falling on the first: a step of 30 gives
    // floor(11.99) + 1 = 12 spokes, at 0 to 330 degrees.
    const int32_t spokes = stepOk ? static_cast<int32_t>(std::floor(359.9 / step)) + 1 : 1;
    const int32_t minors = stepOk && angle->subdivisions > 0 ? angle->subdivisions : 0;
    const double delta = sense * step;
    const double minorDelta = delta / (minors + 1);
    for (int32_t i = 0; i < spokes; ++i) {
        const double a = start + i * delta;
        const double c = std::cos(a * kPi / 180.0), s = std::sin(a * kPi / 180.0);
        if (angle->gridLines) {
            sceneSetPen(grid.width, grid.type);
            sceneSetPickId(pickId, 1);
            sceneAddLine(cut(cx + R * c), cut(cy + R * s), 0, cx, cy, 0);
            sceneSetPickId(pickId, 0);
        }
        if (T != 0) {
            sceneSetPen(static_cast<int16_t>(pen.width / 6), pen.type);
            radialLine(cx, cy, c, s, R + major0, R + major0 - T);
            for (int32_t k = 1; k <= minors; ++k) {
                const double m = (a + k * minorDelta) * kPi / 180.0;
                radialLine(cx, cy, std::cos(m), std::sin(m), R + minor0, R + minor0 - t);
            }
        }
        char label[kChartNumberSize];
        polarAngleLabel(chart, angle, a - start, label);
        int16_t w = 0, h = 0;
        chartTextExtentUnits(chart, label, &w, &h);
        const double lx = cx + (R + d) * c, ly = cy + (R + d) * s;
        double x, y;
        if (std::fabs(lx - cx) <= kCentredBand) {
            x = lx - w / 2.0;
            y = ly < cy ? ly - h : ly;
        } else {
            x = lx > cx ? lx : lx - w;
            y = ly - h / 2.0;
        }
        sceneAddText(chart, cut(x), cut(y), 0, label);
    }
    sceneSetLineMode(1);
}

int16_t drawPolarAngleAxis(ChartAxis *radius, ChartAxis *angle, int32_t anglePick, ChartDef *chart) {
    sceneSetFillMode(1);
    sceneSetPen(3, 1);
    sceneSetLineType(1);
    sceneSetFilled(0);
    sceneSetFillPattern(255);
    sceneSetTextFont(chart, angle->labelFont, angle->labelFontSize, 0);
    const double length = angle->length;
    // The axis carries the circumference as its length only while the spokes are drawn; the
    // caller's value is put back afterwards.
    angle->length = 2 * kPi * radius->length;
    drawPolarSpokes(chart, angle, anglePick, toPlotUnits(radius->length));
    angle->length = length;
    return 1;
}

int16_t drawPolarRadiusAxis(ChartAxis *radius, int32_t radiusPick, ChartDef *chart) {
    if (chart->angleUnit < 1 || chart->angleUnit > 4) return 1;
    const int16_t mirror = radius->farSideCopy;
    // The far-side copy is switched off for this one call and then restored, whereas scaleMode
    // stays at kAxisY after the return.
    radius->farSideCopy = 0;
    drawAxis(-1000, radius, static_cast<int16_t>(radiusPick), chart, 0);
    radius->farSideCopy = mirror;
    radius->scaleMode = kAxisY;
    return 1;
}

void drawPolarAxes(ChartAxis *radius, int32_t radiusPick, ChartAxis *angle, int32_t anglePick, ChartDef *chart) {
    drawPolarAngleAxis(radius, angle, anglePick, chart);
    drawPolarRadiusAxis(radius, radiusPick, chart);
    sceneSetPickId(anglePick, 0);
    sceneSetPen(static_cast<int16_t>(angle->lineStyleA.width / 6), angle->lineStyleA.type);
    sceneAddCircleD(radius->placement[0], radius->placement[1], 0.0, radius->length);
}
