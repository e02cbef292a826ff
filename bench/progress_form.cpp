// bench-libs: layer
// A long job calling its progress form 10^6 times with the percentage and
// the text unchanged, beside the same loop without a form (a null record,
// as a job too short for a form runs). form_over_none near 1: the form
// costs nothing measurable while nothing on it changes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "layer/core/vyrapp.h"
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

// The job's loop: a little work per step, and the form told of it.
double loop(VyrProgress *p) {
    volatile double sum = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kCalls; ++i) {
        sum = sum + i * 0.5;
        if (!vyrProgressSet(p, 50, "Saving")) break;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void BM_UnchangedProgressBesideNoForm(benchmark::State &state) {
    static Session session;
    VyrProgress *p = vyrProgressOpen(nullptr, "Saving", 0);
    if (!p) {
        state.SkipWithError("no progress form");
        return;
    }
    vyrProgressSet(p, 50, "Saving");
    std::vector<double> form, none;
    for (auto _ : state) {
        // Five runs of each, in turn.
        for (int run = 0; run < 5; ++run) {
            form.push_back(loop(p));
            none.push_back(loop(nullptr));
        }
    }
    vyrProgressClose(p);
    state.counters["form_ms"] = median(form) * 1e3;
    state.counters["none_ms"] = median(none) * 1e3;
    state.counters["form_over_none"] = median(form) / median(none);
    state.counters["ns_per_call"] = (median(form) - median(none)) * 1e9 / kCalls;
}

}  // namespace

BENCHMARK(BM_UnchangedProgressBesideNoForm)->Unit(benchmark::kMillisecond)->Iterations(1);
