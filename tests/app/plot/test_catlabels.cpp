// Category labels: slots and their names, upright and thinned names, the
// ticks between or under them, crossing ticks, the one-category range, and
// the two measurements the renderers lay out with.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/plot/catlabels.h"
#include "app/chart/chartdef.h"
#include "app/plot/chartscene.h"
#include "app/plot/charttext.h"
#include "app/plot/plothelp.h"
#include "app/plot/scenewrite.h"
#include "tests/support/layer_fixture.h"

namespace {

// Checks how category names are placed along the X axis, by drawing into a recording scene and
// comparing the texts, lines and tick positions left there. A test stores names as row labels,
// sets the range and length that decide the slot width, and calls drawCategoryLabels, which either
// records or only measures and returns the room taken as a negative number. The chart's X axis,
// the scene and the current font are shared between these steps, so the scene is reset before a
// new count and the font is set before a text is measured. The last test covers the two measuring
// functions used for layout.
class CategoryLabels : public testsupport::LayerTest {
protected:
    // A fatal failure inside the base set-up would only leave that function, so the wrapper also
    // stops this one. The range 1 to 6 on 10 cm makes five slots of 2 cm, and tests that need
    // other slots change it.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LayerTest::SetUp());
        initChartDef(&chart);
        ChartAxis &x = chart.axis(kAxisX);
        x.minimum = 1;
        x.maximum = 6;
        x.length = 10;
        x.labelDistance = 0.1;
        x.tickLength = 0.2;
        x.ticksPositive = 0;
        x.gridLines = 0;
        x.labelFont = 0;
        x.labelFontSize = 10;
        x.lineStyleA.width = 6;
        x.lineStyleA.type = 1;
        chartOutOfMemory = chartCoordOverflow = 0;
        ASSERT_EQ(sceneReset(), 1);
        enableSceneRecording();
        sceneState = SceneDrawState();
        sceneSetPickId(1, 0);
    }
    // The scene is released before the base fixture takes down what lies beneath it.
    void TearDown() override {
        sceneFree();
        LayerTest::TearDown();
    }
    // Row labels count from 1, so name i goes to i + 1. The table is allocated anew for each set
    // of names, with a single column.
    void labels(const std::vector<std::string> &names) {
        ASSERT_TRUE(chart.data.allocate(static_cast<int32_t>(names.size()), 1));
        for (size_t i = 0; i < names.size(); ++i) chart.data.rowLabels[i + 1] = names[i];
    }
    // The pointers lead into the scene's own list; collect them again after a reset or another
    // drawing.
    std::vector<const ScenePrimitive *> of(uint8_t kind) const {
        std::vector<const ScenePrimitive *> v;
        for (const ScenePrimitive &p : chartScene.list)
            if (p.kind == kind) v.push_back(&p);
        return v;
    }
    // Uses the same font and size as the axis labels, so the width matches the drawn text. It
    // changes the chart's current font as a side effect.
    double widthOf(const std::string &t, int16_t angle = 0) {
        setChartFont(&chart, 0, 10, angle);
        double w = 0, h = 0;
        chartTextExtent(&chart, t.c_str(), &w, &h);
        return w;
    }
    ChartDef chart;
    const double x0 = 3.0, y = 2.0;
};

