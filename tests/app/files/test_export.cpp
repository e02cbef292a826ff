// The picture export of a drawing: its colour reduction and bitmap sizes,
// what the per-format commands leave on disk when they succeed, fail or are
// refused, and the options dialog driven as a person drives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/drawing/graphic.h"
#include "app/drawing/objcreate.h"
#include "app/drawing/objdraw.h"
#include "app/drawing/objgeom.h"
#include "app/drawing/objlist.h"
#include "app/files/exportdlg.h"
#include "app/files/drawfile.h"
#include "app/files/exportdrv.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrprogress.h"
#include "layer/graphics/vyrbitmap.h"
#include "layer/graphics/vyrfont.h"
#include "layer/graphics/vyrgem.h"
#include "layer/graphics/vyrps.h"
#include "layer/graphics/vyrvgc.h"
#include "platform/pf_form.h"
#include "resources/zelk_ids.h"
#include "tests/app/drawing/drawwin_fixture.h"
#include "tests/support/form_script.h"

namespace {

namespace fs = std::filesystem;

TEST(VdiColours, GreysGoToBlackOrWhiteAndColoursToTheNearestOfTheRest) {
    struct Case {
        uint8_t r, g, b;
        int16_t index;
    } cases[] = {
        {255, 255, 255, 0}, {0, 0, 0, 1},     {170, 170, 170, 1}, {85, 85, 85, 1},  {254, 254, 254, 1},
        {200, 0, 0, 2},     {128, 128, 0, 14}, {0, 0, 100, 12},   {255, 0, 255, 7}, {128, 0, 0, 10},
        {170, 0, 0, 2},  // as far from red as from dark red: the first found stays
        {250, 250, 240, 8},  // nearly white, but coloured: light grey, never white
    };
    for (const Case &c : cases)
        EXPECT_EQ(nearestVdiColour(c.r, c.g, c.b), c.index) << int(c.r) << " " << int(c.g) << " " << int(c.b);
}

TEST(BitmapSizes, APreviewFits200By140PixelsAndHugePicturesAreRefused) {
    const VyrRect empty{0, 0, 0, 0}, wide{0, 0, 12000, 6000}, inch{0, 0, 1524, 1524};
    EXPECT_EQ(previewResolution(&empty), 213);
    EXPECT_EQ(previewResolution(&wide), 25);
    EXPECT_EQ(previewResolution(&inch), 140);

    const VyrRect page{-8910, -6300, 17820, 12600};  // A4 landscape
    struct Case {
        int32_t resolution;
        int16_t depth;
        int fits;
    } cases[] = {
        {150, 4, 1},
        {1200, 2, 1},
        {1800, 4, 0},  // 21056 x 14896 pixels: more memory than a picture may take
        {5000, 0, 0},  // wider than the devices' 16-bit extents
        {0, 0, 0},
    };
    for (const Case &c : cases) {
        int32_t w = 0, h = 0;
        EXPECT_EQ(bitmapExtentFits(&page, c.resolution, c.depth, &w, &h), c.fits) << c.resolution;
        if (c.fits) {
            EXPECT_EQ(w % 32, 0);
            EXPECT_GE(w, page.w * c.resolution / 1524);
        }
    }
}

class Export : public drawwintest::DrawingWindow {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(DrawingWindow::SetUp());
        dir_ = testpaths::scratchDir();
        const PictureExportSettings &s = pictureExportSettings();
        saved_ = {*s.row, *s.resolution, *s.depth, *s.embedFonts};
        *s.resolution = 72;
        *s.depth = 2;
        vyrPsSetStartDirectory(testpaths::binDir().c_str());  // the PostScript prolog
    }
    void TearDown() override {
        const PictureExportSettings &s = pictureExportSettings();
        *s.row = saved_[0], *s.resolution = saved_[1], *s.depth = saved_[2], *s.embedFonts = saved_[3];
        vyrPsSetStartDirectory(nullptr);
        DrawingWindow::TearDown();
    }
    GraphicObject *object(int32_t i) { return static_cast<GraphicObject *>(objListGet(doc_->objects, i)); }
    // Two filled rectangles, a red one and a blue one, and a line.
    void drawSome() {
        const VyrBox a{-3000, -2000, -500, 1000}, b{0, -1000, 2500, 2000};
        ASSERT_EQ(createRectObject(window_, &a), 1);
        ASSERT_EQ(createRectObject(window_, &b), 1);
        ASSERT_EQ(createLineObjectTo(window_, -3000, 2500, kLineOpMoveTo), 1);
        ASSERT_EQ(createLineObjectTo(window_, 2500, 2500, kLineOpLineTo), 1);
        const VyrRgb red{200, 0, 0}, blue{0, 0, 100};
        for (int32_t i = 1; i <= 2; ++i) {
            GraphicObject *o = object(i);
            o->lineRgb = o->fillRgb = i == 1 ? red : blue;
            o->lineColourIndex = o->fillColourIndex = 1;
            o->flags = 0;
        }
        object(1)->flags = kObjSelected;
    }
    std::vector<std::string> files() const { return testpaths::fileNames(dir_); }
    std::string dir_;
    std::vector<int16_t> saved_;
};

