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

// Capacity (in elements) reserved for a count: grows in steps of at most an
// eighth, so growing one line at a time copies each handle a bounded number of times.
int32_t tableCapacityFor(int32_t count);

// The text behind a handle ("" for 0).
const char *cellHandleText(const TableCellColumn &column, uint32_t handle);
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
// Frees the handles array and the pool.
void cellColumnFree(TableCellColumn &column);
