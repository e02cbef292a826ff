/*
 * Keeps a worksheet in memory as a block of column stores, a block of column records and a block
 * of line flags, sized from lineCount and columnCount. A write through a window goes from setCell
 * to setCellText, which stores the text, growing the table if the cell lies outside it, then
 * widens the column and adds missing automatic titles; setDocCell stops after storing. Resizing
 * runs through resizeWith, which does what can fail before it changes the counts, so the scans and
 * moves may index up to those counts. A cell is a 32-bit handle in its column's store, 0 when
 * empty.
 */
#include "app/worksheet/tabledoc.h"

#include <algorithm>
#include <iterator>
#include <cstdio>
#include <cstring>

#include "layer/core/vyrmem.h"
#include "layer/core/vyrmouse.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrwin.h"
#include "app/worksheet/tablecells.h"
#include "app/worksheet/tablesettings.h"
#include "app/worksheet/tablewin.h"
#include "resources/zelk_ids.h"

namespace {

constexpr int16_t kDefaultPrecision = 2;

int32_t clampToInt32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

void outOfMemory() { vyrAlertBeep(kAlertNoMemory); }

// What a table of this size holds before its first text: a handle a cell,
// a record a column, a flag a line.
uint64_t tableBytes(const TableDoc *doc, int32_t lines, int32_t columns) {
    // Blocks are held at tableCapacityFor of their count, so the estimate uses capacities too. The
    // document serves only inside sizeof, which does not evaluate it; that is why tableSizeAllowed
    // can pass null.
    const uint64_t lineCap = static_cast<uint64_t>(tableCapacityFor(lines));
    const uint64_t columnCap = static_cast<uint64_t>(tableCapacityFor(columns));
    return lineCap * sizeof(uint32_t) * static_cast<uint64_t>(columns) +
           columnCap * (sizeof *doc->columns + sizeof *doc->cells) + lineCap * sizeof *doc->lineFlags;
}

// A table may take half of what the machine can hold: its texts, the rest of
// the program and the system need the other half. Beyond that the system
// would swap or kill the program, with the user's other windows unsaved.
bool machineCanHold(const TableDoc *doc, int32_t lines, int32_t columns) {
    const uint64_t need = tableBytes(doc, lines, columns);
    // A size that needs no more than the present one passes even above the half, so a large table
    // can still be made smaller.
    return need <= tableBytes(doc, doc->lineCount, doc->columnCount) || need <= vyrMemCeiling() / 2;
}

// Resizes a block kept at the capacity of its count. Null only on failure
// (a capacity of 0 frees the block and sets it to null, which is success).
template <typename T>
bool resizeBlock(T **block, int32_t oldCount, int32_t newCount) {
    int32_t oldCap = tableCapacityFor(oldCount), newCap = tableCapacityFor(newCount);
    // Counts that share a capacity need no new block. A null block with a capacity above 0 goes
    // on, which is how a new column gets its first handle array.
    if (oldCap == newCap && (*block || newCap == 0)) return true;
    if (newCap == 0) {
        vyrFree(*block);
        *block = nullptr;
        return true;
    }
    int64_t bytes = int64_t{newCap} * static_cast<int64_t>(sizeof(T));
    // vyrResize is given 32-bit sizes, so a larger block counts as a failure before the cast below
    // could cut its size.
    if (bytes > INT32_MAX) return false;
    int64_t oldBytes = *block ? int64_t{oldCap} * static_cast<int64_t>(sizeof(T)) : 0;
    // Left uncleared: resizeTable sets every element it brings into use, and
    // clearing the room beyond would make the whole capacity resident.
    void *grown = vyrResize(*block, static_cast<int32_t>(bytes), static_cast<int32_t>(std::min<int64_t>(oldBytes, INT32_MAX)));
    // The result went into a separate pointer, so after a failure *block still holds the old block
    // and its contents.
    if (!grown) return false;
    *block = static_cast<T *>(grown);
    return true;
}

// Shrinking a block never loses data; a refused shrink keeps the larger block.
template <typename T>
void shrinkBlock(T **block, int32_t oldCount, int32_t newCount) {
    if (tableCapacityFor(newCount) >= tableCapacityFor(oldCount)) return;
    T *kept = *block;
    if (!resizeBlock(block, oldCount, newCount)) *block = kept;
}

bool validCell(const TableDoc *doc, int32_t line, int32_t column) {
    return doc && line >= 0 && column >= 0 && line < doc->lineCount && column < doc->columnCount;
}

// The left edge is the right edge of the column before, so new columns must be set up in ascending
// order. The column must already be below columnCount, or resetColumnFormula ignores it.
void initColumnRecord(TableDoc *doc, int32_t c) {
    TableColumn &col = doc->columns[c];
    std::memset(&col, 0, sizeof col);
    int64_t left = c == 0 ? 0 : doc->columns[c - 1].rightEdge;
    col.rightEdge = clampToInt32(left + doc->defaultColumnWidth);
    resetColumnFormula(doc, c);
}

// The right edge belongs to the position and the rest to the column. When records move along the
// table, the edges stay in ascending order and each position keeps its width.
void copyRecordButEdge(TableColumn &to, const TableColumn &from) {
    int32_t edge = to.rightEdge;
    to = from;
    to.rightEdge = edge;
}

// Frees a column's texts and leaves it with an all-empty handle array.
void emptyColumn(TableCellColumn &store, int32_t lines) {
    // The handle array is taken out of the store before cellColumnFree runs, so it survives and
    // can be cleared and used again without an allocation that might fail.
    uint32_t *handles = store.handles;
    store.handles = nullptr;
    cellColumnFree(store);
    store.handles = handles;
    if (handles && lines > 0) std::memset(handles, 0, sizeof(uint32_t) * static_cast<size_t>(lines));
}

// Counting stops at 61, which is enough for keptLength to tell a text that is too long from one of
// exactly 60 characters.
int32_t cellTextLength(const char *text) {
    return static_cast<int32_t>(strnlen(text, kCellTextMax + 1));
}

// Steps 2 and 3 of a cell write: grow, store a text of at most 60 characters.
[[gnu::always_inline]] inline int storeCellOfLength(TableDoc *doc, int32_t line, int32_t column, const char *text, int32_t len) {
    if (!doc || line < 0 || column < 0) return 0;
    if (line >= doc->lineCount || column >= doc->columnCount) {
        int32_t lines = clampToInt32(std::max<int64_t>(doc->lineCount, int64_t{line} + 1));
        int32_t columns = clampToInt32(std::max<int64_t>(doc->columnCount, int64_t{column} + 1));
        if (!resizeTable(doc, lines, columns)) return 0;
    }
    // Taken only after the resize, which may have moved the cells block. If storing fails now, the
    // table keeps its new size.
    TableCellColumn &store = doc->cells[column];
    if (!cellStoreText(store, &store.handles[line], text, len)) {
        outOfMemory();
        return 0;
    }
    return 1;
}

// Step 1 of a cell write: the characters kept, with the alert for a longer text.
int32_t keptLength(const char *text) {
    int32_t len = cellTextLength(text);
    if (len <= kCellTextMax) return len;
    vyrAlert(kAlertCellTooLong, 1, kCellTextMax);
    return kCellTextMax;
}

int writeTitle(VyrWindow *window, int32_t line, int32_t column, StringId word, int32_t number, int16_t redraw) {
    char title[kCellTextMax + 1];
    const int32_t n = automaticTitle(vyrGetString(word), number, title);
    if (!setCellText(window, line, column, title, n, redraw)) return 0;
    if (redraw) redrawTableCell(window, line, column);
    return 1;
}

void measureCell(VyrWindow *window, TableDoc *doc, int32_t column, const char *text, int32_t len, int16_t redraw) {
    fitColumnToAdvance(window, column, cellTextAdvance(doc, text, len), redraw);
}

// A line's title is kept as a title handle, its text made when read; it is
// measured as the stored text was.
int writeLineTitle(VyrWindow *window, int32_t line, int16_t redraw) {
    // The line must already lie within the table, since its handle is indexed unchecked.
    // writeAutomaticTitles is reached from setCellText only after the cell on that line has been
    // stored.
    TableDoc *doc = tableDocOf(window);
    const char *word = vyrGetString(kStrLineTitleWord);
    TableCellColumn &store = doc->cells[0];
    if (!cellStoreTitle(store, &store.handles[line], word, line)) {
        outOfMemory();
        return 0;
    }
    if (doc->measure) {
        char title[kCellTextMax + 1];
        measureCell(window, doc, 0, title, automaticTitle(word, line, title), redraw);
    }
    if (redraw) redrawTableCell(window, line, 0);
    return 1;
}

// The bounds may come in either order, because a selection can extend up or left of its anchor.
bool inRange(int32_t v, int32_t a, int32_t b) { return v >= std::min(a, b) && v <= std::max(a, b); }

// Counts both ends in either order: 5 and 2 give 4. The difference is taken in 64 bits and the
// result clamped, so distant ends do not overflow.
int32_t spanCount(int32_t a, int32_t b) {
    int64_t d = int64_t{b} - a;
    return clampToInt32((d < 0 ? -d : d) + 1);
}
}  // namespace

