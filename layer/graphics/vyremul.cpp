/*
 * Builds lines and fills out of plain device boxes, polygons and polylines. vyrLineEmulate turns
 * the line pattern into runs, lets vyrArrowEnds draw the heads and shorten the line, then lays
 * vyrWideSegment strips and vyrDisc joints along what is left. Flattened paths go through
 * vyrFillSpans or vyrDrawNodeChains, while vyrVgcPatternFill clips to a path and covers its bounds
 * with hatch lines or gradient bands. Routines that need another colour or style put it into the
 * context's own line or fill attributes and restore the saved ones before returning.
 */
#include "layer/graphics/vyremul.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "layer/core/vyrmem.h"
#include "layer/core/vyrnum.h"
#include "layer/graphics/vyrgeom.h"

namespace {

// Saturates instead of wrapping: 40000 becomes 32767, where a bare cast would give -25536 and
// throw the point to the other side.
int16_t clamp16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

int16_t round16(double v) {
    if (!std::isfinite(v)) return 0;
    return clamp16(vyrRound(v));
}

int16_t trunc16(double v) {
    if (!std::isfinite(v)) return 0;
    // The inner clamp comes before the cast because converting a double beyond the int64_t range
    // is undefined.
    return clamp16(static_cast<int64_t>(std::clamp(std::trunc(v), -1e15, 1e15)));
}

// a * c / b rounded with halves away from zero, as vyrMulDivRoundAway, on
// differences of coordinates, which need 17 bits.
int64_t mulDivRoundAway(int64_t a, int64_t b, int64_t c) {
    if (b == 0) return 0;
    // Twice the quotient keeps the half that a plain division would drop: 7 * 1 / 2 gives e = 7
    // and the result 4, and -7 gives -4.
    const int64_t e = 2 * a * c / b;
    return e >= 0 ? (e + 1) / 2 : (e - 1) / 2;
}

struct DPoint {
    double x, y;
};

VyrPoint truncPoint(DPoint p) { return {trunc16(p.x), trunc16(p.y)}; }

}  // namespace

// Indexed by the fill style, so the order of the entries matters. The second six repeat the angles
// of the first six at a closer spacing; a leading 1 makes vyrHatchFill draw the second line set as
// well.
const VyrHatchEntry vyrHatchTable[kVyrHatchCount] = {
    {0, {{0, 100, 6}, {0, 0, 0}}},    {0, {{90, 100, 6}, {0, 0, 0}}},   {0, {{45, 100, 6}, {0, 0, 0}}},
    {0, {{135, 100, 6}, {0, 0, 0}}},  {1, {{0, 100, 6}, {90, 100, 6}}}, {1, {{45, 100, 6}, {135, 100, 6}}},
    {0, {{0, 60, 6}, {0, 0, 0}}},     {0, {{90, 60, 6}, {0, 0, 0}}},    {0, {{45, 60, 6}, {0, 0, 0}}},
    {0, {{135, 60, 6}, {0, 0, 0}}},   {1, {{0, 60, 6}, {90, 60, 6}}},   {1, {{45, 60, 6}, {135, 60, 6}}},
};

// Reads the pattern from bit 15 down and writes one entry per run of equal bits, positive for
// drawn and negative for gaps, each bit counting unit. 0xF0F0 with unit 3 gives 12, -12, 12, -12
// and returns 4. Alternating bits make sixteen runs, which kVyrDashRunsMax has to allow for.
int16_t vyrDashRuns(uint16_t pattern, int16_t runs[kVyrDashRunsMax], int16_t unit) {
    int32_t wide[kVyrDashRunsMax] = {};
    int k = 0;
    int previous = 0;
    for (int bit = 15; bit >= 0; --bit) {
        const int b = (pattern >> bit) & 1;
        // previous starts at 0, so without the test for bit 15 a pattern that begins with a set
        // bit would leave entry 0 empty.
        if (b != previous && bit != 15) ++k;
        wide[k] += b ? unit : -unit;
        previous = b;
    }
    for (int j = 0; j < kVyrDashRunsMax; ++j) runs[j] = clamp16(wide[j]);
    return static_cast<int16_t>(k + 1);
}

