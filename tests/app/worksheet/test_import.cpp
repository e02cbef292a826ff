// Text and CSV, DIF and dBase import, and the frame around them.
#include <cmath>
#include <limits>

#include "layer/core/vyrapp.h"
#include "layer/core/vyrcontrol.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrobject.h"
#include "tests/app/worksheet/test_import_fixture.h"
#include "tests/support/boxes.h"

using namespace importtest;

// ---- text ----

struct SeparatorCase {
    // A separator of 0 selects a built-in set: blanks, tabs and signs such as = < > ! # split the
    // line, but point, comma and minus do not, because they occur in numbers. Any other value is
    // the one character that splits.
    const char *line;
    int16_t separator;
    Strings cells;
};

// Joins the import fixture with gtest's parameter interface, so that each case starts with its own
// document and options.
class TextSeparators : public Import, public ::testing::WithParamInterface<SeparatorCase> {};

TEST_P(TextSeparators, SplitsFields) {
    const SeparatorCase &c = GetParam();
    options_.separator = c.separator;
    ASSERT_EQ(text(std::string(c.line) + "\n"), 1);
    EXPECT_EQ(row(1), c.cells);
    EXPECT_TRUE(testsupport::boxTexts().empty());
}

// With separator 0 a run of blanks counts as one, while ";;" encloses an empty field. A separator
// at the start or end of the line adds no field: ";a" and "a;" both give just "a". Either kind of
// quote hides separators, and an unclosed one reaches to the end of the line, so 1;"open;rest
// gives "1" and "open;rest".
INSTANTIATE_TEST_SUITE_P(
    Cases, TextSeparators,
    ::testing::Values(SeparatorCase{"1.5   2,5\t-3", 0, {"1.5", "2,5", "-3"}},
                      SeparatorCase{"a=b<c>d!e#f", 0, {"a", "b", "c", "d", "e", "f"}},
                      SeparatorCase{"x.y,z-w", 0, {"x.y,z-w"}},
                      SeparatorCase{"a;;b", ';', {"a", "", "b"}},
                      SeparatorCase{";a", ';', {"a"}},
                      SeparatorCase{"a;", ';', {"a"}},
                      SeparatorCase{"\"x;y\";z", ';', {"x;y", "z"}},
                      SeparatorCase{"'it;s';2", ';', {"it;s", "2"}},
                      SeparatorCase{"1;\"open;rest", ';', {"1", "open;rest"}},
                      SeparatorCase{"\"two words\" 3", 0, {"two words", "3"}},
                      SeparatorCase{"1,2,,4", ',', {"1", "2", "", "4"}},
                      // Doubled quotes stand for one, also at the ends and unclosed.
                      SeparatorCase{"\"a\"\"b\",c", ',', {"a\"b", "c"}},
                      SeparatorCase{"\"\"\"q\"\"\",\"\",x", ',', {"\"q\"", "", "x"}},
                      SeparatorCase{"\"x\"\"y\"\"z\";\"k\"\"", ';', {"x\"y\"z", "k\""}}));

TEST_F(Import, TextLinesSkipEmptyLinesAndLeadingBlanks) {
    // CR LF, LF, CR and the byte 1E all end a line. The literal is split after \x1e because the
    // hex escape would otherwise take in the following 5.
    ASSERT_EQ(text("  1 2\r\n\r\n\n   3 4\x1e" "5 6\r7 8"), 1);
    EXPECT_EQ(column(1), (Strings{"1", "3", "5", "7"}));
    EXPECT_EQ(column(2), (Strings{"2", "4", "6", "8"}));
}

