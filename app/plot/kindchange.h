#pragma once
// What a change of chart kind invalidates: axes to lay out anew, tick
// lengths, 3D view values, value labels and the polar mode of the axes; and
// the setters that keep the chart's 3D view and the scene's copies in step.
#include <cstdint>

#include "app/chart/chartdef.h"

enum : uint8_t {
    kUsageBox3d = 1 << 0,
    kUsageOrderX = 1 << 1,
    kUsageOrderY = 1 << 2,
    kUsageOrderZ = 1 << 3,
    kUsageRescaleOnEntry = 1 << 4,
    kUsageLayoutGroup = 1 << 5,
    kUsageSpecialFrame = 1 << 6,
    kUsageSecondX = 1 << 7,
};
enum : uint8_t { kUsageCartesian = 1 << 0, kUsagePlainAxes = 1 << 1 };

void axisUsageBits(int16_t kind, int16_t subkind, uint8_t out[2]);
// 0 when the chart has no data columns (nothing changed, outputs unwritten).
int16_t checkChartKindChange(ChartDef *chart, int16_t *rescale, int16_t *relayout);
void setViewAngles(ChartDef *chart, double a, double b, double c);
void setViewpoint(ChartDef *chart, double a, double b, double c);
// The corners of a 3D column's cross-section in plot units, polygonSides + 1
// points each, the last a copy of the first; inner only when columnShape is 2.
void columnSectionPoints(const ChartDef *chart, int16_t (*outer)[2], int16_t (*inner)[2], double width, double depth);
