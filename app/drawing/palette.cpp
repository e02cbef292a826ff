// Tool palette, info bar and zoom tool.
#include "app/drawing/palette.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/chart/chartdrawing.h"
#include "app/drawing/distortmode.h"
#include "app/drawing/drawhooks.h"
#include "app/drawing/docwindow.h"
#include "app/drawing/drawcoord.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/drawview.h"
#include "app/drawing/drawwin.h"
#include "app/drawing/mousemodes.h"
#include "app/drawing/objgeom.h"
#include "app/drawing/rotatemode.h"
#include "app/drawing/selection.h"
#include "app/drawing/units.h"
#include "layer/core/vyraccess.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrmenu.h"
#include "layer/core/vyrmouse.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrwin.h"
#include "layer/core/vyrwingeom.h"
#include "layer/graphics/vyrvgc.h"
#include "resources/zelk_ids.h"

namespace {
// Runs the tool palette, the info bar's switches and read-outs, and the zoom tool of a drawing
// window. A palette click travels as an evToolChosen event to the window, whose answer is
// chooseTool. Read-outs pass through setReadout, which keeps the last text in one buffer shared by
// the windows. The zoom tool runs as a mouse mode: startZoomTool registers the callbacks,
// trackZoom drags the band held in g_zoom, and zoomButton ends the mode before handing the box to
// zoomAt. After a change of zoom, scroll or drawing area, syncViewTransform has to run before the
// redraw.
constexpr int16_t kToolDistortMode = 12;
// Object numbers in the info bar's form. The three switches must stay consecutive, as fillInfoBar
// loops from kInfoGrid to kInfoDraft.
enum : int16_t { kInfoPosition = 1, kInfoSize = 2, kInfoGrid = 3, kInfoProportional = 4, kInfoDraft = 5 };
constexpr int kReadoutMax = 96;

// Holds the latest text of either read-out field, whichever was written last and for whichever
// document.
char g_readout[kReadoutMax] = "";

// Sums are formed in 32 bits and limited here, so 40000 becomes 32767 instead of wrapping to a
// negative coordinate.
int16_t clampUnits(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767)); }

// The text is kept even when the document has no info bar, so infoBarText still reports it.
void setReadout(DrawingDoc *doc, int16_t object, const char *text) {
    std::snprintf(g_readout, sizeof g_readout, "%s", text);
    if (doc && doc->infoForm) vyrObjSetText(doc->infoForm, object, text);
}

// Tool numbers double as object numbers in the palette. Going through the whole range also clears
// the mark of the former tool.
void markTool(DrawingDoc *doc) {
    if (!doc || !doc->toolForm) return;
    for (int16_t t = kToolSelect; t <= kToolRotate; ++t) vyrObjSelect(doc->toolForm, t, t == doc->currentTool ? 1 : 0);
}

// The palette as the resource lays it out: one column, and its width.
constexpr const char *kToolBlock = "RSCGTOOL";

}  // namespace

void arrangeToolPalette(DrawingDoc *doc) {
    VyrWindow *window = doc ? doc->window : nullptr;
    VyrForm *palette = doc ? doc->toolForm : nullptr;
    if (!window || !palette || !palette->tree || !doc->infoForm || !doc->infoForm->tree) return;
    // Positions are worked out from the resource's own layout, not from where the buttons are now,
    // so repeated calls don't add up their shifts.
    const VyrObject *laid = vyrRsrcTree(kToolBlock, 0);
    if (!laid) return;
    const int32_t room = window->clientArea.h - doc->infoForm->tree[0].h;
    const int16_t tools = kToolRotate;
    int16_t rows = tools;
    while (rows > 1 && laid[rows].y + laid[rows].h > room) --rows;
    // Rounds up: 13 buttons in 5 rows need (13 + 4) / 5 = 3 columns. Button 7, counted from 0,
    // then goes to column 7 / 5 = 1 beside row 7 % 5 = 2. Object 0 is the palette itself, hence
    // the + 1 in the indexes.
    const int16_t columns = static_cast<int16_t>((tools + rows - 1) / rows);
    const int16_t columnWidth = laid[0].w;
    for (int16_t i = 0; i < tools; ++i) {
        const VyrObject &at = laid[i % rows + 1];
        vyrObjSetPos(palette, static_cast<int16_t>(i + 1), clampUnits(int32_t{at.x} + i / rows * columnWidth), at.y);
    }
    // The column width was copied out above, and laid is not used after this.
    vyrRsrcRelease(kToolBlock);
    const int16_t width = clampUnits(int32_t{columnWidth} * columns);
    // With the width unchanged the window's areas already start in the right place.
    if (palette->tree[0].w == width) return;
    palette->tree[0].w = width;
    // The drawing area starts right of the palette and keeps its right edge.
    const int16_t left = static_cast<int16_t>(width + 1);
    for (VyrRect *a : {&window->workArea, &window->hScrollArea, &window->vScrollArea}) {
        // The width must be computed before x is overwritten. An area at 61 that is 539 wide ends
        // at 600; moved to 121 it becomes 479 wide and still ends there. A palette wider than the
        // area leaves width 0.
        a->w = clampUnits(std::max<int32_t>(int32_t{a->x} + a->w - left, 0));
        a->x = left;
    }
    vyrWinDockChildren(window);
    syncViewTransform(doc);
    vyrWinUpdateScrollBars(window, 3, 3);
    vyrWinRedraw(window, nullptr);
}

