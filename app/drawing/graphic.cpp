/*
 * Keeps the packed record that a drawing object starts with in step with the richer structures the
 * editor and the graphics context use. At start-up the class table and the default attributes are
 * filled. A new object then takes its colours, line and fill from a document's current attributes,
 * and the same packed fields are unpacked again into a graphics context when it is drawn. Point
 * objects hold an anchor in the header and the other points relative to it in the payload behind
 * the header. Several header fields change meaning with the object's type, so the type has to be
 * set before attributes are applied or read.
 */
#include "app/drawing/graphic.h"

#include <cmath>
#include <cstring>

#include "app/drawing/drawdoc.h"
#include "app/drawing/arctools.h"
#include "app/drawing/docwindow.h"
#include "app/drawing/groups.h"
#include "app/drawing/hittest.h"
#include "app/drawing/lineedit.h"
#include "app/drawing/mousemodes.h"
#include "app/drawing/nodeedit.h"
#include "app/drawing/objdraw.h"
#include "app/drawing/objgeom.h"
#include "app/drawing/pageformat.h"
#include "app/drawing/pathtools.h"
#include "app/drawing/textattr.h"
#include "app/drawing/textedit.h"
#include "app/drawing/transform.h"
#include "layer/core/vyralert.h"
#include "layer/graphics/vyrfont.h"
#include "resources/zelk_ids.h"

// The payload starts directly behind the header and is addressed through kObjHeaderSize, so
// padding or a new field would shift the points, path flags and text of each object.
static_assert(sizeof(GraphicObject) == 42, "the object header keeps its packed layout");

GraphicClass graphicClasses[kObjTypeCount];
DrawAttr drawingDefaults;
int16_t rememberedMarkerSymbol = 1, rememberedMarkerSize = 0;
ObjectList *objectClipboard = nullptr;

namespace {


// Replaces one field and leaves its neighbours alone. A value too wide for the field is cut, not
// clamped: 9 in a three-bit field is stored as 1, and -1 in a two-bit field as 3.
void setBits(uint8_t &byte, int shift, int width, int v) {
    const int mask = ((1 << width) - 1) << shift;
    byte = static_cast<uint8_t>((byte & ~mask) | ((v << shift) & mask));
}

VyrRgb rgbOf(VyrRgb4 c) { return VyrRgb{c.red, c.green, c.blue}; }
VyrRgb4 rgb4Of(VyrRgb c) { return VyrRgb4{c.red, c.green, c.blue, 0}; }

void setFlags(GraphicClass &c, int16_t line, int16_t text, int16_t fill) {
    c.hasLineAttributes = line;
    c.isText = text;
    c.fillable = fill;
    c.reserved1 = c.reserved2 = 0;
}

}  // namespace

// The shifts and widths in these setters mirror the inline getters in the header. Both sides have
// to change together, or stored styles are read back wrongly.
void setObjLineType(GraphicObject *o, int v) { setBits(o->styleA, 0, 3, v); }
void setObjFillKind(GraphicObject *o, int v) { setBits(o->styleA, 3, 3, v); }
void setObjMixMode(GraphicObject *o, int v) { setBits(o->styleA, 6, 2, v); }
void setObjStartKind(GraphicObject *o, int v) { setBits(o->styleB, 0, 2, v); }
void setObjEndKind(GraphicObject *o, int v) { setBits(o->styleB, 2, 2, v); }
void setObjOutlineMode(GraphicObject *o, int v) { setBits(o->styleB, 4, 2, v); }
void setObjGradientFlag(GraphicObject *o, int v) { setBits(o->styleB, 6, 1, v); }

