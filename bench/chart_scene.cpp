// bench-libs: app_chart
// The chart thread's time split: recording primitives through the scene
// writers, the scene pass (fit, rotation, projection, shading), object
// creation and grouping, for n series points over 10 series and for n 3D
// quads. Each step is reported for growing n, with its fitted complexity.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "app/chart/chartdef.h"
#include "app/chart/chartscene.h"
#include "app/chart/plothelp.h"
#include "app/chart/scenedraw.h"
#include "app/chart/scenepass.h"
#include "app/chart/scenewrite.h"

namespace {

class CountingTarget : public ChartDrawingTarget {
public:
    int64_t points = 0, groups = 0;
    void createLine(ChartPagePoint, ChartPagePoint) override { points += 2; }
    void createRect(ChartPagePoint, ChartPagePoint) override { points += 2; }
    void createPolyline(const ChartPagePoint *, int32_t n) override { points += n; }
    void createCurve(const ChartPagePoint *, const uint8_t *, int32_t n) override { points += n; }
    void createText(ChartPagePoint, const std::string &) override { ++points; }
    void createMarker(ChartPagePoint) override { ++points; }
    void createArc(ChartPagePoint, int16_t, int16_t, int16_t, int16_t) override { ++points; }
    void createGroup(int32_t, int32_t, int32_t) override { ++groups; }
};

ChartDef makeChart(int16_t angle) {
    ChartDef c;
    initChartDef(&c);
    initSeriesStyles(&c);
    c.viewAngles[0] = angle;
    c.viewAngles[1] = angle;
    return c;
}

void recordSeries(int64_t pointsPerSeries) {
    sceneSetPen(2, 1);
    sceneSetFilled(0);
    sceneSetFillMode(1);  // outlines take the pen width
    for (int s = 0; s < 10; ++s) {
        sceneSetPickId(22 + s, 0);
        addPickEntry(22 + s, 0, s, 0);
        scenePolylinePoint(0, 0, 0, 0);
        for (int64_t i = 0; i < pointsPerSeries; ++i)
            scenePolylinePointD(static_cast<double>(i) * 50.0 / static_cast<double>(pointsPerSeries),
                                static_cast<double>((i * 7 + s) % 40), 0, 1);
        scenePolylinePoint(0, 0, 0, 2);
    }
    sceneView.lighting = 0;
}

void recordQuads(int64_t n) {
    sceneSetFillPattern(200);
    sceneSetPolygonMode(1);
    for (int64_t i = 0; i < n; ++i) {
        if (i % 1000 == 0) {
            sceneSetPickId(static_cast<int32_t>(22 + i / 1000 % 9000), 1);
            addPickEntry(static_cast<int32_t>(22 + i / 1000 % 9000), 1, 0, 0);
        }
        const auto x = static_cast<int16_t>(i % 300 * 60 - 9000), z = static_cast<int16_t>(i / 300 % 300 * 30 - 4500);
        const auto y = static_cast<int16_t>((i * 37) % 3000);
        sceneAddQuad(x, y, z, static_cast<int16_t>(x + 60), y, z, static_cast<int16_t>(x + 60), y,
                     static_cast<int16_t>(z + 30), x, y, static_cast<int16_t>(z + 30));
    }
}

enum Step { kRecord, kPass, kObjects, kGroups };

// One drawing per iteration; only the named step is timed.
template <bool Quads>
void chartStep(benchmark::State &state) {
    const int64_t n = state.range(0);
    const Step step = static_cast<Step>(state.range(1));
    CountingTarget target;
    for (auto _ : state) {
        state.PauseTiming();
        ChartDef chart = makeChart(Quads ? 30 : 0);
        chartOutOfMemory = chartCoordOverflow = 0;
        sceneReset();
        enableSceneRecording();
        setupSceneView(&chart);
        if (step == kRecord) state.ResumeTiming();
        if (Quads) recordQuads(n);
        else recordSeries(n / 10);
        if (step == kRecord) state.PauseTiming();
        if (!Quads) sceneView.lighting = 0;
        if (step == kPass) state.ResumeTiming();
        fitScene(&chart);
        rotateScene(&chart, 1, chartScene.count());
        if (step == kPass) state.PauseTiming();
        if (step == kObjects) {
            // Projection, shading and the objects of every primitive.
            state.ResumeTiming();
            drawScene(&chart, target);
            state.PauseTiming();
        } else {
            if (step == kGroups) {
                state.ResumeTiming();
                createPickGroups(target);
                state.PauseTiming();
            }
        }
        sceneFree();
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
    state.counters["coordOverflow"] = chartCoordOverflow;
}

void seriesArgs(benchmark::internal::Benchmark *b) {
    for (int step = 0; step < 4; ++step)
        for (int64_t n : {40000, 80000, 160000, 320000}) b->Args({n, step});
}
void quadArgs(benchmark::internal::Benchmark *b) {
    for (int step = 0; step < 4; ++step)
        for (int64_t n : {12500, 25000, 50000, 100000}) b->Args({n, step});
}

BENCHMARK_TEMPLATE(chartStep, false)->Apply(seriesArgs)->ArgNames({"points", "step"})->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(chartStep, true)->Apply(quadArgs)->ArgNames({"quads", "step"})->Unit(benchmark::kMillisecond);

}  // namespace
