// The column-type dialog driven as a user would, the definitions it keeps in
// the user's ZCOLTYPE.TXT, and the command that assigns and redraws the marks.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/worksheet/coltype.h"
#include "layer/core/vyraccess.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrrsrc.h"
#include "platform/pf_form.h"
#include "tests/app/worksheet/test_tablewin_fixture.h"

namespace {

// These object numbers serve both the form calls (vyrObjGetText) and the platform calls
// (pfCtlEnabled, pfTestPostClick), so they must agree with the numbering of tree 3 in RSCTABLE,
// the form dialogShown looks for.
constexpr int16_t kList = 2, kDefinition = 3, kForward = 4, kSelectedOnly = 5, kOk = 6, kCancel = 7, kAdd = 8,
                  kDelete = 9;
// The tests rely on the order and number of these entries: pickFirst means X,Y, pickSecond means
// X/Y,DEV, and an untouched list counts 3. The CR LF ends matter too, because the saved file is
// compared byte for byte.
constexpr const char *kShipped = "X,Y\r\nX/Y,DEV\r\nX,Y,Z\r\n";

VyrForm *top() { return vyrFormStackAt(0); }
// The null check comes first because there is no top form before the dialog opens or after it
// closes. Block name and tree index are both needed, since one resource block can hold several
// forms.
bool dialogShown() { return top() && std::strcmp(top()->blockName, "RSCTABLE") == 0 && top()->treeIndex == 3; }
PfWindow *client() { return top()->clientWindow; }

// A user's steps, each run from the loop once the steps before it were
// delivered; a step finding no column-type dialog is recorded and skipped.
struct Steps {
    std::vector<void (*)()> steps;
    size_t next = 0;
    int missed = 0;
};
Steps g_steps;
// Runs one step per call and posts itself again after the step, so that a click or key the step
// posted is queued ahead of the next step. A step that misses the dialog is not followed by
// another post, which ends the script there and leaves missed at 1.
void runStep(void *) {
    // This test must stand before the dialog check: after a closing step such as clickOk one more
    // call still arrives, and it must not count as a miss.
    if (g_steps.next >= g_steps.steps.size()) return;
    auto step = g_steps.steps[g_steps.next++];
    if (!dialogShown()) {
        ++g_steps.missed;
        return;
    }
    step();
    pfTestPostCall(runStep, nullptr);
}
// Replaces the whole state, so a script starts with no misses and none of the steps of an earlier
// one. Call it just before the dialog is opened: the posted call waits until the dialog's own loop
// delivers it.
void script(std::vector<void (*)()> steps) {
    g_steps = Steps{std::move(steps), 0, 0};
    pfTestPostCall(runStep, nullptr);
}

// What the steps saw of the dialog.
struct Seen {
    std::string definition;
    // The value -1 means not read, which keeps a field that look did not fill apart from a real 0
    // or 1.
    int addEnabled = -1, deleteEnabled = -1, entries = -1;
    int focused = -1, selectionStart = -1, selectionEnd = -1;
};
std::vector<Seen> g_seen;
// Takes the definition through the form layer and the rest from the platform controls, then
// appends one record. Tests that look several times therefore find the records in g_seen in script
// order.
void look() {
    Seen s;
    char text[200] = "";
    vyrObjGetText(top(), kDefinition, text, sizeof text);
    s.definition = text;
    s.addEnabled = pfCtlEnabled(client(), kAdd) ? 1 : 0;
    s.deleteEnabled = pfCtlEnabled(client(), kDelete) ? 1 : 0;
    s.entries = pfListCount(client(), kList);
    s.focused = pfCtlFocused(client());
    pfCtlSelection(client(), kDefinition, &s.selectionStart, &s.selectionEnd);
    g_seen.push_back(s);
}
// Steps are plain function pointers and cannot capture anything, so the text to type travels
// through this variable. It is read when the step runs, not when the script is set up.
std::string g_typed;
void typeDefinition() { pfCtlSetText(client(), kDefinition, g_typed.c_str()); }
// List positions count from 0, so 1 is X/Y,DEV in the shipped list.
void pickSecond() { pfListSelect(client(), kList, 1, true); }
void pickFirst() { pfListSelect(client(), kList, 0, true); }
// The mouse on the list's first entry, as a user clicks it.
void clickFirstEntry() { pfTestPostClick(client(), kList, 8, 6); }
void clickOk() { pfTestPostClick(client(), kOk); }
void pressEnter() { pfTestPostKey(client(), PfKey::Enter); }
void clickCancel() { pfTestPostClick(client(), kCancel); }
void clickAdd() { pfTestPostClick(client(), kAdd); }
void clickDelete() { pfTestPostClick(client(), kDelete); }
void clickForward() { pfTestPostClick(client(), kForward); }
void clickSelectedOnly() { pfTestPostClick(client(), kSelectedOnly); }

class ColumnTypeDialog : public wintest::TableWindow {
protected:
    // The list kept in memory outlives a dialog, so it is forgotten here before the shipped file
    // is written; otherwise a test would see the entries of the one before it. The modified mark
    // is cleared last, after the resize.
    void SetUp() override {
        TableWindow::SetUp();
        columnTypeSettings = ColumnTypeSettings{};
        forgetColumnTypeList();
        userFile_ = columnTypeFileToWrite();
        testpaths::writeFile(userFile_, kShipped);
        g_seen.clear();
        g_typed.clear();
        ASSERT_EQ(resizeTable(doc_, 4, 7), 1);  // data columns 1 to 6
        doc_->modified = 0;
    }
    void TearDown() override {
        forgetColumnTypeList();
        // The error_code form does not throw, and a file already gone, as after the last test
        // here, is no error.
        std::error_code ec;
        std::filesystem::remove(userFile_, ec);
        columnTypeSettings = ColumnTypeSettings{};
        TableWindow::TearDown();
    }
    // Role and data-set number of the data columns, "role.set" each.
    std::vector<std::string> roles() const {
        // Column 0 holds the line titles and is left out, so entry 0 belongs to column 1. A column
        // with role 2 in data set 1 reads "2.1".
        std::vector<std::string> v;
        for (int32_t c = 1; c < doc_->columnCount; ++c)
            v.push_back(std::to_string(columnRole(doc_->columns[c])) + "." + std::to_string(doc_->columns[c].dataSet));
        return v;
    }
    // The column headers above the title line, as they are on the screen.
    std::vector<uint32_t> headers() const {
        // Cell 0,0 is the corner of the title line, so the rows above its top edge are the header
        // area. Two results can be compared directly as long as the window keeps its size.
        std::vector<uint32_t> v;
        const int bottom = cellRect(window_, 0, 0).y;
        const int width = pfClientWidth(window_->clientWindow);
        for (int y = 0; y < bottom; ++y)
            for (int x = 0; x < width; ++x) v.push_back(pixel(x, y));
        return v;
    }
    std::string userFile_;
};

// X/Y,DEV assigns X once and repeats the part after the slash: 2.1, then 1.1 4.1, then 1.2 4.2.
// Column 6 is left at 0.0 because a lone Y would have no DEV beside it. Without a slash the whole
// definition repeats, as in 2.1 5.1 7.1, 2.2 5.2 7.2.
TEST_F(ColumnTypeDialog, ADefinitionAssignsItsRolesAndTheMarksAreRedrawn) {
    struct Case {
        const char *what, *typed;  // typed: null picks the list's second entry, X/Y,DEV
        // The options are reset before each case, so one click on a box turns it to the opposite
        // of its default. Going backwards over columns 4 to 6, X,Y,Y gives column 6 X, column 5
        // the first Y and column 4 the second.
        std::vector<void (*)()> toggles;
        bool range;  // columns 4 to 6 selected
        std::vector<std::string> want;
    } cases[] = {
        {"picked from the list", nullptr, {}, false, {"2.1", "1.1", "4.1", "1.2", "4.2", "0.0"}},
        {"backwards over the range", "X,Y,Y", {clickForward}, true, {"0.0", "0.0", "0.0", "1.2", "1.1", "2.1"}},
        {"the range ignored", "x , dev+ , r y", {clickSelectedOnly}, true,
         {"2.1", "5.1", "7.1", "2.2", "5.2", "7.2"}},
        {"empty: every type cleared", "", {}, false, {"0.0", "0.0", "0.0", "0.0", "0.0", "0.0"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        columnTypeSettings = ColumnTypeSettings{};
        // Each case starts with its data columns already marked, so that even the empty definition
        // has something visible to clear. It also shows that columns 1 to 3, outside the range of
        // the second case, are cleared as well.
        for (int32_t col = 1; col < doc_->columnCount; ++col) setColumnType(window_, col, 3, 0);
        if (c.range) range(1, 4, 2, 6);
        else caretAt(1, 1);
        settle();
        repaint();
        const std::vector<uint32_t> before = headers();
        std::vector<void (*)()> steps;
        if (c.typed) {
            g_typed = c.typed;
            steps.push_back(typeDefinition);
        } else {
            steps.push_back(pickSecond);
        }
        steps.insert(steps.end(), c.toggles.begin(), c.toggles.end());
        steps.push_back(clickOk);
        script(steps);
        columnTypesCmd(window_);
        EXPECT_EQ(g_steps.missed, 0);
        EXPECT_EQ(roles(), c.want);
        EXPECT_EQ(doc_->modified, 1);
        // What the command redrew shows the same as a full repaint.
        settle();
        // The picture must be taken before the repaint below; afterwards a mark the command failed
        // to redraw would already be corrected.
        const std::vector<uint32_t> redrawn = headers();
        repaint();
        EXPECT_TRUE(redrawn != before) << "the marks did not change";
        EXPECT_TRUE(redrawn == headers()) << "marks left stale";
        doc_->modified = 0;
    }
    EXPECT_TRUE(wintest::boxes().empty());
    // Nothing was added or deleted: the file stays as it was.
    EXPECT_EQ(testpaths::readFile(userFile_), kShipped);
}

TEST_F(ColumnTypeDialog, ChoosingAnEntryFillsTheDefinitionAndEnablesDelete) {
    // The first look sees the dialog with the empty text passed in, where neither button has
    // anything to act on. The second sees the copied entry, and the cancel makes the dialog return
    // 0.
    script({look, pickSecond, look, clickCancel});
    char definition[kColumnTypeTextMax + 1] = "";
    EXPECT_EQ(columnTypeDialog(definition, &columnTypeSettings.forward, &columnTypeSettings.selectedOnly), 0);
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[0].definition, "");
    EXPECT_EQ(g_seen[0].addEnabled, 0);
    EXPECT_EQ(g_seen[0].deleteEnabled, 0);
    EXPECT_EQ(g_seen[0].entries, 3);
    EXPECT_EQ(g_seen[1].definition, "X/Y,DEV");
    EXPECT_EQ(g_seen[1].deleteEnabled, 1);
}

// Copying the selection from before the click would show an empty text the first time and X/Y,DEV
// the second. Both looks must show X,Y.
TEST_F(ColumnTypeDialog, AnEntryClickedWithTheMouseIsTheOneCopied) {
    // Clicked first with nothing chosen, then after another entry was chosen.
    script({clickFirstEntry, look, pickSecond, clickFirstEntry, look, clickCancel});
    char definition[kColumnTypeTextMax + 1] = "";
    EXPECT_EQ(columnTypeDialog(definition, &columnTypeSettings.forward, &columnTypeSettings.selectedOnly), 0);
    ASSERT_EQ(g_seen.size(), 2u);
    for (const Seen &s : g_seen) {
        EXPECT_EQ(s.definition, "X,Y");
        EXPECT_EQ(s.deleteEnabled, 1);
    }
}

void typeBad() {
    g_typed = "X,Q";
    typeDefinition();
}
void typeGood() {
    g_typed = "Y";
    typeDefinition();
}

// The refusal is a message box inside the running dialog, so the steps after clickOk still find it
// open. Cancelling then has to leave both the roles and the modified mark alone.
TEST_F(ColumnTypeDialog, AnInvalidDefinitionIsRefusedAndTheDialogStaysOpen) {
    setColumnType(window_, 2, 1, 0);
    doc_->modified = 0;
    const std::vector<std::string> kept = roles();
    // OK on a bad definition, then Cancel: nothing changes.
    script({typeBad, clickOk, look, clickCancel});
    columnTypesCmd(window_);
    EXPECT_EQ(g_steps.missed, 0) << "the dialog closed on a bad definition";
    ASSERT_EQ(wintest::boxes().size(), 1u);
    EXPECT_TRUE(shown("not a column-type definition")) << wintest::boxes()[0];
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].definition, "X,Q");
    EXPECT_EQ(roles(), kept);
    EXPECT_EQ(doc_->modified, 0);

