// The chart titles: their macros, their places over and under the plot,
// their groups, the positions they keep once moved, and the scene moved
// right when a title would start left of one centimetre.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <string>
#include <vector>

#include "app/chart/chartdef.h"
#include "app/plot/chartscene.h"
#include "app/plot/charttext.h"
#include "app/plot/charttitles.h"
#include "app/plot/plothelp.h"
#include "app/plot/scenedraw.h"
#include "app/plot/scenepass.h"
#include "app/plot/scenewrite.h"
#include "tests/support/layer_fixture.h"

namespace {

// Records what the titles ask the drawing to make.
struct Made {
    std::string what;  // "text" or "group"
    ChartPagePoint at;
    std::string text;
    int32_t group = 0;            // the current group of a text, the parent of a group
    int32_t element = 0, key = 0;  // of a group
};

// Stands in for the real drawing and keeps texts and groups in the order they are made; the other
// shapes are ignored. A text is stored with the current group at the moment of the call, which is
// how the tests see that the group was set before the text was made.
class RecordingTarget : public ChartDrawingTarget {
public:
    std::vector<Made> made;
    void createLine(ChartPagePoint, ChartPagePoint) override {}
    void createRect(ChartPagePoint, ChartPagePoint) override {}
    void createPolyline(const ChartPagePoint *, int32_t) override {}
    void createCurve(const ChartPagePoint *, const uint8_t *, int32_t) override {}
    void createText(ChartPagePoint at, const std::string &text) override {
        made.push_back({"text", at, text, currentGroup, 0, 0});
    }
    void createMarker(ChartPagePoint) override {}
    void createArc(ChartPagePoint, int16_t, int16_t, int16_t, int16_t) override {}
    void createGroup(int32_t elementId, int32_t, int32_t key) override {
        made.push_back({"group", {}, {}, currentGroup, elementId, key});
    }
    // Returns the first match, or null. The pointer leads into the list, so it is lost when the
    // list is cleared or grows.
    const Made *text(const std::string &t) const {
        for (const Made &m : made)
            if (m.what == "text" && m.text == t) return &m;
        return nullptr;
    }
};

TEST(TitleMacros, DateAndTimeInUpperCaseOnly) {
    std::tm when{};
    // The tm fields count years from 1900 and months from 0, so month 2 is March and the date
    // reads 05.03.2024.
    when.tm_year = 2024 - 1900;
    when.tm_mon = 2;
    when.tm_mday = 5;
    when.tm_hour = 9;
    when.tm_min = 7;
    when.tm_sec = 3;
    const struct {
        std::string in, out;
    } cases[] = {
        {"Run of #DATE, #TIME.", "Run of 05.03.2024, 09:07:03."},
        {"#date and #time stay", "#date and #time stay"},
        {"#DATE#TIME", "05.03.202409:07:03"},
        {"# DATE #DAT", "# DATE #DAT"},
        {"", ""},
    };
    for (const auto &c : cases) {
        std::string t = c.in;
        expandTitleMacros(t, when);
        EXPECT_EQ(t, c.out) << c.in;
    }
    // A title of macros alone doubles in length: the text stays bounded.
    std::string many;
    // Thirty macros of 5 characters expand to 300, and with the tail to 303. The size checked
    // below is therefore a cut at the limit, not the natural length.
    for (int i = 0; i < 30; ++i) many += "#DATE";
    many += "abc";
    expandTitleMacros(many, when);
    EXPECT_EQ(many.size(), kTitleExpandedMax);
    EXPECT_EQ(many.substr(0, 20), "05.03.202405.03.2024");
}

// Gives each title test a scene that already holds one line from x 1000 to 2000, standing for the
// plot. Tests read it back as primitive 1 to see whether the scene was moved.
class Titles : public testsupport::LayerTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LayerTest::SetUp());
        initChartDef(&chart);
        chartOutOfMemory = chartCoordOverflow = 0;
        ASSERT_EQ(sceneReset(), 1);
        enableSceneRecording();
        sceneState = SceneDrawState();
        // The view is global and one of the tests changes its extents, so it has to start from its
        // defaults here.
        sceneView = SceneView();
        sceneSetPickId(1, 0);
        sceneSetPen(3, 1);
        sceneAddLine(1000, 1000, 0, 2000, 1000, 0);  // a part of the plot
    }
    void TearDown() override {
        sceneFree();
        LayerTest::TearDown();
    }
    int16_t widthOf(int index, const std::string &text) {
        // The extent depends on the font currently set, so the title's own font is chosen before
        // measuring. It stays set afterwards.
        setChartFont(&chart, chart.titleStyle[index].font, chart.titleStyle[index].size, 0);
        int16_t w = 0, h = 0;
        chartTextExtentUnits(&chart, text.c_str(), &w, &h);
        return w;
    }
    int16_t heightOf(int index, const std::string &text) {
        setChartFont(&chart, chart.titleStyle[index].font, chart.titleStyle[index].size, 0);
        int16_t w = 0, h = 0;
        chartTextExtentUnits(&chart, text.c_str(), &w, &h);
        return h;
    }
    ChartDef chart;
    RecordingTarget target;
    // Plot area x max, x min, y max, y min in scene units.
    int16_t box[4] = {9000, 3000, 6000, 2400};
};

