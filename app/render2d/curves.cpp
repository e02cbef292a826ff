// The clipped poly-lines of an XY series: data line, fitted curve, spline.
#include "app/render2d/curves.h"

#include <cmath>

#include "app/plot/plothelp.h"
#include "app/render2d/fiteval.h"
#include "app/render2d/regress.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrmem.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Gives centimetres: the distance from the axis minimum times the scale, plus the origin. With a
// minimum of 10, a scale of 0.5 and an origin of 2, the value 30 lands at 12. A logarithmic axis
// measures the distance between logarithms instead. The missing mark is passed through unscaled so
// that callers can still recognise it.
double mapValue(const CurveAxis &axis, double scale, double origin, double v) {
    if (v == kCurveMissing) return kCurveMissing;
    if (axis.logarithmic) return (logOfKind(axis.logKind, v) - logOfKind(axis.logKind, axis.minimum)) * scale + origin;
    return (v - axis.minimum) * scale + origin;
}

bool inBand(int16_t v, int16_t lo, int16_t hi) { return v >= lo && v <= hi; }

// Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3, and mirrored shapes stay
// symmetric.
int16_t roundToUnits(double v) {
    // Plot units are 16-bit: a value beyond them is held at the end of the
    // range instead of being converted out of range.
    const double r = v < 0.0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
    // Written as a negated test so that a NaN, for which every comparison is false, also ends here
    // instead of reaching the cast.
    if (!(r > -32768.0)) return -32768;
    if (r > 32767.0) return 32767;
    return static_cast<int16_t>(r);
}

// The end of the X range the curves start from: the data's lower end, raised
// to the axis's smaller end.
void curveRange(const CurveFrame &f, double *lo, double *hi) {
    *lo = f.dataFrom < f.dataTo ? f.dataFrom : f.dataTo;
    *hi = f.dataFrom < f.dataTo ? f.dataTo : f.dataFrom;
    // An axis may run backwards, hence the smaller of its two ends. The upper end is not cut to
    // the axis: what runs past it is left to the clipping. If the data end below the axis, lo
    // comes out above hi and the curves have no samples.
    const double axisLow = f.xAxis.minimum < f.xAxis.maximum ? f.xAxis.minimum : f.xAxis.maximum;
    if (*lo < axisLow) *lo = axisLow;
}

// Maps a curve point (polar with radius checks) into plot units; false when
// it cannot be placed.
bool mapCurvePoint(const CurveFrame &f, double x, double y, CurvePoint *out, int16_t *status) {
    double cx, cy;
    if (f.polar()) {
        *status = mapPolarCurvePoint(f, x, y, true, &cx, &cy);
        if (*status == kPolarMissing) return false;
    } else {
        cx = curveMapX(f, x);
        cy = curveMapY(f, y);
        *status = kPolarInside;
    }
    // A value without a finite position would otherwise be turned into a point at the end of the
    // 16-bit range and drawn as a spike.
    if (!std::isfinite(cx) || !std::isfinite(cy)) return false;
    out->x = curveToPlotUnits(cx);
    out->y = curveToPlotUnits(cy);
    return true;
}

// Joins curve points one after another by the chart's segment rule.
struct Joiner {
    // Holds references to the sink and the frame, so both must outlive the joiner.
    Joiner(CurveSink &s, const CurveFrame &frame, int16_t depth) : sink(s), f(frame), z(depth) {}
    CurveSink &sink;
    const CurveFrame &f;
    int16_t z;
    bool started = false;
    CurvePoint previous;
    int16_t previousStatus = 0;

    void add(CurvePoint p, int16_t status) {
        // The first point is joined to itself. Such a segment of no length puts out the single
        // point when it lies inside, which starts the line without a special case.
        if (!started) {
            started = true;
            previous = p;
            previousStatus = status;
        }
        if (f.polar())
            addPolarClippedSegment(sink, f, previous, p, z, status, &previousStatus);
        else
            addClippedSegment(sink, previous, p, z, f.clip);
        // The point is kept as mapped and not as clipped, because the next segment needs its true
        // direction to find its own crossing with the edge.
        previous = p;
    }
};

}  // namespace

int16_t curveToPlotUnits(double cm) { return roundToUnits(cm * 600.0); }

double curveMapX(const CurveFrame &f, double v) { return mapValue(f.xAxis, f.scaleX, f.xAxis.originX, v); }
double curveMapY(const CurveFrame &f, double v) { return mapValue(f.yAxis, f.scaleY, f.yAxis.originY, v); }

