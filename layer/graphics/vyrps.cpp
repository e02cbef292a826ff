#include "layer/graphics/vyrps.h"

#include <charconv>
#include <cmath>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "layer/core/vyralert.h"
#include "layer/core/vyrapp.h"
#include "layer/core/vyrmem.h"
#include "platform/pf_system.h"
#include "layer/graphics/vyrdevfile.h"
#include "layer/graphics/vyrmarker.h"

namespace {

constexpr uint32_t kEpsMagic = 0xC5D0D3C6;
constexpr int32_t kEpsHeaderSize = 30;

std::string g_startDirectory;

VyrPsState *stateOf(VyrVgc *vgc) {
    return vgc && vgc->driver && vgc->driverState ? static_cast<VyrPsState *>(vgc->driverState) : nullptr;
}

void fail(VyrVgc *vgc, int16_t how) { vyrDevFail(vgc->driver, how); }

// While a symbol's procedure is made, what its drawing does is taken down
// here instead of written: each fill or stroke with its points (device
// offsets from the symbol's centre), and what it paints with.
struct MarkOp {
    bool stroke = false;
    bool flagged = false;  // a path of flags (m, l and c); else a polyline's points
    std::vector<VyrPoint> points;
    std::vector<uint8_t> flags;
    VyrRgb colour{};
    int16_t lineWidth = 0;
    bool roundStart = false, roundEnd = false;  // a polyline's round ends
};
struct MarkRecord {
    std::vector<MarkOp> ops;
    bool unsound = false;  // something a procedure does not repeat as it was
};
thread_local MarkRecord *g_marking = nullptr;

void takeDown(bool stroke, int16_t n, const uint8_t *flags, const VyrPoint *points, VyrRgb colour, int16_t width) {
    MarkOp op;
    op.stroke = stroke;
    op.flagged = flags != nullptr;
    op.points.assign(points, points + n);
    if (flags) op.flags.assign(flags, flags + n);
    op.colour = colour;
    op.lineWidth = width;
    g_marking->ops.push_back(std::move(op));
}

// Hands the gathered lines to the file; after a failed write nothing more.
void flush(VyrVgc *vgc) {
    auto *s = static_cast<VyrPsState *>(vgc->driverState);
    if (s->pending > 0) vyrDevWrite(vgc->driver, s->buffer, s->pending);
    s->pending = 0;
}

// Every line of output goes through here: nothing is written once a write
// has failed.
void put(VyrVgc *vgc, std::string_view text) {
    auto *s = static_cast<VyrPsState *>(vgc->driverState);
    if (vyrDevFailed(vgc->driver)) return;
    if (s->pending + text.size() > sizeof s->buffer) flush(vgc);
    if (text.size() > sizeof s->buffer) {
        vyrDevWrite(vgc->driver, text.data(), static_cast<int32_t>(text.size()));
        return;
    }
    std::memcpy(s->buffer + s->pending, text.data(), text.size());
    s->pending += static_cast<int32_t>(text.size());
}

// Fixed-point numbers in the C locale whatever the user's.
std::string num(double value, int decimals) {
    char buffer[48];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return std::string(buffer, r.ptr);
}

std::string coord(int16_t deviceUnits) { return num(deviceUnits / 10.0, 1); }

std::string point(const VyrPoint &p) { return coord(p.x) + " " + coord(p.y); }

std::string colour(VyrRgb c) {
    if (c.red == c.green && c.green == c.blue) return num(c.red / 255.0, 3);
    return num(c.red / 255.0, 3) + " " + num(c.green / 255.0, 3) + " " + num(c.blue / 255.0, 3);
}

bool isGray(VyrRgb c) { return c.red == c.green && c.green == c.blue; }

VyrRgb rgbOf(const VyrRgb4 &c) { return VyrRgb{c.red, c.green, c.blue}; }

// A comment line must stay one line: control characters become blanks.
std::string oneLine(const char *text) {
    std::string s(text ? text : "");
    for (char &c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return s;
}

void lineState(VyrVgc *vgc, VyrPsState *s) {
    s->lineColour = rgbOf(vgc->line.rgb);
    int16_t style = static_cast<int16_t>(vgc->line.type - 1);
    if (style < 0) style = 0;
    if (style > 6) style = 6;
    s->lineStyle = style;
    s->lineWidth = vgc->deviceLineWidth;
    s->startEnd = vgc->line.startEnd;
    s->endEnd = vgc->line.endEnd;
}

void stroke(VyrVgc *vgc, VyrPsState *s, double dashesDone = 0) {
    s->markerColourSet = 0;
    const std::string goOn = dashesDone > 0 ? " " + num(dashesDone, 2) + " lp" : "";
    put(vgc, "ls" + std::to_string(s->lineStyle + 1) + goOn + " " + coord(s->lineWidth) + " " +
                 colour(s->lineColour) + (isGray(s->lineColour) ? " pg\r\n" : " pc\r\n"));
}

bool sameColour(VyrRgb a, VyrRgb b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }

// How far along the line a dashed polyline's dashes start: where the last
// one ended when this one goes on from its end in the same line, else 0.
// Remembers where this one ends.
double dashesGoOn(VyrPsState *s, int16_t n, const VyrPoint *points) {
    const bool goesOn = s->lineStyle > 0 && s->dashStyle == s->lineStyle && s->dashWidth == s->lineWidth &&
                        sameColour(s->dashColour, s->lineColour) && s->dashEnd.x == points[0].x &&
                        s->dashEnd.y == points[0].y;
    const double done = goesOn ? s->dashDone : 0;
    double length = 0;
    for (int i = 1; i < n; ++i)
        length += std::hypot(double(points[i].x) - points[i - 1].x, double(points[i].y) - points[i - 1].y) / 10.0;
    s->dashEnd = points[n - 1];
    s->dashStyle = s->lineStyle;
    s->dashWidth = s->lineWidth;
    s->dashColour = s->lineColour;
    s->dashDone = done + length;
    return done;
}

void fill(VyrVgc *vgc, VyrPsState *s) {
    s->markerColourSet = 0;
    s->fillColour = rgbOf(vgc->fill.rgb);
    put(vgc, colour(s->fillColour) + (isGray(s->fillColour) ? " fg\r\n" : " fc\r\n"));
}

// A coordinate in points with its one decimal, written straight from the
// device units (tenths of a point): as num(units / 10.0, 1) writes it, without
// a string of its own per number, paths being most of a picture's bytes.
void appendCoord(std::string &out, int16_t deviceUnits) {
    int32_t v = deviceUnits;
    if (v < 0) {
        out += '-';
        v = -v;
    }
    char digits[16];
    const auto r = std::to_chars(digits, digits + sizeof digits, v / 10);
    out.append(digits, r.ptr);
    out += '.';
    out += static_cast<char>('0' + v % 10);
}

void appendPoint(std::string &out, const VyrPoint &p) {
    appendCoord(out, p.x);
    out += ' ';
    appendCoord(out, p.y);
}

// One line of a path: its points and its operator.
void putPathLine(VyrVgc *vgc, std::initializer_list<VyrPoint> points, const char *op) {
    thread_local std::string line;
    line.clear();
    for (const VyrPoint &p : points) {
        if (!line.empty()) line += ' ';
        appendPoint(line, p);
    }
    line += op;
    put(vgc, line);
}

// Bit 1 of a point's flag moves, bit 0 starts a curve through the next three
// points, whose end is then the next vertex. A curve the points do not
// complete is taken as a plain vertex.
void path(VyrVgc *vgc, int16_t n, const uint8_t *flags, const VyrPoint *points) {
    putPathLine(vgc, {points[0]}, " m\r\n");
    int i = 0;
    while (i < n) {
        const uint8_t f = flags ? flags[i] : 0;
        putPathLine(vgc, {points[i]}, (f & kVyrPathMove) ? " m\r\n" : " l\r\n");
        if ((f & kVyrPathBezier) && i + 3 < n) {
            putPathLine(vgc, {points[i + 1], points[i + 2], points[i + 3]}, " c\r\n");
            i += 3;
        } else {
            ++i;
        }
    }
}

void polylinePath(VyrVgc *vgc, int16_t n, const VyrPoint *points) {
    putPathLine(vgc, {points[0]}, " m\r\n");
    for (int i = 1; i < n; ++i) putPathLine(vgc, {points[i]}, " l\r\n");
}

std::string escaped(const char *text) {
    std::string out;
    for (const char *p = text; *p; ++p) {
        const auto b = static_cast<unsigned char>(*p);
        if (b == '(') out += "\\050";
        else if (b == ')') out += "\\051";
        else if (b == '\\') out += "\\\\";
        else if (b >= 0x80) {
            const char octal[] = {'\\', static_cast<char>('0' + (b >> 6)), static_cast<char>('0' + (b >> 3 & 7)),
                                  static_cast<char>('0' + (b & 7))};
            out.append(octal, sizeof octal);
        } else if (b < 0x20) out += ' ';
        else out += static_cast<char>(b);
    }
    return out;
}

// The position of a font of the layer's list among the used fonts, or -1.
int usedFontPosition(VyrPsState *s, int16_t font) {
    for (int32_t i = 0; i < s->usedFonts.count; ++i)
        if (static_cast<VyrPsUsedFont *>(vyrArrayAt(&s->usedFonts, i))->font == font) return i;
    return -1;
}

VyrPsUsedFont *usedFont(VyrPsState *s, int32_t i) { return static_cast<VyrPsUsedFont *>(vyrArrayAt(&s->usedFonts, i)); }

const VyrPsFontFile *fontFileOf(const char *fullName) {
    VyrArray *files = vyrPsFontFiles();
    for (int32_t i = 0; i < files->count; ++i) {
        const auto *f = static_cast<const VyrPsFontFile *>(vyrArrayAt(files, i));
        if (std::strcmp(f->fullName, fullName) == 0) return f;
    }
    return nullptr;
}

bool embedded(const VyrPsState *s, const VyrPsUsedFont *f) {
    return !f->resident && s->embedFonts && fontFileOf(f->pmName);
}

// One group of font comments; nothing when no font belongs to it.
template <typename Pred>
void fontComment(VyrVgc *vgc, VyrPsState *s, const char *keyword, Pred belongs) {
    bool first = true;
    for (int32_t i = 0; i < s->usedFonts.count; ++i) {
        const VyrPsUsedFont *f = usedFont(s, i);
        if (!belongs(f)) continue;
        put(vgc, first ? std::string("%%") + keyword + ": " + f->postScriptName + "\r\n"
                       : std::string("%%+ ") + f->postScriptName + "\r\n");
        first = false;
    }
}

void freeOutput(VyrVgc *vgc) {
    auto *s = static_cast<VyrPsState *>(vgc->driverState);
    if (s) vyrArrayFree(&s->usedFonts);
    vyrFree(s);
    vyrFree(vgc->driver);
    vgc->driverState = nullptr;
    vgc->driver = nullptr;
}

// Slots.

int16_t psClose(VyrVgc *vgc) {
    VyrPsState *s = stateOf(vgc);
    if (!s) return 1;
    VyrDriver *d = vgc->driver;
    if (!s->encapsulated && s->copies > 1) {
        put(vgc, "/#copies " + std::to_string(s->copies) + " def\r\n");
        put(vgc, "showpage\r\n/#copies 1 def\r\n%%Trailer\r\n");
    } else {
        put(vgc, "showpage\r\n%%Trailer\r\n");
    }
    flush(vgc);
    if (s->hasPreview && !vyrDevFailed(d)) {
        const int32_t end = vyrFileTell(&d->outFile);
        if (end < s->postScriptStart || !vyrFileSeek(&d->outFile, 0, 8)) fail(vgc, kVyrDevWriteFailed);
        vyrDevWriteLong(d, static_cast<uint32_t>(end - s->postScriptStart));
    }
    const int ok = vyrDevCloseReport(d, s->title, true);
    freeOutput(vgc);
    return static_cast<int16_t>(ok);
}

void psDefineFont(VyrVgc *vgc, int16_t font, const char *faceName) {
    VyrPsState *s = stateOf(vgc);
    // A font defined after the numbering would move the numbers already written.
    if (!s || !faceName || s->begun || usedFontPosition(s, font) >= 0) return;
    VyrPsUsedFont f{};
    f.font = font;
    std::string pm(faceName);
    for (char &c : pm)
        if (c == ' ' || c == '\t') c = '-';
    const size_t n = pm.size() < kVyrPsNameMax - 1 ? pm.size() : kVyrPsNameMax - 1;
    std::memcpy(f.pmName, pm.data(), n);
    vyrPsFontLookup(f.pmName, f.postScriptName, &f.resident);
    if (!vyrArrayInsert(&s->usedFonts, 0, &f)) {
        fail(vgc, kVyrDevFailureShown);
        vyrAlertBeep(kAlertOutOfMemory);
    }
}

void psClipPath(VyrVgc *vgc, int16_t n, const uint8_t *flags, const VyrPoint *points) {
    VyrPsState *s = stateOf(vgc);
    if (!s) return;
    if (g_marking) {
        g_marking->unsound = true;
        return;
    }
    s->markerColourSet = 0;  // a grestore brings back the colour of its gsave
    if (n <= 0 || !points) {
        put(vgc, "grestore\r\n");
        return;
    }
    put(vgc, "gsave\r\n");
    path(vgc, n, flags, points);
    put(vgc, "clip newpath\r\n");
}

void psFillPath(VyrVgc *vgc, int16_t n, const uint8_t *flags, const VyrPoint *points) {
    VyrPsState *s = stateOf(vgc);
    if (!s || n <= 0 || !points) return;
    if (g_marking) {
        const std::vector<uint8_t> zeros(static_cast<size_t>(n), 0);
        takeDown(false, n, flags ? flags : zeros.data(), points, rgbOf(vgc->fill.rgb), 0);
        return;
    }
    path(vgc, n, flags, points);
    fill(vgc, s);
}

void psStrokePath(VyrVgc *vgc, int16_t n, const uint8_t *flags, const VyrPoint *points) {
    VyrPsState *s = stateOf(vgc);
    if (!s || n <= 0 || !points) return;
    lineState(vgc, s);
    if (g_marking) {
        const std::vector<uint8_t> zeros(static_cast<size_t>(n), 0);
        takeDown(true, n, flags ? flags : zeros.data(), points, s->lineColour, s->lineWidth);
        g_marking->unsound |= s->lineStyle != 0;
        return;
    }
    s->dashStyle = 0;  // what follows a path starts its dashes afresh
    path(vgc, n, flags, points);
    stroke(vgc, s);
}

void roundEnd(VyrVgc *vgc, const VyrPoint &p) { put(vgc, point(p) + " " + point(p) + " rnd\r\n"); }

void psPolyline(VyrVgc *vgc, int16_t n, const VyrPoint *points) {
    VyrPsState *s = stateOf(vgc);
    if (!s || n < 2 || !points) return;
    lineState(vgc, s);
    if (g_marking) {
        takeDown(true, n, nullptr, points, s->lineColour, s->lineWidth);
        g_marking->ops.back().roundStart = s->startEnd == 2;
        g_marking->ops.back().roundEnd = s->endEnd == 2;
        // Dashes that go on from the line before are not a procedure's to
        // repeat.
        g_marking->unsound |= s->lineStyle != 0;
        return;
    }
    const double done = dashesGoOn(s, n, points);
    polylinePath(vgc, n, points);
    stroke(vgc, s, done);
    if (s->startEnd == 2) roundEnd(vgc, points[0]);
    if (s->endEnd == 2) roundEnd(vgc, points[n - 1]);
}

void psPolygon(VyrVgc *vgc, int16_t n, const VyrPoint *points, int16_t) {
    VyrPsState *s = stateOf(vgc);
    if (!s || n < 2 || !points) return;
    if (g_marking) {
        takeDown(false, n, nullptr, points, rgbOf(vgc->fill.rgb), 0);
        return;
    }
    polylinePath(vgc, n, points);
    fill(vgc, s);
}

void psBox(VyrVgc *vgc, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    const VyrPoint corners[5] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}};
    psPolygon(vgc, 5, corners, 0);
}

