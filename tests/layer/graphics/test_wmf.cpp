// Windows metafile output, read back record by record and played on a small
// model of the GDI object table, and shown by an outside reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "layer/core/vyrfile.h"
#include "layer/core/vyrmem.h"
#include "layer/core/vyrrsrc.h"
#include "layer/graphics/vyrfont.h"
#include "layer/graphics/vyrscreen.h"
#include "layer/graphics/vyrtext.h"
#include "layer/graphics/vyrvgc.h"
#include "layer/graphics/vyrwmf.h"
#include "platform/pf_gfx.h"
#include "platform/pf_system.h"
#include "tests/support/test_paths.h"
#include "tests/layer/graphics/test_vector_support.h"

namespace {

using screentest::boxes;
using screentest::fontNamed;
using vectest::rgb4;

// --- A reader of what the driver wrote ---------------------------------------

uint16_t le16(const std::string &b, size_t at) {
    // Low byte first. The casts to uint8_t keep a byte of 0x80 or more from being sign-extended
    // over the other half. There is no range check here, so the caller has to know that both bytes
    // exist.
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}
// The high word is widened before the shift, because a uint16_t would be promoted to a signed int
// and overflow from 0x8000 up.
uint32_t le32(const std::string &b, size_t at) { return le16(b, at) | uint32_t{le16(b, at + 2)} << 16; }

// One record without its three leading words, the size in two words and the function number, so
// p.at(0) is the first parameter. The at() calls throw on a short record instead of reading past
// it.
struct Rec {
    uint16_t function = 0;
    std::vector<uint16_t> p;  // parameter words
    int16_t s(size_t i) const { return static_cast<int16_t>(p.at(i)); }
    uint32_t colour(size_t i) const { return p.at(i) | uint32_t{p.at(i + 1)} << 16; }
    // The bytes of words from index i on.
    std::string bytes(size_t i, size_t n) const {
        // An even k takes the low byte of a word and an odd k the high byte, the order in which
        // the bytes stand in the file.
        std::string out;
        for (size_t k = 0; k < n; ++k) out.push_back(static_cast<char>(p.at(i + k / 2) >> (k % 2 ? 8 : 0)));
        return out;
    }
};

struct Wmf {
    std::string fault;  // empty when the structure is sound
    size_t start = 0;   // offset of the metafile header
    uint32_t fileWords = 0, largest = 0;
    uint16_t objects = 0;
    // In file order, without the end record. The pointers that of() returns point into this vector
    // and last only as long as the Wmf does.
    std::vector<Rec> records;

    std::vector<const Rec *> of(uint16_t function) const {
        std::vector<const Rec *> out;
        for (const Rec &r : records)
            if (r.function == function) out.push_back(&r);
        return out;
    }
};

// Every size is checked against what remains; a fault ends the reading.
Wmf parse(const std::string &b, size_t start) {
    Wmf m;
    m.start = start;
    // The metafile header is nine words, 18 bytes. The caller passes its offset, since a placeable
    // or clipboard header may stand before it.
    if (b.size() < start + 18) {
        m.fault = "no header";
        return m;
    }
    // The fixed words of the header: type 1, a header length of 9 words, version 0x0300 and a last
    // word of 0.
    if (le16(b, start) != 1 || le16(b, start + 2) != 9 || le16(b, start + 4) != 0x0300 || le16(b, start + 16) != 0) {
        m.fault = "header words";
        return m;
    }
    m.fileWords = le32(b, start + 6);
    m.objects = le16(b, start + 10);
    m.largest = le32(b, start + 12);
    // Sizes in the format count 16-bit words, and the file size counts from the metafile header,
    // without what stands before it. An odd number of bytes cannot be a valid file.
    if ((b.size() - start) % 2 || m.fileWords != (b.size() - start) / 2) {
        m.fault = "file size " + std::to_string(m.fileWords) + " for " + std::to_string(b.size() - start) + " bytes";
        return m;
    }
    size_t at = start + 18;
    uint32_t largest = 0;
    for (;;) {
        if (at + 6 > b.size()) {
            m.fault = "no end record";
            return m;
        }
        const uint32_t size = le32(b, at);
        // A size includes the record's own three leading words. Less than 3 is refused because a
        // size of 0 would never move the position on. Dividing the remaining bytes, rather than
        // doubling the size, keeps a huge value from overflowing.
        if (size < 3 || size > (b.size() - at) / 2) {
            m.fault = "record size at " + std::to_string(at);
            return m;
        }
        Rec r;
        r.function = le16(b, at + 4);
        for (uint32_t i = 3; i < size; ++i) r.p.push_back(le16(b, at + 2 * i));
        largest = std::max(largest, size);
        at += 2 * size;
        // Function 0 ends the metafile. It must be exactly three words long and finish exactly at
        // the end of the file.
        if (r.function == 0) {
            if (size != 3 || at != b.size()) m.fault = "bytes after the end record";
            break;
        }
        m.records.push_back(r);
    }
    // The header's largest record has to be the true maximum, with the end record's three words
    // taken into account.
    if (largest != m.largest)
        m.fault = "largest record " + std::to_string(m.largest) + ", is " + std::to_string(largest);
    return m;
}

// --- The GDI object table played record by record ---------------------------

struct Obj {
    enum Kind { none, pen, brush, font } kind = none;
    // The parameter words of the record that created the object.
    std::vector<uint16_t> p;
};

// What a drawing record was drawn with.
struct Drawn {
    // Points into the Wmf that was played, so that Wmf has to outlive the result.
    const Rec *rec;
    // Copies, taken when the record is drawn. A later delete or a reuse of the slot does not
    // change what the drawing is known to have used.
    Obj pen, brush, font;
    uint32_t textColour;
};

struct Played {
    std::string fault;
    std::vector<Drawn> drawn;
    int created[4] = {};  // by kind
};

Played play(const Wmf &m) {
    Played out;
    // The table has as many slots as the header announces, so a file that keeps more objects alive
    // than it declares is caught by the create step.
    std::vector<Obj> table(m.objects);
    int selected[4] = {-1, -1, -1, -1};
    uint32_t textColour = 0;
    for (const Rec &r : m.records) {
        // A create record does not name its slot: playback takes the lowest free one. The driver
        // has to count the same way for its later select records to hit the right object.
        auto create = [&](Obj::Kind kind) {
            for (size_t i = 0; i < table.size(); ++i) {
                if (table[i].kind != Obj::none) continue;
                table[i] = Obj{kind, r.p};
                ++out.created[kind];
                return;
            }
            out.fault = "no free object slot";
        };
        switch (r.function) {
        case 0x02FA: create(Obj::pen); break;
        case 0x02FC: create(Obj::brush); break;
        case 0x02FB: create(Obj::font); break;
        // A select replaces only the current object of the same kind; the object's own kind
        // decides whether pen, brush or font changes.
        case 0x012D: {
            const uint16_t i = r.p.at(0);
            if (i >= table.size() || table[i].kind == Obj::none) out.fault = "select of a missing object";
            else selected[table[i].kind] = i;
            break;
        }
        case 0x01F0: {
            const uint16_t i = r.p.at(0);
            if (i >= table.size() || table[i].kind == Obj::none) out.fault = "delete of a missing object";
            else if (selected[table[i].kind] == i) out.fault = "delete of a selected object";
            else table[i] = Obj{};
            break;
        }
        case 0x0209: textColour = r.colour(0); break;
        // The drawing records: polygon, polyline, polypolygon, rounded rectangle, pie, arc and the
        // two text outputs. Each is kept with the objects and text colour in force at that moment.
        case 0x0324: case 0x0325: case 0x0538: case 0x061C: case 0x081A: case 0x0817: case 0x0521: case 0x0A32: {
            Drawn d{&r, {}, {}, {}, textColour};
            if (selected[Obj::pen] >= 0) d.pen = table[selected[Obj::pen]];
            if (selected[Obj::brush] >= 0) d.brush = table[selected[Obj::brush]];
            if (selected[Obj::font] >= 0) d.font = table[selected[Obj::font]];
            out.drawn.push_back(d);
            break;
        }
        default: break;
        }
        // Stops at the first fault, since slot numbers mean nothing once the table has gone wrong.
        if (!out.fault.empty()) return out;
    }
    return out;
}

// Pen: style, width, 0, colour; brush: style, colour, hatch.
bool isNullPen(const Obj &o) { return o.kind == Obj::pen && o.p.at(0) == 5; }

std::vector<VyrPoint> pointsOf(const Rec &r, size_t from, size_t n) {
    std::vector<VyrPoint> out;
    // Coordinates come as x, y pairs from word index from on. For a polyline or polygon that is 1,
    // after the point count.
    for (size_t i = 0; i < n; ++i) out.push_back({r.s(from + 2 * i), r.s(from + 2 * i + 1)});
    return out;
}

std::string str(const std::vector<VyrPoint> &points) {
    std::string s;
    for (const VyrPoint &p : points) s += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    return s;
}

class WmfDevice : public vectest::DeviceTest {
protected:
    // A device-5 context writing to a new file, begun on a picture rectangle.
    VyrVgc *begin(const std::string &file, int16_t kind = kVyrWmfPlaceable, VyrRect rect = {0, 0, 4000, 3000}) {
        VyrVgc *v = vyrVgcOpen(kVyrDevWmf, 0, nullptr, 0);
        EXPECT_NE(v, nullptr);
        // An ASSERT macro cannot be used in a function that returns a value, so the null case is
        // left by hand.
        if (!v) return nullptr;
        // Registered with the fixture. A test that closes the context itself calls forget first,
        // so that it is not closed twice.
        contexts_.push_back(v);
        EXPECT_EQ(vyrWmfOpen(v, file.c_str(), kind), 1);
        EXPECT_EQ(vyrWmfBegin(v, rect.x, rect.y, rect.w, rect.h), 1);
        return v;
    }

