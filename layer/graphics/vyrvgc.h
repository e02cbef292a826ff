#pragma once
// Graphics contexts: one output device bound to current attributes and to a
// mapping from world units (1/600 cm, signed 16 bits) to device units. The
// device is reached through a VyrDriver record of capability words and
// operation slots; the layer calls a slot or emulates what the device lacks.
#include <cstdint>

#include "layer/core/vyrarray.h"
#include "layer/core/vyrfile.h"
#include "layer/core/vyrmem.h"
#include "layer/core/vyrrect.h"

struct PfGfx;  // a platform presentation space (platform/pf_gfx.h)
struct VyrVgc;

// Red, green, blue and a zero byte, as the attribute records keep colours.
struct VyrRgb4 {
    uint8_t red, green, blue, zero;
};

struct VyrFillAttr {
    int16_t colourIndex;
    int16_t interior;  // 0 hollow, 1 solid, 2 device pattern, 3 hatch, 4 colour gradient
    int16_t style;     // pattern number (interior 2) or hatch 0-11 (interior 3)
    int16_t perimeter;  // 1: the outline is drawn too
    VyrRgb4 rgb;        // fill colour; start colour of a gradient
    VyrRgb4 rgb2;       // end colour of a gradient
    int16_t gradientAngle;  // whole degrees 0-359
    int16_t gradientKind;   // 0 linear, 1 two-way
};

struct VyrLineAttr {
    VyrRgb4 rgb;
    int16_t colourIndex;
    int16_t width;  // world units; 0 or less is the thinnest line
    int16_t startEnd, endEnd;  // 0 plain, 1 arrow head, 2 round
    int16_t type;              // 1 solid, 2-6 predefined dashes, 7 user pattern
    uint16_t pattern;          // dash mask, bit 15 first
};

struct VyrTextAttr {
    VyrRgb4 rgb;
    int16_t colourIndex;
    int16_t font;   // index in the font list
    int16_t size;   // points
    int16_t style;  // bit 3 (8): underline, drawn by the layer
    int16_t reserved1, reserved2;
    int16_t angle;  // tenths of a degree
};

constexpr int16_t kVyrTextUnderline = 8;

// Path flags, one byte per point.
constexpr uint8_t kVyrPathBezier = 1;  // this point and the next three are a cubic segment
constexpr uint8_t kVyrPathMove = 2;    // move here without drawing: a new contour

// Mix modes.
constexpr int16_t kVyrMixReplace = 1;
constexpr int16_t kVyrMixTransparent = 2;
constexpr int16_t kVyrMixXor = 3;

// Flags of vyrVgcOpen.
constexpr int16_t kVyrOpenScaleFromResolution = 1;
constexpr int16_t kVyrOpenPresentationSpace = 2;
constexpr int16_t kVyrOpenReference = 4;

// Device indices.
constexpr int16_t kVyrDevScreen = 0;
constexpr int16_t kVyrDevGem = 1;
constexpr int16_t kVyrDevPrinter = 2;
constexpr int16_t kVyrDevPostScript = 3;
constexpr int16_t kVyrDevHpgl = 4;
constexpr int16_t kVyrDevWmf = 5;
constexpr int16_t kVyrDevIllustrator = 6;
constexpr int16_t kVyrDevMetafile = 7;
constexpr int16_t kVyrDevBitmap = 8;
constexpr int16_t kVyrDevCustom = 9;
constexpr int kVyrDeviceCount = 10;

// The most points one drawing call carries: its count is 16-bit. Every
// driver takes that many, so a drawing's longest object is drawn whole.
constexpr int kVyrMaxPoints = 32767;

