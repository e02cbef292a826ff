/*
 * Writes and reads tagged chunks through a position-based file. A writer calls vyrChunkMagic, then
 * vyrChunkBegin, its own payload writes and vyrChunkEnd for each chunk, the length being filled in
 * last. A reader calls vyrChunkMagic, then vyrChunkRead until it gives 0. The positions kept in
 * VyrChunkFile link the calls, so the magic call, which resets them, has to come first.
 */
#include "layer/core/vyrchunk.h"

namespace {

constexpr uint32_t kOpenLength = 0xFFFFFFFF;
constexpr int32_t kHeaderSize = kVyrChunkHeaderSize;

// Ends the chunk list: every later call meets the end of the file.
int endOfList(VyrChunkFile *chunks, uint8_t error) {
    // With the size known, the next read seeks to the end and reports kVyrFileOk, so the reason
    // for stopping has to be taken from the file after the first 0.
    chunks->chunkStart = -1;
    chunks->chunkEnd = chunks->fileSize >= 0 ? chunks->fileSize : -1;
    if (chunks->file) chunks->file->error = error;
    return 0;
}

// Measures the file by seeking to its end, then restores the position, because the first chunk
// header is read from wherever the magic left the file. The size is measured once and kept.
bool learnFileSize(VyrChunkFile *chunks) {
    if (chunks->fileSize >= 0) return true;
    VyrFile *file = chunks->file;
    int32_t here = vyrFileTell(file);
    if (here < 0 || !vyrFileSeek(file, 2, 0)) return false;
    int32_t size = vyrFileTell(file);
    if (size < 0 || !vyrFileSeek(file, 0, here)) return false;
    chunks->fileSize = size;
    return true;
}

}  // namespace

// Shifts put the highest byte first whatever the machine's byte order: id 0x0102 with length 10
// gives 01 02 00 00 00 0A.
void vyrChunkHeader(uint8_t header[kVyrChunkHeaderSize], uint16_t id, uint32_t length) {
    header[0] = static_cast<uint8_t>(id >> 8);
    header[1] = static_cast<uint8_t>(id);
    header[2] = static_cast<uint8_t>(length >> 24);
    header[3] = static_cast<uint8_t>(length >> 16);
    header[4] = static_cast<uint8_t>(length >> 8);
    header[5] = static_cast<uint8_t>(length);
}

int vyrChunkMagic(VyrChunkFile *chunks, uint32_t magic) {
    if (!chunks || !chunks->file) return 0;
    chunks->chunkStart = -1;
    chunks->chunkEnd = -1;
    chunks->fileSize = -1;
    if (!chunks->reading) return vyrFileWriteLongBE(chunks->file, magic);
    uint32_t found = 0;
    return vyrFileReadLongBE(chunks->file, &found) && found == magic ? 1 : 0;
}

int vyrChunkBegin(VyrChunkFile *chunks, uint16_t id) {
    if (!chunks || !chunks->file || chunks->reading) return 0;
    uint8_t header[kHeaderSize];
    vyrChunkHeader(header, id, kOpenLength);
    if (!vyrFileWrite(chunks->file, header, kHeaderSize)) return 0;
    int32_t start = vyrFileTell(chunks->file);
    if (start < 0) return 0;
    // Taken after the header is written, so the length field is the four bytes just before this
    // position.
    chunks->chunkStart = start;
    return 1;
}

int vyrChunkEnd(VyrChunkFile *chunks) {
    if (!chunks || !chunks->file) return 0;
    if (chunks->reading || chunks->chunkStart < 0) return 1;
    VyrFile *file = chunks->file;
    int32_t end = vyrFileTell(file);
    if (end < chunks->chunkStart) return 0;
    // For a payload from 10 to 25, the length 15 is written at 6 and the file returns to 25, ready
    // for the next chunk.
    if (!vyrFileSeek(file, 0, chunks->chunkStart - 4)) return 0;
    if (!vyrFileWriteLongBE(file, static_cast<uint32_t>(end - chunks->chunkStart))) return 0;
    return vyrFileSeek(file, 0, end);
}

int vyrChunkRead(VyrChunkFile *chunks, uint16_t *id) {
    if (!chunks || !chunks->file || !id) return 0;
    VyrFile *file = chunks->file;
    if (!learnFileSize(chunks)) return endOfList(chunks, kVyrFileSeekFailed);
    for (;;) {
        // Continue after the chunk handed out last, however much of it was read.
        if (chunks->chunkEnd >= 0 && !vyrFileSeek(file, 0, chunks->chunkEnd)) return endOfList(chunks, kVyrFileSeekFailed);
        int32_t header = vyrFileTell(file);
        if (header < 0) return endOfList(chunks, kVyrFileSeekFailed);
        uint16_t chunkId = 0;
        uint32_t length = 0;
        // The list ends cleanly only where the last chunk ends the file.
        if (header == chunks->fileSize) return endOfList(chunks, kVyrFileOk);
        if (!vyrFileReadWordBE(file, &chunkId) || !vyrFileReadLongBE(file, &length))
            return endOfList(chunks, kVyrFileReadFailed);
        // The payload position is compared with the file size before the subtraction, which
        // therefore cannot go negative: a header at 4 in a file of 30 bytes puts the payload at 10
        // and allows a length of up to 20.
        int32_t payload = header + kHeaderSize;
        // A length with the top bit set (also the writer's open placeholder)
        // or one past the end of the file means a damaged file.
        if (length > static_cast<uint32_t>(INT32_MAX) || payload > chunks->fileSize ||
            length > static_cast<uint32_t>(chunks->fileSize - payload))
            return endOfList(chunks, kVyrFileReadFailed);
        // Set before the filter is asked, so that a refused chunk is skipped by the seek at the
        // top of the loop.
        chunks->chunkStart = payload;
        chunks->chunkEnd = payload + static_cast<int32_t>(length);
        if (!chunks->filter || chunks->filter(chunkId)) {
            *id = chunkId;
            return 1;
        }
    }
}
