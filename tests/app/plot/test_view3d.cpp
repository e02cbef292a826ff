// The renderers' copy of the 3D view: the matrix, the three projections and
// the one question it answers, which of two points lands further right.
#include <gtest/gtest.h>

#include <cmath>

#include "app/plot/plothelp.h"
#include "app/plot/scenepass.h"
#include "app/plot/view3d.h"

namespace {

ChartDef viewChart(int16_t a, int16_t b, int16_t c, int16_t mode, double w, double h, double d) {
    ChartDef chart;
    chart.viewAngles[0] = a;
    chart.viewAngles[1] = b;
    chart.viewAngles[2] = c;
    chart.projectionMode = mode;
    chart.viewpoint[0] = w;
    chart.viewpoint[1] = h;
    chart.viewpoint[2] = d;
    setupSceneView(&chart);
    setupView3d(&chart);
    return chart;
}

TEST(View3d, RightAngleEntriesAreExact) {
    for (int16_t a : {0, 90, 180, 270, -90}) {
        viewChart(a, a, a, 0, 10, 7, 20);
        for (int i = 0; i < 9; ++i) {
            const int16_t e = view3d.m[i];
            EXPECT_TRUE(e == 0 || e == 16384 || e == -16384) << "angle " << a << " entry " << i << " = " << e;
        }
    }
    viewChart(0, 0, 0, 0, 10, 7, 20);
    const int16_t identity[9] = {16384, 0, 0, 0, 16384, 0, 0, 0, 16384};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(view3d.m[i], identity[i]);
}

// The renderers order faces by the rotation the scene pass applies later:
// both must turn a point to the same place.
TEST(View3d, RotatesAsTheScenePass) {
    viewChart(30, -40, 15, 0, 10, 7, 20);
    for (int i = 0; i < 3; ++i) sceneView.angles[i] = view3d.angles[i];
    rotationMatrixOf(sceneView.angles, sceneView.m);
    const int16_t pts[][3] = {{600, 0, 0}, {0, 1200, -300}, {-3000, 450, 6000}, {7, -9, 11}};
    for (const auto &p : pts) {
        int16_t x = p[0], y = p[1], z = p[2];
        rotatePoint3d(view3d, x, y, z);
        ScenePoint q{p[0], p[1], p[2], 0};
        rotatePoint(&q);
        EXPECT_EQ(x, q.x);
        EXPECT_EQ(y, q.y);
        EXPECT_EQ(z, q.z);
    }
}

TEST(View3d, RotationRoundsTowardMinusInfinity) {
    viewChart(0, 0, 45, 0, 10, 7, 20);
    // cos 45 * 16384 = 11585.2 -> 11585; 1 * 11585 >> 14 is 0, -1 gives -1.
    int16_t x = 1, y = 0, z = 0;
    rotatePoint3d(view3d, x, y, z);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    x = -1, y = 0, z = 0;
    rotatePoint3d(view3d, x, y, z);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -1);
}

TEST(View3d, ProjectionModes) {
    struct Case {
        int16_t mode;
        double w, h, d;
        int16_t x, y, z, wantX, wantY;
    } cases[] = {
        {0, 10, 10, 10, 100, 200, 300, 100, 200},    // no projection
        {3, 10, 10, 10, 100, 200, 300, -200, -100},  // full depth: shifted by -z
        {2, 10, 10, 10, 100, 200, 300, -50, 50},     // half depth
        {3, 10, 5, 20, 100, 200, 300, -50, 125},     // shifts W/D and H/D
        // perspective: W + (x - W) D / (D - z), with W 6000, H 3000, D 12000
        {1, 10, 5, 20, 0, 0, 6000, -6000, -3000},
        {1, 10, 5, 20, 6000, 3000, 6000, 6000, 3000},  // the vanishing point stays
    };
    for (const Case &c : cases) {
        viewChart(0, 0, 0, c.mode, c.w, c.h, c.d);
        int16_t x = c.x, y = c.y;
        projectRotatedPoint(view3d, x, y, c.z);
        EXPECT_EQ(x, c.wantX) << "mode " << c.mode;
        EXPECT_EQ(y, c.wantY) << "mode " << c.mode;
    }
}

TEST(View3d, PerspectiveAtTheEyeDistanceDoesNotDivideByZero) {
    viewChart(0, 0, 0, 1, 1, 1, 1);  // D = 600
    int16_t x = 600, y = 600;
    projectRotatedPoint(view3d, x, y, 600);  // (D x - z W) = 0 over 0.0001
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST(View3d, WhichPointLandsFurtherRight) {
    ChartDef chart = viewChart(0, 0, 0, 0, 10, 7, 20);
    EXPECT_EQ(projectPoint3d(&chart, 1, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(projectPoint3d(&chart, 0, 0, 0, 1, 0, 0), 0);
    // the same x in both orders
    EXPECT_EQ(projectPoint3d(&chart, 1, 0, 0, 1, 5, -3), 0);
    EXPECT_EQ(projectPoint3d(&chart, 1, 5, -3, 1, 0, 0), 0);
    // a horizontal chart compares y instead
    chart.kindOption = 1;
    EXPECT_EQ(projectPoint3d(&chart, 0, 1, 0, 5, 0, 0), 1);
    EXPECT_EQ(projectPoint3d(&chart, 5, 0, 0, 0, 1, 0), 0);
    chart.kindOption = 0;
    // full oblique depth: a point moved back along the depth axis runs right
    chart = viewChart(0, 0, 0, 3, 10, 7, 20);
    EXPECT_EQ(projectPoint3d(&chart, 1, 0, -1, 1, 0, 0), 1);
    EXPECT_EQ(projectPoint3d(&chart, 1, 0, 0, 1, 0, -1), 0);
}

// In perspective the depth direction turns at the vanishing point: left of
// it a point further back lands further right, right of it further left.
TEST(View3d, PerspectiveAnswerFlipsAtTheVanishingPoint) {
    ChartDef chart = viewChart(0, 0, 0, 1, 10, 7, 20);
    EXPECT_EQ(projectPoint3d(&chart, 2, 0, -1, 2, 0, 0), 1);
    EXPECT_EQ(projectPoint3d(&chart, 18, 0, -1, 18, 0, 0), 0);
}

TEST(View3d, FarPointsAreClampedAndFlagged) {
    ChartDef chart = viewChart(0, 0, 0, 0, 10, 7, 20);
    chartCoordOverflow = 0;
    EXPECT_EQ(projectPoint3d(&chart, 54.0, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(chartCoordOverflow, 0);
    // 60 cm and 80 cm both clamp to 32700 plot units: the same place
    EXPECT_EQ(projectPoint3d(&chart, 80.0, 0, 0, 60.0, 0, 0), 0);
    EXPECT_EQ(chartCoordOverflow, 1);
    chartCoordOverflow = 0;
}

}  // namespace
