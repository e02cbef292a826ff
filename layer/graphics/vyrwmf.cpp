/*
 * Turns the drawing calls made on a context into the records of a Windows metafile, written either
 * with a placeable header or inside a clipboard file. vyrWmfOpen attaches the driver and creates
 * the file, vyrWmfBegin writes the header and the starting objects, and vyrWmfClose ends the file
 * and patches the sizes that were unknown at the start. In between, the slots in vyrWmfDriver
 * bring the cached pen, brush and font up to date and then write their own record. VyrWmfState
 * carries the single record being built, the cached attributes and the running sizes, so one
 * record must be finished before another is started.
 */
#include "layer/graphics/vyrwmf.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "layer/core/vyralert.h"
#include "layer/core/vyrfile.h"
#include "layer/core/vyrmem.h"
#include "layer/graphics/vyrcurve.h"
#include "layer/graphics/vyrdevfile.h"
#include "layer/graphics/vyrfont.h"
#include "layer/graphics/vyrgeom.h"
#include "layer/graphics/vyrtext.h"

namespace {

// Record functions.
constexpr uint16_t kFnEof = 0x0000;
// The parameters of most of these records are stored last argument first, which is why y comes
// before x and bottom before top in the code below. Point lists are the exception and keep x
// before y.
constexpr uint16_t kFnSetBkMode = 0x0102;
constexpr uint16_t kFnSetMapMode = 0x0103;
constexpr uint16_t kFnSetRop2 = 0x0104;
constexpr uint16_t kFnSetPolyFillMode = 0x0106;
constexpr uint16_t kFnSetTextAlign = 0x012E;
constexpr uint16_t kFnSelectObject = 0x012D;
constexpr uint16_t kFnDeleteObject = 0x01F0;
constexpr uint16_t kFnSetTextColour = 0x0209;
constexpr uint16_t kFnSetWindowOrg = 0x020B;
constexpr uint16_t kFnSetWindowExt = 0x020C;
constexpr uint16_t kFnCreatePen = 0x02FA;
constexpr uint16_t kFnCreateFont = 0x02FB;
constexpr uint16_t kFnCreateBrush = 0x02FC;
constexpr uint16_t kFnPolygon = 0x0324;
constexpr uint16_t kFnPolyline = 0x0325;
constexpr uint16_t kFnTextOut = 0x0521;
constexpr uint16_t kFnPolyPolygon = 0x0538;
constexpr uint16_t kFnRoundRect = 0x061C;
constexpr uint16_t kFnArc = 0x0817;
constexpr uint16_t kFnPie = 0x081A;
constexpr uint16_t kFnExtTextOut = 0x0A32;

// The records' coordinates are world units, 600 a centimetre: the placeable
// header's units per inch say so, or readers size the picture wrongly.
constexpr uint16_t kWorldUnitsPerInch = 1524;

// The standing objects, and the slots of the current ones.
constexpr uint16_t kObjHollowBrush = 0;
// Slots 0 to 2 are never deleted. They give the player something to hold while the object in slot
// 3, 4 or 5 is deleted and made again, since a selected object must not be deleted.
constexpr uint16_t kObjNullPen = 1;
constexpr uint16_t kObjStandingFont = 2;
constexpr uint16_t kObjBrush = 3;
constexpr uint16_t kObjPen = 4;
constexpr uint16_t kObjFont = 5;
// Goes into the header at close as the size of the player's object table, so it has to grow with
// any new slot.
constexpr int16_t kObjectCount = 6;

constexpr int16_t kBrushSolid = 0;
constexpr int16_t kBrushHollow = 1;
constexpr int16_t kBrushHatched = 2;

constexpr int16_t kCorner = 210;  // 0.35 cm
constexpr int kTextMax = 2048;    // characters of one text record
constexpr int kRunPoints = kVyrMaxPoints;  // a flattened path
// Capacity of the buffer inside FlatPath, used for short paths and when the large buffer cannot be
// had.
constexpr int kSmallRunPoints = 130;

// stateOf compares against polylineSlot before that function is defined, hence the declarations
// ahead of it.
int16_t closeSlot(VyrVgc *vgc);
void fillPathSlot(VyrVgc *vgc, int16_t n, const uint8_t *flags, const VyrPoint *points);
void strokePathSlot(VyrVgc *vgc, int16_t n, const uint8_t *flags, const VyrPoint *points);
void polylineSlot(VyrVgc *vgc, int16_t n, const VyrPoint *points);
void polygonSlot(VyrVgc *vgc, int16_t n, const VyrPoint *points, int16_t zero);
void boxSlot(VyrVgc *vgc, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void roundBoxSlot(VyrVgc *vgc, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void fillRoundBoxSlot(VyrVgc *vgc, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void arcPieSlot(VyrVgc *vgc, int16_t pie, int16_t cx, int16_t cy, int16_t rx, int16_t ry, int16_t start,
                int16_t end);
void drawTextSlot(VyrVgc *vgc, int16_t x, int16_t y, const char *text);
void textAdvancesSlot(VyrVgc *vgc, int16_t x, int16_t y, const char *text, const int16_t *offsets);

// Recognises a context of this driver by its polyline entry and gives null for a context with
// another driver or none. The slots return early on null, so a replaced polyline entry would
// silence them.
VyrWmfState *stateOf(VyrVgc *vgc) {
    if (!vgc || !vgc->driver || !vgc->driverState || vgc->driver->polyline != polylineSlot) return nullptr;
    return static_cast<VyrWmfState *>(vgc->driverState);
}

bool failed(const VyrVgc *vgc) { return vyrDevFailed(vgc->driver); }

// Packs a colour as Windows does, red in the lowest byte: red 255, green 128, blue 0 gives
// 0x000080FF.
uint32_t colourOf(const VyrRgb4 &c) {
    return uint32_t{c.red} | uint32_t{c.green} << 8 | uint32_t{c.blue} << 16;
}

// Keeps the low 16 bits, so a negative coordinate is stored in two's complement: -1 becomes
// 0xFFFF.
uint16_t word(int32_t v) { return static_cast<uint16_t>(v); }

// ---- Records.

void startRecord(VyrWmfState *s, uint16_t function) {
    // Discards whatever the shared buffer held. Anything that may write records itself, such as
    // the pen, brush and font updates, must therefore run before this and not between it and
    // endRecord.
    s->function = function;
    s->recordParams = 0;
}

// Counts a parameter even when there is no room to store it. The count then exceeds the limit, and
// endRecord can refuse the record instead of writing a shortened one.
void add(VyrWmfState *s, int32_t value) {
    if (s->recordParams < kVyrWmfMaxParams) s->params[s->recordParams] = word(value);
    ++s->recordParams;
}

void addColour(VyrWmfState *s, uint32_t colour) {
    add(s, static_cast<int32_t>(colour & 0xFFFF));
    add(s, static_cast<int32_t>(colour >> 16));
}

// Bytes two to a word, the first in the low byte, padded with a zero.
void addBytes(VyrWmfState *s, const uint8_t *bytes, int32_t n) {
    // The bytes 'A', 'B', 'C' become the words 0x4241 and 0x0043; n bytes take (n + 1) / 2 words.
    for (int32_t i = 0; i < n; i += 2) add(s, bytes[i] | (i + 1 < n ? bytes[i + 1] << 8 : 0));
}

void addPoints(VyrWmfState *s, int32_t n, const VyrPoint *points) {
    for (int32_t i = 0; i < n; ++i) {
        add(s, points[i].x);
        add(s, points[i].y);
    }
}

// Writes the record built; after the first failed write nothing more is.
void endRecord(VyrVgc *vgc, VyrWmfState *s) {
    if (failed(vgc)) return;
    // Every record is sized to fit the buffer; one that does not would be cut.
    if (s->recordParams > kVyrWmfMaxParams) {
        // Marks the whole file as failed, because a missing record would leave a picture that
        // looks complete but is not.
        vyrDevFail(vgc->driver);
        return;
    }
    // Sizes are in 16-bit words: two for the size itself, one for the function, then the
    // parameters. Selecting an object, with one parameter, takes 4 words.
    s->recordSize = 3 + s->recordParams;
    // Together with the 9 words of the header this gives the file size that vyrWmfClose patches
    // in, so records must not be written by any other route.
    s->fileSize += s->recordSize;
    if (s->largestRecord < s->recordSize) s->largestRecord = s->recordSize;
    VyrDriver *d = vgc->driver;
    vyrDevWriteLong(d, static_cast<uint32_t>(s->recordSize));
    vyrDevWriteWord(d, s->function);
    for (int32_t i = 0; i < s->recordParams && !failed(vgc); ++i) vyrDevWriteWord(d, s->params[i]);
}

void record1(VyrVgc *vgc, VyrWmfState *s, uint16_t function, int32_t a) {
    startRecord(s, function);
    add(s, a);
    endRecord(vgc, s);
}

void record2(VyrVgc *vgc, VyrWmfState *s, uint16_t function, int32_t a, int32_t b) {
    startRecord(s, function);
    add(s, a);
    add(s, b);
    endRecord(vgc, s);
}

void selectObject(VyrVgc *vgc, VyrWmfState *s, uint16_t object) { record1(vgc, s, kFnSelectObject, object); }
void deleteObject(VyrVgc *vgc, VyrWmfState *s, uint16_t object) { record1(vgc, s, kFnDeleteObject, object); }

// The hatch word is meaningful for hatched brushes alone and is written as 0 for the others.
void createBrush(VyrVgc *vgc, VyrWmfState *s, int16_t style, uint32_t colour, int16_t hatch) {
    startRecord(s, kFnCreateBrush);
    add(s, style);
    addColour(s, colour);
    add(s, style == kBrushHatched ? hatch : 0);
    endRecord(vgc, s);
}

void createPen(VyrVgc *vgc, VyrWmfState *s, int16_t style, int16_t width, uint32_t colour) {
    startRecord(s, kFnCreatePen);
    add(s, style);
    add(s, width);
    // A pen's width is stored as a point, of which Windows uses just x.
    add(s, 0);
    addColour(s, colour);
    endRecord(vgc, s);
}

// Takes 1 + 2n parameters. Polygon and polyline records share this layout and differ in the
// function number.
void polygonRecord(VyrVgc *vgc, VyrWmfState *s, uint16_t function, int32_t n, const VyrPoint *points) {
    startRecord(s, function);
    add(s, n);
    addPoints(s, n, points);
    endRecord(vgc, s);
}

// ---- Attribute mapping.

int16_t penStyleOf(int16_t type) {
    // The results are the Windows pen styles: 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot.
    // Types 2 and 5 share the dash, and unknown types become solid.
    switch (type) {
    case 2: return 1;
    case 3: return 2;
    case 4: return 3;
    case 5: return 1;
    case 6: return 4;
    default: return 0;
    }
}

// Interiors other than 0 and 3 have no counterpart here and are filled solid.
int16_t brushStyleOf(int16_t interior) {
    if (interior == 0) return kBrushHollow;
    if (interior == 3) return kBrushHatched;
    return kBrushSolid;
}

// Gives the Windows hatch numbers: 0 horizontal, 1 vertical, 2 and 3 the diagonals, 4 and 5 the
// crosses. Styles six apart give the same hatch, and an unknown style gives vertical lines.
int16_t hatchOf(int16_t style) {
    switch (style) {
    case 0: case 6: return 1;
    case 1: case 7: return 0;
    case 2: case 8: return 2;
    case 3: case 9: return 3;
    case 4: case 10: return 4;
    case 5: case 11: return 5;
    default: return 1;
    }
}

// What a face name implies for the font record. A name found in the table overrides the style bits
// of the text, as the name already says bold or italic.
struct FaceStyle {
    const char *face;
    int16_t weight;
    uint8_t italic, pitchAndFamily;
};

const FaceStyle kFaces[] = {
    {"Helvetica", 400, 0, 34},
    {"Helvetica Bold Italic", 700, 1, 34},
    {"Helvetica Italic", 400, 1, 34},
    {"Helvetica Bold", 700, 0, 34},
    {"Times New Roman", 400, 0, 18},
    {"Times New Roman Bold Italic", 700, 1, 18},
    {"Times New Roman Italic", 400, 1, 18},
    {"Times New Roman Bold", 700, 0, 18},
    {"Courier", 400, 0, 49},
};

// Converts points to world units: 12 points are 12 * 2.54 / 72 * 600 = 254 units. The negative
// sign tells Windows to match the height of the characters and not of the whole cell.
int16_t fontHeightOf(int16_t size) { return static_cast<int16_t>(-vyrRound(size * 2.54 / 72.0 * 600.0)); }

// ---- The pen, brush and font caches.

void penSync(VyrVgc *vgc, VyrWmfState *s) {
    // Compares the context's line attributes with those cached and raises penChanged on a
    // difference. The flag is only raised here, so a change not yet written survives further
    // calls; selectCurrentPen clears it.
    const uint32_t colour = colourOf(vgc->line.rgb);
    const int16_t style = penStyleOf(vgc->line.type);
    const int16_t width = vgc->deviceLineWidth;
    if (colour != s->penColour || style != s->penStyle || width != s->penWidth) s->penChanged = 1;
    s->penColour = colour;
    s->penStyle = style;
    s->penWidth = width;
    // The line ends are no part of the pen object, so a change in them does not require a new pen.
    s->penStart = vgc->line.startEnd;
    s->penFinish = vgc->line.endEnd;
}

// Used before fills, which must have no outline. Nothing is written when the null pen is already
// selected.
void selectNullPen(VyrVgc *vgc, VyrWmfState *s) {
    if (s->penSelected == kObjNullPen) return;
    selectObject(vgc, s, kObjNullPen);
    s->penSelected = kObjNullPen;
}

void selectCurrentPen(VyrVgc *vgc, VyrWmfState *s) {
    if (!s->penChanged) {
        // Object 4 already stands for these attributes: a fill in between
        // only took the null pen.
        if (s->penSelected != kObjPen) selectObject(vgc, s, kObjPen);
    } else {
        // The order matters: the null pen takes the old one's place, the delete frees slot 4, and
        // the create fills slot 4 again because it is the only free one.
        selectObject(vgc, s, kObjNullPen);
        deleteObject(vgc, s, kObjPen);
        createPen(vgc, s, s->penStyle, s->penWidth, s->penColour);
        selectObject(vgc, s, kObjPen);
    }
    s->penSelected = kObjPen;
    s->penChanged = 0;
}

// The hatch counts as 0 unless the brush is hatched, so a changed hatch style under a solid fill
// does not cause a new brush.
void brushSync(VyrVgc *vgc, VyrWmfState *s) {
    const int16_t style = brushStyleOf(vgc->fill.interior);
    const int16_t hatch = style == kBrushHatched ? hatchOf(vgc->fill.style) : 0;
    const uint32_t colour = colourOf(vgc->fill.rgb);
    if (style != s->brushStyle || hatch != s->brushHatch || colour != s->brushColour) s->brushChanged = 1;
    s->brushStyle = style;
    s->brushHatch = hatch;
    s->brushColour = colour;
}

// Hollow fills need just the standing brush, and the object in slot 3 is then left as it was. For
// other styles the hollow brush is selected first so that slot 3 can be deleted and refilled.
void brushUpdate(VyrVgc *vgc, VyrWmfState *s) {
    if (!s->brushChanged) return;
    selectObject(vgc, s, kObjHollowBrush);
    if (s->brushStyle != kBrushHollow) {
        deleteObject(vgc, s, kObjBrush);
        createBrush(vgc, s, s->brushStyle, s->brushColour, s->brushHatch);
        selectObject(vgc, s, kObjBrush);
    }
    s->brushChanged = 0;
}

// The cache takes a brush for one call; when the one it held differs, the
// next fill has to make it again, as the selected object is the other one.
void brushRestore(VyrWmfState *s, int16_t style, uint32_t colour) {
    if (style == s->brushStyle && colour == s->brushColour) return;
    s->brushStyle = style;
    s->brushColour = colour;
    s->brushChanged = 1;
}

// The text colour has its own record and its own flag, so text that differs in colour alone keeps
// its font object.
void fontSync(VyrVgc *vgc, VyrWmfState *s) {
    const VyrTextAttr &t = vgc->text;
    const uint32_t colour = colourOf(t.rgb);
    if (colour != s->textColour) s->textColourChanged = 1;
    s->textColour = colour;
    const int16_t height = fontHeightOf(t.size);
    if (height != s->fontHeight || t.font != s->fontIndex || t.style != s->styleBits ||
        t.angle != s->escapement)
        s->fontChanged = 1;
    s->fontHeight = height;
    s->fontIndex = t.font;
    s->styleBits = t.style;
    s->escapement = t.angle;
}

void createFont(VyrVgc *vgc, VyrWmfState *s) {
    char face[kVyrFontNameMax];
    if (!vyrFontName(s->fontIndex, face) || !face[0]) std::strcpy(face, "Helvetica");
    // These values serve faces missing from kFaces: style bit 1 gives bold weight, bit 4 gives
    // italic, and the pitch is that of the Helvetica entries.
    int16_t weight = (s->styleBits & 1) ? 700 : 400;
    uint8_t italic = static_cast<uint8_t>(s->styleBits & 4);
    uint8_t pitch = 34;
    for (const FaceStyle &f : kFaces) {
        if (std::strcmp(f.face, face) != 0) continue;
        weight = f.weight;
        italic = f.italic;
        pitch = f.pitchAndFamily;
        break;
    }
    // The byte fields of a Windows font in their fixed order: italic, underline, strikeout,
    // character set, output precision, clip precision, quality, then pitch and family.
    const uint8_t bytes[8] = {italic, static_cast<uint8_t>(s->styleBits & kVyrTextUnderline), 0, 0, 0, 0, 1, pitch};
    std::memcpy(s->fontBytes, bytes, sizeof bytes);

    startRecord(s, kFnCreateFont);
    add(s, s->fontHeight);
    // A width of 0 lets the player choose the width that suits the height.
    add(s, 0);
    add(s, s->escapement);
    add(s, 0);
    add(s, weight);
    addBytes(s, s->fontBytes, 8);
    // The name and its terminator, padded to whole words.
    addBytes(s, reinterpret_cast<const uint8_t *>(face), static_cast<int32_t>(std::strlen(face)) + 1);
    endRecord(vgc, s);
}

// Call fontSync first, since this writes only what that has flagged. The standing font is selected
// while slot 5 is remade, and slot 5 then stays selected for later text.
void fontUpdate(VyrVgc *vgc, VyrWmfState *s) {
    if (s->fontChanged) {
        selectObject(vgc, s, kObjStandingFont);
        deleteObject(vgc, s, kObjFont);
        createFont(vgc, s);
        selectObject(vgc, s, kObjFont);
        s->fontChanged = 0;
    }
    if (s->textColourChanged) {
        startRecord(s, kFnSetTextColour);
        addColour(s, s->textColour);
        endRecord(vgc, s);
        s->textColourChanged = 0;
    }
}

// ---- Lines with arrow heads.

int16_t arrowLength(const VyrWmfState *s, int16_t end) { return end == 1 ? s->penWidth * 3 + 120 : 0; }

bool samePoint(const VyrPoint &a, const VyrPoint &b) { return a.x == b.x && a.y == b.y; }

int16_t rounded(double v) { return static_cast<int16_t>(vyrRound(v)); }

// Moves the start of the segment a along it and its end b back.
void shorten(VyrPoint *start, VyrPoint *end, int32_t a, int32_t b) {
    const double d = vyrDistance(start->x, start->y, end->x, end->y);
    // Points that coincide give no direction, and dividing by the distance would fail.
    if (d <= 0) return;
    if (d < a + b) a = b = vyrRound(d / 2);
    // From (0,0) to (300,400) the distance is 500 and the direction (0.6, 0.8), so moving the
    // start by 150 puts it at (90,120).
    const double ux = (end->x - start->x) / d, uy = (end->y - start->y) / d;
    const VyrPoint s0 = *start, e0 = *end;
    *start = VyrPoint{rounded(s0.x + a * ux), rounded(s0.y + a * uy)};
    *end = VyrPoint{rounded(e0.x - b * ux), rounded(e0.y - b * uy)};
}

// A head whose base lies at b and whose tip points away from the neighbour.
void arrowHead(VyrVgc *vgc, VyrWmfState *s, VyrPoint b, VyrPoint neighbour) {
    // For a pen width of 10 the head is 150 long and 40 to each side. With b at (150,0) and the
    // neighbour at (1000,0), the corners are (150,-40) and (150,40) and the tip is (0,0).
    double u = 0, v = 0;
    vyrUnitVector(b.x, b.y, neighbour.x, neighbour.y, &u, &v);
    // The length must stay the same as in arrowLength: the line was shortened by that much, and
    // the tip has to land where the line originally ended.
    const double l = s->penWidth * 3 + 120, w = s->penWidth + 30;
    const VyrPoint head[5] = {
        b,
        {static_cast<int16_t>(b.x + vyrRound(v * w)), static_cast<int16_t>(b.y - vyrRound(u * w))},
        {static_cast<int16_t>(b.x - vyrRound(u * l)), static_cast<int16_t>(b.y - vyrRound(v * l))},
        {static_cast<int16_t>(b.x - vyrRound(v * w)), static_cast<int16_t>(b.y + vyrRound(u * w))},
        b,
    };
    // The head borrows the brush cache for a solid brush in the pen's colour. The previous style
    // and colour are kept here so that brushRestore can put them back.
    const int16_t style = s->brushStyle;
    const uint32_t colour = s->brushColour;
    if (style != kBrushSolid || colour != s->penColour) s->brushChanged = 1;
    s->brushStyle = kBrushSolid;
    s->brushColour = s->penColour;
    // Without the null pen the current pen would outline the head and enlarge it by half its
    // width.
    selectNullPen(vgc, s);
    brushUpdate(vgc, s);
    polygonRecord(vgc, s, kFnPolygon, 5, head);
    brushRestore(s, style, colour);
}

// A polyline with the current pen, shortened for its arrow heads, then the heads.
void writePolyline(VyrVgc *vgc, VyrWmfState *s, int32_t n, const VyrPoint *points) {
    if (n < 2 || n > kRunPoints || !points) return;
    // Has to come before arrowLength, which reads the cached pen width, and before the cached line
    // ends are used.
    penSync(vgc, s);
    selectCurrentPen(vgc, s);
    // The end points are moved for the heads, and the caller's points are constant, so the work is
    // done on a copy.
    std::vector<VyrPoint> p(points, points + n);
    while (n > 2 && samePoint(p[n - 1], p[n - 2])) --n;
    // Repeated points at the end have been dropped by now, as the last segment needs a direction
    // for its head. Only end type 1 has a head; a length of 0 means there is none.
    const int16_t a = arrowLength(s, s->penStart), b = arrowLength(s, s->penFinish);
    if (a) shorten(&p[0], &p[1], a, 0);
    if (b) shorten(&p[n - 2], &p[n - 1], 0, b);
    polygonRecord(vgc, s, kFnPolyline, n, p.data());
    // The heads come after the line because they select the null pen. The current pen is selected
    // again by the next stroke.
    if (a) arrowHead(vgc, s, p[0], p[1]);
    if (b) arrowHead(vgc, s, p[n - 1], p[n - 2]);
}

// ---- Paths.

// A path flattened at quality 80 into runs cut at its moves. The buffer is
// the large one when the path may need it and memory allows.
class FlatPath {
public:
    // Refused input leaves count_ at 0, which callers take as nothing to draw.
    FlatPath(int16_t n, const uint8_t *flags, const VyrPoint *points, int16_t closed) {
        if (n < 2 || !flags || !points) return;
        if (n >= 6) {
            // One block holds the points followed by a flag byte for each. The points come first
            // so that they stay aligned. When the allocation fails, the small buffers are used
            // instead.
            big_ = static_cast<uint8_t *>(vyrMalloc(kRunPoints * static_cast<int32_t>(sizeof(VyrPoint) + 1)));
        }
        VyrPoint *out = big_ ? reinterpret_cast<VyrPoint *>(big_) : small_;
        uint8_t *outFlags = big_ ? big_ + kRunPoints * sizeof(VyrPoint) : smallFlags_;
        // Passed by address: it tells vyrCurvePoints how much room there is and returns holding
        // the number of points produced.
        int16_t count = big_ ? kRunPoints : kSmallRunPoints;
        vyrCurvePoints(n, points, flags, &count, out, outFlags, 80, closed);
        if (count <= 0) return;
        outFlags[0] = 0;
        outFlags[count - 1] = 0;
        points_ = out;
        flags_ = outFlags;
        count_ = count;
    }
    ~FlatPath() { vyrFree(big_); }
    // points_ and flags_ may refer to the arrays inside this very object, and big_ is freed by the
    // destructor, so a copy would point into the wrong object or free twice.
    FlatPath(const FlatPath &) = delete;
    FlatPath &operator=(const FlatPath &) = delete;

    int32_t count() const { return count_; }
    const VyrPoint *points() const { return points_; }
    // Calls f(first, length) for every run.
    template <typename F>
    void forEachRun(F f) const {
        // A move at index 2 of 5 points gives f(0, 2) and f(2, 3). The end is tested before the
        // flag, so flags_ is not read past its last entry, and an empty path makes no call.
        int32_t start = 0;
        for (int32_t i = 1; i <= count_; ++i) {
            if (i == count_ || (flags_[i] & kVyrPathMove)) {
                f(start, i - start);
                start = i;
            }
        }
    }

private:
    uint8_t *big_ = nullptr;
    VyrPoint small_[kSmallRunPoints];
    uint8_t smallFlags_[kSmallRunPoints];
    const VyrPoint *points_ = nullptr;
    const uint8_t *flags_ = nullptr;
    int32_t count_ = 0;
};

// ---- Slots.

void polylineSlot(VyrVgc *vgc, int16_t n, const VyrPoint *points) {
    if (VyrWmfState *s = stateOf(vgc)) writePolyline(vgc, s, n, points);
}

// The brush is synchronised before it is updated, and both write through the shared buffer before
// the polygon record is begun.
void polygonSlot(VyrVgc *vgc, int16_t n, const VyrPoint *points, int16_t) {
    VyrWmfState *s = stateOf(vgc);
    if (!s || n <= 0 || !points) return;
    brushSync(vgc, s);
    selectNullPen(vgc, s);
    brushUpdate(vgc, s);
    polygonRecord(vgc, s, kFnPolygon, n, points);
}

void boxSlot(VyrVgc *vgc, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    const VyrPoint corners[4] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
    polygonSlot(vgc, 4, corners, 0);
}

// Takes 32-bit values so that the callers can add 1 to a coordinate without overflow.
void roundRect(VyrVgc *vgc, VyrWmfState *s, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    startRecord(s, kFnRoundRect);
    add(s, kCorner);
    add(s, kCorner);
    add(s, bottom);
    add(s, right);
    add(s, top);
    add(s, left);
    endRecord(vgc, s);
}

void roundBoxSlot(VyrVgc *vgc, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    VyrWmfState *s = stateOf(vgc);
    if (!s) return;
    penSync(vgc, s);
    // The hollow brush is borrowed for this one record so that the inside is left unpainted; the
    // cached style returns afterwards and is remade at the next fill if it was different.
    const int16_t style = s->brushStyle;
    if (style != kBrushHollow) s->brushChanged = 1;
    s->brushStyle = kBrushHollow;
    selectCurrentPen(vgc, s);
    brushUpdate(vgc, s);
    // Windows leaves the right and bottom edges out of a rectangle, so the outline is given one
    // unit more on both.
    roundRect(vgc, s, x1, y1, x2 + 1, y2 + 1);
    brushRestore(s, style, s->brushColour);
}

void fillRoundBoxSlot(VyrVgc *vgc, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    VyrWmfState *s = stateOf(vgc);
    if (!s) return;
    brushSync(vgc, s);
    selectNullPen(vgc, s);
    brushUpdate(vgc, s);
    roundRect(vgc, s, x1, y1, x2, y2);
}

void arcPieSlot(VyrVgc *vgc, int16_t pie, int16_t cx, int16_t cy, int16_t rx, int16_t ry, int16_t start,
                int16_t end) {
    VyrWmfState *s = stateOf(vgc);
    if (!s) return;
    // Angles arrive in tenths of a degree. With the centre at (1000,1000), rx 300, ry 200 and a
    // start of 900, that is 90 degrees, sx is 0 and sy is 200, so the arc starts at (1000,800).
    // Subtracting the sine turns angles counterclockwise while y grows downwards.
    const double a = vyrDegToRad(start / 10), b = vyrDegToRad(end / 10);
    const int32_t sx = vyrRound(rx * std::cos(a)), sy = vyrRound(ry * std::sin(a));
    const int32_t ex = vyrRound(rx * std::cos(b)), ey = vyrRound(ry * std::sin(b));
    if (pie) {
        brushSync(vgc, s);
        selectNullPen(vgc, s);
    } else {
        penSync(vgc, s);
        selectCurrentPen(vgc, s);
    }
    brushUpdate(vgc, s);
    startRecord(s, pie ? kFnPie : kFnArc);
    // The end point goes first, then the start point, then the bounding box.
    add(s, cy - ey);
    add(s, cx + ex);
    add(s, cy - sy);
    add(s, cx + sx);
    add(s, cy - ry);
    add(s, cx + rx);
    add(s, cy + ry);
    add(s, cx - rx);
    endRecord(vgc, s);
}

void strokePathSlot(VyrVgc *vgc, int16_t n, const uint8_t *flags, const VyrPoint *points) {
    VyrWmfState *s = stateOf(vgc);
    if (!s) return;
    const FlatPath path(n, flags, points, 0);
    if (path.count() == 0) return;
    penSync(vgc, s);
    selectCurrentPen(vgc, s);
    brushUpdate(vgc, s);
    // A run of one point has no line to draw.
    path.forEachRun([&](int32_t first, int32_t length) {
        // Each run is a polyline of its own and so gets its own arrow heads.
        if (length >= 2) writePolyline(vgc, s, length, path.points() + first);
    });
}

void fillPathSlot(VyrVgc *vgc, int16_t n, const uint8_t *flags, const VyrPoint *points) {
    VyrWmfState *s = stateOf(vgc);
    if (!s) return;
    // The path is flattened as closed for filling, whereas strokePathSlot leaves it open.
    const FlatPath path(n, flags, points, 1);
    if (path.count() == 0) return;
    // Runs of fewer than three points enclose nothing.
    int32_t polygons = 0;
    path.forEachRun([&](int32_t, int32_t length) { polygons += length >= 3; });
    if (polygons == 0) return;
    brushSync(vgc, s);
    selectNullPen(vgc, s);
    brushUpdate(vgc, s);
    // One record carries the count, then the lengths, then the points. Putting the runs together
    // lets an inner outline cut a hole under the alternate fill mode set in vyrWmfBegin. Runs of
    // 4, 1 and 3 points give a count of 2, the lengths 4 and 3, and 7 points, 17 parameters in
    // all.
    startRecord(s, kFnPolyPolygon);
    add(s, polygons);
    path.forEachRun([&](int32_t, int32_t length) {
        if (length >= 3) add(s, length);
    });
    // The three passes must use the same length test, or the count and lengths would not match the
    // points that follow.
    path.forEachRun([&](int32_t first, int32_t length) {
        if (length >= 3) addPoints(s, length, path.points() + first);
    });
    endRecord(vgc, s);
}

// Longer text is cut at kTextMax, which keeps it within the callers' buffers of kTextMax + 1
// bytes.
int32_t textLength(const char *text) {
    int32_t n = 0;
    while (n < kTextMax && text[n]) ++n;
    return n;
}

// The text in the code page of the file.
void convertedText(const char *text, int32_t n, char *out) {
    // out needs room for n + 1 bytes. The callers write n as the character count after the
    // conversion, so they rely on it keeping one byte per character.
    std::memcpy(out, text, static_cast<size_t>(n));
    out[n] = 0;
    vyrToPmCodepage(out);
}

void drawTextSlot(VyrVgc *vgc, int16_t x, int16_t y, const char *text) {
    VyrWmfState *s = stateOf(vgc);
    if (!s || !text) return;
    const int32_t n = textLength(text);
    if (n == 0) return;
    fontSync(vgc, s);
    fontUpdate(vgc, s);
    char converted[kTextMax + 1];
    convertedText(text, n, converted);
    // Begun only now because fontUpdate may have used the same buffer for font and colour records.
    startRecord(s, kFnTextOut);
    add(s, n);
    addBytes(s, reinterpret_cast<const uint8_t *>(converted), n);
    add(s, y);
    add(s, x);
    endRecord(vgc, s);
}

void textAdvancesSlot(VyrVgc *vgc, int16_t x, int16_t y, const char *text, const int16_t *offsets) {
    VyrWmfState *s = stateOf(vgc);
    if (!s || !text || !offsets) return;
    const int32_t n = textLength(text);
    if (n == 0) return;
    fontSync(vgc, s);
    fontUpdate(vgc, s);
    char converted[kTextMax + 1];
    convertedText(text, n, converted);
    startRecord(s, kFnExtTextOut);
    add(s, y);
    add(s, x);
    add(s, n);
    // Zero options mean that no clipping or background rectangle follows, and the string comes
    // next.
    add(s, 0);
    addBytes(s, reinterpret_cast<const uint8_t *>(converted), n);
    // Turns positions into widths: the offsets 0, 120, 250 of a three-character string give 120
    // and 130, and the last character's own advance completes the n widths.
    for (int32_t i = 0; i + 1 < n; ++i) add(s, offsets[i + 1] - offsets[i]);
    // The offsets end at the last character's start: its own advance,
    // as text is measured for this context, ends the string.
    int16_t advance = 0;
    vyrVgcCharBox(vgc, static_cast<uint8_t>(text[n - 1]), &advance, nullptr, nullptr);
    add(s, advance);
    endRecord(vgc, s);
}

// The parameter buffer is a separate allocation and is freed while the state can still be reached.
// Neither s nor the driver may be used afterwards.
void release(VyrVgc *vgc, VyrWmfState *s) {
    vyrFree(s->params);
    vyrDevDetach(vgc);
}

// A context closed without vyrWmfClose gives back its file and records; the
// file is unfinished.
int16_t closeSlot(VyrVgc *vgc) {
    VyrWmfState *s = stateOf(vgc);
    if (!s) return 1;
    // The file is closed first, since its handle lives in the driver that release detaches.
    vyrDevClose(vgc->driver);
    release(vgc, s);
    return 0;
}

void writeBegin(VyrVgc *vgc, VyrWmfState *s, int16_t x, int16_t y, int16_t w, int16_t h) {
    VyrDriver *d = vgc->driver;
    auto put16 = [d](int32_t v) { vyrDevWriteWord(d, word(v)); };
    auto put32 = [d](uint32_t v) { vyrDevWriteLong(d, v); };
    if (s->kind == kVyrWmfClipboard) {
        put16(50000);
        put16(1);
        put16(3);
        // A placeholder for the length of the clipboard data, patched at offset 6 by vyrWmfClose.
        // The next value is the offset of that data: 2 + 2 + 2 + 4 + 4 + 79 = 93 bytes.
        put32(200);
        put32(93);
        const uint8_t name[79] = {};
        vyrDevWrite(d, name, sizeof name);
        // The eight bytes from here describe the picture and come before the metafile header,
        // which therefore starts at byte 101.
        put16(8);
        put16(w);
        put16(h);
        put16(0x130E);
    } else {
        // The first two words are the signature of a placeable metafile, low word first; then come
        // a handle, the bounding box, the units per inch and a reserved pair.
        const uint16_t words[10] = {0xCDD7, 0x9AC6, 0, word(x), word(y), word(x + w + 4), word(y + h + 4),
                                    kWorldUnitsPerInch, 0, 0};
        // The checksum is the exclusive or of the ten words before it.
        uint16_t sum = 0;
        for (uint16_t v : words) {
            put16(v);
            sum ^= v;
        }
        put16(sum);
    }
    s->type = 1;
    s->headerSize = 9;
    s->version = 0x0300;
    // Starts at the header's own 9 words. From here on a value other than 0 also shows that the
    // header has been written.
    s->fileSize = 9;
    s->objectCount = 0;
    s->largestRecord = 0;
    s->parameterCount = 0;
    put16(s->type);
    put16(s->headerSize);
    put16(s->version);
    put32(static_cast<uint32_t>(s->fileSize));
    put16(s->objectCount);
    put32(static_cast<uint32_t>(s->largestRecord));
    put16(s->parameterCount);
}

}  // namespace

// The table starts zeroed, so entries not set here stay null. The polyline entry doubles as the
// mark by which stateOf knows its contexts.
const VyrDriver vyrWmfDriver = [] {
    VyrDriver d{};
    d.version = 1;
    d.maxLineWidth = 12;
    d.wideLines = 1;
    d.wideDashedLines = 0;
    d.lineEnds = 1;
    d.unusedWord = 1;
    d.gradientFill = 0;
    d.hatchFill = 1;
    d.close = closeSlot;
    d.fillPath = fillPathSlot;
    d.strokePath = strokePathSlot;
    d.polyline = polylineSlot;
    d.polygon = polygonSlot;
    d.box = boxSlot;
    d.roundBox = roundBoxSlot;
    d.fillRoundBox = fillRoundBoxSlot;
    d.arcPie = arcPieSlot;
    d.drawText = drawTextSlot;
    d.textAdvances = textAdvancesSlot;
    return d;
}();

// Needs a context with no driver attached. Returns 1 on success; on failure it undoes its steps,
// so the context is free again. The file stays empty until vyrWmfBegin.
int16_t vyrWmfOpen(VyrVgc *vgc, const char *path, int16_t kind) {
    if (!vgc || !path || vgc->driver || vgc->driverState) return 0;
    auto *state = static_cast<VyrWmfState *>(vyrDevAttach(vgc, vyrWmfDriver, sizeof(VyrWmfState)));
    if (!state) {
        vyrAlertBeep(kAlertOutOfMemory);
        return 0;
    }
    VyrDriver *driver = vgc->driver;
    if (!vyrFileCreate(&driver->outFile, path)) {
        vyrDevDetach(vgc);
        vyrAlert(kAlertCannotOpen, 1, path);
        return 0;
    }
    // Any kind other than the clipboard one is treated as placeable.
    state->kind = kind == kVyrWmfClipboard ? kVyrWmfClipboard : kVyrWmfPlaceable;
    state->params = static_cast<uint16_t *>(vyrMalloc(kVyrWmfMaxParams * static_cast<int32_t>(sizeof(uint16_t))));
    if (!state->params) {
        vyrFileClose(&driver->outFile);
        // The file was just created and is empty, so it is removed and not left behind.
        vyrFileDelete(path);
        release(vgc, state);
        vyrAlertBeep(kAlertOutOfMemory);
        return 0;
    }
    return 1;
}

int16_t vyrWmfBegin(VyrVgc *vgc, int16_t x, int16_t y, int16_t w, int16_t h) {
    VyrWmfState *s = stateOf(vgc);
    // The header is written once, at the start of the file.
    if (!s || s->fileSize != 0) return 0;
    writeBegin(vgc, s, x, y, w, h);
    record1(vgc, s, kFnSetMapMode, 8);
    // The window is what maps coordinates to the picture under mapping mode 8, in which both axes
    // scale freely.
    record2(vgc, s, kFnSetWindowOrg, y, x);
    record2(vgc, s, kFnSetWindowExt, h + 1, w + 1);

    // Comes before penSync, which reads the line width for the device from the context.
    vyrVgcLineSetup(vgc);
    penSync(vgc, s);
    brushSync(vgc, s);
    fontSync(vgc, s);
    // A player puts each new object in its lowest free slot, so the first three calls must stay in
    // this order to become the standing objects 0, 1 and 2. The next three fill the rest of the
    // table, so that a later delete leaves exactly one slot for the create after it.
    createBrush(vgc, s, kBrushHollow, 0, 0);
    createPen(vgc, s, 5, 0, 0);
    createFont(vgc, s);
    createPen(vgc, s, s->penStyle, s->penWidth, s->penColour);
    createBrush(vgc, s, s->brushStyle, s->brushColour, s->brushHatch);
    createFont(vgc, s);
    selectObject(vgc, s, kObjHollowBrush);
    selectObject(vgc, s, kObjNullPen);
    selectObject(vgc, s, kObjStandingFont);

    // Copy the pen's colour, fill by the alternate rule, leave the background of text transparent,
    // and place text by its baseline.
    record1(vgc, s, kFnSetRop2, 13);
    record1(vgc, s, kFnSetPolyFillMode, 1);
    record1(vgc, s, kFnSetBkMode, 1);
    record1(vgc, s, kFnSetTextAlign, 24);
    // Forces the first stroke, fill or text to delete and remake its object in its own slot before
    // selecting it, whatever that slot holds now.
    s->penChanged = s->brushChanged = s->fontChanged = s->textColourChanged = 1;
    // No pen has this number, so the first pen selection is always written.
    s->penSelected = 0;
    return failed(vgc) ? 0 : 1;
}

// Returns the result of closing the file, and 0 for a context of another driver. Whatever the
// outcome, the driver is detached, so the context cannot be drawn on through it afterwards.
int16_t vyrWmfClose(VyrVgc *vgc, const char *path) {
    VyrWmfState *s = stateOf(vgc);
    if (!s) return 0;
    VyrDriver *d = vgc->driver;
    // A file whose header was never written is no metafile.
    if (s->fileSize == 0) vyrDevFail(d);
    // The end record counts towards the file size and so must be written before the sizes are
    // patched.
    startRecord(s, kFnEof);
    endRecord(vgc, s);
    if (!failed(vgc)) {
        s->objectCount = kObjectCount;
        // A patch written anywhere but its place would spoil the file.
        auto seek = [d](int32_t at) {
            if (!vyrFileSeek(&d->outFile, 0, at)) vyrDevFail(d);
        };
        if (s->kind == kVyrWmfClipboard) {
            seek(6);
            // The size in bytes: two for each word of the metafile plus the 8 bytes that describe
            // the picture.
            vyrDevWriteLong(d, static_cast<uint32_t>(s->fileSize) * 2 + 8);
        }
        // The file size lies 6 bytes into the metafile header, which starts at byte 101 in a
        // clipboard file and at 22 after a placeable header. The object count and largest record
        // follow it directly, so one seek serves all three.
        seek(s->kind == kVyrWmfClipboard ? 107 : 28);
        vyrDevWriteLong(d, static_cast<uint32_t>(s->fileSize));
        vyrDevWriteWord(d, word(s->objectCount));
        vyrDevWriteLong(d, static_cast<uint32_t>(s->largestRecord));
    }
    const int ok = vyrDevCloseReport(d, path, false);
    release(vgc, s);
    return static_cast<int16_t>(ok);
}
