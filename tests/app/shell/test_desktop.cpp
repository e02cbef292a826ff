// The desk's commands: which it answers, where Open and Import worksheet send
// a typed name, and Run command file handing the macro its window.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/drawing/docwindow.h"
#include "app/drawing/drawdoc.h"
#include "app/shell/desktop.h"
#include "app/shell/hooks.h"
#include "app/shell/filedlg.h"
#include "app/shell/settings.h"
#include "app/worksheet/import.h"
#include "app/worksheet/tabledoc.h"
#include "app/worksheet/tablefile.h"
#include "layer/core/vyrapp.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrmem.h"
#include "layer/core/vyrrexx.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrwin.h"
#include "platform/pf_form.h"
#include "platform/pf_system.h"
#include "platform/pf_window.h"
#include "resources/zelk_ids.h"
#include "tests/support/boxes.h"
#include "tests/support/layer_fixture.h"
#include "tests/support/test_paths.h"

namespace {

using testsupport::boxTexts;

// The refused ids sit beside the accepted ones (22 below 23, 26 above 25, 38 and 40 around 39, 42
// above 41), with zero, a negative and the largest 16-bit id added. Only refused ids go through
// desktopCommand here, because an answered one would start its dialog or close windows.
TEST(DesktopMenu, TheDeskAnswersAndEnablesItsFiveCommandsOnly) {
    for (int16_t id : {23, 24, 25, 39, 41}) EXPECT_EQ(desktopMenuState(id), 1) << id;
    for (int16_t id : {0, -1, 22, 26, 27, 36, 38, 40, 42, 32767}) {
        EXPECT_EQ(desktopMenuState(id), 0) << id;
        EXPECT_EQ(desktopCommand(id), 0) << id;
    }
}

// What the scripted file dialog was asked and what it answers.
struct Asked {
    // Strings are copied out of the request so a test can read them after the command has
    // returned. A null title, document path or filter name is stored as an empty string, so an
    // empty documentPath covers both cases.
    std::string title, directory, documentPath;
    std::vector<std::string> filters;
    FileFilterCallback callback = nullptr;
    int16_t option = 0, directoryMode = 0;
    int calls = 0;
};
// The record and the answer are globals because the dialog is installed as a plain function
// without a context argument. SetUp resets the record and g_confirm but not the two answer
// strings, so a test that confirms the dialog must set both of them first.
Asked g_asked;
std::string g_answerDirectory, g_answerName;
bool g_confirm = true;

int scriptedDialog(FileRequest *r, char *directory, char *name) {
    ++g_asked.calls;
    g_asked.title = r->title ? r->title : "";
    // On entry the buffer holds the folder the dialog should start in. It has to be recorded here,
    // because a confirmed answer overwrites the same buffer further down.
    g_asked.directory = directory;
    g_asked.documentPath = r->documentPath ? r->documentPath : "";
    g_asked.filters.clear();
    for (int i = 0; i < r->filterCount; ++i) g_asked.filters.push_back(r->filterNames[i] ? r->filterNames[i] : "");
    g_asked.callback = r->filterCallback;
    g_asked.option = r->option;
    g_asked.directoryMode = r->directoryMode;
    // A cancel returns 0 and leaves both buffers as they came, yet the request has already been
    // recorded, so a test can inspect what was asked without opening anything.
    if (!g_confirm) return 0;
    std::snprintf(directory, kFileDialogPathMax, "%s", g_answerDirectory.c_str());
    std::snprintf(name, kFileDialogPathMax, "%s", g_answerName.c_str());
    return 1;
}

class Desk : public testsupport::LayerTest {
protected:
    void SetUp() override {
        g_asked = Asked{};
        g_confirm = true;
        // A fatal failure in the base SetUp only returns from that function. The macro passes it
        // on, so the hooks and the dialog are not installed on a layer that failed to start.
        ASSERT_NO_FATAL_FAILURE(LayerTest::SetUp());
        // Drawings opened from the desk read their files through the program's hooks.
        installApplicationHooks();
        setDesktopFileDialog(scriptedDialog);
        dir_ = testpaths::scratchDir();
        // Tests write their scratch folder into the global commandDirectories. The whole struct is
        // copied here and put back in TearDown, so no test leaves its folders to the next one.
        saved_ = commandDirectories;
    }
    void TearDown() override {
        commandDirectories = saved_;
        setDesktopFileDialog(nullptr);
        LayerTest::TearDown();
    }
    std::string alertText(const std::string &path) {
        char text[2048];
        std::snprintf(text, sizeof text, "The file %s cannot be opened.", path.c_str());
        return text;
    }
    std::string dir_;
    CommandDirectories saved_{};
};

// Answers the import's options dialog with OK once it shows; counts the
// dialogs answered.
void confirmImportOptions(void *answered) {
    // This runs from the event queue while the import waits in its dialog. With no form on top, or
    // a form of another block name, it returns without clicking or counting, so a count of 1 shows
    // that the options dialog really came up.
    VyrForm *form = vyrFormStackAt(0);
    if (!form || std::strcmp(form->blockName, kImportFormBlock) != 0) return;
    ++*static_cast<int *>(answered);
    pfTestPostClick(form->clientWindow, kImportObjOk);
}

// The worksheet an import wrote into: the one marked modified.
VyrWindow *findImportedSheet() {
    return vyrWinFind(
        [](VyrWindow *w, void *) -> int {
            // The class is checked before tableDocOf is asked, so windows of other classes give a
            // null document and never match.
            const TableDoc *doc = w->classId == kTableWindowClass ? tableDocOf(w) : nullptr;
            return doc && doc->modified;
        },
        nullptr);
}

TEST_F(Desk, ATypedNameWithoutExtensionPrefersTheDrawingThenTheWorksheetThenTheBareFile) {
    // Files that are no worksheets or drawings: their openers say so, naming
    // the path they were given.
    const std::string junk = "no worksheet";
    // The reported texts hold one %s for the folder, which is only known inside the loop. The
    // first case, for example, becomes "The file <dir_>/case0/REPORT.ZGF is not a drawing file."
    struct Case {
        const char *what;
        std::vector<std::string> files;
        std::string typed;
        std::string reported;  // the path in the one box, empty for none
        int windows = 0;       // worksheet windows it opened
    } cases[] = {
        {"both: the drawing", {"REPORT.ZGF", "REPORT.ZTF"}, "REPORT",
         "The file %s/REPORT.ZGF is not a drawing file."},
        {"the bare file, imported", {"PLAIN"}, "PLAIN.", "", 1},
        {"an existing file of no known kind, imported", {"DATA.XYZ"}, "DATA.XYZ", "", 1},
        {"the worksheet", {"REPORT.ZTF"}, "REPORT", "The file %s/REPORT.ZTF is not a worksheet file."},
        {"the extension in any case", {"notes.ztf"}, "notes", "The file %s/notes.ztf is not a worksheet file."},
        {"none: the trailing dot", {}, "MISSING", "The file %s/MISSING. cannot be opened."},
        {"a missing extension is not tried further", {"REPORT.ZGF"}, "REPORT.XYZ",
         "The file %s/REPORT.XYZ cannot be opened."},
    };
    int k = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own folder, case0, case1 and so on. REPORT.ZGF from the first case
        // would otherwise be found by the later case that expects the worksheet REPORT.ZTF.
        const std::string folder = dir_ + "/case" + std::to_string(k++);
        std::filesystem::create_directory(folder);
        for (const auto &f : c.files) testpaths::writeFile(folder + "/" + f, junk);
        boxTexts().clear();
        // Windows are counted as a difference because the loop does not close the worksheets that
        // earlier cases imported.
        const int16_t before = vyrWinCount(1, -1, 0);
        // A file that is imported asks for the import's options first.
        int answered = 0;
        // The answer must be queued before openDocumentPath, which does not return until the
        // options dialog is answered. It is posted only where an import is expected, since it
        // writes to a counter that lives for one round of the loop.
        if (c.windows) pfTestPostCall(confirmImportOptions, &answered);
        openDocumentPath(folder + "/" + c.typed);
        EXPECT_EQ(vyrWinCount(1, -1, 0) - before, c.windows);
        if (c.windows) {
            EXPECT_EQ(answered, 1);
            // The import read the file: its first line is the title line.
            VyrWindow *sheet = findImportedSheet();
            ASSERT_NE(sheet, nullptr);
            // The junk text "no worksheet" is split at its blank, so row 0 holds "no" in column 0
            // and "worksheet" in column 1.
            EXPECT_STREQ(tableDocCell(tableDocOf(sheet), 0, 0), "no");
            EXPECT_STREQ(tableDocCell(tableDocOf(sheet), 0, 1), "worksheet");
        }
        if (c.reported.empty()) {
            EXPECT_TRUE(boxTexts().empty()) << boxTexts().front();
        } else {
            char text[2048];
            std::snprintf(text, sizeof text, c.reported.c_str(), folder.c_str());
            ASSERT_EQ(boxTexts().size(), 1u);
            EXPECT_EQ(boxTexts()[0], text);
        }
    }
}

