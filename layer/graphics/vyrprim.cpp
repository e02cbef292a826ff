// Drawing operations of a context: world points are mapped to device points
// and handed to the driver's slot, or to the emulations for what the device
// lacks.
#include <algorithm>
#include <cstring>
#include <vector>

#include "layer/core/vyralert.h"
#include "layer/core/vyrmem.h"
#include "layer/graphics/vyrcurve.h"
#include "layer/graphics/vyremul.h"
#include "layer/graphics/vyrmarker.h"
#include "layer/graphics/vyrvgc.h"

namespace {

// Maps n world points into out, which grows to hold them all. A call
// without points is refused.
bool mapPoints(const VyrVgc *vgc, int16_t n, const VyrPoint *in, std::vector<VyrPoint> &out) {
    // Nothing is mapped and out stays as it was when this fails, so callers return without
    // drawing. Passing also proves n positive, which the size_t casts here and in flagsOrZeros
    // rely on.
    if (n <= 0 || !in) return false;
    out.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) vyrVgcMap(vgc, 0, in[i].x, in[i].y, &out[i].x, &out[i].y);
    return true;
}

// A null context and a context without a driver both give null, so one test covers both. Each slot
// still needs its own test, since a device may leave slots empty.
const VyrDriver *driverOf(const VyrVgc *vgc) { return vgc ? vgc->driver : nullptr; }

// Paths handed over without flags are plain polygons.
const uint8_t *flagsOrZeros(const uint8_t *flags, int16_t n, std::vector<uint8_t> &zeros) {
    // The result is either the caller's array or the data of zeros, so the vector must stay alive
    // and unchanged as long as the flags are in use. n must be positive.
    if (flags) return flags;
    zeros.assign(static_cast<size_t>(n), 0);
    return zeros.data();
}

// Saturates instead of wrapping: 40000 becomes 32767, where a bare cast would turn it negative.
int16_t clamp16(int32_t v) {
    if (v > 32767) return 32767;
    if (v < -32768) return -32768;
    return static_cast<int16_t>(v);
}

// Angles are tenths of a degree. The remainder keeps the sign: 4500 becomes 900 and 3600 becomes
// 0, but -900 stays -900.
int16_t normaliseAngle(int32_t a) { return static_cast<int16_t>(a % 3600); }

// The angles come in by value, so the outputs may be the very variables the inputs were read from,
// as in vyrArcAngles.
void normaliseAngles(int32_t start, int32_t end, int16_t *outStart, int16_t *outEnd) {
    int16_t s = normaliseAngle(start);
    int16_t e = normaliseAngle(end);
    // Angles that coincide after reduction mean the full circle: 0 to 3600 reduces to 0 and 0, and
    // comes out as 0 to 3600 again. An arc from 900 to 900 is therefore a whole circle too, not an
    // empty one.
    if (s == e) {
        s = 0;
        e = 3600;
    }
    *outStart = s;
    *outEnd = e;
}

// The corners are mapped one by one and not sorted afterwards; where the mapping reverses an axis,
// the slot receives the larger coordinate first.
void mapCorners(const VyrVgc *vgc, const VyrBox *box, VyrBox *out) {
    vyrVgcMap(vgc, 0, box->x1, box->y1, &out->x1, &out->y1);
    vyrVgcMap(vgc, 0, box->x2, box->y2, &out->x2, &out->y2);
}

// With 567 units per centimetre this is 226.8 before rounding. The clamp keeps a large unitsPerCm
// within the 16-bit radius.
int16_t roundBoxRadius(const VyrVgc *vgc) { return clamp16(vyrRound(0.4 * vgc->unitsPerCm)); }

}  // namespace