void vyrDisc(VyrVgc *vgc, int16_t cx, int16_t cy, int16_t diameter) {
    const int32_t d = std::max<int32_t>(diameter, 1);
    const int32_t r = d / 2;
    auto box = [vgc](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        vyrDevBox(vgc, static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
                  static_cast<int16_t>(y2));
    };
    // A diameter of 1 or less has no radius and draws nothing; the strip around the point is all
    // there is.
    if (r == 0) return;
    if (r == 1) {
        box(cx, cy - 1, cx, cy + 1);
        box(cx - 1, cy, cx + 1, cy);
        return;
    }
    if (r == 2) {
        box(cx - 1, cy - 2, cx + 1, cy - 2);
        box(cx - 1, cy + 2, cx + 1, cy + 2);
        box(cx - 2, cy - 1, cx + 2, cy + 1);
        return;
    }
    // Larger discs are polygons with a corner every 5 degrees. Only 0 to 85 degrees are computed
    // and then mirrored into the other three quadrants. The index arithmetic keeps the corners in
    // order round the circle: 0 to 17, 18 to 35 backwards, 36 to 53, 54 to 71 backwards, so
    // pts[71] meets pts[0] and closes the outline.
    VyrPoint pts[72];
    for (int i = 0; i < 18; ++i) {
        const int32_t dx = vyrMulDivRound(static_cast<int16_t>(r), vyrICos(static_cast<int16_t>(5 * i)), 32767);
        const int32_t dy = vyrMulDivRound(static_cast<int16_t>(r), vyrISin(static_cast<int16_t>(5 * i)), 32767);
        pts[i] = {static_cast<int16_t>(cx + dx), static_cast<int16_t>(cy - dy)};
        pts[35 - i] = {static_cast<int16_t>(cx - dx), static_cast<int16_t>(cy - dy)};
        pts[36 + i] = {static_cast<int16_t>(cx - dx), static_cast<int16_t>(cy + dy)};
        pts[71 - i] = {static_cast<int16_t>(cx + dx), static_cast<int16_t>(cy + dy)};
    }
    vyrDevPolygon(vgc, 72, pts);
}

void vyrWideSegment(VyrVgc *vgc, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t width, int16_t join) {
    double ux, uy;
    vyrUnitVector(x1, y1, x2, y2, &ux, &uy);
    // The centre line itself counts as one unit, so width - 1 is shared between the two sides.
    // Width 5 gives 2 and 2; width 4 gives 1 and 2, and then the heavier side depends on the
    // direction of the segment. vyrLineEmulate passes odd widths only.
    const int32_t w = int32_t{width} - 1;
    const int32_t a = w / 2;
    const int32_t b = w - a;
    const int32_t o1x = vyrRound(a * uy), o1y = -vyrRound(a * ux);
    const int32_t o2x = -vyrRound(b * uy), o2y = vyrRound(b * ux);
    // Upright and level segments become boxes. min and max sort the corners, since the offsets
    // change sign with the direction: a downward line at x = 10 with width 5 has offsets 2 and -2
    // and covers 8 to 12.
    if (x1 == x2) {
        vyrDevBox(vgc, clamp16(x1 + std::min(o1x, o2x)), std::min(y1, y2), clamp16(x1 + std::max(o1x, o2x)),
                  std::max(y1, y2));
    } else if (y1 == y2) {
        vyrDevBox(vgc, std::min(x1, x2), clamp16(y1 + std::min(o1y, o2y)), std::max(x1, x2),
                  clamp16(y1 + std::max(o1y, o2y)));
    } else {
        const VyrPoint pts[5] = {{static_cast<int16_t>(x1 + o1x), static_cast<int16_t>(y1 + o1y)},
                                 {static_cast<int16_t>(x1 + o2x), static_cast<int16_t>(y1 + o2y)},
                                 {static_cast<int16_t>(x2 + o2x), static_cast<int16_t>(y2 + o2y)},
                                 {static_cast<int16_t>(x2 + o1x), static_cast<int16_t>(y2 + o1y)},
                                 {static_cast<int16_t>(x1 + o1x), static_cast<int16_t>(y1 + o1y)}};
        vyrDevPolygon(vgc, 5, pts);
    }
    // Fills the wedge that opens on the outer side of a bend at the end point. For an odd width, w
    // and width halve to the same radius: 4 and 5 both give 2.
    if (join) vyrDisc(vgc, x2, y2, static_cast<int16_t>(w));
}

