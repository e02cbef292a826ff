// The writers of the export: plain text and CSV, DIF and LaTeX tables.
#include "app/worksheet/export.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/worksheet/tablecells.h"
#include "app/worksheet/tabledoc.h"
#include "layer/core/vyrcodec.h"
#include "layer/core/vyrarray.h"
#include "layer/core/vyrfile.h"
#include "layer/core/vyrmem.h"
#include "layer/core/vyrmouse.h"
#include "layer/core/vyrnum.h"
#include "layer/core/vyrprogress.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrpath.h"
#include "layer/core/vyrwork.h"
#include "resources/zelk_ids.h"

namespace {

bool sameLetters(const char *a, const char *b) {
    for (; *a && *b; ++a, ++b)
        if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

// Extensions match without regard to case.
bool extensionIs(const char *fileName, std::initializer_list<const char *> wanted) {
    char ext[kVyrPathMax];
    vyrPathGetExt(fileName, ext);
    for (const char *w : wanted)
        if (sameLetters(ext, w)) return true;
    return false;
}

}  // namespace

bool filterTextExport(const char *fileName) { return extensionIs(fileName, {"TXT", "ASC", "PRN"}); }
bool filterCsvExport(const char *fileName) { return extensionIs(fileName, {"CSV"}); }
bool filterDifExport(const char *fileName) { return extensionIs(fileName, {"DIF"}); }
bool filterTexExport(const char *fileName) { return extensionIs(fileName, {"TEX"}); }

const ExportFormatEntry exportFormats[kExportFormatCount] = {
    {kStrFilterText, kExportText, filterTextExport},
    {kStrFilterCsv, kExportCsv, filterCsvExport},
    {kStrFilterDif, kExportDif, filterDifExport},
    {kStrFilterLatex, kExportLatex, filterTexExport},
};

ExportOptions defaultExportOptions() {
    ExportOptions o;
    // Files on this system end their lines with LF unless the user asks otherwise.
    o.lfOnly = 1;
    return o;
}

ExportOptions exportDialogOptions = defaultExportOptions();
int16_t exportLastRow = 0;

int16_t exportFileFilter(const char *fileName, int16_t filterIndex) {
    if (!fileName) return 0;
    if (filterIndex == 1) return 1;
    if (filterIndex == 0) {
        for (const ExportFormatEntry &e : exportFormats)
            if (e.filter(fileName)) return 1;
        return 0;
    }
    const int k = filterIndex - 2;
    if (k < 0 || k >= kExportFormatCount) return 0;
    return exportFormats[k].filter(fileName) ? 1 : 0;
}

// ---- the lines and columns written ----

namespace {

int64_t g_failAfter = -1;

struct Span {
    int32_t low, high;
    bool holds(int32_t i) const { return i >= low && i <= high; }
};

Span selectionSpan(int32_t a, int32_t b) { return a <= b ? Span{a, b} : Span{b, a}; }

// The exported lines and columns from `first` on, in order.
struct ExportPlan {
    std::vector<int32_t> lines, columns;
};

bool lineExported(const TableDoc *doc, const ExportOptions &o, int32_t line) {
    // Chosen lines leave out those the user has excluded, as charts do.
    if (o.selectionOnly &&
        (!selectionSpan(doc->anchorLine, doc->extentLine).holds(line) || getLineFlag(doc, line) == 0))
        return false;
    return docLineHasData(doc, line) != 0;
}

bool columnExported(const TableDoc *doc, const ExportOptions &o, int32_t column) {
    return !o.selectionOnly || selectionSpan(doc->anchorColumn, doc->extentColumn).holds(column);
}

// `everyLine` keeps blank lines too.
std::vector<int32_t> exportedColumns(const TableDoc *doc, const ExportOptions &o, int32_t first) {
    std::vector<int32_t> columns;
    for (int32_t c = first; c < doc->columnCount; ++c)
        if (columnExported(doc, o, c)) columns.push_back(c);
    return columns;
}

ExportPlan planExport(const TableDoc *doc, const ExportOptions &o, int32_t first) {
    ExportPlan plan;
    for (int32_t l = first; l < doc->lineCount; ++l)
        if (lineExported(doc, o, l)) plan.lines.push_back(l);
    plan.columns = exportedColumns(doc, o, first);
    return plan;
}

// ---- the file ----

// Collects the text and writes it in large pieces to a new file beside the
// target, which replaces the target only once everything is written.
class ExportFile {
public:
    explicit ExportFile(const char *path)
        : failAfter_(std::exchange(g_failAfter, -1)), beside_(path ? path : ""), file_(beside_.file()) {
        if (!file_) return;
        buffer_.reserve(kPiece + 4096);
        good_ = true;
    }
    ExportFile(const ExportFile &) = delete;
    ExportFile &operator=(const ExportFile &) = delete;

