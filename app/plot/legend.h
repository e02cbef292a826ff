#pragma once
// The chart legends, recorded into the scene after the plot: the series
// legend (one entry per data column of a role, with a line or a box swatch)
// and the row legend of pie, bubble and radar charts (one entry per data
// row). Entries run top-down in up to ten columns right of the plot; an
// entry the user has dragged stays where it was put. Lengths in centimetres.
#include <cstdint>
#include <string>
#include <vector>

#include "app/chart/chartdef.h"

constexpr int kLegendMaxColumns = 10;

// errorMode: 0 none, 1 symmetric error swatches, 2 one-sided ones. (x, y)
// is the left edge and vertical centre of the legend.
void drawLegendLines(int16_t role, double x, double y, double z, ChartDef *chart, int16_t errorMode);
void drawLegendBoxes(int16_t role, double x, double y, double z, ChartDef *chart, int16_t errorMode);
void drawLegend(int16_t mode, int16_t role, double x, double y, double z, ChartDef *chart, int16_t errorMode);
// order: null, or the radar chart's table of rows in the order shown; h is
// the plot height available.
void drawPieLegend(const int16_t *order, double x, double y, double h, ChartDef *chart);

// One entry of the series legend: the column it stands for and its text.
struct LegendItem {
    int32_t column = 0;
    std::string text;
    bool combined = false;  // the joined last entry of line subkind 10
};
// The entries of the series legend of a role, in order.
std::vector<LegendItem> legendItems(const ChartDef *chart, int16_t role);

// Column widths (kLegendMaxColumns of them, each its widest text plus
// extra) for rows texts starting at x, rows per column starting from
// rowsFit and growing until the columns fit the page width or ten are used;
// the top y rises by the rows added. The rows per column.
int32_t layoutLegend(const ChartDef *chart, const std::vector<std::string> &texts, double rowStep, int32_t rowsFit,
                     double *y, double x, double *widths, double extra);
// The width of the chart drawing's page, in centimetres.
double legendPageWidth(const ChartDef *chart);

// Moves column by direction until a column of role or role + 6, or the last
// column (+1) or column 1 (-1).
void nextLegendColumn(const ChartDef *chart, int16_t direction, int16_t role, int32_t *column);
// 0 when the series of column has an error column of errorRole with a value.
int16_t errorValuesMissing(const ChartDef *chart, int32_t column, int16_t errorRole);
void drawErrorSwatch(double x, double y, double z, double length, double capWidth);
void drawBoxSwatch(double x, double y, double z, double size);
// The stored place of entry index (1-based) when the user moved it, else
// the computed one is stored.
void legendEntryPosition(ChartDef *chart, int32_t index, double *x, double *y);
// 1 and the row of the next entry from row on, or 0 with row = line count.
int16_t nextRowWithData(const ChartDef *chart, int32_t *row);
// The name label of a bar chart.
void drawLegendText(ChartDef *chart, int32_t index, int16_t size, double x, double y, double d, double z,
                    const ChartAxis *axis, const std::vector<std::string> &names);
// Divides each Y cell of line i by factors[i] (i from 1 to the line count;
// -infinity gives 0, missing leaves the line); 0 when factors is null.
int16_t divideYColumnsByRow(ChartDef *chart, const double *factors);
