// Worksheet files: ZTF written and read back, damaged and hostile files,
// legacy KGE worksheets, saving over an old file, and opening worksheets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/shell/filedlg.h"
#include "app/worksheet/tabledoc.h"
#include "app/worksheet/tablefile.h"
#include "app/worksheet/tablesettings.h"
#include "app/worksheet/tablewin.h"
#include "layer/core/vyrapp.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrwin.h"
#include "layer/core/vyrwingeom.h"
#include "layer/graphics/vyrfont.h"
#include "platform/pf_system.h"
#include "platform/pf_window.h"
#include "resources/zelk_ids.h"
#include "tests/support/bytes.h"
#include "tests/support/hooks.h"
#include "tests/support/layer_fixture.h"
#include "tests/support/records.h"
#include "tests/support/test_paths.h"
#include "tests/app/worksheet/test_tabledoc_fixture.h"

namespace fs = std::filesystem;

namespace {

using tabletest::answer;
using tabletest::boxes;

int32_t freeOnDestroy(VyrWindow *w, int32_t event, intptr_t, intptr_t) {
    if (event == evDestroy) {
        freeTableDocument(tableDocOf(w));
        w->clientRecord = nullptr;
    }
    return event == evQueryClose || event == evDestroy ? 1 : 0;
}

using testsupport::Bytes;

Bytes magic() { return Bytes().be32(kWorksheetFileMagic); }
Bytes counts(uint32_t lines, uint32_t columns) { return Bytes().le32(lines).le32(columns); }
Bytes column(uint32_t index, const std::vector<std::string> &texts) {
    Bytes b;
    b.le32(index);
    for (const auto &t : texts) b.text(t);
    return b;
}

class TableFiles : public testsupport::LayerTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LayerTest::SetUp());
        dir_ = testpaths::scratchDir();
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override {
        tableFileFailWriteAfter(-1);
        closeSheets();
        LayerTest::TearDown();
    }

    static std::vector<VyrWindow *> sheets() {
        std::vector<VyrWindow *> v;
        for (int16_t i = 0; VyrWindow *w = vyrWinGet(i); ++i)
            if (w->classId == kTableWindowClass) v.push_back(w);
        return v;
    }
    static bool isSheet(const VyrWindow *w) {
        for (const VyrWindow *s : sheets())
            if (s == w) return true;
        return false;
    }
    static void closeSheets() {
        for (VyrWindow *w : sheets()) {
            if (TableDoc *doc = tableDocOf(w)) doc->modified = 0;
            if (!w->callback && !w->overrideCallback) vyrWinSetHandler(w, freeOnDestroy);
            vyrWinDelete(w);
        }
        pfProcessEvents();
    }

    VyrWindow *sheet() {
        VyrWindow *w = newTableDocument(0x20, 2, 2);
        EXPECT_NE(w, nullptr);
        if (w && !w->callback) vyrWinSetHandler(w, freeOnDestroy);
        return w;
    }
    std::string path(const std::string &name) const { return dir_ + "/" + name; }
    std::string write(const std::string &name, const std::string &bytes) const {
        testpaths::writeFile(path(name), bytes);
        return path(name);
    }
    bool shown(const char *part) const {
        for (const auto &b : boxes())
            if (b.text.find(part) != std::string::npos) return true;
        return false;
    }
    static int worksheetCount() { return vyrWinCount(-1, kTableWindowClass, 0); }

    // A worksheet with something in every part the file keeps.
    VyrWindow *filledSheet() {
        VyrWindow *w = sheet();
        if (!w) return nullptr;
        TableDoc *doc = tableDocOf(w);
        const std::string longText(60, 'L');
        const char *texts[4][4] = {
            {nullptr, "Time", "Signal", "Error"},
            {"", "0.5", "1.25", "0.1"},
            {"", "1", "", "\xE1 \x07"},
            {"", "1.5", longText.c_str(), ""},
        };
        for (int l = 0; l < 4; ++l)
            for (int c = 0; c < 4; ++c)
                if (texts[l][c]) {
                    EXPECT_EQ(setCell(w, l, c, texts[l][c], 0), 1);
                }
        EXPECT_EQ(setCell(w, 2, 0, "", 0), 1);  // a line title left empty on purpose
        EXPECT_EQ(setCell(w, 5, 1, "9", 0), 1);
        setLineFlag(doc, 2, 0);
        setColumnRoleFields(doc, 1, 1, kColumnX, 0);
        setColumnRoleFields(doc, 2, 1, kColumnY, 1);
        setColumnRoleFields(doc, 3, 2, kColumnDeviation, 0);
        std::strcpy(doc->columns[2].formula, "c1*2+1");
        doc->columns[2].precision = 5;
        doc->columns[3].precision = 14;
        std::strcpy(doc->titles[0], "First title");
        std::strcpy(doc->titles[2], std::string(128, 'T').c_str());
        const char notes[] = "Two lines\nof notes";
        EXPECT_EQ(vyrArrayResize(&doc->description, sizeof notes), 1);
        std::memcpy(doc->description.data, notes, sizeof notes);
        doc->fontSize = 14;
        std::strcpy(doc->missingMarker, "n/a");
        doc->missingInUse = 1;
        doc->modified = 1;
        return w;
    }

    static void expectSameContents(const TableDoc *a, const TableDoc *b) {
        ASSERT_EQ(a->lineCount, b->lineCount);
        ASSERT_EQ(a->columnCount, b->columnCount);
        for (int32_t c = 0; c < a->columnCount; ++c) {
            for (int32_t l = 0; l < a->lineCount; ++l)
                EXPECT_STREQ(tableDocCell(a, l, c), tableDocCell(b, l, c)) << "line " << l << " column " << c;
            const TableColumn &x = a->columns[c], &y = b->columns[c];
            EXPECT_EQ(x.dataSet, y.dataSet) << c;
            EXPECT_EQ(x.type, y.type) << c;
            EXPECT_EQ(x.side & 1, y.side & 1) << c;
            EXPECT_STREQ(x.formula, y.formula) << c;
            EXPECT_EQ(x.precision, y.precision) << c;
        }
        for (int32_t l = 0; l < a->lineCount; ++l) EXPECT_EQ(a->lineFlags[l], b->lineFlags[l]) << l;
        for (int i = 0; i < 3; ++i) EXPECT_STREQ(a->titles[i], b->titles[i]);
        ASSERT_EQ(a->description.count, b->description.count);
        if (a->description.count > 0) {
            EXPECT_EQ(std::memcmp(a->description.data, b->description.data, static_cast<size_t>(a->description.count)), 0);
        }
        EXPECT_EQ(a->fontSize, b->fontSize);
        EXPECT_STREQ(a->missingMarker, b->missingMarker);
        EXPECT_EQ(a->missingInUse, b->missingInUse);
    }

    std::string dir_;
};

TEST_F(TableFiles, SavingAndOpeningGiveBackTheWholeWorksheetAndASecondSaveTheSameBytes) {
    VyrWindow *w = filledSheet();
    ASSERT_NE(w, nullptr);
    const std::string first = path("data.ztf");
    ASSERT_EQ(saveTable(w, first.c_str()), 1);
    const TableDoc *doc = tableDocOf(w);
    EXPECT_STREQ(doc->name, first.c_str());
    EXPECT_EQ(doc->titled, 1);
    EXPECT_EQ(doc->windowNumber, 0);
    EXPECT_EQ(doc->modified, 0);
    EXPECT_EQ(std::string(w->fileName), first);

    VyrWindow *back = sheet();
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(readTableFile(back, first.c_str()), 1);
    EXPECT_TRUE(boxes().empty()) << boxes().front().text;
    expectSameContents(doc, tableDocOf(back));
    EXPECT_STREQ(getCell(back, 2, 0), "") << "no title is made up for an empty title cell";
    EXPECT_EQ(tableDocOf(back)->titled, 1);
    EXPECT_EQ(tableDocOf(back)->windowNumber, 0);

    const std::string second = path("again.ztf");
    ASSERT_EQ(saveTable(back, second.c_str()), 1);
    EXPECT_EQ(testpaths::readFile(first), testpaths::readFile(second));
}