    bool good() const { return good_; }
    std::string &out() { return buffer_; }
    // Writes the collected text once there is enough of it.
    bool pace() { return buffer_.size() < kPiece || flush(); }

    // Writes text made elsewhere, after what was collected.
    bool write(const char *data, size_t count) {
        if (!good_ || (!buffer_.empty() && data != buffer_.data() && !flush())) return false;
        bool cut = false;
        if (failAfter_ >= 0 && written_ + static_cast<int64_t>(count) > failAfter_) {
            count = static_cast<size_t>(failAfter_ - written_);
            cut = true;
        }
        // vyrFileWrite takes at most 2 GiB at a time.
        for (size_t at = 0; at < count && !cut;) {
            const size_t piece = std::min<size_t>(count - at, size_t{1} << 30);
            if (!vyrFileWrite(file_, data + at, static_cast<int32_t>(piece))) cut = true;
            at += piece;
        }
        written_ += static_cast<int64_t>(count);
        if (cut) good_ = false;
        return good_;
    }

    bool commit() {
        if (!good_ || !flush()) return false;
        return good_ = beside_.replace() != 0;
    }

private:
    static constexpr size_t kPiece = 1 << 16;

    bool flush() {
        const bool ok = write(buffer_.data(), buffer_.size());
        buffer_.clear();
        return ok;
    }

    int64_t failAfter_;
    VyrFileBeside beside_;
    VyrFile *file_;
    std::string buffer_;
    int64_t written_ = 0;
    bool good_ = false;
};

// The progress form of a large table, or the wait pointer.
class ExportProgress {
public:
    ExportProgress(VyrWindow *window, const TableDoc *doc, const char *path, const ExportOptions &o,
                   bool formAllowed)
        : window_(window), lineCount_(doc->lineCount) {
        if (!window_) return;
        const int64_t cells = int64_t{doc->lineCount} * doc->columnCount;
        if (formAllowed && o.progress && (cells > 1000 || vyrPathIsFloppy(path))) {
            char title[512];
            std::snprintf(title, sizeof title, vyrGetString(kStrExportProgressTitle), path);
            progress_ = vyrProgressOpen(window_, title, 0);
        }
        if (!progress_) vyrMouseShape(kPointerWait);
    }
    ~ExportProgress() {
        if (window_) vyrProgressClose(progress_);
    }
    ExportProgress(const ExportProgress &) = delete;
    ExportProgress &operator=(const ExportProgress &) = delete;