TEST_F(CategoryLabels, FiveNamesCentredInTheirSlotsWithTicksBetween) {
    labels({"Mon", "Tue", "Wed", "Thu", "Fri"});
    // The argument 1 after the null pointer asks for recording; with 0 the same call only
    // measures.
    const double room = drawCategoryLabels(x0, 10, y, &chart, nullptr, 1, 0, x0, x0 + 10, x0 + 10);
    EXPECT_LT(room, 0.0);
    const auto t = of(kPrimText);
    ASSERT_EQ(t.size(), 5u);
    const char *names[] = {"Mon", "Tue", "Wed", "Thu", "Fri"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(t[static_cast<size_t>(i)]->text, names[i]);
        // Points are stored in 600ths of a centimetre and a text begins at its left edge, so half
        // its width leads to the centre. The slots are 2 cm wide: "Wed" at i = 2 has its centre at
        // 3 + 1 + 4 = 8.
        const double centre = t[static_cast<size_t>(i)]->points[0].x / 600.0 + widthOf(names[i]) / 2;
        EXPECT_NEAR(centre, x0 + 1 + 2 * i, 0.005) << names[i];
    }
    const ChartAxis &x = chart.axis(kAxisX);
    ASSERT_EQ(x.tickCount(), 6);
    // Five slots have six borders, at 0, 2 and so on up to 10 cm from the start.
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(x.tickPositions[static_cast<size_t>(i)], 2.0 * i);
    EXPECT_EQ(of(kPrimLine).size(), 6u);
    // With grid lines each tick is followed by its line across the plot.
    sceneReset();
    enableSceneRecording();
    chart.axis(kAxisX).gridLines = 1;
    // The length of the Y axis gives the grid lines their height, so they end at y + 5.
    chart.axis(kAxisY).length = 5;
    drawCategoryLabels(x0, 10, y, &chart, nullptr, 1, 0, x0, x0 + 10, x0 + 10);
    int grid = 0;
    for (const ScenePrimitive *p : of(kPrimLine)) {
        if (p->elementId != 10001) continue;
        ++grid;
        EXPECT_EQ(std::max(p->points[0].y, p->points[1].y), toPlotUnits(y + 5));
    }
    EXPECT_EQ(grid, 6);
    chart.axis(kAxisX).gridLines = 0;
    // Measuring records nothing and gives the same room.
    sceneReset();
    enableSceneRecording();
    EXPECT_DOUBLE_EQ(drawCategoryLabels(x0, 10, y, &chart, nullptr, 0, 0, x0, x0 + 10, x0 + 10), room);
    EXPECT_EQ(chartScene.count(), 0);
}

TEST_F(CategoryLabels, WideNamesTurnUprightAndAreThinnedOut) {
    std::vector<std::string> names;
    for (int i = 1; i <= 40; ++i) names.push_back("Station number " + std::to_string(i));
    labels(names);
    ChartAxis &x = chart.axis(kAxisX);
    // Half a unit on either side puts the whole numbers in the middle of 40 slots.
    x.minimum = 0.5;
    x.maximum = 40.5;
    x.length = 4;  // 0.1 cm a slot: even upright names need several
    drawCategoryLabels(x0, 4, y, &chart, nullptr, 1, 0, x0, x0 + 4, x0 + 4);
    const auto t = of(kPrimText);
    ASSERT_FALSE(t.empty());
    ASSERT_LT(t.size(), 40u);
    // Recovers the thinning from the count: if every fourth name stays, there are 10 texts, k is
    // 4, and the numbers left are 4, 8, 12 and so on.
    const int k = static_cast<int>(40 / t.size());
    for (const ScenePrimitive *p : t) {
        // The mode of a text holds its angle in tenths of a degree, so 900 is a quarter turn.
        EXPECT_EQ(p->mode, 900) << "upright";
        // "Station number " is 15 characters long, so the rest is the number.
        const int number = std::stoi(p->text.substr(15));
        EXPECT_EQ(number % k, 0) << p->text;
    }
    // Ticks stand under the first slot and under the named categories.
    EXPECT_EQ(x.tickCount(), static_cast<int32_t>(t.size()) + 1);
    // Half of the first slot of 0.1 cm: thinned ticks stand under the middle of a slot, not at its
    // border.
    EXPECT_NEAR(x.tickPositions[0], 0.05, 1e-9);
}

