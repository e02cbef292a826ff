// Selection of drawing objects.
#include "app/drawing/selection.h"

#include <algorithm>

#include "app/drawing/docwindow.h"
#include "app/drawing/drawcoord.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/graphic.h"
#include "app/drawing/groups.h"
#include "app/drawing/hittest.h"
#include "app/drawing/objgeom.h"
#include "app/drawing/objlist.h"
#include "layer/core/vyrmenu.h"
#include "layer/core/vyrmouse.h"
#include "layer/core/vyrwin.h"
#include "layer/graphics/vyrvgc.h"

// Indices run from 1. Deleted records keep their index until the list is compacted, so callers
// walking the list must expect null in between.
GraphicObject *liveObjectAt(const ObjectList *list, int32_t i) {
    auto *o = static_cast<GraphicObject *>(objListGet(list, i));
    return o && !objListIsDeleted(o) ? o : nullptr;
}

VyrRect selectionBox(const DrawingDoc *doc) {
    VyrRect b{0, 0, 0, 0};
    if (doc) selectionBounds(doc->objects, &b, 0);
    return b;
}

GraphicObject *selectedObjectAt(DrawingDoc *doc, int16_t x, int16_t y) {
    const VyrRect b = selectionBox(doc);
    // The cheap box test comes before the search through the objects. Right and bottom edges are
    // outside, so a box of zero size holds no point.
    if (x < b.x || y < b.y || x >= b.x + b.w || y >= b.y + b.h) return nullptr;
    GraphicObject *o = findObjectAt(doc, x, y, 1);
    return o && isObjectSelected(o) ? o : nullptr;
}

namespace {

int32_t recordCount(const DrawingDoc *doc) { return doc->objects ? doc->objects->count : 0; }

// The window's client in page units.
VyrRect clientInPage(const DrawingDoc *doc) {
    const VyrRect client{0, 0, doc->window->clientArea.w, doc->window->clientArea.h};
    VyrRect r;
    vyrVgcMapRect(doc->screenVgc, 1, &client, &r);
    return r;
}
}  // namespace

void markGroupMembers(DrawingDoc *doc, GraphicObject *group, int16_t on) {
    const int16_t member = groupMemberId(group);
    // An id of 0 means that no record can belong to the group.
    if (member == 0) return;
    // One pass over the list: a record belongs to the group at some depth
    // when its chain of groups leads to it.
    for (int32_t i = 1, n = recordCount(doc); i <= n; ++i) {
        GraphicObject *o = liveObjectAt(doc->objects, i);
        if (!o || o == group || o->groupId == 0) continue;
        bool inside = false;
        int16_t id = o->groupId;
        // Climbs from group to group: for an object in group 5, itself inside group 3, marking
        // group 3 finds 5 first and then 3. The guard ends the walk if damaged ids form a ring.
        for (int32_t guard = 0; id != 0 && guard <= kObjListMaxHandle; ++guard) {
            if (id == member) {
                inside = true;
                break;
            }
            const auto *g = id > 0 ? static_cast<const GraphicObject *>(objListHandleRecord(doc->objects, id)) : nullptr;
            if (!g || g == o) break;
            id = g->groupId;
        }
        if (!inside) continue;
        // Members get a flag of their own and do not touch selectionCount, so a selected group
        // counts as one.
        if (on) o->flags |= kObjSelectedByGroup;
        else o->flags &= static_cast<uint8_t>(~kObjSelectedByGroup);
    }
}

void setSelected(DrawingDoc *doc, GraphicObject *o, int16_t on) {
    // A member selected through its group cannot be switched by itself.
    if (!doc || !o || (o->flags & kObjSelectedByGroup)) return;
    const bool selected = (o->flags & kObjSelected) != 0;
    // Leaving when nothing changes keeps selectionCount equal to the number of changes made, even
    // when the same object is selected twice.
    if (selected == (on != 0)) return;
    if (on) {
        o->flags |= kObjSelected;
        ++doc->selectionCount;
    } else {
        o->flags &= static_cast<uint8_t>(~kObjSelected);
        --doc->selectionCount;
    }
    if (o->type == kObjGroup) markGroupMembers(doc, o, on);
    if (doc->selectionCount < 0) doc->selectionCount = 0;
}

void selectObject(DrawingDoc *doc, GraphicObject *o, int16_t on) {
    setSelected(doc, o, on);
    // The marks are drawn for both directions, since drawing them again takes them off. For that
    // reason selectAll and selectInRect pass over objects already selected.
    if (o && o->groupId == 0) drawSelectionMarks(doc, o);
}

