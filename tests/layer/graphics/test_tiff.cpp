/*
 * Checks TIFF output from the layout arithmetic, through the LZW packing of single strips, up to
 * complete files. The file tests write a generated picture, take the bytes apart with
 * readDirectory and then readStrips, unpack each strip with lzwDecode and compare the result with
 * expectedRows, which works from the picture alone. One test hands the files to outside tools
 * instead, so that a mistake shared by writer and reader here would still show. The remaining
 * tests cover progress and cancelling, failed writes and a lack of memory.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "layer/core/vyrmem.h"
#include "layer/graphics/vyrtiff.h"
#include "tests/layer/graphics/test_bitmap_support.h"

using namespace bmptest;

namespace {

// One 12-byte directory entry. value is either the value itself or, when the data doesn't fit in
// four bytes, its offset in the file.
struct Entry {
    uint32_t type, count, value;
};

// The only directory of a file we wrote, by tag, in file order.
struct Directory {
    // Kept beside the map because the map sorts its keys and would hide tags written out of order
    // or twice.
    std::vector<uint32_t> tags;
    std::map<uint32_t, Entry> entries;
    // Starts at 1, so that the 0 marking the last directory must really have been read from the
    // file.
    uint32_t next = 1;
};

// Expects the 8-byte header with the directory right behind it: a 2-byte count, the entries, then
// the 4-byte offset of the next directory. With 13 entries that offset is read at 8 + 2 + 156 =
// 166.
Directory readDirectory(const std::string &b) {
    Directory d;
    EXPECT_EQ(b.substr(0, 2), "II");
    EXPECT_EQ(le16(b, 2), 42u);
    const uint32_t at = le32(b, 4);
    EXPECT_EQ(at, 8u);
    const uint32_t c = le16(b, at);
    for (uint32_t i = 0; i < c; ++i) {
        const size_t e = at + 2 + 12 * i;
        const uint32_t tag = le16(b, e);
        Entry entry{le16(b, e + 2), le32(b, e + 4), le32(b, e + 8)};
        // Type 3 is SHORT. A single one fills only the first two of the four value bytes, so it is
        // read again as 16 bits.
        if (entry.type == 3 && entry.count == 1) {
            EXPECT_EQ(le16(b, e + 10), 0u) << "a SHORT is followed by 16 zero bits";
            entry.value = le16(b, e + 8);
        }
        d.tags.push_back(tag);
        d.entries[tag] = entry;
    }
    d.next = le32(b, at + 2 + 12 * c);
    return d;
}

struct Strips {
    std::vector<uint32_t> offsets, counts;
};

// Tags 273 and 279 hold the strip offsets and byte counts. Both must be in the directory, as at()
// throws for a missing tag.
Strips readStrips(const std::string &b, const Directory &d) {
    Strips s;
    const Entry &o = d.entries.at(273), &n = d.entries.at(279);
    // A single strip has its offset and count in the entries themselves. With more strips the
    // entries point to two arrays of 4-byte numbers.
    if (o.count == 1) {
        s.offsets.push_back(o.value);
        s.counts.push_back(n.value);
    } else {
        for (uint32_t i = 0; i < o.count; ++i) {
            s.offsets.push_back(le32(b, o.value + 4 * i));
            s.counts.push_back(le32(b, n.value + 4 * i));
        }
    }
    return s;
}

// The rows of the picture as TIFF stores them (24 bits: red, green, blue).
std::vector<uint8_t> expectedRows(const VyrBmpImage &image) {
    // perRow is the bytes that carry pels, rounded up, so 10 pels of 1 bit take 2 bytes. lineBytes
    // is the step from one stored line to the next and may include padding, which must not reach
    // the TIFF rows.
    const int32_t perRow = (image.bitsPerPixel * image.width + 7) / 8;
    const int32_t lineBytes = vyrBmpLineBytes(image.bitsPerPixel, image.width);
    std::vector<uint8_t> rows;
    for (int32_t top = 0; top < image.height; ++top) {
        // The image stores its bottom line first, so row 0 of the TIFF is the last line in bits.
        const uint8_t *line = image.bits.data() + static_cast<size_t>(image.height - 1 - top) * lineBytes;
        for (int32_t i = 0; i < perRow; ++i) {
            if (image.bitsPerPixel == 24) {
                const int32_t pel = i / 3, part = i % 3;
                // Swaps blue, green, red into red, green, blue. For i = 3, the red of the second
                // pel, this reads line[5].
                rows.push_back(line[3 * pel + 2 - part]);
            } else {
                rows.push_back(line[i]);
            }
        }
    }
    return rows;
}

// Depends on both x and the row, so that flipped, shifted or swapped rows don't compare equal. At
// x = 10, top = 2, v is 8 + 6 = 14, which gives 14 at 4 bits and (154 + 10) % 256 = 164 at 8 bits.
uint32_t pattern(int16_t bits, int32_t x, int32_t top) {
    const uint32_t v = static_cast<uint32_t>((x / 5 + top * 3) % 23 + (x * top) % 7);
    switch (bits) {
    case 1: return ((x / 3 + top / 2) % 4 == 0) ? 1 : 0;
    case 4: return v % 16;
    case 8: return (v * 11 + static_cast<uint32_t>(x)) % 256;
    default: return v * 0x0A0B0C + static_cast<uint32_t>(top) * 0x300;
    }
}

VyrBmpImage patterned(int32_t width, int32_t height, int16_t bits) {
    // The closing 150 is the resolution that tags 282 and 283 are later checked against.
    return makeImage(width, height, bits, [bits](int32_t x, int32_t top) { return pattern(bits, x, top); }, 150);
}

// The encoder comes from the caller, so that one can be used for several strips and its counters
// read afterwards.
std::vector<uint8_t> compress(const std::vector<uint8_t> &data, VyrLzwEncoder &lzw) {
    std::vector<uint8_t> out;
    EXPECT_EQ(lzw.compress(data.data(), static_cast<int32_t>(data.size()), &out), 1);
    return out;
}

}  // namespace

// A strip takes as many whole rows as fit in 8000 bytes, but at least one: 8000 / 640 gives 12
// rows, and a row of 12288 bytes gets a strip to itself. A picture that would fit in one strip is
// split at two thirds of its height, so 60 rows give strips of 40 and 20.
TEST(TiffLayout, StripsAndOffsets) {
    // The data offset is the 8-byte header, the directory and 16 bytes of resolution: 8 + 2 + 13 *
    // 12 + 4 + 16 = 186. A colour map of 256 entries adds 1536 bytes, the three sample depths of
    // 24 bits add 6. Two arrays of 4 bytes per strip follow, so five strips start at 186 + 40 =
    // 226. A single strip needs neither the arrays nor the rows-per-strip entry.
    struct Case {
        int32_t width, height;
        int16_t bits;
        VyrTiffLayout expected;
    };
    // bytes per row, image size, rows per strip, strip size, strips, entries, D, first strip
    const Case cases[] = {
        {640, 480, 1, {80, 38400, 100, 8000, 5, 13, 186, 226}},
        {64, 60, 1, {8, 480, 40, 320, 2, 13, 186, 202}},
        {640, 480, 8, {640, 307200, 12, 7680, 40, 14, 1734, 2054}},
        {32, 100, 4, {16, 1600, 66, 1056, 2, 14, 294, 310}},
        {32, 2, 24, {96, 192, 1, 96, 2, 13, 192, 208}},
        {4096, 3, 24, {12288, 36864, 1, 12288, 3, 13, 192, 216}},
        // One line still makes one strip of one row.
        {32, 1, 1, {4, 4, 1, 4, 1, 12, 174, 174}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "x" + std::to_string(c.bits));
        const VyrTiffLayout l = vyrTiffLayout(c.width, c.height, c.bits);
        EXPECT_EQ(l.bytesPerRow, c.expected.bytesPerRow);
        EXPECT_EQ(l.imageSize, c.expected.imageSize);
        EXPECT_EQ(l.rowsPerStrip, c.expected.rowsPerStrip);
        EXPECT_EQ(l.stripSize, c.expected.stripSize);
        EXPECT_EQ(l.strips, c.expected.strips);
        EXPECT_EQ(l.entries, c.expected.entries);
        EXPECT_EQ(l.dataOffset, c.expected.dataOffset);
        EXPECT_EQ(l.firstStrip, c.expected.firstStrip);
    }
}

TEST(TiffLzw, StripsDecodeToTheirBytes) {
    // A fixed seed, so that a failing input comes back the same on the next run.
    std::mt19937 random(11);
    std::vector<std::vector<uint8_t>> inputs;
    inputs.push_back({});
    inputs.push_back({42});
    inputs.push_back(std::vector<uint8_t>(8000, 0xAA));
    std::vector<uint8_t> noise(8000);
    for (uint8_t &b : noise) b = static_cast<uint8_t>(random());
    inputs.push_back(noise);
    // Long strips of structured data: the table fills and is cleared many times.
    std::vector<uint8_t> text(60000);
    // Twelve letters picked at random, moved up by one every 7000 bytes, so strings learned
    // earlier in the strip stop matching later on.
    for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<uint8_t>("abracadabra "[random() % 12] + i / 7000);
    inputs.push_back(text);
    std::vector<uint8_t> ramp(40000);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<uint8_t>(i * i >> 7);
    inputs.push_back(ramp);

    VyrLzwEncoder lzw;  // one encoder for all: each strip starts afresh
    for (size_t k = 0; k < inputs.size(); ++k) {
        SCOPED_TRACE(k);
        const std::vector<uint8_t> packed = compress(inputs[k], lzw);
        const LzwDecoded d = lzwDecode(packed.data(), packed.size());
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.bytes, inputs[k]);
        // Holds for the empty input too, which packs to just Clear and End of information.
        ASSERT_GE(d.codes.size(), 2u);
        EXPECT_EQ(d.codes.front(), 256) << "every strip begins with Clear";
        EXPECT_EQ(d.widths.front(), 9);
        EXPECT_EQ(d.codes.back(), 257) << "and ends with End of information";
        for (size_t i = 0; i + 1 < d.codes.size(); ++i) EXPECT_NE(d.codes[i], 257);
        for (int code : d.codes) ASSERT_LT(code, 4094) << "codes stay within what a reader's table holds";
    }
}

TEST(TiffLzw, EqualBytesNeedNoReset) {
    VyrLzwEncoder lzw;
    const std::vector<uint8_t> packed = compress(std::vector<uint8_t>(8000, 7), lzw);
    EXPECT_EQ(lzw.resets(), 0);
    // Each new string is one byte longer than the last, and 1 + 2 + ... + 126 = 8001. About 126
    // codes of 9 bits therefore cover the 8000 bytes, far from a full table.
    EXPECT_LT(lzw.strings(), 200);
    EXPECT_LT(packed.size(), 300u);
}

TEST(TiffLzw, AFullTableIsClearedTwiceAndCodesWidenOneStringEarly) {
    std::mt19937 random(5);
    std::vector<uint8_t> noise(20000);
    for (uint8_t &b : noise) b = static_cast<uint8_t>(random());
    VyrLzwEncoder lzw;
    const std::vector<uint8_t> packed = compress(noise, lzw);
    EXPECT_GE(lzw.resets(), 1);
    const LzwDecoded d = lzwDecode(packed.data(), packed.size());
    ASSERT_TRUE(d.ok);
    // The code after the first 254 data codes is the first of 10 bits: the
    // one written right after string 511 was entered.
    ASSERT_GT(d.codes.size(), 300u);
    // Index 0 is the opening Clear, so data code n sits at index n: number 254 is the last of 9
    // bits and number 255 the first of 10.
    EXPECT_EQ(d.widths[254], 9);
    EXPECT_EQ(d.widths[255], 10);
    // A full table: Clear at 12 bits, then the reset's own Clear at 9.
    size_t clears = 0;
    // Starts after the opening Clear, which is no reset, and stops before End of information.
    for (size_t i = 1; i + 1 < d.codes.size(); ++i) {
        if (d.codes[i] != 256) continue;
        ++clears;
        EXPECT_EQ(d.widths[i], 12);
        ASSERT_EQ(d.codes[i + 1], 256);
        EXPECT_EQ(d.widths[i + 1], 9);
        // Steps over the second Clear of the pair, so that each reset counts once.
        ++i;
    }
    EXPECT_EQ(clears, static_cast<size_t>(lzw.resets()));
}

// write returns the bytes of the finished file for parsing and passes on what vyrTiffWrite
// returned through result: 1 for success, 0 for failure, -1 when cancelled.
class TiffFiles : public AlertTest {
protected:
    std::string write(const VyrBmpImage &image, const std::string &name, int *result,
                      const VyrTiffProgress &progress = nullptr) {
        return writeWith(
            path(name), [&](VyrFile *f) { return vyrTiffWrite(f, name.c_str(), image, progress); }, result);
    }
};

TEST_F(TiffFiles, MonochromePageOfFiveStrips) {
    const VyrBmpImage image = patterned(640, 480, 1);
    int result = 0;
    const std::string b = write(image, "mono.tif", &result);
    ASSERT_EQ(result, 1);
    const Directory d = readDirectory(b);
    const std::vector<uint32_t> tags{254, 256, 257, 258, 259, 262, 273, 277, 278, 279, 282, 283, 296};
    EXPECT_EQ(d.tags, tags);
    EXPECT_EQ(d.next, 0u);
    const uint32_t c = 13;
    EXPECT_EQ(d.entries.at(256).value, 640u);
    EXPECT_EQ(d.entries.at(257).value, 480u);
    EXPECT_EQ(d.entries.at(258).value, 1u);
    EXPECT_EQ(d.entries.at(259).value, 5u);
    EXPECT_EQ(d.entries.at(262).value, 1u) << "black is zero";
    EXPECT_EQ(d.entries.at(273).count, 5u);
    EXPECT_EQ(d.entries.at(273).value, 186u);
    EXPECT_EQ(d.entries.at(277).value, 1u);
    EXPECT_EQ(d.entries.at(278).value, 100u);
    // The byte counts come right after the five offsets of 4 bytes each.
    EXPECT_EQ(d.entries.at(279).value, 186u + 20);
    EXPECT_EQ(d.entries.at(282).type, 5u);
    // With 13 entries the directory ends at 170. The horizontal resolution stands there as two
    // 4-byte numbers, 150 over 1, and the vertical one follows 8 bytes on.
    EXPECT_EQ(d.entries.at(282).value, 14 + 12 * c);
    EXPECT_EQ(d.entries.at(283).value, 22 + 12 * c);
    EXPECT_EQ(le32(b, 14 + 12 * c), 150u);
    EXPECT_EQ(le32(b, 18 + 12 * c), 1u);
    EXPECT_EQ(le32(b, 22 + 12 * c), 150u);
    EXPECT_EQ(d.entries.at(296).value, 2u);

    const Strips s = readStrips(b, d);
    ASSERT_EQ(s.offsets.size(), 5u);
    EXPECT_EQ(s.offsets[0], 226u);
    const std::vector<uint8_t> rows = expectedRows(image);
    size_t row = 0;
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        if (i > 0) {
            // Strips lie end to end without gaps, and the check after the loop makes the last one
            // end with the file.
            EXPECT_EQ(s.offsets[i], s.offsets[i - 1] + s.counts[i - 1]);
        }
        ASSERT_LE(s.offsets[i] + s.counts[i], b.size());
        const LzwDecoded strip = lzwDecode(reinterpret_cast<const uint8_t *>(b.data()) + s.offsets[i], s.counts[i]);
        ASSERT_TRUE(strip.ok);
        // 480 rows make four strips of 100 and a last one of 80.
        const size_t rowsHere = i < 4 ? 100 : 80;
        ASSERT_EQ(strip.bytes.size(), rowsHere * 80);
        EXPECT_TRUE(std::equal(strip.bytes.begin(), strip.bytes.end(), rows.begin() + row * 80));
        row += rowsHere;
    }
    EXPECT_EQ(s.offsets[4] + s.counts[4], b.size());
    EXPECT_TRUE(alerts().empty());
}

TEST_F(TiffFiles, DepthsAndTheirDirectories) {
    struct Case {
        int32_t width, height;
        int16_t bits;
        uint32_t photometric, samples;
        size_t entries;
    };
    const Case cases[] = {
        {64, 60, 1, 1, 1, 13},   {32, 10, 4, 3, 1, 14},  {640, 48, 8, 3, 1, 14},
        {96, 40, 24, 2, 3, 13},  {32, 1, 8, 3, 1, 13},   {64, 2, 24, 2, 3, 13},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(std::to_string(k.width) + "x" + std::to_string(k.height) + "x" + std::to_string(k.bits));
        const VyrBmpImage image = patterned(k.width, k.height, k.bits);
        int result = 0;
        const std::string b = write(image, "d.tif", &result);
        ASSERT_EQ(result, 1);
        const Directory d = readDirectory(b);
        // Offsets behind the directory move with the number of entries. 30 + 12 * c is the first
        // byte after the two resolutions: 186 for 13 entries, 198 for 14.
        const auto c = static_cast<uint32_t>(d.tags.size());
        EXPECT_EQ(d.tags.size(), k.entries);
        EXPECT_TRUE(std::is_sorted(d.tags.begin(), d.tags.end()));
        EXPECT_EQ(d.entries.at(262).value, k.photometric);
        EXPECT_EQ(d.entries.at(277).value, k.samples);
        const VyrTiffLayout l = vyrTiffLayout(k.width, k.height, k.bits);
        // Rows per strip is written only when there is more than one strip. That is why the 8-bit
        // picture of one row has 13 entries and not 14.
        EXPECT_EQ(d.entries.count(278), l.strips > 1 ? 1u : 0u);
        if (k.bits == 24) {
            EXPECT_EQ(d.entries.at(258).count, 3u);
            EXPECT_EQ(d.entries.at(258).value, 30 + 12 * c);
            for (int i = 0; i < 3; ++i) EXPECT_EQ(le16(b, 30 + 12 * c + 2 * i), 8u);
        } else {
            EXPECT_EQ(d.entries.at(258).value, static_cast<uint32_t>(k.bits));
        }
        if (k.bits == 4 || k.bits == 8) {
            const Entry &map = d.entries.at(320);
            const uint32_t n = 1u << k.bits;
            EXPECT_EQ(map.count, 3 * n);
            EXPECT_EQ(map.value, 30 + 12 * c);
            for (uint32_t i = 0; i < n; ++i) {
                // The palette holds blue, green, red and a spare byte per colour, while the TIFF
                // map holds all reds, then all greens, then all blues in 16 bits. Multiplying by
                // 257 repeats the byte, so 255 becomes 65535 and 0x80 becomes 0x8080.
                ASSERT_EQ(le16(b, map.value + 2 * i), image.palette[4 * i + 2] * 257u);
                ASSERT_EQ(le16(b, map.value + 2 * (n + i)), image.palette[4 * i + 1] * 257u);
                ASSERT_EQ(le16(b, map.value + 2 * (2 * n + i)), image.palette[4 * i] * 257u);
            }
        } else {
            EXPECT_EQ(d.entries.count(320), 0u);
        }
        const Strips s = readStrips(b, d);
        ASSERT_EQ(s.offsets.size(), static_cast<size_t>(l.strips));
        EXPECT_EQ(s.offsets[0], static_cast<uint32_t>(l.firstStrip));
        std::vector<uint8_t> all;
        for (size_t i = 0; i < s.offsets.size(); ++i) {
            ASSERT_LE(s.offsets[i] + s.counts[i], b.size());
            const LzwDecoded strip =
                lzwDecode(reinterpret_cast<const uint8_t *>(b.data()) + s.offsets[i], s.counts[i]);
            ASSERT_TRUE(strip.ok);
            all.insert(all.end(), strip.bytes.begin(), strip.bytes.end());
        }
        EXPECT_EQ(all, expectedRows(image)) << "rows from the top; 24 bits as red, green, blue";
    }
    EXPECT_TRUE(alerts().empty());
}

TEST_F(TiffFiles, OutsideReadersAcceptAndDecodeThePicture) {
    // Missing tools fail the test instead of skipping it, and the message names the package to
    // install.
    ASSERT_TRUE(haveTool("/usr/bin/tiffinfo") && haveTool("/usr/bin/tiffdump")) << "libtiff-tools (scripts/install-deps)";
    ASSERT_TRUE(haveTool("/usr/bin/convert")) << "imagemagick (scripts/install-deps)";
    struct Case {
        int32_t width, height;
        int16_t bits;
    };
    const Case cases[] = {{640, 480, 1}, {64, 60, 1}, {160, 90, 4}, {320, 70, 8}, {32, 1, 8}, {128, 50, 24}};
    for (const Case &k : cases) {
        SCOPED_TRACE(std::to_string(k.width) + "x" + std::to_string(k.height) + "x" + std::to_string(k.bits));
        const VyrBmpImage image = patterned(k.width, k.height, k.bits);
        int result = 0;
        write(image, "o.tif", &result);
        ASSERT_EQ(result, 1);
        const std::string file = path("o.tif");
        const std::string info = runOutput("/usr/bin/tiffinfo -D '" + file + "'", dir_);
        // The first letter is left off so that both "Error" and "error" are found, and likewise
        // for warnings below.
        EXPECT_EQ(info.find("rror"), std::string::npos) << info;
        EXPECT_EQ(info.find("arning"), std::string::npos) << info;
        EXPECT_NE(info.find("LZW"), std::string::npos) << info;
        EXPECT_EQ(run("/usr/bin/tiffdump '" + file + "'"), 0);
        const Decoded d = decodeWithMagick(file, dir_);
        // The sizes must match before the loops below read pels by the picture's own width and
        // height.
        ASSERT_EQ(d.width, k.width);
        ASSERT_EQ(d.height, k.height);
        for (int y = 0; y < k.height; ++y)
            for (int x = 0; x < k.width; ++x) ASSERT_EQ(d.at(x, y), colourAt(image, x, y)) << x << "," << y;
    }
}

TEST_F(TiffFiles, ProgressRunsFrom30AndCancelStopsWithoutAlert) {
    const VyrBmpImage image = patterned(64, 200, 8);
    std::vector<int16_t> seen;
    int result = 0;
    write(image, "p.tif", &result, [&](int16_t percent) {
        seen.push_back(percent);
        return 1;
    });
    ASSERT_EQ(result, 1);
    // One call per row, 200 in all. The numbers climb from 30 to 99, and 100 is not reported from
    // here.
    ASSERT_EQ(seen.size(), 200u);
    EXPECT_EQ(seen.front(), 30);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_LT(seen.back(), 100);
    EXPECT_GE(seen.back(), 99);

    int calls = 0;
    // The 50th call answers 0, which cancels. The result is then -1 and not the 0 of a failure,
    // and no alert is raised.
    write(image, "c.tif", &result, [&](int16_t) { return ++calls < 50 ? 1 : 0; });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(calls, 50) << "nothing more is asked once cancelled";
    EXPECT_TRUE(alerts().empty());
}

TEST_F(TiffFiles, FailedWritesAreReportedOnce) {
    const VyrBmpImage image = patterned(64, 60, 4);
    testpaths::writeFile(path("readonly.tif"), "x");
    VyrFile f{};
    // Opened for reading only, so that writing to it fails.
    ASSERT_EQ(vyrFileOpen(&f, path("readonly.tif").c_str(), 'r'), 1);
    EXPECT_EQ(vyrTiffWrite(&f, "readonly.tif", image, nullptr), 0);
    vyrFileClose(&f);
    ASSERT_EQ(alerts().size(), 1u);
    if (library_) {
        EXPECT_NE(alerts()[0].find("readonly.tif"), std::string::npos) << alerts()[0];
    }
    // /dev/full can be opened, but every write to it fails for lack of space. Where it doesn't
    // exist, the test ends here.
    if (!haveTool("/dev/full")) return;
    // Cleared so that the count at the end covers the second failure alone.
    alerts().clear();
    VyrFile full{};
    ASSERT_EQ(vyrFileCreate(&full, "/dev/full"), 1);
    EXPECT_EQ(vyrTiffWrite(&full, "/dev/full", image, nullptr), 0);
    vyrFileClose(&full);
    EXPECT_EQ(alerts().size(), 1u);
}

TEST_F(TiffFiles, NoMemoryForTheStringTableFailsTheStrip) {
    VyrLzwEncoder lzw;
    const std::vector<uint8_t> data(100, 1);
    std::vector<uint8_t> out;
    // Makes one allocation fail, which the first compress call meets. The second call gets its
    // memory again.
    vyrMemFailNext();
    EXPECT_EQ(lzw.compress(data.data(), 100, &out), 0);
    EXPECT_EQ(alerts().size(), 1u);
    // The same encoder works once memory is back.
    EXPECT_EQ(lzw.compress(data.data(), 100, &out), 1);
}
