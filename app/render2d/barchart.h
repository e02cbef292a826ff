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
// A 3D chart's value axis at the back of its floor, floorDepth behind the
// front: upright, or lying along the floor with its ticks inward when the
// bars are horizontal.
void placeValueAxisOnFloor(ChartAxis &ay, double floorDepth, bool horizontal);
// The floor of 3D bars under the plot, depth back, from the Y axis less its
// plate; its scene element (the link of the category labels), or 0.
int32_t drawBarFloor(ChartDef *chart, double plotWidth, double depth, double plate);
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
// The same for any count of categories (rows or columns); a resetPercent
// above 0 sets both percentages to it first.
BarSlots layOutCategorySlots(ChartDef *chart, int32_t firstRow, int32_t lastRow, double barsPerSlot, bool firstLayout,
                             int32_t categories, double resetPercent);

// What a bar drawing changes of the chart only for itself (the chart font,
// the scene's view angles and projection), put back on every way out.
struct BarChartCleanup {
    ChartDef *chart;
    ~BarChartCleanup();
};
// The texts among the scene elements first..last are written again after
// everything recorded since, in the same places, and the first copies
// hidden: the value axis's labels on the back wall stay readable where a
// column in front would cover them.
void writeTextsLast(int32_t first, int32_t last);
// A horizontal chart is drawn standing: the scene elements from firstTurned
// on are turned by -90 degrees about the value axis start at (x, plotBottom).
void turnBarsToLie(ChartDef *chart, double x, double plotBottom, double plotWidth, int32_t firstTurned);
// The X grid of a flat horizontal chart, before it is turned: one line at
// the end of each slot of the rows walked.
void drawLyingSlotGrid(ChartDef *chart, double x, double slotStep, double plotBottom, double valueLength,
                       int32_t firstRow, int32_t lastRow, int32_t rowStep);
// A horizontal chart's category axis title, left of its category labels
// (labelWidth wide, ending at the value axis start plotBottom).
void drawLyingCategoryTitle(ChartDef *chart, double plotBottom, double labelWidth, double x, double plotWidth);
// A flat horizontal chart's frame around its plot, when the chart has one.
void drawLyingFrame(ChartDef *chart, double plotBottom, double valueLength, double x, double plotWidth);
