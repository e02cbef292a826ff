// bench-libs: bench_support app_render3d app_chart app_drawing
// An iso-line chart of a gridded matrix as the matrix chart hands it to the
// iso-line driver: axes, 20 levels, the tracer's grid, every level traced
// and rendered into the chart scene with its legend. Grids of 250 x 250,
// 500 x 500 and 1,000 x 1,000 values show the cost per grid cell. Its peer
// in the same run: matplotlib's contour generator (contourpy, serial) tracing
// the same 20 levels through the same values (contourpy_ms; 0 when python3
// or contourpy is missing). contourpy_over_ours above 1 means ours is faster.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/chart/chartdef.h"
#include "app/plot/chartids.h"
#include "app/plot/chartscene.h"
#include "app/plot/plothelp.h"
#include "app/plot/scenewrite.h"
#include "app/render3d/isolines.h"
#include "bench/support/session.h"
#include "layer/core/vyrapp.h"
#include "layer/core/vyrrsrc.h"

namespace {

constexpr int32_t kLevels = 20;

void endSession() {
    vyrRsrcClose();
    vyrAppExit();
}

void startSession() {
    static bool started = false;
    if (started) return;
    started = true;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    vyrAppInit("Zelk");
    const std::filesystem::path bin = std::filesystem::canonical("/proc/self/exe").parent_path() / ".." / "bin";
    vyrRsrcOpen((bin / "ZELK.LIB").string().c_str());
    std::atexit(endSession);
}

// Hills and hollows across the map, so that every level has many lines.
double field(double x, double y) { return std::sin(7 * x) * std::cos(5 * y) + 0.5 * std::sin(13 * x * y) + x * y; }

void fillGrid(ChartDef *chart, int32_t n) {
    ChartGrid &g = chart->grid;
    g.clear();
    g.rows = n + 1;
    g.columns = n + 1;
    g.values.assign(static_cast<size_t>(g.rows + 1) * (g.columns + 1), 0.0);
    for (int32_t k = 1; k <= n; ++k) g.at(0, k) = kRoleY;
    g.at(0, g.columns) = kRoleX;
    for (int32_t i = 1; i <= n; ++i) {
        const double x = -1 + 2.0 * (i - 1) / (n - 1);
        g.at(i, g.columns) = x;
        for (int32_t k = 1; k <= n; ++k) g.at(i, k) = field(x, -1 + 2.0 * (k - 1) / (n - 1));
    }
    for (int32_t k = 1; k <= n; ++k) g.at(g.rows, k) = -1 + 2.0 * (k - 1) / (n - 1);
    g.at(g.rows, g.columns) = kChartMissing;
}

std::string exact(double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%.17g", v);
    return b;
}

// contourpy's best time for the 20 levels of the same field, or 0.
double contourpySeconds(int32_t n, double lo, double step) {
    const std::string script =
        "import time, numpy as np, contourpy\n"
        "n = " + std::to_string(n) + "\n"
        "x = np.linspace(-1, 1, n); y = np.linspace(-1, 1, n)\n"
        "X, Y = np.meshgrid(x, y)\n"
        "Z = np.sin(7 * X) * np.cos(5 * Y) + 0.5 * np.sin(13 * X * Y) + X * Y\n"
        "levels = [" + exact(lo) + " + k * " + exact(step) + " for k in range(" + std::to_string(kLevels) + ")]\n"
        "best = 1e9\n"
        "for _ in range(3):\n"
        "    t = time.perf_counter()\n"
        "    g = contourpy.contour_generator(x, y, Z, name='serial')\n"
        "    for L in levels: g.lines(L)\n"
        "    best = min(best, time.perf_counter() - t)\n"
        "print(best)\n";
    return benchsupport::pythonNumber(benchsupport::pythonWith("contourpy, numpy"), script);
}

void BM_IsoLineChart(benchmark::State &state) {
    startSession();
    const auto n = static_cast<int32_t>(state.range(0));
    ChartDef chart;
    initChartDef(&chart);
    initSeriesStyles(&chart);
    chart.kind = kKindIsoLines;
    chart.subkind = kIsoFlat2;
    fillGrid(&chart, n);
    // Fixed levels across the values, as the iso-line settings form sets them:
    // the lowest value and 19.5 steps up to the highest.
    double lo = 1e300, hi = -1e300;
    for (int32_t i = 1; i <= n; ++i)
        for (int32_t k = 1; k <= n; ++k) lo = std::min(lo, chart.grid.at(i, k)), hi = std::max(hi, chart.grid.at(i, k));
    const double step = (hi - lo) / (kLevels - 0.5);
    const std::vector<const double *> rows = isoMatrixRows(chart.grid);
    double best = 1e9;
    int32_t elements = 0;
    for (auto _ : state) {
        chartOutOfMemory = chartCoordOverflow = 0;
        sceneReset();
        enableSceneRecording();
        sceneState = SceneDrawState();
        for (ChartAxis &a : chart.axes) a.scaleMode = 0;
        drawIsoLineChart(&chart, rows.data(), n, n + 1, "X", "V", "Y", 1, 1);
        isoFixedStep(&chart) = 1;
        chart.axis(kAxisY).minimum = lo;
        chart.axis(kAxisY).maximum = hi;
        chart.surfaceSettings.value2 = step;
        isoLabels(&chart) = 0;
        const auto t0 = std::chrono::steady_clock::now();
        const int16_t ok = drawIsoLineChart(&chart, rows.data(), n, n + 1, "X", "V", "Y", 0, 0);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        if (!ok) state.SkipWithError("the iso-line chart was not drawn");
        best = std::min(best, s);
        elements = chartScene.count();
    }
    sceneFree();
    const double peer = contourpySeconds(n, lo, step);
    state.counters["cells"] = static_cast<double>(n) * n;
    state.counters["ours_ms"] = best * 1e3;
    state.counters["ns_per_cell"] = best * 1e9 / (static_cast<double>(n) * n);
    state.counters["elements"] = elements;
    state.counters["contourpy_ms"] = peer * 1e3;
    state.counters["contourpy_over_ours"] = best > 0 ? peer / best : 0.0;
}
BENCHMARK(BM_IsoLineChart)->Arg(250)->Arg(500)->Arg(1000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
