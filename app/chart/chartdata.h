#pragma once
// The chart definition's data block as the worksheet's statistics and
// histogram tables see it (its column operations are the record's own, in
// chartdef.h), and the chart core's commands of the worksheet window.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "app/chart/chartdef.h"

struct VyrWindow;

constexpr int kChartRowLabelSize = 80;                  // bytes of a row label, terminator included
constexpr int32_t kChartMaxColumns = 32000;
constexpr int32_t kChartMaxLines = 32000;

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
