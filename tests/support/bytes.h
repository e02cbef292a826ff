#pragma once
// Bytes of a file made for a case, field by field in the order and byte
// order the format states: Bytes().be32(magic).chunk(14, Bytes().be16(0)).
#include <bit>
#include <cstdint>
#include <string>

namespace testsupport {

struct Bytes {
    std::string s;

    Bytes &u8(uint8_t v) {
        s.push_back(static_cast<char>(v));
        return *this;
    }
    Bytes &be16(uint16_t v) { return u8(static_cast<uint8_t>(v >> 8)).u8(static_cast<uint8_t>(v)); }
    Bytes &be32(uint32_t v) { return be16(static_cast<uint16_t>(v >> 16)).be16(static_cast<uint16_t>(v)); }
    Bytes &le16(uint16_t v) { return u8(static_cast<uint8_t>(v)).u8(static_cast<uint8_t>(v >> 8)); }
    Bytes &le32(uint32_t v) { return le16(static_cast<uint16_t>(v)).le16(static_cast<uint16_t>(v >> 16)); }
    Bytes &leDouble(double d) {
        const auto bits = std::bit_cast<uint64_t>(d);
        return le32(static_cast<uint32_t>(bits)).le32(static_cast<uint32_t>(bits >> 32));
    }
    // A text and its terminating zero.
    Bytes &text(const std::string &t) {
        s += t;
        return u8(0);
    }
    Bytes &raw(const std::string &t) {
        s += t;
        return *this;
    }
    // A chunk: big-endian id and length, then the payload. The header states
    // `length` when one is given (a damaged file), else the payload's size.
    Bytes &chunk(uint16_t id, const std::string &payload, int64_t length = -1) {
        be16(id).be32(static_cast<uint32_t>(length < 0 ? static_cast<int64_t>(payload.size()) : length));
        return raw(payload);
    }
    Bytes &chunk(uint16_t id, const Bytes &payload, int64_t length = -1) { return chunk(id, payload.s, length); }

    operator const std::string &() const { return s; }
};

}  // namespace testsupport
