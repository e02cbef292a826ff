// bench-libs: app_worksheet
// The statistics table of 10 columns x 1,000,000 lines, beside datamash
// computing mean, sstdev, median, q1 and q3 of the same columns from CSV.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/chart/chartdata.h"
#include "app/worksheet/stats.h"
#include "app/worksheet/tabledoc.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrwin.h"

namespace {
constexpr int32_t kLines = 1000000;
constexpr int32_t kColumns = 10;

struct Data {
    ChartDef chart;
    std::string csv;
    TableDoc *doc = nullptr;
    VyrWindow record{};

    Data() {
        const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
        vyrRsrcOpen((exe.parent_path().parent_path() / "bin" / "ZELK.LIB").c_str());
        chart.data.allocate(kLines, kColumns);
        csv = (std::filesystem::temp_directory_path() / ("zelk_stats_bench_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + ".csv"))
                  .string();
        std::FILE *f = std::fopen(csv.c_str(), "w");
        unsigned seed = 7;
        for (int32_t r = 1; r <= kLines; ++r) {
            for (int32_t c = 1; c <= kColumns; ++c) {
                seed = seed * 1103515245u + 12345u;
                const double v = static_cast<double>((seed >> 8) % 1000000) / 1000.0 + c;
                chart.data.rows[static_cast<size_t>(r)][c] = v;
                if (f) std::fprintf(f, c == 1 ? "%.3f" : ",%.3f", v);
            }
            if (f) std::fputc('\n', f);
        }
        if (f) std::fclose(f);
        for (int32_t c = 1; c <= kColumns; ++c) {
            chart.data.rows[0][c] = kRoleY;
            chart.data.columnNames[static_cast<size_t>(c)] = "S" + std::to_string(c);
        }
    }
    ~Data() { std::remove(csv.c_str()); }
};

Data &data() {
    static Data d;
    return d;
}

VyrWindow *offscreenTable() {
    Data &d = data();
    if (d.doc) freeTableDocument(d.doc);
    d.doc = allocTableDocument();
    d.doc->measure = 0;
    d.record.clientRecord = d.doc;
    return &d.record;
}

void BM_StatisticsTable(benchmark::State &state) {
    Data &d = data();
    setStatisticsTableOpener(offscreenTable);
    for (auto _ : state) benchmark::DoNotOptimize(makeStatisticsTable(&d.chart, 1));
    state.SetItemsProcessed(state.iterations() * int64_t{kLines} * kColumns);
}
BENCHMARK(BM_StatisticsTable)->Unit(benchmark::kMillisecond);

void BM_Datamash(benchmark::State &state) {
    Data &d = data();
    if (std::system("command -v datamash >/dev/null 2>&1") != 0) {
        state.SkipWithError("datamash is not installed");
        return;
    }
    const std::string cmd = "datamash -t, mean 1-10 sstdev 1-10 median 1-10 q1 1-10 q3 1-10 < " + d.csv + " > /dev/null";
    for (auto _ : state) {
        if (std::system(cmd.c_str()) != 0) {
            state.SkipWithError("datamash failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t{kLines} * kColumns);
}
BENCHMARK(BM_Datamash)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
}  // namespace
