// Hit testing, handles and selection marks.
#include "app/drawing/hittest.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/drawing/drawdoc.h"
#include "app/drawing/graphic.h"
#include "app/drawing/mousemodes.h"
#include "app/drawing/objlist.h"
#include "layer/graphics/vyrcurve.h"
#include "layer/graphics/vyrgeom.h"
#include "layer/graphics/vyrvgc.h"

namespace {
// An odd size lets a mark centre on one pixel, with three more on either side.
constexpr int16_t kMarkPixels = 7;
constexpr int16_t kHandleReach = 5;  // the hit square reaches 5 pixels around the handle
// The upper limit is the largest count that fits the int16_t passed to the curve flattening.
constexpr int32_t kCurveBufferMin = 2048;
constexpr int32_t kCurveBufferMax = 32767;

int16_t clamp16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767)); }

// While the screen context draws outlines only, no object counts as filled, so the hit tests below
// look at edges alone.
bool draft(const DrawingDoc *doc) { return doc && doc->screenVgc && doc->screenVgc->outlineOnly; }
bool filled(const DrawingDoc *doc, const GraphicObject *o) { return objFillKind(o) != 0 && !draft(doc); }

// The hit tests run on the GUI thread only; their buffers grow to the largest
// object met and are then reused, so no test allocates.
std::vector<VyrPoint> &pointBuffer() {
    static std::vector<VyrPoint> b(1024);
    return b;
}
// The two arrays run in parallel, one flag for each point, and must be resized together.
struct FlatBuffer {
    std::vector<VyrPoint> points;
    std::vector<uint8_t> flags;
};
FlatBuffer &flatBuffer() {
    static FlatBuffer b;
    return b;
}

// The object's points as absolute positions; n the point count.
const VyrPoint *expanded(const GraphicObject *o, int32_t *n) {
    *n = o->value1 / 2;
    // value1 counts coordinates, two for each point. The result points into the shared buffer and
    // holds only until the next call; the buffer never shrinks, so go by n and not by its size.
    if (*n < 1) return nullptr;
    std::vector<VyrPoint> &b = pointBuffer();
    if (b.size() < static_cast<size_t>(*n)) b.resize(static_cast<size_t>(*n));
    expandPoints(o, b.data());
    return b.data();
}

// The handle points of a box in hit-test order, with whether each is offered.
struct Handle {
    int16_t x, y;
    int16_t number;
    bool offered;
};
// The corners come first because findHandle takes the first match, so they win over the edge
// middles where the squares of a small box overlap. With x 10 and width 20 the right handles are
// at 30 and the middle at 20. A box of height 1 offers neither 1 nor 5, one of width 1 neither 3
// nor 7.
void handlesOf(const VyrRect &b, Handle out[8]) {
    const int16_t hx = static_cast<int16_t>(b.x + (b.w >> 1)), hy = static_cast<int16_t>(b.y + (b.h >> 1));
    const auto r = static_cast<int16_t>(b.x + b.w), bo = static_cast<int16_t>(b.y + b.h);
    out[0] = {b.x, b.y, 0, true};
    out[1] = {r, b.y, 2, true};
    out[2] = {r, bo, 4, true};
    out[3] = {b.x, bo, 6, true};
    out[4] = {hx, b.y, 1, b.h > 1};
    out[5] = {hx, bo, 5, b.h > 1};
    out[6] = {r, hy, 3, b.w > 1};
    out[7] = {b.x, hy, 7, b.w > 1};
}

// One 7 x 7 mark centred on a window pixel, on the frame context (pixel units).
void mark(VyrVgc *v, int16_t cx, int16_t cy, bool hollow) {
    const int16_t h = kMarkPixels / 2;
    const auto x1 = static_cast<int16_t>(cx - h), y1 = static_cast<int16_t>(cy - h);
    const auto x2 = static_cast<int16_t>(cx + h), y2 = static_cast<int16_t>(cy + h);
    if (!hollow) {
        const VyrBox box{x1, y1, x2, y2};
        vyrVgcBar(v, &box);
        return;
    }
    // The last point stops one pixel below the first. Returning to the start itself would touch
    // that corner twice, and under exclusive-or that clears it.
    const VyrPoint p[5] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, static_cast<int16_t>(y1 + 1)}};
    vyrVgcPolyline(v, 5, p);
}