TEST_F(Export, TheGemHeaderBoundsTheSelectionAndEveryObjectGetsItsVdiColour) {
    drawSome();
    ASSERT_EQ(exportGemCmd(doc_, (dir_ + "/sel").c_str(), 1), 1);
    const std::string bytes = testpaths::readFile(dir_ + "/sel.GEM");
    ASSERT_GE(bytes.size(), 48u);
    auto word = [&](int i) {
        return static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) | static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
    };
    // Extents: the selected rectangle's bounds; page size in 0.1 mm.
    const VyrRect &r = object(1)->bounds;
    EXPECT_EQ(word(4), r.x);
    EXPECT_EQ(word(5), r.y);
    EXPECT_EQ(word(6), r.x + r.w);
    EXPECT_EQ(word(7), r.y + r.h);
    // The page's usable area, as a drawing file's picture has it.
    VyrRect usable;
    pageInnerRect(doc_, &usable);
    EXPECT_EQ(word(8), usable.w / 6);
    EXPECT_EQ(word(9), usable.h / 6);
    // Both rectangles, selected or not, carry the index of their colour.
    EXPECT_EQ(object(1)->lineColourIndex, 2);
    EXPECT_EQ(object(1)->fillColourIndex, 2);
    EXPECT_EQ(object(2)->lineColourIndex, 12);
    EXPECT_EQ(object(2)->fillColourIndex, 12);

    for (int32_t i = 1; i <= objListCount(doc_->objects, 1); ++i) object(i)->flags = 0;
    ASSERT_EQ(exportGemCmd(doc_, (dir_ + "/none").c_str(), 2), 1);
    const std::string none = testpaths::readFile(dir_ + "/none.GEM");
    ASSERT_GE(none.size(), 48u);
    EXPECT_EQ(none.substr(8, 8), std::string(8, '\0')) << "nothing selected: empty extents";
}

