// The frame of the importers: the format table, detectors, cell storing with
// the one-time question about long texts, line reduction, the dispatcher and
// the end steps.
#include "app/worksheet/import.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include "app/worksheet/import_lines.h"
#include "app/worksheet/tablecells.h"
#include "app/worksheet/tabledoc.h"
#include "app/worksheet/tableedit.h"
#include "app/worksheet/tablesettings.h"
#include "app/worksheet/tablewin.h"
#include "layer/core/vyrfile.h"
#include "layer/core/vyrmouse.h"
#include "layer/core/vyrnum.h"
#include "layer/core/vyrprogress.h"
#include "layer/core/vyrrect.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrwin.h"
#include "layer/core/vyrwork.h"
#include "layer/core/vyrfiletype.h"
#include "resources/zelk_ids.h"

namespace {

FileType typeOf(const char *path) { return path ? vyrFileType(path) : kFileTypeNone; }

}  // namespace

bool detectPlainTextImport(const char *path) { return typeOf(path) == kFileTypeText; }
bool detectCsvImport(const char *path) { return typeOf(path) == kFileTypeCsv; }
bool detectDifImport(const char *path) { return typeOf(path) == kFileTypeDif; }
bool detectLotusImport(const char *path) {
    FileType t = typeOf(path);
    return t == kFileTypeWks || t == kFileTypeWk1 || t == kFileTypeWk3;
}
bool detectLotusWksImport(const char *path) {
    FileType t = typeOf(path);
    return t == kFileTypeWks || t == kFileTypeWk1;
}
bool detectDbaseImport(const char *path) { return typeOf(path) == kFileTypeDbf; }
bool detectExcelImport(const char *path) { return typeOf(path) == kFileTypeXls; }

const ImportFormatTable importFormats = {
    kImportFormatCount,
    {
        {kStrFilterText, kImportText, 1, 1, detectPlainTextImport},
        {kStrFilterTextComma, kImportText, 1, 1, detectPlainTextImport},
        {kStrFilterCsv, kImportText, 1, 0, detectCsvImport},
        {kStrFilterCsvSemicolon, kImportText, 1, 0, detectCsvImport},
        {kStrFilterDif, kImportDif, 1, 0, detectDifImport},
        {kStrFilterLotus, kImportLotus, 0, 0, detectLotusImport},
        {kStrFilterLotusOld, kImportLotus, 0, 0, detectLotusWksImport},
        {kStrFilterDbase, kImportDbase, 0, 0, detectDbaseImport},
        {kStrFilterExcel, kImportExcel, 0, 0, detectExcelImport},
    },
};

ImportOptions importDialogOptions = {kImportText, 0, 0, 0, 10, 1, 1};

int importRowForFile(const char *path) {
    switch (typeOf(path)) {
    case kFileTypeDif: return 4;
    case kFileTypeWks:
    case kFileTypeWk1:
    case kFileTypeWk3: return 5;
    case kFileTypeCsv: return 2;
    case kFileTypeDbf: return 7;
    case kFileTypeXls: return 8;
    default: return 0;
    }
}

ImportOptions importOptionsForFile(const char *path) {
    ImportOptions o{};
    o.format = importFormats.rows[importRowForFile(path)].format;
    o.separator = typeOf(path) == kFileTypeCsv ? ',' : 0;
    o.n = 10;
    return o;
}

int16_t importFilterMatches(const char *name, int16_t filterIndex) {
    if (filterIndex == 1) return 1;
    if (filterIndex == 0) {
        for (int k = 0; k < importFormats.count; ++k)
            if (importFormats.rows[k].detector(name)) return 1;
        return 0;
    }
    int k = filterIndex - 2;
    if (k < 0 || k >= importFormats.count) return 0;
    return importFormats.rows[k].detector(name) ? 1 : 0;
}

// ---- the state of one import ----

int ImportRun::ensure(int32_t line, int32_t column) {
    if (line < doc->lineCount && column < doc->columnCount) return 1;
    if (line >= kTableMaxLines || column >= kTableMaxColumns) {
        // resizeTable refuses with its alert.
        resizeTable(doc, line < kTableMaxLines ? doc->lineCount : kTableMaxLines + 1,
                    column < kTableMaxColumns ? doc->columnCount : kTableMaxColumns + 1);
        return 0;
    }
    int32_t lines = doc->lineCount, columns = doc->columnCount;
    if (line >= lines) {
        // Lines, too, grow in steps; the end trims them to the last line
        // written and ten more.
        if (usedLines < 0) usedLines = lines;
        // Steps small enough that the handles they clear are still in the
        // cache when the cells are stored.
        int64_t step = int64_t{lines} + std::min(lines / 4, int32_t{1} << 13);
        lines = static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(line + 10, step), kTableMaxLines));
    }
    if (column >= columns) {
        // Widening costs a pass over every column, so a file that places its
        // cells column by column widens in steps and is trimmed at the end.
        if (usedColumns < 0) usedColumns = columns;
        int64_t step = int64_t{columns} + columns / 2;
        columns = static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(column + 1, step), kTableMaxColumns));
    }
    if (!resizeTable(doc, lines, columns)) return 0;
    return 1;
}

