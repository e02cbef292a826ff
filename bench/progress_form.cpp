// bench-libs: layer
// A long job calling its progress form 10^6 times with the percentage and
// the text unchanged, beside the same loop without a form (a null record,
// as a job too short for a form runs). form_over_none near 1: the form
// costs nothing measurable while nothing on it changes. The text is one the
// compiler sees, as most jobs pass; then one from the resource library, as
// the import and export pass theirs; then a file followed by its form.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "layer/core/vyralert.h"
#include "layer/core/vyrapp.h"
#include "layer/core/vyrfile.h"
#include "layer/core/vyrprogress.h"
#include "layer/core/vyrrsrc.h"

namespace {

constexpr int kCalls = 1000000;

void endSession() {
    vyrRsrcClose();
    vyrAppExit();
}

struct Session {
    Session() {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // No one answers a benchmark: a missing resource library is said on
        // stderr instead of waiting in a box no one sees.
        setenv("ZELK_MESSAGES", "stderr", 0);
        vyrAppInit("Zelk");
        const std::filesystem::path bin = std::filesystem::canonical("/proc/self/exe").parent_path() / ".." / "bin";
        vyrRsrcOpen((bin / "ZELK.LIB").string().c_str());
        std::atexit(endSession);
    }
};

// One session for every benchmark of the run.
void startSession() { static Session session; }

// The job's loop: a little work per step, and the form told of it.
template <typename Step>
double loop(Step step) {
    volatile double sum = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kCalls; ++i) {
        sum = sum + i * 0.5;
        if (!step()) break;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Five runs of each loop, in turn.
template <typename FormStep, typename NoneStep>
void compare(benchmark::State &state, FormStep formStep, NoneStep noneStep) {
    std::vector<double> form, none;
    for (auto _ : state) {
        for (int run = 0; run < 5; ++run) {
            form.push_back(loop(formStep));
            none.push_back(loop(noneStep));
        }
    }
    state.counters["form_ms"] = median(form) * 1e3;
    state.counters["none_ms"] = median(none) * 1e3;
    state.counters["form_over_none"] = median(form) / median(none);
    state.counters["ns_per_call"] = (median(form) - median(none)) * 1e9 / kCalls;
}

// A form showing 50 % and the text, as a long job leaves it; null (the
// benchmark skipped) when none opens.
VyrProgress *formAtHalf(benchmark::State &state, const char *text) {
    startSession();
    VyrProgress *p = vyrProgressOpen(nullptr, "Saving", 0);
    if (!p) {
        state.SkipWithError("no progress form");
        return nullptr;
    }
    vyrProgressSet(p, 50, text);
    return p;
}

void BM_UnchangedProgressBesideNoForm(benchmark::State &state) {
    VyrProgress *p = formAtHalf(state, "Saving");
    if (!p) return;
    compare(
        state, [p] { return vyrProgressSet(p, 50, "Saving"); },
        [] { return vyrProgressSet(nullptr, 50, "Saving"); });
    vyrProgressClose(p);
}

void BM_UnchangedProgressLibraryText(benchmark::State &state) {
    startSession();
    const char *text = vyrGetString(kAlertProgressFileText);
    VyrProgress *p = formAtHalf(state, text);
    if (!p) return;
    compare(
        state, [p, text] { return vyrProgressSet(p, 50, text); },
        [text] { return vyrProgressSet(nullptr, 50, text); });
    vyrProgressClose(p);
}

void BM_UnchangedProgressOfAFile(benchmark::State &state) {
    startSession();
    // A name of the run's own: a fixed one in the shared temporary folder could be another's file.
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("zelk-bench-progress-" + std::to_string(std::random_device{}()) + ".bin");
    VyrFile file{};
    const std::vector<char> bytes(100000, 'z');
    if (!vyrFileCreate(&file, path.string().c_str()) ||
        !vyrFileWrite(&file, bytes.data(), static_cast<int32_t>(bytes.size())) || !vyrFileClose(&file) ||
        !vyrFileOpen(&file, path.string().c_str(), 'r') || !vyrFileSeek(&file, 0, 50000)) {
        state.SkipWithError("no scratch file");
        vyrFileClose(&file);
        std::filesystem::remove(path);
        return;
    }
    VyrProgress *p = vyrProgressOpenFile(nullptr, &file, path.string().c_str(), 0);
    if (!p) {
        state.SkipWithError("no progress form");
    } else {
        compare(
            state, [p] { return vyrProgressFile(p); }, [] { return vyrProgressFile(nullptr); });
    }
    vyrProgressClose(p);
    vyrFileClose(&file);
    std::filesystem::remove(path);
}

}  // namespace

BENCHMARK(BM_UnchangedProgressBesideNoForm)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_UnchangedProgressLibraryText)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_UnchangedProgressOfAFile)->Unit(benchmark::kMillisecond)->Iterations(1);
