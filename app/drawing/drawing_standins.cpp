#include "app/drawing/drawing_standins.h"

int init_graf() { return 1; }
int exitGraf() { return 1; }
void loadPalette() {}
