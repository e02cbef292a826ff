#pragma once
// The bar chart family: grouped bars from the axis start or from a base
// value, floating bars between column pairs, 3D prisms on a floor, upright
// or turned to lie horizontally, with error bars, value labels, category
// labels and a legend.
#include <cstdint>
#include <memory>

#include "app/chart/chartdef.h"

// 1 drawn; 0 refused (its reason shown).
int16_t drawXyBarChart(ChartDef *chart, int16_t errorColumns, int16_t fromBase, int16_t threeD);
// 1 when the chart has a Y column (left or right) and every one holds at
// least 2 values.
int16_t yColumnsHaveTwoValues(const ChartDef *chart);

// The pick entries of a value axis and, where it can hold anything, its grid.
void addBarAxisPicks(const ChartAxis &a, int16_t id, bool threeD);
// The axis takes the name of the one column of its role as its title when it
// has no place yet or renew is set.
void barAxisTitleFromColumn(ChartDef *chart, ChartAxis &axis, int16_t role, int32_t count, bool renew);

// The prism's two cross-section tables, one corner per side the chart has
// and the closing one.
struct PrismSections {
    std::unique_ptr<int16_t[][2]> a, b;
};
// Sized for the chart's side count and, for 3D, filled for a prism of width
// and depth; false with chartOutOfMemory set.
bool makePrismSections(const ChartDef *chart, bool fill, double width, double depth, PrismSections *out);
// The X axis range cut to whole rows: the rows in drawing order and +1 or -1.
void barRowRange(ChartAxis &ax, int32_t *firstRow, int32_t *lastRow, int32_t *rowStep);

// The layout of the category axis: one slot per row, one bar per Y column
// (per pair of floating bars) in every slot. Lengths in centimetres.
struct BarSlots {
    double slot = 0.0, barWidth = 0.0, barDepth = 0.0, gap = 0.0, plotWidth = 0.0;
};
// Lays out the X axis and the chart's two percentages for rows
// firstRow..lastRow and barsPerSlot bars; firstLayout also narrows the axis
// to run between the centres of the end slots. The X origin is left at the
// first slot's left edge.
BarSlots layOutBarSlots(ChartDef *chart, int32_t firstRow, int32_t lastRow, double barsPerSlot, bool firstLayout);
