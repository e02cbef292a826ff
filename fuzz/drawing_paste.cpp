// fuzz-libs: app_shell
// Bytes as another program's picture on the clipboard, pasted into a
// drawing: the first byte picks the program's own format, a Windows
// metafile or an OS/2 metafile, the rest is the clipboard's data.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/drawing/drawmodule.h"
#include "app/files/drawfile_services.h"
#include "fuzz/drawing_fuzz.h"
#include "layer/core/vyrclip.h"
#include "platform/pf_clip.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    drawingfuzz::start(".clp");
    vyrClipRegisterFormat(kGraphicClipboardFormat);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    DrawingDoc *doc = drawingfuzz::freshDrawing();
    if (!doc) return 0;
    static const char *const kTypes[] = {"application/x-zelk-Zelk_Graphic_Format", "image/x-wmf", "image/wmf",
                                         "image/x-vyr-metafile"};
    pfClipSetForeign(kTypes[data[0] % 4], std::string(reinterpret_cast<const char *>(data + 1), size - 1));
    pasteFromSystemClipboard(doc);
    return 0;
}
