/*
 * Hands out zero-filled memory and gathers small helpers for 16-bit arithmetic, colour conversion,
 * in-place text editing and character sets. vyrMalloc and vyrAlloc2D draw on zeroedBlock,
 * vyrRealloc and vyrResize share resized, and the blocks go back through vyrFree or vyrFree2D. An
 * armed failure in g_failNext is used up by the first request that would really allocate, or by
 * vyrMemTakeFailure. The character converters look high bytes up in one table per direction, and
 * the Unicode table is composed from the outgoing one at compile time.
 */
#include "layer/core/vyrmem.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/pf_system.h"

namespace {

// One-shot flag: the exchange in failThisCall clears it as it reads it, so a single armed failure
// hits one caller even when several threads allocate at once.
std::atomic<bool> g_failNext{false};

// Read before it is taken: the locked exchange only when a failure is armed,
// not at every one of a drawing's hundreds of thousands of allocations.
bool failThisCall() { return g_failNext.load(std::memory_order_relaxed) && g_failNext.exchange(false); }

// The one place the runtime's allocator is called.
void *zeroedBlock(size_t size) {
    // Size is tested first, so an empty request returns null without using up an armed failure.
    if (size == 0 || failThisCall()) return nullptr;
    return std::calloc(1, size);
}

}  // namespace

void vyrMemFailNext() { g_failNext = true; }

int vyrMemTakeFailure() { return failThisCall() ? 1 : 0; }

namespace {
// 0 stands for "not set" and sends vyrMemCeiling to the platform's figure.
std::atomic<uint64_t> g_ceiling{0};
}

uint64_t vyrMemCeiling() {
    // Loaded once into a local, so the value tested is also the value returned if another thread
    // changes it in between.
    const uint64_t set = g_ceiling.load();
    return set ? set : pfMemoryCeiling();
}

void vyrMemSetCeiling(uint64_t bytes) { g_ceiling = bytes; }

void *vyrMalloc(int32_t size) {
    // Sizes are signed here; a negative one cast to size_t would become an enormous request.
    if (size <= 0) return nullptr;
    return zeroedBlock(static_cast<size_t>(size));
}

namespace {
// Shared body of vyrRealloc and vyrResize. On a failed or negative request it returns null and
// leaves the old block valid and still owned by the caller, so the result must be checked before
// the old pointer is overwritten. A size of 0 frees the block and also returns null. oldSize has
// to be the true old size, because it decides what is copied and what is cleared.
void *resized(void *block, int32_t newSize, int32_t oldSize, bool clear) {
    // A null block makes this a plain allocation, which is zero-filled whatever `clear` says.
    if (!block) return vyrMalloc(newSize);
    if (newSize == 0) {
        std::free(block);
        return nullptr;
    }
    if (newSize < 0 || failThisCall()) return nullptr;
    if (oldSize < 0) oldSize = 0;
    void *grown = std::realloc(block, static_cast<size_t>(newSize));
    if (!grown) {
        // The runtime may refuse to resize in place yet still find a fresh block.
        grown = std::calloc(1, static_cast<size_t>(newSize));
        if (!grown) return nullptr;
        // Only the part both sizes share is copied: going from 100 to 40 bytes copies 40, from 40
        // to 100 copies 40 and leaves the other 60 as calloc zeroed them.
        std::memcpy(grown, block, static_cast<size_t>(std::min(oldSize, newSize)));
        std::free(block);
        return grown;
    }
    // realloc leaves the gained bytes undefined, so growing from 40 to 100 clears the 60 bytes
    // from offset 40. Shrinking has nothing to clear.
    if (clear && newSize > oldSize)
        std::memset(static_cast<char *>(grown) + oldSize, 0, static_cast<size_t>(newSize - oldSize));
    return grown;
}
}  // namespace

void *vyrRealloc(void *block, int32_t newSize, int32_t oldSize) { return resized(block, newSize, oldSize, true); }

void *vyrResize(void *block, int32_t newSize, int32_t oldSize) { return resized(block, newSize, oldSize, false); }

