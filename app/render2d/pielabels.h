#pragma once
// The labels of a pie: the row texts outside the pie with leader lines,
// spread per quadrant so that neighbours keep their distance and aligned in
// two columns left and right of the pie, and the values inside the slices.
// Positions are plot units in the pie's x-z plane.
#include <cstdint>
#include <string>

#include "app/chart/chartdef.h"
#include "app/render2d/piechart.h"

// slices 1..count; centreX and centreZ: the pie centre in plot units.
void drawPieLabels(ChartDef *chart, PieSlice *slices, int32_t count, int16_t columnMode, int16_t decimals,
                   int16_t centreX, int16_t centreZ);

// The slice's label, with " = " and its value (and "%") when asked.
std::string formatSliceLabel(const ChartDef *chart, int16_t withValue, int16_t withPercent, const PieSlice &slice);

// The label heights of the slices whose middle angle lies in [from, to]
// (either order), walked from the end at from: each at least spacing below
// (MinusZ) or above (PlusZ) the one before, the first of them kept from
// limit, whose height is handed back in limit. 1 when a slice lay there.
int16_t spreadLabelsMinusZ(const ChartDef *chart, PieSlice *slices, int32_t count, int16_t zOffset, int16_t direction,
                           double from, double to, int32_t spacing, int32_t *limit);
int16_t spreadLabelsPlusZ(const ChartDef *chart, PieSlice *slices, int32_t count, int16_t zOffset, int16_t direction,
                          double from, double to, int32_t spacing, int32_t *limit);
// Label spacing in plot units for glyphs kh high seen at elevation degrees.
int32_t pieLabelSpacing(int16_t kh, double elevation);

int32_t firstSliceInRange(const PieSlice *slices, double a, double b, int32_t count);
int32_t stepWrapped(int32_t low, int32_t high, int32_t index, int32_t step);
double xOnRayAtZ(double x1, double z1, double x2, double z2, double z);
int16_t intersectLines(int16_t *x, int16_t *z, double x1, double z1, double x2, double z2, double x3, double z3,
                       double x4, double z4);