// Each type's record: its flags here, its slots from the modules that fill them in.
void initGraphicClasses() {
    // Has to come before the init calls below, since it would wipe their slots. It also leaves an
    // operation that a type lacks as null, which callers such as callConvertToPath test for.
    std::memset(graphicClasses, 0, sizeof graphicClasses);
    setFlags(graphicClasses[kObjGroup], 0, 0, 0);
    setFlags(graphicClasses[kObjRect], 1, 0, 1);
    setFlags(graphicClasses[kObjRoundRect], 1, 0, 1);
    setFlags(graphicClasses[kObjCentreEllipse], 1, 0, 0);
    setFlags(graphicClasses[kObjArc], 1, 0, 1);
    setFlags(graphicClasses[kObjLine], 1, 0, 0);
    setFlags(graphicClasses[kObjFreehand], 1, 0, 1);
    setFlags(graphicClasses[kObjPolyline], 1, 0, 1);
    setFlags(graphicClasses[kObjText], 0, 1, 0);
    setFlags(graphicClasses[kObjPath], 1, 0, 1);
    setFlags(graphicClasses[kObjMarker], 1, 0, 1);
    initDrawSlots(graphicClasses);
    initGeometrySlots(graphicClasses);
    initGroupSlots(graphicClasses);
    initHitSlots(graphicClasses);
    initGhostSlots(graphicClasses);
    initPathToolSlots(graphicClasses);
    initLineEditSlots(graphicClasses);
    initTextEditSlots(graphicClasses);
    initTransformSlots(graphicClasses);
    initArcToolSlots(graphicClasses);
    initNodeEditSlots(graphicClasses);
}

const GraphicClass *graphicClass(int type) {
    return type >= 1 && type < kObjTypeCount ? &graphicClasses[type] : nullptr;
}

void initGraphicDefaults() {
    buildFontList();  // a failed font list has shown its own alert
    initPaperTables();
    DrawAttr &d = drawingDefaults;
    // Clears the fields not set below, such as the text angle and the marker symbol, to zero.
    d = DrawAttr{};
    d.lineColour = vyrRgbBlack;
    d.lineType = 1;
    // 0.01 cm at 600 page units per cm gives a width of 6.
    d.lineWidth = static_cast<int16_t>(vyrRound(0.01 * 600));
    d.startKind = d.endKind = 2;
    d.outlineMode = 1;
    d.mixMode = kVyrMixReplace;
    d.fill.interior = 1;
    d.fill.style = 1;
    d.fill.rgb = VyrRgb4{0xDE, 0xDE, 0xDE, 0};
    d.fill.rgb2 = vyrRgbBlack;
    d.fill.gradientAngle = 90;
    d.fill.gradientKind = 1;
    // The preferences' text font and size follow once they are read
    // (applyDrawingTextDefaults); until then the layer's default face.
    d.textFont = vyrFontFind(0, 0, "*");
    d.textSize = DrawingPreferences{}.textSize;
    d.textColour = vyrRgbBlack;
}

int16_t createObjectClipboard() {
    objectClipboard = objListCreate();
    if (!objectClipboard) vyrAlertBeep(kAlertNoMemory);
    return objectClipboard != nullptr;
}

void destroyObjectClipboard() {
    objListDestroy(objectClipboard);
    objectClipboard = nullptr;
}

// n counts coordinates including the anchor's two, which live in the header. A polyline of 4
// points has n = 8 and needs 2 * 6 = 12 bytes. A path adds one flag byte per point and rounds up
// to an even size: n = 6 needs 8 + 3 = 11, so (12 + 3 - 3) & ~1 = 12.
int32_t objectPayloadSize(int type, int32_t n) {
    if (n < 2) return 0;
    if (type == kObjPath) return (2 * n + n / 2 - 3) & ~1;
    if (type == kObjPolyline || type == kObjFreehand) return 2 * (n - 2);
    return 0;
}

// The flags follow the relative coordinates: with value1 = 6 they begin 2 * 4 = 8 bytes into the
// payload. The first flag belongs to the anchor.
uint8_t *pathFlags(GraphicObject *o) { return objectPayload(o) + 2 * (o->value1 - 2); }
const uint8_t *pathFlags(const GraphicObject *o) { return objectPayload(o) + 2 * (o->value1 - 2); }

