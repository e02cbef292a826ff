#pragma once
// Conversion of the layer's 8-bit text to and from Unicode at the platform's
// edge, through one 256-entry table of code points.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Installs the table: table[b] is the code point of byte b. Until a table is
// installed, bytes are Latin-1. Where several bytes show the same character,
// that character converts back to the highest of them; characters the table
// does not hold convert to '?'.
void pfSetCharset(const uint16_t table[256]);

std::string pfCharsetToUtf8(const char *text, size_t length);
// Malformed UTF-8 gives one '?' for each byte that cannot be decoded.
std::string pfUtf8ToCharset(const std::string &utf8);

// One code point of UTF-8 at s[i], advancing i past it; kPfUtf8Bad (and one
// byte on) where the bytes are not UTF-8 (overlong forms and surrogates included).
constexpr uint32_t kPfUtf8Bad = 0xFFFFFFFF;
uint32_t pfUtf8Decode(std::string_view s, size_t &i);
// Appends a code point of the Basic Multilingual Plane as UTF-8.
void pfUtf8Append(std::string &out, uint32_t code);
