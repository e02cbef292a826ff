// The program's own Windows and OS/2 metafile exports read back as
// pictures, object kind by object kind; Insert picture's filters and what a
// cancelled or failed import leaves; and drawings copied to the system
// clipboard and pasted in another drawing, or pasted from another program.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/drawing/drawdoc.h"
#include "app/drawing/drawmodule.h"
#include "app/drawing/editcmds.h"
#include "app/drawing/graphic.h"
#include "app/drawing/groups.h"
#include "app/drawing/objcreate.h"
#include "app/drawing/selection.h"
#include "app/files/exportdrv.h"
#include "app/files/insertpicture.h"
#include "app/files/metimport.h"
#include "app/files/wmfimport.h"
#include "layer/core/vyrclip.h"
#include "layer/core/vyrfile.h"
#include "platform/pf_clip.h"
#include "tests/app/drawing/drawwin_fixture.h"
#include "tests/support/bytes.h"

namespace {

class PictureTrip : public drawwintest::DrawingWindow {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(DrawingWindow::SetUp());
        vyrClipRegisterFormat(kGraphicClipboardFormat);
        if (!objectClipboard) createObjectClipboard();
    }
    void TearDown() override {
        vyrClipSetOwner(nullptr, 0);
        vyrClipUnregisterFormat(kGraphicClipboardFormat);
        DrawingWindow::TearDown();
    }
    std::vector<const GraphicObject *> shapes(DrawingDoc *doc) {
        std::vector<const GraphicObject *> out;
        for (int32_t i = 1, n = objListCount(doc->objects, 1); i <= n; ++i) {
            const auto *o = static_cast<const GraphicObject *>(objListGet(doc->objects, i));
            if (o->type != kObjGroup) out.push_back(o);
        }
        return out;
    }
    void colours(VyrRgb4 line, VyrRgb4 fill, int16_t interior) {
        doc_->attrs.lineColour = line;
        doc_->attrs.textColour = line;
        doc_->attrs.fill.rgb = fill;
        doc_->attrs.fill.interior = interior;
        doc_->attrs.outlineMode = 1;
    }
};

struct Kind {
    const char *name;
    std::function<void(VyrWindow *)> make;
    uint8_t wmfType, metType;  // what each format gives back first
};

const VyrBox kBox{-1200, -600, 1200, 600};

const std::vector<Kind> &kinds() {
    static const std::vector<Kind> k = {
        {"rectangle", [](VyrWindow *w) { createRectObject(w, &kBox); }, kObjPolyline, kObjPolyline},
        {"rounded rectangle", [](VyrWindow *w) { createRoundRectObject(w, &kBox); }, kObjRoundRect, kObjPath},
        {"ellipse", [](VyrWindow *w) { createArcObject(w, 0, 0, 1200, 600, 0, 3600); }, kObjArc, kObjPath},
        {"line",
         [](VyrWindow *w) {
             createLineObjectTo(w, -1200, -600, kLineOpMoveTo);
             createLineObjectTo(w, 1200, 600, kLineOpLineTo);
         },
         kObjPolyline, kObjPolyline},
        {"polygon",
         [](VyrWindow *w) {
             const VyrPoint p[4] = {{-1200, 600}, {0, -600}, {1200, 600}, {-1200, 600}};
             createPolylineObject(w, p, 8);
         },
         kObjPolyline, kObjPolyline},
        {"curve",
         [](VyrWindow *w) {
             const VyrPoint p[4] = {{-1200, 600}, {-400, -600}, {400, -600}, {1200, 600}};
             uint8_t f[4] = {1, 0, 1, 0};
             createCurveObject(w, p, f, 8);
         },
         kObjPath, kObjPath},
        {"text", [](VyrWindow *w) { createTextObject(w, 0, 0, "Round trip"); }, kObjText, kObjText},
    };
    return k;
}

