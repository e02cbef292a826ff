/*
 * Writes what is drawn on a context as lines of Illustrator-style PostScript. Each drawing slot of
 * the driver record finds its state through stateOf, writes colour and line style, then the path
 * or text operators, all by way of put. The driver remembers a failed write, so a slot simply
 * stops early and the failure comes out in the results of vyrAiBegin and closeSlot. The variant
 * stored by vyrAiOpen decides how paths are grouped and how text is shown.
 */
#include "layer/graphics/vyrai.h"
#include "layer/graphics/vyrfmt.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "layer/core/vyralert.h"
#include "layer/core/vyrfile.h"
#include "layer/core/vyrpath.h"
#include "layer/graphics/vyrdevfile.h"
#include "layer/graphics/vyrfont.h"

namespace {

constexpr int kTextMax = 511;

// Indexed by VyrAiState::dashIndex, which takeLine keeps within 0 to 6; the first and last entries
// are both solid.
const char *const kDashes[7] = {"[] 0", "[6 1] 0", "[2 2] 0", "[5 1 1 1] 0", "[4 2] 0", "[4 1 1 1 1 1] 0", "[] 0"};

int16_t closeSlot(VyrVgc *vgc);
void fillPathSlot(VyrVgc *vgc, int16_t n, const uint8_t *flags, const VyrPoint *points);
void strokePathSlot(VyrVgc *vgc, int16_t n, const uint8_t *flags, const VyrPoint *points);
void polylineSlot(VyrVgc *vgc, int16_t n, const VyrPoint *points);
void polygonSlot(VyrVgc *vgc, int16_t n, const VyrPoint *points, int16_t zero);
void boxSlot(VyrVgc *vgc, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void textAdvancesSlot(VyrVgc *vgc, int16_t x, int16_t y, const char *text, const int16_t *offsets);

// Slots not set here stay null from the value initialisation. The close slot also serves as the
// mark by which stateOf knows this device.
VyrDriver makeRecord() {
    VyrDriver d{};
    d.version = 1;
    d.maxLineWidth = 1;
    d.wideLines = 1;
    d.wideDashedLines = 1;
    d.close = closeSlot;
    d.fillPath = fillPathSlot;
    d.strokePath = strokePathSlot;
    d.polyline = polylineSlot;
    d.polygon = polygonSlot;
    d.box = boxSlot;
    d.textAdvances = textAdvancesSlot;
    return d;
}

// Device units are tenths of a point: 725 stands for 72.5.
std::string pt(int16_t v) { return vyrFixedText(v / 10.0, 2); }

// Compares the close slot and not the record's address, because a context holds its own copy of
// the record. Null for a context of another device, so callers must test it.
VyrAiState *stateOf(VyrVgc *vgc) {
    if (!vgc || !vgc->driver || vgc->driver->close != closeSlot) return nullptr;
    return static_cast<VyrAiState *>(vgc->driverState);
}

bool failed(const VyrVgc *vgc) { return vyrDevFailed(vgc->driver); }

// One line and its line end; nothing once a write has failed. False when
// the line was not written.
bool put(VyrVgc *vgc, std::string line) {
    line += "\r\n";
    return vyrDevWriteStr(vgc->driver, line.c_str()) != 0;
}

// Equal components give one grey level, 0 black to 1 white. Others are written as cyan, magenta,
// yellow and a black of 0, each the complement of its component: 255, 0, 0 becomes 0, 1, 1, 0.
// Capital operators set the stroke colour, small ones the fill colour.
std::string colour(const VyrRgb4 &c, bool stroke) {
    if (c.red == c.green && c.green == c.blue) return vyrFixedText(c.red / 255.0, 3) + (stroke ? " G" : " g");
    return vyrFixedText((255 - c.red) / 255.0, 3) + " " + vyrFixedText((255 - c.green) / 255.0, 3) + " " +
           vyrFixedText((255 - c.blue) / 255.0, 3) + " " + vyrFixedText(0.0, 3) + (stroke ? " K" : " k");
}

// Copies the line style into the state, where strokeAttributes reads it, so it must run first. The
// clamp keeps the index inside kDashes: type 0 gives 0, type 3 gives 2, type 9 gives 6.
void takeLine(VyrVgc *vgc, VyrAiState *s) {
    int32_t dash = vgc->line.type - 1;
    if (dash < 0) dash = 0;
    if (dash > 6) dash = 6;
    s->dashIndex = static_cast<int16_t>(dash);
    s->lineWidth = vgc->deviceLineWidth;
    s->startEnd = vgc->line.startEnd;
    s->finishEnd = vgc->line.endEnd;
}

// One cap operator covers both ends of a line, so a round end at either side makes both round. The
// chain stops at the first line that cannot be written.
bool strokeAttributes(VyrVgc *vgc, const VyrAiState *s) {
    return put(vgc, colour(vgc->line.rgb, true)) && put(vgc, vyrFixedText(s->lineWidth / 10.0, 2) + " w") &&
           put(vgc, s->startEnd == 2 || s->finishEnd == 2 ? "1 J" : "0 J") &&
           put(vgc, std::string(kDashes[s->dashIndex]) + " d") && put(vgc, "%%Note:");
}

bool fillAttributes(VyrVgc *vgc) { return put(vgc, colour(vgc->fill.rgb, false)) && put(vgc, "%%Note:"); }

bool pointLine(VyrVgc *vgc, const VyrPoint &p, const char *op) { return put(vgc, pt(p.x) + " " + pt(p.y) + " " + op); }

// Reads three points, two control points and the end point; startsCurve has made sure that they
// exist.
bool curveLine(VyrVgc *vgc, const VyrPoint *p) {
    return put(vgc, pt(p[0].x) + " " + pt(p[0].y) + " " + pt(p[1].x) + " " + pt(p[1].y) + " " + pt(p[2].x) + " " +
                        pt(p[2].y) + " c");
}

// Bit 0 starts a curve only when its control points and end point follow.
bool startsCurve(int16_t n, const uint8_t *flags, int i) { return (flags[i] & kVyrPathBezier) && i + 3 < n; }

bool samePoint(const VyrPoint &a, const VyrPoint &b) { return a.x == b.x && a.y == b.y; }

// With variant 0 the attributes and the paint operator are written once, around all subpaths.
// Otherwise the path stands between "*u" and "*U", and each subpath has its own attributes, "m"
// and paint operator; a move flag then first paints the subpath before it.
void writePath(VyrVgc *vgc, int16_t n, const uint8_t *flags, const VyrPoint *pts, bool stroke) {
    VyrAiState *s = stateOf(vgc);
    if (!s || n <= 0 || !flags || !pts) return;
    if (stroke) takeLine(vgc, s);
    auto attributes = [&] { return stroke ? strokeAttributes(vgc, s) : fillAttributes(vgc); };
    const char *end = stroke ? "S" : "F";
    const bool compound = s->variant != 0;
    if (compound) {
        if (!put(vgc, "*u")) return;
    } else if (!attributes() || !pointLine(vgc, pts[0], "m")) {
        return;
    }
    // The end of what has been written so far, against which the start of a curve is compared.
    VyrPoint current = pts[0];
    for (int i = 0; i < n;) {
        const bool curve = startsCurve(n, flags, i);
        bool ok = true;
        if (compound) {
            if (i == 0 || (flags[i] & kVyrPathMove))
                ok = (i == 0 || put(vgc, end)) && attributes() && pointLine(vgc, pts[i], "m");
            else
                ok = pointLine(vgc, pts[i], "L");
        } else if (flags[i] & kVyrPathMove) {
            ok = pointLine(vgc, pts[i], "m");
        } else if (!curve || !samePoint(pts[i], current)) {
            // A curve is drawn from the current point: the straight piece up
            // to its start would be lost without a line to it.
            ok = pointLine(vgc, pts[i], "L");
        }
        if (!ok) return;
        current = pts[i];
        ++i;
        // Point i, just written or already current, is the start of the curve; the next three are
        // consumed here and their flags are not looked at. A curve at index 0 uses points 0 to 3,
        // and the loop goes on at 4. If point 4 repeats point 3 and starts another curve, variant
        // 0 writes no line between them.
        if (curve) {
            if (!curveLine(vgc, pts + i)) return;
            current = pts[i + 2];
            i += 2;
        }
    }
    // Paints the last subpath, which no later move flag has ended.
    if (!put(vgc, end)) return;
    if (compound) put(vgc, "*U");
}

void fillPathSlot(VyrVgc *vgc, int16_t n, const uint8_t *flags, const VyrPoint *points) {
    writePath(vgc, n, flags, points, false);
}

void strokePathSlot(VyrVgc *vgc, int16_t n, const uint8_t *flags, const VyrPoint *points) {
    writePath(vgc, n, flags, points, true);
}

void polylineSlot(VyrVgc *vgc, int16_t n, const VyrPoint *pts) {
    VyrAiState *s = stateOf(vgc);
    if (!s || n < 2 || !pts) return;
    takeLine(vgc, s);
    if (!strokeAttributes(vgc, s) || !pointLine(vgc, pts[0], "m")) return;
    for (int i = 1; i < n; ++i)
        if (!pointLine(vgc, pts[i], "L")) return;
    put(vgc, "S");
}

// Fills only, and adds no line back to the first point; boxSlot repeats its first corner itself.
void polygonSlot(VyrVgc *vgc, int16_t n, const VyrPoint *pts, int16_t) {
    if (!stateOf(vgc) || n < 2 || !pts) return;
    if (!fillAttributes(vgc) || !pointLine(vgc, pts[0], "m")) return;
    for (int i = 1; i < n; ++i)
        if (!pointLine(vgc, pts[i], "L")) return;
    put(vgc, "F");
}

void boxSlot(VyrVgc *vgc, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    const VyrPoint corners[5] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}};
    polygonSlot(vgc, 5, corners, 0);
}

