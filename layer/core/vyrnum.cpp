#include "layer/core/vyrnum.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace {

enum class Mode { Value, Strict, Test };

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The double nearest to the decimal digits integer[0, ni) fraction[0, nf)
// times 10^exponent, rounded as strtod rounds in the C locale. `summed` is
// their value as the reader summed them, right when there are at most 19.
double decimalValue(const char *integer, size_t ni, const char *fraction, size_t nf, int exponent, uint64_t summed) {
    // Both the digits and the power of ten are exact doubles in the quick
    // case, so the one multiplication or division rounds correctly.
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr uint64_t kExact = uint64_t{1} << 53;
    if (ni + nf <= 19) {
        // The common text: all its digits fit 64 bits, leading zeros and all.
        const uint64_t m = summed;
        if (m == 0) return 0.0;
        const long scale = static_cast<long>(exponent) - static_cast<long>(nf);
        if (m <= kExact && scale >= -22 && scale <= 22) {
            const double v = static_cast<double>(m);
            return scale < 0 ? v / kPowers[-scale] : v * kPowers[scale];
        }
    }
    // Up to 19 significant digits fit a 64-bit integer; further ones only
    // tell whether the text was cut.
    uint64_t mantissa = 0;
    int digits = 0;
    long scale = exponent;
    bool cut = false;
    for (size_t i = 0; i < ni; ++i) {
        const int d = integer[i] - '0';
        if (mantissa == 0 && d == 0) continue;
        if (digits < 19) {
            mantissa = mantissa * 10 + static_cast<unsigned>(d);
            ++digits;
        } else {
            ++scale;
            cut = cut || d != 0;
        }
    }
    for (size_t i = 0; i < nf; ++i) {
        const int d = fraction[i] - '0';
        if (mantissa == 0 && d == 0) {
            --scale;
            continue;
        }
        if (digits < 19) {
            mantissa = mantissa * 10 + static_cast<unsigned>(d);
            ++digits;
            --scale;
        } else {
            cut = cut || d != 0;
        }
    }
    if (mantissa == 0) return 0.0;
    if (!cut && mantissa <= kExact && scale >= -22 && scale <= 22) {
        const double m = static_cast<double>(mantissa);
        return scale < 0 ? m / kPowers[-scale] : m * kPowers[scale];
    }
    // Every digit, for the exact reader of the standard library.
    char local[128];
    std::string spill;
    const size_t need = ni + nf + 16;
    char *text = local;
    if (need > sizeof local) {
        spill.resize(need);
        text = spill.data();
    }
    char *at = text;
    *at++ = '0';
    // A number written from its point on (",5") has no integer digits at all.
    if (ni) std::memcpy(at, integer, ni);
    at += ni;
    if (nf) {
        *at++ = '.';
        std::memcpy(at, fraction, nf);
        at += nf;
    }
    *at++ = 'e';
    at = std::to_chars(at, text + need, exponent).ptr;
    double value = 0;
    const auto [end, error] = std::from_chars(text, at, value, std::chars_format::general);
    (void)end;
    if (error == std::errc::result_out_of_range) {
        // Beyond the doubles: infinite when the leading digit stands at 10^0
        // or above, else too small for even the least denormal. An infinity
        // raises the overflow flag, as an arithmetic overflow would, so that
        // a computation reading such a number sees the fault.
        const long lead = static_cast<long>(digits) + scale;
        if (lead <= 0) return 0.0;
        volatile double largest = std::numeric_limits<double>::max();
        return largest * 10.0;
    }
    return value;
}

