// GEM metafile output. Attributes are cached per group (line, fill, text,
// marker) so that a picture of many like objects states each attribute once;
// the first failed write sets the copy's error flag and silences the rest.
#include "layer/graphics/vyrgem.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <span>
#include <type_traits>
#include <vector>

#include "layer/graphics/vyrcurve.h"
#include "layer/graphics/vyrdevfile.h"

namespace {

// Opcodes and sub-functions of the records written.
constexpr int16_t kOpEscape = 5;
constexpr int16_t kOpPolyline = 6;
constexpr int16_t kOpFilledArea = 9;
constexpr int16_t kOpGdp = 11;
constexpr int16_t kOpTextAngle = 13;
constexpr int16_t kOpColourRep = 14;
constexpr int16_t kOpLineType = 15;
constexpr int16_t kOpLineWidth = 16;
constexpr int16_t kOpLineColour = 17;
constexpr int16_t kOpMarkerType = 18;
constexpr int16_t kOpMarkerHeight = 19;
constexpr int16_t kOpFont = 21;
constexpr int16_t kOpTextColour = 22;
constexpr int16_t kOpInterior = 23;
constexpr int16_t kOpFillStyle = 24;
constexpr int16_t kOpFillColour = 25;
constexpr int16_t kOpWritingMode = 32;
constexpr int16_t kOpAlignment = 39;
constexpr int16_t kOpTextStyle = 106;
constexpr int16_t kOpTextSize = 107;
constexpr int16_t kOpLineEnds = 108;
constexpr int16_t kOpUserPattern = 112;
constexpr int16_t kOpShading = 133;
constexpr int16_t kOpRgb = 138;

constexpr int16_t kEscPrivate = 99;
constexpr int16_t kEscDirectColour = 18500;

constexpr int16_t kGdpBar = 1;
constexpr int16_t kGdpArc = 6;
constexpr int16_t kGdpPie = 7;
constexpr int16_t kGdpRoundBox = 8;
constexpr int16_t kGdpFilledRoundBox = 9;
constexpr int16_t kGdpText = 10;
constexpr int16_t kGdpBezier = 13;

// First integers of the private escape records.
constexpr int16_t kPrivBeginArea = 80;
constexpr int16_t kPrivEndArea = 81;
constexpr int16_t kPrivTag = 102;
constexpr int16_t kPrivGroup = 103;
constexpr int16_t kPrivMarker = 107;
constexpr int16_t kPrivGradient = 118;
constexpr int16_t kPrivFont = 120;

// What a colour is for; in mode 2 these are also the opcodes of the colour
// index records, in mode 1 the first integer of the direct colour escape.
enum class Target : int16_t { line = kOpLineColour, fill = kOpFillColour, text = kOpTextColour };

// Mode 4 fills solid shapes with user pattern (grey × 32 + 127) / 255 of this table.
constexpr int16_t kUserPatterns[33][16] = {};

void gemSetColourRep(VyrVgc *vgc, int16_t colourIndex, int16_t red, int16_t green, int16_t blue);

VyrGemState *stateOf(VyrVgc *vgc) { return static_cast<VyrGemState *>(vgc->driverState); }

// The slots are reached only through the record's own copy; these checks
// guard the entry points that a caller may hand any context.
bool isGem(const VyrVgc *vgc) {
    return vgc && vgc->driver && vgc->driverState && vgc->driver->setColourRep == gemSetColourRep;
}

bool ready(const VyrVgc *vgc) { return vgc && vgc->driver && vgc->driverState; }

int16_t modeOf(const VyrVgc *vgc) { return vgc->driver->deviceWord1; }

// Ends the output: the device's flag and the block's both say so, and the
// block alone is asked before each record.
void fail(VyrVgc *vgc) {
    vyrDevFail(vgc->driver);
    stateOf(vgc)->out.failed = 1;
}

// Room for a record of `words` words in the output's block, filled by the
// caller; null once a write has failed, and nothing more is taken then. A
// record is put together in the block itself: a picture of many small
// objects is mostly records of a few words.
uint8_t *room(VyrVgc *vgc, size_t words) {
    VyrGemState *st = stateOf(vgc);
    uint8_t *at = words <= static_cast<size_t>(kVyrFileBlockSize / 2)
                      ? vyrFileBlockRoom(&st->out, static_cast<int32_t>(2 * words))
                      : nullptr;
    if (!at) {
        fail(vgc);
        return nullptr;
    }
    ++st->records;
    return at;
}

// Hands the block's records to the file now.
int handOver(VyrVgc *vgc) {
    VyrDriver *d = vgc->driver;
    if (vyrDevFailed(d)) return 0;
    if (vyrFileBlockFlush(&stateOf(vgc)->out)) return 1;
    fail(vgc);
    return 0;
}

uint8_t *put(uint8_t *at, int16_t value) {
    const auto v = static_cast<uint16_t>(value);
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
    return at + 2;
}

int record(VyrVgc *vgc, int16_t opcode, int16_t sub, std::span<const VyrPoint> points,
           std::span<const int16_t> ints) {
    uint8_t *at = room(vgc, 4 + 2 * points.size() + ints.size());
    if (!at) return 0;
    at = put(at, opcode);
    at = put(at, static_cast<int16_t>(points.size()));
    at = put(at, static_cast<int16_t>(ints.size()));
    at = put(at, sub);
    for (const VyrPoint &p : points) {
        at = put(at, p.x);
        at = put(at, p.y);
    }
    for (int16_t v : ints) at = put(at, v);
    return 1;
}

// A record of a few words known whole, in their order in the file: the
// brackets and the symbol each object of a large picture writes.
template <size_t N>
void wordsRecord(VyrVgc *vgc, const std::array<int16_t, N> &words) {
    uint8_t *at = room(vgc, N);
    if (!at) return;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(at, words.data(), sizeof words);
    } else {
        for (int16_t v : words) at = put(at, v);
    }
}

