#include "app/worksheet/tablefile.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "layer/core/vyrpath.h"
#include "layer/core/vyrchunk.h"
#include "layer/core/vyrfile.h"
#include "layer/core/vyrmem.h"
#include "layer/core/vyrmouse.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrwin.h"
#include "layer/core/vyrwingeom.h"
#include "layer/core/vyrwork.h"
#include "layer/graphics/vyrfont.h"
#include "app/worksheet/tablecells.h"
#include "app/worksheet/tabledoc.h"
#include "app/worksheet/tablesettings.h"
#include "app/worksheet/tablewin.h"
#include "resources/zelk_ids.h"

namespace {
FileDialogFn g_fileDialog = nullptr;
}  // namespace

void setWorksheetFileDialog(FileDialogFn dialog) { g_fileDialog = dialog; }
int hasWorksheetFileDialog() { return g_fileDialog ? 1 : 0; }
int askWorksheetFile(FileRequest *request, char *directory, char *name) {
    return g_fileDialog ? g_fileDialog(request, directory, name) : 0;
}

namespace {

enum : uint16_t {
    kChunkCounts = 1,
    kChunkLineFlags = 2,
    kChunkColumns = 3,
    kChunkCells = 4,
    kChunkTitles = 5,
    kChunkFormulas = 6,
    kChunkDescription = 7,
    kChunkFont = 8,
    kChunkRect = 9,
};

// Characters each text field keeps; what a file holds beyond is dropped.
constexpr int kTitleChars = kTableTitleSize - 1;
constexpr int kFormulaChars = 61;
constexpr int kMarkerChars = kMissingMarkerSize - 1;
constexpr int kFontNameChars = kVyrFontNameMax - 1;
constexpr int kMaxPrecision = 14;
// vyrTextToPm may insert a mark before characters while the text stays
// within this buffer.
constexpr int kConvertBuffer = 1024;

int64_t g_failAfter = -1;

// Reads one payload (a chunk, or a whole legacy file) through blocks of the
// file, field by field, never past its length.
// The file's 32-bit numbers, low byte first.
uint32_t littleU32(const uint8_t *b) { return uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24; }

class PayloadReader {
public:
    PayloadReader() = default;
    PayloadReader(VyrFile *file, int64_t length);
    void reset(VyrFile *file, int64_t length);
    bool bytes(void *out, int64_t count);
    bool skip(int64_t count);
    bool u16(uint16_t *v);    // little-endian
    bool u16be(uint16_t *v);  // big-endian
    bool u32(uint32_t *v);    // little-endian
    // A zero-terminated text: the first `keep` characters go into out (which
    // holds keep + 1 bytes), the rest up to the terminator is dropped. False
    // when the payload ends before the terminator.
    bool text(char *out, int keep, int *length = nullptr);
    int64_t left() const { return remaining_ + static_cast<int64_t>(len_ - pos_); }

private:
    static constexpr int32_t kBlock = 1 << 16;
    bool fill();
    VyrFile *file_ = nullptr;
    int64_t remaining_ = 0;  // bytes of the payload not yet in the buffer
    std::vector<uint8_t> buffer_;
    size_t pos_ = 0, len_ = 0;
};

// Writes a tagged-chunk file through a buffer; the first failure stops all
// further output and finish tells. `failAfter` (tests) fails the write that
// would take the file past that many bytes.
class ChunkWriter {
public:
    ChunkWriter(VyrFile *file, int64_t failAfter);
    ChunkWriter(const ChunkWriter &) = delete;
    ChunkWriter &operator=(const ChunkWriter &) = delete;
    void magic(uint32_t value);
    void begin(uint16_t id);
    void end();
    void bytes(const void *data, size_t count);
    void text(const char *t);  // with its terminator
    void u16(uint16_t v);
    void u16be(uint16_t v);
    void u32(uint32_t v);
    bool ok() const { return ok_; }
    bool finish();
    // Where the file stands with the buffer written out; the stream is
    // flushed, so that others may write beside it.
    int64_t flushedPosition();
    // Goes on at `end` after bytes written beside the writer up to there;
    // `written` false when they failed.
    void resumeAt(int64_t end, bool written);
    VyrFile *file() const { return file_; }
    int64_t failAfter() const { return failAfter_; }

private:
    static constexpr size_t kBlock = size_t{1} << 18;
    bool counted(int64_t count);
    void flush();
    void writeOut(const uint8_t *data, size_t count);
    VyrFile *file_;
    VyrChunkFile chunks_;
    int64_t failAfter_;
    int64_t written_ = 0;
    std::vector<uint8_t> buffer_;
    size_t used_ = 0;
    bool ok_ = true;
};

void alertPath(StringId id, const char *path) { vyrAlert(id, 1, path); }

// Threads that lay out or store the columns of a large file side by side.
int32_t fileThreads() { return static_cast<int32_t>(std::clamp(std::thread::hardware_concurrency(), 1u, 12u)); }

struct OpenFile {
    VyrFile file{};
    ~OpenFile() { vyrFileClose(&file); }
};

// Cells read from a file are stored as they stand: no automatic titles are
// made up for a title cell the file leaves empty.
struct AutoTitlesOff {
    int16_t saved = autoTitlesSetting;
    AutoTitlesOff() { autoTitlesSetting = 0; }
    ~AutoTitlesOff() { autoTitlesSetting = saved; }
    AutoTitlesOff(const AutoTitlesOff &) = delete;
    AutoTitlesOff &operator=(const AutoTitlesOff &) = delete;
};

int16_t lineHeightOf(const TableDoc *doc) { return doc->lineHeight > 0 ? doc->lineHeight : 1; }

int16_t clampPrecision(uint16_t stored) {
    return static_cast<int16_t>(std::min<int>(static_cast<int16_t>(stored) < 0 ? 0 : stored, kMaxPrecision));
}

// Stores a cell text of len characters unless the file's empty cell meets an empty cell.
bool storeCellText(VyrWindow *window, TableDoc *doc, int32_t line, int32_t column, const char *text, int len) {
    if (!len && !*tableDocCell(doc, line, column)) return true;
    return setCellText(window, line, column, text, len, 0) != 0;
}

// --- ZTF reading ----------------------------------------------------------

enum class Fault { None, Read, Order, Reported };

struct ZtfReader {
    VyrWindow *window = nullptr;
    TableDoc *doc = nullptr;
    int64_t fileSize = 0;
    bool haveCounts = false;
    bool haveRect = false;
    VyrRect rect{0, 0, 0, 0};
    PayloadReader in;

    Fault counts() {
        // A worksheet has one size: every further count would resize the
        // whole table again, so a small file could keep the reader busy.
        if (haveCounts) return Fault::Read;
        uint32_t lines = 0, columns = 0;
        if (!in.u32(&lines) || !in.u32(&columns)) return Fault::Read;
        auto l = static_cast<int32_t>(lines), c = static_cast<int32_t>(columns);
        if (l < 0 || c < 0) return Fault::Read;
        // Every cell takes at least its terminator in the file: counts that
        // the file cannot hold are a damaged file, not a table to allocate.
        if (int64_t{l} * c > fileSize) return Fault::Read;
        bool took = false;
        if (Fault f = takeAhead(l, c, &took); f != Fault::None) return f;
        if (!took && !resizeTableView(window, l, c)) return Fault::Reported;
        haveCounts = true;
        widest.assign(static_cast<size_t>(c), -2);
        seen.assign(static_cast<size_t>(c), 0);
        return Fault::None;
    }

    Fault lineFlags() {
        // Little-endian 16-bit flags, as the table holds them on such a machine.
        const auto count = static_cast<size_t>(doc->lineCount);
        if (!in.bytes(doc->lineFlags, static_cast<int64_t>(count * sizeof(int16_t)))) return Fault::Read;
        if constexpr (std::endian::native == std::endian::big)
            for (size_t l = 0; l < count; ++l) doc->lineFlags[l] =
                    static_cast<int16_t>(__builtin_bswap16(static_cast<uint16_t>(doc->lineFlags[l])));
        return Fault::None;
    }

    Fault columns() {
        const int32_t unit = lineHeightOf(doc);
        for (int32_t c = 0; c < doc->columnCount; ++c) {
            uint32_t dataSet = 0;
            uint16_t type = 0, side = 0, edge = 0;
            if (!in.u32(&dataSet) || !in.u16(&type) || !in.u16(&side) || !in.u16(&edge)) return Fault::Read;
            setColumnRoleFields(doc, c, static_cast<int32_t>(dataSet), type > kColumnLowerDeviation ? 0 : type,
                                side & 1);
            doc->columns[c].rightEdge = static_cast<int32_t>(int64_t{edge} * unit);
        }
        return Fault::None;
    }

