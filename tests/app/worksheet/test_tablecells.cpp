// The cell store of one column: texts of every length, addresses that stay
// put, slots given back and taken again, and memory running out.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "app/worksheet/tablecells.h"
#include "layer/core/vyrmem.h"

namespace {

class CellStore : public ::testing::Test {
protected:
    void SetUp() override {
        column_.handles = static_cast<uint32_t *>(vyrMalloc(static_cast<int32_t>(sizeof(uint32_t) * kLines)));
        ASSERT_NE(column_.handles, nullptr);
        texts_.assign(kLines, std::string());
    }
    void TearDown() override { cellColumnFree(column_); }

    int put(int32_t line, const std::string &text) {
        int ok = cellStoreText(column_, &column_.handles[line], text.data(), static_cast<int32_t>(text.size()));
        if (ok) texts_[static_cast<size_t>(line)] = text;
        return ok;
    }
    std::string get(int32_t line) const { return cellHandleText(column_, column_.handles[line]); }
    // Every line against what was last stored in it.
    void expectAll() const {
        int wrong = 0;
        for (int32_t l = 0; l < kLines && wrong < 5; ++l)
            if (get(l) != texts_[static_cast<size_t>(l)]) {
                ADD_FAILURE() << "line " << l << ": \"" << get(l) << "\" instead of \"" << texts_[static_cast<size_t>(l)]
                              << "\"";
                ++wrong;
            }
    }
    static std::string textOf(size_t len, int32_t seed) {
        std::string s;
        for (size_t i = 0; i < len; ++i)
            s += static_cast<char>('!' + (static_cast<uint32_t>(seed) * 31u + static_cast<uint32_t>(i)) % 90u);
        return s;
    }