int16_t toggleSelection(DrawingDoc *doc, GraphicObject *o) {
    if (!o) return 0;
    selectObject(doc, o, (o->flags & (kObjSelected | kObjSelectedByGroup)) ? 0 : 1);
    // Returns the flags after the change, nonzero while selected. A member of a selected group
    // stays selected, as setSelected refuses it.
    return static_cast<int16_t>(o->flags & (kObjSelected | kObjSelectedByGroup));
}

void deselectAll(DrawingDoc *doc) {
    if (!doc || doc->selectionCount <= 0) return;
    // The marks are taken off while the flags are still set, because paintSelectionMarks finds its
    // objects by them.
    refreshSelectionMarks(doc, nullptr);
    for (int32_t i = 1, n = recordCount(doc); i <= n; ++i)
        if (GraphicObject *o = liveObjectAt(doc->objects, i)) o->flags &= static_cast<uint8_t>(~(kObjSelected | kObjSelectedByGroup));
    doc->selectionCount = 0;
}

void refreshSelectionMarks(DrawingDoc *doc, const VyrRect *box) {
    // Goes through the document's own painter, so that each mode can show marks of its own;
    // nothing happens without a selection or a painter.
    if (doc && doc->selectionCount != 0 && doc->paintSelectionMarks) doc->paintSelectionMarks(doc, box);
}

void paintSelectionMarks(DrawingDoc *doc, const VyrRect *box) {
    if (!doc || !doc->screenVgc) return;
    VyrVgc *v = doc->screenVgc;
    const int16_t m = vyrVgcMapX(v, 1, 7);
    VyrRect area;
    if (box) {
        vyrVgcMapRect(v, 1, box, &area);
    } else {
        // Without a box, the page is mapped to window coordinates, cut to the client area and
        // mapped back. A page wholly outside the window needs no marks.
        VyrRect page;
        vyrVgcMapRect(v, 2, &doc->page, &page);
        VyrRect client{0, 0, doc->window->clientArea.w, doc->window->clientArea.h};
        if (!vyrRectIntersect(&page, &client)) return;
        vyrVgcMapRect(v, 1, &client, &area);
    }
    for (int32_t i = 1, n = recordCount(doc); i <= n; ++i) {
        GraphicObject *o = liveObjectAt(doc->objects, i);
        if (!o || !(o->flags & kObjSelected)) continue;
        // Marks stick out over the bounds, so these grow by half a mark on each side: with m = 8,
        // x moves by -4 and w grows by 8. An object just outside the area still gets its marks.
        VyrRect grown{static_cast<int16_t>(o->bounds.x - m / 2), static_cast<int16_t>(o->bounds.y - m / 2),
                      static_cast<int16_t>(o->bounds.w + m), static_cast<int16_t>(o->bounds.h + m)};
        if (vyrRectIntersect(&area, &grown)) drawSelectionMarks(doc, o);
    }
}

void selectLastCreated(DrawingDoc *doc) {
    if (!doc || !doc->lastCreated) return;
    selectObject(doc, doc->lastCreated, 1);
    vyrWinUpdateMenu(doc->window);
}

void selectAll(DrawingDoc *doc) {
    if (!doc) return;
    for (int32_t i = 1, n = recordCount(doc); i <= n; ++i) {
        GraphicObject *o = liveObjectAt(doc->objects, i);
        // Members of groups are left out, as selecting the group marks them.
        if (o && o->type != 0 && o->groupId == 0 && !(o->flags & kObjSelected)) selectObject(doc, o, 1);
    }
}

int rectInside(const VyrRect *a, const VyrRect *b) {
    // Shared edges count as inside. The sums are made in 32 bits, so that boxes near the 16-bit
    // limit do not wrap.
    return a->x >= b->x && a->y >= b->y && int32_t{a->x} + a->w <= int32_t{b->x} + b->w &&
           int32_t{a->y} + a->h <= int32_t{b->y} + b->h;
}

void selectInRect(DrawingDoc *doc, const VyrRect *box) {
    if (!doc || !box) return;
    for (int32_t i = 1, n = recordCount(doc); i <= n; ++i) {
        GraphicObject *o = liveObjectAt(doc->objects, i);
        // Only objects wholly inside are taken, and those selected before stay selected.
        if (o && o->type != 0 && o->groupId == 0 && !(o->flags & kObjSelected) && rectInside(&o->bounds, box))
            selectObject(doc, o, 1);
    }
}

