// Presentation spaces: orientation, areas, clipping, images and exclusive-or.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <vector>

#include "platform/pf_gfx.h"
#include "platform/pf_gfx_qt.h"
#include "platform/pf_system.h"
#include "platform/pf_window.h"

namespace {

// Colours are written 0xRRGGBB. White is also what a new image holds, so the tests read it as "not
// drawn on".
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlue = 0x0000FF;

// Gives each test its own GUI session and a 64 x 48 image. When an assertion in SetUp fails, the
// test body is skipped but TearDown still runs, so the space may be null there; pfGfxClose takes
// that.
class Gfx : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pfGuiStart("gfx test"));
        gfx = pfGfxOpenImage(64, 48);
        ASSERT_NE(gfx, nullptr);
    }
    void TearDown() override {
        // The space goes before the session it was opened in.
        pfGfxClose(gfx);
        pfGuiStop();  // the session must not outlive the test program's main
    }

    // Rows follow each other from the lowest upwards, so pel (x, y) stands at index y * 64 + x.
    // Two snapshots are equal only when every pel is.
    std::vector<uint32_t> snapshot() const {
        std::vector<uint32_t> v;
        for (int y = 0; y < pfGfxHeight(gfx); ++y)
            for (int x = 0; x < pfGfxWidth(gfx); ++x) v.push_back(pfGfxPixel(gfx, x, y));
        return v;
    }
    int countColour(uint32_t rgb) const {
        int n = 0;
        // The comparison yields 0 or 1, so the sum counts the matching pels.
        for (uint32_t p : snapshot()) n += p == rgb;
        return n;
    }
    // Something to combine with: stripes of colours.
    void paintBackground() {
        // None of these equals kWhite, kRed or kBlue, so a count of those colours is not upset by
        // the background. Sixteen stripes of 4 pels fill the width: the last runs from 60 to 63.
        const uint32_t colours[] = {0x123456, 0xFEDCBA, 0x00FF00, 0x808080, 0xA0B0C0};
        for (int i = 0; i < 16; ++i) {
            pfGfxSetFillColour(gfx, colours[i % 5]);
            pfGfxBox(gfx, i * 4, 0, i * 4 + 3, 47);
        }
    }

    PfGfx *gfx = nullptr;
};

}  // namespace

TEST_F(Gfx, ANewImageIsWhiteAndYGrowsUpwards) {
    EXPECT_EQ(pfGfxWidth(gfx), 64);
    EXPECT_EQ(pfGfxHeight(gfx), 48);
    EXPECT_EQ(countColour(kWhite), 64 * 48);
    const PfGfxPoint p{0, 0};
    pfGfxSetLine(gfx, kRed, 1, pfLineSolid, false);
    pfGfxPixels(gfx, 1, &p);
    EXPECT_EQ(pfGfxPixel(gfx, 0, 0), kRed);
    EXPECT_EQ(countColour(kRed), 1);
    // Reading outside the image gives 0, the same value as black. Row 48 is the first one above
    // the image, whose rows run from 0 to 47.
    EXPECT_EQ(pfGfxPixel(gfx, -1, 0), 0u);
    EXPECT_EQ(pfGfxPixel(gfx, 0, 48), 0u);
}

TEST_F(Gfx, ARowReadsAsItsPelsAndZeroPastTheEdges) {
    paintBackground();
    pfGfxSetFillColour(gfx, kRed);
    // The stripes look alike in every row, so this red run makes row 7 differ from rows 0 and 47.
    // A reader that took the wrong row would otherwise pass.
    pfGfxBox(gfx, 5, 7, 9, 7);
    for (int y : {0, 7, 47}) {
        // The buffer starts as ones, so an element that was never written shows. It is 6 longer
        // than the image is wide, and those last 6 must be set to zero.
        std::vector<uint32_t> row(70, 1);
        pfGfxRow(gfx, y, row.data(), 70);
        for (int x = 0; x < 70; ++x) EXPECT_EQ(row[x], x < 64 ? pfGfxPixel(gfx, x, y) : 0u) << x << ", " << y;
    }
    std::vector<uint32_t> outside(8, 1);
    // A row wholly outside the image must still clear the caller's buffer.
    pfGfxRow(gfx, 48, outside.data(), 8);
    EXPECT_EQ(outside, std::vector<uint32_t>(8, 0u));
}

TEST_F(Gfx, BoxIncludesBothCornersInEitherOrder) {
    pfGfxSetFillColour(gfx, kBlue);
    pfGfxBox(gfx, 12, 9, 10, 5);
    // Both corners count: x from 10 to 12 is 3 pels and y from 5 to 9 is 5, in all 15.
    EXPECT_EQ(countColour(kBlue), 3 * 5);
    EXPECT_EQ(pfGfxPixel(gfx, 10, 5), kBlue);
    EXPECT_EQ(pfGfxPixel(gfx, 12, 9), kBlue);
    EXPECT_EQ(pfGfxPixel(gfx, 13, 9), kWhite);
    EXPECT_EQ(pfGfxPixel(gfx, 12, 10), kWhite);
}

TEST_F(Gfx, PolygonsAndPathsFillByTheEvenOddRule) {
    // A square ring as one polygon and as a path of two contours.
    pfGfxSetFillColour(gfx, kRed);
    // Points 0 to 4 close the outer square and points 5 to 9 the inner one. Drawn as a single
    // polygon, the way from (2, 2) to (10, 10) is also the way back, so the two edges cancel under
    // the even-odd rule. A line going out from (16, 16) crosses two borders, which makes it a
    // hole; from (5, 16) leftwards it crosses one.
    const PfGfxPoint ring[] = {{2, 2}, {30, 2}, {30, 30}, {2, 30}, {2, 2},
                               {10, 10}, {22, 10}, {22, 22}, {10, 22}, {10, 10}};
    pfGfxPolygon(gfx, 10, ring);
    EXPECT_EQ(pfGfxPixel(gfx, 5, 16), kRed);
    EXPECT_EQ(pfGfxPixel(gfx, 16, 16), kWhite);

    // Without this the ring drawn as a polygon would satisfy the checks on the path.
    pfGfxClear(gfx, kWhite);
    uint8_t flags[10] = {};
    // Point 5 starts a new contour, so here no edge joins the two squares.
    flags[5] = kPfPathMove;
    pfGfxPath(gfx, 10, flags, ring, true);
    EXPECT_EQ(pfGfxPixel(gfx, 5, 16), kRed);
    EXPECT_EQ(pfGfxPixel(gfx, 16, 16), kWhite);
    EXPECT_EQ(pfGfxPixel(gfx, 40, 16), kWhite);
}

