// bench-libs: app_shell
// The picture export of a line chart of 10^5 points (four series of 25,000
// rows, made by the worksheet's line chart command), through the export
// commands a user's Export runs: to EPS, and to a 256-colour bitmap at 150
// dots per inch. Beside each, in the same run and as often, Ghostscript on
// the same content: rewriting our EPS as EPS (eps2write), and rasterising it
// to a 256-colour bitmap at the same resolution. gs_over_ours above 1 means
// ours is faster; gs_empty_page_ms is Ghostscript's time on an empty page,
// its start and end, which its figure includes and ours (in process) does not.
// A third benchmark exports a chart of 10 series x 32,000 points to
// PostScript beside gnuplot's postscript terminal plotting the same numbers
// from a text file (gnuplot_over_ours above 1 means ours is faster; gnuplot
// parses its data in that time, ours was charted before).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/chart/chartdrawing.h"
#include "app/chart/chartkinds.h"
#include "app/plot/chartscene.h"
#include "app/chart/chartthread.h"
#include "app/drawing/docwindow.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/graphic.h"
#include "app/drawing/objlist.h"
#include "app/files/exportdlg.h"
#include "app/render2d/renderers2d.h"
#include "app/worksheet/coltype.h"
#include "app/worksheet/tabledoc.h"
#include "app/worksheet/tablewin.h"
#include "layer/core/vyrapp.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrwin.h"
#include "layer/graphics/vyrps.h"
#include "layer/graphics/vyrvgc.h"
#include "platform/pf_window.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kRows = 25000;
constexpr int32_t kSeries = 4;
constexpr int32_t kWideRows = 32000;
constexpr int32_t kWideSeries = 10;

double waveValue(int32_t c, double x) { return std::sin(x * (0.5 + 0.3 * c)) * (c + 1) + c * 3; }

int32_t deskCallback(VyrWindow *, int32_t, intptr_t, intptr_t) { return 1; }
void endSession();