void psDrawText(VyrVgc *vgc, int16_t x, int16_t y, const char *text) {
    VyrPsState *s = stateOf(vgc);
    if (!s || !text) return;
    if (g_marking) {
        g_marking->unsound = true;
        return;
    }
    s->markerColourSet = 0;
    s->textColour = rgbOf(vgc->text.rgb);
    s->fontSize = vgc->text.size;
    s->textAngle = vgc->text.angle;
    const int position = usedFontPosition(s, vgc->text.font);
    const std::string font = position >= 0 ? "font" + std::to_string(position) : "VYRDefFont";
    put(vgc, colour(s->textColour) + (isGray(s->textColour) ? " sg " : " sc ") + num(s->textAngle / 10.0, 1) + " " +
                 coord(x) + " " + coord(y) + " ts\r\n");
    put(vgc, "(" + escaped(text) + ") " + num(s->fontSize, 1) + " " + font + " t\r\n");
    put(vgc, "te\r\n");
}

// The procedure of a filled symbol: x y on the stack, each shape filled on
// its own (the star's triangles overlap) from relative moves, so that the
// page holds one short line per symbol.
std::string markerProcedure(int number, const VyrMarkerShapes &shapes) {
    std::string out = "/Mk" + std::to_string(number) + " {";
    for (int k = 0; k < shapes.count; ++k) {
        const VyrPoint *p = shapes.at[k];
        const uint8_t *f = shapes.flags[k];
        const int n = shapes.points[k];
        out += k + 1 < shapes.count ? " 2 copy moveto " : " moveto ";
        appendPoint(out, p[0]);
        out += " rmoveto";
        VyrPoint at = p[0];
        auto rel = [&out, &at](const VyrPoint &q) {
            out += ' ';
            appendPoint(out, VyrPoint{static_cast<int16_t>(q.x - at.x), static_cast<int16_t>(q.y - at.y)});
        };
        int i = 1;
        while (i < n) {
            if ((f[i - 1] & kVyrPathBezier) && i + 2 < n) {
                rel(p[i]);
                rel(p[i + 1]);
                rel(p[i + 2]);
                out += " rcurveto";
                at = p[i + 2];
                i += 3;
                continue;
            }
            // The closing side is the closepath's.
            const bool closing = i == n - 1 && p[i].x == p[0].x && p[i].y == p[0].y;
            if (!closing && (p[i].x != at.x || p[i].y != at.y)) {
                rel(p[i]);
                out += " rlineto";
                at = p[i];
            }
            ++i;
        }
        out += " closepath eofill";
    }
    out += " } bind def\r\n";
    return out;
}

