// Applying attributes to the selection and selecting objects alike.
#include "app/drawing/attrselect.h"

#include "app/drawing/drawcoord.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/graphic.h"
#include "app/drawing/groups.h"
#include "app/drawing/hittest.h"
#include "app/drawing/objgeom.h"
#include "app/drawing/objlist.h"
#include "app/drawing/selection.h"
#include "layer/core/vyrmouse.h"

namespace {
// A record of type 0 holds no object.
GraphicObject *recordAt(const DrawingDoc *doc, int32_t i) {
    GraphicObject *o = liveObjectAt(doc->objects, i);
    return o && o->type != 0 ? o : nullptr;
}
// A null document or a missing list counts as 0, so the loops below simply don't run. Record
// numbers start at 1.
int32_t recordCount(const DrawingDoc *doc) { return doc && doc->objects ? doc->objects->count : 0; }
}  // namespace

int32_t changeSelectedObjects(DrawingDoc *doc, const std::function<bool(GraphicObject *)> &change) {
    if (!doc || !doc->objects || !confirmChartEdit(doc)) return 0;
    VyrRect box{0, 0, 0, 0};
    // The box is taken before anything changes and again after the loop without being cleared, so
    // the one repaint reaches both the old and the new places.
    selectionBounds(doc->objects, &box, 1);
    int32_t changed = 0;
    {
        VyrWaitPointer wait;
        for (int32_t i = 1, n = recordCount(doc); i <= n; ++i) {
            GraphicObject *o = recordAt(doc, i);
            if (!o || !isObjectSelected(o) || !change(o)) continue;
            // The text's attributes go into the screen VGC before updateObjectBounds runs, so that
            // it doesn't work with those of the text before it.
            if (o->type == kObjText && doc->screenVgc) textAttributesToVgc(doc->screenVgc, o);
            updateObjectBounds(doc, o);
            ++changed;
        }
        // Groups wait until the loop is done, because their bounds depend on members that may
        // still change.
        if (changed) refreshSelectedGroupBounds(doc->objects);
    }
    selectionBounds(doc->objects, &box, 1);
    if (changed && box.w > 0) {
        doc->modified = 1;
        invalidateObjectRect(doc, &box);
    }
    return changed;
}

void selectMatchingObjects(DrawingDoc *doc, const std::function<bool(const GraphicObject *)> &matches) {
    if (!doc || !doc->objects) return;
    VyrWaitPointer wait;
    clipToVisiblePage(doc);
    for (int32_t i = 1, n = recordCount(doc); i <= n; ++i) {
        GraphicObject *o = recordAt(doc, i);
        // Groups themselves are not tested; a group gets selected through a member that matches.
        if (!o || o->type == kObjGroup || (o->flags & (kObjSelected | kObjSelectedByGroup)) || !matches(o)) continue;
        GraphicObject *top = outermostGroup(doc, o, 0);
        // When two members of one group match, the second finds the group already selected and
        // leaves it alone.
        if (top && !(top->flags & kObjSelected)) selectObject(doc, top, 1);
    }
}

GraphicObject *firstSelected(DrawingDoc *doc, const std::function<bool(const GraphicObject *)> &test) {
    for (int32_t i = 1, n = recordCount(doc); i <= n; ++i) {
        GraphicObject *o = recordAt(doc, i);
        if (o && (o->flags & (kObjSelected | kObjSelectedByGroup)) && test(o)) return o;
    }
    return nullptr;
}

void forEachSelected(DrawingDoc *doc, const std::function<void(GraphicObject *)> &visit) {
    // The count is read once, so records that visit appends are not visited.
    for (int32_t i = 1, n = recordCount(doc); i <= n; ++i) {
        GraphicObject *o = recordAt(doc, i);
        if (o && (o->flags & (kObjSelected | kObjSelectedByGroup))) visit(o);
    }
}
