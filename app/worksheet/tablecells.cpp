#include "app/worksheet/tablecells.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <cstring>
#include <new>

#include "layer/core/vyrmem.h"
#include "layer/core/vyrwork.h"

namespace {
constexpr uint32_t kFirstChunkSlots = 8;
constexpr int kChunkCount = 24;  // 8 << 23 slots a class, far beyond a column's lines
constexpr int kClassShift = 28;
constexpr uint32_t kIndexMask = (uint32_t{1} << kClassShift) - 1;
static_assert(kCellSlotClasses <= (1 << (32 - kClassShift)), "the class must fit the handle's top bits");
static_assert((kFirstChunkSlots << (kChunkCount - 1)) <= kIndexMask, "every slot index must fit the handle");

// Title handles: the mark, then the line number. Slot handles never reach
// the mark: their largest index lies far below bit 27.
constexpr uint32_t kTitleMark = kCellTitleMark;
constexpr int kTitleNumberBits = 20;
constexpr int32_t kTitlesPerPage = 4096;
constexpr int kTitlePages = (1 << kTitleNumberBits) / kTitlesPerPage;
constexpr int32_t kTextMax = 60;
static_assert(((uint32_t{kCellSlotClasses - 1} << kClassShift) | (kFirstChunkSlots << (kChunkCount - 1))) < kTitleMark,
              "a slot handle must never look like a title");
static_assert((int64_t{1} << kTitleNumberBits) <= int64_t{~kTitleMark} + 1, "the number must fit below the mark");

bool isTitle(uint32_t handle) { return (handle & kTitleMark) == kTitleMark; }

constexpr int32_t kSlotStep = 4;
int32_t slotBytes(int cls) { return kSlotStep * (cls + 1); }

// The smallest class whose slot holds the text and its terminator.
int classFor(int32_t len) { return cellSlotClass(len); }
static_assert(cellSlotClass(kSlotStep) == 1 && cellSlotClass(kTextMax) == kCellSlotClasses - 1,
              "one class a slot step");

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
    uint32_t borrowed;  // bit k: chunk k lies in an earlier chunk's block, freed with it
};
}  // namespace

// The texts of a column's automatic titles, a page of them at a time as
// they are read; pages are published once and never move, so a text read
// stays valid, also for threads reading the column side by side.
struct TitlePages {
    char word[kTextMax + 1];
    int32_t wordLength;
    int32_t stride;  // bytes a title in a page
    std::atomic<char *> pages[kTitlePages];
};

// A class's record is made when the column first holds a text of its size,
// so a column of short numbers pays for one or two classes, not all.
struct TableCellPool {
    SlotClass *classes[kCellSlotClasses];
    TitlePages *titles;  // null until the column first holds an automatic title
};

