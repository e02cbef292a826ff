/*
 * Turns source text into a flat list of tokens in one left-to-right pass: the loop looks at the
 * character at i, picks a token kind from it and moves i past what it used. Numbers go through a
 * digit reader that advances i itself, and strings are converted from UTF-8 to single bytes of the
 * library's character set as they are read. The first error ends the pass with its line and
 * message. On success the list closes with an End token, which the parser relies on to know where
 * to stop.
 */
#include "tools/rsc/rsc_lexer.h"

#include <cctype>
#include <cstdio>

#include "tools/rsc/rsc_charset.h"

namespace rsc {
namespace {

// The cast matters: std::isalpha and std::isalnum are undefined for negative values, which a plain
// char holding a UTF-8 byte can be.
bool isWordStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes one UTF-8 sequence at s[i]; returns its length, or 0 when malformed.
size_t decodeUtf8(const std::string &s, size_t i, uint32_t &cp) {
    auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    size_t len;
    if (c < 0x80) { cp = c; return 1; }
    if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; }
    else return 0;
    if (i + len > s.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // The least code point each length may carry, indexed by len, so an overlong form is refused:
    // C0 80 decodes to 0, below 0x80. Surrogates and values above 0x10FFFF are refused as well. C3
    // A9 gives (3 << 6) | 0x29 = 0xE9 and passes.
    static const uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

// Reads decimal or 0x hexadecimal digits at s[i]; false when there are none or the value is too large.
bool readUnsigned(const std::string &s, size_t &i, int64_t &value) {
    value = 0;
    size_t start = i;
    if (s[i] == '0' && i + 1 < s.size() && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        i += 2;
        size_t digits = i;
        while (i < s.size() && hexValue(s[i]) >= 0) {
            value = value * 16 + hexValue(s[i]);
            // Checked after each digit, so value cannot grow far enough to overflow its 64 bits;
            // 0xFFFFFFFF is the largest accepted.
            if (value > 0xFFFFFFFFll) return false;
            ++i;
        }
        return i > digits;
    }
    while (i < s.size() && isDigit(s[i])) {
        value = value * 10 + (s[i] - '0');
        if (value > 0xFFFFFFFFll) return false;
        ++i;
    }
    return i > start;
}

}  // namespace

bool tokenize(const std::string &s, std::vector<Token> &tokens, int &errorLine, std::string &error) {
    int line = 1;
    size_t i = 0;
    auto fail = [&](const std::string &message) {
        errorLine = line;
        error = message;
        return false;
    };
    while (i < s.size()) {
        char c = s[i];
        if (c == '\n') { ++line; ++i; continue; }
        if (c == ' ' || c == '\t' || c == '\r') { ++i; continue; }
        if (c == '#') {
            while (i < s.size() && s[i] != '\n') ++i;
            continue;
        }
        Token t;
        t.line = line;
        if (c == '{' || c == '}' || c == '|') {
            t.kind = c == '{' ? Tok::LBrace : c == '}' ? Tok::RBrace : Tok::Bar;
            t.text = std::string(1, c);
            ++i;
        } else if (isWordStart(c)) {
            t.kind = Tok::Word;
            while (i < s.size() && isWordChar(s[i])) t.text += s[i++];
        } else if (isDigit(c) || (c == '-' && i + 1 < s.size() && isDigit(s[i + 1]))) {
            bool negative = c == '-';
            if (negative) ++i;
            size_t start = i;
            if (!readUnsigned(s, i, t.number)) return fail("number out of range");
            t.kind = Tok::Number;
            if (negative) t.number = -t.number;
            // 2+3 or 2-3: cells and a pixel offset, written without blanks.
            if (!negative && i + 1 < s.size() && (s[i] == '+' || s[i] == '-') && isDigit(s[i + 1])) {
                // For 2-3 the count is 2 and the offset -3. Only an unsigned count reaches here,
                // and 2 -3 with a blank stays two numbers.
                bool minus = s[i] == '-';
                ++i;
                if (!readUnsigned(s, i, t.pixels)) return fail("number out of range");
                if (minus) t.pixels = -t.pixels;
                t.kind = Tok::Cell;
            }
            // Catches a letter or underscore glued to the number, so 12ab is reported as '12a'
            // rather than read as a number and a word.
            if (i < s.size() && isWordChar(s[i]))
                return fail("malformed number '" + s.substr(start, i - start + 1) + "'");
            t.text = s.substr(start, i - start);
        } else if (c == '"') {
            t.kind = Tok::String;
            ++i;
            for (;;) {
                // A string may not run over a line end, so the line counter needs no care inside
                // strings.
                if (i >= s.size() || s[i] == '\n') return fail("unterminated string");
                char d = s[i];
                if (d == '"') { ++i; break; }
                if (d == '\\') {
                    if (i + 1 >= s.size()) return fail("unterminated string");
                    char e = s[i + 1];
                    if (e == '"' || e == '\\') {
                        t.text += e;
                        i += 2;
                    } else if (e == 'x') {
                        int h1 = i + 2 < s.size() ? hexValue(s[i + 2]) : -1;
                        int h2 = i + 3 < s.size() ? hexValue(s[i + 3]) : -1;
                        if (h1 < 0 || h2 < 0) return fail("\\x needs two hexadecimal digits");
                        int byte = h1 * 16 + h2;
                        if (byte == 0) return fail("a text cannot hold the byte 0");
                        // An escaped byte skips the character set conversion and is stored as
                        // given: \x41 is 4 * 16 + 1 = 65.
                        t.text += static_cast<char>(byte);
                        i += 4;
                    } else {
                        return fail(std::string("unknown escape \\") + e + " (use \\\", \\\\ or \\xHH)");
                    }
                    continue;
                }
                uint32_t cp;
                size_t len = decodeUtf8(s, i, cp);
                if (len == 0) return fail("malformed UTF-8 in string");
                if (cp < 0x20 || cp == 0x7F) return fail("control character in string (write it as \\xHH)");
                int byte = charsetByte(cp);
                if (byte < 0) {
                    char buf[64];
                    std::snprintf(buf, sizeof buf, "character U+%04X has no code in the library's character set",
                                  static_cast<unsigned>(cp));
                    return fail(buf);
                }
                t.text += static_cast<char>(byte);
                i += len;
            }
        } else {
            return fail(std::string("unexpected character '") + c + "'");
        }
        tokens.push_back(std::move(t));
    }
    // The parser peeks without a bounds check, so the list must end with this token even for an
    // empty source.
    Token end;
    end.kind = Tok::End;
    end.line = line;
    tokens.push_back(end);
    return true;
}

}  // namespace rsc
