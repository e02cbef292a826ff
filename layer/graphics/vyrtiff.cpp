/*
 * Writes a bitmap as a little-endian TIFF of LZW-compressed strips. vyrTiffLayout fixes all
 * offsets up front, so vyrTiffWrite can put out the header, directory and palette before any
 * pixel, then convert and compress the rows strip by strip. Compressed sizes are known only
 * afterwards, so it seeks back to fill them in. The layout's entry count and offsets and the order
 * in which vyrTiffWrite puts things out depend on each other: a change to one needs the same
 * change in the other.
 */
#include "layer/graphics/vyrtiff.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "layer/core/vyralert.h"
#include "layer/core/vyrmem.h"
#include "layer/core/vyrprogress.h"
#include "layer/graphics/vyrbitmap.h"

namespace {

constexpr int32_t kClear = 256;
constexpr int32_t kEnd = 257;
constexpr int32_t kFirstString = 258;
// The decoder's table runs one string behind ours and widens its codes one
// string early: clearing here keeps every code within 12 bits for it too.
constexpr int32_t kTableFull = 4094;
// About as many buckets as strings, so that a chain holds one or two.
constexpr int32_t kBuckets = 4096;
// Tags of the directory.
enum Tag : uint16_t {
    // TIFF wants the entries of a directory in ascending order of tag, and vyrTiffWrite puts them
    // out in the order listed here.
    kNewSubfileType = 254,
    kImageWidth = 256,
    kImageLength = 257,
    kBitsPerSample = 258,
    kCompression = 259,
    kPhotometric = 262,
    kStripOffsets = 273,
    kSamplesPerPixel = 277,
    kRowsPerStrip = 278,
    kStripByteCounts = 279,
    kXResolution = 282,
    kYResolution = 283,
    kResolutionUnit = 296,
    kColorMap = 320,
};
constexpr uint16_t kShort = 3, kLong = 4, kRational = 5;

struct StripRecord {
    int32_t byteCount;
    // Counted from the start of the TIFF, not of the file it may be embedded in.
    int32_t offset;
};

// One call's state.
struct TiffWriter {
    int32_t width, height;
    int16_t bitsPerPixel;
    VyrTiffLayout layout;
    std::vector<uint8_t> strip;  // rows of the current strip, as they go into the file
    VyrLzwEncoder lzw;
    std::vector<uint8_t> packed;  // the current strip compressed
    int32_t stripBytes = 0;       // byte count of the current strip
    int32_t nextOffset = 0;       // where the next strip goes
    std::vector<StripRecord> strips;
    VyrFieldWriter *out = nullptr;
};

void entry(VyrFieldWriter &out, uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
    out.word(tag);
    out.word(type);
    out.dword(count);
    // The value field is four bytes. A single short fills the first two and zeros the rest;
    // anything else is a 32-bit number, either the value itself or the offset of values that do
    // not fit. Each entry thus takes 12 bytes, which the offset sums rely on.
    if (type == kShort && count == 1) {
        out.word(static_cast<uint16_t>(value));
        out.word(0);
    } else {
        out.dword(value);
    }
}

bool writeStrip(TiffWriter &w, int32_t rows) {
    // compress appends to its output, so the previous strip must be dropped first.
    w.packed.clear();
    if (!w.lzw.compress(w.strip.data(), rows * w.layout.bytesPerRow, &w.packed)) return false;
    w.stripBytes = static_cast<int32_t>(w.packed.size());
    w.out->bytes(w.packed.data(), w.stripBytes);
    // The record is made before nextOffset moves on, as it is the start of this strip. Write
    // errors do not show here; the caller asks the field writer for them.
    w.strips.push_back({w.stripBytes, w.nextOffset});
    w.nextOffset += w.stripBytes;
    return true;
}

}  // namespace

