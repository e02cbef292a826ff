/*
 * Computes lengths, directions, crossings and clipped outlines for 16-bit points. The difference
 * of two coordinates can need 17 bits, so differences are formed in wider types and narrowed only
 * when a result is stored. mulDivRound interpolates along an edge for intersection, point test and
 * clipping alike, so these share one way of rounding. Nothing is kept between calls; the only
 * layering is that vyrOffsetEnds builds on vyrUnitVector and vyrDistance.
 */
#include "layer/graphics/vyrgeom.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "layer/core/vyrmem.h"

namespace {

// Holds a value at the nearest int16 limit where a plain cast would wrap and change its sign.
int16_t clamp16(int64_t v) {
    return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

// (a * b + c / 2) / c with the quotient truncated, as vyrMulDivRound, but on
// differences of 16-bit coordinates, which need 17 bits.
int64_t mulDivRound(int64_t a, int64_t b, int64_t c) {
    // The callers here rule out a zero divisor before they call. With a = 5, b = 2, c = 4 the
    // quotient 2.5 becomes (10 + 2) / 4 = 3.
    if (c == 0) return 0;
    return (a * b + c / 2) / c;
}

}  // namespace

int16_t vyrIDistance(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    const int64_t dx = std::llabs(int64_t{x2} - x1);
    const int64_t dy = std::llabs(int64_t{y2} - y1);
    if (dx == 0 && dy == 0) return 0;
    // Must follow the test for equal points, which would otherwise get length 1. The diagonal step
    // (1, 1) of length 1.41 also counts as 1.
    if (dx < 2 && dy < 2) return 1;
    if (dx == 0) return clamp16(dy);
    if (dy == 0) return clamp16(dx);
    return clamp16(vyrRound(std::sqrt(static_cast<double>(dx * dx + dy * dy))));
}

double vyrDistance(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    const double dx = static_cast<double>(x1) - x2;
    const double dy = static_cast<double>(y1) - y2;
    return std::sqrt(dx * dx + dy * dy);
}

void vyrUnitVector(int16_t x1, int16_t y1, int16_t x2, int16_t y2, double *ux, double *uy) {
    const double dx = static_cast<double>(x2) - x1;
    const double dy = static_cast<double>(y2) - y1;
    const double len = std::sqrt(dx * dx + dy * dy);
    // Equal points have no direction, and dividing by the zero length would give NaN.
    if (len == 0) {
        *ux = 0;
        *uy = 0;
        return;
    }
    *ux = dx / len;
    *uy = dy / len;
}

void vyrOffsetEnds(int16_t x1, int16_t y1, int16_t cx, int16_t cy, int16_t x2, int16_t y2, int16_t *ax,
                   int16_t *ay, int16_t *bx, int16_t *by) {
    // With both neighbours in one place there is no chord to give a direction, so each control
    // point falls on its neighbour.
    if (x1 == x2 && y1 == y2) {
        *ax = x1;
        *ay = y1;
        *bx = x2;
        *by = y2;
        return;
    }
    double ux, uy;
    // The tangent at the vertex runs parallel to the chord between the neighbours, and each
    // control point lies a third of the way to its own neighbour's distance. For (0, 0), (30, 30),
    // (60, 0) the direction is (-1, 0) and both thirds are 14.14, giving (16, 30) and (44, 30).
    vyrUnitVector(x2, y2, x1, y1, &ux, &uy);
    const double l1 = vyrDistance(x1, y1, cx, cy) / 3;
    const double l2 = vyrDistance(x2, y2, cx, cy) / 3;
    *ax = static_cast<int16_t>(cx + vyrRound(ux * l1));
    *ay = static_cast<int16_t>(cy + vyrRound(uy * l1));
    *bx = static_cast<int16_t>(cx - vyrRound(ux * l2));
    *by = static_cast<int16_t>(cy - vyrRound(uy * l2));
}

int vyrIntersect(int16_t *x, int16_t *y, int16_t a, int16_t b, int16_t c, int16_t d, int16_t e, int16_t f,
                 int16_t g, int16_t h) {
    const bool vertical1 = a == c;
    const bool vertical2 = e == g;
    if (vertical1 && vertical2) return 0;
    // A vertical line has no finite slope, so x is taken from it directly and y is interpolated on
    // the other line, whose x difference cannot be zero here.
    if (vertical1) {
        *x = a;
        *y = static_cast<int16_t>(f + mulDivRound(int64_t{h} - f, int64_t{a} - e, int64_t{g} - e));
        return 1;
    }
    if (vertical2) {
        *x = e;
        *y = static_cast<int16_t>(b + mulDivRound(int64_t{d} - b, int64_t{e} - a, int64_t{c} - a));
        return 1;
    }
    const double m1 = (static_cast<double>(d) - b) / (static_cast<double>(c) - a);
    const double m2 = (static_cast<double>(h) - f) / (static_cast<double>(g) - e);
    if (m1 == m2) return 0;
    // Sets both line equations equal and solves for x; y then follows from the rounded x on the
    // first line. For (0, 0)-(10, 10) and (0, 10)-(10, 0) the slopes are 1 and -1, so x = 10 / 2 =
    // 5 and y = 5.
    const int32_t ix = vyrRound((f - b - m2 * e + m1 * a) / (m1 - m2));
    *x = static_cast<int16_t>(ix);
    *y = static_cast<int16_t>(b + mulDivRound(int64_t{d} - b, int64_t{*x} - a, int64_t{c} - a));
    return 1;
}

// Collects the x values where edges cross the horizontal line through y, sorts them and takes them
// in pairs as inside spans. For a square from (0, 0) to (10, 10) and y = 5 the values 0 and 10
// form one span.
int vyrPointInPolygon(int16_t x, int16_t y, const VyrPoint *points, const uint8_t *flags, int16_t n) {
    if (!points || n < 2) return 0;
    // Grows with the polygon, so no count of crossings can overrun it.
    std::vector<int16_t> values;
    for (int i = 0; i < n; ++i) {
        // The last point is joined back to the first, so the polygon need not repeat its first
        // point.
        const int next = i + 1 < n ? i + 1 : 0;
        if (flags && (flags[next] & 2)) continue;
        const VyrPoint p = points[i];
        const VyrPoint q = points[next];
        if (p.y != q.y) {
            // A point exactly on the line counts as not below it, so an outline passing through a
            // vertex there adds one crossing and not two.
            const bool below1 = y - p.y < 0;
            const bool below2 = y - q.y < 0;
            if (below1 != below2)
                values.push_back(clamp16(p.x + mulDivRound(int64_t{q.x} - p.x, int64_t{y} - p.y,
                                                           int64_t{q.y} - p.y)));
        } else if (p.y == y) {
            values.push_back(p.x);
            values.push_back(q.x);
        }
    }
    if (values.size() < 2) return 0;
    std::sort(values.begin(), values.end());
    for (size_t k = 0; k + 1 < values.size(); k += 2)
        if (x >= values[k] && x <= values[k + 1]) return 1;
    return 0;
}

void vyrPointsBounds(VyrRect *out, int16_t n, const VyrPoint *points) {
    if (!out) return;
    if (!points || n < 1) {
        *out = {0, 0, 0, 0};
        return;
    }
    int16_t minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
    for (int i = 1; i < n; ++i) {
        minX = std::min(minX, points[i].x);
        maxX = std::max(maxX, points[i].x);
        minY = std::min(minY, points[i].y);
        maxY = std::max(maxY, points[i].y);
    }
    out->x = minX;
    out->y = minY;
    // Both end columns count: x from 3 to 7 gives a width of 5, and a single point gives 1 by 1.
    out->w = static_cast<int16_t>(maxX - minX + 1);
    out->h = static_cast<int16_t>(maxY - minY + 1);
}

// Walks neighbouring pairs without joining the last point to the first, so the input has to be
// closed for its final side to be cut. Each pair adds at most two points and closing adds one,
// which stays within 2 * n. Cutting the closed square (0, 0) to (10, 10) at x = 4 and keeping the
// greater side gives (4, 0), (10, 0), (10, 10), (4, 10), (4, 0).
void vyrClipPolygonAxis(const VyrPoint *in, int16_t n, VyrPoint *out, int16_t *count, int16_t bound,
                        int16_t keepGreater, int16_t onY) {
    *count = 0;
    if (!in || !out || n < 2) return;
    auto coord = [onY](const VyrPoint &p) { return onY ? p.y : p.x; };
    auto inside = [&](const VyrPoint &p) { return keepGreater ? coord(p) >= bound : coord(p) <= bound; };
    int16_t k = 0;
    for (int i = 0; i + 1 < n; ++i) {
        const VyrPoint p = in[i];
        const VyrPoint q = in[i + 1];
        const bool pin = inside(p);
        const bool qin = inside(q);
        if (pin && qin) {
            // The start point is written only for the first output; later it is already there as
            // the end of the previous edge.
            if (k == 0) out[k++] = p;
            out[k++] = q;
        } else if (pin || qin) {
            if (pin && k == 0) out[k++] = p;
            // One end is inside and the other is not, so their coordinates differ and the
            // divisions below are never by zero.
            const int64_t c = int64_t{bound} - coord(p);
            VyrPoint cross;
            if (onY) {
                cross = {clamp16(p.x + mulDivRound(int64_t{q.x} - p.x, c, int64_t{q.y} - p.y)), bound};
            } else {
                cross = {bound, clamp16(p.y + mulDivRound(int64_t{q.y} - p.y, c, int64_t{q.x} - p.x))};
            }
            out[k++] = cross;
            if (qin) out[k++] = q;
        }
    }
    // Two crossings on the bound leave the outline open between them; repeating the first point
    // closes it along the bound.
    if (k > 0 && (out[k - 1].x != out[0].x || out[k - 1].y != out[0].y)) {
        out[k] = out[0];
        ++k;
    }
    *count = k;
}