// flags has to supply value1 / 2 bytes, one for each point. value1 must already be set, because it
// decides both the place and the length of the copy.
void setPathFlags(GraphicObject *o, const uint8_t *flags) {
    if (o->value1 >= 2) std::memcpy(pathFlags(o), flags, static_cast<size_t>(o->value1 / 2));
}

// Relative points wrap as 16-bit values, so that any two page points differ
// by a storable amount and expand back exactly.
int32_t expandPoints(const GraphicObject *o, VyrPoint *out) {
    const int32_t n = o->value1 / 2;
    // Without a complete point, out stays untouched and the result is -1, so a loop from 0 up to
    // the result does nothing.
    if (n < 1) return -1;
    out[0] = VyrPoint{o->anchorX, o->anchorY};
    const uint8_t *p = objectPayload(o);
    for (int32_t i = 1; i < n; ++i) {
        int16_t rel[2];
        std::memcpy(rel, p + 4 * (i - 1), 4);
        // Example: anchor 30000 and point -30000 differ by -60000, which is stored as 5536. Here
        // 30000 + 5536 = 35536, which as a signed 16-bit value is -30000 again.
        out[i].x = static_cast<int16_t>(static_cast<uint16_t>(o->anchorX) + static_cast<uint16_t>(rel[0]));
        out[i].y = static_cast<int16_t>(static_cast<uint16_t>(o->anchorY) + static_cast<uint16_t>(rel[1]));
    }
    return n - 1;
}

// The inverse of expandPoints. value1 has to hold the coordinate count, and the payload has to be
// large enough, before the call. The bounds are not updated here.
void storePoints(GraphicObject *o, const VyrPoint *points) {
    const int32_t n = o->value1 / 2;
    if (n < 1) return;
    o->anchorX = points[0].x;
    o->anchorY = points[0].y;
    uint8_t *p = objectPayload(o);
    for (int32_t i = 1; i < n; ++i) {
        const int16_t rel[2] = {
            static_cast<int16_t>(static_cast<uint16_t>(points[i].x) - static_cast<uint16_t>(points[0].x)),
            static_cast<int16_t>(static_cast<uint16_t>(points[i].y) - static_cast<uint16_t>(points[0].y))};
        std::memcpy(p + 4 * (i - 1), rel, 4);
    }
}

// True for an object picked itself or through its group; a locked object does not count, even with
// a selection flag set.
int isObjectSelected(const GraphicObject *o) {
    return (o->flags & (kObjSelected | kObjSelectedByGroup)) && !(o->flags & kObjLocked);
}

// Leaves out objects selected only through their group. groupSelection relies on this to keep the
// members of a selected group in that group.
int isObjectSelectedDirect(const GraphicObject *o) { return (o->flags & kObjSelected) && !(o->flags & kObjLocked); }

// An end of kind 1 takes twice the line width on every side, otherwise half is enough: width 6
// gives 12 or 3.
int16_t lineMargin(const GraphicObject *o) {
    if (objStartKind(o) == 1 || objEndKind(o) == 1) return static_cast<int16_t>(o->lineWidth * 2);
    return static_cast<int16_t>(o->lineWidth / 2);
}

void objectVisibleBounds(const GraphicObject *o, VyrRect *out) {
    *out = o->bounds;
    const GraphicClass *c = classOf(o);
    // Text keeps its angle in lineWidth and groups their member id, so a margin worked out from it
    // would be meaningless for them.
    if (!c || !c->hasLineAttributes) return;
    const int16_t m = lineMargin(o);
    out->x = static_cast<int16_t>(out->x - m);
    out->y = static_cast<int16_t>(out->y - m);
    out->w = static_cast<int16_t>(out->w + 2 * m);
    out->h = static_cast<int16_t>(out->h + 2 * m);
}

