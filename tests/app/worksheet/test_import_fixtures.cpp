// Import of files written by a real spreadsheet program from one small sheet:
// CSV, DIF, dBase and the record stream of an Excel 95 workbook, every cell
// of the worksheet checked.
#include <ostream>

#include "tests/app/worksheet/test_import_fixture.h"
#include "tests/support/boxes.h"

using namespace importtest;

namespace {

using Grid = std::vector<Strings>;

std::string fixture(const char *name) { return testpaths::dataDir() + "/import/" + name; }

// The sheet as its CSV and DIF files hold it: the spreadsheet writes numbers
// as it shows them, dates in the cells' own format.
const Grid kShownSheet = {
    {"Name", "Value", "Date", "Note"},
    {"alpha", "1.5", "2024-03-15", "a, b"},
    {"beta", "-2.25", "1999-12-31", "say \"hi\""},
    {"gamma", "6.02E+023", "2000-02-29"},
    {"delta", "-0.000125", "1970-01-01", "end"},
};

class SheetFixtures : public Import {
protected:
    int importAt(const char *name, const ImportOptions &options, int32_t line, int32_t column) {
        doc_->anchorLine = line;
        doc_->anchorColumn = column;
        return importTableDoc(doc_, fixture(name).c_str(), options);
    }
    int readAt(int (*reader)(ImportRun &, const uint8_t *, size_t), const char *name, int32_t line,
               int32_t column) {
        return run(reader, testpaths::readFile(fixture(name)), line, column);
    }

