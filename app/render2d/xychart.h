#pragma once
// The XY chart driver: line, scatter, step, band, vector and 3D-line charts
// of X and Y columns on the X axes and the left and right Y axes, with
// symbols, joining lines, fills, error bars and a legend.
#include <cstdint>
#include <vector>

#include "app/chart/chartdef.h"

// 1 drawn; 0 refused, or after a range that could not be scaled (its
// message shown). Mode 1 draws step curves.
int16_t drawXyChart(ChartDef *chart, int16_t mode);

// The data columns of the four axis sets, left to right: X and Y on the X
// and left Y axes, second X and right Y on the others.
struct XyColumns {
    std::vector<int32_t> xs, ys, x2s, y2s;
    int32_t nXL = 0, nXR = 0, nYL = 0, nYR = 0;
    int32_t nX() const { return nXL + nXR; }
    int32_t nY() const { return nYL + nYR; }
};
XyColumns xyColumnsOf(const ChartDef *chart);

// The plot frame in centimetres: its lower left corner, width and height,
// and in 3D the depth of the series behind the front.
struct XyFrame {
    double x0 = 0.0, y0 = 0.0, xl = 0.0, yl = 0.0, depth = 0.0;
    bool is3d = false;
};
// Places the used axes around one frame: the X axis below, the left Y axis
// at its start, the right Y axis at its end and the second X axis along the
// top, each with its grid end on the far side.
XyFrame placeXyFrame(ChartDef *chart, const XyColumns &columns, bool is3d, double depth);
// Draws the framed axes with their pick entries (and a 3D chart's floor);
// without X columns the X axis is a line of row-label categories.
void drawXyFrame(ChartDef *chart, const XyColumns &columns, const XyFrame &frame);

// A 3D box's upright axis on its wall: kWallBack along the depth at the
// left end, kWallSide across the back (with its title, whether or not it
// has a copy).
void drawWallAxis3d(ChartDef *chart, ChartAxis *axis, int16_t id, int16_t wall);
// Its copy on the other wall, standing at (x, z) with both side flags side:
// wall and grid without ticks, labels or title, where the axis has a copy
// (farSideCopy). On the back wall the copy carries the axis's reference
// lines (along the depth they would have no length), and an axis without a
// copy gets them there alone.
void drawWallAxisCopy3d(ChartDef *chart, ChartAxis *axis, int16_t id, int16_t wall, double x, double z, int16_t side);

// The X column that pairs with the i-th Y column (1-based from the left) of
// nY, given nX X columns in order: one X column serves all, otherwise the
// i-th from the right pairs with the i-th from the right; 0 without X columns.
int32_t pairedXColumn(const int32_t *xColumns, int32_t nX, int32_t i, int32_t nY);
// The depth between the series of a 3D-line chart of nY series.
double lineDepthStep(int32_t nY);
