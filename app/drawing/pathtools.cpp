// Freehand, polygon and curve tools, smoothing and thinning.
#include "app/drawing/pathtools.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "app/drawing/docwindow.h"
#include "app/drawing/drawcoord.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/palette.h"
#include "app/drawing/graphic.h"
#include "app/drawing/mousemodes.h"
#include "app/drawing/objcreate.h"
#include "app/drawing/objgeom.h"
#include "app/drawing/objlist.h"
#include "app/drawing/selection.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrmouse.h"
#include "layer/core/vyrwin.h"
#include "layer/graphics/vyrgeom.h"
#include "layer/graphics/vyrvgc.h"
#include "resources/zelk_ids.h"

namespace {
constexpr int16_t kControlKey = 4;
constexpr int32_t kFreehandLimit = 510;  // coordinates a freehand stroke keeps after thinning
constexpr int64_t kThinStart = 8000, kThinStep = 5000;

// Results worked out in 32 bits can leave the 16-bit range of a coordinate; they stop at its edge
// instead of wrapping round to the other sign.
int16_t clampUnits(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767)); }

void outOfMemory() { vyrAlertBeep(kAlertNoMemory); }

// Refused before any record is made: the count lives in a 16-bit field.
bool fitsStoredFormat(int64_t coordinates) {
    if (coordinates <= kObjMaxCoords) return true;
    vyrAlert(kAlertObjectTooLarge, 1, static_cast<int>(kObjMaxCoords / 2));
    return false;
}

// The start of a tool and its tracking both come through here, so first and later points lie on
// the same grid.
void snappedPointer(DrawingDoc *doc, int16_t x, int16_t y, VyrPoint *out) {
    vyrVgcMap(doc->screenVgc, 1, x, y, &out->x, &out->y);
    snapToGrid(doc, &out->x, &out->y, doc->page.x, doc->page.y);
}

// One segment in the ghost pen; drawn twice, it is gone.
void ghostSegment(DrawingDoc *doc, VyrPoint a, VyrPoint b, int16_t mix) {
    VyrVgc *v = doc->screenVgc;
    const int16_t oldMix = v->mix;
    const VyrLineAttr line = v->line;
    const VyrFillAttr fill = v->fill;
    setGhostPen(v);
    // Set after setGhostPen, so that the caller's mix is the one that holds.
    v->mix = mix;
    if (mix != kVyrMixXor) v->line.rgb = vyrRgbBlack;
    const VyrPoint p[2] = {a, b};
    vyrVgcPolyline(v, 2, p);
    v->mix = oldMix;
    v->line = line;
    v->fill = fill;
}

// extra is an area to repaint beyond the new object. Freehand passes the box of the whole stroke,
// because thinning can leave an object smaller than the trail on the screen.
void showMade(DrawingDoc *doc, const VyrRect *extra) {
    GraphicObject *o = doc->lastCreated;
    if (!o) return;
    VyrRect area = o->bounds;
    objectVisibleBounds(o, &area);
    if (extra) vyrRectUnion(&area, extra);
    invalidateObjectRect(doc, &area);
    selectLastCreated(doc);
    doc->modified = 1;
}


// ---------------------------------------------------------------- freehand

struct Freehand {
    std::vector<VyrPoint> points;  // recorded; the last is the copy the next pointer is measured against
    // last is the latest snapped pointer position, recorded or not; trailFrom and trailTo are the
    // ends of the trail segment drawn last.
    VyrPoint last, trailFrom, trailTo;
    int16_t tolerance;
};
// One stroke's state, reset by startFreehandTool and emptied of its points by finishFreehand.
Freehand g_free;

void trackFreehand(DrawingDoc *doc, VyrWindow *w, const VyrMouseEvent *m) {
    Freehand &f = g_free;
    // A move of at most one unit on both axes draws nothing and leaves trailTo alone, so small
    // moves add up until a segment is due.
    f.trailFrom = f.trailTo;
    VyrPoint p{};
    snappedPointer(doc, m->x, m->y, &p);
    if (std::abs(p.x - f.trailFrom.x) > 1 || std::abs(p.y - f.trailFrom.y) > 1) {
        f.trailTo = p;
        ghostSegment(doc, f.trailFrom, f.trailTo, kVyrMixReplace);
    }
    // This refers into points, so it must not be used after the push_back below.
    const VyrPoint &copy = f.points.back();
    if (std::abs(p.x - copy.x) > 2 && std::abs(p.y - copy.y) > 2) {
        try {
            // What gets recorded is the position before the current one, and a fresh copy of it
            // goes on the end. Starting at A the vector is A, A; a far enough move to B gives A,
            // A, A, and one on to C gives A, A, B, B, with C waiting in last.
            f.points.back() = f.last;
            f.points.push_back(f.last);
        } catch (const std::bad_alloc &) {
            // The stroke keeps what it has.
        }
    }
    f.last = p;
    showPosition(w, p.x, p.y, 0);
}

