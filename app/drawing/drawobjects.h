#pragma once
// The objects of a drawing drawn on its window.
#include <cstdint>

struct DrawingDoc;
struct VyrRect;
struct GraphicObject;

// Draws, bottom to top, the objects whose bounds meet a device rectangle, then the selection marks there.
void drawObjectsInRect(DrawingDoc *doc, const VyrRect *deviceRect, int16_t drawLockedNormally);
void drawLockedFrame(DrawingDoc *doc, const GraphicObject *object);