int32_t automaticTitle(const char *word, int32_t number, char *title) { return cellTitleText(word, number, title); }

int32_t cellTextAdvance(const TableDoc *doc, const char *text, int32_t len) {
    // Two sums side by side: each cell of an import is measured. At most 60
    // characters of at most 32767 pixels: 32 bits hold the sums.
    const auto *p = reinterpret_cast<const unsigned char *>(text);
    // The bytes are read as unsigned, so characters above 127 index the upper half of charMetrics
    // instead of a negative place. For 5 characters the loop adds two pairs and the line after it
    // adds the last one.
    int32_t a = 0, b = 0, i = 0;
    for (; i + 2 <= len; i += 2) {
        a += doc->charMetrics[p[i]][0];
        b += doc->charMetrics[p[i + 1]][0];
    }
    if (i < len) a += doc->charMetrics[p[i]][0];
    return a + b;
}

void fitColumnToAdvance(VyrWindow *window, int32_t column, int32_t w, int16_t redraw) {
    TableDoc *doc = tableDocOf(window);
    // The unit is never below 1, so it can be a divisor, and it differs from the fitUnit of 0 in a
    // zero-filled record, so the first call always resets the memo.
    int32_t unit = window->unitWidth > 0 ? window->unitWidth : doc->lineHeight > 0 ? doc->lineHeight : 1;
    TableColumn &col = doc->columns[column];
    if (col.minWidth >= doc->minColumnWidth) {
        // A text fits when its advance + 4 stays within the column's width
        // rounded down to the unit: one division a column, not one a cell.
        if (doc->fitUnit != unit) {
            doc->fitUnit = unit;
            std::fill(std::begin(doc->fitWidth), std::end(doc->fitWidth), int16_t{-1});
        }
        // Columns 1 and 9 share a slot. That costs at most a new division, because an entry is
        // recognised by its minWidth and not by its column.
        const size_t slot = static_cast<size_t>(column) & 7;
        if (doc->fitWidth[slot] != col.minWidth) {
            doc->fitWidth[slot] = col.minWidth;
            // Rounding down gives the same answer as the full calculation below. With unit 8 and
            // minWidth 60 the limit is 56: an advance of 52 needs 56 and fits, while 53 needs 57,
            // which rounds up to 64 and widens the column.
            doc->fitLimit[slot] = static_cast<int16_t>(col.minWidth / unit * unit);
        }
        if (int64_t{w} + 4 <= doc->fitLimit[slot]) return;
    }
    // Advance plus 4 is rounded up to whole units, then held between minColumnWidth and INT16_MAX,
    // since minWidth has 16 bits. With unit 8, an advance of 50 gives 54 and so 56.
    int64_t fitted = int64_t{(w + 4 + unit - 1) / unit} * unit;
    fitted = std::min<int64_t>(std::max<int64_t>(fitted, doc->minColumnWidth), INT16_MAX);
    // Columns only widen here; a shorter text written later leaves the width as it is.
    if (col.minWidth >= fitted) return;
    if (redraw) setCaretBlinking(window, 0);
    col.minWidth = static_cast<int16_t>(fitted);
    setColumnWidth(window, column, static_cast<int32_t>(fitted), redraw);
    if (redraw) setCaretBlinking(window, 1);
}


