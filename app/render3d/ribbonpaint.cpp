/*
 * Paints each Y column as a band in depth, moving the front and back planes towards the viewer
 * after each one. For one column, a walker turns rows into page points, passes over unusable rows,
 * cuts the curve at the ends of the X axis and hands out segments in order. A thick ribbon is
 * walked twice, first to test its corners and then to paint, so both walks see the same segments.
 * The corner found at a segment's end is kept as the next one's start, so the order of visits
 * matters.
 */
#include "app/render3d/ribbonpaint.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/plot/chartscene.h"
#include "app/plot/charttext.h"
#include "app/plot/plothelp.h"
#include "app/plot/scenewrite.h"
#include "app/render2d/bandchart.h"

namespace {

// Corners and curve points beyond this many centimetres from the page's
// origin cannot be drawn; such a ribbon is drawn thin instead.
constexpr double kRibbonReach = 54.0;

bool finitePoint(BandPoint p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// One ribbon's rows, points and segments.
struct RibbonWalk {
    const ChartDef *chart;
    // An xColumn of 0 means that the row number itself serves as the X value.
    int32_t column, xColumn;
    int16_t axis;
    double sx, sy;
    int32_t firstRow, lastRow;

    const ChartAxis &ax() const { return chart->axis(kAxisX); }
    double value(int32_t row) const { return chart->data.at(row, column); }
    double xValue(int32_t row) const { return chart->data.at(row, xColumn); }
    BandPoint point(int32_t row) const {
        const double x = xColumn > 0 ? valueToXAxis(sx, row, xColumn, chart)
                                     : ax().placement[0] + (row - ax().minimum) * sx;
        return {x, valueToSeriesAxis(chart, axis, sy, row, column)};
    }
    // The negated comparisons reject NaN as well as missing values. The point is tested too,
    // because a value can be present and still have no place on a logarithmic axis.
    bool valid(int32_t row) const {
        if (!(value(row) < kChartMissing)) return false;
        if (xColumn > 0 && !(xValue(row) < kChartMissing)) return false;
        return finitePoint(point(row));
    }
    // The next valid row after row within the range, 0 when none.
    int32_t next(int32_t row) const {
        // lastRow can come from the axis range and so lie beyond the data.
        const int32_t end = std::min(lastRow, chart->data.rowCount);
        for (int32_t r = row + 1; r <= end; ++r)
            if (valid(r)) return r;
        // Rows count from 1, so 0 cannot be mistaken for a row.
        return 0;
    }

    struct Segment {
        // i counts the segments handed out, so i == 1 marks the start of the ribbon; j and k are
        // the data rows of the two ends.
        int32_t i, j, k;
        // pl is the point after pk, needed for the joint at pk. On the finished segment it equals
        // pk.
        BandPoint pj, pk, pl;
        bool finished;
    };
    // Calls visit(segment) for every segment; stops early when visit answers false.
    template <class Visit>
    void run(Visit visit) const {
        const ChartData &d = chart->data;
        const ChartAxis &a = ax();
        const double xmin = std::min(a.minimum, a.maximum), xmax = std::max(a.minimum, a.maximum);
        bool finished = false;
        int32_t i = 0;
        // Unusable rows are bridged: with rows 1, 2 and 4 valid, the segments are 1-2 and 2-4. No
        // valid row follows 4, so the second sets finished and the loop ends before j becomes 3.
        for (int32_t j = firstRow; j < lastRow && j < d.rowCount && !finished; ++j) {
            // Without an X column, firstRow follows the axis minimum and may be below 1.
            if (j < 1 || !valid(j)) continue;
            // Rows whose successor is still below the X range are passed over before i is counted,
            // so the first segment handed out still gets i == 1.
            if (xColumn > 0 && xValue(j + 1) < xmin) continue;
            ++i;
            Segment s{i, j, j, point(j), {}, {}, false};
            const int32_t k = next(j);
            // When no valid row follows, the segment shrinks to a point with both ends at j.
            s.k = k > 0 ? k : j;
            s.pk = point(s.k);
            const int32_t l = k > 0 ? next(k) : 0;
            if (l == 0) finished = true;
            else s.pl = point(l);
            if (xColumn > 0) {
                if (xValue(j) < xmin) {
                    // y is computed before x is overwritten, because the interpolation needs the
                    // uncut end.
                    s.pj.y = interpolateAtX(s.pj.x, s.pj.y, s.pk.x, s.pk.y, a.placement[0]);
                    s.pj.x = a.placement[0];
                }
                if (xValue(s.k) > xmax) {
                    const double end = a.placement[0] + a.length;
                    s.pk.y = interpolateAtX(s.pj.x, s.pj.y, s.pk.x, s.pk.y, end);
                    s.pk.x = end;
                    finished = true;
                }
            }
            // This comes after the cut, so that pl coincides with the cut end. offsetLinesMeet
            // then sees a step of no width and ends the band square to the segment.
            if (finished) s.pl = s.pk;
            s.finished = finished;
            if (!visit(s)) return;
        }
    }
};

// The lower and upper edge points of a thick band centred on the curve.
BandPoint lowerOf(BandPoint p, BandPoint up) { return {p.x + (p.x - up.x) / 2, p.y - (up.y - p.y) / 2}; }
// With p = (2, 3) and up = (2, 4), the upper edge is at (2, 3.5) and lowerOf gives (2, 2.5): the
// band keeps its thickness of 1 but straddles the curve.
BandPoint upperOf(BandPoint p, BandPoint up) { return {up.x + (p.x - up.x) / 2, up.y - (up.y - p.y) / 2}; }

bool within(double v) { return std::isfinite(v) && v >= -kRibbonReach && v <= kRibbonReach; }

// Whether every corner of a thick ribbon of thickness d exists and lies on the page.
bool thickRibbonFits(const RibbonWalk &w, double d) {
    bool fits = true;
    BandPoint prev;
    // Makes the same corner calls as the painting walk. Answering false ends the walk at the first
    // corner that fails, and a ribbon without segments counts as fitting.
    w.run([&](const RibbonWalk::Segment &s) {
        if (s.i == 1 && !offsetLinesMeet(s.pj, s.pj, s.pk, d, &prev)) return fits = false;
        BandPoint corner = prev;
        if (!offsetLinesMeet(s.pj, s.pk, s.pl, d, &corner)) return fits = false;
        for (double v : {prev.x, prev.y, corner.x, corner.y, s.pj.y, s.pk.y, s.pl.y})
            if (!within(v)) return fits = false;
        prev = corner;
        return true;
    });
    return fits;
}

}  // namespace

double valueToSeriesAxis(const ChartDef *chart, int16_t axis, double scale, int32_t row, int32_t column) {
    const ChartAxis &a = chart->axis(axis == 2 ? kAxisY2 : kAxisY);
    const double v = chart->data.at(row, column);
    // NaN fails the comparison too and is returned as missing.
    if (!(v < kChartMissing)) return kChartMissing;
    const double origin = chart->axis(kAxisX).placement[1];
    if (a.logarithmic && v < 1e-300) {
        chart->data.noteHiddenLogValue(column, row);
        return kChartMissing;
    }
    return axisOffset(a, v) * scale + origin;
}

// x0 and x1 must differ. For (0, 2) and (4, 10) at x = 1 this gives 3 * (-8) / 4 + 10 = 4.
double interpolateAtX(double x0, double y0, double x1, double y1, double x) {
    return (x1 - x) * (y0 - y1) / (x1 - x0) + y1;
}

int16_t offsetLinesMeet(BandPoint p0, BandPoint p1, BandPoint p2, double d, BandPoint *out) {
    const double dx1 = p1.x - p0.x, dy1 = p1.y - p0.y, dx2 = p2.x - p1.x, dy2 = p2.y - p1.y;
    if (dx1 == 0 && dx2 == 0) return 0;
    // One step has no width, as at a ribbon's ends, where two of the points coincide. The corner
    // is then p1 moved by d at right angles to the other segment.
    if (dx1 == 0 || dx2 == 0) {
        const double a = dx1 == 0 ? std::atan(dy2 / dx2) : std::atan(dy1 / dx1);
        *out = {p1.x - std::sin(a) * d, p1.y + std::cos(a) * d};
        return 1;
    }
    if (dy1 == 0 && dy2 == 0) {
        *out = {p1.x, p1.y + d};
        return 1;
    }
    const double s1 = dy1 / dx1, s2 = dy2 / dx2;
    // Nearly equal slopes would make the division by s1 - s2 below blow up, so the previous corner
    // is carried along instead.
    if (std::fabs(s1 - s2) < 1e-05) {
        *out = {out->x + dx1, out->y + dy1};
        return 1;
    }
    // d / c is how far a line rises vertically when shifted by d at right angles. For (0, 0), (1,
    // 1), (2, 1) and d = 1 the shifted lines are y = x + 1.414 and y = 2, which meet at about
    // (0.586, 2).
    const double c1 = std::cos(std::atan2(dy1, dx1)), c2 = std::cos(std::atan2(dy2, dx2));
    const double x = (s1 * p0.x - p0.y - d / c1 - s2 * p1.x + p1.y + d / c2) / (s1 - s2);
    *out = {x, s1 * (x - p0.x) + p0.y + d / c1};
    return 1;
}

int16_t drawRibbonSeries3d(ChartDef *chart, int16_t labelMode, int16_t mode, int32_t nY, int32_t nY2, int32_t nX,
                           const ColumnList &xColumns, double depth) {
    const ChartData &d = chart->data;
    const ChartAxis &ax = chart->axis(kAxisX), &ay = chart->axis(kAxisY);
    const bool edges = bandEdgeLines(chart);
    const double gap = chart->ribbonValue2, slab = chart->ribbonValue1;
    const int16_t clip = toPlotUnits(ay.placement[1]);
    const double Ylo = ay.placement[1], Yhi = ay.placement[1] + ay.length;
    if (edges) {
        sceneSetPen(2, 1);
        sceneSetFillMode(1);
    } else {
        sceneSetFillMode(0);
    }
    int32_t xColumn = findXColumn(chart);
    if (xColumn == 0) xColumn = findX2Column(chart);
    int32_t firstRow = 1, lastRow = d.rowCount;
    if (xColumn == 0) {
        // Only whole rows inside the axis range count: an axis from 1.5 to 4.8 gives rows 2 to 4.
        // Taking the smaller and larger end also serves a reversed axis.
        firstRow = static_cast<int32_t>(std::ceil(std::min(ax.minimum, ax.maximum)));
        lastRow = static_cast<int32_t>(std::floor(std::max(ax.minimum, ax.maximum)));
    }
    // The pointers borrow the text held in the chart's row labels, which must not change while the
    // series are drawn.
    std::vector<const char *> labels(d.rowLabels.size());
    for (size_t i = 0; i < labels.size(); ++i) labels[i] = d.rowLabels[i].c_str();
    // With depth -10, gap 1 and slab 2, the rearmost band runs from -7 to -9 and the next one from
    // -4 to -6.
    double zFront = depth + gap + slab, zBack = zFront - slab;
    int32_t series = nY + nY2 + 1;
    for (int32_t c = d.columnCount; c >= 1; --c) {
        const int16_t role = d.role(c);
        if (role != kRoleY && role != kRoleY2) continue;
        sceneCheckAbort();
        // Series numbers count down along with the columns, so the last Y column gets nY + nY2.
        --series;
        const int32_t id = seriesElementId(series, 0);
        const ChartAxis &a = role == kRoleY2 ? chart->axis(kAxisY2) : ay;
        RibbonWalk w{chart, c, 0, static_cast<int16_t>(role == kRoleY2 ? 2 : 1), ax.length / axisSpan(ax),
                     a.length / axisSpan(a), firstRow, lastRow};
        if (xColumn > 0 && nX > 0) {
            // A single X column serves all series. With several, each series takes its own, and
            // series beyond nX share the last: with nX = 2, series 5 uses entry 2.
            const int32_t k = nX == 1 ? 1 : std::clamp<int32_t>(series, 1, nX);
            w.xColumn = static_cast<size_t>(k) < xColumns.size() ? xColumns[static_cast<size_t>(k)] : xColumn;
        }
        // The zero line is held inside the box, so when the whole range is above zero the curtains
        // stand on the floor.
        const double zero = std::clamp((0 - a.minimum) * w.sy + Ylo, Ylo, Yhi);
        double thick = mode == kBandRibbons ? chart->widthOption : 0.0;
        // One unusable corner makes the whole ribbon thin, so its style does not change halfway
        // along.
        if (thick > 0 && !thickRibbonFits(w, thick)) thick = 0;
        BandPoint prev;
        w.run([&](const RibbonWalk::Segment &s) {
            sceneSetPickId(id, 0);
            if (mode == kBandRibbons && thick > 0) {
                if (s.i == 1) {
                    offsetLinesMeet(s.pj, s.pj, s.pk, thick, &prev);
                    const BandPoint up = upperOf(s.pj, prev), lo = lowerOf(s.pj, prev);
                    addRibbonDepthStrip(clip, up.x, up.y, zFront, lo.x, lo.y, -slab);
                }
                BandPoint corner = prev;
                // corner starts as prev because offsetLinesMeet moves the old corner on when the
                // segments are parallel.
                offsetLinesMeet(s.pj, s.pk, s.pl, thick, &corner);
                addThickRibbonSegment(clip, lowerOf(s.pj, prev), upperOf(s.pj, prev), lowerOf(s.pk, corner),
                                      upperOf(s.pk, corner), -slab, zFront, edges ? 1 : 0);
                if (s.finished) {
                    const BandPoint lo = lowerOf(s.pk, corner), up = upperOf(s.pk, corner);
                    addRibbonDepthStrip(clip, lo.x, lo.y, zFront, up.x, up.y, -slab);
                }
                prev = corner;
            } else if (mode == kBandRibbons) {
                sceneSetPolygonMode(1);
                addRibbonDepthStrip(clip, s.pk.x, s.pk.y, zFront, s.pj.x, s.pj.y, -slab);
                sceneSetPolygonMode(0);
                // Lines across the depth are drawn only at the two ends, while the front and back
                // edges are drawn for each segment.
                if (s.i == 1) sceneAddClippedLineD(s.pj.x, s.pj.y, zFront, s.pj.x, s.pj.y, zBack, clip);
                if (s.finished) sceneAddClippedLineD(s.pk.x, s.pk.y, zFront, s.pk.x, s.pk.y, zBack, clip);
                sceneAddClippedLineD(s.pj.x, s.pj.y, zFront, s.pk.x, s.pk.y, zFront, clip);
                sceneAddClippedLineD(s.pj.x, s.pj.y, zBack, s.pk.x, s.pk.y, zBack, clip);
            } else {
                const double yj = std::clamp(s.pj.y, Ylo, Yhi), yk = std::clamp(s.pk.y, Ylo, Yhi);
                const double tj = std::max(yj, zero), bj = std::min(yj, zero);
                const double tk = std::max(yk, zero), bk = std::min(yk, zero);
                if (s.i == 1) addAreaEndFaceLeft(clip, s.pj.x, bj, zFront, -slab, tj - bj);
                // The curve crosses zero inside the segment, so top and bottom change roles and
                // one face cannot cover it. With zero at 2, heights 4 and 1 and x from 0 to 3, the
                // split is at (2 - 4) * 3 / (1 - 4) = 2.
                if ((yj - zero) * (yk - zero) < 0) {
                    const double xc = (zero - yj) * (s.pk.x - s.pj.x) / (yk - yj) + s.pj.x;
                    addRibbonCurtainSegment(clip, s.pj.x, tj, bj, zFront, xc, zero, zero, -slab);
                    addRibbonCurtainSegment(clip, xc, zero, zero, zFront, s.pk.x, tk, bk, -slab);
                } else {
                    addRibbonCurtainSegment(clip, s.pj.x, tj, bj, zFront, s.pk.x, tk, bk, -slab);
                }
                if (s.finished) addAreaEndFaceRight(clip, s.pk.x, bk, zFront, -slab, tk - bk);
            }
            sceneSetPickId(id, 0);
            // A segment labels its starting point only, so the finished one must also label its
            // end. The number shown is the data value, even where the point was cut to the axis.
            drawValueLabel(s.pj.x, s.pj.y, zFront, Ylo, Yhi, d.at(s.j, c), labelMode, 0, 0.0, s.j, labels.data(),
                           chart);
            if (s.finished)
                drawValueLabel(s.pk.x, s.pk.y, zFront, Ylo, Yhi, d.at(s.k, c), labelMode, 0, 0.0, s.k,
                               labels.data(), chart);
            return true;
        });
        zFront += gap + slab;
        zBack += gap + slab;
    }
    return chartOutOfMemory ? 0 : 1;
}