void vyrFree(void *block) { std::free(block); }

void vyrMemRelease(void *at, int64_t bytes) {
    // The sign is checked before the cast, which would turn a negative count into a huge range.
    if (at && bytes > 0) pfMemRelease(at, static_cast<size_t>(bytes));
}

// Lays out a table of row pointers followed by the cells in one block, so a single vyrFree2D
// releases both. With 8-byte pointers, 3 rows of 4 two-byte cells take 24 bytes of pointers, 24 of
// cells and 4 spare, 52 in all, and the rows start at offsets 24, 32 and 40. The spare bytes also
// mean that zero rows still give a non-null block.
void *vyrAlloc2D(int32_t rows, int32_t columns, int32_t elementSize) {
    if (rows < 0 || columns < 0 || elementSize < 0) return nullptr;
    size_t pointers = 0, cells = 0, total = 0;
    // Each product and sum is checked, since a wrapped total would give a block too small for the
    // row pointers written below.
    if (__builtin_mul_overflow(static_cast<size_t>(rows), sizeof(void *), &pointers) ||
        __builtin_mul_overflow(static_cast<size_t>(rows), static_cast<size_t>(columns), &cells) ||
        __builtin_mul_overflow(cells, static_cast<size_t>(elementSize), &cells) ||
        __builtin_add_overflow(pointers, cells, &total) || __builtin_add_overflow(total, size_t{4}, &total))
        return nullptr;
    void *block = zeroedBlock(total);
    if (!block) return nullptr;
    auto **table = static_cast<char **>(block);
    char *data = static_cast<char *>(block) + pointers;
    const size_t rowBytes = static_cast<size_t>(columns) * static_cast<size_t>(elementSize);
    // These are absolute addresses into this very block, so it must not be resized: after a move
    // they would still point at the old place.
    for (int32_t i = 0; i < rows; ++i) table[i] = data + static_cast<size_t>(i) * rowBytes;
    return block;
}

void vyrFree2D(void *block) { vyrFree(block); }

// A zero divisor answers 0 rather than trapping: callers scale by window and
// page sizes that can be 0 for a moment.
int16_t vyrMulDiv(int16_t a, int16_t b, int16_t c) {
    if (c == 0) return 0;
    // The product of two 16-bit values fits in 32 bits. Division drops the fraction, so 7 * 10 / 4
    // gives 17, and a quotient beyond 16 bits is cut by the cast.
    return static_cast<int16_t>(int32_t{a} * b / c);
}

int16_t vyrMulDivRound(int16_t a, int16_t b, int16_t c) {
    if (c == 0) return 0;
    // Half the divisor is added before dividing, so for positive arguments 7 * 10 / 4 becomes (70
    // + 2) / 4 = 18 where vyrMulDiv gives 17.
    return static_cast<int16_t>((int32_t{a} * b + c / 2) / c);
}

// Computes a * c / b: the divisor is the middle argument here, unlike in the two functions above.
int16_t vyrMulDivRoundAway(int16_t a, int16_t b, int16_t c) {
    if (b == 0) return 0;
    // 2 * a * c reaches 2^31 for the extreme arguments: keep it in 64 bits.
    const auto e = static_cast<int16_t>(int64_t{2} * a * c / b);
    // e is twice the quotient, and stepping it away from zero before halving rounds halves
    // outward. For 1 * 1 / 2, e is 1 and the result 1; for -1 * 1 / 2, e is -1 and the result -1.
    return static_cast<int16_t>(e >= 0 ? (e + 1) / 2 : (e - 1) / 2);
}

// Sorts ascending in place by swapping neighbours until a pass makes no swap. Sorted input costs
// one pass, but the worst case grows with the square of count, so it suits short lists.
void vyrSortShorts(int16_t *values, int32_t count) {
    if (!values || count < 2) return;
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (int32_t i = 0; i + 1 < count; ++i) {
            if (values[i] > values[i + 1]) {
                std::swap(values[i], values[i + 1]);
                swapped = true;
            }
        }
    }
}

