// Cut, copy and paste of worksheet cells: between worksheets, to and from
// other programs through the system clipboard, and the question at the end.
#include <cstring>
#include <string>
#include <vector>

#include "app/worksheet/export.h"
#include "app/worksheet/tableclip.h"
#include "layer/core/vyrclip.h"
#include "layer/core/vyrfile.h"
#include "layer/core/vyrmem.h"
#include "platform/pf_clip.h"
#include "tests/app/worksheet/test_tablewin_fixture.h"

namespace {

using wintest::answers;
using wintest::boxes;

constexpr int16_t kCut = 43, kCopy = 44, kPaste = 45;
// Looked for with shown(), both where the question must come up and where it must not.
constexpr const char *kKeepQuestion = "large range of worksheet cells";

// The byte of the program's character set that shows a Unicode character.
char layerByte(uint16_t code) {
    // The search starts at 128, so a code below that is not found even though its character exists
    // in the lower half; use it for accented letters and the like. A character the table lacks
    // gives '?', which a caller has to rule out before using the result in a text.
    const uint16_t *table = vyrCharsetUnicodeTable();
    for (int b = 128; b < 256; ++b)
        if (table[b] == code) return static_cast<char>(b);
    return '?';
}

std::string clipData(const std::string &mime) {
    std::string bytes;
    return pfClipData(mime, &bytes) ? bytes : std::string("<none>");
}

// Does nothing when called. It serves as a callback different from the worksheet's, to take the
// clipboard within the same program.
void otherOwner(int16_t, const char *) {}

class TableClip : public wintest::TableWindow {
protected:
    void SetUp() override {
        // The window comes first and the clipboard table second; TearDown goes the other way
        // round.
        TableWindow::SetUp();
        ASSERT_EQ(initTableClipboard(), 1);
    }
    void TearDown() override {
        termTableClipboard();
        TableWindow::TearDown();
    }