    // Ends the file and reads it back, the drawing from the first record
    // after the begin records on.
    Wmf finish(VyrVgc *v, const std::string &file, int16_t kind = kVyrWmfPlaceable) {
        EXPECT_EQ(vyrWmfClose(v, file.c_str()), 1);
        // The metafile starts after 22 bytes of placeable header, or after 101 bytes of clipboard
        // header: 14 of entry data, 79 of name and 8 of picture header.
        Wmf m = parse(testpaths::readFile(file), kind == kVyrWmfClipboard ? 101 : 22);
        EXPECT_EQ(m.fault, "");
        return m;
    }

};

// The records vyrWmfBegin writes: mapping, six objects, their selections
// and four modes.
constexpr size_t kBeginRecords = 16;

std::vector<Drawn> drawnOf(const Wmf &m) {
    // The result points into m, so callers keep the Wmf in a named variable rather than pass the
    // value of finish directly.
    Played p = play(m);
    EXPECT_EQ(p.fault, "");
    return p.drawn;
}

}  // namespace

TEST_F(WmfDevice, PlaceableHeaderBoundsChecksumAndMapping) {
    const std::string file = path("placeable.wmf");
    VyrVgc *v = begin(file, kVyrWmfPlaceable, {100, 200, 1000, 500});
    const Wmf m = finish(v, file);
    const std::string b = testpaths::readFile(file);
    ASSERT_GE(b.size(), 22u);
    EXPECT_EQ(le32(b, 0), 0x9AC6CDD7u);
    EXPECT_EQ(le16(b, 4), 0);
    EXPECT_EQ(static_cast<int16_t>(le16(b, 6)), 100);
    EXPECT_EQ(static_cast<int16_t>(le16(b, 8)), 200);
    // Right and bottom lie 4 units past origin plus size: 100 + 1000 + 4 = 1104 and 200 + 500 + 4
    // = 704.
    EXPECT_EQ(static_cast<int16_t>(le16(b, 10)), 1104);
    EXPECT_EQ(static_cast<int16_t>(le16(b, 12)), 704);
    EXPECT_EQ(le16(b, 14), 1524);  // units per inch: the records are in world units, 600 a centimetre
    EXPECT_EQ(le32(b, 16), 0u);
    uint16_t sum = 0;
    // The checksum is the exclusive-or of the ten words before it, so it changes with each of the
    // header fields checked above.
    for (size_t i = 0; i < 20; i += 2) sum ^= le16(b, i);
    EXPECT_EQ(le16(b, 20), sum);

    EXPECT_EQ(m.objects, 6);
    // 16 records: three for the mapping, six creates, three selects and four modes. An empty
    // picture has nothing after them.
    ASSERT_EQ(m.records.size(), kBeginRecords);  // an empty picture
    auto params = [&](size_t i) { return m.records[i].p; };
    EXPECT_EQ(m.records[0].function, 0x0103);
    EXPECT_EQ(params(0), (std::vector<uint16_t>{8}));
    EXPECT_EQ(m.records[1].function, 0x020B);
    // Window records give y before x. The extent below is one more than the size in each
    // direction, 501 and 1001.
    EXPECT_EQ(params(1), (std::vector<uint16_t>{200, 100}));
    EXPECT_EQ(m.records[2].function, 0x020C);
    EXPECT_EQ(params(2), (std::vector<uint16_t>{501, 1001}));
    // Created in order: hollow brush, null pen, font, pen, brush, font.
    const uint16_t created[6] = {0x02FC, 0x02FA, 0x02FB, 0x02FA, 0x02FC, 0x02FB};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(m.records[3 + i].function, created[i]) << i;
    EXPECT_EQ(params(3), (std::vector<uint16_t>{1, 0, 0, 0}));
    EXPECT_EQ(params(4), (std::vector<uint16_t>{5, 0, 0, 0, 0}));
    // Objects 0 to 2 are the hollow brush, the null pen and the first font. The other three are
    // made but not yet selected.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(m.records[9 + i].function, 0x012D);
        EXPECT_EQ(params(9 + i), (std::vector<uint16_t>{static_cast<uint16_t>(i)}));
    }
    // Raster operation 13 copies the pen, fill mode 1 is alternate, background mode 1 is
    // transparent and text alignment 24 puts the reference point on the baseline.
    const uint16_t modes[4][2] = {{0x0104, 13}, {0x0106, 1}, {0x0102, 1}, {0x012E, 24}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(m.records[12 + i].function, modes[i][0]);
        EXPECT_EQ(params(12 + i), (std::vector<uint16_t>{modes[i][1]}));
    }
    EXPECT_EQ(play(m).fault, "");
}

