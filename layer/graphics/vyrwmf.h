#pragma once
// The Windows metafile device (device 5): what is drawn on a context becomes
// a 16-bit Windows metafile, behind a placeable-metafile header (kind 0) or
// inside a clipboard file (kind 1). The context keeps its one-to-one
// mapping, so the file's coordinates are world units with y downwards.
//
// Order of calls: vyrVgcOpen(kVyrDevWmf), vyrWmfOpen, vyrWmfBegin, the
// drawing, vyrWmfClose, vyrVgcClose. After a failed write vyrWmfClose shows
// alert 0x07B40001 naming the file and returns 0; the caller deletes it.
//
// The driver keeps one pen, one brush and one font as GDI objects and makes
// a new one only when the attributes it stands for changed; it draws arrow
// heads itself. Dashed lines wider than 12 units and gradients are broken
// down by the layer.
#include <cstdint>

#include "layer/graphics/vyrvgc.h"

constexpr int16_t kVyrWmfPlaceable = 0;
constexpr int16_t kVyrWmfClipboard = 1;

// Parameter words of the longest record the driver writes: a poly-polygon
// of a flattened path of kVyrMaxPoints points, each point a run of its own
// at most.
constexpr int32_t kVyrWmfMaxParams = 1 + 3 * kVyrMaxPoints;

// The context's driver state, in field order.
struct VyrWmfState {
    // The metafile header's values.
    int16_t type, headerSize, version;
    int32_t fileSize;  // words, the header's 9 included
    int16_t objectCount;
    int32_t largestRecord;  // words
    int16_t parameterCount;
    // The record being built.
    int32_t recordSize;
    uint16_t function;
    int32_t recordParams;
    int16_t kind;
    uint16_t *params;  // kVyrWmfMaxParams words
    // What the current brush (object 3) stands for.
    uint32_t brushColour;
    int16_t brushStyle, brushHatch, brushChanged;
    // What the current pen (object 4) stands for.
    uint32_t penColour;
    int16_t penWidth, penStyle, penStart, penFinish, penChanged;
    int16_t penSelected;  // 1, 4, or 0 for none
    // What the current font (object 5) stands for.
    uint8_t fontBytes[8];  // italic, underline, strike-out, character set, precisions, quality, pitch and family
    uint32_t textColour;
    int16_t fontHeight, fontIndex, escapement, styleBits, fontChanged, textColourChanged;
};

// The static record; each context works on its own copy, whose outFile is
// the output file and whose second device word is its write-error flag.
extern const VyrDriver vyrWmfDriver;

// Attaches the device to a context opened on device 5 and creates the file.
// 1, or 0 with nothing attached or left open: no memory (alert 0x07B40000),
// the file cannot be created (alert 0x07B40002 naming it), or the context
// has a device already.
int16_t vyrWmfOpen(VyrVgc *vgc, const char *path, int16_t kind);
// Writes the prefix of the kind, the metafile header, the mapping of the
// picture rectangle (world units) and the standing objects. 1, or 0 once a
// write has failed.
int16_t vyrWmfBegin(VyrVgc *vgc, int16_t x, int16_t y, int16_t w, int16_t h);
// Ends the metafile, completes the header, closes the file and detaches the
// device from the context. 1 when the whole file was written.
int16_t vyrWmfClose(VyrVgc *vgc, const char *path);
