// Windows metafiles made for the case, read into a drawing: the mapping of
// the picture's window, the objects of the drawing records, the pens,
// brushes and fonts, and records whose counts do not fit them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/drawing/drawdoc.h"
#include "app/drawing/graphic.h"
#include "app/drawing/groups.h"
#include "app/drawing/selection.h"
#include "app/files/wmfimport.h"
#include "layer/core/vyrfile.h"
#include "tests/app/drawing/drawwin_fixture.h"
#include "tests/support/bytes.h"
#include "tests/support/picture_objects.h"

namespace {

using testsupport::Bytes;
using testsupport::objectPoints;
using testsupport::pictureShapes;

struct Wmf {
    Bytes b;
    // units per inch 0: no placeable header; 1524 makes a unit a page unit.
    explicit Wmf(int16_t unitsPerInch = 1524, int16_t objects = 4) {
        if (unitsPerInch != 0) {
            b.le16(0xCDD7).le16(0x9AC6).le16(0).le16(0).le16(0).le16(1000).le16(1000);
            b.le16(static_cast<uint16_t>(unitsPerInch)).le32(0).le16(0);
        }
        b.le16(1).le16(9).le16(0x300).le32(0).le16(static_cast<uint16_t>(objects)).le32(0).le16(0);
    }
    Wmf &rec(uint16_t function, std::vector<int16_t> params) {
        b.le32(static_cast<uint32_t>(params.size() + 3)).le16(function);
        for (int16_t p : params) b.le16(static_cast<uint16_t>(p));
        return *this;
    }
    // The window origin at 0, 0 and an extent of w x h.
    Wmf &window(int16_t w, int16_t h) { return rec(0x020B, {0, 0}).rec(0x020C, {h, w}); }
    Wmf &end() { return rec(0, {}); }
};

// Text as the words of a record: two characters to a word.
std::vector<int16_t> words(const std::string &t) {
    std::vector<int16_t> w;
    for (size_t i = 0; i < t.size(); i += 2)
        w.push_back(static_cast<int16_t>(static_cast<uint8_t>(t[i]) |
                                         (i + 1 < t.size() ? static_cast<uint8_t>(t[i + 1]) << 8 : 0)));
    return w;
}

class WmfImport : public drawwintest::DrawingWindow {
protected:
    int import(const std::string &bytes) {
        const std::string p = testpaths::scratchDir() + "/pic.wmf";
        testpaths::writeFile(p, bytes);
        VyrFile f{};
        EXPECT_TRUE(vyrFileOpen(&f, p.c_str(), 'r'));
        const int r = importWindowsMetafile(window_, &f, nullptr);
        vyrFileClose(&f);
        finishGroupEdit(doc_);
        return r;
    }
};

TEST_F(WmfImport, ThePlaceableHeadersUnitsGiveThePicturesSize) {
    // 1440 units an inch: one inch is 1524 page units; the window's centre lands on 0, 0.
    Wmf w(1440);
    w.window(2880, 2880).rec(0x0325, {2, 0, 0, 1440, 0}).end();
    ASSERT_EQ(import(w.b), kWmfImportRead);
    const auto s = pictureShapes(doc_);
    ASSERT_EQ(s.size(), 1u);
    const auto p = objectPoints(s[0]);
    EXPECT_EQ(p[0].x, -1524);
    EXPECT_EQ(p[1].x, 0);
    EXPECT_EQ(p[0].y, -1524);
}

TEST_F(WmfImport, ALargeWindowWithoutPlaceableHeaderIsTenCentimetresOnItsLongerSide) {
    Wmf w(0);
    w.window(20000, 10000).rec(0x0325, {2, 0, 0, 20000, 10000}).end();
    ASSERT_EQ(import(w.b), kWmfImportRead);
    const auto s = pictureShapes(doc_);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_NEAR(s[0]->bounds.w, 6000, 2) << "a scale of 0.3";
}

TEST_F(WmfImport, ANegativeYExtentTurnsThePictureUpsideDown) {
    Wmf w;
    w.rec(0x020B, {0, 0}).rec(0x020C, {-1000, 1000}).rec(0x0325, {2, 0, 0, 0, -200}).end();
    ASSERT_EQ(import(w.b), kWmfImportRead);
    const auto p = objectPoints(pictureShapes(doc_).at(0));
    EXPECT_GT(p[1].y, p[0].y) << "up in the file is down on the page";
}

TEST_F(WmfImport, RecordsMakeTheirShapesWithTheSelectedObjects) {
    Wmf w;
    w.window(1000, 1000);
    w.rec(0x02FA, {0, 5, 0, 0x00FF, 0x0000});           // pen: solid, red
    w.rec(0x02FC, {0, -256, 0x0000, 0});               // brush: solid, green
    w.rec(0x012D, {0}).rec(0x012D, {1});
    w.rec(0x041B, {600, 500, 200, 100});                 // rectangle 100,200 - 500,600
    w.rec(0x0418, {600, 500, 200, 100});                 // ellipse in the same box
    w.rec(0x061C, {20, 20, 600, 500, 200, 100});         // round rectangle
    w.rec(0x0214, {0, 0}).rec(0x0213, {100, 100});       // a line
    w.rec(0x0538, {2, 4, 3, 0, 0, 10, 0, 10, 10, 0, 10, 50, 50, 60, 50, 60, 60});
    w.rec(0x0209, {0x3412, 0x0056});                     // text colour
    std::vector<int16_t> text = {5};
    for (int16_t v : words("Hello")) text.push_back(v);
    text.push_back(300);
    text.push_back(200);
    w.rec(0x0521, text);
    std::vector<int16_t> ext = {100, 150, 3, 0};
    for (int16_t v : words("abc")) ext.push_back(v);
    w.rec(0x0A32, ext);
    w.end();
    ASSERT_EQ(import(w.b), kWmfImportRead);
    const auto s = pictureShapes(doc_);
    ASSERT_EQ(s.size(), 7u);
    EXPECT_EQ(s[0]->type, kObjRect);
    EXPECT_NEAR(s[0]->bounds.w, 400, 2);
    EXPECT_EQ(s[0]->lineRgb.red, 255);
    EXPECT_EQ(s[0]->fillRgb.green, 255);
    EXPECT_EQ(objFillKind(s[0]), 1);
    EXPECT_EQ(s[1]->type, kObjArc);
    EXPECT_EQ(s[1]->value1, 200) << "radius x";
    EXPECT_EQ(s[2]->type, kObjRoundRect);
    EXPECT_EQ(s[3]->type, kObjLine);
    EXPECT_EQ(s[4]->type, kObjPath);
    ASSERT_EQ(objectPoints(s[4]).size(), 7u);
    EXPECT_EQ(pathFlags(s[4])[4], 2) << "the second polygon starts a figure";
    EXPECT_EQ(objOutlineMode(s[4]), 0);
    EXPECT_EQ(s[5]->type, kObjText);
    EXPECT_STREQ(objectText(s[5]), "Hello");
    EXPECT_EQ(s[5]->lineRgb.red, 0x12);
    EXPECT_EQ(s[5]->lineRgb.blue, 0x56);
    EXPECT_STREQ(objectText(s[6]), "abc") << "options 0: the text follows them";
}

TEST_F(WmfImport, ArcsRunFromTheirStartToTheirEndAngle) {
    // A circle round 500,500 of radius 400: from its right point to its top.
    Wmf w;
    w.window(1000, 1000).rec(0x0817, {100, 500, 500, 900, 900, 900, 100, 100}).end();
    ASSERT_EQ(import(w.b), kWmfImportRead);
    const auto s = pictureShapes(doc_);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0]->type, kObjArc);
    EXPECT_EQ(s[0]->value3, 0);
    EXPECT_EQ(s[0]->value4, 900);
}

