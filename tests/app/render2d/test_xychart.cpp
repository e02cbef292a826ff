// The XY chart driver and curve painter: into the chart scene, and from
// worksheet columns through the chart thread into a drawing window.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/chart/chartwin_fixture.h"
#include "app/chart/chartdata.h"
#include "app/chart/chartdrawing.h"
#include "app/chart/chartscene.h"
#include "app/chart/chartthread.h"
#include "app/chart/plothelp.h"
#include "app/chart/scenepass.h"
#include "app/chart/scenewrite.h"
#include "app/drawing/objlist.h"
#include "app/render2d/renderers2d.h"
#include "app/render2d/xychart.h"
#include "app/chart/chartstyle.h"
#include "layer/core/vyrwin.h"
#include "app/worksheet/tabledoc.h"
#include "app/worksheet/tableedit.h"
#include "app/worksheet/tablewin.h"
#include "platform/pf_form.h"
#include "app/chart/kinddialogs.h"
#include "layer/core/vyrform.h"
#include "tests/support/form_script.h"

namespace {

using drawwintest::DrawingWindow;

// A data block made directly: columns of a role each.
void fill(ChartDef &chart, const std::vector<std::pair<int16_t, std::vector<double>>> &columns) {
    size_t n = 0;
    for (const auto &c : columns) n = std::max(n, c.second.size());
    ASSERT_TRUE(chart.data.allocate(static_cast<int32_t>(n), static_cast<int32_t>(columns.size())));
    for (size_t c = 0; c < columns.size(); ++c) {
        chart.data.rows[0][c + 1] = columns[c].first;
        chart.data.columnNames[c + 1] = "C" + std::to_string(c + 1);
        for (size_t r = 0; r < columns[c].second.size(); ++r) chart.data.rows[r + 1][c + 1] = columns[c].second[r];
    }
}

class XyScene : public DrawingWindow {
protected:
    void SetUp() override {
        DrawingWindow::SetUp();
        initChartDef(&chart);
        initSeriesStyles(&chart);
        chartOutOfMemory = chartCoordOverflow = 0;
        ASSERT_EQ(sceneReset(), 1);
        enableSceneRecording();
        sceneState = SceneDrawState();
        sceneView = SceneView();
    }
    void TearDown() override {
        sceneFree();
        DrawingWindow::TearDown();
    }
    std::vector<const ScenePrimitive *> of(uint8_t kind, int32_t element) const {
        std::vector<const ScenePrimitive *> v;
        for (const ScenePrimitive &p : chartScene.list)
            if (p.kind == kind && (element == 0 || p.elementId == element)) v.push_back(&p);
        return v;
    }
    bool hasText(const std::string &t) const {
        for (const ScenePrimitive &p : chartScene.list)
            if (p.kind == kPrimText && p.text == t) return true;
        return false;
    }
    ChartDef chart;
};

TEST(XyPairing, XColumnsPairFromTheRight) {
    const int32_t one[] = {3}, three[] = {1, 3, 5};
    EXPECT_EQ(pairedXColumn(one, 1, 2, 3), 3);
    EXPECT_EQ(pairedXColumn(three, 3, 1, 3), 1);
    EXPECT_EQ(pairedXColumn(three, 3, 3, 3), 5);
    EXPECT_EQ(pairedXColumn(nullptr, 0, 1, 2), 0);
}

TEST_F(XyScene, TwoSeriesOverOneXColumn) {
    fill(chart, {{kRoleX, {1, 2, 3, 4, 5}}, {kRoleY, {2, 4, 3, 7.3, 5}}, {kRoleY, {1, 1, 2, 2, 3}}});
    ASSERT_EQ(drawXyChart(&chart, 0), 1);
    const ChartAxis &x = chart.axes[kAxisX - 1], &y = chart.axes[kAxisY - 1];
    EXPECT_LE(x.minimum, 1.0);
    EXPECT_GE(x.maximum, 5.0);
    EXPECT_EQ(y.minimum, 0.0);  // a Y axis takes in zero
    EXPECT_GE(y.maximum, 7.3);
    EXPECT_EQ(x.titleText.value_or(""), "C1");
    for (int k = 1; k <= 2; ++k) {
        const auto lines = of(kPrimPoly, seriesElementId(k, 0));
        ASSERT_EQ(lines.size(), 1u) << k;
        EXPECT_EQ(lines[0]->pointCount(), 5);
        EXPECT_EQ(of(kPrimMarker, seriesElementId(k, 0)).size(), 5u);
        EXPECT_EQ(of(kPrimMarker, seriesElementId(k, 1)).size(), 1u);  // the legend entry's
    }
    // The first point of series 1 sits at (1, 2) on the axes.
    const ScenePoint p = of(kPrimPoly, seriesElementId(1, 0))[0]->points[0];
    EXPECT_NEAR(p.x, toPlotUnits(x.placement[0] + (1 - x.minimum) * x.length / (x.maximum - x.minimum)), 1);
    EXPECT_NEAR(p.y, toPlotUnits(y.placement[1] + 2 * y.length / (y.maximum - y.minimum)), 1);
    EXPECT_TRUE(hasText("C2"));  // the legend
    EXPECT_TRUE(hasText("C3"));
    EXPECT_FALSE(of(kPrimText, kAxisX).empty());
    EXPECT_FALSE(of(kPrimText, kAxisY).empty());
}

TEST_F(XyScene, AGapBreaksTheCurveAndStepsAddCorners) {
    fill(chart, {{kRoleX, {1, 2, 3, 4, 5}}, {kRoleY, {2, 4, kChartMissing, 7, 5}}});
    ASSERT_EQ(drawXyChart(&chart, 0), 1);
    const auto lines = of(kPrimPoly, seriesElementId(1, 0));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->pointCount(), 2);
    EXPECT_EQ(lines[1]->pointCount(), 2);
    sceneReset();
    enableSceneRecording();
    ASSERT_EQ(drawXyChart(&chart, 1), 1);
    const auto steps = of(kPrimPoly, seriesElementId(1, 0));
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0]->pointCount(), 3);
    EXPECT_EQ(steps[0]->points[1].y, steps[0]->points[0].y);
    EXPECT_EQ(steps[0]->points[1].x, steps[0]->points[2].x);
}

