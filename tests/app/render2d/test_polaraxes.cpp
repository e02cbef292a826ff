// The polar frame: spokes, ticks and angle labels around the circle, the
// radius axis from the centre, and polar charts drawn through the XY driver.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/app/chart/chartwin_fixture.h"
#include "tests/support/scene_fixture.h"
#include "app/chart/chartstyle.h"
#include "app/plot/chartids.h"
#include "app/plot/chartscene.h"
#include "app/plot/plothelp.h"
#include "app/plot/polaraxes.h"
#include "app/plot/scenepass.h"
#include "app/plot/scenewrite.h"

namespace {

// Each test changes the fixture's angle axis, calls a drawing function and reads back the
// primitives it left in the global chart scene. The helpers sort those primitives by geometry: a
// line starting at the centre is a spoke, other lines count as ticks, and text is found by its
// direction from the centre. A table of cases covers units, zero angle and sense; the later tests
// check label placement, the wording of multiples of pi, and the radius axis with the closing
// circle.
constexpr double kPi = 3.141592653589793;

class PolarGrid : public testsupport::SceneTest {
protected:
    // The base set-up must run first, because the angle axis is copied from the chart it prepares.
    void SetUp() override {
        SceneTest::SetUp();
        // A circle of radius 5 cm about (8, 8) cm.
        angle = chart.axis(kAxisX);
        angle.placement[0] = angle.placement[1] = 8.0;
        angle.tickStep = 45.0;
        angle.tickLength = 0.2;
        angle.labelDistance = 0.4;
        angle.labelSide = 1;
        angle.gridLines = 1;
        angle.lineStyleA = {6, 1, {}};
        angle.lineStyleB = {1, 2, {}};
        // The zero direction is held in tenths of a degree, counted counter-clockwise from the
        // right: 900 puts the zero spoke at the top. A sense of 1 runs counter-clockwise, -1
        // clockwise.
        angle.polarWords[kPolarZeroAngle] = 0;
        angle.polarWords[kPolarSense] = 1;
        angle.polarWords[kPolarUnit] = kAngleDegrees;
        angle.subdivisions = 0;
        // This holds the number of decimals in the labels, as in "3.14" for 2.
        angle.scaleCount = 0;
        angle.decimalPoint = 1;  // a point, not the comma; whole decimals are dropped
        sceneSetTextFont(&chart, chart.chartFont, 10, 0);
    }
    // Serves for x and y alike, since both placements are 8 cm; moving the centre off the diagonal
    // would break every helper below.
    int16_t cx() const { return toPlotUnits(8.0); }
    // Lines running into the centre: the spokes, by their direction in degrees.
    std::vector<double> spokeAngles() const {
        // atan2 answers within -180 to 180, so a spoke at 225 degrees is listed as -135. Scene
        // order is kept, which lets the caller check the drawing order too.
        std::vector<double> v;
        for (const ScenePrimitive &p : chartScene.list)
            if (p.kind == kPrimLine && p.points[0].x == cx() && p.points[0].y == cx())
                v.push_back(std::atan2(p.points[1].y - cx(), p.points[1].x - cx()) * 180.0 / kPi);
        return v;
    }
    int countTicks() const {
        int n = 0;
        // Major and minor ticks are counted together, as is any other line that does not start
        // exactly at the centre.
        for (const ScenePrimitive &p : chartScene.list)
            n += p.kind == kPrimLine && !(p.points[0].x == cx() && p.points[0].y == cx());
        return n;
    }
    // The pointers lead into the scene's own list, so use them before the scene is reset or drawn
    // to again.
    std::vector<const ScenePrimitive *> labels() const {
        std::vector<const ScenePrimitive *> v;
        for (const ScenePrimitive &p : chartScene.list)
            if (p.kind == kPrimText) v.push_back(&p);
        return v;
    }
    // The label nearest to a direction (degrees) seen from the centre.
    std::string labelToward(double degrees) const {
        const ScenePrimitive *best = nullptr;
        double bestD = 1e9;
        for (const ScenePrimitive *p : labels()) {
            // Corners 0 and 2 are opposite, so their mean is the middle of the text box.
            const double mx = (p->points[0].x + p->points[2].x) / 2.0 - cx();
            const double my = (p->points[0].y + p->points[2].y) / 2.0 - cx();
            // The remainder wraps the difference, so that a label at -179 is 2 degrees from 180
            // and not 359.
            double d = std::fabs(std::remainder(std::atan2(my, mx) * 180.0 / kPi - degrees, 360.0));
            if (d < bestD) bestD = d, best = p;
        }
        return best ? std::string(best->text) : "";
    }
    // A copy of the chart's X axis: changes made here do not reach the chart's own axis.
    ChartAxis angle;
};

struct SpokeCase {
    const char *name;
    int16_t zero, sense, unit, pi, decimals, minors, grid;
    // In degrees whatever the label unit: 45 gives labels 50 apart in grads.
    double step;
    std::vector<double> spokes;  // directions, degrees, in drawing order
    // Keys are directions on the page, not axis values: with zero at the top and a clockwise
    // sense, the label at 0 degrees reads "90".
    std::map<double, std::string> labelAt;
    std::set<std::string> labelSet;  // every label, when given
    // Each spoke position has one major tick plus its minors, so 8 positions with 4 minors give 8
    // * 5 = 40. A step of 0 leaves a single tick, even with 3 minors asked for.
    int ticks;
};

TEST_F(PolarGrid, SpokesTicksAndLabelsByUnitZeroAngleAndSense) {
    const std::vector<SpokeCase> cases = {
        {"north, clockwise", 900, -1, kAngleDegrees, 0, 0, 0, 1, 45.0,
         {90, 45, 0, -45, -90, -135, 180, 135},
         {{90.0, "0"}, {0.0, "90"}, {-90.0, "180"}, {180.0, "270"}}, {}, 8},
        {"radians in pi", 0, 1, kAngleRadians, 1, 2, 4, 1, 45.0, {0, 45, 90, 135, 180, -135, -90, -45},
         {{0.0, "0"}, {180.0, "Pi"}, {90.0, "0.5 * Pi"}},
         {"0", "0.25 * Pi", "0.5 * Pi", "0.75 * Pi", "Pi", "1.25 * Pi", "1.5 * Pi", "1.75 * Pi"}, 8 * 5},
        {"grads", 0, 1, kAngleGrads, 0, 0, 9, 1, 45.0, {0, 45, 90, 135, 180, -135, -90, -45},
         {{0.0, "0"}, {90.0, "100"}},
         {"0", "50", "100", "150", "200", "250", "300", "350"}, 8 * 10},
        {"grid off: ticks and labels only", 0, 1, kAngleDegrees, 0, 0, 0, 0, 90.0, {},
         {{0.0, "0"}, {90.0, "90"}}, {"0", "90", "180", "270"}, 4},
        {"a step of 0 draws the zero spoke alone", 0, 1, kAngleDegrees, 0, 0, 3, 1, 0.0, {0},
         {{0.0, "0"}}, {"0"}, 1},
    };
    for (const SpokeCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Without emptying the scene, the spokes and ticks of the previous case would be counted
        // again.
        ASSERT_EQ(sceneReset(), 1);
        enableSceneRecording();
        angle.polarWords[kPolarZeroAngle] = c.zero;
        angle.polarWords[kPolarSense] = c.sense;
        angle.polarWords[kPolarUnit] = c.unit;
        angle.polarWords[kPolarPiLabels] = c.pi;
        angle.scaleCount = c.decimals;
        angle.subdivisions = c.minors;
        angle.gridLines = c.grid;
        angle.tickStep = c.step;
        drawPolarSpokes(&chart, &angle, kAxisX, toPlotUnits(5.0));
        const std::vector<double> got = spokeAngles();
        // Must hold before the loop indexes both lists side by side; a mismatch ends the whole
        // test, not only this case.
        ASSERT_EQ(got.size(), c.spokes.size());
        // Compared modulo a full turn, so -180 and 180 count as the same spoke.
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(std::remainder(got[i] - c.spokes[i], 360.0), 0.0, 0.05) << i;
        EXPECT_EQ(countTicks(), c.ticks);
        for (const auto &[at, text] : c.labelAt) EXPECT_EQ(labelToward(at), text) << at;
        if (!c.labelSet.empty()) {
            std::set<std::string> all;
            for (const ScenePrimitive *p : labels()) all.insert(p->text);
            EXPECT_EQ(all, c.labelSet);
        }
    }
}

TEST_F(PolarGrid, LabelsAtTopAndBottomAreCentredAndTheBottomOneHangs) {
    angle.tickStep = 90.0;
    angle.gridLines = 0;
    drawPolarSpokes(&chart, &angle, kAxisX, toPlotUnits(5.0));
    const int16_t c = cx(), R = toPlotUnits(5.0);
    int seen = 0;
    for (const ScenePrimitive *p : labels()) {
        // Corner 0 is the lower left and corner 2 the upper right, with y growing upward.
        const int16_t left = p->points[0].x, right = p->points[2].x, bottom = p->points[0].y, top = p->points[2].y;
        if (p->text == "90") {  // top: centred, standing on its anchor outside the circle
            EXPECT_NEAR((left + right) / 2.0, c, 2);
            EXPECT_GT(bottom, c + R);
            ++seen;
        } else if (p->text == "270") {  // bottom: centred, hanging below the rim
            EXPECT_NEAR((left + right) / 2.0, c, 2);
            EXPECT_LT(top, c - R);
            ++seen;
        } else if (p->text == "0") {  // right: starts outside, centred vertically
            EXPECT_GT(left, c + R);
            EXPECT_NEAR((bottom + top) / 2.0, c, 2);
            ++seen;
        } else if (p->text == "180") {  // left: ends outside
            EXPECT_LT(right, c - R);
            EXPECT_NEAR((bottom + top) / 2.0, c, 2);
            ++seen;
        }
    }
    // The checks above run only for labels that are found, so this catches a missing one.
    EXPECT_EQ(seen, 4);
}

TEST_F(PolarGrid, HalfATurnInRadiansIsPiWhateverTheRounding) {
    char text[kChartNumberSize];
    angle.polarWords[kPolarUnit] = kAngleRadians;
    angle.polarWords[kPolarPiLabels] = 1;
    angle.scaleCount = 2;
    // The third value falls just short of 180 and must still read "Pi", without a factor or
    // decimals, although two decimals are set.
    for (double deg : {180.0, -180.0, 179.99999999999997, 45.0 * 4}) {
        polarAngleLabel(&chart, &angle, deg, text);
        EXPECT_STREQ(text, "Pi") << deg;
    }
    polarAngleLabel(&chart, &angle, 360.0, text);
    EXPECT_STREQ(text, "2 * Pi");
    angle.polarWords[kPolarPiLabels] = 0;
    polarAngleLabel(&chart, &angle, 180.0, text);
    EXPECT_STREQ(text, "3.14");
}

TEST_F(PolarGrid, TheRadiusAxisNeedsAnAngleUnitAndTheFrameClosesTheCircle) {
    ChartAxis radius = chart.axis(kAxisY);
    radius.placement[0] = radius.placement[1] = 8.0;
    radius.length = 5.0;
    radius.minimum = 0.0;
    radius.maximum = 10.0;
    radius.tickStep = 2.0;
    radius.farSideCopy = 1;
    radius.scaleMode = 0;
    // Without an angle unit the call still reports success, but draws nothing and leaves the axis
    // untouched.
    chart.angleUnit = 0;
    EXPECT_EQ(drawPolarRadiusAxis(&radius, kAxisY, &chart), 1);
    EXPECT_TRUE(chartScene.list.empty());
    EXPECT_EQ(radius.scaleMode, 0);
    chart.angleUnit = kAngleDegrees;
    radius.polarWords[kPolarUnit] = kAngleDegrees;
    drawPolarAxes(&radius, kAxisY, &angle, kAxisX, &chart);
    EXPECT_EQ(radius.scaleMode, kAxisY);
    EXPECT_EQ(radius.farSideCopy, 1);  // the mirror only off for the drawing
    EXPECT_EQ(angle.length, chart.axis(kAxisX).length);
    bool rim = false, radiusLabels = false;
    for (const ScenePrimitive &p : chartScene.list) {
        // For an arc the attribute is compared with the radius in plot units, allowing one unit of
        // rounding.
        if (p.kind == kPrimArc && p.elementId == elementIdOf(kAxisX, 0) && std::abs(p.attribute - toPlotUnits(5.0)) <= 1)
            rim = true;
        // "10" is the axis maximum, reached by steps of 2 from 0, so finding it shows that the
        // labels run to the rim.
        if (p.kind == kPrimText && p.elementId == elementIdOf(kAxisY, 0) && p.text == "10") radiusLabels = true;
    }
    EXPECT_TRUE(rim);
    EXPECT_TRUE(radiusLabels);
}

}  // namespace
