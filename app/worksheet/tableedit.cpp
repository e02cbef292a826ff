// Keyboard and mouse editing of a worksheet and its structural edits.
#include "app/worksheet/tableedit.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "app/worksheet/compute.h"
#include "layer/core/vyrhelp.h"
#include "layer/core/vyrmouse.h"
#include "layer/core/vyrprogress.h"
#include "layer/core/vyrrect.h"
#include "layer/core/vyrwin.h"
#include "app/worksheet/tablecmd.h"
#include "app/worksheet/tabledoc.h"
#include "app/worksheet/coltype.h"
#include "app/worksheet/tablewin.h"
#include "resources/zelk_ids.h"

namespace {

// Control keys as the layer numbers them.
enum : int16_t {
    // These codes count only when the event's kind is 2. For kind 1 the same field holds a
    // character, so the kind must be tested first, as tableKey does.
    kKeyEnter = 1,
    kKeyHelp = 2,
    kKeyUp = 3,
    kKeyDown = 4,
    kKeyLeft = 5,
    kKeyRight = 6,
    kKeyTab = 7,
    kKeyInsert = 9,
    kKeyDelete = 10,
    kKeyBackspace = 11,
    kKeyHome = 12,
    kKeyEnd = 13,
    kKeyPageUp = 14,
    kKeyPageDown = 15,
};

// Counted on both sides, ends included: a border at x 100 is caught from 97 to 103.
constexpr int32_t kEdgeReach = 3;

// Sums are formed in 64 bits and saturate here, so a step past INT32_MAX stops there instead of
// overflowing a signed integer.
int32_t clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
// Rounds up for a of zero or more: 21 over 8 is 28 / 8 = 3. A divisor of zero or less gives 0
// instead of dividing.
int64_t ceilDiv(int64_t a, int64_t b) { return b > 0 ? (a + b - 1) / b : 0; }

// The scan stops after kCellTextMax + 1 bytes, so a result above kCellTextMax means that no
// terminator was found within them.
int32_t cellLength(const char *text) { return static_cast<int32_t>(strnlen(text, kCellTextMax + 1)); }

// Turns a rate into a period in milliseconds: 20 a second gives 50, and so does a rate of zero or
// less.
int32_t autoScrollPeriod() {
    const int16_t perSecond = vyrSysMetric(4);
    return perSecond > 0 ? 1000 / perSecond : 50;
}

// ---- Selection drags.

struct SelectionDrag {
    // The extent as last set. dragExtentTo compares against it and does nothing while the pointer
    // stays within one cell.
    int32_t lastColumn, lastLine;
    // The pointer's last reported place. Timer ticks bring no position of their own and use this
    // one.
    int16_t lastX, lastY;
    // 1 while the timer runs, so that it is started once on leaving clip and stopped once.
    int16_t autoScroll;
    int16_t wholeLines;    // the extent column stays fixed
    int16_t wholeColumns;  // the extent line stays fixed
    VyrRect clip;
};
// One record serves all windows. startSelectionDrag replaces it whole, so nothing of an earlier
// drag is left.
SelectionDrag g_selection{};

struct WidthDrag {
    int32_t column;
    int32_t left;  // window x of the column's left edge
    // Both ends are allowed places. minX must not exceed maxX, as std::clamp in snappedEdge
    // requires.
    int32_t minX, maxX;
    int32_t x;  // the drag line
};
WidthDrag g_width{};

// Undoes what both kinds of drag set up. It leaves the timer alone, so a selection drag has to
// stop its own first.
void endCapture(VyrWindow *window) {
    vyrWinCapture(window, 0);
    vyrWinSetHandler(window, nullptr);
    vyrMouseShape(kPointerArrow);
}

// Shared by pointer moves and timer ticks: the anchor stays and the extent goes to the cell under
// lastX and lastY.
void dragExtentTo(VyrWindow *window) {
    TableDoc *doc = tableDocOf(window);
    SelectionDrag &d = g_selection;
    // The fixed coordinate is taken from the record rather than the pointer, so moving up or down
    // during a column drag doesn't shorten the selected columns.
    const int32_t line = d.wholeColumns ? d.lastLine : pixelToLine(window, d.lastY);
    const int32_t column = d.wholeLines ? d.lastColumn : pixelToColumn(window, d.lastX);
    if (line == d.lastLine && column == d.lastColumn) return;
    setTableSelection(window, doc->anchorLine, doc->anchorColumn, line, column, -1, 1, d.wholeLines ? 0 : 1,
                      d.wholeColumns ? 0 : 1);
    // A table that could not grow clamped the extent.
    d.lastLine = doc->extentLine;
    d.lastColumn = doc->extentColumn;
}

// Takes the window's events while a selection is dragged. What isn't a move, a tick or a button
// goes on to the table's usual callback, so the window keeps working during the drag.
int32_t selectionDragHandler(VyrWindow *window, int32_t event, intptr_t p1, intptr_t p2) {
    TableDoc *doc = tableDocOf(window);
    SelectionDrag &d = g_selection;
    switch (event) {
    case evMouseMove: {
        const auto *m = reinterpret_cast<const VyrMouseEvent *>(p1);
        if (!m || !doc) return 1;
        vyrMouseShape(d.wholeLines ? kPointerSizeNS : d.wholeColumns ? kPointerSizeWE : kPointerArrow);
        // Stored before the clip test, because later ticks need the place even when this move lies
        // outside.
        d.lastX = m->x;
        d.lastY = m->y;
        if (vyrRectHasPoint(m->x, m->y, &d.clip)) {
            if (d.autoScroll) vyrWinSetTimer(window, 0);
            d.autoScroll = 0;
            dragExtentTo(window);
        } else if (!d.autoScroll) {
            // The first move outside only starts the timer. Later ones just update the position,
            // so the extent advances at the timer's pace and not once for every mouse move.
            d.autoScroll = 1;
            vyrWinSetTimer(window, autoScrollPeriod());
        }
        return 1;
    }
    case evTimer:
        if (d.autoScroll && doc) dragExtentTo(window);
        return 1;
    case evButton:
        // Stopped before endCapture removes this handler, the only place in the drag that handles
        // its ticks.
        if (d.autoScroll) vyrWinSetTimer(window, 0);
        d.autoScroll = 0;
        endCapture(window);
        // A press released on its own cell has left a range of one cell, which becomes a text
        // caret here. Position -1 stands for a range throughout, and -2 asks for a caret without
        // naming a character.
        if (doc && doc->anchorLine == doc->extentLine && doc->anchorColumn == doc->extentColumn)
            setTableSelection(window, doc->anchorLine, doc->anchorColumn, doc->anchorLine, doc->anchorColumn, -2, 1,
                              0, 0);
        return 1;
    default: return tableEventCallback(window, event, p1, p2);
    }
}

// Call it after setTableSelection: the starting extent is copied from the document, and an old one
// would make the first move compare against the wrong cell.
void startSelectionDrag(VyrWindow *window, int16_t wholeLines, int16_t wholeColumns, const VyrRect &clip) {
    TableDoc *doc = tableDocOf(window);
    g_selection = SelectionDrag{doc->extentColumn, doc->extentLine, 0, 0, 0, wholeLines, wholeColumns, clip};
    if (wholeLines) vyrMouseShape(kPointerSizeNS);
    else if (wholeColumns) vyrMouseShape(kPointerSizeWE);
    vyrWinSetHandler(window, selectionDragHandler);
    vyrWinCapture(window, 1);
}

// Inverting the same pixels twice restores them. Each line drawn must therefore be inverted once
// more at the same x before g_width.x takes another value.
void invertWidthLine(VyrWindow *window, int32_t x) {
    const VyrRect &band = window->hScrollArea;
    const VyrRectl r{x, band.y, 1, band.h};
    invertClipped(window, &r, &band);
}

// The pointer's place snapped to whole line heights from the column's left edge.
int32_t snappedEdge(VyrWindow *window, int32_t x) {
    // Line heights serve as the horizontal grid because the worksheet file stores right edges in
    // that unit. The minimum of 1 keeps the division valid.
    const int64_t lh = std::max<int16_t>(tableDocOf(window)->lineHeight, 1);
    // Half a unit is added to round to the nearest step. With left 100 and a height of 16, x 187
    // gives 95 / 16 = 5 steps, so 180, and x 188 gives 6 steps, so 196.
    const int64_t snapped = g_width.left + (lh / 2 + x - g_width.left) / lh * lh;
    // Clamped after snapping, so either limit can be the result even when it lies off the grid.
    return clamp32(std::clamp<int64_t>(snapped, g_width.minX, g_width.maxX));
}

// During the drag only the inverted line moves. The column keeps its width until a button event
// arrives.
int32_t columnWidthDragHandler(VyrWindow *window, int32_t event, intptr_t p1, intptr_t p2) {
    switch (event) {
    case evMouseMove: {
        const auto *m = reinterpret_cast<const VyrMouseEvent *>(p1);
        vyrMouseShape(kPointerSizeWE);
        if (!m) return 1;
        const int32_t x = snappedEdge(window, m->x);
        // Moves within one grid step draw nothing. Otherwise the old line is inverted away first
        // and the new one is then drawn.
        if (x != g_width.x) {
            invertWidthLine(window, g_width.x);
            invertWidthLine(window, x);
            g_width.x = x;
        }
        return 1;
    }
    case evButton:
        // The line goes before the width changes: inverted after a repaint, it would leave a mark
        // instead of removing one. The width is the line's distance from the column's left edge.
        invertWidthLine(window, g_width.x);
        endCapture(window);
        setColumnWidth(window, g_width.column, g_width.x - g_width.left, 1);
        setCaretBlinking(window, 1);
        return 1;
    default: return tableEventCallback(window, event, p1, p2);
    }
}

void startWidthDrag(VyrWindow *window, int32_t column, int32_t x) {
    TableDoc *doc = tableDocOf(window);
    // A border beyond the table makes it grow first, since the column's record is written below:
    // with 5 columns, border 7 asks for 8. If that fails no drag starts, and the caret has not
    // been touched yet.
    if (column >= doc->columnCount && !resizeTableView(window, doc->lineCount, column + 1)) return;
    vyrMouseShape(kPointerSizeWE);
    setCaretBlinking(window, 0);
    const int64_t unit = std::max<int16_t>(window->unitWidth, 1);
    int64_t widest = 0;
    for (int32_t l = 0; l < doc->lineCount; ++l) {
        const char *text = tableDocCell(doc, l, column);
        // Each text gets 5 pixels more and is rounded up to whole units: 41 wide with a unit of 8
        // gives 46, so 48. Empty cells are skipped, so an empty column needs 0.
        if (*text) widest = std::max<int64_t>(widest, ceilDiv(textWidth(window, text, -1) + 5, unit) * unit);
    }
    TableColumn &col = doc->columns[column];
    // The field has 16 bits, so a wider need is capped at 32767 instead of wrapping to a negative
    // width.
    col.minWidth = static_cast<int16_t>(std::min<int64_t>(widest, INT16_MAX));
    g_width.column = column;
    g_width.left = columnToPixel(window, column);
    g_width.minX = clamp32(int64_t{g_width.left} + std::max(col.minWidth, doc->minColumnWidth));
    // A column whose edge lies near the window's right edge may not fit its
    // widest text before that edge: the range then holds the minimum alone
    // rather than being empty.
    g_width.maxX = std::max(window->workArea.x + window->workArea.w - 1, g_width.minX);
    // snappedEdge reads left, minX and maxX, so they must be set by now. The line is drawn before
    // the handler goes in, and the first move then finds one to invert away.
    g_width.x = snappedEdge(window, x);
    invertWidthLine(window, g_width.x);
    vyrWinSetHandler(window, columnWidthDragHandler);
    vyrWinCapture(window, 1);
}

// ---- The areas a press may land in.

bool sameCell(const TableDoc *doc, int32_t line, int32_t column) {
    // Only the anchor is compared. The extent may lie elsewhere.
    return doc->anchorLine == line && doc->anchorColumn == column;
}

void clickDataArea(VyrWindow *window, const VyrMouseEvent *m) {
    if (m->button != 1) return;
    TableDoc *doc = tableDocOf(window);
    const int32_t line = pixelToLine(window, m->y), column = pixelToColumn(window, m->x);
    // With shift the anchor stays and the pressed cell becomes the extent. No drag follows.
    if (m->shift & 3) {
        // Extending onto the anchor itself gives a caret in that cell rather than a range of one.
        if (sameCell(doc, line, column)) setTableSelection(window, line, column, line, column, -2, 1, 1, 1);
        else setTableSelection(window, doc->anchorLine, doc->anchorColumn, line, column, -1, 1, 1, 1);
        return;
    }
    // A plain press starts as a range of one cell. The drag handler turns it into a caret if the
    // button is released there.
    setTableSelection(window, line, column, line, column, -1, 1, 1, 1);
    startSelectionDrag(window, 0, 0, window->workArea);
}

void clickLineNumbers(VyrWindow *window, const VyrMouseEvent *m) {
    TableDoc *doc = tableDocOf(window);
    const int32_t line = pixelToLine(window, m->y);
    if (m->button != 1) {
        toggleLineFlags(window, line);
        return;
    }
    // Reaches to the table's end or the window's, whichever is further: 3 columns with column 7
    // the last visible give 7.
    const int32_t lastColumn = std::max(doc->columnCount - 1, lastVisibleColumn(window));
    const int32_t from = (m->shift & 3) ? doc->anchorLine : line;
    setTableSelection(window, from, 0, line, lastColumn, -1, 1, 0, 1);
    if (!(m->shift & 3)) startSelectionDrag(window, 1, 0, window->vScrollArea);
}

void clickColumnHeader(VyrWindow *window, const VyrMouseEvent *m) {
    TableDoc *doc = tableDocOf(window);
    const int32_t column = pixelToColumn(window, m->x);
    // The border is tested before all else, so a press close to it, with whichever button, neither
    // changes a type nor selects a column.
    const int32_t edge = columnEdgeAt(window, m->x, m->y);
    if (edge >= 0) {
        startWidthDrag(window, edge, m->x);
        return;
    }
    // The topmost line height of the headers holds the column types. Presses below it select whole
    // columns.
    if (m->y < doc->lineHeight) {
        if (m->button == 2) {
            setColumnType(window, column, 0, 1);
        } else if (m->button == 1) {
            // The left part of a typed column's mark flips its side and the rest steps the type.
            // With the column at 100 and twoDigitWidth 14, x 110 flips and x 120 steps. An untyped
            // column steps in both places.
            if (m->x - columnToPixel(window, column) < doc->twoDigitWidth && getColumnType(doc, column) != 0)
                toggleColumnSide(window, column);
            else
                cycleColumnType(window, column);
        }
        return;
    }
    const int32_t lastLine = std::max(doc->lineCount - 1, lastVisibleLine(window));
    const int32_t from = (m->shift & 3) ? doc->anchorColumn : column;
    setTableSelection(window, 0, from, lastLine, column, -1, 1, 1, 0);
    if (!(m->shift & 3)) startSelectionDrag(window, 0, 1, window->hScrollArea);
}

// Everything from the line down is redrawn because inserting or deleting moves all cells below.
// With oneColumn only that column's strip within the cells is touched.
void redrawFrom(VyrWindow *window, int32_t line, int32_t column, bool oneColumn) {
    const VyrRect &area = oneColumn ? window->workArea : window->vScrollArea;
    const int32_t top = lineToPixel(window, line);
    const int32_t left = oneColumn ? columnToPixel(window, column) : area.x;
    const int32_t width = oneColumn ? columnToPixel(window, column + 1) - left : area.w;
    // A line below the area would give a negative height, so the height stops at 0.
    const VyrRectl r{left, top, width, std::max(0, area.y + area.h - top)};
    redrawClipped(window, &r, &area);
}

void redrawColumnsFrom(VyrWindow *window, int32_t column) {
    const VyrRect &band = window->hScrollArea;
    // A column scrolled off to the left starts at the band's edge. The width is then counted from
    // there and cannot turn negative.
    const int32_t left = std::max<int32_t>(columnToPixel(window, column), band.x);
    const VyrRectl r{left, band.y, std::max(0, band.x + band.w - left), band.h};
    redrawClipped(window, &r, &band);
}

}  // namespace

