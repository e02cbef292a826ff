/*
 * Tests a list of variable-sized records addressed by a 1-based position, by pointer or by a small
 * numeric handle. Slots live in pages that grow to 4096 entries, while the records themselves stay
 * put when slots shift, so pointers remain good until a record is resized or freed. Deletion has
 * two steps: a record is marked first and leaves the list at a later compaction, which
 * objListCount with a second argument of 1 performs. Allocation failures are provoked with
 * vyrMemFailNext, and the tests then check that the list still holds what it held before.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/drawing/objlist.h"
#include "layer/core/vyrmem.h"
#include "tests/app/drawing/drawing_support.h"

namespace {

// Owns a list for the length of a test, so it is destroyed even when a failed ASSERT returns
// early.
struct ListPtr {
    ObjectList *list = objListCreate();
    ~ListPtr() { objListDestroy(list); }
};

// Appends n records of 4 bytes holding their number (1-based).
std::vector<int32_t *> fill(ObjectList *list, int n) {
    std::vector<int32_t *> made;
    for (int i = 1; i <= n; ++i) {
        auto *p = static_cast<int32_t *>(objListAppend(list, 4));
        EXPECT_NE(p, nullptr);
        *p = i;
        made.push_back(p);
    }
    return made;
}

std::vector<int32_t> contents(ObjectList *list) {
    std::vector<int32_t> v;
    // Reads count directly and does not compact, so records that are marked but not yet freed
    // would be included. Tests that delete call objListCount(list, 1) first.
    for (int32_t i = 1; i <= list->count; ++i) v.push_back(*static_cast<int32_t *>(objListGet(list, i)));
    return v;
}

TEST(ObjList, FreshListHasOnePageOfHundredSlots) {
    ListPtr l;
    ASSERT_NE(l.list, nullptr);
    EXPECT_EQ(l.list->pageCount, 1);
    EXPECT_EQ(l.list->pages[0].capacity, 100);
    EXPECT_EQ(objListCount(l.list, 1), 0);
    // A null list counts as empty, and destroying one is harmless.
    EXPECT_EQ(objListCount(nullptr, 1), 0);
    EXPECT_EQ(objListDestroy(nullptr), 0);
}

// How the pages look after n appends.
struct PageCase {
    int records;
    int pages;
    int firstCapacity;
    int lastCapacity;
};

class ObjListPages : public ::testing::TestWithParam<PageCase> {};

TEST_P(ObjListPages, GrowFromAHundredByDoublingUpToFullPages) {
    const PageCase c = GetParam();
    ListPtr l;
    fill(l.list, c.records);
    EXPECT_EQ(l.list->pageCount, c.pages);
    EXPECT_EQ(l.list->pages[0].capacity, c.firstCapacity);
    EXPECT_EQ(l.list->pages[c.pages - 1].capacity, c.lastCapacity);
    EXPECT_EQ(*static_cast<int32_t *>(objListGet(l.list, c.records)), c.records);
    EXPECT_EQ(objListGet(l.list, c.records + 1), nullptr);
    EXPECT_EQ(objListGet(l.list, 0), nullptr);
}

// Capacity doubles from 100, so record 101 gives 200 and record 201 gives 400. After 3200 the next
// doubling would be 6400 and is cut to 4096. Record 4097 then opens a second page, which again
// starts at 100, and 8193 opens a third.
INSTANTIATE_TEST_SUITE_P(Records, ObjListPages,
                         ::testing::Values(PageCase{100, 1, 100, 100}, PageCase{101, 1, 200, 200},
                                           PageCase{201, 1, 400, 400}, PageCase{3201, 1, 4096, 4096},
                                           PageCase{4096, 1, 4096, 4096}, PageCase{4097, 2, 4096, 100},
                                           PageCase{8193, 3, 4096, 100}));

TEST(ObjList, NewRecordsAreZeroAndCarryTheirSize) {
    ListPtr l;
    // 37 is no multiple of 8: the list must report the exact size asked for and still hand out an
    // address aligned to 8.
    auto *p = static_cast<uint8_t *>(objListAppend(l.list, 37));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 37; ++i) EXPECT_EQ(p[i], 0);
    EXPECT_EQ(objListDataSize(p), 37);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
}

TEST(ObjList, InsertAtCountAppendsAndBeyondIsRefused) {
    ListPtr l;
    fill(l.list, 3);
    // The index is the number of records that stay in front: 3 puts the new one last of four, and
    // 1 puts it right after the first. With four records present, 5 is out of range.
    auto *p = static_cast<int32_t *>(objListInsert(l.list, 4, 3));
    ASSERT_NE(p, nullptr);
    *p = 9;
    EXPECT_EQ(objListInsert(l.list, 4, 5), nullptr);
    EXPECT_EQ(objListInsert(l.list, 4, -1), nullptr);
    auto *q = static_cast<int32_t *>(objListInsert(l.list, 4, 1));
    *q = 7;
    EXPECT_EQ(contents(l.list), (std::vector<int32_t>{1, 7, 2, 3, 9}));
}

TEST(ObjList, InsertShiftsAcrossPageBorders) {
    ListPtr l;
    // 4100 records fill the first page and put four on the second, so inserting at the front has
    // to push the first page's last slot over the border.
    fill(l.list, 4100);
    auto *p = static_cast<int32_t *>(objListInsert(l.list, 4, 0));
    *p = 0;
    std::vector<int32_t> v = contents(l.list);
    ASSERT_EQ(v.size(), 4101u);
    // The inserted record holds 0 and the others hold 1 to 4100, so each value equals its offset
    // if no slot was lost or doubled.
    for (int i = 0; i <= 4100; ++i) ASSERT_EQ(v[i], i);
}

TEST(ObjList, MarkedRecordsStayVisibleUntilCompaction) {
    ListPtr l;
    auto made = fill(l.list, 6);
    // Marks the records holding 2 and 5. A count with 0 still sees six, and position 2 still gives
    // the marked record; the count with 1 frees both.
    objListMarkDeleted(l.list, made[1]);
    objListMarkDeleted(l.list, made[4]);
    EXPECT_EQ(objListCount(l.list, 0), 6);
    EXPECT_EQ(objListGet(l.list, 2), made[1]);
    EXPECT_EQ(objListCount(l.list, 1), 4);
    EXPECT_EQ(contents(l.list), (std::vector<int32_t>{1, 3, 4, 6}));
    // Pointers to the records kept are unchanged.
    EXPECT_EQ(objListGet(l.list, 4), made[5]);
    EXPECT_EQ(l.list->needsCompaction, 0);
}

TEST(ObjList, MarkAllAndAppendLeavesOneRecordAndNoHandles) {
    ListPtr l;
    // 250 records grow the first page to 400 slots. Once they have been freed and one record
    // appended, the page is back at 100 and the handle table is gone.
    auto made = fill(l.list, 250);
    EXPECT_EQ(objListAddHandle(l.list, made[3]), 1);
    for (int32_t *p : made) objListMarkDeleted(l.list, p);
    auto *p = static_cast<int32_t *>(objListAppend(l.list, 4));
    ASSERT_NE(p, nullptr);
    *p = 42;
    EXPECT_EQ(objListCount(l.list, 1), 1);
    EXPECT_EQ(contents(l.list), std::vector<int32_t>{42});
    EXPECT_EQ(l.list->handles, nullptr);
    EXPECT_EQ(objListHandleRecord(l.list, 1), nullptr);
    EXPECT_EQ(l.list->pages[0].capacity, 100);
}

TEST(ObjList, FreedFullPageIsReleasedAndLaterRecordsStayAddressed) {
    ListPtr l;
    auto made = fill(l.list, 3 * 4096 + 10);
    // Marks exactly the second of four pages; the last page holds just 10 records.
    for (int i = 4096; i < 2 * 4096; ++i) objListMarkDeleted(l.list, made[i]);
    EXPECT_EQ(objListCount(l.list, 1), 2 * 4096 + 10);
    std::vector<int32_t> v = contents(l.list);
    for (int i = 0; i < 4096; ++i) ASSERT_EQ(v[i], i + 1);
    // The records behind the freed page move up by 4096 positions, so position 4097 now holds
    // 8193.
    for (int i = 4096; i < 2 * 4096 + 10; ++i) ASSERT_EQ(v[i], i + 4096 + 1);
    EXPECT_EQ(objListGet(l.list, 2 * 4096 + 10), made.back());
    // The emptied page ends up behind the pages in use, with its slot array released.
    EXPECT_EQ(l.list->pages[3].capacity, 0);
    EXPECT_EQ(l.list->pages[3].slots, nullptr);
    // Appending reaches the released page again.
    fill(l.list, 5000);
    EXPECT_EQ(objListCount(l.list, 1), 2 * 4096 + 5010);
    EXPECT_EQ(*static_cast<int32_t *>(objListGet(l.list, 2 * 4096 + 5010)), 5000);
}

TEST(ObjList, ResizeMovesOnlyThatRecordAndKeepsItsHandle) {
    ListPtr l;
    auto made = fill(l.list, 3);
    void *data = made[1];
    const void *before = data;
    const int16_t h = objListAddHandle(l.list, data);
    // The pointer is passed by address because the record moves: the call stores the new place in
    // data, and the handle must follow it. Old bytes are kept, and the added ones are zero.
    ASSERT_EQ(objListResize(l.list, &data, 4000), 1);
    EXPECT_NE(data, before);  // the pointer taken before is stale
    EXPECT_EQ(objListGet(l.list, 2), data);
    EXPECT_EQ(objListHandleRecord(l.list, h), data);
    EXPECT_EQ(*static_cast<int32_t *>(data), 2);
    EXPECT_EQ(static_cast<uint8_t *>(data)[3999], 0);
    EXPECT_EQ(objListDataSize(data), 4000);
    EXPECT_EQ(objListGet(l.list, 1), made[0]);
    EXPECT_EQ(objListGet(l.list, 3), made[2]);
}

// A refused resize must leave the caller's pointer and the record's size as they were, whether the
// record belongs to another list or memory runs out.
TEST(ObjList, ResizeRefusesForeignRecordsAndFailedAllocation) {
    ListPtr l, other;
    auto made = fill(l.list, 2);
    auto foreign = fill(other.list, 1);
    void *f = foreign[0];
    EXPECT_EQ(objListResize(l.list, &f, 100), 0);
    void *d = made[0];
    vyrMemFailNext();
    EXPECT_EQ(objListResize(l.list, &d, 100000), 0);
    EXPECT_EQ(d, made[0]);
    EXPECT_EQ(objListDataSize(d), 4);
}

TEST(ObjList, FailedAllocationLeavesTheRecords) {
    ListPtr l;
    // Exactly 100 records use up the first page's slots, so the next append needs more memory and
    // meets the armed failure. The same append then succeeds, as the failure applies to one
    // allocation.
    fill(l.list, 100);
    vyrMemFailNext();
    EXPECT_EQ(objListAppend(l.list, 4), nullptr);
    EXPECT_EQ(objListCount(l.list, 1), 100);
    auto *p = static_cast<int32_t *>(objListAppend(l.list, 4));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(objListCount(l.list, 1), 101);
}

// Records of many sizes, small ones sharing memory with their neighbours:
// each keeps its own bytes while others are freed, resized and appended.
TEST(ObjList, RecordsKeepTheirBytesWhileTheirNeighboursComeAndGo) {
    ListPtr l;
    // Sizes spread from 1 to 700 bytes; record 1, for example, gets 38.
    auto sizeOf = [](int32_t i) { return 1 + (i * 37) % 700; };
    // Fills a record with the low byte of its number, so neighbours hold different values and a
    // write across a border shows up.
    auto stamp = [](void *p, int32_t size, int32_t i) { std::memset(p, i & 0xFF, static_cast<size_t>(size)); };
    auto intact = [](const void *p, int32_t size, int32_t i) {
        const auto *b = static_cast<const uint8_t *>(p);
        for (int32_t k = 0; k < size; ++k)
            if (b[k] != (i & 0xFF)) return false;
        return true;
    };
    constexpr int32_t n = 3000;
    std::vector<void *> made;
    for (int32_t i = 0; i < n; ++i) {
        void *p = objListAppend(l.list, sizeOf(i));
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u) << i;
        for (int32_t k = 0; k < sizeOf(i); ++k) ASSERT_EQ(static_cast<uint8_t *>(p)[k], 0) << i;
        stamp(p, sizeOf(i), i);
        made.push_back(p);
    }
    for (int32_t i = 0; i < n; i += 2) objListMarkDeleted(l.list, made[static_cast<size_t>(i)]);
    ASSERT_EQ(objListCount(l.list, 1), n / 2);
    // Every third survivor grows and every fifth shrinks, out of its place.
    for (int32_t k = 1; k <= n / 2; ++k) {
        // The even numbers were freed, so survivor k is the record made as 2k - 1: the first is 1
        // and the last, k = 1500, is 2999.
        const int32_t i = 2 * k - 1;
        void *p = objListGet(l.list, k);
        ASSERT_EQ(p, made[static_cast<size_t>(i)]);
        ASSERT_TRUE(intact(p, sizeOf(i), i)) << i;
        // Growth is tested first, so k = 15 grows rather than shrinks. Zero means the record is
        // left alone.
        const int32_t size = k % 3 == 0 ? sizeOf(i) + 900 : k % 5 == 0 ? 1 : 0;
        if (size == 0) continue;
        ASSERT_EQ(objListResize(l.list, &p, size), 1) << i;
        // After a shrink only the bytes that still fit can be compared, hence the smaller of the
        // two sizes.
        ASSERT_TRUE(intact(p, std::min(size, sizeOf(i)), i)) << i;
        for (int32_t b = sizeOf(i); b < size; ++b) ASSERT_EQ(static_cast<uint8_t *>(p)[b], 0) << i;
        // Stamped again over its full new size, so the final pass can check each survivor by the
        // size the list reports.
        stamp(p, size, i);
        made[static_cast<size_t>(i)] = p;
    }
    // Appends small records while there are gaps left by the freed and moved ones; the survivors
    // must not be touched.
    fill(l.list, 500);
    for (int32_t k = 1; k <= n / 2; ++k) {
        const int32_t i = 2 * k - 1;
        const int32_t size = objListDataSize(objListGet(l.list, k));
        EXPECT_TRUE(intact(objListGet(l.list, k), size, i)) << i;
    }
    EXPECT_EQ(*static_cast<int32_t *>(objListGet(l.list, n / 2 + 500)), 500);
}

TEST(ObjList, CopyRecordCopiesTheWholeRecord) {
    ListPtr a, b;
    auto made = fill(a.list, 2);
    auto *p = static_cast<int32_t *>(objListCopyRecord(a.list, b.list, 2));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(*p, 2);
    EXPECT_EQ(objListDataSize(p), 4);
    // A marked record is refused as a source although it still holds position 1. Position 3 lies
    // past the end.
    objListMarkDeleted(a.list, made[0]);
    EXPECT_EQ(objListCopyRecord(a.list, b.list, 1), nullptr);
    EXPECT_EQ(objListCopyRecord(a.list, b.list, 3), nullptr);
}

// One move among the records 1 to 4: the direction, the 1-based position, and the order expected
// afterwards.
struct MoveCase {
    bool toEnd;
    int index;
    std::vector<int32_t> expected;
};

class ObjListMoves : public ::testing::TestWithParam<MoveCase> {};

TEST_P(ObjListMoves, ReorderOnlySlots) {
    const MoveCase c = GetParam();
    ListPtr l;
    fill(l.list, 4);
    if (c.toEnd) objListMoveToEnd(l.list, c.index);
    else objListMoveToFront(l.list, c.index);
    EXPECT_EQ(contents(l.list), c.expected);
}

// Moving a record to where it already is, or naming a position outside 1 to 4, leaves the order as
// it was.
INSTANTIATE_TEST_SUITE_P(Moves, ObjListMoves,
                         ::testing::Values(MoveCase{true, 2, {1, 3, 4, 2}}, MoveCase{true, 4, {1, 2, 3, 4}},
                                           MoveCase{false, 3, {3, 1, 2, 4}}, MoveCase{false, 1, {1, 2, 3, 4}},
                                           MoveCase{true, 5, {1, 2, 3, 4}}, MoveCase{false, 0, {1, 2, 3, 4}}));

TEST(ObjList, HandlesGiveTheLowestEmptyEntry) {
    ListPtr l;
    auto made = fill(l.list, 150);
    // Handles start at 1, and the 101st makes the table grow from 100 to 200 entries.
    for (int i = 0; i < 120; ++i) EXPECT_EQ(objListAddHandle(l.list, made[i]), i + 1);
    EXPECT_EQ(l.list->handleCapacity, 200);
    objListDropHandle(l.list, 7);
    objListDropHandle(l.list, 50);
    EXPECT_EQ(objListHandleRecord(l.list, 7), nullptr);
    // Emptied entries are used again from the lowest up, so 7 comes before 50, and only then does
    // the table go on at 121.
    EXPECT_EQ(objListAddHandle(l.list, made[140]), 7);
    EXPECT_EQ(objListAddHandle(l.list, made[141]), 50);
    EXPECT_EQ(objListAddHandle(l.list, made[142]), 121);
    EXPECT_EQ(objListHandleRecord(l.list, 0), nullptr);
    EXPECT_EQ(objListHandleRecord(l.list, 5000), nullptr);
    EXPECT_EQ(objListHandleRecord(l.list, -3), nullptr);
}

TEST(ObjList, HandleOfAFreedRecordIsEmptied) {
    ListPtr l;
    auto made = fill(l.list, 3);
    const int16_t h = objListAddHandle(l.list, made[1]);
    objListMarkDeleted(l.list, made[1]);
    // Compaction frees the marked record and empties its handle; without that, the lookup would
    // return a pointer to freed memory.
    objListCount(l.list, 1);
    EXPECT_EQ(objListHandleRecord(l.list, h), nullptr);
}

using ObjListAlerts = drawtest::LibTest;

TEST_F(ObjListAlerts, HandlesStopBeforeTheyWouldTurnNegative) {
    ListPtr l;
    auto made = fill(l.list, 1);
    // One record may hold many handles, so a single record is enough to use up the whole range.
    // Handles are 16-bit, and -1 reports failure, so numbering has to stop while they are still
    // positive.
    for (int i = 0; i < kObjListMaxHandle; ++i) ASSERT_EQ(objListAddHandle(l.list, made[0]), i + 1);
    EXPECT_EQ(objListAddHandle(l.list, made[0]), -1);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_NE(drawtest::boxes()[0].find("memory"), std::string::npos);
}

TEST_F(ObjListAlerts, FailedHandleGrowthAlertsAndReportsMinusOne) {
    ListPtr l;
    auto made = fill(l.list, 1);
    // The first handle needs memory for the table, so the armed failure hits it. The retry gets
    // handle 1, which shows that the failed call used up no entry.
    vyrMemFailNext();
    EXPECT_EQ(objListAddHandle(l.list, made[0]), -1);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_NE(drawtest::boxes()[0].find("memory"), std::string::npos);
    EXPECT_EQ(objListAddHandle(l.list, made[0]), 1);
}

TEST(ObjList, ClearKeepsTheListUsable) {
    ListPtr l;
    fill(l.list, 5000);
    objListClear(l.list);
    // Clearing drops the pages but not the list itself; the next append starts again with a page
    // of 100 slots.
    EXPECT_EQ(l.list->pageCount, 0);
    EXPECT_EQ(objListCount(l.list, 1), 0);
    fill(l.list, 3);
    EXPECT_EQ(l.list->pages[0].capacity, 100);
    EXPECT_EQ(contents(l.list), (std::vector<int32_t>{1, 2, 3}));
}

}  // namespace
