#include <new>

#include "app/plot/plothelp.h"
#include "app/render3d/isolines.h"

bool IsoGrid::allocate(int32_t rowCount, int32_t columnCount) {
    nodes.clear();
    rows = columns = 0;
    if (rowCount < 1 || columnCount < 1) return false;
    try {
        nodes.assign(static_cast<size_t>(rowCount) * static_cast<size_t>(columnCount), GridNode{});
    } catch (const std::bad_alloc &) {
        return false;
    }
    rows = rowCount;
    columns = columnCount;
    return true;
}

std::vector<const double *> isoMatrixRows(const ChartGrid &grid) {
    std::vector<const double *> rows;
    if (!grid.present()) return rows;
    const size_t width = static_cast<size_t>(grid.columns) + 1;
    rows.reserve(static_cast<size_t>(grid.rows) + 1);
    for (int32_t r = 0; r <= grid.rows; ++r) rows.push_back(grid.values.data() + static_cast<size_t>(r) * width);
    return rows;
}

int16_t newIsoLevelTable(IsoLevelTable *table, int32_t count) {
    freeIsoLevelTable(table);
    try {
        table->levels.resize(static_cast<size_t>(count < 0 ? 0 : count));
    } catch (const std::bad_alloc &) {
        chartOutOfMemory = 1;
        return 0;
    }
    table->count = count < 0 ? 0 : count;
    return 1;
}

void freeIsoLevelTable(IsoLevelTable *table) {
    std::vector<IsoLevel>().swap(table->levels);
    table->count = 0;
}
