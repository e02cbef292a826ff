/*
 * Places a pie's texts: names beside it, with values if wanted, and numbers on the slices.
 * drawPieLabels brings the middle angles into 0 to 360 and has spread go through the four
 * quarters, which stores a labelZ per slice so that neighbours keep their distance. It then reads
 * labelZ back to draw the texts and the lines leading to them. The passes hand a running limit
 * from one to the next, so their order matters.
 */
#include "app/render2d/pielabels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "app/plot/chartscene.h"
#include "app/plot/charttext.h"
#include "app/plot/plothelp.h"
#include "app/plot/scenewrite.h"
#include "layer/core/vyrmem.h"
#include "layer/core/vyrnum.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Seen almost edge-on, labels would be spaced by many times their height;
// this many glyph heights is as far as two neighbours are ever pushed apart.
constexpr int32_t kMaxSpacingGlyphs = 8;

// The tests are negated so that a NaN ends at the limit instead of reaching the cast, which is
// undefined for it and for values out of range.
int16_t clampPlot(double v) {
    if (!(v < kPlotLimit)) return kPlotLimit;
    if (!(v > -kPlotLimit)) return -kPlotLimit;
    return static_cast<int16_t>(v);
}

bool inRange(double v, double a, double b) { return (a <= v && v <= b) || (b <= v && v <= a); }

// Walks the slices between from and to, starting nearest to from, and pushes each label at least
// spacing past the one before, within the plot. With minus set they move towards lower z: after
// -1000 and with spacing 300, a wanted -1100 becomes -1300. An empty range returns 0 and leaves
// limit alone.
int16_t spread(const ChartDef *chart, PieSlice *slices, int32_t count, int16_t zOffset, int16_t direction,
               double from, double to, int32_t spacing, int32_t *limit, bool minus) {
    const int32_t step = from > to ? -direction : direction;
    int32_t i = firstSliceInRange(slices, from, to, count);
    if (i < 0) return 0;
    const int16_t placement = chart->flagWord2;
    const double factor = placement >= 4 ? chart->symbolSize : (chart->symbolSize + 1) / 2;
    int32_t last = *limit;
    for (int32_t visited = 0; visited < count && inRange(slices[i].middleAngle, from, to); ++visited) {
        const double R = slices[i].radius;
        // 32 bits while spreading, the stored height clamped to the plot.
        int32_t z = toPlotUnits(-R * std::sin(vyrDegToRad(slices[i].middleAngle)) * factor) + zOffset;
        if (minus && z > last - spacing) z = last - spacing;
        if (!minus && z < last + spacing) z = last + spacing;
        z = std::clamp<int32_t>(z, -kPlotLimit, kPlotLimit);
        // Hands back the first height, not the last: the adjoining quarter starts next to it and
        // spreads the other way.
        if (visited == 0) *limit = z;
        slices[i].labelZ = static_cast<int16_t>(z);
        last = z;
        i = stepWrapped(1, count, i, step);
    }
    return 1;
}

}  // namespace

// A tilted view shortens distances along z, so flatter views need more spacing. For kh = 200 it is
// 300 at 90 degrees and 600 at 30; below about 15 degrees the cap of 8 glyph heights, 1600,
// applies.
int32_t pieLabelSpacing(int16_t kh, double elevation) {
    const double s = std::sin(vyrDegToRad(elevation));
    if (!(s > 0.0)) return kh + kh / 2;
    const double spacing = kh + vyrRound((kh / 2.0) / (s * s));
    return static_cast<int32_t>(std::min<double>(spacing, double{kMaxSpacingGlyphs} * kh));
}

// The order of a and b gives the direction: the smallest middle angle when a < b, otherwise the
// largest. Of equal angles the higher index wins; -1 means none.
int32_t firstSliceInRange(const PieSlice *slices, double a, double b, int32_t count) {
    int32_t found = -1;
    for (int32_t i = 1; i <= count; ++i) {
        const double m = slices[i].middleAngle;
        if (!inRange(m, a, b)) continue;
        if (found < 0 || (a < b ? m <= slices[found].middleAngle : m >= slices[found].middleAngle)) found = i;
    }
    return found;
}

int32_t stepWrapped(int32_t low, int32_t high, int32_t index, int32_t step) {
    index += step;
    if (index > high) index = low;
    if (index < low) index = high;
    return index;
}

// Also extends past the second point: from (0, 0) through (100, -200), z = -300 gives 150. A line
// of constant z gives x1.
double xOnRayAtZ(double x1, double z1, double x2, double z2, double z) {
    if (z1 == z2) return x1;
    return x1 + (x2 - x1) * (z - z1) / (z2 - z1);
}