int ImportRun::store(int32_t line, int32_t column, const char *text) {
    // Texts that were not asked about (spreadsheet labels) are cut here
    // without a word, so that storing never alerts once per cell.
    size_t len = 0;
    while (len < static_cast<size_t>(kCellTextMax) && text[len]) ++len;
    return storeImportText(*this, line, column, text, len);
}

namespace {

void noteUsed(ImportRun &run, int32_t line, int32_t column) {
    if (run.usedColumns >= 0 && column + 1 > run.usedColumns) run.usedColumns = column + 1;
    if (run.usedLines >= 0 && line + 10 > run.usedLines) run.usedLines = std::min(line + 10, kTableMaxLines);
}

// The window's cells are measured and titled as typed ones.
[[gnu::noinline]] int storeInWindow(ImportRun &run, int32_t line, int32_t column, const char *text, size_t len) {
    if (setCellText(run.window, line, column, text, static_cast<int32_t>(len), 0)) return 1;
    vyrAlert(kAlertImportNoCell, 1);
    return 0;
}

// The store of a cell that exists and was noted as used: the text (at most
// 60 characters) ends at a zero byte.
inline int storeExisting(ImportRun &run, int32_t line, int32_t column, const char *text, size_t len) {
    len = importscan::findZero(text, len);
    if (run.window) return storeInWindow(run, line, column, text, len);
    if (line >= 0 && column >= 0) {
        // The cell exists and the text fits, so of setDocCell's steps only
        // the store is left: a million-cell file is stored without copying
        // or measuring its texts once more.
        TableCellColumn &cells = run.doc->cells[column];
        if (cellStoreText(cells, &cells.handles[line], text, static_cast<int32_t>(len))) return 1;
        vyrAlertBeep(kAlertNoMemory);
    }
    vyrAlert(kAlertImportNoCell, 1);
    return 0;
}

}  // namespace

int storeImportText(ImportRun &run, int32_t line, int32_t column, const char *text, size_t len) {
    if (!run.ensure(line, column)) return 0;
    noteUsed(run, line, column);
    return storeExisting(run, line, column, text, std::min(len, static_cast<size_t>(kCellTextMax)));
}

void ImportRun::trim() {
    int32_t lines = usedLines >= 0 && usedLines < doc->lineCount ? usedLines : doc->lineCount;
    int32_t columns = usedColumns >= 0 && usedColumns < doc->columnCount ? usedColumns : doc->columnCount;
    if (lines != doc->lineCount || columns != doc->columnCount) resizeTable(doc, lines, columns);
    usedLines = usedColumns = -1;
}

int ImportRun::cut(std::string &text, size_t limit) {
    if (text.size() <= limit) return 1;
    if (!cutAsked) {
        if (vyrAlert(kAlertImportCut, 0) != 1) {
            cancelled = 1;
            return 0;
        }
        cutAsked = 1;
    }
    text.resize(limit);
    return 1;
}

int ImportRun::advance(size_t at) {
    if (!progress || total == 0) return 1;
    int16_t percent = static_cast<int16_t>(static_cast<double>(at) * 100.0 / static_cast<double>(total));
    if (percent == progressPercent) return 1;
    progressPercent = percent;
    if (!vyrProgressSet(progress, percent, vyrGetString(kAlertProgressFileText))) {
        cancelled = 1;
        return 0;
    }
    return 1;
}

// ---- numbers ----

void formatImportNumber(char *buffer, size_t size, double value) {
    for (int digits = 15; digits <= 17; ++digits) {
        std::snprintf(buffer, size, "%.*G", digits, value);
        if (!std::isfinite(value) || std::strtod(buffer, nullptr) == value) return;
    }
}

// ---- line reduction ----

void ImportExtremes::note(int32_t column, double value) {
    if (column < 0) return;
    size_t c = static_cast<size_t>(column);
    if (c >= minimum.size()) {
        minimum.resize(c + 1, std::numeric_limits<double>::infinity());
        maximum.resize(c + 1, -std::numeric_limits<double>::infinity());
    }
    if (value < minimum[c]) minimum[c] = value;
    if (value > maximum[c]) maximum[c] = value;
}