// A small picture of many symbols leaves out those that would set the pels
// the one before set; the picture is pel for pel the one drawn object by
// object, whatever lies between like symbols and however they are filled.
TEST_F(Export, ASmallPictureLeavesOutOnlySymbolsThatChangeNothing) {
    const VyrRgb red{200, 0, 0}, green{0, 150, 0}, blue{0, 0, 200};
    auto marker = [&](int16_t x, int16_t y, int16_t type, int16_t size, VyrRgb colour, int mix = 1, int fill = 1) {
        ASSERT_EQ(createMarkerObject(window_, x, y, 0), 1);
        auto *o = static_cast<GraphicObject *>(objListGet(doc_->objects, objListCount(doc_->objects, 1)));
        o->value1 = type;
        o->value2 = size;
        o->fillRgb = o->lineRgb = colour;
        setObjMixMode(o, mix);
        setObjFillKind(o, fill);
    };
    // Runs of like symbols a page unit or three apart: the same pel.
    for (int16_t i = 0; i < 20; ++i) marker(static_cast<int16_t>(-3000 + i), 0, 5, 20, red);       // dots
    for (int16_t i = 0; i < 20; ++i) marker(static_cast<int16_t>(-2000 + 3 * i), 0, 3, 1500, red);  // squares
    for (int16_t i = 0; i < 120; ++i) marker(static_cast<int16_t>(i), static_cast<int16_t>(i / 3), 7, 1500, green);
    // Open symbols, lines and hatched fills are drawn from their points in
    // page units: within a pel their edges fall on other pels.
    for (int16_t i = 0; i < 6; ++i) marker(static_cast<int16_t>(1500 + 7 * i), 1500, 4, 1500, red);
    for (int16_t i = 0; i < 6; ++i) marker(static_cast<int16_t>(2500 + 7 * i), 1500, 1, 1500, red);
    for (int16_t i = 0; i < 6; ++i) marker(static_cast<int16_t>(-2500 + 7 * i), 1500, 3, 1500, red, 1, 3);
    // A shape over a symbol, then the same symbol again.
    marker(-1000, -1500, 3, 1500, red);
    const VyrBox over{-1400, -1900, -600, -1100};
    ASSERT_EQ(createRectObject(window_, &over), 1);
    marker(-1000, -1500, 3, 1500, red);
    // Other colours at the same pel.
    marker(0, -1500, 5, 1500, red);
    marker(1, -1500, 5, 1500, blue);
    marker(2, -1500, 5, 1500, red);
    marker(3, -1500, 5, 1500, blue);
    // Back and forth over a few pels in one colour, then a symbol of another
    // colour over them, then the first colour at two of them again.
    for (int16_t i = 0; i < 30; ++i) marker(static_cast<int16_t>(-1500 + 40 * (i % 3)), -2500, 3, 1500, green);
    marker(-1540, -2500, 3, 1500, blue);
    marker(-1460, -2500, 3, 1500, green);
    marker(-1500, -2500, 3, 1500, green);
    // Another kind, another size at the same pel.
    marker(-2500, -1500, 7, 1500, red);
    marker(-2499, -1500, 3, 1500, red);
    marker(-2500, 2500, 3, 800, red);
    marker(-2499, 2500, 3, 1600, red);
    // Symbols drawn as their shapes, a page unit apart: mostly the very
    // shapes of the one before. Once back at a pel after another symbol,
    // once over a shape, once dashed.
    for (int16_t type : {1, 2, 4, 6, 8, 10, 11}) {
        for (int16_t i = 0; i < 12; ++i)
            marker(static_cast<int16_t>(-3500 + 600 * (type % 6) + i), static_cast<int16_t>(-2800 + 300 * (type / 6)),
                   type, 400, type % 3 ? red : blue);
    }
    marker(500, 2000, 4, 1500, red);
    marker(700, 2000, 4, 1500, blue);
    marker(501, 2000, 4, 1500, red);
    const VyrBox box{900, 1700, 1300, 2300};
    marker(1100, 2000, 2, 1500, green);
    ASSERT_EQ(createRectObject(window_, &box), 1);
    marker(1100, 2000, 2, 1500, green);
    for (int16_t i = 0; i < 4; ++i) {
        marker(static_cast<int16_t>(2000 + i), 2000, 6, 1500, blue);
        setObjLineType(static_cast<GraphicObject *>(objListGet(doc_->objects, objListCount(doc_->objects, 1))), 3);
    }
    for (int16_t i = 0; i < 2; ++i) marker(3000, 2000, 8, 1500, green, 3);
    // The same shapes in another line colour; the same shapes after a
    // filled symbol over them.
    marker(3500, -2000, 4, 1500, red);
    marker(3500, -2000, 4, 1500, blue);
    marker(3500, -1000, 10, 1500, red);
    marker(3500, -1000, 3, 1500, green);
    marker(3500, -1000, 10, 1500, red);
    // Symbols set down as stamps: the same one again at one point; between
    // two like ones there one of another colour, one of another kind and a
    // line over it; and at another point one of another colour last.
    for (int16_t i = 0; i < 6; ++i) marker(4600, -2000, 4, 400, red);
    marker(4600, -2000, 4, 400, blue);
    marker(4600, -2000, 4, 400, red);
    marker(4600, -2000, 2, 400, green);
    marker(4600, -2000, 4, 400, red);
    const VyrPoint across[2] = {{4300, -2000}, {4900, -2000}};
    ASSERT_EQ(createPolylineObject(window_, across, 4), 1);
    marker(4600, -2000, 4, 400, red);
    marker(4600, -2500, 4, 400, red);
    marker(4600, -2500, 4, 400, blue);
    // Two whose corners fall on the same pels while their centres are a pel
    // apart: alike as shapes, not as stamps.
    marker(4299, 1000, 4, 420, red);
    marker(4301, 1000, 4, 420, red);
    // Mixes that do not replace: twice cancels, once does not.
    marker(1500, -1500, 5, 1500, green, 3);
    marker(1501, -1500, 5, 1500, green, 3);
    marker(2500, -1500, 3, 1500, green, 3);
    marker(2501, -1500, 3, 1500, green, 3);
    marker(2502, -1500, 3, 1500, green, 3);

    const std::string path = dir_ + "/pels.bin";
    auto picture = [&](bool leaveOut) {
        VyrVgc *vgc = vyrVgcOpen(kVyrDevBitmap, 0, nullptr, 0);
        EXPECT_NE(vgc, nullptr);
        if (!vgc) return std::string();
        const double scale = 0.025;
        vgc->scaleX = vgc->scaleY = vgc->textScaleX = vgc->textScaleY = scale;
        vyrVgcRatio(scale, &vgc->numX, &vgc->denX);
        vyrVgcRatio(scale, &vgc->numY, &vgc->denY);
        vyrVgcRatio(scale, &vgc->textNumX, &vgc->textDenX);
        vyrVgcRatio(scale, &vgc->textNumY, &vgc->textDenY);
        vgc->worldOffsetX = 4000;
        vgc->worldOffsetY = 3000;
        vgc->deviceHeight = 150;
        const VyrRect rect{0, 0, 224, 150};
        EXPECT_EQ(vyrBmpOpen(vgc, &rect, 2, 72), 1);
        if (leaveOut) {
            drawBitmapObjects(vgc, doc_->objects);
        } else {
            for (int32_t i = 1; i <= objListCount(doc_->objects, 1); ++i)
                drawObject(vgc, static_cast<const GraphicObject *>(objListGet(doc_->objects, i)));
        }
        VyrFile f{};
        EXPECT_EQ(vyrFileCreate(&f, path.c_str()), 1);
        EXPECT_EQ(vyrBmpSaveBlock(vgc, &f, path.c_str()), 1);
        vyrFileClose(&f);
        vyrVgcClose(vgc);
        return testpaths::readFile(path);
    };
    const std::string each = picture(false);
    ASSERT_GT(each.size(), 1000u);
    EXPECT_EQ(picture(true), each);
}

