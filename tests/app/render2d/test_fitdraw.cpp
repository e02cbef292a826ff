// Fits drawn into XY charts: the regression curve and its statistics block,
// the spline and smoothing, in the scene and through the chart thread into
// the drawing's objects; the nonlinear fit with its progress events.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/app/chart/chartwin_fixture.h"
#include "tests/support/scene_fixture.h"
#include "app/plot/charttext.h"
#include "app/plot/plothelp.h"
#include "app/plot/scenepass.h"
#include "app/plot/scenewrite.h"
#include "app/drawing/graphic.h"
#include "app/drawing/objlist.h"
#include "app/render2d/fitdraw.h"
#include "app/render2d/xychart.h"
#include "app/chart/chartedit.h"
#include "layer/core/vyrform.h"
#include "tests/support/form_script.h"
#include "platform/pf_form.h"

namespace {

using drawwintest::DrawingWindow;

// These two are globals because the window message hook of the cancelled fit is a lambda without
// captures. That test resets both before it starts the chart thread.
bool g_cancelPressed = false;
int32_t g_lastIteration = 0;

// Row 0 of the matrix holds the column roles, and data rows and columns count from 1. A failed
// ASSERT leaves only this function, not the test that called it.
void fill(ChartDef &chart, const std::vector<double> &x, const std::vector<double> &y) {
    ASSERT_EQ(x.size(), y.size());
    ASSERT_TRUE(chart.data.allocate(static_cast<int32_t>(x.size()), 2));
    chart.data.rows[0][1] = kRoleX;
    chart.data.rows[0][2] = kRoleY;
    chart.data.columnNames[1] = "X";
    chart.data.columnNames[2] = "Y";
    for (size_t r = 0; r < x.size(); ++r) {
        chart.data.rows[r + 1][1] = x[r];
        chart.data.rows[r + 1][2] = y[r];
    }
}

class FitScene : public testsupport::SceneTest {
protected:
    // The poly-lines of the first series in drawing order. The pointers lead into chartScene.list,
    // so they must not be used after sceneReset().
    std::vector<const ScenePrimitive *> lines() const {
        std::vector<const ScenePrimitive *> v;
        for (const ScenePrimitive &p : chartScene.list)
            if (p.kind == kPrimPoly && p.elementId == seriesElementId(1, 0)) v.push_back(&p);
        return v;
    }
    // The first text that matches exactly, or null. Its pointer has the same lifetime as those
    // from lines().
    const ScenePrimitive *text(const std::string &t) const {
        for (const ScenePrimitive &p : chartScene.list)
            if (p.kind == kPrimText && p.text == t) return &p;
        return nullptr;
    }
    // A scene point back in data units of the chart's X and Y axes.
    double dataX(const ScenePoint &p) const {
        // Undoes the plotting of a linear axis: plot units to centimetres, less the axis origin,
        // times data units per centimetre. With an axis from 0 to 10, 5 cm long and placed at 2
        // cm, p.x = 2700 gives (4.5 - 2) * 10 / 5 = 5. The axis constants count from 1, the array
        // from 0.
        const ChartAxis &a = chart.axes[kAxisX - 1];
        return (p.x / 600.0 - a.placement[0]) * (a.maximum - a.minimum) / a.length + a.minimum;
    }
    double dataY(const ScenePoint &p) const {
        const ChartAxis &a = chart.axes[kAxisY - 1];
        return (p.y / 600.0 - a.placement[1]) * (a.maximum - a.minimum) / a.length + a.minimum;
    }
};

TEST_F(FitScene, RegressionCurveFollowsThePolynomialAndTheBlockStandsBesideTheChart) {
    // The points lie exactly on y = x^2, so the expected curve, its coefficients and its zero
    // residual are known.
    fill(chart, {1, 2, 3, 4, 5}, {1, 4, 9, 16, 25});
    chart.curveOrder = 2;
    ASSERT_EQ(drawXyChart(&chart, 0), 1);
    EXPECT_TRUE(drawwintest::boxes().empty());
    const auto polys = lines();
    ASSERT_EQ(polys.size(), 2u);  // the joined data, then the fitted curve
    const ScenePrimitive &curve = *polys[1];
    EXPECT_GT(curve.pointCount(), 100);
    const ChartAxis &ax = chart.axes[kAxisX - 1], &ay = chart.axes[kAxisY - 1];
    // Data units per plot unit: each sample is rounded to a plot unit both ways.
    const double unitX = (ax.maximum - ax.minimum) / ax.length / 600.0;
    const double unitY = (ay.maximum - ay.minimum) / ay.length / 600.0;
    for (const ScenePoint &p : curve.points) {
        const double x = dataX(p);
        // An error of one plot unit in x moves x^2 by about 2 * x * unitX, and the rounding of y
        // adds unitY. The tolerance therefore grows to the right, where the curve is steeper.
        EXPECT_NEAR(dataY(p), x * x, 2 * x * unitX + unitY) << x;
    }
    // The curve covers the range of the data, 1 to 5, not the whole axis.
    EXPECT_NEAR(dataX(curve.points.front()), 1.0, 0.05);
    EXPECT_NEAR(dataX(curve.points.back()), 5.0, 0.05);

    const ScenePrimitive *title = text("Polynomial regression (N = 5)");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->elementId, 22 + 10000);
    // The block starts 1 cm to the right of the X axis's end.
    EXPECT_EQ(title->points[0].x, toPlotUnits(ax.placement[0] + ax.length + 1.0));
    EXPECT_LT(title->points[0].y, toPlotUnits(ay.placement[1] + ay.length));
    EXPECT_NE(text("c = 1"), nullptr);
    // Five points less the three coefficients of a quadratic.
    EXPECT_NE(text("df = 2"), nullptr);
    EXPECT_NE(text("p <= 0.001 %"), nullptr);
    // Every line stands below the one before.
    int16_t previous = title->points[0].y;
    for (const ScenePrimitive &p : chartScene.list) {
        // The legend's entry of the series shares the element.
        if (p.kind != kPrimText || p.elementId != 22 + 10000 || &p == title || p.text == "Y") continue;
        EXPECT_LT(p.points[0].y, previous) << p.text;
        previous = p.points[0].y;
    }
    // No tolerance: the fit must reproduce these points without any residual.
    EXPECT_EQ(lastSeriesRegression().s2, 0.0);
}

