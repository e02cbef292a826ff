#pragma once
// Lines drawn through or over the points of an XY series: the data
// poly-line, the fitted curve (regression polynomial or fit formula), the
// clamped cubic spline, and 1-2-1 smoothing of the points. They clip to the
// plot rectangle, or to the outer circle of a polar chart, and hand their
// poly-lines to a sink: the chart scene's poly-line writer on the chart
// thread, a recorder in tests.
//
// Point arrays are 1-based.
#include <cstdint>
#include <limits>

#include "app/worksheet/formula.h"

// What the overlays read of one axis.
struct CurveAxis {
    double originX = 0.0, originY = 0.0;  // centimetres
    double length = 0.0;                  // centimetres
    double minimum = 0.0, maximum = 0.0;
    int16_t logarithmic = 0;
    int16_t logKind = 0;     // 1 base 2, 2 base 10, other natural
    int16_t angleUnit = 0;   // X axis of a polar chart: 1 degrees, 3 radians, 4 grads
    int16_t angleOffset = 0; // the zero angle, tenths of a degree
    int16_t direction = 1;   // +1 counter-clockwise, -1 clockwise
};

// The series and chart values the overlays read.
struct CurveFrame {
    int16_t clip[4] = {};  // plot area in plot units: x min, x max, y min, y max
    double scaleX = 1.0, scaleY = 1.0;  // centimetres per data unit (or per log unit)
    CurveAxis xAxis, yAxis;
    double dataFrom = 0.0, dataTo = 0.0;  // the chart's X data range, either order
    int16_t chartAngleUnit = 0;           // the chart's own angle unit: the curve length rule
    bool polar() const { return xAxis.angleUnit > 0; }
};

// Where the poly-lines go: mode 0 begins one, 1 adds a point, 2 ends it.
class CurveSink {
public:
    virtual ~CurveSink() = default;
    virtual void point(int16_t x, int16_t y, int16_t z, int16_t mode) = 0;  // plot units
    virtual void pointD(double x, double y, double z, int16_t mode) = 0;    // centimetres
};

struct CurvePoint {
    int16_t x = 0, y = 0;
};

enum : int16_t { kPolarMissing = 0, kPolarInside = 1, kPolarBeyond = 2, kPolarCentre = 3 };

constexpr double kCurveMissing = std::numeric_limits<double>::infinity();

// Centimetres to plot units, rounded half away from zero, not clamped
// beyond the 16-bit range.
int16_t curveToPlotUnits(double cm);
double curveMapX(const CurveFrame &f, double v);
double curveMapY(const CurveFrame &f, double v);

void smoothSeries(double *x, double *y, int16_t passes, int32_t *count);

double clipXAtY(double x1, double y1, double x2, double y2, double y);
double clipYAtX(double x1, double y1, double x2, double y2, double x);
void addClippedSegment(CurveSink &sink, CurvePoint p1, CurvePoint p2, int16_t z, const int16_t clip[4]);
int16_t mapPolarCurvePoint(const CurveFrame &f, double x, double y, bool radiusChecks, double *cx, double *cy);
void addPolarClippedSegment(CurveSink &sink, const CurveFrame &f, CurvePoint p1, CurvePoint p2, int16_t z,
                            int16_t status, int16_t *previousStatus);
int16_t mapCurveDataPoint(const CurveFrame &f, const double *x, const double *y, int32_t i, CurvePoint *out);

void drawDataPolyline(CurveSink &sink, const CurveFrame &f, const double *x, const double *y, int32_t count,
                      double z);

// The regression polynomial of `degree` (alpha, beta, c) when `code` is
// null; else the fit formula with the parameter vector `params`.
struct FittedCurve {
    int16_t degree = 0;
    const double *alpha = nullptr, *beta = nullptr, *c = nullptr;
    const FormulaCode *code = nullptr;
    const double *params = nullptr;
};
int32_t fittedCurveSteps(const CurveFrame &f, const FittedCurve &curve);
void drawFittedCurve(CurveSink &sink, const CurveFrame &f, const FittedCurve &curve, double z);

// y2 and u hold count + 1 doubles. Slopes above 0.99e30 make a natural end.
void splineSetup(const double *x, const double *y, int32_t n, double slopeStart, double slopeEnd, double *y2,
                 double *u);
double splineValue(double x, const double *xa, const double *ya, const double *y2, int32_t n);
// 1 drawn; 0 after alert kAlertChartFpe when the spline was not finite (two
// equal x values, for one). The poly-line begun is always ended.
int16_t drawSplineCurve(CurveSink &sink, const CurveFrame &f, const double *x, const double *y, int32_t count,
                        double z, double *y2, double *u);