int tableKey(VyrWindow *window, const VyrKeyEvent *key) {
    TableDoc *doc = tableDocOf(window);
    if (!doc || !key) return 1;
    const bool shift = (key->shift & 3) != 0;
    if (key->kind == 1) {
        // Characters below 32 are control codes and never become cell text.
        if (key->code >= 32) insertCellChar(window, key->code);
        return 1;
    }
    if (key->kind != 2) return 1;  // function keys F2 to F12 do nothing here
    const int32_t page = visibleLineCount(window);
    switch (key->code) {
    case kKeyEnter: moveCaretBy(window, 1, 0); break;
    case kKeyTab: moveCaretBy(window, 0, shift ? -1 : 1); break;
    case kKeyUp: shift ? extendSelectionBy(window, -1, 0) : moveCaretBy(window, -1, 0); break;
    case kKeyDown: shift ? extendSelectionBy(window, 1, 0) : moveCaretBy(window, 1, 0); break;
    // Without shift, left and right move through the cell's text and reach the neighbouring cell
    // only from its ends, while up and down change cells at once.
    case kKeyLeft: shift ? extendSelectionBy(window, 0, -1) : moveCaretInText(window, -1); break;
    case kKeyRight: shift ? extendSelectionBy(window, 0, 1) : moveCaretInText(window, 1); break;
    case kKeyPageUp: shift ? extendSelectionBy(window, -page, 0) : moveCaretBy(window, -page, 0); break;
    case kKeyPageDown: shift ? extendSelectionBy(window, page, 0) : moveCaretBy(window, page, 0); break;
    case kKeyHome:
        setTableSelection(window, 0, doc->anchorColumn, 0, doc->anchorColumn, -2, 1, 1, 1);
        break;
    case kKeyEnd: caretBelowColumnData(window); break;
    case kKeyBackspace: deleteCellChar(window, 1); break;
    case kKeyDelete: deleteCellChar(window, 0); break;
    case kKeyInsert:
        if (key->shift & 8) {
            // Nothing is inserted when the table is closed without a choice.
            const int chosen = vyrCharTable(doc->fontId);
            if (chosen > 0 && chosen < 256) insertCellChar(window, static_cast<int16_t>(chosen));
        }
        break;
    case kKeyHelp: vyrHelpShow(window->helpPanel); break;
    default: break;
    }
    return 1;
}

