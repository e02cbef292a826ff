/*
 * Draws text in world units through the context's driver and measures it through the screen's
 * functions. Marked-up strings go through one pipeline: the advances of every character are summed
 * into offsets, the characters are sorted into runs by font and script position, and each run is
 * drawn with vyrVgcTextAdvances, which maps to device units and calls the driver. Measuring works
 * on a copy of a context. Drawing changes the caller's own text attributes for a moment and puts
 * them back, so a context must not be shared with another thread while text is drawn on it.
 */
#include "layer/graphics/vyrtext.h"

#include <cmath>
#include <cstring>

#include "layer/core/vyrmem.h"
#include "layer/graphics/vyrfont.h"
#include "layer/graphics/vyrscreen.h"

namespace {

constexpr uint8_t kSubscript = '_';
constexpr uint8_t kSuperscript = '^';

// Built at compile time. Code 1 gives 0x61 and 26 gives 0x7A; 0xB0 gives 0x41 and 0xC9 gives 0x5A.
// Every other entry stays 0, which is what vyrIsSymbolChar tests.
constexpr auto makeSymbolMap() {
    struct Table {
        uint8_t v[256];
    } t{};
    for (int c = 1; c <= 26; ++c) t.v[c] = static_cast<uint8_t>(0x60 + c);
    for (int c = 0xB0; c <= 0xC9; ++c) t.v[c] = static_cast<uint8_t>(0x41 + c - 0xB0);
    return t;
}
constexpr auto kSymbolTable = makeSymbolMap();

// Counts at most kVyrTextMax characters, so that a result always fits the fixed arrays of the
// callers; null counts as empty.
int textLength(const char *text) {
    int n = 0;
    if (text)
        while (n < kVyrTextMax && text[n]) ++n;
    return n;
}

uint8_t at(const char *text, int i) { return static_cast<uint8_t>(text[i]); }

bool isMarker(uint8_t c) { return c == kSubscript || c == kSuperscript; }

// The context text is measured on: the context itself on the screen, else
// the reference context with this context's text attributes. A copy, so that
// measuring never writes a context another thread may be drawing with.
bool measuringContext(const VyrVgc *vgc, const VyrTextAttr &text, VyrVgc *out) {
    // False leaves out unset, so callers must give zeros themselves instead of measuring.
    if (!vgc) return false;
    if (vgc->device == kVyrDevScreen) {
        *out = *vgc;
    } else {
        const VyrVgc *ref = vyrVgcReference();
        if (!ref) return false;
        *out = *ref;
    }
    // The copied context brings its own attributes along; the caller's must replace them after the
    // copy, or a printer's text would be measured in the reference context's font and size.
    out->text = text;
    return true;
}

void charBoxWith(const VyrVgc *vgc, const VyrTextAttr &text, uint8_t c, int16_t *advance, int16_t *left,
                 int16_t *gap) {
    VyrVgc m;
    if (!measuringContext(vgc, text, &m)) {
        if (advance) *advance = 0;
        if (left) *left = 0;
        if (gap) *gap = 0;
        return;
    }
    screenCharBox(&m, c, advance, left, gap);
}

// The angle the device sees: a landscape context turns its world a quarter.
int16_t deviceAngle(const VyrVgc *vgc) {
    // Angles are tenths of a degree. Adding 2700 is a turn back by 900 that never goes negative:
    // 900 becomes 0, and 0 becomes 2700.
    return vgc->landscape ? static_cast<int16_t>((vgc->text.angle + 2700) % 3600) : vgc->text.angle;
}

// Restores the text attributes a call changed, however it leaves.
struct TextAttrGuard {
    // Not copyable, since a second guard on the same context would write the saved attributes back
    // a second time, at another moment.
    VyrVgc *vgc;
    VyrTextAttr saved;
    explicit TextAttrGuard(VyrVgc *v) : vgc(v), saved(v->text) {}
    ~TextAttrGuard() { vgc->text = saved; }
    TextAttrGuard(const TextAttrGuard &) = delete;
    TextAttrGuard &operator=(const TextAttrGuard &) = delete;
};

// Turns an offset in place about the origin. Offsets are turned apart from the position they are
// added to, so the position itself does not move.
void turn(int16_t angle, int16_t *x, int16_t *y) {
    VyrRotation r;
    vyrRotInit(0, 0, angle, &r);
    vyrRotPoint(x, y, &r);
}

}  // namespace

