// Zoom, scrolling, previous view, rulers and page size of drawing windows.
#include "app/drawing/drawview.h"

#include <algorithm>
#include <cmath>

#include "app/drawing/drawcoord.h"
#include "app/drawing/docwindow.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/pageformat.h"
#include "layer/core/vyraccess.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrmem.h"
#include "layer/core/vyrwin.h"
#include "layer/core/vyrwingeom.h"

namespace {
constexpr int32_t kUnit = kDrawingScrollUnit;
// Must equal kRuler in drawpaint.cpp, which draws the rulers into the space toggleRulers makes.
constexpr int16_t kRulerSize = 24;

// Zoom dialog objects.
enum : int16_t { kZoomField = 8, kZoomFirstPreset = 3, kZoomLastPreset = 7, kZoomDisabled = 10, kZoomOk = 11 };
// Indexed by the object number less kZoomFirstPreset: object 5 stands for 200 percent.
constexpr int16_t kZoomPresets[5] = {50, 100, 200, 400, 800};
constexpr int32_t kZoomPercentMin = 5, kZoomPercentMax = 2000;

double clampZoom(double z) {
    if (!(z >= kZoomMin)) return kZoomMin;  // NaN too
    return z > kZoomMax ? kZoomMax : z;
}

// Page size at the given zoom, in scroll steps of kUnit pixels; a partial step at the end is
// dropped.
int32_t extentOf(int32_t pixels, double zoom) { return static_cast<int32_t>(std::trunc(pixels * zoom / kUnit)); }

// The furthest position is the extent less the steps the work area shows. A page smaller than the
// work area would make that negative, so it is held at 0. The extents must be current before the
// call.
void clampScroll(VyrWindow *w) {
    const int32_t maxX = std::max(0, w->extentX - w->workArea.w / kUnit);
    const int32_t maxY = std::max(0, w->extentY - w->workArea.h / kUnit);
    w->scrollX = std::clamp(w->scrollX, 0, maxX);
    w->scrollY = std::clamp(w->scrollY, 0, maxY);
}

void selectPresets(VyrForm *form, int32_t percent) {
    for (int16_t i = kZoomFirstPreset; i <= kZoomLastPreset; ++i)
        vyrObjSelect(form, i, kZoomPresets[i - kZoomFirstPreset] == percent ? 1 : 0);
}

// Keeps field and presets in step: a preset writes its percentage into the field, and a typed 200
// selects the preset for it, while any other number clears them all. Other objects are returned
// unchanged.
int16_t zoomCallback(VyrForm *form, int16_t object) {
    if (object >= kZoomFirstPreset && object <= kZoomLastPreset) {
        vyrObjSetInt(form, kZoomField, kZoomPresets[object - kZoomFirstPreset]);
        selectPresets(form, kZoomPresets[object - kZoomFirstPreset]);
        return -1;
    }
    if (object == kZoomField) {
        selectPresets(form, vyrObjGetInt(form, kZoomField));
        return -1;
    }
    return object;
}
}  // namespace

// Either pointer may be null, and a window without a drawing gives 0 for both.
void pagePixels(VyrWindow *window, int32_t *width, int32_t *height) {
    DrawingDoc *doc = drawingDocOf(window);
    const double f = doc ? deviceDotsPerUnit(doc->screenVgc) : 0.0;
    if (width) *width = doc ? vyrRound(doc->page.w * f) : 0;
    if (height) *height = doc ? vyrRound(doc->page.h * f) : 0;
}

