// Export of worksheets as text, CSV, DIF and LaTeX: the bytes written, what
// the importers read back from them, failures, and the options dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "app/shell/filedlg.h"
#include "app/worksheet/tablefile.h"
#include "app/worksheet/export.h"
#include "app/worksheet/import.h"
#include "app/worksheet/tabledoc.h"
#include "layer/core/vyraccess.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrprogress.h"
#include "layer/core/vyrrsrc.h"
#include "platform/pf_form.h"
#include "platform/pf_system.h"
#include "tests/support/boxes.h"
#include "tests/support/hooks.h"
#include "tests/support/test_paths.h"
#include "tests/app/worksheet/test_tablewin_fixture.h"

namespace {

namespace fs = std::filesystem;
using Grid = std::vector<std::vector<std::string>>;

// A worksheet without a window, filled from a grid whose first line is the
// title line and whose first column is the title column.
class Export : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(vyrRsrcOpen((testpaths::binDir() + "/ZELK.LIB").c_str()), 1);
        doc_ = allocTableDocument();
        ASSERT_NE(doc_, nullptr);
        doc_->measure = 0;
        dir_ = testpaths::scratchDir();
    }
    // The failure point and the cell-by-cell switch are global, so they are switched off here for
    // the next test, even when this one ended early. Documents made by importBack are freed here
    // as well.
    void TearDown() override {
        freeTableDocument(doc_);
        for (TableDoc *d : extra_) freeTableDocument(d);
        exportFailWriteAfter(-1);
        exportCellByCell(false);
        vyrRsrcClose();
    }

    // Lines of the grid may have different lengths, and cells not listed are left alone. A failed
    // ASSERT returns from this helper only; the test itself goes on.
    void fill(TableDoc *doc, const Grid &grid) {
        for (size_t l = 0; l < grid.size(); ++l)
            for (size_t c = 0; c < grid[l].size(); ++c)
                ASSERT_EQ(setDocCell(doc, static_cast<int32_t>(l), static_cast<int32_t>(c), grid[l][c].c_str()), 1);
    }
    void fill(const Grid &grid) { fill(doc_, grid); }
    // The edit position -1 marks a selected range as opposed to a caret within a cell. The corners
    // are stored as given, in either order.
    void select(int32_t line, int32_t column, int32_t extentLine, int32_t extentColumn) {
        doc_->anchorLine = line;
        doc_->anchorColumn = column;
        doc_->extentLine = extentLine;
        doc_->extentColumn = extentColumn;
        doc_->editPos = -1;
    }
    std::string path(const char *name) const { return dir_ + "/" + name; }

    // Exports to the scratch folder and returns the bytes. csv is the kind of text: 0 for blanks,
    // 1 for CSV, 2 for tabs. The result is checked with EXPECT, so after a failed export the file
    // is still read and compared.
    std::string text(const ExportOptions &o, int16_t csv, const char *name = "out.txt") {
        const std::string p = path(name);
        EXPECT_EQ(exportTextDoc(doc_, p.c_str(), o, csv), 1);
        return testpaths::readFile(p);
    }
    std::string dif(const ExportOptions &o, const char *name = "out.dif") {
        const std::string p = path(name);
        EXPECT_EQ(exportDifDoc(doc_, p.c_str(), o), 1);
        return testpaths::readFile(p);
    }
    std::string latex(const ExportOptions &o, const char *name = "out.tex") {
        const std::string p = path(name);
        EXPECT_EQ(exportLatexDoc(doc_, p.c_str(), o), 1);
        return testpaths::readFile(p);
    }

    // The cells of a document as a grid, trailing empty cells and lines left out.
    static Grid cells(const TableDoc *doc) {
        // Trimming lets documents of different dimensions compare equal when their contents agree.
        // Empty lines and cells in the middle stay, so a shifted cell is still noticed.
        Grid g;
        for (int32_t l = 0; l < doc->lineCount; ++l) {
            std::vector<std::string> line;
            for (int32_t c = 0; c < doc->columnCount; ++c) line.emplace_back(tableDocCell(doc, l, c));
            while (!line.empty() && line.back().empty()) line.pop_back();
            g.push_back(line);
        }
        while (!g.empty() && g.back().empty()) g.pop_back();
        return g;
    }
    // Imports a file into a fresh worksheet, with the caret at the first data cell.
    TableDoc *importBack(const std::string &file, int16_t format, int16_t separator) {
        TableDoc *doc = allocTableDocument();
        // Registered at once, so that TearDown frees the document whatever the checks below find.
        extra_.push_back(doc);
        doc->measure = 0;
        doc->anchorLine = doc->extentLine = 1;
        doc->anchorColumn = doc->extentColumn = 1;
        ImportOptions o{format, separator, 0, 0, 10, 1, 0};
        EXPECT_EQ(importTableDoc(doc, file.c_str(), o), 1);
        return doc;
    }
    // Files left in the scratch folder.
    std::vector<std::string> files() const { return testpaths::fileNames(dir_); }

    TableDoc *doc_ = nullptr;
    std::vector<TableDoc *> extra_;
    std::string dir_;
    testsupport::BoxRecorder boxRecorder_;
};

ExportOptions lf() {
    // Line ends are CR LF by default; this choice lets the expected texts be written with a plain
    // \n.
    ExportOptions o;
    o.lfOnly = 1;
    return o;
}

// ---- text and CSV ----

struct CellCase {
    const char *cell;
    // The kind of text as in text(). decimalPoint makes a difference for kind 0 alone, as CSV and
    // tabs write a point either way.
    int16_t csv;
    int16_t decimalPoint;
    const char *written;
};

