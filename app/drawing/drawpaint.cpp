// Painting of drawing windows.
#include "app/drawing/drawpaint.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "app/drawing/docwindow.h"
#include "app/drawing/drawcoord.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/drawobjects.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrmem.h"
#include "layer/core/vyrrect.h"
#include "layer/core/vyrwin.h"
#include "layer/core/vyrwps.h"
#include "layer/graphics/vyrfont.h"
#include "layer/graphics/vyrtext.h"
#include "layer/graphics/vyrvgc.h"

namespace {
constexpr VyrRgb4 kGrey{0xDE, 0xDE, 0xDE, 0};
constexpr VyrRgb4 kShadow{120, 120, 120, 0};
constexpr VyrRgb4 kHighlight{0xFF, 0xFF, 0xFF, 0};
// Must equal kRulerSize in drawview.cpp: toggleRulers moves the work area by that many pixels, and
// drawRulers puts its strips into the space this opens.
constexpr int16_t kRuler = 24;
// Both the most dots sent in one call and the length of the offsets table that drawGrid fills for
// gridDots.
constexpr int kGridBatch = 1023;

// Saturates instead of wrapping: 40000 becomes 32767, so a far-off coordinate stays on its own
// side of the window.
int16_t clamp16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767)); }

// vyrRectIntersect puts its result into its second argument, hence the copy. When nothing
// overlaps, out is left as it was.
bool meet(const VyrRect &a, const VyrRect &b, VyrRect *out) {
    VyrRect c = b;
    if (!vyrRectIntersect(&a, &c)) return false;
    *out = c;
    return true;
}

// A pixel rectangle filled on the frame context (world units are pixels there).
void fillPixels(VyrVgc *v, const VyrRect &r, VyrRgb4 colour) {
    // Leaves its own clip, mix and fill on the context, so callers keep the state around it and
    // set the clip again before drawing anything else.
    if (r.w <= 0 || r.h <= 0) return;
    VyrRect clip = r;
    vyrVgcSetClip(v, &clip);
    v->mix = kVyrMixReplace;
    v->fill = vyrFillWhite;
    v->fill.rgb = colour;
    // Box corners are inclusive: x 10 with w 5 fills columns 10 to 14.
    const VyrBox box{r.x, r.y, clamp16(int32_t{r.x} + r.w - 1), clamp16(int32_t{r.y} + r.h - 1)};
    vyrVgcBar(v, &box);
}

void line(VyrVgc *v, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const VyrPoint p[2] = {{clamp16(x1), clamp16(y1)}, {clamp16(x2), clamp16(y2)}};
    vyrVgcPolyline(v, 2, p);
}

// The grey set here is what remains if vyrSysColor writes nothing.
VyrRgb4 dialogColour() {
    VyrRgb c{0xEF, 0xEF, 0xEF};
    vyrSysColor(1, &c);
    return VyrRgb4{c.red, c.green, c.blue, 0};
}

// Depends on the screen context's transform, which drawingWindowProc brings up to date before
// either paint function runs.
VyrRect pageOnDevice(DrawingDoc *doc) {
    VyrRect r;
    vyrVgcMapRect(doc->screenVgc, 2, &doc->page, &r);
    return r;
}

// Width of the tool form's root object plus one pixel, or 0 when there is no form, which makes
// paintDrawingWindow skip the band.
int16_t paletteWidth(const DrawingDoc *doc) {
    return static_cast<int16_t>(doc->toolForm && doc->toolForm->tree ? doc->toolForm->tree[0].w + 1 : 0);
}

// One row of grid dots across [left, right] at page y, starting at the grid column x0.
void gridDots(VyrVgc *v, const std::vector<int16_t> &offsets, int64_t x0, int64_t right, int16_t y, bool vertical) {
    VyrPoint points[kGridBatch];
    // Each dot is the batch's base plus a table entry, so rounding errors do not add up within a
    // batch. A batch that is not full has passed the right end and stops the loop.
    for (int64_t base = x0;; ) {
        int n = 0;
        for (int k = 0; k < kGridBatch; ++k) {
            const int64_t at = base + offsets[static_cast<size_t>(k)];
            if (at > right) break;
            // For a vertical line the parameter y is the fixed x coordinate, and the running
            // position goes into y.
            points[n++] = vertical ? VyrPoint{y, clamp16(at)} : VyrPoint{clamp16(at), y};
        }
        if (n > 0) vyrVgcPixels(v, static_cast<int16_t>(n), points);
        if (n < kGridBatch) break;
        // Moves one step past the last dot of the batch. With a step of 10 the last offset is
        // 10220 and the difference 10, so the next batch starts 10230 further on.
        base += offsets[kGridBatch - 1] + (offsets[kGridBatch - 1] - offsets[kGridBatch - 2]);
    }
}

