// Traced iso-lines into the chart scene: outlines, or the nested filled
// bands of each level with their holes cut out in the same element; Bézier
// smoothing; the level legend.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/plot/chartscene.h"
#include "app/plot/charttext.h"
#include "app/plot/legend.h"
#include "app/plot/plothelp.h"
#include "app/plot/scenewrite.h"
#include "app/render3d/isolines.h"
#include "layer/core/vyrmouse.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrnum.h"
#include "resources/zelk_ids.h"

namespace {

// A line of n points needs 3n - 2 curve points, so 341 points is the longest line that is still
// smoothed; a longer one is drawn as straight pieces.
constexpr int32_t kMaxSmoothed = 1021;  // curve points of a smoothed line

// The two flag values add up: 3 marks a point that starts both a new part and a Bézier segment.
struct CurvePoint {
    int16_t x, y;
    uint8_t flag;  // 1 a Bézier segment starts, 2 added where a new part starts
};

struct Pt {
    double x, y;
};

// The control points beside P: the tangent at P runs parallel to A - B.
void bezierControlPoints(Pt a, Pt p, Pt b, Pt *in, Pt *out) {
    // Each arm is a third of the distance from P to the neighbour on its side. A (0,0), P (30,30),
    // B (60,0) gives a horizontal tangent and arms of 14.14, so the control points are (16,30) and
    // (44,30).
    const double dx = a.x - b.x, dy = a.y - b.y, d = std::hypot(dx, dy);
    // The neighbours coincide, so there is no direction to divide by; they serve as control points
    // themselves.
    if (d == 0) {
        *in = a;
        *out = b;
        return;
    }
    const double ux = dx / d, uy = dy / d;
    const double la = std::hypot(a.x - p.x, a.y - p.y) / 3, lb = std::hypot(b.x - p.x, b.y - p.y) / 3;
    *in = {p.x + std::round(ux * la), p.y + std::round(uy * la)};
    *out = {p.x - std::round(ux * lb), p.y - std::round(uy * lb)};
}

// n points become 3n - 2: anchors with their two control points.
void polylineToBezier(const LinePoint *pts, int32_t n, std::vector<CurvePoint> *curve) {
    // A single point has no segment, so it is passed on with flag 0.
    if (n < 2) {
        for (int32_t i = 0; i < n; ++i) curve->push_back({pts[i].x, pts[i].y, 0});
        return;
    }
    auto P = [&](int32_t i) { return Pt{double(pts[i].x), double(pts[i].y)}; };
    // A closed line repeats its first point at the end. Two equal points do not count, since such
    // a line has no separate neighbours to take a tangent from.
    const bool closed = pts[0].x == pts[n - 1].x && pts[0].y == pts[n - 1].y && n > 2;
    std::vector<Pt> in(static_cast<size_t>(n)), out(static_cast<size_t>(n));
    for (int32_t i = 1; i + 1 < n; ++i) bezierControlPoints(P(i - 1), P(i), P(i + 1), &in[i], &out[i]);
    if (closed) {
        Pt a, b;
        // The shared point takes its tangent from the last but one and the second point, so the
        // curve runs through the seam without a corner.
        bezierControlPoints(P(n - 2), P(0), P(1), &a, &b);
        out[0] = b;
        in[n - 1] = a;
    } else {
        const Pt p0 = P(0), pn = P(n - 1);
        // An open end has one neighbour only. Its control point lies a third of the way toward the
        // neighbour's control point, or toward the other end when the line has just two points.
        const Pt i1 = n > 2 ? in[1] : pn, on = n > 2 ? out[n - 2] : p0;
        out[0] = {p0.x + std::trunc((i1.x - p0.x) / 3), p0.y + std::trunc((i1.y - p0.y) / 3)};
        in[n - 1] = {pn.x - std::trunc((pn.x - on.x) / 3), pn.y - std::trunc((pn.y - on.y) / 3)};
    }
    // The coordinates are already whole numbers here, because the control points were built from
    // rounded or truncated offsets; the cast drops no fraction.
    auto put = [&](Pt p, uint8_t f) {
        curve->push_back({static_cast<int16_t>(p.x), static_cast<int16_t>(p.y), f});
    };
    put(P(0), 1);
    put(out[0], 0);
    // Four points come out as P0, out0, in1, P1, out1, in2, P2, out2, in3, P3, which makes ten.
    // Every anchor but the last carries flag 1, as no segment starts at the end.
    for (int32_t i = 1; i + 1 < n; ++i) {
        put(in[i], 0);
        put(P(i), 1);
        put(out[i], 0);
    }
    put(in[n - 1], 0);
    put(P(n - 1), 0);
}

// Draws one level table into the scene. It holds the tracer by reference and writes each level's
// label and tick settings into it, so the helpers and annotateLine work on the level at hand. The
// output mark on a line is what keeps the hole pass and the pending pass from drawing it twice.
class Renderer {
public:
    Renderer(ChartDef *chart, IsoLevelTable *table, IsoTracer *t) : c_(chart), tab_(table), t_(*t) {}
    int16_t run();

private:
    ChartDef *c_;
    IsoLevelTable *tab_;
    IsoTracer &t_;
    int16_t z_ = 0;

    bool emitCurve(const std::vector<CurvePoint> &list, bool markFirst, bool clearLast);
    bool outputTracedLine(const TracedLine &l, bool markFirst, bool clearLast);
    void fillLevelWithHoles(IsoLevel &level);
    void drawPendingLines(IsoLevel &level);
    void drawLevelLabels(const TracedLine &l);
    void drawTickMarks(const TracedLine &l);
};

// The text runs from the box's corner 2 toward corner 1; a text that would
// stand on its head runs from corner 0 toward corner 3 instead.
void Renderer::drawLevelLabels(const TracedLine &l) {
    for (const LabelBox &b : l.labels) {
        if (chartOutOfMemory) return;
        int from = 2, to = 1;
        if (b.corner[1].x < b.corner[2].x) from = 0, to = 3;
        const double a = vectorAngle(b.corner[to].y - b.corner[from].y, b.corner[to].x - b.corner[from].x);
        // The font takes the angle in tenths of a degree, so a quarter turn is passed as 900.
        sceneSetTextFont(c_, sceneState.textFace, sceneState.textSize,
                         static_cast<int16_t>(std::lround(a * 180 / 3.14159265358979323846 * 10)));
        const int16_t ax = b.corner[from].x, ay = b.corner[from].y;
        if (t_.threeD) {
            sceneAddText(c_, static_cast<int16_t>(t_.xOrigin + ax), z_, static_cast<int16_t>(t_.yOrigin - ay),
                         t_.labelText.c_str());
        } else {
            // The text is moved by a fifth of the label height at right angles to its direction.
            // With a height of 28 and an angle of 0 the shift is 5.6, so y grows by 6 and x stays.
            const double d = t_.labelHeight * 0.2;
            sceneAddText(c_, static_cast<int16_t>(t_.xOrigin + ax - std::lround(std::sin(a) * d)),
                         static_cast<int16_t>(ay + std::lround(std::cos(a) * d) + t_.yOrigin), z_,
                         t_.labelText.c_str());
        }
    }
    // The rotation belongs to the shared text state and would otherwise carry over to the next
    // text drawn with it.
    sceneSetTextFont(c_, sceneState.textFace, sceneState.textSize, 0);
}

void Renderer::drawTickMarks(const TracedLine &l) {
    if (l.ticks.size() < 2) return;
    // Two points make one mark; an unpaired last point is ignored.
    const size_t n = l.ticks.size() / 2;
    for (size_t k = 0; k < n && !chartOutOfMemory; ++k) {
        // The three-dimensional view takes the pairs from the back but keeps start and end within
        // each pair: of three pairs, the first one drawn is made of points 4 and 5.
        const TickPoint &a = l.ticks[t_.threeD ? 2 * (n - 1 - k) : 2 * k], &b = l.ticks[t_.threeD ? 2 * (n - 1 - k) + 1 : 2 * k + 1];
        if (t_.threeD)
            sceneAddLine(static_cast<int16_t>(a.x + t_.xOrigin), z_, static_cast<int16_t>(t_.yOrigin - a.y),
                         static_cast<int16_t>(b.x + t_.xOrigin), z_, static_cast<int16_t>(t_.yOrigin - b.y));
        else
            sceneAddLine(static_cast<int16_t>(a.x + t_.xOrigin), static_cast<int16_t>(a.y + t_.yOrigin), z_,
                         static_cast<int16_t>(b.x + t_.xOrigin), static_cast<int16_t>(b.y + t_.yOrigin), z_);
    }
}

// Point in polygon with a ray to the right: the distance to the nearest
// crossing when inside, else -1.
double pointInLineDistance(const std::vector<LinePoint> &pts, double px, double py) {
    bool inside = false;
    double best = -1;
    const size_t n = pts.size();
    // Starting j at the last point adds the edge that closes the polygon, whether or not the line
    // repeats its first point.
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const double xi = pts[i].x, yi = pts[i].y, xj = pts[j].x, yj = pts[j].y;
        // The comparison is strict on one side only, so a corner exactly at the ray's height is
        // not counted twice. It also drops horizontal edges, which would divide by zero below.
        if ((yi > py) == (yj > py)) continue;
        const double x = xi + (py - yi) * (xj - xi) / (yj - yi);
        if (x < px) continue;
        // An odd number of crossings means inside. For a square from (0,0) to (10,10) and the
        // point (4,5), only the right edge counts and the result is 6.
        inside = !inside;
        if (best < 0 || x - px < best) best = x - px;
    }
    return inside ? best : -1;
}