// Takes points already in device units and does not prepare the line itself: vyrVgcPolyline runs
// vyrVgcLineSetup before calling it.
void vyrDevPolyline(VyrVgc *vgc, int16_t n, const VyrPoint *devicePoints) {
    const VyrDriver *d = driverOf(vgc);
    if (!d || n < 2 || !devicePoints) return;
    // Tested ahead of the slot, so a line that needs emulation is still drawn on a device with no
    // polyline slot.
    if (vyrVgcLineNeedsEmulation(vgc)) {
        vyrLineEmulate(vgc, n, devicePoints);
        return;
    }
    if (d->polyline) d->polyline(vgc, n, devicePoints);
}

// Goes straight to the slot without asking whether the fill needs emulation; that choice is made
// in vyrVgcPolygon, while the points are still in world units.
void vyrDevPolygon(VyrVgc *vgc, int16_t n, const VyrPoint *devicePoints) {
    const VyrDriver *d = driverOf(vgc);
    if (d && d->polygon && n > 0 && devicePoints) d->polygon(vgc, n, devicePoints, 0);
}

void vyrDevBox(VyrVgc *vgc, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    const VyrDriver *d = driverOf(vgc);
    if (d && d->box) d->box(vgc, x1, y1, x2, y2);
}

void vyrVgcPolyline(VyrVgc *vgc, int16_t n, const VyrPoint *points) {
    if (!driverOf(vgc) || n < 2 || !points) return;
    // Mapped whole, so that dashes run on and arrow heads sit at the ends
    // only, however many points the line has.
    std::vector<VyrPoint> dev;
    if (!mapPoints(vgc, n, points, dev)) return;
    // Must come before vyrDevPolyline, which decides between the slot and the emulation for the
    // line as set up here.
    vyrVgcLineSetup(vgc);
    vyrDevPolyline(vgc, n, dev.data());
}

void vyrVgcPolygon(VyrVgc *vgc, int16_t n, const VyrPoint *points) {
    if (!driverOf(vgc) || n <= 0 || !points) return;
    if (vyrVgcFillNeedsEmulation(vgc)) {
        // The pattern fill takes a path in world units, so the polygon goes over unmapped, with
        // zero flags for plain points.
        std::vector<uint8_t> zeros(static_cast<size_t>(n), 0);
        vyrVgcPatternFill(vgc, n, zeros.data(), points);
        return;
    }
    vyrVgcPolygonDirect(vgc, n, points);
}

// Makes no emulation test, so code that has already broken a fill down can draw its pieces here
// without being sent to vyrVgcPatternFill again.
void vyrVgcPolygonDirect(VyrVgc *vgc, int16_t n, const VyrPoint *points) {
    const VyrDriver *d = driverOf(vgc);
    if (!d || !d->polygon) return;
    std::vector<VyrPoint> dev;
    if (!mapPoints(vgc, n, points, dev)) return;
    d->polygon(vgc, n, dev.data(), 0);
}

void vyrVgcFillPath(VyrVgc *vgc, int16_t n, const uint8_t *flags, const VyrPoint *points) {
    if (!driverOf(vgc) || n <= 0 || !points) return;
    std::vector<uint8_t> zeros;
    // Filled in before the branch because both routes get the flags.
    flags = flagsOrZeros(flags, n, zeros);
    if (vyrVgcFillNeedsEmulation(vgc)) {
        vyrVgcPatternFill(vgc, n, flags, points);
        return;
    }
    vyrVgcFillPathDirect(vgc, n, flags, points);
}

void vyrVgcFillPathDirect(VyrVgc *vgc, int16_t n, const uint8_t *flags, const VyrPoint *points) {
    if (!driverOf(vgc)) return;
    std::vector<VyrPoint> dev;
    // Mapping comes first because it refuses n of zero or less, which flagsOrZeros could not size
    // its vector for.
    if (!mapPoints(vgc, n, points, dev)) return;
    std::vector<uint8_t> zeros;
    vyrDevFillPath(vgc, n, flagsOrZeros(flags, n, zeros), dev.data(), nullptr);
}

