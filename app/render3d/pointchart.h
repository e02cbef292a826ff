#pragma once
// The 3D point chart: scattered X, Y, Z points in a box, the X axis
// across, Y up and Z into the depth; one series per triple of X, Y and Z
// columns, with drop lines to the floor, error bars from deviation columns,
// or marker sizes from a symmetric one (bubbles).
#include <cstdint>

#include "app/chart/chartdef.h"

// 1 drawn, 0 refused (its reason shown).
int16_t draw3dPointChart(ChartDef *chart);

// The depth in centimetres of a value on the Z axis; +infinity when it is
// missing or a logarithm cannot take it.
double valueToZDepth(const ChartDef *chart, int32_t row, int32_t column, double scale);
// A vertical bar of the signed length from (x, y, z), cut where it leaves
// the axis (and then without its cap).
void addClippedErrorBar3d(const ChartAxis &axis, double x, double y, double z, double capWidth, double length);