// A cheap test that precedes the ray test. It also rejects lines without points, so the caller can
// read the hole's first point after it.
bool boxEncloses(const TracedLine &outer, const TracedLine &hole) {
    return outer.pointCount > 0 && hole.pointCount > 0 && outer.width >= hole.width && outer.height >= hole.height &&
           outer.minX <= hole.minX && outer.maxX >= hole.maxX && outer.minY <= hole.minY && outer.maxY >= hole.maxY;
}

bool Renderer::emitCurve(const std::vector<CurvePoint> &list, bool markFirst, bool clearLast) {
    const size_t n = list.size();
    for (size_t k = 0; k < n && !chartOutOfMemory; ++k) {
        // The three-dimensional view lays the line into the level's plane, last point first.
        const CurvePoint &p = t_.threeD ? list[n - 1 - k] : list[k];
        int16_t flag = p.flag;
        // The first point is counted in output order, so in the three-dimensional view the mark
        // falls on the line's last point. Adding 2 keeps the Bézier flag: 1 becomes 3.
        if (markFirst && k == 0) flag = static_cast<int16_t>(flag + 2);
        if (clearLast && k + 1 == n) flag = 0;
        if (t_.threeD)
            scenePolygonPoint(static_cast<int16_t>(p.x + t_.xOrigin), z_, static_cast<int16_t>(t_.yOrigin - p.y),
                              flag, 1);
        else
            scenePolygonPoint(static_cast<int16_t>(p.x + t_.xOrigin), static_cast<int16_t>(p.y + t_.yOrigin), z_,
                              flag, 1);
    }
    return !chartOutOfMemory;
}

// Converts a line to curve points and passes them to the open scene element; the caller opens and
// closes that element. Returns false when memory ran out.
bool Renderer::outputTracedLine(const TracedLine &l, bool markFirst, bool clearLast) {
    const int32_t n = l.pointCount;
    std::vector<CurvePoint> list;
    try {
        // Three entries per point are enough for both branches, since a piece of p points yields
        // at most 3p - 2.
        list.reserve(static_cast<size_t>(3) * static_cast<size_t>(n));
        const int32_t m = 3 * n - 2;
        if (!t_.smoothing || m > kMaxSmoothed) {
            // A straight line needs just the mark of a new part after each label gap.
            for (const LinePoint &p : l.points)
                list.push_back({p.x, p.y, static_cast<uint8_t>(p.kind == kIsoPointAfterGap ? 2 : 0)});
        } else {
            // Pieces between label gaps are smoothed one by one.
            int32_t start = 0;
            while (start < n) {
                int32_t end = start + 1;
                while (end < n && l.points[end].kind < kIsoPointAfterGap) ++end;
                const size_t first = list.size();
                polylineToBezier(&l.points[start], end - start, &list);
                // Smoothing has set the flags of the piece, so its first point is marked again: 1
                // for the segment plus 2 for the new part. Without it the curve would be joined
                // across the gap.
                if (l.points[start].kind == kIsoPointAfterGap && first < list.size()) list[first].flag = 3;
                start = end;
            }
        }
    } catch (const std::bad_alloc &) {
        chartOutOfMemory = 1;
        return false;
    }
    return emitCurve(list, markFirst, clearLast);
}