void finishFreehand(DrawingDoc *doc, bool apply) {
    Freehand &f = g_free;
    endMouseMode(doc);
    vyrMouseRestore();
    std::vector<VyrPoint> points;
    // Leaves g_free without points; the stroke's memory goes when this function returns.
    points.swap(f.points);
    // The overpainted trail goes with a repaint of the stroke's box.
    points.pop_back();
    // Recording runs one event behind, so the pointer's final place is added here unless it is
    // already the last point.
    if (points.empty() || points.back().x != f.last.x || points.back().y != f.last.y) {
        try {
            points.push_back(f.last);
        } catch (const std::bad_alloc &) {
        }
    }
    const VyrRect box = pointsBox(points.data(), static_cast<int32_t>(points.size()));
    // Comes before the test below, so a cancelled or tiny stroke loses its trail as well.
    invalidateObjectRect(doc, &box);
    if (!apply || box.w <= f.tolerance || box.h <= f.tolerance) return;
    std::vector<VyrPoint> kept;
    try {
        thinPoints(points, &kept, kFreehandLimit);
    } catch (const std::bad_alloc &) {
        outOfMemory();
        return;
    }
    if (createPolylineObject(doc->window, kept.data(), static_cast<int32_t>(kept.size() * 2))) showMade(doc, &box);
}

// ---------------------------------------------------------------- polygon and curve

struct Polygon {
    // The vertices fixed so far, never empty while the tool runs; rubber is the loose end that
    // follows the pointer from the last of them.
    std::vector<VyrPoint> vertices;
    VyrPoint rubber;
    // curve selects the smoothed path instead of a polyline; skipRelease is set until the button
    // release that belongs to the starting press has been swallowed.
    int16_t curve, skipRelease, tolerance;
};
Polygon g_poly;

// XOR drawing works in pairs: call it before and after a change to rubber or to the last vertex,
// or a stray segment stays on the screen.
void rubberSegment(DrawingDoc *doc) { ghostSegment(doc, g_poly.vertices.back(), g_poly.rubber, kVyrMixXor); }

// Draws or removes every segment as it was drawn: one at a time, so that shared end pixels come back too.
void eraseOutline(DrawingDoc *doc) {
    const std::vector<VyrPoint> &v = g_poly.vertices;
    for (size_t i = 1; i < v.size(); ++i) ghostSegment(doc, v[i - 1], v[i], kVyrMixXor);
    rubberSegment(doc);
}

void finishPolygon(DrawingDoc *doc, bool apply) {
    Polygon &p = g_poly;
    endMouseMode(doc);
    vyrMouseRestore();
    // Must run before the swap, which takes away the vertices it draws from.
    eraseOutline(doc);
    std::vector<VyrPoint> v;
    v.swap(p.vertices);
    if (!apply || v.size() < 2) return;
    const auto n = static_cast<int32_t>(v.size());
    int16_t made = 0;
    // A curve stores far more points than it has vertices, so createSmoothedCurve makes its own
    // size test: 5 vertices take 10 coordinates as a polyline but 26 as a curve.
    if (p.curve) {
        made = createSmoothedCurve(doc, v.data(), n);
    } else if (fitsStoredFormat(int64_t{n} * 2)) {
        made = createPolylineObject(doc->window, v.data(), n * 2);
    }
    if (made) showMade(doc, nullptr);
}

void trackPolygon(DrawingDoc *doc, VyrWindow *w, const VyrMouseEvent *m) {
    VyrPoint q{};
    snappedPointer(doc, m->x, m->y, &q);
    // While the snapped point stays the same, the XOR segment on the screen is left alone.
    if (q.x != g_poly.rubber.x || q.y != g_poly.rubber.y) {
        rubberSegment(doc);
        g_poly.rubber = q;
        rubberSegment(doc);
    }
    showPosition(w, q.x, q.y, 0);
}

