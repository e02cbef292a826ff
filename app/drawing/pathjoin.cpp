/*
 * Edits the selected shapes as arrays of points and flags, then writes the arrays back into
 * records of the drawing. Join and Combine take the same course: count the candidates, convert
 * those that are not point objects yet, read them into PathPoints, put the merged arrays into one
 * surviving record with becomePoints, and only then delete the other sources. Split works the
 * other way, creating an object for each later sub-path before the original is cut down to its
 * first. Objects are mostly held by list index and looked up again, because making or resizing
 * records can leave a pointer stale. Each command gathers the area to repaint in a box that finish
 * uses.
 */
#include "app/drawing/pathjoin.h"

#include <algorithm>
#include <new>

#include "app/drawing/drawdoc.h"
#include "app/drawing/graphic.h"
#include "app/drawing/groups.h"
#include "app/drawing/objcreate.h"
#include "app/drawing/objgeom.h"
#include "app/drawing/selection.h"
#include "app/drawing/transform.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrmouse.h"
#include "layer/graphics/vyrgeom.h"
#include "resources/zelk_ids.h"

namespace {

// A point takes two coordinates, and the coordinate count has to fit the record's 16-bit value1.
constexpr int32_t kMaxPoints = kObjMaxCoords / 2;

bool isPointPath(const GraphicObject *o) { return o && (o->type == kObjPolyline || o->type == kObjPath); }

// Members of a group have a nonzero groupId and are passed over, so a group is not taken apart by
// joining or splitting what is inside it.
bool topLevelSelected(const GraphicObject *o) { return o && o->groupId == 0 && isObjectSelected(o); }

// Polylines and paths qualify as they are; any other shape needs a class with a toPath entry.
bool canBecomePath(const GraphicObject *o) {
    const GraphicClass *c = classOf(o);
    return isPointPath(o) || (c && c->toPath);
}

// The selected top-level objects that are paths or can become one.
int32_t pathCandidates(DrawingDoc *doc) {
    int32_t k = 0;
    // List indexes run from 1 to n inclusive, and a slot may yield null, which topLevelSelected
    // turns down.
    for (int32_t i = 1, n = objListCount(doc->objects, 0); i <= n; ++i) {
        const GraphicObject *o = liveObjectAt(doc->objects, i);
        if (topLevelSelected(o) && canBecomePath(o)) ++k;
    }
    return k;
}

// Join and Combine need two shapes that are paths or can become one.
bool twoPathsOrSay(DrawingDoc *doc) {
    if (pathCandidates(doc) >= 2) return true;
    vyrAlert(kAlertNothingToJoin, 0);
    return false;
}

// Every selected top-level shape that is not a path yet becomes one; changed
// is set once one has. False when memory ran out (said).
bool convertSelected(DrawingDoc *doc, bool *changed) {
    for (int32_t i = 1, n = objListCount(doc->objects, 0); i <= n; ++i) {
        GraphicObject *o = liveObjectAt(doc->objects, i);
        if (!topLevelSelected(o) || isPointPath(o) || !canBecomePath(o)) continue;
        if (!callConvertToPath(doc, &o)) {
            vyrAlertBeep(kAlertNoMemory);
            // Shapes converted before the failure stay converted, which is why the caller gets
            // changed as well as the result.
            return false;
        }
        *changed = true;
    }
    return true;
}

void addVisible(VyrRect *box, const GraphicObject *o) {
    VyrRect r;
    objectVisibleBounds(o, &r);
    vyrRectUnion(box, &r);
}

void tooManyPoints() { vyrAlert(kAlertObjectTooLarge, 1, static_cast<int>(kMaxPoints)); }

// Only a drawing that changed counts as modified.
void finish(DrawingDoc *doc, const VyrRect &box, bool changed) {
    if (!changed) return;
    doc->modified = 1;
    refreshSelectedGroupBounds(doc->objects);
    invalidateObjectRect(doc, &box);
}

}  // namespace

