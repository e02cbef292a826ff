// bench-libs: bench_support
// A Windows metafile of 10 MB (pens, brushes and fonts changing, polygons,
// polylines, rectangles, ellipses and texts) inserted into a drawing as
// Insert picture reads it, and beside it, in the same run and as often,
// libwmf's wmf2svg converting the same file. peer_over_ours above 1 means
// ours is faster; wmf2svg's figure includes its start and end.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/drawing/docwindow.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/objlist.h"
#include "app/drawing/selection.h"
#include "app/files/drawfile_services.h"
#include "bench/support/session.h"
#include "layer/core/vyrwin.h"
#include "platform/pf_window.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kFileBytes = 10u << 20;

struct Words {
    std::string s;
    void w(int v) {
        s.push_back(static_cast<char>(v & 0xFF));
        s.push_back(static_cast<char>((v >> 8) & 0xFF));
    }
    void l(uint32_t v) {
        w(static_cast<int>(v & 0xFFFF));
        w(static_cast<int>(v >> 16));
    }
    void rec(int function, std::initializer_list<int> params) {
        l(static_cast<uint32_t>(params.size() + 3));
        w(function);
        for (int p : params) w(p);
    }
};

std::string bigMetafile() {
    Words m;
    m.w(0xCDD7), m.w(0x9AC6), m.w(0), m.w(0), m.w(0), m.w(20000), m.w(14000), m.w(1440), m.l(0), m.w(0);
    m.w(1), m.w(9), m.w(0x300), m.l(0), m.w(3), m.l(0), m.w(0);
    m.rec(0x020B, {0, 0});
    m.rec(0x020C, {14000, 20000});
    for (int i = 0; m.s.size() < kFileBytes; ++i) {
        const int x = (i * 37) % 19000, y = (i * 53) % 13000, c = i * 2654435761u % 0xFFFFFF;
        m.rec(0x01F0, {0});
        m.rec(0x02FA, {i % 5, 1 + i % 9, 0, c & 0xFFFF, c >> 16});
        m.rec(0x012D, {0});
        m.rec(0x01F0, {1});
        m.rec(0x02FC, {i % 3 == 1 ? 1 : 0, (c >> 4) & 0xFFFF, 0, 0});
        m.rec(0x012D, {1});
        // A polygon of 60 points round (x, y).
        m.l(3 + 1 + 120);
        m.w(0x0324);
        m.w(60);
        for (int k = 0; k < 60; ++k) {
            const double a = k * 6.283185307 / 60;
            m.w(x + static_cast<int>(300 * std::cos(a)));
            m.w(y + static_cast<int>(200 * std::sin(a)));
        }
        m.rec(0x0325, {4, x, y, x + 400, y + 50, x + 800, y, x + 1200, y + 80});
        m.rec(0x041B, {y + 300, x + 500, y, x});
        m.rec(0x0418, {y + 300, x + 500, y, x});
        if (i % 4 == 0) {
            m.rec(0x01F0, {2});
            m.rec(0x02FB, {-200, 0, 0, 0, 400, 0, 0, 0, 0x2200, 'A' | 'r' << 8, 'i' | 'a' << 8, 'l'});
            m.rec(0x012D, {2});
            m.rec(0x0521, {6, 'P' | 'i' << 8, 'c' | 't' << 8, 'u' | 'r' << 8, y, x});
        }
    }
    m.rec(0, {});
    // The header's file size and largest record, in words, which libwmf checks.
    auto patch = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) m.s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    patch(22 + 6, static_cast<uint32_t>((m.s.size() - 22) / 2));
    patch(22 + 12, 3 + 1 + 120);
    return m.s;
}

struct Session {
    VyrWindow *window = nullptr;
    fs::path dir, file;
    Session() {
        benchsupport::startProgram("import");
        window = openDrawing("", 0, 1, 1);
        dir = benchsupport::workFolder();
        file = dir / "big.wmf";
        std::ofstream(file, std::ios::binary) << bigMetafile();
    }
    static Session &session() {
        static Session s;
        return s;
    }
};

void BM_InsertTenMegabyteWindowsMetafile(benchmark::State &state) {
    Session &s = Session::session();
    DrawingDoc *doc = drawingOf(s.window);
    if (!doc || !std::ifstream("/usr/bin/wmf2svg").good()) {
        state.SkipWithError("no drawing, or no wmf2svg (libwmf-bin)");
        return;
    }
    const std::string peer = "/usr/bin/wmf2svg -o '" + (s.dir / "big.svg").string() + "' '" + s.file.string() + "'";
    double mine = 0, theirs = 0;
    int64_t objects = 0, n = 0;
    for (auto _ : state) {
        clearDrawing(doc, 0);
        const auto start = std::chrono::steady_clock::now();
        if (importPicture(s.window, s.file.string().c_str(), kFileTypeWmf, 0) != 1) {
            state.SkipWithError("the import failed");
            return;
        }
        mine += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        objects = objListCount(doc->objects, 0);
        state.PauseTiming();
        const double t = benchsupport::secondsOf(peer);
        state.ResumeTiming();
        if (t < 0) {
            state.SkipWithError("wmf2svg failed");
            return;
        }
        theirs += t;
        ++n;
    }
    if (n == 0) return;
    state.counters["ours_ms"] = mine * 1e3 / n;
    state.counters["wmf2svg_ms"] = theirs * 1e3 / n;
    state.counters["peer_over_ours"] = theirs / mine;
    state.counters["objects"] = static_cast<double>(objects);
    state.counters["file_mb"] = static_cast<double>(fs::file_size(s.file)) / (1 << 20);
}
BENCHMARK(BM_InsertTenMegabyteWindowsMetafile)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char **argv) { return benchsupport::runBenchmarks(argc, argv); }
