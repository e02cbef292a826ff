/*
 * Changes the geometry of drawing objects: turns, mirrors and skews them and converts shapes to
 * polylines or paths. The functions for the object types are entered in the class table by
 * initTransformSlots, and the two selection commands at the end reach them through it. A shape
 * whose fields cannot hold the result, such as a rectangle turned by 30 degrees, is first
 * converted and then handled point by point. Conversion ends in becomePoints, which may move the
 * record, so a caller must go on with the pointer handed back.
 */
#include "app/drawing/transform.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "app/drawing/drawdoc.h"
#include "app/drawing/graphic.h"
#include "app/drawing/groups.h"
#include "app/drawing/objcreate.h"
#include "app/drawing/objgeom.h"
#include "app/drawing/selection.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrmouse.h"
#include "layer/graphics/vyrcurve.h"
#include "layer/graphics/vyrgeom.h"
#include "resources/zelk_ids.h"

// Replaces the record's payload by the points and flags of a point type.
int16_t becomePoints(DrawingDoc *doc, GraphicObject **object, uint8_t type, const VyrPoint *points,
                     uint8_t *flags, int32_t count) {
    // points must lie outside the record, because the resize overwrites the payload before
    // storePoints fills it. flags is read for a path only, so a polyline may pass null. A return
    // of 0 comes before the type and the values are touched.
    const int32_t coords = 2 * count;
    const int32_t size = objectPayloadSize(type, coords);
    std::vector<uint8_t> zeros;
    try {
        zeros.assign(static_cast<size_t>(size), 0);
    } catch (const std::bad_alloc &) {
        return 0;
    }
    if (!resizeObjectRecord(doc, object, zeros.data(), size)) return 0;
    // Fetched again, since the resize may have moved the record.
    GraphicObject *o = *object;
    o->type = type;
    // Counts coordinates, not points: five points give 10, and pointsOf halves it again.
    o->value1 = static_cast<int16_t>(coords);
    o->value2 = type == kObjPath ? static_cast<int16_t>(count) : 0;
    o->value3 = o->value4 = 0;
    storePoints(o, points);
    if (type == kObjPath) {
        // The first point cannot carry the move flag; the caller's array is changed by this.
        flags[0] = static_cast<uint8_t>(flags[0] & ~kVyrPathMove);
        setPathFlags(o, flags);
    }
    updateObjectBounds(doc, o);
    return 1;
}

namespace {

constexpr int16_t kRoundBoxRadius = 240;  // 0.4 cm

int16_t clamp16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767)); }
// Angles are in tenths of a degree. The second step is needed because % keeps the sign: -900
// becomes 2700.
int16_t angleMod(int32_t a) { return static_cast<int16_t>(((a % 3600) + 3600) % 3600); }
// Wraps instead of clamping, so that an offset too large for 16 bits still leads back to the same
// end. From -30000 to 30000 the offset 60000 is kept as -5536, and adding it wraps round to 30000
// again.
int16_t wrap16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }

void outOfMemory() { vyrAlertBeep(kAlertNoMemory); }

// The points of a point object, absolute; empty when it holds none.
bool pointsOf(const GraphicObject *o, std::vector<VyrPoint> *p) {
    // value1 holds two coordinates for each point.
    const int32_t n = o->value1 / 2;
    if (n < 1) return false;
    p->resize(static_cast<size_t>(n));
    expandPoints(o, p->data());
    return true;
}

// Start and end of a line, the end absolute.
void lineEnds(const GraphicObject *o, VyrPoint *a, VyrPoint *b) {
    *a = VyrPoint{o->anchorX, o->anchorY};
    *b = VyrPoint{wrap16(int32_t(o->anchorX) + o->value1), wrap16(int32_t(o->anchorY) + o->value2)};
}

void storeLineEnds(GraphicObject *o, VyrPoint a, VyrPoint b) {
    o->anchorX = a.x;
    o->anchorY = a.y;
    o->value1 = wrap16(int32_t(b.x) - a.x);
    o->value2 = wrap16(int32_t(b.y) - a.y);
}

