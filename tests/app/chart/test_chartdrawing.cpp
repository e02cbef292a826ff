// Charts drawn on the chart thread into a real drawing window on the
// offscreen platform: worksheet columns, the chart thread, drawing objects
// grouped per element, and the repaint, with the window busy meanwhile.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "tests/app/chart/chartwin_fixture.h"
#include "app/chart/chartdata.h"
#include "app/chart/chartdrawing.h"
#include "app/plot/chartfpe.h"
#include "app/plot/chartscene.h"
#include "app/chart/chartthread.h"
#include "app/plot/scenepass.h"
#include "app/plot/scenewrite.h"
#include "app/drawing/objcreate.h"
#include "app/drawing/objgeom.h"
#include "app/drawing/objlist.h"
#include "app/worksheet/tabledoc.h"
#include "platform/pf_form.h"
#include "app/worksheet/tableedit.h"
#include "app/worksheet/tablewin.h"
#include "layer/core/vyrform.h"
#include "platform/pf_window.h"
#include "tests/support/form_script.h"

namespace {

using drawwintest::DrawingWindow;

// One polyline per Y column across the page, one group per series.
int16_t seriesRenderer(ChartDef *chart, int16_t) {
    sceneView.lighting = 0;
    sceneSetPen(4, 1);
    sceneSetFilled(0);
    sceneSetFillMode(1);  // outlines take the pen width
    sceneSetLineType(1);
    // The root entry: the series and axis entries below name 20000 as their last argument. With
    // one entry for the root, two for the Y series and one for the axis, the tests count four
    // chart groups.
    addPickEntry(20000, 0, 0, 0);
    for (int32_t c = 1; c <= chart->data.columnCount; ++c) {
        if (chart->data.role(c) != kRoleY) continue;
        // The pick id set here applies to what is recorded next, so it must precede the points.
        // Column 2, for example, records under id 23.
        sceneSetPickId(21 + c, 0);
        addPickEntry(21 + c, 0, c, 20000);
        // The last argument runs 0 to begin the polyline, 1 for a point and 2 to end it. With
        // three rows the points stand at x 13, 16 and 19.
        scenePolylinePoint(0, 0, 0, 0);
        for (int32_t r = 1; r <= chart->data.rowCount; ++r)
            scenePolylinePointD(10.0 + r * 3.0, 9.0 + chart->data.at(r, c), 0, 1);
        scenePolylinePoint(0, 0, 0, 2);
    }
    // An axis label: texts are measured on the chart thread too.
    sceneSetPickId(1, 0);
    addPickEntry(1, 0, 0, 20000);
    sceneSetTextFont(chart, chart->chartFont, 12, 0);
    sceneAddTextD(chart, 10.0, 8.0, 0, "Label");
    return 1;
}

// A small chart of every kind of primitive, for a person to look at.
int16_t pictureRenderer(ChartDef *chart, int16_t) {
    sceneView.lighting = 0;
    sceneSetLineType(1);
    sceneSetFillMode(1);
    sceneSetPolygonMode(0);
    const double x0 = 4.0, y0 = 4.0;
    addPickEntry(20000, 0, 0, 0);
    sceneSetPickId(kAxisX, 0);
    addPickEntry(kAxisX, 0, 0, 20000);
    sceneSetPen(3, 1);
    sceneAddLineD(x0, y0, 0, x0 + 14, y0, 0);
    sceneSetTextFont(chart, chart->chartFont, 10, 0);
    char label[8];
    // Eight ticks, 2 apart, span x 4 to 18, the whole length of the axis line above.
    for (int i = 0; i <= 7; ++i) {
        sceneAddLineD(x0 + 2 * i, y0, 0, x0 + 2 * i, y0 - 0.2, 0);
        std::snprintf(label, sizeof label, "%d", i);
        sceneAddTextD(chart, x0 + 2 * i - 0.1, y0 - 0.7, 0, label);
    }
    sceneSetPickId(kAxisY, 0);
    addPickEntry(kAxisY, 0, 0, 20000);
    sceneAddLineD(x0, y0, 0, x0, y0 + 9, 0);
    // Four ticks, 3 apart, reach y 4, 7, 10 and 13, the top of the axis, and are labelled 0, 10,
    // 20 and 30.
    for (int i = 0; i <= 3; ++i) {
        sceneAddLineD(x0, y0 + 3 * i, 0, x0 - 0.2, y0 + 3 * i, 0);
        std::snprintf(label, sizeof label, "%d", 10 * i);
        sceneAddTextD(chart, x0 - 1.0, y0 + 3 * i - 0.2, 0, label);
    }
    for (int k = 0; k < 2; ++k) {
        // The bars of a series and its curve get different element ids, so they can be grouped
        // apart. The curve's id, with 0 as the second argument, is set before its points and
        // markers.
        sceneSetPickId(seriesElementId(k + 1, 1), 0);
        addPickEntry(seriesElementId(k + 1, 1), 0, k, 20000);
        sceneSetFilled(1);
        sceneSetPen(1, 1);
        for (int i = 0; i < 6; ++i) {
            sceneSetFillPattern(static_cast<int16_t>(255 - 30 * i));
            // The second series is shifted by 0.6, one bar width, so pairs stand side by side: the
            // first bars begin at x 5.0 and 5.6.
            sceneAddRectD(x0 + 1.0 + 2 * i + 0.6 * k, y0, 0, 0.6, 1.0 + i + 1.5 * k);
        }
        sceneSetPickId(seriesElementId(k + 1, 0), 0);
        addPickEntry(seriesElementId(k + 1, 0), 0, k, 20000);
        sceneSetFilled(0);
        sceneSetPen(4, 1);
        sceneSetMarkerType(static_cast<int16_t>(k + 1));
        scenePolylinePoint(0, 0, 0, 0);
        // The markers further down repeat this formula, so that they sit on the curve's points;
        // change both together.
        for (int i = 0; i < 7; ++i)
            scenePolylinePointD(x0 + 2 * i, y0 + 2.0 + 3.0 * k + std::sin(i * 0.9 + k) * 1.5, 0, 1);
        scenePolylinePoint(0, 0, 0, 2);
        for (int i = 0; i < 7; ++i)
            sceneAddMarkerD(x0 + 2 * i, y0 + 2.0 + 3.0 * k + std::sin(i * 0.9 + k) * 1.5, 0, 0.3);
    }
    sceneSetPickId(20001, 0);
    addPickEntry(20001, 0, 0, 0);
    sceneSetTextFont(chart, chart->chartFont, 18, 0);
    sceneAddTextD(chart, x0 + 3.0, y0 + 10.0, 0, "Chart thread picture");
    return 1;
}

// A finite cell minus itself is 0, and its logarithm is minus infinity. The argument is evaluated
// first, so chartFinite meets that value before a marker could be recorded.
int16_t faultingRenderer(ChartDef *chart, int16_t) {
    const double zero = chart->data.at(1, 1) - chart->data.at(1, 1);
    sceneAddMarkerD(chartFinite(std::log(zero)), 0, 0, 0.2);
    return 1;
}

// Records markers until the chart is given up; it never ends by itself.
std::atomic<bool> g_endlessStarted{false};
// The flag goes up before the loop, so a waiting test knows the thread is inside the renderer. The
// loop has no exit of its own: it is left only from within sceneAddMarkerD. The flag is atomic
// because two threads use it.
int16_t endlessRenderer(ChartDef *, int16_t) {
    g_endlessStarted = true;
    for (;;) sceneAddMarkerD(1.0, 1.0, 0, 0.2);
}

// Gives the tests a three-by-three worksheet with one X and two Y columns, already turned into the
// data of the window's chart. A test starts the thread itself and must wait for idle before it
// looks at the objects.
class ChartDrawing : public chartwintest::ChartWindow {
protected:
    // The window comes first, because installRenderer hangs the chart definition on its document,
    // and buildDataMatrix needs that definition.
    void SetUp() override {
        DrawingWindow::SetUp();
        installRenderer(seriesRenderer);
        sheet_ = newTableDocument(0x20, 2, 2);
        ASSERT_NE(sheet_, nullptr);
        TableDoc *t = tableDocOf(sheet_);
        const char *cells[3][3] = {{"1", "2", "1.5"}, {"3", "0.5", "2"}, {"2", "1", "3"}};
        for (int32_t c = 1; c <= 3; ++c) {
            setCell(sheet_, 0, c, c == 1 ? "X" : "Y", 0);
            for (int32_t l = 1; l <= 3; ++l) setCell(sheet_, l, c, cells[l - 1][c - 1], 0);
            setColumnRoleFields(t, c, 1, c == 1 ? kRoleX : kRoleY, 0);
        }
        setColumnRoleFields(t, 3, 2, kRoleY, 0);
        setTableSelection(sheet_, 1, 1, 3, 3, -1, 1, 1, 1);
        ASSERT_EQ(buildDataMatrix(sheet_, doc_->chart, 0), 1);
    }
    // An object counts as a group, a member or loose, never as two of them. The chart groups are a
    // subset of the groups, not a fourth kind.
    struct Counts {
        int groups = 0, chartGroups = 0, members = 0, loose = 0;
    };
    // Walks the list from 1 and passes over null entries and deleted objects, which may still be
    // in the list after a chart was drawn again.
    Counts counts() const {
        Counts n;
        const int32_t count = objListCount(doc_->objects, 0);
        for (int32_t i = 1; i <= count; ++i) {
            auto *o = static_cast<const GraphicObject *>(objListGet(doc_->objects, i));
            if (!o || objListIsDeleted(o)) continue;
            if (o->type == kObjGroup) {
                ++n.groups;
                n.chartGroups += isChartGroup(o);
            } else if (o->groupId > 0) {
                ++n.members;
            } else {
                ++n.loose;
            }
        }
        return n;
    }
    // Repaints first, so that the pixels show the present objects, then counts dark or coloured
    // ones.
    int colouredPixels() {
        repaint();
        const int w = pfClientWidth(window_->clientWindow), h = pfClientHeight(window_->clientWindow);
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint32_t p = pixel(x, y);
                // White sums to 765 and a grey of 200 in all channels to 600, so neither counts;
                // pure red sums to 255 and does.
                n += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 600;
            }
        return n;
    }
};

