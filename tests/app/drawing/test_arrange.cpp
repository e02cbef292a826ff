// The arrange commands and the geometry dialogs of a drawing window: order,
// lock, align and distribute, rotate by step and by the rotation dialog, the
// grid and the position and size dialogs.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/drawing/arrange.h"
#include "app/drawing/geomdialogs.h"
#include "app/drawing/groups.h"
#include "app/drawing/rotatemode.h"
#include "app/drawing/selection.h"
#include "app/drawing/steprepeat.h"
#include "layer/core/vyraccess.h"
#include "layer/core/vyrform.h"
#include "platform/pf_form.h"
#include "resources/zelk_ids.h"
#include "tests/app/drawing/mouse_fixture.h"

using namespace drawwintest;

namespace {

// Fixture for the arrange tests. It builds boxes by size and reads the drawing back in two ways:
// lefts() names the objects in their order, and bytes() is a snapshot in which a changed field, a
// new order or another number of objects shows up. The document, the window, live() and the list
// of message boxes come from the base class.
class Arrange : public MouseDriven {
protected:
    // Rectangles by their left edge, top and size.
    GraphicObject *box(int16_t x, int16_t y, int16_t w, int16_t h) {
        // rect() takes the last point covered, not the one beyond it, hence the minus one:
        // box(600, 200, 200, 50) passes 799 and 249. The resulting bounds have the width asked
        // for, so x + w is 800, the sum the alignment checks use.
        return rect(x, y, static_cast<int16_t>(x + w - 1), static_cast<int16_t>(y + h - 1));
    }
    // Left edges serve as names for the boxes. The order is that of live(), with the back of the
    // drawing first and the front last.
    std::vector<int16_t> lefts() {
        std::vector<int16_t> out;
        for (GraphicObject *o : live()) out.push_back(o->bounds.x);
        return out;
    }
    // Records differ in length, so each is copied by its own data size. The flags are part of a
    // record, so selecting or locking an object changes the result too; take a snapshot after the
    // selection is made.
    std::string bytes() {
        std::string out;
        for (GraphicObject *o : live())
            out.append(reinterpret_cast<const char *>(o), static_cast<size_t>(objListDataSize(o)));
        return out;
    }
};

// Integer halving drops the remainder and the origin is added afterwards: a box at -49 with width
// 100 has its centre at 1.
int32_t centre(int16_t origin, int16_t size) { return origin + size / 2; }

TEST_F(Arrange, ForwardAndBackMoveTheSelectionKeepingItsOrder) {
    for (int16_t k = 1; k <= 5; ++k) box(static_cast<int16_t>(k * 1000), 0, 100, 100);
    // Positions count from 1 in the list as it stands at the call, so the same number can mean
    // another box after a reordering.
    auto pick = [&](std::initializer_list<int> which) {
        deselectAll(doc_);
        const auto all = live();
        for (int k : which) selectObject(doc_, all[static_cast<size_t>(k - 1)], 1);
    };
    pick({2, 4});
    doc_->modified = 0;
    command(cmdToFront);
    // Boxes 2 and 4 go to the end of the list with 2000 still ahead of 4000, while the other three
    // close up without changing places among themselves.
    EXPECT_EQ(lefts(), (std::vector<int16_t>{1000, 3000, 5000, 2000, 4000}));
    EXPECT_EQ(doc_->modified, 1);
    // The pass mark lives in the stored flags, so a command that left it behind would leave a
    // lasting change in the records.
    for (GraphicObject *o : live()) EXPECT_EQ(o->flags & kObjPassMark, 0);
    // The same two records, now the last ones, to the back.
    command(cmdToBack);
    // Nothing is picked again, so the selection has to survive the first command. Putting the two
    // at the very back one after the other in list order would reverse them; 2000 ahead of 4000
    // shows that they keep their order.
    EXPECT_EQ(lefts(), (std::vector<int16_t>{2000, 4000, 1000, 3000, 5000}));
}

// An arrange command whose result the drawing already has changes nothing,
// says so and does not mark the drawing modified; one that does change it
// does, without a word.
TEST_F(Arrange, ACommandThatChangesNothingSaysSoAndLeavesTheDrawingUnmodified) {
    struct Case {
        const char *what;
        std::vector<int> selected;  // 1-based, of three boxes in a row
        bool lockedFirst;
        int16_t command;
        // Decides three checks at once: whether the bytes differ, whether modified ends as 1 or 0,
        // and whether there is no message box or exactly one.
        bool changes;
    };
    const Case cases[] = {
        {"to front of the front one", {3}, false, cmdToFront, false},
        {"to back of the back one", {1}, false, cmdToBack, false},
        {"to front of the back one", {1}, false, cmdToFront, true},
        {"lock of a locked one", {2}, true, cmdLock, false},
        {"unlock of an unlocked one", {2}, false, cmdUnlock, false},
        {"unlock of a locked one", {2}, true, cmdUnlock, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        clearDrawing(doc_, 0);
        for (int16_t k = 0; k < 3; ++k) box(static_cast<int16_t>(k * 1000), 0, 100, 100);
        deselectAll(doc_);
        const auto all = live();
        for (int k : c.selected) {
            GraphicObject *o = all[static_cast<size_t>(k - 1)];
            // The lock is set straight in the record, so that the starting state does not depend
            // on cmdLock, which is itself one of the commands in the table.
            if (c.lockedFirst) o->flags |= kObjLocked;
            selectObject(doc_, o, 1);
        }
        // Taken after selecting and locking, because both are kept in the flags and would
        // otherwise count as a change made by the command.
        const std::string before = bytes();
        doc_->modified = 0;
        boxes().clear();
        command(c.command);
        EXPECT_EQ(bytes() != before, c.changes);
        EXPECT_EQ(doc_->modified, c.changes ? 1 : 0);
        EXPECT_EQ(boxes().size(), c.changes ? 0u : 1u);
    }
    // Aligning boxes whose tops are already level moves none.
    clearDrawing(doc_, 0);
    box(0, 500, 100, 100);
    box(1000, 500, 300, 100);
    selectAll(doc_);
    // One snapshot serves the three rows below: none of them may move a box, so the drawing needs
    // no rebuilding between them.
    const std::string level = bytes();
    // What aligning and distributing leave undone is told; asking for nothing is not.
    struct Undone {
        int16_t horizontal, vertical;
        const char *box;  // a part of the box's text, or null for none
    } undone[] = {
        {kAlignKeepX, kAlignTop, "in place already"},
        {kDistributeX, kAlignKeepY, "at least three"},
        {kAlignKeepX, kAlignKeepY, nullptr},
    };
    for (const Undone &u : undone) {
        SCOPED_TRACE(testing::Message() << u.horizontal << " " << u.vertical);
        doc_->modified = 0;
        boxes().clear();
        alignSelection(doc_, u.horizontal, u.vertical);
        EXPECT_EQ(bytes(), level);
        EXPECT_EQ(doc_->modified, 0);
        // A fatal check, since the next line reads the first box's text and needs it to exist.
        ASSERT_EQ(boxes().size(), u.box ? 1u : 0u);
        if (u.box) EXPECT_NE(boxes()[0].find(u.box), std::string::npos) << boxes()[0];
    }
    // Aligned one way, too few to distribute the other: the move is made and the rest told.
    boxes().clear();
    // The box at 1000 has to move to 0, while two objects are one short of what distributing
    // needs. The last row above left modified at 0, so the 1 expected next comes from this call.
    alignSelection(doc_, kAlignLeft, kDistributeY);
    EXPECT_EQ(doc_->modified, 1);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_NE(boxes()[0].find("at least three"), std::string::npos) << boxes()[0];
}

TEST_F(Arrange, ForwardTakesAGroupsMembersAlong) {
    GraphicObject *a = box(0, 0, 100, 100);
    GraphicObject *b = box(200, 0, 100, 100);
    box(400, 0, 100, 100);
    selectObject(doc_, a, 1);
    selectObject(doc_, b, 1);
    ASSERT_EQ(groupSelection(doc_), 1);
    // The command acts on whatever grouping leaves selected; nothing is selected again in between.
    command(cmdToFront);
    const auto all = live();
    // The three rectangles and the group's own record.
    ASSERT_EQ(all.size(), 4u);
    // Had the group's record moved without its members, the box at 0 would still come first.
    EXPECT_EQ(all[0]->bounds.x, 400) << "the one not in the group is now at the back";
}

TEST_F(Arrange, LockAndUnlockAGroupWithItsMembers) {
    GraphicObject *a = box(0, 0, 100, 100);
    GraphicObject *b = box(200, 0, 100, 100);
    selectObject(doc_, a, 1);
    selectObject(doc_, b, 1);
    ASSERT_EQ(groupSelection(doc_), 1);
    command(cmdLock);
    // live() yields the group's record besides its two members, so three records must carry the
    // lock. The type in the message tells whether a group or a rectangle was missed.
    for (GraphicObject *o : live()) EXPECT_NE(o->flags & kObjLocked, 0) << int(o->type);
    command(cmdUnlock);
    for (GraphicObject *o : live()) EXPECT_EQ(o->flags & kObjLocked, 0) << int(o->type);
}

// Boxes given as (x, y, w, h); the selection is all of them, one of them
// locked when lock >= 0. Each case states where the left edges (or tops)
// end up, or the centres when centres is set.
TEST_F(Arrange, AlignAndDistributeOverATableOfSelections) {
    struct Box {
        int16_t x, y, w, h;
    };
    struct Case {
        const char *what;
        std::vector<Box> boxes;
        // An index from 0 into boxes, unlike the positions from 1 used in the tests above; -1
        // locks nothing.
        int lock;
        int16_t horizontal, vertical;
        // Gets the objects after the command, and its indexes are those of boxes, as aligning
        // moves objects without restacking them.
        std::function<void(const std::vector<GraphicObject *> &)> check;
    };
    const std::vector<Case> cases = {
        {"left edges to the leftmost",
         {{100, 0, 100, 50}, {300, 70, 50, 50}, {600, 200, 200, 50}},
         -1, kAlignLeft, kAlignKeepY,
         [](const auto &all) {
             for (auto *o : all) EXPECT_EQ(o->bounds.x, 100);
             EXPECT_EQ(all[2]->bounds.y, 200) << "the vertical choice leaves the tops";
         }},
        {"left edges to the locked one",
         {{100, 0, 100, 50}, {300, 70, 50, 50}, {600, 200, 200, 50}},
         1, kAlignLeft, kAlignKeepY,
         [](const auto &all) {
             // A locked object becomes the reference: the others go to its 300 although the
             // leftmost edge is 100.
             for (auto *o : all) EXPECT_EQ(o->bounds.x, 300);
         }},
        {"right edges",
         {{100, 0, 100, 50}, {300, 70, 50, 50}, {600, 200, 200, 50}},
         -1, kAlignRight, kAlignKeepY,
         [](const auto &all) {
             // The right edges start at 200, 350 and 800, and the farthest one, 600 + 200, is the
             // target.
             for (auto *o : all) EXPECT_EQ(o->bounds.x + o->bounds.w, 800);
         }},
        {"bottom edges",
         {{100, 0, 100, 50}, {300, 70, 50, 30}, {600, 200, 200, 90}},
         -1, kAlignKeepX, kAlignBottom,
         [](const auto &all) {
             // The bottoms start at 50, 100 and 290, so the third box, at 200 + 90, sets the line
             // and stays put.
             for (auto *o : all) EXPECT_EQ(o->bounds.y + o->bounds.h, 290);
             EXPECT_EQ(all[1]->bounds.x, 300);
         }},
        {"centres by their integer mean",
         {{-50, 0, 100, 10}, {-100, 0, 200, 10}, {-49, 0, 100, 10}},
         -1, kAlignCentreX, kAlignKeepY,
         [](const auto &all) {
             // The centres are 0, 0 and 1. Their sum of 1 divided by 3 is 0 in integers, so the
             // third box alone moves, by one unit.
             for (auto *o : all) EXPECT_EQ(centre(o->bounds.x, o->bounds.w), 0);
         }},
        {"distributing two moves nothing",
         {{0, 0, 100, 10}, {900, 0, 100, 10}},
         -1, kDistributeX, kAlignKeepY,
         [](const auto &all) {
             EXPECT_EQ(all[0]->bounds.x, 0);
             EXPECT_EQ(all[1]->bounds.x, 900);
         }},
        {"distributing three centres the middle one by its left edge",
         {{1000, 0, 100, 10}, {0, 0, 100, 10}, {150, 0, 300, 10}},
         -1, kDistributeX, kAlignKeepY,
         [](const auto &all) {
             // The boxes are listed out of order on purpose: the one at 0 and the one at 1000 are
             // the outer pair and stay, whatever their place in the list.
             EXPECT_EQ(all[1]->bounds.x, 0);
             EXPECT_EQ(all[0]->bounds.x, 1000);
             // Halfway between the outer centres 50 and 1050 is 550, which puts the left edge of
             // this 300 wide box at 400.
             EXPECT_EQ(centre(all[2]->bounds.x, all[2]->bounds.w), (50 + 1050) / 2);
         }},
        {"distributing both ways aligns nothing",
         {{0, 0, 100, 100}, {300, 50, 100, 100}, {1000, 1000, 100, 100}, {600, 300, 100, 100}},
         -1, kDistributeX, kDistributeY,
         [](const auto &all) {
             // Centres 50 .. 1050 in steps of 333 across, 50 .. 1050 down.
             EXPECT_EQ(centre(all[1]->bounds.x, all[1]->bounds.w), 50 + 333);
             EXPECT_EQ(centre(all[3]->bounds.x, all[3]->bounds.w), 50 + 666);
             EXPECT_EQ(centre(all[1]->bounds.y, all[1]->bounds.h), 50 + 333);
             EXPECT_EQ(centre(all[3]->bounds.y, all[3]->bounds.h), 50 + 666);
             EXPECT_EQ(all[2]->bounds.x, 1000);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        clearDrawing(doc_, 0);
        for (const Box &b : c.boxes) box(b.x, b.y, b.w, b.h);
        const auto all = live();
        for (GraphicObject *o : all) selectObject(doc_, o, 1);
        if (c.lock >= 0) all[static_cast<size_t>(c.lock)]->flags |= kObjLocked;
        alignSelection(doc_, c.horizontal, c.vertical);
        c.check(live());
    }
}

TEST_F(Arrange, AlignMovesAGroupWithItsMembers) {
    GraphicObject *a = box(500, 0, 100, 100);
    GraphicObject *b = box(700, 0, 100, 100);
    selectObject(doc_, a, 1);
    selectObject(doc_, b, 1);
    ASSERT_EQ(groupSelection(doc_), 1);
    // Grouping left a selection behind. It is dropped so that the loop below can select the
    // group's record alone, without its members, next to the third box.
    deselectAll(doc_);
    GraphicObject *c = box(0, 300, 50, 50);
    for (GraphicObject *o : live())
        if (o->type == kObjGroup) selectObject(doc_, o, 1);
    selectObject(doc_, c, 1);
    alignSelection(doc_, kAlignLeft, kAlignKeepY);
    // The vertical choice keeps the tops, so a top of 0 still tells the two members from the third
    // box at 300.
    for (GraphicObject *o : live())
        if (o->bounds.y == 0 && o->type == kObjRect) {
            EXPECT_LT(o->bounds.x, 500) << "a member stayed behind";
        }
    // Starts at the largest int16_t, so the first member found replaces it. The group's left edge
    // was 500 and goes to 0, which leaves its members at 0 and 200.
    int16_t lowest = 32767;
    for (GraphicObject *o : live())
        if (o->type == kObjRect && o->bounds.y == 0) lowest = std::min(lowest, o->bounds.x);
    EXPECT_EQ(lowest, 0);
}

TEST_F(Arrange, GridAndRotateStepsAreKeptWithinTheirRange) {
    struct GridCase {
        double typed, stored;
        int16_t corrected;
    } grids[] = {{10.0, 5.0, 1}, {0.001, 0.05, 1}, {0.01, 0.01, 0}, {5.0, 5.0, 0}, {-1.0, 0.05, 1}};
    // A step below the range is not raised to the nearest valid one: 0.001 becomes 0.05, although
    // 0.01 is accepted as typed.
    for (const GridCase &g : grids) {
        int16_t corrected = 0;
        EXPECT_DOUBLE_EQ(clampGridStep(g.typed, &corrected), g.stored) << g.typed;
        EXPECT_EQ(corrected, g.corrected) << g.typed;
    }
    struct StepCase {
        int32_t typed;
        int16_t stored;
    } steps[] = {{-50, 3550}, {3700, 100}, {0, 1}, {3600, 3600}, {50, 50}, {-7300, 3500}};
    // Steps are tenths of a degree, brought into 1 to 3600 by whole circles: -50 + 3600 is 3550,
    // and -7300 needs three circles to reach 3500. 0 becomes 1, while a full 3600 stays.
    for (const StepCase &s : steps) EXPECT_EQ(normaliseRotateStep(s.typed), s.stored) << s.typed;
}

TEST_F(Arrange, RotateByStepTurnsAboutThePointTheAlignmentChooses) {
    struct Case {
        int16_t alignment;
        int16_t x, y;  // expected centre from the visible bounds (x, y, w, h)
    };
    for (const Case c : {Case{5, 1, 1}, Case{0, 0, 0}, Case{10, 2, 2}}) {
        clearDrawing(doc_, 0);
        // Odd sides give the box a whole middle point, 300 and 150 from its corner, so halving
        // loses nothing of the box itself.
        GraphicObject *o = box(1000, 2000, 601, 301);
        selectObject(doc_, o, 1);
        VyrRect shown{0, 0, 0, 0};
        // Measured before the command, as the centre is derived from the selection as it lay
        // before the turn.
        selectionBounds(doc_->objects, &shown, 1);
        doc_->alignment = c.alignment;
        doc_->rotateStep = 900;
        command(cmdRotateStep);
        // Row 0 is the near edge, row 1 the middle and row 2 the far edge; the first column is for
        // x and the second for y. Alignment 5 thus means the centre, 0 the top left and 10 the
        // bottom right.
        const int32_t want[3][2] = {{shown.x, shown.y},
                                    {shown.x + (shown.w - 1) / 2, shown.y + (shown.h - 1) / 2},
                                    {shown.x + shown.w - 1, shown.y + shown.h - 1}};
        EXPECT_EQ(doc_->rotationCentreX, want[c.x][0]) << c.alignment;
        EXPECT_EQ(doc_->rotationCentreY, want[c.y][1]) << c.alignment;
        // A quarter turn keeps the rectangle one, its sides swapped.
        GraphicObject *turned = live()[0];
        EXPECT_EQ(turned->type, kObjRect);
        EXPECT_EQ(turned->bounds.w, 301);
    }
}

TEST_F(Arrange, FourRotationsByStepGiveTheDrawingBackAndFiveDegreesMakeAPolyline) {
    GraphicObject *o = box(1000, 2000, 601, 301);
    selectObject(doc_, o, 1);
    doc_->alignment = 5;
    doc_->rotateStep = 900;
    const std::string before = bytes();
    for (int k = 0; k < 4; ++k) command(cmdRotateStep);
    // Equal bytes after 4 times 900 mean that no rounding may pile up over the turns, and that the
    // type, flags and size of the record come back as well.
    EXPECT_EQ(bytes(), before);
    doc_->rotateStep = 50;
    doc_->modified = 0;
    command(cmdRotateStep);
    // The object is read from the list again, since the turn gives it another type and the earlier
    // pointer need not be its record any more.
    EXPECT_EQ(live()[0]->type, kObjPolyline);
    EXPECT_EQ(doc_->modified, 1);
}

TEST_F(Arrange, StepAndRepeatTurnsEachCopyOneStepFurther) {
    GraphicObject *o = box(0, 0, 601, 201);
    selectObject(doc_, o, 1);
    StepRepeatSpec spec;
    spec.count = 4;
    spec.angle = 900;
    ASSERT_EQ(stepAndRepeat(window_, spec), 1);
    const auto all = live();
    // The source object and four copies. Copy k is turned by k times 900, so the third stands at
    // 2700 and the fourth at 3600.
    ASSERT_EQ(all.size(), 5u);
    // Quarter turns about the selection's centre: tall, wide, tall, and the
    // fourth a full circle, the original again.
    EXPECT_EQ(all[1]->bounds.w, all[0]->bounds.h);
    EXPECT_EQ(all[2]->bounds.w, all[0]->bounds.w);
    EXPECT_EQ(all[3]->bounds.w, all[0]->bounds.h);
    EXPECT_EQ(all[4]->bounds.x, all[0]->bounds.x);
    EXPECT_EQ(all[4]->bounds.y, all[0]->bounds.y);
    EXPECT_EQ(all[4]->bounds.w, all[0]->bounds.w);
    EXPECT_EQ(all[4]->type, kObjRect);
    // Any other angle turns the copies into polylines.
    clearDrawing(doc_, 0);
    selectObject(doc_, box(0, 0, 601, 201), 1);
    spec.count = 2;
    // Copies at 30 and 60 degrees; neither leaves the sides level, so neither can stay a
    // rectangle.
    spec.angle = 300;
    ASSERT_EQ(stepAndRepeat(window_, spec), 1);
    EXPECT_EQ(live()[1]->type, kObjPolyline);
    EXPECT_EQ(live()[2]->type, kObjPolyline);
}

// The dialogs, answered from the event queue as a user would.
struct Answer {
    int16_t tree = -1;
    // Runs while the form is open, before the press is sent; it may be empty.
    std::function<void(VyrForm *)> fill;
    int16_t press = 0;
};
Answer g_answer;

// Runs from the event queue while the command waits in its dialog, so it must be posted before the
// command is given. With no form open it returns early and tree stays -1, which the checks of the
// tree index then report.
void answerForm(void *) {
    VyrForm *form = vyrFormStackAt(0);
    if (!form) return;
    g_answer.tree = form->treeIndex;
    if (g_answer.fill) g_answer.fill(form);
    // Posted after fill has run, so a click that fill posted itself is handled ahead of this one.
    pfTestPostClick(form->clientWindow, g_answer.press);
}

TEST_F(Arrange, TheGridDialogStoresACorrectedStepAndSaysSo) {
    doc_->unit = 1;  // cm
    boxes().clear();
    g_answer = Answer{};
    g_answer.fill = [](VyrForm *f) {
        // Ten centimetres is above the largest step of 5, so OK stores 5.0 and one message box
        // reports the correction.
        vyrObjSetText(f, 9, "10");
        vyrObjSelect(f, 11, 1);
    };
    g_answer.press = 13;
    pfTestPostCall(answerForm, nullptr);
    command(cmdGrid);
    EXPECT_EQ(g_answer.tree, 0);
    EXPECT_DOUBLE_EQ(doc_->gridStep, 5.0);
    EXPECT_DOUBLE_EQ(doc_->storedGridStep, 5.0);
    EXPECT_EQ(doc_->snapToGrid, 1);
    EXPECT_EQ(boxes().size(), 1u);
    // A preset writes its value into the step; Cancel keeps what was there.
    g_answer = Answer{};
    // The preset's click goes into the queue ahead of the Cancel click, so the dialog has already
    // taken the preset when it is left.
    g_answer.fill = [](VyrForm *f) {
        pfTestPostClick(f->clientWindow, 3);
    };
    g_answer.press = 14;
    pfTestPostCall(answerForm, nullptr);
    command(cmdGrid);
    EXPECT_DOUBLE_EQ(doc_->gridStep, 5.0);
}

TEST_F(Arrange, TheRotationDialogStoresTheStepAndTurnsTheSelectionNow) {
    GraphicObject *o = box(1000, 1000, 601, 301);
    selectObject(doc_, o, 1);
    // Kept now, because the quarter turn swaps the sides and this becomes the new width.
    const int16_t height = o->bounds.h;
    g_answer = Answer{};
    g_answer.fill = [](VyrForm *f) {
        // The step field is in degrees and the stored step in tenths: -5 is -50, which wraps to
        // 3550. Object 17 holds the turn to make at once, separate from the step.
        vyrObjSetText(f, 12, "-5");
        vyrObjSetText(f, 17, "90");
        vyrObjSelect(f, 6, 1);   // bottom
        vyrObjSelect(f, 10, 1);  // right
    };
    g_answer.press = 19;
    pfTestPostCall(answerForm, nullptr);
    command(cmdRotate);
    EXPECT_EQ(g_answer.tree, 10);
    EXPECT_EQ(doc_->rotateStep, 3550);
    EXPECT_EQ(doc_->alignment, 10);
    // The typed 90 was used for the turn; the step of -5 degrees would have made a polyline.
    EXPECT_EQ(live()[0]->bounds.w, height);
    // Cancel changes nothing, a turn typed or not.
    const std::string before = bytes();
    g_answer = Answer{};
    g_answer.fill = [](VyrForm *f) {
        vyrObjSetText(f, 12, "30");
        vyrObjSetText(f, 17, "45");
    };
    g_answer.press = 20;
    pfTestPostCall(answerForm, nullptr);
    command(cmdRotate);
    EXPECT_EQ(doc_->rotateStep, 3550);
    EXPECT_EQ(bytes(), before);
}

TEST_F(Arrange, TheAlignDialogRemembersItsChoices) {
    box(100, 0, 100, 50);
    box(300, 70, 50, 50);
    for (GraphicObject *o : live()) selectObject(doc_, o, 1);
    g_answer = Answer{};
    // The alignment constant is also the number of its button in the dialog's tree, so the two
    // must stay in step.
    g_answer.fill = [](VyrForm *f) { vyrObjSelect(f, kAlignRight, 1); };
    g_answer.press = 14;
    pfTestPostCall(answerForm, nullptr);
    command(cmdAlign);
    EXPECT_EQ(g_answer.tree, 2);
    // The farthest right edge is 300 + 50, which moves the first box to 250.
    for (GraphicObject *o : live()) EXPECT_EQ(o->bounds.x + o->bounds.w, 350);
    bool rightChosen = false;
    g_answer = Answer{};
    // Reads the choice as the dialog opens it; nothing is set here, so it can come from the
    // earlier OK alone.
    g_answer.fill = [&rightChosen](VyrForm *f) { rightChosen = vyrObjIsSelected(f, kAlignRight) != 0; };
    g_answer.press = 15;
    pfTestPostCall(answerForm, nullptr);
    command(cmdAlign);
    EXPECT_TRUE(rightChosen);
}

TEST_F(Arrange, PositionAndSizeMovesAndSizesTheSelection) {
    doc_->unit = 1;
    GraphicObject *o = box(0, 0, 600, 600);
    selectObject(doc_, o, 1);
    std::string x;
    g_answer = Answer{};
    g_answer.fill = [&x](VyrForm *f) {
        char text[40] = "";
        vyrObjGetText(f, 4, text, sizeof text);
        x = text;
        vyrObjSetText(f, 12, "2");
        vyrObjSetText(f, 15, "0");
    };
    g_answer.press = 16;
    pfTestPostCall(answerForm, nullptr);
    command(cmdPositionSize);
    EXPECT_EQ(g_answer.tree, 3);
    EXPECT_FALSE(x.empty());
    // The unit is the centimetre, and 2 cm are 1200 page units.
    EXPECT_EQ(live()[0]->bounds.w, 1200);
    EXPECT_LE(live()[0]->bounds.h, 2) << "a height of 0 becomes the least there is";
    EXPECT_EQ(doc_->modified, 1);
}

}  // namespace
