// The line end-point editor, opened and driven through the drawing window.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/drawing/palette.h"
#include "app/drawing/drawwin.h"
#include "app/drawing/lineedit.h"
#include "app/drawing/mousemodes.h"
#include "app/drawing/selection.h"
#include "layer/core/vyraccess.h"
#include "platform/pf_form.h"
#include "tests/app/drawing/mouse_fixture.h"
#include "tests/support/form_script.h"

using namespace drawwintest;

namespace {
// Starts each test with one unselected line from (0, 0) to (3000, 1500) in a drawing marked
// unmodified. The line belongs to the document; line_ only points at it.
class LineEditor : public MouseDriven {
protected:
    void SetUp() override {
        MouseDriven::SetUp();
        createLineObjectTo(window_, 0, 0, kLineOpMoveTo);
        ASSERT_EQ(createLineObjectTo(window_, 3000, 1500, kLineOpLineTo), 1);
        line_ = doc_->lastCreated;
        deselectAll(doc_);
        repaint();
        // Cleared last, because the setup may itself mark the drawing and the tests read 1 as the
        // trace of their own edit.
        doc_->modified = 0;
    }
    void open() {
        // The midpoint of the line, away from both end handles.
        doubleClick(device(1500, 750));
        // A failed ASSERT leaves only this helper, and the calling test runs on without an open
        // editor.
        ASSERT_TRUE(lineEndEditorOpen(window_));
        settle();
    }
    GraphicObject *line_ = nullptr;
};
}  // namespace

TEST_F(LineEditor, DraggingTheStartMovesTheAnchorAndKeepsTheEnd) {
    open();
    EXPECT_EQ(doc_->currentTool, kToolReshape);
    drag(device(0, 0), device(600, 1200));
    EXPECT_TRUE(lineEndEditorOpen(window_));
    EXPECT_NEAR(line_->anchorX, 600, 20);
    EXPECT_NEAR(line_->anchorY, 1200, 20);
    // The end is stored as an offset from the anchor, so moving the start must change value1 and
    // value2 too: with the anchor at 600 the offset becomes 2400. The anchor itself is only near
    // 600, as the drag passes through whole pixels, but the sum must be exact.
    EXPECT_EQ(line_->anchorX + line_->value1, 3000) << "the end point stays";
    EXPECT_EQ(line_->anchorY + line_->value2, 1500);
    EXPECT_EQ(doc_->modified, 1) << "an edited line is a change";
    drag(device(3000, 1500), device(3600, 300));
    EXPECT_NEAR(line_->anchorX + line_->value1, 3600, 20);
    EXPECT_NEAR(line_->anchorX, 600, 20);
}

TEST_F(LineEditor, AClickOnAHandleOnlySwitchesTheFilledEnd) {
    open();
    const auto before = records();
    const auto picture = image();
    click(device(3000, 1500));
    EXPECT_EQ(records(), before);
    EXPECT_NE(image(), picture) << "the other end is filled now";
    // Back on the start handle the picture is the first one again, so the editor opens with the
    // start as the active end.
    click(device(0, 0));
    EXPECT_EQ(image(), picture);
    EXPECT_EQ(doc_->modified, 0);
}

TEST_F(LineEditor, ARightPressEscapeOrALostFocusDuringADragLeavesTheLineAndTheImage) {
    open();
    const auto before = records();
    const auto picture = image();
    // 0 is a right press, 1 Escape and 2 a deactivation. The editor has to survive each one, as
    // the next pass grabs the same handle again.
    for (int way = 0; way < 3; ++way) {
        press(device(0, 0));
        vyrWinSendEvent(window_, evTimer, 0, 0);
        moveTo(device(900, 900));
        moveTo(device(1200, 600));
        EXPECT_NE(image(), picture) << "the ghost shows";
        if (way == 0) press(device(1200, 600), 0, 2);
        if (way == 1) escape();
        if (way == 2) vyrWinSendEvent(window_, evActivate, 0, 0);
        // The button comes up after the drag was cancelled; this late release must not place the
        // start at (1200, 600).
        release(device(1200, 600));
        settle();
        EXPECT_EQ(records(), before) << way;
        EXPECT_EQ(image(), picture) << way;
        EXPECT_TRUE(lineEndEditorOpen(window_)) << way;
    }
    EXPECT_EQ(doc_->modified, 0);
}