TEST_F(Gfx, PathCurvesNeedTheirThreeFollowingPoints) {
    pfGfxSetFillColour(gfx, kBlue);
    // A full Bezier bulge, then a curve flag with too few points left: a line.
    const PfGfxPoint pts[] = {{4, 4}, {4, 40}, {40, 40}, {40, 4}, {44, 4}, {44, 20}};
    // The flag on point 0 takes points 1 to 3: two control points and the end. The one on point 3
    // would need points 4 to 6, but the last is point 5, so the rest is drawn as straight lines.
    const uint8_t flags[] = {kPfPathBezier, 0, 0, kPfPathBezier, kPfPathBezier, 0};
    pfGfxPath(gfx, 6, flags, pts, true);
    EXPECT_EQ(pfGfxPixel(gfx, 22, 20), kBlue);  // inside the bulge
    // At its middle the curve reaches y = (4 + 3 * 40 + 3 * 40 + 4) / 8 = 31, so (22, 20) lies
    // under it and (22, 40) above it.
    EXPECT_EQ(pfGfxPixel(gfx, 22, 40), kWhite);  // the curve stays below its control points
    pfGfxSetLine(gfx, kRed, 1, pfLineSolid, false);
    pfGfxPath(gfx, 6, flags, pts, false);
    // A curve flag on the only point has nothing to take and must not lead to a read past the
    // array; the next call shows that flags may be left out altogether.
    pfGfxPath(gfx, 1, flags, pts, false);
    pfGfxPath(gfx, 3, nullptr, pts, false);
    EXPECT_GT(countColour(kRed), 0);
}

TEST_F(Gfx, ThinLinesCoverBothEndsAndWideOnesLieAboutTheirPoints) {
    const PfGfxPoint line[] = {{5, 35}, {30, 20}, {35, 38}};
    pfGfxSetLine(gfx, kRed, 1, pfLineSolid, false);
    pfGfxPolyline(gfx, 3, line);
    EXPECT_EQ(pfGfxPixel(gfx, 5, 35), kRed);
    EXPECT_EQ(pfGfxPixel(gfx, 30, 20), kRed);
    EXPECT_EQ(pfGfxPixel(gfx, 35, 38), kRed);
    pfGfxClear(gfx, kWhite);
    const PfGfxPoint flat[] = {{10, 20}, {50, 20}};
    pfGfxSetLine(gfx, kRed, 3, pfLineSolid, false);
    pfGfxPolyline(gfx, 2, flat);
    // A width of 3 puts one row on either side of y = 20, which gives rows 19 to 21. The loop
    // starts and ends two rows further out to catch a line that is too wide or shifted.
    for (int y = 17; y <= 23; ++y) EXPECT_EQ(pfGfxPixel(gfx, 30, y), y >= 19 && y <= 21 ? kRed : kWhite) << y;
}

TEST_F(Gfx, WideLinesAreWiderThanThinOnes) {
    const PfGfxPoint line[] = {{5, 24}, {58, 24}};
    pfGfxSetLine(gfx, kRed, 1, pfLineSolid, false);
    pfGfxPolyline(gfx, 2, line);
    const int thin = countColour(kRed);
    pfGfxClear(gfx, kWhite);
    pfGfxSetLine(gfx, kRed, 7, pfLineSolid, false);
    pfGfxPolyline(gfx, 2, line);
    const int wide = countColour(kRed);
    // From x = 5 to x = 58 there are 54 pels, and the limit allows for one end pel missing. Seven
    // rows of about that length are well above six times the thin count, which leaves room for the
    // shape of the ends.
    EXPECT_GE(thin, 53);
    EXPECT_GE(wide, 6 * thin);
    // Dashes leave gaps.
    pfGfxClear(gfx, kWhite);
    pfGfxSetLine(gfx, kRed, 1, pfLineShortDash, false);
    pfGfxPolyline(gfx, 2, line);
    // Fewer pels than the solid line means there are gaps; more than a quarter means the dashes
    // themselves were drawn.
    EXPECT_LT(countColour(kRed), thin);
    EXPECT_GT(countColour(kRed), thin / 4);
}

TEST_F(Gfx, ClipRectangleAndPathLimitEveryDrawing) {
    const int16_t clip[4] = {10, 5, 20, 8};  // lower left (10, 5), 20 wide, 8 high
    pfGfxSetClipRect(gfx, clip);
    pfGfxSetFillColour(gfx, kRed);
    pfGfxBox(gfx, 0, 0, 63, 47);
    // The box covers the whole image, so what is left is the clip itself: x from 10 to 29 and y
    // from 5 to 12, or 160 pels. The next four checks stand on both sides of its upper right
    // corner.
    EXPECT_EQ(countColour(kRed), 20 * 8);
    EXPECT_EQ(pfGfxPixel(gfx, 10, 5), kRed);
    EXPECT_EQ(pfGfxPixel(gfx, 29, 12), kRed);
    EXPECT_EQ(pfGfxPixel(gfx, 30, 12), kWhite);
    EXPECT_EQ(pfGfxPixel(gfx, 29, 13), kWhite);

    // A ring as clip path keeps its hole free; with the rectangle both apply.
    pfGfxSetClipRect(gfx, nullptr);
    pfGfxClear(gfx, kWhite);
    // Neither square repeats its first point, so each contour of the clip path has to be closed
    // without help. The second one begins at point 4, where the move flag stands.
    const PfGfxPoint ring[] = {{0, 0}, {40, 0}, {40, 40}, {0, 40}, {10, 10}, {30, 10}, {30, 30}, {10, 30}};
    const uint8_t flags[] = {0, 0, 0, 0, kPfPathMove, 0, 0, 0};
    pfGfxSetClipPath(gfx, 8, flags, ring);
    pfGfxSetFillColour(gfx, kBlue);
    pfGfxBox(gfx, 0, 0, 63, 47);
    EXPECT_EQ(pfGfxPixel(gfx, 5, 20), kBlue);
    EXPECT_EQ(pfGfxPixel(gfx, 20, 20), kWhite);
    EXPECT_EQ(pfGfxPixel(gfx, 50, 20), kWhite);
    // The path stays set while the rectangle is added, and a pel must now lie in both. (11, 6)
    // does; (35, 6) is in the ring only and keeps its blue; (20, 12) is in the rectangle but falls
    // into the hole.
    pfGfxSetClipRect(gfx, clip);
    pfGfxSetFillColour(gfx, kRed);
    pfGfxBox(gfx, 0, 0, 63, 47);
    EXPECT_EQ(pfGfxPixel(gfx, 11, 6), kRed);
    EXPECT_EQ(pfGfxPixel(gfx, 35, 6), kBlue);  // outside the rectangle: as it was
    EXPECT_EQ(pfGfxPixel(gfx, 20, 12), kWhite);  // in the hole

    // A null rectangle and a path of no points each lift their clip. The box then fills all 3072
    // pels with the red set before.
    pfGfxSetClipRect(gfx, nullptr);
    pfGfxSetClipPath(gfx, 0, nullptr, nullptr);
    pfGfxBox(gfx, 0, 0, 63, 47);
    EXPECT_EQ(countColour(kRed), 64 * 48);
}

