// The line end-point editor.
#include "app/drawing/lineedit.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>

#include "app/drawing/docwindow.h"
#include "app/drawing/drawcoord.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/posdialog.h"
#include "app/drawing/palette.h"
#include "app/drawing/drawwin.h"
#include "app/drawing/graphic.h"
#include "app/drawing/hittest.h"
#include "app/drawing/mousemodes.h"
#include "app/drawing/objgeom.h"
#include "app/drawing/selection.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrhelp.h"
#include "layer/core/vyrmem.h"
#include "layer/core/vyrmenu.h"
#include "layer/core/vyrmouse.h"
#include "layer/core/vyrwin.h"
#include "layer/graphics/vyrvgc.h"
#include "resources/zelk_ids.h"

namespace {
constexpr int16_t kKeyHelp = 2, kKeyEscape = 8;
constexpr int16_t kLineEditHelpPanel = 10601;

int16_t clampUnits(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767)); }

// ends holds the tracked points, which differ from the line's own during a drag until applyEnds or
// cancelDrag brings them together. dragged is -1 when no end is being moved, active is the end
// shown filled, and unmoved tells a plain click from a drag. redrawBox is the area the line
// covered before the change. The line itself is not owned.
struct LineEditor {
    DrawingDoc *doc = nullptr;
    GraphicObject *line = nullptr;
    VyrRect redrawBox{0, 0, 0, 0};
    int16_t buttonDown = 0, unmoved = 0;
    VyrPoint ends[2]{};
    int16_t dragged = -1, active = 0;
    VyrEventCallback savedHandler = nullptr;
};
// There is at most one editor for the whole program; while this is set, openLineEndEditor refuses
// another.
std::unique_ptr<LineEditor> g_editor;

// The second end is the anchor plus signed extents, so anchor 100 with value1 -30 ends at 70.
void endsOfLine(const GraphicObject *o, VyrPoint ends[2]) {
    ends[0] = {o->anchorX, o->anchorY};
    ends[1] = {clampUnits(int32_t{o->anchorX} + o->value1), clampUnits(int32_t{o->anchorY} + o->value2)};
}

// This toggles, so erasing needs the same ends and the same active end as the drawing did.
void drawHandles(const LineEditor &e) {
    const bool hollow[2] = {e.active != 0, e.active != 1};
    drawPointMarks(e.doc, e.ends, 2, hollow);
}

void drawLineGhost(const LineEditor &e) { drawGhostLine(e.doc->screenVgc, 2, e.ends); }

// Takes device pixels; end 0 wins when both handle squares hold the point.
int16_t hitEnd(const LineEditor &e, int16_t x, int16_t y) {
    for (int16_t i = 0; i < 2; ++i)
        if (hitHandleSquare(e.doc->screenVgc, e.ends[i].x, e.ends[i].y, x, y)) return i;
    return -1;
}

void visibleBounds(const GraphicObject *o, VyrRect *out) {
    *out = o->bounds;
    objectVisibleBounds(o, out);
}

// Removes the handles, the handler and the record; the line.
GraphicObject *closeEditor() {
    // Taking the record out first leaves g_editor empty, so a second call returns null and does
    // nothing. The record is destroyed on return, and references to it held by callers are then
    // dead.
    std::unique_ptr<LineEditor> e = std::move(g_editor);
    if (!e) return nullptr;
    if (e->buttonDown) drawLineGhost(*e);
    drawHandles(*e);
    VyrWindow *w = e->doc->window;
    vyrWinCapture(w, 0);
    vyrWinSetHandler(w, e->savedHandler);
    return e->line;
}

// A drag ends unapplied: the line's own ends again, the ghost's area repainted.
void cancelDrag(LineEditor &e) {
    vyrWinCapture(e.doc->window, 0);
    e.buttonDown = 0;
    const int32_t x1 = std::min(e.ends[0].x, e.ends[1].x), x2 = std::max(e.ends[0].x, e.ends[1].x);
    const int32_t y1 = std::min(e.ends[0].y, e.ends[1].y), y2 = std::max(e.ends[0].y, e.ends[1].y);
    // The ghost has to be toggled off, and the box above measured, while ends still holds the
    // dragged position; endsOfLine then overwrites it.
    drawLineGhost(e);
    VyrRect box{clampUnits(x1), clampUnits(y1), clampUnits(x2 - x1 + 1), clampUnits(y2 - y1 + 1)};
    vyrRectUnion(&box, &e.redrawBox);
    endsOfLine(e.line, e.ends);
    drawHandles(e);
    e.dragged = -1;
    invalidateObjectRect(e.doc, &box);
}