TEST_F(TableFiles, TheFileHoldsTheChunksInTheirOrderWithTheirByteOrders) {
    VyrWindow *w = sheet();
    ASSERT_NE(w, nullptr);
    TableDoc *doc = tableDocOf(w);
    ASSERT_EQ(resizeTable(doc, 2, 2), 1);
    ASSERT_EQ(setCell(w, 1, 1, "7", 0), 1);
    doc->lineHeight = 16;
    doc->columns[0].rightEdge = 64;
    doc->columns[1].rightEdge = 64 + 41;  // 6.56 line heights: stored as 7
    w->clientArea = VyrRect{10, 20, 300, 200};
    const std::string file = path("layout.ztf");
    ASSERT_EQ(saveTable(w, file.c_str()), 1);
    const std::string b = testpaths::readFile(file);

    Bytes expected = magic();
    expected.chunk(1, counts(2, 2));
    expected.chunk(2, Bytes().le16(1).le16(1));
    expected.chunk(3, Bytes().le32(0).le16(0).le16(0).le16(4).le32(0).le16(0).le16(0).le16(7));
    expected.chunk(4, column(0, {"Line/Column", "Line 1"}));
    expected.chunk(4, column(1, {"Column 1", "7"}));
    expected.chunk(5, Bytes().text("").text("").text(""));
    expected.chunk(6, Bytes().text("").le16(2).text("").le16(2));
    char font[kVyrFontNameMax];
    if (!vyrFontName(doc->fontId, font)) font[0] = '\0';
    expected.chunk(8, Bytes().text(font).le16(static_cast<uint16_t>(doc->fontSize)).text("").le16(0));
    expected.chunk(9, Bytes().be16(10).be16(20).be16(300).be16(200));
    EXPECT_EQ(b, expected.s);
}

TEST_F(TableFiles, RightEdgesOfAWideWorksheetStopAtTheFieldsTopAndReadBackInOrder) {
    VyrWindow *w = sheet();
    ASSERT_NE(w, nullptr);
    TableDoc *doc = tableDocOf(w);
    ASSERT_EQ(resizeTable(doc, 1, 3000), 1);
    doc->lineHeight = 1;
    for (int32_t c = 0; c < doc->columnCount; ++c) doc->columns[c].rightEdge = (c + 1) * 100;  // up to 300000
    const std::string file = path("wide.ztf");
    ASSERT_EQ(saveTable(w, file.c_str()), 1);

    VyrWindow *back = sheet();
    ASSERT_NE(back, nullptr);
    tableDocOf(back)->lineHeight = 1;
    tableDocOf(back)->defaultColumnWidth = 50;
    ASSERT_EQ(readTableFile(back, file.c_str()), 1);
    const TableDoc *r = tableDocOf(back);
    ASSERT_EQ(r->columnCount, 3000);
    EXPECT_EQ(r->columns[600].rightEdge - r->columns[599].rightEdge, 100) << "widths below the top are kept";
    EXPECT_EQ(r->columns[2999].rightEdge - r->columns[2998].rightEdge, 50) << "beyond it the default width";
    int32_t last = 0;
    for (int32_t c = 0; c < r->columnCount; ++c) {
        EXPECT_GT(r->columns[c].rightEdge, last) << "column " << c;
        last = r->columns[c].rightEdge;
    }
}

TEST_F(TableFiles, AFailedSaveKeepsTheOldFileAndTheWorksheetAsItWas) {
    VyrWindow *w = filledSheet();
    ASSERT_NE(w, nullptr);
    const std::string file = path("kept.ztf");
    ASSERT_EQ(saveTable(w, file.c_str()), 1);
    const std::string old = testpaths::readFile(file);

    TableDoc *doc = tableDocOf(w);
    for (int32_t l = 1; l < 400; ++l) ASSERT_EQ(setCell(w, l, 2, "a longer text than before", 0), 1);
    doc->modified = 1;
    std::strcpy(doc->name, "Worksheet 9");
    doc->titled = 0;
    tableFileFailWriteAfter(static_cast<int64_t>(old.size() / 2));
    EXPECT_EQ(saveTable(w, file.c_str()), 0);
    EXPECT_TRUE(shown("cannot be written"));
    EXPECT_EQ(testpaths::readFile(file), old);
    EXPECT_STREQ(doc->name, "Worksheet 9");
    EXPECT_EQ(doc->modified, 1);
    EXPECT_EQ(doc->titled, 0);
    int files = 0;
    for (const auto &e : fs::directory_iterator(dir_)) files += e.is_regular_file();
    EXPECT_EQ(files, 1) << "no temporary file is left behind";

    // The next save writes again.
    boxes().clear();
    EXPECT_EQ(saveTable(w, file.c_str()), 1);
    EXPECT_TRUE(boxes().empty());
    EXPECT_NE(testpaths::readFile(file), old);
}

TEST_F(TableFiles, ASaveIntoAFolderThatCannotTakeTheFileFailsWithTheAlert) {
    VyrWindow *w = sheet();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(saveTable(w, path("no/such/folder/x.ztf").c_str()), 0);
    EXPECT_TRUE(shown("cannot be written"));
    EXPECT_EQ(tableDocOf(w)->titled, 0);
}

TEST_F(TableFiles, ATruncatedFileAlertsAndOpensNothing) {
    VyrWindow *w = filledSheet();
    ASSERT_NE(w, nullptr);
    const std::string whole = path("whole.ztf");
    ASSERT_EQ(saveTable(w, whole.c_str()), 1);
    const std::string bytes = testpaths::readFile(whole);
    const size_t cells = bytes.find("Signal");
    ASSERT_NE(cells, std::string::npos);
    // Inside a chunk header, inside the cells, inside the last chunk.
    for (size_t cut : {size_t{7}, cells + 3, bytes.size() - 3}) {
        boxes().clear();
        const std::string file = write("cut.ztf", bytes.substr(0, cut));
        const int before = worksheetCount();
        EXPECT_EQ(openTableDocument(file.c_str(), 1), nullptr) << cut;
        EXPECT_TRUE(shown("cannot be read")) << cut;
        EXPECT_EQ(worksheetCount(), before) << "the half-read window is gone";
    }
}

struct HostileCase {
    const char *what;
    std::string bytes;
    const char *alert;
};