// A PostScript string body: parentheses and the upper half as octal escapes,
// control codes as blanks, so that nothing in the text can end the string.
std::string escaped(const std::string &text) {
    std::string out;
    for (const char ch : text) {
        const auto c = static_cast<uint8_t>(ch);
        if (c == '(') {
            out += "\\050";
        } else if (c == ')') {
            out += "\\051";
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c >= 128) {
            // Three octal digits, so that a digit following in the text is not taken into the
            // escape: 228 becomes \344.
            out += '\\';
            out += static_cast<char>('0' + (c >> 6));
            out += static_cast<char>('0' + ((c >> 3) & 7));
            out += static_cast<char>('0' + (c & 7));
        } else if (c < 32) {
            out += ' ';
        } else {
            out += ch;
        }
    }
    return out;
}

// "_" and the face, every character that would end a PostScript name made a dash.
std::string fontName(int16_t font) {
    // A font that cannot be looked up leaves the bare "_". Otherwise "Times New Roman" becomes
    // "_Times-New-Roman".
    VyrFontEntry e{};
    std::string name = "_";
    if (vyrFontGet(vyrFontResolve(font), &e) != 0) return name;
    // Ends the name inside its array, as the loop below runs up to the zero byte.
    e.faceName[kVyrFontNameMax - 1] = 0;
    for (const char *p = e.faceName; *p; ++p) {
        const auto c = static_cast<uint8_t>(*p);
        const bool delimiter = c <= ' ' || c >= 127 || std::strchr("()<>[]{}/%", c);
        name += delimiter ? '-' : *p;
    }
    return name;
}

