// Mouse dispatch of the selection tool, its drag modes, the drag tools and the ghosts.
#include "app/drawing/mousemodes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "app/drawing/docwindow.h"
#include "app/drawing/drawcoord.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/palette.h"
#include "app/drawing/drawwin.h"
#include "app/drawing/editcmds.h"
#include "app/drawing/graphic.h"
#include "app/drawing/hittest.h"
#include "app/drawing/objcreate.h"
#include "app/drawing/objgeom.h"
#include "app/drawing/objlist.h"
#include "app/drawing/selection.h"
#include "layer/core/vyrmenu.h"
#include "layer/core/vyrmouse.h"
#include "layer/core/vyrwin.h"
#include "layer/graphics/vyrvgc.h"
#include "resources/zelk_ids.h"

namespace {
constexpr int16_t kKeyEscape = 8;
constexpr int16_t kShiftControl = 4, kShiftBoth = 7;

// What a mode changes on the screen context, put back after each ghost.
struct PenSave {
    explicit PenSave(VyrVgc *v) : vgc(v), mix(v->mix), line(v->line), fill(v->fill) {}
    ~PenSave() {
        vgc->mix = mix;
        vgc->line = line;
        vgc->fill = fill;
    }
    PenSave(const PenSave &) = delete;
    PenSave &operator=(const PenSave &) = delete;
    VyrVgc *vgc;
    int16_t mix;
    VyrLineAttr line;
    VyrFillAttr fill;
};

int16_t clampUnits(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767)); }

void mapToPage(const DrawingDoc *doc, int16_t x, int16_t y, int16_t *px, int16_t *py) {
    vyrVgcMap(doc->screenVgc, 1, x, y, px, py);
}

const VyrMouseEvent *mouseOf(intptr_t p1) { return reinterpret_cast<const VyrMouseEvent *>(p1); }

// ---------------------------------------------------------------- ghosts

int16_t scaled(int16_t v, int16_t origin, double factor, const ScaleRecord *s) {
    return s ? scaleCoord(v, origin, factor) : v;
}

void ghostPoints(DrawingDoc *doc, const VyrPoint *points, int32_t n, const ScaleRecord *s, int16_t dx, int16_t dy) {
    // Drawn in runs of what one drawing call maps, each run starting where the last ended.
    std::vector<VyrPoint> run;
    run.reserve(static_cast<size_t>(std::min<int32_t>(n, kVyrMaxPoints)));
    for (int32_t i = 0; i < n; ++i) {
        VyrPoint p{clampUnits(int32_t{points[i].x} + dx), clampUnits(int32_t{points[i].y} + dy)};
        if (s) p = {scaled(p.x, s->originX, s->factorX, s), scaled(p.y, s->originY, s->factorY, s)};
        run.push_back(p);
        if (static_cast<int>(run.size()) == kVyrMaxPoints) {
            vyrVgcPolyline(doc->screenVgc, static_cast<int16_t>(run.size()), run.data());
            run.erase(run.begin(), run.end() - 1);
        }
    }
    if (run.size() >= 2) vyrVgcPolyline(doc->screenVgc, static_cast<int16_t>(run.size()), run.data());
}

void boxGhost(DrawingDoc *doc, GraphicObject *o, const ScaleRecord *s, int16_t dx, int16_t dy) {
    const int16_t x1 = clampUnits(int32_t{o->anchorX} + dx), y1 = clampUnits(int32_t{o->anchorY} + dy);
    const int16_t x2 = clampUnits(int32_t{x1} + o->value1), y2 = clampUnits(int32_t{y1} + o->value2);
    const VyrPoint p[5] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}};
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
    ghostPoints(doc, p, 2, s, dx, dy);
}

// Freehand lines, polylines and paths: through every point, however many.
void pointsGhost(DrawingDoc *doc, GraphicObject *o, const ScaleRecord *s, int16_t dx, int16_t dy) {
    std::vector<VyrPoint> points;
    try {
        points.resize(static_cast<size_t>(std::max<int16_t>(o->value1, 2)) / 2 + 1);
    } catch (const std::bad_alloc &) {
        return;  // a ghost that cannot be drawn leaves the drag its box
    }
    const int32_t n = expandPoints(o, points.data()) + 1;
    ghostPoints(doc, points.data(), n, s, dx, dy);
}

