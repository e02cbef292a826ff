#pragma once
// Numbers in the text of vector files: always as the C locale writes them,
// whatever locale the program runs in.
#include <charconv>
#include <string>

// printf's "%.<precision>f".
inline std::string vyrFixedText(double value, int precision) {
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    if (r.ec != std::errc()) return "0";
    return std::string(buffer, r.ptr);
}
