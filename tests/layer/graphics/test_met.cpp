// OS/2 metafile output: the structured fields read back, the drawing orders
// played on a small model of what they draw, and the file shown by an
// outside reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "layer/core/vyrclip.h"
#include "layer/core/vyrfile.h"
#include "layer/core/vyrmem.h"
#include "layer/core/vyrrsrc.h"
#include "layer/graphics/vyrbitmap.h"
#include "layer/graphics/vyrfont.h"
#include "layer/graphics/vyrmet.h"
#include "layer/graphics/vyrscreen.h"
#include "layer/graphics/vyrtext.h"
#include "layer/graphics/vyrvgc.h"
#include "platform/pf_gfx.h"
#include "platform/pf_system.h"
#include "tests/support/test_paths.h"
#include "tests/layer/graphics/test_bitmap_support.h"
#include "tests/layer/graphics/test_vector_support.h"

namespace {

using screentest::boxes;
using screentest::fontNamed;
using vectest::rgb4;

// --- The structured fields -----------------------------------------------------

struct Field {
    uint8_t type = 0, category = 0;
    std::string data;
    // Joins the two bytes into one number to compare with the constants below: type 0xA8 and
    // category 0xBB give 0xA8BB, which is kBGR.
    uint16_t id() const { return static_cast<uint16_t>(type << 8 | category); }
};

// Fields read before a fault stay in the list, so a caller has to look at fault before it relies
// on them.
struct Document {
    std::string fault;  // empty when the structure is sound
    std::vector<Field> fields;
};

// at() throws on an index past the end, so a bad offset fails the test instead of reading stray
// memory. The cast keeps bytes from 0x80 up from turning negative.
unsigned u8(const std::string &b, size_t at) { return static_cast<uint8_t>(b.at(at)); }
unsigned be16(const std::string &b, size_t at) { return u8(b, at) << 8 | u8(b, at + 1); }
// Low byte first and signed, as the orders hold their numbers: bytes FF FF give -1. The lengths of
// the structured fields are high byte first and go through be16.
int le16(const std::string &b, size_t at) { return static_cast<int16_t>(u8(b, at) | u8(b, at + 1) << 8); }
int32_t le32(const std::string &b, size_t at) {
    return static_cast<int32_t>(u8(b, at) | u8(b, at + 1) << 8 | u8(b, at + 2) << 16 | u8(b, at + 3) << 24);
}

// Every length is checked against what remains.
Document parseFields(const std::string &b) {
    Document d;
    size_t at = 0;
    while (at < b.size()) {
        if (b.size() - at < 8) {
            d.fault = "short introducer";
            return d;
        }
        const unsigned length = be16(b, at);
        // The length counts the 8-byte introducer itself, so 24 means 16 bytes of data. A value
        // below 8 would make the subtraction in substr wrap, and 0 would keep the loop on the same
        // field.
        if (length < 8 || length > b.size() - at) {
            d.fault = "field length at " + std::to_string(at);
            return d;
        }
        if (u8(b, at + 2) != 0xD3) {
            d.fault = "class at " + std::to_string(at);
            return d;
        }
        Field f;
        f.type = static_cast<uint8_t>(u8(b, at + 3));
        f.category = static_cast<uint8_t>(u8(b, at + 4));
        f.data = b.substr(at + 8, length - 8);
        d.fields.push_back(f);
        at += length;
    }
    return d;
}

// Each value is type << 8 | category, as Field::id() builds it. Begin and end fields of a pair
// share the category and differ in the type, 0xA8 against 0xA9.
constexpr uint16_t kBDT = 0xA8A8, kEDT = 0xA9A8, kBRG = 0xA8C6, kERG = 0xA9C6, kBCA = 0xA877, kECA = 0xA977,
                   kCAT = 0xB077, kBGR = 0xA8BB, kEGR = 0xA9BB, kBOG = 0xA8C7, kEOG = 0xA9C7, kMCA = 0xAB77,
                   kMCF = 0xAB8A, kGDD = 0xA6BB, kGAD = 0xEEBB;

// --- What the orders draw ------------------------------------------------------

struct Shape {
    std::string kind;  // stroke, area, wide, box, text, clip, unclip
    uint32_t colour = 0;
    // A width of -1 means that no line width order has come before the shape.
    int lineType = 0, lineEnd = 0, lineWidth = -1;
    std::string path;  // "M(x,y)L(x,y)...C(x,y)(x,y)(x,y)"; a box "B(x1,y1)(x2,y2)"
    std::string text, face;
    int cellHeight = 0, cellFraction = 0, angleX = 0, angleY = 0;
};

struct Picture {
    std::string fault;
    std::map<int, uint32_t> colours;  // the colour table
    std::map<int, std::string> faces;  // local font ids
    // The formats and the unit base start at -1 because 0 is a real value here: a unit base of 0
    // stands for ten inches. A descriptor lacking the entry therefore can't pass for one that
    // holds 0.
    int xUnits = 0, unitBase = -1, coordinateFormat = -1, geometricFormat = -1, transformFormat = -1;
    int frame[6] = {};
    int32_t matrix[6] = {};
    int segments = 0;
    std::vector<Shape> shapes;

