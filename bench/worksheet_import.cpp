// bench-libs: app_worksheet
// Importing a CSV file of 1,000,000 lines by 10 numeric columns (a title
// line and 999,999 lines of numbers) into a worksheet. Target: at least 100 MB of text a second (text_MB_per_s), and
// faster than awk summing one column of the same file, which the run times
// once with std::system and reports as awk_MB_per_s.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "app/worksheet/import.h"
#include "app/worksheet/tabledoc.h"
#include "layer/core/vyrrsrc.h"
#include "pf_system.h"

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

double awkMegabytesPerSecond(double megabytes) {
    const std::string command = "awk -F, '{s+=$2} END {print s}' " + csvFile() + " > /dev/null";
    auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) return 0;
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return megabytes / took.count();
}

void importCsv(benchmark::State &state) {
    vyrRsrcOpen((pfProgramDir() + "/../bin/ZELK.LIB").c_str());
    const std::string &path = csvFile();
    const double megabytes = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    ImportOptions options = importOptionsForFile(path.c_str());
    options.titleLine = 1;
    double seconds = 0;
    bool failed = false;
    for (auto _ : state) {
        TableDoc *doc = allocTableDocument();
        doc->anchorLine = 1;
        doc->anchorColumn = 1;
        auto start = std::chrono::steady_clock::now();
        int ok = importTableDoc(doc, path.c_str(), options);
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        seconds += took.count();
        failed = failed || !ok || std::string(tableDocCell(doc, kLines - 1, kColumns - 1)).empty();
        state.PauseTiming();
        freeTableDocument(doc);
        state.ResumeTiming();
    }
    if (failed) state.SkipWithError("import failed");
    state.counters["text_MB_per_s"] = megabytes * static_cast<double>(state.iterations()) / seconds;
    state.counters["awk_MB_per_s"] = awkMegabytesPerSecond(megabytes);
    state.counters["file_MB"] = megabytes;
    vyrRsrcClose();
}

}  // namespace

BENCHMARK(importCsv)->Unit(benchmark::kMillisecond)->Iterations(3);