// Only presses act, and releases are consumed unused. The cells are tested first, so the other
// areas get only presses that lie outside them.
int tableMouseDown(VyrWindow *window, const VyrMouseEvent *m) {
    TableDoc *doc = tableDocOf(window);
    if (!doc || !m || !m->pressed) return 1;
    if (vyrRectHasPoint(m->x, m->y, &window->workArea)) clickDataArea(window, m);
    else if (vyrRectHasPoint(m->x, m->y, &window->vScrollArea)) clickLineNumbers(window, m);
    else if (vyrRectHasPoint(m->x, m->y, &window->hScrollArea)) clickColumnHeader(window, m);
    else if (m->x >= 0 && m->x < window->workArea.x && m->y >= 0 && m->y < doc->lineHeight) {
        // The corner left of the cells, level with the column types. The first button runs the
        // command for the types, another clears them.
        if (m->button == 1) columnTypesCmd(window);
        else clearColumnTypes(window);
    }
    return 1;
}

int32_t columnEdgeAt(VyrWindow *window, int32_t x, int32_t y) {
    TableDoc *doc = tableDocOf(window);
    const VyrRect &work = window->workArea;
    // Only the headers above the cells count, so a border cannot be caught from within the cells.
    if (!doc || x < work.x || x >= work.x + work.w || y < 0 || y >= work.y) return -1;
    const int32_t column = pixelToColumn(window, x);
    // A border is reached from both sides. With the one between columns 2 and 3 at 200, x 198 lies
    // in column 2 and matches its right edge, while x 202 lies in column 3 and matches its left
    // edge. Both give 2.
    if (std::abs(int64_t{x} - columnToPixel(window, column + 1)) <= kEdgeReach) return column;
    if (column >= 1 && std::abs(int64_t{x} - columnToPixel(window, column)) <= kEdgeReach) return column - 1;
    return -1;
}

