#include "app/drawing/drawing_pending.h"

#include "app/drawing/docwindow.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/graphic.h"
#include "app/drawing/objlist.h"
#include "layer/core/vyraccess.h"
#include "layer/core/vyrwin.h"
#include "layer/graphics/vyrvgc.h"

int16_t toolPaletteCallback(VyrForm *form, int16_t object) {
    auto *doc = form ? static_cast<DrawingDoc *>(form->userData) : nullptr;
    if (doc && object >= kToolSelect && object <= kToolRotate) chooseTool(doc->window, object);
    return -1;
}

// The three switches of the info bar: grid, proportional resize, draft.
int16_t infoBarCallback(VyrForm *form, int16_t object) {
    auto *doc = form ? static_cast<DrawingDoc *>(form->userData) : nullptr;
    if (!doc) return -1;
    const int16_t on = vyrObjIsSelected(form, object) ? 1 : 0;
    switch (object) {
    case 3: doc->gridVisible = on; break;
    case 4: doc->proportionalResize = on; return -1;
    case 5:
        if (doc->screenVgc) doc->screenVgc->outlineOnly = on;
        break;
    default: return -1;
    }
    vyrWinRedraw(doc->window, nullptr);
    return -1;
}
void resetToolPalette(DrawingDoc *doc) {
    if (doc) doc->currentTool = kToolSelect;
}
void fillInfoBar(DrawingDoc *doc) {
    if (!doc || !doc->infoForm) return;
    vyrObjSelect(doc->infoForm, 3, doc->gridVisible);
    vyrObjSelect(doc->infoForm, 4, doc->proportionalResize);
    vyrObjSelect(doc->infoForm, 5, doc->screenVgc && doc->screenVgc->outlineOnly ? 1 : 0);
}
void chooseTool(VyrWindow *window, int16_t tool) {
    DrawingDoc *doc = drawingDocOf(window);
    if (doc && tool >= kToolSelect && tool <= kToolRotate) doc->currentTool = tool;
}
int showDataReadout(VyrWindow *, int16_t, int16_t) { return 0; }
void showPosition(VyrWindow *, int16_t, int16_t, int16_t) {}
void selectToolClick(DrawingDoc *, int16_t, int16_t, int16_t) {}
void reshapeClick(DrawingDoc *, int16_t, int16_t, int16_t) {}
void startZoomTool(DrawingDoc *, int16_t, int16_t) {}
void startTool(DrawingDoc *, int16_t, int16_t, int16_t) {}

void copySelection(DrawingDoc *, int16_t) {}
void pasteCmd(DrawingDoc *) {}
void duplicateSelection(DrawingDoc *) {}
void stepAndRepeatCmd(VyrWindow *) {}
void pasteIntoBoxes(DrawingDoc *) {}
int32_t objectClipboardCount() { return objListCount(objectClipboard, 1); }
void clearObjectClipboard() { objListClear(objectClipboard); }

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
void textAttributesCommand(DrawingDoc *) {}
void lineStyleCommand(DrawingDoc *) {}
void patternCommand(DrawingDoc *) {}
void markerCommand(DrawingDoc *) {}
void convertSelectionToPaths(DrawingDoc *) {}
void joinSelection(DrawingDoc *) {}
void combineSelection(DrawingDoc *) {}
void splitSelection(DrawingDoc *) {}
void smoothSelection(DrawingDoc *) {}
void drawingInfoDialog(DrawingDoc *) {}

int16_t chartKindOf(const ChartDef *) { return 0; }
void releaseChartData(ChartDef *, int16_t) {}
int32_t chartWindowMessage(VyrWindow *, int32_t, intptr_t, intptr_t) { return 0; }
int startChartThreadCmd(VyrWindow *) { return 0; }
int editChartTitles(VyrWindow *, int16_t) { return 0; }
int letteringDialog(VyrWindow *) { return 0; }
int chartSpecDialog(VyrWindow *) { return 0; }
int view3dDialog(VyrWindow *) { return 0; }
