#include "app/drawing/geomdialogs.h"

#include "layer/core/vyralert.h"
#include "resources/zelk_ids.h"

// Until the grid, alignment and rotation dialogs are built and the
// position dialog is wired to the selection.
void gridDialog(VyrWindow *) { vyrAlert(kAlertCommandNotAvailable, 0); }
void alignDialog(DrawingDoc *) { vyrAlert(kAlertCommandNotAvailable, 0); }
void positionSizeCmd(DrawingDoc *) { vyrAlert(kAlertCommandNotAvailable, 0); }
void rotationDialog(DrawingDoc *) { vyrAlert(kAlertCommandNotAvailable, 0); }
