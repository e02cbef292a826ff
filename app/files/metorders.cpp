// The drawing orders of an OS/2 metafile's graphics data: shapes become
// polylines, curves, texts and filled areas of the drawing, attribute
// orders set the drawing's current attributes. Each order is read whole
// before its handler looks at it, so an order shorter than its layout makes
// nothing and one longer is passed over to its end.
#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "app/files/metreader.h"
#include "layer/core/vyrmem.h"
#include "layer/core/vyrprogress.h"
#include "layer/graphics/vyrcurve.h"
#include "layer/graphics/vyrvgc.h"

namespace metfile {

namespace {

// Cuts graphics data into segments and orders, and turns the orders into points, attributes or
// finished objects. readGraphicsData pulls bytes through Source, which steps over field
// boundaries, and gives each whole order to Orders::run; the handlers there add points to the one
// path kept in Reader. Outside an area or path, a line or curve order makes its object at once;
// inside an area the points gather until code 0x60 makes the object, and inside a path until 0x7F
// saves them for a later 0xD7. This state lives in Reader, so it carries over from one field to
// the next.
constexpr int32_t kTextKeep = 256;

// Page coordinates and sizes are 16-bit: a bare cast would wrap 40000 round to -25536, where this
// stops at 32767.
int16_t clamp16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767)); }

// Holds nothing but a reference to the Reader, so a new one can be made for each field. Handlers
// with several fixed parts read them first and test ok() afterwards, since a short read gives
// zeros and does not stop by itself.
class Orders {
public:
    explicit Orders(Reader &r) : r_(r) {}