    // false once the user has cancelled.
    bool before(int32_t line) {
        if (!progress_ || lineCount_ <= 0) return true;
        const auto percent = static_cast<int16_t>(int64_t{line} * 100 / lineCount_);
        if (percent == shown_) return true;
        shown_ = percent;
        return vyrProgressSet(progress_, percent, vyrGetString(kStrExportProgressText)) != 0;
    }

private:
    VyrWindow *window_;
    VyrProgress *progress_ = nullptr;
    int32_t lineCount_;
    int16_t shown_ = -1;
};

const char *lineEndOf(const ExportOptions &o) { return o.lfOnly ? "\n" : "\r\n"; }

void appendQuoted(std::string &out, const char *text) {
    out += '"';
    for (const char *p = text; *p; ++p) {
        if (*p == '"') out += '"';
        out += *p;
    }
    out += '"';
}

// Cells leave for other programs in their code page: text and CSV in the
// system's (UTF-8), DIF in Windows-1252, which is what spreadsheets read it in.
const char *cellForOthers(const char *text, std::string &held, bool windows1252) {
    const char *p = text;
    while (*p && static_cast<unsigned char>(*p) < 0x80) ++p;
    if (!*p) return text;
    const size_t n = std::strlen(text);
    held = windows1252 ? vyrTextToWindows1252(text, n) : vyrTextToUtf8(text, n);
    return held.c_str();
}

// ---- text and CSV ----

// Between blank-separated cells a number keeps no blanks of its own, or its
// parts would be read back as cells of their own.
void appendTextCell(std::string &out, const char *text, bool point, bool blankSeparated) {
    if (!vyrIsNumberOnly(text)) {
        appendQuoted(out, text);
        return;
    }
    const size_t start = out.size(), length = std::strlen(text);
    // Most numbers hold no blank: they go over whole.
    if (!blankSeparated || !std::memchr(text, ' ', length)) {
        out.append(text, length);
    } else {
        for (const char *p = text; *p; ++p)
            if (*p != ' ') out += *p;
    }
    if (point) {
        const size_t comma = out.find(',', start);
        if (comma != std::string::npos) out[comma] = '.';
    }
}

bool g_cellByCell = false;

struct TextLayout {
    char separator;
    bool point;  // a decimal comma becomes a point
    bool blankSeparated;
    const char *lineEnd;
    size_t lineEndLength;
};

// Eight bytes at a time: the high bit of each byte of the answer tells.
constexpr uint64_t kEachByte = 0x0101010101010101ull, kHighBits = 0x8080808080808080ull;

uint64_t bytesEqual(uint64_t w, unsigned char c) {
    const uint64_t x = w ^ (kEachByte * c);
    return ~(((x & ~kHighBits) + ~kHighBits) | x) & kHighBits;
}

// Digits of ASCII.
uint64_t digitBytes(uint64_t w) {
    const uint64_t low = w & ~kHighBits;
    const uint64_t from0 = (low | kHighBits) - kEachByte * '0';
    const uint64_t to9 = kEachByte * (0x80 + '9') - low;
    return from0 & to9 & ~w & kHighBits;
}

bool mayStartNumber(unsigned char c) {
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == ',' || c == ' ';
}

// Most cells are plain numbers, "[sign]digits[.digits]", which go over as
// they are (a comma a point where wanted), or words of ASCII without quotes,
// which go in quotes. Gives the end of what was written, or null for a cell
// that takes the general way (appendTextCell). Writes up to eight bytes
// beyond what it gives.
char *appendCommonCell(char *to, const char *text, bool point) {
    if constexpr (std::endian::native != std::endian::little) return nullptr;
    const size_t n = std::strlen(text);
    const auto first = static_cast<unsigned char>(text[0]);
    if (n == 0) {
        to[0] = to[1] = '"';
        return to + 2;
    }
    const bool number = mayStartNumber(first);
    if (number && first == ' ') return nullptr;
    if (!number && (first == '"' || first >= 0x80)) return nullptr;
    char *const out = number ? to : to + 1;
    // Of the bytes after the first: neither digit nor separator; quotes or beyond ASCII; commas.
    uint64_t stray = 0, foreign = 0, commas = 0;
    int separators = 0;
    const auto take = [&](uint64_t w, uint64_t valid) {
        const uint64_t comma = bytesEqual(w, ',') & valid;
        const uint64_t separator = (bytesEqual(w, '.') & valid) | comma;
        stray |= valid & ~digitBytes(w) & ~separator;
        foreign |= (bytesEqual(w, '"') | w) & valid;
        commas |= comma;
        separators += (separator != 0) + ((separator & (separator - 1)) != 0);
    };
    if (n < 8) {
        uint64_t w = 0;
        std::memcpy(&w, text, n);
        take(w, kHighBits & ~uint64_t{0x80} & ((uint64_t{1} << (8 * n)) - 1));
        std::memcpy(out, &w, 8);
    } else {
        size_t at = 0;
        for (uint64_t w, valid = kHighBits & ~uint64_t{0x80}; at + 8 <= n; at += 8, valid = kHighBits) {
            std::memcpy(&w, text + at, 8);
            take(w, valid);
            std::memcpy(out + at, &w, 8);
        }
        if (at < n) {
            // The last bytes, in a word that ends with the text and overlaps the one before.
            uint64_t w;
            std::memcpy(&w, text + n - 8, 8);
            take(w, kHighBits & (~uint64_t{0} << (8 * (8 - (n - at)))));
            std::memcpy(out + n - 8, &w, 8);
        }
    }
    if (!number) {
        if (foreign) return nullptr;
        to[0] = '"';
        to[n + 1] = '"';
        return to + n + 2;
    }
    // A sign, digits and at most one separator, with a digit among them.
    const bool firstSeparator = first == '.' || first == ',';
    separators += firstSeparator ? 1 : 0;
    if (stray || separators > 1 || n - static_cast<size_t>(separators) - (first == '+' || first == '-') == 0)
        return nullptr;
    if (point && (commas || first == ',')) *std::find(to, to + n, ',') = '.';
    return to + n;
}

// What appendCommonCell writes at most: the text, two quotes and a word beyond.
constexpr size_t kCommonCellMax = kCellTextMax + 2 + 8;

// Room in the buffer for `bytes` more after `used`.
[[gnu::noinline]] void growBuffer(std::string &buffer, size_t wanted) {
    buffer.resize(std::max(wanted, buffer.size() * 2));
}

// Writes the text of the lines [from, to) of the table at the start of
// `buffer`, which grows as needed and is never shrunk; gives its length.
// `everyLine` keeps blank lines too.
size_t formatTextLines(const TableDoc *doc, const ExportOptions &o, const std::vector<int32_t> &columns,
                       const TextLayout &layout, bool everyLine, int32_t from, int32_t to, std::string &buffer) {
    size_t used = 0;
    std::string held, general;
    // Room for `bytes` more, a separator and a line end.
    const size_t tail = 1 + layout.lineEndLength;
    const auto room = [&](size_t bytes) {
        if (buffer.size() - used < bytes + tail) growBuffer(buffer, used + bytes + tail);
        return buffer.data() + used;
    };
    const auto cell = [&](const char *text, bool first) {
        char *at = room(kCommonCellMax);
        if (!first) *at++ = layout.separator;
        char *end = g_cellByCell ? nullptr : appendCommonCell(at, text, layout.point);
        if (!end) {
            used = static_cast<size_t>(at - buffer.data());
            general.clear();
            appendTextCell(general, cellForOthers(text, held, false), layout.point, layout.blankSeparated);
            end = std::copy(general.begin(), general.end(), room(general.size()));
        }
        used = static_cast<size_t>(end - buffer.data());
    };
    const size_t count = columns.size();
    // The texts of a few lines are looked up a column at a time, which
    // reads the cell store in its order, before they are written line by line.
    constexpr size_t kLookedUp = 2048;
    const int32_t span = count > 0 && count <= kLookedUp / 2 ? static_cast<int32_t>(kLookedUp / count) : 1;
    std::vector<const char *> texts(span > 1 ? count * static_cast<size_t>(span) : 0);
    for (int32_t line = from; line < to; ++line) {
        const int32_t k = (line - from) % span;
        if (span > 1 && k == 0) {
            const int32_t n = std::min(span, to - line);
            for (size_t j = 0; j < count; ++j) {
                const TableCellColumn &store = doc->cells[columns[j]];
                const char **into = texts.data() + j * static_cast<size_t>(span);
                for (int32_t i = 0; i < n; ++i) {
                    into[i] = cellHandleText(store, store.handles[line + i]);
                    __builtin_prefetch(into[i]);
                }
            }
        }
        if (!everyLine && !lineExported(doc, o, line)) continue;
        for (size_t j = 0; j < count; ++j) {
            const TableCellColumn &store = doc->cells[columns[j]];
            cell(span > 1 ? texts[j * static_cast<size_t>(span) + static_cast<size_t>(k)]
                          : cellHandleText(store, store.handles[line]),
                 j == 0);
        }
        used = static_cast<size_t>(std::copy_n(layout.lineEnd, layout.lineEndLength, room(0)) - buffer.data());
    }
    return used;
}

// Lines are made in blocks, several blocks side by side, while the blocks
// made before them are written to the file in order. A block holds about
// kBlockBytes, its lines counted from what the round before made a line (the
// first round a small one), and at most kBlockCells cells, so that the
// buffers stay a few MB for most tables and bounded for any.
constexpr int64_t kBlockBytes = int64_t{1} << 17;
constexpr int64_t kBlockCells = 1 << 13, kFirstBlockCells = 1 << 11;
constexpr int32_t kBlocksAtOnce = 16;

int32_t textThreads() { return static_cast<int32_t>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u)); }