// Sets the zoom for the mode and scrolls so that the point in the middle of the work area stays
// there as far as the page's edges allow.
void setViewZoom(VyrWindow *window, int16_t mode, int16_t redraw) {
    DrawingDoc *doc = drawingDocOf(window);
    if (!doc) return;
    // With kZoomAsSet the caller has already stored both the new and the previous zoom; saving
    // here would lose the old one.
    if (mode != kZoomAsSet) doc->previousZoom = doc->zoom;
    doc->previousScrollX = window->scrollX;
    doc->previousScrollY = window->scrollY;
    int32_t pw = 0, ph = 0;
    pagePixels(window, &pw, &ph);
    const int32_t width = window->workArea.w, height = window->workArea.h;
    // A page of no pixels fits at any zoom: keep the zoom as it is.
    const double fx = pw > 0 ? static_cast<double>(width) / pw : doc->zoom;
    const double fy = ph > 0 ? static_cast<double>(height) / ph : doc->zoom;
    // The smaller factor makes both sides fit: an 800 by 600 area and a page of 1600 by 2400
    // pixels give 0.5 and 0.25, so 0.25 is taken.
    const double fit = fx < fy ? fx : fy;
    const double z0 = doc->zoom > 0 ? doc->zoom : 1.0;
    switch (mode) {
    case kZoom100: doc->zoom = 1.0; break;
    case kZoomWholePage: doc->zoom = fit; break;
    case kZoom200: doc->zoom = 2.0; break;
    default: break;
    }
    doc->zoom = clampZoom(doc->zoom);
    // The middle of the work area in pixels from the page's start. Going from zoom 1 to 2 with a
    // width of 800 and no scrolling, 400 becomes 800, and the view scrolls by the 400 pixels
    // between them.
    const int64_t cx = width / 2 + int64_t{kUnit} * window->scrollX;
    const int64_t cy = height / 2 + int64_t{kUnit} * window->scrollY;
    const double ratio = z0 / doc->zoom;
    window->extentX = extentOf(pw, doc->zoom);
    window->extentY = extentOf(ph, doc->zoom);
    const auto cx2 = static_cast<int64_t>(std::trunc(cx / ratio));
    const auto cy2 = static_cast<int64_t>(std::trunc(cy / ratio));
    window->scrollX = static_cast<int32_t>(std::clamp<int64_t>((cx2 - width / 2) / kUnit, INT32_MIN, INT32_MAX));
    window->scrollY = static_cast<int32_t>(std::clamp<int64_t>((cy2 - height / 2) / kUnit, INT32_MIN, INT32_MAX));
    // Comes after the new extents, which limit the position, and before the transform is synced,
    // so that it does not pick up a position out of range.
    clampScroll(window);
    syncViewTransform(doc);
    vyrWinUpdateScrollBars(window, 3, 3);
    if (redraw) vyrWinRedraw(window, nullptr);
}

// Exchanges the current and the previous view, so a second call returns to where the first began.
void previousView(VyrWindow *window) {
    DrawingDoc *doc = drawingDocOf(window);
    if (!doc) return;
    std::swap(doc->zoom, doc->previousZoom);
    doc->zoom = clampZoom(doc->zoom);
    // The stored position may no longer fit if the window's size has changed since, which is why
    // clampScroll follows the new extents.
    std::swap(window->scrollX, doc->previousScrollX);
    std::swap(window->scrollY, doc->previousScrollY);
    int32_t pw = 0, ph = 0;
    pagePixels(window, &pw, &ph);
    window->extentX = extentOf(pw, doc->zoom);
    window->extentY = extentOf(ph, doc->zoom);
    clampScroll(window);
    syncViewTransform(doc);
    vyrWinUpdateScrollBars(window, 3, 3);
    vyrWinRedraw(window, nullptr);
}

