#include "app/drawing/drawing_standins.h"

void loadPalette() {}