bool fixRubberEnd(DrawingDoc *doc) {
    try {
        // The vertex is added before anything is drawn, so a failure leaves the outline matching
        // the state and eraseOutline can still remove it.
        g_poly.vertices.push_back(g_poly.rubber);
    } catch (const std::bad_alloc &) {
        outOfMemory();
        return false;
    }
    // The last vertex now equals rubber, so this draws an empty segment, the partner of the one
    // trackPolygon erases at the next move.
    rubberSegment(doc);
    return true;
}

void polygonButton(DrawingDoc *doc, const VyrMouseEvent *m) {
    Polygon &p = g_poly;
    // Tested ahead of the plain release, so the event that ends the polygon is not also taken as a
    // new vertex.
    if (m->button == 1 && (m->clicks == 2 || (m->shift & kControlKey))) {
        // With Control the pointer's place is a vertex too.
        if (m->clicks == 1 && !fixRubberEnd(doc)) {
            finishPolygon(doc, false);
            return;
        }
        finishPolygon(doc, true);
        return;
    }
    if (m->button == 1 && m->pressed == 0) {
        // startPolygonTool has already stored the starting place as the first vertex; taking this
        // release too would store it twice.
        if (p.skipRelease) {
            p.skipRelease = 0;
            return;
        }
        // The segment to the rubber end stays; a new, empty one starts there.
        if (!fixRubberEnd(doc)) finishPolygon(doc, true);
        return;
    }
    if (m->button == 2 && m->pressed == 0) {
        // With only the starting vertex left there is nothing to take back, so the tool ends
        // without making an object.
        if (p.vertices.size() <= 1) {
            finishPolygon(doc, false);
            return;
        }
        // Takes back one vertex. With A, B, C and the rubber end at R, this erases C-R, then B-C,
        // and draws B-R. The first erase must come before pop_back, while C is still the last
        // vertex.
        rubberSegment(doc);
        const VyrPoint dropped = p.vertices.back();
        p.vertices.pop_back();
        ghostSegment(doc, p.vertices.back(), dropped, kVyrMixXor);
        rubberSegment(doc);
    }
}

void freehandSlot(DrawingDoc *doc, int16_t x, int16_t y, int16_t t) { startFreehandTool(doc, x, y, t); }
// The startTool signature has no curve argument, so this and curveSlot supply 0 and 1.
void polygonSlot(DrawingDoc *doc, int16_t x, int16_t y, int16_t t) { startPolygonTool(doc, 0, x, y, t); }
void curveSlot(DrawingDoc *doc, int16_t x, int16_t y, int16_t t) { startPolygonTool(doc, 1, x, y, t); }
}  // namespace

void startFreehandTool(DrawingDoc *doc, int16_t x, int16_t y, int16_t tolerance) {
    // A second start while a mouse mode runs in this window would overwrite the global state the
    // running tool works on.
    if (!doc || !doc->window || mouseModeRunning(doc->window)) return;
    Freehand &f = g_free;
    f = Freehand{};
    VyrPoint p{};
    snappedPointer(doc, x, y, &p);
    try {
        // Two equal points: the recorded start and the copy that trackFreehand measures against
        // and finishFreehand removes.
        f.points.assign(2, p);
    } catch (const std::bad_alloc &) {
        outOfMemory();
        return;
    }
    f.last = f.trailTo = p;
    f.tolerance = tolerance;
    vyrMouseShape(kPointerCross);
    beginMouseMode(doc, trackFreehand, nullptr, finishFreehand, nullptr);
}

void startPolygonTool(DrawingDoc *doc, int16_t curve, int16_t x, int16_t y, int16_t tolerance) {
    if (!doc || !doc->window || mouseModeRunning(doc->window)) return;
    Polygon &p = g_poly;
    p = Polygon{};
    VyrPoint q{};
    snappedPointer(doc, x, y, &q);
    try {
        p.vertices.push_back(q);
    } catch (const std::bad_alloc &) {
        outOfMemory();
        return;
    }
    p.rubber = q;
    p.curve = curve;
    p.skipRelease = 1;
    p.tolerance = tolerance;
    beginMouseMode(doc, trackPolygon, polygonButton, finishPolygon, eraseOutline);
    // Draws the first, still empty segment, so that the first erase in trackPolygon has a partner.
    rubberSegment(doc);
    vyrMouseShape(kPointerCross);
}

