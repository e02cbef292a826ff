#pragma once
// What the drawing window calls of modules that are not in the program yet:
// the editor's tools and palette, the edit, arrange, attribute and geometry
// commands, and the chart core. Each keeps the name and the contract its
// module will have and does nothing; the module that arrives takes its
// function out of here.
#include <cstdint>

#include "layer/core/vyrform.h"

struct VyrWindow;
struct DrawingDoc;
struct ChartDef;

// Arrange, geometry and attribute commands.
void gridDialog(VyrWindow *window);
void bringSelectionToFront(DrawingDoc *doc);
void sendSelectionToBack(DrawingDoc *doc);
void lockSelection(DrawingDoc *doc, int16_t redraw);
void unlockSelection(DrawingDoc *doc, int16_t redraw);
void alignDialog(DrawingDoc *doc);
void positionSizeCmd(DrawingDoc *doc);
void rotateByStep(DrawingDoc *doc);
void rotationDialog(DrawingDoc *doc);
void mirrorSelection(DrawingDoc *doc, int16_t leftRight);
void convertSelectionToPaths(DrawingDoc *doc);
void joinSelection(DrawingDoc *doc);
void combineSelection(DrawingDoc *doc);
void splitSelection(DrawingDoc *doc);

// The chart core's commands and dialogs of a drawing window.
int view3dDialog(VyrWindow *window);

// The shell's macro run, reached through the worksheet's hook (app/worksheet/tablecmd.h,
// whose command numbers would clash with the drawing's).
int runCommandFileCmd(VyrWindow *window);
