#pragma once
// The program-wide palette of 256 colours and its file ("ZELK.PAL", or any
// file with the extension PAL): three big-endian identification words, then
// 256 entries of red, green, blue and a fourth byte carried along.
#include <cstdint>

#include "app/shell/filerequest.h"
#include "layer/graphics/vyrvgc.h"

constexpr int kPaletteSize = 256;
constexpr int32_t kPaletteFileSize = 12 + 4 * kPaletteSize;
extern VyrRgb4 colourPalette[kPaletteSize];

void buildDefaultPalette();
// At start-up: the user's copy in the configuration folder, else the one
// shipped in the program directory, else the defaults. A file that fails to
// read leaves the defaults whole.
void loadPalette();
// 1 with all 256 entries replaced, or 0 with the palette unchanged.
int loadPaletteFile(const char *path);
// Written beside the target and renamed over it: 1, or 0 with no file
// left behind and any old file of that name untouched.
int savePaletteFile(const char *path);
// The user's copy ("ZELK.PAL" in the configuration folder), written when the
// colour dialog has changed the palette.
int saveUserPalette();
// The colour dialog's load and save buttons: the file dialog, then the file.
int loadPaletteFromFile();
int savePaletteToFile();
// The file dialog those buttons ask: the shell's, handed over at start-up.
// Without it nothing is chosen.
void setPaletteFileDialog(FileDialogFn dialog);