TEST_F(ChartDrawing, WorksheetColumnsBecomeGroupedObjectsAndTheWindowRepaints) {
    // The view is set before the first count, so both counts see the page at the same scale.
    command(81);  // the whole page
    const int before = colouredPixels();
    startChartThread(window_);
    // Starting the thread has already blocked painting when the call returns; no event is
    // processed in between. The check after the wait shows the block is lifted again.
    EXPECT_EQ(vyrWinGetNoPaint(window_), 1);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(vyrWinGetNoPaint(window_), 0);
    const Counts n = counts();
    EXPECT_EQ(n.chartGroups, 4);  // the chart, its two series and its axis
    // Two polylines and the axis label, all in groups, hence no loose object.
    EXPECT_EQ(n.members, 3);
    EXPECT_EQ(n.loose, 0);
    EXPECT_GT(colouredPixels(), before);  // the series are painted
    EXPECT_TRUE(drawwintest::boxes().empty());
    // Drawn again: the old chart groups go, the new ones come.
    startChartThread(window_);
    ASSERT_TRUE(waitIdle());
    const Counts again = counts();
    EXPECT_EQ(again.chartGroups, 4);
    EXPECT_EQ(again.members, 3);
}

TEST_F(ChartDrawing, MovingAChartGroupMovesItsPlaceInTheChartDefinition) {
    startChartThread(window_);
    ASSERT_TRUE(waitIdle());
    ChartDef &c = *doc_->chart;
    ASSERT_GE(c.elementCount(), 2);
    // Element 22 is the first entry of elementOffsets. The move by 30, -12 is stored as 30, 12.
    moveChartElement(doc_, 22, 30, -12);
    EXPECT_EQ(c.elementOffsets[0].x, 30);
    EXPECT_EQ(c.elementOffsets[0].y, 12);  // the page's y runs down, the chart's up
    moveChartElement(doc_, 1, 5, 6);
    EXPECT_EQ(c.axis(1).anchors[0].x, 5);
    moveChartElement(doc_, 20002, 5, 6);
    EXPECT_NE(c.titlePositions[1].x, 0.0);
    // The next drawing places the series where it was moved to.
    startChartThread(window_);
    ASSERT_TRUE(waitIdle());
    // A redraw uses the offset but must neither clear it nor add it a second time.
    EXPECT_EQ(c.elementOffsets[0].x, 30);
}