// The result is united into box as the caller left it; box is not cleared first, and a null list
// or empty selection leaves it unchanged.
void selectionBounds(const ObjectList *list, VyrRect *box, int16_t visible) {
    const int32_t n = list ? list->count : 0;
    for (int32_t i = 1; i <= n; ++i) {
        auto *o = static_cast<const GraphicObject *>(objListGet(list, i));
        if (objListIsDeleted(o) || !isObjectSelected(o)) continue;
        VyrRect r = o->bounds;
        if (visible) objectVisibleBounds(o, &r);
        // A flat rectangle adds nothing. With visible set, the margin can give it an area: height
        // 0 and margin 3 become height 6.
        if (r.w > 0 && r.h > 0) vyrRectUnion(box, &r);
    }
}

// The angle is in tenths of a degree: radii 100 and 50 at angle 300 (30 degrees) give dx 87 and dy
// 25. The offsets are relative to the centre, and dy is the plain sine, not turned round for a
// page whose y runs downwards.
void arcPoint(int16_t rx, int16_t ry, int16_t angle, int16_t *dx, int16_t *dy) {
    const double a = vyrDegToRad(angle / 10.0);
    *dx = static_cast<int16_t>(vyrRound(rx * std::cos(a)));
    *dy = static_cast<int16_t>(vyrRound(ry * std::sin(a)));
}

// fillPattern serves two purposes: for kind 4 it is the gradient angle and the style is reported
// as 1; for other kinds it is the style and the angle is 0.
void objectFillToRecord(VyrFillAttr *fill, const GraphicObject *o) {
    const int16_t kind = objFillKind(o);
    fill->colourIndex = o->fillColourIndex;
    fill->interior = kind;
    fill->style = kind == 4 ? 1 : o->fillPattern;
    fill->perimeter = objOutlineMode(o);
    fill->rgb = rgb4Of(o->fillRgb);
    fill->rgb2 = o->fillRgb2;
    fill->gradientAngle = kind == 4 ? o->fillPattern : 0;
    fill->gradientKind = objGradientFlag(o);
}

void recordToObjectFill(GraphicObject *o, const VyrFillAttr *fill) {
    const GraphicClass *c = classOf(o);
    if (!c || !c->fillable) {
        // A type that can't be filled gets kind 0, whatever the current attributes say; its other
        // fill fields stay as they were.
        setObjFillKind(o, 0);
        return;
    }
    setObjFillKind(o, fill->interior);
    o->fillPattern = fill->interior == 4 ? fill->gradientAngle : fill->style;
    o->fillRgb = rgbOf(fill->rgb);
    o->fillRgb2 = fill->rgb2;
    setObjGradientFlag(o, fill->gradientKind);
    o->fillColourIndex = static_cast<uint8_t>(fill->colourIndex);
}

namespace {
// The object's type has to be set already, since recordToObjectFill looks up its class. Not for
// text or groups, whose lineWidth holds something else.
void applyAttributesOf(const DrawAttr &a, GraphicObject *o) {
    recordToObjectFill(o, &a.fill);
    o->lineRgb = rgbOf(a.lineColour);
    setObjLineType(o, a.lineType);
    o->lineWidth = a.lineWidth;
    setObjStartKind(o, a.startKind);
    setObjEndKind(o, a.endKind);
    // The attribute's negative value becomes stored mode 2. A value above 1 matches neither branch
    // and keeps the mode the object had.
    if (a.outlineMode < 0) setObjOutlineMode(o, 2);
    else if (a.outlineMode == 0 || a.outlineMode == 1) setObjOutlineMode(o, a.outlineMode);
    setObjMixMode(o, a.mixMode);
}
}  // namespace

void applyCurrentAttributes(DrawingDoc *doc, GraphicObject *o) { applyAttributesOf(doc->attrs, o); }

// The document's attributes are left as they are: a chart's symbols come
// in their hundreds of thousands, each from a copy rather than a change
// and its undoing.
void applyMarkerAttributes(DrawingDoc *doc, GraphicObject *o) {
    DrawAttr a = doc->attrs;
    a.lineType = 1;
    a.startKind = a.endKind = 2;
    a.fill.interior = 1;
    a.fill.style = 0;
    switch (a.markerSymbol) {
    // These symbols get a white interior; the others keep the document's current fill colour.
    case 2: case 4: case 6: case 8: case 10: a.fill.rgb = vyrRgbWhite; break;
    default: break;
    }
    applyAttributesOf(a, o);
}

