// OS/2 metafiles made for the case, read into a drawing: the shapes the
// drawing orders make, the coordinate system and colours, and damaged
// fields that must end the reading instead of crashing or looping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/drawing/drawdoc.h"
#include "app/drawing/graphic.h"
#include "app/drawing/groups.h"
#include "app/drawing/selection.h"
#include "app/files/metimport.h"
#include "layer/core/vyrfile.h"
#include "tests/app/drawing/drawwin_fixture.h"
#include "tests/support/bytes.h"
#include "tests/support/picture_objects.h"

namespace {

using testsupport::Bytes;
using testsupport::objectPoints;
using testsupport::pictureShapes;

// A metafile of a frame w x h units of 1/600 cm, so that one unit is one
// page unit, with 2-byte coordinates and lengths and the identity transform.
struct Met {
    // The file as built so far. Each call that adds a field appends here, so the order of the
    // calls is the order of the fields in the metafile.
    Bytes b;
    // Drawing orders waiting for graphics(), which wraps them in a segment. Orders added after the
    // last graphics() call stay here and do not reach the file.
    Bytes orders;
    // Appends one structured field. Its length counts the eight introducer bytes as well as the
    // data: 2 for the length itself, 1 for the class 0xD3, 1 each for type, category and flags,
    // and 2 for the sequence number. Ten bytes of data thus give a length of 18. These introducer
    // numbers are big-endian, while coordinates inside the data are little-endian.
    Met &field(uint8_t type, uint8_t category, const std::string &data) {
        b.be16(static_cast<uint16_t>(data.size() + 8)).u8(0xD3).u8(type).u8(category).u8(0).be16(0).raw(data);
        return *this;
    }
    Met &begin() { return field(0xA8, 0xA8, std::string(8, ' ')); }
    // The picture descriptor gives the reader its scale and frame. The default of 6000 units with
    // base 1 is 6000 per ten centimetres, which makes 600 per centimetre. Passing 0 for units
    // leaves the reader nothing to divide by, which the damage test relies on.
    Met &descriptor(int16_t w, int16_t h, int16_t units = 6000, uint8_t base = 1) {
        Bytes d;
        // The last byte of this group sets the coordinate width: 4 here for two-byte values, 0 in
        // the far-points test for four-byte ones. The second byte of each group counts the bytes
        // after it, so adding or removing a value means changing that count too.
        d.u8(0xF7).u8(7).u8(0xB0).u8(0).u8(0).u8(2).u8(0).u8(0).u8(4);
        d.u8(0xF6).u8(22).u8(0x40).u8(0).u8(4).u8(base);
        d.le16(static_cast<uint16_t>(units)).le16(static_cast<uint16_t>(units)).le16(static_cast<uint16_t>(units));
        // The frame limits in pairs: left and right, bottom and top, then an empty depth. The top
        // matters most to the tests, as page y is measured down from it.
        d.le16(0).le16(static_cast<uint16_t>(w)).le16(0).le16(static_cast<uint16_t>(h)).le16(0).le16(0);
        d.u8(0x21).u8(7).u8(8).be16(0xE000).u8(0x8F).u8(4).u8(5).u8(4);
        d.u8(0x21).u8(28).u8(7).be16(0xFC00).u8(0x8F);
        // The matrix is in 16.16 fixed point, so 65536 is 1.0: ones on the diagonal, and zeros for
        // the shear and the shift.
        d.le32(65536).le32(0).le32(0).le32(65536).le32(0).le32(0);
        return field(0xA6, 0xBB, d.s);
    }
    // One colour table entry. The 15 counts itself and all that follows it, and the 4 is the size
    // of the entry: a zero byte, then red, green and blue. The colour order 0xA6 takes its bytes
    // the other way round, blue first.
    Met &colour(uint16_t index, uint8_t r, uint8_t g, uint8_t bl) {
        Bytes d;
        d.u8(0).be16(0).u8(15).u8(1).u8(1).be16(0).be16(index).u8(8).u8(8).u8(8).u8(4).u8(0).u8(r).u8(g).u8(bl);
        return field(0xB0, 0x77, d.s);
    }
    // Orders: a code with its data in the generic form, or a two-byte order.
    Met &op(uint8_t code, const Bytes &data) {
        // The length is a single byte, so the data of one order must stay within 255 bytes. With
        // two-byte coordinates that is 63 points at most; 64 points would need 256 and be written
        // as 0.
        orders.u8(code).u8(static_cast<uint8_t>(data.s.size())).raw(data.s);
        return *this;
    }
    // The short form has no length byte: the operand follows the code at once. Writing such an
    // order with op() would make the reader take the length for the operand and lose step.
    Met &op2(uint8_t code, uint8_t operand) {
        orders.u8(code).u8(operand);
        return *this;
    }
    Met &graphics() {
        Bytes d;
        // The segment header carries the size of the orders alone, without its own 16 bytes. It
        // must be taken before the orders are cleared, and clearing them lets the same builder
        // start another segment.
        const auto n = static_cast<uint16_t>(orders.s.size());
        d.u8(0x70).u8(14).be32(1).u8(0).u8(0).be16(n).be32(0).be16(0).raw(orders.s);
        orders.s.clear();
        return field(0xEE, 0xBB, d.s);
    }
    Met &end() { return field(0xA9, 0xA8, std::string(8, ' ')); }
};

// Packs points as x, y pairs of two little-endian bytes. The casts keep the bit pattern, so
// negative coordinates survive.
Bytes pts(std::vector<VyrPoint> p) {
    Bytes d;
    for (const VyrPoint &q : p) d.le16(static_cast<uint16_t>(q.x)).le16(static_cast<uint16_t>(q.y));
    return d;
}

class MetImport : public drawwintest::DrawingWindow {
protected:
    // Writes the bytes to a scratch file, reads them into the fixture's drawing and returns the
    // reader's result. cx and cy are subtracted from the page coordinates. The group edit is
    // finished after a failed reading too, so that tests can inspect what was kept. The drawing is
    // not cleared first: a test that imports in a loop and counts shapes must do that itself.
    int import(const std::string &bytes, int16_t cx = 0, int16_t cy = 0) {
        const std::string p = testpaths::scratchDir() + "/pic.met";
        testpaths::writeFile(p, bytes);
        VyrFile f{};
        EXPECT_TRUE(vyrFileOpen(&f, p.c_str(), 'r'));
        const int r = importMetafile(window_, &f, nullptr, cx, cy);
        vyrFileClose(&f);
        finishGroupEdit(doc_);
        return r;
    }
    // The frame height used by most cases. Since y is turned over, a metafile y becomes kH - y -
    // cy on the page.
    static constexpr int16_t kH = 1000;
};

TEST_F(MetImport, ADocumentWithoutDrawingOrdersReadsToItsEndAndMakesNothing) {
    EXPECT_EQ(import(Met().begin().end().b), kMetImportRead);
    EXPECT_TRUE(pictureShapes(doc_).empty());
    EXPECT_EQ(doc_->currentGroupId, 0);
}

TEST_F(MetImport, DamagedOrCutFilesEndTheReadingWithAnErrorAndKeepWhatWasMade) {
    Met cut;
    // There is no end() here: the data stops after a complete graphics field, so the line is
    // already made when the reader finds no further field.
    cut.begin().descriptor(2000, kH).op(0xC1, pts({{0, 0}, {100, 100}})).graphics();
    EXPECT_EQ(import(cut.b), kMetImportReadError);
    EXPECT_EQ(pictureShapes(doc_).size(), 1u) << "the line read before the end was lost stays";

    Met shortField;
    shortField.begin();
    // A field length below its own introducer: reading it again and again
    // would never get anywhere.
    shortField.b.be16(4).u8(0xD3).u8(0xA8).u8(0xA8).u8(0).be16(0);
    shortField.end();
    EXPECT_EQ(import(shortField.b), kMetImportReadError);

    Met wrongClass;
    wrongClass.begin();
    // Apart from its class byte this is a well-formed End Document of length 8, so an error shows
    // that the class is checked before the type is believed.
    wrongClass.b.be16(8).u8(0x5A).u8(0xA9).u8(0xA8).u8(0).be16(0);
    EXPECT_EQ(import(wrongClass.b), kMetImportReadError);

    // No units per unit base: no scale to divide by.
    EXPECT_EQ(import(Met().begin().descriptor(2000, kH, 0).end().b), kMetImportReadError);
}

TEST_F(MetImport, AFieldShorterThanItsLayoutLeavesTheNextFieldInStep) {
    Met m;
    // A Begin Document of its name alone, and a font map of 24 bytes that
    // names no typeface: both are read within their own data.
    m.begin().field(0xAB, 0x8A, std::string(24, '\0')).descriptor(2000, kH);
    // The line can be made only if the reader finds the descriptor and this segment exactly where
    // the short fields end. Reading a fixed layout size instead of the field's length would start
    // in the middle of the next one.
    m.op(0xC1, pts({{0, 0}, {10, 10}})).graphics().end();
    EXPECT_EQ(import(m.b), kMetImportRead);
    EXPECT_EQ(pictureShapes(doc_).size(), 1u);
}

TEST_F(MetImport, LinesMapToThePageWithTheYAxisTurnedDown) {
    Met m;
    m.begin().descriptor(2000, kH);
    // Order 0x21 sets the current position and 0x81 draws on from it, so one given point makes a
    // line of two. Order 0xC1 brings its own start and leaves the position (300, 400) behind as a
    // point with no line.
    m.op(0x21, pts({{100, 200}})).op(0x81, pts({{300, 400}}));           // two points from the current position
    m.op(0xC1, pts({{10, 20}, {30, 40}, {50, 60}}));                    // the lone current point is dropped
    m.graphics().end();
    ASSERT_EQ(import(m.b, 500, 100), kMetImportRead);
    const auto s = pictureShapes(doc_);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0]->type, kObjPolyline);
    const auto a = objectPoints(s[0]);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].x, 100 - 500);
    // 1000 - 200 - 100 = 700, and the end point gives 1000 - 400 - 100 = 500: the higher metafile
    // y lies further up the page.
    EXPECT_EQ(a[0].y, kH - 200 - 100);
    EXPECT_EQ(a[1].x, 300 - 500);
    EXPECT_EQ(a[1].y, kH - 400 - 100);
    const auto b = objectPoints(s[1]);
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(b[0].x, 10 - 500);
    EXPECT_EQ(b[2].y, kH - 60 - 100);
    EXPECT_EQ(objFillKind(s[0]), 0) << "lines are never filled";
}