// Each kind exported as a Windows and as an OS/2 metafile comes back with
// its size, its fill and its outline: the exports write a filled shape's
// interior and its outline as two shapes, and both come back.
TEST_F(PictureTrip, OwnExportsReadBackGiveTheSameObjects) {
    const std::string wmf = testpaths::scratchDir() + "/trip.wmf", met = testpaths::scratchDir() + "/trip.met";
    for (const Kind &k : kinds()) {
        for (bool asWmf : {true, false}) {
            SCOPED_TRACE(std::string(k.name) + (asWmf ? " wmf" : " met"));
            clearDrawing(doc_, 0);
            colours(VyrRgb4{200, 30, 40, 0}, VyrRgb4{10, 120, 250, 0}, 1);
            k.make(window_);
            finishGroupEdit(doc_);
            const auto before = shapes(doc_);
            ASSERT_EQ(before.size(), 1u);
            const GraphicObject original = *before[0];
            const std::string text = original.type == kObjText ? objectText(before[0]) : "";
            const std::string path = asWmf ? wmf : met;
            ASSERT_EQ(asWmf ? exportWindowsMetafile(doc_, path.c_str(), 0) : exportOs2Metafile(doc_, path.c_str(), 0), 1);
            clearDrawing(doc_, 0);
            loadPageDefaults(doc_);
            ASSERT_EQ(importPicture(window_, path.c_str(), asWmf ? kFileTypeWmf : kFileTypeMet, 0), 1);
            const auto after = shapes(doc_);
            ASSERT_FALSE(after.empty());
            EXPECT_EQ(after[0]->type, asWmf ? k.wmfType : k.metType);
            if (original.type == kObjText) {
                // The OS/2 metafile places each character by itself.
                std::string all;
                for (const GraphicObject *o : after) all += objectText(o);
                EXPECT_EQ(all, text);
                EXPECT_EQ(after[0]->lineRgb.red, 200);
                continue;
            }
            VyrRect all = after[0]->bounds;
            bool filled = false, outlined = false;
            for (const GraphicObject *o : after) {
                vyrRectUnion(&all, &o->bounds);
                if (objFillKind(o) == 1 && o->fillRgb.blue == 250 && o->fillRgb.green == 120) filled = true;
                if (objOutlineMode(o) == 1 && o->lineRgb.red == 200 && o->lineRgb.green == 30) outlined = true;
                // A wide outline travels as the filled path of its edges.
                if (objFillKind(o) == 1 && o->fillRgb.red == 200 && o->fillRgb.green == 30) outlined = true;
            }
            EXPECT_NEAR(all.w, original.bounds.w, 12);
            // A curve's box holds its control points; the flattened one only the curve.
            if (original.type != kObjPath) EXPECT_NEAR(all.h, original.bounds.h, 12);
            EXPECT_TRUE(outlined);
            if (original.type != kObjLine) EXPECT_TRUE(filled);
        }
    }
}

TEST_F(PictureTrip, TheFiltersShowTheirKindsAndOtherTypesImportNothing) {
    const struct {
        const char *name;
        int16_t filter;
        int16_t shown;
    } cases[] = {{"a.zgf", 0, 1}, {"a.gem", 0, 1}, {"a.wmf", 0, 1}, {"a.met", 0, 1}, {"a.ktl", 0, 0},
                 {"a.zgf", 1, 1}, {"a.gem", 1, 0}, {"a.met", 2, 1}, {"a.wmf", 3, 1}, {"a.gem", 4, 1},
                 {"a.gem", 5, 0}, {"a.gem", -1, 0}};
    for (const auto &c : cases) EXPECT_EQ(filterPicture(c.name, c.filter), c.shown) << c.name << " " << c.filter;
    const std::string ktl = testpaths::scratchDir() + "/style.ktl";
    testpaths::writeFile(ktl, "anything");
    EXPECT_EQ(importPicture(window_, ktl.c_str(), kFileTypeKtl, 0), 1) << "a type without a reader reads nothing";
    EXPECT_TRUE(shapes(doc_).empty());
}

TEST_F(PictureTrip, APictureNotReadToItsEndLeavesTheDrawingAsItWas) {
    createRectObject(window_, &kBox);
    finishGroupEdit(doc_);
    // Objects of a group still being built, as a cancelled reader leaves them.
    doc_->currentGroupId = -1;
    createRectObject(window_, &kBox);
    createRectObject(window_, &kBox);
    doc_->currentGroupId = 0;
    createGroupObject(window_, 0, 0, -1);
    removeUnfinishedGroups(doc_);
    finishGroupEdit(doc_);
    EXPECT_EQ(objListCount(doc_->objects, 1), 1);
    EXPECT_EQ(doc_->currentGroupId, 0);
}

