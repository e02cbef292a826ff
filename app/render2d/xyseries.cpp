/*
 * Readies the counts, switches and point arrays of one axis set, maps data values to 16-bit plot
 * units and fills the areas under or between curves. prepareXySeries has to succeed first, since
 * the mapping and fill code indexes the arrays it sizes. mapSeriesPoint is the common way from
 * data to page: it takes the cartesian or polar route by s.polar and reports undrawable points
 * with 0, which the fills skip. The scales, the clip box and the polar settings of the
 * SeriesRecord must be set before mapping, as nothing here fills them in.
 */
#include "app/render2d/xyseries.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "app/plot/chartids.h"
#include "app/plot/axisscale.h"
#include "app/chart/chartdef.h"
#include "app/plot/plothelp.h"
#include "app/plot/scenewrite.h"
#include "layer/core/vyralert.h"
#include "resources/zelk_ids.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kFarCm = 50.0;

// Unit 4 counts 200 to the half circle, so 100 becomes 100 * pi / 200 = pi / 2. A code other than
// 1 and 4 leaves the angle unchanged.
double angleToRadians(double a, int16_t unit) {
    if (unit == 1) return a * kPi / 180.0;
    if (unit == 4) return a * kPi / 200.0;
    return a;
}

int16_t clampCoord(int32_t v, int16_t lo, int16_t hi) {
    return static_cast<int16_t>(std::clamp<int32_t>(v, lo, hi));
}

// The level of the value 0 in plot units, within the box's y range.
int16_t baseLevel(const SeriesRecord &s, const ChartAxis *Y) {
    // With minimum -5, yScale 0.5 and an origin of 2 cm the level is 5 * 0.5 + 2 = 4.5 cm. Where 0
    // lies off the axis, the clamp puts the level on the nearer edge of the box, so the fill ends
    // at the frame.
    return clampCoord(plotUnitsNear((0.0 - Y->minimum) * s.yScale + Y->placement[1]), s.clip[2], s.clip[3]);
}

// Sends a closed polygon of (x, y) pairs as filled pieces of at most
// kFillPiecePoints points, each closed down to base.
void sendFilledPieces(const std::vector<int16_t> &poly, int16_t base, int16_t z) {
    // Neighbouring pieces share one point, so no gap opens between them: with n = 2000 the first
    // piece sends points 0 to 1015 and the second starts again at 1015. A piece that is cut off
    // gains three points, two on the base and its own start.
    const size_t n = poly.size() / 2;
    size_t i = 0;
    while (i < n) {
        const size_t end = std::min(n, i + kFillPiecePoints);
        // The last argument opens a polyline with 0, adds a point with 1 and ends it with 2.
        scenePolylinePoint(0, 0, z, 0);
        for (size_t k = i; k < end; ++k) scenePolylinePoint(poly[2 * k], poly[2 * k + 1], z, 1);
        if (end < n) {
            // The piece goes down to the base and the next starts above it.
            scenePolylinePoint(poly[2 * (end - 1)], base, z, 1);
            scenePolylinePoint(poly[2 * i], base, z, 1);
            scenePolylinePoint(poly[2 * i], poly[2 * i + 1], z, 1);
            scenePolylinePoint(0, 0, z, 2);
            i = end - 1;
            if (n - i <= 1) break;
            continue;
        }
        scenePolylinePoint(0, 0, z, 2);
        break;
    }
}

}  // namespace

