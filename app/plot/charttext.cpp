/*
 * Measures and formats chart texts in one shared font and places value labels in the scene. The
 * measuring code reads chartTextFont, so the font has to be set before a text is measured. Extents
 * start as whole units, 600 to the centimetre, are turned by the font angle, and go out as
 * centimetres or are converted back to units. The formatting functions write a number into the
 * caller's buffer and measure that same string. drawValueLabel picks a number or a label text,
 * measures it, shifts it by its placement and adds it to the scene unless a limit rules it out.
 */
#include "app/plot/charttext.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "app/drawing/objgeom.h"
#include "app/plot/plothelp.h"
#include "app/plot/scenewrite.h"
#include "layer/core/vyrmem.h"
#include "layer/core/vyrnum.h"
#include "layer/graphics/vyrfont.h"

ChartFont chartTextFont;

namespace {
constexpr int kRunSource = 127;

int16_t boundedDecimals(int16_t d) { return d < 0 ? 0 : d > kChartMaxDecimals ? kChartMaxDecimals : d; }

// Width, height and descent of an unrotated text in page units.
void unrotatedExtent(const char *text, double *w, double *h, double *descent) {
    int32_t width = 0, m[4];
    measureTextUnits(chartTextFont.face, chartTextFont.size, text, &width, nullptr, nullptr, m);
    *w = width;
    *h = m[2] + m[3];
    *descent = m[3];
}
}  // namespace

void setChartFont(ChartDef *chart, int16_t face, int16_t size, int16_t angle) {
    (void)chart;
    chartTextFont.face = face;
    // Sizes below 3 are raised to 3, so code that needs the size in effect must read it back from
    // chartTextFont.
    chartTextFont.size = size > 3 ? size : 3;
    chartTextFont.angle = angle;
}

void chartTextMetrics(const ChartDef *chart, double *width, double *height, double *descent, const char *text) {
    (void)chart;
    double w, h, d;
    unrotatedExtent(text, &w, &h, &d);
    // The angle counts tenths of a degree: 900 is a quarter turn.
    const double a = chartTextFont.angle * 3.14159265358979323846 / 1800.0;
    const double c = std::fabs(std::cos(a)), s = std::fabs(std::sin(a));
    // Bounding box of the turned text; the absolute sine and cosine keep it positive in every
    // quadrant. At angle 900 a text of 600 by 200 units gives 200 by 600, that is 0.333 cm by 1
    // cm.
    const double rw = w * c + h * s, rh = w * s + h * c;
    if (width) *width = vyrRound(rw) / 600.0;
    if (height) *height = vyrRound(rh) / 600.0;
    // The descent stays that of the unrotated text.
    if (descent) *descent = vyrRound(d) / 600.0;
}

void chartTextExtent(const ChartDef *chart, const char *text, double *width, double *height) {
    chartTextMetrics(chart, width, height, nullptr, text);
}

void chartTextExtentUnits(const ChartDef *chart, const char *text, int16_t *width, int16_t *height) {
    double w = 0.0, h = 0.0;
    chartTextMetrics(chart, &w, &h, nullptr, text);
    // The centimetres came from whole units; rounding again keeps the cast from cutting a result
    // such as 199.9999 down to 199.
    if (width) *width = static_cast<int16_t>(vyrRound(w * 600.0));
    if (height) *height = static_cast<int16_t>(vyrRound(h * 600.0));
}

void markRun(char *destination, const char *source, char mark) {
    // Two characters are written for each one read, so the buffers must not overlap. "ab" with '^'
    // becomes "^a^b", and an empty source an empty string.
    char *d = destination;
    for (const char *s = source; *s; ++s) {
        *d++ = mark;
        *d++ = *s;
    }
    *d = 0;
}

void superscriptRun(char *destination, const char *source) { markRun(destination, source, '^'); }
void subscriptRun(char *destination, const char *source) { markRun(destination, source, '_'); }

namespace {
void appendRun(char *text, const char *source, char mark) {
    char src[kRunSource + 1];
    std::strncpy(src, source, kRunSource);
    // strncpy writes no terminator when the source has 127 characters or more.
    src[kRunSource] = 0;
    // 127 source characters become 254 marked ones plus the terminator, which fits these 256
    // bytes.
    char run[2 * kRunSource + 2];
    markRun(run, src, mark);
    std::strcat(text, run);
}
}  // namespace

void superscriptText(char *text, const char *source) { appendRun(text, source, '^'); }
void subscriptText(char *text, const char *source) { appendRun(text, source, '_'); }

void formatValueExtent(const ChartDef *chart, double value, char *buffer, double *width, double *height,
                       int16_t decimals, int16_t decimalPoint, int16_t exponentForm) {
    vyrRealToStr(buffer, kChartNumberSize, value, boundedDecimals(decimals), decimalPoint ? 0 : 1, exponentForm);
    chartTextExtent(chart, buffer, width, height);
}

void formatAxisValueExtent(const ChartDef *chart, double value, char *buffer, double *width, double *height,
                           int16_t decimals, const ChartAxis *axis) {
    formatValueExtent(chart, value, buffer, width, height, decimals, axis->decimalPoint, axis->exponentLabels);
}