// A polar chart turned to start north and run clockwise: the regression
// curve turns with the grid and the points, so a line through the points
// (radius 2 + angle / 90) meets every one of them.
TEST_F(FitScene, APolarRegressionCurveTurnsWithThePoints) {
    std::vector<double> angle, radius;
    for (int i = 0; i < 12; ++i) {
        angle.push_back(i * 30.0);
        // Linear in the angle, so a fit of degree 1 has no residual; the radius runs from 2 at 0
        // degrees to 5.67 at 330.
        radius.push_back(2 + i * 30.0 / 90);
    }
    fill(chart, angle, radius);
    chart.kind = kKindPolar;
    chart.subkind = kPolarLines;
    chart.xyVariant = 1;
    chart.angleUnit = 1;
    // Together with the direction of -1 below, this turns the chart away from the default. A curve
    // that ignored either setting would miss the points.
    chart.startAngle = 900;
    chart.direction = -1;
    chart.curveOrder = 1;
    ASSERT_EQ(drawXyChart(&chart, 0), 1);
    const auto polys = lines();
    ASSERT_EQ(polys.size(), 2u);  // the joined data, then the fitted curve
    const ScenePrimitive &data = *polys[0], &curve = *polys[1];
    ASSERT_EQ(data.pointCount(), 12);
    EXPECT_GT(curve.pointCount(), 100);
    for (const ScenePoint &p : data.points) {
        // Distances are compared squared, so the limit of 36 below stands for 6 plot units. A
        // vertex seldom falls exactly on a data point, hence the search for the closest one.
        int32_t nearest = 1 << 30;
        for (const ScenePoint &q : curve.points)
            nearest = std::min(nearest, (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y));
        EXPECT_LE(nearest, 36) << p.x << "," << p.y;  // 6 plot units, a hundredth of a centimetre
    }
}