    // EXPECT_NE is used because the ASSERT macros return without a value and cannot stand in a
    // function that returns one. The window may therefore be null, and each caller asserts it
    // before use.
    VyrWindow *secondWorksheet() {
        VyrWindow *w = newTableDocument(0x20, 2, 2);
        EXPECT_NE(w, nullptr);
        if (w) vyrWinOpen(w, nullptr);
        settle();
        return w;
    }
    static std::string at(VyrWindow *w, int32_t line, int32_t column) { return getCell(w, line, column); }
    static void caretIn(VyrWindow *w, int32_t line, int32_t column) {
        // A caret is a selection whose two ends are the same cell.
        setTableSelection(w, line, column, line, column, -2, 1, 1, 1);
    }
    // A 2 x 2 block at (1, 1): a text with a blank, a number with a decimal
    // comma, an empty cell and a plain number.
    void putBlock() {
        put(1, 1, "x y");
        put(1, 2, "1,5");
        put(2, 2, "7");
        // Filling the cells counts as a change, so the mark is cleared here; whatever a test finds
        // in it later comes from the command under test.
        doc_->modified = 0;
    }
    // Read from the clipboard's own worksheet, not from the system clipboard, so this tells what
    // is held inside the program even when nothing is offered outside.
    int32_t clipLines() const { return tableDocOf(clipboardTableWindow())->lineCount; }
    int32_t clipColumns() const { return tableDocOf(clipboardTableWindow())->columnCount; }
};

TEST_F(TableClip, CopyAndPasteIntoAnotherWorksheetKeepsItsRolesAndFormulas) {
    putBlock();
    setColumnRoleFields(doc_, 1, 1, kColumnY, 0);
    setLineFlag(doc_, 2, 0);
    range(1, 1, 2, 2);
    tableCommand(window_, kCopy);
    EXPECT_EQ(doc_->modified, 0) << "a copy leaves the source as it was";
    EXPECT_EQ(cell(1, 1), "x y");
    EXPECT_EQ(internalClipboardFlag(), 1);
    EXPECT_EQ(clipLines(), 2);
    EXPECT_EQ(clipColumns(), 2);

    VyrWindow *target = secondWorksheet();
    ASSERT_NE(target, nullptr);
    TableDoc *t = tableDocOf(target);
    ASSERT_EQ(resizeTable(t, 7, 5), 1);
    setColumnRoleFields(t, 2, 1, kColumnX, 1);
    std::snprintf(t->columns[3].formula, kFormulaSize, "%s", "c2*2");
    ASSERT_EQ(setCell(target, 4, 2, "old", 0), 1);
    ASSERT_EQ(setCell(target, 5, 2, "below", 0), 1);
    t->modified = 0;
    caretIn(target, 3, 2);
    EXPECT_EQ(tableMenuState(target, kPaste), 1);
    tableCommand(target, kPaste);

    EXPECT_EQ(at(target, 3, 2), "x y");
    EXPECT_EQ(at(target, 3, 3), "1,5");
    EXPECT_EQ(at(target, 4, 2), "") << "an empty copied cell empties its target";
    EXPECT_EQ(at(target, 4, 3), "7");
    EXPECT_EQ(at(target, 5, 2), "below");
    EXPECT_EQ(t->columns[2].type, kColumnX);
    EXPECT_EQ(t->columns[2].side & 1, 1);
    EXPECT_STREQ(t->columns[3].formula, "c2*2");
    EXPECT_EQ(t->columns[3].type, kColumnNone) << "roles are not copied";
    EXPECT_EQ(getLineFlag(t, 4), 1) << "line flags are not copied";
    EXPECT_EQ(t->modified, 1);
    EXPECT_EQ(doc_->modified, 0);
}

TEST_F(TableClip, CutEmptiesTheRangeAndPastesWithinTheWorksheetGrowingIt) {
    put(1, 1, "a");
    put(1, 2, "b");
    put(2, 1, "keep");
    doc_->modified = 0;
    range(1, 1, 1, 2);
    tableCommand(window_, kCut);
    EXPECT_EQ(cell(1, 1), "");
    EXPECT_EQ(cell(1, 2), "");
    EXPECT_EQ(cell(2, 1), "keep");
    EXPECT_EQ(doc_->modified, 1);

    // The two copied cells go to (4, 3) and (4, 4). Indices start at 0, so the worksheet must have
    // at least five lines and five columns afterwards.
    caretAt(4, 3);
    tableCommand(window_, kPaste);
    EXPECT_EQ(cell(4, 3), "a");
    EXPECT_EQ(cell(4, 4), "b");
    EXPECT_GE(doc_->lineCount, 5);
    EXPECT_GE(doc_->columnCount, 5);
    // The clipboard stays: a second paste gives the same cells again.
    caretAt(1, 1);
    tableCommand(window_, kPaste);
    EXPECT_EQ(cell(1, 1), "a");
    EXPECT_EQ(cell(1, 2), "b");
}

TEST_F(TableClip, OtherProgramsReadTheCopyAsCsvAndAsPlainText) {
    putBlock();
    // Which byte stands for this letter depends on the program's character table, so it is looked
    // up; the test makes no sense with the '?' of a failed search.
    const char ae = layerByte(0xE4);
    ASSERT_NE(ae, '?');
    const char word[] = {'m', ae, 'r', 0};
    put(3, 1, word);
    range(1, 1, 3, 2);
    tableCommand(window_, kCopy);

    // What other programs read is separated by commas or by tabs and ends its lines with LF.
    EXPECT_EQ(clipData("text/csv"), "\"x y\",1.5\n\"\",7\n\"m\xC3\xA4r\",\"\"\n");
    EXPECT_EQ(clipData("text/plain"), "\"x y\"\t1.5\n\"\"\t7\n\"m\xC3\xA4r\"\t\"\"\n");
    // The private format is CSV in the system encoding with CR LF, ending in a zero.
    EXPECT_EQ(clipData("application/x-zelk-CKZ"), std::string("\"x y\",1.5\r\n\"\",7\r\n\"m\xC3\xA4r\",\"\"\r\n") + std::string(1, '\0'));
    EXPECT_EQ(vyrFileExists(vyrClipTransferFile()), 0) << "the rendered file is not left behind";
    EXPECT_EQ(doc_->modified, 0);
}

TEST_F(TableClip, RenderThatCannotWriteItsFilePutsNothing) {
    putBlock();
    range(1, 1, 2, 2);
    tableCommand(window_, kCopy);
    exportFailWriteAfter(0);
    EXPECT_EQ(clipData("text/csv"), "");
    // The next request renders afresh, in full.
    EXPECT_EQ(clipData("text/csv"), "\"x y\",1.5\n\"\",7\n");
}

struct ForeignCase {
    const char *what;
    const char *mime;
    std::string bytes;
    std::vector<std::string> line2, line3;  // cells from column 2 on
};

TEST_F(TableClip, TextFromAnotherProgramIsImportedAtTheCaret) {
    const std::string ae(1, layerByte(0xE4));
    // In the first case blanks and a tab separate, so "2,5" stays one cell. In the CSV case the
    // blank in "a b" and the quoted comma in "d,e" stay inside their cells. In the last one two
    // UTF-8 bytes become one byte of the program's set.
    const std::vector<ForeignCase> cases = {
        {"plain text, automatic separators", "text/plain", "1.5   2,5\t-3\r\nx\r\n", {"1.5", "2,5", "-3"}, {"x", "", ""}},
        {"CSV splits at commas only", "text/csv", "a b,c\n1,\"d,e\"\n", {"a b", "c", ""}, {"1", "d,e", ""}},
        {"Unicode text in the program's characters", "text/plain", "\xC3\xA4 z\n", {ae, "z", ""}, {"", "", ""}},
    };
    for (const ForeignCase &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(resizeTable(doc_, 2, 2), 1);
        ASSERT_EQ(resizeTable(doc_, 6, 6), 1);
        put(1, 1, "ours");
        range(1, 1, 1, 1);
        tableCommand(window_, kCopy);
        // The program must own the clipboard first, or the flag going to 0 below would prove
        // nothing.
        ASSERT_EQ(internalClipboardFlag(), 1);
        pfClipSetForeign(c.mime, c.bytes);
        // The change of owner arrives as an event, so it has to be processed before the flag is
        // read.
        pfProcessEvents();
        EXPECT_EQ(internalClipboardFlag(), 0) << "another program took the clipboard";
        EXPECT_EQ(tableMenuState(window_, kPaste), 1);
        caretAt(2, 2);
        tableCommand(window_, kPaste);
        for (int32_t j = 0; j < 3; ++j) {
            EXPECT_EQ(cell(2, 2 + j), c.line2[j]) << "column " << 2 + j;
            EXPECT_EQ(cell(3, 2 + j), c.line3[j]) << "column " << 2 + j;
        }
        EXPECT_EQ(cell(1, 1), "ours");
        EXPECT_EQ(vyrFileExists(vyrClipTransferFile()), 0);
    }
}

TEST_F(TableClip, PlainTextOfACopyPastesBackIntoTheSameCells) {
    putBlock();
    put(2, 3, "last");
    range(1, 1, 2, 3);
    tableCommand(window_, kCopy);
    const std::string text = clipData("text/plain");
    // The same text arriving from another run of the program.
    pfClipSetForeign("text/plain", text);
    pfProcessEvents();
    VyrWindow *target = secondWorksheet();
    ASSERT_NE(target, nullptr);
    caretIn(target, 1, 1);
    tableCommand(target, kPaste);
    // "1,5" comes back as "1.5" because it went through the text form, whereas a paste from the
    // clipboard's worksheet keeps the comma. The quoted empty cell keeps "7" in column 2.
    const std::vector<std::vector<std::string>> want = {{"x y", "1.5", ""}, {"", "7", "last"}};
    for (int32_t i = 0; i < 2; ++i)
        for (int32_t j = 0; j < 3; ++j) EXPECT_EQ(at(target, 1 + i, 1 + j), want[i][j]) << i << "," << j;
}

TEST_F(TableClip, BlankLinesOfACopyKeepTheLinesBelowInPlace) {
    put(1, 1, "a");
    put(3, 1, "c");
    range(1, 1, 4, 1);  // a blank line inside and one at the end
    tableCommand(window_, kCopy);
    EXPECT_EQ(clipData("text/csv"), "\"a\"\n\"\"\n\"c\"\n\"\"\n");
    pfClipSetForeign("text/plain", clipData("text/plain"));
    pfProcessEvents();
    VyrWindow *target = secondWorksheet();
    ASSERT_NE(target, nullptr);
    caretIn(target, 1, 1);
    tableCommand(target, kPaste);
    EXPECT_EQ(at(target, 1, 1), "a");
    EXPECT_EQ(at(target, 2, 1), "");
    EXPECT_EQ(at(target, 3, 1), "c");
}

TEST_F(TableClip, AnotherOwnerInTheProgramHidesTheOldCopy) {
    put(1, 1, "stale");
    range(1, 1, 1, 1);
    tableCommand(window_, kCopy);
    // Another part of the program takes the clipboard; the layer does not
    // tell the worksheet's callback.
    ASSERT_EQ(vyrClipSetOwner(otherOwner, 0), 1);
    // The clipboard's worksheet was never told to let go of "stale", so the paste has to find out
    // by itself that the clipboard now belongs to someone else. The cell staying empty shows that
    // it did.
    caretAt(3, 3);
    tableCommand(window_, kPaste);
    EXPECT_EQ(cell(3, 3), "");
    pfClipSetForeign("text/plain", "fresh");
    pfProcessEvents();
    tableCommand(window_, kPaste);
    EXPECT_EQ(cell(3, 3), "fresh");
}

TEST_F(TableClip, FailedCutClearsNothingAndOffersNoStaleCopy) {
    put(1, 1, "earlier");
    range(1, 1, 1, 1);
    tableCommand(window_, kCopy);
    ASSERT_EQ(vyrClipHasFormat("CKZ"), 1);

    put(2, 1, "new");
    put(2, 2, "cells");
    range(2, 1, 2, 2);
    // Set directly before the cut, so that the failing allocation is one the cut makes and not one
    // of the puts above.
    vyrMemFailNext();
    tableCommand(window_, kCut);
    EXPECT_TRUE(shown("not enough memory"));
    // A cut may empty its range only once the copy has succeeded; otherwise the cells would be
    // lost from both places.
    EXPECT_EQ(cell(2, 1), "new");
    EXPECT_EQ(cell(2, 2), "cells");
    EXPECT_EQ(internalClipboardFlag(), 0);
    EXPECT_EQ(vyrClipHasFormat("CKZ"), 0) << "the earlier copy is not offered as if it were this one";
    EXPECT_EQ(clipLines(), 0);

    caretAt(4, 1);
    // Neither the earlier cell nor part of the failed cut may turn up here.
    tableCommand(window_, kPaste);
    EXPECT_EQ(cell(4, 1), "");
}

TEST_F(TableClip, PasteWithNothingUsableOrNoRoomChangesNothing) {
    put(1, 1, "ours");
    range(1, 1, 2, 1);
    tableCommand(window_, kCopy);
    // Another program offers only a picture: nothing to paste.
    pfClipSetForeign("image/png", "\x89PNG");
    pfProcessEvents();
    doc_->modified = 0;
    caretAt(2, 2);
    tableCommand(window_, kPaste);
    EXPECT_EQ(cell(2, 2), "");
    EXPECT_EQ(doc_->modified, 0);
    // Having nothing usable to paste is passed over silently, unlike the lack of room further
    // down.
    EXPECT_TRUE(boxes().empty());

    // Our cells pasted where the worksheet cannot grow to hold them.
    range(1, 1, 2, 1);
    tableCommand(window_, kCopy);
    const int32_t lines = doc_->lineCount, columns = doc_->columnCount;
    // The caret is put on the last line a worksheet may have, by setting the fields directly since
    // the worksheet is far shorter. Two copied lines would need the line after it, so the paste
    // must refuse.
    doc_->anchorLine = doc_->extentLine = kTableMaxLines - 1;
    // Called directly instead of through tableCommand to see its result.
    EXPECT_EQ(pasteFromClipboardTable(window_), 0);
    EXPECT_FALSE(boxes().empty()) << "the worksheet says why";
    // The sizes are compared to show that the worksheet was not grown part of the way before the
    // refusal.
    EXPECT_EQ(doc_->lineCount, lines);
    EXPECT_EQ(doc_->columnCount, columns);
    EXPECT_EQ(doc_->modified, 0);
}

// A block of lines x columns is copied, and dropped tells whether the clipboard must be empty once
// the end has been announced.
struct QuitCase {
    int32_t lines, columns;
    int answer;  // -1: no question expected
    bool dropped;
};

TEST_F(TableClip, ManyCopiedCellsAskAtTheEndWhetherToKeepThem) {
    // 20 x 30 = 600 cells bring up the question, 20 x 25 = 500 do not. Answer 1 gives the cells up
    // and answer 0 keeps them; without a question they are kept.
    const std::vector<QuitCase> cases = {
        {20, 30, 1, true},
        {20, 30, 0, false},
        {20, 25, -1, false},
    };
    for (const QuitCase &c : cases) {
        SCOPED_TRACE(std::to_string(c.lines) + " x " + std::to_string(c.columns) + " answer " +
                     std::to_string(c.answer));
        for (int32_t i = 1; i <= c.lines; ++i)
            for (int32_t j = 1; j <= c.columns; ++j) ASSERT_EQ(setDocCell(doc_, i, j, "1"), 1);
        range(1, 1, c.lines, c.columns);
        tableCommand(window_, kCopy);
        // Boxes and answers left from the case before would otherwise be taken for this one's.
        boxes().clear();
        answers().clear();
        if (c.answer >= 0) answers().push_back(c.answer);
        // What the layer sends when the end is certain.
        vyrClipNotify(4);
        EXPECT_EQ(shown(kKeepQuestion), c.answer >= 0);
        if (c.dropped) {
            EXPECT_EQ(clipLines(), 0);
            EXPECT_EQ(clipColumns(), 0);
            EXPECT_EQ(internalClipboardFlag(), 0);
            EXPECT_EQ(vyrClipHasFormat("CKZ"), 0);
        } else {
            // Kept means kept in full: the clipboard's worksheet still has its size and the format
            // is still on offer.
            EXPECT_EQ(clipLines(), c.lines);
            EXPECT_EQ(clipColumns(), c.columns);
            EXPECT_EQ(vyrClipHasFormat("CKZ"), 1);
            EXPECT_EQ(internalClipboardFlag(), 1);
        }
        ASSERT_EQ(resizeTable(doc_, 2, 2), 1);
    }
}

}  // namespace