// Copies a one-pixel line of the window onto another (window coordinates).
void copyLine(VyrVgc *v, const VyrRect &area, int16_t from, int16_t to, bool vertical) {
    // The blit's y runs against the window's: with a device height of 600, window row 10 becomes
    // 589. The first two points span the target line, one pixel thick, and the third is where the
    // source begins.
    const int32_t h = v->deviceHeight;
    VyrPoint p[3];
    if (!vertical) {
        const auto ty = static_cast<int16_t>(h - 1 - to), sy = static_cast<int16_t>(h - 1 - from);
        p[0] = VyrPoint{area.x, ty};
        p[1] = VyrPoint{clamp16(int32_t{area.x} + area.w), static_cast<int16_t>(ty + 1)};
        p[2] = VyrPoint{area.x, sy};
    } else {
        const auto bottom = static_cast<int16_t>(h - (int32_t{area.y} + area.h));
        p[0] = VyrPoint{to, bottom};
        p[1] = VyrPoint{static_cast<int16_t>(to + 1), clamp16(int32_t{bottom} + area.h)};
        p[2] = VyrPoint{from, bottom};
    }
    vyrVgcBlit(v, 0, p, 0, 0);
}

// Ticks and labels of one ruler.
struct RulerPlan {
    double majorCm;
    int parts;
};

// Gives the distance between labelled ticks and the number of parts it is divided into; from zoom
// 2.0 on the parts get finer. For units 3 and 4 a labelled tick spans ten units, which the "x 10"
// in the corner tells the reader.
RulerPlan rulerPlan(int16_t unit, double zoom) {
    const bool fine = zoom >= 2.0;
    switch (unit) {
    case 2: return {2.54, fine ? 8 : 4};
    case 3: return {10 * 0.03528, fine ? 10 : 2};
    case 4: return {10 * 0.03759, fine ? 10 : 2};
    default: return {1.0, fine ? 10 : 2};
    }
}

// A dark line with a light one beside it, one pixel up or to the left, looks cut into the ruler.
// The line attributes are reset first because the previous tick left the highlight colour in them.
void engravedTick(VyrVgc *v, int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool vertical) {
    v->line = vyrLineSolid;
    line(v, x1, y1, x2, y2);
    v->line.rgb = kHighlight;
    if (vertical) line(v, x1, y1 - 1, x2, y2 - 1);
    else line(v, x1 - 1, y1, x2 - 1, y2);
}

// Transparent mix lets the ruler's background show between the letters; afterwards the mix is
// replace, whatever it was before.
void rulerText(VyrVgc *v, int32_t x, int32_t y, const char *text) {
    v->mix = kVyrMixTransparent;
    vyrVgcText(v, clamp16(x), clamp16(y), text);
    v->mix = kVyrMixReplace;
}
}  // namespace

// Lays the ground for paintDrawingWindow: white where the page is, grey to its right and below it,
// each cut to the work area and the update rectangle.
void prePaintDrawingWindow(VyrWindow *window, const VyrRect *update) {
    DrawingDoc *doc = drawingDocOf(window);
    if (!doc || !update || !doc->frameVgc) return;
    VyrVgc *v = doc->frameVgc;
    VyrVgcState keep(v);
    const VyrRect &work = window->workArea;
    const VyrRect page = pageOnDevice(doc);
    VyrRect area, part;
    if (!meet(work, *update, &area)) return;
    if (meet(page, area, &part)) fillPixels(v, part, vyrRgbWhite);
    const int32_t pageRight = int32_t{page.x} + page.w, pageBottom = int32_t{page.y} + page.h;
    const int32_t workRight = int32_t{work.x} + work.w, workBottom = int32_t{work.y} + work.h;
    // From the page's right edge to the work area's: a page ending at 500 in an area ending at 800
    // leaves a strip of 300. A negative width means the page reaches beyond the area, and nothing
    // is filled.
    const VyrRect right{clamp16(pageRight), page.y, clamp16(workRight - pageRight), page.h};
    if (right.w > 0 && meet(right, area, &part)) fillPixels(v, part, kGrey);
    // Runs to the work area's right edge, not the page's, so it also covers the corner under the
    // right strip.
    const VyrRect below{page.x, clamp16(pageBottom), clamp16(workRight - page.x), clamp16(workBottom - pageBottom)};
    if (below.h > 0 && meet(below, area, &part)) fillPixels(v, part, kGrey);
}