struct TextBlocks {
    const TableDoc *doc;
    const ExportOptions *o;
    const std::vector<int32_t> *columns;
    TextLayout layout;
    bool everyLine;
    ExportFile *file;
    // Two sets of buffers: one being made, the other being written.
    std::vector<std::string> made[2];
    std::vector<size_t> lengths[2];
    // The round being made: its set, first line and lines a block.
    int32_t makeSet = 0, roundLine = 0, linesPerBlock = 1;
    int32_t writeCount = 0;
    bool written = true;

    int32_t startOf(int32_t task) const {
        return static_cast<int32_t>(std::min<int64_t>(roundLine + int64_t{task} * linesPerBlock, doc->lineCount));
    }
    static void make(void *argument, int32_t task) {
        auto *b = static_cast<TextBlocks *>(argument);
        const auto k = static_cast<size_t>(task);
        b->lengths[b->makeSet][k] = formatTextLines(b->doc, *b->o, *b->columns, b->layout, b->everyLine,
                                                    b->startOf(task), b->startOf(task + 1), b->made[b->makeSet][k]);
    }
    static void write(void *argument) {
        auto *b = static_cast<TextBlocks *>(argument);
        const int32_t set = 1 - b->makeSet;
        for (size_t k = 0; k < static_cast<size_t>(b->writeCount) && b->written; ++k)
            b->written = b->file->write(b->made[set][k].data(), b->lengths[set][k]);
    }
};