// ---- convert to path

int16_t lineToPath(DrawingDoc *doc, GraphicObject **o) {
    VyrPoint p[2];
    lineEnds(*o, &p[0], &p[1]);
    return becomePoints(doc, o, kObjPolyline, p, nullptr, 2);
}

int16_t rectToPath(DrawingDoc *doc, GraphicObject **object) {
    const GraphicObject *o = *object;
    const int16_t x = o->anchorX, y = o->anchorY;
    const int16_t x2 = wrap16(int32_t(x) + o->value1), y2 = wrap16(int32_t(y) + o->value2);
    // The corners are copied before the record is rewritten, and the first is repeated at the end
    // to close the outline.
    const VyrPoint p[5] = {{x, y}, {x2, y}, {x2, y2}, {x, y2}, {x, y}};
    return becomePoints(doc, object, kObjPolyline, p, nullptr, 5);
}

int16_t roundRectToPath(DrawingDoc *doc, GraphicObject **object) {
    const GraphicObject *o = *object;
    const VyrBox box{o->anchorX, o->anchorY, clamp16(int32_t(o->anchorX) + o->value1),
                     clamp16(int32_t(o->anchorY) + o->value2)};
    VyrPoint p[kVyrRoundBoxPoints];
    uint8_t f[kVyrRoundBoxPoints];
    int16_t n = 0;
    // The radius comes from roundBoxRadius, so the corners of a small box do not run into each
    // other.
    vyrRoundBoxPoints(&box, roundBoxRadius(o->value1, o->value2), p, f, &n);
    return becomePoints(doc, object, kObjPath, p, f, n);
}

int16_t arcToPath(DrawingDoc *doc, GraphicObject **object) {
    const GraphicObject *o = *object;
    VyrPoint p[kVyrArcMaxPoints];
    uint8_t f[kVyrArcMaxPoints];
    // Centre, radii and angles are used up here, before becomePoints gives value1 to value4 their
    // new meaning.
    const int16_t n = vyrArcPoints(p, f, o->anchorX, o->anchorY, o->value1, o->value2, o->value3, o->value4,
                                   objFillKind(o) != 0 ? 1 : 0);
    return becomePoints(doc, object, kObjPath, p, f, n);
}

// ---- rotate

void rotatePoint(VyrPoint *p, const ObjRotation *r) { vyrRotPoint(&p->x, &p->y, r); }

int16_t anchorRotate(DrawingDoc *, GraphicObject *o, const ObjRotation *r) {
    vyrRotPoint(&o->anchorX, &o->anchorY, r);
    return 1;
}

int16_t textRotate(DrawingDoc *doc, GraphicObject *o, const ObjRotation *r) {
    anchorRotate(doc, o, r);
    // A text keeps its angle in lineWidth. A text at 3500 turned by 200 ends at 100.
    o->lineWidth = angleMod(int32_t(o->lineWidth) + r->angle);
    return 1;
}

int16_t lineRotate(DrawingDoc *, GraphicObject *o, const ObjRotation *r) {
    VyrPoint a, b;
    // The end is stored as an offset from the start, so both ends are made absolute, turned, and
    // the offset is taken anew.
    lineEnds(o, &a, &b);
    rotatePoint(&a, r);
    rotatePoint(&b, r);
    storeLineEnds(o, a, b);
    return 1;
}

int16_t pointsRotate(DrawingDoc *, GraphicObject *o, const ObjRotation *r) {
    std::vector<VyrPoint> p;
    try {
        // An object without points has nothing to turn, which counts as success. The work is done
        // on a copy, so running out of memory leaves the object as it was.
        if (!pointsOf(o, &p)) return 1;
    } catch (const std::bad_alloc &) {
        outOfMemory();
        return 0;
    }
    for (VyrPoint &q : p) rotatePoint(&q, r);
    storePoints(o, p.data());
    return 1;
}

