// fuzz-libs: app_shell
// Bytes as a plain GEM picture opened as a drawing: the metafile fitted to the
// page and grouped, and the chart record that may follow it.
#include <cstddef>
#include <cstdint>

#include "app/files/drawfile.h"
#include "fuzz/drawing_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    drawingfuzz::start(".gem");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    DrawingDoc *doc = drawingfuzz::freshDrawing();
    if (!doc || !drawingfuzz::writeInput(data, size)) return 0;
    readGemDrawingFile(doc, drawingfuzz::path().c_str());
    std::remove(drawingfuzz::path().c_str());
    return 0;
}