void ImportExtremes::reset() {
    for (double &v : minimum) v = std::numeric_limits<double>::infinity();
    for (double &v : maximum) v = -std::numeric_limits<double>::infinity();
}

bool ImportExtremes::any() const {
    for (double v : minimum)
        if (v != std::numeric_limits<double>::infinity()) return true;
    return false;
}

int16_t writeMinMaxCells(ImportRun &run, const ImportExtremes &extremes, int32_t line, int32_t column,
                         int32_t arrayIndex) {
    char low[64] = "", high[64] = "";
    size_t i = static_cast<size_t>(arrayIndex);
    if (arrayIndex >= 0 && i < extremes.minimum.size()) {
        if (extremes.minimum[i] != std::numeric_limits<double>::infinity())
            formatImportNumber(low, sizeof low, extremes.minimum[i]);
        if (extremes.maximum[i] != -std::numeric_limits<double>::infinity())
            formatImportNumber(high, sizeof high, extremes.maximum[i]);
    }
    return run.store(line, column, low) && run.store(line + 1, column, high) ? 1 : 0;
}

ImportLineSink::ImportLineSink(ImportRun &run, bool titleAllowed) : run_(run) {
    line_ = run.startLine;
    column0_ = run.startColumn;
    reduce_ = run.options.everyNth && run.options.n >= 2;
    minMax_ = reduce_ && run.options.minMax;
    n_ = run.options.n;
    titleAllowed_ = titleAllowed && run.startLine == 1 && run.startColumn == 1;
    freshLines_ = run.doc ? run.doc->lineCount : 0;
}

int ImportLineSink::storeField(int32_t line, int32_t column, std::string_view field) {
    if (field.size() > static_cast<size_t>(kCellTextMax)) {
        std::string text(field);
        if (!run_.cut(text, kCellTextMax)) return 0;
        return run_.store(line, column, text.c_str());
    }
    return storeImportText(run_, line, column, field.data(), field.size());
}

int ImportLineSink::writePlain(const std::vector<std::string_view> &fields) {
    if (!fields.empty() && !run_.ensure(line_, column0_ + static_cast<int32_t>(fields.size()) - 1)) return 0;
    // The whole line exists now; only a long field, whose cut may ask, takes
    // the general way. What was used is noted as far as the line got.
    for (size_t j = 0; j < fields.size(); ++j) {
        const std::string_view f = fields[j];
        const int32_t column = column0_ + static_cast<int32_t>(j);
        if (f.size() > static_cast<size_t>(kCellTextMax)) {
            if (!storeField(line_, column, f)) {
                if (j > 0) noteUsed(run_, line_, column - 1);
                return 0;
            }
        } else if (!storeExisting(run_, line_, column, f.data(), f.size())) {
            noteUsed(run_, line_, column);
            return 0;
        }
    }
    if (!fields.empty()) noteUsed(run_, line_, column0_ + static_cast<int32_t>(fields.size()) - 1);
    ++line_;
    return 1;
}

bool ImportLineSink::togetherPossible() const {
    const bool titleOpen = titleAllowed_ && !titleFound_ && dataLines_ == 0;
    return run_.window && !reduce_ && !titleOpen && line_ >= 1 && column0_ >= 0;
}

namespace {

// A field by its place from the first line's start: half the size of a
// pointer and a length, and a block's fields are many.
struct FieldText {
    uint32_t offset;
    uint32_t len;  // cut at a zero byte
};

// Blocks of lines of at most this many fields are stored run by run, each run
// of lines by one thread into slots handed out beforehand, so that the work is
// shared evenly whatever the number of columns; wider ones column by column.
constexpr int32_t kRunColumns = 64;
using ClassCounts = std::array<int32_t, kCellSlotClasses>;

// One run of lines, its fields found by one thread.
struct LineRun {
    size_t first = 0, end = 0;       // lines of the block
    std::vector<FieldText> fields;   // the run's fields, line after line
    std::vector<uint32_t> begins;    // by line of the run: its first field, and one past the last line
    std::vector<uint8_t> hasText;    // by line of the run: some field right of column 0 is not empty
    std::vector<ClassCounts> counts; // by field of a line (the first kRunColumns): its texts by size class
    bool plain = true;               // no line of the run needs the sink line by line
    int32_t widestLine = 0;          // the most fields of a line
    int32_t lastLineWithFields = -1; // within the block
    // Stored run by run: the writers of the run's slots by field and class;
    // by field, then the titles apart, the widest advance and the first line with a text.
    std::vector<CellSlotWriter> writers;
    std::vector<int32_t> widest, firstText;