// A cell that reads as a number is copied digit by digit, never converted, so no precision is
// lost; anything else is quoted with its inner quotes doubled. An exponent may have up to four
// digits: 1e1234 passes as a number, 1e12345 becomes text. Bytes above 0x7F come out as UTF-8, so
// \x82 turns into é.
TEST_F(Export, TextCellsAreWrittenAsTheirKindWants) {
    const CellCase cases[] = {
        {"1,5", 0, 1, "1.5"},
        {"1,5", 0, 0, "1,5"},
        {"1,5", 1, 0, "1.5"},  // CSV always takes the point
        {"-2.25e-3", 0, 1, "-2.25e-3"},
        {"0.000000001", 1, 1, "0.000000001"},
        {"3.14159265358979323846264338327950288", 1, 1, "3.14159265358979323846264338327950288"},
        {"word", 0, 1, "\"word\""},
        {"two, words", 1, 1, "\"two, words\""},
        {"1,2,3", 1, 1, "\"1,2,3\""},
        {"say \"hi\"", 1, 1, "\"say \"\"hi\"\"\""},
        {"12 kg", 0, 1, "\"12 kg\""},
        // Blank-separated, a number loses its blanks; CSV keeps them.
        {" - 1,25E-3 ", 0, 1, "-1.25E-3"},
        {"1,5 E 3", 0, 0, "1,5E3"},
        {" 12 ", 1, 1, " 12 "},
        // Cells near the edges of the plain numbers and words most tables hold.
        {"5.", 1, 1, "5."},
        {"5,", 1, 1, "5."},
        {",5", 0, 0, ",5"},
        {"-.5", 2, 0, "-.5"},
        {"+,5", 2, 0, "+.5"},  // tabs take the point too
        {"-", 1, 1, "\"-\""},
        {".", 1, 1, "\".\""},
        {"+.", 1, 1, "\"+.\""},
        {"5-", 1, 1, "\"5-\""},
        {"1.2.3", 0, 1, "\"1.2.3\""},
        {"1.2,3", 1, 1, "\"1.2,3\""},
        {"1e5", 1, 1, "1e5"},
        {"1e1234", 1, 1, "1e1234"},
        {"1e12345", 1, 1, "\"1e12345\""},
        {"12345678", 1, 1, "12345678"},
        {"-1234567", 1, 1, "-1234567"},
        {"-123456,7", 1, 1, "-123456.7"},
        {"1234567,89012345", 0, 0, "1234567,89012345"},
        {"1234567,89012345", 0, 1, "1234567.89012345"},
        {"123456789012345678901234567890123456789012345678901234567890", 1, 1,
         "123456789012345678901234567890123456789012345678901234567890"},
        {"1234567\"", 1, 1, "\"1234567\"\"\""},
        {"12345678 ", 0, 1, "12345678"},
        {"Line 12", 1, 1, "\"Line 12\""},
        {"A longer title, with a comma", 1, 1, "\"A longer title, with a comma\""},
        {"x\"", 1, 1, "\"x\"\"\""},
        {"abcdefg\"", 1, 1, "\"abcdefg\"\"\""},
        {"\"", 1, 1, "\"\"\"\""},
        {"caf\x82", 1, 1, "\"caf\xC3\xA9\""},
        {"\x81" "ber alles", 1, 1, "\"\xC3\xBC" "ber alles\""},
        {"1\x82", 1, 1, "\"1\xC3\xA9\""},
        {"tab\there", 1, 1, "\"tab\there\""},
    };
    for (const CellCase &c : cases) {
        SCOPED_TRACE(c.cell);
        resetTableDocument(doc_);
        doc_->measure = 0;
        fill({{}, {"", c.cell}});
        ExportOptions o = lf();
        o.noTitles = 1;
        o.decimalPoint = c.decimalPoint;
        EXPECT_EQ(text(o, c.csv), std::string(c.written) + "\n");
    }
}

// A line whose cells hold nothing but blanks counts as blank. A line with only a title is still
// written when titles are left out, as a line of empty items, and short lines are filled up to the
// full width.
TEST_F(Export, TextLeavesOutBlankLinesAndKeepsLinesWithOnlyATitle) {
    fill({{"", "A", "B"}, {"x", "1", ""}, {" ", "  ", ""}, {"only title"}, {"", "", "2"}});
    EXPECT_EQ(text(lf(), 0), "\"\" \"A\" \"B\"\n\"x\" 1 \"\"\n\"only title\" \"\" \"\"\n\"\" \"\" 2\n");
    ExportOptions o;  // CR LF, no titles
    o.noTitles = 1;
    EXPECT_EQ(text(o, 1), "1,\"\"\r\n\"\",\"\"\r\n\"\",2\r\n");
}

TEST_F(Export, SelectionOnlyWritesTheSelectedLinesAndColumns) {
    fill({{"", "A", "B", "C"}, {"x", "1", "2", "3"}, {"y", "4", "5", "6"}, {"z", "7", "8", "9"}});
    select(3, 3, 2, 2);  // either corner may come first
    ExportOptions o = lf();
    o.selectionOnly = 1;
    EXPECT_EQ(text(o, 1), "5,6\n8,9\n");
    int32_t lines = -1, columns = -1;
    countExportDocLinesColumns(doc_, o, lines, columns);
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(columns, 2);
    o.selectionOnly = 0;
    countExportDocLinesColumns(doc_, o, lines, columns);
    EXPECT_EQ(lines, 3);
    EXPECT_EQ(columns, 3);
}

