#pragma once
// The draw slot of each type: one object through a graphics context, in its
// object bracket and tagged with its group id for the metafile output.
#include "app/drawing/graphic.h"

void initDrawSlots(GraphicClass *classes);
void drawObject(VyrVgc *vgc, const GraphicObject *o);  // through its class; nothing without a draw slot
void drawSelectedObjects(const ObjectList *list, VyrVgc *vgc);
