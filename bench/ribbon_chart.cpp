// bench-libs: bench_support
// A ribbon chart as the user makes it: 20 series of 5,000 points (and of
// 1,250 and 2,500, to show the cost grows in step with the points) in a
// worksheet, charted by the line chart command with its ribbons (a new
// drawing window, the chart thread's axes, ribbons, scene pass and the
// drawing's objects), painted once at 1600 x 1200 and exported by the
// Export command's PostScript row. Its peer in the same run: gnuplot's splot
// drawing the same 20 curves one behind the other from a text file of the
// same numbers to its postscript terminal (gnuplot_ms, best of three; the
// benchmark is skipped without gnuplot). gnuplot_over_ours above 1 means
// ours is faster; us_per_point should stay flat from row to row.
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
#include "app/chart/chartkinds.h"
#include "app/drawing/docwindow.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/drawview.h"
#include "app/drawing/objlist.h"
#include "app/files/exportdlg.h"
#include "app/plot/chartids.h"
#include "app/worksheet/coltype.h"
#include "app/worksheet/tabledoc.h"
#include "app/worksheet/tablewin.h"
#include "bench/support/session.h"
#include "layer/core/vyrwin.h"
#include "platform/pf_form.h"
#include "platform/pf_window.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kSeries = 20;
constexpr int kWidth = 1600, kHeight = 1200;

double value(int32_t series, int32_t row) {
    return std::sin(row * 0.002 * (series + 1)) * 4.0 + 6.0 + 0.3 * std::cos(row * 0.37 + series);
}

// A worksheet of the row's X and one Y column per series, all of it selected.
VyrWindow *makeSheet(int32_t points) {
    VyrWindow *sheet = newTableDocument(0x20, points, kSeries + 1);
    if (!sheet) return nullptr;
    char text[32];
    for (int32_t c = 1; c <= kSeries; ++c) {
        std::snprintf(text, sizeof text, "S%d", c);
        setCell(sheet, 0, c + 1, text, 0);
    }
    for (int32_t l = 1; l <= points; ++l) {
        std::snprintf(text, sizeof text, "%d", l);
        setCell(sheet, l, 1, text, 0);
        for (int32_t c = 1; c <= kSeries; ++c) {
            std::snprintf(text, sizeof text, "%.4f", value(c - 1, l));
            setCell(sheet, l, c + 1, text, 0);
        }
    }
    // Column 0 is the worksheet's title column: the row numbers are column 1.
    setColumnType(sheet, 1, kRoleX, 0);
    for (int32_t c = 1; c <= kSeries; ++c) setColumnType(sheet, c + 1, kRoleY, 0);
    setTableSelection(sheet, 1, 1, points, kSeries + 1, -1, 1, 1, 1);
    return sheet;
}

// gnuplot's splot of the same curves, one behind the other, to PostScript.
double gnuplotSeconds(int32_t points) {
    const fs::path data = benchsupport::workFolder() / "ribbons.dat", script = benchsupport::workFolder() / "ribbons.gp";
    {
        std::ofstream f(data);
        char line[64];
        for (int32_t s = 0; s < kSeries; ++s) {
            for (int32_t r = 1; r <= points; ++r) {
                std::snprintf(line, sizeof line, "%d %d %.4f\n", r, kSeries - s, value(s, r));
                f << line;
            }
            f << "\n\n";
        }
    }
    std::ofstream(script) << "set terminal postscript color\n"
                          << "set output '" << (benchsupport::workFolder() / "gnuplot.ps").string() << "'\n"
                          << "set view 60, 30\n"
                          << "splot '" << data.string() << "' using 1:2:3 with lines notitle\n";
    double best = -1;
    for (int run = 0; run < 3; ++run) {
        const double t = benchsupport::secondsOf("gnuplot '" + script.string() + "'");
        if (t < 0) return -1;
        best = best < 0 ? t : std::min(best, t);
    }
    return best;
}

void BM_RibbonChartChartedPaintedExported(benchmark::State &state) {
    benchsupport::startProgram("ribbon");
    if (!benchsupport::haveCommand("gnuplot")) {
        state.SkipWithError("gnuplot is needed");
        return;
    }
    const auto points = static_cast<int32_t>(state.range(0));
    VyrWindow *sheet = makeSheet(points);
    if (!sheet) {
        state.SkipWithError("the worksheet was not made");
        return;
    }
    lineChartSettings().subkind = kLineRibbons;
    const std::string base = (benchsupport::workFolder() / "ribbons").string();
    int64_t objects = 0;
    std::vector<double> chartMs, exportMs;
    for (auto _ : state) {
        const std::vector<VyrWindow *> before = benchsupport::openWindows();
        const auto t0 = std::chrono::steady_clock::now();
        VyrWindow *w = lineChartCmd(sheet) == 1 ? benchsupport::newestDrawing(before) : nullptr;
        DrawingDoc *doc = w ? drawingOf(w) : nullptr;
        if (!doc) {
            state.SkipWithError("the line chart command made no drawing");
            break;
        }
        pfClientResize(w->clientWindow, kWidth, kHeight);
        setViewZoom(w, kZoomWholePage, 0);
        const bool drawn = benchsupport::waitForChart(doc, std::chrono::seconds(300));
        benchsupport::processEvents(3);
        if (!drawn || !doc->chart || doc->chart->subkind != kLineRibbons) {
            state.SkipWithError("the ribbon chart was not drawn");
            break;
        }
        if (benchsupport::chartSeries(doc) != kSeries) {
            state.SkipWithError("the chart holds another number of series than the worksheet");
            break;
        }
        benchsupport::paintWhole(w);
        const auto t1 = std::chrono::steady_clock::now();
        std::error_code ec;
        fs::remove(base + ".PS", ec);  // a file there would be asked about
        if (exportRowCmd(doc, 5, base.c_str(), 0) != 1) {
            state.SkipWithError("the PostScript export failed");
            break;
        }
        const auto t2 = std::chrono::steady_clock::now();
        chartMs.push_back(std::chrono::duration<double>(t1 - t0).count() * 1e3);
        exportMs.push_back(std::chrono::duration<double>(t2 - t1).count() * 1e3);
        objects = objListCount(doc->objects, 0);
        if (const char *png = std::getenv("ZELK_BENCH_RIBBON_PNG")) pfFormGrab(w->frameWindow, png);  // for a look
        state.PauseTiming();
        benchsupport::closeWindow(w);
        state.ResumeTiming();
    }
    benchsupport::closeWindow(sheet);
    const double ours = benchsupport::median(chartMs) + benchsupport::median(exportMs);
    state.counters["ours_ms"] = ours;
    state.counters["chart_paint_ms"] = benchsupport::median(chartMs);
    state.counters["export_ms"] = benchsupport::median(exportMs);
    state.counters["us_per_point"] = ours * 1e3 / (static_cast<double>(points) * kSeries);
    state.counters["objects"] = static_cast<double>(objects);
    const double peer = gnuplotSeconds(points);
    state.counters["gnuplot_ms"] = peer > 0 ? peer * 1e3 : 0.0;
    state.counters["gnuplot_over_ours"] = ours > 0.0 && peer > 0 ? peer * 1e3 / ours : 0.0;
}
BENCHMARK(BM_RibbonChartChartedPaintedExported)
    ->Arg(1250)
    ->Arg(2500)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace

int main(int argc, char **argv) { return benchsupport::runBenchmarks(argc, argv); }
