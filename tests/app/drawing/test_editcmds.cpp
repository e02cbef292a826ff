// Duplicate, cut, copy, paste and paste into boxes through a drawing window's commands.
#include <cmath>
#include <vector>

#include "app/drawing/drawcoord.h"
#include "app/drawing/editcmds.h"
#include "app/drawing/groups.h"
#include "app/drawing/objcreate.h"
#include "app/drawing/objlist.h"
#include "app/drawing/selection.h"
#include "layer/core/vyrmem.h"
#include "tests/app/drawing/mouse_fixture.h"

using namespace drawwintest;

namespace {
// Command numbers passed to command(). They must stay equal to the numbers the drawing window acts
// on, or the tests send something else.
enum : int16_t { kCut = 43, kCopy = 44, kPaste = 45, kDuplicate = 57 };

// The object clipboard is created after the base fixture is up and destroyed before the base is
// torn down, so it exists only while the drawing window does.
class EditCommands : public MouseDriven {
protected:
    void SetUp() override {
        MouseDriven::SetUp();
        // A fatal failure here skips the test body, but TearDown still runs and calls
        // destroyObjectClipboard().
        ASSERT_EQ(createObjectClipboard(), 1);
    }
    void TearDown() override {
        destroyObjectClipboard();
        MouseDriven::TearDown();
    }
};
}  // namespace

TEST_F(EditCommands, DuplicateCopiesTheSelectionOnceAndOffsetsItByTheGridOrBy200) {
    // The offset follows the grid only when snapping is on and the grid is visible: a step of 0.5
    // then gives 300. The last row has the same step with the grid hidden and falls back to 200.
    struct Case {
        int16_t snap, grid;
        double step;
        int16_t offset;
    } cases[] = {{0, 0, 1.0, 200}, {1, 1, 0.5, 300}, {1, 0, 0.5, 200}};
    for (const Case &c : cases) {
        clearDrawing(doc_, 0);
        GraphicObject *a = rect(-3000, -1000, -1000, 1000);
        // Left unselected between the two selected rectangles, so a copy of the whole drawing
        // would be noticed.
        rect(1000, -1000, 3000, 1000);
        GraphicObject *b = rect(4000, -1000, 5000, 1000);
        // Copied by value before the command, so the comparison uses the original positions
        // whatever happens to the records.
        const VyrRect ab = a->bounds, bb = b->bounds;
        selectObject(doc_, a, 1);
        selectObject(doc_, b, 1);
        doc_->snapToGrid = c.snap;
        doc_->gridVisible = c.grid;
        doc_->gridStep = c.step;
        doc_->modified = 0;
        command(kDuplicate);
        const auto all = live();
        // Three originals plus two copies. The copies follow the originals in the order of their
        // sources, so all[3] comes from a and all[4] from b.
        ASSERT_EQ(all.size(), 5u) << "each selected object copied once";
        // The selection moves from the originals to the copies; if both stayed selected the count
        // would be 4.
        EXPECT_EQ(doc_->selectionCount, 2);
        EXPECT_FALSE(all[0]->flags & kObjSelected);
        EXPECT_FALSE(all[2]->flags & kObjSelected);
        EXPECT_EQ(all[3]->bounds.x, ab.x + c.offset);
        EXPECT_EQ(all[3]->bounds.y, ab.y + c.offset);
        EXPECT_EQ(all[4]->bounds.x, bb.x + c.offset);
        EXPECT_TRUE(all[3]->flags & kObjSelected);
        EXPECT_EQ(doc_->modified, 1);
    }
}

TEST_F(EditCommands, DuplicateOfAGroupCopiesItsMembersIntoAGroupOfTheirOwn) {
    rect(-3000, -1000, -1000, 1000);
    rect(1000, -1000, 3000, 1000);
    selectAll(doc_);
    ASSERT_EQ(groupSelection(doc_), 1);
    deselectAll(doc_);
    // The group record is the last live object after grouping, and selecting it alone is enough
    // for its members to be copied too.
    selectObject(doc_, live().back(), 1);
    command(kDuplicate);
    const auto all = live();
    // Two rectangles and their group make three objects, and duplicating doubles them.
    ASSERT_EQ(all.size(), 6u);
    int16_t groups[2] = {0, 0};
    int g = 0;
    for (GraphicObject *o : all)
        if (o->type == kObjGroup) groups[g++] = groupOwnHandle(o);
    ASSERT_EQ(g, 2);
    EXPECT_NE(groups[0], groups[1]);
    int inCopy = 0;
    // A member belongs to a group when its groupId equals the group's own handle. groups[1] is the
    // later group in the list, which is the copy.
    for (GraphicObject *o : all) inCopy += o->type != kObjGroup && o->groupId == groups[1];
    EXPECT_EQ(inCopy, 2) << "the copies belong to the copied group";
}

