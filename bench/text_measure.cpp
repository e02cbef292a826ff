// bench-libs: layer_graphics
// Text measuring on the reference context: first use measures each
// character through the system, later uses read the shared cache.
#include <benchmark/benchmark.h>

#include "layer/graphics/vyrfont.h"
#include "layer/graphics/vyrtext.h"
#include "layer/graphics/vyrvgc.h"
#include "platform/pf_system.h"

namespace {

// Times the summed widths of eight short labels on one shared context, either with the font cache
// emptied before each pass or with it already filled. Both benchmarks use the same font and size,
// so the gap between their times comes from the cache. The GUI is stopped once the benchmarks have
// run.
const char *const kLabels[] = {"Temperature (K)", "10^3 counts", "H_2O / \x01\x02", "Pressure 1.25 MPa",
                               "Sample #17", "Quartz, fused", "Mean \xB1 2 SD", "Wavelength [nm]"};

VyrVgc *reference() {
    // Set up on the first call only; later calls get the same context.
    static VyrVgc *ref = [] {
        pfGuiStart("Zelk");
        vyrDevInit();
        VyrVgc *v = vyrVgcOpen(kVyrDevScreen, kVyrOpenScaleFromResolution | kVyrOpenReference, nullptr, 0);
        v->text.font = vyrFontFind(0, 3, "*");
        v->text.size = 11;
        return v;
    }();
    return ref;
}

int16_t widthOfAll(VyrVgc *v) {
    int32_t sum = 0;
    for (const char *label : kLabels) {
        int16_t w = 0;
        vyrVgcTextWidth(v, label, &w, nullptr, nullptr);
        sum += w;
    }
    return static_cast<int16_t>(sum);
}

void BM_TextWidthFirstUse(benchmark::State &state) {
    VyrVgc *v = reference();
    for (auto _ : state) {
        // Emptying the cache stays outside the timed part.
        state.PauseTiming();
        vyrFontCacheForget();
        state.ResumeTiming();
        benchmark::DoNotOptimize(widthOfAll(v));
    }
    // Counts labels, eight an iteration, so the rate is labels a second.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(std::size(kLabels)));
}
BENCHMARK(BM_TextWidthFirstUse);

void BM_TextWidthCached(benchmark::State &state) {
    VyrVgc *v = reference();
    // One untimed pass fills the cache, whichever benchmark ran before.
    widthOfAll(v);
    for (auto _ : state) benchmark::DoNotOptimize(widthOfAll(v));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(std::size(kLabels)));
}
BENCHMARK(BM_TextWidthCached);

}  // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    pfGuiStop();
    return 0;
}
