#pragma once
// Mirroring the selection and turning it into paths. Stand-ins until the
// rotate, mirror, distort and conversion slots of the object classes are
// built: each says the command is not available yet.
#include <cstdint>

struct DrawingDoc;

void mirrorSelection(DrawingDoc *doc, int16_t leftRight);
void convertSelectionToPaths(DrawingDoc *doc);