TEST_F(WmfDevice, ClipboardFileHoldsOneMetafilePictureEntry) {
    const std::string file = path("picture.clp");
    VyrVgc *v = begin(file, kVyrWmfClipboard, {0, 0, 2000, 1500});
    v->fill.rgb = rgb4(0xFF0000);
    vyrDevBox(v, 10, 10, 100, 100);
    const Wmf m = finish(v, file, kVyrWmfClipboard);
    const std::string b = testpaths::readFile(file);
    ASSERT_GE(b.size(), 101u);
    EXPECT_EQ(le16(b, 0), 50000);
    EXPECT_EQ(le16(b, 2), 1);
    // Format 3 is the clipboard's metafile picture.
    EXPECT_EQ(le16(b, 4), 3);
    // The entry's length is the metafile in bytes plus the 8 bytes of picture header before it.
    EXPECT_EQ(le32(b, 6), m.fileWords * 2 + 8);
    EXPECT_EQ(le32(b, 10), 93u);
    EXPECT_EQ(b.substr(14, 79), std::string(79, '\0'));
    EXPECT_EQ(le16(b, 93), 8);
    EXPECT_EQ(le16(b, 95), 2000);
    EXPECT_EQ(le16(b, 97), 1500);
    EXPECT_EQ(le16(b, 99), 0x130E);
    // The entry's data is the picture header and the metafile, to the file's end.
    EXPECT_EQ(le32(b, 10) + le32(b, 6), b.size());
    EXPECT_EQ(m.objects, 6);
    EXPECT_EQ(m.of(0x0324).size(), 1u);
}