int16_t intersectLines(int16_t *x, int16_t *z, double x1, double z1, double x2, double z2, double x3, double z3,
                       double x4, double z4) {
    const bool v1 = x1 == x2, v2 = x3 == x4;
    // A vertical line has no slope, so its x is taken over and z is computed on the other line.
    // Parallel lines return 0 with the outputs unwritten.
    if (v1 && v2) return 0;
    double X, Z;
    if (v1 || v2) {
        X = v1 ? x1 : x3;
        const double ax = v1 ? x3 : x1, az = v1 ? z3 : z1, bx = v1 ? x4 : x2, bz = v1 ? z4 : z2;
        Z = az + (bz - az) * (X - ax) / (bx - ax);
    } else {
        const double m1 = (z2 - z1) / (x2 - x1), m2 = (z4 - z3) / (x4 - x3);
        if (m1 == m2) return 0;
        X = (z3 - z1 + m1 * x1 - m2 * x3) / (m1 - m2);
        Z = z1 + m1 * (X - x1);
    }
    *x = clampPlot(std::round(X));
    *z = clampPlot(std::round(Z));
    return 1;
}

std::string formatSliceLabel(const ChartDef *chart, int16_t withValue, int16_t withPercent, const PieSlice &slice) {
    std::string text = slice.label;
    if (withValue) {
        char number[kChartNumberSize];
        vyrRealToStr(number, sizeof number, slice.value, std::max<int16_t>(chart->valueDecimals, 0),
                     chart->labelFormat ? 0 : 1, 0);
        text += " = ";
        text += number;
        if (withPercent) text += "%";
    }
    return text;
}

int16_t spreadLabelsMinusZ(const ChartDef *chart, PieSlice *slices, int32_t count, int16_t zOffset, int16_t direction,
                           double from, double to, int32_t spacing, int32_t *limit) {
    return spread(chart, slices, count, zOffset, direction, from, to, spacing, limit, true);
}

int16_t spreadLabelsPlusZ(const ChartDef *chart, PieSlice *slices, int32_t count, int16_t zOffset, int16_t direction,
                          double from, double to, int32_t spacing, int32_t *limit) {
    return spread(chart, slices, count, zOffset, direction, from, to, spacing, limit, false);
}

