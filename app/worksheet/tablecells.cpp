#include "tablecells.h"

#include <bit>
#include <cstring>

#include "layer/core/vyrmem.h"

namespace {
constexpr uint32_t kFirstChunkSlots = 8;
constexpr int kChunkCount = 24;  // 8 << 23 slots a class, far beyond a column's lines
constexpr uint32_t kIndexMask = 0x3FFFFFFF;
constexpr int kClassShift = 30;

int32_t slotBytes(int cls) { return int32_t{8} << cls; }

int classFor(int32_t len) {
    if (len < 8) return 0;
    if (len < 16) return 1;
    if (len < 32) return 2;
    return 3;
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
}  // namespace

struct TableCellPool {
    struct SlotClass {
        char *chunks[kChunkCount];
        uint32_t used;      // slots handed out so far, free or live
        uint32_t freeHead;  // index + 1 of the first free slot, 0 for none
    } classes[kCellSlotClasses];
};

namespace {
char *slotAddress(TableCellPool *pool, int cls, uint32_t index) {
    int k;
    uint32_t off;
    locate(index, &k, &off);
    return pool->classes[cls].chunks[k] + static_cast<size_t>(off) * static_cast<size_t>(slotBytes(cls));
}

// Index of a free slot of the class, or -1 when memory runs out.
int64_t takeSlot(TableCellPool *pool, int cls) {
    auto &c = pool->classes[cls];
    if (c.freeHead) {
        uint32_t index = c.freeHead - 1;
        char *slot = slotAddress(pool, cls, index);
        std::memcpy(&c.freeHead, slot, sizeof c.freeHead);
        return index;
    }
    uint32_t index = c.used;
    int k;
    uint32_t off;
    locate(index, &k, &off);
    if (k >= kChunkCount) return -1;
    if (!c.chunks[k]) {
        int64_t bytes = int64_t{chunkSlots(k)} * slotBytes(cls);
        if (bytes > INT32_MAX) return -1;
        c.chunks[k] = static_cast<char *>(vyrMalloc(static_cast<int32_t>(bytes)));
        if (!c.chunks[k]) return -1;
    }
    ++c.used;
    return index;
}

void releaseSlot(TableCellPool *pool, int cls, uint32_t index) {
    auto &c = pool->classes[cls];
    char *slot = slotAddress(pool, cls, index);
    std::memcpy(slot, &c.freeHead, sizeof c.freeHead);
    c.freeHead = index + 1;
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

int cellStoreText(TableCellColumn &column, uint32_t *handle, const char *text, int32_t len) {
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
    int64_t index = takeSlot(column.pool, cls);
    if (index < 0) return 0;
    char *slot = slotAddress(column.pool, cls, static_cast<uint32_t>(index));
    std::memcpy(slot, text, static_cast<size_t>(len));
    slot[len] = '\0';
    cellFreeHandle(column, old);
    *handle = (static_cast<uint32_t>(cls) << kClassShift) | (static_cast<uint32_t>(index) + 1);
    return 1;
}

void cellColumnFree(TableCellColumn &column) {
    if (column.pool) {
        for (auto &c : column.pool->classes)
            for (char *chunk : c.chunks) vyrFree(chunk);
        vyrFree(column.pool);
    }
    vyrFree(column.handles);
    column.handles = nullptr;
    column.pool = nullptr;
}
