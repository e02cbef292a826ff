#pragma once
// GEM metafiles read into drawing objects: the picture chunk of drawing
// files, plain GEM files opened as drawings and GEM pictures inserted.
#include <cstdint>

#include "layer/core/vyrfile.h"

struct VyrWindow;

constexpr int32_t kGemImportNoMemory = 0;
constexpr int32_t kGemImportReadError = -1;
constexpr int32_t kGemImportCancelled = -2;

// Reads the metafile at the file's position into the window's drawing, with
// the drawing's current attributes set from the records as they come. The
// picture is centred on (-centreX, -centreY); fitAndGroup fits it to the page
// and gathers its objects into one group; ownText keeps texts as they are
// (otherwise they are converted from the GEM character set). A file name
// shows progress for large files. Nothing is read at or beyond the file
// position `limit` (-1: the end of the file). Returns the number of 16-bit
// words read (> 0), or one of the codes above; objects made before a
// failure stay.
int32_t importGemMetafile(VyrWindow *window, VyrFile *file, const char *fileName, int16_t centreX, int16_t centreY,
                          int16_t fitAndGroup, int16_t ownText, int32_t limit = -1);
