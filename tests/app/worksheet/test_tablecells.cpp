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

TEST_F(CellStore, ATitleThatFindsNoMemoryKeepsTheOldText) {
    ASSERT_EQ(put(3, "kept"), 1);
    vyrMemFailNext();
    EXPECT_EQ(cellStoreTitle(column_, &column_.handles[3], "Line", 3), 0);
    expectAll();
}

}  // namespace
