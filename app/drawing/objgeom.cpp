/*
 * Fits, moves and scales drawing objects whose shape is an anchor plus per-type values, and maps
 * page areas to the window for repainting. A table of function slots, indexed by object type,
 * picks the routine; the walks over the selection call those slots and pass over deleted or
 * unselected records and empty slots. Scale slots change only the shape, so bounds are recomputed
 * after them, whereas move slots carry the stored bounds along. Results are 16-bit: scaling and
 * fitting saturate, moving wraps.
 */
#include "app/drawing/objgeom.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/chart/chartdrawing.h"
#include "app/drawing/drawcoord.h"
#include "app/drawing/drawhooks.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/groups.h"
#include "app/drawing/rotatemode.h"
#include "layer/core/vyrthread.h"
#include "layer/core/vyrwin.h"
#include "layer/graphics/vyrfont.h"
#include "layer/core/vyrwingeom.h"
#include "layer/graphics/vyrgeom.h"
#include "layer/graphics/vyrtext.h"

namespace {

int16_t clamp16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767)); }
// The sum wraps modulo 65536, so a move and its reverse restore the exact value: 32760 + 10 gives
// -32766, and adding -10 gives 32760 again. Clamping would lose the distance.
int16_t wrapAdd(int16_t a, int16_t b) {
    return static_cast<int16_t>(static_cast<uint16_t>(a) + static_cast<uint16_t>(b));
}

// The box of points from (x1, y1) to (x2, y2), both ends counted.
void setBoundsOf(GraphicObject *o, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // The ends may come in either order: x from 10 to 4 gives x = 4 and w = 7. A single point
    // gives a 1 by 1 box.
    o->bounds.x = clamp16(std::min(x1, x2));
    o->bounds.y = clamp16(std::min(y1, y2));
    o->bounds.w = clamp16(std::abs(x2 - x1) + 1);
    o->bounds.h = clamp16(std::abs(y2 - y1) + 1);
}

// Starts inside out, so that the first point added sets all four limits. At least one add must
// come before store, because the difference of the starting values overflows.
struct Extent {
    int32_t minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
    void add(int32_t x, int32_t y) {
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
    void store(GraphicObject *o) const { setBoundsOf(o, minX, minY, maxX, maxY); }
};

int scaleLineWidthOf(const GraphicObject *o, const ScaleRecord *s) {
    return s->scaleLineWidths && objOutlineMode(o) != 0;
}

// Only the horizontal factor counts, so stretching an object in y alone leaves its outline as it
// was. The absolute value keeps a mirroring factor from making the width negative.
void scaleLineWidth(GraphicObject *o, const ScaleRecord *s) {
    if (scaleLineWidthOf(o, s)) o->lineWidth = clamp16(vyrRound(o->lineWidth * std::fabs(s->factorX)));
}

// Angles of a mirrored arc: a' = base - other end, kept in 0 .. 3599.
void mirrorAngles(int16_t *start, int16_t *end, int16_t base) {
    // Mirroring reverses the direction of the arc, so the ends swap: 300 to 1200 with base 1800
    // becomes 600 to 1500. A full turn 0 to 3600 with base 1800 becomes 1800 to 1800, which
    // arcBounds then reads as a whole turn.
    int32_t s = base - *end, e = base - *start;
    if (s < 0) s += 3600;
    if (e < 0) e += 3600;
    *start = static_cast<int16_t>(s);
    *end = static_cast<int16_t>(e);
}


}  // namespace

// Types and slots not assigned here keep what the table already held. A group gets only a move
// slot, since its extent depends on its members.
void initGeometrySlots(GraphicClass *c) {
    c[kObjGroup].move = groupMove;
    // Relies on the type constants from kObjRect to kObjMarker being consecutive and valid indexes
    // into the table.
    for (int t = kObjRect; t <= kObjMarker; ++t)
        if (t != kObjCentreEllipse) c[t].move = genericMove;
    c[kObjRect].bounds = c[kObjRoundRect].bounds = boxBounds;
    c[kObjRect].scale = c[kObjRoundRect].scale = boxScale;
    c[kObjArc].bounds = arcBounds;
    c[kObjArc].scale = arcScale;
    c[kObjLine].bounds = lineBounds;
    c[kObjLine].scale = lineScale;
    c[kObjFreehand].bounds = c[kObjPolyline].bounds = c[kObjPath].bounds = pointsBounds;
    c[kObjFreehand].scale = c[kObjPolyline].scale = c[kObjPath].scale = pointsScale;
    c[kObjText].bounds = textBounds;
    c[kObjText].scale = textScale;
    c[kObjMarker].bounds = markerBounds;
    c[kObjMarker].scale = markerScale;
}

