// The in-place sort through compare and exchange callbacks, and the
// worksheet's line sort by one column.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "app/chart/chartdata.h"
#include "app/worksheet/sort.h"
#include "layer/core/vyraccess.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrmem.h"
#include "platform/pf_form.h"
#include "tests/app/worksheet/test_tabledoc_fixture.h"
#include "tests/app/worksheet/test_tablewin_fixture.h"

using tabletest::Table;
using tabletest::boxes;

namespace {

// Counts what the sort asks of its callbacks.
struct Probe {
    // The counters are static because the sort takes plain function pointers, which carry no
    // object. They pile up across sorts, so a test calls reset() before a sort it wants to
    // measure.
    static inline int64_t compares = 0;
    static inline std::vector<std::pair<const void *, const void *>> exchanges;
    static inline bool recordExchanges = false;

    // Reads through memcpy, so the element address needs no particular alignment. It returns -1, 0
    // or 1 rather than x - y, which could overflow 32 bits and would not fit the 16-bit result.
    static int16_t compareInts(const void *a, const void *b) {
        ++compares;
        int32_t x, y;
        std::memcpy(&x, a, 4);
        std::memcpy(&y, b, 4);
        return static_cast<int16_t>((x > y) - (x < y));
    }
    // Swaps four bytes whatever size the sort passes in the first argument, so it suits int32_t
    // elements only. The recorded pairs are addresses in the order given, which lets a test check
    // both distance and direction.
    static void exchangeInts(int32_t, void *a, void *b, void *) {
        if (recordExchanges) exchanges.emplace_back(a, b);
        std::swap(*static_cast<int32_t *>(a), *static_cast<int32_t *>(b));
    }
    static void reset() {
        compares = 0;
        exchanges.clear();
        recordExchanges = false;
    }
};

void sortInts(std::vector<int32_t> &v) {
    sortArray(v.data(), static_cast<int32_t>(v.size()), 4, Probe::compareInts, Probe::exchangeInts, 1, nullptr);
}

enum class Shape { Random, Sorted, Reversed, Equal, OrganPipe, Sawtooth, FewValues };

// The generator is seeded alike in each call, so the same shape and size give the same elements
// again. For n = 5 the organ pipe is 0, 1, 2, 1, 0 and the reversed shape is 5, 4, 3, 2, 1.
std::vector<int32_t> make(Shape shape, int32_t n) {
    std::vector<int32_t> v(static_cast<size_t>(n));
    std::mt19937 rng(12345);
    for (int32_t i = 0; i < n; ++i) {
        switch (shape) {
        // The generator yields unsigned 32-bit numbers; the cast turns the upper half into
        // negative keys, so both signs are sorted.
        case Shape::Random: v[i] = static_cast<int32_t>(rng()); break;
        case Shape::Sorted: v[i] = i; break;
        case Shape::Reversed: v[i] = n - i; break;
        case Shape::Equal: v[i] = 7; break;
        case Shape::OrganPipe: v[i] = std::min(i, n - 1 - i); break;
        case Shape::Sawtooth: v[i] = i % 97; break;
        case Shape::FewValues: v[i] = static_cast<int32_t>(rng() % 3); break;
        }
    }
    return v;
}

TEST(SortArray, EveryShapeAndSizeComesOutSortedWithinFewComparisons) {
    const Shape shapes[] = {Shape::Random, Shape::Sorted,   Shape::Reversed,  Shape::Equal,
                            Shape::OrganPipe, Shape::Sawtooth, Shape::FewValues};
    // 7 and 8 lie on either side of the size where partitioning begins; 0 and 1 leave nothing to
    // compare.
    const int32_t sizes[] = {0, 1, 2, 3, 7, 8, 9, 10, 31, 100, 1000, 65537};
    for (Shape shape : shapes)
        for (int32_t n : sizes) {
            std::vector<int32_t> v = make(shape, n), expected = v;
            std::sort(expected.begin(), expected.end());
            Probe::reset();
            sortInts(v);
            ASSERT_EQ(v, expected) << int(shape) << " n=" << n;
            // The added 8 keeps the bound usable for tiny arrays: n = 0 gives 4 * 8 * 3 = 96,
            // where a plain n log n would have no usable value. For n = 1000 the bound is about
            // 40,200, far below the million of a quadratic sort.
            double bound = 4.0 * (n + 8) * std::log2(n + 8);
            EXPECT_LT(Probe::compares, bound) << int(shape) << " n=" << n;
        }
}

TEST(SortArray, AMillionElementsNeedAtMostTwentyPendingSegments) {
    for (Shape shape : {Shape::Random, Shape::Sorted, Shape::Reversed, Shape::Equal, Shape::OrganPipe}) {
        std::vector<int32_t> v = make(shape, 1000000);
        Probe::reset();
        sortInts(v);
        ASSERT_TRUE(std::is_sorted(v.begin(), v.end())) << int(shape);
        // 2^20 is 1,048,576, just above the million elements. If the larger part is put aside and
        // the smaller one split next, each pending segment at least halves the work, so 20 are
        // enough. Putting the smaller part aside could need far more.
        EXPECT_LE(sortPendingPeak(), 20) << int(shape);
        // A peak of zero would mean the figure was not recorded, and the upper limit would then
        // hold for no reason.
        EXPECT_GT(sortPendingPeak(), 0) << int(shape);
    }
}

// An adversary that fixes each element's value only when the sort forces it,
// always so that the pivot turns out as bad as possible (after McIlroy's
// "killer adversary for quicksort"). A plain quicksort needs about n²/4
// comparisons against it.
struct Adversary {
    // The sorted array holds item numbers and this vector holds their values, so exchanges move
    // numbers while a value stays at its index. An item still at gas is undecided and compares
    // greater than those already fixed.
    static inline std::vector<int32_t> value;
    static inline int32_t solid = 0, candidate = 0, gas = 0;
    static int16_t compare(const void *a, const void *b) {
        ++Probe::compares;
        int32_t x, y;
        std::memcpy(&x, a, 4);
        std::memcpy(&y, b, 4);
        // When both items are undecided, one must be fixed, and the candidate is preferred. With
        // items 0 and 1 at gas and candidate 0, comparing them gives item 0 the value 0, raises
        // solid to 1 and answers -1.
        if (value[x] == gas && value[y] == gas) value[x == candidate ? x : y] = solid++;
        // The undecided item last met by a fixed or just fixed one is probably the pivot.
        // Remembering it lets the next tie give it the lowest value still free, which leaves
        // almost all other items on one side.
        if (value[x] == gas) candidate = x;
        else if (value[y] == gas) candidate = y;
        // Answers never contradict earlier ones: fixed values are handed out in rising order and
        // stay below gas, so an item once called greater than a fixed one remains greater when it
        // is fixed itself.
        return static_cast<int16_t>((value[x] > value[y]) - (value[x] < value[y]));
    }
};

TEST(SortArray, AnAdversaryCannotMakeItQuadratic) {
    const int32_t n = 20000;
    // The state is static, so it is set in full before the sort. Gas equals n because at most n
    // items get fixed, with values 0 to n - 1, and all of those stay below it.
    Adversary::gas = n;
    Adversary::solid = 0;
    Adversary::candidate = 0;
    Adversary::value.assign(n, n);
    std::vector<int32_t> items(n);
    // The elements must be the numbers 0 to n - 1, since compare() uses them as indexes into
    // value.
    std::iota(items.begin(), items.end(), 0);
    Probe::reset();
    sortArray(items.data(), n, 4, Adversary::compare, Probe::exchangeInts, 1, nullptr);
    // The limit is 3,600,000; 15 is log2 of 20000, about 14.3, rounded up.
    EXPECT_LT(Probe::compares, int64_t{12} * n * 15);  // n log n scale, far from n²/4 = 10⁸
    // The order is checked through the values the adversary settled on. Items left at gas are
    // equal to each other, so neighbours may tie.
    for (int32_t i = 1; i < n; ++i) ASSERT_LE(Adversary::value[items[i - 1]], Adversary::value[items[i]]);
}

TEST(SortArray, SevenOrFewerElementsAreSortedByAdjacentExchangesOnly) {
    // The loop runs on to 8 as the counterexample, the first size that must use an exchange
    // between distant elements.
    for (int32_t n = 2; n <= 8; ++n) {
        std::vector<int32_t> v = make(Shape::Reversed, n);
        Probe::reset();
        // Recording is switched on after reset(), which turns it off.
        Probe::recordExchanges = true;
        sortInts(v);
        ASSERT_TRUE(std::is_sorted(v.begin(), v.end()));
        // A distance of 4 bytes is one int32_t. The difference is signed, so the left element must
        // also be passed first.
        bool adjacentOnly = std::all_of(Probe::exchanges.begin(), Probe::exchanges.end(), [](auto &e) {
            return static_cast<const char *>(e.second) - static_cast<const char *>(e.first) == 4;
        });
        // This checks both directions: up to 7 elements no distant exchange may occur, and with 8
        // at least one must.
        EXPECT_EQ(adjacentOnly, n <= 7) << n;
        if (n == 8) {
            // Partitioning starts by bringing the middle element to the front.
            EXPECT_EQ(Probe::exchanges.front().first, static_cast<const void *>(v.data() + 4));
            EXPECT_EQ(Probe::exchanges.front().second, static_cast<const void *>(v.data()));
        }
    }
}

TEST(SortArray, AContradictoryComparatorStaysInsideTheArray) {
    // Every comparison answers "less": no element stops a scan. The checked
    // build catches any access outside the vector.
    std::vector<int32_t> v = make(Shape::Random, 5000);
    sortArray(
        v.data(), 5000, 4, [](const void *, const void *) -> int16_t { return -1; }, Probe::exchangeInts, 1,
        nullptr);
    // The opposite lie runs on the array as the first sort left it, so scans in the other
    // direction also meet no element that stops them.
    sortArray(
        v.data(), 5000, 4, [](const void *, const void *) -> int16_t { return 1; }, Probe::exchangeInts, 1,
        nullptr);
    // The fixed seed rebuilds the original elements. Their order after a lying comparator means
    // nothing, so both sides are sorted before they are compared; a lost or doubled element would
    // still show.
    std::vector<int32_t> expected = make(Shape::Random, 5000), got = v;
    std::sort(expected.begin(), expected.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);  // still the same elements
}

TEST(SortArray, TheBuiltInExchangeSwapsWordsForEvenSizesAndBytesForOdd) {
    unsigned char a[6] = {1, 2, 3, 4, 5, 6}, b[6] = {11, 12, 13, 14, 15, 16};
    // The count is in 16-bit words, not bytes: 2 words move four bytes, so the last two bytes of
    // each array stay.
    swapWords(2, a, b, nullptr);
    EXPECT_EQ(std::vector<int>(a, a + 6), (std::vector<int>{11, 12, 13, 14, 5, 6}));
    // The count is in bytes here. Starting at index 1, the three swapped bytes are 2 to 4 coming
    // back from b, while a[0] keeps the 11 from the word swap.
    swapBytes(3, a + 1, b + 1, nullptr);  // unaligned
    EXPECT_EQ(std::vector<int>(a, a + 6), (std::vector<int>{11, 2, 3, 4, 5, 6}));
    EXPECT_EQ(std::vector<int>(b, b + 6), (std::vector<int>{1, 12, 13, 14, 15, 16}));

    // Three-byte records: key, then two bytes that must travel with it.
    std::vector<unsigned char> rec;
    // The keys are 0 to 11, each once, and the other two bytes follow from the key: 9 gives 9, 27,
    // 246. After sorting, record i must therefore hold i, 3i and 255 - i.
    for (int k : {9, 3, 7, 1, 8, 2, 6, 4, 5, 0, 11, 10}) rec.insert(rec.end(), {uint8_t(k), uint8_t(k * 3), uint8_t(255 - k)});
    // No exchange callback is passed, so the sort has to move these odd-sized records by its own
    // means.
    sortArraySimple(rec.data(), 12, 3, [](const void *x, const void *y) -> int16_t {
        int p = *static_cast<const unsigned char *>(x), q = *static_cast<const unsigned char *>(y);
        return static_cast<int16_t>((p > q) - (p < q));
    });
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(rec[3 * i], i);
        EXPECT_EQ(rec[3 * i + 1], i * 3);
        EXPECT_EQ(rec[3 * i + 2], 255 - i);
    }

