// Numbers as text: the parser with both decimal separators, the normaliser
// and the formatters, which never write past their buffer.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "layer/core/vyrnum.h"

namespace {

TEST(Num, NumberTests) {
    struct Case {
        const char *text;
        int number;  // vyrIsNumber
        int only;    // vyrIsNumberOnly
    } cases[] = {
        {"12abc", 1, 0},   {".5x", 1, 0},        {" - 5", 1, 1},      {".", 0, 0},
        {"-", 0, 0},       {"", 0, 0},           {"e5", 0, 0},        {" 1,5 E 3 ", 1, 1},
        {"1e", 1, 0},      {"1e1000", 1, 1},     {"1e10000", 1, 0},   {"5.", 1, 1},
        {",25", 1, 1},     {"+ 1 . 5", 1, 0},    {"1.5e-3 x", 1, 0},  {"  3  ", 1, 1},
        {"1.2.3", 1, 0},   {"--1", 0, 0},        {"\t1", 0, 0},       {"1 e +2", 1, 1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(vyrIsNumber(c.text), c.number) << '"' << c.text << '"';
        EXPECT_EQ(vyrIsNumberOnly(c.text), c.only) << '"' << c.text << '"';
    }
    EXPECT_EQ(vyrIsNumber(nullptr), 0);
    EXPECT_EQ(vyrIsNumberOnly(nullptr), 0);
}

TEST(Num, Parsing) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char *text;
        int ok;
        double value;  // what vyrStrToReal leaves
        double atof;
    } cases[] = {
        {"1,25", 1, 1.25, 1.25},
        {"1.25", 1, 1.25, 1.25},
        {"abc", 0, 0, 0},
        {"1.5e", 0, 1.5, 0},        // the exponent has no digits
        {" - 2,5 E - 2xyz", 1, -0.025, -0.025},
        {"-7 abc", 1, -7, -7},
        {"1 ,5", 1, 1, 1},          // a blank ends the number before the separator
        {"1e1000", 1, inf, inf},
        {"-1e1000", 1, -inf, -inf},
        {"1e-1000", 1, 0, 0},
        {"1e10000", 1, inf, inf},   // reading stops at 1000; the last digit stays
        {"2E+3", 1, 2000, 2000},
        {"0.000", 1, 0, 0},
        {"-", 0, 0, 0},
        {",5e65", 1, 5e64, 5e64},   // no integer digits, beyond the exact powers
        {".5e77", 1, 5e76, 5e76},
    };
    for (const Case &c : cases) {
        double v = -99;
        EXPECT_EQ(vyrStrToReal(c.text, &v), c.ok) << c.text;
        EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        EXPECT_DOUBLE_EQ(vyrAtof(c.text), c.atof) << c.text;
    }
    // A long fraction: every digit at its own place value.
    const char *forty = "0.1234567890123456789012345678901234567890";
    EXPECT_NEAR(vyrAtof(forty), 0.12345678901234567890, 1e-16);
    EXPECT_NEAR(vyrAtof("0,0000000000000000000000000000000000000007"), 7e-40, 1e-52);
    // A text much longer than any buffer of the layer is read to its end.
    std::string digits(5000, '1');
    EXPECT_EQ(vyrIsNumberOnly(digits.c_str()), 1);
    EXPECT_TRUE(std::isinf(vyrAtof(digits.c_str())));
    EXPECT_EQ(vyrAtof(nullptr), 0.0);
}