// A shape its own fields cannot hold turned becomes a path first; the record
// may move, so the path's slot works on the record where it now is.
template <int16_t (*Slot)(DrawingDoc *, GraphicObject *, const ObjRotation *)>
int16_t viaPath(DrawingDoc *doc, GraphicObject *o, const ObjRotation *r) {
    // The change of type lasts: turning the object back later does not make it a rectangle or an
    // arc again.
    GraphicObject *moved = o;
    if (!callConvertToPath(doc, &moved)) {
        outOfMemory();
        return 0;
    }
    return Slot(doc, moved, r);
}

// Only quarter turns fit the fields of an arc, whose axes lie along x and y. Turns of 900 and 2700
// swap the two radii, and both angles move on with the turn: a start of 3000 turned by 900 becomes
// 300.
int16_t arcRotate(DrawingDoc *doc, GraphicObject *o, const ObjRotation *r) {
    const int16_t a = angleMod(r->angle);
    if (a % 900 != 0) return viaPath<pointsRotate>(doc, o, r);
    vyrRotPoint(&o->anchorX, &o->anchorY, r);
    if (a == 900 || a == 2700) std::swap(o->value1, o->value2);
    o->value3 = angleMod(int32_t(o->value3) + a);
    o->value4 = angleMod(int32_t(o->value4) + a);
    return 1;
}

int16_t boxRotate(DrawingDoc *doc, GraphicObject *o, const ObjRotation *r) {
    const int16_t a = angleMod(r->angle);
    if (a % 900 != 0) return viaPath<pointsRotate>(doc, o, r);
    // The centre is turned and the box rebuilt around it, because the anchor corner would end up
    // as a different corner. A box of 101 by 41 at (0, 0) has half extents 50 and 20; after a
    // quarter turn its anchor lies 20 left of and 50 above the turned centre, and its size is 41
    // by 101.
    const int16_t hx = clamp16(vyrRound((o->value1 - 1) / 2.0));
    const int16_t hy = clamp16(vyrRound((o->value2 - 1) / 2.0));
    VyrPoint c{wrap16(int32_t(o->anchorX) + hx), wrap16(int32_t(o->anchorY) + hy)};
    rotatePoint(&c, r);
    if (a == 900 || a == 2700) {
        o->anchorX = wrap16(int32_t(c.x) - hy);
        o->anchorY = wrap16(int32_t(c.y) - hx);
        std::swap(o->value1, o->value2);
    } else {
        o->anchorX = wrap16(int32_t(c.x) - hx);
        o->anchorY = wrap16(int32_t(c.y) - hy);
    }
    return 1;
}

// ---- mirror

void mirrorPoint(VyrPoint *p, int16_t ax, int16_t ay, int16_t direction) {
    // Direction 0 mirrors top to bottom, any other value left to right. With the axis at 100 a
    // coordinate of 130 becomes 70.
    if (direction == 0) p->y = wrap16(2 * int32_t(ay) - p->y);
    else p->x = wrap16(2 * int32_t(ax) - p->x);
}

void anchorMirror(GraphicObject *o, int16_t ax, int16_t ay, int16_t direction) {
    VyrPoint p{o->anchorX, o->anchorY};
    mirrorPoint(&p, ax, ay, direction);
    o->anchorX = p.x;
    o->anchorY = p.y;
}

void lineMirror(GraphicObject *o, int16_t ax, int16_t ay, int16_t direction) {
    VyrPoint a, b;
    lineEnds(o, &a, &b);
    mirrorPoint(&a, ax, ay, direction);
    mirrorPoint(&b, ax, ay, direction);
    storeLineEnds(o, a, b);
}

void boxMirror(GraphicObject *o, int16_t ax, int16_t ay, int16_t direction) {
    VyrPoint a, b;
    lineEnds(o, &a, &b);
    mirrorPoint(&a, ax, ay, direction);
    mirrorPoint(&b, ax, ay, direction);
    // Mirroring swaps the sides, so the smaller coordinates become the anchor again and the
    // extents stay positive. A box from 10 to 40 mirrored at 50 has ends 90 and 60, giving anchor
    // 60 and extent 30.
    o->anchorX = std::min(a.x, b.x);
    o->anchorY = std::min(a.y, b.y);
    o->value1 = clamp16(std::abs(int32_t(b.x) - a.x));
    o->value2 = clamp16(std::abs(int32_t(b.y) - a.y));
}

