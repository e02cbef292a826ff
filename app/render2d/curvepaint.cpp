/*
 * Turns one column of chart data into elements of the scene. plotSeriesColumn copies the usable
 * rows into the 1-based arrays of the SeriesRecord; the helpers map those points to plot units,
 * 600 to the centimetre, hold them within the series' clip box and add them to the scene. Before
 * error bars are drawn the arrays are refilled with every row, because the bars are looked up by
 * row number. Pen, line mode, fill pattern and pick id are scene settings that stay in force until
 * changed, so each stage sets its own and a helper's changes reach the next stage.
 */
#include "app/render2d/curvepaint.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "app/plot/chartids.h"
#include "app/plot/axisscale.h"
#include "app/chart/chartdef.h"
#include "app/plot/chartscene.h"
#include "app/plot/charttext.h"
#include "app/plot/plothelp.h"
#include "app/plot/scenewrite.h"
#include "app/render2d/curves.h"
#include "app/render2d/fitdraw.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrnum.h"
#include "resources/zelk_ids.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Lets the clipping code in curves.cpp, which knows just the CurveSink interface, write its
// poly-lines into the scene. point takes plot units, pointD centimetres.
class SceneSink : public CurveSink {
public:
    void point(int16_t x, int16_t y, int16_t z, int16_t mode) override { scenePolylinePoint(x, y, z, mode); }
    void pointD(double x, double y, double z, int16_t mode) override { scenePolylinePointD(x, y, z, mode); }
};

// The angle fields are left at their defaults here; curveFrameOf fills them for a polar series.
CurveAxis curveAxisOf(const ChartAxis *a) {
    CurveAxis c;
    c.originX = a->placement[0];
    c.originY = a->placement[1];
    c.length = a->length;
    c.minimum = a->minimum;
    c.maximum = a->maximum;
    c.logarithmic = a->logarithmic;
    c.logKind = a->logKind;
    return c;
}

CurveFrame curveFrameOf(const ChartDef *chart, const SeriesRecord &s, const ChartAxis *X, const ChartAxis *Y) {
    CurveFrame f;
    for (int i = 0; i < 4; ++i) f.clip[i] = s.clip[i];
    f.scaleX = s.xScale;
    f.scaleY = s.yScale;
    f.xAxis = curveAxisOf(X);
    f.yAxis = curveAxisOf(Y);
    // In a polar chart the X values are angles, so their unit, zero and sense travel with the X
    // axis. They come from the series and not from the axis record.
    if (s.polar) {
        f.xAxis.angleUnit = s.polarUnit;
        f.xAxis.angleOffset = s.polarZero;
        f.xAxis.direction = s.polarSense;
    }
    f.dataFrom = chart->fitFrom;
    f.dataTo = chart->fitTo;
    f.chartAngleUnit = chart->angleUnit;
    return f;
}

// A series' third style word is its line type, the fourth its width in
// sixths of a pen unit, as the legend reads them.
int16_t penOf(const ChartDef *chart, int32_t slot) {
    const int16_t w = chart->seriesLineStyle[3][slot];
    // Zero means that no line is wanted, so a thin but positive width is raised to 1: a style word
    // of 3 gives 1, 12 gives 2, and 0 or less gives 0.
    return w > 0 ? static_cast<int16_t>(std::max(1, w / 6)) : 0;
}

void setPen(const ChartDef *chart, int32_t slot) {
    sceneSetPen(penOf(chart, slot), chart->seriesLineStyle[2][slot] > 0 ? chart->seriesLineStyle[2][slot] : 1);
}

