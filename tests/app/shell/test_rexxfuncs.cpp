// Macros driving worksheets through the ZM_ functions: small macros run in
// this process on a worksheet window, the Run command file of a worksheet,
// and the real program running a command file named on its command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/shell/desktop.h"
#include "app/shell/filedlg.h"
#include "app/shell/hooks.h"
#include "app/shell/settings.h"
#include "app/shell/startup.h"
#include "app/worksheet/stats.h"
#include "app/worksheet/tablecmd.h"
#include "app/worksheet/tabledoc.h"
#include "app/worksheet/tablefile.h"
#include "layer/core/vyrapp.h"
#include "layer/core/vyrrexx.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrwin.h"
#include "platform/pf_system.h"
#include "platform/pf_window.h"
#include "resources/zelk_ids.h"
#include "tests/support/boxes.h"
#include "tests/support/layer_fixture.h"
#include "tests/support/test_paths.h"

namespace {

// Boxes as "title|text". Questions are answered with their last button, so
// that a question no macro should meet (save changes?) is cancelled.
int lastButton(const testsupport::Box &box) {
    // Buttons count from 0, so a box with three buttons is answered with 2. A box with one button
    // or none falls back to its own default.
    return box.buttons.size() > 1 ? static_cast<int>(box.buttons.size()) - 1 : box.defaultButton;
}
using testsupport::titledBoxTexts;

// A SAY of the macro arrives as a box titled "REXX SAY:". Title and bar together are ten
// characters, so cutting at 10 leaves the spoken text. An empty line spoken stays in the list as
// an empty string, and other boxes are passed over.
std::vector<std::string> said() {
    std::vector<std::string> out;
    for (const std::string &b : titledBoxTexts())
        if (b.rfind("REXX SAY:|", 0) == 0) out.push_back(b.substr(10));
    return out;
}

// The alert that stops a macro whose call of the function failed.
bool failedAlertFor(const std::string &function) {
    // The blank before the name and the word after it make this a match on the whole name, so the
    // failure of one function is not taken for that of another with a longer or shorter name.
    for (const std::string &b : titledBoxTexts())
        if (b.find("function " + function + " failed") != std::string::npos) return true;
    return false;
}

// Joins boxes one to a line, for the message of a failed expectation.
std::string all(const std::vector<std::string> &lines) {
    std::string s;
    for (const std::string &l : lines) s += l + "\n";
    return s;
}

struct Cell {
    int32_t line, column;
    const char *text;
};

// Gives a macro the desk, hooks and scratch directory it needs. A test opens a worksheet with
// sheet(), hands a macro body to run(), and then reads the boxes shown and the TableDoc left
// behind.
class Macro : public testsupport::LayerTest {
protected:
    // The layer must be up before the desk window can be made, and a fatal failure there ends the
    // set-up at once. The table-driven test also calls this itself, between its cases, so it has
    // to work repeatedly within one test.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LayerTest::SetUp());
        testsupport::boxAnswerBy() = lastButton;
        // The program's own desk: it registers the functions when a macro starts.
        ASSERT_NE(vyrWinCreate(nullptr, 0, 0, 0, "", deskCallback), nullptr);
        // And its hooks, as start-up installs them.
        installApplicationHooks();
        dir_ = testpaths::scratchDir();
    }
    // Document windows go first, the desk after them, and the layer last, since deleting windows
    // still needs the layer.
    void TearDown() override {
        // The index moves on past windows that are kept. After a deletion it stays, because the
        // next window has then moved into the same place; advancing would skip that one.
        for (int16_t i = 0; VyrWindow *w = vyrWinGet(i);) {
            if (w->kind != 1) {
                ++i;
                continue;
            }
            // A worksheet with changes would ask whether to save, and lastButton would cancel the
            // close. Clearing the mark lets the window go without a question.
            if (TableDoc *d = w->classId == kTableWindowClass ? tableDocOf(w) : nullptr) d->modified = 0;
            // A window that refuses to be deleted is stepped over, otherwise the loop would meet
            // it again for ever.
            if (!vyrWinDelete(w)) ++i;
        }
        if (vyrWinDesk()) vyrWinDelete(vyrWinDesk());
        pfProcessEvents();
        // Takes away a test's own answering function, so that it does not stay installed for the
        // next test.
        setDesktopFileDialog(nullptr);
        LayerTest::TearDown();
    }

