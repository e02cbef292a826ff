#pragma once
// The depth column chart: every Y column is a row of 3D columns of its own,
// the rows set one behind the other along the depth axis, painted from the
// back to the front.
#include <cstdint>

#include "app/chart/chartdef.h"

// 1 drawn; 0 refused (its reason shown). fromBase 0: the columns stand on
// the floor.
int16_t drawColumnDepthChart(int16_t fromBase, ChartDef *chart);

// One series' row of columns at depth z, walked from firstRow to lastRow by
// rowStep from x; with the order test it stops at the first column whose far
// end lands nearer, and answers that row, else kDepthPassThrough.
constexpr int32_t kDepthPassThrough = -32000;
struct DepthSeries {
    int16_t side = 1;  // 1 the Y axis, 2 the second Y axis
    int32_t column = 0, series = 0;
    double axisMinimum = 0.0, axisEnd = 0.0, base = 0.0, scale = 0.0;
    int16_t logarithmic = 0, logKind = 0;
    int16_t xStep = 1;  // -1 walks from the far end toward the axis start
};
int32_t drawDepthSeries(ChartDef *chart, const DepthSeries &s, int16_t labelAngle, double barWidth, double gap,
                        double z, double depth, double x, const int16_t (*sectionA)[2], const int16_t (*sectionB)[2],
                        double halfFloorWidth, int32_t firstRow, int32_t lastRow, bool orderTest, int32_t rowStep);
