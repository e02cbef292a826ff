#include "app/worksheet/tablecells.h"

#include <bit>
#include <cstring>

#include "layer/core/vyrmem.h"

namespace {
constexpr uint32_t kFirstChunkSlots = 8;
constexpr int kChunkCount = 24;  // 8 << 23 slots a class, far beyond a column's lines
constexpr int kClassShift = 28;
constexpr uint32_t kIndexMask = (uint32_t{1} << kClassShift) - 1;
static_assert(kCellSlotClasses <= (1 << (32 - kClassShift)), "the class must fit the handle's top bits");
static_assert((kFirstChunkSlots << (kChunkCount - 1)) <= kIndexMask, "every slot index must fit the handle");

constexpr int32_t kSlotStep = 4;
int32_t slotBytes(int cls) { return kSlotStep * (cls + 1); }

// The smallest class whose slot holds the text and its terminator.
int classFor(int32_t len) { return len / kSlotStep; }

// A short text and its terminator into a slot of its class, in whole words
// where the text allows (never reading past it).
inline void putText(char *slot, const char *text, int32_t len) {
    if (len >= 8) {
        // The first and the last eight bytes, overlapping, and what lies between.
        std::memcpy(slot, text, 8);
        for (int32_t at = 8; at + 8 < len; at += 8) std::memcpy(slot + at, text + at, 8);
        std::memcpy(slot + len - 8, text + len - 8, 8);
    } else if (len >= 4) {
        std::memcpy(slot, text, 4);
        std::memcpy(slot + len - 4, text + len - 4, 4);
    } else {
        for (int32_t i = 0; i < len; ++i) slot[i] = text[i];
    }
    slot[len] = '\0';
}

uint32_t chunkSlots(int k) { return k == 0 ? kFirstChunkSlots : kFirstChunkSlots << (k - 1); }

// Slot i lives in chunk k at offset i - (first slot of k).
void locate(uint32_t i, int *chunk, uint32_t *offset) {
    if (i < kFirstChunkSlots) {
        *chunk = 0;
        *offset = i;
        return;
    }
    int k = std::bit_width(i / kFirstChunkSlots);
    *chunk = k;
    *offset = i - (kFirstChunkSlots << (k - 1));
}

struct SlotClass {
    char *chunks[kChunkCount];
    uint32_t used;      // slots handed out so far, free or live
    uint32_t freeHead;  // index + 1 of the first free slot, 0 for none
    char *next;         // the first slot never handed out, in the newest chunk
    uint32_t room;      // slots left after `next` in that chunk
};
}  // namespace

// A class's record is made when the column first holds a text of its size,
// so a column of short numbers pays for one or two classes, not all.
struct TableCellPool {
    SlotClass *classes[kCellSlotClasses];
};

namespace {
char *slotAddress(const TableCellPool *pool, int cls, uint32_t index) {
    int k;
    uint32_t off;
    locate(index, &k, &off);
    return pool->classes[cls]->chunks[k] + static_cast<size_t>(off) * static_cast<size_t>(slotBytes(cls));
}

// A free slot of the class and its index, or null when memory runs out.
char *takeSlot(TableCellPool *pool, int cls, uint32_t *index) {
    SlotClass *c = pool->classes[cls];
    if (!c) {
        c = static_cast<SlotClass *>(vyrMalloc(sizeof(SlotClass)));
        if (!c) return nullptr;
        pool->classes[cls] = c;
    }
    if (c->freeHead) {
        *index = c->freeHead - 1;
        char *slot = slotAddress(pool, cls, *index);
        std::memcpy(&c->freeHead, slot, sizeof c->freeHead);
        return slot;
    }
    if (!c->room) {
        // The newest chunk is full: the next slot opens the next chunk.
        int k;
        uint32_t off;
        locate(c->used, &k, &off);
        if (k >= kChunkCount) return nullptr;
        if (!c->chunks[k]) {
            int64_t bytes = int64_t{chunkSlots(k)} * slotBytes(cls);
            if (bytes > INT32_MAX) return nullptr;
            c->chunks[k] = static_cast<char *>(vyrMalloc(static_cast<int32_t>(bytes)));
            if (!c->chunks[k]) return nullptr;
        }
        c->next = c->chunks[k] + static_cast<size_t>(off) * static_cast<size_t>(slotBytes(cls));
        c->room = chunkSlots(k) - off;
    }
    *index = c->used++;
    char *slot = c->next;
    c->next += slotBytes(cls);
    --c->room;
    return slot;
}

void releaseSlot(TableCellPool *pool, int cls, uint32_t index) {
    SlotClass *c = pool->classes[cls];
    char *slot = slotAddress(pool, cls, index);
    std::memcpy(slot, &c->freeHead, sizeof c->freeHead);
    c->freeHead = index + 1;
}
}  // namespace