TEST_F(Desk, OpenStartsFromTheActiveDocumentsFileWhenItHasOne) {
    std::snprintf(commandDirectories.open, kSettingDirMax, "%s", dir_.c_str());
    // With the dialog cancelled, both commands below only record their request. They still return
    // 1, which means the command was answered, not that a file was opened.
    g_confirm = false;
    // An untitled drawing has no folder of its own.
    VyrWindow *drawing = openDrawing("", 0, 1, 1);
    ASSERT_NE(drawing, nullptr);
    vyrWinTop(drawing);
    // Activation may need events to be handled, so up to 20 rounds are processed. The assertion
    // after the loop stops the test if the drawing is still not active, as Open takes its starting
    // file from the active document.
    for (int i = 0; i < 20 && vyrWinActive() != drawing; ++i) pfProcessEvents();
    ASSERT_EQ(vyrWinActive(), drawing);
    EXPECT_EQ(desktopCommand(24), 1);
    EXPECT_EQ(g_asked.documentPath, "");
    EXPECT_EQ(g_asked.directory, dir_) << "the folder Open used last";
    // Once it has a file, Open starts in that file's folder.
    DrawingDoc *doc = drawingOf(drawing);
    // Only the name and its flag are set; plans/site.zgf is never created. That is enough because
    // the test looks at the path handed to the dialog and the dialog is cancelled.
    std::snprintf(doc->fileName, sizeof doc->fileName, "%s/plans/site.zgf", dir_.c_str());
    doc->hasFileName = 1;
    EXPECT_EQ(desktopCommand(24), 1);
    EXPECT_EQ(g_asked.documentPath, dir_ + "/plans/site.zgf");
}

