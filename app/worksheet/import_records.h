#pragma once
// Little-endian records of the spreadsheet formats: a 16-bit type, a 16-bit
// length and the payload, read within the file and within the payload.
#include <cstddef>
#include <cstdint>
#include <cstring>

struct ImportRecord {
    uint16_t type;
    const uint8_t *payload;
    size_t length;

    bool has(size_t offset, size_t count) const { return offset <= length && count <= length - offset; }
    uint8_t byte(size_t at) const { return payload[at]; }
    uint16_t word(size_t at) const { return static_cast<uint16_t>(payload[at] | payload[at + 1] << 8); }
    uint32_t dword(size_t at) const {
        return static_cast<uint32_t>(payload[at]) | static_cast<uint32_t>(payload[at + 1]) << 8 |
               static_cast<uint32_t>(payload[at + 2]) << 16 | static_cast<uint32_t>(payload[at + 3]) << 24;
    }
    double real(size_t at) const {
        uint64_t bits = 0;
        for (int i = 7; i >= 0; --i) bits = bits << 8 | payload[at + i];
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
};

enum class RecordStep { Record, End, Cut };

// The next record; End at the end of the file where a type would start, Cut
// when the file ends inside a record.
inline RecordStep nextImportRecord(const uint8_t *data, size_t size, size_t &pos, ImportRecord &record) {
    if (pos >= size) return RecordStep::End;
    if (size - pos < 4) return RecordStep::Cut;
    record.type = static_cast<uint16_t>(data[pos] | data[pos + 1] << 8);
    record.length = static_cast<uint16_t>(data[pos + 2] | data[pos + 3] << 8);
    if (record.length > size - pos - 4) return RecordStep::Cut;
    record.payload = data + pos + 4;
    pos += 4 + record.length;
    return RecordStep::Record;
}
