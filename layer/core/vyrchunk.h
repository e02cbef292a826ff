#pragma once
// Tagged-chunk files: a 32-bit big-endian magic, then chunks of a 16-bit id,
// a 32-bit payload length and the payload, up to the end of the file. All
// header numbers are big-endian.
#include <cstdint>

#include "layer/core/vyrfile.h"

// Answers nonzero for a chunk id the reader wants.
using VyrChunkFilter = int16_t (*)(uint16_t id);

// Owned by the caller, who sets file, reading and (for reading) filter; the
// file is opened and closed by the caller too.
struct VyrChunkFile {
    VyrFile *file = nullptr;
    VyrChunkFilter filter = nullptr;  // null wants every chunk
    int16_t reading = 0;              // nonzero for reading, 0 for writing
    int32_t chunkStart = -1;          // payload position of the chunk written or read; -1 none
    // Reading only: where the chunk handed out last ends, and the file's size
    // (-1 until known). The next header is read at chunkEnd whatever the
    // reader consumed of the payload.
    int32_t chunkEnd = -1;
    int32_t fileSize = -1;
};

// A chunk's header: its id and its payload's length.
constexpr int32_t kVyrChunkHeaderSize = 6;
// Lays out the header of a chunk whose length is known, as vyrChunkBegin and
// vyrChunkEnd leave it in the file: for writers that place chunks themselves.
void vyrChunkHeader(uint8_t header[kVyrChunkHeaderSize], uint16_t id, uint32_t length);

// Writing: writes the magic. Reading: 1 only when the file's magic equals it.
int vyrChunkMagic(VyrChunkFile *chunks, uint32_t magic);
// Writes the id and a placeholder length, and remembers where the payload starts.
int vyrChunkBegin(VyrChunkFile *chunks, uint16_t id);
// Patches the open chunk's length and returns to its end; 1 with no open chunk.
int vyrChunkEnd(VyrChunkFile *chunks);
// 1 with *id set and the file at the start of the payload of the next wanted
// chunk; 0 at the end of the file, on a damaged header or a length that runs
// past the end of the file, or when a read or seek fails. After the 0 the
// file's error tells them apart: kVyrFileOk where the last chunk ended the
// file, kVyrFileReadFailed for a file cut short or damaged (a header cut
// short, a length past the end), kVyrFileSeekFailed when the file could not
// be sought.
int vyrChunkRead(VyrChunkFile *chunks, uint16_t *id);
