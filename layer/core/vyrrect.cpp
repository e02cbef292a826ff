/*
 * Converts between rectangles given by origin and size and boxes given by two inclusive corners,
 * and forms unions, intersections and differences. The set operations work with exclusive right
 * and bottom edges, x + w and y + h, in a type wider than the fields, and narrow the result when
 * storing it. The intersections write their output even when nothing is shared and tell emptiness
 * by their return value. The wide difference builds on the wide intersection.
 */
#include "layer/core/vyrrect.h"

#include <algorithm>
#include <cstring>

#include "layer/core/vyrarray.h"

void vyrRectSet(int16_t x, int16_t y, int16_t w, int16_t h, VyrRect *out) {
    if (out) *out = {x, y, w, h};
}

// The far corner is inclusive: x = 10 and w = 5 give x2 = 14. A width of 0 gives x2 = x - 1, which
// vyrBoxToRect turns back into 0.
void vyrRectToBox(const VyrRect *rect, VyrBox *out) {
    *out = {rect->x, rect->y, static_cast<int16_t>(rect->x + rect->w - 1),
            static_cast<int16_t>(rect->y + rect->h - 1)};
}

void vyrBoxToRect(const VyrBox *box, VyrRect *out) {
    *out = {box->x1, box->y1, static_cast<int16_t>(box->x2 - box->x1 + 1),
            static_cast<int16_t>(box->y2 - box->y1 + 1)};
}

void vyrBoxSet(int16_t x, int16_t y, int16_t w, int16_t h, VyrBox *out) {
    const VyrRect rect{x, y, w, h};
    vyrRectToBox(&rect, out);
}

// The fifth point repeats the first, so drawing the points as a polyline closes the outline.
void vyrRectToPolygon(const VyrRect *rect, VyrPoint points[5]) {
    const auto right = static_cast<int16_t>(rect->x + rect->w - 1);
    const auto bottom = static_cast<int16_t>(rect->y + rect->h - 1);
    points[0] = {rect->x, rect->y};
    points[1] = {right, rect->y};
    points[2] = {right, bottom};
    points[3] = {rect->x, bottom};
    points[4] = {rect->x, rect->y};
}

// Right and bottom edges are exclusive: with x = 10 and w = 5, 14 is inside and 15 is not. An
// empty rectangle contains no point.
int vyrRectHasPoint(int16_t px, int16_t py, const VyrRect *rect) {
    return rect->x <= px && px < rect->x + rect->w && rect->y <= py && py < rect->y + rect->h;
}

void vyrRectUnion(VyrRect *a, const VyrRect *b) {
    if (a->w <= 0 || a->h <= 0) {
        *a = *b;
        return;
    }
    // The sums are formed in int, so x + w cannot wrap at 16 bits before the comparison.
    const int left = std::min(a->x, b->x);
    const int top = std::min(a->y, b->y);
    const int right = std::max(a->x + a->w, b->x + b->w);
    const int bottom = std::max(a->y + a->h, b->y + b->h);
    *a = {static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right - left),
          static_cast<int16_t>(bottom - top)};
}

// For disjoint input b is still overwritten, with a size of 0 or less: spans 0 to 10 and 20 to 25
// leave x = 20 and w = -10. Callers must go by the result before using b.
int vyrRectIntersect(const VyrRect *a, VyrRect *b) {
    const int left = std::max(a->x, b->x);
    const int top = std::max(a->y, b->y);
    const int right = std::min(a->x + a->w, b->x + b->w);
    const int bottom = std::min(a->y + a->h, b->y + b->h);
    *b = {static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right - left),
          static_cast<int16_t>(bottom - top)};
    return right > left && bottom > top;
}

// Each field is cut to 16 bits, so the values must already fit.
void vyrRectFromRectl(VyrRect *out, const VyrRectl *in) {
    *out = {static_cast<int16_t>(in->x), static_cast<int16_t>(in->y), static_cast<int16_t>(in->w),
            static_cast<int16_t>(in->h)};
}

