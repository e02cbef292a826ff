// dBase III tables.
#include <cstring>
#include <string>
#include <vector>

#include "app/worksheet/import.h"
#include "app/worksheet/tabledoc.h"
#include "resources/zelk_ids.h"

namespace {

// Turns a dBase III table held in memory into worksheet cells: the field names go to row 0, then
// each record not marked deleted fills one line from run.startLine down. The header is checked
// first, the field descriptors then give each field its offset, and the records are cut up by
// these offsets. A failed check raises an alert and returns 0; cells stored before that are not
// taken back here.
struct DbaseField {
    char name[11];
    char type;
    uint8_t length;
    uint8_t decimals;
    size_t offset;  // in the record, after the deletion mark
};

// Puts a little-endian number together byte by byte, so p needs no alignment. The caller must know
// that the bytes are there.
uint16_t word(const uint8_t *p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t dword(const uint8_t *p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

int importDbaseData(ImportRun &run, const uint8_t *data, size_t size) {
    const char *path = run.path;
    if (size < 32) {
        vyrAlert(kAlertCannotReadFile, 1, path);
        return 0;
    }
    if ((data[0] & 7) != 3) {
        vyrAlert(kAlertDbaseVersion, 1, path);
        return 0;
    }
    const uint32_t records = dword(data + 4);
    const uint16_t headerLength = word(data + 8);
    const uint16_t recordLength = word(data + 10);
    if (data[14]) {
        vyrAlert(kAlertDbaseTransaction, 1, path);
        return 0;
    }
    if (data[15]) {
        vyrAlert(kAlertDbaseEncrypted, 1, path);
        return 0;
    }
    // The header is one 32-byte block, one more for each field and an end mark, which the division
    // drops: 97 / 32 - 1 gives 2 fields.
    const int count = headerLength / 32 - 1;
    if (count <= 0) {
        vyrAlert(kAlertDbaseNoFields, 1, path);
        return 0;
    }

    std::vector<DbaseField> fields;
    size_t at = 32, recordOffset = 0;
    int found = 0;
    bool memoWarned = false;
    while (found < count) {
        if (at >= size) {
            vyrAlert(kAlertCannotReadFile, 1, path);
            return 0;
        }
        if (data[at] == 13) break;
        if (size - at < 32) {
            vyrAlert(kAlertCannotReadFile, 1, path);
            return 0;
        }
        DbaseField f{};
        std::memcpy(f.name, data + at, 10);
        f.name[10] = 0;
        f.type = static_cast<char>(data[at + 11]);
        f.length = data[at + 16];
        f.decimals = data[at + 17];
        f.offset = recordOffset;
        // Memo fields advance the offset too, though they get no column; otherwise the fields
        // after them would be read from the wrong place.
        recordOffset += f.length;
        if (f.type == 'M') {
            if (!memoWarned) vyrAlert(kAlertDbaseMemo, 1, path);
            memoWarned = true;
        } else {
            fields.push_back(f);
        }
        ++found;
        at += 32;
    }
    if (found != count) {
        vyrAlert(kAlertDbaseFieldCount, 1, path);
        return 0;
    }

    // The fields must lie within the record, which also bounds the number of
    // records by the size of the file.
    if (recordOffset + 1 > recordLength) {
        vyrAlert(kAlertCannotReadFile, 1, path);
        return 0;
    }
    for (size_t j = 0; j < fields.size(); ++j)
        if (!run.store(0, run.startColumn + static_cast<int32_t>(j), fields[j].name)) return 0;

    int32_t line = run.startLine;
    std::string text;
    for (uint32_t k = 0; k < records; ++k) {
        const uint64_t start = headerLength + uint64_t{k} * recordLength;
        if (start >= size) {
            vyrAlert(kAlertCannotReadFile, 1, path);
            return 0;
        }
        if (!run.advance(static_cast<size_t>(start))) return 0;
        // A deleted record leaves no gap, since line only grows after a stored one.
        if (data[start] == '*') continue;
        for (size_t j = 0; j < fields.size(); ++j) {
            const DbaseField &f = fields[j];
            const uint64_t from = start + 1 + f.offset;
            if (from + f.length > size) {
                vyrAlert(kAlertCannotReadFile, 1, path);
                return 0;
            }
            const char *bytes = reinterpret_cast<const char *>(data + from);
            text.assign(bytes, f.length);
            if (f.type == 'D') {
                std::string d = text;
                // Padding to 8 keeps substr within the string when the field is shorter.
                // "19991231" becomes "31.12.1999", and a blank date keeps its two dots.
                d.resize(8, ' ');
                text = d.substr(6, 2) + "." + d.substr(4, 2) + "." + d.substr(0, 4);
            }
            // A zero byte ends the text as the worksheet stores it.
            size_t zero = text.find('\0');
            if (zero != std::string::npos) text.resize(zero);
            if (!run.cut(text, kCellTextMax)) return 0;
            if (!run.store(line, run.startColumn + static_cast<int32_t>(j), text.c_str())) return 0;
        }
        ++line;
    }
    return 1;
}
