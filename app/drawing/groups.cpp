#include "app/drawing/groups.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/chart/chartdrawing.h"
#include "app/drawing/drawhooks.h"
#include "app/drawing/objcreate.h"
#include "app/drawing/objgeom.h"
#include "app/drawing/selection.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrmenu.h"
#include "layer/core/vyrmouse.h"
#include "resources/zelk_ids.h"

namespace {

GraphicObject *at(const ObjectList *list, int32_t i) { return static_cast<GraphicObject *>(objListGet(list, i)); }

// Live records only: loops skip what an earlier step marked deleted.
// The records are separate blocks: asking for a few ahead keeps a walk over
// a large drawing from waiting on memory at every record.
constexpr int32_t kPrefetchAhead = 16;

template <typename F>
void forEachLive(const ObjectList *list, int32_t n, F f) {
    for (int32_t i = 1; i <= n; ++i) {
        if (i + kPrefetchAhead <= n) __builtin_prefetch(at(list, i + kPrefetchAhead));
        GraphicObject *o = at(list, i);
        if (o && !objListIsDeleted(o)) f(o);
    }
}

void unite(VyrRect &box, const VyrRect &r) {
    if (r.w > 0 && r.h > 0) vyrRectUnion(&box, &r);
}

// Groups by their 16-bit id (a handle, or a temporary id while a batch is
// built): walks that look up the group of every record index a table
// rather than hash each record's id. The first group of an id wins.
class GroupIndex {
public:
    struct Entry {
        int16_t id;
        GraphicObject *group;
        int depth = 0;
        bool hasMembers = false;
    };
    bool empty() const { return entries_.empty(); }
    void add(int16_t id, GraphicObject *g) {
        if (find(id)) return;
        entries_.push_back({id, g});
        // A handful of groups (a move with a group selected) is looked up
        // in its list; the table of every id is made only for more.
        if (entries_.size() == kListed + 1) {
            slots_.assign(size_t{1} << 16, -1);
            for (size_t i = 0; i < entries_.size(); ++i)
                slots_[static_cast<uint16_t>(entries_[i].id)] = static_cast<int32_t>(i);
        } else if (!slots_.empty()) {
            slots_[static_cast<uint16_t>(id)] = static_cast<int32_t>(entries_.size() - 1);
        }
    }
    Entry *find(int16_t id) {
        if (slots_.empty()) {
            for (Entry &e : entries_)
                if (e.id == id) return &e;
            return nullptr;
        }
        const int32_t slot = slots_[static_cast<uint16_t>(id)];
        return slot < 0 ? nullptr : &entries_[static_cast<size_t>(slot)];
    }
    GraphicObject *groupOf(int16_t id) {
        Entry *e = find(id);
        return e ? e->group : nullptr;
    }
    std::vector<Entry> &entries() { return entries_; }

private:
    static constexpr size_t kListed = 8;
    std::vector<int32_t> slots_;  // entry of each id, -1 none; empty while few
    std::vector<Entry> entries_;
};

// Bounds of the groups named in `groups` (member id -> group) from one walk
// over the list; nested groups are finished before their parents take them
// in. Members join in order of their group's depth, deepest first and in
// list order within a depth: the deepest at once during the walk, the few
// shallower ones after it.
void boundsOfGroups(const ObjectList *list, GroupIndex &groups) {
    if (groups.empty()) return;
    int deepest = 0;
    for (GroupIndex::Entry &e : groups.entries()) {
        e.group->bounds = VyrRect{0, 0, 0, 0};
        int d = 0;
        std::unordered_set<const GraphicObject *> seen;
        for (GraphicObject *p = e.group; p && seen.insert(p).second; ++d)
            p = p->groupId != 0 ? groups.groupOf(p->groupId) : nullptr;
        e.depth = d;
        deepest = std::max(deepest, d);
    }
    std::vector<std::vector<GraphicObject *>> shallower(static_cast<size_t>(deepest));  // by depth
    forEachLive(list, list->count, [&](GraphicObject *o) {
        if (o->groupId == 0) return;
        GroupIndex::Entry *e = groups.find(o->groupId);
        if (!e || e->group == o) return;
        if (e->depth == deepest) unite(e->group->bounds, o->bounds);
        else shallower[static_cast<size_t>(e->depth)].push_back(o);
    });
    for (int d = deepest - 1; d >= 0; --d)
        for (GraphicObject *o : shallower[static_cast<size_t>(d)]) unite(groups.groupOf(o->groupId)->bounds, o->bounds);
}

// Members whose group record is gone (or no group at all) leave it, so no
// member holds a handle that a later group may be given.
void releaseOrphans(ObjectList *list) {
    forEachLive(list, list->count, [&](GraphicObject *o) {
        if (o->groupId <= 0) return;
        auto *g = static_cast<const GraphicObject *>(objListHandleRecord(list, o->groupId));
        if (!g || objListIsDeleted(g) || g->type != kObjGroup) {
            o->groupId = 0;
            o->flags = static_cast<uint8_t>(o->flags & ~kObjSelectedByGroup);
        }
    });
}

}  // namespace

