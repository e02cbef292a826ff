// fuzz-libs: app_shell
// Bytes as the file the file dialog highlights: its preview read as the
// dialog reads it, then drawn on a device that reads every byte it is given.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/files/drawfile_preview.h"
#include "app/shell/filedlg.h"
#include "layer/core/vyrmem.h"
#include "layer/core/vyrrsrc.h"
#include "layer/graphics/vyrvgc.h"
#include "platform/pf_system.h"

namespace {

// Named once in LLVMFuzzerInitialize, then overwritten and removed again by each input.
std::string g_path;
// Volatile, so the compiler must keep the summing loop whose reads are the purpose of the device.
volatile uint32_t g_sum;

int silent(const std::string &, const std::string &, const std::vector<std::string> &, int def) { return def; }

void readAll(VyrVgc *, int16_t, int16_t, const uint8_t *record, int32_t size) {
    // A record that reaches the device but fails vyrBitmapValid stops the run here, before the
    // loop reads it.
    if (!vyrBitmapValid(record, size)) __builtin_trap();
    uint32_t sum = 0;
    for (int32_t i = 0; i < size; ++i) sum += record[i];
    g_sum = sum;
}

void ignoreBox(VyrVgc *, int16_t, int16_t, int16_t, int16_t) {}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    pfSetMessageBoxHook(silent);
    vyrRsrcOpen((pfProgramDir() + "/../bin/ZELK.LIB").c_str());
    std::atexit([] { vyrRsrcClose(); });
    // Two random numbers in the name keep runs working side by side off each other's file.
    std::random_device seed;
    g_path = (std::filesystem::temp_directory_path() /
              ("zelk-fuzz-" + std::to_string(seed()) + "-" + std::to_string(seed()) + ".zgf"))
                 .string();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::FILE *out = std::fopen(g_path.c_str(), "wb");
    if (!out) return 0;
    // An empty input writes nothing but still counts as written, so the reader also meets a file
    // of zero bytes.
    const bool written = size == 0 || std::fwrite(data, 1, size, out) == size;
    std::fclose(out);
    uint8_t *block = nullptr;
    int32_t blockSize = 0;
    if (written && readDrawingPreview(g_path.c_str(), &block, &blockSize) && block) {
        VyrDriver driver{};
        driver.bitmap = readAll;
        driver.box = ignoreBox;
        VyrVgc vgc{};
        vyrVgcInit(&vgc);
        // Set after vyrVgcInit, so that nothing the initialisation does to the context can replace
        // this driver.
        vgc.driver = &driver;
        drawFilePreview(&vgc, 120, 100, 1, block, blockSize);
        // The block belongs to the caller once read, and drawing is over by now.
        vyrFree(block);
    }
    std::remove(g_path.c_str());
    return 0;
}
