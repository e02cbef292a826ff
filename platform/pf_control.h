#pragma once
// The controls a form's layer paints itself (the plain areas of pf_form.h and
// the form client's own background), the Alt-letter accelerators of a form
// window, text on a presentation space in the dialog font, and whether a
// message box would be answered without a person.
#include <string>
#include <vector>

#include "platform/pf_form.h"
#include "platform/pf_gfx.h"

// A paint of a plain control (id above 0) or of a form client (id 0). The
// hook is first asked with a null space whether it paints that control at
// all; then the space is an image of the control's size, shown on the
// control when the hook returns true. A hook that returns false leaves the
// platform's own painting.
struct PfPlainPaint {
    PfWindow *client;  // the form's client
    int id;
    PfGfx *space;
    PfRect update;     // control coordinates, top-left origin
    bool pressed;      // the left button went down in it and is still held
};
using PfPlainPaintHook = bool (*)(const PfPlainPaint &paint);

// Mouse input in a plain control, top-left coordinates. A hook that returns
// true has taken it: the control does nothing more with it.
struct PfPlainMouse {
    PfWindow *client;
    int id;
    PfMouseAction action;
    int x, y;
};
using PfPlainMouseHook = bool (*)(const PfPlainMouse &mouse);

void pfSetPlainControlHooks(PfPlainPaintHook paint, PfPlainMouseHook mouse);

// Alt-letter accelerators of a form window: each key (a lower-case letter)
// reaches the client as pmCommand with its id and p2 1. While a form has a
// table, Alt with a letter or digit belongs to the table alone. An empty
// table removes it.
struct PfFormAccel {
    char letter;
    int id;
};
void pfFormSetAccels(PfWindow *frame, const std::vector<PfFormAccel> &accels);
int pfFormAccelCount(PfWindow *frame);

// Notebook tabs of a given size in pixels; the size they have.
void pfNotebookSetTabSize(PfWindow *client, int id, int width, int height);
void pfNotebookTabSize(PfWindow *client, int id, int *width, int *height);
// Removes one page again (its client goes back where it came from).
void pfNotebookRemovePage(PfWindow *client, int id, int pageId);
// The page id shown in front, 0 for none.
int pfNotebookCurrentPage(PfWindow *client, int id);

// Selects the characters from start to end of an edit field or multi-line text.
bool pfCtlSetSelection(PfWindow *client, int id, int start, int end);

// A line of text in the dialog font centred in a box (PM orientation: x, y
// the lower left pel); "~" marks nothing here and is left out.
void pfGfxDrawLabel(PfGfx *gfx, int x, int y, int w, int h, const char *text, uint32_t rgb);

// Tests and batch runs answer message boxes without a person (the box hook of
// pf_system.h, ZELK_MESSAGES=stderr, no display): true with the answer. false
// when only a person could answer; nothing is shown then.
bool pfMessageBoxAnswered(const std::string &title, const std::string &text, const std::vector<std::string> &buttons,
                          int defaultButton, int unattendedButton, int *answer);

// Tests: a character typed with modifiers, as the keyboard delivers it, to
// the control that has the focus once the loop runs.
void pfTestPostChar(PfWindow *client, char character, int modifiers);
// Tests: a mouse action at a point of a control (top-left coordinates).
void pfTestPostMouse(PfWindow *client, int id, PfMouseAction action, int x, int y);