// ROW spells out 16 entries from its base, and sixteen rows fill the table; an array cannot be
// initialised from another array directly.
const uint8_t vyrSymbolMap[256] = {
#define ROW(b)                                                                                              \
    kSymbolTable.v[b], kSymbolTable.v[b + 1], kSymbolTable.v[b + 2], kSymbolTable.v[b + 3], kSymbolTable.v[b + 4], \
        kSymbolTable.v[b + 5], kSymbolTable.v[b + 6], kSymbolTable.v[b + 7], kSymbolTable.v[b + 8],          \
        kSymbolTable.v[b + 9], kSymbolTable.v[b + 10], kSymbolTable.v[b + 11], kSymbolTable.v[b + 12],       \
        kSymbolTable.v[b + 13], kSymbolTable.v[b + 14], kSymbolTable.v[b + 15]
    ROW(0x00), ROW(0x10), ROW(0x20), ROW(0x30), ROW(0x40), ROW(0x50), ROW(0x60), ROW(0x70),
    ROW(0x80), ROW(0x90), ROW(0xA0), ROW(0xB0), ROW(0xC0), ROW(0xD0), ROW(0xE0), ROW(0xF0),
#undef ROW
};

int vyrIsSymbolChar(uint8_t character) { return vyrSymbolMap[character] != 0; }

void vyrVgcText(VyrVgc *vgc, int16_t x, int16_t y, const char *text) {
    if (!vgc || !text || !vgc->driver || !vgc->driver->drawText) return;
    int16_t dx, dy;
    vyrVgcMap(vgc, 0, x, y, &dx, &dy);
    // The driver reads the angle from the context, so the device angle is put there for the length
    // of the call only.
    TextAttrGuard guard(vgc);
    vgc->text.angle = deviceAngle(vgc);
    vgc->driver->drawText(vgc, dx, dy, text);
}

void vyrVgcTextAdvances(VyrVgc *vgc, int16_t x, int16_t y, const char *text, const int16_t *positions) {
    const int n = textLength(text);
    if (!vgc || n == 0 || !positions) return;
    const VyrDriver *d = vgc->driver;
    if (!d || (!d->textAdvances && !d->drawText)) return;
    // The driver needs a terminated string of just the n characters that have offsets, so the text
    // is cut into a copy.
    char run[kVyrTextMax + 1];
    std::memcpy(run, text, static_cast<size_t>(n));
    run[n] = 0;

    const bool unitX = vgc->numX == vgc->denX;
    int16_t px, py;
    // At a ratio of one the coordinates pass unscaled and only y may be mirrored: with a device
    // height of 600, y 0 becomes 599.
    if (unitX) {
        px = x;
        py = vgc->flipY ? static_cast<int16_t>(vgc->deviceHeight - 1 - y) : y;
    } else {
        vyrVgcMap(vgc, 0, x, y, &px, &py);
    }
    TextAttrGuard guard(vgc);
    vgc->text.angle = deviceAngle(vgc);
    const int16_t angle = vgc->text.angle;

    int16_t a[kVyrTextMax];
    for (int i = 0; i < n; ++i) {
        // Offsets must end in device units like the start point. They pass unchanged at ratio one,
        // take the drawing scale when text shares it, and otherwise take the text's own ratio.
        if (unitX) a[i] = positions[i];
        else if (vgc->scaleX == vgc->textScaleX) a[i] = vyrVgcMapX(vgc, 0, positions[i]);
        else a[i] = vyrMulDivRound(positions[i], vgc->textNumX, vgc->textDenX);
    }
    // The start moves to the first character, so that the offsets start at 0.
    if (a[0] != 0) {
        // Offsets 5, 12, 20 become 0, 7, 15 and the start moves 5 along the baseline. On a turned
        // baseline that step has a y part too, which is subtracted where device y runs upwards.
        int16_t u = a[0], v = 0;
        if (angle != 0) turn(angle, &u, &v);
        px = static_cast<int16_t>(px + u);
        py = static_cast<int16_t>(vgc->flipY ? py - v : py + v);
        const int16_t first = a[0];
        for (int i = 0; i < n; ++i) a[i] = static_cast<int16_t>(a[i] - first);
        a[0] = 0;
    }
    if (d->textAdvances) {
        d->textAdvances(vgc, px, py, run, a);
        return;
    }
    // Without a slot for offsets each character is drawn as a string of its own, at its offset
    // turned onto the baseline.
    for (int i = 0; i < n; ++i) {
        int16_t u = a[i], v = 0;
        if (angle != 0) turn(angle, &u, &v);
        if (vgc->flipY) v = static_cast<int16_t>(-v);
        const char one[2] = {run[i], 0};
        d->drawText(vgc, static_cast<int16_t>(px + u), static_cast<int16_t>(py + v), one);
    }
}

