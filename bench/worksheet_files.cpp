// bench-libs: app_worksheet
// A worksheet of 1,000,000 lines by 10 data columns of numbers, saved as a
// ZTF file through its window and opened again as the Open command does. Targets: each direction moves at least 100 MB
// of cell text a second (text_MB_per_s), and the process's peak memory in
// each phase stays within twice the cell text plus 64 MB (peak_MB against
// limit_MB). Run with QT_QPA_PLATFORM=offscreen where there is no display.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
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

constexpr int32_t kLines = 1000000;
constexpr int32_t kDataColumns = 10;

int32_t freeOnDestroy(VyrWindow *w, int32_t event, intptr_t, intptr_t) {
    if (event == evDestroy) {
        freeTableDocument(tableDocOf(w));
        w->clientRecord = nullptr;
    }
    return event == evQueryClose || event == evDestroy ? 1 : 0;
}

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

VyrWindow *newSheet() {
    VyrWindow *w = newTableDocument(0x20, 2, 2);
    if (w && !w->callback) vyrWinSetHandler(w, freeOnDestroy);
    return w;
}

struct Fixture {
    std::string path;
    double textMB = 0;

    Fixture() {
        pfSetMessageBoxHook([](const std::string &, const std::string &, const std::vector<std::string> &, int def) {
            return def;
        });
        vyrAppInit("Zelk");
        vyrRsrcOpen((pfProgramDir() + "/../bin/ZELK.LIB").c_str());
        path = (std::filesystem::temp_directory_path() / "zelk-bench-worksheet.ztf").string();
    }
    ~Fixture() {
        std::filesystem::remove(path);
        vyrAppExit();
        vyrRsrcClose();
    }

    // A million lines of numbers such as "-412.037" and "87.5161".
    VyrWindow *filled() {
        VyrWindow *w = newSheet();
        TableDoc *doc = tableDocOf(w);
        resizeTable(doc, kLines + 1, kDataColumns + 1);
        std::mt19937_64 rng(20240601);
        std::uniform_real_distribution<double> value(-1000, 1000);
        int64_t bytes = 0;
        char text[32];
        for (int32_t c = 1; c <= kDataColumns; ++c) {
            std::snprintf(text, sizeof text, "Column %d", static_cast<int>(c));
            setDocCell(doc, 0, c, text);
            for (int32_t l = 1; l <= kLines; ++l) {
                std::snprintf(text, sizeof text, "%.6g", value(rng));
                setDocCell(doc, l, c, text);
            }
        }
        for (int32_t c = 0; c < doc->columnCount; ++c)
            for (int32_t l = 0; l < doc->lineCount; ++l) bytes += static_cast<int64_t>(std::strlen(tableDocCell(doc, l, c)));
        textMB = static_cast<double>(bytes) / 1e6;
        return w;
    }
};

Fixture &fixture() {
    static Fixture f;
    return f;
}

void report(benchmark::State &state, double seconds, double peak) {
    Fixture &f = fixture();
    state.counters["text_MB"] = f.textMB;
    state.counters["text_MB_per_s"] = f.textMB * static_cast<double>(state.iterations()) / seconds;
    state.counters["peak_MB"] = peak;
    state.counters["limit_MB"] = 2 * f.textMB + 64;
}

void BM_SaveWorksheet(benchmark::State &state) {
    Fixture &f = fixture();
    VyrWindow *w = f.filled();
    resetPeak();
    double seconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        if (!saveTable(w, f.path.c_str())) state.SkipWithError("save failed");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double peak = peakMB();
    vyrWinDelete(w);
    report(state, seconds, peak);
}
BENCHMARK(BM_SaveWorksheet)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_OpenWorksheet(benchmark::State &state) {
    Fixture &f = fixture();
    if (!std::filesystem::exists(f.path)) {
        VyrWindow *w = f.filled();
        saveTable(w, f.path.c_str());
        vyrWinDelete(w);
    }
    resetPeak();
    double seconds = 0;
    for (auto _ : state) {
        // As ZM_OPENTAB and the Open command open it: a window, the file read
        // into it and its font applied.
        auto start = std::chrono::steady_clock::now();
        VyrWindow *w = openTableDocument(f.path.c_str(), 0);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        if (!w) state.SkipWithError("open failed");
        else vyrWinDelete(w);
        state.ResumeTiming();
    }
    report(state, seconds, peakMB());
}
BENCHMARK(BM_OpenWorksheet)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