int record(VyrVgc *vgc, int16_t opcode, int16_t sub, std::initializer_list<int16_t> ints) {
    return record(vgc, opcode, sub, {}, std::span<const int16_t>(ints.begin(), ints.size()));
}

int16_t perMille(uint8_t c) { return static_cast<int16_t>((c * 200 + 25) / 51); }

bool sameRgb(const uint8_t cached[3], const VyrRgb4 &rgb) {
    return cached[0] == rgb.red && cached[1] == rgb.green && cached[2] == rgb.blue;
}

void keepRgb(uint8_t cached[3], const VyrRgb4 &rgb) {
    cached[0] = rgb.red;
    cached[1] = rgb.green;
    cached[2] = rgb.blue;
}

void colourRecord(VyrVgc *vgc, Target target, const VyrRgb4 &rgb, int16_t colourIndex) {
    const auto code = static_cast<int16_t>(target);
    const int16_t r = perMille(rgb.red), g = perMille(rgb.green), b = perMille(rgb.blue);
    switch (modeOf(vgc)) {
    case 0:
    case 3: {
        const int16_t sub = target == Target::line ? 2 : target == Target::fill ? 1 : 0;
        record(vgc, kOpRgb, sub, {r, g, b});
        break;
    }
    case 1:
        record(vgc, kOpEscape, kEscDirectColour, {code, r, g, b, static_cast<int16_t>((r + g + b) / 3)});
        break;
    case 2:
        record(vgc, code, 0, {colourIndex});
        break;
    default:
        if (target == Target::line) record(vgc, kOpLineColour, 0, {colourIndex});
        break;
    }
}

// Repeated at every group update until all four groups have been written once.
void writingMode(VyrVgc *vgc) {
    VyrGemState *st = stateOf(vgc);
    const bool allValid = st->lineValid && st->fillValid && st->textValid && st->markerValid;
    if (vgc->mix == st->mix && allValid) return;
    record(vgc, kOpWritingMode, 0, {vgc->mix});
    st->mix = vgc->mix;
}

void interiorRecord(VyrVgc *vgc, int16_t interior) {
    VyrGemState *st = stateOf(vgc);
    if (st->fillValid && interior == st->interior) return;
    record(vgc, kOpInterior, 0, {interior});
    st->interior = interior;
}

void styleRecord(VyrVgc *vgc, int16_t style) {
    VyrGemState *st = stateOf(vgc);
    if (st->fillValid && style == st->style) return;
    record(vgc, kOpFillStyle, 0, {style});
    st->style = style;
}