    // The pointers lead into shapes, so they hold only while this Picture lives and its list is
    // not changed.
    std::vector<const Shape *> of(const std::string &kind) const {
        std::vector<const Shape *> out;
        for (const Shape &s : shapes)
            if (s.kind == kind) out.push_back(&s);
        return out;
    }
};

std::string pt(int x, int y) { return "(" + std::to_string(x) + "," + std::to_string(y) + ")"; }

void colourTable(Picture &p, const std::string &d) {
    // Three bytes of head, then entries of 15 bytes each: two colours make 3 + 2 * 15 = 33 bytes.
    // Any remainder means that a length is wrong somewhere.
    if (d.size() < 3 || (d.size() - 3) % 15) {
        p.fault = "colour table length";
        return;
    }
    for (size_t at = 3; at < d.size(); at += 15) {
        if (u8(d, at) != 15 || u8(d, at + 1) != 1 || u8(d, at + 2) != 1 || u8(d, at + 10) != 4) {
            p.fault = "colour table entry";
            return;
        }
        // The index is high byte first, and red comes first among the three colour bytes. The
        // colour order 0xA6 in Player has them the other way round, with blue first.
        p.colours[static_cast<int>(be16(d, at + 5))] = u8(d, at + 12) << 16 | u8(d, at + 13) << 8 | u8(d, at + 14);
    }
}

void codedFont(Picture &p, const std::string &d) {
    // The field must hold exactly one font: 80 bytes, with the group's own length repeated at its
    // start. The other bytes compared are the lengths and kinds of the two entries read below, the
    // local id and the face name.
    if (d.size() != 80 || be16(d, 0) != 80 || u8(d, 14) != 4 || u8(d, 15) != 0x24 || u8(d, 44) != 36 ||
        u8(d, 46) != 0x08) {
        p.fault = "coded font field";
        return;
    }
    const std::string face = d.substr(48, 32);
    // The name sits in 32 bytes padded with NULs. If there is no NUL, find gives npos and substr
    // keeps all 32 characters.
    p.faces[static_cast<int>(u8(d, 17))] = face.substr(0, face.find('\0'));
}

void descriptor(Picture &p, const std::string &d) {
    size_t at = 0;
    while (at + 2 <= d.size()) {
        const unsigned id = u8(d, at), n = u8(d, at + 1);
        // Each entry is an id, a length and that many bytes, and the length leaves out the two
        // bytes before the data. Entries with other ids are stepped over, not refused.
        if (at + 2 + n > d.size()) {
            p.fault = "descriptor length";
            return;
        }
        const std::string v = d.substr(at + 2, n);
        if (id == 0xF7 && n >= 7) p.coordinateFormat = static_cast<int>(u8(v, 6));
        // The length test covers the last number read: six 16-bit values from offset 10 end at
        // byte 22. In the same way, the matrix below needs 4 + 6 * 4 = 28 bytes.
        if (id == 0xF6 && n >= 22 && u8(v, 2) == 4) {
            p.unitBase = static_cast<int>(u8(v, 3));
            p.xUnits = le16(v, 4);
            for (int i = 0; i < 6; ++i) p.frame[i] = le16(v, 10 + 2 * static_cast<size_t>(i));
        }
        if (id == 0x21 && n >= 7 && u8(v, 0) == 8) {
            p.transformFormat = static_cast<int>(u8(v, 5));
            p.geometricFormat = static_cast<int>(u8(v, 6));
        }
        if (id == 0x21 && n >= 28 && u8(v, 0) == 7)
            for (int i = 0; i < 6; ++i) p.matrix[i] = le32(v, 4 + 4 * static_cast<size_t>(i));
        at += 2 + n;
    }
    // A single byte left over ends the loop without being read, and is caught here.
    if (at != d.size()) p.fault = "descriptor end";
}

// Runs the drawing orders and turns them into shapes, each carrying the attributes in force when
// it was drawn. Figures collect in three places: current_ for an open stroke, area_ between the
// orders 0x68 and 0x60, and path_ between 0xD0 and 0x7F. The flags for set attributes make a shape
// drawn before its colour, line type or font a fault. One Player serves all segments of a picture,
// in their order.
class Player {
public:
    explicit Player(Picture &p) : p_(p) {}

    void segment(const std::string &d) {
        if (d.size() < 16 || u8(d, 0) != 0x70 || u8(d, 1) != 14) return fault("segment header");
        // The length is split in two: the low 16 bits at offset 8, the rest above the lowest three
        // bits at offset 14. A value of 8 there gives 8 >> 3 = 1, which adds 65536.
        const size_t length = be16(d, 8) + (be16(d, 14) >> 3) * 65536u;
        if (length != d.size() - 16) return fault("segment length");
        ++p_.segments;
        // Nothing carries over from one segment to the next.
        colourSet_ = lineSet_ = charSet_ = false;
        size_t at = 16;
        while (at < d.size() && p_.fault.empty()) {
            const unsigned code = u8(d, at);
            // A code below 0x80 with bit 0x08 set, such as 0x18 or 0x68, is two bytes long in all:
            // the code and one value. Other codes are followed by a length byte and that many
            // bytes of data, even when there are none, as with 0x60.
            if (code < 0x80 && (code & 0x08)) {
                if (at + 2 > d.size()) return fault("order past the segment");
                shortOrder(code, u8(d, at + 1));
                at += 2;
                continue;
            }
            if (at + 2 > d.size()) return fault("order past the segment");
            const size_t n = u8(d, at + 1);
            if (at + 2 + n > d.size()) return fault("order past the segment");
            order(code, d.substr(at + 2, n));
            at += 2 + n;
        }
        // Areas and paths must end in the segment that began them. A stroke has no end order, so
        // the last one is pushed here.
        if (inArea_ || inPath_) fault("figure open at the segment's end");
        closeStroke();
    }

private:
    void fault(const std::string &what) {
        // The first fault is kept, because later ones often just follow from it.
        if (p_.fault.empty()) p_.fault = what;
    }
    VyrPoint point(const std::string &d, size_t at) {
        return VyrPoint{static_cast<int16_t>(le16(d, at)), static_cast<int16_t>(le16(d, at + 2))};
    }
    // A stroke is stored only when something ends it: a new position, a change of attribute,
    // another kind of shape or the segment's end. With no stroke open this does nothing, so
    // callers need not check.
    void closeStroke() {
        if (stroke_) p_.shapes.push_back(current_);
        stroke_ = false;
    }
    // The attributes are copied when the shape begins. That is why attribute orders call
    // closeStroke first: a change must apply to the next stroke and not to the one being built.
    Shape withLine(const std::string &kind) {
        if (!colourSet_ || !lineSet_) fault(kind + " before its attributes");
        Shape s;
        s.kind = kind;
        s.colour = colour_;
        s.lineType = lineType_;
        s.lineEnd = lineEnd_;
        s.lineWidth = lineWidth_;
        return s;
    }
    Shape withColour(const std::string &kind) {
        if (!colourSet_) fault(kind + " before its colour");
        Shape s;
        s.kind = kind;
        s.colour = colour_;
        return s;
    }
    std::string &figure() { return inPath_ ? path_ : current_.path; }
    // Outside an area or a path, each new position starts a shape of its own, so a path of two
    // figures comes back as two strokes. Inside one, it just begins another figure of the same
    // shape.
    void move(VyrPoint a) {
        if (!inArea_ && !inPath_) {
            closeStroke();
            current_ = withLine("stroke");
            stroke_ = true;
        }
        figure() += "M" + pt(a.x, a.y);
        cp_ = a;
    }
    void drawing(const std::string &what) {
        if (!inArea_ && !inPath_ && !stroke_) fault(what + " without a start");
    }

