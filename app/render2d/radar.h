#pragma once
// The radar chart: every Y column is a spoke, every data row a closed
// polygon through its values on the spokes, on a value axis running outward
// from an inner ring; the outline variant draws the web under the polygons,
// the filled one fills them, largest mean first, under the web.
#include <cstdint>
#include <vector>

#include "app/chart/chartdef.h"

constexpr int32_t kRadarMaxSpokes = 1024;
constexpr int32_t kRadarMaxRows = 1024;
constexpr int32_t kRadarMinValues = 3;

// 1 drawn; 0 refused (its reason shown) or after a failed step.
int16_t drawRadarChart(ChartDef *chart);

// The value as a percentage of the largest absolute value of the column's
// valid values; 100 when that is 0.
void radarPercent(const ChartDef *chart, double *value, int32_t column);
// The spokes from the centre (cm) to the radius, one per Y column starting
// at firstAngle and turning by step (radians), each with its column name
// at 1.2 times the radius; rightEdge grows to the right edge of the names.
void drawRadarSpokes(double cx, double cy, double firstAngle, double step, double radius, double *rightEdge,
                     ChartDef *chart);
// The angle of spoke k (from 0) of n: the spokes turn counter-clockwise
// from firstAngle for a direction of +1 and clockwise for -1, as the
// chart's Clockwise switch says.
double radarSpokeAngle(double firstAngle, int16_t direction, int32_t k, int32_t n);
