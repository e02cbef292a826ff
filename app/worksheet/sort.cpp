#include "app/worksheet/sort.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

#include "app/chart/chartdata.h"
#include "layer/core/vyraccess.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrmem.h"
#include "layer/core/vyrnum.h"
#include "layer/core/vyrwin.h"
#include "app/worksheet/tablecells.h"
#include "app/worksheet/tabledoc.h"
#include "resources/zelk_ids.h"

// The choices last confirmed in the panel, nonzero for numeric and for ascending; sortCmd offers
// them again the next time.
int16_t sortNumericSetting = 1;
int16_t sortAscendingSetting = 1;

namespace {
// Longer segments have at least 8 elements, so the first, second, middle and last, which the
// choice of the pivot handles, are four different ones.
constexpr size_t kInsertionMax = 7;
// The smaller part is always taken first, so pending segments never exceed
// log2(count) ≤ 31; the stack has room to spare.
constexpr int kStackSize = 64;

// One per thread, so that sorts running side by side do not disturb each other's count.
thread_local int32_t t_pendingPeak = 0;

// The operations of the sort on element indexes; ranges include lo and exclude hi. Elements are
// only ever exchanged, never held aside in a copy, because an exchange function may have to move
// more than the element, as swapChartRows does.
struct Sorter {
    char *base;
    size_t size;
    SortCompare compare;
    SortExchange exchange;
    int32_t exchangeCount;
    void *userData;

    char *at(size_t i) const { return base + i * size; }
    int16_t cmp(size_t a, size_t b) const { return compare(at(a), at(b)); }
    void swap(size_t a, size_t b) const { exchange(exchangeCount, at(a), at(b), userData); }

    void insertion(size_t lo, size_t hi) const {
        // Moves each element down by exchanges with its neighbour until that one is not greater;
        // equal elements are not exchanged here. The partitions in sortArray give no such promise,
        // so the whole sort may reorder equal elements.
        for (size_t k = lo + 1; k < hi; ++k)
            for (size_t m = k; m > lo && cmp(m - 1, m) > 0; --m) swap(m - 1, m);
    }

    // Restores the heap, largest on top, below `root`, provided both subtrees are heaps already.
    // root and n count from lo, so the children of 0 are 1 and 2.
    void siftDown(size_t lo, size_t root, size_t n) const {
        for (;;) {
            size_t child = 2 * root + 1;
            if (child >= n) return;
            if (child + 1 < n && cmp(lo + child, lo + child + 1) < 0) ++child;
            if (cmp(lo + root, lo + child) >= 0) return;
            swap(lo + root, lo + child);
            root = child;
        }
    }

    // Keeps the worst case at n log n when the pivots keep missing.
    void heapSort(size_t lo, size_t hi) const {
        // Needs at least one element, or n - 1 wraps. Entries from n / 2 on have no children, so
        // building starts just below; then the largest goes to the end again and again while the
        // heap shrinks.
        size_t n = hi - lo;
        for (size_t r = n / 2; r-- > 0;) siftDown(lo, r, n);
        for (size_t end = n - 1; end > 0; --end) {
            swap(lo, lo + end);
            siftDown(lo, 0, end);
        }
    }
};

// A range still to be sorted, hi excluded. The depth travels with it so that each branch is
// measured against the limit on its own.
struct Segment {
    size_t lo, hi;
    int depth;  // partitions above this segment
};
}  // namespace

// `count` is in 16-bit words, not bytes. Copying through memcpy lets the elements lie at any
// address.
void swapWords(int32_t count, void *a, void *b, void *) {
    auto *p = static_cast<unsigned char *>(a), *q = static_cast<unsigned char *>(b);
    for (int32_t i = 0; i < count; ++i, p += 2, q += 2) {
        uint16_t x, y;
        std::memcpy(&x, p, 2);
        std::memcpy(&y, q, 2);
        std::memcpy(p, &y, 2);
        std::memcpy(q, &x, 2);
    }
}

void swapBytes(int32_t count, void *a, void *b, void *) {
    auto *p = static_cast<unsigned char *>(a), *q = static_cast<unsigned char *>(b);
    for (int32_t i = 0; i < count; ++i) std::swap(p[i], q[i]);
}

// The most segments that waited at once in this thread's last sortArray; 0 when that call had
// nothing to partition or refused its arguments.
int32_t sortPendingPeak() { return t_pendingPeak; }

