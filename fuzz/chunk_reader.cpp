// fuzz-libs: layer_core
// Reads bytes as a tagged-chunk file and walks every chunk, with handlers that
// read each payload short, whole or past its end.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "layer/core/vyrchunk.h"

namespace {

int16_t wantAllButSeven(uint16_t id) { return id % 8 != 7; }

void handle(VyrFile *file, uint16_t id) {
    uint16_t u16;
    uint32_t u32;
    int32_t s32;
    double d;
    char text[8];
    char block[96];
    VyrRect rect;
    VyrBox box;
    switch (id % 6) {
    case 0:
        break;  // reads nothing
    case 1:
        vyrFileReadWordBE(file, &u16);
        vyrFileReadLong(file, &u32);
        break;
    case 2:
        vyrFileReadStrZ(file, text, sizeof text);
        vyrFileReadStrZ(file, text, sizeof text);
        break;
    case 3:
        vyrFileRead(file, block, sizeof block);  // well past most payloads
        break;
    case 4:
        vyrFileReadDouble(file, &d);
        vyrFileReadDoubleBE(file, &d);
        vyrFileReadRectBE(file, &rect);
        vyrFileReadRectBE(file, &box);
        break;
    default:
        vyrFileReadLongBE(file, &s32);
        vyrFileSeek(file, 1, -3);
        vyrFileGets(file, block, sizeof block);
        break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::FILE *stream = std::tmpfile();
    if (!stream) return 0;
    if (size > 0 && std::fwrite(data, 1, size, stream) != size) {
        std::fclose(stream);
        return 0;
    }
    std::rewind(stream);
    VyrFile file{};
    file.stream = stream;
    file.open = 1;

    // The input's own first four bytes are taken as the expected magic.
    uint32_t magic = 0;
    for (size_t i = 0; i < 4 && i < size; ++i) magic = magic << 8 | data[i];
    VyrChunkFile chunks;
    chunks.file = &file;
    chunks.reading = 1;
    chunks.filter = wantAllButSeven;
    if (vyrChunkMagic(&chunks, magic)) {
        uint16_t id = 0;
        for (int n = 0; n < 100000 && vyrChunkRead(&chunks, &id); ++n) handle(&file, id);
    }
    vyrFileClose(&file);
    return 0;
}