// The offsets are not used: the run is placed as a whole by one matrix. Empty text and a single
// blank write nothing.
void textAdvancesSlot(VyrVgc *vgc, int16_t x, int16_t y, const char *text, const int16_t *) {
    VyrAiState *s = stateOf(vgc);
    if (!s || !text || !text[0] || std::strcmp(text, " ") == 0) return;
    // The code page conversion works in place, so it gets a copy, cut to kTextMax bytes. It must
    // come before escaping, which turns the converted bytes into octal; text in the symbol font
    // keeps its codes.
    const size_t length = strnlen(text, kTextMax);
    char copy[kTextMax + 1];
    std::memcpy(copy, text, length);
    copy[length] = 0;
    if (vgc->text.font != vyrSymbolFontIndex()) vyrToPmCodepage(copy);

    const std::string size = vyrFixedText(vgc->text.size, 2);
    // The remainder keeps the sign of the angle, so negative ones are raised by a full turn: -900,
    // in tenths of a degree, becomes 2700.
    int32_t angle = vgc->text.angle % 3600;
    if (angle < 0) angle += 3600;
    const double a = vyrDegToRad(angle / 10.0);
    const double c = std::cos(a), sn = std::sin(a);
    const std::string body = escaped(copy);
    const std::string font = "/" + fontName(vgc->text.font) + " " + size + " " + size + " 0 0 z";
    // A rotation matrix followed by the position in points; an angle of 900 gives 0 1 -1 0.
    const std::string placement = "[" + vyrFixedText(c, 2) + " " + vyrFixedText(sn, 2) + " " + vyrFixedText(-sn, 2) + " " + vyrFixedText(c, 2) +
                                  " " + pt(x) + " " + pt(y) + "]e";
    if (!put(vgc, colour(vgc->text.rgb, false)) || !put(vgc, font) || !put(vgc, placement)) return;
    const std::string show = s->variant == 0 ? std::to_string(body.size()) + " (" + body + ")t" : "(" + body + ")t";
    if (put(vgc, show)) put(vgc, "T");
}

