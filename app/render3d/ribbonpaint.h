#pragma once
// The ribbons of the ribbon line charts, one per Y column set one behind
// the other, the last column farthest back and painted first: thick bands
// centred on the curve with mitred joints, thin strips in depth, or
// curtains hanging from the curve to the zero line (mode 1).
#include <cstdint>

#include "app/chart/chartdef.h"
#include "app/plot/colstats.h"
#include "app/render3d/bandfaces.h"

// depth: the total depth of the box (negative). 1, or 0 when the scene
// could not take the faces.
int16_t drawRibbonSeries3d(ChartDef *chart, int16_t labelMode, int16_t mode, int32_t nY, int32_t nY2, int32_t nX,
                           const ColumnList &xColumns, double depth);

// y in centimetres of a value on the left (axis 1) or right (axis 2) Y
// axis; +infinity for a missing value or one a logarithm cannot take.
double valueToSeriesAxis(const ChartDef *chart, int16_t axis, double scale, int32_t row, int32_t column);
// y at x on the line through (x0, y0) and (x1, y1).
double interpolateAtX(double x0, double y0, double x1, double y1, double x);
// The corner at p1 of the line at distance d above the polyline p0-p1-p2;
// 0 when none results. out holds the previous corner on entry: parallel
// segments move it by the first segment's step.
int16_t offsetLinesMeet(BandPoint p0, BandPoint p1, BandPoint p2, double d, BandPoint *out);
