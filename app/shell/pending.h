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

// Drawing module: its start and end (drawmodule.h), opening drawings
// (docwindow.h), the object clipboard (graphic.h); the palette is still to come.
#include "app/drawing/docwindow.h"
#include "app/drawing/drawmodule.h"
#include "app/drawing/graphic.h"
void loadPalette();

// Chart core.
void enableSceneRecording();

// Worksheet (openTableDocument: app/worksheet/tablefile.h; the clipboard:
// app/worksheet/tableclip.h).
#include "app/worksheet/tableclip.h"