    // A shown worksheet of the size, its cells written.
    VyrWindow *sheet(int32_t lines, int32_t columns, const std::vector<Cell> &cells = {}) {
        // Yields null when no worksheet could be made, so callers check the result before they use
        // it. The window belongs to the layer, and TearDown closes it.
        VyrWindow *w = newTableDocument(0x20, lines, columns);
        if (!w) return nullptr;
        vyrWinOpen(w, nullptr);
        for (const Cell &c : cells) setCell(w, c.line, c.column, c.text, 0);
        return w;
    }

    // Runs the macro body on the window, whose number it finds in w.
    int run(const std::string &body, VyrWindow *window) {
        // Each run overwrites the same file, so one macro is run at a time. The body follows two
        // lines of preamble: the comment with which a REXX program customarily opens, and the
        // parse that puts the window's number into w. The result is 1 for a macro that ran to its
        // end and 0 for one stopped by an error.
        const std::string path = dir_ + "/case.zcd";
        testpaths::writeFile(path, "/* */\nparse arg w\n" + body + "\n");
        return vyrRexxRun(window, path.c_str());
    }

    std::string dir_;
};

// Lines 1 to 9 of a 10-line, 4-column worksheet hold numbers in column 1.
std::vector<Cell> nineLines() {
    static const char *numbers[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};
    std::vector<Cell> cells;
    for (int32_t l = 1; l <= 9; ++l) cells.push_back({l, 1, numbers[l - 1]});
    return cells;
}

// One row of the table below. The macro is a bare pointer, so a text put together at run time must
// be held in a string that outlives the row. A null check means the boxes alone decide, and
// prepare comes last so that rows without one can leave it out.
struct Case {
    const char *what;
    int32_t lines, columns;
    std::vector<Cell> cells;
    const char *macro;
    std::vector<std::string> said;  // what the macro said, in order
    const char *failed;             // the function whose failure stopped it, or null
    std::function<void(VyrWindow *, TableDoc *)> check;
    std::function<void(TableDoc *)> prepare = nullptr;  // before the macro runs
};

