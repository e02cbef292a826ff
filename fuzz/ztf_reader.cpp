// fuzz-libs: app_worksheet
// Reads bytes as a ZTF worksheet file into a worksheet window.
#include "fuzz/sheet_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    sheetfuzz::setUp(".ztf");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    return fuzzSheetFile(data, size, readTableFile);
}
