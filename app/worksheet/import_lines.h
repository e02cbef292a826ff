#pragma once
// Shared by the line-based importers (text and DIF): lines and fields as views
// into the file, and the sink that places lines with title detection and
// line reduction.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "app/worksheet/import.h"

struct VyrFile;

namespace importscan {
constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighs = 0x8080808080808080ull;
constexpr bool kWordScan = std::endian::native == std::endian::little;

// The high bit of each zero byte of the word; bits above the lowest one may
// be false alarms, the lowest is exact.
inline uint64_t zeroBytes(uint64_t word) { return (word - kOnes) & ~word & kHighs; }

inline uint64_t loadWord(const uint8_t *at) {
    uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// Eight bytes at a time: a file of numbers is mostly scanned, not stored.
inline size_t findLineEnd(const uint8_t *d, size_t pos, size_t size) {
    if constexpr (kWordScan) {
        for (; size - pos >= 8; pos += 8) {
            uint64_t w = loadWord(d + pos);
            // The line ends are control characters: most words hold none.
            if (!((w - kOnes * 32) & ~w & kHighs)) continue;
            uint64_t hit = zeroBytes(w ^ (kOnes * 13)) | zeroBytes(w ^ (kOnes * 10)) | zeroBytes(w ^ (kOnes * 30));
            if (hit) return pos + static_cast<size_t>(std::countr_zero(hit) >> 3);
        }
    }
    while (pos < size && d[pos] != 13 && d[pos] != 10 && d[pos] != 30) ++pos;
    return pos;
}

inline size_t findByte(const char *text, size_t pos, size_t size, char c) {
    const uint8_t *d = reinterpret_cast<const uint8_t *>(text);
    if constexpr (kWordScan) {
        const uint64_t pattern = kOnes * static_cast<uint8_t>(c);
        for (; size - pos >= 8; pos += 8) {
            uint64_t hit = zeroBytes(loadWord(d + pos) ^ pattern);
            if (hit) return pos + static_cast<size_t>(std::countr_zero(hit) >> 3);
        }
    }
    while (pos < size && text[pos] != c) ++pos;
    return pos;
}

// Whether the text has a byte beyond ASCII: eight at a time, the last word overlapping.
inline bool hasHighByte(const char *text, size_t len) {
    const uint8_t *d = reinterpret_cast<const uint8_t *>(text);
    if constexpr (kWordScan) {
        if (len >= 8) {
            uint64_t any = loadWord(d + len - 8);
            for (size_t at = 0; at + 8 < len; at += 8) any |= loadWord(d + at);
            return (any & kHighs) != 0;
        }
    }
    for (size_t i = 0; i < len; ++i)
        if (d[i] >= 0x80) return true;
    return false;
}

// The length of a text of `len` bytes cut at its first zero byte.
inline size_t findZero(const char *text, size_t len) {
    if constexpr (kWordScan) {
        // Whole words, the last one overlapping, when the text is long enough.
        if (len >= 8) {
            const uint8_t *d = reinterpret_cast<const uint8_t *>(text);
            uint64_t any = zeroBytes(loadWord(d + len - 8));
            for (size_t at = 0; at + 8 < len && !any; at += 8) any = zeroBytes(loadWord(d + at));
            if (!any) return len;
        }
    }
    return findByte(text, 0, len, '\0');
}

constexpr std::array<bool, 256> autoSeparators() {
    std::array<bool, 256> t{};
    for (int c = 1; c <= 32; ++c) t[static_cast<size_t>(c)] = true;
    for (unsigned char c : std::string_view("!#$%&()*;<=>")) t[c] = true;
    return t;
}
inline constexpr std::array<bool, 256> kAutoSeparator = autoSeparators();
}  // namespace importscan

// As readTextLine and nextTextField, without copying.
inline bool readTextLineView(ImportTextReader &reader, std::string_view &line) {
    const uint8_t *d = reader.data;
    size_t pos = reader.pos, size = reader.size;
    while (pos < size && (d[pos] == 13 || d[pos] == 10 || d[pos] == 30 || d[pos] == ' ')) ++pos;
    if (pos >= size) {
        reader.pos = size;
        return false;
    }
    size_t start = pos;
    pos = importscan::findLineEnd(d, pos, size);
    line = std::string_view(reinterpret_cast<const char *>(d + start), pos - start);
    reader.pos = pos;
    return true;
}

inline bool isAutoSeparator(unsigned char c) { return importscan::kAutoSeparator[c]; }

inline bool nextTextFieldView(TextFieldCursor &cursor, std::string_view line, int16_t separator,
                              std::string_view &field) {
    size_t pos = cursor.pos, len = line.size();
    const char sep = static_cast<char>(separator);
    if (separator == 0) {
        while (pos < len && isAutoSeparator(static_cast<unsigned char>(line[pos]))) ++pos;
    } else if (pos < len && line[pos] == sep) {
        ++pos;
    }
    if (pos >= len) {
        cursor.pos = len;
        return false;
    }
    char c = line[pos];
    if (c == '"' || c == '\'') {
        size_t close = line.find(c, pos + 1);
        if (close == std::string_view::npos) {
            field = line.substr(pos + 1);
            cursor.pos = len;
        } else if (c == '"' && close + 1 < len && line[close + 1] == '"') {
            // A double quote written twice inside the field stands for itself.
            std::string &text = cursor.unquoted.emplace_front();
            size_t from = pos + 1;
            while (close != std::string_view::npos && close + 1 < len && line[close + 1] == '"') {
                text.append(line.substr(from, close + 1 - from));
                from = close + 2;
                close = line.find('"', from);
            }
            if (close == std::string_view::npos) {
                text.append(line.substr(from));
                cursor.pos = len;
            } else {
                text.append(line.substr(from, close - from));
                cursor.pos = close + 1;
            }
            field = text;
        } else {
            field = line.substr(pos + 1, close - pos - 1);
            cursor.pos = close + 1;
        }
        return true;
    }
    size_t end = pos;
    if (separator == 0) {
        while (end < len && !isAutoSeparator(static_cast<unsigned char>(line[end]))) ++end;
    } else {
        end = importscan::findByte(line.data(), end, len, sep);
    }
    field = line.substr(pos, end - pos);
    cursor.pos = end;
    return true;
}

// The text importer on an open file of `size` bytes, read in blocks so that
// the file never lies in memory whole beside its cells; a read that fails
// shows the read alert and ends the import. The cells are those importTextData
// makes of the same bytes.
int importTextFile(ImportRun &run, VyrFile &file, size_t size);

// Stores the text, cut to 60 characters and at a zero byte, as
// ImportRun::store does, without needing a terminator after it.
int storeImportText(ImportRun &run, int32_t line, int32_t column, const char *text, size_t len);

// Places lines of fields from the caret cell on.
class ImportLineSink {
public:
    ImportLineSink(ImportRun &run, bool titleAllowed);
    int addLine(const std::vector<std::string_view> &fields);
    // Whole lines from lines[first] on, each as addLine would place it, the
    // work shared among threads column by column. Taken only where the lines
    // are plain data lines of a worksheet window (togetherPossible); gives 1
    // once stored, 0 after the alert of a failure, and -1, having stored
    // nothing, when the lines need addLine one by one (a text beyond ASCII,
    // a doubled quote, a field longer than a cell, the table's end near).
    bool togetherPossible() const;
    int addLinesTogether(const std::vector<std::string_view> &lines, size_t first, int16_t separator);
    // Writes an open group of line reduction.
    int finish();
    int32_t line() const { return line_; }

private:
    int storeField(int32_t line, int32_t column, std::string_view field);
    int writePlain(const std::vector<std::string_view> &fields);
    int flushGroup();

    ImportRun &run_;
    int32_t line_, column0_;
    bool reduce_, minMax_, titleAllowed_;
    bool titleFound_ = false, groupOpen_ = false;
    int32_t n_;
    int64_t dataLines_ = 0;
    int32_t groupColumns_ = 0;
    int32_t freshLines_;  // the table's lines before the import: cells beyond are empty
    ImportExtremes extremes_;
    // What addLinesTogether found in the last block, kept for the next one
    // so that its buffers are neither allocated nor touched for the first time again.
    struct Scratch;
    std::shared_ptr<Scratch> scratch_;
};