// The xysw switches are references into the chart, so the corrections made here stay in it after
// the call, even if the chart is then refused. The order matters: roles are rewritten before the
// columns are counted, and the counts are checked before arrays are allocated.
int16_t prepareXySeries(ChartDef *chart, SeriesRecord *s, int16_t mode, bool isVector) {
    ChartData &d = chart->data;
    // Keeps twice the smoothing value below the row count: with 10 rows a setting of 5 or more
    // becomes 4.
    if (xysw::smoothing(chart) >= d.rowCount / 2) xysw::smoothing(chart) = static_cast<int16_t>(std::max(0, (d.rowCount - 1) / 2));
    if (xysw::fill(chart)) {
        xysw::symbols(chart) = 0;
        xysw::spline(chart) = 0;
    }
    if (mode == 1) {
        xysw::smoothing(chart) = xysw::regression(chart) = xysw::errorBars(chart) = 0;
        // Only bit 0 is cleared, so join() turns false while the other bits of the option survive.
        xysw::joinBits(chart) &= static_cast<int16_t>(~1);
        xysw::spline(chart) = 0;
    }
    if (d.empty() || d.rowCount < 2) {
        msgTooFewData();
        return 0;
    }
    if (chart->kind == kKindPolar) {
        // A polar chart has one radius axis: the right set joins the left one.
        for (int32_t c = 1; c <= d.columnCount; ++c) {
            const int16_t r = d.role(c);
            // The role is rewritten in row 0 of the chart's own data, so the counts below find
            // these columns in the left set.
            if (r == kRoleX2 || r == kRoleY2 || (r >= kRoleDev2 && r <= kRoleDevMinus2)) d.rows[0][c] = r - 6;
        }
    }
    if (xysw::errorBars(chart) == 1) {
        bool any = false;
        for (int16_t r : {kRoleDev, kRoleDevPlus, kRoleDevMinus, kRoleDev2, kRoleDevPlus2, kRoleDevMinus2})
            any = any || countColumnsOfType(r, chart) > 0;
        // Only the value 1 depends on deviation columns; other settings are left as they are.
        if (!any) xysw::errorBars(chart) = 0;
    }
    s->nY = countColumnsOfType(kRoleY, chart);
    if (chart->kind == kKindProfile && s->nY == 0) {
        vyrAlert(kAlertRoleTooFew, 1, 1, "Y");
        return 0;
    }
    // Data that fails the log check turns the axis linear instead of refusing the chart; the same
    // holds for the X and right Y axes below.
    if (s->nY > 0 && !checkLogAxisData(chart, kRoleY)) chart->axis(kAxisY).logarithmic = 0;
    s->nX = countColumnsOfType(kRoleX, chart);
    if (s->nX > 0 && !checkLogAxisData(chart, kRoleX)) chart->axis(kAxisX).logarithmic = 0;
    const int32_t nY2 = countColumnsOfType(kRoleY2, chart);
    if (nY2 > 0 && !checkLogAxisData(chart, kRoleY2)) chart->axis(kAxisY2).logarithmic = 0;
    if (s->nX > 0) {
        // Both Y sets count here: 3 X columns with one left and one right Y column are refused,
        // since 2 < 3.
        if (s->nY + nY2 < s->nX) {
            vyrAlertBeep(kAlertChartMoreXThanY);
            return 0;
        }
        // One X column may serve several Y columns, but 2 X columns for 3 Y columns leave the
        // pairing open.
        if (s->nX > 1 && s->nX < s->nY) {
            vyrAlertBeep(kAlertChartXYMismatch);
            return 0;
        }
    } else if (chart->kind == kKindPolar) {
        vyrAlert(kAlertRoleTooFew, 1, 1, "X");
        return 0;
    }
    if (isVector) {
        if (countColumnsOfType(kRoleZ, chart) != 1 || s->nX != 1 || s->nY != 1) {
            vyrAlertBeep(kAlertVectorColumns);
            return 0;
        }
        if (countColumnsOfType(kRoleDev, chart) != 1) {
            vyrAlert(kAlertRoleTooFew, 1, 1, "Abw");
            return 0;
        }
    }
    sceneSetPen(3, 1);
    sceneSetLineType(1);
    try {
        if (!columnsOfTypeList(chart, kRoleX, s->nX, &s->xList)) return 0;
        // Points are numbered from 1 to the row count, which leaves slot 0 and one slot past the
        // end. An x or y entry that is not written later stays missing, and cartesian mapping
        // skips it.
        const size_t slots = static_cast<size_t>(d.rowCount) + 2;
        s->x.assign(slots, kChartMissing);
        s->y.assign(slots, kChartMissing);
        if (isVector) {
            s->length.assign(slots, kChartMissing);
            s->angle.assign(slots, 0);
            if (xysw::valueLabels(chart) == 1) xysw::valueLabels(chart) = 2;
        }
    } catch (const std::bad_alloc &) {
        *s = SeriesRecord();
        // This 0 comes without a message of its own; the flag tells it from a refusal.
        chartOutOfMemory = 1;
        return 0;
    }
    // The setting stays below the row count, so 5 rows allow at most 4. A nonlinear fit keeps its
    // value.
    if (xysw::regression(chart) > 0 && !chart->nonlinearFit)
        xysw::regression(chart) = static_cast<int16_t>(std::min<int32_t>({xysw::regression(chart), 26, d.rowCount - 1}));
    return 1;
}

