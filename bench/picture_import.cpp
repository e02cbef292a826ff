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
#include <initializer_list>
#include <string>

#include "app/drawing/docwindow.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/objlist.h"
#include "app/drawing/selection.h"
#include "app/files/drawfile_services.h"
#include "bench/support/session.h"
#include "layer/core/vyrwin.h"
#include "platform/pf_window.h"
#include "tests/support/bytes.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kFileBytes = 10u << 20;

using testsupport::Bytes;

// A word of the file: a signed parameter or an unsigned field, its low 16 bits.
Bytes &w(Bytes &m, int v) { return m.le16(static_cast<uint16_t>(v)); }
// A record: its size in words, its function and its parameters.
void rec(Bytes &m, int function, std::initializer_list<int> params) {
    m.le32(static_cast<uint32_t>(params.size() + 3));
    w(m, function);
    for (int p : params) w(m, p);
}

std::string bigMetafile() {
    Bytes m;
    m.le16(0xCDD7).le16(0x9AC6).le16(0).le16(0).le16(0).le16(20000).le16(14000).le16(1440).le32(0).le16(0);
    m.le16(1).le16(9).le16(0x300).le32(0).le16(3).le32(0).le16(0);
    rec(m, 0x020B, {0, 0});
    rec(m, 0x020C, {14000, 20000});
    for (int i = 0; m.s.size() < kFileBytes; ++i) {
        const int x = (i * 37) % 19000, y = (i * 53) % 13000, c = i * 2654435761u % 0xFFFFFF;
        rec(m, 0x01F0, {0});
        rec(m, 0x02FA, {i % 5, 1 + i % 9, 0, c & 0xFFFF, c >> 16});
        rec(m, 0x012D, {0});
        rec(m, 0x01F0, {1});
        rec(m, 0x02FC, {i % 3 == 1 ? 1 : 0, (c >> 4) & 0xFFFF, 0, 0});
        rec(m, 0x012D, {1});
        // A polygon of 60 points round (x, y).
        m.le32(3 + 1 + 120).le16(0x0324).le16(60);
        for (int k = 0; k < 60; ++k) {
            const double a = k * 6.283185307 / 60;
            w(m, x + static_cast<int>(300 * std::cos(a)));
            w(m, y + static_cast<int>(200 * std::sin(a)));
        }
        rec(m, 0x0325, {4, x, y, x + 400, y + 50, x + 800, y, x + 1200, y + 80});
        rec(m, 0x041B, {y + 300, x + 500, y, x});
        rec(m, 0x0418, {y + 300, x + 500, y, x});
        if (i % 4 == 0) {
            rec(m, 0x01F0, {2});
            rec(m, 0x02FB, {-200, 0, 0, 0, 400, 0, 0, 0, 0x2200, 'A' | 'r' << 8, 'i' | 'a' << 8, 'l'});
            rec(m, 0x012D, {2});
            rec(m, 0x0521, {6, 'P' | 'i' << 8, 'c' | 't' << 8, 'u' | 'r' << 8, y, x});
        }
    }
    rec(m, 0, {});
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
