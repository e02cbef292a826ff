// bench-libs: app_worksheet
// Sorting a million-line worksheet by a numeric column, against GNU sort on
// the same data as CSV ("sort -t, -g -k2,2"). The counter gnu_over_ours is
// GNU sort's time divided by ours: above 1 means ours is faster.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/worksheet/sort.h"
#include "app/worksheet/tablecells.h"
#include "app/worksheet/tabledoc.h"

namespace {
// Builds one table of random cells and the same cells as CSV text, then times sorting the table by
// column 1 against GNU sort on the file. Both benchmarks share the fixture, built on first use. It
// saves the handles and line flags before any sort, and they are put back before each timed sort,
// so each starts from the same unsorted order. GNU sort is timed once during the build for the
// ratio, and again for its own benchmark.
constexpr int32_t kLines = 1000000;
constexpr int32_t kColumns = 3;

struct Fixture {
    TableDoc *doc = nullptr;
    std::vector<std::vector<uint32_t>> handles;  // each column's order before sorting
    std::vector<int16_t> flags;
    std::filesystem::path csv;
    double gnuSeconds = 0;

    Fixture() {
        doc = allocTableDocument();
        doc->measure = 0;
        resizeTable(doc, kLines, kColumns);
        std::mt19937_64 rng(20240601);
        std::uniform_real_distribution<double> value(-1e6, 1e6);
        std::string text;
        // A row such as "L999999,-123456.789,99999" with its newline takes 26 bytes, so 64 a line
        // leaves room without regrowing.
        text.reserve(64 * static_cast<size_t>(kLines));
        char cell[3][32];
        for (int32_t line = 1; line < kLines; ++line) {
            std::snprintf(cell[0], sizeof cell[0], "L%d", line);
            std::snprintf(cell[1], sizeof cell[1], "%.9g", value(rng));
            std::snprintf(cell[2], sizeof cell[2], "%d", static_cast<int>(rng() % 100000));
            for (int c = 0; c < kColumns; ++c) setDocCell(doc, line, c, cell[c]);
            text += cell[0];
            text += ',';
            text += cell[1];
            text += ',';
            text += cell[2];
            text += '\n';
        }
        for (int c = 0; c < kColumns; ++c)
            handles.emplace_back(doc->cells[c].handles, doc->cells[c].handles + kLines);
        flags.assign(doc->lineFlags, doc->lineFlags + kLines);

        csv = std::filesystem::temp_directory_path() /
              ("zelk-sort-bench-" + std::to_string(std::random_device{}()) + ".csv");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // GNU sort reads it.
        std::ofstream(csv, std::ios::binary) << text;
        gnuSeconds = timeGnuSort();
    }
    ~Fixture() {
        std::error_code ignored;
        std::filesystem::remove(csv, ignored);
        freeTableDocument(doc);
    }

    // Undoes a sort by copying the saved order back, without setting a cell again; the table must
    // keep its size.
    void restore() {
        for (int c = 0; c < kColumns; ++c)
            std::memcpy(doc->cells[c].handles, handles[c].data(), sizeof(uint32_t) * kLines);
        std::memcpy(doc->lineFlags, flags.data(), sizeof(int16_t) * kLines);
    }

    // The best of three runs, as the benchmark's own time is.
    double timeGnuSort() const {
        // Key 2 counts from 1, so it is the table's column 1; the C locale fixes the decimal
        // point.
        const std::string command = "LC_ALL=C sort -t, -g -k2,2 '" + csv.string() + "' > /dev/null";
        double best = 1e30;
        for (int run = 0; run < 3; ++run) {
            auto start = std::chrono::steady_clock::now();
            // A failed run gives 0, which makes gnu_over_ours 0 too.
            if (std::system(command.c_str()) != 0) return 0;
            best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        return best;
    }
};

Fixture &fixture() {
    static Fixture f;
    return f;
}

void BM_SortMillionLinesNumeric(benchmark::State &state) {
    Fixture &f = fixture();
    double best = 1e30;
    for (auto _ : state) {
        state.PauseTiming();
        f.restore();
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(sortDocByColumn(f.doc, 1, 1, 1));
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["gnu_sort_ms"] = f.gnuSeconds * 1000;
    state.counters["ours_best_ms"] = best * 1000;
    // 1.2 s against 0.4 s gives 3.
    state.counters["gnu_over_ours"] = f.gnuSeconds / best;
}
BENCHMARK(BM_SortMillionLinesNumeric)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_GnuSortSameData(benchmark::State &state) {
    Fixture &f = fixture();
    // Three sorts run, but only the fastest is reported.
    for (auto _ : state) state.SetIterationTime(f.timeGnuSort());
}
BENCHMARK(BM_GnuSortSameData)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace
