// bench-libs: app_shell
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
#include <random>
#include <string>
#include <thread>

#include "app/chart/chartdef.h"
#include "app/chart/chartdrawing.h"
#include "app/chart/chartkinds.h"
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

int32_t deskCallback(VyrWindow *, int32_t, intptr_t, intptr_t) { return 1; }
VyrWindow *g_desk = nullptr;
fs::path g_dir;

void startSession() {
    static bool started = false;
    if (started) return;
    started = true;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("ZELK_MESSAGES", "stderr", 0);  // a message never waits for an answer
    g_dir = fs::temp_directory_path() / ("zelk-bench-bar-" + std::to_string(std::random_device{}()));
    fs::create_directories(g_dir);
    if (std::getenv("ZELK_BENCH_KEEP")) std::fprintf(stderr, "files in %s\n", g_dir.string().c_str());
    vyrAppInit("Zelk");
    const fs::path bin = fs::canonical("/proc/self/exe").parent_path() / ".." / "bin";
    vyrRsrcOpen((bin / "ZELK.LIB").string().c_str());
    vyrPsSetStartDirectory(bin.string().c_str());
    installApplicationHooks();
    setChartDefaultsSource(nullptr);  // no settings file is read here
    initGraphicClasses();
    initGraphicDefaults();
    installChartDrawingServices();
    installRenderers2d();
    enableSceneRecording();
    g_desk = vyrWinCreate(nullptr, 0, 0, 0, "", deskCallback);
}

// Windows go before the window system ends.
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
    if (!std::getenv("ZELK_BENCH_KEEP")) fs::remove_all(g_dir, ec);
}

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

VyrWindow *newestDrawing(VyrWindow *other) {
    VyrWindow *made = nullptr;
    for (int16_t i = 0; VyrWindow *w = vyrWinGet(i); ++i)
        if (drawingOf(w) && w != other) made = w;
    return made;
}

bool waitForChart(DrawingDoc *doc) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while ((chartThreadBusy || objListCount(doc->objects, 0) == 0) && std::chrono::steady_clock::now() < end) {
        pfProcessEvents();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return !chartThreadBusy && objListCount(doc->objects, 0) > 0;
}

void closeWindow(VyrWindow *w) {
    if (!w) return;
    if (DrawingDoc *d = drawingOf(w)) d->modified = 0;
    if (TableDoc *d = w->classId == kTableWindowClass ? tableDocOf(w) : nullptr) d->modified = 0;
    vyrWinDelete(w);
}

// gnuplot's time for the same clustered columns into EPS, or a negative time.
double gnuplotSeconds(int32_t rows) {
    const fs::path data = g_dir / "bars.dat", script = g_dir / "bars.gp";
    {
        std::ofstream f(data);
        for (int32_t r = 1; r <= rows; ++r) {
            for (int32_t s = 0; s < kSeries; ++s) f << (s ? " " : "") << cell(value(s, r));
            f << '\n';
        }
    }
    std::ofstream(script) << "set terminal postscript eps color\n"
                          << "set output '" << (g_dir / "gnuplot.eps").string() << "'\n"
                          << "set style data histogram\nset style histogram cluster gap 1\n"
                          << "set style fill solid border -1\n"
                          << "plot for [i=1:" << kSeries << "] '" << data.string() << "' using i title 'S'.i\n";
    const auto start = std::chrono::steady_clock::now();
    if (std::system(("gnuplot '" + script.string() + "' >/dev/null 2>&1").c_str()) != 0) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_GroupedColumnsChartedPaintedAndExported(benchmark::State &state) {
    startSession();
    if (std::system("command -v gnuplot >/dev/null 2>&1") != 0) {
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
    const std::string base = (g_dir / "bars").string();
    double mine = 0, theirs = 0;
    int64_t objects = 0;
    for (auto _ : state) {
        std::error_code ec;
        fs::remove(base + ".EPS", ec);  // a file there would be asked about
        const auto start = std::chrono::steady_clock::now();
        if (barChartCmd(sheet) != 1) {
            state.SkipWithError("the bar chart command did not start the chart");
            break;
        }
        VyrWindow *w = newestDrawing(sheet);
        DrawingDoc *doc = w ? drawingOf(w) : nullptr;
        if (!doc || !waitForChart(doc)) {
            state.SkipWithError("the chart thread did not finish");
            closeWindow(w);
            break;
        }
        PfPaintInfo info;
        info.rects.push_back({0, 0, pfClientWidth(w->clientWindow), pfClientHeight(w->clientWindow)});
        pfSend(w->clientWindow, pmPaint, 0, 0, &info);
        if (exportRowCmd(doc, 6, base.c_str(), 0) != 1) {
            state.SkipWithError("the EPS export failed");
            closeWindow(w);
            break;
        }
        mine += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        objects = objListCount(doc->objects, 0);
        closeWindow(w);
        const double t = gnuplotSeconds(rows);
        state.ResumeTiming();
        if (t < 0) {
            state.SkipWithError("gnuplot failed");
            break;
        }
        theirs += t;
    }
    closeWindow(sheet);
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

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    endSession();
    return 0;
}