void arcGhost(DrawingDoc *doc, GraphicObject *o, const ScaleRecord *s, int16_t dx, int16_t dy) {
    int16_t cx = clampUnits(int32_t{o->anchorX} + dx), cy = clampUnits(int32_t{o->anchorY} + dy);
    int16_t rx = o->value1, ry = o->value2, start = o->value3, end = o->value4;
    if (s) {
        cx = scaleCoord(cx, s->originX, s->factorX);
        cy = scaleCoord(cy, s->originY, s->factorY);
        rx = clampUnits(std::abs(static_cast<int32_t>(std::lround(rx * s->factorX))));
        ry = clampUnits(std::abs(static_cast<int32_t>(std::lround(ry * s->factorY))));
        const int16_t s0 = start, e0 = end;
        if (s->factorY < 0) {
            start = static_cast<int16_t>(3600 - e0);
            end = static_cast<int16_t>(3600 - s0);
        }
        if (s->factorX < 0) {
            const int16_t s1 = start, e1 = end;
            start = static_cast<int16_t>(1800 - e1);
            end = static_cast<int16_t>(1800 - s1);
        }
        if (start < 0) start = static_cast<int16_t>(start + 3600);
        if (end < 0) end = static_cast<int16_t>(end + 3600);
    }
    vyrVgcArc(doc->screenVgc, cx, cy, rx, ry, start, end);
}

// ---------------------------------------------------------------- mode bookkeeping

enum class Mode { None, Move, Resize, Band, Line, Box, Other };

using TrackFn = MouseModeTrack;
using FinishFn = MouseModeFinish;

struct ModeState {
    Mode mode = Mode::None;
    DrawingDoc *doc = nullptr;
    VyrEventCallback savedHandler = nullptr;
    TrackFn track = nullptr;
    FinishFn finish = nullptr;
    MouseModeButton button = nullptr;
    MouseModeGhost ghost = nullptr;  // draws what the mode shows now; again after a repaint
};
ModeState g_mode;

int32_t modeHandler(VyrWindow *w, int32_t event, intptr_t p1, intptr_t p2);

void beginMode(DrawingDoc *doc, Mode mode, TrackFn track, FinishFn finish) {
    g_mode.mode = mode;
    g_mode.doc = doc;
    g_mode.savedHandler = doc->window->overrideCallback;
    g_mode.track = track;
    g_mode.finish = finish;
    g_mode.button = nullptr;
    g_mode.ghost = nullptr;
    clipToVisiblePage(doc);
    vyrWinSetHandler(doc->window, modeHandler);
    vyrWinCapture(doc->window, 1);
}

void endMode() {
    DrawingDoc *doc = g_mode.doc;
    g_mode.mode = Mode::None;
    g_mode.doc = nullptr;
    if (!doc || !doc->window) return;
    vyrWinCapture(doc->window, 0);
    vyrWinSetHandler(doc->window, g_mode.savedHandler);
    g_mode.savedHandler = nullptr;
}

void moveThresholdElapsed();

int32_t forward(VyrWindow *w, int32_t event, intptr_t p1, intptr_t p2) {
    const int32_t r = w->callback ? w->callback(w, event, p1, p2) : 0;
    if (event == evPaint) {
        DrawingDoc *doc = drawingDocOf(w);
        // The repaint covered the ghost there: it is drawn again in that part only.
        if (doc && g_mode.ghost && g_mode.doc == doc)
            drawInRepaintedPart(doc, reinterpret_cast<const VyrRect *>(p1), g_mode.ghost);
        if (doc) clipToVisiblePage(doc);
        return 1;
    }
    return r;
}

// The events that end a mode without its result: Escape, a closing window,
// one that loses the focus (the capture goes with it).
bool cancels(int32_t event, intptr_t p1) {
    if (event == evKey) {
        const auto *key = reinterpret_cast<const VyrKeyEvent *>(p1);
        return key && key->kind == 2 && key->code == kKeyEscape;
    }
    return event == evQueryClose || event == evDestroy || (event == evActivate && p1 == 0);
}

// Every mode: pointer moves track, a left release applies, any other button
// event and the cancelling ones end it with nothing changed.
int32_t modeHandler(VyrWindow *w, int32_t event, intptr_t p1, intptr_t p2) {
    DrawingDoc *doc = g_mode.doc;
    if (!doc || doc->window != w || g_mode.mode == Mode::None) return forward(w, event, p1, p2);
    const FinishFn finish = g_mode.finish;
    if (cancels(event, p1)) {
        finish(doc, false);
        return event == evKey ? 1 : forward(w, event, p1, p2);
    }
    switch (event) {
    case evMouseMove:
        if (p1) g_mode.track(doc, w, mouseOf(p1));
        return 1;
    case evTimer:
        if (g_mode.mode == Mode::Move) moveThresholdElapsed();
        return 1;
    case evButton: {
        const VyrMouseEvent *m = mouseOf(p1);
        if (g_mode.button) {
            if (m) g_mode.button(doc, m);
        } else {
            finish(doc, m && m->button == 1 && m->pressed == 0);
        }
        return 1;
    }
    case evRedispatchButton:
        finish(doc, false);
        vyrFree(reinterpret_cast<void *>(p1));
        return 1;
    default: return forward(w, event, p1, p2);
    }
}