TEST_F(MetImport, AnAreaOfTwoBoxesIsOneFilledObjectOfTwoFigures) {
    Met m;
    m.begin().descriptor(2000, kH).colour(20, 10, 20, 30);
    // Index 20 refers to the table entry defined above, so the fill expected below is 10, 20, 30.
    m.op(0x26, Bytes().le16(20));
    m.op2(0x68, 0x40);
    // A box order holds two control bytes, two opposite corners and two corner radii. Zero radii
    // keep the corners square, which gives five points with the closing one.
    m.op(0xC0, Bytes().u8(0x60).u8(0).raw(pts({{0, 0}, {100, 100}})).le16(0).le16(0));
    m.op(0xC0, Bytes().u8(0x60).u8(0).raw(pts({{200, 0}, {300, 100}})).le16(0).le16(0));
    m.op(0x60, Bytes());
    m.op(0xC1, pts({{0, 0}, {5, 5}}));  // after End Area a line is made at once
    m.graphics().end();
    ASSERT_EQ(import(m.b), kMetImportRead);
    const auto s = pictureShapes(doc_);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0]->type, kObjPath);
    EXPECT_EQ(objectPoints(s[0]).size(), 10u) << "two closed boxes of five";
    // The first box takes points 0 to 4, so index 5 is the first point of the second. Without the
    // start mark there the two boxes would be joined into one figure.
    const uint8_t *flags = pathFlags(s[0]);
    EXPECT_EQ(flags[5], 2) << "the second box starts a figure of its own";
    EXPECT_EQ(s[0]->fillRgb.red, 10);
    EXPECT_EQ(s[0]->fillRgb.blue, 30);
    EXPECT_EQ(objOutlineMode(s[0]), 1);
    EXPECT_EQ(s[1]->type, kObjPolyline);
}

