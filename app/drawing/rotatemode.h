#pragma once
// The rotate mode of the drawing window and the Rotate by step command.
// Stand-ins until the mode is built: choosing its tool and the command say
// they are not available yet.
#include <cstdint>

struct DrawingDoc;
struct VyrWindow;

// Entered when the rotate tool is chosen with a selection.
void enterRotateMode(VyrWindow *window);
// Whether the rotate mode runs: its tool is the current one. A move of the
// selection then moves the rotation centre with it.
int16_t isInRotateMode(const DrawingDoc *doc);
void rotateByStep(DrawingDoc *doc);