    // One order of the given code with its data.
    void run(uint8_t code, uint8_t extended, Cursor c) {
        // The second code byte counts only here: 0xF0 brings its own position, 0xB0 starts at the
        // current one, and other values are passed over.
        if (code == 0xFE) {
            if (extended == 0xF0 || extended == 0xB0) extendedString(c, extended == 0xF0);
            return;
        }
        // In the paired cases the code with bit 0x40 set carries its own start position, while its
        // partner without that bit goes on from the current point.
        switch (code) {
        case 0x21: appendMovePoint(c); break;
        case 0xC1:
        case 0x81: lines(c, code == 0xC1); break;
        case 0xE1:
        case 0xA1: relativeLines(c, code == 0xE1); break;
        case 0xE5:
        case 0xA5: bezier(c, code == 0xE5); break;
        case 0xC0:
        case 0x80: box(c, code == 0xC0); break;
        case 0x22: {
            // Declarators are evaluated from left to right, so the four lengths come in file
            // order. The arc parameters then change together or not at all.
            const int32_t p = r_.readLength(c), q = r_.readLength(c), rr = r_.readLength(c), s = r_.readLength(c);
            if (!c.ok()) break;
            r_.arcP = p;
            r_.arcQ = q;
            r_.arcR = rr;
            r_.arcS = s;
            break;
        }
        case 0xC7:
        case 0x87: fullArc(c, code == 0xC7); break;
        case 0xE3:
        case 0xA3: partialArc(c, code == 0xE3); break;
        case 0xC6:
        case 0x86:
            // No shape is made from these orders, but reading their points leaves the current
            // point on the last of them, where the next order may start.
            for (int i = 0; i < (code == 0xC6 ? 3 : 2) && c.ok(); ++i) readPoint(c);
            break;
        case 0xC3:
        case 0xF1: string(c, true); break;
        case 0x83:
        case 0xB1: string(c, false); break;
        case 0x68:
            // From here until 0x60 the shape handlers only gather points. Bit 0x40 decides whether
            // the finished area has an outline.
            r_.inArea = true;
            r_.attrs().outlineMode = (c.u8() & 0x40) ? 1 : 0;
            break;
        case 0x60:
            // The object takes the attributes as they stand at the end of the area, not those at
            // its start. A single point makes nothing.
            if (r_.count >= 2) {
                r_.makeObject(0, r_.count);
                r_.resetPath();
            }
            r_.inArea = false;
            break;
        case 0x7D:
            if (r_.count > 0 && r_.count < kPathMax) {
                const VyrPoint first = r_.points[0];
                r_.append(first, 0);
                r_.flags[static_cast<size_t>(r_.count - 1)] = 0;
            }
            break;
        case 0xD0:
            c.skip(2);
            r_.pathId = c.le32();
            // An open path holds back flushPrimitive just as an area does; endPath takes the
            // points over.
            r_.pathOpen = true;
            break;
        case 0x7F: endPath(); break;
        // This only marks the saved path. It is drawn when fillPath comes, then as an outline
        // without fill.
        case 0xD8: r_.saved.stroke = true; break;
        case 0xD7: fillPath(c); break;
        case 0x24: modelTransform(c); break;
        case 0x0A: setColour(0xFF00 + c.u8()); break;
        case 0x26: {
            const int16_t i = c.le16();
            // Indexes of 256 and more are held to 255; negative ones reach lookupColour unchanged.
            if (c.ok()) setColour(i < 256 ? i : 255);
            break;
        }
        case 0xA6: indexedColour(c); break;
        case 0x14: individualAttribute(c); break;
        case 0x18: lineType(c.u8()); break;
        case 0x1A: {
            const uint8_t e = c.u8();
            r_.attrs().startKind = r_.attrs().endKind = (e == 1 || e == 2) ? 0 : 2;
            break;
        }
        case 0x15: {
            const uint8_t f = c.u8();
            c.u8();
            const int32_t w = r_.readLength(c);
            // Bit 0x80 asks for width 1 whatever the length says; otherwise the length is scaled
            // like a distance in x.
            if (c.ok()) r_.attrs().lineWidth = (f & 0x80) ? int16_t{1} : clamp16(vyrRound(w * r_.scaleX));
            break;
        }
        case 0x28: patternSymbol(c.u8()); break;
        case 0x38: {
            const uint8_t lcid = c.u8();
            // The id is a single byte, so it cannot reach outside the 256 typefaces.
            if (c.ok()) r_.attrs().textFont = vyrFontFind(0, 0, r_.typefaces[lcid]);
            break;
        }
        case 0x33: characterCell(c); break;
        case 0x34: characterAngle(c); break;
        default: break;
        }
    }

private:
    // Makes the point it reads the current one, so reading an arc's centre moves the current
    // position too. The coordinates are read in separate declarators because function arguments
    // have no fixed order of evaluation, and y could be read before x.
    VyrPoint readPoint(Cursor &c) {
        const int32_t x = c.num(r_.coordinateFormat), y = c.num(r_.coordinateFormat);
        r_.previous = r_.current;
        r_.current = r_.mapPoint(x, y);
        return r_.current;
    }
    // Counts whole points only: with 11 bytes left, format 4 gives 2 points of 4 bytes and other
    // formats 1 point of 8.
    int32_t pointsIn(const Cursor &c) const { return c.left() / (r_.coordinateFormat == 4 ? 4 : 8); }

    void appendMovePoint(Cursor &c) {
        if (pointsIn(c) < 1) return;
        // A lone point is a start from which nothing was drawn, so the new position replaces it.
        // After a longer path the new point is flagged as a move instead, which begins another
        // figure within the same object.
        if (r_.count == 1) r_.count = 0;
        const bool wasEmpty = r_.count == 0;
        const VyrPoint p = readPoint(c);
        r_.append(p, 0);
        if (!wasEmpty && r_.count > 0) r_.flags[static_cast<size_t>(r_.count - 1)] = kFlagMove;
    }

    // A shape at a given position starts a figure of its own: the lone
    // current point before it would be a stray point of the object.
    void dropLonePoint() {
        if (r_.count == 1) r_.count = 0;
    }

