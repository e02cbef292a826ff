#include "app/files/drawfile_preview.h"

#include "app/files/drawfile.h"

#include <cstring>

#include "layer/core/vyrarray.h"
#include "layer/core/vyrchunk.h"
#include "layer/core/vyrfile.h"
#include "layer/core/vyrmem.h"
#include "layer/core/vyrpath.h"
#include "resources/zelk_ids.h"

namespace {

constexpr int32_t kPreviewHeaderSize = 16;

struct OpenFile {
    VyrFile file{};
    ~OpenFile() {
        if (file.open) vyrFileClose(&file);
    }
};

}  // namespace

int readDrawingPreview(const char *path, uint8_t **block, int32_t *size) {
    if (!path || !block || !size) return 0;
    if (hasGemExtension(path)) return 0;
    OpenFile f;
    VyrChunkFile chunks;
    if (!openDrawingChunks(path, &f.file, &chunks, isPreviewChunk)) return 0;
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

