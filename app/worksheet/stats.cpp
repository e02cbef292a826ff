#include "app/worksheet/stats.h"

#include <algorithm>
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

// Ascending by radix, eleven bits a pass; passes in which every key has the
// same digit are skipped. A column of a million values is sorted in a few
// passes over memory instead of twenty comparisons a value.
void sortAscending(double *v, int32_t n) {
    if (n < 2) return;
    constexpr int kBits = 11, kPasses = 6;
    constexpr size_t kBuckets = size_t{1} << kBits;
    const int64_t bytes = int64_t{n} * static_cast<int64_t>(sizeof(uint64_t));
    void *spare = n >= 256 && bytes <= INT32_MAX / 2 ? vyrMalloc(static_cast<int32_t>(2 * bytes)) : nullptr;
    if (!spare) {
        std::sort(v, v + n);
        return;
    }
    Block owner(spare, vyrFree);
    auto *from = static_cast<uint64_t *>(spare);
    uint64_t *to = from + n;
    std::vector<uint32_t> counts(kBuckets * kPasses, 0);
    for (int32_t i = 0; i < n; ++i) {
        const uint64_t k = orderKey(v[i]);
        from[i] = k;
        for (int p = 0; p < kPasses; ++p) ++counts[p * kBuckets + ((k >> (p * kBits)) & (kBuckets - 1))];
    }
    for (int p = 0; p < kPasses; ++p) {
        uint32_t *c = counts.data() + p * kBuckets;
        const uint64_t firstDigit = (from[0] >> (p * kBits)) & (kBuckets - 1);
        if (c[firstDigit] == static_cast<uint32_t>(n)) continue;
        uint32_t at = 0;
        for (size_t b = 0; b < kBuckets; ++b) {
            const uint32_t k = c[b];
            c[b] = at;
            at += k;
        }
        for (int32_t i = 0; i < n; ++i) to[c[(from[i] >> (p * kBits)) & (kBuckets - 1)]++] = from[i];
        std::swap(from, to);
    }
    for (int32_t i = 0; i < n; ++i) v[i] = fromOrderKey(from[i]);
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
    sortAscending(v + 1, n);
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
// The box of a column's valid values, ascending at 1 to n.
int16_t boxOfSorted(int32_t column, const double *v, int32_t n, BoxStats *box) {
    box->count = n;
    if (!meanAndDeviation(box, n, v) || n < kBoxStatsLeastCount) {
        vyrAlert(kAlertTooFewValues, 1, static_cast<int>(column), static_cast<int>(kBoxStatsLeastCount));
        return 0;
    }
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
    return 1;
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
    return boxOfSorted(column, v, n, box);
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
int16_t writeStatisticsLine(VyrWindow *window, int32_t line, const ChartDef *chart, int32_t column,
                            const BoxStats &b, double sum, bool anySum) {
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
    if (!setCell(window, line, 0, cellText(chart->data.columnNames[static_cast<size_t>(column)]).c_str(), 0))
        return 0;
    for (int i = 0; i < kStatisticsColumns; ++i) {
        const bool missing = (i == 0 && !anySum) || (i >= 15 && !(row[i] > 0.0));
        if (!(missing ? writeNotCalculated(window, line, i + 1) : writeNumberCell(window, line, i + 1, row[i])))
            return 0;
    }
    return 1;
}
}  // namespace

int16_t makeStatisticsTable(ChartDef *chart, int16_t silent) {
    if (!chart) return 0;
    if (chart->data.rowCount < 2) {
        vyrAlertBeep(kAlertChartTooFewData);
        return 0;
    }
    VyrWindow *table = openNewTable();
    chart->ownerWindow = table;
    if (!table) return 0;
    if (!writeStatisticsLabels(table)) return outOfMemory();
    // The rows lie one after another: a few columns are gathered in one pass
    // over them, each in row order, at 1 to its count.
    const ChartData &d = chart->data;
    constexpr int32_t kGroup = 8;
    const size_t stride = static_cast<size_t>(d.rowCount) + 1;
    std::vector<double> gathered;
    try {
        gathered.resize(stride * static_cast<size_t>(std::min(kGroup, std::max(d.columnCount, 1))));
    } catch (const std::bad_alloc &) {
        return outOfMemory();
    }
    int32_t line = 1;
    for (int32_t first = 1; first <= d.columnCount; first += kGroup) {
        const int32_t group = std::min(kGroup, d.columnCount - first + 1);
        int32_t counts[kGroup] = {};
        for (int32_t r = 1; r <= d.rowCount; ++r) {
            const double *row = d.rows[static_cast<size_t>(r)] + first;
            for (int32_t j = 0; j < group; ++j)
                if (row[j] < kChartMissing) gathered[static_cast<size_t>(j) * stride + static_cast<size_t>(++counts[j])] = row[j];
        }
        // The columns are summed and sorted side by side.
        struct Sorting {
            double *gathered;
            size_t stride;
            const int32_t *counts;
            double sums[kGroup];
        } sorting{gathered.data(), stride, counts, {}};
        vyrRunTasks(group, [](void *argument, int32_t j) {
            auto &s = *static_cast<Sorting *>(argument);
            double *v = s.gathered + static_cast<size_t>(j) * s.stride;
            // The sum in row order, as sumValidValues adds, before the sort.
            double sum = 0.0;
            for (int32_t i = 1; i <= s.counts[j]; ++i) sum += v[i];
            s.sums[j] = sum;
            sortAscending(v + 1, s.counts[j]);
        }, &sorting);
        for (int32_t j = 0; j < group; ++j) {
            const int32_t c = first + j, n = counts[j];
            const double *v = gathered.data() + static_cast<size_t>(j) * stride;
            const double sum = sorting.sums[j];
            g_box = BoxStats{};
            if (!boxOfSorted(c, v, n, &g_box)) continue;
            if (!writeStatisticsLine(table, line, chart, c, g_box, sum, n > 0)) return outOfMemory();
            if (!(g_box.geometric > 0.0) && !silent) vyrAlert(kAlertNotPositive, 1, static_cast<int>(c));
            ++line;
        }
    }
    updateTableExtent(table);
    return 1;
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
