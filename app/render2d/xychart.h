#pragma once
// The XY chart driver: line, scatter, step, band, vector and 3D-line charts
// of X and Y columns on the X axes and the left and right Y axes, with
// symbols, joining lines, fills, error bars and a legend.
#include <cstdint>

#include "app/chart/chartdef.h"

// 1 drawn; 0 refused, or after a range that could not be scaled (its
// message shown). Mode 1 draws step curves.
int16_t drawXyChart(ChartDef *chart, int16_t mode);

// The X column that pairs with the i-th Y column (1-based from the left) of
// nY, given nX X columns in order: one X column serves all, otherwise the
// i-th from the right pairs with the i-th from the right; 0 without X columns.
int32_t pairedXColumn(const int32_t *xColumns, int32_t nX, int32_t i, int32_t nY);
// The depth between the series of a 3D-line chart of nY series.
double lineDepthStep(int32_t nY);
