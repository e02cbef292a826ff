// Moving a chart group moves the place or offset its element keeps in the
// chart definition, decoded from the element id by the chart core.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "app/chart/chartdef.h"
#include "app/chart/chartdrawing.h"
#include "app/drawing/drawhooks.h"
#include "app/drawing/groups.h"
#include "app/drawing/objcreate.h"
#include "app/drawing/objgeom.h"
#include "tests/app/drawing/drawing_support.h"

namespace {

// Chart positions as a chart definition would hand them out.
struct FakeChart {
    std::array<std::array<VyrPoint, 3>, kChartAxisCount> anchors{};
    std::vector<VyrPoint> labels = std::vector<VyrPoint>(30);
    std::vector<ChartPlace> texts = std::vector<ChartPlace>(5);
    std::array<ChartPlace, 3> titles{};
    // The result points into this object's own arrays and vectors, so it holds only while the
    // chart lives and no vector is resized. That is why move() asks for it afresh on every call.
    ChartElementPositions positions() {
        ChartElementPositions p{};
        for (int a = 0; a < kChartAxisCount; ++a) p.axisAnchors[a] = anchors[a].data();
        p.labelPoints = labels.data();
        p.labelCount = static_cast<int32_t>(labels.size());
        p.texts = texts.data();
        p.textCount = static_cast<int32_t>(texts.size());
        for (int i = 0; i < 3; ++i) p.titles[i] = &titles[i];
        return p;
    }
};

class ChartMove : public drawtest::DocTest {
protected:
    void SetUp() override {
        DocTest::SetUp();
        for (ChartAxis &a : def.axes)
            for (ChartOffset &o : a.anchors) o = ChartOffset{};
        // The group test reads elementOffsets[3], so at least four entries must exist.
        def.elementOffsets.resize(4);
        def.elementEntries.resize(4);
        doc.chart = &def;
        setDrawingChartHooks(chartHooksForDrawings());
    }
    void TearDown() override {
        setDrawingChartHooks({});
        doc.chart = nullptr;
        DocTest::TearDown();
    }
    // Moves by 10 in both directions. Stored y values run against the movement, which is why the
    // tests expect x 10 but y -10.
    void move(int16_t id) {
        ChartElementPositions p = chart.positions();
        moveChartPositions(&p, id, 10, 10);
    }
    FakeChart chart;
    ChartDef def;
};

TEST_F(ChartMove, WholeChartMovesEveryAnchorAndLabel) {
    move(20000);
    for (auto &axis : chart.anchors)
        for (VyrPoint &p : axis) {
            EXPECT_EQ(p.x, 10);
            EXPECT_EQ(p.y, -10);
        }
    for (VyrPoint &p : chart.labels) EXPECT_EQ(p.y, -10);
    EXPECT_EQ(chart.titles[0].moved, 0);
}

TEST_F(ChartMove, EachElementMovesItsOwnPosition) {
    // Ids count from one and the arrays from zero: 3 is the first anchor of axis 3, held in
    // anchors[2][0], and 10005 the second anchor of axis 5, held in anchors[4][1].
    move(3);
    EXPECT_EQ(chart.anchors[2][0].x, 10);
    move(10005);
    EXPECT_EQ(chart.anchors[4][1].y, -10);
    move(30001);  // axis 1's title: the third anchor of axis 2
    EXPECT_EQ(chart.anchors[1][2].x, 10);
    move(15001);
    EXPECT_EQ(chart.labels[1].x, 10);
    // Here the index is what remains after the base id: 25 - 22 gives labels[3], and 10023 - 10022
    // gives texts[1]. Texts keep the movement as a fraction of 600 and also record that they were
    // moved.
    move(25);
    EXPECT_EQ(chart.labels[3].x, 10);
    move(10023);
    EXPECT_DOUBLE_EQ(chart.texts[1].x, 10 / 600.0);
    EXPECT_DOUBLE_EQ(chart.texts[1].y, -10 / 600.0);
    EXPECT_EQ(chart.texts[1].moved, 1);
    move(20002);
    EXPECT_EQ(chart.titles[1].moved, 1);
}

TEST_F(ChartMove, PositionsOutsideTheChartAreLeftAlone) {
    const FakeChart before = chart;
    move(30021);  // the last axis has no record after it
    // The 30 labels fill indexes 0 to 29 and the 5 texts 0 to 4, so this id and the next one are
    // the first past each end.
    move(22 + 30);
    move(10022 + 5);
    move(12345);
    for (int a = 0; a < kChartAxisCount; ++a)
        for (int w = 0; w < 3; ++w) EXPECT_EQ(chart.anchors[a][w].x, before.anchors[a][w].x);
    for (auto &p : chart.labels) EXPECT_EQ(p.x, 0);
    for (auto &t : chart.texts) EXPECT_EQ(t.moved, 0);
}

TEST_F(ChartMove, ChartGroupMovesItsElementUnlessItsParentIsAChartGroup) {
    // Builds the whole chart as group -1, axis 3 as group -2 inside it, and a rectangle inside the
    // axis, so the axis group has a chart group as its parent.
    doc.currentGroupId = 0;
    ASSERT_EQ(createGroupObject(&window, 20000, 0, -1), 1);
    doc.currentGroupId = -1;
    ASSERT_EQ(createGroupObject(&window, 3, 0, -2), 1);
    doc.currentGroupId = -2;
    VyrBox b{0, 0, 10, 10};
    createRectObject(&window, &b);
    finishGroups(&doc);
    GraphicObject *whole = obj(1), *axis = obj(2);
    graphicClass(kObjGroup)->move(&doc, axis, 10, 10);
    EXPECT_EQ(def.axis(3).anchors[0].x, 0);
    EXPECT_EQ(axis->bounds.x, 10);
    graphicClass(kObjGroup)->move(&doc, whole, 10, 10);
    // The result is 10 and not 20: the axis group moves along inside the whole chart, but the
    // definition takes the movement once.
    EXPECT_EQ(def.axis(3).anchors[0].x, 10);
    EXPECT_EQ(def.axis(3).anchors[0].y, -10);
    EXPECT_EQ(def.elementOffsets[3].x, 10) << "the whole chart moves the label offsets too";
}

}  // namespace