// The number of the procedure drawing this symbol, written now when it is
// the first of its kind; 0 when the symbol is drawn as its shapes.
int markerProcedureFor(VyrVgc *vgc, VyrPsState *s) {
    const int16_t type = vgc->markerType, size = vgc->markerSize;
    for (int i = 0; i < s->markerProcCount; ++i) {
        const VyrPsState::MarkerProc &m = s->markerProcs[i];
        if (m.type == type && m.size == size && m.landscape == vgc->landscape) return i + 1;
    }
    if (s->markerProcCount >= kVyrPsMarkerProcs) return 0;
    VyrMarkerShapes shapes;
    if (!vyrMarkerFilledShapes(vgc, type, size, &shapes)) return 0;
    s->markerProcs[s->markerProcCount++] = {type, size, vgc->landscape};
    put(vgc, markerProcedure(s->markerProcCount, shapes));
    return s->markerProcCount;
}

// The procedure of a symbol's drawing as taken down: x y on the stack, each
// fill and stroke from relative moves along the path its slot writes, in
// the colours and line it was drawn in, round ends at their points from
// x y, so that the picture is the one its shapes make and the page holds
// one short line per symbol.
std::string shapeProcedure(int number, const MarkRecord &record) {
    std::string out = "/Ms" + std::to_string(number) + " {";
    VyrPoint at{0, 0};
    auto rel = [&out, &at](const VyrPoint &q) {
        out += ' ';
        appendPoint(out, VyrPoint{static_cast<int16_t>(q.x - at.x), static_cast<int16_t>(q.y - at.y)});
    };
    auto moveTo = [&](const VyrPoint &q) {
        rel(q);
        out += " rmoveto";
        at = q;
    };
    auto lineTo = [&](const VyrPoint &q) {
        rel(q);
        out += " rlineto";
        at = q;
    };
    for (size_t k = 0; k < record.ops.size(); ++k) {
        const MarkOp &op = record.ops[k];
        const VyrPoint *p = op.points.data();
        const auto n = static_cast<int>(op.points.size());
        out += " 2 copy moveto";
        at = VyrPoint{0, 0};
        moveTo(p[0]);
        if (!op.flagged) {
            for (int i = 1; i < n; ++i) lineTo(p[i]);
        } else {
            // As path() writes it: every point after the first move again,
            // and curves through the three that follow a flagged one.
            int i = 0;
            while (i < n) {
                if (op.flags[i] & kVyrPathMove) moveTo(p[i]);
                else lineTo(p[i]);
                if ((op.flags[i] & kVyrPathBezier) && i + 3 < n) {
                    rel(p[i + 1]);
                    rel(p[i + 2]);
                    rel(p[i + 3]);
                    out += " rcurveto";
                    at = p[i + 3];
                    i += 3;
                } else {
                    ++i;
                }
            }
        }
        if (op.stroke)
            out += " ls1 " + coord(op.lineWidth) + " " + colour(op.colour) + (isGray(op.colour) ? " pg" : " pc");
        else
            out += " " + colour(op.colour) + (isGray(op.colour) ? " fg" : " fc");
        auto roundEnd = [&out](const VyrPoint &q) {
            out += " 2 copy exch ";
            appendCoord(out, q.x);
            out += " add exch ";
            appendCoord(out, q.y);
            out += " add 2 copy rnd";
        };
        if (op.roundStart) roundEnd(p[0]);
        if (op.roundEnd) roundEnd(p[n - 1]);
    }
    out += " pop pop } bind def\r\n";
    return out;
}