TEST_F(Gfx, ExclusiveOrDrawnTwiceRestoresThePixels) {
    paintBackground();
    const std::vector<uint32_t> before = snapshot();
    pfGfxSetMix(gfx, kPfMixXor);
    const PfGfxPoint zigzag[] = {{1, 1}, {20, 40}, {40, 3}, {62, 46}};
    const PfGfxPoint star[] = {{10, 5}, {50, 40}, {5, 40}, {45, 5}, {30, 46}};
    const uint8_t flags[] = {kPfPathBezier, 0, 0, 0, 0};
    // Four lines of 2 bytes at one bit a pel, to match the arguments of the pfGfxBitmap call
    // below.
    uint8_t bitmap[2 * 4];
    for (int i = 0; i < 8; ++i) bitmap[i] = static_cast<uint8_t>(0x5A + 17 * i);
    const uint8_t palette[8] = {0, 0, 0, 0, 255, 128, 0, 0};
    const uint8_t mono[4] = {0xF0, 0x0F, 0xAA, 0x55};
    const int16_t target[4] = {30, 30, 45, 37};
    const int16_t source[4] = {0, 0, 15, 1};
    // The first point is given twice. However a call treats the repeat, it must do so the same way
    // in both passes.
    const PfGfxPoint dots[] = {{3, 3}, {3, 3}, {60, 2}};
    // One pass over the line, area, pel and image calls. Colours are set before they are used, so
    // the second pass does not depend on what the first left behind and repeats it exactly;
    // combining a pel twice with the same value gives back the old one, as a ^ c ^ c = a.
    auto drawAll = [&] {
        pfGfxSetLine(gfx, 0xFFFFFF, 1, pfLineSolid, false);
        pfGfxPolyline(gfx, 4, zigzag);
        pfGfxSetLine(gfx, 0x3C5A96, 5, pfLineSolid, true);
        pfGfxPolyline(gfx, 4, zigzag);
        pfGfxSetLine(gfx, 0x00FFFF, 3, pfLineDashDot, false);
        pfGfxPolyline(gfx, 3, star);
        pfGfxSetFillColour(gfx, 0xFF00FF);
        pfGfxPolygon(gfx, 5, star);
        pfGfxPath(gfx, 5, flags, star, true);
        pfGfxPath(gfx, 5, flags, star, false);
        pfGfxBox(gfx, 8, 8, 30, 20);
        pfGfxPixels(gfx, 3, dots);
        pfGfxBitmap(gfx, 40, 20, 1, 2, 4, palette, bitmap);
        pfGfxMonoImage(gfx, target, source, mono, 2, 2, true, 0x00FF00, 0);
        pfGfxMonoImage(gfx, target, source, mono, 2, 2, false, 0x00FF00, 0x0000FF);
    };
    drawAll();
    const std::vector<uint32_t> once = snapshot();
    // Makes sure the pass changed something, since a pass that drew nothing would also leave the
    // pixels as they were.
    EXPECT_NE(once, before);
    drawAll();
    EXPECT_EQ(snapshot(), before);
}

// A box (or a pel) set straight on the image gives the pels the painter's
// own fill gives, alpha byte included: in every mix, on an image large enough
// for the toolkit to share the fill out, inside, across and beyond its
// edges, under clip rectangles and a clip path.
TEST(GfxDirectBox, EqualsThePaintersFill) {
    ASSERT_TRUE(pfGuiStart("gfx test"));
    constexpr int kW = 300, kH = 240;
    constexpr int kXor = kPfMixXor, kOver = kPfMixOverpaint, kLeave = kPfMixTransparent;
    // For a box the coordinates are two opposite corners; for pels they are two separate points.
    // The clip rectangle is lower left corner, width and height, and counts only when clip is set.
    // With path set, the triangle below is the clip path.
    struct Case {
        int mix;
        bool pels;  // the two corners as pels in the line colour
        int x1, y1, x2, y2;
        uint32_t colour;
        bool clip;
        int16_t clipRect[4];
        bool path;
    } cases[] = {
        {kXor, false, 0, 0, kW - 1, kH - 1, 0xFFFFFF, false, {}, false},      // the whole image
        {kXor, false, 280, 230, 10, 3, 0x3C5A96, false, {}, false},           // corners in either order
        {kXor, false, -50, -20, 120, 400, 0xFFFFFF, false, {}, false},        // beyond three edges
        {kXor, false, 400, 10, 500, 20, 0xFFFFFF, false, {}, false},          // wholly outside
        {kXor, false, 7, 7, 7, 7, 0xABCDEF, false, {}, false},                // one pel
        {kXor, false, 0, 0, kW - 1, kH - 1, 0xFFFFFF, true, {20, 30, 200, 150}, false},
        {kXor, false, 100, 100, 299, 239, 0x00FF00, true, {150, 0, 400, 120}, false},  // clip beyond the image
        {kXor, false, 0, 0, kW - 1, kH - 1, 0xFFFFFF, true, {10, 10, 0, 0}, false},    // empty clip
        {kXor, false, 0, 0, kW - 1, kH - 1, 0xFFFFFF, false, {}, true},  // a path clips: the painter's way
        {kOver, false, 7, 7, 7, 7, 0xABCDEF, false, {}, false},          // one pel
        {kOver, false, 8, 9, 7, 9, 0x123456, false, {}, false},          // two, corners the other way
        {kOver, false, 0, 0, 0, 0, 0x000000, false, {}, false},          // the corner pels
        {kOver, false, kW - 1, kH - 1, kW - 1, kH - 2, 0x00FF00, false, {}, false},
        {kOver, false, -1, 5, 0, 6, 0xFF0000, false, {}, false},         // half beyond the edge
        {kOver, false, kW, 5, kW + 1, 5, 0xFF0000, false, {}, false},    // wholly beyond it
        {kOver, false, 280, 230, 10, 3, 0x3C5A96, false, {}, false},     // a large one
        {kOver, false, 19, 29, 20, 30, 0x804020, true, {20, 30, 200, 150}, false},  // on the clip's corner
        {kOver, false, 5, 5, 6, 6, 0x804020, true, {10, 10, 0, 0}, false},          // empty clip
        {kOver, false, 100, 100, 101, 101, 0x804020, false, {}, true},              // in the clip path
        {kOver, false, 5, 200, 6, 201, 0x804020, false, {}, true},                  // outside it
        {kLeave, false, 50, 60, 51, 60, 0xFEDCBA, false, {}, false},
        {kOver, true, 7, 7, 299, 0, 0xABCDEF, false, {}, false},
        {kOver, true, -1, 7, 300, 239, 0xABCDEF, false, {}, false},      // beyond the edges
        {kOver, true, 20, 30, 19, 30, 0x00FFFF, true, {20, 30, 200, 150}, false},
        {kOver, true, 100, 100, 5, 200, 0x00FFFF, false, {}, true},
        {kXor, true, 100, 100, 5, 200, 0x00FFFF, false, {}, false},
    };
    const PfGfxPoint triangle[] = {{10, 10}, {290, 20}, {100, 230}};
    for (const Case &c : cases) {
        PfGfx *direct = pfGfxOpenImage(kW, kH), *painted = pfGfxOpenImage(kW, kH);
        ASSERT_NE(direct, nullptr);
        ASSERT_NE(painted, nullptr);
        // Both spaces get the same stripes and settings, so any difference comes from the fill
        // alone. The stripes come before the mix is set, as the exclusive-or would combine them
        // with the white of the new image.
        for (PfGfx *g : {direct, painted}) {
            for (int i = 0; i < 30; ++i) {  // stripes to combine with
                // The product is formed first and then cut to 24 bits: for i = 29 it is 0x1E3C5A0,
                // which leaves 0xE3C5A0.
                pfGfxSetFillColour(g, 0x102030u * static_cast<uint32_t>(i + 1) & 0xFFFFFFu);
                pfGfxBox(g, i * 10, 0, i * 10 + 9, kH - 1);
            }
            pfGfxSetMix(g, c.mix);
            pfGfxSetFillColour(g, c.colour);
            pfGfxSetLine(g, c.colour, 1, pfLineSolid, false);
            if (c.clip) pfGfxSetClipRect(g, c.clipRect);
            if (c.path) pfGfxSetClipPath(g, 3, nullptr, triangle);
        }
        const PfGfxPoint corners[] = {{static_cast<int16_t>(c.x1), static_cast<int16_t>(c.y1)},
                                      {static_cast<int16_t>(c.x2), static_cast<int16_t>(c.y2)}};
        if (c.pels) pfGfxPixels(direct, 2, corners);
        else pfGfxBox(direct, c.x1, c.y1, c.x2, c.y2);
        // Fetched only after the mix and the clips are set, because the painter's fill has to run
        // under the same ones.
        QPainter *p = pfGfxPainter(painted);
        ASSERT_NE(p, nullptr);
        const int h = pfGfxHeight(painted);
        if (c.pels) {
            for (const PfGfxPoint &at : corners) p->fillRect(QRect(at.x, h - 1 - at.y, 1, 1), QColor::fromRgb(c.colour));
        } else {
            // The painter counts y from the top, so y becomes h - 1 - y and the larger y gives the
            // upper edge. A QRect made from two points includes both. For corners (280, 230) and
            // (10, 3) with h = 240 it spans x from 10 to 280 and y from 9 to 236.
            p->fillRect(QRect(QPoint(std::min(c.x1, c.x2), h - 1 - std::max(c.y1, c.y2)),
                              QPoint(std::max(c.x1, c.x2), h - 1 - std::min(c.y1, c.y2))),
                        QColor::fromRgb(c.colour));
        }
        // Both spaces are flushed before their images are read directly, so that no drawing is
        // still on its way.
        pfGfxFlush(direct);
        pfGfxFlush(painted);
        const QImage *a = pfGfxImage(direct), *b = pfGfxImage(painted);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        int differing = 0;  // raw pels: pixel() would hide the alpha byte
        for (int y = 0; y < kH; ++y) {
            const auto *pa = reinterpret_cast<const uint32_t *>(a->constScanLine(y));
            const auto *pb = reinterpret_cast<const uint32_t *>(b->constScanLine(y));
            for (int x = 0; x < kW; ++x) differing += pa[x] != pb[x];
        }
        EXPECT_EQ(differing, 0) << "mix " << c.mix << (c.pels ? " pels " : " box ") << c.x1 << "," << c.y1 << " "
                                << c.x2 << "," << c.y2;
        pfGfxClose(direct);
        pfGfxClose(painted);
    }
    pfGuiStop();
}