void drawPieLabels(ChartDef *chart, PieSlice *slices, int32_t count, int16_t columnMode, int16_t decimals,
                   int16_t centreX, int16_t centreZ) {
    if (count < 1) return;
    const int16_t placement = chart->flagWord2;
    const double alpha = chart->viewAngles[0];
    auto heightOf = [&](const PieSlice &s) { return toPlotUnits(columnMode ? s.topY : s.baseY); };
    if (placement >= 2) {
        sceneSetPen(5, 1);
        sceneSetFillPattern(255);
        sceneSetLineType(255);
        sceneSetFilled(0);
        sceneSetFillMode(1);
        sceneSetTextFont(chart, chart->chartFont, chart->chartFontSize, 0);
        const double R = slices[1].radius;
        int16_t kw = 0, kh = 0;
        chartTextExtentUnits(chart, "k", &kw, &kh);
        // The space between the pie's edge and the labels must hold one glyph. With R = 5 and kw =
        // 150, which is 0.25 cm, symbolSize is raised to at least 1.05, and the chart keeps it.
        if (R > 0.0 && kw > toPlotUnits((chart->symbolSize - 1) * R)) chart->symbolSize = (kw / 600.0 + R) / R;
        const double f = chart->symbolSize;
        for (int32_t i = 1; i <= count; ++i) {
            double m = slices[i].middleAngle;
            // The layout may leave angles below 0 or above 360, but the quarters below cover a
            // single turn: -90 becomes 270 and 405 becomes 45.
            if (chart->direction == -1) m += 360;
            slices[i].middleAngle = std::fmod(m, 360.0);
            if (slices[i].middleAngle < 0) slices[i].middleAngle += 360;
        }
        const double sa = std::sin(vyrDegToRad(alpha)), ca = std::cos(vyrDegToRad(alpha));
        // Half the glyph height, divided between y and z by the tilt, centres a text on its line;
        // at 90 degrees all of it goes to z.
        const int16_t dy = static_cast<int16_t>(ca * kh / 2), dz = static_cast<int16_t>(sa * kh / 2);
        const int32_t s = pieLabelSpacing(kh, alpha);
        const int16_t d = chart->direction == -1 ? -1 : 1;
        // Right side first, then the left. The quarter towards lower z starts with a limit too far
        // away to push its first label; the quarter towards higher z continues from that label's
        // height. If the former is empty, the opposite limit leaves the latter free.
        int32_t limit = kPlotLimit;
        if (!spreadLabelsMinusZ(chart, slices, count, centreZ, d, 0, 89.9999, s, &limit)) limit = -kPlotLimit;
        spreadLabelsPlusZ(chart, slices, count, centreZ, d, 359.9999, 270, s, &limit);
        limit = kPlotLimit;
        if (!spreadLabelsMinusZ(chart, slices, count, centreZ, d, 179.9999, 90, s, &limit)) limit = -kPlotLimit;
        spreadLabelsPlusZ(chart, slices, count, centreZ, d, 180, 269.9999, s, &limit);
        if (placement <= 3) {
            for (int32_t i = 1; i <= count; ++i) {
                const int32_t j = i == count ? 1 : i + 1;
                PieSlice &a = slices[d == -1 ? j : i], &b = slices[d == -1 ? i : j];
                const double mi = slices[i].middleAngle;
                // Neighbours on both sides of the vertical axis stand in different columns and may
                // share a height. They take the outer one: -3000 and -3200 both become -3200, and
                // at the bottom the larger z counts.
                if (mi <= 180 && inRange(a.middleAngle, 45, 90) && inRange(b.middleAngle, 90, 135))
                    a.labelZ = b.labelZ = std::min(a.labelZ, b.labelZ);
                else if (mi > 180 && inRange(a.middleAngle, 225, 270) && inRange(b.middleAngle, 270, 315))
                    a.labelZ = b.labelZ = std::max(a.labelZ, b.labelZ);
            }
        }
        const double Ru = R * kPlotUnitsPerCm;
        for (int32_t i = 1; i <= count; ++i) {
            const PieSlice &sl = slices[i];
            const double a = vyrDegToRad(sl.middleAngle);
            const double ex = Ru * std::cos(a), ez = -Ru * std::sin(a);
            const int16_t y = heightOf(sl);
            const std::string text = formatSliceLabel(chart, placement & 1, chart->percentValues, sl);
            int16_t w = 0, h = 0;
            chartTextExtentUnits(chart, text.c_str(), &w, &h);
            const double px = centreX + 1.05 * ex, pz = centreZ + 1.05 * ez;
            const double lz = sl.labelZ;
            if (placement <= 3) {
                // The line bends where the slice's ray reaches the label's height. At the centre's
                // own height that would be the centre itself, so the bend goes halfway between
                // edge and column.
                double lx = lz == centreZ ? centreX + (f + 1) / 2 * ex : xOnRayAtZ(centreX, centreZ, px, pz, lz);
                const bool left = a > kPi / 2 && a < 3 * kPi / 2;
                const double column = left ? centreX - f * Ru : centreX + f * Ru;
                if (!inRange(lx, centreX, column)) {
                    int16_t mx = 0, mz = 0;
                    if (intersectLines(&mx, &mz, px, pz, lx, lz, column, lz - 1, column, lz + 1)) lx = mx;
                }
                const double start = left ? column - kw - w : column + kw;
                sceneSetPickId(seriesElementId(i, 1), 0);
                sceneAddText(chart, clampPlot(start), clampPlot(y - dy), clampPlot(lz + dz), text.c_str());
                sceneSetPickId(seriesElementId(i, 0), 0);
                scenePolylinePoint(clampPlot(px), y, clampPlot(pz), 0);
                scenePolylinePoint(clampPlot(px), y, clampPlot(pz), 1);
                scenePolylinePoint(clampPlot(lx), y, clampPlot(lz), 1);
                scenePolylinePoint(clampPlot(column), y, clampPlot(lz), 1);
                scenePolylinePoint(0, 0, 0, 2);
            } else {
                const double tx = xOnRayAtZ(centreX, centreZ, centreX + f * ex, centreZ + f * ez, lz);
                double start = tx, endX = tx;
                // A text wide enough to reach back over the centre is centred on its point; others
                // extend away from the pie.
                if (std::fabs(tx - centreX) < w) {
                    start = tx - w / 2.0;
                } else if (tx < centreX) {
                    start = tx - w;
                }
                sceneSetPickId(seriesElementId(i, 1), 0);
                sceneAddText(chart, clampPlot(start), clampPlot(y - dy), clampPlot(lz + dz), text.c_str());
                int16_t mx = 0, mz = 0;
                // A circle of the text's height round the label's point cuts the line short,
                // leaving room for the text. Without a crossing no line is drawn.
                if (circleLineIntersect(clampPlot(endX), clampPlot(lz), h, clampPlot(endX), clampPlot(lz),
                                        clampPlot(px), clampPlot(pz), &mx, &mz)) {
                    sceneSetPickId(seriesElementId(i, 0), 0);
                    sceneAddLine(clampPlot(px), y, clampPlot(pz), mx, y, mz);
                }
            }
        }
        sceneSetFilled(1);
    }
    // Independent of the placement above: the number stands on the slice itself, at the 0.8 of the
    // radius that storePieSlice keeps for this style.
    if (chart->valueLabelStyle == 1) {
        sceneSetTextFont(chart, chart->chartFont, chart->chartFontSize, 0);
        for (int32_t i = 1; i <= count; ++i) {
            const PieSlice &sl = slices[i];
            char number[kChartNumberSize + 2];
            vyrRealToStr(number, kChartNumberSize, sl.value, decimals, chart->labelFormat ? 0 : 1, 0);
            if (chart->percentValues) std::strcat(number, "%");
            int16_t w = 0, h = 0;
            chartTextExtentUnits(chart, number, &w, &h);
            if (columnMode) h = 0;
            const double a = vyrDegToRad(std::fmod(sl.middleAngle, 360.0));
            const double r = sl.valueLabelRadius * kPlotUnitsPerCm;
            const double x = centreX + r * std::cos(a), z = centreZ - r * std::sin(a);
            sceneSetPickId(seriesElementId(i, 0), 0);
            sceneAddText(chart, clampPlot(x - w / 2.0), clampPlot(heightOf(sl) - h / 2.0), clampPlot(z), number);
        }
    }
}
