// bench-libs: app_worksheet
// Importing a CSV file of 1,000,000 lines by 10 numeric columns (a title
// line and 999,999 lines of numbers) into a worksheet. Target: at least 100 MB of text a second (text_MB_per_s), and
// faster than awk summing one column of the same file (awk_MB_per_s, timed
// as often as the import and from the same cached file); the peak resident
// memory of an import (peak_MB, the process included) at most twice the text
// plus 64 MB (peak_limit_MB).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "app/worksheet/import.h"
#include "app/worksheet/tabledoc.h"
#include "layer/core/vyrrsrc.h"
#include "platform/pf_system.h"

namespace {

constexpr int kLines = 1000000;
constexpr int kColumns = 10;

const std::string &csvFile() {
    static const std::string path = [] {
        std::random_device seed;
        std::string p = (std::filesystem::temp_directory_path() /
                         ("zelk-bench-import-" + std::to_string(seed()) + ".csv"))
                            .string();
        std::FILE *out = std::fopen(p.c_str(), "wb");
        std::mt19937 random(7);
        std::uniform_real_distribution<double> value(-1000, 1000);
        char line[512];
        // A title line and data lines fill the worksheet's 1,000,000 lines.
        if (out) std::fputs("x,a,b,c,d,e,f,g,h,i\n", out);
        for (int i = 1; i < kLines && out; ++i) {
            int at = 0;
            for (int c = 0; c < kColumns; ++c)
                at += std::snprintf(line + at, sizeof line - at, c ? ",%.6f" : "%.6f", value(random));
            line[at++] = '\n';
            std::fwrite(line, 1, static_cast<size_t>(at), out);
        }
        if (out) std::fclose(out);
        std::atexit([] { std::remove(csvFile().c_str()); });
        return p;
    }();
    return path;
}

// Both sides read the file from the page cache (it was just written) and are
// timed the same number of times, so neither pays a cold read alone.
double awkMegabytesPerSecond(double megabytes, int64_t runs) {
    const std::string command = "awk -F, '{s+=$2} END {print s}' " + csvFile() + " > /dev/null";
    double seconds = 0;
    for (int64_t i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) return 0;
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        seconds += took.count();
    }
    return megabytes * static_cast<double>(runs) / seconds;
}

// The kernel's high-water mark of resident memory, reset before each import
// so that one import's peak is read, not the file generation's.
void resetPeakMemory() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

double peakMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            double kilobytes = 0;
            status >> kilobytes;
            return kilobytes * 1024 / 1e6;
        }
        status.ignore(4096, '\n');
    }
    return 0;
}

void importCsv(benchmark::State &state) {
    vyrRsrcOpen((pfProgramDir() + "/../bin/ZELK.LIB").c_str());
    const std::string &path = csvFile();
    const double megabytes = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    ImportOptions options = importOptionsForFile(path.c_str());
    options.titleLine = 1;
    double seconds = 0, peak = 0;
    bool failed = false;
    for (auto _ : state) {
        state.PauseTiming();
        resetPeakMemory();
        state.ResumeTiming();
        TableDoc *doc = allocTableDocument();
        doc->anchorLine = 1;
        doc->anchorColumn = 1;
        auto start = std::chrono::steady_clock::now();
        int ok = importTableDoc(doc, path.c_str(), options);
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        seconds += took.count();
        state.PauseTiming();
        peak = std::max(peak, peakMegabytes());
        failed = failed || !ok || std::string(tableDocCell(doc, kLines - 1, kColumns - 1)).empty();
        freeTableDocument(doc);
        state.ResumeTiming();
    }
    if (failed) state.SkipWithError("import failed");
    state.counters["text_MB_per_s"] = megabytes * static_cast<double>(state.iterations()) / seconds;
    state.counters["awk_MB_per_s"] = awkMegabytesPerSecond(megabytes, state.iterations());
    state.counters["file_MB"] = megabytes;
    state.counters["peak_MB"] = peak;
    state.counters["peak_limit_MB"] = 2 * megabytes + 64;
    vyrRsrcClose();
}

}  // namespace

BENCHMARK(importCsv)->Unit(benchmark::kMillisecond)->Iterations(3);

// Exporting the same table as CSV: the worksheet is imported once, then
// written again and again to a file beside the source (text_MB_per_s counts
// the bytes written).
#include "app/worksheet/export.h"

namespace {

void exportCsv(benchmark::State &state) {
    vyrRsrcOpen((pfProgramDir() + "/../bin/ZELK.LIB").c_str());
    const std::string &source = csvFile();
    ImportOptions options = importOptionsForFile(source.c_str());
    options.titleLine = 1;
    TableDoc *doc = allocTableDocument();
    doc->anchorLine = 1;
    doc->anchorColumn = 1;
    if (!importTableDoc(doc, source.c_str(), options)) {
        state.SkipWithError("import failed");
        freeTableDocument(doc);
        vyrRsrcClose();
        return;
    }
    const std::string target = source + ".export.csv";
    ExportOptions exportOptions;
    exportOptions.lfOnly = 1;
    exportOptions.progress = 0;
    double seconds = 0, megabytes = 0;
    bool failed = false;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const int16_t ok = exportTextDoc(doc, target.c_str(), exportOptions, 1);
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        seconds += took.count();
        state.PauseTiming();
        std::error_code ec;
        const auto size = std::filesystem::file_size(target, ec);
        failed = failed || !ok || ec;
        megabytes = ec ? 0 : static_cast<double>(size) / 1e6;
        state.ResumeTiming();
    }
    std::remove(target.c_str());
    freeTableDocument(doc);
    if (failed) state.SkipWithError("export failed");
    state.counters["text_MB_per_s"] = megabytes * static_cast<double>(state.iterations()) / seconds;
    state.counters["file_MB"] = megabytes;
    vyrRsrcClose();
}

}  // namespace

BENCHMARK(exportCsv)->Unit(benchmark::kMillisecond)->Iterations(3);
