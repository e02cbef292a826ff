// bench-libs: layer_graphics
// LZW compression of TIFF strips and a whole page written as TIFF: strips of
// about 8000 bytes, a string table found through 1024 buckets. The 24-bit
// page is also written to a file and compressed again by libtiff's
// "tiffcp -c lzw" from an uncompressed copy of the same pixels, timed as
// often in the same run: tiffcp_over_ours above 1 means ours is faster.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "layer/core/vyrfile.h"
#include "layer/graphics/vyrbmpwrite.h"
#include "layer/graphics/vyrtiff.h"

namespace {

// A chart-like picture: white, with axes, grid lines and a few filled bars.
VyrBmpImage chartPage(int32_t width, int32_t height, int16_t bits) {
    VyrBmpImage image;
    vyrBmpFromRgb(&image, width, height, bits, 150, [&](int32_t y, uint32_t *rgb) {
        for (int32_t x = 0; x < width; ++x) {
            uint32_t c = 0xFFFFFF;
            if (x % 80 == 0 || y % 60 == 0) c = 0xC0C0C0;
            if (x > 100 && x < 140 && y < (x * 7) % height) c = 0x3366CC;
            if (x > 300 && x < 340 && y < height / 2) c = 0xCC3333;
            if (x == 50 || y == 40) c = 0;
            rgb[x] = c;
        }
    });
    return image;
}

void lzwStrip(benchmark::State &state, bool noise) {
    std::vector<uint8_t> strip(8000);
    if (noise) {
        std::mt19937 random(1);
        for (uint8_t &b : strip) b = static_cast<uint8_t>(random());
    } else {
        const VyrBmpImage page = chartPage(640, 100, 8);
        for (size_t i = 0; i < strip.size(); ++i) strip[i] = page.bits[i];
    }
    VyrLzwEncoder lzw;
    std::vector<uint8_t> out;
    for (auto _ : state) {
        out.clear();
        lzw.compress(strip.data(), static_cast<int32_t>(strip.size()), &out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(strip.size()));
}

void BM_LzwChartStrip(benchmark::State &state) { lzwStrip(state, false); }
void BM_LzwNoiseStrip(benchmark::State &state) { lzwStrip(state, true); }

void BM_TiffPage(benchmark::State &state) {
    const auto bits = static_cast<int16_t>(state.range(0));
    const VyrBmpImage page = chartPage(1280, 960, bits);
    for (auto _ : state) {
        VyrFile file{};
        vyrFileCreate(&file, "/dev/null");
        benchmark::DoNotOptimize(vyrTiffWrite(&file, "/dev/null", page, nullptr));
        vyrFileClose(&file);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.bits.size()));
}

double secondsOf(const std::string &command) {
    auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The writer as the export command runs it, into a file, beside tiffcp.
void BM_TiffPageBesideTiffcp(benchmark::State &state) {
    const VyrBmpImage page = chartPage(1280, 960, 24);
    const std::filesystem::path dir = std::filesystem::temp_directory_path();
    const std::string ours = (dir / "zelk-bench-page.tif").string(), raw = (dir / "zelk-bench-page-raw.tif").string(),
                      theirs = (dir / "zelk-bench-page-tiffcp.tif").string();
    auto writeOurs = [&] {
        VyrFile file{};
        if (!vyrFileCreate(&file, ours.c_str())) return false;
        const int ok = vyrTiffWrite(&file, ours.c_str(), page, nullptr);
        vyrFileClose(&file);
        return ok != 0;
    };
    if (!writeOurs() || secondsOf("tiffcp -c none '" + ours + "' '" + raw + "'") < 0) {
        state.SkipWithError("tiffcp (libtiff-tools) is needed");
        return;
    }
    double seconds = 0, peer = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        if (!writeOurs()) state.SkipWithError("write failed");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        peer += secondsOf("tiffcp -c lzw '" + raw + "' '" + theirs + "'");
        state.ResumeTiming();
    }
    state.counters["ours_ms"] = seconds * 1e3 / static_cast<double>(state.iterations());
    state.counters["tiffcp_ms"] = peer * 1e3 / static_cast<double>(state.iterations());
    state.counters["tiffcp_over_ours"] = peer / seconds;
    std::error_code ec;
    std::filesystem::remove(ours, ec);
    std::filesystem::remove(raw, ec);
    std::filesystem::remove(theirs, ec);
}

}  // namespace

BENCHMARK(BM_LzwChartStrip);
BENCHMARK(BM_LzwNoiseStrip);
BENCHMARK(BM_TiffPage)->Arg(1)->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TiffPageBesideTiffcp)->Unit(benchmark::kMillisecond)->Iterations(9)->UseRealTime();
