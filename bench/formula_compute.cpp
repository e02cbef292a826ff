// bench-libs: app_worksheet
// Computing SQRT(S2^2+S3^2) into column 1 of a worksheet of 1,000,000 lines
// (the most it holds: the title line and 999,999 data lines), beside awk doing
// the same over the same data as CSV, in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "app/worksheet/compute.h"
#include "app/worksheet/formula.h"
#include "app/worksheet/tabledoc.h"
#include "app/worksheet/tablesettings.h"
#include "layer/core/vyrwin.h"

namespace {

// Times one formula over a full worksheet in three ways: as the whole column computation, as
// evaluation alone, and as awk over the same numbers. Data is built once, by the first benchmark
// that needs it, and writes each pair of values both to the worksheet and to a temporary CSV file.
// It lives until exit, when the file is removed.
constexpr int32_t kLines = kTableMaxLines - 1;  // data lines
// Stored in column 1 and also compiled directly, so both benchmarks run one expression. The awk
// command spells it out separately and has to be changed with it.
const char *const kFormula = "SQRT(S2^2+S3^2)";

struct Data {
    TableDoc *doc = nullptr;
    VyrWindow window{};
    std::string csv;

    Data() {
        // The computation alone: no line titles are written on the way.
        autoTitlesSetting = 0;
        doc = allocTableDocument();
        if (!doc || !resizeTable(doc, kLines + 1, 4)) std::abort();
        doc->measure = 0;
        // The window is never opened; it only carries the document to the calls that take a
        // window.
        window.clientRecord = doc;
        std::snprintf(doc->columns[1].formula, kFormulaSize, "%s", kFormula);
        doc->columns[1].precision = 6;
        char name[64];
        std::snprintf(name, sizeof name, "zelk-bench-%08x.csv", static_cast<unsigned>(std::random_device{}()));
        csv = (std::filesystem::temp_directory_path() / name).string();
        // Mode "wx" fails if the name exists, so no other file is overwritten.
        FILE *f = std::fopen(csv.c_str(), "wx");
        if (!f) std::abort();
        std::mt19937 random(12345);
        std::uniform_real_distribution<double> value(-1000, 1000);
        char x[32], y[32];
        for (int32_t line = 1; line <= kLines; ++line) {
            // Rounded to text once, so that the worksheet and awk start from the same digits.
            std::snprintf(x, sizeof x, "%.4f", value(random));
            std::snprintf(y, sizeof y, "%.4f", value(random));
            setDocCell(doc, line, 2, x);
            setDocCell(doc, line, 3, y);
            // The leading comma leaves field 1 empty, so x is $2 and y is $3, matching S2 and S3.
            std::fprintf(f, ",%s,%s\n", x, y);
        }
        std::fclose(f);
    }
    ~Data() {
        std::remove(csv.c_str());
        freeTableDocument(doc);
    }
};

Data &data() {
    static Data d;
    return d;
}

void BM_ComputeColumn(benchmark::State &state) {
    Data &d = data();
    for (auto _ : state) computeColumn(&d.window, 1);
    state.SetItemsProcessed(state.iterations() * kLines);
    // Checks the first data line afterwards, so that a run which computed nothing is not reported
    // as a fast one.
    if (std::string(tableDocCell(d.doc, 1, 1)).empty()) state.SkipWithError("column not computed");
}
BENCHMARK(BM_ComputeColumn)->Unit(benchmark::kMillisecond)->Iterations(5);

// Compile once, evaluate every line: the machine without cell formatting and storage.
void BM_EvaluateOnly(benchmark::State &state) {
    Data &d = data();
    FormulaCode code;
    int16_t error = 0;
    if (!compileFormula(kFormula, code, &error, 0)) std::abort();
    for (auto _ : state) {
        double sum = 0;
        for (int32_t line = 1; line <= kLines; ++line) {
            double v = 0;
            StringId id = 0;
            // Lines that give no number are left out of the sum, which exists to keep the
            // evaluations from being optimized away.
            if (evaluateFormula(&d.window, line, code, &v, &id) == kFormulaValue) sum += v;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_EvaluateOnly)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_AwkSameData(benchmark::State &state) {
    Data &d = data();
    // awk's time includes its start and reading the file; its output is discarded.
    const std::string command = "awk -F, '{print sqrt($2^2+$3^2)}' " + d.csv + " > /dev/null";
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("awk failed");
            // SkipWithError does not leave the loop by itself.
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
// Manual wall-clock time, because the work is done in a child process whose CPU time is not
// counted here.
BENCHMARK(BM_AwkSameData)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
