// fuzz-libs: layer_graphics
// Bytes as the outside data of PostScript output: a font map, the header of
// a Type 1 font file, and a font file embedded into the output.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "layer/core/vyrfile.h"
#include "layer/graphics/vyrps.h"
#include "platform/pf_system.h"
#include "fuzz/scratch_file.h"

namespace {

int silent(const std::string &, const std::string &, const std::vector<std::string> &, int def) { return def; }

// The run's file; message boxes are answered by their default.
struct Scratch : FuzzScratchFile {
    Scratch() : FuzzScratchFile("zelk-psfmap", ".bin") { pfSetMessageBoxHook(silent); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static Scratch scratch;
    if (size > 1 << 20) return 0;
    // A copy of exactly the input's size, so that reading past it is caught.
    const std::vector<uint8_t> bytes(data, data + size);
    char full[kVyrPsNameMax] = "", name[kVyrPsNameMax] = "";
    vyrPsFontHeader(bytes.data(), static_cast<int32_t>(bytes.size()), full, name);

    {
        std::ofstream out(scratch.file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    }
    const std::string path = scratch.file.string();
    vyrFontMapRead(path.c_str());
    vyrFontListAddFile(path.c_str());
    int16_t resident = 0;
    const char *const faces[] = {"Times New Roman", "Helvetica", "Arial", full};
    for (const char *pm : faces) vyrPsFontLookup(pm, name, &resident);

    VyrFile sink{};
    if (vyrFileCreate(&sink, "/dev/null")) {
        vyrPsCopyFont(&sink, path.c_str());
        vyrFileClose(&sink);
    }
    vyrFontListFree();
    return 0;
}
