#include "app/drawing/distortmode.h"

#include "app/drawing/palette.h"

// Until the distort mode is built.
void enterDistortMode(VyrWindow *window) { refuseTool(window); }
