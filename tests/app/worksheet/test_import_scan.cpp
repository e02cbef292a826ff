// Text import of large files read in pieces, and the scanning of lines and
// fields at every position of a machine word.
#include <cstdint>
#include <string>
#include <vector>

#include "app/worksheet/import_lines.h"
#include "app/worksheet/tablecells.h"
#include "layer/core/vyrcodec.h"
#include "tests/app/worksheet/test_import_fixture.h"
#include "tests/support/boxes.h"

using namespace importtest;

namespace {

// A field text of `len` characters that holds high bytes and never a
// separator, quote or line end.
std::string fieldText(size_t len, unsigned seed) {
    static const char kChars[] = "0123456789.-eE\x80\xe9\xff" "abcXYZ";
    std::string s;
    for (size_t i = 0; i < len; ++i) s += kChars[(seed * 7 + i * 13) % (sizeof kChars - 1)];
    return s;
}

// The field as a cell holds it: the file is not UTF-8, so its high bytes
// are read as Windows-1252.
std::string asRead(const std::string &field) { return vyrTextFromSystem(field.data(), field.size()); }

class Scan : public Import {};

}  // namespace

TEST_F(Scan, FieldsOfEveryLengthSplitAtTheirSeparator) {
    // Fields of 0 to 24 characters put each separator at every offset of an
    // 8-byte word, and every line end likewise.
    options_.separator = ',';
    std::string bytes;
    std::vector<Strings> expected;
    const char ends[] = {'\n', '\r', '\x1e'};
    for (unsigned l = 0; l < 25; ++l) {
        Strings cells;
        std::string line = "L" + std::to_string(l);
        cells.push_back(line);
        for (unsigned f = 0; f < 25; ++f) {
            std::string t = fieldText((f + l) % 25, f);
            line += "," + t;
            cells.push_back(asRead(t));
        }
        while (!cells.empty() && cells.back().empty()) cells.pop_back();
        bytes += line + ends[l % 3];
        expected.push_back(cells);
    }
    ASSERT_EQ(text(bytes), 1);
    for (int32_t l = 0; l < 25; ++l) EXPECT_EQ(row(l + 1), expected[static_cast<size_t>(l)]) << "line " << l;
    EXPECT_TRUE(testsupport::boxTexts().empty());
}

TEST_F(Scan, LinesOfEveryLengthEndAtTheirLineEnd) {
    std::string bytes;
    Strings expected;
    const char *ends[] = {"\n", "\r\n", "\r", "\x1e", "\n\n  "};
    for (unsigned l = 1; l < 40; ++l) {
        std::string t = fieldText(l % 20 + 1, l);
        bytes += t + ends[l % 5];
        expected.push_back(asRead(t));
    }
    options_.separator = ';';
    ASSERT_EQ(text(bytes), 1);
    EXPECT_EQ(column(1), expected);
}

struct ZeroCase {
    size_t length, zeroAt;
};

class ZeroInField : public Import, public ::testing::WithParamInterface<ZeroCase> {};

