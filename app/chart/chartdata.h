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

#include "app/chart/chartdef.h"
#include "layer/core/vyralert.h"
#include "resources/zelk_ids.h"

struct VyrWindow;

constexpr int kChartRowLabelSize = 80;                  // bytes of a row label, terminator included
constexpr int32_t kChartMaxColumns = 32000;
constexpr int32_t kChartMaxLines = 32000;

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
// and role, with empty error columns where the other data sets have them.
// Outside statistics mode the worksheet's titles are copied too. 1, or 0
// after the alert with nothing kept.
int buildDataMatrix(VyrWindow *window, ChartDef *chart, int16_t statisticsMode);
// The cell texts of a table chart. 1, or 0 after the alert with nothing kept.
int buildStringMatrix(VyrWindow *window, ChartDef *chart);
// The worksheet's three titles, or the settings' default titles where one is
// empty; 0 when memory is short (no alert).
int copyChartTitles(ChartDef *chart, VyrWindow *worksheet);
// Gives every column with data the Y role when no column looked at has a
// role, and selects the whole worksheet when nothing was selected.
void assignDefaultColumnRoles(VyrWindow *window, int16_t threeD);
