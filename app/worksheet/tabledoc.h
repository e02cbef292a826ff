#pragma once
// The worksheet document: a grid of short text cells, one record per column,
// one flag per line, and the selection. Line 0 holds the column titles and
// column 0 the line titles; data lie in lines and columns 1 and up.
#include <cstdint>

#include "layer/core/vyralert.h"
#include "layer/core/vyrarray.h"

struct VyrWindow;
struct VyrVgc;
struct TableCellColumn;  // the texts of one column (tablecells.h)

constexpr int32_t kTableMaxLines = 1000000;
constexpr int32_t kTableMaxColumns = 1000000;
constexpr int kCellTextMax = 60;     // characters of a cell, terminator not counted
constexpr int kFormulaSize = 62;     // bytes of a column formula, terminator included
constexpr int kTableTitleSize = 129;
constexpr int kMissingMarkerSize = 40;
constexpr int kTableNameSize = 256;
constexpr int16_t kTableWindowClass = 2;

// Column types; a set side bit moves a type to the second (right) axis set.
enum : uint8_t {
    kColumnNone = 0,
    kColumnY = 1,
    kColumnX = 2,
    kColumnZ = 3,
    kColumnDeviation = 4,
    kColumnUpperDeviation = 5,
    kColumnLowerDeviation = 6,
};

struct TableColumn {
    int32_t rightEdge;     // pixels from the left edge of column 0
    int16_t minWidth;      // widest fitted text measured in this column
    int32_t dataSet;       // rank among the columns of its type, 0 without type
    uint8_t type;          // kColumn...
    uint8_t side;          // bit 0: right axis set
    uint8_t precision;     // digits the formula writes, at most 14
    uint8_t computeFlags;  // bit 0: computed in the current pass
    char formula[kFormulaSize];
};

struct TableDoc {
    VyrVgc *vgc;           // none for the clipboard worksheet
    int16_t measure;       // 1: writing a cell widens its column to fit
    char name[kTableNameSize];
    TableCellColumn *cells;  // one per column; read through getCell / tableDocCell
    TableColumn *columns;
    int16_t *lineFlags;      // 1 active, 0 excluded
    int32_t lineCount, columnCount;  // title line and title column included
    int16_t caretShown;
    int16_t caretBlinking;
    int16_t editPos;  // -1: a range is selected; else the caret's character position
    int16_t caretX, caretY;
    int32_t anchorLine, anchorColumn, extentLine, extentColumn;
    int16_t charMetrics[256][3];  // [0] is the advance width
    int16_t ascent, lineHeight, textHeight, defaultColumnWidth, minColumnWidth, twoDigitWidth;
    int16_t fontSize, fontId;
    int32_t sortColumn;
    int16_t missingInUse;
    char missingMarker[kMissingMarkerSize];
    int16_t titled;
    int16_t modified;
    int16_t openedByScript;
    int16_t windowNumber;
    char titles[3][kTableTitleSize];
    VyrArray description;  // element size 1, text with its terminating zero
    // Memo of the cell measure, by column modulo 8: a text whose advance + 4
    // is at most fitLimit fits a column of minWidth fitWidth at fitUnit.
    int32_t fitUnit;
    int16_t fitWidth[8], fitLimit[8];
};

// ColumnRole: the type, plus 6 when the side bit is set and the type is not 0.
int16_t columnRole(const TableColumn &column);

// Document life.
VyrWindow *newTableDocument(int16_t placementFlags, int32_t lines, int32_t columns);
void resetTableDocument(TableDoc *doc);
int resizeTable(TableDoc *doc, int32_t lines, int32_t columns);
int resizeTableView(VyrWindow *window, int32_t lines, int32_t columns);
// As resizeTable, each column whose entry in `taken` (one per column of the
// new size) has handles taking that store instead of its own, whose texts are
// dropped: handles for `lines` lines at the capacity the table keeps, texts
// of its own. On failure nothing changes and the stores stay the caller's.
int resizeTableTaking(TableDoc *doc, int32_t lines, int32_t columns, TableCellColumn *taken);
// Whether resizeTable would make an empty table that large (no alert).
bool tableSizeAllowed(int32_t lines, int32_t columns);
void freeTableContents(TableDoc *doc);
void freeTableDocument(TableDoc *doc);
// A zero-filled, reset record, or null after the out-of-memory alert; for
// documents without a window (the clipboard worksheet, tests, imports).
TableDoc *allocTableDocument();
TableDoc *tableDocOf(VyrWindow *window);