// Works from back to front: rulers and palette band on the frame context in pixels, then grid,
// page frame and objects on the screen context in page units. Changing the order on the page would
// put the grid or the frame over the objects.
void paintDrawingWindow(VyrWindow *window, const VyrRect *update) {
    DrawingDoc *doc = drawingDocOf(window);
    if (!doc || !update || !doc->frameVgc || !doc->screenVgc) return;
    const VyrRect page = pageOnDevice(doc);
    if (doc->rulersShown) drawRulers(window, update);
    {
        VyrVgc *v = doc->frameVgc;
        VyrVgcState keep(v);
        const int16_t pw = paletteWidth(doc);
        const VyrRect band{0, 0, static_cast<int16_t>(pw + 1), window->clientArea.h};
        VyrRect part;
        if (pw > 0 && meet(band, *update, &part)) {
            fillPixels(v, VyrRect{0, 0, pw, window->clientArea.h}, kGrey);
            // fillPixels left the clip at columns 0 to pw - 1, and the dividing line lies in
            // column pw, so the clip is widened to the whole band.
            VyrRect clip = band;
            vyrVgcSetClip(v, &clip);
            v->line = vyrLineSolid;
            line(v, pw, 0, pw, window->clientArea.h - 1);
        }
    }
    VyrRect visible, part;
    // Cutting the page to the work area first keeps page drawing off the rulers and the palette
    // band; the second cut limits it to what needs repainting.
    if (!meet(page, window->workArea, &visible) || !meet(visible, *update, &part)) return;
    VyrVgc *v = doc->screenVgc;
    VyrVgcState keep(v);
    vyrVgcSetClip(v, &part);
    // The grid has to come before anything else on the page, because drawGrid copies window pixels
    // and would copy parts of the frame or the objects along with its dots.
    if (doc->gridVisible) drawGrid(doc, &part);
    drawPageFrame(doc);
    vyrVgcSetParam(v, 2, drawingPreferences().displayMode);
    drawObjectsInRect(doc, &part, doc->drawLockedNormally);
}

void drawPageFrame(DrawingDoc *doc) {
    VyrVgc *v = doc->screenVgc;
    // The margin in page units, taken off both sides: with 600, a page 21000 wide gets a frame of
    // 19800. A page too small for its margins gets none.
    const int16_t m = doc->paperSystem ? 762 : 600;
    const VyrRect r{clamp16(int32_t{doc->page.x} + m), clamp16(int32_t{doc->page.y} + m),
                    clamp16(int32_t{doc->page.w} - 2 * m), clamp16(int32_t{doc->page.h} - 2 * m)};
    if (r.w <= 0 || r.h <= 0) return;
    VyrPoint p[5];
    vyrRectToPolygon(&r, p);
    const int16_t mix = v->mix;
    const VyrLineAttr keep = v->line;
    v->mix = kVyrMixReplace;
    v->line = vyrLineDotted;
    vyrVgcPolyline(v, 5, p);
    v->line = keep;
    v->mix = mix;
}