    // The cells chunks are noted as their headers are read and stored
    // together, each column by one thread (a column's store is its own),
    // which reads its texts through one of a few buffers made beforehand.
    struct ColumnTexts {
        int32_t column = 0;
        int64_t offset = 0, length = 0;  // the texts' place in the file
        TableCellColumn *store = nullptr;  // where they go, with handles for `lines` lines
        int32_t lines = 0;
        int32_t widest = -1;      // the widest advance written, -1 for none
        int32_t widestText = -1;  // the same without the empty texts
        int32_t unmeasured = 0;   // lines stored before the advances were known
        bool complete = true, stored = true;
        bool sameChunk(const ColumnTexts &o) const {
            return column == o.column && offset == o.offset && length == o.length;
        }
    };
    static constexpr size_t kTextPad = 16;
    static constexpr int64_t kPieceBytes = int64_t{1} << 18;
    // The texts read from each column's start to size its pool.
    static constexpr int64_t kSampleBytes = int64_t{1} << 16;
    static constexpr int64_t kManyTextBytes = int64_t{1} << 20;
    // Columns noted at most before they are stored: a file of many small
    // chunks keeps few notes at a time.
    static constexpr size_t kBatchColumns = 4096;
    std::vector<ColumnTexts> batch;
    std::vector<ColumnTexts> *running = &batch;  // the batch the column threads store
    // The word of automatic line titles: a first column's text that is its
    // line's title is kept as a title handle, as writing the title keeps it.
    const char *lineWord = nullptr;
    int32_t lineWordLength = 0;
    VyrFile *file = nullptr;
    std::vector<int32_t> widest;  // by column: as readTableFileMeasured gives
    std::vector<char> seen;       // by column: 1 once its texts were read

    // The first run of cells chunks is found along the chunk headers before
    // the file is read, and stored into columns of its own while the caller
    // makes the window; the table takes those columns at its counts, when it
    // holds texts in its first lines at most (a new worksheet's), and they
    // stand for the first batch reading comes to.
    static constexpr int32_t kHeadLines = 64;
    struct Ahead {
        int32_t lines = -1, columns = -1;
        std::vector<ColumnTexts> batch;
        std::vector<TableCellColumn> stores;  // by batch entry, the reader's until the table takes them
        bool taken = false;
        void drop() {
            for (TableCellColumn &s : stores) cellColumnFree(s);
            stores.clear();
            batch.clear();
        }
        Ahead() = default;
        Ahead(const Ahead &) = delete;
        Ahead &operator=(const Ahead &) = delete;
        ~Ahead() { drop(); }
    } ahead;

    Fault cells(int64_t payload, int64_t length) {
        uint32_t index = 0;
        if (!in.u32(&index)) return Fault::Read;
        auto column = static_cast<int32_t>(index);
        if (column < 0 || column >= doc->columnCount) return Fault::Read;
        // A column twice in one batch would be stored by two threads.
        for (const ColumnTexts &t : batch)
            if (t.column == column) {
                if (Fault f = storeBatch(); f != Fault::None) return f;
                break;
            }
        ColumnTexts &t = batch.emplace_back();
        t.column = column;
        t.offset = payload + 4;
        t.length = length - 4;
        if (batch.size() >= kBatchColumns) return storeBatch();
        return Fault::None;
    }