void clearTableRange(VyrWindow *window) {
    TableDoc *doc = tableDocOf(window);
    // Position -1 marks a range. With a text caret nothing is cleared.
    if (!doc || doc->editPos != -1) return;
    int32_t l1, c1, l2, c2;
    normalisedSelection(doc, &l1, &c1, &l2, &c2);
    vyrMouseShape(kPointerWait);
    // A selection may reach past the table, as whole lines in a wide window do. Those cells don't
    // exist: l2 of 40 in a table of 25 lines ends at 24.
    const int32_t lastLine = std::min(l2, doc->lineCount - 1), lastColumn = std::min(c2, doc->columnCount - 1);
    for (int32_t c = std::max(c1, 0); c <= lastColumn; ++c)
        for (int32_t l = std::max(l1, 0); l <= lastLine; ++l)
            if (*tableDocCell(doc, l, c)) clearCell(window, l, c);
    doc->modified = 1;
    vyrMouseShape(kPointerArrow);
    caretToAnchor(window);
    // The old range where it stands after the caret has been scrolled into view.
    const VyrRectl a = cellRect(window, l1, c1), b = cellRect(window, l2, c2);
    VyrRectl old;
    vyrRectlUnion(&old, &a, &b);
    redrawClipped(window, &old, &window->workArea);
}