    void reset(size_t from, size_t to) {
        first = from;
        end = to;
        fields.clear();
        begins.clear();
        hasText.clear();
        for (ClassCounts &c : counts) c.fill(0);
        plain = true;
        widestLine = 0;
        lastLineWithFields = -1;
    }
};

// A line title's advance: its word's and blank's, then its digits', unless
// it may be cut (measured whole then).
struct TitleAdvance {
    const TableDoc *doc;
    const char *word;
    int32_t base = -1, digit[10] = {};

    TitleAdvance(const TableDoc *d, const char *w) : doc(d), word(w) {
        if (!w || std::strlen(w) + 1 + 7 > static_cast<size_t>(kCellTextMax)) return;
        char title[kCellTextMax + 1];
        base = cellTextAdvance(d, title, automaticTitle(w, 0, title)) - d->charMetrics['0'][0];
        for (int k = 0; k < 10; ++k) digit[k] = d->charMetrics['0' + k][0];
    }
    int32_t of(int32_t line) const {
        if (base < 0) {
            char title[kCellTextMax + 1];
            return cellTextAdvance(doc, title, automaticTitle(word, line, title));
        }
        int32_t advance = base;
        for (int32_t n = line; n > 0; n /= 10) advance += digit[n % 10];
        return line == 0 ? advance + digit[0] : advance;
    }
};

struct Together {
    ImportRun *run;
    const std::vector<std::string_view> *lines;
    const char *base;  // where the first line starts
    int16_t separator;
    int32_t line, column0, fieldColumns;
    std::vector<LineRun> &runs;
    const char *lineWord;
    const TitleAdvance *titles;
    // By column written (the titles' own last when column 0 takes no
    // fields): its widest advance (-1: nothing written), its first line with
    // a text, and whether memory held.
    struct Column {
        int32_t column = 0, widest = -1, firstText = -1;
        bool stored = true;
    };
    std::vector<Column> columns;
    // Beside the search for fields, the columns' next slots touched, as many
    // as the block before took (by column from column0 on).
    std::vector<TableCellColumn> ahead;
    const std::vector<ClassCounts> *aheadCounts = nullptr;

