#pragma once
// The bubble chart: one circle per data row at its X and Y values, its
// diameter (or its area) growing with the row's Z value, with row labels at
// the bubbles or in a legend and a legend naming the size column. The first
// drawing lets the axes cross at the means of the data.
#include <cstdint>

#include "app/chart/chartdef.h"

// 1 drawn; 0 refused (its reason shown).
int16_t drawBubbleChart(ChartDef *chart);

// The diameter in centimetres of a bubble of size s for sizes from zMin,
// by area or by diameter, at sizeScale centimetres per unit of the span.
double bubbleDiameter(double s, double zMin, bool byArea, double sizeScale);
