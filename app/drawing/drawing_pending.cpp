#include "app/drawing/drawing_pending.h"

#include "app/drawing/docwindow.h"
#include "layer/core/vyrwin.h"



void gridDialog(VyrWindow *) {}
void bringSelectionToFront(DrawingDoc *) {}
void sendSelectionToBack(DrawingDoc *) {}
void lockSelection(DrawingDoc *, int16_t) {}
void unlockSelection(DrawingDoc *, int16_t) {}
void alignDialog(DrawingDoc *) {}
void positionSizeCmd(DrawingDoc *) {}
void rotateByStep(DrawingDoc *) {}
void rotationDialog(DrawingDoc *) {}
void mirrorSelection(DrawingDoc *, int16_t) {}
void convertSelectionToPaths(DrawingDoc *) {}
void joinSelection(DrawingDoc *) {}
void combineSelection(DrawingDoc *) {}
void splitSelection(DrawingDoc *) {}

int view3dDialog(VyrWindow *) { return 0; }