    int32_t lineOf(size_t i) const { return line + static_cast<int32_t>(i - runs.front().first); }
};

void findFields(void *argument, int32_t task) {
    auto *t = static_cast<Together *>(argument);
    if (static_cast<size_t>(task) >= t->runs.size()) {
        const size_t j = static_cast<size_t>(task) - t->runs.size();
        cellTouchAhead(t->ahead[j], (*t->aheadCounts)[j].data());
        return;
    }
    LineRun &r = t->runs[static_cast<size_t>(task)];
    std::string_view field;
    for (size_t i = r.first; i < r.end; ++i) {
        const std::string_view line = (*t->lines)[i];
        if (importscan::hasHighByte(line.data(), line.size())) {
            r.plain = false;
            return;
        }
        r.begins.push_back(static_cast<uint32_t>(r.fields.size()));
        TextFieldCursor cursor;
        bool text = false;
        int32_t j = 0;
        while (nextTextFieldView(cursor, line, t->separator, field)) {
            if (field.size() > static_cast<size_t>(kCellTextMax)) {
                r.plain = false;
                return;
            }
            const size_t len = importscan::findZero(field.data(), field.size());
            text = text || (len > 0 && t->column0 + j >= 1);
            if (j < kRunColumns) {
                const auto at = static_cast<size_t>(j);
                if (at >= r.counts.size()) r.counts.resize(at + 1, ClassCounts{});
                if (len > 0) ++r.counts[at][static_cast<size_t>(cellSlotClass(static_cast<int32_t>(len)))];
            }
            ++j;
            r.fields.push_back(FieldText{static_cast<uint32_t>(field.data() - t->base), static_cast<uint32_t>(len)});
        }
        if (!cursor.unquoted.empty()) {
            // Its views live with the cursor.
            r.plain = false;
            return;
        }
        r.widestLine = std::max(r.widestLine, j);
        if (j > 0) r.lastLineWithFields = static_cast<int32_t>(i);
        r.hasText.push_back(text ? 1 : 0);
    }
    r.begins.push_back(static_cast<uint32_t>(r.fields.size()));
}

// A column's cells of the whole block.
void storeFields(void *argument, int32_t task) {
    auto *t = static_cast<Together *>(argument);
    Together::Column &out = t->columns[static_cast<size_t>(task)];
    TableDoc *doc = t->run->doc;
    // The column's store and what is noted go on in locals, written back at
    // the end: the records of the columns stored side by side share cache lines.
    TableCellColumn store = doc->cells[out.column];
    int32_t widest = -1, firstText = -1;
    bool stored = true;
    // Column 0 takes its field first, then the line's title where it stayed empty.
    const bool fields = task < t->fieldColumns, titles = out.column == 0 && t->lineWord;
    const auto j = static_cast<uint32_t>(task);
    for (const LineRun &r : t->runs) {
        for (size_t i = r.first; stored && i < r.end; ++i) {
            const size_t k = i - r.first;
            const int32_t line = t->lineOf(i);
            uint32_t &handle = store.handles[line];
            if (fields && r.begins[k] + j < r.begins[k + 1]) {
                const FieldText &f = r.fields[r.begins[k] + j];
                const char *text = t->base + f.offset;
                const auto len = static_cast<int32_t>(f.len);
                if ((len > 0 || handle) && !cellStoreText(store, &handle, text, len)) {
                    stored = false;
                    break;
                }
                // An empty field is measured too, as writing it one by one would.
                widest = std::max(widest, len ? cellTextAdvance(doc, text, len) : 0);
                if (len > 0 && firstText < 0) firstText = line;
            }
            if (titles && r.hasText[k] && !handle) {
                // Kept as a title handle, measured as its text.
                if (!cellStoreTitle(store, &handle, t->lineWord, line)) {
                    stored = false;
                    break;
                }
                widest = std::max(widest, t->titles->of(line));
            }
        }
        if (!stored) break;
    }
    doc->cells[out.column] = store;
    out.widest = widest;
    out.firstText = firstText;
    out.stored = stored;
}

// A run's lines into empty cells, their texts into the slots handed out to
// the run, as storeFields would store them column by column.
void storeRun(void *argument, int32_t task) {
    auto *t = static_cast<Together *>(argument);
    LineRun &r = t->runs[static_cast<size_t>(task)];
    TableDoc *doc = t->run->doc;
    const TableCellColumn *cells = doc->cells + t->column0;  // prepareRuns leaves no block without fields
    const auto columns = static_cast<size_t>(t->fieldColumns);
    // Titles measured with the fields of column 0, or in their own place after the fields'.
    const size_t titleSlot = t->column0 == 0 ? 0 : columns;
    r.widest.assign(columns + 1, -1);
    r.firstText.assign(columns + 1, -1);
    int32_t *widest = r.widest.data(), *firstText = r.firstText.data();
    CellSlotWriter *writers = r.writers.data();
    for (size_t i = r.first; i < r.end; ++i) {
        const size_t k = i - r.first;
        const int32_t line = t->lineOf(i);
        const FieldText *f = r.fields.data() + r.begins[k];
        const size_t count = r.begins[k + 1] - r.begins[k];
        for (size_t j = 0; j < count; ++j) {
            const auto len = static_cast<int32_t>(f[j].len);
            if (len > 0) {
                const char *text = t->base + f[j].offset;
                CellSlotWriter &w = writers[j * kCellSlotClasses + static_cast<size_t>(cellSlotClass(len))];
                cells[j].handles[line] = cellWriteReserved(cells[j], w, text, len);
                widest[j] = std::max(widest[j], cellTextAdvance(doc, text, len));
                if (firstText[j] < 0) firstText[j] = line;
            } else {
                widest[j] = std::max(widest[j], 0);
            }
        }
        // A text right of column 0 means the line has fields: column 0 exists.
        if (t->lineWord && r.hasText[k] && !doc->cells[0].handles[line]) {
            // Cannot fail: the column's titles are ready for the word.
            cellStoreTitle(doc->cells[0], &doc->cells[0].handles[line], t->lineWord, line);
            widest[titleSlot] = std::max(widest[titleSlot], t->titles->of(line));
        }
    }
}

// Threads a block is shared among, where the machine has them; the reading
// thread runs beside them. Bounded as the file threads are.
int32_t importThreads() { return static_cast<int32_t>(std::clamp(std::thread::hardware_concurrency(), 1u, 12u)); }

// The table grown to the block's lines on the caller's thread while the
// fields are found: growing may alert.
struct Growth {
    ImportRun *run;
    int32_t lastLine;
    int ok = 1;
    static void grow(void *argument) {
        auto *g = static_cast<Growth *>(argument);
        g->ok = g->run->ensure(g->lastLine, -1);
    }
};

// Hands out the slots of a block stored run by run, of lines from `fresh` on
// empty; false when it goes column by column instead, or (fault set) memory ran out.
bool prepareRuns(TableDoc *doc, Together &t, size_t runCount, bool fresh, std::vector<ClassCounts> &totalsOut,
                 int &fault) {
    totalsOut.clear();
    // Cells of lines that existed before the import may hold texts; those
    // made for it are empty.
    if (t.fieldColumns == 0 || t.fieldColumns > kRunColumns || !fresh) return false;
    if (t.lineWord && !cellTitlesReady(doc->cells[0], t.lineWord)) return false;
    const auto columns = static_cast<size_t>(t.fieldColumns);
    ClassCounts totals{};
    for (size_t j = 0; j < columns; ++j)
        if (cellReserveSlots(doc->cells[t.column0 + static_cast<int32_t>(j)], totals.data(), nullptr) < 0) return false;
    for (size_t k = 0; k < runCount; ++k) t.runs[k].writers.resize(columns * kCellSlotClasses);
    for (size_t j = 0; j < columns; ++j) {
        totals.fill(0);
        for (size_t k = 0; k < runCount; ++k)
            if (j < t.runs[k].counts.size())
                for (size_t c = 0; c < totals.size(); ++c) totals[c] += t.runs[k].counts[j][c];
        totalsOut.push_back(totals);
        uint32_t next[kCellSlotClasses];
        if (cellReserveSlots(doc->cells[t.column0 + static_cast<int32_t>(j)], totals.data(), next) <= 0) {
            fault = 1;
            return false;
        }
        // Each run's slots follow the runs before it, as storing line after line would place them.
        for (size_t k = 0; k < runCount; ++k) {
            LineRun &r = t.runs[k];
            for (int c = 0; c < kCellSlotClasses; ++c) {
                r.writers[j * kCellSlotClasses + static_cast<size_t>(c)] = CellSlotWriter{next[c]};
                if (j < r.counts.size()) next[c] += static_cast<uint32_t>(r.counts[j][static_cast<size_t>(c)]);
            }
        }
    }
    return true;
}

}  // namespace

