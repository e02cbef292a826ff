#pragma once
// The Illustrator EPS device (device 6): what is drawn on a context becomes
// an encapsulated PostScript file in the text conventions of Illustrator
// documents, one short operator line per path element, colour, line style
// and text run, in points. Paths, polygons, polylines, boxes and text runs
// are written; everything else reaches the device in those forms.
//
// Order of calls: vyrVgcOpen(kVyrDevIllustrator), vyrAiOpen, vyrAiBegin, the
// drawing, vyrVgcClose (which writes the trailer and closes the file; after a
// failed write it shows alert 0x07B40001 naming the file, deletes the file
// and returns 0).
#include <cstdint>

#include "layer/core/vyrarray.h"
#include "layer/core/vyrrect.h"
#include "layer/core/vyrpath.h"
#include "layer/graphics/vyrvgc.h"

// The context's driver state, in field order.
struct VyrAiState {
    char fileName[kVyrPathMax];   // the output path as given to vyrAiOpen
    int16_t dashIndex;            // line type - 1, 0 to 6
    int16_t lineWidth;            // device units (tenths of a point)
    int16_t startEnd, finishEnd;  // 0 plain, 1 arrow head, 2 round
    int16_t variant;              // 0: plain paths and counted texts; else compound paths
};

// The static record; each context works on its own copy, whose second
// device word is its write-error flag.
extern const VyrDriver vyrAiDriver;

// Attaches the device to a context opened on device 6 and creates the file.
// 1, or 0 with nothing attached: without memory (alert 0x07B40000), or
// silently when the file cannot be created, the path does not fit
// kVyrPathMax bytes or the context has a device already.
int16_t vyrAiOpen(VyrVgc *vgc, const char *path, int16_t variant);
// Writes the header; box holds device coordinates. 1 while no write has failed.
int16_t vyrAiBegin(VyrVgc *vgc, const VyrBox *box, int32_t unused, const char *title);
