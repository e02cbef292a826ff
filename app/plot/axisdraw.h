#pragma once
// Axes recorded into the chart scene: axis line, ticks, grid, labels,
// reference lines, the far-side copy and the axis title; logarithmic axes
// walk their decades. Wall -1000 is a plain 2D axis, 0 the back and 90 the
// side wall of a 3D box.
#include <cstdint>

#include "app/chart/chartdef.h"

constexpr int16_t kWallPlain = -1000;
constexpr int16_t kWallBack = 0;
constexpr int16_t kWallSide = 90;
// More major ticks than this along one axis come from a corrupt step.
constexpr int32_t kAxisMaxTicks = 5000;

void drawAxis(int16_t wall, ChartAxis *axis, int16_t id, ChartDef *chart, int16_t threeD);
void drawAxisIfShown(int16_t wall, ChartAxis *axis, int16_t id, ChartDef *chart, int16_t threeD);
// Positions, gaps and widths in centimetres.
void drawAxisTitle(int16_t wall, ChartAxis *axis, double gap, double labelWidth, double x, double y, double length,
                   ChartDef *chart, int16_t threeD);
void drawXAxisTitle(int16_t wall, ChartAxis *axis, double offset, double x, double y, double length, ChartDef *chart,
                    int16_t threeD);
// 0 when the value is missing or, on a logarithmic axis, not positive.
int16_t valueToAxisPos(const ChartAxis *axis, double scale, double value, double origin, double *position);
void drawAxisBand(ChartDef *chart, int32_t element);