    // The largest element size, odd.
    const int32_t size = 65535;
    // Nine records are more than the seven that are sorted by neighbour exchanges alone, so
    // partitioning also runs at this size.
    std::vector<unsigned char> big(static_cast<size_t>(size) * 9);
    for (int i = 0; i < 9; ++i) {
        big[static_cast<size_t>(size) * i] = static_cast<unsigned char>(8 - i);
        // The last byte is marked as well as the first, because an exchange that dropped the odd
        // byte at the end would leave it behind. Record 0 starts with 8 and ends with 108.
        big[static_cast<size_t>(size) * i + size - 1] = static_cast<unsigned char>(100 + 8 - i);
    }
    sortArraySimple(big.data(), 9, size, [](const void *x, const void *y) -> int16_t {
        int p = *static_cast<const unsigned char *>(x), q = *static_cast<const unsigned char *>(y);
        return static_cast<int16_t>((p > q) - (p < q));
    });
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(big[static_cast<size_t>(size) * i], i);
        EXPECT_EQ(big[static_cast<size_t>(size) * i + size - 1], 100 + i);
    }
}

TEST(SortArray, DoublesDescendingPutTheGreatestFirst) {
    const double inf = std::numeric_limits<double>::infinity();
    // The values include both infinities, a duplicate and gaps smaller than one, which a
    // comparator built on a truncated difference would get wrong.
    std::vector<double> v = {0.5, -inf, 1e300, -1e300, inf, 0.25, 3, -0.5, 0.25, 70000, 2, 1, 0};
    sortArraySimple(v.data(), static_cast<int32_t>(v.size()), 8, compareDoublesDescending);
    EXPECT_TRUE(std::is_sorted(v.begin(), v.end(), std::greater<>()));
}

