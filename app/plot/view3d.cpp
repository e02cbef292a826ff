/*
 * Turns a chart's angles and viewpoint into one shared rotation and projection, then runs 16-bit
 * points through both so that two of them can be compared by where they land on the page.
 * setupView3d fills view3d and has to run before projectPoint3d, which reads it. It takes the
 * oblique shifts from sceneView, so that must already describe the current chart. A point is
 * rotated first and then projected with its rotated z.
 */
#include "app/plot/view3d.h"

#include <cmath>

#include "app/plot/chartfpe.h"
#include "app/plot/plothelp.h"
#include "app/plot/scenepass.h"
#include "layer/core/vyrmem.h"

View3d view3d;

void rotationMatrixOf(const double angles[3], int16_t m[9]) {
    const double s1 = std::sin(angles[0]), s2 = std::sin(angles[1]), s3 = std::sin(angles[2]);
    const double c1 = std::cos(angles[0]), c2 = std::cos(angles[1]), c3 = std::cos(angles[2]);
    const double r[9] = {c2 * c3 - s1 * s2 * s3, s1 * s2 * c3 + c2 * s3, -s2 * c1,
                         -c1 * s3,               c1 * c3,                s1,
                         s1 * c2 * s3 + s2 * c3, s2 * s3 - s1 * c2 * c3, c1 * c2};
    // An entry of 1 becomes 16384, which fits 16 bits; the shift by 14 in rotatePoint3d divides
    // the factor out again.
    for (int i = 0; i < 9; ++i) m[i] = static_cast<int16_t>(vyrRound(chartFinite(r[i]) * 16384));
}

void buildRotationMatrix(View3d *view) { rotationMatrixOf(view->angles, view->m); }

void setupView3d(const ChartDef *chart) {
    View3d &v = view3d;
    v.width = chart->viewpoint[0] * 600;
    v.height = chart->viewpoint[1] * 600;
    v.depth = chart->viewpoint[2] * 600;
    for (int i = 0; i < 3; ++i) v.angles[i] = vyrDegToRad(chart->viewAngles[i]);
    v.projection = chart->projectionMode;
    // The oblique shifts follow the box the scene pass projects with.
    const double d = sceneView.distance;
    v.fullShiftX = d != 0.0 ? sceneView.eyeX / d : 0.0;
    v.fullShiftY = d != 0.0 ? sceneView.eyeY / d : 0.0;
    v.halfShiftX = v.fullShiftX / 2.0;
    v.halfShiftY = v.fullShiftY / 2.0;
    buildRotationMatrix(&v);
}

void rotatePoint3d(const View3d &view, int16_t &x, int16_t &y, int16_t &z) {
    const int16_t *m = view.m;
    // Copies are needed because x, y and z are overwritten below. Each product stays within 2^29,
    // so a sum of three fits 32 bits.
    const int32_t X = x, Y = y, Z = z;
    const int32_t sx = m[0] * X + m[3] * Y + m[6] * Z;
    const int32_t sy = m[1] * X + m[4] * Y + m[7] * Z;
    const int32_t sz = m[2] * X + m[5] * Y + m[8] * Z;
    x = static_cast<int16_t>(sx >> 14);
    y = static_cast<int16_t>(sy >> 14);
    z = static_cast<int16_t>(sz >> 14);
}

namespace {
// Toward zero, kept in 16 bits; the value is already in range for every
// point of a plot.
int16_t truncated(double v) {
    v = chartFinite(v);
    if (v > 32767.0) v = 32767.0;
    if (v < -32768.0) v = -32768.0;
    return static_cast<int16_t>(std::trunc(v));
}
}  // namespace

void projectRotatedPoint(const View3d &view, int16_t &x, int16_t &y, int16_t z) {
    switch (view.projection) {
        case 2:
            x = static_cast<int16_t>(x - truncated(z * view.halfShiftX));
            y = static_cast<int16_t>(y - truncated(z * view.halfShiftY));
            break;
        case 3:
            x = static_cast<int16_t>(x - truncated(z * view.fullShiftX));
            y = static_cast<int16_t>(y - truncated(z * view.fullShiftY));
            break;
        case 1: {
            // The eye is at (width, height, depth), and points are carried along their line to it
            // onto the plane z = 0. With depth 12000, width 6000 and z -12000, x 600 becomes 3300,
            // halfway to 6000.
            double d = view.depth - z;
            // At or behind the eye the divisor would be zero or negative; the tiny one gives a
            // huge quotient, which truncated clamps.
            if (d <= 0.0) d = 0.0001;
            x = truncated((view.depth * x - z * view.width) / d);
            y = truncated((view.depth * y - z * view.height) / d);
            break;
        }
        default: break;
    }
}

int16_t projectPoint3d(const ChartDef *chart, double x1, double y1, double z1, double x2, double y2, double z2) {
    auto place = [](double x, double y, double z, int16_t &px, int16_t &py) {
        px = toPlotUnits(x);
        py = toPlotUnits(y);
        int16_t pz = toPlotUnits(z);
        rotatePoint3d(view3d, px, py, pz);
        projectRotatedPoint(view3d, px, py, pz);
    };
    int16_t ax, ay, bx, by;
    place(x1, y1, z1, ax, ay);
    place(x2, y2, z2, bx, by);
    if (chart->kindOption) return ay > by ? 1 : 0;
    return ax > bx ? 1 : 0;
}
