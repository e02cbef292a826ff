// bench-libs: bench_support
// Turning a drawing's curves as the Rotate command does: N Bezier paths of
// 100 points each, all selected, turned by 30 degrees about the selection's
// middle (every point mapped, bounds recomputed, the area repainted), and
// N arcs converted to paths by Convert to paths and turned likewise. Each
// step should grow linearly in the points: the counters give the time per
// point, about equal for 10^5 and 10^6 points. The floor beside it is a
// numpy affine transform of the same 10^6 points to whole units, timed in
// the same run (numpy_ms; 0 when python3 with numpy is missing).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/drawing/drawdoc.h"
#include "app/drawing/graphic.h"
#include "app/drawing/objcreate.h"
#include "app/drawing/rotatemode.h"
#include "app/drawing/selection.h"
#include "app/drawing/transform.h"
#include "bench/support/session.h"
#include "layer/core/vyrwin.h"
#include "layer/graphics/vyrvgc.h"

namespace {

constexpr int kPointsPerCurve = 100;

void makeCurves(VyrWindow *w, int64_t n) {
    std::vector<VyrPoint> p(kPointsPerCurve);
    std::vector<uint8_t> f(kPointsPerCurve);
    for (int64_t i = 0; i < n; ++i) {
        const auto x = static_cast<int16_t>((i * 37) % 12000 - 6000), y = static_cast<int16_t>((i * 91) % 8000 - 4000);
        for (int k = 0; k < kPointsPerCurve; ++k) {
            p[k] = {static_cast<int16_t>(x + 10 * k), static_cast<int16_t>(y + (k % 7) * 30)};
            f[k] = k % 3 == 0 && k + 3 < kPointsPerCurve ? kVyrPathBezier : 0;
        }
        createCurveObject(w, p.data(), f.data(), 2 * kPointsPerCurve);
    }
}

void makeArcs(VyrWindow *w, int64_t n) {
    for (int64_t i = 0; i < n; ++i) {
        const auto x = static_cast<int16_t>((i * 37) % 12000 - 6000), y = static_cast<int16_t>((i * 91) % 8000 - 4000);
        createArcObject(w, x, y, 400, 250, static_cast<int16_t>(i % 3600), 3000);
    }
}

int64_t pointsOf(DrawingDoc &doc) {
    int64_t points = 0;
    for (int32_t i = 1, n = objListCount(doc.objects, 0); i <= n; ++i)
        points += static_cast<GraphicObject *>(objListGet(doc.objects, i))->value1 / 2;
    return points;
}

void rotateAll(DrawingDoc &doc) {
    int16_t cx = 0, cy = 0;
    rotationPivot(&doc, &cx, &cy);
    rotateSelection(&doc, 300, cx, cy);
}

void BM_RotateCurves(benchmark::State &state) {
    int64_t points = 0;
    for (auto _ : state) {
        state.PauseTiming();
        benchsupport::BareDrawing d("Rotate");
        makeCurves(d.window(), state.range(0));
        selectAll(&d.doc);
        points = pointsOf(d.doc);
        state.ResumeTiming();
        rotateAll(d.doc);
        benchmark::ClobberMemory();
    }
    state.counters["points"] = static_cast<double>(points);
    state.counters["ns_per_point"] =
        benchmark::Counter(static_cast<double>(points), benchmark::Counter::kIsIterationInvariantRate |
                                                            benchmark::Counter::kInvert);
}

void BM_ConvertArcsAndRotate(benchmark::State &state) {
    int64_t points = 0;
    for (auto _ : state) {
        state.PauseTiming();
        benchsupport::BareDrawing d("Rotate");
        makeArcs(d.window(), state.range(0));
        selectAll(&d.doc);
        state.ResumeTiming();
        convertSelectionToPaths(&d.doc);
        rotateAll(d.doc);
        state.PauseTiming();
        points = pointsOf(d.doc);
        state.ResumeTiming();
    }
    state.counters["points"] = static_cast<double>(points);
    state.counters["ns_per_point"] =
        benchmark::Counter(static_cast<double>(points), benchmark::Counter::kIsIterationInvariantRate |
                                                            benchmark::Counter::kInvert);
}

// numpy's best time for turning 10^6 points by 30 degrees to whole units.
double numpyMilliseconds() {
    const std::string python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    if (std::system((python + " -c 'import numpy' >/dev/null 2>&1").c_str()) != 0) return 0.0;
    const std::string script =
        "import time, numpy as np\n"
        "n = 1000000\n"
        "i = np.arange(n)\n"
        "p = np.stack([(i % 12000) - 6000, (i % 8000) - 4000]).astype(np.int16)\n"
        "a = np.radians(30.0); m = np.array([[np.cos(a), np.sin(a)], [-np.sin(a), np.cos(a)]])\n"
        "c = np.array([[0.0], [0.0]])\n"
        "best = 1e9\n"
        "for _ in range(5):\n"
        "    t = time.perf_counter()\n"
        "    q = np.rint(m @ (p - c) + c).astype(np.int16)\n"
        "    best = min(best, time.perf_counter() - t)\n"
        "print(best * 1000)\n";
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "zelk_bench_rotate.py";
    if (FILE *f = std::fopen(file.c_str(), "w")) {
        std::fputs(script.c_str(), f);
        std::fclose(f);
    } else {
        return 0.0;
    }
    FILE *p = popen((python + " " + file.string()).c_str(), "r");
    if (!p) return 0.0;
    double ms = 0.0;
    if (std::fscanf(p, "%lf", &ms) != 1) ms = 0.0;
    pclose(p);
    std::filesystem::remove(file);
    return ms;
}

void BM_NumpyFloor(benchmark::State &state) {
    double ms = 0.0;
    for (auto _ : state) ms = numpyMilliseconds();
    state.counters["numpy_ms"] = ms;
    state.counters["numpy_ns_per_point"] = ms * 1e6 / 1e6;
}

}  // namespace

BENCHMARK(BM_RotateCurves)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ConvertArcsAndRotate)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_NumpyFloor)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) { return benchsupport::runBenchmarks(argc, argv); }