TEST_F(MetImport, ColourIndicesGiveTheirColoursAndNoneReadsOutsideATable) {
    struct Case {
        uint8_t code;
        Bytes data;
        VyrRgb want;
    };
    // The table built in the loop gives 7 and 8 the colour 9, 9, 9, so white and black can come
    // only from the fixed meaning of those indices. Entry 255 is the last one, which index 300
    // falls back to. 0xFFFB is -5 as a signed index.
    const std::vector<Case> cases = {
        {0x26, Bytes().le16(7), {255, 255, 255}},    // white whatever the table says
        {0x26, Bytes().le16(8), {0, 0, 0}},          // black likewise
        {0x26, Bytes().le16(300), {1, 2, 3}},        // beyond the table: its last entry
        {0x26, Bytes().le16(0xFFFB), {0, 0, 0}},     // negative, beyond the default table
        {0x26, Bytes().le16(0xFF02), {255, 0, 0}},   // the default table's red
        {0x0A, Bytes().u8(0xFE), {255, 255, 255}},
        {0x0A, Bytes().u8(0xFF), {0, 0, 0}},
        {0x0A, Bytes().u8(0x40), {0, 0, 0}},         // a one-byte index the default table lacks
        {0xA6, Bytes().u8(0).u8(30).u8(20).u8(10), {10, 20, 30}},
    };
    for (const Case &c : cases) {
        // All cases import into the same drawing, so the line of the case before would spoil the
        // count of one.
        clearDrawing(doc_, 0);
        Met m;
        m.begin().descriptor(2000, kH).colour(7, 9, 9, 9).colour(8, 9, 9, 9).colour(255, 1, 2, 3);
        if (c.code == 0x0A) m.op2(0x0A, static_cast<uint8_t>(c.data.s[0]));
        else m.op(c.code, c.data);
        m.op(0xC1, pts({{0, 0}, {5, 5}})).graphics().end();
        ASSERT_EQ(import(m.b), kMetImportRead);
        const auto s = pictureShapes(doc_);
        ASSERT_EQ(s.size(), 1u);
        EXPECT_EQ(s[0]->lineRgb.red, c.want.red) << int(c.code) << " " << c.data.s.size();
        EXPECT_EQ(s[0]->lineRgb.green, c.want.green);
        EXPECT_EQ(s[0]->lineRgb.blue, c.want.blue);
    }
}