void vyrDevFillPath(VyrVgc *vgc, int16_t n, const uint8_t *flags, const VyrPoint *devicePoints,
                    const VyrFillAttr *fill) {
    const VyrDriver *d = driverOf(vgc);
    if (!d || n <= 0 || !devicePoints) return;
    std::vector<uint8_t> zeros;
    flags = flagsOrZeros(flags, n, zeros);
    // The slot takes no fill argument and finds the attributes in the context, so a fill passed in
    // is swapped in for the call and the context's own put back afterwards. A return added between
    // the two would leave the wrong fill in force.
    const VyrFillAttr saved = vgc->fill;
    if (fill) vgc->fill = *fill;
    // A device without paths gets the curves flattened in device units; the 1 asks for a fill,
    // where vyrVgcStrokePath passes 0.
    if (d->fillPath)
        d->fillPath(vgc, n, flags, devicePoints);
    else
        vyrFlattenPath(vgc, n, devicePoints, flags, 1, vyrVgcCurveQuality(vgc));
    vgc->fill = saved;
}

void vyrVgcStrokePath(VyrVgc *vgc, int16_t n, const uint8_t *flags, const VyrPoint *points) {
    const VyrDriver *d = driverOf(vgc);
    if (!d) return;
    std::vector<VyrPoint> dev;
    if (!mapPoints(vgc, n, points, dev)) return;
    std::vector<uint8_t> zeros;
    flags = flagsOrZeros(flags, n, zeros);
    vyrVgcLineSetup(vgc);
    // Even a device that strokes paths gets a flattened one when the line needs emulation, since
    // the line emulation works on plain points, not on curves.
    if (d->strokePath && !vyrVgcLineNeedsEmulation(vgc))
        d->strokePath(vgc, n, flags, dev.data());
    else
        vyrFlattenPath(vgc, n, dev.data(), flags, 0, vyrVgcCurveQuality(vgc));
}

void vyrVgcBar(VyrVgc *vgc, const VyrBox *box) {
    if (!driverOf(vgc) || !box) return;
    if (vyrVgcFillNeedsEmulation(vgc)) {
        // Both corners belong to the box, hence the + 1: x from 10 to 19 is 10 wide. The width and
        // height must fit 16 bits. vyrVgcPolygon repeats the emulation test and passes the outline
        // to the pattern fill.
        VyrRect r{box->x1, box->y1, static_cast<int16_t>(box->x2 - box->x1 + 1),
                  static_cast<int16_t>(box->y2 - box->y1 + 1)};
        VyrPoint polygon[5];
        vyrRectToPolygon(&r, polygon);
        vyrVgcPolygon(vgc, 5, polygon);
        return;
    }
    VyrBox dev;
    mapCorners(vgc, box, &dev);
    vyrDevBox(vgc, dev.x1, dev.y1, dev.x2, dev.y2);
}

void vyrVgcRoundBox(VyrVgc *vgc, const VyrBox *box) {
    const VyrDriver *d = driverOf(vgc);
    if (!d || !box) return;
    // The slot gets only the corners, so the device chooses its own rounding; roundBoxRadius
    // counts only for the outline built below.
    if (d->roundBox) {
        vyrVgcLineSetup(vgc);
        VyrBox dev;
        mapCorners(vgc, box, &dev);
        d->roundBox(vgc, dev.x1, dev.y1, dev.x2, dev.y2);
        return;
    }
    VyrPoint points[kVyrRoundBoxPoints];
    uint8_t flags[kVyrRoundBoxPoints];
    int16_t count = 0;
    vyrRoundBoxPoints(box, roundBoxRadius(vgc), points, flags, &count);
    // The outline is still in world units; vyrVgcStrokePath maps it and sets up the line, so
    // neither is done here.
    vyrVgcStrokePath(vgc, count, flags, points);
}