// Text borrows fields that other types use for shape and fill, so the generic attribute functions
// must not be run on it afterwards.
void applyCurrentTextAttributes(DrawingDoc *doc, GraphicObject *o) {
    const DrawAttr &a = doc->attrs;
    o->lineRgb = rgbOf(a.textColour);
    o->value4 = a.textFont;
    o->value3 = a.textSize;
    o->fillRgb.green = static_cast<uint8_t>(a.textStyle);
    // Horizontal alignment takes the upper five bits and vertical the lower three: 2 and 3 pack to
    // (2 << 3) | 3 = 19.
    o->fillRgb.blue = static_cast<uint8_t>(((a.textHAlign & 0x1F) << 3) | (a.textVAlign & 7));
    o->lineWidth = a.textAngle;
    setObjMixMode(o, kVyrMixTransparent);
}

void objectAttributesToVgc(VyrVgc *vgc, const GraphicObject *o) {
    // In outline mode the object's own line style is ignored and the context's fill record is left
    // as it is; the mix mode is set either way.
    if (vgc->outlineOnly) {
        vgc->line.rgb = vyrRgbBlack;
        vgc->line.colourIndex = 1;
        vgc->line.width = -1;
        vgc->line.startEnd = vgc->line.endEnd = 0;
        vgc->line.type = 1;
    } else {
        vgc->line.rgb = rgb4Of(o->lineRgb);
        vgc->line.colourIndex = o->lineColourIndex;
        vgc->line.width = o->lineWidth;
        vgc->line.type = objLineType(o);
        vgc->line.startEnd = objStartKind(o);
        vgc->line.endEnd = objEndKind(o);
        objectFillToRecord(&vgc->fill, o);
    }
    vgc->mix = objMixMode(o);
}

// The alignment in fillRgb.blue is not passed on here, and the mix mode is transparent regardless
// of the object's style byte.
void textAttributesToVgc(VyrVgc *vgc, const GraphicObject *o) {
    vgc->text.rgb = rgb4Of(o->lineRgb);
    vgc->text.colourIndex = o->lineColourIndex;
    vgc->text.font = textFont(o);
    vgc->text.size = textSize(o);
    vgc->text.style = o->fillRgb.green;
    vgc->text.reserved1 = vgc->text.reserved2 = 0;
    vgc->text.angle = textAngle(o);
    vgc->mix = kVyrMixTransparent;
}

// The marker symbol and size survive the reset, while the remaining attributes return to the
// drawing defaults.
void loadPageDefaults(DrawingDoc *doc) {
    const int16_t symbol = doc->attrs.markerSymbol, size = doc->attrs.markerSize;
    doc->attrs = drawingDefaults;
    doc->attrs.markerSymbol = symbol;
    doc->attrs.markerSize = size;
}

// Returns 1 to go ahead. The first selected chart group raises the question and its answer settles
// the whole selection, so the user is asked at most once.
int16_t confirmChartEdit(DrawingDoc *doc) {
    if (!drawingPreferences().editQuestion || !doc) return 1;
    const int32_t n = objListCount(doc->objects, 0);
    for (int32_t i = 1; i <= n; ++i) {
        auto *o = static_cast<const GraphicObject *>(objListGet(doc->objects, i));
        if (!objListIsDeleted(o) && isObjectSelected(o) && isChartGroup(o))
            return vyrAlert(kAlertChangeChartParts, 0) == 0;
    }
    return 1;
}

// The operation receives the address of the caller's pointer and can therefore change it, so use
// *o afterwards and not an earlier copy. A null object or a type without the operation gives 0.
int16_t callConvertToPath(DrawingDoc *doc, GraphicObject **o) {
    const GraphicClass *c = o && *o ? classOf(*o) : nullptr;
    return c && c->toPath ? c->toPath(doc, o) : 0;
}
