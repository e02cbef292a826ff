#pragma once
// Bounds, move and scale of drawing objects by type, the selection-wide
// move and scale, the group-copy helpers, and the rectangles that turn page
// areas into window areas to repaint.
#include <cstdint>

#include "app/chart/chartdrawing.h"
#include "app/drawing/graphic.h"
#include "layer/core/vyrrect.h"

struct ScaleRecord {
    int16_t scaleText;        // text sizes follow the scale
    int16_t scaleLineWidths;
    int16_t originX, originY;
    double factorX, factorY;  // negative factors mirror
};

void initGeometrySlots(GraphicClass *classes);

// A (marked-up) text of a font and size in page units, from the layer's font
// metrics, which any thread may read: the advance width, the first
// character's left edge and the last one's right gap (either may be null),
// and lower-case ascent and descent, maximum ascent and descent.
void measureTextUnits(int16_t face, int16_t size, const char *text, int32_t *width, int32_t *firstLeft,
                      int32_t *lastGap, int32_t metrics[4]);

// Bounds slots.
void boxBounds(DrawingDoc *doc, GraphicObject *o);
void arcBounds(DrawingDoc *doc, GraphicObject *o);
void lineBounds(DrawingDoc *doc, GraphicObject *o);
void pointsBounds(DrawingDoc *doc, GraphicObject *o);
void textBounds(DrawingDoc *doc, GraphicObject *o);
void markerBounds(DrawingDoc *doc, GraphicObject *o);
// Runs the object's bounds slot, if it has one.
void updateObjectBounds(DrawingDoc *doc, GraphicObject *o);

// Move slots.
void genericMove(DrawingDoc *doc, GraphicObject *o, int16_t dx, int16_t dy);
void groupMove(DrawingDoc *doc, GraphicObject *o, int16_t dx, int16_t dy);

// Scale slots; every coordinate p becomes round((p - origin) * factor) + origin.
int16_t scaleCoord(int16_t p, int16_t origin, double factor);
void scalePoints(GraphicObject *o, const ScaleRecord *s);
void boxScale(DrawingDoc *doc, GraphicObject *o, const ScaleRecord *s);
void arcScale(DrawingDoc *doc, GraphicObject *o, const ScaleRecord *s);
void lineScale(DrawingDoc *doc, GraphicObject *o, const ScaleRecord *s);
void pointsScale(DrawingDoc *doc, GraphicObject *o, const ScaleRecord *s);
void textScale(DrawingDoc *doc, GraphicObject *o, const ScaleRecord *s);
void markerScale(DrawingDoc *doc, GraphicObject *o, const ScaleRecord *s);

void scaleSelection(DrawingDoc *doc, const ScaleRecord *s);
void moveSelection(DrawingDoc *doc, int16_t dx, int16_t dy);

GraphicObject *copyObjectRecord(DrawingDoc *doc, ObjectList *from, ObjectList *to, int32_t index, int16_t renumber);
void makeGroupCopyFresh(DrawingDoc *doc, GraphicObject *group);

void pageInnerRect(const DrawingDoc *doc, VyrRect *out);
double deviceDotsPerUnit(VyrVgc *vgc);
void syncViewTransform(DrawingDoc *doc);
void objectRectToWindow(DrawingDoc *doc, const VyrRect *page, VyrRect *out);
void invalidateObjectRect(DrawingDoc *doc, const VyrRect *page);
