#include "layer/graphics/vyrmet.h"

#include <cstring>

#include "layer/core/vyralert.h"
#include "layer/core/vyrclip.h"
#include "layer/core/vyrfile.h"
#include "layer/core/vyrmem.h"
#include "layer/graphics/vyrbitmap.h"
#include "platform/pf_gfx.h"
#include "layer/graphics/vyrfont.h"
#include "layer/graphics/vyrtext.h"

namespace {


// Drawing orders.
constexpr uint8_t kSetCurrentPosition = 0x21;
constexpr uint8_t kLineAtCurrent = 0x81;
constexpr uint8_t kBezierAtCurrent = 0xA5;
constexpr uint8_t kBoxAtGiven = 0xC0;
constexpr uint8_t kCharStringAtGiven = 0xC3;
constexpr uint8_t kBeginArea = 0x68;
constexpr uint8_t kEndArea = 0x60;
constexpr uint8_t kBeginPath = 0xD0;
constexpr uint8_t kEndPath = 0x7F;
constexpr uint8_t kModifyPath = 0xD8;
constexpr uint8_t kFillPath = 0xD7;
constexpr uint8_t kSetClipPath = 0xB4;
constexpr uint8_t kSetExtendedColour = 0x26;
constexpr uint8_t kSetIndexedColour = 0xA6;
constexpr uint8_t kSetLineType = 0x18;
constexpr uint8_t kSetLineEnd = 0x1A;
constexpr uint8_t kSetLineJoin = 0x1B;
constexpr uint8_t kSetStrokeLineWidth = 0x15;
constexpr uint8_t kSetPatternSymbol = 0x28;
constexpr uint8_t kSetCharacterSet = 0x38;
constexpr uint8_t kSetCharacterCell = 0x33;
constexpr uint8_t kSetCharacterAngle = 0x34;

constexpr uint8_t kPatternSolid = 16;
constexpr uint8_t kJoinRound = 2;
constexpr uint8_t kEndFlat = 1;
constexpr uint8_t kEndRound = 3;
constexpr uint8_t kStrokeModification = 6;
constexpr uint32_t kPathId = 1;

// Points one line order takes: its data is at most 255 bytes.
constexpr int kPointsPerLine = 63;
constexpr int kCharsPerString = 255 - 4;
constexpr int kTextMax = 512;

// A slot's orders stay within one segment; a segment that may not hold the
// largest a slot makes (1024 points, each a figure of its own) is closed.
constexpr int32_t kSlotOrdersMax = 8192;
constexpr int32_t kSegmentFill = kVyrMetSegmentMax - kSlotOrdersMax;

uint32_t packRgb(const VyrRgb4 &c) { return (uint32_t{c.red} << 16) | (uint32_t{c.green} << 8) | c.blue; }

int16_t metClose(VyrVgc *vgc);

VyrMetState *metOf(VyrVgc *vgc) {
    if (!vgc || !vgc->driverState || !vgc->driver || vgc->driver->close != metClose) return nullptr;
    return static_cast<VyrMetState *>(vgc->driverState);
}

// ---- The order buffer.

bool reserve(VyrMetDc &dc, int32_t more) {
    if (dc.noMemory) return false;
    if (more <= dc.capacity - dc.size) return true;
    int64_t wanted = dc.capacity ? int64_t{dc.capacity} : 4096;
    while (wanted - dc.size < more) wanted *= 2;
    if (wanted > INT32_MAX / 2) {
        dc.noMemory = 1;
        return false;
    }
    auto *grown = static_cast<uint8_t *>(vyrRealloc(dc.orders, static_cast<int32_t>(wanted), dc.capacity));
    if (!grown) {
        dc.noMemory = 1;
        return false;
    }
    dc.orders = grown;
    dc.capacity = static_cast<int32_t>(wanted);
    return true;
}

// An order's bytes, composed field by field in the orders' byte order.
class Order {
public:
    explicit Order(uint8_t code) { bytes_[0] = code; }
    Order &byte(int32_t v) {
        if (n_ < kMax) bytes_[n_] = static_cast<uint8_t>(v);
        ++n_;
        return *this;
    }
    Order &word(int32_t v) { return byte(v & 0xFF).byte((v >> 8) & 0xFF); }  // least significant first
    Order &point(const VyrPoint &p) { return word(p.x).word(p.y); }
    // Appends the order: the code, a length byte and the data.
    void put(VyrMetDc &dc) const {
        const int32_t data = n_ - 2;
        // Never so: every order is built within its length; were it, the
        // recording would be incomplete and is not saved.
        if (data > 255) {
            dc.noMemory = 1;
            return;
        }
        if (!reserve(dc, n_)) return;
        std::memcpy(dc.orders + dc.size, bytes_, 1);
        dc.orders[dc.size + 1] = static_cast<uint8_t>(data);
        std::memcpy(dc.orders + dc.size + 2, bytes_ + 2, static_cast<size_t>(data));
        dc.size += n_;
    }

private:
    static constexpr int32_t kMax = 2 + 255;
    uint8_t bytes_[kMax] = {};
    int32_t n_ = 2;
};

// An order of the code and one operand byte.
void putShort(VyrMetDc &dc, uint8_t code, uint8_t operand) {
    if (!reserve(dc, 2)) return;
    dc.orders[dc.size] = code;
    dc.orders[dc.size + 1] = operand;
    dc.size += 2;
}

int32_t segmentStart(VyrMetDc &dc) {
    return dc.segments.count ? *static_cast<int32_t *>(vyrArrayAt(&dc.segments, dc.segments.count - 1)) : 0;
}

// What every segment sets first; attributes are set again in each segment,
// so that a reader that starts each one afresh draws it as recorded.
void startSegment(VyrMetDc &dc) {
    const int32_t at = dc.size;
    if (!vyrArrayInsert(&dc.segments, dc.segments.count, &at)) {
        dc.noMemory = 1;
        return;
    }
    dc.colourValid = dc.lineValid = dc.charValid = 0;
    putShort(dc, kSetPatternSymbol, kPatternSolid);
    putShort(dc, kSetLineJoin, kJoinRound);
    // An empty area. A reader that takes its pen to be black already never
    // passes a first black on and draws those lines in no colour at all
    // (LibreOffice does); the end of an area makes it set its pen afresh.
    putShort(dc, kBeginArea, 0);
    putShort(dc, kEndArea, 0);
}

// Before a slot's orders: false when nothing more can be recorded.
bool beginSlot(VyrMetDc &dc) {
    if (dc.noMemory) return false;
    if (dc.segments.count == 0 || dc.size - segmentStart(dc) >= kSegmentFill) startSegment(dc);
    return !dc.noMemory;
}

// ---- Attributes.

int16_t colourIndex(VyrMetDc &dc, uint32_t rgb) {
    if (rgb == 0xFFFFFF) return kVyrMetWhite;
    if (rgb == 0) return kVyrMetBlack;
    const auto r = static_cast<uint8_t>(rgb >> 16), g = static_cast<uint8_t>(rgb >> 8), b = static_cast<uint8_t>(rgb);
    for (int16_t i = kVyrMetFirstColour; i < dc.nextColour; ++i) {
        const uint8_t *c = dc.colours[i];
        if (c[0] == r && c[1] == g && c[2] == b) return i;
    }
    if (dc.nextColour > 255) return -1;
    uint8_t *c = dc.colours[dc.nextColour];
    c[0] = r;
    c[1] = g;
    c[2] = b;
    return dc.nextColour++;
}

// One colour serves lines, areas and text alike.
void setColour(VyrMetDc &dc, uint32_t rgb) {
    if (dc.colourValid && dc.colour == rgb) return;
    const int16_t index = colourIndex(dc, rgb);
    if (index >= 0) {
        Order(kSetExtendedColour).word(index).put(dc);
    } else {
        // The table is full: the colour itself, blue first.
        Order(kSetIndexedColour).byte(0).byte(rgb & 0xFF).byte((rgb >> 8) & 0xFF).byte((rgb >> 16) & 0xFF).put(dc);
    }
    dc.colour = rgb;
    dc.colourValid = 1;
}

uint8_t lineTypeOrder(int type) {
    switch (type) {
    case pfLineLongDash: return 5;
    case pfLineDot: return 1;
    case pfLineDashDot: return 3;
    case pfLineShortDash: return 2;
    case pfLineDashDoubleDot: return 6;
    // Every other twip cannot be told; dots come closest.
    case pfLineAlternate: return 1;
    default: return 7;
    }
}

void setLineAttrs(VyrVgc *vgc, VyrMetDc &dc) {
    const VyrLineAttr &l = vgc->line;
    setColour(dc, packRgb(l.rgb));
    const uint8_t type = lineTypeOrder(gpiLineType(l.type, l.pattern));
    const uint8_t end = l.startEnd == 2 || l.endEnd == 2 ? kEndRound : kEndFlat;
    const int16_t width = vgc->deviceLineWidth;
    if (!dc.lineValid || dc.lineType != type) putShort(dc, kSetLineType, type);
    if (!dc.lineValid || dc.lineEnd != end) putShort(dc, kSetLineEnd, end);
    if (!dc.lineValid || dc.lineWidth != width) Order(kSetStrokeLineWidth).byte(0).byte(0).word(width).put(dc);
    dc.lineType = type;
    dc.lineEnd = end;
    dc.lineWidth = width;
    dc.lineValid = 1;
}

void setAreaAttrs(VyrVgc *vgc, VyrMetDc &dc) { setColour(dc, packRgb(vgc->fill.rgb)); }

// false when no logical font could be had: the text keeps what was set.
bool setCharAttrs(VyrVgc *vgc, VyrMetState *s) {
    VyrMetDc &dc = s->dc;
    const VyrTextAttr &t = vgc->text;
    int16_t set = 0;  // the default font
    if (t.font >= 0 && t.font < vyrFontCount()) {
        set = gpiFontId(vgc, &s->gpi, t.font);
        if (set < 0) return dc.charValid != 0;
    }
    const int32_t cell = gpiCellSize(vgc, &s->gpi, t.size);
    int16_t dx, dy;
    gpiCharDirection(t.angle, &dx, &dy);
    setColour(dc, packRgb(t.rgb));
    if (!dc.charValid || dc.charSet != set) putShort(dc, kSetCharacterSet, static_cast<uint8_t>(set));
    if (!dc.charValid || dc.cell != cell) {
        const int32_t whole = cell >> 16, fraction = cell & 0xFFFF;
        Order(kSetCharacterCell).word(whole).word(whole).word(fraction).word(fraction).byte(0).byte(0).put(dc);
    }
    if (!dc.charValid || dc.directionX != dx || dc.directionY != dy)
        Order(kSetCharacterAngle).word(dx).word(dy).put(dc);
    dc.charSet = set;
    dc.cell = cell;
    dc.directionX = dx;
    dc.directionY = dy;
    dc.charValid = 1;
    return true;
}

// ---- Figures.

void setCurrentPosition(VyrMetDc &dc, const VyrPoint &p) { Order(kSetCurrentPosition).point(p).put(dc); }

// Straight lines from the current position, a full order at a time.
class Lines {
public:
    explicit Lines(VyrMetDc &dc) : dc_(dc) {}
    ~Lines() { flush(); }
    Lines(const Lines &) = delete;
    Lines &operator=(const Lines &) = delete;
    void to(const VyrPoint &p) {
        order_.point(p);
        if (++n_ == kPointsPerLine) flush();
    }
    void flush() {
        if (n_) order_.put(dc_);
        order_ = Order(kLineAtCurrent);
        n_ = 0;
    }

private:
    VyrMetDc &dc_;
    Order order_{kLineAtCurrent};
    int n_ = 0;
};

// The figures of flagged vertices as the presentation space draws them: a
// Bezier flag whose end point is missing joins the next vertex by a line.
void putPath(VyrMetDc &dc, int16_t n, const uint8_t *flags, const VyrPoint *points) {
    setCurrentPosition(dc, points[0]);
    Lines lines(dc);
    int i = 0;
    while (i < n - 1) {
        if (flags && (flags[i] & kVyrPathBezier) && i + 3 < n) {
            lines.flush();
            Order(kBezierAtCurrent).point(points[i + 1]).point(points[i + 2]).point(points[i + 3]).put(dc);
            i += 3;
            continue;
        }
        ++i;
        if (flags && (flags[i] & kVyrPathMove)) {
            lines.flush();
            setCurrentPosition(dc, points[i]);
        } else {
            lines.to(points[i]);
        }
    }
}

void pathId(Order &o) { o.byte(kPathId & 0xFF).byte(0).byte(0).byte(0); }

void beginPath(VyrMetDc &dc) {
    Order o(kBeginPath);
    o.byte(0).byte(0);
    pathId(o);
    o.put(dc);
}

void endPath(VyrMetDc &dc) { putShort(dc, kEndPath, 0); }

// A wide line: the path's outline, filled in the line's colour.
void strokeWide(VyrVgc *vgc, VyrMetDc &dc, int16_t n, const uint8_t *flags, const VyrPoint *points) {
    setLineAttrs(vgc, dc);
    beginPath(dc);
    putPath(dc, n, flags, points);
    endPath(dc);
    Order modify(kModifyPath);
    modify.byte(kStrokeModification).byte(0);
    pathId(modify);
    modify.put(dc);
    Order fill(kFillPath);
    fill.byte(0).byte(0);
    pathId(fill);
    fill.put(dc);
    dc.drawn = 1;
}

void area(VyrVgc *vgc, VyrMetDc &dc, int16_t n, const uint8_t *flags, const VyrPoint *points) {
    setAreaAttrs(vgc, dc);
    putShort(dc, kBeginArea, 0);  // no boundary, alternate rule
    putPath(dc, n, flags, points);
    putShort(dc, kEndArea, 0);
    dc.drawn = 1;
}

bool validPoints(int16_t n, const VyrPoint *points) { return n > 0 && points; }

bool isWide(const VyrVgc *vgc) { return vgc->deviceLineWidth > vgc->driver->maxLineWidth; }

// ---- Slots.

void metClipPath(VyrVgc *vgc, int16_t n, const uint8_t *flags, const VyrPoint *points) {
    VyrMetState *s = metOf(vgc);
    if (!s || !beginSlot(s->dc)) return;
    VyrMetDc &dc = s->dc;
    Order clip(kSetClipPath);
    clip.byte(0).byte(0);
    if (!flags || !validPoints(n, points)) {
        clip.byte(0).byte(0).byte(0).byte(0);  // no path: the clip is reset
        clip.put(dc);
        return;
    }
    beginPath(dc);
    putPath(dc, n, flags, points);
    endPath(dc);
    pathId(clip);
    clip.put(dc);
}

void metFillPath(VyrVgc *vgc, int16_t n, const uint8_t *flags, const VyrPoint *points) {
    VyrMetState *s = metOf(vgc);
    if (!s || !flags || !validPoints(n, points) || !beginSlot(s->dc)) return;
    area(vgc, s->dc, n, flags, points);
}

void metStrokePath(VyrVgc *vgc, int16_t n, const uint8_t *flags, const VyrPoint *points) {
    VyrMetState *s = metOf(vgc);
    if (!s || !flags || !validPoints(n, points) || !beginSlot(s->dc)) return;
    if (isWide(vgc)) {
        strokeWide(vgc, s->dc, n, flags, points);
        return;
    }
    setLineAttrs(vgc, s->dc);
    putPath(s->dc, n, flags, points);
    s->dc.drawn = 1;
}

void metPolyline(VyrVgc *vgc, int16_t n, const VyrPoint *points) {
    VyrMetState *s = metOf(vgc);
    if (!s || n < 2 || !validPoints(n, points) || !beginSlot(s->dc)) return;
    if (isWide(vgc)) {
        strokeWide(vgc, s->dc, n, nullptr, points);
        return;
    }
    setLineAttrs(vgc, s->dc);
    putPath(s->dc, n, nullptr, points);
    s->dc.drawn = 1;
}

void metPolygon(VyrVgc *vgc, int16_t n, const VyrPoint *points, int16_t) {
    VyrMetState *s = metOf(vgc);
    if (!s || !validPoints(n, points) || !beginSlot(s->dc)) return;
    area(vgc, s->dc, n, nullptr, points);
}

void metBox(VyrVgc *vgc, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    VyrMetState *s = metOf(vgc);
    if (!s || !beginSlot(s->dc)) return;
    setAreaAttrs(vgc, s->dc);
    // Interior filled, no boundary, square corners.
    Order(kBoxAtGiven).byte(0x40).byte(0).point({x1, y1}).point({x2, y2}).word(0).word(0).put(s->dc);
    s->dc.drawn = 1;
}

void metDrawText(VyrVgc *vgc, int16_t x, int16_t y, const char *text) {
    VyrMetState *s = metOf(vgc);
    if (!s || !text || !beginSlot(s->dc)) return;
    int length = 0;
    while (length < kTextMax && text[length]) ++length;
    // Without a logical font the text keeps what was set; without a size it is not drawn.
    if (length == 0 || !setCharAttrs(vgc, s) || s->dc.cell <= 0) return;
    // A string longer than one order holds goes on where the characters
    // before it end, as the text is measured for this context.
    const int16_t dx = s->dc.directionX, dy = s->dc.directionY;
    const double ux = (dx == 1 && dy == 0) ? 1.0 : dx / 10000.0, uy = (dx == 1 && dy == 0) ? 0.0 : dy / 10000.0;
    int32_t advance = 0;
    for (int from = 0; from < length; from += kCharsPerString) {
        const int count = length - from < kCharsPerString ? length - from : kCharsPerString;
        const int16_t along = vyrVgcMapX(vgc, 0, static_cast<int16_t>(advance));
        const VyrPoint at{static_cast<int16_t>(x + vyrRound(along * ux)),
                          static_cast<int16_t>(y + vyrRound(along * uy))};
        Order o(kCharStringAtGiven);
        o.point(at);
        for (int i = 0; i < count; ++i) o.byte(static_cast<uint8_t>(text[from + i]));
        o.put(s->dc);
        for (int i = 0; i < count; ++i) {
            int16_t a = 0;
            vyrVgcCharBox(vgc, static_cast<uint8_t>(text[from + i]), &a, nullptr, nullptr);
            advance += a;
        }
        if (advance > 32767) advance = 32767;
    }
    s->dc.drawn = 1;
}

void release(VyrVgc *vgc, VyrMetState *s) {
    gpiStateFree(&s->gpi);
    vyrArrayFree(&s->dc.segments);
    vyrFree(s->dc.orders);
    vyrFree(s);
    vgc->driverState = nullptr;
    vgc->driver = nullptr;
}

// A context closed without vyrMetClose drops its recording.
int16_t metClose(VyrVgc *vgc) {
    if (VyrMetState *s = metOf(vgc)) release(vgc, s);
    return 1;
}

// The clipboard takes the metafile as the file it arrives in, and the
// program offers it until another takes the clipboard.
void clipboardRender(int16_t, const char *) {}

int toClipboard(const VyrMetState *s) {
    const char *transfer = vyrClipTransferFile();
    VyrFile f{};
    if (!transfer || !vyrFileCreate(&f, transfer)) {
        vyrAlertBeep(kAlertNoSystemObject);
        return 0;
    }
    const int written = vyrMetWrite(s, &f);
    if (!vyrFileClose(&f) || !written) {
        vyrFileDelete(transfer);
        vyrAlertBeep(kAlertNoSystemObject);
        return 0;
    }
    if (!vyrClipSetOwner(clipboardRender, 0)) {
        vyrFileDelete(transfer);
        vyrAlertBeep(kAlertNoSystemObject);
        return 0;
    }
    return vyrClipPutFile(transfer, "VYRMetafile", 0);
}

int toFile(const VyrMetState *s, const char *fileName) {
    if (vyrFileExists(fileName)) vyrFileDelete(fileName);
    VyrFile f{};
    bool ok = vyrFileCreate(&f, fileName) != 0;
    if (ok) {
        ok = vyrMetWrite(s, &f) != 0;
        ok = vyrFileClose(&f) && ok;
    }
    if (!ok) {
        vyrAlert(kAlertCannotWrite, 1, fileName);
        return 0;
    }
    return 1;
}

}  // namespace