namespace {
char *slotAddress(const TableCellPool *pool, int cls, uint32_t index) {
    int k;
    uint32_t off;
    locate(index, &k, &off);
    return pool->classes[cls]->chunks[k] + static_cast<size_t>(off) * static_cast<size_t>(slotBytes(cls));
}

// The class's record, made when missing; null when memory runs out.
SlotClass *classOf(TableCellPool *pool, int cls) {
    if (!pool->classes[cls]) pool->classes[cls] = static_cast<SlotClass *>(vyrMalloc(sizeof(SlotClass)));
    return pool->classes[cls];
}

// The column's record of the class, made with its pool when missing; null when memory runs out.
SlotClass *columnClass(TableCellColumn &column, int cls) {
    if (!column.pool) column.pool = static_cast<TableCellPool *>(vyrMalloc(sizeof(TableCellPool)));
    return column.pool ? classOf(column.pool, cls) : nullptr;
}

// Chunk k of the class allocated; false when memory runs out.
bool chunkReady(SlotClass *c, int cls, int k) {
    if (c->chunks[k]) return true;
    int64_t bytes = int64_t{chunkSlots(k)} * slotBytes(cls);
    if (bytes > INT32_MAX) return false;
    c->chunks[k] = static_cast<char *>(vyrMalloc(static_cast<int32_t>(bytes)));
    return c->chunks[k] != nullptr;
}

// A free slot of the class and its index, or null when memory runs out.
char *takeSlot(TableCellPool *pool, int cls, uint32_t *index) {
    SlotClass *c = classOf(pool, cls);
    if (!c) return nullptr;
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
        if (k >= kChunkCount || !chunkReady(c, cls, k)) return nullptr;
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

int32_t cellTitleText(const char *word, int32_t number, char *title) {
    // Without printf: an import writes one a line.
    char text[kTextMax + 16];
    size_t n = word ? strnlen(word, kTextMax) : 0;
    if (n) std::memcpy(text, word, n);
    text[n++] = ' ';
    n = static_cast<size_t>(std::to_chars(text + n, text + sizeof text - 1, number).ptr - text);
    n = std::min<size_t>(n, kTextMax);
    std::memcpy(title, text, n);
    title[n] = '\0';
    return static_cast<int32_t>(n);
}

namespace {
const char *titleText(const TableCellColumn &column, uint32_t handle) {
    TitlePages *t = column.pool ? column.pool->titles : nullptr;
    const auto number = static_cast<int32_t>(handle & ~kTitleMark);
    if (!t) return "";
    std::atomic<char *> &slot = t->pages[number / kTitlesPerPage];
    char *page = slot.load(std::memory_order_acquire);
    if (!page) {
        const int32_t first = number / kTitlesPerPage * kTitlesPerPage;
        page = static_cast<char *>(vyrMalloc(kTitlesPerPage * t->stride));
        if (!page) {
            // Out of memory the text is still right, if not kept for long.
            thread_local char spare[kTextMax + 1];
            cellTitleText(t->word, number, spare);
            return spare;
        }
        for (int32_t i = 0; i < kTitlesPerPage; ++i) cellTitleText(t->word, first + i, page + i * t->stride);
        char *none = nullptr;
        if (!slot.compare_exchange_strong(none, page, std::memory_order_acq_rel)) {
            vyrFree(page);
            page = none;
        }
    }
    return page + (number % kTitlesPerPage) * t->stride;
}
}  // namespace

namespace {
// The column's record of titles, made for the word when it has none; null when memory runs out.
const TitlePages *titlePagesOf(TableCellColumn &column, const char *word, int32_t wordLength) {
    if (!column.pool) column.pool = static_cast<TableCellPool *>(vyrMalloc(sizeof(TableCellPool)));
    if (column.pool && !column.pool->titles) {
        if (void *room = vyrMalloc(sizeof(TitlePages))) {
            auto *t = new (room) TitlePages{};
            if (wordLength) std::memcpy(t->word, word, static_cast<size_t>(wordLength));
            t->wordLength = wordLength;
            // The longest number below the bound has seven digits.
            t->stride = std::min(wordLength + 1 + 7, kTextMax) + 1;
            column.pool->titles = t;
        }
    }
    return column.pool ? column.pool->titles : nullptr;
}

bool sameWord(const TitlePages *t, const char *word, int32_t wordLength) {
    return t->wordLength == wordLength &&
           (!wordLength || std::memcmp(t->word, word, static_cast<size_t>(wordLength)) == 0);
}
}  // namespace

bool cellTitlesReady(TableCellColumn &column, const char *word) {
    const int32_t wordLength = word ? static_cast<int32_t>(strnlen(word, kTextMax)) : 0;
    const TitlePages *t = titlePagesOf(column, word, wordLength);
    return t && sameWord(t, word, wordLength);
}

int cellStoreTitle(TableCellColumn &column, uint32_t *handle, const char *word, int32_t number) {
    const int32_t wordLength = word ? static_cast<int32_t>(strnlen(word, kTextMax)) : 0;
    if (number >= 0 && number < (int32_t{1} << kTitleNumberBits)) {
        const TitlePages *t = titlePagesOf(column, word, wordLength);
        if (!t) return 0;
        if (sameWord(t, word, wordLength)) {
            cellFreeHandle(column, *handle);
            *handle = kTitleMark | static_cast<uint32_t>(number);
            return 1;
        }
    }
    // Another word than the column's titles use, or a number beyond them: stored as text.
    char text[kTextMax + 1];
    return cellStoreText(column, handle, text, cellTitleText(word, number, text));
}

const char *cellHandleText(const TableCellColumn &column, uint32_t handle) {
    if (isTitle(handle)) return titleText(column, handle);
    if (!handle || !column.pool) return "";
    return slotAddress(column.pool, static_cast<int>(handle >> kClassShift), (handle & kIndexMask) - 1);
}

void cellVisitSlots(const TableCellColumn &column,
                    void (*visit)(void *argument, const char *slots, int32_t slotBytes, uint32_t count), void *argument) {
    for (int cls = 0; column.pool && cls < kCellSlotClasses; ++cls) {
        const SlotClass *c = column.pool->classes[cls];
        for (int k = 0; c && k < kChunkCount; ++k) {
            const uint32_t first = k == 0 ? 0 : kFirstChunkSlots << (k - 1);
            if (first >= c->used) break;
            visit(argument, c->chunks[k], slotBytes(cls), std::min(chunkSlots(k), c->used - first));
        }
    }
}

int32_t cellHandleLength(const TableCellColumn &column, uint32_t handle) {
    const TitlePages *t = isTitle(handle) && column.pool ? column.pool->titles : nullptr;
    if (!t) return static_cast<int32_t>(std::strlen(cellHandleText(column, handle)));
    int32_t digits = 1;
    for (auto n = static_cast<int32_t>(handle & ~kTitleMark); n >= 10; n /= 10) ++digits;
    return std::min(t->wordLength + 1 + digits, kTextMax);
}

void cellFreeHandle(TableCellColumn &column, uint32_t handle) {
    if (!handle || !column.pool || isTitle(handle)) return;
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

CellAppender::CellAppender(TableCellColumn &column) : column_(column) {
    static_assert(kClassShift == ::kClassShift, "the appender makes the column's handles");
    for (int cls = 0; cls < kCellSlotClasses; ++cls) take(cls);
}

void CellAppender::take(int cls) {
    // A class with free slots fills them first: its texts go the general way.
    const SlotClass *c = column_.pool ? column_.pool->classes[cls] : nullptr;
    if (c && !c->freeHead && c->room) next_[cls] = Next{c->next, c->room, c->used};
}

void CellAppender::give(int cls) {
    Next &n = next_[cls];
    if (!n.slot) return;
    SlotClass *c = column_.pool->classes[cls];
    c->next = n.slot;
    c->room = n.room;
    c->used = n.used;
    n = Next{};
}

uint32_t CellAppender::storeSlowly(const char *text, int32_t len) {
    const int cls = cellSlotClass(len);
    give(cls);
    uint32_t handle = 0;
    const int stored = cellStoreText(column_, &handle, text, len);
    take(cls);
    return stored ? handle : 0;
}

void CellAppender::finish() {
    for (int cls = 0; cls < kCellSlotClasses; ++cls) give(cls);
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
    if (old && !isTitle(old) && static_cast<int>(old >> kClassShift) == cls) {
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

int cellReserveSlots(TableCellColumn &column, const int32_t counts[kCellSlotClasses],
                     uint32_t first[kCellSlotClasses]) {
    // Checked before anything changes: free slots would be taken first one by one.
    for (int cls = 0; cls < kCellSlotClasses; ++cls) {
        const SlotClass *c = column.pool ? column.pool->classes[cls] : nullptr;
        if (counts[cls] > 0 && c && c->freeHead) return -1;
        if (!first && c && c->freeHead) return -1;
    }
    if (!first) return 1;
    for (int cls = 0; cls < kCellSlotClasses; ++cls) {
        first[cls] = 0;
        if (counts[cls] <= 0) continue;
        SlotClass *c = columnClass(column, cls);
        if (!c) return 0;
        const uint64_t end = uint64_t{c->used} + static_cast<uint64_t>(counts[cls]);
        int last;
        uint32_t off;
        if (end > kIndexMask) return 0;
        locate(static_cast<uint32_t>(end - 1), &last, &off);
        if (last >= kChunkCount) return 0;
        // Chunks made here and left unused when a later one fails serve later stores.
        int k;
        locate(c->used, &k, &off);
        for (; k <= last; ++k)
            if (!chunkReady(c, cls, k)) return 0;
    }
    for (int cls = 0; cls < kCellSlotClasses; ++cls) {
        if (counts[cls] <= 0) continue;
        SlotClass *c = column.pool->classes[cls];
        first[cls] = c->used;
        c->used += static_cast<uint32_t>(counts[cls]);
        // The next store one by one goes on after the run, as if it had stored it.
        int k;
        uint32_t off;
        locate(c->used, &k, &off);
        c->room = k < kChunkCount && c->chunks[k] ? chunkSlots(k) - off : 0;
        c->next = c->room ? c->chunks[k] + static_cast<size_t>(off) * static_cast<size_t>(slotBytes(cls)) : nullptr;
    }
    return 1;
}

void cellTouchAhead(const TableCellColumn &column, const int32_t counts[kCellSlotClasses]) {
    constexpr size_t kPage = 4096;
    for (int cls = 0; column.pool && cls < kCellSlotClasses; ++cls) {
        const SlotClass *c = column.pool->classes[cls];
        if (!c || counts[cls] <= 0) continue;
        const size_t bytes = static_cast<size_t>(slotBytes(cls));
        const uint64_t to = std::min<uint64_t>(uint64_t{c->used} + static_cast<uint64_t>(counts[cls]), kIndexMask);
        for (uint64_t i = c->used; i < to;) {
            int k;
            uint32_t off;
            locate(static_cast<uint32_t>(i), &k, &off);
            if (k >= kChunkCount || !c->chunks[k]) break;
            const uint64_t end = std::min<uint64_t>(to, i - off + chunkSlots(k));
            // Slots never handed out are zero, and stay so.
            volatile char *at = c->chunks[k] + static_cast<size_t>(off) * bytes;
            volatile char *const stop = c->chunks[k] + static_cast<size_t>(off + (end - i)) * bytes;
            for (; at < stop; at += kPage) *at = 0;
            i = end;
        }
    }
}

uint32_t cellWriteReserved(const TableCellColumn &column, CellSlotWriter &writer, const char *text, int32_t len) {
    const int cls = classFor(len);
    if (!writer.room) {
        int k;
        uint32_t off;
        locate(writer.index, &k, &off);
        const size_t at = static_cast<size_t>(off) * static_cast<size_t>(slotBytes(cls));
        writer.next = column.pool->classes[cls]->chunks[k] + at;
        writer.room = chunkSlots(k) - off;
    }
    putText(writer.next, text, len);
    writer.next += slotBytes(cls);
    --writer.room;
    return (static_cast<uint32_t>(cls) << kClassShift) | ++writer.index;
}

int cellReserveTexts(TableCellColumn &column, const int32_t counts[kCellSlotClasses]) {
    for (int cls = 0; cls < kCellSlotClasses; ++cls) {
        if (counts[cls] <= 0) continue;
        SlotClass *c = columnClass(column, cls);
        if (!c) return 0;
        // The chunks from the first one missing up to the one holding the last slot asked for.
        const uint64_t last = std::min<uint64_t>(uint64_t{c->used} + static_cast<uint64_t>(counts[cls]) - 1,
                                                 (uint64_t{kFirstChunkSlots} << (kChunkCount - 1)) - 1);
        int first = 0, upTo = 0;
        uint32_t off = 0;
        locate(static_cast<uint32_t>(last), &upTo, &off);
        while (first < kChunkCount && c->chunks[first]) ++first;
        int64_t bytes = 0;
        for (int k = first; k <= upTo; ++k) bytes += int64_t{chunkSlots(k)} * slotBytes(cls);
        // Beyond one block's reach the rest grows chunk by chunk.
        while (upTo >= first && bytes > INT32_MAX) bytes -= int64_t{chunkSlots(upTo--)} * slotBytes(cls);
        if (upTo < first) continue;
        char *block = static_cast<char *>(vyrMalloc(static_cast<int32_t>(bytes)));
        if (!block) return 0;
        for (int k = first; k <= upTo; ++k) {
            c->chunks[k] = block;
            if (k > first) c->borrowed |= uint32_t{1} << k;
            block += static_cast<size_t>(chunkSlots(k)) * static_cast<size_t>(slotBytes(cls));
        }
    }
    return 1;
}

namespace {
// Blocks given back a page at a time before they are freed, and the bytes
// at either end of a block that the allocator may keep its records in.
constexpr int64_t kReleaseAtLeast = int64_t{1} << 20;
constexpr int64_t kAllocatorMargin = 64;

void releaseBlock(void *block, int64_t bytes) {
    if (block && bytes >= kReleaseAtLeast)
        vyrMemRelease(static_cast<char *>(block) + kAllocatorMargin, bytes - 2 * kAllocatorMargin);
}

struct Release {
    TableCellColumn *columns;
    int32_t lines;
};

void releaseColumn(void *argument, int32_t index) {
    const auto *r = static_cast<const Release *>(argument);
    const TableCellColumn &column = r->columns[index];
    releaseBlock(column.handles, int64_t{r->lines} * static_cast<int64_t>(sizeof(uint32_t)));
    if (!column.pool) return;
    for (int cls = 0; cls < kCellSlotClasses; ++cls) {
        const SlotClass *c = column.pool->classes[cls];
        if (!c) continue;
        for (int k = 0; k < kChunkCount; ++k) {
            if (!c->chunks[k] || (c->borrowed >> k & 1)) continue;
            // The block runs on through the chunks that lie in it.
            int64_t bytes = int64_t{chunkSlots(k)} * slotBytes(cls);
            for (int j = k + 1; j < kChunkCount && (c->borrowed >> j & 1); ++j) bytes += int64_t{chunkSlots(j)} * slotBytes(cls);
            releaseBlock(c->chunks[k], bytes);
        }
    }
}
}  // namespace

void cellColumnsFree(TableCellColumn *columns, int32_t count, int32_t lines) {
    if (!columns || count <= 0) return;
    // Columns of a few pages each are freed as they are.
    constexpr int32_t kManyLines = 1 << 16;
    if (count > 1 && lines >= kManyLines) {
        Release release{columns, lines};
        vyrRunTasks(count, releaseColumn, &release, 8);
    }
    for (int32_t c = 0; c < count; ++c) cellColumnFree(columns[c]);
}

void cellColumnFree(TableCellColumn &column) {
    if (column.pool) {
        for (SlotClass *c : column.pool->classes) {
            if (!c) continue;
            for (int k = 0; k < kChunkCount; ++k)
                if (!(c->borrowed >> k & 1)) vyrFree(c->chunks[k]);
            vyrFree(c);
        }
        if (TitlePages *t = column.pool->titles) {
            for (auto &page : t->pages) vyrFree(page.load());
            t->~TitlePages();
            vyrFree(t);
        }
        vyrFree(column.pool);
    }
    vyrFree(column.handles);
    column.handles = nullptr;
    column.pool = nullptr;
}
