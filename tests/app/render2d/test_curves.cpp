// Smoothing, the spline, the fitted curve's sampling and the clipping of
// the curve overlays, through a sink that records the poly-lines.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/render2d/curves.h"
#include "app/render2d/fiteval.h"

namespace {

// A vertex as the sink received it. Through point() the coordinates are whole plot units, 600 to
// the centimetre; through pointD() they are centimetres and cm is true.
struct Recorded {
    double x, y;
    bool cm;
};

// The poly-lines as they were ended: empty ones are kept out.
class Recorder : public CurveSink {
public:
    std::vector<std::vector<Recorded>> lines;
    int begun = 0, ended = 0;
    void point(int16_t x, int16_t y, int16_t, int16_t mode) override { add(x, y, false, mode); }
    void pointD(double x, double y, double, int16_t mode) override { add(x, y, true, mode); }
    // Joins the ended poly-lines in order, so the breaks between them are lost and one that is
    // still open is left out.
    std::vector<Recorded> all() const {
        std::vector<Recorded> v;
        for (const auto &l : lines) v.insert(v.end(), l.begin(), l.end());
        return v;
    }

private:
    std::vector<Recorded> open_;
    // Mode 0 opens a poly-line, 1 adds a vertex and any other value ends it; the coordinates of an
    // opening or ending call are dropped. An empty poly-line counts in begun and ended but not in
    // lines, so the two counts can be compared even when nothing was drawn.
    void add(double x, double y, bool cm, int16_t mode) {
        if (mode == 0) {
            ++begun;
            open_.clear();
        } else if (mode == 1) {
            open_.push_back({x, y, cm});
        } else {
            ++ended;
            if (!open_.empty()) lines.push_back(open_);
            open_.clear();
        }
    }
};

// A Cartesian frame: X 0..10 over 6 cm, Y 0..10 over 8 cm, from (0, 0).
CurveFrame cartesian() {
    CurveFrame f;
    f.xAxis.length = 6.0;
    f.yAxis.length = 8.0;
    f.xAxis.maximum = f.yAxis.maximum = 10.0;
    // Centimetres per data unit: 6 / 10 across and 8 / 10 up.
    f.scaleX = 0.6;
    f.scaleY = 0.8;
    // Left, right, bottom and top in plot units: 6 cm * 600 = 3600 and 8 cm * 600 = 4800.
    f.clip[0] = 0;
    f.clip[1] = 3600;
    f.clip[2] = 0;
    f.clip[3] = 4800;
    // The data range is left inverted, from 10 to 0. The linear fitted curve is still expected
    // across the whole axis; the spline and logarithmic tests set a range of their own.
    f.dataFrom = 10.0;
    f.dataTo = 0.0;
    return f;
}

TEST(Smoothing, ThreePassesOnTenPointsLeaveFourBinomialAverages) {
    // The series count from 1; element 0 is filler.
    std::vector<double> x{0}, y{0};
    for (int i = 1; i <= 10; ++i) {
        x.push_back(i);
        y.push_back(i * i * (i % 3 + 1));
    }
    const std::vector<double> y0 = y;
    int32_t count = 10;
    smoothSeries(x.data(), y.data(), 3, &count);
    // Each pass drops one point at either end, so three passes leave 10 - 2 * 3 = 4.
    ASSERT_EQ(count, 4);
    const double w[7] = {1, 6, 15, 20, 15, 6, 1};  // (1 2 1)^3 / 64
    for (int j = 1; j <= 4; ++j) {
        double s = 0;
        // Result j averages y0[j] to y0[j + 6] and is centred on j + 3. For j = 1 the inputs are
        // 2, 12, 9, 32, 75, 36 and 98; their weighted sum 2288 / 64 gives 35.75 at x = 4.
        for (int k = 0; k < 7; ++k) s += w[k] * y0[j + k];
        EXPECT_DOUBLE_EQ(y[j], s / 64) << j;
        EXPECT_DOUBLE_EQ(x[j], j + 3.0) << j;
    }
}

TEST(Spline, ReproducesACubicWithFlatEnds) {
    // 3t^2 - 2t^3 leaves 0 and 1 with slope 0: the clamped spline is that cubic.
    std::vector<double> x{0}, y{0};
    for (double t : {0.0, 0.2, 0.45, 0.7, 1.0}) {
        x.push_back(t);
        y.push_back(3 * t * t - 2 * t * t * t);
    }
    std::vector<double> y2(6), u(6);
    // Takes the slopes at both ends, here 0, and must run first: it fills y2, which every
    // splineValue call below reads.
    splineSetup(x.data(), y.data(), 5, 0.0, 0.0, y2.data(), u.data());
    for (double t : {0.0, 0.05, 0.3, 0.5, 0.61, 0.99, 1.0})
        EXPECT_NEAR(splineValue(t, x.data(), y.data(), y2.data(), 5), 3 * t * t - 2 * t * t * t, 1e-12) << t;
    // Close to an end the cubic departs from its end value by about 3h^2, so the quotient is about
    // 3e-6 rather than 0, still under the 1e-5 allowed.
    const double h = 1e-6;
    EXPECT_NEAR((splineValue(h, x.data(), y.data(), y2.data(), 5) - y[1]) / h, 0.0, 1e-5);
    EXPECT_NEAR((y[5] - splineValue(1 - h, x.data(), y.data(), y2.data(), 5)) / h, 0.0, 1e-5);
}

TEST(Spline, OneCentimetreChordHasThirtyPiecesAndEqualXFails) {
    CurveFrame f = cartesian();
    f.dataFrom = 0.0;
    f.dataTo = 10.0;
    // Two points one centimetre apart on the X axis, at one height.
    std::vector<double> x{0, 1.0, 1.0 + 1.0 / 0.6}, y{0, 5, 5}, y2(3), u(3);
    Recorder r;
    ASSERT_EQ(drawSplineCurve(r, f, x.data(), y.data(), 2, 0.0, y2.data(), u.data()), 1);
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_EQ(r.lines[0].size(), 31u) << "30 pieces";
    EXPECT_EQ(r.begun, r.ended);
    // The first two points share x = 2: the interval between them has no width, so there is no
    // spline through them.
    std::vector<double> same{0, 2, 2, 3}, ys{0, 1, 2, 3}, w2(4), wu(4);
    Recorder bad;
    EXPECT_EQ(drawSplineCurve(bad, f, same.data(), ys.data(), 3, 0.0, w2.data(), wu.data()), 0);
    EXPECT_EQ(bad.begun, bad.ended) << "a failed spline still ends its poly-line";
}

TEST(FittedCurve, LinearAxisStartsOneStepIntoTheRange) {
    const CurveFrame f = cartesian();
    FormulaCode code{};
    int16_t error = 0;
    ASSERT_EQ(compileFormula("a*x", code, &error, 1), 1);
    // Parameters count from 1 as well: a = 0.5, so the line reaches y = 5 at x = 10.
    const double params[8] = {0, 0.5};
    FittedCurve curve;
    curve.code = &code;
    curve.params = params;
    EXPECT_EQ(fittedCurveSteps(f, curve), 300);
    Recorder r;
    clearFitErrorIndicator();
    drawFittedCurve(r, f, curve, 0.0);
    const std::vector<Recorded> pts = r.all();
    ASSERT_GE(pts.size(), 300u);
    // With 300 steps over 0 to 10, sample k stands at x = 10k / 300, times 0.6 for centimetres.
    // The first vertex is k = 1, and k = 300 falls on the right edge, 3600.
    EXPECT_EQ(pts[0].x, curveToPlotUnits(0.6 * 10.0 / 300));
    EXPECT_EQ(pts[1].x, curveToPlotUnits(0.6 * 20.0 / 300));
    for (const Recorded &p : pts) EXPECT_GT(p.x, 0) << "no point at 0";
    EXPECT_EQ(pts.back().x, 3600);
    EXPECT_EQ(pts.back().y, curveToPlotUnits(0.8 * 5.0));
}

TEST(FittedCurve, LogAxisFromZeroStartsAtTheAxisMinimumAndAlwaysAdvances) {
    CurveFrame f = cartesian();
    f.xAxis.logarithmic = 1;
    f.xAxis.logKind = 2;
    f.xAxis.minimum = 0.1;
    f.xAxis.maximum = 100.0;
    // From 0.1 to 100 are three decades over 6 cm, so the scale is 2 cm per decade.
    f.scaleX = 6.0 / 3.0;
    // Zero has no logarithm, so the curve cannot start at the data range's own lower end.
    f.dataFrom = 0.0;
    f.dataTo = 100.0;
    std::vector<double> c{1.0}, a{0, 0}, b{0, 0, 0};
    FittedCurve curve;
    // A curve given by polynomial coefficients: c, alpha and beta take the place of code and
    // params.
    curve.degree = 0;
    curve.c = c.data();
    curve.alpha = a.data();
    curve.beta = b.data();
    Recorder r;
    drawFittedCurve(r, f, curve, 0.0);
    const std::vector<Recorded> pts = r.all();
    ASSERT_GE(pts.size(), 2u);
    EXPECT_EQ(pts[0].x, 0) << "starts at the axis minimum";
    EXPECT_EQ(pts.back().x, 3600);
    // 1 + 3D/N a power of ten makes the step fmod(1, 1) = 0: it still ends.
    f.dataFrom = 1.0;
    f.dataTo = 10.0;
    f.xAxis.length = 0.5;
    f.yAxis.length = 0.2;  // L < 1: two steps, D = 1, log10(1 + 1.5) not 1
    Recorder shortAxis;
    drawFittedCurve(shortAxis, f, curve, 0.0);
    EXPECT_GE(shortAxis.all().size(), 2u);
}

TEST(Clipping, SegmentFromBelowToAboveIsDropped) {
    const int16_t clip[4] = {0, 1000, 0, 1000};
    Recorder r;
    // Both ends lie outside on opposite sides. The segment would cross the band, but no part of it
    // is drawn.
    addClippedSegment(r, {500, -200}, {600, 1500}, 0, clip);
    EXPECT_TRUE(r.all().empty());
    // One end inside: the other moves to the edge it crossed.
    addClippedSegment(r, {0, 500}, {1000, 1500}, 0, clip);
    // Leaving the band ends the poly-line at the edge.
    const auto pts = r.all();
    // Only the edge point is recorded; the start inside the band is not emitted by this call.
    ASSERT_EQ(pts.size(), 1u);
    EXPECT_EQ(pts[0].x, 500);
    EXPECT_EQ(pts[0].y, 1000);
    // Linear interpolation: y = 1000 is halfway from 500 to 1500, so x is 500. Below, x = 250 is a
    // quarter of the way, so y is 500.
    EXPECT_DOUBLE_EQ(clipXAtY(0, 500, 1000, 1500, 1000), 500.0);
    EXPECT_DOUBLE_EQ(clipYAtX(0, 0, 1000, 2000, 250), 500.0);
}

TEST(Clipping, DataPolylineBreaksWhereItLeavesAndReenters) {
    CurveFrame f = cartesian();
    const std::vector<double> x{0, 1, 2, 3, 4, 5}, y{0, 5, 20, 5, kCurveMissing, 6};
    Recorder r;
    drawDataPolyline(r, f, x.data(), y.data(), 5, 0.0);
    // The second point, y = 20, is above the axis end of 10. The line leaves the frame at x = 1.33
    // and comes back at x = 2.67, both at the top edge.
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_EQ(r.lines[0].back().y, 4800);
    EXPECT_EQ(r.lines[1].front().y, 4800);
    EXPECT_EQ(r.lines[1].back().x, curveToPlotUnits(3.0)) << "the missing point is skipped, not a break";
}

TEST(Polar, CurveLeavingTheCircleEndsAtItAndStartsAgainWhereItReenters) {
    CurveFrame f;
    f.xAxis.angleUnit = 1;
    f.xAxis.direction = 1;
    f.xAxis.originX = f.xAxis.originY = 5.0;
    f.yAxis.originX = f.yAxis.originY = 5.0;
    // The circle has a radius of 4 cm for the value 10, hence 0.4 cm per unit; the point at 12
    // would lie 4.8 cm from the centre.
    f.yAxis.length = 4.0;
    f.yAxis.maximum = 10.0;
    f.scaleY = 0.4;
    f.chartAngleUnit = 1;
    // Radius 8, 12, 8 at 0, 10, 20 degrees: out of the circle of radius 10 and back.
    const std::vector<double> x{0, 0, 10, 20}, y{0, 8, 12, 8};
    Recorder r;
    drawDataPolyline(r, f, x.data(), y.data(), 3, 0.0);
    ASSERT_EQ(r.lines.size(), 2u);
    const Recorded &exit = r.lines[0].back(), &entry = r.lines[1].front();
    EXPECT_TRUE(exit.cm && entry.cm);
    // The crossing is found in plot units: within one unit of the circle.
    EXPECT_NEAR(std::hypot(exit.x - 5.0, exit.y - 5.0), 4.0, 1.5 / 600.0);
    EXPECT_NEAR(std::hypot(entry.x - 5.0, entry.y - 5.0), 4.0, 1.5 / 600.0);
    // Angles grow counter-clockwise here, so the way back in, between 10 and 20 degrees, lies
    // higher than the way out, between 0 and 10.
    EXPECT_GT(entry.y, exit.y);
    double cx, cy;
    // A radius below the axis minimum is placed at the centre and reported as such, not mirrored
    // to the other side.
    EXPECT_EQ(mapPolarCurvePoint(f, 90.0, -1.0, true, &cx, &cy), kPolarCentre);
    EXPECT_NEAR(cx, 5.0, 1e-12);
    EXPECT_EQ(mapPolarCurvePoint(f, 90.0, kCurveMissing, true, &cx, &cy), kPolarMissing);
    // Radius 5 is 2 cm, straight up at 90 degrees: (5, 5 + 2).
    EXPECT_EQ(mapPolarCurvePoint(f, 90.0, 5.0, true, &cx, &cy), kPolarInside);
    EXPECT_NEAR(cx, 5.0, 1e-12);
    EXPECT_NEAR(cy, 7.0, 1e-12);
}

}  // namespace