TEST_F(WmfDevice, PenStylesAndColoursFollowTheLine) {
    struct Case {
        int16_t type;
        uint32_t rgb;
        uint16_t style, low, high;
    };
    // A colour is stored with red in the lowest byte, so 0x123456 becomes the low word 0x3412 and
    // the high word 0x0056. Types 1 to 6 give the pen styles 0, 1, 2, 3, 1 and 4; 7 and 9 fall
    // back to solid.
    const Case cases[] = {
        {1, 0xFF0000, 0, 0x00FF, 0x0000}, {2, 0x0000FF, 1, 0x0000, 0x00FF}, {3, 0x00FF00, 2, 0xFF00, 0},
        {4, 0x123456, 3, 0x3412, 0x0056}, {5, 0, 1, 0, 0},                   {6, 0, 4, 0, 0},
        {7, 0, 0, 0, 0},                  {9, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        const std::string file = path("pen.wmf");
        VyrVgc *v = begin(file);
        v->line = vyrLineSolid;
        v->line.type = c.type;
        v->line.rgb = rgb4(c.rgb);
        // Wide, yet within the width of 12 up to which this device draws dashed lines itself, so
        // each case gives one polyline and no emulated pieces.
        v->line.width = 7;
        const VyrPoint line[] = {{0, 0}, {500, 300}};
        vyrVgcPolyline(v, 2, line);
        forget(v);
        const Wmf m = finish(v, file);
        vyrVgcClose(v);
        const auto drawn = drawnOf(m);
        ASSERT_EQ(drawn.size(), 1u) << c.type;
        EXPECT_EQ(drawn[0].rec->function, 0x0325);
        const Obj &pen = drawn[0].pen;
        ASSERT_EQ(pen.kind, Obj::pen);
        EXPECT_EQ(pen.p, (std::vector<uint16_t>{c.style, 7, 0, c.low, c.high})) << "type " << c.type;
    }
}

TEST_F(WmfDevice, ObjectsAreMadeOnlyWhenTheirAttributesChange) {
    const std::string file = path("reuse.wmf");
    VyrVgc *v = begin(file);
    v->fill = vyrFillDefault;
    v->fill.rgb = rgb4(0x00FF00);
    const VyrPoint a[] = {{0, 0}, {100, 0}, {100, 100}};
    const VyrPoint b[] = {{200, 0}, {300, 0}, {300, 100}};
    vyrDevPolygon(v, 3, a);
    vyrDevPolygon(v, 3, b);
    v->line = vyrLineSolid;
    const VyrPoint l[] = {{0, 500}, {900, 500}};
    vyrVgcPolyline(v, 2, l);
    vyrDevPolygon(v, 3, a);
    vyrVgcPolyline(v, 2, l);
    v->fill.interior = 0;  // hollow: the standing brush, nothing made
    vyrDevPolygon(v, 3, b);
    const Wmf m = finish(v, file);
    const Played p = play(m);
    ASSERT_EQ(p.fault, "");
    // After the begin records: one brush and one pen, never made again.
    std::vector<Rec> drawing(m.records.begin() + kBeginRecords, m.records.end());
    int brushes = 0, pens = 0;
    for (const Rec &r : drawing) {
        brushes += r.function == 0x02FC;
        pens += r.function == 0x02FA;
    }
    EXPECT_EQ(brushes, 1);
    EXPECT_EQ(pens, 1);
    ASSERT_EQ(p.drawn.size(), 6u);
    // The drawing order is fill, fill, line, fill, line, hollow fill. Going back from line to fill
    // only selects the null pen and the brush that already exists.
    for (int i : {0, 1, 3}) {
        EXPECT_TRUE(isNullPen(p.drawn[i].pen)) << i;
        EXPECT_EQ(p.drawn[i].brush.p, (std::vector<uint16_t>{0, 0xFF00, 0, 0})) << i;
    }
    for (int i : {2, 4}) EXPECT_EQ(p.drawn[i].pen.p.at(0), 0) << i;
    EXPECT_EQ(p.drawn[5].brush.p, (std::vector<uint16_t>{1, 0, 0, 0}));
    // The hollow fill selects object 0 and makes no brush.
    EXPECT_EQ(drawing[drawing.size() - 2].function, 0x012D);
    EXPECT_EQ(drawing[drawing.size() - 2].p.at(0), 0);
}

TEST_F(WmfDevice, HatchedBrushesTakeTheHatchOfTheFillStyle) {
    // Indexed by fill style. The row 1, 0, 2, 3, 4, 5 starts again at style 6, and style 12 begins
    // it a third time.
    const int16_t hatchOf[13] = {1, 0, 2, 3, 4, 5, 1, 0, 2, 3, 4, 5, 1};
    const std::string file = path("hatch.wmf");
    VyrVgc *v = begin(file);
    const VyrPoint a[] = {{0, 0}, {100, 0}, {100, 100}};
    for (int16_t style = 0; style <= 12; ++style) {
        v->fill = vyrFillDefault;
        v->fill.interior = 3;
        v->fill.style = style;
        v->fill.rgb = rgb4(0x0000FF);
        vyrDevPolygon(v, 3, a);
    }
    v->fill.interior = 2;  // a device pattern is solid here
    vyrDevPolygon(v, 3, a);
    const Wmf m = finish(v, file);
    const auto drawn = drawnOf(m);
    ASSERT_EQ(drawn.size(), 14u);
    for (int16_t style = 0; style <= 12; ++style)
        EXPECT_EQ(drawn[style].brush.p, (std::vector<uint16_t>{2, 0, 0x00FF, static_cast<uint16_t>(hatchOf[style])}))
            << style;
    EXPECT_EQ(drawn[13].brush.p, (std::vector<uint16_t>{0, 0, 0x00FF, 0}));
}

TEST_F(WmfDevice, ArrowHeadsShortenTheLineAndFillInThePenColour) {
    const std::string file = path("arrow.wmf");
    VyrVgc *v = begin(file);
    v->line = vyrLineSolid;
    v->line.rgb = rgb4(0xFF0000);
    v->line.endEnd = 1;
    v->fill = vyrFillDefault;
    const VyrPoint line[] = {{0, 0}, {1000, 0}};
    vyrVgcPolyline(v, 2, line);
    const VyrPoint next[] = {{0, 200}, {100, 200}, {100, 300}};
    vyrDevPolygon(v, 3, next);  // the context's fill again
    const Wmf m = finish(v, file);
    const auto drawn = drawnOf(m);
    ASSERT_EQ(drawn.size(), 3u);
    // The line stops 123 units short of its end, at 1000 - 123 = 877, so that its square end does
    // not show beside the tip. At width 1 this fits 120 + 3 * width, and at width 10 in the next
    // test the same sum gives 150.
    EXPECT_EQ(str(pointsOf(*drawn[0].rec, 1, 2)), "(0,0)(877,0)");
    EXPECT_EQ(drawn[0].pen.p, (std::vector<uint16_t>{0, 1, 0, 0x00FF, 0}));
    const Rec &head = *drawn[1].rec;
    EXPECT_EQ(head.function, 0x0324);
    // A closed outline: the shaft's end, one corner, the tip at the line's true end point, the
    // other corner and back. The corners stand 31 to each side, which is 30 plus the line width.
    EXPECT_EQ(str(pointsOf(head, 1, 5)), "(877,0)(877,31)(1000,0)(877,-31)(877,0)");
    EXPECT_TRUE(isNullPen(drawn[1].pen));
    EXPECT_EQ(drawn[1].brush.p, (std::vector<uint16_t>{0, 0x00FF, 0, 0}));
    // The fill after it has its own colour again.
    EXPECT_EQ(drawn[2].brush.p, (std::vector<uint16_t>{0, 0xDEDE, 0x00DE, 0}));
}

TEST_F(WmfDevice, ArrowsAtBothEndsAndRepeatedEndPoints) {
    const std::string file = path("arrows.wmf");
    VyrVgc *v = begin(file);
    v->line = vyrLineSolid;
    v->line.width = 10;  // L = 150, W = 40
    v->line.startEnd = 1;
    v->line.endEnd = 1;
    // The repeated last point would give an arrow with no direction. The repeats are dropped
    // first, so the head takes its direction from (0, 0) to (600, 0).
    const VyrPoint line[] = {{0, 1000}, {0, 0}, {600, 0}, {600, 0}, {600, 0}};
    vyrVgcPolyline(v, 5, line);
    v->line.startEnd = v->line.endEnd = 0;
    const VyrPoint plain[] = {{5, 5}, {9, 9}, {9, 9}, {9, 9}};
    vyrVgcPolyline(v, 4, plain);
    const Wmf m = finish(v, file);
    const auto drawn = drawnOf(m);
    ASSERT_EQ(drawn.size(), 4u);
    // Both ends are shortened by 150: 1000 - 150 = 850 at the start and 600 - 150 = 450 at the
    // end. The count word shows that the repeated points are gone.
    EXPECT_EQ(str(pointsOf(*drawn[0].rec, 1, drawn[0].rec->p.at(0))), "(0,850)(0,0)(450,0)");
    EXPECT_EQ(str(pointsOf(*drawn[1].rec, 1, 5)), "(0,850)(-40,850)(0,1000)(40,850)(0,850)");
    EXPECT_EQ(str(pointsOf(*drawn[2].rec, 1, 5)), "(450,0)(450,40)(600,0)(450,-40)(450,0)");
    EXPECT_EQ(str(pointsOf(*drawn[3].rec, 1, drawn[3].rec->p.at(0))), "(5,5)(9,9)");
}

TEST_F(WmfDevice, RoundedBoxesArcsAndPies) {
    const std::string file = path("shapes.wmf");
    VyrVgc *v = begin(file);
    v->line = vyrLineSolid;
    v->fill = vyrFillDefault;
    v->fill.rgb = rgb4(0x00FF00);
    const VyrBox box{100, 200, 900, 700};
    vyrVgcRoundBox(v, &box);
    const VyrPoint a[] = {{0, 0}, {100, 0}, {100, 100}};
    vyrDevPolygon(v, 3, a);
    vyrVgcRoundBoxFill(v, &box);
    vyrVgcPie(v, 1000, 1000, 400, 200, 0, 900);
    vyrVgcArc(v, 1000, 1000, 400, 200, 900, 1800);
    const Wmf m = finish(v, file);
    const auto drawn = drawnOf(m);
    ASSERT_EQ(drawn.size(), 5u);
    // The outline: hollow brush, current pen, one unit more to the right and down.
    EXPECT_EQ(drawn[0].rec->function, 0x061C);
    // The parameters stand in reverse order: corner height and width, bottom, right, top, left.
    EXPECT_EQ(drawn[0].rec->p, (std::vector<uint16_t>{210, 210, 701, 901, 200, 100}));
    EXPECT_EQ(drawn[0].brush.p.at(0), 1);
    EXPECT_EQ(drawn[0].pen.p.at(0), 0);
    // A fill after the outline is not left hollow.
    EXPECT_EQ(drawn[1].brush.p, (std::vector<uint16_t>{0, 0xFF00, 0, 0}));
    // A fill with the null pen keeps the plain right and bottom edges, 900 and 700, where the
    // outline above has 901 and 701.
    EXPECT_EQ(drawn[2].rec->p, (std::vector<uint16_t>{210, 210, 700, 900, 200, 100}));
    EXPECT_TRUE(isNullPen(drawn[2].pen));
    EXPECT_EQ(drawn[2].brush.p.at(0), 0);
    // Pie from 0 to 90 degrees: end (cx, cy - ry), start (cx + rx, cy).
    EXPECT_EQ(drawn[3].rec->function, 0x081A);
    // After the two points come the edges of the ellipse's box: 1000 - 200 = 800, 1000 + 400 =
    // 1400, 1000 + 200 = 1200 and 1000 - 400 = 600.
    EXPECT_EQ(drawn[3].rec->p, (std::vector<uint16_t>{800, 1000, 1000, 1400, 800, 1400, 1200, 600}));
    EXPECT_TRUE(isNullPen(drawn[3].pen));
    EXPECT_EQ(drawn[4].rec->function, 0x0817);
    // The last argument of vyrVgcArc is an end angle and not a sweep: from 90 to 180 degrees the
    // arc starts at (1000, 800) and ends at (600, 1000), again written with the end first and y
    // before x.
    EXPECT_EQ(drawn[4].rec->p, (std::vector<uint16_t>{1000, 600, 800, 1000, 800, 1400, 1200, 600}));
    EXPECT_EQ(drawn[4].pen.p.at(0), 0);
}

TEST_F(WmfDevice, FilledPathsArePolyPolygonsOfTheirContours) {
    const std::string file = path("paths.wmf");
    VyrVgc *v = begin(file);
    v->fill = vyrFillDefault;
    // A square with a square hole.
    const VyrPoint ring[] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {20, 20}, {80, 20}, {80, 80}, {20, 80}};
    // The move flag at index 4 starts the second contour, the hole.
    const uint8_t flags[] = {0, 0, 0, 0, kVyrPathMove, 0, 0, 0};
    vyrVgcFillPath(v, 8, flags, ring);
    // Many small contours: all of them are written.
    std::vector<VyrPoint> dots;
    std::vector<uint8_t> dotFlags;
    for (int i = 0; i < 200; ++i) {
        const auto x = static_cast<int16_t>(10 * (i % 20)), y = static_cast<int16_t>(10 * (i / 20) + 500);
        for (VyrPoint p : {VyrPoint{x, y}, VyrPoint{static_cast<int16_t>(x + 5), y},
                           VyrPoint{x, static_cast<int16_t>(y + 5)}}) {
            dots.push_back(p);
            dotFlags.push_back(0);
        }
        // Marks the first of the three points just added, so that each triangle is a contour of
        // its own: 200 contours and 600 points.
        dotFlags[dotFlags.size() - 3] = kVyrPathMove;
    }
    vyrVgcFillPath(v, static_cast<int16_t>(dots.size()), dotFlags.data(), dots.data());
    const Wmf m = finish(v, file);
    const auto drawn = drawnOf(m);
    ASSERT_EQ(drawn.size(), 2u);
    const Rec &r = *drawn[0].rec;
    EXPECT_EQ(r.function, 0x0538);
    // The record holds the number of contours, then one point count for each, then the points.
    // With two contours of five points, the points start at words 3 and 3 + 2 * 5 = 13.
    ASSERT_EQ(r.p.at(0), 2);
    EXPECT_EQ(r.p.at(1), 5);  // each contour closed
    EXPECT_EQ(r.p.at(2), 5);
    EXPECT_EQ(str(pointsOf(r, 3, 5)), "(0,0)(100,0)(100,100)(0,100)(0,0)");
    EXPECT_EQ(str(pointsOf(r, 13, 5)), "(20,20)(80,20)(80,80)(20,80)(20,20)");
    EXPECT_TRUE(isNullPen(drawn[0].pen));
    EXPECT_EQ(drawn[1].rec->p.at(0), 200);
}