// ---------------------------------------------------------------- move drag

struct MoveDrag {
    VyrRect redrawBox, referenceBox, ghostBox;
    int16_t startX, startY, lastX, lastY;
    int16_t boxGhost, threshold, largeText, moved;
};
MoveDrag g_move;

// After half a second of holding, small moves count.
void moveThresholdElapsed() { g_move.threshold = 1; }

void drawMoveGhost(DrawingDoc *doc, const MoveDrag &drag, int16_t perType) {
    PenSave save(doc->screenVgc);
    setGhostPen(doc->screenVgc);
    bool drawn = false;
    GraphicObject *hit = doc->lastHit;
    const GraphicClass *c = classOf(hit);
    if (perType && !drag.largeText && c && c->ghost) {
        c->ghost(doc, hit, nullptr, clampUnits(int32_t{drag.ghostBox.x} - drag.startX),
                 clampUnits(int32_t{drag.ghostBox.y} - drag.startY));
        drawn = true;
    }
    if (drag.boxGhost || drag.largeText || !drawn) drawGhostRect(doc->screenVgc, &drag.ghostBox);
}

void selectionRedrawBox(DrawingDoc *doc, VyrRect *box) {
    *box = {0, 0, 0, 0};
    selectionBounds(doc->objects, box, 1);
}

void finishMoveDrag(DrawingDoc *doc, bool apply) {
    MoveDrag &d = g_move;
    endMode();
    if (!d.moved) {
        drawMoveGhost(doc, d, 0);
        refreshSelectionMarks(doc, nullptr);
    } else {
        drawMoveGhost(doc, d, 1);
        if (!apply) refreshSelectionMarks(doc, nullptr);
    }
    vyrMouseRestore();
    if (!apply || !d.moved) return;
    const int16_t dx = clampUnits(int32_t{d.ghostBox.x} - d.startX), dy = clampUnits(int32_t{d.ghostBox.y} - d.startY);
    if (dx == 0 && dy == 0) {
        refreshSelectionMarks(doc, nullptr);
        return;
    }
    moveSelection(doc, dx, dy);
    doc->modified = 1;
    VyrRect now;
    selectionRedrawBox(doc, &now);
    VyrRect overlap = now;
    if (vyrRectIntersect(&d.redrawBox, &overlap)) {
        vyrRectUnion(&now, &d.redrawBox);
        invalidateObjectRect(doc, &now);
    } else {
        invalidateObjectRect(doc, &d.redrawBox);
        invalidateObjectRect(doc, &now);
    }
}

void trackMove(DrawingDoc *doc, VyrWindow *w, const VyrMouseEvent *m) {
    MoveDrag &d = g_move;
    int16_t x = 0, y = 0;
    mapToPage(doc, m->x, m->y, &x, &y);
    snapToGrid(doc, &x, &y, d.lastX, d.lastY);
    if (d.threshold > 1) {
        if (std::abs(d.lastX - x) < d.threshold && std::abs(d.lastY - y) < d.threshold) return;
        d.threshold = 1;
    }
    drawMoveGhost(doc, d, d.moved);
    if (m->shift != kShiftBoth) d.ghostBox.x = clampUnits(int32_t{d.ghostBox.x} + x - d.lastX);
    if (m->shift != kShiftControl) d.ghostBox.y = clampUnits(int32_t{d.ghostBox.y} + y - d.lastY);
    snapToGrid(doc, &d.ghostBox.x, &d.ghostBox.y, d.ghostBox.x, d.ghostBox.y);
    d.moved = 1;
    drawMoveGhost(doc, d, 1);
    d.lastX = x;
    d.lastY = y;
    showPosition(w, d.ghostBox.x, d.ghostBox.y, 0);
}

// ---------------------------------------------------------------- handle resize

struct ResizeDrag {
    GraphicObject *object;
    VyrRect start, ghost, redrawBox;
    int16_t pointerX, pointerY, offsetX, offsetY;
    int16_t handle, group, drawn, absoluteSnap;
};
ResizeDrag g_resize;