// Every accepted decimal text gives the double strtod gives, bit for bit.
TEST(Num, ParsingRoundsAsStrtodDoes) {
    std::vector<std::string> texts = {
        // Halfway between two doubles, just below and just above.
        "9007199254740993", "9007199254740992.5", "9007199254740993.0000000000000001",
        "1.00000000000000011102230246251565404236316680908203125",
        "1.00000000000000011102230246251565404236316680908203124",
        "1.00000000000000011102230246251565404236316680908203126",
        "2.2250738585072011e-308", "2.2250738585072012e-308", "2.2250738585072014e-308",
        // Denormals, the least of them and the halfway case below it.
        "4.9406564584124654e-324", "2.4703282292062327e-324", "2.4703282292062328e-324", "1e-320",
        "3e-324", "1e-330",
        // The largest, the text that still rounds to it, and beyond.
        "1.7976931348623157e308", "1.7976931348623158e308", "1.7976931348623159e308",
        "179769313486231570000000000000000000000000000000000000000000000000000000000000000000000000000000000"
        "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
        "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
        "00000000000000000",
        // Exact powers and the edges of the quick path.
        "1e22", "1e23", "9007199254740991e22", "9007199254740993e-22", "123456789012345678901234567890",
        "0.1", "0.3", "-0", "000123.4500", "0.000123456", "9007199254740993e-5", "1234567890123456789",
        "12345678901234567890", "0.0000000000000000000000000000000000000000000001", "1e-1000", "1e1000",
        "0.1234567890123456789012345678901234567890", "7.2057594037927933e16"};
    std::mt19937_64 random(21);
    for (int i = 0; i < 20000; ++i) {
        // Random bit patterns cover every exponent; shortest texts and 17 digits.
        double v = std::bit_cast<double>(random());
        if (!std::isfinite(v)) continue;
        char text[64];
        auto end = std::to_chars(text, text + sizeof text, v).ptr;
        texts.emplace_back(text, end);
        std::snprintf(text, sizeof text, "%.17g", v);
        texts.emplace_back(text);
        std::snprintf(text, sizeof text, "%.17f", std::ldexp(static_cast<double>(random() >> 11), -30));
        texts.emplace_back(text);
        // Numbers as tables hold them: few digits, leading zeros too.
        const double small = std::ldexp(static_cast<double>(random() >> 11), -53) * 2000 - 1000;
        std::snprintf(text, sizeof text, "%.*f", static_cast<int>(random() % 9), small);
        texts.emplace_back(text);
        std::snprintf(text, sizeof text, "%07.3fe%d", std::fabs(small), static_cast<int>(random() % 45) - 22);
        texts.emplace_back(text);
    }
    for (const std::string &t : texts) {
        double v = -99;
        ASSERT_EQ(vyrStrToReal(t.c_str(), &v), 1) << t;
        const double expected = std::strtod(t.c_str(), nullptr);
        EXPECT_EQ(std::bit_cast<uint64_t>(v), std::bit_cast<uint64_t>(expected)) << t;
        // The decimal comma reads the same.
        std::string comma = t;
        for (char &c : comma)
            if (c == '.') c = ',';
        EXPECT_EQ(std::bit_cast<uint64_t>(vyrAtof(comma.c_str())), std::bit_cast<uint64_t>(expected)) << comma;
    }
}

// Plain numbers of eight characters or more are read a word at a time; a
// leading blank sends the same text through the grammar, which skips it.
// Both ways agree on every text built of a sign, digits, a separator, more
// digits and something after them, at every length about a word's.
TEST(Num, WordReadingAgreesWithTheGrammar) {
    const char *signs[] = {"", "-", "+", "--", "- "};
    const char *separators[] = {"", ".", ",", ".."};
    const char *tails[] = {"", " ", "x", "e5", "E-3", "\xfa", "\xff\xff", "0", "/", ":"};
    const std::string digits = "9081726354";
    for (const char *sign : signs)
        for (size_t ni = 0; ni <= 10; ++ni)
            for (const char *separator : separators)
                for (size_t nf = 0; nf <= 10; ++nf)
                    for (const char *tail : tails) {
                        const std::string text = std::string(sign) + digits.substr(0, ni) + separator +
                                                 digits.substr(10 - nf) + tail;
                        double word = -99, grammar = -99;
                        const int a = vyrStrToReal(text.c_str(), &word);
                        const int b = vyrStrToReal((" " + text).c_str(), &grammar);
                        ASSERT_EQ(a, b) << text;
                        ASSERT_EQ(std::bit_cast<uint64_t>(word), std::bit_cast<uint64_t>(grammar)) << text;
                    }
}