    // Advances as cellTextAdvance gives them, a short text without a branch
    // on its length: its first 16 bytes are read whole (the texts lie in a
    // buffer padded for that), those past its end counting nothing.
    struct TextWidths {
        int32_t width[256];
        // From the advances of a worksheet's characters, `stride` apart.
        // The widths of every two characters (the first in the low byte), once made.
        const int32_t *pairs = nullptr;
        TextWidths(const int16_t *advances, size_t stride) {
            for (size_t c = 0; c < 256; ++c) width[c] = advances[c * stride];
            width[0] = 0;  // no text holds a zero
        }
        // Fills the room (65,536 widths) with those of every two characters.
        void pairUp(int32_t *room) {
            for (size_t x = 0; x < 256; ++x)
                for (size_t y = 0; y < 256; ++y) room[x | y << 8] = width[x] + width[y];
            pairs = room;
        }
        bool operator==(const TextWidths &o) const { return std::equal(width + 1, width + 256, o.width + 1); }
        // Summed as cellTextAdvance sums them.
        int32_t sum(const char *text, int32_t len) const {
            int32_t a = 0;
            for (int32_t i = 0; i < len; ++i) a += width[static_cast<unsigned char>(text[i])];
            return a;
        }
        [[gnu::always_inline]] int32_t advance(const char *text, int32_t len) const {
            if (std::endian::native != std::endian::little || len > 16) return sum(text, len);
            const auto keep = [](int32_t n) { return n >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * n)) - 1; };
            uint64_t a, b;
            std::memcpy(&a, text, 8);
            std::memcpy(&b, text + 8, 8);
            a &= keep(len);
            b &= keep(std::max(len - 8, 0));
            if (pairs) {
                // Two characters a lookup.
                const int32_t *q = pairs;
                return ((q[a & 0xFFFF] + q[(a >> 16) & 0xFFFF]) + (q[(a >> 32) & 0xFFFF] + q[a >> 48])) +
                       ((q[b & 0xFFFF] + q[(b >> 16) & 0xFFFF]) + (q[(b >> 32) & 0xFFFF] + q[b >> 48]));
            }
            unsigned char c[16];
            std::memcpy(c, &a, 8);
            std::memcpy(c + 8, &b, 8);
            const int32_t *w = width;
            return ((w[c[0]] + w[c[1]]) + (w[c[2]] + w[c[3]])) + ((w[c[4]] + w[c[5]]) + (w[c[6]] + w[c[7]])) +
                   ((w[c[8]] + w[c[9]]) + (w[c[10]] + w[c[11]])) + ((w[c[12]] + w[c[13]]) + (w[c[14]] + w[c[15]]));
        }
        // The same for a text that may end anywhere (no padding after it).
        int32_t advanceUnpadded(const char *text, int32_t len) const {
            if (len > 16) return sum(text, len);
            char padded[16] = {};
            std::memcpy(padded, text, static_cast<size_t>(len));
            return advance(padded, len);
        }
    };
    // The advances of the worksheet's font, once known: the column threads
    // measure from then on, and what they stored before is measured from the
    // store. While the window is made they are those its worksheet will
    // have, measured beforehand, and checked against it once it is there.
    std::optional<TextWidths> widthsRoom;
    std::atomic<const TextWidths *> widths{nullptr};
    // Set when the worksheet could not be made: the column threads stop.
    std::atomic<bool> abandoned{false};

    // Many texts are measured two characters a lookup, from a table made
    // for them (few would not pay for making it).
    bool manyTexts = false;
    std::unique_ptr<int32_t, void (*)(void *)> pairRoom{nullptr, vyrFree};
    void pairUpWidths() {
        if (!pairRoom) pairRoom.reset(static_cast<int32_t *>(vyrMalloc(65536 * static_cast<int32_t>(sizeof(int32_t)))));
        if (pairRoom) widthsRoom->pairUp(pairRoom.get());
    }
    // Not while column threads read the widths known before.
    void knowWidths(const int16_t *advances, size_t stride) {
        widthsRoom.emplace(advances, stride);
        if (manyTexts) pairUpWidths();
        widths.store(&*widthsRoom, std::memory_order_release);
    }
    // Whether the widths known are those of the worksheet's font.
    bool widthsAreTheWorksheets() const {
        return widthsRoom && *widthsRoom == TextWidths(&doc->charMetrics[0][0], 3);
    }

    // The line's number in decimal, counted along rather than written for each line.
    struct LineNumber {
        char digits[12] = {'0'};
        int32_t count = 1;
        void next() {
            int32_t i = count - 1;
            while (i >= 0 && digits[i] == '9') digits[i--] = '0';
            if (i >= 0) {
                ++digits[i];
                return;
            }
            std::memmove(digits + 1, digits, static_cast<size_t>(count));
            digits[0] = '1';
            ++count;
        }
        // Whether the text is "word number", as the line's title reads.
        bool is(const char *word, int32_t wordLength, const char *text, int32_t len) const {
            return len == wordLength + 1 + count && text[wordLength] == ' ' &&
                   std::memcmp(text + wordLength + 1, digits, static_cast<size_t>(count)) == 0 &&
                   std::memcmp(text, word, static_cast<size_t>(wordLength)) == 0;
        }
    };

    // Where the text at pos ends (its terminator); the padding's zeros end
    // the search within the piece.
    static size_t textEnd(const char *p, size_t pos) {
        for (;; pos += 8) {
            uint64_t w;
            std::memcpy(&w, p + pos, 8);
            const uint64_t zeros = (w - 0x0101010101010101ull) & ~w & 0x8080808080808080ull;
            if (zeros) return pos + static_cast<size_t>(std::countr_zero(zeros) >> 3);
        }
    }

    // Room for the column's texts, estimated from those at its start and
    // bounded by what its part of the file can hold, so that the pool takes
    // one block per size instead of growing chunk by chunk.
    void reserveFor(const ColumnTexts &t, char *sample) {
        TableCellColumn &store = *t.store;
        if (t.column == 0) (void)cellTitlesReady(store, lineWord);
        const auto size = static_cast<size_t>(std::min(t.length, kSampleBytes));
        if (!size || vyrFileReadAt(file, t.offset, sample, static_cast<int32_t>(size)) != static_cast<int32_t>(size))
            return;
        std::memset(sample + size, 0, kTextPad);
        int32_t counts[kCellSlotClasses] = {};
        LineNumber number;
        int32_t line = 0;
        for (size_t pos = 0; line < t.lines; ++line) {
            const size_t end = textEnd(sample, pos);
            if (end >= size) break;
            const auto len = static_cast<int32_t>(std::min<size_t>(end - pos, kCellTextMax));
            if (len > 0 && !(t.column == 0 && number.is(lineWord, lineWordLength, sample + pos, len))) ++counts[len / 4];
            if (t.column == 0) number.next();
            pos = end + 1;
        }
        if (line == 0) return;
        const int64_t lines = t.lines;
        for (int c = 0; c < kCellSlotClasses; ++c) {
            // A text of this size takes at least 4c characters and its terminator.
            const int64_t most = std::min(lines, t.length / (4 * c + 1));
            counts[c] = static_cast<int32_t>(std::min(most, counts[c] * lines / line));
        }
        // Without the room the texts take their chunks one by one.
        (void)cellReserveTexts(store, counts);
    }

    // The buffers the column threads read through, one taken by each task
    // while it runs; at most as many run at once as there are buffers.
    std::vector<std::unique_ptr<char, void (*)(void *)>> pieces;
    std::vector<char *> freePieces;
    std::mutex piecesLock;
    size_t pieceSize = 0;

    char *takePiece() {
        const std::lock_guard<std::mutex> hold(piecesLock);
        if (freePieces.empty()) return nullptr;
        char *room = freePieces.back();
        freePieces.pop_back();
        return room;
    }
    void givePiece(char *room) {
        const std::lock_guard<std::mutex> hold(piecesLock);
        freePieces.push_back(room);
    }

    // Buffers for `threads` column threads and the room of every column of
    // the batch, made before the threads start; the number of buffers made.
    int32_t prepare(std::vector<ColumnTexts> &texts, size_t threads) {
        if (!lineWord) {
            lineWord = vyrGetString(kStrLineTitleWord);
            lineWordLength = static_cast<int32_t>(strnlen(lineWord, kCellTextMax));
        }
        int64_t longest = 0, total = 0;
        for (const ColumnTexts &t : texts) {
            longest = std::max(longest, t.length);
            total += t.length;
        }
        if (total >= kManyTextBytes && !manyTexts) {
            manyTexts = true;
            if (widthsRoom) pairUpWidths();
        }
        pieceSize = static_cast<size_t>(std::min(longest, kPieceBytes));
        pieces.clear();
        freePieces.clear();
        const auto roomBytes = static_cast<int32_t>(kCellTextMax + pieceSize + kTextPad);
        for (size_t i = 0; i < threads; ++i) {
            pieces.emplace_back(static_cast<char *>(vyrMalloc(roomBytes)), vyrFree);
            if (pieces.back()) freePieces.push_back(pieces.back().get());
        }
        if (!freePieces.empty())
            for (const ColumnTexts &t : texts)
                if (t.lines > 0) reserveFor(t, freePieces.front() + kCellTextMax);
        running = &texts;
        return std::max<int32_t>(1, static_cast<int32_t>(freePieces.size()));
    }

    void finishRun() {
        pieces.clear();
        freePieces.clear();
        running = &batch;
    }

    // The widest advance of a short text in a slot whose next 16 bytes may
    // be read: its length found among them.
    static int32_t slotAdvance(const TextWidths &w, const char *text) {
        uint64_t a, b;
        std::memcpy(&a, text, 8);
        std::memcpy(&b, text + 8, 8);
        const auto zeros = [](uint64_t v) { return (v - 0x0101010101010101ull) & ~v & 0x8080808080808080ull; };
        const uint64_t za = zeros(a);
        const auto len = static_cast<int32_t>(za ? std::countr_zero(za) >> 3 : 8 + (std::countr_zero(zeros(b)) >> 3));
        return w.advance(text, len);
    }

    // The widest advance of the texts a column read ahead holds so far,
    // measured from its store: every slot handed out holds one of them (a
    // fresh store frees none), and its titles lie in its lines before `to`.
    // Part `part` of `parts` takes its share of each run of slots and of the lines.
    int32_t widestStored(const ColumnTexts &t, const TextWidths &w, int32_t to, int32_t part = 0, int32_t parts = 1) const {
        struct Widest {
            const TextWidths *w;
            int32_t part, parts;
            int32_t most = -1;
        } m{&w, part, parts};
        cellVisitSlots(*t.store, [](void *argument, const char *slots, int32_t bytes, uint32_t count) {
            auto *m = static_cast<Widest *>(argument);
            const int64_t first = int64_t{count} * m->part / m->parts, last = int64_t{count} * (m->part + 1) / m->parts;
            const int64_t end = int64_t{count} * bytes, stop = last * bytes;
            int32_t most = m->most;
            int64_t at = first * bytes;
            if (std::endian::native == std::endian::little && bytes <= 16)
                for (; at < stop && at + 16 <= end; at += bytes) most = std::max(most, slotAdvance(*m->w, slots + at));
            for (; at < stop; at += bytes) {
                const char *text = slots + at;
                most = std::max(most, m->w->advanceUnpadded(text, static_cast<int32_t>(strnlen(text, static_cast<size_t>(bytes)))));
            }
            m->most = most;
        }, &m);
        if (t.column == 0) {
            const int32_t wordAdvance = w.width[static_cast<unsigned char>(' ')] + w.sum(lineWord, lineWordLength);
            const uint32_t *handles = t.store->handles;
            LineNumber number;
            for (int32_t l = 0; l < to; ++l, number.next())
                if (l % parts == part && cellHandleIsTitle(handles[l]))
                    m.most = std::max(m.most, wordAdvance + w.sum(number.digits, number.count));
        }
        return m.most;
    }
    void measureStored(ColumnTexts &t, const TextWidths &w, int32_t to) const {
        // Every text stored here was one of at least a character.
        const int32_t most = widestStored(t, w, to);
        t.widest = std::max(t.widest, most);
        t.widestText = std::max(t.widestText, most);
    }

    // One column's texts, a piece of the file at a time. A text cut by the
    // end of a piece is carried (its kept part) to just before the next.
    // Nothing is allocated here: threads that map memory stall each other's
    // first touches of theirs.
    static void storeColumn(void *reader, int32_t task) {
        auto *self = static_cast<ZtfReader *>(reader);
        ColumnTexts &t = (*self->running)[static_cast<size_t>(task)];
        TableCellColumn &store = *t.store;
        const int32_t lines = t.lines;
        if (lines == 0) return;
        char *const room = self->takePiece();
        if (!room) {
            t.stored = false;
            return;
        }
        // The handles' pages are first touched by writes that keep their
        // values: read first, a fresh page would map the shared zero page,
        // and writing it then stops every thread of the process to flush it.
        constexpr int32_t kHandlesAPage = 4096 / sizeof(uint32_t);
        const auto touch = [&](int32_t l) { std::atomic_ref<uint32_t>(store.handles[l]).fetch_or(0, std::memory_order_relaxed); };
        for (int32_t l = 0; l < lines; l += kHandlesAPage) touch(l);
        touch(lines - 1);
        constexpr size_t kCarry = kCellTextMax;
        const size_t piece = self->pieceSize;
        char *const data = room + kCarry;
        const TextWidths *widths = self->widths.load(std::memory_order_acquire);
        const bool titles = t.column == 0;
        // A first column's titles are stored the general way.
        std::optional<CellAppender> appender;
        if (!titles) appender.emplace(store);
        LineNumber number;
        int32_t widest = -1, widestText = -1;
        int64_t at = t.offset, left = t.length;
        size_t held = 0;  // kept characters of a text cut by the last piece, just before data
        int32_t line = 0;
        bool complete = true, stored = true;
        while (line < lines) {
            if (!widths && (widths = self->widths.load(std::memory_order_acquire)) && line > 0) {
                // The store is measured as it stands, its places given back.
                appender.reset();
                self->measureStored(t, *widths, line);
                if (!titles) appender.emplace(store);
            }
            if (left <= 0 || self->abandoned.load(std::memory_order_relaxed)) {
                complete = false;
                break;
            }
            const auto n = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(piece)));
            if (vyrFileReadAt(self->file, at, data, static_cast<int32_t>(n)) != static_cast<int32_t>(n)) {
                complete = false;
                break;
            }
            at += static_cast<int64_t>(n);
            left -= static_cast<int64_t>(n);
            std::memset(data + n, 0, kTextPad);
            const char *p = data - held;
            const size_t size = held + n;
            size_t pos = 0;  // from p
            while (line < lines) {
                const size_t end = textEnd(p, pos);
                if (end >= size) break;
                // What exceeds a cell is dropped; an empty text meeting an empty cell changes nothing.
                const auto len = static_cast<int32_t>(std::min<size_t>(end - pos, kCellTextMax));
                uint32_t *handle = &store.handles[line];
                if (len > 0 || *handle) {
                    const bool isTitle = titles && number.is(self->lineWord, self->lineWordLength, p + pos, len);
                    if (appender && len > 0 && !*handle) {
                        *handle = appender->store(p + pos, len);
                        stored = *handle != 0;
                    } else if (appender) {
                        // A store over a text takes the column's places back for a moment.
                        appender.reset();
                        stored = cellStoreText(store, handle, p + pos, len) != 0;
                        appender.emplace(store);
                    } else {
                        stored = (isTitle ? cellStoreTitle(store, handle, self->lineWord, line)
                                          : cellStoreText(store, handle, p + pos, len)) != 0;
                    }
                    if (!stored) break;
                    if (widths) {
                        const int32_t advance = widths->advance(p + pos, len);
                        widest = std::max(widest, advance);
                        if (len > 0) widestText = std::max(widestText, advance);
                    }
                }
                ++line;
                if (titles) number.next();
                pos = end + 1;
            }
            if (!stored || line == lines) break;
            // The unfinished text's kept part moves to just before the next piece.
            const size_t kept = std::min(size - pos, kCarry);
            std::memmove(data - kept, p + pos, kept);
            held = kept;
        }
        appender.reset();
        self->givePiece(room);
        t.widest = std::max(t.widest, widest);
        t.widestText = std::max(t.widestText, widestText);
        if (!widths) t.unmeasured = line;
        t.complete = complete;
        t.stored = stored;
    }

    // What the column threads stored before the advances were known,
    // measured once they are, a part of a column a task.
    static constexpr int32_t kMeasureParts = 4;
    std::vector<int32_t> partWidest;
    static void measurePart(void *reader, int32_t task) {
        auto *self = static_cast<ZtfReader *>(reader);
        const ColumnTexts &t = (*self->running)[static_cast<size_t>(task / kMeasureParts)];
        if (t.unmeasured > 0 && t.stored)
            self->partWidest[static_cast<size_t>(task)] = self->widestStored(
                t, *self->widths.load(std::memory_order_acquire), t.unmeasured, task % kMeasureParts, kMeasureParts);
    }
    void measureUnmeasured(int32_t threads) {
        std::vector<ColumnTexts> &texts = *running;
        partWidest.assign(texts.size() * kMeasureParts, -1);
        vyrRunTasks(static_cast<int32_t>(partWidest.size()), measurePart, this, threads);
        for (size_t i = 0; i < texts.size(); ++i) {
            for (int32_t k = 0; k < kMeasureParts; ++k) {
                const int32_t most = partWidest[i * kMeasureParts + static_cast<size_t>(k)];
                texts[i].widest = std::max(texts[i].widest, most);
                texts[i].widestText = std::max(texts[i].widestText, most);
            }
            texts[i].unmeasured = 0;
        }
    }

    // The counts and the first run of cells chunks, as reading will come to
    // them; false when the file takes another course (reading then stores
    // every batch as it comes to it, and fails where the file does).
    bool lookAhead() {
        VyrChunkFile chunks;
        chunks.file = file;
        chunks.reading = 1;
        chunks.filter = nullptr;
        int64_t lines = -1, columns = -1;
        uint16_t id = 0;
        std::vector<ColumnTexts> run;
        while (vyrChunkRead(&chunks, &id)) {
            const int64_t start = chunks.chunkStart, length = int64_t{chunks.chunkEnd} - chunks.chunkStart;
            uint8_t b[8];
            if (id == kChunkCounts) {
                if (lines >= 0 || length < 8 || vyrFileReadAt(file, start, b, 8) != 8) return false;
                lines = static_cast<int32_t>(littleU32(b));
                columns = static_cast<int32_t>(littleU32(b + 4));
                if (lines <= 0 || columns <= 0 || lines * columns > chunks.fileSize ||
                    !tableSizeAllowed(static_cast<int32_t>(lines), static_cast<int32_t>(columns)))
                    return false;
                continue;
            }
            if (id != kChunkCells) {
                if (!run.empty()) break;
                continue;
            }
            if (lines < 0 || length < 4 || vyrFileReadAt(file, start, b, 4) != 4) return false;
            const auto column = static_cast<int32_t>(littleU32(b));
            if (column < 0 || column >= columns) return false;
            if (std::any_of(run.begin(), run.end(), [&](const ColumnTexts &t) { return t.column == column; })) break;
            ColumnTexts &t = run.emplace_back();
            t.column = column;
            t.offset = start + 4;
            t.length = length - 4;
            t.lines = static_cast<int32_t>(lines);
            if (run.size() >= kBatchColumns) break;
        }
        if (run.empty()) return false;
        ahead.stores.assign(run.size(), TableCellColumn{});
        const int64_t handleBytes = int64_t{tableCapacityFor(static_cast<int32_t>(lines))} * static_cast<int64_t>(sizeof(uint32_t));
        if (handleBytes > INT32_MAX) return false;
        for (size_t i = 0; i < run.size(); ++i) {
            // Fresh blocks come cleared, and stay untouched until written.
            ahead.stores[i].handles = static_cast<uint32_t *>(vyrMalloc(static_cast<int32_t>(handleBytes)));
            if (!ahead.stores[i].handles) {
                ahead.drop();
                return false;
            }
            run[i].store = &ahead.stores[i];
        }
        ahead.lines = static_cast<int32_t>(lines);
        ahead.columns = static_cast<int32_t>(columns);
        ahead.batch = std::move(run);
        return true;
    }

    // Stores the run found ahead, own(ownArgument) running on this thread
    // beside; then measures what was stored before the advances were known,
    // or all of it again when those taken beforehand were not the worksheet's.
    void storeAhead(void (*own)(void *), void *ownArgument) {
        const auto threads =
            static_cast<size_t>(std::min<int64_t>(fileThreads(), static_cast<int64_t>(ahead.batch.size()))) + (own ? 1 : 0);
        const int32_t ready = prepare(ahead.batch, threads);
        vyrRunTasksBeside(static_cast<int32_t>(ahead.batch.size()), storeColumn, this, ready, own, ownArgument);
        if (!abandoned.load() && doc && !widthsAreTheWorksheets()) {
            knowWidths(&doc->charMetrics[0][0], 3);
            for (ColumnTexts &t : ahead.batch) {
                t.widest = t.widestText = -1;
                t.unmeasured = t.lines;
            }
        }
        if (!abandoned.load() && widths.load() &&
            std::any_of(ahead.batch.begin(), ahead.batch.end(), [](const ColumnTexts &t) { return t.unmeasured > 0; }))
            measureUnmeasured(std::max<int32_t>(ready, fileThreads()));
        finishRun();
    }

    // The table takes the columns read ahead in place of its own, when the
    // file's counts are those they were read for; a text written over one of
    // the table's in its first lines is measured as writing it would be.
    Fault takeAhead(int32_t lines, int32_t columns, bool *took) {
        *took = false;
        if (ahead.batch.empty() || lines != ahead.lines || columns != ahead.columns || doc->lineCount > kHeadLines) {
            ahead.drop();
            return Fault::None;
        }
        const int64_t bytes = int64_t{columns} * static_cast<int64_t>(sizeof(TableCellColumn));
        auto *taken = bytes <= INT32_MAX ? static_cast<TableCellColumn *>(vyrMalloc(static_cast<int32_t>(bytes))) : nullptr;
        if (!taken) {
            ahead.drop();
            return Fault::None;
        }
        const int32_t head = std::min({kHeadLines, doc->lineCount, lines});
        for (size_t i = 0; i < ahead.batch.size(); ++i) {
            ColumnTexts &t = ahead.batch[i];
            taken[t.column] = ahead.stores[i];
            if (t.column >= doc->columnCount) continue;
            const uint32_t *old = doc->cells[t.column].handles;
            for (int32_t l = 0; l < head; ++l)
                if (old[l] && !ahead.stores[i].handles[l]) t.widest = std::max(t.widest, 0);
        }
        const int ok = resizeTableTaking(doc, lines, columns, taken);
        vyrFree(taken);
        updateTableExtent(window);
        if (!ok) return Fault::Reported;
        // The table owns them now.
        ahead.stores.clear();
        ahead.taken = true;
        *took = true;
        return Fault::None;
    }

    // Stores the batch; the columns then widen as the texts written one by one would have widened them.
    Fault storeBatch() {
        if (batch.empty()) return Fault::None;
        if (ahead.taken) {
            // The first batch was stored ahead: it is this one unless the file changed under the reader.
            ahead.taken = false;
            if (!std::equal(batch.begin(), batch.end(), ahead.batch.begin(), ahead.batch.end(),
                            [](const ColumnTexts &a, const ColumnTexts &b) { return a.sameChunk(b); })) {
                ahead.batch.clear();
                batch.clear();
                return Fault::Read;
            }
            batch = std::move(ahead.batch);
            ahead.batch.clear();
        } else {
            for (ColumnTexts &t : batch) {
                t.store = &doc->cells[t.column];
                t.lines = doc->lineCount;
            }
            // Everything the threads need is allocated here, beforehand.
            const auto threads = static_cast<size_t>(std::min<int64_t>(fileThreads(), static_cast<int64_t>(batch.size())));
            const int32_t ready = prepare(batch, doc->lineCount > 0 ? threads : 0);
            vyrRunTasks(static_cast<int32_t>(batch.size()), storeColumn, this, ready);
            finishRun();
        }
        Fault fault = Fault::None;
        for (const ColumnTexts &t : batch) {
            if (t.widest >= 0 && doc->measure) fitColumnToAdvance(window, t.column, t.widest, 0);
            // A column read twice is measured again by whoever needs its widest text.
            if (std::exchange(seen[static_cast<size_t>(t.column)], 1)) widest[static_cast<size_t>(t.column)] = -2;
            else widest[static_cast<size_t>(t.column)] = t.widestText;
            if (fault != Fault::None) continue;
            if (!t.stored) {
                vyrAlertBeep(kAlertNoMemory);
                fault = Fault::Reported;
            } else if (!t.complete) {
                fault = Fault::Read;
            }
        }
        batch.clear();
        return fault;
    }

    Fault titles() {
        for (auto &t : doc->titles)
            if (!in.text(t, kTitleChars)) return Fault::Read;
        return Fault::None;
    }

    Fault formulas() {
        char formula[kFormulaChars + 1];
        for (int32_t c = 0; c < doc->columnCount; ++c) {
            uint16_t precision = 0;
            if (!in.text(formula, kFormulaChars) || !in.u16(&precision)) return Fault::Read;
            TableColumn &col = doc->columns[c];
            std::memcpy(col.formula, formula, std::strlen(formula) + 1);
            col.precision = static_cast<uint8_t>(clampPrecision(precision));
        }
        return Fault::None;
    }

    Fault description() {
        uint32_t length = 0;
        if (!in.u32(&length)) return Fault::Read;
        if (length > static_cast<uint32_t>(INT32_MAX - 1) || static_cast<int64_t>(length) > in.left())
            return Fault::Read;
        auto n = static_cast<int32_t>(length);
        std::vector<char> bytes(static_cast<size_t>(n));
        if (n > 0 && !in.bytes(bytes.data(), n)) return Fault::Read;
        // Consumers read the description as one text: it always ends with a zero.
        if (n > 0 && bytes.back() != '\0') bytes.push_back('\0');
        const auto count = static_cast<int32_t>(bytes.size());
        if (!vyrArrayResize(&doc->description, count)) {
            vyrAlertBeep(kAlertNoMemory);
            return Fault::Reported;
        }
        if (count > 0) std::memcpy(doc->description.data, bytes.data(), bytes.size());
        return Fault::None;
    }

    Fault font() {
        char name[kFontNameChars + 1];
        char marker[kMarkerChars + 1];
        uint16_t size = 0, inUse = 0;
        if (!in.text(name, kFontNameChars) || !in.u16(&size) || !in.text(marker, kMarkerChars) || !in.u16(&inUse))
            return Fault::Read;
        doc->fontId = vyrFontFind(0, kVyrFamilyHelvetica, name);
        // A size no font has keeps the worksheet's own.
        auto points = static_cast<int16_t>(size);
        if (points >= 1 && points <= 999) doc->fontSize = points;
        std::memcpy(doc->missingMarker, marker, std::strlen(marker) + 1);
        doc->missingInUse = inUse ? 1 : 0;
        return Fault::None;
    }

    Fault windowRect() {
        uint16_t v[4];
        for (auto &x : v)
            if (!in.u16be(&x)) return Fault::Read;
        rect = VyrRect{static_cast<int16_t>(v[0]), static_cast<int16_t>(v[1]), static_cast<int16_t>(v[2]),
                       static_cast<int16_t>(v[3])};
        haveRect = true;
        return Fault::None;
    }

    Fault chunk(uint16_t id, int64_t payload, int64_t length) {
        // Columns read so far are stored before anything else changes the table.
        if (id != kChunkCells)
            if (Fault f = storeBatch(); f != Fault::None) return f;
        switch (id) {
        case kChunkCounts: return counts();
        case kChunkLineFlags: return haveCounts ? lineFlags() : Fault::Order;
        case kChunkColumns: return haveCounts ? columns() : Fault::Order;
        case kChunkCells: return haveCounts ? cells(payload, length) : Fault::Order;
        case kChunkTitles: return titles();
        case kChunkFormulas: return haveCounts ? formulas() : Fault::Order;
        case kChunkDescription: return description();
        case kChunkFont: return font();
        case kChunkRect: return windowRect();
        default: return Fault::None;  // a chunk of another kind is skipped
        }
    }
};

