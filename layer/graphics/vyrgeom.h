#pragma once
// Small integer plane geometry on int16 points: distances, unit vectors,
// curve-smoothing control points, line intersection, point in polygon,
// bounds, and clipping a polygon against an axis-parallel line. These use
// only their arguments, so any thread may call them.
#include <cstdint>

#include "layer/core/vyrrect.h"

// Rounded length: 0 for equal points, 1 when both distances are below 2,
// exact for axis-parallel pairs. Lengths beyond 32767 are held at 32767.
int16_t vyrIDistance(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
double vyrDistance(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// (x2 - x1, y2 - y1) over its length; (0, 0) for equal points.
void vyrUnitVector(int16_t x1, int16_t y1, int16_t x2, int16_t y2, double *ux, double *uy);
// Control points on either side of the vertex (cx, cy) of a smooth curve
// through (x1, y1), (cx, cy), (x2, y2): (ax, ay) towards the first neighbour.
void vyrOffsetEnds(int16_t x1, int16_t y1, int16_t cx, int16_t cy, int16_t x2, int16_t y2, int16_t *ax,
                   int16_t *ay, int16_t *bx, int16_t *by);
// Intersection of the lines (a, b)-(c, d) and (e, f)-(g, h): 1, or 0 with the
// outputs untouched when they are parallel or both vertical.
int vyrIntersect(int16_t *x, int16_t *y, int16_t a, int16_t b, int16_t c, int16_t d, int16_t e, int16_t f,
                 int16_t g, int16_t h);
// Even-odd test; edges ending on a point with the move flag are skipped
// (flags may be null). Points on the boundary are inside.
int vyrPointInPolygon(int16_t x, int16_t y, const VyrPoint *points, const uint8_t *flags, int16_t n);
// x, y the smallest coordinates; w, h the extent including both ends.
void vyrPointsBounds(VyrRect *out, int16_t n, const VyrPoint *points);

// The part of the polygon in on the kept side of x = bound (or y = bound when
// onY), closed. out must hold 2 * n points; *count receives the number written.
void vyrClipPolygonAxis(const VyrPoint *in, int16_t n, VyrPoint *out, int16_t *count, int16_t bound,
                        int16_t keepGreater, int16_t onY);
