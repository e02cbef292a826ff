// DIF: a header of three-line items, then two-line data items in tuples.
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/worksheet/import.h"
#include "app/worksheet/import_lines.h"
#include "app/worksheet/tabledoc.h"
#include "layer/core/vyrcodec.h"
#include "resources/zelk_ids.h"

namespace {

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The integer at the start of a line, as the C library reads it, but bounded.
long leadingInteger(std::string_view s) {
    char buffer[32];
    size_t len = s.size() < sizeof buffer - 1 ? s.size() : sizeof buffer - 1;
    s.copy(buffer, len);
    buffer[len] = 0;
    return std::strtol(buffer, nullptr, 10);
}

}  // namespace

int importDifData(ImportRun &run, const uint8_t *data, size_t size) {
    ImportTextReader reader{data, size, 0};
    std::string_view topic, item, text;
    bool table = false, vectorsSeen = false, tuplesSeen = false, dataSeen = false;
    long vectors = 0, tuples = 0;
    while (readTextLineView(reader, topic) && readTextLineView(reader, item)) {
        size_t comma = item.find(',');
        if (comma == std::string_view::npos) break;
        std::string_view value = item.substr(comma + 1);
        if (!readTextLineView(reader, text)) break;
        if (startsWith(topic, "TABLE")) table = true;
        else if (startsWith(topic, "VECTORS")) {
            vectorsSeen = true;
            vectors = leadingInteger(value);
        } else if (startsWith(topic, "TUPLES")) {
            tuplesSeen = true;
            tuples = leadingInteger(value);
        } else if (startsWith(topic, "DATA")) {
            dataSeen = true;
            break;
        }
    }
    if (!table || !vectorsSeen || !tuplesSeen || !dataSeen) {
        vyrAlert(kAlertDifHeader, 1);
        return 0;
    }
    // A count below zero sizes nothing ahead; the data still come.
    if (vectors < 0) vectors = 0;
    if (tuples < 0) tuples = 0;

    // Size ahead, but never beyond what the rest of the file can hold: a
    // tuple takes at least 8 bytes and a value 6.
    const size_t rest = size - reader.pos;
    long lines = tuples;
    if (run.options.everyNth && run.options.n >= 2) {
        lines /= run.options.n;
        if (run.options.minMax) lines *= 2;
    }
    int64_t wantLines = lines < static_cast<long>(rest / 8) ? lines : static_cast<long>(rest / 8);
    int64_t wantColumns = vectors < static_cast<long>(rest / 6) ? vectors : static_cast<long>(rest / 6);
    if (wantLines * (wantColumns > 0 ? wantColumns : 1) <= static_cast<int64_t>(rest)) {
        TableDoc *doc = run.doc;
        int64_t l = run.startLine + wantLines, c = run.startColumn + wantColumns;
        if (l < doc->lineCount) l = doc->lineCount;
        if (c < doc->columnCount) c = doc->columnCount;
        if (l > kTableMaxLines) l = kTableMaxLines;
        if (c > kTableMaxColumns) c = kTableMaxColumns;
        if (!resizeTable(doc, static_cast<int32_t>(l), static_cast<int32_t>(c))) return 0;
    }

    ImportLineSink sink(run, true);
    std::vector<std::string> values;
    std::vector<std::string_view> fields;
    bool inTuple = false;
    auto endTuple = [&]() -> int {
        // The fields view the strings: clear those only once the line is stored.
        fields.assign(values.begin(), values.end());
        const int ok = sink.addLine(fields);
        values.clear();
        return ok;
    };
    while (readTextLineView(reader, item)) {
        if (!run.advance(reader.pos)) return 0;
        size_t comma = item.find(',');
        if (comma == std::string_view::npos) break;
        std::string_view value = item.substr(comma + 1);
        if (!readTextLineView(reader, text)) break;
        long type = leadingInteger(item);
        if (type == -1) {
            if (startsWith(text, "BOT")) {
                if ((inTuple || !values.empty()) && !endTuple()) return 0;
                inTuple = true;
            } else if (startsWith(text, "EOD")) {
                break;
            }
        } else if (type == 1) {
            std::string_view s = text;
            size_t last = s.rfind('"');
            if (last != std::string_view::npos) s = s.substr(0, last);
            if (!s.empty() && s[0] == '"') s.remove_prefix(1);
            // A quote inside a string is written doubled.
            std::string unquoted;
            for (size_t i = 0; i < s.size(); ++i) {
                unquoted += s[i];
                if (s[i] == '"' && i + 1 < s.size() && s[i + 1] == '"') ++i;
            }
            // Strings come from another program, in UTF-8 or Windows-1252.
            values.push_back(vyrTextFromSystem(unquoted.data(), unquoted.size()));
        } else if (type == 0) {
            if (startsWith(text, "NA")) values.emplace_back(" ");
            else if (startsWith(text, "ERROR")) values.emplace_back("?");
            else values.emplace_back(value);
        }
    }
    if ((inTuple || !values.empty()) && !endTuple()) return 0;
    return sink.finish();
}
