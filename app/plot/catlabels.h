#pragma once
// Category labels along the first X axis: each category owns a slot of
// equal width and its name is written centred under it, turned upright and
// thinned out when the names do not fit; with the ticks between the slots,
// the grid lines and the axis title. Lengths in centimetres.
#include <cstdint>
#include <string>
#include <vector>

#include "app/chart/chartdef.h"

// Characters of a category name that are written; the rest is cut.
constexpr size_t kCategoryNameMax = 79;

// The room taken below the axis line, as a negative length. names null:
// the line labels; else the list of column names. With draw 0 it only
// measures. Slots and ticks outside clipLow .. clipHigh are skipped.
double drawCategoryLabels(double x0, double length, double y, ChartDef *chart, const std::vector<std::string> *names,
                          int16_t draw, int16_t threeD, double clipLow, double clipHigh, double titleEnd);
// The widest category name at the largest label size not above the axis's
// whose height fits into available - 0.1 (written to size); 0 and size left
// alone when kindOption is set.
double maxCategoryLabelWidth(double available, int16_t *size, ChartDef *chart,
                             const std::vector<std::string> *names);
// angle becomes 900 when the widest value label of lines first..last is
// wider than available, else 0; untouched when valueLabelStyle is 0 or less.
void measureValueLabels(double available, int16_t *angle, ChartDef *chart, int32_t first, int32_t last);
// Records a text of at most kCategoryNameMax characters.
void sceneAddTextAtD(ChartDef *chart, double x, double y, double z, const char *text);
