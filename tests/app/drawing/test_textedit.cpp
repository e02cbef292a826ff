// The text tool and the text editor, driven by mouse and key events.
#include <cstring>
#include <string>

#include "app/drawing/palette.h"
#include "app/drawing/drawwin.h"
#include "app/drawing/mousemodes.h"
#include "app/drawing/selection.h"
#include "app/drawing/textedit.h"
#include "layer/core/vyrmem.h"
#include "tests/app/drawing/mouse_fixture.h"

using namespace drawwintest;

namespace {
// Plays typing and clicks into a drawing window and reads the result from the editor's buffer and
// caret, and from the document's object list. A test opens the editor with a click of the text
// tool or on an existing text, sends keys, and then closes it by clicking elsewhere, choosing a
// tool or asking the window to close. Closing turns the buffer into text objects, so the checks on
// objects come after it.
enum : int16_t { kEnter = 1, kLeft = 5, kRight = 6, kDel = 10, kBackspace = 11, kEnd = 13 };

class TextEditing : public MouseDriven {
protected:
    // An open editor stores its text when the window closes, which would ask to save it.
    void TearDown() override {
        // Choosing a tool closes the editor while the window still exists, so the base class finds
        // none open.
        if (textEditorOpen(window_)) vyrWinSendEvent(window_, evToolChosen, kToolSelect, 0);
        MouseDriven::TearDown();
    }
    // Kind 2 goes with the named keys above and kind 1 with characters. The event points at a
    // local, so it has to be handled before the send returns.
    void key(int16_t code, int16_t kind = 2) {
        VyrKeyEvent k{code, kind, 0, 0};
        vyrWinSendEvent(window_, evKey, reinterpret_cast<intptr_t>(&k), 0);
    }
    void type(const std::string &s) {
        // The step through uint8_t keeps codes above 127 positive where char is signed: 0xE9
        // arrives as 233, not as -23.
        for (char c : s) key(static_cast<int16_t>(static_cast<uint8_t>(c)), 1);
    }
    void startAt(int16_t x, int16_t y) {
        chooseTool(window_, kToolText);
        click(device(x, y));
        ASSERT_TRUE(textEditorOpen(window_));
    }
    std::vector<GraphicObject *> texts() {
        std::vector<GraphicObject *> out;
        // The list counts from 1. Deleted objects can still be in it, so they are skipped, and the
        // texts come out in list order.
        for (int32_t i = 1, n = objListCount(doc_->objects, 0); i <= n; ++i) {
            auto *o = static_cast<GraphicObject *>(objListGet(doc_->objects, i));
            if (o && !objListIsDeleted(o) && o->type == kObjText) out.push_back(o);
        }
        return out;
    }
    void clickAway() {
        click(device(-9000, -12000));
        settle();
    }
};
}  // namespace

TEST_F(TextEditing, MarkupKeysAndLinesBecomeOneTextObjectPerLine) {
    startAt(-2000, 0);
    type("a^2");
    EXPECT_STREQ(textEditorBuffer(), "a^2");
    EXPECT_EQ(textEditorCaret(), 3);
    // The caret steps over a marker and its character as one: from 3 to 1, and back to 3.
    key(kLeft);
    EXPECT_EQ(textEditorCaret(), 1) << "before the marker";
    key(kRight);
    EXPECT_EQ(textEditorCaret(), 3) << "behind the marked character";
    key(kEnter);
    type("b");
    clickAway();
    EXPECT_FALSE(textEditorOpen(window_));
    const auto t = texts();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_STREQ(objectText(t[0]), "a^2");
    EXPECT_STREQ(objectText(t[1]), "b");
    EXPECT_GT(t[1]->anchorY, t[0]->anchorY) << "the next line is below";
    EXPECT_EQ(t[1]->anchorX, t[0]->anchorX);
    EXPECT_EQ(doc_->modified, 1);
}

TEST_F(TextEditing, PendingMarkupClearsOnMovingAndMarkedPairsDeleteTogether) {
    startAt(0, 0);
    type("x_");
    // Moving left drops the "_" that has no character yet and puts the caret before the x, so y
    // lands in front.
    key(kLeft);
    type("y");
    EXPECT_STREQ(textEditorBuffer(), "yx") << "the pending marker went with the move";
    key(kEnd);
    type("_3");
    EXPECT_STREQ(textEditorBuffer(), "yx_3");
    key(kBackspace);
    EXPECT_STREQ(textEditorBuffer(), "yx") << "the marker and its character";
    type("^4");
    // The caret goes from 4 to 2, before the marker, and one Delete then takes both characters.
    key(kLeft);
    key(kDel);
    EXPECT_STREQ(textEditorBuffer(), "yx");
}