    static constexpr int32_t kLines = 20000;
    TableCellColumn column_{};
    std::vector<std::string> texts_;
};

TEST_F(CellStore, TextsOfEveryLengthAreKeptThroughRewritesOfOtherLengths) {
    for (int32_t l = 0; l < kLines; ++l) ASSERT_EQ(put(l, textOf(static_cast<size_t>(l % 61), l)), 1);
    expectAll();
    // Each line moves to another length, and so to another slot size, or stays.
    for (int32_t l = 0; l < kLines; ++l) ASSERT_EQ(put(l, textOf(static_cast<size_t>((l * 7 + 3) % 61), l + 1)), 1);
    expectAll();
    for (int32_t l = 0; l < kLines; l += 3) {
        ASSERT_EQ(put(l, ""), 1);
        EXPECT_EQ(column_.handles[l], 0u);
    }
    expectAll();
}

TEST_F(CellStore, AnAddressStaysPutUntilItsCellIsWritten) {
    ASSERT_EQ(put(0, "12.345678"), 1);
    const char *first = cellHandleText(column_, column_.handles[0]);
    for (int32_t l = 1; l < kLines; ++l) ASSERT_EQ(put(l, textOf(static_cast<size_t>(l % 12), l)), 1);
    EXPECT_EQ(cellHandleText(column_, column_.handles[0]), first);
    EXPECT_STREQ(first, "12.345678");
}

TEST_F(CellStore, SlotsGivenBackAreTakenAgainWithoutTouchingOthers) {
    for (int32_t l = 0; l < kLines; ++l) ASSERT_EQ(put(l, textOf(10, l)), 1);
    // Free every other line, then refill them in another order: reused slots
    // must hold the new texts and leave their neighbours alone.
    for (int32_t l = 0; l < kLines; l += 2) ASSERT_EQ(put(l, ""), 1);
    for (int32_t l = kLines - 2; l >= 0; l -= 2) ASSERT_EQ(put(l, textOf(11, -l)), 1);
    expectAll();
    // Freeing and refilling within the same size reuses the freed slots.
    const std::string before = get(5);
    ASSERT_EQ(put(4, ""), 1);
    ASSERT_EQ(put(6, ""), 1);
    ASSERT_EQ(put(4, "abcdefghij"), 1);
    ASSERT_EQ(put(6, "0123456789"), 1);
    EXPECT_EQ(get(5), before);
    expectAll();
}

TEST_F(CellStore, AutomaticTitlesReadAsTheirTextsAndGiveWayToTexts) {
    const std::string longWord(58, 'w');
    struct Case {
        int32_t line;
        const char *word;
        std::string text;
    } cases[] = {
        {0, "Line", "Line 0"},
        {7, "Line", "Line 7"},
        {4095, "Line", "Line 4095"},
        {4096, "Line", "Line 4096"},
        {kLines - 1, "Line", "Line " + std::to_string(kLines - 1)},
        // Another word than the column's first is stored as text.
        {11, "Zeile", "Zeile 11"},
        {12, "", " 12"},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(cellStoreTitle(column_, &column_.handles[c.line], c.word, c.line), 1) << c.text;
        texts_[static_cast<size_t>(c.line)] = c.text;
    }
    expectAll();
    for (const Case &c : cases)
        EXPECT_EQ(cellHandleLength(column_, column_.handles[c.line]), static_cast<int32_t>(c.text.size())) << c.text;

    // A long word is cut with its number to sixty characters, in a column of its own.
    TableCellColumn other{};
    uint32_t handles[3] = {};
    other.handles = handles;
    ASSERT_EQ(cellStoreTitle(other, &handles[0], longWord.c_str(), 123), 1);
    EXPECT_EQ(std::string(cellHandleText(other, handles[0])), (longWord + " 123").substr(0, 60));
    EXPECT_EQ(cellHandleLength(other, handles[0]), 60);
    ASSERT_EQ(cellStoreTitle(other, &handles[1], longWord.c_str(), 2000000), 1);  // beyond any line
    EXPECT_EQ(std::string(cellHandleText(other, handles[1])), (longWord + " 2000000").substr(0, 60));
    other.handles = nullptr;
    cellColumnFree(other);

    // Texts replace titles and titles texts, of every slot size.
    ASSERT_EQ(put(7, "1.5"), 1);
    ASSERT_EQ(put(4095, std::string(60, 'x')), 1);
    ASSERT_EQ(put(4096, ""), 1);
    EXPECT_EQ(column_.handles[4096], 0u);
    ASSERT_EQ(put(20, std::string(61 - 1, 'y')), 1);
    ASSERT_EQ(cellStoreTitle(column_, &column_.handles[20], "Line", 20), 1);
    texts_[20] = "Line 20";
    expectAll();
}

TEST_F(CellStore, TitleTextsStayPutAndThreadsReadingThemAgree) {
    for (int32_t l = 0; l < kLines; ++l) ASSERT_EQ(cellStoreTitle(column_, &column_.handles[l], "Line", l), 1);
    std::vector<const char *> seen[4];
    std::vector<std::thread> readers;
    for (auto &s : seen)
        readers.emplace_back([this, &s] {
            for (int32_t l = 0; l < kLines; ++l) s.push_back(cellHandleText(column_, column_.handles[l]));
        });
    for (auto &t : readers) t.join();
    for (int32_t l = 0; l < kLines; ++l) {
        const auto i = static_cast<size_t>(l);
        ASSERT_EQ(std::string(seen[0][i]), "Line " + std::to_string(l));
        for (const auto &s : seen) ASSERT_EQ(s[i], seen[0][i]) << "line " << l;
        ASSERT_EQ(cellHandleText(column_, column_.handles[l]), seen[0][i]);
    }
}

struct FailCase {
    const char *what;
    int32_t filled;       // lines of ten characters stored before
    const char *earlier;  // text in the failing line before, or ""
};

class CellStoreOutOfMemory : public CellStore, public ::testing::WithParamInterface<FailCase> {};

TEST_P(CellStoreOutOfMemory, KeepsTheOldTextAndFailsCleanly) {
    const FailCase &c = GetParam();
    const int32_t line = kLines - 1;
    if (*c.earlier) {
        ASSERT_EQ(put(line, c.earlier), 1);
    }
    for (int32_t l = 0; l < c.filled; ++l) ASSERT_EQ(put(l, textOf(10, l)), 1);
    const uint32_t handle = column_.handles[line];
    vyrMemFailNext();
    EXPECT_EQ(cellStoreText(column_, &column_.handles[line], "0123456789", 10), 0) << c.what;
    EXPECT_EQ(column_.handles[line], handle);
    EXPECT_EQ(get(line), c.earlier);
    // The store works again once memory is there.
    ASSERT_EQ(put(line, "0123456789"), 1);
    expectAll();
}

INSTANTIATE_TEST_SUITE_P(Cases, CellStoreOutOfMemory,
                         ::testing::Values(FailCase{"the column's first pool", 0, ""},
                                           FailCase{"the record of a new size", 0, "ab"},
                                           FailCase{"the next chunk of a size", 8, ""},
                                           FailCase{"a larger chunk beside an older text", 64, "ab"}));

// Slots handed out as runs and filled by writers of their own parts, in any
// order, give the handles and texts of storing the same lines one by one;
// stores one by one then go on alike.
TEST_F(CellStore, ReservedSlotsFilledPartByPartAreThoseOfStoringOneByOne) {
    TableCellColumn reference{};
    reference.handles = static_cast<uint32_t *>(vyrMalloc(static_cast<int32_t>(sizeof(uint32_t) * kLines)));
    ASSERT_NE(reference.handles, nullptr);
    auto both = [&](int32_t line, const std::string &text) {
        ASSERT_EQ(put(line, text), 1);
        ASSERT_EQ(cellStoreText(reference, &reference.handles[line], text.data(), static_cast<int32_t>(text.size())), 1);
    };
    // Texts before, so that the runs start inside a chunk and cross several.
    for (int32_t l = 0; l < 37; ++l) both(l, textOf(static_cast<size_t>(1 + l % 11), l));
    const int32_t from = 37, to = 15000, parts = 3;
    auto lengthOf = [](int32_t l) { return static_cast<size_t>(l % 13 == 0 ? 60 : l % 7 == 0 ? 0 : 9 + l % 3); };
    int32_t counts[kCellSlotClasses] = {};
    for (int32_t l = from; l < to; ++l)
        if (lengthOf(l)) ++counts[cellSlotClass(static_cast<int32_t>(lengthOf(l)))];
    uint32_t first[kCellSlotClasses];
    ASSERT_EQ(cellReserveSlots(column_, counts, first), 1);
    // Each part's writers start where the parts before it end.
    std::vector<std::vector<CellSlotWriter>> writers(parts);
    for (int32_t p = 0; p < parts; ++p) {
        for (int c = 0; c < kCellSlotClasses; ++c) writers[static_cast<size_t>(p)].push_back(CellSlotWriter{first[c]});
        for (int32_t l = from + (to - from) * p / parts; l < from + (to - from) * (p + 1) / parts; ++l)
            if (lengthOf(l)) ++first[cellSlotClass(static_cast<int32_t>(lengthOf(l)))];
    }
    std::vector<std::thread> threads;
    for (int32_t p = parts - 1; p >= 0; --p)
        threads.emplace_back([&, p] {
            for (int32_t l = from + (to - from) * p / parts; l < from + (to - from) * (p + 1) / parts; ++l) {
                const size_t len = lengthOf(l);
                if (!len) continue;
                const std::string text = textOf(len, l);
                CellSlotWriter &w = writers[static_cast<size_t>(p)][static_cast<size_t>(cellSlotClass(static_cast<int32_t>(len)))];
                column_.handles[l] = cellWriteReserved(column_, w, text.data(), static_cast<int32_t>(len));
            }
        });
    for (std::thread &t : threads) t.join();
    for (int32_t l = from; l < to; ++l) {
        if (lengthOf(l)) texts_[static_cast<size_t>(l)] = textOf(lengthOf(l), l);
        if (lengthOf(l)) {
            ASSERT_EQ(cellStoreText(reference, &reference.handles[l], texts_[static_cast<size_t>(l)].data(),
                                    static_cast<int32_t>(lengthOf(l))), 1);
        }
    }
    for (int32_t l = to; l < kLines; ++l) both(l, textOf(static_cast<size_t>(1 + l % 60), l));
    expectAll();
    for (int32_t l = 0; l < kLines; ++l) ASSERT_EQ(column_.handles[l], reference.handles[l]) << "line " << l;
    cellColumnFree(reference);
}

// Texts stored through an appender, into a column with room reserved or
// none, with slots given back in one size, across chunks and with stores of
// its own in between, leave the column as storing them one by one does.
TEST_F(CellStore, AnAppenderStoresAsStoringOneByOneDoes) {
    for (const bool reserved : {false, true}) {
        SCOPED_TRACE(reserved ? "room reserved" : "no room");
        cellColumnFree(column_);
        column_.handles = static_cast<uint32_t *>(vyrMalloc(static_cast<int32_t>(sizeof(uint32_t) * kLines)));
        TableCellColumn reference{};
        reference.handles = static_cast<uint32_t *>(vyrMalloc(static_cast<int32_t>(sizeof(uint32_t) * kLines)));
        ASSERT_NE(reference.handles, nullptr);
        if (reserved) {
            int32_t counts[kCellSlotClasses] = {};
            for (int &c : counts) c = 700;
            ASSERT_EQ(cellReserveTexts(column_, counts), 1);
            ASSERT_EQ(cellReserveTexts(reference, counts), 1);
        }
        auto lengthOf = [](int32_t l) { return static_cast<int32_t>(l % 17 == 0 ? 60 : 9 + l % 4); };
        // Texts before, then some of one size given back.
        for (int32_t l = 0; l < 50; ++l) {
            ASSERT_EQ(put(l, textOf(static_cast<size_t>(lengthOf(l)), l)), 1);
            ASSERT_EQ(cellStoreText(reference, &reference.handles[l], texts_[static_cast<size_t>(l)].data(), lengthOf(l)), 1);
        }
        for (int32_t l = 1; l < 50; l += 4) {
            ASSERT_EQ(put(l, ""), 1);
            ASSERT_EQ(cellStoreText(reference, &reference.handles[l], "", 0), 1);
        }
        {
            CellAppender appender(column_);
            for (int32_t l = 50; l < kLines; ++l) {
                const std::string text = textOf(static_cast<size_t>(lengthOf(l)), l);
                if (l % 5000 == 0) {
                    // A store of the column's own between the appender's.
                    appender.finish();
                    ASSERT_EQ(put(l, text), 1);
                } else {
                    column_.handles[l] = appender.store(text.data(), lengthOf(l));
                    ASSERT_NE(column_.handles[l], 0u);
                    texts_[static_cast<size_t>(l)] = text;
                }
                ASSERT_EQ(cellStoreText(reference, &reference.handles[l], text.data(), lengthOf(l)), 1);
            }
        }
        expectAll();
        for (int32_t l = 0; l < kLines; ++l) ASSERT_EQ(column_.handles[l], reference.handles[l]) << "line " << l;
        // Later stores go on alike.
        uint32_t a = 0, b = 0;
        ASSERT_EQ(cellStoreText(column_, &a, "after", 5), 1);
        ASSERT_EQ(cellStoreText(reference, &b, "after", 5), 1);
        EXPECT_EQ(a, b);
        cellColumnFree(reference);
    }
}

// Touching the slots ahead, within a chunk, across chunks and beyond those
// there, changes no text and no later store.
TEST_F(CellStore, TouchingSlotsAheadChangesNothing) {
    TableCellColumn reference{};
    reference.handles = static_cast<uint32_t *>(vyrMalloc(static_cast<int32_t>(sizeof(uint32_t) * kLines)));
    ASSERT_NE(reference.handles, nullptr);
    int32_t counts[kCellSlotClasses] = {};
    cellTouchAhead(column_, counts);  // no pool yet
    for (int32_t l = 0; l < kLines; ++l) {
        const std::string text = textOf(static_cast<size_t>(l % 3 ? 10 : 58), l);
        if (l % 1000 == 0) {
            for (int c = 0; c < kCellSlotClasses; ++c) counts[c] = l % 3000 == 0 ? 1 : 5000;
            cellTouchAhead(column_, counts);
        }
        ASSERT_EQ(put(l, text), 1);
        ASSERT_EQ(cellStoreText(reference, &reference.handles[l], text.data(), static_cast<int32_t>(text.size())), 1);
    }
    expectAll();
    for (int32_t l = 0; l < kLines; ++l) ASSERT_EQ(column_.handles[l], reference.handles[l]) << "line " << l;
    cellColumnFree(reference);
}

TEST_F(CellStore, SlotsAreNotReservedBesideFreeOnesNorWithoutMemory) {
    for (int32_t l = 0; l < 100; ++l) ASSERT_EQ(put(l, textOf(10, l)), 1);
    int32_t counts[kCellSlotClasses] = {};
    counts[cellSlotClass(10)] = 500;
    uint32_t first[kCellSlotClasses];
    // Out of memory: nothing handed out, and storing goes on where it was.
    const uint32_t next = column_.handles[99] + 1;
    vyrMemFailNext();
    EXPECT_EQ(cellReserveSlots(column_, counts, first), 0);
    ASSERT_EQ(put(100, textOf(10, 100)), 1);
    EXPECT_EQ(column_.handles[100], next);
    // A slot given back is taken first one by one: no run beside it.
    ASSERT_EQ(put(50, ""), 1);
    EXPECT_EQ(cellReserveSlots(column_, counts, nullptr), -1);
    EXPECT_EQ(cellReserveSlots(column_, counts, first), -1);
    ASSERT_EQ(put(101, textOf(10, 101)), 1);
    expectAll();
}

// Room made beforehand, as a file's reader makes it from the start of a
// column: for every text, after texts of the size, too little, far too much,
// in the middle of a chunk, for the longest texts.
struct RoomCase {
    const char *what;
    int32_t before;    // lines stored before the room is made
    int32_t room;      // texts of the size made room for
    size_t length;     // of the texts stored
};

class CellStoreRoom : public CellStore, public ::testing::WithParamInterface<RoomCase> {};

TEST_P(CellStoreRoom, TextsStoredInTheRoomReadBackStayPutAndGiveWay) {
    const RoomCase &c = GetParam();
    for (int32_t l = 0; l < c.before; ++l) ASSERT_EQ(put(l, textOf(c.length, l)), 1);
    const char *first = c.before ? cellHandleText(column_, column_.handles[0]) : nullptr;
    int32_t counts[kCellSlotClasses] = {};
    counts[c.length / 4] = c.room;
    counts[kCellSlotClasses - 1 - c.length / 4] = c.room / 2;  // a size that may stay unused
    ASSERT_EQ(cellReserveTexts(column_, counts), 1) << c.what;
    // Mostly texts of the size, some of others.
    for (int32_t l = c.before; l < kLines; ++l)
        ASSERT_EQ(put(l, textOf(l % 7 ? c.length : static_cast<size_t>(l % 61), l)), 1) << c.what;
    expectAll();
    if (first) {
        EXPECT_EQ(cellHandleText(column_, column_.handles[0]), first) << c.what;
    }
    // Texts rewritten, emptied and stored again in freed slots, as without the room.
    for (int32_t l = 0; l < kLines; l += 5) ASSERT_EQ(put(l, l % 2 ? "" : textOf((c.length + 5) % 61, -l)), 1);
    for (int32_t l = 5; l < kLines; l += 10) ASSERT_EQ(put(l, textOf(c.length, l + 3)), 1);
    expectAll();
}

INSTANTIATE_TEST_SUITE_P(Cases, CellStoreRoom,
                         ::testing::Values(RoomCase{"room for every text", 0, 20000, 10},
                                           RoomCase{"after texts of the size", 100, 20000, 10},
                                           RoomCase{"too little room", 0, 6000, 10},
                                           RoomCase{"far too much room", 0, 90000, 10},
                                           RoomCase{"room from the middle of a chunk", 1000, 5000, 23},
                                           RoomCase{"the longest texts", 0, 20000, 60}));

TEST_F(CellStore, RoomThatFindsNoMemoryLeavesTheColumnWorking) {
    int32_t counts[kCellSlotClasses] = {};
    counts[2] = kLines;
    // The column's pool, then a size's record, then the block itself fail.
    vyrMemFailNext();
    EXPECT_EQ(cellReserveTexts(column_, counts), 0);
    ASSERT_EQ(put(0, "ab"), 1);
    vyrMemFailNext();
    EXPECT_EQ(cellReserveTexts(column_, counts), 0);
    ASSERT_EQ(put(1, "0123456789"), 1);
    vyrMemFailNext();
    EXPECT_EQ(cellReserveTexts(column_, counts), 0);
    for (int32_t l = 2; l < kLines; ++l) ASSERT_EQ(put(l, textOf(10, l)), 1);
    expectAll();
    // Titles made ready find no memory either, and the store goes on.
    TableCellColumn titles{};
    vyrMemFailNext();
    EXPECT_FALSE(cellTitlesReady(titles, "Line"));
    EXPECT_TRUE(cellTitlesReady(titles, "Line"));
    cellColumnFree(titles);
}

TEST(CellColumns, FreeingLargeColumnsTogetherLeavesOtherBlocksAlone) {
    // Columns long enough to be given back page by page, with blocks of
    // others allocated between theirs.
    constexpr int32_t kColumns = 4, kLines = 70000, kOther = 300000;
    TableCellColumn columns[kColumns] = {};
    std::vector<unsigned char *> others;
    const auto other = [&] {
        auto *p = static_cast<unsigned char *>(vyrMalloc(kOther));
        ASSERT_NE(p, nullptr);
        for (int32_t i = 0; i < kOther; ++i) p[i] = static_cast<unsigned char>(i % 253 + 1);
        others.push_back(p);
    };
    for (TableCellColumn &column : columns) {
        other();
        column.handles = static_cast<uint32_t *>(vyrMalloc(static_cast<int32_t>(sizeof(uint32_t) * kLines)));
        ASSERT_NE(column.handles, nullptr);
        int32_t counts[kCellSlotClasses] = {};
        counts[2] = kLines / 2;
        ASSERT_EQ(cellReserveTexts(column, counts), 1);
        other();
        for (int32_t l = 0; l < kLines; ++l) {
            const std::string text = std::to_string(l * 7919 % 1000003) + ".5";
            ASSERT_EQ(cellStoreText(column, &column.handles[l], text.data(), static_cast<int32_t>(text.size())), 1);
        }
        other();
    }
    EXPECT_STREQ(cellHandleText(columns[3], columns[3].handles[kLines - 1]), "320419.5");
    cellColumnsFree(columns, kColumns, kLines);
    for (const TableCellColumn &column : columns) {
        EXPECT_EQ(column.handles, nullptr);
        EXPECT_EQ(column.pool, nullptr);
    }
    for (unsigned char *p : others) {
        for (int32_t i = 0; i < kOther; ++i) ASSERT_EQ(p[i], i % 253 + 1) << i;
        vyrFree(p);
    }
}

TEST_F(CellStore, ATitleThatFindsNoMemoryKeepsTheOldText) {
    ASSERT_EQ(put(3, "kept"), 1);
    vyrMemFailNext();
    EXPECT_EQ(cellStoreTitle(column_, &column_.handles[3], "Line", 3), 0);
    expectAll();
}

}  // namespace