TEST_F(Export, ThePreviewBlockOfADrawingFitsItsFrame) {
    const std::string path = dir_ + "/preview.bin";
    struct Look {
        int kind, bits, resolution, bytesPerLine, lines;
    };
    auto preview = [&]() {
        VyrFile f{};
        EXPECT_EQ(vyrFileCreate(&f, path.c_str()), 1);
        EXPECT_EQ(writeDrawingPreview(doc_, &f, path.c_str(), 2), 1);
        vyrFileClose(&f);
        const std::string b = testpaths::readFile(path);
        if (b.size() < 20) return Look{-1, -1, -1, -1, -1};
        auto word = [&](size_t at) { return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8; };
        return Look{word(4), word(10), word(12), word(14), word(16)};
    };
    // An empty drawing: the frame of 1000 page units, one white line.
    const Look empty = preview();
    EXPECT_EQ(empty.kind, 100);
    EXPECT_EQ(empty.resolution, 213);
    EXPECT_EQ(empty.lines, 1);
    // Objects 12000 x 6000 page units: 25 dots per inch.
    const VyrBox wide{-6000, -3000, 6000, 3000};
    ASSERT_EQ(createRectObject(window_, &wide), 1);
    const Look look = preview();
    EXPECT_EQ(look.kind, 100) << "the block's kind";
    EXPECT_EQ(look.bits, 8) << "bits per pixel of 256 colours";
    EXPECT_EQ(look.resolution, 25) << "dots per inch";
    EXPECT_LE(look.lines, 140);
    EXPECT_GT(look.lines, 90);
    EXPECT_EQ(look.bytesPerLine % 32, 0) << "whole 32-pixel words";
    EXPECT_LE(look.bytesPerLine, 224);
}

// The colour of one pixel of a picture file, as ImageMagick reads it ("#RRGGBB").
std::string pixelAt(const std::string &file, int x, int y) {
    const std::string command =
        "convert '" + file + "' -crop 1x1+" + std::to_string(x) + "+" + std::to_string(y) + " -depth 8 txt:- 2>/dev/null";
    std::string out;
    if (FILE *p = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
        pclose(p);
    }
    const size_t at = out.find('#', out.find(':'));
    return at == std::string::npos ? out : out.substr(at, 7);
}

TEST_F(Export, EveryBitmapFormatKeepsTheRoundedCornersOfABox) {
    doc_->attrs.fill.interior = 1;
    doc_->attrs.fill.rgb = VyrRgb4{0, 0, 200, 0};
    const VyrBox box{-3000, -1500, 3000, 1500};  // corners of 0.4 cm: 11 pixels at 72 dots per inch
    ASSERT_EQ(createRoundRectObject(window_, &box), 1);
    struct Case {
        const char *extension;
        int (*command)(DrawingDoc *, const char *);
    } cases[] = {{"TIF", exportTiffCmd}, {"PCX", exportPcxCmd}};
    for (const Case &c : cases) {
        const std::string name = dir_ + "/round";
        ASSERT_EQ(c.command(doc_, name.c_str()), 1) << c.extension;
        const std::string file = name + "." + c.extension;
        ASSERT_TRUE(fs::exists(file)) << file;
        const std::string inside = pixelAt(file, 141, 70);
        EXPECT_EQ(inside.size(), 7u) << c.extension << ": " << inside;
        EXPECT_NE(inside, "#FFFFFF") << c.extension << ": the box is filled";
        EXPECT_EQ(pixelAt(file, 2, 2), "#FFFFFF") << c.extension << ": the corner is cut round";
        fs::remove(file);
    }
}