TEST_F(Import, ReadTextLineAndNextTextFieldCopy) {
    const std::string bytes = "\n  a;b\n";
    // The reader is given a pointer into bytes, so the string has to outlive it and must not
    // change while lines are read.
    ImportTextReader reader{reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), 0};
    std::string line, field;
    ASSERT_TRUE(readTextLine(reader, line));
    EXPECT_EQ(line, "a;b");
    // The cursor keeps the place within one line between calls, so it starts fresh for this line.
    // After "b" the next call returns false and leaves the loop to its caller.
    TextFieldCursor cursor;
    ASSERT_TRUE(nextTextField(cursor, line, ';', field));
    EXPECT_EQ(field, "a");
    ASSERT_TRUE(nextTextField(cursor, line, ';', field));
    EXPECT_EQ(field, "b");
    EXPECT_FALSE(nextTextField(cursor, line, ';', field));
    EXPECT_FALSE(readTextLine(reader, line));
}

TEST_F(Import, TextStartsAtTheCaretCell) {
    ASSERT_EQ(text("1 2\n3 4\n", 5, 3), 1);
    EXPECT_EQ(cell(5, 3), "1");
    EXPECT_EQ(cell(5, 4), "2");
    EXPECT_EQ(cell(6, 3), "3");
    EXPECT_EQ(cell(4, 3), "");
}

TEST_F(Import, TitleLineGoesToTheTitles) {
    options_.titleLine = 1;
    ASSERT_EQ(text("Time Value\n1 10\n2 20\n"), 1);
    EXPECT_EQ(row(0, 0), (Strings{"Time", "Value"}));
    EXPECT_EQ(row(1, 0), (Strings{"1", "10"}));
    EXPECT_EQ(row(2, 0), (Strings{"2", "20"}));
}

TEST_F(Import, TitleLineOnlyAtTheTopLeftCell) {
    options_.titleLine = 1;
    ASSERT_EQ(text("Time Value\n1 10\n", 2, 1), 1);
    EXPECT_EQ(row(2), (Strings{"Time", "Value"}));
    EXPECT_EQ(row(0, 0), Strings{});
}

// The first line starts with a number and so settles that there is no title, although the option
// is on. "late" in the second line is then kept as data, and the title of column 1 stays empty.
TEST_F(Import, WordAfterTheFirstDataLineIsData) {
    options_.titleLine = 1;
    ASSERT_EQ(text("1 10\nlate 20\n3 30\n"), 1);
    EXPECT_EQ(column(1, 0), (Strings{"", "1", "late", "3"}));
    EXPECT_EQ(column(2, 0), (Strings{"", "10", "20", "30"}));
}

// Line i holds i and -i, so numberedLines(3) gives "0 0", "1 -1", "2 -2". One column rises while
// the other falls, which puts their extremes on different lines of a group.
std::string numberedLines(int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += std::to_string(i) + " " + std::to_string(-i) + "\n";
    return s;
}

// Eight lines in groups of three start new groups at 0, 3 and 6. The last group has only two lines
// but still gives its first one.
TEST_F(Import, EveryNthKeepsTheFirstLineOfEachGroup) {
    options_.everyNth = 1;
    options_.n = 3;
    ASSERT_EQ(text(numberedLines(8)), 1);
    EXPECT_EQ(column(1), (Strings{"0", "3", "6"}));
    EXPECT_EQ(column(2), (Strings{"0", "-3", "-6"}));
}

// A group of one line cannot be reduced, so both options are ignored. Otherwise minimum and
// maximum would write each line twice.
TEST_F(Import, GroupSizeBelowTwoKeepsEveryLine) {
    options_.everyNth = 1;
    options_.minMax = 1;
    options_.n = 1;
    ASSERT_EQ(text(numberedLines(3)), 1);
    EXPECT_EQ(column(1), (Strings{"0", "1", "2"}));
}

