// The objects of a drawing on its window.
#include "app/drawing/drawobjects.h"

#include "app/drawing/drawdoc.h"
#include "app/drawing/graphic.h"
#include "app/drawing/objlist.h"
#include "app/drawing/selection.h"
#include "layer/core/vyrrect.h"
#include "layer/graphics/vyrscreen.h"
#include "layer/graphics/vyrvgc.h"

namespace {
// Only lines wider than this are worth the cost of working out the visible bounds; thinner ones
// are tested by the plain box.
constexpr int16_t kThickLine = 50;

// Boxes that overlap or touch.
bool meets(const VyrRect &a, const VyrRect &b) {
    // The sums are made in 32 bits, so x 32000 plus w 2000 gives 34000 instead of wrapping to a
    // negative edge.
    return int32_t{a.x} <= int32_t{b.x} + b.w && int32_t{b.x} <= int32_t{a.x} + a.w &&
           int32_t{a.y} <= int32_t{b.y} + b.h && int32_t{b.y} <= int32_t{a.y} + a.h;
}
}  // namespace

void drawObjectsInRect(DrawingDoc *doc, const VyrRect *deviceRect, int16_t drawLockedNormally) {
    if (!doc || !deviceRect || !doc->screenVgc) return;
    const int32_t n = objListCount(doc->objects, 1);
    if (n == 0) return;
    VyrVgc *v = doc->screenVgc;
    // An unattended run paints windows no one sees: walking a chart's
    // hundreds of thousands of objects to draw nothing would cost more than
    // the work it waits on.
    if (vyrVgcUnseen(v)) return;
    VyrRect area;
    vyrVgcMapRect(v, 1, deviceRect, &area);
    // A negative side after the mapping is widened to the 16-bit maximum, since meets would
    // otherwise reject objects that are in view.
    if (area.w < 0) area.w = 32767;
    if (area.h < 0) area.h = 32767;
    for (int32_t i = 1; i <= n; ++i) {
        const auto *o = static_cast<const GraphicObject *>(objListGet(doc->objects, i));
        if (!o) continue;
        const GraphicClass *c = classOf(o);
        VyrRect b = o->bounds;
        if (c && c->hasLineAttributes && o->lineWidth > kThickLine) objectVisibleBounds(o, &b);
        if (!meets(b, area)) continue;
        // A locked object shows as a crossed frame unless the caller wants it drawn normally; one
        // that belongs to a group then gets no frame of its own.
        if (!(o->flags & kObjLocked) || drawLockedNormally) {
            if (c && c->draw) c->draw(v, o);
        } else if (o->groupId == 0) {
            drawLockedFrame(doc, o);
        }
    }
    // The marks come last so that no object covers them.
    refreshSelectionMarks(doc, deviceRect);
}

void drawLockedFrame(DrawingDoc *doc, const GraphicObject *o) {
    VyrVgc *v = doc->screenVgc;
    // The context is the drawing's shared one, so its mix and line are put back at the end.
    const int16_t mix = v->mix;
    const VyrLineAttr line = v->line;
    v->mix = kVyrMixReplace;
    v->line = vyrLineSolid;
    const VyrRect &b = o->bounds;
    // The far edge is inside the box: x 10 with w 5 ends at 14.
    const auto x2 = static_cast<int16_t>(b.x + b.w - 1), y2 = static_cast<int16_t>(b.y + b.h - 1);
    const VyrPoint frame[5] = {{b.x, b.y}, {x2, b.y}, {x2, y2}, {b.x, y2}, {b.x, b.y}};
    vyrVgcPolyline(v, 5, frame);
    const VyrPoint d1[2] = {{x2, b.y}, {b.x, y2}};
    const VyrPoint d2[2] = {{b.x, b.y}, {x2, y2}};
    vyrVgcPolyline(v, 2, d1);
    vyrVgcPolyline(v, 2, d2);
    v->line = line;
    v->mix = mix;
}