// Each pass replaces three neighbours by their mean with weights 1, 2, 1, in x as well as in y,
// and shortens the series by two. The values 0, 4, 0, 4 at x = 1 to 4 become 2, 2 at x = 2 and 3.
// Working upwards in place is possible because entry j reads just itself and later entries.
void smoothSeries(double *x, double *y, int16_t passes, int32_t *count) {
    // A pass takes two points: none is made that would leave fewer than two to draw.
    for (int16_t p = 0; p < passes && *count >= 4; ++p) {
        *count -= 2;
        for (int32_t j = 1; j <= *count; ++j) {
            y[j] = (y[j] + 2.0 * y[j + 1] + y[j + 2]) / 4.0;
            x[j] = (x[j] + 2.0 * x[j + 1] + x[j + 2]) / 4.0;
        }
    }
}

// The two y values must differ. addClippedSegment ensures this by calling it when exactly one end
// is inside the range.
double clipXAtY(double x1, double y1, double x2, double y2, double y) {
    return x1 + (y - y1) / (y2 - y1) * (x2 - x1);
}

double clipYAtX(double x1, double y1, double x2, double y2, double x) {
    return y2 + (y1 - y2) / (x2 - x1) * (x2 - x);
}

// Cuts first in y and then in x, with the x test made on the points already cut in y. Modes in the
// sink are 0 to begin a line, 1 to add a point and 2 to end it.
void addClippedSegment(CurveSink &sink, CurvePoint p1, CurvePoint p2, int16_t z, const int16_t clip[4]) {
    const int16_t xmin = clip[0], xmax = clip[1], ymin = clip[2], ymax = clip[3];
    const bool in1y = inBand(p1.y, ymin, ymax), in2y = inBand(p2.y, ymin, ymax);
    if (!in1y && !in2y) return;
    CurvePoint a = p1, b = p2;
    if (!in1y || !in2y) {
        // Here exactly one end is outside, and it is moved along the segment to the edge. From (0,
        // 0) to (100, 200) with an upper edge of 100, the outer end becomes (50, 100).
        CurvePoint &out = in1y ? b : a;
        const CurvePoint &in = in1y ? a : b;
        const int16_t edge = out.y > ymax ? ymax : ymin;
        out.x = roundToUnits(clipXAtY(in.x, in.y, out.x, out.y, edge));
        out.y = edge;
    }
    const bool in1x = inBand(a.x, xmin, xmax), in2x = inBand(b.x, xmin, xmax);
    if (!in1x && !in2x) return;
    const bool p1OutX = !in1x;
    if (!in1x || !in2x) {
        CurvePoint &out = in1x ? b : a;
        const CurvePoint &in = in1x ? a : b;
        const int16_t edge = out.x > xmax ? xmax : xmin;
        out.y = roundToUnits(clipYAtX(in.x, in.y, out.x, out.y, edge));
        out.x = edge;
    }
    // The start was cut, so the line last put out does not lead to it. The old line is ended and a
    // new one begun, then both points are written, since no earlier segment has placed the first.
    if (!in1y || p1OutX) {
        sink.point(0, 0, z, 2);
        sink.point(0, 0, z, 0);
        sink.point(a.x, a.y, z, 1);
        sink.point(b.x, b.y, z, 1);
    } else if (!in2y) {
        // The start is already in the sink from the segment before. The line ends at the edge, and
        // a new one is opened for the curve's return.
        sink.point(b.x, b.y, z, 1);
        sink.point(0, 0, z, 2);
        sink.point(0, 0, z, 0);
    } else {
        sink.point(b.x, b.y, z, 1);
    }
}

// Reads y as the radius and x as the angle and gives centimetres. With radiusChecks off, radii
// beyond the rim or below zero are kept as they are, which drawSplineCurve uses to measure
// lengths.
int16_t mapPolarCurvePoint(const CurveFrame &f, double x, double y, bool radiusChecks, double *cx, double *cy) {
    double r = curveMapY(f, y);
    if (r != kCurveMissing) r -= f.yAxis.originY;
    int16_t status = kPolarInside;
    if (radiusChecks && std::isfinite(r)) {
        // A radius beyond the rim keeps its value, because the direction to the real point is
        // needed to find the crossing. A negative one is drawn back to the centre.
        if (r > f.yAxis.length) {
            status = kPolarBeyond;
        } else if (r < 0.0) {
            r = 0.0;
            status = kPolarCentre;
        }
    }
    if (!std::isfinite(r) || x == kCurveMissing || !std::isfinite(x)) {
        *cx = *cy = 0.0;
        return kPolarMissing;
    }
    // For example, 90 degrees with a zero angle of 900 and a negative sense gives 90 - 90 = 0, a
    // point straight to the right of the centre.
    double a = f.xAxis.logarithmic ? logOfKind(f.xAxis.logKind, x) : x;
    if (f.xAxis.angleUnit == 1)
        a = a * kPi / 180.0;
    else if (f.xAxis.angleUnit == 4)
        a = a * kPi / 200.0;
    // The zero angle is in tenths of a degree whatever the unit; the sense
    // turns the angles from it, as the grid counts them.
    a = f.xAxis.angleOffset * kPi / 1800.0 + a * (f.xAxis.direction < 0 ? -1.0 : 1.0);
    *cx = f.xAxis.originX + r * std::cos(a);
    *cy = f.xAxis.originY + r * std::sin(a);
    return status;
}

