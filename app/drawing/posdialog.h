#pragma once
// The position and size dialog: a point (and a size) in page units shown
// and edited in the drawing's measurement unit.
#include <cstdint>

struct DrawingDoc;

// x, y in page coordinates; w, h in page units. 1 on OK with the values
// as edited (a width or height below 1 becomes 1), else 0 with the values
// unchanged. Without sizeEditable the size fields are disabled.
int16_t positionDialog(DrawingDoc *doc, int16_t sizeEditable, int16_t *x, int16_t *y, int16_t *w, int16_t *h);
