#include "app/drawing/arctools.h"

#include "app/drawing/drawdoc.h"
#include "app/drawing/graphic.h"
#include "app/drawing/palette.h"
#include "layer/core/vyralert.h"
#include "resources/zelk_ids.h"

// Until the arc tools and the arc dialog are built.
void startArcTool(DrawingDoc *doc, int16_t, int16_t, int16_t) {
    if (doc) refuseTool(doc->window);
}

void startCentreEllipseTool(DrawingDoc *doc, int16_t, int16_t, int16_t) {
    if (doc) refuseTool(doc->window);
}

int16_t editArc(DrawingDoc *, GraphicObject *, int16_t, int16_t) {
    vyrAlert(kAlertCommandNotAvailable, 0);
    return 0;
}

void initArcToolSlots(GraphicClass *c) {
    c[kObjArc].startTool = startArcTool;
    c[kObjCentreEllipse].startTool = startCentreEllipseTool;
    c[kObjArc].edit = editArc;
}
