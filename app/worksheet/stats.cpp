#include "app/worksheet/stats.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/chart/chartdata.h"
#include "layer/core/vyrmem.h"
#include "layer/core/vyrnum.h"
#include "layer/core/vyrwork.h"
#include "app/worksheet/tablecmds.h"
#include "app/worksheet/tabledoc.h"
#include "app/worksheet/tablefile.h"
#include "app/worksheet/tablewin.h"
#include "resources/zelk_ids.h"

namespace {
using Block = std::unique_ptr<void, decltype(&vyrFree)>;

TableOpener g_opener = nullptr;

VyrWindow *openNewTable() {
    if (g_opener) return g_opener();
    return openTableDocument("", 1);
}

// Doubles as keys whose unsigned order is their numeric order.
uint64_t orderKey(double v) {
    const auto u = std::bit_cast<uint64_t>(v);
    return u >> 63 ? ~u : u | (uint64_t{1} << 63);
}
double fromOrderKey(uint64_t k) { return std::bit_cast<double>(k >> 63 ? k & ~(uint64_t{1} << 63) : ~k); }

// A key kept in a double's room: the sort turns values into keys and back
// within the same memory.
uint64_t keyAt(const void *keys, int32_t i) {
    uint64_t k;
    std::memcpy(&k, static_cast<const char *>(keys) + static_cast<size_t>(i) * sizeof k, sizeof k);
    return k;
}
void putKey(void *keys, int32_t i, uint64_t k) {
    std::memcpy(static_cast<char *>(keys) + static_cast<size_t>(i) * sizeof k, &k, sizeof k);
}

constexpr int32_t kRadixLeast = 256;

// Ascending by radix, eleven bits a pass, through `spare` (room for n keys);
// passes in which every key has the same digit are skipped. A column of a
// million values is sorted in a few passes over memory instead of twenty
// comparisons a value. Short columns, or none given room, go to std::sort.
void sortAscending(double *v, int32_t n, void *spare) {
    if (n < 2) return;
    if (n < kRadixLeast || !spare) {
        std::sort(v, v + n);
        return;
    }
    constexpr int kBits = 11, kPasses = 6;
    constexpr size_t kBuckets = size_t{1} << kBits;
    uint32_t counts[kBuckets * kPasses] = {};
    for (int32_t i = 0; i < n; ++i) {
        const uint64_t k = orderKey(v[i]);
        putKey(v, i, k);
        for (int p = 0; p < kPasses; ++p) ++counts[p * kBuckets + ((k >> (p * kBits)) & (kBuckets - 1))];
    }
    void *from = v, *to = spare;
    for (int p = 0; p < kPasses; ++p) {
        uint32_t *c = counts + p * kBuckets;
        const uint64_t firstDigit = (keyAt(from, 0) >> (p * kBits)) & (kBuckets - 1);
        if (c[firstDigit] == static_cast<uint32_t>(n)) continue;
        uint32_t at = 0;
        for (size_t b = 0; b < kBuckets; ++b) {
            const uint32_t k = c[b];
            c[b] = at;
            at += k;
        }
        for (int32_t i = 0; i < n; ++i) {
            const uint64_t k = keyAt(from, i);
            putKey(to, static_cast<int32_t>(c[(k >> (p * kBits)) & (kBuckets - 1)]++), k);
        }
        std::swap(from, to);
    }
    if (from != v) std::memcpy(v, from, static_cast<size_t>(n) * sizeof(uint64_t));
    for (int32_t i = 0; i < n; ++i) v[i] = fromOrderKey(keyAt(v, i));
}

// Room for the keys of n values; null when there is none, and none is needed
// below the radix sort's least count.
void *sortRoom(int32_t n) {
    const int64_t bytes = int64_t{n} * static_cast<int64_t>(sizeof(uint64_t));
    return n >= kRadixLeast && bytes <= INT32_MAX ? vyrMalloc(static_cast<int32_t>(bytes)) : nullptr;
}

// The valid values of a column, ascending, at 1 to count; null after the
// out-of-memory alert.
double *sortedColumn(const ChartDef *chart, int32_t column, int32_t *count, Block &owner) {
    const ChartData &d = chart->data;
    const int64_t bytes = (int64_t{d.rowCount} + 1) * static_cast<int64_t>(sizeof(double));
    void *p = bytes <= INT32_MAX ? vyrMalloc(static_cast<int32_t>(bytes)) : nullptr;
    if (!p) {
        vyrAlertBeep(kAlertNoMemory);
        return nullptr;
    }
    owner.reset(p);
    auto *v = static_cast<double *>(p);
    int32_t n = 0;
    for (int32_t r = 1; r <= d.rowCount; ++r) {
        const double x = d.at(r, column);
        if (x < kChartMissing) v[++n] = x;
    }
    Block spare(sortRoom(n), vyrFree);
    sortAscending(v + 1, n, spare.get());
    *count = n;
    return v;
}

// The value at a position among sorted values at 1 to count: between two
// values their mean.
double valueAt(const double *v, int32_t count, double position) {
    const double whole = std::floor(position);
    const int32_t i = std::clamp(static_cast<int32_t>(whole), int32_t{1}, count);
    if (position == whole || i >= count) return v[i];
    return (v[i] + v[i + 1]) / 2.0;
}

int16_t outOfMemory() {
    vyrAlertBeep(kAlertNoMemory);
    return 0;
}

// A cell text of at most 60 characters: titles built from long names are
// cut here rather than refused by the worksheet.
std::string cellText(std::string text) {
    if (text.size() > static_cast<size_t>(kCellTextMax)) text.resize(kCellTextMax);
    return text;
}

// A title and its count part; the title gives way so that the count stays.
std::string countTitle(std::string title, const char *count) {
    const size_t room = kCellTextMax - std::strlen(count);
    if (title.size() > room) title.resize(room);
    return title + count;
}
}  // namespace