// Clamps each coordinate on its own and computes no crossing with the edge, which is exact for the
// level and upright lines of steps and drops. With a y range of 0 to 6000, an upright line from
// -300 to 3000 is drawn from 0 to 3000. Coordinates arrive as 32-bit values so that a far end is
// clamped before it is narrowed to 16 bits.
void addClampedPlainLine(int32_t x1, int32_t y1, int16_t z1, int32_t x2, int32_t y2, int16_t z2,
                         const SeriesRecord &s) {
    const bool y1in = y1 >= s.clip[2] && y1 <= s.clip[3], y2in = y2 >= s.clip[2] && y2 <= s.clip[3];
    const bool x1in = x1 >= s.clip[0] && x1 <= s.clip[1], x2in = x2 >= s.clip[0] && x2 <= s.clip[1];
    // A line is drawn when at least one end lies in the y range and at least one, not necessarily
    // the same, lies in the x range.
    if (!(y1in || y2in) || !(x1in || x2in)) return;
    auto cx = [&](int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, s.clip[0], s.clip[1])); };
    auto cy = [&](int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, s.clip[2], s.clip[3])); };
    // The line mode in force is saved and put back, because drawVectorArrows keeps its arrow mode
    // set while it calls this for a clamped arrow.
    const int16_t mode = sceneSetLineMode(0);
    sceneAddLine(cx(x1), cy(y1), z1, cx(x2), cy(y2), z2);
    sceneSetLineMode(mode);
}

// An arrow keeps its head only while nothing of it was clamped.
void addClampedLine(int32_t x1, int32_t y1, int16_t z, int32_t x2, int32_t y2, const SeriesRecord &s) {
    const bool y1in = y1 >= s.clip[2] && y1 <= s.clip[3], y2in = y2 >= s.clip[2] && y2 <= s.clip[3];
    const bool x1in = x1 >= s.clip[0] && x1 <= s.clip[1], x2in = x2 >= s.clip[0] && x2 <= s.clip[1];
    if ((!y1in && !y2in) || (!x1in && !x2in)) return;
    if (x1in && x2in && y1in && y2in) {
        sceneAddLine(static_cast<int16_t>(x1), static_cast<int16_t>(y1), z, static_cast<int16_t>(x2),
                     static_cast<int16_t>(y2), z);
        return;
    }
    addClampedPlainLine(x1, y1, z, x2, y2, z, s);
}

void addMarkerIfInside(int16_t x, int16_t y, int16_t z, const SeriesRecord &s, double size) {
    if (insideClip(s, x, y)) sceneAddMarker(x, y, z, size);
}

// Refills the arrays with every row, missing values included.
void collectAllRows(const ChartDef *chart, SeriesRecord *s, int32_t column) {
    // Afterwards the index into the arrays is the row number, which drawErrorBars relies on. The
    // compacted points collected earlier are overwritten, so whatever needs those has to run
    // first. Without an X column the row number serves as x.
    const ChartData &d = chart->data;
    for (int32_t r = 1; r <= d.rowCount; ++r) {
        s->x[static_cast<size_t>(r)] = s->xColumn ? d.at(r, s->xColumn) : static_cast<double>(r);
        s->y[static_cast<size_t>(r)] = d.at(r, column);
    }
}

void drawStepSeries(ChartDef *chart, const ChartAxis *X, const ChartAxis *Y, const SeriesRecord &s, int32_t n,
                    int16_t z, int32_t slot) {
    const bool filled = xysw::fill(chart) != 0, outline = xysw::outline(chart) != 0;
    // The level of y = 0, held inside the clip box. With a minimum of -2, a scale of 0.5 and an
    // origin of 3 cm it lies at 4 cm, or 2400 units; if the axis starts above zero, the base falls
    // on the frame's edge.
    const int16_t base = static_cast<int16_t>(std::clamp<int32_t>(
        plotUnitsNear((0.0 - Y->minimum) * s.yScale + Y->placement[1]), s.clip[2], s.clip[3]));
    std::vector<std::pair<int16_t, int16_t>> pts;
    for (int32_t i = 1; i <= n; ++i) {
        int16_t x, y;
        // A point outside the x range is left out, while one outside the y range is kept at the
        // edge, so a step that is too high still fills its width.
        if (!mapSeriesPoint(&x, &y, s, X, Y, i, false) || x < s.clip[0] || x > s.clip[1]) continue;
        pts.emplace_back(x, static_cast<int16_t>(std::clamp<int16_t>(y, s.clip[2], s.clip[3])));
    }
    if (filled) {
        sceneSetFillMode(-1);
        sceneSetLineType(outline ? 2 : 0);
        // Each rectangle spans from one point to the next at the level of the left one. The last
        // point therefore has no area of its own, and n points give n - 1 rectangles. Taking the
        // lower and higher of level and base lets values below zero fill downwards.
        for (size_t i = 1; i < pts.size(); ++i) {
            const int16_t lo = std::min(pts[i - 1].second, base), hi = std::max(pts[i - 1].second, base);
            sceneAddQuad(pts[i - 1].first, lo, z, pts[i].first, lo, z, pts[i].first, hi, z, pts[i - 1].first, hi, z);
        }
        sceneSetFillMode(1);
    } else {
        setPen(chart, slot);
    }
    if (!filled || outline) {
        // Treads and risers: each point's level runs on to the next point's x.
        for (size_t i = 1; i < pts.size(); ++i) {
            addClampedPlainLine(pts[i - 1].first, pts[i - 1].second, z, pts[i].first, pts[i - 1].second, z, s);
            addClampedPlainLine(pts[i].first, pts[i - 1].second, z, pts[i].first, pts[i].second, z, s);
        }
        // The outline of a filled area is closed by its left side, its right side and the base;
        // without a fill the stairs stay open.
        if (filled && !pts.empty()) {
            addClampedPlainLine(pts.front().first, base, z, pts.front().first, pts.front().second, z, s);
            addClampedPlainLine(pts.back().first, pts.back().second, z, pts.back().first, base, z, s);
            sceneAddLine(pts.front().first, base, z, pts.back().first, base, z);
        }
    }
    // Pen and line type are reset here, so the caller has to choose the series' pen again before
    // it draws more.
    sceneSetPen(3, 1);
    sceneSetLineType(0);
}