bool movesLeft(int16_t h) { return h == 0 || h == 6 || h == 7; }
bool movesRight(int16_t h) { return h == 2 || h == 3 || h == 4; }
bool movesTop(int16_t h) { return h == 0 || h == 1 || h == 2; }
bool movesBottom(int16_t h) { return h == 4 || h == 5 || h == 6; }

// The handle's point on a box, as the hit test numbers them.
void handlePoint(const VyrRect &b, int16_t h, int32_t *x, int32_t *y) {
    *x = movesLeft(h) ? b.x : movesRight(h) ? b.x + b.w - 1 : b.x + b.w / 2;
    *y = movesTop(h) ? b.y : movesBottom(h) ? b.y + b.h - 1 : b.y + b.h / 2;
}

void resizedBox(const ResizeDrag &r, int32_t px, int32_t py, bool proportional, VyrRect *out) {
    const VyrRect &s = r.start;
    int32_t x1 = s.x, y1 = s.y, x2 = s.x + s.w - 1, y2 = s.y + s.h - 1;
    const int16_t h = r.handle;
    if (movesLeft(h)) x1 = std::min(px, x2);
    if (movesRight(h)) x2 = std::max(px, x1);
    if (movesTop(h)) y1 = std::min(py, y2);
    if (movesBottom(h)) y2 = std::max(py, y1);
    int32_t w = x2 - x1 + 1, ht = y2 - y1 + 1;
    if (proportional && s.w > 0 && s.h > 0) {
        const double ratio = static_cast<double>(s.w) / s.h;
        const bool corner = h % 2 == 0;
        const bool widthWins = corner ? std::abs(w - s.w) * s.h >= std::abs(ht - s.h) * s.w : (h == 3 || h == 7);
        if (widthWins) ht = std::clamp<int32_t>(vyrRound(w / ratio), -27000, 27000);
        else w = std::clamp<int32_t>(vyrRound(ht * ratio), -27000, 27000);
        // The fixed edges stay where they were.
        if (movesLeft(h)) x1 = x2 - w + 1;
        else x2 = x1 + w - 1;
        if (movesTop(h)) y1 = y2 - ht + 1;
        else y2 = y1 + ht - 1;
    }
    *out = {clampUnits(x1), clampUnits(y1), clampUnits(x2 - x1 + 1), clampUnits(y2 - y1 + 1)};
}

void drawResizeGhost(DrawingDoc *doc) {
    const ResizeDrag &r = g_resize;
    PenSave save(doc->screenVgc);
    setGhostPen(doc->screenVgc);
    const GraphicClass *c = classOf(r.object);
    if (!r.group && c && c->ghost) {
        const int32_t fw = r.start.w == 1 ? 2 : r.start.w, fh = r.start.h == 1 ? 2 : r.start.h;
        const int32_t tw = r.ghost.w == 1 ? 2 : r.ghost.w, th = r.ghost.h == 1 ? 2 : r.ghost.h;
        const ScaleRecord scale{1, 0, r.ghost.x, r.ghost.y, static_cast<double>(tw - 1) / (fw - 1),
                                static_cast<double>(th - 1) / (fh - 1)};
        c->ghost(doc, r.object, &scale, clampUnits(int32_t{r.ghost.x} - r.start.x),
                 clampUnits(int32_t{r.ghost.y} - r.start.y));
        const uint8_t t = r.object->type;
        if (t == kObjArc || t == kObjLine || t == kObjText) drawGhostRect(doc->screenVgc, &r.ghost);
        return;
    }
    drawGhostRect(doc->screenVgc, &r.ghost);
}

void finishResize(DrawingDoc *doc, bool apply) {
    ResizeDrag &r = g_resize;
    endMode();
    drawResizeGhost(doc);
    vyrMouseRestore();
    const bool counts = (r.ghost.w != r.start.w || r.ghost.h != r.start.h) && r.ghost.w != 0 && r.ghost.h != 0;
    if (!apply || !r.drawn || !counts) {
        refreshSelectionMarks(doc, nullptr);
        return;
    }
    VyrRect from = r.start, to = r.ghost;
    if (!resizeSelection(doc, &from, &to)) {
        refreshSelectionMarks(doc, nullptr);
        return;
    }
    doc->modified = 1;
    VyrRect after;
    selectionRedrawBox(doc, &after);
    vyrRectUnion(&after, &r.redrawBox);
    invalidateObjectRect(doc, &after);
}

