/*
 * Restacks, locks, unlocks, aligns and distributes the selected objects of a drawing. The commands
 * walk the object list by 1-based index, skip records liveObjectAt does not return, and set the
 * modified flag when something changed; a command that finds nothing to do raises an alert
 * instead. Alignment first gets its reference positions from alignReference, then shifts the
 * directly selected objects through moveObjectWithMembers, which carries a group's members along.
 * Areas to repaint come from the visible bounds of the selection.
 */
#include "app/drawing/arrange.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "app/drawing/drawdoc.h"
#include "app/drawing/graphic.h"
#include "app/drawing/objgeom.h"
#include "app/drawing/selection.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrmouse.h"
#include "resources/zelk_ids.h"

namespace {

// Has the callback form objListPartition expects; orderChanges uses the same test, so both agree
// on which records count as selected.
int pickSelected(const void *data) {
    const auto *o = static_cast<const GraphicObject *>(data);
    return !objListIsDeleted(o) && isObjectSelected(o);
}

VyrRect visibleSelection(const DrawingDoc *doc) {
    VyrRect box{0, 0, 0, 0};
    selectionBounds(doc->objects, &box, 1);
    return box;
}

// Whether a record that is not selected lies beyond a selected one on the
// side the selection goes to: otherwise the order stays as it is.
bool orderChanges(const DrawingDoc *doc, int16_t toEnd) {
    // Going to the end, passed means a selected record was met, and a later unselected one proves
    // a change. Going to the start the roles swap. The order unselected, selected therefore
    // changes for toEnd 0 but not for toEnd 1. With nothing selected the answer is false either
    // way.
    bool passed = false;
    for (int32_t i = 1, n = doc->objects->count; i <= n; ++i) {
        const GraphicObject *o = liveObjectAt(doc->objects, i);
        if (!o) continue;
        const bool selected = pickSelected(o) != 0;
        if (selected == (toEnd != 0)) passed = true;
        else if (passed) return true;
    }
    return false;
}

// Moves the selected records in one pass, however many there are.
void restack(DrawingDoc *doc, int16_t toEnd) {
    if (!doc || !doc->objects) return;
    if (!orderChanges(doc, toEnd)) {
        // An empty selection also ends up here and is passed over without an alert.
        if (doc->selectionCount > 0) vyrAlert(toEnd ? kAlertAlreadyInFront : kAlertAlreadyAtBack, 0);
        return;
    }
    const VyrWaitPointer wait;
    objListPartition(doc->objects, pickSelected, toEnd);
    doc->modified = 1;
    // Restacking moves nothing on the page, so the area of the selection covers what can look
    // different.
    const VyrRect box = visibleSelection(doc);
    invalidateObjectRect(doc, &box);
}

// Widened because the sum can pass 16 bits: origin 30000 with size 10000 gives 35000. An odd size
// rounds down, so 10 and 5 give 12.
int32_t centreOf(int16_t origin, int16_t size) { return int32_t{origin} + size / 2; }

// Shifts the records whose groupId is memberId, going down into nested groups. An id of 0 is
// refused because it would match the records that carry no group id.
void moveMembers(DrawingDoc *doc, int16_t memberId, int16_t dx, int16_t dy, int depth) {
    // A group cannot hold itself; the depth guards against a damaged file.
    if (memberId == 0 || depth > 64) return;
    for (int32_t i = 1, n = objListCount(doc->objects, 0); i <= n; ++i) {
        GraphicObject *o = liveObjectAt(doc->objects, i);
        if (!o || o->groupId != memberId) continue;
        if (const GraphicClass *c = classOf(o); c && c->move) c->move(doc, o, dx, dy);
        if (o->type == kObjGroup) moveMembers(doc, groupMemberId(o), dx, dy, depth + 1);
    }
}

// True when an object moved.
bool distribute(DrawingDoc *doc, std::vector<GraphicObject *> objects, int horizontal, int32_t low, int32_t high) {
    // The two outermost objects stay where they are, so fewer than three leave nothing to place.
    if (objects.size() < 3) return false;
    bool moved = false;
    // Stable, so objects with equal edges keep their list order and the result is repeatable.
    std::stable_sort(objects.begin(), objects.end(), [horizontal](const GraphicObject *a, const GraphicObject *b) {
        return (horizontal ? compareByLeft(&a, &b) : compareByTop(&a, &b)) < 0;
    });
    const auto count = static_cast<int32_t>(objects.size());
    // Whole units: from 0 to 100 with four objects the step is 33, the inner centres go to 33 and
    // 66, and the last gap takes the remainder.
    const int32_t step = (high - low) / (count - 1);
    for (int32_t k = 1; k + 1 < count; ++k) {
        GraphicObject *o = objects[static_cast<size_t>(k)];
        const int32_t centre = horizontal ? centreOf(o->bounds.x, o->bounds.w) : centreOf(o->bounds.y, o->bounds.h);
        // With low 100, step 100 and k 2 the target is 300, so a centre at 270 gives a shift of
        // 30. The clamp keeps the shift within the 16 bits the move slots take.
        const auto d = static_cast<int16_t>(std::clamp<int32_t>(step * k + low - centre, -32768, 32767));
        if (d == 0) continue;
        moveObjectWithMembers(doc, o, horizontal ? d : int16_t{0}, horizontal ? int16_t{0} : d);
        moved = true;
    }
    return moved;
}

// The choices count up from first: near edge, centre, far edge. For reference 200, origin 150 and
// size 40 the shifts are 50, 30 and 10. Another choice gives 0, which lets one axis be kept or
// distributed while the other is aligned.
int16_t alignShift(int16_t choice, int16_t origin, int16_t size, int32_t reference, int16_t first) {
    int32_t d = 0;
    if (choice == first) d = reference - origin;
    else if (choice == first + 1) d = reference - centreOf(origin, size);
    else if (choice == first + 2) d = reference - (int32_t{origin} + size);
    return static_cast<int16_t>(std::clamp<int32_t>(d, -32768, 32767));
}

}  // namespace