TEST_F(Gfx, OverpaintReplacesTheColourAfterExclusiveOr) {
    paintBackground();
    pfGfxSetMix(gfx, kPfMixXor);
    // Going back to overpaint must undo the exclusive-or completely; were any of it left, the
    // stripes would show through as other colours than red.
    pfGfxSetMix(gfx, kPfMixOverpaint);
    pfGfxSetFillColour(gfx, kRed);
    pfGfxBox(gfx, 0, 0, 63, 47);
    EXPECT_EQ(countColour(kRed), 64 * 48);
}

TEST_F(Gfx, BitmapLandsWithItsTopLeftPelAtThePoint) {
    // 8 x 2 pels of 4 bits: palette 0 black, 1 red, 2 blue.
    uint8_t palette[16 * 4] = {};
    // Each palette entry has 4 bytes, so entry 1 begins at byte 4 and its red is byte 6.
    palette[4 + 2] = 255;  // entry 1: blue, green, red = 0, 0, 255
    palette[8 + 0] = 255;  // entry 2: blue
    // A byte holds two pels with the left one in the high half. In the final 0x20 pel 6 is
    // therefore blue and pel 7 takes entry 0, black.
    const uint8_t bits[] = {0x11, 0x11, 0x11, 0x11,  // top line: red
                            0x22, 0x22, 0x22, 0x20};  // bottom line: blue, the last pel black
    // The arguments after the point are bits per pel, bytes per line and number of lines. The
    // first line lands on y = 30 and the second below it on y = 29, with x from 5 to 12.
    pfGfxBitmap(gfx, 5, 30, 4, 4, 2, palette, bits);
    EXPECT_EQ(pfGfxPixel(gfx, 5, 30), kRed);
    EXPECT_EQ(pfGfxPixel(gfx, 12, 30), kRed);
    EXPECT_EQ(pfGfxPixel(gfx, 5, 29), kBlue);
    EXPECT_EQ(pfGfxPixel(gfx, 12, 29), 0x000000u);
    EXPECT_EQ(pfGfxPixel(gfx, 13, 30), kWhite);
    EXPECT_EQ(pfGfxPixel(gfx, 5, 31), kWhite);
    EXPECT_EQ(countColour(kRed), 8);
    // Depths the devices do not have draw nothing.
    pfGfxBitmap(gfx, 20, 20, 3, 4, 2, palette, bits);
    // The depth is valid here, but a line of no bytes has no pels to draw.
    pfGfxBitmap(gfx, 20, 20, 4, 0, 2, palette, bits);
    // The one good call changed 16 pels: 8 red, 7 blue and 1 black. Any more would come from the
    // two refused ones.
    EXPECT_EQ(countColour(kWhite), 64 * 48 - 16);
}

TEST_F(Gfx, MonoImagePaintsSetBitsAndOptionallyTheBackground) {
    const uint8_t bits[] = {0x80, 0x01, 0xFF, 0xFF};  // 16 x 2: top row two pels, bottom row all
    // The target names its upper left and lower right pels, both included, with y upwards: rows 10
    // and 9. The source rectangle counts its rows downwards from 0.
    const int16_t target[4] = {0, 10, 15, 9};
    const int16_t source[4] = {0, 0, 15, 1};
    // With true the clear bits leave the image alone, so 14 pels stay white. The set bits number 2
    // in the upper row and 16 in the lower, 18 together.
    pfGfxMonoImage(gfx, target, source, bits, 2, 2, true, kRed, kBlue);
    EXPECT_EQ(pfGfxPixel(gfx, 0, 10), kRed);
    EXPECT_EQ(pfGfxPixel(gfx, 15, 10), kRed);
    EXPECT_EQ(pfGfxPixel(gfx, 1, 10), kWhite);
    EXPECT_EQ(pfGfxPixel(gfx, 7, 9), kRed);
    EXPECT_EQ(countColour(kRed), 18);
    // With false the clear bits are painted in the background colour: 32 - 18 = 14 blue pels.
    pfGfxMonoImage(gfx, target, source, bits, 2, 2, false, kRed, kBlue);
    EXPECT_EQ(pfGfxPixel(gfx, 1, 10), kBlue);
    EXPECT_EQ(countColour(kBlue), 14);
    // Scaled to twice its size.
    pfGfxClear(gfx, kWhite);
    // 32 x 4 pels for 16 x 2 bits, so each set bit becomes a block of four pels.
    const int16_t twice[4] = {0, 20, 31, 17};
    pfGfxMonoImage(gfx, twice, source, bits, 2, 2, true, kRed, kBlue);
    EXPECT_EQ(countColour(kRed), 4 * 18);
}

