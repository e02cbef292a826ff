#pragma once
// Bitmap files written from an off-screen picture: the picture as the memory
// device reads it back, the standard palettes its full colours are reduced
// to, the run-length packing that preview blocks and PCX share, and the
// writers of the bitmap file, the preview block and PCX.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "layer/core/vyrfile.h"

// A picture of 1, 4, 8 or 24 bits per pixel. Lines are stored from the bottom
// line up, each padded to a multiple of 4 bytes; pixels fill a byte from its
// high bits. The palette has 2^bits entries of blue, green, red, 0 (none for
// 24 bits, whose pixels are blue, green, red bytes).
struct VyrBmpImage {
    int32_t width = 0;  // pels; the writers take multiples of 32 only
    int32_t height = 0;
    int16_t bitsPerPixel = 1;
    int32_t resolution = 0;  // dots per inch
    std::vector<uint8_t> palette;
    std::vector<uint8_t> bits;
};

// Bits per pixel of a bitmap kind: 0 → 1, 1 → 4, 2 → 8, 4 → 24, any other → 1.
int16_t vyrBmpKindBits(int16_t kind);
// Bytes of one stored line: padded to 4 bytes.
int32_t vyrBmpLineBytes(int16_t bitsPerPixel, int32_t width);
// Palette entries for a depth: 2^bits up to 8 bits, 0 for 24.
int32_t vyrBmpPaletteEntries(int16_t bitsPerPixel);

// The palettes full colour is reduced to, as blue, green, red, 0 entries;
// entry 0 is black in each. 1 bit: black, white. 4 bits: black, the eight
// dark colours of the VGA order, light grey, dark grey, the bright colours,
// white. 8 bits: those 16, a 6 × 6 × 6 colour cube in steps of 51, then 24
// greys from 8 to 238. Null for other depths.
const uint8_t *vyrBmpStandardPalette(int16_t bitsPerPixel);

// Nearest entry of a standard palette to a colour 0xRRGGBB (least squared
// distance; the lower index on a tie). Remembers what it has answered.
class VyrColourReducer {
public:
    explicit VyrColourReducer(int16_t bitsPerPixel);
    uint8_t index(uint32_t rgb);

private:
    const uint8_t *palette_;
    int32_t entries_;
    std::vector<uint32_t> keys_;  // open-addressed cache: colour + 1, 0 empty
    std::vector<uint8_t> values_;
    int32_t used_ = 0;
};

// Fills an image of the given size and depth from full-colour lines: `line`
// writes the width colours (0xRRGGBB) of line y, counted from the bottom,
// into its second argument. 1 on success; 0 when the picture is too large
// to hold (out of memory), the image then empty.
int vyrBmpFromRgb(VyrBmpImage *image, int32_t width, int32_t height, int16_t bitsPerPixel, int32_t resolution,
                  const std::function<void(int32_t y, uint32_t *rgb)> &line);

// The image as a PNG file of 8-bit red, green and blue, for programs that
// take pictures as PNG only; its pixels are stored, not compressed. Empty
// when the memory for it cannot be had.
std::string vyrBmpPng(const VyrBmpImage &image);

// Packs one line: runs of equal bytes of at most 63 that never reach past
// the line's end; a run of 2 to 63, or a single byte of 0xC0 or above,
// becomes 0xC0 | length and the value, any other single byte stays. `out`
// holds at least 2n bytes. Returns the packed length.
int32_t vyrBmpPackLine(const uint8_t *line, int32_t n, uint8_t *out);

// Writes fields in little-endian order to an open file, through a buffer.
// The first failed write or seek stops all further output; finish tells
// whether everything reached the file.
class VyrFieldWriter {
public:
    explicit VyrFieldWriter(VyrFile *file);
    VyrFieldWriter(const VyrFieldWriter &) = delete;
    VyrFieldWriter &operator=(const VyrFieldWriter &) = delete;

    void byte(uint8_t value);
    void word(uint16_t value);
    void dword(uint32_t value);
    void bytes(const uint8_t *data, int32_t count);
    void zeros(int32_t count);
    // Position in the file (what has been written counts); -1 after a failure.
    int32_t position();
    // Moves to a position of the file; what is buffered goes out first.
    void seek(int32_t position);
    // Sends the buffer and the stream's own buffer to the file; 1 when every
    // write and seek so far succeeded.
    int finish();
    bool failed() const { return failed_; }

private:
    void drain();
    VyrFile *file_;
    std::vector<uint8_t> buffer_;
    bool failed_ = false;
};

// Writers of a picture to an open file at its position. Each returns 1, or
// 0 after a failed write, having shown alert 0x07B40001 with the file name.
// Pictures whose width is not a multiple of 32, or whose lines or palette
// do not match their size, are refused (0, no alert).
//
// The bitmap file: the 78-byte header, the palette, the lines.
int vyrBmpWriteFile(VyrFile *file, const char *fileName, const VyrBmpImage &image);
// The preview block of drawing files: its length, the 16-byte header, the
// palette, the lines from the top down, packed. 1, 4 and 8 bits only.
int vyrBmpWriteBlock(VyrFile *file, const char *fileName, const VyrBmpImage &image);
// PCX of 1 or 8 bits per pixel; other depths are refused (0, no alert).
int vyrBmpWritePcx(VyrFile *file, const char *fileName, const VyrBmpImage &image);