    void flushPrimitive() {
        // Inside an area or an open path the points must stay, since the closing order makes or
        // saves them as a whole. Otherwise they become an object now, outlined and hollow, so that
        // the current fill does not fill a mere line.
        if (r_.inArea || r_.pathOpen || r_.count < 2) return;
        r_.build.withOutline(1, true, [&] { r_.makeObject(0, r_.count); });
        r_.resetPath();
    }
    void flushArc() {
        r_.build.withOutline(1, true, [&] {
            // An arc is a curve even when its points carry no flag.
            if (r_.count >= 2) {
                // Handing the flags over makes a curve object, where makeObject would choose a
                // polyline for points without any flag. Only the first count entries belong to the
                // path.
                std::vector<uint8_t> f(r_.flags.begin(), r_.flags.begin() + r_.count);
                r_.build.points(r_.points.data(), r_.count, &f);
            }
        });
        r_.resetPath();
    }

    void lines(Cursor &c, bool given) {
        if (given) {
            if (pointsIn(c) < 1) return;
            appendMovePoint(c);
        }
        // Counted after a given start has been taken, so that point is not asked for twice.
        for (int32_t n = pointsIn(c); n > 0; --n) r_.append(readPoint(c), 0);
        flushPrimitive();
    }

    void relativeLines(Cursor &c, bool given) {
        if (given) {
            if (pointsIn(c) < 1) return;
            appendMovePoint(c);
        }
        int32_t bx, by;
        // Increments are in the metafile's units but the current point is in page units, so it is
        // mapped back first. Adding in metafile units and mapping each sum anew keeps rounding
        // errors from piling up along the line.
        r_.unmapPoint(r_.current, &bx, &by);
        while (c.left() >= 2) {
            // The bytes are signed: 0xFE is -2. A single byte left at the end is not read.
            const auto dx = static_cast<int8_t>(c.u8()), dy = static_cast<int8_t>(c.u8());
            // Increments never carry the point past what 32 bits hold.
            bx = static_cast<int32_t>(std::clamp<int64_t>(int64_t{bx} + dx, INT32_MIN / 2, INT32_MAX / 2));
            by = static_cast<int32_t>(std::clamp<int64_t>(int64_t{by} + dy, INT32_MIN / 2, INT32_MAX / 2));
            r_.current = r_.mapPoint(bx, by);
            r_.append(r_.current, 0);
        }
        flushPrimitive();
    }

    void bezier(Cursor &c, bool given) {
        if (given) {
            if (pointsIn(c) < 1) return;
            appendMovePoint(c);
        }
        // A curve needs a start point, either the given one or the last of the path.
        if (r_.count < 1) return;
        const int32_t base = r_.count - 1;
        r_.flags[static_cast<size_t>(base)] |= kFlagCurve;
        const int32_t n = pointsIn(c);
        for (int32_t k = 1; k <= n; ++k) {
            r_.append(readPoint(c), 0);
            const int32_t at = base + k - 1;
            // Each new point settles the flag of the one before it. Three points after the start
            // give the flags 1, 0, 1, 0 and six give 1, 0, 1, 1, 0, 1, 0: the first handle of a
            // segment and the last point of the curve stay unflagged.
            if (k % 3 != 2 && at < r_.count) r_.flags[static_cast<size_t>(at)] |= kFlagCurve;
        }
        flushPrimitive();
    }

