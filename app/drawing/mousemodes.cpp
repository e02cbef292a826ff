// Mouse dispatch of the selection and reshape tools and the start of the
// drawing tools, and the bookkeeping every mouse mode runs under: one mode at
// a time, its handler in front of the window's until the next button event.
#include "app/drawing/mousemodes.h"

#include "app/drawing/docwindow.h"
#include "app/drawing/dragmode.h"
#include "app/drawing/drawcoord.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/drawwin.h"
#include "app/drawing/graphic.h"
#include "app/drawing/hittest.h"
#include "app/drawing/palette.h"
#include "app/drawing/selection.h"
#include "layer/core/vyrmenu.h"
#include "layer/core/vyrmouse.h"
#include "layer/core/vyrwin.h"
#include "layer/graphics/vyrvgc.h"
#include "resources/zelk_ids.h"

namespace {
constexpr int16_t kKeyEscape = 8;

const VyrMouseEvent *mouseOf(intptr_t p1) { return reinterpret_cast<const VyrMouseEvent *>(p1); }

using TrackFn = MouseModeTrack;
using FinishFn = MouseModeFinish;

// The one running mouse mode, shared by everything here. While mode is not None, doc is set and
// modeHandler is the window's override. After release track, finish and ghost keep old pointers,
// so mode or doc has to be tested first.
struct ModeState {
    DragKind mode = DragKind::None;
    DrawingDoc *doc = nullptr;
    // The override handler found at the start; releaseDragMode puts it back.
    VyrEventCallback savedHandler = nullptr;
    TrackFn track = nullptr;
    FinishFn finish = nullptr;
    // When set, it gets every button event and decides itself when the mode ends; when null, the
    // first button event ends it.
    MouseModeButton button = nullptr;
    MouseModeGhost ghost = nullptr;  // draws what the mode shows now; again after a repaint
};
ModeState g_mode;

int32_t modeHandler(VyrWindow *w, int32_t event, intptr_t p1, intptr_t p2);

// Goes to the window's ordinary callback, not to the saved override. On a paint the callback runs
// first, since the ghost must lie over the fresh picture, and the answer is then 1 whatever the
// callback gave.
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
    // Events pass through untouched when no mode runs or when they belong to another window than
    // the mode's.
    if (!doc || doc->window != w || g_mode.mode == DragKind::None) return forward(w, event, p1, p2);
    const FinishFn finish = g_mode.finish;
    if (cancels(event, p1)) {
        // The mode ends before the event goes on: the window's callback may close the document
        // that finish still needs. Escape is used up here, the others are forwarded.
        finish(doc, false);
        return event == evKey ? 1 : forward(w, event, p1, p2);
    }
    switch (event) {
    case evMouseMove:
        if (p1) g_mode.track(doc, w, mouseOf(p1));
        return 1;
    case evTimer:
        // Only a move waits for its threshold time; in other modes the timer event is swallowed.
        if (g_mode.mode == DragKind::Move) moveThresholdElapsed();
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
        // The event in p1 is an allocated copy that is not forwarded, so it has to be freed here.
        vyrFree(reinterpret_cast<void *>(p1));
        return 1;
    default: return forward(w, event, p1, p2);
    }
}
}  // namespace

DragKind runningDragKind() { return g_mode.mode; }

// Tests nothing itself: the document needs a window and no mode may be running, or modeHandler
// would be saved as the handler to restore. The state is complete before the handler is set,
// because modeHandler reads it from its first event on.
void beginDragMode(DrawingDoc *doc, DragKind kind, MouseModeTrack track, MouseModeFinish finish,
                   MouseModeGhost ghost) {
    g_mode.mode = kind;
    g_mode.doc = doc;
    g_mode.savedHandler = doc->window->overrideCallback;
    g_mode.track = track;
    g_mode.finish = finish;
    g_mode.button = nullptr;
    g_mode.ghost = ghost;
    clipToVisiblePage(doc);
    vyrWinSetHandler(doc->window, modeHandler);
    vyrWinCapture(doc->window, 1);
}

void releaseDragMode() {
    DrawingDoc *doc = g_mode.doc;
    // Cleared first, so that an event arriving while the capture is given up is forwarded and does
    // not call finish a second time.
    g_mode.mode = DragKind::None;
    g_mode.doc = nullptr;
    if (!doc || !doc->window) return;
    vyrWinCapture(doc->window, 0);
    vyrWinSetHandler(doc->window, g_mode.savedHandler);
    g_mode.savedHandler = nullptr;
}