void trackResize(DrawingDoc *doc, VyrWindow *w, const VyrMouseEvent *m) {
    ResizeDrag &r = g_resize;
    int16_t x = 0, y = 0;
    mapToPage(doc, m->x, m->y, &x, &y);
    snapToGrid(doc, &x, &y, r.pointerX, r.pointerY);
    if (x == r.pointerX && y == r.pointerY) return;
    r.pointerX = x;
    r.pointerY = y;
    drawResizeGhost(doc);
    int32_t px = x, py = y;
    if (!r.absoluteSnap) {
        px -= r.offsetX;
        py -= r.offsetY;
    }
    resizedBox(r, px, py, doc->proportionalResize != 0, &r.ghost);
    drawResizeGhost(doc);
    r.drawn = 1;
    showSize(w, r.ghost.w, r.ghost.h);
}

// ---------------------------------------------------------------- rubber band

struct RubberBand {
    VyrRect box;
    int16_t drawn;
};
RubberBand g_band;

void drawBand(DrawingDoc *doc) {
    PenSave save(doc->screenVgc);
    setGhostPen(doc->screenVgc);
    // w and h are signed while dragging: the far corner is x + w - 1.
    const RubberBand &b = g_band;
    const int32_t x2 = b.box.x + b.box.w - 1, y2 = b.box.y + b.box.h - 1;
    const VyrRect r{clampUnits(std::min<int32_t>(b.box.x, x2)), clampUnits(std::min<int32_t>(b.box.y, y2)),
                    clampUnits(std::abs(x2 - b.box.x) + 1), clampUnits(std::abs(y2 - b.box.y) + 1)};
    drawGhostRect(doc->screenVgc, &r);
}

void finishBand(DrawingDoc *doc, bool apply) {
    endMode();
    if (g_band.drawn) drawBand(doc);
    vyrMouseRestore();
    if (!apply) return;
    RubberBand &b = g_band;
    const int32_t x2 = b.box.x + b.box.w - 1, y2 = b.box.y + b.box.h - 1;
    const VyrRect r{clampUnits(std::min<int32_t>(b.box.x, x2)), clampUnits(std::min<int32_t>(b.box.y, y2)),
                    clampUnits(std::abs(x2 - b.box.x) + 1), clampUnits(std::abs(y2 - b.box.y) + 1)};
    const int16_t least = vyrVgcMapX(doc->screenVgc, 1, 7);
    if (r.w > least || r.h > least) {
        selectInRect(doc, &r);
        vyrWinUpdateMenu(doc->window);
    }
}

void trackBand(DrawingDoc *doc, VyrWindow *w, const VyrMouseEvent *m) {
    int16_t x = 0, y = 0;
    mapToPage(doc, m->x, m->y, &x, &y);
    if (g_band.drawn) drawBand(doc);
    g_band.box.w = clampUnits(int32_t{x} - g_band.box.x + 1);
    g_band.box.h = clampUnits(int32_t{y} - g_band.box.y + 1);
    drawBand(doc);
    g_band.drawn = 1;
    showPosition(w, x, y, 0);
}

// ---------------------------------------------------------------- drag tools

struct DragTool {
    int16_t startX, startY, endX, endY;
    int16_t drawn, refX, refY, boxKind, tolerance;
};
DragTool g_tool;

void drawToolGhost(DrawingDoc *doc) {
    PenSave save(doc->screenVgc);
    setGhostPen(doc->screenVgc);
    const DragTool &t = g_tool;
    if (g_mode.mode == Mode::Line) {
        const VyrPoint p[2] = {{t.startX, t.startY}, {t.endX, t.endY}};
        vyrVgcPolyline(doc->screenVgc, 2, p);
    } else if (t.boxKind == 1) {
        const VyrPoint p[5] = {{t.startX, t.startY}, {t.startX, t.endY}, {t.endX, t.endY}, {t.endX, t.startY},
                               {t.startX, t.startY}};
        vyrVgcPolyline(doc->screenVgc, 5, p);
    } else {
        const VyrBox b{t.startX, t.startY, t.endX, t.endY};
        vyrVgcRoundBox(doc->screenVgc, &b);
    }
}

void startDragTool(DrawingDoc *doc, Mode mode, int16_t kind, int16_t x, int16_t y, int16_t tolerance);

// Draws, selects and marks the object just made.
void showCreated(DrawingDoc *doc) {
    GraphicObject *o = doc->lastCreated;
    if (const GraphicClass *c = classOf(o); c && c->draw) invalidateObjectRect(doc, &o->bounds);
    selectLastCreated(doc);
    doc->modified = 1;
}

void endToolMode(DrawingDoc *doc) { endMouseMode(doc); }