// stop must be the index just past the list in the direction of step, 0 or n + 1; it is returned
// when no ungrouped object lies wholly in the window.
int32_t stepToVisibleObject(DrawingDoc *doc, int32_t index, int32_t step, int32_t stop) {
    const VyrRect visible = clientInPage(doc);
    for (;;) {
        index += step;
        if (index == stop) return index;
        const GraphicObject *o = liveObjectAt(doc->objects, index);
        if (o && o->groupId == 0 && rectInside(&o->bounds, &visible)) return index;
        if (index < 0 || index > recordCount(doc) + 1) return stop;
    }
}

int selectNextOrPrevious(DrawingDoc *doc, int16_t mode, int16_t direction) {
    if (!doc || !doc->objects) return 0;
    clipToVisiblePage(doc);
    const int32_t n = recordCount(doc);
    int32_t found = 0;
    auto selected = [&](int32_t i) {
        const GraphicObject *o = liveObjectAt(doc->objects, i);
        return o && (o->flags & kObjSelected);
    };
    if (direction < 0) {
        if (doc->selectionCount != 0) {
            // Going back starts from the lowest selected index, but not from 1, which has nothing
            // before it. With 3 and 5 selected, the search goes on at 2.
            int32_t i = 2;
            while (i <= n && !selected(i)) ++i;
            if (i > n) return 0;
            found = stepToVisibleObject(doc, i, -1, 0);
        } else {
            found = stepToVisibleObject(doc, n + 1, -1, 0);
        }
    } else {
        if (doc->selectionCount != 0) {
            // Going forward starts from the highest selected index below the last: with 3 and 5
            // selected, the search goes on at 6.
            int32_t i = n - 1;
            while (i >= 1 && !selected(i)) --i;
            if (i < 1) return 0;
            found = stepToVisibleObject(doc, i, 1, n + 1);
        } else {
            found = stepToVisibleObject(doc, 0, 1, n + 1);
        }
    }
    if (found < 1 || found > n) return 0;
    GraphicObject *o = liveObjectAt(doc->objects, found);
    if (!o) return 0;
    // Mode 2 adds the found object to the selection or takes it out; other modes make it the only
    // one.
    if (mode == 2) {
        toggleSelection(doc, o);
    } else {
        deselectAll(doc);
        selectObject(doc, o, 1);
        doc->selectionCount = 1;
    }
    return 1;
}

void deleteObject(DrawingDoc *doc, GraphicObject *object) {
    if (!doc || !object) return;
    // Members refer to their group by its handle, so they are released before its record goes.
    if (object->type == kObjGroup && groupOwnHandle(object) > 0) releaseGroupMembers(doc->objects, object);
    deleteObjectRecord(doc->objects, object);
}

void deleteSelection(DrawingDoc *doc) {
    if (!doc || !doc->objects) return;
    VyrRect box{0, 0, 0, 0};
    // The area must be measured first, since afterwards no selected object is left to measure.
    selectionBounds(doc->objects, &box, 1);
    {
        VyrWaitPointer wait;
        for (int32_t i = 1, n = recordCount(doc); i <= n; ++i) {
            GraphicObject *o = liveObjectAt(doc->objects, i);
            if (o && isObjectSelected(o)) deleteObject(doc, o);
        }
        doc->modified = 1;
        doc->selectionCount = 0;
        // Both pointers may refer to a record just deleted.
        doc->lastHit = nullptr;
        doc->lastCreated = nullptr;
    }
    invalidateObjectRect(doc, &box);
}

void clearDrawing(DrawingDoc *doc, int16_t redraw) {
    if (!doc || !doc->objects) return;
    VyrRect box{0, 0, 0, 0};
    // All visible bounds are gathered before the list is emptied, for the repaint at the end.
    for (int32_t i = 1, n = recordCount(doc); i <= n; ++i)
        if (const GraphicObject *o = liveObjectAt(doc->objects, i)) {
            VyrRect b;
            objectVisibleBounds(o, &b);
            vyrRectUnion(&box, &b);
        }
    {
        VyrWaitPointer wait;
        doc->modified = 1;
        objListClear(doc->objects);
        doc->selectionCount = 0;
        doc->lastCreated = doc->lastHit = nullptr;
    }
    // With redraw 0 the list is emptied but no repaint is asked for here.
    if (redraw) invalidateObjectRect(doc, &box);
}
