// The exclusive-or ghosts every drag draws with: the ghost pens and the
// per-class outline slots that follow a moved or resized object.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "app/drawing/dragmode.h"
#include "app/drawing/graphic.h"
#include "app/drawing/mousemodes.h"
#include "app/drawing/objgeom.h"
#include "layer/graphics/vyrvgc.h"

namespace {
// A null s gives v back unchanged, but s->originX and the like are read before the call, so a
// caller needs its own null test first.
int16_t scaled(int16_t v, int16_t origin, double factor, const ScaleRecord *s) {
    return s ? scaleCoord(v, origin, factor) : v;
}

void ghostPoints(DrawingDoc *doc, const VyrPoint *points, int32_t n, const ScaleRecord *s, int16_t dx, int16_t dy) {
    // Drawn in runs of what one drawing call maps, each run starting where the last ended.
    std::vector<VyrPoint> run;
    run.reserve(static_cast<size_t>(std::min<int32_t>(n, kVyrMaxPoints)));
    for (int32_t i = 0; i < n; ++i) {
        // The shift comes before the scaling, since the scale origin belongs to the shifted
        // coordinates. Adding in 32 bits lets clampUnits catch an overflow: 32000 + 1000 becomes
        // 32767 and does not wrap to a negative value.
        VyrPoint p{clampUnits(int32_t{points[i].x} + dx), clampUnits(int32_t{points[i].y} + dy)};
        if (s) p = {scaled(p.x, s->originX, s->factorX, s), scaled(p.y, s->originY, s->factorY, s)};
        run.push_back(p);
        if (static_cast<int>(run.size()) == kVyrMaxPoints) {
            vyrVgcPolyline(doc->screenVgc, static_cast<int16_t>(run.size()), run.data());
            // The last point stays as the first of the next run; without it the segment between
            // two runs would be missing.
            run.erase(run.begin(), run.end() - 1);
        }
    }
    // After a run that filled up exactly only the carried point is left, and it is already drawn,
    // so fewer than two points need no call.
    if (run.size() >= 2) vyrVgcPolyline(doc->screenVgc, static_cast<int16_t>(run.size()), run.data());
}

void boxGhost(DrawingDoc *doc, GraphicObject *o, const ScaleRecord *s, int16_t dx, int16_t dy) {
    const int16_t x1 = clampUnits(int32_t{o->anchorX} + dx), y1 = clampUnits(int32_t{o->anchorY} + dy);
    // The far corner is measured from the shifted one: anchorX 100, value1 50 and dx 20 give x1
    // 120 and x2 170.
    const int16_t x2 = clampUnits(int32_t{x1} + o->value1), y2 = clampUnits(int32_t{y1} + o->value2);
    const VyrPoint p[5] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}};
    // The shift is already in the corners; passing dx and dy again would move the ghost twice.
    ghostPoints(doc, p, 5, s, 0, 0);
}

void roundBoxGhost(DrawingDoc *doc, GraphicObject *o, const ScaleRecord *s, int16_t dx, int16_t dy) {
    const int16_t x1 = clampUnits(int32_t{o->anchorX} + dx), y1 = clampUnits(int32_t{o->anchorY} + dy);
    const int16_t x2 = clampUnits(int32_t{x1} + o->value1), y2 = clampUnits(int32_t{y1} + o->value2);
    VyrBox b{x1, y1, x2, y2};
    if (s) {
        b = {scaleCoord(x1, s->originX, s->factorX), scaleCoord(y1, s->originY, s->factorY),
             scaleCoord(x2, s->originX, s->factorX), scaleCoord(y2, s->originY, s->factorY)};
    }
    vyrVgcRoundBox(doc->screenVgc, &b);
}

void lineGhost(DrawingDoc *doc, GraphicObject *o, const ScaleRecord *s, int16_t dx, int16_t dy) {
    const VyrPoint p[2] = {{o->anchorX, o->anchorY},
                           {clampUnits(int32_t{o->anchorX} + o->value1), clampUnits(int32_t{o->anchorY} + o->value2)}};
    // Here the points are still unshifted, so dx and dy go along, unlike in boxGhost.
    ghostPoints(doc, p, 2, s, dx, dy);
}

