/*
 * Lays out and records the names under a category axis, and measures names and value labels for
 * callers that must reserve room or choose an angle. drawCategoryLabels first finds the widest
 * name, turns it upright if it overflows a slot, then thins the labels if it still does; only then
 * does it write names, store tick positions, draw ticks and grid lines from them, and add the
 * title. Extents depend on the font last set on the chart, so each measurement must follow the
 * matching setChartFont call.
 */
#include "app/plot/catlabels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/plot/chartids.h"
#include "app/plot/axisdraw.h"
#include "app/plot/chartscene.h"
#include "app/plot/charttext.h"
#include "app/plot/plothelp.h"
#include "app/plot/scenewrite.h"
#include "layer/core/vyrnum.h"

namespace {

constexpr double kCmPerPoint = 0.0351;
constexpr double kClipSlack = 0.01;
// More slots than this along one axis come from a corrupt range.
constexpr int32_t kMaxSlots = 32768;

// One view of two sources of names, line labels or a list of column names. It only points at them,
// so both must outlive it. Categories count from 1 and entry 0 is not a name.
struct Categories {
    const std::vector<std::string> *names;  // null: the line labels
    const ChartDef *chart;
    int32_t count;

    std::string name(int32_t i) const {
        const std::vector<std::string> &list = names ? *names : chart->data.rowLabels;
        if (i < 1 || static_cast<size_t>(i) >= list.size()) return {};
        const std::string &n = list[static_cast<size_t>(i)];
        return n.size() > kCategoryNameMax ? n.substr(0, kCategoryNameMax) : n;
    }
};

Categories categoriesOf(const ChartDef *chart, const std::vector<std::string> *names) {
    Categories c{names, chart, names ? chart->data.columnCount : chart->data.rowCount};
    // The list also holds the unused entry 0, hence one less than its size; an empty list gives -1
    // and so no categories.
    if (names) c.count = std::min<int32_t>(c.count, static_cast<int32_t>(names->size()) - 1);
    return c;
}

// trunc() of an axis end as a category number, kept within int range.
int32_t categoryNumber(double v) {
    // Both tests are written negated so that NaN ends in the first branch instead of reaching the
    // cast.
    if (!(v > -2e9)) return -2000000000;
    if (!(v < 2e9)) return 2000000000;
    return static_cast<int32_t>(std::trunc(v));
}

void measure(const ChartDef *chart, const std::string &text, double *w, double *h) {
    *w = *h = 0.0;
    chartTextExtent(chart, text.c_str(), w, h);
}

// The categories of the X range that have a name, first and last.
void namedRange(const ChartAxis &x, const Categories &c, int32_t *first, int32_t *last) {
    // The ends are sorted because a reversed axis has its minimum above its maximum. When the
    // range and the names do not overlap, first ends up above last and the callers' loops do
    // nothing.
    const double lo = std::min(x.minimum, x.maximum), hi = std::max(x.minimum, x.maximum);
    *first = std::max(categoryNumber(lo), int32_t{1});
    *last = std::min(categoryNumber(hi), c.count);
}

}  // namespace

void sceneAddTextAtD(ChartDef *chart, double x, double y, double z, const char *text) {
    // snprintf cuts what exceeds the buffer; a null text is recorded as an empty one.
    char buffer[kCategoryNameMax + 1];
    std::snprintf(buffer, sizeof buffer, "%s", text ? text : "");
    sceneAddTextD(chart, x, y, z, buffer);
}

