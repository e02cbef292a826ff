// The profile chart: the shared category axis and its room, the panels
// stacked on it, the horizontal layout's turned curves and thinned row
// titles, and what stops the chart, into the chart scene.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "app/chart/chartdef.h"
#include "app/plot/chartids.h"
#include "app/plot/chartscene.h"
#include "app/plot/plothelp.h"
#include "app/plot/scenepass.h"
#include "app/plot/scenewrite.h"
#include "app/render2d/profile.h"
#include "app/render2d/xyseries.h"
#include "tests/support/scene_fixture.h"

namespace {

constexpr double M = kChartMissing;

class Profile : public testsupport::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        chart.kind = kKindProfile;
        chart.subkind = kProfileLines;
        chart.pointsOnly = 0;
        chart.xyVariant = 1;
    }
    void columns(const testsupport::ChartColumns &cols) {
        testsupport::fillColumns(chart, cols, "P", "r");
        ASSERT_EQ(sizeElementTables(&chart), 1);
    }
    // The series polylines in scene order, by element.
    static std::vector<const ScenePrimitive *> curves() {
        std::vector<const ScenePrimitive *> out;
        for (const ScenePrimitive &p : chartScene.list)
            if (p.kind == kPrimPoly && isSeriesElement(p.elementId)) out.push_back(&p);
        return out;
    }
    static std::vector<const ScenePrimitive *> texts(int32_t element) {
        std::vector<const ScenePrimitive *> out;
        for (const ScenePrimitive &p : chartScene.list)
            if (p.kind == kPrimText && p.elementId == element) out.push_back(&p);
        return out;
    }
};

TEST(ProfileLoop, IsBeyondRunsEitherWay) {
    EXPECT_EQ(isBeyond(0, 1.5, 5.0), 1);
    EXPECT_EQ(isBeyond(0, 5.5, 5.0), 0);
    EXPECT_EQ(isBeyond(1, 4.5, 1.0), 1);
    EXPECT_EQ(isBeyond(1, 0.5, 1.0), 0);
}

// Five rows without X columns: the axis runs from 0.5 to 5.5 while drawn,
// one category longer, and keeps the whole rows and its length afterwards.
// The last column's panel stands on the X axis, each one before it a gap
// higher, and each holds its own curve.
TEST_F(Profile, PanelsStackOnTheSharedAxisOfRows) {
    columns({{kRoleY, {1, 2, 3, 4, 5}}, {kRoleY, {5, 4, 3, 2, 1}}, {kRoleY, {2, 2, 3, 3, 4}}});
    const ChartAxis &ax = chart.axis(kAxisX);
    const double length = ax.length, x0 = ax.placement[0];
    ASSERT_EQ(drawProfileChart(&chart, 0), 1);
    EXPECT_EQ(ax.minimum, 1.0);
    EXPECT_EQ(ax.maximum, 5.0);
    EXPECT_DOUBLE_EQ(ax.length, length);
    EXPECT_DOUBLE_EQ(ax.placement[0], x0);
    const double gap = chart.widthOption;
    EXPECT_GT(gap, 0.0);
    const ChartAxis &p0 = chart.axis(kAxisY), &p1 = chart.axis(kAxisY + 1), &p2 = chart.axis(kAxisY + 2);
    EXPECT_DOUBLE_EQ(p2.placement[1], ax.placement[1]);
    EXPECT_NEAR(p1.placement[1], p2.placement[1] + p2.length + gap, 1e-9);
    EXPECT_NEAR(p0.placement[1], p1.placement[1] + p1.length + gap, 1e-9);
    for (int m = 0; m < 3; ++m) EXPECT_EQ(chart.axis(kAxisY + m).titleText.value_or(""), "P" + std::to_string(m + 1));
    // One curve per panel, the last column first; row r at (r - 0.5) of the
    // six half-widened categories, within its panel.
    const std::vector<const ScenePrimitive *> got = curves();
    ASSERT_EQ(got.size(), 3u);
    const double widened = length + length / 4, start = x0 - length / 8;
    for (size_t i = 0; i < got.size(); ++i) {
        const int m = 2 - static_cast<int>(i);
        const ChartAxis &ay = chart.axis(kAxisY + m);
        EXPECT_EQ(got[i]->elementId, seriesElementId(m + 1, 0));
        ASSERT_EQ(got[i]->points.size(), 5u);
        for (int r = 0; r < 5; ++r) {
            EXPECT_NEAR(got[i]->points[r].x, (start + (r + 0.5) * widened / 5) * 600, 1.0) << m << " " << r;
            const double v = chart.data.at(r + 1, m + 1);
            const double y = ay.placement[1] + (v - ay.minimum) * ay.length / (ay.maximum - ay.minimum);
            EXPECT_NEAR(got[i]->points[r].y, y * 600, 1.0) << m << " " << r;
        }
    }
    // Every panel's title above it.
    const std::vector<const ScenePrimitive *> title = texts(composeElementId(seriesElementId(1, 0), kPickPart));
    ASSERT_EQ(title.size(), 1u);
    EXPECT_EQ(title[0]->text, "P1");
    EXPECT_GT(title[0]->points[0].y, toPlotUnits(p0.placement[1] + p0.length));
}