TEST_F(EditCommands, CopyAndCutFillTheObjectClipboardAndPasteBringsItBackInsideTheFrame) {
    GraphicObject *a = rect(-1000, -1000, 1000, 1000);
    selectObject(doc_, a, 1);
    doc_->modified = 0;
    command(kCopy);
    settle();
    EXPECT_EQ(objectClipboardCount(), 1) << "the program's own copy does not empty it";
    // The flag was cleared just before the command, so the copy alone sets it, although the
    // drawing's objects do not change.
    EXPECT_EQ(doc_->modified, 1);
    command(kCopy);
    settle();
    // A second copy replaces the clipboard's content instead of adding to it; otherwise the count
    // would be 2.
    EXPECT_EQ(objectClipboardCount(), 1);
    command(kCut);
    EXPECT_EQ(live().size(), 0u);
    EXPECT_EQ(objectClipboardCount(), 1);
    command(kPaste);
    ASSERT_EQ(live().size(), 1u);
    // Paste puts the object back where it was cut, without the offset that duplicate adds.
    EXPECT_EQ(live()[0]->bounds.x, -1000);
    EXPECT_TRUE(live()[0]->flags & kObjSelected);
    // Far outside the frame, small: pasted back inside; larger than the frame: kept.
    VyrRect frame;
    pageInnerRect(doc_, &frame);
    clearDrawing(doc_, 0);
    // The rectangle ends 1000 units left of the frame and is about 2000 wide, so paste has to
    // shift it right until its left edge meets frame.x.
    GraphicObject *far = rect(static_cast<int16_t>(frame.x - 3000), 0, static_cast<int16_t>(frame.x - 1000), 1000);
    selectObject(doc_, far, 1);
    command(kCut);
    command(kPaste);
    ASSERT_EQ(live().size(), 1u);
    EXPECT_EQ(live()[0]->bounds.x, frame.x);
    clearDrawing(doc_, 0);
    // This one sticks out by 500 on both sides. No shift could bring it inside, so its position is
    // kept.
    GraphicObject *big = rect(static_cast<int16_t>(frame.x - 500), 0, static_cast<int16_t>(frame.x + frame.w + 500), 500);
    // The cut deletes big, so its bounds are saved first.
    const VyrRect bb = big->bounds;
    selectObject(doc_, big, 1);
    command(kCut);
    command(kPaste);
    ASSERT_EQ(live().size(), 1u);
    EXPECT_EQ(live()[0]->bounds.x, bb.x);
}

TEST_F(EditCommands, DeleteAndBackspaceDeleteTheSelectionAsEditDeleteDoes) {
    // Key codes of the window's control keys; a modifier leaves the key to others.
    struct Case {
        int16_t code, shift;
        bool deletes;
    } cases[] = {{10, 0, true}, {11, 0, true}, {10, 4, false}, {11, 8, false}};
    for (const Case &c : cases) {
        clearDrawing(doc_, 0);
        GraphicObject *a = rect(-3000, -1000, -1000, 1000);
        rect(1000, -1000, 3000, 1000);
        selectObject(doc_, a, 1);
        doc_->modified = 0;
        const VyrKeyEvent key{c.code, 2, c.shift, 0};
        // The event carries the address of a local key record. The result is checked right after
        // the call, so the window must handle the event before it returns.
        vyrWinSendEvent(window_, evKey, reinterpret_cast<intptr_t>(&key), 0);
        EXPECT_EQ(live().size(), c.deletes ? 1u : 2u) << c.code << " shift " << c.shift;
        EXPECT_EQ(doc_->modified, c.deletes ? 1 : 0) << c.code << " shift " << c.shift;
    }
    // Nothing selected: the command is disabled and the key does nothing.
    deselectAll(doc_);
    doc_->modified = 0;
    const VyrKeyEvent key{10, 2, 0, 0};
    vyrWinSendEvent(window_, evKey, reinterpret_cast<intptr_t>(&key), 0);
    // The last table row deletes nothing, so both of its rectangles are still in the drawing here.
    EXPECT_EQ(live().size(), 2u);
    EXPECT_EQ(doc_->modified, 0);
}