TEST_F(CategoryLabels, HangingUprightNamesEndAtOneLine) {
    labels({"a very long category name", "short", "middle name"});
    ChartAxis &x = chart.axis(kAxisX);
    x.minimum = 1;
    x.maximum = 4;
    x.length = 3;
    // Option 0 starts the three names at one height; option 2 shifts each start by the length of
    // its name so that the ends line up.
    for (int16_t option : {0, 2}) {
        SCOPED_TRACE(option);
        sceneReset();
        enableSceneRecording();
        x.labelOption = option;
        drawCategoryLabels(x0, 3, y, &chart, nullptr, 1, 0, x0, x0 + 3, x0 + 3);
        const auto t = of(kPrimText);
        ASSERT_EQ(t.size(), 3u);
        std::vector<int> anchors, ends;
        for (const ScenePrimitive *p : t) {
            ASSERT_EQ(p->mode, 900);
            anchors.push_back(p->points[0].y);
            // With the font turned upright the height returned is the length of the name, which
            // leads from its start to its end.
            setChartFont(&chart, 0, 10, 900);
            double w = 0, h = 0;
            chartTextExtent(&chart, p->text.c_str(), &w, &h);
            ends.push_back(p->points[0].y + static_cast<int>(h * 600));
        }
        if (option == 2) {
            // Two units allow for the rounding of both ends to whole plot units.
            EXPECT_NEAR(ends[0], ends[1], 2);
            EXPECT_NEAR(ends[1], ends[2], 2);
            EXPECT_NE(anchors[0], anchors[1]);
        } else {
            EXPECT_EQ(anchors[0], anchors[1]);
            EXPECT_EQ(anchors[1], anchors[2]);
        }
    }
}

TEST_F(CategoryLabels, OneCategoryAndEmptyNames) {
    labels({"Only", "Other"});
    ChartAxis &x = chart.axis(kAxisX);
    // Equal ends mean one category across the whole length, so "Only" is centred at 5 cm and
    // "Other" does not appear.
    x.minimum = x.maximum = 1;
    const double room = drawCategoryLabels(x0, 10, y, &chart, nullptr, 1, 0, x0, x0 + 10, x0 + 10);
    setChartFont(&chart, 0, 10, 0);
    double w = 0, h = 0;
    chartTextExtent(&chart, "Only", &w, &h);
    // Twice the label distance, the tick length and the height of the text, negative because it
    // lies below the axis.
    EXPECT_NEAR(room, -(2 * 0.1 + 0.2 + h), 1e-9);
    const auto t = of(kPrimText);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0]->text, "Only");
    EXPECT_NEAR(t[0]->points[0].x / 600.0 + w / 2, x0 + 5, 0.005);
    // Empty names: the ticks take no room.
    labels({"", "", ""});
    x.minimum = 0.5;
    x.maximum = 3.5;
    double s = 0, sh = 0;
    chartTextExtent(&chart, "i", &s, &sh);
    const double emptyRoom = drawCategoryLabels(x0, 10, y, &chart, nullptr, 0, 0, x0, x0 + 10, x0 + 10);
    // Replaces the names in the same chart, so it has to run after the empty ones were measured.
    // The results differ by the tick length of 0.2 alone; the line of text keeps its height even
    // when the names are empty.
    const double namedRoom = [&] {
        labels({"A", "B", "C"});
        return drawCategoryLabels(x0, 10, y, &chart, nullptr, 0, 0, x0, x0 + 10, x0 + 10);
    }();
    EXPECT_NEAR(namedRoom - emptyRoom, -0.2, 1e-9);
}

TEST_F(CategoryLabels, CrossingTicksCountHalf) {
    labels({"A", "B", "C"});
    ChartAxis &x = chart.axis(kAxisX);
    x.minimum = 0.5;
    x.maximum = 3.5;
    // Measured without recording, so the lines checked below come only from the crossing ticks.
    const double outward = drawCategoryLabels(x0, 10, y, &chart, nullptr, 0, 0, x0, x0 + 10, x0 + 10);
    // A negative length makes the ticks cross the axis, with 0.1 cm on either side. Only the lower
    // half takes room, which is why the two results differ by 0.1.
    x.tickLength = -0.2;
    const double crossing = drawCategoryLabels(x0, 10, y, &chart, nullptr, 1, 0, x0, x0 + 10, x0 + 10);
    EXPECT_NEAR(crossing - outward, 0.1, 1e-9);
    for (const ScenePrimitive *p : of(kPrimLine)) {
        const int lo = std::min(p->points[0].y, p->points[1].y), hi = std::max(p->points[0].y, p->points[1].y);
        EXPECT_EQ(hi, toPlotUnits(y + 0.1));
        EXPECT_EQ(lo, toPlotUnits(y - 0.1));
    }
}

