#pragma once
// The rose diagram: an angular histogram of one column of directions. The
// circle is cut into equal sectors, each drawn as a wedge whose radius is
// the number of directions in it, on the polar grid. In axial mode a
// direction and its opposite count as one and every wedge is drawn twice.
#include <cstdint>
#include <vector>

#include "app/chart/chartdef.h"

// The full circle in an angle unit (1 degrees, 3 radians, 4 grads).
double roseFullCircle(int16_t unit);
// counts[k] (k = 1..n) of the values of column in sector k; entry 0 unused.
// Negative, missing and values of a full circle or more are not counted.
// false with chartOutOfMemory set.
bool countRoseSectors(const ChartDef *chart, int32_t column, double full, int32_t n, bool axial,
                      std::vector<uint32_t> *counts);

// 1 drawn; 0 refused (its reason shown) or failed.
int16_t drawRoseDiagram(ChartDef *chart);