// A point exactly on the ellipse counts as outside, and a half axis that is not positive contains
// nothing.
bool insideEllipse(double dx, double dy, double a, double b) {
    if (!(a > 0) || !(b > 0)) return false;
    const double u = dx / a, w = dy / b;
    return u * u + w * w < 1.0;
}
}  // namespace

int16_t halfHandleTolerance(const VyrVgc *vgc) {
    return static_cast<int16_t>(vgc ? vyrVgcMapX(vgc, 1, kMarkPixels) >> 1 : 0);
}

// The page point is mapped to pixels and compared there, so the reach stays 11 x 11 pixels at any
// zoom.
int hitHandleSquare(const VyrVgc *vgc, int16_t x, int16_t y, int16_t deviceX, int16_t deviceY) {
    int16_t px = 0, py = 0;
    vyrVgcMap(vgc, 2, x, y, &px, &py);
    return deviceX >= px - kHandleReach && deviceX <= px + kHandleReach && deviceY >= py - kHandleReach &&
           deviceY <= py + kHandleReach;
}

// Corners are tried in numbering order, so the lower number wins when the squares overlap.
int16_t findBoxCorner(const VyrVgc *vgc, const VyrRect *box, int16_t deviceX, int16_t deviceY) {
    const int16_t r = clamp16(int32_t{box->x} + box->w), d = clamp16(int32_t{box->y} + box->h);
    const VyrPoint corners[4] = {{box->x, box->y}, {r, box->y}, {r, d}, {box->x, d}};
    for (int16_t k = 0; k < 4; ++k)
        if (hitHandleSquare(vgc, corners[k].x, corners[k].y, deviceX, deviceY)) return static_cast<int16_t>(k + 1);
    return 0;
}

int16_t findHandle(const VyrVgc *vgc, int16_t deviceX, int16_t deviceY, const VyrRect *bounds) {
    Handle hs[8];
    handlesOf(*bounds, hs);
    for (const Handle &h : hs)
        if (h.offered && hitHandleSquare(vgc, h.x, h.y, deviceX, deviceY)) return h.number;
    return -1;
}

// The grown box is half open and computed in 64 bits, so bounds near the int16_t limits cannot
// wrap. With x 10, width 20 and t 3 it accepts x from 7 to 32.
int pointNearBounds(int16_t x, int16_t y, const VyrRect *box, int16_t t) {
    const int64_t left = int64_t{box->x} - t, top = int64_t{box->y} - t;
    const int64_t w = int64_t{box->w} + 2 * t, h = int64_t{box->h} + 2 * t;
    return x >= left && x < left + w && y >= top && y < top + h;
}

// The bounds test comes first as a cheap rejection, and the class slots rely on it. A class
// without a slot is hit anywhere in its grown bounds.
int hitTestObject(DrawingDoc *doc, GraphicObject *o, int16_t t, int16_t x, int16_t y) {
    if (!o || !pointNearBounds(x, y, &o->bounds, t)) return 0;
    const GraphicClass *c = classOf(o);
    if (c && c->hitTest) return c->hitTest(doc, o, t, x, y) ? 1 : 0;
    return 1;
}

GraphicObject *outermostGroup(DrawingDoc *doc, GraphicObject *o, int16_t stopAtChart) {
    // A chain can be at most as long as the table of handles; a loop stops there.
    for (int32_t guard = 0; o && o->groupId > 0 && guard <= kObjListMaxHandle; ++guard) {
        // A missing group record, or one that names itself, ends the walk at the object reached so
        // far, so a non-null object always yields a non-null result.
        auto *g = static_cast<GraphicObject *>(objListHandleRecord(doc->objects, o->groupId));
        if (!g || g == o) break;
        o = g;
        if (stopAtChart && groupElementId(o) != 0) break;
    }
    return o;
}