    void box(Cursor &c, bool given) {
        const uint8_t flags = c.u8();
        c.u8();
        const VyrPoint before = r_.current;
        VyrPoint a = before, b;
        if (given) {
            a = readPoint(c);
            b = readPoint(c);
        } else {
            b = readPoint(c);
        }
        // Two axis lengths follow the corners. The first sets the corner radius; the second is
        // read only so that a shorter order fails the test below.
        const int32_t axis = r_.readLength(c);
        r_.readLength(c);
        if (!c.ok()) return;
        // The order gives the full axis and the radius is half of it: an axis that scales to 40
        // gives 20.
        const int32_t radius = vyrRound(axis * r_.scaleX) / 2;
        // Without a given start, the first corner is the point that already ends the path; it is
        // taken off because the box adds its own corners.
        if (!given) r_.removeLast();
        else dropLonePoint();
        const int32_t start = r_.count;
        bool rounded = false;
        if (radius != 0) {
            const VyrBox bx{a.x, a.y, b.x, b.y};
            VyrPoint pts[kVyrRoundBoxPoints];
            uint8_t fl[kVyrRoundBoxPoints];
            int16_t n = 0;
            vyrRoundBoxPoints(&bx, clamp16(radius), pts, fl, &n);
            for (int16_t i = 0; i < n; ++i) r_.append(pts[i], fl[i]);
            rounded = true;
        } else {
            // The first corner comes again at the end to close the figure.
            const VyrPoint pts[5] = {{a.x, a.y}, {b.x, a.y}, {b.x, b.y}, {a.x, b.y}, {a.x, a.y}};
            for (const VyrPoint &p : pts) r_.append(p, 0);
        }
        const int32_t n = r_.count - start;
        if (!r_.inArea) {
            // Bit 0x20 asks for the outline and bit 0x40 for the fill; a box with neither still
            // becomes an object.
            r_.build.withOutline((flags & 0x20) ? 1 : 0, !(flags & 0x40), [&] {
                if (n < 2) return;
                if (rounded) {
                    std::vector<uint8_t> f(r_.flags.begin() + start, r_.flags.begin() + start + n);
                    r_.build.points(r_.points.data() + start, n, &f);
                } else {
                    r_.build.points(r_.points.data() + start, n, nullptr);
                }
            });
            r_.resetPath();
        } else if (given && n > 0) {
            // Inside an area the box stays in the path, and the move flag keeps a line from being
            // drawn to it from the figure before.
            r_.flags[static_cast<size_t>(start)] |= kFlagMove;
        }
    }

    // The radii of an arc of multiplier m, in page units.
    void radii(int32_t m, int16_t *rx, int16_t *ry) const {
        // The multiplier is a fixed-point number in which 65536 is 1: m = 98304 is 1.5, so P = 200
        // gives 300 before scaling. The product needs 64 bits, and the scaled value is limited
        // while still a double because converting one out of range is undefined.
        const int64_t x = int64_t{m} * r_.arcP / 65536, y = int64_t{m} * r_.arcQ / 65536;
        *rx = clamp16(static_cast<int64_t>(std::clamp(std::trunc(double(x) * r_.scaleX), -1e9, 1e9)));
        *ry = clamp16(static_cast<int64_t>(std::clamp(std::trunc(double(y) * r_.scaleY), -1e9, 1e9)));
    }
    int16_t rotation() const {
        if (r_.arcR == 0 && r_.arcS == 0) return 0;
        // With P = 0 the axis stands upright, or lies flat when S is 0 too.
        if (r_.arcP == 0) return r_.arcS > 0 ? 900 : r_.arcS < 0 ? -900 : 0;
        // The tilt is in tenths of a degree: S equal to P gives 45 degrees, so 450.
        return clamp16(vyrRound(10.0 * vyrRadToDeg(std::atan(double(r_.arcS) / r_.arcP))));
    }
    void appendArc(VyrPoint centre, int16_t rx, int16_t ry, int16_t start, int16_t end) {
        VyrPoint pts[kVyrArcMaxPoints];
        uint8_t fl[kVyrArcMaxPoints];
        const int16_t n = vyrArcPoints(pts, fl, centre.x, centre.y, rx, ry, start, end, 0);
        const int16_t angle = rotation();
        VyrRotation rot{};
        // The arc is computed upright and then turned point by point about its own centre; at
        // angle 0 the points are used as they are.
        if (angle) vyrRotInit(centre.x, centre.y, angle, &rot);
        for (int16_t i = 0; i < n; ++i) {
            if (angle) vyrRotPoint(&pts[i].x, &pts[i].y, &rot);
            r_.append(pts[i], fl[i]);
        }
    }

