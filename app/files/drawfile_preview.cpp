#include "app/files/drawfile_preview.h"

#include <cstring>

#include "layer/core/vyrarray.h"
#include "layer/core/vyrchunk.h"
#include "layer/core/vyrfile.h"
#include "layer/core/vyrmem.h"
#include "layer/core/vyrpath.h"
#include "resources/zelk_ids.h"

namespace {

constexpr uint16_t kChunkPreview = 1;
constexpr int32_t kPreviewHeaderSize = 16;

int16_t isPreviewChunk(uint16_t id) { return id == kChunkPreview ? 1 : 0; }

bool isGem(const char *path) {
    char ext[kVyrPathMax];
    vyrPathGetExt(path, ext);
    return (ext[0] == 'G' || ext[0] == 'g') && (ext[1] == 'E' || ext[1] == 'e') && (ext[2] == 'M' || ext[2] == 'm') &&
           ext[3] == '\0';
}

struct OpenFile {
    VyrFile file{};
    ~OpenFile() { vyrFileClose(&file); }
};

}  // namespace

int readDrawingPreview(const char *path, uint8_t **block, int32_t *size) {
    if (!path || !block || !size) return 0;
    if (isGem(path)) return 0;
    OpenFile f;
    if (!vyrFileOpen(&f.file, path, 'r')) {
        vyrAlert(kAlertCannotOpenFile, 1, path);
        return 0;
    }
    VyrChunkFile chunks;
    chunks.file = &f.file;
    chunks.reading = 1;
    chunks.filter = isPreviewChunk;
    if (!vyrChunkMagic(&chunks, kDrawingFileMagic)) {
        vyrAlert(kAlertNotADrawingFile, 1, path);
        return 0;
    }
    uint16_t id = 0;
    // The first preview is the file's; a damaged chunk list simply ends.
    if (vyrChunkRead(&chunks, &id)) {
        uint32_t count = 0;
        const int64_t room = int64_t{chunks.chunkEnd} - chunks.chunkStart - 4;
        // The count must leave the block inside its chunk and hold a header.
        if (!vyrFileReadLong(&f.file, &count) || count < static_cast<uint32_t>(kPreviewHeaderSize) ||
            static_cast<int64_t>(count) > room) {
            vyrAlert(kAlertCannotReadFile, 1, path);
            return 0;
        }
        auto n = static_cast<int32_t>(count);
        auto *bytes = static_cast<uint8_t *>(vyrMalloc(n));
        if (!bytes) {
            vyrAlert(kAlertNoMemory, 1);
            return 0;
        }
        if (!vyrFileRead(&f.file, bytes, n)) {
            vyrFree(bytes);
            vyrAlert(kAlertCannotReadFile, 1, path);
            return 0;
        }
        *block = bytes;
        *size = n;
    }
    return 1;
}

int saveDrawingCmd(DrawingDoc *, const char *, int16_t, int16_t) { return 0; }