// A degree-8 block keeps all its lines on the page: its text gets smaller,
// its place and its spacing in text heights stay.
TEST_F(FitScene, AHighDegreeBlockStaysOnThePage) {
    std::vector<double> x, y;
    for (int i = 1; i <= 14; ++i) {
        x.push_back(i);
        // The sine keeps the data off any low-degree polynomial, so the higher coefficients have
        // something to fit.
        y.push_back(std::sin(i * 0.7) * 10 + i);
    }
    fill(chart, x, y);
    chart.curveOrder = 8;
    ASSERT_EQ(drawXyChart(&chart, 0), 1);
    std::vector<const ScenePrimitive *> block;
    for (const ScenePrimitive &p : chartScene.list)
        if (p.kind == kPrimText && p.elementId == 22 + 10000 && p.text != "Y") block.push_back(&p);
    // Title, model, a to i, s2, s, Eta, df, p, Eta2 and Eta2 adj.
    ASSERT_EQ(block.size(), 18u);
    // The last coefficient is formatted here as the block does it, from the regression kept by the
    // latest drawing. P counts from 0, so P[8] belongs to the letter i. It has to be read before
    // the chart is drawn again.
    ASSERT_NE(text("i = " + [] {
        char b[64];
        std::snprintf(b, sizeof b, "%.11g", lastSeriesRegression().P[8]);
        return std::string(b);
    }()), nullptr);
    const ChartAxis &ay = chart.axis(kAxisY);
    EXPECT_LT(block.front()->points[0].y, toPlotUnits(ay.placement[1] + ay.length));
    // Zero is the bottom of the page, so no line may reach it.
    for (const ScenePrimitive *p : block) EXPECT_GT(p->points[0].y, 0) << p->text;
    // For a text primitive style carries the font size. The loop after this checks that the whole
    // block shrinks together, not only the lines that would not fit.
    EXPECT_LT(block.front()->style, chart.chartFontSize) << "a smaller size of the chart font";
    for (const ScenePrimitive *p : block) EXPECT_EQ(p->style, block.front()->style) << p->text;
    // A short block keeps the chart's own size.
    sceneReset();
    enableSceneRecording();
    chart.curveOrder = 1;
    ASSERT_EQ(drawXyChart(&chart, 0), 1);
    const ScenePrimitive *title = text("Polynomial regression (N = 14)");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->style, chart.chartFontSize);
}

