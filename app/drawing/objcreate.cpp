/*
 * Builds the records of a drawing. A creating call checks its input, has newObjectRecord append a
 * record to the document's list, then fills in the type and geometry. Boxes, arcs, lines,
 * polylines and curves end in finishNewObject, which adds attributes, group id and bounds;
 * markers, texts and groups finish on their own, as they take other attributes or none. Two pieces
 * of state outlive a call: the current point, which a move sets and a line advances, and a
 * per-thread store of the last marker's attribute fields.
 */
#include "app/drawing/objcreate.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "app/drawing/objgeom.h"

namespace {

// The current point of createLineObjectTo: one for the program, as its
// callers use it within one batch on one drawing.
VyrPoint currentPoint{0, 0};

constexpr int32_t kTextMax = 255;

// The difference of two 16-bit coordinates can need 17 bits: 30000 - (-30000) is 60000, which a
// record's 16-bit value field can't hold.
bool fits16(int32_t v) { return v >= -32768 && v <= 32767; }

// Point objects hold an even count of at least one point, in a 16-bit field.
bool pointCountOk(int32_t n) { return n >= 2 && n <= kObjMaxCoords && n % 2 == 0; }

// The attributes of the last symbol made on this thread and the fields they
// gave it: a chart's symbols come by the hundred thousand, mostly alike,
// and a new record is all zero, so an equal look gives equal fields.
struct MarkerLook {
    // False until the first symbol on the thread, so the zeroed store can't pass for a real look.
    bool valid = false;
    int16_t markerAttributes = 0;
    DrawAttr attrs;
    uint8_t fields[sizeof(GraphicObject) - offsetof(GraphicObject, lineColourIndex)];
};
thread_local MarkerLook lastMarkerLook;
// The fields copied are the attributes alone, up to the record's end: a field
// added after them would be copied from the last symbol too.
static_assert(offsetof(GraphicObject, fillRgb2) + sizeof(GraphicObject::fillRgb2) == sizeof(GraphicObject));

// The store holds a single look, so symbols alternating between two looks miss it each time. The
// fields may depend only on the document's attributes and markerAttributes; any further input
// would have to join the comparison.
void applyMarkerLook(DrawingDoc *doc, GraphicObject *o, int16_t markerAttributes) {
    MarkerLook &m = lastMarkerLook;
    auto *fields = reinterpret_cast<uint8_t *>(o) + offsetof(GraphicObject, lineColourIndex);
    if (m.valid && m.markerAttributes == markerAttributes && std::memcmp(&m.attrs, &doc->attrs, sizeof(DrawAttr)) == 0) {
        std::memcpy(fields, m.fields, sizeof m.fields);
        return;
    }
    if (markerAttributes) applyMarkerAttributes(doc, o);
    else applyCurrentAttributes(doc, o);
    std::memcpy(&m.attrs, &doc->attrs, sizeof(DrawAttr));
    std::memcpy(m.fields, fields, sizeof m.fields);
    m.markerAttributes = markerAttributes;
    m.valid = true;
}

}  // namespace

GraphicObject *newObjectRecord(DrawingDoc *doc, int32_t size) {
    if (!doc || doc->outOfMemory) return nullptr;
    auto *o = static_cast<GraphicObject *>(objListAppend(doc->objects, size));
    if (!o) doc->outOfMemory = 1;
    return o;
}

// Call it once type, anchor, values and payload are in place, as the bounds are worked out from
// the finished record.
void finishNewObject(DrawingDoc *doc, GraphicObject *o) {
    applyCurrentAttributes(doc, o);
    o->groupId = doc->currentGroupId;
    updateObjectBounds(doc, o);
    doc->lastCreated = o;
}

// Only a negative memberId is accepted. The record's fields are reused here: lineWidth carries the
// member id, not a width, and no attributes or bounds are set.
int16_t createGroupObject(VyrWindow *window, int16_t elementId, int16_t subId, int16_t memberId) {
    DrawingDoc *doc = drawingDocOf(window);
    if (!doc || memberId >= 0) return 0;
    GraphicObject *g = newObjectRecord(doc, kObjHeaderSize);
    if (!g) return 0;
    const int16_t handle = registerObjectHandle(doc, g);
    if (handle <= 0) {
        // The record is already in the list, so without a handle it is marked deleted rather than
        // left there half filled.
        objListMarkDeleted(doc->objects, g);
        return 0;
    }
    g->type = kObjGroup;
    g->groupId = doc->currentGroupId;
    g->value1 = elementId;
    // Keeps the low byte alone: 258 is stored as 2, and -1 as 255.
    g->value2 = static_cast<int16_t>(subId & 0xFF);
    g->value4 = handle;
    g->lineWidth = memberId;
    return 1;
}

