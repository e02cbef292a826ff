#pragma once
// What the bitmap writer and device tests share: pictures made for the case,
// files in a scratch folder, alerts counted, outside programs that read our
// files back, and decoders of the packed lines and of LZW.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "layer/core/vyrfile.h"
#include "layer/core/vyrrsrc.h"
#include "layer/graphics/vyrbmpwrite.h"
#include "platform/pf_system.h"
#include "tests/support/boxes.h"
#include "tests/support/test_paths.h"

namespace bmptest {

inline constexpr auto &alerts = testsupport::boxTexts;

// Alerts are counted, and carry their texts when the program's library is there.
class AlertTest : public ::testing::Test {
protected:
    void SetUp() override {
        library_ = vyrRsrcOpen((testpaths::binDir() + "/ZELK.LIB").c_str()) == 1;
        dir_ = testpaths::scratchDir();
    }
    void TearDown() override {
        if (library_) vyrRsrcClose();
    }
    std::string path(const std::string &name) const { return dir_ + "/" + name; }

    bool library_ = false;
    std::string dir_;
    testsupport::BoxRecorder boxRecorder_;
};

// A picture of a depth whose pixel (x, y from the top) has the palette index
// (or, for 24 bits, the colour 0xRRGGBB) that `at` gives.
inline VyrBmpImage makeImage(int32_t width, int32_t height, int16_t bits,
                             const std::function<uint32_t(int32_t x, int32_t top)> &at, int32_t resolution = 96) {
    VyrBmpImage image;
    image.width = width;
    image.height = height;
    image.bitsPerPixel = bits;
    image.resolution = resolution;
    const uint8_t *palette = vyrBmpStandardPalette(bits);
    if (palette) image.palette.assign(palette, palette + 4 * vyrBmpPaletteEntries(bits));
    const int32_t lineBytes = vyrBmpLineBytes(bits, width);
    image.bits.assign(static_cast<size_t>(lineBytes) * static_cast<size_t>(height), 0);
    for (int32_t top = 0; top < height; ++top) {
        uint8_t *line = image.bits.data() + static_cast<size_t>(height - 1 - top) * static_cast<size_t>(lineBytes);
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t v = at(x, top);
            switch (bits) {
            case 24:
                line[3 * x] = static_cast<uint8_t>(v);
                line[3 * x + 1] = static_cast<uint8_t>(v >> 8);
                line[3 * x + 2] = static_cast<uint8_t>(v >> 16);
                break;
            case 8: line[x] = static_cast<uint8_t>(v); break;
            case 4: line[x / 2] |= static_cast<uint8_t>((v & 15) << (x % 2 ? 0 : 4)); break;
            default: line[x / 8] |= static_cast<uint8_t>((v & 1) << (7 - x % 8)); break;
            }
        }
    }
    return image;
}