// Draws a line from each data point in the direction of its angle, with a length taken from its
// value. When symbols are switched on, a marker at the data point replaces the arrow head.
void drawVectorArrows(ChartDef *chart, const ChartAxis *X, const ChartAxis *Y, const ChartAxis *Z,
                      const SeriesRecord &s, int32_t n, double markerSize, int16_t z) {
    const bool plain = xysw::symbols(chart) != 0;
    sceneSetLineMode(plain ? 0 : 2);
    const int16_t unit = s.vectorUnit;
    for (int32_t i = 1; i <= n; ++i) {
        int16_t x, y;
        const double v = s.length[static_cast<size_t>(i)];
        if (!mapSeriesPoint(&x, &y, s, X, Y, i, false) || !(v < kChartMissing)) continue;
        double a = s.angle[static_cast<size_t>(i)];
        // Unit 1 is degrees and unit 4 has 200 to the half circle; other units are taken as
        // radians already.
        a = unit == 1 ? a * kPi / 180.0 : unit == 4 ? a * kPi / 200.0 : a;
        // The start angle, in tenths of a degree, is added before the sense is applied, so a
        // negative direction mirrors both. An angle of 90 degrees with a start of 900 and a
        // negative direction gives minus 180 degrees.
        a = (a + chart->startAngle * kPi / 1800.0) * (chart->direction < 0 ? -1.0 : 1.0);
        if (plain) addMarkerIfInside(x, y, z, s, markerSize);
        // Lengths count from the Z axis's minimum, or from zero when there is no Z axis, so a
        // value at the minimum has length 0.
        const double L = (v - (Z ? Z->minimum : 0.0)) * s.vectorScale;
        const int32_t tx = x + toPlotUnits(std::cos(a) * L), ty = y + toPlotUnits(std::sin(a) * L);
        // The tip is passed as the first end and the data point as the second; swapping them would
        // turn the arrow round.
        addClampedLine(tx, ty, z, x, y, s);
    }
    sceneSetLineMode(0);
}