// Draws each outline that has holes as one element, the holes first and the outline last. Outlines
// without holes are left for drawPendingLines.
void Renderer::fillLevelWithHoles(IsoLevel &level) {
    std::vector<TracedLine> &lines = level.lines;
    const auto count = static_cast<int32_t>(lines.size());
    auto nearestEnclosing = [&](const TracedLine &hole) -> int32_t {
        int32_t best = -1;
        double bestD = -1;
        for (int32_t k = 0; k < count; ++k) {
            const TracedLine &o = lines[k];
            // An outline already drawn can take no more holes, so it is no candidate.
            if (o.output || !o.highInside || !boxEncloses(o, hole)) continue;
            const double d = pointInLineDistance(o.points, hole.points[0].x, hole.points[0].y);
            // When several outlines surround the hole, the innermost is the one the ray leaves
            // first: with crossings 5 and 40 units away, the outline at 5 is taken.
            if (d >= 0 && (best < 0 || d < bestD)) best = k, bestD = d;
        }
        return best;
    };
    auto pendingHole = [&](int32_t from) {
        for (int32_t k = from; k < count; ++k)
            if (!lines[k].output && !lines[k].highInside && lines[k].pointCount > 0) return k;
        return int32_t{-1};
    };
    // The search goes on behind h, so a hole that found no outline is passed over and the loop
    // ends.
    for (int32_t h = pendingHole(0); h >= 0 && !chartOutOfMemory; h = pendingHole(h + 1)) {
        const int32_t outline = nearestEnclosing(lines[h]);
        if (outline < 0) continue;  // left to the pending lines
        scenePolygonPoint(0, 0, 0, 0, 0);
        // The first hole opens the element and needs no mark of a new part; the holes after it and
        // the outline do.
        outputTracedLine(lines[h], false, true);
        lines[h].output = 1;
        // The other holes of this outline have to be collected now. Once the outline is marked as
        // drawn, nearestEnclosing no longer returns it for them.
        for (int32_t k = h + 1; k < count && !chartOutOfMemory; ++k) {
            TracedLine &o = lines[k];
            if (o.output || o.highInside || o.pointCount == 0 || nearestEnclosing(o) != outline) continue;
            outputTracedLine(o, true, true);
            o.output = 1;
        }
        outputTracedLine(lines[outline], true, false);
        lines[outline].output = 1;
        scenePolygonPoint(0, 0, 0, 0, 2);
    }
}

// Draws what the hole pass has left over, or in the outline variant every line of the level. Lines
// of two points or fewer are marked as done without being drawn.
void Renderer::drawPendingLines(IsoLevel &level) {
    for (TracedLine &l : level.lines) {
        if (chartOutOfMemory) return;
        if (!l.output && l.pointCount > 2) {
            scenePolygonPoint(0, 0, 0, 0, 0);
            // A hole with no outline round it is drawn as a line, not filled.
            if (t_.areaMode && !l.highInside && !chartScene.list.empty()) chartScene.list.back().mode = 0;
            outputTracedLine(l, false, false);
            scenePolygonPoint(0, 0, 0, 0, 2);
        }
        l.output = 1;
    }
}

// Sets the shared drawing state for a level's bands or lines. The values for plain outlines come
// first and the area variant then overrides them.
void setLevelDrawState(const IsoTracer &t) {
    sceneSetFillPattern(255);
    sceneSetFillMode(1);
    sceneSetLineType(1);
    sceneSetFilled(0);
    if (t.areaMode) {
        sceneSetFillMode(0);
        sceneSetLineType(255);
        sceneSetFilled(1);
        // With labels, the outline is not set up here: run draws the gapped copy afterwards when
        // fillOutline is set, and a full outline would fill the gaps under the labels.
        if (t.labels) return;
        sceneSetFillMode(1);
        sceneSetLineType(0);
        if (t.fillOutline) {
            sceneSetFilled(2);
            sceneSetLineType(255);
        }
    } else {
        sceneSetLineType(t.fillOutline ? 255 : 0);
    }
}

