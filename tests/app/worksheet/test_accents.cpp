// Accented letters across the program's edge: files written by LibreOffice
// and Gnumeric (UTF-8 CSV, Windows-1252 DIF) import with every letter right,
// and our CSV and DIF of the same table read back in LibreOffice the same.
#include <cstdlib>
#include <filesystem>

#include "app/worksheet/export.h"
#include "layer/core/vyrcodec.h"
#include "layer/core/vyrmem.h"
#include "tests/app/worksheet/test_import_fixture.h"

using namespace importtest;

namespace {

std::string fixture(const char *name) { return testpaths::dataDir() + "/import/" + name; }

// The sheet of accents.fods, in UTF-8.
const std::vector<Strings> kAccents = {
    {"Word", "Value"},         {"\xC3\x84rger", "1.5"},
    {"caf\xC3\xA9", "2"},      {"\xC3\x91" "and\xC3\xBA", "3"},
    {"\xC3\xAC\xC3\xAD\xC3\xAE\xC3\xAF", "4"},
    {"\xC3\x98re \xC3\x85se \xC3\x87\xC3\xA0", "5"},
    {"Stra\xC3\x9F" "e \xC3\xBC" "ber", "6"},
};

// A cell as the user sees it.
std::string asShown(const std::string &cell) { return vyrTextToUtf8(cell.data(), cell.size()); }

struct AccentFile {
    const char *file;
    int (*reader)(ImportRun &, const uint8_t *, size_t);
    int32_t line, column;  // where the sheet's first cell lands
};

class Accents : public Import, public ::testing::WithParamInterface<AccentFile> {
protected:
    void expectAccents(int32_t line, int32_t column) const {
        for (size_t l = 0; l < kAccents.size(); ++l)
            for (size_t c = 0; c < kAccents[l].size(); ++c)
                EXPECT_EQ(asShown(cell(line + static_cast<int32_t>(l), column + static_cast<int32_t>(c))), kAccents[l][c])
                    << "line " << l << ", column " << c;
    }
};

TEST_P(Accents, EveryLetterArrivesRight) {
    options_.separator = ',';
    ASSERT_EQ(run(GetParam().reader, testpaths::readFile(fixture(GetParam().file))), 1);
    expectAccents(GetParam().line, GetParam().column);
    EXPECT_TRUE(testsupport::boxTexts().empty());
}

INSTANTIATE_TEST_SUITE_P(Programs, Accents,
                         ::testing::Values(AccentFile{"accents_calc.csv", importTextData, 1, 1},
                                           AccentFile{"accents_gnumeric.csv", importTextData, 1, 1},
                                           // DIF looks for its title line: the sheet starts in the corner.
                                           AccentFile{"accents_calc.dif", importDifData, 0, 0}));

TEST_F(Import, TextThatIsNotUtf8IsWindows1252AndAForeignCharacterOneReplacement) {
    options_.separator = ',';
    // "\xC4rger" in Windows-1252, a UTF-8 line with a character the set lacks
    // (the Greek capital omega), and a euro sign in Windows-1252.
    ASSERT_EQ(run(importTextData, "\xC4rger,1\nx\xCE\xA9y,2\n\x80 5,3\n"), 1);
    EXPECT_EQ(asShown(cell(1, 1)), "\xC3\x84rger");
    EXPECT_EQ(cell(2, 1), "x?y");
    EXPECT_EQ(asShown(cell(3, 1)).substr(1), " 5");
    EXPECT_EQ(cell(3, 1).size(), 3u);
}

TEST_F(Import, CsvIsWrittenInUtf8AndDifInWindows1252WithOneReplacementForTheRest) {
    options_.separator = ',';
    ASSERT_EQ(run(importTextData, "\xC3\x84rger\n"), 1);
    // A character of the set that Windows-1252 lacks (a box corner).
    const uint16_t *set = vyrCharsetUnicodeTable();
    int corner = 0x80;
    while (corner < 256 && set[corner] != 0x2514) ++corner;
    ASSERT_LT(corner, 256);
    const char box[] = {static_cast<char>(corner), 'x', 0};
    ASSERT_EQ(setDocCell(doc_, 2, 1, box), 1);
    const std::string dir = testpaths::scratchDir();
    ExportOptions o;
    o.progress = 0;
    o.lfOnly = 1;
    o.noTitles = 1;
    ASSERT_EQ(exportTextDoc(doc_, (dir + "/t.csv").c_str(), o, 1), 1);
    ASSERT_EQ(exportDifDoc(doc_, (dir + "/t.dif").c_str(), o), 1);
    EXPECT_EQ(testpaths::readFile(dir + "/t.csv"), "\"\xC3\x84rger\"\n\"\xE2\x94\x94x\"\n");
    const std::string dif = testpaths::readFile(dir + "/t.dif");
    EXPECT_NE(dif.find("\n\"\xC4rger\"\n"), std::string::npos) << dif;
    EXPECT_NE(dif.find("\n\"?x\"\n"), std::string::npos) << dif;
}

bool haveCalc() { return std::system("command -v soffice >/dev/null 2>&1") == 0; }

// LibreOffice's reading of a file of ours, written out as UTF-8 CSV.
std::string readByCalc(const std::string &dir, const std::string &file, const char *inFilter) {
    const std::string out = dir + "/calc";
    std::filesystem::create_directories(out);
    const std::string cmd = "cd '" + dir + "' && HOME='" + dir + "' timeout -k 5 120 soffice -env:UserInstallation=file://" +
                            dir + "/profile --headless --infilter='" + inFilter +
                            "' --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1' --outdir '" + out + "' '" +
                            file + "' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) return "";
    const std::string stem = std::filesystem::path(file).stem().string();
    return testpaths::readFile(out + "/" + stem + ".csv");
}

TEST_F(Import, OurCsvAndDifOfAccentsReadBackInCalc) {
    if (!haveCalc()) GTEST_SKIP() << "LibreOffice (soffice) is not installed; scripts/install-deps installs it";
    options_.separator = ',';
    ASSERT_EQ(run(importTextData, testpaths::readFile(fixture("accents_calc.csv")), 0, 0), 1);
    const std::string dir = testpaths::scratchDir();
    ExportOptions o;
    o.progress = 0;
    o.lfOnly = 1;
    ASSERT_EQ(exportTextDoc(doc_, (dir + "/ours.csv").c_str(), o, 1), 1);
    ASSERT_EQ(exportDifDoc(doc_, (dir + "/ours.dif").c_str(), o), 1);
    // Calc writes back what it read: the same words, numbers as it shows them.
    std::string expected;
    for (const Strings &r : kAccents) {
        expected += r[0] == "Word" ? "\"Word\",\"Value\"\n" : "\"" + r[0] + "\"," + r[1] + "\n";
    }
    EXPECT_EQ(readByCalc(dir, dir + "/ours.csv", "CSV:44,34,76"), expected);
    EXPECT_EQ(readByCalc(dir, dir + "/ours.dif", "DIF"), expected);
}

}  // namespace