// The look's entry among the symbols drawn by their shapes' procedures,
// made now when it is the first of its look; -1 when no more fit.
int shapeLookFor(VyrVgc *vgc, VyrPsState *s) {
    const VyrMarkerLook look = vyrMarkerLookOf(vgc);
    const int last = s->lastShapeLook;
    if (last < s->shapeLookCount && std::memcmp(&s->shapeLooks[last], &look, sizeof look) == 0) return last;
    for (int i = 0; i < s->shapeLookCount; ++i)
        if (std::memcmp(&s->shapeLooks[i], &look, sizeof look) == 0) return s->lastShapeLook = static_cast<int16_t>(i);
    if (s->shapeLookCount >= kVyrPsMarkerProcs) return -1;
    const int entry = s->shapeLookCount++;
    s->shapeLooks[entry] = look;
    s->shapeNumbers[entry] = 0;
    s->lastShapeLook = static_cast<int16_t>(entry);
    // Fills and lines the layer emulates are drawn in pieces of their own.
    if (vyrVgcFillNeedsEmulation(vgc) || vyrVgcLineNeedsEmulation(vgc)) return entry;
    MarkRecord record;
    g_marking = &record;
    const int drawn = vyrDrawMarkerAt(vgc, 0, 0);
    g_marking = nullptr;
    if (!drawn || record.unsound || record.ops.empty()) return entry;
    bool strokes = false;
    for (const MarkOp &op : record.ops) strokes |= op.stroke;
    s->shapeNumbers[entry] = ++s->shapeProcCount;
    s->shapeStrokes[entry] = strokes ? 1 : 0;
    put(vgc, shapeProcedure(s->shapeProcCount, record));
    return entry;
}

