// bench-libs: bench_support
// Drawings at scale, each case the whole zelk process on a macro, run in turn
// with its peers (five alternating runs, medians):
// - a line chart of 10 series x 32,000 points with its symbols, made from a
//   style sheet and saved by a macro, beside gnuplot's linespoints and
//   matplotlib's markers to EPS on the same numbers (peer_over_ours above 1:
//   ours is faster);
// - a drawing of about 100,000 objects opened, and opened and saved, beside
//   the import of a CSV file of the drawing file's size (the figures are the
//   work beyond the program's start: open_over_import and save_over_import
//   at most 3 meet the target);
// - a drawing of 10,000 objects opened and saved beside one of one object
//   (ratio, of the whole processes, at most 20 meets the target);
// - the symbol chart's saved drawing opened and exported to EPS and to TIFF
//   at 150 dots per inch by the picture export's commands, in this process,
//   beside gracebat -hardcopy, gnuplot and matplotlib drawing the same
//   picture (every point with its symbol, a symbol of its own for each
//   series) into EPS and into a raster file
//   of the same pel size (none of them writes TIFF: PNG), each a whole
//   process; zelk_start_ms is the program's own start and end;
//   eps_over_grace and tiff_over_grace_png count ours as a whole process
//   too (start, open and export) and at most 1.5 meet the target;
//   grace_lines_eps_ms is gracebat's default picture, its lines alone.
// ZELK_BENCH_KEEP=1 keeps the files in the temporary folder it prints.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <iterator>
#include <thread>
#include <utility>
#include <vector>


#include "app/chart/chartdef.h"
#include "app/chart/chartdrawing.h"
#include "app/chart/chartthread.h"
#include "app/plot/chartids.h"
#include "app/drawing/docwindow.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/graphic.h"
#include "app/drawing/pageformat.h"
#include "app/files/drawfile.h"
#include "app/files/exportdlg.h"
#include "app/drawing/objlist.h"
#include "layer/core/vyrwin.h"
#include "bench/support/session.h"
#include "platform/pf_window.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kRows = 32000, kSeries = 10;

double waveValue(int32_t c, double x) { return std::sin(x * (0.5 + 0.3 * c)) * (c + 1) + c * 3; }

struct Session {
    fs::path dir, bin;
    std::string python;
    Session() {
        // The program as it starts, with a folder of the run's own.
        benchsupport::startProgram("drawings");
        dir = benchsupport::workFolder();
        bin = fs::canonical("/proc/self/exe").parent_path() / ".." / "bin";
        fs::create_directories(dir / "runtime");
        fs::permissions(dir / "runtime", fs::perms::owner_all);
        writeStyleSheet();
        writeData();
        python = benchsupport::pythonWith("matplotlib");
    }
    // A line chart with its default symbols, as the Save as style sheet writes it.
    void writeStyleSheet() {
        VyrWindow *w = openDrawing("", 0, 1, 1);
        DrawingDoc *d = drawingOf(w);
        d->chart = allocChartDef();
        d->chart->ownerWindow = w;
        d->chart->kind = kKindLine;
        d->chart->subkind = kLineLines;
        initSeriesStyles(d->chart);
        // A Y scale of its own: an automatic one leaves the symbols off past 300 lines.
        ChartAxis &y = d->chart->axis(kAxisY);
        y.scaleMode = kAxisY;
        y.minimum = 0;
        y.maximum = 50;
        y.tickStep = 10;
        saveDrawingCmd(d, (dir / "symbols.ktl").string().c_str(), 0, 1);
        d->modified = 0;
        vyrWinClose(w);
    }
    void writeData() {
        std::ofstream csv(dir / "waves.csv"), dat(dir / "waves.dat");
        char text[32];
        for (int32_t l = 1; l <= kRows; ++l) {
            const double x = l * 0.01;
            std::snprintf(text, sizeof text, "%.2f", x);
            csv << text;
            dat << text;
            for (int32_t c = 2; c <= kSeries + 1; ++c) {
                std::snprintf(text, sizeof text, "%.4f", waveValue(c, x));
                csv << ',' << text;
                dat << ' ' << text;
            }
            csv << '\n';
            dat << '\n';
        }
    }
    std::string path(const std::string &name) const { return (dir / name).string(); }
    // A macro file; its path.
    std::string macro(const std::string &name, const std::string &body) const {
        std::ofstream(path(name + ".zcd")) << "/* " << name << " */\n" << body;
        return path(name + ".zcd");
    }
    std::string zelk(const std::string &macroPath) const {
        return "XDG_CONFIG_HOME='" + path("config") + "' XDG_RUNTIME_DIR='" + path("runtime") + "' '" +
               (bin / "zelk").string() + "' '" + macroPath + "'";
    }
    // A chart of `rows` lines of the data made from the style sheet.
    std::string chartMacro(int32_t rows, int32_t series) const {
        const std::string csv = rows == kRows ? path("waves.csv") : path("rows" + std::to_string(rows) + ".csv");
        if (!fs::exists(csv)) {
            std::ifstream in(path("waves.csv"));
            std::ofstream out(csv);
            std::string line;
            for (int32_t l = 0; l < rows && std::getline(in, line); ++l) out << line << '\n';
        }
        std::string m = "w = ZM_OPENTAB('" + csv + "')\n" + "call ZM_SELECT w, 1, " + std::to_string(rows) +
                        ", 1, " + std::to_string(series + 1) + "\n" + "call ZM_SETCOLTYP w, 'XL', 1\n";
        for (int32_t c = 2; c <= series + 1; ++c) m += "call ZM_SETCOLTYP w, 'YL', " + std::to_string(c) + "\n";
        m += "c = ZM_USESTYLESHEET(w, '" + path("symbols.ktl") + "', 0)\n";
        return m;
    }
};
Session &session() {
    static Session s;
    return s;
}