// Draws a filled triangle with its tip at (tx, ty). With length -1 the base is centred on (bx,
// by); otherwise (bx, by) gives only the direction and the base lies length units back from the
// tip. The triangle is painted with the current fill, so the caller sets the line colour there
// beforehand.
void vyrArrowHead(VyrVgc *vgc, int16_t length, int16_t bx, int16_t by, int16_t tx, int16_t ty) {
    const int32_t half = 2 * int32_t{vgc->deviceLineWidth} + vyrVgcMapX(vgc, 0, 4);
    double ux, uy;
    vyrUnitVector(bx, by, tx, ty, &ux, &uy);
    // (uy, -ux) is perpendicular to the direction. For a head pointing right, ux = 1 and uy = 0,
    // so the base corners lie half above and half below the line.
    const int32_t hx = vyrRound(uy * half), hy = vyrRound(ux * half);
    int32_t baseX = bx, baseY = by;
    if (length != -1) {
        baseX = tx - vyrRound(length * ux);
        baseY = ty - vyrRound(length * uy);
    }
    const VyrPoint pts[4] = {{tx, ty},
                             {static_cast<int16_t>(baseX + hx), static_cast<int16_t>(baseY - hy)},
                             {static_cast<int16_t>(baseX - hx), static_cast<int16_t>(baseY + hy)},
                             {tx, ty}};
    vyrDevPolygon(vgc, 4, pts);
}

// Draws the requested heads and writes to out the part of the line between their bases. Returns
// its point count, or 0 when no line is left to draw. As long as arrow is positive the result
// never exceeds n points, so out needs room for n.
int16_t vyrArrowEnds(VyrVgc *vgc, const VyrPoint *points, int16_t n, VyrPoint *out) {
    if (!points || n < 2) return 0;
    const int32_t arrow = 5 * int32_t{vgc->deviceLineWidth} + vyrVgcMapX(vgc, 0, 18);
    const VyrPoint *p = points;
    // The point at distance along the segment from a towards b.
    auto along = [](VyrPoint a, VyrPoint b, int32_t distance) {
        double ux, uy;
        vyrUnitVector(a.x, a.y, b.x, b.y, &ux, &uy);
        return VyrPoint{trunc16(a.x + distance * ux), trunc16(a.y + distance * uy)};
    };
    bool tooShort = false;

    VyrPoint base = p[0];
    int first = 1;
    if (vgc->line.startEnd == 1) {
        int j = 0;
        int32_t s = 0;
        // Walks along the line until the arrow length is used up, so a head may swallow several
        // short segments. With points at x = 0, 10 and 100 and arrow = 20, the first segment uses
        // 10, the base falls at x = 20 on the second, and first becomes 2, the next point to keep.
        while (j < n - 1 && s < arrow) {
            const int32_t d = vyrIDistance(p[j].x, p[j].y, p[j + 1].x, p[j + 1].y);
            if (s + d >= arrow) base = along(p[j], p[j + 1], arrow - s);
            s += d;
            ++j;
        }
        first = j;
        int16_t length = -1;
        // The whole line is shorter than the head. The far end then gives only the direction, and
        // the head is drawn at its full length.
        if (s < arrow) {
            base = p[j];
            length = clamp16(arrow);
            tooShort = true;
        }
        vyrArrowHead(vgc, length, base.x, base.y, p[0].x, p[0].y);
    }

    VyrPoint base2 = p[n - 1];
    int last = n - 2;
    if (vgc->line.endEnd == 1) {
        int k = n - 1;
        int32_t s = 0;
        while (k > 0 && s < arrow) {
            const int32_t d = vyrIDistance(p[k].x, p[k].y, p[k - 1].x, p[k - 1].y);
            if (s + d >= arrow) base2 = along(p[k], p[k - 1], arrow - s);
            s += d;
            --k;
        }
        last = k;
        int16_t length = -1;
        if (s < arrow) {
            base2 = p[0];
            length = clamp16(arrow);
            tooShort = true;
        }
        vyrArrowHead(vgc, length, base2.x, base2.y, p[n - 1].x, p[n - 1].y);
    }

    // A line shorter than its arrow is all head.
    if (tooShort) return 0;
    // Counts the kept points first to last plus the two bases. Walks that overlap can leave fewer
    // than two: three points with first = 2 and last = 0 give 1.
    const int m = last - first + 3;
    if (m < 2) return 0;
    out[0] = base;
    for (int i = first; i <= last; ++i) out[i - first + 1] = p[i];
    out[m - 1] = base2;
    return static_cast<int16_t>(m);
}

