#pragma once
// Axis scaling: a round tick step from the range, the axis length and the
// label lettering, and the range widened to whole multiples of it; the data
// of logarithmic axes checked for values a logarithm cannot take.
#include <cstdint>

#include "app/chart/chartdef.h"

constexpr double kAxisTinyRange = 1e-300;
constexpr double kAxisExponentThreshold = 1e11;

inline bool axisIsVertical(const ChartAxis *axis) { return axis->scaleMode >= 4 && axis->scaleMode <= 19; }

void calcTickStep(ChartDef *chart, ChartAxis *axis);
void autoScaleAxis(ChartDef *chart, ChartAxis *axis);
void orderAxisRange(ChartAxis *axis);
// Both always answer 1.
int16_t dropNonPositive(ChartDef *chart, int32_t column);
int16_t checkLogAxisData(ChartDef *chart, int16_t role);
// One alert for the values a drawing could not show on its logarithmic
// axes (their count, the first one's worksheet column and line), once for
// the data kept: later drawings of the same data say nothing.
void reportHiddenLogValues(const ChartData &drawn, ChartData *kept);
// The axis a data column role is drawn against (roles 1 to 12), else null.
ChartAxis *axisOfRole(ChartDef *chart, int16_t role);
// The nice mantissa (20, 25, 50 or 100) for r in (10, 100].
int16_t niceMantissa(double r);
// q lies on a whole number, with a tolerance relative to its size.
bool isWholeQuotient(double q);

// The text of a linear tick label: decimals in fixed or exponent form,
// normalised in the axis's number style. buffer holds kChartNumberSize bytes.
void axisTickLabelText(const ChartAxis *axis, double value, int16_t decimals, char *buffer);
// A logarithmic axis's label: in exponent form the text (base and a marked
// exponent, a multiplier for minor labels); in plain form an empty text and
// the decimals the value needs, also kept in scaleCount.
void logLabelText(ChartAxis *axis, double value, double minorValue, const char *baseText, char *text,
                  int16_t *decimals, int16_t minor);
