// What a polar chart draws of its series beside the curve: needles from the
// centre to each point, and the angle axis laid out again for a new unit.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/chart/chartdef.h"
#include "app/plot/chartids.h"
#include "app/plot/chartscene.h"
#include "app/plot/plothelp.h"
#include "app/plot/polaraxes.h"
#include "app/plot/scenepass.h"
#include "app/plot/scenewrite.h"
#include "app/render2d/xychart.h"
#include "tests/support/scene_fixture.h"

namespace {

class PolarSeries : public testsupport::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        chart.kind = kKindPolar;
        chart.subkind = kPolarLines;
        chart.xyVariant = 1;
        chart.angleUnit = 1;
    }
    void fill(const std::vector<double> &angle, const std::vector<double> &radius) {
        ASSERT_TRUE(chart.data.allocate(static_cast<int32_t>(angle.size()), 2));
        chart.data.rows[0][1] = kRoleX;
        chart.data.rows[0][2] = kRoleY;
        chart.data.columnNames[1] = "Angle";
        chart.data.columnNames[2] = "Radius";
        for (size_t r = 0; r < angle.size(); ++r) {
            chart.data.rows[r + 1][1] = angle[r];
            chart.data.rows[r + 1][2] = radius[r];
        }
    }
};

// Every point gets a needle from the centre, an arrow up to it; the points
// are not joined.
TEST_F(PolarSeries, NeedlesRunFromTheCentreToEveryPoint) {
    fill({0, 90, 180, 270}, {1, 2, 3, 4});
    chart.subkind = kPolarNeedles;
    ASSERT_EQ(drawXyChart(&chart, 0), 1);
    const ChartAxis &ax = chart.axis(kAxisX), &ay = chart.axis(kAxisY);
    // The centre stands a radius right of and above the frame's corner.
    const int16_t cx = toPlotUnits(ax.placement[0] + ay.length), cy = toPlotUnits(ax.placement[1] + ay.length);
    std::vector<const ScenePrimitive *> needles;
    int polylines = 0;
    for (const ScenePrimitive &p : chartScene.list) {
        if (p.elementId != seriesElementId(1, 0)) continue;
        if (p.kind == kPrimLine) needles.push_back(&p);
        if (p.kind == kPrimPoly) ++polylines;
    }
    EXPECT_EQ(polylines, 0);
    ASSERT_EQ(needles.size(), 4u);
    const double perUnit = ay.length / (ay.maximum - ay.minimum) * kPlotUnitsPerCm;
    for (size_t i = 0; i < needles.size(); ++i) {
        const ScenePoint &tip = needles[i]->points[1], &centre = needles[i]->points[0];
        EXPECT_EQ(centre.x, cx) << i;
        EXPECT_EQ(centre.y, cy) << i;
        EXPECT_NEAR(std::hypot(tip.x - cx, tip.y - cy), (i + 1.0 - ay.minimum) * perUnit, 2.0) << i;
        EXPECT_EQ(needles[i]->flags, 1) << "an arrow " << i;
    }
}

// Degrees first, then the same chart in radians: the spokes and their pi
// labels are laid out for the new unit instead of keeping the old steps.
TEST_F(PolarSeries, ANewAngleUnitLaysTheSpokesOutAgain) {
    fill({0, 90, 180, 270}, {1, 2, 3, 4});
    ASSERT_EQ(drawXyChart(&chart, 0), 1);
    ChartAxis &ax = chart.axis(kAxisX);
    EXPECT_EQ(ax.polarWords[kPolarPiLabels], 0);
    EXPECT_EQ(ax.subdivisions, 8);
    for (int32_t r = 1; r <= 4; ++r) chart.data.rows[r][1] *= 3.141592653589793 / 180;
    chart.angleUnit = 3;
    chart.dataReplaced = 1;
    reset();
    ASSERT_EQ(drawXyChart(&chart, 0), 1);
    EXPECT_EQ(ax.polarWords[kPolarPiLabels], 1);
    EXPECT_EQ(ax.subdivisions, 4);
    EXPECT_EQ(ax.polarWords[kPolarUnit], 3);
    bool pi = false;
    for (const ScenePrimitive &p : chartScene.list)
        if (p.kind == kPrimText && p.text.find("Pi") != std::string::npos) pi = true;
    EXPECT_TRUE(pi) << "the angle labels are multiples of pi";
}

}  // namespace