// Measures first and draws second, with the same numbers, so a call with draw 0 returns the room
// that the drawing call will take. Either way the chart's font is left at the label font with the
// chosen angle. The pick id set by the caller names the axis element and is used for everything
// recorded here.
double drawCategoryLabels(double x0, double length, double y, ChartDef *chart, const std::vector<std::string> *names,
                          int16_t draw, int16_t threeD, double clipLow, double clipHigh, double titleEnd) {
    ChartAxis &X = chart->axis(kAxisX);
    const ChartAxis &Y = chart->axis(kAxisY);
    clipLow -= kClipSlack;
    clipHigh += kClipSlack;
    const Categories cats = categoriesOf(chart, names);
    const double lo = std::min(X.minimum, X.maximum), hi = std::max(X.minimum, X.maximum);
    // Width of one slot: a range of 1 to 6 on a 10 cm axis gives 2 cm. A range without extent
    // gives 0 and takes the single-category branch.
    const double u = std::fabs(hi - lo) < 1e-300 ? 0.0 : X.length / (hi - lo);
    // A reversed axis still fills its slots from x0 onwards, but counts the categories down.
    const int32_t dir = X.maximum > X.minimum ? 1 : -1;
    const double gap = X.labelDistance;
    double t = std::fabs(X.tickLength);
    // Ticks that point up from a flat axis take no room below it.
    if (!threeD && X.ticksPositive && X.tickLength >= 0) t = 0.0;
    if (threeD && X.wallBox) t = std::max(X.tickLength, X.wallThickness);
    setChartFont(chart, X.labelFont, X.labelFontSize, 0);

    if (u == 0.0 || !std::isfinite(u)) {
        // One category: its name centred under the axis.
        double w, h;
        const std::string first = cats.name(1);
        measure(chart, first, &w, &h);
        if (draw) {
            sceneSetTextFont(chart, X.labelFont, X.labelFontSize, 0);
            sceneAddTextAtD(chart, x0 + length / 2 - w / 2, y - gap - t - h, 0, first.c_str());
        }
        return -2 * gap - t - h;
    }

    double s = 0.0, unused = 0.0;
    measure(chart, "i", &s, &unused);
    s /= 2;
    int32_t first = 0, last = 0;
    namedRange(X, cats, &first, &last);
    int32_t widest = 1;
    double widestWidth = 0.0;
    // Only the widest name decides angle and thinning, so the loop below measures just that one
    // again.
    for (int32_t i = first; i <= last; ++i) {
        double w, h;
        measure(chart, cats.name(i), &w, &h);
        if (w > widestWidth) {
            widestWidth = w;
            widest = i;
        }
    }
    if (!(widestWidth > 0.0)) t = 0.0;

    int16_t angle = 0;
    double need = 0.0, h = 0.0;
    // At most two passes. The first measures the name lying flat and, if it overflows the slot,
    // turns the font; the second measures it upright and ends whatever the result. h then belongs
    // to the chosen angle.
    for (;;) {
        double w;
        measure(chart, cats.name(widest), &w, &h);
        need = w < 0.1 ? X.labelFontSize * kCmPerPoint : w + s;
        const bool last900 = angle == 900;
        if (angle == 0 && need > u) angle = 900;
        setChartFont(chart, X.labelFont, X.labelFontSize, angle);
        if (last900 || need <= u) break;
    }
    // If even upright names are too wide, only every k-th is kept: a need of 0.45 cm in slots of
    // 0.2 cm gives 3. The cap keeps the cast within 32 bits.
    const double k = angle == 900 && need > u ? std::min(std::ceil(need / u), 2e9) : 1.0;
    const int32_t every = std::max<int32_t>(static_cast<int32_t>(k), 1);
    if (draw) sceneSetTextFont(chart, X.labelFont, X.labelFontSize, angle);
    // A negative tick length means ticks centred on the axis line, so only half of each hangs
    // below it.
    double off = !threeD && X.tickLength < 0 ? -2 * gap - t / 2 - s : -2 * gap - t - s;
    off -= h;
    // Measuring ends here, before pens, pick ids or tick positions are touched.
    if (!draw) return off;

    const int16_t savedWidth = sceneState.penWidth;
    const int32_t element = sceneState.pickId, link = sceneState.linkId;
    auto axisPen = [&] { sceneSetPen(static_cast<int16_t>(X.lineStyleA.width / 6), X.lineStyleA.type); };
    axisPen();
    sceneSetPickId(element, 0);
    const double hang = y - gap - s / 2 - t;
    // Upright names with labelOption 2 have their tops aligned just below the ticks. Otherwise the
    // names share one lower line, placed deep enough for the height h of the widest name.
    const double labelLine = angle == 900 && X.labelOption == 2 ? hang : y + off + gap + s / 2;
    const int32_t firstCategory = categoryNumber(X.minimum);
    auto named = [&](int32_t i) {
        // Thinning goes by category number and not by slot, so with every at 3 the names 3, 6 and
        // 9 stay wherever the range starts.
        return i >= 1 && i >= categoryNumber(lo) && i <= cats.count && i <= categoryNumber(hi) && i % every == 0;
    };
    // The slack of 0.1 cm keeps rounding from losing the slot that starts right at the axis end,
    // whose start is the closing tick.
    const double end = x0 + length + 0.1;
    for (int32_t j = 0; j < kMaxSlots && x0 + j * u <= end; ++j) {
        const double c = x0 + (j + 0.5) * u;
        const int64_t i64 = static_cast<int64_t>(firstCategory) + static_cast<int64_t>(j) * dir;
        const int32_t i = static_cast<int32_t>(std::clamp<int64_t>(i64, -2000000000, 2000000000));
        if (c < clipLow || c > clipHigh || !named(i)) continue;
        const std::string name = cats.name(i);
        double w, th;
        measure(chart, name, &w, &th);
        if (angle == 0) sceneAddTextAtD(chart, c - w / 2, labelLine, 0, name.c_str());
        else if (X.labelOption == 2) sceneAddTextAtD(chart, c + w / 2, labelLine - th, 0, name.c_str());
        else sceneAddTextAtD(chart, c + w / 2, labelLine, 0, name.c_str());
    }

    // Positions are stored relative to x0 and read back by the drawing loop below; old ones must
    // go first, as the new count may be smaller.
    clearTickPos(&X);
    sceneSetPickId(element, 0);
    int32_t ticks = 0;
    for (int32_t j = 0; j < kMaxSlots && x0 + j * u <= end; ++j) {
        const double start = x0 + j * u, c = start + u / 2;
        // With all names shown the ticks separate the slots. Once thinned, a tick marks the centre
        // of each slot whose category is a multiple of every, and also that of the first slot.
        if (every == 1) {
            if (start >= clipLow && start <= clipHigh) setTickPos(&X, ticks++, start - x0);
            continue;
        }
        const int64_t i = static_cast<int64_t>(firstCategory) + static_cast<int64_t>(j) * dir;
        if ((j == 0 || i % every == 0) && c >= clipLow && c <= clipHigh) setTickPos(&X, ticks++, c - x0);
    }
    const double tl = std::fabs(X.tickLength);
    // yt is the upper end of the tick, which runs down from there by tl: below the line by
    // default, across it for a negative length, above it with ticksPositive.
    double yt = y;
    if (!threeD) {
        if (X.tickLength < 0) yt = y + tl / 2;
        else if (X.ticksPositive) yt = y + tl;
    }
    sceneSetLinkId(link);
    axisPen();
    for (int32_t p = 0; p < X.tickCount(); ++p) {
        const double x = x0 + getTickPos(&X, p);
        sceneAddLineD(x, yt, 0, x, yt - tl, 0);
        if (!X.gridLines) continue;
        // Grid lines are recorded without the link and as a separate part of the axis, so that
        // they can be picked apart from the ticks. Pick id, pen and link are set back before the
        // next tick.
        sceneSetLinkId(0);
        sceneSetPickId(element, kPickPart);
        sceneSetPen(X.lineStyleB.width, X.lineStyleB.type);
        // On a flat chart the grid line climbs the height of the Y axis; in 3D it runs along the
        // floor in depth.
        if (!threeD) sceneAddLineD(x, y, 0, x, y + Y.length, 0);
        else sceneAddLineD(x, y, X.placement[2], x, y, X.scaleExtra[2]);
        sceneSetPickId(element, 0);
        axisPen();
        sceneSetLinkId(link);
    }
    sceneSetLinkId(0);
    sceneSetPen(savedWidth, X.lineStyleA.type);

    if (X.titleText && !X.titleText->empty()) {
        addPickEntry(element, kPickAxisTitle, 4, kElementChart);
        sceneSetPickId(element, kPickAxisTitle);
        // The title is laid out from the first Y axis to titleEnd, not over x0 and length.
        drawXAxisTitle(0, &X, 0.0, Y.placement[0], labelLine, titleEnd - Y.placement[0], chart, threeD);
        sceneSetPickId(element, 0);
    }
    return off;
}