TEST_F(Desk, OpenAsksInTheDocumentsDirectoryWithSixFiltersAndFollowsTheDialog) {
    std::snprintf(commandDirectories.open, kSettingDirMax, "%s", dir_.c_str());
    std::filesystem::create_directory(dir_ + "/sub");
    g_answerDirectory = dir_ + "/sub";
    g_answerName = "GONE.XYZ";
    EXPECT_EQ(desktopCommand(24), 1);
    EXPECT_EQ(g_asked.title, vyrGetString(kStrOpenTitle));
    EXPECT_EQ(g_asked.directory, dir_);
    ASSERT_EQ(g_asked.filters.size(), 6u);
    EXPECT_EQ(g_asked.filters[0], vyrGetString(kStrFilterAllDocuments));
    EXPECT_EQ(g_asked.callback, &openDocumentFilter);
    EXPECT_EQ(g_asked.option, -1);
    // The folder chosen in the dialog is remembered even though the file in it could not be
    // opened.
    EXPECT_STREQ(commandDirectories.open, (dir_ + "/sub").c_str());
    ASSERT_EQ(boxTexts().size(), 1u);
    EXPECT_EQ(boxTexts()[0], alertText(dir_ + "/sub/GONE.XYZ"));

    // Cancelled: nothing, and the directory stays.
    g_confirm = false;
    boxTexts().clear();
    EXPECT_EQ(desktopCommand(24), 1);
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_STREQ(commandDirectories.open, (dir_ + "/sub").c_str());
}