int16_t plotUnitsNear(double cm) {
    // std::clamp would hand a NaN through, because both of its comparisons are false, so it is
    // replaced before the conversion.
    if (std::isnan(cm)) cm = 0.0;
    return toPlotUnits(std::clamp(cm, -kFarCm, kFarCm));
}

static double mapValue(double scale, double v, const ChartAxis *a, double origin) {
    // The negated comparison also catches NaN, which a plain v >= kChartMissing would let pass.
    // The result kChartMissing doubles as the failure mark, so callers must test it before using
    // it as a position.
    if (!(v < kChartMissing)) return kChartMissing;
    if (a->logarithmic && !(v > 0.0)) return kChartMissing;
    return scale * axisOffset(*a, v) + origin;
}

double mapXValue(double scale, double v, const ChartAxis *a) { return mapValue(scale, v, a, a->placement[0]); }
double mapYValue(double scale, double v, const ChartAxis *a) { return mapValue(scale, v, a, a->placement[1]); }

// The radius is in centimetres, the angle in axis units. With polarZero 900, sense -1 and a scaled
// angle of 90 degrees, t = pi / 2 - pi / 2 = 0, so the point lies to the right of the centre.
void polarToPlot(int16_t *x, int16_t *y, double r, double a, const SeriesRecord &s, const ChartAxis *angleAxis) {
    a = axisScaled(*angleAxis, a);
    // The sense turns the angles from the zero angle, as the grid counts them.
    const double t = s.polarZero * kPi / 1800.0 + angleToRadians(a, s.polarUnit) * (s.polarSense < 0 ? -1.0 : 1.0);
    *x = toPlotUnits(std::cos(t) * r + angleAxis->placement[0]);
    *y = toPlotUnits(std::sin(t) * r + angleAxis->placement[1]);
}

int16_t mapPolarPoint(int16_t *x, int16_t *y, double angle, double value, const SeriesRecord &s,
                      const ChartAxis *angleAxis, const ChartAxis *radiusAxis, bool clamp) {
    double r;
    // A negative value has no logarithm; it goes to the low end of the radius axis, which is the
    // rim when the scale runs inwards.
    if (radiusAxis->logarithmic && value < 0.0)
        r = s.yScale < 0.0 ? radiusAxis->length : 0.0;
    else
        r = mapYValue(s.yScale, value, radiusAxis) - radiusAxis->placement[1];
    if (clamp && std::isfinite(r)) r = std::clamp(r, 0.0, radiusAxis->length);
    // On an axis of length 5 a radius of 6 is drawn at 5 with clamp and dropped without it. x and
    // y stay unset when 0 is returned.
    if (!std::isfinite(r) || r < 0.0 || r > radiusAxis->length || !(angle < kChartMissing)) return 0;
    polarToPlot(x, y, r, angle, s, angleAxis);
    return 1;
}

int16_t mapSeriesPoint(int16_t *x, int16_t *y, const SeriesRecord &s, const ChartAxis *X, const ChartAxis *Y,
                       int32_t i, bool clamp) {
    // On a polar chart X is the angle axis and Y the radius axis. Only this route looks at clamp;
    // cartesian positions outside the frame are left to the clipping.
    if (s.polar) return mapPolarPoint(x, y, s.x[static_cast<size_t>(i)], s.y[static_cast<size_t>(i)], s, X, Y, clamp);
    const double px = mapXValue(s.xScale, s.x[static_cast<size_t>(i)], X);
    const double py = mapYValue(s.yScale, s.y[static_cast<size_t>(i)], Y);
    if (!(px < kChartMissing) || !(py < kChartMissing) || std::isnan(px) || std::isnan(py)) return 0;
    // Far positions are pinned at the plot limit on their own side, both
    // coordinates computed, so that a line towards them keeps its direction
    // into the frame.
    *x = std::fabs(px) > kFarCm ? static_cast<int16_t>(px > 0 ? kPlotLimit : -kPlotLimit) : toPlotUnits(px);
    *y = std::fabs(py) > kFarCm ? static_cast<int16_t>(py > 0 ? kPlotLimit : -kPlotLimit) : toPlotUnits(py);
    return 1;
}