TEST_F(MetImport, AttributeOrdersSetTheDrawingsCurrentAttributes) {
    struct Case {
        uint8_t code;
        Bytes data;
        bool two;
        // A member pointer lets one table check different attributes with the same loop.
        int16_t DrawAttr::*field;
        int16_t want;
    };
    // Angles are tenths of a degree taken from a direction vector whose length does not matter:
    // (-1, 1) points to 135 degrees and gives 1350, (0, -5) gives 2700.
    const std::vector<Case> cases = {
        {0x34, Bytes().le16(0xFFFF).le16(1), false, &DrawAttr::textAngle, 1350},
        {0x34, Bytes().le16(0).le16(0xFFFB), false, &DrawAttr::textAngle, 2700},
        {0x34, Bytes().le16(0xFFFD).le16(0), false, &DrawAttr::textAngle, 1800},
        {0x18, Bytes().u8(8), true, &DrawAttr::outlineMode, 0},
        {0x18, Bytes().u8(7), true, &DrawAttr::outlineMode, 1},
        {0x18, Bytes().u8(2), true, &DrawAttr::lineType, 5},
        {0x1A, Bytes().u8(3), true, &DrawAttr::endKind, 2},
        {0x15, Bytes().u8(0).u8(0).le16(12), false, &DrawAttr::lineWidth, 12},
        {0x15, Bytes().u8(0x80).u8(0).le16(12), false, &DrawAttr::lineWidth, 1},
        // A cell of 600 units is a centimetre: 28 points.
        {0x33, Bytes().le16(600).le16(600).le16(0).le16(0).u8(0).u8(0), false, &DrawAttr::textSize, 28},
    };
    for (const Case &c : cases) {
        Met m;
        m.begin().descriptor(2000, kH);
        if (c.two) m.op2(c.code, static_cast<uint8_t>(c.data.s[0]));
        else m.op(c.code, c.data);
        m.graphics().end();
        ASSERT_EQ(import(m.b), kMetImportRead);
        // No shape is drawn here: the orders change the drawing's own attributes, and these remain
        // after the import. Code that must keep the user's settings has to restore them itself.
        EXPECT_EQ(doc_->attrs.*c.field, c.want) << int(c.code);
    }
}

TEST_F(MetImport, ACharacterCellBeforeAnyPictureDescriptorLeavesTheTextSize) {
    // Without a descriptor there are no units to turn the cell height into points, so the size
    // from before the import must stand. The same cell gives 28 points when a descriptor precedes
    // it.
    const int16_t size = doc_->attrs.textSize;
    Met m;
    m.begin().op(0x33, Bytes().le16(600).le16(600).le16(0).le16(0).u8(0).u8(0)).graphics().end();
    ASSERT_EQ(import(m.b), kMetImportRead);
    EXPECT_EQ(doc_->attrs.textSize, size);
}

