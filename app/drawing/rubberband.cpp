// The rubber band: a dotted box dragged from an empty spot selects what it
// holds on release.
#include <algorithm>
#include <cstdlib>

#include "app/drawing/dragmode.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/mousemodes.h"
#include "app/drawing/palette.h"
#include "app/drawing/selection.h"
#include "layer/core/vyrmenu.h"
#include "layer/core/vyrmouse.h"
#include "layer/graphics/vyrvgc.h"

namespace {
// box keeps the start point fixed in x and y. drawn tells whether a band is on the screen and has
// to be taken off.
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
    // Dragging left from x 100 to 50 gives w = -49, so x2 is 50 and the drawn box has x 50 and w
    // 51.
    const int32_t x2 = b.box.x + b.box.w - 1, y2 = b.box.y + b.box.h - 1;
    const VyrRect r{clampUnits(std::min<int32_t>(b.box.x, x2)), clampUnits(std::min<int32_t>(b.box.y, y2)),
                    clampUnits(std::abs(x2 - b.box.x) + 1), clampUnits(std::abs(y2 - b.box.y) + 1)};
    drawGhostRect(doc->screenVgc, &r);
}

void finishBand(DrawingDoc *doc, bool apply) {
    releaseDragMode();
    // Drawing the same band again takes it off.
    if (g_band.drawn) drawBand(doc);
    vyrMouseRestore();
    if (!apply) return;
    RubberBand &b = g_band;
    const int32_t x2 = b.box.x + b.box.w - 1, y2 = b.box.y + b.box.h - 1;
    const VyrRect r{clampUnits(std::min<int32_t>(b.box.x, x2)), clampUnits(std::min<int32_t>(b.box.y, y2)),
                    clampUnits(std::abs(x2 - b.box.x) + 1), clampUnits(std::abs(y2 - b.box.y) + 1)};
    const int16_t least = vyrVgcMapX(doc->screenVgc, 1, 7);
    // One side longer than 7 pixels is enough; a smaller band counts as a plain click and selects
    // nothing.
    if (r.w > least || r.h > least) {
        selectInRect(doc, &r);
        vyrWinUpdateMenu(doc->window);
    }
}

void trackBand(DrawingDoc *doc, VyrWindow *w, const VyrMouseEvent *m) {
    int16_t x = 0, y = 0;
    mapToPage(doc, m->x, m->y, &x, &y);
    // The old band must go before w and h change, or it could not be drawn over in the same place.
    if (g_band.drawn) drawBand(doc);
    g_band.box.w = clampUnits(int32_t{x} - g_band.box.x + 1);
    g_band.box.h = clampUnits(int32_t{y} - g_band.box.y + 1);
    drawBand(doc);
    g_band.drawn = 1;
    showPosition(w, x, y, 0);
}
}  // namespace

void startRubberBand(DrawingDoc *doc, const VyrRect *box) {
    // g_band is shared by all bands, so a new one is refused while any drag runs.
    if (!doc || !box || runningDragKind() != DragKind::None) return;
    g_band = {*box, 0};
    vyrMouseShape(kPointerCross);
    beginDragMode(doc, DragKind::Band, trackBand, finishBand, [](DrawingDoc *dd) {
        if (g_band.drawn) drawBand(dd);
    });
}