void finishDragTool(DrawingDoc *doc, bool apply) {
    const Mode mode = g_mode.mode;
    const DragTool t = g_tool;
    if (t.drawn) drawToolGhost(doc);
    endToolMode(doc);
    vyrMouseRestore();
    if (!apply) return;
    const int32_t w = std::abs(int32_t{t.endX} - t.startX), h = std::abs(int32_t{t.endY} - t.startY);
    int16_t made = 0;
    if (mode == Mode::Line) {
        if (w > t.tolerance || h > t.tolerance)
            made = createLineObjectTo(doc->window, t.startX, t.startY, kLineOpMoveTo) &&
                   createLineObjectTo(doc->window, t.endX, t.endY, kLineOpLineTo);
    } else if (w > t.tolerance && h > t.tolerance) {
        const VyrBox box{t.startX, t.startY, t.endX, t.endY};
        made = t.boxKind == 1 ? createRectObject(doc->window, &box) : createRoundRectObject(doc->window, &box);
    }
    if (made && doc->lastCreated) showCreated(doc);
}

void trackTool(DrawingDoc *doc, VyrWindow *w, const VyrMouseEvent *m) {
    if (g_tool.drawn) drawToolGhost(doc);
    int16_t x = 0, y = 0;
    mapToPage(doc, m->x, m->y, &x, &y);
    snapToGrid(doc, &x, &y, g_tool.refX, g_tool.refY);
    g_tool.endX = x;
    g_tool.endY = y;
    drawToolGhost(doc);
    g_tool.refX = x;
    g_tool.refY = y;
    g_tool.drawn = 1;
    if (g_mode.mode == Mode::Line) showPosition(w, x, y, 0);
    else
        showSize(w, clampUnits(std::abs(int32_t{x} - g_tool.startX)), clampUnits(std::abs(int32_t{y} - g_tool.startY)));
}

void startDragTool(DrawingDoc *doc, Mode mode, int16_t kind, int16_t x, int16_t y, int16_t tolerance) {
    if (!doc || !doc->window || g_mode.mode != Mode::None) return;
    int16_t px = 0, py = 0;
    mapToPage(doc, x, y, &px, &py);
    snapToGrid(doc, &px, &py, doc->page.x, doc->page.y);
    g_tool = {px, py, px, py, 0, px, py, kind, tolerance};
    vyrMouseShape(kPointerCross);
    beginMode(doc, mode, trackTool, finishDragTool);
    g_mode.ghost = [](DrawingDoc *dd) {
        if (g_tool.drawn) drawToolGhost(dd);
    };
}

void rectToolSlot(DrawingDoc *doc, int16_t x, int16_t y, int16_t t) { startBoxTool(doc, 1, x, y, t); }
void roundRectToolSlot(DrawingDoc *doc, int16_t x, int16_t y, int16_t t) { startBoxTool(doc, 2, x, y, t); }
}  // namespace

void beginMouseMode(DrawingDoc *doc, MouseModeTrack track, MouseModeButton button, MouseModeFinish finish,
                    MouseModeGhost ghost) {
    if (!doc || !doc->window || g_mode.mode != Mode::None) return;
    beginMode(doc, Mode::Other, track, finish);
    g_mode.button = button;
    g_mode.ghost = ghost;
}

void drawInRepaintedPart(DrawingDoc *doc, const VyrRect *update, MouseModeGhost draw) {
    if (!doc || !doc->screenVgc || !draw) return;
    clipToVisiblePage(doc);
    if (update) {
        VyrRect part = *update;
        if (!vyrRectIntersect(&doc->screenVgc->clip, &part)) return;
        vyrVgcSetClip(doc->screenVgc, &part);
        if (doc->frameVgc) vyrVgcSetClip(doc->frameVgc, &part);
    }
    draw(doc);
    clipToVisiblePage(doc);
}

void endMouseMode(DrawingDoc *doc) {
    endMode();
    if (!doc || !doc->window) return;
    // Distort and rotate modes always end in the select tool.
    if (drawingPreferences().returnToSelectTool || doc->currentTool == kToolDistort || doc->currentTool == kToolRotate)
        chooseTool(doc->window, kToolSelect);
    else
        vyrWinUpdateMenu(doc->window);
}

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

void drawGhostRect(VyrVgc *v, const VyrRect *b) {
    const VyrLineAttr line = v->line;
    v->line.type = 7;
    v->line.pattern = 0x5555;
    const auto x2 = clampUnits(int32_t{b->x} + b->w - 1), y2 = clampUnits(int32_t{b->y} + b->h - 1);
    const VyrPoint p[5] = {{b->x, b->y}, {x2, b->y}, {x2, y2}, {b->x, y2}, {b->x, b->y}};
    vyrVgcPolyline(v, 5, p);
    v->line = line;
}