TEST_F(TableFiles, HostileSizesAreRefusedWithTheAlertAndNothingIsReadOutOfBounds) {
    const HostileCase cases[] = {
        {"negative line count", magic().chunk(1, counts(0xFFFFFFFF, 2)).s, "cannot be read"},
        {"negative column count", magic().chunk(1, counts(2, 0x80000000)).s, "cannot be read"},
        {"counts the file cannot hold", magic().chunk(1, counts(1000000, 1000)).s, "cannot be read"},
        {"more lines than a worksheet has", magic().chunk(1, counts(1000001, 0)).s, "at most 1,000,000"},
        {"column index beyond the columns", magic().chunk(1, counts(1, 2)).chunk(4, column(2, {"x"})).s,
         "cannot be read"},
        {"negative column index", magic().chunk(1, counts(1, 2)).chunk(4, column(0xFFFFFFFF, {"x"})).s,
         "cannot be read"},
        // Each count resizes the whole worksheet: repeated, a small file would keep it busy for hours.
        {"a second count", magic().chunk(1, counts(2, 2)).chunk(1, counts(1000000, 0)).s, "cannot be read"},
        {"cells before the counts", magic().chunk(4, column(0, {"x"})).chunk(1, counts(1, 1)).s, "out of order"},
        {"line flags before the counts", magic().chunk(2, Bytes().le16(1)).s, "out of order"},
        {"columns before the counts", magic().chunk(3, Bytes().le32(0).le16(0).le16(0).le16(0)).s, "out of order"},
        {"formulas before the counts", magic().chunk(6, Bytes().text("").le16(2)).s, "out of order"},
        {"cells chunk shorter than its texts",
         magic().chunk(1, counts(3, 1)).chunk(4, column(0, {"a", "b"}), 6).chunk(7, Bytes().le32(2).text("z")).s,
         "cannot be read"},
        {"line flags chunk shorter than the lines", magic().chunk(1, counts(3, 1)).chunk(2, Bytes().le16(1)).s,
         "cannot be read"},
        {"chunk longer than the file", magic().chunk(1, counts(1, 1)).chunk(5, Bytes().text("t"), 500).s,
         "cannot be read"},
        {"description longer than its chunk", magic().chunk(7, Bytes().le32(1000).raw("abc")).s, "cannot be read"},
        {"negative description length", magic().chunk(7, Bytes().le32(0xFFFFFFF0).raw("abc")).s, "cannot be read"},
        {"text without terminator", magic().chunk(5, Bytes().raw("no end")).s, "cannot be read"},
        {"another kind of file", Bytes().be32(0x21157007).chunk(1, counts(1, 1)).s, "not a worksheet file"},
        {"only two bytes", Bytes().be16(0x7451).s, "not a worksheet file"},
    };
    for (const auto &c : cases) {
        boxes().clear();
        VyrWindow *w = sheet();
        ASSERT_NE(w, nullptr);
        const std::string file = write("hostile.ztf", c.bytes);
        EXPECT_EQ(readTableFile(w, file.c_str()), 0) << c.what;
        EXPECT_TRUE(shown(c.alert)) << c.what << ": " << (boxes().empty() ? "no alert" : boxes().front().text);
        const TableDoc *doc = tableDocOf(w);
        EXPECT_LE(int64_t{doc->lineCount} * doc->columnCount, 16) << c.what;
    }
}

TEST_F(TableFiles, FieldsAreReadAsTheirLimitsAllowAndUnknownChunksAreSkipped) {
    const std::string longCell(75, 'c'), longTitle(200, 't'), longFormula(90, 'f'), longMarker(50, 'm');
    Bytes file = magic();
    file.chunk(1, counts(2, 2));
    file.chunk(77, Bytes().raw("whatever a newer writer keeps"));
    file.chunk(3, Bytes().le32(4).le16(9).le16(3).le16(0).le32(1).le16(1).le16(1).le16(0));
    file.chunk(4, column(1, {longCell, "after"}));
    file.chunk(5, Bytes().text(longTitle).text("b").text("c"));
    file.chunk(6, Bytes().text(longFormula).le16(200).text("c1").le16(0xFFFF));
    file.chunk(7, Bytes().le32(5).raw("notes"));  // without its terminating zero
    file.chunk(8, Bytes().text("No Such Font").le16(0).text(longMarker).le16(7));
    VyrWindow *w = sheet();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(readTableFile(w, write("limits.ztf", file.s).c_str()), 1);
    EXPECT_TRUE(boxes().empty()) << boxes().front().text;
    const TableDoc *doc = tableDocOf(w);
    EXPECT_EQ(std::string(getCell(w, 0, 1)), longCell.substr(0, 60));
    EXPECT_STREQ(getCell(w, 1, 1), "after");
    EXPECT_EQ(doc->columns[0].type, 0) << "type 9 is no type";
    EXPECT_EQ(doc->columns[0].dataSet, 4) << "its data set stays as read";
    EXPECT_EQ(doc->columns[0].side & 1, 1);
    EXPECT_EQ(doc->columns[1].type, kColumnY);
    EXPECT_EQ(std::string(doc->titles[0]), longTitle.substr(0, 128));
    EXPECT_STREQ(doc->titles[1], "b");
    EXPECT_EQ(std::string(doc->columns[0].formula), longFormula.substr(0, 61));
    EXPECT_EQ(doc->columns[0].precision, 14);
    EXPECT_EQ(doc->columns[1].precision, 0);
    ASSERT_EQ(doc->description.count, 6);
    EXPECT_STREQ(static_cast<const char *>(doc->description.data), "notes");
    EXPECT_EQ(std::string(doc->missingMarker), longMarker.substr(0, 39));
    EXPECT_EQ(doc->missingInUse, 1);
    EXPECT_EQ(doc->fontSize, 12) << "a size of 0 keeps the worksheet's";
    EXPECT_EQ(doc->fontId, 0);
}

TEST_F(TableFiles, LegacyWorksheetsOfBothVersionsOpenUntitled) {
    struct Case {
        const char *file;
        const char *title0, *title2, *formula2;
        int precision2;
    } cases[] = {
        {"legacy_v3.kge", "Legacy title", "Third \xE1", "c1*2\x9E", 4},
        {"legacy_v2.kge", "", "", "", 2},
    };
    for (const auto &c : cases) {
        boxes().clear();
        const std::string file = path(c.file);
        fs::copy_file(testpaths::dataDir() + "/tablefile/" + c.file, file);
        VyrWindow *w = openTableDocument(file.c_str(), 1);
        ASSERT_NE(w, nullptr) << c.file << ": " << (boxes().empty() ? "" : boxes().front().text);
        EXPECT_TRUE(boxes().empty());
        const TableDoc *doc = tableDocOf(w);
        EXPECT_EQ(doc->titled, 0) << c.file;
        EXPECT_NE(doc->windowNumber, 0) << c.file;
        EXPECT_EQ(findTableByFileName(file.c_str()), nullptr) << "a legacy worksheet is not named after its file";
        ASSERT_EQ(doc->lineCount, 3);
        ASSERT_EQ(doc->columnCount, 3);
        const char *cells[3][3] = {
            {"Line/Column", "Time", "H_2O"}, {"Line 1", "1.5", "2.25"}, {"Line 2", "3", ""}};
        for (int l = 0; l < 3; ++l)
            for (int col = 0; col < 3; ++col) EXPECT_STREQ(getCell(w, l, col), cells[l][col]) << c.file;
        EXPECT_STREQ(doc->titles[0], c.title0);
        EXPECT_STREQ(doc->titles[2], c.title2);
        EXPECT_STREQ(doc->columns[2].formula, c.formula2) << "formulas are not converted";
        EXPECT_EQ(doc->columns[2].precision, c.precision2);
        for (int l = 0; l < 3; ++l) EXPECT_EQ(doc->lineFlags[l], 1);
        for (int col = 0; col < 3; ++col) EXPECT_EQ(doc->columns[col].type, 0);
        EXPECT_EQ(doc->modified, 0);
    }
}

TEST_F(TableFiles, DamagedLegacyWorksheetsAreRefused) {
    const std::string good = testpaths::readFile(testpaths::dataDir() + "/tablefile/legacy_v3.kge");
    std::string wrongTag = good;
    wrongTag[2] = '4';
    std::string huge = good;
    huge[4] = '\x7F';  // 32767 lines of 3 columns in a file of a hundred bytes
    std::string negative = good;
    negative[6] = '\xFF';
    const HostileCase cases[] = {
        {"wrong tag", wrongTag, "not a worksheet file"},
        {"cells cut short", good.substr(0, good.find("2.25")), "cannot be opened"},
        {"records cut short", good.substr(0, 20), "cannot be opened"},
        {"more lines than the file holds", huge, "cannot be opened"},
        {"negative column count", negative, "cannot be opened"},
        {"empty file", "", "cannot be opened"},
    };
    for (const auto &c : cases) {
        boxes().clear();
        VyrWindow *w = sheet();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(readLegacyTableFile(w, write("bad.kge", c.bytes).c_str()), 0) << c.what;
        EXPECT_TRUE(shown(c.alert)) << c.what << ": " << (boxes().empty() ? "no alert" : boxes().front().text);
    }
}

