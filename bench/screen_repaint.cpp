// bench-libs: layer_graphics
// A full repaint of a window through the screen device: 5000 mixed
// primitives (thin, wide and dashed lines, areas, boxes, curved paths,
// sectors, markers and labels) in world units at the resolution's scale.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "layer/core/vyrapp.h"
#include "layer/core/vyrwin.h"
#include "layer/graphics/vyrfont.h"
#include "layer/graphics/vyrtext.h"
#include "layer/graphics/vyrvgc.h"

namespace {

// The white page bar counts as one of these, so the loop in repaint draws the other 4999.
constexpr int kPrimitives = 5000;

struct Scene {
    VyrWindow *window = nullptr;
    VyrVgc *vgc = nullptr;
};

// Built by the lambda at the first call and kept for the whole run, so all iterations paint into
// one window. The order matters: application and devices first, then the window, then the context
// opened on it. Nothing here releases them; main does.
Scene &scene() {
    static Scene s = [] {
        Scene made;
        vyrAppInit("Zelk");
        vyrDevInit();
        made.window = vyrWinCreate(nullptr, kWinSizeable, 1, 0, "Repaint", nullptr);
        VyrRect client{20, 20, 800, 600};
        vyrWinOpen(made.window, &client);
        made.vgc = vyrVgcOpen(kVyrDevScreen, kVyrOpenScaleFromResolution, made.window, 0);
        return made;
    }();
    return s;
}

// A simple deterministic sequence, so that every repaint draws the same picture.
struct Sequence {
    uint32_t state = 12345;
    // Gives 0 to limit - 1; limit must be positive. The state wraps modulo 2^32, and its low 8
    // bits are dropped because they repeat after short periods. From the seed 12345 the state
    // becomes 3554416254, shifted 13884438, so the first x in repaint, with limit 14400, is 2838.
    int16_t next(int16_t limit) {
        state = state * 1103515245u + 12345u;
        return static_cast<int16_t>((state >> 8) % static_cast<uint32_t>(limit));
    }
};

// The page: 800 x 600 pels at 80 dots per inch are about 15240 x 11430 world units.
constexpr int16_t kW = 15000, kH = 11000;

// The sequence is local and starts again from its seed at each call, so each timed iteration does
// equal work.
void repaint(VyrVgc *v) {
    Sequence r;
    v->fill = vyrFillWhite;
    VyrBox page{0, 0, kW, kH};
    vyrVgcBar(v, &page);
    int drawn = 1;
    // Captured by reference, so colours and positions advance one sequence. Braced initialisers
    // are evaluated left to right, which fixes which number becomes which component.
    auto colour = [&r] {
        return VyrRgb4{static_cast<uint8_t>(r.next(256)), static_cast<uint8_t>(r.next(256)),
                       static_cast<uint8_t>(r.next(256)), 0};
    };
    while (drawn < kPrimitives) {
        // A cycle of 20: six thin polylines, three polygons, three bars, two wide lines, one each
        // of dashed line, curved area, sector and marker, then two labels. Changing a bound below
        // changes the mix, and figures from before and after no longer compare.
        const int kind = drawn % 20;
        // The 600 units held back keep the polylines on the page: x is at most 14399, and an
        // offset of at most 599 gives 14998, below kW.
        const int16_t x = r.next(kW - 600), y = r.next(kH - 600);
        VyrPoint p[8];
        if (kind < 6) {  // thin polylines
            // The context keeps its attributes between primitives, so the whole line is reset
            // first; otherwise a width or dash set further down would carry over to the next
            // cycle.
            v->line = vyrLineSolid;
            v->line.rgb = colour();
            for (int i = 0; i < 5; ++i) p[i] = VyrPoint{static_cast<int16_t>(x + r.next(600)), static_cast<int16_t>(y + r.next(600))};
            vyrVgcPolyline(v, 5, p);
        } else if (kind < 9) {  // filled areas
            v->fill = vyrFillDefault;
            v->fill.rgb = colour();
            for (int i = 0; i < 4; ++i) p[i] = VyrPoint{static_cast<int16_t>(x + r.next(500)), static_cast<int16_t>(y + r.next(500))};
            vyrVgcPolygon(v, 4, p);
        } else if (kind < 12) {  // boxes, as bars of a chart
            v->fill = vyrFillDefault;
            v->fill.rgb = colour();
            VyrBox b{x, y, static_cast<int16_t>(x + 100 + r.next(300)), static_cast<int16_t>(y + 100 + r.next(400))};
            vyrVgcBar(v, &b);
        } else if (kind < 14) {  // wide lines
            v->line = vyrLineSolid;
            v->line.width = static_cast<int16_t>(40 + r.next(60));
            v->line.rgb = colour();
            for (int i = 0; i < 3; ++i) p[i] = VyrPoint{static_cast<int16_t>(x + r.next(600)), static_cast<int16_t>(y + r.next(600))};
            vyrVgcPolyline(v, 3, p);
        } else if (kind < 15) {  // dashed lines
            // Only the type differs from the solid line, so width and colour are the default's.
            v->line = vyrLineSolid;
            v->line.type = 2;
            p[0] = VyrPoint{x, y};
            p[1] = VyrPoint{static_cast<int16_t>(x + 600), static_cast<int16_t>(y + r.next(600))};
            vyrVgcPolyline(v, 2, p);
        } else if (kind < 16) {  // a curved area: two Bezier segments
            v->fill = vyrFillDefault;
            v->fill.rgb = colour();
            // Each flagged point starts a segment, followed by its two control points: the first
            // runs from point 0 to 3, the second from 3 to 6. Point 6 repeats point 0, which
            // closes the outline.
            const uint8_t flags[7] = {kVyrPathBezier, 0, 0, kVyrPathBezier, 0, 0, 0};
            const VyrPoint c[7] = {{x, y}, {static_cast<int16_t>(x + 200), static_cast<int16_t>(y - 200)},
                                   {static_cast<int16_t>(x + 400), static_cast<int16_t>(y + 200)},
                                   {static_cast<int16_t>(x + 500), y}, {static_cast<int16_t>(x + 400), static_cast<int16_t>(y + 400)},
                                   {static_cast<int16_t>(x + 100), static_cast<int16_t>(y + 400)}, {x, y}};
            vyrVgcFillPath(v, 7, flags, c);
        } else if (kind < 17) {  // sectors of a pie
            v->fill = vyrFillDefault;
            v->fill.rgb = colour();
            vyrVgcPie(v, static_cast<int16_t>(x + 300), static_cast<int16_t>(y + 300), 250, 250, r.next(3600), r.next(3600));
        } else if (kind < 18) {  // markers of a scatter plot
            v->line = vyrLineSolid;
            v->fill = vyrFillDefault;
            v->markerType = static_cast<int16_t>(1 + r.next(15));
            v->markerSize = 120;
            vyrVgcMarker(v, x, y);
        } else {  // labels
            char label[32];
            std::snprintf(label, sizeof label, "x = %d.%d", r.next(100), r.next(10));
            v->text = vyrTextDefault;
            v->text.font = static_cast<int16_t>(1 + r.next(8));
            v->text.rgb = colour();
            if (kind == 19) vyrVgcTextMarked(v, x, y, "10^3 H_2O");
            else vyrVgcText(v, x, y, label);
        }
        ++drawn;
    }
}

void BM_RepaintMixedPrimitives(benchmark::State &state) {
    // Fetched before the timing loop, so making the window is not measured.
    VyrVgc *v = scene().vgc;
    if (!v) {
        state.SkipWithError("no screen context");
        return;
    }
    for (auto _ : state) repaint(v);
    // Items are primitives, so the reported items per second are primitives per second; the
    // repaints counter gives whole pages per second.
    state.SetItemsProcessed(state.iterations() * kPrimitives);
    state.counters["repaints"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RepaintMixedPrimitives)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Scene &s = scene();
    // The context was opened on the window, so it is closed before the window is deleted, and the
    // application ends last.
    if (s.vgc) vyrVgcClose(s.vgc);
    if (s.window) vyrWinDelete(s.window);
    vyrAppExit();
    return 0;
}
