/*
 * Keeps a worksheet's settings, column edges and selection in its document without drawing.
 * createTableWindow makes the window and hangs the document on it through clientRecord;
 * setColumnWidth and setTableSelection then change that document's fields. The metrics, extent,
 * cell redraw and caret blink functions have empty bodies, so callers can call them in the usual
 * order with no effect.
 */
#include "tablepending.h"

#include <cstring>

#include "layer/core/vyrwin.h"
#include "tabledoc.h"

int16_t autoTitlesSetting = 1;
int16_t worksheetFontId = 0;
int16_t worksheetFontSize = 12;

namespace {
constexpr int16_t kTableWindowFlags = 0x1f;  // sizeable frame with both scroll bars
}

VyrWindow *createTableWindow(TableDoc *doc, int16_t placementFlags) {
    VyrWindow *window =
        vyrWinCreate(nullptr, static_cast<int16_t>(placementFlags | kTableWindowFlags), 1, kTableWindowClass, "", nullptr);
    if (window) window->clientRecord = doc;
    return window;
}

void computeTableMetrics(VyrWindow *) {}

void updateTableExtent(VyrWindow *) {}

void setColumnWidth(VyrWindow *window, int32_t column, int32_t width, int16_t) {
    TableDoc *doc = tableDocOf(window);
    if (!doc || column < 0 || column >= doc->columnCount) return;
    int32_t left = column == 0 ? 0 : doc->columns[column - 1].rightEdge;
    // rightEdge is cumulative, so a new width moves this column's edge and those after it by the
    // same amount. With edges 50, 100, 150, giving column 1 a width of 70 makes the change 20 and
    // the edges 50, 120, 170.
    int32_t change = width - (doc->columns[column].rightEdge - left);
    if (change == 0) return;
    for (int32_t c = column; c < doc->columnCount; ++c) doc->columns[c].rightEdge += change;
}

void redrawTableCell(VyrWindow *, int32_t, int32_t) {}

void setCaretBlinking(VyrWindow *, int16_t) {}

void setTableSelection(VyrWindow *window, int32_t line, int32_t column, int32_t extentLine, int32_t extentColumn,
                       int16_t editPos, int16_t, int16_t, int16_t) {
    TableDoc *doc = tableDocOf(window);
    if (!doc) return;
    doc->anchorLine = line;
    doc->anchorColumn = column;
    if (editPos != -1) {
        // -2, or any place outside the text, means its end.
        int32_t len = static_cast<int32_t>(std::strlen(tableDocCell(doc, line, column)));
        if (editPos < 0 || editPos > len) editPos = static_cast<int16_t>(len);
    }
    doc->editPos = editPos;
    // A text caret stands in one cell.
    doc->extentLine = editPos == -1 ? extentLine : line;
    doc->extentColumn = editPos == -1 ? extentColumn : column;
}
