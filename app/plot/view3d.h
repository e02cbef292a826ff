#pragma once
// The renderers' own copy of the chart's 3D view, built with the formulas of
// the scene pass, so that a renderer of solid bodies can tell before the
// scene is projected where a point will land and emit far faces first.
// Points are signed 16-bit plot units; the rotation is 14-bit fixed point.
#include <cstdint>

#include "app/chart/chartdef.h"

struct View3d {
    double angles[3] = {};        // radians, in the chart's stored order
    int16_t projection = 0;       // 1 perspective, 2 oblique half depth, 3 oblique full depth
    int16_t m[9] = {16384, 0, 0, 0, 16384, 0, 0, 0, 16384};  // column by column: images of x, y, z
    double width = 0.0, height = 0.0, depth = 0.0;            // plot units
    double fullShiftX = 0.0, fullShiftY = 0.0, halfShiftX = 0.0, halfShiftY = 0.0;
};
// Only the chart thread uses it; it holds the view of the chart drawn last.
extern View3d view3d;

// The nine entries, times 16384 and rounded, of the rotation that turns a
// point about y by angles[1], then about x by angles[0], then about z by
// angles[2]. The scene pass rotates with the same matrix.
void rotationMatrixOf(const double angles[3], int16_t m[9]);

void setupView3d(const ChartDef *chart);
void buildRotationMatrix(View3d *view);
void rotatePoint3d(const View3d &view, int16_t &x, int16_t &y, int16_t &z);
void projectRotatedPoint(const View3d &view, int16_t &x, int16_t &y, int16_t z);
// 1 when the first point (centimetres) lands further right on the page than
// the second -- further up for a horizontally oriented chart -- else 0.
int16_t projectPoint3d(const ChartDef *chart, double x1, double y1, double z1, double x2, double y2, double z2);