// --- opening --------------------------------------------------------------

TEST_F(TableFiles, OpeningAFileReplacesAnEmptyUntitledWorksheetButNotAModifiedOne) {
    VyrWindow *w = filledSheet();
    ASSERT_NE(w, nullptr);
    const std::string file = path("data.ztf");
    ASSERT_EQ(saveTable(w, file.c_str()), 1);
    vyrWinDelete(w);

    VyrWindow *empty = openTableDocument("", 1);
    ASSERT_NE(empty, nullptr);
    EXPECT_NE(tableDocOf(empty)->windowNumber, 0);
    VyrWindow *opened = openTableDocument(file.c_str(), 1);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(worksheetCount(), 1) << "the empty worksheet made way";
    EXPECT_STREQ(tableDocOf(opened)->name, file.c_str());
    EXPECT_EQ(std::string(opened->fileName), file);
    EXPECT_EQ(tableDocOf(opened)->titled, 1);
    EXPECT_EQ(tableDocOf(opened)->editPos, static_cast<int16_t>(std::strlen(getCell(opened, 1, 1))));

    EXPECT_EQ(openTableDocument(file.c_str(), 1), opened) << "the same path brings the same window";
    EXPECT_EQ(worksheetCount(), 1);
    vyrWinDelete(opened);

    VyrWindow *modified = openTableDocument("", 1);
    ASSERT_NE(modified, nullptr);
    tableDocOf(modified)->modified = 1;
    ASSERT_NE(openTableDocument(file.c_str(), 1), nullptr);
    EXPECT_EQ(worksheetCount(), 2);
}

TEST_F(TableFiles, ALoadedLegacyWorksheetIsNeverReplacedByTheNextFile) {
    const std::string v3 = path("first.kge"), v2 = path("second.kge");
    fs::copy_file(testpaths::dataDir() + "/tablefile/legacy_v3.kge", v3);
    fs::copy_file(testpaths::dataDir() + "/tablefile/legacy_v2.kge", v2);
    VyrWindow *empty = openTableDocument("", 1);
    ASSERT_NE(empty, nullptr);
    // As the command line opens them, one after the other.
    VyrWindow *first = openTableDocument(v3.c_str(), 1);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(isSheet(empty)) << "the empty worksheet made way";
    ASSERT_EQ(tableDocOf(first)->modified, 0);
    ASSERT_NE(tableDocOf(first)->windowNumber, 0);
    VyrWindow *second = openTableDocument(v2.c_str(), 1);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    ASSERT_TRUE(isSheet(first)) << "the first legacy worksheet was closed";
    EXPECT_STREQ(getCell(first, 1, 1), "1.5");
    EXPECT_STREQ(tableDocOf(first)->titles[0], "Legacy title");

    // Nor does a worksheet file or an import take its place or its cells.
    VyrWindow *w = filledSheet();
    ASSERT_NE(w, nullptr);
    const std::string ztf = path("data.ztf");
    ASSERT_EQ(saveTable(w, ztf.c_str()), 1);
    vyrWinDelete(w);
    ASSERT_NE(openTableDocument(ztf.c_str(), 1), nullptr);
    openTableDocument(write("values.csv", "7,8\n").c_str(), 0);
    EXPECT_EQ(worksheetCount(), 4);
    EXPECT_TRUE(isSheet(first));
    EXPECT_TRUE(isSheet(second));
    EXPECT_STREQ(getCell(first, 1, 1), "1.5");
    EXPECT_EQ(tableDocOf(first)->modified, 0);
}

TEST_F(TableFiles, OnlyAWorksheetWithNothingInItMakesWayForAFile) {
    const std::string file = path("data.ztf");
    {
        VyrWindow *w = filledSheet();
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(saveTable(w, file.c_str()), 1);
        closeSheets();
    }
    struct Case {
        const char *what;
        void (*fill)(TableDoc *doc);
        bool replaced;
    } cases[] = {
        {"nothing", [](TableDoc *) {}, true},
        {"blanks only", [](TableDoc *d) { setDocCell(d, 1, 1, "   "); }, true},
        {"a data cell", [](TableDoc *d) { setDocCell(d, 3, 2, "0"); }, false},
        {"a line title", [](TableDoc *d) { setDocCell(d, 1, 0, "First"); }, false},
        {"a column title", [](TableDoc *d) { setDocCell(d, 0, 1, "Time"); }, false},
        {"a worksheet title", [](TableDoc *d) { std::strcpy(d->titles[1], "Run 4"); }, false},
        {"a formula", [](TableDoc *d) { std::strcpy(d->columns[1].formula, "LINE"); }, false},
        {"a description",
         [](TableDoc *d) {
             ASSERT_EQ(vyrArrayResize(&d->description, 2), 1);
             std::memcpy(d->description.data, "x", 2);
         },
         false},
    };
    for (const Case &c : cases) {
        VyrWindow *untitled = openTableDocument("", 1);
        ASSERT_NE(untitled, nullptr);
        c.fill(tableDocOf(untitled));
        tableDocOf(untitled)->modified = 0;
        VyrWindow *opened = openTableDocument(file.c_str(), 1);
        ASSERT_NE(opened, nullptr) << c.what;
        EXPECT_EQ(isSheet(untitled), !c.replaced) << c.what;
        EXPECT_EQ(worksheetCount(), c.replaced ? 1 : 2) << c.what;
        closeSheets();
    }
}

TEST_F(TableFiles, ExtensionsAreRecognisedWithoutRegardToCaseAndNamesCharacterForCharacter) {
    VyrWindow *w = filledSheet();
    ASSERT_NE(w, nullptr);
    for (const char *name : {"upper.ZTF", "mixed.Ztf"}) {
        const std::string file = path(name);
        ASSERT_EQ(saveTable(w, file.c_str()), 1);
        VyrWindow *opened = openTableDocument(file.c_str(), 0);
        ASSERT_NE(opened, nullptr) << name;
        EXPECT_EQ(tableDocOf(opened)->lineCount, tableDocOf(w)->lineCount) << name;
        EXPECT_EQ(findTableByFileName(file.c_str()), opened);
    }
    // Another case of the same letters is another name.
    EXPECT_EQ(findTableByFileName(path("UPPER.ZTF").c_str()), nullptr);
}