TEST(SortArray, NothingHappensForBadArguments) {
    std::vector<int32_t> v = {3, 2, 1};
    // Each call spoils one thing: an element size of 0, a size one above the largest allowed, a
    // negative count, no comparator, and no data.
    sortArray(v.data(), 3, 0, Probe::compareInts, nullptr, 0, nullptr);
    sortArray(v.data(), 3, 65536, Probe::compareInts, nullptr, 0, nullptr);
    sortArray(v.data(), -5, 4, Probe::compareInts, nullptr, 0, nullptr);
    sortArray(v.data(), 3, 4, nullptr, nullptr, 0, nullptr);
    sortArray(nullptr, 3, 4, Probe::compareInts, nullptr, 0, nullptr);
    // The input is descending, so any sort that did run would have changed it.
    EXPECT_EQ(v, (std::vector<int32_t>{3, 2, 1}));
}

// Rows of a chart's data block: value of column 2 is the key, column 1 and
// the label name the row so that each can be followed.
ChartData chartRows(const std::vector<double> &keys) {
    ChartData d;
    // A function that returns a value cannot use ASSERT, so a failed allocation is only reported
    // and the code goes on.
    EXPECT_TRUE(d.allocate(static_cast<int32_t>(keys.size()), 2));
    // Rows and columns of the block count from 1, while keys counts from 0.
    for (size_t r = 1; r <= keys.size(); ++r) {
        d.rows[r][1] = static_cast<double>(r);
        d.rows[r][2] = keys[r - 1];
        d.rowLabels[r] = "row " + std::to_string(r);
    }
    return d;
}

