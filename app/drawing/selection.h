#pragma once
// The selection of a drawing: the selected bits of its objects with the
// document's count, their marks, and the selection commands.
#include <cstdint>

#include "layer/core/vyrrect.h"

struct DrawingDoc;
struct GraphicObject;

void paintSelectionMarks(DrawingDoc *doc, const VyrRect *deviceBox);
void selectAll(DrawingDoc *doc);
void deselectAll(DrawingDoc *doc);
int selectNextOrPrevious(DrawingDoc *doc, int16_t mode, int16_t direction);
void deleteSelection(DrawingDoc *doc);
void clearDrawing(DrawingDoc *doc, int16_t redraw);
