/*
 * Records lines, quads, markers, text, arcs and polygons as primitives at the end of
 * chartScene.list, each stamped with the pen, fill, link and pick settings that sceneState holds
 * at that moment. The setters change those settings, and they stay in force for later calls, so
 * code that needs others for a while saves and restores them. Functions ending in D convert to
 * plot units and pass on to the int16_t ones. Polygons are built over several calls through one
 * shared point buffer, so nothing else may be added between opening and closing one. When memory
 * runs out, chartOutOfMemory is set and no exception leaves the append helpers.
 */
#include "app/plot/scenewrite.h"

#include <cstring>
#include <vector>
#include <new>

#include "app/plot/chartids.h"
#include "app/plot/charttext.h"
#include "app/plot/plothelp.h"
#include "layer/core/vyrmem.h"

SceneDrawState sceneState;

namespace {
// Points of the one polygon now being built, gathered here and moved in blocks to the last list
// entry. Only the first count points are valid.
struct PolyBuffer {
    ScenePoint points[kPolyBufferSize];
    int32_t count = 0;
} polyBuffer;

// Adds an empty entry and returns it for the caller to fill, or null when recording is off, no
// list exists or memory runs out. The abort check comes first, even if nothing is then recorded.
// Use the pointer before the next append or removal.
ScenePrimitive *appendPrimitive(uint8_t kind) {
    sceneCheckAbort();
    if (!chartScene.recording || !chartScene.listExists) return nullptr;
    try {
        chartScene.list.emplace_back();
    } catch (const std::bad_alloc &) {
        chartOutOfMemory = 1;
        return nullptr;
    }
    ScenePrimitive &p = chartScene.list.back();
    p.kind = kind;
    p.elementId = sceneState.pickId;
    return &p;
}

// p must be the last list entry: on failure that entry is removed, so p is dead and the caller
// must return without touching it.
bool setPoints(ScenePrimitive *p, std::initializer_list<ScenePoint> points) {
    try {
        p->points.assign(points);
    } catch (const std::bad_alloc &) {
        chartOutOfMemory = 1;
        chartScene.list.pop_back();
        return false;
    }
    return true;
}

// Moves the buffered points behind the points of the element being built.
bool flushPoly() {
    if (chartScene.list.empty()) return false;
    ScenePrimitive &p = chartScene.list.back();
    try {
        // count is left as it is on success, so the caller must reset it or the same points would
        // be added twice.
        p.points.insert(p.points.end(), polyBuffer.points, polyBuffer.points + polyBuffer.count);
    } catch (const std::bad_alloc &) {
        chartOutOfMemory = 1;
        // The buffered points are dropped, but the entry stays in the list with the points moved
        // to it earlier.
        polyBuffer.count = 0;
        return false;
    }
    return true;
}

// A sum of plot coordinates, clamped with the overflow flag rather than wrapped.
int16_t plotSum(int32_t v) {
    // Callers add two int16_t values, which C++ does in int, so the sum reaches this test before
    // it can wrap.
    if (v > kPlotLimit || v < -kPlotLimit) {
        chartCoordOverflow = 1;
        return static_cast<int16_t>(v > 0 ? kPlotLimit : -kPlotLimit);
    }
    return static_cast<int16_t>(v);
}

// Brings an angle in tenths of a degree into 0 to 3599. The remainder keeps the sign of a, hence
// the correction: -900 becomes 2700, while 3600 becomes 0.
int16_t angleTenths(int32_t a) {
    a %= 3600;
    if (a < 0) a += 3600;
    return static_cast<int16_t>(a);
}
}  // namespace

