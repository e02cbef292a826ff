// bench-libs: app_worksheet
// Small files that point at a far cell, opened as the Open command imports
// them: a Lotus file of one integer at column and line 32000 and an Excel
// stream of one label at row 16347, column 28086, and a macro's cell write at
// (999999, 999999). Target: each refused in well under a second (ms) with a
// peak resident memory (peak_MB, the process included) under 100 MB; the peer
// is the same file with its cell at (1, 1) (peer_ms, peer_peak_MB).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/worksheet/import.h"
#include "app/worksheet/tabledoc.h"
#include "layer/core/vyrrsrc.h"
#include "platform/pf_system.h"

namespace {

// Measures what it costs to handle a cell at a far position, in time and peak memory, against the
// same operation on a near cell. The file cases build a few bytes by hand, write them to temporary
// files and import each into a fresh worksheet; the macro case sets the cell directly. While they
// run, this hook answers every message box with its default, so that nothing waits for a user. The
// highest cost over the iterations is reported through counters.
int quiet(const std::string &, const std::string &, const std::vector<std::string> &, int def) { return def; }

// Low byte first: 32000 is 0x7D00 and becomes 00 7D. Bits above the sixteenth are lost.
void le16(std::string &s, unsigned v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8 & 0xFF);
}

// A record is its type, its payload length and the payload, so the payload must stay below 65536
// bytes.
std::string record(unsigned type, const std::string &payload) {
    std::string s;
    le16(s, type);
    le16(s, static_cast<unsigned>(payload.size()));
    return s + payload;
}

// The cell's payload is 7 bytes: one 0xff byte, the column, the line and the integer 7. With two
// 4-byte headers and an empty closing record, the file is 15 bytes long.
std::string lotusFile(unsigned column, unsigned line) {
    std::string p(1, '\xff');
    le16(p, column);
    le16(p, line);
    le16(p, 7);
    return record(13, p) + record(1, "");
}

// Here the row comes before the column, the reverse of the Lotus record. The 18 is the label's
// length and must match the string appended below.
std::string excelFile(unsigned row, unsigned column) {
    std::string p;
    le16(p, row);
    le16(p, column);
    le16(p, 0);
    le16(p, 18);
    return record(516, p + std::string(18, 'x'));
}

std::string writeFile(const std::string &bytes, const char *extension) {
    std::random_device seed;
    const std::string path =
        (std::filesystem::temp_directory_path() / ("zelk-bench-" + std::to_string(seed()) + extension)).string();
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// On Linux, writing 5 here sets the peak back to the current resident size. Without it, an earlier
// attempt's peak would hide a smaller later one.
void resetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

double peakMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            double kilobytes = 0;
            status >> kilobytes;
            // The kernel counts in units of 1024 bytes and the result is in millions of bytes:
            // 50000 kB gives 51.2.
            return kilobytes * 1024 / 1e6;
        }
        status.ignore(4096, '\n');
    }
    return 0;
}

// Milliseconds and peak memory of one attempt on a fresh worksheet.
struct Cost {
    double ms = 0, peakMB = 0;
};

// The peak is reset before the worksheet is allocated, so its own memory counts, while the clock
// covers the attempt alone.
template <typename Attempt>
Cost measure(Attempt attempt) {
    resetPeakMemory();
    TableDoc *doc = allocTableDocument();
    doc->measure = 0;
    auto start = std::chrono::steady_clock::now();
    attempt(doc);
    std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    Cost c{took.count(), peakMegabytes()};
    freeTableDocument(doc);
    return c;
}

void farCell(benchmark::State &state, const char *extension, const std::string &far, const std::string &near) {
    vyrRsrcOpen((pfProgramDir() + "/../bin/ZELK.LIB").c_str());
    pfSetMessageBoxHook(quiet);
    const std::string farPath = writeFile(far, extension), nearPath = writeFile(near, extension);
    // Worked out once, outside the measured part, and used for both files, which share an
    // extension.
    const ImportOptions options = importOptionsForFile(farPath.c_str());
    Cost worst, peer;
    for (auto _ : state) {
        const Cost c = measure([&](TableDoc *doc) { importTableDoc(doc, farPath.c_str(), options); });
        const Cost p = measure([&](TableDoc *doc) { importTableDoc(doc, nearPath.c_str(), options); });
        // Keeps the maximum rather than the mean, because the target is an upper bound. Time and
        // memory may come from different iterations.
        worst = {std::max(worst.ms, c.ms), std::max(worst.peakMB, c.peakMB)};
        peer = {std::max(peer.ms, p.ms), std::max(peer.peakMB, p.peakMB)};
    }
    std::remove(farPath.c_str());
    std::remove(nearPath.c_str());
    // The benchmark's own time covers both attempts and their setup, so the separate figures are
    // given as counters.
    state.counters["ms"] = worst.ms;
    state.counters["peak_MB"] = worst.peakMB;
    state.counters["peer_ms"] = peer.ms;
    state.counters["peer_peak_MB"] = peer.peakMB;
    // Undoes the setup above, as each benchmark here installs the hook and opens the library for
    // itself.
    pfSetMessageBoxHook(nullptr);
    vyrRsrcClose();
}

void lotusAt32000(benchmark::State &state) { farCell(state, ".wk1", lotusFile(32000, 32000), lotusFile(1, 1)); }
void excelAtColumn28086(benchmark::State &state) {
    farCell(state, ".xls", excelFile(16347, 28086), excelFile(1, 1));
}

void macroCellAt999999(benchmark::State &state) {
    vyrRsrcOpen((pfProgramDir() + "/../bin/ZELK.LIB").c_str());
    pfSetMessageBoxHook(quiet);
    Cost worst, peer;
    for (auto _ : state) {
        // No file is involved, so the time is that of the cell write alone.
        const Cost c = measure([](TableDoc *doc) { setDocCell(doc, 999999, 999999, "far"); });
        const Cost p = measure([](TableDoc *doc) { setDocCell(doc, 1, 1, "near"); });
        worst = {std::max(worst.ms, c.ms), std::max(worst.peakMB, c.peakMB)};
        peer = {std::max(peer.ms, p.ms), std::max(peer.peakMB, p.peakMB)};
    }
    state.counters["ms"] = worst.ms;
    state.counters["peak_MB"] = worst.peakMB;
    state.counters["peer_ms"] = peer.ms;
    state.counters["peer_peak_MB"] = peer.peakMB;
    pfSetMessageBoxHook(nullptr);
    vyrRsrcClose();
}

}  // namespace

// Three iterations, so each reported figure is the highest of three attempts.
BENCHMARK(lotusAt32000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(excelAtColumn28086)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(macroCellAt999999)->Unit(benchmark::kMillisecond)->Iterations(3);