int vyrMetOpen(VyrVgc *vgc, const VyrRect *rect) {
    if (!vgc || !rect) return 0;
    // A second open of one context starts again from a fresh recording.
    if (VyrMetState *old = metOf(vgc)) release(vgc, old);
    if (vgc->driver || vgc->driverState) return 0;
    auto *s = static_cast<VyrMetState *>(vyrMalloc(sizeof(VyrMetState)));
    if (!s) {
        vyrAlertBeep(kAlertOutOfMemory);
        return 0;
    }
    // The memory device's capabilities, with slots that record.
    s->driver = vyrMemoryDriver;
    s->driver.close = metClose;
    s->driver.maxLineWidth = 12;
    s->driver.clipPath = metClipPath;
    s->driver.fillPath = metFillPath;
    s->driver.strokePath = metStrokePath;
    s->driver.polyline = metPolyline;
    s->driver.polygon = metPolygon;
    s->driver.box = metBox;
    s->driver.drawText = metDrawText;
    vgc->driverState = s;
    vgc->driver = &s->driver;
    vgc->flipY = 1;
    // Device y counts up from the picture's foot unless the caller chose another.
    if (vgc->deviceHeight == 0) vgc->deviceHeight = rect->h;
    if (vgc->deviceWidth == 0) vgc->deviceWidth = rect->w;

    s->width = rect->w;
    s->height = rect->h;
    gpiStateInit(&s->gpi, 0, 253, 2.54 / 72.0 * vgc->unitsPerCm);
    vyrArrayInit(&s->dc.segments, sizeof(int32_t));
    s->dc.nextColour = kVyrMetFirstColour;
    return 1;
}

int vyrMetClose(VyrVgc *vgc, const char *fileName, int16_t clipboard) {
    VyrMetState *s = metOf(vgc);
    if (!s) return 0;  // its open failed, and said so
    int result = 1;
    if (s->dc.noMemory) {
        vyrAlertBeep(kAlertOutOfMemory);
        result = 0;
    } else if (!s->dc.drawn) {
        // An empty picture is no metafile to save.
        vyrAlertBeep(kAlertNoSystemObject);
        result = 0;
    } else if (clipboard) {
        result = toClipboard(s);
    } else if (fileName) {
        result = toFile(s, fileName);
    }
    release(vgc, s);
    return result;
}