void bringSelectionToFront(DrawingDoc *doc) { restack(doc, 1); }

void sendSelectionToBack(DrawingDoc *doc) { restack(doc, 0); }

void lockSelection(DrawingDoc *doc, int16_t repaint) {
    if (!doc || !doc->objects) return;
    // Without a repaint the marks are refreshed on both sides of the flag change, here and again
    // after the loop.
    if (!repaint) refreshSelectionMarks(doc, nullptr);
    VyrRect box{0, 0, 0, 0};
    bool changed = false;
    for (int32_t i = 1, n = objListCount(doc->objects, 0); i <= n; ++i) {
        GraphicObject *o = liveObjectAt(doc->objects, i);
        if (!o || !isObjectSelected(o)) continue;
        VyrRect r;
        objectVisibleBounds(o, &r);
        vyrRectUnion(&box, &r);
        // Tested before the flag is set; if the whole selection was locked already, the drawing
        // stays unmodified and the alert follows.
        if (!(o->flags & kObjLocked)) changed = true;
        o->flags |= kObjLocked;
    }
    if (changed) doc->modified = 1;
    if (repaint) invalidateObjectRect(doc, &box);
    else refreshSelectionMarks(doc, nullptr);
    if (!changed && doc->selectionCount > 0) vyrAlert(kAlertAlreadyLocked, 0);
}

void unlockSelection(DrawingDoc *doc, int16_t repaint) {
    if (!doc || !doc->objects) return;
    if (!repaint) refreshSelectionMarks(doc, nullptr);
    bool changed = false;
    for (int32_t i = 1, n = objListCount(doc->objects, 0); i <= n; ++i) {
        GraphicObject *o = liveObjectAt(doc->objects, i);
        // Members selected through their group are unlocked as well, not just objects picked
        // directly.
        if (o && (o->flags & (kObjSelected | kObjSelectedByGroup)) && (o->flags & kObjLocked)) {
            o->flags &= static_cast<uint8_t>(~kObjLocked);
            changed = true;
        }
    }
    if (changed) doc->modified = 1;
    if (repaint) {
        const VyrRect box = visibleSelection(doc);
        invalidateObjectRect(doc, &box);
    } else {
        refreshSelectionMarks(doc, nullptr);
    }
    if (!changed && doc->selectionCount > 0) vyrAlert(kAlertNothingLocked, 0);
}

// Receives the addresses of object pointers, as qsort would pass them for an array of pointers;
// distribute passes the addresses of its lambda's arguments to match.
int compareByLeft(const void *a, const void *b) {
    const int16_t x = (*static_cast<const GraphicObject *const *>(a))->bounds.x;
    const int16_t y = (*static_cast<const GraphicObject *const *>(b))->bounds.x;
    return x > y ? 1 : x < y ? -1 : 0;
}

int compareByTop(const void *a, const void *b) {
    const int16_t x = (*static_cast<const GraphicObject *const *>(a))->bounds.y;
    const int16_t y = (*static_cast<const GraphicObject *const *>(b))->bounds.y;
    return x > y ? 1 : x < y ? -1 : 0;
}

