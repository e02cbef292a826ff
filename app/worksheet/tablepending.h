#pragma once
// Window services of the worksheet and shell settings that the document uses
// before their modules exist. Each keeps the name and the contract its module
// will have and does only the document's part of it (or nothing); the module
// that arrives takes its function out of here.
#include <cstdint>

struct VyrWindow;
struct TableDoc;

// Worksheet window: geometry, caret and painting.
VyrWindow *createTableWindow(TableDoc *doc, int16_t placementFlags);
void computeTableMetrics(VyrWindow *window);
void updateTableExtent(VyrWindow *window);
// Moves the column's right edge and those right of it by the change of width.
void setColumnWidth(VyrWindow *window, int32_t column, int32_t width, int16_t redraw);
void redrawTableCell(VyrWindow *window, int32_t line, int32_t column);
void setCaretBlinking(VyrWindow *window, int16_t on);
// Stores anchor, extent and edit position.
void setTableSelection(VyrWindow *window, int32_t line, int32_t column, int32_t extentLine, int32_t extentColumn,
                       int16_t editPos, int16_t draw, int16_t scrollHorizontally, int16_t scrollVertically);

// Shell settings read by new worksheets and cell writes.
extern int16_t autoTitlesSetting;    // label titles automatically, 1 by default
extern int16_t worksheetFontId;
extern int16_t worksheetFontSize;    // 12 by default