using benchsupport::median;
using benchsupport::secondsOf;

// The commands run in turn, `runs` times; their medians in milliseconds by
// name, or empty when one failed (named in `failed`).
std::map<std::string, double> alternate(const std::vector<std::pair<std::string, std::string>> &commands, int runs,
                                        std::string *failed) {
    std::map<std::string, std::vector<double>> times;
    for (int i = 0; i < runs; ++i)
        for (const auto &[name, command] : commands) {
            const double t = secondsOf(command);
            if (t < 0) {
                *failed = name;
                return {};
            }
            times[name].push_back(t * 1e3);
        }
    std::map<std::string, double> out;
    for (const auto &[name, list] : times) out[name] = median(list);
    return out;
}

bool report(benchmark::State &state, const std::map<std::string, double> &ms, const std::string &failed) {
    if (ms.empty()) {
        state.SkipWithError((failed + " failed").c_str());
        return false;
    }
    for (const auto &[name, v] : ms) state.counters[name + "_ms"] = v;
    return true;
}

void BM_SymbolChartSavedByMacro(benchmark::State &state) {
    Session &s = session();
    const std::string zgf = s.path("symbols.zgf");
    const std::string save = s.macro("symbolsave", s.chartMacro(kRows, kSeries) + "if ZM_SAVEGRAPH(c, '" + zgf +
                                                       "') <> 1 then exit 1\ncall ZM_ENDPROG\n");
    std::ofstream(s.path("waves.gp")) << "set terminal postscript eps color\nset output '" << s.path("gnuplot.eps")
                                      << "'\nplot for [i=2:" << kSeries + 1 << "] '" << s.path("waves.dat")
                                      << "' using 1:i with linespoints title 'C'.i\n";
    std::ofstream(s.path("waves.py")) << "import numpy, matplotlib\nmatplotlib.use('ps')\n"
                                      << "import matplotlib.pyplot as plt\n"
                                      << "d = numpy.loadtxt('" << s.path("waves.dat") << "')\n"
                                      << "for i in range(1, " << kSeries + 1 << "):\n"
                                      << "    plt.plot(d[:, 0], d[:, i], marker='o', markersize=3)\n"
                                      << "plt.savefig('" << s.path("matplotlib.eps") << "')\n";
    std::vector<std::pair<std::string, std::string>> commands = {{"zelk", s.zelk(save)},
                                                                 {"gnuplot", "gnuplot '" + s.path("waves.gp") + "'"}};
    if (!s.python.empty()) commands.emplace_back("matplotlib", s.python + " '" + s.path("waves.py") + "'");
    for (auto _ : state) {
        std::string failed;
        const auto ms = alternate(commands, 5, &failed);
        if (!report(state, ms, failed)) return;
        state.counters["gnuplot_over_ours"] = ms.at("gnuplot") / ms.at("zelk");
        if (ms.count("matplotlib")) state.counters["matplotlib_over_ours"] = ms.at("matplotlib") / ms.at("zelk");
    }
    state.counters["file_MB"] = static_cast<double>(fs::file_size(zgf)) / 1e6;
}