// The resulting 7 to 12 for the second axis set are the role numbers that findColumnByType takes
// apart again.
int16_t columnRole(const TableColumn &column) {
    if (column.type == 0 || !(column.side & 1)) return column.type;
    return static_cast<int16_t>(column.type + 6);
}

// The cast is unchecked, so a window passed here must be a worksheet window. Code that walks
// through all windows has to test classId first, as newTableDocument does.
TableDoc *tableDocOf(VyrWindow *window) { return window ? static_cast<TableDoc *>(window->clientRecord) : nullptr; }

TableDoc *allocTableDocument() {
    auto *doc = static_cast<TableDoc *>(vyrMalloc(sizeof(TableDoc)));
    if (!doc) {
        outOfMemory();
        return nullptr;
    }
    // The reset frees what the record's pointers refer to, so it relies on vyrMalloc having handed
    // out a zero-filled record.
    resetTableDocument(doc);
    return doc;
}

// Drops the table, the description and the three titles and turns measuring on. Name, font,
// selection and window number keep their values. The description must be freed before vyrArrayInit
// sets it up anew, or its old block would be lost.
void resetTableDocument(TableDoc *doc) {
    if (!doc) return;
    freeTableContents(doc);
    vyrArrayFree(&doc->description);
    doc->measure = 1;
    for (auto &t : doc->titles) t[0] = '\0';
    vyrArrayInit(&doc->description, 1);
}

