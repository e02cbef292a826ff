#pragma once
// Shared by the line-based importers (text and DIF): lines and fields as views
// into the file, and the sink that places lines with title detection and
// line reduction.
#include <cstdint>
#include <string_view>
#include <vector>

#include "app/worksheet/import.h"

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
    while (pos < size && d[pos] != 13 && d[pos] != 10 && d[pos] != 30) ++pos;
    line = std::string_view(reinterpret_cast<const char *>(d + start), pos - start);
    reader.pos = pos;
    return true;
}

inline bool isAutoSeparator(unsigned char c) {
    if (c >= 1 && c <= 32) return true;
    switch (c) {
    case '!': case '#': case '$': case '%': case '&': case '(': case ')':
    case '*': case ';': case '<': case '=': case '>':
        return true;
    default:
        return false;
    }
}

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
        while (end < len && line[end] != sep) ++end;
    }
    field = line.substr(pos, end - pos);
    cursor.pos = end;
    return true;
}

// Places lines of fields from the caret cell on.
class ImportLineSink {
public:
    ImportLineSink(ImportRun &run, bool titleAllowed);
    int addLine(const std::vector<std::string_view> &fields);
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
    ImportExtremes extremes_;
};