void vyrLineEmulate(VyrVgc *vgc, int16_t n, const VyrPoint *points) {
    if (!vgc || !points || n < 2) return;
    const VyrFillAttr savedFill = vgc->fill;
    // Boxes and polygons are painted with the fill, so it takes on the line colour. This has to
    // precede vyrArrowEnds, which already draws the heads with it.
    vgc->fill.rgb = vgc->line.rgb;
    vgc->fill.colourIndex = vgc->line.colourIndex;
    vgc->fill.interior = 1;

    // An odd width lies evenly on both sides of the line. It is settled before the runs and arrow
    // heads, as both are scaled by it.
    if (vgc->deviceLineWidth % 2 == 0 && vgc->deviceLineWidth < INT16_MAX) ++vgc->deviceLineWidth;
    const int16_t w = std::max<int16_t>(vgc->deviceLineWidth, 1);
    int16_t runs[kVyrDashRunsMax];
    const int16_t runCount = vyrDashRuns(vgc->line.pattern, runs, w);

    // Grows with the line, so a long polyline is never cut at a fixed size.
    std::vector<VyrPoint> shortened;
    const VyrPoint *q = points;
    int m = n;
    if (vgc->line.startEnd == 1 || vgc->line.endEnd == 1) {
        shortened.resize(static_cast<size_t>(n));
        m = vyrArrowEnds(vgc, points, n, shortened.data());
        q = shortened.data();
    }
    if (m < 2) {
        vgc->fill = savedFill;
        return;
    }
    // A line one unit wide needs no strips; the driver draws the shortened line with the context's
    // line attributes, pattern included.
    if (vgc->deviceLineWidth == 1) {
        if (vgc->driver && vgc->driver->polyline) vgc->driver->polyline(vgc, static_cast<int16_t>(m), q);
        vgc->fill = savedFill;
        return;
    }

    const bool solid = vgc->line.pattern == 0xFFFF;
    // The dash state lives outside the loop over the segments, so the pattern runs on round
    // corners. remaining is what is left of run r, cur is where the next piece begins, and used is
    // how much of the present segment is already covered.
    int r = 0;
    int32_t remaining = std::abs(int32_t{runs[0]});
    bool on = runs[0] >= 0;
    bool clamped = false;
    VyrPoint cur = q[0];
    int32_t used = 0;
    if (vgc->line.startEnd != 0 && solid) vyrDisc(vgc, q[0].x, q[0].y, w);
    for (int i = 1; i < m; ++i) {
        const VyrPoint a = q[i - 1], b = q[i];
        const int32_t length = vyrIDistance(a.x, a.y, b.x, b.y);
        // A repeated point gives no direction and would add nothing but a joint.
        if (length == 0) continue;
        for (;;) {
            if (remaining <= 0) {
                r = r + 1 < runCount ? r + 1 : 0;
                remaining = std::abs(int32_t{runs[r]});
                on = runs[r] >= 0;
                clamped = false;
            }
            const int32_t left = length - used;
            // The run reaches the end of the segment. A solid line always takes this branch,
            // whatever its run length says, and so gets one strip per segment.
            if (left <= remaining || solid) {
                if (on) vyrWideSegment(vgc, cur.x, cur.y, b.x, b.y, w, i != m - 1 ? 1 : 0);
                remaining -= left;
                // A run that turns a corner with less than one line width left is topped up to w,
                // so no sliver follows the bend. With w = 5 and 2 left it continues for 5. clamped
                // allows this once per run; otherwise a curve of tiny segments would renew the run
                // at every corner and it would never end.
                if (remaining < w && !clamped) {
                    remaining = w;
                    clamped = true;
                }
                cur = b;
                used = 0;
                break;
            }
            // Dash ends are measured from the segment's start a, not from cur, so the rounding of
            // one end is not carried into the next.
            used += remaining;
            double ux, uy;
            vyrUnitVector(a.x, a.y, b.x, b.y, &ux, &uy);
            const VyrPoint end = {round16(a.x + used * ux), round16(a.y + used * uy)};
            if (on) vyrWideSegment(vgc, cur.x, cur.y, end.x, end.y, w, 0);
            remaining = 0;
            cur = end;
        }
    }
    if (vgc->line.endEnd != 0 && solid) vyrDisc(vgc, q[m - 1].x, q[m - 1].y, w);
    vgc->fill = savedFill;
}