// One record per kind of device. Header words in their order, then the slots
// in their order. Slots are null when the device lacks the operation; points
// reaching a slot are device coordinates.
struct VyrDriver {
    int16_t version;  // 1
    int16_t deviceWord1, deviceWord2;  // a file-writing device's own use in its private copy
    VyrFile outFile;                   // a file-writing device's output file
    int16_t maxLineWidth;     // widest line drawn correctly as a plain line
    int16_t wideLines;        // 1: draws lines wider than maxLineWidth itself
    int16_t wideDashedLines;  // 1: draws wide dashed lines itself
    int16_t lineEnds;         // 1: draws arrow-head ends itself
    int16_t unusedWord;
    int16_t gradientFill;  // 1: fills interior 4 itself
    int16_t hatchFill;     // 1: fills interior 3 itself

    int16_t (*open)(VyrVgc *vgc, int16_t flags, void *target, int32_t param);  // 0 = failure
    int16_t (*close)(VyrVgc *vgc);
    void (*cleanup)();
    void (*setParam)(VyrVgc *vgc, int16_t what, int32_t value);
    int16_t (*queryParam)(VyrVgc *vgc, int16_t what);  // what 1: resolution in dots per inch
    void (*setColourRep)(VyrVgc *vgc, int16_t colourIndex, int16_t red, int16_t green, int16_t blue);
    void (*metaRect)(VyrVgc *vgc, int16_t a, int16_t b, int16_t c, int16_t d);  // unmapped values
    void (*defineFont)(VyrVgc *vgc, int16_t font, const char *faceName);
    void (*beginArea)(VyrVgc *vgc);
    void (*endArea)(VyrVgc *vgc);
    void (*setTag)(VyrVgc *vgc, int16_t tag);
    int16_t (*curveQuality)(VyrVgc *vgc);   // percent
    int16_t (*gradientSteps)(VyrVgc *vgc);  // colour steps
    // Null flags and points (n 0) remove the clip path.
    void (*clipPath)(VyrVgc *vgc, int16_t n, const uint8_t *flags, const VyrPoint *points);
    void (*fillPath)(VyrVgc *vgc, int16_t n, const uint8_t *flags, const VyrPoint *points);
    void (*strokePath)(VyrVgc *vgc, int16_t n, const uint8_t *flags, const VyrPoint *points);
    void (*polyline)(VyrVgc *vgc, int16_t n, const VyrPoint *points);  // n >= 2
    void (*polygon)(VyrVgc *vgc, int16_t n, const VyrPoint *points, int16_t zero);
    void (*box)(VyrVgc *vgc, int16_t x1, int16_t y1, int16_t x2, int16_t y2);  // filled, corners inside
    void (*roundBox)(VyrVgc *vgc, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
    void (*fillRoundBox)(VyrVgc *vgc, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
    // pie 1: filled sector, 0: arc line; angles in tenths of a degree.
    void (*arcPie)(VyrVgc *vgc, int16_t pie, int16_t cx, int16_t cy, int16_t rx, int16_t ry, int16_t start,
                   int16_t end);
    void (*drawText)(VyrVgc *vgc, int16_t x, int16_t y, const char *text);
    // offsets: one per character, 0 for the first, then each one's x offset from the first.
    void (*textAdvances)(VyrVgc *vgc, int16_t x, int16_t y, const char *text, const int16_t *offsets);
    void (*markedText)(VyrVgc *vgc, int16_t x, int16_t y, const char *text);
    void (*marker)(VyrVgc *vgc, int16_t x, int16_t y);  // type and size from the context
    // An unpacked bitmap record (see vyrBitmapExpand) whose sizes the layer has
    // checked against size; (x, y) is the upper left corner.
    void (*bitmap)(VyrVgc *vgc, int16_t x, int16_t y, const uint8_t *record, int32_t size);
    int16_t (*polymarker)(VyrVgc *vgc, int16_t n, const VyrPoint *points, int16_t filled);
    int16_t (*pixels)(VyrVgc *vgc, int16_t n, const VyrPoint *points);
    int32_t (*devQuery)(int16_t what);
    int32_t (*devSetParam)(int16_t what, int32_t value);
};

struct VyrVgc {
    PfGfx *ps;           // presentation space of a device drawn through the platform
    VyrRect clip;        // device coordinates, origin top left; negative w or h: no clipping
    void *driverState;   // the device's private record
    VyrDriver *driver;
    VyrFillAttr fill;
    VyrLineAttr line;
    VyrTextAttr text;
    int16_t markerType;  // 1-15
    int16_t markerSize;  // world units
    double scaleX, scaleY;  // device units per world unit
    double zoom;
    double unitsPerCm;      // 600
    int16_t numX, numY, denX, denY;  // device = world * num / den
    int16_t device;
    int16_t deviceWidth, deviceHeight;
    int16_t worldOffsetX, worldOffsetY;    // added before scaling
    int16_t deviceOffsetX, deviceOffsetY;  // added after scaling
    int16_t deviceLineWidth;  // recomputed by vyrVgcLineSetup
    int16_t metaMode;
    int16_t mix;       // kVyrMix...
    int16_t flipY;     // device y = deviceHeight - 1 - y
    int16_t landscape;
    VyrArray *fontList;
    double textScaleX, textScaleY;
    int16_t textNumX, textNumY, textDenX, textDenY;
    int16_t outlineOnly;
};

struct VyrRotation {
    double sin, cos;
    int16_t cx, cy;
    int16_t angle;  // tenths of a degree
};

// Standard attribute records, copied into contexts by the application.
extern const VyrRgb4 vyrRgbWhite, vyrRgbBlack, vyrRgbLightGrey;
extern const VyrLineAttr vyrLineSolid, vyrLineDotted;
extern const VyrFillAttr vyrFillDefault, vyrFillWhite, vyrFillBlack;
extern const VyrTextAttr vyrTextDefault;
extern VyrTextAttr vyrTextLabel;  // its font is resolved by the first screen open

// A context's mix, attributes and clip, put back when the scope ends: a
// painting step changes them freely and leaves the context as it found it.
class VyrVgcState {
public:
    explicit VyrVgcState(VyrVgc *v)
        : v_(v), mix_(v->mix), fill_(v->fill), line_(v->line), text_(v->text), clip_(v->clip) {}
    ~VyrVgcState() {
        v_->mix = mix_;
        v_->fill = fill_;
        v_->line = line_;
        v_->text = text_;
        v_->clip = clip_;
    }
    VyrVgcState(const VyrVgcState &) = delete;
    VyrVgcState &operator=(const VyrVgcState &) = delete;

private:
    VyrVgc *v_;
    int16_t mix_;
    VyrFillAttr fill_;
    VyrLineAttr line_;
    VyrTextAttr text_;
    VyrRect clip_;
};

// Driver table. Indices outside 0-9 are refused.
int vyrDevInit();
int16_t vyrDevInstall(int16_t index, VyrDriver *driver);  // index, or -1 when out of range
VyrDriver *vyrDevDriver(int16_t index);                   // null when none or out of range
void vyrDevExit();
int32_t vyrDevQuery(int16_t index, int16_t what);
int32_t vyrDevSetParam(int16_t index, int16_t what, int32_t value);

// Contexts.
VyrVgc *vyrVgcInit(VyrVgc *vgc);
VyrVgc *vyrVgcOpen(int16_t device, int16_t flags, void *target, int32_t param);
int16_t vyrVgcClose(VyrVgc *vgc);
void vyrVgcSetZoom(VyrVgc *vgc, double zoom);
// 16-bit mapping ratios of a scale; beyond one the denominator shrinks, so
// that the numerator keeps the ratio instead of being cut at its limit.
void vyrVgcRatio(double scale, int16_t *num, int16_t *den);
// The screen context text is measured on for every device; null until one is opened.
VyrVgc *vyrVgcReference();

// Mapping. Mode 0 world to device, 1 device to world, 2 world to device
// without the landscape rotation and the y flip.
void vyrVgcMap(const VyrVgc *vgc, int16_t mode, int16_t x, int16_t y, int16_t *outX, int16_t *outY);
int16_t vyrVgcMapX(const VyrVgc *vgc, int16_t mode, int16_t length);
int16_t vyrVgcMapY(const VyrVgc *vgc, int16_t mode, int16_t length);
VyrRect *vyrVgcMapRect(const VyrVgc *vgc, int16_t mode, const VyrRect *in, VyrRect *out);
void vyrVgcLineSetup(VyrVgc *vgc);
void vyrRotInit(int16_t cx, int16_t cy, int16_t angle, VyrRotation *out);
void vyrRotPoint(int16_t *x, int16_t *y, const VyrRotation *rotation);

// Capability tests, made after vyrVgcLineSetup.
int vyrVgcLineNeedsEmulation(const VyrVgc *vgc);
int vyrVgcFillNeedsEmulation(const VyrVgc *vgc);

// Pass-through to driver slots.
void vyrVgcSetParam(VyrVgc *vgc, int16_t what, int32_t value);
int32_t vyrVgcQueryParam(VyrVgc *vgc, int16_t what);
void vyrVgcDefineFont(VyrVgc *vgc, int16_t font, const char *faceName);
int16_t vyrVgcCurveQuality(VyrVgc *vgc);
int16_t vyrVgcGradientSteps(VyrVgc *vgc);

// Lines and areas: world points in, device points to the slots.
void vyrVgcPolyline(VyrVgc *vgc, int16_t n, const VyrPoint *points);
void vyrDevPolyline(VyrVgc *vgc, int16_t n, const VyrPoint *devicePoints);
void vyrDevPolygon(VyrVgc *vgc, int16_t n, const VyrPoint *devicePoints);
void vyrDevBox(VyrVgc *vgc, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void vyrVgcPolygon(VyrVgc *vgc, int16_t n, const VyrPoint *points);
void vyrVgcPolygonDirect(VyrVgc *vgc, int16_t n, const VyrPoint *points);
void vyrVgcFillPath(VyrVgc *vgc, int16_t n, const uint8_t *flags, const VyrPoint *points);
void vyrVgcFillPathDirect(VyrVgc *vgc, int16_t n, const uint8_t *flags, const VyrPoint *points);
// A given fill replaces the context's for the call.
void vyrDevFillPath(VyrVgc *vgc, int16_t n, const uint8_t *flags, const VyrPoint *devicePoints,
                    const VyrFillAttr *fill);
void vyrVgcStrokePath(VyrVgc *vgc, int16_t n, const uint8_t *flags, const VyrPoint *points);
void vyrVgcBar(VyrVgc *vgc, const VyrBox *box);
void vyrVgcRoundBox(VyrVgc *vgc, const VyrBox *box);
void vyrVgcRoundBoxFill(VyrVgc *vgc, const VyrBox *box);

// Elliptical sector (filled) and arc line; centre and radii in world units,
// angles in tenths of a degree.
void vyrVgcPie(VyrVgc *vgc, int16_t cx, int16_t cy, int16_t rx, int16_t ry, int16_t start, int16_t end);
void vyrVgcArc(VyrVgc *vgc, int16_t cx, int16_t cy, int16_t rx, int16_t ry, int16_t start, int16_t end);
int vyrVgcArcCapable(VyrVgc *vgc);
// start and end modulo 3600 (remainders keep their sign); equal: 0 and 3600.
void vyrArcAngles(int16_t *start, int16_t *end);
void vyrPieEmulate(VyrVgc *vgc, int16_t cx, int16_t cy, int16_t rx, int16_t ry, int16_t start, int16_t end);
void vyrArcEmulate(VyrVgc *vgc, int16_t cx, int16_t cy, int16_t rx, int16_t ry, int16_t start, int16_t end);

// Symbols and points.
void vyrVgcMarker(VyrVgc *vgc, int16_t x, int16_t y);
void vyrVgcMarkers(VyrVgc *vgc, int16_t n, const VyrPoint *points, int16_t filled);
void vyrVgcPixels(VyrVgc *vgc, int16_t n, const VyrPoint *points);

// Bitmap records: a 16-byte header of little-endian words (kind 100,
// packing 0 raw or 1 run-length packed, planes, bits per pixel 1/4/8,
// resolution, bytes per line, lines, palette bytes), the palette, the lines
// from the top. size is the number of bytes available at record; a record
// whose header, palette or lines do not fit draws nothing.
constexpr int32_t kVyrBitmapHeaderSize = 16;
int16_t vyrBitmapWord(const uint8_t *record, int index);
// 1 when the record is unpackable by the devices: bits per pixel 1, 4 or 8,
// a palette of at least 2^bits entries, and header, palette and lines all
// within size.
int vyrBitmapValid(const uint8_t *record, int32_t size);
void vyrVgcBitmap(VyrVgc *vgc, int16_t x, int16_t y, const uint8_t *record, int32_t size);
// A new unpacked record (free with vyrFree), or null when the record is
// malformed or memory runs out (alert 0x07B40000). outSize may be null.
uint8_t *vyrBitmapExpand(const uint8_t *record, int32_t size, int32_t *outSize);

// Screen contexts only. A one-plane image: rows of bytesPerRow bytes (an even
// number, whole 16-bit words), the top row first, bit 7 of a byte leftmost.
struct VyrMonoImage {
    const uint8_t *bits;
    int16_t bytesPerRow;
    int16_t rows;
};
// boxes[0]: target corners (device), boxes[1]: source corners (image).
// Mode 2 paints only the set bits; any other mode paints both colours.
void vyrVgcImage(VyrVgc *vgc, const VyrBox boxes[2], int16_t mode, const VyrMonoImage *image, int32_t unused,
                 VyrRgb foreground, VyrRgb background);
// points: target corner 1, target corner 2, source corner (device).
void vyrVgcBlit(VyrVgc *vgc, int16_t unused, const VyrPoint points[3], int32_t unused2, int32_t unused3);

// Clipping.
void vyrVgcSetClip(VyrVgc *vgc, const VyrRect *rect);
void vyrVgcClipPath(VyrVgc *vgc, int16_t n, const uint8_t *flags, const VyrPoint *points);

// Metafile grouping.
void vyrVgcBeginArea(VyrVgc *vgc);
void vyrVgcEndArea(VyrVgc *vgc);
void vyrVgcSetTag(VyrVgc *vgc, int16_t tag);
void vyrVgcMetaRect(VyrVgc *vgc, int16_t a, int16_t b, int16_t c, int16_t d);

// What the layer's core uses of the graphics: its forms and controls draw
// through contexts, and its start and end bring up and take down the devices
// and the font lists. The core includes no other header of the graphics.
void vyrFontListInit();  // the PostScript font files and map (vyrps.h)
void vyrFontListFree();
// Families of vyrFontFind, and its style bits.
constexpr int16_t kVyrFamilyDefault = 1;
constexpr int16_t kVyrFamilyCourier = 2;
constexpr int16_t kVyrFamilyTimes = 3;
constexpr int16_t kVyrFamilyHelvetica = 4;
constexpr int16_t kVyrFamilySymbol = 5;
constexpr int16_t kVyrStyleBold = 1;
constexpr int16_t kVyrStyleItalic = 2;
// The first font that vyrFontMatch (vyrfont.h) accepts, 0 at once for family 1, 0 when none does.
int16_t vyrFontFind(int16_t style, int16_t family, const char *name);
// Text (the rest of it: vyrtext.h). Marked-up text reads "_" and "^" as
// sub- and superscript marks.
void vyrVgcText(VyrVgc *vgc, int16_t x, int16_t y, const char *text);
void vyrVgcTextMarked(VyrVgc *vgc, int16_t x, int16_t y, const char *text);
void vyrVgcTextWidth(VyrVgc *vgc, const char *text, int16_t *width, int16_t *firstLeft, int16_t *lastGap);