// In each direction only the first grid line is set dot by dot; the others are pixel copies of it,
// which saves computing every dot of the grid.
void drawGrid(DrawingDoc *doc, const VyrRect *deviceRect) {
    VyrVgc *v = doc->screenVgc;
    const double step = doc->gridStep * kUnitsPerCm;
    // Written as a negation so that NaN is refused too. A step below one unit would put several
    // dots on the same coordinate.
    if (!(step >= 1.0) || !std::isfinite(step)) return;
    VyrRect r;
    vyrVgcMapRect(v, 1, deviceRect, &r);
    // Where steps are closer than 0.25 cm on screen, only every tenth line is drawn, or every
    // fourth with paperSystem set; the dots along a line keep the full step. A grid step of 0.1 at
    // zoom 1 is thinned, at zoom 3 (0.3) it is not.
    const double spacing = step * (doc->gridStep * doc->zoom < 0.25 ? (doc->paperSystem ? 4 : 10) : 1);
    const int64_t originX = doc->page.x, originY = doc->page.y;
    std::vector<int16_t> offsets(kGridBatch);
    // Each offset is rounded from k * step, not from the one before, so a fractional step does not
    // drift.
    for (int k = 0; k < kGridBatch; ++k) offsets[static_cast<size_t>(k)] = clamp16(vyrRound(k * step));
    const int64_t left = r.x, top = r.y, right = int64_t{r.x} + r.w - 1, bottom = int64_t{r.y} + r.h - 1;
    // The first grid line at or before an edge, and the first dot of a row from there.
    auto firstLine = [&](int64_t edge, int64_t origin) {
        // An edge 250 from the origin with spacing 100 gives 200; the loop below skips that as it
        // lies before the edge and draws 300 first.
        return origin + vyrRound(std::trunc((edge - origin) / spacing) * spacing);
    };
    auto firstDot = [&](int64_t edge, int64_t origin) {
        return origin + vyrRound(std::floor((edge - origin) / step) * step);
    };
    const int16_t mix = v->mix;
    const VyrLineAttr keep = v->line;
    v->mix = kVyrMixReplace;
    v->line = vyrLineSolid;
    // The first pass draws the horizontal rows, the second the vertical columns; lo and hi limit
    // the lines, dotLo and dotHi the dots along them.
    for (int pass = 0; pass < 2; ++pass) {
        const bool vertical = pass == 1;
        const int64_t lo = vertical ? left : top, hi = vertical ? right : bottom;
        const int64_t dotLo = vertical ? top : left, dotHi = vertical ? bottom : right;
        const int64_t origin = vertical ? originX : originY, dotOrigin = vertical ? originY : originX;
        int16_t firstDevice = 0;
        bool drawn = false;
        for (int64_t k = 0;; ++k) {
            const int64_t at = firstLine(lo, origin) + vyrRound(k * spacing);
            if (at > hi) break;
            if (at < lo) continue;
            int16_t dx = 0, dy = 0;
            // The copy works in window pixels, so the line's page position is mapped; only the
            // coordinate across the line is used.
            vyrVgcMap(v, 2, vertical ? clamp16(at) : 0, vertical ? 0 : clamp16(at), &dx, &dy);
            const int16_t device = vertical ? dx : dy;
            if (!drawn) {
                gridDots(v, offsets, firstDot(dotLo, dotOrigin), dotHi, clamp16(at), vertical);
                firstDevice = device;
                drawn = true;
            } else if (device != firstDevice) {
                // Lines that fall on the first one's pixel are left out, as there is nothing to
                // copy.
                copyLine(v, *deviceRect, firstDevice, device, vertical);
            }
        }
    }
    v->line = keep;
    v->mix = mix;
}