TEST_F(Titles, EachTitleIsATextInAGroupOfItsOwn) {
    chart.titles = {std::string("Upper"), std::string("Main"), std::string("Below")};
    drawChartTitles(&chart, target, box);
    ASSERT_EQ(target.made.size(), 6u);
    for (int i = 0; i < 3; ++i) {
        // The text is made first and its group right after it, so the two alternate in the list.
        // The negated element number links them: it is the text's current group and the key of the
        // group that follows.
        const Made &text = target.made[static_cast<size_t>(2 * i)], &group = target.made[static_cast<size_t>(2 * i + 1)];
        EXPECT_EQ(text.what, "text");
        EXPECT_EQ(group.what, "group");
        EXPECT_EQ(text.group, -group.element) << "the text is a member of the title's group";
        EXPECT_EQ(group.key, -group.element);
        EXPECT_EQ(group.group, 0);
    }
    EXPECT_EQ(target.made[1].element, 20002);  // title 2 first: title 1 stands on it
    EXPECT_EQ(target.made[3].element, 20001);
    EXPECT_EQ(target.made[5].element, 20003);
    EXPECT_EQ(target.attrs.mixMode, 2);
}

TEST_F(Titles, PlacesOverAndUnderThePlot) {
    // Scene y upwards becomes page y downwards (the target's origin is 0, 0).
    struct Case {
        const char *name;
        std::array<const char *, 3> titles;
        uint8_t alignAbove, alignBelow;
    } cases[] = {
        {"centred, both above", {"Upper", "Main", ""}, 1, 1},
        {"title 1 alone takes title 2's place", {"Upper", "", ""}, 0, 1},
        {"right-aligned, and one below", {"", "Main", "Below"}, 2, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from the defaults drops the title places stored by the previous case.
        initChartDef(&chart);
        target.made.clear();
        for (int i = 0; i < 3; ++i) chart.titles[static_cast<size_t>(i)] = std::string(c.titles[static_cast<size_t>(i)]);
        chart.titleAlignAbove = c.alignAbove;
        chart.titleAlignBelow = c.alignBelow;
        drawChartTitles(&chart, target, box);
        auto expectX = [&](int index, const char *t, uint8_t align) {
            const Made *m = target.text(t);
            ASSERT_NE(m, nullptr) << t;
            const int16_t w = widthOf(index, t);
            // Left starts at the plot's x minimum, 3000. Centred takes the middle, 6000, less half
            // the text width, and right ends the text at 9000. A text 500 wide would start at
            // 3000, 5750 or 8500.
            const int expected = align == 0 ? 3000 : align == 1 ? 3000 + 3000 - w / 2 : 9000 - w;
            EXPECT_EQ(m->at.x, expected) << t;
        };
        const bool main = *c.titles[1] != 0;
        if (main) {
            expectX(1, "Main", c.alignAbove);
            // Title 2 stands 420 units, 0.7 cm, over the plot's top at 6000. The sign turns
            // because page y grows downwards.
            EXPECT_EQ(target.text("Main")->at.y, -(6000 + 420));
        }
        if (*c.titles[0]) {
            expectX(0, "Upper", c.alignAbove);
            // Title 1 clears title 2 by one and a half times the height of title 2, not its own.
            // With a height of 200 it would stand at 6420 + 300 = 6720.
            const int y = main ? 6000 + 420 + static_cast<int>(1.5 * heightOf(1, "Main")) : 6000 + 420;
            EXPECT_EQ(target.text("Upper")->at.y, -y);
        }
        if (*c.titles[2]) {
            expectX(2, "Below", c.alignBelow);
            // The title below hangs two of its own text heights under the plot's base at 2400.
            EXPECT_EQ(target.text("Below")->at.y, -(2400 - 2 * heightOf(2, "Below")));
        }
        // The places are kept in centimetres for the group moves.
        if (main) {
            EXPECT_DOUBLE_EQ(chart.titlePositions[1].x, target.text("Main")->at.x / 600.0);
            EXPECT_DOUBLE_EQ(chart.titlePositions[1].y, target.text("Main")->at.y / 600.0);
        }
    }
}

TEST_F(Titles, TitleBelowALowPlotStaysAboveOneCentimetre) {
    chart.titles = {std::nullopt, std::nullopt, std::string("Below")};
    const int16_t low[4] = {9000, 3000, 6000, 600};
    drawChartTitles(&chart, target, low);
    ASSERT_NE(target.text("Below"), nullptr);
    // Two text heights below a base of 600 would fall under one centimetre, so the place is held
    // at 600 units.
    EXPECT_EQ(target.text("Below")->at.y, -600);
}

TEST_F(Titles, AMovedTitleKeepsItsPlace) {
    chart.titles = {std::nullopt, std::string("Main"), std::nullopt};
    // The 1 in the third member marks the title as moved. Its place is in page centimetres with y
    // downwards, so 3.0 and -2.5 become 1800 and -1500.
    chart.titlePositions[1] = {3.0, -2.5, 1};
    drawChartTitles(&chart, target, box);
    ASSERT_NE(target.text("Main"), nullptr);
    EXPECT_EQ(target.text("Main")->at.x, 1800);
    EXPECT_EQ(target.text("Main")->at.y, -1500);
    EXPECT_DOUBLE_EQ(chart.titlePositions[1].x, 3.0);  // not rewritten
    const int16_t bigger[4] = {15000, 1200, 9000, 1200};
    // The lookup returns the first match, so the text of the first drawing would otherwise be
    // found again and hide a change.
    target.made.clear();
    drawChartTitles(&chart, target, bigger);
    EXPECT_EQ(target.text("Main")->at.x, 1800);
}

TEST_F(Titles, APlotLeftOfOneCentimetreMovesRightUnderALeftTitle) {
    chart.titles = {std::nullopt, std::string("Main"), std::nullopt};
    chart.titleAlignAbove = 0;
    // The extents are set by hand because no plot is drawn here. They must agree with the box
    // passed in for the shift to be checked.
    sceneView.extents[0] = 7000;
    sceneView.extents[1] = 300;
    const int16_t left[4] = {7000, 300, 6000, 2400};  // the plot's left edge at 0.5 cm
    drawChartTitles(&chart, target, left);
    // The title can't start left of 600, and the plot's edge is at 300, so the whole scene moves
    // right by the missing 300: the line goes from 1000 to 1300, and the extents from 7000 and 300
    // to 7300 and 600.
    EXPECT_EQ(target.text("Main")->at.x, 600);
    const ScenePrimitive &line = chartScene.at(1);
    EXPECT_EQ(std::min(line.points[0].x, line.points[1].x), 1300);
    EXPECT_EQ(std::max(line.points[0].x, line.points[1].x), 2300);
    EXPECT_EQ(sceneView.extents[0], 7300);
    EXPECT_EQ(sceneView.extents[1], 600);
}

TEST_F(Titles, EmptyAndMissingTitlesMakeNothing) {
    chart.titles = {std::string(""), std::nullopt, std::string("")};
    drawChartTitles(&chart, target, box);
    EXPECT_TRUE(target.made.empty());
    // The line still starts at 1000, so empty titles don't set off the move to the right either.
    EXPECT_EQ(std::min(chartScene.at(1).points[0].x, chartScene.at(1).points[1].x), 1000);
}

}  // namespace