void arcMirror(GraphicObject *o, int16_t ax, int16_t ay, int16_t direction) {
    anchorMirror(o, ax, ay, direction);
    // A mirrored arc runs the other way round, so the new start comes from the old end and the new
    // end from the old start; both are read before either is written.
    const int32_t s = o->value3, e = o->value4;
    if (direction == 0) {
        // An arc from 300 to 1200 becomes 2400 to 3300.
        o->value3 = static_cast<int16_t>(3600 - e);
        o->value4 = static_cast<int16_t>(3600 - s);
    } else {
        // The mirrored angle is 1800 less the old one; a full circle is added to keep it positive.
        // An arc from 300 to 1200 becomes 600 to 1500.
        o->value3 = angleMod(5400 - e);
        o->value4 = angleMod(5400 - s);
    }
}

void pointsMirror(GraphicObject *o, int16_t ax, int16_t ay, int16_t direction) {
    std::vector<VyrPoint> p;
    try {
        if (!pointsOf(o, &p)) return;
    } catch (const std::bad_alloc &) {
        // There is no result to return, so the alert is the only sign that the object was left
        // unmirrored.
        outOfMemory();
        return;
    }
    for (VyrPoint &q : p) mirrorPoint(&q, ax, ay, direction);
    storePoints(o, p.data());
}

// ---- distort

bool distortionUsable(const ObjDistortion *d) { return d && d->width != 0 && d->height != 0; }

int16_t anchorDistort(DrawingDoc *, GraphicObject *o, const ObjDistortion *d) {
    if (!distortionUsable(d)) return 1;
    // distortPoint keeps working values in the structure it is given, so each object uses a copy
    // and the caller's distortion stays as it was.
    ObjDistortion w = *d;
    distortPoint(&w, &o->anchorX, &o->anchorY);
    return 1;
}

int16_t lineDistort(DrawingDoc *, GraphicObject *o, const ObjDistortion *d) {
    if (!distortionUsable(d)) return 1;
    ObjDistortion w = *d;
    VyrPoint a, b;
    lineEnds(o, &a, &b);
    distortPoint(&w, &a.x, &a.y);
    distortPoint(&w, &b.x, &b.y);
    storeLineEnds(o, a, b);
    return 1;
}

int16_t pointsDistort(DrawingDoc *, GraphicObject *o, const ObjDistortion *d) {
    if (!distortionUsable(d)) return 1;
    std::vector<VyrPoint> p;
    try {
        if (!pointsOf(o, &p)) return 1;
    } catch (const std::bad_alloc &) {
        outOfMemory();
        return 0;
    }
    ObjDistortion w = *d;
    for (VyrPoint &q : p) distortPoint(&w, &q.x, &q.y);
    storePoints(o, p.data());
    return 1;
}

int16_t shapeDistort(DrawingDoc *doc, GraphicObject *o, const ObjDistortion *d) {
    // Tested before the conversion, so that an unusable distortion does not turn the shape into a
    // path for nothing.
    if (!distortionUsable(d)) return 1;
    GraphicObject *moved = o;
    if (!callConvertToPath(doc, &moved)) {
        outOfMemory();
        return 0;
    }
    // Corners that no longer lie square need points of their own, so the work goes on with the
    // converted record.
    return pointsDistort(doc, moved, d);
}

}  // namespace



int16_t roundBoxRadius(int16_t width, int16_t height) {
    // Limited to half of each side, rounded up, whatever the sign of the extent: a box of 1000 by
    // 100 gets 50, a large one the full 240.
    int32_t r = kRoundBoxRadius;
    r = std::min<int32_t>(r, (int32_t(std::abs(width)) + 1) / 2);
    r = std::min<int32_t>(r, (int32_t(std::abs(height)) + 1) / 2);
    return static_cast<int16_t>(r);
}