void lineGroup(VyrVgc *vgc) {
    VyrGemState *st = stateOf(vgc);
    st->markerSteady = 0;
    const VyrLineAttr &line = vgc->line;
    writingMode(vgc);
    const bool valid = st->lineValid;
    if (!valid || !sameRgb(st->lineRgb, line.rgb)) {
        colourRecord(vgc, Target::line, line.rgb, line.colourIndex);
        keepRgb(st->lineRgb, line.rgb);
        st->lineColourIndex = line.colourIndex;
    }
    interiorRecord(vgc, vgc->fill.interior);
    st->lineInterior = vgc->fill.interior;
    if (!valid || line.type != st->lineType) {
        record(vgc, kOpLineType, 0, {line.type});
        st->lineType = line.type;
    }
    if (!valid || vgc->deviceLineWidth != st->lineWidth) {
        const VyrPoint width[1] = {{vgc->deviceLineWidth, 0}};
        record(vgc, kOpLineWidth, 0, width, {});
        st->lineWidth = vgc->deviceLineWidth;
    }
    if (!valid || line.startEnd != st->lineStartEnd || line.endEnd != st->lineEndEnd) {
        record(vgc, kOpLineEnds, 0, {line.startEnd, line.endEnd});
        st->lineStartEnd = line.startEnd;
        st->lineEndEnd = line.endEnd;
    }
    st->lineValid = 1;
}

void fillGroup(VyrVgc *vgc) {
    VyrGemState *st = stateOf(vgc);
    st->markerSteady = 0;
    const VyrFillAttr &fill = vgc->fill;
    const int16_t mode = modeOf(vgc);
    if (fill.interior != st->lineInterior) st->fillValid = 0;
    const bool colourChanged = !st->fillValid || !sameRgb(st->fillRgb, fill.rgb);
    if (colourChanged) keepRgb(st->fillRgb, fill.rgb);
    writingMode(vgc);

    int16_t interior = fill.interior;
    if (interior == 4 && mode != 0) interior = 1;
    if (interior == 4) {
        interiorRecord(vgc, 4);
        record(vgc, kOpEscape, kEscPrivate,
               {kPrivGradient, fill.rgb.red, fill.rgb.green, fill.rgb.blue, fill.gradientAngle, fill.rgb2.red,
                fill.rgb2.green, fill.rgb2.blue, fill.gradientKind});
    } else if (interior == 2 || interior == 3) {
        interiorRecord(vgc, interior);
        styleRecord(vgc, static_cast<int16_t>(interior == 2 ? fill.style + 8 : fill.style));
    } else if (interior == 1 || colourChanged) {
        const int grey = 255 - (fill.rgb.red + fill.rgb.green + fill.rgb.blue) / 3;
        const auto greyStyle = static_cast<int16_t>((grey * 8 + 127) / 255);
        switch (mode) {
        case 0:
        case 3:
            interiorRecord(vgc, 1);
            break;
        case 1:
            interiorRecord(vgc, 4);
            interiorRecord(vgc, 2);
            styleRecord(vgc, greyStyle);
            record(vgc, kOpShading, 0, {static_cast<int16_t>((grey * 200 + 25) / 51)});
            break;
        case 2:
            interiorRecord(vgc, 2);
            styleRecord(vgc, greyStyle);
            break;
        default:
            interiorRecord(vgc, 4);
            record(vgc, kOpUserPattern, 0, {}, kUserPatterns[(grey * 32 + 127) / 255]);
            break;
        }
    }
    if (colourChanged) {
        colourRecord(vgc, Target::fill, fill.rgb, fill.colourIndex);
        st->fillColourIndex = fill.colourIndex;
    }
    st->fillValid = 1;
}

// In mode 0, once fonts are defined, font records name positions in their list.
int16_t fontValue(VyrVgc *vgc, int16_t font) {
    VyrGemState *st = stateOf(vgc);
    if (modeOf(vgc) != 0 || st->definedFonts.count == 0) return font;
    for (int32_t i = 0; i < st->definedFonts.count; ++i) {
        int16_t defined;
        std::memcpy(&defined, vyrArrayAt(&st->definedFonts, i), sizeof defined);
        if (defined == font) return static_cast<int16_t>(i);
    }
    return 0;  // callers define every font they draw with; the first is the fallback
}

