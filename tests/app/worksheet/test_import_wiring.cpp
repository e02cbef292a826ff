// Foreign files reach the importers: opened by file type or through the
// options dialog, and through the worksheet's Import command.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/filedlg.h"
#include "app/worksheet/export.h"
#include "app/worksheet/import.h"
#include "app/worksheet/tablefile.h"
#include "layer/core/vyraccess.h"
#include "layer/core/vyrcontrol.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrprogress.h"
#include "layer/core/vyrrsrc.h"
#include "platform/pf_form.h"
#include "resources/zelk_ids.h"
#include "tests/app/worksheet/test_tablewin_fixture.h"

namespace {

using Cells = std::vector<std::pair<std::string, std::string>>;  // "line,column" -> text

VyrForm *top() { return vyrFormStackAt(0); }
bool importFormShown() { return top() && std::strcmp(top()->blockName, kImportFormBlock) == 0; }

class ImportWiring : public wintest::TableWindow {
protected:
    void SetUp() override {
        TableWindow::SetUp();
        savedOptions_ = importDialogOptions;
        dir_ = testpaths::scratchDir() + "/";
    }
    void TearDown() override {
        importDialogOptions = savedOptions_;
        setWorksheetFileDialog(nullptr);
        TableWindow::TearDown();
    }
    std::string file(const std::string &name, const std::string &bytes) {
        testpaths::writeFile(dir_ + name, bytes);
        return dir_ + name;
    }
    static void expectCells(VyrWindow *w, const Cells &want) {
        ASSERT_NE(w, nullptr);
        const TableDoc *doc = tableDocOf(w);
        for (const auto &[at, text] : want) {
            int line = 0, column = 0;
            ASSERT_EQ(std::sscanf(at.c_str(), "%d,%d", &line, &column), 2);
            EXPECT_STREQ(tableDocCell(doc, line, column), text.c_str()) << at;
        }
    }
    // A new worksheet, its caret at line 1 of the column, and the bytes
    // imported into it as a file of the name; null when it could not open.
    VyrWindow *importedSheet(const std::string &name, const std::string &bytes, int32_t column) {
        VyrWindow *w = newTableDocument(0x20, 2, 2);
        if (!w) return nullptr;
        vyrWinOpen(w, nullptr);
        TableDoc *d = tableDocOf(w);
        d->anchorLine = d->extentLine = 1;
        d->anchorColumn = d->extentColumn = column;
        const std::string path = file(name, bytes);
        const ImportOptions o = importOptionsForFile(path.c_str());
        EXPECT_EQ(importTable(w, path.c_str(), &o, 0), 1) << name;
        return w;
    }
    // The two files imported with automatic titles switched as asked (the
    // setting is given back); false when either made no worksheet.
    bool importedPair(const std::string (&names)[2], const std::string (&bytes)[2], int32_t column, int16_t titles,
                      VyrWindow *(&sheets)[2]) {
        const int16_t savedTitles = autoTitlesSetting;
        autoTitlesSetting = titles;
        bool made = true;
        for (int k = 0; k < 2; ++k) {
            sheets[k] = importedSheet(names[k], bytes[k], column);
            made = made && sheets[k];
        }
        autoTitlesSetting = savedTitles;
        return made;
    }
    ImportOptions savedOptions_{};
    std::string dir_;
};

// Where the lines of a file stored side by side start.
struct SideBySideCase {
    const char *what;
    std::string head;
    int32_t column;  // the caret's column, where the file's first field goes
};
const SideBySideCase kSideBySideCases[] = {{"numbers from the first line on", "", 1},
                                          {"under a line of words", "Time,Signal,Note\n", 1},
                                          {"from the line titles' column on", "", 0}};

const char kDif[] =
    "TABLE\n0,1\n\"\"\nVECTORS\n0,2\n\"\"\nTUPLES\n0,1\n\"\"\nDATA\n0,0\n\"\"\n"
    "-1,0\nBOT\n0,1.5\nV\n0,2\nV\n-1,0\nEOD\n";

TEST_F(ImportWiring, AForeignFileOpenedWithoutTheDialogIsReadByItsType) {
    struct Case {
        const char *name;
        std::string bytes;
        Cells want;
    } cases[] = {
        // CSV: the comma separates, so "1,5" is two cells.
        {"comma.csv", "1,5 2\n3,4\n", {{"1,1", "1"}, {"1,2", "5 2"}, {"2,1", "3"}, {"2,2", "4"}}},
        // Any case of the extension.
        {"UPPER.CSV", "7,8\n", {{"1,1", "7"}, {"1,2", "8"}}},
        // Text: blanks separate and the comma belongs to the number; no title line.
        {"blank.txt", "Time Value\n1,5 2\n", {{"1,1", "Time"}, {"1,2", "Value"}, {"2,1", "1,5"}, {"2,2", "2"}}},
        {"vectors.dif", kDif, {{"1,1", "1.5"}, {"1,2", "2"}}},
    };
    bool first = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int16_t before = vyrWinCount(1, -1, 0);
        VyrWindow *w = openTableDocument(file(c.name, c.bytes).c_str(), 0);
        expectCells(w, c.want);
        EXPECT_EQ(tableDocOf(w)->modified, 1);
        // The empty untitled worksheet takes the first import; the others get
        // a worksheet of their own, which stays open.
        if (first) {
            EXPECT_EQ(w, window_);
        }
        EXPECT_EQ(vyrWinCount(1, -1, 0) - before, first ? 0 : 1);
        first = false;
    }
    EXPECT_TRUE(wintest::boxes().empty());
    EXPECT_EQ(vyrFormStackCount(), 0);
}