void setStatisticsTableOpener(TableOpener opener) { g_opener = opener; }

int16_t meanAndDeviation(BoxStats *box, int32_t count, const double *sorted) {
    if (count < 2) return 0;
    double sum = 0.0;
    for (int32_t i = 1; i <= count; ++i) sum += sorted[i];
    const double mean = sum / count;
    double squares = 0.0;
    for (int32_t i = 1; i <= count; ++i) squares += (sorted[i] - mean) * (sorted[i] - mean);
    box->mean = mean;
    box->deviation = std::sqrt(squares / (count - 1));
    return 1;
}

int16_t geometricHarmonicMeans(int32_t count, const double *sorted, BoxStats *box) {
    box->geometric = -1.0;
    box->harmonic = -1.0;
    if (count < 1 || !(sorted[1] > 0.0)) return 0;  // ascending: the first is the least
    double logs = 0.0, inverses = 0.0;
    for (int32_t i = 1; i <= count; ++i) {
        logs += std::log10(sorted[i]);
        inverses += 1.0 / sorted[i];
    }
    box->geometric = vyrPow(10.0, logs / count);
    box->harmonic = count / inverses;
    return 1;
}

int16_t sumValidValues(const ChartDef *chart, int32_t column, double *sum) {
    const ChartData &d = chart->data;
    double s = 0.0;
    int16_t any = 0;
    for (int32_t r = 1; r <= d.rowCount; ++r) {
        const double v = d.at(r, column);
        if (v < kChartMissing) {
            s += v;
            any = 1;
        }
    }
    *sum = s;
    return any;
}

namespace {
// The box of a column's valid values, ascending at 1 to n; false when there
// are too few for it (the caller alerts).
bool boxOfSorted(const double *v, int32_t n, BoxStats *box) {
    box->count = n;
    if (!meanAndDeviation(box, n, v) || n < kBoxStatsLeastCount) return false;
    box->minimum = v[1];
    box->maximum = v[n];
    const double c = n;
    const double half = std::floor((c + 1.0) / 2.0);
    box->median = valueAt(v, n, (c + 1.0) / 2.0);
    box->lowerHinge = valueAt(v, n, (half + 1.0) / 2.0);
    box->upperHinge = valueAt(v, n, c - (half + 1.0) / 2.0 + 1.0);
    box->lowerQuartile = valueAt(v, n, (c + 1.0) * 0.25);
    box->upperQuartile = valueAt(v, n, (c + 1.0) * 0.75);
    box->hingeSpread = box->upperHinge - box->lowerHinge;
    const double notch = 1.58 * box->hingeSpread / std::sqrt(c);
    box->notchLow = box->median - notch;
    box->notchHigh = box->median + notch;
    box->innerLow = box->lowerHinge - 1.5 * box->hingeSpread;
    box->innerHigh = box->upperHinge + 1.5 * box->hingeSpread;
    box->outerLow = box->lowerHinge - 3.0 * box->hingeSpread;
    box->outerHigh = box->upperHinge + 3.0 * box->hingeSpread;
    geometricHarmonicMeans(n, v, box);
    box->valid = 1;
    return true;
}

void tooFewValues(int32_t column) {
    vyrAlert(kAlertTooFewValues, 1, static_cast<int>(column), static_cast<int>(kBoxStatsLeastCount));
}
}  // namespace