VyrTiffLayout vyrTiffLayout(int32_t width, int32_t height, int16_t bitsPerPixel) {
    VyrTiffLayout l{};
    // Rounded up to whole bytes, in 64 bits because bits times width can pass 32.
    l.bytesPerRow = static_cast<int32_t>((int64_t{bitsPerPixel} * width + 7) / 8);
    const int64_t image = int64_t{(l.bytesPerRow + 3) / 4 * 4} * height;
    l.imageSize = image > INT32_MAX ? INT32_MAX : static_cast<int32_t>(image);
    // Strips aim at 8000 bytes, or one row if that is longer. An image smaller than this is cut at
    // two thirds: 100 rows of 8 bytes are 800, the target is 533, so 66 rows a strip and two
    // strips.
    int64_t target = std::max<int64_t>(8000, l.bytesPerRow);
    if (image < target) target = 2 * image / 3;
    // A picture of one line still gets a strip of one row.
    l.rowsPerStrip = l.bytesPerRow > 0 ? static_cast<int32_t>(std::max<int64_t>(1, target / l.bytesPerRow)) : 1;
    l.stripSize = l.rowsPerStrip * l.bytesPerRow;
    l.strips = height > 0 ? (height + l.rowsPerStrip - 1) / l.rowsPerStrip : 0;
    const bool palette = bitsPerPixel == 4 || bitsPerPixel == 8;
    // Twelve entries are always written; rows per strip is added for several strips and the colour
    // map for a palette.
    l.entries = static_cast<int16_t>(12 + (l.strips > 1 ? 1 : 0) + (palette ? 1 : 0));
    int32_t variable = 0;
    if (palette) variable = 3 * 2 * (1 << bitsPerPixel);
    if (bitsPerPixel == 24) variable = 6;
    // 30 is 8 for the header, 2 for the entry count, 4 for the next-directory link and 16 for the
    // two resolutions. A 24-bit image in several strips has 13 entries: 30 + 156 + 6 = 192.
    l.dataOffset = 30 + 12 * l.entries + variable;
    // Several strips need two tables of 4-byte numbers, offsets then byte counts, ahead of the
    // pixels. With one strip both numbers sit in the directory, and the pixels start at
    // dataOffset.
    l.firstStrip = l.dataOffset + (l.strips > 1 ? 8 * l.strips : 0);
    return l;
}

VyrLzwEncoder::VyrLzwEncoder() = default;

VyrLzwEncoder::~VyrLzwEncoder() { vyrFree(block_); }

namespace {
// The shift keeps the top 12 bits of the 32-bit product, a bucket from 0 to 4095.
int32_t bucketOf(uint32_t key) { return static_cast<int32_t>((key * 2654435761u) >> 20) & (kBuckets - 1); }
}  // namespace

void VyrLzwEncoder::reset() {
    // The single bytes are codes 0 to 255 without entries.
    std::fill(heads_, heads_ + kBuckets, int16_t{-1});
    nextCode_ = kFirstString;
    codeWidth_ = 9;
    writeCode(kClear);
}

inline int32_t VyrLzwEncoder::find(int32_t prefix, uint8_t byte) const {
    // Prefix codes stay below 4096, so prefix and byte pack into 20 bits without overlap, and
    // equal keys mean equal strings.
    const uint32_t key = static_cast<uint32_t>(prefix) << 8 | byte;
    for (int32_t at = heads_[static_cast<size_t>(bucketOf(key))]; at >= 0; at = chain_[static_cast<size_t>(at)])
        if (keys_[static_cast<size_t>(at)] == key) return at;
    return -1;
}

void VyrLzwEncoder::enter(int32_t prefix, uint8_t byte) {
    const uint32_t key = static_cast<uint32_t>(prefix) << 8 | byte;
    const auto bucket = static_cast<size_t>(bucketOf(key));
    keys_[static_cast<size_t>(nextCode_)] = key;
    // The new string goes to the front of its chain, with the old head linked behind it; its code
    // doubles as its index in both arrays.
    chain_[static_cast<size_t>(nextCode_)] = heads_[bucket];
    heads_[bucket] = static_cast<int16_t>(nextCode_);
    // The code written right after string 511 is entered is already 10 bits wide.
    if (nextCode_ == 511 || nextCode_ == 1023 || nextCode_ == 2047) ++codeWidth_;
    ++nextCode_;
}

