// bench-libs: bench_support
// An XY chart as the user makes it: 10 series of 32,000 points each, from
// the chart's data matrix through the chart thread (axes, curves, scene pass
// and the drawing's objects) into a drawing window, painted once at
// 1600 x 1200. Its peer in the same run: gnuplot drawing the same lines from
// a text file of the same numbers with its pngcairo terminal at that size
// (gnuplot_ms; 0 when gnuplot is missing). gnuplot_over_ours above 1 means
// ours is faster.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "app/chart/chartdef.h"
#include "app/chart/chartdrawing.h"
#include "app/chart/chartthread.h"
#include "app/drawing/docwindow.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/drawview.h"
#include "app/drawing/objlist.h"
#include "bench/support/session.h"
#include "layer/core/vyrwin.h"
#include "platform/pf_form.h"
#include "platform/pf_window.h"

namespace {

constexpr int32_t kSeries = 10, kPoints = 32000;
constexpr int kWidth = 1600, kHeight = 1200;

// The program on an offscreen screen large enough for the window at 1600 x 1200.
void startSession() {
    const std::filesystem::path screen = std::filesystem::temp_directory_path() / "zelk_bench_xy_screen.json";
    std::ofstream(screen) << R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": 2400, "height": 1800}]})";
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screen.string()).c_str(), 0);
    benchsupport::startProgram("xy");
}

double value(int32_t series, int32_t row) {
    return std::sin(row * 0.001 * (series + 1)) * 10.0 + series * 3.0 + 0.5 * std::cos(row * 0.37);
}

void fillData(ChartDef *chart) {
    chart->data.allocate(kPoints, kSeries + 1);
    chart->data.rows[0][1] = kRoleX;
    chart->data.columnNames[1] = "t";
    for (int32_t c = 2; c <= kSeries + 1; ++c) {
        chart->data.rows[0][c] = kRoleY;
        chart->data.columnNames[static_cast<size_t>(c)] = "S" + std::to_string(c - 1);
    }
    for (int32_t r = 1; r <= kPoints; ++r) {
        chart->data.rows[static_cast<size_t>(r)][1] = r * 0.01;
        for (int32_t c = 2; c <= kSeries + 1; ++c) chart->data.rows[static_cast<size_t>(r)][c] = value(c - 2, r);
    }
}

// gnuplot's best time for the same ten lines at the same size, or 0.
double gnuplotSeconds() {
    if (std::system("command -v gnuplot >/dev/null 2>&1") != 0) return 0.0;
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("zelk_bench_xy_" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    {
        std::ofstream f(dir / "d.dat");
        char line[64];
        for (int32_t r = 1; r <= kPoints; ++r) {
            std::snprintf(line, sizeof line, "%.17g", r * 0.01);
            f << line;
            for (int32_t s = 0; s < kSeries; ++s) {
                std::snprintf(line, sizeof line, " %.17g", value(s, r));
                f << line;
            }
            f << '\n';
        }
    }
    std::ofstream(dir / "p.gp") << "set terminal pngcairo size " << kWidth << "," << kHeight << "\n"
                                << "set output '" << (dir / "p.png").string() << "'\n"
                                << "plot for [i=2:" << kSeries + 1 << "] '" << (dir / "d.dat").string()
                                << "' using 1:i with lines title columnhead(i)\n";
    double best = 0.0;
    for (int run = 0; run < 3; ++run) {
        const auto t = std::chrono::steady_clock::now();
        const std::string command = "gnuplot " + (dir / "p.gp").string() + " >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) {
            best = 0.0;
            break;
        }
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
        best = run == 0 ? s : std::min(best, s);
    }
    std::filesystem::remove_all(dir);
    return best;
}

void BM_XyChartDrawnAndPainted(benchmark::State &state) {
    startSession();
    VyrWindow *w = openDrawing("", 0, 1, 1);
    DrawingDoc *doc = drawingOf(w);
    doc->chart = allocChartDef();
    initSeriesStyles(doc->chart);
    fillData(doc->chart);
    pfClientResize(w->clientWindow, kWidth, kHeight);
    setViewZoom(w, kZoomWholePage, 0);
    for (int i = 0; i < 3; ++i) pfProcessEvents();
    const PfRect all{0, 0, pfClientWidth(w->clientWindow), pfClientHeight(w->clientWindow)};
    int64_t objects = 0;
    double total = 0.0;
    for (auto _ : state) {
        const auto t = std::chrono::steady_clock::now();
        doc->chart->dataReplaced = 1;
        startChartThread(w);
        if (!benchsupport::waitForChartThread(std::chrono::seconds(120))) {
            state.SkipWithError("the chart thread did not finish");
            break;
        }
        PfPaintInfo info;
        info.rects.push_back(all);
        pfSend(w->clientWindow, pmPaint, 0, 0, &info);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
        objects = objListCount(doc->objects, 0);
    }
    const double ours = state.iterations() ? total / static_cast<double>(state.iterations()) : 0.0;
    state.counters["ours_ms"] = ours * 1e3;
    state.counters["objects"] = static_cast<double>(objects);
    if (const char *png = std::getenv("ZELK_BENCH_XY_PNG")) pfFormGrab(w->frameWindow, png);  // for a look
    const double peer = gnuplotSeconds();
    state.counters["gnuplot_ms"] = peer * 1e3;
    state.counters["client_px"] = static_cast<double>(all.w) * all.h;
    doc->modified = 0;
    vyrWinDelete(w);
    state.counters["gnuplot_over_ours"] = ours > 0.0 ? peer / ours : 0.0;
}
BENCHMARK(BM_XyChartDrawnAndPainted)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char **argv) { return benchsupport::runBenchmarks(argc, argv); }
