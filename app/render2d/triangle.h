#pragma once
// The triangle (ternary) diagram: every row of a triple of columns (X, left
// Y, right Y) is one marker inside an equilateral triangle whose corners
// stand for the three parts of a whole; each side carries a percentage axis,
// drawn upright and turned into place.
#include <cstdint>

#include "app/chart/chartdef.h"

// 1 drawn; 0 refused (its reason shown) or after a failed step.
int16_t drawTriangleDiagram(ChartDef *chart);

// Draws the axis as if it stood at the origin, turns what it drew by the
// three angles (degrees) and moves it to the axis's place; the scene's
// rotation comes back from the chart's view angles.
void drawRotatedAxis(int16_t wall, ChartAxis *axis, int16_t id, ChartDef *chart, int16_t threeD, double angle1,
                     double angle2, double angle3);
// (x, y) turned by angle degrees about (cx, cy), in plot units, each product
// rounded on its own.
void rotatePoint2d(int16_t *xOut, int16_t *yOut, int16_t cx, int16_t cy, int16_t x, int16_t y, double angle);
// The first column after column whose role is role, or 0.
int32_t nextColumnOfRole(int32_t column, int16_t role, const ChartDef *chart);

// Where a row (x, y, y2) lies in the triangle with its left corner at (x0,
// y0) and side length side (centimetres): the left corner is the Y part, the
// right corner the X part, the top corner the right-Y part. False when a part
// is missing or the parts do not sum to more than 0; the parts are taken as
// shares of their sum.
bool trianglePoint(double x, double y, double y2, double x0, double y0, double side, double *px, double *py);
