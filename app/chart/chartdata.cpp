// The chart core's side of the statistics and histogram commands: the data
// block copied from a worksheet's selection, ordered by data set and role.
#include "app/chart/chartdata.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/worksheet/stats.h"
#include "app/worksheet/tabledoc.h"
#include "app/worksheet/tableedit.h"
#include "app/worksheet/coltype.h"
#include "layer/core/vyrmouse.h"
#include "layer/core/vyrnum.h"
#include "layer/core/vyrwin.h"
#include "resources/zelk_ids.h"

namespace {
constexpr double kValueLimit = 1e99;

// The used columns and lines of the selection.
struct Extent {
    int32_t maxDataSet = 0;
    int32_t usedColumns = 0;
    int32_t firstLine = -1, lastLine = -1;
    int32_t firstColumn = -1, lastColumn = -1;
};

Extent selectionExtent(const TableDoc *doc, bool needData) {
    Extent e;
    for (int32_t c = 1; c < doc->columnCount; ++c) {
        if (!definedColumnSelected(doc, c) || (needData && !docColumnHasData(doc, c))) continue;
        ++e.usedColumns;
        if (e.firstColumn < 0) e.firstColumn = c;
        e.lastColumn = c;
        e.maxDataSet = std::max(e.maxDataSet, doc->columns[c].dataSet);
        // Line 0 holds the column titles, never data.
        for (int32_t l = 1; l < doc->lineCount; ++l) {
            if (!flaggedLineSelected(doc, l) || !docCellNonBlank(doc, l, c)) continue;
            if (e.firstLine < 0 || l < e.firstLine) e.firstLine = l;
            if (l > e.lastLine) e.lastLine = l;
        }
    }
    return e;
}

// findColumnByType for a role of the left set, else of the right set.
int32_t findRoleColumn(VyrWindow *window, int16_t role, int32_t set, int32_t first, int32_t last, bool *left) {
    int32_t c = findColumnByType(window, role, set, first, last);
    *left = c >= 0;
    if (c < 0) c = findColumnByType(window, static_cast<int16_t>(role + 6), set, first, last);
    return c;
}

// Fills one matrix column from the chosen lines; 0 after the alert for a
// value beyond +-1e99.
int copyDataColumn(VyrWindow *window, ChartData &data, int32_t column, int32_t matrixColumn,
                   const std::vector<int32_t> &lines) {
    const TableDoc *doc = tableDocOf(window);
    data.columnNames[static_cast<size_t>(matrixColumn)] = tableDocCell(doc, 0, column);
    int32_t row = 1;
    for (int32_t line : lines) {
        const char *text = tableDocCell(doc, line, column);
        double v = kChartMissing;
        if (!(doc->missingInUse && std::strncmp(text, doc->missingMarker, kMissingMarkerSize) == 0)) {
            double parsed = 0.0;
            if (vyrStrToReal(text, &parsed)) {
                if (parsed > kValueLimit || parsed < -kValueLimit) {
                    vyrAlert(kAlertChartValueRange, 1, static_cast<long>(line), static_cast<long>(column));
                    return 0;
                }
                v = parsed;
            }
        }
        data.rows[static_cast<size_t>(row++)][matrixColumn] = v;
    }
    return 1;
}

// Shows the wait pointer for a scope.
using TableMaker = int16_t (*)(ChartDef *, int16_t);

VyrWindow *tableCommand(VyrWindow *window, TableMaker make) {
    TableDoc *doc = tableDocOf(window);
    if (!doc) return nullptr;
    ChartDef chart;
    assignDefaultColumnRoles(window, 0);
    int16_t made = 0;
    {
        VyrWaitPointer wait;
        if (buildDataMatrix(window, &chart, 1)) made = make(&chart, doc->openedByScript);
    }
    VyrWindow *table = made ? chart.ownerWindow : nullptr;
    chart.data.clear();
    return table;
}
}  // namespace