// Each group becomes two table lines, first the minimum and then the maximum, worked out
// separately for each column.
TEST_F(Import, MinMaxGroupsCountFromTheFirstLine) {
    options_.everyNth = 1;
    options_.minMax = 1;
    options_.n = 3;
    ASSERT_EQ(text(numberedLines(8)), 1);
    // Groups 0-2, 3-5 and the open 6-7.
    EXPECT_EQ(column(1), (Strings{"0", "2", "3", "5", "6", "7"}));
    // In the first group the second column holds 0, -1, -2, so -2 is written beside the 0 of
    // column 1. A table line is therefore not a line of the file any more.
    EXPECT_EQ(column(2), (Strings{"-2", "0", "-5", "-3", "-7", "-6"}));
}

// The title is not counted in a group: with n = 2 the groups are 1, 5 and the open 3, whose
// minimum and maximum are both 3.
TEST_F(Import, MinMaxAfterATitleLine) {
    options_.everyNth = 1;
    options_.minMax = 1;
    options_.n = 2;
    options_.titleLine = 1;
    ASSERT_EQ(text("x y\n1 a\n5 b\n3 c\n"), 1);
    EXPECT_EQ(row(0, 0), (Strings{"x", "y"}));
    // Column 1 never held a number: its extremes are empty.
    EXPECT_EQ(column(0, 1), (Strings{"1", "5", "3", "3"}));
    EXPECT_EQ(column(1, 1), Strings{});
}

// The two numbers form one group, so they come back as its minimum and maximum. The first is
// compared as a double, since its digits may be written differently; the second must return as the
// same text.
TEST_F(Import, MinMaxKeepsEveryDigit) {
    options_.everyNth = 1;
    options_.minMax = 1;
    options_.n = 2;
    ASSERT_EQ(text("0.12345678901234567\n123456789.123\n"), 1);
    EXPECT_EQ(std::strtod(cell(1, 1).c_str(), nullptr), 0.12345678901234567);
    EXPECT_EQ(cell(2, 1), "123456789.123");
}

// Exactly sixty characters pass without a question. Two fields are longer, but the answer given
// for the first one also holds for the second, so there is a single box.
TEST_F(Import, LongFieldsAskOnceAndKeepSixtyCharacters) {
    const std::string sixty(60, '7'), seventy(70, '8');
    ASSERT_EQ(text(sixty + " " + seventy + "\n" + seventy + "\n"), 1);
    EXPECT_EQ(testsupport::boxTexts().size(), 1u);
    EXPECT_EQ(cell(1, 1), sixty);
    EXPECT_EQ(cell(1, 2), std::string(60, '8'));
    EXPECT_EQ(cell(2, 1), std::string(60, '8'));
}

TEST_F(Import, RefusingToCutEndsTheImportAndKeepsWhatWasRead) {
    // An answer of 0 refuses the cut. The import returns 0 at that field: the 3 before it is
    // already stored, and the line "5 6" is not reached.
    testsupport::boxAnswer() = 0;
    ASSERT_EQ(text("1 2\n3 " + std::string(70, 'x') + "\n5 6\n"), 0);
    EXPECT_EQ(row(1), (Strings{"1", "2"}));
    EXPECT_EQ(cell(2, 1), "3");
    EXPECT_EQ(cell(3, 1), "");
}

TEST_F(Import, TooManyColumnsEndsWithTheTableAlert) {
    std::string wide;
    // One field more than the million that the alert names.
    for (int i = 0; i < 1000001; ++i) wide += "1 ";
    EXPECT_EQ(text(wide), 0);
    EXPECT_TRUE(shown("1,000,000"));
    EXPECT_LE(doc_->columnCount, kTableMaxColumns);
}

// ---- DIF ----

std::string difHeader(bool withTuples = true) {
    // Each header item has three lines: the topic, a pair of numbers and a string. The counts are
    // only hints, and tests here append more or fewer tuples than the 3 declared.
    std::string s = "TABLE\n0,1\n\"\"\nVECTORS\n0,2\n\"\"\n";
    if (withTuples) s += "TUPLES\n0,3\n\"\"\n";
    return s + "DATA\n0,0\n\"\"\n";
}