TEST_F(XyScene, RowNumbersWithoutXColumns) {
    fill(chart, {{kRoleY, {3, 1, 2}}});
    ASSERT_EQ(drawXyChart(&chart, 0), 1);
    const ChartAxis &x = chart.axes[kAxisX - 1];
    EXPECT_EQ(x.minimum, 0.5);
    EXPECT_EQ(x.maximum, 3.5);
    EXPECT_EQ(x.tickCount(), 3);
    EXPECT_TRUE(hasText("1") && hasText("2") && hasText("3"));
}

TEST_F(XyScene, RefusalsAreNotReportedAsSuccess) {
    fill(chart, {{kRoleX, {1, 2, 3}}, {kRoleY, {kChartMissing, kChartMissing, kChartMissing}}});
    EXPECT_EQ(drawXyChart(&chart, 0), 0);
    ASSERT_EQ(drawwintest::boxes().size(), 1u);
    EXPECT_NE(drawwintest::boxes()[0].find("Column 2"), std::string::npos);
    ChartDef one;
    initChartDef(&one);
    fill(one, {{kRoleX, {1}}, {kRoleY, {2}}});
    EXPECT_EQ(drawXyChart(&one, 0), 0);
    ChartDef mismatch;
    initChartDef(&mismatch);
    fill(mismatch, {{kRoleX, {1, 2}}, {kRoleX, {1, 2}}, {kRoleY, {1, 2}}, {kRoleY, {1, 2}}, {kRoleY, {3, 4}}});
    EXPECT_EQ(drawXyChart(&mismatch, 0), 0);
}

