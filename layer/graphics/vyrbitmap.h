#pragma once
// The memory bitmap device (device 8): the layer draws into an off-screen
// bitmap through the shared presentation-space drawing code, then one writer
// saves the bitmap (bitmap file, preview block, PCX, TIFF) and closes the
// device. Use: vyrVgcOpen(8, ...), set the scales, offsets and deviceHeight,
// vyrBmpOpen, draw, one writer, vyrVgcClose.
//
// The bitmap is painted in full colour and reduced to the 2-, 16- or
// 256-colour standard palette of its depth when it is read back.
#include <cstdint>

#include "layer/core/vyrfile.h"
#include "layer/core/vyrrect.h"
#include "layer/graphics/vyrbmpwrite.h"
#include "layer/graphics/vyrvgc.h"

// The driver record of devices drawn through a memory presentation space
// (the bitmap and the metafile device): maxLineWidth 1, wide lines drawn by
// the device, and the slots clipPath, fillPath, strokePath, polyline,
// polygon, box and drawText over the shared drawing code. No clipping to the
// context's clip. Each context works on its own copy of it.
extern const VyrDriver vyrMemoryDriver;

// Makes the memory device for a bitmap of rect's w × h pels (w rounded up
// to a multiple of 32) of the kind's depth (0: 1 bit, 1: 4, 2: 8, 4: 24,
// any other: 1), cleared white, at a resolution in dots per inch. 1, or 0
// after alert 0x07B40000 (no memory) or 0x07B4000B (no bitmap); the context
// then has no device.
int vyrBmpOpen(VyrVgc *vgc, const VyrRect *rect, int16_t kind, int32_t resolution);

// The writers: each reads the bitmap back, releases it and the device, and
// writes at the open file's position. 1, or 0 after an alert (0x07B40001
// with the file name for a failed write). A context is written once.
//
// The bitmap file; with the clipboard flag the bitmap goes to the clipboard
// as a PNG image instead (the file is not used), for the clipboard's owner
// rendering its offer: 0 after alert 0x07B4000B when it cannot be put there.
int vyrBmpSave(VyrVgc *vgc, VyrFile *file, const char *fileName, int16_t clipboard);
// The preview block of drawing files (1, 4 or 8 bits per pixel).
int vyrBmpSaveBlock(VyrVgc *vgc, VyrFile *file, const char *fileName);
// PCX; 4 and 24 bits per pixel give 0 without a message.
int vyrBmpSavePcx(VyrVgc *vgc, VyrFile *file, const char *fileName);

// What every writer does first: the picture as reduced to its depth's
// palette, then the bitmap and the device released. 1, or 0 after alert
// 0x07B4000B (no bitmap open) or 0x07B40000 (no memory for the picture).
int vyrBmpReadBack(VyrVgc *vgc, VyrBmpImage *image);
