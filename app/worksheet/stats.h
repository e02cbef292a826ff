#pragma once
// Statistics and histogram tables of a chart definition's data block, each
// written into a new worksheet, and the order statistics of one column.
#include <cstdint>
#include <string>

#include "layer/core/vyralert.h"

struct ChartDef;
struct VyrWindow;

constexpr int kStatisticsColumns = 17;
constexpr int32_t kBoxStatsLeastCount = 4;

struct BoxStats {
    int16_t valid;
    double median;
    double mean;
    double harmonic;   // -1 when not computable
    double geometric;  // -1 when not computable
    double lowerQuartile;
    double upperQuartile;
    double deviation;  // divisor count - 1
    double minimum;
    double maximum;
    int32_t count;     // values that are not missing
    double lowerHinge;
    double upperHinge;
    double hingeSpread;
    double notchLow, notchHigh;
    double innerLow, innerHigh;
    double outerLow, outerHigh;
};

// Order statistics of one matrix column. When `values` is given (room for
// rowCount + 1 doubles) it receives the valid values ascending at 1 to count.
// 1, or 0 after the alert (fewer than 4 values, or no memory).
int16_t calcBoxStats(const ChartDef *chart, int32_t column, int32_t *count, double *values, BoxStats *box);
// Mean and deviation (two passes: the mean first) of the first `count`
// values; fewer than 2 fail.
int16_t meanAndDeviation(BoxStats *box, int32_t count, const double *sorted);
// 1 when every value was positive; otherwise both means are -1.
int16_t geometricHarmonicMeans(int32_t count, const double *sorted, BoxStats *box);
int16_t sumValidValues(const ChartDef *chart, int32_t column, double *sum);

int16_t writeStatisticsLabels(VyrWindow *window);
int16_t writeNumberCell(VyrWindow *window, int32_t line, int32_t column, double value);

// Each opens a new worksheet, stores its window in the chart's owner field
// and writes the table; 1 when it was written.
int16_t makeStatisticsTable(ChartDef *chart, int16_t silent);

// Where a value beyond +-1e99 stands: the worksheet line and column.
struct StatisticsValueOutOfRange {
    int32_t line = 0, column = 0;
};

// The columns a statistics table sums up, 1 to count, each with its name and
// its valid values in row order.
struct StatisticsColumns {
    int32_t count = 0;
    int32_t rows = 0;                    // the most values a column gives
    const std::string *names = nullptr;  // at 1 to count
    const int32_t *shownColumns = nullptr;  // at 1 to count: the worksheet's numbers, else c itself
    // Writes column c's valid values at out[1] on and gives how many, or -1
    // with *bad set for a value beyond +-1e99. Called from several threads
    // at once, each on columns of its own.
    int32_t (*values)(const void *source, int32_t column, double *out, StatisticsValueOutOfRange *bad) = nullptr;
    const void *source = nullptr;
};

// The statistics table of the columns in a new worksheet, whose window goes
// to *table: makeStatisticsTable's table, but the columns' values are read
// and sorted side by side first, so that a value out of range is named
// (alert) before any table opens. 1 when the table was written.
int16_t makeStatisticsTableOf(const StatisticsColumns &columns, int16_t silent, VyrWindow **table);
int16_t makeHistogramTable(ChartDef *chart, int16_t silent);

// Where the tables get their new worksheet; null restores the default (a new
// untitled worksheet window).
using TableOpener = VyrWindow *(*)();
void setStatisticsTableOpener(TableOpener opener);