// A table of many blocks, its cells of every kind the writer tells apart,
// with blank and excluded lines among them: written the usual way and cell
// by cell on one thread, for every choice of the options, byte for byte.
TEST_F(Export, LargeTableIsWrittenAsCellByCell) {
    const char *const kinds[] = {
        "", " ", "0", "-17", "+3", "12.5", "-0,25", "5.", ".5", "-", "1.2.3", "1e-9", " - 1,25E-3 ", "7 ",
        "12345678", "-1234567,5", "3.14159265358979323846264338327950288", "word", "Line 7", "two, words",
        "say \"hi\"", "\"", "caf\x82", "\x84\x94\x81", "12 kg", "tab\there", "x",
        "a text of sixty characters, to fill the longest a cell takes"};
    constexpr int32_t kLines = 20000, kColumns = 9;
    ASSERT_EQ(resizeTable(doc_, kLines, kColumns), 1);
    // The fixed seed makes the table the same on each run, so a failure can be repeated. The low
    // eight bits are dropped because in a generator of this kind they repeat after very few steps.
    uint32_t state = 12345;
    const auto next = [&] {
        state = state * 1103515245u + 12345u;
        return state >> 8;
    };
    for (int32_t l = 0; l < kLines; ++l) {
        if (l % 997 == 5) continue;  // a blank line
        for (int32_t c = 0; c < kColumns; ++c) {
            // In three of four cases the cell is one of kinds 2 to 7, the short numbers from "0"
            // to "5."; otherwise it is drawn from the whole list.
            const uint32_t r = next();
            // Mostly numbers, as tables are; every kind somewhere.
            const char *cell = r % 4 ? kinds[2 + r / 4 % 6] : kinds[r / 4 % std::size(kinds)];
            if (*cell) {
                ASSERT_EQ(setDocCell(doc_, l, c, cell), 1);
            }
        }
        // Flag 0 excludes the line, which shows in the exports restricted to the selection.
        if (l % 13 == 0) setLineFlag(doc_, l, 0);
    }
    // The selection begins and ends away from the table's edges, so the fast path also has to
    // start and stop in the middle of lines and blocks.
    select(3, 2, kLines - 7, kColumns - 2);
    for (int16_t csv : {kTextBlanks, kTextCsv, kTextTabs})
        for (int options = 0; options < 16; ++options) {
            // CSV and tabs write the point whatever the choice.
            if (csv != kTextBlanks && (options & 1) == 0) continue;
            // The bits of options choose, from the lowest up, decimal point, LF ends, no titles
            // and selection only; the shift binds tighter than the &. For example, 10 is binary
            // 1010: LF ends and selection only.
            ExportOptions o;
            o.decimalPoint = options & 1;
            o.lfOnly = options >> 1 & 1;
            o.noTitles = options >> 2 & 1;
            o.selectionOnly = options >> 3 & 1;
            SCOPED_TRACE(testing::Message() << "csv " << csv << " options " << options);
            const std::string usual = text(o, csv, "usual.txt");
            // The switch is global, so it is on for the reference export alone; left on, the next
            // round would compare the slow path with itself.
            exportCellByCell(true);
            const std::string reference = text(o, csv, "reference.txt");
            exportCellByCell(false);
            // Two empty files would also be equal, so the reference must have a substantial size.
            ASSERT_GT(reference.size(), 100000u);
            // The sizes have to be compared first: std::mismatch below takes no end for its second
            // range and would run past a shorter reference. A failure here ends the test before
            // that.
            ASSERT_EQ(usual.size(), reference.size());
            ASSERT_TRUE(usual == reference) << "first difference at byte "
                                            << std::mismatch(usual.begin(), usual.end(), reference.begin()).first -
                                                   usual.begin();
        }
}

// One complete export supplies the file's size, from which the points of failure are taken: at the
// start, after 4096 bytes, half way and one byte before the end. Each time the old contents must
// survive and no second file may remain in the folder.
TEST_F(Export, LargeTableFailingPartWayLeavesTheOldFile) {
    constexpr int32_t kLines = 30000, kColumns = 8;
    ASSERT_EQ(resizeTable(doc_, kLines, kColumns), 1);
    for (int32_t l = 0; l < kLines; ++l)
        for (int32_t c = 0; c < kColumns; ++c) ASSERT_EQ(setDocCell(doc_, l, c, "-12.5"), 1);
    const std::string target = path("large.csv");
    ASSERT_EQ(exportTextDoc(doc_, target.c_str(), ExportOptions{}, kTextCsv), 1);
    const auto size = static_cast<int64_t>(fs::file_size(target));
    for (int64_t after : {int64_t{0}, int64_t{4096}, size / 2, size - 1}) {
        SCOPED_TRACE(after);
        testpaths::writeFile(target, "old contents");
        exportFailWriteAfter(after);
        EXPECT_EQ(exportTextDoc(doc_, target.c_str(), ExportOptions{}, kTextCsv), 0);
        EXPECT_EQ(testpaths::readFile(target), "old contents");
        EXPECT_EQ(files(), std::vector<std::string>{"large.csv"});
    }
}

// A blank inside a number would split it into two columns here, so the writer closes the gaps: "-
// 5" becomes -5 and "1,5 E 3" becomes 1.5E3. That is why the expected grid differs from the one
// filled in.
TEST_F(Export, BlankSeparatedNumbersWithBlanksReadBackInTheirColumns) {
    fill({{"", "A", "B", "C", "D"}, {"x", " 12", "- 5", "1,5 E 3", "end"}, {"y", "7 ", "w", "+ .5", "8"}});
    const std::string p = path("blanks.txt");
    ASSERT_EQ(exportTextDoc(doc_, p.c_str(), ExportOptions{}, 0), 1);
    const Grid want = {{"", "A", "B", "C", "D"}, {"x", "12", "-5", "1.5E3", "end"}, {"y", "7", "w", "+.5", "8"}};
    EXPECT_EQ(cells(importBack(p, kImportText, 0)), want);
}

TEST_F(Export, ChosenLinesLeaveOutExcludedLines) {
    fill({{"", "A", "B"}, {"x", "1", "2"}, {"y", "3", "4"}, {"z", "5", "6"}});
    setLineFlag(doc_, 2, 0);
    select(1, 1, 3, 2);
    ExportOptions o = lf();
    o.selectionOnly = 1;
    EXPECT_EQ(text(o, 1), "1,2\n5,6\n");
    int32_t lines = -1, columns = -1;
    countExportDocLinesColumns(doc_, o, lines, columns);
    EXPECT_EQ(lines, 2);
    EXPECT_NE(dif(o).find("TUPLES\n0,2\n"), std::string::npos);
    // Without decimal alignment a number takes one column, so the cell can be looked for as "z&5".
    o.decimalAlign = 0;
    const std::string table = latex(o);
    EXPECT_NE(table.find("z&5\n"), std::string::npos);
    EXPECT_EQ(table.find("y&"), std::string::npos);
    EXPECT_EQ(table.find("&3"), std::string::npos);
    // The whole worksheet is exported as it stands.
    o.selectionOnly = 0;
    o.noTitles = 1;
    EXPECT_EQ(text(o, 1), "1,2\n3,4\n5,6\n");
}

// ---- DIF ----

TEST_F(Export, DifOfTwoLinesAndThreeColumns) {
    fill({{"", "T1", "T2", "T3"}, {"a", "12.5", "x", "1,5"}, {"b", "7", "", "-3"}});
    const std::string p = path("t.dif");
    // Both counts include the titles: four columns and three lines. A number is written as
    // "0,value" with a V below it, a text as "1,0" with the quoted string below, and empty cells,
    // the corner among them, as empty strings. The decimal comma becomes a point.
    const std::string want = "TABLE\n0,1\n\"" + p +
                             "\"\n"
                             "VECTORS\n0,4\n\"\"\n"
                             "TUPLES\n0,3\n\"\"\n"
                             "DATA\n0,0\n\"\"\n"
                             "-1,0\nBOT\n1,0\n\"\"\n1,0\n\"T1\"\n1,0\n\"T2\"\n1,0\n\"T3\"\n"
                             "-1,0\nBOT\n1,0\n\"a\"\n0,12.5\nV\n1,0\n\"x\"\n0,1.5\nV\n"
                             "-1,0\nBOT\n1,0\n\"b\"\n0,7\nV\n1,0\n\"\"\n0,-3\nV\n"
                             "-1,0\nEOD\n";
    EXPECT_EQ(dif(lf(), "t.dif"), want);
}

