// bench-libs: app_shell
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
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/chart/chartdef.h"
#include "app/chart/chartdrawing.h"
#include "app/chart/chartthread.h"
#include "app/drawing/docwindow.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/graphic.h"
#include "app/drawing/objlist.h"
#include "app/files/exportdlg.h"
#include "app/plot/chartids.h"
#include "app/plot/chartscene.h"
#include "app/render2d/renderers2d.h"
#include "app/shell/hooks.h"
#include "layer/core/vyrapp.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrwin.h"
#include "layer/graphics/vyrps.h"
#include "platform/pf_window.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kRows = 32, kSpokes = 360;

int32_t deskCallback(VyrWindow *, int32_t, intptr_t, intptr_t) { return 1; }
VyrWindow *g_desk = nullptr;
fs::path g_dir;

void endSession() {
    if (g_desk) vyrWinDelete(g_desk);
    vyrRsrcClose();
    vyrAppExit();
    std::error_code ec;
    if (!std::getenv("ZELK_BENCH_KEEP")) fs::remove_all(g_dir, ec);
}

void startSession() {
    static bool started = false;
    if (started) return;
    started = true;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("ZELK_MESSAGES", "stderr", 0);
    g_dir = fs::temp_directory_path() / ("zelk-bench-radar-" + std::to_string(std::random_device{}()));
    fs::create_directories(g_dir);
    if (std::getenv("ZELK_BENCH_KEEP")) std::fprintf(stderr, "files in %s\n", g_dir.string().c_str());
    vyrAppInit("Zelk");
    const fs::path bin = fs::canonical("/proc/self/exe").parent_path() / ".." / "bin";
    vyrRsrcOpen((bin / "ZELK.LIB").string().c_str());
    vyrPsSetStartDirectory(bin.string().c_str());
    installApplicationHooks();
    // The chart's delivery defaults: no settings file is read here.
    setChartDefaultsSource(nullptr);
    initGraphicClasses();
    initGraphicDefaults();
    installChartDrawingServices();
    installRenderers2d();
    enableSceneRecording();
    g_desk = vyrWinCreate(nullptr, 0, 0, 0, "", deskCallback);
}

double value(int32_t row, int32_t spoke) {
    return 5.0 + 3.0 * std::sin(spoke * 0.0174533 * (row % 5 + 1) + row) + row * 0.1;
}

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

bool waitForChart() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (chartThreadBusy && std::chrono::steady_clock::now() < end) {
        pfProcessEvents();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    for (int i = 0; i < 3; ++i) pfProcessEvents();
    return !chartThreadBusy;
}

std::string matplotlibPython() {
    for (const char *p : {"python3", "/usr/bin/python3"})
        if (std::system((std::string(p) + " -c 'import matplotlib' >/dev/null 2>&1").c_str()) == 0) return p;
    return {};
}

double secondsOf(const std::string &command) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void writePeerScript() {
    std::ofstream(g_dir / "radar.py")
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
        << "fig.savefig('" << (g_dir / "mpl.ps").string() << "')\n";
}

void BM_RadarChartedAndExportedToPostScript(benchmark::State &state) {
    startSession();
    VyrWindow *w = openDrawing("", 0, 1, 1);
    DrawingDoc *doc = drawingOf(w);
    doc->chart = allocChartDef();
    doc->chart->ownerWindow = w;
    initSeriesStyles(doc->chart);
    fillData(doc->chart);
    doc->chart->kind = kKindSpecial;
    doc->chart->subkind = kSpecialRadarLines;
    for (int i = 0; i < 3; ++i) pfProcessEvents();
    const std::string base = (g_dir / "radar").string();
    std::vector<double> chartMs, exportMs;
    int64_t objects = 0;
    uintmax_t bytes = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        doc->chart->dataReplaced = 1;
        startChartThread(w);
        if (!waitForChart() || objListCount(doc->objects, 0) == 0) {
            state.SkipWithError("the chart was not drawn");
            break;
        }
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
    const double ours = median(chartMs) + median(exportMs);
    state.counters["chart_ms"] = median(chartMs);
    state.counters["export_ms"] = median(exportMs);
    state.counters["ours_ms"] = ours;
    state.counters["objects"] = static_cast<double>(objects);
    state.counters["ps_bytes"] = static_cast<double>(bytes);
    double peer = 0.0, start = 0.0;
    if (const std::string python = matplotlibPython(); !python.empty()) {
        writePeerScript();
        std::vector<double> runs, starts;
        for (int i = 0; i < 3; ++i) {
            starts.push_back(secondsOf(python + " -c 'import matplotlib.pyplot'") * 1e3);
            runs.push_back(secondsOf(python + " '" + (g_dir / "radar.py").string() + "'") * 1e3);
        }
        peer = median(runs);
        start = median(starts);
    }
    state.counters["matplotlib_ms"] = peer;
    state.counters["python_start_ms"] = start;
    state.counters["matplotlib_over_ours"] = ours > 0.0 ? peer / ours : 0.0;
    doc->modified = 0;
    vyrWinDelete(w);
}
BENCHMARK(BM_RadarChartedAndExportedToPostScript)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

// The window system ends after the benchmarks, while Qt's statics still live.
int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    endSession();
    return 0;
}
