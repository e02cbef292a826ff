#pragma once
// The OS/2 metafile device (device 7): the layer draws through the memory
// device's slots, which here record drawing orders instead of painting, and
// at the end the recording is saved as an OS/2 metafile (a document of
// structured fields: a colour table, the fonts, and graphics data of
// drawing orders) or put on the clipboard.
//
// Use: vyrVgcOpen(7, ...), set scaleX and scaleY to twips per world unit
// (1440 / 1524), numX and numY to match and unitsPerCm to twips per
// centimetre, vyrMetOpen, draw, vyrMetClose, vyrVgcClose. Device units are
// twips, y upwards.
//
// Lines up to 12 twips wide are recorded as lines of that geometric width,
// wider ones as paths whose outline is filled; everything else the memory
// device cannot draw is broken down by the layer.
#include <cstdint>

#include "layer/core/vyrarray.h"
#include "layer/core/vyrrect.h"
#include "layer/graphics/vyrscreen.h"
#include "layer/graphics/vyrvgc.h"

// Makes the device for a picture of rect's w × h twips (its x and y are not
// used: the picture's frame starts at 0, 0). The context's deviceHeight and
// deviceWidth become the picture's unless the caller set them. 1, or 0 after
// alert 0x07B40000 (no memory), or without one when the context has another
// device.
int vyrMetOpen(VyrVgc *vgc, const VyrRect *rect);

// Saves what was recorded to the file (which it replaces) or, with the
// clipboard flag, puts it on the clipboard, then releases the device. 1, or
// 0 after an alert: nothing was drawn or the system's clipboard refused it
// (0x07B4000B), memory ran out (0x07B40000) or the file could not be
// written (0x07B40001 naming it; the caller deletes it). Without a file name
// and the flag the recording is dropped; the result is then 1.
int vyrMetClose(VyrVgc *vgc, const char *fileName, int16_t clipboard);

// ---- Shared by the device's files.

// Colour indices of the table: 7 and 8 are white and black for every
// reader, the file's own colours start at 16.
constexpr int16_t kVyrMetWhite = 7;
constexpr int16_t kVyrMetBlack = 8;
constexpr int16_t kVyrMetFirstColour = 16;

// A graphics data field holds one segment of at most this many order bytes,
// so that a field never outgrows its 16-bit length.
constexpr int32_t kVyrMetSegmentMax = 32767 - 8 - 16;

// The metafile device context: the orders recorded and what they refer to.
struct VyrMetDc {
    uint8_t *orders;  // the orders of every segment, one after the other
    int32_t size, capacity;
    VyrArray segments;        // int32: where each segment's orders start
    uint8_t colours[256][3];  // red, green, blue of the table's entries
    int16_t nextColour;       // the table's first free index
    int16_t noMemory;         // an order could not be kept: the recording is incomplete
    int16_t drawn;            // something was drawn
    // The attributes in force in the current segment; valid 0: none set yet.
    int16_t colourValid;
    uint32_t colour;  // 0xRRGGBB
    int16_t lineValid, lineType, lineEnd, lineWidth;
    int16_t charValid, charSet;
    int32_t cell;  // 16.16 fixed twips
    int16_t directionX, directionY;
};

// The context's private record.
struct VyrMetState {
    VyrGpiState gpi;  // first: logical font ids and points-to-pels
    VyrMetDc dc;
    int16_t width, height;  // the picture in twips
    VyrDriver driver;       // this context's own copy of the memory driver
};

// Writes the whole metafile at the file's position. 1, or 0 when a write failed.
int vyrMetWrite(const VyrMetState *state, VyrFile *file);