namespace {

// The box's x and y stay at the point where the drag began, in page units. Its width and height
// carry a sign, so normalisedBand must be applied before it is used as a rectangle.
struct ZoomBand {
    VyrRect box;
    int16_t drawn;
    int16_t lastX, lastY;
};
ZoomBand g_zoom;

// Callers draw the same box a second time to take the band off the screen, so box must not change
// between the two calls. The pen settings are put back because the document's screen VGC is shared
// with other drawing.
void drawZoomBand(DrawingDoc *doc) {
    if (!g_zoom.drawn) return;
    VyrVgc *v = doc->screenVgc;
    const int16_t mix = v->mix;
    const VyrLineAttr line = v->line;
    const VyrFillAttr fill = v->fill;
    setGhostPen(v);
    const VyrRect r = normalisedBand(g_zoom.box);
    drawGhostRect(v, &r);
    v->mix = mix;
    v->line = line;
    v->fill = fill;
}

void trackZoom(DrawingDoc *doc, VyrWindow *, const VyrMouseEvent *m) {
    int16_t x = 0, y = 0;
    vyrVgcMap(doc->screenVgc, 1, m->x, m->y, &x, &y);
    // Removes the old band while g_zoom.box still describes it. On the first move drawn is 0 and
    // this does nothing.
    drawZoomBand(doc);
    g_zoom.box.w = clampUnits(int32_t{x} - g_zoom.box.x + 1);
    g_zoom.box.h = clampUnits(int32_t{y} - g_zoom.box.y + 1);
    g_zoom.lastX = x;
    g_zoom.lastY = y;
    g_zoom.drawn = 1;
    drawZoomBand(doc);
}

// Leaves g_zoom.box as it was, which zoomButton relies on when it reads the box afterwards.
void finishZoom(DrawingDoc *doc, bool) {
    drawZoomBand(doc);
    g_zoom.drawn = 0;
    endMouseMode(doc);
    vyrMouseRestore();
}

void zoomButton(DrawingDoc *doc, const VyrMouseEvent *m) {
    // Read first, because finishZoom clears the flag.
    const bool drawn = g_zoom.drawn != 0;
    finishZoom(doc, false);
    // A further button press during the drag ends the mode without zooming; the zoom happens on
    // release.
    if (m->pressed) return;
    VyrRect box = drawn ? normalisedBand(g_zoom.box) : VyrRect{g_zoom.box.x, g_zoom.box.y, 1, 1};
    // A box must reach the size mapped from 7 device pixels in both directions to count as a drag.
    // Anything smaller is a click, so a slight tremor doesn't zoom into a tiny box.
    const int16_t least = vyrVgcMapX(doc->screenVgc, 1, 7);
    if (box.w >= least && box.h >= least) {
        // A full-size box dragged with another button is dropped without zooming.
        if (m->button == 1) zoomAt(doc->window, 0, &box);
        return;
    }
    // Only the corner matters for a click: button 2 halves the zoom there, other buttons double
    // it.
    box.w = box.h = 0;
    zoomAt(doc->window, m->button == 2 ? 2 : 1, &box);
}
}  // namespace

int16_t toolPaletteCallback(VyrForm *form, int16_t object) {
    auto *doc = form ? static_cast<DrawingDoc *>(form->userData) : nullptr;
    // Sent to the window, so that an open editor closes before the tool changes.
    if (doc && object >= kToolSelect && object <= kToolRotate) vyrWinSendEvent(doc->window, evToolChosen, object, 0);
    return -1;
}

int16_t infoBarCallback(VyrForm *form, int16_t object) {
    auto *doc = form ? static_cast<DrawingDoc *>(form->userData) : nullptr;
    if (!doc) return -1;
    const int16_t on = vyrObjIsSelected(form, object) ? 1 : 0;
    switch (object) {
    case kInfoGrid: doc->gridVisible = on; break;
    // Returns without the redraw that the other two switches get.
    case kInfoProportional: doc->proportionalResize = on; return -1;
    case kInfoDraft:
        // This switch lives in the screen VGC, not in the document, and fillInfoBar reads it back
        // from there.
        if (doc->screenVgc) doc->screenVgc->outlineOnly = on;
        break;
    default: return -1;
    }
    vyrWinRedraw(doc->window, nullptr);
    return -1;
}