void boxBounds(DrawingDoc *, GraphicObject *o) {
    // The far corner is summed in 32 bits, so that an anchor of 30000 and a width of 5000 reach
    // 35000 instead of wrapping to a negative x.
    setBoundsOf(o, o->anchorX, o->anchorY, int32_t(o->anchorX) + o->value1, int32_t(o->anchorY) + o->value2);
}

// The angles are brought into one turn first, so that negative angles and
// arcs that wrap past 0 find the extremes they pass.
void arcBounds(DrawingDoc *, GraphicObject *o) {
    // Equal angles stand for a full turn. They are rewritten in the object itself, so fitting an
    // arc can change its stored angles.
    if (o->value3 == o->value4) {
        o->value3 = 0;
        o->value4 = 3600;
    }
    // The span as the arc is drawn: counter-clockwise from the start, a whole
    // turn at most, whatever the signs of the two angles.
    const int32_t span = int32_t{o->value4} - o->value3;
    // The remainder of a negative number is negative in C++, hence the added turn: -450 becomes
    // 3150.
    const int32_t s = ((o->value3 % 3600) + 3600) % 3600;
    const int32_t turned = ((span % 3600) + 3600) % 3600;
    const int32_t e = s + (span >= 3600 || span <= -3600 || turned == 0 ? 3600 : turned);
    // The end can lie beyond 3600, so each quarter is tested in the first and the second turn. An
    // arc from -450 to 450 has s = 3150 and e = 4050, and passes 0 because 3600 lies between them.
    auto passes = [s, e](int32_t q) { return (s <= q && q <= e) || (s <= q + 3600 && q + 3600 <= e); };
    const int32_t cx = o->anchorX, cy = o->anchorY, rx = o->value1, ry = o->value2;
    Extent x;
    // The centre always belongs to the box, so the box covers the whole sector and not just the
    // curve.
    x.add(cx, cy);
    int16_t dx, dy;
    arcPoint(o->value1, o->value2, o->value3, &dx, &dy);
    // Page y grows downward while the angles run counter-clockwise, so dy is subtracted. For the
    // same reason 900 is the top of the ellipse, at cy - ry.
    x.add(cx + dx, cy - dy);
    arcPoint(o->value1, o->value2, o->value4, &dx, &dy);
    x.add(cx + dx, cy - dy);
    // A quarter that the arc does not pass contributes the centre coordinate, which is already in
    // the extent and so changes nothing.
    x.add(passes(0) ? cx + rx : cx, passes(900) ? cy - ry : cy);
    x.add(passes(1800) ? cx - rx : cx, passes(2700) ? cy + ry : cy);
    x.store(o);
}

void lineBounds(DrawingDoc *, GraphicObject *o) {
    // The two values are signed offsets to the line's other end; setBoundsOf sorts the ends, and
    // the line width is not included.
    setBoundsOf(o, o->anchorX, o->anchorY, int32_t(o->anchorX) + o->value1, int32_t(o->anchorY) + o->value2);
}

void pointsBounds(DrawingDoc *, GraphicObject *o) {
    // value1 holds twice the number of points.
    const int32_t n = o->value1 / 2;
    if (n < 1) {
        o->bounds = VyrRect{o->anchorX, o->anchorY, 1, 1};
        return;
    }
    std::vector<VyrPoint> p(static_cast<size_t>(n));
    expandPoints(o, p.data());
    Extent x;
    for (const VyrPoint &q : p) x.add(q.x, q.y);
    x.store(o);
}

