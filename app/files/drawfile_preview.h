#pragma once
// What the file dialog and the REXX functions ask of drawing files: the
// stored preview of a drawing file, and the Save and Print commands of
// drawings (drawfile_services.h; stand-ins until the drawing files arrive).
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

#include "app/files/drawfile_services.h"