TEST_F(Gfx, BlitCopiesARectangleOntoItself) {
    pfGfxSetFillColour(gfx, kRed);
    pfGfxBox(gfx, 0, 0, 3, 1);
    // The target spans x from 20 to 23 and y from 10 to 11, the size of the red box whose lower
    // left corner is the source. Copy and original make 8 + 8 red pels.
    pfGfxBlit(gfx, 20, 10, 24, 12, 0, 0);  // upper right corner not included
    EXPECT_EQ(pfGfxPixel(gfx, 20, 10), kRed);
    EXPECT_EQ(pfGfxPixel(gfx, 23, 11), kRed);
    EXPECT_EQ(pfGfxPixel(gfx, 24, 11), kWhite);
    EXPECT_EQ(pfGfxPixel(gfx, 20, 12), kWhite);
    EXPECT_EQ(countColour(kRed), 16);
    pfGfxBlit(gfx, 30, 10, 30, 12, 0, 0);  // no width: nothing
    EXPECT_EQ(countColour(kRed), 16);
}

TEST(GfxSpace, RefusesImpossibleImagesAndNullSpaces) {
    ASSERT_TRUE(pfGuiStart("gfx test"));
    EXPECT_EQ(pfGfxOpenImage(0, 10), nullptr);
    EXPECT_EQ(pfGfxOpenImage(10, -1), nullptr);
    // 40000 is more than the 32767 that a signed 16-bit coordinate, as the tests use for their
    // points, can reach.
    EXPECT_EQ(pfGfxOpenImage(40000, 10), nullptr);
    EXPECT_EQ(pfGfxOpenWindow(nullptr), nullptr);
    // A null space may go into every call: drawing and setting do nothing, and reading gives 0.
    pfGfxClose(nullptr);
    pfGfxBox(nullptr, 0, 0, 1, 1);
    pfGfxSetMix(nullptr, kPfMixXor);
    EXPECT_EQ(pfGfxPixel(nullptr, 0, 0), 0u);
    EXPECT_EQ(pfGfxWidth(nullptr), 0);
    pfGuiStop();
}

namespace {
// Answers every message with 0, the value paintingProc further down gives for messages it does not
// handle.
intptr_t quietProc(PfWindow *, const PfMessage &) { return 0; }

// A hidden frame window of its own GUI session, and its client.
PfWindow *openFrame(PfWindow **client) {
    // The session started here is ended by the caller, who closes the space, destroys the frame
    // and calls pfGuiStop in that order. If the session does not start, client keeps the value it
    // had.
    if (!pfGuiStart("gfx test")) return nullptr;
    PfFrameSpec spec;
    spec.title = "gfx";
    return pfFrameCreate(spec, quietProc, nullptr, client);
}
}  // namespace

TEST(GfxWindow, DrawsOnTheBackingImageAndSurvivesResizing) {
    PfWindow *client = nullptr;
    PfWindow *frame = openFrame(&client);
    ASSERT_NE(frame, nullptr);
    pfClientResize(client, 80, 60);
    pfWindowShow(frame, true);
    PfGfx *gfx = pfGfxOpenWindow(client);
    ASSERT_NE(gfx, nullptr);
    const int h = pfGfxHeight(gfx);
    ASSERT_GT(h, 0);
    pfGfxSetFillColour(gfx, kRed);
    pfGfxBox(gfx, 0, 0, 9, 9);  // the lowest rows of the client
    pfGfxFlush(gfx);
    // pfPixel counts rows from the top, a space from the bottom. The box's lowest row 0 is
    // therefore row h - 1 of the client, and its top row 9 is row h - 10.
    EXPECT_EQ(pfPixel(client, 0, h - 1), kRed);
    EXPECT_EQ(pfPixel(client, 9, h - 10), kRed);
    EXPECT_EQ(pfPixel(client, 10, h - 1), kWhite);

    // Exclusive-or twice on the window leaves it as it was.
    pfGfxSetMix(gfx, kPfMixXor);
    pfGfxSetFillColour(gfx, 0xFFFFFF);
    pfGfxBox(gfx, 5, 5, 20, 20);
    pfGfxBox(gfx, 5, 5, 20, 20);
    pfGfxFlush(gfx);
    EXPECT_EQ(pfPixel(client, 0, h - 1), kRed);
    // This is pel (15, 15) of the space, inside the box drawn twice and outside the red one, so
    // white shows that the second drawing took back the first.
    EXPECT_EQ(pfPixel(client, 15, h - 16), kWhite);
    // The loop below needs plain red; under the exclusive-or its boxes would change colour with
    // each drawing.
    pfGfxSetMix(gfx, kPfMixOverpaint);
    pfGfxSetFillColour(gfx, kRed);

    // Drawing, resizing and drawing again, shown and hidden.
    for (int i = 0; i < 6; ++i) {
        // The size goes from 80 x 60 up to 145 x 95, and the window is shown for even i and hidden
        // for odd i. Drawing on both sides of the resize makes the space cope with an image that
        // has just become the wrong size.
        pfGfxBox(gfx, 0, 0, 30, 30);
        pfClientResize(client, 80 + 13 * i, 60 + 7 * i);
        pfWindowShow(frame, i % 2 == 0);
        pfGfxBox(gfx, 0, 0, 30, 30);
        // The height is asked for anew, because each resize moves the space's row 0 to another row
        // of the client.
        EXPECT_EQ(pfPixel(client, 0, pfClientHeight(client) - 1), kRed) << i;
    }
    pfGfxClose(gfx);
    pfFrameDestroy(frame);
    pfGuiStop();
}

TEST(GfxWindow, AHiddenWindowsSpaceHasItsClientsSizeBeforeAndAfterDrawing) {
    PfWindow *client = nullptr;
    PfWindow *frame = openFrame(&client);
    ASSERT_NE(frame, nullptr);
    PfGfx *gfx = pfGfxOpenWindow(client);
    ASSERT_NE(gfx, nullptr);
    // The cases run one after the other on the same space. 120 x 40 follows a drawing at 90 x 70,
    // so the size has to follow the client without any drawing in between. A client without area
    // still gives a space of at least one pel each way.
    struct Case {
        int width, height;
        bool draw;  // else the size is read before anything is drawn at it
    } cases[] = {{90, 70, false}, {90, 70, true}, {120, 40, false}, {0, 0, false}, {0, 0, true}, {64, 200, true}};
    for (const Case &c : cases) {
        pfClientResize(client, c.width, c.height);
        const int w = pfGfxWidth(gfx), h = pfGfxHeight(gfx);
        // Compared with what the client reports rather than with the size asked for, which the
        // window system need not grant exactly.
        EXPECT_EQ(w, std::max(1, pfClientWidth(client))) << c.width << "x" << c.height;
        EXPECT_EQ(h, std::max(1, pfClientHeight(client))) << c.width << "x" << c.height;
        if (!c.draw) continue;
        pfGfxSetFillColour(gfx, kRed);
        // A single pel in the far corner is enough: it lands in the client's last column and row
        // only if the backing image has the right size.
        pfGfxBox(gfx, w - 1, 0, w - 1, 0);  // the lowest right pel
        pfGfxFlush(gfx);
        ASSERT_NE(pfGfxImage(gfx), nullptr);
        // After drawing, the size reported earlier must also be that of the image itself.
        EXPECT_EQ(pfGfxImage(gfx)->width(), w);
        EXPECT_EQ(pfGfxImage(gfx)->height(), h);
        EXPECT_EQ(pfGfxWidth(gfx), w);
        EXPECT_EQ(pfPixel(client, w - 1, h - 1), kRed) << c.width << "x" << c.height;
    }
    pfGfxClose(gfx);
    pfFrameDestroy(frame);
    pfGuiStop();
}