int16_t sceneSetLineMode(int16_t value) { return sceneState.lineMode = value; }
// Sets width and line style together but returns only the width. A width of 0 or less makes
// sceneAddLine and sceneAddArc record nothing.
int16_t sceneSetPen(int16_t width, int16_t style) {
    sceneState.penWidth = width;
    sceneState.lineStyle = style;
    return width;
}
int16_t sceneSetFillPattern(int16_t value) { return sceneState.fillTint = value; }
// Writes colourMode, not lineStyle; the line style is set through sceneSetPen.
int16_t sceneSetLineType(int16_t value) { return sceneState.colourMode = value; }
int16_t sceneSetFillMode(int16_t value) { return sceneState.fillMode = value; }
int16_t sceneSetMarkerType(int16_t value) { return sceneState.markerSymbol = value; }
int32_t sceneSetLinkId(int32_t value) { return sceneState.linkId = value; }
int16_t sceneSetPolygonMode(int16_t value) { return sceneState.polygonMode = value; }
int16_t sceneSetFilled(int16_t value) { return sceneState.filled = value; }
// The combined id is copied into every primitive appended from here on, until the next call.
int32_t sceneSetPickId(int32_t a, int32_t b) { return sceneState.pickId = elementIdOf(a, b); }

void sceneSetTextFont(ChartDef *chart, int16_t face, int16_t size, int16_t angle) {
    sceneState.textFace = face;
    // Sizes below 4 are stored as 3, which sceneAddText takes as too small to record. The chart
    // font below still gets the size as given.
    sceneState.textSize = size < 4 ? 3 : size;
    sceneState.textAngle = angle;
    setChartFont(chart, face, size, angle);
}

void sceneAddLine(int16_t x1, int16_t y1, int16_t z1, int16_t x2, int16_t y2, int16_t z2) {
    if (sceneState.penWidth <= 0) return;
    ScenePrimitive *p = appendPrimitive(kPrimLine);
    if (!p) return;
    p->value = sceneState.penWidth;
    p->style = static_cast<uint8_t>(sceneState.lineStyle);
    p->flags = sceneState.lineMode == 2 ? 1 : 0;
    p->mode = sceneState.colourMode >= 2 ? 1 : 0;
    // Zero or a negative id means no link. drawRadarWeb uses the link to tie grid lines to their
    // wall.
    p->link = sceneState.linkId > 0 ? sceneState.linkId : 0;
    // The second end is stored first. The result can be ignored because p is not used again.
    setPoints(p, {{x2, y2, z2, 0}, {x1, y1, z1, 0}});
}

// Returns the scene's count just after the quad was added, which callers keep as its number, or -1
// if it was not recorded. Unlike a line, a quad is recorded whatever the pen width.
int32_t sceneAddQuad(int16_t x0, int16_t y0, int16_t z0, int16_t x1, int16_t y1, int16_t z1, int16_t x2, int16_t y2,
                     int16_t z2, int16_t x3, int16_t y3, int16_t z3) {
    ScenePrimitive *p = appendPrimitive(kPrimQuad);
    if (!p) return -1;
    const int16_t fm = sceneState.fillMode;
    // Fill mode 1 is stored as 1, -1 as 2 and any other value as 0.
    p->mode = fm == 1 ? 1 : fm == -1 ? 2 : 0;
    p->attribute = sceneState.fillTint;
    p->flags = static_cast<uint8_t>(sceneState.polygonMode & 3);
    p->style = static_cast<uint8_t>(sceneState.colourMode);
    if (!setPoints(p, {{x0, y0, z0, 0}, {x1, y1, z1, 0}, {x2, y2, z2, 0}, {x3, y3, z3, 0}})) return -1;
    return chartScene.count();
}

void sceneAddMarker(int16_t x, int16_t y, int16_t z, double size) {
    if (size < 0.01) return;
    // Half the size is converted, and the marker is stored as its centre plus two opposite corners
    // of a cube. With x = 100 and h = 6 the corners lie at 94 and 106, clamped at the plot limit.
    const int16_t h = toPlotUnits(size / 2);
    ScenePrimitive *p = appendPrimitive(kPrimMarker);
    if (!p) return;
    p->value = sceneState.penWidth;
    p->style = static_cast<uint8_t>(sceneState.markerSymbol);
    auto sub = [](int16_t a, int16_t b) { return plotSum(a - b); };
    auto add = [](int16_t a, int16_t b) { return plotSum(a + b); };
    setPoints(p, {{x, y, z, 0}, {sub(x, h), sub(y, h), sub(z, h), 0}, {add(x, h), add(y, h), add(z, h), 0}});
}