    void fullArc(Cursor &c, bool given) {
        VyrPoint centre = r_.current;
        if (given) centre = readPoint(c);
        const int32_t m = c.num(r_.transformFormat);
        if (!c.ok()) return;
        // The current point was the centre, not a point of the outline, so it leaves the path.
        if (!given) r_.removeLast();
        int16_t rx, ry;
        radii(m, &rx, &ry);
        if (given) dropLonePoint();
        const int32_t start = r_.count;
        // Angles are in tenths of a degree, so 3600 is the whole ellipse.
        appendArc(centre, rx, ry, 0, 3600);
        if (given && start < r_.count) r_.flags[static_cast<size_t>(start)] |= kFlagMove;
        if (!r_.inArea) flushArc();
    }

    void partialArc(Cursor &c, bool given) {
        VyrPoint from = r_.current;
        if (given) from = readPoint(c);
        const VyrPoint centre = readPoint(c);
        const int32_t m = c.num(r_.transformFormat);
        const int32_t startAngle = r_.readLength(c), sweep = r_.readLength(c);
        if (!c.ok()) return;
        int16_t rx, ry;
        radii(m, &rx, &ry);
        // Angles come as fixed-point degrees, where 65536 is one degree, and dividing by 6553.6
        // gives tenths: 5898240 becomes 900.
        const int32_t s = vyrRound(startAngle / 6553.6) % 3600;
        // The end is the start plus the sweep, brought back within one turn: 1800 and a sweep of
        // 2700 make 4500, which becomes 900.
        const auto e = static_cast<int32_t>((int64_t{vyrRound(sweep / 6553.6)} + s) % 3600);
        if (!given) r_.removeLast();
        else dropLonePoint();
        const int32_t first = r_.count;
        // The start position goes in ahead of the arc, so a straight line joins it to the arc's
        // first point.
        r_.append(from, 0);
        appendArc(centre, rx, ry, static_cast<int16_t>(s), static_cast<int16_t>(e));
        // Reading the centre had made it the current point. The next order must go on from the end
        // of the arc, so this is put right before flushArc resets the path.
        if (r_.count > 0) r_.current = r_.points[static_cast<size_t>(r_.count - 1)];
        if (given && first < r_.count) r_.flags[static_cast<size_t>(first)] |= kFlagMove;
        if (!r_.inArea) flushArc();
    }

    void text(VyrPoint at, const uint8_t *chars, int32_t n) {
        // At most kTextKeep bytes are taken, and as the text is passed on through c_str, a zero
        // byte ends it sooner.
        std::string t(reinterpret_cast<const char *>(chars), static_cast<size_t>(std::min(n, kTextKeep)));
        r_.build.text(at, t.c_str());
        // The picture's group is set again after the text, so that the objects that follow go into
        // it.
        r_.build.intoPictureGroup();
        r_.resetPath();
    }

    void string(Cursor &c, bool given) {
        VyrPoint at = r_.current;
        if (given) {
            // Data shorter than the position holds no text, not a negative one.
            if (pointsIn(c) < 1) return;
            at = readPoint(c);
        }
        text(at, c.here(), c.left());
    }