void initGroupSlots(GraphicClass *c) {
    c[kObjGroup].properties = chartElementEditSlot;
    c[kObjGroup].edit = chartElementEditSlot;
}

void groupBounds(const ObjectList *list, GraphicObject *group) {
    VyrRect box{0, 0, 0, 0};
    const int16_t id = groupMemberId(group);
    if (id != 0)
        forEachLive(list, list->count, [&](GraphicObject *o) {
            if (o != group && o->groupId == id) unite(box, o->bounds);
        });
    group->bounds = box;
}

int16_t resolveGroup(ObjectList *list, GraphicObject *group) {
    const int16_t id = groupMemberId(group), handle = groupOwnHandle(group);
    VyrRect box{0, 0, 0, 0};
    int found = 0;
    forEachLive(list, list->count, [&](GraphicObject *o) {
        if (o == group || o->groupId != id) return;
        unite(box, o->bounds);
        o->groupId = handle;
        found = 1;
    });
    group->bounds = box;
    group->lineWidth = found ? handle : 0;
    return static_cast<int16_t>(found);
}

int32_t finishGroups(DrawingDoc *doc) {
    ObjectList *list = doc->objects;
    doc->currentGroupId = 0;
    const int32_t n = objListCount(list, 0);
    // Groups still being built, by their temporary id; the first one of an id wins.
    GroupIndex building;
    forEachLive(list, n, [&](GraphicObject *g) {
        if (g->type != kObjGroup || groupMemberId(g) >= 0) return;
        if (groupMemberId(g) == g->groupId) {
            g->groupId = 0;
            vyrBeep();
            return;
        }
        building.add(groupMemberId(g), g);
    });
    // Groups that would contain each other through their parents: the
    // ring is cut where it is found, as for a group that names itself.
    for (GroupIndex::Entry &e : building.entries()) {
        GraphicObject *g = e.group;
        std::unordered_set<const GraphicObject *> seen{g};
        for (GraphicObject *p = g; p->groupId < 0;) {
            p = building.groupOf(p->groupId);
            if (!p) break;
            if (p == g) {
                g->groupId = 0;
                vyrBeep();
                break;
            }
            if (!seen.insert(p).second) break;
        }
    }
    // One walk finds which groups have members and relinks those members to
    // their group's handle; a group without a handle keeps none and is
    // dropped below with its members' ids.
    forEachLive(list, n, [&](GraphicObject *o) {
        if (o->groupId >= 0) return;
        GroupIndex::Entry *e = building.find(o->groupId);
        if (!e || e->group == o) return;
        e->hasMembers = true;
        if (groupOwnHandle(e->group) > 0) o->groupId = groupOwnHandle(e->group);
    });
    GroupIndex resolved;
    for (GroupIndex::Entry &e : building.entries()) {
        GraphicObject *g = e.group;
        const int16_t handle = groupOwnHandle(g);
        if (!e.hasMembers || handle <= 0) {
            g->lineWidth = 0;
            continue;
        }
        resolved.add(handle, g);
    }
    for (GroupIndex::Entry &e : resolved.entries()) e.group->lineWidth = e.id;
    boundsOfGroups(list, resolved);
    forEachLive(list, n, [&](GraphicObject *o) {
        if (o->groupId < 0) {
            o->groupId = 0;
            o->flags = 0;
        }
        if (o->type == kObjGroup && groupMemberId(o) == 0) deleteObjectRecord(list, o);
    });
    return objListCount(list, 0);
}