TEST_F(MetImport, PatternSymbolsSwitchBetweenWhiteAndTheSavedFill) {
    Met m;
    // The bytes after the zero are blue, green, red, so this sets 1, 2, 3.
    m.begin().descriptor(2000, kH).op(0xA6, Bytes().u8(0).u8(3).u8(2).u8(1));
    m.op2(0x28, 64).op(0xC0, Bytes().u8(0x40).u8(0).raw(pts({{0, 0}, {10, 10}})).le16(0).le16(0));
    // Symbol 64 painted the first box white without losing the colour set before it. Symbol 16
    // brings that colour back, though no new colour order comes between.
    m.op2(0x28, 16).op(0xC0, Bytes().u8(0x40).u8(0).raw(pts({{0, 0}, {10, 10}})).le16(0).le16(0));
    m.graphics().end();
    ASSERT_EQ(import(m.b), kMetImportRead);
    const auto s = pictureShapes(doc_);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0]->fillRgb.red, 255);
    EXPECT_EQ(s[0]->fillRgb.blue, 255);
    EXPECT_EQ(s[1]->fillRgb.red, 1);
    EXPECT_EQ(s[1]->fillRgb.blue, 3);
    EXPECT_EQ(objFillKind(s[1]), 1);
}

TEST_F(MetImport, ArcsAndCurvesBecomeCurveObjects) {
    Met m;
    m.begin().descriptor(2000, kH);
    m.op(0x22, Bytes().le16(1).le16(1).le16(0).le16(0));       // P = Q = 1 (M11 = 1.0)
    // The multiplier is 16.16 fixed point and scales the arc parameters, so 100 * 65536 with P = Q
    // = 1 gives a radius of 100.
    m.op(0xC7, Bytes().raw(pts({{500, 500}})).le32(100 * 65536));  // a circle of radius 100
    m.op(0x21, pts({{0, 0}})).op(0xA5, pts({{10, 0}, {20, 10}, {30, 30}}));
    m.graphics().end();
    ASSERT_EQ(import(m.b), kMetImportRead);
    const auto s = pictureShapes(doc_);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0]->type, kObjPath);
    // The circle spans x from 400 to 600. A stray point at the origin would stretch the box to a
    // width of 600, far outside the tolerance.
    EXPECT_NEAR(s[0]->bounds.w, 200, 4) << "no stray point at the position before the arc";
    EXPECT_NEAR(s[0]->bounds.h, 200, 4);
    EXPECT_EQ(s[1]->type, kObjPath);
    // The curve has four points: the current position and the three of the order. The low bit of
    // their flags must alternate, 1, 0, 1, 0.
    const uint8_t *f = pathFlags(s[1]);
    EXPECT_EQ(f[0] & 1, 1);
    EXPECT_EQ(f[1] & 1, 0);
    EXPECT_EQ(f[2] & 1, 1);
    EXPECT_EQ(f[3] & 1, 0);
}

TEST_F(MetImport, TextsComeAsTheyStandAndAStringShorterThanItsPositionMakesNone) {
    Met m;
    m.begin().descriptor(2000, kH);
    m.op(0xC3, Bytes().raw(pts({{100, 100}})).raw("Hello"));
    m.op(0xC3, Bytes().le16(5));  // not even a whole point: no text of a negative length
    // This extended order has a second code byte and a two-byte big-endian length, so it is put
    // together by hand instead of through op().
    m.orders.u8(0xFE).u8(0xF0);
    // The string's count of 3 leaves out the zero byte after it, which pads the text to an even
    // length. The three advances, one a character, follow the padding; counting the zero as text
    // would spoil the string compared below.
    const Bytes ext = Bytes().raw(pts({{40, 50}})).u8(0).u8(0).raw(pts({{0, 0}, {0, 0}})).be16(3).raw("abc").u8(0).le16(1).le16(1).le16(1);
    m.orders.be16(static_cast<uint16_t>(ext.s.size())).raw(ext.s);
    m.graphics().end();
    ASSERT_EQ(import(m.b), kMetImportRead);
    const auto s = pictureShapes(doc_);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_STREQ(objectText(s[0]), "Hello");
    EXPECT_EQ(s[0]->anchorX, 100);
    EXPECT_STREQ(objectText(s[1]), "abc");
}