void textBounds(DrawingDoc *doc, GraphicObject *o) {
    const int32_t x = o->anchorX, y = o->anchorY;
    int32_t m[4] = {}, w = 0, a = 0, b = 0;
    if (!vyrIsGuiThread()) {
        // The chart thread makes texts: it measures on the font metrics any
        // thread may read, never on a context the GUI thread uses.
        measureTextUnits(textFont(o), textSize(o), objectText(o), &w, &a, &b, m);
    } else {
        VyrVgc *vgc = doc && doc->screenVgc ? doc->screenVgc : vyrVgcReference();
        if (!vgc) {
            // With no context to measure on, the text gets a 1 by 1 box at its anchor.
            setBoundsOf(o, x, y, x, y);
            return;
        }
        // The context is shared, so the attributes changed for measuring are put back before
        // anything else uses it.
        const VyrTextAttr savedText = vgc->text;
        const int16_t savedMix = vgc->mix;
        textAttributesToVgc(vgc, o);
        int16_t m16[5];
        vyrVgcFontMetrics(vgc, m16);
        int16_t w16 = 0, a16 = 0, b16 = 0;
        vyrVgcTextWidth(vgc, objectText(o), &w16, &a16, &b16);
        vgc->text = savedText;
        vgc->mix = savedMix;
        for (int i = 0; i < 4; ++i) m[i] = m16[i];
        w = w16;
        a = a16;
        b = b16;
    }
    // The side gaps of the first and last characters are taken off the advance width. With y =
    // 100, a maximum ascent of 40 and a maximum descent of 10, the box runs from 60 to 120.
    const int32_t left = x + a, right = x + w - b, top = y - m[2], bottom = y + 2 * m[3];
    if (textAngle(o) == 0) {
        setBoundsOf(o, left, top, right, bottom);
        return;
    }
    VyrRotation r;
    vyrRotInit(o->anchorX, o->anchorY, textAngle(o), &r);
    Extent e;
    // Turned text is first measured upright; its corners are then rotated about the anchor, and
    // the bounds enclose the turned rectangle.
    const int32_t corners[4][2] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    for (const auto &c : corners) {
        int16_t px = clamp16(c[0]), py = clamp16(c[1]);
        vyrRotPoint(&px, &py, &r);
        e.add(px, py);
    }
    e.store(o);
}

void markerBounds(DrawingDoc *, GraphicObject *o) {
    // The halving truncates: size 7 covers anchor - 3 to anchor + 3, and size 8 covers anchor - 4
    // to anchor + 3.
    const int16_t size = o->value2;
    o->bounds = VyrRect{clamp16(o->anchorX - size / 2), clamp16(o->anchorY - size / 2), size, size};
}

namespace {
// 600 units per centimetre times 2.54 centimetres per inch over 72 points per inch, about 21.17.
constexpr double kPageUnitsPerPoint = 600.0 * 2.54 / 72.0;
}  // namespace

void measureTextUnits(int16_t face, int16_t size, const char *text, int32_t *width, int32_t *firstLeft,
                      int32_t *lastGap, int32_t metrics[4]) {
    const int16_t font = vyrFontResolve(face);
    // Widths are summed at 96 points and scaled once at the end, so rounding errors do not add up
    // per character. At size 12 an advance of 48 becomes 6 points, or 127 units.
    const double scale = size / 96.0 * kPageUnitsPerPoint;
    int16_t m[5] = {52, 20, 96, 20, 0};  // a plain face's proportions when no font can be measured
    const bool haveFont = vyrFontCachedMetrics(font, m) != 0;
    double advance = 0.0;
    int16_t first = 0, gap = 0;
    bool any = false;
    for (const char *p = text ? text : ""; *p; ++p) {
        // A '^' or '_' with a character after it is markup and takes no width, so "H_2" measures
        // as "H2". At the end of the text it counts as an ordinary character.
        if ((*p == '^' || *p == '_') && p[1]) continue;
        int16_t box[3] = {48, 0, 0};  // half the em of the 96-point measure
        // Reset for each character, so that no values carry over from the one before. The unsigned
        // cast keeps codes above 127 from turning negative.
        if (haveFont) vyrFontCachedChar(font, static_cast<uint8_t>(*p), box);
        advance += box[0];
        if (!any) first = box[1];
        gap = box[2];
        any = true;
    }
    auto units = [scale](double v) { return static_cast<int32_t>(vyrRound(v * scale)); };
    if (width) *width = units(advance);
    if (firstLeft) *firstLeft = units(first);
    if (lastGap) *lastGap = units(gap);
    for (int i = 0; i < 4; ++i) metrics[i] = units(m[i]);
}

