// fuzz-libs: app_drawing
// Bytes as a palette file ("ZELK.PAL" or any *.PAL the colour dialog loads):
// read into the palette or refused, never read past.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "app/drawing/palettefile.h"
#include "fuzz/scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static FuzzScratchFile scratch("zelk-palette", ".pal");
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
