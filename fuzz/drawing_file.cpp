// fuzz-libs: app_shell
// Bytes as a drawing file opened as Open opens it: every chunk read within its
// length, the picture through the GEM import, the chart record bounded.
#include <cstddef>
#include <cstdint>

#include "app/files/drawfile.h"
#include "fuzz/drawing_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    drawingfuzz::start(".zgf");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    DrawingDoc *doc = drawingfuzz::freshDrawing();
    if (!doc || !drawingfuzz::writeInput(data, size)) return 0;
    readDrawingFile(doc, drawingfuzz::path().c_str());
    std::remove(drawingfuzz::path().c_str());
    return 0;
}
