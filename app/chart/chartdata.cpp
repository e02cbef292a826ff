// The chart core's side of the statistics and histogram commands: the data
// block copied from a worksheet's selection, ordered by data set and role.
#include "app/chart/chartdata.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <cstdio>
#include <cstring>

#include "app/worksheet/stats.h"
#include "app/worksheet/tablecells.h"
#include "app/worksheet/tabledoc.h"
#include "app/worksheet/tableedit.h"
#include "app/worksheet/coltype.h"
#include "layer/core/vyrmouse.h"
#include "layer/core/vyrnum.h"
#include "layer/core/vyrwin.h"
#include "layer/core/vyrwork.h"
#include "resources/zelk_ids.h"

namespace {
// Larger sizes are refused with an alert by both readers, fillLines and sheetValues; exactly 1e99
// still passes.
constexpr double kValueLimit = 1e99;

// The used columns and lines of the selection.
struct Extent {
    // The -1 values mean that nothing has qualified yet; planDataMatrix and buildStringMatrix
    // answer them with the alert for too few data.
    int32_t maxDataSet = 0;
    int32_t usedColumns = 0;
    int32_t firstLine = -1, lastLine = -1;
    int32_t firstColumn = -1, lastColumn = -1;
};

Extent selectionExtent(const TableDoc *doc, bool needData) {
    Extent e;
    for (int32_t c = 1; c < doc->columnCount; ++c) {
        // Column 0 holds the line titles, so the search starts at 1. With needData a selected but
        // empty column is left out; without it the column counts towards the width, though it adds
        // no lines.
        if (!definedColumnSelected(doc, c) || (needData && !docColumnHasData(doc, c))) continue;
        ++e.usedColumns;
        if (e.firstColumn < 0) e.firstColumn = c;
        e.lastColumn = c;
        e.maxDataSet = std::max(e.maxDataSet, doc->columns[c].dataSet);
        // Line 0 holds the column titles, never data. Only the first and the
        // last line of data count, so each is sought from its own end.
        // An empty handle is the cheap test: a worksheet keeps room for lines
        // beyond its last, which the backward search crosses.
        const uint32_t *handles = doc->cells[c].handles;
        auto holds = [&](int32_t l) { return handles[l] && flaggedLineSelected(doc, l) && docCellNonBlank(doc, l, c); };
        int32_t first = 1;
        while (first < doc->lineCount && !holds(first)) ++first;
        // A column with no data in the selected lines has already been counted as used but must
        // not move the line range.
        if (first >= doc->lineCount) continue;
        // No bound below first is needed, as first is known to hold data; a column with one value
        // ends with last equal to first.
        int32_t last = doc->lineCount - 1;
        while (last > first && !holds(last)) --last;
        if (e.firstLine < 0 || first < e.firstLine) e.firstLine = first;
        if (last > e.lastLine) e.lastLine = last;
    }
    return e;
}

// findColumnByType for a role of the left set, else of the right set.
int32_t findRoleColumn(VyrWindow *window, int16_t role, int32_t set, int32_t first, int32_t last, bool *left) {
    int32_t c = findColumnByType(window, role, set, first, last);
    *left = c >= 0;
    // The right-hand counterpart of a role is 6 higher. The left flag is false both for a
    // right-hand column and for no column at all, so callers look at the returned column first.
    if (c < 0) c = findColumnByType(window, static_cast<int16_t>(role + 6), set, first, last);
    return c;
}

// One matrix column: its worksheet column, or all missing for a filler.
struct MatrixColumn {
    // matrixColumn counts from 1. A filler has no worksheet column and keeps -1.
    int32_t column = -1, matrixColumn = 0;
    bool filler = false;
    int16_t role = 0;
};

// The block is filled a range of lines at a time, the ranges side by side:
// parsing the texts is most of a statistics command's work.
struct MatrixFill {
    const TableDoc *doc;
    ChartData *data;
    const std::vector<int32_t> *lines;
    std::vector<MatrixColumn> columns;
    // Each range owns one stretch of entries, one per column, starting at task times the number of
    // columns, so ranges running side by side never write to the same entry.
    std::vector<int32_t> badLines;  // per range and column, 0 when none
    // Shared by the ranges, any of which may set it; fillMatrix reads it when they are done.
    std::atomic<bool> shortOfMemory{false};
    static constexpr int32_t kLinesPerTask = 4096;
};

void fillLines(void *argument, int32_t task) {
    auto &f = *static_cast<MatrixFill *>(argument);
    const TableDoc *doc = f.doc;
    // Range 2, for example, starts at index 8192 and ends before 12288, or at the end of the lines
    // if that comes first.
    const size_t firstRow = static_cast<size_t>(task) * MatrixFill::kLinesPerTask;
    const size_t endRow = std::min(f.lines->size(), firstRow + MatrixFill::kLinesPerTask);
    int32_t *bad = f.badLines.data() + static_cast<size_t>(task) * f.columns.size();
    for (size_t i = firstRow; i < endRow; ++i) {
        const int32_t line = (*f.lines)[i];
        // Row 0 of the block holds the column roles, so the line at index i goes into row i + 1.
        double *row = f.data->rows[i + 1];
        try {
            f.data->rowLabels[i + 1] = tableDocCell(doc, line, 0);
        } catch (const std::bad_alloc &) {
            // The exception is turned into a flag here, so that it does not leave the task;
            // fillMatrix raises the alert once.
            f.shortOfMemory = true;
        }
        for (size_t k = 0; k < f.columns.size(); ++k) {
            const MatrixColumn &mc = f.columns[k];
            double v = kChartMissing;
            // After a value out of range, the rest of this column in this range is no longer
            // parsed: the command fails anyway, and bad[k] keeps the first such line.
            if (!mc.filler && !bad[k]) {
                const char *text = tableDocCell(doc, line, mc.column);
                // The marker counts as missing only while the worksheet uses one. Text that is not
                // a number ends up missing as well, because v keeps its starting value.
                if (!(doc->missingInUse && std::strncmp(text, doc->missingMarker, kMissingMarkerSize) == 0)) {
                    double parsed = 0.0;
                    if (vyrStrToReal(text, &parsed)) {
                        if (parsed > kValueLimit || parsed < -kValueLimit) bad[k] = line;
                        else v = parsed;
                    }
                }
            }
            row[mc.matrixColumn] = v;
        }
    }
}

// Fills the chosen columns of the block; 0 after the alert for a value beyond
// +-1e99, the first in column order as when columns are read one by one.
int fillMatrix(const TableDoc *doc, ChartData &data, const std::vector<int32_t> &lines,
               std::vector<MatrixColumn> columns) {
    MatrixFill f{doc, &data, &lines, std::move(columns), {}};
    // Rounds up, so that a last short range is not lost: 10000 lines give 14095 / 4096, which is 3
    // ranges.
    const auto tasks = static_cast<int32_t>((lines.size() + MatrixFill::kLinesPerTask - 1) / MatrixFill::kLinesPerTask);
    try {
        // Index 0 stays unused, so a matrix column is its own index. A filler keeps 0, which is no
        // data column of the worksheet.
        data.sheetColumns.assign(static_cast<size_t>(data.columnCount) + 1, 0);
        data.sheetLines.assign(1, 0);
        data.sheetLines.insert(data.sheetLines.end(), lines.begin(), lines.end());
        for (const MatrixColumn &mc : f.columns) {
            data.columnNames[static_cast<size_t>(mc.matrixColumn)] = mc.filler ? std::string() : tableDocCell(doc, 0, mc.column);
            if (!mc.filler) data.sheetColumns[static_cast<size_t>(mc.matrixColumn)] = mc.column;
        }
        f.badLines.assign(static_cast<size_t>(tasks) * f.columns.size(), 0);
    } catch (const std::bad_alloc &) {
        vyrAlertBeep(kAlertNoMemory);
        return 0;
    }
    // The tasks work on the local f, and its results are read directly afterwards, so this call
    // must not return before every range is finished.
    vyrRunTasks(tasks, fillLines, &f);
    if (f.shortOfMemory) {
        vyrAlertBeep(kAlertNoMemory);
        return 0;
    }
    for (size_t k = 0; k < f.columns.size(); ++k)
        for (int32_t t = 0; t < tasks; ++t)
            if (const int32_t line = f.badLines[static_cast<size_t>(t) * f.columns.size() + k]) {
                vyrAlert(kAlertChartValueRange, 1, static_cast<long>(line), static_cast<long>(f.columns[k].column));
                return 0;
            }
    return 1;
}

// Filler error columns: the symmetric or the asymmetric kind, or none.
struct FillerSwitches {
    // At most one of the two is set, and both are false when count is 0.
    bool symmetric = false, asymmetric = false;
    int32_t count = 0;
};

// The first error column in the selection fixes the kind for the whole block; then each data set
// is checked for the columns of that kind it lacks. Fillers stand in for those, so that every set
// has the same error columns.
FillerSwitches errorFillers(VyrWindow *window, const TableDoc *doc, const Extent &e) {
    FillerSwitches f;
    for (int32_t c = std::max(e.firstColumn, 1); c >= 1 && c <= e.lastColumn; ++c) {
        if (!definedColumnSelected(doc, c) || !docColumnHasData(doc, c)) continue;
        const int16_t role = columnRole(doc->columns[c]);
        if (role == kRoleDev || role == kRoleDev2) f.symmetric = true;
        else if (role == kRoleDevPlus || role == kRoleDevMinus || role == kRoleDevPlus2 || role == kRoleDevMinus2)
            f.asymmetric = true;
        if (f.symmetric || f.asymmetric) break;
    }
    if (!f.symmetric && !f.asymmetric) return f;
    int32_t count = 0;
    for (int32_t set = 1; set <= e.maxDataSet; ++set) {
        bool left = true;
        // A single data set without a y column, left or right, means no fillers for the whole
        // block.
        if (findRoleColumn(window, kRoleY, set, e.firstColumn, e.lastColumn, &left) < 0) {
            count = 0;
            break;
        }
        const bool sym = findRoleColumn(window, kRoleDev, set, e.firstColumn, e.lastColumn, &left) >= 0;
        const bool plus = findRoleColumn(window, kRoleDevPlus, set, e.firstColumn, e.lastColumn, &left) >= 0;
        const bool minus = findRoleColumn(window, kRoleDevMinus, set, e.firstColumn, e.lastColumn, &left) >= 0;
        // Sets that mix symmetric and asymmetric errors cannot be evened out, so fillers are given
        // up altogether.
        if ((f.asymmetric && sym) || (f.symmetric && (plus || minus))) {
            count = 0;
            break;
        }
        // Two sets of which only one has a symmetric column need 1 filler. In the asymmetric kind
        // a set with only the plus column needs 1 and a set with neither needs 2.
        if (f.symmetric) count += sym ? 0 : 1;
        else count += (plus ? 0 : 1) + (minus ? 0 : 1);
    }
    // Clearing the switches matters also when every set is complete: planDataMatrix adds fillers
    // by the switches, not by the count.
    if (count == 0) f = FillerSwitches();
    f.count = count;
    return f;
}

using TableMaker = int16_t (*)(ChartDef *, int16_t);

VyrWindow *tableCommand(VyrWindow *window, TableMaker make) {
    TableDoc *doc = tableDocOf(window);
    if (!doc) return nullptr;
    // The chart is only a carrier for the data block and goes away on return; what lasts is the
    // table window that make leaves in ownerWindow.
    ChartDef chart;
    assignDefaultColumnRoles(window, 0);
    int16_t made = 0;
    {
        VyrWaitPointer wait;
        // The 1 asks for the block without chart titles. If the block fails, its alert has already
        // been raised and make is not called.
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
    // Without a selection every column is looked at, with one only the selected columns.
    auto looked = [&](int32_t c) { return !selection || columnSelected(doc, c); };
    bool anyRole = false;
    for (int32_t c = 1; c < doc->columnCount && !anyRole; ++c) anyRole = looked(c) && doc->columns[c].type > 0;
    // One column with a role is enough to leave all of them alone; defaults are given only where
    // no role was chosen.
    if (!anyRole) {
        // Four used columns in three-dimensional use become x, y, z, z; in any other case each
        // column with data becomes a y column.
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
    // The functions that build the blocks read only selected cells, so without a selection the
    // whole table is selected. This comes last, since the test above needs the state the user
    // left.
    if (!selection) selectWholeTable(window);
}

int copyChartTitles(ChartDef *chart, VyrWindow *worksheet) {
    const TableDoc *doc = tableDocOf(worksheet);
    try {
        for (int n = 0; n < 3; ++n) {
            std::string t = doc && doc->titles[n][0] ? std::string(doc->titles[n]) : chartDefaults().titles[n];
            // Cuts an overlong title to one character less than kChartTitleSize.
            if (t.size() >= static_cast<size_t>(kChartTitleSize)) t.resize(kChartTitleSize - 1);
            chart->titles[n] = std::move(t);
        }
    } catch (...) {
        // Clears all three titles, so that a failure halfway never leaves a mixture of new and old
        // ones.
        for (auto &t : chart->titles) t.reset();
        return 0;
    }
    return 1;
}

namespace {
int32_t nameWidthOf(VyrWindow *window) {
    int16_t lineTitle = 0, columnTitle = 0;
    maxTitleLengths(window, &lineTitle, &columnTitle);
    // Room for the longest title plus one: line titles of up to 8 and column titles of up to 12
    // characters give 13.
    return 1 + std::max<int32_t>(lineTitle, columnTitle);
}

// docLineHasData with the line's title looked at last: the text of an
// automatic title is made when it is first read.
bool lineHoldsData(const TableDoc *doc, int32_t line) {
    for (int32_t c = 1; c < doc->columnCount; ++c)
        if (doc->cells[c].handles[line] && docCellNonBlank(doc, line, c)) return true;
    // A line whose title is its only content still counts. Within the range of the extent it stays
    // in the block, with its values missing.
    return doc->columnCount > 0 && doc->cells[0].handles[line] && docCellNonBlank(doc, line, 0);
}

// The flagged selected lines from first to last; with needData only those
// holding any data, so that empty lines never become points.
std::vector<int32_t> chosenLines(const TableDoc *doc, const Extent &e, bool needData) {
    std::vector<int32_t> lines;
    // The test of firstLine ends the loop at once when the extent found no data, and the result is
    // then empty.
    for (int32_t l = std::max(e.firstLine, 1); e.firstLine >= 0 && l <= e.lastLine; ++l)
        if (flaggedLineSelected(doc, l) && (!needData || lineHoldsData(doc, l))) lines.push_back(l);
    return lines;
}
}  // namespace

namespace {
// The lines and matrix columns of a selection's data block.
struct MatrixPlan {
    Extent extent;
    std::vector<int32_t> lines;
    // The width can be larger than the number of chosen columns, when a used column finds no place
    // in any data set.
    int32_t columns = 0;  // used columns and fillers: the block's width
    std::vector<MatrixColumn> chosen;
};

// 1, or 0 after the alert for a selection too large or without data.
int planDataMatrix(VyrWindow *window, const TableDoc *doc, MatrixPlan *plan) {
    // The sizes are worked out and checked before any column is placed or memory for the block is
    // taken, so a refused selection leaves the chart unchanged.
    const Extent e = selectionExtent(doc, true);
    const FillerSwitches fillers = errorFillers(window, doc, e);
    plan->extent = e;
    plan->lines = chosenLines(doc, e, true);
    plan->columns = e.usedColumns + fillers.count;
    if (static_cast<int32_t>(plan->lines.size()) > kChartMaxLines || plan->columns > kChartMaxColumns) {
        vyrAlertBeep(kAlertChartTooLarge);
        return 0;
    }
    if (e.firstLine < 1 || e.firstColumn < 1 || plan->lines.empty()) {
        vyrAlertBeep(kAlertChartTooFewData);
        return 0;
    }
    // Counts the matrix columns from 1, through all data sets.
    int32_t m = 1;
    for (int32_t set = 1; set <= e.maxDataSet; ++set) {
        // One slot for each role 1 to 12, with index 0 unused. A slot with neither a column nor
        // the filler mark is skipped below.
        struct Slot {
            int32_t column = -1;
            bool filler = false;
        } slots[13];
        bool left = true;
        const int32_t y = findRoleColumn(window, kRoleY, set, e.firstColumn, e.lastColumn, &left);
        if (y >= 0) slots[left ? kRoleY : kRoleY2].column = y;
        // The side of the y column decides where the set's error columns go; a set without one
        // counts as left.
        const bool setLeft = y < 0 || left;
        for (int16_t role : {kRoleX, kRoleX2, kRoleZ, kRoleZ2})
            slots[role].column = findColumnByType(window, role, set, e.firstColumn, e.lastColumn);
        for (int16_t role = kRoleDev; role <= kRoleDevMinus; ++role) {
            bool l = true;
            const int32_t c = findRoleColumn(window, role, set, e.firstColumn, e.lastColumn, &l);
            const bool wanted = role == kRoleDev ? fillers.symmetric : fillers.asymmetric;
            if (c < 0 && !wanted) continue;
            // An error column found under a left role moves to role + 6 when the y column is on
            // the right, so both end up on the same side.
            Slot &slot = slots[setLeft ? role : role + 6];
            slot.column = c;
            slot.filler = c < 0;
        }
        for (int16_t role = 1; role <= 12; ++role) {
            const Slot &slot = slots[role];
            if (slot.column < 0 && !slot.filler) continue;
            // The search covers everything between the first and the last used column. With
            // columns 2 and 5 selected it can also return column 3, which is dropped here.
            if (!slot.filler && !definedColumnSelected(doc, slot.column)) continue;
            // The block is allocated with plan->columns columns, so no more than that may be
            // placed.
            if (m > plan->columns) break;
            plan->chosen.push_back({slot.column, m, slot.filler, role});
            ++m;
        }
    }
    return 1;
}
}  // namespace

int buildDataMatrix(VyrWindow *window, ChartDef *chart, int16_t statisticsMode) {
    TableDoc *doc = tableDocOf(window);
    if (!doc || !chart) return 0;
    // Taken before the plan, so that the width covers the worksheet's titles as they stand.
    const int32_t nameWidth = nameWidthOf(window);
    MatrixPlan plan;
    if (!planDataMatrix(window, doc, &plan)) return 0;
    ChartData &data = chart->data;
    // The titles are copied only for charts, and only once the block has its memory. Either
    // failure clears the block and raises the same alert.
    if (!data.allocate(static_cast<int32_t>(plan.lines.size()), plan.columns) ||
        (!statisticsMode && !copyChartTitles(chart, window))) {
        data.clear();
        vyrAlertBeep(kAlertNoMemory);
        return 0;
    }
    data.nameWidth = nameWidth;
    // Row 0 carries the role of each column; the values begin in row 1.
    for (const MatrixColumn &mc : plan.chosen) data.rows[0][mc.matrixColumn] = mc.role;
    // Counted before plan.chosen is moved into fillMatrix, after which its size can no longer be
    // relied on.
    const auto used = static_cast<int32_t>(plan.chosen.size());
    if (!fillMatrix(doc, data, plan.lines, std::move(plan.chosen))) {
        data.clear();
        if (!statisticsMode)
            for (auto &t : chart->titles) t.reset();
        return 0;
    }
    // Columns a data set did not take stay out of the block.
    data.columnCount = used;
    // A top left cell whose text begins with these five characters marks the worksheet as
    // histogram data.
    chart->histogramData = std::strncmp(tableDocCell(doc, 0, 0), "@HIST", 5) == 0 ? 1 : 0;
    return 1;
}

int buildStringMatrix(VyrWindow *window, ChartDef *chart) {
    TableDoc *doc = tableDocOf(window);
    if (!doc || !chart) return 0;
    const int32_t nameWidth = nameWidthOf(window);
    // Unlike the numeric block this one takes the texts as they are, so selected columns and lines
    // without data are kept and no fillers are added.
    const Extent e = selectionExtent(doc, false);
    const std::vector<int32_t> lines = chosenLines(doc, e, false);
    if (static_cast<int32_t>(lines.size()) > kChartMaxLines || e.usedColumns > kChartMaxColumns) {
        vyrAlertBeep(kAlertChartTooLarge);
        return 0;
    }
    if (e.firstLine < 1 || e.firstColumn < 1 || lines.empty()) {
        vyrAlertBeep(kAlertChartTooFewData);
        return 0;
    }
    ChartStrings &t = chart->stringMatrix;
    try {
        t.clear();
        t.lines = static_cast<int32_t>(lines.size());
        t.columns = e.usedColumns;
        t.nameWidth = nameWidth;
        // One extra line and column, because cells, names and labels are all counted from 1.
        t.cells.assign((static_cast<size_t>(t.lines) + 1) * (static_cast<size_t>(t.columns) + 1), std::string());
        t.columnNames.assign(static_cast<size_t>(t.columns) + 1, std::string());
        t.lineLabels.assign(static_cast<size_t>(t.lines) + 1, std::string());
        // Thrown so that failed titles go through the same clean-up and alert as failed memory.
        if (!copyChartTitles(chart, window)) throw std::bad_alloc();
        int32_t k = 1;
        for (int32_t set = 1; set <= e.maxDataSet; ++set) {
            // Within a data set the columns follow this list, role 2 ahead of role 1, and not the
            // plain order of planDataMatrix.
            for (int16_t role : {2, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}) {
                const int32_t c = findColumnByType(window, role, set, e.firstColumn, e.lastColumn);
                // A role without a column leaves no gap, and k never passes the width the cells
                // were allocated for.
                if (c < 0 || k > t.columns) continue;
                t.columnNames[static_cast<size_t>(k)] = tableDocCell(doc, 0, c);
                for (size_t i = 1; i <= lines.size(); ++i)
                    t.cell(static_cast<int32_t>(i), k) = tableDocCell(doc, lines[i - 1], c);
                ++k;
            }
        }
        for (size_t i = 1; i <= lines.size(); ++i) t.lineLabels[i] = tableDocCell(doc, lines[i - 1], 0);
    } catch (...) {
        t.clear();
        for (auto &title : chart->titles) title.reset();
        vyrAlertBeep(kAlertNoMemory);
        return 0;
    }
    return 1;
}

namespace {
// The statistics read the chosen cells straight into their columns: the data
// block, the same values row by row, would only be gathered again.
struct SheetColumns {
    // Only borrowed pointers: the worksheet, the lines and the plan must stay in place while the
    // statistics are being made.
    const TableDoc *doc;
    const std::vector<int32_t> *lines;
    const std::vector<MatrixColumn> *chosen;  // matrix column c at c - 1
};

// A column's values as the block would hold them, the missing ones left out.
int32_t sheetValues(const void *source, int32_t column, double *out, StatisticsValueOutOfRange *bad) {
    const auto &s = *static_cast<const SheetColumns *>(source);
    // The caller counts matrix columns from 1, while the vector starts at 0.
    const MatrixColumn &mc = (*s.chosen)[static_cast<size_t>(column - 1)];
    if (mc.filler) return 0;
    const TableDoc *doc = s.doc;
    const TableCellColumn &store = doc->cells[mc.column];
    int32_t n = 0;
    for (const int32_t line : *s.lines) {
        // An empty cell gives no value, whether or not it is the empty-value text.
        const uint32_t handle = store.handles[line];
        if (!handle) continue;
        const char *text = cellHandleText(store, handle);
        if (doc->missingInUse && std::strncmp(text, doc->missingMarker, kMissingMarkerSize) == 0) continue;
        double parsed = 0.0;
        if (!vyrStrToReal(text, &parsed)) continue;
        if (parsed > kValueLimit || parsed < -kValueLimit) {
            // Line and column go back to the caller and -1 replaces the count; no alert is raised
            // here.
            bad->line = line;
            bad->column = mc.column;
            return -1;
        }
        // Values are written from out[1] on, so out needs one element more than there are lines.
        out[++n] = parsed;
    }
    return n;
}
}  // namespace

VyrWindow *statisticsCmd(VyrWindow *window) {
    TableDoc *doc = tableDocOf(window);
    if (!doc) return nullptr;
    assignDefaultColumnRoles(window, 0);
    VyrWaitPointer wait;
    MatrixPlan plan;
    // planDataMatrix has already raised its alert when it returns 0, so nothing is added here.
    if (!planDataMatrix(window, doc, &plan)) return nullptr;
    std::vector<std::string> names;
    std::vector<int32_t> shown;
    try {
        // Both lists are indexed by matrix column, with entry 0 unused. A filler keeps an empty
        // name and the column number 0.
        names.assign(plan.chosen.size() + 1, std::string());
        shown.assign(plan.chosen.size() + 1, 0);
        for (const MatrixColumn &mc : plan.chosen) {
            if (mc.filler) continue;
            names[static_cast<size_t>(mc.matrixColumn)] = tableDocCell(doc, 0, mc.column);
            shown[static_cast<size_t>(mc.matrixColumn)] = mc.column;
        }
    } catch (const std::bad_alloc &) {
        vyrAlertBeep(kAlertNoMemory);
        return nullptr;
    }
    // The columns record below points into plan, names, shown and sheet, all of them locals, so it
    // is good only for the call made before this function returns.
    const SheetColumns sheet{doc, &plan.lines, &plan.chosen};
    StatisticsColumns columns;
    columns.count = static_cast<int32_t>(plan.chosen.size());
    columns.rows = static_cast<int32_t>(plan.lines.size());
    columns.names = names.data();
    columns.shownColumns = shown.data();
    // Hands over a function in place of values: each column is read from the worksheet when the
    // statistics ask for it.
    columns.values = sheetValues;
    columns.source = &sheet;
    VyrWindow *table = nullptr;
    return makeStatisticsTableOf(columns, doc->openedByScript, &table) ? table : nullptr;
}

// The histogram still goes through the full data block, unlike statisticsCmd, because
// makeHistogramTable works on a chart.
VyrWindow *histogramCmd(VyrWindow *window) { return tableCommand(window, makeHistogramTable); }
