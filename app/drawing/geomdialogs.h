#pragma once
// The geometry dialogs of the drawing window: the grid, the alignment of the
// selection, its position and size, and its rotation by a typed angle.
// Stand-ins until the dialogs are built: each says the command is not
// available yet.
struct VyrWindow;
struct DrawingDoc;

void gridDialog(VyrWindow *window);
void alignDialog(DrawingDoc *doc);
void positionSizeCmd(DrawingDoc *doc);
void rotationDialog(DrawingDoc *doc);
