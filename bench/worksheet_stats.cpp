// bench-libs: app_chart
// The statistics command on a worksheet of 10 columns x 32,000 lines (the
// most the chart data it goes through takes) of numbers imported from CSV (statisticsCmd, as ZM_STATISTICS and the menu run
// it: the numbers are read from the cells' texts), beside datamash computing
// mean, sstdev, median, q1 and q3 of the same columns from the same file.
// import_and_stats_over_datamash is the import plus the statistics against
// datamash's time, both timed as often in the same run.
// Run with QT_QPA_PLATFORM=offscreen where there is no display.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/chart/chartdata.h"
#include "app/worksheet/tabledoc.h"
#include "app/worksheet/tablefile.h"
#include "layer/core/vyrapp.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrwin.h"
#include "platform/pf_system.h"

namespace {
constexpr int32_t kLines = kChartMaxLines;
constexpr int32_t kColumns = 10;

struct Data {
    std::string csv;

    Data() {
        pfSetMessageBoxHook([](const std::string &, const std::string &, const std::vector<std::string> &, int def) {
            return def;
        });
        vyrAppInit("Zelk");
        vyrRsrcOpen((pfProgramDir() + "/../bin/ZELK.LIB").c_str());
        csv = (std::filesystem::temp_directory_path() /
               ("zelk_stats_bench_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + ".csv"))
                  .string();
        std::FILE *f = std::fopen(csv.c_str(), "w");
        unsigned seed = 7;
        for (int32_t r = 1; r <= kLines && f; ++r) {
            for (int32_t c = 1; c <= kColumns; ++c) {
                seed = seed * 1103515245u + 12345u;
                std::fprintf(f, c == 1 ? "%.3f" : ",%.3f", static_cast<double>((seed >> 8) % 1000000) / 1000.0 + c);
            }
            std::fputc('\n', f);
        }
        if (f) std::fclose(f);
    }
    ~Data() {
        std::remove(csv.c_str());
        vyrRsrcClose();
        vyrAppExit();
    }
};

Data &data() {
    static Data d;
    return d;
}

void closeSheet(VyrWindow *w) {
    if (TableDoc *doc = tableDocOf(w)) doc->openedByScript = 1;
    vyrWinDelete(w);
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_StatisticsCommand(benchmark::State &state) {
    Data &d = data();
    const std::string peer =
        "datamash -t, mean 1-10 sstdev 1-10 median 1-10 q1 1-10 q3 1-10 < '" + d.csv + "' > /dev/null";
    if (std::system("command -v datamash >/dev/null 2>&1") != 0) {
        state.SkipWithError("datamash is not installed");
        return;
    }
    double importing = 0, statistics = 0, datamash = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto start = std::chrono::steady_clock::now();
        VyrWindow *sheet = openTableDocument(d.csv.c_str(), 0);
        importing += secondsSince(start);
        if (sheet) tableDocOf(sheet)->openedByScript = 1;  // no alerts, as from a macro
        state.ResumeTiming();
        start = std::chrono::steady_clock::now();
        VyrWindow *table = sheet ? statisticsCmd(sheet) : nullptr;
        statistics += secondsSince(start);
        state.PauseTiming();
        if (!table) state.SkipWithError("no statistics table");
        if (table) closeSheet(table);
        if (sheet) closeSheet(sheet);
        start = std::chrono::steady_clock::now();
        if (std::system(peer.c_str()) != 0) state.SkipWithError("datamash failed");
        datamash += secondsSince(start);
        state.ResumeTiming();
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["import_ms"] = importing * 1e3 / n;
    state.counters["statistics_ms"] = statistics * 1e3 / n;
    state.counters["datamash_ms"] = datamash * 1e3 / n;
    state.counters["import_and_stats_over_datamash"] = (importing + statistics) / datamash;
    state.SetItemsProcessed(state.iterations() * int64_t{kLines} * kColumns);
}
BENCHMARK(BM_StatisticsCommand)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
}  // namespace