TEST_F(Export, DifHeaderCountsWhatIsWritten) {
    fill({{"", "A", "B", "C"}, {"x", "1", "2", "3"}, {}, {"z", "7", "8", "9"}});
    ExportOptions o = lf();
    o.noTitles = 1;
    const std::string out = dif(o);
    EXPECT_NE(out.find("VECTORS\n0,3\n"), std::string::npos);
    EXPECT_NE(out.find("TUPLES\n0,2\n"), std::string::npos);
    select(1, 2, 3, 3);
    o.selectionOnly = 1;
    o.noTitles = 0;  // the title line and column lie outside the selection
    const std::string part = dif(o, "part.dif");
    EXPECT_NE(part.find("VECTORS\n0,2\n"), std::string::npos);
    EXPECT_NE(part.find("TUPLES\n0,2\n"), std::string::npos);
    EXPECT_EQ(part.find("\"x\""), std::string::npos);
}

TEST(DifItems, NumbersKeepEveryDigitAndStringsDoubleTheirQuotes) {
    // These values show lost digits at once: 1/3 needs 17 significant digits to come back
    // unchanged, and 5e-324 is the smallest double above zero.
    for (double v : {1e-9, 0.1, 1.0 / 3.0, -123456789.123456789, 6.02214076e23, 0.0, 5e-324}) {
        std::string out;
        difWriteNumber(out, v, "\n");
        ASSERT_EQ(out.substr(0, 2), "0,");
        // The number stands between the leading "0," and the first line end. It is compared as an
        // exact double, not within a tolerance.
        const size_t end = out.find('\n');
        EXPECT_EQ(std::strtod(out.substr(2, end - 2).c_str(), nullptr), v) << out;
        EXPECT_EQ(out.substr(end), "\nV\n");
    }
    std::string out;
    difWriteNumberText(out, " - 1,25E-3 ", "\r\n");
    EXPECT_EQ(out, "0,-1.25E-3\r\nV\r\n");
    // The difWrite functions append to the string, so it has to be emptied between the checks.
    out.clear();
    difWriteString(out, "say \"hi\"", "\n");
    EXPECT_EQ(out, "1,0\n\"say \"\"hi\"\"\"\n");
    out.clear();
    difWriteSpecial(out, "EOD", "\r\n");
    EXPECT_EQ(out, "-1,0\r\nEOD\r\n");
    out.clear();
    difWriteHeaderItem(out, "TABLE", 1, "a\"b", "\n");
    EXPECT_EQ(out, "TABLE\n0,1\n\"a\"\"b\"\n");
}

// ---- what the importers read back ----

const Grid kRoundTrip = {
    {"", "Time", "Value; mean", "Note"},
    {"first", "0.000000001", "3.14159265358979323846264338327950288", "a, b and c"},
    {"second", "-17", "", "it's"},
    {"", "6.02214076E+23", "2", " leading and trailing "},
    {"fourth", "", "", ""},
    {"fifth", "1.5", "x=1 (y)", "1,2,3"},
};

// The grid has digits no double can hold, separators within texts, an empty cell and a line with
// just a title. The comparison is with cells(doc_) and not with the grid itself, as cells drops
// the empty ends that the grid spells out.
TEST_F(Export, CsvReadsBackAsTheSameCells) {
    fill(kRoundTrip);
    const std::string p = path("round.csv");
    ASSERT_EQ(exportTextDoc(doc_, p.c_str(), ExportOptions{}, 1), 1);
    EXPECT_EQ(cells(importBack(p, kImportText, ',')), cells(doc_));
}

TEST_F(Export, DifReadsBackAsTheSameCells) {
    fill(kRoundTrip);
    const std::string p = path("round.dif");
    ASSERT_EQ(exportDifDoc(doc_, p.c_str(), ExportOptions{}), 1);
    EXPECT_EQ(cells(importBack(p, kImportDif, 0)), cells(doc_));
}

// Covers a lone quote, quotes around a whole cell and a pair of quotes inside one. Each is doubled
// on writing and has to be halved on reading, in both formats.
TEST_F(Export, EmbeddedQuotesReadBack) {
    const Grid grid = {{"", "He said \"no\"", "\""}, {"\"quoted\"", "1", "a \"\" b"}};
    fill(grid);
    const std::string csv = path("quotes.csv"), difFile = path("quotes.dif");
    ASSERT_EQ(exportTextDoc(doc_, csv.c_str(), ExportOptions{}, 1), 1);
    ASSERT_EQ(exportDifDoc(doc_, difFile.c_str(), ExportOptions{}), 1);
    EXPECT_EQ(cells(importBack(csv, kImportText, ',')), cells(doc_));
    EXPECT_EQ(cells(importBack(difFile, kImportDif, 0)), cells(doc_));
}

// ---- LaTeX ----

TEST_F(Export, LatexTableWithEveryRule) {
    fill({{"", "Mass", "Name"}, {"a", "12.5", "x"}, {"b", "7", ""}});
    // With decimal alignment each data column becomes two, r and l, and the number is split after
    // its point: 12.5 gives "12.&5" and 7 gives "7&". A text stays in the left part, and a title
    // spans both. The empty corner is written as {} so that its line is not blank.
    EXPECT_EQ(latex(lf()),
              "%\n% @(#)created by Zelk 3.20\n%\n"
              "\\begin{tabular}{|l|rl|rl|}\n"
              "\\hline\n"
              "{}\n"
              "&\\multicolumn{2}{c|}{Mass}\n"
              "&\\multicolumn{2}{c|}{Name}\n"
              "\\\\\n"
              "\\hline\n"
              "a&12.&5\n"
              "&x&\n"
              "\\\\\n"
              "\\hline\n"
              "b&7&\n"
              "&&\n"
              "\\\\\n"
              "\\hline\n"
              "\\end{tabular}\n");
}

