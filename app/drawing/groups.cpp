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

// Bounds of the groups named in `groups` (member id -> group) from one walk
// over the list; nested groups are finished before their parents take them in.
void boundsOfGroups(const ObjectList *list, const std::unordered_map<int16_t, GraphicObject *> &groups) {
    if (groups.empty()) return;
    std::unordered_map<const GraphicObject *, int> depth;
    auto depthOf = [&](GraphicObject *g) {
        int d = 0;
        std::unordered_set<const GraphicObject *> seen;
        for (GraphicObject *p = g; p && seen.insert(p).second; ++d) {
            auto it = groups.find(p->groupId);
            p = p->groupId != 0 && it != groups.end() ? it->second : nullptr;
        }
        return d;
    };
    std::vector<std::pair<int, GraphicObject *>> members;  // (depth of the group the member joins, member)
    for (auto &[id, g] : groups) {
        g->bounds = VyrRect{0, 0, 0, 0};
        depth[g] = depthOf(g);
    }
    forEachLive(list, list->count, [&](GraphicObject *o) {
        if (o->groupId == 0) return;
        auto it = groups.find(o->groupId);
        if (it != groups.end() && it->second != o) members.emplace_back(depth[it->second], o);
    });
    std::stable_sort(members.begin(), members.end(), [](auto &a, auto &b) { return a.first > b.first; });
    for (auto &[d, o] : members) unite(groups.at(o->groupId)->bounds, o->bounds);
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
    std::unordered_map<int16_t, GraphicObject *> building;
    forEachLive(list, n, [&](GraphicObject *g) {
        if (g->type != kObjGroup || groupMemberId(g) >= 0) return;
        if (groupMemberId(g) == g->groupId) {
            g->groupId = 0;
            vyrBeep();
            return;
        }
        building.emplace(groupMemberId(g), g);
    });
    // Groups that would contain each other through their parents: the
    // ring is cut where it is found, as for a group that names itself.
    for (auto &[id, g] : building) {
        std::unordered_set<const GraphicObject *> seen{g};
        for (GraphicObject *p = g; p->groupId < 0;) {
            auto it = building.find(p->groupId);
            if (it == building.end()) break;
            p = it->second;
            if (p == g) {
                g->groupId = 0;
                vyrBeep();
                break;
            }
            if (!seen.insert(p).second) break;
        }
    }
    std::unordered_set<GraphicObject *> hasMembers;
    forEachLive(list, n, [&](GraphicObject *o) {
        if (o->groupId >= 0) return;
        auto it = building.find(o->groupId);
        if (it == building.end() || it->second == o) return;
        hasMembers.insert(it->second);
    });
    // Members are relinked and the groups' bounds found in one more walk.
    std::unordered_map<int16_t, GraphicObject *> resolved;
    for (auto &[id, g] : building) {
        const int16_t handle = groupOwnHandle(g);
        if (!hasMembers.count(g) || handle <= 0) {
            g->lineWidth = 0;
            continue;
        }
        resolved.emplace(handle, g);
    }
    forEachLive(list, n, [&](GraphicObject *o) {
        if (o->groupId >= 0) return;
        auto it = building.find(o->groupId);
        if (it != building.end() && it->second != o && groupMemberId(it->second) != 0)
            o->groupId = groupOwnHandle(it->second);
    });
    for (auto &[handle, g] : resolved) g->lineWidth = handle;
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
    int detached = 0, stopped = 0;
    forEachLive(list, n, [&](GraphicObject *g) {
        if (stopped || g->type != kObjGroup || !isObjectSelectedDirect(g)) return;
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
    if (dissolving.empty() && !stopped) vyrAlert(kAlertNoGroupSelected, 0);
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
        std::unordered_map<int16_t, GraphicObject *> groups;
        forEachLive(list, list->count, [&](GraphicObject *g) {
            if (g->type == kObjGroup && groupMemberId(g) != 0) groups.emplace(groupMemberId(g), g);
        });
        boundsOfGroups(list, groups);
        for (auto &[id, g] : groups)
            if (g->bounds.w == 0 && g->bounds.h == 0) deleteObjectRecord(list, g);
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
    std::unordered_map<int16_t, GraphicObject *> groups;
    forEachLive(list, list->count, [&](GraphicObject *g) {
        if (g->type == kObjGroup && isObjectSelected(g) && groupMemberId(g) != 0) groups.emplace(groupMemberId(g), g);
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
