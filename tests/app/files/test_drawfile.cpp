// Drawing files and style sheets: saved and opened again unchanged, files
// made for the case read chunk by chunk within their lengths, and saving
// that fails leaves the old file and no temporary one.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/chart/chartdef.h"
#include "app/chart/chartdrawing.h"
#include "app/chart/chartrecord.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/graphic.h"
#include "app/drawing/groups.h"
#include "app/drawing/docwindow.h"
#include "app/drawing/objcreate.h"
#include "app/drawing/pageformat.h"
#include "app/drawing/selection.h"
#include "app/drawing/transform.h"
#include "app/drawing/objgeom.h"
#include "app/files/drawfile.h"
#include "app/files/exportdlg.h"
#include "app/files/drawfile_preview.h"
#include "app/shell/filerequest.h"
#include "layer/core/vyrchunk.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrmem.h"
#include "layer/core/vyrprogress.h"
#include "layer/core/vyrwingeom.h"
#include "layer/graphics/vyrvgc.h"
#include "platform/pf_form.h"
#include "tests/app/drawing/drawwin_fixture.h"
#include "tests/app/files/drawfile_chunks.h"
#include "tests/support/bytes.h"

namespace {

using testsupport::Bytes;
namespace fs = std::filesystem;

using drawfiletest::chunksOf;

// Gives each test a drawing window with its document and a scratch folder. A test fills the
// document with drawSomething() or drawChart(), or builds a file by hand with drawingBytes(), then
// opens it in another window or reads it into a document and compares the two sides.
class DrawingFile : public drawwintest::DrawingWindow {
protected:
    void SetUp() override {
        // The base makes the window and the document the tests draw in, so it runs first, and a
        // failure there ends the set-up.
        ASSERT_NO_FATAL_FAILURE(DrawingWindow::SetUp());
        dir_ = testpaths::scratchDir();
    }
    const std::string &dir() const { return dir_; }
    std::string dir_;
    // The pointers are the document's own objects and not copies. Collect them again after a call
    // that may replace objects, and do not use them once the window is deleted.
    std::vector<const GraphicObject *> objectsOf(DrawingDoc *d) {
        std::vector<const GraphicObject *> out;
        const int32_t n = objListCount(d->objects, 1);
        for (int32_t i = 1; i <= n; ++i) out.push_back(static_cast<const GraphicObject *>(objListGet(d->objects, i)));
        return out;
    }
    void drawSomething() {
        doc_->attrs.fill.interior = 1;
        doc_->attrs.fill.rgb = VyrRgb4{200, 30, 40, 0};
        doc_->attrs.outlineMode = 1;
        doc_->attrs.lineWidth = 21;
        const VyrBox a{-2000, -1500, -500, 300};
        ASSERT_EQ(createRectObject(window_, &a), 1);
        doc_->attrs.fill.interior = 0;
        const VyrBox b{400, 400, 1600, 1200};
        ASSERT_EQ(createRoundRectObject(window_, &b), 1);
        ASSERT_EQ(createArcObject(window_, 0, 0, 900, 600, 0, 2700), 1);
        const VyrPoint zig[] = {{-3000, 2000}, {-2500, 2500}, {-2000, 2000}, {-1500, 2600}};
        // The 8 counts coordinates, two for each of the four points.
        ASSERT_EQ(createPolylineObject(window_, zig, 8), 1);
        ASSERT_NE(createTextObject(window_, 100, -2000, "Zelk 1^2"), nullptr);
        // The five objects drawn so far go into one group. The line drawn after it stays outside,
        // so a saved file holds grouped and free objects side by side.
        selectAll(doc_);
        ASSERT_EQ(groupSelection(doc_), 1);
        deselectAll(doc_);
        // A line takes two calls: the first only sets where it starts, and the second, whose
        // answer is checked, makes the object.
        createLineObjectTo(window_, -100, -100, kLineOpMoveTo);
        ASSERT_EQ(createLineObjectTo(window_, 3000, 2000, kLineOpLineTo), 1);
        loadPageDefaults(doc_);
        finishGroupEdit(doc_);
    }
    // The objects above with a chart of one value.
    void drawChart() {
        ASSERT_NO_FATAL_FAILURE(drawSomething());
        doc_->chart = allocChartDef();
        // allocChartDef takes no arguments and cannot know the window, so the link back to it is
        // set by hand.
        doc_->chart->ownerWindow = window_;
        ASSERT_TRUE(doc_->chart->data.allocate(2, 1));
        doc_->chart->data.rows[1][1] = 4.0;
    }
    // A new drawing window opened on the file, as Open opens one.
    DrawingDoc *reopen(const std::string &path) {
        VyrWindow *w = openDrawing(path.c_str(), 0, 1, 1);
        // Null means that no drawing was opened; the test of cut files relies on this to see a
        // refusal.
        return w ? drawingOf(w) : nullptr;
    }
    // The counterpart of chunksOf: four bytes of magic, then for each chunk an id of two bytes, a
    // length of four and the payload. An empty list gives the magic alone. The lengths are right
    // for the payloads given, so damage to a chunk header has to be appended by the case itself.
    std::string drawingBytes(std::vector<std::pair<uint16_t, std::string>> chunks) {
        Bytes b;
        b.be32(kDrawingFileMagic);
        for (auto &[id, payload] : chunks) b.chunk(id, payload);
        return b.s;
    }
    // A page payload of 60 bytes: two sizes of 4, three words, two doubles and 30 zero bytes. Its
    // numbers go low byte first, unlike the chunk headers around it.
    static std::string page(int32_t w, int32_t h) {
        return Bytes().le32(static_cast<uint32_t>(w)).le32(static_cast<uint32_t>(h)).le16(0).le16(0).le16(0)
            .leDouble(0.5).leDouble(0.25).raw(std::string(30, '\0')).s;
    }
};

TEST_F(DrawingFile, SaveOpenSaveGivesTheSameBytes) {
    ASSERT_NO_FATAL_FAILURE(drawChart());
    const char text[] = "about the cultures";
    // sizeof counts the closing zero byte, so the stored description can be compared as a C string
    // after it was read back.
    ASSERT_TRUE(vyrArrayResize(&doc_->description, sizeof text));
    std::memcpy(doc_->description.data, text, sizeof text);
    const std::string first = dir() + "/first.zgf", second = dir() + "/second.zgf";
    ASSERT_EQ(saveDrawingCmd(doc_, first.c_str(), 0, 0), 1);
    EXPECT_STREQ(doc_->fileName, first.c_str());
    EXPECT_EQ(doc_->hasFileName, 1);
    EXPECT_EQ(doc_->modified, 0);

    DrawingDoc *back = reopen(first);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(objectsOf(back).size(), objectsOf(doc_).size());
    ASSERT_NE(back->chart, nullptr);
    EXPECT_EQ(back->chart->data.at(1, 1), 4.0);
    EXPECT_EQ(back->page.w, doc_->page.w);
    EXPECT_STREQ(static_cast<const char *>(back->description.data), text);
    ASSERT_EQ(saveDrawingCmd(back, second.c_str(), 0, 0), 1);
    const std::string a = testpaths::readFile(first), b = testpaths::readFile(second);
    const auto ca = chunksOf(a), cb = chunksOf(b);
    // The six kinds are the preview, the window, the description, the page, the picture and the
    // chart. The count is asserted before the loop, which walks both lists with one index.
    ASSERT_EQ(ca.size(), 6u);
    ASSERT_EQ(cb.size(), ca.size());
    for (size_t i = 0; i < ca.size(); ++i) {
        EXPECT_EQ(ca[i].id, cb[i].id);
        // The window chunk holds where each window stands on the screen.
        if (ca[i].id != kChunkWindow) {
            // EXPECT_TRUE on the comparison keeps a failure from printing two whole binary
            // payloads.
            EXPECT_TRUE(ca[i].payload == cb[i].payload) << "chunk " << ca[i].id;
        }
    }
    // No temporary file stays beside the saved ones.
    for (const auto &e : fs::directory_iterator(dir()))
        EXPECT_EQ(e.path().extension(), ".zgf") << e.path();
}

TEST_F(DrawingFile, TransformedObjectsOfEveryKindSaveOpenAndSaveTheSameBytes) {
    const VyrBox a{-2000, -1500, -500, 300}, b{400, 400, 1600, 1200};
    ASSERT_EQ(createRectObject(window_, &a), 1);
    ASSERT_EQ(createRectObject(window_, &b), 1);
    ASSERT_EQ(createRoundRectObject(window_, &a), 1);
    ASSERT_EQ(createRoundRectObject(window_, &b), 1);
    ASSERT_EQ(createArcObject(window_, 0, 0, 900, 600, 0, 2700), 1);
    ASSERT_EQ(createArcObject(window_, 100, 200, 300, 500, 450, 1700), 1);
    createLineObjectTo(window_, -100, -100, kLineOpMoveTo);
    ASSERT_EQ(createLineObjectTo(window_, 3000, 2000, kLineOpLineTo), 1);
    const VyrPoint zig[] = {{-3000, 2000}, {-2500, 2500}, {-2000, 2000}, {-1500, 2600}};
    ASSERT_EQ(createPolylineObject(window_, zig, 8), 1);
    ASSERT_NE(createTextObject(window_, 100, -2000, "Zelk 1^2"), nullptr);
    ASSERT_EQ(createMarkerObject(window_, -700, 900, 0), 1);
    const int16_t angles[] = {300, 900, 1350, 2700, 300, 1800, 450, 3150, 600, 900};
    const int32_t n = objListCount(doc_->objects, 1);
    // One angle is listed for each object made above, so the count must be exactly ten before the
    // loop indexes angles.
    ASSERT_EQ(n, 10);
    ObjDistortion shear{};
    shear.referenceX = 0;
    shear.referenceY = 0;
    shear.width = 1000;
    shear.height = 1000;
    shear.shearX = 200;
    shear.shearY = -150;
    for (int32_t i = 1; i <= n; ++i) {
        ObjRotation r;
        vyrRotInit(150, -75, angles[i - 1], &r);
        auto *o = static_cast<GraphicObject *>(objListGet(doc_->objects, i));
        ASSERT_EQ(classOf(o)->rotate(doc_, o, &r), 1) << i;
        // The object is fetched again by its number, since rotate is handed the document and may
        // put a new object in this place. The same goes for distort further down, while mirror
        // changes the object it is given.
        o = static_cast<GraphicObject *>(objListGet(doc_->objects, i));
        // The last argument alternates, so that both directions of mirroring occur among the ten
        // objects.
        classOf(o)->mirror(o, 10, 20, i % 2);
        // Objects 3, 6 and 9 are distorted on top of the rotation and mirroring, so the file holds
        // objects with and without this step.
        if (i % 3 == 0) {
            ASSERT_EQ(classOf(o)->distort(doc_, o, &shear), 1) << i;
            o = static_cast<GraphicObject *>(objListGet(doc_->objects, i));
        }
        // The bounds are worked out last, from the shape as all the changes above have left it.
        updateObjectBounds(doc_, o);
    }
    const std::string first = dir() + "/turned.zgf", second = dir() + "/again.zgf";
    ASSERT_EQ(saveDrawingCmd(doc_, first.c_str(), 0, 0), 1);
    DrawingDoc *back = reopen(first);
    ASSERT_NE(back, nullptr);
    const auto was = objectsOf(doc_), is = objectsOf(back);
    ASSERT_EQ(is.size(), was.size());
    // The bytes are compared only later. Checking the types first names the object that came back
    // as another kind.
    for (size_t i = 0; i < was.size(); ++i) EXPECT_EQ(is[i]->type, was[i]->type) << i;
    ASSERT_EQ(saveDrawingCmd(back, second.c_str(), 0, 0), 1);
    const auto ca = chunksOf(testpaths::readFile(first)), cb = chunksOf(testpaths::readFile(second));
    ASSERT_EQ(cb.size(), ca.size());
    for (size_t i = 0; i < ca.size(); ++i) {
        EXPECT_EQ(ca[i].id, cb[i].id);
        if (ca[i].id != kChunkWindow) EXPECT_TRUE(ca[i].payload == cb[i].payload) << "chunk " << ca[i].id;
    }
}

TEST_F(DrawingFile, ObjectsStayWhereTheyWereOnEveryPaper) {
    ASSERT_NO_FATAL_FAILURE(drawSomething());
    for (int16_t paper = 0; paper < kPaperCount; ++paper)
        for (int16_t orientation : {0, 1}) {
            SCOPED_TRACE("paper " + std::to_string(paper) + " orientation " + std::to_string(orientation));
            // The same document goes through every format in turn, so its objects also have to
            // hold their places across the changes of paper.
            applyPageFormat(doc_, paper, paper >= 3 ? 2 : 0, orientation);  // inch papers in inches
            const std::string file = dir() + "/paper.zgf", copy = dir() + "/copy.zgf";
            ASSERT_EQ(saveDrawingCmd(doc_, file.c_str(), 0, 0), 1);
            // Opened under another name: the drawing's own is the open window's.
            fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
            DrawingDoc *back = reopen(copy);
            ASSERT_NE(back, nullptr);
            // If the open window were found again instead of a new one, the checks below would
            // compare the drawing with itself and prove nothing.
            ASSERT_NE(back, doc_);
            EXPECT_EQ(back->page.w, doc_->page.w);
            EXPECT_EQ(back->page.h, doc_->page.h);
            const auto was = objectsOf(doc_), is = objectsOf(back);
            ASSERT_EQ(is.size(), was.size());
            for (size_t i = 0; i < was.size(); ++i) {
                EXPECT_EQ(is[i]->bounds.x, was[i]->bounds.x) << i;
                EXPECT_EQ(is[i]->bounds.y, was[i]->bounds.y) << i;
                EXPECT_EQ(is[i]->bounds.w, was[i]->bounds.w) << i;
                EXPECT_EQ(is[i]->bounds.h, was[i]->bounds.h) << i;
                // A group's place is its members'.
                if (was[i]->type == kObjGroup) continue;
                EXPECT_EQ(is[i]->anchorX, was[i]->anchorX) << i;
                EXPECT_EQ(is[i]->anchorY, was[i]->anchorY) << i;
                EXPECT_EQ(is[i]->value1, was[i]->value1) << i;
                EXPECT_EQ(is[i]->value2, was[i]->value2) << i;
                EXPECT_EQ(is[i]->lineWidth, was[i]->lineWidth) << i;
            }
            back->modified = 0;
            // The next pass opens the same file name, so the window that stands for it must be
            // gone by then.
            vyrWinDelete(back->window);
        }
}

TEST_F(DrawingFile, AGemExportOpensOnTheDrawingsPaperWithItsShapesInPlace) {
    ASSERT_NO_FATAL_FAILURE(drawSomething());
    // The places of the shapes: plain GEM has no groups, converts text and
    // draws some shapes as polylines.
    auto places = [](const std::vector<const GraphicObject *> &objects) {
        // A set leaves the order of the objects out of the comparison and lets several objects at
        // one place count once.
        std::set<std::tuple<int, int, int, int>> out;
        for (const GraphicObject *o : objects)
            if (o->type != kObjText && o->type != kObjGroup)
                out.insert({o->bounds.x, o->bounds.y, o->bounds.w, o->bounds.h});
        return out;
    };
    const auto drawn = places(objectsOf(doc_));
    for (int16_t paper = 0; paper < kPaperCount; ++paper)
        for (int16_t orientation : {0, 1}) {
            SCOPED_TRACE("paper " + std::to_string(paper) + " orientation " + std::to_string(orientation));
            applyPageFormat(doc_, paper, 0, orientation);
            // Gives each format a file of its own: paper 3 with orientation 1 becomes plain7.
            const std::string gem = dir() + "/plain" + std::to_string(2 * paper + orientation);
            ASSERT_EQ(exportRowCmd(doc_, 1, gem.c_str(), 0), 1);
            VyrWindow *w = createDrawingWindow(0);
            DrawingDoc *d = drawingOf(w);
            pageFormatDefaults(d);
            // The export got the name without an extension and added .GEM itself, so the file is
            // looked for under the longer name.
            ASSERT_EQ(readDrawingFile(d, (gem + ".GEM").c_str()), 1);
            EXPECT_EQ(d->page.w, doc_->page.w);
            EXPECT_EQ(d->page.h, doc_->page.h);
            const auto opened = places(objectsOf(d));
            // The check runs one way only. Each place drawn must be found again, but the opened
            // file may hold more shapes, such as those made from the text.
            for (const auto &p : drawn)
                EXPECT_TRUE(opened.count(p)) << std::get<0>(p) << " " << std::get<1>(p) << " " << std::get<2>(p);
            d->modified = 0;
            vyrWinDelete(w);
        }
}

TEST_F(DrawingFile, TheSavedPreviewIsWhatTheFileDialogShows) {
    ASSERT_NO_FATAL_FAILURE(drawSomething());
    const std::string p = dir() + "/preview.zgf";
    ASSERT_EQ(saveDrawingCmd(doc_, p.c_str(), 0, 0), 1);
    uint8_t *block = nullptr;
    int32_t size = 0;
    // The reader hands over a block that the caller has to release with vyrFree.
    ASSERT_EQ(readDrawingPreview(p.c_str(), &block, &size), 1);
    ASSERT_NE(block, nullptr);
    const int16_t bytesPerLine = vyrBitmapWord(block, 5), lines = vyrBitmapWord(block, 6);
    // Lines are padded to units of 32 pels at a byte for each pel: 200 pels need seven units, and
    // 7 * 32 = 224.
    EXPECT_LE(bytesPerLine, 224) << "at most 200 pels, lines of whole 32-pel units";
    EXPECT_LE(lines, 140);
    EXPECT_GT(lines, 0);
    vyrFree(block);
}

TEST_F(DrawingFile, ThePreviewShowsTheWholeDrawingWhateverIsSelected) {
    // Two squares far apart: the whole drawing is six times wider than high.
    const VyrBox a{-3000, -500, -2000, 500}, b{2000, -500, 3000, 500};
    ASSERT_EQ(createRectObject(window_, &a), 1);
    ASSERT_EQ(createRectObject(window_, &b), 1);
    auto previewOf = [&](const char *name) {
        const std::string p = dir() + "/" + name;
        EXPECT_EQ(saveDrawingCmd(doc_, p.c_str(), 0, 0), 1);
        uint8_t *block = nullptr;
        int32_t size = 0;
        EXPECT_EQ(readDrawingPreview(p.c_str(), &block, &size), 1);
        // The block is copied into a string before it is freed, so that two previews can be
        // compared as a whole, header and length included.
        std::string bytes = block ? std::string(reinterpret_cast<const char *>(block), static_cast<size_t>(size)) : "";
        vyrFree(block);
        return bytes;
    };
    deselectAll(doc_);
    const std::string none = previewOf("none.zgf");
    // Words 5 and 6 lie in bytes 10 to 13, so the block must be longer than that before they are
    // read.
    ASSERT_GT(none.size(), 16u);
    const auto *header = reinterpret_cast<const uint8_t *>(none.data());
    const int bytesPerLine = vyrBitmapWord(header, 5), lines = vyrBitmapWord(header, 6);
    EXPECT_GE(bytesPerLine, 192) << "the width of both squares fills the preview";
    // The squares span 6000 by 1000, so a picture 200 pels wide is about 33 lines high. A third of
    // the line length, up to 224 / 3 = 74, leaves room for margins and rounding.
    EXPECT_LT(lines, bytesPerLine / 3) << "and the picture keeps the drawing's proportions, not the page's";
    // objectsOf hands out const pointers for looking only; the object itself belongs to the
    // document and may be selected.
    selectObject(doc_, const_cast<GraphicObject *>(objectsOf(doc_)[0]), 1);
    EXPECT_EQ(previewOf("one.zgf"), none) << "a selected object does not narrow the preview";
}

TEST_F(DrawingFile, FilesMadeForTheCaseReadChunkByChunk) {
    // The end record is kept apart from the picture so that one case can leave it out.
    const std::string gemEnd = Bytes().le16(0xFFFF).s;
    std::string picture;
    {
        Bytes g;
        // Fifteen words, low byte first; the second one, 15, gives the header's own length in
        // words.
        const int16_t header[15] = {-1, 15, 101, 2, 0, 0, 0, 0, 1800, 1200, -5400, 3599, 5399, -3600, 0};
        for (int16_t w : header) g.le16(static_cast<uint16_t>(w));
        // One polyline: operation 6 with two points, no further words and no sub-operation, then
        // the points (0, 0) and (100, 100). It is the single object the cases with a picture
        // count.
        g.le16(6).le16(2).le16(0).le16(0).le16(0).le16(0).le16(100).le16(100);
        picture = g.s;
    }
    ChartDef chart;
    initChartDef(&chart);
    std::string record;
    {
        const std::string p = dir() + "/rec";
        VyrFile f{};
        ASSERT_TRUE(vyrFileCreate(&f, p.c_str()));
        ASSERT_EQ(writeChartDef(&chart, &f), 1);
        vyrFileClose(&f);
        record = testpaths::readFile(p);
    }
    // The length 4 covers the three letters and the closing zero byte.
    const std::string description = Bytes().le32(4).raw("abc").u8(0).s;
    const struct {
        const char *what;
        std::string bytes;
        int result;
        // Counted for refused files too: what came before the damage is already in the document,
        // so a case with result 0 can still expect one object.
        size_t objects;
        bool chart;
        const char *alert;  // a word of the alert, or none
        int titled = -1;    // the drawing's titled flag afterwards; -1 not looked at
    } cases[] = {
        {"the magic alone", drawingBytes({}), 1, 0, false, nullptr, 0},
        {"unknown chunks are skipped", drawingBytes({{9, "xyz"}, {1, "junk"}, {4, page(9000, 6000)}}), 1, 0, false,
         nullptr, 0},
        {"a picture and a chart", drawingBytes({{4, page(12000, 9000)}, {5, picture + gemEnd}, {6, record}}), 1, 1, true,
         nullptr, 1},
        {"a cut chunk header is damage", drawingBytes({{3, description}}) + std::string("\x00\x04", 2), 0, 0, false,
         "cannot be read"},
        {"a chunk running past the end is damage",
         drawingBytes({{4, page(12000, 9000)}, {5, picture + gemEnd}}) + Bytes().be16(6).be32(400).raw("ab").s, 0, 1,
         false, "cannot be read"},
        {"a description longer than its chunk", drawingBytes({{3, Bytes().le32(400).raw("ab").s}}), 0, 0, false,
         "cannot be read"},
        {"a page field cut short", drawingBytes({{4, Bytes().le32(9000).s}}), 0, 0, false, "cannot be read"},
        {"a picture without its end record stops at its chunk",
         drawingBytes({{4, page(12000, 9000)}, {5, picture}, {6, picture + gemEnd}}), 0, 1, false, "cannot be read"},
        {"a damaged chart record leaves an untitled plain drawing",
         drawingBytes({{4, page(12000, 9000)}, {5, picture + gemEnd}, {6, record.substr(0, 300)}}), 1, 1, false,
         "chart settings", 0},
        {"another magic", Bytes().be32(0x21157008).s, 0, 0, false, "not a drawing"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string p = dir() + "/case.zgf";
        testpaths::writeFile(p, c.bytes);
        // The list of message boxes is shared by all cases, so it is emptied before each read to
        // count only the boxes of that read.
        drawwintest::boxes().clear();
        // Each case gets a new window, otherwise the objects of the case before would be counted
        // again.
        VyrWindow *w = createDrawingWindow(0);
        ASSERT_NE(w, nullptr);
        DrawingDoc *d = drawingOf(w);
        // A file may lack the page chunk, as the magic alone does, so the document is given a page
        // before the read.
        pageFormatDefaults(d);
        EXPECT_EQ(readDrawingFile(d, p.c_str()), c.result);
        EXPECT_EQ(objectsOf(d).size(), c.objects);
        EXPECT_EQ(d->chart != nullptr, c.chart);
        if (c.titled >= 0) {
            // Of the rows that look at the flag, only the one with both a picture and a sound
            // chart expects 1. A file without a picture, or with a damaged chart record, must not
            // give the drawing its name.
            EXPECT_EQ(d->hasFileName, c.titled);
        }
        if (c.alert) {
            ASSERT_EQ(drawwintest::boxes().size(), 1u);
            EXPECT_NE(drawwintest::boxes()[0].find(c.alert), std::string::npos) << drawwintest::boxes()[0];
        } else {
            // The text after the check is put together only when the check fails, and then there
            // is at least one box to index.
            EXPECT_TRUE(drawwintest::boxes().empty()) << drawwintest::boxes()[0];
        }
        vyrWinDelete(w);
    }
}

// A chart drawing cut at, before and after each boundary of its chunks, as a
// file cut short by a full disk or a broken copy: a cut inside a chunk or its
// header is damage, and no drawing opens, so that no save can write the cut
// file back without the rest. A cut exactly between two chunks cannot be told
// from a file that ends there.
TEST_F(DrawingFile, AFileCutShortOpensOnlyWhereItsChunksEndWhole) {
    ASSERT_NO_FATAL_FAILURE(drawChart());
    const std::string whole = dir() + "/whole.zgf";
    ASSERT_EQ(saveDrawingCmd(doc_, whole.c_str(), 0, 0), 1);
    const std::string bytes = testpaths::readFile(whole);
    // Each chunk's header and payload start, and the ids of the chunks before each header.
    std::set<size_t> headers, payloads;
    std::vector<std::pair<size_t, std::set<uint16_t>>> before;
    std::set<uint16_t> seen;
    // The first chunk begins behind the four bytes of the magic.
    size_t at = 4;
    for (const auto &c : chunksOf(bytes)) {
        headers.insert(at);
        // Saved before this chunk's own id joins the set: in a file cut at this header, exactly
        // the chunks seen so far are whole.
        before.emplace_back(at, seen);
        payloads.insert(at + 6);
        seen.insert(c.id);
        at += 6 + c.payload.size();
    }
    // chunksOf stops without a word at a chunk that does not fit, so reaching the end shows that
    // it saw them all.
    ASSERT_EQ(at, bytes.size());
    ASSERT_EQ(seen, (std::set<uint16_t>{kChunkPreview, kChunkWindow, kChunkDescription, kChunkPage, kChunkPicture,
                                        kChunkChart}));
    // A set, because neighbouring boundaries may give the same cut twice. A chunk whose header
    // starts at 100 has its payload at 106 and is cut at 99, 100, 101, 105, 106 and 107.
    std::set<size_t> cuts;
    for (const size_t b : headers)
        for (const size_t c : {b - 1, b, b + 1}) cuts.insert(c);
    for (const size_t b : payloads)
        for (const size_t c : {b - 1, b, b + 1}) cuts.insert(c);
    cuts.insert(bytes.size() - 1);
    for (const size_t cut : cuts) {
        // Below 4 the magic itself would be cut, which is another error than a damaged chunk. A
        // cut at or past the end would cut nothing.
        if (cut < 4 || cut >= bytes.size()) continue;
        SCOPED_TRACE("cut at " + std::to_string(cut) + " of " + std::to_string(bytes.size()));
        const std::string p = dir() + "/cut.zgf";
        testpaths::writeFile(p, bytes.substr(0, cut));
        drawwintest::boxes().clear();
        DrawingDoc *d = reopen(p);
        // A cut that is not the start of a header lies inside a chunk or its header and has to be
        // refused with a single alert.
        if (!headers.count(cut)) {
            EXPECT_EQ(d, nullptr);
            ASSERT_EQ(drawwintest::boxes().size(), 1u);
            EXPECT_NE(drawwintest::boxes()[0].find("cannot be read"), std::string::npos) << drawwintest::boxes()[0];
            continue;
        }
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(drawwintest::boxes().empty()) << drawwintest::boxes()[0];
        std::set<uint16_t> read;
        for (const auto &[header, ids] : before)
            if (header == cut) read = ids;
        // What is missing from the file must be missing from the drawing. For a cut at 4, right
        // after the magic, the set is empty, and so is the drawing.
        EXPECT_EQ(d->chart != nullptr, read.count(kChunkChart) > 0);
        EXPECT_EQ(objectsOf(d).empty(), read.count(kChunkPicture) == 0);
        // All cuts are written under one name, so this window must not stay open for the next
        // round.
        vyrWinDelete(d->window);
    }
}

// A chart record that cannot be read is said, and the drawing opens without
// it, untitled: Save cannot write it over the file that still holds the record.
TEST_F(DrawingFile, ADrawingWhoseChartRecordIsDamagedOpensUntitled) {
    ASSERT_NO_FATAL_FAILURE(drawSomething());
    doc_->chart = allocChartDef();
    doc_->chart->ownerWindow = window_;
    const std::string p = dir() + "/chart.zgf";
    ASSERT_EQ(saveDrawingCmd(doc_, p.c_str(), 0, 0), 1);
    auto chunks = chunksOf(testpaths::readFile(p));
    // The chart is the last chunk, which lets the lines below damage it through back().
    ASSERT_EQ(chunks.back().id, kChunkChart);
    chunks.back().payload[0] = '\x7F';  // a record version no reader knows
    std::vector<std::pair<uint16_t, std::string>> list;
    for (const auto &c : chunks) list.emplace_back(c.id, c.payload);
    // The file is put together again with correct lengths, so its chunks are whole and only the
    // content of the chart record is bad.
    const std::string damaged = drawingBytes(list);
    // Under a name of its own: the saved drawing's window has the first.
    const std::string copy = dir() + "/copy.zgf";
    testpaths::writeFile(copy, damaged);
    drawwintest::boxes().clear();
    DrawingDoc *d = reopen(copy);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(drawwintest::boxes().size(), 1u);
    EXPECT_NE(drawwintest::boxes()[0].find("chart settings"), std::string::npos) << drawwintest::boxes()[0];
    EXPECT_EQ(d->chart, nullptr);
    EXPECT_FALSE(objectsOf(d).empty());
    EXPECT_EQ(d->hasFileName, 0);
    EXPECT_EQ(findDrawingWindow(copy.c_str()), nullptr) << "the window is not named after the file";
    EXPECT_NE(std::string(d->fileName), copy);
    // Opening a damaged file must not touch it: the record is still there in full for whoever can
    // recover it.
    EXPECT_EQ(testpaths::readFile(copy), damaged);
    vyrWinDelete(d->window);
}

// The kernel's high-water mark of this process's resident memory, in bytes;
// writing 5 to clear_refs starts it again from the present size.
uint64_t peakResident() {
    // The line starts with "VmHWM:" and gives kilobytes. The six characters of the name are cut
    // off, stoull skips the blanks and stops at the unit, and 51200 kB becomes 52428800 bytes.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
    // Reached when the status file or the line does not exist; the growth then comes out as 0.
    return 0;
}

// Runs `reader`: its answer, whether it said the file cannot be read, and the
// memory it took at most beyond what the process held before.
struct Outcome {
    int result;
    bool said;
    uint64_t grew;
};
Outcome readMeasured(const std::function<int()> &reader) {
    // The mark has to be set back before the first reading, or a higher peak from an earlier test
    // would hide what the reader takes. The stream is a temporary, so it is closed and the 5 has
    // arrived before the next line runs.
    std::ofstream("/proc/self/clear_refs") << "5";
    const uint64_t before = peakResident();
    drawwintest::boxes().clear();
    // The reader runs here, while the outcome is being built. The boxes and the second memory
    // reading must therefore come after this line.
    Outcome o{reader(), false, 0};
    for (const std::string &box : drawwintest::boxes()) o.said = o.said || box.find("cannot be read") != std::string::npos;
    o.grew = peakResident() - before;
    return o;
}

// A sparse file of nearly 2 GiB (a few kilobytes on disk) whose chunk claims
// the whole file: the preview and the description are refused by their own
// limits before anything is allocated, and the picture (smaller: its empty
// records are read one by one) takes no memory for what its content lacks.
TEST_F(DrawingFile, ASparseFileClaimingGigabytesTakesNoMemory) {
    // 2147479552 bytes, just under the largest signed 32-bit number, so sizes and positions in the
    // file are still positive when held in an int32_t.
    constexpr uint32_t kSize = (uint32_t{1} << 31) - 4096;
    const std::string gem = Bytes().le16(0xFFFF).le16(15).le16(101).le16(2).le16(0).le16(0).le16(0).le16(0)
                                .le16(1800).le16(1200).le16(static_cast<uint16_t>(-5400)).le16(3599).le16(5399)
                                .le16(static_cast<uint16_t>(-3600)).le16(0).s;
    struct Case {
        const char *what;
        std::string before;  // whole chunks before the one that claims the rest
        uint16_t id;
        std::string start;   // the start of its payload
        uint32_t size;       // of the whole file
        bool preview;        // read as the file dialog's preview, else opened
        int result;
        bool said;
    } cases[] = {
        {"the preview", "", kChunkPreview, Bytes().le32(kSize - 100).s, kSize, true, 0, true},
        {"a preview within its chunk but larger than any", "", kChunkPreview,
         Bytes().le32(200000).le16(100).le16(1).le16(1).le16(8).le16(72).le16(224).le16(140).le16(1024).s, kSize,
         true, 0, true},
        {"a preview of too many lines", "", kChunkPreview,
         Bytes().le32(40000).le16(100).le16(1).le16(1).le16(8).le16(72).le16(224).le16(3000).le16(1024).s, kSize,
         true, 0, true},
        {"the description", "", kChunkDescription, Bytes().le32(kSize - 100).s, kSize, false, 0, true},
        // Its records end with the file's real content, where the end record is missing.
        {"the picture", Bytes().chunk(kChunkPage, page(12000, 9000)).s, kChunkPicture, gem, 1u << 20, false, 0,
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string p = dir() + "/sparse.zgf";
        {
            Bytes head;
            head.be32(kDrawingFileMagic).raw(c.before);
            // The chunk claims all that follows its own header of six bytes. In the picture case
            // the magic and the page chunk take 4 + 66 = 70 bytes, which leaves 1048576 - 70 - 6 =
            // 1048500.
            const uint32_t length = c.size - static_cast<uint32_t>(head.s.size()) - 6;
            head.be16(c.id).be32(length).raw(c.start);
            testpaths::writeFile(p, head.s);
            // Growing the file fills it with zeros up to the claimed size, so the chunk's length
            // is true and only its content is empty. The picture reader meets these zeros as its
            // empty records.
            fs::resize_file(p, c.size);
        }
        VyrWindow *w = createDrawingWindow(0);
        ASSERT_NE(w, nullptr);
        DrawingDoc *d = drawingOf(w);
        pageFormatDefaults(d);
        const Outcome o = readMeasured([&] {
            if (!c.preview) return readDrawingFile(d, p.c_str());
            uint8_t *block = nullptr;
            int32_t size = 0;
            const int read = readDrawingPreview(p.c_str(), &block, &size);
            // Freeing inside the measured call changes nothing in the result, since the mark keeps
            // the highest amount that was held.
            vyrFree(block);
            return read;
        });
        EXPECT_EQ(o.result, c.result);
        EXPECT_EQ(o.said, c.said);
        // 200 MiB is about a tenth of what the large files claim. It leaves room for ordinary
        // needs, but not for a buffer of the claimed size.
        EXPECT_LT(o.grew, uint64_t{200} << 20) << "bytes taken beyond the file's real content";
        vyrWinDelete(w);
        fs::remove(p);
    }
}

TEST_F(DrawingFile, APageOfEqualSidesIsPortraitAndTheWindowStaysOnTheDesktop) {
    const std::string p = dir() + "/square.zgf";
    // The window chunk asks for a place 50 to the left of the desktop and a width of 30000. Its
    // words go high byte first, unlike those of the page chunk.
    testpaths::writeFile(p, drawingBytes({{2, Bytes().be16(static_cast<uint16_t>(-50)).be16(10).be16(30000).be16(200).s},
                                          {4, page(9000, 9000)}}));
    ASSERT_EQ(readDrawingFile(doc_, p.c_str()), 1);
    EXPECT_EQ(doc_->orientation, 1);
    EXPECT_EQ(doc_->page.w, 9000);
    // The page lies centred on the origin, so with a width of 9000 it starts at -9000 / 2 = -4500.
    EXPECT_EQ(doc_->page.x, -4500);
    int16_t dw = 0, dh = 0;
    vyrWinGetSize(vyrWinDesk(), &dw, &dh);
    EXPECT_GE(window_->clientArea.x, 0);
    // The right edge is measured as left edge plus width, so both the place and the width from the
    // file have to give way.
    EXPECT_LE(window_->clientArea.x + window_->clientArea.w, dw);
}

TEST_F(DrawingFile, APlainGemFileOpensAsOneGroupWithTheChartAppended) {
    Bytes g;
    const int16_t header[15] = {-1, 15, 101, 0, 0, 0, 0, 0, 2100, 2970, 0, 0, 9999, 9999, 0};
    for (int16_t w : header) g.le16(static_cast<uint16_t>(w));
    g.le16(6).le16(2).le16(0).le16(0).le16(0).le16(0).le16(5000).le16(5000);
    // A text record: operation 8 with one point and two further words, the point (10, 10) and then
    // a word for each letter.
    g.le16(8).le16(1).le16(2).le16(0).le16(10).le16(10).le16('O').le16('k');
    g.le16(0xFFFF);
    ChartDef chart;
    initChartDef(&chart);
    chart.kind = 1;
    const std::string rec = dir() + "/rec";
    VyrFile f{};
    ASSERT_TRUE(vyrFileCreate(&f, rec.c_str()));
    ASSERT_EQ(writeChartDef(&chart, &f), 1);
    vyrFileClose(&f);
    // The chart follows the picture's end record behind a mark of four bytes, and the record
    // starts right after it.
    const std::string withChart = g.s + "KCGx" + testpaths::readFile(rec);
    const std::string p = dir() + "/plain.gem", q = dir() + "/short.gem";
    testpaths::writeFile(p, withChart);
    // This file stops after three bytes of the mark. That is too little to announce a chart, but
    // the picture must open all the same.
    testpaths::writeFile(q, g.s + "KCG");
    for (const auto &[path, hasChart] : {std::pair{p, true}, std::pair{q, false}}) {
        SCOPED_TRACE(path);
        VyrWindow *w = createDrawingWindow(0);
        DrawingDoc *d = drawingOf(w);
        pageFormatDefaults(d);
        ASSERT_EQ(readDrawingFile(d, path.c_str()), 1);
        const auto obj = objectsOf(d);
        // The polyline and the text from the file, and then the group that holds them, which comes
        // last in the list.
        ASSERT_EQ(obj.size(), 3u);
        EXPECT_EQ(obj[2]->type, kObjGroup);
        EXPECT_EQ(obj[0]->groupId, groupOwnHandle(obj[2]));
        EXPECT_EQ(d->chart != nullptr, hasChart);
        EXPECT_EQ(d->orientation, 1) << "the picture's portrait page";
        EXPECT_GT(d->page.h, d->page.w);
        vyrWinDelete(w);
    }
    // A GEM file has no preview, even when it is a drawing file.
    uint8_t *block = nullptr;
    int32_t size = 0;
    testpaths::writeFile(q, drawingBytes({{1, Bytes().le32(20).raw(std::string(20, '\0')).s}}));
    EXPECT_EQ(readDrawingPreview(q.c_str(), &block, &size), 0);
    EXPECT_EQ(block, nullptr);
}

TEST_F(DrawingFile, ASaveThatFailsKeepsWhatStoodThereAndLeavesNoTemporaryFile) {
    ASSERT_NO_FATAL_FAILURE(drawSomething());
    // The target is a folder with a file in it: the drawing is written, but
    // it cannot take the folder's place.
    const std::string target = dir() + "/taken.zgf";
    fs::create_directory(target);
    testpaths::writeFile(target + "/inside", "kept");
    drawwintest::boxes().clear();
    EXPECT_EQ(saveDrawingCmd(doc_, target.c_str(), 0, 0), 0);
    ASSERT_EQ(drawwintest::boxes().size(), 1u);
    EXPECT_NE(drawwintest::boxes()[0].find("cannot be written"), std::string::npos);
    EXPECT_EQ(testpaths::readFile(target + "/inside"), "kept");
    // The document takes the new name only after the file stands in its place, so a failed save
    // leaves the drawing as untitled as it was.
    EXPECT_EQ(doc_->hasFileName, 0) << "the drawing did not take the name";
    // A temporary file left behind would show up here as a second entry beside the folder.
    int entries = 0;
    for (const auto &e : fs::directory_iterator(dir())) {
        ++entries;
        EXPECT_EQ(e.path().string(), target);
    }
    EXPECT_EQ(entries, 1);
    // A folder that does not exist: nothing can be created.
    drawwintest::boxes().clear();
    EXPECT_EQ(saveDrawingCmd(doc_, (dir() + "/no/such/folder.zgf").c_str(), 0, 0), 0);
    ASSERT_EQ(drawwintest::boxes().size(), 1u);
    // The first failure came at the end of the save and says "cannot be written"; this one comes
    // before anything is written and has a message of its own.
    EXPECT_NE(drawwintest::boxes()[0].find("cannot be opened"), std::string::npos);
}

// Saved through a symbolic link, the drawing goes to the file the link names,
// and the link stays: the user's link and the linked file are the user's.
TEST_F(DrawingFile, ASaveThroughALinkWritesTheFileItNames) {
    ASSERT_NO_FATAL_FAILURE(drawSomething());
    fs::create_directory(dir() + "/real");
    const std::string real = dir() + "/real/picture.zgf", link = dir() + "/picture.zgf";
    testpaths::writeFile(real, "old bytes");
    // The link's target is relative and counts from the folder the link is in, not from the folder
    // the program runs in.
    fs::create_symlink("real/picture.zgf", link);
    ASSERT_EQ(saveDrawingCmd(doc_, link.c_str(), 0, 0), 1);
    // symlink_status looks at the link itself; the ordinary status would follow it and report a
    // plain file.
    ASSERT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    EXPECT_EQ(fs::read_symlink(link), "real/picture.zgf");
    const std::string saved = testpaths::readFile(real);
    ASSERT_GE(saved.size(), 4u);
    EXPECT_EQ(saved.substr(0, 4), std::string("\x21\x15\x70\x07", 4));
    // The folder of the linked file is checked, for a temporary file beside the real one would be
    // left there.
    EXPECT_EQ(testpaths::fileNames(dir() + "/real"), std::vector<std::string>{"picture.zgf"});
}

void cancelProgress(void *) {
    // The progress form is the only form while the picture is written.
    if (vyrFormStackCount() == 0) {
        // The save has not opened its form yet, so the call posts itself again and lets the
        // program go on until there is a form to click in.
        pfTestPostCall(cancelProgress, nullptr);
        return;
    }
    pfTestPostClick(vyrFormStackAt(0)->clientWindow, kProgressCancel);
}

TEST_F(DrawingFile, ACancelledSaveOfALargeDrawingKeepsTheOldFile) {
    // Enough objects for the save to open a progress form, which cancelProgress waits for. The
    // boxes move right by 10 each, the last one running from -10 to 90.
    for (int16_t i = 0; i < 300; ++i) {
        const VyrBox b{static_cast<int16_t>(-3000 + 10 * i), -100, static_cast<int16_t>(-2900 + 10 * i), 100};
        ASSERT_EQ(createRectObject(window_, &b), 1);
    }
    finishGroupEdit(doc_);
    const std::string p = dir() + "/large.zgf";
    ASSERT_EQ(saveDrawingCmd(doc_, p.c_str(), 0, 0), 1);
    const std::string old = testpaths::readFile(p);
    // One more object makes the new content differ from the old, so a save that went through in
    // spite of the click would be noticed.
    const VyrBox more{0, 0, 500, 500};
    ASSERT_EQ(createRectObject(window_, &more), 1);
    drawwintest::boxes().clear();
    drawwintest::answers() = {1};  // yes, stop
    // Posted before the save is called, because the save returns only when it is over and the
    // click has to arrive while it runs.
    pfTestPostCall(cancelProgress, nullptr);
    EXPECT_EQ(saveDrawingCmd(doc_, p.c_str(), 0, 0), 0);
    EXPECT_EQ(vyrFormStackCount(), 0);
    EXPECT_TRUE(testpaths::readFile(p) == old);
    int entries = 0;
    for (const auto &e : fs::directory_iterator(dir())) {
        ++entries;
        EXPECT_EQ(e.path().string(), p);
    }
    EXPECT_EQ(entries, 1);
}

// The dialog Save As asks: it answers with the folder and name it is given.
std::string g_answerDir, g_answerName;
// Shows whether the dialog was asked at all. It is only compared with null, so the title need not
// outlive the request.
const char *g_askedTitle = nullptr;
int answerDialog(FileRequest *request, char *directory, char *name) {
    g_askedTitle = request->title;
    // An empty name plays the user who cancels: the answer is 0 and neither buffer is written.
    if (g_answerName.empty()) return 0;
    std::snprintf(directory, kFileDialogPathMax, "%s", g_answerDir.c_str());
    std::snprintf(name, kFileDialogPathMax, "%s", g_answerName.c_str());
    return 1;
}

TEST_F(DrawingFile, SaveAsAsksForTheNameAndGivesItTheDrawingsExtension) {
    setDrawingFileDialog(answerDialog);
    ASSERT_NO_FATAL_FAILURE(drawSomething());
    g_answerDir = dir();
    g_answerName = "";
    EXPECT_EQ(saveDrawingCmd(doc_, "", 1, 0), 0) << "cancelled";
    EXPECT_NE(g_askedTitle, nullptr);
    // An iterator on an empty folder equals the end iterator, so this says that the cancelled save
    // wrote nothing.
    EXPECT_EQ(fs::directory_iterator(dir()), fs::directory_iterator());
    g_answerName = "picture";
    EXPECT_EQ(saveDrawingCmd(doc_, "", 1, 0), 1);
    EXPECT_EQ(std::string(doc_->fileName), dir() + "/picture.ZGF");
    EXPECT_TRUE(fs::exists(dir() + "/picture.ZGF"));
    // The typed extension is the drawing's, but the save is for a style sheet, so .zgf has to be
    // replaced and not followed by a second one.
    g_answerName = "template.zgf";
    doc_->chart = allocChartDef();
    EXPECT_EQ(saveDrawingCmd(doc_, "", 1, 1), 1);
    EXPECT_TRUE(fs::exists(dir() + "/template.KTL")) << "a style sheet takes its own extension";
    // Saving the style sheet in between must not have changed the drawing's own name.
    EXPECT_EQ(std::string(doc_->fileName), dir() + "/picture.ZGF");
    // A name typed with its whole path names that file, not one below the dialog's folder.
    fs::create_directory(dir() + "/other");
    g_answerName = dir() + "/other/typed.zgf";
    EXPECT_EQ(saveDrawingCmd(doc_, "", 1, 0), 1);
    EXPECT_EQ(std::string(doc_->fileName), dir() + "/other/typed.zgf") << "the extension as typed";
    EXPECT_TRUE(fs::exists(dir() + "/other/typed.zgf"));
    // The dialog is set for the whole program and not for this window, so it is taken out again
    // for the tests that follow.
    setDrawingFileDialog(nullptr);
}

// A name longer than a path can be is said so, in Save As as in a save
// under a name given, and nothing is written under the part that fits.
TEST_F(DrawingFile, ANameTooLongForAPathIsRefusedWithTheLimit) {
    setDrawingFileDialog(answerDialog);
    ASSERT_NO_FATAL_FAILURE(drawSomething());
    g_answerDir = dir();
    // Folder, slash and name make 290 characters, and 294 with the extension, well over the limit
    // of 255.
    g_answerName = std::string(290 - dir().size() - 1, 'n');
    const std::string asked = dir() + "/" + g_answerName + ".ZGF";
    // The path as it would be if it were simply cut at 255 characters. It is only shown on
    // failure, as the likely name of a file that should not be there.
    const std::string cut = dir() + "/" + std::string(254 - dir().size(), 'n');
    // With 1 the long path is put together from the dialog's folder and name; with 0 it is handed
    // over whole.
    for (int16_t askName : {1, 0}) {
        SCOPED_TRACE(askName ? "Save As" : "a save under a name given");
        drawwintest::boxes().clear();
        EXPECT_EQ(saveDrawingCmd(doc_, askName ? "" : asked.c_str(), askName, 0), 0);
        ASSERT_EQ(drawwintest::boxes().size(), 1u);
        EXPECT_NE(drawwintest::boxes()[0].find("at most 255 characters"), std::string::npos)
            << drawwintest::boxes()[0];
        EXPECT_EQ(testpaths::fileNames(dir()), std::vector<std::string>{}) << cut;
        EXPECT_EQ(doc_->hasFileName, 0);
    }
    setDrawingFileDialog(nullptr);
}

TEST_F(DrawingFile, SaveAsAsksBeforeReplacingAFileAndSaveNeverDoes) {
    setDrawingFileDialog(answerDialog);
    ASSERT_NO_FATAL_FAILURE(drawSomething());
    const std::string taken = dir() + "/taken.ZGF";
    g_answerDir = dir();
    g_answerName = "taken";
    struct Case {
        const char *what;
        int16_t askName;  // 1: Save As; 0: Save or a macro's save
        // What the question box is answered with, in order: 0 keeps the file and 1 replaces it.
        // The list is empty where no question may come.
        std::deque<int> answers;
        int result;
        bool replaced;
        size_t boxes;
    } cases[] = {
        {"Save As kept when the user does not replace it", 1, {0}, 0, false, 1},
        {"Save As replaced when the user says so", 1, {1}, 1, true, 1},
        {"a save under a name given asks nothing", 0, {}, 1, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Written anew for each case, because a case that replaces the file would leave a drawing
        // there for the next one.
        testpaths::writeFile(taken, "the user's drawing");
        // The name is set back as well, since a successful save renames the drawing. A refused one
        // has to leave mine.ZGF in place.
        std::snprintf(doc_->fileName, sizeof doc_->fileName, "%s", (dir() + "/mine.ZGF").c_str());
        drawwintest::boxes().clear();
        drawwintest::answers() = c.answers;
        EXPECT_EQ(saveDrawingCmd(doc_, c.askName ? "" : taken.c_str(), c.askName, 0), c.result);
        EXPECT_EQ(drawwintest::boxes().size(), c.boxes);
        if (c.boxes) {
            // The question has to name the file that would be lost, as the user may have typed
            // only part of its path.
            EXPECT_NE(drawwintest::boxes().front().find(taken), std::string::npos) << drawwintest::boxes().front();
        }
        EXPECT_EQ(testpaths::readFile(taken) != "the user's drawing", c.replaced);
        // The drawing takes the new name exactly when the file was replaced.
        EXPECT_EQ(std::string(doc_->fileName), c.replaced ? taken : dir() + "/mine.ZGF");
    }
    setDrawingFileDialog(nullptr);
}

TEST_F(DrawingFile, AStyleSheetIsSavedWithoutRenamingTheDrawing) {
    doc_->chart = allocChartDef();
    doc_->chart->ownerWindow = window_;
    const std::string p = dir() + "/template.ktl";
    // The last argument asks for a style sheet. The drawing has no name before this save and must
    // have none after it.
    ASSERT_EQ(saveDrawingCmd(doc_, p.c_str(), 0, 1), 1);
    EXPECT_EQ(doc_->hasFileName, 0);
    const auto chunks = chunksOf(testpaths::readFile(p));
    ASSERT_FALSE(chunks.empty());
    // The chart comes last in a style sheet, as it does in a drawing file.
    EXPECT_EQ(chunks.back().id, kChunkChart);
    // The two filters have to tell the kinds apart: a style sheet passes its own and not the one
    // for drawings.
    EXPECT_EQ(filterKtlFile(p.c_str(), 0), 1);
    EXPECT_EQ(filterZgfFile(p.c_str(), 0), 0);
}

}  // namespace