struct ImportLineSink::Scratch {
    std::vector<LineRun> runs;
    // What the last block stored into slots handed out took, by column from
    // `column0` on: the next block is likely to take as much.
    std::vector<ClassCounts> taken;
    int32_t column0 = -1;
};

int ImportLineSink::addLinesTogether(const std::vector<std::string_view> &lines, size_t first, int16_t separator) {
    const size_t count = lines.size() - first;
    if (count == 0) return 1;
    // The table's last line stops an import line by line, with its alert.
    if (int64_t{line_} + static_cast<int64_t>(count) >= kTableMaxLines) return -1;
    if (!scratch_) scratch_ = std::make_shared<Scratch>();
    TableDoc *doc = run_.doc;
    const int32_t threads = importThreads();
    Together t{&run_, &lines, lines[first].data(), separator, line_, column0_, 0, scratch_->runs,
               nullptr, nullptr, {}, {}};
    // Runs enough that every thread gets several, so that none waits long for the last.
    const size_t runCount = std::clamp<size_t>(count / 128, 1, static_cast<size_t>(threads) * 6);
    if (t.runs.size() < runCount) t.runs.resize(runCount);
    t.runs.resize(runCount);
    for (size_t k = 0; k < runCount; ++k)
        t.runs[k].reset(first + count * k / runCount, first + count * (k + 1) / runCount);
    Growth growth{&run_, line_ + static_cast<int32_t>(count) - 1};
    // Copied: growing the table moves the handles, not the pools.
    if (scratch_->column0 == column0_ && static_cast<int64_t>(column0_ + scratch_->taken.size()) <= doc->columnCount)
        for (size_t j = 0; j < scratch_->taken.size(); ++j) t.ahead.push_back(doc->cells[column0_ + static_cast<int32_t>(j)]);
    t.aheadCounts = &scratch_->taken;
    vyrRunTasksBeside(static_cast<int32_t>(runCount + t.ahead.size()), findFields, &t, threads, Growth::grow, &growth);
    if (!growth.ok) return 0;
    int32_t widest = 0, lastWithFields = -1;
    for (const LineRun &r : t.runs) {
        if (!r.plain) return -1;
        widest = std::max(widest, r.widestLine);
        lastWithFields = std::max(lastWithFields, r.lastLineWithFields);
    }
    if (int64_t{column0_} + widest > kTableMaxColumns) return -1;
    const int32_t lastLine = line_ + static_cast<int32_t>(lastWithFields - static_cast<int32_t>(first));
    if (widest > 0 && !run_.ensure(lastLine, column0_ + widest - 1)) return 0;

    t.fieldColumns = widest;
    t.lineWord = autoTitlesSetting ? vyrGetString(kStrLineTitleWord) : nullptr;
    const TitleAdvance titles(doc, t.lineWord);
    t.titles = &titles;
    // The titles have a place of their own unless column 0 takes fields.
    const bool titlesApart = t.lineWord && column0_ >= 1;
    t.columns.resize(static_cast<size_t>(widest) + (titlesApart ? 1 : 0));
    for (int32_t j = 0; j < widest; ++j) t.columns[static_cast<size_t>(j)].column = column0_ + j;
    if (titlesApart) t.columns.back().column = 0;
    int fault = 0;
    const bool byRuns = prepareRuns(doc, t, runCount, line_ >= freshLines_, scratch_->taken, fault);
    scratch_->column0 = byRuns ? column0_ : -1;
    if (byRuns) {
        vyrRunTasks(static_cast<int32_t>(runCount), storeRun, &t, threads);
        for (size_t j = 0; j < t.columns.size(); ++j) {
            Together::Column &c = t.columns[j];
            for (const LineRun &r : t.runs) {
                c.widest = std::max(c.widest, r.widest[j]);
                if (c.firstText < 0) c.firstText = r.firstText[j];
            }
        }
    } else if (!fault) {
        vyrRunTasks(static_cast<int32_t>(t.columns.size()), storeFields, &t, threads);
    }

    // Widths, column titles and what was used, as the cells written one by one would leave them.
    bool stored = !fault;
    for (const Together::Column &c : t.columns) {
        if (c.widest >= 0 && doc->measure) fitColumnToAdvance(run_.window, c.column, c.widest, 0);
        stored = stored && c.stored;
    }
    for (const Together::Column &c : t.columns)
        if (stored && c.column >= 1 && c.firstText >= 0 && !writeAutomaticTitles(run_.window, c.firstText, c.column, 0))
            stored = false;
    if (lastWithFields >= 0) noteUsed(run_, lastLine, column0_ + widest - 1);
    if (!stored) {
        vyrAlertBeep(kAlertNoMemory);
        vyrAlert(kAlertImportNoCell, 1);
        return 0;
    }
    line_ += static_cast<int32_t>(count);
    dataLines_ += static_cast<int64_t>(count);
    return 1;
}