// Each row gets a fresh worksheet, runs its macro, and compares what was said, whether the
// expected function stopped it, and the state of the table afterwards.
TEST_F(Macro, FunctionsAnswerAndRefuseAsTheirArgumentsDecide) {
    // A drawing file that cannot be read, named by its full path.
    const std::string unreadable = testpaths::scratchDir() + "/unreadable.zgf";
    // The file exists but holds no drawing, so the failure comes from reading its contents and not
    // from a missing file.
    testpaths::writeFile(unreadable, "no drawing");
    // This string and saveDrawing are named variables because the rows keep pointers into them
    // until the loop is done.
    const std::string openUnreadable = "say ZM_OPENGRAPH('" + unreadable + "')";
    const std::string saved = testpaths::scratchDir() + "/saved.zgf";
    const std::string saveDrawing = "g = ZM_OPENGRAPH()\nsay ZM_SAVEGRAPH(g, '" + saved + "')";
    const std::vector<Case> cases = {
        {"a new worksheet has empty cells", 2, 2, {},
         "n = ZM_OPENTAB()\nsay ZM_READCELL(n, 1, 1)'|'\nsay (n > 0) (n <> w)",
         {"|", "1 1"}, nullptr, nullptr},
        {"writing beyond the table grows it and its extent", 10, 4, nineLines(),
         "say ZM_WRITECELL(w, 50, 1, 'far')\nsay ZM_READCELL(w, 50, 1)",
         {"0", "far"}, nullptr,
         [](VyrWindow *win, TableDoc *d) {
             EXPECT_EQ(d->lineCount, 51);
             EXPECT_GE(win->extentY, 51);
             EXPECT_EQ(d->modified, 0);
         }},
        {"a negative line is refused", 10, 4, {}, "call ZM_WRITECELL w, -1, 1, 'x'\nsay 'went on'", {},
         "ZM_WRITECELL", nullptr},
        {"a line past any table is refused without growing", 10, 4, {},
         "call ZM_WRITECELL w, 99999999999999999999, 1, 'x'\nsay 'went on'", {}, "ZM_WRITECELL",
         [](VyrWindow *, TableDoc *d) { EXPECT_EQ(d->lineCount, 10); }},
        {"a cell far beyond what the machine holds is refused with the memory alert", 10, 4, {},
         "call ZM_WRITECELL w, 999999, 999999, 'x'\nsay 'went on'", {}, "ZM_WRITECELL",
         [](VyrWindow *, TableDoc *d) {
             // A refused growth must leave both sizes as they were; a table with one of them
             // already raised would claim cells it does not have.
             EXPECT_EQ(d->lineCount, 10);
             EXPECT_EQ(d->columnCount, 4);
             EXPECT_TRUE(testsupport::boxShown("not enough memory"));
         }},
        {"cells outside the table read empty", 10, 4, nineLines(),
         "say ZM_READCELL(w, 10, 1)'|'ZM_READCELL(w, 1, 4)'|'ZM_READCELL(w, -1, 1)'|'"
         "ZM_READCELL(w, 99999999999, 1)'|'ZM_READCELL(w, ' 9x', '+1')",
         {"||||9"}, nullptr, nullptr},
        {"the first unused line grows the table when none is left", 10, 4, nineLines(),
         "say ZM_GETLINENUM(w, 1, 'UNUSED')", {"10"}, nullptr,
         [](VyrWindow *, TableDoc *d) { EXPECT_EQ(d->lineCount, 11); }},
        {"used lines count from line 1", 10, 4, nineLines(),
         "say ZM_GETLINENUM(w, 2, 'used') ZM_GETLINENUM(w, 9, 'USED') ZM_GETLINENUM(w, 10, 'USED')"
         " ZM_GETLINENUM(w, 0, 'UNUSED')",
         {"2 9 0 0"}, nullptr, [](VyrWindow *, TableDoc *d) { EXPECT_EQ(d->lineCount, 10); }},
        {"the first unused column grows the table", 3, 2, {{1, 1, "a"}},
         "say ZM_GETCOLNUM(w, 1, 'UNUSED') ZM_GETCOLNUM(w, 1, 'USED')", {"2 1"}, nullptr,
         [](VyrWindow *, TableDoc *d) { EXPECT_EQ(d->columnCount, 3); }},
        {"an unknown word fails", 10, 4, {}, "say ZM_GETLINENUM(w, 1, 'EMPTY')", {}, "ZM_GETLINENUM", nullptr},
        {"numbers 1 0 1 0 select to the last line and column", 10, 4, {},
         "call ZM_SELECT w, 1, 0, 1, 0\nsay ZM_NUMOFLINES(w, 'SELECTED') ZM_NUMOFCOLUMNS(w, 'SELECTED')", {"9 3"},
         nullptr,
         [](VyrWindow *, TableDoc *d) {
             // The selection is of cells, so no text position is being edited.
             EXPECT_EQ(d->editPos, -1);
             EXPECT_EQ(std::min(d->anchorLine, d->extentLine), 1);
             EXPECT_EQ(std::max(d->anchorLine, d->extentLine), 9);
             EXPECT_EQ(std::min(d->anchorColumn, d->extentColumn), 1);
             EXPECT_EQ(std::max(d->anchorColumn, d->extentColumn), 3);
         }},
        {"the words of a selection are read in any case", 10, 4, {},
         "call ZM_SELECT w, 'all', 'Select'\nsay (ZM_NUMOFLINES(w, 'selected') >= 10)\n"
         "call ZM_SELECT w, 'ALL', 'deselect'\nsay ZM_NUMOFLINES(w, 'SELECTED')",
         {"1", "0"}, nullptr, nullptr},
        {"three arguments after the window fail", 10, 4, {}, "call ZM_SELECT w, 1, 2, 1\nsay 'went on'", {},
         "ZM_SELECT", nullptr},
        {"a first word other than ALL fails", 10, 4, {}, "call ZM_SELECT w, 'NONE', 'SELECT'", {}, "ZM_SELECT",
         nullptr},
        {"a last line past the table fails", 10, 4, {}, "call ZM_SELECT w, 1, 10, 1, 0", {}, "ZM_SELECT", nullptr},
        {"a first column after the last fails", 10, 4, {}, "call ZM_SELECT w, 1, 2, 3, 2", {}, "ZM_SELECT",
         nullptr},
        {"one argument more than the most fails", 10, 4, {}, "say ZM_READCELL(w, 1, 1, 1)", {}, "ZM_READCELL",
         nullptr},
        {"a type word and a column set that column", 10, 4, {},
         "call ZM_SETCOLTYP w, 'xr', 3\nsay ZM_GETCOLTYP(w, 3) ZM_GETCOLTYP(w, 1) ZM_NUMOFCOLUMNS(w, 'DEFINED')",
         {"XR NONE 1"}, nullptr,
         [](VyrWindow *, TableDoc *d) { EXPECT_EQ(columnRole(d->columns[3]), 8); }},
        {"no word makes every selected column Y of the left axes", 10, 4, {},
         "call ZM_SELECT w, 1, 0, 2, 3\ncall ZM_SETCOLTYP w\nsay ZM_GETCOLTYP(w, 1) ZM_GETCOLTYP(w, 2)"
         " ZM_GETCOLTYP(w, 3)",
         {"NONE YL YL"}, nullptr, nullptr},
        {"a word that is no type clears the selected columns", 10, 4, {},
         "call ZM_SETCOLTYP w, 'ZL', 1\ncall ZM_SETCOLTYP w, 'DEVR', 2\ncall ZM_SELECT w, 'ALL', 'SELECT'\n"
         "call ZM_SETCOLTYP w, 'SIDEWAYS'\nsay ZM_NUMOFCOLUMNS(w, 'DEFINED')",
         {"0"}, nullptr,
         [](VyrWindow *, TableDoc *d) {
             // The heading column 0 is looked at too, since selecting ALL must not leave a type
             // there either.
             for (int32_t c = 0; c < d->columnCount; ++c) EXPECT_EQ(columnRole(d->columns[c]), 0) << c;
         }},
        {"a column past the table fails", 10, 4, {}, "call ZM_SETCOLTYP w, 'YL', 4", {}, "ZM_SETCOLTYP", nullptr},
        {"the type of a column past the table fails", 10, 4, {}, "say ZM_GETCOLTYP(w, 4)", {}, "ZM_GETCOLTYP",
         nullptr},
        {"chosen columns are typed, selected and hold data", 10, 4, {{1, 1, "1"}, {1, 2, "2"}},
         "call ZM_SETCOLTYP w, 'YL', 1\ncall ZM_SETCOLTYP w, 'XL', 3\ncall ZM_SELECT w, 1, 0, 1, 0\n"
         "say ZM_NUMOFCOLUMNS(w, 'CHOSEN') ZM_NUMOFCOLUMNS(w, 'DEFINED') ZM_NUMOFCOLUMNS(w)"
         " ZM_GETCOLNUM(w, 2, 'DEFINED') ZM_GETCOLNUM(w, 1, 'CHOSEN') ZM_GETCOLNUM(w, 2, 'CHOSEN')",
         {"1 2 3 3 1 0"}, nullptr, nullptr},
        {"chosen lines are active, selected and hold data", 10, 4, nineLines(),
         "call ZM_SELECT w, 2, 5, 1, 0\nsay ZM_NUMOFLINES(w, 'CHOSEN') ZM_GETLINENUM(w, 3, 'CHOSEN')"
         " ZM_GETLINENUM(w, 1, 'SELECTED') ZM_NUMOFLINES(w)",
         {"3 5 2 10"}, nullptr, nullptr, [](TableDoc *d) { setLineFlag(d, 3, 0); }},
        {"an unknown count word fails", 10, 4, {}, "say ZM_NUMOFCOLUMNS(w, 'USED')", {}, "ZM_NUMOFCOLUMNS",
         nullptr},
        {"titles are cut to 128 characters, and missing ones stay", 10, 4, {},
         "call ZM_SETTITLES w, 'one', 'two', 'three'\ncall ZM_SETTITLES w, copies('t', 200)", {}, nullptr,
         [](VyrWindow *, TableDoc *d) {
             // The second call passes 200 characters and a single title: the first is cut to 128,
             // and the other two keep what the first call gave them.
             EXPECT_EQ(std::string(d->titles[0]), std::string(128, 't'));
             EXPECT_STREQ(d->titles[1], "two");
             EXPECT_STREQ(d->titles[2], "three");
             EXPECT_EQ(d->modified, 0);
         }},
        {"a transposed worksheet swaps lines and columns", 3, 2, {{1, 1, "a"}, {2, 1, "b"}},
         "call ZM_SWAPMATRIX w\nsay ZM_READCELL(w, 1, 1) ZM_READCELL(w, 1, 2)", {"a b"}, nullptr,
         [](VyrWindow *, TableDoc *d) {
             EXPECT_EQ(d->lineCount, 2);
             EXPECT_EQ(d->columnCount, 3);
         }},
        {"a number of a window that has gone is refused", 2, 2, {},
         "n = ZM_OPENTAB()\ncall ZM_CLOSEWINDOW n\nsay 'closed'\nsay ZM_READCELL(n, 1, 1)", {"closed"},
         "ZM_READCELL", nullptr},
        {"a worksheet opened by the macro closes without the save question", 2, 2, {},
         "n = ZM_OPENTAB()\ncall ZM_WRITECELL n, 1, 1, 'x'\ncall ZM_SWAPMATRIX n\ncall ZM_CLOSEWINDOW n\n"
         "say 'closed'",
         {"closed"}, nullptr, [](VyrWindow *, TableDoc *) { EXPECT_EQ(vyrWinCount(1, -1, 0), 1); }},
        {"saving a drawing's window as a worksheet fails", 2, 2, {},
         "g = ZM_OPENGRAPH()\nsay (g > 0)\nsay ZM_SAVETAB(g, 'x.ztf')", {"1"}, "ZM_SAVETAB", nullptr},
        {"a worksheet function refuses a drawing's window", 2, 2, {},
         "g = ZM_OPENGRAPH()\nsay ZM_READCELL(g, 1, 1)", {}, "ZM_READCELL", nullptr},
        {"saving without a name fails", 2, 2, {}, "say ZM_SAVETAB(w, '')", {}, "ZM_SAVETAB", nullptr},
        {"a drawing is saved under the name given", 2, 2, {}, saveDrawing.c_str(), {"1"}, nullptr,
         [&](VyrWindow *, TableDoc *) { EXPECT_GT(testpaths::readFile(saved).size(), 4u); }},
        {"saving a drawing without a name fails", 2, 2, {}, "g = ZM_OPENGRAPH()\nsay ZM_SAVEGRAPH(g, '')", {},
         "ZM_SAVEGRAPH", nullptr},
        {"a drawing file that cannot be read fails", 2, 2, {}, openUnreadable.c_str(), {}, "ZM_OPENGRAPH", nullptr},
        {"no chart is made from a style file that does not exist", 10, 4, nineLines(),
         "say ZM_USESTYLESHEET(w, 'a.ktl', 1)", {}, "ZM_USESTYLESHEET", nullptr},
        {"a function without a text answers 0", 2, 2, {}, "say ZM_SETCOLTYP(w, 'YL', 1) ZM_SETTITLES(w, 'a')",
         {"0 0"}, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Boxes pile up across runs, so without this said() would also return the lines of the
        // rows before.
        testsupport::clearBoxes();
        VyrWindow *w = sheet(c.lines, c.columns, c.cells);
        ASSERT_NE(w, nullptr);
        if (c.prepare) c.prepare(tableDocOf(w));
        // A failed call stops the macro with an error of the interpreter.
        EXPECT_EQ(run(c.macro, w), c.failed ? 0 : 1);
        // Compared for failing rows as well: lines said before the failing call must be there, and
        // 'went on' after it must not.
        EXPECT_EQ(said(), c.said) << all(titledBoxTexts());
        // A macro that succeeds may show SAY boxes and nothing else, so an unexpected question or
        // alert fails the row.
        if (c.failed) EXPECT_TRUE(failedAlertFor(c.failed)) << all(titledBoxTexts());
        else
            for (const std::string &b : titledBoxTexts()) EXPECT_EQ(b.rfind("REXX SAY:|", 0), 0u) << b;
        // Runs before the clean-up, while the worksheet and the windows the macro opened still
        // exist.
        if (c.check) c.check(w, tableDocOf(w));
        // Closes what the macro opened, so that the next row can count windows from a bare desk.
        // The set-up after the last row is undone by the framework's own TearDown.
        TearDown();
        SetUp();
    }
}

// The macro starts without a window and opens its own worksheet, which it fills with 1 to 9.
TEST_F(Macro, OpenedWorksheetsAreTheMacrosUntilItEnds) {
    // Statistics and histograms of a worksheet the macro opened ask nothing.
    ASSERT_EQ(run("n = ZM_OPENTAB()\nsay n\ndo l = 1 to 9; call ZM_WRITECELL n, l, 1, l; end\n"
                  "say ZM_STATISTICS(n)\nsay ZM_HISTOGRAM(n)",
                  nullptr),
              1);
    // Three window numbers, in order: the worksheet, its statistics and its histogram.
    const std::vector<std::string> numbers = said();
    ASSERT_EQ(numbers.size(), 3u) << all(titledBoxTexts());
    // The windows outlive the macro, so their numbers still lead to them here.
    for (const std::string &n : numbers) {
        VyrWindow *opened = vyrRexxWindowByNumber(std::atol(n.c_str()));
        ASSERT_NE(opened, nullptr) << n;
        EXPECT_EQ(opened->classId, kTableWindowClass);
        // The mark ends with the macro.
        EXPECT_EQ(tableDocOf(opened)->openedByScript, 0);
    }
    // The statistics table's one line is the data column's.
    VyrWindow *stats = vyrRexxWindowByNumber(std::atol(numbers[1].c_str()));
    // Cell 1,1 holds the first statistic, the sum: 1 + 2 + ... + 9 = 45.
    EXPECT_EQ(std::string(getCell(stats, 1, 1)), "45");
}

TEST_F(Macro, SavingAWorksheetNamesItAndAnswersOne) {
    VyrWindow *w = sheet(3, 3, {{1, 1, "7"}});
    ASSERT_NE(w, nullptr);
    const std::string path = dir_ + "/saved.ztf";
    // The second save goes to a directory that does not exist. It answers 0 without stopping the
    // macro, so the run itself still returns 1.
    ASSERT_EQ(run("say ZM_SAVETAB(w, '" + path + "')\nsay ZM_SAVETAB(w, '" + dir_ + "/no/such/dir/x.ztf')", w), 1);
    EXPECT_EQ(said(), (std::vector<std::string>{"1", "0"})) << all(titledBoxTexts());
    EXPECT_TRUE(std::filesystem::exists(path));
    // Checked after the failed second save, which must not have replaced the name set by the
    // first. Document and window each keep the name, and both must agree.
    EXPECT_STREQ(tableDocOf(w)->name, path.c_str());
    EXPECT_STREQ(w->fileName, path.c_str());
}

// A worksheet's Run command file asks for the file and runs it with the
// worksheet's number, through which the macro reaches that worksheet.
int g_dialogCalls = 0;
// answerCommandFile has the fixed parameters of a file dialog, so a test passes it the directory
// through this variable and must set it before the command is sent.
std::string g_dialogDirectory;
// Stands in for the user: names mine.zcd in the test's directory and returns 1, as when a file was
// chosen. Both buffers are taken to hold kFileDialogPathMax characters.
int answerCommandFile(FileRequest *, char *directory, char *name) {
    ++g_dialogCalls;
    std::snprintf(directory, kFileDialogPathMax, "%s", g_dialogDirectory.c_str());
    std::snprintf(name, kFileDialogPathMax, "%s", "mine.zcd");
    return 1;
}

TEST_F(Macro, RunCommandFileOfAWorksheetRunsTheMacroOnIt) {
    VyrWindow *w = sheet(3, 3, {{2, 2, "here"}});
    ASSERT_NE(w, nullptr);
    testpaths::writeFile(dir_ + "/mine.zcd", "/* */\nparse arg n\nsay ZM_READCELL(n, 2, 2)\n");
    g_dialogCalls = 0;
    g_dialogDirectory = dir_;
    setDesktopFileDialog(answerCommandFile);
    // These directories are shared by the whole program and outlive the test, so they are put back
    // whatever the command did to them.
    const CommandDirectories saved = commandDirectories;
    EXPECT_EQ(tableCommand(w, 36), 1);
    commandDirectories = saved;
    // The file must be asked for exactly once; the macro's answer alone would not show a second
    // dialog.
    EXPECT_EQ(g_dialogCalls, 1);
    EXPECT_EQ(said(), std::vector<std::string>{"here"}) << all(titledBoxTexts());
}

// Start-up's hooks hand a worksheet's Statistics and Histogram menu commands
// to the chart core, which opens the table.
TEST_F(Macro, TheChartCoreTakesAWorksheetsStatisticsAndHistogramCommands) {
    for (int16_t command : {cmdStatistics, cmdHistogram}) {
        VyrWindow *w = sheet(10, 4, nineLines());
        ASSERT_NE(w, nullptr);
        // As a macro's worksheet, whose tables ask nothing.
        tableDocOf(w)->openedByScript = 1;
        // Counted anew in each round, because windows of the first round stay open: it goes from 1
        // to 2, the second from 3 to 4.
        const int before = vyrWinCount(1, kTableWindowClass, 0);
        EXPECT_EQ(tableCommand(w, command), 1);
        EXPECT_EQ(vyrWinCount(1, kTableWindowClass, 0), before + 1) << command << all(titledBoxTexts());
    }
    // A command that is neither the worksheet's nor the chart core's goes to the desk.
    VyrWindow *w = sheet(3, 3);
    ASSERT_NE(w, nullptr);
    // The result 0 tells the caller that the command was not taken, where the handled ones above
    // give 1.
    EXPECT_EQ(tableCommand(w, 121), 0);
}

TEST_F(Macro, AMacroMayCloseTheWorksheetItWasStartedFrom) {
    // This second worksheet stays open, so the count at the end shows that the macro closed its
    // own worksheet and no other.
    VyrWindow *other = sheet(2, 2);
    VyrWindow *w = sheet(2, 2);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(w, nullptr);
    testpaths::writeFile(dir_ + "/mine.zcd", "/* */\nparse arg n\ncall ZM_CLOSEWINDOW n\nsay 'closed'\n");
    g_dialogDirectory = dir_;
    setDesktopFileDialog(answerCommandFile);
    const CommandDirectories saved = commandDirectories;
    // The menu command, as the window receives it.
    vyrWinSendEvent(w, evCommand, 36, 0);
    commandDirectories = saved;
    EXPECT_EQ(said(), std::vector<std::string>{"closed"}) << all(titledBoxTexts());
    EXPECT_EQ(vyrWinCount(1, -1, 0), 1);
}

// ---- The real program on a command file.

// The worksheet of a ZTF file, read into a window of its own.
VyrWindow *readWorksheet(const std::string &path) {
    // The starting size does not matter, as reading the file sets its own. On a failed read the
    // window is deleted before null is returned, so the caller has nothing to clean up.
    VyrWindow *w = newTableDocument(0x20, 2, 2);
    if (w && !readTableFile(w, path.c_str())) {
        vyrWinDelete(w);
        return nullptr;
    }
    return w;
}

// Every cell of the worksheet as "line,column=text" for the non-empty ones.
std::vector<std::string> cellsOf(VyrWindow *w) {
    // Goes line by line and, within a line, column by column, headings included. A list to compare
    // with must be built in the same order.
    std::vector<std::string> out;
    const TableDoc *d = tableDocOf(w);
    for (int32_t l = 0; l < d->lineCount; ++l)
        for (int32_t c = 0; c < d->columnCount; ++c)
            if (*getCell(w, l, c)) out.push_back(std::to_string(l) + "," + std::to_string(c) + "=" + getCell(w, l, c));
    return out;
}

// Builds a default heading from the program's own string resource, so the expected text follows
// the resource.
std::string numbered(StringId word, int n) { return std::string(vyrGetString(word)) + " " + std::to_string(n); }

// The seventeen statistics of values, sorted ascending, as the table lists them.
std::vector<double> statisticsOf(const std::vector<double> &v) {
    // Needs exactly seven values, all above zero: the fixed indexes below reach v[6], and the
    // reciprocals and logarithms do not allow zero or less.
    const double n = static_cast<double>(v.size());
    double sum = 0, squares = 0, inverse = 0, logs = 0;
    for (double x : v) {
        sum += x;
        squares += x * x;
        inverse += 1 / x;
        logs += std::log(x);
    }
    // The deviation divides by n - 1. For 1 to 7 the sum is 28 and the squares add up to 140, so
    // it is the root of (140 - 112) / 6, about 2.16, and the standard error about 0.816.
    const double mean = sum / n, sd = std::sqrt((squares - sum * sum / n) / (n - 1)), se = sd / std::sqrt(n);
    // Seven values: the quartiles lie at the 2nd and 6th, the median at the 4th.
    return {sum,    mean,      sd,        se,   mean - 2.05 * se, mean - 1.64 * se, mean + 1.64 * se, mean + 2.05 * se,
            v[3],   v[1],      v[5],      (v[5] - v[1]) / 2, v[0], v[6], n, n / inverse, std::exp(logs / n)};
}

TEST_F(Macro, TheProgramRunsACommandFileThatFillsAndSavesWorksheets) {
    namespace fs = std::filesystem;
    // The macro runs from a copy in the scratch directory, where its results are read back. The
    // shell changes to / first, so they cannot arrive there by way of the working directory.
    fs::copy_file(testpaths::dataDir() + "/rexx/fill_and_save.zcd", dir_ + "/fill_and_save.zcd");
    // A hung program is killed and fails the test rather than the suite.
    const std::string cmd = "cd / && ZELK_MESSAGES=stderr QT_QPA_PLATFORM=offscreen timeout -k 5 60 '" +
                            testpaths::binDir() + "/zelk' '" + dir_ + "/fill_and_save.zcd' 2>'" + dir_ + "/err.txt'";
    // The offscreen platform needs no display, and boxes go to the error stream, which is kept in
    // err.txt for the checks below.
    const int rc = std::system(cmd.c_str());
    const std::string err = testpaths::readFile(dir_ + "/err.txt");
    ASSERT_TRUE(WIFEXITED(rc)) << err;
    ASSERT_EQ(WEXITSTATUS(rc), 0) << "124 is a timeout\n" << err;
    // No box of the macro, nor a failed call.
    EXPECT_EQ(err.find("REXX"), std::string::npos) << err;
    EXPECT_EQ(err.find("macro function"), std::string::npos) << err;
    // The undefined-behaviour sanitizer prints this phrase and by default lets the program go on,
    // so an exit status of 0 would not reveal it.
    EXPECT_EQ(err.find("runtime error"), std::string::npos) << err;

    VyrWindow *data = readWorksheet(dir_ + "/data.ztf");
    ASSERT_NE(data, nullptr) << all(titledBoxTexts());
    // Column 3 keeps its default heading, while the first two carry names.
    std::vector<std::string> expected = {"0,0=" + std::string(vyrGetString(kStrCornerText)), "0,1=n", "0,2=square",
                                         "0,3=" + numbered(kStrColumnTitleWord, 3)};
    for (int l = 1; l <= 7; ++l) {
        expected.push_back(std::to_string(l) + ",0=" + numbered(kStrLineTitleWord, l));
        expected.push_back(std::to_string(l) + ",1=" + std::to_string(l));
        expected.push_back(std::to_string(l) + ",2=" + std::to_string(l * l));
        if (l == 3) expected.push_back("3,3=note");
    }
    EXPECT_EQ(cellsOf(data), expected);
    const TableDoc *d = tableDocOf(data);
    EXPECT_EQ(d->lineCount, 8);
    EXPECT_EQ(d->columnCount, 4);
    EXPECT_STREQ(d->titles[0], "Squares");
    EXPECT_STREQ(d->titles[1], "of the numbers");
    EXPECT_STREQ(d->titles[2], "one to seven");
    // The roles make "square" the Y column and "n" its X column, which decides the order of the
    // statistics lines further down.
    EXPECT_EQ(columnRole(d->columns[1]), 2);
    EXPECT_EQ(columnRole(d->columns[2]), 1);
    EXPECT_EQ(columnRole(d->columns[3]), 0);

    VyrWindow *stats = readWorksheet(dir_ + "/stats.ztf");
    ASSERT_NE(stats, nullptr) << all(titledBoxTexts());
    const TableDoc *s = tableDocOf(stats);
    // Seventeen statistics and the heading column make 18, two data columns and the heading line
    // make 3. These are fatal checks because the loops below read cells up to those limits.
    ASSERT_EQ(s->columnCount, 18);
    ASSERT_EQ(s->lineCount, 3);
    for (int c = 1; c <= kStatisticsColumns; ++c)
        EXPECT_STREQ(getCell(stats, 0, c), vyrGetString(kStrStatisticsLabelFirst + static_cast<StringId>(c - 1)))
            << c;
    // The Y column comes before the X column of its data set.
    const std::vector<double> squares = {1, 4, 9, 16, 25, 36, 49}, numbers = {1, 2, 3, 4, 5, 6, 7};
    const struct {
        const char *name;
        std::vector<double> values;
    } lines[] = {{"square", statisticsOf(squares)}, {"n", statisticsOf(numbers)}};
    for (int l = 1; l <= 2; ++l) {
        // The line heading is the title of the data column the statistics belong to.
        EXPECT_STREQ(getCell(stats, l, 0), lines[l - 1].name);
        for (int c = 1; c <= kStatisticsColumns; ++c) {
            // Table columns count from 1 after the heading, the vector from 0.
            const double want = lines[l - 1].values[static_cast<size_t>(c - 1)];
            const char *text = getCell(stats, l, c);
            char *end = nullptr;
            // The end pointer shows whether the whole cell is a number: an empty cell leaves it at
            // the start, and trailing characters leave it before the terminator. Rounding to four
            // decimals may be off by 0.00005, and above about 50 the relative part of the
            // tolerance takes over: a sum of 140 may differ by 0.00014.
            const double got = std::strtod(text, &end);
            EXPECT_TRUE(end != text && *end == '\0') << l << "," << c << ": " << text;
            // Written with four decimals.
            EXPECT_NEAR(got, want, std::max(0.501e-4, 1e-6 * std::fabs(want))) << l << "," << c << ": " << text;
        }
    }
}

}  // namespace