TEST_F(Export, AFailedOrRefusedExportLeavesTheOldFileAndNothingElse) {
    drawSome();
    const std::string old = dir_ + "/pic.BMP";
    testpaths::writeFile(old, "the user's picture");
    // A file that happens to have the preview's name is the user's too.
    testpaths::writeFile(dir_ + "/ZELKEPRV.TMP", "not ours");
    const PictureExportSettings &s = pictureExportSettings();

    struct Case {
        const char *what;
        int16_t row;
        int16_t resolution;
        int answer;  // to the question whether to replace pic.BMP
        int result;
        bool replaced;
    } cases[] = {
        {"kept when the user does not replace it", 11, 72, 0, 0, false},
        {"a resolution too high is refused with a message", 11, 5000, 1, 0, false},
        {"replaced when the user says so", 11, 72, 1, 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        testpaths::writeFile(old, "the user's picture");
        testsupport::clearBoxes();
        drawwintest::answers() = {c.answer};
        *s.resolution = c.resolution;
        EXPECT_EQ(exportRowCmd(doc_, c.row, (dir_ + "/pic").c_str(), 0), c.result);
        const std::string now = testpaths::readFile(old);
        EXPECT_EQ(now == "the user's picture", !c.replaced);
        if (c.replaced) {
            EXPECT_EQ(now.substr(0, 2), "BM");
        }
        if (c.resolution == 5000) {
            EXPECT_TRUE(testsupport::boxShown("5000"));
        }
        EXPECT_EQ(files(), (std::vector<std::string>{"ZELKEPRV.TMP", "pic.BMP"}));
    }
    // The EPS with its preview: written, the preview gone, the user's file kept.
    *s.resolution = 72;
    testsupport::clearBoxes();
    ASSERT_EQ(exportRowCmd(doc_, 7, (dir_ + "/pic").c_str(), 0), 1) << testsupport::boxTexts().size();
    EXPECT_EQ(files(), (std::vector<std::string>{"ZELKEPRV.TMP", "pic.BMP", "pic.EPS"}));
    EXPECT_EQ(testpaths::readFile(dir_ + "/ZELKEPRV.TMP"), "not ours");
    const std::string eps = testpaths::readFile(dir_ + "/pic.EPS");
    ASSERT_GE(eps.size(), 4u);
    EXPECT_EQ(eps.substr(0, 4), std::string("\xC5\xD0\xD3\xC6", 4)) << "a binary EPS header before the preview";
    EXPECT_NE(eps.find("%%Title: " + dir_ + "/pic.EPS\r\n"), std::string::npos) << "named as the user named it";
}

// Every character a text can hold comes back from an exported GEM file
// opened as a drawing, in both GEM forms.
TEST_F(Export, GemFilesKeepEveryCharacterOfTheirTexts) {
    for (int c = 1; c < 256; ++c) {
        const char text[3] = {'x', static_cast<char>(c), '\0'};
        ASSERT_NE(createTextObject(window_, static_cast<int16_t>(-3000 + (c % 16) * 300),
                                   static_cast<int16_t>(-2000 + (c / 16) * 200), text),
                  nullptr);
    }
    std::vector<std::string> written;
    for (int32_t i = 1; i <= objListCount(doc_->objects, 1); ++i) written.emplace_back(objectText(object(i)));
    ASSERT_EQ(written.size(), 255u);
    for (int16_t flavour : {1, 2}) {
        SCOPED_TRACE(flavour);
        const std::string base = dir_ + "/chars" + std::to_string(flavour);
        ASSERT_EQ(exportGemCmd(doc_, base.c_str(), flavour), 1);
        VyrWindow *w = openDrawing("", 0, 1, 1);
        DrawingDoc *d = drawingOf(w);
        ASSERT_EQ(readGemDrawingFile(d, (base + ".GEM").c_str()), 1);
        std::vector<std::string> read;
        for (int32_t i = 1; i <= objListCount(d->objects, 1); ++i) {
            auto *o = static_cast<const GraphicObject *>(objListGet(d->objects, i));
            if (o->type == kObjText) read.emplace_back(objectText(o));
        }
        ASSERT_EQ(read.size(), written.size());
        for (size_t i = 0; i < read.size(); ++i)
            EXPECT_EQ(read[i], written[i]) << "code " << static_cast<int>(static_cast<uint8_t>(written[i][1]));
        d->modified = 0;
        vyrWinDelete(w);
    }
}

// The program's own GEM picture names each font of its texts once, in the
// order the texts first use them, then the symbol font; an index the font
// list does not hold is not named.
TEST_F(Export, AGemPictureNamesEachFontOfItsTextsOnceInTheOrderTheyCome) {
    ASSERT_GE(vyrFontCount(), 3);
    VyrFontEntry entry{};
    std::vector<int16_t> usable;  // fonts other than the symbol font
    for (int16_t f = 0; f < vyrFontCount() && usable.size() < 2; ++f)
        if (f != vyrSymbolFontIndex() && vyrFontGet(f, &entry) == 0) usable.push_back(f);
    ASSERT_EQ(usable.size(), 2u);
    const int16_t first = usable[1], second = usable[0], missing = static_cast<int16_t>(vyrFontCount() + 5);
    for (int16_t font : {first, missing, second, first, second}) {
        GraphicObject *t = createTextObject(window_, 0, 0, "f");
        ASSERT_NE(t, nullptr);
        t->value4 = font;
    }
    const std::string path = dir_ + "/fonts.gem";
    VyrFile f{};
    ASSERT_EQ(vyrFileCreate(&f, path.c_str()), 1);
    VyrRect area;
    pageInnerRect(doc_, &area);
    ASSERT_EQ(exportGemMetafile(doc_, &area, &f, 0, 0), 1);
    vyrFileClose(&f);
    const std::string bytes = testpaths::readFile(path);
    auto word = [&](size_t i) {
        return static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) | static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
    };
    std::vector<std::string> named;
    for (size_t at = 24; 2 * at + 8 <= bytes.size() && word(at) != -1;) {
        const size_t n = static_cast<size_t>(word(at + 1)), m = static_cast<size_t>(word(at + 2));
        const size_t values = at + 4 + 2 * n;
        if (word(at) == 5 && word(at + 3) == 99 && m >= 1 && word(values) == 120) {
            std::string face;
            for (size_t k = 1; k < m; ++k) face.push_back(static_cast<char>(word(values + k)));
            named.push_back(face);
        }
        at = values + m;
    }
    std::vector<std::string> expected;
    for (int16_t font : {first, second, vyrSymbolFontIndex()}) {
        ASSERT_EQ(vyrFontGet(font, &entry), 0);
        expected.emplace_back(std::string(entry.faceName).substr(0, kVyrGemFaceNameMax));
    }
    EXPECT_EQ(named, expected);
}

// Clicks Cancel of the progress form once it shows a percentage above 0;
// tries again on the next turn of the loop until then.
int g_tries = 0, g_percentShown = 0, g_barPaints = 0;
bool clickCancelOnceShown() {
    for (int32_t i = 0; i < vyrFormStackCount(); ++i) {
        VyrForm *f = vyrFormStackAt(i);
        auto *p = f ? static_cast<VyrProgress *>(f->userData) : nullptr;
        if (p && f->clientWindow && pfCtlExists(f->clientWindow, kProgressCancel) && p->percent > 0) {
            g_percentShown = p->percent;
            g_barPaints = pfTestControlPaints(f->clientWindow, kProgressBar);
            pfTestPostClick(f->clientWindow, kProgressCancel);
            return true;
        }
    }
    return false;
}
void cancelProgress(void *) {
    if (!clickCancelOnceShown() && ++g_tries < 1000) pfTestPostCall(cancelProgress, nullptr);
}