int32_t vyrRound(double x) {
    // Out-of-range and NaN inputs saturate instead of being undefined.
    if (std::isnan(x)) return 0;
    // Halves go away from zero: 2.5 becomes 3.0 and -2.5 becomes -3.0 before the cast drops the
    // fraction.
    const double r = x >= 0 ? x + 0.5 : x - 0.5;
    // The limits are tested on the shifted value, because that is what gets cast.
    if (r >= 2147483647.0) return INT32_MAX;
    if (r <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(r);
}

int32_t vyrRoundB(double x) { return vyrRound(x); }

double vyrPow(double x, double y) {
    const bool integral = std::isfinite(y) && y == std::trunc(y);
    // Repeated multiplication is kept for the exponents it was always used
    // for; huge counts go to the runtime, which gives the same value.
    if (integral && (std::fabs(y) < 12 || x < 0) && std::fabs(y) < 32767) {
        // 0 to the power 0 answers 0 here, where std::pow would give 1.
        if (y == 0) return x == 0 ? 0.0 : 1.0;
        const int n = static_cast<int>(std::fabs(y));
        double r = 1;
        for (int i = 0; i < n; ++i) r *= x;
        // A negative exponent is the reciprocal of the positive power: for 2 and -3 the loop
        // reaches 8 and the result is 0.125.
        return y > 0 ? r : 1 / r;
    }
    return std::pow(x, y);
}

namespace {
constexpr double kPi = 3.141592653589793;
}

// Half a circle is 180 degrees or 200 grads, which gives the factors of these four conversions.
double vyrDegToRad(double x) { return x * kPi / 180; }
double vyrRadToDeg(double x) { return x * 180 / kPi; }
double vyrGradToRad(double x) { return x * kPi / 200; }
double vyrRadToGrad(double x) { return x * 200 / kPi; }

void vyrBeep() { pfBeep(1380, 100); }

// Opens a gap by moving the tail one byte up, so the buffer must have room for one more byte than
// it holds; its capacity is not known here. A position equal to the length appends, and one beyond
// it is ignored.
void vyrStrInsertChar(char *text, int32_t position, char c) {
    if (!text || position < 0) return;
    const size_t length = std::strlen(text);
    const auto pos = static_cast<size_t>(position);
    if (pos > length) return;
    // The extra 1 carries the terminator along: for "abc" at position 1, three bytes move and
    // inserting 'x' gives "axbc".
    std::memmove(text + pos + 1, text + pos, length - pos + 1);
    text[pos] = c;
}

void vyrStrDeleteChar(char *text, int32_t position) {
    if (!text || position < 0) return;
    const size_t length = std::strlen(text);
    const auto pos = static_cast<size_t>(position);
    // A position equal to the length is refused, since it would remove the terminator.
    if (pos >= length) return;
    std::memmove(text + pos, text + pos + 1, length - pos);
}

// Works byte by byte, so the address needs no 16-bit alignment.
void vyrSwap16(void *twoBytes) {
    auto *p = static_cast<unsigned char *>(twoBytes);
    std::swap(p[0], p[1]);
}

// Measures hue on a circle of 1530 steps, six sectors of 255, then scales it down to 0 to 255.
// Pure green has rc 255, gc 0 and bc 255, so hh is 510 and the hue (510 + 3) / 6 = 85. Greys have
// saturation 0 and get hue 0. Outputs that are not wanted may be null.
void vyrRgbToHsv(VyrRgb rgb, int16_t *hue, int16_t *saturation, int16_t *value) {
    const int16_t r = rgb.red, g = rgb.green, b = rgb.blue;
    const int16_t max = std::max({r, g, b});
    const int16_t min = std::min({r, g, b});
    const auto delta = static_cast<int16_t>(max - min);
    const int16_t s = max == 0 ? 0 : vyrMulDiv(delta, 255, max);
    int16_t h = 0;
    // As max is at most 255, a non-zero saturation means delta is non-zero too, so the divisions
    // below have a real divisor.
    if (s != 0) {
        const int32_t rc = vyrMulDiv(static_cast<int16_t>(max - r), 255, delta);
        const int32_t gc = vyrMulDiv(static_cast<int16_t>(max - g), 255, delta);
        const int32_t bc = vyrMulDiv(static_cast<int16_t>(max - b), 255, delta);
        int32_t hh;
        if (r == max) hh = bc - gc;
        else if (g == max) hh = 510 + rc - bc;
        else hh = 1020 + gc - rc;
        // Reds that lean to blue come out negative and wrap: (255, 0, 128) gives 127 - 255 = -128,
        // then 1402 and hue 234.
        if (hh < 0) hh += 1530;
        h = static_cast<int16_t>((hh + 3) / 6);
    }
    if (hue) *hue = h;
    if (saturation) *saturation = s;
    if (value) *value = max;
}

void vyrHsvToRgb(int16_t hue, int16_t saturation, int16_t value, VyrRgb *out) {
    if (!out) return;
    const auto v = static_cast<uint8_t>(value);
    if (saturation == 0) {
        *out = {v, v, v};
        return;
    }
    // The full circle is 1530; hue 255 lands on it and counts as 0.
    int32_t hh = (6 * int32_t{hue}) % 1530;
    if (hh < 0) hh += 1530;
    const int32_t sector = hh / 255;
    // f is the distance into the sector. One channel stays at v, one at the floor p, and the third
    // falls as q or rises as t. Hue 85 gives hh 510, sector 2 and f 0, so with full saturation and
    // value the result is pure green again.
    const auto f = static_cast<int16_t>(hh - 255 * sector);
    const auto p = static_cast<uint8_t>(vyrMulDiv(value, static_cast<int16_t>(255 - saturation), 255));
    const auto q = static_cast<uint8_t>(
        vyrMulDiv(value, static_cast<int16_t>(255 - vyrMulDiv(saturation, f, 255)), 255));
    const auto t = static_cast<uint8_t>(vyrMulDiv(
        value, static_cast<int16_t>(255 - vyrMulDiv(saturation, static_cast<int16_t>(255 - f), 255)), 255));
    switch (sector) {
    case 0: *out = {v, t, p}; break;
    case 1: *out = {q, v, p}; break;
    case 2: *out = {p, v, t}; break;
    case 3: *out = {p, q, v}; break;
    case 4: *out = {t, p, v}; break;
    default: *out = {v, p, q}; break;
    }
}

// Moves each channel towards white: factor 255 keeps the colour and 0 gives white. With factor 55
// a channel of 100 becomes 155 * 200 / 255 + 100 = 221. The clamp catches factors outside 0 to
// 255.
void vyrRgbTint(VyrRgb *out, VyrRgb rgb, int16_t factor) {
    if (!out) return;
    auto tint = [factor](uint8_t c) {
        const int32_t r = (255 - c) * (255 - int32_t{factor}) / 255 + c;
        return static_cast<uint8_t>(std::clamp(r, 0, 255));
    };
    *out = {tint(rgb.red), tint(rgb.green), tint(rgb.blue)};
}

void vyrRgbAdd(VyrRgb *inOut, VyrRgb other) {
    if (!inOut) return;
    // The sum is formed in int, so 200 + 100 stops at 255 instead of wrapping to 44.
    auto add = [](uint8_t a, uint8_t b) { return static_cast<uint8_t>(std::min(a + b, 255)); };
    *inOut = {add(inOut->red, other.red), add(inOut->green, other.green), add(inOut->blue, other.blue)};
}

void vyrRgbSub(VyrRgb *inOut, VyrRgb other) {
    if (!inOut) return;
    auto sub = [](uint8_t a, uint8_t b) { return static_cast<uint8_t>(std::max(a - b, 0)); };
    *inOut = {sub(inOut->red, other.red), sub(inOut->green, other.green), sub(inOut->blue, other.blue)};
}

namespace {

// Upper halves only; 0x7F: no equivalent in the code page.
constexpr uint8_t kToAnsi[128] = {
    0xC7, 0xFC, 0xE9, 0xE2, 0xE4, 0xE0, 0xE5, 0xE7, 0xEA, 0xEB, 0xE8, 0xEF, 0xEE, 0xEC, 0xC4, 0xC5,
    0xC9, 0xE6, 0xC6, 0xF4, 0xF6, 0xF2, 0xFB, 0xF9, 0xFF, 0xD6, 0xDC, 0xA2, 0xA3, 0xA5, 0xDF, 0x83,
    0xE1, 0xED, 0xF3, 0xFA, 0xF1, 0xD1, 0x96, 0x97, 0xBF, 0x7F, 0x7F, 0xBD, 0xBC, 0xA1, 0xAB, 0xBB,
    0xE3, 0xF5, 0xD8, 0xF8, 0x9C, 0x8C, 0xC0, 0xC3, 0xD5, 0xA8, 0xB4, 0x86, 0xB6, 0xA9, 0xAE, 0x99,
    0x7F, 0x7F, 0xBA, 0xB9, 0xB2, 0xB3, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0xAA, 0x7F, 0x7F, 0x7F,
    0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0xA7, 0x97, 0x7F,
    0x7F, 0xDF, 0x7F, 0x7F, 0x7F, 0x7F, 0xB5, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F,
    0x7F, 0xB1, 0x7F, 0x7F, 0x7F, 0x7F, 0xF7, 0x7F, 0xB0, 0x95, 0xB7, 0x7F, 0x7F, 0xB2, 0xB3, 0x7F,
};

// 0x3F: no equivalent in the layer's set. Every letter of 1252 that the set
// holds maps onto it, in its own case (spreadsheet labels keep their names).
constexpr uint8_t kFromAnsi[128] = {
    0x3F, 0x3F, 0x3F, 0x9F, 0x3F, 0x3F, 0x3F, 0x3F, 0x5E, 0x3F, 0x3F, 0x3F, 0xB5, 0x3F, 0x3F, 0x3F,
    0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0xB4, 0x3F, 0x3F, 0x3F,
    0x3F, 0x3F, 0x9B, 0x9C, 0x3F, 0x9D, 0x3F, 0xDD, 0x3F, 0x3F, 0xCC, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
    0x3F, 0xF1, 0x3F, 0x3F, 0x3F, 0xE6, 0x3F, 0x3F, 0x3F, 0x3F, 0xC2, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
    0xB6, 0x3F, 0x3F, 0xB7, 0x8E, 0x8F, 0x92, 0x80, 0xD4, 0x90, 0xD2, 0xD3, 0x3F, 0xD6, 0xD7, 0xD8,
    0xD1, 0xA5, 0xE3, 0xE0, 0xE2, 0xE5, 0x99, 0x3F, 0xB2, 0xEB, 0xE9, 0xEA, 0x9A, 0xED, 0xE8, 0xE1,
    0x85, 0xA0, 0x83, 0xB0, 0x84, 0x86, 0x91, 0x87, 0x8A, 0x82, 0x88, 0x89, 0x8D, 0xA1, 0x8C, 0x8B,
    0xD0, 0xA4, 0x95, 0xA2, 0x93, 0xB1, 0x94, 0x3F, 0xB3, 0x97, 0xA3, 0x96, 0x81, 0xEC, 0xE7, 0x98,
};

// Code page 1252, 0x80 to 0x9F (0: unassigned); above that it is Latin-1.
constexpr uint16_t kAnsiHigh[32] = {
    0x20AC, 0x0000, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x0000, 0x017D, 0x0000,
    0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x0000, 0x017E, 0x0178,
};

// Code page 850, 0x80 to 0xFF: what the layer's set shows where it has no
// equivalent in 1252.
constexpr uint16_t kCp850High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

// Maps each byte of the layer's set to Unicode by going through its 1252 counterpart, and falls
// back to code page 850 where there is none.
struct UnicodeTable {
    uint16_t codes[256];
    constexpr UnicodeTable() : codes() {
        for (int b = 0; b < 256; ++b) {
            if (b < 0x80) {
                codes[b] = static_cast<uint16_t>(b);
                continue;
            }
            const uint8_t ansi = kToAnsi[b - 0x80];
            uint16_t code = 0;
            // From 0xA0 up, 1252 and Unicode agree, so only 0x80 to 0x9F needs the lookup. A code
            // still 0 afterwards sends the byte to the fallback below.
            if (ansi != 0x7F) code = ansi >= 0xA0 ? ansi : ansi >= 0x80 ? kAnsiHigh[ansi - 0x80] : ansi;
            codes[b] = code != 0 ? code : kCp850High[b - 0x80];
        }
    }
};

// Evaluated by the compiler, so it is ready before any start-up code asks for it.
constexpr UnicodeTable kUnicode;

// char may be signed; without this step a byte from 0x80 up would become a negative table index.
inline unsigned char byteOf(char c) { return static_cast<unsigned char>(c); }

}  // namespace

const uint16_t *vyrCharsetUnicodeTable() { return kUnicode.codes; }

uint16_t vyrAnsiUnicode(unsigned char b) { return b < 0x80 || b >= 0xA0 ? b : kAnsiHigh[b - 0x80]; }

// Not reversible: several bytes share a target and the unmatched ones all become 0x7F, so text
// converted there and back can change.
char vyrCharToPm(char c) {
    const unsigned char b = byteOf(c);
    return b < 0x80 ? c : static_cast<char>(kToAnsi[b - 0x80]);
}

char vyrCharFromPm(char c) {
    const unsigned char b = byteOf(c);
    return b < 0x80 ? c : static_cast<char>(kFromAnsi[b - 0x80]);
}

void vyrToPmCodepage(char *text) {
    if (!text) return;
    // One byte replaces one byte and the table holds no zero, so the length stays the same and no
    // terminator appears early.
    for (; *text; ++text) *text = vyrCharToPm(*text);
}

void vyrFromPmCodepage(char *text) {
    if (!text) return;
    for (; *text; ++text) *text = vyrCharFromPm(*text);
}

// Rewrites special bytes in place and returns the new length. Sub- and superscript codes become a
// mark plus a plain character, so the text can grow: an x followed by byte 2 becomes "x_2", and
// byte 0xC4 becomes "^2". Run it once per text, as some replacements, such as 1 or 194, lie in the
// ranges tested here and would be converted again.
int32_t vyrTextToPm(char *text) {
    if (!text) return 0;
    static constexpr char kSuperLetters[] = "aeilmnorst";
    static constexpr uint8_t kGreek[12] = {1, 2, 182, 16, 194, 19, 13, 20, 6, 17, 198, 4};
    // Marks are inserted only while the text stays within a 1023-character buffer.
    constexpr size_t kMarkLimit = 1022;
    size_t length = std::strlen(text);
    for (size_t i = 0; i < length; ++i) {
        const unsigned char b = byteOf(text[i]);
        char mark = 0, replacement = 0;
        if (b == 0x9E) replacement = static_cast<char>(0xE1);
        else if (b >= 1 && b <= 9) mark = '_', replacement = static_cast<char>('0' + b);
        else if (b == 10) mark = '_', replacement = '0';
        else if (b >= 0xC2 && b <= 0xCB) mark = '^', replacement = static_cast<char>('0' + (b - 0xC2));
        else if (b >= 0xCC && b <= 0xD5) mark = '^', replacement = kSuperLetters[b - 0xCC];
        else if (b >= 0xE0 && b <= 0xEB) replacement = static_cast<char>(kGreek[b - 0xE0]);
        else continue;
        text[i] = replacement;
        // At the limit the replacement still goes in, only without its mark.
        if (mark && length < kMarkLimit) {
            // The mark goes in at i and pushes the replacement to i + 1; the extra step on i then
            // passes over it.
            vyrStrInsertChar(text, static_cast<int32_t>(i), mark);
            ++length;
            ++i;
        }
    }
    return static_cast<int32_t>(length);
}