int16_t calcBoxStats(const ChartDef *chart, int32_t column, int32_t *count, double *values, BoxStats *box) {
    *count = 0;
    Block owner(nullptr, vyrFree);
    int32_t n = 0;
    const double *v = sortedColumn(chart, column, &n, owner);
    if (!v) return 0;
    *count = n;
    if (values && n > 0) std::memcpy(values + 1, v + 1, sizeof(double) * static_cast<size_t>(n));
    if (boxOfSorted(v, n, box)) return 1;
    tooFewValues(chart->data.sheetColumn(column));
    return 0;
}

int16_t writeNumberCell(VyrWindow *window, int32_t line, int32_t column, double value) {
    char text[64];
    vyrRealToStrAuto(text, sizeof text, value, 0, 0);
    return static_cast<int16_t>(setCell(window, line, column, text, 0));
}

int16_t writeStatisticsLabels(VyrWindow *window) {
    for (int i = 0; i < kStatisticsColumns; ++i) {
        char label[kCellTextMax + 1];
        vyrGetStringCopy(kStrStatisticsLabelFirst + static_cast<StringId>(i), label, sizeof label);
        if (!setCell(window, 0, i + 1, label, 0)) return 0;
    }
    return 1;
}

namespace {
// The statistics command fills one record again for each column.
BoxStats g_box;

int16_t writeNotCalculated(VyrWindow *window, int32_t line, int32_t column) {
    char text[kCellTextMax + 1];
    vyrGetStringCopy(kStrNotCalculated, text, sizeof text);
    return static_cast<int16_t>(setCell(window, line, column, text, 0));
}

// The seventeen values of one line; 0 when a cell could not be stored.
int16_t writeStatisticsLine(VyrWindow *window, int32_t line, const std::string &name, const BoxStats &b, double sum,
                            bool anySum) {
    const double mean = sum / b.count;
    const double se = b.deviation / std::sqrt(static_cast<double>(b.count));
    const double row[kStatisticsColumns] = {sum,
                                            mean,
                                            b.deviation,
                                            se,
                                            mean - 2.05 * se,
                                            mean - 1.64 * se,
                                            mean + 1.64 * se,
                                            mean + 2.05 * se,
                                            b.median,
                                            b.lowerQuartile,
                                            b.upperQuartile,
                                            (b.upperQuartile - b.lowerQuartile) / 2.0,
                                            b.minimum,
                                            b.maximum,
                                            static_cast<double>(b.count),
                                            b.harmonic,
                                            b.geometric};
    if (!setCell(window, line, 0, cellText(name).c_str(), 0))
        return 0;
    for (int i = 0; i < kStatisticsColumns; ++i) {
        const bool missing = (i == 0 && !anySum) || (i >= 15 && !(row[i] > 0.0));
        if (!(missing ? writeNotCalculated(window, line, i + 1) : writeNumberCell(window, line, i + 1, row[i])))
            return 0;
    }
    return 1;
}
}  // namespace

namespace {
// One column's statistics, made on a helper thread.
struct ColumnOutcome {
    BoxStats box{};
    double sum = 0.0;
    int32_t count = 0;
    bool boxed = false, outOfRange = false;
    StatisticsValueOutOfRange where;
};

struct ColumnsWork {
    const StatisticsColumns *columns;
    std::vector<ColumnOutcome> outcomes;  // at 1 to count
    std::atomic<int32_t> next{1};
    std::atomic<bool> shortOfMemory{false};
};

// A task takes column after column through one block of its own, the values
// and the sort's keys side by side: memory touched for the first time costs
// more than the work on it.
void columnTask(void *argument, int32_t) {
    auto &w = *static_cast<ColumnsWork *>(argument);
    const StatisticsColumns &cs = *w.columns;
    const int64_t room = int64_t{cs.rows} + 1;
    const int64_t bytes = 2 * room * static_cast<int64_t>(sizeof(double));
    void *block = bytes <= INT32_MAX ? vyrMalloc(static_cast<int32_t>(bytes)) : nullptr;
    if (!block) {
        w.shortOfMemory = true;
        return;
    }
    Block owner(block, vyrFree);
    auto *v = static_cast<double *>(block);
    void *spare = v + room;
    for (int32_t c; (c = w.next.fetch_add(1)) <= cs.count;) {
        ColumnOutcome &o = w.outcomes[static_cast<size_t>(c)];
        const int32_t n = cs.values(cs.source, c, v, &o.where);
        if (n < 0) {
            o.outOfRange = true;
            continue;
        }
        // The sum in row order, as sumValidValues adds, before the sort.
        double sum = 0.0;
        for (int32_t i = 1; i <= n; ++i) sum += v[i];
        o.sum = sum;
        o.count = n;
        sortAscending(v + 1, n, spare);
        o.boxed = boxOfSorted(v, n, &o.box);
    }
}

// The valid values of a data block's column in row order.
int32_t blockValues(const void *source, int32_t column, double *out, StatisticsValueOutOfRange *) {
    const ChartData &d = *static_cast<const ChartData *>(source);
    int32_t n = 0;
    for (int32_t r = 1; r <= d.rowCount; ++r) {
        const double x = d.rows[static_cast<size_t>(r)][column];
        if (x < kChartMissing) out[++n] = x;
    }
    return n;
}

// Threads for the columns: a column's work is a few milliseconds.
constexpr int32_t kColumnThreads = 8;
}  // namespace

int16_t makeStatisticsTableOf(const StatisticsColumns &columns, int16_t silent, VyrWindow **table) {
    *table = nullptr;
    ColumnsWork work{&columns, {}};
    try {
        work.outcomes.resize(static_cast<size_t>(std::max(columns.count, 0)) + 1);
    } catch (const std::bad_alloc &) {
        return outOfMemory();
    }
    const int32_t tasks = std::min(columns.count, kColumnThreads);
    if (tasks > 0) vyrRunTasks(tasks, columnTask, &work, tasks);
    if (work.shortOfMemory) return outOfMemory();
    for (int32_t c = 1; c <= columns.count; ++c)
        if (const ColumnOutcome &o = work.outcomes[static_cast<size_t>(c)]; o.outOfRange) {
            vyrAlert(kAlertChartValueRange, 1, static_cast<long>(o.where.line), static_cast<long>(o.where.column));
            return 0;
        }
    if (columns.rows < 2) {
        vyrAlertBeep(kAlertChartTooFewData);
        return 0;
    }
    *table = openNewTable();
    if (!*table) return 0;
    if (!writeStatisticsLabels(*table)) return outOfMemory();
    int32_t line = 1;
    bool alerted = false;
    for (int32_t c = 1; c <= columns.count; ++c) {
        const ColumnOutcome &o = work.outcomes[static_cast<size_t>(c)];
        g_box = o.box;
        // Messages name the column as the worksheet numbers it.
        const int32_t shown = columns.shownColumns ? columns.shownColumns[c] : c;
        if (!o.boxed) {
            tooFewValues(shown);
            alerted = true;
            continue;
        }
        if (!writeStatisticsLine(*table, line, columns.names[c], g_box, o.sum, o.count > 0)) return outOfMemory();
        if (!(g_box.geometric > 0.0) && !silent) {
            vyrAlert(kAlertNotPositive, 1, static_cast<int>(shown));
            alerted = true;
        }
        ++line;
    }
    updateTableExtent(*table);
    // An alert lets the new window paint while lines are still to come.
    if (alerted) vyrWinRedraw(*table, nullptr);
    return 1;
}

int16_t makeStatisticsTable(ChartDef *chart, int16_t silent) {
    if (!chart) return 0;
    if (chart->data.rowCount < 2) {
        vyrAlertBeep(kAlertChartTooFewData);
        return 0;
    }
    StatisticsColumns columns;
    columns.count = chart->data.columnCount;
    columns.rows = chart->data.rowCount;
    columns.names = chart->data.columnNames.data();
    columns.values = blockValues;
    columns.source = &chart->data;
    return makeStatisticsTableOf(columns, silent, &chart->ownerWindow);
}