// Each row still holds its own values and label; the keys in row order.
std::vector<double> rowKeys(const ChartData &d) {
    std::vector<double> keys;
    for (int32_t r = 1; r <= d.rowCount; ++r) {
        // Column 1 says which row this was at the start, so the label can be checked wherever the
        // row has moved.
        const int orig = static_cast<int>(d.at(r, 1));
        EXPECT_EQ(d.rowLabels[static_cast<size_t>(r)], "row " + std::to_string(orig)) << r;
        keys.push_back(d.at(r, 2));
    }
    return keys;
}

TEST(SortRows, RowsAndLabelsMoveTogetherWithMissingValuesLastAscending) {
    const double missing = kChartMissing;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    ChartData d = chartRows({9, 4, missing, -1, 2.5, missing, 0.5, 3, -7, 8, 100});
    ASSERT_EQ(sortRowsByColumn(&d, 2, 2, 9, 1), 1);  // rows 2 to 10; 1 and 11 stay
    EXPECT_EQ(rowKeys(d), (std::vector<double>{9, -7, -1, 0.5, 2.5, 3, 4, 8, missing, missing, 100}));
    EXPECT_EQ(d.at(1, 1), 1);
    EXPECT_EQ(d.at(11, 1), 11);

    // Missing values come first when descending: they rank as the greatest value and are not
    // pinned to the end.
    ASSERT_EQ(sortRowsByColumn(&d, 2, 1, 11, 0), 1);
    EXPECT_EQ(rowKeys(d), (std::vector<double>{missing, missing, 100, 9, 8, 4, 3, 2.5, 0.5, -1, -7}));

    // A value that is no number counts as missing, and the sort by another
    // column takes that column.
    ChartData e = chartRows({3, nan, 1, 2});
    ASSERT_EQ(sortRowsByColumn(&e, 2, 1, 4, 1), 1);
    std::vector<double> keys = rowKeys(e);
    EXPECT_EQ(std::vector<double>(keys.begin(), keys.begin() + 3), (std::vector<double>{1, 2, 3}));
    // A NaN does not equal itself, so comparing it inside the vector above would fail.
    EXPECT_TRUE(std::isnan(keys[3]));
    // Column 1 holds the original row numbers, so the descending result is rows 4, 3, 2, 1
    // whatever their keys.
    ASSERT_EQ(sortRowsByColumn(&e, 1, 1, 4, 0), 1);
    EXPECT_EQ(e.at(1, 1), 4);
    EXPECT_EQ(e.at(4, 1), 1);
    // Called for the label checks inside it; the returned keys are not needed.
    rowKeys(e);
}