double maxCategoryLabelWidth(double available, int16_t *size, ChartDef *chart,
                             const std::vector<std::string> *names) {
    if (chart->kindOption) return 0.0;
    const ChartAxis &X = chart->axis(kAxisX);
    const Categories cats = categoriesOf(chart, names);
    // With 0.5 cm available a 14 point font shrinks to 11, as 11 * 0.0351 is 0.386 and 12 would
    // exceed 0.4. The result can reach 0 when there is hardly any room.
    int16_t n = X.labelFontSize;
    while (n > 0 && n * kCmPerPoint > available - 0.1) --n;
    setChartFont(chart, X.labelFont, n, 0);
    *size = n;
    int32_t first = 0, last = 0;
    namedRange(X, cats, &first, &last);
    double widest = 0.0;
    for (int32_t i = first; i <= last; ++i) {
        double w, h;
        measure(chart, cats.name(i), &w, &h);
        widest = std::max(widest, w);
    }
    return widest;
}

void measureValueLabels(double available, int16_t *angle, ChartDef *chart, int32_t first, int32_t last) {
    // The order of these exits matters: without value labels angle stays untouched, while with
    // kindOption set it has already become 0.
    if (chart->valueLabelStyle <= 0) return;
    *angle = 0;
    if (chart->kindOption) return;
    const ChartData &d = chart->data;
    if (first > last) std::swap(first, last);
    first = std::max(first, int32_t{1});
    last = std::min(last, d.rowCount);
    setChartFont(chart, chart->chartFont, chart->chartFontSize, 0);
    if (chart->valueLabelStyle == 2) {
        std::string longest;
        for (int32_t i = first; i <= last; ++i) {
            if (static_cast<size_t>(i) >= d.rowLabels.size()) break;
            // The candidate is the name with the most characters, and only that one is measured.
            if (d.rowLabels[static_cast<size_t>(i)].size() > longest.size()) longest = d.rowLabels[static_cast<size_t>(i)];
        }
        double w, h;
        measure(chart, longest, &w, &h);
        if (w > available) *angle = 900;
        return;
    }
    const bool left = chart->axis(kAxisY).scaleMode != 0, right = chart->axis(kAxisY2).scaleMode != 0;
    // Carried across the columns: a column is measured only if it has a longer text than those
    // before it, which have already fitted.
    size_t record = 0;
    for (int32_t c = 1; c <= d.columnCount; ++c) {
        const int16_t role = d.role(c);
        // Only columns drawn against a Y axis that is switched on count.
        if (!((role == kRoleY && left) || (role == kRoleY2 && right))) continue;
        std::string longest;
        for (int32_t i = first; i <= last; ++i) {
            const double v = d.at(i, c);
            if (v == kChartMissing) continue;
            char text[kChartNumberSize];
            vyrRealToStr(text, sizeof text, v, chart->valueDecimals, chart->labelFormat == 0 ? 1 : 0,
                         chart->valueLabelMode ? 1 : 0);
            const size_t n = std::strlen(text);
            if (n > record) {
                record = n;
                longest = text;
            }
        }
        if (longest.empty()) continue;
        double w, h;
        measure(chart, longest, &w, &h);
        if (w > available) {
            *angle = 900;
            return;
        }
    }
}
