#pragma once
// Raw deflate streams (no header, a 32 KB window) and the CRC-32 of zip
// members, for the installer's extraction.
#include <cstddef>
#include <cstdint>
#include <memory>

enum class PfInflateResult {
    Ok,        // progress made; more input or room may follow
    End,       // the stream is complete
    Stalled,   // no progress possible: no input left, or no room for output
    Damaged,   // not a valid stream
    NoMemory,
};

class PfInflater {
public:
    PfInflater();
    ~PfInflater();
    PfInflater(const PfInflater &) = delete;
    PfInflater &operator=(const PfInflater &) = delete;

    // Ok when the stream could be set up, else Damaged or NoMemory.
    PfInflateResult started() const { return started_; }
    // Reads input and writes output as far as both go. used and made receive
    // the bytes read and written. With finish the input is the whole stream:
    // End when it decoded completely into the room given.
    PfInflateResult inflate(const uint8_t *in, size_t inSize, uint8_t *out, size_t outSize, bool finish,
                            size_t *used, size_t *made);
    uint64_t totalOut() const;

private:
    struct Stream;
    std::unique_ptr<Stream> stream_;
    PfInflateResult started_ = PfInflateResult::Damaged;
};

// The CRC-32 of zip, continued from crc (0 to start).
uint32_t pfCrc32(uint32_t crc, const uint8_t *bytes, size_t size);