// Freehand lines are accepted here although isPointPath refuses them. The contents of out count
// only after true: when memory runs out, points may already be filled while flags are not.
bool readPathPoints(const GraphicObject *o, PathPoints *out) {
    if (!o || !out || (o->type != kObjFreehand && !isPointPath(o))) return false;
    // value1 counts coordinates, so 10 means 5 points.
    const int32_t n = o->value1 / 2;
    if (n < 1) return false;
    try {
        out->points.resize(static_cast<size_t>(n));
        expandPoints(o, out->points.data());
        out->flags.assign(static_cast<size_t>(n), 0);
        // Only a kObjPath record has flags to copy; the others keep the zeros, which read as one
        // sub-path of straight segments.
        if (o->type == kObjPath) std::copy_n(pathFlags(o), n, out->flags.begin());
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

void reversePathPoints(PathPoints *path) {
    if (!path) return;
    auto &f = path->flags;
    const auto n = static_cast<int32_t>(f.size());
    // A curve's mark goes to the segment's other end, a sub-path's mark to
    // the end of the sub-path before it.
    for (int32_t i = n - 1; i >= 0; --i)
        if ((f[i] & kVyrPathBezier) && i < n - 3) {
            // Going down from the end matters. With 7 points and curves marked at 0 and 3, the
            // mark at 3 moves to 6 and then the one at 0 to 3; after the reversal they stand at 3
            // and 0. Going up, the mark from 0 would merge with the one at 3 and a curve would be
            // lost.
            f[i] = static_cast<uint8_t>(f[i] & ~kVyrPathBezier);
            f[i + 3] = static_cast<uint8_t>(f[i + 3] | kVyrPathBezier);
        }
    for (int32_t i = 1; i < n; ++i)
        if (f[i] & kVyrPathMove) {
            // Going up means a mark that has moved is not met again. With 5 points and a sub-path
            // starting at 3, the mark moves to 2 and stays at 2 after the reversal, behind the two
            // points that now come first.
            f[i] = static_cast<uint8_t>(f[i] & ~kVyrPathMove);
            f[i - 1] = static_cast<uint8_t>(f[i - 1] | kVyrPathMove);
        }
    std::reverse(f.begin(), f.end());
    std::reverse(path->points.begin(), path->points.end());
}

int16_t nearestEnds(const PathPoints &a, const PathPoints &b) {
    // Both paths need at least one point, which readPathPoints ensures when it returns true.
    const VyrPoint a0 = a.points.front(), a1 = a.points.back(), b0 = b.points.front(), b1 = b.points.back();
    const int32_t d[4] = {vyrIDistance(a0.x, a0.y, b0.x, b0.y), vyrIDistance(a0.x, a0.y, b1.x, b1.y),
                          vyrIDistance(a1.x, a1.y, b0.x, b0.y), vyrIDistance(a1.x, a1.y, b1.x, b1.y)};
    // On a tie, start-end beats start-start, and an end-end distance must be strictly smaller to
    // win. Distances 5, 5, 3, 3 give 1, then 2, and stay at 2, so neither path needs reversing.
    int16_t r = d[1] <= d[0] ? 1 : 0;
    if (d[2] < d[r]) r = 2;
    if (d[3] < d[r]) r = 3;
    return r;
}

// Colour indexes and bounds are not touched; splitSelection copies the indexes itself and updates
// the bounds afterwards.
void copyDrawingAttributes(const GraphicObject *from, GraphicObject *to) {
    if (!from || !to) return;
    setObjFillKind(to, objFillKind(from));
    to->fillPattern = from->fillPattern;
    to->fillRgb = from->fillRgb;
    to->fillRgb2 = from->fillRgb2;
    setObjGradientFlag(to, objGradientFlag(from));
    to->lineRgb = from->lineRgb;
    setObjLineType(to, objLineType(from));
    to->lineWidth = from->lineWidth;
    setObjStartKind(to, objStartKind(from));
    setObjEndKind(to, objEndKind(from));
    setObjOutlineMode(to, objOutlineMode(from));
    setObjMixMode(to, objMixMode(from));
}

void joinSelection(DrawingDoc *doc) {
    // Any other number of selected objects returns without an alert.
    if (!doc || !doc->objects || doc->selectionCount != 2) return;
    if (!twoPathsOrSay(doc)) return;
    VyrRect box{0, 0, 0, 0};
    bool changed = false;
    {
        const VyrWaitPointer wait;
        if (!convertSelected(doc, &changed)) return finish(doc, box, changed);
        // Zero means not found, since list indexes start at 1; the search ends as soon as second
        // is set.
        int32_t first = 0, second = 0;
        for (int32_t i = 1, n = objListCount(doc->objects, 0); i <= n && !second; ++i) {
            GraphicObject *o = liveObjectAt(doc->objects, i);
            if (!topLevelSelected(o) || !isPointPath(o)) continue;
            addVisible(&box, o);
            (first ? second : first) = i;
        }
        PathPoints a, b;
        if (!second) {
            // Converted by another slot into something else: nothing to join.
        } else if (!readPathPoints(liveObjectAt(doc->objects, first), &a) || !readPathPoints(liveObjectAt(doc->objects, second), &b)) {
            vyrAlertBeep(kAlertNoMemory);
        } else if (a.points.size() + b.points.size() > static_cast<size_t>(kMaxPoints)) {
            tooManyPoints();
        } else {
            GraphicObject *oa = liveObjectAt(doc->objects, first), *ob = liveObjectAt(doc->objects, second);
            // Two polylines give a polyline; one real path is enough for the result to need flags.
            const uint8_t type = oa->type == kObjPath || ob->type == kObjPath ? kObjPath : kObjPolyline;
            // The aim is that the head's last point meets the tail's first. For 2 (end-start) that
            // already holds, for 1 the roles are swapped, for 0 the first path is reversed and for
            // 3 the second.
            const int16_t ends = nearestEnds(a, b);
            if (ends == 0) reversePathPoints(&a);
            if (ends == 3) reversePathPoints(&b);
            // The path that comes first keeps its record; the other one goes.
            GraphicObject *dest = ends == 1 ? ob : oa, *source = ends == 1 ? oa : ob;
            PathPoints &head = ends == 1 ? b : a, &tail = ends == 1 ? a : b;
            // Without its move mark the tail's first point is linked to the head's last by a
            // segment. Both end points are kept, so 4 and 3 points make 7.
            tail.flags.front() = static_cast<uint8_t>(tail.flags.front() & ~kVyrPathMove);
            bool joined = false;
            try {
                head.points.insert(head.points.end(), tail.points.begin(), tail.points.end());
                head.flags.insert(head.flags.end(), tail.flags.begin(), tail.flags.end());
                joined = becomePoints(doc, &dest, type, head.points.data(), head.flags.data(),
                                      static_cast<int32_t>(head.points.size())) != 0;
            } catch (const std::bad_alloc &) {
                joined = false;
            }
            if (!joined) {
                // Both sources are still there, but shapes converted on the way count as a change
                // through changed.
                vyrAlertBeep(kAlertNoMemory);
            } else {
                // A resize moves only the record resized: the source is where it was.
                deleteObject(doc, source);
                // The deleted source was selected, so the count goes from 2 to 1.
                --doc->selectionCount;
                addVisible(&box, dest);
                changed = true;
            }
        }
    }
    finish(doc, box, changed);
}

// Takes two or more shapes; selected objects that cannot become paths are passed over and stay as
// they are.
void combineSelection(DrawingDoc *doc) {
    if (!doc || !doc->objects) return;
    if (!twoPathsOrSay(doc)) return;
    VyrRect box{0, 0, 0, 0};
    bool changed = false;
    {
        const VyrWaitPointer wait;
        if (!convertSelected(doc, &changed)) return finish(doc, box, changed);
        PathPoints all;
        // List indexes of the objects whose points are in all; the first of them receives the
        // result.
        std::vector<int32_t> taken;
        try {
            for (int32_t i = 1, n = objListCount(doc->objects, 0); i <= n; ++i) {
                GraphicObject *o = liveObjectAt(doc->objects, i);
                if (!topLevelSelected(o) || !isPointPath(o)) continue;
                PathPoints p;
                if (!readPathPoints(o, &p)) continue;
                // What does not fit stays as it is.
                if (all.points.size() + p.points.size() > static_cast<size_t>(kMaxPoints)) {
                    tooManyPoints();
                    // Later objects are not tried even if they are smaller, and what was gathered
                    // so far is still combined if it comes from at least two.
                    break;
                }
                // The mark starts a new sub-path, so no line is drawn from the previous object.
                // With 4 and then 3 points it lands at index 4.
                if (!all.points.empty()) p.flags.front() = static_cast<uint8_t>(p.flags.front() | kVyrPathMove);
                all.points.insert(all.points.end(), p.points.begin(), p.points.end());
                all.flags.insert(all.flags.end(), p.flags.begin(), p.flags.end());
                taken.push_back(i);
                addVisible(&box, o);
            }
        } catch (const std::bad_alloc &) {
            vyrAlertBeep(kAlertNoMemory);
            // An empty list makes dest null below, so arrays that may be only half extended are
            // never written to a record.
            taken.clear();
        }
        // The sources go only once the combined path exists.
        GraphicObject *dest = taken.size() < 2 ? nullptr : liveObjectAt(doc->objects, taken.front());
        if (dest && !becomePoints(doc, &dest, kObjPath, all.points.data(), all.flags.data(),
                                  static_cast<int32_t>(all.points.size()))) {
            vyrAlertBeep(kAlertNoMemory);
        } else if (dest) {
            // Starts at 1 because taken[0] is the record that now holds the combined path.
            for (size_t k = 1; k < taken.size(); ++k) {
                deleteObject(doc, liveObjectAt(doc->objects, taken[k]));
                --doc->selectionCount;
            }
            changed = true;
        }
    }
    finish(doc, box, changed);
}

void splitSelection(DrawingDoc *doc) {
    if (!doc || !doc->objects || !doc->window) return;
    VyrRect box{0, 0, 0, 0};
    bool splittable = false, changed = false;
    {
        const VyrWaitPointer wait;
        for (int32_t i = 1, n = objListCount(doc->objects, 0); i <= n; ++i) {
            GraphicObject *o = liveObjectAt(doc->objects, i);
            if (!topLevelSelected(o) || o->type != kObjPath) continue;
            PathPoints p;
            if (!readPathPoints(o, &p)) {
                vyrAlertBeep(kAlertNoMemory);
                // Keeps the nothing-to-split alert from following the memory alert.
                splittable = true;
                break;
            }
            const auto count = static_cast<int32_t>(p.points.size());
            // A mark on point 0 separates nothing, so the search starts at 1; a path without a
            // later mark is a single sub-path and is passed over.
            int32_t start = 1;
            while (start < count && !(p.flags[static_cast<size_t>(start)] & kVyrPathMove)) ++start;
            if (start >= count) continue;
            splittable = true;
            addVisible(&box, o);
            const int32_t firstEnd = start;
            bool failed = false;
            // Each pass makes one object from points a to j - 1. With 9 points and marks at 4 and
            // 7, the pieces are 4 to 6 and 7 to 8, passed as 6 and 4 coordinates, and the original
            // keeps the first 4 points.
            for (int32_t a = start; a < count && !failed;) {
                int32_t j = a + 1;
                while (j < count && !(p.flags[static_cast<size_t>(j)] & kVyrPathMove)) ++j;
                // The piece becomes an object of its own, so its first point no longer separates
                // it from anything.
                p.flags[static_cast<size_t>(a)] = static_cast<uint8_t>(p.flags[static_cast<size_t>(a)] & ~kVyrPathMove);
                if (!createCurveObject(doc->window, p.points.data() + a, p.flags.data() + a, 2 * (j - a))) {
                    failed = true;
                    break;
                }
                changed = true;
                // Looked up again by index, because creating the piece may have moved the
                // original's record.
                const GraphicObject *whole = liveObjectAt(doc->objects, i);
                GraphicObject *piece = doc->lastCreated;
                copyDrawingAttributes(whole, piece);
                // A piece is part of the same shape: its colours by index too.
                piece->lineColourIndex = whole->lineColourIndex;
                piece->fillColourIndex = whole->fillColourIndex;
                updateObjectBounds(doc, piece);
                addVisible(&box, piece);
                a = j;
            }
            if (failed) {
                vyrAlertBeep(kAlertNoMemory);
                break;
            }
            GraphicObject *keep = liveObjectAt(doc->objects, i);
            // The cut comes last, so the original holds all its points until every piece has been
            // made.
            if (!becomePoints(doc, &keep, kObjPath, p.points.data(), p.flags.data(), firstEnd)) {
                vyrAlertBeep(kAlertNoMemory);
                break;
            }
        }
    }
    if (!splittable) vyrAlert(kAlertNothingToSplit, 0);
    finish(doc, box, changed);
}