    // Mended after the refusal: the dialog goes on to assign it.
    wintest::boxes().clear();
    script({typeBad, clickOk, typeGood, clickOk});
    columnTypesCmd(window_);
    EXPECT_EQ(wintest::boxes().size(), 1u);
    // A lone Y repeats on each column, and each repetition opens a new data set, hence 1.1 to 1.6.
    EXPECT_EQ(roles(), (std::vector<std::string>{"1.1", "1.2", "1.3", "1.4", "1.5", "1.6"}));
}

void typeNew() {
    g_typed = "X,Z";
    typeDefinition();
}

TEST_F(ColumnTypeDialog, AfterARefusalAndAfterAddTheDefinitionIsFocusedAndWhollySelected) {
    // Enter in the field and OK with the mouse refuse the bad text; Add keeps the good one.
    script({typeBad, pressEnter, look, clickOk, look, typeNew, clickAdd, look, clickCancel});
    char definition[kColumnTypeTextMax + 1] = "";
    EXPECT_EQ(columnTypeDialog(definition, &columnTypeSettings.forward, &columnTypeSettings.selectedOnly), 0);
    EXPECT_EQ(g_steps.missed, 0);
    // One refusal comes from Enter and one from the OK click; adding X,Z raises no message.
    EXPECT_EQ(wintest::boxes().size(), 2u);
    ASSERT_EQ(g_seen.size(), 3u);
    const char *texts[] = {"X,Q", "X,Q", "X,Z"};
    for (size_t i = 0; i < g_seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(g_seen[i].definition, texts[i]);
        EXPECT_EQ(g_seen[i].focused, kDefinition);
        EXPECT_EQ(g_seen[i].selectionStart, 0);
        // The three texts are each three characters long, so a selection from 0 to 3 covers the
        // whole field.
        EXPECT_EQ(g_seen[i].selectionEnd, 3);
    }
}

