// Excel (BIFF) and Lotus import and their number formats.
#include <array>
#include <cmath>
#include <limits>

#include "tests/app/worksheet/test_import_fixture.h"
#include "tests/support/boxes.h"

using namespace importtest;

// ---- number decoders ----

struct RkCase {
    // The lowest bit asks for a division by 100, and the next one says that the upper 30 bits are
    // a signed integer. With that second bit clear they are the top of a double whose remaining
    // bits are zero. So (12345 << 2) | 3 gives 12345 / 100 = 123.45, and 0x3FF00001 gives 1.0 /
    // 100 = 0.01.
    uint32_t rk;
    double value;
};

class RkNumbers : public ::testing::TestWithParam<RkCase> {};

TEST_P(RkNumbers, Decode) { EXPECT_EQ(decodeRkNumber(GetParam().rk), GetParam().value); }

// The negative integers become unsigned before they are shifted, since the cast binds tighter than
// the shift: -7 ends as 0xFFFFFFE6. The decoder has to carry the sign back down from bit 31.
INSTANTIATE_TEST_SUITE_P(Cases, RkNumbers,
                         ::testing::Values(RkCase{0x00000000, 0}, RkCase{0x00000002, 0},
                                           RkCase{(12345u << 2) | 2, 12345}, RkCase{(12345u << 2) | 3, 123.45},
                                           RkCase{static_cast<uint32_t>(-7) << 2 | 2, -7},
                                           RkCase{static_cast<uint32_t>(-250) << 2 | 3, -2.5},
                                           RkCase{0x3FF00000, 1.0}, RkCase{0x3FF00001, 0.01},
                                           RkCase{0xC0040000, -2.5}, RkCase{0x40934A40, 1234.5625}));

struct Wk3Case {
    // Held unsigned so that the bit patterns can be written in hex; the test casts to int16_t,
    // which makes 0xFFFE the value -2, and the decoder halves it to -1.
    uint16_t w;
    double value;
};

class Wk3Numbers : public ::testing::TestWithParam<Wk3Case> {};

// The scaled cases multiply by factors such as 0.05 that a double cannot hold exactly, hence the
// comparison within a few units in the last place.
TEST_P(Wk3Numbers, Decode) {
    EXPECT_DOUBLE_EQ(decodeWk3SmallNumber(static_cast<int16_t>(GetParam().w)), GetParam().value);
}