TEST(SortRows, RowsOutsideTheBlockAreRefusedAndNothingMoves) {
    ChartData d = chartRows({3, 2, 1});
    struct Case {
        int32_t column, first, count;
    };
    // Columns 0 and 3 lie outside 1 to 2, and the ranges start before row 1, run past row 3 or
    // have a negative count. In the last case first plus count does not fit 32 bits, so a check
    // that simply adds them could wrap and let it through.
    for (Case c : {Case{0, 1, 3}, Case{3, 1, 3}, Case{2, 0, 3}, Case{2, 1, 4}, Case{2, 3, 2}, Case{2, 1, -1},
                   Case{2, 2147483647, 2}}) {
        EXPECT_EQ(sortRowsByColumn(&d, c.column, c.first, c.count, 1), 0) << c.column << " " << c.first;
        EXPECT_EQ(rowKeys(d), (std::vector<double>{3, 2, 1}));
    }
    EXPECT_EQ(sortRowsByColumn(nullptr, 2, 1, 3, 1), 0);
    ChartData empty;
    // A chart never allocated has no column 1, so even a sort of zero rows is refused.
    EXPECT_EQ(sortRowsByColumn(&empty, 1, 1, 0, 1), 0);
    EXPECT_EQ(sortRowsByColumn(&d, 2, 4, 0, 1), 1);  // no rows from the one past the last
    // The same chart sorts once the arguments fit, so the refusals above came from the arguments
    // and not from the data.
    EXPECT_EQ(sortRowsByColumn(&d, 2, 1, 3, 1), 1);
    EXPECT_EQ(rowKeys(d), (std::vector<double>{1, 2, 3}));
}

TEST(SortRows, ManyRowsOfEveryShape) {
    for (Shape shape : {Shape::Random, Shape::Reversed, Shape::FewValues, Shape::OrganPipe}) {
        std::vector<int32_t> ints = make(shape, 3000);
        std::vector<double> keys(ints.begin(), ints.end());
        // Every 17th key is missing, so many equal missing values are spread through the shape.
        for (size_t i = 0; i < keys.size(); i += 17) keys[i] = kChartMissing;
        ChartData d = chartRows(keys);
        ASSERT_EQ(sortRowsByColumn(&d, 2, 1, d.rowCount, 1), 1);
        std::vector<double> got = rowKeys(d);
        // A plain numeric sort gives the expected order because kChartMissing is a number that
        // ranks above the keys used here.
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(got, keys) << int(shape);
    }
}

// The worksheet's sort.
class TableSort : public Table {
protected:
    // Lines 1.. of column 1 from the texts, with titles "t<i>" in column 0
    // and "p<i>" in column 2 that must stay with their line.
    void fill(const std::vector<std::string> &texts) {
        size(static_cast<int32_t>(texts.size()) + 1, 3);
        put(0, 0, "corner");
        put(0, 1, "values");
        for (size_t i = 0; i < texts.size(); ++i) {
            int32_t line = static_cast<int32_t>(i) + 1;
            put(line, 0, ("t" + std::to_string(i)).c_str());
            put(line, 1, texts[i].c_str());
            put(line, 2, ("p" + std::to_string(i)).c_str());
        }
        original_ = texts;
    }
    // Every line still holds the texts it started with.
    void expectLinesWhole() {
        for (int32_t line = 1; line < doc_->lineCount; ++line) {
            std::string title = cell(line, 0);
            // Lines added after fill() have no title and no entry in original_, so they are
            // skipped.
            if (title.empty()) continue;
            // The number after the "t" is the index of the text the line began with: "t12" gives
            // 12.
            size_t i = std::stoul(title.substr(1));
            // A failed ASSERT leaves this helper only; the calling test goes on.
            ASSERT_EQ(cell(line, 2), "p" + std::to_string(i)) << line;
            ASSERT_EQ(cell(line, 1), original_[i]) << line;
        }
        EXPECT_EQ(cell(0, 0), "corner");
        EXPECT_EQ(cell(0, 1), "values");
    }
    // Indexed by the number in a line's title and replaced by each fill(), so it describes the
    // latest filling only.
    std::vector<std::string> original_;
};

TEST_F(TableSort, NumbersSortByValueWithEmptyAndNonNumericTextsAtZero) {
    fill({"10", "abc", "-2.5", "", "0", "1,5", "  3", "-1e2", "12abc", "0.25", "1.5e", "70000", "-70000"});
    // The arguments after the window are ascending, numeric and column.
    ASSERT_EQ(sortTableByColumn(&window_, 1, 1, 1), 1);
    expectLinesWhole();
    std::vector<std::string> got = column(1);
    const std::vector<std::string> head = {"-70000", "-1e2", "-2.5"};
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + 3), head);
    // "abc", "", "0" and "1.5e" all count as 0, in some order.
    std::vector<std::string> zeros(got.begin() + 3, got.begin() + 7);
    // Equal keys may come out in any order, so the four texts are sorted before the comparison and
    // the test does not depend on stability.
    std::sort(zeros.begin(), zeros.end());
    EXPECT_EQ(zeros, (std::vector<std::string>{"", "0", "1.5e", "abc"}));
    const std::vector<std::string> tail = {"0.25", "1,5", "  3", "10", "12abc", "70000"};
    // "12abc" counts by its leading number and lands between 10 and 70000, unlike "1.5e", which is
    // among the zeros.
    EXPECT_EQ(std::vector<std::string>(got.begin() + 7, got.end()), tail);

    ASSERT_EQ(sortTableByColumn(&window_, 0, 1, 1), 1);
    got = column(1);
    EXPECT_EQ(got.front(), "70000");
    EXPECT_EQ(got.back(), "-70000");
    expectLinesWhole();
}

