#pragma once
// The surface mesh chart: a matrix of heights (value columns of role 1, an
// optional X column of role 2 and an optional last row of Z positions)
// drawn as shaded quadrilaterals in a 3D box, strip by strip, far strips
// first; and the matrix chart dispatch in front of it and of the iso-line
// chart.
#include <cstdint>

#include "app/chart/chartdef.h"

// rows[0] holds the column roles, rows[1..n] the data, rows[n + 1] the Z
// positions when hasZRow; m the number of columns. 1 drawn, 0 refused
// after its alert.
int16_t drawSurfaceMesh(ChartDef *chart, const double *const *rows, int32_t n, int32_t m, const char *xTitle,
                        const char *yTitle, const char *zTitle, int16_t rescaleX, int16_t rescaleY,
                        int16_t noXColumn, int16_t hasZRow);

// The renderer of surface subkinds 1 to 4 and of iso-line charts: grids
// scattered X, Y, Z columns first, then draws the matrix. 1 drawn, 0 not.
int16_t drawMatrixChart(ChartDef *chart);

// Hands the chart thread the matrix chart renderer and the gridding's
// window messages.
void installMatrixRenderers();