void updateObjectBounds(DrawingDoc *doc, GraphicObject *o) {
    const GraphicClass *c = classOf(o);
    if (c && c->bounds) c->bounds(doc, o);
}

void genericMove(DrawingDoc *, GraphicObject *o, int16_t dx, int16_t dy) {
    // Bounds move by the same distance as the anchor, which spares a new fit and, for text, a new
    // measurement.
    o->bounds.x = wrapAdd(o->bounds.x, dx);
    o->bounds.y = wrapAdd(o->bounds.y, dy);
    o->anchorX = wrapAdd(o->anchorX, dx);
    o->anchorY = wrapAdd(o->anchorY, dy);
}

void groupMove(DrawingDoc *doc, GraphicObject *o, int16_t dx, int16_t dy) {
    genericMove(doc, o, dx, dy);
    if (!isChartGroup(o) || !doc) return;
    // A chart group inside another chart group does not call the hook; it is left to the outermost
    // one, so that nested groups moved together report the shift once.
    if (o->groupId > 0) {
        auto *parent = static_cast<const GraphicObject *>(objListHandleRecord(doc->objects, o->groupId));
        if (parent && isChartGroup(parent)) return;
    }
    callHook(drawingChartHooks().moveElement, doc, groupElementId(o), dx, dy);
}

int16_t scaleCoord(int16_t p, int16_t origin, double factor) {
    // The origin is the fixed point: with origin 100 and factor -0.5, 130 becomes 85. The
    // difference is taken in int, so distant coordinates do not wrap before the clamp.
    return clamp16(vyrRound((p - origin) * factor) + origin);
}

// The number of points stays the same, and the bounds are left stale for the caller to refresh.
void scalePoints(GraphicObject *o, const ScaleRecord *s) {
    const int32_t n = o->value1 / 2;
    if (n < 1) return;
    std::vector<VyrPoint> p(static_cast<size_t>(n));
    expandPoints(o, p.data());
    for (VyrPoint &q : p) {
        q.x = scaleCoord(q.x, s->originX, s->factorX);
        q.y = scaleCoord(q.y, s->originY, s->factorY);
    }
    storePoints(o, p.data());
}

void boxScale(DrawingDoc *, GraphicObject *o, const ScaleRecord *s) {
    // Both corners are scaled and the size is taken from the results, so boxes that share an edge
    // still share it after rounding.
    const int16_t x1 = scaleCoord(o->anchorX, s->originX, s->factorX);
    const int16_t y1 = scaleCoord(o->anchorY, s->originY, s->factorY);
    const int16_t x2 = scaleCoord(clamp16(int32_t(o->anchorX) + o->value1), s->originX, s->factorX);
    const int16_t y2 = scaleCoord(clamp16(int32_t(o->anchorY) + o->value2), s->originY, s->factorY);
    // A negative factor swaps the corners: anchor 10 and width 20 with factor -1 about 0 give -10
    // and -30, stored as anchor -30 and width 20.
    o->anchorX = std::min(x1, x2);
    o->anchorY = std::min(y1, y2);
    o->value1 = clamp16(std::abs(int32_t(x2) - x1));
    o->value2 = clamp16(std::abs(int32_t(y2) - y1));
    scaleLineWidth(o, s);
}

void arcScale(DrawingDoc *, GraphicObject *o, const ScaleRecord *s) {
    o->anchorX = scaleCoord(o->anchorX, s->originX, s->factorX);
    o->anchorY = scaleCoord(o->anchorY, s->originY, s->factorY);
    o->value1 = clamp16(std::abs(vyrRound(o->value1 * s->factorX)));
    o->value2 = clamp16(std::abs(vyrRound(o->value2 * s->factorY)));
    // With both factors negative the two mirrorings add up to a half turn: 300 to 1200 becomes
    // 2400 to 3300, then 2100 to 3000.
    if (s->factorY < 0) mirrorAngles(&o->value3, &o->value4, 3600);
    if (s->factorX < 0) mirrorAngles(&o->value3, &o->value4, 1800);
    scaleLineWidth(o, s);
}