int16_t writeText(const TableDoc *doc, VyrWindow *window, const char *path, const ExportOptions &o, int16_t csv,
                  bool everyLine = false) {
    if (!doc) return 0;
    ExportFile file(path);
    if (!file.good()) return 0;
    const int32_t first = o.noTitles ? 1 : 0;
    const std::vector<int32_t> columns = exportedColumns(doc, o, first);
    ExportProgress progress(window, doc, path, o, true);
    TextBlocks b{doc, &o, &columns, {}, everyLine, &file, {}, {}};
    b.layout.separator = csv == kTextCsv ? ',' : (csv == kTextTabs ? '\t' : ' ');
    b.layout.point = o.decimalPoint || csv;
    b.layout.blankSeparated = csv != kTextCsv;
    b.layout.lineEnd = lineEndOf(o);
    b.layout.lineEndLength = std::strlen(b.layout.lineEnd);
    const int64_t cellsALine = std::max<int64_t>(static_cast<int64_t>(columns.size()), 1);
    // Blank lines count too: a block never takes more than kBlockCells cells.
    const int64_t mostLines = std::max<int64_t>(kBlockCells / cellsALine, 1);
    if (!g_cellByCell) b.linesPerBlock = static_cast<int32_t>(std::max<int64_t>(kFirstBlockCells / cellsALine, 1));
    for (int set = 0; set < 2; ++set) {
        b.made[set].resize(static_cast<size_t>(kBlocksAtOnce));
        b.lengths[set].resize(b.made[set].size());
    }
    const int32_t threads = g_cellByCell ? 1 : textThreads();
    // The progress is shown, and Cancel heard, between the rounds: never
    // while the table is being read beside.
    for (int32_t line = first;;) {
        if (!progress.before(line)) return 0;
        const int64_t left = std::max(doc->lineCount - line, 0);
        const auto count = static_cast<int32_t>(std::min<int64_t>((left + b.linesPerBlock - 1) / b.linesPerBlock, kBlocksAtOnce));
        b.makeSet = 1 - b.makeSet;
        b.roundLine = line;
        vyrRunTasksBeside(count, TextBlocks::make, &b, threads, TextBlocks::write, &b);
        if (!b.written) return 0;
        if (count == 0) break;
        b.writeCount = count;
        const auto lines = static_cast<int32_t>(std::min<int64_t>(int64_t{count} * b.linesPerBlock, left));
        line += lines;
        int64_t bytes = 0;
        for (int32_t k = 0; k < count; ++k) bytes += static_cast<int64_t>(b.lengths[b.makeSet][static_cast<size_t>(k)]);
        if (!g_cellByCell)
            b.linesPerBlock = static_cast<int32_t>(std::clamp<int64_t>(
                bytes > 0 ? kBlockBytes * lines / bytes : mostLines, 1, mostLines));
    }
    return file.commit() ? 1 : 0;
}

// ---- DIF ----

