// bench-libs: bench_support
// A grouped 3D column chart as the user makes it: a worksheet of 20 series
// over 250, 500 and 1,000 categories (up to 20,000 prisms), the worksheet's
// bar chart command set to 3D columns, the chart thread, one paint of the
// drawing window and the export to EPS. us_per_bar should stay level from
// one size to the next: the work is linear in the bars. Its peer in the same
// run: gnuplot's clustered histogram of the same numbers from a text file
// into its EPS terminal (gnuplot_ms); gnuplot_over_ours above 1 means ours
// is faster. gnuplot parses its data in that time; ours was in the
// worksheet before. The label says when the drawing holds fewer objects
// than there are bars: columns went missing and the figure is not theirs.
#include <benchmark/benchmark.h>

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
#include "app/drawing/objlist.h"
#include "app/files/exportdlg.h"
#include "app/plot/chartids.h"
#include "app/worksheet/coltype.h"
#include "app/worksheet/tabledoc.h"
#include "app/worksheet/tablewin.h"
#include "bench/support/session.h"
#include "layer/core/vyrwin.h"
#include "platform/pf_window.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kSeries = 20;

double value(int32_t series, int32_t row) { return 5.0 + 4.0 * std::sin(row * 0.013 + series) + series * 0.2; }

std::string cell(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", v);
    return text;
}

// Categories down the rows, one Y column per series, all selected.
VyrWindow *filledWorksheet(int32_t rows) {
    VyrWindow *sheet = newTableDocument(0x20, rows, kSeries);
    if (!sheet) return nullptr;
    for (int32_t r = 1; r <= rows; ++r)
        for (int32_t c = 1; c <= kSeries; ++c) setCell(sheet, r, c, cell(value(c - 1, r)).c_str(), 0);
    TableDoc *t = tableDocOf(sheet);
    for (int32_t c = 1; c <= kSeries; ++c) setColumnRoleFields(t, c, c, kRoleY, 0);  // one data set a series
    setTableSelection(sheet, 1, 1, rows, kSeries, -1, 1, 1, 1);
    return sheet;
}

// gnuplot's time for the same clustered columns into EPS, or a negative time.
double gnuplotSeconds(int32_t rows) {
    const fs::path data = benchsupport::workFolder() / "bars.dat", script = benchsupport::workFolder() / "bars.gp";
    {
        std::ofstream f(data);
        for (int32_t r = 1; r <= rows; ++r) {
            for (int32_t s = 0; s < kSeries; ++s) f << (s ? " " : "") << cell(value(s, r));
            f << '\n';
        }
    }
    std::ofstream(script) << "set terminal postscript eps color\n"
                          << "set output '" << (benchsupport::workFolder() / "gnuplot.eps").string() << "'\n"
                          << "set style data histogram\nset style histogram cluster gap 1\n"
                          << "set style fill solid border -1\n"
                          << "plot for [i=1:" << kSeries << "] '" << data.string() << "' using i title 'S'.i\n";
    const auto start = std::chrono::steady_clock::now();
    if (std::system(("gnuplot '" + script.string() + "' >/dev/null 2>&1").c_str()) != 0) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_GroupedColumnsChartedPaintedAndExported(benchmark::State &state) {
    benchsupport::startProgram("bar");
    if (!benchsupport::haveCommand("gnuplot")) {
        state.SkipWithError("gnuplot is needed");
        return;
    }
    const int32_t rows = static_cast<int32_t>(state.range(0));
    VyrWindow *sheet = filledWorksheet(rows);
    if (!sheet) {
        state.SkipWithError("the worksheet was not made");
        return;
    }
    BarChartSettings &bar = barChartSettings();
    bar.subkind = kBarPrisms;
    bar.polygonSides = 4;
    const std::string base = (benchsupport::workFolder() / "bars").string();
    double mine = 0, theirs = 0;
    int64_t objects = 0;
    for (auto _ : state) {
        std::error_code ec;
        fs::remove(base + ".EPS", ec);  // a file there would be asked about
        const std::vector<VyrWindow *> before = benchsupport::openWindows();
        const auto start = std::chrono::steady_clock::now();
        if (barChartCmd(sheet) != 1) {
            state.SkipWithError("the bar chart command did not start the chart");
            break;
        }
        VyrWindow *w = benchsupport::newestDrawing(before);
        DrawingDoc *doc = w ? drawingOf(w) : nullptr;
        if (!doc || !benchsupport::waitForChart(doc, std::chrono::seconds(120))) {
            state.SkipWithError("the chart thread did not finish");
            benchsupport::closeWindow(w);
            break;
        }
        benchsupport::paintWhole(w);
        if (exportRowCmd(doc, 6, base.c_str(), 0) != 1) {
            state.SkipWithError("the EPS export failed");
            benchsupport::closeWindow(w);
            break;
        }
        mine += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        objects = objListCount(doc->objects, 0);
        benchsupport::closeWindow(w);
        const double t = gnuplotSeconds(rows);
        state.ResumeTiming();
        if (t < 0) {
            state.SkipWithError("gnuplot failed");
            break;
        }
        theirs += t;
    }
    benchsupport::closeWindow(sheet);
    const auto n = static_cast<double>(state.iterations());
    const double bars = static_cast<double>(rows) * kSeries;
    if (n > 0 && mine > 0) {
        state.counters["ours_ms"] = mine * 1e3 / n;
        state.counters["bars"] = bars;
        state.counters["us_per_bar"] = mine * 1e6 / n / bars;
        state.counters["objects"] = static_cast<double>(objects);
        state.counters["gnuplot_ms"] = theirs * 1e3 / n;
        state.counters["gnuplot_over_ours"] = theirs / mine;
        // Each drawn column leaves at least one face; a figure without them is no figure of bars.
        if (static_cast<double>(objects) < bars) state.SetLabel("fewer objects than bars: columns missing");
    }
}
BENCHMARK(BM_GroupedColumnsChartedPaintedAndExported)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace

int main(int argc, char **argv) { return benchsupport::runBenchmarks(argc, argv); }