// The caret is switched off before the cells move and on again once it stands at the anchor, and
// the redraw comes last. The other insertions and deletions keep this order.
void insertTableLine(VyrWindow *window, int16_t caretColumnOnly) {
    TableDoc *doc = tableDocOf(window);
    if (!doc) return;
    setCaretBlinking(window, 0);
    doc->modified = 1;
    const int32_t line = doc->anchorLine, column = doc->anchorColumn;
    // -1 moves the whole line. A column number moves only that column's cells and leaves its
    // neighbours in place.
    tableInsertLine(doc, line, caretColumnOnly ? column : -1);
    updateTableExtent(window);
    caretToAnchor(window);
    setCaretBlinking(window, 1);
    redrawFrom(window, line, column, caretColumnOnly != 0);
}

void deleteTableLine(VyrWindow *window, int16_t caretColumnOnly) {
    TableDoc *doc = tableDocOf(window);
    if (!doc) return;
    setCaretBlinking(window, 0);
    doc->modified = 1;
    const int32_t line = doc->anchorLine, column = doc->anchorColumn;
    tableDeleteLine(doc, line, caretColumnOnly ? column : -1);
    caretToAnchor(window);
    setCaretBlinking(window, 1);
    redrawFrom(window, line, column, caretColumnOnly != 0);
}