namespace {
// One pass of a perspective: along is the coordinate the pass moves (x for
// the horizontal pass), across the other one, which the pass may move too.
void perspectivePass(ObjDistortion *d, bool horizontal, int32_t &along, int32_t &across) {
    // The same arithmetic serves both passes by choosing the x or the y fields. The references
    // taken here write into the distortion, which is why it cannot be const.
    const int16_t refAlong = horizontal ? d->referenceX : d->referenceY;
    const int16_t refAcross = horizontal ? d->referenceY : d->referenceX;
    const int16_t extentAlong = horizontal ? d->width : d->height;
    const int16_t extentAcross = horizontal ? d->height : d->width;
    const int16_t currentAlong = horizontal ? d->currentX : d->currentY;
    int16_t &currentAcross = horizontal ? d->currentY : d->currentX;
    int16_t &farDAcross = horizontal ? d->farDy : d->farDx;
    const int16_t farDAlong = horizontal ? d->farDx : d->farDy;
    const int16_t farAcross = horizontal ? d->farY : d->farX;
    const double factor = horizontal ? d->horizontalFactor : d->verticalFactor;
    currentAcross = clamp16(across);
    // Points on the two edges across the pass, at the reference and one extent before it, keep
    // their across coordinate; those between or beyond are moved along it first.
    if (across != refAcross && across != refAcross - extentAcross) {
        farDAcross = clamp16(farAcross - across);
        // A zero distance gives slope 0 instead of a division by zero, and the test below guards
        // the other divisor, which vanishes when both slopes are equal.
        d->slope = farDAcross != 0 ? double(farDAlong) / farDAcross : 0.0;
        if (d->slope != d->baseSlope)
            across = vyrRound((d->intercept - currentAlong + across * d->slope) / (d->slope - d->baseSlope));
    }
    // The shift grows with the distance from the reference in both directions and is zero on
    // either reference line. With distances 40 across and 100 along, a factor of 0.5 and an extent
    // of 200 it is 10. across is the value already moved above.
    along = along + vyrRound((across - refAcross) * factor * (along - refAlong) / extentAlong);
}
}  // namespace

void distortPoint(ObjDistortion *d, int16_t *px, int16_t *py) {
    if (!distortionUsable(d)) return;
    int32_t x = *px, y = *py;
    if (!d->perspective) {
        // Both distances are taken before px or py is written, so the two shears do not affect
        // each other. A shearX of 50 over a height of 200 moves a point 100 away from the
        // reference by 25, on either side of it.
        const int32_t dx = std::abs(x - d->referenceX), dy = std::abs(y - d->referenceY);
        *px = clamp16(x + vyrRound(double(d->shearX) * dy / d->height));
        *py = clamp16(y + vyrRound(double(d->shearY) * dx / d->width));
        return;
    }
    if (d->shearX) perspectivePass(d, true, x, y);
    // Works on the coordinates the first pass left, so the order of the two matters. Both stay in
    // 32 bits until they are clamped at the end.
    if (d->shearY) perspectivePass(d, false, y, x);
    *px = clamp16(x);
    *py = clamp16(y);
}

// Texts and markers move by their anchor alone when mirrored or distorted. They get no toPath
// here, nor do the point types; convertSelectionToPaths passes over a class whose slot is null.
void initTransformSlots(GraphicClass *c) {
    c[kObjRect].rotate = c[kObjRoundRect].rotate = boxRotate;
    c[kObjArc].rotate = arcRotate;
    c[kObjLine].rotate = lineRotate;
    c[kObjFreehand].rotate = c[kObjPolyline].rotate = c[kObjPath].rotate = pointsRotate;
    c[kObjText].rotate = textRotate;
    c[kObjMarker].rotate = anchorRotate;

    c[kObjRect].mirror = c[kObjRoundRect].mirror = boxMirror;
    c[kObjArc].mirror = arcMirror;
    c[kObjLine].mirror = lineMirror;
    c[kObjFreehand].mirror = c[kObjPolyline].mirror = c[kObjPath].mirror = pointsMirror;
    c[kObjText].mirror = c[kObjMarker].mirror = anchorMirror;

    c[kObjRect].distort = c[kObjRoundRect].distort = c[kObjArc].distort = shapeDistort;
    c[kObjLine].distort = lineDistort;
    c[kObjFreehand].distort = c[kObjPolyline].distort = c[kObjPath].distort = pointsDistort;
    c[kObjText].distort = c[kObjMarker].distort = anchorDistort;

    c[kObjLine].toPath = lineToPath;
    c[kObjRect].toPath = rectToPath;
    c[kObjRoundRect].toPath = roundRectToPath;
    c[kObjArc].toPath = arcToPath;
}