TEST_F(Export, LatexWithoutRulesTitlesOrAlignment) {
    fill({{"", "Mass", "Name"}, {"a", "12,5", "x"}, {"b", "7", "y"}});
    ExportOptions o = lf();
    o.frame = o.columnRules = o.lineRules = 0;
    o.noTitles = 1;
    // Decimal alignment is still on by default here, and centred data overrides it: the columns
    // are plain c and 12,5 stays in one piece, with its comma.
    o.centeredData = 1;  // switches the decimal alignment off
    o.decimalPoint = 0;
    EXPECT_EQ(latex(o), "%\n% @(#)created by Zelk 3.20\n%\n"
                        "\\begin{tabular}{cc}\n"
                        "12,5\n&x\n\\\\\n"
                        "7\n&y\n\\\\\n"
                        "\\end{tabular}\n");
    o.noTitles = 0;
    o.centeredData = 0;
    o.decimalAlign = 0;
    o.centeredTitles = 0;
    // Line rules without a frame are drawn between lines only: one below the titles and one
    // between a and b, but none at the top or bottom.
    o.lineRules = 1;
    o.decimalPoint = 1;
    EXPECT_EQ(latex(o, "titled.tex"), "%\n% @(#)created by Zelk 3.20\n%\n"
                                      "\\begin{tabular}{lrr}\n"
                                      "{}\n&\\multicolumn{1}{r}{Mass}\n&\\multicolumn{1}{r}{Name}\n\\\\\n"
                                      "\\hline\na&12.5\n&x\n\\\\\n"
                                      "\\hline\nb&7\n&y\n\\\\\n"
                                      "\\end{tabular}\n");
}

// The selection holds neither the title line nor the title column, yet the table gets the titles
// that belong to its lines and column: B, y and z. DIF and text exports of a selection leave such
// titles out.
TEST_F(Export, LatexSelectionKeepsTitlesOfTheExportedLinesAndColumns) {
    fill({{"", "A", "B", "C"}, {"x", "1", "2", "3"}, {"y", "4", "5", "6"}, {"z", "7", "8", "9"}});
    select(2, 2, 3, 2);
    ExportOptions o = lf();
    o.selectionOnly = 1;
    o.decimalAlign = 0;
    const std::string out = latex(o);
    EXPECT_NE(out.find("\\begin{tabular}{|l|r|}\n"), std::string::npos);
    EXPECT_NE(out.find("&\\multicolumn{1}{c|}{B}\n\\\\\n"), std::string::npos);
    EXPECT_NE(out.find("y&5\n\\\\\n\\hline\nz&8\n\\\\\n"), std::string::npos);
    for (const char *absent : {"{A}", "{C}", "x&", "&4", "&6", "&9"})
        EXPECT_EQ(out.find(absent), std::string::npos) << absent;
}

TEST_F(Export, LatexSourceHasNoBlankLines) {
    // Empty corner, line titles and first cells: a blank line would end a paragraph inside the table.
    fill({{"", "", "B"}, {"", "", "2"}, {"", "1", ""}});
    for (int16_t noTitles : {0, 1})
        for (int16_t align : {0, 1})
            for (int16_t lfOnly : {0, 1}) {
                ExportOptions o;
                o.noTitles = noTitles;
                o.decimalAlign = align;
                o.lfOnly = lfOnly;
                const std::string out = latex(o);
                // With CR LF ends two \n never stand next to each other, so the search needs the
                // pair of full line ends.
                EXPECT_EQ(out.find(lfOnly ? "\n\n" : "\r\n\r\n"), std::string::npos) << out;
            }
}

TEST_F(Export, LatexWithoutDataWritesNothing) {
    fill({{"", "A"}, {"only a title"}});
    // The selection lies beyond the filled cells, so there is no line to write. The writer returns
    // 0 and must not leave an empty file behind.
    select(5, 5, 6, 6);
    ExportOptions o;
    const std::string p = path("empty.tex");
    o.selectionOnly = 1;
    EXPECT_EQ(exportLatexDoc(doc_, p.c_str(), o), 0);
    EXPECT_FALSE(fs::exists(p));
}

TEST(LatexEscape, SpecialCharactersAndAccentedLetters) {
    // The accented bytes are those of the worksheet's character set, where \xE1 and \x9E both give
    // {\ss}. The literals are split after such a byte where a letter like e follows, because the
    // hex escape would take it as another digit.
    struct Case {
        const char *text, *latex;
    } cases[] = {
        {"a & b", "a \\& b"},
        {"100% $5 #1 x_1 {y}", "100\\% \\$5 \\#1 x\\_1 \\{y\\}"},
        {"~^\\", "\\textasciitilde{}\\textasciicircum{}\\textbackslash{}"},
        {"a<b>c|d", "a\\textless{}b\\textgreater{}c\\textbar{}d"},
        {"\x84\x94\x81\x8E\x99\x9A", "\\\"a\\\"o\\\"u\\\"A\\\"O\\\"U"},
        {"Stra\xE1" "e Ma\x9E", "Stra{\\ss}e Ma{\\ss}"},
        {"caf\x82", "caf\\'e"},
        {"plain text 1.5", "plain text 1.5"},
    };
    for (const Case &c : cases) {
        // The old text shows that the function replaces the string it is given, unlike the
        // difWrite functions, which append.
        std::string out = "old";
        latexEscapeText(c.text, out);
        EXPECT_EQ(out, c.latex) << c.text;
    }
}

TEST_F(Export, LatexCompiles) {
    if (std::system("command -v pdflatex > /dev/null 2>&1") != 0) GTEST_SKIP() << "pdflatex is not installed";
    fill({{"Corner_1", "Mass & weight", "100%", "{x}"},
          {"a~b", "12.5", "x^2", "\x84\x94\x81 \xE1"},
          {"c\\d", "-7", "", "$5 #3"},
          {"e", "1,5", "1e-9", "7"}});
    // Variant 0 keeps the default layout with its split number columns, variant 1 centres the
    // data, and variant 2 drops the titles, the frame and the column rules.
    for (int variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(variant);
        ExportOptions o;
        o.centeredData = variant == 1;
        o.noTitles = variant == 2;
        o.frame = o.columnRules = variant != 2;
        ASSERT_EQ(exportLatexDoc(doc_, path("table.tex").c_str(), o), 1);
        testpaths::writeFile(path("doc.tex"),
                             "\\documentclass{article}\n\\begin{document}\n\\input{table.tex}\n\\end{document}\n");
        // The command changes to the scratch folder because doc.tex names table.tex without a
        // path. The two options keep pdflatex from waiting for input at an error, which would hang
        // the test.
        const std::string command = "cd '" + dir_ +
                                    "' && pdflatex -interaction=nonstopmode -halt-on-error doc.tex > pdflatex.log 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << testpaths::readFile(path("pdflatex.log"));
        EXPECT_TRUE(fs::exists(path("doc.pdf")));
        // Removed so that the next variant cannot pass on the PDF of this one.
        fs::remove(path("doc.pdf"));
    }
}