// The common number read eight bytes at a time: an optional sign, one to
// eight digits, and a separator with one to eight more, ending the text of
// length n (at least 8). false for anything else, which the grammar below
// reads. The words are taken within the text and its terminator only.
bool quickDecimal(const char *s, size_t n, double *out) {
    if constexpr (std::endian::native != std::endian::little) {
        return false;
    } else {
        // Eight bytes from p on; those past the terminator read as 0.
        auto word = [s, n](const char *p) {
            const auto at = static_cast<size_t>(p - s);
            const size_t last = n + 1 - 8;  // the last word that ends with the terminator
            uint64_t w;
            std::memcpy(&w, s + std::min(at, last), sizeof w);
            return at > last ? w >> (8 * (at - last)) : w;
        };
        // How many digits lead the word (8 when all are), and their value.
        auto digits = [](uint64_t w, uint64_t *value) {
            const uint64_t high = 0xF0F0F0F0F0F0F0F0ULL, threes = 0x3030303030303030ULL;
            // A byte is a digit when it and the byte plus 6 both have the high nibble 3.
            const uint64_t other = ((w & high) ^ threes) | (((w + 0x0606060606060606ULL) & high) ^ threes);
            const int k = other ? std::countr_zero(other) / 8 : 8;
            if (k == 0) return 0;
            uint64_t d = w - threes;
            if (k < 8) d = (d & ((uint64_t{1} << (8 * k)) - 1)) << (8 * (8 - k));
            d = d * 10 + (d >> 8);
            d = ((d & 0x000000FF000000FFULL) * (100 + (1000000ULL << 32)) +
                 ((d >> 16) & 0x000000FF000000FFULL) * (1 + (10000ULL << 32))) >> 32;
            *value = static_cast<uint32_t>(d);
            return k;
        };
        static constexpr uint64_t kTens[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
        const char *p = s;
        const bool negative = *p == '-';
        if (*p == '-' || *p == '+') ++p;
        uint64_t whole = 0, part = 0;
        const int ni = digits(word(p), &whole);
        if (ni == 0 || ni == 8) return false;
        const char *integer = p;
        p += ni;
        int nf = 0;
        const char *fraction = nullptr;
        if (*p == '.' || *p == ',') {
            fraction = ++p;
            nf = digits(word(p), &part);
            if (nf == 0 || nf == 8) return false;
            p += nf;
        }
        if (*p) return false;
        const double value = decimalValue(integer, static_cast<size_t>(ni), fraction, static_cast<size_t>(nf), 0,
                                          whole * kTens[nf] + part);
        *out = negative ? -value : value;
        return true;
    }
}

// The grammar shared by every reader: blanks, sign, blanks, digits, a point or
// comma and more digits, blanks, an exponent with blanks around its sign.
int parse(const char *s, double *out, Mode mode) {
    bool negative = false;
    const char *integer = nullptr, *fraction = nullptr;
    size_t ni = 0, nf = 0;
    int exponent = 0;
    // The digits' value, summed as they are read (it wraps beyond 19 digits,
    // where it is not used).
    uint64_t digits = 0;
    auto result = [&](int r) {
        if (out) {
            const double value = integer || fraction ? decimalValue(integer, ni, fraction, nf, exponent, digits) : 0.0;
            *out = negative ? -value : value;
        }
        return r;
    };
    if (!s) return result(0);
    if (mode == Mode::Value && out) {
        const size_t n = std::strlen(s);
        if (n >= 8 && quickDecimal(s, n, out)) return 1;
    }
    auto blanks = [&] {
        while (*s == ' ') ++s;
    };
    blanks();
    if (*s == '+' || *s == '-') {
        negative = *s == '-';
        ++s;
        blanks();
    }
    if (isDigit(*s)) {
        if (mode == Mode::Test) return 1;
        integer = s;
        for (; isDigit(*s); ++s) digits = digits * 10 + static_cast<unsigned>(*s - '0');
        ni = static_cast<size_t>(s - integer);
    }
    if (*s == '.' || *s == ',') {
        ++s;
        if (!integer && !isDigit(*s)) return result(0);
        if (isDigit(*s)) {
            if (mode == Mode::Test) return 1;
            fraction = s;
            for (; isDigit(*s); ++s) digits = digits * 10 + static_cast<unsigned>(*s - '0');
            nf = static_cast<size_t>(s - fraction);
        }
    } else if (!integer) {
        return result(0);
    }
    blanks();
    if (*s == 'e' || *s == 'E') {
        ++s;
        blanks();
        bool down = false;
        if (*s == '+' || *s == '-') {
            down = *s == '-';
            ++s;
        }
        blanks();
        if (!isDigit(*s)) return result(0);
        int e = 0;
        while (isDigit(*s) && e < 999) {
            e = e * 10 + (*s - '0');
            ++s;
        }
        exponent = down ? -e : e;
    }
    if (mode == Mode::Strict) {
        blanks();
        if (*s) return result(0);
    }
    return result(1);
}

void trimZeros(std::string &kept, size_t fractionStart) {
    while (kept.size() > fractionStart && kept.back() == '0') kept.pop_back();
    if (kept.size() == fractionStart && fractionStart > 0) kept.pop_back();  // the bare separator
}

void normalise(std::string &s, int p, bool round, bool pad, bool comma, bool trim) {
    if (p + static_cast<long>(s.size()) > 250) return;
    const char sep = comma ? ',' : '.';
    for (char &c : s)
        if (c == '.' || c == ',') c = sep;
    const size_t n = s.size();
    size_t i = 0;
    while (i < n && s[i] == ' ') ++i;
    if (i == n) return;
    if (s[i] == '+' || s[i] == '-') {
        ++i;
        while (i < n && s[i] == ' ') ++i;
        if (i == n) return;
    }
    while (i < n && isDigit(s[i])) ++i;
    const size_t integerEnd = i;
    if (i >= n || s[i] != sep) {
        // Only a number is padded: a text without digits ("inf") stays as it is.
        if (pad && p > 0 && integerEnd > 0 && isDigit(s[integerEnd - 1])) s.insert(i, std::string(1, sep) + std::string(static_cast<size_t>(p), '0'));
        return;
    }
    size_t fractionStart = i + 1, j = fractionStart;
    while (j < n && isDigit(s[j])) ++j;
    const size_t fractionEnd = j;
    const std::string tail = s.substr(fractionEnd);
    const size_t digits = fractionEnd - fractionStart;

    if (p > 0 && digits < static_cast<size_t>(p)) {
        std::string kept = s.substr(0, fractionEnd);
        if (pad) kept.append(static_cast<size_t>(p) - digits, '0');
        else if (trim) trimZeros(kept, fractionStart);
        s = kept + tail;
        return;
    }
    const size_t keptEnd = p <= 0 ? integerEnd : fractionStart + static_cast<size_t>(p);
    std::string kept = s.substr(0, keptEnd);
    const size_t decider = p <= 0 ? fractionStart : keptEnd;
    if (round && decider < fractionEnd && s[decider] >= '5') {
        long k = static_cast<long>(kept.size()) - 1;
        bool carry = true;
        while (carry && k >= 0) {
            char c = kept[static_cast<size_t>(k)];
            if (c == sep) {
                --k;
                continue;
            }
            if (!isDigit(c)) break;
            if (c == '9') {
                kept[static_cast<size_t>(k)] = '0';
                --k;
            } else {
                kept[static_cast<size_t>(k)] = static_cast<char>(c + 1);
                carry = false;
            }
        }
        if (carry) {
            kept.insert(static_cast<size_t>(k + 1), "1");
            ++fractionStart;
        }
    }
    if (trim && p > 0) trimZeros(kept, fractionStart);
    s = kept + tail;
}

std::string printed(double value, int precision, bool exponent) {
    int n = exponent ? std::snprintf(nullptr, 0, "%.*E", precision, value)
                     : std::snprintf(nullptr, 0, "%.*f", precision, value);
    if (n <= 0) return std::string();
    std::string s(static_cast<size_t>(n), '\0');
    if (exponent) std::snprintf(s.data(), s.size() + 1, "%.*E", precision, value);
    else std::snprintf(s.data(), s.size() + 1, "%.*f", precision, value);
    return s;
}

std::string formatted(double value, int precision, bool comma, bool exponent) {
    std::string s = printed(value, precision, exponent);
    normalise(s, precision, true, false, comma, true);
    return s;
}

void copyBounded(char *buffer, size_t size, const std::string &s) {
    if (!buffer || size == 0) return;
    size_t n = s.size() < size ? s.size() : size - 1;
    std::memcpy(buffer, s.data(), n);
    buffer[n] = '\0';
}

// round(32767 * sin k) for k = 0 ... 90 degrees.
constexpr int16_t kSine[91] = {
    0,     572,   1144,  1715,  2286,  2856,  3425,  3993,  4560,  5126,  5690,  6252,  6813,  7371,
    7927,  8481,  9032,  9580,  10126, 10668, 11207, 11743, 12275, 12803, 13328, 13848, 14364, 14876,
    15383, 15886, 16384, 16876, 17364, 17846, 18323, 18794, 19260, 19720, 20173, 20621, 21062, 21497,
    21925, 22347, 22762, 23170, 23571, 23964, 24351, 24730, 25101, 25465, 25821, 26169, 26509, 26841,
    27165, 27481, 27788, 28087, 28377, 28659, 28932, 29196, 29451, 29697, 29934, 30162, 30381, 30591,
    30791, 30982, 31163, 31335, 31498, 31650, 31794, 31927, 32051, 32165, 32269, 32364, 32448, 32523,
    32587, 32642, 32687, 32722, 32747, 32762, 32767};

int16_t sineOf(int degrees) {
    // Negative angles turn the other way round.
    int a = degrees % 360;
    if (a < 0) a += 360;
    if (a < 90) return kSine[a];
    if (a < 180) return kSine[180 - a];
    if (a < 270) return static_cast<int16_t>(-kSine[a - 180]);
    return static_cast<int16_t>(-kSine[360 - a]);
}

}  // namespace

