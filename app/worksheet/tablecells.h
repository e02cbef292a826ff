#pragma once
// Storage of the worksheet's cell texts, one store per column.
//
// A column keeps one 32-bit handle per line (0 = empty) and a pool of text
// slots in sixteen size classes, 4 to 64 bytes in steps of 4 (the last holding
// the longest text of 60 characters and its terminator). Slots live in chunks
// that double in size and never move, so a text's address stays put until its
// cell is written; freed slots go on a free list of their class. A
// million-line column of numbers thus costs one allocation per used size class
// per doubling instead of one per cell, and 4 + 12 bytes for a typical number
// of ten or eleven characters. Empty columns own no pool at all, and a pool
// holds only the classes its texts use. Moving lines or columns moves handles,
// never texts.
//
// A handle may also stand for an automatic line title, "word n": its text is
// made when first read, in pages of the column that never move, instead of
// a stored copy a line. The number travels with the handle, so a title moved
// to another line keeps its text, as a stored one would.
#include <cstdint>

struct TableCellPool;

struct TableCellColumn {
    uint32_t *handles;  // one per line of the table; null when the table has no lines
    TableCellPool *pool;  // null until the column first holds a text
};

constexpr int kCellSlotClasses = 16;
// The size class of a text of len characters (1 to 60): its slot holds it and its terminator.
constexpr int cellSlotClass(int32_t len) { return len / 4; }

// Capacity (in elements) reserved for a count: grows in steps of at most an
// eighth, so growing one line at a time copies each handle a bounded number of times.
int32_t tableCapacityFor(int32_t count);

// The text behind a handle ("" for 0).
const char *cellHandleText(const TableCellColumn &column, uint32_t handle);
// Whether the handle stands for an automatic title (its text made when first read).
constexpr uint32_t kCellTitleMark = 0xF8000000u;
constexpr bool cellHandleIsTitle(uint32_t handle) { return (handle & kCellTitleMark) == kCellTitleMark; }
// Hands visit the column's slots of each size class handed out so far (free
// ones among them), a run of `count` slots of `slotBytes` bytes lying one after
// another at a time, each holding a text and its terminator.
void cellVisitSlots(const TableCellColumn &column,
                    void (*visit)(void *argument, const char *slots, int32_t slotBytes, uint32_t count), void *argument);
// Its length, without making the text of a title.
int32_t cellHandleLength(const TableCellColumn &column, uint32_t handle);
// Stores the text (length len ≤ 60) in place of the old handle's text and
// gives the new handle; 0 with the old text kept when memory runs out.
// An empty text frees the slot and gives handle 0 (always succeeds).
int cellStoreText(TableCellColumn &column, uint32_t *handle, const char *text, int32_t len);
void cellFreeHandle(TableCellColumn &column, uint32_t handle);
// "word number" cut to 60 characters into title (room for 61); gives its length.
int32_t cellTitleText(const char *word, int32_t number, char *title);
// Puts the automatic title "word number" in place of the old handle's text;
// 0 with the old text kept when memory runs out.
int cellStoreTitle(TableCellColumn &column, uint32_t *handle, const char *word, int32_t number);
// Hands out counts[c] slots of each class c as one run of indices from first[c] on, their
// chunks allocated, so that writers of disjoint parts of the runs may fill
// them side by side (cellWriteReserved). The indices are those storing the
// texts one by one into empty cells would take. -1, nothing changed, when a
// class holds free slots (texts are then stored one by one); 0 when memory
// runs out, the column as good as before. With first null, only asks
// whether slots can be handed out (-1 or 1).
int cellReserveSlots(TableCellColumn &column, const int32_t counts[kCellSlotClasses],
                     uint32_t first[kCellSlotClasses]);
// One writer's place in the reserved slots of a class: the next index, set
// before the first write; the rest is the writer's own.
struct CellSlotWriter {
    uint32_t index;
    uint32_t room = 0;
    char *next = nullptr;
};
// Writes the text (1 to 60 characters, of the writer's class) into the next
// reserved slot and gives its handle. Safe beside writers of other slots.
uint32_t cellWriteReserved(const TableCellColumn &column, CellSlotWriter &writer, const char *text, int32_t len);
// Touches the pages of the next counts[c] slots of each class beyond those
// handed out, in the chunks already there, so that writing them later
// faults no page; changes nothing the column holds. Safe beside readers of
// the column, not beside stores into it.
void cellTouchAhead(const TableCellColumn &column, const int32_t counts[kCellSlotClasses]);
// Whether automatic titles of the word can be stored in the column side by
// side (cellStoreTitle from several threads, each on its own lines): makes
// the column's record of titles when it has none; false when memory runs
// out or the column keeps titles of another word.
bool cellTitlesReady(TableCellColumn &column, const char *word);
// Makes room for counts[c] more texts of each class c (the class of a text
// of len characters is len / 4) beyond the slots handed out, the chunks
// missing taken as one block a class, so that storing many texts allocates
// once; room never written is never touched. 0 when memory runs out, with
// the column as good as before.
int cellReserveTexts(TableCellColumn &column, const int32_t counts[kCellSlotClasses]);
// Stores texts into a column's empty cells as cellStoreText does, the place
// where each size of text goes next kept aside while it runs: until finish
// (or its end) nothing else may store into the column or free from it.
class CellAppender {
public:
    explicit CellAppender(TableCellColumn &column);
    CellAppender(const CellAppender &) = delete;
    CellAppender &operator=(const CellAppender &) = delete;
    ~CellAppender() { finish(); }
    // The handle of the text (1 to 60 characters) stored for an empty cell;
    // 0 when memory runs out.
    uint32_t store(const char *text, int32_t len) {
        const int cls = cellSlotClass(len);
        Next &n = next_[cls];
        if (n.room) {
            char *slot = n.slot;
            n.slot += 4 * (cls + 1);
            --n.room;
            putText(slot, text, len);
            return (static_cast<uint32_t>(cls) << kClassShift) | ++n.used;
        }
        return storeSlowly(text, len);
    }
    // Gives the places back to the column.
    void finish();

private:
    static constexpr int kClassShift = 28;
    // The text and its terminator into its slot, in whole words where the text allows.
    static void putText(char *slot, const char *text, int32_t len) {
        if (len >= 8) {
            __builtin_memcpy(slot, text, 8);
            for (int32_t at = 8; at + 8 < len; at += 8) __builtin_memcpy(slot + at, text + at, 8);
            __builtin_memcpy(slot + len - 8, text + len - 8, 8);
        } else if (len >= 4) {
            __builtin_memcpy(slot, text, 4);
            __builtin_memcpy(slot + len - 4, text + len - 4, 4);
        } else {
            for (int32_t i = 0; i < len; ++i) slot[i] = text[i];
        }
        slot[len] = '\0';
    }
    struct Next {
        char *slot = nullptr;  // null: the column keeps the place
        uint32_t room = 0, used = 0;
    };
    uint32_t storeSlowly(const char *text, int32_t len);
    void take(int cls);
    void give(int cls);
    TableCellColumn &column_;
    Next next_[kCellSlotClasses];
};

// Frees the handles array and the pool.
void cellColumnFree(TableCellColumn &column);
// Frees `count` columns of `lines` lines; the pages of large ones are given
// back side by side first, which takes a fraction of freeing them in turn.
void cellColumnsFree(TableCellColumn *columns, int32_t count, int32_t lines);