int16_t closeSlot(VyrVgc *vgc) {
    VyrAiState *s = stateOf(vgc);
    if (!s) return 0;
    // The result can be ignored: a failure stays recorded in the driver, and vyrDevCloseReport
    // takes it from there.
    put(vgc, "%%Trailer");
    const int ok = vyrDevCloseReport(vgc->driver, s->fileName, true);
    // Comes last, because the report still needs the driver and the file name held in the state.
    vyrDevDetach(vgc);
    return static_cast<int16_t>(ok);
}

}  // namespace

const VyrDriver vyrAiDriver = makeRecord();

int16_t vyrAiOpen(VyrVgc *vgc, const char *path, int16_t variant) {
    // A name that the state cannot hold whole could not be deleted after a
    // failed write, so no file is made for it.
    if (!vgc || !path || vgc->driver || vgc->driverState || strnlen(path, kVyrPathMax) >= kVyrPathMax) return 0;
    auto *state = static_cast<VyrAiState *>(vyrDevCreate(vgc, vyrAiDriver, sizeof(VyrAiState), path));
    if (!state) return 0;
    // The length was checked above, so the name fits with its zero byte.
    std::memcpy(state->fileName, path, std::strlen(path) + 1);
    state->variant = variant;
    return 1;
}

int16_t vyrAiBegin(VyrVgc *vgc, const VyrBox *box, int32_t, const char *title) {
    VyrAiState *s = stateOf(vgc);
    if (!s) return 0;
    s->lineWidth = 1;
    s->dashIndex = 0;
    s->startEnd = s->finishEnd = 0;
    // A line end or other control code in the title would end the comment
    // and start PostScript of its own.
    std::string t = title ? title : "";
    for (char &c : t)
        if (static_cast<uint8_t>(c) < 32 || c == 127) c = ' ';
    bool ok = put(vgc, "%!PS-Adobe-2.0 EPSF-1.2") && put(vgc, "%%Creator: Adobe Illustrator");
    // A box of four zeros counts as none, and the line is left out.
    if (ok && box && (box->x1 || box->y1 || box->x2 || box->y2))
        ok = put(vgc, "%%BoundingBox: " + pt(box->x1) + " " + pt(box->y1) + " " + pt(box->x2) + " " + pt(box->y2));
    if (ok) ok = put(vgc, "%%Title: " + t);
    for (const char *line : {"%%Pages: 1", "%%EndComments", "%%EndProlog", "%%BeginSetup", "%%EndSetup"})
        if (ok) ok = put(vgc, line);
    // Asks the driver's error flag, the same one that makes later writes do nothing.
    return failed(vgc) ? 0 : 1;
}
