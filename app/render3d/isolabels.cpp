// Labels, gaps and tick marks along traced iso-lines: a label box laid along
// a chord of the line where it stays in the frame, the line runs nearly
// straight under it and nothing crosses it, a gap cut into the line there;
// tick marks pointing into lines round low ground.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "app/plot/plothelp.h"
#include "app/render3d/isolines.h"

namespace {

// Places labels or tick marks on one closed traced line per call of annotateLine. The line is
// unrolled into q_ from a chosen start and walked in steps of straight-line distance by advance.
// For labels, a candidate box must pass buildBox and collides; the line is then copied with gaps
// into line_.gapped and the boxes go into line_.labels. Ticks are stored as point pairs in
// line_.ticks. Boxes stored earlier block later ones, so the order in which lines and levels are
// annotated affects the result.
constexpr int32_t kMaxCrossTests = 1024;

struct P {
    double x, y;
};
// A place on the unrolled line: on segment seg (from point seg to seg + 1), at p.
struct Pos {
    int32_t seg;
    P p;
};

double dist(P a, P b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Gives the side of p1-p2 on which p3 lies, as 1 or -1. For points in one line the result places
// p3 along it: with p1 (0,0) and p2 (4,0), (2,0) gives 0, (6,0) gives 1 and (-1,0) gives -1.
// segmentsIntersect relies on this to handle collinear segments without a case of its own.
int16_t ccwTest(P p1, P p2, P p3) {
    const double d1x = p2.x - p1.x, d1y = p2.y - p1.y, d2x = p3.x - p1.x, d2y = p3.y - p1.y;
    if (d1x * d2y > d1y * d2x) return 1;
    if (d1x * d2y < d1y * d2x) return -1;
    if (d1x * d2x < 0 || d1y * d2y < 0) return -1;
    return d1x * d1x + d1y * d1y < d2x * d2x + d2y * d2y ? 1 : 0;
}

// They meet when neither segment has both ends of the other on one side. A result of 0 passes both
// tests, so a mere touch counts as an intersection.
bool segmentsIntersect(P a, P b, P c, P d) {
    if (ccwTest(a, b, c) * ccwTest(a, b, d) > 0) return false;
    return ccwTest(c, d, a) * ccwTest(c, d, b) <= 0;
}

// Counts the edges crossed by a ray from p toward larger x; an odd count means inside. A point
// exactly on an edge can go either way: in the unit square (0,0.5) is inside and (1,0.5) is
// outside.
bool pointInPolygon(const P *corners, int32_t n, P p) {
    bool inside = false;
    for (int32_t i = 0, j = n - 1; i < n; j = i++) {
        const P a = corners[i], b = corners[j];
        // Skips horizontal edges, which would divide by zero below, and counts a corner shared by
        // two edges only once when the ray passes through it.
        if ((a.y > p.y) == (b.y > p.y)) continue;
        if (p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
    }
    return inside;
}

// The corners follow one another round the rectangle, so c[k] and c[(k + 1) % 4] form an edge. The
// bounds are parallel to the axes and serve the cheap first tests.
struct Box {
    P c[4];
    double minX, minY, maxX, maxY;
};

// Closed ranges: 0 to 5 and 5 to 9 overlap.
bool rangesOverlap(double a0, double a1, double b0, double b1) { return std::min(a1, b1) >= std::max(a0, b0); }

bool segmentCrossesBox(P a, P b, const Box &box) {
    if (a.x == b.x && a.y == b.y) return false;
    if (!rangesOverlap(std::min(a.x, b.x), std::max(a.x, b.x), box.minX, box.maxX) ||
        !rangesOverlap(std::min(a.y, b.y), std::max(a.y, b.y), box.minY, box.maxY))
        return false;
    if (pointInPolygon(box.c, 4, a) || pointInPolygon(box.c, 4, b)) return true;
    // Still needed after the end points: a long segment can pass right through the box with both
    // ends outside.
    for (int k = 0; k < 4; ++k)
        if (segmentsIntersect(a, b, box.c[k], box.c[(k + 1) % 4])) return true;
    return false;
}

bool boxesOverlap(const Box &a, const Box &b) {
    if (!rangesOverlap(a.minX, a.maxX, b.minX, b.maxX) || !rangesOverlap(a.minY, a.maxY, b.minY, b.maxY)) return false;
    for (const P &p : a.c)
        if (pointInPolygon(b.c, 4, p)) return true;
    for (const P &p : b.c)
        if (pointInPolygon(a.c, 4, p)) return true;
    // Two boxes laid crosswise overlap although neither has a corner in the other; only their
    // edges show it.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (segmentsIntersect(a.c[i], a.c[(i + 1) % 4], b.c[j], b.c[(j + 1) % 4])) return true;
    return false;
}

// Relies on the layout labels() writes: corners 0 to 3 round the box, 4 the minimum and 5 the
// maximum of its bounds.
Box boxOf(const LabelBox &l) {
    Box b;
    for (int k = 0; k < 4; ++k) b.c[k] = {double(l.corner[k].x), double(l.corner[k].y)};
    b.minX = l.corner[4].x, b.minY = l.corner[4].y, b.maxX = l.corner[5].x, b.maxY = l.corner[5].y;
    return b;
}

class Annotator {
public:
    Annotator(IsoTracer &t, IsoLevelTable &tab, int32_t level, TracedLine &line)
        : t_(t), tab_(tab), level_(level), line_(line) {}
    bool labels();
    bool ticks();

private:
    IsoTracer &t_;
    IsoLevelTable &tab_;
    int32_t level_;
    TracedLine &line_;
    std::vector<P> q_;  // the line unrolled from its start point, q_.back() == q_.front()

    bool onFrame(P p) const {
        return p.x == t_.frameLeft || p.x == t_.frameRight || p.y == t_.frameTop || p.y == t_.frameBottom;
    }
    // Both ends must lie on the same side of the frame; a chord from one side to another is an
    // ordinary stretch of the line.
    bool segmentOnFrame(int32_t k) const {
        const P a = q_[k], b = q_[k + 1];
        return (a.x == b.x && (a.x == t_.frameLeft || a.x == t_.frameRight)) ||
               (a.y == b.y && (a.y == t_.frameTop || a.y == t_.frameBottom));
    }
    int32_t last() const { return static_cast<int32_t>(q_.size()) - 1; }
    void unroll(int32_t start);
    int32_t findLabelStart() const;
    bool advance(Pos from, double d, Pos *to) const;
    bool buildBox(P s, P e, Box *box) const;
    // The minimum and maximum are taken because the frame sides may come in either order on a
    // reversed axis.
    bool fits(const Box &b) const {
        return b.minX >= std::min(t_.frameLeft, t_.frameRight) && b.maxX <= std::max(t_.frameLeft, t_.frameRight) &&
               b.minY >= std::min(t_.frameTop, t_.frameBottom) && b.maxY <= std::max(t_.frameTop, t_.frameBottom);
    }
    bool collides(const Pos &s, const Pos &e, const Box &box) const;
    bool linesCross(const std::vector<TracedLine> &lines, const Box &box) const;
};

// Turns the closed point list so that it begins at start and ends there again: A B C A with start
// 1 becomes B C A B. At least two points are needed, since n is the divisor of the index.
void Annotator::unroll(int32_t start) {
    const int32_t n = line_.pointCount - 1;  // the closing point left out
    q_.clear();
    q_.reserve(static_cast<size_t>(n) + 1);
    for (int32_t j = 0; j <= n; ++j) {
        const LinePoint &p = line_.points[static_cast<size_t>((start + j) % n)];
        const P v{double(p.x), double(p.y)};
        // Repeated points carry no direction.
        if (q_.empty() || q_.back().x != v.x || q_.back().y != v.y || j == n) q_.push_back(v);
    }
    // The closing point is added even if it repeats the one before it; one of the two goes, so
    // that no segment without length remains.
    if (q_.size() > 1 && q_[q_.size() - 1].x == q_[q_.size() - 2].x && q_[q_.size() - 1].y == q_[q_.size() - 2].y)
        q_.pop_back();
}

// Lines from the frame: one label width past the end of their first run of
// frame points; lines inside the map: their lowest point.
int32_t Annotator::findLabelStart() const {
    const int32_t n = line_.pointCount - 1;
    auto at = [&](int32_t i) {
        const LinePoint &p = line_.points[static_cast<size_t>(i % n)];
        return P{double(p.x), double(p.y)};
    };
    if (onFrame(at(0))) {
        int32_t s = 0;
        while (s + 1 < n && onFrame(at(s + 1))) ++s;
        const P ref = at(s);
        for (int32_t k = s; k < s + n; ++k)
            if (dist(at(k + 1), ref) >= t_.labelWidth) return k % n;
        return s;
    }
    int32_t low = 0;
    for (int32_t i = 1; i < n; ++i)
        if (line_.points[static_cast<size_t>(i)].y < line_.points[static_cast<size_t>(low)].y) low = i;
    return low;
}

// The first place after from at the chord distance d from its point.
bool Annotator::advance(Pos from, double d, Pos *to) const {
    const P s = from.p;
    for (int32_t k = from.seg; k < last(); ++k) {
        const P a = k == from.seg ? from.p : q_[k], b = q_[k + 1];
        // Segments ending inside the circle are passed over, so the one solved below starts inside
        // and ends on or outside it. That is why the larger root is the one to take.
        if (dist(b, s) < d) continue;
        // Where the segment a-b leaves the circle of radius d round s.
        const double dx = b.x - a.x, dy = b.y - a.y, fx = a.x - s.x, fy = a.y - s.y;
        const double A = dx * dx + dy * dy, B = 2 * (fx * dx + fy * dy), C = fx * fx + fy * fy - d * d;
        if (A == 0) continue;
        // Rounding could make the value slightly negative, and the square root would then be NaN.
        const double disc = std::max(0.0, B * B - 4 * A * C);
        double u = (-B + std::sqrt(disc)) / (2 * A);
        u = std::clamp(u, 0.0, 1.0);
        *to = {k, {std::round(a.x + u * dx), std::round(a.y + u * dy)}};
        return true;
    }
    return false;
}

// Lays a rectangle over the chord from s to e, half a label height to either side. False means it
// leaves the frame.
bool Annotator::buildBox(P s, P e, Box *box) const {
    const double m = t_.labelHeight / 2;
    const double dx = e.x - s.x, dy = e.y - s.y;
    double f, g;
    if (dx == 0) f = std::round(m), g = 0;
    else if (dy == 0) f = 0, g = std::round(m);
    else {
        // f and g are the x and y parts of the offset square to the chord. A chord of (30,40) with
        // a label height of 20 gives f = 8 and g = 6.
        const double phi = 3.14159265358979323846 / 2 - std::atan(std::fabs(dy / dx));
        f = std::round(std::cos(phi) * m);
        g = std::round(std::sin(phi) * m);
    }
    if (dx < 0) f = -f;
    if (dy < 0) g = -g;
    const P eMinus{e.x - f, e.y + g}, ePlus{e.x + f, e.y - g}, sPlus{s.x + f, s.y - g}, sMinus{s.x - f, s.y + g};
    // The plus corners change sides of the walk when dx and dy differ in sign. Swapping them here
    // keeps the direction round the box the same for any slope. With highInside the list begins at
    // s, otherwise at e, which turns the box by half a turn.
    const bool differ = (dx < 0) != (dy < 0);
    const P *order[4];
    if (line_.highInside) {
        if (differ) order[0] = &sMinus, order[1] = &sPlus, order[2] = &ePlus, order[3] = &eMinus;
        else order[0] = &sPlus, order[1] = &sMinus, order[2] = &eMinus, order[3] = &ePlus;
    } else {
        if (differ) order[0] = &ePlus, order[1] = &eMinus, order[2] = &sMinus, order[3] = &sPlus;
        else order[0] = &eMinus, order[1] = &ePlus, order[2] = &sPlus, order[3] = &sMinus;
    }
    for (int k = 0; k < 4; ++k) box->c[k] = *order[k];
    box->minX = box->maxX = box->c[0].x;
    box->minY = box->maxY = box->c[0].y;
    for (const P &c : box->c) {
        box->minX = std::min(box->minX, c.x), box->maxX = std::max(box->maxX, c.x);
        box->minY = std::min(box->minY, c.y), box->maxY = std::max(box->maxY, c.y);
    }
    return fits(*box);
}

bool Annotator::linesCross(const std::vector<TracedLine> &lines, const Box &box) const {
    for (const TracedLine &l : lines) {
        // The line itself is left to collides, which must spare the stretch under the label.
        if (&l == &line_ || l.pointCount <= 3) continue;
        if (!rangesOverlap(l.minX, l.maxX, box.minX, box.maxX) || !rangesOverlap(l.minY, l.maxY, box.minY, box.maxY))
            continue;
        for (size_t i = 0; i + 1 < l.points.size(); ++i)
            if (segmentCrossesBox({double(l.points[i].x), double(l.points[i].y)},
                                  {double(l.points[i + 1].x), double(l.points[i + 1].y)}, box))
                return true;
    }
    return false;
}

bool Annotator::collides(const Pos &s, const Pos &e, const Box &box) const {
    // The line bends under the label.
    for (int32_t k = s.seg + 1; k <= e.seg; ++k)
        if (!pointInPolygon(box.c, 4, q_[k])) return true;
    // Another stretch of the same line crosses it.
    int32_t tested = 0;
    for (int32_t k = 0; k < last() && tested < kMaxCrossTests; ++k) {
        // The segments under the label and their direct neighbours touch the box by construction
        // and would reject any place.
        if (k >= s.seg - 1 && k <= e.seg + 1) continue;
        ++tested;
        if (segmentCrossesBox(q_[k], q_[k + 1], box)) return true;
    }
    const IsoLevel &level = tab_.levels[static_cast<size_t>(level_)];
    if (linesCross(level.lines, box)) return true;
    if (t_.threeD) return false;
    // Lines are compared on the other levels too, but label boxes only up to level_, which suits
    // annotating the levels in ascending order.
    for (int32_t k = 0; k < tab_.count; ++k)
        if (k != level_ && linesCross(tab_.levels[static_cast<size_t>(k)].lines, box)) return true;
    // Labels already placed, on any level.
    for (int32_t k = 0; k <= level_; ++k)
        for (const TracedLine &l : tab_.levels[static_cast<size_t>(k)].lines)
            for (const LabelBox &b : l.labels)
                if (boxesOverlap(boxOf(b), box)) return true;
    return false;
}

// Walks the line once, trying a label at intervals, and builds the gapped copy on the way. The
// copy is made even when no label fits or labels are off.
bool Annotator::labels() {
    const int32_t start = findLabelStart();
    unroll(start);
    auto copy = std::make_unique<TracedLine>();
    std::vector<LinePoint> &out = copy->points;
    auto put = [&](P p, uint8_t kind) {
        out.push_back({static_cast<int16_t>(p.x), static_cast<int16_t>(p.y), kind});
    };
    // At least 1, because with a spacing of 0 advance would return its own starting place and the
    // walk would not end.
    const double width = t_.labelWidth, spacing = std::max<double>(t_.labelSpacing, 1);
    // The step after a collision: a spacing of 500 retries 50 further on, a spacing of 100 uses
    // the minimum of 20.
    const double retry = std::max(20.0, spacing / 10);
    int32_t copied = -1;  // the last point of q_ copied
    auto copyUpTo = [&](int32_t k) {
        for (; copied < k; ++copied) put(q_[copied + 1], kIsoPointTraced);
    };
    if (t_.labels && width > 0 && last() >= 2) {
        Pos s{0, q_[0]};
        for (;;) {
            // Stretches along the frame carry no labels.
            while (s.seg < last() && segmentOnFrame(s.seg)) s = {s.seg + 1, q_[s.seg + 1]};
            if (s.seg >= last()) break;
            Pos e;
            if (!advance(s, width, &e)) break;
            Box box;
            bool placed = false, ended = false;
            for (;;) {
                // A box outside the frame gives up this place and moves on by the full spacing
                // below; a collision only shifts it by retry.
                if (!buildBox(s.p, e.p, &box)) break;
                if (!collides(s, e, box)) {
                    placed = true;
                    break;
                }
                Pos s2, e2;
                if (!advance(s, retry, &s2) || !advance(s2, width, &e2)) {
                    // Too little line is left for another label, so the outer loop ends as well.
                    ended = true;
                    break;
                }
                s = s2, e = e2;
            }
            if (ended) break;
            if (placed) {
                // Cuts the gap. With s on segment 3 and e on segment 6, points 0 to 3 are copied,
                // then s and e, and copying resumes at point 7; points 4 to 6 vanish under the
                // label.
                copyUpTo(s.seg);
                put(s.p, kIsoPointTraced);
                put(e.p, kIsoPointAfterGap);
                copied = e.seg;
                LabelBox lb;
                for (int k = 0; k < 4; ++k)
                    lb.corner[k] = {static_cast<int16_t>(box.c[k].x), static_cast<int16_t>(box.c[k].y), 0};
                lb.corner[4] = {static_cast<int16_t>(box.minX), static_cast<int16_t>(box.minY), 0};
                lb.corner[5] = {static_cast<int16_t>(box.maxX), static_cast<int16_t>(box.maxY), 0};
                // Stored at once, so that collides can keep the next labels of this line clear of
                // it.
                line_.labels.push_back(lb);
            }
            Pos next;
            // Spacing counts from the end of the label, or of the last place tried, not from its
            // start.
            if (!advance(e, spacing, &next)) break;
            s = next;
        }
    }
    copyUpTo(last());
    line_.labelCount = static_cast<int32_t>(line_.labels.size());
    copy->pointCount = static_cast<int32_t>(out.size());
    copy->labelCount = copied;
    copy->highInside = line_.highInside;
    copy->minX = line_.minX, copy->maxX = line_.maxX, copy->minY = line_.minY, copy->maxY = line_.maxY;
    copy->width = line_.width, copy->height = line_.height;
    // Too few points to draw, so the copy is left empty.
    if (copy->pointCount < 3) {
        copy->points.clear();
        copy->pointCount = 0;
    }
    // Handed over only when complete; a bad_alloc earlier leaves the previous gapped copy in
    // place.
    line_.gapped = std::move(copy);
    return true;
}

// Short strokes across the line toward its inside, at the tick spacing.
bool Annotator::ticks() {
    unroll(0);
    const double L = t_.tickLength, spacing = std::max<double>(t_.tickSpacing, 1);
    if (L <= 0 || last() < 2) return true;
    // The closing point is dropped because pointInPolygon joins the last corner to the first
    // itself.
    std::vector<P> polygon(q_.begin(), q_.end() - 1);
    const double x0 = std::min(t_.frameLeft, t_.frameRight), x1 = std::max(t_.frameLeft, t_.frameRight);
    const double y0 = std::min(t_.frameTop, t_.frameBottom), y1 = std::max(t_.frameTop, t_.frameBottom);
    auto strictlyInside = [&](P p) { return p.x > x0 && p.x < x1 && p.y > y0 && p.y < y1; };
    Pos at{0, q_[0]};
    for (;;) {
        const P a = q_[at.seg], b = q_[at.seg + 1];
        const double dx = b.x - a.x, dy = b.y - a.y;
        double e, f;
        if (dx == 0) f = L, e = 0;
        else {
            // Both offsets from the exact length, so that steep ticks keep it.
            const double r = std::fabs(dy / dx), exact = std::sqrt(L * L / (r * r + 1.0));
            e = std::round(exact);
            f = std::round(r * exact);
        }
        const P pt = at.p;
        // The signs put the tip on the same side of the walking direction for any slope. The
        // polygon test below then drops strokes that point out of the line or run through a narrow
        // part of it.
        const P tip{dy < 0 ? pt.x - f : pt.x + f, dx < 0 ? pt.y + e : pt.y - e};
        if (strictlyInside(pt) && strictlyInside(tip) &&
            pointInPolygon(polygon.data(), static_cast<int32_t>(polygon.size()), tip)) {
            line_.ticks.push_back({static_cast<int16_t>(pt.x), static_cast<int16_t>(pt.y), 0});
            line_.ticks.push_back({static_cast<int16_t>(tip.x), static_cast<int16_t>(tip.y), 0});
        }
        Pos next;
        if (!advance(at, spacing, &next)) break;
        at = next;
    }
    // Counts points, two for each tick: the foot on the line, then the tip.
    line_.tickCount = static_cast<int32_t>(line_.ticks.size());
    return true;
}

}  // namespace

// Mode 0 sets labels, any other mode ticks. Missing arguments, a bad level index or a line of
// three points or fewer count as done and return 1; 0 means memory ran out, with chartOutOfMemory
// set for the callers further up.
int16_t annotateLine(IsoTracer *tracer, IsoLevelTable *table, int32_t levelIndex, TracedLine *line, int16_t mode) {
    if (!tracer || !table || !line || line->pointCount <= 3 || levelIndex < 0 || levelIndex >= table->count) return 1;
    try {
        Annotator a(*tracer, *table, levelIndex, *line);
        if (mode == 0) a.labels();
        else a.ticks();
    } catch (const std::bad_alloc &) {
        chartOutOfMemory = 1;
        return 0;
    }
    return 1;
}
