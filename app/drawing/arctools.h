#pragma once
// The arc tool, the centre-ellipse tool and the arc dialog, which is the
// edit slot of arcs.
#include <cstdint>

struct DrawingDoc;
struct GraphicClass;
struct GraphicObject;

void startArcTool(DrawingDoc *doc, int16_t x, int16_t y, int16_t tolerance);
void startCentreEllipseTool(DrawingDoc *doc, int16_t x, int16_t y, int16_t tolerance);
// Always 1; the drawing is marked modified when the arc changed.
int16_t editArc(DrawingDoc *doc, GraphicObject *arc, int16_t x, int16_t y);
// Radii in page units, angles in tenths of a degree; 1 on OK.
int16_t arcDialog(DrawingDoc *doc, int16_t *rx, int16_t *ry, int16_t *start, int16_t *end);
// An angle typed in degrees as stored: tenths, truncated, within one turn
// keeping its sign; an end angle of 0 is the full turn.
int16_t typedArcAngle(double degrees, int16_t isEnd);
void initArcToolSlots(GraphicClass *classes);