namespace {
// What a client's paint messages asked for, and the space that answers them
// by filling what they ask blue.
std::vector<PfRect> g_painted;
// While this is null, paint messages are recorded but not answered with drawing. The test sets it
// once the space is open and clears it before closing the space.
PfGfx *g_painter = nullptr;
intptr_t paintingProc(PfWindow *, const PfMessage &m) {
    if (m.code != pmPaint || !m.data) return 0;
    for (const PfRect &r : static_cast<const PfPaintInfo *>(m.data)->rects) {
        g_painted.push_back(r);
        if (!g_painter) continue;
        const int h = pfGfxHeight(g_painter);
        pfGfxSetFillColour(g_painter, kBlue);
        // A paint rectangle has its upper left corner and counts y downwards; the box wants
        // inclusive corners with y upwards. With h = 60 the rectangle 0, 0, 10, 10 becomes x from
        // 0 to 9 and y from 50 to 59.
        pfGfxBox(g_painter, r.x, h - r.y - r.h, r.x + r.w - 1, h - 1 - r.y);
    }
    return 1;
}
}  // namespace

// With no one to answer on the platform that shows nothing, a client's pixels
// are left out while its paint messages still come; should someone look after
// all, the whole client waits for its repaint, and drawing lands again.
TEST(GfxWindow, NoOneSeeingLeavesThePixelsOutButNotThePaintMessages) {
    ASSERT_TRUE(pfGuiStart("gfx test"));
    EXPECT_FALSE(pfNoOneSees());  // a test program's session is watched
    // pfNoOneSees follows the variable as it stands: the answer turns true here and false again
    // once the variable is removed. It is set before the frame is made, so that the client is
    // unseen from the start.
    setenv("ZELK_MESSAGES", "stderr", 1);
    ASSERT_TRUE(pfNoOneSees());
    PfFrameSpec spec;
    spec.title = "unseen";
    PfWindow *client = nullptr;
    PfWindow *frame = pfFrameCreate(spec, paintingProc, nullptr, &client);
    ASSERT_NE(frame, nullptr);
    pfClientResize(client, 80, 60);
    pfWindowShow(frame, true);
    PfGfx *gfx = pfGfxOpenWindow(client);
    ASSERT_NE(gfx, nullptr);
    g_painter = gfx;
    const int w = pfClientWidth(client), h = pfClientHeight(client);
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    EXPECT_EQ(pfGfxWidth(gfx), w);  // sizes as ever
    pfGfxSetFillColour(gfx, kRed);
    pfGfxBox(gfx, 0, 0, w - 1, h - 1);
    pfGfxFlush(gfx);
    // The red box covered the whole client, yet the pixel is still white, so the drawing was
    // skipped and not merely delayed by the flush.
    EXPECT_EQ(pfPixel(client, 0, 0), kWhite);  // left out

    // Showing the window may already have brought paint messages, so the record is emptied to
    // count only those caused by the next call.
    g_painted.clear();
    const PfRect corner{0, 0, 10, 10};
    // This only marks the corner as needing paint; the message reaches paintingProc when the
    // events are processed.
    pfInvalidate(client, &corner);
    pfProcessEvents();
    EXPECT_FALSE(g_painted.empty());

    unsetenv("ZELK_MESSAGES");
    ASSERT_FALSE(pfNoOneSees());
    g_painted.clear();
    pfInvalidate(client, &corner);
    pfProcessEvents();
    // The corner asked for, and all that was left out before it.
    int area = 0;
    for (const PfRect &r : g_painted) area += r.w * r.h;
    // Only 100 pels were asked for, so an area of w * h means that the whole client came back for
    // painting. As areas are simply added, the rectangles must not overlap either.
    EXPECT_EQ(area, w * h);
    pfGfxFlush(gfx);
    EXPECT_EQ(pfPixel(client, 0, 0), kBlue);
    // The corner farthest from the one asked for is blue too, so the repaint really reached the
    // pixels that had been left out.
    EXPECT_EQ(pfPixel(client, w - 1, h - 1), kBlue);

    // Cleared before the space is closed, because a paint message during the teardown would
    // otherwise make paintingProc draw on a closed space.
    g_painter = nullptr;
    pfGfxClose(gfx);
    pfFrameDestroy(frame);
    pfGuiStop();
}

// A shape filled from the pels kept for it is the shape filled where it lies,
// pel for pel: at every position, cut by the image's edge or a clip, and under
// the exclusive-or mix or a clip path, which fill it directly.
TEST(GfxFillShape, EqualsTheShapeFilledInPlace) {
    ASSERT_TRUE(pfGuiStart("gfx test"));
    // A circle as four Bezier segments, a triangle, a thin diamond.
    const std::vector<PfGfxPoint> circle = {{0, -9}, {5, -9}, {9, -5}, {9, 0},  {9, 5},   {5, 9}, {0, 9},
                                            {-4, 9}, {-8, 5}, {-8, 0}, {-8, -5}, {-4, -9}, {0, -9}};
    // Points 0, 3, 6 and 9 each start a segment that takes the three points after them, and the
    // last point lies on the first. The circle reaches 9 to the right but only 8 to the left, so a
    // mirrored copy would not match.
    const std::vector<uint8_t> circleFlags = {1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0};
    const std::vector<PfGfxPoint> triangle = {{0, 7}, {6, -4}, {-6, -4}};
    const std::vector<PfGfxPoint> diamond = {{0, 6}, {2, 0}, {0, -6}, {-2, 0}, {0, 6}};
    // The shape and flags are pointers into the vectors above, which live until the test ends.
    // Null flags mean a plain polygon.
    struct Case {
        const char *what;
        const std::vector<PfGfxPoint> *shape;
        const uint8_t *flags;
        int mix;
        bool clipRect, clipPath;
    } cases[] = {
        {"circle", &circle, circleFlags.data(), kPfMixOverpaint, false, false},
        {"triangle", &triangle, nullptr, kPfMixOverpaint, false, false},
        {"diamond", &diamond, nullptr, kPfMixOverpaint, false, false},
        {"circle in a clip rectangle", &circle, circleFlags.data(), kPfMixOverpaint, true, false},
        {"triangle in a clip path", &triangle, nullptr, kPfMixOverpaint, false, true},
        {"circle, exclusive-or", &circle, circleFlags.data(), kPfMixXor, false, false},
    };
    for (const Case &c : cases) {
        PfGfx *kept = pfGfxOpenImage(64, 48);
        PfGfx *direct = pfGfxOpenImage(64, 48);
        ASSERT_TRUE(kept && direct);
        for (PfGfx *g : {kept, direct}) {
            pfGfxSetFillColour(g, 0x123456);
            // Drawn before the mix and the clips are set, so that it lies the same, whole and in
            // plain colour, under every case.
            pfGfxBox(g, 0, 0, 20, 47);  // something for the exclusive-or to change
            pfGfxSetMix(g, c.mix);
            const int16_t rect[4] = {8, 6, 40, 30};
            if (c.clipRect) pfGfxSetClipRect(g, rect);
            const PfGfxPoint clip[] = {{0, 0}, {50, 10}, {30, 47}};
            if (c.clipPath) pfGfxSetClipPath(g, 3, nullptr, clip);
            pfGfxSetFillColour(g, kRed);
        }
        const int n = static_cast<int>(c.shape->size());
        // Apart, so that each one's edge shows; the first and last cut by the image's edge.
        for (int y = -3; y < 56; y += 19)
            for (int x = -4; x < 72; x += 21) {
                // Sixteen positions: x is -4, 17, 38 and 59, y is -3, 16, 35 and 54.
                // pfGfxFillShape takes the shape about its own origin with the position apart,
                // while the direct calls need every point moved there first.
                pfGfxFillShape(kept, x, y, n, c.flags, c.shape->data());
                std::vector<PfGfxPoint> at;
                for (const PfGfxPoint &p : *c.shape)
                    at.push_back({static_cast<int16_t>(x + p.x), static_cast<int16_t>(y + p.y)});
                if (c.flags) pfGfxPath(direct, n, c.flags, at.data(), true);
                else pfGfxPolygon(direct, n, at.data());
            }
        int filled = 0, differ = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                const uint32_t p = pfGfxPixel(direct, x, y);
                // Counts pels that are neither white nor the first box's colour. Without the check
                // on this sum, two images on which nothing was drawn would pass as equal.
                filled += p != kWhite && p != 0x123456;
                differ += pfGfxPixel(kept, x, y) != p;
            }
        EXPECT_EQ(differ, 0) << c.what;
        EXPECT_GT(filled, 100) << c.what;
        pfGfxClose(kept);
        pfGfxClose(direct);
    }
    pfGuiStop();
}