// ---- failures ----

TEST_F(Export, WritersFailCleanly) {
    fill({{"", "A"}, {"x", "1"}, {"y", "2"}});
    using Writer = int16_t (*)(const TableDoc *, const char *, const ExportOptions &);
    // The text writer takes the kind as a fourth argument, so two lambdas fix it to 0 and 1. They
    // capture nothing and therefore convert to the same plain function pointer type as the other
    // writers.
    const Writer writers[] = {
        [](const TableDoc *d, const char *p, const ExportOptions &o) { return exportTextDoc(d, p, o, 0); },
        [](const TableDoc *d, const char *p, const ExportOptions &o) { return exportTextDoc(d, p, o, 1); },
        exportDifDoc,
        exportLatexDoc,
    };
    const std::string existing = path("existing.out");
    for (const Writer write : writers) {
        // A folder that does not exist: nothing is made.
        EXPECT_EQ(write(doc_, (dir_ + "/missing/out").c_str(), ExportOptions{}), 0);
        // Here the target is itself an existing folder, which no file can replace.
        EXPECT_EQ(write(doc_, dir_.c_str(), ExportOptions{}), 0);
        // A write that fails part way: no file, and an old one stays whole.
        for (int64_t after : {0, 10}) {
            exportFailWriteAfter(after);
            EXPECT_EQ(write(doc_, path("new.out").c_str(), ExportOptions{}), 0);
            testpaths::writeFile(existing, "old contents");
            // The failure is used up by the export it stops, so it is armed again before each one.
            // For the same reason the last export of the loop succeeds without switching anything
            // off.
            exportFailWriteAfter(after);
            EXPECT_EQ(write(doc_, existing.c_str(), ExportOptions{}), 0);
            EXPECT_EQ(testpaths::readFile(existing), "old contents");
            EXPECT_EQ(files(), std::vector<std::string>{"existing.out"});
        }
        // Without the failure the same export replaces the old file.
        EXPECT_EQ(write(doc_, existing.c_str(), ExportOptions{}), 1);
        EXPECT_NE(testpaths::readFile(existing), "old contents");
        fs::remove(existing);
    }
}

TEST(ExportFilter, RowsAndIndices) {
    // Row 0 accepts the extensions of the known formats and row 1 any name; rows 2 to 5 stand for
    // text, CSV, DIF and LaTeX, and other numbers accept nothing. Case is ignored, and a dot in a
    // folder's name, as in dir.tex/a, does not count as an extension.
    struct Case {
        const char *name;
        int16_t index;
        int16_t accepted;
    } cases[] = {
        {"a.txt", 0, 1}, {"a.PRN", 0, 1}, {"a.xyz", 0, 0}, {"a.xyz", 1, 1}, {"noext", 0, 0},
        {"a.Asc", 2, 1}, {"a.csv", 2, 0}, {"a.csv", 3, 1}, {"a.dif", 4, 1}, {"a.tex", 4, 0},
        {"a.TeX", 5, 1}, {"a.tex", 6, 0}, {"a.tex", -1, 0}, {"dir.tex/a", 5, 0},
    };
    for (const Case &c : cases) EXPECT_EQ(exportFileFilter(c.name, c.index), c.accepted) << c.name << " " << c.index;
}

// ---- with a window: progress and the dialog ----

using wintest::TableWindow;

VyrForm *top() { return vyrFormStackAt(0); }

// Posts itself again until the progress form is up, then clicks its Cancel. This works because the
// export lets the message loop run between its rounds of work.
void cancelProgress(void *) {
    // The progress form is the only form while the export runs.
    if (vyrFormStackCount() == 0) {
        pfTestPostCall(cancelProgress, nullptr);
        return;
    }
    pfTestPostClick(top()->clientWindow, kProgressCancel);
}

class ExportWindow : public TableWindow {};

TEST_F(ExportWindow, CancelledProgressEndsAsFailure) {
    ASSERT_EQ(resizeTable(doc_, 201, 11), 1);
    for (int32_t l = 1; l <= 200; ++l)
        for (int32_t c = 1; c <= 10; ++c) ASSERT_EQ(setDocCell(doc_, l, c, "1.5"), 1);
    const std::string dir = testpaths::scratchDir();
    const std::string p = dir + "/big.csv";
    // Cancel asks whether to stop, and this queued answer confirms it. It has to be in place
    // before the export begins.
    wintest::answers().push_back(1);  // yes, stop
    pfTestPostCall(cancelProgress, nullptr);
    EXPECT_EQ(exportText(window_, p.c_str(), ExportOptions{}, 1), 0);
    EXPECT_FALSE(fs::exists(p));
    // A default iterator is the end position, so equality means the folder is empty: no partial
    // file under another name either.
    EXPECT_EQ(fs::directory_iterator(dir), fs::directory_iterator());
    EXPECT_EQ(vyrFormStackCount(), 0);
    // Without the form the same export is written whole.
    ExportOptions quiet;
    quiet.progress = 0;
    quiet.noTitles = 1;
    EXPECT_EQ(exportText(window_, p.c_str(), quiet, 1), 1);
    // Each of the 200 lines has ten cells of three characters, nine commas and CR LF: 30 + 9 + 2 =
    // 41, which is 10 * 4 + 1.
    EXPECT_EQ(testpaths::readFile(p).size(), 200u * (10 * 4 + 1));
}

