// Column roles of a worksheet in its window: the document's, with the marks
// that change redrawn.
#include "app/worksheet/coltype.h"

#include "app/worksheet/tabledoc.h"
#include "app/worksheet/tablewin.h"

namespace {
// Marks that a column leaving its data set renumbers.
void redrawLaterDataSets(VyrWindow *window, const TableDoc *doc, int32_t column) {
    const TableColumn &col = doc->columns[column];
    if (col.type == kColumnNone) return;
    for (int32_t c = 1; c < doc->columnCount; ++c)
        if (c != column && doc->columns[c].type == col.type && doc->columns[c].dataSet > col.dataSet)
            redrawColumnMark(window, c);
}
}  // namespace

void setColumnType(VyrWindow *window, int32_t column, int16_t role, int16_t redraw) {
    TableDoc *doc = tableDocOf(window);
    if (!doc || column < 0 || column >= doc->columnCount) return;
    if (redraw) redrawLaterDataSets(window, doc, column);
    setDocColumnType(doc, column, role);
    if (redraw) redrawColumnMark(window, column);
}

void updateDataSet(VyrWindow *window, int32_t column, int16_t leaving, int16_t redraw) {
    TableDoc *doc = tableDocOf(window);
    if (!doc || column < 0 || column >= doc->columnCount) return;
    if (leaving && redraw) redrawLaterDataSets(window, doc, column);
    updateDocDataSet(doc, column, leaving);
}
