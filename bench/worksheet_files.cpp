// bench-libs: app_worksheet
// A worksheet of 999,999 lines by 10 columns of numbers such as
// "-412.037146", imported from a CSV file as ZM_OPENTAB does, saved as a ZTF
// file through its window (saveTable, as ZM_SAVETAB and the Save command) and
// opened again as the Open command does. Beside each, awk summing one column
// of the cached CSV file, timed as often in the same run: the target is each
// direction within a third of awk's time (awk_third_over_ours at least 1).
// Also each direction's cell text a second (text_MB_per_s) and the process's
// peak memory in each phase against twice the cell text plus 64 MB (peak_MB,
// limit_MB). Run with QT_QPA_PLATFORM=offscreen where there is no display.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/worksheet/tabledoc.h"
#include "app/worksheet/tablefile.h"
#include "layer/core/vyrapp.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrwin.h"
#include "platform/pf_system.h"

namespace {

constexpr int32_t kLines = 999999;
constexpr int32_t kDataColumns = 10;

// The kernel's high-water mark of the resident set, which writing 5 to
// clear_refs starts again from the present size.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }
double peakMB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The window as a macro leaves it: closed without the save question.
void closeSheet(VyrWindow *w) {
    if (TableDoc *doc = tableDocOf(w)) doc->openedByScript = 1;
    vyrWinDelete(w);
}

struct Fixture {
    std::string csv, ztf;
    double textMB = 0;

    Fixture() {
        pfSetMessageBoxHook([](const std::string &, const std::string &, const std::vector<std::string> &, int def) {
            return def;
        });
        vyrAppInit("Zelk");
        vyrRsrcOpen((pfProgramDir() + "/../bin/ZELK.LIB").c_str());
        const std::string stem = (std::filesystem::temp_directory_path() /
                                  ("zelk-bench-worksheet-" + std::to_string(std::random_device{}())))
                                     .string();
        csv = stem + ".csv";
        ztf = stem + ".ztf";
        std::FILE *out = std::fopen(csv.c_str(), "wb");
        std::mt19937_64 rng(20240601);
        std::uniform_real_distribution<double> value(-1000, 1000);
        for (int32_t l = 0; l < kLines && out; ++l)
            for (int32_t c = 0; c < kDataColumns; ++c) std::fprintf(out, c + 1 < kDataColumns ? "%.6f," : "%.6f\n", value(rng));
        if (out) std::fclose(out);
    }
    ~Fixture() {
        std::filesystem::remove(csv);
        std::filesystem::remove(ztf);
        vyrRsrcClose();
        vyrAppExit();
    }

    VyrWindow *imported() {
        VyrWindow *w = openTableDocument(csv.c_str(), 0);
        if (!w) return nullptr;
        const TableDoc *doc = tableDocOf(w);
        int64_t bytes = 0;
        for (int32_t c = 0; c < doc->columnCount; ++c)
            for (int32_t l = 0; l < doc->lineCount; ++l) bytes += static_cast<int64_t>(std::strlen(tableDocCell(doc, l, c)));
        textMB = static_cast<double>(bytes) / 1e6;
        return w;
    }

    // awk's time over the CSV file, the peer of both directions.
    double awkSeconds() const {
        const std::string command = "awk -F, '{s+=$2} END {print s}' '" + csv + "' > /dev/null";
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) return -1;
        return secondsSince(start);
    }
};

Fixture &fixture() {
    static Fixture f;
    return f;
}

void report(benchmark::State &state, double seconds, double awk, double peak) {
    Fixture &f = fixture();
    const auto runs = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = 1000 * seconds / runs;
    state.counters["awk_ms"] = 1000 * awk / runs;
    state.counters["awk_third_over_ours"] = awk / 3 / seconds;
    state.counters["text_MB_per_s"] = f.textMB * runs / seconds;
    state.counters["peak_MB"] = peak;
    state.counters["limit_MB"] = 2 * f.textMB + 64;
}

void BM_SaveWorksheet(benchmark::State &state) {
    Fixture &f = fixture();
    VyrWindow *w = f.imported();
    if (!w) {
        state.SkipWithError("import failed");
        return;
    }
    resetPeak();
    double seconds = 0, awk = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!saveTable(w, f.ztf.c_str())) state.SkipWithError("save failed");
        seconds += secondsSince(start);
        state.PauseTiming();
        awk += f.awkSeconds();
        state.ResumeTiming();
    }
    const double peak = peakMB();
    closeSheet(w);
    report(state, seconds, awk, peak);
}
BENCHMARK(BM_SaveWorksheet)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_OpenWorksheet(benchmark::State &state) {
    Fixture &f = fixture();
    if (!std::filesystem::exists(f.ztf)) {
        VyrWindow *w = f.imported();
        if (!w || !saveTable(w, f.ztf.c_str())) {
            state.SkipWithError("save failed");
            return;
        }
        closeSheet(w);
    }
    resetPeak();
    double seconds = 0, awk = 0;
    for (auto _ : state) {
        // As ZM_OPENTAB and the Open command open it: a window, the file read
        // into it and its font applied; closed as the macro closes it.
        const auto start = std::chrono::steady_clock::now();
        VyrWindow *w = openTableDocument(f.ztf.c_str(), 0);
        if (w) closeSheet(w);
        seconds += secondsSince(start);
        state.PauseTiming();
        if (!w) state.SkipWithError("open failed");
        awk += f.awkSeconds();
        state.ResumeTiming();
    }
    report(state, seconds, awk, peakMB());
}
BENCHMARK(BM_OpenWorksheet)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