void sortArray(void *base, int32_t count, int32_t elementSize, SortCompare compare, SortExchange exchange,
               int32_t exchangeCount, void *userData) {
    t_pendingPeak = 0;
    // Unusable arguments leave the array untouched and are not reported; fewer than two elements
    // are sorted already.
    if (!base || !compare || count < 2 || elementSize < 1 || elementSize > 65535) return;
    if (!exchange) {
        // The count follows the unit: an element of 8 bytes is 4 words, one of 5 bytes is 5 bytes.
        exchange = elementSize % 2 == 0 ? swapWords : swapBytes;
        exchangeCount = elementSize % 2 == 0 ? elementSize / 2 : elementSize;
        userData = nullptr;
    }
    const Sorter s{static_cast<char *>(base), static_cast<size_t>(elementSize), compare, exchange, exchangeCount,
                   userData};
    // Twice the bits of the count: 1000 elements need 10 bits, so a segment with 20 partitions
    // above it goes to heapSort.
    const int depthLimit = 2 * std::bit_width(static_cast<uint32_t>(count));

    Segment stack[kStackSize];
    int pending = 0;
    Segment seg{0, static_cast<size_t>(count), 0};
    for (;;) {
        while (seg.hi - seg.lo > kInsertionMax) {
            const size_t lo = seg.lo, hi = seg.hi;
            if (seg.depth >= depthLimit) {
                s.heapSort(lo, hi);
                // Emptied, so that the insertion sort after the loop passes over what is already
                // in order.
                seg.hi = seg.lo;
                break;
            }
            // Median of three: the middle element comes to lo, and the three comparisons leave lo
            // + 1 not above lo and lo not above hi - 1. The pivot thus sits at lo, and its two
            // neighbours in value already stand on their sides, which is why the scans start
            // inside them. Taking the middle keeps sorted input from splitting badly.
            s.swap(lo + (hi - lo) / 2, lo);
            if (s.cmp(lo + 1, hi - 1) > 0) s.swap(lo + 1, hi - 1);
            if (s.cmp(lo, hi - 1) > 0) s.swap(lo, hi - 1);
            if (s.cmp(lo + 1, lo) > 0) s.swap(lo + 1, lo);
            // The bounds hold even when a comparator contradicts itself.
            size_t i = lo + 1, j = hi - 1;
            for (;;) {
                // Both scans also stop at elements equal to the pivot. The exchanges look
                // wasteful, but they make a run of equal keys split near its middle instead of
                // leaving one side almost empty.
                do ++i;
                while (i < hi - 1 && s.cmp(i, lo) < 0);
                do --j;
                while (j > lo && s.cmp(j, lo) > 0);
                // When i equals j the element there equals the pivot; the next round steps both
                // past it, and it ends up in neither part.
                if (i > j) break;
                if (i != j) s.swap(i, j);
            }
            // Element j is not above the pivot, so it may go to the front, and the pivot gets its
            // final place. What lies from j up to i is finished and left out of both segments.
            s.swap(lo, j);
            Segment left{lo, j, seg.depth + 1}, right{i < hi ? i : hi, hi, seg.depth + 1};
            bool leftLarger = left.hi - left.lo > right.hi - right.lo;
            stack[pending++] = leftLarger ? left : right;
            if (pending > t_pendingPeak) t_pendingPeak = pending;
            seg = leftLarger ? right : left;
        }
        if (seg.hi - seg.lo > 1) s.insertion(seg.lo, seg.hi);
        if (pending == 0) break;
        seg = stack[--pending];
    }
}

void sortArraySimple(void *base, int32_t count, int32_t elementSize, SortCompare compare) {
    sortArray(base, count, elementSize, compare, nullptr, 0, nullptr);
}

// Gives -1, 0 or 1 with the larger first: for 5 and 2 it is 0 - 1 = -1.
int16_t compareDoublesDescending(const void *a, const void *b) {
    double x, y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    return static_cast<int16_t>((x < y) - (x > y));
}

