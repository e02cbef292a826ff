// bench-libs: bench_support
// Rose diagrams charted into a drawing window and exported to PostScript
// (EPS), beside matplotlib drawing and saving the same rose in the same run:
//
// - 32,000 directions, the most a chart takes from a worksheet, as the user
//   makes it: the chart thread (checks, the data copy, the counting, the
//   scene pass and the drawing's objects), then the EPS export command.
// - 1,000,000 directions: a chart of that many lines is refused by the
//   chart's line limit, so the rose renderer, the scene pass and the
//   drawing's objects are run as the chart thread runs them, without its
//   check, then the same export.
//
// The peer is a python process that computes the same directions with
// numpy, counts them into the same 18 sectors, draws the wedges on polar
// axes and saves an EPS (matplotlib_ms, its whole run; matplotlib_draw_ms
// the drawing and saving alone, timed inside it; 0 when matplotlib is
// missing). ZELK_BENCH_KEEP=1 keeps the files and says where.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/chart/chartdef.h"
#include "app/chart/chartdrawing.h"
#include "app/chart/chartthread.h"
#include "app/drawing/docwindow.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/drawview.h"
#include "app/drawing/graphic.h"
#include "app/drawing/objlist.h"
#include "app/files/exportdlg.h"
#include "app/plot/chartscene.h"
#include "app/plot/plothelp.h"
#include "app/plot/scenepass.h"
#include "app/render2d/rose.h"
#include "bench/support/session.h"
#include "layer/core/vyrwin.h"
#include "platform/pf_window.h"

