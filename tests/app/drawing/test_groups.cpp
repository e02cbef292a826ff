/*
 * Checks how objects of a drawing are put into groups, taken out again and kept consistent when
 * something fails. A batch works with provisional negative ids: doc.currentGroupId names the group
 * that new objects go into, createGroupObject gives a group its own such id, and finishGroups then
 * swaps these for object list handles and works out the bounds. The later tests mostly start from
 * a selection instead, through groupSelection and ungroupSelection. New objects land at the end of
 * the shared doc's list, so obj(n) can find a group by its place.
 */
#include <gtest/gtest.h>

#include "app/chart/chartdrawing.h"
#include "app/drawing/drawhooks.h"
#include "app/drawing/groups.h"
#include "app/drawing/objcreate.h"
#include "app/drawing/objgeom.h"
#include "app/drawing/selection.h"
#include "layer/core/vyrmem.h"
#include "tests/app/drawing/drawing_support.h"

namespace {

// gtest builds a new fixture for each test. A failed ASSERT in SetUp skips the test body, but
// TearDown still runs.
class Groups : public drawtest::DocTest {
protected:
    void SetUp() override {
        DocTest::SetUp();
        doc.window = &window;
        ASSERT_EQ(vyrAppInit("Zelk"), 1);
        ASSERT_EQ(vyrRsrcOpen((testpaths::binDir() + "/ZELK.LIB").c_str()), 1);
    }
    void TearDown() override {
        // doc.chart is null unless a test made a chart, and null again once a test has detached
        // it, hence the check. The chart goes before the resource library is closed and the base
        // class clears up.
        if (doc.chart) releaseChartData(doc.chart, 1);
        doc.chart = nullptr;
        vyrRsrcClose();
        vyrAppExit();
        DocTest::TearDown();
    }
    // Bounds count both edges: the box from x to x + 10 gets a width of 11, and the widths
    // expected below rely on that. The new object takes doc.currentGroupId as its groupId. o
    // starts as null, so a refused creation comes back as null.
    GraphicObject *rect(int16_t x, int16_t y, int16_t w = 10, int16_t h = 10) {
        VyrBox b{x, y, static_cast<int16_t>(x + w), static_cast<int16_t>(y + h)};
        GraphicObject *o = nullptr;
        createBoxObject(&window, kObjRect, &o, &b);
        return o;
    }
    // Makes a group whose provisional id is member. The group itself goes into doc.currentGroupId
    // like other new objects, so set that first to nest it. An element other than 0 marks it as
    // part of a chart. The pointer is found as the last object in the list.
    GraphicObject *group(int16_t element, int16_t member) {
        EXPECT_EQ(createGroupObject(&window, element, 0, member), 1);
        return obj(objListCount(doc.objects, 0));
    }
    // Every member names a live group: no handle outlives its group.
    void expectNoDanglingMembers() {
        // Meant for after a batch has ended: a provisional id left over is negative and fails the
        // first check. A positive id must lead to a group that carries the same handle as its own.
        for (int32_t i = 1; i <= count(); ++i) {
            GraphicObject *o = obj(i);
            EXPECT_GE(o->groupId, 0) << i;
            if (o->groupId > 0) {
                auto *g = static_cast<GraphicObject *>(objListHandleRecord(doc.objects, o->groupId));
                ASSERT_NE(g, nullptr) << i;
                EXPECT_EQ(g->type, kObjGroup);
                EXPECT_EQ(groupMemberId(g), o->groupId);
            }
        }
    }
    // Lets a test tell a silent refusal from a reported one, and one report from several.
    drawtest::BoxCounter boxes;
};

// The members span x 0 to 110 and y 0 to 60, which makes the group 111 by 61 with both edges
// counted. Until the batch ends a and b carry -1, afterwards the group's handle. The current group
// id is back at 0, so later objects stay outside.
TEST_F(Groups, FinishingABatchLinksMembersToTheirGroup) {
    GraphicObject *g = group(0, -1);
    doc.currentGroupId = -1;
    GraphicObject *a = rect(0, 0);
    GraphicObject *b = rect(100, 50);
    EXPECT_EQ(finishGroups(&doc), 3);
    EXPECT_EQ(doc.currentGroupId, 0);
    EXPECT_EQ(groupMemberId(g), groupOwnHandle(g));
    EXPECT_EQ(a->groupId, groupOwnHandle(g));
    EXPECT_EQ(b->groupId, groupOwnHandle(g));
    EXPECT_EQ(g->bounds.x, 0);
    EXPECT_EQ(g->bounds.w, 111);
    EXPECT_EQ(g->bounds.h, 61);
    EXPECT_EQ(objListHandleRecord(doc.objects, a->groupId), g);
}

TEST_F(Groups, NestedGroupsGetTheirBoundsInEitherOrder) {
    // Parent first, as a caller nests with the current group id ...
    GraphicObject *outer = group(0, -1);
    // From here new objects go into outer, and so does the inner group itself, whose own id is -2.
    doc.currentGroupId = -1;
    GraphicObject *inner = group(0, -2);
    doc.currentGroupId = -2;
    rect(200, 200);
    doc.currentGroupId = -1;
    rect(0, 0);
    // ... and a parent made after its child, as the chart does.
    doc.currentGroupId = -4;
    rect(500, 500);
    doc.currentGroupId = -3;
    // Made while the current id is -3, so it names a parent that does not exist yet. The link can
    // be resolved only once the whole batch is there.
    GraphicObject *child = group(0, -4);
    doc.currentGroupId = 0;
    GraphicObject *parent = group(0, -3);
    finishGroups(&doc);
    EXPECT_EQ(inner->groupId, groupOwnHandle(outer));
    EXPECT_EQ(inner->bounds.x, 200);
    EXPECT_EQ(outer->bounds.x, 0);
    EXPECT_EQ(outer->bounds.w, 211);
    EXPECT_EQ(child->groupId, groupOwnHandle(parent));
    EXPECT_EQ(parent->bounds.x, 500);
    EXPECT_EQ(parent->bounds.w, 11);
    expectNoDanglingMembers();
}

TEST_F(Groups, ThreeLevelsTakeInTheirMembersWhereverTheyLie) {
    // A chart's shape: the outer group made last, members of every level
    // spread through the list before and after their groups.
    doc.currentGroupId = -2;
    rect(300, 300);  // in the middle group before it is made
    doc.currentGroupId = -3;
    rect(1000, 1000, 20, 20);  // innermost
    doc.currentGroupId = -2;
    GraphicObject *inner = group(0, -3);
    doc.currentGroupId = -3;
    rect(900, 50);  // innermost again, after its group
    doc.currentGroupId = -1;
    GraphicObject *middle = group(0, -2);
    rect(-40, 700);  // outermost's own member
    doc.currentGroupId = 0;
    GraphicObject *outer = group(0, -1);
    finishGroups(&doc);
    EXPECT_EQ(inner->groupId, groupOwnHandle(middle));
    EXPECT_EQ(middle->groupId, groupOwnHandle(outer));
    struct Want {
        GraphicObject *g;
        int16_t x, y, w, h;
    };
    // inner spans x 900 to 1020 and y 50 to 1020, so 121 by 971. middle adds the square at 300 and
    // reaches from 300 to 1020, or 721; outer adds the one at -40, or 1061. Were bounds passed up
    // in a single walk through the list, middle would take inner's before the square at (900, 50)
    // was counted, and would start at y 300.
    for (const Want &c : {Want{inner, 900, 50, 121, 971}, Want{middle, 300, 50, 721, 971},
                          Want{outer, -40, 50, 1061, 971}}) {
        EXPECT_EQ(c.g->bounds.x, c.x);
        EXPECT_EQ(c.g->bounds.y, c.y);
        EXPECT_EQ(c.g->bounds.w, c.w);
        EXPECT_EQ(c.g->bounds.h, c.h);
    }
    expectNoDanglingMembers();
}

TEST_F(Groups, AGroupThatWouldContainItselfIsLeftEmptyAndDroppedNextTime) {
    doc.currentGroupId = -1;
    // The current id is already -1 when the group gets -1 as its own, so it names itself as its
    // parent. The first finishGroups cuts that link and also releases and deselects the member;
    // the group, now empty, goes in the second call.
    GraphicObject *g = group(0, -1);
    GraphicObject *member = rect(0, 0);
    member->flags = kObjSelected;
    finishGroups(&doc);
    EXPECT_EQ(g->groupId, 0);
    EXPECT_EQ(member->groupId, 0);
    EXPECT_EQ(member->flags, 0);
    EXPECT_EQ(count(), 2);
    finishGroups(&doc);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(obj(1), member);
}

TEST_F(Groups, GroupsThatWouldContainEachOtherAreCut) {
    doc.currentGroupId = -2;
    GraphicObject *a = group(0, -1);
    doc.currentGroupId = -3;
    GraphicObject *b = group(0, -2);
    doc.currentGroupId = -1;
    GraphicObject *c = group(0, -3);
    rect(0, 0);
    finishGroups(&doc);
    // a in c in b in a: one link is cut, so walking up from any group ends.
    for (GraphicObject *g : {a, b, c}) {
        int steps = 0;
        // The limit of 10 keeps the test from hanging if the ring is still whole. With one of its
        // three links cut, the longest walk is two steps.
        for (GraphicObject *p = g; p && p->groupId > 0 && steps < 10; ++steps)
            p = static_cast<GraphicObject *>(objListHandleRecord(doc.objects, p->groupId));
        EXPECT_LT(steps, 3);
    }
    expectNoDanglingMembers();
}

TEST_F(Groups, UnresolvedMembersAreReleasedAndEmptyGroupsDeleted) {
    group(0, -1);
    doc.currentGroupId = -9;  // no group has this id
    GraphicObject *stray = rect(0, 0);
    stray->flags = kObjSelected | kObjLocked;
    // The stray leaves with groupId 0 and with its selected and locked flags cleared. The group
    // with id -1 got no member and is deleted, which makes the stray object 1.
    finishGroups(&doc);
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(obj(1)->groupId, 0);
    EXPECT_EQ(obj(1)->flags, 0);
}

TEST_F(Groups, NoHandleForAGroupLeavesNoNegativeIdAndNoHalfMadeGroup) {
    // One object takes up the whole supply of handles, so none is left for a group. The failed
    // creation must leave no record behind: the count of 3 below is this filler and the two
    // rectangles.
    auto *filler = objListAppend(doc.objects, kObjHeaderSize);
    for (int i = 0; i < kObjListMaxHandle; ++i) objListAddHandle(doc.objects, filler);
    EXPECT_EQ(createGroupObject(&window, 0, 0, -1), 0);
    doc.currentGroupId = -1;
    rect(0, 0);
    rect(5, 5);
    // Both rectangles still carry -1 with no group to match it. Ending the edit has to turn that
    // into 0.
    finishGroupEdit(&doc);
    EXPECT_EQ(count(), 3);
    for (int32_t i = 2; i <= 3; ++i) {
        EXPECT_EQ(obj(i)->type, kObjRect);
        EXPECT_EQ(obj(i)->groupId, 0);
    }
}

TEST_F(Groups, OutOfMemoryInABatchIsReportedOnceAtItsEnd) {
    group(0, -1);
    doc.currentGroupId = -1;
    rect(0, 0);
    // Makes the next allocation fail. The rectangle after the failed one is refused too, because
    // doc.outOfMemory stays set until the batch ends; finishGroupEdit then shows one box for both
    // and clears it.
    vyrMemFailNext();
    EXPECT_EQ(rect(5, 5), nullptr);
    EXPECT_EQ(rect(9, 9), nullptr);
    const size_t before = boxes.count();
    finishGroupEdit(&doc);
    EXPECT_EQ(boxes.count(), before + 1);
    EXPECT_EQ(doc.outOfMemory, 0);
    EXPECT_EQ(count(), 2);
    expectNoDanglingMembers();
}

TEST_F(Groups, GroupingLeavesLockedObjectsOutside) {
    GraphicObject *a = rect(0, 0), *b = rect(50, 0), *locked = rect(100, 0), *other = rect(200, 0);
    a->flags = b->flags = kObjSelected;
    locked->flags = kObjSelected | kObjLocked;
    // The flags above were written directly, so the count has to be set to match them: a, b and
    // the locked object.
    doc.selectionCount = 3;
    ASSERT_EQ(groupSelection(&doc), 1);
    ASSERT_EQ(count(), 5);
    GraphicObject *g = obj(5);  // on top of the z-order
    EXPECT_EQ(g->type, kObjGroup);
    EXPECT_EQ(g->flags, kObjSelected);
    EXPECT_EQ(a->groupId, groupOwnHandle(g));
    EXPECT_EQ(a->flags, kObjSelectedByGroup);
    EXPECT_EQ(locked->groupId, 0);
    EXPECT_EQ(other->groupId, 0);
    EXPECT_EQ(g->bounds.w, 61);
    EXPECT_EQ(g->anchorX, 0);
    // The new group and the locked object, which stays selected by itself. a and b are now marked
    // through their group and no longer counted.
    EXPECT_EQ(doc.selectionCount, 2);
    EXPECT_EQ(doc.modified, 1);
}

TEST_F(Groups, GroupingWithoutMemoryLeavesNothingBehind) {
    GraphicObject *a = rect(0, 0);
    a->flags = kObjSelected;
    // Hits the creation of the group. Outside a batch there is no later end to wait for, so
    // groupSelection reports the failure itself.
    vyrMemFailNext();
    EXPECT_EQ(groupSelection(&doc), 0);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(a->groupId, 0);
    EXPECT_EQ(doc.outOfMemory, 0);  // reported, so later creations are not refused
    EXPECT_EQ(boxes.count(), 1u);
    EXPECT_NE(rect(1, 1), nullptr);
}

TEST_F(Groups, UngroupDissolvesOneLevelOfTheSelectedGroups) {
    GraphicObject *a = rect(0, 0), *b = rect(50, 0);
    a->flags = b->flags = kObjSelected;
    doc.selectionCount = 2;
    groupSelection(&doc);
    GraphicObject *inner = obj(3);
    GraphicObject *c = rect(100, 0);
    c->flags = kObjSelected;
    // The first grouping left inner selected with a count of 1, so c makes it two. The list is
    // then a, b, inner, c and, after the next call, outer as object 5.
    ++doc.selectionCount;
    groupSelection(&doc);  // inner and c in an outer group
    GraphicObject *outer = obj(5);
    EXPECT_EQ(inner->groupId, groupOwnHandle(outer));
    EXPECT_EQ(doc.selectionCount, 1);
    ungroupSelection(&doc);
    ASSERT_EQ(count(), 4);
    EXPECT_EQ(inner->groupId, 0);
    EXPECT_EQ(inner->flags, kObjSelected);
    EXPECT_EQ(a->groupId, groupOwnHandle(inner));  // the nested group stays whole
    // The direct members of the dissolved group, inner and c, become the selection.
    EXPECT_EQ(doc.selectionCount, 2);
    expectNoDanglingMembers();
}

TEST_F(Groups, UngroupLeavesLockedGroupsWholeAndSaysWhenOnlySuchAreSelected) {
    // lockFirst selects the first group as well as locking it. groupsLeft is out of the two groups
    // made. In the second case the plain group is dissolved and the locked one passed over without
    // a box.
    struct Case {
        const char *name;
        bool lockFirst, selectSecond;
        int groupsLeft;
        const char *box;  // the box shown, or null for none
    } cases[] = {
        {"only a locked group", true, false, 2, "locked: unlock them"},
        {"a locked group beside a plain one", true, true, 1, nullptr},
        {"no group at all", false, false, 2, "no group to ungroup"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new list for each case puts the groups at places 5 and 6 again, behind the four
        // rectangles.
        objListDestroy(doc.objects);
        doc.objects = objListCreate();
        doc.selectionCount = 0;
        GraphicObject *a = rect(0, 0), *b = rect(50, 0), *d = rect(100, 0), *e = rect(150, 0);
        a->flags = b->flags = kObjSelected;
        doc.selectionCount = 2;
        groupSelection(&doc);
        GraphicObject *first = obj(5);
        // Deselected, or the next grouping would take this group in as a member.
        first->flags = 0;
        d->flags = e->flags = kObjSelected;
        doc.selectionCount = 2;
        groupSelection(&doc);
        GraphicObject *second = obj(6);
        second->flags = c.selectSecond ? kObjSelected : 0;
        if (c.lockFirst) first->flags = kObjSelected | kObjLocked;
        doc.selectionCount = (c.lockFirst ? 1 : 0) + (c.selectSecond ? 1 : 0);
        testsupport::clearBoxes();
        ungroupSelection(&doc);
        int groups = 0;
        for (int32_t i = 1; i <= count(); ++i) groups += obj(i)->type == kObjGroup;
        EXPECT_EQ(groups, c.groupsLeft);
        if (c.lockFirst) {
            EXPECT_EQ(a->groupId, groupOwnHandle(first));
        }
        if (c.box) {
            ASSERT_EQ(drawtest::boxes().size(), 1u);
            EXPECT_NE(drawtest::boxes()[0].find(c.box), std::string::npos) << drawtest::boxes()[0];
        } else {
            EXPECT_TRUE(drawtest::boxes().empty());
        }
        expectNoDanglingMembers();
    }
}

TEST_F(Groups, UngroupingAChartPartAsksAndDetachesTheWholeChart) {
    // The question is the chart core's, asked through the program's hooks.
    setDrawingChartHooks(chartHooksForDrawings());
    // The hooks live outside the fixture. A destructor clears them even when a failed ASSERT
    // leaves the test early, so they do not carry over into other tests.
    struct ResetHooks {
        ~ResetHooks() { setDrawingChartHooks({}); }
    } resetHooks;
    doc.chart = allocChartDef();
    ASSERT_NE(doc.chart, nullptr);
    ASSERT_NE(doc.chart->kind, 0);
    GraphicObject *whole = group(20000, -1);
    doc.currentGroupId = -1;
    // The axis and the title are members of the whole chart, with one rectangle in each.
    GraphicObject *axis = group(3, -2);
    GraphicObject *title = group(20001, -3);
    doc.currentGroupId = -2;
    rect(0, 0);
    doc.currentGroupId = -3;
    rect(50, 50);
    finishGroups(&doc);
    whole->flags = kObjSelected;
    ungroupSelection(&doc);  // the whole chart: no question, still a chart
    EXPECT_EQ(boxes.count(), 0u);
    EXPECT_EQ(groupElementId(axis), 3);
    EXPECT_EQ(axis->flags, kObjSelected);
    // Ungrouping selected the members it freed. With the title deselected, the next command meets
    // the axis group alone.
    title->flags = 0;
    testsupport::boxAnswer() = 1;  // Cancel
    ungroupSelection(&doc);  // refused: the axis group stays, and so does the chart
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_NE(drawtest::boxes()[0].find("detaches the chart from its data"), std::string::npos) << drawtest::boxes()[0];
    EXPECT_EQ(axis->type, kObjGroup);
    EXPECT_FALSE(objListIsDeleted(axis));
    EXPECT_NE(doc.chart, nullptr);
    testsupport::boxAnswer() = 0;  // Detach
    ungroupSelection(&doc);
    EXPECT_EQ(boxes.count(), 2u);
    EXPECT_EQ(doc.chart, nullptr);  // the drawing keeps its objects, not the chart
    testsupport::boxAnswer() = -1;
    // Detaching reaches beyond the selected axis: the title was not selected, yet its group loses
    // its element id and becomes a plain one.
    for (int32_t i = 1; i <= count(); ++i) {
        if (obj(i)->type == kObjGroup) {
            EXPECT_EQ(groupElementId(obj(i)), 0);
        }
    }
    EXPECT_EQ(groupElementId(title), 0);
    expectNoDanglingMembers();
}

TEST_F(Groups, RemovingChartGroupsKeepsWhatTheUserGroupedWithThem) {
    GraphicObject *whole = group(20000, -1);
    doc.currentGroupId = -1;
    group(3, -2);  // a chart group nested in the whole chart
    doc.currentGroupId = -2;
    rect(0, 0);
    doc.currentGroupId = -1;
    rect(10, 10);
    doc.currentGroupId = 0;
    GraphicObject *title = group(20001, -3);
    doc.currentGroupId = -3;
    rect(300, 300);
    doc.currentGroupId = 0;
    finishGroups(&doc);
    (void)whole;
    // The user groups the title with a free text.
    GraphicObject *text = rect(400, 400, 20, 5);
    // Clears whatever flags the objects have, so that the title and the text alone are grouped.
    for (int32_t i = 1; i <= count(); ++i) obj(i)->flags = 0;
    title->flags = text->flags = kObjSelected;
    doc.selectionCount = 2;
    groupSelection(&doc);
    GraphicObject *plain = obj(count());
    // Chart groups go with their contents, even from inside a group of the user's. plain still
    // holds the text and stays, its bounds shrinking to x 400 to 420, which is 21 wide.
    removeChartGroups(&doc, 0);
    ASSERT_EQ(count(), 2);
    EXPECT_EQ(obj(1), text);
    EXPECT_EQ(obj(2), plain);
    EXPECT_EQ(text->groupId, groupOwnHandle(plain));
    EXPECT_EQ(plain->bounds.x, 400);
    EXPECT_EQ(plain->bounds.w, 21);
    expectNoDanglingMembers();
    // Without the text the plain group is empty and goes too.
    text->flags = kObjSelected;
    plain->flags = 0;
    doc.currentGroupId = 0;
    GraphicObject *chartPart = group(5, -5);
    doc.currentGroupId = -5;
    rect(1, 1);
    doc.currentGroupId = 0;
    finishGroups(&doc);
    // The batch has ended, so the links are written by hand with the real handle. With the chart
    // part moved in and the text moved out, plain has nothing left once the chart part is removed.
    chartPart->groupId = groupOwnHandle(plain);
    text->groupId = 0;
    removeChartGroups(&doc, 0);
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(obj(1), text);
}

TEST_F(Groups, DeletingAGroupReleasesItsLockedMember) {
    GraphicObject *a = rect(0, 0), *locked = rect(50, 0);
    a->flags = locked->flags = kObjSelected;
    groupSelection(&doc);
    GraphicObject *g = obj(3);
    // Kept because the list hands out a freed handle again. Had the locked object kept this
    // groupId, it would turn up as a member of the next group made.
    const int16_t handle = groupOwnHandle(g);
    // Locked after the grouping, since groupSelection leaves locked objects outside.
    locked->flags |= kObjLocked;
    // What deleting the selection does: the group and its unlocked members go.
    for (int32_t i = 1; i <= 3; ++i)
        if (isObjectSelected(obj(i))) deleteObject(&doc, obj(i));
    EXPECT_EQ(locked->groupId, 0);
    EXPECT_EQ(count(), 1);
    // A new group gets the freed handle; the locked object is not in it.
    GraphicObject *b = rect(100, 100), *c = rect(200, 100);
    b->flags = c->flags = kObjSelected;
    ASSERT_EQ(groupSelection(&doc), 1);
    EXPECT_EQ(groupOwnHandle(obj(count())), handle);
    EXPECT_EQ(locked->groupId, 0);
    // 100 and not 50, so the locked object has no part in the new bounds either.
    EXPECT_EQ(obj(count())->bounds.x, 100);
}

TEST_F(Groups, SelectedGroupBoundsFollowTheirMembers) {
    GraphicObject *a = rect(0, 0), *b = rect(50, 0);
    a->flags = b->flags = kObjSelected;
    groupSelection(&doc);
    moveSelection(&doc, 10, 0);  // the group moves with its members
    EXPECT_EQ(obj(3)->bounds.x, 10);
    // Doubles x about the fixed point 10 and leaves y alone. After the move the group spans 10 to
    // 70, so its right edge goes to 130 and the width becomes 121, not twice 61.
    const ScaleRecord s{0, 0, 10, 0, 2.0, 1.0};
    scaleSelection(&doc, &s);
    EXPECT_EQ(obj(3)->bounds.x, 10);
    EXPECT_EQ(obj(3)->bounds.w, 121);
}

}  // namespace
