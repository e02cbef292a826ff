#pragma once
// What the distort and rotate modes share: a handler in front of the
// window's while the mode's tool is current, with marks of its own around
// the selection. A left press goes to the mode's click; a right press,
// Deselect or Escape ends the mode; characters and function keys are
// swallowed, F1 shows the mode's help; the commands that would lose the
// selection are disabled; choosing a tool leaves the mode for it.
#include <cstdint>

#include "layer/core/vyrrect.h"

struct DrawingDoc;
struct VyrKeyEvent;
struct VyrWindow;

struct SelectionMode {
    void (*click)(DrawingDoc *doc, int16_t gesture, int16_t deviceX, int16_t deviceY);
    // The pointer shape over a device point.
    int16_t (*pointerAt)(DrawingDoc *doc, int16_t deviceX, int16_t deviceY);
    void (*paintMarks)(DrawingDoc *doc, const VyrRect *box);
};

// The mode's marks drawn and its handler installed.
void enterSelectionMode(VyrWindow *window, const SelectionMode *mode);
// 1 when the key was taken, 0 to pass it on.
int16_t modeKeyFilter(VyrWindow *window, const VyrKeyEvent *key);
// Cut, Copy, Delete, Duplicate, Step and repeat, Select all and Deselect.
bool commandDisabledInMode(int16_t command);
// The mode's tool runs in the document's window.
bool selectionModeRunning(const DrawingDoc *doc);
