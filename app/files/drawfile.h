#pragma once
// Drawing files and style sheets: a tagged-chunk file of a preview, the
// window's place, a description, the page, the picture as a GEM metafile and,
// for a chart drawing, its chart-definition record. Style sheets differ from
// drawings by their extension alone. Plain GEM files, with a chart record
// appended or not, open as drawings too. The commands are declared in
// drawfile_services.h; this header adds what tests and the file dialog use.
#include <cstdint>

#include "app/files/drawfile_services.h"
#include "app/shell/filerequest.h"
#include "layer/core/vyrchunk.h"
#include "layer/core/vyrfile.h"

struct DrawingDoc;

enum : uint16_t {
    kChunkPreview = 1,
    kChunkWindow = 2,
    kChunkDescription = 3,
    kChunkPage = 4,
    kChunkPicture = 5,
    kChunkChart = 6,
};
// The bytes that end the page chunk, kept for other writers of the format.
constexpr int32_t kPageChunkReserved = 30;

// The file dialog Save As and Save as style sheet ask; none: they save nothing.
void setDrawingFileDialog(FileDialogFn dialog);

// 1 for a name whose extension is GEM (in any case).
int hasGemExtension(const char *path);

// Opens a drawing file for reading its chunks through the filter; 0 after
// the alert when it cannot be opened or is no drawing file (the file may
// then be open: the caller closes it).
int openDrawingChunks(const char *path, VyrFile *file, VyrChunkFile *chunks, VyrChunkFilter filter);

// Chunk filters of the readers.
int16_t isPreviewChunk(uint16_t id);
int16_t drawingChunkKnown(uint16_t id);
int16_t isPictureChunk(uint16_t id);
// File-dialog filters: drawings, and style sheets.
int16_t filterZgfFile(const char *name, int16_t filterIndex);
int16_t filterKtlFile(const char *name, int16_t filterIndex);

// A plain GEM file, and the chart record appended to it, into a new drawing.
int readGemDrawingFile(DrawingDoc *doc, const char *path);
// Writes the whole drawing file to an open file; 1, 0 when anything failed,
// -1 when the user cancelled writing the picture.
int writeDrawingFile(DrawingDoc *doc, VyrFile *file, const char *path);