void placeWindow(VyrWindow *window, VyrRect r) {
    if (r.w <= 0) return;
    if (r.x < 0) r.x = 0;
    if (r.y < 0) r.y = 0;
    if (VyrWindow *desk = vyrWinDesk()) {
        int16_t deskW = 0, deskH = 0;
        vyrWinGetSize(desk, &deskW, &deskH);
        r.w = static_cast<int16_t>(std::min<int32_t>(r.w, deskW - r.x));
        r.h = static_cast<int16_t>(std::min<int32_t>(r.h, deskH - r.y));
    }
    // A rectangle that lies wholly off the desk leaves the window where it is.
    if (r.w <= 0 || r.h <= 0) return;
    vyrWinSetRect(window, &r);
    window->clientArea = r;
}

// --- ZTF writing ----------------------------------------------------------

uint16_t storedRightEdge(int32_t rightEdge, int16_t lineHeight) {
    if (rightEdge <= 0) return 0;
    // A wide worksheet's edges outgrow the field: they end at its top, and
    // reading gives the columns beyond their default width again.
    int64_t units = (int64_t{rightEdge} + lineHeight / 2) / lineHeight;
    return static_cast<uint16_t>(std::min<int64_t>(units, UINT16_MAX));
}

// The cells chunks are laid out and written side by side, a range of lines
// of a column a task: the texts are counted first, so that every range
// knows its place in the file. The tasks fill buffers of a fixed set made
// beforehand and queue them; the file takes one writer at a time, so
// whichever task finds the writing free writes every buffer queued, and
// the others go on filling instead of waiting their turn.
class CellWriter {
public:
    CellWriter(ChunkWriter &out, const TableDoc *doc) : out_(out), doc_(doc) {}
    CellWriter(const CellWriter &) = delete;
    CellWriter &operator=(const CellWriter &) = delete;
    ~CellWriter() {
        for (Buffer &b : buffers_) vyrFree(b.data);
    }