void insertTableColumn(VyrWindow *window) {
    TableDoc *doc = tableDocOf(window);
    if (!doc) return;
    setCaretBlinking(window, 0);
    doc->modified = 1;
    const int32_t column = doc->anchorColumn;
    // References are renumbered only when a column really went in. Otherwise they would be shifted
    // past columns that never moved.
    if (tableInsertColumn(doc, column)) renumberColumnReferences(doc, column, 1);
    updateTableExtent(window);
    caretToAnchor(window);
    setCaretBlinking(window, 1);
    redrawColumnsFrom(window, column);
}

void deleteTableColumn(VyrWindow *window) {
    TableDoc *doc = tableDocOf(window);
    if (!doc) return;
    setCaretBlinking(window, 0);
    doc->modified = 1;
    const int32_t column = doc->anchorColumn;
    if (column == 0 && doc->columnCount == 1) {
        tableDeleteColumn(doc, column);
    } else if (column >= 0 && column < doc->columnCount) {
        // Must precede the deletion: the data set is updated while the column still stands at this
        // index with its type.
        if (doc->columns[column].type != kColumnNone) updateDataSet(window, column, 1, 1);
        tableDeleteColumn(doc, column);
        // Comes after the deletion, with 0 for a column removed where insertion passes 1.
        renumberColumnReferences(doc, column, 0);
    }
    caretToAnchor(window);
    setCaretBlinking(window, 1);
    redrawColumnsFrom(window, column);
}

void selectWholeTable(VyrWindow *window) {
    TableDoc *doc = tableDocOf(window);
    if (!doc) return;
    const int32_t lastLine = std::max(doc->lineCount - 1, lastVisibleLine(window));
    const int32_t lastColumn = std::max(doc->columnCount - 1, lastVisibleColumn(window));
    setTableSelection(window, 0, 0, lastLine, lastColumn, -1, 1, 0, 0);
}

void clearColumnTypes(VyrWindow *window) {
    TableDoc *doc = tableDocOf(window);
    if (!doc) return;
    int32_t first = 0, last = doc->columnCount - 1;
    // A range limits the clearing to its columns, and with a caret all columns are meant. Anchor 5
    // and extent 2 in a table of 4 columns give 2 to 3.
    if (doc->editPos == -1) {
        first = std::max(std::min(doc->anchorColumn, doc->extentColumn), 0);
        last = std::min(std::max(doc->anchorColumn, doc->extentColumn), doc->columnCount - 1);
    }
    // A column without a type has nothing to lose: the worksheet stays unmodified.
    for (int32_t c = first; c <= last; ++c)
        if (doc->columns[c].type != kColumnNone) setColumnType(window, c, 0, 1);
}

void deselectTable(VyrWindow *window) {
    TableDoc *doc = tableDocOf(window);
    if (!doc) return;
    if (doc->editPos == -1) {
        if (doc->anchorLine == 0 && doc->anchorColumn == 0) setTableSelection(window, 1, 1, 1, 1, -2, 1, 1, 1);
        else caretToAnchor(window);
    }
    // Called once the range has become a caret, so the types of all columns are cleared and not
    // just those that were selected.
    clearColumnTypes(window);
}