TEST_F(TableFiles, AnEmptyFileOpensAsAnEmptyTitledWorksheet) {
    const std::string file = write("empty.ztf", "");
    VyrWindow *w = openTableDocument(file.c_str(), 1);
    ASSERT_NE(w, nullptr);
    const TableDoc *doc = tableDocOf(w);
    EXPECT_EQ(doc->titled, 1);
    EXPECT_EQ(doc->windowNumber, 0);
    EXPECT_STREQ(doc->name, file.c_str());
    EXPECT_EQ(doc->lineCount, 2);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(TableFiles, AMissingFileIsCreatedOnlyWhenTheUserSaysSo) {
    const std::string file = path("new.ztf");
    answer() = 0;
    EXPECT_EQ(openTableDocument(file.c_str(), 1), nullptr);
    EXPECT_TRUE(shown("does not exist"));
    EXPECT_EQ(worksheetCount(), 0);

    answer() = 1;
    VyrWindow *w = openTableDocument(file.c_str(), 1);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(tableDocOf(w)->titled, 1);
    EXPECT_EQ(tableDocOf(w)->windowNumber, 0);
    EXPECT_STREQ(tableDocOf(w)->name, file.c_str());
    EXPECT_FALSE(fs::exists(file)) << "nothing is written before a save";
}

TEST_F(TableFiles, AFileThatCannotBeReadLeavesNoWindow) {
    const std::string notWorksheet = write("other.ztf", "plain text, not a worksheet");
    EXPECT_EQ(openTableDocument(notWorksheet.c_str(), 1), nullptr);
    EXPECT_TRUE(shown("not a worksheet file"));
    EXPECT_EQ(worksheetCount(), 0);
    fs::create_directory(path("folder.ztf"));
    boxes().clear();
    EXPECT_EQ(openTableDocument(path("folder.ztf").c_str(), 1), nullptr);
    EXPECT_TRUE(shown("cannot be opened"));
    EXPECT_EQ(worksheetCount(), 0);
}

TEST_F(TableFiles, OtherFilesGoToTheImportIntoTheEmptyWorksheet) {
    VyrWindow *empty = openTableDocument("", 1);
    ASSERT_NE(empty, nullptr);
    const std::string file = write("values.csv", "1,2\n3,4\n");
    // Whatever the import gives, it lands in the empty worksheet, which stays open.
    VyrWindow *result = openTableDocument(file.c_str(), 0);
    EXPECT_TRUE(result == nullptr || result == empty);
    EXPECT_EQ(worksheetCount(), 1);
    EXPECT_EQ(tableDocOf(empty)->modified, 1);
}

TEST_F(TableFiles, APathLongerThanAWorksheetNameIsNeitherOpenedNorSavedUnderACutName) {
    const std::string folder = dir_ + "/" + std::string(120, 'd') + "/" + std::string(120, 'e');
    fs::create_directories(folder);
    const std::string file = folder + "/sheet.ztf";
    ASSERT_GE(file.size(), sizeof(TableDoc::name));
    VyrWindow *w = sheet();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(saveTable(w, file.c_str()), 0);
    EXPECT_TRUE(shown("at most 255 characters"));
    EXPECT_FALSE(fs::exists(file));
    testpaths::writeFile(file, "");
    // An import by a long name is refused alike, before its options are asked.
    for (const std::string &name : {file, folder + "/sheet.csv"}) {
        SCOPED_TRACE(name);
        testpaths::writeFile(name, "");
        boxes().clear();
        EXPECT_EQ(openTableDocument(name.c_str(), 1), nullptr);
        EXPECT_TRUE(shown("at most 255 characters"));
    }
}

int32_t plainDesk(VyrWindow *, int32_t, intptr_t, intptr_t) { return 1; }

TEST_F(TableFiles, TheFilesRectangleIsKeptOnTheDesk) {
    VyrWindow *desk = vyrWinCreate(nullptr, 0, 0, 0, "", plainDesk);
    ASSERT_NE(desk, nullptr);
    int16_t deskW = 0, deskH = 0;
    vyrWinGetSize(desk, &deskW, &deskH);
    ASSERT_GT(deskW, 400);
    ASSERT_GT(deskH, 300);
    const auto right = static_cast<int16_t>(deskW - 100), bottom = static_cast<int16_t>(deskH - 70);
    struct Case {
        const char *what;
        VyrRect stored, expected;
    } cases[] = {
        {"inside the desk", {30, 40, 320, 240}, {30, 40, 320, 240}},
        {"left of and above the desk", {-50, -60, 320, 240}, {0, 0, 320, 240}},
        {"past the desk's right and bottom edges", {right, bottom, 320, 240}, {right, bottom, 100, 70}},
        {"without a width", {30, 40, 0, 240}, {7, 7, 77, 77}},
        {"wholly beyond the desk", {static_cast<int16_t>(deskW + 10), 40, 320, 240}, {7, 7, 77, 77}},
    };
    for (const Case &c : cases) {
        const VyrRect &r = c.stored;
        Bytes file = magic();
        file.chunk(1, counts(2, 2));
        file.chunk(9, Bytes().be16(static_cast<uint16_t>(r.x)).be16(static_cast<uint16_t>(r.y))
                          .be16(static_cast<uint16_t>(r.w)).be16(static_cast<uint16_t>(r.h)));
        // Read into a window not shown yet, as opening does: the frame's own
        // snapping to whole lines and its minimum size come later.
        VyrWindow *w = sheet();
        if (!w) break;
        w->clientArea = VyrRect{7, 7, 77, 77};
        EXPECT_EQ(readTableFile(w, write("placed.ztf", file.s).c_str()), 1) << c.what;
        EXPECT_EQ(w->clientArea, c.expected) << c.what;
        closeSheets();
    }
    vyrWinDelete(desk);
}

// What Save As showed the dialog, and what the dialog answers.
struct SaveDialog {
    int calls = 0;
    std::string title, filter, directory, name;
    bool ztfShown = false, csvShown = true;
    std::string answerDirectory, answerName;  // an empty name cancels
};
SaveDialog &saveDialog() {
    static SaveDialog d;
    return d;
}
int fakeSaveDialog(FileRequest *request, char *directory, char *name) {
    SaveDialog &d = saveDialog();
    ++d.calls;
    d.title = request->title ? request->title : "";
    d.filter = request->filterCount > 0 && request->filterNames[0] ? request->filterNames[0] : "";
    d.ztfShown = request->filterCallback && request->filterCallback("data.ZTF", 0);
    d.csvShown = request->filterCallback && request->filterCallback("data.CSV", 0);
    d.directory = directory;
    d.name = name;
    if (d.answerName.empty()) return 0;
    std::snprintf(directory, kFileDialogPathMax, "%s", d.answerDirectory.c_str());
    std::snprintf(name, kFileDialogPathMax, "%s", d.answerName.c_str());
    return 1;
}

TEST_F(TableFiles, SaveAsAsksForAWorksheetFileAndLeavesTheWorksheetTitledAndSaved) {
    saveDialog() = SaveDialog{};
    testsupport::ScopedHook dialog(setWorksheetFileDialog, fakeSaveDialog);
    VyrWindow *w = filledSheet();
    ASSERT_NE(w, nullptr);
    TableDoc *doc = tableDocOf(w);
    const std::string untitledName = doc->name;

    EXPECT_EQ(saveTableAs(w), 0) << "cancelled";
    EXPECT_EQ(saveDialog().calls, 1);
    EXPECT_EQ(saveDialog().title, vyrGetString(kStrSaveWorksheetTitle));
    EXPECT_EQ(saveDialog().filter, vyrGetString(kStrFilterWorksheets));
    EXPECT_TRUE(saveDialog().ztfShown);
    EXPECT_FALSE(saveDialog().csvShown);
    EXPECT_EQ(doc->modified, 1);
    EXPECT_STREQ(doc->name, untitledName.c_str());
    EXPECT_EQ(doc->titled, 0);

    // A bare name is taken in the folder the dialog ended in.
    saveDialog().answerDirectory = dir_;
    saveDialog().answerName = "chosen.ztf";
    ASSERT_EQ(saveTableAs(w), 1);
    const std::string chosen = path("chosen.ztf");
    EXPECT_TRUE(fs::exists(chosen));
    EXPECT_STREQ(doc->name, chosen.c_str());
    EXPECT_EQ(std::string(w->fileName), chosen);
    EXPECT_EQ(doc->titled, 1);
    EXPECT_EQ(doc->windowNumber, 0);
    EXPECT_EQ(doc->modified, 0);
    boxes().clear();
    EXPECT_EQ(tableCloseQuery(w), 1);
    EXPECT_TRUE(boxes().empty()) << "closing a saved worksheet asks nothing";

    // A titled worksheet starts from its own file; a full path is taken as it stands.
    const std::string other = path("other.ztf");
    saveDialog().answerDirectory = "/nowhere";
    saveDialog().answerName = other;
    ASSERT_EQ(saveTableAs(w), 1);
    EXPECT_EQ(saveDialog().directory, dir_);
    EXPECT_EQ(saveDialog().name, "chosen.ztf");
    EXPECT_STREQ(doc->name, other.c_str());
    EXPECT_EQ(testpaths::readFile(other), testpaths::readFile(chosen));

    // Another file of the chosen name stays unless the user says to replace it.
    const std::string kept = path("kept.ztf");
    testpaths::writeFile(kept, "someone else's");
    saveDialog().answerName = kept;
    boxes().clear();
    testsupport::boxAnswer() = 0;
    EXPECT_EQ(saveTableAs(w), 0);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_NE(boxes()[0].text.find(kept), std::string::npos);
    EXPECT_EQ(testpaths::readFile(kept), "someone else's");
    EXPECT_STREQ(doc->name, other.c_str());
    boxes().clear();
    testsupport::boxAnswer() = 1;
    ASSERT_EQ(saveTableAs(w), 1);
    EXPECT_EQ(boxes().size(), 1u);
    EXPECT_EQ(testpaths::readFile(kept), testpaths::readFile(other));
    EXPECT_STREQ(doc->name, kept.c_str());
    testsupport::boxAnswer() = -1;
}

// The worksheet dialogs list and open worksheets by their extension, so a
// name typed without one gets it; any extension the user typed is kept.
TEST_F(TableFiles, SaveAsGivesANameWithoutExtensionTheWorksheetsOwn) {
    saveDialog() = SaveDialog{};
    testsupport::ScopedHook dialog(setWorksheetFileDialog, fakeSaveDialog);
    VyrWindow *w = filledSheet();
    ASSERT_NE(w, nullptr);
    TableDoc *doc = tableDocOf(w);
    saveDialog().answerDirectory = dir_;
    const struct {
        const char *typed, *saved;
    } cases[] = {{"plain", "plain.ztf"}, {"dotted.", "dotted.ztf"}, {"upper.ZTF", "upper.ZTF"},
                 {"kept.dat", "kept.dat"}, {"v1.2/run", "v1.2/run.ztf"}};
    fs::create_directories(path("v1.2"));
    for (const auto &c : cases) {
        saveDialog().answerName = c.typed;
        ASSERT_EQ(saveTableAs(w), 1) << c.typed;
        EXPECT_STREQ(doc->name, path(c.saved).c_str()) << c.typed;
        EXPECT_TRUE(fs::exists(path(c.saved))) << c.typed;
    }
    EXPECT_FALSE(fs::exists(path("plain")));
    // What was saved under the bare name opens again as a worksheet, not as a foreign file.
    VyrWindow *again = openTableDocument(path("plain.ztf").c_str(), 0);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, w);
    EXPECT_EQ(tableDocOf(again)->titled, 1);
    EXPECT_STREQ(tableDocCell(tableDocOf(again), 0, 1), "Time");
}

}  // namespace