namespace {
// resizeTable, with the columns whose entry in `taken` has handles coming
// from there (see resizeTableTaking).
int resizeWith(TableDoc *doc, int32_t lines, int32_t columns, TableCellColumn *taken) {
    if (!doc || lines < 0 || columns < 0) return 0;
    if (lines > kTableMaxLines || columns > kTableMaxColumns) {
        vyrAlertBeep(kAlertTableTooLarge);
        return 0;
    }
    // Asked before the check for an unchanged size, and before any block is touched.
    if (!machineCanHold(doc, lines, columns)) {
        outOfMemory();
        return 0;
    }
    const int32_t oldLines = doc->lineCount, oldColumns = doc->columnCount;
    // With stores to take over, an unchanged size still has work to do.
    if (lines == oldLines && columns == oldColumns && !taken) return 1;
    // Columns below this number exist both before and after the change; the ones beyond are either
    // removed or added.
    const int32_t kept = std::min(oldColumns, columns);
    // An entry without handles means that the column keeps its own store.
    const auto takes = [&](int32_t c) { return taken && taken[c].handles; };

    // Everything that can fail comes first; until the counts change, larger
    // blocks are harmless, so a failure leaves the table as it was.
    if (columns > oldColumns &&
        (!resizeBlock(&doc->columns, oldColumns, columns) || !resizeBlock(&doc->cells, oldColumns, columns))) {
        outOfMemory();
        return 0;
    }
    if (lines > oldLines) {
        if (!resizeBlock(&doc->lineFlags, oldLines, lines)) {
            outOfMemory();
            return 0;
        }
        for (int32_t c = 0; c < kept; ++c)
            if (!takes(c) && !resizeBlock(&doc->cells[c].handles, oldLines, lines)) {
                outOfMemory();
                return 0;
            }
    }
    for (int32_t c = oldColumns; c < columns; ++c) {
        // These slots lie beyond columnCount, so they do not belong to the table until the count
        // is raised below.
        doc->cells[c] = takes(c) ? taken[c] : TableCellColumn{};
        if (!takes(c) && !resizeBlock(&doc->cells[c].handles, 0, lines)) {
            // Only stores made in this loop are freed. Those taken over still belong to the caller
            // when the call fails.
            for (int32_t u = oldColumns; u < c; ++u)
                if (!takes(u)) cellColumnFree(doc->cells[u]);
            outOfMemory();
            return 0;
        }
    }

    // The columns: free those removed, set up those added.
    for (int32_t c = columns; c < oldColumns; ++c) cellColumnFree(doc->cells[c]);
    for (int32_t c = 0; c < kept; ++c)
        if (takes(c)) {
            cellColumnFree(doc->cells[c]);
            doc->cells[c] = taken[c];
        }
    if (columns < oldColumns) {
        shrinkBlock(&doc->columns, oldColumns, columns);
        shrinkBlock(&doc->cells, oldColumns, columns);
    }
    // Must come before initColumnRecord: resetColumnFormula skips columns at or beyond
    // columnCount, and a new record would then keep precision 0 instead of 2.
    doc->columnCount = columns;
    // A new column's handles come cleared from the allocator, and stay
    // untouched until written.
    for (int32_t c = oldColumns; c < columns; ++c) initColumnRecord(doc, c);

    // The lines of the columns kept.
    if (lines < oldLines) {
        for (int32_t c = 0; c < kept; ++c) {
            // A store taken over already has its handles for the new number of lines.
            if (takes(c)) continue;
            TableCellColumn &store = doc->cells[c];
            // The texts are freed through their handles, so this has to precede the shrinking of
            // the array that holds them.
            for (int32_t l = lines; l < oldLines; ++l) cellFreeHandle(store, store.handles[l]);
            shrinkBlock(&store.handles, oldLines, lines);
        }
        shrinkBlock(&doc->lineFlags, oldLines, lines);
    } else {
        for (int32_t c = 0; c < kept; ++c)
            if (!takes(c))
                std::memset(doc->cells[c].handles + oldLines, 0, sizeof(uint32_t) * static_cast<size_t>(lines - oldLines));
        // Added lines start out active.
        for (int32_t l = oldLines; l < lines; ++l) doc->lineFlags[l] = 1;
    }
    doc->lineCount = lines;
    return 1;
}
}  // namespace

int resizeTable(TableDoc *doc, int32_t lines, int32_t columns) { return resizeWith(doc, lines, columns, nullptr); }

int resizeTableTaking(TableDoc *doc, int32_t lines, int32_t columns, TableCellColumn *taken) {
    return resizeWith(doc, lines, columns, taken);
}

// Unlike machineCanHold, this makes no allowance for the size a table already has, because it
// judges a table made from nothing.
bool tableSizeAllowed(int32_t lines, int32_t columns) {
    if (lines < 0 || columns < 0 || lines > kTableMaxLines || columns > kTableMaxColumns) return false;
    return tableBytes(nullptr, lines, columns) <= vyrMemCeiling() / 2;
}

int resizeTableView(VyrWindow *window, int32_t lines, int32_t columns) {
    int r = resizeTable(tableDocOf(window), lines, columns);
    // The extent is updated after a refused resize as well; the caller learns of the refusal from
    // the result.
    updateTableExtent(window);
    return r;
}