// Add changes the list at once, from 3 to 5 entries here, while the file is written when the
// dialog is confirmed. Both copies of X,Z are kept, as duplicates are not filtered out.
TEST_F(ColumnTypeDialog, AnAddedDefinitionIsSavedInTheUsersFile) {
    // Added twice: the button appends what is already there.
    script({typeNew, look, clickAdd, clickAdd, look, clickOk});
    char definition[kColumnTypeTextMax + 1] = "";
    int16_t forward = 1, selectedOnly = 1;
    ASSERT_EQ(columnTypeDialog(definition, &forward, &selectedOnly), 1);
    EXPECT_STREQ(definition, "X,Z");
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[0].addEnabled, 1);
    EXPECT_EQ(g_seen[1].entries, 5);
    EXPECT_EQ(testpaths::readFile(userFile_), std::string(kShipped) + "X,Z\r\nX,Z\r\n");
    EXPECT_EQ(userFile_, pfUserConfigDir() + "/ZCOLTYPE.TXT");

    // The list is kept: the next dialog shows it without reading the file.
    testpaths::writeFile(userFile_, "");
    script({look, clickCancel});
    EXPECT_EQ(columnTypeDialog(definition, &forward, &selectedOnly), 0);
    EXPECT_EQ(g_seen.back().entries, 5);
}

