#pragma once
#include <vector>
// The worksheet window: its geometry from the worksheet's font, the mapping
// between cells and window pixels, the selection with its blinking text
// caret, invalidation and painting.
//
// Window pixels have their origin at the client's top left. Positions that
// can lie far outside the window (a cell a million lines away) are kept in
// 32 bits; only what is clipped to the window reaches the 16-bit rectangles
// of the layer.
#include <cstdint>

#include "layer/core/vyralert.h"
#include "layer/core/vyrrect.h"

struct VyrWindow;
struct TableDoc;

constexpr int16_t kTableHelpPanel = 10007;

// Creation flags beyond the placement: sizeable frame with both scroll bars.
constexpr int16_t kTableWindowFlags = 0x1f;

VyrWindow *createTableWindow(TableDoc *doc, int16_t placementFlags);
void computeTableMetrics(VyrWindow *window);
// The advances computeTableMetrics gives a worksheet in that font, measured
// without a window (a screen context measures the same for every window);
// false when no context could be opened.
bool tableFontAdvances(int16_t fontId, int16_t fontSize, int16_t advances[256]);
void applyTableFont(VyrWindow *window, int16_t fontId, int16_t fontSize);
// As applyTableFont; where the new font measures every character as the old
// one did, the widest advances known (readTableFileMeasured) spare measuring.
void applyTableFontKnowing(VyrWindow *window, int16_t fontId, int16_t fontSize, const std::vector<int32_t> &widest);
void updateTableExtent(VyrWindow *window);
// Moves the column's right edge and those right of it by the change of width.
void setColumnWidth(VyrWindow *window, int32_t column, int32_t width, int16_t redraw);

// Coordinates. Columns beyond the table continue in default widths.
int32_t columnLeftEdge(const TableDoc *doc, int32_t column);  // document pixels
int32_t columnToPixel(VyrWindow *window, int32_t column);     // window x of the left edge
int32_t lineToPixel(VyrWindow *window, int32_t line);         // window y of the top
VyrRectl cellRect(VyrWindow *window, int32_t line, int32_t column);
VyrRectl lineRect(VyrWindow *window, int32_t line);
// The column's part of the data area; width and height -1 when none of it is visible.
VyrRect columnDataRect(VyrWindow *window, int32_t column);
int32_t pixelToColumn(VyrWindow *window, int32_t x);
int32_t pixelToLine(VyrWindow *window, int32_t y);
int32_t lastVisibleColumn(VyrWindow *window);
int32_t lastVisibleLine(VyrWindow *window);
int32_t visibleLineCount(VyrWindow *window);
// Advance widths of the first n characters (n -1: the whole text).
int32_t textWidth(VyrWindow *window, const char *text, int32_t n);
void normalisedSelection(const TableDoc *doc, int32_t *firstLine, int32_t *firstColumn, int32_t *lastLine,
                         int32_t *lastColumn);
// The rectangle the selection covers on screen (the union of anchor and extent cells).
VyrRectl selectionRect(VyrWindow *window);

// The selection. editPos -1 asks for a range; any other value for a text
// caret in cell (line, column), where -2 or a place outside the text is its end.
void setTableSelection(VyrWindow *window, int32_t line, int32_t column, int32_t extentLine, int32_t extentColumn,
                       int16_t editPos, int16_t draw, int16_t scrollHorizontally, int16_t scrollVertically);
void setCaretBlinking(VyrWindow *window, int16_t on);
void placeCaret(VyrWindow *window);
// Draws the caret once more (exclusive-or: a second time erases it), within clip.
void drawCaret(VyrWindow *window, const VyrRect *clip);
void drawSelection(VyrWindow *window, const VyrRect *clip);
// Inverts a rectangle, clipped to the data area, or to another area of the window.
void invertDataRect(VyrWindow *window, const VyrRectl *rect);
void invertClipped(VyrWindow *window, const VyrRectl *rect, const VyrRect *area);

// Invalidation.
void redrawTableCell(VyrWindow *window, int32_t line, int32_t column);
void redrawColumnMark(VyrWindow *window, int32_t column);
void redrawClipped(VyrWindow *window, const VyrRectl *rect, const VyrRect *area);

// Painting and closing.
void prePaintTable(VyrWindow *window, const VyrRect *rect);
void paintTable(VyrWindow *window, const VyrRect *rect);
int tableCloseQuery(VyrWindow *window);
