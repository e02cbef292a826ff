/*
 * Turns the chart's titles into text objects of the drawing, each followed by its group object.
 * For each title a copy of the text has its macros expanded, is measured in the title's own font,
 * placed against the plot box and mapped to the page by titlePosition, which also stores the
 * result in the chart. Scene coordinates are computed in 32 bits and clamped before they become
 * 16-bit values. When the loop is done, the scene is moved right if a title would have begun too
 * far left.
 */
#include "app/plot/charttitles.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/plot/chartscene.h"
#include "app/plot/charttext.h"
#include "app/plot/scenedraw.h"
#include "app/plot/scenepass.h"
#include "app/drawing/drawcoord.h"

namespace {
constexpr int16_t kTitleLeftMost = 600;  // one centimetre in scene units
constexpr int16_t kTitleGap = 420;       // 0.7 cm between the plot and title 2
}  // namespace

void expandTitleMacros(std::string &text, const std::tm &now) {
    char date[32], time[32];
    std::snprintf(date, sizeof date, "%02i.%02i.%04i", now.tm_mday, now.tm_mon + 1, now.tm_year + 1900);
    std::snprintf(time, sizeof time, "%02i:%02i:%02i", now.tm_hour, now.tm_min, now.tm_sec);
    std::string out;
    out.reserve(text.size());
    // The scan runs over the source, so inserted text is not expanded again. A macro may overshoot
    // the limit: 254 characters plus a date make 264, which the resize below cuts back.
    for (size_t i = 0; i < text.size() && out.size() < kTitleExpandedMax;) {
        // Near the end compare sees fewer than five characters and doesn't match, so a cut-off
        // macro is copied as it stands.
        if (text.compare(i, 5, "#DATE") == 0) {
            out += date;
            i += 5;
        } else if (text.compare(i, 5, "#TIME") == 0) {
            out += time;
            i += 5;
        } else {
            out += text[i++];
        }
    }
    if (out.size() > kTitleExpandedMax) out.resize(kTitleExpandedMax);
    text = std::move(out);
}

void expandTitleMacros(std::string &text) {
    if (text.find('#') == std::string::npos) return;
    const std::time_t t = std::time(nullptr);
    std::tm now{};
    // localtime returns shared storage, hence the copy. If it fails, the zeroed fields stay and
    // the date prints as 00.01.1900.
    if (const std::tm *local = std::localtime(&t)) now = *local;
    expandTitleMacros(text, now);
}

void titlePosition(ChartDef *chart, const ChartDrawingTarget &target, int index, int16_t x, int16_t y,
                   int16_t *pageX, int16_t *pageY) {
    ChartPlace &place = chart->titlePositions[index];
    if (place.moved) {
        *pageX = worldToUnits(place.x);
        *pageY = worldToUnits(place.y);
        return;
    }
    const ChartPagePoint p = deviceToPage(target, std::max(x, kTitleLeftMost), y);
    *pageX = p.x;
    *pageY = p.y;
    // Rewritten on each call until moved is set; from then on the stored place is the source.
    place.x = unitsToWorld(p.x);
    place.y = unitsToWorld(p.y);
}

void makeElementGroup(ChartDrawingTarget &target, int32_t key, int32_t elementId, int32_t subId, int32_t parentId) {
    // The group object itself belongs to the parent, so this comes before createGroup. The value
    // stays set afterwards, and whoever creates the next object has to set its own.
    target.currentGroup = -parentId;
    target.createGroup(elementId, subId, -key);
}

void drawChartTitles(ChartDef *chart, ChartDrawingTarget &target, const int16_t box[4]) {
    ChartObjectAttrs &a = target.attrs;
    a.fillColour = a.lineColour = VyrRgb{0, 0, 0};
    a.textStyle = 0;
    a.alignH = 0;
    a.alignV = 4;
    a.mixMode = 2;
    a.textAngle = 0;
    const int32_t xMax = box[0], xMin = box[1], yMax = box[2], yMin = box[3];
    int32_t leftMost = kTitleLeftMost;
    int32_t y = kTitleGap + yMax;
    int16_t aboveHeight = 0;
    bool aboveDrawn = false;
    // Title 2 first: title 1 stands on it.
    static constexpr int kOrder[3] = {1, 0, 2};
    for (int index : kOrder) {
        const std::optional<std::string> &source = chart->titles[static_cast<size_t>(index)];
        // An empty title 2 leaves aboveDrawn false, so title 1 takes the place next to the plot.
        if (!source || source->empty()) continue;
        // Expanding a copy keeps the macros in the chart for the next drawing.
        std::string text = *source;
        expandTitleMacros(text);
        const ChartTextStyle &style = chart->titleStyle[index];
        setChartFont(chart, style.font, style.size, 0);
        int16_t w = 0, h = 0;
        chartTextExtentUnits(chart, text.c_str(), &w, &h);
        const int align = index == 2 ? chart->titleAlignBelow : chart->titleAlignAbove;
        // With xMin 1000, xMax 7000 and w 2000, x is 1000 at the left, 3000 centred and 5000 at
        // the right.
        int32_t x = align == 0 ? xMin : align == 1 ? xMin + (xMax - xMin) / 2 - w / 2 : xMax - w;
        if (index == 0 && aboveDrawn) y += static_cast<int32_t>(1.5 * aboveHeight);
        // Two text heights below the plot, but not under 600: yMin 2000 and h 300 give 1400.
        if (index == 2) y = yMin - 2 * h > kTitleLeftMost ? yMin - 2 * h : kTitleLeftMost;
        // Title 2 may overwrite the start value because it comes first in kOrder; later titles can
        // only lower it.
        leftMost = index == 1 ? x : std::min(leftMost, x);
        if (index == 1) {
            aboveDrawn = true;
            aboveHeight = h;
        }
        int16_t px = 0, py = 0;
        titlePosition(chart, target, index, static_cast<int16_t>(std::clamp<int32_t>(x, -32700, 32700)),
                      static_cast<int16_t>(std::clamp<int32_t>(y, -32700, 32700)), &px, &py);
        a.textColour = style.colour;
        a.textFace = chartTextFont.face;
        a.textSize = chartTextFont.size;
        const int32_t element = kElementTitleFirst + index;
        target.currentGroup = -element;
        target.createText({px, py}, text);
        makeElementGroup(target, element, element, 0, 0);
    }
    if (leftMost < kTitleLeftMost) {
        const int32_t shift = kTitleLeftMost - leftMost;
        // titlePosition has already raised the title's own x to 600, so the scene follows by the
        // same distance: leftMost 240 gives a shift of 360 units, passed as 0.6 cm.
        translateScene(static_cast<double>(shift) / kTitleLeftMost, 0.0, 0.0, 1, chartScene.count());
        sceneView.extents[0] = static_cast<int16_t>(std::min<int32_t>(sceneView.extents[0] + shift, 32767));
        sceneView.extents[1] = static_cast<int16_t>(std::min<int32_t>(sceneView.extents[1] + shift, 32767));
    }
}
