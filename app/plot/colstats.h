#pragma once
// Statistics over the chart's copy of the data: a column's mean and
// deviation, the extremes of stacked sums, rows as percentages, lists of the
// columns of one role, and the error columns of an axis set with the range
// they widen. Missing values are skipped throughout.
#include <cstdint>
#include <vector>

#include "app/chart/chartdef.h"

// Column numbers at entries 1..count; entry 0 carries nothing.
using ColumnList = std::vector<int32_t>;

// Rows 1..n of a column; nothing written when every value is missing. The
// deviation (divisor k - 1) needs more than two rows and two valid values.
void columnMeanStdDev(double *mean, double *deviation, int32_t *count, int32_t n, int32_t column,
                      const ChartDef *chart);
// The extremes of the running sums across the columns of a role, row by row;
// +inf and -inf without a valid value.
void stackedMinMax(int16_t role, const ChartDef *chart, double *minimum, double *maximum);
// The Y values of every row as percentages of the row's total; factors gets
// rowCount + 1 entries. 0 after the alert for a negative value.
int16_t rowsToPercent(ChartDef *chart, std::vector<double> *factors, double fill);
// Undoes rowsToPercent: each Y value of a row divided by the row's factor;
// rows without a finite factor stay.
void divideYColumnsByRow(ChartDef *chart, const std::vector<double> &factors);
// The columns of a role in column order; 1, or 0 with chartOutOfMemory set.
// Nothing changes for a count of 0 or less.
int16_t columnsOfTypeList(const ChartDef *chart, int16_t role, int32_t count, ColumnList *list);

struct ErrorColumns {
    int32_t symmetric = 0, negative = 0, positive = 0;
    ColumnList symmetricList, negativeList, positiveList;
};
// The error columns of axis set 1 or 2 for n data columns; 1, or 0 after its
// alert or a failed allocation (the lists are then empty).
int16_t collectErrorColumns(const ChartDef *chart, int16_t axisSet, int32_t n, ErrorColumns *out);
// Widens [minimum, maximum] by the largest error value of the set of the
// data role (1 or 7).
void extendRangeByErrors(const ChartDef *chart, int16_t dataRole, int32_t symmetric, int32_t negative,
                         int32_t positive, double *minimum, double *maximum);