TEST_F(WmfDevice, StrokedPathsAreFlattenedIntoPolylinesPerContour) {
    const std::string file = path("stroke.wmf");
    VyrVgc *v = begin(file);
    v->line = vyrLineSolid;
    v->line.endEnd = 1;
    const VyrPoint path[] = {{0, 0}, {0, 600}, {600, 600}, {600, 0}, {1000, 0}, {2000, 0}};
    // The first four points are one Bezier curve. The move flag at index 4 begins a second,
    // straight contour.
    const uint8_t flags[] = {kVyrPathBezier, 0, 0, 0, kVyrPathMove, 0};
    vyrVgcStrokePath(v, 6, flags, path);
    const Wmf m = finish(v, file);
    const auto drawn = drawnOf(m);
    // Two contours, each with its arrow head.
    ASSERT_EQ(drawn.size(), 4u);
    const Rec &curve = *drawn[0].rec;
    EXPECT_EQ(curve.function, 0x0325);
    // More points than the four control points, so the curve was flattened and not written as its
    // control polygon.
    EXPECT_GT(curve.p.at(0), 4);
    EXPECT_EQ(drawn[1].rec->function, 0x0324);
    EXPECT_EQ(str(pointsOf(*drawn[2].rec, 1, 2)), "(1000,0)(1877,0)");
    EXPECT_EQ(str(pointsOf(*drawn[3].rec, 1, 5)), "(1877,0)(1877,31)(2000,0)(1877,-31)(1877,0)");
}

