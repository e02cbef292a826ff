#pragma once
// The geometry dialogs of the drawing window: the grid, the alignment of the
// selection, its position and size, and its rotation by a typed angle.
#include <cstdint>

struct VyrWindow;
struct DrawingDoc;

void gridDialog(VyrWindow *window);
void alignDialog(DrawingDoc *doc);
void positionSizeCmd(DrawingDoc *doc);
void rotationDialog(DrawingDoc *doc);

// The grid step typed in cm, kept within 0.05 .. 5 cm; *corrected is set
// when it had to be changed.
double clampGridStep(double cm, int16_t *corrected);
// The rotate step typed in tenths of a degree, made 1 .. 3600.
int16_t normaliseRotateStep(int32_t tenths);
