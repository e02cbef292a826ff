#pragma once
// Plot helpers: centimetres to plot units, values onto axes, queries over the
// data matrix by column role, tick positions and small geometry.
#include <cstdint>

#include "app/chart/chartdef.h"
#include "resources/zelk_ids.h"

constexpr int16_t kPlotLimit = 32700;
constexpr int32_t kPlotUnitsPerCm = 600;

// Raised by conversions beyond +-32700 plot units and by allocation
// failures of the scene; reported once at the end of a drawing.
extern int16_t chartCoordOverflow;
extern int16_t chartOutOfMemory;

int16_t toPlotUnits(double centimetres);

double logOfKind(int16_t kind, double x);
// A value in its axis's own scale: its logarithm on a logarithmic axis.
double axisScaled(const ChartAxis &axis, double v);
// How far a value lies from the axis's lower end, in the axis's own scale.
double axisOffset(const ChartAxis &axis, double v);
// The axis's range in its own scale.
double axisSpan(const ChartAxis &axis);
// The axis's scale: centimetres per data unit, per log unit on a log axis;
// 0 for a range of no width or of none a logarithm can take.
double axisScaleOf(const ChartAxis *axis);
double valueToYAxis(double scale, int32_t line, int32_t column, const ChartDef *chart);
double valueToXAxis(double scale, int32_t line, int32_t column, const ChartDef *chart);

int32_t findColumnOfType(const ChartDef *chart, int16_t role);
inline int32_t findYColumn(const ChartDef *c) { return findColumnOfType(c, kRoleY); }
inline int32_t findY2Column(const ChartDef *c) { return findColumnOfType(c, kRoleY2); }
inline int32_t findXColumn(const ChartDef *c) { return findColumnOfType(c, kRoleX); }
inline int32_t findX2Column(const ChartDef *c) { return findColumnOfType(c, kRoleX2); }
inline int32_t findZColumn(const ChartDef *c) { return findColumnOfType(c, kRoleZ); }
inline int32_t findDevColumn(const ChartDef *c) { return findColumnOfType(c, kRoleDev); }
inline int32_t findDevPlusColumn(const ChartDef *c) { return findColumnOfType(c, kRoleDevPlus); }
inline int32_t findDevMinusColumn(const ChartDef *c) { return findColumnOfType(c, kRoleDevMinus); }
int32_t countValidValues(int32_t column, const ChartDef *chart);
int16_t columnMinMax(int16_t role, int32_t column, const ChartDef *chart, double *minimum, double *maximum);
double columnMean(const ChartDef *chart, int32_t column);

// 1, or 0 with chartOutOfMemory set.
int16_t setTickPos(ChartAxis *axis, int32_t index, double value);
double getTickPos(const ChartAxis *axis, int32_t index);
void clearTickPos(ChartAxis *axis);

void flagIfNull(const char *text, ChartAxis *axis);
void msgTooFewData();
double vectorAngle(double y, double x);
int16_t isBetween(double x, double a, double b);
int16_t isBetweenInt(int32_t x, int32_t a, int32_t b);
int16_t isOrdered(int16_t flag, double a, double b);
int16_t circleLineIntersect(int16_t cx, int16_t cy, int16_t r, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                            int16_t *x, int16_t *y);