void textGroup(VyrVgc *vgc) {
    VyrGemState *st = stateOf(vgc);
    st->markerSteady = 0;
    const VyrTextAttr &text = vgc->text;
    writingMode(vgc);
    const bool valid = st->textValid;
    if (!valid || !sameRgb(st->textRgb, text.rgb)) {
        colourRecord(vgc, Target::text, text.rgb, text.colourIndex);
        keepRgb(st->textRgb, text.rgb);
        st->textColourIndex = text.colourIndex;
    }
    const int16_t font = fontValue(vgc, text.font);
    if (!valid || font != st->font) {
        record(vgc, kOpFont, 0, {font});
        st->font = font;
    }
    if (!valid || text.size != st->size) {
        record(vgc, kOpTextSize, 0, {text.size});
        st->size = text.size;
    }
    if (!valid || text.style != st->styleBits) {
        record(vgc, kOpTextStyle, 0, {text.style});
        st->styleBits = text.style;
    }
    if (!valid || text.angle != st->angle) {
        record(vgc, kOpTextAngle, 0, {text.angle});
        st->angle = text.angle;
    }
    if (!valid || text.reserved1 != st->reserved1 || text.reserved2 != st->reserved2) {
        record(vgc, kOpAlignment, 0, {text.reserved1, text.reserved2});
        st->reserved1 = text.reserved1;
        st->reserved2 = text.reserved2;
    }
    st->textValid = 1;
}

// Path flags travel two to a word, the first in the low byte; an odd count
// is padded with 0.
void pathRecord(VyrVgc *vgc, int16_t opcode, int16_t n, const uint8_t *flags, const VyrPoint *points) {
    const int words = (n + 1) / 2;
    std::vector<int16_t> packed(static_cast<size_t>(words));
    for (int k = 0; k < words; ++k) {
        const uint8_t low = flags ? flags[2 * k] : 0;
        const uint8_t high = flags && 2 * k + 1 < n ? flags[2 * k + 1] : 0;
        packed[k] = static_cast<int16_t>(low | high << 8);
    }
    const bool bracket = modeOf(vgc) == 1;
    if (bracket) {
        const VyrPoint origin[1] = {{0, 0}};
        record(vgc, kOpGdp, kGdpBezier, origin, {});
    }
    record(vgc, opcode, kGdpBezier, {points, static_cast<size_t>(n)}, {packed.data(), packed.size()});
    if (bracket) record(vgc, kOpGdp, kGdpBezier, {});
}

bool pathFits(int16_t n, const VyrPoint *points) { return points && n > 0; }

// A reader keeps at most this many points of one record, so longer lines
// and areas are written as several records.
constexpr int kRecordPoints = 1024;

// A line in records that share their joining points; a path is cut only
// where a segment ends, never inside a curve.
void lineRecords(VyrVgc *vgc, int16_t n, const uint8_t *flags, const VyrPoint *points) {
    int first = 0;
    while (first < n - 1) {
        int last = first;
        for (int i = first; i < n - 1;) {
            const int step = flags && (flags[i] & kVyrPathBezier) && i + 3 < n ? 3 : 1;
            if (i + step - first + 1 > kRecordPoints) break;
            i += step;
            last = i;
        }
        const auto count = static_cast<int16_t>(last - first + 1);
        if (flags)
            pathRecord(vgc, kOpPolyline, count, flags + first, points + first);
        else
            record(vgc, kOpPolyline, 0, {points + first, static_cast<size_t>(count)}, {});
        first = last;
    }
}

using Contours = std::vector<std::vector<VyrPoint>>;

// The contours' part below (or from) at on x (axis 0) or y (axis 1). Both
// sides compute a crossing from the same two ends in the same order, so the
// pieces meet without a gap.
Contours clipHalf(const Contours &in, int axis, int32_t at, bool below) {
    auto coord = [axis](VyrPoint p) { return int32_t{axis ? p.y : p.x}; };
    auto other = [axis](VyrPoint p) { return static_cast<double>(axis ? p.x : p.y); };
    auto inside = [&](VyrPoint p) { return below ? coord(p) < at : coord(p) >= at; };
    auto cross = [&](VyrPoint a, VyrPoint b) {
        const VyrPoint p = coord(a) > coord(b) ? b : a, q = coord(a) > coord(b) ? a : b;
        const double t = static_cast<double>(at - coord(p)) / (coord(q) - coord(p));
        const auto o = static_cast<int16_t>(std::lround(other(p) + t * (other(q) - other(p))));
        const auto c = static_cast<int16_t>(at);
        return axis ? VyrPoint{o, c} : VyrPoint{c, o};
    };
    Contours out;
    for (const auto &c : in) {
        std::vector<VyrPoint> kept;
        for (size_t k = 0; k < c.size(); ++k) {
            const VyrPoint a = c[k], b = c[(k + 1) % c.size()];
            if (inside(a)) kept.push_back(a);
            if (inside(a) != inside(b)) kept.push_back(cross(a, b));
        }
        if (kept.size() >= 3) out.push_back(std::move(kept));
    }
    return out;
}

