/*
 * Draws objects through a per-type table of functions. initDrawSlots fills the table and must run
 * first; drawObject then looks up the object's class and calls its slot. Most slots set the group
 * tag and attributes with begin, fill before they outline so that the outline stays on top, and
 * close the area again. Text and groups set the tag themselves and open no area.
 */
#include "app/drawing/objdraw.h"

#include <vector>

#include "layer/graphics/vyrtext.h"

namespace {

// Begins an object's bracket: tag, attributes; the caller draws and ends it.
void begin(VyrVgc *vgc, const GraphicObject *o) {
    vyrVgcBeginArea(vgc);
    vyrVgcSetTag(vgc, o->groupId);
    objectAttributesToVgc(vgc, o);
}

// With outlineOnly set, the fill is dropped and the outline forced, so an object that has only a
// fill still shows up as its outline.
bool wantsFill(const VyrVgc *vgc, const GraphicObject *o) { return objFillKind(o) != 0 && !vgc->outlineOnly; }
bool wantsOutline(const VyrVgc *vgc, const GraphicObject *o) { return objOutlineMode(o) == 1 || vgc->outlineOnly; }

// The far corner is anchor plus size: anchor 20 and width 30 give x2 = 50. For records from
// createBoxObject the sum is one of the given corners, so it fits 16 bits.
VyrBox boxOf(const GraphicObject *o) {
    return VyrBox{o->anchorX, o->anchorY, static_cast<int16_t>(o->anchorX + o->value1),
                  static_cast<int16_t>(o->anchorY + o->value2)};
}

void drawRect(VyrVgc *vgc, const GraphicObject *o) {
    begin(vgc, o);
    const VyrBox b = boxOf(o);
    if (wantsFill(vgc, o)) vyrVgcBar(vgc, &b);
    if (wantsOutline(vgc, o)) {
        const VyrPoint p[5] = {{b.x1, b.y1}, {b.x1, b.y2}, {b.x2, b.y2}, {b.x2, b.y1}, {b.x1, b.y1}};
        vyrVgcPolyline(vgc, 5, p);
    }
    vyrVgcEndArea(vgc);
}

void drawRoundRect(VyrVgc *vgc, const GraphicObject *o) {
    begin(vgc, o);
    const VyrBox b = boxOf(o);
    if (wantsFill(vgc, o)) vyrVgcRoundBoxFill(vgc, &b);
    if (wantsOutline(vgc, o)) vyrVgcRoundBox(vgc, &b);
    vyrVgcEndArea(vgc);
}

void drawArc(VyrVgc *vgc, const GraphicObject *o) {
    begin(vgc, o);
    const int16_t cx = o->anchorX, cy = o->anchorY, rx = o->value1, ry = o->value2, s = o->value3, e = o->value4;
    if (wantsFill(vgc, o)) vyrVgcPie(vgc, cx, cy, rx, ry, s, e);
    if (wantsOutline(vgc, o)) {
        vyrVgcArc(vgc, cx, cy, rx, ry, s, e);
        // A partial arc that has a fill and its own outline also gets the two radii, closing the
        // pie. From 0 to 900 the remainder is -900, so they are drawn; from 0 to 3600 it is 0, a
        // full turn without radii. An outline forced by outlineOnly alone gets the curve only.
        if ((s - e) % 3600 != 0 && objFillKind(o) != 0 && objOutlineMode(o) == 1) {
            int16_t sx, sy, ex, ey;
            arcPoint(rx, ry, s, &sx, &sy);
            arcPoint(rx, ry, e, &ex, &ey);
            const VyrPoint p[3] = {{static_cast<int16_t>(cx + sx), static_cast<int16_t>(cy - sy)},
                                   {cx, cy},
                                   {static_cast<int16_t>(cx + ex), static_cast<int16_t>(cy - ey)}};
            vyrVgcPolyline(vgc, 3, p);
        }
    }
    vyrVgcEndArea(vgc);
}

// Tests neither fill nor outline mode: a line is stroked in any case.
void drawLine(VyrVgc *vgc, const GraphicObject *o) {
    begin(vgc, o);
    const VyrPoint p[2] = {{o->anchorX, o->anchorY},
                           {static_cast<int16_t>(o->anchorX + o->value1), static_cast<int16_t>(o->anchorY + o->value2)}};
    vyrVgcPolyline(vgc, 2, p);
    vyrVgcEndArea(vgc);
}

std::vector<VyrPoint> pointsOf(const GraphicObject *o) {
    // value1 counts coordinates, two per point: 8 gives 4 points, and 1 or less gives an empty
    // list.
    std::vector<VyrPoint> p(static_cast<size_t>(o->value1 > 1 ? o->value1 / 2 : 0));
    if (!p.empty()) expandPoints(o, p.data());
    return p;
}

void drawPoints(VyrVgc *vgc, const GraphicObject *o) {
    const std::vector<VyrPoint> p = pointsOf(o);
    const auto n = static_cast<int16_t>(p.size());
    begin(vgc, o);
    if (n > 0 && wantsFill(vgc, o)) vyrVgcPolygon(vgc, n, p.data());
    if (n > 1 && wantsOutline(vgc, o)) vyrVgcPolyline(vgc, n, p.data());
    vyrVgcEndArea(vgc);
}

void drawPath(VyrVgc *vgc, const GraphicObject *o) {
    const std::vector<VyrPoint> p = pointsOf(o);
    const auto n = static_cast<int16_t>(p.size());
    begin(vgc, o);
    if (n > 0 && wantsFill(vgc, o)) vyrVgcFillPath(vgc, n, pathFlags(o), p.data());
    if (n > 1 && wantsOutline(vgc, o)) vyrVgcStrokePath(vgc, n, pathFlags(o), p.data());
    vyrVgcEndArea(vgc);
}

void drawMarker(VyrVgc *vgc, const GraphicObject *o) {
    // Size 0 draws nothing, not even an empty area.
    if (o->value2 == 0) return;
    begin(vgc, o);
    // Set after begin, so the record's own size and symbol win over what the attributes put in the
    // context.
    vgc->markerSize = o->value2;
    vgc->markerType = o->value1;
    vyrVgcMarker(vgc, o->anchorX, o->anchorY);
    vyrVgcEndArea(vgc);
}

void drawText(VyrVgc *vgc, const GraphicObject *o) {
    // Empty text returns before the tag or attributes in the context are touched.
    if (!objectText(o)[0]) return;
    vyrVgcSetTag(vgc, o->groupId);
    textAttributesToVgc(vgc, o);
    vyrVgcTextMarked(vgc, o->anchorX, o->anchorY, objectText(o));
}

// Writes only the group's ids; the members are records of their own and are drawn separately.
void drawGroup(VyrVgc *vgc, const GraphicObject *g) {
    vyrVgcSetTag(vgc, g->groupId);
    vyrVgcMetaRect(vgc, groupElementId(g), groupSubId(g), groupMemberId(g), 0);
}

}  // namespace

void initDrawSlots(GraphicClass *c) {
    c[kObjGroup].draw = drawGroup;
    c[kObjRect].draw = drawRect;
    c[kObjRoundRect].draw = drawRoundRect;
    c[kObjArc].draw = drawArc;
    c[kObjLine].draw = drawLine;
    c[kObjFreehand].draw = c[kObjPolyline].draw = drawPoints;
    c[kObjText].draw = drawText;
    c[kObjPath].draw = drawPath;
    c[kObjMarker].draw = drawMarker;
}

void drawObject(VyrVgc *vgc, const GraphicObject *o) {
    const GraphicClass *c = classOf(o);
    if (vgc && c && c->draw) c->draw(vgc, o);
}

void drawSelectedObjects(const ObjectList *list, VyrVgc *vgc) {
    const int32_t n = list ? list->count : 0;
    // List positions run from 1 to count, and deleted records still occupy one, hence the check. A
    // null list counts as empty.
    for (int32_t i = 1; i <= n; ++i) {
        auto *o = static_cast<const GraphicObject *>(objListGet(list, i));
        if (!objListIsDeleted(o) && (o->flags & (kObjSelected | kObjSelectedByGroup))) drawObject(vgc, o);
    }
}