void addPolarClippedSegment(CurveSink &sink, const CurveFrame &f, CurvePoint p1, CurvePoint p2, int16_t z,
                            int16_t status, int16_t *previousStatus) {
    // The old status is saved and the new one stored before any return, so the next segment starts
    // from the right state even when this one draws nothing.
    const int16_t previous = *previousStatus;
    *previousStatus = status;
    if (status == kPolarInside && previous == kPolarInside) {
        sink.point(p2.x, p2.y, z, 1);
        return;
    }
    // A window of 50 cm around the centre keeps every coordinate in plot units.
    const double ox = f.yAxis.originX, oy = f.yAxis.originY;
    auto limit = [](double v, double centre) { return v < centre - 50.0 ? centre - 50.0 : v > centre + 50.0 ? centre + 50.0 : v; };
    const double x1 = limit(p1.x / 600.0, ox), y1 = limit(p1.y / 600.0, oy);
    const double x2 = limit(p2.x / 600.0, ox), y2 = limit(p2.y / 600.0, oy);
    const double zc = z / 600.0;
    // No crossing with the rim is needed here. Both ends are written, because a point at the
    // centre is not put out when the curve arrives there from beyond the rim.
    if ((status == kPolarInside && previous == kPolarCentre) || (status == kPolarCentre && previous == kPolarInside)) {
        sink.pointD(x1, y1, zc, 1);
        sink.pointD(x2, y2, zc, 1);
        return;
    }
    const bool leaving = status == kPolarBeyond && previous != kPolarBeyond;
    const bool entering = status == kPolarInside && previous == kPolarBeyond;
    // What remains, such as a segment between two points beyond the rim or between two at the
    // centre, draws nothing.
    if (!leaving && !entering) return;
    // Where the segment crosses the outer circle, in plot units.
    CurvePoint cross;
    if (!circleLineIntersect(curveToPlotUnits(ox), curveToPlotUnits(oy), curveToPlotUnits(f.yAxis.length),
                             curveToPlotUnits(x1), curveToPlotUnits(y1), curveToPlotUnits(x2), curveToPlotUnits(y2),
                             &cross.x, &cross.y))
        return;
    const double ix = cross.x / 600.0, iy = cross.y / 600.0;
    if (leaving) {
        // From inside, the start is already in the line; from the centre it may not be, so it is
        // written first.
        if (previous == kPolarCentre) sink.pointD(x1, y1, zc, 1);
        sink.pointD(ix, iy, zc, 1);
        sink.pointD(0, 0, zc, 2);
        sink.pointD(0, 0, zc, 0);
    } else {
        // No begin mark is needed, because leaving the circle has already opened a new line.
        sink.pointD(ix, iy, zc, 1);
        sink.pointD(x2, y2, zc, 1);
    }
}

int16_t mapCurveDataPoint(const CurveFrame &f, const double *x, const double *y, int32_t i, CurvePoint *out) {
    int16_t status = kPolarMissing;
    if (!mapCurvePoint(f, x[i], y[i], out, &status)) return kPolarMissing;
    return status;
}

void drawDataPolyline(CurveSink &sink, const CurveFrame &f, const double *x, const double *y, int32_t count,
                      double z) {
    Joiner join(sink, f, curveToPlotUnits(z));
    sink.point(0, 0, join.z, 0);
    for (int32_t i = 1; i <= count; ++i) {
        CurvePoint p;
        // A point that cannot be placed is passed over without a break, so its neighbours are
        // joined directly.
        const int16_t status = mapCurveDataPoint(f, x, y, i, &p);
        if (status != kPolarMissing) join.add(p, status);
    }
    sink.point(0, 0, join.z, 2);
}

