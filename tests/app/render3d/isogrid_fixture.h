#pragma once
// Analytic surfaces sampled onto the iso-line tracer's integer grid, and the
// way back from grid units to data coordinates.
#include <cmath>
#include <functional>
#include <limits>

#include "app/render3d/isolines.h"

namespace isotest {

struct SampledGrid {
    IsoGrid grid;
    IsoTracer tracer;
    double x0, x1, y0, y1, v0, v1;
    int32_t nx, ny;

    // nx columns of X from x0 to x1, ny rows of Y from y0 to y1; values
    // mapped from [v0, v1] onto 0..32000. f returning NaN makes a void node.
    SampledGrid(int32_t nx_, int32_t ny_, double x0_, double x1_, double y0_, double y1_, double v0_, double v1_,
                const std::function<double(double, double)> &f)
        : x0(x0_), x1(x1_), y0(y0_), y1(y1_), v0(v0_), v1(v1_), nx(nx_), ny(ny_) {
        grid.allocate(ny + 1, nx + 1);
        for (int32_t i = 1; i <= nx; ++i) grid.at(0, i).value = static_cast<int16_t>(std::lround((xAt(i) - x0) * xs()));
        for (int32_t j = 1; j <= ny; ++j) grid.at(j, 0).value = static_cast<int16_t>(std::lround((yAt(j) - y0) * ys()));
        for (int32_t j = 1; j <= ny; ++j)
            for (int32_t i = 1; i <= nx; ++i) {
                const double v = f(xAt(i), yAt(j));
                GridNode &n = grid.at(j, i);
                if (std::isnan(v)) {
                    n.isVoid = 1;
                    continue;
                }
                n.value = static_cast<int16_t>(std::lround((std::fmin(std::fmax(v, v0), v1) - v0) * vs()));
            }
        tracer.grid = &grid;
        tracer.firstRow = tracer.firstColumn = 1;
        tracer.lastRow = ny;
        tracer.lastColumn = nx;
        tracer.repeatAtFrame = 1;
    }
    double xs() const { return kIsoGridUnits / (x1 - x0); }
    double ys() const { return kIsoGridUnits / (y1 - y0); }
    double vs() const { return kIsoGridUnits / (v1 - v0); }
    double xAt(int32_t i) const { return x0 + (x1 - x0) * (i - 1) / (nx - 1); }
    double yAt(int32_t j) const { return y0 + (y1 - y0) * (j - 1) / (ny - 1); }
    double dataX(int16_t gx) const { return x0 + gx / xs(); }
    double dataY(int16_t gy) const { return y0 + gy / ys(); }
    int16_t gridLevel(double level) const { return static_cast<int16_t>(std::lround((level - v0) * vs())); }
    // The grid value of a level, exactly as the tracer compares it.
    double levelOf(int16_t g) const { return v0 + g / vs(); }
    double cellX() const { return (x1 - x0) / (nx - 1); }
    double cellY() const { return (y1 - y0) / (ny - 1); }

    void clearVisited() {
        for (GridNode &n : grid.nodes) n.rowVisited = n.columnVisited = 0;
    }
    // Traces one level into level record 0 of table.
    int16_t trace(IsoLevelTable *table, double level, int16_t area) {
        if (table->count == 0) newIsoLevelTable(table, 1);
        table->levels[0].lines.clear();
        clearVisited();
        tracer.areaMode = area;
        tracer.level = gridLevel(level);
        return traceIsoLevel(&tracer, table, 0);
    }
    bool onFrame(const LinePoint &p) const {
        return p.x == grid.at(0, 1).value || p.x == grid.at(0, nx).value || p.y == grid.at(1, 0).value ||
               p.y == grid.at(ny, 0).value;
    }
};

}  // namespace isotest