int16_t makeHistogramTable(ChartDef *chart, int16_t silent) {
    if (!chart) return 0;
    const int32_t y = countColumnsOfType(kRoleY, chart);
    if (y == 0) return 0;
    double minimum = 0.0, maximum = 0.0;
    if (!columnsOfTypeMinMax(kRoleY, chart, &minimum, &maximum, 1)) return 0;

    const ChartData &d = chart->data;
    const int32_t k0 = static_cast<int32_t>(2.0 * nthRoot(static_cast<double>(d.rowCount), 3));
    double width = k0 > 0 ? (maximum - minimum) / k0 : 0.0;
    double first = minimum + width / 2.0;
    int32_t k = k0 + 1;
    if (!silent) {
        do {
            if (!histogramPanel(&first, &width, &k)) return 0;
        } while (k < 1 || k >= kTableMaxLines || !(width > 0.0) || !std::isfinite(width) || !std::isfinite(first));
    } else if (!(width > 0.0) || !std::isfinite(width)) {
        // All values equal: classes of width 1, the first centred on the value.
        width = 1.0;
        first = minimum;
    }
    const double start = first - width / 2.0;

    // Frequency and cumulative frequency per class and Y column.
    const int64_t entries = int64_t{k} * 2 * y;
    const int64_t bytes = entries * static_cast<int64_t>(sizeof(uint32_t));
    void *block = bytes <= INT32_MAX ? vyrMalloc(static_cast<int32_t>(bytes)) : nullptr;
    if (!block) return outOfMemory();
    Block owner(block, vyrFree);
    auto *counts = static_cast<uint32_t *>(block);
    std::memset(counts, 0, static_cast<size_t>(bytes));
    auto freq = [&](int32_t cls, int32_t j) -> uint32_t & { return counts[(int64_t{cls} * y + j) * 2]; };
    auto cum = [&](int32_t cls, int32_t j) -> uint32_t & { return counts[(int64_t{cls} * y + j) * 2 + 1]; };

    std::vector<int32_t> yColumns;
    for (int32_t c = 1; c <= d.columnCount; ++c)
        if (d.role(c) == kRoleY) yColumns.push_back(c);
    for (int32_t j = 0; j < y; ++j) {
        const int32_t c = yColumns[static_cast<size_t>(j)];
        for (int32_t r = 1; r <= d.rowCount; ++r) {
            const double v = d.at(r, c);
            if (!(v >= start) || !(v < kChartMissing)) continue;
            const double q = (v - start) / width;
            if (q < k) ++freq(static_cast<int32_t>(q), j);
        }
        uint32_t running = 0;
        for (int32_t i = 0; i < k; ++i) cum(i, j) = running += freq(i, j);
    }

    VyrWindow *table = openNewTable();
    chart->ownerWindow = table;
    if (!table) return 0;
    char centreTitle[kCellTextMax + 1];
    vyrGetStringCopy(kStrClassCentre, centreTitle, sizeof centreTitle);
    if (!setCell(table, 0, 0, "@HIST", 0) || !setCell(table, 0, 1, centreTitle, 0)) return outOfMemory();
    for (int32_t i = 0; i < k; ++i) {
        const int32_t line = i + 1;
        char centre[64];
        vyrRealToStrAuto(centre, sizeof centre, first + i * width, 0, 0);
        if (!setCell(table, line, 0, centre, 0) || !setCell(table, line, 1, centre, 0)) return outOfMemory();
        for (int32_t j = 0; j < y; ++j) {
            if (!writeNumberCell(table, line, 2 * j + 2, freq(i, j)) ||
                !writeNumberCell(table, line, 2 * j + 3, cum(i, j)))
                return outOfMemory();
        }
    }
    char cumulative[kCellTextMax + 1];
    vyrGetStringCopy(kStrCumulative, cumulative, sizeof cumulative);
    for (int32_t j = 0; j < y; ++j) {
        char total[32];
        std::snprintf(total, sizeof total, " n=%ld", static_cast<long>(cum(k - 1, j)));
        const std::string &name = d.columnNames[static_cast<size_t>(yColumns[static_cast<size_t>(j)])];
        if (!setCell(table, 0, 2 * j + 2, countTitle(name, total).c_str(), 0) ||
            !setCell(table, 0, 2 * j + 3, countTitle(std::string(cumulative) + " " + name, total).c_str(), 0))
            return outOfMemory();
    }
    updateTableExtent(table);
    return 1;
}