// Cancel pressed once part of the file has been written.
std::string g_cancelFolder;
// Waits until the new file has content, so that the cancel falls in the middle of writing and not
// before it. The lookup through /proc ties this test to Linux.
void cancelOnceWritten(void *) {
    // The new file has no name in the folder while it is written: it is found
    // among the files this process has open.
    bool written = false;
    for (const auto &entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const std::string to = fs::read_symlink(entry.path(), ec).string();
        // An open file counts when it lies in the scratch folder, is not big.csv itself and is no
        // longer empty. The size is asked through the /proc entry, which still reaches a file
        // whose name does not exist. Descriptors that vanish meanwhile merely set ec and are
        // passed over.
        if (!ec && to.rfind(g_cancelFolder + "/", 0) == 0 && to != g_cancelFolder + "/big.csv" &&
            fs::file_size(entry.path(), ec) > 0 && !ec)
            written = true;
    }
    // Both conditions are needed: without the form there is no Cancel to click, and without
    // written bytes the case would be the same as in the test before.
    if (vyrFormStackCount() == 0 || !written) {
        pfTestPostCall(cancelOnceWritten, nullptr);
        return;
    }
    pfTestPostClick(top()->clientWindow, kProgressCancel);
}

TEST_F(ExportWindow, CancelledPartWayKeepsTheOldFile) {
    // Wide enough that the export takes many rounds, and the progress many steps.
    constexpr int32_t kLines = 6000, kColumns = 200;
    ASSERT_EQ(resizeTable(doc_, kLines + 1, kColumns + 1), 1);
    for (int32_t l = 1; l <= kLines; ++l)
        for (int32_t c = 1; c <= kColumns; ++c) ASSERT_EQ(setDocCell(doc_, l, c, "1.5"), 1);
    g_cancelFolder = testpaths::scratchDir();
    const std::string p = g_cancelFolder + "/big.csv";
    testpaths::writeFile(p, "old contents");
    wintest::answers().push_back(1);  // yes, stop
    pfTestPostCall(cancelOnceWritten, nullptr);
    EXPECT_EQ(exportText(window_, p.c_str(), ExportOptions{}, 1), 0);
    EXPECT_EQ(testpaths::readFile(p), "old contents");
    // The old file is the only one left, so the abandoned new one did not get a name in the
    // folder.
    EXPECT_EQ(testpaths::fileNames(g_cancelFolder), std::vector<std::string>{"big.csv"});
    EXPECT_EQ(vyrFormStackCount(), 0);
}

struct DialogLook {
    // The number of enabled LaTeX boxes at each look: first as the dialog opens, then after LaTeX
    // was chosen.
    std::vector<int> latexEnabled;
    int listSelection = -1;
};
DialogLook g_look;

// Objects 3 to 8 are the check boxes that matter for LaTeX alone. Counting them tells whether they
// switch together: 0 or 6 is expected, and anything between means one was forgotten.
int latexBoxesEnabled() {
    int n = 0;
    for (int16_t id : {3, 4, 5, 6, 7, 8}) n += pfCtlEnabled(top()->clientWindow, id) ? 1 : 0;
    return n;
}

// Works in two stages. The first records the opening state and picks row 3, LaTeX; the second is
// posted, so it runs after messages already waiting, and then reads the boxes, changes two of them
// and confirms.
void chooseLatexAndConfirm(void *) {
    g_look.listSelection = pfListSelection(top()->clientWindow, kExportObjFormats);
    g_look.latexEnabled.push_back(latexBoxesEnabled());
    pfListSelect(top()->clientWindow, kExportObjFormats, 3, true);
    pfTestPostCall(
        [](void *) {
            g_look.latexEnabled.push_back(latexBoxesEnabled());
            vyrObjSelect(top(), kExportObjNoTitles, 1);
            vyrObjSelect(top(), kExportObjFrame, 0);
            pfTestPostClick(top()->clientWindow, kExportObjOk);
        },
        nullptr);
}

TEST_F(ExportWindow, DialogChoosesTheRowAndReadsTheCheckBoxes) {
    g_look = DialogLook{};
    // Row 1 is CSV, so the LaTeX boxes have to start out disabled, and the dialog has to open on
    // that row.
    exportLastRow = 1;
    ExportOptions o;
    pfTestPostCall(chooseLatexAndConfirm, nullptr);
    ASSERT_EQ(exportOptionsDialog(o), 1);
    EXPECT_EQ(g_look.listSelection, 1);  // the row last chosen
    EXPECT_EQ(g_look.latexEnabled, (std::vector<int>{0, 6}));
    EXPECT_EQ(o.format, kExportLatex);
    EXPECT_EQ(exportLastRow, 3);
    EXPECT_EQ(o.noTitles, 1);
    EXPECT_EQ(o.frame, 0);
    // Boxes the script did not touch must keep the values the options came with.
    EXPECT_EQ(o.decimalPoint, 1);
    EXPECT_EQ(o.columnRules, 1);
    EXPECT_EQ(o.progress, 1);  // not in the dialog
}

// The row number 99 is brought into range for display only. After the cancel both the stored row
// and the options are as before, although a box was changed in the dialog.
TEST_F(ExportWindow, DialogCancelledChangesNothing) {
    exportLastRow = 99;  // out of range: the last row
    g_look = DialogLook{};
    ExportOptions o;
    o.lfOnly = 1;
    pfTestPostCall(
        [](void *) {
            g_look.listSelection = pfListSelection(top()->clientWindow, kExportObjFormats);
            vyrObjSelect(top(), kExportObjLfOnly, 0);
            // Object 16 closes the dialog without confirming, hence the return value 0.
            pfTestPostClick(top()->clientWindow, 16);
        },
        nullptr);
    EXPECT_EQ(exportOptionsDialog(o), 0);
    EXPECT_EQ(g_look.listSelection, kExportFormatCount - 1);
    EXPECT_EQ(o.lfOnly, 1);
    EXPECT_EQ(exportLastRow, 99);
}

// The file dialog as the shell would run it: it names a file in the scratch folder.
std::string g_chosenDir, g_chosenName;
std::vector<std::string> g_filterNames;
// Stands in for the file dialog: it copies the filter names, so the test can examine them later,
// and returns the chosen folder and name with 1 for confirmed. snprintf cuts what does not fit
// into 256 bytes and still terminates it.
int chooseFile(FileRequest *request, char *directory, char *name) {
    g_filterNames.clear();
    for (int16_t i = 0; i < request->filterCount; ++i) g_filterNames.emplace_back(request->filterNames[i]);
    std::snprintf(directory, 256, "%s", g_chosenDir.c_str());
    std::snprintf(name, 256, "%s", g_chosenName.c_str());
    return 1;
}