void drawSeriesSymbols(ChartDef *chart, const ChartAxis *X, const ChartAxis *Y, const SeriesRecord &s, int32_t n,
                       double markerSize, int16_t z) {
    // The switch works as two bits: 1 gives markers, 2 gives drop lines and 3 gives both.
    const bool markers = (xysw::symbols(chart) & 1) != 0, drops = xysw::symbols(chart) >= 2;
    const bool needles = s.polar && chart->subkind == kPolarNeedles;
    const int16_t base = toPlotUnits(X->placement[1]);
    int32_t countdown = 1;
    for (int32_t i = 1; !needles && (markers || drops) && i <= n; ++i) {
        int16_t x, y;
        if (!mapSeriesPoint(&x, &y, s, X, Y, i, false)) continue;
        if (--countdown > 0) continue;
        // With a thinning of 2 the points 1, 4, 7 and so on are drawn. Points that cannot be
        // mapped are passed over before the count and do not use up a turn.
        countdown = xysw::thinning(chart) + 1;
        if (markers) addMarkerIfInside(x, y, z, s, markerSize);
        if (drops && !s.polar) addClampedPlainLine(x, y, z, x, base, z, s);
    }
    if (!s.polar || !(needles || drops)) return;
    // Polar needles and drops run from each point to the centre; one beyond
    // the rim is cut there and loses its arrow head.
    const int16_t cx = toPlotUnits(X->placement[0]), cy = toPlotUnits(X->placement[1]);
    for (int32_t i = 1; i <= n; ++i) {
        const double angle = s.x[static_cast<size_t>(i)], v = s.y[static_cast<size_t>(i)];
        if (!(angle < kChartMissing) || !(v < kChartMissing)) continue;
        // Taking the origin off the mapped value leaves the radius in centimetres. Negative and
        // undefined radii fail the next test and are skipped.
        double r = mapYValue(s.yScale, v, Y) - Y->placement[1];
        if (!(r >= 0.0)) continue;
        if (r > Y->length) {
            r = Y->length;
            // The line mode is set anew for each needle, because one cut at the rim has switched
            // the arrow head off for those that follow.
            sceneSetLineMode(0);
        } else if (needles) {
            sceneSetLineMode(2);
        }
        int16_t x, y;
        polarToPlot(&x, &y, r, angle, s, X);
        sceneAddLine(x, y, z, cx, cy, z);
    }
    sceneSetLineMode(0);
}

// Value labels stand upright (900 tenths of a degree) when the widest is
// wider than the room between the points.
int16_t valueLabelAngle(const ChartDef *chart, const SeriesRecord &s, int32_t n, double room) {
    // Measures the same kind of text that will be drawn, a formatted number for style 1 and
    // otherwise the row's label, and keeps the widest. With 24 points on a 12 cm axis the room is
    // 0.5 cm, so a label 0.8 cm wide turns them all. A room of 0 keeps them level.
    double widest = 0.0;
    for (int32_t i = 1; i <= n; ++i) {
        char text[kChartNumberSize] = "";
        if (chart->valueLabelStyle == 1) {
            vyrRealToStr(text, sizeof text, s.y[static_cast<size_t>(i)], std::clamp<int16_t>(chart->valueDecimals, 0, 15),
                         chart->labelFormat == 0 ? 1 : 0, chart->valueLabelMode);
        } else if (static_cast<size_t>(i) < chart->data.rowLabels.size()) {
            std::snprintf(text, sizeof text, "%s", chart->data.rowLabels[static_cast<size_t>(i)].c_str());
        }
        double w = 0.0, h = 0.0;
        chartTextExtent(chart, text, &w, &h);
        widest = std::max(widest, w);
    }
    return room > 0.0 && widest > room ? 900 : 0;
}

}  // namespace

int32_t seriesStyleSlot(int32_t totalY, int32_t counter) {
    // The counter runs against the slots: of three series, counter 1 gives slot 3 and counter 3
    // gives slot 1. With 40 series, counter 1 gives 40, which wraps to slot 8.
    int32_t slot = totalY - counter + 1;
    if (slot < 1) slot = 1;
    return (slot - 1) % kChartSeriesCount + 1;
}

// h is half the width of the cap. The end is computed in 32 bits, since y + dy may leave the
// 16-bit range before it is clamped.
void addErrorBarWithCap(int16_t x, int16_t y, int16_t z, int16_t h, int32_t dy, const SeriesRecord &s) {
    int32_t end = y + dy;
    bool cap = true;
    if (end < s.clip[2] || end > s.clip[3]) {
        end = std::clamp<int32_t>(end, s.clip[2], s.clip[3]);
        cap = false;
    }
    sceneAddLine(x, y, z, x, static_cast<int16_t>(end), z);
    if (cap) sceneAddLine(static_cast<int16_t>(x - h), static_cast<int16_t>(end), z, static_cast<int16_t>(x + h),
                          static_cast<int16_t>(end), z);
}

