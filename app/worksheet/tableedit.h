#pragma once
// Editing a worksheet in its window: keys, the mouse (cells, lines, columns,
// column types, line exclusion, column widths), the caret's movement and the
// structural edits of lines and columns.
#include <cstdint>

#include "layer/core/vyralert.h"

struct VyrWindow;
struct VyrKeyEvent;
struct VyrMouseEvent;

// Both consume the event: 1.
int tableKey(VyrWindow *window, const VyrKeyEvent *key);
int tableMouseDown(VyrWindow *window, const VyrMouseEvent *mouse);
// The column whose right edge lies within 3 pixels of a point in the column
// headers (the left edge of column c counts as the right edge of c - 1), or -1.
int32_t columnEdgeAt(VyrWindow *window, int32_t x, int32_t y);

// Structural edits.
void clearTableRange(VyrWindow *window);
void insertTableLine(VyrWindow *window, int16_t caretColumnOnly);
void deleteTableLine(VyrWindow *window, int16_t caretColumnOnly);
void insertTableColumn(VyrWindow *window);
void deleteTableColumn(VyrWindow *window);
void selectWholeTable(VyrWindow *window);
void deselectTable(VyrWindow *window);
void clearColumnTypes(VyrWindow *window);
void cycleColumnType(VyrWindow *window, int32_t column);
void toggleColumnSide(VyrWindow *window, int32_t column);
// A right click on a line number: with a range every selected line takes the
// opposite of the anchor line's flag, with a caret the line's flag flips.
void toggleLineFlags(VyrWindow *window, int32_t line);

// The caret.
void moveCaretBy(VyrWindow *window, int32_t lines, int32_t columns);
void extendSelectionBy(VyrWindow *window, int32_t lines, int32_t columns);
void moveCaretInText(VyrWindow *window, int32_t characters);
void caretToAnchor(VyrWindow *window);
void caretToAnchorIfRange(VyrWindow *window);
void caretBelowColumnData(VyrWindow *window);
void insertCellChar(VyrWindow *window, int16_t character);
void deleteCellChar(VyrWindow *window, int16_t before);
