#pragma once
// Which object of a drawing lies under the pointer, which of the eight
// resize handles of a selected object, the hit-test slots of the graphic
// classes, and the selection marks that show the handles.
#include <cstdint>

#include "layer/core/vyrrect.h"

struct DrawingDoc;
struct GraphicObject;
struct GraphicClass;
struct VyrVgc;

// Half a handle: 7 device pixels in page units, halved.
int16_t halfHandleTolerance(const VyrVgc *vgc);
int hitHandleSquare(const VyrVgc *vgc, int16_t x, int16_t y, int16_t deviceX, int16_t deviceY);
// The box's corner whose handle square holds the device point: 1 top-left,
// 2 top-right, 3 bottom-right, 4 bottom-left; 0 none.
int16_t findBoxCorner(const VyrVgc *vgc, const VyrRect *box, int16_t deviceX, int16_t deviceY);
// Handle 0..7 clockwise from the top-left corner, or -1.
int16_t findHandle(const VyrVgc *vgc, int16_t deviceX, int16_t deviceY, const VyrRect *bounds);
int pointNearBounds(int16_t x, int16_t y, const VyrRect *box, int16_t tolerance);
int hitTestObject(DrawingDoc *doc, GraphicObject *object, int16_t tolerance, int16_t x, int16_t y);
GraphicObject *outermostGroup(DrawingDoc *doc, GraphicObject *object, int16_t stopAtChartElements);
GraphicObject *findObjectAt(DrawingDoc *doc, int16_t x, int16_t y, int16_t stopAtChartElements);
GraphicObject *findSelectedAt(DrawingDoc *doc, int16_t deviceX, int16_t deviceY, int16_t *handle,
                              int16_t stopAtChartElements);
// Toggles 7 x 7 pixel marks (exclusive-or) at page points, filled or hollow.
void drawPointMarks(DrawingDoc *doc, const VyrPoint *points, int n, const bool *hollow);
// Toggles the object's marks (exclusive-or): eight handles, or two hollow ones when locked.
void drawSelectionMarks(DrawingDoc *doc, const GraphicObject *object);

// The slots and their shared steps; the point already lies in the grown bounds.
int16_t hitBox(DrawingDoc *doc, GraphicObject *object, int16_t tolerance, int16_t x, int16_t y);
int16_t hitArc(DrawingDoc *doc, GraphicObject *object, int16_t tolerance, int16_t x, int16_t y);
int16_t hitLine(DrawingDoc *doc, GraphicObject *object, int16_t tolerance, int16_t x, int16_t y);
int16_t hitPolyline(DrawingDoc *doc, GraphicObject *object, int16_t tolerance, int16_t x, int16_t y);
int16_t hitCurve(DrawingDoc *doc, GraphicObject *object, int16_t tolerance, int16_t x, int16_t y);
int hitSegment(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t px, int16_t py, int16_t tolerance);
int hitPointRun(DrawingDoc *doc, const GraphicObject *object, const VyrPoint *points, int32_t n, int16_t tolerance,
                int16_t x, int16_t y);
void initHitSlots(GraphicClass *classes);
