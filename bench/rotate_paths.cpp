// bench-libs: bench_support
// Turning a drawing's curves by the Rotate by step command, in a drawing
// window on the window system (the whole page in view): N Bezier paths of 100
// points each, all selected, turned by a step of 30 degrees about the
// selection's middle (every point mapped, bounds recomputed), then the
// window repainted, as the turn of every object on the page asks; and N
// arcs converted to paths by Convert to paths, then turned and repainted
// likewise. turn_ms and paint_ms are the medians of the two steps; each
// should grow linearly in the points: ns_per_point about equal for 10^5 and
// 10^6 points.
//
// The peer, in the same run: numpy turning as many points by the same angle
// to whole units (numpy_ms, its best of 5; 0 when no python with numpy is
// found). numpy_over_ours is numpy's time over our turn alone, the work the
// two share; above 1 means ours is faster.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/drawing/drawdoc.h"
#include "app/drawing/drawview.h"
#include "app/drawing/graphic.h"
#include "app/drawing/objcreate.h"
#include "app/drawing/objlist.h"
#include "app/drawing/rotatemode.h"
#include "app/drawing/selection.h"
#include "app/drawing/transform.h"
#include "bench/support/session.h"
#include "layer/graphics/vyrscreen.h"
#include "layer/core/vyrwin.h"
#include "platform/pf_window.h"

namespace {

constexpr int kPointsPerCurve = 100;
constexpr int16_t kStep = 300;  // tenths of a degree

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

int64_t pointsOf(DrawingDoc *doc) {
    int64_t points = 0;
    for (int32_t i = 1, n = objListCount(doc->objects, 0); i <= n; ++i)
        points += static_cast<GraphicObject *>(objListGet(doc->objects, i))->value1 / 2;
    return points;
}

// A drawing window on the window system showing its whole page, as a
// person looks at it (a window of a run with no one to look is not painted),
// its objects made and all selected, the rotation step set.
struct SelectedDrawing {
    benchsupport::BareDrawing drawing{"Rotate"};
    SelectedDrawing(int64_t n, bool arcs) {
        VyrWindow *w = drawing.window();
        pfClientResize(w->clientWindow, 1200, 900);
        setViewZoom(w, kZoomWholePage, 0);
        benchsupport::processEvents(3);
        if (arcs)
            makeArcs(w, n);
        else
            makeCurves(w, n);
        selectAll(&drawing.doc);
        drawing.doc.rotateStep = kStep;
    }
};

// numpy's best time for turning as many points by the step to whole units.
double numpyMilliseconds(int64_t points) {
    return benchsupport::pythonNumber(
        benchsupport::pythonWith("numpy"),
        "import time, numpy as np\n"
        "n = " + std::to_string(points) + "\n"
        "i = np.arange(n)\n"
        "p = np.stack([(i % 12000) - 6000, (i % 8000) - 4000]).astype(np.int16)\n"
        "a = np.radians(" + std::to_string(kStep / 10.0) + ")\n"
        "m = np.array([[np.cos(a), -np.sin(a)], [np.sin(a), np.cos(a)]])\n"
        "c = np.array([[0.0], [0.0]])\n"
        "best = 1e9\n"
        "for _ in range(5):\n"
        "    t = time.perf_counter()\n"
        "    q = np.rint(m @ (p - c) + c).astype(np.int16)\n"
        "    best = min(best, time.perf_counter() - t)\n"
        "print(best * 1000)\n");
}

void turnAndRepaint(benchmark::State &state, bool arcs) {
    const int64_t n = state.range(0);
    std::vector<double> turn, paint;
    int64_t points = 0;
    for (auto _ : state) {
        SelectedDrawing d(n, arcs);
        DrawingDoc *doc = &d.drawing.doc;
        if (objListCount(doc->objects, 0) != n) {
            state.SkipWithError("the drawing's objects were not made");
            break;
        }
        if (vyrVgcUnseen(doc->screenVgc)) {
            state.SkipWithError("the window is not painted in this run: there is no repaint to time");
            break;
        }
        const auto from = std::chrono::steady_clock::now();
        if (arcs) convertSelectionToPaths(doc);
        rotateByStep(doc);
        const auto turned = std::chrono::steady_clock::now();
        benchsupport::paintWhole(d.drawing.window());
        const auto painted = std::chrono::steady_clock::now();
        turn.push_back(std::chrono::duration<double>(turned - from).count() * 1e3);
        paint.push_back(std::chrono::duration<double>(painted - turned).count() * 1e3);
        points = pointsOf(doc);
    }
    if (turn.empty()) return;
    const double turnMs = benchsupport::median(turn), paintMs = benchsupport::median(paint);
    const double numpy = numpyMilliseconds(points);
    state.counters["points"] = static_cast<double>(points);
    state.counters["turn_ms"] = turnMs;
    state.counters["paint_ms"] = paintMs;
    state.counters["ns_per_point"] = points > 0 ? (turnMs + paintMs) * 1e6 / static_cast<double>(points) : 0.0;
    state.counters["numpy_ms"] = numpy;
    state.counters["numpy_over_ours"] = turnMs > 0.0 ? numpy / turnMs : 0.0;
}

void BM_RotateCurves(benchmark::State &state) { turnAndRepaint(state, false); }
void BM_ConvertArcsAndRotate(benchmark::State &state) { turnAndRepaint(state, true); }

}  // namespace

BENCHMARK(BM_RotateCurves)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ConvertArcsAndRotate)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char **argv) { return benchsupport::runBenchmarks(argc, argv); }