TEST_F(ColumnTypeDialog, DeleteAsksFirstAndTheConfirmedListIsWritten) {
    struct Case {
        int answer;  // 1 deletes
        std::string file;
    } cases[] = {
        {0, kShipped},
        {1, "X/Y,DEV\r\nX,Y,Z\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        // The kept list would otherwise carry a deletion into the next case, and the rewritten
        // file would not be read.
        forgetColumnTypeList();
        testpaths::writeFile(userFile_, kShipped);
        // The answer has to be queued before the dialog runs, since the question comes up while
        // clickDelete is being handled.
        wintest::answers().push_back(c.answer);
        script({pickFirst, clickDelete, look, clickOk});
        char definition[kColumnTypeTextMax + 1] = "";
        int16_t forward = 1, selectedOnly = 1;
        ASSERT_EQ(columnTypeDialog(definition, &forward, &selectedOnly), 1);
        EXPECT_EQ(wintest::boxes().size(), 1u);
        wintest::boxes().clear();
        EXPECT_EQ(testpaths::readFile(userFile_), c.file);
        EXPECT_EQ(g_seen.back().entries, c.answer ? 2 : 3);
        EXPECT_EQ(g_seen.back().deleteEnabled, 1) << "entries remain";
    }
}

// Cancelling withholds the write but does not undo the change in the kept list. The second dialog
// merely picks X,Y and confirms, yet its OK writes the X,Z added earlier.
TEST_F(ColumnTypeDialog, ChangesOfACancelledDialogAreWrittenByTheNextConfirmedOne) {
    script({typeNew, clickAdd, clickCancel});
    char definition[kColumnTypeTextMax + 1] = "";
    int16_t forward = 1, selectedOnly = 1;
    EXPECT_EQ(columnTypeDialog(definition, &forward, &selectedOnly), 0);
    EXPECT_EQ(testpaths::readFile(userFile_), kShipped);
    script({pickFirst, clickOk});
    EXPECT_EQ(columnTypeDialog(definition, &forward, &selectedOnly), 1);
    EXPECT_STREQ(definition, "X,Y");
    EXPECT_EQ(testpaths::readFile(userFile_), std::string(kShipped) + "X,Z\r\n");
}

// SetUp has written the user's file, so that one is found first. Once it is removed, reading falls
// back to the file of the same name in the program's folder.
TEST_F(ColumnTypeDialog, WithoutAFileOfTheirOwnUsersGetTheOneBesideTheProgram) {
    EXPECT_EQ(columnTypeFileToRead(), userFile_);
    std::filesystem::remove(userFile_);
    EXPECT_EQ(columnTypeFileToRead(), pfProgramDir() + "/ZCOLTYPE.TXT");
}

}  // namespace