void vyrVgcMarkedAdvances(VyrVgc *vgc, const char *text, int16_t *advances, int16_t *firstLeft,
                          int16_t *lastGap) {
    // Cleared before any return, so both are defined for an empty string and for one whose last
    // marker marks nothing.
    if (firstLeft) *firstLeft = 0;
    if (lastGap) *lastGap = 0;
    const int n = textLength(text);
    if (!vgc || !advances) return;
    // One measuring context for the whole string, and one scale per size.
    VyrVgc m;
    double full = 0, reduced = 0;
    // Two thirds in whole numbers, 10 becoming 6. vyrVgcTextMarkedFrom computes the same value for
    // its script passes; the two must agree or marked characters are spaced for another size than
    // they are drawn in.
    const int16_t smaller = static_cast<int16_t>(vgc->text.size * 2 / 3);
    // When there is no context to measure on, both scales stay 0.
    if (measuringContext(vgc, vgc->text, &m)) {
        full = screenCharScale(&m, vgc->text.size);
        reduced = screenCharScale(&m, smaller);
    }
    for (int i = 0; i < n; ++i) {
        const int start = i;
        uint8_t c = at(text, i);
        int16_t font = vgc->text.font;
        double scale = full;
        if (isMarker(c)) {
            // The marker keeps an entry of 0, so that entries stay parallel to the string: "a_2"
            // gives the width of a, 0, then the reduced width of 2. The character after a marker
            // is taken as it is, even if it is a marker itself.
            advances[i] = 0;
            if (i + 1 >= n) break;  // a marker at the end marks nothing
            ++i;
            c = at(text, i);
            scale = reduced;
        }
        if (vyrIsSymbolChar(c)) {
            font = vyrSymbolFontIndex();
            c = vyrSymbolMap[c];
        }
        // Edges matter only at the ends of the string.
        const bool first = start == 0 && firstLeft;
        const bool last = i + 1 >= n && lastGap;
        screenCharBoxScaled(font, scale, c, &advances[i], first ? firstLeft : nullptr, last ? lastGap : nullptr);
    }
}