namespace {
// The column that the row comparators read; set by sortRowsByColumn.
thread_local int32_t t_rowSortColumn = 0;

// A value that is no number counts as missing.
double rowValue(const void *p) {
    // The array sorted holds row pointers, so p points to a pointer, and the column indexes the
    // row directly. Replacing NaN matters because it would tie with every number and leave no
    // consistent order.
    const double v = (*static_cast<double *const *>(p))[t_rowSortColumn];
    return std::isnan(v) ? kChartMissing : v;
}

int16_t rowsAscending(const void *a, const void *b) {
    const double x = rowValue(a), y = rowValue(b);
    return static_cast<int16_t>((x > y) - (x < y));
}
int16_t rowsDescending(const void *a, const void *b) { return rowsAscending(b, a); }

// The labels go with their rows; entry r of the row table is row r.
void swapChartRows(int32_t, void *a, void *b, void *userData) {
    // Row numbers come from the distance to the start of data.rows, so this works only when that
    // very table is being sorted. Just the pointers change places; the values stay in memory where
    // they are.
    ChartData &data = *static_cast<ChartData *>(userData);
    auto *p = static_cast<double **>(a), *q = static_cast<double **>(b);
    std::swap(*p, *q);
    data.rowLabels[static_cast<size_t>(p - data.rows.data())].swap(
        data.rowLabels[static_cast<size_t>(q - data.rows.data())]);
}
}  // namespace

// Column and first row count from 1. Gives 0 with nothing moved when the range does not fit; a
// count of 0 or 1 is a success.
int sortRowsByColumn(ChartData *data, int32_t column, int32_t firstRow, int32_t count, int16_t ascending) {
    if (!data || column < 1 || column > data->columnCount || firstRow < 1 || count < 0) return 0;
    // Added in 64 bits so that a large count cannot overflow. With 10 rows, 7 from row 4 end at 10
    // and pass, 8 end at 11 and do not.
    if (static_cast<int64_t>(firstRow) + count - 1 > data->rowCount) return 0;
    const size_t rows = static_cast<size_t>(data->rowCount) + 1;
    if (data->rows.size() < rows || data->rowLabels.size() < rows) return 0;
    // The comparators receive nothing but two elements, so the column reaches them this way and
    // must be set before the sort.
    t_rowSortColumn = column;
    sortArray(data->rows.data() + firstRow, count, static_cast<int32_t>(sizeof(double *)),
              ascending ? rowsAscending : rowsDescending, swapChartRows, 1, data);
    return 1;
}

namespace {
// One line's sort value, taken from its cell once before sorting.
struct SortKey {
    // The `numeric` argument of sortDocByColumn decides which member is filled, and the comparator
    // must be chosen by the same flag. The text is not a copy: it points into the column's cell
    // storage.
    union {
        double value;
        const char *text;  // null for an empty cell
    };
    // Moves with the key, and tells permute afterwards where the entry came from.
    int32_t line;
};

const SortKey &key(const void *p) { return *static_cast<const SortKey *>(p); }

// The sign rather than the difference, which would be cut to 0 for 1.4 and 1.0.
int16_t sign(double a, double b) { return static_cast<int16_t>((a > b) - (a < b)); }

int16_t numericAscending(const void *a, const void *b) { return sign(key(a).value, key(b).value); }
int16_t numericDescending(const void *a, const void *b) { return sign(key(b).value, key(a).value); }

// Empty cells come first; two empty cells are equal.
int16_t textAscending(const void *a, const void *b) {
    const char *x = key(a).text, *y = key(b).text;
    // An empty cell against a text gives 0 - 1 = -1. textDescending turns the arguments round, so
    // there the empty cells come last.
    if (!x || !y) return static_cast<int16_t>((x != nullptr) - (y != nullptr));
    // Compares byte by byte, so "10" comes before "9". Only the sign of the result has a meaning,
    // and its size need not fit 16 bits.
    int r = std::strcmp(x, y);
    return static_cast<int16_t>((r > 0) - (r < 0));
}

int16_t textDescending(const void *a, const void *b) { return textAscending(b, a); }

void swapKeys(int32_t, void *a, void *b, void *) { std::swap(*static_cast<SortKey *>(a), *static_cast<SortKey *>(b)); }

// Puts the entries of lines 1 to n in the sorted order: entry 1 + k takes
// the entry of the line that the k-th key came from.
template <typename T>
void permute(T *entries, const SortKey *keys, int32_t n, T *scratch) {
    for (int32_t k = 0; k < n; ++k) scratch[k] = entries[keys[k].line];
    std::memcpy(entries + 1, scratch, sizeof(T) * static_cast<size_t>(n));
}
}  // namespace

