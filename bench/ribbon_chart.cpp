// bench-libs: app_shell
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
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/chart/chartdef.h"
#include "app/chart/chartdrawing.h"
#include "app/chart/chartkinds.h"
#include "app/chart/chartthread.h"
#include "app/drawing/docwindow.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/drawview.h"
#include "app/drawing/graphic.h"
#include "app/drawing/objlist.h"
#include "app/files/exportdlg.h"
#include "app/plot/chartids.h"
#include "app/plot/chartscene.h"
#include "app/render2d/renderers2d.h"
#include "app/render3d/renderers3d.h"
#include "app/shell/hooks.h"
#include "app/worksheet/coltype.h"
#include "app/worksheet/tabledoc.h"
#include "app/worksheet/tablewin.h"
#include "layer/core/vyrapp.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrwin.h"
#include "layer/graphics/vyrps.h"
#include "platform/pf_form.h"
#include "platform/pf_window.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kSeries = 20;
constexpr int kWidth = 1600, kHeight = 1200;

int32_t deskCallback(VyrWindow *, int32_t, intptr_t, intptr_t) { return 1; }
VyrWindow *g_desk = nullptr;
fs::path g_dir;

// Windows, the window system and the resources go while Qt's statics live.
void endSession() {
    for (int16_t i = 0; VyrWindow *w = vyrWinGet(i);) {
        if (w->kind != 1) {
            ++i;
            continue;
        }
        if (TableDoc *d = w->classId == kTableWindowClass ? tableDocOf(w) : nullptr) d->modified = 0;
        if (DrawingDoc *d = drawingOf(w)) d->modified = 0;
        if (!vyrWinDelete(w)) ++i;
    }
    if (g_desk) vyrWinDelete(g_desk);
    vyrPsSetStartDirectory(nullptr);
    vyrRsrcClose();
    vyrAppExit();
    std::error_code ec;
    if (!g_dir.empty() && !std::getenv("ZELK_BENCH_KEEP")) fs::remove_all(g_dir, ec);
}

void startSession() {
    static bool started = false;
    if (started) return;
    started = true;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("ZELK_MESSAGES", "stderr", 0);  // a message never waits for an answer
    g_dir = fs::temp_directory_path() / ("zelk-bench-ribbon-" + std::to_string(std::random_device{}()));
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
    installRenderers3d();
    enableSceneRecording();
    g_desk = vyrWinCreate(nullptr, 0, 0, 0, "", deskCallback);
}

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
    // Column records count from 0.
    setColumnType(sheet, 0, kRoleX, 0);
    for (int32_t c = 1; c <= kSeries; ++c) setColumnType(sheet, c, kRoleY, 0);
    setTableSelection(sheet, 1, 1, points, kSeries + 1, -1, 1, 1, 1);
    return sheet;
}

void closeWindow(VyrWindow *w) {
    if (TableDoc *d = w->classId == kTableWindowClass ? tableDocOf(w) : nullptr) d->modified = 0;
    if (DrawingDoc *d = drawingOf(w)) d->modified = 0;
    vyrWinDelete(w);
}

// The drawing window the chart command opened last.
VyrWindow *newestDrawing(const std::vector<VyrWindow *> &before) {
    VyrWindow *made = nullptr;
    for (int16_t i = 0; VyrWindow *w = vyrWinGet(i); ++i)
        if (drawingOf(w) && std::find(before.begin(), before.end(), w) == before.end()) made = w;
    return made;
}

std::vector<VyrWindow *> windows() {
    std::vector<VyrWindow *> all;
    for (int16_t i = 0; VyrWindow *w = vyrWinGet(i); ++i) all.push_back(w);
    return all;
}

bool waitForChart(DrawingDoc *doc) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(300);
    while ((chartThreadBusy || objListCount(doc->objects, 0) == 0) && std::chrono::steady_clock::now() < end) {
        pfProcessEvents();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    for (int i = 0; i < 3; ++i) pfProcessEvents();
    return !chartThreadBusy && objListCount(doc->objects, 0) > 0;
}

double secondsOf(const std::string &command) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// gnuplot's splot of the same curves, one behind the other, to PostScript.
double gnuplotSeconds(int32_t points) {
    const fs::path data = g_dir / "ribbons.dat", script = g_dir / "ribbons.gp";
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
                          << "set output '" << (g_dir / "gnuplot.ps").string() << "'\n"
                          << "set view 60, 30\n"
                          << "splot '" << data.string() << "' using 1:2:3 with lines notitle\n";
    double best = -1;
    for (int run = 0; run < 3; ++run) {
        const double t = secondsOf("gnuplot '" + script.string() + "'");
        if (t < 0) return -1;
        best = best < 0 ? t : std::min(best, t);
    }
    return best;
}

void BM_RibbonChartChartedPaintedExported(benchmark::State &state) {
    startSession();
    if (std::system("command -v gnuplot >/dev/null 2>&1") != 0) {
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
    const std::string base = (g_dir / "ribbons").string();
    int64_t objects = 0;
    std::vector<double> chartMs, exportMs;
    for (auto _ : state) {
        const std::vector<VyrWindow *> before = windows();
        const auto t0 = std::chrono::steady_clock::now();
        VyrWindow *w = lineChartCmd(sheet) == 1 ? newestDrawing(before) : nullptr;
        DrawingDoc *doc = w ? drawingOf(w) : nullptr;
        if (!doc) {
            state.SkipWithError("the line chart command made no drawing");
            break;
        }
        pfClientResize(w->clientWindow, kWidth, kHeight);
        setViewZoom(w, kZoomWholePage, 0);
        if (!waitForChart(doc) || !doc->chart || doc->chart->subkind != kLineRibbons) {
            state.SkipWithError("the ribbon chart was not drawn");
            break;
        }
        PfPaintInfo info;
        info.rects.push_back({0, 0, pfClientWidth(w->clientWindow), pfClientHeight(w->clientWindow)});
        pfSend(w->clientWindow, pmPaint, 0, 0, &info);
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
        closeWindow(w);
        state.ResumeTiming();
    }
    closeWindow(sheet);
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    };
    const double ours = median(chartMs) + median(exportMs);
    state.counters["ours_ms"] = ours;
    state.counters["chart_paint_ms"] = median(chartMs);
    state.counters["export_ms"] = median(exportMs);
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

// The window system ends after the benchmarks, while Qt's statics still live.
int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    endSession();
    return 0;
}