    void write() {
        const int64_t base = out_.flushedPosition();
        if (!out_.ok()) return;
        const int32_t columns = doc_->columnCount;
        perColumn_ = std::max<int32_t>(1, (doc_->lineCount + kLines - 1) / kLines);
        const int64_t ranges = int64_t{columns} * perColumn_;
        if (ranges > INT32_MAX) return out_.resumeAt(base, false);
        bytes_.assign(static_cast<size_t>(ranges), 0);
        at_.assign(static_cast<size_t>(ranges), 0);
        payload_.assign(static_cast<size_t>(columns), 0);
        const int32_t threads = std::min<int32_t>(fileThreads(), static_cast<int32_t>(ranges));
        vyrRunTasks(static_cast<int32_t>(ranges), count, this, threads);
        int64_t end = base;
        for (int32_t c = 0; c < columns; ++c) {
            int64_t payload = 4;
            end += kHeader;
            for (int32_t k = 0; k < perColumn_; ++k) {
                const size_t r = static_cast<size_t>(c) * static_cast<size_t>(perColumn_) + static_cast<size_t>(k);
                at_[r] = end;
                end += bytes_[r];
                payload += bytes_[r];
            }
            // Chunk lengths and places are 32-bit: a larger worksheet does not fit a file.
            if (payload > INT32_MAX || end > INT32_MAX) return out_.resumeAt(base, false);
            payload_[static_cast<size_t>(c)] = static_cast<uint32_t>(payload);
        }
        // One buffer more than the tasks can hold at once, so that a task
        // waiting for one always gets it from a write under way.
        const size_t room = static_cast<size_t>(std::min<int64_t>(kBuffer, end - base));
        buffers_.resize(static_cast<size_t>(threads) + 2);
        for (Buffer &b : buffers_) {
            b.data = static_cast<char *>(vyrMalloc(static_cast<int32_t>(room)));
            if (!b.data) return out_.resumeAt(base, false);
            free_.push_back(&b);
        }
        room_ = room;
        vyrRunTasks(static_cast<int32_t>(ranges), lay, this, threads);
        // Buffers queued after the last writer looked are written here.
        writeQueued();
        startWriteback();
        out_.resumeAt(end, !failed_.load());
    }

private:
    static constexpr int32_t kLines = 1 << 16;
    static constexpr int64_t kBuffer = int64_t{1} << 20;
    static constexpr int32_t kHeader = kVyrChunkHeaderSize + 4;  // the chunk's header, the column index