// Scales the whole table first, then draws level by level. The scaling overwrites the traced
// coordinates, so a table can go through here only once. Within a level, annotation comes before
// drawing because it builds the gapped copies and tick marks, and the bands come before the labels
// so that they do not cover them.
int16_t Renderer::run() {
    // Grid units to plot units relative to the origins.
    for (IsoLevel &level : tab_->levels)
        for (TracedLine &l : level.lines) {
            for (LinePoint &p : l.points) {
                p.x = static_cast<int16_t>(p.x * t_.xFactor);
                p.y = static_cast<int16_t>(p.y * t_.yFactor);
            }
            l.minX = static_cast<int16_t>(l.minX * t_.xFactor);
            l.maxX = static_cast<int16_t>(l.maxX * t_.xFactor);
            l.minY = static_cast<int16_t>(l.minY * t_.yFactor);
            l.maxY = static_cast<int16_t>(l.maxY * t_.yFactor);
            if (!l.discarded()) {
                // The size is taken from the scaled bounds, so that it agrees with them after
                // truncation. With a factor of 0.1, 19 and 41 become 1 and 4 and the width is 3,
                // while scaling the width 22 itself would give 2. A discarded line keeps its -1.
                l.width = static_cast<int16_t>(l.maxX - l.minX);
                l.height = static_cast<int16_t>(l.maxY - l.minY);
            }
        }
    const ChartAxis &av = c_->axis(kAxisY);
    for (int32_t k = 0; k < tab_->count && !chartOutOfMemory; ++k) {
        VyrWaitPointer wait;
        IsoLevel &level = tab_->levels[static_cast<size_t>(k)];
        t_.levelIndex = k;
        // The axis may run downward, with its minimum above its maximum.
        const double lo = std::min(av.minimum, av.maximum), hi = std::max(av.minimum, av.maximum);
        if (t_.threeD && (level.value < lo || level.value > hi)) continue;
        t_.labels = level.labels;
        t_.labelSpacing = level.labelSpacing;
        t_.ticks = level.ticks;
        t_.tickSpacing = level.tickSpacing;
        t_.tickLength = level.tickLength;
        // Slot 0 of the series settings belongs to the data points, so level k uses slot k + 1.
        const int32_t slot = k + 1;
        sceneSetTextFont(c_, c_->seriesFont[slot], c_->seriesFontSize[slot], 0);
        if (level.lines.empty()) continue;
        const int32_t id = seriesElementId(slot, 0);
        addPickEntry(id, 0, 3, 20000);
        sceneSetPickId(id, 0);
        // The level's height in the three-dimensional view; a flat map lies
        // in the plane of its axes, where no perspective moves it.
        z_ = t_.threeD ? static_cast<int16_t>(level.level * t_.zFactor + t_.zOrigin) : 0;
        sceneSetPen(static_cast<int16_t>(c_->seriesLineStyle[3][slot] / 6),
                    c_->seriesLineStyle[2][slot] > 0 ? c_->seriesLineStyle[2][slot] : 1);
        // The label text: the level's value, the value axis' title after it.
        char number[kChartNumberSize];
        double nw = 0, nh = 0;
        formatValueExtent(c_, level.value, number, &nw, &nh, av.scaleCount, av.decimalPoint, av.exponentLabels);
        // The spaces at both ends are measured with the text and keep the line off the characters.
        // A value of 20 with the title m gives " 20 m ".
        t_.labelText = std::string(" ") + number;
        if (av.titleText && !av.titleText->empty()) t_.labelText += " " + *av.titleText;
        t_.labelText += " ";
        int16_t lw = 0, lh = 0;
        // The extent depends on the current font, so the level's font has to be set before this.
        chartTextExtentUnits(c_, t_.labelText.c_str(), &lw, &lh);
        t_.labelWidth = lw;
        // The box is made 1.4 times as high as the text: 20 units become 28.
        t_.labelHeight = static_cast<int16_t>(std::lround(lh * 1.4));
        setLevelDrawState(t_);
        if (t_.labels || t_.ticks)
            for (TracedLine &l : level.lines) {
                if (l.pointCount <= 3) continue;
                if (t_.labels && !annotateLine(&t_, tab_, k, &l, 0)) return 0;
                // Tick marks are placed on the traced points, so they are left out when smoothing
                // bends the line away from them. They go only on lines whose low side is inside.
                if (!t_.smoothing && !l.highInside && t_.ticks) {
                    const int16_t labels = t_.labels;
                    // Labels are switched off in the tracer for the tick pass and put back before
                    // the result is checked, because the drawing below still needs the setting.
                    t_.labels = 0;
                    const int16_t ok = annotateLine(&t_, tab_, k, &l, 1);
                    t_.labels = labels;
                    if (!ok) return 0;
                }
            }
        if (t_.areaMode) {
            fillLevelWithHoles(level);
            drawPendingLines(level);
        } else if (!t_.labels) {
            drawPendingLines(level);
        }
        // The bands may have left a fill state behind, so the state for plain lines is set again
        // before the gapped copies and tick marks.
        if (t_.labels || t_.ticks) {
            sceneSetFillPattern(255);
            sceneSetFillMode(1);
            sceneSetLineType(t_.fillOutline ? 255 : 0);
            sceneSetFilled(0);
            for (TracedLine &l : level.lines) {
                // Bands without outlines show no line that could have gaps, so they get the label
                // text alone.
                if (t_.labels && (!t_.areaMode || t_.fillOutline) && l.gapped && l.gapped->pointCount >= 3) {
                    scenePolygonPoint(0, 0, 0, 0, 0);
                    outputTracedLine(*l.gapped, false, false);
                    scenePolygonPoint(0, 0, 0, 0, 2);
                    l.output = 1;
                }
                if (t_.labels) drawLevelLabels(l);
                if (!l.highInside && t_.ticks) drawTickMarks(l);
                if (chartOutOfMemory) return 0;
            }
        }
    }
    return chartOutOfMemory ? 0 : 1;
}

}  // namespace