TEST_F(TableSort, ValuesCloserThanOneAndFarApartKeepTheirOrder) {
    // A comparator that returned a difference, cut to 16 bits, would call
    // 0.25 and 0.5 equal and 70000 less than 1.
    fill({"0.5", "70000", "1", "0.25", "1e300", "-1e300", "0.75", "65537", "-65536", "1e-300"});
    // 65537 and 1 differ by 65536, whose low 16 bits are all zero, so a truncated difference would
    // call them equal.
    ASSERT_EQ(sortTableByColumn(&window_, 1, 1, 1), 1);
    EXPECT_EQ(column(1), (std::vector<std::string>{"-1e300", "-65536", "1e-300", "0.25", "0.5", "0.75", "1", "65537",
                                                   "70000", "1e300"}));
}

TEST_F(TableSort, TextSortsByBytesWithEmptyCellsFirstAscendingAndLastDescending) {
    // The byte 0xE9 is negative where char is signed, so expecting it last requires comparing
    // bytes as unsigned. Capitals precede small letters, and "pea" precedes "pear" because it is
    // its beginning.
    fill({"pear", "", "Apple", "apple", "", "banana", "\xe9t\xe9", "Zebra", "pea"});
    ASSERT_EQ(sortTableByColumn(&window_, 1, 0, 1), 1);
    EXPECT_EQ(column(1), (std::vector<std::string>{"", "", "Apple", "Zebra", "apple", "banana", "pea", "pear",
                                                   "\xe9t\xe9"}));
    expectLinesWhole();
    ASSERT_EQ(sortTableByColumn(&window_, 0, 0, 1), 1);
    EXPECT_EQ(column(1), (std::vector<std::string>{"\xe9t\xe9", "pear", "pea", "banana", "apple", "Zebra", "Apple",
                                                   "", ""}));
    expectLinesWhole();
}

TEST_F(TableSort, OnlyTheLinesUpToTheLastWithDataMove) {
    fill({"5", "3", "4", "1", "2"});
    size(40, 3);
    put(39, 1, "   ");  // blanks are no data
    setLineFlag(doc_, 30, 0);
    ASSERT_EQ(sortTableByColumn(&window_, 1, 1, 1), 1);
    EXPECT_EQ(doc_->sortColumn, 1);
    std::vector<std::string> got = column(1);
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + 5), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    // Were the blanks taken as data, this line would count as 0 and move ahead of "1".
    EXPECT_EQ(cell(39, 1), "   ");
    EXPECT_EQ(getLineFlag(doc_, 30), 0);
    expectLinesWhole();
}