int16_t createBoxObject(VyrWindow *window, uint8_t type, GraphicObject **out, const VyrBox *box) {
    DrawingDoc *doc = drawingDocOf(window);
    if (out) *out = nullptr;
    if (!doc || !box) return 0;
    // The corners may come in either order: x1 = 50 and x2 = 20 give anchor 20 and width 30. A
    // side longer than 32767 is refused before a record is appended.
    const int32_t w = std::abs(int32_t(box->x2) - box->x1), h = std::abs(int32_t(box->y2) - box->y1);
    if (!fits16(w) || !fits16(h)) return 0;
    GraphicObject *o = newObjectRecord(doc, kObjHeaderSize);
    if (!o) return 0;
    o->type = type;
    o->anchorX = std::min(box->x1, box->x2);
    o->anchorY = std::min(box->y1, box->y2);
    o->value1 = static_cast<int16_t>(w);
    o->value2 = static_cast<int16_t>(h);
    finishNewObject(doc, o);
    if (out) *out = o;
    return 1;
}

int16_t createRectObject(VyrWindow *window, const VyrBox *box) { return createBoxObject(window, kObjRect, nullptr, box); }

int16_t createRoundRectObject(VyrWindow *window, const VyrBox *box) {
    return createBoxObject(window, kObjRoundRect, nullptr, box);
}

int16_t createArcObjectOfType(VyrWindow *window, uint8_t type, GraphicObject **out, int16_t cx, int16_t cy,
                              int16_t rx, int16_t ry, int16_t start, int16_t end) {
    DrawingDoc *doc = drawingDocOf(window);
    if (out) *out = nullptr;
    if (!doc) return 0;
    GraphicObject *o = newObjectRecord(doc, kObjHeaderSize);
    if (!o) return 0;
    o->type = type;
    o->anchorX = cx;
    o->anchorY = cy;
    // The magnitude of -32768 is 32768, one more than the field holds, so it is cut to 32767.
    o->value1 = static_cast<int16_t>(std::min(32767, std::abs(int32_t(rx))));
    o->value2 = static_cast<int16_t>(std::min(32767, std::abs(int32_t(ry))));
    o->value3 = start;
    o->value4 = end;
    finishNewObject(doc, o);
    if (out) *out = o;
    return 1;
}

int16_t createArcObject(VyrWindow *window, int16_t cx, int16_t cy, int16_t rx, int16_t ry, int16_t start,
                        int16_t end) {
    return createArcObjectOfType(window, kObjArc, nullptr, cx, cy, rx, ry, start, end);
}

// The end is stored relative to the start: a move to (10, 10) and a line to (40, 30) give anchor
// (10, 10) and values 30, 20. A move needs no document, and an operation that is neither move nor
// line does nothing but still returns 1.
int16_t createLineObjectTo(VyrWindow *window, int16_t x, int16_t y, int16_t operation) {
    if (operation == kLineOpMoveTo) {
        currentPoint = VyrPoint{x, y};
        return 1;
    }
    if (operation != kLineOpLineTo) return 1;
    DrawingDoc *doc = drawingDocOf(window);
    const int32_t dx = int32_t(x) - currentPoint.x, dy = int32_t(y) - currentPoint.y;
    if (!doc || !fits16(dx) || !fits16(dy)) return 0;
    GraphicObject *o = newObjectRecord(doc, kObjHeaderSize);
    if (!o) return 0;
    o->type = kObjLine;
    o->anchorX = currentPoint.x;
    o->anchorY = currentPoint.y;
    o->value1 = static_cast<int16_t>(dx);
    o->value2 = static_cast<int16_t>(dy);
    finishNewObject(doc, o);
    // Advanced only once the line exists, so after a refused line the next one still starts from
    // the old point.
    currentPoint = VyrPoint{x, y};
    return 1;
}

