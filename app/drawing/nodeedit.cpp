#include "app/drawing/nodeedit.h"

#include "app/drawing/graphic.h"
#include "layer/core/vyralert.h"
#include "resources/zelk_ids.h"

// Until the node editor is built.
int16_t openNodeEditor(DrawingDoc *, GraphicObject *, int16_t, int16_t) {
    vyrAlert(kAlertCommandNotAvailable, 0);
    return 0;
}

void initNodeEditSlots(GraphicClass *c) {
    for (int type : {kObjFreehand, kObjPolyline, kObjPath}) c[type].edit = openNodeEditor;
}
