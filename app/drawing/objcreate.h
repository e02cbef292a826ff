#pragma once
// The one set of calls that creates drawing objects with the document's
// current attributes and current group id. A failed allocation sets the
// document's out-of-memory flag, after which every creation fails at once
// until the batch's end reports it.
#include <cstdint>

#include "app/drawing/drawdoc.h"

GraphicObject *newObjectRecord(DrawingDoc *doc, int32_t size);
void finishNewObject(DrawingDoc *doc, GraphicObject *o);
int16_t createGroupObject(VyrWindow *window, int16_t elementId, int16_t subId, int16_t memberId);
int16_t createBoxObject(VyrWindow *window, uint8_t type, GraphicObject **out, const VyrBox *box);
int16_t createRectObject(VyrWindow *window, const VyrBox *box);
int16_t createRoundRectObject(VyrWindow *window, const VyrBox *box);
int16_t createArcObjectOfType(VyrWindow *window, uint8_t type, GraphicObject **out, int16_t cx, int16_t cy,
                              int16_t rx, int16_t ry, int16_t start, int16_t end);
int16_t createArcObject(VyrWindow *window, int16_t cx, int16_t cy, int16_t rx, int16_t ry, int16_t start,
                        int16_t end);
constexpr int16_t kLineOpLineTo = 2;
constexpr int16_t kLineOpMoveTo = 3;
int16_t createLineObjectTo(VyrWindow *window, int16_t x, int16_t y, int16_t operation);
int16_t createMarkerObject(VyrWindow *window, int16_t x, int16_t y, int16_t markerAttributes);
// n coordinates (two per point); the caller's first flag loses bit 1.
int16_t createCurveObject(VyrWindow *window, const VyrPoint *points, uint8_t *flags, int32_t n);
int16_t createPolylineObject(VyrWindow *window, const VyrPoint *points, int32_t n);
// At most 255 characters are kept.
GraphicObject *createTextObject(VyrWindow *window, int16_t x, int16_t y, const char *text);

void setObjectPayload(GraphicObject *o, const void *bytes, int32_t size);
int16_t registerObjectHandle(DrawingDoc *doc, GraphicObject *o);
int16_t resizeObjectRecord(DrawingDoc *doc, GraphicObject **o, const void *payload, int32_t payloadSize);