struct Session {
    VyrWindow *desk = nullptr;
    VyrVgc *reference = nullptr;
    DrawingDoc *chart = nullptr;
    DrawingDoc *wide = nullptr;  // made when first asked for
    fs::path dir;
    Session() {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        setenv("ZELK_MESSAGES", "stderr", 0);  // a message never waits for an answer
        vyrAppInit("Zelk");
        const fs::path bin = fs::canonical("/proc/self/exe").parent_path() / ".." / "bin";
        vyrRsrcOpen((bin / "ZELK.LIB").string().c_str());
        vyrPsSetStartDirectory(bin.string().c_str());
        initGraphicClasses();
        initGraphicDefaults();
        desk = vyrWinCreate(nullptr, 0, 0, 0, "", deskCallback);
        reference = vyrVgcOpen(kVyrDevScreen, kVyrOpenScaleFromResolution | kVyrOpenReference, desk, 0);
        enableSceneRecording();
        installChartDrawingServices();
        installRenderers2d();
        dir = fs::temp_directory_path() / ("zelk-bench-export-" + std::to_string(getpid()));
        fs::create_directories(dir);
        chart = makeChart(kRows, kSeries);
        std::atexit(endSession);
    }
    // Time and waves: the line chart command's drawing.
    DrawingDoc *makeChart(int32_t rows, int32_t series) {
        const int32_t kRows = rows, kSeries = series;
        VyrWindow *sheet = newTableDocument(0x20, kRows, kSeries + 1);
        if (!sheet) return nullptr;
        TableDoc *t = tableDocOf(sheet);
        char text[32];
        for (int32_t l = 1; l <= kRows; ++l) {
            const double x = l * 0.01;
            std::snprintf(text, sizeof text, "%.2f", x);
            setCell(sheet, l, 1, text, 0);
            for (int32_t c = 2; c <= kSeries + 1; ++c) {
                std::snprintf(text, sizeof text, "%.4f", waveValue(c, x));
                setCell(sheet, l, c, text, 0);
            }
        }
        setColumnRoleFields(t, 1, 1, kRoleX, 0);
        for (int32_t c = 2; c <= kSeries + 1; ++c) setColumnRoleFields(t, c, 1, kRoleY, 0);
        setTableSelection(sheet, 1, 1, kRows, kSeries + 1, -1, 1, 1, 1);
        if (lineChartCmd(sheet) != 1) return nullptr;
        DrawingDoc *made = nullptr;
        for (int16_t i = 0; VyrWindow *w = vyrWinGet(i); ++i)
            if (DrawingDoc *d = drawingOf(w); d && d != chart) made = d;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (made && (chartThreadBusy || objListCount(made->objects, 0) == 0) &&
               std::chrono::steady_clock::now() < end) {
            pfProcessEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return made && !chartThreadBusy && objListCount(made->objects, 0) > 0 ? made : nullptr;
    }
};
Session &session() {
    static Session s;
    return s;
}

// Windows, contexts and the window system go before the program's statics.
void endSession() {
    Session &s = session();
    for (int16_t i = 0; VyrWindow *w = vyrWinGet(i);) {
        if (w->kind != 1) {
            ++i;
            continue;
        }
        if (TableDoc *d = w->classId == kTableWindowClass ? tableDocOf(w) : nullptr) d->modified = 0;
        if (DrawingDoc *d = drawingOf(w)) d->modified = 0;
        if (!vyrWinDelete(w)) ++i;
    }
    if (s.reference) vyrVgcClose(s.reference);
    if (s.desk) vyrWinDelete(s.desk);
    std::error_code ec;
    if (!std::getenv("ZELK_BENCH_KEEP")) fs::remove_all(s.dir, ec);
    vyrPsSetStartDirectory(nullptr);
    vyrRsrcClose();
    vyrAppExit();
}

double secondsOf(const std::string &command) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Our command, then Ghostscript on what it wrote, alternately.
// gs is the peer's command without its input, input what it reads.
template <typename Ours>
void exportBeside(benchmark::State &state, Ours ours, const std::string &file, const std::string &gs,
                  const std::string &input) {
    Session &s = session();
    if (!s.chart) {
        state.SkipWithError("the line chart was not made");
        return;
    }
    const PictureExportSettings &settings = pictureExportSettings();
    *settings.resolution = 150;
    *settings.depth = 2;
    // Ghostscript's own start and end, on a page with nothing on it: part of its figure.
    const std::string empty = (s.dir / "empty.eps").string();
    if (FILE *f = std::fopen(empty.c_str(), "w")) {
        std::fputs("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n", f);
        std::fclose(f);
    }
    const std::string peer = gs + " '" + input + "'", idle = gs + " '" + empty + "'";
    double mine = 0, theirs = 0, idleTime = 0;
    for (auto _ : state) {
        std::error_code ec;
        fs::remove(file, ec);
        const auto start = std::chrono::steady_clock::now();
        if (ours(s.chart) != 1) {
            state.SkipWithError("the export failed");
            return;
        }
        mine += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        const double t = secondsOf(peer);
        idleTime += secondsOf(idle);
        state.ResumeTiming();
        if (t < 0) {
            state.SkipWithError("Ghostscript (gs) is needed");
            return;
        }
        theirs += t;
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = mine * 1e3 / n;
    state.counters["gs_ms"] = theirs * 1e3 / n;
    state.counters["gs_over_ours"] = theirs / mine;
    state.counters["gs_empty_page_ms"] = idleTime * 1e3 / n;
    state.counters["objects"] = objListCount(s.chart->objects, 0);
}

void BM_ExportChartToEps(benchmark::State &state) {
    const fs::path base = session().dir / "chart";
    const std::string eps = base.string() + ".EPS", out = (session().dir / "gs.eps").string();
    exportBeside(
        state, [&](DrawingDoc *doc) { return exportPsCmd(doc, base.string().c_str(), kStrExportRowEps, 0); }, eps,
        "gs -q -dNOPAUSE -dBATCH -dSAFER -dEPSCrop -sDEVICE=eps2write -sOutputFile='" + out + "'", eps);
}

void BM_ExportChartToBitmap(benchmark::State &state) {
    const fs::path base = session().dir / "chart";
    // The same content for the peer: our EPS, rasterised at the same resolution and depth.
    const std::string eps = base.string() + ".EPS", bmp = base.string() + ".BMP",
                      out = (session().dir / "gs.bmp").string();
    if (session().chart && !fs::exists(eps)) exportPsCmd(session().chart, base.string().c_str(), kStrExportRowEps, 0);
    exportBeside(
        state, [&](DrawingDoc *doc) { return exportBmpCmd(doc, base.string().c_str()); }, bmp,
        "gs -q -dNOPAUSE -dBATCH -dSAFER -dEPSCrop -r150 -sDEVICE=bmp256 -sOutputFile='" + out + "'", eps);
}

void BM_ExportTenSeriesToPostScriptBesideGnuplot(benchmark::State &state) {
    Session &s = session();
    if (!s.wide) s.wide = s.makeChart(kWideRows, kWideSeries);
    if (!s.wide) {
        state.SkipWithError("the line chart was not made");
        return;
    }
    if (std::system("command -v gnuplot >/dev/null 2>&1") != 0) {
        state.SkipWithError("gnuplot is needed");
        return;
    }
    const fs::path data = s.dir / "wide.dat", script = s.dir / "wide.gp";
    {
        std::ofstream f(data);
        char text[32];
        for (int32_t l = 1; l <= kWideRows; ++l) {
            const double x = l * 0.01;
            std::snprintf(text, sizeof text, "%.2f", x);
            f << text;
            for (int32_t c = 2; c <= kWideSeries + 1; ++c) {
                std::snprintf(text, sizeof text, " %.4f", waveValue(c, x));
                f << text;
            }
            f << '\n';
        }
    }
    std::ofstream(script) << "set terminal postscript color\n"
                          << "set output '" << (s.dir / "gnuplot.ps").string() << "'\n"
                          << "plot for [i=2:" << kWideSeries + 1 << "] '" << data.string()
                          << "' using 1:i with lines title 'C'.i\n";
    const std::string base = (s.dir / "wide").string();
    double mine = 0, theirs = 0;
    for (auto _ : state) {
        std::error_code ec;
        fs::remove(base + ".PS", ec);  // a file there would be asked about
        const auto start = std::chrono::steady_clock::now();
        if (exportPsCmd(s.wide, base.c_str(), kStrExportRowPs, 0) != 1) {
            state.SkipWithError("the export failed");
            return;
        }
        mine += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        const double t = secondsOf("gnuplot '" + script.string() + "'");
        state.ResumeTiming();
        if (t < 0) {
            state.SkipWithError("gnuplot failed");
            return;
        }
        theirs += t;
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = mine * 1e3 / n;
    state.counters["gnuplot_ms"] = theirs * 1e3 / n;
    state.counters["gnuplot_over_ours"] = theirs / mine;
    state.counters["objects"] = objListCount(s.wide->objects, 0);
}

BENCHMARK(BM_ExportChartToEps)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ExportTenSeriesToPostScriptBesideGnuplot)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ExportChartToBitmap)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