int16_t writeDif(const TableDoc *doc, VyrWindow *window, const char *path, const ExportOptions &o) {
    if (!doc) return 0;
    ExportFile file(path);
    if (!file.good()) return 0;
    // The header counts what is written, titles included when they are.
    const ExportPlan plan = planExport(doc, o, o.noTitles ? 1 : 0);
    ExportProgress progress(window, doc, path, o, true);
    const char *lineEnd = lineEndOf(o);
    std::string &out = file.out();
    difWriteHeaderItem(out, "TABLE", 1, path, lineEnd);
    difWriteHeaderItem(out, "VECTORS", static_cast<long>(plan.columns.size()), "", lineEnd);
    difWriteHeaderItem(out, "TUPLES", static_cast<long>(plan.lines.size()), "", lineEnd);
    difWriteHeaderItem(out, "DATA", 0, "", lineEnd);
    std::string held;
    for (int32_t line : plan.lines) {
        if (!progress.before(line)) return 0;
        difWriteSpecial(out, "BOT", lineEnd);
        for (int32_t column : plan.columns) {
            const char *text = tableDocCell(doc, line, column);
            if (line > 0 && column > 0 && vyrIsNumberOnly(text)) difWriteNumberText(out, text, lineEnd);
            else difWriteString(out, cellForOthers(text, held, true), lineEnd);
        }
        if (!file.pace()) return 0;
    }
    difWriteSpecial(out, "EOD", lineEnd);
    return file.commit() ? 1 : 0;
}

// ---- LaTeX ----

// LaTeX for the code points of the layer's set above ASCII; what has none
// becomes "?".
const char *latexOfCodePoint(uint16_t code) {
    static const char *const kLatin1[96] = {
        "~", "\\textexclamdown{}", "\\textcent{}", "\\pounds{}", "\\textcurrency{}", "\\textyen{}",
        "\\textbrokenbar{}", "\\S{}", "\\textasciidieresis{}", "\\copyright{}", "\\textordfeminine{}",
        "\\ensuremath{\\ll}", "\\ensuremath{\\neg}", "\\-", "\\textregistered{}", "\\textasciimacron{}",
        "\\textdegree{}", "\\ensuremath{\\pm}", "\\ensuremath{^2}", "\\ensuremath{^3}", "\\textasciiacute{}",
        "\\ensuremath{\\mu}", "\\P{}", "\\ensuremath{\\cdot}", "\\c{ }", "\\ensuremath{^1}",
        "\\textordmasculine{}", "\\ensuremath{\\gg}", "\\textonequarter{}", "\\textonehalf{}",
        "\\textthreequarters{}", "\\textquestiondown{}",
        "\\`A", "\\'A", "\\^A", "\\~A", "\\\"A", "\\AA{}", "\\AE{}", "\\c{C}",
        "\\`E", "\\'E", "\\^E", "\\\"E", "\\`I", "\\'I", "\\^I", "\\\"I",
        "D", "\\~N", "\\`O", "\\'O", "\\^O", "\\~O", "\\\"O", "\\ensuremath{\\times}",
        "\\O{}", "\\`U", "\\'U", "\\^U", "\\\"U", "\\'Y", "Th", "{\\ss}",
        "\\`a", "\\'a", "\\^a", "\\~a", "\\\"a", "\\aa{}", "\\ae{}", "\\c{c}",
        "\\`e", "\\'e", "\\^e", "\\\"e", "\\`{\\i}", "\\'{\\i}", "\\^{\\i}", "\\\"{\\i}",
        "d", "\\~n", "\\`o", "\\'o", "\\^o", "\\~o", "\\\"o", "\\ensuremath{\\div}",
        "\\o{}", "\\`u", "\\'u", "\\^u", "\\\"u", "\\'y", "th", "\\\"y",
    };
    if (code >= 0xA0 && code <= 0xFF) return kLatin1[code - 0xA0];
    switch (code) {
    case 0x0131: return "{\\i}";
    case 0x0192: return "\\textit{f}";
    case 0x2013: return "--";
    case 0x2014: return "---";
    case 0x2018: return "`";
    case 0x2019: return "'";
    case 0x201C: return "``";
    case 0x201D: return "''";
    case 0x2022: return "\\textbullet{}";
    case 0x2026: return "\\dots{}";
    case 0x20AC: return "\\texteuro{}";
    default: return "?";
    }
}