// The series' legend entry stands at the top of the Y axis, the block below it
// beside the plot; moved, they go together, as they are one element.
TEST_F(FitScene, TheLegendEntryStandsAboveTheBlockBesideThePlot) {
    // The cases draw the same chart object one after the other, so each sets again everything it
    // depends on.
    const struct Case {
        const char *what;
        bool moved;
        int16_t angleUnit;  // left from the chart's time as a polar chart
    } cases[] = {{"laid out", false, 0}, {"moved", true, 0}, {"once polar", false, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the place given in the second case would still hold in the third, which
        // expects the laid-out position.
        chart.elementEntries.clear();
        // The first two values are the element's place in centimetres.
        if (c.moved) chart.elementEntries = {{2.0, 6.0, 1}};
        // The chart is Cartesian in all three cases, so an angle unit left over must not change
        // where the block stands.
        chart.angleUnit = c.angleUnit;
        fill(chart, {1, 2, 3, 4, 5}, {1, 4, 9, 16, 25});
        chart.curveOrder = 2;
        sceneReset();
        ASSERT_EQ(drawXyChart(&chart, 0), 1);
        const ScenePrimitive *title = text("Polynomial regression (N = 5)");
        const ScenePrimitive *entry = nullptr;  // the axis title says "Y" too
        for (const ScenePrimitive &p : chartScene.list) {
            // The element id tells the legend entry from the axis title, which has the same text.
            if (p.kind == kPrimText && p.elementId == 22 + 10000 && p.text == "Y") entry = &p;
        }
        ASSERT_NE(title, nullptr);
        ASSERT_NE(entry, nullptr);
        int16_t w = 0, h = 0;
        chartTextExtentUnits(&chart, "Polynomial regression (N = 5)", &w, &h);
        // Both texts are anchored alike, so they do not overlap if their anchors are at least one
        // text height apart.
        EXPECT_GE(entry->points[0].y - title->points[0].y, h) << "the block's first line is clear of the entry";
        for (const ScenePrimitive &p : chartScene.list) {
            if (p.kind == kPrimText && p.elementId == 22 + 10000 && &p != entry) {
                // Nothing else of the element may stand above the title, or it could run into the
                // legend entry.
                EXPECT_LE(p.points[0].y, title->points[0].y) << p.text;
            }
        }
        const ChartAxis &ax = chart.axes[kAxisX - 1], &ay = chart.axes[kAxisY - 1];
        // Only a laid-out block has its x derived from the axis; a moved one follows its stored
        // place.
        if (!c.moved) {
            EXPECT_EQ(title->points[0].x, toPlotUnits(ax.placement[0] + ax.length + 1.0))
                << ax.length << " " << ay.length << " " << ay.placement[0];
        }
    }
}

TEST_F(FitScene, AMovedBlockKeepsItsPlace) {
    fill(chart, {1, 2, 3, 4}, {2, 3, 5, 4});
    chart.curveOrder = 1;
    chart.elementEntries.resize(1);
    // A stored place of 3 cm across and 2.5 cm up. The title begins exactly at that x, but below
    // that y, as the legend entry comes first.
    chart.elementEntries[0] = {3.0, 2.5, 1};
    ASSERT_EQ(drawXyChart(&chart, 0), 1);
    const ScenePrimitive *title = text("Polynomial regression (N = 4)");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->points[0].x, toPlotUnits(3.0));
    EXPECT_LT(title->points[0].y, toPlotUnits(2.5));
}

TEST_F(FitScene, ADegreeTooHighForThePointsIsLoweredWithAnAlert) {
    fill(chart, {1, 2, 3, 4}, {1, 3, 2, 5});
    // Degree 3 has four coefficients, as many as there are points, which leaves no degrees of
    // freedom. Degree 2 leaves 4 - 3 = 1.
    chart.curveOrder = 3;
    ASSERT_EQ(drawXyChart(&chart, 0), 1);
    ASSERT_EQ(drawwintest::boxes().size(), 1u);
    EXPECT_NE(drawwintest::boxes()[0].find("Column 2"), std::string::npos);
    // The lowered degree is written back to the chart, not just used for this drawing.
    EXPECT_EQ(chart.curveOrder, 2);
    EXPECT_NE(text("Polynomial regression (N = 4)"), nullptr);
    EXPECT_NE(text("df = 1"), nullptr);
}

TEST_F(FitScene, SplinePassesThroughThePointsAndSmoothingShortensTheLine) {
    fill(chart, {1, 2, 3, 4, 5, 6}, {1, 3, 2, 5, 4, 6});
    chart.optionBitsB = 0;  // no joining lines: only the overlay
    chart.curveOption = 1;
    ASSERT_EQ(drawXyChart(&chart, 0), 1);
    auto polys = lines();
    ASSERT_EQ(polys.size(), 1u);
    // Six data points alone would give six vertices; a count this high shows a sampled curve.
    EXPECT_GT(polys[0]->pointCount(), 60);
    const std::vector<double> ys = {1, 3, 2, 5, 4, 6};
    // A spline goes through its points, so for each one some vertex must lie within the tolerance,
    // which allows for sampling and for rounding to plot units.
    for (int k = 1; k <= 6; ++k) {
        bool through = false;
        for (const ScenePoint &p : polys[0]->points)
            through = through || (std::fabs(dataX(p) - k) < 0.01 && std::fabs(dataY(p) - ys[k - 1]) < 0.02);
        EXPECT_TRUE(through) << k;
    }
    EXPECT_EQ(text("df = 4"), nullptr);  // no block without a fit

    // The same chart again, now with the spline off and two smoothing passes on. The scene is
    // emptied first, or lines() would still return the spline.
    sceneReset();
    enableSceneRecording();
    chart.curveOption = 0;
    chart.curveCount = 2;
    ASSERT_EQ(drawXyChart(&chart, 0), 1);
    polys = lines();
    ASSERT_EQ(polys.size(), 1u);
    // The two vertices belong to x = 3 and x = 4. The first has the value (1 + 12 + 12 + 20 + 4) /
    // 16 = 3.0625.
    ASSERT_EQ(polys[0]->pointCount(), 2);  // 6 points less 2 per pass
    // The first smoothed point after two 1-2-1 passes.
    EXPECT_NEAR(dataY(polys[0]->points[0]), (1 + 4 * 3 + 6 * 2 + 4 * 5 + 4) / 16.0, 0.02);
}