// An area of more points than a record holds is filled in pieces: it is
// halved across its longer side until each piece fits.
void areaRecords(VyrVgc *vgc, const Contours &contours, int depth) {
    size_t total = 0;
    int32_t x1 = INT32_MAX, y1 = INT32_MAX, x2 = INT32_MIN, y2 = INT32_MIN;
    for (const auto &c : contours) {
        total += c.size();
        for (VyrPoint p : c) {
            x1 = std::min<int32_t>(x1, p.x), x2 = std::max<int32_t>(x2, p.x);
            y1 = std::min<int32_t>(y1, p.y), y2 = std::max<int32_t>(y2, p.y);
        }
    }
    if (total == 0) return;
    if (total > kRecordPoints && depth < 24 && std::max(x2 - x1, y2 - y1) > 1) {
        const bool tall = y2 - y1 > x2 - x1;
        const int32_t at = tall ? y1 + (y2 - y1 + 1) / 2 : x1 + (x2 - x1 + 1) / 2;
        areaRecords(vgc, clipHalf(contours, tall ? 1 : 0, at, true), depth + 1);
        areaRecords(vgc, clipHalf(contours, tall ? 1 : 0, at, false), depth + 1);
        return;
    }
    std::vector<VyrPoint> points;
    std::vector<uint8_t> flags;
    for (const auto &c : contours) {
        for (size_t k = 0; k < c.size() && points.size() < kRecordPoints; ++k) {
            flags.push_back(k == 0 && !points.empty() ? kVyrPathMove : 0);
            points.push_back(c[k]);
        }
    }
    if (contours.size() == 1)
        record(vgc, kOpFilledArea, 0, {points.data(), points.size()}, {});
    else
        pathRecord(vgc, kOpFilledArea, static_cast<int16_t>(points.size()), flags.data(), points.data());
}

// A filled path in one record when it fits, else its flattened contours in pieces.
void fillRecords(VyrVgc *vgc, int16_t n, const uint8_t *flags, const VyrPoint *points) {
    if (n <= kRecordPoints) {
        if (flags)
            pathRecord(vgc, kOpFilledArea, n, flags, points);
        else
            record(vgc, kOpFilledArea, 0, {points, static_cast<size_t>(n)}, {});
        return;
    }
    std::vector<VyrPoint> flat(points, points + n);
    std::vector<uint8_t> flatFlags(flat.size(), 0);
    int16_t count = n;
    if (flags) {
        flat.resize(static_cast<size_t>(kVyrMaxPoints));
        flatFlags.resize(flat.size());
        count = static_cast<int16_t>(kVyrMaxPoints);
        vyrCurvePoints(n, points, flags, &count, flat.data(), flatFlags.data(), 80, 1);
    }
    Contours contours;
    for (int k = 0; k < count; ++k) {
        if (contours.empty() || (flatFlags[k] & kVyrPathMove)) contours.emplace_back();
        contours.back().push_back(flat[k]);
    }
    areaRecords(vgc, contours, 0);
}

void gemSetColourRep(VyrVgc *vgc, int16_t colourIndex, int16_t red, int16_t green, int16_t blue) {
    if (!ready(vgc)) return;
    record(vgc, kOpColourRep, 0, {colourIndex, red, green, blue});
}

void gemMetaRect(VyrVgc *vgc, int16_t a, int16_t b, int16_t c, int16_t d) {
    if (!ready(vgc) || vgc->metaMode != 0) return;
    record(vgc, kOpEscape, kEscPrivate, {kPrivGroup, a, b, c, d});
}