TEST_F(CategoryLabels, NamesAreCutAndHostileRangesEnd) {
    // The first name is far longer than the limit and must be recorded with exactly
    // kCategoryNameMax characters.
    labels({std::string(300, 'w'), "b"});
    ChartAxis &x = chart.axis(kAxisX);
    x.minimum = 0.5;
    x.maximum = 2.5;
    drawCategoryLabels(x0, 10, y, &chart, nullptr, 1, 0, x0, x0 + 10, x0 + 10);
    ASSERT_FALSE(of(kPrimText).empty());
    EXPECT_EQ(of(kPrimText)[0]->text.size(), kCategoryNameMax);
    // A range from a damaged file: slots far below a pixel, and a far end.
    for (const auto &r : {std::pair{1.0, 1e12}, std::pair{-1e300, 1e300}, std::pair{3.0, 1.0}}) {
        sceneReset();
        enableSceneRecording();
        // From 1 to 1e12 a slot is about 1e-11 cm wide, and the last range runs backward. The call
        // must still return, with no more texts than the two names and a bounded number of ticks.
        x.minimum = r.first;
        x.maximum = r.second;
        drawCategoryLabels(x0, 10, y, &chart, nullptr, 1, 0, x0, x0 + 10, x0 + 10);
        EXPECT_LE(of(kPrimText).size(), 2u);
        EXPECT_LE(x.tickCount(), 32768);
    }
}

TEST_F(CategoryLabels, MeasurementsForTheLayout) {
    labels({"North", "South"});
    ChartAxis &x = chart.axis(kAxisX);
    x.labelFontSize = 12;
    int16_t size = -1;
    // 0.3 cm is too narrow for these names at size 12, and the size handed back is 5.
    EXPECT_GT(maxCategoryLabelWidth(0.3, &size, &chart, nullptr), 0.0);
    EXPECT_EQ(size, 5);
    chart.kindOption = 1;
    // Shows that with kindOption at 1 the size is not written at all, while the width is 0.
    size = -1;
    EXPECT_EQ(maxCategoryLabelWidth(0.3, &size, &chart, nullptr), 0.0);
    EXPECT_EQ(size, -1);
    chart.kindOption = 0;

    // An angle no call would return, which proves that style 0 leaves it alone.
    int16_t angle = 123;
    chart.valueLabelStyle = 0;
    measureValueLabels(0.1, &angle, &chart, 1, 2);
    EXPECT_EQ(angle, 123);
    chart.valueLabelStyle = 2;
    // Ample room keeps the labels level, even with the last two arguments in falling order; 0.05
    // cm turns them upright.
    measureValueLabels(100.0, &angle, &chart, 2, 1);
    EXPECT_EQ(angle, 0);
    measureValueLabels(0.05, &angle, &chart, 1, 2);
    EXPECT_EQ(angle, 900);
    // Values of the Y columns on a scaled axis.
    chart.valueLabelStyle = 1;
    chart.valueDecimals = 3;
    // The role makes this a Y column, whose values are then considered. 12345.678 with three
    // decimals has nine characters, too wide for 0.05 cm but not for 10.
    chart.data.rows[0][1] = kRoleY;
    chart.data.rows[1][1] = 12345.678;
    chart.data.rows[2][1] = 1;
    chart.axis(kAxisY).scaleMode = 4;
    measureValueLabels(0.05, &angle, &chart, 1, 2);
    EXPECT_EQ(angle, 900);
    measureValueLabels(10.0, &angle, &chart, 1, 2);
    EXPECT_EQ(angle, 0);
    // Without a scale mode on the Y axis no column counts, so the narrow width that gave 900
    // before no longer turns the labels.
    chart.axis(kAxisY).scaleMode = 0;
    measureValueLabels(0.05, &angle, &chart, 1, 2);
    EXPECT_EQ(angle, 0) << "no column is considered";
}

}  // namespace
