#include "app/shell/pending.h"

#include <cstdio>
#include <cstring>

#include "layer/core/vyrapp.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrwin.h"

int init_graf() { return 1; }
int exitGraf() { return 1; }
void loadPalette() {}


void enableSceneRecording() {}
