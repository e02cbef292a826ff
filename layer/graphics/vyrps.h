#pragma once
// The PostScript and EPS device (device 3): one page of PostScript text whose
// lines call the procedures of the prolog file "ZELKPS.INI", optionally an
// EPS file with a TIFF preview in front. Fonts go by PostScript names from
// the font map "PSFMAP.TXT" or from the system's Type 1 font files, which
// can be embedded.
//
// Use: vyrVgcOpen(3, ...), vyrPsOpen, set landscape, offsets and the device
// extent, define every font (vyrVgcDefineFont), vyrPsBegin, draw,
// vyrVgcClose. A failed write stops all further output; the close reports it
// once (alert 0x07B40001) and deletes the file.
#include <cstdint>

#include "layer/core/vyrarray.h"
#include "layer/core/vyrfile.h"
#include "layer/core/vyrmem.h"
#include "layer/core/vyrrect.h"
#include "layer/graphics/vyrmarker.h"
#include "layer/graphics/vyrvgc.h"

constexpr int kVyrPsNameMax = 32;  // 31 characters and the terminator
// Symbol procedures one output defines at most; further kinds are drawn as
// their shapes.
constexpr int kVyrPsMarkerProcs = 64;
constexpr int kVyrPsBufferSize = 32768;

// The static record. Each output works on its own copy of it, which holds
// the output file and, in deviceWord2, the write-error flag (0 none, 1 a
// failed write, 2 a failure already reported).
extern VyrDriver vyrPsDriver;

struct VyrPsUsedFont {
    int16_t font;  // index in the layer's font list
    char pmName[kVyrPsNameMax];          // the face name, blanks as "-"
    char postScriptName[kVyrPsNameMax];
    int16_t resident;
};

// The context's private record.
struct VyrPsState {
    char title[256];        // the output file's name
    int32_t postScriptStart;  // offset of the PostScript text after a preview
    int16_t hasPreview;
    int16_t encapsulated;
    int16_t copies;
    int16_t embedFonts;
    VyrArray usedFonts;     // VyrPsUsedFont, newest first
    int16_t lineStyle;      // 0..6
    int16_t lineWidth;      // device units
    VyrRgb lineColour;
    int16_t startEnd, endEnd;
    VyrRgb fillColour;
    VyrRgb textColour;
    int16_t fontSize;   // points
    int16_t textAngle;  // tenths of a degree
    int16_t begun;      // the fonts are numbered: no more can be defined
    // Where the last dashed polyline ended and how far along its line its
    // dashes were: a piece that goes on from there goes on with its dashes.
    VyrPoint dashEnd;
    int16_t dashStyle, dashWidth;
    VyrRgb dashColour;
    double dashDone;  // points
    // Filled symbols are procedures written at their first use, one per
    // type, size and turn; the colour they fill with is set when it changes.
    struct MarkerProc {
        int16_t type, size, landscape;
    } markerProcs[kVyrPsMarkerProcs];
    int16_t markerProcCount;
    int16_t markerColourSet;  // the page's current colour is markerColour
    VyrRgb markerColour;
    // The other symbols (outlines, open and line symbols) are procedures of
    // their shapes' drawing with its colours, one per look, written at first
    // use; number 0: a look drawn as its shapes.
    VyrMarkerLook shapeLooks[kVyrPsMarkerProcs];
    int16_t shapeNumbers[kVyrPsMarkerProcs];
    int16_t shapeStrokes[kVyrPsMarkerProcs];  // 1: the procedure strokes lines
    int16_t shapeLookCount, shapeProcCount, lastShapeLook;
    // Lines not yet handed to the file: a picture is millions of short lines.
    int32_t pending;
    char buffer[kVyrPsBufferSize];
};

// Creates the output file; with a preview file, the EPS header and the
// preview's bytes come first. 1, or 0 after alert 0x07B40000 (no memory) or
// 0x07B40001 with the file name (also for a name longer than 255
// characters), nothing kept.
int vyrPsOpen(VyrVgc *vgc, const char *fileName, int16_t encapsulated, int16_t copies, const char *previewFile,
              int16_t embedFonts);
// Header comments, prolog, fonts and their encodings. box: the drawing's
// bounding box in device units, or null. 1, or 0 when the prolog is missing
// (alert 0x07B40005) or a write failed; the caller then closes the context,
// which deletes the file.
int vyrPsBegin(VyrVgc *vgc, const VyrBox *box);

// The folder the prolog is read from: the program's own directory until set.
void vyrPsSetStartDirectory(const char *directory);

// The system's Type 1 font files, named by their full names (blanks as "-"),
// newest first. Built at the layer's start and freed at its end, with the
// font map.
struct VyrPsFontFile {
    char fullName[kVyrPsNameMax];
    char postScriptName[kVyrPsNameMax];
    char *path;  // the layer's heap
};
// vyrFontListInit and vyrFontListFree: vyrvgc.h.
VyrArray *vyrPsFontFiles();
// Reads the names of one font file into the front of the list; 1, 0 when it
// cannot be read or names no full name, -1 out of memory (alert 0x07B40000).
int vyrFontListAddFile(const char *path);
// The names in the first bytes of a Type 1 font: 1 with both filled in, or 0
// without a full name. Names keep to characters PostScript reads as a name.
int vyrPsFontHeader(const uint8_t *bytes, int32_t size, char fullName[kVyrPsNameMax],
                    char postScriptName[kVyrPsNameMax]);

// The font map, read from "PSFMAP.TXT" in the current directory on first use.
struct VyrPsFontMapEntry {
    char pmName[kVyrPsNameMax];
    char postScriptName[kVyrPsNameMax];
    int16_t resident;
};
// Replaces the map with the lines of a file; the number of entries, or -1
// when it cannot be opened.
int32_t vyrFontMapRead(const char *path);
int32_t vyrFontMapCount();
// The PostScript name of a face name (blanks as "-"): from the map, else
// from the font files (not resident), else the name itself (resident).
void vyrPsFontLookup(const char *pmName, char postScriptName[kVyrPsNameMax], int16_t *resident);

// Writes a font file for embedding: segmented files with their binary parts
// as hexadecimal lines, any other file as it is. 1; 0 after alert 0x07B40010
// (cannot be opened) or 0x07B40011 (cannot be read, or malformed) with the
// font file's name; -1 after a failed write (no alert).
int vyrPsCopyFont(VyrFile *out, const char *fontPath);