void VyrLzwEncoder::writeCode(int32_t code) {
    bitCount_ += codeWidth_;
    // Codes are packed from the top bit down. Fewer than 8 bits are pending on entry, so with 12
    // more the 32 are never exceeded. Clear, 256 in 9 bits, sends out the byte 0x80 and leaves one
    // bit waiting.
    accumulator_ |= static_cast<uint32_t>(code) << (32 - bitCount_);
    while (bitCount_ >= 8) {
        out_->push_back(static_cast<uint8_t>(accumulator_ >> 24));
        accumulator_ <<= 8;
        bitCount_ -= 8;
    }
}

void VyrLzwEncoder::flush() {
    while (bitCount_ > 0) {
        // Zeros fill up the last byte; the count then falls below 0 and is set back, so that the
        // next strip starts on a byte boundary.
        out_->push_back(static_cast<uint8_t>(accumulator_ >> 24));
        accumulator_ <<= 8;
        bitCount_ -= 8;
    }
    bitCount_ = 0;
    accumulator_ = 0;
}

int VyrLzwEncoder::compress(const uint8_t *data, int32_t n, std::vector<uint8_t> *out) {
    // An empty input is allowed and yields just Clear and the end code.
    if (!out || n < 0 || (n > 0 && !data)) return 0;
    out_ = out;
    accumulator_ = 0;
    bitCount_ = 0;
    resets_ = 0;
    try {
        // One block holds all three tables and is kept for later strips until the destructor frees
        // it. The 4-byte keys come first, so that each array is aligned.
        if (!block_) {
            constexpr size_t kKeys = sizeof(uint32_t) * kTableFull, kChain = sizeof(int16_t) * kTableFull;
            constexpr size_t kBytes = kKeys + kChain + sizeof(int16_t) * kBuckets;
            block_ = static_cast<uint8_t *>(vyrMalloc(static_cast<int32_t>(kBytes)));
            if (!block_) throw std::bad_alloc();
            keys_ = reinterpret_cast<uint32_t *>(block_);
            chain_ = reinterpret_cast<int16_t *>(block_ + kKeys);
            heads_ = reinterpret_cast<int16_t *>(block_ + kKeys + kChain);
        }
        // Codes take at most 12 bits a byte, plus Clear codes and the end.
        out->reserve(out->size() + static_cast<size_t>(n) * 3 / 2 + 16);
        reset();
        // -1 means no string is pending. For the bytes 65, 65, 65 the codes are Clear, 65, 258 and
        // the end: the first pair is entered as 258 and found again at once.
        int32_t code = -1;
        for (int32_t i = 0; i < n; ++i) {
            const uint8_t byte = data[i];
            if (code < 0) {
                code = byte;
                continue;
            }
            const int32_t found = find(code, byte);
            if (found >= 0) {
                code = found;
                continue;
            }
            writeCode(code);
            enter(code, byte);
            if (nextCode_ == kTableFull) {
                // The pending bits stay: only the table starts afresh.
                writeCode(kClear);
                reset();
                ++resets_;
            }
            code = byte;
        }
        if (code >= 0) writeCode(code);
        writeCode(kEnd);
        flush();
    } catch (const std::bad_alloc &) {
        out_ = nullptr;
        vyrAlertBeep(kAlertOutOfMemory);
        return 0;
    }
    out_ = nullptr;
    return 1;
}