TEST_F(ImportWiring, AFailedImportIsReportedAndItsWorksheetStays) {
    const std::string gone = dir_ + "gone.csv";
    EXPECT_EQ(openTableDocument(gone.c_str(), 0), nullptr);
    EXPECT_TRUE(shown(gone.c_str()));
    EXPECT_EQ(vyrWinCount(1, -1, 0), 1);
    EXPECT_EQ(doc_->modified, 1);
}

// What the options dialog is told to do once it shows.
struct DialogScript {
    void (*act)(VyrForm *form) = nullptr;
    int16_t exitObject = kImportObjOk;
    int shown = 0;
    int preselected = -1;
};
DialogScript g_script;

void answerOptions(void *) {
    if (!importFormShown()) return;
    ++g_script.shown;
    g_script.preselected = pfListSelection(top()->clientWindow, kImportObjFormats);
    if (g_script.act) g_script.act(top());
    pfTestPostClick(top()->clientWindow, g_script.exitObject);
}

void clickComma(VyrForm *form) { pfTestPostClick(form->clientWindow, kImportObjComma); }
void chooseSemicolonCsv(VyrForm *form) { pfListSelect(form->clientWindow, kImportObjFormats, 3, true); }

TEST_F(ImportWiring, TheOptionsDialogChoosesTheSeparator) {
    struct Case {
        const char *what, *name;
        std::string bytes;
        void (*act)(VyrForm *);
        int preselected;
        int16_t separator;
        Cells want;
    } cases[] = {
        {"text as it is", "plain.txt", "1,5 2\n", nullptr, 0, 0, {{"1,1", "1,5"}, {"1,2", "2"}}},
        {"text with the comma", "comma.txt", "1,5 2\n", clickComma, 0, ',', {{"1,1", "1"}, {"1,2", "5 2"}}},
        {"CSV as it is", "plain.csv", "1;2,3\n", nullptr, 2, ',', {{"1,1", "1;2"}, {"1,2", "3"}}},
        {"CSV with semicolons", "semi.csv", "1;2,3\n", chooseSemicolonCsv, 2, ';', {{"1,1", "1"}, {"1,2", "2,3"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        importDialogOptions = savedOptions_;
        g_script = DialogScript{};
        g_script.act = c.act;
        pfTestPostCall(answerOptions, nullptr);
        VyrWindow *w = openTableDocument(file(c.name, c.bytes).c_str(), 1);
        EXPECT_EQ(g_script.shown, 1);
        EXPECT_EQ(g_script.preselected, c.preselected);
        expectCells(w, c.want);
        EXPECT_EQ(importDialogOptions.separator, c.separator);
        EXPECT_EQ(vyrFormStackCount(), 0);
    }
    EXPECT_TRUE(wintest::boxes().empty());
}

// One import after another, as a user works: the comma box shows what the
// user chose last, not the separator a CSV file brought with it.
bool g_commaShown = false;
void lookAtComma(VyrForm *form) { g_commaShown = vyrObjIsSelected(form, kImportObjComma) != 0; }
void lookAndClickComma(VyrForm *form) {
    lookAtComma(form);
    clickComma(form);
}

TEST_F(ImportWiring, TheCommaBoxKeepsTheUsersChoiceNotTheLastFilesSeparator) {
    struct Step {
        const char *what, *name;
        std::string bytes;
        void (*act)(VyrForm *);
        bool commaShown;
        Cells want;
    } steps[] = {
        {"a CSV file", "first.csv", "1,2\n", lookAtComma, false, {{"1,1", "1"}, {"1,2", "2"}}},
        {"then a text file of tabs", "tabs.txt", "0\t20.1\n", lookAtComma, false, {{"1,1", "0"}, {"1,2", "20.1"}}},
        {"the comma chosen", "comma.txt", "1,5 2\n", lookAndClickComma, false, {{"1,1", "1"}, {"1,2", "5 2"}}},
        {"the choice stays", "again.txt", "3,5 4\n", lookAtComma, true, {{"1,1", "3"}, {"1,2", "5 4"}}},
    };
    importDialogOptions = savedOptions_;
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        g_script = DialogScript{};
        g_script.act = s.act;
        pfTestPostCall(answerOptions, nullptr);
        VyrWindow *w = openTableDocument(file(s.name, s.bytes).c_str(), 1);
        EXPECT_EQ(g_script.shown, 1);
        EXPECT_EQ(g_commaShown, s.commaShown);
        expectCells(w, s.want);
    }
    // Unticked again, it stays unticked.
    g_script = DialogScript{};
    g_script.act = lookAndClickComma;
    pfTestPostCall(answerOptions, nullptr);
    openTableDocument(file("off.txt", "7,5 8\n").c_str(), 1);
    g_script = DialogScript{};
    g_script.act = lookAtComma;
    pfTestPostCall(answerOptions, nullptr);
    expectCells(openTableDocument(file("plain.txt", "1,5 2\n").c_str(), 1), {{"1,1", "1,5"}, {"1,2", "2"}});
    EXPECT_FALSE(g_commaShown);
}

// The enabled states the options dialog showed, before and after every-n-th
// was checked.
struct Enabled {
    bool comma, everyNth, minMax, nLabel, n;
    bool operator==(const Enabled &) const = default;
};
Enabled g_before, g_after;
Enabled enabledStates(VyrForm *form) {
    PfWindow *c = form->clientWindow;
    return {pfCtlEnabled(c, kImportObjComma), pfCtlEnabled(c, kImportObjEveryNth), pfCtlEnabled(c, kImportObjMinMax),
            pfCtlEnabled(c, kImportObjNLabel), pfCtlEnabled(c, kImportObjN)};
}
void afterEveryNth(void *) {
    if (!importFormShown()) return;
    g_after = enabledStates(top());
    vyrObjSetInt(top(), kImportObjN, 2);
}
void checkEveryNth(VyrForm *form) {
    g_before = enabledStates(form);
    pfTestPostClick(form->clientWindow, kImportObjEveryNth);
    pfTestPostCall(afterEveryNth, nullptr);
}

TEST_F(ImportWiring, TheOptionsDialogOffersLineReductionByFormat) {
    struct Case {
        const char *what, *name;
        std::string bytes;
        Enabled before, after;
        Cells want;
    } cases[] = {
        // Text: the comma and every n-th line; the rest once every n-th is checked.
        {"text", "every.txt", "1\n2\n3\n4\n", {true, true, false, false, false}, {true, true, true, true, true},
         {{"1,1", "1"}, {"2,1", "3"}, {"3,1", ""}}},
        {"DIF", "every.dif",
         std::string("TABLE\n0,1\n\"\"\nVECTORS\n0,1\n\"\"\nTUPLES\n0,3\n\"\"\nDATA\n0,0\n\"\"\n") +
             "-1,0\nBOT\n0,1\nV\n-1,0\nBOT\n0,2\nV\n-1,0\nBOT\n0,3\nV\n-1,0\nEOD\n",
         {false, true, false, false, false}, {false, true, true, true, true},
         {{"1,1", "1"}, {"2,1", "3"}, {"3,1", ""}}},
        // Spreadsheets keep every cell: nothing of the reduction may be chosen.
        {"dBase", "every.dbf", "", {false, false, false, false, false}, {false, false, false, false, false}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        importDialogOptions = savedOptions_;
        g_script = DialogScript{};
        g_script.act = checkEveryNth;
        g_before = g_after = Enabled{};
        pfTestPostCall(answerOptions, nullptr);
        VyrWindow *w = openTableDocument(file(c.name, c.bytes).c_str(), 1);
        EXPECT_EQ(g_script.shown, 1);
        EXPECT_TRUE(g_before == c.before);
        EXPECT_TRUE(g_after == c.after);
        EXPECT_EQ(importDialogOptions.n, 2);
        if (!c.want.empty()) {
            EXPECT_EQ(importDialogOptions.everyNth, 1);
            expectCells(w, c.want);
        }
        EXPECT_EQ(vyrFormStackCount(), 0);
        wintest::boxes().clear();
    }
}

// Cancel is clicked on the import's progress form while the question about
// a long text is open, and stopping is confirmed.
int g_questions = 0;
int cancelOnQuestion(const std::string &, const std::string &text, const std::vector<std::string> &, int) {
    wintest::boxes().push_back(text);
    if (g_questions++ == 0) {
        for (int32_t i = 0; i < vyrFormStackCount(); ++i) {
            VyrForm *f = vyrFormStackAt(i);
            if (f && f->clientWindow && pfCtlExists(f->clientWindow, kProgressCancel))
                pfTestPostClick(f->clientWindow, kProgressCancel);
        }
    }
    return 1;  // cut, and then stop
}

TEST_F(ImportWiring, CancellingTheProgressFormEndsTheImportWithFailure) {
    std::string bytes = "1 " + std::string(70, 'x') + "\n";
    for (int i = 2; bytes.size() < 200000; ++i) bytes += std::to_string(i) + " 0\n";
    bytes += "last 0\n";
    const std::string path = file("long.txt", bytes);
    ImportOptions o = importOptionsForFile(path.c_str());
    o.progress = 1;
    g_questions = 0;
    pfSetMessageBoxHook(cancelOnQuestion);
    doc_->modified = 0;
    EXPECT_EQ(importTable(window_, path.c_str(), &o, 1), 0);
    pfSetMessageBoxHook(testsupport::recordBox);
    EXPECT_EQ(g_questions, 2) << "the question about the long text, then the one about stopping";
    EXPECT_EQ(wintest::boxes().size(), 2u);
    expectCells(window_, {{"1,1", "1"}, {"1,2", std::string(60, 'x')}});
    // Stopped well before the end of the file.
    bool lastStored = false;
    for (int32_t l = 0; l < doc_->lineCount; ++l)
        if (std::strcmp(tableDocCell(doc_, l, 1), "last") == 0) lastStored = true;
    EXPECT_FALSE(lastStored);
    EXPECT_LT(doc_->lineCount, 30000);
    EXPECT_EQ(doc_->modified, 1);
    EXPECT_EQ(vyrFormStackCount(), 0) << "the progress form is closed";
    wintest::boxes().clear();
}

TEST_F(ImportWiring, CancellingTheOptionsDialogImportsNothing) {
    g_script = DialogScript{};
    g_script.act = clickComma;
    g_script.exitObject = 12;  // Cancel
    const ImportOptions before = importDialogOptions;
    pfTestPostCall(answerOptions, nullptr);
    EXPECT_EQ(openTableDocument(file("kept.txt", "1 2\n").c_str(), 1), nullptr);
    EXPECT_EQ(g_script.shown, 1);
    EXPECT_STREQ(tableDocCell(doc_, 1, 1), "");
    EXPECT_EQ(doc_->modified, 0);
    EXPECT_EQ(vyrWinCount(1, -1, 0), 1) << "the worksheet stays";
    EXPECT_EQ(importDialogOptions.separator, before.separator);
    EXPECT_EQ(vyrFormStackCount(), 0);
}

// The Import command's file dialog: what it was offered, and its answer.
struct Offered {
    std::string title;
    std::vector<std::string> filters;
    FileFilterCallback callback = nullptr;
    int calls = 0;
};
Offered g_offered;
std::string g_chosenDirectory, g_chosenName;

int chooseFile(FileRequest *r, char *directory, char *name) {
    ++g_offered.calls;
    g_offered.title = r->title ? r->title : "";
    for (int i = 0; i < r->filterCount; ++i) g_offered.filters.emplace_back(r->filterNames[i]);
    g_offered.callback = r->filterCallback;
    if (g_chosenName.empty()) return 0;
    std::snprintf(directory, kFileDialogPathMax, "%s", g_chosenDirectory.c_str());
    std::snprintf(name, kFileDialogPathMax, "%s", g_chosenName.c_str());
    return 1;
}

TEST_F(ImportWiring, TheImportCommandAsksForTheFileThenForTheOptions) {
    file("cmd.csv", "4,5\n");
    setWorksheetFileDialog(chooseFile);
    g_offered = Offered{};
    g_chosenDirectory = dir_;
    g_chosenName = "cmd.csv";
    g_script = DialogScript{};
    caretAt(3, 2);
    pfTestPostCall(answerOptions, nullptr);
    tableCommand(window_, 32);
    EXPECT_EQ(g_offered.calls, 1);
    EXPECT_EQ(g_offered.title, vyrGetString(kStrImportTitle));
    ASSERT_EQ(g_offered.filters.size(), 2u + kImportFormatCount);
    EXPECT_EQ(g_offered.filters[0], vyrGetString(kStrFilterImportable));
    EXPECT_EQ(g_offered.filters[1], vyrGetString(kStrFilterAllFiles));
    ASSERT_NE(g_offered.callback, nullptr);
    EXPECT_EQ(g_offered.callback("x.dbf", 0), 1);
    EXPECT_EQ(g_script.shown, 1);
    // The import starts at the caret cell.
    expectCells(window_, {{"3,2", "4"}, {"3,3", "5"}, {"1,1", ""}});

    // Cancelled in the file dialog: no options dialog, nothing imported.
    g_chosenName.clear();
    g_script = DialogScript{};
    doc_->modified = 0;
    // Answered should it show, so that a fault fails instead of waiting.
    pfTestPostCall(answerOptions, nullptr);
    tableCommand(window_, 32);
    EXPECT_EQ(g_offered.calls, 2);
    pfProcessEvents();
    EXPECT_EQ(g_script.shown, 0);
    EXPECT_EQ(doc_->modified, 0);
}

TEST(ImportFilter, TheFileDialogsFilterFollowsTheImportFormats) {
    struct Case {
        const char *name;
        int16_t filter, want;
    } cases[] = {
        {"a.csv", 0, 1}, {"a.DIF", 0, 1}, {"a.ztf", 0, 0}, {"a", 0, 0},
        {"a.ztf", 1, 1}, {"a.csv", 2 + 2, 1}, {"a.txt", 2 + 2, 0}, {"a.txt", 2 + 0, 1},
        {"a.wk3", 2 + 6, 0}, {"a.wk1", 2 + 6, 1}, {"a.xls", 2 + 8, 1}, {"a.xls", 2 + 9, 0},
        {"a.xls", -1, 0},
    };
    for (const Case &c : cases) EXPECT_EQ(importFileFilter(c.name, c.filter), c.want) << c.name << " " << c.filter;
}

}  // namespace

// The folder the user moved to in one command is where the other starts.
std::vector<std::string> g_startFolders;
int moveAndChoose(FileRequest *, char *directory, char *name) {
    g_startFolders.emplace_back(directory);
    std::snprintf(directory, kFileDialogPathMax, "%s", "/srv/elsewhere");
    std::snprintf(name, kFileDialogPathMax, "%s", "t.csv");
    return 1;
}

TEST_F(ImportWiring, ImportAndExportStartInOneSharedFolder) {
    g_startFolders.clear();
    setWorksheetTransferDirectory("/srv/tables");
    setWorksheetFileDialog(moveAndChoose);
    EXPECT_EQ(worksheetTransferDialog(kStrImportTitle, kStrFilterImportable, kStrFilterAllFiles, {},
                                      importFilterMatches),
              "/srv/elsewhere/t.csv");
    EXPECT_EQ(worksheetTransferDialog(kStrExportTitle, kStrFilterImportable, kStrFilterAllFiles, {}, exportFileFilter),
              "/srv/elsewhere/t.csv");
    EXPECT_EQ(g_startFolders, (std::vector<std::string>{"/srv/tables", "/srv/elsewhere"}));
    setWorksheetTransferDirectory("");
}

// With no folder kept, the dialog is given none, so it starts where the user
// started the program, not in the program's own folder, which is current.
TEST_F(ImportWiring, WithNoFolderKeptTheDialogIsGivenNone) {
    g_startFolders.clear();
    setWorksheetTransferDirectory("");
    setWorksheetFileDialog(moveAndChoose);
    EXPECT_EQ(worksheetTransferDialog(kStrExportTitle, kStrFilterImportable, kStrFilterAllFiles, {}, exportFileFilter),
              "/srv/elsewhere/t.csv");
    EXPECT_EQ(g_startFolders, (std::vector<std::string>{""}));
    setWorksheetTransferDirectory("");
}

// A long file's plain lines are stored by several threads at once; the
// worksheet must be the one that storing them line by line gives. A line
// beyond ASCII makes its whole block go line by line, which gives the
// reference.
TEST_F(ImportWiring, LinesStoredSideBySideGiveTheWorksheetOfLinesStoredOneByOne) {
    std::string data;
    for (int i = 1; i <= 3000; ++i) {
        data += std::to_string(i * 0.25) + "," + std::to_string(-i);
        if (i % 7 == 0) data += ",'quoted, with its comma'";
        if (i % 11 == 0) data += ",,";  // empty fields
        if (i % 13 == 0) data += std::string(",cut") + '\0' + "here";
        if (i == 1500) data += ",1,2,3,4,5,6,7,8,a much longer text than the others";
        data += "\n";
        if (i % 500 == 0) data += ",,,\n";  // empty fields only: no line title
        if (i % 600 == 0) data += ",x\n";   // with a title line, an empty first field
    }
    for (const SideBySideCase &c : kSideBySideCases)
        for (int16_t titles : {int16_t{1}, int16_t{0}}) {
            SCOPED_TRACE(testing::Message() << c.what << (titles ? ", automatic titles" : ", none"));
            const std::string body = c.head + data;
            VyrWindow *sheets[2];
            ASSERT_TRUE(importedPair({"together.csv", "onebyone.csv"}, {body + "z\n", body + "\xE9\n"}, c.column, titles, sheets));
            const TableDoc *a = tableDocOf(sheets[0]), *b = tableDocOf(sheets[1]);
            ASSERT_EQ(a->lineCount, b->lineCount);
            ASSERT_EQ(a->columnCount, b->columnCount);
            EXPECT_GE(a->columnCount, 11 + c.column);
            int32_t last = 0;
            for (int32_t l = 0; l < a->lineCount; ++l)
                if (*tableDocCell(a, l, c.column)) last = l;
            EXPECT_STREQ(tableDocCell(a, last, c.column), "z");
            for (int32_t col = 0; col < a->columnCount; ++col) {
                for (int32_t l = 0; l < a->lineCount; ++l) {
                    if (l == last && col == c.column) continue;
                    ASSERT_STREQ(tableDocCell(a, l, col), tableDocCell(b, l, col)) << l << "," << col;
                }
                EXPECT_EQ(a->columns[col].rightEdge, b->columns[col].rightEdge) << "column " << col;
                EXPECT_EQ(a->columns[col].minWidth, b->columns[col].minWidth) << "column " << col;
            }
            const int32_t first = c.head.empty() ? 1 : 2;
            EXPECT_STREQ(tableDocCell(a, first + 12, c.column + 2), "cut");
            if (c.column == 1) {
                EXPECT_EQ(*tableDocCell(a, first, 0) != '\0', titles != 0) << "the line title";
            }
            EXPECT_TRUE(wintest::boxes().empty());
        }
}

namespace {

// A file of several blocks, each line's fields of every slot size, empty,
// quoted or cut at a zero byte; every `plainEvery` lines a line of its own
// that either stays ASCII or leaves it (which makes its block go line by line).
std::string runsFile(const std::string &head, int32_t lines, int32_t plainEvery, bool ascii) {
    std::string data = head;
    uint32_t r = 11;
    auto next = [&r] { return r = r * 1103515245u + 12345u, (r >> 8) & 0xFFFF; };
    for (int32_t i = 1; i <= lines; ++i) {
        if (i % plainEvery == 0) {
            data += ascii ? "z\n" : "\xE9\n";
            continue;
        }
        const unsigned fields = 1 + next() % 12;
        for (unsigned f = 0; f < fields; ++f) {
            if (f) data += ',';
            const unsigned kind = next() % 16;
            if (kind == 0) continue;  // empty
            if (kind == 1) data += "'q, " + std::to_string(next()) + "'";
            else if (kind == 2) data += std::string("ab") + '\0' + "cut";
            else data += std::string(1 + next() % 60, static_cast<char>('0' + kind % 10));
        }
        // A line of more fields than are stored run by run: its block goes column by column.
        if (i == lines / 2 + 1) data += std::string(70, ',') + "wide";
        data += "\n";
    }
    return data;
}

}  // namespace

// Blocks of plain lines are stored run by run into slots handed out before;
// the worksheet must be the one storing every line one by one gives, also
// across the blocks the file is read in and beside a block stored column by
// column.
TEST_F(ImportWiring, BlocksStoredRunByRunGiveTheWorksheetOfLinesStoredOneByOne) {
    // About 3 MB, so four blocks, and a line of its own in every one.
    constexpr int32_t kLines = 16000, kPlainEvery = 500;
    for (const SideBySideCase &c : kSideBySideCases)
        for (int16_t titles : {int16_t{1}, int16_t{0}}) {
            SCOPED_TRACE(testing::Message() << c.what << (titles ? ", automatic titles" : ", none"));
            VyrWindow *sheets[2];
            ASSERT_TRUE(importedPair({"runs.csv", "onebyone.csv"},
                                     {runsFile(c.head, kLines, kPlainEvery, true), runsFile(c.head, kLines, kPlainEvery, false)},
                                     c.column, titles, sheets));
            const TableDoc *a = tableDocOf(sheets[0]), *b = tableDocOf(sheets[1]);
            ASSERT_EQ(a->lineCount, b->lineCount);
            ASSERT_EQ(a->columnCount, b->columnCount);
            EXPECT_GE(a->columnCount, 71 + c.column);
            // The lines that differ between the files, and nothing else.
            int32_t differing = 0;
            for (int32_t col = 0; col < a->columnCount; ++col) {
                for (int32_t l = 0; l < a->lineCount; ++l) {
                    const char *mine = tableDocCell(a, l, col), *theirs = tableDocCell(b, l, col);
                    if (std::strcmp(mine, "z") == 0 && static_cast<unsigned char>(*theirs) >= 0x80) {
                        ++differing;
                        continue;
                    }
                    ASSERT_STREQ(mine, theirs) << l << "," << col;
                }
                EXPECT_EQ(a->columns[col].rightEdge, b->columns[col].rightEdge) << "column " << col;
                EXPECT_EQ(a->columns[col].minWidth, b->columns[col].minWidth) << "column " << col;
            }
            EXPECT_EQ(differing, kLines / kPlainEvery);
            EXPECT_TRUE(wintest::boxes().empty());
            for (VyrWindow *w : sheets) {
                tableDocOf(w)->modified = 0;
                vyrWinDelete(w);
            }
        }
}