// Takes page units and walks the list from its end, so the last matching object in it wins.
// lastHit keeps the member that was actually struck, while the return value may be the group
// around it.
GraphicObject *findObjectAt(DrawingDoc *doc, int16_t x, int16_t y, int16_t stopAtChart) {
    int16_t t = halfHandleTolerance(doc->screenVgc);
    const bool widen = !draft(doc);
    for (int32_t i = doc->objects ? doc->objects->count : 0; i >= 1; --i) {
        auto *o = static_cast<GraphicObject *>(objListGet(doc->objects, i));
        if (!o || objListIsDeleted(o)) continue;
        const GraphicClass *c = classOf(o);
        if (widen && c && c->hasLineAttributes) t = std::max(t, lineMargin(o));
        // A group is never struck itself; it is found through its members.
        if (o->type == kObjGroup) continue;
        if (hitTestObject(doc, o, t, x, y)) {
            doc->lastHit = o;
            return outermostGroup(doc, o, stopAtChart);
        }
    }
    doc->lastHit = nullptr;
    return nullptr;
}

// Takes device pixels: handles are compared in pixels, bodies in page units after the mapping.
// *handle stays -1 unless a handle was struck, which is how a caller tells a resize from a hit on
// the body.
GraphicObject *findSelectedAt(DrawingDoc *doc, int16_t deviceX, int16_t deviceY, int16_t *handle,
                              int16_t stopAtChart) {
    int16_t x = 0, y = 0;
    vyrVgcMap(doc->screenVgc, 1, deviceX, deviceY, &x, &y);
    if (handle) *handle = -1;
    int16_t t = halfHandleTolerance(doc->screenVgc);
    const bool widen = !draft(doc);
    for (int32_t i = doc->objects ? doc->objects->count : 0; i >= 1; --i) {
        auto *o = static_cast<GraphicObject *>(objListGet(doc->objects, i));
        if (!o || objListIsDeleted(o) || !(o->flags & (kObjSelected | kObjSelectedByGroup))) continue;
        const GraphicClass *c = classOf(o);
        if (widen && c && c->hasLineAttributes) t = std::max(t, lineMargin(o));
        if (!pointNearBounds(x, y, &o->bounds, t)) continue;
        // This is an equality and not a bit test. An object carrying any further flag, such as the
        // locked one, offers no handles and goes to the branch below, which answers with its
        // outermost group.
        if (o->flags == kObjSelected) {
            const int16_t h = findHandle(doc->screenVgc, deviceX, deviceY, &o->bounds);
            if (h >= 0) {
                if (handle) *handle = h;
                return o;
            }
            // For a selected group only the handles count here; its body is struck through its
            // members.
            if (o->type != kObjGroup && hitTestObject(doc, o, t, x, y)) {
                doc->lastHit = o;
                return o;
            }
        } else if (o->type != kObjGroup && hitTestObject(doc, o, t, x, y)) {
            doc->lastHit = o;
            return outermostGroup(doc, o, stopAtChart);
        }
    }
    doc->lastHit = nullptr;
    return nullptr;
}

// hollow needs n entries. The frame context's mix, line, fill and clip are saved and put back,
// because setGhostPen changes the pen that other drawing on this context uses.
void drawPointMarks(DrawingDoc *doc, const VyrPoint *points, int n, const bool *hollow) {
    VyrVgc *v = doc ? doc->frameVgc : nullptr;
    if (!v || !doc->screenVgc || !points) return;
    // The marks go on the frame context in pixels, clipped as the drawing area is.
    const int16_t mix = v->mix;
    const VyrLineAttr line = v->line;
    const VyrFillAttr fill = v->fill;
    const VyrRect clip = v->clip;
    v->clip = doc->screenVgc->clip;
    setGhostPen(v);
    for (int i = 0; i < n; ++i) {
        int16_t dx = 0, dy = 0;
        // The positions are mapped through the screen context, since the points are page units
        // while the frame context draws in pixels.
        vyrVgcMap(doc->screenVgc, 2, points[i].x, points[i].y, &dx, &dy);
        mark(v, dx, dy, hollow[i]);
    }
    v->mix = mix;
    v->line = line;
    v->fill = fill;
    v->clip = clip;
}