void lineScale(DrawingDoc *, GraphicObject *o, const ScaleRecord *s) {
    // The far end must be computed before the anchor is overwritten, since it is stored relative
    // to the old anchor.
    const int16_t x2 = scaleCoord(clamp16(int32_t(o->anchorX) + o->value1), s->originX, s->factorX);
    const int16_t y2 = scaleCoord(clamp16(int32_t(o->anchorY) + o->value2), s->originY, s->factorY);
    o->anchorX = scaleCoord(o->anchorX, s->originX, s->factorX);
    o->anchorY = scaleCoord(o->anchorY, s->originY, s->factorY);
    // The offsets keep their signs, so the anchor remains the same end of the line even when
    // mirrored.
    o->value1 = clamp16(int32_t(x2) - o->anchorX);
    o->value2 = clamp16(int32_t(y2) - o->anchorY);
    scaleLineWidth(o, s);
}

void pointsScale(DrawingDoc *, GraphicObject *o, const ScaleRecord *s) {
    scalePoints(o, s);
    scaleLineWidth(o, s);
}

void textScale(DrawingDoc *, GraphicObject *o, const ScaleRecord *s) {
    o->anchorX = scaleCoord(o->anchorX, s->originX, s->factorX);
    o->anchorY = scaleCoord(o->anchorY, s->originY, s->factorY);
    if (!s->scaleText) return;
    // Text at 0 or 1800 runs horizontally and follows the x factor; every other angle follows the
    // y factor. The text itself is not mirrored, and its size stays at least 1.
    const double f = textAngle(o) == 0 || textAngle(o) == 1800 ? s->factorX : s->factorY;
    o->value3 = clamp16(std::max<int32_t>(1, vyrRound(o->value3 * std::fabs(f))));
}

void markerScale(DrawingDoc *, GraphicObject *o, const ScaleRecord *s) {
    o->anchorX = scaleCoord(o->anchorX, s->originX, s->factorX);
    o->anchorY = scaleCoord(o->anchorY, s->originY, s->factorY);
    // A marker has one size for both directions, so the horizontal factor alone decides it.
    o->value2 = clamp16(vyrRound(o->value2 * std::fabs(s->factorX)));
    scaleLineWidth(o, s);
}

void scaleSelection(DrawingDoc *doc, const ScaleRecord *s) {
    // The 0 asks for no compaction, so deleted records stay in the list and the loop has to skip
    // them. Positions count from 1.
    const int32_t n = objListCount(doc->objects, 0);
    for (int32_t i = 1; i <= n; ++i) {
        auto *o = static_cast<GraphicObject *>(objListGet(doc->objects, i));
        const GraphicClass *c = classOf(o);
        if (objListIsDeleted(o) || !isObjectSelected(o) || !c || !c->scale) continue;
        c->scale(doc, o, s);
        updateObjectBounds(doc, o);
    }
    doc->modified = 1;
    // Comes after the loop, because the groups' bounds depend on members that must all have been
    // refitted.
    refreshSelectedGroupBounds(doc->objects);
}

void moveSelection(DrawingDoc *doc, int16_t dx, int16_t dy) {
    const int32_t n = objListCount(doc->objects, 0);
    for (int32_t i = 1; i <= n; ++i) {
        auto *o = static_cast<GraphicObject *>(objListGet(doc->objects, i));
        const GraphicClass *c = classOf(o);
        if (objListIsDeleted(o) || !isObjectSelected(o) || !c || !c->move) continue;
        c->move(doc, o, dx, dy);
    }
    // The rotation centre travels with the selection, so a rotation continued after the move turns
    // about the same place on the objects.
    if (isInRotateMode(doc)) {
        doc->rotationCentreX = wrapAdd(doc->rotationCentreX, dx);
        doc->rotationCentreY = wrapAdd(doc->rotationCentreY, dy);
    }
    doc->modified = 1;
}

namespace {

// The handle goes into the list that holds the copy, so that it never names
// a record of another list. Without a handle the copy's members are
// released when the batch ends, and the copy is dropped.
void freshenGroupIn(ObjectList *list, GraphicObject *group) {
    const int16_t h = objListAddHandle(list, group);
    // A failed handle request returns -1 and is stored as 0, which is no valid handle.
    group->value4 = h > 0 ? h : 0;
    group->groupId = static_cast<int16_t>(-group->groupId);
    group->lineWidth = static_cast<int16_t>(-group->lineWidth);
    group->value1 = group->value2 = 0;
}

}  // namespace