// Skips finishNewObject, which would put the current attributes over the marker's own; lastCreated
// therefore stays at the earlier object.
int16_t createMarkerObject(VyrWindow *window, int16_t x, int16_t y, int16_t markerAttributes) {
    DrawingDoc *doc = drawingDocOf(window);
    if (!doc) return 0;
    GraphicObject *o = newObjectRecord(doc, kObjHeaderSize);
    if (!o) return 0;
    o->type = kObjMarker;
    o->groupId = doc->currentGroupId;
    o->anchorX = x;
    o->anchorY = y;
    o->value1 = doc->attrs.markerSymbol;
    o->value2 = doc->attrs.markerSize;
    applyMarkerLook(doc, o, markerAttributes);
    updateObjectBounds(doc, o);
    return 1;
}

int16_t createCurveObject(VyrWindow *window, const VyrPoint *points, uint8_t *flags, int32_t n) {
    DrawingDoc *doc = drawingDocOf(window);
    if (!doc || !points || !flags || !pointCountOk(n)) return 0;
    flags[0] = static_cast<uint8_t>(flags[0] & ~kVyrPathMove);
    GraphicObject *o = newObjectRecord(doc, kObjHeaderSize + objectPayloadSize(kObjPath, n));
    if (!o) return 0;
    o->type = kObjPath;
    // Set before the points are stored, as storePoints gets no count of its own. With n = 8 the
    // record has 8 coordinates and value2 = 4, one flag per point.
    o->value1 = static_cast<int16_t>(n);
    o->value2 = static_cast<int16_t>(n / 2);
    storePoints(o, points);
    setPathFlags(o, flags);
    finishNewObject(doc, o);
    return 1;
}

int16_t createPolylineObject(VyrWindow *window, const VyrPoint *points, int32_t n) {
    DrawingDoc *doc = drawingDocOf(window);
    if (!doc || !points || !pointCountOk(n)) return 0;
    GraphicObject *o = newObjectRecord(doc, kObjHeaderSize + objectPayloadSize(kObjPolyline, n));
    if (!o) return 0;
    o->type = kObjPolyline;
    o->value1 = static_cast<int16_t>(n);
    o->value2 = 0;
    storePoints(o, points);
    finishNewObject(doc, o);
    return 1;
}

GraphicObject *createTextObject(VyrWindow *window, int16_t x, int16_t y, const char *text) {
    DrawingDoc *doc = drawingDocOf(window);
    if (!doc) return nullptr;
    char local[kTextMax + 1];
    // Reads no further than 255 bytes, so longer text is cut there; null counts as empty text. The
    // local copy is taken before the append, so the source isn't needed once the list has changed.
    const size_t length = text ? strnlen(text, kTextMax) : 0;
    std::memcpy(local, text ? text : "", length);
    local[length] = '\0';
    // Room for the terminator, rounded to an even size: "abc" and "ab" both take 4 bytes, empty
    // text 2.
    const int32_t payload = static_cast<int32_t>(length % 2 ? length + 1 : length + 2);
    GraphicObject *o = newObjectRecord(doc, kObjHeaderSize + payload);
    if (!o) return nullptr;
    applyCurrentTextAttributes(doc, o);
    std::memcpy(objectPayload(o), local, length + 1);
    o->type = kObjText;
    o->groupId = doc->currentGroupId;
    o->anchorX = x;
    o->anchorY = y;
    updateObjectBounds(doc, o);
    doc->lastCreated = o;
    return o;
}

void setObjectPayload(GraphicObject *o, const void *bytes, int32_t size) {
    if (o && bytes && size > 0) std::memcpy(objectPayload(o), bytes, static_cast<size_t>(size));
}

int16_t registerObjectHandle(DrawingDoc *doc, GraphicObject *o) { return objListAddHandle(doc->objects, o); }

// On success *o may point elsewhere, so other pointers to the old record must be renewed from it;
// on failure *o is unchanged.
int16_t resizeObjectRecord(DrawingDoc *doc, GraphicObject **o, const void *payload, int32_t payloadSize) {
    if (!doc || !o || !*o || payloadSize < 0) return 0;
    void *data = *o;
    if (!objListResize(doc->objects, &data, kObjHeaderSize + payloadSize)) return 0;
    *o = static_cast<GraphicObject *>(data);
    // Copied after the resize, so the payload must not lie inside the old record. A null payload
    // changes the size alone.
    setObjectPayload(*o, payload, payloadSize);
    return 1;
}
