#pragma once
// OS/2 metafiles read into drawing objects: pictures inserted or dropped on
// a drawing window, and the system metafile pasted from the clipboard. The
// structured fields give the coordinate system, colours and typefaces; the
// drawing orders of their graphics data give the shapes (metorders.cpp).
#include <cstdint>

#include "layer/core/vyrfile.h"

struct VyrWindow;

constexpr int kMetImportNoMemory = 0;
constexpr int kMetImportRead = 1;
constexpr int kMetImportReadError = -1;
constexpr int kMetImportCancelled = -2;

// Reads the metafile from the file's position into the window's drawing;
// every object made belongs to one group. Every mapped point is moved by
// (-centreX, -centreY). A file name shows progress for large files. Results
// as above; objects made before a failure stay, and the drawing's current
// attributes are left as the orders set them (the caller resets them).
int importMetafile(VyrWindow *window, VyrFile *file, const char *fileName, int16_t centreX, int16_t centreY);