TEST_F(EditCommands, CopyThatRunsOutOfMemoryAlertsAndSaysSo) {
    GraphicObject *a = rect(-1000, -1000, 1000, 1000);
    selectObject(doc_, a, 1);
    const size_t alerts = boxes().size();
    // Only one allocation is made to fail, which is why the second copySelection() below succeeds
    // without any reset.
    vyrMemFailNext();
    EXPECT_EQ(copySelection(doc_, 0), 0);
    EXPECT_EQ(boxes().size(), alerts + 1);
    EXPECT_EQ(copySelection(doc_, 0), 1);
}

TEST_F(EditCommands, PasteIntoBoxesCentresOneCopyInEachBoxAndDeletesTheBoxes) {
    // Bounds include both edges, so a rectangle from 0 to 400 is 401 wide, the width expected of
    // each copy below.
    GraphicObject *mark = rect(0, 0, 400, 200);
    selectObject(doc_, mark, 1);
    command(kCut);
    GraphicObject *b1 = rect(-5000, -2000, -3000, 2000);
    GraphicObject *b2 = rect(3000, -1000, 5000, 1000);
    const VyrRect r1 = b1->bounds, r2 = b2->bounds;
    selectAll(doc_);
    // A first field of 3 centres the copy at its own size; the next test uses 2, which stretches
    // it.
    ASSERT_EQ(pasteIntoBoxesWith(doc_, {3, 1, 0, 100}), 1);
    const auto all = live();
    // Only the two copies remain. They come in the order of their boxes, which the loop relies on
    // when it picks r1 or r2.
    ASSERT_EQ(all.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const VyrRect &box = i == 0 ? r1 : r2;
        EXPECT_EQ(all[i]->bounds.w, 401) << "kept its size";
        // The first box starts at -5000 and is 2001 wide, so its centre is -3999.5. A copy 401
        // wide can only start on a whole unit, hence the tolerance of 2.
        EXPECT_NEAR(all[i]->bounds.x + all[i]->bounds.w / 2.0, box.x + box.w / 2.0, 2);
        EXPECT_NEAR(all[i]->bounds.y + all[i]->bounds.h / 2.0, box.y + box.h / 2.0, 2);
    }
    EXPECT_EQ(doc_->selectionCount, 0);
}

TEST_F(EditCommands, PasteIntoBoxesStretchesIntoTheBox) {
    GraphicObject *mark = rect(0, 0, 400, 200);
    selectObject(doc_, mark, 1);
    command(kCut);
    GraphicObject *b = rect(-2000, -1000, 2000, 3000);
    const VyrRect r = b->bounds;
    selectObject(doc_, b, 1);
    ASSERT_EQ(pasteIntoBoxesWith(doc_, {2, 1, 0, 100}), 1);
    ASSERT_EQ(live().size(), 1u);
    // The clipboard object is 401 by 201 and the box 4001 by 4001, so width and height are scaled
    // by different factors and the proportions are not kept.
    EXPECT_NEAR(live()[0]->bounds.w, r.w, 2);
    EXPECT_NEAR(live()[0]->bounds.h, r.h, 2);
}

TEST_F(EditCommands, SeriesCellsFollowTheClipboardProportions) {
    const VyrRect u{0, 0, 1000, 500};  // cells half as high as wide
    const std::vector<VyrRect> box{{0, 0, 1000, 1000}};
    std::vector<VyrRect> cells;
    // A cell takes the box's width of 1000 and half of that as its height, 500, so two cells fill
    // the box. They are stacked from the bottom, with y growing downwards.
    ASSERT_TRUE(seriesCells(box, u, {4, 1, 0, 100}, &cells));
    ASSERT_EQ(cells.size(), 2u) << "a box twice the cell height holds two, no remainder";
    EXPECT_EQ(cells[0].y, 500);
    EXPECT_EQ(cells[1].y, 0);
    // A last field of 50 moves each cell by half its height, 250. The four cells start at 500,
    // 250, 0 and -250.
    ASSERT_TRUE(seriesCells(box, u, {4, 1, 0, 50}, &cells));
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[3].y, -250) << "the topmost reaches half a cell above the box";
    // An empty or flat clipboard divides by nothing.
    for (const VyrRect &flat : {VyrRect{0, 0, 0, 0}, VyrRect{0, 0, 1000, 0}}) {
        // With zero width or height there is no proportion to follow, yet the call must still
        // succeed and return at least one cell of positive width.
        ASSERT_TRUE(seriesCells(box, flat, {4, 0, 0, 100}, &cells));
        EXPECT_FALSE(cells.empty());
        for (const VyrRect &c : cells) EXPECT_GT(c.w, 0);
    }
}