// Opening measures the columns as storing every text of the file one by one
// and then applying the file's font would: a column written twice keeps the
// width its longer first text gave, and a font of another size measures anew.
TEST_F(TableFiles, OpeningWidensTheColumnsAsWritingEveryTextInTurnWould) {
    struct Chunk {
        int32_t column;
        std::vector<std::string> texts;
    };
    const std::vector<Chunk> chunks = {
        {1, {"T", "1", "12345678901234567890", "x"}},
        {2, {"", "a text long enough to widen its column first", "", ""}},
        {2, {"", "b", "", ""}},
        {3, {"", "", "", ""}},
    };
    VyrWindow *probe = sheet();
    ASSERT_NE(probe, nullptr);
    const int16_t defaultSize = tableDocOf(probe)->fontSize;
    char font[256] = "";
    vyrFontName(tableDocOf(probe)->fontId, font);
    const std::string fontName = font;
    for (int16_t size : {defaultSize, static_cast<int16_t>(defaultSize + 9)}) {
        SCOPED_TRACE(size);
        Bytes file = magic();
        file.chunk(1, counts(4, 4));
        Bytes edges;
        for (uint16_t c = 0; c < 4; ++c) edges.le32(0).le16(0).le16(0).le16(static_cast<uint16_t>(c + 1));
        file.chunk(3, edges);
        for (const auto &chunk : chunks)
            file.chunk(4, column(static_cast<uint32_t>(chunk.column), chunk.texts));
        file.chunk(8, Bytes().text(fontName).le16(static_cast<uint16_t>(size)).text("").le16(0));
        const std::string name = path("widths" + std::to_string(size) + ".ztf");
        write("widths" + std::to_string(size) + ".ztf", file.s);

        VyrWindow *expected = sheet();
        ASSERT_NE(expected, nullptr);
        TableDoc *e = tableDocOf(expected);
        ASSERT_EQ(resizeTableView(expected, 4, 4), 1);
        for (int32_t c = 0; c < 4; ++c) e->columns[c].rightEdge = (c + 1) * e->lineHeight;
        for (const auto &chunk : chunks)
            for (int32_t l = 0; l < 4; ++l) {
                const std::string &text = chunk.texts[static_cast<size_t>(l)];
                const int32_t c = chunk.column;
                if (!text.empty() || *getCell(expected, l, c)) {
                    ASSERT_EQ(setCell(expected, l, c, text.c_str(), 0), 1);
                }
            }
        normaliseColumnEdges(expected);
        applyTableFont(expected, vyrFontFind(0, kVyrFamilyHelvetica, fontName.c_str()), size);

        VyrWindow *opened = openTableDocument(name.c_str(), 0);
        ASSERT_NE(opened, nullptr);
        EXPECT_TRUE(boxes().empty()) << boxes().front().text;
        const TableDoc *o = tableDocOf(opened);
        ASSERT_EQ(o->fontSize, size);
        for (int32_t c = 0; c < 4; ++c) {
            EXPECT_EQ(o->columns[c].rightEdge, e->columns[c].rightEdge) << "column " << c;
            EXPECT_EQ(o->columns[c].minWidth, e->columns[c].minWidth) << "column " << c;
        }
        EXPECT_STREQ(getCell(opened, 1, 2), "b");
        EXPECT_GT(o->columns[2].rightEdge - o->columns[1].rightEdge, 3 * o->lineHeight) << "the first text's width stays";
        closeSheets();
        probe = nullptr;
    }
}

// Columns far larger than the writer's buffer, more of them than are laid out
// at once: read back whole; a disk that fills up within one of them leaves
// the old file.
TEST_F(TableFiles, LargeColumnsAreSavedWholeAndAFullDiskWithinOneKeepsTheOldFile) {
    VyrWindow *w = sheet();
    ASSERT_NE(w, nullptr);
    TableDoc *doc = tableDocOf(w);
    ASSERT_EQ(resizeTable(doc, 40001, 7), 1);
    for (int32_t l = 1; l < doc->lineCount; ++l)
        for (int32_t c = 1; c < 7; ++c)
            if ((l + c) % 5) {
                const std::string text = std::to_string(l * 1000 + c) + (c == 3 ? " and some more words" : "");
                ASSERT_EQ(setDocCell(doc, l, c, text.c_str()), 1);
            }
    const std::string file = path("large.ztf");
    ASSERT_EQ(saveTable(w, file.c_str()), 1);
    VyrWindow *back = sheet();
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(readTableFile(back, file.c_str()), 1);
    expectSameContents(doc, tableDocOf(back));

    const std::string old = testpaths::readFile(file);
    ASSERT_EQ(setDocCell(doc, 5, 5, "changed"), 1);
    // Failures before the cells, in the first of them, among them and at the very end.
    for (const int64_t failAfter : {int64_t{0}, int64_t{200000}, static_cast<int64_t>(old.size() * 2 / 3),
                                    static_cast<int64_t>(old.size() - 1)}) {
        SCOPED_TRACE(failAfter);
        boxes().clear();
        tableFileFailWriteAfter(failAfter);
        EXPECT_EQ(saveTable(w, file.c_str()), 0);
        EXPECT_TRUE(shown("cannot be written"));
        EXPECT_EQ(testpaths::readFile(file), old);
        int files = 0;
        for (const auto &e : fs::directory_iterator(dir_)) files += e.is_regular_file();
        EXPECT_EQ(files, 1);
    }
}

