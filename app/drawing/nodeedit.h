#pragma once
// The path node editor, the edit slot of freehand lines, polylines and
// paths (a double click, or a click with the reshape tool). A stand-in until
// it is built: opening it says it is not available yet.
#include <cstdint>

struct DrawingDoc;
struct GraphicClass;
struct GraphicObject;

int16_t openNodeEditor(DrawingDoc *doc, GraphicObject *object, int16_t x, int16_t y);
void initNodeEditSlots(GraphicClass *classes);
