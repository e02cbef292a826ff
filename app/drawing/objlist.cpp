#include "app/drawing/objlist.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "layer/core/vyralert.h"
#include "layer/core/vyrmem.h"
#include "resources/zelk_ids.h"

namespace {

constexpr uint32_t kDeletedBit = 0x80000000u;
// The block holds a pad word and the size word before the data, so that the
// data keeps the allocator's 8-byte alignment.
constexpr int32_t kBlockHeader = 8;
constexpr int32_t kSizeWordCounts = 4;  // the size word counts itself

uint8_t *blockOf(void *data) { return static_cast<uint8_t *>(data) - kBlockHeader; }
uint32_t &sizeWord(void *data) { return *reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(data) - 4); }
uint32_t sizeWordOf(const void *data) {
    uint32_t w;
    std::memcpy(&w, static_cast<const uint8_t *>(data) - 4, 4);
    return w;
}

// A chunk of small records: one allocation and one free for dozens of them.
// A record's pad word holds its block's offset in its chunk, 0 for a block
// of its own. Pieces are never reused: a chunk's memory goes back whole.
struct Chunk {
    int32_t live;  // records cut from it and not yet freed
    int32_t used;  // bytes, the header included
    int64_t align;
};
constexpr int32_t kChunkBytes = 8192;
constexpr int32_t kChunkRecordMax = 512;  // larger blocks are allocated alone

uint32_t &padWord(uint8_t *block) { return *reinterpret_cast<uint32_t *>(block); }

uint8_t *newBlock(ObjectList *list, int32_t bytes) {
    if (bytes > kChunkRecordMax) return static_cast<uint8_t *>(vyrMalloc(bytes));
    const int32_t need = (bytes + 7) & ~7;
    auto *c = static_cast<Chunk *>(list->chunk);
    if (!c || c->used + need > kChunkBytes) {
        // The chunk left behind lives on until its last record is freed.
        c = static_cast<Chunk *>(vyrMalloc(kChunkBytes));
        if (!c) return nullptr;
        c->used = static_cast<int32_t>(sizeof(Chunk));
        list->chunk = c;
    } else if (vyrMemTakeFailure()) {
        return nullptr;
    }
    uint8_t *block = reinterpret_cast<uint8_t *>(c) + c->used;
    padWord(block) = static_cast<uint32_t>(c->used);
    c->used += need;
    ++c->live;
    return block;
}

void freeRecord(ObjectList *list, void *data) {
    if (!data) return;
    uint8_t *block = blockOf(data);
    const uint32_t offset = padWord(block);
    if (offset == 0) {
        vyrFree(block);
        return;
    }
    auto *c = reinterpret_cast<Chunk *>(block - offset);
    if (--c->live > 0) return;
    if (list->chunk == c) list->chunk = nullptr;
    vyrFree(c);
}

void *&slotAt(const ObjectList *list, int32_t k) {
    return list->pages[k / kObjListPageSlots].slots[k % kObjListPageSlots];
}

// Makes the slot of 0-based position k addressable (k is at most the count).
int ensureSlot(ObjectList *list, int32_t k) {
    const int32_t p = k / kObjListPageSlots, i = k % kObjListPageSlots;
    if (p >= kObjListMaxPages) return 0;
    if (p >= list->pageCount) {
        auto *pages = static_cast<ObjListPage *>(vyrRealloc(list->pages, (p + 1) * int32_t(sizeof(ObjListPage)),
                                                            list->pageCount * int32_t(sizeof(ObjListPage))));
        if (!pages) return 0;
        list->pages = pages;
        list->pageCount = p + 1;
    }
    ObjListPage &page = list->pages[p];
    if (i < page.capacity) return 1;
    int32_t capacity = page.capacity;
    // Doubling: a page filled record by record is copied a few times, not forty.
    while (capacity <= i) capacity += std::max(kObjListSlotStep, capacity);
    if (capacity > kObjListPageSlots) capacity = kObjListPageSlots;
    auto *slots = static_cast<void **>(vyrRealloc(page.slots, capacity * int32_t(sizeof(void *)),
                                                  page.capacity * int32_t(sizeof(void *))));
    if (!slots) return 0;
    page.slots = slots;
    page.capacity = static_cast<int16_t>(capacity);
    return 1;
}

}  // namespace

ObjectList *objListCreate() {
    auto *list = static_cast<ObjectList *>(vyrMalloc(sizeof(ObjectList)));
    if (!list) return nullptr;
    if (!ensureSlot(list, 0)) {
        objListDestroy(list);
        return nullptr;
    }
    return list;
}

int16_t objListDestroy(ObjectList *list) {
    if (!list) return 0;
    objListClear(list);
    vyrFree(list);
    return 1;
}