// Open, and open and save, of a drawing of some 100,000 objects beside the
// import of a CSV file of its size: the work beyond the program's start, and
// the whole processes.
void BM_LargeDrawingOpenAndSave(benchmark::State &state) {
    Session &s = session();
    const std::string big = s.path("big.zgf"), again = s.path("again.zgf");
    // 10 series x 10,000 points with their symbols.
    const std::string make =
        s.macro("makebig", s.chartMacro(10000, kSeries) + "if ZM_SAVEGRAPH(c, '" + big + "') <> 1 then exit 1\n");
    if (secondsOf(s.zelk(make)) < 0) {
        state.SkipWithError("the drawing was not made");
        return;
    }
    const auto bytes = static_cast<int64_t>(fs::file_size(big));
    const std::string csv = s.path("same-size.csv");
    {
        std::ifstream in(s.path("waves.csv"));
        std::ofstream out(csv);
        std::string line;
        int64_t n = 0;
        while (n < bytes) {
            if (!std::getline(in, line)) {
                in.clear();
                in.seekg(0);
                continue;
            }
            out << line << '\n';
            n += static_cast<int64_t>(line.size()) + 1;
        }
    }
    const std::string empty = s.macro("emptyprog", "w = ZM_OPENTAB()\ncall ZM_CLOSEWINDOW w\n");
    const std::string import = s.macro("importcsv", "w = ZM_OPENTAB('" + csv + "')\ncall ZM_CLOSEWINDOW w\n");
    const std::string open = s.macro("openbig", "g = ZM_OPENGRAPH('" + big + "')\ncall ZM_ENDPROG\n");
    const std::string save = s.macro("savebig", "g = ZM_OPENGRAPH('" + big + "')\nif ZM_SAVEGRAPH(g, '" + again +
                                                    "') <> 1 then exit 1\ncall ZM_ENDPROG\n");
    for (auto _ : state) {
        std::string failed;
        const auto ms = alternate({{"empty", s.zelk(empty)},
                                   {"import", s.zelk(import)},
                                   {"open", s.zelk(open)},
                                   {"open_save", s.zelk(save)}},
                                  5, &failed);
        if (!report(state, ms, failed)) return;
        const double importWork = std::max(1.0, ms.at("import") - ms.at("empty"));
        state.counters["open_over_import"] = (ms.at("open") - ms.at("empty")) / importWork;
        state.counters["save_over_import"] = (ms.at("open_save") - ms.at("open")) / importWork;
        // The same as whole processes: the user's wait from the command to its end.
        state.counters["open_whole_over_import"] = ms.at("open") / ms.at("import");
        state.counters["open_save_whole_over_import"] = ms.at("open_save") / ms.at("import");
    }
    state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
}

// Saving 10,000 objects beside saving one, both as the Save command does.
void BM_TenThousandObjectSave(benchmark::State &state) {
    Session &s = session();
    std::vector<std::pair<std::string, std::string>> commands;
    for (int32_t rows : {1, 1000}) {
        // One line of one series: a point and the axes; 1000 lines of ten: 10,000 symbols.
        const int32_t series = rows == 1 ? 1 : kSeries;
        const std::string zgf = s.path("rows" + std::to_string(rows) + ".zgf");
        if (secondsOf(s.zelk(s.macro("make" + std::to_string(rows),
                                     s.chartMacro(rows, series) + "call ZM_SAVEGRAPH c, '" + zgf + "'\n"))) < 0) {
            state.SkipWithError("a drawing was not made");
            return;
        }
        const std::string body = "g = ZM_OPENGRAPH('" + zgf + "')\n";
        commands.emplace_back("open" + std::to_string(rows), s.zelk(s.macro("open" + std::to_string(rows), body)));
        commands.emplace_back("save" + std::to_string(rows),
                              s.zelk(s.macro("save" + std::to_string(rows), body + "if ZM_SAVEGRAPH(g, '" +
                                                                                s.path("out.zgf") +
                                                                                "') <> 1 then exit 1\n")));
    }
    for (auto _ : state) {
        std::string failed;
        const auto ms = alternate(commands, 5, &failed);
        if (!report(state, ms, failed)) return;
        // The Save command's process beside the other's; and the save's own
        // work beyond the open, whose one-object figure is within the noise.
        state.counters["save_one_work_ms"] = ms.at("save1") - ms.at("open1");
        state.counters["save_10000_work_ms"] = ms.at("save1000") - ms.at("open1000");
        state.counters["ratio"] = ms.at("save1000") / ms.at("save1");
    }
}