// The line takes the dragged end's tracked point.
void applyEnds(LineEditor &e) {
    GraphicObject *o = e.line;
    if (e.dragged == 1) {
        o->value1 = clampUnits(int32_t{e.ends[1].x} - o->anchorX);
        o->value2 = clampUnits(int32_t{e.ends[1].y} - o->anchorY);
    } else {
        // The far end is worked out before the anchor changes, as it depends on it. Anchor 10 with
        // value1 50 ends at 60; a new anchor of 20 then gives value1 40.
        const VyrPoint end{clampUnits(int32_t{o->anchorX} + o->value1), clampUnits(int32_t{o->anchorY} + o->value2)};
        o->anchorX = e.ends[0].x;
        o->anchorY = e.ends[0].y;
        o->value1 = clampUnits(int32_t{end.x} - o->anchorX);
        o->value2 = clampUnits(int32_t{end.y} - o->anchorY);
    }
    updateObjectBounds(e.doc, o);
    e.doc->modified = 1;
    // The ends are read back from the line, so the handles show what it really stores after
    // clamping.
    endsOfLine(o, e.ends);
    VyrRect now;
    visibleBounds(o, &now);
    VyrRect area = now;
    // Covers both the old and the new place of the line, so the old stroke is cleared as well.
    vyrRectUnion(&area, &e.redrawBox);
    e.dragged = -1;
    e.redrawBox = now;
    // The repaint brings the handles back with the line.
    invalidateObjectRect(e.doc, &area);
}

// The ghost is toggled off at the tracked ends before applyEnds rewrites them.
void applyDrag(LineEditor &e) {
    drawLineGhost(e);
    applyEnds(e);
}

// The active end placed precisely through the position dialog.
void placeActiveEnd(LineEditor &e) {
    // The dialog works on a copy, so when it returns zero neither the ends nor the line have
    // changed.
    VyrPoint p = e.ends[e.active];
    int16_t w = 1, h = 1;
    if (!positionDialog(e.doc, 0, &p.x, &p.y, &w, &h)) return;
    visibleBounds(e.line, &e.redrawBox);
    e.ends[e.active] = p;
    // applyEnds reads the end to change from dragged, so it is set here although no mouse drag
    // takes place.
    e.dragged = e.active;
    applyEnds(e);
}

void onPress(LineEditor &e, VyrWindow *w, const VyrMouseEvent *m) {
    const int16_t end = hitEnd(e, m->x, m->y);
    if (end >= 0) {
        visibleBounds(e.line, &e.redrawBox);
        // The handles are erased before active changes, since the filled and hollow pattern must
        // match the one on screen.
        drawHandles(e);
        e.active = e.dragged = end;
        vyrWinCapture(w, 1);
        e.unmoved = 1;
        e.buttonDown = 1;
        drawLineGhost(e);
        return;
    }
    // Closing destroys the record e refers to, so only w and m may be used from here on. The click
    // is then sent on, so that it acts on whatever lies under it.
    closeEditor();
    redispatchClick(w, m);
}

void onButton(LineEditor &e, VyrWindow *w, const VyrMouseEvent *m) {
    if (m->button == 1 && m->pressed) {
        // A further press during a drag is ignored.
        if (!e.buttonDown) onPress(e, w, m);
        return;
    }
    if (m->button == 1 && !m->pressed && e.buttonDown) {
        vyrWinCapture(w, 0);
        e.buttonDown = 0;
        // A click without movement only makes the pressed end the active one: the ghost goes, the
        // handles return and the line is not touched.
        if (e.unmoved) {
            drawLineGhost(e);
            drawHandles(e);
            e.dragged = -1;
            return;
        }
        applyDrag(e);
        return;
    }
    if (m->button == 2 && m->pressed && e.buttonDown) cancelDrag(e);
}

void onMove(LineEditor &e, VyrWindow *w, const VyrMouseEvent *m) {
    if (e.buttonDown && e.dragged >= 0) {
        vyrMouseShape(kPointerCross);
        // Erase, change the end, draw again: the order matters because the ghost toggles.
        drawLineGhost(e);
        VyrPoint p{};
        vyrVgcMap(e.doc->screenVgc, 1, m->x, m->y, &p.x, &p.y);
        snapToGrid(e.doc, &p.x, &p.y, e.doc->page.x, e.doc->page.y);
        e.ends[e.dragged] = p;
        drawLineGhost(e);
        e.unmoved = 0;
    } else {
        vyrMouseShape(hitEnd(e, m->x, m->y) >= 0 ? kPointerCross : kPointerArrow);
    }
    showPosition(w, m->x, m->y, 1);
}