// Freehand lines, polylines and paths: through every point, however many.
void pointsGhost(DrawingDoc *doc, GraphicObject *o, const ScaleRecord *s, int16_t dx, int16_t dy) {
    std::vector<VyrPoint> points;
    try {
        // Room for the anchor and one point per two units of value1, at least two in all: value1
        // 10 gives 6. The size has to cover what expandPoints writes.
        points.resize(static_cast<size_t>(std::max<int16_t>(o->value1, 2)) / 2 + 1);
    } catch (const std::bad_alloc &) {
        return;  // a ghost that cannot be drawn leaves the drag its box
    }
    // expandPoints answers one less than the number of points, hence the + 1.
    const int32_t n = expandPoints(o, points.data()) + 1;
    ghostPoints(doc, points.data(), n, s, dx, dy);
}

void arcGhost(DrawingDoc *doc, GraphicObject *o, const ScaleRecord *s, int16_t dx, int16_t dy) {
    int16_t cx = clampUnits(int32_t{o->anchorX} + dx), cy = clampUnits(int32_t{o->anchorY} + dy);
    int16_t rx = o->value1, ry = o->value2, start = o->value3, end = o->value4;
    if (s) {
        cx = scaleCoord(cx, s->originX, s->factorX);
        cy = scaleCoord(cy, s->originY, s->factorY);
        // A mirrored drag has a negative factor, but a radius must stay positive: 100 at -1.5
        // becomes 150.
        rx = clampUnits(std::abs(static_cast<int32_t>(std::lround(rx * s->factorX))));
        ry = clampUnits(std::abs(static_cast<int32_t>(std::lround(ry * s->factorY))));
        const int16_t s0 = start, e0 = end;
        // Angles are tenths of a degree. A vertical mirror turns a into 3600 - a and swaps the two
        // ends, so the arc still runs the same way round: 300 to 900 becomes 2700 to 3300.
        if (s->factorY < 0) {
            start = static_cast<int16_t>(3600 - e0);
            end = static_cast<int16_t>(3600 - s0);
        }
        // A horizontal mirror turns a into 1800 - a, working on the result of the vertical one:
        // 300 to 900 becomes 900 to 1500.
        if (s->factorX < 0) {
            const int16_t s1 = start, e1 = end;
            start = static_cast<int16_t>(1800 - e1);
            end = static_cast<int16_t>(1800 - s1);
        }
        // The horizontal mirror can go below zero: 2000 to 2700 gives -900 to -200, which a full
        // turn brings back to 2700 to 3400.
        if (start < 0) start = static_cast<int16_t>(start + 3600);
        if (end < 0) end = static_cast<int16_t>(end + 3600);
    }
    vyrVgcArc(doc->screenVgc, cx, cy, rx, ry, start, end);
}
}  // namespace

// Overwrites mix, line and fill without keeping them, so the caller holds a PenSave around it.
// Drawing the same points a second time with this pen takes the ghost off again.
void setGhostPen(VyrVgc *v) {
    // White, because an exclusive-or with white inverts every pixel of the
    // backing image, as black does on a screen of colour indices.
    v->mix = kVyrMixXor;
    v->line = vyrLineSolid;
    v->line.rgb = vyrRgbWhite;
    v->line.colourIndex = 1;
    v->line.width = -1;
    v->line.startEnd = v->line.endEnd = 0;
    v->fill = vyrFillWhite;
    v->fill.colourIndex = 1;
    v->fill.perimeter = 0;
}

void drawGhostLine(VyrVgc *v, int16_t n, const VyrPoint *points) {
    PenSave save(v);
    setGhostPen(v);
    vyrVgcPolyline(v, n, points);
}

// Saves and changes the line attributes only. Mix and colour are used as they stand, so the ghost
// pen has to be set before this call.
void drawGhostRect(VyrVgc *v, const VyrRect *b) {
    const VyrLineAttr line = v->line;
    v->line.type = 7;
    v->line.pattern = 0x5555;
    // The width counts pixels, so the last column is x + w - 1: x 10 and w 5 end at 14.
    const auto x2 = clampUnits(int32_t{b->x} + b->w - 1), y2 = clampUnits(int32_t{b->y} + b->h - 1);
    const VyrPoint p[5] = {{b->x, b->y}, {x2, b->y}, {x2, y2}, {b->x, y2}, {b->x, b->y}};
    vyrVgcPolyline(v, 5, p);
    v->line = line;
}

// Classes not named here keep the ghost slot they had. The start-tool slots are filled by the same
// call.
void initGhostSlots(GraphicClass *c) {
    c[kObjRect].ghost = boxGhost;
    c[kObjRoundRect].ghost = roundBoxGhost;
    c[kObjArc].ghost = arcGhost;
    c[kObjLine].ghost = lineGhost;
    c[kObjFreehand].ghost = pointsGhost;
    c[kObjPolyline].ghost = pointsGhost;
    c[kObjPath].ghost = pointsGhost;
    initDragToolSlots(c);
}