    void extendedString(Cursor &c, bool given) {
        VyrPoint at = r_.current;
        if (given) {
            if (pointsIn(c) < 1) return;
            at = readPoint(c);
        }
        // The fixed part is a flag byte, a byte passed over, two corners of a rectangle and the
        // text length. The length has its high byte first, unlike the coordinates.
        const uint8_t flags = c.u8();
        c.u8();
        c.num(r_.coordinateFormat);
        c.num(r_.coordinateFormat);
        const int32_t x2 = c.num(r_.coordinateFormat), y2 = c.num(r_.coordinateFormat);
        const uint16_t n = c.be16();
        if (!c.ok()) return;
        // Bit 0x10 moves the current point to the second corner. This happens even when the text
        // is empty, but the text itself is still placed at the position read first.
        if (given && (flags & 0x10)) {
            r_.previous = r_.current;
            r_.current = r_.mapPoint(x2, y2);
        }
        if (n == 0) return;
        // A length beyond the order's data gives no text at all; bytes after the stated length are
        // ignored.
        if (c.left() < n) return;
        text(at, c.here(), n);
    }

    void endPath() {
        // Only the first count entries are copied, as the vectors may be longer than the path. The
        // stroke mark starts off cleared, so one meant for an earlier path cannot reach this one.
        r_.saved.points.assign(r_.points.begin(), r_.points.begin() + r_.count);
        r_.saved.flags.assign(r_.flags.begin(), r_.flags.begin() + r_.count);
        r_.saved.stroke = false;
        r_.pathOpen = false;
        r_.resetPath();
    }

    void fillPath(Cursor &c) {
        const uint8_t f = c.u8();
        if (f & 0x20) r_.saved.stroke = true;
        SavedPath &s = r_.saved;
        const auto n = static_cast<int32_t>(s.points.size());
        // With no flag set the points make a polyline; a single flag is enough to make the whole
        // path a curve.
        auto make = [&] {
            if (n < 2) return;
            bool curve = false;
            for (uint8_t v : s.flags) curve = curve || v;
            r_.build.points(s.points.data(), n, curve ? &s.flags : nullptr);
        };
        // A stroked path is outlined and hollow; otherwise it takes the current outline and fill.
        if (s.stroke) {
            if (n >= 1) r_.build.withOutline(1, true, make);
            s.stroke = false;
        } else {
            make();
        }
        // The saved path is used up, so a second fill order without a new path makes nothing.
        s.points.clear();
        s.flags.clear();
    }

    void modelTransform(Cursor &c) {
        c.skip(4);
        int32_t *m[6] = {&r_.m11, &r_.m12, &r_.m21, &r_.m22, &r_.m31, &r_.m32};
        // Numbers fill the matrix in the order listed. Fewer than six leave the later elements as
        // they were, and those after the sixth are read but dropped. The loop ends because each
        // number uses up its size in bytes.
        const int32_t size = r_.transformFormat == 4 ? 2 : 4;
        for (int i = 0; c.left() >= size; ++i) {
            const int32_t v = c.num(r_.transformFormat);
            if (i < 6) *m[i] = v;
        }
        r_.transformActive = true;
    }

    void setColour(int32_t index) {
        DrawAttr &a = r_.attrs();
        const VyrRgb4 c = r_.lookupColour(index);
        a.lineColour = c;
        // Inside an area only the line colour changes, so the area keeps the fill it had.
        // savedFill keeps a copy because patternSymbol can overwrite the fill colour with white.
        if (!r_.inArea) a.fill.rgb = r_.savedFill = a.textColour = c;
    }

    void indexedColour(Cursor &c) {
        const uint8_t f = c.u8(), c1 = c.u8(), c2 = c.u8(), c3 = c.u8();
        if (!c.ok()) return;
        if (f & 0x40) {
            // Bit 0x40 means a special colour instead of an RGB value; it is passed on as a
            // negative index, which no table entry uses.
            setColour(c1 == 1 || c1 == 5 ? -1 : -2);
            return;
        }
        DrawAttr &a = r_.attrs();
        // The colour bytes come in reverse: 10, 20, 30 in the data are stored as 30, 20, 10.
        const VyrRgb4 rgb{c3, c2, c1, 0};
        a.lineColour = rgb;
        if (!r_.inArea) a.fill.rgb = r_.savedFill = a.textColour = rgb;
    }