// Fills by the even-odd rule, one scanline at a time. Edges join neighbouring nodes of the array
// only, so each contour has to return to its first node itself; a node with the move flag starts
// the next contour.
void vyrFillSpans(VyrVgc *vgc, VyrPathNode *nodes, int32_t count) {
    if (!vgc || !nodes || count < 2) return;
    // The end of the buffer ends the last contour; nothing is written past it.
    nodes[count - 1].next = nullptr;
    struct Edge {
        int32_t x1, y1, x2, y2;
    };
    std::vector<Edge> edges;
    int32_t minY = nodes[0].y, maxY = nodes[0].y;
    for (int32_t k = 0; k < count; ++k) {
        minY = std::min<int32_t>(minY, nodes[k].y);
        maxY = std::max<int32_t>(maxY, nodes[k].y);
        // Level edges are left out: they cross no scanline, and they would put a zero divisor into
        // the slope.
        if (k + 1 < count && !(nodes[k + 1].flags & kVyrPathMove) && nodes[k].y != nodes[k + 1].y)
            edges.push_back({nodes[k].x, nodes[k].y, nodes[k + 1].x, nodes[k + 1].y});
    }
    // Edges by their upper end, so that each scanline looks only at the edges
    // that can cross it; an edge is dropped once the scanline passes its lower end.
    std::sort(edges.begin(), edges.end(),
              [](const Edge &a, const Edge &b) { return std::min(a.y1, a.y2) < std::min(b.y1, b.y2); });
    // Holds pointers into edges, which must not grow or be sorted again from here on.
    std::vector<const Edge *> active;
    std::vector<int16_t> crossings;
    size_t nextEdge = 0;
    for (int32_t y = minY; y <= maxY; ++y) {
        while (nextEdge < edges.size() && std::min(edges[nextEdge].y1, edges[nextEdge].y2) <= y)
            active.push_back(&edges[nextEdge++]);
        std::erase_if(active, [y](const Edge *e) { return y >= e->y1 && y >= e->y2; });
        crossings.clear();
        for (const Edge *e : active) {
            // An edge counts at its upper end but not at its lower one. Where edges spanning 0 to
            // 5 and 5 to 9 meet, row 5 is crossed once, so inside and outside stay in step. For an
            // edge from (0, 0) to (10, 4), row 1 crosses at 2.5, rounded to 3.
            if ((y - e->y1 < 0) != (y - e->y2 < 0))
                crossings.push_back(clamp16(e->x1 + mulDivRoundAway(e->x2 - e->x1, e->y2 - e->y1, y - e->y1)));
        }
        if (crossings.size() < 2) continue;
        std::sort(crossings.begin(), crossings.end());
        for (size_t k = 0; k + 1 < crossings.size(); k += 2)
            vyrDevBox(vgc, crossings[k], static_cast<int16_t>(y), crossings[k + 1], static_cast<int16_t>(y));
    }
}

void vyrNodePolyline(VyrVgc *vgc, const VyrPathNode *nodes, int32_t n) {
    if (!nodes || n < 2) return;
    std::vector<VyrPoint> pts(static_cast<size_t>(n));
    for (int32_t k = 0; k < n; ++k) pts[k] = {nodes[k].x, nodes[k].y};
    vyrDevPolyline(vgc, clamp16(n), pts.data());
}

