#pragma once
// Text exchanged with other programs. This system's code page is UTF-8; files
// from older programs are often Windows-1252. Documents keep the layer's 8-bit
// set, so text is converted here, at the boundary, through the layer's one
// 256-entry table (vyrCharsetUnicodeTable). A character the set does not hold
// becomes one '?'.
#include <cstddef>
#include <string>

// Bytes from another program: valid UTF-8 is read as UTF-8, anything else as
// Windows-1252. A UTF-8 byte-order mark at the start is dropped.
std::string vyrTextFromSystem(const char *bytes, size_t length);
// The layer's text as UTF-8, and as Windows-1252.
std::string vyrTextToUtf8(const char *text, size_t length);
std::string vyrTextToWindows1252(const char *text, size_t length);
// Whether the bytes are UTF-8 as a whole (plain ASCII is).
bool vyrIsUtf8(const char *bytes, size_t length);
