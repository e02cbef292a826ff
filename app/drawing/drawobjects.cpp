#include "app/drawing/drawobjects.h"

#include "app/drawing/drawdoc.h"

void drawObjectsInRect(DrawingDoc *, const VyrRect *, int16_t) {}
void drawLockedFrame(DrawingDoc *, const GraphicObject *) {}