// The colour 0xRRGGBB of a pixel of a picture (x, y from the top).
inline uint32_t colourAt(const VyrBmpImage &image, int32_t x, int32_t top) {
    const int32_t lineBytes = vyrBmpLineBytes(image.bitsPerPixel, image.width);
    const uint8_t *line =
        image.bits.data() + static_cast<size_t>(image.height - 1 - top) * static_cast<size_t>(lineBytes);
    int index;
    switch (image.bitsPerPixel) {
    case 24: return uint32_t{line[3 * x + 2]} << 16 | uint32_t{line[3 * x + 1]} << 8 | line[3 * x];
    case 8: index = line[x]; break;
    case 4: index = line[x / 2] >> (x % 2 ? 0 : 4) & 15; break;
    default: index = line[x / 8] >> (7 - x % 8) & 1; break;
    }
    const uint8_t *p = image.palette.data() + 4 * index;
    return uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

// Writes through a writer into a new file and returns its bytes.
inline std::string writeWith(const std::string &file, const std::function<int(VyrFile *)> &writer, int *result) {
    VyrFile f{};
    EXPECT_EQ(vyrFileCreate(&f, file.c_str()), 1);
    *result = writer(&f);
    EXPECT_EQ(vyrFileClose(&f), 1);
    return testpaths::readFile(file);
}

inline uint32_t le16(const std::string &b, size_t at) {
    return static_cast<uint8_t>(b.at(at)) | static_cast<uint32_t>(static_cast<uint8_t>(b.at(at + 1))) << 8;
}
inline uint32_t le32(const std::string &b, size_t at) { return le16(b, at) | le16(b, at + 2) << 16; }

// Reads packed lines (a byte of 0xC0 or above counts the byte after it).
// Stops at `count` bytes; sets *used to the packed bytes consumed.
inline std::vector<uint8_t> unpack(const std::string &data, size_t from, size_t count, size_t *used = nullptr) {
    std::vector<uint8_t> out;
    size_t i = from;
    while (out.size() < count && i < data.size()) {
        const auto b = static_cast<uint8_t>(data[i++]);
        if (b >= 0xC0) {
            if (i >= data.size()) break;
            out.insert(out.end(), b & 0x3F, static_cast<uint8_t>(data[i++]));
        } else {
            out.push_back(b);
        }
    }
    if (used) *used = i - from;
    return out;
}

// TIFF LZW as a reader takes it: codes of 9 to 12 bits, most significant bit
// first, the width growing one code early. Records each code read.
struct LzwDecoded {
    std::vector<uint8_t> bytes;
    std::vector<int> codes;
    std::vector<int> widths;
    bool ok = false;  // ended with End of information, every code known
};

inline LzwDecoded lzwDecode(const uint8_t *data, size_t n) {
    LzwDecoded d;
    std::vector<std::vector<uint8_t>> table;
    auto clear = [&] {
        table.assign(258, {});
        for (int i = 0; i < 256; ++i) table[static_cast<size_t>(i)] = {static_cast<uint8_t>(i)};
    };
    clear();
    size_t bit = 0;
    int width = 9;
    int previous = -1;
    for (;;) {
        if (bit + static_cast<size_t>(width) > n * 8) return d;
        int code = 0;
        for (int k = 0; k < width; ++k, ++bit) code = code << 1 | (data[bit / 8] >> (7 - bit % 8) & 1);
        d.codes.push_back(code);
        d.widths.push_back(width);
        if (code == 257) {
            d.ok = true;
            return d;
        }
        if (code == 256) {
            clear();
            width = 9;
            previous = -1;
            continue;
        }
        std::vector<uint8_t> entry;
        if (code < static_cast<int>(table.size()) && (code < 256 || code > 257)) {
            entry = table[static_cast<size_t>(code)];
            if (previous >= 0) {
                std::vector<uint8_t> added = table[static_cast<size_t>(previous)];
                added.push_back(entry[0]);
                table.push_back(added);
            }
        } else if (code == static_cast<int>(table.size()) && previous >= 0) {
            entry = table[static_cast<size_t>(previous)];
            entry.push_back(entry[0]);
            table.push_back(entry);
        } else {
            return d;
        }
        d.bytes.insert(d.bytes.end(), entry.begin(), entry.end());
        previous = code;
        if (table.size() + 1 >= (size_t{1} << width) && width < 12) ++width;
    }
}

// Outside readers. Their programs come with scripts/install-deps.
inline bool haveTool(const char *path) { return std::ifstream(path).good(); }

inline int run(const std::string &command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

inline std::string runOutput(const std::string &command, const std::string &scratch) {
    const std::string out = scratch + "/tool-output.txt";
    std::system((command + " >" + out + " 2>&1").c_str());
    return testpaths::readFile(out);
}

// A picture decoded by ImageMagick: width, height and 0xRRGGBB per pixel, top line first.
struct Decoded {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;
    uint32_t at(int x, int y) const { return rgb.at(static_cast<size_t>(y) * static_cast<size_t>(width) + x); }
};

// Converts with ImageMagick and reads the result back. Whatever the
// program says on its error output is left in *complaints.
inline Decoded decodeWithMagick(const std::string &file, const std::string &scratch,
                                std::string *complaints = nullptr) {
    Decoded d;
    const std::string ppm = scratch + "/decoded.ppm";
    std::remove(ppm.c_str());
    const std::string said = scratch + "/magick-said.txt";
    std::system(("/usr/bin/convert '" + file + "' -depth 8 ppm:'" + ppm + "' 2>'" + said + "'").c_str());
    if (complaints) *complaints = testpaths::readFile(said);
    const std::string bytes = testpaths::readFile(ppm);
    std::istringstream in(bytes);
    std::string magic;
    int maxValue = 0;
    in >> magic >> d.width >> d.height >> maxValue;
    if (magic != "P6" || maxValue != 255) return Decoded{};
    in.get();
    const size_t start = static_cast<size_t>(in.tellg());
    const size_t n = static_cast<size_t>(d.width) * static_cast<size_t>(d.height);
    if (bytes.size() < start + 3 * n) return Decoded{};
    d.rgb.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const auto *p = reinterpret_cast<const uint8_t *>(bytes.data() + start + 3 * i);
        d.rgb[i] = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
    }
    return d;
}

// The bitmap file's second field holds the size of its 78-byte header, as
// the format has it; ImageMagick takes that field for the file's length and
// says so. Anything else it says is a fault of ours.
inline std::string complaintsBeyondBitmapLength(std::string said) {
    std::string rest;
    std::istringstream lines(said);
    for (std::string line; std::getline(lines, line);)
        if (line.find("length and filesize do not match") == std::string::npos) rest += line + "\n";
    return rest;
}

// ImageMagick shows a set bit of a one-bit PCX in black, whatever the
// header's colours; the format's own readers take it as colour 1 (white here).
inline uint32_t asMagickShowsMonoPcx(uint32_t rgb) { return rgb == 0xFFFFFF ? 0 : 0xFFFFFF; }

}  // namespace bmptest