void gemDefineFont(VyrVgc *vgc, int16_t font, const char *faceName) {
    if (!ready(vgc)) return;
    VyrGemState *st = stateOf(vgc);
    for (int32_t i = 0; i < st->definedFonts.count; ++i) {
        int16_t defined;
        std::memcpy(&defined, vyrArrayAt(&st->definedFonts, i), sizeof defined);
        if (defined == font) return;
    }
    // A list that could not grow would shift every later position: the
    // output is lost either way, so it fails as a whole.
    if (!vyrArrayInsert(&st->definedFonts, st->definedFonts.count, &font)) {
        fail(vgc);
        return;
    }
    ++st->nextFont;
    // A font record written before the list existed named a font, not a
    // position: the next text must state its font again.
    st->textValid = 0;
    st->markerSteady = 0;
    int16_t ints[1 + kVyrGemFaceNameMax];
    ints[0] = kPrivFont;
    size_t n = 0;
    for (; faceName && faceName[n] && n < static_cast<size_t>(kVyrGemFaceNameMax); ++n)
        ints[1 + n] = static_cast<uint8_t>(faceName[n]);
    record(vgc, kOpEscape, kEscPrivate, {}, {ints, 1 + n});
}

void gemBeginArea(VyrVgc *vgc) {
    if (ready(vgc) && vgc->metaMode == 0)
        wordsRecord<5>(vgc, {kOpEscape, 0, 1, kEscPrivate, kPrivBeginArea});
}

void gemEndArea(VyrVgc *vgc) {
    if (ready(vgc) && vgc->metaMode == 0) wordsRecord<5>(vgc, {kOpEscape, 0, 1, kEscPrivate, kPrivEndArea});
}

void gemSetTag(VyrVgc *vgc, int16_t tag) {
    if (ready(vgc) && vgc->metaMode != 3) wordsRecord<6>(vgc, {kOpEscape, 0, 2, kEscPrivate, kPrivTag, tag});
}

void gemFillPath(VyrVgc *vgc, int16_t n, const uint8_t *flags, const VyrPoint *points) {
    if (!ready(vgc) || !pathFits(n, points)) return;
    fillGroup(vgc);
    fillRecords(vgc, n, flags, points);
}

void gemStrokePath(VyrVgc *vgc, int16_t n, const uint8_t *flags, const VyrPoint *points) {
    if (!ready(vgc) || !pathFits(n, points)) return;
    lineGroup(vgc);
    lineRecords(vgc, n, flags, points);
}

void gemPolyline(VyrVgc *vgc, int16_t n, const VyrPoint *points) {
    if (!ready(vgc) || n <= 0 || !points) return;
    lineGroup(vgc);
    if (n == 1)
        record(vgc, kOpPolyline, 0, {points, 1}, {});
    else
        lineRecords(vgc, n, nullptr, points);
}

void gemPolygon(VyrVgc *vgc, int16_t n, const VyrPoint *points, int16_t) {
    if (!ready(vgc) || n <= 0 || !points) return;
    fillGroup(vgc);
    fillRecords(vgc, n, nullptr, points);
}

// Mode 2 states its boxes by the other diagonal.
void boxRecord(VyrVgc *vgc, int16_t gdp, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    VyrPoint corners[2] = {{x1, y1}, {x2, y2}};
    if (modeOf(vgc) == 2) {
        corners[0].y = y2;
        corners[1].y = y1;
    }
    record(vgc, kOpGdp, gdp, corners, {});
}

void gemBox(VyrVgc *vgc, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    if (!ready(vgc)) return;
    fillGroup(vgc);
    boxRecord(vgc, kGdpBar, x1, y1, x2, y2);
}

void gemRoundBox(VyrVgc *vgc, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    if (!ready(vgc)) return;
    lineGroup(vgc);
    boxRecord(vgc, kGdpRoundBox, x1, y1, x2, y2);
}

void gemFillRoundBox(VyrVgc *vgc, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    if (!ready(vgc)) return;
    fillGroup(vgc);
    boxRecord(vgc, kGdpFilledRoundBox, x1, y1, x2, y2);
}

void gemArcPie(VyrVgc *vgc, int16_t pie, int16_t cx, int16_t cy, int16_t rx, int16_t ry, int16_t start,
               int16_t end) {
    if (!ready(vgc)) return;
    if (pie)
        fillGroup(vgc);
    else
        lineGroup(vgc);
    const VyrPoint points[2] = {{cx, cy}, {rx, ry}};
    const int16_t angles[2] = {start, end};
    record(vgc, kOpGdp, pie ? kGdpPie : kGdpArc, points, angles);
}