void assignDefaultColumnRoles(VyrWindow *window, int16_t threeD) {
    TableDoc *doc = tableDocOf(window);
    if (!doc || window->classId != kTableWindowClass) return;
    const bool selection = selectedColumnCount(doc) != 0;
    auto looked = [&](int32_t c) { return !selection || columnSelected(doc, c); };
    bool anyRole = false;
    for (int32_t c = 1; c < doc->columnCount && !anyRole; ++c) anyRole = looked(c) && doc->columns[c].type > 0;
    if (!anyRole) {
        const bool xyzz = threeD && countUsedColumns(window) == 4;
        int32_t k = 0;
        for (int32_t c = 1; c < doc->columnCount; ++c) {
            if (!looked(c) || !docColumnHasData(doc, c)) continue;
            int16_t role = kRoleY;
            if (xyzz) role = k == 0 ? kRoleX : k == 1 ? kRoleY : kRoleZ;
            setColumnType(window, c, role, 1);
            ++k;
        }
    }
    if (!selection) selectWholeTable(window);
}

int buildDataMatrix(VyrWindow *window, ChartDef *chart, int16_t statisticsMode) {
    (void)statisticsMode;  // titles are a chart's; the tables take none
    TableDoc *doc = tableDocOf(window);
    if (!doc || !chart) return 0;
    const Extent e = selectionExtent(doc, true);
    std::vector<int32_t> lines;
    for (int32_t l = std::max(e.firstLine, 0); e.firstLine >= 0 && l <= e.lastLine; ++l)
        if (flaggedLineSelected(doc, l) && docLineHasData(doc, l)) lines.push_back(l);
    if (e.usedColumns > kChartMaxColumns) {
        vyrAlertBeep(kAlertChartTooLarge);
        return 0;
    }
    if (e.firstLine < 1 || e.firstColumn < 1 || lines.empty()) {
        vyrAlertBeep(kAlertChartTooFewData);
        return 0;
    }
    ChartData &data = chart->data;
    if (!data.allocate(static_cast<int32_t>(lines.size()), e.usedColumns)) {
        vyrAlertBeep(kAlertNoMemory);
        return 0;
    }

    int32_t m = 1;
    for (int32_t set = 1; set <= e.maxDataSet; ++set) {
        int32_t slots[13];
        std::fill(std::begin(slots), std::end(slots), -1);
        bool left = true;
        const int32_t y = findRoleColumn(window, kRoleY, set, e.firstColumn, e.lastColumn, &left);
        if (y >= 0) slots[left ? 1 : 7] = y;
        const bool setLeft = y < 0 || left;
        for (int16_t role : {int16_t{2}, int16_t{8}, int16_t{3}, int16_t{9}})
            slots[role] = findColumnByType(window, role, set, e.firstColumn, e.lastColumn);
        for (int16_t role = 4; role <= 6; ++role) {
            bool l = true;
            const int32_t c = findRoleColumn(window, role, set, e.firstColumn, e.lastColumn, &l);
            if (c >= 0) slots[setLeft ? role : role + 6] = c;
        }
        for (int16_t role = 1; role <= 12; ++role) {
            const int32_t c = slots[role];
            if (c < 0 || !definedColumnSelected(doc, c)) continue;
            if (m > data.columnCount) break;
            data.rows[0][m] = role;
            if (!copyDataColumn(window, data, c, m, lines)) {
                data.clear();
                return 0;
            }
            ++m;
        }
    }
    // Columns a data set did not take stay out of the block.
    data.columnCount = m - 1;
    for (size_t i = 1; i <= lines.size(); ++i) {
        std::string label = tableDocCell(doc, lines[i - 1], 0);
        if (label.size() >= static_cast<size_t>(kChartRowLabelSize)) label.resize(kChartRowLabelSize - 1);
        data.rowLabels[i] = label;
    }
    return 1;
}

VyrWindow *statisticsCmd(VyrWindow *window) { return tableCommand(window, makeStatisticsTable); }

VyrWindow *histogramCmd(VyrWindow *window) { return tableCommand(window, makeHistogramTable); }
