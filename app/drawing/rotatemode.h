#pragma once
// The rotate mode of the drawing window, the Rotate by step command and the
// rotation of the selection they and the rotation dialog share.
#include <cstdint>

struct DrawingDoc;
struct VyrWindow;

// Entered when the rotate tool is chosen with a selection.
void enterRotateMode(VyrWindow *window);
// Whether the rotate mode runs: its tool is the current one. A move of the
// selection then moves the rotation centre with it.
int16_t isInRotateMode(const DrawingDoc *doc);
void rotateByStep(DrawingDoc *doc);
// Turns the selection by angle (tenths of a degree, counter-clockwise on the
// screen) about (x, y), which becomes the rotation centre; 0 when refused.
int16_t rotateSelection(DrawingDoc *doc, int16_t angle, int16_t x, int16_t y);
// The point of the selection's visible bounds the alignment word chooses:
// left, middle or right; top, middle or bottom.
void rotationPivot(const DrawingDoc *doc, int16_t *x, int16_t *y);