// Worksheet columns fitted by the chart thread into a drawing window.
class FitWindow : public chartwintest::ChartWindow {
protected:
    // Calls DrawingWindow::SetUp by name, so this fixture installs the renderer and the fit
    // drawing itself. The cells, roles and selection come before buildDataMatrix, which makes the
    // chart's data from them.
    void SetUp() override {
        DrawingWindow::SetUp();
        installRenderer(drawXyChart);
        installFitDrawing();
        sheet_ = newTableDocument(0x20, 2, 2);
        ASSERT_NE(sheet_, nullptr);
        TableDoc *t = tableDocOf(sheet_);
        setCell(sheet_, 0, 1, "Dose", 0);
        setCell(sheet_, 0, 2, "Response", 0);
        for (int32_t l = 1; l <= 12; ++l) {
            // x runs from 0.5 to 6. The factors 2, 0.5 and 0.3 are the a, b and c that the
            // nonlinear fits below have to find again.
            const double x = l * 0.5, y = 2.0 + 0.5 * x + 0.3 * std::sin(3.0 * x);
            setCell(sheet_, l, 1, std::to_string(x).c_str(), 0);
            setCell(sheet_, l, 2, std::to_string(y).c_str(), 0);
        }
        setColumnRoleFields(t, 1, 1, kRoleX, 0);
        setColumnRoleFields(t, 2, 1, kRoleY, 0);
        setTableSelection(sheet_, 1, 1, 12, 2, -1, 1, 1, 1);
        ASSERT_EQ(buildDataMatrix(sheet_, doc_->chart, 0), 1);
    }
    // The contents of the text objects in the drawing. Objects count from 1, and a deleted one
    // keeps its slot in the list, so it has to be skipped.
    std::vector<std::string> texts() const {
        std::vector<std::string> v;
        const int32_t count = objListCount(doc_->objects, 0);
        for (int32_t i = 1; i <= count; ++i) {
            auto *o = static_cast<const GraphicObject *>(objListGet(doc_->objects, i));
            if (o && !objListIsDeleted(o) && o->type == kObjText) v.emplace_back(objectText(o));
        }
        return v;
    }
    bool hasText(const std::string &t) const {
        for (const std::string &s : texts())
            if (s == t) return true;
        return false;
    }
    // The largest vertex count of any poly-line that is not deleted, or 0 without one. The data
    // have 12 points, so a count above 100 can only come from a computed curve.
    int32_t longestPolyline() const {
        int32_t most = 0;
        const int32_t count = objListCount(doc_->objects, 0);
        for (int32_t i = 1; i <= count; ++i) {
            auto *o = static_cast<const GraphicObject *>(objListGet(doc_->objects, i));
            if (o && !objListIsDeleted(o) && o->type == kObjPolyline) most = std::max<int32_t>(most, o->value1);
        }
        return most;
    }
    // Saves a picture of the window only if the environment variable names a path; in a normal run
    // it does nothing.
    void shoot(const char *variable) {
        if (const char *path = std::getenv(variable)) {
            EXPECT_TRUE(pfFormGrab(window_->frameWindow, path));
        }
    }
};

