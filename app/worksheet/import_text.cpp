// Plain text and CSV.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/worksheet/import.h"
#include "app/worksheet/import_lines.h"
#include "layer/core/vyrcodec.h"
#include "layer/core/vyrfile.h"
#include "layer/core/vyrthread.h"
#include "resources/zelk_ids.h"

namespace {

// Big enough that refilling and waking the threads that share a block's
// lines cost little beside the parsing, small enough that two blocks (one
// read while the other is stored) and their fields add little to the memory
// the table takes.
constexpr size_t kTextBlock = size_t{3} << 18;
// Fewer lines are not worth the threads.
constexpr size_t kTogetherLines = 256;

// A block's whole lines and where each ends in it. When more is to come, a
// line that runs to the block's end may go on in the next block: it is left,
// and `consumed` tells where it begins.
struct BlockLines {
    std::vector<std::string_view> lines;
    std::vector<size_t> ends;
    size_t consumed = 0;

    void split(const uint8_t *data, size_t size, bool last) {
        ImportTextReader reader{data, size, 0};
        std::string_view line;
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
    }
};

struct TextLines {
    ImportRun &run;
    ImportLineSink sink;
    std::vector<std::string_view> fields;
    std::string converted;  // the current line in the layer's set, when it was not ASCII
    BlockLines block;       // the lines placed next

    explicit TextLines(ImportRun &r) : run(r), sink(r, r.options.titleLine != 0) {}

    // Places the block's lines, of a block that starts at byte `base` of the file.
    int place(size_t base) {
        const std::vector<std::string_view> &lines = block.lines;
        const std::vector<size_t> &ends = block.ends;
        std::string_view line, field;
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
            if (importscan::hasHighByte(line.data(), line.size())) {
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

// The next block is read and split into lines on a thread of its own while
// the current one is stored: the kernel's copy of the bytes and the search
// for line ends then cost the storing no time.
class BlockReader {
public:
    explicit BlockReader(VyrFile &file) : file_(file) {
        go_ = vyrSemCreate(0);
        done_ = vyrSemCreate(0);
        running_ = go_ && done_ && vyrThreadStart(loop, 0, this);
    }
    ~BlockReader() {
        if (running_) {
            quit_ = true;
            vyrSemSet(done_, 0);
            vyrSemSet(go_, 1);
            vyrSemWait(done_);
        }
        vyrSemClose(go_);
        vyrSemClose(done_);
    }
    BlockReader(const BlockReader &) = delete;
    BlockReader &operator=(const BlockReader &) = delete;

    // Reads `count` bytes at `offset` into the end of the block of `size`
    // bytes at `data`, then splits the block into `out`. Without a thread
    // that is done here and now.
    void start(uint8_t *data, size_t size, size_t count, size_t offset, bool last, BlockLines &out) {
        data_ = data;
        size_ = size;
        count_ = count;
        offset_ = offset;
        last_ = last;
        out_ = &out;
        if (!running_) {
            work();
            return;
        }
        vyrSemSet(done_, 0);
        vyrSemSet(go_, 1);
    }
    // 1 once the block started is in and split, 0 when it could not be read.
    int wait() {
        if (running_) vyrSemWait(done_);
        return ok_ ? 1 : 0;
    }

private:
    void work() {
        const auto count = static_cast<int32_t>(count_);
        ok_ = vyrFileReadAt(&file_, static_cast<int64_t>(offset_), data_ + (size_ - count_), count) == count;
        if (ok_) out_->split(data_, size_, last_);
    }
    static void loop(void *argument) {
        auto *r = static_cast<BlockReader *>(argument);
        for (;;) {
            vyrSemWait(r->go_);
            vyrSemSet(r->go_, 0);
            const bool quit = r->quit_;
            if (!quit) r->work();
            // The last touch of the record: once told, the owner may free it.
            vyrSemSet(r->done_, 1);
            if (quit) return;
        }
    }

    VyrFile &file_;
    VyrSemaphore *go_ = nullptr, *done_ = nullptr;
    bool running_ = false, quit_ = false, ok_ = false, last_ = false;
    uint8_t *data_ = nullptr;
    size_t size_ = 0, count_ = 0, offset_ = 0;
    BlockLines *out_ = nullptr;
};

}  // namespace

int importTextData(ImportRun &run, const uint8_t *data, size_t size) {
    TextLines lines(run);
    lines.block.split(data, size, true);
    if (!lines.place(0)) return 0;
    return lines.sink.finish();
}

int importTextFile(ImportRun &run, VyrFile &file, size_t size) {
    TextLines lines(run);
    if (size == 0) return lines.sink.finish();
    // Two buffers: one stored from while the other is read into.
    struct Buffer {
        std::unique_ptr<uint8_t[]> bytes;
        size_t capacity = 0;
    } buffers[2];
    const size_t first = std::min(size, kTextBlock);
    for (int b = 0; b < (size > first ? 2 : 1); ++b) {
        buffers[b].capacity = first;
        buffers[b].bytes = std::make_unique_for_overwrite<uint8_t[]>(first);
    }
    BlockLines next;
    BlockReader reader(file);
    reader.start(buffers[0].bytes.get(), first, first, 0, first == size, next);
    size_t read = first, available = first;
    int current = 0;
    for (;;) {
        if (!reader.wait()) {
            vyrAlert(kAlertCannotReadFile, 1, run.path);
            return 0;
        }
        std::swap(lines.block, next);
        const bool last = read == size;
        const Buffer &now = buffers[current];
        const size_t consumed = lines.block.consumed, held = available - consumed;
        size_t count = 0;
        if (!last) {
            Buffer &later = buffers[1 - current];
            if (held >= later.capacity) {
                // One line fills the buffer: it grows, never past what is left.
                later.capacity = std::min(held * 2, held + (size - read));
                later.bytes = std::make_unique_for_overwrite<uint8_t[]>(later.capacity);
            }
            std::memcpy(later.bytes.get(), now.bytes.get() + consumed, held);
            count = std::min(later.capacity - held, size - read);
            reader.start(later.bytes.get(), held + count, count, read, read + count == size, next);
        }
        if (!lines.place(read - available)) {
            // The bytes under way land in a buffer that must outlive them.
            if (!last) reader.wait();
            return 0;
        }
        if (last) break;
        read += count;
        available = held + count;
        current = 1 - current;
    }
    return lines.sink.finish();
}