void sceneAddText(ChartDef *chart, int16_t x, int16_t y, int16_t z, const char *text) {
    // Recording is tested here as well as in appendPrimitive, so that text is not measured for
    // nothing.
    if (sceneState.textSize <= 3 || !text || !*text || !chartScene.recording) return;
    double wc = 0.0, hc = 0.0;
    chartTextExtent(chart, text, &wc, &hc);
    const int16_t w = toPlotUnits(wc), h = toPlotUnits(hc);
    ScenePrimitive *p = appendPrimitive(kPrimText);
    if (!p) return;
    p->mode = sceneState.textAngle;
    p->style = static_cast<uint8_t>(sceneState.textSize);
    p->flags = 2;
    p->value = sceneState.textFace;
    const size_t n = std::strlen(text);
    // The length field is 16 bits wide and stops at 32767; the string stored below keeps its full
    // length.
    p->attribute = static_cast<int16_t>(n > 32767 ? 32767 : n);
    const auto s = plotSum;
    bool ok;
    // Any angle other than 0 puts the box to the left of x and starts it upwards. With x = 1000
    // and w = 200, upright text covers 1000 to 1200 and turned text 800 to 1000.
    if (sceneState.textAngle == 0)
        ok = setPoints(p, {{x, y, z, 0}, {s(x + w), y, z, 0}, {s(x + w), s(y + h), z, 0}, {x, s(y + h), z, 0}});
    else
        ok = setPoints(p, {{x, y, z, 0}, {x, s(y + h), z, 0}, {s(x - w), s(y + h), z, 0}, {s(x - w), y, z, 0}});
    if (!ok) return;
    try {
        // The string is stored last, once setPoints can no longer remove the entry. If this fails,
        // the whole entry goes, so none is left without its text.
        chartScene.list.back().text.assign(text, n);
    } catch (const std::bad_alloc &) {
        chartOutOfMemory = 1;
        chartScene.list.pop_back();
    }
}

void sceneAddArc(int16_t x, int16_t y, int16_t z, int16_t radius, int32_t start, int32_t end) {
    if (sceneState.penWidth <= 0 || radius <= 0) return;
    ScenePrimitive *p = appendPrimitive(kPrimArc);
    if (!p) return;
    int16_t e = angleTenths(end);
    // An end of 0 is kept as 3600, so a full circle given as 0 to 3600 does not shrink to 0 to 0.
    // The end may be smaller than the start: 2700 to 4500 is stored as 2700 and 900.
    if (e == 0) e = 3600;
    p->attribute = radius;
    p->mode = sceneState.fillTint == 255 ? 1 : 0;
    p->flags = static_cast<uint8_t>(sceneState.filled & 3);
    p->value = sceneState.penWidth;
    p->style = static_cast<uint8_t>(sceneState.lineStyle);
    // The first point holds the centre and the start angle; the second carries only the end angle.
    setPoints(p, {{x, y, z, angleTenths(start)}, {0, 0, 0, e}});
}