    struct Range {
        int32_t column, first, last;
    };
    Range range(int32_t r) const {
        const int32_t k = r % perColumn_;
        return {r / perColumn_, k * kLines, std::min(doc_->lineCount, (k + 1) * kLines)};
    }
    struct Span {
        int64_t at = 0, bytes = 0;
    };
    // A line each: the tasks fill theirs side by side.
    struct alignas(64) Buffer {
        char *data = nullptr;
        int64_t at = 0;  // where its bytes go in the file
        size_t used = 0;
    };

    static void count(void *writer, int32_t r) {
        auto *self = static_cast<CellWriter *>(writer);
        const Range g = self->range(r);
        const TableCellColumn &store = self->doc_->cells[g.column];
        int64_t n = 0;
        // An empty cell is an empty text.
        for (int32_t l = g.first; l < g.last; ++l)
            n += store.handles[l] ? static_cast<int64_t>(std::strlen(cellHandleText(store, store.handles[l]))) + 1 : 1;
        self->bytes_[static_cast<size_t>(r)] = n;
    }

    // Writes at the place, or as much of it as fits before a failure the tests ask for.
    bool put(int64_t at, const char *data, int64_t n) {
        const int64_t failAfter = out_.failAfter();
        if (failAfter >= 0 && at + n > failAfter) {
            if (failAfter > at) vyrFileWriteAt(out_.file(), at, data, static_cast<int32_t>(failAfter - at));
            return false;
        }
        return vyrFileWriteAt(out_.file(), at, data, static_cast<int32_t>(n)) != 0;
    }

    // Writes what is queued while no one else writes; true when this thread wrote.
    bool writeQueued() {
        bool wrote = false;
        std::unique_lock<std::mutex> writing(writing_, std::try_to_lock);
        while (writing.owns_lock()) {
            for (;;) {
                Buffer *b;
                {
                    std::lock_guard<std::mutex> guard(lock_);
                    if (queued_.empty()) break;
                    b = queued_.front();
                    queued_.pop_front();
                }
                const Span span{b->at, static_cast<int64_t>(b->used)};
                const bool put = !failed_.load(std::memory_order_relaxed) && this->put(span.at, b->data, span.bytes);
                if (!put) failed_ = true;
                release(b, put ? &span : nullptr);
                wrote = true;
            }
            writing.unlock();
            // A buffer queued while the writing was being given up finds no writer.
            std::lock_guard<std::mutex> guard(lock_);
            if (queued_.empty()) break;
            writing.try_lock();
        }
        return wrote;
    }

    // Gives the buffer back, with the span of the file it went to when written.
    void release(Buffer *b, const Span *written = nullptr) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            free_.push_back(b);
            if (written) written_.push_back(*written);
        }
        freed_.notify_all();
    }

    // On a file system that writes a replaced file out before the rename over
    // it, the rename then finds the pages on their way. Started by a thread
    // other than the writer's, which would wait for it.
    void startWriteback() {
        std::unique_lock<std::mutex> starting(startingWriteback_, std::try_to_lock);
        if (!starting.owns_lock()) return;
        for (;;) {
            Span span;
            {
                std::lock_guard<std::mutex> guard(lock_);
                if (written_.empty()) return;
                span = written_.front();
                written_.pop_front();
            }
            vyrFileStartWriteback(out_.file(), span.at, span.bytes);
        }
    }

    void queue(Buffer *b) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            queued_.push_back(b);
        }
        if (!writeQueued()) startWriteback();
    }

    Buffer *take() {
        for (;;) {
            {
                std::unique_lock<std::mutex> guard(lock_);
                if (!free_.empty()) {
                    Buffer *b = free_.back();
                    free_.pop_back();
                    return b;
                }
                if (queued_.empty()) {
                    // Every other buffer is being filled or written: one comes back.
                    freed_.wait(guard, [&] { return !free_.empty() || !queued_.empty(); });
                    continue;
                }
            }
            if (!writeQueued()) {
                std::unique_lock<std::mutex> guard(lock_);
                freed_.wait(guard, [&] { return !free_.empty(); });
            }
        }
    }

    static void lay(void *writer, int32_t r) {
        auto *self = static_cast<CellWriter *>(writer);
        if (self->failed_.load(std::memory_order_relaxed)) return;
        const Range g = self->range(r);
        const auto index = static_cast<size_t>(r);
        const bool first = g.first == 0;
        const int64_t start = self->at_[index] - (first ? kHeader : 0);
        const int64_t size = self->bytes_[index] + (first ? kHeader : 0);
        const size_t room = self->room_;
        Buffer *b = self->take();
        b->at = start;
        b->used = 0;
        if (first) {
            const uint32_t payload = self->payload_[static_cast<size_t>(g.column)];
            const auto column = static_cast<uint32_t>(g.column);
            // Placed by the tasks, the chunk knows its length before its header is written.
            uint8_t header[kHeader];
            vyrChunkHeader(header, kChunkCells, payload);
            for (int k = 0; k < 4; ++k) header[kVyrChunkHeaderSize + k] = static_cast<uint8_t>(column >> (8 * k));
            std::memcpy(b->data, header, kHeader);
            b->used = kHeader;
        }
        const TableCellColumn &store = self->doc_->cells[g.column];
        int64_t laid = 0;  // bytes of the range in buffers queued
        // Filled through locals: the buffer records are written when one is queued.
        char *data = b->data;
        size_t used = b->used;
        for (int32_t l = g.first; l < g.last; ++l) {
            const char *text = store.handles[l] ? cellHandleText(store, store.handles[l]) : "";
            const size_t n = std::strlen(text) + 1;
            if (used + n > room) {
                b->used = used;
                laid += static_cast<int64_t>(used);
                const int64_t next = b->at + static_cast<int64_t>(used);
                // The counted size was passed: the texts changed under the writer.
                if (n > room || laid + static_cast<int64_t>(n) > size) {
                    self->failed_ = true;
                    self->release(b);
                    return;
                }
                self->queue(b);
                if (self->failed_.load(std::memory_order_relaxed)) return;
                b = self->take();
                b->at = next;
                data = b->data;
                used = 0;
            }
            std::memcpy(data + used, text, n);
            used += n;
        }
        b->used = used;
        if (laid + static_cast<int64_t>(b->used) != size) {
            self->failed_ = true;
            self->release(b);
            return;
        }
        self->queue(b);
    }

    ChunkWriter &out_;
    const TableDoc *doc_;
    int32_t perColumn_ = 1;
    std::vector<int64_t> bytes_;  // by range: its texts with their terminators
    std::vector<int64_t> at_;     // by range: where its first text goes
    std::vector<uint32_t> payload_;  // by column: its chunk's length
    std::vector<Buffer> buffers_;
    size_t room_ = 0;                // bytes a buffer holds
    std::vector<Buffer *> free_;  // under lock_
    std::deque<Buffer *> queued_;  // under lock_, in the order filled
    std::deque<Span> written_;     // under lock_: write-back not yet started
    std::mutex startingWriteback_;
    std::mutex lock_;
    std::condition_variable freed_;
    std::mutex writing_;  // held by the one thread writing
    std::atomic<bool> failed_{false};
};

void writeCells(ChunkWriter &out, const TableDoc *doc) {
    if (!out.ok()) return;
    CellWriter(out, doc).write();
}

