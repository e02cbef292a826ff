#pragma once
// The chunks of a drawing file's bytes, in file order, for comparing files.
#include <cstdint>
#include <string>
#include <vector>

namespace drawfiletest {

struct Chunk {
    uint16_t id;
    std::string payload;
};

inline std::vector<Chunk> chunksOf(const std::string &bytes) {
    std::vector<Chunk> out;
    size_t at = 4;
    auto u8 = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
    while (at + 6 <= bytes.size()) {
        const auto id = static_cast<uint16_t>(u8(at) << 8 | u8(at + 1));
        const uint32_t n = uint32_t{u8(at + 2)} << 24 | uint32_t{u8(at + 3)} << 16 | uint32_t{u8(at + 4)} << 8 | u8(at + 5);
        if (at + 6 + n > bytes.size()) break;
        out.push_back({id, bytes.substr(at + 6, n)});
        at += 6 + n;
    }
    return out;
}

}  // namespace drawfiletest
