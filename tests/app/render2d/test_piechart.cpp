// The pie chart renderer and its labels, into the chart scene: slice angles
// against hand-computed tables, what it refuses, percentages, the hole, and
// the label layout's spreading, levelling and texts.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/chart/chartdef.h"
#include "app/plot/chartids.h"
#include "app/plot/chartscene.h"
#include "app/plot/plothelp.h"
#include "app/plot/scenepass.h"
#include "app/plot/scenewrite.h"
#include "app/render2d/piechart.h"
#include "app/render2d/pielabels.h"
#include "tests/support/scene_fixture.h"

namespace {

constexpr double M = kChartMissing;
constexpr double kPi = 3.14159265358979323846;

class PieChart : public testsupport::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        chart.kind = kKindPie;
        chart.subkind = kPieFlat;
    }
    void columns(const testsupport::ChartColumns &cols) { testsupport::fillColumns(chart, cols, "C", "Row"); }
    // The texts of the scene with their element ids.
    static std::vector<std::pair<int32_t, std::string>> texts() {
        std::vector<std::pair<int32_t, std::string>> v;
        for (const ScenePrimitive &p : chartScene.list)
            if (p.kind == kPrimText) v.emplace_back(p.elementId, p.text);
        return v;
    }
    static std::vector<PieSlice> layOut(ChartDef &c, PieFrame f, const std::vector<double> &sizes) {
        std::vector<PieRow> rows;
        for (double s : sizes) rows.push_back({s, 0.0, s, "r"});
        std::vector<PieSlice> slices(rows.size() + 3);
        layOutPieSlices(&c, f, rows, slices);
        return slices;
    }
};