// Draws on the frame context in pixels, but takes tick positions from the screen context, so the
// ticks follow zoom and scrolling.
void drawRulers(VyrWindow *window, const VyrRect *update) {
    DrawingDoc *doc = drawingDocOf(window);
    if (!doc || !update) return;
    VyrVgc *v = doc->frameVgc;
    const VyrRect &work = window->workArea;
    const VyrRect horizontal{work.x, static_cast<int16_t>(work.y - kRuler), work.w, kRuler};
    const VyrRect vertical{static_cast<int16_t>(work.x - kRuler), work.y, kRuler, work.h};
    const VyrRect corner{static_cast<int16_t>(work.x - kRuler), static_cast<int16_t>(work.y - kRuler), kRuler, kRuler};
    VyrRect hPart, vPart, cPart;
    const bool hMeets = meet(horizontal, *update, &hPart), vMeets = meet(vertical, *update, &vPart),
               cMeets = meet(corner, *update, &cPart);
    if (!hMeets && !vMeets && !cMeets) return;
    VyrVgcState keep(v);
    v->text = vyrTextDefault;
    v->text.font = vyrFontFind(0, kVyrFamilyDefault, "*");
    v->text.size = 8;
    int16_t digitWidth = 0, metrics[5] = {0, 0, 0, 0, 0};
    vyrVgcTextWidth(v, "8", &digitWidth, nullptr, nullptr);
    vyrVgcFontMetrics(v, metrics);
    const int16_t textHeight = metrics[2];
    const VyrRgb4 background = dialogColour();
    const RulerPlan plan = rulerPlan(doc->unit, doc->zoom);
    // The small step is cut to whole units and the large one rebuilt from it, so the small ticks
    // divide the large distance evenly: 1005 units in 10 parts give 100 and 1000.
    const int32_t minor = static_cast<int32_t>(std::trunc(kUnitsPerCm * plan.majorCm / plan.parts));
    const int32_t major = minor * plan.parts;
    const bool tens = doc->unit == 0 || doc->unit == 3 || doc->unit == 4;

    if (cMeets) {
        fillPixels(v, corner, background);
        VyrRect clip = cPart;
        vyrVgcSetClip(v, &clip);
        v->line = vyrLineSolid;
        v->line.rgb = kHighlight;
        const VyrPoint lit[3] = {{corner.x, static_cast<int16_t>(corner.y + 23)}, {corner.x, corner.y},
                                 {static_cast<int16_t>(corner.x + 23), corner.y}};
        vyrVgcPolyline(v, 3, lit);
        v->line.rgb = kShadow;
        const VyrPoint dark[3] = {{static_cast<int16_t>(corner.x + 1), static_cast<int16_t>(corner.y + 23)},
                                  {static_cast<int16_t>(corner.x + 23), static_cast<int16_t>(corner.y + 23)},
                                  {static_cast<int16_t>(corner.x + 23), static_cast<int16_t>(corner.y + 1)}};
        vyrVgcPolyline(v, 3, dark);
        if (tens) {
            rulerText(v, corner.x + 7, corner.y + textHeight - 2, "x");
            rulerText(v, corner.x + 4, corner.y + textHeight + 7, "10");
        }
    }
    // With a large step of 0 the tick loop below would never reach the end of the page. The corner
    // does not depend on it and is already drawn.
    if (major <= 0) return;
    for (int pass = 0; pass < 2; ++pass) {
        const bool isVertical = pass == 1;
        const VyrRect &ruler = isVertical ? vertical : horizontal;
        const VyrRect &part = isVertical ? vPart : hPart;
        if (!(isVertical ? vMeets : hMeets)) continue;
        fillPixels(v, ruler, background);
        // fillPixels set the clip to the whole ruler; from here on only the part to be updated is
        // drawn.
        VyrRect clip = part;
        vyrVgcSetClip(v, &clip);
        v->line = vyrLineSolid;
        v->line.rgb = kHighlight;
        if (isVertical) line(v, ruler.x, ruler.y, ruler.x, ruler.y + ruler.h - 1);
        else line(v, ruler.x, ruler.y, ruler.x + ruler.w - 1, ruler.y);
        v->line.rgb = kShadow;
        if (isVertical) line(v, ruler.x + 23, ruler.y, ruler.x + 23, ruler.y + ruler.h - 1);
        else line(v, ruler.x, ruler.y + 23, ruler.x + ruler.w - 1, ruler.y + 23);
        // First and last pixel of the update along the ruler, used to leave out ticks that would
        // not be seen.
        const int32_t lo = isVertical ? part.y : part.x, hi = lo + (isVertical ? part.h : part.w) - 1;
        const int32_t length = isVertical ? doc->page.h : doc->page.w;
        const int32_t origin = isVertical ? doc->page.y : doc->page.x;
        for (int32_t k = 0; int64_t{k} * major < length; ++k) {
            for (int j = 0; j < plan.parts; ++j) {
                const int64_t at = origin + int64_t{k} * major + int64_t{j} * minor;
                // The last large division may reach past the page, so its small ticks stop at the
                // page's edge.
                if (at - origin >= length) break;
                int16_t dx = 0, dy = 0;
                vyrVgcMap(doc->screenVgc, 2, isVertical ? 0 : clamp16(at), isVertical ? clamp16(at) : 0, &dx, &dy);
                const int32_t d = isVertical ? dy : dx;
                if (j == 0) {
                    // The origin gets no label. A label is wider than its tick, so ticks up to a
                    // ruler's width outside the update are still drawn: with lo at 100, one at 80
                    // is drawn and one at 76 is not.
                    if (k == 0 || d <= lo - kRuler || d >= hi + kRuler) continue;
                    char label[16];
                    std::snprintf(label, sizeof label, "%i", static_cast<int>(k));
                    if (isVertical) {
                        engravedTick(v, ruler.x + 22, d, ruler.x + 15, d, true);
                        // Labels from 10 on start further left, so the last digits of one-digit
                        // and two-digit labels stand roughly under each other.
                        rulerText(v, k >= 10 ? ruler.x + 1 : ruler.x + digitWidth - 1, d + textHeight / 2, label);
                    } else {
                        engravedTick(v, d, ruler.y + 22, d, ruler.y + 14, false);
                        // Shifts the text left by about half its width to centre it on the tick:
                        // half a digit for one digit, a whole digit for two.
                        rulerText(v, k >= 10 ? d - digitWidth + 2 : d - digitWidth / 2 + 2, ruler.y + textHeight + 2,
                                  label);
                    }
                } else if (d >= lo && d <= hi) {
                    if (isVertical) engravedTick(v, ruler.x + 22, d, ruler.x + 19, d, true);
                    else engravedTick(v, d, ruler.y + 22, d, ruler.y + 19, false);
                }
            }
        }
    }
}