    void shortOrder(unsigned code, unsigned v) {
        switch (code) {
        case 0x28:
            // Pattern 16 is the only one accepted, so any other fill pattern shows up as a fault.
            closeStroke();
            if (v != 16) fault("pattern");
            break;
        case 0x1B:
            if (v != 2) fault("join");
            break;
        case 0x18: closeStroke(); lineType_ = static_cast<int>(v); lineSet_ = true; break;
        case 0x1A: closeStroke(); lineEnd_ = static_cast<int>(v); break;
        case 0x38:
            closeStroke();
            // Id 0 is the default font and gives an empty face name. Any other id must have been
            // declared by a coded font field, which read() has taken in before the first segment.
            if (v && !p_.faces.count(static_cast<int>(v))) fault("font id without a font");
            face_ = v ? p_.faces[static_cast<int>(v)] : "";
            charSet_ = true;
            break;
        case 0x68:
            closeStroke();
            if (inArea_) fault("area in an area");
            // Its colour is wanted once it holds a figure: an empty area draws nothing.
            areaColoured_ = colourSet_;
            area_ = Shape{};
            area_.kind = "area";
            area_.colour = colour_;
            inArea_ = true;
            break;
        case 0x7F:
            if (!inPath_) fault("end of no path");
            inPath_ = false;
            // path_ keeps its figures after the end, because the orders 0xD7 and 0xB4 use them
            // later.
            break;
        default: fault("order " + std::to_string(code)); break;
        }
    }

    void order(unsigned code, const std::string &d) {
        std::string &f = inArea_ ? area_.path : figure();
        switch (code) {
        case 0x21:
            if (d.size() != 4) return fault("position");
            if (inArea_) {
                f += "M" + pt(le16(d, 0), le16(d, 2));
                cp_ = point(d, 0);
            } else {
                move(point(d, 0));
            }
            break;
        case 0x81: {
            // One order holds a run of points of four bytes each. The length is a single byte, so
            // at most 63 points fit (252 bytes), and longer lines go on in further orders that add
            // to the same figure.
            if (d.empty() || d.size() % 4) return fault("line");
            drawing("line");
            std::string &g = inArea_ ? area_.path : figure();
            for (size_t i = 0; i < d.size(); i += 4) g += "L" + pt(le16(d, i), le16(d, i + 2));
            break;
        }
        case 0xA5: {
            // Twelve bytes are one Bezier curve: two control points and the end point. Its start
            // is wherever the figure stands.
            if (d.size() != 12) return fault("curve");
            drawing("curve");
            std::string &g = inArea_ ? area_.path : figure();
            g += "C" + pt(le16(d, 0), le16(d, 2)) + pt(le16(d, 4), le16(d, 6)) + pt(le16(d, 8), le16(d, 10));
            break;
        }
        case 0x26: {
            closeStroke();
            if (d.size() != 2) return fault("colour");
            const int i = le16(d, 0);
            // Indices 7 and 8 are white and black and need no entry in the table. Any other index
            // must have been declared there, so a colour missing from the table is a fault.
            if (i == 7) colour_ = 0xFFFFFF;
            else if (i == 8) colour_ = 0;
            else if (!p_.colours.count(i)) return fault("colour index " + std::to_string(i) + " not in the table");
            else colour_ = p_.colours[i];
            colourSet_ = true;
            break;
        }
        case 0xA6:
            closeStroke();
            if (d.size() != 4 || u8(d, 0) != 0) return fault("indexed colour");
            // Blue comes first in this order, so the last byte moves to the top to give 0xRRGGBB.
            colour_ = u8(d, 3) << 16 | u8(d, 2) << 8 | u8(d, 1);
            colourSet_ = true;
            break;
        case 0x15:
            closeStroke();
            if (d.size() != 4 || u8(d, 0) != 0) return fault("line width");
            lineWidth_ = le16(d, 2);
            break;
        case 0x33:
            closeStroke();
            if (d.size() != 10) return fault("character cell");
            // The cell is given as whole units for x and y and then as fractions for x and y. Both
            // pairs have to agree, since the text is not to be stretched.
            if (le16(d, 0) != le16(d, 2) || le16(d, 4) != le16(d, 6)) fault("cell not square");
            cellHeight_ = le16(d, 2);
            // le16 is signed, so the cast brings a fraction such as 0x8000 back to 32768.
            cellFraction_ = static_cast<uint16_t>(le16(d, 6));
            break;
        case 0x34:
            closeStroke();
            if (d.size() != 4) return fault("character angle");
            angleX_ = le16(d, 0);
            angleY_ = le16(d, 2);
            break;
        case 0xC3: {
            closeStroke();
            // Four bytes of position come before the characters, which leaves room for 255 - 4 =
            // 251 characters in one order.
            if (d.size() < 4) return fault("string");
            Shape s = withColour("text");
            if (!charSet_) fault("text before its font");
            s.path = "T" + pt(le16(d, 0), le16(d, 2));
            s.text = d.substr(4);
            s.face = face_;
            s.cellHeight = cellHeight_;
            s.cellFraction = cellFraction_;
            s.angleX = angleX_;
            s.angleY = angleY_;
            p_.shapes.push_back(s);
            break;
        }
        case 0xC0: {
            closeStroke();
            if (d.size() != 14 || u8(d, 0) != 0x40 || le16(d, 10) || le16(d, 12)) return fault("box");
            Shape s = withColour("box");
            s.path = "B" + pt(le16(d, 2), le16(d, 4)) + pt(le16(d, 6), le16(d, 8));
            p_.shapes.push_back(s);
            break;
        }
        case 0x60:  // a long order of no data
            if (!d.empty() || !inArea_) return fault("end of no area");
            inArea_ = false;
            // An area without figures leaves no shape and needs no colour. The check for a colour
            // before the area therefore comes after this line.
            if (area_.path.empty()) break;
            if (!areaColoured_) fault("area before its colour");
            p_.shapes.push_back(area_);
            break;
        case 0xD0:
            closeStroke();
            // Path number 1 is the only one accepted, here and in the orders that work on it.
            // Clearing stroked_ makes each path need its own 0xD8 before it can be filled.
            if (d.size() != 6 || le32(d, 2) != 1) return fault("path");
            inPath_ = true;
            path_.clear();
            stroked_ = false;
            break;
        case 0xD8:
            if (d.size() != 6 || le32(d, 2) != 1) return fault("modify path");
            stroked_ = true;
            break;
        case 0xD7: {
            // A wide line takes four steps in a fixed order: begin and end the path, turn it into
            // its outline with 0xD8, then fill it. Filling without 0xD8 would paint the inside of
            // the figure, so it is a fault.
            if (d.size() != 6 || le32(d, 2) != 1 || !stroked_) return fault("fill path");
            Shape s = withLine("wide");
            s.path = path_;
            p_.shapes.push_back(s);
            break;
        }
        case 0xB4: {
            closeStroke();
            if (d.size() != 6) return fault("clip path");
            Shape s;
            // Path number 0 lifts the clipping and takes no figures. Any other number clips to the
            // path recorded last.
            s.kind = le32(d, 2) ? "clip" : "unclip";
            if (le32(d, 2)) s.path = path_;
            p_.shapes.push_back(s);
            break;
        }
        default: fault("order " + std::to_string(code)); break;
        }
    }