TEST_F(TableSort, AWorksheetWithOnlyTitlesInLineZeroSortsNothing) {
    size(10, 3);
    put(0, 1, "values");
    setLineFlag(doc_, 3, 0);
    ASSERT_EQ(sortTableByColumn(&window_, 1, 1, 1), 1);
    EXPECT_EQ(flags(), (std::vector<int16_t>{1, 1, 1, 0, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(cell(0, 1), "values");
}

TEST_F(TableSort, AnExcludedLineStaysExcludedWhereverItGoes) {
    fill({"3", "1", "2", "5", "4"});
    setLineFlag(doc_, 1, 0);  // the line holding "3"
    setLineFlag(doc_, 4, 0);  // the line holding "5"
    ASSERT_EQ(sortTableByColumn(&window_, 1, 1, 1), 1);
    EXPECT_EQ(column(1), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(flags(), (std::vector<int16_t>{1, 1, 1, 0, 1, 0}));
}

TEST_F(TableSort, SortingByTheTitleColumnAndTheEdgeCasesOfSize) {
    fill({"a", "b", "c"});
    // Cleared after filling, so the check below shows the effect of the sort alone.
    doc_->modified = 0;
    ASSERT_EQ(sortTableByColumn(&window_, 0, 0, 0), 1);  // by the line titles, descending
    EXPECT_EQ(column(0), (std::vector<std::string>{"t2", "t1", "t0"}));
    EXPECT_EQ(column(1), (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(doc_->modified, 0);
    // With three columns, numbered from 0, column 3 is the first that does not exist.
    EXPECT_EQ(sortTableByColumn(&window_, 1, 1, 3), 0);
    EXPECT_EQ(sortTableByColumn(&window_, 1, 1, -1), 0);

    size(1, 3);  // one line: nothing to sort
    EXPECT_EQ(sortTableByColumn(&window_, 1, 1, 1), 1);
    EXPECT_EQ(cell(0, 0), "corner");
    size(0, 0);
    // With no columns even column 0 is refused, whereas the single line above counts as already
    // sorted.
    EXPECT_EQ(sortTableByColumn(&window_, 1, 1, 0), 0);
}

TEST_F(TableSort, WithoutMemoryTheOrderIsKept) {
    fill({"3", "1", "2"});
    boxes().clear();
    // Armed directly before the sort so that the failure hits an allocation of the sort and not
    // one made while filling.
    vyrMemFailNext();
    EXPECT_EQ(sortTableByColumn(&window_, 1, 1, 1), 0);
    EXPECT_TRUE(shown(tabletest::kOutOfMemory));
    // The lines keep their order after the failure, so a caller never sees a half-sorted worksheet
    // here.
    EXPECT_EQ(column(1), (std::vector<std::string>{"3", "1", "2"}));
}

TEST_F(TableSort, ColumnRecordsStayWhereTheyAre) {
    fill({"2", "1"});
    // Role and formula belong to a column, while the sort moves lines. The two lines do change
    // places, so a record wrongly carried along would show.
    setColumnRoleFields(doc_, 1, 1, kColumnY, 1);
    std::strcpy(doc_->columns[2].formula, "C1*2");
    ASSERT_EQ(sortTableByColumn(&window_, 1, 1, 1), 1);
    EXPECT_EQ(columnRole(doc_->columns[1]), 7);
    EXPECT_STREQ(doc_->columns[2].formula, "C1*2");
}

TEST_F(TableSort, LargeSheetsOfEveryShapeSortAndKeepTheirLines) {
    const int32_t n = 20000;
    for (Shape shape : {Shape::Random, Shape::Sorted, Shape::Reversed, Shape::Equal, Shape::OrganPipe}) {
        std::vector<int32_t> values = make(shape, n);
        std::vector<std::string> texts;
        for (int32_t i = 0; i < n; ++i) texts.push_back(std::to_string(values[i] % 100000) + ".5");
        // The remainder keeps the sign of the value: -123456 gives "-23456.5". The texts stay
        // short and readable by stod, and many may be equal.
        fill(texts);
        for (int32_t line = 1; line <= n; line += 3) setLineFlag(doc_, line, 0);
        ASSERT_EQ(sortTableByColumn(&window_, 1, 1, 1), 1);
        expectLinesWhole();
        for (int32_t line = 2; line <= n; ++line)
            ASSERT_LE(std::stod(cell(line - 1, 1)), std::stod(cell(line, 1))) << int(shape) << " line " << line;
        // Each flag went with its line: excluded lines are those whose title number is a multiple of 3.
        for (int32_t line = 1; line <= n; ++line) {
            size_t i = std::stoul(cell(line, 0).substr(1));
            ASSERT_EQ(getLineFlag(doc_, line), i % 3 == 0 ? 0 : 1) << line;
        }
        // The contents of this round are released before the next shape fills the same document.
        freeTableContents(doc_);
    }
}

}  // namespace

// The Sort command through its panel, on a worksheet window.
namespace {

// The first fields report what the panel showed, and the later ones tell the callback how to
// answer. The reports start at -1, which differs from both 0 and 1, so a state that was never read
// stands out.
struct PanelVisit {
    bool shown = false;
    int ascending = -1, descending = -1, numeric = -1, text = -1;
    int32_t column = -1;
    // What to do: -1 cancel; else the column to type, with the order and kind.
    int32_t setColumn = -1;
    bool setAscending = true, setNumeric = true;
};
// Global because the posted callback is a plain function and the tests pass it a null argument.
PanelVisit g_panel;

// Runs while sortCmd() has its panel open, so it must be posted beforehand. It first records the
// state, then answers. Objects 4 and 5 are the two orders, 7 and 8 the two kinds, 9 the column, 10
// accepts and 11 cancels.
void answerSortPanel(void *) {
    VyrForm *form = vyrFormStackAt(0);
    // Without a form, shown stays false and the test fails on that.
    if (!form) return;
    g_panel.shown = true;
    g_panel.ascending = vyrObjIsSelected(form, 4);
    g_panel.descending = vyrObjIsSelected(form, 5);
    g_panel.numeric = vyrObjIsSelected(form, 7);
    g_panel.text = vyrObjIsSelected(form, 8);
    g_panel.column = vyrObjGetInt(form, 9);
    if (g_panel.setColumn < 0) {
        pfTestPostClick(form->clientWindow, 11);
        return;
    }
    // Both buttons of a pair are set, so exactly one is on whatever the panel started with.
    vyrObjSelect(form, 4, g_panel.setAscending);
    vyrObjSelect(form, 5, !g_panel.setAscending);
    vyrObjSelect(form, 7, g_panel.setNumeric);
    vyrObjSelect(form, 8, !g_panel.setNumeric);
    vyrObjSetInt(form, 9, g_panel.setColumn);
    pfTestPostClick(form->clientWindow, 10);
}

// The sort settings are global and the command changes them, so they are saved before each test
// and put back afterwards to keep tests independent.
class SortCommand : public wintest::TableWindow {
protected:
    void SetUp() override {
        wintest::TableWindow::SetUp();
        savedNumeric_ = sortNumericSetting;
        savedAscending_ = sortAscendingSetting;
        sortNumericSetting = 1;
        sortAscendingSetting = 1;
        const char *values[] = {"10", "9", "b", "100", "a"};
        for (int32_t i = 0; i < 5; ++i) ASSERT_EQ(setCell(window_, i + 1, 2, values[i], 0), 1);
        doc_->modified = 0;
        // The selection is in column 2, the column the panel is expected to offer.
        setTableSelection(window_, 3, 2, 3, 2, -2, 0, 0, 0);
        g_panel = PanelVisit{};
    }
    void TearDown() override {
        sortNumericSetting = savedNumeric_;
        sortAscendingSetting = savedAscending_;
        wintest::TableWindow::TearDown();
    }
    // Copies the cells into strings, so a list taken before a sort can be compared with one taken
    // after it.
    std::vector<std::string> values() {
        std::vector<std::string> v;
        for (int32_t line = 1; line <= 5; ++line) v.emplace_back(getCell(window_, line, 2));
        return v;
    }
    int16_t savedNumeric_ = 1, savedAscending_ = 1;
};

TEST_F(SortCommand, ThePanelStartsFromTheSettingsAndTheAnchorColumnAndKeepsWhatWasChosen) {
    g_panel.setColumn = 2;
    g_panel.setAscending = false;
    g_panel.setNumeric = false;
    // Posted first because sortCmd() returns only when the panel has been answered.
    pfTestPostCall(answerSortPanel, nullptr);
    sortCmd(window_);
    ASSERT_TRUE(g_panel.shown);
    EXPECT_EQ(g_panel.ascending, 1);
    EXPECT_EQ(g_panel.descending, 0);
    EXPECT_EQ(g_panel.numeric, 1);
    EXPECT_EQ(g_panel.text, 0);
    EXPECT_EQ(g_panel.column, 2);
    // Text order, descending: "100" stands before "10" because the longer text is greater when the
    // shorter is its beginning, and "9" stands before both.
    EXPECT_EQ(values(), (std::vector<std::string>{"b", "a", "9", "100", "10"}));
    EXPECT_EQ(sortAscendingSetting, 0);
    EXPECT_EQ(sortNumericSetting, 0);
    EXPECT_EQ(doc_->modified, 0);
    EXPECT_TRUE(wintest::boxes().empty());

    // The next time the panel starts from what was chosen.
    g_panel = PanelVisit{};
    // The order and kind are left at their defaults, ascending and numeric, the opposite of what
    // the panel now starts with.
    g_panel.setColumn = 2;
    pfTestPostCall(answerSortPanel, nullptr);
    sortCmd(window_);
    EXPECT_EQ(g_panel.descending, 1);
    EXPECT_EQ(g_panel.text, 1);
    // Numeric ascending: "a" and "b" count as 0.
    std::vector<std::string> got = values();
    // "a" and "b" tie at 0 and may come out either way round, so the first two are put in order
    // before the comparison.
    std::sort(got.begin(), got.begin() + 2);
    EXPECT_EQ(got, (std::vector<std::string>{"a", "b", "9", "10", "100"}));
}

TEST_F(SortCommand, AColumnBeyondTheWorksheetIsRefusedAndCancelSortsNothing) {
    const std::vector<std::string> before = values();
    // Columns count from 0, so the column count itself is the first number out of range.
    g_panel.setColumn = doc_->columnCount;
    pfTestPostCall(answerSortPanel, nullptr);
    sortCmd(window_);
    ASSERT_TRUE(g_panel.shown);
    ASSERT_EQ(wintest::boxes().size(), 1u);
    EXPECT_EQ(wintest::boxes()[0], "The worksheet has no column of that number.");
    EXPECT_EQ(values(), before);

    wintest::boxes().clear();
    g_panel = PanelVisit{};  // cancel
    pfTestPostCall(answerSortPanel, nullptr);
    sortCmd(window_);
    ASSERT_TRUE(g_panel.shown);
    EXPECT_TRUE(wintest::boxes().empty());
    EXPECT_EQ(values(), before);
    // Cancelling must leave the settings as SetUp() put them.
    EXPECT_EQ(sortNumericSetting, 1);
    EXPECT_EQ(sortAscendingSetting, 1);
}

}  // namespace