void selectToolClick(DrawingDoc *doc, int16_t gesture, int16_t x, int16_t y) {
    if (!doc || !doc->screenVgc || g_mode.mode != Mode::None) return;
    int16_t px = 0, py = 0;
    mapToPage(doc, x, y, &px, &py);
    auto found = [&]() {
        GraphicObject *o = nullptr;
        int16_t handle = -1;
        if (doc->selectionCount != 0) o = findSelectedAt(doc, x, y, &handle, 1);
        return o ? o : findObjectAt(doc, px, py, 1);
    };
    switch (gesture) {
    case kGestureDouble: {
        GraphicObject *o = found();
        const GraphicClass *c = classOf(o);
        if (o && !(o->flags & kObjLocked) && c && c->edit) {
            deselectAll(doc);
            c->edit(doc, o, x, y);
        }
        return;
    }
    case kGestureRight: {
        GraphicObject *o = found();
        const GraphicClass *c = classOf(o);
        if (o && !(o->flags & kObjLocked) && c && c->properties) c->properties(doc, o, x, y);
        return;
    }
    case kGestureShift:
        if (GraphicObject *o = findObjectAt(doc, px, py, 0)) toggleSelection(doc, o);
        return;
    case kGestureAlt: deselectAll(doc); break;
    default: {
        if (doc->selectionCount != 0) {
            int16_t handle = -1;
            if (GraphicObject *o = findSelectedAt(doc, x, y, &handle, 0)) {
                if (o->flags & kObjLocked) return;
                if (handle < 0) {
                    refreshSelectionMarks(doc, nullptr);
                    startMoveDrag(doc, o, x, y);
                } else {
                    if (doc->selectionCount >= 2) deselectAll(doc);
                    startHandleResize(doc, o, x, y, handle);
                }
                return;
            }
        }
        deselectAll(doc);
        if (GraphicObject *o = findObjectAt(doc, px, py, 0)) {
            setSelected(doc, o, 1);
            if (o->flags & kObjLocked) {
                drawSelectionMarks(doc, o);
                return;
            }
            startMoveDrag(doc, o, x, y);
            return;
        }
        break;
    }
    }
    const VyrRect pixel{x, y, 1, 1};
    VyrRect box;
    vyrVgcMapRect(doc->screenVgc, 1, &pixel, &box);
    startRubberBand(doc, &box);
}

void startMoveDrag(DrawingDoc *doc, GraphicObject *pressed, int16_t x, int16_t y) {
    if (!doc || !pressed || g_mode.mode != Mode::None) return;
    MoveDrag &d = g_move;
    d = {};
    if (doc->selectionCount == 1) d.referenceBox = pressed->bounds;
    else selectionBounds(doc->objects, &d.referenceBox, 0);
    selectionRedrawBox(doc, &d.redrawBox);
    d.boxGhost = doc->selectionCount > 1 || pressed->type == kObjGroup;
    d.startX = d.referenceBox.x;
    d.startY = d.referenceBox.y;
    d.threshold = vyrVgcMapX(doc->screenVgc, 1, 7);
    if (doc->lastHit && doc->lastHit->type == kObjText) {
        const int16_t height = vyrVgcMapY(doc->screenVgc, 0, clampUnits(int32_t{textSize(doc->lastHit)} * 1524 / 72));
        d.largeText = height > 100;
    }
    d.ghostBox = d.referenceBox;
    showPosition(doc->window, d.ghostBox.x, d.ghostBox.y, 0);
    snapToGrid(doc, &d.ghostBox.x, &d.ghostBox.y, d.ghostBox.x, d.ghostBox.y);
    d.startX = d.ghostBox.x;
    d.startY = d.ghostBox.y;
    beginMode(doc, Mode::Move, trackMove, finishMoveDrag);
    g_mode.ghost = [](DrawingDoc *dd) { drawMoveGhost(dd, g_move, g_move.moved); };
    drawMoveGhost(doc, d, 0);
    mapToPage(doc, x, y, &d.lastX, &d.lastY);
    vyrWinSetTimer(doc->window, 500);
}