    Picture &p_;
    bool colourSet_ = false, lineSet_ = false, charSet_ = false;
    uint32_t colour_ = 0;
    int lineType_ = 0, lineEnd_ = 0, lineWidth_ = -1;
    std::string face_;
    int cellHeight_ = 0, cellFraction_ = 0, angleX_ = 0, angleY_ = 0;
    bool inArea_ = false, inPath_ = false, stroke_ = false, stroked_ = false, areaColoured_ = false;
    Shape area_, current_;
    std::string path_;
    VyrPoint cp_{0, 0};
};

// The document's fields in their order, then the pictures they describe.
Picture read(const std::string &bytes) {
    Picture p;
    const Document d = parseFields(bytes);
    if (!d.fault.empty()) {
        p.fault = d.fault;
        return p;
    }
    // These nine fields must open the document in just this order. Once the loop has passed, index
    // 3 is sure to be kCAT, and the colour table can be read without another check.
    const uint16_t head[] = {kBDT, kBRG, kBCA, kCAT, kECA, kERG, kBGR, kBOG, kMCA};
    size_t i = 0;
    for (uint16_t id : head) {
        if (i >= d.fields.size() || d.fields[i].id() != id) {
            p.fault = "field " + std::to_string(i);
            return p;
        }
        ++i;
    }
    colourTable(p, d.fields[3].data);
    // There may be no font fields at all, as in a picture without text. The colours and fonts are
    // taken in before the segments, because the orders refer to them by number.
    for (; i < d.fields.size() && d.fields[i].id() == kMCF; ++i) codedFont(p, d.fields[i].data);
    if (i + 1 >= d.fields.size() || d.fields[i].id() != kEOG || d.fields[i + 1].id() != kGDD) {
        p.fault = "environment end or descriptor";
        return p;
    }
    descriptor(p, d.fields[i + 1].data);
    i += 2;
    Player player(p);
    for (; i < d.fields.size() && d.fields[i].id() == kGAD && p.fault.empty(); ++i) player.segment(d.fields[i].data);
    if (!p.fault.empty()) return p;
    // Exactly two fields must remain, so anything after the document's end is a fault as well.
    if (i + 2 != d.fields.size() || d.fields[i].id() != kEGR || d.fields[i + 1].id() != kEDT) p.fault = "document end";
    return p;
}

class MetDevice : public vectest::DeviceTest {
protected:
    // A device-7 context as the export sets it up: twips per world unit, a
    // picture of w × h twips.
    VyrVgc *open(int16_t w = 14400, int16_t h = 7200) {
        VyrVgc *v = vyrVgcOpen(kVyrDevMetafile, 0, nullptr, 0);
        EXPECT_NE(v, nullptr);
        if (!v) return nullptr;
        contexts_.push_back(v);
        // World units are 600 to the centimetre, and 2.54 * 600 = 1524 to the inch. An inch is
        // 1440 twips, hence the ratio. The whole-number pairs below have to state the same ratio
        // as the scale.
        v->scaleX = v->scaleY = 1440.0 / 1524.0;
        v->numX = v->numY = 1440;
        v->denX = v->denY = 1524;
        v->unitsPerCm = 600.0 * 1440.0 / 1524.0;
        const VyrRect rect{0, 0, w, h};
        EXPECT_EQ(vyrMetOpen(v, &rect), 1);
        return v;
    }

    Picture save(VyrVgc *v, const std::string &name) {
        const std::string file = path(name);
        // Closing ends the recording, so the context can't be drawn on after this call.
        EXPECT_EQ(vyrMetClose(v, file.c_str(), 0), 1);
        const Picture p = read(testpaths::readFile(file));
        EXPECT_EQ(p.fault, "");
        return p;
    }
};

}  // namespace