// Runs in place of the window's former handler while the editor is open, and passes what it does
// not use to the window's own callback. With no editor, or for another window, everything is
// passed on.
int32_t lineEditHandler(VyrWindow *w, int32_t event, intptr_t p1, intptr_t p2) {
    LineEditor *e = g_editor.get();
    auto own = [&]() { return w->callback ? w->callback(w, event, p1, p2) : 0; };
    if (!e || e->doc->window != w) return own();
    switch (event) {
    case evPaint: {
        // The window paints first, so the handles and the ghost are toggled onto the finished
        // picture and not painted over.
        const int32_t r = own();
        drawInRepaintedPart(e->doc, reinterpret_cast<const VyrRect *>(p1), [](DrawingDoc *) {
            drawHandles(*g_editor);
            if (g_editor->buttonDown) drawLineGhost(*g_editor);
        });
        return r;
    }
    case evButton:
        clipToVisiblePage(e->doc);
        if (p1) onButton(*e, w, reinterpret_cast<const VyrMouseEvent *>(p1));
        return 1;
    case evMouseMove:
        if (p1) onMove(*e, w, reinterpret_cast<const VyrMouseEvent *>(p1));
        return 1;
    case evKey: {
        clipToVisiblePage(e->doc);
        const auto *k = reinterpret_cast<const VyrKeyEvent *>(p1);
        if (!k || k->kind != 2) return 1;
        if (k->code == kKeyHelp) {
            vyrHelpShow(kLineEditHelpPanel);
            return 1;
        }
        // Escape during a drag takes the drag back.
        if (k->code == kKeyEscape && e->buttonDown) {
            cancelDrag(*e);
            return 1;
        }
        return own();
    }
    case evActivate:
        // Losing activation takes back a running drag, while the editor stays open.
        if (p1 == 0 && e->buttonDown) cancelDrag(*e);
        return own();
    case evCommand:
        // Placing by dialog is kept out of a running drag, because both use dragged and redrawBox.
        if (p1 == cmdPositionSize && !e->buttonDown) {
            placeActiveEnd(*e);
            return 1;
        }
        return own();
    case evQueryMenuState: return editorMenuState(w, static_cast<int16_t>(p1));
    default: {
        int32_t result = 0;
        // A true result means closeEditor has run and e is no longer valid; own() needs only the
        // window and the event's arguments.
        return editorModeEnd(w, e->doc, event, p1, p2, closeEditor, &result) ? result : own();
    }
    }
}
}  // namespace

void redispatchClick(VyrWindow *w, const VyrMouseEvent *m) {
    endMouseMode(drawingDocOf(w));
    // The event is handled after this call returns, when the caller's m may be gone, so a heap
    // copy travels with it and is not freed here. Without memory the click is dropped with a beep.
    auto *copy = static_cast<VyrMouseEvent *>(vyrMalloc(sizeof(VyrMouseEvent)));
    if (!copy) {
        vyrAlertBeep(kAlertNoMemory);
        return;
    }
    *copy = *m;
    vyrWinPostEvent(w, evRedispatchButton, reinterpret_cast<intptr_t>(copy), 0);
}

// Shared by editors, each passing its own close function. It acts on three events only and
// otherwise returns false with result unset. The editor is closed before the window's callback
// sees the event.
bool editorModeEnd(VyrWindow *w, DrawingDoc *doc, int32_t event, intptr_t p1, intptr_t p2, GraphicObject *(*close)(),
                   int32_t *result) {
    if (event != evToolChosen && event != evQueryClose && event != evDestroy) return false;
    GraphicObject *kept = close();
    if (event == evToolChosen) {
        // Selected once, whether the editor has just made it or it was there
        // before; handles drawn only when it was not, so that they show.
        if (kept && !(kept->flags & kObjSelected)) selectObject(doc, kept, 1);
        chooseTool(w, static_cast<int16_t>(p1));
        vyrWinUpdateMenu(w);
    } else {
        endMouseMode(doc);
    }
    *result = w->callback ? w->callback(w, event, p1, p2) : 0;
    return true;
}

// Only viewing commands, exit and the position dialog stay enabled while an editor is open; every
// other command gets 0.
int32_t editorMenuState(VyrWindow *window, int16_t command) {
    DrawingDoc *doc = drawingDocOf(window);
    switch (command) {
    case cmdExit: case cmdWholePage: case cmd100: case cmd200: case cmdPreviousView: case cmdZoomDialog:
    case cmdGrid: case cmdPositionSize: return kMenuEnabled;
    case cmdRulers: return kMenuEnabled | (doc && doc->rulersShown ? kMenuChecked : kMenuUnchecked);
    default: return 0;
    }
}

int16_t openLineEndEditor(DrawingDoc *doc, GraphicObject *line, int16_t, int16_t) {
    if (!doc || !doc->window || !line || line->type != kObjLine || g_editor) return 0;
    // The tool is chosen while g_editor is still empty and the handler not yet installed, so
    // nothing this call sends directly can close the new editor.
    chooseTool(doc->window, kToolReshape);
    std::unique_ptr<LineEditor> e;
    try {
        e = std::make_unique<LineEditor>();
    } catch (const std::bad_alloc &) {
        vyrAlertBeep(kAlertNoMemory);
        return 0;
    }
    e->doc = doc;
    e->line = line;
    endsOfLine(line, e->ends);
    e->savedHandler = doc->window->overrideCallback;
    clipToVisiblePage(doc);
    drawHandles(*e);
    // The record must be in place before the handler is installed, because the handler looks it up
    // in g_editor.
    g_editor = std::move(e);
    vyrWinSetHandler(doc->window, lineEditHandler);
    vyrWinUpdateMenu(doc->window);
    return 1;
}

int lineEndEditorOpen(const VyrWindow *window) { return g_editor && g_editor->doc->window == window; }

namespace {
int16_t lineEditSlot(DrawingDoc *doc, GraphicObject *o, int16_t x, int16_t y) { return openLineEndEditor(doc, o, x, y); }
}  // namespace

void initLineEditSlots(GraphicClass *c) { c[kObjLine].edit = lineEditSlot; }
