/*
 * Translates the program's 8-bit text to UTF-8 or QString and back through one table of code
 * points. All conversions first fetch the installed table through current(), which falls back to
 * Latin-1, and keep their own reference to it until they finish. A table is built whole, both
 * directions at once, and then only read, so the mutex guards nothing but the pointer to it.
 * QString output uses a display variant of the table, while UTF-8 output uses the plain one.
 * Whatever has no byte in the table comes back as '?'.
 */
#include "platform/pf_text.h"

#include <array>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/pf_text_qt.h"

namespace {

// What the 8-bit code page shows for the control codes 1 to 31; tab, line
// feed and carriage return keep their meaning and are never shown as glyphs.
constexpr uint16_t kControlGlyphs[32] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x0009, 0x000A, 0x2642, 0x2640, 0x000D, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

struct Charset {
    std::array<uint16_t, 256> toUnicode{};
    // For text that Qt shows: a control code that the table passes through
    // would be a missing glyph there, so it shows as the code page's glyph.
    std::array<uint16_t, 256> toDisplay{};
    std::array<int16_t, 65536> fromUnicode{};  // -1: not in the set

    // Bytes are entered in rising order and a later one overwrites an earlier one, so if 0x20 and
    // 0xFF both map to U+0020, that character converts back to 0xFF. A null table makes each byte
    // its own code point.
    explicit Charset(const uint16_t *table) {
        fromUnicode.fill(-1);
        for (int b = 0; b < 256; ++b) {
            toUnicode[b] = table ? table[b] : static_cast<uint16_t>(b);
            fromUnicode[toUnicode[b]] = static_cast<int16_t>(b);
        }
        toDisplay = toUnicode;
        // Byte 0 is left as it is. An entry that the table already maps to something other than
        // its own code is left alone too, as it has a glyph of its own.
        for (int b = 1; b < 32; ++b) {
            if (toUnicode[b] != b) continue;
            toDisplay[b] = kControlGlyphs[b];
            // Read back from a control, a glyph no other byte holds is its code again.
            if (fromUnicode[kControlGlyphs[b]] < 0) fromUnicode[kControlGlyphs[b]] = static_cast<int16_t>(b);
        }
    }

    char byteFor(uint32_t code) const {
        // The size test comes first because it guards the array index. It also catches kPfUtf8Bad,
        // which is how malformed UTF-8 turns into '?'.
        if (code > 0xFFFF || fromUnicode[code] < 0) return '?';
        return static_cast<char>(fromUnicode[code]);
    }
};

std::mutex g_mutex;
std::shared_ptr<const Charset> g_charset;

// Conversions may run on any thread while the table is replaced.
std::shared_ptr<const Charset> current() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_charset) g_charset = std::make_shared<const Charset>(nullptr);
    return g_charset;
}

}  // namespace

void pfUtf8Append(std::string &out, uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        // Three bytes carry 4, 6 and 6 bits: U+263A becomes E2 98 BA.
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The index i must be below s.size() on entry. A failure moves on by one byte only, so the byte
// after a broken lead is tried again as a lead: C3 41 gives kPfUtf8Bad and then 'A'.
uint32_t pfUtf8Decode(std::string_view s, size_t &i) {
    constexpr uint32_t kBad = kPfUtf8Bad;
    const auto lead = static_cast<unsigned char>(s[i]);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    int extra;
    uint32_t code, minimum;
    if ((lead & 0xE0) == 0xC0) extra = 1, code = lead & 0x1F, minimum = 0x80;
    else if ((lead & 0xF0) == 0xE0) extra = 2, code = lead & 0x0F, minimum = 0x800;
    else if ((lead & 0xF8) == 0xF0) extra = 3, code = lead & 0x07, minimum = 0x10000;
    else {
        ++i;
        return kBad;
    }
    // The count on the left includes the lead byte, so it must exceed extra: E2 98 at the end of
    // the text has 2 bytes where 3 are needed.
    if (s.size() - i <= static_cast<size_t>(extra)) {
        ++i;
        return kBad;
    }
    for (int k = 1; k <= extra; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) {
            ++i;
            return kBad;
        }
        code = (code << 6) | (c & 0x3F);
    }
    // The minimum rejects overlong forms: C0 80 would decode to 0, which is below 0x80.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        ++i;
        return kBad;
    }
    i += static_cast<size_t>(extra) + 1;
    return code;
}


void pfSetCharset(const uint16_t table[256]) {
    // Built before the lock is taken, so other threads wait only for the pointer swap. Conversions
    // already under way finish with the table they hold.
    auto charset = std::make_shared<const Charset>(table);
    std::lock_guard<std::mutex> lock(g_mutex);
    g_charset = std::move(charset);
}

std::string pfCharsetToUtf8(const char *text, size_t length) {
    std::string out;
    if (!text) return out;
    const auto charset = current();
    out.reserve(length);
    for (size_t i = 0; i < length; ++i)
        pfUtf8Append(out, charset->toUnicode[static_cast<unsigned char>(text[i])]);
    return out;
}

std::string pfUtf8ToCharset(const std::string &utf8) {
    const auto charset = current();
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) out += charset->byteFor(pfUtf8Decode(utf8, i));
    return out;
}

QString pfToQString(const char *text) { return pfToQString(text, -1); }

QString pfToQString(const char *text, int length) {
    if (!text) return QString();
    const size_t n = length < 0 ? std::strlen(text) : static_cast<size_t>(length);
    const auto charset = current();
    QString out(static_cast<qsizetype>(n), Qt::Uninitialized);
    QChar *chars = out.data();
    // One byte gives exactly one QChar, which is why the string can be sized beforehand and left
    // uninitialized.
    for (size_t i = 0; i < n; ++i) chars[i] = QChar(charset->toDisplay[static_cast<unsigned char>(text[i])]);
    return out;
}

std::string pfFromQString(const QString &s) {
    const auto charset = current();
    std::string out;
    out.reserve(static_cast<size_t>(s.size()));
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        // A surrogate pair is one character outside the set: one '?'.
        if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) ++i;
        out += c.isSurrogate() ? '?' : charset->byteFor(c.unicode());
    }
    return out;
}