int vyrTiffWrite(VyrFile *file, const char *fileName, const VyrBmpImage &image, const VyrTiffProgress &progress) {
    const int16_t bits = image.bitsPerPixel;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return 0;
    // With a multiple of 32 pixels a row fills whole 4-byte words at every depth accepted: 32
    // pixels of 1 bit are 4 bytes.
    if (image.width <= 0 || image.height <= 0 || image.width % 32 != 0) return 0;
    const int32_t lineBytes = vyrBmpLineBytes(bits, image.width);
    // The row loop and the palette loop index without checks of their own, so both sizes must
    // match exactly before anything is written.
    if (static_cast<int64_t>(image.bits.size()) != int64_t{lineBytes} * image.height) return 0;
    if (static_cast<int64_t>(image.palette.size()) != 4 * int64_t{vyrBmpPaletteEntries(bits)}) return 0;

    TiffWriter w{};
    w.width = image.width;
    w.height = image.height;
    w.bitsPerPixel = bits;
    w.layout = vyrTiffLayout(image.width, image.height, bits);
    const VyrTiffLayout &l = w.layout;
    try {
        w.strip.assign(static_cast<size_t>(l.stripSize), 0);
        w.packed.reserve(static_cast<size_t>(l.stripSize));
        w.strips.reserve(static_cast<size_t>(l.strips));
    } catch (const std::bad_alloc &) {
        vyrAlertBeep(kAlertOutOfMemory);
        return 0;
    }

    VyrFieldWriter out(file);
    w.out = &out;
    // Offsets stored in the TIFF count from its header, while seeks count from the start of the
    // file; base is the difference.
    const int32_t base = out.position();
    const bool several = l.strips > 1;
    const bool palette = bits == 4 || bits == 8;
    const auto c = static_cast<uint32_t>(l.entries);
    const uint32_t variableAt = 30 + 12 * c;
    const auto d = static_cast<uint32_t>(l.dataOffset);

    out.byte(0x49);
    out.byte(0x49);
    out.word(42);
    out.dword(8);
    out.word(static_cast<uint16_t>(c));
    int32_t countEntryAt = 0;  // the value of the byte-count entry, for one strip
    int index = 0;
    auto next = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        // 10 bytes for header and entry count, 12 for each earlier entry, then 8 to pass tag, type
        // and count. With one strip this is entry 8, so 10 + 96 + 8 = 114.
        if (tag == kStripByteCounts) countEntryAt = 10 + 12 * index + 8;
        entry(out, tag, type, count, value);
        ++index;
    };
    next(kNewSubfileType, kLong, 1, 0);
    next(kImageWidth, kLong, 1, static_cast<uint32_t>(image.width));
    next(kImageLength, kLong, 1, static_cast<uint32_t>(image.height));
    // Three shorts do not fit in the value field, so the entry points to the three words written
    // after the resolutions.
    if (bits == 24)
        next(kBitsPerSample, kShort, 3, variableAt);
    else
        next(kBitsPerSample, kShort, 1, static_cast<uint32_t>(bits));
    next(kCompression, kShort, 1, 5);
    next(kPhotometric, kShort, 1, bits == 1 ? 1 : bits == 24 ? 2 : 3);
    // With several strips this is where the offset table starts; with one strip the same number is
    // the strip's own offset, as no tables lie between.
    next(kStripOffsets, kLong, static_cast<uint32_t>(l.strips), d);
    next(kSamplesPerPixel, kShort, 1, bits == 24 ? 3 : 1);
    if (several) next(kRowsPerStrip, kLong, 1, static_cast<uint32_t>(l.rowsPerStrip));
    // The second table follows the first. For a single strip 0 holds the place until its size is
    // known.
    next(kStripByteCounts, kLong, static_cast<uint32_t>(l.strips),
         several ? d + 4 * static_cast<uint32_t>(l.strips) : 0);
    next(kXResolution, kRational, 1, 14 + 12 * c);
    next(kYResolution, kRational, 1, 22 + 12 * c);
    next(kResolutionUnit, kShort, 1, 2);
    if (palette) next(kColorMap, kShort, 3u << bits, variableAt);
    out.dword(0);  // no further directory
    out.dword(static_cast<uint32_t>(image.resolution));
    out.dword(1);
    out.dword(static_cast<uint32_t>(image.resolution));
    out.dword(1);
    if (palette) {
        // 255 becomes 65535, so that readers scaling back to 8 bits get the
        // very colours of the palette.
        const int32_t entries = 1 << bits;
        // The palette keeps blue, green, red and a fourth byte for each entry; the colour map
        // wants all reds, then all greens, then all blues.
        for (int component = 2; component >= 0; --component)  // red, green, blue
            for (int32_t i = 0; i < entries; ++i)
                out.word(static_cast<uint16_t>(image.palette[static_cast<size_t>(4 * i + component)] * 257));
    } else if (bits == 24) {
        out.word(8);
        out.word(8);
        out.word(8);
    }
    // Holds the room of both tables, so that the first strip lands at firstStrip; the true numbers
    // are written over the zeros at the end.
    if (several) out.zeros(8 * l.strips);
    w.nextOffset = l.firstStrip;

    int32_t rowsHeld = 0;
    for (int32_t top = 0; top < image.height && !out.failed(); ++top) {
        // The bitmap's last row in memory is the top of the picture, and TIFF rows run from the
        // top, so rows are read backwards.
        const uint8_t *row =
            image.bits.data() + static_cast<size_t>(image.height - 1 - top) * static_cast<size_t>(lineBytes);
        uint8_t *to = w.strip.data() + static_cast<size_t>(rowsHeld) * static_cast<size_t>(l.bytesPerRow);
        if (bits == 24) {
            // Pixels are blue, green, red in the bitmap and red, green, blue in the file.
            for (int32_t x = 0; x < image.width; ++x) {
                to[3 * x] = row[3 * x + 2];
                to[3 * x + 1] = row[3 * x + 1];
                to[3 * x + 2] = row[3 * x];
            }
        } else {
            std::memcpy(to, row, static_cast<size_t>(l.bytesPerRow));
        }
        ++rowsHeld;
        // Progress runs from 30 up to at most 99 here. A callback that returns 0 stops the write
        // with -1, leaving the file incomplete.
        if (progress && !progress(static_cast<int16_t>(30 + 70 * int64_t{top} / image.height))) return -1;
        if (rowsHeld == l.rowsPerStrip) {
            if (!writeStrip(w, rowsHeld)) return 0;
            rowsHeld = 0;
        }
    }
    // The last strip may hold fewer rows than the others; 100 rows at 66 a strip leave 34.
    if (rowsHeld > 0 && !out.failed() && !writeStrip(w, rowsHeld)) return 0;

    // Kept so that the position is back behind the last strip once the tables are filled in.
    const int32_t end = out.position();
    if (several) {
        out.seek(base + l.dataOffset);
        for (const StripRecord &s : w.strips) out.dword(static_cast<uint32_t>(s.offset));
        for (const StripRecord &s : w.strips) out.dword(static_cast<uint32_t>(s.byteCount));
    } else if (!w.strips.empty()) {
        out.seek(base + countEntryAt);
        out.dword(static_cast<uint32_t>(w.strips[0].byteCount));
    }
    out.seek(end);
    // Failures of earlier writes surface here too: the row loop only stops on them and leaves the
    // alert to this place.
    if (!out.finish()) {
        vyrAlert(kAlertCannotWrite, 0, fileName ? fileName : "");
        return 0;
    }
    return 1;
}

int vyrBmpSaveTiff(VyrVgc *vgc, VyrFile *file, const char *fileName, VyrProgress *progress) {
    VyrBmpImage image;
    if (!vyrBmpReadBack(vgc, &image)) return 0;
    const int r = vyrTiffWrite(file, fileName, image,
                               [progress](int16_t percent) { return vyrProgressSet(progress, percent, ""); });
    // A cancelled write returns -1, which a caller testing for non-zero would take as success, so
    // it becomes 0.
    return r == 1 ? 1 : 0;
}
