// fuzz-libs: layer_graphics
// Bytes as a bitmap record of a drawing's preview: unpacked and drawn on a
// device that reads every byte the layer hands it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "layer/core/vyrmem.h"
#include "layer/graphics/vyrvgc.h"

namespace {

volatile uint32_t g_sum;

void readAll(VyrVgc *, int16_t, int16_t, const uint8_t *record, int32_t size) {
    // Everything the header promises must lie within the record.
    if (!vyrBitmapValid(record, size)) __builtin_trap();
    uint32_t sum = 0;
    for (int32_t i = 0; i < size; ++i) sum += record[i];
    g_sum = sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > 1 << 20) return 0;
    // A copy of exactly the input's size, so that reading past it is caught.
    std::vector<uint8_t> record(data, data + size);
    const auto n = static_cast<int32_t>(size);
    int32_t outSize = 0;
    if (uint8_t *out = vyrBitmapExpand(record.data(), n, &outSize)) {
        if (!vyrBitmapValid(out, outSize)) __builtin_trap();
        vyrFree(out);
    }
    VyrDriver driver;
    std::memset(&driver, 0, sizeof driver);
    driver.bitmap = readAll;
    VyrVgc vgc;
    std::memset(&vgc, 0, sizeof vgc);
    vyrVgcInit(&vgc);
    vgc.driver = &driver;
    vyrVgcBitmap(&vgc, 10, 20, record.data(), n);
    return 0;
}