VyrRect pointsBox(const VyrPoint *p, int32_t n) {
    if (!p || n <= 0) return {0, 0, 0, 0};
    int32_t x1 = p[0].x, x2 = p[0].x, y1 = p[0].y, y2 = p[0].y;
    for (int32_t i = 1; i < n; ++i) {
        x1 = std::min<int32_t>(x1, p[i].x);
        x2 = std::max<int32_t>(x2, p[i].x);
        y1 = std::min<int32_t>(y1, p[i].y);
        y2 = std::max<int32_t>(y2, p[i].y);
    }
    // Counting both ends, x from 10 to 14 is 5 wide. A span from -20000 to 20000 would be 40001
    // and is held at 32767.
    return {clampUnits(x1), clampUnits(y1), clampUnits(x2 - x1 + 1), clampUnits(y2 - y1 + 1)};
}

void thinPoints(const std::vector<VyrPoint> &in, std::vector<VyrPoint> *out, int32_t limit) {
    out->clear();
    const size_t n = in.size();
    if (n <= 2) {
        *out = in;
        return;
    }
    // 64 bits: one step across the page squares to more than 32 bits hold.
    for (int64_t threshold = kThinStart;;) {
        // Each pass starts again from the full input with a higher threshold, rather than thinning
        // what the last pass kept.
        out->clear();
        out->push_back(in[0]);
        int64_t sum = 0;
        for (size_t i = 1; i + 1 < n; ++i) {
            const int64_t dx = int64_t{in[i].x} - in[i - 1].x, dy = int64_t{in[i].y} - in[i - 1].y;
            sum += dx * dx + dy * dy;
            // With steps of 50 units each adds 2500, so at the starting threshold of 8000 the
            // fourth step brings 10000 and every fourth point is kept.
            if (sum > threshold) {
                out->push_back(in[i]);
                sum = 0;
            }
        }
        out->push_back(in[n - 1]);
        // A limit of 510 coordinates allows 255 points. The test for two points ends the loop even
        // when the limit is smaller than the two ends need.
        if (static_cast<int64_t>(out->size()) * 2 <= limit || out->size() <= 2) return;
        // Far-flung points would take millions of passes at the fixed step.
        threshold += std::max(kThinStep, threshold / 8);
    }
}

// Node i lands at 3i, with its control points at 3i - 1 and 3i + 1. Four nodes give 10 points,
// with nodes at 0, 3, 6 and 9 and curve marks at 0, 3 and 6; the last node starts no curve and has
// none. Both output arrays need room for 3n - 2 entries.
void smoothPoints(const VyrPoint *p, int32_t n, bool closed, VyrPoint *q, uint8_t *flags) {
    if (n < 2) return;
    const int32_t m = 3 * n - 2;
    for (int32_t i = 0; i < m; ++i) flags[i] = 0;
    q[0] = p[0];
    flags[0] = kVyrPathBezier;
    for (int32_t i = 1; i <= n - 2; ++i) {
        vyrOffsetEnds(p[i - 1].x, p[i - 1].y, p[i].x, p[i].y, p[i + 1].x, p[i + 1].y, &q[3 * i - 1].x,
                      &q[3 * i - 1].y, &q[3 * i + 1].x, &q[3 * i + 1].y);
        q[3 * i] = p[i];
        flags[3 * i] = kVyrPathBezier;
    }
    q[m - 1] = p[n - 1];
    // Provisional, but read below when n is 2, where q[2] is this very point.
    q[m - 2] = p[n - 1];
    // The first and last node are one place, so its neighbours are the last but one node and the
    // second, and the curve runs on through the seam.
    if (closed && n > 2) {
        vyrOffsetEnds(p[n - 2].x, p[n - 2].y, p[0].x, p[0].y, p[1].x, p[1].y, &q[m - 2].x, &q[m - 2].y, &q[1].x,
                      &q[1].y);
        return;
    }
    // An open end has one neighbour only, so its control point lies a third of the way to the next
    // control point. For two nodes at 0 and 90, q[1] becomes 30 and then q[2] becomes 90 - 60 / 3
    // = 70, so q[1] has to be set first.
    q[1] = {clampUnits(p[0].x + (int32_t{q[2].x} - p[0].x) / 3), clampUnits(p[0].y + (int32_t{q[2].y} - p[0].y) / 3)};
    const VyrPoint &before = q[m - 3];
    q[m - 2] = {clampUnits(p[n - 1].x - (int32_t{p[n - 1].x} - before.x) / 3),
                clampUnits(p[n - 1].y - (int32_t{p[n - 1].y} - before.y) / 3)};
}