TEST_F(FitWindow, ARegressionBecomesACurveAndTheBlockTextsAmongTheDrawingsObjects) {
    doc_->chart->curveOrder = 3;
    command(81);
    startChartThread(window_);
    // The drawing is made on another thread, so nothing in the document may be read before this
    // returns. The ASSERT stops the test if the thread is still busy.
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(drawwintest::boxes().empty());
    EXPECT_GT(longestPolyline(), 100);  // the fitted curve, not the 12 data points
    EXPECT_TRUE(hasText("Polynomial regression (N = 12)"));
    // Twelve points less the four coefficients of a cubic.
    EXPECT_TRUE(hasText("df = 8"));
    bool coefficient = false;
    // rfind with position 0 tests for a prefix. The value is left open; only a cubic or higher
    // degree has a line for d.
    for (const std::string &s : texts()) coefficient = coefficient || s.rfind("d = ", 0) == 0;
    EXPECT_TRUE(coefficient);
    shoot("ZELK_FIT_REGRESSION_SCREENSHOT");
}

TEST_F(FitWindow, ASplineOverTheData) {
    doc_->chart->curveOption = 1;
    // Without joining lines the longest poly-line can only be the spline.
    doc_->chart->optionBitsB = 0;
    command(81);
    startChartThread(window_);
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(drawwintest::boxes().empty());
    EXPECT_GT(longestPolyline(), 100);
    shoot("ZELK_FIT_SPLINE_SCREENSHOT");
}

TEST_F(FitWindow, ANonlinearFitRunsOnTheChartThreadAndStoresItsParameters) {
    ChartDef *c = doc_->chart;
    // The same form as the worksheet's data, so the fit can reach an almost exact solution.
    std::snprintf(c->fitFormula, sizeof c->fitFormula, "%s", "a+b*x+c*SIN(3*x)");
    c->nonlinearFit = 1;
    // The settings live in the record, so it has to exist before the chart thread starts.
    c->fitSettings = std::make_unique<FitRecord>();
    FitSettings &s = c->fitSettings->settings;
    s.iterationLimit = 5000;
    // All seven parameter slots are filled, counted from 1, although the formula uses only the
    // first three.
    for (int k = 1; k <= 7; ++k) {
        s.start[k] = 1.0;
        s.step[k] = 0.3;
        s.tolerance[k] = 1e-10;
    }
    command(81);
    startChartThread(window_);
    // A simplex fit takes many iterations, so it gets a longer wait than the drawings above.
    ASSERT_TRUE(waitIdle(30000));
    EXPECT_TRUE(drawwintest::boxes().empty());
    const int32_t y = findYColumn(c);
    ASSERT_GE(c->fitSettings->results.size(), static_cast<size_t>(y));
    // findYColumn counts columns from 1 and results from 0. The size check above keeps this index
    // in range.
    const std::vector<double> &r = c->fitSettings->results[static_cast<size_t>(y) - 1];
    ASSERT_EQ(r.size(), 10u);
    // The data were rounded to six decimals by the worksheet.
    EXPECT_NEAR(r[1], 2.0, 1e-4);
    EXPECT_NEAR(r[2], 0.5, 1e-4);
    EXPECT_NEAR(r[3], 0.3, 1e-4);
    EXPECT_GT(longestPolyline(), 100);
    EXPECT_TRUE(hasText("Nonlinear fit (N = 12)"));
    EXPECT_TRUE(hasText("a+b*x+c*SIN(3*x)"));
    // Twelve points less the three parameters.
    EXPECT_TRUE(hasText("df = 9"));
    shoot("ZELK_FIT_NONLINEAR_SCREENSHOT");
}

