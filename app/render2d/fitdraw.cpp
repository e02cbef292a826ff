// The fits of an XY series and their statistics block, written into the
// chart scene on the chart thread.
#include "app/plot/chartids.h"
#include "app/render2d/fitdraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "app/chart/chartedit.h"
#include "app/plot/chartscene.h"
#include "app/chart/chartthread.h"
#include "app/plot/charttext.h"
#include "app/plot/plothelp.h"
#include "app/plot/scenewrite.h"
#include "app/render2d/fitblock.h"
#include "app/render2d/fiteval.h"
#include "app/render2d/regress.h"
#include "layer/core/vyralert.h"
#include "resources/zelk_ids.h"

namespace {

// The block is picked under the first series element's id together with kPickPart.
constexpr int32_t kFitBlockPick = kElementSeriesFirst;
// The smallest text size (points) a long statistics block is set in.
constexpr int kFitBlockSmallestSize = 4;
// Below this mean spacing (cm) a spline is drawn as its data poly-line.
constexpr double kSplineSpacing = 2.0 / 30.0;

// Chart thread only: the statistics block reads what the series' fit left.
SeriesRegression g_regression;

// Leaves the angle fields at their defaults; chartCurveFrame fills them for the X axis of a polar
// chart.
CurveAxis curveAxis(const ChartAxis &a) {
    CurveAxis c;
    c.originX = a.placement[0];
    c.originY = a.placement[1];
    c.length = a.length;
    c.minimum = a.minimum;
    c.maximum = a.maximum;
    c.logarithmic = a.logarithmic;
    c.logKind = a.logKind;
    return c;
}

// Regression arrays for degree d, 1-based as the fit fills them.
bool sizeRegression(SeriesRegression &r, int d) {
    // Two elements more than the degree leave indexes 1 to d + 1 for the coefficients with index 0
    // spare. On failure some arrays may already be sized, so the caller gives up the fit.
    try {
        r.alpha.assign(static_cast<size_t>(d) + 2, 0.0);
        r.beta.assign(static_cast<size_t>(d) + 2, 0.0);
        r.c.assign(static_cast<size_t>(d) + 2, 0.0);
        r.P.assign(static_cast<size_t>(d) + 2, 0.0);
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

// The series' points as 1-based arrays with room for the spline's work.
struct Points {
    std::vector<double> x, y;
    // The points in use are 1 to n; smoothing may change n without resizing the arrays.
    int32_t n = 0;
};

double axisOrigin(const ChartAxis &a, int i) { return a.placement[i]; }

// Writes one block line: plain parts as they are, raised and lowered
// parts through the chart's markup.
void writeBlockLine(ChartDef *chart, const FitBlockLine &line, double x, double y) {
    // The buffer always holds a terminated string, because the markup helpers write into the text
    // already there.
    std::vector<char> text(1, '\0');
    for (const FitBlockPart &p : line.parts) {
        // The length is measured afresh for each part, since markup makes a raised or lowered part
        // longer than its own text.
        const size_t used = std::strlen(text.data());
        // Room for twice the part's length and two bytes more: 3 characters in use and the part
        // "2" give 7 bytes. The pointer is fetched again after this, as resizing may move the
        // buffer.
        text.resize(used + 2 * p.text.size() + 2, '\0');
        if (p.kind == 1)
            superscriptText(text.data(), p.text.c_str());
        else if (p.kind == 2)
            subscriptText(text.data(), p.text.c_str());
        else
            std::memcpy(text.data() + used, p.text.c_str(), p.text.size() + 1);
    }
    sceneAddTextD(chart, x, y, 0.0, text.data());
}

}  // namespace

void SceneCurveSink::point(int16_t x, int16_t y, int16_t z, int16_t mode) { scenePolylinePoint(x, y, z, mode); }
void SceneCurveSink::pointD(double x, double y, double z, int16_t mode) { scenePolylinePointD(x, y, z, mode); }

// Gathers the values that the curve functions read into one copy, so they need neither the chart
// nor its axes.
CurveFrame chartCurveFrame(const ChartDef *chart, const SeriesFrame &frame) {
    CurveFrame f;
    for (int i = 0; i < 4; ++i) f.clip[i] = curveToPlotUnits(frame.clip[i]);
    f.xAxis = curveAxis(*frame.x);
    f.yAxis = curveAxis(*frame.y);
    f.xAxis.angleUnit = chart->angleUnit;
    if (chart->angleUnit > 0) {
        // The fitted curve turns from the zero angle in the chart's sense, as
        // the grid and the points do.
        f.xAxis.angleOffset = chart->startAngle;
        // Any negative direction becomes -1, and zero or a positive one becomes +1.
        f.xAxis.direction = chart->direction < 0 ? -1 : 1;
    }
    // Centimetres per unit of axis span: 12 cm over a span of 4 gives 3. The span must not be
    // zero.
    f.scaleX = frame.x->length / axisSpan(*frame.x);
    f.scaleY = frame.y->length / axisSpan(*frame.y);
    f.dataFrom = chart->fitFrom;
    f.dataTo = chart->fitTo;
    f.chartAngleUnit = chart->angleUnit;
    return f;
}

// The target points into the chart, so the fit can change the chart's switches and record in
// place, and the chart must outlive it.
NonlinearFitTarget chartFitTarget(ChartDef *chart) {
    NonlinearFitTarget t;
    t.formula = chart->fitFormula;
    t.nonlinearFit = &chart->nonlinearFit;
    t.joinSwitch = &chart->optionBitsB;
    t.record = &chart->fitSettings;
    t.columnCount = chart->data.columnCount;
    return t;
}

// Refers to the one shared result, which the next regression overwrites.
const SeriesRegression &lastSeriesRegression() { return g_regression; }

// xs and ys count from 0 and are copied into arrays that count from 1. Smoothing comes first, so
// the regression, spline and nonlinear fit all work on the smoothed points. Answers 0 only when
// memory ran short; a fit refused for too few values still answers 1.
int16_t drawSeriesFits(ChartDef *chart, const SeriesFrame &frame, const double *xs, const double *ys, int32_t n,
                       int32_t column) {
    // The chart's switches: spline, smoothing passes, regression degree.
    const bool spline = chart->curveOption == 1;
    const int16_t passes = chart->curveCount;
    // A reference, so a degree lowered below is stored in the chart, and drawFitStatistics later
    // compares against the degree really fitted.
    int16_t &degree = chart->curveOrder;
    if (n < 1 || (!spline && passes <= 0 && degree <= 0 && !chart->nonlinearFit)) return 1;
    Points p;
    try {
        p.x.assign(static_cast<size_t>(n) + 2, 0.0);
        p.y.assign(static_cast<size_t>(n) + 2, 0.0);
    } catch (const std::bad_alloc &) {
        chartOutOfMemory = 1;
        return 0;
    }
    std::copy(xs, xs + n, p.x.begin() + 1);
    std::copy(ys, ys + n, p.y.begin() + 1);
    p.n = n;
    // Passes p.n by address, and everything after this uses p.n and no longer n.
    if (passes > 0) smoothSeries(p.x.data(), p.y.data(), passes, &p.n);

    if (degree > kMaxRegressionDegree) degree = kMaxRegressionDegree;
    // A nonlinear fit takes precedence, and the regression is then not computed.
    if (degree > 0 && !chart->nonlinearFit) {
        // Degree d needs d + 2 points. With 5 points and degree 4 the alert names 6 as the number
        // needed, and the degree drops to 3. With one or two points it becomes 0 and no regression
        // is drawn.
        if (degree > p.n - 2) {
            vyrAlert(kAlertTooFewValues, 1, static_cast<long>(chart->data.sheetColumn(column)), static_cast<long>(degree) + 2);
            degree = static_cast<int16_t>(p.n - 2 > 0 ? p.n - 2 : 0);
        }
        // Clears the result of the series before, so that a failure below cannot leave it to be
        // taken for this one's.
        g_regression = SeriesRegression();
        if (degree > 0) {
            std::vector<double> M;
            try {
                M.assign(static_cast<size_t>(polyWorkSize(degree)) + 1, 0.0);
            } catch (const std::bad_alloc &) {
                chartOutOfMemory = 1;
                return 0;
            }
            if (!sizeRegression(g_regression, degree)) {
                chartOutOfMemory = 1;
                return 0;
            }
            if (fitPolynomial(degree, M.data(), p.n, p.x.data(), p.y.data(), g_regression.c.data(),
                              g_regression.alpha.data(), g_regression.beta.data(), g_regression.P.data())) {
                // Column and degree are recorded only after the fit succeeded; the drawing below
                // and the statistics block check them before they use the arrays.
                g_regression.column = column;
                g_regression.degree = degree;
            } else {
                // Written through to the chart, so the failed regression is switched off there
                // too.
                degree = 0;
            }
        }
    }

    SceneCurveSink sink;
    const CurveFrame f = chartCurveFrame(chart, frame);
    // Keeps the curves open lines without a filled area.
    sceneSetFilled(0);
    if (spline && p.n >= 2) {
        // Mean spacing of the points along the axis, against a limit of about 0.067 cm. On 12 cm,
        // 150 points are 0.08 apart and get a spline, while 200 points are 0.06 apart and get
        // straight segments.
        if (frame.x->length / p.n > kSplineSpacing) {
            std::vector<double> y2, u;
            try {
                y2.assign(static_cast<size_t>(p.n) + 1, 0.0);
                u.assign(static_cast<size_t>(p.n) + 1, 0.0);
            } catch (const std::bad_alloc &) {
                chartOutOfMemory = 1;
                return 0;
            }
            // The answer is not used: a spline that could not be computed has shown its alert, and
            // the other fits still go on.
            drawSplineCurve(sink, f, p.x.data(), p.y.data(), p.n, 0.0, y2.data(), u.data());
        } else {
            drawDataPolyline(sink, f, p.x.data(), p.y.data(), p.n, 0.0);
        }
    } else if (passes > 0) {
        // Smoothing without a spline shows as straight lines through the smoothed points; with a
        // spline, the curve above already runs through them.
        drawDataPolyline(sink, f, p.x.data(), p.y.data(), p.n, 0.0);
    }

    if (chart->nonlinearFit) {
        // Without a settings record the fit counts as having no parameters.
        const int16_t count = chart->fitSettings ? chart->fitSettings->settings.parameterCount : 0;
        // One point more than the parameters is required, so 3 parameters need 4 points. Otherwise
        // the fit is switched off in the chart and the points are joined by a plain line.
        if (count + 1 > p.n) {
            vyrAlert(kAlertTooFewValues, 1, static_cast<long>(chart->data.sheetColumn(column)), static_cast<long>(count) + 1);
            chart->nonlinearFit = 0;
            drawDataPolyline(sink, f, p.x.data(), p.y.data(), p.n, 0.0);
        } else {
            // Lets a shortage of memory be told apart from the fit's other outcomes; only that
            // ends the drawing here.
            int16_t outOfMemory = 0;
            fitNonlinear(chartFitTarget(chart), chartThreadWindow(), sink, f, column, columnMean(chart, column),
                         p.x.data(), p.y.data(), p.n, 0.0, &outOfMemory);
            if (outOfMemory) {
                chartOutOfMemory = 1;
                return 0;
            }
        }
    } else if (degree > 0 && g_regression.column == column) {
        FittedCurve curve;
        curve.degree = degree;
        curve.alpha = g_regression.alpha.data();
        curve.beta = g_regression.beta.data();
        curve.c = g_regression.c.data();
        drawFittedCurve(sink, f, curve, 0.0);
    }
    return chartOutOfMemory ? 0 : 1;
}

// Runs after drawSeriesFits for the same column, whose regression it reads from the shared result.
// The figures are computed from the chart's own rows, not from the smoothed points. Nothing is
// written if the shared result belongs to another column or degree.
void drawFitStatistics(ChartAxis *xAxis, ChartAxis *yAxis, ChartDef *chart, int32_t leftSet, int32_t secondSet) {
    const int32_t column = leftSet ? findYColumn(chart) : findY2Column(chart);
    if (column < 1) return;
    const bool nonlinear = chart->nonlinearFit != 0;
    const int16_t degree = chart->curveOrder;
    if (!nonlinear && (degree < 1 || degree > kMaxRegressionDegree || g_regression.column != column ||
                       g_regression.degree != degree))
        return;
    FormulaCode code{};
    const std::vector<double> *params = nullptr;
    if (nonlinear) {
        int16_t error = 0;
        if (!compileFormula(chart->fitFormula, code, &error, 1)) {
            reportFitFormulaError(chart->fitFormula, code, error);
            return;
        }
        // The formula was compiled anew, so the column mean is set again before it is evaluated.
        code.mean = columnMean(chart, column);
        const FitRecord *record = chart->fitSettings.get();
        // Results are stored by column number less one. A record without an entry for this column,
        // or with a result vector shorter than 10, gives no block.
        if (!record || record->results.size() < static_cast<size_t>(column) ||
            record->results[static_cast<size_t>(column) - 1].size() < 10)
            return;
        params = &record->results[static_cast<size_t>(column) - 1];
    }

    // The rows of the chart's data: x from the series' X column, else the row number.
    const ChartData &d = chart->data;
    const int32_t xColumn = findXColumn(chart);
    std::vector<double> x, y;
    try {
        x.assign(static_cast<size_t>(d.rowCount) + 1, kFitMissing);
        y.assign(static_cast<size_t>(d.rowCount) + 1, kFitMissing);
    } catch (const std::bad_alloc &) {
        chartOutOfMemory = 1;
        return;
    }
    for (int32_t r = 1; r <= d.rowCount; ++r) {
        // Without an X column the row number serves as x.
        x[static_cast<size_t>(r)] = xColumn ? d.at(r, xColumn) : static_cast<double>(r);
        y[static_cast<size_t>(r)] = d.at(r, column);
    }
    // A polynomial has one coefficient more than its degree: degree 2 has a, b and c.
    const int32_t parameters = nonlinear ? code.parameterCount : degree + 1;
    FitStatistics s;
    if (nonlinear)
        s = fitStatistics(d.rowCount, x.data(), y.data(), chart->fitFrom, chart->fitTo, parameters, g_regression.r,
                          [&](double v) { return fitFormulaValue(code, params->data(), v); });
    else
        s = fitStatistics(d.rowCount, x.data(), y.data(), chart->fitFrom, chart->fitTo, parameters, g_regression.r,
                          [&](double v) {
                              // Values are computed from alpha, beta and c, while the coefficients
                              // printed in the block come from P.
                              return orthoPolyValue(degree, v, g_regression.alpha.data(), g_regression.beta.data(),
                                                    g_regression.c.data());
                          });
    clearFitErrorIndicator();
    // Stored in the shared result, where lastSeriesRegression makes the figures available.
    g_regression.s2 = s.s2;
    g_regression.r = s.r;

    if (chart->optionBitsA == 0) addPickEntry(kFitBlockPick, kPickPart, 3, kElementChart);
    sceneSetPickId(kFitBlockPick, kPickPart);
    sceneSetTextFont(chart, chart->chartFont, chart->chartFontSize, 0);

    double bx, by;
    // The first element entry holds the place of this block. A block that was moved keeps its
    // place; otherwise the default is worked out on each draw and stored.
    ChartPlace *place = chart->elementEntries.empty() ? nullptr : &chart->elementEntries[0];
    if (place && place->moved) {
        bx = place->x;
        by = place->y;
    } else {
        if (chart->angleUnit > 0)
            bx = axisOrigin(*yAxis, 0) + yAxis->length + 2.0;
        else
            bx = axisOrigin(*xAxis, 0) + xAxis->length + 1.0 + (yAxis->farSideCopy || secondSet ? 2.0 : 0.0);
        by = axisOrigin(*yAxis, 1) + yAxis->length;
        if (place) {
            place->x = bx;
            place->y = by;
        }
    }

    const FitBlockTexts texts = fitBlockTextsFromLibrary();
    std::vector<FitBlockLine> lines;
    double h = 0.0, w = 0.0;
    if (nonlinear) {
        lines = nonlinearBlockLines(texts, s, chart->fitFormula, code.parameterCount, params->data());
        // Here the first line gives the text height; the regression block measures the Eta label
        // instead.
        if (!lines.empty()) chartTextExtent(chart, lines.front().plain().c_str(), &w, &h);
    } else {
        lines = regressionBlockLines(texts, s, degree, g_regression.P.data());
        chartTextExtent(chart, texts.eta.c_str(), &w, &h);
    }
    // A long block (a high degree) keeps its place and its layout but takes
    // a smaller size of the chart font, so that its last line stays a line
    // above the page's lower edge.
    double drops = 0.0;
    for (const FitBlockLine &line : lines) drops += line.drop;
    int16_t size = chart->chartFontSize;
    // by - drops * h is where the last line will stand. With by = 15, drops = 20 and h = 0.8 that
    // is -1, so the size must shrink.
    while (h > 0.0 && by - drops * h < h && size > kFitBlockSmallestSize) {
        // The size at which the drops and one more line would fit into by: from size 10 in that
        // example, 10 * 15 / (21 * 0.8) gives 8.
        const int scaled = static_cast<int>(size * (by / ((drops + 1.0) * h)));
        // At least one point smaller on each round, so the loop ends, and never below the smallest
        // size.
        size = static_cast<int16_t>(std::max(kFitBlockSmallestSize, std::min<int>(size - 1, scaled)));
        sceneSetTextFont(chart, chart->chartFont, size, 0);
        const std::string sample = nonlinear ? lines.front().plain() : texts.eta;
        const double before = h;
        chartTextExtent(chart, sample.c_str(), &w, &h);
        if (!(h < before) && scaled >= size) break;  // no smaller size shrinks the text
    }
    for (const FitBlockLine &line : lines) {
        by -= line.drop * h;
        writeBlockLine(chart, line, bx, by);
    }
    // The chart's own size is set again for the text written after the block.
    if (size != chart->chartFontSize) sceneSetTextFont(chart, chart->chartFont, chart->chartFontSize, 0);
}

int16_t editNonlinearFit(ChartDef *chart) { return editNonlinearFit(chartFitTarget(chart)); }

namespace {
int16_t fitProgressMessage(VyrWindow *window, int32_t event, intptr_t p1, intptr_t) {
    // Fits the progress window's handler to the renderer table's signature; the last parameter is
    // not passed on.
    return static_cast<int16_t>(nonlinFitWindowMessage(window, event, p1));
}
}  // namespace

// Changes one entry in a copy of the current renderer table and stores the copy, so renderers set
// earlier stay in place.
void installFitDrawing() {
    ChartRenderers r = chartRenderers();
    r.nonlinFitWindowMessage = fitProgressMessage;
    setChartRenderers(r);
    chartEditDialogs.nonlinearFit = [](VyrWindow *, ChartDef *chart) { return editNonlinearFit(chart); };
}