void objListClear(ObjectList *list) {
    if (!list) return;
    for (int32_t p = 0; p < list->pageCount; ++p) {
        ObjListPage &page = list->pages[p];
        for (int32_t i = 0; i < page.capacity; ++i) freeRecord(list, page.slots[i]);
        vyrFree(page.slots);
    }
    vyrFree(list->pages);
    vyrFree(list->handles);
    list->pages = nullptr;
    list->pageCount = 0;
    list->handles = nullptr;
    list->handleCapacity = 0;
    list->handleSearchFrom = 0;
    list->count = 0;
    list->needsCompaction = 0;
    list->chunk = nullptr;
}

void *objListInsert(ObjectList *list, int32_t dataSize, int32_t position) {
    if (!list || dataSize < 0 || dataSize > 0x7FFFFFFF - kBlockHeader - kSizeWordCounts) return nullptr;
    if (position < 0 || position > list->count) return nullptr;
    uint8_t *block = newBlock(list, dataSize + kBlockHeader);
    if (!block) return nullptr;
    if (!ensureSlot(list, list->count)) {
        freeRecord(list, block + kBlockHeader);
        return nullptr;
    }
    for (int32_t k = list->count; k > position; --k) slotAt(list, k) = slotAt(list, k - 1);
    void *data = block + kBlockHeader;
    slotAt(list, position) = data;
    ++list->count;
    sizeWord(data) = static_cast<uint32_t>(dataSize + kSizeWordCounts);
    return data;
}

void *objListAppend(ObjectList *list, int32_t dataSize) {
    if (!list) return nullptr;
    if (list->needsCompaction) {
        objListFreeDeleted(list);
        objListCompact(list);
    }
    return objListInsert(list, dataSize, list->count);
}

int16_t objListResize(ObjectList *list, void **data, int32_t newDataSize) {
    if (!list || !data || !*data || newDataSize < 0 || newDataSize > 0x7FFFFFFF - kBlockHeader - kSizeWordCounts)
        return 0;
    if (list->needsCompaction) {
        // The record may be among those freed here: it is looked for afterwards.
        void *old = *data;
        int found = 0;
        for (int32_t k = 0; k < list->count && !found; ++k) found = slotAt(list, k) == old && !objListIsDeleted(old);
        if (!found) return 0;
        objListFreeDeleted(list);
        objListCompact(list);
    }
    // Looked for from after the record resized last, so that a walk that
    // resizes record after record in list order finds each at once.
    const int32_t n = list->count;
    int32_t k = -1;
    for (int32_t step = 0, at = n > 0 ? list->resizeSearchFrom % n : 0; step < n; ++step, at = at + 1 < n ? at + 1 : 0)
        if (slotAt(list, at) == *data) {
            k = at;
            break;
        }
    if (k < 0) return 0;
    list->resizeSearchFrom = k + 1;
    void *old = *data;
    const int32_t oldSize = objListDataSize(old);
    uint8_t *block;
    if (padWord(blockOf(old)) != 0) {
        // Out of its chunk into a block of its own, which can grow in place next time.
        block = static_cast<uint8_t *>(vyrMalloc(newDataSize + kBlockHeader));
        if (!block) return 0;
        std::memcpy(block + kBlockHeader, old, static_cast<size_t>(std::min(oldSize, newDataSize)));
        freeRecord(list, old);
    } else {
        block = static_cast<uint8_t *>(vyrRealloc(blockOf(old), newDataSize + kBlockHeader, oldSize + kBlockHeader));
        if (!block) return 0;
    }
    void *moved = block + kBlockHeader;
    slotAt(list, k) = moved;
    sizeWord(moved) = static_cast<uint32_t>(newDataSize + kSizeWordCounts);
    for (int32_t h = 0; h < list->handleCapacity; ++h)
        if (list->handles[h] == old) list->handles[h] = moved;
    *data = moved;
    return 1;
}

int32_t objListCount(ObjectList *list, int16_t compact) {
    if (!list) return 0;
    if (compact && list->needsCompaction) {
        objListFreeDeleted(list);
        objListCompact(list);
    }
    return list->count;
}

void objListMarkDeleted(ObjectList *list, void *data) {
    if (!list || !data) return;
    sizeWord(data) |= kDeletedBit;
    list->needsCompaction = 1;
}

int objListIsDeleted(const void *data) { return data && (sizeWordOf(data) & kDeletedBit) != 0; }

int32_t objListDataSize(const void *data) {
    return data ? static_cast<int32_t>(sizeWordOf(data) & ~kDeletedBit) - kSizeWordCounts : 0;
}

