#pragma once
// The HP-GL device (device 4): what is drawn on a context becomes a plotter
// file of text commands, with one pen per line width class for greys and one
// per dominant colour. Polylines (with arrow heads), filled rectangles, arcs,
// filled wedges and labels are written; filled paths arrive as rectangles
// of spans, marked text as single characters. The caller maps one device
// unit to one plotter unit (0.025 mm), y growing upwards.
//
// Order of calls: vyrVgcOpen(kVyrDevHpgl), vyrHpglOpen, the mapping,
// vyrHpglBegin, the drawing, vyrVgcClose (which writes the end commands and
// closes the file; after a failed write it shows alert 0x07B40001 naming the
// file, deletes the file and returns 0).
#include <cstdint>

#include "layer/core/vyrarray.h"
#include "layer/core/vyrpath.h"
#include "layer/graphics/vyrvgc.h"

// The context's driver state.
struct VyrHpglState {
    char fileName[kVyrPathMax];  // the output path as given to vyrHpglOpen
    // Set by a filled wedge, cleared by the end of the drawing object: the
    // wedge's own outline is not written. Each context keeps its own.
    int16_t wedge;
};

// The static record; each context works on its own copy, whose second
// device word is its write-error flag.
extern const VyrDriver vyrHpglDriver;

// Attaches the device to a context opened on device 4 and creates the file.
// 1, or 0 with nothing attached: without memory (alert 0x07B40000), or
// silently when the file cannot be created, the path does not fit
// kVyrPathMax bytes or the context has a device already.
int16_t vyrHpglOpen(VyrVgc *vgc, const char *path);
// Writes the initialisation. 1 while no write has failed.
int16_t vyrHpglBegin(VyrVgc *vgc);
