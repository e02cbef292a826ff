// The drag tools of lines, rectangles and rounded rectangles: a press starts
// the shape, the drag sizes its ghost and the release makes the object.
#include <cstdlib>

#include "app/drawing/dragmode.h"
#include "app/drawing/drawcoord.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/graphic.h"
#include "app/drawing/mousemodes.h"
#include "app/drawing/palette.h"
#include "app/drawing/objcreate.h"
#include "app/drawing/selection.h"
#include "layer/core/vyrmouse.h"
#include "layer/graphics/vyrvgc.h"

namespace {
struct DragTool {
    int16_t startX, startY, endX, endY;
    int16_t drawn, refX, refY, boxKind, tolerance;
};
// One record is enough because startDragTool refuses to begin while any mode runs. Its drawn field
// says whether a ghost is on the screen now, and so whether the next drawing call must first erase
// one.
DragTool g_tool;

// Both draws and erases, depending on whether the ghost is already there. It asks the running mode
// for the shape, so it must be called before the mode ends.
void drawToolGhost(DrawingDoc *doc) {
    PenSave save(doc->screenVgc);
    setGhostPen(doc->screenVgc);
    const DragTool &t = g_tool;
    if (runningDragKind() == DragKind::Line) {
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

void startDragTool(DrawingDoc *doc, DragKind mode, int16_t kind, int16_t x, int16_t y, int16_t tolerance);

// Draws, selects and marks the object just made.
void showCreated(DrawingDoc *doc) {
    GraphicObject *o = doc->lastCreated;
    // An object whose class has no draw function has nothing to repaint, but it is still selected
    // and still marks the document as modified.
    if (const GraphicClass *c = classOf(o); c && c->draw) invalidateObjectRect(doc, &o->bounds);
    selectLastCreated(doc);
    doc->modified = 1;
}

void endToolMode(DrawingDoc *doc) { endMouseMode(doc); }

void finishDragTool(DrawingDoc *doc, bool apply) {
    // Mode and coordinates are copied before the mode ends, so the code below does not depend on
    // what ending it leaves behind. The ghost is erased first for the same reason.
    const DragKind mode = runningDragKind();
    const DragTool t = g_tool;
    if (t.drawn) drawToolGhost(doc);
    endToolMode(doc);
    vyrMouseRestore();
    // A cancelled drag leaves here, with ghost, mode and pointer already put back.
    if (!apply) return;
    const int32_t w = std::abs(int32_t{t.endX} - t.startX), h = std::abs(int32_t{t.endY} - t.startY);
    int16_t made = 0;
    if (mode == DragKind::Line) {
        // A line needs only one direction beyond the tolerance, a box needs both: with tolerance
        // 3, a drag of 40 by 0 makes a line but no rectangle. The end point is added only if the
        // start point succeeded.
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
    // The old ghost has to go before endX and endY change; afterwards its points would be lost and
    // it would stay on the screen.
    if (g_tool.drawn) drawToolGhost(doc);
    int16_t x = 0, y = 0;
    mapToPage(doc, m->x, m->y, &x, &y);
    // The reference is the last snapped position, already on the lattice, so the lattice stays the
    // same throughout the drag.
    snapToGrid(doc, &x, &y, g_tool.refX, g_tool.refY);
    g_tool.endX = x;
    g_tool.endY = y;
    drawToolGhost(doc);
    g_tool.refX = x;
    g_tool.refY = y;
    g_tool.drawn = 1;
    if (runningDragKind() == DragKind::Line) showPosition(w, x, y, 0);
    else
        showSize(w, clampUnits(std::abs(int32_t{x} - g_tool.startX)), clampUnits(std::abs(int32_t{y} - g_tool.startY)));
}

void startDragTool(DrawingDoc *doc, DragKind mode, int16_t kind, int16_t x, int16_t y, int16_t tolerance) {
    // A press during a running mode is ignored, which keeps g_tool from being overwritten in
    // mid-drag.
    if (!doc || !doc->window || runningDragKind() != DragKind::None) return;
    int16_t px = 0, py = 0;
    mapToPage(doc, x, y, &px, &py);
    snapToGrid(doc, &px, &py, doc->page.x, doc->page.y);
    // End equals start and nothing is drawn yet, so a press released without a move has size 0 by
    // 0.
    g_tool = {px, py, px, py, 0, px, py, kind, tolerance};
    vyrMouseShape(kPointerCross);
    beginDragMode(doc, mode, trackTool, finishDragTool, [](DrawingDoc *dd) {
        if (g_tool.drawn) drawToolGhost(dd);
    });
}

// The class slots take no kind, so these two supply it: 1 for square corners, 2 for rounded ones.
void rectToolSlot(DrawingDoc *doc, int16_t x, int16_t y, int16_t t) { startBoxTool(doc, 1, x, y, t); }
void roundRectToolSlot(DrawingDoc *doc, int16_t x, int16_t y, int16_t t) { startBoxTool(doc, 2, x, y, t); }
}  // namespace

void startLineTool(DrawingDoc *doc, int16_t x, int16_t y, int16_t tolerance) {
    // The kind is 0 because a line never looks at it; the mode is tested first.
    startDragTool(doc, DragKind::Line, 0, x, y, tolerance);
}

void startBoxTool(DrawingDoc *doc, int16_t kind, int16_t x, int16_t y, int16_t tolerance) {
    startDragTool(doc, DragKind::Box, kind, x, y, tolerance);
}

void initDragToolSlots(GraphicClass *c) {
    c[kObjRect].startTool = rectToolSlot;
    c[kObjRoundRect].startTool = roundRectToolSlot;
    c[kObjLine].startTool = startLineTool;
}
