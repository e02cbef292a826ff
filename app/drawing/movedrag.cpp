// The selection tool's move drag: the selection's ghost follows the pointer
// and the selection moves there on release.
#include <cstdlib>

#include "app/drawing/dragmode.h"
#include "app/drawing/drawcoord.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/editcmds.h"
#include "app/drawing/graphic.h"
#include "app/drawing/mousemodes.h"
#include "app/drawing/palette.h"
#include "app/drawing/objlist.h"
#include "app/drawing/selection.h"
#include "layer/core/vyrmouse.h"
#include "layer/core/vyrwin.h"
#include "layer/graphics/vyrvgc.h"

namespace {
// The drag keeps its whole state in the one static record g_move. startMoveDrag fills it,
// registers trackMove and finishMoveDrag with the drag mode and draws the first ghost. The ghost
// is exclusive-or, so trackMove erases it with the old box and the old moved flag before it
// changes either and draws again. finishMoveDrag takes the last ghost off before the objects move,
// then invalidates their old and new places.
constexpr int16_t kShiftControl = 4, kShiftBoth = 7;

struct MoveDrag {
    VyrRect redrawBox, referenceBox, ghostBox;
    int16_t startX, startY, lastX, lastY;
    // moved also tells which ghost is on the screen, the plain box before the first step and the
    // class's own afterwards, so it may change only while the ghost is erased.
    int16_t boxGhost, threshold, largeText, moved;
};
MoveDrag g_move;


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
    // Several objects or a group get the box as well as the class ghost; otherwise the box stands
    // in where no class ghost was drawn.
    if (drag.boxGhost || drag.largeText || !drawn) drawGhostRect(doc->screenVgc, &drag.ghostBox);
}

void finishMoveDrag(DrawingDoc *doc, bool apply) {
    MoveDrag &d = g_move;
    releaseDragMode();
    if (!d.moved) {
        drawMoveGhost(doc, d, 0);
        refreshSelectionMarks(doc, nullptr);
    } else {
        drawMoveGhost(doc, d, 1);
        if (!apply) refreshSelectionMarks(doc, nullptr);
    }
    vyrMouseRestore();
    if (!apply || !d.moved) return;
    // Measured from the unsnapped corner: startX 103 with the ghost at 120 gives 17, which lands
    // the object on 120.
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
    // Overlapping areas are repainted as one; separate ones go one by one, so the gap between them
    // is left alone.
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
        // lastX and lastY stay at the press here, so no distance is lost: with a threshold of 20,
        // offsets of 19 on both axes are ignored, and an offset of 20 then counts in full.
        if (std::abs(d.lastX - x) < d.threshold && std::abs(d.lastY - y) < d.threshold) return;
        d.threshold = 1;
    }
    drawMoveGhost(doc, d, d.moved);
    if (m->shift != kShiftBoth) d.ghostBox.x = clampUnits(int32_t{d.ghostBox.x} + x - d.lastX);
    if (m->shift != kShiftControl) d.ghostBox.y = clampUnits(int32_t{d.ghostBox.y} + y - d.lastY);
    snapToGrid(doc, &d.ghostBox.x, &d.ghostBox.y, d.ghostBox.x, d.ghostBox.y);
    d.moved = 1;
    drawMoveGhost(doc, d, 1);
    // The pointer is stored for a held axis too, so travel along it is dropped and not made up
    // later.
    d.lastX = x;
    d.lastY = y;
    showPosition(w, d.ghostBox.x, d.ghostBox.y, 0);
}
}  // namespace

// After half a second of holding, small moves count.
void moveThresholdElapsed() { g_move.threshold = 1; }

void selectionRedrawBox(DrawingDoc *doc, VyrRect *box) {
    *box = {0, 0, 0, 0};
    selectionBounds(doc->objects, box, 1);
}

void startMoveDrag(DrawingDoc *doc, GraphicObject *pressed, int16_t x, int16_t y) {
    if (!doc || !pressed || runningDragKind() != DragKind::None) return;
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
        // A size of 24 gives 24 * 1524 / 72 = 508 page units, mapped to pixels before the test
        // against 100.
        const int16_t height = vyrVgcMapY(doc->screenVgc, 0, clampUnits(int32_t{textSize(doc->lastHit)} * 1524 / 72));
        d.largeText = height > 100;
    }
    d.ghostBox = d.referenceBox;
    showPosition(doc->window, d.ghostBox.x, d.ghostBox.y, 0);
    // The start stays the unsnapped corner: with the page's grid the move
    // then ends on the grid however far off it the object began.
    snapToGrid(doc, &d.ghostBox.x, &d.ghostBox.y, d.ghostBox.x, d.ghostBox.y);
    beginDragMode(doc, DragKind::Move, trackMove, finishMoveDrag,
                  [](DrawingDoc *dd) { drawMoveGhost(dd, g_move, g_move.moved); });
    drawMoveGhost(doc, d, 0);
    mapToPage(doc, x, y, &d.lastX, &d.lastY);
    vyrWinSetTimer(doc->window, 500);
}
