// fuzz-libs: app_drawing
// Bytes as a palette file ("ZELK.PAL" or any *.PAL the colour dialog loads):
// read into the palette or refused, never read past.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "app/drawing/palettefile.h"

namespace {

// One file of this run's own, removed at its end.
struct Scratch {
    std::filesystem::path file;
    Scratch() {
        std::random_device random;
        file = std::filesystem::temp_directory_path() / ("zelk-palette-" + std::to_string(random()) + ".pal");
    }
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static Scratch scratch;
    if (size > 1 << 16) return 0;
    {
        std::ofstream out(scratch.file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    }
    buildDefaultPalette();
    const std::string path = scratch.file.string();
    if (loadPaletteFile(path.c_str()) && size < static_cast<size_t>(kPaletteFileSize)) __builtin_trap();
    return 0;
}
