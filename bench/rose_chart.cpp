// bench-libs: bench_support
// Rose diagrams as the user makes them: a worksheet column of 8,000 and of
// 32,000 directions (the most a chart takes from a worksheet), selected,
// charted as the Special chart command does once its dialog has chosen the
// rose (a new chart drawing, the worksheet's data copied into the chart,
// the chart thread's checks, counting, scene pass, drawing objects and
// groups), then the EPS export command. chart_ms and eps_ms are the medians
// of the two steps, ours_ms their sum; each should grow about linearly in
// the directions.
//
// The peer is a python process that computes the same directions with
// numpy, counts them into the same 18 sectors, draws the wedges on polar
// axes and saves an EPS (matplotlib_ms, its whole run; matplotlib_draw_ms
// the drawing and saving alone, timed inside it; 0 when matplotlib is
// missing); matplotlib_over_ours above 1 means ours is faster.
// ZELK_BENCH_KEEP=1 keeps the files and says where.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/chart/chartdef.h"
#include "app/chart/chartkinds.h"
#include "app/drawing/docwindow.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/objlist.h"
#include "app/files/exportdlg.h"
#include "app/plot/chartids.h"
#include "app/worksheet/tabledoc.h"
#include "app/worksheet/tablewin.h"
#include "bench/support/session.h"
#include "layer/core/vyrwin.h"

namespace {

namespace fs = std::filesystem;

// The i-th direction (from 1) in degrees: spread round the circle by the
// golden angle, bunched towards 40 degrees by a slow swing.
double direction(int64_t i) {
    const double v = std::fmod(i * 222.49223594996215 + 40.0 * std::sin(i * 0.001), 360.0);
    return v < 0 ? v + 360.0 : v;
}

std::string path(const std::string &name) { return (benchsupport::workFolder() / name).string(); }

// A worksheet of n directions in its first column, all selected.
VyrWindow *directionsSheet(int32_t n) {
    VyrWindow *sheet = newTableDocument(0x20, n, 1);
    if (!sheet) return nullptr;
    char text[32];
    for (int32_t r = 1; r <= n; ++r) {
        std::snprintf(text, sizeof text, "%.10g", direction(r));
        setCell(sheet, r, 1, text, 0);
    }
    setColumnRoleFields(tableDocOf(sheet), 1, 1, kRoleY, 0);
    setTableSelection(sheet, 1, 1, n, 1, -1, 1, 1, 1);
    return sheet;
}

// matplotlib's run over the same directions: its whole process, and its
// drawing and saving alone (written by the script).
std::pair<double, double> matplotlibSeconds(const std::string &python, int64_t n) {
    if (python.empty()) return {0.0, 0.0};
    const std::string script = path("rose.py"), timing = path("mpl_draw.txt");
    std::ofstream(script) << "import time, numpy as np, matplotlib\nmatplotlib.use('agg')\n"
                          << "import matplotlib.pyplot as plt\n"
                          << "i = np.arange(1, " << n << " + 1, dtype=np.float64)\n"
                          << "v = np.mod(i * 222.49223594996215 + 40.0 * np.sin(i * 0.001), 360.0)\n"
                          << "t = time.perf_counter()\n"
                          << "counts, edges = np.histogram(v, bins=18, range=(0, 360))\n"
                          << "ax = plt.subplot(projection='polar')\n"
                          << "ax.bar(np.radians(edges[:-1]), counts, width=np.radians(20), align='edge',"
                          << " fill=False, edgecolor='blue')\n"
                          << "plt.savefig('" << path("mpl.eps") << "')\n"
                          << "open('" << timing << "', 'w').write(str(time.perf_counter() - t))\n";
    const double whole = benchsupport::secondsOf(python + " '" + script + "'");
    double draw = 0.0;
    std::ifstream(timing) >> draw;
    return {whole, draw};
}

void BM_RoseChartedFromAWorksheetAndExported(benchmark::State &state) {
    benchsupport::startProgram("rose");
    const auto n = static_cast<int32_t>(state.range(0));
    VyrWindow *sheet = directionsSheet(n);
    if (!sheet) {
        state.SkipWithError("the worksheet was not made");
        return;
    }
    std::vector<double> chart, eps;
    int32_t objects = 0, rows = 0;
    for (auto _ : state) {
        std::error_code ec;
        fs::remove(path("rose.EPS"), ec);  // a file there would be asked about
        const auto from = std::chrono::steady_clock::now();
        VyrWindow *source = nullptr, *w = nullptr;
        if (!openChartDrawing(sheet, &source, &w, "") ||
            !fillChartAndStart("", source, w, kKindSpecial, kSpecialRose)) {
            state.SkipWithError("the chart command did not start the chart");
            benchsupport::closeWindow(w);
            break;
        }
        DrawingDoc *doc = drawingOf(w);
        if (!benchsupport::waitForChart(doc, std::chrono::seconds(300))) {
            state.SkipWithError("the chart thread drew nothing");
            benchsupport::closeWindow(w);
            break;
        }
        const auto drawn = std::chrono::steady_clock::now();
        if (exportRowCmd(doc, 6, path("rose").c_str(), 0) != 1) {
            state.SkipWithError("the EPS export failed");
            benchsupport::closeWindow(w);
            break;
        }
        const auto exported = std::chrono::steady_clock::now();
        chart.push_back(std::chrono::duration<double>(drawn - from).count());
        eps.push_back(std::chrono::duration<double>(exported - drawn).count());
        objects = objListCount(doc->objects, 0);
        rows = doc->chart ? doc->chart->data.rowCount : 0;
        benchsupport::closeWindow(w);
    }
    benchsupport::closeWindow(sheet);
    if (chart.empty()) return;
    const double ours = benchsupport::median(chart) + benchsupport::median(eps);
    state.counters["chart_ms"] = benchsupport::median(chart) * 1e3;
    state.counters["eps_ms"] = benchsupport::median(eps) * 1e3;
    state.counters["ours_ms"] = ours * 1e3;
    state.counters["objects"] = static_cast<double>(objects);
    // The rows the chart took from the worksheet: a figure of fewer is not the rose's.
    state.counters["rows"] = static_cast<double>(rows);
    const auto [whole, draw] = matplotlibSeconds(benchsupport::pythonWith("matplotlib"), n);
    state.counters["matplotlib_ms"] = whole * 1e3;
    state.counters["matplotlib_draw_ms"] = draw * 1e3;
    state.counters["matplotlib_over_ours"] = ours > 0.0 ? whole / ours : 0.0;
}

}  // namespace

BENCHMARK(BM_RoseChartedFromAWorksheetAndExported)
    ->Arg(8000)
    ->Arg(32000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

int main(int argc, char **argv) { return benchsupport::runBenchmarks(argc, argv); }
