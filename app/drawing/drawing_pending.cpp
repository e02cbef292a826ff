/*
 * Answers a set of drawing commands with an alert and leaves document and selection as they are.
 * The arguments are ignored, so null is accepted for each of them.
 */
#include "app/drawing/drawing_pending.h"

#include "app/drawing/docwindow.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrwin.h"
#include "resources/zelk_ids.h"

namespace {
// Says so rather than letting the enabled command do nothing.
void notAvailable() { vyrAlert(kAlertCommandNotAvailable, 0); }
}  // namespace

void gridDialog(VyrWindow *) { notAvailable(); }
void bringSelectionToFront(DrawingDoc *) { notAvailable(); }
void sendSelectionToBack(DrawingDoc *) { notAvailable(); }
void lockSelection(DrawingDoc *, int16_t) { notAvailable(); }
void unlockSelection(DrawingDoc *, int16_t) { notAvailable(); }
void alignDialog(DrawingDoc *) { notAvailable(); }
void positionSizeCmd(DrawingDoc *) { notAvailable(); }
void rotateByStep(DrawingDoc *) { notAvailable(); }
void rotationDialog(DrawingDoc *) { notAvailable(); }
void mirrorSelection(DrawingDoc *, int16_t) { notAvailable(); }
void convertSelectionToPaths(DrawingDoc *) { notAvailable(); }
void joinSelection(DrawingDoc *) { notAvailable(); }
void combineSelection(DrawingDoc *) { notAvailable(); }
void splitSelection(DrawingDoc *) { notAvailable(); }

// Raises an alert of its own and answers 0, the same result callHook gives for an empty entry, so
// a caller sees no difference between the two.
int view3dDialog(VyrWindow *) {
    vyrAlert(kAlertView3dNotAvailable, 0);
    return 0;
}
