// Editor coordinates, grid snapping and the view transform.
#include "app/drawing/drawcoord.h"

#include <algorithm>
#include <cmath>

#include "app/drawing/docwindow.h"
#include "app/drawing/drawdoc.h"
#include "layer/core/vyrmem.h"
#include "layer/core/vyrrect.h"
#include "layer/core/vyrwin.h"
#include "layer/graphics/vyrtext.h"
#include "layer/graphics/vyrvgc.h"

namespace {
// Clamped before the cast, since converting an out-of-range double to int16_t is undefined. The
// cast drops fractions, so callers round first.
int16_t clamp16(double v) { return static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0)); }

// Snaps one coordinate to the lattice of step through reference.
int16_t snapOne(int16_t v, int16_t reference, double step) {
    // The distance is rounded without its sign, which makes snapping symmetrical about the
    // reference: with step 300 and reference 100, 560 is 1.53 steps away and goes to 700, and -360
    // goes to -500. The step must be above zero.
    const double d = std::fabs(static_cast<double>(v) - reference) / step;
    int32_t n = vyrRound(d);
    if (v < reference) n = -n;
    return clamp16(vyrRound(n * step + reference));
}
}  // namespace

double unitsToWorld(int16_t length) { return length / kUnitsPerCm; }

// Lengths beyond about 54.6 cm stop at 32767 units.
int16_t worldToUnits(double cm) { return clamp16(vyrRound(cm * kUnitsPerCm)); }

void worldToDevice(const VyrVgc *vgc, double x, double y, int16_t *outX, int16_t *outY) {
    // With worldOffsetX 6300, 2 cm gives 1200 - 6300 = -5100; positionToWorld turns that back into
    // 2 cm.
    if (outX) *outX = clamp16(static_cast<double>(vyrRound(x * kUnitsPerCm)) - vgc->worldOffsetX);
    if (outY) *outY = clamp16(static_cast<double>(vyrRound(y * kUnitsPerCm)) - vgc->worldOffsetY);
}

void positionToWorld(const VyrVgc *vgc, int16_t x, int16_t y, double *outX, double *outY) {
    if (outX) *outX = (x + vgc->worldOffsetX) / kUnitsPerCm;
    if (outY) *outY = (y + vgc->worldOffsetY) / kUnitsPerCm;
}

void deviceToPage(const VyrVgc *vgc, int16_t x, int16_t y, int16_t *outX, int16_t *outY) {
    if (outX) *outX = clamp16(static_cast<double>(x) - vgc->worldOffsetX);
    // The y axis is turned over here: with worldOffsetY 8910, y 0 gives 8910 and y 1000 gives
    // 7910.
    if (outY) *outY = clamp16(static_cast<double>(vgc->worldOffsetY) - y);
}

void rotatedTextExtent(VyrVgc *vgc, int16_t *width, int16_t *height, int16_t *descent, const char *text) {
    int16_t metrics[5] = {0, 0, 0, 0, 0};
    vyrVgcFontMetrics(vgc, metrics);
    int16_t advances = 0, left = 0, right = 0;
    vyrVgcTextWidth(vgc, text ? text : "", &advances, &left, &right);
    const int16_t ascent = metrics[2];
    // The box runs from the left bearing to the advance less the right one, and from the ascent to
    // the baseline. Advance 100, bearings 2 and 3 and ascent 20 give, unrotated, width 96 and
    // height 21. The descent is not part of the height and is reported unrotated.
    const int16_t x1 = left, x2 = static_cast<int16_t>(advances - right);
    VyrPoint corners[4] = {{x1, static_cast<int16_t>(-ascent)}, {x2, static_cast<int16_t>(-ascent)}, {x2, 0}, {x1, 0}};
    if (descent) *descent = metrics[3];
    if (vgc && vgc->text.angle != 0) {
        VyrRotation r;
        vyrRotInit(0, 0, vgc->text.angle, &r);
        for (VyrPoint &p : corners) vyrRotPoint(&p.x, &p.y, &r);
    }
    int32_t minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
    for (const VyrPoint &p : corners) {
        minX = std::min<int32_t>(minX, p.x);
        maxX = std::max<int32_t>(maxX, p.x);
        minY = std::min<int32_t>(minY, p.y);
        maxY = std::max<int32_t>(maxY, p.y);
    }
    // Both edge pixels count, hence the + 1.
    if (width) *width = clamp16(maxX - minX + 1.0);
    if (height) *height = clamp16(maxY - minY + 1.0);
}

void clipToVisiblePage(DrawingDoc *doc) {
    if (!doc || !doc->screenVgc || !doc->window) return;
    VyrRect page;
    vyrVgcMapRect(doc->screenVgc, 2, &doc->page, &page);
    // The drawing area: the part of the client that shows the page.
    VyrRect area = doc->window->workArea;
    // A page scrolled wholly out of view gives an empty clip rectangle instead of the full work
    // area.
    if (!vyrRectIntersect(&page, &area)) area = VyrRect{0, 0, 0, 0};
    vyrVgcSetClip(doc->screenVgc, &area);
    if (doc->frameVgc) vyrVgcSetClip(doc->frameVgc, &area);
}

void getSnapStep(const DrawingDoc *doc, int16_t *step, int16_t *originMode) {
    const bool on = doc->snapToGrid && doc->gridVisible;
    // A step of 0 means no snapping, which also holds while the grid is hidden. The step is
    // rounded here, whereas snapToGrid uses the exact one: 0.3175 cm is 190.5 units.
    if (step) *step = on ? worldToUnits(doc->gridStep) : 0;
    if (originMode) *originMode = doc->snapOriginMode;
}

void snapToGrid(const DrawingDoc *doc, int16_t *x, int16_t *y, int16_t referenceX, int16_t referenceY) {
    const double step = doc->snapToGrid && doc->gridVisible ? doc->gridStep * kUnitsPerCm : 0.0;
    // Written as a negation so that a NaN step is turned away too.
    if (!(step > 0.0) || !std::isfinite(step)) return;
    // Mode 0 ignores the caller's reference and runs the lattice through the page's top-left
    // corner, which is minus the world offset in page units.
    if (doc->snapOriginMode == 0) {
        const VyrVgc *v = doc->screenVgc;
        referenceX = static_cast<int16_t>(v ? -v->worldOffsetX : doc->page.x);
        referenceY = static_cast<int16_t>(v ? -v->worldOffsetY : doc->page.y);
    }
    if (x) *x = snapOne(*x, referenceX, step);
    if (y) *y = snapOne(*y, referenceY, step);
}
