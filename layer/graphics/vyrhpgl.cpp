/*
 * Turns the drawing calls of a context into text commands for a pen plotter. vyrHpglOpen attaches
 * the driver and its state, vyrHpglBegin must then set up the plotter's coordinates before
 * anything is drawn, and the close slot puts the pen away and detaches the driver. Each drawing
 * slot checks the context through stateOf, chooses pen and pattern from the context's attributes,
 * and sends its commands through put. The state holds the file name for closing and the wedge
 * flag, by which a pie silences polylines until the area ends.
 */
#include "layer/graphics/vyrhpgl.h"
#include "layer/graphics/vyrfmt.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "layer/core/vyralert.h"
#include "layer/core/vyrfile.h"
#include "layer/core/vyrpath.h"
#include "layer/graphics/vyrdevfile.h"

namespace {

constexpr const char *kEnd = "\r\n";

// Declared ahead because makeRecord takes their addresses and stateOf compares against closeSlot.
int16_t closeSlot(VyrVgc *vgc);
void beginAreaSlot(VyrVgc *vgc);
void endAreaSlot(VyrVgc *vgc);
void polylineSlot(VyrVgc *vgc, int16_t n, const VyrPoint *points);
void boxSlot(VyrVgc *vgc, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void arcPieSlot(VyrVgc *vgc, int16_t pie, int16_t cx, int16_t cy, int16_t rx, int16_t ry, int16_t start, int16_t end);
void drawTextSlot(VyrVgc *vgc, int16_t x, int16_t y, const char *text);

VyrDriver makeRecord() {
    VyrDriver d{};
    d.version = 1;
    d.maxLineWidth = 1;
    d.wideLines = 1;
    d.wideDashedLines = 1;
    d.lineEnds = 1;
    d.close = closeSlot;
    d.beginArea = beginAreaSlot;
    d.endArea = endAreaSlot;
    d.polyline = polylineSlot;
    d.box = boxSlot;
    d.arcPie = arcPieSlot;
    d.drawText = drawTextSlot;
    return d;
}

std::string num(int32_t v) { return std::to_string(v); }

std::string pair(int32_t x, int32_t y) { return num(x) + "," + num(y); }

// Recognises a context of this driver by its close slot, which also holds for a copy of the
// record. Without this test the cast could treat another driver's state as this one's.
VyrHpglState *stateOf(VyrVgc *vgc) {
    if (!vgc || !vgc->driver || vgc->driver->close != closeSlot) return nullptr;
    return static_cast<VyrHpglState *>(vgc->driverState);
}

bool failed(const VyrVgc *vgc) { return vyrDevFailed(vgc->driver); }

// Nothing once a write has failed.
void put(VyrVgc *vgc, const std::string &commands) { vyrDevWriteStr(vgc->driver, commands.c_str()); }

// Grey tones choose among pens 1 to 5 by line width, colours among 6 to 8 by their strongest
// component, at a fixed 0.3 mm. Width 12 gives 1.5 + 0.5 = 2, so pen 2 at 0.3 mm; width 20 gives
// pen 3 at 0.5 mm. On a tie red goes before green and green before blue, so yellow takes pen 6.
void selectPen(VyrVgc *vgc, const VyrRgb4 &c, int16_t width) {
    int32_t pen;
    double mm = 0.3;
    if (c.red == c.green && c.green == c.blue) {
        pen = vyrRound(width * 0.125 + 0.5);
        if (pen < 1) pen = 1;
        if (pen > 5) pen = 5;
        mm = (2 * pen - 1) / 10.0;
    } else if (c.red >= c.green && c.red >= c.blue) {
        pen = 6;
    } else if (c.green >= c.red && c.green >= c.blue) {
        pen = 7;
    } else {
        pen = 8;
    }
    put(vgc, "SP" + num(pen) + ";PT " + vyrFixedText(mm, 1) + ";" + kEnd);
}

void lineAttributes(VyrVgc *vgc) {
    selectPen(vgc, vgc->line.rgb, vgc->deviceLineWidth);
    static const int kPatterns[8] = {0, 0, 3, 1, 4, 2, 6, 0};  // by line type; 0: none
    const int16_t type = vgc->line.type;
    // Types outside the table are drawn solid, as are those with entry 0: LT without parameters
    // switches patterns off.
    const int pattern = type >= 0 && type < 8 ? kPatterns[type] : 0;
    put(vgc, pattern ? "LT " + num(pattern) + "," + vyrFixedText(1.0, 1) + ";" : std::string("LT;"));
}

// True when the figure is to be filled.
bool fillAttributes(VyrVgc *vgc) {
    const VyrRgb4 &c = vgc->fill.rgb;
    // The pen is selected even when the answer is false.
    selectPen(vgc, c, vgc->deviceLineWidth);
    if (vgc->fill.interior != 1) return false;
    if (c.red == c.green && c.green == c.blue && c.red > 0) {
        // Greys this light are left unfilled, which also keeps the divisor below at 15 or more.
        if (c.red > 240) return false;
        // Cross-hatching whose spacing grows with the grey.
        selectPen(vgc, c, 12);
        // Grey 128 gives a spacing of 3060 / 127 = 24, grey 240 one of 204. Black and the colours
        // do not come here and are filled solid.
        put(vgc, "FT 4," + num(3060 / (255 - c.red)) + ",45;" + kEnd);
        return true;
    }
    put(vgc, std::string("FT 1,0,0;") + kEnd);
    return true;
}

// Must equal the length used in arrowHead: the line is cut back by this much so that the head's
// tip lands on the original end point.
int32_t arrowLength(const VyrVgc *vgc, int16_t end) { return end == 1 ? vgc->deviceLineWidth * 3 + 80 : 0; }

struct Point {
    int32_t x, y;
};

// Moves the segment's ends inwards by a and b along it; a segment too short
// for both is cut to its middle from both ends.
void shorten(Point *start, Point *end, int32_t a, int32_t b, bool moveStart, bool moveEnd) {
    const double dx = end->x - start->x, dy = end->y - start->y;
    const double d = std::hypot(dx, dy);
    // Guards the divisions by d; coinciding ends have no direction to move along.
    if (d <= 0) return;
    if (d < a + b) a = b = vyrRound(d / 2);
    // Both new ends are computed before either is stored, so moving the start cannot shift the
    // end.
    const Point s{start->x + vyrRound(dx * a / d), start->y + vyrRound(dy * a / d)};
    const Point e{end->x - vyrRound(dx * b / d), end->y - vyrRound(dy * b / d)};
    if (moveStart) *start = s;
    if (moveEnd) *end = e;
}

// A head whose base is at b, pointing away from the point `toward`, the
// direction taken from the segment as it was before shortening.
void arrowHead(VyrVgc *vgc, Point b, Point from, Point toward) {
    const double dx = toward.x - from.x, dy = toward.y - from.y;
    const double d = std::hypot(dx, dy);
    if (d <= 0) return;  // a segment of no length points nowhere
    const double u = dx / d, v = dy / d;
    const double length = vgc->deviceLineWidth * 3 + 80;
    const double width = vgc->deviceLineWidth + 20;
    // (u, v) runs along the segment and (v, -u) across it. For line width 10, a segment from (0,
    // 0) to (1000, 0) and a base at (110, 0), the corners are (110, -30) and (110, 30) and the tip
    // is (0, 0).
    const Point dp{b.x + vyrRound(v * width), b.y - vyrRound(u * width)};
    const Point tp{b.x - vyrRound(u * length), b.y - vyrRound(v * length)};
    const Point ep{b.x - vyrRound(v * width), b.y + vyrRound(u * width)};
    put(vgc, "PA " + pair(ep.x, ep.y) + ";PD " + pair(dp.x, dp.y) + "," + pair(tp.x, tp.y) + "," + pair(ep.x, ep.y) +
                 ";PU;" + kEnd);
}

void polylineSlot(VyrVgc *vgc, int16_t n, const VyrPoint *points) {
    VyrHpglState *s = stateOf(vgc);
    // Fewer than two points would make points[n - 2] read before the array. The wedge test drops
    // lines that follow a pie in the same area.
    if (!s || n < 2 || !points || s->wedge) return;
    lineAttributes(vgc);
    const int32_t a = arrowLength(vgc, vgc->line.startEnd);
    const int32_t b = arrowLength(vgc, vgc->line.endEnd);
    const Point p0{points[0].x, points[0].y}, p1{points[1].x, points[1].y};
    const Point q0{points[n - 1].x, points[n - 1].y}, q1{points[n - 2].x, points[n - 2].y};
    Point first = p0, last = q0;
    if (n == 2) {
        shorten(&first, &last, a, b, true, true);
    } else {
        // Only the outermost ends may move, so the inner points are passed as copies and the loop
        // below writes the original vertices.
        Point second = p1, beforeLast = q1;
        shorten(&first, &second, a, 0, true, false);
        shorten(&beforeLast, &last, 0, b, false, true);
    }
    std::string line = "PA " + pair(first.x, first.y) + ";" + kEnd + "PD ";
    for (int i = 1; i < n - 1; ++i) line += pair(points[i].x, points[i].y) + ",";
    // The pen is raised at the end because the next PA moves with the pen as it stands and would
    // otherwise draw.
    line += pair(last.x, last.y) + ";PU;" + kEnd;
    put(vgc, line);
    if (vgc->line.startEnd == 1) arrowHead(vgc, first, p0, p1);
    if (vgc->line.endEnd == 1) arrowHead(vgc, last, q0, q1);
}

void boxSlot(VyrVgc *vgc, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    if (!stateOf(vgc)) return;
    // RA fills from the current position to the opposite corner, so PA has to set the first corner
    // beforehand.
    if (fillAttributes(vgc)) put(vgc, "PA " + pair(x1, y1) + ";RA " + pair(x2, y2) + ";PU;" + kEnd);
}

// Plotter arcs are circular: one axis is scaled so that the ellipse becomes
// a circle of the smaller radius.
struct Scaling {
    std::string line;
    double k;
    bool scaleX;
};

// Both radii must be positive. For rx = 200 and ry = 100, k is 0.5 and the x range becomes 0 to
// 2000, so each x unit is twice as long on paper and a circle of radius 100 comes out 200 wide.
Scaling scalingFor(int16_t rx, int16_t ry) {
    if (rx > ry) {
        const double k = static_cast<double>(ry) / rx;
        return {"SC 0," + vyrFixedText(4000 * k, 1) + ",0," + vyrFixedText(4000.0, 1) + ";", k, true};
    }
    const double k = static_cast<double>(rx) / ry;
    return {"SC 0," + vyrFixedText(4000.0, 1) + ",0," + vyrFixedText(4000 * k, 1) + ";", k, false};
}

// Points must be converted with the same factor as the SC command, or they would move on paper:
// with k = 0.5 an x of 1000 becomes 500.
Point scaled(const Scaling &sc, Point p) {
    if (sc.scaleX)
        p.x = static_cast<int32_t>(std::trunc(p.x * sc.k));
    else
        p.y = static_cast<int32_t>(std::trunc(p.y * sc.k));
    return p;
}

// Angles are tenths of a degree. From 3000 to 600 the sweep wraps through zero, 600 - 3000 + 3600
// = 1200, written as 120.0; equal angles give a full turn.
std::string sweepOf(int16_t start, int16_t end) {
    const int32_t tenths = start < end ? end - start : end - start + 3600;
    return vyrFixedText(tenths / 10.0, 1);
}

// Must match the scaling set in vyrHpglBegin, since it restores that after each arc or pie;
// otherwise later figures would be drawn distorted.
const std::string kUnscaled = "SC 0,4000,0,4000;";

void arcPieSlot(VyrVgc *vgc, int16_t pie, int16_t cx, int16_t cy, int16_t rx, int16_t ry, int16_t start, int16_t end) {
    VyrHpglState *s = stateOf(vgc);
    // A flat or empty ellipse has no circle to scale to, and a scaling of no
    // extent is no command a plotter takes.
    if (!s || rx <= 0 || ry <= 0) return;
    const Scaling sc = scalingFor(rx, ry);
    const Point centre = scaled(sc, {cx, cy});
    if (!pie) {
        lineAttributes(vgc);
        const double a = vyrDegToRad(start / 10.0);
        // The start point is computed on the ellipse and then scaled, which puts it on the circle
        // at the same angle, so the sweep needs no correction.
        const Point from = scaled(sc, {cx + vyrRound(rx * std::cos(a)), cy + vyrRound(ry * std::sin(a))});
        put(vgc, sc.line + kEnd + "PA " + pair(from.x, from.y) + ";PD;AA " + pair(centre.x, centre.y) + "," +
                     sweepOf(start, end) + ",1;PU;" + kEnd + kUnscaled + kEnd);
        return;
    }
    fillAttributes(vgc);
    // After scaling, the smaller radius is the circle's radius in both directions.
    const int16_t r = rx < ry ? rx : ry;
    put(vgc, sc.line + kEnd + "PA " + pair(centre.x, centre.y) + ";WG " + num(r) + "," + vyrFixedText(start / 10.0, 1) + "," +
                 sweepOf(start, end) + ",1;PU;" + kEnd + kUnscaled);
    // Stays set until endAreaSlot clears it.
    s->wedge = 1;
}

void drawTextSlot(VyrVgc *vgc, int16_t x, int16_t y, const char *text) {
    if (!stateOf(vgc) || !text) return;
    const VyrTextAttr &t = vgc->text;
    put(vgc, std::string(t.style & 4 ? "SL 0.4;" : "SL 0.0;") + kEnd);
    // Style bit 1 asks for the thicker pen, which takes effect for grey text only, because
    // coloured text has one pen per colour.
    selectPen(vgc, t.rgb, t.style & 1 ? 20 : 12);
    // SI takes width and height in centimetres, the width being half the height. Size 12 gives 12
    // * 0.0351 * 2 / 3 = 0.28 high and 0.14 wide.
    const double w = t.size * 0.0351 * 2 / 3;
    const double a = vyrDegToRad(t.angle / 10.0);
    // DI takes the direction as cosine and sine: an angle of 900 gives 0.00,1.00, text running
    // upwards.
    put(vgc, "SI " + vyrFixedText(w / 2, 2) + "," + vyrFixedText(w, 2) + ";DI " + vyrFixedText(std::cos(a), 2) + "," +
                 vyrFixedText(std::sin(a), 2) + ";" + kEnd);
    // The end-of-text character inside the text would end the label early and
    // let the rest be taken for commands.
    std::string label(text);
    for (char &c : label)
        if (c == '\3') c = ' ';
    put(vgc, "PA " + pair(x, y) + ";LB" + label + "\3" + kEnd);
}

void beginAreaSlot(VyrVgc *) {}

void endAreaSlot(VyrVgc *vgc) {
    if (VyrHpglState *s = stateOf(vgc)) s->wedge = 0;
}

int16_t closeSlot(VyrVgc *vgc) {
    VyrHpglState *s = stateOf(vgc);
    if (!s) return 0;
    put(vgc, std::string("PU;SP;") + kEnd);
    // Needs the file name held in the state, so it must come before the driver is detached.
    const int ok = vyrDevCloseReport(vgc->driver, s->fileName, true);
    vyrDevDetach(vgc);
    return static_cast<int16_t>(ok);
}

}  // namespace

const VyrDriver vyrHpglDriver = makeRecord();

int16_t vyrHpglOpen(VyrVgc *vgc, const char *path) {
    // A name that the state cannot hold whole could not be deleted after a
    // failed write, so no file is made for it.
    if (!vgc || !path || vgc->driver || vgc->driverState || strnlen(path, kVyrPathMax) >= kVyrPathMax) return 0;
    auto *state = static_cast<VyrHpglState *>(vyrDevCreate(vgc, vyrHpglDriver, sizeof(VyrHpglState), path));
    if (!state) return 0;
    // The length was checked to be below kVyrPathMax, so the copy with its terminator takes at
    // most kVyrPathMax bytes.
    std::memcpy(state->fileName, path, std::strlen(path) + 1);
    return 1;
}

// IN resets the plotter, so this has to come before any drawing. IP and SC cover the same 0 to
// 4000 range, which makes one user unit one plotter unit and lets coordinates be written
// unchanged.
int16_t vyrHpglBegin(VyrVgc *vgc) {
    if (!stateOf(vgc)) return 0;
    put(vgc, "IN;SP2;CS 33;SS;IP 0,0,4000,4000;SC 0,4000,0,4000;" + std::string(kEnd));
    return failed(vgc) ? 0 : 1;
}