// Worksheet columns drawn by the chart thread into a drawing window.
class XyWindow : public chartwintest::ChartWindow {
protected:
    void SetUp() override {
        DrawingWindow::SetUp();
        installRenderer(drawXyChart);
        sheet_ = newTableDocument(0x20, 2, 2);
        ASSERT_NE(sheet_, nullptr);
        TableDoc *t = tableDocOf(sheet_);
        for (int32_t c = 1; c <= 3; ++c) {
            setCell(sheet_, 0, c, c == 1 ? "Time" : c == 2 ? "Signal" : "Noise", 0);
            for (int32_t l = 1; l <= 12; ++l) {
                const double v = c == 1 ? l * 0.5 : c == 2 ? std::sin(l * 0.5) * 4 + 5 : (l % 3) + 1;
                setCell(sheet_, l, c, std::to_string(v).c_str(), 0);
            }
            setColumnRoleFields(t, c, 1, c == 1 ? kRoleX : kRoleY, 0);
        }
        setColumnRoleFields(t, 3, 2, kRoleY, 0);
        setTableSelection(sheet_, 1, 1, 12, 3, -1, 1, 1, 1);
        ASSERT_EQ(buildDataMatrix(sheet_, doc_->chart, 0), 1);
    }
};

TEST_F(XyWindow, TheChartBecomesGroupsOfAxesAndSeries) {
    command(81);
    startChartThread(window_);
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(drawwintest::boxes().empty());
    int chartGroups = 0, members = 0;
    const int32_t count = objListCount(doc_->objects, 0);
    for (int32_t i = 1; i <= count; ++i) {
        auto *o = static_cast<const GraphicObject *>(objListGet(doc_->objects, i));
        if (!o || objListIsDeleted(o)) continue;
        if (o->type == kObjGroup)
            chartGroups += isChartGroup(o);
        else
            members += o->groupId > 0;
    }
    // The chart, both axes and both series at least.
    EXPECT_GE(chartGroups, 5);
    EXPECT_GT(members, 20);
    if (const char *path = std::getenv("ZELK_XY_SCREENSHOT")) {
        EXPECT_TRUE(pfFormGrab(window_->frameWindow, path));
    }
}

}  // namespace

namespace {

// The line command of the worksheet menu, with the program's renderers.
class LineCommand : public XyWindow {
protected:
    void SetUp() override {
        XyWindow::SetUp();
        setChartRenderers({});
        installRenderers2d();
    }
    // Drawing windows other than the fixture's own.
    std::vector<VyrWindow *> newDrawings() const {
        std::vector<VyrWindow *> v;
        for (int16_t i = 0; VyrWindow *w = vyrWinGet(i); ++i)
            if (w != window_ && drawingOf(w)) v.push_back(w);
        return v;
    }
};

TEST_F(LineCommand, SelectedColumnsBecomeALineChartInANewDrawing) {
    testsupport::FormScript dialog{{[](VyrForm *f) { pfTestPostClick(f->clientWindow, kLineOk); }}};
    dialog.start();
    ASSERT_EQ(lineChartCmd(sheet_), 1);
    ASSERT_TRUE(waitIdle());
    const auto drawings = newDrawings();
    ASSERT_EQ(drawings.size(), 1u);
    DrawingDoc *doc = drawingOf(drawings[0]);
    ASSERT_NE(doc->chart, nullptr);
    EXPECT_EQ(doc->chart->kind, 1);
    EXPECT_EQ(doc->chart->data.rowCount, 12);
    int chartGroups = 0, polylines = 0, texts = 0;
    const int32_t count = objListCount(doc->objects, 0);
    for (int32_t i = 1; i <= count; ++i) {
        auto *o = static_cast<const GraphicObject *>(objListGet(doc->objects, i));
        if (!o || objListIsDeleted(o)) continue;
        chartGroups += o->type == kObjGroup && isChartGroup(o);
        polylines += o->type == kObjPolyline;
        texts += o->type == kObjText;
    }
    EXPECT_GE(chartGroups, 5);
    EXPECT_GE(polylines, 2);  // one curve per series
    EXPECT_GE(texts, 8);      // tick labels, title and legend
    EXPECT_TRUE(drawwintest::boxes().empty());
}

TEST_F(LineCommand, KindsWithoutARendererSaySoAndOpenNothing) {
    testsupport::FormScript dialog{{[](VyrForm *f) { pfTestPostClick(f->clientWindow, kBarOk); }}};
    dialog.start();
    EXPECT_EQ(barChartCmd(sheet_), 0);
    ASSERT_EQ(drawwintest::boxes().size(), 1u);
    EXPECT_NE(drawwintest::boxes()[0].find("not available yet"), std::string::npos);
    EXPECT_TRUE(newDrawings().empty());
}

}  // namespace