void appendLatexChar(std::string &out, unsigned char c) {
    switch (c) {
    case '&': case '%': case '$': case '#': case '_': case '{': case '}':
        out += '\\';
        out += static_cast<char>(c);
        return;
    case '~': out += "\\textasciitilde{}"; return;
    case '^': out += "\\textasciicircum{}"; return;
    case '\\': out += "\\textbackslash{}"; return;
    case '<': out += "\\textless{}"; return;
    case '>': out += "\\textgreater{}"; return;
    case '|': out += "\\textbar{}"; return;
    default: break;
    }
    if (c >= 0x80) {
        out += latexOfCodePoint(vyrCharsetUnicodeTable()[c]);
        return;
    }
    // Control characters have no place in a LaTeX source.
    out += c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c);
}

void appendLatex(std::string &out, const char *text, size_t count) {
    for (size_t i = 0; i < count && text[i]; ++i) appendLatexChar(out, static_cast<unsigned char>(text[i]));
}

void appendLatexCell(std::string &out, const char *text, const ExportOptions &o, bool align) {
    if (!vyrIsNumber(text)) {
        appendLatex(out, text, std::strlen(text));
        if (align) out += '&';
        return;
    }
    std::string number = text;
    if (o.decimalPoint) {
        const size_t comma = number.find(',');
        if (comma != std::string::npos) number[comma] = '.';
    }
    if (!align) {
        appendLatex(out, number.c_str(), number.size());
        return;
    }
    size_t split = number.find('.');
    if (split == std::string::npos) split = number.find(',');
    if (split == std::string::npos) {
        appendLatex(out, number.c_str(), number.size());
        out += '&';
        return;
    }
    appendLatex(out, number.c_str(), split + 1);
    out += '&';
    appendLatex(out, number.c_str() + split + 1, number.size() - split - 1);
}

// Ends a line of the table; an empty one gets a group, so that the source
// never holds a blank line, which LaTeX takes for the end of a paragraph.
void endPiece(std::string &out, const char *lineEnd) {
    const size_t n = std::strlen(lineEnd);
    if (out.size() >= n && out.compare(out.size() - n, n, lineEnd) == 0) out += "{}";
    out += lineEnd;
}

int16_t writeLatex(const TableDoc *doc, VyrWindow *window, const char *path, const ExportOptions &o) {
    if (!doc) return 0;
    // Data lines and columns; the titles go with them unless left out.
    const ExportPlan plan = planExport(doc, o, 1);
    if (plan.lines.empty() || plan.columns.empty()) return 0;
    ExportFile file(path);
    if (!file.good()) return 0;
    ExportProgress pointer(window, doc, path, o, false);
    const char *lineEnd = lineEndOf(o);
    const bool titles = !o.noTitles;
    const bool align = o.decimalAlign && !o.centeredData;
    std::string &out = file.out();

    out += "%";
    out += lineEnd;
    out += "% @(#)created by Zelk 3.20";
    out += lineEnd;
    out += "%";
    out += lineEnd;

    out += "\\begin{tabular}{";
    if (o.frame) out += '|';
    if (titles) out += o.columnRules ? "l|" : "l";
    for (size_t k = 0; k < plan.columns.size(); ++k) {
        if (k > 0 && o.columnRules) out += '|';
        out += o.centeredData ? "c" : align ? "rl" : "r";
    }
    out += o.frame ? "|}" : "}";
    out += lineEnd;
    if (o.frame) {
        out += "\\hline";
        out += lineEnd;
    }

    if (titles) {
        appendLatex(out, tableDocCell(doc, 0, 0), kCellTextMax);
        endPiece(out, lineEnd);
        for (size_t k = 0; k < plan.columns.size(); ++k) {
            // A column's rule belongs to the column on its left, so each
            // title carries only the rule to its right.
            const bool last = k + 1 == plan.columns.size();
            out += "&\\multicolumn{";
            out += align ? '2' : '1';
            out += "}{";
            out += o.centeredTitles ? 'c' : 'r';
            if (last ? o.frame : o.columnRules) out += '|';
            out += "}{";
            appendLatex(out, tableDocCell(doc, 0, plan.columns[k]), kCellTextMax);
            out += '}';
            out += lineEnd;
        }
        out += "\\\\";
        out += lineEnd;
    }

    bool firstLine = true;
    for (int32_t line : plan.lines) {
        if (o.lineRules && (titles || !firstLine)) {
            out += "\\hline";
            out += lineEnd;
        }
        firstLine = false;
        if (titles) appendLatex(out, tableDocCell(doc, line, 0), kCellTextMax);
        bool firstCell = true;
        for (int32_t column : plan.columns) {
            if (titles || !firstCell) out += '&';
            firstCell = false;
            appendLatexCell(out, tableDocCell(doc, line, column), o, align);
            endPiece(out, lineEnd);
        }
        out += "\\\\";
        out += lineEnd;
        if (!file.pace()) return 0;
    }
    if (o.frame) {
        out += "\\hline";
        out += lineEnd;
    }
    out += "\\end{tabular}";
    out += lineEnd;
    return file.commit() ? 1 : 0;
}

}  // namespace