// A side below 2 is drawn as 2, so the marks of opposite edges get different page positions: x 10
// with width 1 gives 10 and 11. Otherwise the far marks sit on the last unit inside the box, 29
// for x 10 and width 20.
void drawSelectionMarks(DrawingDoc *doc, const GraphicObject *o) {
    if (!o) return;
    VyrRect b = o->bounds;
    b.w = std::max<int16_t>(b.w, 2);
    b.h = std::max<int16_t>(b.h, 2);
    const auto x2 = static_cast<int16_t>(b.x + b.w - 1), y2 = static_cast<int16_t>(b.y + b.h - 1);
    const auto hx = static_cast<int16_t>(b.x + (b.w >> 1)), hy = static_cast<int16_t>(b.y + (b.h >> 1));
    if (o->flags & kObjLocked) {
        const VyrPoint corners[2] = {{b.x, b.y}, {x2, y2}};
        const bool hollow[2] = {true, true};
        drawPointMarks(doc, corners, 2, hollow);
        return;
    }
    const VyrPoint points[8] = {{b.x, b.y}, {x2, b.y}, {x2, y2}, {b.x, y2}, {hx, b.y}, {x2, hy}, {hx, y2}, {b.x, hy}};
    const bool hollow[8] = {};
    drawPointMarks(doc, points, 8, hollow);
}

// The slot trusts that the point lies in the grown bounds, so a filled box needs no test and an
// unfilled one only nearness to any one edge. With anchor 100, value1 -40 and t 3 the edges are 60
// and 100, so x up to 63 or from 97 on hits.
int16_t hitBox(DrawingDoc *doc, GraphicObject *o, int16_t t, int16_t x, int16_t y) {
    if (filled(doc, o)) return 1;
    // The anchor and the signed width and height give the box's two edges each way.
    const int32_t x1 = o->anchorX, y1 = o->anchorY, x2 = x1 + o->value1, y2 = y1 + o->value2;
    const int32_t left = std::min(x1, x2), right = std::max(x1, x2), top = std::min(y1, y2), bottom = std::max(y1, y2);
    return x <= left + t || x >= right - t || y <= top + t || y >= bottom - t;
}

int16_t hitLine(DrawingDoc *, GraphicObject *o, int16_t t, int16_t x, int16_t y) {
    return static_cast<int16_t>(hitSegment(o->anchorX, o->anchorY, clamp16(int32_t{o->anchorX} + o->value1),
                                           clamp16(int32_t{o->anchorY} + o->value2), x, y, t));
}

// The grown box limits the test to the segment's length. Within it the distance to the line is r *
// sin(angle), the angle lying between the box's diagonal and the ray to the point. For (0,0) to
// (99,99) with t 3, the point (10,14) is 2.83 away and hits, while (10,15) is 3.54 away and
// misses.
int hitSegment(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t px, int16_t py, int16_t t) {
    const int32_t minx = std::min(x1, x2), miny = std::min(y1, y2);
    // Adding 1 keeps both sides at least 1, so the division below also works for vertical segments
    // and single points.
    const int32_t w = std::abs(int32_t{x2} - x1) + 1, h = std::abs(int32_t{y2} - y1) + 1;
    if (px < minx - t || px >= minx - t + w + 2 * t || py < miny - t || py >= miny - t + h + 2 * t) return 0;
    const double dx = px - minx;
    double dy = py - miny;
    // A segment rising from left to right measures from its lower left end.
    if ((y1 > miny && x1 == minx) || (y1 == miny && x1 > minx)) dy = h - dy;
    const double a = std::atan(static_cast<double>(h) / w);
    const double b = std::atan2(dy, dx);
    const double r = std::sqrt(dx * dx + dy * dy);
    return r * std::sin(std::fabs(a - b)) < t;
}