// Mode 0 opens a polygon, 1 adds a point and any other value closes it; the coordinates count only
// for mode 1. Returns the scene's count, or 0 if nothing was done. The look of the polygon is
// taken from sceneState at opening, but the first test runs on every call, so filled and penWidth
// must not change before the close.
int32_t scenePolyPoint(int16_t x, int16_t y, int16_t z, int16_t w, int16_t mode, int16_t curve) {
    if (sceneState.filled == 0 && sceneState.penWidth <= 0) return 0;
    if (!chartScene.recording) return 0;
    if (mode == 0) {
        ScenePrimitive *p = appendPrimitive(curve ? kPrimCurve : kPrimPoly);
        polyBuffer.count = 0;
        if (!p) return 0;
        int32_t code;
        // value holds either the pen width, capped, or a code for the fill modes 0 and below. The
        // unshaded mark is added on top of whichever was chosen.
        if (sceneState.fillMode >= 1) code = sceneState.penWidth > kOutlinePenCap ? kOutlinePenCap : sceneState.penWidth;
        else if (sceneState.fillMode == 0) code = kOutlineUnfilled;
        else code = kOutlineNoFill;
        if (sceneState.polygonMode == 1) code += kOutlineUnshaded;
        p->value = static_cast<int16_t>(code);
        p->style = static_cast<uint8_t>(sceneState.lineStyle);
        p->flags = sceneState.lineMode == 2 ? 1 : 0;
        p->mode = sceneState.filled;
        // A filled polygon stores its tint here; an unfilled one stores the colour mode, or 1 when
        // that is 1 or less.
        p->attribute = sceneState.filled ? sceneState.fillTint : sceneState.colourMode > 1 ? sceneState.colourMode : 1;
        return chartScene.count();
    }
    if (chartScene.list.empty()) return 0;
    if (mode == 1) {
        // A full buffer is emptied into the entry before the new point is stored, so a polygon may
        // have more points than the buffer. With one point more than it holds, the first block
        // moves now and the last point at closing.
        if (polyBuffer.count == kPolyBufferSize) {
            if (!flushPoly()) return 0;
            polyBuffer.count = 0;
        }
        polyBuffer.points[polyBuffer.count++] = {x, y, z, w};
        return chartScene.count();
    }
    if (polyBuffer.count > 0 && !flushPoly()) return 0;
    polyBuffer.count = 0;
    ScenePrimitive &p = chartScene.list.back();
    // A polygon with fewer than two points is turned into a hidden entry rather than removed, so
    // numbers already handed out still fit the list.
    if (p.pointCount() < 2) p.kind = kPrimHidden;
    return chartScene.count();
}

int32_t scenePolygonPoint(int16_t x, int16_t y, int16_t z, int16_t w, int16_t mode) {
    return scenePolyPoint(x, y, z, w, mode, 1);
}

int32_t scenePolylinePoint(int16_t x, int16_t y, int16_t z, int16_t mode) {
    // Polylines open a kPrimPoly entry, and each point carries -1 as its fourth value;
    // scenePolygonPoint opens a kPrimCurve entry and passes the caller's value on.
    return scenePolyPoint(x, y, z, -1, mode, 0);
}

// Records the six faces of a box from one corner and its signed extents. Returns the number of the
// fourth quad, the face in the plane of the given z, although two more follow it. With positive
// extents all faces wind the same way as seen from outside, so keep the corner order, on which a
// facing test can depend.
int32_t sceneAddBox(int16_t x, int16_t y, int16_t z, int16_t dx, int16_t dy, int16_t dz) {
    const auto s = plotSum;
    const int16_t X = s(x + dx), Y = s(y + dy), Z = s(z + dz);
    sceneAddQuad(x, y, z, x, Y, z, x, Y, Z, x, y, Z);
    sceneAddQuad(X, y, Z, X, y, z, x, y, z, x, y, Z);
    sceneAddQuad(X, y, Z, X, Y, Z, X, Y, z, X, y, z);
    const int32_t fourth = sceneAddQuad(X, y, z, X, Y, z, x, Y, z, x, y, z);
    sceneAddQuad(x, y, Z, x, Y, Z, X, Y, Z, X, y, Z);
    sceneAddQuad(X, Y, z, X, Y, Z, x, Y, Z, x, Y, z);
    return fourth;
}

// Compares an edge with the height limit: 1 if both ends are at or above it, -1 if both are below,
// 0 if it crosses. Only for 0 are x, y and z written, so check the result before reading them.
// From (0, 0) to (100, 200) with limit 50, md gives (50 * 100 + 100) / 200 = 25, so x is 25.
int16_t clipEdge(int16_t x1, int16_t y1, int16_t z1, int16_t x2, int16_t y2, int16_t z2, int16_t limit, int16_t *x,
                 int16_t *y, int16_t *z) {
    if (y1 >= limit && y2 >= limit) return 1;
    if (y1 < limit && y2 < limit) return -1;
    // (a * b + c / 2) / c in 64 bits: the products of plot coordinates do not fit 16.
    auto md = [](int64_t a, int64_t b, int64_t c) -> int64_t { return (a * b + c / 2) / c; };
    auto clamp16 = [](int64_t v) { return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); };
    *y = limit;
    // With equal x the z is found from the height; otherwise it follows the x step, whose divisor
    // x2 - x1 is then not zero. y2 - y1 cannot be zero here, as one end is below the limit and the
    // other is not.
    if (x1 == x2) {
        *x = x1;
        *z = clamp16(z1 + md(z2 - z1, limit - y1, y2 - y1));
    } else {
        const int64_t d = md(limit - y1, x2 - x1, y2 - y1);
        *x = clamp16(x1 + d);
        *z = z1 != z2 ? clamp16(z1 + md(z2 - z1, d, x2 - x1)) : z1;
    }
    return 0;
}