// A drawing's longest objects are written whole: a polyline and a polygon of
// 16383 points in one record each, a path of curves flattened beyond the
// 2048 points a run once held.
TEST_F(WmfDevice, LongLinesAreasAndPathsAreWrittenWhole) {
    const std::string file = path("long.wmf");
    VyrVgc *v = begin(file);
    v->line = vyrLineSolid;
    v->fill = vyrFillDefault;
    // 16383 points make 32766 coordinates, which still fits a signed 16-bit number.
    std::vector<VyrPoint> pts(16383);
    for (size_t i = 0; i < pts.size(); ++i) pts[i] = {static_cast<int16_t>(i % 3000), static_cast<int16_t>(i / 3000)};
    const auto n = static_cast<int16_t>(pts.size());
    vyrVgcPolyline(v, n, pts.data());
    vyrVgcPolygon(v, n, pts.data());
    // 1000 curves of four points each, most of them turning.
    std::vector<VyrPoint> curves;
    std::vector<uint8_t> flags;
    for (int k = 0; k < 1000; ++k) {
        const auto x = static_cast<int16_t>(k * 3);
        for (VyrPoint p : {VyrPoint{x, 0}, VyrPoint{x, 900}, VyrPoint{static_cast<int16_t>(x + 3), 900}}) {
            curves.push_back(p);
            // The push comes first, so a size that leaves 1 when divided by 3 marks the first of
            // each group of three points.
            flags.push_back(curves.size() % 3 == 1 ? kVyrPathBezier : 0);
        }
    }
    // A curve ends where the next one starts, so three points are added per curve and this last
    // one closes the run: 3001 points for 1000 curves.
    curves.push_back({3000, 0});
    flags.push_back(0);
    vyrVgcStrokePath(v, static_cast<int16_t>(curves.size()), flags.data(), curves.data());
    const Wmf m = finish(v, file);
    const auto drawn = drawnOf(m);
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[0].rec->function, 0x0325);
    EXPECT_EQ(drawn[0].rec->p.at(0), 16383);
    EXPECT_EQ(str(pointsOf(*drawn[0].rec, 1 + 2 * 16382, 1)), str(pointsOf(*drawn[1].rec, 1 + 2 * 16382, 1)));
    EXPECT_EQ(drawn[1].rec->function, 0x0324);
    EXPECT_EQ(drawn[1].rec->p.at(0), 16383);
    // The flattened path reaches its last point.
    const Rec &flat = *drawn[2].rec;
    EXPECT_GT(flat.p.at(0), 2048);
    EXPECT_EQ(str(pointsOf(flat, 1 + 2 * (flat.p.at(0) - 1), 1)), "(3000,0)");
}

TEST_F(WmfDevice, FontsByFaceAndStyle) {
    withFonts();
    struct Case {
        const char *face;
        // Bit 1 is bold, bit 4 italic and bit 8 underline. Italic and underline go into the font
        // record as the bit itself, hence the 4 and the 8 in the table.
        int16_t style;
        uint16_t weight;
        // Pitch and family: 49 is fixed pitch and modern, 34 variable and swiss, 18 variable and
        // roman.
        uint8_t italic, underline, pitch;
    };
    const Case cases[] = {
        {"Courier", 0, 400, 0, 0, 49},
        {"Helvetica Bold Italic", 0, 700, 1, 0, 34},
        {"Times New Roman Italic", 8, 400, 1, 8, 18},
        {"Times New Roman Bold", 0, 700, 0, 0, 18},
        {"Courier Bold", 1, 700, 0, 0, 34},  // any other face: the style bits
        {"Courier Italic", 4, 400, 4, 0, 34},
    };
    for (const Case &c : cases) {
        const std::string file = path("font.wmf");
        VyrVgc *v = begin(file);
        const int16_t font = fontNamed(c.face);
        ASSERT_GE(font, 0) << c.face;
        v->text = vyrTextDefault;
        v->text.font = font;
        v->text.size = 10;
        v->text.style = c.style;
        v->text.angle = 450;
        v->text.rgb = rgb4(0x0000FF);
        vyrVgcText(v, 100, 200, "Ab");
        forget(v);
        const Wmf m = finish(v, file);
        vyrVgcClose(v);
        const auto drawn = drawnOf(m);
        ASSERT_EQ(drawn.size(), 1u);
        const Obj &f = drawn[0].font;
        ASSERT_EQ(f.kind, Obj::font);
        // 10 points are 10 / 72 * 1524 = 211.7 world units. The negative sign tells GDI that this
        // is the height of the characters and not of the whole cell.
        EXPECT_EQ(static_cast<int16_t>(f.p.at(0)), -212) << c.face;
        EXPECT_EQ(f.p.at(2), 450);
        EXPECT_EQ(f.p.at(4), c.weight) << c.face;
        // Wrapped as a record so that bytes() can take the byte fields and the face name apart.
        const Rec fr{0, f.p};
        const std::string bytes = fr.bytes(5, 8);
        EXPECT_EQ(static_cast<uint8_t>(bytes[0]), c.italic) << c.face;
        EXPECT_EQ(static_cast<uint8_t>(bytes[1]), c.underline) << c.face;
        EXPECT_EQ(static_cast<uint8_t>(bytes[6]), 1);
        EXPECT_EQ(static_cast<uint8_t>(bytes[7]), c.pitch) << c.face;
        // The face and its terminator, padded to whole words.
        const size_t n = std::strlen(c.face) + 1;
        // Five words and eight single bytes come before the name, nine words in all. For Courier n
        // is 8 with the terminator, so the record has 9 + 4 = 13 words.
        EXPECT_EQ(f.p.size(), 9 + (n + 1) / 2) << c.face;
        EXPECT_EQ(fr.bytes(9, n), std::string(c.face, n)) << c.face;
        EXPECT_EQ(drawn[0].textColour, 0x00FF0000u);
        const Rec &t = *drawn[0].rec;
        EXPECT_EQ(t.function, 0x0521);
        // Character count, the two characters in one word with the first in the low byte, then y
        // and x.
        EXPECT_EQ(t.p, (std::vector<uint16_t>{2, 'A' | 'b' << 8, 200, 100}));
    }
}

TEST_F(WmfDevice, TextIsWrittenInThePmCodePageWithItsAdvances) {
    withFonts();
    const std::string file = path("text.wmf");
    VyrVgc *v = begin(file);
    v->text = vyrTextDefault;
    v->text.font = fontNamed("Helvetica");
    const char text[] = "a\x84z";
    char converted[sizeof text];
    std::memcpy(converted, text, sizeof text);
    // Converts in place, so it works on a copy; the context is given the original text and has to
    // do the same conversion itself.
    vyrToPmCodepage(converted);
    vyrVgcText(v, 10, 20, text);
    // These are start positions, while the record holds the step after each character: 50 - 0 = 50
    // and 120 - 50 = 70. The last character has no successor, so its step is its own width, taken
    // from vyrVgcCharBox.
    const int16_t offsets[] = {0, 50, 120};
    vyrVgcTextAdvances(v, 30, 40, text, offsets);
    int16_t last = 0;
    vyrVgcCharBox(v, 'z', &last, nullptr, nullptr);
    EXPECT_GT(last, 0);
    const Wmf m = finish(v, file);
    const auto drawn = drawnOf(m);
    ASSERT_EQ(drawn.size(), 2u);
    const Rec &out = *drawn[0].rec;
    EXPECT_EQ(out.p.at(0), 3);
    // Three characters fill one and a half words, so a zero byte pads them and y follows at word
    // 3.
    EXPECT_EQ(out.bytes(1, 4), std::string(converted, 3) + '\0');
    EXPECT_EQ(out.s(3), 20);
    EXPECT_EQ(out.s(4), 10);
    const Rec &ext = *drawn[1].rec;
    EXPECT_EQ(ext.function, 0x0A32);
    // y, x, count and options, then two words of text and three steps. Options of 0 mean that no
    // rectangle stands between them.
    ASSERT_EQ(ext.p.size(), 4u + 2 + 3);
    EXPECT_EQ(ext.s(0), 40);
    EXPECT_EQ(ext.s(1), 30);
    EXPECT_EQ(ext.p.at(2), 3);
    EXPECT_EQ(ext.p.at(3), 0);
    EXPECT_EQ(ext.bytes(4, 3), std::string(converted, 3));
    EXPECT_EQ(ext.s(6), 50);
    EXPECT_EQ(ext.s(7), 70);
    EXPECT_EQ(ext.s(8), last);
}