// Expects the arrays of s to hold every row, because r indexes both the data table and the points.
// k is the series' number, counted from 1.
void drawErrorBars(ChartDef *chart, const ChartAxis *X, const ChartAxis *Y, const SeriesRecord &s, int32_t k,
                   int16_t z) {
    const ChartData &d = chart->data;
    const int16_t h = toPlotUnits(xysw::capWidth(chart) / 2.0);
    const bool logY = Y->logarithmic != 0;
    const double logMin = logY ? logOfKind(Y->logKind, Y->minimum) : 0.0;
    int32_t upCol = 0, lowCol = 0, upSlot = 0, lowSlot = 0;
    // A symmetric column serves both directions, and a separate upper or lower column then takes
    // over its own side. With three series and k = 2, the upper bars get slot 5 and separate lower
    // bars slot 8, so each can be styled and picked apart from its series.
    if (s.symColumn) {
        upCol = lowCol = s.symColumn;
        upSlot = lowSlot = k + s.totalY;
    }
    if (s.upColumn) {
        upCol = s.upColumn;
        upSlot = k + s.totalY;
    }
    if (s.lowColumn) {
        lowCol = s.lowColumn;
        lowSlot = k + 2 * s.totalY;
    }
    if (upSlot) addPickEntry(seriesElementId(upSlot, 0), 0, 3, kElementChart);
    if (lowSlot && lowSlot != upSlot) addPickEntry(seriesElementId(lowSlot, 0), 0, 3, kElementChart);
    // Turns a height above the axis minimum, in axis units or in logarithms, into a plot
    // coordinate. With an origin of 2 cm and a scale of 0.5, a height of 12 gives 8 cm, or 4800
    // units.
    auto endY = [&](double height) { return plotUnitsNear(height * s.yScale + Y->placement[1]); };
    int32_t countdown = 1;
    for (int32_t r = 1; r <= d.rowCount; ++r) {
        if (--countdown > 0) continue;
        countdown = xysw::thinning(chart) + 1;
        int16_t x, y;
        if (!mapSeriesPoint(&x, &y, s, X, Y, r, false) || (!s.polar && !insideClip(s, x, y))) continue;
        const double v = s.y[static_cast<size_t>(r)];
        const double up = upCol ? d.at(r, upCol) : kChartMissing, low = lowCol ? d.at(r, lowCol) : kChartMissing;
        if (up < kChartMissing) {
            sceneSetPickId(seriesElementId(upSlot, 0), 0);
            setPen(chart, std::min<int32_t>(upSlot, kChartSeriesCount));
            const double height = logY ? logOfKind(Y->logKind, v + up) - logMin : (v - Y->minimum) + up;
            if (!logY || v + up > 0.0) addErrorBarWithCap(x, y, z, h, endY(height) - y, s);
        }
        if (low < kChartMissing) {
            sceneSetPickId(seriesElementId(lowSlot, 0), 0);
            setPen(chart, std::min<int32_t>(lowSlot, kChartSeriesCount));
            if (logY && !(v - low > 0.0)) {
                // No logarithm for the end: the bar runs to the frame's edge, uncapped.
                const int32_t edge = s.yScale < 0.0 ? s.clip[3] + 1 : s.clip[2] - 1;
                addErrorBarWithCap(x, y, z, h, edge - y, s);
            } else {
                const double height = logY ? logOfKind(Y->logKind, v - low) - logMin : (v - Y->minimum) - low;
                addErrorBarWithCap(x, y, z, h, endY(height) - y, s);
            }
        }
    }
}

