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
// The largest preview Save writes: 200 × 140 pixels of at most 8 bits, lines
// padded to 32 pixels, the export's preview a line more, the lines packed into
// at most twice their bytes, a palette of 256 entries.
constexpr int32_t kPreviewMaxLineBytes = (200 + 31) / 32 * 32;
constexpr int32_t kPreviewMaxLines = 140 + 1;
constexpr int32_t kPreviewMaxBytes = kPreviewHeaderSize + 256 * 4 + kPreviewMaxLines * 2 * kPreviewMaxLineBytes;

uint16_t headerWord(const uint8_t *header, int i) { return static_cast<uint16_t>(header[2 * i] | header[2 * i + 1] << 8); }

// The block's header: its bit count, bytes a line, lines and palette within the preview's limits.
bool previewHeaderFits(const uint8_t *header) {
    const int bits = headerWord(header, 3), lineBytes = headerWord(header, 5), lines = headerWord(header, 6),
              palette = headerWord(header, 7);
    return (bits == 1 || bits == 4 || bits == 8) && lineBytes <= kPreviewMaxLineBytes * bits / 8 &&
           lines <= kPreviewMaxLines && palette <= 4 << bits;
}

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
        // The count must leave the block inside its chunk, hold a header and
        // no more than a preview: checked before anything is allocated, as a
        // sparse file may claim gigabytes that it does not hold.
        uint8_t header[kPreviewHeaderSize];
        if (!vyrFileReadLong(&f.file, &count) || count < static_cast<uint32_t>(kPreviewHeaderSize) ||
            static_cast<int64_t>(count) > room || count > static_cast<uint32_t>(kPreviewMaxBytes) ||
            !vyrFileRead(&f.file, header, kPreviewHeaderSize) || !previewHeaderFits(header)) {
            vyrAlert(kAlertCannotReadFile, 1, path);
            return 0;
        }
        auto n = static_cast<int32_t>(count);
        auto *bytes = static_cast<uint8_t *>(vyrMalloc(n));
        if (!bytes) {
            vyrAlert(kAlertNoMemory, 1);
            return 0;
        }
        std::memcpy(bytes, header, kPreviewHeaderSize);
        if (n > kPreviewHeaderSize && !vyrFileRead(&f.file, bytes + kPreviewHeaderSize, n - kPreviewHeaderSize)) {
            vyrFree(bytes);
            vyrAlert(kAlertCannotReadFile, 1, path);
            return 0;
        }
        *block = bytes;
        *size = n;
    }
    return 1;
}