// Filled symbols of a solid fill are procedures that fill in the current
// colour; the others are procedures of their shapes' drawing; where a
// procedure would not repeat it (dashes, arrow ends, emulated fills) or the
// procedures are used up, symbols are drawn as their shapes.
void psMarker(VyrVgc *vgc, int16_t x, int16_t y) {
    VyrPsState *s = stateOf(vgc);
    if (!s) return;
    thread_local std::string line;
    line.clear();
    const bool filled = vyrMarkerDrawnFilled(vgc) && vyrMarkerFilledKind(vgc->markerType);
    const int number = filled ? markerProcedureFor(vgc, s) : 0;
    if (!filled) {
        const int entry = shapeLookFor(vgc, s);
        if (entry < 0 || s->shapeNumbers[entry] == 0) {
            vyrMarkerEmulate(vgc);
            return;
        }
        appendPoint(line, {x, y});
        line += " Ms" + std::to_string(s->shapeNumbers[entry]) + "\r\n";
        put(vgc, line);
        // What the shapes' drawing leaves behind: its colours on the page,
        // and a solid line, from which no dashes go on.
        s->markerColourSet = 0;
        if (s->shapeStrokes[entry]) {
            lineState(vgc, s);
            s->dashStyle = 0;
        }
        return;
    }
    if (number == 0) {
        vyrMarkerEmulate(vgc);
        return;
    }
    const VyrRgb c = rgbOf(vgc->fill.rgb);
    if (!s->markerColourSet || !sameColour(c, s->markerColour)) {
        line += colour(c) + (isGray(c) ? " sg\r\n" : " sc\r\n");
        s->markerColour = c;
        s->markerColourSet = 1;
    }
    appendPoint(line, {x, y});
    line += " Mk" + std::to_string(number) + "\r\n";
    put(vgc, line);
}

}  // namespace

