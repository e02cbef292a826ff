/*
 * Pins down exact results of the layer's helpers for memory, scaling and rounding, strings,
 * colours and code pages, mostly through tables of inputs and expected values. The tests use no
 * fixture, so two pieces of state could leak from one into the next. vyrMemFailNext arms a failure
 * that the next allocation uses up, and each test that arms it makes that call at once.
 * pfSetCharset installs a table for the platform's conversions, and the last test puts an identity
 * table in its place before it ends.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/pf_text.h"
#include "layer/core/vyrmem.h"

namespace {

// Looks at the block byte by byte, whatever type it holds; a length of 0 counts as all zero.
bool allZero(const void *p, size_t n) {
    const auto *b = static_cast<const unsigned char *>(p);
    for (size_t i = 0; i < n; ++i)
        if (b[i]) return false;
    return true;
}

TEST(Memory, MallocZeroFillsAndRefusesEmptySizes) {
    EXPECT_EQ(vyrMalloc(0), nullptr);
    // A negative size is refused like 0 and must not turn into a huge unsigned one.
    EXPECT_EQ(vyrMalloc(-5), nullptr);
    void *p = vyrMalloc(64);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(allZero(p, 64));
    vyrFree(p);
    vyrFree(nullptr);
}

TEST(Memory, ReallocKeepsOldBytesAndZeroesGrowth) {
    auto *p = static_cast<unsigned char *>(vyrMalloc(10));
    ASSERT_NE(p, nullptr);
    // The values 1 to 10 contain no zero, so a lost byte cannot pass for a cleared one.
    for (int i = 0; i < 10; ++i) p[i] = static_cast<unsigned char>(i + 1);
    // The new size comes first, then the old one, which marks where clearing has to start: here
    // bytes 10 to 19.
    p = static_cast<unsigned char *>(vyrRealloc(p, 20, 10));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(p[i], i + 1);
    EXPECT_TRUE(allZero(p + 10, 10));
    // Shrinking and growing again must not bring back the old bytes.
    p = static_cast<unsigned char *>(vyrRealloc(p, 4, 20));
    ASSERT_NE(p, nullptr);
    // Bytes 4 to 9 held 5 to 10 before the block shrank to 4; after growing they must read zero.
    p = static_cast<unsigned char *>(vyrRealloc(p, 4000, 4));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[3], 4);
    EXPECT_TRUE(allZero(p + 4, 3996));
    vyrFree(p);
}

TEST(Memory, ReallocOfNullAllocatesAndToZeroFrees) {
    // With no old block the call is a plain allocation, cleared throughout.
    void *p = vyrRealloc(nullptr, 8, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(allZero(p, 8));
    EXPECT_EQ(vyrRealloc(p, 0, 8), nullptr);  // freed: ASan reports a leak otherwise
}

TEST(Memory, FailedReallocKeepsTheOldBlock) {
    auto *p = static_cast<char *>(vyrMalloc(6));
    ASSERT_NE(p, nullptr);
    std::strcpy(p, "abcde");
    vyrMemFailNext();
    // The result is not assigned to p: on failure the old block still belongs to the caller, and
    // overwriting p would lose it.
    EXPECT_EQ(vyrRealloc(p, 600, 6), nullptr);
    EXPECT_STREQ(p, "abcde");
    // The hook is spent after one call.
    p = static_cast<char *>(vyrRealloc(p, 600, 6));
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p, "abcde");
    vyrFree(p);
}

TEST(Memory, ResizeKeepsTheBytesAndFailsAsReallocDoes) {
    // A block of several pages, so that growing it may move it.
    constexpr int32_t kSmall = 1 << 20, kLarge = 3 << 20;
    auto *p = static_cast<unsigned char *>(vyrResize(nullptr, kSmall, 0));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(allZero(p, kSmall)) << "a new block is cleared";
    // A step of 4093 is just under a page of 4096, so every page is touched, each at a slightly
    // different offset. The values run from 1 to 251 and are never zero; the second probe, for
    // example, holds 4093 % 251 + 1 = 78.
    for (int32_t i = 0; i < kSmall; i += 4093) p[i] = static_cast<unsigned char>(i % 251 + 1);
    vyrMemFailNext();
    // As with vyrRealloc, a failure leaves the old block in p, and the next call grows that same
    // block.
    EXPECT_EQ(vyrResize(p, kLarge, kSmall), nullptr);
    p = static_cast<unsigned char *>(vyrResize(p, kLarge, kSmall));
    ASSERT_NE(p, nullptr);
    for (int32_t i = 0; i < kSmall; i += 4093) ASSERT_EQ(p[i], i % 251 + 1) << i;
    // Only the new block was checked for zeros; nothing is expected of what the gained bytes hold
    // before they are written.
    p[kLarge - 1] = 7;  // the room gained is usable
    // Size 0 gives the block back and returns null, so no vyrFree follows.
    EXPECT_EQ(vyrResize(p, 0, kLarge), nullptr);
}

TEST(Memory, ReleasedPagesReadZeroAndTheBytesAroundThemStay) {
    // Ranges that start and end within pages, on page boundaries, and span none.
    constexpr int32_t kBlock = 1 << 20;
    struct Case {
        // Offsets count from the start of the block, which need not lie on a page boundary itself.
        // The third range, 3000 bytes, is shorter than a page, so no byte of it may be cleared.
        int32_t at, bytes;
    } cases[] = {{64, kBlock - 128}, {4096 * 3, 4096 * 5}, {100, 3000}, {5000, 4096 * 2 + 10}};
    for (const Case &c : cases) {
        auto *p = static_cast<unsigned char *>(vyrMalloc(kBlock));
        ASSERT_NE(p, nullptr);
        // No byte starts as zero, so each zero found later was caused by the release.
        for (int32_t i = 0; i < kBlock; ++i) p[i] = static_cast<unsigned char>(i % 251 + 1);
        vyrMemRelease(p + c.at, c.bytes);
        int32_t zeros = 0;
        for (int32_t i = 0; i < kBlock; ++i) {
            if (p[i] == 0) {
                ++zeros;
                // Only whole pages inside the range are given back.
                ASSERT_TRUE(i >= c.at && i < c.at + c.bytes) << c.at << " " << i;
                // Clearing the low 12 bits gives the start of the 4096-byte page that holds the
                // byte: 0x12345 becomes 0x12000. That whole page must lie inside the range.
                const auto page = reinterpret_cast<uintptr_t>(p + i) & ~uintptr_t{4095};
                ASSERT_GE(page, reinterpret_cast<uintptr_t>(p + c.at)) << i;
                ASSERT_LE(page + 4096, reinterpret_cast<uintptr_t>(p + c.at + c.bytes)) << i;
            } else {
                ASSERT_EQ(p[i], i % 251 + 1) << i;
            }
        }
        // A range of many pages gives most of them back.
        if (c.bytes > kBlock / 2) {
            // Only the first range is this long. It can lose a partial page at either end, under
            // 8192 of its 1048448 bytes, so more than half must read zero.
            EXPECT_GT(zeros, c.bytes / 2) << c.at;
        }
        p[0] = 1;
        p[kBlock / 2] = 2;  // the block is still the caller's
        vyrFree(p);
    }
}

TEST(Memory, Alloc2DGivesZeroedRowsInOneBlock) {
    const int rows = 5, columns = 7;
    auto **table = static_cast<double **>(vyrAlloc2D(rows, columns, sizeof(double)));
    ASSERT_NE(table, nullptr);
    for (int i = 0; i < rows; ++i) {
        if (i > 0) {
            // Rows follow each other without a gap: each row pointer lies exactly seven doubles
            // after the one before.
            EXPECT_EQ(table[i] - table[i - 1], columns);
        }
        for (int j = 0; j < columns; ++j) {
            // Each cell is read before it is written, so a cell overlapping an earlier one that is
            // not zero would show here.
            EXPECT_EQ(table[i][j], 0.0);
            table[i][j] = i * 10 + j;  // every cell is inside the block
        }
    }
    // The last cell holds 4 * 10 + 6.
    EXPECT_EQ(table[4][6], 46.0);
    vyrFree2D(table);
}

TEST(Memory, Alloc2DRefusesSizesThatOverflow) {
    // The product is about 2^93, too large even for 64 bits, so checking it after multiplying
    // would come too late.
    EXPECT_EQ(vyrAlloc2D(INT32_MAX, INT32_MAX, INT32_MAX), nullptr);
    EXPECT_EQ(vyrAlloc2D(-1, 4, 4), nullptr);
    vyrMemFailNext();
    // The failure hook works on this allocator too.
    EXPECT_EQ(vyrAlloc2D(2, 2, 2), nullptr);
}

TEST(Arithmetic, ScalingRoundsAsDefined) {
    struct Case {
        // The first two results are a * b / c, the third is a * c / b. For 7, 1, 2 the first cuts
        // 3.5 to 3, the second rounds it to 4, and the third is 14. For -7 the second gives -3, as
        // its halves go upwards. The third rounds halves away from zero: 5 * 1 / 2 = 2.5 gives 3,
        // and -2.5 gives -3.
        int16_t a, b, c, mulDiv, round, away;
    } cases[] = {
        {7, 1, 2, 3, 4, 14},
        {5, 2, 1, 10, 10, 3},
        {-5, 2, 1, -10, -10, -3},
        {-7, 1, 2, -3, -3, -14},
        {300, 300, 10, 9000, 9000, 10},  // a * b exceeds 16 bits on the way
        {3, 4, 0, 0, 0, 0},          // zero divisor of the first two
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(std::to_string(k.a) + "," + std::to_string(k.b) + "," + std::to_string(k.c));
        EXPECT_EQ(vyrMulDiv(k.a, k.b, k.c), k.mulDiv);
        EXPECT_EQ(vyrMulDivRound(k.a, k.b, k.c), k.round);
        EXPECT_EQ(vyrMulDivRoundAway(k.a, k.b, k.c), k.away);
    }
    // Here b is the divisor, and a zero divisor gives 0.
    EXPECT_EQ(vyrMulDivRoundAway(3, 0, 4), 0);
    // 2 * a * c is 2^31 here; it must not overflow on the way.
    EXPECT_EQ(vyrMulDivRoundAway(-32768, 1, -32768), 0);
}

TEST(Arithmetic, SortShortsAscending) {
    // The two extremes are 65535 apart, more than 16 bits with a sign can hold, so the order must
    // not come from a 16-bit difference. The double 5 must stay double.
    std::vector<int16_t> v = {5, -3, 32767, 0, -32768, 5, 2};
    vyrSortShorts(v.data(), static_cast<int32_t>(v.size()));
    EXPECT_EQ(v, (std::vector<int16_t>{-32768, -3, 0, 2, 5, 5, 32767}));
    int16_t one = 9;
    vyrSortShorts(&one, 1);
    // With a count of 0 a null array is allowed.
    vyrSortShorts(nullptr, 0);
    EXPECT_EQ(one, 9);
}

TEST(Arithmetic, RoundHalvesAwayFromZero) {
    struct Case {
        // Values beyond the 32-bit range stop at its ends and NaN gives 0. 2147483646.2 lies just
        // below the upper end and must still be rounded, not clamped.
        double x;
        int32_t expected;
    } cases[] = {{2.5, 3},      {-2.5, -3},         {-2.4, -2},       {2.49, 2},
                 {0.0, 0},      {-0.5, -1},         {1e20, INT32_MAX}, {-1e20, INT32_MIN},
                 {NAN, 0},      {2147483646.2, 2147483646}};
    for (const auto &k : cases) {
        EXPECT_EQ(vyrRound(k.x), k.expected) << k.x;
        // Both functions must give the same answers, edge cases included.
        EXPECT_EQ(vyrRoundB(k.x), k.expected) << k.x;
    }
}

TEST(Arithmetic, PowMultipliesOutIntegralExponents) {
    // Differs from std::pow, which gives 1 for 0 to the power 0.
    EXPECT_EQ(vyrPow(0, 0), 0.0);
    EXPECT_EQ(vyrPow(5, 0), 1.0);
    // A negative exponent gives the reciprocal: 1 / 8.
    EXPECT_EQ(vyrPow(2, -3), 0.125);
    EXPECT_EQ(vyrPow(-2, 3), -8.0);
    EXPECT_EQ(vyrPow(-2, 20), 1048576.0);   // negative base: still multiplied out
    EXPECT_EQ(vyrPow(-0.5, -2), 4.0);
    EXPECT_DOUBLE_EQ(vyrPow(2, 0.5), std::sqrt(2.0));
    EXPECT_EQ(vyrPow(2, 30), 1073741824.0);
    // A negative base has no real result for a fractional exponent, so NaN comes back.
    EXPECT_TRUE(std::isnan(vyrPow(-8, 1.0 / 3)));
    // Exponents too large to count out fall to the runtime.
    EXPECT_EQ(vyrPow(-1, 1e9), 1.0);
    // 1e9 is even and 1e9 + 1 odd, and a double holds both exactly, so the sign shows that the
    // exponent was not rounded.
    EXPECT_EQ(vyrPow(-1, 1e9 + 1), -1.0);
    // 2^40000 is far beyond the largest double, which lies just under 2^1024.
    EXPECT_TRUE(std::isinf(vyrPow(-2, 40000)));
}

TEST(Arithmetic, AngleConversions) {
    EXPECT_DOUBLE_EQ(vyrDegToRad(180), 3.141592653589793);
    EXPECT_DOUBLE_EQ(vyrRadToDeg(3.141592653589793 / 2), 90);
    // A full circle has 400 grads, so 100 are a right angle.
    EXPECT_DOUBLE_EQ(vyrGradToRad(100), 3.141592653589793 / 2);
    EXPECT_DOUBLE_EQ(vyrRadToGrad(3.141592653589793), 200);
}

TEST(Strings, InsertAndDeleteCharacter) {
    // The functions get no buffer size, so the caller must leave room for each insertion. The
    // longest text here needs seven of the 16 bytes.
    char text[16] = "abc";
    vyrStrInsertChar(text, 0, 'X');
    EXPECT_STREQ(text, "Xabc");
    vyrStrInsertChar(text, 2, 'Y');
    EXPECT_STREQ(text, "XaYbc");
    vyrStrInsertChar(text, 5, 'Z');  // before the terminator: appends
    EXPECT_STREQ(text, "XaYbcZ");
    vyrStrInsertChar(text, 9, 'Q');  // beyond the text: nothing
    EXPECT_STREQ(text, "XaYbcZ");
    vyrStrDeleteChar(text, 0);
    EXPECT_STREQ(text, "aYbcZ");
    vyrStrDeleteChar(text, 4);
    EXPECT_STREQ(text, "aYbc");
    // Index 4 is now the terminator of "aYbc"; removing it would let the text run on.
    vyrStrDeleteChar(text, 4);  // the terminator stays
    EXPECT_STREQ(text, "aYbc");
}

TEST(Strings, Swap16) {
    unsigned char b[2] = {0x12, 0x34};
    vyrSwap16(b);
    EXPECT_EQ(b[0], 0x34);
    EXPECT_EQ(b[1], 0x12);
}

TEST(Colour, RgbToHsv) {
    struct Case {
        VyrRgb rgb;
        // All three run from 0 to 255, the hue for the full circle. For 100, 50, 25 the value is
        // the largest part, 100; the saturation is 75 * 255 / 100 = 191; the hue is 20 degrees, 20
        // * 255 / 360 = 14. Greys have no hue and get 0.
        int16_t h, s, v;
    } cases[] = {
        {{255, 0, 0}, 0, 255, 255},   {{0, 255, 0}, 85, 255, 255}, {{0, 0, 255}, 170, 255, 255},
        {{255, 255, 0}, 43, 255, 255}, {{128, 128, 128}, 0, 0, 128}, {{0, 0, 0}, 0, 0, 0},
        {{255, 0, 128}, 234, 255, 255}, {{100, 50, 25}, 14, 191, 100},
    };
    for (const auto &k : cases) {
        // -1 is no valid result, so an output left unwritten fails.
        int16_t h = -1, s = -1, v = -1;
        vyrRgbToHsv(k.rgb, &h, &s, &v);
        SCOPED_TRACE(std::to_string(k.rgb.red) + "," + std::to_string(k.rgb.green) + "," +
                     std::to_string(k.rgb.blue));
        EXPECT_EQ(h, k.h);
        EXPECT_EQ(s, k.s);
        EXPECT_EQ(v, k.v);
    }
}

// Yellow does not survive the way there and back: its hue of 42.5 is stored as 43, slightly past
// yellow, and red comes back as 252. Fractions are cut off: in the last row blue is 200 * 127 /
// 255 = 99.6 and becomes 99. Without saturation the result is grey at the given value.
TEST(Colour, HsvToRgb) {
    struct Case {
        int16_t h, s, v;
        VyrRgb rgb;
    } cases[] = {
        {255, 255, 255, {255, 0, 0}},  // hue 255 closes the circle
        {0, 255, 255, {255, 0, 0}},     {85, 255, 255, {0, 255, 0}},  {170, 255, 255, {0, 0, 255}},
        {43, 255, 255, {252, 255, 0}},  {0, 0, 77, {77, 77, 77}},      {128, 255, 255, {0, 252, 255}},
        {213, 255, 255, {255, 0, 252}}, {21, 128, 200, {200, 149, 99}},
    };
    for (const auto &k : cases) {
        // No row expects 1, 2 or 3 in these places, so an untouched part is noticed.
        VyrRgb out{1, 2, 3};
        vyrHsvToRgb(k.h, k.s, k.v, &out);
        SCOPED_TRACE(std::to_string(k.h) + "," + std::to_string(k.s) + "," + std::to_string(k.v));
        EXPECT_EQ(out.red, k.rgb.red);
        EXPECT_EQ(out.green, k.rgb.green);
        EXPECT_EQ(out.blue, k.rgb.blue);
    }
}

TEST(Colour, TintAddSub) {
    VyrRgb out{};
    // The tint is the share of the colour against white: 255 keeps the colour and 0 gives white.
    // Black at 128 gives 255 - 128 = 127.
    vyrRgbTint(&out, {0, 0, 0}, 128);
    EXPECT_EQ(out.red, 127);
    EXPECT_EQ(out.blue, 127);
    vyrRgbTint(&out, {10, 100, 250}, 255);
    EXPECT_EQ(out.red, 10);
    EXPECT_EQ(out.green, 100);
    EXPECT_EQ(out.blue, 250);
    vyrRgbTint(&out, {10, 100, 250}, 0);
    EXPECT_EQ(out.red, 255);
    EXPECT_EQ(out.green, 255);

    VyrRgb c{200, 10, 0};
    // Sums stop at 255: 200 + 100 does, while 10 + 20 stays 30.
    vyrRgbAdd(&c, {100, 20, 255});
    EXPECT_EQ(c.red, 255);
    EXPECT_EQ(c.green, 30);
    EXPECT_EQ(c.blue, 255);
    // Goes on from the sum above: 255 - 100 = 155, 30 - 40 stops at 0, and 255 - 5 = 250.
    vyrRgbSub(&c, {100, 40, 5});
    EXPECT_EQ(c.red, 155);
    EXPECT_EQ(c.green, 0);
    EXPECT_EQ(c.blue, 250);
}

TEST(CodePage, ConvertsUpperHalfOnly) {
    // The literal is split after \x81 because b and e are hex digits and would be read as part of
    // the escape.
    char text[] = "Hello \x81" "ber \xE1 \xC0";
    vyrToPmCodepage(text);
    // A byte without a counterpart, here 0xC0, becomes 0x7F; in the other direction the substitute
    // is '?'.
    EXPECT_STREQ(text, "Hello \xFC" "ber \xDF \x7F");
    char back[] = "Gr\xFC\xDF \x80!";
    vyrFromPmCodepage(back);
    EXPECT_STREQ(back, "Gr\x81\xE1 ?!");
    EXPECT_EQ(vyrCharToPm('A'), 'A');
    EXPECT_EQ(vyrCharToPm('\xFE'), '\xB3');
    // 1252 has the circumflex accent U+02C6 here, which falls back to the plain ASCII sign.
    EXPECT_EQ(vyrCharFromPm('\x88'), '^');
    EXPECT_EQ(vyrCharFromPm('\x7F'), '\x7F');
}

TEST(CodePage, EveryLetterOf1252ThatTheSetHoldsKeepsItsName) {
    // Through Unicode: a letter of 1252 reads as the byte of the set that
    // shows the same letter, in its own case, or '?' when the set has none.
    const uint16_t *set = vyrCharsetUnicodeTable();
    // Code points of the 1252 bytes 0x80 to 0x9F, with 0 where none is assigned. From 0xA0 on byte
    // and code point are equal, so no table is needed there.
    const uint16_t ansiHigh[32] = {0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                   0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                   0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    auto isLetter = [](uint16_t u) {
        // 0xD7 and 0xF7 are the multiplication and division signs in the middle of the letters.
        return (u >= 0xC0 && u <= 0xFF && u != 0xD7 && u != 0xF7) || u == 0xAA || u == 0xB5 || u == 0xBA ||
               u == 0x0152 || u == 0x0153 || u == 0x0160 || u == 0x0161 || u == 0x0178 || u == 0x017D ||
               u == 0x017E || u == 0x0192;
    };
    for (int a = 0x80; a < 0x100; ++a) {
        const uint16_t u = a >= 0xA0 ? static_cast<uint16_t>(a) : ansiHigh[a - 0x80];
        if (!isLetter(u)) continue;
        bool held = false;
        // Searches the whole upper half, so the expectation follows from the set itself and not
        // from the conversion under test.
        for (int b = 0x80; b < 0x100; ++b) held = held || set[b] == u;
        // A plain char may be negative, so the byte is made unsigned before it serves as an index.
        const auto got = static_cast<unsigned char>(vyrCharFromPm(static_cast<char>(a)));
        if (held) EXPECT_EQ(set[got], u) << std::hex << "1252 byte 0x" << a;
        else EXPECT_EQ(got, '?') << std::hex << "1252 byte 0x" << a;
    }
    // The letters that gave '?' or a letter of the other case.
    char text[] = "\xEC\xED\xEE\xEF\xD1\xF1\xCE\xCF";
    vyrFromPmCodepage(text);
    std::string shown;
    // These letters lie below U+0100, where code point and 1252 byte are equal, so the low byte
    // can be compared with the original text.
    for (const char *p = text; *p; ++p) shown += static_cast<char>(set[static_cast<unsigned char>(*p)] & 0xFF);
    EXPECT_EQ(shown, "\xEC\xED\xEE\xEF\xD1\xF1\xCE\xCF");
}

TEST(CodePage, LegacyTextBecomesMarkup) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"\x02\xC4", "_2^2"},
        {"H\x02O", "H_2O"},
        {"\x0A", "_0"},
        {"\x09\xCB", "_9^9"},
        {"x\xCC\xD5", "x^a^t"},
        {"\x9E", "\xE1"},
        {"\xE0\xE2\xEB", "\x01\xB6\x04"},  // Greek into symbol codes, not re-read as subscripts
        {"plain \x81", "plain \x81"},
    };
    for (const auto &k : cases) {
        // The zero fill ends the text, as memcpy brings no terminator. The spare room matters
        // because the text grows in place: "H\x02O" goes from three characters to the four of
        // "H_2O".
        char buf[1024] = {};
        std::memcpy(buf, k.in.data(), k.in.size());
        // The return value is the length after conversion.
        EXPECT_EQ(vyrTextToPm(buf), static_cast<int32_t>(k.out.size()));
        EXPECT_EQ(std::string(buf), k.out);
    }
}

TEST(CodePage, LegacyMarksStopAtTheBufferLimit) {
    // The length before conversion, with the one mark as last character; 1023 is the most that
    // fits beside the terminator.
    for (size_t before : {1020u, 1021u, 1022u, 1023u}) {
        std::vector<char> buf(1024, '\0');
        std::fill(buf.begin(), buf.begin() + static_cast<long>(before) - 1, 'a');
        buf[before - 1] = '\x03';
        const int32_t length = vyrTextToPm(buf.data());
        // The mark becomes two characters only while the text is shorter than 1022: 1021 grows to
        // 1022, but 1022 and 1023 keep their length.
        const size_t expected = before < 1022 ? before + 1 : before;
        SCOPED_TRACE(before);
        EXPECT_EQ(static_cast<size_t>(length), expected);
        EXPECT_EQ(std::strlen(buf.data()), expected);
        // The digit is written either way; at the limit only the '_' before it is dropped, leaving
        // the last 'a' there.
        EXPECT_EQ(buf[expected - 1], '3');
        EXPECT_EQ(buf[expected - 2], expected > before ? '_' : 'a');
    }
}

TEST(CodePage, UnicodeTableFollowsTheAnsiTable) {
    const uint16_t *table = vyrCharsetUnicodeTable();
    for (int b = 0; b < 0x80; ++b) EXPECT_EQ(table[b], b);
    for (int b = 0x80; b < 0x100; ++b) {
        // Ties the two tables together, so that a change to one without the other fails here.
        const auto ansi = static_cast<unsigned char>(vyrCharToPm(static_cast<char>(b)));
        // Where the layer's byte has a 1252 equivalent in its Latin-1 half,
        // the code point is that byte.
        if (ansi >= 0xA0) {
            EXPECT_EQ(table[b], ansi) << std::hex << b;
        }
        // Every byte of the upper half needs a code point, also those without a 1252 equivalent.
        EXPECT_NE(table[b], 0) << std::hex << b;
    }
    EXPECT_EQ(table[0x81], 0x00FC);  // u umlaut
    EXPECT_EQ(table[0xE1], 0x00DF);  // sharp s
    EXPECT_EQ(table[0x9F], 0x0192);  // 1252's 0x83
    EXPECT_EQ(table[0xA6], 0x2013);  // 1252's 0x96, en dash
    EXPECT_EQ(table[0xBF], 0x2122);  // 1252's 0x99, trade mark
    EXPECT_EQ(table[0xC0], 0x2514);  // no 1252 equivalent: the 850 box corner
    EXPECT_EQ(table[0xFF], 0x00A0);
}

TEST(CodePage, PlatformConvertsThroughTheLayerTable) {
    pfSetCharset(vyrCharsetUnicodeTable());
    // The length counts bytes of the set, four here; the umlaut takes two bytes in UTF-8, so five
    // come out.
    EXPECT_EQ(pfCharsetToUtf8("\x81" "ber", 4), "\xC3\xBC" "ber");
    // Sharp s has two bytes in the set; the platform writes the current one.
    EXPECT_EQ(pfUtf8ToCharset("\xC3\x9F"), "\xE1");
    // The en dash, U+2013, comes back as the byte at which the table above holds it.
    EXPECT_EQ(pfUtf8ToCharset("\xE2\x80\x93"), "\xA6");
    uint16_t latin1[256];
    for (int b = 0; b < 256; ++b) latin1[b] = static_cast<uint16_t>(b);
    // The installed table outlives the test, so an identity table replaces the layer's own for
    // whatever runs next.
    pfSetCharset(latin1);
}

}  // namespace