TEST_F(WmfImport, CountsThatDoNotFitTheirRecordMakeNoMoreThanTheRecordHolds) {
    Wmf w;
    w.window(1000, 1000);
    w.rec(0x0324, {1000, 0, 0, 10, 10});        // a polygon claiming 1000 points holds 2
    w.rec(0x0325, {1, 5, 5});                    // one point: nothing
    w.rec(0x0521, {400, 0x4141});                // a text past its record
    w.rec(0x0521, {-3, 0, 0});                   // a negative length
    w.rec(0x0538, {3, 2, 2});                    // more polygons than counts
    w.rec(0x0538, {1, 500, 0, 0, 5, 5});         // a count past the points
    w.rec(0x0817, {0, 0, 0, 0, 500, 100, 500, 100});  // an arc of no radius
    w.rec(0x0A32, {0, 0, 200, 0, 0x4141});       // extended text past its record
    w.end();
    ASSERT_EQ(import(w.b), kWmfImportRead);
    const auto s = pictureShapes(doc_);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(objectPoints(s[0]).size(), 2u);
    EXPECT_EQ(objectPoints(s[1]).size(), 2u);
}

TEST_F(WmfImport, FontsWithoutATerminatedFaceAndTablesOfNoObjectsAreRead) {
    Wmf w(1524, 0);
    w.window(1000, 1000);
    std::vector<int16_t> font = {-600, 0, 450, 0, 700, 0x0001, 0, 0, 0x2200};
    for (int i = 0; i < 20; ++i) font.push_back(0x4141);  // 40 letters, no zero
    w.rec(0x02FB, font).rec(0x012D, {0}).rec(0x0325, {2, 0, 0, 5, 5}).end();
    ASSERT_EQ(import(w.b), kWmfImportRead) << "no table: nothing is selected, the shapes still come";
    EXPECT_EQ(pictureShapes(doc_).size(), 1u);

    Wmf f(1524, 2);
    f.window(1000, 1000).rec(0x02FB, font).rec(0x012D, {0});
    std::vector<int16_t> text = {1, 'x', 0, 0};
    f.rec(0x0521, text).end();
    ASSERT_EQ(import(f.b), kWmfImportRead);
    EXPECT_EQ(doc_->attrs.textAngle, 450);
    EXPECT_EQ(doc_->attrs.textSize, 28) << "a centimetre";
}

TEST_F(WmfImport, DamagedHeadersAndRecordsEndTheReadingWithAnError) {
    EXPECT_EQ(import(Wmf(0).b.s.substr(0, 10)), kWmfImportReadError);
    // Units per inch 0 gives no size.
    Bytes zero;
    zero.le16(0xCDD7).le16(0x9AC6).le16(0).le16(0).le16(0).le16(10).le16(10).le16(0).le32(0).le16(0);
    zero.le16(1).le16(9).le16(0x300).le32(0).le16(1).le32(0).le16(0);
    EXPECT_EQ(import(zero.s), kWmfImportReadError);
    // A record of fewer than its three head words would be read again and again.
    Wmf small;
    small.b.le32(2).le16(0x0325);
    EXPECT_EQ(import(small.b), kWmfImportReadError);
    // A record larger than the rest of the file.
    Wmf large;
    large.b.le32(0x7FFFFFFF).le16(0x0325).le16(2);
    EXPECT_EQ(import(large.b), kWmfImportReadError);
    // One whose size in bytes passes 32 bits and wraps round to a few.
    Wmf wraps;
    wraps.b.le32(0x80000005).le16(0x0325).le16(2).le16(0);
    EXPECT_EQ(import(wraps.b), kWmfImportReadError);
}

}  // namespace