bool insideClip(const SeriesRecord &s, int16_t x, int16_t y) {
    // The edges belong to the box, so a curve that merely touches the frame needs no polygon
    // clipping.
    return x >= s.clip[0] && x <= s.clip[1] && y >= s.clip[2] && y <= s.clip[3];
}

// The limits come in the order low x, high y, high x, low y, which differs from the order in
// SeriesRecord::clip. Coordinates stay doubles through the four passes, so rounding happens once,
// at the end.
void clipPolygonToBox(const std::vector<int16_t> &points, std::vector<int16_t> *out, int16_t xLow, int16_t yHigh,
                      int16_t xHigh, int16_t yLow) {
    // One pass per edge, each keeping the part on the inner side.
    std::vector<double> cur(points.begin(), points.end()), next;
    for (int edge = 0; edge < 4 && !cur.empty(); ++edge) {
        const bool onX = edge < 2;
        const double limit = edge == 0 ? xLow : edge == 1 ? xHigh : edge == 2 ? yLow : yHigh;
        const bool keepAbove = edge == 0 || edge == 2;
        auto in = [&](size_t k) {
            const double v = cur[2 * k + (onX ? 0 : 1)];
            return keepAbove ? v >= limit : v <= limit;
        };
        next.clear();
        const size_t n = cur.size() / 2;
        for (size_t k = 0; k < n; ++k) {
            // The first point is compared with the last one, so the polygon is closed without
            // repeating its start.
            const size_t j = (k + n - 1) % n;
            const bool ik = in(k), ij = in(j);
            if (ik != ij) {
                const double ax = cur[2 * j], ay = cur[2 * j + 1], bx = cur[2 * k], by = cur[2 * k + 1];
                // The two ends lie on different sides of the limit, so the divisor cannot be 0.
                // From ax = 0 to bx = 10 with limit 4, t = -4 / -10 = 0.4. The crossing is stored
                // before point k to keep the order round the polygon.
                const double t = ((onX ? ax : ay) - limit) / ((onX ? ax : ay) - (onX ? bx : by));
                next.push_back(onX ? limit : ax + t * (bx - ax));
                next.push_back(onX ? ay + t * (by - ay) : limit);
            }
            if (ik) {
                next.push_back(cur[2 * k]);
                next.push_back(cur[2 * k + 1]);
            }
        }
        cur.swap(next);
    }
    out->clear();
    for (double v : cur) out->push_back(static_cast<int16_t>(std::lround(v)));
}

int16_t fillToBaseline(ChartDef *chart, const ChartAxis *X, const ChartAxis *Y, SeriesRecord *s, int32_t n,
                       int16_t z) {
    std::vector<int16_t> poly, clipped;
    try {
        poly.reserve(2 * (static_cast<size_t>(n) + 5));
        const int16_t base = baseLevel(*s, Y);
        bool outside = false;
        for (int32_t i = 1; i <= n; ++i) {
            int16_t x, y;
            // A missing point is left out without ending the polygon, so the fill runs straight
            // between its neighbours.
            if (!mapSeriesPoint(&x, &y, *s, X, Y, i, true)) continue;
            outside = outside || !insideClip(*s, x, y);
            poly.push_back(x);
            poly.push_back(y);
        }
        // The vector holds two numbers per point: fewer than two points enclose nothing, which
        // counts as done, not as a failure.
        if (poly.size() < 4) return 1;
        const int16_t firstX = poly[0], lastX = poly[poly.size() - 2];
        poly.insert(poly.end(), {lastX, base, firstX, base});
        if (outside) {
            clipPolygonToBox(poly, &clipped, s->clip[0], s->clip[3], s->clip[1], s->clip[2]);
            poly.swap(clipped);
        }
        // Clipping may leave fewer than three corners, or none when the area lies wholly outside.
        if (poly.size() < 6) return 1;
        sceneSetFilled(1);
        sceneSetFillMode(0);
        sendFilledPieces(poly, base, z);
        if (xysw::join(chart) && xysw::outline(chart)) {
            // An outline takes its pen width only outside fill mode 0.
            sceneSetFillMode(1);
            sceneSetFilled(0);
            sceneSetPen(1, 1);
            sceneSetLineType(2);
            // The outline needs its first point again to close; the filled pieces were sent
            // without it.
            poly.push_back(poly[0]);
            poly.push_back(poly[1]);
            scenePolylinePoint(0, 0, z, 0);
            for (size_t k = 0; k + 1 < poly.size(); k += 2) scenePolylinePoint(poly[k], poly[k + 1], z, 1);
            scenePolylinePoint(0, 0, z, 2);
            sceneSetLineType(0);
        }
        sceneSetFilled(0);
    } catch (const std::bad_alloc &) {
        chartOutOfMemory = 1;
        return 0;
    }
    return 1;
}

