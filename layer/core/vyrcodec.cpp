/*
 * Converts text between the layer's 8-bit character set and UTF-8 or the Windows code page, with
 * Unicode code points as the step between. Going to Unicode is a table lookup by byte; coming back
 * is a search in a Reverse, built on first use and kept for the rest of the run. Characters the
 * target set lacks become '?'.
 */
#include "layer/core/vyrcodec.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "layer/core/vyrmem.h"
#include "platform/pf_text.h"

namespace {

uint32_t ansiToUnicode(unsigned char b) { return vyrAnsiUnicode(b); }

// Code point to byte, for a table of 256 code points: where several bytes
// show the same character, the highest of them (as the platform's edge does).
struct Reverse {
    std::array<std::pair<uint32_t, unsigned char>, 256> entries{};
    explicit Reverse(const uint16_t *codes, bool ansi) {
        for (int b = 0; b < 256; ++b) {
            const uint32_t u = ansi ? ansiToUnicode(static_cast<unsigned char>(b)) : codes[b];
            entries[static_cast<size_t>(b)] = {u, static_cast<unsigned char>(b)};
        }
        // The entries start in byte order and a stable sort keeps that order among equal code
        // points, so the highest byte stands last in its group, where byteFor looks.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const auto &x, const auto &y) { return x.first < y.first; });
    }
    // The byte of the code point, or '?' when there is none.
    char byteFor(uint32_t u) const {
        // Answered without the search, since another byte whose table entry is 0 would otherwise
        // win over byte 0.
        if (u == 0) return '\0';
        // Finds the first entry above u; the one before it is the match, if there is one.
        auto end = std::upper_bound(entries.begin(), entries.end(), u,
                                    [](uint32_t v, const auto &e) { return v < e.first; });
        if (end == entries.begin() || (end - 1)->first != u) return '?';
        return static_cast<char>((end - 1)->second);
    }
};

const Reverse &layerSet() {
    static const Reverse r(vyrCharsetUnicodeTable(), false);
    return r;
}

const Reverse &windows1252() {
    static const Reverse r(nullptr, true);
    return r;
}

}  // namespace

bool vyrIsUtf8(const char *bytes, size_t length) {
    const std::string_view s(bytes, length);
    // The loop has no step of its own: pfUtf8Decode moves i past what it decoded. Empty text
    // counts as UTF-8.
    for (size_t i = 0; i < length;)
        if (pfUtf8Decode(s, i) == kPfUtf8Bad) return false;
    return true;
}

std::string vyrTextFromSystem(const char *bytes, size_t length) {
    std::string out;
    if (!bytes) return out;
    const auto *s = reinterpret_cast<const unsigned char *>(bytes);
    // Plain ASCII is the same in every one of these code pages.
    size_t i = 0;
    while (i < length && s[i] < 0x80) ++i;
    if (i == length) return std::string(bytes, length);
    out.reserve(length);
    const Reverse &set = layerSet();
    // The whole text is taken one way or the other: C3 A9 decodes as the single code point U+00E9,
    // while one malformed sequence anywhere sends every byte through the Windows table.
    if (vyrIsUtf8(bytes, length)) {
        // A leading byte order mark is skipped, as it is no part of the text.
        i = length >= 3 && s[0] == 0xEF && s[1] == 0xBB && s[2] == 0xBF ? 3 : 0;
        const std::string_view text(bytes, length);
        while (i < length) out += set.byteFor(pfUtf8Decode(text, i));
    } else {
        for (i = 0; i < length; ++i) {
            const uint32_t u = ansiToUnicode(s[i]);
            // A code point of 0 for a nonzero byte means it has no character, so it becomes '?',
            // while a real zero byte is kept.
            out += s[i] == 0 ? '\0' : u ? set.byteFor(u) : '?';
        }
    }
    return out;
}

std::string vyrTextToUtf8(const char *text, size_t length) {
    std::string out;
    if (!text) return out;
    out.reserve(length);
    const uint16_t *codes = vyrCharsetUnicodeTable();
    for (size_t i = 0; i < length; ++i) pfUtf8Append(out, codes[static_cast<unsigned char>(text[i])]);
    return out;
}

std::string vyrTextToWindows1252(const char *text, size_t length) {
    std::string out;
    if (!text) return out;
    out.reserve(length);
    const uint16_t *codes = vyrCharsetUnicodeTable();
    const Reverse &ansi = windows1252();
    for (size_t i = 0; i < length; ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        // Bytes below 0x80 bypass the table, so control codes such as line ends stay as they are
        // whatever the table shows for them.
        out += b < 0x80 ? static_cast<char>(b) : ansi.byteFor(codes[b]);
    }
    return out;
}
