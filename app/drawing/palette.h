#pragma once
// The tool palette along a drawing window's left edge, the info bar along
// its bottom with its switches and read-outs, and the zoom tool.
#include <cstdint>

#include "layer/core/vyrform.h"
#include "layer/core/vyrrect.h"

struct ChartAxis;
struct DrawingDoc;
struct VyrMouseEvent;
struct VyrWindow;

int16_t toolPaletteCallback(VyrForm *form, int16_t object);
int16_t infoBarCallback(VyrForm *form, int16_t object);
// The tool buttons in as many columns as the window's height leaves room
// for above the info bar, the drawing area beside them.
void arrangeToolPalette(DrawingDoc *doc);
// The select tool current and marked in the palette.
void resetToolPalette(DrawingDoc *doc);
// The switches as the document has them; the read-outs empty.
void fillInfoBar(DrawingDoc *doc);
// The window's answer to a chosen tool; distort and rotate only with a selection.
void chooseTool(VyrWindow *window, int16_t tool);
// The select tool current and marked, with the ordinary selection marks.
void selectSelectionTool(VyrWindow *window);
// A position (device pixels when fromDevice, else page units) or a size in the document's unit.
void showPosition(VyrWindow *window, int16_t x, int16_t y, int16_t fromDevice);
void showSize(VyrWindow *window, int16_t width, int16_t height);
// A value formatted with a library string (a printf format of one double) in the position read-out.
void showFormattedValue(VyrWindow *window, const char *format, double value);
// The chart values under the pointer while it moves with Shift held over a
// chart that has them; 1 when the read-out field was filled.
int showDataReadout(VyrWindow *window, const VyrMouseEvent *mouse);
// What the read-out field shows now, for the window's tests.
const char *infoBarText(DrawingDoc *doc);

// A band dragged from its start by a width and height of either sign, as
// the box it covers.
VyrRect normalisedBand(const VyrRect &band);

void startZoomTool(DrawingDoc *doc, int16_t x, int16_t y);
// Mode 0 fits the page box into the drawing area; 1 zooms in and 2 out about its corner.
void zoomAt(VyrWindow *window, int16_t mode, const VyrRect *box);
