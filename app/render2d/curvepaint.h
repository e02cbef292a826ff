#pragma once
// The curve painter: one Y column of an XY-type chart as one series, with
// its fill or steps, joining lines, vectors, fits, error bars, symbols and
// value labels, in that order.
#include <cstdint>

#include "app/chart/chartdef.h"
#include "app/render2d/xyseries.h"

// A series' work axes and plot area (centimetres: x low, x high, y low,
// y high) as the fits read them, and what the legend shows of it.
struct SeriesFrame {
    ChartAxis *x = nullptr, *y = nullptr;
    double clip[4] = {};
    bool join = true, symbols = true, steps = false;
};

// The style slot (1..32) of the series painted when the counter stands at
// `counter` among totalY series: series beyond the 32nd reuse slot 1 on.
int32_t seriesStyleSlot(int32_t totalY, int32_t counter);

// 1 painted (also without a valid point), 0 out of memory. z in centimetres;
// pass 0 normal, 1 and 2 the two curves of a band.
int16_t plotSeriesColumn(SeriesRecord *s, int32_t column, ChartDef *chart, ChartAxis *X, ChartAxis *Y,
                         const ChartAxis *Z, int16_t mode, double z, int16_t pass);
void drawErrorBars(ChartDef *chart, const ChartAxis *X, const ChartAxis *Y, const SeriesRecord &s, int32_t k,
                   int16_t z);
// A bar from (x, y) by dy within the box's y range, capped when its end lies inside.
void addErrorBarWithCap(int16_t x, int16_t y, int16_t z, int16_t h, int32_t dy, const SeriesRecord &s);
