#pragma once
// The distort mode of the drawing window: handles around the selection that
// shear it along a side or taper it in perspective from a corner. A stand-in
// until the mode is built: choosing its tool says it is not available yet.
struct VyrWindow;

// Entered when the distort tool is chosen with a selection.
void enterDistortMode(VyrWindow *window);