TEST_F(LineEditor, WhileOpenOnlyViewingCommandsAreOnAndAClickAwayActsAsAClick) {
    GraphicObject *other = rect(-4000, -3000, -2000, -1000);
    deselectAll(doc_);
    open();
    EXPECT_EQ(state(43), 0);
    EXPECT_EQ(state(46), 0);
    EXPECT_EQ(state(82), kMenuEnabled);
    // The centre of the other rectangle, so this one press has to close the editor and then
    // select.
    press(device(-3000, -2000));
    settle();
    release(device(-3000, -2000));
    EXPECT_FALSE(lineEndEditorOpen(window_));
    EXPECT_EQ(doc_->currentTool, kToolSelect);
    EXPECT_TRUE(other->flags & kObjSelected) << "the click went on to select";
    EXPECT_FALSE(line_->flags & kObjSelected);
}

TEST_F(LineEditor, ChoosingAToolClosesTheEditorWithTheLineSelected) {
    open();
    vyrWinSendEvent(window_, evToolChosen, kToolRectangle, 0);
    EXPECT_FALSE(lineEndEditorOpen(window_));
    EXPECT_EQ(doc_->currentTool, kToolRectangle);
    EXPECT_TRUE(line_->flags & kObjSelected);
    EXPECT_EQ(window_->overrideCallback, nullptr);
}

TEST_F(LineEditor, TheReshapeToolOpensTheEditorOnALine) {
    chooseTool(window_, kToolReshape);
    click(device(1500, 750));
    EXPECT_TRUE(lineEndEditorOpen(window_));
    vyrWinSendEvent(window_, evQueryClose, 0, 0);
    EXPECT_FALSE(lineEndEditorOpen(window_));
}

TEST_F(LineEditor, ThePositionDialogPlacesTheActiveEndAndCancelKeepsIt) {
    open();
    click(device(3000, 1500));  // the end point becomes the active end
    doc_->unit = 1;             // centimetres
    const auto before = records();
    std::string shownX, shownY;
    bool sizeLocked = false;
    // The order matters: Cancel is compared with the untouched records, and OK then starts from
    // the same shown x, so the end moves by one centimetre in total.
    for (int16_t exit : {17, 16}) {  // Cancel, then OK
        testsupport::FormScript script;
        // Runs on the open dialog: object 4 holds x, 7 holds y and 12 must be disabled.
        script.steps = {[&, exit](VyrForm *f) {
            char t[32] = "";
            vyrObjGetText(f, 4, t, sizeof t);
            shownX = t;
            vyrObjGetText(f, 7, t, sizeof t);
            shownY = t;
            sizeLocked = (f->tree[12].state & kObjStateDisabled) != 0;
            if (const char *path = std::getenv("ZELK_POSITION_SCREENSHOT")) {
                EXPECT_TRUE(pfFormGrab(f->frameWindow, path));
            }
            // One centimetre further right, the same height.
            std::snprintf(t, sizeof t, "%g", std::atof(shownX.c_str()) + 1.0);
            vyrObjSetText(f, 4, t);
            pfTestPostClick(f->clientWindow, exit);
        }};
        script.start();
        vyrWinSendEvent(window_, evCommand, 100, 0);
        EXPECT_TRUE(script.done());
        settle();
        if (exit == 17) {
            EXPECT_EQ(records(), before) << "cancel changes nothing";
        }
    }
    EXPECT_TRUE(sizeLocked);
    double cx = 0.0, cy = 0.0;
    positionToWorld(doc_->screenVgc, 3000, 1500, &cx, &cy);
    EXPECT_NEAR(std::atof(shownY.c_str()), cy, 0.01);
    // One centimetre is 600 page units, so 3000 becomes 3600. The anchor stays at 0, so the whole
    // step lands in value1.
    EXPECT_EQ(line_->anchorX + line_->value1, 3600);
    EXPECT_EQ(line_->anchorY + line_->value2, 1500);
    EXPECT_EQ(line_->anchorX, 0) << "the start stays";
    EXPECT_EQ(doc_->modified, 1);
    EXPECT_TRUE(lineEndEditorOpen(window_));
}
