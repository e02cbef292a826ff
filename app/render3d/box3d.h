#pragma once
// The box of the three-dimensional charts of scattered points and of
// matrices: the floor plate under it and its Z, Y and X axes.
#include <cstdint>

#include "app/chart/chartdef.h"

// With the X axis at the box's front left corner and the Z axis's origin at
// its front right corner (both set by the caller): the floor plate when
// plate is above 0, then the Z axis and the X axis linked to it, the Y axis
// at the back left edge and, with its mirror flag, again on the side wall at
// the back right. The grid ends of the three axes are set here.
void drawBoxAxes3d(ChartDef *chart, double plate);