namespace {

// FNV-1a of every chunk but those measured by this machine's fonts (the
// columns' edges, the font, the window's rectangle), headers included.
uint64_t unmeasuredChunksHash(const std::string &b, int *cellChunks, size_t *hashed) {
    uint64_t h = 0xcbf29ce484222325ull;
    *cellChunks = 0;
    *hashed = 0;
    for (size_t at = 4; at + 6 <= b.size();) {
        const auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(b[i])); };
        const uint32_t id = byte(at) << 8 | byte(at + 1);
        const uint32_t length = byte(at + 2) << 24 | byte(at + 3) << 16 | byte(at + 4) << 8 | byte(at + 5);
        const size_t end = std::min(b.size(), at + 6 + length);
        *cellChunks += id == 4;
        if (id != 3 && id != 8 && id != 9) {
            for (size_t i = at; i < end; ++i) h = (h ^ byte(i)) * 0x100000001b3ull;
            *hashed += end - at;
        }
        at = end;
    }
    return h;
}

}  // namespace

// A worksheet with every kind of cell, columns far beyond any writer's
// buffer and texts freed and stored again, gives the bytes it gave when it
// was first written (hash taken then), also when saved over its old file.
TEST_F(TableFiles, EveryKindOfCellIsWrittenAsItAlwaysWas) {
    VyrWindow *w = sheet();
    ASSERT_NE(w, nullptr);
    TableDoc *doc = tableDocOf(w);
    constexpr int32_t kLines = 140001;
    ASSERT_EQ(resizeTableView(w, kLines, 7), 1);
    const int16_t savedTitles = autoTitlesSetting;
    autoTitlesSetting = 1;
    const std::string longest(60, 'W');
    const char *kinds[] = {"", "0", "-412.037146", "\xE9t\xE9 \xB5m", "two words", "1e-300", "\t"};
    uint32_t seed = 12345;
    for (int32_t l = 1; l < kLines; ++l) {
        seed = seed * 1103515245u + 12345u;
        const uint32_t r = seed >> 8;
        std::string number = std::to_string(static_cast<int64_t>(r % 2000000) - 1000000);
        number.insert(number.size() > 3 ? number.size() - 3 : 0, ".");
        ASSERT_EQ(setCell(w, l, 1, number.c_str(), 0), 1);
        ASSERT_EQ(setCell(w, l, 2, kinds[r % 7], 0), 1);
        if (l % 997 == 0) {
            ASSERT_EQ(setDocCell(doc, l, 4, std::to_string(l).c_str()), 1);
        }
        ASSERT_EQ(setDocCell(doc, l, 5, (longest.substr(0, 1 + r % 60) + "x").c_str()), 1);
        if (l % 3 == 0) {
            ASSERT_EQ(setDocCell(doc, l, 6, "shorter"), 1);
        }
    }
    // Texts replaced by others of another size and removed again.
    for (int32_t l = 1; l < kLines; l += 5) ASSERT_EQ(setDocCell(doc, l, 5, l % 2 ? "" : "5"), 1);
    for (int32_t l = 2; l < kLines; l += 7) ASSERT_EQ(setDocCell(doc, l, 1, (longest + "cut").c_str()), 1);
    ASSERT_EQ(setDocCell(doc, 7, 0, "\x01\xFF"), 1);
    autoTitlesSetting = savedTitles;
    doc->lineFlags[3] = 0;
    std::strcpy(doc->titles[1], "Second");
    std::strcpy(doc->columns[2].formula, "c1+1");
    doc->columns[2].precision = 3;

    const std::string file = path("kinds.ztf");
    ASSERT_EQ(saveTable(w, file.c_str()), 1);
    const std::string bytes = testpaths::readFile(file);
    int cellChunks = 0;
    size_t hashed = 0;
    const uint64_t hash = unmeasuredChunksHash(bytes, &cellChunks, &hashed);
    EXPECT_EQ(cellChunks, 7);
    EXPECT_EQ(hashed, size_t{9332256});
    EXPECT_EQ(hash, uint64_t{0x43222d1335a95586});

    // Saved over its own large file, the worksheet gives the same bytes and the old file is gone.
    ASSERT_EQ(saveTable(w, file.c_str()), 1);
    EXPECT_EQ(testpaths::readFile(file), bytes);
    int files = 0;
    for (const auto &e : fs::directory_iterator(dir_)) files += e.is_regular_file();
    EXPECT_EQ(files, 1);
}

// Texts of every length lie across the reader's pieces of the file, one far
// longer than a piece among them: each cell keeps its first 60 characters,
// and a column whose last text ends without its terminator is refused.
TEST_F(TableFiles, TextsAcrossThePiecesOfALargeColumnReadAsTheyStand) {
    std::vector<std::string> texts;
    uint32_t seed = 99;
    size_t bytes = 0;
    while (bytes < 1500000) {
        seed = seed * 1103515245u + 12345u;
        const size_t length = texts.size() == 5000 ? 700000 : (seed >> 8) % 131;
        texts.emplace_back(length, static_cast<char>('a' + texts.size() % 26));
        bytes += length + 1;
    }
    const auto lines = static_cast<uint32_t>(texts.size());
    for (bool whole : {true, false}) {
        SCOPED_TRACE(whole ? "whole" : "the last terminator missing");
        boxes().clear();
        Bytes cells = column(1, texts);
        if (!whole) cells.s.pop_back();
        const std::string file = write("pieces.ztf", magic().chunk(1, counts(lines, 2)).chunk(4, cells).s);
        VyrWindow *w = sheet();
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(readTableFile(w, file.c_str()), whole ? 1 : 0);
        if (!whole) {
            EXPECT_TRUE(shown("cannot be read"));
            continue;
        }
        EXPECT_TRUE(boxes().empty()) << boxes().front().text;
        for (uint32_t l = 0; l < lines; ++l) {
            const std::string &t = texts[l];
            ASSERT_EQ(getCell(w, static_cast<int32_t>(l), 1), t.substr(0, 60)) << "line " << l << " of " << t.size();
        }
    }
}

// A first column's texts read back as they stand, those that are their own
// line's title as much as the others, and stay writable and saved alike.
TEST_F(TableFiles, LineTitlesAndTextsLikeThemReadBackAsTheyStand) {
    const std::vector<std::string> texts = {"Line/Column", "Line 1", "Line 7", "Line", "Line 3x", "Lines 5",
                                            "",            "Line 07", "line 8", "Line 9", "Line 10", "Line 11 "};
    const auto lines = static_cast<uint32_t>(texts.size());
    const std::string file =
        write("titles.ztf", magic().chunk(1, counts(lines, 2)).chunk(4, column(0, texts)).s);
    VyrWindow *w = sheet();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(readTableFile(w, file.c_str()), 1);
    EXPECT_TRUE(boxes().empty()) << boxes().front().text;
    for (uint32_t l = 0; l < lines; ++l) EXPECT_EQ(getCell(w, static_cast<int32_t>(l), 0), texts[l]) << "line " << l;
    ASSERT_EQ(setCell(w, 9, 0, "Nine", 0), 1);
    ASSERT_EQ(setCell(w, 1, 0, "", 0), 1);
    EXPECT_STREQ(getCell(w, 9, 0), "Nine");
    EXPECT_STREQ(getCell(w, 1, 0), "");
    EXPECT_STREQ(getCell(w, 10, 0), "Line 10");
    const std::string saved = path("titles-again.ztf");
    ASSERT_EQ(saveTable(w, saved.c_str()), 1);
    VyrWindow *back = sheet();
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(readTableFile(back, saved.c_str()), 1);
    expectSameContents(tableDocOf(w), tableDocOf(back));
}