// Records the part of a quad at or above limit and returns its number, or -1 if nothing was
// recorded. c holds four corners as x, y, z.
int32_t sceneAddClippedQuad(const int16_t c[12], int16_t limit, int16_t blackOutline) {
    const int16_t savedFill = sceneState.fillMode, savedColour = sceneState.colourMode;
    if (blackOutline) {
        sceneState.fillMode = 1;
        sceneState.colourMode = 2;
    }
    int32_t result = -1;
    if (c[1] >= limit && c[4] >= limit && c[7] >= limit && c[10] >= limit) {
        result = sceneAddQuad(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9], c[10], c[11]);
    } else {
        ScenePoint kept[8];
        int n = 0;
        // Walks the edges in order, keeping each start corner that is high enough and then any
        // crossing point, so the winding is kept. Corner heights 0, 0, 100, 100 with limit 50 give
        // a crossing, two corners and a crossing: four points, again a quad. One corner above
        // gives three points, three above give five.
        for (int i = 0; i < 4; ++i) {
            const int16_t *a = c + 3 * i, *b = c + 3 * ((i + 1) % 4);
            if (a[1] >= limit) kept[n++] = {a[0], a[1], a[2], 0};
            int16_t x, y, z;
            if (clipEdge(a[0], a[1], a[2], b[0], b[1], b[2], limit, &x, &y, &z) == 0) kept[n++] = {x, y, z, 0};
        }
        if (n == 4) {
            result = sceneAddQuad(kept[0].x, kept[0].y, kept[0].z, kept[1].x, kept[1].y, kept[1].z, kept[2].x,
                                  kept[2].y, kept[2].z, kept[3].x, kept[3].y, kept[3].z);
        } else if (n == 3 || n == 5) {
            // The fill settings must be in place before the opening call below, which copies them
            // into the entry.
            sceneSetFilled(1);
            if (blackOutline) {
                sceneSetFilled(2);
                sceneState.fillMode = 1;
                sceneState.colourMode = 255;
            }
            result = scenePolylinePoint(0, 0, 0, 0);
            for (int i = 0; i < n; ++i) scenePolylinePoint(kept[i].x, kept[i].y, kept[i].z, 1);
            // The first point is repeated to close the outline.
            scenePolylinePoint(kept[0].x, kept[0].y, kept[0].z, 1);
            scenePolylinePoint(0, 0, 0, 2);
            // The polyline calls report failure as 0, the quad calls as -1; callers of this
            // function see only -1.
            if (result == 0) result = -1;
        }
    }
    sceneState.fillMode = savedFill;
    sceneState.colourMode = savedColour;
    return result;
}

// Keeps the part of the line at or above limit, replacing the lower end with the crossing point. A
// line wholly below is dropped.
void sceneAddClippedLine(int16_t x1, int16_t y1, int16_t z1, int16_t x2, int16_t y2, int16_t z2, int16_t limit) {
    int16_t x, y, z;
    const int16_t r = clipEdge(x1, y1, z1, x2, y2, z2, limit, &x, &y, &z);
    if (r == 1) sceneAddLine(x1, y1, z1, x2, y2, z2);
    else if (r == 0 && y1 < limit) sceneAddLine(x, y, z, x2, y2, z2);
    else if (r == 0) sceneAddLine(x1, y1, z1, x, y, z);
}

