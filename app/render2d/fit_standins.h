#pragma once
// Stand-ins for the fit overlays a series may carry (regression, spline,
// smoothing, nonlinear fits): the fits module replaces this file.
#include <cstdint>

#include "app/chart/chartdef.h"

// Draws the fits requested for one series of n points; 1, or 0 when memory ran short.
int16_t drawSeriesFits(ChartDef *chart, const double *x, const double *y, int32_t n, int32_t series);