TEST_F(PieChart, SliceAnglesFromStartAngleAndDirection) {
    struct Case {
        const char *name;
        std::vector<double> sizes;
        int16_t startTenths, direction;
        std::vector<std::pair<double, double>> angles;  // begin, end
        std::vector<double> middles;
    } cases[] = {
        // a start angle of 0 is drawn as 360
        {"counter-clockwise from 0",
         {30, 20, 15, 25, 10},
         0,
         1,
         {{360, 468}, {468, 540}, {540, 594}, {594, 684}, {684, 720}},
         {414, 504, 567, 639, 702}},
        // the first row's slice lies clockwise from the start angle
        {"clockwise from 90", {1, 1, 2}, 900, -1, {{0, 90}, {-90, 0}, {-270, -90}}, {45, -45, -180}},
        // a negative start angle turns into the first turn above 0
        {"from -45", {1, 3}, -450, 1, {{315, 405}, {405, 675}}, {360, 540}},
        // below 1/180 of the total a slice is widened to total/180
        {"a thin slice", {1, 999}, 900, 1, {{90, 90 + 360 / (1004.5555555555555 / 5.5555555555555554)}, {}}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        chart.startAngle = c.startTenths;
        chart.direction = c.direction;
        PieFrame f;
        f.radius = 4.5;
        const std::vector<PieSlice> s = layOut(chart, f, c.sizes);
        for (size_t i = 0; i < c.angles.size(); ++i) {
            if (c.angles[i].first == 0 && c.angles[i].second == 0 && i > 0) continue;
            EXPECT_NEAR(s[i + 1].beginAngle, c.angles[i].first, 1e-9) << i;
            EXPECT_NEAR(s[i + 1].endAngle, c.angles[i].second, 1e-9) << i;
        }
        for (size_t i = 0; i < c.middles.size(); ++i) EXPECT_EQ(s[i + 1].middleAngle, c.middles[i]) << i;
    }
    // The thin slice is 2 degrees less the share it adds to the total.
    PieFrame f;
    chart.startAngle = 0;
    chart.direction = 1;
    const std::vector<PieSlice> s = layOut(chart, f, {1, 999});
    EXPECT_NEAR(s[1].endAngle - s[1].beginAngle, 1.99093, 1e-5);
}

// Two equal halves pulled apart by a 3 degree gap: each is narrowed by half
// the gap at both ends, and its apex moves out along its middle by the
// chord between the full and the narrowed end over the sine of half the
// slice, so that the gap keeps parallel edges.
TEST_F(PieChart, SeparatedSlicesLeaveAGapOfParallelEdges) {
    chart.widthOption = 0.3;
    PieFrame f;
    f.centreX = 10;
    f.centreY = 7;
    f.radius = 4;
    f.separated = 1;
    f.gapAngle = chart.widthOption * 10;
    const std::vector<PieSlice> s = layOut(chart, f, {5, 5});
    EXPECT_NEAR(s[1].beginAngle, 361.5, 1e-9);
    EXPECT_NEAR(s[1].endAngle, 538.5, 1e-9);
    EXPECT_NEAR(s[2].beginAngle, 541.5, 1e-9);
    EXPECT_NEAR(s[2].endAngle, 718.5, 1e-9);
    const double H = 2 * 4 * std::sin(0.75 * kPi / 180);  // the chord over sin 90
    EXPECT_NEAR(s[1].centreX, 10, 1e-9);
    EXPECT_NEAR(s[1].centreZ, -H, 1e-9);  // the upper half moves up
    EXPECT_NEAR(s[2].centreZ, H, 1e-9);
    // The end edge of the upper half and the begin edge of the lower one.
    const double e = 538.5 * kPi / 180, b = 541.5 * kPi / 180;
    const double d1x = 4 * std::cos(e), d1z = -4 * std::sin(e) + H;
    const double d2x = 4 * std::cos(b), d2z = -4 * std::sin(b) - H;
    EXPECT_NEAR(d1x * d2z - d1z * d2x, 0.0, 1e-3);
    EXPECT_EQ(s[1].baseY, 7);
    // A gap as wide as half a slice is narrowed and stored back.
    f.gapAngle = 200;
    chart.widthOption = 20;
    layOut(chart, f, {1, 1});
    EXPECT_NEAR(chart.widthOption, 8.95, 1e-9);
}

TEST_F(PieChart, RefusedChartsSayWhyAndReportFailure) {
    std::vector<double> many(51, 1.0), fifty(50, 1.0);
    struct Case {
        const char *name;
        std::vector<std::pair<int16_t, std::vector<double>>> cols;
        const char *says;
    } cases[] = {
        {"one valid row", {{kRoleY, {3, M}}}, "too few data"},
        {"no value column", {{kRoleX, {1, 2}}}, "too few data"},
        {"51 rows", {{kRoleY, many}}, "at most 50"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        drawwintest::boxes().clear();
        columns(c.cols);
        EXPECT_EQ(drawPieChartAtAngle(&chart, 0, 90), 0);
        ASSERT_FALSE(drawwintest::boxes().empty());
        EXPECT_NE(drawwintest::boxes()[0].find(c.says), std::string::npos) << drawwintest::boxes()[0];
    }
    reset();
    drawwintest::boxes().clear();
    columns({{kRoleY, fifty}});
    EXPECT_EQ(drawPieChartAtAngle(&chart, 0, 90), 1);
    EXPECT_TRUE(drawwintest::boxes().empty());
    // Column mode whose height axis finds an empty column of the value role:
    // the failed range ends the drawing with its alert, not a chart.
    reset();
    drawwintest::boxes().clear();
    columns({{kRoleX, {1, 2, 3}}, {kRoleY, {4, 5, 6}}, {kRoleY, {M, M, M}}});
    chart.subkind = kPieColumns;
    EXPECT_EQ(drawPieChartColumnMode(&chart, 0), 0);
    EXPECT_FALSE(drawwintest::boxes().empty());
    // Memory that ran out while the slices were recorded fails the drawing.
    reset();
    columns({{kRoleY, {1, 2}}});
    chart.subkind = kPieFlat;
    chartOutOfMemory = 1;
    EXPECT_EQ(drawPieChartAtAngle(&chart, 0, 90), 0);
    chartOutOfMemory = 0;
}

// Percent mode draws shares of the total, and leaves the values as they
// were, after a drawing and after a refusal.
TEST_F(PieChart, PercentModeLeavesTheValuesAsTheyWere) {
    const std::vector<double> values = {0.1, 0.2, 0.4};
    columns({{kRoleY, values}});
    chart.percentValues = 1;
    chart.flagWord2 = 3;
    chart.valueDecimals = 1;
    chart.labelFormat = 1;  // a decimal point
    chart.axis(kAxisX).scaleMode = kAxisX;
    chart.kind = chart.lastKind = kKindPie;
    chart.subkind = chart.lastSubkind = kPieFlat;
    ASSERT_EQ(drawPieChartAtAngle(&chart, 0, 90), 1);
    for (size_t r = 0; r < values.size(); ++r) EXPECT_EQ(chart.data.at(static_cast<int32_t>(r + 1), 1), values[r]);
    bool shares = false;
    for (const auto &[id, text] : texts()) shares = shares || text == "Row3 = 57.1%";
    EXPECT_TRUE(shares);
    // Refused for too many rows after the percentages were taken.
    reset();
    std::vector<double> many(51, 0.3);
    columns({{kRoleY, many}});
    EXPECT_EQ(drawPieChartAtAngle(&chart, 0, 90), 0);
    for (int32_t r = 1; r <= 51; ++r) EXPECT_EQ(chart.data.at(r, 1), 0.3);
}

// In depth, each slice rises by its share of the tallest height; new data
// take a range of their own, whatever the axis held before.
TEST_F(PieChart, SlicesInDepthRiseByTheirHeights) {
    columns({{kRoleX, {30, 20, 15, 25, 10}}, {kRoleY, {3, 5, 2, 4, 6}}});
    chart.subkind = kPieColumns;
    ChartAxis &ay = chart.axis(kAxisY);
    ay.scaleMode = kAxisY;
    ay.minimum = 0;
    ay.maximum = 2000;
    chart.dataReplaced = 1;
    ASSERT_EQ(drawPieChartColumnMode(&chart, 0), 1);
    EXPECT_EQ(ay.minimum, 0);
    EXPECT_EQ(ay.maximum, 6);  // the tallest slice rises by the whole thickness
    // The top of each slice's ring face above its base, in plot units.
    std::map<int32_t, int16_t> rise;
    const int16_t base = toPlotUnits(chart.axis(kAxisX).placement[1] + chart.axis(kAxisX).length / 2);
    for (const ScenePrimitive &p : chartScene.list)
        if (p.kind == kPrimPoly && p.mode == 1 && p.attribute == 255 && p.pointCount() > 5)
            rise[std::abs(p.elementId)] = std::max(rise[std::abs(p.elementId)], static_cast<int16_t>(p.points[0].y - base));
    const double heights[] = {3, 5, 2, 4, 6};
    for (int32_t k = 1; k <= 5; ++k)
        EXPECT_NEAR(rise[seriesElementId(k, 0)], toPlotUnits(chart.ribbonValue2 * heights[k - 1] / (ay.maximum - ay.minimum)), 2) << k;
}

TEST_F(PieChart, TheHoleIsLimitedToThePie) {
    columns({{kRoleY, {1, 2}}});
    chart.kind = chart.lastKind = kKindPie;
    chart.subkind = chart.lastSubkind = kPieFlat;
    ChartAxis &ax = chart.axis(kAxisX);
    ax.scaleMode = kAxisX;
    ax.length = 6;
    chart.proportionOption = 40;
    ASSERT_EQ(drawPieChartAtAngle(&chart, 0, 90), 1);
    EXPECT_EQ(chart.proportionOption, 6);
    chart.proportionOption = -2;
    reset();
    ASSERT_EQ(drawPieChartAtAngle(&chart, 0, 90), 1);
    EXPECT_EQ(chart.proportionOption, 0);
}

// A first drawing sets the view, the light and the label defaults of the
// kind, a ring of a third of the radius and a gap of 3 degrees.
TEST_F(PieChart, AFirstDrawingSetsTheKindsDefaults) {
    columns({{kRoleY, {1, 2, 3}}});
    chart.axis(kAxisX).length = 9;
    ASSERT_EQ(drawPieChartAtAngle(&chart, 1, 35), 1);
    EXPECT_EQ(chart.viewAngles[0], 35);
    EXPECT_EQ(chart.flagWord2, 2);
    EXPECT_DOUBLE_EQ(chart.widthOption, 0.3);
    EXPECT_DOUBLE_EQ(chart.ribbonValue2, 9.0 / 8);
    EXPECT_DOUBLE_EQ(chart.proportionOption, 3.0);
    EXPECT_DOUBLE_EQ(chart.symbolSize, 1.4);
    EXPECT_EQ(chart.projectionMode, 0);
    EXPECT_EQ(chart.viewSettings[1], -30);
    // Every slice has its face and its outer label.
    int32_t faces[4] = {}, labels[4] = {};
    for (const ScenePrimitive &p : chartScene.list) {
        for (int32_t k = 1; k <= 3; ++k) {
            if (p.kind == kPrimPoly && p.mode == 1 && std::abs(p.elementId) == seriesElementId(k, 0)) ++faces[k];
            if (p.kind == kPrimText && p.elementId == seriesElementId(k, 1)) ++labels[k];
        }
    }
    for (int32_t k = 1; k <= 3; ++k) {
        EXPECT_GE(faces[k], 1) << k;
        EXPECT_EQ(labels[k], 1) << k;
    }
}

// Labels beside the pie only for placements 2 to 5; value labels of mode 1
// inside the slices whatever the placement.
TEST_F(PieChart, OuterLabelsByPlacementAndValueLabelsInside) {
    for (int16_t placement : {0, 1, 2, 3, 4, 5}) {
        SCOPED_TRACE(placement);
        reset();
        columns({{kRoleY, {1, 3}}});
        chart.kind = chart.lastKind = kKindPie;
        chart.subkind = chart.lastSubkind = kPieFlat;
        chart.axis(kAxisX).scaleMode = kAxisX;
        chart.flagWord2 = placement;
        chart.valueLabelStyle = 1;
        chart.valueDecimals = 0;
        chart.symbolSize = 1.4;
        chart.filled = 0;  // no edge lines: the slice's only lines are its leader's
        ASSERT_EQ(drawPieChartAtAngle(&chart, 0, 90), 1);
        int leaders = 0, inside = 0;
        bool named = false;
        for (const ScenePrimitive &p : chartScene.list) {
            const bool line = p.kind == kPrimLine || (p.kind == kPrimPoly && p.mode == 0);
            if (line && p.elementId == seriesElementId(2, 0)) ++leaders;
            if (p.kind == kPrimText && p.elementId == seriesElementId(2, 1))
                named = named || p.text == (placement % 2 ? "Row2 = 3" : "Row2");
            if (p.kind == kPrimText && p.elementId == seriesElementId(2, 0) && p.text == "3") ++inside;
        }
        EXPECT_EQ(leaders, placement >= 2 ? 1 : 0);
        // The legend names the row too, with its value for placement 1.
        EXPECT_TRUE(named || placement == 1);
        EXPECT_EQ(inside, 1);
    }
}

// The label field holds a whole 80-character row label, and the slice text
// keeps it whole when the value is added.
TEST_F(PieChart, AnEightyCharacterLabelIsKeptWhole) {
    const std::string label(80, 'L');
    PieSlice s[2];
    storePieSlice(s, 0, 0, 0, 1, 0, 0, 0, 90, 1, 12.5, label.c_str(), 0);
    EXPECT_EQ(std::string(s[1].label), label);
    chart.valueDecimals = 1;
    chart.labelFormat = 1;
    EXPECT_EQ(formatSliceLabel(&chart, 1, 1, s[1]), label + " = 12.5%");
    EXPECT_EQ(formatSliceLabel(&chart, 0, 1, s[1]), label);
    // A longer one is cut to the field's 80 characters.
    storePieSlice(s, 0, 0, 0, 1, 0, 0, 0, 90, 1, 12.5, (label + "XYZ").c_str(), 0);
    EXPECT_EQ(std::string(s[1].label), label);
}

class PieLabels : public PieChart {
protected:
    // Slices of the given middle angles in row order, radius 4 cm.
    std::vector<PieSlice> slicesAt(const std::vector<double> &middles) {
        std::vector<PieSlice> s(middles.size() + 1);
        for (size_t i = 0; i < middles.size(); ++i) {
            s[i + 1].middleAngle = middles[i];
            s[i + 1].radius = 4;
        }
        return s;
    }
};

TEST_F(PieLabels, FindingAndWalkingTheSlicesOfARange) {
    std::vector<PieSlice> s = slicesAt({10, 80, 80, 100, 350, 280});
    EXPECT_EQ(firstSliceInRange(s.data(), 0, 89.9999, 6), 1);
    EXPECT_EQ(firstSliceInRange(s.data(), 89.9999, 0, 6), 3);  // the largest; of equal ones the later
    EXPECT_EQ(firstSliceInRange(s.data(), 359.9999, 270, 6), 5);
    EXPECT_EQ(firstSliceInRange(s.data(), 180, 269.9999, 6), -1);
    EXPECT_EQ(stepWrapped(1, 6, 6, 1), 1);
    EXPECT_EQ(stepWrapped(1, 6, 1, -1), 6);
    EXPECT_EQ(stepWrapped(1, 6, 3, 1), 4);
    EXPECT_DOUBLE_EQ(xOnRayAtZ(0, 0, 10, 20, 5), 2.5);
    EXPECT_DOUBLE_EQ(xOnRayAtZ(3, 7, 10, 7, 100), 3);
    int16_t x = 0, z = 0;
    EXPECT_EQ(intersectLines(&x, &z, 0, 0, 10, 10, 0, 10, 10, 0), 1);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(z, 5);
    EXPECT_EQ(intersectLines(&x, &z, 0, 0, 10, 10, 7, -3, 7, 3), 1);  // a vertical line gives its x
    EXPECT_EQ(x, 7);
    EXPECT_EQ(z, 7);
    EXPECT_EQ(intersectLines(&x, &z, 0, 0, 10, 10, 0, 1, 10, 11), 0);  // parallel
    EXPECT_EQ(intersectLines(&x, &z, 1, 0, 1, 10, 2, 0, 2, 10), 0);    // both vertical
}

// Three thin slices near 30 degrees: the one nearest 0 keeps its own
// height, the others are pushed at least one spacing further up.
TEST_F(PieLabels, NeighboursKeepTheirDistance) {
    std::vector<PieSlice> s = slicesAt({28, 30, 32, 200});
    chart.flagWord2 = 4;
    chart.symbolSize = 1.5;
    const int32_t spacing = 300;
    int32_t limit = kPlotLimit;
    ASSERT_EQ(spreadLabelsMinusZ(&chart, s.data(), 4, 0, 1, 0, 89.9999, spacing, &limit), 1);
    const int16_t own = toPlotUnits(-4 * std::sin(28 * kPi / 180) * 1.5);
    EXPECT_EQ(s[1].labelZ, own);
    EXPECT_EQ(limit, own);
    EXPECT_LE(s[2].labelZ, s[1].labelZ - spacing);
    EXPECT_LE(s[3].labelZ, s[2].labelZ - spacing);
    EXPECT_EQ(s[4].labelZ, 0);  // out of the range
    // Below the axis, from 359.99 down, spaced from the first label above it.
    std::vector<PieSlice> t = slicesAt({352, 355, 5});
    limit = kPlotLimit;
    ASSERT_EQ(spreadLabelsMinusZ(&chart, t.data(), 3, 0, 1, 0, 89.9999, spacing, &limit), 1);
    ASSERT_EQ(spreadLabelsPlusZ(&chart, t.data(), 3, 0, 1, 359.9999, 270, spacing, &limit), 1);
    EXPECT_GE(t[2].labelZ, t[3].labelZ + spacing);
    EXPECT_GE(t[1].labelZ, t[2].labelZ + spacing);
}

// Spread near edge-on, the spacing is bounded and the heights stay on the
// plot: 40 labels pushed apart in one quadrant never wrap round.
TEST_F(PieLabels, SpacingIsBoundedAndHeightsDoNotWrap) {
    EXPECT_EQ(pieLabelSpacing(200, 90), 300);
    EXPECT_EQ(pieLabelSpacing(200, 30), 600);
    EXPECT_EQ(pieLabelSpacing(200, 0), 300);
    EXPECT_LE(pieLabelSpacing(200, 1), 8 * 200);
    std::vector<double> middles;
    for (int i = 0; i < 40; ++i) middles.push_back(40 + i * 0.5);
    std::vector<PieSlice> s = slicesAt(middles);
    chart.flagWord2 = 2;
    chart.symbolSize = 1.4;
    int32_t limit = kPlotLimit;
    ASSERT_EQ(spreadLabelsMinusZ(&chart, s.data(), 40, 0, 1, 0, 89.9999, 1600, &limit), 1);
    for (int i = 2; i <= 40; ++i) {
        EXPECT_LE(s[static_cast<size_t>(i)].labelZ, s[static_cast<size_t>(i) - 1].labelZ) << i;
        EXPECT_GE(s[static_cast<size_t>(i)].labelZ, -kPlotLimit) << i;
    }
    EXPECT_EQ(s[40].labelZ, -kPlotLimit);
}

// A slice at 89 degrees and one at 91 get their labels on one height, left
// and right of the pie.
TEST_F(PieLabels, SlicesEitherSideOfTheTopShareALabelHeight) {
    columns({{kRoleY, {2, 2, 356}}});
    chart.kind = chart.lastKind = kKindPie;
    chart.subkind = chart.lastSubkind = kPieFlat;
    chart.axis(kAxisX).scaleMode = kAxisX;
    chart.axis(kAxisX).length = 8;
    chart.flagWord2 = 2;
    chart.startAngle = 880;  // middles 89, 91 and 270
    chart.direction = 1;
    ASSERT_EQ(drawPieChartAtAngle(&chart, 0, 90), 1);
    const int16_t cx = toPlotUnits(chart.axis(kAxisX).placement[0] + 4);
    ScenePoint at[4] = {};
    for (const ScenePrimitive &p : chartScene.list)
        for (int32_t k = 1; k <= 3; ++k)
            if (p.kind == kPrimText && p.elementId == seriesElementId(k, 1)) at[k] = p.points[0];
    EXPECT_EQ(at[1].z, at[2].z);
    EXPECT_GT(at[1].x, cx);
    EXPECT_LT(at[2].x, cx);
    EXPECT_GT(at[3].z, at[1].z);  // the slice at 270 below the pie
}

}  // namespace