// Normalising a printed number in place.
TEST(Num, NumFormat) {
    struct Case {
        const char *in;
        int p, round, pad, comma, trim;
        const char *out;
    } cases[] = {
        {"3.14159", 2, 1, 0, 0, 1, "3.14"},
        {"2.50000", 3, 1, 0, 0, 1, "2.5"},
        {"1.5", 3, 0, 1, 0, 0, "1.500"},
        {"12", 2, 0, 1, 1, 0, "12,00"},
        {"1.23456E+007", 2, 1, 0, 0, 0, "1.23E+007"},
        {"0.999", 2, 1, 0, 0, 0, "1.00"},
        {"99.96", 1, 1, 0, 0, 0, "100.0"},
        {"-99.96", 1, 1, 0, 0, 1, "-100"},
        {" - 9.5", 0, 1, 0, 0, 0, " - 10"},
        {"3.7", 0, 1, 0, 0, 0, "4"},
        {"3.7", 0, 0, 0, 0, 0, "3"},
        {"1,250", 2, 0, 0, 0, 1, "1.25"},
        {"1.20", 4, 0, 0, 0, 1, "1.2"},
        {"1.000", 4, 0, 0, 0, 1, "1"},
        {"1.20", 4, 0, 0, 1, 0, "1,20"},
        {"12E5", 2, 0, 1, 0, 0, "12.00E5"},
        {"", 2, 1, 1, 0, 1, ""},
        {"   ", 2, 1, 1, 0, 1, "   "},
        {"-", 2, 1, 1, 0, 1, "-"},
        {"inf", 2, 1, 1, 0, 1, "inf"},
        {".5", 0, 1, 0, 0, 0, "1"},
    };
    for (const Case &c : cases) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s", c.in);
        vyrNumFormat(buf, sizeof buf, static_cast<int16_t>(c.p), static_cast<int16_t>(c.round),
                     static_cast<int16_t>(c.pad), static_cast<int16_t>(c.comma), static_cast<int16_t>(c.trim));
        EXPECT_STREQ(buf, c.out) << '"' << c.in << "\" p " << c.p;
    }
}

TEST(Num, NumFormatAtItsLimits) {
    // p + length above 250: unchanged.
    std::string t250 = "1." + std::string(248, '5');
    char big[300];
    std::snprintf(big, sizeof big, "%s", t250.c_str());
    vyrNumFormat(big, sizeof big, 1, 1, 0, 0, 1);
    EXPECT_EQ(std::string(big), t250);
    std::string t249 = "1." + std::string(247, '5');
    std::snprintf(big, sizeof big, "%s", t249.c_str());
    vyrNumFormat(big, sizeof big, 1, 1, 0, 0, 1);
    EXPECT_STREQ(big, "1.6");

    // A result that would not fit its buffer leaves the buffer as it was.
    char exact[6] = "99.96";
    vyrNumFormat(exact, sizeof exact, 1, 1, 0, 0, 0);  // "100.0" fits in 6
    EXPECT_STREQ(exact, "100.0");
    char tight[5] = "9.96";
    vyrNumFormat(tight, sizeof tight, 1, 1, 0, 0, 0);  // "10.0" fits in 5
    EXPECT_STREQ(tight, "10.0");
    char padded[8] = "12";
    vyrNumFormat(padded, sizeof padded, 6, 0, 1, 0, 0);  // "12.000000" needs 10
    EXPECT_STREQ(padded, "12");
    char unterminated[4] = {'1', '.', '5', '5'};
    vyrNumFormat(unterminated, sizeof unterminated, 1, 1, 0, 0, 0);
    EXPECT_EQ(std::memcmp(unterminated, "1.55", 4), 0);
}

