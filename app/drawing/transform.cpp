#include "app/drawing/transform.h"

#include "layer/core/vyralert.h"
#include "resources/zelk_ids.h"

// Until the objects can be mirrored and converted to paths.
void mirrorSelection(DrawingDoc *, int16_t) { vyrAlert(kAlertCommandNotAvailable, 0); }
void convertSelectionToPaths(DrawingDoc *) { vyrAlert(kAlertCommandNotAvailable, 0); }
