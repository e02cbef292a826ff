#pragma once
// The editor's three coordinate spaces (device pixels of the window, page
// units of 1/600 cm with the origin at the page centre, centimetres from the
// page's top-left corner), grid snapping, the view transform of the screen
// context and its clipping to the visible page.
#include <cstdint>

struct VyrVgc;
struct DrawingDoc;

double unitsToWorld(int16_t length);
int16_t worldToUnits(double cm);
// Centimetres from the page's top-left corner to page units, and back.
void worldToDevice(const VyrVgc *vgc, double x, double y, int16_t *outX, int16_t *outY);
void positionToWorld(const VyrVgc *vgc, int16_t x, int16_t y, double *outX, double *outY);
// Plot coordinates (upwards from the page's bottom-left corner) to page units.
void deviceToPage(const VyrVgc *vgc, int16_t x, int16_t y, int16_t *outX, int16_t *outY);
// Extent of a marked-up text at the context's text angle; descent may be null.
void rotatedTextExtent(VyrVgc *vgc, int16_t *width, int16_t *height, int16_t *descent, const char *text);

// The view transform (syncViewTransform, deviceDotsPerUnit) is objgeom.h's.
#include "app/drawing/objgeom.h"
// Clips the screen and frame contexts to the page's part of the drawing area.
void clipToVisiblePage(DrawingDoc *doc);

void getSnapStep(const DrawingDoc *doc, int16_t *step, int16_t *originMode);
void snapToGrid(const DrawingDoc *doc, int16_t *x, int16_t *y, int16_t referenceX, int16_t referenceY);