void vyrVgcRoundBoxFill(VyrVgc *vgc, const VyrBox *box) {
    const VyrDriver *d = driverOf(vgc);
    if (!d || !box) return;
    if (d->fillRoundBox) {
        VyrBox dev;
        mapCorners(vgc, box, &dev);
        d->fillRoundBox(vgc, dev.x1, dev.y1, dev.x2, dev.y2);
        return;
    }
    VyrPoint points[kVyrRoundBoxPoints];
    uint8_t flags[kVyrRoundBoxPoints];
    int16_t count = 0;
    vyrRoundBoxPoints(box, roundBoxRadius(vgc), points, flags, &count);
    // Going through vyrVgcFillPath rather than the direct call lets a patterned fill be emulated
    // for round boxes as well.
    vyrVgcFillPath(vgc, count, flags, points);
}

void vyrArcAngles(int16_t *start, int16_t *end) { normaliseAngles(*start, *end, start, end); }

// Not a mere query: it sets up the line, which the line test needs and which arcOrPie relies on
// before calling the slot. The fill is tested for open arcs too, so a patterned fill sends even
// those to the emulation.
int vyrVgcArcCapable(VyrVgc *vgc) {
    const VyrDriver *d = driverOf(vgc);
    if (!d) return 0;
    vyrVgcLineSetup(vgc);
    return d->arcPie && !vyrVgcFillNeedsEmulation(vgc) && !vyrVgcLineNeedsEmulation(vgc);
}

namespace {

void arcOrPie(VyrVgc *vgc, int16_t pie, int16_t cx, int16_t cy, int16_t rx, int16_t ry, int16_t start,
              int16_t end) {
    if (!driverOf(vgc)) return;
    int16_t s, e;
    if (vyrVgcArcCapable(vgc)) {
        // Widened so that the quarter turns below cannot overflow: 32000 + 2700 is 34700, too much
        // for 16 bits, and reduces to 2300.
        int32_t s32 = start, e32 = end;
        // In landscape the arc is turned by 270 degrees and its radii change places. An arc from 0
        // to 900 becomes 2700 to 3600, which normaliseAngles hands on as 2700 to 0, so the end may
        // be smaller than the start.
        if (vgc->landscape) {
            s32 += 2700;
            e32 += 2700;
            const int16_t t = rx;
            rx = ry;
            ry = t;
        }
        // Must follow the turn: a full circle has become 2700 to 6300, both reduce to 2700, and so
        // it is recognised and restored to 0 to 3600.
        normaliseAngles(s32, e32, &s, &e);
        int16_t dcx, dcy;
        vyrVgcMap(vgc, 0, cx, cy, &dcx, &dcy);
        vgc->driver->arcPie(vgc, pie, dcx, dcy, vyrVgcMapX(vgc, 0, rx), vyrVgcMapY(vgc, 0, ry), s, e);
        return;
    }
    // No landscape turn here: the emulations take the centre, radii and angles in world terms and
    // leave the mapping for later.
    normaliseAngles(start, end, &s, &e);
    if (pie)
        vyrPieEmulate(vgc, cx, cy, rx, ry, s, e);
    else
        vyrArcEmulate(vgc, cx, cy, rx, ry, s, e);
}

}  // namespace

void vyrVgcPie(VyrVgc *vgc, int16_t cx, int16_t cy, int16_t rx, int16_t ry, int16_t start, int16_t end) {
    arcOrPie(vgc, 1, cx, cy, rx, ry, start, end);
}

void vyrVgcArc(VyrVgc *vgc, int16_t cx, int16_t cy, int16_t rx, int16_t ry, int16_t start, int16_t end) {
    arcOrPie(vgc, 0, cx, cy, rx, ry, start, end);
}

void vyrPieEmulate(VyrVgc *vgc, int16_t cx, int16_t cy, int16_t rx, int16_t ry, int16_t start, int16_t end) {
    if (!driverOf(vgc)) return;
    VyrPoint points[kVyrArcMaxPoints];
    uint8_t flags[kVyrArcMaxPoints];
    const int16_t n = vyrArcPoints(points, flags, cx, cy, rx, ry, start, end, 1);
    // The points are in world units; vyrVgcFillPath maps them and also takes care of fills the
    // device lacks.
    vyrVgcFillPath(vgc, n, flags, points);
}

