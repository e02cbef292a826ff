#pragma once
// Start-up and shut-down steps whose modules are not in the program yet. Each
// keeps the name and the contract its module will have, and does the least
// that start-up needs; the module that arrives takes its function out of here.
#include <cstdint>

#include "app/worksheet/tablefile.h"
#include "app/shell/about.h"
#include "app/shell/desktop.h"
#include "app/shell/rexxfuncs.h"

struct VyrWindow;

// REXX functions: rexxfuncs.h (desktop commands: desktop.h, About box: about.h).

// Drawing module.
int init_graf();
int exitGraf();
void loadPalette();
// Opening drawings: app/drawing/docwindow.h.
#include "app/drawing/docwindow.h"
// destroyObjectClipboard: app/drawing/graphic.h.
#include "app/drawing/graphic.h"

// Chart core.
void enableSceneRecording();

// Worksheet (openTableDocument: app/worksheet/tablefile.h; the clipboard:
// app/worksheet/tableclip.h).
#include "app/worksheet/tableclip.h"