void resetToolPalette(DrawingDoc *doc) {
    if (!doc) return;
    doc->currentTool = kToolSelect;
    markTool(doc);
}

void fillInfoBar(DrawingDoc *doc) {
    if (!doc || !doc->infoForm) return;
    vyrObjSelect(doc->infoForm, kInfoGrid, doc->gridVisible);
    vyrObjSelect(doc->infoForm, kInfoProportional, doc->proportionalResize);
    vyrObjSelect(doc->infoForm, kInfoDraft, doc->screenVgc && doc->screenVgc->outlineOnly ? 1 : 0);
    setReadout(doc, kInfoPosition, "");
    setReadout(doc, kInfoSize, "");
    // The switches are disabled while the window is set not to paint.
    const int16_t on = doc->window && vyrWinGetNoPaint(doc->window) ? 0 : 1;
    for (int16_t i = kInfoGrid; i <= kInfoDraft; ++i) vyrObjEnable(doc->infoForm, i, on);
}

void chooseTool(VyrWindow *window, int16_t tool) {
    DrawingDoc *doc = drawingDocOf(window);
    if (!doc) return;
    clipToVisiblePage(doc);
    if (tool == 0) tool = kToolSelect;
    if (tool < kToolSelect || tool > kToolRotate) return;
    // Distorting and rotating need something to work on.
    if ((tool == kToolDistortMode || tool == kToolRotate) && doc->selectionCount == 0) tool = kToolSelect;
    if (tool == kToolDistortMode || tool == kToolRotate) {
        // The modes draw marks of their own.
        refreshSelectionMarks(doc, nullptr);
        // The tool is set and marked before its mode is entered, in both cases.
        doc->currentTool = tool;
        markTool(doc);
        if (tool == kToolDistortMode) enterDistortMode(window);
        else enterRotateMode(window);
    } else {
        doc->currentTool = tool;
        markTool(doc);
    }
    vyrWinUpdateMenu(window);
}

void selectSelectionTool(VyrWindow *window) {
    DrawingDoc *doc = drawingDocOf(window);
    if (!doc) return;
    doc->currentTool = kToolSelect;
    // Puts the ordinary painter of selection marks back, which resetToolPalette does not do.
    doc->paintSelectionMarks = paintSelectionMarks;
    markTool(doc);
}

void showPosition(VyrWindow *window, int16_t x, int16_t y, int16_t fromDevice) {
    DrawingDoc *doc = drawingDocOf(window);
    if (!doc || !doc->screenVgc) return;
    // Maps in place, so from here on x and y are page units in both cases.
    if (fromDevice) vyrVgcMap(doc->screenVgc, 1, x, y, &x, &y);
    double cx = 0, cy = 0;
    positionToWorld(doc->screenVgc, x, y, &cx, &cy);
    char unit[kUnitNameMax] = "";
    docUnitName(window, unit);
    char text[kReadoutMax];
    // The # flag keeps trailing zeros, so 2.5 shows as 2.500 and the text keeps four significant
    // digits.
    std::snprintf(text, sizeof text, "x=%#.4g  y=%#.4g %s", cmToDocUnit(window, cx), cmToDocUnit(window, cy), unit);
    setReadout(doc, kInfoPosition, text);
}

void showSize(VyrWindow *window, int16_t width, int16_t height) {
    DrawingDoc *doc = drawingDocOf(window);
    if (!doc) return;
    char unit[kUnitNameMax] = "";
    docUnitName(window, unit);
    char text[kReadoutMax];
    // There are 600 page units to the centimetre: a width of 1500 is 2.5 cm before conversion to
    // the document's unit.
    std::snprintf(text, sizeof text, "w=%#.4g  h=%#.4g %s", cmToDocUnit(window, width / 600.0),
                  cmToDocUnit(window, height / 600.0), unit);
    setReadout(doc, kInfoSize, text);
}

void showFormattedValue(VyrWindow *window, const char *format, double value) {
    DrawingDoc *doc = drawingDocOf(window);
    if (!doc || !format) return;
    char text[kReadoutMax];
    std::snprintf(text, sizeof text, format, value);
    setReadout(doc, kInfoPosition, text);
}

const char *infoBarText(DrawingDoc *) { return g_readout; }