TEST_F(MetDevice, TheDocumentDescribesThePictureInTwips) {
    VyrVgc *v = open(2880, 1440);
    v->line = vyrLineSolid;
    v->line.rgb = rgb4(0xFF0000);
    const VyrPoint line[] = {{0, 0}, {1524, 762}};  // one inch right, half an inch down
    // The end point maps to x = 1440 and y = 762 * 1440 / 1524 = 720. Counted from the foot of a
    // picture 1440 high, that is 1439 - 720 = 719.
    vyrVgcPolyline(v, 2, line);
    const Picture p = save(v, "frame.met");
    EXPECT_EQ(p.coordinateFormat, 4);
    EXPECT_EQ(p.geometricFormat, 4);
    EXPECT_EQ(p.transformFormat, 5);
    EXPECT_EQ(p.unitBase, 0);  // ten inches
    EXPECT_EQ(p.xUnits, 14400);
    // The edges are the last twips inside the picture, one less than its size.
    const int frame[6] = {0, 2879, 0, 1439, 0, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(p.frame[i], frame[i]) << i;
    // The matrix holds fixed-point numbers with 16 bits of fraction, so 65536 is 1.0.
    const int32_t identity[6] = {65536, 0, 0, 65536, 0, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(p.matrix[i], identity[i]) << i;
    ASSERT_EQ(p.shapes.size(), 1u);
    const Shape &s = p.shapes[0];
    EXPECT_EQ(s.kind, "stroke");
    EXPECT_EQ(s.colour, 0xFF0000u);
    EXPECT_EQ(s.lineType, 7);  // solid
    EXPECT_EQ(s.lineEnd, 1);   // flat
    // y counts up from the picture's foot.
    EXPECT_EQ(s.path, "M(0,1439)L(1440,719)");
}

TEST_F(MetDevice, LinesUpTo12TwipsKeepTheirWidthWiderOnesAreFilledOutlines) {
    VyrVgc *v = open();
    v->line = vyrLineSolid;
    v->line.rgb = rgb4(0x0000FF);
    v->line.width = 5;
    vyrVgcLineSetup(v);
    // 5 * 1440 / 1524 is 4.7 and rounds to 5, while 21 gives 19.8 and rounds to 20. That puts one
    // line on each side of the limit of 12.
    ASSERT_EQ(v->deviceLineWidth, 5);
    const VyrPoint line[] = {{100, 100}, {2000, 100}, {2000, 900}};
    vyrVgcPolyline(v, 3, line);
    v->line.width = 21;
    vyrVgcLineSetup(v);
    ASSERT_EQ(v->deviceLineWidth, 20);
    v->line.endEnd = 2;
    vyrVgcPolyline(v, 3, line);
    const Picture p = save(v, "widths.met");
    ASSERT_EQ(p.shapes.size(), 2u);
    EXPECT_EQ(p.shapes[0].kind, "stroke");
    EXPECT_EQ(p.shapes[0].lineWidth, 5);
    EXPECT_EQ(p.shapes[1].kind, "wide");
    EXPECT_EQ(p.shapes[1].lineWidth, 20);
    EXPECT_EQ(p.shapes[1].lineEnd, 3);  // round
    EXPECT_EQ(p.shapes[1].colour, 0x0000FFu);
    EXPECT_EQ(p.shapes[1].path, p.shapes[0].path);
}

TEST_F(MetDevice, LineTypesBecomeTheirOrders) {
    struct Case {
        int16_t type;
        uint16_t pattern;
        int order;
    };
    // A user pattern, type 7, is matched to an order by its bits: 0x5555 turns into line type 1,
    // the same as for type 3, and 0xF0F0 comes out solid.
    const Case cases[] = {{1, 0xFFFF, 7}, {2, 0, 5}, {3, 0, 1}, {4, 0, 3}, {5, 0, 2}, {6, 0, 6},
                          {7, 0x5555, 1}, {7, 0xF0F0, 7}};
    VyrVgc *v = open();
    v->line = vyrLineSolid;
    int16_t y = 100;
    for (const Case &c : cases) {
        v->line.type = c.type;
        v->line.pattern = c.pattern;
        vyrVgcLineSetup(v);
        v->line.pattern = c.pattern;  // a user pattern stays as set
        const VyrPoint line[] = {{0, y}, {1000, y}};
        // Each polyline starts with its own position order, so even neighbours of the same type
        // come back as separate shapes and can be counted.
        vyrDevPolyline(v, 2, line);
        y = static_cast<int16_t>(y + 100);
    }
    const Picture p = save(v, "types.met");
    ASSERT_EQ(p.shapes.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(p.shapes[i].lineType, cases[i].order) << i;
}

TEST_F(MetDevice, ColoursComeFromTheTableOrAreGivenWhenItIsFull) {
    VyrVgc *v = open();
    v->fill = vyrFillDefault;
    const VyrPoint a[] = {{0, 0}, {100, 0}, {100, 100}};
    std::vector<uint32_t> drawn = {0xFFFFFF, 0, 0x123456, 0x123456};
    // With 0x123456 these make 246 colours besides white and black, but only 240 fit in the table.
    // 0x123456 takes index 16 and the values up to i = 239 fill 17 to 255, so the last six have to
    // be given in the orders themselves. Drawing 0x123456 twice shows that a known colour takes no
    // second entry.
    for (uint32_t i = 1; i <= 245; ++i) drawn.push_back(i << 8);
    for (uint32_t c : drawn) {
        v->fill.rgb = rgb4(c);
        vyrDevPolygon(v, 3, a);
    }
    const Picture p = save(v, "colours.met");
    ASSERT_EQ(p.shapes.size(), drawn.size());
    for (size_t i = 0; i < drawn.size(); ++i) EXPECT_EQ(p.shapes[i].colour, drawn[i]) << i;
    // White and black, then 240 colours of the file's own from index 16.
    EXPECT_EQ(p.colours.size(), 242u);
    EXPECT_EQ(p.colours.at(7), 0xFFFFFFu);
    EXPECT_EQ(p.colours.at(8), 0u);
    EXPECT_EQ(p.colours.at(16), 0x123456u);
    EXPECT_EQ(p.colours.count(15), 0u);
    EXPECT_EQ(p.colours.rbegin()->first, 255);
}

TEST_F(MetDevice, AreasPathsAndBoxes) {
    VyrVgc *v = open();
    v->fill = vyrFillDefault;
    v->fill.rgb = rgb4(0x00FF00);
    // The vyrDev calls and the driver's slots take device coordinates, which appear in the file as
    // given, neither scaled nor turned over. The second figure starts at point 4, which has a
    // Bezier flag but only two points after it.
    const VyrPoint points[] = {{0, 0}, {0, 600}, {600, 600}, {600, 0}, {700, 0}, {900, 0}, {900, 200}};
    const uint8_t flags[] = {kVyrPathBezier, 0, 0, 0, kVyrPathMove | kVyrPathBezier, 0, 0};
    vyrDevFillPath(v, 7, flags, points, nullptr);
    const VyrPoint triangle[] = {{10, 10}, {50, 10}, {30, 40}};
    vyrDevPolygon(v, 3, triangle);
    v->fill.rgb = rgb4(0xFF00FF);
    vyrDevBox(v, 5, 6, 70, 80);
    v->line = vyrLineSolid;
    vyrVgcLineSetup(v);
    // Set after vyrVgcLineSetup, which works out this width itself. At 1 the path stays a stroke
    // instead of becoming a filled outline.
    v->deviceLineWidth = 1;
    v->driver->strokePath(v, 7, flags, points);
    const Picture p = save(v, "areas.met");
    ASSERT_EQ(p.shapes.size(), 5u);
    EXPECT_EQ(p.shapes[0].kind, "area");
    EXPECT_EQ(p.shapes[0].colour, 0x00FF00u);
    // A Bezier flag without its three points is a straight line.
    EXPECT_EQ(p.shapes[0].path, "M(0,0)C(0,600)(600,600)(600,0)M(700,0)L(900,0)L(900,200)");
    EXPECT_EQ(p.shapes[1].path, "M(10,10)L(50,10)L(30,40)");
    EXPECT_EQ(p.shapes[2].kind, "box");
    EXPECT_EQ(p.shapes[2].colour, 0xFF00FFu);
    EXPECT_EQ(p.shapes[2].path, "B(5,6)(70,80)");
    // Each figure of a stroked path is drawn from its own start.
    EXPECT_EQ(p.shapes[3].kind, "stroke");
    EXPECT_EQ(p.shapes[3].colour, 0u);
    EXPECT_EQ(p.shapes[3].path, "M(0,0)C(0,600)(600,600)(600,0)");
    EXPECT_EQ(p.shapes[4].path, "M(700,0)L(900,0)L(900,200)");
}

TEST_F(MetDevice, LongPolylinesTakeSeveralOrders) {
    VyrVgc *v = open();
    v->line = vyrLineSolid;
    vyrVgcLineSetup(v);
    std::vector<VyrPoint> points;
    std::string expected;
    // A thousand points are one position and 999 more, which at 63 to an order takes 16 line
    // orders. They must still join into a single stroke with no point lost or repeated.
    for (int i = 0; i < 1000; ++i) {
        points.push_back({static_cast<int16_t>(i * 10), static_cast<int16_t>(i % 7)});
        expected += (i ? "L" : "M") + pt(i * 10, i % 7);
    }
    vyrDevPolyline(v, static_cast<int16_t>(points.size()), points.data());
    const Picture p = save(v, "long.met");
    ASSERT_EQ(p.shapes.size(), 1u);
    EXPECT_EQ(p.shapes[0].path, expected);
}

TEST_F(MetDevice, ClipPathsAreSetAndReset) {
    VyrVgc *v = open();
    v->fill = vyrFillDefault;
    const VyrPoint square[] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    const uint8_t flags[4] = {};
    v->driver->clipPath(v, 4, flags, square);
    vyrDevPolygon(v, 4, square);
    // A call with no points takes the clipping away. The polygon is drawn before and after it, to
    // show that both changes fall in the right place among the shapes.
    v->driver->clipPath(v, 0, nullptr, nullptr);
    vyrDevPolygon(v, 4, square);
    const Picture p = save(v, "clip.met");
    ASSERT_EQ(p.shapes.size(), 4u);
    EXPECT_EQ(p.shapes[0].kind, "clip");
    EXPECT_EQ(p.shapes[0].path, "M(0,0)L(100,0)L(100,100)L(0,100)");
    EXPECT_EQ(p.shapes[1].kind, "area");
    EXPECT_EQ(p.shapes[2].kind, "unclip");
    EXPECT_EQ(p.shapes[3].kind, "area");
}

TEST_F(MetDevice, EverySegmentSetsItsAttributesAgain) {
    VyrVgc *v = open();
    v->line = vyrLineSolid;
    v->line.rgb = rgb4(0x336699);
    v->line.width = 3;
    vyrVgcLineSetup(v);
    std::vector<VyrPoint> points(1000);
    for (size_t i = 0; i < points.size(); ++i) points[i] = {static_cast<int16_t>(i), static_cast<int16_t>(i % 2)};
    // A thousand points take about 4000 bytes, so 40 lines come to some 160000. With at most 32767
    // bytes to a field, that needs at least five segments.
    for (int k = 0; k < 40; ++k) vyrDevPolyline(v, 1000, points.data());
    const std::string file = path("segments.met");
    ASSERT_EQ(vyrMetClose(v, file.c_str(), 0), 1);
    const std::string bytes = testpaths::readFile(file);
    const Picture p = read(bytes);
    ASSERT_EQ(p.fault, "");  // which includes: no shape before its attributes in its segment
    EXPECT_GT(p.segments, 4);
    // Exactly 40 shapes also means that no line was cut where one segment ends and the next
    // begins, as the Player would count the two parts separately.
    ASSERT_EQ(p.shapes.size(), 40u);
    for (const Shape &s : p.shapes) {
        EXPECT_EQ(s.colour, 0x336699u);
        EXPECT_EQ(s.lineWidth, 3);
    }
    for (const Field &f : parseFields(bytes).fields) EXPECT_LE(f.data.size() + 8, 32767u);
}

TEST_F(MetDevice, TextWithItsFontCellAndAngle) {
    withFonts();
    VyrVgc *v = open();
    v->text = vyrTextDefault;
    v->text.font = fontNamed("Times New Roman Bold");
    v->text.size = 12;
    v->text.rgb = rgb4(0x0000FF);
    v->text.angle = 900;
    // One inch across and one inch down. The text's y is counted from the foot of the picture as
    // for lines, so it becomes 7200 - 1 - 1440 = 5759.
    vyrVgcText(v, 1524, 1524, "Upwards");
    v->text.font = -1;  // the default font
    v->text.angle = 0;
    v->text.size = 0;  // nothing to draw
    vyrVgcText(v, 0, 0, "none");
    v->text.size = 10;
    vyrVgcText(v, 0, 0, "plain");
    const Picture p = save(v, "text.met");
    ASSERT_EQ(p.shapes.size(), 2u);
    const Shape &t = p.shapes[0];
    EXPECT_EQ(t.kind, "text");
    EXPECT_EQ(t.text, "Upwards");
    EXPECT_EQ(t.face, "Times New Roman Bold");
    EXPECT_EQ(t.colour, 0x0000FFu);
    EXPECT_EQ(t.path, "T" + pt(1440, 7200 - 1 - 1440));
    EXPECT_EQ(t.cellHeight, 240);  // 20 twips a point
    // The angle is given as a direction, x then y: 90 degrees is (0,10000), and upright text
    // further down has (1,0).
    EXPECT_EQ(t.angleX, 0);
    EXPECT_EQ(t.angleY, 10000);
    EXPECT_EQ(p.shapes[1].face, "");
    EXPECT_EQ(p.shapes[1].angleX, 1);
    EXPECT_EQ(p.shapes[1].angleY, 0);
    EXPECT_EQ(p.shapes[1].cellHeight, 200);
    // The default font is used through id 0 and is not declared, so only the named face is in the
    // list.
    EXPECT_EQ(p.faces.size(), 1u);
}

TEST_F(MetDevice, LongTextGoesOnWhereItsCharactersEnd) {
    withFonts();
    VyrVgc *v = open();
    v->text = vyrTextDefault;
    v->text.font = fontNamed("Courier");
    const std::string text(300, 'x');
    vyrVgcText(v, 0, 1000, text.c_str());
    int16_t advance = 0;
    vyrVgcCharBox(v, 'x', &advance, nullptr, nullptr);
    ASSERT_GT(advance, 0);
    const Picture p = save(v, "longtext.met");
    ASSERT_EQ(p.shapes.size(), 2u);
    EXPECT_EQ(p.shapes[0].text + p.shapes[1].text, text);
    // 251 characters fill the first order, and the remaining 49 go into a second one.
    EXPECT_EQ(p.shapes[0].text.size(), 251u);
    // The second piece has to start where 251 characters of a fixed-width face end. The advance is
    // multiplied in world units and mapped once, because mapping each character by itself would
    // add up the rounding.
    const int16_t along = vyrVgcMapX(v, 0, static_cast<int16_t>(251 * advance));
    EXPECT_EQ(p.shapes[1].path, "T" + pt(along, 7200 - 1 - vyrVgcMapY(v, 0, 1000)));
}

TEST_F(MetDevice, AnEmptyPictureIsNoMetafile) {
    VyrVgc *v = open();
    const std::string file = path("empty.met");
    // The old content must survive: a picture with nothing in it is refused with one message, and
    // the file is not touched. The context loses its driver all the same.
    testpaths::writeFile(file, "old");
    EXPECT_EQ(vyrMetClose(v, file.c_str(), 0), 0);
    EXPECT_EQ(boxes().size(), 1u);
    EXPECT_EQ(testpaths::readFile(file), "old");
    EXPECT_EQ(v->driver, nullptr);
}

TEST_F(MetDevice, SavingReplacesAnExistingFile) {
    const std::string file = path("replace.met");
    // The old file is far longer than the new one. Bytes left over from it would follow the
    // document's end and make read() report a fault.
    testpaths::writeFile(file, std::string(100000, 'z'));
    VyrVgc *v = open();
    vyrDevBox(v, 0, 0, 10, 10);
    EXPECT_EQ(vyrMetClose(v, file.c_str(), 0), 1);
    EXPECT_EQ(read(testpaths::readFile(file)).fault, "");
    EXPECT_EQ(boxes().size(), 0u);
}

TEST_F(MetDevice, FailuresAreReportedNotSaved) {
    // Memory that runs out while recording.
    VyrVgc *v = open();
    // The allocation fails during the first box, and the second box is drawn after it. The failure
    // has to be remembered until the close, or a picture with a gap would be saved as if it were
    // whole.
    vyrMemFailNext();
    vyrDevBox(v, 0, 0, 10, 10);
    vyrDevBox(v, 0, 0, 20, 20);
    const std::string file = path("oom.met");
    EXPECT_EQ(vyrMetClose(v, file.c_str(), 0), 0);
    EXPECT_EQ(boxes().size(), 1u);
    EXPECT_FALSE(std::ifstream(file).good());

    // A file that cannot be written.
    v = open();
    vyrDevBox(v, 0, 0, 10, 10);
    const std::string bad = path("no/such/folder/x.met");
    EXPECT_EQ(vyrMetClose(v, bad.c_str(), 0), 0);
    ASSERT_EQ(boxes().size(), 2u);
    if (library_) {
        EXPECT_NE(boxes()[1].find(bad), std::string::npos) << boxes()[1];
    }
    // On Linux, /dev/full opens normally but refuses every write for lack of space. This tests a
    // failure while writing, after the open has worked. Where the device does not exist, the step
    // is skipped.
    if (std::ifstream("/dev/full").good()) {
        v = open();
        vyrDevBox(v, 0, 0, 10, 10);
        EXPECT_EQ(vyrMetClose(v, "/dev/full", 0), 0);
        EXPECT_EQ(boxes().size(), 3u);
    }

    // No memory for the record.
    VyrVgc *w = vyrVgcOpen(kVyrDevMetafile, 0, nullptr, 0);
    ASSERT_NE(w, nullptr);
    contexts_.push_back(w);
    const VyrRect rect{0, 0, 100, 100};
    // When opening fails, the context is left without a driver. Closing it afterwards must report
    // 0 rather than reach for a recording that was never made.
    vyrMemFailNext();
    EXPECT_EQ(vyrMetOpen(w, &rect), 0);
    EXPECT_EQ(w->driver, nullptr);
    EXPECT_EQ(vyrMetClose(w, file.c_str(), 0), 0);
}

TEST_F(MetDevice, WithoutAFileNameTheRecordingIsDropped) {
    VyrVgc *v = open();
    vyrDevBox(v, 0, 0, 10, 10);
    EXPECT_EQ(vyrMetClose(v, nullptr, 0), 1);
    EXPECT_EQ(v->driver, nullptr);
    // A context closed before vyrMetClose gives its recording back too.
    VyrVgc *w = open();
    vyrDevBox(w, 0, 0, 10, 10);
    // Taken off the list first, so that the fixture does not keep a context that is closed here.
    std::erase(contexts_, w);
    EXPECT_EQ(vyrVgcClose(w), 1);
}

TEST_F(MetDevice, TheClipboardTakesTheMetafile) {
    VyrVgc *v = open();
    v->fill = vyrFillDefault;
    vyrDevBox(v, 0, 0, 10, 10);
    ASSERT_EQ(vyrMetClose(v, nullptr, 1), 1);
    char transfer[kVyrClipFileMax];
    // The clipboard hands over the name of a file, not the bytes, so the metafile is read back
    // from that file.
    ASSERT_EQ(vyrClipGet(transfer, "VYRMetafile", 1), 1);
    const Picture p = read(testpaths::readFile(transfer));
    EXPECT_EQ(p.fault, "");
    EXPECT_EQ(p.of("box").size(), 1u);
    vyrClipSetOwner(nullptr, 0);
}

TEST_F(MetDevice, EachContextHasItsOwnDriverRecord) {
    VyrVgc *m = open();
    // The metafile's limit of 12 must not leak into the shared memory driver or into a bitmap
    // context opened while the metafile is still recording. Otherwise the bitmap would treat a
    // 2-pel line as thin.
    EXPECT_EQ(m->driver->maxLineWidth, 12);
    EXPECT_EQ(vyrMemoryDriver.maxLineWidth, 1);
    VyrVgc *b = vyrVgcOpen(kVyrDevBitmap, 0, nullptr, 0);
    ASSERT_NE(b, nullptr);
    contexts_.push_back(b);
    b->deviceHeight = 32;
    const VyrRect rect{0, 0, 32, 32};
    ASSERT_EQ(vyrBmpOpen(b, &rect, 4, 96), 1);
    EXPECT_EQ(b->driver->maxLineWidth, 1);
    EXPECT_NE(b->driver, m->driver);
    // A 2-pel line on the bitmap is wide there, and is drawn 2 pels wide.
    b->line = vyrLineSolid;
    b->line.width = 2;
    const VyrPoint line[] = {{0, 16}, {31, 16}};
    vyrVgcPolyline(b, 2, line);
    VyrBmpImage image;
    ASSERT_EQ(vyrBmpReadBack(b, &image), 1);
    int dark = 0;
    const int32_t lineBytes = vyrBmpLineBytes(image.bitsPerPixel, image.width);
    for (int32_t row = 0; row < image.height; ++row) {
        // Looks down one column, pixel 10 of each row at three bytes a pixel. The horizontal line
        // crosses it once, so the count of dark pixels is the line's thickness.
        const uint8_t *px = image.bits.data() + static_cast<size_t>(row) * static_cast<size_t>(lineBytes) + 3 * 10;
        dark += px[0] < 128;
    }
    EXPECT_EQ(dark, 2);
}

// LibreOffice's reader of OS/2 metafiles draws what the orders say.
TEST_F(MetDevice, AnOutsideReaderShowsThePicture) {
    ASSERT_TRUE(std::ifstream("/usr/bin/soffice").good()) << "libreoffice-draw-nogui (scripts/install-deps)";
    withFonts();
    VyrVgc *v = open(2880, 1440);  // 2 by 1 inches
    // Black lines before any other colour, thin and wide: a reader that
    // starts with black lines of its own must still be told to draw them.
    v->line = vyrLineSolid;
    const VyrPoint across[] = {{100, 700}, {2800, 700}};
    vyrVgcPolyline(v, 2, across);
    v->line.width = 40;
    const VyrPoint down[] = {{1600, 100}, {1600, 1400}};
    vyrVgcPolyline(v, 2, down);
    // Enough lines that what follows is in later segments.
    v->line = vyrLineSolid;
    v->line.rgb = rgb4(0x808080);
    std::vector<VyrPoint> zigzag(1000);
    for (size_t i = 0; i < zigzag.size(); ++i)
        zigzag[i] = {static_cast<int16_t>(i), static_cast<int16_t>(10 * (i % 2))};
    // Twelve lines of a thousand points are about 48000 bytes, more than one field can hold. The
    // check for more than one segment further down confirms it.
    for (int k = 0; k < 12; ++k) vyrVgcPolyline(v, 1000, zigzag.data());
    v->fill = vyrFillDefault;
    v->fill.rgb = rgb4(0xFF0000);
    const VyrBox left{0, 0, 1523, 1523};
    vyrVgcBar(v, &left);
    v->fill.rgb = rgb4(0x0000FF);
    const VyrPoint triangle[] = {{1800, 1400}, {2800, 1400}, {2300, 200}};
    vyrVgcPolygon(v, 3, triangle);
    v->line = vyrLineSolid;
    v->line.rgb = rgb4(0x00A000);
    v->line.width = 8;
    const VyrPoint thin[] = {{100, 1300}, {1400, 1300}};
    vyrVgcPolyline(v, 2, thin);
    v->line.width = 60;
    const VyrPoint wide[] = {{100, 100}, {1400, 100}, {1400, 400}};
    vyrVgcPolyline(v, 3, wide);
    v->text = vyrTextDefault;
    v->text.font = fontNamed("Helvetica");
    v->text.size = 20;
    v->text.rgb = rgb4(0x0000C0);
    vyrVgcText(v, 200, 800, "OS2MET");
    const std::string file = path("outside.met");
    ASSERT_EQ(vyrMetClose(v, file.c_str(), 0), 1);
    ASSERT_GT(read(testpaths::readFile(file)).segments, 1);

    // A profile inside the test's own folder keeps the run apart from the user's settings and from
    // an office already running. The URL form needs dir_ to be an absolute path.
    const std::string profile = "file://" + dir_ + "/office-profile";
    auto convert = [&](const char *format) {
        const std::string command = "cd '" + dir_ + "' && HOME='" + dir_ +
                                    "' timeout 120 /usr/bin/soffice -env:UserInstallation=" + profile +
                                    " --headless --convert-to " + format + " --outdir '" + dir_ + "' '" + file +
                                    "' >/dev/null 2>&1";
        return std::system(command.c_str());
    };
    // Its picture, as a page is shown: the black lines are there.
    ASSERT_EQ(convert("png"), 0);
    const bmptest::Decoded shown = bmptest::decodeWithMagick(path("outside.png"), dir_);
    ASSERT_GT(shown.width, 0);
    int black = 0;
    for (const uint32_t c : shown.rgb) black += (c >> 16 & 0xFF) < 64 && (c >> 8 & 0xFF) < 64 && (c & 0xFF) < 64;
    // Near 2.8 inches of a thin line and 1.4 of a wide one at 96 dots per inch.
    EXPECT_GT(black, 250);
    ASSERT_EQ(convert("svg"), 0);
    const std::string svg = testpaths::readFile(path("outside.svg"));
    const size_t graphic = svg.find("class=\"Graphic\"");
    ASSERT_NE(graphic, std::string::npos) << "no picture in\n" << svg.substr(0, 2000);
    // The search starts at the picture itself, so boxes belonging to the page around it can't be
    // matched first.
    const std::string g = svg.substr(graphic);
    // The picture keeps its size: 2 by 1 inches in hundredths of a millimetre.
    const std::regex bounds(
        R"re(class="BoundingBox" stroke="none" fill="none" x="\d+" y="\d+" width="(\d+)" height="(\d+)")re");
    std::smatch mb;
    ASSERT_TRUE(std::regex_search(g, mb, bounds));
    // Two inches are 2 * 2540 = 5080 hundredths of a millimetre. The tolerance of 10 allows for
    // rounding on the way.
    EXPECT_NEAR(std::stoi(mb[1]), 5080, 10);
    EXPECT_NEAR(std::stoi(mb[2]), 2540, 10);
    EXPECT_NE(g.find("fill=\"rgb(255,0,0)\""), std::string::npos);
    EXPECT_NE(g.find("fill=\"rgb(0,0,255)\""), std::string::npos);
    const std::regex stroke(R"re(stroke="rgb\(0,160,0\)" stroke-width="(\d+)")re");
    std::vector<int> widths;
    for (auto it = std::sregex_iterator(g.begin(), g.end(), stroke); it != std::sregex_iterator(); ++it)
        widths.push_back(std::stoi((*it)[1]));
    // Only the thin and the wide line are green, 0xA0 being 160, so exactly two strokes must
    // match. The wide one went out as a filled path, and the reader has to show it as a line with
    // its width again.
    ASSERT_EQ(widths.size(), 2u) << g.substr(0, 4000);
    // 8 and 60 world units are 8 and 57 twips: 14 and 100 hundredths of a millimetre.
    EXPECT_NEAR(widths[0], 14, 2);
    EXPECT_NEAR(widths[1], 100, 3);
    EXPECT_NE(g.find(">OS2MET<"), std::string::npos);
    EXPECT_NE(g.find("stroke=\"rgb(128,128,128)\""), std::string::npos);
}
