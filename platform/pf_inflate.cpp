/*
 * Wraps zlib's raw inflate behind a class whose header needs no zlib, and turns zlib's return
 * codes into PfInflateResult. The constructor sets up the stream and keeps the outcome for
 * started(); inflate() then carries the decoding state from call to call, and the destructor frees
 * it. pfCrc32 stands apart and keeps no state.
 */
#include "platform/pf_inflate.h"

#include <zlib.h>

#include <climits>
#include <new>

struct PfInflater::Stream {
    z_stream z{};
    // Set only once zlib has initialised z; inflate() and the destructor must not hand zlib a
    // stream without it.
    bool open = false;
};

PfInflater::PfInflater() {
    stream_.reset(new (std::nothrow) Stream);
    if (!stream_) {
        started_ = PfInflateResult::NoMemory;
        return;
    }
    // The negative window size tells zlib to expect no header and no trailing checksum.
    const int r = inflateInit2(&stream_->z, -MAX_WBITS);  // raw deflate, 32 KB window
    stream_->open = r == Z_OK;
    started_ = r == Z_OK ? PfInflateResult::Ok : r == Z_MEM_ERROR ? PfInflateResult::NoMemory : PfInflateResult::Damaged;
}

PfInflater::~PfInflater() {
    if (stream_ && stream_->open) inflateEnd(&stream_->z);
}

PfInflateResult PfInflater::inflate(const uint8_t *in, size_t inSize, uint8_t *out, size_t outSize, bool finish,
                                    size_t *used, size_t *made) {
    *used = *made = 0;
    if (!stream_ || !stream_->open) return PfInflateResult::Damaged;
    // zlib counts in unsigned int: a larger call is made in parts by the caller.
    if (inSize > UINT_MAX || outSize > UINT_MAX) return PfInflateResult::Damaged;
    z_stream &z = stream_->z;
    z.next_in = const_cast<Bytef *>(in);
    z.avail_in = static_cast<uInt>(inSize);
    z.next_out = out;
    z.avail_out = static_cast<uInt>(outSize);
    // Z_FINISH with too little room ends in Z_BUF_ERROR, hence Stalled. The counts below are taken
    // before the result is looked at, so they hold for failures too.
    const int r = ::inflate(&z, finish ? Z_FINISH : Z_NO_FLUSH);
    *used = inSize - z.avail_in;
    *made = outSize - z.avail_out;
    switch (r) {
    case Z_OK: return PfInflateResult::Ok;
    case Z_STREAM_END: return PfInflateResult::End;
    case Z_BUF_ERROR: return PfInflateResult::Stalled;
    case Z_MEM_ERROR: return PfInflateResult::NoMemory;
    default: return PfInflateResult::Damaged;
    }
}

uint64_t PfInflater::totalOut() const { return stream_ ? stream_->z.total_out : 0; }

uint32_t pfCrc32(uint32_t crc, const uint8_t *bytes, size_t size) {
    // In parts, as zlib counts in unsigned int.
    uLong c = crc;
    while (size > 0) {
        const uInt n = size > UINT_MAX ? UINT_MAX : static_cast<uInt>(size);
        c = crc32(c, bytes, n);
        bytes += n;
        size -= n;
    }
    return static_cast<uint32_t>(c);
}