// Changes both table and tracer: line coordinates are converted in place, and the tracer is left
// with the settings of the last level handled.
int16_t renderIsoLevels(ChartDef *chart, IsoLevelTable *table, IsoTracer *tracer) {
    Renderer r(chart, table, tracer);
    return r.run();
}

// Uses the same line and fill states as the map, so a swatch looks like its level. Entries without
// lines take no row.
void drawIsoLegend(ChartDef *chart, IsoLevelTable *table, IsoTracer *t) {
    sceneSetPen(3, 1);
    sceneSetFillPattern(255);
    sceneSetFillMode(1);
    sceneSetLineType(1);
    sceneSetFilled(0);
    if (t->areaMode) {
        sceneSetFillMode(0);
        sceneSetFilled(1);
    }
    if (t->fillOutline) {
        if (t->areaMode) {
            sceneSetFillMode(1);
            sceneSetFilled(2);
        }
        sceneSetLineType(255);
    }
    const ChartAxis &ax = chart->axis(kAxisX), &av = chart->axis(kAxisY);
    const double h = 0.5;
    const double x0 = ax.placement[0] + ax.length + 2.0 + (t->threeD ? 1.0 : 0.0);
    // A swatch is 0.75 wide and the text starts 0.25 after it. Only these distances are used
    // later, added to ex, so swatch and text stay together wherever legendEntryPosition puts the
    // entry.
    const double swatch = x0 + 1.5 * h, textX = swatch + h / 2;
    double y = ax.placement[1];
    const double lo = std::min(av.minimum, av.maximum), hi = std::max(av.minimum, av.maximum);
    // The data points of gridded data, one row below the levels.
    const bool gridded = chart->grid.present() && countColumnsOfType(kRoleZ, chart) == 1;
    if (!t->threeD && gridded && (isoDataPoints(chart) || chart->valueLabelStyle > 0)) {
        sceneSetTextFont(chart, chart->seriesFont[0], chart->seriesFontSize[0], 0);
        addPickEntry(kIsoDataPointsId, 1, 3, 0);
        sceneSetPickId(kIsoDataPointsId, 1);
        sceneSetMarkerType(chart->seriesLineStyle[0][0]);
        double ex = x0, ey = y - h;
        // The levels use entries 1 to kIsoMaxLevels, so the data points take the next number.
        legendEntryPosition(chart, kIsoMaxLevels + 1, &ex, &ey);
        char text[71];
        vyrGetStringCopy(kIsoDataPointsLegend, text, sizeof text);
        double tw = 0, th = 0;
        chartTextExtent(chart, text, &tw, &th);
        sceneAddMarkerD(ex + 0.75 * h, ey + th / 2, 0, chart->seriesLineStyle[1][0] / 100.0);
        sceneAddTextD(chart, ex + 2.25 * h, t->areaMode ? ey : ey - th / 2, 0, text);
    }
    for (int32_t k = 0; k < table->count && !chartOutOfMemory; ++k) {
        const IsoLevel &level = table->levels[static_cast<size_t>(k)];
        bool any = false;
        for (const TracedLine &l : level.lines) any = any || l.pointCount > 0;
        // The same range test as in run, so the three-dimensional legend lists no level that the
        // drawing leaves out.
        if (!any || (t->threeD && (level.value < lo || level.value > hi))) continue;
        const int32_t slot = k + 1;
        sceneSetTextFont(chart, chart->seriesFont[slot], chart->seriesFontSize[slot], 0);
        const int32_t id = seriesElementId(slot, 1);
        sceneSetPickId(id, 0);
        double ex = x0, ey = y;
        legendEntryPosition(chart, slot, &ex, &ey);
        sceneSetPen(static_cast<int16_t>(chart->seriesLineStyle[3][slot] / 6),
                    chart->seriesLineStyle[2][slot] > 0 ? chart->seriesLineStyle[2][slot] : 1);
        const double sw = ex + (swatch - x0);
        // A band gets a closed rectangle that returns to its first corner, a line just a stroke at
        // ey.
        if (t->areaMode) {
            scenePolylinePointD(ex, ey, 0, 0);
            scenePolylinePointD(ex, ey, 0, 1);
            scenePolylinePointD(sw, ey, 0, 1);
            scenePolylinePointD(sw, ey + h, 0, 1);
            scenePolylinePointD(ex, ey + h, 0, 1);
            scenePolylinePointD(ex, ey, 0, 1);
            scenePolylinePointD(ex, ey, 0, 2);
        } else {
            scenePolylinePointD(ex, ey, 0, 0);
            scenePolylinePointD(ex, ey, 0, 1);
            scenePolylinePointD(sw, ey, 0, 1);
            scenePolylinePointD(sw, ey, 0, 2);
        }
        char text[kChartNumberSize + 130];
        char number[kChartNumberSize];
        // Fixed steps do not set the axis' decimals in chooseIsoLevels, so the number is formatted
        // from the value alone. Automatic steps use the decimals stored there.
        if (isoFixedStep(chart)) {
            vyrRealToStrAuto(number, sizeof number, level.value, 0, 0);
        } else {
            int16_t w = 0, hh = 0;
            formatValueUnits(chart, level.value, number, &w, &hh, av.scaleCount, &av);
        }
        // A title too long for the buffer is cut off, with the terminating zero kept.
        std::snprintf(text, sizeof text, "%s%s%s", number, av.titleText && !av.titleText->empty() ? " " : "",
                      av.titleText ? av.titleText->c_str() : "");
        double tw = 0, th = 0;
        chartTextExtent(chart, text, &tw, &th);
        // Beside a stroke the text is centred on it by half its height; beside a rectangle it
        // starts at the same y as the rectangle.
        const double ty = t->areaMode ? ey : ey - th / 2;
        sceneAddTextD(chart, ex + (textX - x0), ty, 0, text);
        // The row advances only for a level that was listed, so skipped levels leave no blank.
        y += h;
    }
}