    void individualAttribute(Cursor &c) {
        const uint8_t type = c.u8(), primitive = c.u8();
        c.u8();
        const uint8_t b4 = c.u8();
        if (type >= 3 || !c.ok()) return;
        const uint8_t b5 = c.u8(), b6 = c.u8();
        // Of the attribute types only 1, the colour, has an effect. Unlike setColour, each
        // primitive keeps a colour of its own here, and the fill can change even inside an area.
        if (!c.ok() || type != 1) return;
        const VyrRgb4 rgb{b6, b5, b4, 0};
        DrawAttr &a = r_.attrs();
        if (primitive == 1) a.lineColour = rgb;
        else if (primitive == 2) a.textColour = rgb;
        else if (primitive == 4) a.fill.rgb = r_.savedFill = rgb;
    }

    void lineType(uint8_t t) {
        // Indexed by the order's type, with entry 0 unused: type 2 gives 5 and type 7 gives 1.
        static constexpr int16_t kTypes[8] = {0, 3, 5, 4, 3, 2, 6, 1};
        DrawAttr &a = r_.attrs();
        if (t >= 1 && t <= 7) {
            a.outlineMode = 1;
            a.lineType = kTypes[t];
        } else {
            a.lineType = 1;
            a.outlineMode = 0;
        }
    }

    void patternSymbol(uint8_t s) {
        VyrFillAttr &f = r_.attrs().fill;
        f.interior = 3;
        // The colour is put back first, because symbol 64 may have left white in its place. After
        // 64, a hatch symbol thus shows the colour set before it.
        f.rgb = r_.savedFill;
        switch (s) {
        case 9: f.style = 0; break;
        case 10: f.style = 1; break;
        case 11: f.style = 3; break;
        case 12: f.style = 9; break;
        case 13: f.style = 2; break;
        case 14: f.style = 8; break;
        case 18: f.style = 4; break;
        case 19: f.style = 5; break;
        case 15: f.interior = 0; break;
        case 64:
            f.interior = 1;
            f.rgb = VyrRgb4{255, 255, 255, 0};
            break;
        default: f.interior = 1; break;
        }
    }

    void characterCell(Cursor &c) {
        r_.readLength(c);
        const int32_t h = r_.readLength(c);
        c.le16();
        const auto fh = static_cast<uint16_t>(c.le16());
        if (!c.ok()) return;
        // Before any picture descriptor there is no size to measure against.
        if (r_.gpsPerCm <= 0) return;
        // A typographic point is 2.54/72 cm. With 100 units per cm it is about 3.53 units, so a
        // cell height of 42 gives 11.9 and a text size of 12.
        const double points = (h + fh / 65536.0) / ((2.54 / 72.0) * r_.gpsPerCm);
        r_.attrs().textSize = static_cast<int16_t>(std::clamp<int32_t>(vyrRound(points), 1, 32767));
    }

    void characterAngle(Cursor &c) {
        const int32_t x = r_.readLength(c), y = r_.readLength(c);
        if (!c.ok()) return;
        int32_t angle;
        // The axes are handled apart, as x = 0 would divide by zero; a vector of zero length
        // counts as angle 0.
        if (y == 0) angle = x >= 0 ? 0 : 1800;
        else if (x == 0) angle = y > 0 ? 900 : 2700;
        else {
            // The arctangent of the absolute values gives an angle within one quadrant, and the
            // signs choose the quadrant: (-1, 1) has a = 450 and becomes 1350, (1, -1) becomes
            // 3150.
            const int32_t a = vyrRound(10.0 * vyrRadToDeg(std::atan(std::fabs(double(y)) / std::fabs(double(x)))));
            if (x > 0 && y > 0) angle = a;
            else if (x < 0 && y > 0) angle = 1800 - a;
            else if (x < 0) angle = 1800 + a;
            else angle = 3600 - a;
        }
        r_.attrs().textAngle = static_cast<int16_t>(angle);
    }