int showDataReadout(VyrWindow *window, const VyrMouseEvent *m) {
    DrawingDoc *doc = drawingDocOf(window);
    if (!doc || !doc->chart || !doc->screenVgc || !m || m->shift != 3 || m->button != 0) return 0;
    int16_t px = 0, py = 0;
    vyrVgcMap(doc->screenVgc, 1, m->x, m->y, &px, &py);
    double x = 0.0, y = 0.0;
    positionToWorld(doc->screenVgc, px, py, &x, &y);
    y = doc->page.h / 600.0 - y;  // upwards from the page's bottom edge, as charts count
    ChartReadout r;
    // When the chart has no values at this point, the read-out and the pointer shape stay as they
    // were.
    if (!callHook(drawingChartHooks().readoutAt, doc->chart, x, y, &r)) return 0;
    vyrMouseShape(kPointerCross);
    char text[kReadoutMax];
    std::snprintf(text, sizeof text, "x=%#.6g  %s=%#.6g", r.x, r.depth ? "z" : "y", r.y);
    setReadout(doc, kInfoPosition, text);
    return 1;
}

VyrRect normalisedBand(const VyrRect &b) {
    // The far edge is inclusive. A drag from 100 back to 90 is stored as width -9, so x2 = 100 - 9
    // - 1 = 90 and the result starts at 90 with width 11, covering both ends.
    const int32_t x2 = b.x + b.w - 1, y2 = b.y + b.h - 1;
    return {clampUnits(std::min<int32_t>(b.x, x2)), clampUnits(std::min<int32_t>(b.y, y2)),
            clampUnits(std::abs(x2 - b.x) + 1), clampUnits(std::abs(y2 - b.y) + 1)};
}

void startZoomTool(DrawingDoc *doc, int16_t x, int16_t y) {
    if (!doc || !doc->screenVgc || mouseModeRunning(doc->window)) return;
    const VyrRect pixel{x, y, 1, 1};
    vyrVgcMapRect(doc->screenVgc, 1, &pixel, &g_zoom.box);
    // No band exists until the first move, so a plain click is recognised by this flag and not by
    // the box's size.
    g_zoom.drawn = 0;
    g_zoom.lastX = g_zoom.box.x;
    g_zoom.lastY = g_zoom.box.y;
    vyrMouseShape(kPointerHand);
    beginMouseMode(doc, trackZoom, zoomButton, finishZoom, drawZoomBand);
    // The zoom tool stays current after a zoom.
}

void zoomAt(VyrWindow *window, int16_t mode, const VyrRect *box) {
    DrawingDoc *doc = drawingDocOf(window);
    if (!doc || !box) return;
    const double f = deviceDotsPerUnit(doc->screenVgc);
    const double pw = std::round(doc->page.w * f), ph = std::round(doc->page.h * f);
    // Saved before the new zoom and scroll position overwrite them.
    doc->previousZoom = doc->zoom;
    doc->previousScrollX = window->scrollX;
    doc->previousScrollY = window->scrollY;
    const VyrRect &area = window->workArea;
    double zoom = doc->zoom;
    if (mode == 1) zoom *= 2.0;
    else if (mode == 2) zoom *= 0.5;
    else if (box->w > 0 && box->h > 0)
        zoom = std::min(area.w / (f * box->w), area.h / (f * box->h));
    doc->zoom = std::clamp(zoom, kZoomMin, kZoomMax);
    const int32_t unit = kDrawingScrollUnit;
    // The extents must follow the new zoom before the scroll position is limited by them.
    window->extentX = static_cast<int32_t>(pw * doc->zoom / unit);
    window->extentY = static_cast<int32_t>(ph * doc->zoom / unit);
    // Measured from the page's corner, since scrolling counts from there and not from the
    // coordinate origin.
    int32_t sx = static_cast<int32_t>(doc->zoom * f * (box->x - doc->page.x) / unit);
    int32_t sy = static_cast<int32_t>(doc->zoom * f * (box->y - doc->page.y) / unit);
    // Steps back by half the visible area, so that the clicked point comes to the middle.
    if (mode == 1 || mode == 2) {
        sx -= (area.w / unit) / 2;
        sy -= (area.h / unit) / 2;
    }
    // The inner max keeps the upper limit from falling below 0, which std::clamp does not allow.
    // With an extent of 50 and 80 visible, the limit is 0 and the page stays unscrolled.
    window->scrollX = std::clamp(sx, 0, std::max(0, window->extentX - area.w / unit));
    window->scrollY = std::clamp(sy, 0, std::max(0, window->extentY - area.h / unit));
    syncViewTransform(doc);
    fillInfoBar(doc);
    vyrWinUpdateScrollBars(window, 3, 3);
    vyrWinRedraw(window, nullptr);
}