TEST_F(MetImport, FarPointsStopAtThePagesEdgeInsteadOfWrapping) {
    Met m;
    m.begin();
    // Four-byte coordinates: a point far beyond what 16 bits hold.
    Bytes d;
    d.u8(0xF7).u8(7).u8(0xB0).u8(0).u8(0).u8(2).u8(0).u8(0).u8(0);
    d.u8(0xF6).u8(22).u8(0x40).u8(0).u8(4).u8(1).le16(6000).le16(6000).le16(6000);
    d.le16(0).le16(2000).le16(0).le16(1000).le16(0).le16(0);
    d.u8(0x21).u8(28).u8(7).be16(0xFC00).u8(0x8F).le32(65536).le32(0).le32(0).le32(65536).le32(0).le32(0);
    m.field(0xA6, 0xBB, d.s);
    // In 16 bits 40000 would become -25536, on the far left of the page.
    m.op(0xC1, Bytes().le32(0).le32(0).le32(40000).le32(0));
    m.graphics().end();
    ASSERT_EQ(import(m.b), kMetImportRead);
    const auto s = pictureShapes(doc_);
    ASSERT_GE(s.size(), 1u);
    const auto p = objectPoints(s[0]);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[1].x, 32767) << "no wrap round to a negative coordinate";
}

// A segment whose orders run past its field goes on in the next field; bytes
// that are no structured field there end the reading instead of being taken
// for orders.
TEST_F(MetImport, ASegmentGoesOnInTheNextFieldOnlyWhenThatIsAField) {
    // Both rounds build the same bytes but for the class of the second field, so the different
    // results come from that byte alone.
    for (const uint8_t cls : {uint8_t{0xD3}, uint8_t{0x5A}}) {
        SCOPED_TRACE(int{cls});
        clearDrawing(doc_, 0);
        Met m;
        m.begin().descriptor(2000, kH);
        m.op(0xC1, pts({{0, 0}, {100, 100}}));
        const std::string first = m.orders.s;
        m.op(0xC1, pts({{200, 0}, {300, 100}}));
        const std::string rest = m.orders.s.substr(first.size());
        Bytes d;
        // The header announces the size of both lines, 20 bytes, while this field carries the
        // first 10. graphics() cannot build this, as it writes the size of just the orders it
        // holds.
        d.u8(0x70).u8(14).be32(1).u8(0).u8(0).be16(static_cast<uint16_t>(m.orders.s.size())).be32(0).be16(0);
        d.raw(first);
        m.orders.s.clear();
        m.field(0xEE, 0xBB, d.s);
        // The continuing field has no segment header: its data starts directly with the next
        // order.
        m.b.be16(static_cast<uint16_t>(rest.size() + 8)).u8(cls).u8(0xEE).u8(0xBB).u8(0).be16(0).raw(rest);
        m.end();
        if (cls == 0xD3) {
            EXPECT_EQ(import(m.b), kMetImportRead);
            EXPECT_EQ(pictureShapes(doc_).size(), 2u);
        } else {
            EXPECT_EQ(import(m.b), kMetImportReadError);
            EXPECT_EQ(pictureShapes(doc_).size(), 1u) << "the line read before stays";
        }
    }
}

TEST_F(MetImport, APathOfMoreThanAThousandPointsIsKeptWhole) {
    Met m;
    m.begin().descriptor(2000, kH);
    m.op(0x21, pts({{0, 0}}));
    m.op2(0x68, 0);
    // 40 runs of 60 points and the starting position make 2401 points. The runs are split because
    // 60 points already take 240 of the 255 bytes an order can hold.
    for (int k = 0; k < 40; ++k) {
        std::vector<VyrPoint> run;
        for (int i = 0; i < 60; ++i) run.push_back({static_cast<int16_t>(k * 60 + i), static_cast<int16_t>(i % 5)});
        m.op(0x81, pts(run));
    }
    m.op(0x60, Bytes()).graphics().end();
    ASSERT_EQ(import(m.b), kMetImportRead);
    const auto s = pictureShapes(doc_);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(objectPoints(s[0]).size(), 2401u);
}

TEST_F(MetImport, APictureWiderThanThePageIsMadeSmallerKeepingItsProportions) {
    const double pageW = doc_->page.w;
    // 30 cm wide: 18000 units of 1/600 cm.
    Met m;
    // The line runs from corner to corner of the frame, so its bounds show the scale of the whole
    // picture.
    m.begin().descriptor(18000, 6000).op(0xC1, pts({{0, 0}, {18000, 6000}})).graphics().end();
    ASSERT_EQ(import(m.b), kMetImportRead);
    const auto s = pictureShapes(doc_);
    ASSERT_EQ(s.size(), 1u);
    const double k = pageW / 18000.0;
    // Guards the premise: on a page at least 18000 units wide nothing would be shrunk and the
    // checks below would prove nothing.
    ASSERT_LT(k, 1.0);
    EXPECT_NEAR(s[0]->bounds.w, 18000 * k, 3);
    EXPECT_NEAR(s[0]->bounds.h, 6000 * k, 3);
}

}  // namespace