// A drawing counts as modified after an import only when the import left
// objects in it: a picture of nothing leaves it as it was, a picture cut
// short keeps what was read before the end and so changes it.
TEST_F(PictureTrip, AnImportMarksTheDrawingModifiedOnlyWhenItLeavesObjects) {
    testsupport::Bytes header, cut;
    for (int16_t v : {-1, 15, 101, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) header.le16(static_cast<uint16_t>(v));
    cut.raw(header.s);
    for (int16_t v : {5, 0, 2, 99, 102, 7}) cut.le16(static_cast<uint16_t>(v));
    for (int16_t v : {114, 2, 0, 0, 10, 10, 300, 300}) cut.le16(static_cast<uint16_t>(v));
    cut.le16(114);
    testsupport::Bytes end(header);
    end.le16(0xFFFF);
    struct Case {
        const char *what;
        std::string bytes;
        int result;
        bool leaves;
    };
    const Case cases[] = {
        {"a picture of nothing", end.s, 1, false},
        {"a picture cut short after a box", cut.s, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        clearDrawing(doc_, 0);
        doc_->modified = 0;
        const std::string path = testpaths::scratchDir() + "/picture.gem";
        testpaths::writeFile(path, c.bytes);
        EXPECT_EQ(importPicture(window_, path.c_str(), kFileTypeGem, 0), c.result);
        EXPECT_EQ(!shapes(doc_).empty(), c.leaves);
        EXPECT_EQ(doc_->modified, c.leaves ? 1 : 0);
    }
}

// Copy in one drawing, paste in another: through the system clipboard, as
// another run of the program would.
TEST_F(PictureTrip, ADrawingCopiedIsPastedInAnotherDrawingFromTheSystemClipboard) {
    colours(VyrRgb4{1, 2, 3, 0}, VyrRgb4{90, 80, 70, 0}, 1);
    createRectObject(window_, &kBox);
    createTextObject(window_, 100, 100, "copied");
    finishGroupEdit(doc_);
    selectAll(doc_);
    ASSERT_EQ(copySelection(doc_, 0), 1);
    EXPECT_TRUE(vyrClipHasFormat(kGraphicClipboardFormat));
    EXPECT_TRUE(vyrClipHasFormat(kVyrClipWmf));
    EXPECT_TRUE(vyrClipHasFormat(kVyrClipPng));
    std::string png, wmf, own;
    ASSERT_TRUE(pfClipData("image/png", &png));
    EXPECT_EQ(png.substr(1, 3), "PNG");
    ASSERT_TRUE(pfClipData("image/x-wmf", &wmf));
    EXPECT_EQ(static_cast<uint8_t>(wmf[0]), 0xD7);
    ASSERT_TRUE(pfClipData("application/x-zelk-Zelk_Graphic_Format", &own));
    ASSERT_GE(own.size(), 6u);
    // What another run sees: the data alone, not this run's object clipboard.
    pfClipSetForeign("application/x-zelk-Zelk_Graphic_Format", own);
    VyrWindow *other = openDrawing("", 0, 1, 1);
    ASSERT_NE(other, nullptr);
    DrawingDoc *target = drawingOf(other);
    ASSERT_EQ(pasteFromSystemClipboard(target), 1);
    const auto pasted = shapes(target);
    ASSERT_EQ(pasted.size(), 2u);
    EXPECT_EQ(pasted[0]->type, kObjRect);
    EXPECT_NEAR(pasted[0]->bounds.w, 2400, 30);
    EXPECT_EQ(pasted[0]->fillRgb.red, 90);
    EXPECT_STREQ(objectText(pasted[1]), "copied");
    EXPECT_EQ(target->modified, 1);
}

TEST_F(PictureTrip, AnotherProgramsWindowsMetafileIsPastedAndDamagedDataIsRefused) {
    // A metafile an outside program made: the placeable header, a polyline.
    testsupport::Bytes w;
    w.le16(0xCDD7).le16(0x9AC6).le16(0).le16(0).le16(0).le16(100).le16(100).le16(1524).le32(0).le16(0);
    w.le16(1).le16(9).le16(0x300).le32(0).le16(1).le32(0).le16(0);
    w.le32(8).le16(0x0325).le16(2).le16(0).le16(0).le16(100).le16(50);
    w.le32(3).le16(0);
    pfClipSetForeign("image/wmf", w.s);
    doc_->attrs.lineWidth = 7;
    ASSERT_EQ(pasteFromSystemClipboard(doc_), 1);
    ASSERT_EQ(shapes(doc_).size(), 1u);
    EXPECT_EQ(shapes(doc_)[0]->type, kObjPolyline);
    loadPageDefaults(doc_);
    const DrawAttr defaults = doc_->attrs;
    clearDrawing(doc_, 0);

    // A byte count larger than the data: nothing is fetched, and that is said.
    testsupport::Bytes lying;
    lying.le32(1000).raw("\xFF\xFF");
    pfClipSetForeign("application/x-zelk-Zelk_Graphic_Format", lying.s);
    doc_->modified = 0;
    drawwintest::boxes().clear();
    EXPECT_EQ(pasteFromSystemClipboard(doc_), 0);
    EXPECT_EQ(drawwintest::boxes().size(), 1u);
    EXPECT_EQ(doc_->modified, 0);
    // A picture of ours that ends before its first record: said, and as
    // nothing was pasted the drawing is not modified.
    testsupport::Bytes header, headOnly;
    for (int16_t v : {-1, 15, 101, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) header.le16(static_cast<uint16_t>(v));
    headOnly.le32(static_cast<uint32_t>(header.s.size())).raw(header.s);
    pfClipSetForeign("application/x-zelk-Zelk_Graphic_Format", headOnly.s);
    drawwintest::boxes().clear();
    EXPECT_EQ(pasteFromSystemClipboard(doc_), 1);
    EXPECT_EQ(drawwintest::boxes().size(), 1u);
    EXPECT_TRUE(shapes(doc_).empty());
    EXPECT_EQ(doc_->modified, 0);
    // Data that is no metafile at all is refused before a reader sees it.
    drawwintest::boxes().clear();
    pfClipSetForeign("image/x-wmf", "GIF89a and more");
    EXPECT_EQ(pasteFromSystemClipboard(doc_), 1);
    ASSERT_EQ(drawwintest::boxes().size(), 1u);
    EXPECT_TRUE(shapes(doc_).empty());

    // An OS/2 metafile pasted: its colour does not stay the drawing's.
    testsupport::Bytes m;
    auto field = [&](uint8_t t, uint8_t c, const std::string &d) {
        m.be16(static_cast<uint16_t>(d.size() + 8)).u8(0xD3).u8(t).u8(c).u8(0).be16(0).raw(d);
    };
    field(0xA8, 0xA8, std::string(8, ' '));
    testsupport::Bytes g;
    g.u8(0x70).u8(14).be32(1).u8(0).u8(0).be16(6).be32(0).be16(0).u8(0xA6).u8(4).u8(0).u8(9).u8(9).u8(9);
    field(0xEE, 0xBB, g.s);
    field(0xA9, 0xA8, std::string(8, ' '));
    pfClipSetForeign("image/x-vyr-metafile", m.s);
    EXPECT_EQ(pasteFromSystemClipboard(doc_), 1);
    EXPECT_EQ(doc_->attrs.lineColour.red, defaults.lineColour.red);
    EXPECT_EQ(doc_->attrs.lineColour.blue, defaults.lineColour.blue);
    EXPECT_EQ(doc_->attrs.lineWidth, defaults.lineWidth);

    // A picture of ours cut short inside a group: the alert, and the group
    // edit is finished, so no object is left in a group still being built.
    testsupport::Bytes gem;
    for (int16_t v : {-1, 15, 101, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) gem.le16(static_cast<uint16_t>(v));
    for (int16_t v : {5, 0, 2, 99, 102, 7}) gem.le16(static_cast<uint16_t>(v));
    for (int16_t v : {114, 2, 0, 0, 10, 10, 300, 300}) gem.le16(static_cast<uint16_t>(v));
    gem.le16(114);  // a record cut short
    testsupport::Bytes payload;
    payload.le32(static_cast<uint32_t>(gem.s.size())).raw(gem.s);
    pfClipSetForeign("application/x-zelk-Zelk_Graphic_Format", payload.s);
    clearDrawing(doc_, 0);
    drawwintest::boxes().clear();
    EXPECT_EQ(pasteFromSystemClipboard(doc_), 1);
    EXPECT_EQ(drawwintest::boxes().size(), 1u);
    for (int32_t i = 1, n = objListCount(doc_->objects, 1); i <= n; ++i)
        EXPECT_GE(static_cast<const GraphicObject *>(objListGet(doc_->objects, i))->groupId, 0);

    pfClipSetForeign("text/plain", "nothing of ours");
    EXPECT_EQ(pasteFromSystemClipboard(doc_), 0);
}

}  // namespace
