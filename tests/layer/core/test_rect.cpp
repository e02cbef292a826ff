/*
 * Checks the rectangle arithmetic, in 16 bits and in the wider form, and the lookup of a file's
 * type number from its extension. The expected values fix the conventions that callers depend on:
 * a rectangle is a corner and a size whose right and bottom edges lie outside it, while a box
 * names the last pixel it covers. They also pin down what empty and touching rectangles give,
 * which differs between the operations. The difference of two rectangles is compared with a simple
 * model that lists single cells. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "layer/core/vyrrect.h"
#include "layer/core/vyrfiletype.h"
#include "tests/support/records.h"

namespace {

TEST(Rect, BoxConversions) {
    VyrRect r;
    vyrRectSet(10, 20, 5, 3, &r);
    VyrBox b;
    vyrRectToBox(&r, &b);
    // The far corner is included: 10 + 5 - 1 = 14 and 20 + 3 - 1 = 22. The way back adds the one
    // again.
    EXPECT_EQ(b, (VyrBox{10, 20, 14, 22}));
    VyrRect back;
    vyrBoxToRect(&b, &back);
    EXPECT_EQ(back, (VyrRect{10, 20, 5, 3}));
    VyrBox direct;
    vyrBoxSet(-4, -4, 1, 1, &direct);
    EXPECT_EQ(direct.x1, -4);
    EXPECT_EQ(direct.x2, -4);
    EXPECT_EQ(direct.y2, -4);
}

TEST(Rect, PolygonIsTheClosedOutline) {
    const VyrRect r{2, 3, 4, 5};
    VyrPoint p[5];
    vyrRectToPolygon(&r, p);
    // The corners lie on the last pixels covered, 2 + 4 - 1 = 5 and 3 + 5 - 1 = 7, and the first
    // point is repeated to close the line.
    const VyrPoint expected[5] = {{2, 3}, {5, 3}, {5, 7}, {2, 7}, {2, 3}};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(p[i], expected[i]) << i;
}

TEST(Rect, HasPointIsHalfOpen) {
    const VyrRect r{10, 20, 5, 3};
    struct Case {
        int16_t x, y;
        int inside;
    } cases[] = {{10, 20, 1}, {14, 22, 1}, {15, 20, 0}, {10, 23, 0}, {9, 21, 0}, {12, 19, 0}};
    for (const auto &k : cases) EXPECT_EQ(vyrRectHasPoint(k.x, k.y, &r), k.inside) << k.x << "," << k.y;
    // With no width, not even the rectangle's own corner is inside.
    const VyrRect empty{0, 0, 0, 5};
    EXPECT_EQ(vyrRectHasPoint(0, 0, &empty), 0);
    // Edges beyond 16 bits must not wrap round.
    const VyrRect edge{32760, 0, 20, 1};
    // The right edge is 32760 + 20 = 32780, more than an int16_t can hold, so the comparison has
    // to be done in a wider type.
    EXPECT_EQ(vyrRectHasPoint(32767, 0, &edge), 1);
}

TEST(Rect, Union) {
    VyrRect a{0, 0, 0, 10};
    const VyrRect b{5, 5, 2, 2};
    vyrRectUnion(&a, &b);
    EXPECT_EQ(a, (VyrRect{5, 5, 2, 2}));  // an empty a becomes b

    // Only the first rectangle is tested for being empty. As the second, this one still counts as
    // a point, so the union reaches to 100 and 50: 100 - 5 = 95 wide and 50 - 5 = 45 high.
    const VyrRect far{100, 50, 0, 0};
    vyrRectUnion(&a, &far);
    EXPECT_EQ(a, (VyrRect{5, 5, 95, 45}));  // an empty b still stretches a

    VyrRect c{10, 10, 5, 5};
    const VyrRect d{-2, 12, 3, 10};
    vyrRectUnion(&c, &d);
    EXPECT_EQ(c, (VyrRect{-2, 10, 17, 12}));
}

TEST(Rect, Intersect) {
    const VyrRect a{0, 0, 10, 10};
    // The second rectangle is both input and result, so a caller that still needs it must keep a
    // copy.
    VyrRect b{5, 5, 10, 10};
    EXPECT_EQ(vyrRectIntersect(&a, &b), 1);
    EXPECT_EQ(b, (VyrRect{5, 5, 5, 5}));

    VyrRect touching{10, 0, 5, 5};
    EXPECT_EQ(vyrRectIntersect(&a, &touching), 0);
    EXPECT_EQ(touching, (VyrRect{10, 0, 0, 5}));

    // The result is written even when nothing is shared, and it is not held at zero: the lower top
    // is 20 and the upper bottom 10, which gives a negative height. Callers have to go by the
    // return value.
    VyrRect apart{0, 20, 5, 5};
    EXPECT_EQ(vyrRectIntersect(&a, &apart), 0);
    EXPECT_LT(apart.h, 0);
}

TEST(Rectl, ConversionsUnionIntersect) {
    const VyrRect small{-3, 4, 100, 200};
    VyrRectl wide;
    vyrRectToRectl(&wide, &small);
    EXPECT_EQ(wide.x, -3);
    EXPECT_EQ(wide.h, 200);
    VyrRect back;
    vyrRectFromRectl(&back, &wide);
    EXPECT_EQ(back, (VyrRect{-3, 4, 100, 200}));

    // The empty b still counts with its corner, so the union runs to 200000 across and 50 down.
    // These widths are beyond 16 bits.
    const VyrRectl a{0, 0, 100000, 10}, b{200000, 50, 0, 0};
    VyrRectl u;
    vyrRectlUnion(&u, &a, &b);  // no special case for the empty b
    EXPECT_EQ(u.x, 0);
    EXPECT_EQ(u.w, 200000);
    EXPECT_EQ(u.h, 50);

    VyrRectl i;
    const VyrRectl c{50000, 5, 100000, 100};
    EXPECT_EQ(vyrRectlIntersect(&i, &a, &c), 1);
    EXPECT_EQ(i, (VyrRectl{50000, 5, 50000, 5}));
    // Starts exactly at a's right edge, so the shared width is 0 and the answer is no.
    const VyrRectl d{100000, 0, 5, 5};
    EXPECT_EQ(vyrRectlIntersect(&i, &a, &d), 0);
    EXPECT_EQ(i.w, 0);
}

// The cells a rectangle covers, for checking a difference cell by cell.
using Cells = std::set<std::pair<int, int>>;

// Lists every cell singly, which is slow but plainly right, so it suits only the small rectangles
// used below.
Cells cellsOf(const VyrRectl &r) {
    Cells out;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) out.insert({x, y});
    return out;
}

TEST(Rectl, DifferenceCoversExactlyOneOfTheTwo) {
    struct Case {
        VyrRectl a, b;
        // The number of bands left once empty ones are dropped. The slice at rows 2 to 4 of a 10
        // row rectangle leaves rows 0 to 1 and 5 to 9 and nothing at the sides, so 2.
        int count;
    } cases[] = {
        {{0, 0, 8, 8}, {0, 0, 8, 8}, 0},    // the same rectangle
        {{0, 0, 10, 10}, {3, 3, 4, 4}, 4},  // one inside the other
        {{3, 3, 4, 4}, {0, 0, 10, 10}, 4},
        {{0, 0, 6, 6}, {3, 3, 6, 6}, 4},    // overlapping at a corner
        {{3, 3, 6, 6}, {0, 0, 6, 6}, 4},
        {{0, 0, 4, 10}, {0, 2, 4, 3}, 2},   // a slice across the full width
        {{0, 0, 10, 2}, {2, -3, 3, 9}, 4},  // a cross
        {{0, 0, 5, 5}, {2, 0, 5, 5}, 2},    // shifted sideways only
        {{0, 0, 3, 3}, {10, 10, 2, 2}, 2},  // apart: the two themselves
        {{0, 0, 3, 3}, {3, 0, 3, 3}, 2},    // touching
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(std::to_string(k.a.x) + "," + std::to_string(k.a.y) + " / " + std::to_string(k.b.x) +
                     "," + std::to_string(k.b.y));
        VyrRectlDiff d{};
        vyrRectlDifference(&d, &k.a, &k.b);
        ASSERT_EQ(d.count, k.count);
        Cells want;
        const Cells ca = cellsOf(k.a), cb = cellsOf(k.b);
        for (const auto &c : ca)
            if (!cb.count(c)) want.insert(c);
        for (const auto &c : cb)
            if (!ca.count(c)) want.insert(c);
        Cells got;
        // The set merges a cell that turns up in two bands, while total counts it twice, so the
        // two sizes agree only if no bands overlap.
        size_t total = 0;
        for (int i = 0; i < d.count; ++i) {
            EXPECT_GT(d.rects[i].w, 0);
            EXPECT_GT(d.rects[i].h, 0);
            const Cells c = cellsOf(d.rects[i]);
            total += c.size();
            got.insert(c.begin(), c.end());
        }
        EXPECT_EQ(got, want);
        EXPECT_EQ(total, got.size()) << "bands overlap";
    }
}

TEST(Rectl, DifferenceBandsComeTopBottomLeftRight) {
    const VyrRectl outer{0, 0, 10, 10}, inner{3, 4, 2, 1};
    VyrRectlDiff d{};
    vyrRectlDifference(&d, &inner, &outer);
    ASSERT_EQ(d.count, 4);
    // Top and bottom take the full width, rows 0 to 3 and 5 to 9. Left and right get only row 4, 3
    // cells and 10 - 5 = 5 cells wide. The inner rectangle is passed first, yet the bands are the
    // same kind.
    const VyrRectl expected[4] = {{0, 0, 10, 4}, {0, 5, 10, 5}, {0, 4, 3, 1}, {5, 4, 5, 1}};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(d.rects[i], expected[i]) << i;
}

TEST(FileTypes, ByExtensionIgnoringCase) {
    // The whole extension has to match, so TIFF is unknown although TIF is 28. A dot in a
    // directory name does not count, and 0 stands for no known type.
    struct Case {
        const char *path;
        FileType type;
    } cases[] = {
        {"/home/u/picture.tif", 28}, {"PICTURE.TIF", 28}, {"x.Tif", 28},     {"PICTURE.TIFF", 0},
        {"chart.zgf", 1},            {"tmpl.KTL", 2},     {"run.exe", 7},    {"run.com", 7},
        {"notes.txt", 14},           {"notes.ASC", 14},   {"out.prn", 14},   {"macro.zcd", 15},
        {"fig.ps", 24},              {"fig.ai", 26},      {"x.eps", 30},     {"x.str", 32},
        {"x.ab", 0},                 {"noext", 0},        {"trailing.", 0},  {"/dir.zgf/file", 0},
        {"sheet.xls", 20},           {"old.kge", 6},      {"l.wk3", 19},     {"", 0},
    };
    for (const auto &k : cases) EXPECT_EQ(vyrFileType(k.path), k.type) << k.path;
}

}  // namespace