VyrDriver vyrPsDriver = [] {
    VyrDriver d{};
    d.version = 1;
    d.maxLineWidth = 1;
    d.wideLines = 1;
    d.wideDashedLines = 1;
    d.close = psClose;
    d.defineFont = psDefineFont;
    d.clipPath = psClipPath;
    d.fillPath = psFillPath;
    d.strokePath = psStrokePath;
    d.polyline = psPolyline;
    d.polygon = psPolygon;
    d.box = psBox;
    d.drawText = psDrawText;
    d.marker = psMarker;
    return d;
}();

void vyrPsSetStartDirectory(const char *directory) { g_startDirectory = directory ? directory : ""; }

int vyrPsOpen(VyrVgc *vgc, const char *fileName, int16_t encapsulated, int16_t copies, const char *previewFile,
              int16_t embedFonts) {
    if (!vgc || !fileName) return 0;
    auto *s = static_cast<VyrPsState *>(vyrDevAttach(vgc, vyrPsDriver, sizeof(VyrPsState)));
    if (!s) {
        vyrAlertBeep(kAlertOutOfMemory);
        return 0;
    }
    VyrDriver *d = vgc->driver;
    vyrArrayInit(&s->usedFonts, sizeof(VyrPsUsedFont));

    // The name is kept whole, or the file deleted after a failure could be another.
    bool ok = std::strlen(fileName) < sizeof s->title && vyrFileCreate(&d->outFile, fileName) == 1;
    const bool created = ok;
    if (ok && previewFile) {
        uint32_t size = 0;
        VyrFile preview{};
        ok = vyrFileSize(previewFile, &size) && size <= static_cast<uint32_t>(INT32_MAX - kEpsHeaderSize) &&
             vyrFileOpen(&preview, previewFile, 'r');
        if (ok) {
            const auto start = static_cast<uint32_t>(kEpsHeaderSize) + size;
            VyrFile *f = &d->outFile;
            ok = vyrFileWriteLongBE(f, kEpsMagic) && vyrFileWriteLong(f, start) && vyrFileWriteLong(f, 0) &&
                 vyrFileWriteLong(f, 0) && vyrFileWriteLong(f, 0) && vyrFileWriteLong(f, kEpsHeaderSize) &&
                 vyrFileWriteLong(f, size) && vyrFileWriteWord(f, 0xFFFF) &&
                 (size == 0 || vyrFileCopyBytes(f, &preview, static_cast<int32_t>(size)));
            vyrFileClose(&preview);
            s->postScriptStart = static_cast<int32_t>(start);
            s->hasPreview = 1;
        }
    }
    if (!ok) {
        vyrAlert(kAlertCannotWrite, 1, fileName);
        if (created) {
            vyrFileClose(&d->outFile);
            vyrFileDelete(fileName);
        }
        vyrArrayFree(&s->usedFonts);
        vyrDevDetach(vgc);
        return 0;
    }
    s->encapsulated = encapsulated ? 1 : 0;
    s->copies = copies > 0 ? copies : 1;
    s->embedFonts = embedFonts ? 1 : 0;
    std::snprintf(s->title, sizeof s->title, "%s", fileName);
    return 1;
}

