#include "app/drawing/pathjoin.h"

#include "layer/core/vyralert.h"
#include "resources/zelk_ids.h"

// Until join, combine and split are built.
void joinSelection(DrawingDoc *) { vyrAlert(kAlertCommandNotAvailable, 0); }
void combineSelection(DrawingDoc *) { vyrAlert(kAlertCommandNotAvailable, 0); }
void splitSelection(DrawingDoc *) { vyrAlert(kAlertCommandNotAvailable, 0); }