void vyrArcEmulate(VyrVgc *vgc, int16_t cx, int16_t cy, int16_t rx, int16_t ry, int16_t start, int16_t end) {
    if (!driverOf(vgc)) return;
    vyrVgcLineSetup(vgc);
    // deviceLineWidth is read only after the setup above. A full circle is recognised solely as 0
    // to 3600, the form normaliseAngles gives it; dashed, thin or partial arcs are stroked below.
    if (vgc->deviceLineWidth >= 2 && vgc->line.type == 1 && start == 0 && end == 3600) {
        // A wide solid circle is a ring filled in the line colour.
        int16_t dcx, dcy;
        vyrVgcMap(vgc, 0, cx, cy, &dcx, &dcy);
        const int32_t drx = vyrVgcMapX(vgc, 0, rx);
        const int32_t dry = vyrVgcMapY(vgc, 0, ry);
        // Half the width, rounded up: a width of 5 gives 3, so a radius of 100 becomes a ring from
        // 97 to 103.
        const int32_t h = (vgc->deviceLineWidth + 1) / 2;
        VyrPoint points[2 * kVyrArcMaxPoints];
        uint8_t flags[2 * kVyrArcMaxPoints];
        // Built from device centre and radii, so it must go to vyrDevFillPath; vyrVgcFillPath
        // would map it a second time. The arrays are double size to hold the hole's outline behind
        // this one.
        int16_t n = vyrArcPoints(points, flags, dcx, dcy, clamp16(drx + h), clamp16(dry + h), 0, 3600, 0);
        // A line wider than the circle leaves no hole.
        if (drx - h > 0 && dry - h > 0) {
            const int16_t inner = vyrArcPoints(points + n, flags + n, dcx, dcy, static_cast<int16_t>(drx - h),
                                               static_cast<int16_t>(dry - h), 0, 3600, 0);
            // The hole runs the other way round, so that a reader filling by
            // the non-zero rule leaves it open. The full circle's curves
            // start at every third point, the same reversed.
            std::reverse(points + n, points + n + inner);
            // Only the points were reversed, not the flags, so index n is still the hole's first
            // point. The move flag starts a separate outline there instead of joining it to the
            // outer circle.
            flags[n] |= kVyrPathMove;
            n = static_cast<int16_t>(n + inner);
        }
        VyrFillAttr ring{};
        ring.colourIndex = 0;
        ring.interior = 1;
        // The ring is a filled area, so the line's colour has to be passed as its fill; the
        // context's own fill is back once vyrDevFillPath returns.
        ring.rgb = vgc->line.rgb;
        vyrDevFillPath(vgc, n, flags, points, &ring);
        return;
    }
    VyrPoint points[kVyrArcMaxPoints];
    uint8_t flags[kVyrArcMaxPoints];
    const int16_t n = vyrArcPoints(points, flags, cx, cy, rx, ry, start, end, 0);
    vyrVgcStrokePath(vgc, n, flags, points);
}

// There is no emulation behind this slot: without it, markers are not drawn.
void vyrVgcMarkers(VyrVgc *vgc, int16_t n, const VyrPoint *points, int16_t filled) {
    const VyrDriver *d = driverOf(vgc);
    if (!d || !d->polymarker) return;
    std::vector<VyrPoint> dev;
    if (!mapPoints(vgc, n, points, dev)) return;
    d->polymarker(vgc, n, dev.data(), filled);
}

void vyrVgcPixels(VyrVgc *vgc, int16_t n, const VyrPoint *points) {
    const VyrDriver *d = driverOf(vgc);
    if (!d || !d->pixels) return;
    std::vector<VyrPoint> dev;
    if (!mapPoints(vgc, n, points, dev)) return;
    d->pixels(vgc, n, dev.data());
}

