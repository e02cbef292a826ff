/*
 * Exercises the memory bitmap device from opening to closing. A test opens a context on a bitmap,
 * draws through the ordinary context calls, and then judges the pels it reads back, the file a
 * writer made, or the state left on the context. Many tests work in pairs: the same drawing goes
 * to two contexts, and one serves as the reference for the other, which is handed to a writer or
 * takes a different drawing path. Saving releases the bitmap, which is why the written context and
 * the reference are separate. The fixture starts the platform's GUI before a test opens a context
 * and closes leftover contexts before the GUI stops.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layer/core/vyrclip.h"
#include "layer/core/vyrmem.h"
#include "layer/graphics/vyrbitmap.h"
#include "layer/graphics/vyrmarker.h"
#include "layer/graphics/vyrfont.h"
#include "layer/graphics/vyrtext.h"
#include "layer/graphics/vyrtiff.h"
#include "layer/graphics/vyrvgc.h"
#include "platform/pf_clip.h"
#include "platform/pf_inflate.h"
#include "tests/layer/graphics/test_bitmap_support.h"

using namespace bmptest;

namespace {

constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x00FF00, kWhite = 0xFFFFFF, kBlack = 0;

// Unpacks 0xRRGGBB, the form in which colourAt results are compared, into the byte record that
// drawing attributes take. The casts keep the low eight bits, so kGreen 0x00FF00 shifted by 8
// gives 0xFF and becomes {0, 255, 0, 0}.
VyrRgb4 rgb4(uint32_t c) {
    return VyrRgb4{static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c), 0};
}

// Owns the contexts that open() hands out: they stay in contexts_ until close() or TearDown closes
// them, so a test that stops at a failed assertion leaves none behind. A test that calls
// vyrVgcOpen itself must add the context to the list or close it.
class BitmapDevice : public AlertTest {
protected:
    void SetUp() override {
        AlertTest::SetUp();
        // A failed ASSERT returns from SetUp at once, so the devices are not initialised without a
        // running GUI.
        ASSERT_TRUE(pfGuiStart("Zelk"));
        vyrDevInit();
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the contexts go first, while the GUI they were opened under
        // still runs.
        for (VyrVgc *v : contexts_) vyrVgcClose(v);
        contexts_.clear();
        pfGuiStop();
        AlertTest::TearDown();
    }

    // A device-8 context mapping world units one to one onto pels, world y
    // growing downwards, with a bitmap of w × h pels of a kind.
    VyrVgc *open(int16_t w, int16_t h, int16_t kind, int32_t resolution = 96) {
        VyrVgc *v = vyrVgcOpen(kVyrDevBitmap, 0, nullptr, 0);
        EXPECT_NE(v, nullptr);
        if (!v) return nullptr;
        // Registered before the bitmap is opened, so TearDown closes the context even when
        // vyrBmpOpen fails.
        contexts_.push_back(v);
        v->deviceHeight = h;
        const VyrRect rect{0, 0, w, h};
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns one. The caller therefore gets the context even if the bitmap
        // could not be made.
        EXPECT_EQ(vyrBmpOpen(v, &rect, kind, resolution), 1);
        return v;
    }

    int16_t close(VyrVgc *v) {
        // Leaves the list before it is closed, otherwise TearDown would close the same context a
        // second time.
        std::erase(contexts_, v);
        return vyrVgcClose(v);
    }

    // A picture with something of every kind: boxes of pure colours, a
    // polyline, a filled polygon and a wide line.
    static void drawScene(VyrVgc *v) {
        // The coordinates suit a bitmap of 96 × 48 pels. Smaller bitmaps, and contexts without a
        // bitmap, are given the same scene to show that drawing past the edge or into nothing does
        // no harm.
        v->fill.rgb = rgb4(kRed);
        VyrBox box{2, 3, 20, 12};
        vyrVgcBar(v, &box);
        v->fill.rgb = rgb4(kBlue);
        box = VyrBox{40, 20, 70, 38};
        vyrVgcBar(v, &box);
        v->fill.rgb = rgb4(kBlack);
        const VyrPoint triangle[] = {{80, 5}, {95, 30}, {65, 30}};
        vyrVgcPolygon(v, 3, triangle);
        // Replaces the whole line record, so nothing set on the line earlier reaches the zigzag.
        // The width of 3 is set further down and applies to the last line alone.
        v->line = vyrLineSolid;
        v->line.rgb = rgb4(kGreen);
        const VyrPoint zigzag[] = {{5, 35}, {30, 20}, {35, 38}};
        vyrVgcPolyline(v, 3, zigzag);
        v->line.width = 3;
        const VyrPoint wide[] = {{10, 44}, {90, 44}};
        vyrVgcPolyline(v, 2, wide);
    }

    std::vector<VyrVgc *> contexts_;
};

}  // namespace

TEST_F(BitmapDevice, KindsGiveDepthsAndWidthsRoundUpTo32Pels) {
    struct Case {
        int16_t kind, w;
        int16_t bits;
        int32_t width;
    };
    // Widths round up to the next multiple of 32: 33 and 50 become 64, 1 becomes 32, and 64 and 32
    // stay as they are. Kind 7 gives one bit per pel, as kinds 0 and 3 do.
    const Case cases[] = {{0, 64, 1, 64}, {1, 64, 4, 64}, {2, 33, 8, 64}, {3, 50, 1, 64}, {4, 32, 24, 32},
                          {7, 1, 1, 32}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        // A resolution other than the default 96 shows that the value passed in is the one that
        // comes back with the image.
        VyrVgc *v = open(c.w, 10, c.kind, 120);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->flipY, 1);
        VyrBmpImage image;
        ASSERT_EQ(vyrBmpReadBack(v, &image), 1);
        EXPECT_EQ(image.bitsPerPixel, c.bits);
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, 10);
        EXPECT_EQ(image.resolution, 120);
        // Runs to the rounded width, not the requested one, so the padding columns must be white
        // too.
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < image.width; ++x) ASSERT_EQ(colourAt(image, x, y), kWhite) << "cleared white";
        EXPECT_EQ(close(v), 1);
    }
    EXPECT_TRUE(alerts().empty());
}

TEST_F(BitmapDevice, DriverRecordOfTheMemoryDevice) {
    VyrVgc *v = open(32, 8, 0);
    ASSERT_NE(v, nullptr);
    const VyrDriver *d = v->driver;
    ASSERT_NE(d, nullptr);
    EXPECT_NE(d, &vyrMemoryDriver) << "each context has its own copy";
    EXPECT_EQ(d->version, 1);
    EXPECT_EQ(d->maxLineWidth, 1);
    EXPECT_EQ(d->wideLines, 1);
    // The four flags are joined with a bitwise or, so a single one that is set makes the check
    // fail.
    EXPECT_EQ(d->wideDashedLines | d->lineEnds | d->gradientFill | d->hatchFill, 0);
    EXPECT_TRUE(d->clipPath && d->fillPath && d->strokePath && d->polyline && d->polygon && d->box && d->drawText &&
                d->marker);
    // These entries must be null. A pointer filled in for any of them fails here and calls for a
    // decision on what the bitmap device supports.
    EXPECT_FALSE(d->open || d->setParam || d->queryParam || d->roundBox || d->fillRoundBox || d->arcPie ||
                 d->textAdvances || d->markedText || d->bitmap || d->polymarker || d->pixels ||
                 d->devQuery || d->devSetParam || d->curveQuality || d->gradientSteps);
    EXPECT_EQ(vyrMemoryDriver.close, nullptr) << "the shared record keeps no device's close";
    EXPECT_EQ(vyrMemoryDriver.marker, nullptr) << "nor the bitmap's symbols, which a metafile records as shapes";
}

TEST_F(BitmapDevice, NothingOneContextChangesInItsDriverReachesAnother) {
    VyrVgc *a = open(32, 8, 0);
    VyrVgc *b = open(32, 8, 0);
    ASSERT_TRUE(a && b);
    // Writes through a's own driver pointer. Were the record shared, b and vyrMemoryDriver would
    // show 12 as well.
    a->driver->maxLineWidth = 12;  // as a metafile device would set it
    EXPECT_EQ(b->driver->maxLineWidth, 1);
    EXPECT_EQ(vyrMemoryDriver.maxLineWidth, 1);
    // A bitmap opened again on the same context starts from the shared record.
    const VyrRect rect{0, 0, 32, 8};
    ASSERT_EQ(vyrBmpOpen(a, &rect, 0, 96), 1);
    EXPECT_EQ(a->driver->maxLineWidth, 1);
}

TEST_F(BitmapDevice, ShapesLandWhereTheWorldPutsThem) {
    VyrVgc *v = open(96, 48, 4);
    ASSERT_NE(v, nullptr);
    drawScene(v);
    VyrBmpImage image;
    ASSERT_EQ(vyrBmpReadBack(v, &image), 1);
    EXPECT_EQ(colourAt(image, 2, 3), kRed) << "world (0, 0) is the top left pel";
    // Both corners of a box belong to it: the box from (2, 3) to (20, 12) colours pel (20, 12),
    // while column 21 and row 13 stay white.
    EXPECT_EQ(colourAt(image, 20, 12), kRed);
    EXPECT_EQ(colourAt(image, 21, 12), kWhite);
    EXPECT_EQ(colourAt(image, 20, 13), kWhite);
    EXPECT_EQ(colourAt(image, 1, 3), kWhite);
    EXPECT_EQ(colourAt(image, 55, 30), kBlue);
    EXPECT_EQ(colourAt(image, 80, 25), kBlack);
    EXPECT_EQ(colourAt(image, 5, 35), kGreen);
    // A line of one pel is a thin line; wider ones are stroked at their width.
    int thin = 0, wide = 0;
    // Column 15 meets the zigzag once, on its first leg from (5, 35) to (30, 20), near y 29. The
    // red box also crosses this column but is not green.
    for (int y = 0; y < 40; ++y) thin += colourAt(image, 15, y) == kGreen;
    // Rows 40 to 47 hold nothing green but the wide line at y 44, since the zigzag ends at y 38. A
    // width of 3 must give three pels in a column.
    for (int y = 40; y < 48; ++y) wide += colourAt(image, 50, y) == kGreen;
    EXPECT_EQ(thin, 1);
    EXPECT_EQ(wide, 3);
}

TEST_F(BitmapDevice, TextIsDrawnInTheBitmap) {
    // The fonts are enumerated before any text is drawn; without them the test stops here.
    ASSERT_EQ(screenEnumFonts(), 1);
    VyrVgc *v = open(128, 40, 4, 72);
    ASSERT_NE(v, nullptr);
    v->text = vyrTextDefault;
    v->text.size = 20;
    v->text.rgb = rgb4(kBlue);
    vyrVgcText(v, 4, 30, "Hello");
    VyrBmpImage image;
    ASSERT_EQ(vyrBmpReadBack(v, &image), 1);
    int inked = 0, above = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 128; ++x) {
            // Whatever is not pure white counts as ink, so pels of an in-between shade count as
            // well.
            if (colourAt(image, x, y) == kWhite) continue;
            ++inked;
            // Rows count from the top, so a smaller y is higher. Row 30, the baseline passed to
            // vyrVgcText, is counted as above.
            above += y <= 30;
        }
    EXPECT_GT(inked, 40);
    // None of the letters in "Hello" descends below the baseline, yet a fifth of the ink may lie
    // there. With 100 inked pels, more than 80 must be at row 30 or higher.
    EXPECT_GT(above, inked * 8 / 10) << "mostly above the baseline";
}

TEST_F(BitmapDevice, EveryWriterSavesWhatWasDrawn) {
    // A missing decoder fails the test instead of skipping it, so the writers cannot go unchecked
    // unnoticed.
    ASSERT_TRUE(haveTool("/usr/bin/convert")) << "imagemagick (scripts/install-deps)";
    struct Case {
        const char *name;
        int16_t kind;
        std::function<int(VyrVgc *, VyrFile *, const char *)> save;
    };
    // The lambdas bring three writers with different parameters to one signature, so that the
    // table can pair any of them with a kind.
    auto bmp = [](VyrVgc *v, VyrFile *f, const char *n) { return vyrBmpSave(v, f, n, 0); };
    auto pcx = [](VyrVgc *v, VyrFile *f, const char *n) { return vyrBmpSavePcx(v, f, n); };
    auto tif = [](VyrVgc *v, VyrFile *f, const char *n) { return vyrBmpSaveTiff(v, f, n, nullptr); };
    const Case cases[] = {
        {"s1.bmp", 0, bmp}, {"s4.bmp", 1, bmp}, {"s8.bmp", 2, bmp}, {"s24.bmp", 4, bmp}, {"s1.pcx", 0, pcx},
        {"s8.pcx", 2, pcx}, {"s1.tif", 0, tif}, {"s4.tif", 1, tif}, {"s8.tif", 2, tif}, {"s24.tif", 4, tif},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The same scene twice: one read back for comparison, one written.
        VyrVgc *reference = open(96, 48, c.kind);
        VyrVgc *v = open(96, 48, c.kind);
        ASSERT_TRUE(reference && v);
        drawScene(reference);
        drawScene(v);
        VyrBmpImage expected;
        ASSERT_EQ(vyrBmpReadBack(reference, &expected), 1);
        int result = 0;
        // writeWith supplies the open file and passes the writer's return value back through
        // result.
        writeWith(path(c.name), [&](VyrFile *f) { return c.save(v, f, c.name); }, &result);
        ASSERT_EQ(result, 1);
        EXPECT_EQ(v->ps, nullptr) << "the writer released the bitmap";
        std::string said;
        const Decoded d = decodeWithMagick(path(c.name), dir_, &said);
        EXPECT_EQ(complaintsBeyondBitmapLength(said), "");
        ASSERT_EQ(d.width, 96);
        ASSERT_EQ(d.height, 48);
        const std::string name = c.name;
        const bool monoPcx = c.kind == 0 && name.ends_with(".pcx");
        // ImageMagick misreads the palettes of this bitmap file header (see
        // the writer's tests): there the stored palette and lines are compared.
        if (name.ends_with(".bmp") && c.kind != 4) {
            const std::string b = testpaths::readFile(path(c.name));
            const size_t paletteBytes = expected.palette.size();
            // For the palette depths the file is compared as bytes: the palette starts at offset
            // 78 and the lines follow directly. The size check comes first, so that both substr
            // calls stay inside the string, and it also rules out trailing bytes.
            ASSERT_EQ(b.size(), 78 + paletteBytes + expected.bits.size());
            EXPECT_EQ(b.substr(78, paletteBytes), std::string(expected.palette.begin(), expected.palette.end()));
            EXPECT_EQ(b.substr(78 + paletteBytes), std::string(expected.bits.begin(), expected.bits.end()));
        } else {
            // The decoder shows one-bit PCX colours in its own way, so the expected colour is put
            // through the same change. For the other files it is compared as it is.
            auto shown = [&](uint32_t rgb) { return monoPcx ? asMagickShowsMonoPcx(rgb) : rgb; };
            for (int y = 0; y < 48; ++y)
                for (int x = 0; x < 96; ++x)
                    ASSERT_EQ(d.at(x, y), shown(colourAt(expected, x, y))) << x << "," << y;
            // Pure colours of the palettes come through as drawn.
            EXPECT_EQ(d.at(10, 8), shown(c.kind == 0 ? kBlack : kRed));
            EXPECT_EQ(d.at(55, 30), shown(c.kind == 0 ? kBlack : kBlue));
            EXPECT_EQ(d.at(0, 0), shown(kWhite));
        }
        // Closing must still succeed although the writer has already released the bitmap.
        EXPECT_EQ(close(v), 1);
        EXPECT_EQ(close(reference), 1);
    }
    EXPECT_TRUE(alerts().empty());
}

TEST_F(BitmapDevice, PreviewBlockFromTheDevice) {
    VyrVgc *reference = open(96, 48, 1);
    VyrVgc *v = open(96, 48, 1);
    ASSERT_TRUE(reference && v);
    drawScene(reference);
    drawScene(v);
    VyrBmpImage expected;
    ASSERT_EQ(vyrBmpReadBack(reference, &expected), 1);
    int result = 0;
    const std::string b =
        writeWith(path("p.blk"), [&](VyrFile *f) { return vyrBmpSaveBlock(v, f, "p.blk"); }, &result);
    ASSERT_EQ(result, 1);
    // The block opens with its own length, little-endian and without counting those four bytes.
    ASSERT_EQ(le32(b, 0), b.size() - 4);
    int32_t size = 0;
    uint8_t *record =
        vyrBitmapExpand(reinterpret_cast<const uint8_t *>(b.data()) + 4, static_cast<int32_t>(b.size() - 4), &size);
    ASSERT_NE(record, nullptr);
    // Both header fields are read straight from the block, before expansion, so the header must be
    // stored unpacked. A line of 96 pels at 4 bits takes 48 bytes.
    EXPECT_EQ(le16(b, 4 + 6), 4u);
    EXPECT_EQ(le16(b, 4 + 10), 48u) << "bytes per line";
    for (int top = 0; top < 48; ++top)
        for (int x = 0; x < 96; ++x) {
            // The expanded record is a header of 16 bytes, a palette of 16 entries of 4 bytes (64
            // bytes), then lines of 48 bytes with the top line first.
            const uint8_t *line = record + 16 + 64 + top * 48;
            // Two pels share a byte, the left one in the high half. The shift binds tighter than
            // the mask: for byte 0x9F an even x gives 9 and an odd x gives 15.
            const int index = line[x / 2] >> (x % 2 ? 0 : 4) & 15;
            const uint8_t *p = record + 16 + 4 * index;
            // Palette entries are stored blue, green, red, so the third byte supplies the top part
            // of the 0xRRGGBB value.
            ASSERT_EQ(uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0], colourAt(expected, x, top));
        }
    // The expanded record belongs to the caller and goes back through vyrFree.
    vyrFree(record);
}

TEST_F(BitmapDevice, AContextIsWrittenOnceAndDrawsNothingAfterwards) {
    VyrVgc *v = open(64, 16, 0);
    ASSERT_NE(v, nullptr);
    int result = 0;
    writeWith(path("once.pcx"), [&](VyrFile *f) { return vyrBmpSavePcx(v, f, "once.pcx"); }, &result);
    ASSERT_EQ(result, 1);
    drawScene(v);  // harmless: there is no bitmap any more
    const std::string before = testpaths::readFile(path("once.pcx"));
    writeWith(path("twice.bmp"), [&](VyrFile *f) { return vyrBmpSave(v, f, "twice.bmp", 0); }, &result);
    // With the bitmap gone the second save reports failure, raises one alert and leaves the file
    // empty.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(alerts().size(), 1u);
    EXPECT_EQ(testpaths::readFile(path("twice.bmp")), "");
    EXPECT_EQ(close(v), 1);
}

TEST_F(BitmapDevice, ClosedWithoutAWriterTheBitmapIsReleased) {
    // Under the sanitizers, a bitmap or record left behind is reported as a leak.
    VyrVgc *v = open(64, 16, 2);
    ASSERT_NE(v, nullptr);
    drawScene(v);
    EXPECT_EQ(close(v), 1);
    EXPECT_TRUE(alerts().empty());
}

TEST_F(BitmapDevice, PcxOfOtherDepthsReleasesTheBitmapSilently) {
    // Kinds 1 and 4 have 4 and 24 bits per pel, which the PCX writer turns down. Unlike a save
    // without a bitmap this raises no alert, but the bitmap is released all the same.
    for (int16_t kind : {1, 4}) {
        VyrVgc *v = open(64, 16, kind);
        ASSERT_NE(v, nullptr);
        // Starts at 1, so that the 0 expected below can only have come from the writer.
        int result = 1;
        writeWith(path("x.pcx"), [&](VyrFile *f) { return vyrBmpSavePcx(v, f, "x.pcx"); }, &result);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(v->ps, nullptr);
        EXPECT_EQ(close(v), 1);
    }
    EXPECT_TRUE(alerts().empty());
}

// An owner callback that supplies nothing, so the picture found on the clipboard must have been
// put there by vyrBmpSave.
void clipRenderNothing(int16_t, const char *) {}

// Reads a big-endian number, the byte order of PNG. The bytes pass through uint8_t because char
// may be signed, and 0x89 would otherwise spread its sign over the upper bits. The caller must
// make sure that four bytes are there.
uint32_t be32At(const std::string &b, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) << 24 | static_cast<uint8_t>(b[at + 1]) << 16 |
           static_cast<uint8_t>(b[at + 2]) << 8 | static_cast<uint8_t>(b[at + 3]);
}

// Programs that take only bitmaps get the picture as a PNG image.
TEST_F(BitmapDevice, TheClipboardGetsThePictureAsAPngImage) {
    VyrVgc *v = open(64, 16, 4);
    ASSERT_NE(v, nullptr);
    // Covers the left half, columns 0 to 31, so the first pel of a line is red and the last one,
    // column 63, is white.
    VyrBox box{0, 0, 31, 15};
    v->fill = vyrFillDefault;
    v->fill.rgb = VyrRgb4{255, 0, 0, 0};
    vyrVgcBar(v, &box);
    ASSERT_EQ(vyrClipSetOwner(clipRenderNothing, 0), 1);
    // A null file together with a last argument of 1 sends the picture to the clipboard instead of
    // to disk.
    EXPECT_EQ(vyrBmpSave(v, nullptr, "clipboard", 1), 1);
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(v->ps, nullptr);
    EXPECT_EQ(close(v), 1);
    std::string png;
    // Fetched after the context is closed, so the clipboard's copy must not depend on the bitmap
    // or the context.
    ASSERT_TRUE(pfClipData("image/png", &png));
    vyrClipSetOwner(nullptr, 0);
    // The 8 signature bytes and the IHDR chunk of 4 + 4 + 13 + 4 bytes make 33. With more than
    // that, the reads at offsets 16 and 20 stay in range.
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    EXPECT_EQ(be32At(png, 16), 64u);
    EXPECT_EQ(be32At(png, 20), 16u);
    // The pixels: a zlib stream of the lines, top line first, each behind its filter byte.
    const size_t idat = png.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    // A PNG chunk has its length just before its type name. The test expects the whole picture in
    // the first IDAT chunk.
    const uint32_t n = be32At(png, idat - 4);
    // Skips the 4 letters of the type name and the 2 bytes of the zlib header, because the
    // inflater is given the bare deflate stream.
    const auto *z = reinterpret_cast<const uint8_t *>(png.data() + idat + 4 + 2);
    // 16 lines of one filter byte and 64 pels of 3 bytes make 16 × 193 = 3088 bytes.
    std::vector<uint8_t> raw(16 * (1 + 64 * 3));
    PfInflater inflater;
    size_t used = 0, made = 0;
    // The 6 bytes taken off n are the zlib header of 2 and the checksum of 4 at the end.
    EXPECT_EQ(inflater.inflate(z, n - 6, raw.data(), raw.size(), true, &used, &made), PfInflateResult::End);
    ASSERT_EQ(made, raw.size());
    // Filter 0 means the line is stored as it is, so the bytes after it can be compared directly
    // as colours.
    EXPECT_EQ(raw[0], 0);
    EXPECT_EQ(raw[1], 255) << "red on the left";
    EXPECT_EQ(raw[2], 0);
    EXPECT_EQ(raw[1 + 63 * 3], 255) << "white on the right";
    // Red is 255 in both red and white, so it is the green byte that tells them apart: 0 in the
    // first pel, 255 in the last.
    EXPECT_EQ(raw[1 + 63 * 3 + 1], 255);
}

TEST_F(BitmapDevice, OpenFailuresAlertAndLeaveNoDevice) {
    struct Case {
        const char *what;
        int16_t w, h;
        bool noMemory;
    };
    // The width 32767 fits 16 bits, but its next multiple of 32 is 32768, which does not.
    const Case cases[] = {
        {"no memory for the record", 64, 16, true},
        {"a bitmap too wide once rounded", 32767, 2, false},
        {"no lines", 64, 0, false},
        {"a negative width", -5, 10, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for each case, so that the count of one below belongs to this case alone.
        alerts().clear();
        // Opened without the fixture's open(), which expects vyrBmpOpen to succeed. The context is
        // closed at the end of the loop body.
        VyrVgc *v = vyrVgcOpen(kVyrDevBitmap, 0, nullptr, 0);
        ASSERT_NE(v, nullptr);
        const VyrRect rect{0, 0, c.w, c.h};
        // Armed directly before vyrBmpOpen, so that the allocation that fails is one made there
        // and not the context's own.
        if (c.noMemory) vyrMemFailNext();
        EXPECT_EQ(vyrBmpOpen(v, &rect, 0, 96), 0);
        EXPECT_EQ(alerts().size(), 1u);
        EXPECT_EQ(v->driverState, nullptr);
        EXPECT_EQ(v->ps, nullptr);
        drawScene(v);
        VyrBmpImage image;
        EXPECT_EQ(vyrBmpReadBack(v, &image), 0);
        EXPECT_EQ(vyrVgcClose(v), 1);
    }
}

TEST_F(BitmapDevice, ViewingLimitsOfARectangleOffTheOrigin) {
    VyrVgc *v = vyrVgcOpen(kVyrDevBitmap, 0, nullptr, 0);
    ASSERT_NE(v, nullptr);
    contexts_.push_back(v);
    v->deviceHeight = 16;
    // The rectangle starts at (8, 4), counted from the lower left, and stops short of 32 and 16.
    // Image rows count from the top, so device y 15 is row 0 and device y 4 is row 11. Row 12 and
    // column 7 are the first pels outside and must stay white.
    const VyrRect rect{8, 4, 32, 16};
    ASSERT_EQ(vyrBmpOpen(v, &rect, 4, 96), 1);
    v->fill.rgb = rgb4(kRed);
    const VyrBox all{0, 0, 31, 15};
    vyrVgcBar(v, &all);
    VyrBmpImage image;
    ASSERT_EQ(vyrBmpReadBack(v, &image), 1);
    // Pels (8, 4) to (31, 15) in device terms (y upwards) take the drawing.
    EXPECT_EQ(colourAt(image, 8, 11), kRed);
    EXPECT_EQ(colourAt(image, 31, 0), kRed);
    EXPECT_EQ(colourAt(image, 7, 5), kWhite);
    EXPECT_EQ(colourAt(image, 20, 12), kWhite);
}

// A drawing's polyline may hold far more points than one mapping takes: the
// whole line is drawn, across the joins of its pieces.
TEST_F(BitmapDevice, PolylinesOfMorePointsThanOneMappingAreDrawnWhole) {
    // 1024 and 1025 differ by a single point to catch an error at a boundary, while the longer
    // lines have to be drawn in several pieces.
    for (int16_t n : {int16_t{1024}, int16_t{1025}, int16_t{3000}, int16_t{16383}}) {
        SCOPED_TRACE(n);
        VyrVgc *v = open(64, 40, 4);
        ASSERT_NE(v, nullptr);
        v->line = vyrLineSolid;
        v->line.rgb = rgb4(kGreen);
        std::vector<VyrPoint> points(static_cast<size_t>(n));
        // The index is 32 bits wide because i * 60 reaches 982920 for the longest line. The x
        // values run from 2 to 62, so many neighbouring points coincide: with 1025 points, the
        // first 18 all lie at x 2.
        for (int32_t i = 0; i < n; ++i)
            points[static_cast<size_t>(i)] = VyrPoint{static_cast<int16_t>(2 + i * 60 / (n - 1)), 30};
        vyrVgcPolyline(v, n, points.data());
        VyrBmpImage image;
        ASSERT_EQ(vyrBmpReadBack(v, &image), 1);
        // (The first pel of a line that starts with a repeated point is the painter's affair.)
        for (int x = 3; x <= 62; ++x) ASSERT_EQ(colourAt(image, x, 30), kGreen) << "x " << x;
        // Column 63 shows that the line stops at its last point, and row 29 that it is no thicker
        // than one pel on that side.
        EXPECT_EQ(colourAt(image, 63, 30), kWhite);
        EXPECT_EQ(colourAt(image, 30, 29), kWhite);
        close(v);
    }
}

// A filled circle symbol of a pel's radius is drawn in boxes, not as an
// emulated pie: the same pels.
TEST_F(BitmapDevice, TinyCircleSymbolsCoverThePelsOfTheirPie) {
    for (int16_t size : {1, 2, 3}) {
        SCOPED_TRACE(size);
        VyrVgc *symbol = open(32, 16, 4);
        VyrVgc *pie = open(32, 16, 4);
        ASSERT_TRUE(symbol && pie);
        for (VyrVgc *v : {symbol, pie}) {
            v->fill = vyrFillBlack;
            v->fill.rgb = rgb4(kBlue);
        }
        // The centres lie far enough apart that the symbols do not touch. Halving drops the
        // remainder, so sizes 1, 2 and 3 give pies of radius 0, 1 and 1. The angles 0 to 3600, in
        // tenths of a degree, make a full circle.
        for (int16_t x : {5, 12, 20}) {
            vyrDrawMarker(symbol, x, 8, 5, size);
            vyrVgcPie(pie, x, 8, static_cast<int16_t>(size / 2), static_cast<int16_t>(size / 2), 0, 3600);
        }
        VyrBmpImage a, b;
        ASSERT_EQ(vyrBmpReadBack(symbol, &a), 1);
        ASSERT_EQ(vyrBmpReadBack(pie, &b), 1);
        // Two blank bitmaps would also match pel for pel, so the blue pels are counted as well.
        int blue = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 32; ++x) {
                EXPECT_EQ(colourAt(a, x, y), colourAt(b, x, y)) << x << ", " << y;
                blue += colourAt(a, x, y) == kBlue;
            }
        EXPECT_EQ(blue, 9) << "three pels each";
    }
}

// Symbols drawn from the pels kept per kind look as their shapes drawn one by
// one: no pel further than one from a pel of its colour in the other.
TEST_F(BitmapDevice, SymbolsLookAsTheirShapesDrawnOneByOne) {
    VyrVgc *kept = open(320, 96, 4);
    VyrVgc *shapes = open(320, 96, 4);
    ASSERT_TRUE(kept && shapes);
    // Without a marker entry the symbols are drawn as their shapes. The driver record is this
    // context's own copy, so the other context keeps its entry.
    shapes->driver->marker = nullptr;
    for (VyrVgc *v : {kept, shapes}) {
        v->line = vyrLineSolid;
        v->markerSize = 15;
        for (int16_t type = 1; type <= kVyrMarkerCount; ++type) {
            v->markerType = type;
            v->fill = vyrFillBlack;
            // Neighbouring kinds get different colours, so a symbol cannot pass by lying close to
            // a pel of the one beside it.
            v->fill.rgb = rgb4(type % 2 ? kRed : kBlue);
            // Three of each kind, so that the later ones can come from the pels kept after the
            // first.
            for (int16_t k = 0; k < 3; ++k)
                vyrVgcMarker(v, static_cast<int16_t>(10 + (type - 1) * 20), static_cast<int16_t>(12 + k * 30));
        }
    }
    VyrBmpImage a, b;
    ASSERT_EQ(vyrBmpReadBack(kept, &a), 1);
    ASSERT_EQ(vyrBmpReadBack(shapes, &b), 1);
    // Counts the pels of p that have no pel of the same colour in q at the same place or one step
    // away, diagonals included. It looks one way only: something extra in q can go unnoticed,
    // which is why it is called in both directions.
    auto far = [](const VyrBmpImage &p, const VyrBmpImage &q) {
        int n = 0;
        for (int y = 0; y < 96; ++y)
            for (int x = 0; x < 320; ++x) {
                const uint32_t c = colourAt(p, x, y);
                bool near = colourAt(q, x, y) == c;
                for (int dy = -1; dy <= 1 && !near; ++dy)
                    for (int dx = -1; dx <= 1 && !near; ++dx) {
                        const int u = x + dx, v = y + dy;
                        near = u >= 0 && v >= 0 && u < 320 && v < 96 && colourAt(q, u, v) == c;
                    }
                n += !near;
            }
        return n;
    };
    int coloured = 0;
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 320; ++x) coloured += colourAt(a, x, y) != kWhite;
    // Guards against two empty pictures that agree: more than 1800 pels must be coloured.
    EXPECT_GT(coloured, 15 * 3 * 40);
    EXPECT_EQ(far(a, b), 0);
    EXPECT_EQ(far(b, a), 0);
}

// Symbols that are not filled shapes (outlines, open symbols with their white
// inside, line symbols, the dot of a pel-sized circle, any kind in outlines
// only) are set down as a stamp of the first one drawn whole: pel for pel as
// each is drawn on its own, at any point the mapping meets exactly, across
// the clip rectangle's edges and the bitmap's.
TEST_F(BitmapDevice, StampedSymbolsMatchTheSymbolsDrawnOneByOne) {
    struct Case {
        const char *name;
        int16_t num, den;  // device pels per world unit
        int16_t size, lineWidth, outlineOnly;
    };
    const Case cases[] = {
        {"one to one, small", 1, 1, 5, 0, 0},  {"one to one", 1, 1, 15, 0, 0},
        {"one to one, wide", 1, 1, 12, 3, 0},  {"outlines only", 1, 1, 14, 0, 1},
        {"reduced", 1, 3, 40, 0, 0},           {"reduced, pel-sized", 1, 3, 5, 0, 0},
        {"reduced, wide", 1, 3, 36, 6, 0},     {"enlarged", 5, 2, 8, 2, 0},
        {"enlarged, outlines only", 5, 2, 6, 0, 1},
    };
    constexpr int16_t kW = 160, kH = 120;
    // Device centres: inside, across the clip's left and lower edges (x 6,
    // y 5 up from the bottom) and across the bitmap's right and upper edges.
    const int16_t centres[][2] = {{40, 60}, {90, 30}, {6, 60}, {7, 90}, {80, 5}, {120, 6},
                                  {159, 70}, {157, 40}, {60, 119}, {100, 117}, {5, 4}, {159, 119}};
    for (const Case &c : cases) {
        for (int16_t type = 1; type <= kVyrMarkerCount; ++type) {
            SCOPED_TRACE(std::string(c.name) + ", type " + std::to_string(type));
            // Opened directly because the fixture's open() puts the rectangle at the origin, and
            // here the left and lower clip edges must lie inside the bitmap.
            VyrVgc *stamped = vyrVgcOpen(kVyrDevBitmap, 0, nullptr, 0);
            VyrVgc *direct = vyrVgcOpen(kVyrDevBitmap, 0, nullptr, 0);
            ASSERT_TRUE(stamped && direct);
            for (VyrVgc *v : {stamped, direct}) {
                contexts_.push_back(v);
                v->deviceHeight = kH;
                const VyrRect rect{6, 5, kW, kH};
                ASSERT_EQ(vyrBmpOpen(v, &rect, 4, 96), 1);
                v->numX = v->numY = c.num;
                v->denX = v->denY = c.den;
                // A ground the white inside of open symbols shows on.
                v->fill = vyrFillBlack;
                v->fill.rgb = rgb4(kGreen);
                // The bitmap's size is turned back into world units so that the ground fills it
                // under any mapping. At 5/2 the box reaches 64 × 48, at 1/3 it reaches 480 × 360.
                const VyrBox all{0, 0, static_cast<int16_t>(kW * c.den / c.num), static_cast<int16_t>(kH * c.den / c.num)};
                vyrVgcBar(v, &all);
                v->fill.rgb = rgb4(kBlue);
                v->line = vyrLineSolid;
                v->line.rgb = rgb4(kRed);
                v->line.width = c.lineWidth;
                v->outlineOnly = c.outlineOnly;
                v->markerType = type;
                v->markerSize = c.size;
            }
            direct->driver->marker = nullptr;
            // Asked after the attributes are set, since outlineOnly and the kind both matter to
            // the answer. The two contexts skipped here stay in the fixture's list and are closed
            // by TearDown.
            if (vyrMarkerDrawnFilled(stamped)) continue;  // the kept filled shapes' own affair
            for (const auto &d : centres) {
                // World points on whole multiples of the mapping's step.
                const auto wx = static_cast<int16_t>(d[0] / c.num * c.den);
                // Dividing before multiplying is deliberate: it lands on points that map to whole
                // pels. At 5/2 the centre (90, 30) becomes world (36, 34), which maps back to
                // exactly 90 across and 85 down. The subtraction turns the upward device y into
                // the downward world y.
                const auto wy = static_cast<int16_t>((kH - 1 - d[1]) / c.num * c.den);
                vyrVgcMarker(stamped, wx, wy);
                vyrVgcMarker(direct, wx, wy);
            }
            VyrBmpImage a, b;
            ASSERT_EQ(vyrBmpReadBack(stamped, &a), 1);
            ASSERT_EQ(vyrBmpReadBack(direct, &b), 1);
            int differing = 0, marked = 0;
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    differing += colourAt(a, x, y) != colourAt(b, x, y);
                    // Counts within the clip rectangle alone. The green ground was clipped too, so
                    // the pels outside it are white and would otherwise pass for marks.
                    marked += x >= 6 && y < kH - 5 && colourAt(a, x, y) != kGreen;
                }
            EXPECT_EQ(differing, 0);
            EXPECT_GT(marked, 2 * 12);
            // Closed inside the loop, so that bitmaps do not pile up over all the cases and kinds.
            close(stamped);
            close(direct);
        }
    }
}

// A stamp is not sound where exclusive-or combines it with what is there or
// a clip path cuts it: the symbols are drawn as their shapes, and a picture
// of more kinds than a space keeps stamps of stays right past the drop.
TEST_F(BitmapDevice, SymbolsAreDrawnAsShapesWhereAStampIsNotSound) {
    enum { kXor, kClipPath, kManyKinds };
    for (int mode : {kXor, kClipPath, kManyKinds}) {
        SCOPED_TRACE(mode);
        VyrVgc *stamped = open(200, 64, 4);
        VyrVgc *direct = open(200, 64, 4);
        ASSERT_TRUE(stamped && direct);
        direct->driver->marker = nullptr;
        for (VyrVgc *v : {stamped, direct}) {
            v->line = vyrLineSolid;
            v->line.rgb = rgb4(kRed);
            v->fill = vyrFillBlack;
            v->fill.rgb = rgb4(kBlue);
            if (mode == kXor) v->mix = kVyrMixXor;
            if (mode == kClipPath) {
                // The first point is repeated at the end to close the triangle. Its slanting sides
                // cut through some of the symbols.
                const VyrPoint tri[] = {{0, 0}, {200, 10}, {30, 64}, {0, 0}};
                const uint8_t flags[] = {0, 0, 0, 0};
                vyrVgcClipPath(v, 4, flags, tri);
            }
            // Exclusive-or takes four rounds because the kinds alternate: rounds 0 and 2 draw kind
            // 11 at the same points, rounds 1 and 3 draw kind 2, so each symbol is drawn twice and
            // cancels out.
            const int rounds = mode == kManyKinds ? 300 : mode == kXor ? 4 : 2;
            for (int i = 0; i < rounds; ++i) {
                v->markerType = static_cast<int16_t>(i % 2 ? 2 : 11);
                // With many kinds the size grows by one every second round, from 4 in rounds 0 and
                // 1 to 153 in rounds 298 and 299. Together with the two kinds this makes 300
                // different symbols.
                v->markerSize = static_cast<int16_t>(mode == kManyKinds ? 4 + i / 2 % 150 : 15);
                for (int16_t k = 0; k < 8; ++k)
                    vyrVgcMarker(v, static_cast<int16_t>(12 + 24 * k), static_cast<int16_t>(20 + (i % 2) * 24));
            }
        }
        VyrBmpImage a, b;
        ASSERT_EQ(vyrBmpReadBack(stamped, &a), 1);
        ASSERT_EQ(vyrBmpReadBack(direct, &b), 1);
        int differing = 0, coloured = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 200; ++x) {
                differing += colourAt(a, x, y) != colourAt(b, x, y);
                coloured += colourAt(a, x, y) != kWhite;
            }
        EXPECT_EQ(differing, 0);
        // Exclusive-or drawn twice gives the ground back.
        if (mode == kXor) EXPECT_EQ(coloured, 0);
        else EXPECT_GT(coloured, 100);
    }
}

// A symbol set down as a stamp is known again only as the very stamp at the
// very device point; one drawn as its shapes, or from its filled shapes, is
// not known at all. Asking changes nothing on the context.
TEST_F(BitmapDevice, AStampedSymbolIsKnownAgainOnlyAsTheSameStampAtItsPoint) {
    VyrVgc *v = open(200, 64, 4);
    ASSERT_TRUE(v);
    // Puts back every attribute that the cases below change, so that no case inherits the change
    // of the one before.
    auto ground = [v] {
        v->line = vyrLineSolid;
        v->line.rgb = rgb4(kRed);
        v->line.type = 2;
        v->fill = vyrFillBlack;
        v->fill.rgb = rgb4(kBlue);
        v->mix = kVyrMixReplace;
    };
    ground();
    v->markerType = 4;
    v->markerSize = 15;
    vyrVgcMarker(v, 40, 30);
    // Confirms that the symbol really was set down as a stamp; otherwise the expected zeros below
    // would prove nothing.
    ASSERT_EQ(vyrMarkerStamped(v), 1);
    struct Case {
        const char *what;
        // Plain function pointers suffice because the lambdas capture nothing and get the context
        // as an argument.
        void (*change)(VyrVgc *);
        int16_t x, y, type, size;
        int repeats;
    } cases[] = {
        {"the same", [](VyrVgc *) {}, 40, 30, 4, 15, 1},
        {"a pel aside", [](VyrVgc *) {}, 41, 30, 4, 15, 0},
        {"another size", [](VyrVgc *) {}, 40, 30, 4, 16, 0},
        {"another kind", [](VyrVgc *) {}, 40, 30, 2, 15, 0},
        {"another line colour", [](VyrVgc *c) { c->line.rgb = rgb4(kGreen); }, 40, 30, 4, 15, 0},
        {"a wider line", [](VyrVgc *c) { c->line.width = 3; }, 40, 30, 4, 15, 0},
        {"another mix", [](VyrVgc *c) { c->mix = kVyrMixTransparent; }, 40, 30, 4, 15, 0},
    };
    // No case draws anything, so all of them are held against the one stamp at (40, 30).
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ground();
        c.change(v);
        // Kind 9 and size 3 differ from what any case asks about, so a query that left its own
        // kind or size on the context would show.
        v->markerType = 9;
        v->markerSize = 3;
        // Taken after the case's change, so the comparison below sees only what the query itself
        // did to the line.
        const VyrLineAttr line = v->line;
        const int16_t width = v->deviceLineWidth;
        EXPECT_EQ(vyrMarkerRepeatsStamp(v, c.x, c.y, c.type, c.size), c.repeats);
        EXPECT_EQ(v->markerType, 9);
        EXPECT_EQ(v->markerSize, 3);
        EXPECT_EQ(v->deviceLineWidth, width);
        EXPECT_EQ(v->line.pattern, line.pattern);
    }
    // Drawn otherwise, the symbol before it is not known again either.
    struct Other {
        const char *what;
        void (*change)(VyrVgc *);
        int16_t type;
    } others[] = {
        {"exclusive-or", [](VyrVgc *c) { c->mix = kVyrMixXor; }, 4},
        {"a filled symbol", [](VyrVgc *) {}, 3},
    };
    for (const Other &o : others) {
        SCOPED_TRACE(o.what);
        ground();
        v->markerType = 4;
        v->markerSize = 15;
        vyrVgcMarker(v, 40, 30);
        // Makes sure the stamp is known at the start of each round, so that the 0 at the end is
        // due to the symbol drawn in between.
        ASSERT_EQ(vyrMarkerRepeatsStamp(v, 40, 30, 4, 15), 1);
        o.change(v);
        v->markerType = o.type;
        vyrVgcMarker(v, 100, 30);
        EXPECT_EQ(vyrMarkerStamped(v), 0);
        // The attributes are restored before asking again. The question is then the one answered
        // with 1 above, and a 0 must mean that the stamp was forgotten, not that the mix differs.
        ground();
        EXPECT_EQ(vyrMarkerRepeatsStamp(v, 40, 30, 4, 15), 0);
    }
}
