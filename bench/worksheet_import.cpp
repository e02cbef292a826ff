// bench-libs: app_worksheet
// Importing a CSV file of 999,999 lines by 10 numeric columns (about 114 MB,
// what a worksheet of 1,000,000 lines holds beside its title line) as
// ZM_OPENTAB and the Import command do: openTableDocument opens a worksheet
// window and imports into it, every cell measured and its line titled. Beside
// it, awk summing one column of the same cached file, timed as often in the
// same run: awk_over_ours above 1 means the import is faster. The peak
// resident memory of an import (peak_MB, the process included) against 1.5
// times the file plus what the process held before (peak_limit_MB).
// Run with QT_QPA_PLATFORM=offscreen where there is no display.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/worksheet/export.h"
#include "app/worksheet/tabledoc.h"
#include "app/worksheet/tablefile.h"
#include "layer/core/vyrapp.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrwin.h"
#include "platform/pf_system.h"

namespace {

constexpr int kLines = 999999;
constexpr int kColumns = 10;

struct Fixture {
    std::string csv;
    double megabytes = 0;

    Fixture() {
        pfSetMessageBoxHook([](const std::string &, const std::string &, const std::vector<std::string> &, int def) {
            return def;
        });
        vyrAppInit("Zelk");
        vyrRsrcOpen((pfProgramDir() + "/../bin/ZELK.LIB").c_str());
        csv = (std::filesystem::temp_directory_path() / ("zelk-bench-import-" + std::to_string(std::random_device{}()) + ".csv"))
                  .string();
        std::FILE *out = std::fopen(csv.c_str(), "wb");
        std::mt19937 random(7);
        std::uniform_real_distribution<double> value(-1000, 1000);
        char line[512];
        for (int i = 0; i < kLines && out; ++i) {
            int at = 0;
            for (int c = 0; c < kColumns; ++c)
                at += std::snprintf(line + at, sizeof line - at, c ? ",%.6f" : "%.6f", value(random));
            line[at++] = '\n';
            std::fwrite(line, 1, static_cast<size_t>(at), out);
        }
        if (out) std::fclose(out);
        megabytes = static_cast<double>(std::filesystem::file_size(csv)) / 1e6;
    }
    ~Fixture() {
        std::remove(csv.c_str());
        vyrRsrcClose();
        vyrAppExit();
    }
};

Fixture &fixture() {
    static Fixture f;
    return f;
}

double secondsOf(const std::string &command) {
    auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The kernel's high-water mark of resident memory, reset before each import
// so that one import's peak is read, not the file generation's.
void resetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

double residentMegabytes(const char *key) {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == key) {
            double kilobytes = 0;
            status >> kilobytes;
            return kilobytes * 1024 / 1e6;
        }
        status.ignore(4096, '\n');
    }
    return 0;
}

// The window as the macro leaves it: closed without the save question.
void closeSheet(VyrWindow *w) {
    if (TableDoc *doc = tableDocOf(w)) doc->openedByScript = 1;
    vyrWinDelete(w);
}

void importCsv(benchmark::State &state) {
    Fixture &f = fixture();
    double seconds = 0, peer = 0, peak = 0, before = 0;
    bool failed = false;
    for (auto _ : state) {
        state.PauseTiming();
        resetPeakMemory();
        before = std::max(before, residentMegabytes("VmRSS:"));
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        VyrWindow *w = openTableDocument(f.csv.c_str(), 0);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        peak = std::max(peak, residentMegabytes("VmHWM:"));
        failed = failed || !w || !*getCell(w, kLines, kColumns) || std::string(getCell(w, kLines, 0)).empty();
        if (w) closeSheet(w);
        peer += secondsOf("awk -F, '{s+=$2} END {print s}' '" + f.csv + "' > /dev/null");
        state.ResumeTiming();
    }
    if (failed) state.SkipWithError("import failed");
    state.counters["text_MB_per_s"] = f.megabytes * static_cast<double>(state.iterations()) / seconds;
    state.counters["awk_MB_per_s"] = f.megabytes * static_cast<double>(state.iterations()) / peer;
    state.counters["awk_over_ours"] = peer / seconds;
    state.counters["file_MB"] = f.megabytes;
    state.counters["peak_MB"] = peak;
    state.counters["peak_limit_MB"] = 1.5 * f.megabytes + before;
}

// Exporting the same table as CSV with the export command's writer, beside
// awk rewriting the CSV ("awk -F, -v OFS=, '{$1=$1; print}'") as often.
void exportCsv(benchmark::State &state) {
    Fixture &f = fixture();
    VyrWindow *w = openTableDocument(f.csv.c_str(), 0);
    if (!w) {
        state.SkipWithError("import failed");
        return;
    }
    const std::string target = f.csv + ".export.csv", rewritten = f.csv + ".awk.csv";
    ExportOptions options;
    options.lfOnly = 1;
    options.progress = 0;
    double seconds = 0, peer = 0, megabytes = 0;
    bool failed = false;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const int16_t ok = exportText(w, target.c_str(), options, 1);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        std::error_code ec;
        const auto size = std::filesystem::file_size(target, ec);
        failed = failed || !ok || ec;
        megabytes = ec ? 0 : static_cast<double>(size) / 1e6;
        peer += secondsOf("awk -F, -v OFS=, '{$1=$1; print}' '" + f.csv + "' > '" + rewritten + "'");
        state.ResumeTiming();
    }
    std::remove(target.c_str());
    std::remove(rewritten.c_str());
    closeSheet(w);
    if (failed) state.SkipWithError("export failed");
    state.counters["text_MB_per_s"] = megabytes * static_cast<double>(state.iterations()) / seconds;
    state.counters["awk_over_ours"] = peer / seconds;
    state.counters["file_MB"] = megabytes;
}

}  // namespace

BENCHMARK(importCsv)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(exportCsv)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