GraphicObject *copyObjectRecord(DrawingDoc *, ObjectList *from, ObjectList *to, int32_t index, int16_t renumber) {
    // Appending may first compact the target list, so positions there can shift. The result is
    // null for a deleted source, a missing target or lack of memory.
    auto *copy = static_cast<GraphicObject *>(objListCopyRecord(from, to, index));
    if (!copy || !renumber) return copy;
    // The copied groupId still holds the source's number. Negated, 5 becomes -5, which groupMove
    // does not look up as a handle.
    if (copy->type == kObjGroup) freshenGroupIn(to, copy);
    else copy->groupId = static_cast<int16_t>(-copy->groupId);
    return copy;
}

// The group must already be a record of the document's own list, as the new handle is added there.
void makeGroupCopyFresh(DrawingDoc *doc, GraphicObject *group) { freshenGroupIn(doc->objects, group); }

void pageInnerRect(const DrawingDoc *doc, VyrRect *out) {
    const int16_t inset = doc->paperSystem == 1 ? 762 : 600;
    *out = VyrRect{clamp16(doc->page.x + inset), clamp16(doc->page.y + inset), clamp16(doc->page.w - 2 * inset),
                   clamp16(doc->page.h - 2 * inset)};
}

double deviceDotsPerUnit(VyrVgc *vgc) {
    // Without a context or a usable resolution, 72 dots per inch and 600 units per centimetre
    // apply, giving about 0.047 dots per unit.
    int32_t dpi = vgc ? vyrVgcQueryParam(vgc, 1) : 0;
    if (dpi <= 0) dpi = 72;
    const double perCm = vgc && vgc->unitsPerCm > 0 ? vgc->unitsPerCm : 600.0;
    return dpi / 2.54 / perCm;
}

void syncViewTransform(DrawingDoc *doc) {
    VyrVgc *vgc = doc ? doc->screenVgc : nullptr;
    if (!vgc || !doc->window) return;
    vyrVgcSetZoom(vgc, doc->zoom);
    vgc->worldOffsetX = static_cast<int16_t>(doc->page.w / 2);
    vgc->worldOffsetY = static_cast<int16_t>(doc->page.h / 2);
    const VyrWindow *w = doc->window;
    // Scroll positions count steps of unitWidth and unitHeight: with the work area at 20, a scroll
    // of 3 and steps of 16, the offset is -28.
    vgc->deviceOffsetX = clamp16(w->workArea.x - w->scrollX * w->unitWidth);
    vgc->deviceOffsetY = clamp16(w->workArea.y - w->scrollY * w->unitHeight);
    clipToVisiblePage(doc);
}

void objectRectToWindow(DrawingDoc *doc, const VyrRect *page, VyrRect *out) {
    *out = VyrRect{0, 0, 0, 0};
    VyrVgc *vgc = doc ? doc->screenVgc : nullptr;
    if (!vgc || !doc->window) return;
    // The size grows by 14 where the corner moves by 7, so the margin is equal on both sides.
    const int16_t margin = vyrVgcMapX(vgc, 1, 7), wide = vyrVgcMapX(vgc, 1, 14);
    const int16_t marginY = vyrVgcMapY(vgc, 1, 7), high = vyrVgcMapY(vgc, 1, 14);
    VyrRect grown{clamp16(page->x - margin), clamp16(page->y - marginY), clamp16(page->w + wide),
                  clamp16(page->h + high)};
    vyrVgcMapRect(vgc, 2, &grown, out);  // window coordinates: no y flip
    int16_t cw = 0, ch = 0;
    vyrWinGetSize(doc->window, &cw, &ch);
    const VyrRect client{0, 0, cw, ch};
    vyrRectIntersect(&client, out);
    // A rectangle outside the client area can come out with a negative size; as 0 it tells
    // invalidateObjectRect that there is nothing to repaint.
    if (out->w < 0) out->w = 0;
    if (out->h < 0) out->h = 0;
}

void invalidateObjectRect(DrawingDoc *doc, const VyrRect *page) {
    VyrRect r;
    objectRectToWindow(doc, page, &r);
    if (doc && doc->window && r.w > 0 && r.h > 0) vyrWinRedraw(doc->window, &r);
}
