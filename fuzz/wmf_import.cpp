// fuzz-libs: app_shell
// Bytes as a Windows metafile inserted into a drawing as a picture, as Insert
// picture and a dropped file read it.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "app/files/drawfile_services.h"
#include "fuzz/drawing_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    drawingfuzz::start(".wmf");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    DrawingDoc *doc = drawingfuzz::freshDrawing();
    if (!doc || !drawingfuzz::writeInput(data, size)) return 0;
    importPicture(drawingfuzz::window(), drawingfuzz::path().c_str(), kFileTypeWmf, 0);
    std::remove(drawingfuzz::path().c_str());
    return 0;
}