namespace {
void ringPoint(const int16_t (*table)[2], int k, int16_t ox, int16_t oz, int16_t y) {
    scenePolylinePoint(plotSum(ox + table[k][0]), y, plotSum(oz + table[k][1]), 1);
}

// Records the flat face between two rings at height y. Both tables are read from 0 to
// polygonSides, so they need one entry more than there are sides. top reverses the direction, so
// that top and bottom faces wind opposite ways.
void ringBand(const ChartDef *chart, const int16_t (*outer)[2], const int16_t (*inner)[2], int16_t ox, int16_t oz,
              int16_t y, int16_t outlines, bool top) {
    const int n = chart->polygonSides;
    auto run = [&](const int16_t (*t)[2], bool down) {
        for (int i = 0; i <= n; ++i) ringPoint(t, down ? n - i : i, ox, oz, y);
    };
    // The filled band is a single polygon: along one ring, back along the other, then to the
    // start. With 4 sides and top set it takes outer 4 to 0, inner 0 to 4, then outer 4.
    if (!outlines) {
        scenePolylinePoint(0, 0, 0, 0);
        run(outer, top);
        run(inner, !top);
        ringPoint(outer, top ? n : 0, ox, oz, y);
        scenePolylinePoint(0, 0, 0, 2);
        return;
    }
    // Outlines are two separate polygons, so no line joins the outer ring to the inner one.
    for (const int16_t (*t)[2] : {outer, inner}) {
        scenePolylinePoint(0, 0, 0, 0);
        run(t, top);
        ringPoint(t, top ? n : 0, ox, oz, y);
        scenePolylinePoint(0, 0, 0, 2);
    }
}
}  // namespace

void sceneAddRingBandBottom(const ChartDef *chart, const int16_t (*outer)[2], const int16_t (*inner)[2], int16_t ox,
                            int16_t oz, int16_t y, int16_t outlines) {
    ringBand(chart, outer, inner, ox, oz, y, outlines, false);
}

void sceneAddRingBandTop(const ChartDef *chart, const int16_t (*outer)[2], const int16_t (*inner)[2], int16_t ox,
                         int16_t oz, int16_t y, int16_t outlines) {
    ringBand(chart, outer, inner, ox, oz, y, outlines, true);
}

void sceneAddLineD(double x1, double y1, double z1, double x2, double y2, double z2) {
    const int16_t a = toPlotUnits(x1), b = toPlotUnits(y1), c = toPlotUnits(z1);
    const int16_t d = toPlotUnits(x2), e = toPlotUnits(y2), f = toPlotUnits(z2);
    // The ends are compared after conversion, so a line too short to span different plot units is
    // dropped.
    if (a == d && b == e && c == f) return;
    sceneAddLine(a, b, c, d, e, f);
}

int32_t scenePolylinePointD(double x, double y, double z, int16_t mode) {
    return scenePolylinePoint(toPlotUnits(x), toPlotUnits(y), toPlotUnits(z), mode);
}

void sceneAddMarkerD(double x, double y, double z, double size) {
    sceneAddMarker(toPlotUnits(x), toPlotUnits(y), toPlotUnits(z), size);
}

void sceneAddTextD(ChartDef *chart, double x, double y, double z, const char *text) {
    sceneAddText(chart, toPlotUnits(x), toPlotUnits(y), toPlotUnits(z), text);
}

void sceneAddCircleD(double x, double y, double z, double radius) {
    sceneAddArc(toPlotUnits(x), toPlotUnits(y), toPlotUnits(z), toPlotUnits(radius), 0, 3600);
}

void sceneAddArcD(double x, double y, double z, double radius, int32_t start, int32_t end) {
    sceneAddArc(toPlotUnits(x), toPlotUnits(y), toPlotUnits(z), toPlotUnits(radius), start, end);
}

// Position and size are converted separately and added later, so boxes of equal size stay equal
// wherever they stand, short of the clamp.
int32_t sceneAddBoxD(double x, double y, double z, double dx, double dy, double dz) {
    return sceneAddBox(toPlotUnits(x), toPlotUnits(y), toPlotUnits(z), toPlotUnits(dx), toPlotUnits(dy),
                       toPlotUnits(dz));
}