void formatValueUnits(const ChartDef *chart, double value, char *buffer, int16_t *width, int16_t *height,
                      int16_t decimals, const ChartAxis *axis) {
    double w = 0.0, h = 0.0;
    formatAxisValueExtent(chart, value, buffer, &w, &h, decimals, axis);
    if (width) *width = toPlotUnits(w);
    if (height) *height = toPlotUnits(h);
}

int16_t countDecimals(double value) {
    if (value == 0.0 || !std::isfinite(value)) return 0;
    // Only the fraction is printed, so the digits before the point don't matter and the text
    // starts with one digit and the point.
    const double f = std::fabs(std::fmod(value, 1.0));
    if (f == 0.0) return 0;
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer - 1, f, std::chars_format::fixed, 12);
    std::string s(buffer, r.ptr);
    while (!s.empty() && s.back() == '0') s.pop_back();
    // The two characters taken off are that digit and the point: 0.25 prints as 0.250000000000, is
    // stripped to "0.25" and gives 2. A fraction that rounds to zero at 12 places leaves "0." and
    // gives 0.
    const int n = static_cast<int>(s.size()) - 2;
    return static_cast<int16_t>(n < 0 ? 0 : n);
}

void drawValueLabel(double x, double y, double z, double low, double high, double value, int16_t angle,
                    int16_t placement, double room, int32_t index, const char *const *labels, ChartDef *chart) {
    if (chart->valueLabelStyle <= 0 || chart->valueDecimals <= -1) return;
    // Without room, a point on or beyond either limit gets no label.
    if (room == 0.0 && (y <= low || y >= high)) return;
    int32_t X = toPlotUnits(x), Y = toPlotUnits(y);
    const int16_t Z = toPlotUnits(z), R = toPlotUnits(room), L = toPlotUnits(low), H = toPlotUnits(high);
    // An empty or reversed range switches the final limit test off.
    bool clipping = L < H;
    sceneSetTextFont(chart, chart->chartFont, chart->chartFontSize, angle);
    // Gap between the label and its point: font size 10 gives 0.1755 cm.
    const int32_t g = toPlotUnits(chart->chartFontSize * 0.0351 / 2);
    char text[kChartNumberSize];
    if (chart->valueLabelStyle == 1) {
        // The negated comparison is also true for NaN, so neither a missing value nor NaN is
        // printed.
        if (!(value < kChartMissing) || std::isnan(value)) return;
        vyrRealToStr(text, sizeof text, value, boundedDecimals(chart->valueDecimals), chart->labelFormat == 0 ? 1 : 0,
                     chart->valueLabelMode);
    } else {
        // Only a negative index is caught here; the caller keeps it below the length of the table.
        if (!labels || index < 0 || !labels[index]) return;
        std::strncpy(text, labels[index], sizeof text - 1);
        text[sizeof text - 1] = 0;
    }
    int16_t w16 = 0, h16 = 0;
    chartTextExtentUnits(chart, text, &w16, &h16);
    const int32_t w = w16, h = h16;
    if (chart->kindOption) {
        X += h / 2;
        // In this branch the text width, with a gap at both ends, has to fit into the room R; the
        // other branch uses the height.
        const int32_t s = w + 2 * g;
        switch (placement) {
            // With w 300 and g 50, s is 400: a room of 500 moves the label up by 50, a room of 300
            // by 350, past the room.
            case 1: Y += s <= R ? g : R + g; break;
            case 2:
            case 3:
                if (s <= R) Y += g;
                else if (Y - g < L) return;
                else {
                    // The label now goes below its point and may cross the lower limit, so the
                    // limit test must not drop it.
                    clipping = false;
                    Y -= s - g;
                }
                break;
            case 4:
                if (s <= R) Y -= s - g;
                else Y += g;
                break;
            default:
                // A room of 0 counts as unlimited here; otherwise a label that doesn't fit is left
                // out.
                if (R != 0 && s > R) return;
                Y -= (s - 2 * g) / 2;
        }
    } else {
        const int32_t s = h + 2 * g;
        switch (placement) {
            case 1:
                if (s <= R) Y -= s - g;
                else Y += g;
                break;
            case 2:
                if (s <= R) Y += g;
                else if (Y - g < L) return;
                else {
                    clipping = false;
                    Y -= s - g;
                }
                break;
            case 0:
                if (R != 0) {
                    if (s > R) return;
                    Y -= (s - 2 * g) / 2;
                } else {
                    Y += g;
                }
                break;
            default: break;
        }
        if (angle == 900) X += w / 2;
        else X -= w / 2;
    }
    if (clipping && !((chart->angleUnit == 0 ? L < Y : true) && Y < H)) return;
    // A coordinate out of range is pulled to the limit and reported through chartCoordOverflow,
    // which is set here but not cleared.
    auto clamp = [](int32_t v) {
        if (v > kPlotLimit || v < -kPlotLimit) chartCoordOverflow = 1;
        return static_cast<int16_t>(v > kPlotLimit ? kPlotLimit : v < -kPlotLimit ? -kPlotLimit : v);
    };
    sceneAddText(chart, clamp(X), clamp(Y), Z, text);
}