    Reader &r_;
};

// The field's bytes as orders take them: within the field, and on in the
// next field when a segment continues there.
class Source {
public:
    Source(Reader &r, int32_t length) : r_(r), left_(length) {}
    // Gathers n bytes from as many fields as it takes, so an order may be split anywhere, even
    // inside a number. A field without data gives k = 0 and the loop moves on to the next one.
    bool read(void *into, int32_t n) {
        auto *p = static_cast<uint8_t *>(into);
        while (n > 0) {
            if (left_ == 0 && !nextField()) return false;
            const int32_t k = std::min(n, left_);
            if (!vyrFileRead(r_.file, p, k)) return false;
            p += k;
            n -= k;
            left_ -= k;
        }
        return true;
    }
    bool atFieldEnd() const { return left_ == 0; }
    bool nextField() {
        uint8_t head[8];
        // Every structured field carries the class byte; without it the
        // bytes are no field, and reading on would take them for orders.
        if (!vyrFileRead(r_.file, head, 8) || head[2] != kFieldClass) return false;
        // The length counts the 8 bytes of the introducer too: 0x0108 is 264, which leaves 256
        // bytes of data.
        const int32_t length = head[0] << 8 | head[1];
        if (length < 8) return false;
        left_ = length - 8;
        return true;
    }
    int32_t left() const { return left_; }

private:
    Reader &r_;
    int32_t left_;
};

}  // namespace

bool readGraphicsData(Reader &r, int32_t length) {
    // A path with points in it is left alone, so it can go on in the next field's data.
    if (r.count == 0) r.resetPath();
    Source in(r, length);
    Orders orders(r);
    std::vector<uint8_t> data;
    while (in.left() > 0) {
        uint8_t head[16];
        if (!in.read(head, 16)) return false;
        // The length has a low part of 16 bits and a high part above three flag bits: 0x0010 with
        // 0x0008 gives 16 + 1 * 65536 = 65552.
        int64_t segment = (head[8] << 8 | head[9]) + int64_t{(head[14] << 8 | head[15]) >> 3} * 65536;
        while (segment > 0) {
            // The count is kept in Reader, so progress is asked for at every tenth order across
            // fields. Cancelling returns true, so a caller has to look at cancelled as well.
            if (++r.orderCount % 10 == 0 && r.progress && !vyrProgressFile(r.progress)) {
                r.cancelled = true;
                return true;
            }
            uint8_t code = 0, extended = 0;
            if (!in.read(&code, 1)) return false;
            int32_t size = 0, headBytes = 1;
            // The code decides how the length is given: none for 0x00 and 0xFF, one data byte for
            // codes below 0x80 with bit 0x08 set, two length bytes for 0xFE, and one length byte
            // for the rest. An unknown order can therefore be passed over correctly.
            if (code == 0x00 || code == 0xFF) {
                size = 0;
            } else if (code < 0x80 && (code & 0x08)) {
                size = 1;
            } else if (code == 0xFE) {
                uint8_t h[3];
                if (!in.read(h, 3)) return false;
                extended = h[0];
                size = h[1] << 8 | h[2];
                headBytes = 4;
            } else {
                uint8_t n;
                if (!in.read(&n, 1)) return false;
                size = n;
                headBytes = 2;
            }
            data.resize(static_cast<size_t>(size));
            if (size > 0 && !in.read(data.data(), size)) return false;
            // The bytes of the code and length count towards the segment as well: 0xC1 with 8 data
            // bytes uses up 10.
            segment -= headBytes + size;
            orders.run(code, extended, Cursor(data.data(), size));
            if (r.error) return false;
            // A segment that goes on past this field continues in the next one.
            if (segment > 0 && in.atFieldEnd() && !in.nextField()) return false;
        }
    }
    return true;
}

}  // namespace metfile
