/*
 * Reduces full-colour lines to a padded picture of 1, 4, 8 or 24 bits per pixel and serialises
 * such pictures as a bitmap file, a preview block, a PCX file or a PNG held in memory.
 * vyrBmpFromRgb builds the picture, asking a VyrColourReducer for the palette index of each pixel
 * at 8 bits and below. The three file writers first check the picture against its buffers, then
 * send fields through a VyrFieldWriter whose failure flag stays set, so they test the outcome
 * once, in finish. The PNG goes round both the check and the writer: it is assembled in strings
 * and returned. Pictures are stored bottom line first, so PCX, the preview block and PNG walk the
 * lines backwards, while the bitmap file takes them as they are.
 */
#include "layer/graphics/vyrbmpwrite.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

#include "layer/core/vyralert.h"
#include "platform/pf_inflate.h"

namespace {

// Bytes gathered before a write goes to the file; a block of this size or more skips the buffer.
constexpr int32_t kBufferSize = 65536;

struct Palettes {
    std::array<uint8_t, 2 * 4> mono{};
    std::array<uint8_t, 16 * 4> vga{};
    std::array<uint8_t, 256 * 4> full{};
};

// Takes red, green, blue but stores blue first, the order the bitmap file needs; the PCX and PNG
// code swaps the bytes back.
void setEntry(uint8_t *palette, int index, uint8_t red, uint8_t green, uint8_t blue) {
    palette[4 * index] = blue;
    palette[4 * index + 1] = green;
    palette[4 * index + 2] = red;
    palette[4 * index + 3] = 0;
}

Palettes makePalettes() {
    Palettes p;
    setEntry(p.mono.data(), 0, 0, 0, 0);
    setEntry(p.mono.data(), 1, 255, 255, 255);
    static const uint8_t vga[16][3] = {
        {0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0}, {0, 0, 128},   {128, 0, 128},
        {0, 128, 128},   {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
        {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    for (int i = 0; i < 16; ++i) {
        setEntry(p.vga.data(), i, vga[i][0], vga[i][1], vga[i][2]);
        setEntry(p.full.data(), i, vga[i][0], vga[i][1], vga[i][2]);
    }
    // The cube follows the 16 fixed colours, so its entry is 16 + 36r + 6g + b: pure red (r = 5)
    // lands at 196. It repeats colours of the first 16, and the search in VyrColourReducer::index
    // then prefers the earlier entry. The cube ends at 231, and the 24 greys fill 232 to 255.
    int n = 16;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                setEntry(p.full.data(), n++, static_cast<uint8_t>(51 * r), static_cast<uint8_t>(51 * g),
                         static_cast<uint8_t>(51 * b));
    for (int k = 0; k < 24; ++k) {
        const auto v = static_cast<uint8_t>(8 + 10 * k);
        setEntry(p.full.data(), n++, v, v, v);
    }
    return p;
}

const Palettes &palettes() {
    // Built on the first call and kept until the program ends, so pointers into it may be held
    // without being owned.
    static const Palettes p = makePalettes();
    return p;
}

// Hashes a colour to a table slot. The shift folds high bits into the low ones, because the mask
// keeps only those; mask must be a power of two less 1.
size_t slotOf(uint32_t rgb, size_t mask) {
    uint32_t h = rgb * 2654435761u;
    h ^= h >> 15;
    return h & mask;
}

bool supportedDepth(int16_t bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 24; }

// A picture whose fields agree with its buffers, of a width the writers take.
bool consistent(const VyrBmpImage &image) {
    if (!supportedDepth(image.bitsPerPixel) || image.width <= 0 || image.height <= 0) return false;
    // At a multiple of 32 pels a line has no padding at any supported depth (32 pels at 1 bit are
    // exactly 4 bytes), so the writers can use bits × width / 8 as the line length.
    if (image.width % 32 != 0) return false;
    const int64_t lineBytes = vyrBmpLineBytes(image.bitsPerPixel, image.width);
    if (lineBytes <= 0 || static_cast<int64_t>(image.bits.size()) != lineBytes * image.height) return false;
    // A 24-bit picture must come with an empty palette, since its entry count is 0.
    return static_cast<int64_t>(image.palette.size()) == 4 * int64_t{vyrBmpPaletteEntries(image.bitsPerPixel)};
}

// The stored line that shows row `top` of the picture, counted from the top.
const uint8_t *rowFromTop(const VyrBmpImage &image, int32_t top) {
    const int32_t lineBytes = vyrBmpLineBytes(image.bitsPerPixel, image.width);
    return image.bits.data() + static_cast<size_t>(image.height - 1 - top) * static_cast<size_t>(lineBytes);
}

int writeFailed(const char *fileName) {
    vyrAlert(kAlertCannotWrite, 0, fileName ? fileName : "");
    return 0;
}

// Every line from the top of the picture down, each packed by itself.
void writePackedLines(VyrFieldWriter &out, const VyrBmpImage &image, int32_t bytesPerLine, int32_t lines) {
    // Twice the line length covers the worst case, a line of single bytes from 0xC0 up, each of
    // which packs to two.
    std::vector<uint8_t> packed(2 * static_cast<size_t>(bytesPerLine));
    for (int32_t top = 0; top < lines && !out.failed(); ++top) {
        const int32_t n = vyrBmpPackLine(rowFromTop(image, top), bytesPerLine, packed.data());
        out.bytes(packed.data(), n);
    }
}

}  // namespace

int16_t vyrBmpKindBits(int16_t kind) {
    switch (kind) {
    case 1: return 4;
    case 2: return 8;
    case 4: return 24;
    default: return 1;
    }
}

int32_t vyrBmpLineBytes(int16_t bitsPerPixel, int32_t width) {
    // The product is taken in 64 bits so that a wide line does not overflow before the division.
    // For 33 pels at 1 bit: (33 + 31) / 32 × 4 = 8 bytes.
    return static_cast<int32_t>((int64_t{bitsPerPixel} * width + 31) / 32 * 4);
}

int32_t vyrBmpPaletteEntries(int16_t bitsPerPixel) {
    return bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8 ? 1 << bitsPerPixel : 0;
}

const uint8_t *vyrBmpStandardPalette(int16_t bitsPerPixel) {
    switch (bitsPerPixel) {
    case 1: return palettes().mono.data();
    case 4: return palettes().vga.data();
    case 8: return palettes().full.data();
    default: return nullptr;
    }
}

// The cache starts with 1024 slots and must stay a power of two, as the probing masks with size -
// 1. A depth without a palette leaves palette_ null, and index then answers 0.
VyrColourReducer::VyrColourReducer(int16_t bitsPerPixel)
    : palette_(vyrBmpStandardPalette(bitsPerPixel)), entries_(vyrBmpPaletteEntries(bitsPerPixel)),
      keys_(1024, 0), values_(1024, 0) {}

uint8_t VyrColourReducer::index(uint32_t rgb) {
    if (!palette_) return 0;
    rgb &= 0xFFFFFFu;
    // Black is colour 0 and would look like an empty slot, so keys are shifted up by one. The mask
    // to 24 bits above keeps the sum from wrapping.
    const uint32_t key = rgb + 1;
    size_t mask = keys_.size() - 1;
    size_t slot = slotOf(rgb, mask);
    // Linear probing; it ends because at least half of the slots are empty.
    while (keys_[slot] != 0) {
        if (keys_[slot] == key) return values_[slot];
        slot = (slot + 1) & mask;
    }
    const int r = static_cast<int>(rgb >> 16 & 0xFF), g = static_cast<int>(rgb >> 8 & 0xFF),
              b = static_cast<int>(rgb & 0xFF);
    int best = 0;
    // Above the largest possible distance, 3 × 255² = 195075, so the first entry is accepted. The
    // strict comparison below keeps the lower index on a tie.
    int bestDistance = 1 << 30;
    for (int i = 0; i < entries_; ++i) {
        const int db = b - palette_[4 * i], dg = g - palette_[4 * i + 1], dr = r - palette_[4 * i + 2];
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
            if (d == 0) break;
        }
    }
    // Kept at most half full; a picture of very many colours starts afresh.
    if (2 * (used_ + 1) > static_cast<int32_t>(keys_.size())) {
        std::vector<uint32_t> previousKeys;
        std::vector<uint8_t> previousValues;
        // Below 2^20 slots the old contents are moved aside and rehashed into a table twice the
        // size: with 512 colours in 1024 slots, the next one brings 2048. At 2^20 nothing is moved
        // aside, so previousKeys stays empty and the same-sized table is simply cleared.
        if (keys_.size() < (size_t{1} << 20)) {
            previousKeys.swap(keys_);
            previousValues.swap(values_);
        }
        const size_t size = previousKeys.empty() ? keys_.size() : previousKeys.size() * 2;
        keys_.assign(size, 0);
        values_.assign(size, 0);
        used_ = 0;
        mask = size - 1;
        for (size_t i = 0; i < previousKeys.size(); ++i) {
            if (!previousKeys[i]) continue;
            // The hash was taken of the colour itself, so the 1 added for the key comes off again.
            size_t s = slotOf(previousKeys[i] - 1, mask);
            while (keys_[s] != 0) s = (s + 1) & mask;
            keys_[s] = previousKeys[i];
            values_[s] = previousValues[i];
            ++used_;
        }
        // The slot found before belonged to the old table and mask. The colour is known to be
        // absent, so this probe only looks for a free slot.
        slot = slotOf(rgb, mask);
        while (keys_[slot] != 0) slot = (slot + 1) & mask;
    }
    keys_[slot] = key;
    values_[slot] = static_cast<uint8_t>(best);
    ++used_;
    return static_cast<uint8_t>(best);
}

// Clears the image first and sets its size fields last, so a failure at any point leaves it empty.
// `line` is called once for each y, rising from 0, and must fill the whole width: the row buffer
// is reused and would otherwise still hold the previous line's colours.
int vyrBmpFromRgb(VyrBmpImage *image, int32_t width, int32_t height, int16_t bitsPerPixel, int32_t resolution,
                  const std::function<void(int32_t y, uint32_t *rgb)> &line) {
    if (!image) return 0;
    *image = VyrBmpImage{};
    if (!supportedDepth(bitsPerPixel) || width <= 0 || height <= 0) return 0;
    const int32_t lineBytes = vyrBmpLineBytes(bitsPerPixel, width);
    const int64_t total = int64_t{lineBytes} * height;
    // The writers pass the size of the pixel data as a 32-bit signed count, hence this limit.
    if (total > INT32_MAX) return 0;
    try {
        // The zeros matter: the 4-bit and 1-bit cases below OR their pixels into the bytes, and
        // line padding is never written.
        image->bits.assign(static_cast<size_t>(total), 0);
        std::vector<uint32_t> rgb(static_cast<size_t>(width));
        const uint8_t *standard = vyrBmpStandardPalette(bitsPerPixel);
        if (standard) image->palette.assign(standard, standard + 4 * vyrBmpPaletteEntries(bitsPerPixel));
        VyrColourReducer reducer(bitsPerPixel);
        for (int32_t y = 0; y < height; ++y) {
            line(y, rgb.data());
            uint8_t *out = image->bits.data() + static_cast<size_t>(y) * static_cast<size_t>(lineBytes);
            switch (bitsPerPixel) {
            case 24:
                for (int32_t x = 0; x < width; ++x) {
                    out[3 * x] = static_cast<uint8_t>(rgb[x]);
                    out[3 * x + 1] = static_cast<uint8_t>(rgb[x] >> 8);
                    out[3 * x + 2] = static_cast<uint8_t>(rgb[x] >> 16);
                }
                break;
            case 8:
                for (int32_t x = 0; x < width; ++x) out[x] = reducer.index(rgb[x]);
                break;
            case 4:
                // Even pixels take the high four bits, odd ones the low four: indexes 3 and 10
                // give the byte 0x3A.
                for (int32_t x = 0; x < width; ++x)
                    out[x / 2] |= static_cast<uint8_t>(reducer.index(rgb[x]) << (x % 2 ? 0 : 4));
                break;
            default:
                // Pixel 0 goes to bit 7 and pixel 7 to bit 0.
                for (int32_t x = 0; x < width; ++x)
                    out[x / 8] |= static_cast<uint8_t>(reducer.index(rgb[x]) << (7 - x % 8));
                break;
            }
        }
    } catch (const std::bad_alloc &) {
        *image = VyrBmpImage{};
        // Reached also when the reducer's cache or the callback runs out of memory.
        return 0;
    }
    image->width = width;
    image->height = height;
    image->bitsPerPixel = bitsPerPixel;
    image->resolution = resolution;
    return 1;
}

// The bytes 07 07 07 C1 07 become C3 07 C1 C1 07. The lone C1 needs a count of 1 in front, as a
// reader would otherwise take it for a count itself. The limit of 63 is what the six low bits can
// hold; 100 equal bytes make runs of 63 and 37.
int32_t vyrBmpPackLine(const uint8_t *line, int32_t n, uint8_t *out) {
    int32_t put = 0;
    int32_t i = 0;
    while (i < n) {
        const uint8_t value = line[i];
        int32_t run = 1;
        while (run < 63 && i + run < n && line[i + run] == value) ++run;
        if (run > 1 || value >= 0xC0) out[put++] = static_cast<uint8_t>(0xC0 | run);
        out[put++] = value;
        i += run;
    }
    return put;
}

VyrFieldWriter::VyrFieldWriter(VyrFile *file) : file_(file) {
    // With no open file the writer starts out failed: output calls do nothing and finish gives 0,
    // so callers need no check of their own.
    if (!file_ || !file_->open || !file_->stream) failed_ = true;
    buffer_.reserve(kBufferSize);
}

// Empties the buffer whether or not the write succeeds; after a failure the pending bytes are
// dropped.
void VyrFieldWriter::drain() {
    if (failed_ || buffer_.empty()) {
        buffer_.clear();
        return;
    }
    if (!vyrFileWrite(file_, buffer_.data(), static_cast<int32_t>(buffer_.size()))) failed_ = true;
    buffer_.clear();
}

void VyrFieldWriter::byte(uint8_t value) {
    if (failed_) return;
    buffer_.push_back(value);
    if (static_cast<int32_t>(buffer_.size()) >= kBufferSize) drain();
}

void VyrFieldWriter::word(uint16_t value) {
    byte(static_cast<uint8_t>(value));
    byte(static_cast<uint8_t>(value >> 8));
}

void VyrFieldWriter::dword(uint32_t value) {
    word(static_cast<uint16_t>(value));
    word(static_cast<uint16_t>(value >> 16));
}

void VyrFieldWriter::bytes(const uint8_t *data, int32_t count) {
    if (failed_ || count <= 0) return;
    // Earlier bytes must leave first, or a large block written directly below would overtake them
    // in the file.
    if (static_cast<int32_t>(buffer_.size()) + count > kBufferSize) drain();
    if (count >= kBufferSize) {
        if (!failed_ && !vyrFileWrite(file_, data, count)) failed_ = true;
        return;
    }
    buffer_.insert(buffer_.end(), data, data + count);
}

void VyrFieldWriter::zeros(int32_t count) {
    for (int32_t i = 0; i < count && !failed_; ++i) byte(0);
}

int32_t VyrFieldWriter::position() {
    // The file's position counts only what has been handed over, so the buffer goes out before
    // asking.
    drain();
    if (failed_) return -1;
    const int32_t at = vyrFileTell(file_);
    if (at < 0) failed_ = true;
    return at;
}

void VyrFieldWriter::seek(int32_t position) {
    drain();
    if (failed_) return;
    if (position < 0 || !vyrFileSeek(file_, 0, position)) failed_ = true;
}

// Drains, flushes and reports, but leaves the file open for its owner.
int VyrFieldWriter::finish() {
    drain();
    // Bytes held by the stream can still fail to reach the disk: only a
    // successful flush counts as written.
    if (!failed_ && (std::fflush(file_->stream) != 0 || std::ferror(file_->stream))) {
        failed_ = true;
        file_->error = kVyrFileWriteFailed;
    }
    return failed_ ? 0 : 1;
}

int vyrBmpWriteFile(VyrFile *file, const char *fileName, const VyrBmpImage &image) {
    // A refused picture returns before anything is written, so the file is left as it was.
    if (!consistent(image)) return 0;
    const auto paletteBytes = static_cast<uint32_t>(image.palette.size());
    VyrFieldWriter out(file);
    out.byte('B');
    out.byte('M');
    out.dword(78);  // size of this header
    out.word(0);    // hot spot
    out.word(0);
    // Distance from the start of the header to the pixel lines: 78 + 1024 = 1102 at 8 bits.
    out.dword(78 + paletteBytes);
    out.dword(64);  // info header length
    out.dword(static_cast<uint32_t>(image.width));
    out.dword(static_cast<uint32_t>(image.height));
    out.word(1);  // planes
    out.word(static_cast<uint16_t>(image.bitsPerPixel));
    out.dword(0);  // compression
    out.dword(0);  // image size
    // Units 0 (below) count pels per metre; the picture's own are per inch.
    const auto perMetre = static_cast<uint32_t>((int64_t{image.resolution} * 5000 + 63) / 127);
    out.dword(perMetre);
    out.dword(perMetre);
    // The fields from the info header's length on take 32 bytes; these zeros bring it to the
    // announced 64.
    out.zeros(32);
    out.bytes(image.palette.data(), static_cast<int32_t>(paletteBytes));
    // Stored order and padding are already those of the file, so the pixels go out in one piece.
    out.bytes(image.bits.data(), static_cast<int32_t>(image.bits.size()));
    return out.finish() ? 1 : writeFailed(fileName);
}

int vyrBmpWriteBlock(VyrFile *file, const char *fileName, const VyrBmpImage &image) {
    if (!consistent(image) || image.bitsPerPixel == 24) return 0;
    const int32_t bytesPerLine = image.bitsPerPixel * image.width / 8;
    const auto paletteBytes = static_cast<int32_t>(image.palette.size());
    VyrFieldWriter out(file);
    // The packed length is unknown until the lines are out, so the place of the length field is
    // remembered and filled in afterwards. The block may begin anywhere in the file, which is why
    // positions are asked for, not assumed.
    const int32_t lengthAt = out.position();
    out.dword(0);  // the length, once known
    const int32_t start = out.position();
    out.word(100);  // magic
    out.word(1);    // version: lines packed
    out.word(1);    // planes
    out.word(static_cast<uint16_t>(image.bitsPerPixel));
    out.word(static_cast<uint16_t>(image.resolution));
    out.word(static_cast<uint16_t>(bytesPerLine));
    out.word(static_cast<uint16_t>(image.height));
    out.word(static_cast<uint16_t>(paletteBytes));
    // The fourth byte of each entry is written as 0 whatever the picture holds there.
    for (int32_t i = 0; i < paletteBytes; i += 4) {
        out.bytes(image.palette.data() + i, 3);
        out.byte(0);
    }
    writePackedLines(out, image, bytesPerLine, image.height);
    const int32_t end = out.position();
    out.seek(lengthAt);
    // Counts from behind the length field: one white line of 32 pels at 1 bit packs to 2 bytes, so
    // the length is 16 + 8 + 2 = 26. After a failure the positions are -1, but then nothing is
    // written.
    out.dword(static_cast<uint32_t>(end - start));
    // Leaves the file behind the block, where the caller's next write belongs.
    out.seek(end);
    return out.finish() ? 1 : writeFailed(fileName);
}

int vyrBmpWritePcx(VyrFile *file, const char *fileName, const VyrBmpImage &image) {
    if (!consistent(image) || (image.bitsPerPixel != 1 && image.bitsPerPixel != 8)) return 0;
    const int32_t bytesPerLine = image.width * image.bitsPerPixel / 8;
    VyrFieldWriter out(file);
    out.byte(10);
    out.byte(5);
    out.byte(1);  // run-length packing
    out.byte(static_cast<uint8_t>(image.bitsPerPixel));
    out.word(0);  // left
    out.word(0);  // top
    // Right and bottom edges are inclusive: 640 pels give 639.
    out.word(static_cast<uint16_t>(image.width - 1));
    out.word(static_cast<uint16_t>(image.height - 1));
    out.word(static_cast<uint16_t>(image.resolution));  // dots per inch
    out.word(static_cast<uint16_t>(image.resolution));
    // The header has room for 16 colours of three bytes. A 1-bit picture fills two of them; an
    // 8-bit one leaves all zero and puts its palette behind the lines.
    for (int entry = 0; entry < 16; ++entry) {
        if (image.bitsPerPixel == 1 && entry < 2) {
            const uint8_t *p = image.palette.data() + 4 * entry;
            out.byte(p[2]);
            out.byte(p[1]);
            out.byte(p[0]);
        } else {
            out.zeros(3);
        }
    }
    out.byte(0);
    out.byte(1);  // planes
    out.word(static_cast<uint16_t>(bytesPerLine));
    out.word(1);  // palette information
    // Fills the header up to its fixed 128 bytes.
    out.zeros(58);
    writePackedLines(out, image, bytesPerLine, image.height);
    if (image.bitsPerPixel == 8) {
        // Marks the 256-colour palette. Readers look for it 769 bytes before the end of the file,
        // so nothing may follow the 768 palette bytes.
        out.byte(12);
        for (int32_t i = 0; i < 256; ++i) {
            const uint8_t *p = image.palette.data() + 4 * i;
            out.byte(p[2]);
            out.byte(p[1]);
            out.byte(p[0]);
        }
    }
    return out.finish() ? 1 : writeFailed(fileName);
}

namespace {

void putBe32(std::string &out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// The length counts the data alone, while the checksum covers type and data. The pointer for it is
// taken after the appends, which may move the string's memory.
void pngChunk(std::string &out, const char type[4], const std::string &data) {
    putBe32(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.append(type, 4);
    out += data;
    const auto *bytes = reinterpret_cast<const uint8_t *>(out.data() + start);
    putBe32(out, pfCrc32(0, bytes, out.size() - start));
}

// The colour of pixel x of a stored line, as red, green, blue.
void pixelOf(const VyrBmpImage &image, const uint8_t *line, int32_t x, uint8_t rgb[3]) {
    const int16_t bits = image.bitsPerPixel;
    if (bits == 24) {
        rgb[0] = line[3 * x + 2];
        rgb[1] = line[3 * x + 1];
        rgb[2] = line[3 * x];
        return;
    }
    uint32_t index = 0;
    if (bits == 8) index = line[x];
    else if (bits == 4) index = (line[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F;
    else index = (line[x / 8] >> (7 - x % 8)) & 1;
    const size_t at = static_cast<size_t>(index) * 4;
    // vyrBmpPng does not check the palette's size, so an index beyond it is caught here and shown
    // as black.
    if (at + 2 < image.palette.size()) {
        rgb[0] = image.palette[at + 2];
        rgb[1] = image.palette[at + 1];
        rgb[2] = image.palette[at];
    } else {
        rgb[0] = rgb[1] = rgb[2] = 0;
    }
}

}  // namespace

// Needs only enough pixel bytes for the size given; unlike the file writers it takes widths that
// are not multiples of 32.
std::string vyrBmpPng(const VyrBmpImage &image) {
    const int32_t w = image.width, h = image.height;
    const int32_t stride = vyrBmpLineBytes(image.bitsPerPixel, w);
    if (w <= 0 || h <= 0 || static_cast<int64_t>(stride) * h > static_cast<int64_t>(image.bits.size())) return {};
    try {
        // The scan lines, top line first, each behind its filter byte 0.
        const size_t rowBytes = 1 + static_cast<size_t>(w) * 3;
        std::string raw;
        raw.reserve(rowBytes * static_cast<size_t>(h));
        for (int32_t y = h - 1; y >= 0; --y) {
            const uint8_t *line = image.bits.data() + static_cast<size_t>(y) * static_cast<size_t>(stride);
            raw.push_back('\0');
            for (int32_t x = 0; x < w; ++x) {
                uint8_t rgb[3];
                pixelOf(image, line, x, rgb);
                raw.append(reinterpret_cast<const char *>(rgb), 3);
            }
        }
        // A zlib stream of stored blocks, with its Adler-32.
        std::string z;
        z.push_back(static_cast<char>(0x78));
        z.push_back(static_cast<char>(0x01));
        // A stored block holds at most 65535 bytes, as its length is a 16-bit field, followed by
        // its complement. A picture of 32 × 1000 has 97 × 1000 bytes of scan lines, giving blocks
        // of 65535 and 31465. The first byte is 1 on the last block only.
        for (size_t at = 0; at < raw.size() || at == 0;) {
            const size_t n = std::min<size_t>(65535, raw.size() - at);
            const bool last = at + n >= raw.size();
            z.push_back(static_cast<char>(last ? 1 : 0));
            z.push_back(static_cast<char>(n & 0xFF));
            z.push_back(static_cast<char>(n >> 8));
            z.push_back(static_cast<char>(~n & 0xFF));
            z.push_back(static_cast<char>((~n >> 8) & 0xFF));
            z.append(raw, at, n);
            at += n;
            if (last) break;
        }
        uint32_t a = 1, b = 0;
        for (unsigned char c : raw) {
            a = (a + c) % 65521;
            b = (b + a) % 65521;
        }
        putBe32(z, b << 16 | a);
        std::string png("\x89PNG\r\n\x1a\n", 8);
        std::string ihdr;
        putBe32(ihdr, static_cast<uint32_t>(w));
        putBe32(ihdr, static_cast<uint32_t>(h));
        // 8 bits per sample, colour type 2 (red, green, blue), then the default compression,
        // filter and no interlace. The explicit length keeps the zero bytes.
        ihdr += std::string("\x08\x02\x00\x00\x00", 5);
        pngChunk(png, "IHDR", ihdr);
        // This chunk has to precede IDAT and is left out when the resolution is unknown. The
        // division truncates: 96 dots per inch give 3779 per metre.
        if (image.resolution > 0) {
            std::string phys;
            const auto perMetre = static_cast<uint32_t>(image.resolution * 10000 / 254);
            putBe32(phys, perMetre);
            putBe32(phys, perMetre);
            phys.push_back('\1');
            pngChunk(png, "pHYs", phys);
        }
        pngChunk(png, "IDAT", z);
        pngChunk(png, "IEND", {});
        return png;
    } catch (const std::bad_alloc &) {
        return {};
    }
}