// A set lowest bit marks a scaled number: bits 1 to 3 choose the factor and the upper twelve bits
// are the signed number. packed(10, 2) is 0x00A5, and with the factor 0.05 it decodes to 0.5. With
// the lowest bit clear the upper fifteen bits are a plain integer.
constexpr uint16_t packed(int n, int scale) {
    return static_cast<uint16_t>((n << 4) | (scale << 1) | 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, Wk3Numbers,
                         ::testing::Values(Wk3Case{0x0002, 1}, Wk3Case{0x0000, 0}, Wk3Case{0xFFFE, -1},
                                           Wk3Case{0x7FFE, 16383}, Wk3Case{packed(10, 2), 0.5},
                                           Wk3Case{packed(3, 0), 15000}, Wk3Case{packed(3, 1), 1500},
                                           Wk3Case{packed(10, 3), 0.05}, Wk3Case{packed(10, 4), 0.005},
                                           Wk3Case{packed(10, 5), 0.0005}, Wk3Case{packed(7, 6), 3.5},
                                           Wk3Case{packed(7, 7), 3.5},
                                           Wk3Case{static_cast<uint16_t>(packed(-3, 6)), -1.5}));

// Builds the x87 layout, lowest byte first: eight bytes of mantissa with its leading 1 stored,
// then a 15-bit exponent biased by 16383 with the sign in the top bit. For -5 the exponent 16385
// means 2^2 and the mantissa 0xA0... means 1.25.
std::array<uint8_t, 10> extended(bool negative, int exponent, uint64_t mantissa) {
    std::array<uint8_t, 10> b{};
    for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(mantissa >> (8 * i));
    b[8] = static_cast<uint8_t>(exponent & 0xFF);
    b[9] = static_cast<uint8_t>(((exponent >> 8) & 0x7F) | (negative ? 0x80 : 0));
    return b;
}

TEST(Extended10, DecodesZeroInfinityUnderflowAndValues) {
    struct Case {
        std::array<uint8_t, 10> bytes;
        double value;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // A double's exponent ends at 1023, so 2^1100 must become infinity, and 2^-1100 lies below the
    // smallest denormal and must become 0. The largest exponent, 0x7FFF, gives infinity whatever
    // the fraction is. The mantissa for 12.59 has its low 12 bits clear, so it fits the 53 bits of
    // a double and can be compared exactly.
    const Case cases[] = {
        {extended(false, 0, 0), 0},
        {extended(true, 0, 0), 0},
        {extended(false, 16383, 0x8000000000000000u), 1},
        {extended(true, 16385, 0xA000000000000000u), -5},
        {extended(false, 16383 - 1, 0xC000000000000000u), 0.75},
        {extended(false, 0x7FFF, 0x8000000000000000u), inf},
        {extended(true, 0x7FFF, 0xC000000000000000u), -inf},
        {extended(false, 16383 + 1100, 0x8000000000000000u), inf},
        {extended(false, 1, 0x8000000000000000u), 0},
        {extended(false, 16383 - 1100, 0x8000000000000000u), 0},
        {extended(false, 16383 + 3, 0xC970A3D70A3D7000u), 12.59},
    };
    for (const Case &c : cases) {
        // The table is const, so the decoder gets a writable copy.
        std::array<uint8_t, 10> copy = c.bytes;
        EXPECT_EQ(decodeExtended10(copy.data()), c.value);
    }
}

// The three alignment marks go, but a backslash at the front stays part of the text.
TEST(LotusLabel, DropsTheAlignmentPrefix) {
    for (const char *prefixed : {"'word", "\"word", "^word"}) {
        std::string s = prefixed;
        fixLotusLabel(s);
        EXPECT_EQ(s, "word");
    }
    std::string plain = "\\word";
    fixLotusLabel(plain);
    EXPECT_EQ(plain, "\\word");
}

// ---- Excel ----

std::string cellHead(unsigned row, unsigned column, int attributes) {
    // The row comes before the column, the opposite of wksCell. The zero bytes that follow are two
    // for records numbered from 512 up and three for the BIFF2 records 2, 3 and 4; a wrong count
    // shifts the value behind them.
    std::string s;
    le16(s, row);
    le16(s, column);
    return s + std::string(static_cast<size_t>(attributes), '\0');
}

// The length is passed because the payload holds zero bytes, at which a plain literal would end.
// The version word is 0x0600, BIFF8, which allows 65536 rows.
std::string biffBof() { return record(0x0809, std::string("\0\x06\x10\0", 4)); }

// The caret is at (7, 5), yet the cells are expected at the row and column their records name. The
// caret matters just for the size of the table, checked at the end.
TEST_F(Import, ExcelCellsOfEveryKind) {
    std::string f = biffBof();
    std::string dim;
    // First row, end row, first column, end column: three rows by four columns.
    for (unsigned v : {0u, 3u, 0u, 4u}) le16(dim, v);
    f += record(512, dim + std::string(2, '\0'));
    std::string p = cellHead(0, 0, 2);
    le16(p, 5);
    f += record(516, p + "Title");
    p = cellHead(1, 1, 2);
    leDouble(p, 3.14159265358979);
    f += record(515, p);
    p = cellHead(1, 2, 2);
    le32(p, (12345u << 2) | 3);
    f += record(638, p);
    p = cellHead(1, 3, 2);
    le32(p, static_cast<uint32_t>(-42) << 2 | 2);
    f += record(638, p);
    // The first byte is the value and the second tells an error from a boolean, so 07 01 is an
    // error and 01 00 is TRUE.
    f += record(517, cellHead(2, 1, 2) + std::string("\x01\x00", 2));
    f += record(517, cellHead(2, 2, 2) + std::string("\x00\x00", 2));
    f += record(517, cellHead(2, 3, 2) + std::string("\x07\x01", 2));
    p = cellHead(3, 1, 3);
    le16(p, 65535);
    f += record(2, p);
    // A BIFF2 label has a one-byte length where record 516 has two. The literal is split because a
    // hex escape would otherwise take the letters a, b and c as further digits.
    f += record(4, cellHead(3, 2, 3) + "\x03" "abc");
    p = cellHead(3, 3, 3);
    leDouble(p, -0.5);
    f += record(3, p);
    // A blank cell leaves no text, and row() drops it from the end of the line.
    f += record(513, cellHead(3, 4, 2));
    f += record(0x000A, "");  // end of file, read as any other record
    ASSERT_EQ(run(importExcelData, f, 7, 5), 1);
    EXPECT_EQ(cell(0, 0), "Title");
    EXPECT_EQ(row(1), (Strings{"3.14159265358979", "123.45", "-42"}));
    EXPECT_EQ(row(2), (Strings{"1 (TRUE)", "0 (FALSE)", "#ERROR"}));
    EXPECT_EQ(row(3), (Strings{"65535", "abc", "-0.5"}));
    EXPECT_GE(doc_->lineCount, 7 + 3);
    EXPECT_GE(doc_->columnCount, 5 + 4);
}

// Labels are cut to 60 characters after one question to the user, and the next record is still
// found, as the reader moves on by the record's own length.
TEST_F(Import, ExcelLongLabelAsksAndCuts) {
    std::string p = cellHead(1, 1, 2);
    le16(p, 80);
    std::string f = record(516, p + std::string(80, 'L'));
    p = cellHead(1, 2, 2);
    le16(p, 1);
    f += record(516, p + "k");
    ASSERT_EQ(run(importExcelData, f), 1);
    EXPECT_EQ(cell(1, 1), std::string(60, 'L'));
    EXPECT_EQ(cell(1, 2), "k");
    EXPECT_EQ(testsupport::boxTexts().size(), 1u);

    testsupport::clearBoxes();

    testsupport::boxAnswer() = -1;
    testsupport::boxAnswer() = 0;
    // With the question answered by 0 the run counts as cancelled and the label is not stored.
    EXPECT_EQ(run(importExcelData, record(516, cellHead(2, 1, 2) + std::string("\x50\0", 2) + std::string(80, 'M'))),
              0);
    EXPECT_EQ(cell(2, 1), "");
}

TEST_F(Import, ExcelCompoundDocumentIsRefused) {
    std::string f("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    // The eight signature bytes plus 504 make one full header sector of 512 bytes.
    f += std::string(504, '\0');
    ASSERT_EQ(resizeTable(doc_, 3, 4), 1);
    EXPECT_EQ(run(importExcelData, f), 0);
    EXPECT_TRUE(shown("newer kind"));
    // Nothing of the container is taken for cells, nor does the table grow.
    EXPECT_EQ(doc_->lineCount, 3);
    EXPECT_EQ(doc_->columnCount, 4);
    for (int32_t l = 0; l < 3; ++l) EXPECT_EQ(row(l, 0), Strings{}) << "line " << l;
}

TEST_F(Import, ExcelHugeDimensionsDoNotSizeAhead) {
    std::string dim;
    // The largest sheet the format holds, from a file of two records.
    for (unsigned v : {0u, 65535u, 0u, 255u}) le16(dim, v);
    std::string p = cellHead(1, 1, 2);
    leDouble(p, 2);
    ASSERT_EQ(run(importExcelData, record(0, dim) + record(515, p)), 1);
    EXPECT_EQ(cell(1, 1), "2");
    // Taken at its word the dimensions record would ask for some 16 million cells; the table must
    // follow the cells really read. The product is taken in 64 bits so that it cannot overflow.
    EXPECT_LT(int64_t{doc_->lineCount} * doc_->columnCount, 1000);
}

struct Damaged {
    // Becomes part of the test's name, so it has to be unique within its list and made of letters
    // and digits.
    const char *name;
    std::string bytes;
};

class ExcelDamaged : public Import, public ::testing::WithParamInterface<Damaged> {};

// The sound record in front shows that an error further on fails the import without undoing
// earlier cells.
TEST_P(ExcelDamaged, EndsWithoutReadingPastTheRecord) {
    std::string good = cellHead(1, 1, 2);
    leDouble(good, 9);
    EXPECT_EQ(run(importExcelData, record(515, good) + GetParam().bytes), 0);
    EXPECT_EQ(cell(1, 1), "9");  // what was read stays
}

// The header still promises 14 bytes of payload but 11 are there, so the length has to be checked
// against the end of the data.
std::string cutShort() {
    std::string p = cellHead(2, 1, 2);
    leDouble(p, 1);
    std::string r = record(515, p);
    return r.substr(0, r.size() - 3);
}

// Here the record is complete and the length inside it is too large: 200 characters announced,
// three present.
std::string labelBeyondPayload() {
    std::string p = cellHead(2, 1, 2);
    le16(p, 200);
    return record(516, p + "abc");
}

// The header of typeOnly stops after the type 0x0203, which is 515. The TooShort cases have a
// correct record length but a payload that ends before the value does.
INSTANTIATE_TEST_SUITE_P(Cases, ExcelDamaged,
                         ::testing::Values(Damaged{"typeOnly", std::string("\x03\x02", 2)},
                                           Damaged{"cutShort", cutShort()},
                                           Damaged{"numberTooShort", record(515, cellHead(2, 1, 2) + "ab")},
                                           Damaged{"rkTooShort", record(638, cellHead(2, 1, 1))},
                                           Damaged{"labelBeyondPayload", labelBeyondPayload()},
                                           Damaged{"biff2LabelBeyondPayload",
                                                   record(4, cellHead(2, 1, 3) + "\xff" "abc")},
                                           Damaged{"boolerrTooShort", record(517, cellHead(2, 1, 2) + "\x01")},
                                           Damaged{"dimensionsTooShort", record(512, "abc")}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- Lotus ----

std::string wksCell(unsigned type, unsigned column, unsigned row, const std::string &value) {
    // One byte precedes the place, and the column comes before the row.
    std::string p(1, '\xff');
    le16(p, column);
    le16(p, row);
    return record(type, p + value);
}

std::string wk3Cell(unsigned type, unsigned row, unsigned column, const std::string &value) {
    // The column has a single byte here, so a value above 255 would be silently cut to its low
    // eight bits.
    std::string p;
    le16(p, row);
    p += '\0';
    p += static_cast<char>(column);
    return record(type, p + value);
}

TEST_F(Import, WksCellsLandAtTheirFilePlace) {
    std::string f = record(0, std::string("\x06\x04", 2));
    std::string v;
    le16(v, static_cast<unsigned>(-12) & 0xFFFF);
    f += wksCell(13, 0, 0, v);
    v.clear();
    leDouble(v, 1234.56789012);
    f += wksCell(14, 1, 1, v);
    f += wksCell(15, 2, 1, std::string("'word\0", 6));
    v.clear();
    leDouble(v, 42.25);
    // The formula's result is stored as a double in front of its code; the cell takes that result
    // and the bytes after it must not disturb it.
    f += wksCell(16, 3, 1, v + std::string("\x05\x00\x01\x02\x03", 5));
    f += wk3Cell(23, 1, 4, std::string(10, '\x11'));  // a WK3 record in a WKS file is skipped
    f += record(1, "");
    ASSERT_EQ(run(importLotusData, f, 6, 6), 1);
    EXPECT_EQ(cell(0, 0), "-12");
    EXPECT_EQ(row(1), (Strings{"1234.56789012", "word", "42.25"}));
}

TEST_F(Import, Wk3CellsAndNumbers) {
    // A first record of 26 bytes is read as WK3, whether filled with 0x10 or with zeros, and the
    // two bytes 06 04 as WKS.
    std::string f = record(0, std::string(26, '\x10'));
    std::string v;
    le16(v, packed(10, 2));
    f += wk3Cell(24, 1, 1, v);
    auto ten = extended(false, 16383, 0xC000000000000000u);  // 1.5
    f += wk3Cell(23, 1, 2, std::string(reinterpret_cast<const char *>(ten.data()), 10));
    auto zero = extended(false, 0, 0);
    f += wk3Cell(25, 1, 3, std::string(reinterpret_cast<const char *>(zero.data()), 10) + "formula");
    f += wk3Cell(22, 2, 1, std::string("^centred\0", 9));
    f += wk3Cell(22, 2, 2, "no terminator");
    // If it were read, this zero would replace the 0.5 already at (1, 1).
    f += wksCell(14, 1, 1, std::string(8, '\0'));  // a WKS record in a WK3 file is skipped
    ASSERT_EQ(run(importLotusData, f), 1);
    EXPECT_EQ(row(1), (Strings{"0.5", "1.5", "0"}));
    EXPECT_EQ(row(2), (Strings{"centred", "no terminator"}));
}

// The same cut to 60 characters as in Excel, but without a question. The alignment mark does not
// count towards them.
TEST_F(Import, LotusLabelLongerThanTheBufferIsCut) {
    std::string f = record(0, std::string("\x06\x04", 2)) + wksCell(15, 1, 1, "'" + std::string(400, 'z'));
    ASSERT_EQ(run(importLotusData, f), 1);
    EXPECT_EQ(cell(1, 1), std::string(60, 'z'));
    EXPECT_TRUE(testsupport::boxTexts().empty());
}

class LotusDamaged : public Import, public ::testing::WithParamInterface<Damaged> {};

TEST_P(LotusDamaged, EndsWithoutReadingPastTheRecord) {
    // The case's name picks the kind of file, so a new WK3 case must have a name starting with
    // wk3.
    const bool wk3 = std::string(GetParam().name).rfind("wk3", 0) == 0;
    std::string f = wk3 ? record(0, std::string(26, '\0')) : record(0, std::string("\x06\x04", 2));
    std::string v;
    // The same word serves both kinds: a WKS integer is 2, while WK3 drops the clear lowest bit
    // and gives 1.
    le16(v, 2);
    f += wk3 ? wk3Cell(24, 1, 1, v) : wksCell(13, 1, 1, v);
    EXPECT_EQ(run(importLotusData, f + GetParam().bytes), 0);
    EXPECT_EQ(cell(1, 1), wk3 ? "1" : "2");
}

// The negative skip case has 12 bytes, one fewer than the five of the place and the eight of the
// result, so a length worked out by subtraction would fall below zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, LotusDamaged,
    ::testing::Values(Damaged{"wksCutShort", std::string("\x0e\x00\x0d\x00\xff\x01", 6)},
                      Damaged{"wksFormulaNegativeSkip", record(16, std::string("\xff\x01\0\x01\0abcdefg", 12))},
                      Damaged{"wksNumberTooShort", record(14, std::string("\xff\x01\0\x01\0", 5))},
                      Damaged{"wksLabelWithoutPlace", record(15, "ab")},
                      Damaged{"wk3FormulaTooShort", record(25, std::string("\x01\0\0\x01" "abc", 7))},
                      Damaged{"wk3PackedTooShort", record(24, std::string("\x01\0\0", 3))},
                      Damaged{"wk3HeaderOnly", std::string("\x17\x00", 2)}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- cells beyond what the format holds ----

struct Outside {
    const char *name;
    int (*reader)(ImportRun &, const uint8_t *, size_t);
    std::string head;   // read before the far cell: one cell at (1, 1)
    std::string far;    // the cell the format cannot hold
};

class CellOutsideTheFormat : public Import, public ::testing::WithParamInterface<Outside> {};

// A place out of range ends the run with an alert, unlike a long label, which is cut and kept.
TEST_P(CellOutsideTheFormat, IsRefusedAsDamageKeepingWhatWasRead) {
    EXPECT_EQ(run(GetParam().reader, GetParam().head + GetParam().far), 0);
    EXPECT_TRUE(shown("cannot take more cells"));
    EXPECT_NE(cell(1, 1), "");
    // The few bytes never sized the table for their far cell.
    EXPECT_LE(doc_->lineCount, 20);
    EXPECT_LE(doc_->columnCount, 20);
}

std::string biffNumber(unsigned row, unsigned column, double v) {
    std::string p = cellHead(row, column, 2);
    leDouble(p, v);
    return record(515, p);
}
std::string biffLabel(unsigned row, unsigned column, const std::string &text) {
    std::string p = cellHead(row, column, 2);
    le16(p, static_cast<unsigned>(text.size()));
    return record(516, p + text);
}
// Version 0x0500 lowers the limit to 16384 rows, so row 16384, counted from 0, is the first one
// refused.
std::string biff5Bof() { return record(0x0809, std::string("\0\x05\x10\0", 4)); }
// Both numbers are ends, one past the last row or column, and both starts are 0.
std::string dimensions(unsigned rows, unsigned columns) {
    std::string d;
    for (unsigned v : {0u, rows, 0u, columns}) le16(d, v);
    return record(512, d + std::string(2, '\0'));
}
std::string wksInteger(unsigned column, unsigned row) {
    std::string v;
    le16(v, 7);
    return wksCell(13, column, row, v);
}
std::string wk3Packed(unsigned row, unsigned column) {
    std::string v;
    le16(v, 2);
    return wk3Cell(24, row, column, v);
}
const std::string kWksBof = record(0, std::string("\x06\x04", 2));
const std::string kWk3Bof = record(0, std::string(26, '\0'));

INSTANTIATE_TEST_SUITE_P(
    Cases, CellOutsideTheFormat,
    ::testing::Values(
        // A 30-byte stream of the kind that asked for 2.5 GB: one label far out.
        Outside{"excelLabelAtColumn28086", importExcelData, biffNumber(1, 1, 1), biffLabel(16347, 28086, std::string(18, 'x'))},
        Outside{"excelColumn256", importExcelData, biffBof() + biffNumber(1, 1, 1), biffNumber(2, 256, 1)},
        Outside{"biff5Row16384", importExcelData, biff5Bof() + biffNumber(1, 1, 1), biffNumber(16384, 1, 1)},
        Outside{"biff2Row16384", importExcelData, record(9, std::string(4, '\0')) + biffNumber(1, 1, 1),
                record(3, std::string("\0\x40\x01\0\0\0\0", 7) + std::string(8, '\0'))},
        Outside{"dimensionsOf1000Columns", importExcelData, biffNumber(1, 1, 1), dimensions(10, 1000)},
        Outside{"dimensionsBeyondBiff5Rows", importExcelData, biff5Bof() + biffNumber(1, 1, 1), dimensions(20000, 2)},
        // The 16-byte file of the kind that asked for 4-5 GB: an integer at (32000, 32000).
        Outside{"wksIntegerAt32000", importLotusData, wksInteger(1, 1), wksInteger(32000, 32000)},
        Outside{"wksLine8192", importLotusData, kWksBof + wksInteger(1, 1), wksInteger(1, 8192)},
        Outside{"wksColumn256", importLotusData, kWksBof + wksInteger(1, 1), wksInteger(256, 1)},
        Outside{"wk3Line8192", importLotusData, kWk3Bof + wk3Packed(1, 1), wk3Packed(8192, 1)}),
    [](const auto &info) { return std::string(info.param.name); });

// The counterpart of the refusals above: the last row and column of each format must pass without
// an alert. The four runs share one table, so the values differ to keep an older cell from passing
// for a new one; (8191, 255) goes from 7 to 1.
TEST_F(Import, TheLargestCellsOfEachFormatAreRead) {
    const std::string biff8Bof = biffBof();
    ASSERT_EQ(run(importExcelData, biff8Bof + biffNumber(65535, 255, 3)), 1);
    EXPECT_EQ(cell(65535, 255), "3");
    ASSERT_EQ(run(importExcelData, biff5Bof() + biffNumber(16383, 255, 4)), 1);
    EXPECT_EQ(cell(16383, 255), "4");
    ASSERT_EQ(run(importLotusData, kWksBof + wksInteger(255, 8191)), 1);
    EXPECT_EQ(cell(8191, 255), "7");
    ASSERT_EQ(run(importLotusData, kWk3Bof + wk3Packed(8191, 255)), 1);
    EXPECT_EQ(cell(8191, 255), "1");
    EXPECT_TRUE(testsupport::boxTexts().empty());
}