int vyrPsBegin(VyrVgc *vgc, const VyrBox *box) {
    VyrPsState *s = stateOf(vgc);
    if (!s || s->begun) return 0;
    s->begun = 1;
    if (vyrDevFailed(vgc->driver)) return 0;
    put(vgc, s->encapsulated ? "%!PS-Adobe-2.0 EPSF-2.0\r\n" : "%!PS-Adobe-2.0\r\n");
    if (s->encapsulated && box) {
        // The corners in either order give the same box.
        const int x1 = box->x1 < box->x2 ? box->x1 : box->x2, x2 = box->x1 < box->x2 ? box->x2 : box->x1;
        const int y1 = box->y1 < box->y2 ? box->y1 : box->y2, y2 = box->y1 < box->y2 ? box->y2 : box->y1;
        put(vgc, "%%BoundingBox: " + std::to_string((x1 - 9) / 10) + " " + std::to_string((y1 - 9) / 10) + " " +
                     std::to_string((x2 + 9) / 10) + " " + std::to_string((y2 + 9) / 10) + "\r\n");
    }
    put(vgc, "%%Title: " + oneLine(s->title) + "\r\n");
    put(vgc, "%%Creator: " + oneLine(vyrAppName()) + "\r\n");
    put(vgc, "%%Pages: 1\r\n");
    fontComment(vgc, s, "DocumentFonts", [](const VyrPsUsedFont *) { return true; });
    const bool embed = s->embedFonts != 0;
    fontComment(vgc, s, "DocumentNeededFonts", [embed](const VyrPsUsedFont *f) { return !embed || f->resident; });
    if (embed) fontComment(vgc, s, "DocumentSuppliedFonts", [](const VyrPsUsedFont *f) { return !f->resident; });
    put(vgc, "%%EndComments\r\n");

    const std::string folder = g_startDirectory.empty() ? pfProgramDir() : g_startDirectory;
    VyrFile prolog{};
    if (!vyrFileOpen(&prolog, (folder + "/ZELKPS.INI").c_str(), 'r')) {
        vyrAlert(kAlertNoFile, 1, "ZELKPS.INI");
        fail(vgc, kVyrDevFailureShown);
        return 0;
    }
    char chunk[121];
    while (vyrFileGets(&prolog, chunk, sizeof chunk)) put(vgc, chunk);
    vyrFileClose(&prolog);
    put(vgc, "%%EndProlog\r\n1 setlinejoin\r\n");

    for (int32_t i = 0; i < s->usedFonts.count; ++i) {
        const VyrPsUsedFont *f = usedFont(s, i);
        if (!embedded(s, f)) {
            put(vgc, std::string("%%IncludeFont: ") + f->postScriptName + "\r\n");
            continue;
        }
        put(vgc, std::string("%%BeginFont: ") + f->postScriptName + "\r\n");
        flush(vgc);
        if (!vyrDevFailed(vgc->driver)) {
            const int r = vyrPsCopyFont(&vgc->driver->outFile, fontFileOf(f->pmName)->path);
            if (r <= 0) fail(vgc, r == 0 ? kVyrDevFailureShown : kVyrDevWriteFailed);
        }
        put(vgc, "\r\n%%EndFont\r\n");
    }
    put(vgc, "%\r\n% new font encodings and definitions\r\n%\r\n");
    put(vgc, "/VYRDefFont {/Courier} bind def\r\n");
    for (int32_t i = 0; i < s->usedFonts.count; ++i) {
        const std::string name = usedFont(s, i)->postScriptName;
        put(vgc, "newencoding /_" + name + " /" + name + " RE\r\n");
        put(vgc, "/font" + std::to_string(i) + " {/_" + name + "} bind def\r\n");
    }
    s->lineWidth = 1;
    s->lineStyle = 0;
    s->startEnd = s->endEnd = 0;
    s->fontSize = 12;
    s->textAngle = 0;
    flush(vgc);
    return vyrDevFailed(vgc->driver) ? 0 : 1;
}
