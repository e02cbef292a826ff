// fuzz-libs: app_worksheet
// Reads bytes as an Excel BIFF import into a worksheet without a window.
#include "fuzz/import_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) { return fuzzImport(data, size, importExcelData); }