TEST_F(TextEditing, AnEditedTextEmptiedIsDeletedAndTheDefaultsComeBack) {
    doc_->attrs.textSize = 12;
    createTextObject(window_, 0, 0, "abc");
    GraphicObject *o = doc_->lastCreated;
    o->value3 = 30;  // a size of its own
    deselectAll(doc_);
    const int16_t defaultSize = drawingDefaults.textSize;
    // The text lies above and to the right of its anchor, so this point, 10 right and 10 up, hits
    // it.
    doubleClick(device(o->anchorX + 10, o->anchorY - 10));
    ASSERT_TRUE(textEditorOpen(window_));
    EXPECT_EQ(doc_->attrs.textSize, 30) << "the editor takes the text's attributes";
    key(kEnd);
    for (int i = 0; i < 3; ++i) key(kBackspace);
    EXPECT_STREQ(textEditorBuffer(), "");
    clickAway();
    EXPECT_TRUE(texts().empty());
    EXPECT_EQ(doc_->attrs.textSize, defaultSize);
}

TEST_F(TextEditing, ClosingOnAnEditedTextAsksToSaveOnlyWhenItsTextChanged) {
    struct Case {
        const char *keys;  // typed at the end; '<' is Backspace
        bool modified;
    };
    // "d<" ends with the text it began with and must count as unchanged: the text decides, not the
    // keys pressed.
    for (const Case &c : {Case{"", false}, Case{"d<", false}, Case{"d", true}, Case{"<", true}}) {
        SCOPED_TRACE(c.keys);
        createTextObject(window_, 0, 0, "abc");
        GraphicObject *o = doc_->lastCreated;
        deselectAll(doc_);
        // Starts from an unmodified document, so that a mark found later comes from closing the
        // editor.
        doc_->modified = 0;
        doubleClick(device(o->anchorX + 10, o->anchorY - 10));
        ASSERT_TRUE(textEditorOpen(window_));
        key(kEnd);
        for (const char *k = c.keys; *k; ++k) *k == '<' ? key(kBackspace) : type(std::string(1, *k));
        testsupport::clearBoxes();
        answers().push_back(2);  // cancel, should the question come
        // The cancelled question gives 0 and keeps the window, yet the editor is closed and its
        // text stored either way.
        EXPECT_EQ(vyrWinSendEvent(window_, evQueryClose, 0, 0), c.modified ? 0 : 1);
        EXPECT_FALSE(textEditorOpen(window_));
        EXPECT_EQ(doc_->modified, c.modified ? 1 : 0);
        EXPECT_EQ(boxes().empty(), !c.modified);
        // An answer no question used would otherwise be left for the next case.
        answers().clear();
    }
}

TEST_F(TextEditing, TheEditorKeepsAtMost255Characters) {
    startAt(-9000, 0);
    type(std::string(300, 'w'));
    EXPECT_EQ(std::strlen(textEditorBuffer()), 255u);
    key(kBackspace);
    // With 254 characters in the buffer the pair would make 256, so neither the marker nor the x
    // stays.
    type("^x");
    EXPECT_EQ(std::strlen(textEditorBuffer()), 254u) << "a marked character needs two places";
    clickAway();
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_EQ(std::strlen(objectText(texts()[0])), 254u);
}

TEST_F(TextEditing, ATextThatCannotGrowKeepsItsOldText) {
    createTextObject(window_, 0, 0, "abc");
    GraphicObject *o = doc_->lastCreated;
    deselectAll(doc_);
    ASSERT_EQ(openTextEditor(doc_, o, device(o->anchorX, o->anchorY).x, device(o->anchorX, o->anchorY).y), 1);
    key(kEnd);
    type(std::string(100, 'd'));
    const size_t alerts = boxes().size();
    // Armed after the typing, so that the failure meets the storing of 103 characters in place of
    // 3.
    vyrMemFailNext();
    clickAway();
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_STREQ(objectText(texts()[0]), "abc");
    EXPECT_EQ(boxes().size(), alerts + 1);
}

TEST_F(TextEditing, AToolChosenWhileTypingSelectsTheTextOnce) {
    startAt(0, 0);
    type("ab");
    key(kEnter);
    type("cd");
    vyrWinSendEvent(window_, evToolChosen, kToolRectangle, 0);
    EXPECT_FALSE(textEditorOpen(window_));
    EXPECT_EQ(doc_->currentTool, kToolRectangle);
    const auto t = texts();
    ASSERT_EQ(t.size(), 2u);
    int selected = 0;
    for (GraphicObject *o : t) selected += (o->flags & kObjSelected) != 0;
    // A text selected twice would raise the count above the number of flagged objects.
    EXPECT_EQ(doc_->selectionCount, selected);
    EXPECT_TRUE(t[1]->flags & kObjSelected);
}

TEST_F(TextEditing, TheTextToolOnALockedTextStartsANewOne) {
    createTextObject(window_, 0, 0, "lock");
    GraphicObject *o = doc_->lastCreated;
    o->flags |= kObjLocked;
    // The click falls on the locked text, but the editor opens empty and the old text stays beside
    // the new one.
    startAt(o->anchorX + 10, o->anchorY - 10);
    EXPECT_STREQ(textEditorBuffer(), "");
    type("new");
    clickAway();
    EXPECT_EQ(texts().size(), 2u);
}