TEST_F(WmfDevice, LinesTheDeviceCannotDrawAreBrokenDownByTheLayer) {
    const std::string file = path("wide.wmf");
    VyrVgc *v = begin(file);
    v->line = vyrLineSolid;
    v->line.width = 12;
    const VyrPoint line[] = {{0, 0}, {1000, 0}};
    vyrVgcPolyline(v, 2, line);
    v->line.width = 40;  // wide and solid: still one pen
    vyrVgcPolyline(v, 2, line);
    v->line.type = 2;  // wide and dashed: pieces
    vyrVgcPolyline(v, 2, line);
    const Wmf m = finish(v, file);
    const auto drawn = drawnOf(m);
    // Two solid lines and at least two pieces of the dashed one. The number of pieces is left
    // open.
    ASSERT_GE(drawn.size(), 4u);
    EXPECT_EQ(drawn[0].pen.p.at(1), 12);
    EXPECT_EQ(drawn[1].pen.p.at(1), 40);
    // The dashes are areas filled in the line's colour.
    for (size_t i = 2; i < drawn.size(); ++i) {
        const uint16_t f = drawn[i].rec->function;
        EXPECT_TRUE(f == 0x0324 || f == 0x0538) << i << ": " << std::hex << f;
        EXPECT_TRUE(isNullPen(drawn[i].pen)) << i;
    }
}

TEST_F(WmfDevice, AFailedWriteIsReportedOnceAtClose) {
    if (!std::ifstream("/dev/full").good()) GTEST_SKIP() << "no /dev/full";
    VyrVgc *v = vyrVgcOpen(kVyrDevWmf, 0, nullptr, 0);
    ASSERT_NE(v, nullptr);
    contexts_.push_back(v);
    ASSERT_EQ(vyrWmfOpen(v, "/dev/full", kVyrWmfPlaceable), 1);
    vyrWmfBegin(v, 0, 0, 100, 100);
    v->fill = vyrFillDefault;
    const VyrPoint a[] = {{0, 0}, {100, 0}, {100, 100}};
    // Opening /dev/full succeeds and writing to it fails. Each new colour needs a new brush, so
    // the records outgrow the stream's buffer and the failure comes while drawing, where it must
    // stay silent until the close.
    for (int i = 0; i < 5000; ++i) {
        v->fill.rgb = rgb4(static_cast<uint32_t>(i));
        vyrDevPolygon(v, 3, a);
    }
    EXPECT_EQ(boxes().size(), 0u);
    EXPECT_EQ(vyrWmfClose(v, "/dev/full"), 0);
    ASSERT_EQ(boxes().size(), 1u);
    if (library_) {
        EXPECT_NE(boxes()[0].find("/dev/full"), std::string::npos) << boxes()[0];
    }
    // The driver is detached although the close failed, so the context can still be closed in the
    // ordinary way.
    EXPECT_EQ(v->driver, nullptr);
}

TEST_F(WmfDevice, ABufferedFailureAtCloseIsAFailureToo) {
    if (!std::ifstream("/dev/full").good()) GTEST_SKIP() << "no /dev/full";
    VyrVgc *v = vyrVgcOpen(kVyrDevWmf, 0, nullptr, 0);
    ASSERT_NE(v, nullptr);
    contexts_.push_back(v);
    ASSERT_EQ(vyrWmfOpen(v, "/dev/full", kVyrWmfClipboard), 1);
    vyrWmfBegin(v, 0, 0, 100, 100);  // small enough to stay in the stream's buffer
    // Nothing has reached the disk before the close, so the error appears only when the buffer is
    // written out. The result of that last step has to count as well.
    EXPECT_EQ(vyrWmfClose(v, "/dev/full"), 0);
    EXPECT_EQ(boxes().size(), 1u);
}

TEST_F(WmfDevice, OpenFailuresLeaveTheContextAsItWas) {
    VyrVgc *v = vyrVgcOpen(kVyrDevWmf, 0, nullptr, 0);
    ASSERT_NE(v, nullptr);
    contexts_.push_back(v);
    const std::string missing = path("no/such/folder/x.wmf");
    EXPECT_EQ(vyrWmfOpen(v, missing.c_str(), kVyrWmfPlaceable), 0);
    EXPECT_EQ(v->driver, nullptr);
    EXPECT_EQ(v->driverState, nullptr);
    ASSERT_EQ(boxes().size(), 1u);
    if (library_) {
        EXPECT_NE(boxes()[0].find(missing), std::string::npos);
    }

    // Makes the next allocation fail. The open then has to leave no driver in the context and no
    // file behind.
    vyrMemFailNext();
    EXPECT_EQ(vyrWmfOpen(v, path("oom.wmf").c_str(), kVyrWmfPlaceable), 0);
    EXPECT_EQ(v->driver, nullptr);
    EXPECT_EQ(boxes().size(), 2u);
    EXPECT_FALSE(std::ifstream(path("oom.wmf")).good());

    // Without an open device there is nothing to begin or close.
    EXPECT_EQ(vyrWmfBegin(v, 0, 0, 10, 10), 0);
    EXPECT_EQ(vyrWmfClose(v, "x"), 0);
}

TEST_F(WmfDevice, AContextClosedWithoutTheDriversCloseGivesItsFileBack) {
    const std::string file = path("unfinished.wmf");
    VyrVgc *v = vyrVgcOpen(kVyrDevWmf, 0, nullptr, 0);
    ASSERT_NE(v, nullptr);
    // The context is not registered with the fixture, because this test closes it itself. Closing
    // it has to go through the driver, which answers 0 because vyrWmfClose was never called.
    ASSERT_EQ(vyrWmfOpen(v, file.c_str(), kVyrWmfPlaceable), 1);
    vyrWmfBegin(v, 0, 0, 10, 10);
    EXPECT_EQ(vyrVgcClose(v), 0);  // the file is unfinished
    EXPECT_EQ(vyrFileDelete(file.c_str()), 1);
}