int16_t createSmoothedCurve(DrawingDoc *doc, const VyrPoint *points, int32_t n) {
    if (!doc || !points || n < 2) return 0;
    const int64_t m = 3 * int64_t{n} - 2;
    // With room for 16,383 points, 5461 nodes still fit (16,381 points) and 5462 do not (16,384).
    if (!fitsStoredFormat(m * 2)) return 0;
    std::vector<VyrPoint> q;
    std::vector<uint8_t> flags;
    try {
        q.resize(static_cast<size_t>(m));
        flags.resize(static_cast<size_t>(m));
    } catch (const std::bad_alloc &) {
        outOfMemory();
        return 0;
    }
    const bool closed = points[0].x == points[n - 1].x && points[0].y == points[n - 1].y;
    smoothPoints(points, n, closed, q.data(), flags.data());
    return createCurveObject(doc->window, q.data(), flags.data(), static_cast<int32_t>(m * 2));
}

int16_t smoothPolyline(DrawingDoc *doc, GraphicObject **object) {
    GraphicObject *o = object ? *object : nullptr;
    if (!doc || !o || o->type != kObjPolyline) return 0;
    const int32_t n = o->value1 / 2;
    // A single point has nothing to smooth; returning 1 lets smoothSelection go on to the next
    // object.
    if (n < 2) return 1;
    const int64_t m = 3 * int64_t{n} - 2;
    if (!fitsStoredFormat(m * 2)) return 0;
    std::vector<VyrPoint> p, q;
    std::vector<uint8_t> flags;
    try {
        p.resize(static_cast<size_t>(n) + 1);
        q.resize(static_cast<size_t>(m));
        flags.resize(static_cast<size_t>(m));
    } catch (const std::bad_alloc &) {
        outOfMemory();
        return 0;
    }
    // The nodes are copied out first, since the record is resized and filled anew below. All
    // working memory is taken before the resize, so running out leaves the polyline as it was.
    expandPoints(o, p.data());
    const bool closed = p[0].x == p[n - 1].x && p[0].y == p[n - 1].y;
    smoothPoints(p.data(), n, closed, q.data(), flags.data());
    const int32_t size = objectPayloadSize(kObjPath, static_cast<int32_t>(m * 2));
    std::vector<uint8_t> zeros;
    try {
        zeros.assign(static_cast<size_t>(size), 0);
    } catch (const std::bad_alloc &) {
        outOfMemory();
        return 0;
    }
    if (!resizeObjectRecord(doc, object, zeros.data(), size)) {
        outOfMemory();
        return 0;
    }
    // The resize can move the record, so the old pointer must not be used again.
    o = *object;
    o->type = kObjPath;
    // value1 counts coordinates and value2 points: 4 nodes give 20 and 10. Both are set before
    // storePoints and setPathFlags, which are passed no count of their own.
    o->value1 = static_cast<int16_t>(m * 2);
    o->value2 = static_cast<int16_t>(m);
    storePoints(o, q.data());
    setPathFlags(o, flags.data());
    updateObjectBounds(doc, o);
    return 1;
}

void smoothSelection(DrawingDoc *doc) {
    if (!doc || !doc->objects) return;
    VyrRect area{0, 0, 0, 0};
    selectionBounds(doc->objects, &area, 1);
    refreshSelectionMarks(doc, nullptr);
    bool changed = false, found = false;
    for (int32_t i = 1, n = objListCount(doc->objects, 1); i <= n; ++i) {
        auto *o = static_cast<GraphicObject *>(objListGet(doc->objects, i));
        if (!o || objListIsDeleted(o) || !isObjectSelected(o) || o->type != kObjPolyline) continue;
        found = true;
        // One that cannot be smoothed has said why; the rest stay polylines.
        if (!smoothPolyline(doc, &o)) break;
        changed = true;
    }
    VyrRect after{0, 0, 0, 0};
    // Measured again because a curve can bulge beyond its polyline; the repaint covers the area
    // before and after.
    selectionBounds(doc->objects, &after, 1);
    vyrRectUnion(&area, &after);
    invalidateObjectRect(doc, &area);
    if (changed) doc->modified = 1;
    // found is kept apart from changed, so a failed smoothing, which has shown its own alert, does
    // not bring up this one too.
    if (!found) vyrAlert(kAlertNoPolygonSelected, 0);
}

// The array is indexed by object type and must reach all three types set here.
void initPathToolSlots(GraphicClass *c) {
    c[kObjFreehand].startTool = freehandSlot;
    c[kObjPolyline].startTool = polygonSlot;
    c[kObjPath].startTool = curveSlot;
}
