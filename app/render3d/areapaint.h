#pragma once
// The stacked areas of the area line charts: every Y column piled on the
// ones before it, band by band between neighbouring rows, as slabs in depth
// (mode 2) or flat faces (mode 3).
#include <cstdint>

#include "app/chart/chartdef.h"

// first..last: the rows of the visible X range; xColumn 0 for a category
// axis. 1, or 0 when the scene could not take the faces.
int16_t drawAreaSeries3d(ChartDef *chart, int32_t last, int32_t first, int16_t labelMode, int16_t mode,
                         int32_t xColumn);
