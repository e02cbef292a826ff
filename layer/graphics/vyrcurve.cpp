/*
 * Builds the outlines of rounded boxes and arcs as points with curve flags, and flattens such
 * paths into straight pieces. A flagged point begins a Bezier of four points, whose last point is
 * also the first of whatever follows, so the code steps by three over a curve. vyrFlattenPath
 * picks a depth with vyrCurveDepth, flattens through vyrBezierSubdivide, links the nodes and
 * passes them on to be filled or drawn as lines. vyrCurvePoints shares that flattening but copies
 * the result into the caller's arrays. Each thread keeps one node buffer for reuse between
 * drawings.
 */
#include "layer/graphics/vyrcurve.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "layer/core/vyrmem.h"
#include "layer/graphics/vyremul.h"
#include "layer/graphics/vyrvgc.h"

namespace {

struct Pt32 {
    int32_t x, y;
};

// The point of angle a (tenths of a degree, the tenths dropped) on a circle
// of radius r about the origin, y growing downwards.
Pt32 circlePoint(int32_t r, int32_t tenths) {
    // The integer division drops the tenths: 455 counts as 45 degrees. The sine is negated for the
    // downward y, so 900 gives the top of the circle, (0, -r).
    const double rad = (tenths / 10) * std::numbers::pi / 180.0;
    return {static_cast<int32_t>(std::trunc(r * std::cos(rad))), static_cast<int32_t>(std::trunc(-r * std::sin(rad)))};
}

// (a * b + c / 2) / c in wide arithmetic.
int64_t mulDivRound(int64_t a, int64_t b, int64_t c) { return c == 0 ? 0 : (a * b + c / 2) / c; }

// Intersection of the lines (a, b)-(c, d) and (e, f)-(g, h) as vyrIntersect
// computes it, on coordinates that may exceed 16 bits.
bool intersect32(Pt32 *out, Pt32 p1, Pt32 p2, Pt32 p3, Pt32 p4) {
    const int64_t a = p1.x, b = p1.y, c = p2.x, d = p2.y, e = p3.x, f = p3.y, g = p4.x, h = p4.y;
    // Two vertical lines have no single crossing. With just one vertical, its x is the answer and
    // y is read off the other line, which avoids an infinite slope.
    if (a == c && e == g) return false;
    if (a == c) {
        *out = {static_cast<int32_t>(a), static_cast<int32_t>(f + mulDivRound(h - f, a - e, g - e))};
        return true;
    }
    if (e == g) {
        *out = {static_cast<int32_t>(e), static_cast<int32_t>(b + mulDivRound(d - b, e - a, c - a))};
        return true;
    }
    const double m1 = static_cast<double>(d - b) / static_cast<double>(c - a);
    const double m2 = static_cast<double>(h - f) / static_cast<double>(g - e);
    // Parallel lines return false and leave *out untouched; this also guards the division below.
    if (m1 == m2) return false;
    const int64_t x = vyrRound((static_cast<double>(f - b) - m2 * static_cast<double>(e) + m1 * static_cast<double>(a)) /
                               (m1 - m2));
    *out = {static_cast<int32_t>(x), static_cast<int32_t>(b + mulDivRound(d - b, x - a, c - a))};
    return true;
}

// Control point p + (t - p) * 33 / 60, truncating.
Pt32 control(Pt32 p, Pt32 t) {
    // 33 / 60 = 0.55 is close to 0.5523, the usual factor for a quarter circle. From (100, 0)
    // towards the corner (100, -100) the control point is (100, -55).
    return {p.x + static_cast<int32_t>((int64_t{t.x} - p.x) * 33 / 60),
            p.y + static_cast<int32_t>((int64_t{t.y} - p.y) * 33 / 60)};
}

// Division rounding down where C++ rounds towards zero: -450 / 900 gives -1, not 0.
int32_t floorDiv(int32_t a, int32_t b) {
    int32_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Rounds 16.16 to the nearest integer, halves upwards: 1.5 gives 2 and -1.5 gives -1. The wide sum
// keeps the added half from overflowing.
int16_t fromFixed(int32_t v) { return static_cast<int16_t>((int64_t{v} + 32768) >> 16); }

// The nodes of a flattened path, before linking.
void flattenInto(std::vector<VyrPathNode> &nodes, int16_t n, const VyrPoint *points, const uint8_t *flags,
                 bool closed, int16_t depth) {
    nodes.clear();
    VyrPoint contourStart = points[0];
    VyrPathNode curve[kVyrBezierMaxPoints];
    VyrFixedPoint scratch[kVyrBezierMaxPoints];
    int i = 0;
    while (i < n) {
        const uint8_t f = flags ? flags[i] : 0;
        // A new contour begins, so the one before is closed by repeating its first point.
        if ((f & kVyrPathMove) && i > 0 && closed) {
            nodes.push_back({contourStart.x, contourStart.y, 0, nullptr});
            contourStart = points[i];
        }
        // A curve flag with fewer than three points behind it is treated as a plain point, so
        // nothing is read past the end.
        if ((f & kVyrPathBezier) && i + 3 < n) {
            // The flags are set here because vyrBezierSubdivide writes only the position and link
            // of its first node.
            curve[0] = {points[i].x, points[i].y, f, nullptr};
            const int16_t m = vyrBezierSubdivide(curve, points + i, scratch, depth);
            // The copied links still point into the local array; linkNodes replaces them.
            nodes.insert(nodes.end(), curve, curve + m);
            i += 3;
        } else {
            nodes.push_back({points[i].x, points[i].y, f, nullptr});
            ++i;
        }
    }
    if (closed) nodes.push_back({contourStart.x, contourStart.y, 0, nullptr});
}

// May run only once the list is complete, since a growing vector moves its nodes and would leave
// the links dangling.
void linkNodes(std::vector<VyrPathNode> &nodes) {
    for (size_t k = 0; k + 1 < nodes.size(); ++k) nodes[k].next = &nodes[k + 1];
    if (!nodes.empty()) nodes.back().next = nullptr;
}

// The flattening buffer, kept between calls so that it is allocated once per
// thread. It grows when a path needs more than the budget.
std::vector<VyrPathNode> &flattenBuffer() {
    thread_local std::vector<VyrPathNode> buffer = [] {
        std::vector<VyrPathNode> b;
        b.reserve(vyrFlattenLimit + 1);
        return b;
    }();
    return buffer;
}

}  // namespace

void vyrRoundBoxPoints(const VyrBox *box, int16_t radius, VyrPoint *points, uint8_t *flags, int16_t *count) {
    const int32_t x1 = std::min(box->x1, box->x2), x2 = std::max(box->x1, box->x2);
    const int32_t y1 = std::min(box->y1, box->y2), y2 = std::max(box->y1, box->y2);
    int32_t r = std::max<int32_t>(radius, 0);
    const int32_t width = x2 - x1 + 1, height = y2 - y1 + 1;
    // Keeps opposite corners from overlapping: a box from 0 to 10 is 11 wide, so a radius of 8
    // becomes 5. A negative radius has already become 0, which gives square corners.
    if (2 * r > width) r = width / 2;
    if (2 * r > height) r = height / 2;
    const int32_t l = r / 3;
    // Starts and ends at the same point. Points 1, 5, 9 and 13 begin the corner curves, and the
    // straight sides lie between one curve's end and the next one's start. Control points sit a
    // third of the radius from the corner.
    const int32_t table[kVyrRoundBoxPoints][3] = {
        {x1 + r, y1, 0}, {x2 - r, y1, 1}, {x2 - l, y1, 0}, {x2, y1 + l, 0}, {x2, y1 + r, 0}, {x2, y2 - r, 1},
        {x2, y2 - l, 0}, {x2 - l, y2, 0}, {x2 - r, y2, 0}, {x1 + r, y2, 1}, {x1 + l, y2, 0}, {x1, y2 - l, 0},
        {x1, y2 - r, 0}, {x1, y1 + r, 1}, {x1, y1 + l, 0}, {x1 + l, y1, 0}, {x1 + r, y1, 0}};
    for (int k = 0; k < kVyrRoundBoxPoints; ++k) {
        points[k] = {static_cast<int16_t>(table[k][0]), static_cast<int16_t>(table[k][1])};
        flags[k] = static_cast<uint8_t>(table[k][2]);
    }
    if (count) *count = kVyrRoundBoxPoints;
}

// Works on a circle of radius ry about the origin and only at the end stretches x by rx / ry and
// moves the points to the centre. Angles therefore refer to the circle, not to the stretched
// ellipse.
int16_t vyrArcPoints(VyrPoint *points, uint8_t *flags, int16_t cx, int16_t cy, int16_t rx, int16_t ry,
                     int16_t start, int16_t end, int16_t closed) {
    if (rx == 0) rx = 1;
    if (ry == 0) ry = 1;
    const int32_t r = ry;
    Pt32 pts[kVyrArcMaxPoints];
    uint8_t fl[kVyrArcMaxPoints];
    int k = 0;
    auto add = [&](Pt32 p, uint8_t f) {
        pts[k] = p;
        fl[k] = f;
        ++k;
    };
    // The exact full turn is four fixed quarter curves from the top, without rounding from angles;
    // `closed` plays no part in it.
    if (start == 0 && end == 3600) {
        const int32_t c = static_cast<int32_t>(mulDivRound(r, 33, 60));
        const Pt32 full[13] = {{0, -r}, {c, -r}, {r, -c}, {r, 0},  {r, c},   {c, r},  {0, r},
                               {-c, r}, {-r, c}, {-r, 0}, {-r, -c}, {-c, -r}, {0, -r}};
        for (int j = 0; j < 13; ++j) add(full[j], (j % 3 == 0 && j < 12) ? 1 : 0);
    } else {
        int32_t a = start;
        // An end of 0 is the full turn only for arcs starting at or after 0:
        // from a negative start it is reached going forwards.
        int32_t e = end == 0 && a >= 0 ? 3600 : end;
        // An arc from 2700 to 900 runs through 0, so its end becomes 4500.
        if (e < a) e += 3600;
        // Never more than one turn, so the points fit their arrays.
        if (e - a > 3600) e = a + 3600;
        Pt32 p0 = circlePoint(r, a);
        const Pt32 first = p0;
        add(p0, 1);
        while (a < e) {
            // The next quarter strictly above a, also for negative angles.
            const int32_t next = std::min((floorDiv(a, 900) + 1) * 900, e);
            const Pt32 p1 = circlePoint(r, next);
            Pt32 t;
            Pt32 c1 = p0, c2 = p1;  // coinciding tangents: the end points serve
            // Each second point is the first moved at right angles to its radius, so both lines
            // are tangents and t is the corner where they meet.
            if (intersect32(&t, p0, {p0.x + p0.y, p0.y - p0.x}, p1, {p1.x - p1.y, p1.y + p1.x})) {
                c1 = control(p0, t);
                c2 = control(p1, t);
            }
            add(c1, 0);
            add(c2, 0);
            // An end point carries the curve flag only if another piece starts there.
            add(p1, next < e ? 1 : 0);
            p0 = p1;
            a = next;
        }
        if (closed) {
            // Goes to the centre and back to the start, giving a pie outline.
            add({0, 0}, 0);
            add(first, 0);
        }
    }
    for (int j = 0; j < k; ++j) {
        const int64_t x = mulDivRound(pts[j].x, rx, r);
        points[j] = {static_cast<int16_t>(x + cx), static_cast<int16_t>(pts[j].y + cy)};
        flags[j] = fl[j];
    }
    return static_cast<int16_t>(k);
}

// Finds the largest d up to 7 at which 2^d pieces per curve fit, then takes quality as a
// percentage of it. With 10 plain points, 40 curves and room for 1000, d = 4 needs 651 and d = 5
// needs 1291, so d is 4, and quality 50 gives 2.
int16_t vyrCurveDepth(int32_t maxPoints, int16_t quality, int16_t n, const uint8_t *flags) {
    int64_t curves = 0, plain = 0;
    int i = 0;
    while (i < n) {
        if (flags && (flags[i] & kVyrPathBezier)) {
            ++curves;
            i += 3;
        } else {
            ++plain;
            ++i;
        }
    }
    int d = 7;
    while (plain + (int64_t{1} << d) * curves + 1 > maxPoints && d > 0) --d;
    return static_cast<int16_t>(quality * d / 100);
}

// Splits at the middle parameter: out[0..3] and out[3..6] are the halves, sharing s.
void vyrBezierHalve(const VyrFixedPoint in[4], VyrFixedPoint out[7]) {
    // Sums of two 16.16 coordinates need 33 bits.
    auto mid = [](VyrFixedPoint a, VyrFixedPoint b) {
        return VyrFixedPoint{static_cast<int32_t>((int64_t{a.x} + b.x) >> 1),
                             static_cast<int32_t>((int64_t{a.y} + b.y) >> 1)};
    };
    const VyrFixedPoint q1 = mid(in[0], in[1]);
    const VyrFixedPoint m = mid(in[1], in[2]);
    const VyrFixedPoint r2 = mid(in[2], in[3]);
    const VyrFixedPoint q2 = mid(q1, m);
    const VyrFixedPoint r1 = mid(m, r2);
    const VyrFixedPoint s = mid(q2, r1);
    const VyrFixedPoint p0 = in[0], p3 = in[3];
    out[0] = p0;
    out[1] = q1;
    out[2] = q2;
    out[3] = s;
    out[4] = r1;
    out[5] = r2;
    out[6] = p3;
}

int16_t vyrBezierSubdivide(VyrPathNode *nodes, const VyrPoint p[4], VyrFixedPoint *scratch, int16_t depth) {
    VyrFixedPoint local[kVyrBezierMaxPoints];
    VyrFixedPoint *buf = scratch ? scratch : local;
    int count;
    // Up to depth 2 a curve is just its chord.
    if (depth <= 2) {
        buf[0] = {int32_t{p[0].x} * 65536, int32_t{p[0].y} * 65536};
        buf[1] = {int32_t{p[3].x} * 65536, int32_t{p[3].y} * 65536};
        count = 2;
    } else {
        for (int k = 0; k < 4; ++k) buf[k] = {int32_t{p[k].x} * 65536, int32_t{p[k].y} * 65536};
        int segments = 1;
        // Depth 7 gives five halvings: 32 pieces, 97 points. All of these become nodes, control
        // points included, as they lie close to the curve by then.
        const int halvings = std::min<int>(depth, 7) - 2;
        for (int h = 0; h < halvings; ++h) {
            // Backwards, so that each piece's output lands beyond the inputs still to be read.
            for (int s = segments - 1; s >= 0; --s) {
                VyrFixedPoint half[7];
                vyrBezierHalve(buf + 3 * s, half);
                std::copy(half, half + 7, buf + 6 * s);
            }
            segments *= 2;
        }
        count = 3 * segments + 1;
    }
    int written = 1;
    nodes[0].x = p[0].x;
    nodes[0].y = p[0].y;
    for (int k = 1; k < count; ++k) {
        const int16_t x = fromFixed(buf[k].x), y = fromFixed(buf[k].y);
        VyrPathNode &prev = nodes[written - 1];
        // Points that round to the same pel are dropped, so a tiny curve may leave a single node.
        if (x == prev.x && y == prev.y) continue;
        nodes[written] = {x, y, 0, nullptr};
        prev.next = &nodes[written];
        ++written;
    }
    nodes[written - 1].next = nullptr;
    return static_cast<int16_t>(written);
}

void vyrFlattenPath(VyrVgc *vgc, int16_t n, const VyrPoint *points, const uint8_t *flags, int16_t closed,
                    int16_t quality) {
    if (!vgc || !points || n < 2) return;
    const int16_t depth = vyrCurveDepth(vyrFlattenLimit, quality, n, flags);
    // Taken out of the shared buffer for the duration, so that a drawing
    // routine reached from here may flatten again without disturbing it.
    std::vector<VyrPathNode> nodes;
    std::swap(nodes, flattenBuffer());
    flattenInto(nodes, n, points, flags, closed != 0, depth);
    linkNodes(nodes);
    const auto count = static_cast<int32_t>(nodes.size());
    if (closed) vyrFillSpans(vgc, nodes.data(), count);
    else vyrDrawNodeChains(vgc, nodes.data(), count);
    // Clearing keeps the memory, which goes back for the next call.
    nodes.clear();
    std::swap(nodes, flattenBuffer());
}

// *count is the room in the output on entry and the number of points on return; with n below 2 or
// no points it is left alone.
void vyrCurvePoints(int16_t n, const VyrPoint *points, const uint8_t *flags, int16_t *count, VyrPoint *outPoints,
                    uint8_t *outFlags, int16_t quality, int16_t closed) {
    if (!count || !points || n < 2) return;
    const int32_t capacity = *count;
    *count = 0;
    if (capacity <= 0 || !outPoints) return;
    int16_t depth = vyrCurveDepth(capacity, quality, n, flags);
    std::vector<VyrPathNode> nodes;
    for (;;) {
        flattenInto(nodes, n, points, flags, closed != 0, depth);
        // The estimate leaves out the points that close contours, so the result can still be too
        // long and is redone more coarsely. At depth 2 curves are already chords and less depth
        // saves nothing; what does not fit is then cut off.
        if (static_cast<int32_t>(nodes.size()) <= capacity || depth <= 2) break;
        --depth;
    }
    const auto written = static_cast<int16_t>(std::min<size_t>(nodes.size(), static_cast<size_t>(capacity)));
    for (int k = 0; k < written; ++k) {
        outPoints[k] = {nodes[k].x, nodes[k].y};
        // The points now join by straight lines, so the curve flag must not be passed on.
        if (outFlags) outFlags[k] = static_cast<uint8_t>(nodes[k].flags & kVyrPathMove);
    }
    *count = written;
}