// The width and height in pels of a TIFF file's first picture, 0 when it
// has none.
std::pair<int32_t, int32_t> tiffSize(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 8 || (b[0] != 'I' && b[0] != 'M')) return {0, 0};
    const bool intel = b[0] == 'I';
    auto word = [&](size_t at, int bytes) -> uint32_t {
        uint32_t v = 0;
        if (at + static_cast<size_t>(bytes) > b.size()) return 0;
        for (int k = 0; k < bytes; ++k)
            v |= uint32_t{b[at + static_cast<size_t>(intel ? k : bytes - 1 - k)]} << (8 * k);
        return v;
    };
    const size_t ifd = word(4, 4);
    const uint32_t entries = word(ifd, 2);
    int32_t w = 0, h = 0;
    for (uint32_t e = 0; e < entries; ++e) {
        const size_t at = ifd + 2 + 12 * size_t{e};
        const uint32_t tag = word(at, 2), type = word(at + 2, 2);
        const auto v = static_cast<int32_t>(type == 3 ? word(at + 8, 2) : word(at + 8, 4));
        if (tag == 256) w = v;
        if (tag == 257) h = v;
    }
    return {w, h};
}

// The symbol chart's drawing, opened, exported to EPS and TIFF.
void BM_SavedChartExportBesidePeers(benchmark::State &state) {
    Session &s = session();
    const std::string zgf = s.path("symbols.zgf");
    if (!fs::exists(zgf) &&
        secondsOf(s.zelk(s.macro("symbolsave", s.chartMacro(kRows, kSeries) + "call ZM_SAVEGRAPH c, '" + zgf +
                                                   "'\ncall ZM_ENDPROG\n"))) < 0) {
        state.SkipWithError("the drawing was not made");
        return;
    }
    const PictureExportSettings &settings = pictureExportSettings();
    *settings.resolution = 150;
    *settings.depth = 4;
    std::map<std::string, std::vector<double>> times;
    auto ms = [](auto a, auto b) { return std::chrono::duration<double>(b - a).count() * 1e3; };
    const auto start = std::chrono::steady_clock::now();
    VyrWindow *w = openDrawing(zgf.c_str(), 0, 1, 1);
    DrawingDoc *d = w ? drawingDocOf(w) : nullptr;  // a chart's window is a drawing's too
    // Should the opened chart be drawn again, the export waits for it.
    const auto end = start + std::chrono::seconds(120);
    while (d && chartThreadBusy && std::chrono::steady_clock::now() < end) {
        pfProcessEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (int i = 0; i < 3; ++i) pfProcessEvents();
    if (!d || objListCount(d->objects, 0) == 0) {
        state.SkipWithError("the drawing did not open");
        return;
    }
    times["open"].push_back(ms(start, std::chrono::steady_clock::now()));
    // The peers draw the same picture: every point with its symbol, the
    // raster at the pel size of ours.
    if (exportRowCmd(d, 12, s.path("chart").c_str(), 0) != 1) {
        state.SkipWithError("the TIFF export failed");
        return;
    }
    const auto [pelsWide, pelsHigh] = tiffSize(s.path("chart.TIF"));
    if (pelsWide <= 0 || pelsHigh <= 0) {
        state.SkipWithError("the TIFF export wrote no picture");
        return;
    }
    const std::string wide = std::to_string(pelsWide), high = std::to_string(pelsHigh);
    std::ofstream(s.path("export.gp")) << "set terminal postscript eps color\nset output '" << s.path("gp.eps")
                                       << "'\nplot for [i=2:" << kSeries + 1 << "] '" << s.path("waves.dat")
                                       << "' using 1:i with linespoints title 'C'.i\n"
                                       << "set terminal png size " << wide << "," << high << "\nset output '"
                                       << s.path("gp.png") << "'\nreplot\n";
    std::ofstream(s.path("export.py")) << "import numpy, matplotlib\nmatplotlib.use('agg')\n"
                                       << "import matplotlib.pyplot as plt\n"
                                       << "d = numpy.loadtxt('" << s.path("waves.dat") << "')\n"
                                       << "plt.figure(figsize=(" << pelsWide / 150.0 << ", " << pelsHigh / 150.0
                                       << "))\n"
                                       << "for i in range(1, " << kSeries + 1 << "):\n"
                                       << "    plt.plot(d[:, 0], d[:, i], marker='o', markersize=3)\n"
                                       << "plt.savefig('" << s.path("mpl.eps") << "')\n"
                                       << "plt.savefig('" << s.path("mpl.png") << "', dpi=150)\n";
    {
        // gracebat reads one batch file: the raster's holds the page size too.
        std::string symbols;
        for (int32_t c = 0; c < kSeries; ++c)
            // A symbol of its own for each series, as ours has.
            symbols += "s" + std::to_string(c) + " symbol " + std::to_string(c % 10 + 1) + "\ns" + std::to_string(c) +
                       " symbol size 0.3\n";
        std::ofstream(s.path("symbols.bat")) << symbols;
        std::ofstream(s.path("page.bat")) << symbols << "PAGE SIZE " << wide << ", " << high << "\n";
    }
    const std::string empty = s.macro("startonly", "call ZM_ENDPROG\n");
    std::vector<std::pair<std::string, std::string>> peers = {
        {"zelk_start", s.zelk(empty)}, {"gnuplot", "gnuplot '" + s.path("export.gp") + "'"}};
    if (std::system("command -v gracebat >/dev/null 2>&1") == 0) {
        const std::string grace = "gracebat -nxy '" + s.path("waves.dat") + "' -batch '";
        peers.emplace_back("grace_eps", grace + s.path("symbols.bat") + "' -hardcopy -hdevice EPS -printfile '" +
                                            s.path("grace.eps") + "'");
        peers.emplace_back("grace_png", grace + s.path("page.bat") + "' -hardcopy -hdevice PNG -printfile '" +
                                            s.path("grace.png") + "'");
        // For the record: its lines alone, the picture it draws by default.
        peers.emplace_back("grace_lines_eps", "gracebat -nxy '" + s.path("waves.dat") +
                                                  "' -hardcopy -hdevice EPS -printfile '" + s.path("lines.eps") + "'");
    }
    if (!s.python.empty()) peers.emplace_back("matplotlib", s.python + " '" + s.path("export.py") + "'");
    for (auto _ : state) {
        for (int run = 0; run < 5; ++run) {
            std::error_code ec;
            fs::remove(s.path("chart.EPS"), ec);
            fs::remove(s.path("chart.TIF"), ec);
            const auto from = std::chrono::steady_clock::now();
            if (exportRowCmd(d, 6, s.path("chart").c_str(), 0) != 1) {
                state.SkipWithError("the EPS export failed");
                return;
            }
            const auto eps = std::chrono::steady_clock::now();
            if (exportRowCmd(d, 12, s.path("chart").c_str(), 0) != 1) {
                state.SkipWithError("the TIFF export failed");
                return;
            }
            const auto tiff = std::chrono::steady_clock::now();
            times["eps"].push_back(ms(from, eps));
            times["tiff"].push_back(ms(eps, tiff));
            for (const auto &[name, command] : peers) {
                const double t = secondsOf(command);
                if (t < 0) {
                    state.SkipWithError((name + " failed").c_str());
                    return;
                }
                times[name].push_back(t * 1e3);
            }
        }
    }
    vyrWinClose(w);
    for (const auto &[name, list] : times) state.counters[name + "_ms"] = median(list);
    state.counters["tiff_pels_wide"] = pelsWide;
    state.counters["tiff_pels_high"] = pelsHigh;
    // The targets: within 1.5 times gracebat's whole process, so ours counts
    // a whole process too: the program's start, the saved drawing's open
    // (with its chart's redraw) and the export.
    if (times.count("grace_eps")) {
        const double before = median(times["zelk_start"]) + median(times["open"]);
        state.counters["eps_over_grace"] = (before + median(times["eps"])) / median(times["grace_eps"]);
        state.counters["tiff_over_grace_png"] = (before + median(times["tiff"])) / median(times["grace_png"]);
    }
}

}  // namespace

BENCHMARK(BM_SymbolChartSavedByMacro)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LargeDrawingOpenAndSave)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TenThousandObjectSave)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SavedChartExportBesidePeers)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv) { return benchsupport::runBenchmarks(argc, argv); }