TEST_F(Import, DifReadsNumbersStringsAndSpecialValues) {
    // A tuple starts with -1,0 and BOT. A value with type 0 is a number, followed by its
    // indicator; one with type 1 has its text on the next line. NA is stored as a blank and ERROR
    // as a question mark. EOD ends the data, so the 99 after it must not appear in the table.
    const std::string dif = difHeader() +
                            "-1,0\nBOT\n0,1.5\nV\n1,0\n\"a \"\"b\"\n"
                            "-1,0\nBOT\n0,0\nNA\n0,0\nERROR\n"
                            "-1,0\nBOT\n0,7\nV\n0,8\nV\n"
                            "-1,0\nEOD\n0,99\nV\n";
    ASSERT_EQ(run(importDifData, dif), 1);
    // A quote inside a string is written doubled and read back single.
    EXPECT_EQ(row(1), (Strings{"1.5", "a \"b"}));
    EXPECT_EQ(row(2), (Strings{" ", "?"}));
    EXPECT_EQ(row(3), (Strings{"7", "8"}));
    EXPECT_EQ(cell(4, 1), "");
}

// The data itself is well formed, so the refusal comes from the header alone, and it comes before
// any cell is written.
TEST_F(Import, DifWithoutTuplesIsRefused) {
    EXPECT_EQ(run(importDifData, difHeader(false) + "-1,0\nBOT\n0,1\nV\n"), 0);
    EXPECT_TRUE(shown("DIF"));
    EXPECT_EQ(cell(1, 1), "");
}

