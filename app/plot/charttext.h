#pragma once
// Chart texts: the chart font, measuring (on the layer's font metrics, which
// any thread may read, so the chart thread never touches a window's
// context), markup runs, number formatting and value labels. Numbers are
// printed in the C locale with bounded precisions.
#include <cstddef>
#include <cstdint>

#include "app/chart/chartdef.h"

constexpr int kChartNumberSize = 64;  // buffer of a formatted number
constexpr int16_t kChartMaxDecimals = 15;

struct ChartFont {
    int16_t face = 0;
    int16_t size = 10;
    int16_t angle = 0;
};
// The chart thread's current chart font (the drawing's text font while it draws).
extern ChartFont chartTextFont;

void setChartFont(ChartDef *chart, int16_t face, int16_t size, int16_t angle);
// Extent of a (marked-up) text in the chart font, rotated by its angle, in
// centimetres; any out argument may be null.
void chartTextMetrics(const ChartDef *chart, double *width, double *height, double *descent, const char *text);
void chartTextExtent(const ChartDef *chart, const char *text, double *width, double *height);
void chartTextExtentUnits(const ChartDef *chart, const char *text, int16_t *width, int16_t *height);

// Writes mark before every character of source; destination needs 2n + 1 bytes.
void markRun(char *destination, const char *source, char mark);
void superscriptRun(char *destination, const char *source);
void subscriptRun(char *destination, const char *source);
// Append a run of at most 127 source characters; text must have room.
void superscriptText(char *text, const char *source);
void subscriptText(char *text, const char *source);

// buffer holds kChartNumberSize bytes.
void formatValueExtent(const ChartDef *chart, double value, char *buffer, double *width, double *height,
                       int16_t decimals, int16_t decimalPoint, int16_t exponentForm);
void formatAxisValueExtent(const ChartDef *chart, double value, char *buffer, double *width, double *height,
                           int16_t decimals, const ChartAxis *axis);
void formatValueUnits(const ChartDef *chart, double value, char *buffer, int16_t *width, int16_t *height,
                      int16_t decimals, const ChartAxis *axis);
int16_t countDecimals(double value);

void drawValueLabel(double x, double y, double z, double low, double high, double value, int16_t angle,
                    int16_t placement, double room, int32_t index, const char *const *labels, ChartDef *chart);