int32_t sceneAddRectD(double x, double y, double z, double w, double h) {
    const int16_t X = toPlotUnits(x), Y = toPlotUnits(y), Z = toPlotUnits(z), W = toPlotUnits(w), H = toPlotUnits(h);
    // Both sides must measure at least 2 plot units in either direction; a side of -1, 0 or 1
    // gives -1 and no quad.
    if (!((W > 1 || W < -1) && (H > 1 || H < -1))) return -1;
    const auto s = plotSum;
    return sceneAddQuad(s(X + W), Y, Z, s(X + W), s(Y + H), Z, X, s(Y + H), Z, X, Y, Z);
}

// limit is already in plot units, unlike the other arguments.
void sceneAddClippedLineD(double x1, double y1, double z1, double x2, double y2, double z2, int16_t limit) {
    sceneAddClippedLine(toPlotUnits(x1), toPlotUnits(y1), toPlotUnits(z1), toPlotUnits(x2), toPlotUnits(y2),
                        toPlotUnits(z2), limit);
}

// Draws a T: a line from y to y + length with a bar centred on its far end. A negative length
// points it down, and a cap of 0 leaves just the line, since the bar shrinks to a point.
void sceneAddCappedLineD(double x, double y, double z, double cap, double length) {
    sceneAddLineD(x, y, z, x, y + length, z);
    sceneAddLineD(x - cap / 2, y + length, z, x + cap / 2, y + length, z);
}