    // Every cell of the worksheet: the grid from (line, column) on, all others empty.
    void expectSheet(const Grid &grid, int32_t line, int32_t column) const {
        ASSERT_GE(doc_->lineCount, line + static_cast<int32_t>(grid.size()));
        for (const Strings &r : grid) ASSERT_GE(doc_->columnCount, column + static_cast<int32_t>(r.size()));
        for (int32_t l = 0; l < doc_->lineCount; ++l)
            for (int32_t c = 0; c < doc_->columnCount; ++c) {
                std::string want;
                const int32_t gl = l - line, gc = c - column;
                if (gl >= 0 && gl < static_cast<int32_t>(grid.size()) && gc >= 0 &&
                    gc < static_cast<int32_t>(grid[static_cast<size_t>(gl)].size()))
                    want = grid[static_cast<size_t>(gl)][static_cast<size_t>(gc)];
                EXPECT_EQ(cell(l, c), want) << "line " << l << ", column " << c;
            }
    }
};

// ---- CSV and DIF ----

struct ShownCase {
    const char *name;
    const char *file;
    int16_t separator;  // -1: the one chosen for the file's type
    int16_t titleLine;  // CSV only: DIF always looks for a title
    int32_t caretLine, caretColumn;
    int32_t sheetLine, sheetColumn;  // where the sheet's first cell lands
    bool fromFile;  // through the dispatcher, else the reader on the bytes
};

void PrintTo(const ShownCase &c, std::ostream *os) { *os << c.name; }

class ShownFixtures : public SheetFixtures, public ::testing::WithParamInterface<ShownCase> {};

TEST_P(ShownFixtures, EveryCellInPlace) {
    const ShownCase &c = GetParam();
    ImportOptions o = importOptionsForFile(fixture(c.file).c_str());
    if (c.separator >= 0) o.separator = c.separator;
    o.titleLine = c.titleLine;
    options_ = o;
    const bool dif = o.format == kImportDif;
    const int result = c.fromFile ? importAt(c.file, o, c.caretLine, c.caretColumn)
                                  : readAt(dif ? importDifData : importTextData, c.file, c.caretLine, c.caretColumn);
    ASSERT_EQ(result, 1);
    expectSheet(kShownSheet, c.sheetLine, c.sheetColumn);
    EXPECT_TRUE(testsupport::boxTexts().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Calc, ShownFixtures,
    ::testing::Values(ShownCase{"csvPlain", "calc_sheet.csv", -1, 0, 1, 1, 1, 1, true},
                      ShownCase{"csvPlainInMemory", "calc_sheet.csv", -1, 0, 1, 1, 1, 1, false},
                      ShownCase{"csvTitleLine", "calc_sheet.csv", -1, 1, 1, 1, 0, 0, true},
                      ShownCase{"csvTitleLineInMemory", "calc_sheet.csv", -1, 1, 1, 1, 0, 0, false},
                      ShownCase{"csvTitleLineAwayFromTheCorner", "calc_sheet.csv", -1, 1, 3, 2, 3, 2, true},
                      // Every text quoted, numbers bare.
                      ShownCase{"semicolonTitleLine", "calc_sheet_semicolon.csv", ';', 1, 1, 1, 0, 0, true},
                      ShownCase{"semicolonPlainInMemory", "calc_sheet_semicolon.csv", ';', 0, 2, 1, 2, 1, false},
                      ShownCase{"difTitleTuple", "calc_sheet.dif", -1, 0, 1, 1, 0, 0, true},
                      ShownCase{"difTitleTupleInMemory", "calc_sheet.dif", -1, 0, 1, 1, 0, 0, false},
                      ShownCase{"difAwayFromTheCorner", "calc_sheet.dif", -1, 0, 2, 3, 2, 3, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SheetFixtures, DifEveryNthKeepsTheTitleAndEveryOtherTuple) {
    ImportOptions o = importOptionsForFile(fixture("calc_sheet.dif").c_str());
    o.everyNth = 1;
    o.n = 2;
    ASSERT_EQ(importAt("calc_sheet.dif", o, 1, 1), 1);
    expectSheet({kShownSheet[0], kShownSheet[1], kShownSheet[3]}, 0, 0);
}

TEST_F(SheetFixtures, CsvMinMaxOfPairsOfLines) {
    ImportOptions o = importOptionsForFile(fixture("calc_sheet.csv").c_str());
    o.titleLine = 1;
    o.everyNth = 1;
    o.minMax = 1;
    o.n = 2;
    ASSERT_EQ(importAt("calc_sheet.csv", o, 1, 1), 1);
    // Each pair's lowest value over its highest; the dates are read as far as
    // they are a number, the words are none.
    expectSheet({kShownSheet[0],
                 {"", "-2.25", "1999", ""},
                 {"", "1.5", "2024", ""},
                 {"", "-0.000125", "1970", ""},
                 {"", "6.02E+23", "2000", ""}},
                0, 0);
}

// ---- dBase ----

// Fields as stored, padding included; numbers as the spreadsheet sized them.
const Grid kDbaseRecords = {
    {"alpha", " 1.500000", "15.03.2024", "a, b    "},
    {"beta ", "-2.250000", "31.12.1999", "say \"hi\""},
    {"gamma", " 6.250000", "29.02.2000", "        "},
    {"delta", "-0.000125", "01.01.1970", "end     "},
};

struct DbaseCase {
    const char *name;
    int32_t line, column;
};

void PrintTo(const DbaseCase &c, std::ostream *os) { *os << c.name; }

class DbaseFixture : public SheetFixtures, public ::testing::WithParamInterface<DbaseCase> {};

TEST_P(DbaseFixture, FieldNamesAndEveryRecord) {
    const DbaseCase &c = GetParam();
    const ImportOptions o = importOptionsForFile(fixture("calc_sheet_dbf.dbf").c_str());
    ASSERT_EQ(o.format, kImportDbase);
    ASSERT_EQ(importAt("calc_sheet_dbf.dbf", o, c.line, c.column), 1);
    // The field names are the column titles, whatever the caret line.
    Grid whole = {{"NAME", "VALUE", "DATE", "NOTE"}};
    for (int32_t l = 1; l < c.line; ++l) whole.push_back({});
    whole.insert(whole.end(), kDbaseRecords.begin(), kDbaseRecords.end());
    expectSheet(whole, 0, c.column);
    EXPECT_TRUE(testsupport::boxTexts().empty());
}

INSTANTIATE_TEST_SUITE_P(Calc, DbaseFixture,
                         ::testing::Values(DbaseCase{"atTheCorner", 1, 1}, DbaseCase{"awayFromTheCorner", 3, 2}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- Excel ----

// The record stream places each cell where the sheet has it; dates are the
// spreadsheet's day numbers.
const Grid kExcelSheet = {
    {"Name", "Value", "Date", "Note"},
    {"alpha", "1.5", "45366", "a, b"},
    {"beta", "-2.25", "36525", "say \"hi\""},
    {"gamma", "6.02E+23", "36585"},
    {"delta", "-0.000125", "25569", "end"},
};

TEST_F(SheetFixtures, ExcelRecordStreamWhereverTheCaretIs) {
    ImportOptions o = importOptionsForFile("book.xls");
    ASSERT_EQ(o.format, kImportExcel);
    ASSERT_EQ(importAt("calc_sheet95.biff", o, 3, 2), 1);
    expectSheet(kExcelSheet, 0, 0);
    EXPECT_TRUE(testsupport::boxTexts().empty());
}

TEST_F(SheetFixtures, ExcelWorkbookGivesItsFirstSheetWithCells) {
    // An empty sheet, then two whose cells overlap.
    ImportOptions o = importOptionsForFile("book.xls");
    ASSERT_EQ(importAt("calc_sheets95.biff", o, 1, 1), 1);
    expectSheet({{"first", "1.5"}, {"", "-2"}}, 0, 0);
}

std::string excelBof(unsigned substream) {
    std::string p;
    le16(p, 0x0500);
    le16(p, substream);
    return record(0x0809, p);
}

std::string excelNumber(unsigned row, unsigned column, double value) {
    std::string p;
    le16(p, row);
    le16(p, column);
    le16(p, 0);
    leDouble(p, value);
    return record(515, p);
}

TEST_F(SheetFixtures, ExcelChartInsideASheetDoesNotEndIt) {
    const std::string eof = record(0x000A, "");
    const std::string bytes = excelBof(0x05) + eof + excelBof(0x10) + excelNumber(1, 1, 1) + excelBof(0x20) + eof +
                              excelNumber(2, 1, 2) + eof + excelBof(0x10) +
                              excelNumber(1, 1, 3) + excelNumber(3, 3, 3) + eof;
    ASSERT_EQ(run(importExcelData, bytes), 1);
    EXPECT_EQ(cell(1, 1), "1");
    EXPECT_EQ(cell(2, 1), "2");
    EXPECT_EQ(cell(3, 3), "");
}

TEST_F(SheetFixtures, ExcelWorkbookContainerIsRefusedWithItsAlert) {
    const std::string path = fixture("calc_sheet95.xls");
    const ImportOptions o = importOptionsForFile(path.c_str());
    ASSERT_EQ(o.format, kImportExcel);
    ASSERT_EQ(importAt("calc_sheet95.xls", o, 1, 1), 0);
    ASSERT_EQ(testsupport::boxTexts().size(), 1u);
    EXPECT_TRUE(shown("newer kind"));
    EXPECT_TRUE(shown(path.c_str()));
    expectSheet({}, 0, 0);
    EXPECT_EQ(doc_->modified, 1);
}

}  // namespace