TEST_F(Export, ACancelledExportLeavesTheOldFileAndNothingElse) {
    drawSome();
    for (int16_t i = 0; i < 300; ++i) {
        const VyrBox b{static_cast<int16_t>(-3000 + i * 20), -2000, static_cast<int16_t>(-2900 + i * 20), 2000};
        ASSERT_EQ(createRectObject(window_, &b), 1);
    }
    const std::string old = dir_ + "/pic.TIF";
    testpaths::writeFile(old, "the user's picture");
    drawwintest::answers() = {1, 1};  // replace it; then stop the export
    g_tries = g_percentShown = g_barPaints = 0;
    pfTestPostCall(cancelProgress, nullptr);
    EXPECT_EQ(exportTiffCmd(doc_, (dir_ + "/pic").c_str()), 0);
    EXPECT_TRUE(testsupport::boxShown("stop")) << "the cancel was asked about";
    EXPECT_GT(g_percentShown, 0);
    EXPECT_GE(g_barPaints, 2) << "the bar painted again as the percentage moved";
    EXPECT_EQ(testpaths::readFile(old), "the user's picture");
    EXPECT_EQ(files(), (std::vector<std::string>{"pic.TIF"}));
}

// Paints the drawing window took, counted on its way to the window's own handler.
int g_windowPaints = 0, g_paintsAtCancel = -1;
VyrEventCallback g_windowHandler = nullptr;
int32_t countingHandler(VyrWindow *w, int32_t event, intptr_t p1, intptr_t p2) {
    if (event == evPaint) ++g_windowPaints;
    return g_windowHandler(w, event, p1, p2);
}
void cancelAndCount(void *) {
    if (clickCancelOnceShown()) g_paintsAtCancel = g_windowPaints;
    else if (++g_tries < 1000) pfTestPostCall(cancelAndCount, nullptr);
}

// A long save or export keeps its progress form's percentage moving and
// answers its Cancel; the drawing window under the form, whose paint is
// due, is not painted in the middle of the work (its objects would all be
// drawn again at every poll of the form) but once the form has gone.
TEST_F(Export, ALongSaveOrExportShowsItsPercentageAndCancelButPaintsTheWindowAfter) {
    drawSome();
    for (int16_t i = 0; i < 3000; ++i) {
        const auto x = static_cast<int16_t>(-3000 + i % 300 * 20), y = static_cast<int16_t>(-2000 + i / 300 * 300);
        const VyrBox b{x, y, static_cast<int16_t>(x + 15), static_cast<int16_t>(y + 200)};
        ASSERT_EQ(createRectObject(window_, &b), 1);
    }
    const std::string old = dir_ + "/pic.ZGF";
    testpaths::writeFile(old, "the user's drawing");
    struct Case {
        const char *what;
        int (*run)(DrawingDoc *, const std::string &);
    } cases[] = {
        {"save", [](DrawingDoc *d, const std::string &to) { return saveDrawingCmd(d, (to + "/pic.ZGF").c_str(), 0, 0); }},
        {"export", [](DrawingDoc *d, const std::string &to) { return exportRowCmd(d, 6, (to + "/pic").c_str(), 0); }},
    };
    g_windowHandler = window_->callback;
    window_->callback = countingHandler;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        settle();
        vyrWinRedraw(window_, nullptr);  // its paint is due
        drawwintest::answers() = {1};    // stop
        g_tries = g_percentShown = g_barPaints = g_windowPaints = 0;
        g_paintsAtCancel = -1;
        pfTestPostCall(cancelAndCount, nullptr);
        EXPECT_EQ(c.run(doc_, dir_), 0);
        EXPECT_GT(g_percentShown, 0);
        EXPECT_GE(g_barPaints, 2) << "the bar painted again as the percentage moved";
        EXPECT_TRUE(testsupport::boxShown("stop")) << "the cancel was asked about";
        EXPECT_EQ(g_paintsAtCancel, 0) << "the window was painted during the work";
        settle();
        EXPECT_GE(g_windowPaints, 1) << "the paint held back is not lost";
    }
    window_->callback = g_windowHandler;
    EXPECT_EQ(testpaths::readFile(old), "the user's drawing");
    EXPECT_EQ(files(), (std::vector<std::string>{"pic.ZGF"}));
}

TEST_F(Export, AFileThatCannotBeMadeIsReportedAndNothingIsLeft) {
    drawSome();
    const std::string missing = dir_ + "/no/such/folder/pic";
    for (int16_t row = 0; row < kPictureExportRows; ++row) {
        SCOPED_TRACE(row);
        testsupport::clearBoxes();
        EXPECT_EQ(exportRowCmd(doc_, row, missing.c_str(), 0), 0);
        EXPECT_FALSE(testsupport::boxTexts().empty()) << "a failure is told";
    }
    EXPECT_TRUE(files().empty());
}