void finishGroupEdit(DrawingDoc *doc) {
    finishGroups(doc);
    if (doc->outOfMemory) {
        vyrAlertBeep(kAlertNoMemory);
        doc->outOfMemory = 0;
    }
    if (doc->window) vyrWinUpdateMenu(doc->window);
}

// A failed allocation is reported here and the flag cleared: the command is
// no batch, and a flag left set would silently refuse every later creation.
int16_t groupSelection(DrawingDoc *doc) {
    ObjectList *list = doc->objects;
    const int32_t n = objListCount(list, 1);
    GraphicObject *group = newObjectRecord(doc, kObjHeaderSize);
    if (!group) {
        vyrAlertBeep(kAlertNoMemory);
        doc->outOfMemory = 0;
        return 0;
    }
    const int16_t handle = registerObjectHandle(doc, group);
    if (handle <= 0) {
        objListMarkDeleted(list, group);
        return 0;
    }
    vyrMouseShape(kPointerWait);
    refreshSelectionMarks(doc, nullptr);
    // No record names a fresh handle, so the new members' bounds are the group's.
    VyrRect box{0, 0, 0, 0};
    forEachLive(list, n, [&](GraphicObject *o) {
        if (!isObjectSelectedDirect(o)) return;
        o->groupId = handle;
        o->flags = static_cast<uint8_t>((o->flags & ~kObjSelected) | kObjSelectedByGroup);
        --doc->selectionCount;
        unite(box, o->bounds);
    });
    group->type = kObjGroup;
    group->flags = kObjSelected;
    group->groupId = 0;
    group->value1 = group->value2 = 0;
    group->value4 = handle;
    group->lineWidth = handle;
    group->bounds = box;
    group->anchorX = group->bounds.x;
    group->anchorY = group->bounds.y;
    doc->modified = 1;
    ++doc->selectionCount;
    refreshSelectionMarks(doc, nullptr);
    vyrMouseRestore();
    return 1;
}

// Only the groups selected when the command starts are dissolved: one level
// per command, and one walk for their members.
void ungroupSelection(DrawingDoc *doc) {
    ObjectList *list = doc->objects;
    vyrMouseShape(kPointerWait);
    const int32_t n = objListCount(list, 1);
    refreshSelectionMarks(doc, nullptr);
    std::unordered_map<int16_t, GraphicObject *> dissolving;
    int detached = 0, stopped = 0, locked = 0;
    forEachLive(list, n, [&](GraphicObject *g) {
        if (stopped || g->type != kObjGroup) return;
        // A locked group stays whole; the user is told when only such are selected.
        if (!isObjectSelectedDirect(g)) {
            if (g->flags & kObjSelected) locked = 1;
            return;
        }
        if (isChartGroup(g) && groupElementId(g) != kElementChart) {
            const int16_t answer =
                callHook(drawingChartHooks().confirmDetach, doc->window, groupElementId(g), groupSubId(g), cmdUngroup);
            if (answer == 0) {
                stopped = 1;
                return;
            }
            detached = 1;
        }
        dissolving.emplace(groupMemberId(g), g);
    });
    forEachLive(list, n, [&](GraphicObject *o) {
        if (o->groupId == 0) return;
        auto it = dissolving.find(o->groupId);
        if (it == dissolving.end() || it->second == o) return;
        o->flags = static_cast<uint8_t>((o->flags & ~kObjSelectedByGroup) | kObjSelected);
        o->groupId = 0;
        ++doc->selectionCount;
    });
    for (auto &[id, g] : dissolving) {
        deleteObjectRecord(list, g);
        doc->modified = 1;
        --doc->selectionCount;
    }
    objListCount(list, 1);
    if (detached)
        forEachLive(list, list->count, [](GraphicObject *g) {
            if (g->type == kObjGroup) g->value1 = g->value2 = 0;
        });
    refreshSelectionMarks(doc, nullptr);
    vyrMouseRestore();
    if (dissolving.empty() && !stopped) vyrAlert(locked ? kAlertGroupsLocked : kAlertNoGroupSelected, 0);
}