void toggleRulers(VyrWindow *window) {
    DrawingDoc *doc = drawingDocOf(window);
    if (!doc) return;
    // Taken before the switch flips: positive when the rulers are about to appear, negative when
    // they go.
    const int16_t d = doc->rulersShown ? -kRulerSize : kRulerSize;
    doc->rulersShown = doc->rulersShown ? 0 : 1;
    VyrRect &work = window->workArea;
    // The origin moves by d and the size shrinks by d, so the far edges stay put: x 0 with w 800
    // becomes 24 with 776. Each scroll bar changes only along its own length.
    work.x = static_cast<int16_t>(work.x + d);
    work.y = static_cast<int16_t>(work.y + d);
    work.w = static_cast<int16_t>(work.w - d);
    work.h = static_cast<int16_t>(work.h - d);
    window->hScrollArea.x = static_cast<int16_t>(window->hScrollArea.x + d);
    window->hScrollArea.w = static_cast<int16_t>(window->hScrollArea.w - d);
    window->vScrollArea.y = static_cast<int16_t>(window->vScrollArea.y + d);
    window->vScrollArea.h = static_cast<int16_t>(window->vScrollArea.h - d);
    clampScroll(window);
    syncViewTransform(doc);
    vyrWinUpdateScrollBars(window, 3, 3);
    vyrWinRedraw(window, nullptr);
}

void zoomDialog(VyrWindow *window) {
    DrawingDoc *doc = drawingDocOf(window);
    if (!doc) return;
    VyrForm form{};
    if (!vyrFormLoad(&form, "RSCPANEL", 4, zoomCallback)) return;
    form.helpPanel = kZoomHelpPanel;
    const int32_t percent = vyrRound(doc->zoom * 100);
    vyrObjSetInt(&form, kZoomField, percent);
    selectPresets(&form, percent);
    vyrObjEnable(&form, kZoomDisabled, 0);
    const int16_t exit = vyrFormDo(&form, kZoomField);
    // Read before the form is freed. The field's limits are wider than the view's: 2000 percent
    // gives 20.0, which setViewZoom cuts to kZoomMax.
    const int32_t chosen = std::clamp(vyrObjGetInt(&form, kZoomField), kZoomPercentMin, kZoomPercentMax);
    vyrFormFree(&form);
    if (exit != kZoomOk) return;
    // Stored here because setViewZoom does not do it for kZoomAsSet.
    doc->previousZoom = doc->zoom;
    doc->zoom = chosen / 100.0;
    setViewZoom(window, kZoomAsSet, 1);
}

// On success the view goes back to the page's start. Neither the scroll bars nor the window are
// redrawn here; that is left to the caller.
int setWindowPageSize(VyrWindow *window, int16_t width, int16_t height) {
    DrawingDoc *doc = drawingDocOf(window);
    if (!doc || width > 3200 || height > 3200) return 0;
    if (!setDocPageSize(doc, width, height, doc->unit)) return 0;
    int32_t pw = 0, ph = 0;
    pagePixels(window, &pw, &ph);
    window->extentX = pw / kUnit;
    window->extentY = ph / kUnit;
    window->scrollX = window->scrollY = 0;
    syncViewTransform(doc);
    return 1;
}

void getViewExtent(VyrWindow *window, double out[4]) {
    DrawingDoc *doc = drawingDocOf(window);
    if (!doc || !out) return;
    // The position is converted through the screen context, so its transform has to be current.
    // Without a drawing, out is not written.
    syncViewTransform(doc);
    positionToWorld(doc->screenVgc, doc->page.x, doc->page.y, &out[0], &out[1]);
    out[2] = unitsToWorld(doc->page.w);
    out[3] = unitsToWorld(doc->page.h);
}

void placeInitialView(VyrWindow *window) {
    DrawingDoc *doc = drawingDocOf(window);
    if (!doc) return;
    // The inset from the page's corner, turned from page units into pixels.
    const int32_t d = vyrRound(1200 * deviceDotsPerUnit(doc->screenVgc));
    // Scrolls to the page's end less the work area and the inset, or to 0 when the page is too
    // short for that.
    window->scrollY = std::max(0, window->extentY - (window->workArea.h + d) / kUnit);
    // Moves in from the left only if the page is wider than the work area by at least the inset.
    // The result also replaces the negative scrollX by which drawwin.cpp recognises a view not
    // placed yet.
    window->scrollX = int64_t{kUnit} * window->extentX >= window->workArea.w + d ? d / kUnit : 0;
    syncViewTransform(doc);
}
