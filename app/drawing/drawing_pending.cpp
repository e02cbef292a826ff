#include "app/drawing/drawing_pending.h"

#include "app/drawing/docwindow.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrwin.h"
#include "resources/zelk_ids.h"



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

// Says so rather than letting the enabled command do nothing.
int view3dDialog(VyrWindow *) {
    vyrAlert(kAlertView3dNotAvailable, 0);
    return 0;
}
