// The handle resize: a selected object's handle drags its edges, the ghost
// shows the new box and the selection is resized to it on release.
#include <algorithm>
#include <cstdlib>

#include "app/drawing/dragmode.h"
#include "app/drawing/drawcoord.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/editcmds.h"
#include "app/drawing/graphic.h"
#include "app/drawing/mousemodes.h"
#include "app/drawing/palette.h"
#include "app/drawing/objgeom.h"
#include "app/drawing/selection.h"
#include "layer/core/vyrmouse.h"
#include "layer/graphics/vyrvgc.h"

namespace {
// One record serves the whole drag. startHandleResize fills it, trackResize moves the ghost box,
// drawResizeGhost reads it and finishResize turns it into the edit. The pointer fields hold the
// last snapped page position. The offsets hold how far that point lay from the handle at the
// press, and drawn tells whether the ghost has been tracked at least once.
struct ResizeDrag {
    GraphicObject *object;
    VyrRect start, ghost, redrawBox;
    int16_t pointerX, pointerY, offsetX, offsetY;
    int16_t handle, group, drawn, absoluteSnap;
};
ResizeDrag g_resize;

// Handles run clockwise from 0 at the top left, so the even ones are corners and satisfy two of
// these four tests, while the odd ones are edge middles and satisfy one.
bool movesLeft(int16_t h) { return h == 0 || h == 6 || h == 7; }
bool movesRight(int16_t h) { return h == 2 || h == 3 || h == 4; }
bool movesTop(int16_t h) { return h == 0 || h == 1 || h == 2; }
bool movesBottom(int16_t h) { return h == 4 || h == 5 || h == 6; }

// The handle's point on a box, as the hit test numbers them.
void handlePoint(const VyrRect &b, int16_t h, int32_t *x, int32_t *y) {
    *x = movesLeft(h) ? b.x : movesRight(h) ? b.x + b.w - 1 : b.x + b.w / 2;
    *y = movesTop(h) ? b.y : movesBottom(h) ? b.y + b.h - 1 : b.y + b.h / 2;
}

// Works on inclusive edges, and a dragged edge stops at the opposite one instead of crossing it.
// With x 10 and width 20 the edges are 10 and 29, so pulling the left handle to 50 gives x1 = 29
// and width 1.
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
        // At a corner the side with the larger relative change leads, compared by cross
        // multiplication to avoid a division. From 200 x 100 to 260 x 110 the test is 60 * 100
        // against 10 * 200, so width wins and the height becomes 130. At an edge middle the
        // dragged side leads.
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

// The ghost is drawn with a toggling pen, so a second call with the same r.ghost erases it. Change
// r.ghost only between an erasing call and a drawing one.
void drawResizeGhost(DrawingDoc *doc) {
    const ResizeDrag &r = g_resize;
    PenSave save(doc->screenVgc);
    setGhostPen(doc->screenVgc);
    const GraphicClass *c = classOf(r.object);
    if (!r.group && c && c->ghost) {
        // The scale divides by the start size less one, so a side of 1 is taken as 2 to keep the
        // divisor from being zero. A width going from 101 to 201 gives 200 / 100 = 2.0.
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

// The ghost is toggled off before anything else is drawn. A cancelled drag, one never tracked or
// one that ends at the starting size only refreshes the marks and leaves the document unmodified.
void finishResize(DrawingDoc *doc, bool apply) {
    ResizeDrag &r = g_resize;
    releaseDragMode();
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
    // The repaint covers the new selection box together with the one saved at the start, so that
    // the old picture is cleared where the objects have shrunk away.
    selectionRedrawBox(doc, &after);
    vyrRectUnion(&after, &r.redrawBox);
    invalidateObjectRect(doc, &after);
}

void trackResize(DrawingDoc *doc, VyrWindow *w, const VyrMouseEvent *m) {
    ResizeDrag &r = g_resize;
    int16_t x = 0, y = 0;
    mapToPage(doc, m->x, m->y, &x, &y);
    snapToGrid(doc, &x, &y, r.pointerX, r.pointerY);
    // Moves that snap to the same point change nothing, so the ghost is not toggled for them.
    if (x == r.pointerX && y == r.pointerY) return;
    r.pointerX = x;
    r.pointerY = y;
    drawResizeGhost(doc);
    int32_t px = x, py = y;
    // With absolute snapping the edge lands on the snapped point itself; otherwise it keeps its
    // distance from the pointer.
    if (!r.absoluteSnap) {
        px -= r.offsetX;
        py -= r.offsetY;
    }
    resizedBox(r, px, py, doc->proportionalResize != 0, &r.ghost);
    drawResizeGhost(doc);
    r.drawn = 1;
    showSize(w, r.ghost.w, r.ghost.h);
}
}  // namespace

// Refuses to start while another drag runs. For a box of width 1, handles 0 to 2 become 1 and the
// rest 5; for one of height 1, handles 2 and 4 become 3 and the rest 7.
void startHandleResize(DrawingDoc *doc, GraphicObject *object, int16_t x, int16_t y, int16_t handle) {
    if (!doc || !object || runningDragKind() != DragKind::None) return;
    // A flat object has only the handles along it.
    if (object->bounds.w == 1) handle = handle > 2 ? 5 : 1;
    else if (object->bounds.h == 1) handle = (handle == 2 || handle == 4) ? 3 : 7;
    if (doc->selectionCount == 0) selectObject(doc, object, 1);
    ResizeDrag &r = g_resize;
    // Clearing the record also zeroes the offsets, which the code below sets only for the axes the
    // handle moves.
    r = {};
    r.object = object;
    r.handle = handle;
    // Several selected objects are treated like a group: the ghost is then a plain rectangle.
    r.group = doc->selectionCount > 1 || object->type == kObjGroup;
    selectionRedrawBox(doc, &r.redrawBox);
    r.start = r.ghost = object->bounds;
    int16_t step = 0, originMode = 0;
    getSnapStep(doc, &step, &originMode);
    r.absoluteSnap = step != 0 && originMode == 0;
    beginDragMode(doc, DragKind::Resize, trackResize, finishResize, drawResizeGhost);
    refreshSelectionMarks(doc, nullptr);
    drawResizeGhost(doc);
    mapToPage(doc, x, y, &r.pointerX, &r.pointerY);
    snapToGrid(doc, &r.pointerX, &r.pointerY, clampUnits(int32_t{r.start.x} + r.start.w - 1),
               clampUnits(int32_t{r.start.y} + r.start.h - 1));
    int32_t hx = 0, hy = 0;
    handlePoint(r.start, handle, &hx, &hy);
    // A right handle at 29 pressed at a snapped 31 gives an offset of 2, so a later pointer at 51
    // puts the edge at 49 and the box does not jump at the first move.
    if (movesLeft(handle) || movesRight(handle)) r.offsetX = clampUnits(r.pointerX - hx);
    if (movesTop(handle) || movesBottom(handle)) r.offsetY = clampUnits(r.pointerY - hy);
    vyrMouseShape(kPointerCross);
    showSize(doc->window, r.start.w, r.start.h);
}
