#pragma once
// The polar frame: spokes with tick marks and angle labels around the
// circle, the radius axis drawn from the centre, and the closing circle.
// Shared by every chart with a polar layout (XY polar charts, iso-line
// charts in polar form, rose diagrams).
//
// The angle axis's polar words: [0] pi labels (radians), [1] zero angle in
// tenths of a degree counter-clockwise from east, [2] sense (+1 or -1),
// [3] angle unit (1 degrees, 3 radians, 4 grads).
#include <cstdint>

#include "app/chart/chartdef.h"

enum : int16_t { kPolarPiLabels = 0, kPolarZeroAngle = 1, kPolarSense = 2, kPolarUnit = 3 };
constexpr int16_t kAngleDegrees = 1, kAngleRadians = 3, kAngleGrads = 4;

// The radius axis's origin is the centre and its length the radius (cm).
void drawPolarAxes(ChartAxis *radius, int32_t radiusPick, ChartAxis *angle, int32_t anglePick, ChartDef *chart);
int16_t drawPolarAngleAxis(ChartAxis *radius, ChartAxis *angle, int32_t anglePick, ChartDef *chart);
// Draws nothing when the chart has no angle unit.
int16_t drawPolarRadiusAxis(ChartAxis *radius, int32_t radiusPick, ChartDef *chart);
// The spokes, ticks and labels around a circle of radius R plot units.
void drawPolarSpokes(ChartDef *chart, const ChartAxis *angle, int32_t pickId, int16_t R);
// The angle label of a spoke value in degrees from the zero angle.
void polarAngleLabel(const ChartDef *chart, const ChartAxis *angle, double degrees, char *buffer);