// First half of a band: it keeps the mapped curve in the record, so that the caller can load x and
// y with the second curve before calling fillBetweenCurves.
int16_t storeBandCurve(SeriesRecord *s, const ChartAxis *X, const ChartAxis *Y, int32_t n) {
    try {
        s->band.clear();
        s->band.reserve(4 * static_cast<size_t>(n) + 16);
        s->bandOutside = false;
        for (int32_t i = 1; i <= n; ++i) {
            int16_t x, y;
            if (!mapSeriesPoint(&x, &y, *s, X, Y, i, true)) continue;
            s->bandOutside = s->bandOutside || !insideClip(*s, x, y);
            s->band.push_back(x);
            s->band.push_back(y);
        }
    } catch (const std::bad_alloc &) {
        chartOutOfMemory = 1;
        return 0;
    }
    return 1;
}

int16_t fillBetweenCurves(SeriesRecord *s, ChartDef *chart, const ChartAxis *X, const ChartAxis *Y, int32_t n,
                          int16_t z) {
    std::vector<int16_t> poly, clipped;
    try {
        // The swap empties s->band, so each fill needs its own storeBandCurve beforehand.
        poly.swap(s->band);
        std::vector<int16_t> second;
        bool outside = s->bandOutside;
        for (int32_t i = 1; i <= n; ++i) {
            int16_t x, y;
            if (!mapSeriesPoint(&x, &y, *s, X, Y, i, true)) continue;
            outside = outside || !insideClip(*s, x, y);
            second.push_back(x);
            second.push_back(y);
        }
        // The second curve is appended backwards: A1 A2 A3 and B1 B2 B3 become A1 A2 A3 B3 B2 B1.
        // In forward order the sides would cross.
        for (size_t k = second.size(); k >= 2; k -= 2) {
            poly.push_back(second[k - 2]);
            poly.push_back(second[k - 1]);
        }
        if (poly.size() < 6) return 1;
        if (outside) {
            clipPolygonToBox(poly, &clipped, s->clip[0], s->clip[3], s->clip[1], s->clip[2]);
            poly.swap(clipped);
        }
        if (poly.size() < 6) return 1;
        poly.push_back(poly[0]);
        poly.push_back(poly[1]);
        sceneSetLineType(255);
        sceneSetFilled(1);
        sceneSetFillMode(0);
        scenePolylinePoint(0, 0, z, 0);
        for (size_t k = 0; k + 1 < poly.size(); k += 2) scenePolylinePoint(poly[k], poly[k + 1], z, 1);
        scenePolylinePoint(0, 0, z, 2);
        sceneSetFilled(0);
        sceneSetPen(3, 1);
        sceneSetFillMode(1);
        if (xysw::outline(chart)) {
            // Without the outline switch the outline's line type draws nothing.
            sceneSetLineType(2);
            scenePolylinePoint(0, 0, z, 0);
            for (size_t k = 0; k + 1 < poly.size(); k += 2) scenePolylinePoint(poly[k], poly[k + 1], z, 1);
            scenePolylinePoint(0, 0, z, 2);
        }
        sceneSetLineType(0);
    } catch (const std::bad_alloc &) {
        chartOutOfMemory = 1;
        return 0;
    }
    return 1;
}