// Returns how many objects the reference was taken from, 0 for none. The horizontal result goes to
// out[0] and out[1], the vertical to out[2] and out[3]. Slots a choice does not use are left
// untouched, so the caller clears them first.
int32_t alignReference(const ObjectList *list, int16_t horizontal, int16_t vertical, int32_t out[4]) {
    if (!list || !out) return 0;
    const int32_t n = list->count;
    std::vector<const GraphicObject *> refs;
    // The first object both locked and selected becomes the sole reference, so the others line up
    // with it; the directly selected objects serve only when there is none.
    for (int32_t i = 1; i <= n && refs.empty(); ++i) {
        const GraphicObject *o = liveObjectAt(list, i);
        if (o && (o->flags & kObjLocked) && (o->flags & kObjSelected)) refs.push_back(o);
    }
    if (refs.empty()) {
        for (int32_t i = 1; i <= n; ++i)
            if (const GraphicObject *o = liveObjectAt(list, i); o && isObjectSelectedDirect(o)) refs.push_back(o);
    }
    // A lone record serves as its own reference even when it is not selected.
    if (n == 1 && refs.empty()) {
        if (const GraphicObject *o = liveObjectAt(list, 1)) refs.push_back(o);
    }
    const auto count = static_cast<int32_t>(refs.size());
    if (count == 0) return 0;
    // Objects at 10 with width 20 and at 50 with width 30 have centres 20 and 65. The near edge is
    // then 10, the centre 42 (the mean, truncated), the far edge 80, and distributing gets the
    // pair 20 and 65.
    auto values = [&](int16_t choice, int16_t first, int32_t *v) {
        const bool x = first == kAlignLeft;
        int64_t sum = 0;
        int32_t low = std::numeric_limits<int32_t>::max(), high = std::numeric_limits<int32_t>::min();
        int32_t lowEdge = low, highEdge = high;
        for (const GraphicObject *o : refs) {
            const int16_t origin = x ? o->bounds.x : o->bounds.y, size = x ? o->bounds.w : o->bounds.h;
            const int32_t centre = centreOf(origin, size);
            sum += centre;
            low = std::min(low, centre), high = std::max(high, centre);
            lowEdge = std::min<int32_t>(lowEdge, origin);
            highEdge = std::max<int32_t>(highEdge, int32_t{origin} + size);
        }
        if (choice == first) v[0] = lowEdge;
        else if (choice == first + 1) v[0] = static_cast<int32_t>(sum / count);
        else if (choice == first + 2) v[0] = highEdge;
        else if (choice == first + 3) v[0] = low, v[1] = high;
    };
    values(horizontal, kAlignLeft, out);
    values(vertical, kAlignTop, out + 2);
    return count;
}

void alignSelection(DrawingDoc *doc, int16_t horizontal, int16_t vertical) {
    if (!doc || !doc->objects) return;
    // The area before the move; it is joined with the area after it so that the places left behind
    // are repainted.
    VyrRect box = visibleSelection(doc);
    int32_t ref[4] = {0, 0, 0, 0};
    const int32_t count = alignReference(doc->objects, horizontal, vertical, ref);
    if (count == 0 || count > 32000) return;
    const VyrWaitPointer wait;
    // Direct selections only, because moveObjectWithMembers already takes a group's members along
    // and listing them too would shift them twice.
    std::vector<GraphicObject *> direct;
    for (int32_t i = 1, n = objListCount(doc->objects, 0); i <= n; ++i)
        if (GraphicObject *o = liveObjectAt(doc->objects, i); o && isObjectSelectedDirect(o)) direct.push_back(o);
    bool moved = false;
    // A count above two can come only from the directly selected objects, since the locked
    // reference and the lone record both count as one.
    if (count > 2) {
        if (horizontal == kDistributeX) moved = distribute(doc, direct, 1, ref[0], ref[1]) || moved;
        // distribute stands before the || so that it still runs when the horizontal pass has
        // already moved something.
        if (vertical == kDistributeY) moved = distribute(doc, direct, 0, ref[2], ref[3]) || moved;
    }
    // Skipped only when both axes are distributed; with one distributed, this loop still aligns
    // the other.
    if (!(horizontal == kDistributeX && vertical == kDistributeY)) {
        for (GraphicObject *o : direct) {
            const int16_t dx = alignShift(horizontal, o->bounds.x, o->bounds.w, ref[0], kAlignLeft);
            const int16_t dy = alignShift(vertical, o->bounds.y, o->bounds.h, ref[2], kAlignTop);
            // A sole reference object gets a shift of 0 from itself and so stays put.
            if (!dx && !dy) continue;
            moveObjectWithMembers(doc, o, dx, dy);
            moved = true;
        }
    }
    // Too few objects to distribute is reported even if the other axis moved: two objects with
    // distribute across and align top do get their tops aligned, and the alert still appears.
    const bool distributing = horizontal == kDistributeX || vertical == kDistributeY;
    if (moved) {
        doc->modified = 1;
        const VyrRect after = visibleSelection(doc);
        vyrRectUnion(&box, &after);
        invalidateObjectRect(doc, &box);
    }
    // Whatever was left undone is told, as the other arrange commands tell.
    if (distributing && count <= 2) vyrAlert(kAlertDistributeNeedsThree, 0);
    else if (!moved && !(horizontal == kAlignKeepX && vertical == kAlignKeepY)) vyrAlert(kAlertAlreadyAligned, 0);
}

// The group's own record moves first, then its members. A class without a move slot is passed
// over, but the members of a group are still shifted.
void moveObjectWithMembers(DrawingDoc *doc, GraphicObject *object, int16_t dx, int16_t dy) {
    if (!doc || !object) return;
    if (const GraphicClass *c = classOf(object); c && c->move) c->move(doc, object, dx, dy);
    if (object->type == kObjGroup) moveMembers(doc, groupMemberId(object), dx, dy, 0);
}