void freeTableContents(TableDoc *doc) {
    if (!doc) return;
    VyrWaitPointer wait;
    // The column stores go first, since the cells block that holds them is freed on the next line.
    cellColumnsFree(doc->cells, doc->columnCount, doc->lineCount);
    vyrFree(doc->cells);
    vyrFree(doc->columns);
    vyrFree(doc->lineFlags);
    // Null pointers and zero counts leave a valid empty table, so the contents can be freed again
    // or resizeTable can build new ones.
    doc->cells = nullptr;
    doc->columns = nullptr;
    doc->lineFlags = nullptr;
    doc->lineCount = 0;
    doc->columnCount = 0;
}

void freeTableDocument(TableDoc *doc) {
    if (!doc) return;
    freeTableContents(doc);
    vyrArrayFree(&doc->description);
    vyrFree(doc);
}

// Until createTableWindow succeeds the document belongs to this function, which frees it on each
// failure. Afterwards the window reaches it through clientRecord, which the calls that take the
// window depend on.
VyrWindow *newTableDocument(int16_t placementFlags, int32_t lines, int32_t columns) {
    TableDoc *doc = allocTableDocument();
    if (!doc) return nullptr;
    if (!resizeTable(doc, lines, columns)) {
        freeTableDocument(doc);
        return nullptr;
    }
    VyrWindow *window = createTableWindow(doc, placementFlags);
    if (!window) {
        freeTableDocument(doc);
        return nullptr;
    }
    window->scrollX = 0;
    window->scrollY = 0;
    doc->fontId = worksheetFontId;
    doc->fontSize = worksheetFontSize;
    // Comes before the corner text is written, because measuring that text reads the character
    // widths.
    computeTableMetrics(window);

    char corner[kCellTextMax + 1];
    vyrGetStringCopy(kStrCornerText, corner, sizeof corner);
    setCell(window, 0, 0, corner, 0);
    // The columns were laid out before the metrics were computed. This pass gives those without a
    // width the default one.
    normaliseColumnEdges(window);
    updateTableExtent(window);

    setCaretBlinking(window, 0);
    doc->anchorLine = 1;
    doc->anchorColumn = 1;
    setTableSelection(window, 1, 1, 1, 1, 0, 0, 0, 0);

    // Cleared after the setup above, so that nothing done there can leave the new document marked
    // as titled or modified.
    doc->titled = 0;
    doc->modified = 0;
    doc->openedByScript = 0;
    doc->windowNumber = 0;
    // Finds the lowest free number. Each hit raises the number and starts again at window 0,
    // because an earlier window may hold the next one; only a full pass without a hit ends the
    // search below INT16_MAX. With 1, 2 and 4 in use the result is 3.
    int16_t number = 1;
    for (bool taken = true; taken && number < INT16_MAX;) {
        taken = false;
        for (int16_t i = 0; VyrWindow *w = vyrWinGet(i); ++i) {
            auto *other = static_cast<TableDoc *>(w->clientRecord);
            if (w != window && w->classId == kTableWindowClass && other && other->windowNumber == number) {
                taken = true;
                ++number;
                break;
            }
        }
    }
    doc->windowNumber = number;
    char word[kTableNameSize];
    vyrGetStringCopy(kStrUntitledName, word, sizeof word);
    // Cutting the word to 240 characters leaves room for the space, at most five digits and the
    // terminator within the 256 bytes, so the number is never cut off.
    std::snprintf(doc->name, sizeof doc->name, "%.240s %i", word, static_cast<int>(number));
    vyrWinSetTitle(window, doc->name);
    return window;
}

const char *tableDocCell(const TableDoc *doc, int32_t line, int32_t column) {
    // A position outside the table reads as an empty cell, so callers need not check their range.
    if (!validCell(doc, line, column)) return "";
    const TableCellColumn &store = doc->cells[column];
    return cellHandleText(store, store.handles[line]);
}

const char *getCell(VyrWindow *window, int32_t line, int32_t column) {
    return tableDocCell(tableDocOf(window), line, column);
}

int setDocCell(TableDoc *doc, int32_t line, int32_t column, const char *text) {
    // Tested before keptLength, so that no alert about a long text appears for a cell that cannot
    // be written.
    if (!doc || line < 0 || column < 0) return 0;
    if (!text) text = "";
    return storeCellOfLength(doc, line, column, text, keptLength(text));
}

int setCell(VyrWindow *window, int32_t line, int32_t column, const char *text, int16_t redraw) {
    if (!tableDocOf(window) || line < 0 || column < 0) return 0;
    if (!text) text = "";
    return setCellText(window, line, column, text, keptLength(text), redraw);
}