int vyrIsNumber(const char *text) { return parse(text, nullptr, Mode::Test); }

int vyrIsNumberOnly(const char *text) { return parse(text, nullptr, Mode::Strict); }

int vyrStrToReal(const char *text, double *out) {
    double v = 0;
    int r = parse(text, &v, Mode::Value);
    if (out) *out = v;
    return r;
}

double vyrAtof(const char *text) {
    double v = 0;
    return parse(text, &v, Mode::Value) ? v : 0.0;
}

void vyrNumFormat(char *buffer, size_t size, int16_t precision, int16_t round, int16_t pad, int16_t comma,
                  int16_t trim) {
    if (!buffer || size == 0) return;
    size_t length = strnlen(buffer, size);
    if (length == size) return;  // not a terminated text within its buffer
    std::string s(buffer, length);
    normalise(s, precision, round != 0, pad != 0, comma != 0, trim != 0);
    if (s.size() < size) std::memcpy(buffer, s.c_str(), s.size() + 1);
}

void vyrRealToStr(char *buffer, size_t size, double value, int16_t precision, int16_t comma, int16_t exponent) {
    if (!buffer || size == 0) return;
    std::string s = formatted(value, precision, comma != 0, exponent != 0);
    if (s.size() >= size && !exponent) s = formatted(value, precision, comma != 0, true);
    copyBounded(buffer, size, s);
}

void vyrRealToStrAuto(char *buffer, size_t size, double value, int16_t comma, int16_t exponent) {
    double magnitude = std::fabs(value);
    bool useExponent = exponent || (value != 0 && std::fabs(std::log10(magnitude)) > 6);
    vyrRealToStr(buffer, size, value, magnitude < 1 ? 11 : 4, comma, useExponent ? 1 : 0);
}

double vyrFactorial(int16_t n) {
    double r = 1;
    for (int k = 2; k <= n; ++k) r *= k;
    return r;
}

int16_t vyrISin(int16_t degrees) { return sineOf(degrees); }

int16_t vyrICos(int16_t degrees) { return sineOf(static_cast<int>(degrees) + 90); }