// Splits the nodes at the move flags and draws each chain as polylines of about 100 nodes at most.
// A chain of a single node draws nothing.
void vyrDrawNodeChains(VyrVgc *vgc, VyrPathNode *nodes, int32_t count) {
    if (!vgc || !nodes || count < 2) return;
    const VyrLineAttr saved = vgc->line;
    int32_t startIndex = 0;
    while (startIndex < count) {
        int32_t endIndex = startIndex + 1;
        while (endIndex < count && !(nodes[endIndex].flags & kVyrPathMove)) ++endIndex;
        const int32_t m = endIndex - startIndex;
        if (m >= 2) {
            // The remainder goes into the piece before the last, so the line does not end in a
            // stub: 250 nodes are taken as 100, 50 and 100. With one full piece plus a remainder
            // the chain is cut into thirds instead: 101 nodes become 33, 35 and 33.
            int32_t q = m / 100, r = m % 100, size = 100;
            if (r == 0) {
                --q;
                r = 100;
            }
            if (q == 1) {
                q = 2;
                size = m / 3;
                r = m / 3 + m % 3;
            }
            // Pieces after the first begin with the last node of the one before.
            int32_t at = startIndex;
            for (int32_t piece = 0; piece <= q; ++piece) {
                const int32_t fresh = piece == q - 1 ? r : size;
                const int32_t from = piece == 0 ? at : at - 1;
                const int32_t to = std::min(at + fresh, endIndex);
                // Each piece starts again from the saved attributes. Inner ends get the value 2,
                // so arrow heads stay at the true ends of the chain, and vyrLineEmulate rounds the
                // seams of solid wide lines with discs.
                vgc->line = saved;
                if (piece > 0) vgc->line.startEnd = 2;
                if (piece < q) vgc->line.endEnd = 2;
                vyrNodePolyline(vgc, nodes + from, to - from);
                at = to;
                if (at >= endIndex) break;
            }
        }
        startIndex = endIndex;
    }
    vgc->line = saved;
}

void vyrHatchLines(VyrVgc *vgc, const VyrHatchLineSet *set, VyrRgb4 colour, int16_t x, int16_t y, int16_t w,
                   int16_t h) {
    if (!vgc || !set) return;
    const double ratio = vgc->textScaleX / vgc->scaleX;
    const double spacing = set->spacing * ratio;
    // Written as a negated comparison so that a NaN spacing is turned away along with zero and
    // negative ones.
    if (!std::isfinite(ratio) || !(spacing > 0)) return;
    const VyrLineAttr saved = vgc->line;
    vgc->line = vyrLineSolid;
    vgc->line.rgb = colour;
    vgc->line.colourIndex = vgc->fill.colourIndex;
    vgc->line.width = round16(set->width * ratio);

    // Lines at an angle and at that angle plus 180 look the same, so all angles are folded into 0
    // to 89 or 270 to 359: 135 becomes 315, 200 becomes 20 and -45 becomes 315.
    int32_t alpha = set->angle % 360;
    if (alpha < 0) alpha += 360;
    if (alpha >= 180 && alpha < 270) alpha -= 180;
    else if (alpha >= 90 && alpha < 180) alpha += 180;

    double p, q, s, c;
    DPoint a, b;
    auto sinD = [](int32_t deg) { return vyrISin(static_cast<int16_t>(deg)) / 32767.0; };
    auto cosD = [](int32_t deg) { return vyrICos(static_cast<int16_t>(deg)) / 32767.0; };
    // Below 90 degrees p1, p3, p2 and p4 are the corners of a slanted rectangle around the box.
    // For a box at the origin with w = 200, h = 100 and alpha = 45, the first line runs from (-50,
    // 50) to about (100, 200), and step is about (150, -150).
    if (alpha < 90) {
        p = cosD(alpha) * h;
        q = sinD(alpha) * w;
        s = sinD(alpha);
        c = cosD(alpha);
        a = {static_cast<double>(x), static_cast<double>(y) + h};
        b = {static_cast<double>(x) + w, static_cast<double>(y)};
    } else {
        const int32_t beta = alpha - 270;
        if (beta == 0) {
            p = 0;
            q = h;
            s = 0;
            c = 1;
        } else {
            p = cosD(beta) * w;
            q = sinD(beta) * h;
            s = cosD(beta);
            c = -sinD(beta);
        }
        a = {static_cast<double>(x), static_cast<double>(y)};
        b = {static_cast<double>(x) + w, static_cast<double>(y) + h};
    }
    const double len = std::sqrt(s * s + c * c);
    const DPoint u = {s / len, c / len};
    const VyrPoint p1 = truncPoint({a.x - p * u.x, a.y - p * u.y});
    const VyrPoint p2 = truncPoint({b.x + p * u.x, b.y + p * u.y});
    const VyrPoint p3 = truncPoint({a.x + q * u.x, a.y + q * u.y});
    const VyrPoint p4 = truncPoint({b.x - q * u.x, b.y - q * u.y});
    VyrPoint from = p1, to, step;
    // Here u points down the box rather than along the lines, so the line runs from p1 to p4,
    // along the edge at y, and moves by the height.
    if (alpha == 270) {
        to = p4;
        step = {0, static_cast<int16_t>(p3.y - p1.y)};
    } else {
        to = p3;
        step = {static_cast<int16_t>(p2.x - p3.x), static_cast<int16_t>(p2.y - p3.y)};
    }
    const int32_t distance = vyrIDistance(0, 0, step.x, step.y);
    // At most one line per unit of distance, whatever the scales say.
    const auto lines = static_cast<int32_t>(std::min<double>(std::trunc(distance / spacing), distance));
    // Lines are spread evenly over step and none is drawn at its far end: distance 200 with
    // spacing 60 gives three, at 0, one third and two thirds. Each offset is taken from i, so
    // rounding does not add up.
    for (int32_t i = 0; i < lines; ++i) {
        const int16_t ox = vyrMulDiv(static_cast<int16_t>(i), step.x, static_cast<int16_t>(lines));
        const int16_t oy = vyrMulDiv(static_cast<int16_t>(i), step.y, static_cast<int16_t>(lines));
        const VyrPoint seg[2] = {{static_cast<int16_t>(from.x + ox), static_cast<int16_t>(from.y + oy)},
                                 {static_cast<int16_t>(to.x + ox), static_cast<int16_t>(to.y + oy)}};
        vyrVgcPolyline(vgc, 2, seg);
    }
    vgc->line = saved;
}