void vyrVgcTextWidth(VyrVgc *vgc, const char *text, int16_t *width, int16_t *firstLeft, int16_t *lastGap) {
    int16_t advances[kVyrTextMax];
    const int n = textLength(text);
    if (n == 0 || !vgc) {
        if (width) *width = 0;
        if (firstLeft) *firstLeft = 0;
        if (lastGap) *lastGap = 0;
        return;
    }
    vyrVgcMarkedAdvances(vgc, text, advances, firstLeft, lastGap);
    // Summed in 32 bits and clamped, because 256 advances can pass the 16-bit range and would
    // otherwise wrap to a negative width.
    int32_t sum = 0;
    for (int i = 0; i < n; ++i) sum += advances[i];
    if (width) *width = static_cast<int16_t>(sum > 32767 ? 32767 : sum < -32768 ? -32768 : sum);
}

void vyrVgcCharBox(VyrVgc *vgc, uint8_t character, int16_t *advance, int16_t *leftEdge, int16_t *rightGap) {
    if (!vgc) {
        if (advance) *advance = 0;
        if (leftEdge) *leftEdge = 0;
        if (rightGap) *rightGap = 0;
        return;
    }
    charBoxWith(vgc, vgc->text, character, advance, leftEdge, rightGap);
}

void vyrVgcFontMetrics(VyrVgc *vgc, int16_t out[5]) {
    if (!out) return;
    VyrVgc m;
    if (!vgc || !measuringContext(vgc, vgc->text, &m)) {
        for (int i = 0; i < 5; ++i) out[i] = 0;
        return;
    }
    screenFontMetrics(&m, out);
}

void vyrVgcTextMarked(VyrVgc *vgc, int16_t x, int16_t y, const char *text) {
    vyrVgcTextMarkedFrom(vgc, x, y, text, 0);
}