namespace {

// Polylines of a data line on a small space: many points on each pel.
struct PolylineCase {
    const char *what;
    std::vector<PfGfxPoint> points;
    bool clipRect = false, clipPath = false;
};

std::vector<PolylineCase> polylineCases() {
    constexpr int kW = 200, kH = 140;
    auto pt = [](int x, int y) { return PfGfxPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)}; };
    // The seed is fixed and starts anew in each call, so every run and every kind of line sees the
    // same points. The high half of the value is used because the low bits of such a generator
    // repeat after few steps.
    uint32_t seed = 12345;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    // Makes n points that step to a neighbouring pel at most one time in three. The random value
    // is cast to int before 1 is subtracted, since 0 - 1 in unsigned arithmetic would wrap round
    // to a huge number.
    auto walk = [&](int x, int y, int n) {
        std::vector<PfGfxPoint> v;
        for (int i = 0; i < n; ++i) {
            v.push_back(pt(x, y));
            // Mostly standing still, as a dense line does on its pel.
            if (next() % 3 == 0) {
                x += static_cast<int>(next() % 3) - 1;
                y += static_cast<int>(next() % 3) - 1;
            }
        }
        return v;
    };
    std::vector<PolylineCase> cases;
    cases.push_back({"random walk", walk(100, 70, 6000)});
    // Starts at (2, 137), close to the upper left corner, so that the walk can cross the edges and
    // come back.
    cases.push_back({"random walk leaving the space", walk(2, kH - 3, 6000)});
    // 32,000 points on 200 columns put 160 on each. The sine and the jitter of -2 to 2 keep y
    // between 8 and 132, inside the height of 140.
    std::vector<PfGfxPoint> wave;
    for (int i = 0; i < 32000; ++i)
        wave.push_back(pt(i * kW / 32000, static_cast<int>(70 + 60 * std::sin(i / 700.0) + (next() % 5) - 2)));
    cases.push_back({"data line of 32,000 points", wave});
    cases.push_back({"one pel twice", {pt(7, 9), pt(7, 9)}});
    cases.push_back({"only repeats", std::vector<PfGfxPoint>(50, pt(120, 33))});
    // An end's pel hangs on whether its segment has a length, in each direction.
    const PfGfxPoint ends[][2] = {{pt(10, 10), pt(60, 30)}, {pt(60, 30), pt(10, 10)}, {pt(10, 10), pt(10, 60)},
                                  {pt(10, 60), pt(10, 10)}, {pt(10, 10), pt(60, 10)}, {pt(60, 10), pt(10, 10)},
                                  {pt(10, 10), pt(40, 40)}, {pt(40, 10), pt(10, 40)}, {pt(10, 10), pt(11, 40)}};
    for (const auto &e : ends) {
        // c gives a segment beyond b, so that a repeat can also lie in the middle of a line. Each
        // pair of ends goes through five arrangements of repeats.
        const PfGfxPoint a = e[0], b = e[1], c = pt(b.x + 7, b.y - 13);
        cases.push_back({"repeated first point", {a, a, b}});
        cases.push_back({"repeated last point", {a, b, b}});
        cases.push_back({"repeats at both ends", {a, a, a, b, b, b}});
        cases.push_back({"repeats at both ends and between", {a, a, a, a, b, b, b, c, c, c, c}});
        cases.push_back({"a repeat between", {a, b, b, c}});
    }
    cases.push_back({"back and forth",
                     {pt(20, 20), pt(50, 60), pt(50, 60), pt(20, 20), pt(20, 20), pt(50, 60), pt(21, 20)}});
    cases.push_back({"closed figure",
                     {pt(30, 30), pt(30, 30), pt(90, 30), pt(90, 30), pt(90, 30), pt(90, 100), pt(30, 100), pt(30, 30),
                      pt(30, 30)}});
    // The corners of the space itself, each given twice, so that lines run along the outermost
    // rows and columns.
    cases.push_back({"along the edges",
                     {pt(0, 0), pt(0, 0), pt(kW - 1, 0), pt(kW - 1, 0), pt(kW - 1, kH - 1), pt(kW - 1, kH - 1),
                      pt(0, kH - 1), pt(0, kH - 1), pt(0, 0)}});
    cases.push_back({"beyond the edges",
                     {pt(-40, 70), pt(-40, 70), pt(-1, 70), pt(-1, 70), pt(0, 71), pt(kW, 71), pt(kW, 71),
                      pt(kW + 30, -20), pt(kW + 30, -20), pt(100, kH + 5), pt(100, kH + 5)}});
    cases.push_back({"random walk in a clip rectangle", walk(60, 40, 6000), true, false});
    const PfGfxPoint corners[] = {pt(0, 0), pt(kW - 1, 0), pt(0, kH - 1), pt(kW - 1, kH - 1)};
    for (const PfGfxPoint &at : corners) cases.push_back({"random walk about a corner", walk(at.x, at.y, 3000)});
    // These starting points belong to the clips in drawBoth: the rectangle covers x from 40 to 119
    // and y from 30 to 89, and (80, 134) lies next to a corner of the triangle. Changing a clip
    // there means moving them here.
    cases.push_back({"random walk about the clip's corner", walk(40, 30, 3000), true, false});
    cases.push_back({"random walk about the clip's far corner", walk(119, 89, 3000), true, false});
    cases.push_back({"random walk about the clip path's corner", walk(80, 134, 3000), false, true});
    cases.push_back({"random walk in a clip path", walk(110, 60, 6000), false, true});
    // (40, 30) and (119, 89) are the last pels inside the clip, (39, 29) and (120, 90) the first
    // ones outside, so the repeats fall on both sides of its border.
    cases.push_back({"repeats on the clip's edges",
                     {pt(40, 30), pt(40, 30), pt(119, 30), pt(119, 30), pt(119, 89), pt(120, 90), pt(120, 90),
                      pt(39, 29), pt(39, 29)},
                     true, false});
    return cases;
}