int setCellText(VyrWindow *window, int32_t line, int32_t column, const char *text, int32_t len, int16_t redraw) {
    TableDoc *doc = tableDocOf(window);
    // Also rejects a window without a document, so doc can be used below. A later 0 may come from
    // a title that failed, with the cell's own text already stored.
    if (!storeCellOfLength(doc, line, column, text, len)) return 0;
    if (doc->measure) measureCell(window, doc, column, text, len, redraw);
    // Blanks are no data (Compute leaves one where a line has no value): they
    // would title lines that hold nothing.
    if (len > 0 && docCellNonBlank(doc, line, column)) return writeAutomaticTitles(window, line, column, redraw);
    return 1;
}

int writeAutomaticTitles(VyrWindow *window, int32_t line, int32_t column, int16_t redraw) {
    TableDoc *doc = tableDocOf(window);
    if (!autoTitlesSetting || line < 1 || column < 1) return 1;
    // Handles, not texts: an import asks this for every cell.
    if (!doc->cells[0].handles[line] && !writeLineTitle(window, line, redraw)) return 0;
    if (!doc->cells[column].handles[0] && !writeTitle(window, 0, column, kStrColumnTitleWord, column, redraw))
        return 0;
    return 1;
}

int copyCell(VyrWindow *destination, VyrWindow *source, int32_t destinationLine, int32_t destinationColumn,
             int32_t sourceLine, int32_t sourceColumn, int16_t redraw) {
    // Copied out first, because the text from getCell is valid only until its cell is written or
    // the table shrinks, and source and destination may be the same.
    char text[kCellTextMax + 1];
    std::snprintf(text, sizeof text, "%s", getCell(source, sourceLine, sourceColumn));
    return setCell(destination, destinationLine, destinationColumn, text, redraw);
}

// Goes the way of any write, so clearing a cell outside the table makes the table grow to include
// it. An empty text never calls for automatic titles.
int clearCell(VyrWindow *window, int32_t line, int32_t column) { return setCell(window, line, column, "", 0); }

void setColumnRoleFields(TableDoc *doc, int32_t column, int32_t dataSet, int16_t type, int16_t side) {
    if (!doc || column < 0 || column >= doc->columnCount) return;
    TableColumn &col = doc->columns[column];
    col.dataSet = dataSet;
    col.type = static_cast<uint8_t>(type);
    // A side of -1 leaves the axis set alone. Other values change bit 0 only: a stored 6 becomes 7
    // for side 1 and stays 6 for side 0.
    if (side != -1) col.side = static_cast<uint8_t>(side ? (col.side | 1) : (col.side & ~1));
}

void clearColumnRole(TableDoc *doc, int32_t column) { setColumnRoleFields(doc, column, 0, 0, 0); }

int16_t getColumnType(const TableDoc *doc, int32_t column) {
    if (!doc || column < 0 || column >= doc->columnCount) return 0;
    return doc->columns[column].type;
}

void copyColumnAttributes(TableDoc *doc, int32_t from, int32_t to) {
    if (!doc || from < 0 || to < 0 || from >= doc->columnCount || to >= doc->columnCount || from == to) return;
    // Takes over formula, role and minWidth, but neither the right edge nor the cell texts.
    copyRecordButEdge(doc->columns[to], doc->columns[from]);
}

void resetColumnFormula(TableDoc *doc, int32_t column) {
    if (!doc || column < 0 || column >= doc->columnCount) return;
    TableColumn &col = doc->columns[column];
    col.formula[0] = '\0';
    col.precision = kDefaultPrecision;
    col.computeFlags = static_cast<uint8_t>(col.computeFlags & ~1);
}

int16_t getLineFlag(const TableDoc *doc, int32_t line) {
    // A line outside the table gives 0, the same as an excluded line.
    if (!doc || line < 0 || line >= doc->lineCount) return 0;
    return doc->lineFlags[line];
}

void setLineFlag(TableDoc *doc, int32_t line, int16_t value) {
    // A value of -1 means no change.
    if (!doc || line < 0 || line >= doc->lineCount || value == -1) return;
    doc->lineFlags[line] = value;
}

void activateLine(TableDoc *doc, int32_t line) { setLineFlag(doc, line, 1); }

// Only the space counts as blank; a tab, for instance, is data.
int docCellNonBlank(const TableDoc *doc, int32_t line, int32_t column) {
    for (const char *p = tableDocCell(doc, line, column); *p; ++p)
        if (*p != ' ') return 1;
    return 0;
}

// Column 0 is included, so a line that holds nothing but its title counts as having data. The
// handle test passes over empty cells without fetching a text.
int docLineHasData(const TableDoc *doc, int32_t line) {
    if (!doc || line < 0 || line >= doc->lineCount) return 0;
    for (int32_t c = 0; c < doc->columnCount; ++c)
        if (doc->cells[c].handles[line] && docCellNonBlank(doc, line, c)) return 1;
    return 0;
}

