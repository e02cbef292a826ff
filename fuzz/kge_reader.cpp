// fuzz-libs: app_worksheet
// Reads bytes as a legacy KGE worksheet into a fresh worksheet window.
#include "fuzz/sheet_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    return fuzzSheetFile(data, size, ".kge", readLegacyTableFile);
}