void startHandleResize(DrawingDoc *doc, GraphicObject *object, int16_t x, int16_t y, int16_t handle) {
    if (!doc || !object || g_mode.mode != Mode::None) return;
    // A flat object has only the handles along it.
    if (object->bounds.w == 1) handle = handle > 2 ? 5 : 1;
    else if (object->bounds.h == 1) handle = (handle == 2 || handle == 4) ? 3 : 7;
    if (doc->selectionCount == 0) selectObject(doc, object, 1);
    ResizeDrag &r = g_resize;
    r = {};
    r.object = object;
    r.handle = handle;
    r.group = doc->selectionCount > 1 || object->type == kObjGroup;
    selectionRedrawBox(doc, &r.redrawBox);
    r.start = r.ghost = object->bounds;
    int16_t step = 0, originMode = 0;
    getSnapStep(doc, &step, &originMode);
    r.absoluteSnap = step != 0 && originMode == 0;
    beginMode(doc, Mode::Resize, trackResize, finishResize);
    g_mode.ghost = drawResizeGhost;
    refreshSelectionMarks(doc, nullptr);
    drawResizeGhost(doc);
    mapToPage(doc, x, y, &r.pointerX, &r.pointerY);
    snapToGrid(doc, &r.pointerX, &r.pointerY, clampUnits(int32_t{r.start.x} + r.start.w - 1),
               clampUnits(int32_t{r.start.y} + r.start.h - 1));
    int32_t hx = 0, hy = 0;
    handlePoint(r.start, handle, &hx, &hy);
    if (movesLeft(handle) || movesRight(handle)) r.offsetX = clampUnits(r.pointerX - hx);
    if (movesTop(handle) || movesBottom(handle)) r.offsetY = clampUnits(r.pointerY - hy);
    vyrMouseShape(kPointerCross);
    showSize(doc->window, r.start.w, r.start.h);
}

void startRubberBand(DrawingDoc *doc, const VyrRect *box) {
    if (!doc || !box || g_mode.mode != Mode::None) return;
    g_band = {*box, 0};
    vyrMouseShape(kPointerCross);
    beginMode(doc, Mode::Band, trackBand, finishBand);
    g_mode.ghost = [](DrawingDoc *dd) {
        if (g_band.drawn) drawBand(dd);
    };
}

int cancelMouseMode(VyrWindow *window) {
    if (g_mode.mode == Mode::None || !g_mode.doc || g_mode.doc->window != window) return 0;
    const VyrKeyEvent escape{kKeyEscape, 2, 0, 0};
    window->overrideCallback(window, evKey, reinterpret_cast<intptr_t>(&escape), 0);
    return 1;
}

int mouseModeRunning(const VyrWindow *window) {
    return g_mode.mode != Mode::None && g_mode.doc && g_mode.doc->window == window;
}

int16_t reshapeClick(DrawingDoc *doc, int16_t, int16_t x, int16_t y) {
    if (!doc || !doc->screenVgc || g_mode.mode != Mode::None) return 0;
    int16_t px = 0, py = 0;
    mapToPage(doc, x, y, &px, &py);
    GraphicObject *o = findObjectAt(doc, px, py, 0);
    const GraphicClass *c = classOf(o);
    // Freehand lines are not reshaped.
    if (!o || (o->flags & kObjLocked) || o->groupId != 0 || !c || !c->edit) return 0;
    if (o->type != kObjPath && o->type != kObjPolyline && o->type != kObjLine) return 0;
    deselectAll(doc);
    return c->edit(doc, o, x, y) ? 1 : 0;
}

void startTool(DrawingDoc *doc, int16_t type, int16_t x, int16_t y) {
    if (!doc || !doc->screenVgc) return;
    deselectAll(doc);
    const GraphicClass *c = graphicClass(type);
    if (c && c->startTool) c->startTool(doc, x, y, static_cast<int16_t>(vyrVgcMapX(doc->screenVgc, 1, 7) / 2));
}

void startLineTool(DrawingDoc *doc, int16_t x, int16_t y, int16_t tolerance) {
    startDragTool(doc, Mode::Line, 0, x, y, tolerance);
}

void startBoxTool(DrawingDoc *doc, int16_t kind, int16_t x, int16_t y, int16_t tolerance) {
    startDragTool(doc, Mode::Box, kind, x, y, tolerance);
}

void initGhostSlots(GraphicClass *c) {
    c[kObjRect].ghost = boxGhost;
    c[kObjRoundRect].ghost = roundBoxGhost;
    c[kObjArc].ghost = arcGhost;
    c[kObjLine].ghost = lineGhost;
    c[kObjFreehand].ghost = pointsGhost;
    c[kObjPolyline].ghost = pointsGhost;
    c[kObjPath].ghost = pointsGhost;
    c[kObjRect].startTool = rectToolSlot;
    c[kObjRoundRect].startTool = roundRectToolSlot;
    c[kObjLine].startTool = startLineTool;
}
