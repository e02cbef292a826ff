// The cell store of one column: texts of every length, addresses that stay
// put, slots given back and taken again, and memory running out.
#include <gtest/gtest.h>

#include <string>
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

}  // namespace