int docColumnHasData(const TableDoc *doc, int32_t column) {
    if (!doc || column < 0 || column >= doc->columnCount) return 0;
    const uint32_t *handles = doc->cells[column].handles;
    for (int32_t l = 0; l < doc->lineCount; ++l)
        if (handles[l] && docCellNonBlank(doc, l, column)) return 1;
    return 0;
}

int cellNonBlank(VyrWindow *window, int32_t line, int32_t column) {
    return docCellNonBlank(tableDocOf(window), line, column);
}

int lineHasData(VyrWindow *window, int32_t line) { return docLineHasData(tableDocOf(window), line); }

int columnHasData(VyrWindow *window, int32_t column) { return docColumnHasData(tableDocOf(window), column); }

int32_t countUsedColumns(VyrWindow *window) {
    TableDoc *doc = tableDocOf(window);
    int32_t n = 0;
    for (int32_t c = 0; doc && c < doc->columnCount; ++c) n += docColumnHasData(doc, c);
    return n;
}

int32_t countUsedLines(VyrWindow *window) {
    TableDoc *doc = tableDocOf(window);
    int32_t n = 0;
    for (int32_t l = 0; doc && l < doc->lineCount; ++l) n += docLineHasData(doc, l);
    return n;
}

// While a caret stands in a cell (editPos other than -1) no column counts as selected, even though
// anchor and extent keep their values.
int columnSelected(const TableDoc *doc, int32_t column) {
    return doc && column >= 0 && column < doc->columnCount && doc->editPos == -1 &&
           inRange(column, doc->anchorColumn, doc->extentColumn);
}

int definedColumnSelected(const TableDoc *doc, int32_t column) {
    // columnSelected comes first because it also checks the range for the index that follows.
    return columnSelected(doc, column) && doc->columns[column].type != 0;
}

int lineSelected(const TableDoc *doc, int32_t line) {
    return doc && line >= 0 && line < doc->lineCount && doc->editPos == -1 &&
           inRange(line, doc->anchorLine, doc->extentLine);
}

int flaggedLineSelected(const TableDoc *doc, int32_t line) {
    return lineSelected(doc, line) && doc->lineFlags[line] != 0;
}

// Counts from anchor to extent without comparing them with the table's size.
int32_t selectedLineCount(const TableDoc *doc) {
    if (!doc || doc->editPos != -1) return 0;
    return spanCount(doc->anchorLine, doc->extentLine);
}

int32_t selectedColumnCount(const TableDoc *doc) {
    if (!doc || doc->editPos != -1) return 0;
    return spanCount(doc->anchorColumn, doc->extentColumn);
}

int32_t findColumnByType(VyrWindow *window, int16_t role, int32_t dataSet, int32_t from, int32_t to) {
    TableDoc *doc = tableDocOf(window);
    if (!doc || role < 1 || role > 12) return -1;
    // Undoes columnRole: role 8 means type 2 with the side bit set, role 2 the same type without
    // it.
    const bool second = role > 6;
    const int type = second ? role - 6 : role;
    from = std::max(from, 0);
    to = std::min(to, doc->columnCount - 1);
    for (int32_t c = from; c <= to; ++c) {
        const TableColumn &col = doc->columns[c];
        // The scan over the column's cells comes last, so it runs only for columns whose type,
        // side and data set already match.
        if (col.type == type && ((col.side & 1) != 0) == second && col.dataSet == dataSet &&
            docColumnHasData(doc, c))
            return c;
    }
    return -1;
}

// The corner cell counts for both results. A cell holds at most 60 characters, so the casts to 16
// bits lose nothing, and either result pointer may be null.
void maxTitleLengths(VyrWindow *window, int16_t *longestLineTitle, int16_t *longestColumnTitle) {
    TableDoc *doc = tableDocOf(window);
    size_t lineTitle = 0, columnTitle = 0;
    // By handle: the texts of automatic titles need not be made to be counted.
    for (int32_t l = 0; doc && doc->columnCount > 0 && l < doc->lineCount; ++l)
        lineTitle = std::max(lineTitle, static_cast<size_t>(cellHandleLength(doc->cells[0], doc->cells[0].handles[l])));
    for (int32_t c = 0; doc && doc->lineCount > 0 && c < doc->columnCount; ++c)
        columnTitle = std::max(columnTitle, std::strlen(tableDocCell(doc, 0, c)));
    if (longestLineTitle) *longestLineTitle = static_cast<int16_t>(lineTitle);
    if (longestColumnTitle) *longestColumnTitle = static_cast<int16_t>(columnTitle);
}