TEST_F(Import, DifHeaderNeedsItsFourTopicsWhateverTheirCounts) {
    const std::string tuple = "-1,0\nBOT\n0,1\nV\n-1,0\nEOD\n";
    // The result decides all three checks: 1 expects the cell filled and no box, 0 expects the
    // cell empty and exactly one box.
    struct Case {
        const char *what, *header;
        int result;
    } cases[] = {
        {"no TABLE", "VECTORS\n0,1\n\"\"\nTUPLES\n0,1\n\"\"\nDATA\n0,0\n\"\"\n", 0},
        {"no VECTORS", "TABLE\n0,1\n\"\"\nTUPLES\n0,1\n\"\"\nDATA\n0,0\n\"\"\n", 0},
        {"no DATA", "TABLE\n0,1\n\"\"\nVECTORS\n0,1\n\"\"\nTUPLES\n0,1\n\"\"\n", 0},
        {"an item without its comma", "TABLE\n0,1\n\"\"\nVECTORS\n1\n\"\"\nTUPLES\n0,1\n\"\"\nDATA\n0,0\n\"\"\n", 0},
        // Counts below zero give nothing to size ahead; the topics are there.
        {"counts below zero", "TABLE\n0,1\n\"\"\nVECTORS\n0,-1\n\"\"\nTUPLES\n0,-5\n\"\"\nDATA\n0,0\n\"\"\n", 1},
        {"counts of zero", "TABLE\n0,1\n\"\"\nVECTORS\n0,0\n\"\"\nTUPLES\n0,0\n\"\"\nDATA\n0,0\n\"\"\n", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::clearBoxes();
        testsupport::boxAnswer() = -1;
        // All cases share one document. Without this reset the 1 stored by "counts below zero"
        // would let "counts of zero" pass even if it stored nothing.
        setDocCell(doc_, 1, 1, "");
        EXPECT_EQ(run(importDifData, c.header + tuple), c.result);
        EXPECT_EQ(cell(1, 1), c.result ? "1" : "");
        EXPECT_EQ(testsupport::boxTexts().size(), c.result ? 0u : 1u);
    }
}

TEST_F(Import, DifTitleTupleAndReduction) {
    options_.everyNth = 1;
    options_.n = 2;
    // A first tuple that starts with a string becomes the titles, here without titleLine being
    // set, and moves the data to column 0. It is not counted in the groups, so with n = 2 the
    // tuples 0 to 4 leave 0, 2 and 4.
    std::string dif = difHeader() + "-1,0\nBOT\n1,0\n\"t\"\n1,0\n\"v\"\n";
    for (int i = 0; i < 5; ++i) dif += "-1,0\nBOT\n0," + std::to_string(i) + "\nV\n0,1\nV\n";
    ASSERT_EQ(run(importDifData, dif), 1);
    EXPECT_EQ(row(0, 0), (Strings{"t", "v"}));
    EXPECT_EQ(column(0, 1), (Strings{"0", "2", "4"}));
}

// The first tuple starts with a number, so the string after it does not turn it into a title.
TEST_F(Import, DifStringLaterInATupleIsData) {
    ASSERT_EQ(run(importDifData, difHeader() + "-1,0\nBOT\n0,1\nV\n1,0\n\"x\"\n-1,0\nBOT\n0,2\nV\n"), 1);
    EXPECT_EQ(row(1), (Strings{"1", "x"}));
    EXPECT_EQ(row(2), (Strings{"2"}));
    EXPECT_EQ(row(0, 0), Strings{});
}

TEST_F(Import, DifSizesAheadOnlyWhatTheFileCanHold) {
    // The header claims almost a million columns and a billion lines in a file of about a hundred
    // bytes. The table must grow with what is there, which the two limits of 100 check.
    std::string dif = "TABLE\n0,1\n\"\"\nVECTORS\n0,999999\n\"\"\nTUPLES\n0,999999999\n\"\"\nDATA\n0,0\n\"\"\n";
    dif += "-1,0\nBOT\n0,1\nV\n-1,0\nEOD\n";
    ASSERT_EQ(run(importDifData, dif), 1);
    EXPECT_EQ(cell(1, 1), "1");
    EXPECT_LT(doc_->lineCount, 100);
    EXPECT_LT(doc_->columnCount, 100);
}

// Three tuples never fill a group of ten and no EOD follows, so the end of the bytes has to write
// out the group: -2 and 9.
TEST_F(Import, DifMinMaxWritesTheOpenGroupAtTheEnd) {
    options_.everyNth = 1;
    options_.minMax = 1;
    options_.n = 10;
    std::string dif = difHeader();
    for (int v : {4, -2, 9}) dif += "-1,0\nBOT\n0," + std::to_string(v) + "\nV\n";
    ASSERT_EQ(run(importDifData, dif), 1);
    EXPECT_EQ(column(1), (Strings{"-2", "9"}));
}

// ---- dBase ----

struct DbfField {
    // The name is copied to the start of the descriptor and has to end before the type at byte 11.
    // The length is stored in a single byte.
    const char *name;
    char type;
    uint8_t length;
};

std::string dbf(const std::vector<DbfField> &fields, const std::vector<std::string> &records, uint8_t version = 3,
                int descriptorSlots = -1) {
    // Starts at 1 for the deletion mark in front of each record: a single field of two characters
    // gives 3, as in " xy".
    size_t recordLength = 1;
    for (const DbfField &f : fields) recordLength += f.length;
    // A descriptorSlots of zero or more changes only the header length that is written, not the
    // descriptors that follow, so a test can make the two disagree.
    const int slots = descriptorSlots < 0 ? static_cast<int>(fields.size()) : descriptorSlots;
    std::string s;
    s += static_cast<char>(version);
    s += std::string("\x63\x0c\x1f", 3);
    le32(s, static_cast<uint32_t>(records.size()));
    // The header length covers 32 fixed bytes, 32 for each descriptor and the closing carriage
    // return: 65 for one field.
    le16(s, static_cast<unsigned>(32 + 32 * slots + 1));
    le16(s, static_cast<unsigned>(recordLength));
    // Fills the fixed part up to 32 bytes. The bytes at 14 and 15, which two fault cases patch,
    // lie in this stretch.
    s += std::string(20, '\0');
    for (const DbfField &f : fields) {
        std::string d(32, '\0');
        std::memcpy(&d[0], f.name, std::strlen(f.name));
        d[11] = f.type;
        d[16] = static_cast<char>(f.length);
        s += d;
    }
    s += '\r';
    // Each record must bring its deletion mark and have the full record length; nothing is padded
    // here.
    for (const std::string &r : records) s += r;
    return s;
}

TEST_F(Import, DbaseFieldsDatesDeletedRecordsAndMemos) {
    const std::string file = dbf({{"NAME", 'C', 6}, {"NOTE", 'M', 10}, {"BORN", 'D', 8}, {"SIZE", 'N', 4}},
                                 {std::string(" Anna  ") + "0000000001" + "19991231" + " 1.5",
                                  std::string("*Gone  ") + "0000000002" + "20000101" + " 2.5",
                                  std::string(" Bo    ") + "          " + "20240229" + "  10"});
    ASSERT_EQ(run(importDbaseData, file, 1, 2), 1);
    EXPECT_EQ(row(0, 2), (Strings{"NAME", "BORN", "SIZE"}));
    EXPECT_EQ(row(1, 2), (Strings{"Anna  ", "31.12.1999", " 1.5"}));
    EXPECT_EQ(row(2, 2), (Strings{"Bo    ", "29.02.2024", "  10"}));
    EXPECT_EQ(row(3, 2), Strings{});
    EXPECT_EQ(testsupport::boxTexts().size(), 1u);  // the memo warning, once
    EXPECT_TRUE(shown("/data/table"));
}

TEST_F(Import, DbaseLongFieldIsCutToSixty) {
    ASSERT_EQ(run(importDbaseData, dbf({{"T", 'C', 70}}, {" " + std::string(70, 'q')})), 1);
    EXPECT_EQ(cell(1, 1), std::string(60, 'q'));
    EXPECT_EQ(testsupport::boxTexts().size(), 1u);
}

// The name becomes the test's name.
struct DbaseFault {
    const char *name;
    std::string bytes;
    const char *alertPart;  // a part of the alert text
};

// The parameter is a complete file image, so a fault can be a changed byte, a cut or a header
// built by hand.
class DbaseFaults : public Import, public ::testing::WithParamInterface<DbaseFault> {};

TEST_P(DbaseFaults, AreRefusedWithTheirAlert) {
    EXPECT_EQ(run(importDbaseData, GetParam().bytes), 0);
    EXPECT_TRUE(shown(GetParam().alertPart)) << GetParam().name;
}

// Takes the string by value, so the shared kOneField stays intact for the other cases.
std::string patched(std::string s, size_t at, char byte) {
    s[at] = byte;
    return s;
}

// 65 header bytes and two records of 3 bytes, 71 in all. The cases below cut and patch it at these
// offsets.
const std::string kOneField = dbf({{"A", 'C', 2}}, {" xy", " zw"});

// "no fields" keeps 8 bytes and adds a header length of 32 and a record length of 1; the explicit
// size 4 keeps the zero bytes in the literal. "descriptor count" claims three descriptors where
// one stands. Lengths 20 and 40 end inside the fixed part and inside the descriptor. Byte 10 is
// the low byte of the record length: set to 1, it leaves no room for the two-character field.
INSTANTIATE_TEST_SUITE_P(
    Cases, DbaseFaults,
    ::testing::Values(DbaseFault{"version", patched(kOneField, 0, 2), "not a dBase"},
                      DbaseFault{"transaction", patched(kOneField, 14, 1), "incomplete transaction"},
                      DbaseFault{"encrypted", patched(kOneField, 15, 1), "encrypted"},
                      DbaseFault{"no fields", dbf({}, {}, 3, 0).substr(0, 8) + std::string("\x20\0\x01\0", 4) +
                                                  std::string(20, '\0'),
                                 "has no fields"},
                      DbaseFault{"descriptor count", dbf({{"A", 'C', 2}}, {" xy"}, 3, 3), "field list"},
                      DbaseFault{"header only", kOneField.substr(0, 20), "cannot be read"},
                      DbaseFault{"descriptors cut", kOneField.substr(0, 40), "cannot be read"},
                      DbaseFault{"fields beyond the record", patched(kOneField, 10, 1), "cannot be read"}),
    [](const auto &info) {
        std::string n = info.param.name;
        for (char &c : n)
            if (c == ' ') c = '_';
        return n;
    });

TEST_F(Import, DbaseRecordCutShortKeepsTheRecordsRead) {
    std::string file = dbf({{"A", 'C', 2}}, {" xy", " zw", " uv"});
    // Leaves only the deletion mark of the third record. The import fails there, but the two
    // records before it stay in the table.
    file.resize(file.size() - 2);
    EXPECT_EQ(run(importDbaseData, file), 0);
    EXPECT_TRUE(shown("cannot be read"));
    EXPECT_EQ(column(1), (Strings{"xy", "zw"}));
}

TEST_F(Import, DbaseHugeRecordCountStopsAtTheEndOfTheFile) {
    std::string file = dbf({{"A", 'C', 2}}, {" xy"});
    // Bytes 4 to 7 hold the record count, now 4294967295. The one record present is stored, and
    // the end of the file then makes the result 0.
    file[4] = file[5] = file[6] = file[7] = '\xff';
    EXPECT_EQ(run(importDbaseData, file), 0);
    EXPECT_EQ(cell(1, 1), "xy");
}

// ---- files on disk and the frame ----

TEST_F(Import, FixturesThroughTheDispatcher) {
    // The frame takes its start from the document's anchor. The three files go to columns 1, 5 and
    // 8, side by side in one table.
    doc_->anchorLine = 1;
    doc_->anchorColumn = 1;
    const std::string dir = testpaths::dataDir() + "/import/";
    ImportOptions csv = importOptionsForFile((dir + "sample.csv").c_str());
    EXPECT_EQ(csv.format, kImportText);
    EXPECT_EQ(csv.separator, ',');
    EXPECT_EQ(importTableDoc(doc_, (dir + "sample.csv").c_str(), csv), 1);
    EXPECT_EQ(row(1), (Strings{"1", "2.5", "x y"}));
    EXPECT_EQ(doc_->modified, 1);

    doc_->anchorColumn = 5;
    ImportOptions dif = importOptionsForFile((dir + "sample.dif").c_str());
    EXPECT_EQ(dif.format, kImportDif);
    EXPECT_EQ(importTableDoc(doc_, (dir + "sample.dif").c_str(), dif), 1);
    EXPECT_EQ(row(1, 5), (Strings{"1", "2"}));
    EXPECT_EQ(row(2, 5), (Strings{"3", "text"}));

    doc_->anchorColumn = 8;
    ImportOptions dbase = importOptionsForFile((dir + "sample.dbf").c_str());
    EXPECT_EQ(dbase.format, kImportDbase);
    EXPECT_EQ(importTableDoc(doc_, (dir + "sample.dbf").c_str(), dbase), 1);
    EXPECT_EQ(row(0, 8), (Strings{"CITY", "FOUNDED"}));
    EXPECT_EQ(row(1, 8), (Strings{"Bern      ", "01.01.1191"}));
}

TEST_F(Import, MissingFileIsReportedWithItsPath) {
    EXPECT_EQ(importTableDoc(doc_, "/nonexistent/zelk/t.csv", importOptionsForFile("/nonexistent/zelk/t.csv")), 0);
    EXPECT_TRUE(shown("/nonexistent/zelk/t.csv"));
    // The document counts as modified even though the file could not be opened.
    EXPECT_EQ(doc_->modified, 1);
}

TEST_F(Import, FormatTableAndFilters) {
    // Filter 0 takes the files of known formats, filter 1 takes a.dat too, and from 2 on the
    // filter number is the format row plus 2. There are nine rows, 0 to 8, so 2 + 9 is past the
    // end and matches nothing. An unknown extension falls back to row 0.
    ASSERT_EQ(importFormats.count, 9);
    EXPECT_EQ(importRowForFile("a.DIF"), 4);
    EXPECT_EQ(importRowForFile("a.wk3"), 5);
    EXPECT_EQ(importRowForFile("a.csv"), 2);
    EXPECT_EQ(importRowForFile("a.dbf"), 7);
    EXPECT_EQ(importRowForFile("a.xls"), 8);
    EXPECT_EQ(importRowForFile("a.dat"), 0);
    EXPECT_EQ(importFilterMatches("a.wk3", 0), 1);
    EXPECT_EQ(importFilterMatches("a.dat", 0), 0);
    EXPECT_EQ(importFilterMatches("a.dat", 1), 1);
    EXPECT_EQ(importFilterMatches("a.wk3", 2 + 6), 0);  // the WKS/WK1 row
    EXPECT_EQ(importFilterMatches("a.wk1", 2 + 6), 1);
    EXPECT_EQ(importFilterMatches("a.txt", 2 + 9), 0);
}

// ---- the options dialog ----

TEST(ImportDialog, FormHasTheObjectsTheDialogUses) {
    // Set up before the application starts, so that a box from starting or closing it is recorded
    // as well.
    testsupport::BoxRecorder boxes;
    ASSERT_EQ(vyrAppInit("Zelk"), 1);
    ASSERT_EQ(vyrRsrcOpen((testpaths::binDir() + "/ZELK.LIB").c_str()), 1);
    VyrForm form{};
    ASSERT_EQ(vyrFormLoad(&form, kImportFormBlock, kImportFormTree, nullptr), 1);
    EXPECT_EQ(vyrObjExtType(form.tree[kImportObjFormats].type), kObjExtListBox);
    for (int16_t check : {kImportObjEveryNth, kImportObjMinMax, kImportObjComma})
        EXPECT_EQ(vyrObjExtType(form.tree[check].type), kObjExtCheck) << check;
    EXPECT_TRUE(form.tree[kImportObjEveryNth].flags & kObjFlagTouchExit);
    EXPECT_EQ(vyrObjType(form.tree[kImportObjN].type), kObjTypeFormattedText);
    EXPECT_TRUE(form.tree[kImportObjOk].flags & kObjFlagExit);
    // Each format name is inserted at its own row number, so a position in the list is also an
    // index into importFormats.
    VyrBoundList list{};
    ASSERT_EQ(vyrBoundListAttach(&list, &form, kImportObjFormats), 1);
    for (int16_t k = 0; k < importFormats.count; ++k)
        EXPECT_EQ(vyrBoundListInsert(&list, k, vyrGetString(importFormats.rows[k].name)), 1);
    // Released in the reverse order of setting up: the form, then the resource file it was loaded
    // from, then the application.
    vyrFormFree(&form);
    vyrRsrcClose();
    vyrAppExit();
    EXPECT_TRUE(testsupport::boxTexts().empty());
}

TEST(ImportDialog, ShownNameDropsTheFolderAndCutsLongNames) {
    // Larger than the forty characters that are shown, so the cut seen below comes from that limit
    // and not from the size of the buffer.
    char shown[48];
    importShownName("/home/u/data/run.csv", shown, sizeof shown);
    EXPECT_STREQ(shown, "run.csv");
    const std::string forty(40, 'n');
    importShownName(("/d/" + forty).c_str(), shown, sizeof shown);
    EXPECT_EQ(std::string(shown), forty);
    // Forty-one characters are one too many: 37 of them and three dots make forty again.
    importShownName(("/d/" + forty + "x").c_str(), shown, sizeof shown);
    EXPECT_EQ(std::string(shown), std::string(37, 'n') + "...");
}