int16_t plotSeriesColumn(SeriesRecord *s, int32_t column, ChartDef *chart, ChartAxis *X, ChartAxis *Y,
                         const ChartAxis *Z, int16_t mode, double zcm, int16_t pass) {
    ChartData &d = chart->data;
    const int16_t z = toPlotUnits(zcm);
    double markerSize = 0.0;
    // Local copies, because this series may have to give up its spline and be joined by straight
    // lines while the chart's settings stay.
    bool spline = xysw::spline(chart) == 1, join = xysw::join(chart);
    sceneSetFillPattern(255);
    const int32_t slot = seriesStyleSlot(s->totalY, s->counter);
    const bool isVector = isVectorPlot(chart->kind, chart->subkind);
    const int32_t lengthColumn = isVector ? findZColumn(chart) : 0, angleColumn = isVector ? findDevColumn(chart) : 0;
    if (xysw::symbols(chart) > 0) {
        markerSize = chart->seriesLineStyle[1][slot] / 100.0;
        sceneSetMarkerType(chart->seriesLineStyle[0][slot]);
    }
    const bool fitting = chart->nonlinearFit || xysw::regression(chart) > 0;
    const double lo = std::min(chart->fitFrom, chart->fitTo), hi = std::max(chart->fitFrom, chart->fitTo);
    const double axLo = std::min(X->minimum, X->maximum), axHi = std::max(X->minimum, X->maximum);
    int32_t n = 0;
    for (int32_t r = 1; r <= d.rowCount; ++r) {
        const double x = s->xColumn ? d.at(r, s->xColumn) : static_cast<double>(r), y = d.at(r, column);
        if (!(y < kChartMissing)) continue;
        // Later tests replace earlier ones: a spline also keeps points within the axis range, and
        // a vector plot asks just for a valid length and angle.
        bool keep = true;
        if (fitting) keep = x >= lo && x <= hi;
        if (spline) keep = (x >= lo && x <= hi) || (x >= axLo && x <= axHi);
        if (isVector) keep = d.at(r, lengthColumn) < kChartMissing && d.at(r, angleColumn) < kChartMissing;
        if (!keep) continue;
        ++n;
        s->x[static_cast<size_t>(n)] = x;
        s->y[static_cast<size_t>(n)] = y;
        if (isVector) {
            s->length[static_cast<size_t>(n)] = d.at(r, lengthColumn);
            s->angle[static_cast<size_t>(n)] = static_cast<int16_t>(std::clamp(std::trunc(d.at(r, angleColumn)), -32767.0, 32767.0));
        }
        // A spline divides by the distance between neighbouring x values, so two equal ones in a
        // row make it impossible. The series falls back to straight joining lines.
        if (spline && n > 1 && s->x[static_cast<size_t>(n)] == s->x[static_cast<size_t>(n - 1)]) {
            vyrAlertBeep(kAlertSplineEqualX);
            spline = false;
            join = true;
        }
    }
    if (fitting) {
        bool spread = false;
        // One pair of differing neighbours proves that the x values are not all equal, which a fit
        // needs.
        for (int32_t i = 2; i <= n && !spread; ++i) spread = s->x[static_cast<size_t>(i)] != s->x[static_cast<size_t>(i - 1)];
        // One alert, the one that says what is missing: points, or their spread.
        if (n < 2) {
            vyrAlert(kAlertFitTooFewPoints, 1, static_cast<int>(chart->data.sheetColumn(column)));
        } else if (!spread) {
            vyrAlert(kAlertFitNoXSpread, 1, static_cast<int>(chart->data.sheetColumn(s->xColumn)));
        }
        if (n < 2 || !spread) {
            // The fit is switched off in the chart itself, not just for this series.
            chart->nonlinearFit = 0;
            xysw::regression(chart) = 0;
            join = true;
        }
    }
    if (n == 0) return 1;
    const int16_t labelAngle = xysw::valueLabels(chart) > 0
                                   ? valueLabelAngle(chart, *s, n, xysw::labelSpacing(chart) ? 0.0 : X->length / n)
                                   : 0;
    // The passes of a band leave here and do not reach the lines, fits and symbols below.
    if (pass == 1) return storeBandCurve(s, X, Y, n);
    if (pass == 2) return fillBetweenCurves(s, chart, X, Y, n, z);
    // Unlike the style slot, this number does not wrap, so series beyond the 32nd still get a pick
    // id of their own. It must be taken before the counter moves on.
    const int32_t k = s->totalY - s->counter + 1;
    const int32_t element = seriesElementId(k, 0);
    sceneSetPickId(element, 0);
    ++s->counter;
    // The fits draw the smoothed curve in place of the joining lines.
    const bool smoothed = xysw::smoothing(chart) > 0;
    sceneSetPen(3, 1);
    sceneSetFilled(0);
    sceneSetLineType(1);
    sceneSetFillPattern(255);
    if (mode == 0 && xysw::fill(chart)) {
        if (!fillToBaseline(chart, X, Y, s, n, z)) {
            chartOutOfMemory = 1;
            return 0;
        }
    } else if (mode == 1) {
        drawStepSeries(chart, X, Y, *s, n, z, slot);
    }
    sceneSetFillPattern(0);
    setPen(chart, slot);
    SceneSink sink;
    const CurveFrame frame = curveFrameOf(chart, *s, X, Y);
    // The fits draw the spline and the smoothed curve; the joining lines stay the painter's.
    if (!isVector && !xysw::fill(chart) && mode == 0 && join && !smoothed && penOf(chart, slot) > 0)
        drawDataPolyline(sink, frame, s->x.data(), s->y.data(), n, zcm);
    if (isVector) {
        // An arrow needs a visible pen even where the series has its line switched off.
        if (penOf(chart, slot) < 1) sceneSetPen(1, 1);
        drawVectorArrows(chart, X, Y, Z, *s, n, markerSize, z);
    }
    setPen(chart, slot);
    SeriesFrame fits;
    fits.x = X;
    fits.y = Y;
    for (int i = 0; i < 4; ++i) fits.clip[i] = s->clip[i] / static_cast<double>(kPlotUnitsPerCm);
    if (!isVector && mode == 0) {
        // A spline this series refused (equal X values) is not drawn by the fits either.
        const int16_t splineSwitch = xysw::spline(chart);
        if (!spline) xysw::spline(chart) = 0;
        // The arrays here start at 1, hence the + 1 to pass the first point. This call has to see
        // the compacted points, so it comes before collectAllRows.
        const int16_t drawn = drawSeriesFits(chart, fits, s->x.data() + 1, s->y.data() + 1, n, column);
        // Restored before the failure return, so the chart's setting survives in either case.
        xysw::spline(chart) = splineSwitch;
        if (!drawn) return 0;
    }
    sceneSetPickId(element, 0);
    setPen(chart, slot);
    sceneSetFillPattern(255);
    // From here on the loops run over all rows, and those that mapSeriesPoint refuses are skipped
    // there.
    if (xysw::errorBars(chart) || smoothed || fitting || spline) {
        collectAllRows(chart, s, column);
        n = d.rowCount;
    }
    if (xysw::errorBars(chart) == 1) {
        drawErrorBars(chart, X, Y, *s, k, z);
        // The error bars have left their own pick id and pen in force; without this the symbols
        // would be picked and drawn as part of the bars.
        sceneSetPickId(element, 0);
        setPen(chart, slot);
    }
    if (!isVector && xysw::symbols(chart) > 0 && !xysw::fill(chart)) {
        sceneSetPen(std::max<int16_t>(1, penOf(chart, slot)), 1);
        drawSeriesSymbols(chart, X, Y, *s, n, markerSize, z);
    }
    sceneSetPen(1, 1);
    if (xysw::valueLabels(chart) > 0) {
        sceneSetTextFont(chart, chart->chartFont, chart->chartFontSize, 0);
        std::vector<const char *> labels(d.rowLabels.size());
        // The pointers borrow the strings of the row labels, which must stay unchanged until the
        // last label is drawn.
        for (size_t i = 0; i < labels.size(); ++i) labels[i] = d.rowLabels[i].c_str();
        for (int32_t i = 1; i <= n; ++i) {
            int16_t x, y;
            if (!mapSeriesPoint(&x, &y, *s, X, Y, i, false) || x < s->clip[0] || x > s->clip[1]) continue;
            drawValueLabel(x / 600.0, y / 600.0, zcm, Y->placement[1], Y->placement[1] + Y->length,
                           s->y[static_cast<size_t>(i)], labelAngle, 0, 0.0, i, labels.data(), chart);
        }
    }
    addPickEntry(element, 0, 3, kElementChart);
    if (chart->kind == kKindProfile) addPickEntry(element, kPickPart, 3, kElementChart);
    // The helpers for steps, vectors, error bars and symbols return nothing, so the result is read
    // from the shared flag.
    return chartOutOfMemory ? 0 : 1;
}
