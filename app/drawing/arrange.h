#pragma once
// The arrange commands of the drawing window: the selection to the front or
// the back of the drawing, locked or unlocked. Stand-ins until they are
// built: each says the command is not available yet.
#include <cstdint>

struct DrawingDoc;

void bringSelectionToFront(DrawingDoc *doc);
void sendSelectionToBack(DrawingDoc *doc);
void lockSelection(DrawingDoc *doc, int16_t redraw);
void unlockSelection(DrawingDoc *doc, int16_t redraw);
