/*
 * Builds small pictures whose pixels follow from a formula, passes them through the packing,
 * palette and writer functions, and checks the results byte by byte. The file tests run a writer
 * on a file in the scratch folder, read the bytes back, and compare them with expected fields,
 * with the in-memory picture, or with what another decoder makes of them. Pictures are held bottom
 * line first, while the tests count lines from the top, so the helpers turn the line number over.
 * The fixture's alert list is shared state: it must be empty after a plain success and is cleared
 * before each counted failure.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <set>

#include "layer/core/vyrmem.h"
#include "layer/graphics/vyrbmpwrite.h"
#include "layer/graphics/vyrvgc.h"
#include "tests/layer/graphics/test_bitmap_support.h"

using namespace bmptest;

namespace {

// Returns the packed form of one line. The packer fills a buffer supplied by the caller and
// returns the number of bytes used, to which the vector is then cut.
std::vector<uint8_t> pack(const std::vector<uint8_t> &line) {
    // A lone byte of 0xC0 or above takes two bytes, so twice the length is the worst case. The
    // extra byte keeps the buffer non-empty for an empty line.
    std::vector<uint8_t> out(2 * line.size() + 1);
    out.resize(static_cast<size_t>(vyrBmpPackLine(line.data(), static_cast<int32_t>(line.size()), out.data())));
    return out;
}

// A pattern with runs, single bytes above 0xC0 and plain bytes in every line.
uint32_t pattern(int16_t bits, int32_t x, int32_t top) {
    const int32_t v = (x / 3 + top * 5) % 17 + (x % 11 == 0 ? top : 0);
    switch (bits) {
    // Four set pixels, then eight clear ones, shifted from line to line. The top line starts with
    // the bytes 0xF0, 0x0F, 0x00.
    case 1: return static_cast<uint32_t>((x / 4 + top) % 3 == 0);
    case 4: return static_cast<uint32_t>(v % 16);
    case 8: return static_cast<uint32_t>((v * 37 + x) % 256);
    // Can pass 24 bits, from x 37 on, because 37 * 0x70000 is 0x1030000. makeImage stores the low
    // three bytes, so true-colour checks compare with colourAt and not with this value.
    default: return static_cast<uint32_t>(0x010203 * static_cast<uint32_t>(v) + static_cast<uint32_t>(x) * 0x70000);
    }
}

// The tests later call pattern again for the expected index at the same place, so both sides must
// use the same depth and coordinates.
VyrBmpImage patterned(int32_t width, int32_t height, int16_t bits) {
    return makeImage(width, height, bits, [bits](int32_t x, int32_t top) { return pattern(bits, x, top); });
}

// The resolution ImageMagick reads from a file, in whole dots per inch.
std::string densityInInches(const std::string &file) {
    // The program's two outputs arrive in one text, so the square bracket marks where the numbers
    // start, after any warning.
    const std::string said = runOutput("/usr/bin/identify -units PixelsPerInch -format '[%x %y]' '" + file + "'",
                                       std::filesystem::path(file).parent_path().string());
    double x = 0, y = 0;
    const size_t at = said.find('[');
    // Returning the raw text when no numbers are found makes the failed comparison show what the
    // program said.
    if (at == std::string::npos || std::sscanf(said.c_str() + at, "[%lf %lf]", &x, &y) != 2) return said;
    // Rounding is needed because a bitmap stores whole pels per metre: 3780 of them are 96.012
    // dots per inch, reported here as 96.
    return std::to_string(std::lround(x)) + " " + std::to_string(std::lround(y));
}

}  // namespace

// Each case fixes the exact packed bytes, not only that they unpack. A run is 0xC0 plus its count,
// at most 63, followed by the value: 100 zeros become 0xFF 0x00 for 63 and 0xE5 0x00 for 37, as 37
// is 0x25. A single byte stays bare below 0xC0; from there up it would read as a count, so it
// needs 0xC1 before it.
TEST(BmpPacking, Runs) {
    struct Case {
        const char *what;
        std::vector<uint8_t> line, packed;
    };
    const std::vector<uint8_t> hundred(100, 0x00), sixtyThree(63, 0x41), sixtyFourC0(64, 0xC0);
    const Case cases[] = {
        {"a single 0xC5 between different bytes", {0x01, 0xC5, 0x02}, {0x01, 0xC1, 0xC5, 0x02}},
        {"100 zero bytes: 63 + 37", hundred, {0xFF, 0x00, 0xE5, 0x00}},
        {"a single 0x3F", {0x3F}, {0x3F}},
        {"a single 0xC0", {0xC0}, {0xC1, 0xC0}},
        {"two equal bytes", {0x05, 0x05}, {0xC2, 0x05}},
        {"63 equal bytes: one run", sixtyThree, {0xFF, 0x41}},
        {"64 bytes of 0xC0: a run and a flagged single", sixtyFourC0, {0xFF, 0xC0, 0xC1, 0xC0}},
        {"nothing", {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(pack(c.line), c.packed);
    }
}

TEST(BmpPacking, RandomLinesUnpackToThemselvesWithinTwiceTheirLength) {
    // The fixed seed makes a failing round come back on the next run.
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        std::vector<uint8_t> line(1 + random() % 300);
        // Mostly short runs of a few values, with bytes above 0xC0 among them.
        for (size_t i = 0; i < line.size();) {
            // One value in four lies in 0xC0 to 0xFF, where even a single byte must be flagged;
            // the others are 0 to 7.
            const uint8_t v = static_cast<uint8_t>(random() % 4 == 0 ? 0xC0 + random() % 64 : random() % 8);
            // Runs go up to 90 bytes, past the limit of 63, so some must be split. The last run is
            // cut at the end of the line.
            for (size_t run = 1 + random() % 90; run > 0 && i < line.size(); --run) line[i++] = v;
        }
        const std::vector<uint8_t> packed = pack(line);
        // Holds the bound on which the buffer size in pack rests.
        EXPECT_LE(packed.size(), 2 * line.size());
        const std::string bytes(packed.begin(), packed.end());
        size_t used = 0;
        EXPECT_EQ(unpack(bytes, 0, line.size(), &used), line);
        // unpack stops once it has enough bytes, so surplus packed bytes would pass unseen without
        // this check.
        EXPECT_EQ(used, packed.size());
    }
}

// Kinds outside the known range, here -1 and 5, fall back to one bit, as kinds 0 and 3 give.
TEST(BmpPalette, KindsGiveDepths) {
    const std::pair<int16_t, int16_t> cases[] = {{0, 1}, {1, 4}, {2, 8}, {3, 1}, {4, 24}, {5, 1}, {-1, 1}};
    for (auto [kind, bits] : cases) EXPECT_EQ(vyrBmpKindBits(kind), bits) << "kind " << kind;
}

// Looks up each palette entry's own colour through the reducer. A palette may hold a colour twice,
// so the index found may differ from the entry asked for, but its colour may not, and it may not
// come later.
TEST(BmpPalette, StandardPalettesStartWithBlackAndKeepTheirOwnColours) {
    for (int16_t bits : {1, 4, 8}) {
        SCOPED_TRACE(bits);
        const uint8_t *p = vyrBmpStandardPalette(bits);
        ASSERT_NE(p, nullptr);
        const int entries = vyrBmpPaletteEntries(bits);
        EXPECT_EQ(entries, 1 << bits);
        // The OR of the four bytes is zero only if each of them is.
        EXPECT_EQ(p[0] | p[1] | p[2] | p[3], 0) << "entry 0 is black";
        VyrColourReducer reducer(bits);
        std::set<uint32_t> colours;
        for (int i = 0; i < entries; ++i) {
            EXPECT_EQ(p[4 * i + 3], 0);
            const uint32_t rgb = uint32_t{p[4 * i + 2]} << 16 | uint32_t{p[4 * i + 1]} << 8 | p[4 * i];
            const int got = reducer.index(rgb);
            // Three bytes are compared because an entry is blue, green, red and a spare byte.
            EXPECT_EQ(std::memcmp(p + 4 * got, p + 4 * i, 3), 0) << "entry " << i << " reduces to itself";
            EXPECT_LE(got, i) << "the first of equal entries";
            colours.insert(rgb);
        }
        EXPECT_TRUE(colours.count(0xFFFFFF)) << "white is exact";
    }
    // True colour has no palette. makeImage relies on the null pointer to leave the picture's
    // palette empty.
    EXPECT_EQ(vyrBmpStandardPalette(24), nullptr);
    EXPECT_EQ(vyrBmpPaletteEntries(24), 0);
}

TEST(BmpPalette, ColoursGoToTheNearestEntry) {
    struct Case {
        int16_t bits;
        uint32_t rgb;
        uint32_t expected;  // the entry's colour
    };
    // The cases sit near the borders between entries. With 4 bits, 0xDEDEDE is 222 in each part:
    // 30 from the grey 192 and 33 from white, so grey wins. With 1 bit, red has one full part and
    // goes to black, yellow has two and goes to white.
    const Case cases[] = {
        {1, 0xDEDEDE, 0xFFFFFF}, {1, 0x404040, 0x000000}, {1, 0xFF0000, 0x000000}, {1, 0xFFFF00, 0xFFFFFF},
        {4, 0xF01010, 0xFF0000}, {4, 0xDEDEDE, 0xC0C0C0}, {4, 0x7F0000, 0x800000}, {4, 0x101010, 0x000000},
        {8, 0xDEDEDE, 0xDADADA}, {8, 0x3399CC, 0x3399CC}, {8, 0x3498CD, 0x3399CC}, {8, 0x010101, 0x000000},
    };
    for (const Case &c : cases) {
        VyrColourReducer reducer(c.bits);
        // The entry's colour is compared instead of its index, so the table does not depend on the
        // order of the palette.
        const uint8_t *p = vyrBmpStandardPalette(c.bits) + 4 * reducer.index(c.rgb);
        const uint32_t got = uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
        EXPECT_EQ(got, c.expected) << c.bits << " bits, colour " << std::hex << c.rgb;
    }
}

TEST(BmpPalette, ManyColoursReduceAsFewDo) {
    // More colours than the reducer first remembers: each answer is still the nearest.
    VyrColourReducer many(8);
    std::mt19937 random(3);
    std::vector<uint32_t> colours(5000);
    for (uint32_t &c : colours) c = random() & 0xFFFFFF;
    std::vector<uint8_t> first;
    // The first pass fills the reducer's memory and keeps its answers for the comparison below.
    for (uint32_t c : colours) first.push_back(many.index(c));
    for (size_t i = 0; i < colours.size(); ++i) {
        // A new reducer has met no other colour, so its answer cannot depend on earlier ones. The
        // reducer that has seen all 5000 must agree with it, also when asked a second time.
        VyrColourReducer fresh(8);
        ASSERT_EQ(fresh.index(colours[i]), first[i]);
        ASSERT_EQ(many.index(colours[i]), first[i]);
    }
}

// Here y counts from the bottom, as vyrBmpFromRgb asks for its lines. The lines and the one white
// pel all differ in place, so a picture turned over or shifted sideways would fail.
TEST(BmpImage, FullColourLinesAreReducedAndStoredBottomUp) {
    // A 32 x 3 picture: the bottom line red, the middle green, the top blue, one white pel on top at x 5.
    auto colour = [](int32_t x, int32_t y) -> uint32_t {
        if (y == 2 && x == 5) return 0xFFFFFF;
        return y == 0 ? 0xFF0000 : y == 1 ? 0x00FF00 : 0x0000FF;
    };
    for (int16_t bits : {1, 4, 8, 24}) {
        SCOPED_TRACE(bits);
        VyrBmpImage image;
        ASSERT_EQ(vyrBmpFromRgb(&image, 32, 3, bits, 120,
                                [&](int32_t y, uint32_t *rgb) {
                                    // The callback fills one line of full colours; the function
                                    // reduces them to the depth asked for.
                                    for (int32_t x = 0; x < 32; ++x) rgb[x] = colour(x, y);
                                }),
                  1);
        EXPECT_EQ(image.width, 32);
        EXPECT_EQ(image.height, 3);
        EXPECT_EQ(image.resolution, 120);
        EXPECT_EQ(image.bits.size(), static_cast<size_t>(vyrBmpLineBytes(bits, 32) * 3));
        VyrColourReducer reducer(bits);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 32; ++x) {
                uint32_t expected = colour(x, y);
                if (bits != 24) {
                    // With a palette, the expected colour is the one the reducer picks, since the
                    // pure colour may have no entry of its own. With 1 bit, for example, red is
                    // expected as black.
                    const uint8_t *p = vyrBmpStandardPalette(bits) + 4 * reducer.index(expected);
                    expected = uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
                }
                ASSERT_EQ(colourAt(image, x, 2 - y), expected) << x << "," << y;
            }
    }
    VyrBmpImage image;
    // An unsupported depth gives 0, even with a valid size and callback.
    EXPECT_EQ(vyrBmpFromRgb(&image, 32, 3, 2, 72, [](int32_t, uint32_t *) {}), 0) << "2 bits is no depth";
}

// Gives the writer tests their own suite name on top of the scratch folder and alert recording.
class BmpFiles : public AlertTest {};

TEST_F(BmpFiles, BitmapFileHeaderPaletteAndLines) {
    for (int16_t bits : {1, 4, 8, 24}) {
        SCOPED_TRACE(bits);
        const VyrBmpImage image = patterned(64, 5, bits);
        int result = 0;
        const std::string b = writeWith(
            path("p.bmp"), [&](VyrFile *f) { return vyrBmpWriteFile(f, "p.bmp", image); }, &result);
        ASSERT_EQ(result, 1);
        // Four bytes for each of 2^bits entries: 8, 64 or 1024 bytes. At 1 bit the pixels thus
        // start at 78 + 8 = 86.
        const uint32_t paletteBytes = bits == 24 ? 0 : 4u << bits;
        // Stops the test on a wrong size, because the reads below go by fixed positions.
        ASSERT_EQ(b.size(), 78 + paletteBytes + image.bits.size());
        EXPECT_EQ(b.substr(0, 2), "BM");
        EXPECT_EQ(le32(b, 2), 78u);
        EXPECT_EQ(le32(b, 6), 0u) << "hot spot";
        EXPECT_EQ(le32(b, 10), 78 + paletteBytes);
        // The second header starts at 14 and gives its own length, 64; together they make the 78
        // bytes before the palette.
        EXPECT_EQ(le32(b, 14), 64u);
        EXPECT_EQ(le32(b, 18), 64u);
        EXPECT_EQ(le32(b, 22), 5u);
        EXPECT_EQ(le16(b, 26), 1u);
        EXPECT_EQ(le16(b, 28), static_cast<uint32_t>(bits));
        EXPECT_EQ(le32(b, 30), 0u);
        EXPECT_EQ(le32(b, 34), 0u);
        // 96 dots per inch in the pels per metre of units 0.
        EXPECT_EQ(le32(b, 38), 3780u);
        EXPECT_EQ(le32(b, 42), 3780u);
        EXPECT_EQ(b.substr(46, 32), std::string(32, '\0'));
        EXPECT_EQ(b.substr(78, paletteBytes), std::string(image.palette.begin(), image.palette.end()));
        // The lines go to the file as they lie in memory, bottom one first, with no turning over.
        EXPECT_EQ(b.substr(78 + paletteBytes), std::string(image.bits.begin(), image.bits.end()));
    }
    EXPECT_TRUE(alerts().empty());
}

TEST_F(BmpFiles, OutsideReaderSeesWhatWasStored) {
    // A missing program fails the test instead of skipping it, so the check cannot drop out
    // unnoticed.
    ASSERT_TRUE(haveTool("/usr/bin/convert")) << "imagemagick (scripts/install-deps)";
    for (int16_t bits : {1, 4, 8, 24}) {
        SCOPED_TRACE(bits);
        const VyrBmpImage image = patterned(96, 7, bits);
        int result = 0;
        writeWith(path("m.bmp"), [&](VyrFile *f) { return vyrBmpWriteFile(f, "m.bmp", image); }, &result);
        ASSERT_EQ(result, 1);
        const std::string identified = runOutput("/usr/bin/identify '" + path("m.bmp") + "'", dir_);
        EXPECT_NE(identified.find("BMP 96x7"), std::string::npos) << identified;
        // The normal output line names the file, while complaints carry the program's name. Once
        // the expected length complaint is taken out, that name must not appear.
        EXPECT_EQ(complaintsBeyondBitmapLength(identified).find("identify"), std::string::npos) << identified;
        std::string said;
        const Decoded d = decodeWithMagick(path("m.bmp"), dir_, &said);
        EXPECT_EQ(complaintsBeyondBitmapLength(said), "");
        ASSERT_EQ(d.width, 96);
        ASSERT_EQ(d.height, 7);
        // ImageMagick takes the four-byte palette entries that go with this
        // header for three-byte ones, so only true colour keeps its colours
        // there; with a palette, each stored colour must still come out as
        // one colour wherever it stands.
        std::map<uint32_t, uint32_t> shownAs;  // by palette index
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 96; ++x) {
                const uint32_t stored = colourAt(image, x, y);
                if (bits == 24) {
                    ASSERT_EQ(d.at(x, y), stored) << x << "," << y;
                } else {
                    // emplace adds the colour at the first sight of an index and otherwise returns
                    // the entry already there, so each later pixel is compared with the first.
                    auto it = shownAs.emplace(pattern(bits, x, y), d.at(x, y)).first;
                    ASSERT_EQ(it->second, d.at(x, y)) << x << "," << y;
                }
            }
        if (bits != 24) {
            // With a single index the comparison above would say little.
            EXPECT_GE(shownAs.size(), 2u);
        }
        EXPECT_EQ(densityInInches(path("m.bmp")), "96 96");
        // A reader that takes the palette as the format has it shows every
        // stored colour.
        const std::string png = path("pixbuf.png");
        // Removes the picture of the previous depth, so that a run that writes nothing cannot pass
        // with the old one.
        std::remove(png.c_str());
        // 96 is the longer side of the picture, so the thumbnail keeps its size and can be
        // compared pixel by pixel.
        ASSERT_EQ(run("/usr/bin/gdk-pixbuf-thumbnailer -s 96 '" + path("m.bmp") + "' '" + png + "'"), 0)
            << "libgdk-pixbuf2.0-bin (scripts/install-deps)";
        const Decoded shown = decodeWithMagick(png, dir_);
        ASSERT_EQ(shown.width, 96);
        ASSERT_EQ(shown.height, 7);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 96; ++x) ASSERT_EQ(shown.at(x, y), colourAt(image, x, y)) << x << "," << y;
    }
}

TEST_F(BmpFiles, PreviewBlockOfA64By2MonochromeBitmap) {
    // Top line: 0xFF bytes with a lone 0xC3; bottom line: all zero.
    VyrBmpImage image = makeImage(64, 2, 1, [](int32_t x, int32_t top) -> uint32_t {
        if (top == 1) return 0;
        // Pixels 16 to 23 form the third byte; 16, 17, 22 and 23 are set, which gives 11000011, or
        // 0xC3.
        return x >= 16 && x < 24 ? (x == 16 || x == 17 || x >= 22) : 1;
    });
    int result = 0;
    const std::string b = writeWith(
        path("p.blk"),
        [&](VyrFile *f) {
            // Six bytes ahead of the block show that the writer neither rewinds nor counts them;
            // they are cut off again below.
            vyrFileWriteStr(f, "prefix");  // the block goes where the file stands
            return vyrBmpWriteBlock(f, "p.blk", image);
        },
        &result);
    ASSERT_EQ(result, 1);
    const std::string block = b.substr(6);
    EXPECT_EQ(le16(block, 4), 100u);
    EXPECT_EQ(le16(block, 6), 1u);
    EXPECT_EQ(le16(block, 8), 1u);
    EXPECT_EQ(le16(block, 10), 1u);
    EXPECT_EQ(le16(block, 12), 96u);
    EXPECT_EQ(le16(block, 14), 8u) << "bytes per line";
    EXPECT_EQ(le16(block, 16), 2u);
    EXPECT_EQ(le16(block, 18), 8u) << "palette bytes";
    // The length is given because the text holds zero bytes, which would otherwise end it at once.
    EXPECT_EQ(block.substr(20, 8), std::string("\0\0\0\0\xFF\xFF\xFF\0", 8));
    // Top line first: FF FF C3 FF FF FF FF FF, then eight zeros.
    const std::string lines = block.substr(28);
    // Two 0xFF give C2 FF, the lone 0xC3 gives C1 C3, five 0xFF give C5 FF, and the bottom line's
    // eight zeros give C8 00.
    EXPECT_EQ(lines, std::string("\xC2\xFF\xC1\xC3\xC5\xFF\xC8\x00", 8));
    EXPECT_EQ(le32(block, 0), 16u + 8u + lines.size());
    // The length field leaves out its own four bytes: 16 + 8 + 8 = 32 in a block of 36.
    EXPECT_EQ(le32(block, 0), block.size() - 4);
    EXPECT_TRUE(alerts().empty());
}

// Passes the written block to the expander and checks the pixels it returns, so writer and
// expander must agree on the layout.
TEST_F(BmpFiles, PreviewBlockIsTheRecordTheDevicesDraw) {
    for (int16_t bits : {1, 4, 8}) {
        SCOPED_TRACE(bits);
        VyrBmpImage image = patterned(64, 9, bits);
        // Byte 7 is the spare byte of entry 1. It must come out as zero, so the palette cannot
        // simply be copied.
        image.palette[7] = 0x55;  // a fourth byte that must not reach the block
        int result = 0;
        const std::string b = writeWith(
            path("r.blk"), [&](VyrFile *f) { return vyrBmpWriteBlock(f, "r.blk", image); }, &result);
        ASSERT_EQ(result, 1);
        ASSERT_EQ(le32(b, 0), b.size() - 4);
        // The expander takes the record without the length field in front.
        const std::string record = b.substr(4);
        int32_t size = 0;
        uint8_t *expanded = vyrBitmapExpand(reinterpret_cast<const uint8_t *>(record.data()),
                                            static_cast<int32_t>(record.size()), &size);
        ASSERT_NE(expanded, nullptr);
        const int32_t perLine = bits * 64 / 8;
        // With 4 bits, for example: 16 + 64 + 9 * 32 = 368 bytes.
        ASSERT_EQ(size, 16 + (4 << bits) + 9 * perLine);
        EXPECT_EQ(expanded[16 + 7], 0);
        for (int32_t top = 0; top < 9; ++top) {
            // The block holds the top line first, so the line number is used as it is, unlike in
            // the picture's own bits.
            const uint8_t *line = expanded + 16 + (4 << bits) + top * perLine;
            for (int32_t x = 0; x < 64; ++x) {
                // Within a byte the leftmost pixel is in the highest bits: with 4 bits, an even x
                // takes the upper half.
                int index = bits == 8   ? line[x]
                            : bits == 4 ? line[x / 2] >> (x % 2 ? 0 : 4) & 15
                                        : line[x / 8] >> (7 - x % 8) & 1;
                ASSERT_EQ(static_cast<uint32_t>(index), pattern(bits, x, top)) << x << "," << top;
            }
        }
        vyrFree(expanded);
    }
}

// A picture the block cannot hold is refused before anything is written, and without an alert;
// alerts are for failed writes.
TEST_F(BmpFiles, PreviewBlockRefusesTrueColour) {
    int result = 1;
    const std::string b = writeWith(
        path("t.blk"), [&](VyrFile *f) { return vyrBmpWriteBlock(f, "t.blk", patterned(32, 2, 24)); }, &result);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(b.empty());
    EXPECT_TRUE(alerts().empty());
}

TEST_F(BmpFiles, PcxHeaderLinesAndPalette) {
    for (int16_t bits : {1, 8}) {
        SCOPED_TRACE(bits);
        const VyrBmpImage image = patterned(64, 6, bits);
        int result = 0;
        const std::string b = writeWith(
            path("p.pcx"), [&](VyrFile *f) { return vyrBmpWritePcx(f, "p.pcx", image); }, &result);
        ASSERT_EQ(result, 1);
        ASSERT_GE(b.size(), 128u);
        // The last of the four bytes is the depth, the one that differs between the two rounds.
        EXPECT_EQ(b.substr(0, 4), std::string("\x0A\x05\x01", 3) + static_cast<char>(bits));
        EXPECT_EQ(le16(b, 4), 0u);
        EXPECT_EQ(le16(b, 6), 0u);
        // The corners are inclusive: 64 by 6 pixels end at 63 and 5.
        EXPECT_EQ(le16(b, 8), 63u);
        EXPECT_EQ(le16(b, 10), 5u);
        EXPECT_EQ(le16(b, 12), 96u) << "dots per inch";
        EXPECT_EQ(le16(b, 14), 96u);
        // One-bit pictures carry black and white in the header as red, green, blue. At 8 bits
        // these 48 bytes stay zero, as the palette follows the lines.
        const std::string map = bits == 1 ? std::string("\0\0\0\xFF\xFF\xFF", 6) + std::string(42, '\0')
                                          : std::string(48, '\0');
        EXPECT_EQ(b.substr(16, 48), map);
        EXPECT_EQ(b[64], 0);
        EXPECT_EQ(b[65], 1);
        const uint32_t perLine = 64u * static_cast<uint32_t>(bits) / 8;
        EXPECT_EQ(le16(b, 66), perLine);
        EXPECT_EQ(le16(b, 68), 1u);
        EXPECT_EQ(b.substr(70, 58), std::string(58, '\0'));
        size_t used = 0;
        // The number of packed bytes used is the only way to find where the lines end and the
        // palette begins.
        const std::vector<uint8_t> lines = unpack(b, 128, 6 * perLine, &used);
        ASSERT_EQ(lines.size(), 6 * perLine);
        // The first packed line is the top line of the picture.
        for (int32_t top = 0; top < 6; ++top)
            for (int32_t x = 0; x < 64; ++x) {
                const uint8_t *line = lines.data() + top * perLine;
                const uint32_t index = bits == 8 ? line[x] : line[x / 8] >> (7 - x % 8) & 1;
                ASSERT_EQ(index, pattern(bits, x, top));
            }
        const size_t rest = b.size() - 128 - used;
        if (bits == 8) {
            ASSERT_EQ(rest, 769u) << "12 and 768 palette bytes";
            EXPECT_EQ(b[128 + used], 12);
            for (int i = 0; i < 256; ++i) {
                // The palette in memory runs blue, green, red, spare; the file wants red, green,
                // blue.
                const std::string entry{static_cast<char>(image.palette[4 * i + 2]),
                                        static_cast<char>(image.palette[4 * i + 1]),
                                        static_cast<char>(image.palette[4 * i])};
                ASSERT_EQ(b.substr(128 + used + 1 + 3 * i, 3), entry);
            }
        } else {
            // At one bit nothing may follow the lines.
            EXPECT_EQ(rest, 0u);
        }
    }
    EXPECT_TRUE(alerts().empty());
}

TEST_F(BmpFiles, PcxRefusesOtherDepthsSilently) {
    for (int16_t bits : {4, 24}) {
        int result = 1;
        const std::string b = writeWith(
            path("x.pcx"), [&](VyrFile *f) { return vyrBmpWritePcx(f, "x.pcx", patterned(32, 2, bits)); }, &result);
        EXPECT_EQ(result, 0) << bits;
        EXPECT_TRUE(b.empty());
    }
    EXPECT_TRUE(alerts().empty());
}

TEST_F(BmpFiles, OutsideReaderSeesThePcxPicture) {
    ASSERT_TRUE(haveTool("/usr/bin/convert")) << "imagemagick (scripts/install-deps)";
    for (int16_t bits : {1, 8}) {
        SCOPED_TRACE(bits);
        const VyrBmpImage image = patterned(128, 11, bits);
        int result = 0;
        writeWith(path("m.pcx"), [&](VyrFile *f) { return vyrBmpWritePcx(f, "m.pcx", image); }, &result);
        ASSERT_EQ(result, 1);
        EXPECT_EQ(run("/usr/bin/identify '" + path("m.pcx") + "'"), 0);
        EXPECT_EQ(densityInInches(path("m.pcx")), "96 96");
        std::string said;
        const Decoded d = decodeWithMagick(path("m.pcx"), dir_, &said);
        // Unlike for the bitmap file, no complaint is excused here.
        EXPECT_EQ(said, "");
        ASSERT_EQ(d.width, 128);
        ASSERT_EQ(d.height, 11);
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 128; ++x) {
                const uint32_t stored = colourAt(image, x, y);
                ASSERT_EQ(d.at(x, y), bits == 1 ? asMagickShowsMonoPcx(stored) : stored) << x << "," << y;
            }
    }
}

// Each picture breaks one rule: the first has a width that does not fit its lines, the second
// lacks the last byte of its pixels, the third has no palette at a depth that needs one. Both
// writers must return 0.
TEST_F(BmpFiles, PicturesOfAnotherShapeAreRefused) {
    VyrBmpImage narrow = patterned(64, 2, 8);
    narrow.width = 40;  // lines no longer match, and not a multiple of 32
    VyrBmpImage short_ = patterned(64, 2, 8);
    short_.bits.pop_back();
    VyrBmpImage noPalette = patterned(64, 2, 4);
    noPalette.palette.clear();
    for (const VyrBmpImage *image : {&narrow, &short_, &noPalette}) {
        int result = 1;
        writeWith(path("s.bmp"), [&](VyrFile *f) { return vyrBmpWriteFile(f, "s.bmp", *image); }, &result);
        EXPECT_EQ(result, 0);
        writeWith(path("s.blk"), [&](VyrFile *f) { return vyrBmpWriteBlock(f, "s.blk", *image); }, &result);
        EXPECT_EQ(result, 0);
    }
}

// A write that fails at once (a file open for reading) and one that fails
// only when the stream's buffer reaches the disk (a full device).
TEST_F(BmpFiles, FailedWritesAreReportedOnceAndNeverAsSuccess) {
    const VyrBmpImage mono = patterned(64, 4, 1);
    const VyrBmpImage colours = patterned(64, 4, 8);
    using Writer = std::function<int(VyrFile *, const char *)>;
    // The writers hold the two pictures by reference, so these must live as long as the table.
    const std::pair<const char *, Writer> writers[] = {
        {"bitmap file", [&](VyrFile *f, const char *n) { return vyrBmpWriteFile(f, n, colours); }},
        {"preview block", [&](VyrFile *f, const char *n) { return vyrBmpWriteBlock(f, n, mono); }},
        {"pcx", [&](VyrFile *f, const char *n) { return vyrBmpWritePcx(f, n, colours); }},
    };
    testpaths::writeFile(path("readonly.bin"), "x");
    for (const auto &[what, writer] : writers) {
        SCOPED_TRACE(what);
        // Exactly one alert per failure is expected, so those of the round before must go first.
        alerts().clear();
        VyrFile f{};
        ASSERT_EQ(vyrFileOpen(&f, path("readonly.bin").c_str(), 'r'), 1);
        EXPECT_EQ(writer(&f, "readonly.bin"), 0);
        vyrFileClose(&f);
        // Stops here on a wrong count, since the first alert is read next.
        ASSERT_EQ(alerts().size(), 1u);
        // The file name can be looked for only when the library supplied the alert's text.
        if (library_) {
            EXPECT_NE(alerts()[0].find("readonly.bin"), std::string::npos) << alerts()[0];
        }

        // The helper only tests that a path can be opened, so it serves for a device too.
        if (!haveTool("/dev/full")) continue;
        alerts().clear();
        VyrFile full{};
        ASSERT_EQ(vyrFileCreate(&full, "/dev/full"), 1);
        // The output is small enough to wait in a stream buffer, so the writer must push it out
        // before returning to learn that it failed.
        EXPECT_EQ(writer(&full, "/dev/full"), 0);
        vyrFileClose(&full);
        // Counted after the close, so that closing the failed file may not raise a second alert.
        EXPECT_EQ(alerts().size(), 1u);
    }
}
