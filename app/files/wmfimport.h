#pragma once
// Windows metafiles (with or without the placeable header) read into
// drawing objects: pictures inserted or dropped on a drawing window, and a
// metafile pasted from the clipboard.
#include <cstdint>

#include "layer/core/vyrfile.h"

struct VyrWindow;

constexpr int kWmfImportNoMemory = 0;
constexpr int kWmfImportRead = 1;
constexpr int kWmfImportReadError = -1;
constexpr int kWmfImportCancelled = -2;

// Reads the metafile from the file's position into the window's drawing,
// all its objects in one group, the picture's window centred on the page's
// centre. A file name shows progress for large files. Results as above;
// objects made before a failure stay, and the drawing's current attributes
// are left as the records set them (the caller resets them).
int importWindowsMetafile(VyrWindow *window, VyrFile *file, const char *fileName);
