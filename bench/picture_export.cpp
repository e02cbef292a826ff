// bench-libs: bench_support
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
#include <vector>

#include "app/chart/chartdef.h"
#include "app/chart/chartkinds.h"
#include "app/drawing/docwindow.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/objlist.h"
#include "app/files/exportdlg.h"
#include "app/worksheet/coltype.h"
#include "app/worksheet/tabledoc.h"
#include "app/worksheet/tablewin.h"
#include "bench/support/session.h"
#include "layer/core/vyrwin.h"
#include "layer/graphics/vyrvgc.h"
#include "platform/pf_window.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kRows = 25000;
constexpr int32_t kSeries = 4;
constexpr int32_t kWideRows = 32000;
constexpr int32_t kWideSeries = 10;

double waveValue(int32_t c, double x) { return std::sin(x * (0.5 + 0.3 * c)) * (c + 1) + c * 3; }

// Whether the chart holds the worksheet's waves over its X column: the first
// row of each column as written.
bool holdsTheWaves(const DrawingDoc *doc, int32_t series) {
    if (benchsupport::chartSeries(doc) != series) return false;
    const ChartData &d = doc->chart->data;
    const double x = 0.01;
    int32_t wave = 2;
    for (int32_t c = 1; c <= d.columnCount; ++c) {
        const double first = d.rowCount > 0 ? d.rows[1][c] : kChartMissing;
        if (d.role(c) == kRoleX && std::fabs(first - x) > 1e-9) return false;
        if (d.role(c) == kRoleY && std::fabs(first - waveValue(wave++, x)) > 1e-4) return false;
    }
    return true;
}

struct Session {
    VyrVgc *reference = nullptr;
    DrawingDoc *chart = nullptr;
    DrawingDoc *wide = nullptr;  // made when first asked for
    fs::path dir;
    Session() {
        benchsupport::startProgram("export");
        dir = benchsupport::workFolder();
        reference =
            vyrVgcOpen(kVyrDevScreen, kVyrOpenScaleFromResolution | kVyrOpenReference, benchsupport::programDesk(), 0);
        chart = makeChart(kRows, kSeries);
    }
    // Time and waves: the line chart command's drawing, of every series.
    static DrawingDoc *makeChart(int32_t rows, int32_t series) {
        VyrWindow *sheet = newTableDocument(0x20, rows, series + 1);
        if (!sheet) return nullptr;
        char text[32];
        for (int32_t l = 1; l <= rows; ++l) {
            const double x = l * 0.01;
            std::snprintf(text, sizeof text, "%.2f", x);
            setCell(sheet, l, 1, text, 0);
            for (int32_t c = 2; c <= series + 1; ++c) {
                std::snprintf(text, sizeof text, "%.4f", waveValue(c, x));
                setCell(sheet, l, c, text, 0);
            }
        }
        // Each Y column a data set of its own, as the column role command numbers them.
        setColumnType(sheet, 1, kRoleX, 0);
        for (int32_t c = 2; c <= series + 1; ++c) setColumnType(sheet, c, kRoleY, 0);
        setTableSelection(sheet, 1, 1, rows, series + 1, -1, 1, 1, 1);
        const std::vector<VyrWindow *> before = benchsupport::openWindows();
        if (lineChartCmd(sheet) != 1) return nullptr;
        VyrWindow *w = benchsupport::newestDrawing(before);
        DrawingDoc *made = w ? drawingOf(w) : nullptr;
        if (!made || !benchsupport::waitForChart(made, std::chrono::seconds(120))) return nullptr;
        if (!holdsTheWaves(made, series)) {
            std::fprintf(stderr, "the chart does not hold the %d waves of its worksheet\n", series);
            return nullptr;
        }
        return made;
    }
};
Session *g_session = nullptr;  // once made
Session &session() {
    static Session s;
    g_session = &s;
    return s;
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
        const double t = benchsupport::secondsOf(peer);
        idleTime += benchsupport::secondsOf(idle);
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
    state.counters["series"] = benchsupport::chartSeries(s.chart);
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
    if (!benchsupport::haveCommand("gnuplot")) {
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
        const double t = benchsupport::secondsOf("gnuplot '" + script.string() + "'");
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
    state.counters["series"] = benchsupport::chartSeries(s.wide);
}

BENCHMARK(BM_ExportChartToEps)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ExportTenSeriesToPostScriptBesideGnuplot)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ExportChartToBitmap)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

// The reference context goes before the program's windows.
int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_session && g_session->reference) vyrVgcClose(g_session->reference);
    benchsupport::endProgram();
    return 0;
}
