#pragma once
// Painting a drawing window: the grey surround, the palette band, the
// rulers, and on the page its grid, its printable frame, the objects and the
// selection marks, for one update rectangle in window pixels.
#include <cstdint>

struct VyrWindow;
struct VyrRect;
struct DrawingDoc;

void prePaintDrawingWindow(VyrWindow *window, const VyrRect *update);
void paintDrawingWindow(VyrWindow *window, const VyrRect *update);
void drawPageFrame(DrawingDoc *doc);
void drawGrid(DrawingDoc *doc, const VyrRect *deviceRect);
void drawRulers(VyrWindow *window, const VyrRect *update);
