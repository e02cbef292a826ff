#pragma once
// The curve painter: one Y column as a series of points mapped onto the
// work axes, joined by lines or steps, with symbols.
#include <cstdint>
#include <string>
#include <vector>

#include "app/chart/chartdef.h"

struct SeriesFrame {
    ChartAxis *x = nullptr, *y = nullptr;
    double clip[4] = {};  // x low, x high, y low, y high in centimetres
    bool join = true, symbols = true, steps = false;
};

// The axis position (cm) of a value, or false when it cannot be shown.
bool mapToAxis(const ChartAxis *axis, double value, double origin, double *position);
// xColumn 0 places the points at their row numbers. 0 when memory ran short.
int16_t plotSeriesColumn(ChartDef *chart, const SeriesFrame &frame, int32_t xColumn, int32_t yColumn, int32_t series,
                         int32_t element);