bool writeWorksheet(ChunkWriter &out, VyrWindow *window, const TableDoc *doc) {
    out.magic(kWorksheetFileMagic);

    out.begin(kChunkCounts);
    out.u32(static_cast<uint32_t>(doc->lineCount));
    out.u32(static_cast<uint32_t>(doc->columnCount));
    out.end();

    out.begin(kChunkLineFlags);
    if constexpr (std::endian::native == std::endian::little) {
        // The flags stand in memory as the file stores them.
        if (doc->lineCount > 0) out.bytes(doc->lineFlags, static_cast<size_t>(doc->lineCount) * sizeof *doc->lineFlags);
    } else {
        for (int32_t l = 0; l < doc->lineCount; ++l) out.u16(static_cast<uint16_t>(doc->lineFlags[l]));
    }
    out.end();

    const int16_t unit = lineHeightOf(doc);
    out.begin(kChunkColumns);
    for (int32_t c = 0; c < doc->columnCount; ++c) {
        const TableColumn &col = doc->columns[c];
        out.u32(static_cast<uint32_t>(col.dataSet));
        out.u16(col.type);
        out.u16(static_cast<uint16_t>(col.side & 1));
        out.u16(storedRightEdge(col.rightEdge, unit));
    }
    out.end();

    writeCells(out, doc);

    out.begin(kChunkTitles);
    for (const auto &t : doc->titles) out.text(t);
    out.end();

    out.begin(kChunkFormulas);
    for (int32_t c = 0; c < doc->columnCount; ++c) {
        const TableColumn &col = doc->columns[c];
        out.text(col.formula);
        out.u16(col.precision);
    }
    out.end();

    const auto *description = static_cast<const char *>(doc->description.data);
    if (doc->description.count > 0 && description && description[0]) {
        out.begin(kChunkDescription);
        out.u32(static_cast<uint32_t>(doc->description.count));
        out.bytes(description, doc->description.count);
        out.end();
    }

    char fontName[kVyrFontNameMax];
    if (!vyrFontName(doc->fontId, fontName)) fontName[0] = '\0';
    out.begin(kChunkFont);
    out.text(fontName);
    out.u16(static_cast<uint16_t>(doc->fontSize));
    out.text(doc->missingMarker);
    out.u16(static_cast<uint16_t>(doc->missingInUse));
    out.end();

    out.begin(kChunkRect);
    const VyrRect &r = window->clientArea;
    for (int16_t v : {r.x, r.y, r.w, r.h}) out.u16be(static_cast<uint16_t>(v));
    out.end();
    return out.finish();
}

}  // namespace

// --- the byte streams -----------------------------------------------------

namespace {

PayloadReader::PayloadReader(VyrFile *file, int64_t length) { reset(file, length); }

void PayloadReader::reset(VyrFile *file, int64_t length) {
    file_ = file;
    remaining_ = length < 0 ? 0 : length;
    pos_ = len_ = 0;
    if (buffer_.empty()) buffer_.resize(kBlock);
}

bool PayloadReader::fill() {
    if (remaining_ <= 0 || !file_) return false;
    auto n = static_cast<int32_t>(std::min<int64_t>(remaining_, kBlock));
    if (!vyrFileRead(file_, buffer_.data(), n)) {
        remaining_ = 0;
        return false;
    }
    remaining_ -= n;
    pos_ = 0;
    len_ = static_cast<size_t>(n);
    return true;
}

bool PayloadReader::bytes(void *out, int64_t count) {
    auto *to = static_cast<uint8_t *>(out);
    while (count > 0) {
        if (pos_ == len_ && count >= kBlock && count <= remaining_) {
            // Large runs go straight to the caller.
            const auto n = static_cast<int32_t>(std::min<int64_t>(count, INT32_MAX / 2));
            if (!vyrFileRead(file_, to, n)) {
                remaining_ = 0;
                return false;
            }
            remaining_ -= n;
            to += n;
            count -= n;
            continue;
        }
        if (pos_ == len_ && !fill()) return false;
        size_t n = std::min<size_t>(len_ - pos_, static_cast<size_t>(count));
        std::memcpy(to, buffer_.data() + pos_, n);
        pos_ += n;
        to += n;
        count -= static_cast<int64_t>(n);
    }
    return true;
}

bool PayloadReader::skip(int64_t count) {
    if (count < 0 || count > left()) return false;
    size_t buffered = std::min<size_t>(len_ - pos_, static_cast<size_t>(count));
    pos_ += buffered;
    count -= static_cast<int64_t>(buffered);
    while (count > 0) {
        auto step = static_cast<int32_t>(std::min<int64_t>(count, INT32_MAX));
        if (!vyrFileSeek(file_, 1, step)) return false;
        remaining_ -= step;
        count -= step;
    }
    return true;
}

bool PayloadReader::u16(uint16_t *v) {
    uint8_t b[2];
    if (!bytes(b, 2)) return false;
    *v = static_cast<uint16_t>(b[0] | b[1] << 8);
    return true;
}

bool PayloadReader::u16be(uint16_t *v) {
    uint8_t b[2];
    if (!bytes(b, 2)) return false;
    *v = static_cast<uint16_t>(b[0] << 8 | b[1]);
    return true;
}

bool PayloadReader::u32(uint32_t *v) {
    uint8_t b[4];
    if (!bytes(b, 4)) return false;
    *v = littleU32(b);
    return true;
}

bool PayloadReader::text(char *out, int keep, int *length) {
    int kept = 0;
    for (;;) {
        if (pos_ == len_ && !fill()) {
            out[kept] = '\0';
            if (length) *length = kept;
            return false;
        }
        const uint8_t *from = buffer_.data() + pos_;
        const size_t avail = len_ - pos_;
        const auto *zero = static_cast<const uint8_t *>(std::memchr(from, 0, avail));
        const size_t run = zero ? static_cast<size_t>(zero - from) : avail;
        const size_t take = std::min<size_t>(run, static_cast<size_t>(keep - kept));
        std::memcpy(out + kept, from, take);
        kept += static_cast<int>(take);
        pos_ += run;
        if (zero) {
            ++pos_;
            out[kept] = '\0';
            if (length) *length = kept;
            return true;
        }
    }
}

ChunkWriter::ChunkWriter(VyrFile *file, int64_t failAfter) : file_(file), failAfter_(failAfter), buffer_(kBlock) {
    chunks_.file = file;
    chunks_.reading = 0;
}

void ChunkWriter::magic(uint32_t value) {
    if (!ok_) return;
    ok_ = counted(4) && vyrChunkMagic(&chunks_, value);
}

void ChunkWriter::begin(uint16_t id) {
    flush();
    if (ok_) ok_ = counted(6) && vyrChunkBegin(&chunks_, id);
}

void ChunkWriter::end() {
    flush();
    if (ok_) ok_ = vyrChunkEnd(&chunks_) != 0;
}

bool ChunkWriter::finish() {
    flush();
    return ok_;
}

int64_t ChunkWriter::flushedPosition() {
    flush();
    // A seek to where the stream stands writes out its own buffer.
    if (ok_) ok_ = written_ <= INT32_MAX && vyrFileSeek(file_, 0, static_cast<int32_t>(written_)) != 0;
    return written_;
}

void ChunkWriter::resumeAt(int64_t end, bool written) {
    if (!ok_) return;
    ok_ = written && end <= INT32_MAX && vyrFileSeek(file_, 0, static_cast<int32_t>(end)) != 0;
    if (!written) file_->error = kVyrFileWriteFailed;
    written_ = end;
}

void ChunkWriter::bytes(const void *data, size_t count) {
    const auto *from = static_cast<const uint8_t *>(data);
    if (count >= kBlock) {
        // A whole column goes to the file as it stands.
        flush();
        for (size_t n; count > 0 && ok_; from += n, count -= n) {
            n = std::min<size_t>(count, size_t{1} << 30);
            writeOut(from, n);
        }
        return;
    }
    while (count > 0 && ok_) {
        if (used_ == buffer_.size()) flush();
        size_t n = std::min(count, buffer_.size() - used_);
        std::memcpy(buffer_.data() + used_, from, n);
        used_ += n;
        from += n;
        count -= n;
    }
}

void ChunkWriter::text(const char *t) { bytes(t, std::strlen(t) + 1); }

void ChunkWriter::u16(uint16_t v) {
    const uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
    bytes(b, 2);
}

void ChunkWriter::u16be(uint16_t v) {
    const uint8_t b[2] = {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
    bytes(b, 2);
}

void ChunkWriter::u32(uint32_t v) {
    const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                          static_cast<uint8_t>(v >> 24)};
    bytes(b, 4);
}

bool ChunkWriter::counted(int64_t count) {
    if (failAfter_ >= 0 && written_ + count > failAfter_) {
        file_->error = kVyrFileWriteFailed;
        return false;
    }
    written_ += count;
    return true;
}

void ChunkWriter::flush() {
    if (ok_ && used_ > 0) writeOut(buffer_.data(), used_);
    used_ = 0;
}

void ChunkWriter::writeOut(const uint8_t *data, size_t n) {
    if (failAfter_ >= 0 && written_ + static_cast<int64_t>(n) > failAfter_) {
        // What fits before the simulated full disk still reaches the file.
        auto part = static_cast<int32_t>(std::max<int64_t>(failAfter_ - written_, 0));
        if (part > 0) vyrFileWrite(file_, data, part);
        file_->error = kVyrFileWriteFailed;
        ok_ = false;
    } else {
        ok_ = vyrFileWrite(file_, data, static_cast<int32_t>(n)) != 0;
        written_ += static_cast<int64_t>(n);
    }
}

}  // namespace

// --- the interfaces -------------------------------------------------------

