// The metafile document made of a recording: structured fields (an 8-byte
// introducer of big-endian length, class, identifier, flags and sequence
// number, then the field's data) for the document, the colour table, the
// fonts, the graphics data descriptor and one graphics data field per
// segment of drawing orders. Numbers of the document's own fields are
// big-endian; the values of the descriptor and the orders least
// significant byte first, two bytes each.
#include <cstring>

#include "layer/core/vyrfile.h"
#include "layer/graphics/vyrfont.h"
#include "layer/graphics/vyrmet.h"

namespace {

constexpr uint8_t kClass = 0xD3;

struct FieldId {
    uint8_t type, category;
};
constexpr FieldId kBeginDocument{0xA8, 0xA8};
constexpr FieldId kEndDocument{0xA9, 0xA8};
constexpr FieldId kBeginResourceGroup{0xA8, 0xC6};
constexpr FieldId kEndResourceGroup{0xA9, 0xC6};
constexpr FieldId kBeginColourTable{0xA8, 0x77};
constexpr FieldId kEndColourTable{0xA9, 0x77};
constexpr FieldId kColourTable{0xB0, 0x77};
constexpr FieldId kBeginGraphics{0xA8, 0xBB};
constexpr FieldId kEndGraphics{0xA9, 0xBB};
constexpr FieldId kBeginEnvironment{0xA8, 0xC7};
constexpr FieldId kEndEnvironment{0xA9, 0xC7};
constexpr FieldId kMapColourTable{0xAB, 0x77};
constexpr FieldId kMapCodedFont{0xAB, 0x8A};
constexpr FieldId kGraphicsDescriptor{0xA6, 0xBB};
constexpr FieldId kGraphicsData{0xEE, 0xBB};

constexpr int32_t kFieldMax = 32767;
constexpr uint16_t kTwipsPerTenInches = 14400;
constexpr uint16_t kCodePage = 850;

// A field's data, composed in the byte order each value has.
class Data {
public:
    Data &byte(int32_t v) {
        if (n_ < kMax) bytes_[n_] = static_cast<uint8_t>(v);
        ++n_;
        return *this;
    }
    Data &be16(int32_t v) { return byte((v >> 8) & 0xFF).byte(v & 0xFF); }
    Data &be32(uint32_t v) { return be16(static_cast<int32_t>(v >> 16)).be16(static_cast<int32_t>(v & 0xFFFF)); }
    Data &le16(int32_t v) { return byte(v & 0xFF).byte((v >> 8) & 0xFF); }
    Data &le32(int32_t v) { return le16(v & 0xFFFF).le16((v >> 16) & 0xFFFF); }
    Data &text(const char *s, int32_t width, uint8_t pad) {
        int32_t i = 0;
        for (; i < width && s[i]; ++i) byte(static_cast<uint8_t>(s[i]));
        for (; i < width; ++i) byte(pad);
        return *this;
    }
    Data &name() { return text("", 8, ' '); }
    const uint8_t *bytes() const { return bytes_; }
    int32_t size() const { return n_; }
    bool fits() const { return n_ <= kMax; }

private:
    static constexpr int32_t kMax = 4096;
    uint8_t bytes_[kMax] = {};
    int32_t n_ = 0;
};

bool introducer(VyrFile *f, FieldId id, int32_t dataBytes) {
    if (dataBytes < 0 || dataBytes > kFieldMax - 8) return false;
    const uint8_t head[4] = {kClass, id.type, id.category, 0};
    return vyrFileWriteWordBE(f, static_cast<uint16_t>(dataBytes + 8)) && vyrFileWrite(f, head, 4) &&
           vyrFileWriteWordBE(f, 0);
}

bool field(VyrFile *f, FieldId id, const Data &d) {
    return d.fits() && introducer(f, id, d.size()) && vyrFileWrite(f, d.bytes(), d.size());
}

bool namedField(VyrFile *f, FieldId id) {
    Data d;
    d.name();
    return field(f, id, d);
}

bool beginDocument(VyrFile *f) {
    Data d;
    d.name();
    // Two comment triplets: the first of 13 bytes, the second naming the maker.
    d.byte(13).byte(0x65).text("Zelk export", 11, ' ');
    d.byte(2 + 4).byte(0x65).text("Zelk", 4, ' ');
    return field(f, kBeginDocument, d);
}

// One element list of one colour per entry: its start index, the bits of
// red, green and blue, four bytes a colour, the colour high byte first.
void colourEntry(Data &d, int32_t index, const uint8_t rgb[3]) {
    d.byte(15).byte(1).byte(1).be16(0).be16(index).byte(8).byte(8).byte(8).byte(4);
    d.byte(0).byte(rgb[0]).byte(rgb[1]).byte(rgb[2]);
}

bool colourTable(VyrFile *f, const VyrMetDc &dc) {
    Data d;
    d.byte(0).be16(0);
    const uint8_t white[3] = {0xFF, 0xFF, 0xFF}, black[3] = {0, 0, 0};
    colourEntry(d, kVyrMetWhite, white);
    colourEntry(d, kVyrMetBlack, black);
    for (int32_t i = kVyrMetFirstColour; i < dc.nextColour && i < 256; ++i) colourEntry(d, i, dc.colours[i]);
    return field(f, kColourTable, d);
}

bool mapColourTable(VyrFile *f) {
    Data d;
    d.be16(14).byte(12).byte(0x02).byte(0x84).byte(0).name();
    return field(f, kMapColourTable, d);
}

bool contains(const char *text, const char *part) { return std::strstr(text, part) != nullptr; }

// The font of a local id: a coded font name, the id, the font's class,
// its code page and its typeface.
bool mapCodedFont(VyrFile *f, int32_t localId, int16_t font) {
    char face[kVyrFontNameMax];
    vyrFontName(font, face);
    Data d;
    d.be16(80);
    d.byte(12).byte(0x02).byte(0x84).byte(0).name();
    d.byte(4).byte(0x24).byte(0x05).byte(localId);
    d.byte(20).byte(0x1F).byte(contains(face, "Bold") ? 7 : 5).byte(5);
    d.be16(0).be16(0).byte(contains(face, "Italic") ? 0x80 : 0);
    for (int i = 0; i < 11; ++i) d.byte(0);
    d.byte(6).byte(0x20).be16(0).be16(kCodePage);
    d.byte(36).byte(0x02).byte(0x08).byte(0).text(face, 32, 0);
    return field(f, kMapCodedFont, d);
}

// 2-byte coordinates; a frame of the picture in twips; lengths 2 bytes and
// matrix elements 4; the identity as the viewing transform.
bool graphicsDescriptor(VyrFile *f, const VyrMetState *s) {
    Data d;
    d.byte(0xF7).byte(7).byte(0xB0).byte(0).byte(0).byte(2).byte(0).byte(0).byte(4);
    d.byte(0xF6).byte(22).byte(0x40).byte(0).byte(4).byte(0);
    d.le16(kTwipsPerTenInches).le16(kTwipsPerTenInches).le16(kTwipsPerTenInches);
    d.le16(0).le16(s->width - 1).le16(0).le16(s->height - 1).le16(0).le16(0);
    d.byte(0x21).byte(7).byte(8).be16(0xE000).byte(0x8F).byte(4).byte(5).byte(4);
    d.byte(0x21).byte(28).byte(7).be16(0xFC00).byte(0x8F);
    d.le32(65536).le32(0).le32(0).le32(65536).le32(0).le32(0);
    return field(f, kGraphicsDescriptor, d);
}

// A segment: its 16-byte header, then its orders, the one field holds.
bool graphicsData(VyrFile *f, const VyrMetDc &dc, int32_t segment, int32_t from, int32_t to) {
    const int32_t length = to - from;
    if (length < 0 || length > kVyrMetSegmentMax) return false;
    Data d;
    d.byte(0x70).byte(14).be32(static_cast<uint32_t>(segment + 1)).byte(0).byte(0).be16(length & 0xFFFF);
    d.be32(static_cast<uint32_t>(segment)).be16((length >> 16) << 3);
    return introducer(f, kGraphicsData, d.size() + length) && vyrFileWrite(f, d.bytes(), d.size()) &&
           vyrFileWrite(f, dc.orders + from, length);
}

int32_t segmentAt(const VyrMetDc &dc, int32_t i) {
    VyrArray starts = dc.segments;
    return *static_cast<const int32_t *>(vyrArrayAt(&starts, i));
}

}  // namespace

int vyrMetWrite(const VyrMetState *s, VyrFile *f) {
    if (!s || !f) return 0;
    const VyrMetDc &dc = s->dc;
    bool ok = beginDocument(f) && namedField(f, kBeginResourceGroup) && namedField(f, kBeginColourTable) &&
              colourTable(f, dc) && namedField(f, kEndColourTable) && namedField(f, kEndResourceGroup) &&
              namedField(f, kBeginGraphics) && namedField(f, kBeginEnvironment) && mapColourTable(f);
    VyrArray ids = s->gpi.fontIds;
    for (int32_t i = 0; ok && i < ids.count; ++i)
        ok = mapCodedFont(f, i + 1, *static_cast<const int16_t *>(vyrArrayAt(&ids, i)));
    ok = ok && namedField(f, kEndEnvironment) && graphicsDescriptor(f, s);
    for (int32_t i = 0; ok && i < dc.segments.count; ++i) {
        const int32_t to = i + 1 < dc.segments.count ? segmentAt(dc, i + 1) : dc.size;
        ok = graphicsData(f, dc, i, segmentAt(dc, i), to);
    }
    ok = ok && namedField(f, kEndGraphics) && namedField(f, kEndDocument);
    return ok ? 1 : 0;
}