TEST(DepthList, PositionsAndCodesOfTheOfferedDepths) {
    const uint32_t screen = 0x17, pcx = 0x05;
    struct Case {
        uint32_t mask;
        int16_t code, position;
    } positions[] = {
        {screen, 0, 0}, {screen, 1, 1}, {screen, 2, 2}, {screen, 4, 3},
        {pcx, 0, 0},    {pcx, 2, 1},
        {pcx, 1, 1},  // not offered: the last entry up to code 4
        {pcx, 4, 1},    {0, 2, 0},
    };
    for (const Case &c : positions) EXPECT_EQ(depthListPosition(c.mask, c.code), c.position) << c.mask << " " << c.code;
    struct Code {
        uint32_t mask;
        int16_t position, code;
    } codes[] = {{screen, 0, 0}, {screen, 3, 4}, {screen, 4, 0}, {pcx, 1, 2}, {pcx, -1, 0}, {0, 0, 0}};
    for (const Code &c : codes) EXPECT_EQ(depthCodeAt(c.mask, c.position), c.code) << c.mask << " " << c.position;
}

TEST(ExportFilter, PictureFilesAllFilesOrOneRowsType) {
    struct Case {
        const char *name;
        int16_t index;
        int16_t shown;
    } cases[] = {
        {"a.eps", 0, 1}, {"a.TIF", 0, 1}, {"a.ztf", 0, 0}, {"a.ztf", 1, 1}, {"a.gem", 2, 1},
        {"a.gem", 3, 1}, {"a.wmf", 2, 0}, {"a.pcx", 15, 1}, {"a.bmp", 15, 0}, {"a.eps", 16, 0},
    };
    for (const Case &c : cases) EXPECT_EQ(filterExport(c.name, c.index), c.shown) << c.name << " " << c.index;
}

// The options dialog, as a person uses it.
class OptionsDialog : public Export {
protected:
    struct Seen {
        int formats = -1, selectedRow = -1, depths = -1, selectedDepth = -1;
        bool depthEnabled = false, resolutionEnabled = false, fontsEnabled = false;
        int resolution = -1;
    };
    static Seen look(VyrForm *f) {
        Seen s;
        s.formats = pfListCount(f->clientWindow, kExportFormatList);
        s.selectedRow = pfListSelection(f->clientWindow, kExportFormatList);
        s.depths = pfListCount(f->clientWindow, kExportDepthList);
        s.selectedDepth = pfListSelection(f->clientWindow, kExportDepthList);
        s.depthEnabled = pfCtlEnabled(f->clientWindow, kExportDepthList);
        s.resolutionEnabled = pfCtlEnabled(f->clientWindow, kExportResolution);
        s.fontsEnabled = pfCtlEnabled(f->clientWindow, kExportEmbedFonts);
        s.resolution = pfSpinValue(f->clientWindow, kExportResolution);
        return s;
    }
    int run(testsupport::FormScript &script, PictureExportOptions *options) {
        script.start();
        const int r = exportOptionsDialog(options);
        EXPECT_TRUE(script.done()) << "the dialog ended before its script did";
        return r;
    }
};

TEST_F(OptionsDialog, EachRowOffersItsControlsAndOkKeepsTheChoices) {
    const PictureExportSettings &s = pictureExportSettings();
    *s.row = 20;  // past the table: the last row
    *s.depth = 4;
    *s.resolution = 150;
    *s.embedFonts = 0;
    static Seen pcx, ps, bmp;
    testsupport::FormScript script{{
        [](VyrForm *f) {
            pcx = look(f);
            pfListSelect(f->clientWindow, kExportFormatList, 5, true);  // PostScript
        },
        [](VyrForm *f) {
            ps = look(f);
            pfListSelect(f->clientWindow, kExportFormatList, 11, true);  // bitmap
        },
        [](VyrForm *f) {
            bmp = look(f);
            pfListSelect(f->clientWindow, kExportDepthList, 1, true);  // 16 colours
            pfSpinSetValue(f->clientWindow, kExportResolution, 300);
            pfCtlClick(f->clientWindow, kExportOk);
        },
    }};
    PictureExportOptions options{};
    ASSERT_EQ(run(script, &options), 1);
    EXPECT_EQ(pcx.formats, kPictureExportRows);
    EXPECT_EQ(pcx.selectedRow, 13);
    EXPECT_EQ(pcx.depths, 2) << "black and white, 256 colours";
    EXPECT_EQ(pcx.selectedDepth, 1) << "true colour is not offered: the last entry";
    EXPECT_TRUE(pcx.depthEnabled && pcx.resolutionEnabled);
    EXPECT_FALSE(pcx.fontsEnabled);
    EXPECT_EQ(pcx.resolution, 150);

    EXPECT_EQ(ps.depths, 0);
    EXPECT_FALSE(ps.depthEnabled || ps.resolutionEnabled);
    EXPECT_TRUE(ps.fontsEnabled);

    EXPECT_EQ(bmp.depths, 4);
    EXPECT_EQ(bmp.selectedDepth, 3) << "true colour";
    EXPECT_FALSE(bmp.fontsEnabled);

    EXPECT_EQ(*s.row, 11);
    EXPECT_EQ(options.row, 11);
    EXPECT_EQ(options.rowName, kStrExportRowBmp);
    EXPECT_EQ(*s.depth, 1);
    EXPECT_EQ(*s.resolution, 300);
}

