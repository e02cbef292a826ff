// fuzz-libs: layer_core
// Reads bytes as a cell's text (up to its first zero byte) through every
// reader of numbers, in a block of exactly its size so that a read past the
// terminator is caught; the text read with a blank before it, which sends it
// through the grammar alone, must give the same result bit for bit.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "layer/core/vyrnum.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const size_t n = strnlen(reinterpret_cast<const char *>(data), size);
    auto text = std::make_unique<char[]>(n + 1);
    std::memcpy(text.get(), data, n);
    text[n] = 0;
    auto blanked = std::make_unique<char[]>(n + 2);
    blanked[0] = ' ';
    std::memcpy(blanked.get() + 1, text.get(), n + 1);
    double value = -1, grammar = -2;
    const int read = vyrStrToReal(text.get(), &value);
    if (read != vyrStrToReal(blanked.get(), &grammar) ||
        std::bit_cast<uint64_t>(value) != std::bit_cast<uint64_t>(grammar))
        std::abort();
    (void)vyrAtof(text.get());
    (void)vyrIsNumber(text.get());
    (void)vyrIsNumberOnly(text.get());
    return 0;
}
