#pragma once
// Graphic objects: the record every drawing object starts with, the packed
// style bytes, the table of classes that gives each type its operations,
// the drawing attributes and the small helpers the editor shares.
// Coordinates are page units of 1/600 cm, x to the right, y downwards;
// angles are tenths of a degree, counter-clockwise.
#include <cstdint>

#include "app/drawing/objlist.h"
#include "layer/core/vyrmem.h"
#include "layer/core/vyrrect.h"
#include "layer/graphics/vyrvgc.h"

struct DrawingDoc;
struct ScaleRecord;    // the scale operations' record
struct ObjRotation;    // records of the rotate and distort operations
struct ObjDistortion;

enum : uint8_t {
    kObjGroup = 1,
    kObjRect = 2,
    kObjRoundRect = 3,
    kObjCentreEllipse = 4,  // a tool only; no object has this type
    kObjArc = 5,
    kObjLine = 6,
    kObjFreehand = 7,
    kObjPolyline = 8,
    kObjText = 9,
    kObjPath = 10,
    kObjMarker = 11,
};
constexpr int kObjTypeCount = 12;  // class records 0..11, record 0 empty

enum : uint8_t {
    kObjSelected = 1,
    kObjSelectedByGroup = 2,
    kObjLocked = 4,
    kObjPassMark = 8,
};

// The fields a type gives its four values (first .. fourth) are listed
// beside the creation calls; groups keep their member id in lineWidth.
struct GraphicObject {
    uint8_t type;
    uint8_t flags;
    VyrRect bounds;
    int16_t groupId;  // 0 none, > 0 the owning group's handle, < 0 a group being built
    int16_t anchorX, anchorY;
    int16_t value1, value2;
    int16_t value3, value4;
    uint8_t lineColourIndex;
    VyrRgb lineRgb;  // text objects: the text colour
    uint8_t fillColourIndex;
    VyrRgb fillRgb;  // text objects: green the style bits, blue the alignment
    int16_t lineWidth;  // text: the angle; groups: the member id
    int16_t fillPattern;  // pattern style, or the gradient angle for fill kind 4
    uint8_t styleA;  // bits 0-2 line type, 3-5 fill kind, 6-7 mix mode
    uint8_t styleB;  // bits 0-1 start kind, 2-3 end kind, 4-5 outline mode, 6 gradient flag
    VyrRgb4 fillRgb2;  // second colour of a gradient
};

constexpr int32_t kObjHeaderSize = static_cast<int32_t>(sizeof(GraphicObject));
// Coordinates a point object may hold: the count lives in a 16-bit field.
constexpr int32_t kObjMaxCoords = 32766;

// Style byte fields.
inline int16_t objLineType(const GraphicObject *o) { return o->styleA & 7; }
inline int16_t objFillKind(const GraphicObject *o) { return (o->styleA >> 3) & 7; }
inline int16_t objMixMode(const GraphicObject *o) { return (o->styleA >> 6) & 3; }
inline int16_t objStartKind(const GraphicObject *o) { return o->styleB & 3; }
inline int16_t objEndKind(const GraphicObject *o) { return (o->styleB >> 2) & 3; }
inline int16_t objOutlineMode(const GraphicObject *o) { return (o->styleB >> 4) & 3; }
inline int16_t objGradientFlag(const GraphicObject *o) { return (o->styleB >> 6) & 1; }
void setObjLineType(GraphicObject *o, int v);
void setObjFillKind(GraphicObject *o, int v);
void setObjMixMode(GraphicObject *o, int v);
void setObjStartKind(GraphicObject *o, int v);
void setObjEndKind(GraphicObject *o, int v);
void setObjOutlineMode(GraphicObject *o, int v);
void setObjGradientFlag(GraphicObject *o, int v);

// Group fields.
inline int16_t groupElementId(const GraphicObject *g) { return g->value1; }
inline int16_t groupSubId(const GraphicObject *g) { return g->value2; }
inline int16_t groupOwnHandle(const GraphicObject *g) { return g->value4; }
inline int16_t groupMemberId(const GraphicObject *g) { return g->lineWidth; }
inline int isChartGroup(const GraphicObject *o) { return o->type == kObjGroup && o->value1 != 0; }

// Text fields.
inline int16_t textSize(const GraphicObject *t) { return t->value3; }
inline int16_t textFont(const GraphicObject *t) { return t->value4; }
inline int16_t textAngle(const GraphicObject *t) { return t->lineWidth; }
inline const char *objectText(const GraphicObject *t) {
    return reinterpret_cast<const char *>(t) + kObjHeaderSize;
}

