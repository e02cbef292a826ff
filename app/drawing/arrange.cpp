#include "app/drawing/arrange.h"

#include "layer/core/vyralert.h"
#include "resources/zelk_ids.h"

// Until the arrange commands are built.
void bringSelectionToFront(DrawingDoc *) { vyrAlert(kAlertCommandNotAvailable, 0); }
void sendSelectionToBack(DrawingDoc *) { vyrAlert(kAlertCommandNotAvailable, 0); }
void lockSelection(DrawingDoc *, int16_t) { vyrAlert(kAlertCommandNotAvailable, 0); }
void unlockSelection(DrawingDoc *, int16_t) { vyrAlert(kAlertCommandNotAvailable, 0); }
