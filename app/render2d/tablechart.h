#pragma once
// The table chart: the selected worksheet cells typeset as a table, a title
// line of column titles over one line per row with its row title, with
// rules or boxes between lines and columns. The cells stay texts.
#include <cstdint>

#include "app/chart/chartdef.h"

struct VyrWindow;

// The chart of the drawing window; 1 drawn, 0 refused (its reason shown) or
// out of memory.
int16_t drawTableChart(VyrWindow *window);
int16_t drawTableOf(ChartDef *chart);