int sortDocByColumn(TableDoc *doc, int16_t ascending, int16_t numeric, int32_t column) {
    if (!doc || column < 0 || column >= doc->columnCount) return 0;
    if (doc->lineCount <= 1) return 1;
    // Empty lines at the end are left out, otherwise an ascending text sort would bring them to
    // the top. If no line has data, the whole table counts.
    int32_t last = doc->lineCount - 1;
    while (last >= 0 && !docLineHasData(doc, last)) --last;
    if (last < 0) last = doc->lineCount - 1;
    doc->sortColumn = column;
    const int32_t n = last;
    if (n < 2) return 1;

    // Both blocks before anything moves: a failure leaves the order as it was.
    auto *keys = static_cast<SortKey *>(vyrMalloc(static_cast<int32_t>(sizeof(SortKey)) * n));
    // Sized for the 32-bit cell handles; the 16-bit line flags later use the same block and need
    // half of it.
    auto *scratch = static_cast<uint32_t *>(vyrMalloc(static_cast<int32_t>(sizeof(uint32_t)) * n));
    if (!keys || !scratch) {
        vyrFree(keys);
        vyrFree(scratch);
        vyrAlertBeep(kAlertNoMemory);
        return 0;
    }
    const TableCellColumn &store = doc->cells[column];
    for (int32_t k = 0; k < n; ++k) {
        SortKey &entry = keys[k];
        entry.line = k + 1;
        // Handle 0 is an empty cell. In a numeric sort it counts as 0 and so lands between the
        // negative and the positive numbers.
        uint32_t h = store.handles[k + 1];
        if (numeric) {
            // A NaN (0 times an exponent beyond the doubles) would compare equal
            // to everything; its number is 0.
            double v = h ? vyrAtof(cellHandleText(store, h)) : 0.0;
            entry.value = std::isnan(v) ? 0.0 : v;
        } else {
            entry.text = h ? cellHandleText(store, h) : nullptr;
        }
    }
    SortCompare compare = numeric ? (ascending ? numericAscending : numericDescending)
                                  : (ascending ? textAscending : textDescending);
    sortArray(keys, n, static_cast<int32_t>(sizeof(SortKey)), compare, swapKeys, 1, nullptr);

    // Every column follows the same keys, which keeps the lines whole. Only handles move, and only
    // after the last comparison.
    for (int32_t c = 0; c < doc->columnCount; ++c) permute(doc->cells[c].handles, keys, n, scratch);
    permute(doc->lineFlags, keys, n, reinterpret_cast<int16_t *>(scratch));
    vyrFree(keys);
    vyrFree(scratch);
    return 1;
}

int sortTableByColumn(VyrWindow *window, int16_t ascending, int16_t numeric, int32_t column) {
    return sortDocByColumn(tableDocOf(window), ascending, numeric, column);
}

// The three values are both the initial state and the answer. They change only when the panel is
// left with OK, which gives 1; any other exit, or a panel that cannot be loaded, gives 0.
int sortPanel(int16_t *numeric, int16_t *ascending, int32_t *column) {
    enum : int16_t { kAscending = 4, kDescending = 5, kNumeric = 7, kText = 8, kColumn = 9, kOk = 10 };
    VyrForm form{};
    if (!vyrFormLoad(&form, "RSCPANEL", 9, nullptr)) return 0;
    form.helpPanel = 21205;
    vyrObjSelect(&form, *ascending ? kAscending : kDescending, 1);
    vyrObjSelect(&form, *numeric ? kNumeric : kText, 1);
    vyrObjSetInt(&form, kColumn, *column);
    const int16_t exit = vyrFormDo(&form, kColumn);
    // Read before the form is freed. The column is passed on as entered, and sortCmd checks its
    // range.
    if (exit == kOk) {
        *ascending = static_cast<int16_t>(vyrObjIsSelected(&form, kAscending));
        *numeric = static_cast<int16_t>(vyrObjIsSelected(&form, kNumeric));
        *column = vyrObjGetInt(&form, kColumn);
    }
    vyrFormFree(&form);
    return exit == kOk ? 1 : 0;
}

void sortCmd(VyrWindow *window) {
    TableDoc *doc = tableDocOf(window);
    if (!doc) return;
    // The panel works on copies, so cancelling leaves the settings as they were.
    int16_t numeric = sortNumericSetting, ascending = sortAscendingSetting;
    int32_t column = doc->anchorColumn;
    if (!sortPanel(&numeric, &ascending, &column)) return;
    // Kept before the column is checked: a wrong column number does not lose the other two
    // choices.
    sortNumericSetting = numeric;
    sortAscendingSetting = ascending;
    if (column < 0 || column >= doc->columnCount) {
        vyrAlertBeep(kAlertSortNoColumn);
        return;
    }
    sortDocByColumn(doc, ascending, numeric, column);
    vyrWinRedraw(window, nullptr);
}