TEST_F(OptionsDialog, OkOnARowWithoutBitmapsKeepsDepthZeroAndCancelKeepsAll) {
    const PictureExportSettings &s = pictureExportSettings();
    *s.row = 6;
    *s.depth = 2;
    *s.embedFonts = 0;
    testsupport::FormScript cancel{{[](VyrForm *f) {
        pfListSelect(f->clientWindow, kExportFormatList, 12, true);
        pfCtlClick(f->clientWindow, 5);
    }}};
    PictureExportOptions options{};
    EXPECT_EQ(run(cancel, &options), 0);
    EXPECT_EQ(*s.row, 6);
    EXPECT_EQ(*s.depth, 2);

    testsupport::FormScript ok{{[](VyrForm *f) {
        pfCtlClick(f->clientWindow, kExportEmbedFonts);
        pfCtlClick(f->clientWindow, kExportOk);
    }}};
    EXPECT_EQ(run(ok, &options), 1);
    EXPECT_EQ(*s.row, 6);
    EXPECT_EQ(*s.depth, 0);
    EXPECT_EQ(*s.embedFonts, 1);
    EXPECT_EQ(options.embedFonts, 1);
    if (const char *path = std::getenv("ZELK_EXPORT_SCREENSHOT")) {
        testsupport::FormScript shot{{[](VyrForm *f) {
            pfFormGrab(f->frameWindow, std::getenv("ZELK_EXPORT_SCREENSHOT"));
            // The whole screen too, with the window manager's frame, when one is named.
            if (const char *screen = std::getenv("ZELK_EXPORT_SCREEN_COMMAND")) std::system(screen);
            pfCtlClick(f->clientWindow, 5);
        }}};
        (void)path;
        run(shot, &options);
    }
}

// The menu command: options, then the file dialog with the row's filter, then the file.
FileRequest g_request{};
std::string g_dialogDirectory, g_proposedName, g_documentPath;
int answerFileDialog(FileRequest *request, char *directory, char *name) {
    g_request = *request;
    g_proposedName = name;
    g_documentPath = request->documentPath ? request->documentPath : "";
    std::snprintf(directory, kFileDialogPathMax, "%s", g_dialogDirectory.c_str());
    std::snprintf(name, kFileDialogPathMax, "%s", "chart");
    return 1;
}

// The command bound to answerFileDialog with HP-GL chosen, its folder kept
// in `directory`; the settings as they were afterwards.
struct AnsweredExport {
    explicit AnsweredExport(const std::string &folder) : saved(pictureExportSettings()) {
        PictureExportSettings s = saved;
        s.directory = directory;
        s.directorySize = sizeof directory;
        s.fileDialog = answerFileDialog;
        bindPictureExport(s);
        *s.row = 8;  // HP-GL
        g_dialogDirectory = folder;
    }
    ~AnsweredExport() { bindPictureExport(saved); }
    AnsweredExport(const AnsweredExport &) = delete;
    AnsweredExport &operator=(const AnsweredExport &) = delete;
    // The options confirmed as they are.
    void run(DrawingDoc *doc) {
        testsupport::FormScript ok{{[](VyrForm *f) { pfCtlClick(f->clientWindow, kExportOk); }}};
        ok.start();
        exportDrawingCmd(doc);
        EXPECT_TRUE(ok.done());
    }
    const PictureExportSettings saved;
    char directory[kFileDialogPathMax] = "";
};

TEST_F(OptionsDialog, TheCommandAsksForTheFileUnderTheChosenRowsFilterAndWritesIt) {
    drawSome();
    AnsweredExport exporting(dir_);
    exporting.run(doc_);
    const char *directory = exporting.directory;
    EXPECT_EQ(g_request.filterCount, 2 + kPictureExportRows);
    EXPECT_EQ(g_request.initialFilter, 10);
    EXPECT_EQ(g_request.option, -1);
    ASSERT_NE(g_request.filterNames, nullptr);
    EXPECT_EQ(g_request.filterCallback, filterExport);
    EXPECT_EQ(std::string(directory), dir_) << "the directory is remembered";
    EXPECT_EQ(files(), (std::vector<std::string>{"chart.PLT"}));
    EXPECT_EQ(testpaths::readFile(dir_ + "/chart.PLT").substr(0, 3), "IN;");
}

TEST_F(OptionsDialog, TheCommandStartsInTheDrawingsFolderAndProposesItsName) {
    drawSome();
    AnsweredExport exporting(dir_);
    const struct Case {
        const char *fileName;
        int16_t hasFileName;
        const char *documentPath, *proposed;
    } cases[] = {{"/plans/site.zgf", 1, "/plans/site.zgf", "site"}, {"Drawing 1", 0, "", "Drawing 1"}};
    for (const Case &c : cases) {
        std::snprintf(doc_->fileName, sizeof doc_->fileName, "%s", c.fileName);
        doc_->hasFileName = c.hasFileName;
        exporting.run(doc_);
        EXPECT_EQ(g_documentPath, c.documentPath) << c.fileName;
        EXPECT_EQ(g_proposedName, c.proposed) << c.fileName;
    }
}

}  // namespace
