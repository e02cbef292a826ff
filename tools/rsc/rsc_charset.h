#pragma once
// The library's 8-bit character set as seen from UTF-8 sources.
#include <cstdint>
#include <string>

namespace rsc {

// The byte of the character set for a Unicode code point, or -1 when it has none.
int charsetByte(uint32_t codePoint);

}  // namespace rsc
