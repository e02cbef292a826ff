#pragma once
// The paged record list that holds drawing objects, clipboards and the chart
// scene: variable-size records addressed by a 1-based index, deleted lazily.
// A record's bytes never move except when that record is resized, so data
// pointers stay valid across appends, deletions, compaction and reordering.
// Small records are cut from chunks shared by a few dozen of them, each
// chunk given back when its last record is freed.
#include <cstdint>

struct ObjListPage {
    int16_t capacity;  // slots: 100 up to 4096; 0 for a released page
    void **slots;      // each the data address of one record, or null
};

struct ObjectList {
    ObjListPage *pages;
    int32_t pageCount;
    void **handles;          // data addresses of the records that hold a handle
    int32_t handleCapacity;
    int32_t count;           // slots in use, deleted records included until compaction
    int16_t needsCompaction;
    int32_t handleSearchFrom;  // no empty handle entry lies before this one
    int32_t resizeSearchFrom;  // where the next resize looks for its record first
    void *chunk;               // where the next small record is cut from, or null
};

constexpr int32_t kObjListPageSlots = 4096;
constexpr int32_t kObjListSlotStep = 100;
constexpr int32_t kObjListMaxPages = 4096;
constexpr int32_t kObjListHandleStep = 100;
// Handles are stored in signed 16-bit group ids.
constexpr int32_t kObjListMaxHandle = 32767;

ObjectList *objListCreate();
int16_t objListDestroy(ObjectList *list);
void objListClear(ObjectList *list);
// position is 0-based, at most the count (count appends); the new data is zero.
void *objListInsert(ObjectList *list, int32_t dataSize, int32_t position);
void *objListAppend(ObjectList *list, int32_t dataSize);
// Moves the record's block; *data is updated. 0 when memory runs out or the
// record does not belong to the list (nothing changes then).
int16_t objListResize(ObjectList *list, void **data, int32_t newDataSize);
int32_t objListCount(ObjectList *list, int16_t compact);
// Null for an index outside 1..count. Records marked deleted are still
// returned until the next compaction. Inline: walks over a whole drawing
// make no call per record.
inline void *objListGet(const ObjectList *list, int32_t index) {
    if (!list || index < 1 || index > list->count) return nullptr;
    return list->pages[(index - 1) / kObjListPageSlots].slots[(index - 1) % kObjListPageSlots];
}
void objListMarkDeleted(ObjectList *list, void *data);
int objListIsDeleted(const void *data);
// Size of the record's data in bytes.
int32_t objListDataSize(const void *data);
void objListFreeDeleted(ObjectList *list);
void objListCompact(ObjectList *list);
void *objListCopyRecord(ObjectList *from, ObjectList *to, int32_t index);
void objListMoveToEnd(ObjectList *list, int32_t index);
void objListMoveToFront(ObjectList *list, int32_t index);
// The records for which pick holds go to the end (toEnd 1) or the front of
// the list, both parts keeping their order; one pass over the list.
void objListPartition(ObjectList *list, int (*pick)(const void *data), int16_t toEnd);
// The lowest empty handle (1-based), or -1 after the out-of-memory alert.
int16_t objListAddHandle(ObjectList *list, void *data);
// Null for an empty entry or a handle outside the table.
void *objListHandleRecord(const ObjectList *list, int32_t handle);
void objListDropHandle(ObjectList *list, int32_t handle);
