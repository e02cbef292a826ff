#pragma once
// The ribbon and area line charts: ribbons with thickness, curtains hanging
// from the curve to zero, stacked area slabs in depth and flat stacked
// areas. The renderer lays out the axes and the box and hands the series to
// a painter of the three-dimensional renderers, installed from above.
#include <cstdint>

#include "app/chart/chartdef.h"
#include "app/plot/colstats.h"

// Modes of drawRibbonOrAreaChart.
enum : int16_t { kBandRibbons = 0, kBandCurtains = 1, kBandAreas = 2, kBandFlatAreas = 3 };
// The thickness (cm) of ribbons first drawn with thickness.
constexpr double kRibbonThickness = 0.3;

// The painters answer 1, or 0 when a step failed (its reason already set).
struct BandPainters {
    // xColumns: the X column of series i at entry i (nX of them).
    int16_t (*ribbons)(ChartDef *chart, int16_t labelMode, int16_t mode, int32_t nY, int32_t nY2, int32_t nX,
                       const ColumnList &xColumns, double depth) = nullptr;
    int16_t (*areas)(ChartDef *chart, int32_t last, int32_t first, int16_t labelMode, int16_t mode,
                     int32_t xColumn) = nullptr;
};
void setBandPainters(const BandPainters &painters);

// 1 drawn, 0 refused (its reason shown). The data leave as they came in.
int16_t drawRibbonOrAreaChart(ChartDef *chart, int16_t mode);
