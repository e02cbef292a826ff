// bench-libs: bench_support
// A radar chart as the user makes it: 32 rows (one polygon each) on 360
// spokes, from the chart's data matrix through the chart thread (spokes,
// names, polygons, legend, scene pass and the drawing's objects) into a
// drawing window, then exported to PostScript by the Export command's
// PostScript row. Its peer in the same run: matplotlib drawing the same
// 32 polygons on polar axes with the same 360 spoke names and saving them
// as PostScript, a whole process (matplotlib_ms), and the bare start of
// that process with pyplot imported (python_start_ms); 0 when matplotlib
// is missing. matplotlib_over_ours above 1 means ours is faster.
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
#include "app/drawing/objlist.h"
#include "app/files/exportdlg.h"
#include "app/plot/chartids.h"
#include "bench/support/session.h"
#include "layer/core/vyrwin.h"
#include "platform/pf_window.h"

namespace {

namespace fs = std::filesystem;

// The generated Python script gets these two numbers too, so a change here resizes both sides of
// the comparison alike.
constexpr int32_t kRows = 32, kSpokes = 360;

// Row r swings (r % 5 + 1) times round the 360 spokes, since 360 * 0.0174533 is one full turn: row
// 1 twice, row 4 five times, row 5 once. The result stays between 2.1 and 11.2, so no polygon
// reaches the centre through zero. The Python script repeats this formula as text, so the two must
// change together or the peer draws other numbers.
double value(int32_t row, int32_t spoke) {
    return 5.0 + 3.0 * std::sin(spoke * 0.0174533 * (row % 5 + 1) + row) + row * 0.1;
}

// The matrix counts from 1. Row 0 holds each column's role instead of data, and every spoke is a Y
// column, so there is no X column here.
void fillData(ChartDef *chart) {
    chart->data.allocate(kRows, kSpokes);
    for (int32_t c = 1; c <= kSpokes; ++c) {
        chart->data.rows[0][c] = kRoleY;
        chart->data.columnNames[static_cast<size_t>(c)] = std::to_string(c);
    }
    for (int32_t r = 1; r <= kRows; ++r) {
        chart->data.rowLabels[static_cast<size_t>(r)] = "Row " + std::to_string(r);
        for (int32_t c = 1; c <= kSpokes; ++c) chart->data.rows[static_cast<size_t>(r)][c] = value(r, c);
    }
}

// The script works out the values itself, so that time is part of the peer's figure. Repeating the
// first angle and value (a[:1], v[:1]) closes each polygon. The stream is a temporary, closed at
// the end of the statement, so the script is complete on disk before Python is started.
void writePeerScript() {
    std::ofstream(benchsupport::workFolder() / "radar.py")
        << "import math, matplotlib\nmatplotlib.use('ps')\nimport matplotlib.pyplot as plt\n"
        << "rows, spokes = " << kRows << ", " << kSpokes << "\n"
        << "def value(r, c):\n"
        << "    return 5.0 + 3.0 * math.sin(c * 0.0174533 * (r % 5 + 1) + r) + r * 0.1\n"
        << "a = [2 * math.pi * k / spokes for k in range(spokes)]\n"
        << "fig = plt.figure(figsize=(11, 8))\nax = fig.add_subplot(projection='polar')\n"
        << "for r in range(1, rows + 1):\n"
        << "    v = [value(r, c) for c in range(1, spokes + 1)]\n"
        << "    ax.plot(a + a[:1], v + v[:1], label='Row %d' % r)\n"
        << "ax.set_xticks(a)\nax.set_xticklabels([str(c) for c in range(1, spokes + 1)], fontsize=4)\n"
        << "ax.legend(loc='center left', bbox_to_anchor=(1.1, 0.5), fontsize=5)\n"
        << "fig.savefig('" << (benchsupport::workFolder() / "mpl.ps").string() << "')\n";
}

void BM_RadarChartedAndExportedToPostScript(benchmark::State &state) {
    benchsupport::startProgram("radar");
    VyrWindow *w = openDrawing("", 0, 1, 1);
    DrawingDoc *doc = drawingOf(w);
    doc->chart = allocChartDef();
    doc->chart->ownerWindow = w;
    initSeriesStyles(doc->chart);
    fillData(doc->chart);
    doc->chart->kind = kKindSpecial;
    doc->chart->subkind = kSpecialRadarLines;
    // Events left from opening the window are handled here, ahead of the timed loop.
    for (int i = 0; i < 3; ++i) pfProcessEvents();
    const std::string base = (benchsupport::workFolder() / "radar").string();
    std::vector<double> chartMs, exportMs;
    int64_t objects = 0;
    uintmax_t bytes = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // Set on every pass and before the thread starts, because each pass charts the same matrix
        // again in the same window.
        doc->chart->dataReplaced = 1;
        startChartThread(w);
        const bool done = benchsupport::waitForChartThread(std::chrono::seconds(120));
        // A thread that ends with no objects drawn counts as a failure, or its short time would
        // pass for a result.
        if (!done || objListCount(doc->objects, 0) == 0) {
            // Leaving by break, not return, still reaches the window's deletion below.
            state.SkipWithError("the chart was not drawn");
            break;
        }
        // One reading ends the chart's time and starts the export's, so removing the last pass's
        // file counts towards export_ms.
        const auto t1 = std::chrono::steady_clock::now();
        std::error_code ec;
        fs::remove(base + ".PS", ec);
        if (exportRowCmd(doc, 5, base.c_str(), 0) != 1) {
            state.SkipWithError("the PostScript export failed");
            break;
        }
        const auto t2 = std::chrono::steady_clock::now();
        chartMs.push_back(std::chrono::duration<double>(t1 - t0).count() * 1e3);
        exportMs.push_back(std::chrono::duration<double>(t2 - t1).count() * 1e3);
        objects = objListCount(doc->objects, 0);
        bytes = fs::file_size(base + ".PS", ec);
    }
    // The sum of two medians, not the median of the passes' sums: charts of 10, 12, 30 and exports
    // of 5, 9, 6 give 12 + 6 = 18, where the sums' median is 21.
    const double ours = benchsupport::median(chartMs) + benchsupport::median(exportMs);
    state.counters["chart_ms"] = benchsupport::median(chartMs);
    state.counters["export_ms"] = benchsupport::median(exportMs);
    state.counters["ours_ms"] = ours;
    state.counters["objects"] = static_cast<double>(objects);
    state.counters["ps_bytes"] = static_cast<double>(bytes);
    double peer = 0.0, start = 0.0;
    if (const std::string python = benchsupport::pythonWith("matplotlib"); !python.empty()) {
        writePeerScript();
        std::vector<double> runs, starts;
        for (int i = 0; i < 3; ++i) {
            // The bare start is timed beside each full run, so a change in the machine's load
            // touches both figures.
            starts.push_back(benchsupport::secondsOf(python + " -c 'import matplotlib.pyplot'") * 1e3);
            const std::string script = (benchsupport::workFolder() / "radar.py").string();
            runs.push_back(benchsupport::secondsOf(python + " '" + script + "'") * 1e3);
        }
        peer = benchsupport::median(runs);
        start = benchsupport::median(starts);
    }
    state.counters["matplotlib_ms"] = peer;
    state.counters["python_start_ms"] = start;
    state.counters["matplotlib_over_ours"] = ours > 0.0 ? peer / ours : 0.0;
    doc->modified = 0;
    vyrWinDelete(w);
}
// Wall-clock time is used because the chart is made on a thread of its own, whose work the main
// thread's CPU time would miss.
BENCHMARK(BM_RadarChartedAndExportedToPostScript)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char **argv) { return benchsupport::runBenchmarks(argc, argv); }