void gemDrawText(VyrVgc *vgc, int16_t x, int16_t y, const char *text) {
    if (!ready(vgc) || !text) return;
    textGroup(vgc);
    int16_t ints[2 + kVyrGemTextMax];
    ints[0] = ints[1] = 0;
    size_t n = 0;
    const bool own = vgc->metaMode == 0;
    for (; text[n] && n < static_cast<size_t>(kVyrGemTextMax); ++n) {
        const auto c = static_cast<uint8_t>(text[n]);
        ints[2 + n] = own ? c : vyrGemCharToFile(c);
    }
    const VyrPoint points[2] = {{x, y}, {0, 0}};
    record(vgc, kOpGdp, kGdpText, points, {ints, 2 + n});
}

VyrGemMarkerLook markerLookOf(const VyrVgc *vgc) {
    return VyrGemMarkerLook{vgc->fill, vgc->line, vgc->mix, vgc->deviceLineWidth, vgc->markerType, vgc->markerSize};
}

// Compared as bytes: every byte is a field.
static_assert(std::has_unique_object_representations_v<VyrGemMarkerLook>);

void gemMarker(VyrVgc *vgc, int16_t x, int16_t y) {
    if (!ready(vgc)) return;
    VyrGemState *st = stateOf(vgc);
    // The groups' records follow from the look and the state alone: a call
    // that wrote none changed no state, so a next one of the same look,
    // with no other attributes stated between, writes none either.
    const VyrGemMarkerLook look = markerLookOf(vgc);
    if (!st->markerSteady || std::memcmp(&look, &st->markerLook, sizeof look) != 0) {
        const uint32_t before = st->records;
        fillGroup(vgc);
        lineGroup(vgc);
        if (!st->markerValid || vgc->markerType != st->markerType) {
            record(vgc, kOpMarkerType, 0, {vgc->markerType});
            st->markerType = vgc->markerType;
        }
        if (!st->markerValid || vgc->markerSize != st->markerSize) {
            const VyrPoint height[1] = {{0, vgc->markerSize}};
            record(vgc, kOpMarkerHeight, 0, height, {});
            st->markerSize = vgc->markerSize;
        }
        st->markerValid = 1;
        st->markerSteady = st->records == before ? 1 : 0;
        st->markerLook = look;
    }
    wordsRecord<7>(vgc, {kOpEscape, 1, 1, kEscPrivate, x, y, kPrivMarker});
}

}  // namespace

const VyrDriver vyrGemDriver = [] {
    VyrDriver d{};
    d.version = 1;
    d.maxLineWidth = 1;
    d.wideLines = 1;
    d.wideDashedLines = 1;
    d.lineEnds = 1;
    d.unusedWord = 1;
    d.gradientFill = 1;
    d.hatchFill = 1;
    d.setColourRep = gemSetColourRep;
    d.metaRect = gemMetaRect;
    d.defineFont = gemDefineFont;
    d.beginArea = gemBeginArea;
    d.endArea = gemEndArea;
    d.setTag = gemSetTag;
    d.fillPath = gemFillPath;
    d.strokePath = gemStrokePath;
    d.polyline = gemPolyline;
    d.polygon = gemPolygon;
    d.box = gemBox;
    d.roundBox = gemRoundBox;
    d.fillRoundBox = gemFillRoundBox;
    d.arcPie = gemArcPie;
    d.drawText = gemDrawText;
    d.markedText = gemDrawText;
    d.marker = gemMarker;
    return d;
}();

int vyrGemOpen(VyrVgc *vgc, const VyrFile *file, int16_t mode) {
    if (!vgc || !file || mode < 0 || mode >= kVyrGemModeCount) return 0;
    // Refused over another device, whose records would be lost.
    auto *state = static_cast<VyrGemState *>(vyrDevAttach(vgc, vyrGemDriver, sizeof(VyrGemState)));
    if (!state) return 0;
    VyrDriver *copy = vgc->driver;
    copy->deviceWord1 = mode;
    copy->deviceWord2 = kVyrDevWriteOk;
    copy->outFile = *file;
    // Without these slots the layer draws rounded rectangles as paths and
    // markers as their shapes.
    if (mode != 0 && mode != 2) {
        copy->roundBox = nullptr;
        copy->fillRoundBox = nullptr;
    }
    if (mode != 0) copy->marker = nullptr;
    vyrArrayInit(&state->definedFonts, sizeof(int16_t));
    vyrFileBlockStart(&state->out, &copy->outFile);
    return 1;
}

