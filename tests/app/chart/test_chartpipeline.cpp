// The data matrix from worksheet selections, the validation of column roles,
// and charts drawn on the chart thread into a test drawing.
#include <gtest/gtest.h>

#include <atomic>
#include <cfenv>
#include <cmath>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/worksheet/test_tablewin_fixture.h"
#include "app/chart/chartdata.h"
#include "app/plot/chartfpe.h"
#include "app/plot/chartscene.h"
#include "app/chart/chartthread.h"
#include "app/chart/chartvalid.h"
#include "app/plot/plothelp.h"
#include "app/plot/scenedraw.h"
#include "app/plot/scenepass.h"
#include "app/plot/scenewrite.h"
#include "layer/core/vyrwin.h"

namespace {

using wintest::TableWindow;

class ChartData_ : public TableWindow {
protected:
    void column(int32_t c, const char *name, int16_t role, int32_t set, const std::vector<const char *> &cells) {
        put(0, c, name);
        for (size_t i = 0; i < cells.size(); ++i)
            if (*cells[i]) put(static_cast<int32_t>(i + 1), c, cells[i]);
        setColumnRoleFields(doc_, c, set, static_cast<int16_t>(role > 6 ? role - 6 : role), role > 6 ? 1 : 0);
    }
    int boxesWith(const char *part) const {
        int n = 0;
        for (const std::string &b : wintest::boxes()) n += b.find(part) != std::string::npos;
        return n;
    }
    ChartDef chart;
};

TEST_F(ChartData_, RolesFillersMissingValuesAndExcludedLines) {
    column(1, "y1", kRoleY, 1, {"1", "2", "x", "4", ""});
    column(2, "e1", kRoleDev, 1, {"0.1", "0.2", "0.3", "0.4", ""});
    column(3, "x1", kRoleX, 1, {"10", "20", "30", "40", ""});
    column(4, "y2", kRoleY, 2, {"5", "", "7", "8", ""});
    put(2, 0, "second");
    doc_->missingInUse = 1;
    std::strcpy(doc_->missingMarker, "8");
    setLineFlag(doc_, 3, 0);  // line 3 excluded
    range(1, 1, 6, 4);       // lines 5 and 6 hold nothing
    ASSERT_EQ(buildDataMatrix(window_, &chart, 0), 1);
    const ChartData &d = chart.data;
    // Set 1: Y, X, symmetric error; set 2: Y and an empty error column.
    ASSERT_EQ(d.columnCount, 5);
    const int16_t roles[] = {kRoleY, kRoleX, kRoleDev, kRoleY, kRoleDev};
    for (int c = 1; c <= 5; ++c) EXPECT_EQ(d.role(c), roles[c - 1]) << c;
    EXPECT_EQ(d.columnNames[5], "");
    // Lines 1, 2 and 4: the excluded line and the empty trailing lines are no points.
    ASSERT_EQ(d.rowCount, 3);
    EXPECT_EQ(d.at(1, 1), 1.0);
    EXPECT_EQ(d.at(3, 1), 4.0);
    EXPECT_EQ(d.at(2, 4), kChartMissing);  // empty cell
    EXPECT_EQ(d.at(3, 4), kChartMissing);  // the empty-value text
    EXPECT_EQ(d.at(1, 2), 10.0);
    // Set 1 has an error column and set 2 has none, so column 5 is a filler that keeps the sets
    // alike. It has no name and holds nothing but missing values.
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(d.at(r, 5), kChartMissing);
    EXPECT_EQ(d.rowLabels[2], "second");
    ASSERT_TRUE(chart.titles[0]);
    EXPECT_GE(d.nameWidth, 7);
}

// Set 1 has a symmetric error and set 2 a one-sided one. Each set brings its own error column, so
// the matrix keeps the four selected columns and gains no filler.
TEST_F(ChartData_, NoFillerWhenAnotherSetHasOneSidedErrors) {
    column(1, "y1", kRoleY, 1, {"1", "2"});
    column(2, "e1", kRoleDev, 1, {"1", "2"});
    column(3, "y2", kRoleY, 2, {"1", "2"});
    column(4, "p2", kRoleDevPlus, 2, {"1", "2"});
    range(1, 1, 2, 4);
    ASSERT_EQ(buildDataMatrix(window_, &chart, 0), 1);
    EXPECT_EQ(chart.data.columnCount, 4);
}

TEST_F(ChartData_, OutOfRangeValueStopsTheCopyAndKeepsNothing) {
    // The first value is good and the second too large, so the copy fails halfway. Neither the
    // matrix nor the title may survive that, and one alert is shown.
    column(1, "y", kRoleY, 1, {"1", "1e100"});
    range(1, 1, 2, 1);
    EXPECT_EQ(buildDataMatrix(window_, &chart, 0), 0);
    EXPECT_TRUE(chart.data.empty());
    EXPECT_FALSE(chart.titles[0]);
    EXPECT_EQ(wintest::boxes().size(), 1u);
}

TEST_F(ChartData_, ThirtyTwoThousandLinesAreTheLimit) {
    put(0, 1, "y");
    // One line more than the limit is filled, so the same sheet serves both sides of the boundary:
    // 32000 selected lines pass and 32001 are refused.
    for (int32_t l = 1; l <= 32001; ++l) ASSERT_EQ(setDocCell(doc_, l, 1, "1"), 1);
    setColumnRoleFields(doc_, 1, 1, kRoleY, 0);
    range(1, 1, 32000, 1);
    ASSERT_EQ(buildDataMatrix(window_, &chart, 0), 1);
    EXPECT_EQ(chart.data.rowCount, 32000);
    range(1, 1, 32001, 1);
    EXPECT_EQ(buildDataMatrix(window_, &chart, 0), 0);
    EXPECT_EQ(boxesWith("at most 32000 lines"), 1);
}

TEST_F(ChartData_, TableChartsKeepEveryFlaggedLine) {
    column(1, "y", kRoleY, 1, {"a", "", "c"});
    column(2, "x", kRoleX, 1, {"1", "", "3"});
    range(1, 1, 3, 2);
    ASSERT_EQ(buildStringMatrix(window_, &chart), 1);
    ASSERT_EQ(chart.stringMatrix.lines, 3);
    EXPECT_EQ(chart.stringMatrix.columnNames[1], "x");  // X before Y
    EXPECT_EQ(chart.stringMatrix.cell(3, 2), "c");
    EXPECT_EQ(chart.stringMatrix.cell(2, 2), "");
}

// A data matrix of the given roles with n lines of ones.
void rolesMatrix(ChartDef *c, std::vector<int16_t> roles, int32_t lines = 3) {
    // Row 0 of the block holds the roles and the values start at row 1. A failed ASSERT leaves
    // only this helper, not the test that called it.
    ASSERT_TRUE(c->data.allocate(lines, static_cast<int32_t>(roles.size())));
    for (size_t i = 0; i < roles.size(); ++i) {
        c->data.rows[0][i + 1] = roles[i];
        c->data.columnNames[i + 1] = "c" + std::to_string(i + 1);
        for (int32_t r = 1; r <= lines; ++r) c->data.rows[r][i + 1] = 1.0;
    }
}

TEST_F(ChartData_, ValidationTable) {
    // Each row gives a chart kind, its column roles, the line count and part of the expected
    // alert. The X rows show the rule: three Y columns go with one shared X or with three X
    // columns, while two X columns are refused.
    struct Case {
        int16_t kind, subkind;
        std::vector<int16_t> roles;
        int32_t lines;
        const char *message;  // null: accepted
    } cases[] = {
        {3, 1, {kRoleY}, 51, "at most 50 lines"},
        {3, 1, {kRoleY}, 50, nullptr},
        {6, 1, {kRoleY, kRoleY}, 3, "at least 3 L Y"},
        {1, 1, {kRoleY, kRoleY, kRoleY, kRoleX, kRoleX}, 3, "more Y columns than L X"},
        {1, 1, {kRoleY, kRoleY, kRoleY, kRoleX}, 3, nullptr},
        {1, 1, {kRoleY, kRoleY, kRoleY, kRoleX, kRoleX, kRoleX}, 3, nullptr},
        {2, 9, {kRoleY, kRoleY, kRoleY}, 3, "groups of 2 (L Y)"},
        {7, 1, {kRoleY, kRoleY2}, 3, "no R Y columns"},
        {1, 1, {kRoleY, kRoleY, kRoleDev}, 3, "more L Y  columns than L Dev "},
        {1, 1, {kRoleY, kRoleDev}, 3, nullptr},
        {1, 1, {kRoleY, kRoleDev, kRoleDevPlus}, 3, "cannot be mixed"},
        {5, 1, {}, 3, nullptr},
    };
    for (const Case &c : cases) {
        ChartDef chart;
        initChartDef(&chart);
        chart.kind = c.kind;
        chart.subkind = c.subkind;
        // Without roles the data block stays unallocated, which is how the last case checks that
        // its kind is accepted with no columns at all.
        if (!c.roles.empty()) rolesMatrix(&chart, c.roles, c.lines);
        wintest::boxes().clear();
        const int16_t ok = validateChartColumns(&chart);
        EXPECT_EQ(ok, c.message ? 0 : 1) << c.kind << "/" << c.subkind << " " << (c.message ? c.message : "");
        if (c.message) {
            ASSERT_EQ(wintest::boxes().size(), 1u) << c.message;
            EXPECT_NE(wintest::boxes()[0].find(c.message), std::string::npos) << wintest::boxes()[0];
        } else {
            EXPECT_TRUE(wintest::boxes().empty()) << (wintest::boxes().empty() ? "" : wintest::boxes()[0]);
        }
    }
}

TEST_F(ChartData_, AProtectedFitThatFaultsReportsOnceAndTheNextStartsClean) {
    // Volatile keeps the divisions and roots from being worked out at compile time; they have to
    // fault while the protected fit runs.
    volatile double zero = 0.0;
    double result = 0.0;
    EXPECT_EQ(chartProtectedFit([&] { result = chartFinite(1.0 / zero); }), 0);
    EXPECT_EQ(boxesWith("calculation failed"), 1);
    int steps = 0;
    // The fit must be left inside the first pass. Had it run on after the fault, the loop's
    // increment would have been reached and steps would not be 0.
    EXPECT_EQ(chartProtectedFit([&] {
                  for (; steps < 3; ++steps) result = chartFinite(std::sqrt(-1.0 - zero));  // leaves at the first
              }),
              0);
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(boxesWith("calculation failed"), 2);
    // A floating point flag left standing could make the next fit look failed, so the flags must
    // be clear before the good calculation below. That one returns 1 and adds no alert.
    EXPECT_EQ(std::fetestexcept(kChartFpeFlags), 0);
    EXPECT_EQ(chartProtectedFit([&] { result = chartFinite(std::sqrt(2.0 + zero)); }), 1);
    EXPECT_EQ(boxesWith("calculation failed"), 2);
    EXPECT_NEAR(result, 1.41421356, 1e-6);
}

TEST_F(ChartData_, IsoLineMatrixFromAZLineAndItsLimit) {
    ChartDef chart;
    initChartDef(&chart);
    chart.kind = 9;
    rolesMatrix(&chart, {kRoleY, kRoleY, kRoleY}, 3);
    chart.data.rowLabels[3] = "depth@Z";
    ASSERT_EQ(validateChartColumns(&chart), 1);
    EXPECT_EQ(chart.grid.rows, 3);
    EXPECT_EQ(chart.grid.columns, 4);
    EXPECT_EQ(*chart.grid.extra, "depth");
    EXPECT_EQ(*chart.grid.x, "X");
    ChartDef big;
    initChartDef(&big);
    big.kind = 9;
    rolesMatrix(&big, std::vector<int16_t>(300, kRoleY), 101);
    wintest::boxes().clear();
    EXPECT_EQ(validateChartColumns(&big), 0);
    EXPECT_EQ(wintest::boxes().size(), 2u);  // the matrix's own alert, then the refusal
    EXPECT_FALSE(big.grid.present());
}

// --- The chart thread ------------------------------------------------------

class RecordingTarget : public ChartDrawingTarget {
public:
    // Atomic, so that the counts can be read by the test's thread whichever thread calls the
    // target.
    std::atomic<int> objects{0}, groups{0};
    void createLine(ChartPagePoint, ChartPagePoint) override { ++objects; }
    void createRect(ChartPagePoint, ChartPagePoint) override { ++objects; }
    void createPolyline(const ChartPagePoint *, int32_t) override { ++objects; }
    void createCurve(const ChartPagePoint *, const uint8_t *, int32_t) override { ++objects; }
    void createText(ChartPagePoint, const std::string &) override { ++objects; }
    void createMarker(ChartPagePoint) override { ++objects; }
    void createArc(ChartPagePoint, int16_t, int16_t, int16_t, int16_t) override { ++objects; }
    void createGroup(int32_t, int32_t, int32_t) override { ++groups; }
};

// Kept at file scope because the service functions and the window procedure capture nothing. They
// outlive a single test, so SetUp must reset them.
ChartDef g_chart;
RecordingTarget g_target;
std::atomic<int> g_removed{0}, g_finished{0}, g_done{0}, g_shown{0};

// Draws one polyline for each data column, under a pick id of its own: column 1 uses 22 and column
// 2 uses 23. The last argument of the point calls is 0 to begin a line, 1 to go on and 2 to end
// it. Tests rely on this giving one object and one group per column.
int16_t lineRenderer(ChartDef *chart, int16_t) {
    sceneView.lighting = 0;  // a flat chart: no faces to turn away
    sceneSetPen(2, 1);
    sceneSetFilled(0);
    sceneSetFillMode(1);  // outlines take the pen width
    for (int32_t c = 1; c <= chart->data.columnCount; ++c) {
        sceneSetPickId(21 + c, 0);
        addPickEntry(21 + c, 0, c, 0);
        scenePolylinePoint(0, 0, 0, 0);
        for (int32_t r = 1; r <= chart->data.rowCount; ++r)
            scenePolylinePointD(r * 0.01, chart->data.at(r, c), 0, 1);
        scenePolylinePoint(0, 0, 0, 2);
    }
    return 1;
}

int16_t faultingRenderer(ChartDef *chart, int16_t) {
    // A value minus itself gives a zero that comes from the data. The first division then ends the
    // drawing, so no marker reaches the target.
    const double zero = chart->data.at(1, 1) - chart->data.at(1, 1);
    for (int i = 0; i < 5; ++i) sceneAddMarkerD(chartFinite(1.0 / zero), 0, 0, 0.1);  // one fault ends it
    return 1;
}

// Converts its data as a percentage chart or a logarithmic axis would.
int16_t convertingRenderer(ChartDef *chart, int16_t) {
    // Overwrites the first column and cuts the line count to 2. If this reached the saved matrix,
    // the second drawing would start from damaged data.
    for (int32_t r = 1; r <= chart->data.rowCount; ++r) chart->data.rows[r][1] = 1.0;
    chart->data.rowCount = 2;
    return lineRenderer(chart, 0);
}

int32_t chartWindowProc(VyrWindow *window, int32_t event, intptr_t p1, intptr_t p2) {
    if (event == evChartDone) {
        chartWindowMessage(window, event, p1, p2);
        // Counted after the real handler has run, so a test that sees the new count knows the
        // completion has been dealt with.
        ++g_done;
    }
    return 1;
}

class ChartThread : public ChartData_ {
protected:
    void SetUp() override {
        ChartData_::SetUp();
        g_chart = ChartDef();
        initChartDef(&g_chart);
        initSeriesStyles(&g_chart);
        g_removed = g_finished = g_done = g_shown = 0;
        g_target.objects = g_target.groups = 0;
        ChartWindowServices s;
        s.chartOf = [](VyrWindow *) { return &g_chart; };
        s.removeChartGroups = [](VyrWindow *) { ++g_removed; };
        s.target = [](VyrWindow *) -> ChartDrawingTarget * { return &g_target; };
        s.finishObjects = [](VyrWindow *) { ++g_finished; };
        s.show = [](VyrWindow *w) {
            vyrWinOpen(w, nullptr);
            ++g_shown;
        };
        setChartWindowServices(s);
        ChartRenderers r;
        r.drawXyChart = lineRenderer;
        setChartRenderers(r);
        enableSceneRecording();
        chartWindow_ = vyrWinCreate(desk_, 0x1f, 1, 3, "chart", chartWindowProc);
        ASSERT_NE(chartWindow_, nullptr);
    }
    void TearDown() override {
        // The services must not be taken away while a chart is still being drawn. This returns at
        // once when the test has already waited; a test that started no chart would sit here for
        // the full ten seconds.
        waitDone(1);
        setChartWindowServices({});
        setChartRenderers({});
        ChartData_::TearDown();
    }
    // Runs the loop until the thread's completion has been handled.
    bool waitDone(int n, int ms = 10000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        // Both conditions are needed: the count shows that the completion was handled, the busy
        // flag that another drawing may start. Events have to be processed in the loop, since the
        // completion arrives as a window event.
        while ((g_done < n || chartThreadBusy) && std::chrono::steady_clock::now() < end) {
            pfProcessEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return g_done >= n && !chartThreadBusy;
    }
    // Fills every series with Y values that repeat after 50 points and lie 0.1 apart from series
    // to series: point 51 of series 2 is 0.01 + 0.2 = 0.21.
    void data(int32_t series, int32_t points) {
        ASSERT_TRUE(g_chart.data.allocate(points, series));
        for (int32_t c = 1; c <= series; ++c) {
            g_chart.data.rows[0][c] = kRoleY;
            for (int32_t r = 1; r <= points; ++r) g_chart.data.rows[r][c] = (r % 50) * 0.01 + c * 0.1;
        }
    }
    VyrWindow *chartWindow_ = nullptr;
};

TEST_F(ChartThread, WorksheetColumnsBecomeObjectsWhileTheWindowIsBusy) {
    column(1, "a", kRoleY, 1, {"1", "2", "3"});
    column(2, "b", kRoleY, 2, {"3", "1", "2"});
    range(1, 1, 3, 2);
    ASSERT_EQ(buildDataMatrix(window_, &g_chart, 0), 1);
    startChartThread(chartWindow_);
    EXPECT_EQ(chartThreadBusy, 1);
    EXPECT_EQ(vyrWinGetNoPaint(chartWindow_), 1);
    startChartThread(chartWindow_);  // refused while the first runs
    EXPECT_EQ(boxesWith("being drawn"), 1);
    // This refusal shows an alert of its own, which makes two "being drawn" alerts by the end of
    // the first drawing.
    EXPECT_EQ(refuseWhileChartBusy(), 1);
    ASSERT_TRUE(waitDone(1));
    EXPECT_EQ(vyrWinGetNoPaint(chartWindow_), 0);
    EXPECT_EQ(g_shown, 1);  // a new window is shown once drawn
    EXPECT_EQ(g_removed, 1);
    EXPECT_EQ(g_finished, 1);
    EXPECT_EQ(g_target.objects, 2);
    EXPECT_EQ(g_target.groups, 2);
    EXPECT_EQ(g_chart.lastKind, 1);
    EXPECT_EQ(g_chart.pointsOnly, 0);
    EXPECT_EQ(g_chart.xyVariant, 1);
    EXPECT_EQ(boxesWith("being drawn"), 2);
    // Usable again: a second drawing runs.
    startChartThread(chartWindow_);
    ASSERT_TRUE(waitDone(2));
    // The target keeps counting over both drawings: two curves each time make four.
    EXPECT_EQ(g_target.objects, 4);
}

TEST_F(ChartThread, AFloatingPointFaultEndsWithOneAlertAndAUsableWindow) {
    ChartRenderers r;
    r.drawXyChart = faultingRenderer;
    setChartRenderers(r);
    data(1, 3);
    startChartThread(chartWindow_);
    ASSERT_TRUE(waitDone(1));
    EXPECT_EQ(boxesWith("calculation failed"), 1);
    EXPECT_EQ(wintest::boxes().size(), 1u);
    EXPECT_EQ(g_target.objects, 0);
    EXPECT_EQ(vyrWinGetNoPaint(chartWindow_), 0);
    // A failed drawing is not recorded as the last kind drawn. The run after it uses the good
    // renderer and must add one curve and no further alert.
    EXPECT_EQ(g_chart.lastKind, 0);
    r.drawXyChart = lineRenderer;
    setChartRenderers(r);
    startChartThread(chartWindow_);
    ASSERT_TRUE(waitDone(2));
    EXPECT_EQ(g_target.objects, 1);
    EXPECT_EQ(wintest::boxes().size(), 1u);
}

TEST_F(ChartThread, RenderersWorkOnACopyOfTheSavedMatrix) {
    ChartRenderers r;
    r.drawXyChart = convertingRenderer;
    setChartRenderers(r);
    data(2, 5);
    // Two columns are allocated but only one is in use. The check of column 2 further down shows
    // that the spare column also survives the drawing, and the one used column gives one curve for
    // each of the two passes.
    g_chart.data.columnCount = 1;  // a block that holds more columns than it uses
    const ChartData before = g_chart.data;
    for (int pass = 0; pass < 2; ++pass) {
        startChartThread(chartWindow_);
        ASSERT_TRUE(waitDone(pass + 1));
    }
    ASSERT_EQ(g_chart.data.rowCount, 5);
    for (int32_t row = 1; row <= 5; ++row) EXPECT_EQ(g_chart.data.at(row, 1), before.at(row, 1));
    EXPECT_EQ(g_chart.data.at(3, 2), before.at(3, 2));
    EXPECT_EQ(g_target.objects, 2);
}

TEST_F(ChartThread, RefusedRolesAndMissingRenderersLeaveTheDrawing) {
    data(1, 3);
    g_chart.kind = 1;
    g_chart.subkind = 10;  // a band: needs three Y columns
    startChartThread(chartWindow_);
    // A refused drawing still reports completion, so waiting works as it does for a finished one.
    // That is also why n goes up for each refusal in the loop below.
    ASSERT_TRUE(waitDone(1));
    EXPECT_EQ(boxesWith("at least 3"), 1);
    EXPECT_EQ(g_removed, 0);  // the old chart groups stay
    // Kinds without a renderer say so before anything is removed.
    int n = 1;
    for (auto [kind, subkind] : {std::pair<int16_t, int16_t>{1, 5}, {6, 1}}) {
        wintest::boxes().clear();
        g_chart.kind = kind;
        g_chart.subkind = subkind;
        startChartThread(chartWindow_);
        ASSERT_TRUE(waitDone(++n));
        EXPECT_EQ(g_removed, 0) << kind;
        EXPECT_EQ(g_target.objects, 0);
        EXPECT_EQ(boxesWith("not available yet"), 1) << kind;
        EXPECT_EQ(wintest::boxes().size(), 1u);
    }
}

TEST_F(ChartThread, HundredChartsWhileTheWindowIsResizedAndScrolled) {
    data(4, 500);
    vyrWinOpen(chartWindow_, nullptr);
    pfProcessEvents();
    for (int i = 0; i < 100; ++i) {
        startChartThread(chartWindow_);
        // Each chart has its own ten second limit, so a drawing that hangs fails the test instead
        // of blocking it.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int step = 0;
        while ((g_done < i + 1 || chartThreadBusy) && std::chrono::steady_clock::now() < end) {
            // The size changes with every step while the chart thread works: step 8 gives 300 + 1
            // * 20 = 320 by 200 + 3 * 10 = 230.
            VyrRect r{0, 0, static_cast<int16_t>(300 + (step % 7) * 20), static_cast<int16_t>(200 + (step % 5) * 10)};
            vyrWinRedraw(chartWindow_, &r);
            vyrWinSendEvent(chartWindow_, 100 + step % 3, step, 0);
            ++step;
            pfProcessEvents();
        }
        ASSERT_EQ(g_done, i + 1);
    }
    // 100 drawings of four series, one curve for each series.
    EXPECT_EQ(g_target.objects, 400);
    EXPECT_EQ(wintest::boxes().size(), 0u);
}

}  // namespace
