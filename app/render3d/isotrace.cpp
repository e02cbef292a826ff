// The iso-line tracer: walks the grid cell by cell for one level and closes
// every line that reaches the border along the frame of the grid, so that
// each line outlines a region at or above the level.
#include <climits>
#include <new>

#include "app/plot/plothelp.h"
#include "app/render3d/isolines.h"

namespace {

// The same values name a walking direction and the frame side a line leaves through; down means a
// growing row index. A direction of -1 ends the line.
enum : int16_t { kRight = 0, kDown = 1, kLeft = 2, kUp = 3 };
enum : int16_t { kEmitAdd = 1, kEmitEnd = 2, kEmitLow = 3 };

// The point sink: one trace at a time on the chart thread.
struct Sink {
    IsoLevel *level = nullptr;
    // Points at the last entry of level->lines. It stays valid because emit appends a record only
    // while this is null, so the vector does not grow under an open line.
    TracedLine *line = nullptr;  // open line, or null while a new one is pending
    int16_t minX = 0, maxX = 0, minY = 0, maxY = 0;
};
Sink g_sink;

// Rounds halves away from zero, so mirrored inputs give mirrored results: 7 / 2 gives 4 and -7 / 2
// gives -4.
int64_t roundDiv(int64_t num, int64_t den) {
    if (den < 0) num = -num, den = -den;
    return num >= 0 ? (num + den / 2) / den : -((-num + den / 2) / den);
}
int16_t mulDivRound(int32_t a, int32_t b, int32_t c) {
    return c == 0 ? 0 : static_cast<int16_t>(roundDiv(int64_t{a} * b, c));
}

// Walks one level over the grid of an IsoTracer. Progress lives in that struct and in the visited
// flags of the grid's edges, which keep a cut from being used twice and so bring each walk to an
// end. Nothing here clears the flags, so they have to be clear at the start.
class Tracer {
public:
    Tracer(IsoTracer *t) : t_(*t), g_(*t->grid) {}
    int16_t traceLevel();

private:
    IsoTracer &t_;
    IsoGrid &g_;

    // A void node lies below every level.
    int32_t val(int32_t r, int32_t c) const {
        const GridNode &n = g_.at(r, c);
        return n.isVoid ? INT32_MIN : n.value;
    }
    bool high(int32_t r, int32_t c) const { return val(r, c) >= t_.level; }
    bool cellHasVoid(int32_t r, int32_t c) const {
        return g_.at(r, c).isVoid || g_.at(r, c + 1).isVoid || g_.at(r + 1, c).isVoid || g_.at(r + 1, c + 1).isVoid;
    }
    // Row 0 holds the x position of each column, and column 0 the y position of each row.
    int16_t xOf(int32_t c) const { return g_.at(0, c).value; }
    int16_t yOf(int32_t r) const { return g_.at(r, 0).value; }

    // A node exactly at the level counts as high: with level 10 an edge from 8 to 10 is cut, an
    // edge from 10 to 12 is not.
    bool spans(int32_t r1, int32_t c1, int32_t r2, int32_t c2) const {
        const int32_t a = val(r1, c1), b = val(r2, c2);
        if (a == b) return false;
        const int32_t lo = a < b ? a : b, hi = a < b ? b : a;
        return lo < t_.level && t_.level <= hi;
    }
    bool rowEdgeSpans(int32_t r, int32_t c) const { return spans(r, c, r, c + 1); }
    bool columnEdgeSpans(int32_t r, int32_t c) const { return spans(r, c, r + 1, c); }

    bool edgeCutPoint(int32_t r1, int32_t c1, int32_t r2, int32_t c2, int16_t *x, int16_t *y) const;
    bool takeCut(int32_t r1, int32_t c1, int32_t r2, int32_t c2, uint8_t &visited, bool onFrame);
    bool takeRowEdgeCut(int32_t r, int32_t c) {
        return takeCut(r, c, r, c + 1, g_.at(r, c).rowVisited, r == t_.firstRow || r == t_.lastRow);
    }
    bool takeColumnEdgeCut(int32_t r, int32_t c) {
        return takeCut(r, c, r + 1, c, g_.at(r, c).columnVisited, c == t_.firstColumn || c == t_.lastColumn);
    }

