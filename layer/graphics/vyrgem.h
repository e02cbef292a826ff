#pragma once
// GEM metafile output (VDI metafile version 1.01) for device 1. Every value
// is a little-endian 16-bit word: a 24-word header, records of opcode, point
// count, integer count, sub-function, points and integers, and the end word
// 0xFFFF. Mode 0 is the program's own dialect, with private escape records
// from which drawings are rebuilt; modes 1 to 4 are export variants for
// other programs.
#include <cstdint>

#include "layer/core/vyrarray.h"
#include "layer/core/vyrfile.h"
#include "layer/core/vyrrect.h"
#include "layer/graphics/vyrvgc.h"

constexpr int16_t kVyrGemModeCount = 5;
constexpr int kVyrGemHeaderWords = 24;
constexpr int kVyrGemTextMax = 1021;     // characters of one text record
constexpr int kVyrGemFaceNameMax = 31;  // characters of one font definition

// What a symbol's attribute records are made from.
struct VyrGemMarkerLook {
    VyrFillAttr fill;
    VyrLineAttr line;
    int16_t mix, deviceLineWidth, markerType, markerSize;
};

// The context's driver state; every cache counts only while its group's
// valid flag is set.
struct VyrGemState {
    int16_t nextFont;        // fonts defined so far
    VyrArray definedFonts;   // int16 font indices in the order of definition
    int16_t mix;             // last writing mode written
    int16_t fillColourIndex;
    int16_t lineInterior;    // fill interior written by the last line group
    uint8_t fillRgb[3];
    int16_t interior, style;
    int16_t fillValid;
    uint8_t lineRgb[3];
    int16_t lineColourIndex;
    int16_t lineStartEnd, lineEndEnd;
    int16_t lineType, lineWidth;
    int16_t lineValid;
    uint8_t textRgb[3];
    int16_t textColourIndex;
    int16_t font, size, styleBits;
    int16_t reserved1, reserved2;
    int16_t angle;
    int16_t textValid;
    int16_t markerType, markerSize;
    int16_t markerValid;
    uint32_t records;  // records written so far
    // Set while the last symbol found its attributes written as they stand
    // and nothing else has stated attributes since: a symbol of the same
    // look writes no attribute record, and need not ask every group.
    int16_t markerSteady;
    VyrGemMarkerLook markerLook;
    // The records on their way to the file: a picture is mostly records of
    // a few words, handed over a block at a time.
    VyrFileBlock out;
};

// The static record; each output works on its own copy of it.
extern const VyrDriver vyrGemDriver;

// Attaches a private copy of the driver record (the mode in device word 1,
// the error flag in device word 2, the caller's file in outFile) and a fresh
// state to a context from vyrVgcOpen(kVyrDevGem, ...). The file stays the
// caller's to close. 0 when memory runs out, the mode is not 0-4 or the
// context already has a device: nothing is attached then. The caller sets
// the context's metaMode to the same mode.
int vyrGemOpen(VyrVgc *vgc, const VyrFile *file, int16_t mode);

// Writes the header (extents and window as passed, pageSize width and height
// in tenths of a millimetre), resets the context's line, fill and text to the
// defaults and writes their records, both handed to the file before it
// returns. 0 when a header word could not be written or an earlier write had
// failed. The picture's records after it reach the file a block at a time,
// the rest when the output closes.
int vyrGemBegin(VyrVgc *vgc, const VyrBox *extents, const int16_t pageSize[2], const VyrBox *window);

// Texts of exported GEM files (modes other than 0) are in the GEM character
// set where it has the character: the form a GEM reader converts back. The
// rest of the 256 codes take the codes that leaves free, and the file says so
// in a private escape (99, first integer kVyrGemOwnCharset): a reader that
// sees it turns every code back with vyrGemCharFromFile.
constexpr int16_t kVyrGemOwnCharset = 121;
uint8_t vyrGemCharToFile(uint8_t c);
uint8_t vyrGemCharFromFile(uint8_t c);

// Hands the records held so far to the file, for a caller that looks at the
// file before the output ends. 1 while no write has failed.
int vyrGemFlush(VyrVgc *vgc);

// Writes the end word unless a write failed, then releases the driver copy
// and the state; the context is left without a device and may be closed.
// 1 when every write of the whole output succeeded; on 0 the caller reports
// the failure and deletes the file.
int vyrGemClose(VyrVgc *vgc);