// The interior counts only for a filled object. The outline is tried when the outline mode is 1 or
// in draft, and only between neighbouring points: no segment joins the last point to the first.
int hitPointRun(DrawingDoc *doc, const GraphicObject *o, const VyrPoint *p, int32_t n, int16_t t, int16_t x,
                int16_t y) {
    if (n <= 0) return 0;
    if (filled(doc, o) && vyrPointInPolygon(x, y, p, nullptr, clamp16(n))) return 1;
    if (objOutlineMode(o) != 1 && !draft(doc)) return 0;
    for (int32_t i = 0; i + 1 < n; ++i)
        if (hitSegment(p[i].x, p[i].y, p[i + 1].x, p[i + 1].y, x, y, t)) return 1;
    return 0;
}

int16_t hitPolyline(DrawingDoc *doc, GraphicObject *o, int16_t t, int16_t x, int16_t y) {
    int32_t n = 0;
    const VyrPoint *p = expanded(o, &n);
    return static_cast<int16_t>(p ? hitPointRun(doc, o, p, n, t, x, y) : 0);
}

// Flattens the curve into points, splits these at the move flags and tests each run as a separate
// polyline.
int16_t hitCurve(DrawingDoc *doc, GraphicObject *o, int16_t t, int16_t x, int16_t y) {
    int32_t n = 0;
    const VyrPoint *p = expanded(o, &n);
    if (!p || n < 2) return 0;
    FlatBuffer &f = flatBuffer();
    // Room for 16 flattened points per control point, within the limits: 10 points get 2048, 200
    // get 3200 and 3000 get 32767.
    const auto capacity = static_cast<size_t>(std::clamp<int64_t>(int64_t{n} * 16, kCurveBufferMin, kCurveBufferMax));
    if (f.points.size() < capacity) {
        f.points.resize(capacity);
        f.flags.resize(capacity);
    }
    // m goes in as the room available and comes back as the number of points produced.
    int16_t m = static_cast<int16_t>(std::min<size_t>(f.points.size(), kCurveBufferMax));
    vyrCurvePoints(clamp16(n), p, pathFlags(o), &m, f.points.data(), f.flags.data(), 60, 1);
    if (m <= 0) return 0;
    f.flags[0] = 0;
    f.flags[static_cast<size_t>(m - 1)] = 0;
    int32_t start = 0;
    // Running on to i == m closes the final run. With 10 points and a move at index 4 the runs are
    // 0 to 3 and 4 to 9.
    for (int32_t i = 1; i <= m; ++i) {
        if (i < m && !(f.flags[static_cast<size_t>(i)] & kVyrPathMove)) continue;
        if (hitPointRun(doc, o, f.points.data() + start, i - start, t, x, y)) return 1;
        start = i;
    }
    return 0;
}

// The anchor is the centre and the two values are half axes. An unfilled arc is hit in the ring
// between two ellipses: with value1 50 and t 4 the outer half axis is 52 and the inner 44. The
// whole ellipse is tested, whatever part of it is drawn.
int16_t hitArc(DrawingDoc *doc, GraphicObject *o, int16_t t, int16_t x, int16_t y) {
    const double dx = x - o->anchorX, dy = y - o->anchorY;
    const double a = (2.0 * o->value1 + t) / 2.0, b = (2.0 * o->value2 + t) / 2.0;
    if (!insideEllipse(dx, dy, a, b)) return 0;
    if (filled(doc, o)) return 1;
    const double ia = a - 2.0 * t, ib = b - 2.0 * t;
    // When the ring is as thick as the ellipse there is no hole left, so every point inside hits.
    if (ia <= 0 || ib <= 0) return 1;
    return insideEllipse(dx, dy, ia, ib) ? 0 : 1;
}

// The array is indexed by object type. Types not set here get no slot from this function, and
// hitTestObject then goes by their bounds.
void initHitSlots(GraphicClass *c) {
    c[kObjRect].hitTest = c[kObjRoundRect].hitTest = hitBox;
    c[kObjArc].hitTest = hitArc;
    c[kObjLine].hitTest = hitLine;
    c[kObjFreehand].hitTest = c[kObjPolyline].hitTest = hitPolyline;
    c[kObjPath].hitTest = hitCurve;
}