    int16_t findCuts(int32_t r, int32_t c);
    bool exitCell(int32_t r, int32_t c);
    bool tryRow(int32_t r, int32_t c, int16_t dir) {
        if (!takeRowEdgeCut(r, c)) return false;
        t_.direction = dir;
        return true;
    }
    bool tryColumn(int32_t r, int32_t c, int16_t dir) {
        if (!takeColumnEdgeCut(r, c)) return false;
        t_.direction = dir;
        return true;
    }

    bool goclock(int16_t side, int32_t &r, int32_t &c);
    bool walkFrame(int16_t firstSide, int32_t &r, int32_t &c);
    bool walkRightSide(int32_t &r, int32_t &c);
    bool walkTopRow(int32_t &r, int32_t &c);
    bool walkLeftSide(int32_t &r, int32_t &c);
    bool walkBottomRow(int32_t &r, int32_t &c);
    void addFrameCorner(int32_t r, int32_t c);
    void repeatCurrentPoint() {
        if (t_.repeatAtFrame == 1) emit(t_.curX, t_.curY, kEmitAdd, kIsoPointTraced);
    }
    void emitCurrent(uint8_t kind = kIsoPointTraced) { emit(t_.curX, t_.curY, kEmitAdd, kind); }
    void emit(int16_t x, int16_t y, int16_t mode, uint8_t kind);
    void reset() {
        t_.direction = -1;
        t_.cutCount = 0;
        t_.orientation = 0;
    }
    void closeTracedLine(uint8_t kind) {
        if (t_.cutCount > 0) emit(t_.firstX, t_.firstY, kEmitAdd, kind);
    }
    bool startFromFrame(bool startsInside, bool taken, int16_t inward, int16_t outward);
    // Kind of the cell walked last, kept for the closing point, whose segment lies in the cell
    // where no exit was left.
    uint8_t lastCellKind_ = kIsoPointTraced;
};

// Interpolates along the edge: with level 10 and ends of 8 and 12 at x 100 and 200, h is 2 * 100 /
// 4 = 50 and the cut lies at x 150. Void ends have to be sorted out before that, since differences
// with INT32_MIN could overflow.
bool Tracer::edgeCutPoint(int32_t r1, int32_t c1, int32_t r2, int32_t c2, int16_t *x, int16_t *y) const {
    const int32_t z1 = val(r1, c1), z2 = val(r2, c2), L = t_.level;
    const int32_t lo = z1 < z2 ? z1 : z2, hi = z1 < z2 ? z2 : z1;
    if (!(lo < L && L <= hi)) return false;
    const int16_t x1 = xOf(c1), y1 = yOf(r1), x2 = xOf(c2), y2 = yOf(r2);
    // Beside a void node the line runs through its valued neighbour.
    if (z1 == L || z2 == INT32_MIN) {
        *x = x1, *y = y1;
    } else if (z2 == L || z1 == INT32_MIN) {
        *x = x2, *y = y2;
    } else if (x1 == x2) {
        *x = x1;
        *y = static_cast<int16_t>(y1 + mulDivRound(y2 - y1, L - z1, z2 - z1));
    } else {
        const int16_t h = mulDivRound(L - z1, x2 - x1, z2 - z1);
        *x = static_cast<int16_t>(x1 + h);
        *y = y1 != y2 ? static_cast<int16_t>(y1 + mulDivRound(y2 - y1, h, x2 - x1)) : y1;
    }
    return true;
}

// Claims the edge for the current line and makes its cut the current point; emitting it is left to
// the caller. An edge with differing ends is marked visited even when the level does not cut it,
// while equal ends return unmarked.
bool Tracer::takeCut(int32_t r1, int32_t c1, int32_t r2, int32_t c2, uint8_t &visited, bool onFrame) {
    if (visited) return false;
    if (val(r1, c1) == val(r2, c2)) return false;
    int16_t x, y;
    const bool cut = edgeCutPoint(r1, c1, r2, c2, &x, &y);
    if (cut) {
        if (t_.cutCount > 0) t_.prevX = t_.curX, t_.prevY = t_.curY;
        t_.curX = x, t_.curY = y;
        // This point goes out in addition to the one the caller emits for the same cut.
        if (t_.repeatAtFrame && onFrame) repeatCurrentPoint();
        if (t_.cutCount++ == 0) {
            t_.firstX = x, t_.firstY = y;
            // Settled by the first cut alone: 1 when the edge's left or upper node is high.
            // goclock overrides it for lines that run along the frame.
            t_.orientation = high(r1, c1) ? 1 : 0;
        }
    }
    visited = 1;
    return cut;
}

// Leaves the cell (r, c) just entered moving in the tracer's direction; in a
// saddle cell the two high corners are joined through the cell.
bool Tracer::exitCell(int32_t r, int32_t c) {
    // The edge just crossed has a low end, so at most one of the two flags holds. Example: moving
    // right with the top right and bottom left corners high, the top left must be low, and the
    // line turns up around it. With three corners high the same choice is the only exit there is.
    const bool anti = high(r, c + 1) && high(r + 1, c);
    const bool mainDiag = high(r, c) && high(r + 1, c + 1);
    switch (t_.direction) {
        case kRight:
            if (anti) return tryRow(r, c, kUp);
            if (mainDiag) return tryRow(r + 1, c, kDown);
            return tryColumn(r, c + 1, kRight) || tryRow(r, c, kUp) || tryRow(r + 1, c, kDown);
        case kDown:
            if (anti) return tryColumn(r, c, kLeft);
            if (mainDiag) return tryColumn(r, c + 1, kRight);
            return tryRow(r + 1, c, kDown) || tryColumn(r, c, kLeft) || tryColumn(r, c + 1, kRight);
        case kLeft:
            if (anti) return tryRow(r + 1, c, kDown);
            if (mainDiag) return tryRow(r, c, kUp);
            return tryColumn(r, c, kLeft) || tryRow(r + 1, c, kDown) || tryRow(r, c, kUp);
        case kUp:
            if (anti) return tryColumn(r, c + 1, kRight);
            if (mainDiag) return tryColumn(r, c, kLeft);
            return tryRow(r, c, kUp) || tryColumn(r, c + 1, kRight) || tryColumn(r, c, kLeft);
        default: return false;
    }
}

// Returns 0 only when memory runs out. A loop ends on coming back to its first cell, where the cut
// edges are already visited and exitCell finds nothing to take.
int16_t Tracer::findCuts(int32_t r, int32_t c) {
    for (;;) {
        if (chartOutOfMemory) return 0;
        bool next = false;
        switch (t_.direction) {
            case kRight:
                if (c + 1 >= t_.lastColumn) next = goclock(kRight, r, c);
                else ++c;
                break;
            case kDown:
                if (r + 1 >= t_.lastRow) next = goclock(kDown, r, c);
                else ++r;
                break;
            case kLeft:
                if (c - 1 < t_.firstColumn) next = goclock(kLeft, r, c);
                else --c;
                break;
            case kUp:
                if (r - 1 < t_.firstRow) next = goclock(kUp, r, c);
                else --r;
                break;
            default: return 1;  // no direction: the line ends
        }
        if (t_.direction < 0) return 1;
        // goclock has left r and c one step outside the cell to enter, so the next round gets in
        // by an ordinary move.
        if (next) continue;
        if (r < t_.firstRow || r >= t_.lastRow || c < t_.firstColumn || c >= t_.lastColumn) return 1;
        // The segment to the exit lies in this cell; beside a void node the
        // outline of a line chart is left open there.
        const uint8_t kind = !t_.areaMode && cellHasVoid(r, c) ? kIsoPointAfterGap : kIsoPointTraced;
        lastCellKind_ = kind;
        if (!exitCell(r, c)) return 1;
        emitCurrent(kind);
    }
}

// Takes over when a line leaves through a side. The walk must set off toward the high end of the
// cut edge: up the right side that is node r, down the left side node r + 1, so there node r has
// to be low. As the edge is cut, testing one end is enough.
bool Tracer::goclock(int16_t side, int32_t &r, int32_t &c) {
    bool consistent = false;
    lastCellKind_ = kIsoPointTraced;
    switch (side) {
        case kRight: c = t_.lastColumn; consistent = high(r, t_.lastColumn); break;
        case kDown: r = t_.lastRow; consistent = !high(t_.lastRow, c); break;
        case kLeft: c = t_.firstColumn; consistent = !high(r, t_.firstColumn); break;
        case kUp: r = t_.firstRow; consistent = high(t_.firstRow, c); break;
        default: break;
    }
    repeatCurrentPoint();
    // A walk that would run along the low side ends the line.
    if (!consistent) {
        t_.direction = -1;
        return false;
    }
    t_.orientation = 1;
    if (!walkFrame(side, r, c)) {
        t_.direction = -1;
        return false;
    }
    return true;
}

// Right side upward, top row leftward, left side downward, bottom row
// rightward, starting with the side the line left through, five sides in all.
bool Tracer::walkFrame(int16_t firstSide, int32_t &r, int32_t &c) {
    static const int16_t order[4] = {kRight, kUp, kLeft, kDown};
    int k = 0;
    while (order[k] != firstSide) ++k;
    // The fifth step searches the part of the first side behind the exit: a line that left the
    // right side at row 5 looks upward from row 5 first and, after the other three sides, upward
    // from the bottom.
    for (int i = 0; i < 5; ++i) {
        if (chartOutOfMemory) return false;
        bool found = false;
        switch (order[(k + i) % 4]) {
            case kRight: found = walkRightSide(r, c); break;
            case kUp: found = walkTopRow(r, c); break;
            case kLeft: found = walkLeftSide(r, c); break;
            case kDown: found = walkBottomRow(r, c); break;
            default: break;
        }
        if (found) return true;
    }
    return false;
}

// On success c stays at the last column, one step right of the cell to enter. On failure the
// corner joins the line and c is set to the last row edge, where walkTopRow begins its search.
bool Tracer::walkRightSide(int32_t &r, int32_t &c) {
    c = t_.lastColumn;
    for (int32_t i = r; i >= t_.firstRow; --i)
        if (takeColumnEdgeCut(i, t_.lastColumn)) {
            emitCurrent();
            t_.direction = kLeft;
            r = i;
            return true;
        }
    c = t_.lastColumn - 1;
    addFrameCorner(t_.firstRow, t_.lastColumn);
    return false;
}

bool Tracer::walkTopRow(int32_t &r, int32_t &c) {
    r = t_.firstRow;
    for (int32_t i = c; i >= t_.firstColumn; --i)
        if (takeRowEdgeCut(t_.firstRow, i)) {
            emitCurrent();
            r = t_.firstRow - 1;
            t_.direction = kDown;
            c = i;
            return true;
        }
    c = t_.firstColumn;
    addFrameCorner(t_.firstRow, t_.firstColumn);
    return false;
}

bool Tracer::walkLeftSide(int32_t &r, int32_t &c) {
    c = t_.firstColumn;
    for (int32_t i = r; i <= t_.lastRow - 1; ++i)
        if (takeColumnEdgeCut(i, t_.firstColumn)) {
            emitCurrent();
            c = t_.firstColumn - 1;
            t_.direction = kRight;
            r = i;
            return true;
        }
    r = t_.lastRow - 1;
    addFrameCorner(t_.lastRow, t_.firstColumn);
    return false;
}

bool Tracer::walkBottomRow(int32_t &r, int32_t &c) {
    r = t_.lastRow;
    for (int32_t i = c; i <= t_.lastColumn - 1; ++i)
        if (takeRowEdgeCut(t_.lastRow, i)) {
            emitCurrent();
            t_.direction = kUp;
            c = i;
            return true;
        }
    c = t_.lastColumn - 1;
    r = t_.lastRow - 1;
    addFrameCorner(t_.lastRow, t_.lastColumn);
    return false;
}

// A corner is no cut: cutCount and the first point stay as they are, so a line is not closed back
// to a corner.
void Tracer::addFrameCorner(int32_t r, int32_t c) {
    if (t_.cutCount > 1) t_.prevX = t_.curX, t_.prevY = t_.curY;
    t_.curX = xOf(c);
    t_.curY = yOf(r);
    emitCurrent();
    repeatCurrentPoint();
}

// Opens a record only at the first point, so an end without points leaves nothing behind and
// endLine can send one after every attempt. Running out of memory just sets chartOutOfMemory,
// which the walking loops test in order to stop.
void Tracer::emit(int16_t x, int16_t y, int16_t mode, uint8_t kind) {
    Sink &s = g_sink;
    if (mode == kEmitAdd) {
        try {
            if (!s.line) {
                s.level->lines.emplace_back();
                s.line = &s.level->lines.back();
                s.minX = s.minY = kPlotLimit;
                s.maxX = s.maxY = -kPlotLimit;
            }
            s.line->points.push_back(LinePoint{x, y, kind});
        } catch (const std::bad_alloc &) {
            chartOutOfMemory = 1;
            return;
        }
        if (x < s.minX) s.minX = x;
        if (x > s.maxX) s.maxX = x;
        if (y < s.minY) s.minY = y;
        if (y > s.maxY) s.maxY = y;
        return;
    }
    if (!s.line) return;
    if (mode == kEmitLow) {
        s.line->highInside = 0;
        return;
    }
    TracedLine &l = *s.line;
    l.minX = s.minX, l.maxX = s.maxX, l.minY = s.minY, l.maxY = s.maxY;
    l.pointCount = static_cast<int32_t>(l.points.size());
    const int32_t w = int32_t{s.maxX} - s.minX, h = int32_t{s.maxY} - s.minY;
    if (l.pointCount < 3 || w < 3 || h < 3) {
        // Too small to see: the record stays, without points.
        l.pointCount = 0;
        std::vector<LinePoint>().swap(l.points);
        l.width = l.height = -1;
    } else {
        l.width = static_cast<int16_t>(w);
        l.height = static_cast<int16_t>(h);
    }
    s.line = nullptr;
}

// A line heading inward starts without its frame cut. That edge stays unvisited, so the walk along
// the frame can find it at the end and close the line. Otherwise the cut just taken is the first
// point and the line sets off along the frame.
bool Tracer::startFromFrame(bool startsInside, bool taken, int16_t inward, int16_t outward) {
    if (startsInside) {
        t_.direction = inward;
        return true;
    }
    if (!taken) return false;
    emitCurrent();
    t_.direction = outward;
    return true;
}

// Lines touching the frame are traced first, from its four sides, so that the interior scan is
// left with closed loops; run earlier, it would pick up a border line somewhere in its middle.
int16_t Tracer::traceLevel() {
    const int32_t fr = t_.firstRow, lr = t_.lastRow, fc = t_.firstColumn, lc = t_.lastColumn;
    // Runs the walk and finishes the record. The low mark and the closing point must come before
    // the end, which drops the open record.
    auto endLine = [&](bool started, int32_t r, int32_t c) -> bool {
        lastCellKind_ = kIsoPointTraced;
        if (started) {
            if (!findCuts(r, c)) return false;
            if (t_.orientation == 0) emit(0, 0, kEmitLow, 0);
            closeTracedLine(lastCellKind_);
        }
        emit(0, 0, kEmitEnd, 0);
        return chartOutOfMemory == 0;
    };
    // With the whole border high no line reaches it, and the outer region would have no outline,
    // so the frame itself is emitted as one. The first corner is repeated by hand because
    // closeTracedLine does nothing without a cut.
    if (t_.areaMode) {
        bool all = true;
        for (int32_t c = fc; all && c <= lc; ++c) all = high(fr, c) && high(lr, c);
        for (int32_t r = fr; all && r <= lr; ++r) all = high(r, fc) && high(r, lc);
        if (all) {
            reset();
            addFrameCorner(fr, lc);
            addFrameCorner(fr, fc);
            addFrameCorner(lr, fc);
            addFrameCorner(lr, lc);
            addFrameCorner(fr, lc);
            emit(0, 0, kEmitEnd, 0);
            if (chartOutOfMemory) return 0;
        }
    }
    for (int32_t c = fc; c <= lc - 1; ++c) {
        reset();
        // The top row is walked leftward, so a cut with its high node on the right is one where a
        // walk arrives and turns down. With the high node on the left, the line leaves along the
        // frame instead. The short circuit in the next statement keeps the edge unvisited in the
        // first case.
        const bool inside = !g_.at(fr, c).rowVisited && rowEdgeSpans(fr, c) && high(fr, c + 1);
        const bool started = startFromFrame(inside, !inside && takeRowEdgeCut(fr, c), kDown, kUp);
        if (!endLine(started, fr - 1, c)) return 0;
    }
    for (int32_t r = fr; r <= lr - 1; ++r) {
        reset();
        const bool inside = !g_.at(r, fc).columnVisited && columnEdgeSpans(r, fc) && high(r, fc);
        const bool started = startFromFrame(inside, !inside && takeColumnEdgeCut(r, fc), kRight, kLeft);
        // An inward start stands one column outside so that its first move enters column fc; an
        // outward one has to trip the border test in findCuts.
        if (!endLine(started, r, inside ? fc - 1 : fc)) return 0;
    }
    for (int32_t r = fr; r <= lr - 1; ++r) {
        reset();
        const bool inside = !g_.at(r, lc).columnVisited && columnEdgeSpans(r, lc) && high(r + 1, lc);
        const bool started = startFromFrame(inside, !inside && takeColumnEdgeCut(r, lc), kLeft, kRight);
        if (!endLine(started, r, lc)) return 0;
    }
    for (int32_t c = fc; c <= lc - 1; ++c) {
        reset();
        const bool inside = !g_.at(lr, c).rowVisited && rowEdgeSpans(lr, c) && high(lr, c);
        const bool started = startFromFrame(inside, !inside && takeRowEdgeCut(lr, c), kUp, kDown);
        if (!endLine(started, lr, c)) return 0;
    }
    const int32_t L = t_.level;
    // A closed loop surrounds at least one node and so crosses a row edge, which makes scanning
    // row edges enough. Coming from the last column, the first edge met has node c inside the
    // loop, and the orientation then tells whether the inside is high.
    for (int32_t r = lr - 1; r >= fr; --r) {
        const GridNode *row = &g_.at(r, 0);
        for (int32_t c = lc - 1; c >= fc; --c) {
            // Most edges lie wholly above or below the level.
            const GridNode &a = row[c], &b = row[c + 1];
            if (a.rowVisited || (!a.isVoid && !b.isVoid && (a.value >= L) == (b.value >= L))) continue;
            reset();
            if (!takeRowEdgeCut(r, c)) continue;
            emitCurrent();
            t_.direction = kUp;
            if (!endLine(true, r, c)) return 0;
        }
    }
    return 1;
}

}  // namespace

// levelIndex only selects the record that receives the lines; the level traced is tracer->level,
// so the caller has to keep the two in step. If chartOutOfMemory is already set on entry, the call
// fails.
int16_t traceIsoLevel(IsoTracer *tracer, IsoLevelTable *table, int32_t levelIndex) {
    if (!tracer || !tracer->grid || !table || levelIndex < 0 || levelIndex >= table->count) return 0;
    g_sink = Sink{};
    g_sink.level = &table->levels[static_cast<size_t>(levelIndex)];
    Tracer t(tracer);
    const int16_t ok = t.traceLevel();
    g_sink = Sink{};
    return ok && !chartOutOfMemory ? 1 : 0;
}