TEST_F(FitWindow, TheChartDialogsOpenTheFitSettingsOfTheChart) {
    ChartDef *c = doc_->chart;
    // The script fills in the formula and presses OK once the form is up. It has to be started
    // before the dialog is opened, because that call returns only when the form is closed.
    testsupport::FormScript script{{[](VyrForm *f) {
        pfCtlSetText(f->clientWindow, 5, "a*x+b");
        pfTestPostClick(f->clientWindow, 40);  // OK
    }}};
    script.start();
    EXPECT_EQ(chartEditDialogs.nonlinearFit(window_, c), 1);
    EXPECT_TRUE(script.done());
    EXPECT_STREQ(c->fitFormula, "a*x+b");
    EXPECT_EQ(c->nonlinearFit, 1);
    ASSERT_NE(c->fitSettings, nullptr);
    // OK was pressed without touching the limit, so this is the value the dialog starts with.
    EXPECT_EQ(c->fitSettings->settings.iterationLimit, 100);
}

TEST_F(FitWindow, ACancelledFitStoresAndDrawsTheSimplexAsItStands) {
    ChartDef *c = doc_->chart;
    std::snprintf(c->fitFormula, sizeof c->fitFormula, "%s", "a+b*x+c*SIN(3*x)");
    c->nonlinearFit = 1;
    c->fitSettings = std::make_unique<FitRecord>();
    FitSettings &s = c->fitSettings->settings;
    s.iterationLimit = kFitDialogMaxIterations;  // runs until cancelled
    // Unlike the test above, no tolerance is set, so the record keeps its default.
    for (int k = 1; k <= 7; ++k) {
        s.start[k] = 1.0;
        s.step[k] = 0.3;
    }
    // The person presses the progress form's Cancel once the simplex has
    // settled (it has run thousands of iterations by the time a click lands
    // on a quiet machine, far fewer on a loaded one).
    ChartRenderers renderers = chartRenderers();
    // Stands in front of the regular handler: it notes the iteration, passes the event on and
    // returns the handler's answer, so the progress form works as usual. The other renderers stay,
    // since the table was copied first.
    renderers.nonlinFitWindowMessage = [](VyrWindow *w, int32_t event, intptr_t p1, intptr_t) -> int16_t {
        auto *progress = reinterpret_cast<FitProgress *>(p1);
        // Read before the end event frees the record.
        g_lastIteration = std::max(g_lastIteration, progress->iteration.load());
        const int32_t answer = nonlinFitWindowMessage(w, event, p1);
        // The event is tested first for a reason: the handler has already run, and after the end
        // event the record that progress points to is gone. The flag keeps the click to a single
        // one.
        if (event == evFitProgress && progress->formOpen && !g_cancelPressed && progress->iteration.load() >= 2000) {
            pfTestPostClick(progress->form.clientWindow, 4);
            g_cancelPressed = true;
        }
        return static_cast<int16_t>(answer);
    };
    setChartRenderers(renderers);
    // Reset before the thread starts, so that an earlier run in the same process leaves nothing
    // behind.
    g_cancelPressed = false;
    g_lastIteration = 0;
    command(81);
    startChartThread(window_);
    // The wait comes first in the condition, so the flag is read only after the chart thread has
    // finished.
    const bool cancelled = waitIdle(30000) && g_cancelPressed;
    ASSERT_TRUE(cancelled);
    EXPECT_TRUE(drawwintest::boxes().empty());
    EXPECT_EQ(c->nonlinearFit, 1) << "a cancelled fit stays switched on";
    const std::vector<double> &r = c->fitSettings->results[static_cast<size_t>(findYColumn(c)) - 1];
    ASSERT_EQ(r.size(), 10u);
    // Shows that the click ended the fit: without it the iterations would have gone on towards the
    // limit.
    EXPECT_LT(g_lastIteration, kFitDialogMaxIterations / 2) << "stopped long before its limit";
    // Much looser than the 1e-4 of the finished fit, because the iteration at which the click
    // takes effect varies from run to run.
    EXPECT_NEAR(r[1], 2.0, 0.1) << "the simplex as it stood";
    EXPECT_GT(longestPolyline(), 100);
    // A cancelled fit is drawn like a finished one, with both its curve and its block.
    EXPECT_TRUE(hasText("Nonlinear fit (N = 12)"));
}

}  // namespace
