#pragma once
// The application's one in-place sort, and the worksheet's line sort.
#include <cstdint>

#include "layer/core/vyralert.h"

struct VyrWindow;
struct TableDoc;
struct ChartData;

// Negative when a belongs before b, 0 when equal, positive when after.
using SortCompare = int16_t (*)(const void *a, const void *b);
// Exchanges the elements at a and b and whatever the caller keeps beside
// them; the count and the user data are the caller's.
using SortExchange = void (*)(int32_t count, void *a, void *b, void *userData);

void swapWords(int32_t count, void *a, void *b, void *userData);  // count 16-bit words
void swapBytes(int32_t count, void *a, void *b, void *userData);  // count bytes

// Sorts count elements of 1 to 65535 bytes in place; not stable. Without an
// exchange, elements are swapped as words (even sizes) or bytes (odd sizes).
// Allocates nothing.
void sortArray(void *base, int32_t count, int32_t elementSize, SortCompare compare, SortExchange exchange,
               int32_t exchangeCount, void *userData);
void sortArraySimple(void *base, int32_t count, int32_t elementSize, SortCompare compare);
// Most pending segments the last sortArray of this thread held at once.
int32_t sortPendingPeak();

// Sorts count rows of a chart's data block, from entry firstRow of its row
// table on, by the value in one column; each row's label goes with it. A
// missing value (+infinity) comes last in the ascending order. 1, or 0 when
// the rows or the column lie outside the block (nothing moves).
int sortRowsByColumn(ChartData *data, int32_t column, int32_t firstRow, int32_t count, int16_t ascending);

// For arrays of doubles: the greater value first.
int16_t compareDoublesDescending(const void *a, const void *b);

// Sort settings, kept until the program ends.
extern int16_t sortNumericSetting;    // 1 numeric (default), 0 text
extern int16_t sortAscendingSetting;  // 1 ascending (default), 0 descending

// Sorts lines 1 to L (L the last line holding data) by one column; each line
// keeps its texts and its flag together. 1, or 0 after an alert.
int sortTableByColumn(VyrWindow *window, int16_t ascending, int16_t numeric, int32_t column);
int sortDocByColumn(TableDoc *doc, int16_t ascending, int16_t numeric, int32_t column);

// Menu command 71.
void sortCmd(VyrWindow *window);
// The sort form; 1 when confirmed, with the three values stored.
int sortPanel(int16_t *numeric, int16_t *ascending, int32_t *column);