int ImportLineSink::flushGroup() {
    if (groupColumns_ > 0 && !run_.ensure(line_ + 1, column0_ + groupColumns_ - 1)) return 0;
    for (int32_t j = 0; j < groupColumns_; ++j)
        if (!writeMinMaxCells(run_, extremes_, line_, column0_ + j, j)) return 0;
    line_ += 2;
    extremes_.reset();
    groupColumns_ = 0;
    return 1;
}

int ImportLineSink::addLine(const std::vector<std::string_view> &fields) {
    // Only a line before the first data line can be the title; a word later
    // in the file is data.
    if (titleAllowed_ && !titleFound_ && dataLines_ == 0 && !fields.empty()) {
        char first[kCellTextMax + 1];
        size_t len = fields[0].size() < sizeof first - 1 ? fields[0].size() : sizeof first - 1;
        std::memcpy(first, fields[0].data(), len);
        first[len] = 0;
        if (!vyrIsNumber(first)) {
            titleFound_ = true;
            line_ = 0;
            column0_ = 0;
            return writePlain(fields);
        }
    }
    // Groups count data lines from the first one, the title line aside.
    int64_t k = dataLines_++;
    if (!reduce_) return writePlain(fields);
    if (!minMax_) return k % n_ == 0 ? writePlain(fields) : 1;
    for (size_t j = 0; j < fields.size(); ++j) {
        std::string_view f = fields[j];
        char text[kCellTextMax + 1];
        size_t len = f.size() < sizeof text - 1 ? f.size() : sizeof text - 1;
        std::memcpy(text, f.data(), len);
        text[len] = 0;
        double value = 0;
        if (vyrIsNumber(text) && vyrStrToReal(text, &value))
            extremes_.note(static_cast<int32_t>(j), value);
    }
    if (static_cast<int32_t>(fields.size()) > groupColumns_) groupColumns_ = static_cast<int32_t>(fields.size());
    groupOpen_ = true;
    if (k % n_ == n_ - 1) {
        groupOpen_ = false;
        return flushGroup();
    }
    return 1;
}

int ImportLineSink::finish() {
    if (minMax_ && groupOpen_) {
        groupOpen_ = false;
        return flushGroup();
    }
    return 1;
}

// ---- text lines and fields ----

bool readTextLine(ImportTextReader &reader, std::string &line) {
    std::string_view view;
    if (!readTextLineView(reader, view)) return false;
    line.assign(view);
    return true;
}

bool nextTextField(TextFieldCursor &cursor, const std::string &line, int16_t separator, std::string &field) {
    std::string_view view;
    if (!nextTextFieldView(cursor, line, separator, view)) return false;
    field.assign(view);
    return true;
}

