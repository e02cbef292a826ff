#pragma once
// TIFF output of a memory bitmap: a little-endian file with one image
// directory and LZW-compressed strips of about 8000 bytes.
#include <cstdint>
#include <functional>
#include <vector>

#include "layer/core/vyrfile.h"
#include "layer/graphics/vyrbmpwrite.h"

struct VyrVgc;
struct VyrProgress;  // the layer's progress form

// Where everything goes in the file, from the picture's size and depth.
struct VyrTiffLayout {
    int32_t bytesPerRow;   // (bits × width + 7) / 8
    int32_t imageSize;     // bytes per row rounded up to 4, times the height
    int32_t rowsPerStrip;
    int32_t stripSize;     // rows per strip × bytes per row
    int32_t strips;
    int16_t entries;       // directory entries
    int32_t dataOffset;    // right after the resolutions and the colour map
    int32_t firstStrip;    // after the strip table when there are several strips
};
VyrTiffLayout vyrTiffLayout(int32_t width, int32_t height, int16_t bitsPerPixel);

// LZW as TIFF reads it: 256 Clear, 257 End of information, new strings from
// 258, codes of 9 to 12 bits packed from the most significant bit. Every
// strip starts with Clear and ends with End of information; a full table is
// cleared before a code would need 13 bits.
class VyrLzwEncoder {
public:
    VyrLzwEncoder();
    ~VyrLzwEncoder();
    VyrLzwEncoder(const VyrLzwEncoder &) = delete;
    VyrLzwEncoder &operator=(const VyrLzwEncoder &) = delete;
    // Appends one compressed strip to out; 0 when memory runs out (alert
    // 0x07B40000 shown).
    int compress(const uint8_t *data, int32_t n, std::vector<uint8_t> *out);
    // Strings entered since the last Clear of the previous compress, and
    // the number of times the table filled up and was cleared in it.
    int32_t strings() const { return nextCode_ - 258; }
    int32_t resets() const { return resets_; }

private:
    void reset();
    // The code of string `prefix` followed by `byte`, or -1.
    int32_t find(int32_t prefix, uint8_t byte) const;
    void enter(int32_t prefix, uint8_t byte);
    void writeCode(int32_t code);
    void flush();

    // A string is its prefix's code and its last byte, so a lookup compares
    // one number, never bytes. Entries by code: the key (prefix << 8 | byte)
    // and the next code of its bucket's chain; -1 ends a chain.
    // One block from the layer's allocator holds the three tables.
    uint8_t *block_ = nullptr;
    uint32_t *keys_ = nullptr;
    int16_t *chain_ = nullptr;
    int16_t *heads_ = nullptr;  // 4096 buckets by a hash of the key
    int32_t nextCode_ = 258;
    int32_t codeWidth_ = 9;
    uint32_t accumulator_ = 0;
    int32_t bitCount_ = 0;
    int32_t resets_ = 0;
    std::vector<uint8_t> *out_ = nullptr;
};

// Progress of the writer in percent (30 to 100); 0 from it cancels.
using VyrTiffProgress = std::function<int(int16_t percent)>;

// Writes a picture of 1, 4, 8 or 24 bits per pixel as TIFF at the file's
// position (offsets counted from there). 1 written; 0 failed, after alert
// 0x07B40001 with the file name (or 0x07B40000 when memory ran out); -1
// cancelled through the progress, without an alert. A picture of another
// shape is refused with 0 and no alert.
int vyrTiffWrite(VyrFile *file, const char *fileName, const VyrBmpImage &image, const VyrTiffProgress &progress);

// Writes the context's bitmap as TIFF, carrying the progress form on from
// 30 to 100 percent, and closes the device. 1, or 0 on failure or cancel.
int vyrBmpSaveTiff(VyrVgc *vgc, VyrFile *file, const char *fileName, VyrProgress *progress);
