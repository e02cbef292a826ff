#pragma once
// Charts whose categories hold one column each: stacked bars (one column
// per data row, one segment per Y column, flat or as 3D prisms) and the box
// charts (one box or point group per data column). Lays out the category
// axis, scales and draws the value axis, the floor, category labels and the
// legend; a horizontal chart is drawn upright and turned.
#include <cstdint>

#include "app/chart/chartdef.h"

// mode 0 flat stacked, 2 3D stacked, 3 box plots, 4 notched box plots; flag
// set: single values with mean and deviation (mode 3). 1 drawn, 0 refused
// (its reason shown).
int16_t drawColumnStatsChart(ChartDef *chart, int16_t mode, int16_t flag);

// The Y axis moved right by shift and back to depth -depth, ticks and labels
// on the far side: full draws it as the chart's axis, else only its
// opposite copy. Its place and sides are put back afterwards.
void drawValueAxisAt(ChartDef *chart, double depth, double shift, int16_t full, int16_t threeD);