void removeChartGroups(DrawingDoc *doc, int16_t repaint) {
    ObjectList *list = doc->objects;
    VyrRect box{0, 0, 0, 0};
    const int32_t n = objListCount(list, 1);
    std::unordered_set<int16_t> chartMembers;
    forEachLive(list, n, [&](GraphicObject *g) {
        if (isChartGroup(g) && groupMemberId(g) != 0) chartMembers.insert(groupMemberId(g));
    });
    int plainLost = 0;
    for (int32_t i = 1; i <= n; ++i) {
        GraphicObject *o = at(list, i);
        if (!o) continue;
        if (isChartGroup(o)) {
            VyrRect r;
            objectVisibleBounds(o, &r);
            unite(box, r);
            if (o->groupId > 0) {
                auto *parent = static_cast<const GraphicObject *>(objListHandleRecord(list, o->groupId));
                if (parent && !isChartGroup(parent)) plainLost = 1;
            }
            deleteObjectRecord(list, o);
        } else if (o->groupId != 0 && chartMembers.count(o->groupId)) {
            deleteObjectRecord(list, o);
        }
    }
    objListCount(list, 1);
    releaseOrphans(list);
    if (plainLost) {
        GroupIndex groups;
        forEachLive(list, list->count, [&](GraphicObject *g) {
            if (g->type == kObjGroup && groupMemberId(g) != 0) groups.add(groupMemberId(g), g);
        });
        boundsOfGroups(list, groups);
        for (GroupIndex::Entry &e : groups.entries())
            if (e.group->bounds.w == 0 && e.group->bounds.h == 0) deleteObjectRecord(list, e.group);
    }
    if (repaint) invalidateObjectRect(doc, &box);
    objListCount(list, 1);
    releaseOrphans(list);
    doc->modified = 1;
}

void removeChartGroupsOfWindow(VyrWindow *window, int16_t repaint) {
    if (DrawingDoc *doc = drawingDocOf(window)) removeChartGroups(doc, repaint);
}

int16_t chartElementEditSlot(DrawingDoc *doc, GraphicObject *group, int16_t, int16_t) {
    if (!doc || !group || !isChartGroup(group)) return 0;
    return callHook(drawingChartHooks().editElement, doc->window, groupElementId(group), groupSubId(group));
}

void refreshSelectedGroupBounds(ObjectList *list) {
    GroupIndex groups;
    forEachLive(list, list->count, [&](GraphicObject *g) {
        if (g->type == kObjGroup && isObjectSelected(g) && groupMemberId(g) != 0) groups.add(groupMemberId(g), g);
    });
    boundsOfGroups(list, groups);
}

void releaseGroupMembers(ObjectList *list, GraphicObject *group) {
    const int16_t id = groupMemberId(group), parent = group->groupId;
    if (id == 0) return;
    forEachLive(list, list->count, [&](GraphicObject *o) {
        if (o == group || o->groupId != id) return;
        o->groupId = parent;
        if (parent == 0) o->flags = static_cast<uint8_t>(o->flags & ~kObjSelectedByGroup);
    });
}

void deleteObjectRecord(ObjectList *list, GraphicObject *object) {
    if (!object || objListIsDeleted(object)) return;
    if (object->type == kObjGroup && groupOwnHandle(object) > 0 &&
        objListHandleRecord(list, groupOwnHandle(object)) == object)
        objListDropHandle(list, groupOwnHandle(object));
    objListMarkDeleted(list, object);
}
