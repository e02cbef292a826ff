// Stand-ins for the parts of the drawing module that are not in the program yet.
#include "app/drawing/drawing_standins.h"

void loadPalette() {}