TEST_F(ExportWindow, CommandWritesTheChosenFormat) {
    put(0, 1, "A");
    put(1, 1, "2,5");
    g_chosenDir = testpaths::scratchDir();
    g_chosenName = "cmd.dif";
    testsupport::ScopedHook dialog(setWorksheetFileDialog, chooseFile);
    exportDialogOptions = defaultExportOptions();
    exportLastRow = 2;
    // Posted before the command starts, because exportCmd does not return until its options dialog
    // is closed. The click confirms the row preset in exportLastRow.
    pfTestPostCall([](void *) { pfTestPostClick(top()->clientWindow, kExportObjOk); }, nullptr);
    exportCmd(window_);
    EXPECT_EQ(exportDialogOptions.format, kExportDif);
    // The file dialog offers one filter per format and two more in front of them, which matches
    // the rows tested for exportFileFilter.
    ASSERT_EQ(g_filterNames.size(), 2u + kExportFormatCount);
    EXPECT_EQ(g_filterNames[5], vyrGetString(0x04D2003B));
    // The dialog starts with LF line ends, as files here have them.
    const std::string out = testpaths::readFile(g_chosenDir + "/cmd.dif");
    // rfind with position 0 matches at the very start only, so this checks that the file begins
    // with the table item and its full path.
    EXPECT_EQ(out.rfind("TABLE\n0,1\n\"" + g_chosenDir + "/cmd.dif\"\n", 0), 0u);
    EXPECT_NE(out.find("1,0\n\"A\"\n"), std::string::npos);
    EXPECT_NE(out.find("0,2.5\nV\n"), std::string::npos);
    EXPECT_EQ(out.find('\r'), std::string::npos);
    EXPECT_TRUE(wintest::boxes().empty());
}

// A name typed without extension gets the chosen format's, so that the table
// dialogs list the file; an existing file is replaced only when the user says so.
TEST_F(ExportWindow, CommandNamesTheFileAfterItsFormatAndAsksBeforeReplacing) {
    put(0, 1, "A");
    put(1, 1, "2.5");
    g_chosenDir = testpaths::scratchDir();
    testsupport::ScopedHook dialog(setWorksheetFileDialog, chooseFile);
    exportDialogOptions = defaultExportOptions();
    // A trailing dot counts as no extension, so "dot." becomes dot.csv. An extension the user
    // typed is kept, even one foreign to the format such as .dat, and so is its case.
    const struct {
        int16_t row;
        const char *typed, *written;
    } cases[] = {{0, "plain", "plain.txt"}, {1, "plain", "plain.csv"},   {2, "plain", "plain.dif"},
                 {3, "plain", "plain.tex"}, {1, "dot.", "dot.csv"},      {1, "mine.dat", "mine.dat"},
                 {1, "UP.CSV", "UP.CSV"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        exportLastRow = c.row;
        g_chosenName = c.typed;
        pfTestPostCall([](void *) { pfTestPostClick(top()->clientWindow, kExportObjOk); }, nullptr);
        exportCmd(window_);
        EXPECT_TRUE(fs::exists(g_chosenDir + "/" + c.written)) << c.row;
        EXPECT_TRUE(wintest::boxes().empty()) << "a new file is written without a question";
    }
    // The name as typed must not exist beside the completed one.
    EXPECT_FALSE(fs::exists(g_chosenDir + "/plain"));

    const std::string kept = g_chosenDir + "/kept.csv";
    testpaths::writeFile(kept, "the measured data");
    exportLastRow = 1;
    g_chosenName = "kept.csv";
    // Answer 0 declines the replacement, so the command has to stop before it touches the file.
    // The question also has to name the full path.
    wintest::answers().push_back(0);  // keep it
    pfTestPostCall([](void *) { pfTestPostClick(top()->clientWindow, kExportObjOk); }, nullptr);
    exportCmd(window_);
    ASSERT_EQ(wintest::boxes().size(), 1u);
    EXPECT_NE(wintest::boxes()[0].find(kept), std::string::npos) << wintest::boxes()[0];
    EXPECT_EQ(testpaths::readFile(kept), "the measured data");
    wintest::boxes().clear();
    wintest::answers().push_back(1);  // replace it
    pfTestPostCall([](void *) { pfTestPostClick(top()->clientWindow, kExportObjOk); }, nullptr);
    exportCmd(window_);
    EXPECT_EQ(wintest::boxes().size(), 1u);
    EXPECT_NE(testpaths::readFile(kept).find("2.5"), std::string::npos);
}

TEST_F(ExportWindow, CommandReportsAWriterThatFails) {
    put(1, 1, "2,5");
    g_chosenDir = testpaths::scratchDir() + "/missing";
    g_chosenName = "cmd.csv";
    testsupport::ScopedHook dialog(setWorksheetFileDialog, chooseFile);
    exportDialogOptions = defaultExportOptions();
    // The folder does not exist, so both the CSV and the LaTeX writer return 0, and the command
    // has to turn that into exactly one message with the path.
    for (int16_t row : {1, 3}) {
        SCOPED_TRACE(row);
        wintest::boxes().clear();
        exportLastRow = row;
        pfTestPostCall([](void *) { pfTestPostClick(top()->clientWindow, kExportObjOk); }, nullptr);
        exportCmd(window_);
        ASSERT_EQ(wintest::boxes().size(), 1u);
        EXPECT_NE(wintest::boxes()[0].find(g_chosenDir + "/cmd.csv"), std::string::npos) << wintest::boxes()[0];
    }
    // A LaTeX table of a selection without data is not written, and that is no failure to report.
    wintest::boxes().clear();
    g_chosenDir = testpaths::scratchDir();
    exportDialogOptions.selectionOnly = 1;
    // The loop has left LaTeX as the last chosen row, and the selection is now a single cell with
    // no data. The writer returns 0 here too, so the command must tell this case from a real
    // failure and stay silent.
    caretAt(5, 5);
    pfTestPostCall([](void *) { pfTestPostClick(top()->clientWindow, kExportObjOk); }, nullptr);
    exportCmd(window_);
    EXPECT_TRUE(wintest::boxes().empty());
    EXPECT_FALSE(fs::exists(g_chosenDir + "/cmd.csv"));
}

}  // namespace