// The widest text of each column read is measured exactly as the worksheet
// measures a text, whatever its length and whatever follows it in the file.
TEST_F(TableFiles, ReadingGivesEachColumnsWidestAdvanceAsTheWorksheetMeasuresIt) {
    const char alphabet[] = "iW1.\xE9 -m";
    uint32_t seed = 7;
    constexpr int32_t kLines = 60, kColumns = 6;
    std::vector<std::vector<std::string>> texts(kColumns);
    for (int32_t c = 0; c < kColumns; ++c)
        for (int32_t l = 0; l < kLines; ++l) {
            seed = seed * 1103515245u + 12345u;
            // Column c holds texts of up to 4 * c + 3 characters, some empty.
            std::string t((seed >> 8) % static_cast<uint32_t>(4 * c + 4), ' ');
            for (char &ch : t) {
                seed = seed * 1103515245u + 12345u;
                ch = alphabet[(seed >> 12) % (sizeof alphabet - 1)];
            }
            texts[static_cast<size_t>(c)].push_back(t);
        }
    Bytes file = magic();
    file.chunk(1, counts(kLines, kColumns));
    for (int32_t c = 0; c < kColumns; ++c) file.chunk(4, column(static_cast<uint32_t>(c), texts[static_cast<size_t>(c)]));
    VyrWindow *w = sheet();
    ASSERT_NE(w, nullptr);
    std::vector<int32_t> widest;
    ASSERT_EQ(readTableFileMeasured(w, write("measured.ztf", file.s).c_str(), &widest), 1);
    ASSERT_EQ(widest.size(), size_t{kColumns});
    const TableDoc *doc = tableDocOf(w);
    for (int32_t c = 0; c < kColumns; ++c) {
        int32_t expected = -1;
        for (const std::string &t : texts[static_cast<size_t>(c)])
            if (!t.empty()) expected = std::max(expected, cellTextAdvance(doc, t.c_str(), static_cast<int32_t>(t.size())));
        EXPECT_EQ(widest[static_cast<size_t>(c)], expected) << "column " << c;
    }
}

namespace {

// Columns a window is made beside: line titles and texts like them in the
// first column, texts of every size (some cut, some beyond ASCII, some
// empty) in the others, the widest of one near its start and of another near
// its end, and an empty text where a new worksheet holds its corner.
struct BesideFile {
    static constexpr uint32_t kLines = 90000, kColumns = 4;
    std::vector<std::vector<std::string>> texts;
    Bytes file;
    BesideFile() : texts(kColumns) {
        uint32_t seed = 5;
        for (uint32_t c = 0; c < kColumns; ++c)
            for (uint32_t l = 0; l < kLines; ++l) {
                seed = seed * 1103515245u + 12345u;
                std::string t;
                if (c == 0) t = l == 0 ? "" : l % 97 == 0 ? "Line 0" + std::to_string(l) : "Line " + std::to_string(l);
                else if (seed % 11 != 0) t = std::string(1 + (seed >> 9) % (12 * c), static_cast<char>(c == 3 ? '\xE9' : '0' + l % 10));
                if (c == 1 && l == 20) t = std::string(75, 'W');
                if (c == 2 && l == kLines - 3) t = std::string(58, 'M');
                texts[c].push_back(t);
            }
        file = magic();
        file.chunk(1, counts(kLines, kColumns));
        for (uint32_t c = 0; c < kColumns; ++c) file.chunk(4, column(c, texts[c]));
        file.chunk(8, Bytes().text("").le16(0).text("").le16(0));
    }
};

struct MakeArgs {
    int16_t fontGrowth = 0;
    bool fail = false;
    int calls = 0;
};

// A new worksheet, its font grown when asked (its advances then are not
// those of the worksheets' font).
VyrWindow *makeSheet(void *argument) {
    auto *a = static_cast<MakeArgs *>(argument);
    ++a->calls;
    if (a->fail) return nullptr;
    VyrWindow *w = newTableDocument(0x20, 2, 2);
    if (w && a->fontGrowth) applyTableFont(w, tableDocOf(w)->fontId, static_cast<int16_t>(tableDocOf(w)->fontSize + a->fontGrowth));
    return w;
}

}  // namespace

// A worksheet whose window is made while its columns are stored holds the
// texts, widths and widest advances that reading into a worksheet made
// beforehand gives, also when its font is not the one measured beforehand.
TEST_F(TableFiles, AWindowMadeWhileTheColumnsAreStoredReadsAsAWorksheetMadeBefore) {
    const BesideFile f;
    const std::string file = write("beside.ztf", f.file.s);
    for (const int16_t growth : {0, 9}) {
        SCOPED_TRACE(growth);
        boxes().clear();
        VyrWindow *reference = sheet();
        ASSERT_NE(reference, nullptr);
        if (growth) applyTableFont(reference, tableDocOf(reference)->fontId, static_cast<int16_t>(tableDocOf(reference)->fontSize + growth));
        std::vector<int32_t> expectedWidest;
        ASSERT_EQ(readTableFileMeasured(reference, file.c_str(), &expectedWidest), 1);
        MakeArgs args{growth};
        VyrWindow *made = nullptr;
        std::vector<int32_t> widest;
        ASSERT_EQ(readTableFileMaking(file.c_str(), makeSheet, &args, &made, &widest), 1);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(args.calls, 1);
        EXPECT_TRUE(boxes().empty()) << boxes().front().text;
        const TableDoc *e = tableDocOf(reference), *o = tableDocOf(made);
        ASSERT_EQ(o->lineCount, static_cast<int32_t>(BesideFile::kLines));
        ASSERT_EQ(o->columnCount, static_cast<int32_t>(BesideFile::kColumns));
        for (uint32_t c = 0; c < BesideFile::kColumns; ++c) {
            SCOPED_TRACE(c);
            int32_t measured = -1;
            for (uint32_t l = 0; l < BesideFile::kLines; ++l) {
                const std::string t = f.texts[c][l].substr(0, 60);
                ASSERT_EQ(tableDocCell(o, static_cast<int32_t>(l), static_cast<int32_t>(c)), t) << "line " << l;
                if (!t.empty()) measured = std::max(measured, cellTextAdvance(o, t.c_str(), static_cast<int32_t>(t.size())));
            }
            EXPECT_EQ(widest[c], measured);
            EXPECT_EQ(widest[c], expectedWidest[c]);
            EXPECT_EQ(o->columns[c].minWidth, e->columns[c].minWidth);
            EXPECT_EQ(o->columns[c].rightEdge, e->columns[c].rightEdge);
        }
        vyrWinDelete(made);
    }
}

// Reading that fails after the window was made leaves the window to the
// caller (opening deletes it), with the alert; a window that cannot be made
// ends the reading with nothing left behind.
TEST_F(TableFiles, AFileRefusedAfterItsWindowWasMadeLeavesNoWindowOpen) {
    const BesideFile f;
    const std::string damaged = write("damaged.ztf", Bytes(f.file).chunk(7, Bytes().le32(1000).raw("abc")).s);
    MakeArgs args;
    VyrWindow *made = nullptr;
    EXPECT_EQ(readTableFileMaking(damaged.c_str(), makeSheet, &args, &made, nullptr), 0);
    EXPECT_TRUE(shown("cannot be read"));
    ASSERT_NE(made, nullptr);
    vyrWinDelete(made);

    boxes().clear();
    const int before = worksheetCount();
    EXPECT_EQ(openTableDocument(damaged.c_str(), 0), nullptr);
    EXPECT_TRUE(shown("cannot be read"));
    EXPECT_EQ(worksheetCount(), before);

    boxes().clear();
    MakeArgs failing{0, true};
    made = reinterpret_cast<VyrWindow *>(&failing);
    EXPECT_EQ(readTableFileMaking(write("whole.ztf", f.file.s).c_str(), makeSheet, &failing, &made, nullptr), 0);
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(failing.calls, 1);
    EXPECT_EQ(worksheetCount(), before);
}
