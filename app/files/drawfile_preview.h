#pragma once
// What the file dialog and the REXX functions ask of drawing files: the
// stored preview of a drawing file, and the Save and Print commands of
// drawings (stand-ins until the drawing subsystem arrives).
#include <cstdint>

#include "layer/core/vyralert.h"

struct DrawingDoc;

constexpr uint32_t kDrawingFileMagic = 0x21157007;

// The preview block of chunk 1 of a drawing file: its 16-byte header, the
// palette and the packed lines, as the bitmap drawing of the graphics layer
// takes them. 1 when the file was read: *block then holds a new block (free
// it with vyrFree) of *size bytes, or is left unchanged when the file has
// none. 0 for a file with the extension GEM (no alert), and 0 after an alert
// naming the path when the file cannot be opened or read or is not a
// drawing file.
int readDrawingPreview(const char *path, uint8_t **block, int32_t *size);

// Stand-ins: the drawing subsystem brings the real commands. Each does
// nothing and answers 0 (nothing saved, nothing printed).
int saveDrawingCmd(DrawingDoc *drawing, const char *fileName, int16_t askForName, int16_t styleSheet);
int printDrawingCmd(DrawingDoc *drawing, int16_t withoutDialog);