void normaliseDocColumnEdges(TableDoc *doc) {
    if (!doc) return;
    // 64-bit sum: a million wide columns would overflow the 32-bit edges.
    int64_t sum = 0;
    for (int32_t c = 0; c < doc->columnCount; ++c) {
        TableColumn &col = doc->columns[c];
        // The width is measured from the new left edge, so an old right edge stays put while there
        // is room. With edges 50, 100, 150 and a first minWidth of 70, the edges become 70, 100,
        // 150 if the others need no more than 30. If the first column passes 100, the second
        // starts there with the default width.
        int64_t width = col.rightEdge - sum;
        if (width <= 0) width = doc->defaultColumnWidth;
        if (width < col.minWidth) width = col.minWidth;
        sum = std::min<int64_t>(sum + width, INT32_MAX);
        col.rightEdge = static_cast<int32_t>(sum);
    }
}

void normaliseColumnEdges(VyrWindow *window) { normaliseDocColumnEdges(tableDocOf(window)); }

// The new line goes in before an existing one. With a single column given, the whole table still
// grows by a line, but only that column's cells move down.
int tableInsertLine(TableDoc *doc, int32_t line, int32_t column) {
    if (!doc || line < 0 || line >= doc->lineCount || column < -1 || column >= doc->columnCount) return 0;
    // A table that cannot grow keeps every line: nothing moves.
    if (!resizeTable(doc, doc->lineCount + 1, doc->columnCount)) return 0;
    const int32_t last = doc->lineCount - 1;
    const size_t moved = static_cast<size_t>(last - line);
    const int32_t first = column < 0 ? 0 : column, end = column < 0 ? doc->columnCount : column + 1;
    for (int32_t c = first; c < end; ++c) {
        uint32_t *h = doc->cells[c].handles;
        std::memmove(h + line + 1, h + line, moved * sizeof *h);
        // Set to 0 without freeing, because the handle now belongs to the line below.
        h[line] = 0;
    }
    if (column < 0) {
        std::memmove(doc->lineFlags + line + 1, doc->lineFlags + line, moved * sizeof *doc->lineFlags);
        doc->lineFlags[line] = 1;
    }
    return 1;
}

int tableDeleteLine(TableDoc *doc, int32_t line, int32_t column) {
    if (!doc || line < 0 || line >= doc->lineCount || column < -1 || column >= doc->columnCount) return 0;
    const int32_t last = doc->lineCount - 1;
    const size_t moved = static_cast<size_t>(last - line);
    const int32_t first = column < 0 ? 0 : column, end = column < 0 ? doc->columnCount : column + 1;
    for (int32_t c = first; c < end; ++c) {
        TableCellColumn &store = doc->cells[c];
        uint32_t *h = store.handles;
        // Must precede the move, which overwrites the only copy of this handle.
        cellFreeHandle(store, h[line]);
        std::memmove(h + line, h + line + 1, moved * sizeof *h);
        // After the move the last two places hold the same handle; without this, one text would
        // have two owners and could be freed twice.
        h[last] = 0;
    }
    if (column < 0 && last > 0) {
        std::memmove(doc->lineFlags + line, doc->lineFlags + line + 1, moved * sizeof *doc->lineFlags);
        doc->lineFlags[last] = 1;
    }
    return 1;
}

int tableInsertColumn(TableDoc *doc, int32_t column) {
    if (!doc || column < 0 || column >= doc->columnCount) return 0;
    if (!resizeTable(doc, doc->lineCount, doc->columnCount + 1)) return 0;
    const int32_t last = doc->columnCount - 1;
    // The new, empty store at the end takes the anchor's place.
    TableCellColumn fresh = doc->cells[last];
    std::memmove(doc->cells + column + 1, doc->cells + column, static_cast<size_t>(last - column) * sizeof *doc->cells);
    doc->cells[column] = fresh;
    // Runs from the end downwards so that each record is read before it is overwritten. The
    // inserted position still holds its old record afterwards, which is why role and formula are
    // cleared next; its minWidth stays.
    for (int32_t c = last; c > column; --c) copyRecordButEdge(doc->columns[c], doc->columns[c - 1]);
    clearColumnRole(doc, column);
    resetColumnFormula(doc, column);
    return 1;
}

// The number of columns stays the same. The emptied store goes to the end with its handle array,
// so that position still has a handle for each line and no allocation is needed.
int tableDeleteColumn(TableDoc *doc, int32_t column) {
    if (!doc || column < 0 || column >= doc->columnCount) return 0;
    const int32_t last = doc->columnCount - 1;
    TableCellColumn removed = doc->cells[column];
    emptyColumn(removed, doc->lineCount);
    std::memmove(doc->cells + column, doc->cells + column + 1, static_cast<size_t>(last - column) * sizeof *doc->cells);
    // Needed for the last column as well: nothing moves then, and this puts the emptied store back
    // in place of the one whose texts were freed.
    doc->cells[last] = removed;
    // Runs upwards, the reverse of the insertion, since each record now comes from its right
    // neighbour.
    for (int32_t c = column; c < last; ++c) copyRecordButEdge(doc->columns[c], doc->columns[c + 1]);
    clearColumnRole(doc, last);
    resetColumnFormula(doc, last);
    return 1;
}