// Draws a many-sided column: for a tube the inner walls first, then the outer walls, each followed
// by its own grid lines, then the top and, for some chart kinds, the bottom. The ring tables hold
// x and z offsets from (x, z) and are read up to index polygonSides.
void drawRadarWeb(ChartDef *chart, int16_t axisChoice, const int16_t (*outer)[2], const int16_t (*inner)[2], double x,
                  double y, double z, double width, double height, double depth) {
    const ChartAxis &axis = chart->axis(axisChoice == 2 ? kAxisY2 : kAxisY);
    const int n = chart->polygonSides;
    const int16_t ox = toPlotUnits(x), oz = toPlotUnits(z);
    const int16_t b = toPlotUnits(y), t = plotSum(b + toPlotUnits(height));
    // Grid lines at this height or above are left out: with t = 1200, one at 1181 is drawn and one
    // at 1182 is not.
    const int32_t gridLimit = t - 18;
    const int16_t shape = chart->columnShape;  // 0 prism, 1 pyramid, 2 tube
    const int16_t apexX = toPlotUnits(x - width / 2), apexZ = toPlotUnits(z - depth / 2);
    const bool grid = chart->columnOption && axis.tickCount() < 128;
    // Tick heights stay in 32 bits so that one far outside the column fails the range test below
    // rather than wrapping into it.
    std::vector<int32_t> ticks;
    if (grid)
        for (double p : axis.tickPositions) ticks.push_back(static_cast<int32_t>((p + axis.placement[1]) * 600));
    const int16_t savedFillMode = sceneState.fillMode, savedPen = sceneState.penWidth;
    // Only filled columns with up to 6 sides get outlines; the others are filled with a pen width
    // of 0.
    const bool outlined = chart->filled && n < 7;
    sceneSetFilled(outlined ? 2 : 1);
    sceneState.penWidth = outlined ? 1 : 0;
    const int16_t wallPen = sceneState.penWidth;
    auto px = [&](const int16_t (*table)[2], int k) { return plotSum(ox + table[k][0]); };
    auto pz = [&](const int16_t (*table)[2], int k) { return plotSum(oz + table[k][1]); };
    auto at = [&](const int16_t (*table)[2], int k, int16_t h) { scenePolylinePoint(px(table, k), h, pz(table, k), 1); };
    if (shape == 2)
        for (int i = 0; i < n; ++i) {
            // The corners run from i + 1 to i, the reverse of the outer walls, so the inner walls
            // face the other way.
            scenePolylinePoint(0, 0, 0, 0);
            at(inner, i + 1, b);
            at(inner, i + 1, t);
            at(inner, i, t);
            at(inner, i, b);
            at(inner, i + 1, b);
            scenePolylinePoint(0, 0, 0, 2);
        }
    for (int i = 0; i < n; ++i) {
        // The number from the opening call is kept for linking this wall's grid lines to it.
        const int32_t wall = scenePolylinePoint(0, 0, 0, 0);
        at(outer, i, b);
        // A pyramid's wall is a triangle ending at the apex, which lies half the width and depth
        // back from (x, z).
        if (shape == 1) {
            scenePolylinePoint(apexX, t, apexZ, 1);
        } else {
            at(outer, i, t);
            at(outer, i + 1, t);
        }
        at(outer, i + 1, b);
        at(outer, i, b);
        scenePolylinePoint(0, 0, 0, 2);
        if (!grid) continue;
        const int16_t savedStyle = sceneState.lineStyle, savedColour = sceneState.colourMode;
        sceneSetLinkId(wall);  // its grid lines vanish with a hidden wall
        sceneState.colourMode = 2;
        // Overwrites both pen width and line style, so both are put back after the grid lines;
        // otherwise the next wall would be drawn with the grid's pen.
        sceneSetPen(axis.lineStyleB.width, axis.lineStyleB.type);
        for (int32_t h32 : ticks) {
            if (h32 < b || h32 >= gridLimit) continue;
            // The value fits 16 bits because it now lies between b and t.
            const auto h = static_cast<int16_t>(h32);
            if (shape != 1) {
                sceneAddLine(px(outer, i), h, pz(outer, i), px(outer, i + 1), h, pz(outer, i + 1));
            } else if (h == b) {
                // A line at the base joins the corners directly. clipEdge would return 1 for it
                // and leave its outputs unset.
                sceneAddLine(px(outer, i), b, pz(outer, i), px(outer, i + 1), b, pz(outer, i + 1));
            } else {
                int16_t x1, y1, z1, x2, y2, z2;
                // Finds where the two sloping edges reach height h. As h lies above b and below t,
                // both calls find a crossing and fill their outputs. Halfway up, each point is
                // midway between its corner and the apex.
                clipEdge(px(outer, i), b, pz(outer, i), apexX, t, apexZ, h, &x1, &y1, &z1);
                clipEdge(px(outer, i + 1), b, pz(outer, i + 1), apexX, t, apexZ, h, &x2, &y2, &z2);
                sceneAddLine(x1, h, z1, x2, h, z2);
            }
        }
        sceneState.lineStyle = savedStyle;
        sceneState.colourMode = savedColour;
        sceneSetLinkId(0);
        // The next walls keep the outline pen the body began with.
        sceneState.penWidth = wallPen;
    }
    // Closes the column at height h. A pyramid matches neither branch and gets no cap.
    auto cap = [&](int16_t h, bool top) {
        if (shape == 0) {
            scenePolylinePoint(0, 0, 0, 0);
            // The top runs from n down to 0 and the bottom from 0 up to n, so the two wind
            // opposite ways.
            for (int k = 0; k <= n; ++k) at(outer, top ? n - k : k, h);
            scenePolylinePoint(0, 0, 0, 2);
        } else if (shape == 2) {
            const int16_t filled = sceneState.filled;
            sceneSetFilled(1);
            // The band is filled without a pen, since its single polygon would also draw the seam
            // between the rings. The outlines follow as unfilled rings, for which the pen must be
            // above 0 or scenePolyPoint would skip them.
            sceneState.penWidth = 0;
            if (top) sceneAddRingBandTop(chart, outer, inner, ox, oz, h, 0);
            else sceneAddRingBandBottom(chart, outer, inner, ox, oz, h, 0);
            if (outlined) {
                const int16_t savedColour = sceneState.colourMode;
                sceneSetFilled(0);
                sceneState.penWidth = 1;
                sceneState.colourMode = 2;
                if (top) sceneAddRingBandTop(chart, outer, inner, ox, oz, h, 1);
                else sceneAddRingBandBottom(chart, outer, inner, ox, oz, h, 1);
                sceneState.colourMode = savedColour;
            }
            sceneSetFilled(filled);
            sceneState.penWidth = wallPen;
        }
    };
    cap(t, true);
    if (isPrismBarFromBase(chart->kind, chart->subkind)) cap(b, false);
    sceneState.fillMode = savedFillMode;
    sceneState.penWidth = savedPen;
    // filled is left at 1 rather than at its value on entry; callers that need another must set it
    // again.
    sceneSetFilled(1);
}
