#pragma once
// The box-type categories of the column statistics charts, one per data
// column after the layout has placed the category axis and scaled the value
// axis: box plots with whiskers to the extremes or, notched, to the inner
// fences with the outside values marked; and every single value with its
// mean and a deviation bar. Flat, in centimetres; a horizontal chart is
// turned by the caller afterwards.
#include <cstdint>

#include "app/chart/chartdef.h"

// A label's place in the chart's label table (entry from 0): a place the
// user fixed replaces x and y, otherwise x and y are stored as computed.
void rememberLabelPosition(ChartDef *chart, int32_t index, double *x, double *y);
// The page position of a value on a value axis starting at origin; +inf for
// the missing value, -inf for a non-positive one on a logarithmic axis.
double valueToPlotPos(double origin, double minimum, double scale, double value, int16_t logarithmic,
                      int16_t logKind);
double clampValue(double v, double low, double high);
// The line with both y clamped into [low, high]; nothing when neither end
// lies in the range.
void clippedValueLine(double x1, double y1, double z1, double x2, double y2, double z2, double high, double low);
void clippedMarker(double x, double y, double z, double size, double high, double low);

// mode 3: whiskers to the extremes; mode 4: notches, whiskers to the inner
// fences, outside and far outside values.
void drawBoxPlots(ChartDef *chart, int16_t labelCount, int32_t rowStep, double labelWidth, double plotBottom,
                  double barWidth, double categoryOrigin, double gap, int16_t mode, double scale, int32_t first,
                  int32_t last);
void drawPointsWithMean(ChartDef *chart, int16_t labelCount, int32_t rowStep, double labelWidth, double plotBottom,
                        double barWidth, double categoryOrigin, double gap, double scale, int32_t first, int32_t last);
