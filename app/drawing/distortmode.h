#pragma once
// The distort mode of the drawing window: handles around the selection that
// shear it along a side or taper it in perspective from a corner.
#include <cstdint>

struct DrawingDoc;
struct ObjDistortion;
struct VyrWindow;

// Entered when the distort tool is chosen with a selection.
void enterDistortMode(VyrWindow *window);
// The distortion applied to every selected object that can take one, its
// perspective working values prepared first; 0 when refused. A record that
// spans nothing in a direction changes nothing.
int16_t applyDistortion(DrawingDoc *doc, ObjDistortion *spec);
