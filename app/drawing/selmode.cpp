/*
 * Runs a tool mode by putting modeHandler in front of the document window's own handler and
 * swapping the painter of the selection marks. The mode itself is a table of three functions:
 * modeHandler calls its click and pointerAt for presses and mouse moves, and the document calls
 * its paintMarks. One shared record holds the document, the handler to put back and the table, so
 * a single mode runs at a time. enterSelectionMode fills it; leave or the close branch empties it,
 * and until then no other mode can start.
 */
#include "app/drawing/selmode.h"

#include "app/drawing/drawcoord.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/drawwin.h"
#include "app/drawing/mousemodes.h"
#include "app/drawing/objgeom.h"
#include "app/drawing/palette.h"
#include "app/drawing/selection.h"
#include "layer/core/vyrhelp.h"
#include "layer/core/vyrmenu.h"
#include "layer/core/vyrmouse.h"
#include "layer/core/vyrwin.h"
#include "resources/zelk_ids.h"

namespace {
constexpr int16_t kKeyHelp = 2, kKeyEscape = 8;
constexpr int16_t kModeHelpPanel = 10610;

struct ModeState {
    DrawingDoc *doc = nullptr;
    VyrEventCallback savedHandler = nullptr;
    const SelectionMode *mode = nullptr;
};
ModeState g_state;

// The handles erased, the window's own handler and marks painter back.
void leave(DrawingDoc *doc) {
    // Must run while the document still has the mode's painter, since the marks to erase are the
    // ones that painter drew.
    refreshSelectionMarks(doc, nullptr);
    if (doc->window) vyrWinSetHandler(doc->window, g_state.savedHandler);
    g_state = {};
    doc->paintSelectionMarks = paintSelectionMarks;
}

// The second refresh goes through the restored painter and brings the ordinary marks back.
// endMouseMode comes after leave, so g_state is already empty when it runs.
void endMode(DrawingDoc *doc) {
    leave(doc);
    endMouseMode(doc);
    refreshSelectionMarks(doc, nullptr);
}

int32_t modeHandler(VyrWindow *w, int32_t event, intptr_t p1, intptr_t p2) {
    DrawingDoc *doc = drawingDocOf(w);
    auto forward = [&]() { return w->callback ? w->callback(w, event, p1, p2) : 0; };
    if (!doc || g_state.doc != doc || !g_state.mode) return forward();
    clipToVisiblePage(doc);
    switch (event) {
    case evCommand:
        if (p1 == cmdDeselect) {
            endMode(doc);
            return 1;
        }
        return forward();
    case evButton: {
        const auto *m = reinterpret_cast<const VyrMouseEvent *>(p1);
        if (!m || m->pressed == 0) return 1;
        if (m->button != 1) {
            endMode(doc);
            return 1;
        }
        syncViewTransform(doc);
        g_state.mode->click(doc, gestureOf(m), m->x, m->y);
        return 1;
    }
    case evKey: {
        const auto *key = reinterpret_cast<const VyrKeyEvent *>(p1);
        if (key && key->kind == 2 && key->code == kKeyEscape) {
            endMode(doc);
            return 1;
        }
        return modeKeyFilter(w, key) ? 1 : forward();
    }
    // Answering 0 disables the menu entry; other commands get the window's own answer.
    case evQueryMenuState: return commandDisabledInMode(static_cast<int16_t>(p1)) ? 0 : forward();
    case evMouseMove: {
        const auto *m = reinterpret_cast<const VyrMouseEvent *>(p1);
        if (!m) return 1;
        showPosition(w, m->x, m->y, 1);
        vyrMouseShape(g_state.mode->pointerAt(doc, m->x, m->y));
        return 1;
    }
    // The state is emptied before chooseTool, so a mode started by the new tool is not refused by
    // enterSelectionMode.
    case evToolChosen:
        leave(doc);
        refreshSelectionMarks(doc, nullptr);
        chooseTool(w, static_cast<int16_t>(p1));
        return 1;
    // Nothing is redrawn for a window that is going away, but the state must be emptied or no
    // other document could enter a mode.
    case evQueryClose:
    case evDestroy: {
        vyrWinSetHandler(w, g_state.savedHandler);
        g_state = {};
        doc->paintSelectionMarks = paintSelectionMarks;
        return forward();
    }
    default: return forward();
    }
}
}  // namespace

void enterSelectionMode(VyrWindow *window, const SelectionMode *mode) {
    DrawingDoc *doc = drawingDocOf(window);
    if (!doc || !mode || g_state.doc) return;
    doc->paintSelectionMarks = mode->paintMarks;
    mode->paintMarks(doc, nullptr);
    // The current override is read here, before vyrWinSetHandler replaces it with modeHandler.
    g_state = {doc, window->overrideCallback, mode};
    vyrWinSetHandler(window, modeHandler);
    vyrWinUpdateMenu(window);
}

int16_t modeKeyFilter(VyrWindow *, const VyrKeyEvent *key) {
    if (!key) return 0;
    if (key->kind == 1 || key->kind == 3) return 1;
    if (key->code == kKeyHelp) {
        vyrHelpShow(kModeHelpPanel);
        return 1;
    }
    return 0;
}

bool commandDisabledInMode(int16_t command) {
    switch (command) {
    case cmdCut: case cmdCopy: case cmdDelete: case cmdDuplicate: case cmdStepRepeat: case cmdSelectAll:
    case cmdDeselect: return true;
    default: return false;
    }
}

bool selectionModeRunning(const DrawingDoc *doc) { return doc && g_state.doc == doc; }