// Does nothing while another mode runs. The button function is added afterwards because
// beginDragMode clears it.
void beginMouseMode(DrawingDoc *doc, MouseModeTrack track, MouseModeButton button, MouseModeFinish finish,
                    MouseModeGhost ghost) {
    if (!doc || !doc->window || g_mode.mode != DragKind::None) return;
    beginDragMode(doc, DragKind::Other, track, finish, ghost);
    g_mode.button = button;
}

// Narrows both drawing contexts to the part of the update inside the visible page, draws, and
// restores the page clip. A null update draws the whole page, and an update outside the page draws
// nothing.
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
    releaseDragMode();
    if (!doc || !doc->window) return;
    // Distort and rotate modes always end in the select tool.
    if (drawingPreferences().returnToSelectTool || doc->currentTool == kToolDistort || doc->currentTool == kToolRotate)
        chooseTool(doc->window, kToolSelect);
    else
        vyrWinUpdateMenu(doc->window);
}

void selectToolClick(DrawingDoc *doc, int16_t gesture, int16_t x, int16_t y) {
    if (!doc || !doc->screenVgc || g_mode.mode != DragKind::None) return;
    int16_t px = 0, py = 0;
    mapToPage(doc, x, y, &px, &py);
    // Looks among the selected objects first, so a selected object is found even under another
    // one. findSelectedAt takes window coordinates, findObjectAt page coordinates.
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
    // Leaves the switch, so a rubber band starts even when the click lies on an object.
    case kGestureAlt: deselectAll(doc); break;
    default: {
        if (doc->selectionCount != 0) {
            int16_t handle = -1;
            if (GraphicObject *o = findSelectedAt(doc, x, y, &handle, 0)) {
                if (o->flags & kObjLocked) return;
                // No handle was hit, so the object's body moves the selection; a handle resizes,
                // and then a multiple selection is dropped first because only one object is
                // resized.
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
            // A locked object can be selected but not dragged. Its marks are drawn here because no
            // move follows.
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
    // The band starts from the clicked pixel as a 1 by 1 rectangle, mapped to page coordinates.
    const VyrRect pixel{x, y, 1, 1};
    VyrRect box;
    vyrVgcMapRect(doc->screenVgc, 1, &pixel, &box);
    startRubberBand(doc, &box);
}

// Sends a made-up Escape key to the override handler, so the mode ends by the same path as a real
// key, with finish told to apply nothing.
int cancelMouseMode(VyrWindow *window) {
    if (g_mode.mode == DragKind::None || !g_mode.doc || g_mode.doc->window != window) return 0;
    const VyrKeyEvent escape{kKeyEscape, 2, 0, 0};
    window->overrideCallback(window, evKey, reinterpret_cast<intptr_t>(&escape), 0);
    return 1;
}

int mouseModeRunning(const VyrWindow *window) {
    return g_mode.mode != DragKind::None && g_mode.doc && g_mode.doc->window == window;
}

int16_t reshapeClick(DrawingDoc *doc, int16_t, int16_t x, int16_t y) {
    if (!doc || !doc->screenVgc || g_mode.mode != DragKind::None) return 0;
    int16_t px = 0, py = 0;
    mapToPage(doc, x, y, &px, &py);
    GraphicObject *o = findObjectAt(doc, px, py, 0);
    const GraphicClass *c = classOf(o);
    // Freehand lines are not reshaped.
    if (!o || (o->flags & kObjLocked) || o->groupId != 0 || !c || !c->edit) return 0;
    if (o->type != kObjPath && o->type != kObjPolyline && o->type != kObjLine) return 0;
    // Comes after all the refusals, so a click that cannot reshape anything keeps the selection.
    deselectAll(doc);
    return c->edit(doc, o, x, y) ? 1 : 0;
}

void startTool(DrawingDoc *doc, int16_t type, int16_t x, int16_t y) {
    if (!doc || !doc->screenVgc) return;
    deselectAll(doc);
    const GraphicClass *c = graphicClass(type);
    // The last argument is half of seven pixels in page units: if a pixel covers 15 units, 105 / 2
    // gives 52.
    if (c && c->startTool) c->startTool(doc, x, y, static_cast<int16_t>(vyrVgcMapX(doc->screenVgc, 1, 7) / 2));
}