// Across, every point (x, y) of a panel's upright curve lands at (y, x):
// the rows run up the shared axis, the values across the panel.
TEST_F(Profile, AcrossTheCurvesAreLaidOnTheirSide) {
    columns({{kRoleY, {1, 3, 2}}, {kRoleY, {4, 6, 5}}});
    chart.kindOption = 1;
    ASSERT_EQ(drawProfileChart(&chart, 0), 1);
    const ChartAxis &ax = chart.axis(kAxisX);
    const std::vector<const ScenePrimitive *> got = curves();
    ASSERT_EQ(got.size(), 2u);
    const double widened = ax.length + ax.length / 2, start = ax.placement[0] - ax.length / 4;
    for (size_t i = 0; i < got.size(); ++i) {
        const int m = 1 - static_cast<int>(i);
        const ChartAxis &ay = chart.axis(kAxisY + m);
        EXPECT_EQ(ay.scaleMode, kAxisY + m);  // its id back after the drawing
        ASSERT_EQ(got[i]->points.size(), 3u);
        for (int r = 0; r < 3; ++r) {
            const double v = chart.data.at(r + 1, m + 1);
            const double across = ay.placement[1] + (v - ay.minimum) * ay.length / (ay.maximum - ay.minimum);
            EXPECT_NEAR(got[i]->points[r].x, across * 600, 1.0) << m << " " << r;
            EXPECT_NEAR(got[i]->points[r].y, (start + (r + 0.5) * widened / 3) * 600, 1.0) << m << " " << r;
        }
    }
    // The first column's panel stands right of the last one's.
    EXPECT_GT(chart.axis(kAxisY).placement[1], chart.axis(kAxisY + 1).placement[1] + chart.axis(kAxisY + 1).length);
}