void tableFileFailWriteAfter(int64_t bytes) { g_failAfter = bytes; }

namespace {

struct Making {
    ZtfReader *reader;
    VyrWindow *(*make)(void *);
    void *argument;
    VyrWindow *window = nullptr;
};

// Makes the window beside the column threads, which measure in the font a
// new worksheet has as soon as its advances are known.
void makeBeside(void *argument) {
    auto *m = static_cast<Making *>(argument);
    int16_t advances[256];
    if (tableFontAdvances(worksheetFontId, worksheetFontSize, advances)) m->reader->knowWidths(advances, 1);
    m->window = m->make(m->argument);
    TableDoc *doc = tableDocOf(m->window);
    if (!doc) {
        m->reader->abandoned = true;
        return;
    }
    m->reader->window = m->window;
    m->reader->doc = doc;
}

// Reads the file into the window's worksheet, or (window null) into that of
// the window make(argument) makes while the first columns are being stored;
// *made is then that window. 1, or 0 after an alert naming the path.
int readZtf(VyrWindow *window, VyrWindow *(*make)(void *), void *argument, VyrWindow **made, const char *path,
            std::vector<int32_t> *widest) {
    if (!path || (!window && !make) || (window && !tableDocOf(window))) return 0;
    VyrWaitPointer busy;
    OpenFile f;
    if (!vyrFileOpen(&f.file, path, 'r')) {
        alertPath(kAlertCannotOpenFile, path);
        return 0;
    }
    VyrChunkFile chunks;
    chunks.file = &f.file;
    chunks.reading = 1;
    chunks.filter = nullptr;  // every header passes here, so a damaged one is told from the end
    if (!vyrChunkMagic(&chunks, kWorksheetFileMagic)) {
        alertPath(kAlertNotAWorksheet, path);
        return 0;
    }

    AutoTitlesOff autoTitlesOff;
    ZtfReader reader;
    reader.file = &f.file;
    if (window) {
        reader.window = window;
        reader.doc = tableDocOf(window);
        reader.knowWidths(&reader.doc->charMetrics[0][0], 3);
    }
    Making making{&reader, make, argument};
    const bool ahead = reader.lookAhead();
    // Reading starts again after the magic.
    if (!vyrFileSeek(&f.file, 0, 4)) {
        alertPath(kAlertCannotReadFile, path);
        return 0;
    }
    if (ahead) reader.storeAhead(window ? nullptr : makeBeside, &making);
    else if (!window) makeBeside(&making);
    if (!window) {
        *made = making.window;
        if (!reader.doc) return 0;
        window = making.window;
    }
    TableDoc *doc = reader.doc;

    int64_t nextHeader = 4;
    Fault fault = Fault::None;
    uint16_t id = 0;
    while (fault == Fault::None) {
        if (!vyrChunkRead(&chunks, &id)) {
            // Only a list that ends where its last chunk ends is whole.
            if (chunks.fileSize < 0 || nextHeader != chunks.fileSize) fault = Fault::Read;
            break;
        }
        reader.fileSize = chunks.fileSize;
        nextHeader = chunks.chunkEnd;
        const int64_t length = int64_t{chunks.chunkEnd} - chunks.chunkStart;
        reader.in.reset(&f.file, length);
        fault = reader.chunk(id, chunks.chunkStart, length);
    }
    if (fault == Fault::None) fault = reader.storeBatch();
    vyrFileClose(&f.file);
    switch (fault) {
    case Fault::None: break;
    case Fault::Read: alertPath(kAlertCannotReadFile, path); return 0;
    case Fault::Order: alertPath(kAlertTableChunkOrder, path); return 0;
    case Fault::Reported: return 0;
    }

    normaliseColumnEdges(window);
    updateTableExtent(window);
    doc->titled = 1;
    doc->windowNumber = 0;
    if (reader.haveRect) placeWindow(window, reader.rect);
    if (widest) *widest = std::move(reader.widest);
    return 1;
}

}  // namespace

int readTableFile(VyrWindow *window, const char *path) { return readTableFileMeasured(window, path, nullptr); }

int readTableFileMeasured(VyrWindow *window, const char *path, std::vector<int32_t> *widest) {
    return window ? readZtf(window, nullptr, nullptr, nullptr, path, widest) : 0;
}

int readTableFileMaking(const char *path, VyrWindow *(*make)(void *), void *argument, VyrWindow **made,
                        std::vector<int32_t> *widest) {
    if (!made || !make) return 0;
    *made = nullptr;
    return readZtf(nullptr, make, argument, made, path, widest);
}

int readLegacyTableFile(VyrWindow *window, const char *path) {
    TableDoc *doc = tableDocOf(window);
    if (!doc || !path) return 0;
    VyrWaitPointer busy;
    OpenFile f;
    int32_t size = -1;
    if (!vyrFileOpen(&f.file, path, 'r') || !vyrFileSeek(&f.file, 2, 0) || (size = vyrFileTell(&f.file)) < 0 ||
        !vyrFileSeek(&f.file, 0, 0)) {
        alertPath(kAlertCannotOpenFile, path);
        return 0;
    }
    PayloadReader in(&f.file, size);
    char tag[4];
    if (!in.bytes(tag, 4)) {
        alertPath(kAlertCannotOpenFile, path);
        return 0;
    }
    const bool v3 = std::memcmp(tag, "TB3", 4) == 0;
    if (!v3 && std::memcmp(tag, "TB2", 4) != 0) {
        alertPath(kAlertNotAWorksheet, path);
        return 0;
    }
    uint16_t lineWord = 0, columnWord = 0;
    if (!in.u16be(&lineWord) || !in.u16be(&columnWord)) {
        alertPath(kAlertCannotOpenFile, path);
        return 0;
    }
    const int32_t lines = static_cast<int16_t>(lineWord), columns = static_cast<int16_t>(columnWord);
    const int64_t records = int64_t{lines} * 4 + int64_t{columns} * (v3 ? 10 : 8);
    // The records and one terminator per cell must be there before anything is made of the counts.
    if (lines < 0 || columns < 0 || records + int64_t{lines} * columns > in.left()) {
        alertPath(kAlertCannotOpenFile, path);
        return 0;
    }
    if (!resizeTableView(window, lines, columns)) return 0;
    for (int32_t l = 0; l < lines; ++l) activateLine(doc, l);
    for (int32_t c = 0; c < columns; ++c) clearColumnRole(doc, c);
    if (!in.skip(records)) {
        alertPath(kAlertCannotOpenFile, path);
        return 0;
    }

    AutoTitlesOff autoTitlesOff;
    char text[kConvertBuffer];
    for (int32_t l = 0; l < lines; ++l) {
        for (int32_t c = 0; c < columns; ++c) {
            if (!in.text(text, kCellTextMax)) {
                alertPath(kAlertCannotOpenFile, path);
                return 0;
            }
            vyrTextToPm(text);
            text[kCellTextMax] = '\0';
            if (!storeCellText(window, doc, l, c, text, static_cast<int>(std::strlen(text)))) return 0;
        }
    }
    for (auto &t : doc->titles) t[0] = '\0';
    for (auto &t : doc->titles) {
        if (!in.text(text, kTitleChars)) break;
        vyrTextToPm(text);
        text[kTitleChars] = '\0';
        std::memcpy(t, text, std::strlen(text) + 1);
    }
    for (int32_t c = 0; c < columns; ++c) {
        if (!in.text(text, kFormulaChars)) break;
        TableColumn &col = doc->columns[c];
        std::memcpy(col.formula, text, std::strlen(text) + 1);
        uint16_t precision = 0;
        if (!in.u16be(&precision)) break;
        col.precision = static_cast<uint8_t>(clampPrecision(precision));
    }
    normaliseColumnEdges(window);
    updateTableExtent(window);
    return 1;
}

int saveTable(VyrWindow *window, const char *path) {
    const int64_t failAfter = std::exchange(g_failAfter, -1);
    TableDoc *doc = tableDocOf(window);
    if (!doc || !path || !*path) return 0;
    VyrWaitPointer busy;
    // The worksheet keeps its file's name: a path it cannot hold whole is not saved to.
    static_assert(sizeof doc->name >= kVyrPathMax);
    if (!vyrPathFits(path)) return 0;
    VyrFileBeside beside(path);
    if (!beside.file()) {
        alertPath(kAlertCannotWriteFile, path);
        return 0;
    }
    bool ok;
    {
        ChunkWriter out(beside.file(), failAfter);
        ok = writeWorksheet(out, window, doc);
    }
    if (!ok || !beside.replace()) {
        alertPath(kAlertCannotWriteFile, path);
        return 0;
    }
    std::snprintf(doc->name, sizeof doc->name, "%s", path);
    doc->titled = 1;
    doc->windowNumber = 0;
    doc->modified = 0;
    vyrWinSetTitle(window, path);
    return 1;
}