void vyrHatchFill(VyrVgc *vgc, const VyrHatchEntry *hatch, int16_t x, int16_t y, int16_t w, int16_t h) {
    if (!vgc || !hatch) return;
    const VyrRgb4 colour = vgc->fill.rgb;
    vyrHatchLines(vgc, &hatch->sets[0], colour, x, y, w, h);
    if (hatch->cross) vyrHatchLines(vgc, &hatch->sets[1], colour, x, y, w, h);
}

// Paints the gradient as a series of slanted bands over the given bounds. The bands reach beyond
// the box at slanted angles, so the caller has to set the clip first, as vyrVgcPatternFill does.
void vyrGradientFill(VyrVgc *vgc, int16_t x, int16_t y, int16_t w, int16_t h) {
    if (!vgc) return;
    const VyrFillAttr saved = vgc->fill;
    // A device asking for fewer than two steps still gets two bands: the
    // colour ramp divides by the step count less one.
    const int32_t steps = std::max<int32_t>(vyrVgcGradientSteps(vgc), 2);
    int32_t theta = saved.gradientAngle % 360;
    if (theta < 0) theta += 360;
    const int32_t unfolded = theta;
    VyrRgb4 c0 = saved.rgb, c1 = saved.rgb2;
    bool folded = false;
    if (theta >= 180 && theta < 270) {
        theta -= 180;
        folded = true;
    } else if (theta >= 90 && theta < 180) {
        theta += 180;
        folded = true;
    }
    // Folding turns the direction round by 180 degrees. A non-zero gradientKind makes up for it by
    // swapping the colours; kind 0 keeps them and mirrors the band positions in offset instead.
    if (folded && saved.gradientKind != 0) std::swap(c0, c1);

    const double wide = static_cast<double>(w) + 1, high = static_cast<double>(h) + 1;
    const double deg = std::numbers::pi / 180.0;
    double p, q, t;
    DPoint a, b;
    if (theta < 90) {
        p = std::cos(theta * deg) * high;
        q = std::sin(theta * deg) * wide;
        t = std::tan(theta * deg);
        a = {static_cast<double>(x), static_cast<double>(y) + h};
        b = {static_cast<double>(x) + w, static_cast<double>(y)};
    } else {
        const int32_t r = theta - 270;
        if (r == 0) {
            p = 0;
            q = high;
            t = 0;
        } else {
            p = std::cos(r * deg) * wide;
            q = std::sin(r * deg) * high;
            t = -1 / std::tan(r * deg);
        }
        a = {static_cast<double>(x), static_cast<double>(y)};
        b = {static_cast<double>(x) + w, static_cast<double>(y) + h};
    }
    double ux, uy;
    // The direction is passed as whole numbers, with the slope scaled by 100 to keep two decimals:
    // 30 degrees gives (57, 100).
    vyrUnitVector(0, 0, trunc16(100 * t), 100, &ux, &uy);
    const VyrPoint p1 = truncPoint({a.x - p * ux, a.y - p * uy});
    const VyrPoint p2 = truncPoint({b.x + p * ux, b.y + p * uy});
    const VyrPoint p3 = truncPoint({a.x + q * ux, a.y + q * uy});
    const VyrPoint p4 = truncPoint({b.x - q * ux, b.y - q * uy});
    const VyrPoint start = p1;
    VyrPoint end, step;
    if (theta == 270) {
        end = p4;
        step = {0, static_cast<int16_t>(p3.y - p1.y)};
    } else {
        end = p3;
        step = {static_cast<int16_t>(p2.x - p3.x), static_cast<int16_t>(p2.y - p3.y)};
    }

    const int32_t last = steps - 1;
    const bool reversed = unfolded >= 90 && unfolded < 270;
    auto offset = [&](int32_t k) {
        if (saved.gradientKind != 0)
            return VyrPoint{clamp16((int64_t{k} * step.x + steps / 2) / steps),
                            clamp16((int64_t{k} * step.y + steps / 2) / steps)};
        // Bands of kind 0 start wide and grow narrow. With last = 8, k = 4 already lies at about
        // 0.84 of the step, or 0.16 when reversed. max keeps a rounding error from handing sqrt a
        // negative value.
        double f = std::sqrt(std::max(0.0, std::sin(k * std::numbers::pi / (2.0 * last))));
        if (reversed) f = 1 - f;
        return VyrPoint{round16(step.x * f), round16(step.y * f)};
    };
    auto channel = [last](uint8_t from, uint8_t to, int32_t i) {
        // Adding last / 2 rounds a rising channel: 0 to 255 with last = 8 gives 128 at i = 4 and
        // 255 at i = 8.
        const int32_t v = from + ((int32_t{to} - from) * i + last / 2) / last;
        return static_cast<uint8_t>(std::clamp(v, 0, 255));
    };
    auto shifted = [](VyrPoint p, VyrPoint o) {
        return VyrPoint{static_cast<int16_t>(p.x + o.x), static_cast<int16_t>(p.y + o.y)};
    };
    vgc->fill = vyrFillBlack;
    for (int32_t i = 0; i < steps; ++i) {
        vgc->fill.rgb = {channel(c0.red, c1.red, i), channel(c0.green, c1.green, i), channel(c0.blue, c1.blue, i),
                         0};
        // Each band reaches up to five steps ahead and the next one paints over all but its first
        // step. The overlap hides gaps that rounded corners would leave, and it relies on drawing
        // in rising order.
        const int32_t j = std::min(i + 5, steps);
        const VyrPoint oi = offset(i), oj = offset(j);
        VyrPoint band[5];
        if (theta == 270) {
            band[0] = shifted(start, oi);
            band[1] = shifted(start, oj);
            band[2] = shifted(end, oj);
            band[3] = shifted(end, oi);
        } else {
            band[0] = shifted(start, oi);
            band[1] = shifted(end, oi);
            band[2] = shifted(end, oj);
            band[3] = shifted(start, oj);
        }
        band[4] = band[0];
        vyrVgcPolygonDirect(vgc, 5, band);
    }
    vgc->fill = saved;
}

void vyrVgcPatternFill(VyrVgc *vgc, int16_t n, const uint8_t *flags, const VyrPoint *points) {
    if (!vgc || !points || n < 1) return;
    // Hatches and gradients cover the whole bounding box, so the path itself is imposed as a clip.
    // An unknown interior or style still reaches the last call, which takes the clip away again.
    vyrVgcClipPath(vgc, n, flags, points);
    VyrRect bounds;
    vyrPointsBounds(&bounds, n, points);
    if (vgc->fill.interior == 3) {
        // Only the table's hatches: any other style draws nothing rather than
        // reading beyond the table.
        if (vgc->fill.style >= 0 && vgc->fill.style < kVyrHatchCount)
            vyrHatchFill(vgc, &vyrHatchTable[vgc->fill.style], bounds.x, bounds.y, bounds.w, bounds.h);
    } else if (vgc->fill.interior == 4) {
        vyrGradientFill(vgc, bounds.x, bounds.y, bounds.w, bounds.h);
    }
    vyrVgcClipPath(vgc, 0, nullptr, nullptr);
}
