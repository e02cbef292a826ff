#include "app/drawing/rotatemode.h"

#include "app/drawing/drawdoc.h"
#include "app/drawing/palette.h"
#include "layer/core/vyralert.h"
#include "resources/zelk_ids.h"

// Until the rotate mode is built.
void enterRotateMode(VyrWindow *window) { refuseTool(window); }

int16_t isInRotateMode(const DrawingDoc *doc) { return doc && doc->currentTool == kToolRotate; }

void rotateByStep(DrawingDoc *) { vyrAlert(kAlertCommandNotAvailable, 0); }