// Only stores the rectangle, unmapped, in the context; no slot is called, and it works before a
// driver is there.
void vyrVgcSetClip(VyrVgc *vgc, const VyrRect *rect) {
    if (vgc && rect) vgc->clip = *rect;
}

void vyrVgcClipPath(VyrVgc *vgc, int16_t n, const uint8_t *flags, const VyrPoint *points) {
    const VyrDriver *d = driverOf(vgc);
    if (!d || !d->clipPath) return;
    // Missing flags do not mean a plain polygon here, as they do for fills: the slot gets a null
    // path, with n passed on as it came.
    if (!flags || !points) {
        d->clipPath(vgc, n, nullptr, nullptr);
        return;
    }
    std::vector<VyrPoint> dev;
    if (!mapPoints(vgc, n, points, dev)) return;
    d->clipPath(vgc, n, flags, dev.data());
}

void vyrVgcBeginArea(VyrVgc *vgc) {
    const VyrDriver *d = driverOf(vgc);
    if (d && d->beginArea) d->beginArea(vgc);
}

void vyrVgcEndArea(VyrVgc *vgc) {
    const VyrDriver *d = driverOf(vgc);
    if (d && d->endArea) d->endArea(vgc);
}

void vyrVgcSetTag(VyrVgc *vgc, int16_t tag) {
    const VyrDriver *d = driverOf(vgc);
    // Tag 0 never reaches the driver.
    if (d && d->setTag && tag != 0) d->setTag(vgc, tag);
}

void vyrVgcMetaRect(VyrVgc *vgc, int16_t a, int16_t b, int16_t c, int16_t d) {
    const VyrDriver *dr = driverOf(vgc);
    if (dr && dr->metaRect) dr->metaRect(vgc, a, b, c, d);
}

// Bitmap records.

int16_t vyrBitmapWord(const uint8_t *record, int index) {
    // Low byte first and signed: bytes 0x2C 0x01 give 300, 0xFF 0xFF give -1. The index counts
    // words, so index 3 reads bytes 6 and 7; the caller makes sure the record is that long.
    return static_cast<int16_t>(record[2 * index] | (record[2 * index + 1] << 8));
}

namespace {

struct BitmapHeader {
    int32_t bitsPerPixel, bytesPerLine, lines, paletteBytes;
    int64_t unpackedSize;  // header, palette and lines
};

// The header's sizes, when they describe a picture the devices can draw.
bool readHeader(const uint8_t *record, int32_t size, BitmapHeader *h) {
    // The length comes first because every word read below relies on a complete header.
    if (!record || size < kVyrBitmapHeaderSize) return false;
    if (vyrBitmapWord(record, 0) < 100) return false;
    h->bitsPerPixel = vyrBitmapWord(record, 3);
    h->bytesPerLine = vyrBitmapWord(record, 5);
    h->lines = vyrBitmapWord(record, 6);
    h->paletteBytes = vyrBitmapWord(record, 7);
    if (h->bitsPerPixel != 1 && h->bitsPerPixel != 4 && h->bitsPerPixel != 8) return false;
    if (h->bytesPerLine <= 0 || h->lines <= 0) return false;
    // Four bytes for each colour the depth allows: at least 8 bytes for 1 bit, 64 for 4 bits and
    // 1024 for 8 bits. A longer palette passes.
    if (h->paletteBytes < (4 << h->bitsPerPixel)) return false;
    // Only the palette must lie within the record here. The lines are not compared with size,
    // because a packed record is shorter than the picture it holds.
    if (kVyrBitmapHeaderSize + int64_t{h->paletteBytes} > size) return false;
    // Lines and line length are positive 16-bit values, so their product is at most 32767 * 32767
    // = 1073676289, and the casts to int32_t in vyrBitmapExpand lose nothing.
    h->unpackedSize = kVyrBitmapHeaderSize + int64_t{h->paletteBytes} + int64_t{h->lines} * h->bytesPerLine;
    return true;
}

}  // namespace