TEST_P(ZeroInField, CutsTheCellThere) {
    // A zero byte ends a cell's text wherever it stands in the field.
    const ZeroCase &c = GetParam();
    std::string field = fieldText(c.length, 3);
    field[c.zeroAt] = '\0';
    options_.separator = ',';
    ASSERT_EQ(text("1," + field + ",2\n"), 1);
    EXPECT_EQ(row(1), (Strings{"1", asRead(field.substr(0, c.zeroAt)), "2"}));
    // A field that starts with the zero byte leaves its cell empty, not a cell of no characters.
    EXPECT_EQ(doc_->cells[2].handles[1] == 0, c.zeroAt == 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ZeroInField,
                         ::testing::Values(ZeroCase{1, 0}, ZeroCase{5, 4}, ZeroCase{8, 0}, ZeroCase{8, 7},
                                           ZeroCase{12, 3}, ZeroCase{12, 10}, ZeroCase{17, 16}, ZeroCase{60, 59},
                                           ZeroCase{60, 33}));

// ---- a file larger than what is read at a time ----

struct LargeFileCase {
    int16_t separator;
    int16_t titleLine;
    int16_t everyNth, minMax, n;
    unsigned seed;
};

class LargeFile : public Import, public ::testing::WithParamInterface<LargeFileCase> {
protected:
    // About 2.6 MB of lines of varied length and line ends, with quoted
    // fields, blank lines and one line of more than a megabyte.
    static std::string makeFile(const LargeFileCase &c) {
        const char sep = c.separator ? static_cast<char>(c.separator) : ' ';
        const char *ends[] = {"\n", "\r\n", "\r", "\x1e", "\r\n\r\n", "\n   "};
        std::string s = c.titleLine ? std::string("Time") + sep + "Value" + sep + "Other\n" : std::string();
        uint32_t r = c.seed;
        auto next = [&r] { return r = r * 1103515245u + 12345u, (r >> 8) & 0xFFFF; };
        size_t line = 0;
        while (s.size() < 1500000) {
            unsigned fields = 1 + next() % 6;
            for (unsigned f = 0; f < fields; ++f) {
                if (f) s += sep;
                unsigned kind = next() % 10;
                if (kind == 0) s += "\"q" + std::string(1, sep) + std::to_string(next()) + "\"";
                else s += std::to_string(static_cast<int>(next()) - 30000) + "." + std::to_string(next() % 1000);
            }
            if (++line == 20000) {
                // One line longer than any piece read at once: blanks between two
                // numbers, a field of 59 characters, then a field that is cut.
                s += sep + std::string(1100000, ' ') + "7" + sep + std::string(59, 'w') + sep + std::string(70, 'v');
            }
            s += ends[next() % 6];
        }
        return s;
    }
};

TEST_P(LargeFile, GivesTheCellsOfTheWholeFileInMemory) {
    const LargeFileCase &c = GetParam();
    options_.separator = c.separator;
    options_.titleLine = c.titleLine;
    options_.everyNth = c.everyNth;
    options_.minMax = c.minMax;
    options_.n = c.n;
    const std::string bytes = makeFile(c);
    ASSERT_EQ(text(bytes), 1);  // the default answer cuts long texts
    const std::vector<std::string> inMemory = testsupport::boxTexts();
    TableDoc *expected = doc_;

    doc_ = allocTableDocument();
    ASSERT_NE(doc_, nullptr);
    doc_->measure = 0;
    doc_->anchorLine = 1;
    doc_->anchorColumn = 1;
    testsupport::clearBoxes();
    testsupport::boxAnswer() = -1;
    const std::string path = testpaths::scratchDir() + "/large.txt";
    testpaths::writeFile(path, bytes);
    EXPECT_EQ(importTableDoc(doc_, path.c_str(), options_), 1);
    EXPECT_EQ(testsupport::boxTexts(), inMemory);

    EXPECT_EQ(doc_->lineCount, expected->lineCount);
    EXPECT_EQ(doc_->columnCount, expected->columnCount);
    int differences = 0;
    for (int32_t l = 0; l < expected->lineCount && differences < 5; ++l)
        for (int32_t col = 0; col < expected->columnCount; ++col)
            if (std::string(tableDocCell(doc_, l, col)) != tableDocCell(expected, l, col)) {
                ADD_FAILURE() << "cell " << l << "," << col << ": " << tableDocCell(doc_, l, col) << " instead of "
                              << tableDocCell(expected, l, col);
                ++differences;
            }
    EXPECT_GT(expected->lineCount, 1000);
    freeTableDocument(expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, LargeFile,
                         ::testing::Values(LargeFileCase{',', 0, 0, 0, 10, 1}, LargeFileCase{0, 0, 0, 0, 10, 2},
                                           LargeFileCase{';', 1, 0, 0, 10, 3}, LargeFileCase{',', 1, 1, 1, 3, 4},
                                           LargeFileCase{'\t', 0, 1, 0, 7, 5}));

// A byte beyond ASCII sends a line the slow way: found at every offset of
// every length, and never where there is none.
TEST(ScanWords, AByteBeyondAsciiIsFoundWhereverItIs) {
    for (size_t len = 0; len <= 40; ++len) {
        std::string text(len, '~');
        EXPECT_FALSE(importscan::hasHighByte(text.data(), len)) << len;
        for (size_t at = 0; at < len; ++at) {
            for (const char high : {'\x80', '\xFF'}) {
                text[at] = high;
                EXPECT_TRUE(importscan::hasHighByte(text.data(), len)) << len << " at " << at;
                // Beyond the length it does not count.
                EXPECT_FALSE(importscan::hasHighByte(text.data(), at)) << at;
                text[at] = '~';
            }
        }
    }
}