TEST_F(ChartDrawing, TextBoundsOnTheChartThreadAgreeWithTheScreen) {
    doc_->attrs.textSize = 24;
    GraphicObject *t = createTextObject(window_, 1000, 1000, "Chart label 123");
    ASSERT_NE(t, nullptr);
    // A copy, because the worker overwrites the object's bounds.
    const VyrRect screen = t->bounds;
    std::thread worker([&] { updateObjectBounds(doc_, t); });
    // Joining first means the bounds are read only after the other thread has written them.
    worker.join();
    EXPECT_NEAR(t->bounds.x, screen.x, 30);
    // The fonts may be measured slightly differently on the two threads: a width of 600 may be off
    // by 90, a tenth plus 30.
    EXPECT_NEAR(t->bounds.w, screen.w, screen.w / 10 + 30);
    EXPECT_NEAR(t->bounds.h, screen.h, screen.h / 10 + 30);
}

// ZELK_CHART_SCREENSHOT=path saves a picture of a chart drawn on the chart thread.
TEST_F(ChartDrawing, Screenshot) {
    const char *path = std::getenv("ZELK_CHART_SCREENSHOT");
    if (!path) GTEST_SKIP() << "set ZELK_CHART_SCREENSHOT to a file path";
    ChartRenderers r;
    // Replaces the fixture's renderer before the thread starts; TearDown clears whichever one is
    // installed.
    r.drawXyChart = pictureRenderer;
    setChartRenderers(r);
    command(81);
    startChartThread(window_);
    ASSERT_TRUE(waitIdle());
    settle();
    EXPECT_TRUE(drawwintest::boxes().empty());
    EXPECT_TRUE(pfFormGrab(window_->frameWindow, path));
}