// About 30 samples per centimetre of the plot's diagonal, or of the rim when the chart has an
// angle unit. Axes of 12 and 9 cm give 15 x 30 = 450. Polynomials bend more with a higher degree,
// so from degree 7 on the number is doubled and from 14 on tripled.
int32_t fittedCurveSteps(const CurveFrame &f, const FittedCurve &curve) {
    const double L = f.chartAngleUnit == 0 ? std::sqrt(f.xAxis.length * f.xAxis.length + f.yAxis.length * f.yAxis.length)
                                           : 2.0 * kPi * f.yAxis.length;
    const double whole = std::isfinite(L) && L > 0.0 ? std::trunc(L) : 0.0;
    const int32_t factor = curve.code ? 1 : curve.degree / 7 + 1;
    double n = whole * 30.0 * factor;
    if (n > 32767.0) n = 32767.0;
    // At least two samples, so that a short axis still gets a line.
    return n < 2.0 ? 2 : static_cast<int32_t>(n);
}

void drawFittedCurve(CurveSink &sink, const CurveFrame &f, const FittedCurve &curve, double z) {
    double lo, hi;
    curveRange(f, &lo, &hi);
    const int32_t steps = fittedCurveSteps(f, curve);
    const bool logX = f.xAxis.logarithmic != 0;
    double step, t = 0.0, base = kPi;
    double x = lo;
    if (logX) {
        // A logarithmic axis cannot start at zero or below, so the curve starts at the axis
        // minimum instead.
        if (!(lo > 0.0)) lo = f.xAxis.minimum;
        base = f.xAxis.logKind == kLogBase2 ? 2.0 : f.xAxis.logKind == kLogBase10 ? 10.0 : std::exp(1.0);
        const double D = logOfKind(f.xAxis.logKind, hi) - logOfKind(f.xAxis.logKind, lo);
        step = std::fabs(std::fmod(logOfKind(f.xAxis.logKind, 1.0 + 3.0 * D / steps), 1.0));
        // The step must advance and leave room for two samples at least.
        if (!(step > 0.0) || !(step <= D / 2.0)) step = D > 0.0 ? D / steps : 1.0;
        // The loop advances before it evaluates; starting one step back puts the first sample on
        // lo.
        t = logOfKind(f.xAxis.logKind, lo) - step;
        x = lo;
    } else {
        step = (hi - lo) / steps;
    }
    Joiner join(sink, f, curveToPlotUnits(z));
    sink.point(0, 0, join.z, 0);
    // With an end or a step that is not finite the loop would have no proper stop, so the line
    // stays empty.
    bool end = !std::isfinite(lo) || !std::isfinite(hi) || !std::isfinite(step);
    while (!end && lo - 1e-300 <= x && x <= hi + 1e-300) {
        if (logX) {
            t += step;
            x = vyrPow(base, t);
        } else {
            x += step;
            // A range of one value is one point.
            if (!(step > 0.0)) end = true;
        }
        if (x < lo) x = lo;
        // The last sample is moved onto hi, so the curve ends exactly there however the steps add
        // up.
        if (x > hi) {
            x = hi;
            end = true;
        }
        double y = curve.code ? fitFormulaValue(*curve.code, curve.params, x)
                              : orthoPolyValue(curve.degree, x, curve.alpha, curve.beta, curve.c);
        // A fit can dip below zero where a logarithmic axis has no place for it; the curve then
        // follows the axis minimum instead of breaking off.
        if (!f.polar() && f.yAxis.logarithmic && y < 0.0) y = f.yAxis.minimum;
        CurvePoint p;
        int16_t status;
        if (mapCurvePoint(f, x, y, &p, &status)) join.add(p, status);
    }
    sink.point(0, 0, join.z, 2);
}