void mirrorSelection(DrawingDoc *doc, int16_t leftRight) {
    if (!doc || !doc->objects) return;
    VyrRect plain{0, 0, 0, 0}, before{0, 0, 0, 0};
    // The first rectangle gives the mirror axis and the second the area to repaint. An x of 100
    // with a width of 51 puts the axis at 125.
    selectionBounds(doc->objects, &plain, 0);
    selectionBounds(doc->objects, &before, 1);
    const int16_t ax = clamp16(int32_t(plain.x) + plain.w / 2), ay = clamp16(int32_t(plain.y) + plain.h / 2);
    const VyrWaitPointer wait;
    // Comes before the loop, while the objects still have their old shape.
    refreshSelectionMarks(doc, nullptr);
    bool changed = false;
    for (int32_t i = 1, n = objListCount(doc->objects, 0); i <= n; ++i) {
        auto *o = static_cast<GraphicObject *>(objListGet(doc->objects, i));
        const GraphicClass *c = classOf(o);
        // Positions count from 1, and deleted objects can still be in the list, so each entry is
        // tested.
        if (!o || objListIsDeleted(o) || !isObjectSelected(o) || !c || !c->mirror) continue;
        c->mirror(o, ax, ay, leftRight ? 1 : 0);
        updateObjectBounds(doc, o);
        changed = true;
    }
    if (!changed) return;
    doc->modified = 1;
    // Group bounds depend on their members, so they follow once all of these are mirrored.
    refreshSelectedGroupBounds(doc->objects);
    VyrRect after{0, 0, 0, 0};
    selectionBounds(doc->objects, &after, 1);
    // Old and new places are repainted together; otherwise the old image would remain.
    vyrRectUnion(&before, &after);
    invalidateObjectRect(doc, &before);
}

void convertSelectionToPaths(DrawingDoc *doc) {
    if (!doc || !doc->objects) return;
    VyrRect area{0, 0, 0, 0};
    selectionBounds(doc->objects, &area, 1);
    const VyrWaitPointer wait;
    refreshSelectionMarks(doc, nullptr);
    bool found = false, changed = false;
    for (int32_t i = 1, n = objListCount(doc->objects, 0); i <= n; ++i) {
        auto *o = static_cast<GraphicObject *>(objListGet(doc->objects, i));
        const GraphicClass *c = classOf(o);
        if (!o || objListIsDeleted(o) || !isObjectSelected(o) || !c || !c->toPath) continue;
        found = true;
        // The record may move and o follows it. The loop goes by position and fetches each object
        // afresh, so no old pointer is used.
        if (!c->toPath(doc, &o)) {
            outOfMemory();
            // Stops at the first failure. Objects converted before it stay converted and are still
            // repainted below.
            break;
        }
        changed = true;
    }
    if (changed) {
        doc->modified = 1;
        refreshSelectedGroupBounds(doc->objects);
        VyrRect after{0, 0, 0, 0};
        selectionBounds(doc->objects, &after, 1);
        vyrRectUnion(&area, &after);
        invalidateObjectRect(doc, &area);
    }
    // Depends on found, not on changed: a conversion that failed has already given its own alert.
    if (!found) vyrAlert(kAlertNothingToConvert, 0);
}
