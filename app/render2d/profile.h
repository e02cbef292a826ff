#pragma once
// The profile chart: one panel per Y column, each with its own Y axis,
// scale and title, stacked on one shared X axis (the row numbers or the X
// columns). Upright, the panels rise above the X axis, the first column at
// the top; across (the chart's horizontal switch), the shared axis runs up
// the left and the panels stand side by side to its right, each curve drawn
// upright and turned into place.
#include <cstdint>

#include "app/chart/chartdef.h"
#include "app/plot/colstats.h"
#include "app/render2d/xyseries.h"

constexpr int32_t kProfileMaxPanels = 16;

// 1 drawn; 0 refused (its reason shown) or after a failed step. Mode 1
// draws step curves.
int16_t drawProfileChart(ChartDef *chart, int16_t mode);

// The shared axis and the panels of a prepared series record; errors holds
// the chart's error columns when its error bars are on. 1 when every panel
// was drawn.
int16_t drawProfilePlot(SeriesRecord *series, ChartDef *chart, int16_t mode, double z, int16_t rescaleX,
                        int16_t rescaleY, const ErrorColumns &errors);

// flag ? a > b : a < b: the loop test of a walk that may run either way.
int16_t isBeyond(int16_t flag, double a, double b);