TEST_F(Desk, ALongPathFromTheDialogIsOpenedWholeAndNotKeptAsTheDirectory) {
    std::snprintf(commandDirectories.open, kSettingDirMax, "%s", dir_.c_str());
    // This makes the folder 302 characters longer than dir_: two slashes, 200 and 100 letters. It
    // is never created, so the open fails and the alert shows whether the path arrived uncut,
    // while the setting must keep its old folder instead of a shortened one.
    const std::string deep = dir_ + "/" + std::string(200, 'd') + "/" + std::string(100, 'e');
    g_answerDirectory = deep;
    g_answerName = "X.XYZ";
    desktopCommand(24);
    ASSERT_EQ(boxTexts().size(), 1u);
    EXPECT_EQ(boxTexts()[0], alertText(deep + "/X.XYZ"));
    EXPECT_STREQ(commandDirectories.open, dir_.c_str());
}

TEST_F(Desk, ANameTypedWithItsFullPathIsTakenAsItStands) {
    std::snprintf(commandDirectories.open, kSettingDirMax, "%s", dir_.c_str());
    std::snprintf(commandDirectories.worksheetImport, kSettingDirMax, "%s", dir_.c_str());
    const std::string elsewhere = dir_ + "/elsewhere";
    std::filesystem::create_directory(elsewhere);
    // The dialog reports dir_ for every case, so a full path that was wrongly joined to it would
    // contain "//", which the last check looks for. The third case has a relative name and must be
    // joined, giving dir_/sub/GONE.XYZ.
    g_answerDirectory = dir_;
    struct Case {
        int16_t command;
        std::string typed, reported;
    } cases[] = {
        {24, elsewhere + "/GONE.XYZ", elsewhere + "/GONE.XYZ"},
        {25, elsewhere + "/DATA", elsewhere + "/DATA.ZTF"},
        {24, "sub/GONE.XYZ", dir_ + "/sub/GONE.XYZ"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        g_answerName = c.typed;
        boxTexts().clear();
        EXPECT_EQ(desktopCommand(c.command), 1);
        ASSERT_FALSE(boxTexts().empty());
        EXPECT_NE(boxTexts().back().find(c.reported), std::string::npos) << boxTexts().back();
        EXPECT_EQ(boxTexts().back().find("//"), std::string::npos) << boxTexts().back();
    }
}

TEST_F(Desk, ImportGivesABareNameTheWorksheetExtension) {
    testpaths::writeFile(dir_ + "/plain", "1 2\n");
    testpaths::writeFile(dir_ + "/lower.ztf", "x");
    struct Case {
        std::string typed, opened;
    } cases[] = {
        {"DATA", "DATA.ZTF"},
        {"plain", "plain"},
        {"lower", "lower.ztf"},
        {"DATA.CSV", "DATA.CSV"},
    };
    // The function only works out a path and no file is opened. "plain" exists as typed and stays,
    // "lower" finds lower.ztf, "DATA" matches nothing and gets .ZTF, and "DATA.CSV" keeps its own
    // extension although no such file exists.
    for (const auto &c : cases) EXPECT_EQ(importWorksheetPath(dir_ + "/" + c.typed), dir_ + "/" + c.opened) << c.typed;
}

TEST_F(Desk, ImportAsksInTheTablesDirectoryWithTheImportFilters) {
    std::snprintf(commandDirectories.worksheetImport, kSettingDirMax, "%s", dir_.c_str());
    g_answerDirectory = dir_;
    g_answerName = "DATA";
    EXPECT_EQ(desktopCommand(25), 1);
    EXPECT_EQ(g_asked.directory, dir_);
    // Only the first three filters and a minimum count are fixed, so more import formats can
    // follow them without changing this test.
    ASSERT_GE(g_asked.filters.size(), 4u);
    EXPECT_EQ(g_asked.filters[0], vyrGetString(kStrFilterImportable));
    EXPECT_EQ(g_asked.filters[1], vyrGetString(kStrFilterAllFiles));
    EXPECT_EQ(g_asked.filters[2], vyrGetString(kStrFilterWorksheets));
    EXPECT_EQ(g_asked.callback, &importWorksheetFilter);
    // The worksheet opener reports the missing DATA.ZTF.
    ASSERT_FALSE(boxTexts().empty());
    EXPECT_NE(boxTexts().back().find(dir_ + "/DATA.ZTF"), std::string::npos) << boxTexts().back();
}

TEST_F(Desk, RunCommandFileGivesTheMacroTheWindowAndCancelRunsNothing) {
    testpaths::writeFile(dir_ + "/who.zcd", "/* */\nparse arg w\nreturn 'window' w\n");
    std::snprintf(commandDirectories.runCommandFile, kSettingDirMax, "%s", dir_.c_str());
    g_answerDirectory = dir_;
    g_answerName = "who.zcd";
    VyrWindow *w = vyrWinCreate(vyrWinDesk(), 0, 1, 2, "sheet", nullptr);
    ASSERT_NE(w, nullptr);
    desktopRunCommandFile(w);
    EXPECT_EQ(g_asked.title, vyrGetString(kStrRunCommandFileTitle));
    ASSERT_EQ(g_asked.filters.size(), 1u);
    EXPECT_EQ(g_asked.filters[0], vyrGetString(kStrFilterCommandFiles));
    EXPECT_EQ(g_asked.callback, &commandFileFilter);
    ASSERT_FALSE(boxTexts().empty());
    // REXX joins the literal and the variable with one blank, so for window number 3 the macro
    // returns "window 3". The box therefore proves both that the macro ran and which window it was
    // given.
    EXPECT_EQ(boxTexts().back(), "window " + std::to_string(vyrRexxWindowNumber(w)));

    boxTexts().clear();
    g_confirm = false;
    EXPECT_EQ(desktopRunCommandFile(w), 0);
    EXPECT_TRUE(boxTexts().empty());
    vyrWinDelete(w);
}

TEST_F(Desk, ImportReportsALackOfMemoryForItsFilterList) {
    // The failure hits the next allocation, so nothing that allocates may come between this call
    // and the command. The command has to give up before the dialog is shown, hence zero calls and
    // a single box.
    vyrMemFailNext();
    EXPECT_EQ(desktopCommand(25), 1);
    EXPECT_EQ(g_asked.calls, 0);
    ASSERT_EQ(boxTexts().size(), 1u);
    EXPECT_NE(boxTexts()[0].find("not enough memory"), std::string::npos);
}

// Answers the new-document form with the button given.
void answerNewDocument(void *button) {
    VyrForm *form = vyrFormStackAt(0);
    if (!form || std::strcmp(form->blockName, "RSCNEW") != 0) return;
    // The button id travels inside the pointer argument itself, so nothing has to be allocated or
    // kept alive until the posted call runs.
    pfTestPostClick(form->clientWindow, static_cast<int16_t>(reinterpret_cast<intptr_t>(button)));
}

TEST_F(Desk, NewOpensAnEmptyDrawingOrWorksheetAsChosenAndNothingWhenCancelled) {
    constexpr int16_t kDrawingClass = 7;
    struct Case {
        const char *what;
        intptr_t button;
        int drawings, worksheets;
    } cases[] = {
        {"drawing", 2, 1, 0},
        {"worksheet", 3, 0, 1},
        {"cancel", 4, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        boxTexts().clear();
        const int16_t drawings = vyrWinCount(1, kDrawingClass, 0), sheets = vyrWinCount(1, kTableWindowClass, 0);
        // Queued before the command for the same reason as in the import test: desktopCommand(23)
        // waits in the form until a button is pressed.
        pfTestPostCall(answerNewDocument, reinterpret_cast<void *>(c.button));
        EXPECT_EQ(desktopCommand(23), 1);
        EXPECT_EQ(vyrFormStackCount(), 0) << "the form was answered";
        EXPECT_EQ(vyrWinCount(1, kDrawingClass, 0) - drawings, c.drawings);
        EXPECT_EQ(vyrWinCount(1, kTableWindowClass, 0) - sheets, c.worksheets);
        EXPECT_TRUE(boxTexts().empty()) << boxTexts().front();
        EXPECT_EQ(g_asked.calls, 0) << "no file is asked for";
    }
}

// Answers the new-document form with Enter: the button it proposes.
void enterInNewDocument(void *) {
    VyrForm *form = vyrFormStackAt(0);
    if (!form || std::strcmp(form->blockName, "RSCNEW") != 0) return;
    // Enter presses whichever button the form proposes, so the kind of window that opens
    // afterwards reveals the proposal.
    pfTestPostKey(form->clientWindow, PfKey::Enter);
}

TEST_F(Desk, NewProposesADrawingFromADrawingWindowAndAWorksheetElsewhere) {
    constexpr int16_t kDrawingClass = 7;
    auto enterOnNew = [&](int *drawings, int *worksheets) {
        // Counts are taken before the command, so the worksheet or drawing the test opened itself
        // is not mistaken for a new one.
        const int16_t d0 = vyrWinCount(1, kDrawingClass, 0), w0 = vyrWinCount(1, kTableWindowClass, 0);
        pfTestPostCall(enterInNewDocument, nullptr);
        EXPECT_EQ(desktopCommand(23), 1);
        EXPECT_EQ(vyrFormStackCount(), 0) << "the form was answered";
        *drawings = vyrWinCount(1, kDrawingClass, 0) - d0;
        *worksheets = vyrWinCount(1, kTableWindowClass, 0) - w0;
    };
    int drawings = 0, worksheets = 0;
    VyrWindow *sheet = openTableDocument("", 1);
    ASSERT_NE(sheet, nullptr);
    vyrWinTop(sheet);
    for (int i = 0; i < 20 && vyrWinActive() != sheet; ++i) pfProcessEvents();
    enterOnNew(&drawings, &worksheets);
    EXPECT_EQ(drawings, 0);
    EXPECT_EQ(worksheets, 1) << "from a worksheet: a worksheet";
    VyrWindow *drawing = openDrawing("", 0, 1, 1);
    ASSERT_NE(drawing, nullptr);
    vyrWinTop(drawing);
    for (int i = 0; i < 20 && vyrWinActive() != drawing; ++i) pfProcessEvents();
    ASSERT_EQ(vyrWinActive(), drawing);
    enterOnNew(&drawings, &worksheets);
    EXPECT_EQ(drawings, 1) << "from a drawing: a drawing";
    EXPECT_EQ(worksheets, 0);
}

// Only the close query is refused; other events get the same answer of 1 as from the willing
// handler.
int32_t refusingToClose(VyrWindow *, int32_t event, intptr_t, intptr_t) { return event == evQueryClose ? 0 : 1; }
int32_t willingToClose(VyrWindow *, int32_t, intptr_t, intptr_t) { return 1; }

TEST_F(Desk, ExitClosesTheDocumentsButOneRefusalKeepsThatWindow) {
    // A desk is created only when none exists, and the pointer stays null otherwise, so the
    // cleanup at the end deletes only a desk this test made.
    VyrWindow *desk = vyrWinDesk() ? nullptr : vyrWinCreate(nullptr, 0, 0, 0, "", willingToClose);
    ASSERT_NE(vyrWinDesk(), nullptr);
    VyrWindow *willing = vyrWinCreate(vyrWinDesk(), 0x1f, 1, 2, "willing", willingToClose);
    VyrWindow *refusing = vyrWinCreate(vyrWinDesk(), 0x1f, 1, 2, "refusing", refusingToClose);
    ASSERT_NE(willing, nullptr);
    ASSERT_NE(refusing, nullptr);
    vyrWinOpen(willing, nullptr);
    vyrWinOpen(refusing, nullptr);
    // The willing one is asked first.
    VyrArray *list = vyrWindowList();
    for (int32_t i = 0; i < list->count; ++i)
        if (vyrArrayPtr(list, i) == refusing) {
            // The refusing window goes to the end of the list, so the willing one has had its turn
            // before the refusal comes. The loop ends at once because the move shifts the entries
            // behind i.
            vyrArrayMove(list, i, list->count - 1);
            break;
        }
    EXPECT_EQ(desktopCommand(41), 1);
    pfProcessEvents();
    bool refusingKept = false, willingKept = false;
    for (int16_t i = 0; VyrWindow *w = vyrWinGet(i); ++i) {
        // Only pointer values are compared, so a willing window that has already been destroyed is
        // never accessed.
        refusingKept = refusingKept || w == refusing;
        willingKept = willingKept || w == willing;
    }
    EXPECT_FALSE(willingKept);
    EXPECT_TRUE(refusingKept);
    EXPECT_TRUE(pfWindowVisible(refusing->frameWindow));
    if (willingKept) vyrWinDelete(willing);
    // The handler is replaced before the delete so that no refusal can stand in the way of the
    // cleanup. The desk goes last, after the windows created on it.
    vyrWinSetHandler(refusing, willingToClose);
    vyrWinDelete(refusing);
    if (desk) vyrWinDelete(desk);
}

}  // namespace