struct GraphicClass {
    void (*startTool)(DrawingDoc *doc, int16_t x, int16_t y, int16_t halfTolerance);
    void (*bounds)(DrawingDoc *doc, GraphicObject *object);
    void (*draw)(VyrVgc *vgc, const GraphicObject *object);
    void (*move)(DrawingDoc *doc, GraphicObject *object, int16_t dx, int16_t dy);
    void (*scale)(DrawingDoc *doc, GraphicObject *object, const ScaleRecord *scale);
    void (*ghost)(DrawingDoc *doc, GraphicObject *object, const ScaleRecord *scale, int16_t dx, int16_t dy);
    int16_t (*rotate)(DrawingDoc *doc, GraphicObject *object, const ObjRotation *rotation);
    int16_t (*distort)(DrawingDoc *doc, GraphicObject *object, const ObjDistortion *distortion);
    void (*mirror)(GraphicObject *object, int16_t axisX, int16_t axisY, int16_t direction);
    int16_t (*toPath)(DrawingDoc *doc, GraphicObject **object);
    int16_t (*hitTest)(DrawingDoc *doc, GraphicObject *object, int16_t tolerance, int16_t x, int16_t y);
    int16_t (*properties)(DrawingDoc *doc, GraphicObject *object, int16_t x, int16_t y);
    int16_t (*edit)(DrawingDoc *doc, GraphicObject *object, int16_t x, int16_t y);
    int16_t hasLineAttributes;
    int16_t isText;
    int16_t fillable;
    int16_t reserved1, reserved2;
};

// Filled once by initGraphicClasses; each operation looks its slot up by type.
extern GraphicClass graphicClasses[kObjTypeCount];
void initGraphicClasses();
// The class of a type, or null for a type outside 1..11.
const GraphicClass *graphicClass(int type);
inline const GraphicClass *classOf(const GraphicObject *o) { return o ? graphicClass(o->type) : nullptr; }

// The drawing attributes: a document's current attributes and the drawing
// defaults. fill is also the graphics context's fill record.
struct DrawAttr {
    int16_t lineType, lineWidth, startKind, endKind;
    int16_t textFont, textSize, textStyle, textAngle, textHAlign, textVAlign;
    int16_t outlineMode;  // 1 outline, 0 none, negative for mode 2
    int16_t mixMode;
    int16_t markerSymbol, markerSize;
    VyrRgb4 textColour, lineColour;
    VyrFillAttr fill;
};

extern DrawAttr drawingDefaults;
extern int16_t rememberedMarkerSymbol, rememberedMarkerSize;
void initGraphicDefaults();

// The program-wide list of copied drawing objects.
extern ObjectList *objectClipboard;
int16_t createObjectClipboard();
void destroyObjectClipboard();

int32_t objectPayloadSize(int type, int32_t coordinates);
inline uint8_t *objectPayload(GraphicObject *o) { return reinterpret_cast<uint8_t *>(o) + kObjHeaderSize; }
inline const uint8_t *objectPayload(const GraphicObject *o) {
    return reinterpret_cast<const uint8_t *>(o) + kObjHeaderSize;
}
uint8_t *pathFlags(GraphicObject *o);
const uint8_t *pathFlags(const GraphicObject *o);
void setPathFlags(GraphicObject *o, const uint8_t *flags);
// Anchor first, then the absolute points; returns the point count minus one.
// out needs room for value1 / 2 points.
int32_t expandPoints(const GraphicObject *o, VyrPoint *out);
// value1 points: the first becomes the anchor, the others are kept relative.
void storePoints(GraphicObject *o, const VyrPoint *points);

int isObjectSelected(const GraphicObject *o);
int isObjectSelectedDirect(const GraphicObject *o);
int16_t lineMargin(const GraphicObject *o);
void objectVisibleBounds(const GraphicObject *o, VyrRect *out);
void selectionBounds(const ObjectList *list, VyrRect *box, int16_t visible);
void arcPoint(int16_t rx, int16_t ry, int16_t angle, int16_t *dx, int16_t *dy);

void objectFillToRecord(VyrFillAttr *fill, const GraphicObject *o);
void recordToObjectFill(GraphicObject *o, const VyrFillAttr *fill);
void applyCurrentAttributes(DrawingDoc *doc, GraphicObject *o);
void applyMarkerAttributes(DrawingDoc *doc, GraphicObject *o);
void applyCurrentTextAttributes(DrawingDoc *doc, GraphicObject *o);
void objectAttributesToVgc(VyrVgc *vgc, const GraphicObject *o);
void textAttributesToVgc(VyrVgc *vgc, const GraphicObject *o);
void loadPageDefaults(DrawingDoc *doc);
int16_t confirmChartEdit(DrawingDoc *doc);
int16_t callConvertToPath(DrawingDoc *doc, GraphicObject **o);