// ---- DIF items ----

void difWriteHeaderItem(std::string &out, const char *topic, long number, const char *text, const char *lineEnd) {
    char item[32];
    std::snprintf(item, sizeof item, "0,%ld", number);
    out += topic;
    out += lineEnd;
    out += item;
    out += lineEnd;
    appendQuoted(out, text ? text : "");
    out += lineEnd;
}

void difWriteSpecial(std::string &out, const char *word, const char *lineEnd) {
    out += "-1,0";
    out += lineEnd;
    out += word;
    out += lineEnd;
}

void difWriteNumber(std::string &out, double value, const char *lineEnd) {
    char text[40];
    for (int digits = 15; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (!std::isfinite(value) || std::strtod(text, nullptr) == value) break;
    }
    out += "0,";
    out += text;
    out += lineEnd;
    out += 'V';
    out += lineEnd;
}

void difWriteNumberText(std::string &out, const char *text, const char *lineEnd) {
    out += "0,";
    bool pointed = false;
    for (const char *p = text; *p; ++p) {
        if (*p == ' ') continue;
        if (*p == ',' && !pointed) {
            out += '.';
            pointed = true;
            continue;
        }
        if (*p == '.') pointed = true;
        out += *p;
    }
    out += lineEnd;
    out += 'V';
    out += lineEnd;
}

void difWriteString(std::string &out, const char *text, const char *lineEnd) {
    out += "1,0";
    out += lineEnd;
    appendQuoted(out, text ? text : "");
    out += lineEnd;
}

// ---- LaTeX cells ----

void latexEscapeText(const char *text, std::string &out) {
    out.clear();
    if (text) appendLatex(out, text, std::strlen(text));
}

void latexEscapeCell(VyrWindow *window, int32_t line, int32_t column, std::string &out) {
    latexEscapeText(getCell(window, line, column), out);
}

// ---- counts and the writers ----

void countExportDocLinesColumns(const TableDoc *doc, const ExportOptions &options, int32_t &lines,
                                int32_t &columns) {
    lines = columns = 0;
    if (!doc) return;
    const ExportPlan plan = planExport(doc, options, 1);
    lines = static_cast<int32_t>(plan.lines.size());
    columns = static_cast<int32_t>(plan.columns.size());
}

void countExportLinesColumns(VyrWindow *window, const ExportOptions &options, int32_t &lines, int32_t &columns) {
    countExportDocLinesColumns(tableDocOf(window), options, lines, columns);
}

int16_t exportText(VyrWindow *window, const char *path, const ExportOptions &options, int16_t csv) {
    return writeText(tableDocOf(window), window, path, options, csv);
}
int16_t exportDif(VyrWindow *window, const char *path, const ExportOptions &options) {
    return writeDif(tableDocOf(window), window, path, options);
}
int16_t exportLatex(VyrWindow *window, const char *path, const ExportOptions &options) {
    return writeLatex(tableDocOf(window), window, path, options);
}

int16_t exportTextDoc(const TableDoc *doc, const char *path, const ExportOptions &options, int16_t csv) {
    return writeText(doc, nullptr, path, options, csv);
}
int16_t exportTextEveryLine(const TableDoc *doc, const char *path, const ExportOptions &options, int16_t csv) {
    return writeText(doc, nullptr, path, options, csv, true);
}
int16_t exportDifDoc(const TableDoc *doc, const char *path, const ExportOptions &options) {
    return writeDif(doc, nullptr, path, options);
}
int16_t exportLatexDoc(const TableDoc *doc, const char *path, const ExportOptions &options) {
    return writeLatex(doc, nullptr, path, options);
}

void exportFailWriteAfter(int64_t bytes) { g_failAfter = bytes; }
void exportCellByCell(bool on) { g_cellByCell = on; }
