#pragma once
// The arc tool, the centre-ellipse tool and the arc dialog, which is the
// edit slot of arcs. Stand-ins until they are built: a press with either
// tool and a double click on an arc say they are not available yet.
#include <cstdint>

struct DrawingDoc;
struct GraphicClass;
struct GraphicObject;

void startArcTool(DrawingDoc *doc, int16_t x, int16_t y, int16_t tolerance);
void startCentreEllipseTool(DrawingDoc *doc, int16_t x, int16_t y, int16_t tolerance);
int16_t editArc(DrawingDoc *doc, GraphicObject *arc, int16_t x, int16_t y);
void initArcToolSlots(GraphicClass *classes);