// Across with many rows, the row titles are thinned so that they do not
// overlap, every title that is written is a row's, and a reversed axis
// walks them downward.
TEST_F(Profile, AcrossManyRowTitlesAreThinned) {
    std::vector<double> values(200);
    for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<double>(i % 7);
    columns({{kRoleY, values}});
    chart.kindOption = 1;
    ASSERT_EQ(drawProfileChart(&chart, 0), 1);
    std::vector<const ScenePrimitive *> rows = texts(kAxisX);
    ASSERT_GT(rows.size(), 3u);
    EXPECT_LT(rows.size(), 100u);
    for (size_t i = 1; i < rows.size(); ++i) {
        EXPECT_GT(rows[i]->points[0].y, rows[i - 1]->points[3].y) << i;
        EXPECT_GT(std::stoi(rows[i]->text.substr(1)), std::stoi(rows[i - 1]->text.substr(1))) << i;
    }
    // Reversed: the same axis from 200 down to 1.
    reset();
    ChartAxis &ax = chart.axis(kAxisX);
    ax.minimum = 200;
    ax.maximum = 1;
    chart.rescaleRequest = 0;
    chart.lastKind = chart.kind;
    chart.lastSubkind = chart.subkind;
    ASSERT_EQ(drawProfileChart(&chart, 0), 1);
    rows = texts(kAxisX);
    ASSERT_GT(rows.size(), 3u);
    for (size_t i = 1; i < rows.size(); ++i) {
        EXPECT_GT(rows[i]->points[0].y, rows[i - 1]->points[3].y) << i;
        EXPECT_LT(std::stoi(rows[i]->text.substr(1)), std::stoi(rows[i - 1]->text.substr(1))) << i;
    }
    EXPECT_GT(std::stoi(rows.front()->text.substr(1)), 180);
}

TEST_F(Profile, RefusesWhatItCannotDrawAndSaysWhy) {
    struct Case {
        const char *name;
        std::vector<std::pair<int16_t, std::vector<double>>> cols;
        const char *says;
    } cases[] = {
        {"17 panels", std::vector<std::pair<int16_t, std::vector<double>>>(17, {kRoleY, {1, 2}}), "at most 16 Y"},
        {"a column without values", {{kRoleY, {1, 2, 3}}, {kRoleY, {M, M, M}}}, "olumn 2 holds no values"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        initChartDef(&chart);
        chart.kind = kKindProfile;
        chart.subkind = kProfileLines;
        drawwintest::boxes().clear();
        columns(c.cols);
        const ChartAxis &ax = chart.axis(kAxisX);
        const double length = ax.length, x0 = ax.placement[0];
        EXPECT_EQ(drawProfileChart(&chart, 0), 0);
        EXPECT_NE(firstBox().find(c.says), std::string::npos) << firstBox();
        EXPECT_TRUE(curves().empty());
        EXPECT_DOUBLE_EQ(ax.length, length);
        EXPECT_DOUBLE_EQ(ax.placement[0], x0);
    }
}

// An axis cut to one row has no slot between its first and last category:
// the chart is drawn without widening the axis, and divides by nothing.
TEST_F(Profile, OneRowAddsNoCategoryRoom) {
    columns({{kRoleY, {3, 5}}, {kRoleY, {4, 1}}});
    ChartAxis &ax = chart.axis(kAxisX);
    const double length = ax.length;
    ASSERT_EQ(drawProfileChart(&chart, 0), 1);
    reset();
    ax.minimum = ax.maximum = 1;
    chart.rescaleRequest = 0;
    chart.lastKind = chart.kind;
    chart.lastSubkind = chart.subkind;
    EXPECT_EQ(drawProfileChart(&chart, 0), 1);
    EXPECT_DOUBLE_EQ(ax.length, length);
    EXPECT_TRUE(std::isfinite(ax.placement[0]));
    EXPECT_EQ(chartCoordOverflow, 0);
}

// A new chart of more than 300 rows loses its symbols: they would hide the curve.
TEST_F(Profile, ManyRowsLoseTheirSymbols) {
    columns({{kRoleY, std::vector<double>(301, 1.0)}});
    xysw::symbols(&chart) = 1;
    ASSERT_EQ(drawProfileChart(&chart, 0), 1);
    EXPECT_EQ(xysw::symbols(&chart), 0);
    for (const ScenePrimitive &p : chartScene.list) EXPECT_NE(p.kind, kPrimMarker);
}

// A failed step is not passed off as a chart drawn.
TEST_F(Profile, AFailedStepIsNoSuccess) {
    columns({{kRoleY, {1, 2}}});
    chartOutOfMemory = 1;
    EXPECT_EQ(drawProfileChart(&chart, 0), 0);
}

}  // namespace