// Finds the second derivatives of a cubic spline at its points by solving a tridiagonal system.
// Arrays start at 1, and neighbouring x values must differ. A slope above 0.99e30 asks for a free
// end with second derivative 0. For the points (0, 0), (1, 1), (2, 0) with both slopes 0, y2
// becomes 6, -6, 6.
void splineSetup(const double *x, const double *y, int32_t n, double slopeStart, double slopeEnd, double *y2,
                 double *u) {
    if (n < 2) {
        if (n == 1) y2[1] = 0.0;
        return;
    }
    if (slopeStart > 0.99e30) {
        y2[1] = u[1] = 0.0;
    } else {
        y2[1] = -0.5;
        u[1] = (3.0 / (x[2] - x[1])) * ((y[2] - y[1]) / (x[2] - x[1]) - slopeStart);
    }
    // Forward sweep: until the last loop y2 holds the elimination factors and u the reduced
    // right-hand side, not yet any derivatives.
    for (int32_t i = 2; i <= n - 1; ++i) {
        const double sig = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
        const double p = sig * y2[i - 1] + 2.0;
        y2[i] = (sig - 1.0) / p;
        u[i] = (y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1]);
        u[i] = (6.0 * u[i] / (x[i + 1] - x[i - 1]) - sig * u[i - 1]) / p;
    }
    double qn, un;
    if (slopeEnd > 0.99e30) {
        qn = un = 0.0;
    } else {
        qn = 0.5;
        un = (3.0 / (x[n] - x[n - 1])) * (slopeEnd - (y[n] - y[n - 1]) / (x[n] - x[n - 1]));
    }
    y2[n] = (un - qn * u[n - 1]) / (qn * y2[n - 1] + 1.0);
    // Runs from the end downwards, because each entry needs the finished one above it.
    for (int32_t k = n - 1; k >= 1; --k) y2[k] = y2[k] * y2[k + 1] + u[k];
}

// Halves the range until two neighbouring points enclose x, which needs ascending x values and at
// least two points. At a point itself one weight is 1 and the other 0, so the result is exactly
// its y. Outside the data the cubic of the end interval is carried on.
double splineValue(double x, const double *xa, const double *ya, const double *y2, int32_t n) {
    int32_t klo = 1, khi = n;
    while (khi - klo > 1) {
        const int32_t mid = (khi + klo) >> 1;
        if (x < xa[mid])
            khi = mid;
        else
            klo = mid;
    }
    const double h = xa[khi] - xa[klo];
    const double A = (xa[khi] - x) / h, B = (x - xa[klo]) / h;
    return A * ya[klo] + B * ya[khi] + ((A * A * A - A) * y2[klo] + (B * B * B - B) * y2[khi]) * (h * h) / 6.0;
}

// y2 and u are work arrays of the caller, indexed from 1 to count. Fewer than two points give an
// empty line and count as success.
int16_t drawSplineCurve(CurveSink &sink, const CurveFrame &f, const double *x, const double *y, int32_t count,
                        double z, double *y2, double *u) {
    Joiner join(sink, f, curveToPlotUnits(z));
    sink.point(0, 0, join.z, 0);
    int16_t ok = 1;
    if (count >= 2) {
        // Both end slopes are given as 0, so the curve starts and ends level.
        splineSetup(x, y, count, 0.0, 0.0, y2, u);
        for (int32_t i = 1; i <= count; ++i)
            if (!std::isfinite(y2[i]) && std::isfinite(x[i])) ok = 0;
    }
    double lo, hi;
    curveRange(f, &lo, &hi);
    for (int32_t i = 1; ok && i < count; ++i) {
        if (!std::isfinite(x[i]) || !std::isfinite(x[i + 1])) continue;
        const double s1 = splineValue(x[i], x, y, y2, count), s2 = splineValue(x[i + 1], x, y, y2, count);
        double chord;
        if (f.polar()) {
            double ax, ay, bx, by;
            mapPolarCurvePoint(f, x[i], s1, false, &ax, &ay);
            mapPolarCurvePoint(f, x[i + 1], s2, false, &bx, &by);
            chord = std::hypot(bx - ax, by - ay);
        } else {
            chord = std::hypot(curveMapX(f, x[i + 1]) - curveMapX(f, x[i]), curveMapY(f, s2) - curveMapY(f, s1));
        }
        if (!std::isfinite(chord)) {
            ok = 0;
            break;
        }
        // The number of pieces follows the drawn length of the interval: a chord of 2.5 cm gives
        // 75. Even the shortest interval gets one piece, so that the division by k below is
        // defined.
        const double pieces = std::trunc(30.0 * chord);
        const int32_t k = pieces < 1.0 ? 1 : pieces > 32767.0 ? 32767 : static_cast<int32_t>(pieces);
        for (int32_t j = 0; j <= k; ++j) {
            const double t = x[i] + j * (x[i + 1] - x[i]) / k;
            // The check is made for each sample and not for the interval, so an interval that is
            // partly in range is drawn in part.
            if (t < lo || t > hi) continue;
            const double v = splineValue(t, x, y, y2, count);
            if (!std::isfinite(v)) {
                ok = 0;
                break;
            }
            CurvePoint p;
            int16_t status;
            if (mapCurvePoint(f, t, v, &p, &status)) join.add(p, status);
        }
    }
    // The line is ended on failure too, so the sink is not left with an open one.
    sink.point(0, 0, join.z, 2);
    if (!ok) vyrAlert(kAlertChartFpe, 1);
    return ok;
}