// The 3D view command is offered on a drawn chart; until its dialog exists it says so.
TEST_F(ChartDrawing, The3dViewCommandAnswersWhenItIsOffered) {
    startChartThread(window_);
    ASSERT_TRUE(waitIdle());
    doc_->chart->kind = 8;
    ASSERT_NE(state(138), 0);
    drawwintest::boxes().clear();
    // The command opens the 3D view dialog; left with Escape, it says nothing.
    std::string block;
    // The step is started before the command so that it is ready when the form opens. It notes the
    // block name while the form exists and posts Escape to close it.
    testsupport::FormScript dialog{{[&](VyrForm *f) {
        block = f->blockName;
        pfTestPostKey(f->clientWindow, PfKey::Escape);
    }}};
    dialog.start();
    command(138);
    settle();
    EXPECT_TRUE(dialog.done());
    EXPECT_EQ(block, "RSCROT");
    EXPECT_TRUE(drawwintest::boxes().empty());
}

TEST_F(ChartDrawing, AFaultingRendererEndsWithOneAlertAndAUsableWindow) {
    ChartRenderers r;
    r.drawXyChart = faultingRenderer;
    setChartRenderers(r);
    startChartThread(window_);
    ASSERT_TRUE(waitIdle());
    // One alert for the whole failed chart, no half-finished groups left behind, and painting
    // allowed again.
    EXPECT_EQ(drawwintest::boxes().size(), 1u);
    EXPECT_EQ(counts().groups, 0);
    EXPECT_EQ(vyrWinGetNoPaint(window_), 0);
    r.drawXyChart = seriesRenderer;
    setChartRenderers(r);
    startChartThread(window_);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(counts().chartGroups, 4);
    // Still the one alert from the failed chart: the good drawing after it adds none.
    EXPECT_EQ(drawwintest::boxes().size(), 1u);
}

// The program's end gives up a chart being drawn: the thread stops at its
// next primitive, says nothing, draws nothing and leaves the window usable.
TEST_F(ChartDrawing, AChartGivenUpStopsAtOnceAndTheNextOneIsDrawn) {
    ChartRenderers r;
    r.drawXyChart = endlessRenderer;
    setChartRenderers(r);
    // The flag outlives a test, so a repeated run would otherwise find it already set and abort
    // too early.
    g_endlessStarted = false;
    startChartThread(window_);
    while (!g_endlessStarted) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Called only once the renderer is known to run, so this abort meets a chart in progress,
    // unlike the second one below.
    abortChartThread();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(drawwintest::boxes(), std::vector<std::string>{});
    EXPECT_EQ(counts().groups, 0);
    EXPECT_EQ(vyrWinGetNoPaint(window_), 0);
    // Asked for while no chart is drawn, the end gives up nothing later.
    abortChartThread();
    r.drawXyChart = seriesRenderer;
    setChartRenderers(r);
    startChartThread(window_);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(counts().chartGroups, 4);
}

TEST_F(ChartDrawing, HundredChartsWhileTheWindowIsResizedAndScrolled) {
    for (int i = 0; i < 100; ++i) {
        startChartThread(window_);
        int step = 0;
        // A limit of ten seconds per chart turns a hanging thread into a failed round and not an
        // endless test.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (chartThreadBusy && std::chrono::steady_clock::now() < end) {
            PfRect r = pfClientScreenRect(window_->clientWindow);
            // Widths run from 300 to 460 in five steps and heights from 250 to 310 in three, so
            // the same size returns after 15 turns.
            r.w = 300 + (step % 5) * 40;
            r.h = 250 + (step % 3) * 30;
            pfClientSetScreenRect(window_->clientWindow, r);
            // The two directions alternate against each other: on odd turns the window scrolls
            // down a line horizontally and up a line vertically.
            pfSend(window_->clientWindow, pmHScroll, step % 2 ? scLineDown : scLineUp, 0);
            pfSend(window_->clientWindow, pmVScroll, step % 2 ? scLineUp : scLineDown, 0);
            repaint();
            // Events are handled while the thread is busy, as in waitIdle.
            pfProcessEvents();
            ++step;
        }
        ASSERT_EQ(chartThreadBusy, 0) << i;
    }
    settle();
    // Four groups after a hundred charts, not four hundred: the earlier ones were replaced.
    EXPECT_EQ(counts().chartGroups, 4);
    EXPECT_TRUE(drawwintest::boxes().empty());
}

}  // namespace
