/*
 * Supplies two start-up steps that as yet do nothing.
 */
#include "app/shell/pending.h"

#include <cstdio>
#include <cstring>

#include "layer/core/vyrapp.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrwin.h"

void loadPalette() {}


void enableSceneRecording() {}