void cycleColumnType(VyrWindow *window, int32_t column) {
    TableDoc *doc = tableDocOf(window);
    if (!doc || column < 0 || column >= doc->columnCount) return;
    doc->modified = 1;
    TableColumn &col = doc->columns[column];
    // The line titles never carry a type.
    const int16_t next =
        column == 0 || col.type >= kColumnLowerDeviation ? int16_t{kColumnNone} : static_cast<int16_t>(col.type + 1);
    // The data set is updated while the old type is still in place and once more after a new one
    // is set. A column that ends without a type gets only the first update.
    if (col.type != kColumnNone) updateDataSet(window, column, 1, 1);
    if (next == kColumnNone) {
        clearColumnRole(doc, column);
    } else {
        setColumnRoleFields(doc, column, 0, next, -1);
        updateDataSet(window, column, 0, 1);
    }
    redrawColumnMark(window, column);
}

void toggleColumnSide(VyrWindow *window, int32_t column) {
    TableDoc *doc = tableDocOf(window);
    if (!doc || column < 0 || column >= doc->columnCount) return;
    doc->modified = 1;
    // Flips bit 0, the only bit of the side that the worksheet file stores.
    doc->columns[column].side = static_cast<uint8_t>(doc->columns[column].side ^ 1);
    redrawColumnMark(window, column);
}

void toggleLineFlags(VyrWindow *window, int32_t line) {
    TableDoc *doc = tableDocOf(window);
    if (!doc) return;
    int32_t first = line, last = line;
    int16_t value;
    if (doc->editPos == -1) {
        normalisedSelection(doc, &first, nullptr, &last, nullptr);
        // The anchor line decides one value for the whole range, so mixed flags end up equal: 1,
        // 0, 1 with the anchor on the first become 0, 0, 0.
        value = getLineFlag(doc, doc->anchorLine) ? 0 : 1;
    } else {
        value = getLineFlag(doc, line) ? 0 : 1;
    }
    first = std::max(first, 0);
    last = std::min(last, doc->lineCount - 1);
    for (int32_t l = first; l <= last; ++l) setLineFlag(doc, l, value);
    if (first > last) return;
    const int32_t top = lineToPixel(window, first);
    const VyrRectl r{window->workArea.x, top, window->workArea.w,
                     clamp32(int64_t{lineToPixel(window, last + 1)} - top)};
    redrawClipped(window, &r, &window->workArea);
}

void moveCaretBy(VyrWindow *window, int32_t lines, int32_t columns) {
    TableDoc *doc = tableDocOf(window);
    if (!doc) return;
    // Steps start from the anchor, so a range collapses to a caret beside its anchor and not
    // beside its extent.
    const int32_t line = clamp32(int64_t{doc->anchorLine} + lines);
    const int32_t column = clamp32(int64_t{doc->anchorColumn} + columns);
    setTableSelection(window, line, column, line, column, -2, 1, 1, 1);
}

void extendSelectionBy(VyrWindow *window, int32_t lines, int32_t columns) {
    TableDoc *doc = tableDocOf(window);
    if (!doc) return;
    // A text caret counts as the range of its cell.
    const int32_t line = std::max(clamp32(int64_t{doc->extentLine} + lines), 0);
    const int32_t column = std::max(clamp32(int64_t{doc->extentColumn} + columns), 0);
    if (sameCell(doc, line, column))
        setTableSelection(window, line, column, line, column, -2, 1, 1, 1);
    else
        setTableSelection(window, doc->anchorLine, doc->anchorColumn, line, column, -1, 1, 1, 1);
}

void moveCaretInText(VyrWindow *window, int32_t characters) {
    TableDoc *doc = tableDocOf(window);
    if (!doc) return;
    caretToAnchorIfRange(window);
    const int32_t line = doc->anchorLine, column = doc->anchorColumn;
    // Valid places run from 0 to the text's length: in "abc" 3 is still after the c, 4 goes to the
    // next column and -1 to the previous one. Column 0 has none before it, so the caret stays.
    const int64_t p = int64_t{doc->editPos} + characters;
    if (p < 0) {
        if (column > 0) setTableSelection(window, line, column - 1, line, column - 1, -2, 1, 1, 1);
    } else if (p > cellLength(tableDocCell(doc, line, column))) {
        setTableSelection(window, line, column + 1, line, column + 1, -2, 1, 1, 1);
    } else {
        setTableSelection(window, line, column, line, column, static_cast<int16_t>(p), 1, 1, 1);
    }
}

