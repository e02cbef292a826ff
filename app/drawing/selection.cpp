// Selection of drawing objects.
#include "app/drawing/selection.h"

#include "app/drawing/docwindow.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/objlist.h"
#include "layer/core/vyrmouse.h"
#include "layer/core/vyrwin.h"

void paintSelectionMarks(DrawingDoc *, const VyrRect *) {}
void selectAll(DrawingDoc *) {}
void deselectAll(DrawingDoc *doc) {
    if (doc) doc->selectionCount = 0;
}
int selectNextOrPrevious(DrawingDoc *, int16_t, int16_t) { return 0; }
void deleteSelection(DrawingDoc *doc) {
    if (doc) doc->selectionCount = 0;
}

void clearDrawing(DrawingDoc *doc, int16_t redraw) {
    if (!doc) return;
    vyrMouseShape(1);
    doc->modified = 1;
    objListClear(doc->objects);
    doc->selectionCount = 0;
    doc->lastCreated = doc->lastHit = nullptr;
    vyrMouseShape(0);
    if (redraw && doc->window) vyrWinRedraw(doc->window, nullptr);
}