// Cells. A returned text is never null and stays valid until that cell is
// written or the table shrinks.
const char *getCell(VyrWindow *window, int32_t line, int32_t column);
const char *tableDocCell(const TableDoc *doc, int32_t line, int32_t column);
int setCell(VyrWindow *window, int32_t line, int32_t column, const char *text, int16_t redraw);
// As setCell for a text of len characters (0 to 60, no zero byte among them)
// that need not end with a zero byte.
int setCellText(VyrWindow *window, int32_t line, int32_t column, const char *text, int32_t len, int16_t redraw);
// A line's or a column's automatic title, "word number" cut to a cell, into
// title (room for 61); gives its length.
int32_t automaticTitle(const char *word, int32_t number, char *title);
// The automatic titles a text written to the cell calls for, when the
// setting asks for them and they are missing.
int writeAutomaticTitles(VyrWindow *window, int32_t line, int32_t column, int16_t redraw);
// The advance of a text of len characters in the worksheet's font.
int32_t cellTextAdvance(const TableDoc *doc, const char *text, int32_t len);
// Widens the column, as writing a cell does, for a text of that advance.
void fitColumnToAdvance(VyrWindow *window, int32_t column, int32_t advance, int16_t redraw);
// Stores the text only (cut to 60 characters, the table grown to hold it):
// no measuring, drawing or automatic titles.
int setDocCell(TableDoc *doc, int32_t line, int32_t column, const char *text);
int copyCell(VyrWindow *destination, VyrWindow *source, int32_t destinationLine, int32_t destinationColumn,
             int32_t sourceLine, int32_t sourceColumn, int16_t redraw);
int clearCell(VyrWindow *window, int32_t line, int32_t column);

// Column records.
void setColumnRoleFields(TableDoc *doc, int32_t column, int32_t dataSet, int16_t type, int16_t side);
void clearColumnRole(TableDoc *doc, int32_t column);
int16_t getColumnType(const TableDoc *doc, int32_t column);
void copyColumnAttributes(TableDoc *doc, int32_t from, int32_t to);
void resetColumnFormula(TableDoc *doc, int32_t column);

// Line flags.
int16_t getLineFlag(const TableDoc *doc, int32_t line);
void setLineFlag(TableDoc *doc, int32_t line, int16_t value);
void activateLine(TableDoc *doc, int32_t line);

// Tests on cells, lines and columns.
int cellNonBlank(VyrWindow *window, int32_t line, int32_t column);
int lineHasData(VyrWindow *window, int32_t line);
int columnHasData(VyrWindow *window, int32_t column);
int32_t countUsedColumns(VyrWindow *window);
int32_t countUsedLines(VyrWindow *window);
int docCellNonBlank(const TableDoc *doc, int32_t line, int32_t column);
int docLineHasData(const TableDoc *doc, int32_t line);
int docColumnHasData(const TableDoc *doc, int32_t column);

// The selection.
int columnSelected(const TableDoc *doc, int32_t column);
int definedColumnSelected(const TableDoc *doc, int32_t column);
int lineSelected(const TableDoc *doc, int32_t line);
int flaggedLineSelected(const TableDoc *doc, int32_t line);
int32_t selectedLineCount(const TableDoc *doc);
int32_t selectedColumnCount(const TableDoc *doc);

int32_t findColumnByType(VyrWindow *window, int16_t role, int32_t dataSet, int32_t from, int32_t to);
void maxTitleLengths(VyrWindow *window, int16_t *longestLineTitle, int16_t *longestColumnTitle);
void normaliseColumnEdges(VyrWindow *window);
void normaliseDocColumnEdges(TableDoc *doc);

// Structural moves for the editing commands: texts, flags and records move as
// handles, never copied. `column` -1 moves whole lines (with their flags);
// otherwise only that column's cells move. Each returns 1/0.
int tableInsertLine(TableDoc *doc, int32_t line, int32_t column);
int tableDeleteLine(TableDoc *doc, int32_t line, int32_t column);
int tableInsertColumn(TableDoc *doc, int32_t column);
int tableDeleteColumn(TableDoc *doc, int32_t column);