// ---- files and the end steps ----

namespace {

using Reader = int (*)(ImportRun &, const uint8_t *, size_t);

Reader readerFor(int16_t format) {
    switch (format) {
    case kImportDif: return importDifData;
    case kImportLotus: return importLotusData;
    case kImportDbase: return importDbaseData;
    case kImportExcel: return importExcelData;
    default: return importTextData;
    }
}

// The file open and its size; 0 after the alert.
int openFile(const char *path, VyrFile &file, size_t &count) {
    if (!vyrFileOpen(&file, path, 'r')) {
        vyrAlert(kAlertCannotOpenFile, 1, path);
        return 0;
    }
    uint32_t size = 0;
    if (!vyrFileSize(path, &size) || size > static_cast<uint32_t>(INT32_MAX)) {
        vyrAlert(kAlertCannotReadFile, 1, path);
        return 0;
    }
    count = size;
    return 1;
}

// The whole file in memory; 0 after the alert.
int loadFile(const char *path, VyrFile &file, std::unique_ptr<uint8_t[]> &bytes, size_t &count) {
    if (!openFile(path, file, count)) return 0;
    const auto size = static_cast<uint32_t>(count);
    // Not zero-filled first: every byte is read over.
    bytes = std::make_unique_for_overwrite<uint8_t[]>(size > 0 ? size : 1);
    if (size > 0 && !vyrFileRead(&file, bytes.get(), static_cast<int32_t>(size))) {
        vyrAlert(kAlertCannotReadFile, 1, path);
        return 0;
    }
    return 1;
}

int16_t runImport(TableDoc *doc, VyrWindow *window, const char *path, const ImportOptions &options,
                  int16_t redraw, Reader reader) {
    if (!doc) return 0;
    VyrFile file{};
    std::unique_ptr<uint8_t[]> bytes;
    size_t size = 0;
    int result = 0;
    ImportRun run;
    // Text is the one format read as it goes; the binary ones jump about.
    const bool streamed = reader == importTextData;
    if (streamed ? openFile(path, file, size) : loadFile(path, file, bytes, size)) {
        run.doc = doc;
        run.window = window;
        run.path = path;
        run.options = options;
        run.total = size;
        run.startLine = doc->anchorLine > 0 ? doc->anchorLine : 0;
        run.startColumn = doc->anchorColumn > 0 ? doc->anchorColumn : 0;
        if (window) {
            if (options.progress) run.progress = vyrProgressOpenFile(window, &file, path, 0);
            else vyrMouseShape(kPointerWait);
        }
        result = streamed ? importTextFile(run, file, size) : reader(run, bytes.get(), size);
        if (run.cancelled) result = 0;
        run.trim();
    }
    if (file.open) vyrFileClose(&file);
    if (window) {
        vyrProgressClose(run.progress);
        vyrMouseShape(kPointerArrow);
        resizeTableView(window, doc->lineCount, doc->columnCount);
        caretToAnchor(window);
        if (redraw) vyrWinRedraw(window, nullptr);
    }
    doc->modified = 1;
    return result ? 1 : 0;
}

int16_t importVia(VyrWindow *window, const char *path, const ImportOptions &options, int16_t redraw, Reader reader) {
    return runImport(tableDocOf(window), window, path, options, redraw, reader);
}

}  // namespace

int16_t importText(VyrWindow *w, const char *p, const ImportOptions &o, int16_t r) {
    return importVia(w, p, o, r, importTextData);
}
int16_t importDif(VyrWindow *w, const char *p, const ImportOptions &o, int16_t r) {
    return importVia(w, p, o, r, importDifData);
}
int16_t importDbase(VyrWindow *w, const char *p, const ImportOptions &o, int16_t r) {
    return importVia(w, p, o, r, importDbaseData);
}
int16_t importExcel(VyrWindow *w, const char *p, const ImportOptions &o, int16_t r) {
    return importVia(w, p, o, r, importExcelData);
}
int16_t importLotus(VyrWindow *w, const char *p, const ImportOptions &o, int16_t r) {
    return importVia(w, p, o, r, importLotusData);
}

int16_t importTableRun(VyrWindow *window, const char *path, const ImportOptions &options, int16_t redraw) {
    TableDoc *doc = tableDocOf(window);
    if (!doc) return 0;
    setCaretBlinking(window, 0);
    int16_t result = importVia(window, path, options, redraw, readerFor(options.format));
    setCaretBlinking(window, 1);
    doc->modified = 1;
    return result;
}

int16_t importTableDoc(TableDoc *doc, const char *path, const ImportOptions &options) {
    return runImport(doc, nullptr, path, options, 0, readerFor(options.format));
}