namespace {

namespace fs = std::filesystem;

// The i-th direction (from 1) in degrees: spread round the circle by the
// golden angle, bunched towards 40 degrees by a slow swing.
double direction(int64_t i) {
    const double v = std::fmod(i * 222.49223594996215 + 40.0 * std::sin(i * 0.001), 360.0);
    return v < 0 ? v + 360.0 : v;
}

struct Session {
    fs::path dir;
    std::string python;
    Session() {
        benchsupport::startProgram("rose");
        dir = benchsupport::workFolder();
        for (const char *p : {"python3", "/usr/bin/python3"})
            if (std::system((std::string(p) + " -c 'import matplotlib' >/dev/null 2>&1").c_str()) == 0) {
                python = p;
                break;
            }
    }
    std::string path(const std::string &name) const { return (dir / name).string(); }
};

Session &session() {
    static Session s;
    return s;
}

// A rose of n directions in a new chart drawing window.
VyrWindow *roseWindow(int64_t n) {
    VyrWindow *w = openDrawing("", 0, 1, 1);
    if (!w) return nullptr;
    // Shown as the user sees it, the whole page in the window.
    pfClientResize(w->clientWindow, 1200, 900);
    setViewZoom(w, kZoomWholePage, 0);
    for (int i = 0; i < 3; ++i) pfProcessEvents();
    DrawingDoc *d = drawingOf(w);
    d->chart = allocChartDef();
    d->chart->ownerWindow = w;
    initSeriesStyles(d->chart);
    ChartDef &c = *d->chart;
    c.kind = kKindSpecial;
    c.subkind = kSpecialRose;
    if (!c.data.allocate(static_cast<int32_t>(n), 1)) return w;
    c.data.rows[0][1] = kRoleY;
    c.data.columnNames[1] = "Direction";
    for (int64_t i = 1; i <= n; ++i) c.data.rows[static_cast<size_t>(i)][1] = direction(i);
    return w;
}

// The chart thread's own steps past its checks, on this thread: the old
// objects go, the scene is recorded by the renderer and passed into the
// drawing's objects.
bool drawUnchecked(VyrWindow *w) {
    DrawingDoc *d = drawingOf(w);
    ChartDef *c = d->chart;
    objListClear(d->objects);
    chartOutOfMemory = chartCoordOverflow = 0;
    setupSceneView(c);
    if (!sceneReset() || !sizeElementTables(c)) return false;
    const bool ok = drawRoseDiagram(c) == 1;
    if (ok) {
        c->lastKind = c->kind;
        c->lastSubkind = c->subkind;
        DrawingDocTarget target(w);
        renderScene(c, target);
    }
    sceneFree();
    return ok && !chartOutOfMemory && !chartCoordOverflow && objListCount(d->objects, 0) > 0;
}

// matplotlib's run over the same directions: its whole process, and its
// drawing and saving alone (written by the script).
std::pair<double, double> matplotlibSeconds(const Session &s, int64_t n) {
    if (s.python.empty()) return {0.0, 0.0};
    const std::string script = s.path("rose.py"), timing = s.path("mpl_draw.txt");
    std::ofstream(script) << "import time, numpy as np, matplotlib\nmatplotlib.use('agg')\n"
                          << "import matplotlib.pyplot as plt\n"
                          << "i = np.arange(1, " << n << " + 1, dtype=np.float64)\n"
                          << "v = np.mod(i * 222.49223594996215 + 40.0 * np.sin(i * 0.001), 360.0)\n"
                          << "t = time.perf_counter()\n"
                          << "counts, edges = np.histogram(v, bins=18, range=(0, 360))\n"
                          << "ax = plt.subplot(projection='polar')\n"
                          << "ax.bar(np.radians(edges[:-1]), counts, width=np.radians(20), align='edge',"
                          << " fill=False, edgecolor='blue')\n"
                          << "plt.savefig('" << s.path("mpl.eps") << "')\n"
                          << "open('" << timing << "', 'w').write(str(time.perf_counter() - t))\n";
    const double whole = benchsupport::secondsOf(s.python + " '" + script + "'");
    double draw = 0.0;
    std::ifstream(timing) >> draw;
    return {whole, draw};
}

void roseBeside(benchmark::State &state, int64_t n, bool throughThread) {
    Session &s = session();
    VyrWindow *w = roseWindow(n);
    DrawingDoc *d = w ? drawingOf(w) : nullptr;
    if (!d || d->chart->data.rowCount != n) {
        state.SkipWithError("the chart's data were not made");
        return;
    }
    std::vector<double> chart, eps;
    for (auto _ : state) {
        std::error_code ec;
        fs::remove(s.path("rose.EPS"), ec);
        const auto from = std::chrono::steady_clock::now();
        if (throughThread) {
            d->chart->dataReplaced = 1;
            startChartThread(w);
            const bool done = benchsupport::waitForChartThread(std::chrono::seconds(300));
            if (!done || objListCount(d->objects, 0) == 0) {
                state.SkipWithError("the chart thread drew nothing");
                break;
            }
        } else if (!drawUnchecked(w)) {
            state.SkipWithError("the rose was not drawn");
            break;
        }
        const auto drawn = std::chrono::steady_clock::now();
        if (exportRowCmd(d, 6, s.path("rose").c_str(), 0) != 1) {
            state.SkipWithError("the EPS export failed");
            break;
        }
        const auto exported = std::chrono::steady_clock::now();
        chart.push_back(std::chrono::duration<double>(drawn - from).count());
        eps.push_back(std::chrono::duration<double>(exported - drawn).count());
    }
    const double ours = benchsupport::median(chart) + benchsupport::median(eps);
    state.counters["chart_ms"] = benchsupport::median(chart) * 1e3;
    state.counters["eps_ms"] = benchsupport::median(eps) * 1e3;
    state.counters["ours_ms"] = ours * 1e3;
    state.counters["objects"] = static_cast<double>(objListCount(d->objects, 0));
    const auto [whole, draw] = matplotlibSeconds(s, n);
    state.counters["matplotlib_ms"] = whole * 1e3;
    state.counters["matplotlib_draw_ms"] = draw * 1e3;
    state.counters["matplotlib_over_ours"] = ours > 0.0 ? whole / ours : 0.0;
    d->modified = 0;
    vyrWinDelete(w);
}

void BM_RoseOf32000DirectionsChartedAndExported(benchmark::State &state) { roseBeside(state, 32000, true); }
void BM_RoseOfAMillionDirectionsDrawnAndExported(benchmark::State &state) { roseBeside(state, 1000000, false); }

}  // namespace

BENCHMARK(BM_RoseOf32000DirectionsChartedAndExported)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_RoseOfAMillionDirectionsDrawnAndExported)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

int main(int argc, char **argv) { return benchsupport::runBenchmarks(argc, argv); }
