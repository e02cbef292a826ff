#pragma once
// The view of a drawing window: zoom, scroll extents and positions, the
// previous view, the rulers switch and the window's page size.
#include <cstdint>

struct VyrWindow;

constexpr double kZoomMin = 0.2;
constexpr double kZoomMax = 17.0;
constexpr int16_t kZoomHelpPanel = 21306;

enum : int16_t { kZoom100 = 0, kZoomWholePage = 3, kZoom200 = 4, kZoomAsSet = 5 };

void setViewZoom(VyrWindow *window, int16_t mode, int16_t redraw);
void previousView(VyrWindow *window);
void toggleRulers(VyrWindow *window);
void zoomDialog(VyrWindow *window);
// Width and height of the printable area in 0.1 mm; 0 when a side exceeds 3200.
int setWindowPageSize(VyrWindow *window, int16_t width, int16_t height);
// The page's left, top, width and height in centimetres.
void getViewExtent(VyrWindow *window, double out[4]);
// The page's size in pixels at zoom 1.0.
void pagePixels(VyrWindow *window, int32_t *width, int32_t *height);
// The initial view of a window opened without interaction: about 2 cm inside
// the page's bottom-left corner.
void placeInitialView(VyrWindow *window);
