#pragma once
// The drawing document: the client record of a drawing window. It owns the
// drawing's object list and, for a chart drawing, its chart definition.
#include <cstdint>

#include "app/drawing/graphic.h"
#include "app/drawing/objlist.h"
#include "layer/core/vyrarray.h"
#include "layer/core/vyrrect.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrwin.h"
#include "layer/graphics/vyrvgc.h"

struct VyrForm;
struct ChartDef;

constexpr int16_t kDrawingWindowClass = 7;
constexpr int kDrawingFileNameMax = 256;

struct DrawingDoc {
    double zoom;
    double gridStep;        // cm
    double storedGridStep;  // cm
    VyrRect page;           // page units, origin at the page centre
    VyrWindow *window;
    ObjectList *objects;    // list order is z-order
    GraphicObject *lastCreated;
    VyrVgc *screenVgc;
    VyrVgc *frameVgc;
    void (*paintSelectionMarks)(DrawingDoc *doc, const VyrRect *deviceRect);
    char fileName[kDrawingFileNameMax];
    VyrArray description;
    VyrLibEntry toolResource;
    VyrForm *toolForm;
    VyrForm *infoForm;
    int32_t previousScrollX, previousScrollY;
    double previousZoom;
    int16_t currentTool;
    int32_t selectionCount;
    int16_t orientation;  // 1 portrait, 0 landscape
    int16_t paperSystem;  // 0 metric, 1 inch
    int16_t paperIndex;
    int16_t marginIndex;
    int16_t unit;  // measurement unit 0..4
    int16_t rotationCentreX, rotationCentreY;
    int16_t rotateStep;
    int16_t alignment;
    int16_t snapToGrid;
    int16_t snapOriginMode;
    int16_t proportionalResize;
    int16_t rulersShown;
    int16_t gridVisible;
    int16_t untitledNumber;
    int16_t hasFileName;
    int16_t modified;
    int16_t outOfMemory;
    int16_t drawLockedNormally;
    int16_t openedByMacro;
    GraphicObject *lastHit;
    int16_t currentGroupId;
    DrawAttr attrs;
    void *fitProgress;
    ChartDef *chart;
};

// Tool numbers the drawing objects' operations look at.
constexpr int16_t kToolRotate = 13;

inline DrawingDoc *drawingDocOf(VyrWindow *window) {
    return window ? static_cast<DrawingDoc *>(window->clientRecord) : nullptr;
}