void caretToAnchor(VyrWindow *window) {
    TableDoc *doc = tableDocOf(window);
    if (!doc) return;
    setTableSelection(window, doc->anchorLine, doc->anchorColumn, doc->anchorLine, doc->anchorColumn, -2, 1, 1, 1);
}

// Leaves an existing caret alone. caretToAnchor would ask for position -2 and lose the character
// it stands at.
void caretToAnchorIfRange(VyrWindow *window) {
    TableDoc *doc = tableDocOf(window);
    if (doc && doc->editPos == -1) caretToAnchor(window);
}

void caretBelowColumnData(VyrWindow *window) {
    TableDoc *doc = tableDocOf(window);
    if (!doc) return;
    const int32_t column = doc->anchorColumn;
    int32_t line = 0;
    for (int32_t l = doc->lineCount - 1; l >= 0; --l)
        if (cellNonBlank(window, l, column)) {
            line = l + 1;
            break;
        }
    setTableSelection(window, line, column, line, column, -2, 1, 1, 1);
}

void insertCellChar(VyrWindow *window, int16_t character) {
    TableDoc *doc = tableDocOf(window);
    if (!doc || character <= 0 || character > 255) return;
    const char *old = tableDocCell(doc, doc->anchorLine, doc->anchorColumn);
    // Checked before the selection changes, so a refused character leaves a range as it was. It
    // also ensures that the longer text and its terminator fit the buffer below.
    if (cellLength(old) >= kCellTextMax) {
        vyrAlert(kAlertCellFull, 1, kCellTextMax);
        return;
    }
    caretToAnchorIfRange(window);
    setCaretBlinking(window, 0);
    doc->modified = 1;
    const int32_t line = doc->anchorLine, column = doc->anchorColumn;
    // Looked up again, so that nothing depends on the pointer taken before the selection was set.
    old = tableDocCell(doc, line, column);
    const int32_t len = cellLength(old);
    // Keeps both copy lengths from going negative, whatever position the document holds.
    const int32_t pos = std::clamp<int32_t>(doc->editPos, 0, len);
    char text[kCellTextMax + 1];
    std::memcpy(text, old, static_cast<size_t>(pos));
    text[pos] = static_cast<char>(character);
    std::memcpy(text + pos + 1, old + pos, static_cast<size_t>(len - pos));
    text[len + 1] = '\0';
    // The caret moves only after the text is stored. At the end of a cell the step would otherwise
    // exceed the old length and jump to the next column.
    if (setCell(window, line, column, text, 1)) {
        redrawTableCell(window, line, column);
        moveCaretInText(window, 1);
    }
    setCaretBlinking(window, 1);
}

void deleteCellChar(VyrWindow *window, int16_t before) {
    TableDoc *doc = tableDocOf(window);
    if (!doc) return;
    // A range is only collapsed here, and one character of the anchor cell goes. Emptying the
    // selected cells is left to clearTableRange.
    caretToAnchorIfRange(window);
    const int32_t line = doc->anchorLine, column = doc->anchorColumn;
    const char *old = tableDocCell(doc, line, column);
    const int32_t len = cellLength(old);
    const int32_t pos = std::clamp<int32_t>(doc->editPos, 0, len);
    // Nothing lies on that side of the caret, so the worksheet stays unmodified. Past this point
    // the text has at least one character, and len - 1 is a valid index.
    if ((before && pos == 0) || (!before && pos >= len)) return;
    setCaretBlinking(window, 0);
    doc->modified = 1;
    // In "abcd" with the caret at 2, deleting before it removes index 1 and leaves "acd". Deleting
    // after it removes index 2 and leaves "abd".
    const int32_t gone = before ? pos - 1 : pos;
    char text[kCellTextMax + 1];
    std::memcpy(text, old, static_cast<size_t>(gone));
    std::memcpy(text + gone, old + gone + 1, static_cast<size_t>(len - gone - 1));
    text[len - 1] = '\0';
    if (setCell(window, line, column, text, 1)) {
        redrawTableCell(window, line, column);
        // Only deleting backwards shifts the caret. Deleting forwards draws the rest of the text
        // up to it.
        if (before) moveCaretInText(window, -1);
    }
    setCaretBlinking(window, 1);
}