TEST(Num, Formatters) {
    struct Case {
        double v;
        int p, comma, exponent;
        const char *out;
    } cases[] = {
        {3.14159, 2, 0, 0, "3.14"},
        {2.5, 3, 1, 0, "2,5"},
        {-0.0004, 3, 0, 0, "-0"},
        {1234.5, 2, 0, 1, "1.23E+03"},
        {100, 0, 0, 0, "100"},
        {0.125, 2, 0, 0, "0.12"},  // printf rounds the binary value
    };
    for (const Case &c : cases) {
        char buf[64];
        vyrRealToStr(buf, sizeof buf, c.v, static_cast<int16_t>(c.p), static_cast<int16_t>(c.comma),
                     static_cast<int16_t>(c.exponent));
        EXPECT_STREQ(buf, c.out) << c.v;
    }
    struct AutoCase {
        double v;
        int comma, exponent;
        const char *out;
    } autos[] = {
        {0, 0, 0, "0"},
        {1234567.0, 0, 0, "1.2346E+06"},
        {0.5, 0, 0, "0.5"},
        {123.456, 0, 0, "123.456"},
        {123.456, 1, 0, "123,456"},
        {1000000.0, 0, 0, "1000000"},
        {0.0000001, 0, 0, "1E-07"},
        {-2.0, 0, 1, "-2E+00"},
    };
    for (const AutoCase &c : autos) {
        char buf[64];
        vyrRealToStrAuto(buf, sizeof buf, c.v, static_cast<int16_t>(c.comma), static_cast<int16_t>(c.exponent));
        EXPECT_STREQ(buf, c.out) << c.v;
    }
}

TEST(Num, FormattersStayInsideTheirBuffer) {
    // A huge value in the fixed form does not fit: the exponent form does.
    char buf[16];
    std::memset(buf, '#', sizeof buf);
    vyrRealToStr(buf, sizeof buf, 1e300, 4, 0, 0);
    EXPECT_STREQ(buf, "1E+300");
    // Even the exponent form is too long for this buffer: cut, still terminated.
    char tiny[4];
    vyrRealToStr(tiny, sizeof tiny, -1.5e300, 4, 0, 0);
    EXPECT_EQ(std::strlen(tiny), 3u);
    char one[1] = {'x'};
    vyrRealToStr(one, sizeof one, 5, 2, 0, 0);
    EXPECT_EQ(one[0], '\0');
    vyrRealToStr(nullptr, 10, 5, 2, 0, 0);
    // Many decimals: the printed text is longer than the normaliser takes.
    char wide[512];
    vyrRealToStr(wide, sizeof wide, 1.0 / 3, 300, 0, 0);
    EXPECT_EQ(std::strncmp(wide, "0.3333", 6), 0);
    EXPECT_LT(std::strlen(wide), sizeof wide);
    char guarded[24];
    std::memset(guarded, '#', sizeof guarded);
    vyrRealToStrAuto(guarded, 8, -1.0 / 3, 0, 0);
    EXPECT_EQ(std::strlen(guarded), 7u);
    EXPECT_EQ(guarded[8], '#');
}

TEST(Num, FactorialAndIntegerSine) {
    EXPECT_EQ(vyrFactorial(0), 1.0);
    EXPECT_EQ(vyrFactorial(1), 1.0);
    EXPECT_EQ(vyrFactorial(-5), 1.0);
    EXPECT_EQ(vyrFactorial(5), 120.0);
    EXPECT_TRUE(std::isfinite(vyrFactorial(170)));
    EXPECT_TRUE(std::isinf(vyrFactorial(171)));
    struct Case {
        int16_t degrees, sine;
    } sines[] = {{0, 0},       {30, 16384},   {90, 32767},  {150, 16384}, {180, 0},
                 {210, -16384}, {270, -32767}, {330, -16384}, {360, 0},    {450, 32767},
                 {32767, 3993}, {-90, -32767}};
    for (const Case &c : sines) EXPECT_EQ(vyrISin(c.degrees), c.sine) << c.degrees;
    EXPECT_EQ(vyrICos(0), 32767);
    EXPECT_EQ(vyrICos(90), 0);
    EXPECT_EQ(vyrICos(180), -32767);
    EXPECT_EQ(vyrICos(32767), vyrISin(32767 % 360 + 90));
    for (int k = 0; k <= 90; ++k)
        EXPECT_EQ(vyrISin(static_cast<int16_t>(k)), static_cast<int16_t>(std::lround(32767 * std::sin(k * M_PI / 180) + 1e-9)))
            << k;
}

}  // namespace