// For unpacked records: header, palette and all lines must be present, while extra bytes at the
// end are accepted.
int vyrBitmapValid(const uint8_t *record, int32_t size) {
    BitmapHeader h;
    return readHeader(record, size, &h) && h.unpackedSize <= size;
}

// The caller owns the result and releases it with vyrFree. outSize may be null and is set only on
// success.
uint8_t *vyrBitmapExpand(const uint8_t *record, int32_t size, int32_t *outSize) {
    BitmapHeader h;
    if (!readHeader(record, size, &h)) return nullptr;
    // Two packed bytes give at most 63: a header promising more than its data
    // can hold is refused before anything is allocated for it.
    const int64_t packedBytes = size - kVyrBitmapHeaderSize - int64_t{h.paletteBytes};
    // 63 bytes from two is 31.5 for each packed byte, rounded up to 32: 100 packed bytes can
    // justify a picture of at most 3200.
    if (h.unpackedSize - kVyrBitmapHeaderSize - h.paletteBytes > packedBytes * 32) return nullptr;
    auto *out = static_cast<uint8_t *>(vyrMalloc(static_cast<int32_t>(h.unpackedSize)));
    if (!out) {
        vyrAlertBeep(kAlertOutOfMemory);
        return nullptr;
    }
    const int32_t start = kVyrBitmapHeaderSize + h.paletteBytes;
    // Header and palette are not packed and are copied unchanged, word 1 included, so a record
    // marked as packed keeps that mark after expansion.
    std::memcpy(out, record, static_cast<size_t>(start));
    const auto total = static_cast<int32_t>(h.unpackedSize);
    int32_t put = start;
    int32_t get = start;
    while (put < total) {
        if (get >= size) break;
        const uint8_t b = record[get++];
        // Both top bits set mark a run, with the count in the low six bits: 0xC5 0x10 writes 0x10
        // five times. A single byte of 0xC0 or more therefore has to be packed as a run of one,
        // such as 0xC1 0xF0.
        if ((b & 0xC0) == 0xC0) {
            if (get >= size) break;
            const uint8_t value = record[get++];
            int32_t n = b & 0x3F;
            if (n == 0) n = 1;
            // A run reaching past the picture is cut at its end, which keeps memset inside the
            // buffer.
            if (n > total - put) n = total - put;
            std::memset(out + put, value, static_cast<size_t>(n));
            put += n;
        } else {
            out[put++] = b;
        }
    }
    // Packed data that ends before the picture does is a damaged record.
    if (put < total) {
        vyrFree(out);
        return nullptr;
    }
    if (outSize) *outSize = total;
    return out;
}

void vyrVgcBitmap(VyrVgc *vgc, int16_t x, int16_t y, const uint8_t *record, int32_t size) {
    const VyrDriver *d = driverOf(vgc);
    if (!d || !d->bitmap || !record || size < kVyrBitmapHeaderSize) return;
    if (vyrBitmapWord(record, 0) < 100) return;
    int16_t dx, dy;
    vyrVgcMap(vgc, 0, x, y, &dx, &dy);
    // Word 1 equal to 1 marks packed lines. The expanded copy is freed as soon as the slot
    // returns, so a driver must not keep the pointer.
    if (vyrBitmapWord(record, 1) == 1) {
        int32_t expandedSize = 0;
        uint8_t *expanded = vyrBitmapExpand(record, size, &expandedSize);
        if (!expanded) return;
        d->bitmap(vgc, dx, dy, expanded, expandedSize);
        vyrFree(expanded);
        return;
    }
    // Checked only for unpacked records; a packed one would fail for being shorter than its
    // picture, and vyrBitmapExpand makes its own checks.
    if (!vyrBitmapValid(record, size)) return;
    d->bitmap(vgc, dx, dy, record, size);
}
