#pragma once
// The fits of an XY series drawn into the chart scene: smoothing, the
// spline, the regression polynomial and the nonlinear fit, and the
// statistics block beside a chart's single fitted series.
#include <cstdint>
#include <vector>

#include "app/chart/chartdef.h"
#include "app/render2d/curvepaint.h"
#include "app/render2d/curves.h"
#include "app/render2d/nonlin.h"
#include "app/render2d/regress.h"

struct VyrWindow;

// The chart scene's poly-line writers.
class SceneCurveSink final : public CurveSink {
public:
    void point(int16_t x, int16_t y, int16_t z, int16_t mode) override;
    void pointD(double x, double y, double z, int16_t mode) override;
};

// What the overlays read of the chart and the series' work axes.
CurveFrame chartCurveFrame(const ChartDef *chart, const SeriesFrame &frame);
// The chart's fit fields as the nonlinear fit reads and sets them.
NonlinearFitTarget chartFitTarget(ChartDef *chart);

// The regression of the series fitted last, kept for its statistics block.
struct SeriesRegression {
    int32_t column = 0;
    int16_t degree = 0;
    std::vector<double> alpha, beta, c, P;
    double s2 = 0.0, r = 0.0;
};
const SeriesRegression &lastSeriesRegression();

// Draws the fits the chart asks for over one series of n points (0-based
// arrays, as collected): smoothing, the spline, the regression curve, the
// nonlinear fit. 1, or 0 when memory ran short.
int16_t drawSeriesFits(ChartDef *chart, const SeriesFrame &frame, const double *x, const double *y, int32_t n,
                       int32_t column);

// The statistics block of the chart's single Y series; leftSet and
// secondSet are the Y column counts of the left and second Y axis sets.
void drawFitStatistics(ChartAxis *xAxis, ChartAxis *yAxis, ChartDef *chart, int32_t leftSet, int32_t secondSet);

// GUI thread: the nonlinear fit dialog for a chart; 1 when it is to be fitted.
int16_t editNonlinearFit(ChartDef *chart);

// The chart window's handler of the fit's progress events, and the fit
// dialog the chart's XY dialog opens.
void installFitDrawing();