void objListFreeDeleted(ObjectList *list) {
    if (!list) return;
    // A handle must not outlive its record: an entry that names a freed block
    // would hand out a dangling pointer.
    for (int32_t h = 0; h < list->handleCapacity; ++h)
        if (objListIsDeleted(list->handles[h])) objListDropHandle(list, h + 1);
    for (int32_t k = 0; k < list->count; ++k) {
        // Each size word lies in a block of its own: ask for a few ahead.
        if (k + 16 < list->count) __builtin_prefetch(slotAt(list, k + 16));
        void *&slot = slotAt(list, k);
        if (objListIsDeleted(slot)) {
            freeRecord(list, slot);
            slot = nullptr;
        }
    }
}

// One pass: every remaining record moves forward to the next free place, so
// the cost is linear in the count whatever the number of gaps.
void objListCompact(ObjectList *list) {
    if (!list) return;
    int32_t kept = 0;
    for (int32_t k = 0; k < list->count; ++k) {
        void *&slot = slotAt(list, k);
        if (!slot) continue;
        if (k != kept) {
            slotAt(list, kept) = slot;
            slot = nullptr;
        }
        ++kept;
    }
    if (kept == 0) {
        objListClear(list);
        return;
    }
    list->count = kept;
    // Pages behind the last record are released; the next insertion that
    // reaches one gives it slots again.
    for (int32_t p = ((kept - 1) >> 12) + 1; p < list->pageCount; ++p) {
        ObjListPage &page = list->pages[p];
        vyrFree(page.slots);
        page.slots = nullptr;
        page.capacity = 0;
    }
    list->needsCompaction = 0;
}

void *objListCopyRecord(ObjectList *from, ObjectList *to, int32_t index) {
    void *source = objListGet(from, index);
    if (!source || objListIsDeleted(source) || !to) return nullptr;
    const int32_t size = objListDataSize(source);
    void *copy = objListAppend(to, size);
    if (copy) std::memcpy(copy, source, static_cast<size_t>(size));
    return copy;
}

void objListMoveToEnd(ObjectList *list, int32_t index) {
    void *moving = objListGet(list, index);
    if (!moving) return;
    for (int32_t k = index - 1; k < list->count - 1; ++k) slotAt(list, k) = slotAt(list, k + 1);
    slotAt(list, list->count - 1) = moving;
}

void objListMoveToFront(ObjectList *list, int32_t index) {
    void *moving = objListGet(list, index);
    if (!moving) return;
    for (int32_t k = index - 1; k > 0; --k) slotAt(list, k) = slotAt(list, k - 1);
    slotAt(list, 0) = moving;
}

void objListPartition(ObjectList *list, int (*pick)(const void *data), int16_t toEnd) {
    if (!list || !pick || list->count < 2) return;
    std::vector<void *> picked, rest;
    for (int32_t k = 0; k < list->count; ++k) {
        void *slot = slotAt(list, k);
        (slot && pick(slot) ? picked : rest).push_back(slot);
    }
    if (picked.empty() || rest.empty()) return;
    const std::vector<void *> &first = toEnd ? rest : picked, &second = toEnd ? picked : rest;
    int32_t k = 0;
    for (void *slot : first) slotAt(list, k++) = slot;
    for (void *slot : second) slotAt(list, k++) = slot;
}

int16_t objListAddHandle(ObjectList *list, void *data) {
    if (!list) return -1;
    for (int32_t h = list->handleSearchFrom; h < list->handleCapacity; ++h)
        if (!list->handles[h]) {
            list->handles[h] = data;
            list->handleSearchFrom = h + 1;
            return static_cast<int16_t>(h + 1);
        }
    int32_t capacity = list->handleCapacity + kObjListHandleStep;
    if (capacity > kObjListMaxHandle) capacity = kObjListMaxHandle;
    void **handles = nullptr;
    if (capacity > list->handleCapacity)
        handles = static_cast<void **>(vyrRealloc(list->handles, capacity * int32_t(sizeof(void *)),
                                                  list->handleCapacity * int32_t(sizeof(void *))));
    if (!handles) {
        vyrAlertBeep(kAlertNoMemory);
        return -1;
    }
    const int32_t h = list->handleCapacity;
    list->handles = handles;
    list->handleCapacity = capacity;
    list->handles[h] = data;
    list->handleSearchFrom = h + 1;
    return static_cast<int16_t>(h + 1);
}

void *objListHandleRecord(const ObjectList *list, int32_t handle) {
    if (!list || handle < 1 || handle > list->handleCapacity) return nullptr;
    return list->handles[handle - 1];
}

void objListDropHandle(ObjectList *list, int32_t handle) {
    if (!list || handle < 1 || handle > list->handleCapacity) return;
    list->handles[handle - 1] = nullptr;
    if (handle - 1 < list->handleSearchFrom) list->handleSearchFrom = handle - 1;
}
