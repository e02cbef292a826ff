// bench-libs: bench_support
// Drawing objects in bulk, as a chart or an imported picture makes them: N
// mixed objects created through the creation calls, half of them deleted
// and the list compacted, then the rest put into 1000 groups, both as a
// batch of temporary ids resolved at its end and by the group command run
// once per group. Each step should grow linearly: the table at the end
// gives each step's time for 10^4, 10^5 and 10^6 objects and the ratio
// between neighbouring sizes (about 10 when linear). The group command
// walks the whole list once per group by its nature, so its 1000 walks over
// a million records are bound by memory rather than by the algorithm.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/drawing/selection.h"
#include "app/drawing/groups.h"
#include "app/drawing/objcreate.h"
#include "bench/support/session.h"
#include "layer/core/vyrwin.h"
#include "layer/graphics/vyrvgc.h"

namespace {

constexpr int kGroups = 1000;
constexpr const char *kTitle = "Objects";

// One of seven kinds of object, spread over the page.
void createMixed(VyrWindow *w, int64_t n) {
    static const VyrPoint poly[4] = {{0, 0}, {300, 100}, {200, 400}, {-100, 200}};
    uint8_t flags[4] = {kVyrPathBezier, 0, 0, 0};
    for (int64_t i = 0; i < n; ++i) {
        const auto x = static_cast<int16_t>((i * 37) % 16000 - 8000), y = static_cast<int16_t>((i * 91) % 11000 - 5500);
        VyrBox box{x, y, static_cast<int16_t>(x + 400), static_cast<int16_t>(y + 250)};
        switch (i % 7) {
        case 0: createRectObject(w, &box); break;
        case 1: createArcObject(w, x, y, 300, 200, static_cast<int16_t>(i % 3600), 900); break;
        case 2:
            createLineObjectTo(w, x, y, kLineOpMoveTo);
            createLineObjectTo(w, static_cast<int16_t>(x + 500), static_cast<int16_t>(y + 80), kLineOpLineTo);
            break;
        case 3: {
            VyrPoint p[4];
            for (int k = 0; k < 4; ++k) p[k] = VyrPoint{static_cast<int16_t>(x + poly[k].x), static_cast<int16_t>(y + poly[k].y)};
            createPolylineObject(w, p, 8);
            break;
        }
        case 4: {
            VyrPoint p[4];
            for (int k = 0; k < 4; ++k) p[k] = VyrPoint{static_cast<int16_t>(x + poly[k].x), static_cast<int16_t>(y + poly[k].y)};
            flags[0] = kVyrPathBezier;
            createCurveObject(w, p, flags, 8);
            break;
        }
        case 5: createMarkerObject(w, x, y, 1); break;
        default: createTextObject(w, x, y, "x_1 = 2.5"); break;
        }
    }
}

// Each timed step starts with cold caches, as after other work, so that a
// small drawing is not favoured by fitting in them.
void evictCaches() {
    static std::vector<uint8_t> other(64 << 20);
    for (size_t i = 0; i < other.size(); i += 64) other[i] = static_cast<uint8_t>(other[i] + 1);
    benchmark::DoNotOptimize(other.data());
}

// Every second object is deleted as the Delete command does it, and the
// list compacted.
void deleteHalf(DrawingDoc &doc) {
    const int32_t n = objListCount(doc.objects, 0);
    for (int32_t i = 1; i <= n; i += 2) deleteObject(&doc, static_cast<GraphicObject *>(objListGet(doc.objects, i)));
    objListCount(doc.objects, 1);
}

void BM_Create(benchmark::State &state) {
    for (auto _ : state) {
        state.PauseTiming();
        {
            benchsupport::BareDrawing d(kTitle);
            evictCaches();
            state.ResumeTiming();
            createMixed(d.window(), state.range(0));
            finishGroupEdit(&d.doc);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_DeleteHalfAndCompact(benchmark::State &state) {
    for (auto _ : state) {
        state.PauseTiming();
        {
            benchsupport::BareDrawing d(kTitle);
            createMixed(d.window(), state.range(0));
            evictCaches();
            state.ResumeTiming();
            deleteHalf(d.doc);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The chart's and the paste's way: groups made first with temporary ids,
// members made into them, and all resolved when the batch ends.
void BM_GroupBatch(benchmark::State &state) {
    const int64_t n = state.range(0) / 2;
    for (auto _ : state) {
        state.PauseTiming();
        {
            benchsupport::BareDrawing d(kTitle);
            VyrWindow *w = d.window();
            evictCaches();
            state.ResumeTiming();
            for (int g = 1; g <= kGroups; ++g) createGroupObject(w, 0, 0, static_cast<int16_t>(-g));
            for (int g = 1; g <= kGroups; ++g) {
                d.doc.currentGroupId = static_cast<int16_t>(-g);
                createMixed(w, n / kGroups);
            }
            finishGroupEdit(&d.doc);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// The group command, once for each of 1000 slices of the objects left
// after deleting half.
void BM_GroupCommand(benchmark::State &state) {
    for (auto _ : state) {
        state.PauseTiming();
        {
            benchsupport::BareDrawing d(kTitle);
            createMixed(d.window(), state.range(0));
            deleteHalf(d.doc);
            const int32_t n = objListCount(d.doc.objects, 1), slice = n / kGroups;
            evictCaches();
            state.ResumeTiming();
            for (int g = 0; g < kGroups; ++g) {
                for (int32_t i = g * slice + 1; i <= (g + 1) * slice; ++i)
                    static_cast<GraphicObject *>(objListGet(d.doc.objects, i))->flags = kObjSelected;
                groupSelection(&d.doc);
                static_cast<GraphicObject *>(objListGet(d.doc.objects, objListCount(d.doc.objects, 0)))->flags = 0;
            }
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The machine may be shared: the table takes the median of five runs.
BENCHMARK(BM_Create)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_DeleteHalfAndCompact)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5);
BENCHMARK(BM_GroupBatch)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_GroupCommand)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond);

// Keeps each run's time so the growth table can be printed afterwards.
class GrowthReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (r.run_type == Run::RT_Aggregate && !median) continue;
            const std::string name = r.run_name.str();
            const size_t slash = name.find('/');
            if (slash == std::string::npos) continue;
            auto &slot = times[name.substr(0, slash)];
            const long n = std::stol(name.substr(slash + 1));
            if (median || !slot.count(n)) slot[n] = r.GetAdjustedRealTime();
        }
    }
    void table() const {
        std::printf("\n%-26s %12s %12s %12s %10s %10s\n", "step (ms)", "10^4", "10^5", "10^6", "10^5/10^4", "10^6/10^5");
        for (const auto &[step, t] : times) {
            auto at = [&t](long n) { auto it = t.find(n); return it == t.end() ? 0.0 : it->second; };
            const double a = at(10000), b = at(100000), c = at(1000000);
            std::printf("%-26s %12.2f %12.2f %12.2f %10.1f %10.1f\n", step.c_str(), a, b, c, a > 0 ? b / a : 0,
                        b > 0 ? c / b : 0);
        }
    }
    std::map<std::string, std::map<long, double>> times;
};

}  // namespace

int main(int argc, char **argv) {
    benchsupport::bareWindow(kTitle);  // made before the first timing
    GrowthReporter reporter;
    benchsupport::runBenchmarks(argc, argv, &reporter);
    reporter.table();
    return 0;
}