int32_t tableCapacityFor(int32_t count) {
    if (count <= 0) return 0;
    if (count <= 16) return 16;
    int shift = std::bit_width(static_cast<uint32_t>(count)) - 4;
    int64_t step = int64_t{1} << shift;
    int64_t cap = (int64_t{count} + step - 1) / step * step;
    return cap > INT32_MAX ? INT32_MAX : static_cast<int32_t>(cap);
}

const char *cellHandleText(const TableCellColumn &column, uint32_t handle) {
    if (!handle || !column.pool) return "";
    return slotAddress(column.pool, static_cast<int>(handle >> kClassShift), (handle & kIndexMask) - 1);
}

void cellFreeHandle(TableCellColumn &column, uint32_t handle) {
    if (!handle || !column.pool) return;
    releaseSlot(column.pool, static_cast<int>(handle >> kClassShift), (handle & kIndexMask) - 1);
}

namespace {
// Kept out of line, so that the common case above needs no saved registers.
[[gnu::noinline]] int storeGeneral(TableCellColumn &column, uint32_t *handle, const char *text, int32_t len);
}

int cellStoreText(TableCellColumn &column, uint32_t *handle, const char *text, int32_t len) {
    // Most texts go to an empty cell, in a size the column already holds
    // with room left in its newest chunk (an import, a computed column).
    if (len > 0 && !*handle && column.pool) {
        const int cls = classFor(len);
        SlotClass *c = column.pool->classes[cls];
        if (c && !c->freeHead && c->room) {
            char *slot = c->next;
            c->next += slotBytes(cls);
            --c->room;
            putText(slot, text, len);
            *handle = (static_cast<uint32_t>(cls) << kClassShift) | ++c->used;
            return 1;
        }
    }
    return storeGeneral(column, handle, text, len);
}

namespace {
int storeGeneral(TableCellColumn &column, uint32_t *handle, const char *text, int32_t len) {
    uint32_t old = *handle;
    if (len <= 0) {
        cellFreeHandle(column, old);
        *handle = 0;
        return 1;
    }
    int cls = classFor(len);
    if (old && static_cast<int>(old >> kClassShift) == cls) {
        // Same class: rewrite in place (the text may overlap its own slot).
        char *slot = slotAddress(column.pool, cls, (old & kIndexMask) - 1);
        std::memmove(slot, text, static_cast<size_t>(len));
        slot[len] = '\0';
        return 1;
    }
    if (!column.pool) {
        column.pool = static_cast<TableCellPool *>(vyrMalloc(sizeof(TableCellPool)));
        if (!column.pool) return 0;
    }
    uint32_t index = 0;
    char *slot = takeSlot(column.pool, cls, &index);
    if (!slot) return 0;
    putText(slot, text, len);
    if (old) cellFreeHandle(column, old);
    *handle = (static_cast<uint32_t>(cls) << kClassShift) | (index + 1);
    return 1;
}
}  // namespace

void cellColumnFree(TableCellColumn &column) {
    if (column.pool) {
        for (SlotClass *c : column.pool->classes) {
            if (!c) continue;
            for (char *chunk : c->chunks) vyrFree(chunk);
            vyrFree(c);
        }
        vyrFree(column.pool);
    }
    vyrFree(column.handles);
    column.handles = nullptr;
    column.pool = nullptr;
}