TEST_F(WmfDevice, AFileWithoutItsHeaderIsAFailure) {
    const std::string file = path("headless.wmf");
    VyrVgc *v = vyrVgcOpen(kVyrDevWmf, 0, nullptr, 0);
    ASSERT_NE(v, nullptr);
    contexts_.push_back(v);
    ASSERT_EQ(vyrWmfOpen(v, file.c_str(), kVyrWmfPlaceable), 1);
    // vyrWmfBegin was never called, so there is no header to complete, and the close reports that
    // with a message and 0.
    EXPECT_EQ(vyrWmfClose(v, file.c_str()), 0);
    EXPECT_EQ(boxes().size(), 1u);
}

// libwmf's own programs draw what the records say. (ImageMagick's reader
// of these files leaves polylines out, so it is no judge of them.)
TEST_F(WmfDevice, OutsideReadersShowThePicture) {
    ASSERT_TRUE(std::ifstream("/usr/bin/wmf2gd").good()) << "libwmf-bin (scripts/install-deps)";
    ASSERT_TRUE(std::ifstream("/usr/bin/wmf2svg").good()) << "libwmf-bin (scripts/install-deps)";
    ASSERT_TRUE(std::ifstream("/usr/bin/convert").good()) << "imagemagick (scripts/install-deps)";
    withFonts();
    const std::string file = path("outside.wmf");
    // Twice as wide as high: the red square fills the left half and the blue disc stands in the
    // middle of the right one.
    VyrVgc *v = begin(file, kVyrWmfPlaceable, {0, 0, 2880, 1440});
    v->fill = vyrFillDefault;
    v->fill.rgb = rgb4(0xFF0000);
    VyrBox left{0, 0, 1439, 1439};
    vyrVgcBar(v, &left);
    v->fill.rgb = rgb4(0x0000FF);
    vyrVgcPie(v, 2160, 720, 500, 500, 0, 3600);
    v->line = vyrLineSolid;
    v->line.rgb = rgb4(0x00C000);
    v->line.width = 80;
    v->line.endEnd = 1;
    const VyrPoint line[] = {{100, 1300}, {1300, 1300}};
    vyrVgcPolyline(v, 2, line);
    v->text = vyrTextDefault;
    v->text.font = fontNamed("Helvetica");
    v->text.size = 24;
    vyrVgcText(v, 100, 400, "WMF");
    // The file is complete only after the close, so this comes before the outside programs are
    // run.
    finish(v, file);

    const std::string dir = dir_;
    const std::string png = dir + "/outside.png", ppm = dir + "/outside.ppm";
    ASSERT_EQ(std::system(("/usr/bin/wmf2gd -t png -o '" + png + "' '" + file + "' 2>/dev/null").c_str()), 0);
    ASSERT_EQ(std::system(("/usr/bin/convert '" + png + "' -depth 8 ppm:'" + ppm + "' 2>/dev/null").c_str()), 0);
    const std::string img = testpaths::readFile(ppm);
    std::istringstream in(img);
    std::string magic;
    int w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    // Takes the single whitespace character between the PPM header and the pixels. Without it the
    // offset below would be one byte early and the colours would be shifted.
    in.get();
    ASSERT_EQ(magic, "P6");
    const size_t start = static_cast<size_t>(in.tellg());
    ASSERT_GE(w, 100);
    ASSERT_GE(h, 50);
    ASSERT_GE(img.size(), start + 3 * static_cast<size_t>(w) * h);
    // Takes positions as fractions of the picture, because the reader chooses the size in pixels.
    // The size check above keeps fractions below 1 inside the data.
    auto at = [&](double fx, double fy) {
        const size_t i = start + 3 * (static_cast<size_t>(fy * h) * w + static_cast<size_t>(fx * w));
        return uint32_t{static_cast<uint8_t>(img[i])} << 16 | uint32_t{static_cast<uint8_t>(img[i + 1])} << 8 |
               static_cast<uint8_t>(img[i + 2]);
    };
    EXPECT_EQ(at(0.25, 0.3), 0xFF0000u);  // the left square
    EXPECT_EQ(at(0.75, 0.5), 0x0000FFu);  // the disc
    // A point below and to the right of the disc, where the paper has to stay white.
    EXPECT_EQ(at(0.97, 0.95), 0xFFFFFFu);
    EXPECT_EQ(at(0.20, 0.9), 0x00C000u);  // the wide line
    // 0.449 * 2880 is about 1293, close to the tip at 1300. The shaft ends long before that, at
    // 1300 - 360 = 940 for a width of 80, so only the head can colour this point.
    EXPECT_EQ(at(0.449, 0.9), 0x00C000u);  // its arrow head

    const std::string svg = dir + "/outside.svg";
    ASSERT_EQ(std::system(("/usr/bin/wmf2svg -o '" + svg + "' '" + file + "' 2>/dev/null").c_str()), 0);
    const std::string s = testpaths::readFile(svg);
    // The text arrives as characters and not as outlines.
    EXPECT_NE(s.find(">WMF<"), std::string::npos);
}

// A reader that sizes the picture by the header's units per inch (Inkscape;
// libwmf's programs take no size from it) gives it the size it has on the
// page: 2884 by 1444 world units of bounds, 600 a centimetre.
TEST_F(WmfDevice, AReaderGivesThePictureItsPageSize) {
    ASSERT_TRUE(std::ifstream("/usr/bin/inkscape").good()) << "inkscape (scripts/install-deps)";
    const std::string file = path("sized.wmf");
    VyrVgc *v = begin(file, kVyrWmfPlaceable, {0, 0, 2880, 1440});
    v->fill = vyrFillDefault;
    VyrBox all{0, 0, 2880, 1440};
    vyrVgcBar(v, &all);
    finish(v, file);
    // HOME points into the test's folder so that Inkscape keeps its settings there, and the
    // timeout ends a run that hangs.
    const std::string command = "cd '" + dir_ + "' && HOME='" + dir_ + "' timeout 120 /usr/bin/inkscape " +
                                "--query-width --query-height '" + file + "' 2>/dev/null";
    FILE *p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    double w = 0, h = 0;  // in CSS pixels, 96 an inch
    const int read = std::fscanf(p, "%lf %lf", &w, &h);
    // The pipe is closed before the count is checked, since a failing ASSERT leaves the function
    // at once.
    pclose(p);
    ASSERT_EQ(read, 2);
    // An inch is 1524 world units and 96 pixels, so one unit is 0.063 pixels and the picture about
    // 181.7 by 91.
    const double pixelsPerUnit = 96 / (600 * 2.54);
    EXPECT_NEAR(w, 2884 * pixelsPerUnit, 1);
    EXPECT_NEAR(h, 1444 * pixelsPerUnit, 1);
}
