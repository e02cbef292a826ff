// Plain text and CSV.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "app/worksheet/import.h"
#include "app/worksheet/import_lines.h"
#include "layer/core/vyrcodec.h"
#include "layer/core/vyrfile.h"
#include "resources/zelk_ids.h"

namespace {

// Big enough that refilling and waking the threads that share a block's
// lines cost little beside the parsing, small enough that the block and its
// fields add little to the memory the table takes.
constexpr size_t kTextBlock = size_t{1} << 20;
// Fewer lines are not worth the threads.
constexpr size_t kTogetherLines = 256;

struct TextLines {
    ImportRun &run;
    ImportLineSink sink;
    std::vector<std::string_view> fields;
    std::string converted;  // the current line in the layer's set, when it was not ASCII
    std::vector<std::string_view> lines;  // the block's whole lines
    std::vector<size_t> ends;             // where each ends in the block

    explicit TextLines(ImportRun &r) : run(r), sink(r, r.options.titleLine != 0) {}

    // Places the lines of a block that starts at byte `base` of the file. When
    // more is to come, a line that runs to the block's end may go on in the
    // next block: it is left, and `consumed` tells where it begins.
    int block(const uint8_t *data, size_t size, size_t base, bool last, size_t &consumed) {
        ImportTextReader reader{data, size, 0};
        std::string_view line, field;
        consumed = size;
        lines.clear();
        ends.clear();
        while (readTextLineView(reader, line)) {
            if (!last && reader.pos == size) {
                consumed = static_cast<size_t>(reinterpret_cast<const uint8_t *>(line.data()) - data);
                break;
            }
            lines.push_back(line);
            ends.push_back(reader.pos);
        }
        bool together = true;
        for (size_t i = 0; i < lines.size(); ++i) {
            // Once the title line is behind, a block of plain lines is stored side by side.
            if (together && lines.size() - i >= kTogetherLines && sink.togetherPossible()) {
                if (!run.advance(base + ends.back())) return 0;
                const int stored = sink.addLinesTogether(lines, i, run.options.separator);
                if (stored >= 0) return stored;
                together = false;
            }
            if (!run.advance(base + ends[i])) return 0;
            line = lines[i];
            if (std::any_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
                converted = vyrTextFromSystem(line.data(), line.size());
                line = converted;
            }
            fields.clear();
            TextFieldCursor cursor;
            while (nextTextFieldView(cursor, line, run.options.separator, field)) fields.push_back(field);
            if (!sink.addLine(fields)) return 0;
        }
        return 1;
    }
};

}  // namespace

int importTextData(ImportRun &run, const uint8_t *data, size_t size) {
    TextLines lines(run);
    size_t consumed = 0;
    if (!lines.block(data, size, 0, true, consumed)) return 0;
    return lines.sink.finish();
}

int importTextFile(ImportRun &run, VyrFile &file, size_t size) {
    TextLines lines(run);
    size_t capacity = std::max<size_t>(std::min(size, kTextBlock), 1);
    auto buffer = std::make_unique_for_overwrite<uint8_t[]>(capacity);
    size_t held = 0;  // the start of a line that the last block left
    size_t read = 0;
    while (read < size) {
        if (held == capacity) {
            // One line fills the buffer: it grows, never past what is left.
            size_t grown = std::min(capacity * 2, held + (size - read));
            auto larger = std::make_unique_for_overwrite<uint8_t[]>(grown);
            std::copy(buffer.get(), buffer.get() + held, larger.get());
            buffer = std::move(larger);
            capacity = grown;
        }
        size_t count = std::min(capacity - held, size - read);
        if (!vyrFileRead(&file, buffer.get() + held, static_cast<int32_t>(count))) {
            vyrAlert(kAlertCannotReadFile, 1, run.path);
            return 0;
        }
        read += count;
        size_t available = held + count, consumed = 0;
        if (!lines.block(buffer.get(), available, read - available, read == size, consumed)) return 0;
        held = available - consumed;
        if (consumed > 0 && held > 0) std::memmove(buffer.get(), buffer.get() + consumed, held);
    }
    return lines.sink.finish();
}
