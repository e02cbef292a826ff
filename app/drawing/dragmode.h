#pragma once
// What the drawing window's drag modes share among themselves: which mode
// runs, its start and end, the screen pen a ghost borrows, and the clamp and
// mapping every drag does on each pointer position.
#include <algorithm>
#include <cstdint>

#include "app/drawing/drawdoc.h"
#include "app/drawing/mousemodes.h"
#include "layer/graphics/vyrvgc.h"

struct GraphicClass;

enum class DragKind { None, Move, Resize, Band, Line, Box, Other };

// The mode running now (one at a time, in whichever window).
DragKind runningDragKind();
// Installs the mode handler, captures the mouse and clips to the visible page;
// the ghost (null: none yet) is drawn again after each repaint.
void beginDragMode(DrawingDoc *doc, DragKind kind, MouseModeTrack track, MouseModeFinish finish,
                   MouseModeGhost ghost);
// Capture released and the handler put back; the tool stays.
void releaseDragMode();

// After half a second of holding, small moves of the move drag count.
void moveThresholdElapsed();

// The selection's visible bounds: what a drag redraws once it applies.
void selectionRedrawBox(DrawingDoc *doc, VyrRect *box);

// The start-tool slots of the classes the drag tools make.
void initDragToolSlots(GraphicClass *classes);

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

inline int16_t clampUnits(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767)); }

inline void mapToPage(const DrawingDoc *doc, int16_t x, int16_t y, int16_t *px, int16_t *py) {
    vyrVgcMap(doc->screenVgc, 1, x, y, px, py);
}