void vyrRectToRectl(VyrRectl *out, const VyrRect *in) { *out = {in->x, in->y, in->w, in->h}; }

namespace {

// Edges in 64 bits, so that x + w never overflows.
struct Edges {
    int64_t left, top, right, bottom;
};

// The origin is widened before the addition; widening the sum would come too late.
Edges edgesOf(const VyrRectl &r) { return {r.x, r.y, int64_t{r.x} + r.w, int64_t{r.y} + r.h}; }

VyrRectl rectOf(int64_t left, int64_t top, int64_t right, int64_t bottom) {
    return {static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right - left),
            static_cast<int32_t>(bottom - top)};
}

}  // namespace

// Unlike vyrRectUnion, this gives an empty rectangle no special treatment: its origin still
// stretches the result.
void vyrRectlUnion(VyrRectl *out, const VyrRectl *a, const VyrRectl *b) {
    const Edges ea = edgesOf(*a), eb = edgesOf(*b);
    *out = rectOf(std::min(ea.left, eb.left), std::min(ea.top, eb.top), std::max(ea.right, eb.right),
                  std::max(ea.bottom, eb.bottom));
}

// Both inputs are reduced to edges before out is written, so out may be a or b.
int vyrRectlIntersect(VyrRectl *out, const VyrRectl *a, const VyrRectl *b) {
    const Edges ea = edgesOf(*a), eb = edgesOf(*b);
    const int64_t left = std::max(ea.left, eb.left), top = std::max(ea.top, eb.top);
    const int64_t right = std::min(ea.right, eb.right), bottom = std::min(ea.bottom, eb.bottom);
    *out = rectOf(left, top, right, bottom);
    return right > left && bottom > top;
}

// Cuts what belongs to exactly one rectangle into a strip above the common rows, one below, one
// left and one right. For 10 by 10 squares at (0,0) and (5,5) these are 10 by 5 above, 10 by 5
// below, and 5 by 5 on either side: area 150, which is 200 less twice the shared 25.
void vyrRectlDifference(VyrRectlDiff *out, const VyrRectl *a, const VyrRectl *b) {
    const VyrRectl ra = *a, rb = *b;  // out may share storage with a or b
    VyrRectl common;
    // Without a common area both inputs are returned as they are, including an empty one.
    if (!vyrRectlIntersect(&common, &ra, &rb)) {
        out->count = 2;
        out->rects[0] = ra;
        out->rects[1] = rb;
        return;
    }
    const Edges ea = edgesOf(ra), eb = edgesOf(rb);
    out->count = 0;
    // Strips without area are dropped, so two equal rectangles give a count of 0. There are four
    // calls, which is what the array holds.
    auto add = [out](int64_t left, int64_t top, int64_t right, int64_t bottom) {
        if (right > left && bottom > top) out->rects[out->count++] = rectOf(left, top, right, bottom);
    };
    // On equal tops either choice will do, since the strip then has no height.
    const Edges &higher = ea.top <= eb.top ? ea : eb;
    const Edges &lowerTop = ea.top <= eb.top ? eb : ea;
    add(higher.left, higher.top, higher.right, lowerTop.top);
    const Edges &deeper = ea.bottom >= eb.bottom ? ea : eb;
    const Edges &shallower = ea.bottom >= eb.bottom ? eb : ea;
    add(deeper.left, shallower.bottom, deeper.right, deeper.bottom);
    // The side strips cover just the rows both rectangles share, so they do not overlap the strips
    // above and below.
    const int64_t rowsTop = std::max(ea.top, eb.top), rowsBottom = std::min(ea.bottom, eb.bottom);
    const Edges &lefter = ea.left <= eb.left ? ea : eb;
    const Edges &righterLeft = ea.left <= eb.left ? eb : ea;
    add(lefter.left, rowsTop, righterLeft.left, rowsBottom);
    const Edges &righter = ea.right >= eb.right ? ea : eb;
    const Edges &lefterRight = ea.right >= eb.right ? eb : ea;
    add(lefterRight.right, rowsTop, righter.right, rowsBottom);
}
