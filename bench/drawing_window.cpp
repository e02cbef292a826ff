// bench-libs: app_drawing
// A drawing window as the user has it: full and partial repaints of 10^4 and
// 10^5 mixed objects through the window's paint message, and a click's hit
// test that misses over 10^4 curves (its peer: one that hits the topmost),
// and the ghost of a dragged selection of 10^4 objects redrawn per pointer
// move (its peer: the full repaint that ends the drag).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/drawing/docwindow.h"
#include "app/drawing/drawcoord.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/drawview.h"
#include "app/drawing/graphic.h"
#include "app/drawing/hittest.h"
#include "app/drawing/mousemodes.h"
#include "app/drawing/objcreate.h"
#include "app/drawing/objlist.h"
#include "app/drawing/selection.h"
#include "layer/core/vyrapp.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrwin.h"
#include "platform/pf_window.h"

namespace {

// Measures drawing-window work on generated drawings: repaints, hit tests and the ghost of a drag.
// The first benchmark to ask for a drawing starts the shared session, which is closed by an exit
// handler. Each benchmark builds its own drawing with drawingOf outside the timed loop, works on
// it through window messages or direct hit-test calls, and deletes it with closeDrawing. Object
// positions come from a generator with a fixed seed.
int32_t deskCallback(VyrWindow *, int32_t, intptr_t, intptr_t) { return 1; }

// Null until Session has made it; endSession checks for that before deleting.
VyrWindow *g_desk = nullptr;

// Windows go before the window system at exit.
void endSession() {
    if (g_desk) vyrWinDelete(g_desk);
    vyrRsrcClose();
    vyrAppExit();
}

struct Session {
    Session() {
        // The final 0 keeps a platform already set in the environment, so offscreen is just the
        // default.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        vyrAppInit("Zelk");
        // Resolved from the running binary, so the library is found whatever the working directory
        // is.
        const std::filesystem::path bin = std::filesystem::canonical("/proc/self/exe").parent_path() / ".." / "bin";
        vyrRsrcOpen((bin / "ZELK.LIB").string().c_str());
        initGraphicClasses();
        initGraphicDefaults();
        g_desk = vyrWinCreate(nullptr, 0, 0, 0, "", deskCallback);
        // Exit handlers run in reverse order of registration. Registered last, endSession runs
        // before any handler that the calls above registered.
        std::atexit(endSession);
    }
};
Session &session() {
    // A function-local static: the constructor runs at the first call and later calls reuse it.
    static Session s;
    return s;
}

struct Sequence {
    uint32_t state = 12345;
    int16_t next(int32_t limit) {
        state = state * 1103515245u + 12345u;
        // The low 8 bits of such a generator repeat quickly, so they are shifted out. The result
        // lies in 0 to limit - 1; limit must be above 0 and at most 32768 to fit int16_t. From the
        // seed, the first state is 3554416254, which shifted gives 13884438, so next(400) returns
        // 38.
        return static_cast<int16_t>((state >> 8) % static_cast<uint32_t>(limit));
    }
};

// A drawing window at the whole page holding n objects of six kinds spread over the page.
VyrWindow *drawingOf(int32_t n, bool curvesOnly) {
    session();
    VyrWindow *w = openDrawing("", 0, 1, 1);
    DrawingDoc *doc = drawingDocOf(w);
    setViewZoom(w, kZoomWholePage, 0);
    Sequence r;
    const int16_t left = doc->page.x, top = doc->page.y, width = doc->page.w, height = doc->page.h;
    for (int32_t i = 0; i < n; ++i) {
        // The page must be more than 900 units wide and high, or the limit passed to next is not
        // positive. x ends up at most 601 units short of the right edge, which leaves room for the
        // offsets of up to 499 added below.
        const auto x = static_cast<int16_t>(left + 300 + r.next(width - 900));
        const auto y = static_cast<int16_t>(top + 300 + r.next(height - 900));
        // Kind 5 is the curve, reached through the default case. In a mixed drawing of 10000,
        // kinds 0 to 3 get 1667 objects each, and kinds 4 and 5 get 1666.
        const int kind = curvesOnly ? 5 : i % 6;
        switch (kind) {
        case 0: {
            const VyrBox b{x, y, static_cast<int16_t>(x + 100 + r.next(400)), static_cast<int16_t>(y + 100 + r.next(400))};
            createRectObject(w, &b);
            break;
        }
        case 1: createArcObject(w, x, y, static_cast<int16_t>(50 + r.next(250)), static_cast<int16_t>(50 + r.next(250)), 0, 2700); break;
        case 2:
            createLineObjectTo(w, x, y, kLineOpMoveTo);
            createLineObjectTo(w, static_cast<int16_t>(x + r.next(500)), static_cast<int16_t>(y + r.next(500)), kLineOpLineTo);
            break;
        case 3: {
            VyrPoint p[6];
            for (auto &q : p) q = VyrPoint{static_cast<int16_t>(x + r.next(500)), static_cast<int16_t>(y + r.next(500))};
            // The last argument is twice the number of points: 12 for these six, 8 for the curve's
            // four.
            createPolylineObject(w, p, 12);
            break;
        }
        case 4: createTextObject(w, x, y, "Text 12"); break;
        default: {
            // The points reach 200 units either side of y, and y is at least 300 past the page's
            // top. No point is therefore nearer than 100 to that edge, which BM_HitTestThatMisses
            // relies on when it probes 50 units in.
            VyrPoint p[4] = {{x, y}, {static_cast<int16_t>(x + 150), static_cast<int16_t>(y - 200)},
                             {static_cast<int16_t>(x + 300), static_cast<int16_t>(y + 200)},
                             {static_cast<int16_t>(x + 450), y}};
            uint8_t flags[4] = {1, 0, 0, 0};
            createCurveObject(w, p, flags, 8);
            break;
        }
        }
    }
    return w;
}

// Takes the rectangle in client pixels. The paint info is a local, so the message has to be
// handled before pfSend returns.
void paint(VyrWindow *w, const PfRect &r) {
    PfPaintInfo info;
    info.rects.push_back(r);
    pfSend(w->clientWindow, pmPaint, 0, 0, &info);
}

void closeDrawing(VyrWindow *w) {
    // Cleared before the delete, so that the window goes as one with no unsaved changes.
    if (DrawingDoc *doc = drawingDocOf(w)) doc->modified = 0;
    vyrWinDelete(w);
}

void BM_FullRepaint(benchmark::State &state) {
    VyrWindow *w = drawingOf(static_cast<int32_t>(state.range(0)), false);
    const PfRect all{0, 0, pfClientWidth(w->clientWindow), pfClientHeight(w->clientWindow)};
    for (auto _ : state) paint(w, all);
    // kIsRate divides the count by the measured time: 50 repaints in 2 seconds show as 25.
    state.counters["repaints/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["objects"] = static_cast<double>(state.range(0));
    closeDrawing(w);
}
BENCHMARK(BM_FullRepaint)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A 48 x 48 pixel part of the page, as a drag or an edit damages it.
void BM_PartialRepaint(benchmark::State &state) {
    VyrWindow *w = drawingOf(static_cast<int32_t>(state.range(0)), false);
    const VyrRect &work = w->workArea;
    // Starts a third of the way into the work area, so the damage lies within the drawing rather
    // than at its border.
    const PfRect part{work.x + work.w / 3, work.y + work.h / 3, 48, 48};
    for (auto _ : state) paint(w, part);
    state.counters["repaints/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["objects"] = static_cast<double>(state.range(0));
    closeDrawing(w);
}
BENCHMARK(BM_PartialRepaint)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_HitTestThatMisses(benchmark::State &state) {
    VyrWindow *w = drawingOf(10000, true);
    DrawingDoc *doc = drawingDocOf(w);
    // Called by hand because the loop calls findObjectAt directly, with no window message before
    // it.
    syncViewTransform(doc);
    // The page's top-left corner holds no object.
    const auto x = static_cast<int16_t>(doc->page.x + 50), y = static_cast<int16_t>(doc->page.y + 50);
    // DoNotOptimize keeps the unused result alive, so the compiler cannot drop the call.
    for (auto _ : state) benchmark::DoNotOptimize(findObjectAt(doc, x, y, 1));
    closeDrawing(w);
}
BENCHMARK(BM_HitTestThatMisses)->Unit(benchmark::kMicrosecond);

void BM_HitTestThatHits(benchmark::State &state) {
    VyrWindow *w = drawingOf(10000, true);
    DrawingDoc *doc = drawingDocOf(w);
    syncViewTransform(doc);
    // The list counts from 1, so its count is also the index of the last object, the one created
    // last and lying on top.
    const auto *top = static_cast<const GraphicObject *>(objListGet(doc->objects, objListCount(doc->objects, 1)));
    const int16_t x = top->anchorX, y = top->anchorY;
    for (auto _ : state) benchmark::DoNotOptimize(findObjectAt(doc, x, y, 1));
    closeDrawing(w);
}
BENCHMARK(BM_HitTestThatHits)->Unit(benchmark::kMicrosecond);

// Each pointer move erases the ghost and draws it at the new place.
void BM_DragGhostOfTenThousand(benchmark::State &state) {
    VyrWindow *w = drawingOf(10000, false);
    DrawingDoc *doc = drawingDocOf(w);
    syncViewTransform(doc);
    selectAll(doc);
    const auto *top = static_cast<const GraphicObject *>(objListGet(doc->objects, objListCount(doc->objects, 1)));
    VyrMouseEvent e{1, 1, 1, 0, 0, 0};
    // Turns the object's anchor from drawing coordinates into the window position that the press
    // event needs.
    vyrVgcMap(doc->screenVgc, 2, top->anchorX, top->anchorY, &e.x, &e.y);
    vyrWinSendEvent(w, evButton, reinterpret_cast<intptr_t>(&e), 0);
    // Without a running drag the moves would time nothing of interest. An error set before the
    // loop makes it run no iterations, while the code after it still cleans up.
    if (!mouseModeRunning(w)) state.SkipWithError("the press started no drag");
    vyrWinSendEvent(w, evTimer, 0, 0);
    const int16_t x0 = e.x, y0 = e.y;
    e = {0, 0, 0, x0, y0, 0};
    int16_t step = 0;
    for (auto _ : state) {
        // Steps run 1 to 39 and then 0, so each move goes to a new place. At step 39 the pointer
        // is 39 right of and 19 below the press.
        step = static_cast<int16_t>((step + 1) % 40);
        e.x = static_cast<int16_t>(x0 + step);
        e.y = static_cast<int16_t>(y0 + step / 2);
        vyrWinSendEvent(w, evMouseMove, reinterpret_cast<intptr_t>(&e), 0);
    }
    // Ends the drag without a button release, before the window is painted and deleted.
    cancelMouseMode(w);
    state.counters["ghosts/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // The peer: one full repaint of the same drawing, as the drop makes.
    const PfRect all{0, 0, pfClientWidth(w->clientWindow), pfClientHeight(w->clientWindow)};
    // Timed by hand because it lies outside the loop; it is a single sample, not an average.
    const auto t0 = std::chrono::steady_clock::now();
    paint(w, all);
    state.counters["full repaint ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    closeDrawing(w);
}
BENCHMARK(BM_DragGhostOfTenThousand)->Unit(benchmark::kMicrosecond);

}  // namespace
