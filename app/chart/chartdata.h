#pragma once
// The chart definition's data block as the worksheet's statistics and
// histogram tables see it, the column operations they use on it, and the
// chart core's commands of the worksheet window.
//
// The column operations are inline so that the worksheet, which sits below
// the chart core, can use the data block without linking it.
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "layer/core/vyralert.h"
#include "resources/zelk_ids.h"

struct VyrWindow;

constexpr int kChartRowLabelSize = 80;                  // bytes of a row label, terminator included
constexpr int32_t kChartMaxColumns = 32000;
constexpr double kChartMissing = std::numeric_limits<double>::infinity();

// Column roles of the matrix (row 0).
enum : int16_t { kRoleY = 1, kRoleX = 2, kRoleZ = 3 };

// The data block. Row 0 holds each matrix column's role, rows 1 to rowCount
// the values (+infinity where a cell is missing or no number); column 0
// holds no data. Counts are 32-bit: a worksheet holds up to 1,000,000 lines.
struct ChartData {
    std::vector<double *> rows;        // rowCount + 1 pointers into `values`
    int32_t rowCount = 0;              // n
    int32_t columnCount = 0;           // m
    std::vector<std::string> columnNames;  // entry 0 unused
    std::vector<std::string> rowLabels;    // entry 0 unused; each at most 79 characters
    std::vector<double> values;        // (n + 1) x (m + 1), row after row

    // Sizes the block for n rows and m columns, every value missing and
    // every role 0; false when memory is short (the block is then empty).
    bool allocate(int32_t n, int32_t m) {
        clear();
        if (n < 0 || m < 0) return false;
        const size_t width = static_cast<size_t>(m) + 1, height = static_cast<size_t>(n) + 1;
        try {
            values.assign(width * height, kChartMissing);
            rows.resize(height);
            columnNames.assign(width, std::string());
            rowLabels.assign(height, std::string());
        } catch (...) {
            clear();
            return false;
        }
        for (size_t r = 0; r < height; ++r) rows[r] = values.data() + r * width;
        for (size_t c = 0; c < width; ++c) rows[0][c] = 0.0;
        rowCount = n;
        columnCount = m;
        return true;
    }
    void clear() {
        rows = {};
        values = {};
        columnNames = {};
        rowLabels = {};
        rowCount = columnCount = 0;
    }
    double at(int32_t row, int32_t column) const { return rows[static_cast<size_t>(row)][column]; }
    int16_t role(int32_t column) const { return static_cast<int16_t>(rows[0][column]); }
};

// The fields of a chart definition that the worksheet's tables use.
struct ChartDef {
    VyrWindow *ownerWindow = nullptr;  // receives the window of a new table
    ChartData data;
};

inline int32_t countColumnsOfType(int16_t role, const ChartDef *chart) {
    if (!chart || chart->data.rows.empty()) return 0;
    int32_t n = 0;
    for (int32_t c = 1; c <= chart->data.columnCount; ++c)
        if (chart->data.rows[0][c] == role) ++n;
    return n;
}

// Smallest and largest valid value over the columns of a role; both 0 when
// there is none. 1 when the last column of the role held a valid value.
inline int16_t columnsOfTypeMinMax(int16_t role, const ChartDef *chart, double *minimum, double *maximum,
                                   int16_t report) {
    double lo = kChartMissing, hi = -kChartMissing;
    int16_t lastHeld = 0;
    bool any = false;
    const ChartData &d = chart->data;
    for (int32_t c = 1; !d.rows.empty() && c <= d.columnCount; ++c) {
        if (d.rows[0][c] != role) continue;
        bool held = false;
        for (int32_t r = 1; r <= d.rowCount; ++r) {
            const double v = d.rows[static_cast<size_t>(r)][c];
            if (!(v < kChartMissing)) continue;
            held = true;
            if (v < lo) lo = v;
            if (v > hi) hi = v;
        }
        if (!held && report) vyrAlert(kAlertChartColumnEmpty, 1, static_cast<int>(c));
        lastHeld = held ? 1 : 0;
        any = any || held;
    }
    *minimum = any ? lo : 0.0;
    *maximum = any ? hi : 0.0;
    return lastHeld;
}

// x to the power 1/n; 0 with errno set for x not above 0 or n below 1.
inline double nthRoot(double x, int16_t n) {
    if (!(x > 0.0) || n < 1) {
        errno = EDOM;
        return 0.0;
    }
    return std::exp(std::log(x) / n);
}

// Menu commands 76 and 77: the new table's window, or null.
VyrWindow *statisticsCmd(VyrWindow *window);
VyrWindow *histogramCmd(VyrWindow *window);

// The data block of a worksheet's selection, columns ordered by data set
// and role. 1, or 0 after the alert.
int buildDataMatrix(VyrWindow *window, ChartDef *chart, int16_t statisticsMode);
// Gives every column with data the Y role when no column looked at has a
// role, and selects the whole worksheet when nothing was selected.
void assignDefaultColumnRoles(VyrWindow *window, int16_t threeD);