void vyrVgcTextMarkedFrom(VyrVgc *vgc, int16_t x, int16_t y, const char *text, int16_t from) {
    if (!vgc || !text) return;
    const VyrDriver *d = vgc->driver;
    // A driver with a slot for marked text takes the string with its markers; the passes and the
    // underline below are then not run.
    if (d && d->markedText) {
        int16_t dx, dy;
        vyrVgcMap(vgc, 0, x, y, &dx, &dy);
        TextAttrGuard guard(vgc);
        vgc->text.angle = deviceAngle(vgc);
        d->markedText(vgc, dx, dy, text);
        return;
    }
    const int n = textLength(text);
    if (n == 0) return;
    int16_t m[5];
    vyrVgcFontMetrics(vgc, m);
    int16_t advances[kVyrTextMax];
    vyrVgcMarkedAdvances(vgc, text, advances, nullptr, nullptr);
    int16_t pos[kVyrTextMax];
    int32_t sum = 0;
    for (int i = 0; i < n; ++i) {
        // Advances 10, 0, 6, 10 for "a_2b" give offsets 0, 10, 10, 16: the marked character starts
        // where its marker stood.
        pos[i] = static_cast<int16_t>(sum);
        sum += advances[i];
    }

    // Six passes: plain, symbol, subscript, superscript, symbol subscript, symbol superscript.
    struct Run {
        char chars[kVyrTextMax + 1];
        int16_t positions[kVyrTextMax];
        int count;
    };
    // Each character lands in one run at most, so no run can outgrow its kVyrTextMax entries. One
    // run per look lets the driver draw it without changing fonts in between.
    Run runs[6];
    for (Run &r : runs) r.count = 0;
    auto collect = [&](int pass, uint8_t c, int16_t p) {
        Run &r = runs[pass];
        r.chars[r.count] = static_cast<char>(c);
        r.positions[r.count] = p;
        ++r.count;
    };
    for (int i = 0; i < n;) {
        const uint8_t c = at(text, i);
        if (isMarker(c)) {
            if (i + 1 >= n) break;
            const uint8_t marked = at(text, i + 1);
            const bool symbol = vyrIsSymbolChar(marked);
            const int pass = c == kSubscript ? (symbol ? 4 : 2) : (symbol ? 5 : 3);
            // A marker and its character count as a pair placed at the marker's index: if from
            // points between them, both are left out.
            if (i >= from) collect(pass, symbol ? vyrSymbolMap[marked] : marked, pos[i + 1]);
            i += 2;
        } else {
            const bool symbol = vyrIsSymbolChar(c);
            if (i >= from) collect(symbol ? 1 : 0, symbol ? vyrSymbolMap[c] : c, pos[i]);
            ++i;
        }
    }

    // Maximum ascent plus maximum descent at full size, taken before the passes shrink the text.
    const int16_t h = static_cast<int16_t>(m[2] + m[3]);
    const int16_t slope = m[4];
    const int16_t angle = vgc->text.angle;
    for (int pass = 0; pass < 6; ++pass) {
        Run &r = runs[pass];
        if (r.count == 0) continue;
        r.chars[r.count] = 0;
        // Restores size and font at the end of each pass, so that two thirds is taken of the full
        // size each time and the symbol font does not carry over into the next pass.
        TextAttrGuard guard(vgc);
        int16_t dx = 0, dy = 0;
        if (pass >= 2) {
            vgc->text.size = static_cast<int16_t>(vgc->text.size * 2 / 3);
            // With h 12 a subscript moves down 3 and a superscript up 4.
            const bool sub = pass == 2 || pass == 4;
            // World y grows down the page: subscripts go down.
            dy = static_cast<int16_t>(sub ? h / 4 : -h / 3);
            // Follows the slant of the font: with a positive slope a raised character moves right
            // and a lowered one left. The shift is worked out for level text and only then turned
            // to the baseline.
            if (slope != 0) dx = static_cast<int16_t>(-vyrRound(std::sin(vyrDegToRad(slope)) * dy));
            if (angle != 0) turn(angle, &dx, &dy);
        }
        if (pass == 1 || pass >= 4) vgc->text.font = vyrSymbolFontIndex();
        vyrVgcTextAdvances(vgc, static_cast<int16_t>(x + dx), static_cast<int16_t>(y + dy), r.chars, r.positions);
    }

    if (vgc->text.style & kVyrTextUnderline) {
        int16_t width = 0, gap = 0;
        vyrVgcTextWidth(vgc, text, &width, nullptr, &gap);
        // The width comes in the units of the text scale while the bar is drawn in those of the
        // drawing scale, so lengths are converted by the quotient; a scale of 0 counts as no
        // difference.
        const double sx = vgc->scaleX != 0 ? vgc->textScaleX / vgc->scaleX : 1;
        const double sy = vgc->scaleY != 0 ? vgc->textScaleY / vgc->scaleY : 1;
        const int16_t size = vgc->text.size;
        const auto w = static_cast<int16_t>(vyrRound((width - gap) * sx));
        // With size 12 and equal scales the bar runs from y + 12 to y + 21.
        const auto below = static_cast<int16_t>(std::trunc(size * sy));
        const auto thick = static_cast<int16_t>(std::trunc((size * 8 / 10) * sy));
        VyrPoint bar[5] = {{x, static_cast<int16_t>(y + below)},
                           {static_cast<int16_t>(x + w), static_cast<int16_t>(y + below)},
                           {static_cast<int16_t>(x + w), static_cast<int16_t>(y + below + thick)},
                           {x, static_cast<int16_t>(y + below + thick)},
                           {x, static_cast<int16_t>(y + below)}};
        // Turned about the text's own start, so that the bar stays parallel to the baseline.
        if (angle != 0) {
            VyrRotation r;
            vyrRotInit(x, y, angle, &r);
            for (VyrPoint &p : bar) vyrRotPoint(&p.x, &p.y, &r);
        }
        // The whole fill is saved and put back, as the bar borrows the context's fill to be
        // painted solid in the text colour.
        const VyrFillAttr saved = vgc->fill;
        vgc->fill = vyrFillBlack;
        vgc->fill.rgb = vgc->text.rgb;
        vyrVgcPolygon(vgc, 5, bar);
        vgc->fill = saved;
    }
}
