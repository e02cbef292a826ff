// bench-libs: app_chart
// The chart thread's time split: recording primitives through the scene
// writers, the scene pass (fit and rotation), object creation (projection,
// shading and the drawing's objects through the creation calls) and grouping
// (the group objects and the resolution of their temporary ids), for n
// series points over 10 series and for n 3D quads, into a drawing document.
// Each step is reported for growing n; the steps are linear when the time
// per n stays flat across a row.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "app/chart/chartdef.h"
#include "app/chart/chartdrawing.h"
#include "app/plot/chartscene.h"
#include "app/plot/plothelp.h"
#include "app/plot/scenedraw.h"
#include "app/plot/scenepass.h"
#include "app/plot/scenewrite.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/graphic.h"
#include "app/drawing/groups.h"
#include "app/drawing/objlist.h"
#include "layer/core/vyrwin.h"

namespace {

// A drawing document on a window record of its own, as the chart's drawing.
struct Drawing {
    DrawingDoc doc{};
    VyrWindow window{};
    Drawing() {
        initGraphicClasses();
        initGraphicDefaults();
        doc.objects = objListCreate();
        doc.zoom = 1.0;
        doc.page = VyrRect{-8910, -6300, 17820, 12600};
        window.clientRecord = &doc;
        loadPageDefaults(&doc);
    }
    ~Drawing() { objListDestroy(doc.objects); }
    Drawing(const Drawing &) = delete;
    Drawing &operator=(const Drawing &) = delete;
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
    int64_t objects = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto drawing = std::make_unique<Drawing>();
        DrawingDocTarget target(&drawing->window);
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
        if (step == kObjects) state.ResumeTiming();
        drawSceneObjects(&chart, target);
        if (step == kObjects) state.PauseTiming();
        if (step == kGroups) state.ResumeTiming();
        createPickGroups(target);
        finishGroups(&drawing->doc);
        if (step == kGroups) state.PauseTiming();
        objects = objListCount(drawing->doc.objects, 0);
        sceneFree();
        drawing.reset();
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(objects);
    state.counters["coordOverflow"] = chartCoordOverflow;
    state.counters["ns_per_n"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                                              benchmark::Counter::kInvert);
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