namespace {

// The system's codes for the GEM set's 0x9E (sharp s) and 0xE0-0xEB (Greek),
// as a GEM reader takes them.
constexpr uint8_t kGemHigh[13] = {0xE1, 1, 2, 182, 16, 194, 19, 13, 20, 6, 17, 198, 4};

struct GemCharset {
    uint8_t toFile[256], fromFile[256];
    constexpr GemCharset() : toFile(), fromFile() {
        for (int c = 0; c < 256; ++c) toFile[c] = static_cast<uint8_t>(c);
        // The GEM codes those characters take; the system characters that
        // had those codes go to the codes left free, in order.
        uint8_t gem[13] = {0x9E};
        for (int i = 1; i < 13; ++i) gem[i] = static_cast<uint8_t>(0xE0 + i - 1);
        bool moved[256] = {}, taken[256] = {};
        for (int i = 0; i < 13; ++i) {
            toFile[kGemHigh[i]] = gem[i];
            moved[kGemHigh[i]] = true;
            taken[gem[i]] = true;
        }
        int freeCode = 0;
        for (int c = 0; c < 256; ++c) {
            if (moved[c] || !taken[c]) continue;
            while (freeCode < 256 && (!moved[freeCode] || taken[freeCode])) ++freeCode;
            toFile[c] = static_cast<uint8_t>(freeCode++);
        }
        for (int c = 0; c < 256; ++c) fromFile[toFile[c]] = static_cast<uint8_t>(c);
    }
};

constexpr GemCharset kGemCharset;

}  // namespace

uint8_t vyrGemCharToFile(uint8_t c) { return kGemCharset.toFile[c]; }
uint8_t vyrGemCharFromFile(uint8_t c) { return kGemCharset.fromFile[c]; }

int vyrGemBegin(VyrVgc *vgc, const VyrBox *extents, const int16_t pageSize[2], const VyrBox *window) {
    if (!isGem(vgc) || !extents || !pageSize || !window) return 0;
    const int16_t header[kVyrGemHeaderWords] = {
        -1,          kVyrGemHeaderWords, 101,        2,          extents->x1, extents->y1,
        extents->x2, extents->y2,        pageSize[0], pageSize[1], window->x1, window->y1,
        window->x2,  window->y2};
    // Handed over at once, so that a file that refuses writes shows here.
    if (!handOver(vgc)) return 0;
    uint8_t *at = room(vgc, kVyrGemHeaderWords);
    if (!at) return 0;
    for (int16_t word : header) at = put(at, word);
    if (!handOver(vgc)) return 0;
    if (vgc->metaMode != 0) record(vgc, kOpEscape, kEscPrivate, {kVyrGemOwnCharset});
    record(vgc, kOpWritingMode, 0, {kVyrMixReplace});
    stateOf(vgc)->mix = kVyrMixReplace;
    vgc->line = vyrLineSolid;
    vgc->fill = vyrFillDefault;
    vgc->text = vyrTextDefault;
    vyrVgcLineSetup(vgc);
    lineGroup(vgc);
    textGroup(vgc);
    fillGroup(vgc);
    handOver(vgc);
    return 1;
}

int vyrGemFlush(VyrVgc *vgc) { return isGem(vgc) && handOver(vgc) ? 1 : 0; }

int vyrGemClose(VyrVgc *vgc) {
    if (!isGem(vgc)) return 0;
    VyrDriver *d = vgc->driver;
    VyrGemState *st = stateOf(vgc);
    // The end word may still sit in the stream's buffer: a disk that fills
    // up shows only when it is flushed, and must not be reported as success.
    if (uint8_t *at = room(vgc, 1)) put(at, -1);
    handOver(vgc);
    const int result = vyrDevFlush(d);
    vyrArrayFree(&st->definedFonts);
    vyrDevDetach(vgc);
    return result;
}