// A width of 0 or 1 means a thin line, for which roundEnds has no effect on the painter's pen
// below.
struct LineKind {
    const char *what;
    int mix, width;
    PfLineType type;
    bool roundEnds;
};

// Draws a case on a striped space the way the program does and the way the
// painter draws every point it is given.
void drawBoth(const PolylineCase &c, const LineKind &k, PfGfx *mine, PfGfx *painters) {
    const PfGfxPoint triangle[] = {{10, 10}, {190, 40}, {80, 135}};
    const int16_t rect[4] = {40, 30, 80, 60};
    for (PfGfx *g : {mine, painters}) {
        // Stripes of 10 pels over the full width of 200, laid before mix and clips are set, so
        // both spaces start out equal and the mix has varied colours to work on.
        for (int i = 0; i < 20; ++i) {
            pfGfxSetFillColour(g, 0x102030u * static_cast<uint32_t>(i + 1) & 0xFFFFFFu);
            pfGfxBox(g, i * 10, 0, i * 10 + 9, pfGfxHeight(g) - 1);
        }
        pfGfxSetMix(g, k.mix);
        pfGfxSetLine(g, 0xF0E0D0, k.width, k.type, k.roundEnds);
        if (c.clipRect) pfGfxSetClipRect(g, rect);
        if (c.clipPath) pfGfxSetClipPath(g, 3, nullptr, triangle);
    }
    // Only this space goes through the program's own polyline code; the other gets every point,
    // repeats included, straight from the painter.
    pfGfxPolyline(mine, static_cast<int>(c.points.size()), c.points.data());
    // The program's pen for such a line, without its own handling of points.
    QPainter *p = pfGfxPainter(painters);
    ASSERT_NE(p, nullptr);
    QPen pen(QColor::fromRgb(0xF0E0D0));
    // Width 0 is Qt's cosmetic pen, one pel wide under any transformation. The square cap lets a
    // thin line cover its end points, where a flat cap would stop at them.
    pen.setWidth(k.width <= 1 ? 0 : k.width);
    pen.setCapStyle(k.width <= 1 ? Qt::SquareCap : k.roundEnds ? Qt::RoundCap : Qt::FlatCap);
    pen.setJoinStyle(Qt::RoundJoin);
    // The lengths alternate between dash and gap, counted in pen widths. The table is indexed by
    // the line type, so its order has to follow the values of PfLineType.
    const QVector<qreal> dashes[] = {{}, {9, 3}, {1, 2}, {6, 2, 1, 2}, {4, 4}, {6, 2, 1, 2, 1, 2}, {1, 1}};
    if (k.type != pfLineSolid) pen.setDashPattern(dashes[k.type]);
    p->setPen(pen);
    p->setBrush(Qt::NoBrush);
    QPolygonF poly;
    const int h = pfGfxHeight(painters);
    // The half puts each point in the centre of its pel, and y is turned to count downwards: (0,
    // 0) on a height of 140 becomes (0.5, 139.5).
    for (const PfGfxPoint &at : c.points) poly << QPointF(at.x + 0.5, h - 1 - at.y + 0.5);
    p->drawPolyline(poly);
    pfGfxFlush(mine);
    pfGfxFlush(painters);
}

// Takes the size from the first image only, so both must have the same one. Callers flush the
// spaces first, as drawBoth does at its end.
int differingPels(PfGfx *a, PfGfx *b) {
    const QImage *ia = pfGfxImage(a), *ib = pfGfxImage(b);
    int differing = 0;  // raw pels: pixel() would hide the alpha byte
    for (int y = 0; y < ia->height(); ++y) {
        const auto *pa = reinterpret_cast<const uint32_t *>(ia->constScanLine(y));
        const auto *pb = reinterpret_cast<const uint32_t *>(ib->constScanLine(y));
        for (int x = 0; x < ia->width(); ++x) differing += pa[x] != pb[x];
    }
    return differing;
}

// Runs every case with every kind on a fresh pair of images, so nothing carries over from one to
// the next. The 200 x 140 must agree with kW and kH in polylineCases, whose edge cases are built
// on them.
void expectPolylinesAsThePaintersFor(const LineKind kinds[], size_t n) {
    for (const PolylineCase &c : polylineCases())
        for (size_t i = 0; i < n; ++i) {
            PfGfx *mine = pfGfxOpenImage(200, 140), *painters = pfGfxOpenImage(200, 140);
            ASSERT_TRUE(mine && painters);
            drawBoth(c, kinds[i], mine, painters);
            EXPECT_EQ(differingPels(mine, painters), 0) << c.what << ", " << kinds[i].what;
            pfGfxClose(mine);
            pfGfxClose(painters);
        }
}

}  // namespace

// Overpainting a pel again with the same colour changes nothing, so repeated points matter here
// mainly at the ends of a segment, which is what the many end cases are about.
TEST(GfxPolyline, ThinSolidLinesWithRepeatedPointsSetThePaintersPels) {
    ASSERT_TRUE(pfGuiStart("gfx test"));
    const LineKind kinds[] = {
        {"thin, overpaint", kPfMixOverpaint, 1, pfLineSolid, false},
        {"thin, transparent mix", kPfMixTransparent, 1, pfLineSolid, false},
        {"width 0, round ends", kPfMixOverpaint, 0, pfLineSolid, true},
    };
    // The array reaches the function as a pointer, so its length has to be passed along.
    expectPolylinesAsThePaintersFor(kinds, std::size(kinds));
    pfGuiStop();
}

// For these kinds a repeat or a lost stretch can show. A pel hit twice by the exclusive-or returns
// to its old colour, a dash pattern runs on along the line so that a missing piece shifts all
// later dashes, and a wide line has ends and joins with a shape of their own.
TEST(GfxPolyline, DashedWideAndExclusiveOrLinesSetThePaintersPels) {
    ASSERT_TRUE(pfGuiStart("gfx test"));
    const LineKind kinds[] = {
        {"exclusive-or", kPfMixXor, 1, pfLineSolid, false},
        {"long dash", kPfMixOverpaint, 1, pfLineLongDash, false},
        {"dot", kPfMixOverpaint, 1, pfLineDot, false},
        {"dash dot", kPfMixOverpaint, 1, pfLineDashDot, false},
        {"short dash", kPfMixOverpaint, 1, pfLineShortDash, false},
        {"dash double dot", kPfMixOverpaint, 1, pfLineDashDoubleDot, false},
        {"alternate", kPfMixOverpaint, 1, pfLineAlternate, false},
        {"dotted exclusive-or", kPfMixXor, 1, pfLineDot, false},
        {"wide, flat ends", kPfMixOverpaint, 3, pfLineSolid, false},
        {"wide, round ends", kPfMixOverpaint, 4, pfLineSolid, true},
        {"wide, exclusive-or", kPfMixXor, 3, pfLineSolid, false},
    };
    expectPolylinesAsThePaintersFor(kinds, std::size(kinds));
    pfGuiStop();
}
