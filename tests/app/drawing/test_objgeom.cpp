#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "app/drawing/editor_standins.h"
#include "app/drawing/groups.h"
#include "app/drawing/objcreate.h"
#include "app/drawing/objgeom.h"
#include "tests/app/drawing/drawing_support.h"

namespace {

using Geometry = drawtest::DocTest;

TEST_F(Geometry, BoxBoundsFromASignedSize) {
    GraphicObject o{};
    o.type = kObjRect;
    o.anchorX = o.anchorY = 100;
    o.value1 = -40;
    o.value2 = 20;
    updateObjectBounds(&doc, &o);
    EXPECT_EQ(o.bounds.x, 60);
    EXPECT_EQ(o.bounds.y, 100);
    EXPECT_EQ(o.bounds.w, 41);
    EXPECT_EQ(o.bounds.h, 21);
}

struct ArcCase {
    int16_t start, end;
    VyrRect bounds;
};

class ArcBounds : public drawtest::DocTest, public ::testing::WithParamInterface<ArcCase> {};

// An ellipse of radii 100 and 50 about the origin.
TEST_P(ArcBounds, CoverTheExtremesTheArcPasses) {
    const ArcCase c = GetParam();
    ASSERT_EQ(createArcObject(&window, 0, 0, 100, 50, c.start, c.end), 1);
    const VyrRect b = obj(1)->bounds;
    EXPECT_EQ(b.x, c.bounds.x);
    EXPECT_EQ(b.y, c.bounds.y);
    EXPECT_EQ(b.w, c.bounds.w);
    EXPECT_EQ(b.h, c.bounds.h);
}

INSTANTIATE_TEST_SUITE_P(
    Angles, ArcBounds,
    ::testing::Values(ArcCase{3500, 100, {0, -9, 101, 19}},   // passes 0 degrees: the right extreme
                      ArcCase{100, 800, {0, -49, 99, 50}},    // passes nothing: centre and end points
                      ArcCase{0, 900, {0, -50, 101, 51}},     // a quadrant
                      ArcCase{-900, 900, {0, -50, 101, 101}}, // a negative start passes 0 degrees too
                      ArcCase{2700, 4500, {0, -50, 101, 101}}, // an end past one turn wraps
                      ArcCase{900, 2700, {-100, -50, 101, 101}},
                      ArcCase{4500, 900, {-100, -50, 201, 101}},  // one turn apart: the whole ellipse
                      ArcCase{0, 3600, {-100, -50, 201, 101}}, ArcCase{450, 450, {-100, -50, 201, 101}}));

TEST_F(Geometry, LineAndPointsBounds) {
    createLineObjectTo(&window, 10, 10, kLineOpMoveTo);
    createLineObjectTo(&window, -10, 30, kLineOpLineTo);
    EXPECT_EQ(obj(1)->bounds.x, -10);
    EXPECT_EQ(obj(1)->bounds.w, 21);
    EXPECT_EQ(obj(1)->bounds.h, 21);
    const VyrPoint p[3] = {{5, 5}, {-5, 20}, {30, 0}};
    createPolylineObject(&window, p, 6);
    EXPECT_EQ(obj(2)->bounds.x, -5);
    EXPECT_EQ(obj(2)->bounds.y, 0);
    EXPECT_EQ(obj(2)->bounds.w, 36);
    EXPECT_EQ(obj(2)->bounds.h, 21);
}

ScaleRecord scaleBy(double fx, double fy, int16_t ox = 0, int16_t oy = 0) {
    return ScaleRecord{1, 1, ox, oy, fx, fy};
}

struct ArcScaleCase {
    double fx, fy;
    int16_t start, end;
};

class ArcScale : public drawtest::DocTest, public ::testing::WithParamInterface<ArcScaleCase> {};

TEST_P(ArcScale, NegativeFactorsMirrorTheAngles) {
    const ArcScaleCase c = GetParam();
    ASSERT_EQ(createArcObject(&window, 100, 50, 40, 20, 300, 900), 1);
    const ScaleRecord s = scaleBy(c.fx, c.fy);
    graphicClass(kObjArc)->scale(&doc, obj(1), &s);
    EXPECT_EQ(obj(1)->value3, c.start);
    EXPECT_EQ(obj(1)->value4, c.end);
    EXPECT_EQ(obj(1)->value1, std::abs(static_cast<int>(40 * c.fx)));
    EXPECT_EQ(obj(1)->anchorX, static_cast<int>(100 * c.fx));
}

INSTANTIATE_TEST_SUITE_P(Factors, ArcScale,
                         ::testing::Values(ArcScaleCase{-1, 1, 900, 1500}, ArcScaleCase{1, -1, 2700, 3300},
                                           ArcScaleCase{-1, -1, 2100, 2700}, ArcScaleCase{2, 1, 300, 900},
                                           ArcScaleCase{-2, 3, 900, 1500}));

TEST_F(Geometry, BoxScaledByNegativeFactorsKeepsAPositiveSize) {
    VyrBox b{10, 20, 50, 40};
    createRectObject(&window, &b);
    const ScaleRecord s = scaleBy(-1, -2);
    graphicClass(kObjRect)->scale(&doc, obj(1), &s);
    updateObjectBounds(&doc, obj(1));
    EXPECT_EQ(obj(1)->anchorX, -50);
    EXPECT_EQ(obj(1)->anchorY, -80);
    EXPECT_EQ(obj(1)->value1, 40);
    EXPECT_EQ(obj(1)->value2, 40);
    EXPECT_EQ(obj(1)->lineWidth, 6);  // |x factor| 1
}

TEST_F(Geometry, ScaleRoundsHalvesAwayFromZeroAboutTheOrigin) {
    EXPECT_EQ(scaleCoord(15, 10, 0.5), 13);   // 2.5 -> 3
    EXPECT_EQ(scaleCoord(5, 10, 0.5), 7);     // -2.5 -> -3
    EXPECT_EQ(scaleCoord(30000, 0, 4), 32767);  // held at the 16-bit limit
}

struct TextScaleCase {
    int16_t angle;
    int16_t scaleText;
    int16_t size;
};

class TextScale : public drawtest::DocTest, public ::testing::WithParamInterface<TextScaleCase> {};

TEST_P(TextScale, SizeFollowsTheFactorAlongTheText) {
    const TextScaleCase c = GetParam();
    doc.attrs.textSize = 12;
    doc.attrs.textAngle = c.angle;
    GraphicObject *t = createTextObject(&window, 10, 10, "abc");
    ASSERT_NE(t, nullptr);
    ScaleRecord s = scaleBy(2, 1);
    s.scaleText = c.scaleText;
    graphicClass(kObjText)->scale(&doc, t, &s);
    EXPECT_EQ(textSize(t), c.size);
    EXPECT_EQ(t->anchorX, 20);
}

INSTANTIATE_TEST_SUITE_P(Angles, TextScale,
                         ::testing::Values(TextScaleCase{900, 1, 12}, TextScaleCase{0, 1, 24},
                                           TextScaleCase{1800, 1, 24}, TextScaleCase{2700, 1, 12},
                                           TextScaleCase{0, 0, 12}));

TEST_F(Geometry, TextShrinksToAtLeastOnePoint) {
    GraphicObject *t = createTextObject(&window, 0, 0, "a");
    const ScaleRecord s = scaleBy(0.01, 0.01);
    graphicClass(kObjText)->scale(&doc, t, &s);
    EXPECT_EQ(textSize(t), 1);
}

TEST_F(Geometry, MarkersAndLineWidthsFollowTheXFactor) {
    doc.attrs.markerSize = 100;
    doc.attrs.markerSymbol = 1;
    createMarkerObject(&window, 10, 10, 0);
    ScaleRecord s = scaleBy(-3, 1);
    graphicClass(kObjMarker)->scale(&doc, obj(1), &s);
    EXPECT_EQ(obj(1)->value2, 300);
    EXPECT_EQ(obj(1)->lineWidth, 18);
    s.scaleLineWidths = 0;
    graphicClass(kObjMarker)->scale(&doc, obj(1), &s);
    EXPECT_EQ(obj(1)->lineWidth, 18);
}

TEST_F(Geometry, PointsScaleAboutTheOrigin) {
    const VyrPoint p[3] = {{10, 10}, {20, 10}, {20, 30}};
    createPolylineObject(&window, p, 6);
    const ScaleRecord s = scaleBy(2, -1, 10, 10);
    graphicClass(kObjPolyline)->scale(&doc, obj(1), &s);
    VyrPoint q[3];
    expandPoints(obj(1), q);
    EXPECT_EQ(q[1].x, 30);
    EXPECT_EQ(q[1].y, 10);
    EXPECT_EQ(q[2].x, 30);
    EXPECT_EQ(q[2].y, -10);
}

TEST_F(Geometry, SelectionMovesAndScalesOnlyTheUnlockedSelection) {
    VyrBox b{0, 0, 10, 10};
    createRectObject(&window, &b);
    createRectObject(&window, &b);
    createRectObject(&window, &b);
    obj(1)->flags = kObjSelected;
    obj(2)->flags = kObjSelected | kObjLocked;
    moveSelection(&doc, 5, 7);
    EXPECT_EQ(obj(1)->anchorX, 5);
    EXPECT_EQ(obj(1)->bounds.y, 7);
    EXPECT_EQ(obj(2)->anchorX, 0);
    EXPECT_EQ(obj(3)->anchorX, 0);
    EXPECT_EQ(doc.modified, 1);
    const ScaleRecord s = scaleBy(2, 2, 5, 7);
    scaleSelection(&doc, &s);
    EXPECT_EQ(obj(1)->bounds.w, 21);
    EXPECT_EQ(obj(2)->bounds.w, 11);
}

TEST_F(Geometry, RotateModeMovesItsCentreWithTheSelection) {
    doc.currentTool = kToolRotate;
    doc.rotationCentreX = 100;
    moveSelection(&doc, -30, 4);
    EXPECT_EQ(doc.rotationCentreX, 70);
    EXPECT_EQ(doc.rotationCentreY, 4);
}

// Chart positions as a chart definition would hand them out.
struct FakeChart {
    std::array<std::array<VyrPoint, 3>, kChartAxisCount> anchors{};
    std::vector<VyrPoint> labels = std::vector<VyrPoint>(30);
    std::vector<ChartPlace> texts = std::vector<ChartPlace>(5);
    std::array<ChartPlace, 3> titles{};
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

FakeChart *g_chart = nullptr;
int16_t fakePositions(DrawingDoc *, ChartElementPositions *out) {
    *out = g_chart->positions();
    return 1;
}

class ChartMove : public drawtest::DocTest {
protected:
    void SetUp() override {
        DocTest::SetUp();
        g_chart = &chart;
        standinChartPositions = fakePositions;
        doc.chart = reinterpret_cast<ChartDef *>(&chart);
    }
    void TearDown() override {
        standinChartPositions = nullptr;
        g_chart = nullptr;
        DocTest::TearDown();
    }
    void move(int16_t id) {
        ChartElementPositions p = chart.positions();
        moveChartPositions(&p, id, 10, 10);
    }
    FakeChart chart;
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
    move(3);
    EXPECT_EQ(chart.anchors[2][0].x, 10);
    move(10005);
    EXPECT_EQ(chart.anchors[4][1].y, -10);
    move(30001);  // axis 1's title: the third anchor of axis 2
    EXPECT_EQ(chart.anchors[1][2].x, 10);
    move(15001);
    EXPECT_EQ(chart.labels[1].x, 10);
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
    move(22 + 30);
    move(10022 + 5);
    move(12345);
    for (int a = 0; a < kChartAxisCount; ++a)
        for (int w = 0; w < 3; ++w) EXPECT_EQ(chart.anchors[a][w].x, before.anchors[a][w].x);
    for (auto &p : chart.labels) EXPECT_EQ(p.x, 0);
    for (auto &t : chart.texts) EXPECT_EQ(t.moved, 0);
}

TEST_F(ChartMove, ChartGroupMovesItsElementUnlessItsParentIsAChartGroup) {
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
    EXPECT_EQ(chart.anchors[2][0].x, 0);
    EXPECT_EQ(axis->bounds.x, 10);
    graphicClass(kObjGroup)->move(&doc, whole, 10, 10);
    EXPECT_EQ(chart.anchors[2][0].x, 10);
    EXPECT_EQ(chart.anchors[2][0].y, -10);
}

TEST_F(Geometry, CopiesAreRenumberedForTheBatchThatReceivesThem) {
    ObjectList *clip = objListCreate();
    ASSERT_EQ(createGroupObject(&window, 4, 1, -1), 1);
    doc.currentGroupId = -1;
    VyrBox b{0, 0, 10, 10};
    createRectObject(&window, &b);
    finishGroups(&doc);
    GraphicObject *g = copyObjectRecord(&doc, doc.objects, clip, 1, 1);
    GraphicObject *r = copyObjectRecord(&doc, doc.objects, clip, 2, 1);
    ASSERT_TRUE(g && r);
    EXPECT_EQ(groupMemberId(g), -1);
    EXPECT_EQ(r->groupId, -1);
    EXPECT_EQ(groupElementId(g), 0);  // a copy is never a chart group
    EXPECT_EQ(groupOwnHandle(g), 1);
    EXPECT_EQ(objListHandleRecord(clip, 1), g);  // the handle lives in the copy's list
    objListDestroy(clip);
}

TEST_F(Geometry, PageInnerRectByPaperSystem) {
    doc.page = VyrRect{-8910, -6300, 17820, 12600};
    VyrRect r;
    pageInnerRect(&doc, &r);
    EXPECT_EQ(r.x, -8310);
    EXPECT_EQ(r.w, 16620);
    doc.paperSystem = 1;
    pageInnerRect(&doc, &r);
    EXPECT_EQ(r.y, -5538);
    EXPECT_EQ(r.h, 11076);
}

}  // namespace
