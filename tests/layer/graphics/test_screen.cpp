// The screen device: settings, attribute application, logical fonts, shared
// window spaces, clipping, drawing on pels, and text measured on the screen.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "layer/core/vyrapp.h"
#include "layer/core/vyrmem.h"
#include "layer/core/vyrwin.h"
#include "layer/graphics/vyrmarker.h"
#include "layer/graphics/vyrtext.h"
#include "tests/layer/graphics/test_screen_support.h"

using screentest::fontNamed;

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;

class ScreenTest : public screentest::GuiTest {
protected:
    // Pels of the space in the given colour inside x0..x1, y0..y1 (PM orientation).
    static int countColour(PfGfx *g, uint32_t rgb, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (pfGfxPixel(g, x, y) == rgb) ++n;
        return n;
    }
    static int countNot(PfGfx *g, uint32_t rgb, int x0, int y0, int x1, int y1) {
        return (x1 - x0 + 1) * (y1 - y0 + 1) - countColour(g, rgb, x0, y0, x1, y1);
    }
    static void black(VyrVgc *v) {
        v->fill = vyrFillBlack;
        v->line = vyrLineSolid;
        v->text = vyrTextDefault;
        v->text.font = fontNamed("Helvetica");
    }
};

TEST_F(ScreenTest, ResolutionSettingsAreClamped) {
    VyrVgc *v = openOnImage(10, 10);
    ASSERT_NE(v, nullptr);
    struct Case {
        bool throughContext;
        int32_t value;
        int16_t expected;
    } cases[] = {
        {true, 30, 80}, {true, 40, 40}, {true, 120, 120}, {true, 121, 80},
        {false, 120, 80}, {false, 100, 100}, {false, 60, 60}, {false, 59, 80},
    };
    for (const Case &c : cases) {
        if (c.throughContext) vyrVgcSetParam(v, 1, c.value);
        else EXPECT_EQ(vyrDevSetParam(kVyrDevScreen, 1, c.value), 0);
        EXPECT_EQ(vyrVgcQueryParam(v, 1), c.expected) << c.value;
    }
    vyrVgcSetParam(v, 1, 90);
    EXPECT_DOUBLE_EQ(static_cast<VyrGpiState *>(v->driverState)->pointsToPels, 90 / 72.0);
    EXPECT_EQ(vyrVgcQueryParam(v, 4), 24);
    EXPECT_EQ(vyrVgcQueryParam(v, 7), 0);
}

TEST_F(ScreenTest, DisplayQualityChoosesCurveAndGradientSteps) {
    VyrVgc *v = openOnImage(10, 10);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(vyrVgcCurveQuality(v), 50);
    EXPECT_EQ(vyrVgcGradientSteps(v), 40);
    vyrVgcSetParam(v, 2, 1);
    EXPECT_EQ(vyrVgcQueryParam(v, 0), 1);
    EXPECT_EQ(vyrVgcCurveQuality(v), 100);
    EXPECT_EQ(vyrVgcGradientSteps(v), 100);
}

TEST_F(ScreenTest, DeviceQueries) {
    EXPECT_EQ(vyrDevQuery(kVyrDevScreen, 0), 23);
    EXPECT_GT(vyrDevQuery(kVyrDevScreen, 2), 0);
    EXPECT_EQ(vyrDevQuery(kVyrDevScreen, 2), vyrDevQuery(kVyrDevScreen, 3));
    EXPECT_EQ(vyrDevQuery(kVyrDevScreen, 5), 0);
}

TEST_F(ScreenTest, DriverRecordDeclaresWhatTheLayerMustEmulate) {
    const VyrDriver &d = vyrScreenDriver;
    EXPECT_EQ(d.version, 1);
    EXPECT_EQ(d.maxLineWidth, 1);
    EXPECT_EQ(d.wideLines, 1);
    EXPECT_EQ(d.wideDashedLines, 0);
    EXPECT_EQ(d.lineEnds, 0);
    EXPECT_EQ(d.gradientFill, 0);
    EXPECT_EQ(d.hatchFill, 0);
    EXPECT_EQ(d.roundBox, nullptr);
    EXPECT_EQ(d.arcPie, nullptr);
    EXPECT_EQ(d.markedText, nullptr);
    EXPECT_NE(d.marker, nullptr);  // filled symbols from the pels kept per kind
    EXPECT_NE(d.textAdvances, nullptr);
    EXPECT_NE(d.clipPath, nullptr);
}

TEST(GpiTables, LineTypes) {
    struct Case {
        int16_t type;
        uint16_t pattern;
        int expected;
    } cases[] = {
        {1, 0xFFFF, pfLineSolid},      {2, 0xFCFC, pfLineLongDash},      {3, 0xAAAA, pfLineDot},
        {4, 0xFAFA, pfLineDashDot},    {5, 0xF0F0, pfLineShortDash},     {6, 0xEAEA, pfLineDashDoubleDot},
        {7, 0x5555, pfLineAlternate},  {7, 0xAAAA, pfLineAlternate},     {7, 0xF0F0, pfLineSolid},
        {0, 0xAAAA, pfLineSolid},      {12, 0x5555, pfLineSolid},
    };
    for (const Case &c : cases) EXPECT_EQ(gpiLineType(c.type, c.pattern), c.expected) << c.type;
}

TEST(GpiTables, CharacterDirections) {
    struct Case {
        int16_t angle, dx, dy;
    } cases[] = {
        {0, 1, 0}, {900, 0, 10000}, {1800, -10000, 0}, {2700, 0, -10000}, {450, 7071, 7071}, {-900, 0, -10000},
    };
    for (const Case &c : cases) {
        int16_t dx, dy;
        gpiCharDirection(c.angle, &dx, &dy);
        EXPECT_EQ(dx, c.dx) << c.angle;
        EXPECT_EQ(dy, c.dy) << c.angle;
    }
}

TEST_F(ScreenTest, SeventeenthFontReusesTheFirstId) {
    VyrVgc *v = openOnImage(10, 10);
    ASSERT_NE(v, nullptr);
    auto *st = static_cast<VyrGpiState *>(v->driverState);
    for (int16_t f = 0; f < 16; ++f) EXPECT_EQ(gpiFontId(v, st, f), f + 1);
    EXPECT_EQ(gpiFontId(v, st, 5), 6);  // bound already
    EXPECT_EQ(gpiFontId(v, st, 100), 1);
    EXPECT_EQ(gpiFontId(v, st, 101), 2);
    EXPECT_EQ(gpiFontId(v, st, 100), 1);
    EXPECT_EQ(gpiFontId(v, st, 0), 3);  // font 0 lost id 1 and takes the next
    EXPECT_TRUE(screentest::boxes().empty());
}

TEST_F(ScreenTest, DeviceWithoutRecyclingRefusesWhenAllIdsAreTaken) {
    VyrVgc *v = openOnImage(10, 10);
    ASSERT_NE(v, nullptr);
    VyrGpiState st;
    gpiStateInit(&st, 0, 1, 1.0);  // ids 1 and 2
    EXPECT_EQ(gpiFontId(v, &st, 7), 1);
    EXPECT_EQ(gpiFontId(v, &st, 8), 2);
    EXPECT_EQ(gpiFontId(v, &st, 9), -1);
    EXPECT_FALSE(screentest::boxes().empty());  // the alert
    EXPECT_EQ(gpiFontId(v, &st, 8), 2);
    gpiStateFree(&st);
}

TEST_F(ScreenTest, FontOutsideTheListDrawsInTheDefaultFont) {
    VyrVgc *v = openOnImage(10, 10);
    ASSERT_NE(v, nullptr);
    auto *st = static_cast<VyrGpiState *>(v->driverState);
    for (int16_t font : {int16_t(-1), static_cast<int16_t>(vyrFontCount()), int16_t(999)}) {
        v->text.font = font;
        ASSERT_EQ(gpiSetCharAttrs(v, st), 1);
        EXPECT_EQ(st->appliedFont, 0) << font;
    }
    EXPECT_EQ(st->fontIds.count, 0);  // the default font needs no logical font
    v->text.font = fontNamed("Times New Roman");
    ASSERT_EQ(gpiSetCharAttrs(v, st), 1);
    EXPECT_EQ(st->appliedFont, v->text.font);
    EXPECT_EQ(st->fontIds.count, 1);
}

TEST_F(ScreenTest, CharacterCellFollowsSizeZoomAndResolution) {
    VyrVgc *v = openOnImage(10, 10);
    ASSERT_NE(v, nullptr);
    auto *st = static_cast<VyrGpiState *>(v->driverState);
    v->text.size = 12;
    ASSERT_EQ(gpiSetCharAttrs(v, st), 1);
    EXPECT_EQ(st->cellSize, vyrRound(12 * 80 / 72.0 * 256) << 8);
    v->zoom = 2.0;
    ASSERT_EQ(gpiSetCharAttrs(v, st), 1);
    EXPECT_NEAR(st->appliedCell, 12 * 2 * 80 / 72.0, 1.0 / 256);
    v->text.angle = 900;
    ASSERT_EQ(gpiSetCharAttrs(v, st), 1);
    EXPECT_EQ(st->directionX, 0);
    EXPECT_EQ(st->directionY, 10000);
}

TEST_F(ScreenTest, TwoContextsOfAWindowShareOneSpace) {
    ASSERT_EQ(vyrAppInit("Zelk"), 1);
    VyrWindow *w = vyrWinCreate(nullptr, kWinSizeable, 1, 0, "Space", nullptr);
    ASSERT_NE(w, nullptr);
    VyrRect r{10, 10, 120, 80};
    vyrWinOpen(w, &r);
    VyrVgc *a = vyrVgcOpen(kVyrDevScreen, 1, w, 0);
    VyrVgc *b = vyrVgcOpen(kVyrDevScreen, 0, w, 0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->ps, b->ps);
    EXPECT_EQ(a->driverState, b->driverState);
    EXPECT_EQ(w->paintSpace, a->ps);
    ASSERT_EQ(w->graphicsContexts.count, 2);
    EXPECT_EQ(vyrArrayPtr(&w->graphicsContexts, 0), b);  // the newest first
    EXPECT_EQ(a->flipY, 1);
    EXPECT_EQ(a->deviceHeight, pfGfxHeight(a->ps));

    // Drawing reaches the window's own image.
    b->fill = vyrFillBlack;
    VyrBox box{0, 0, 9, 9};
    vyrVgcBar(b, &box);
    EXPECT_EQ(pfPixel(w->clientWindow, 5, 5), kBlack);

    EXPECT_EQ(vyrVgcClose(a), 1);
    EXPECT_NE(w->paintSpace, nullptr);
    ASSERT_EQ(w->graphicsContexts.count, 1);
    EXPECT_EQ(vyrArrayPtr(&w->graphicsContexts, 0), b);
    EXPECT_EQ(vyrVgcClose(b), 1);
    EXPECT_EQ(w->paintSpace, nullptr);
    EXPECT_EQ(w->graphicsContexts.count, 0);
    vyrWinDelete(w);
    vyrAppExit();
}

// A window's symbols come from the pels its space keeps per kind: each one
// within a pel of the same symbol drawn as its shapes (a context without
// the marker slot), inside the clip, and exclusive-or ones drawn twice leave
// the window as it was.
TEST_F(ScreenTest, WindowSymbolsLookAsTheirShapesDrawnOneByOne) {
    ASSERT_EQ(vyrAppInit("Zelk"), 1);
    VyrWindow *w = vyrWinCreate(nullptr, kWinSizeable, 1, 0, "Symbols", nullptr);
    ASSERT_NE(w, nullptr);
    VyrRect r{10, 10, 420, 120};
    vyrWinOpen(w, &r);
    VyrVgc *win = vyrVgcOpen(kVyrDevScreen, 1, w, 0);
    ASSERT_NE(win, nullptr);
    PfGfx *g = win->ps;
    const int width = pfGfxWidth(g), height = pfGfxHeight(g);
    PfGfx *shapeSpace = nullptr;
    VyrVgc *plain = openOnImage(width, height, 1, &shapeSpace);  // scaled as the window's
    ASSERT_NE(plain, nullptr);
    VyrDriver noSlot = vyrScreenDriver;
    noSlot.marker = nullptr;
    plain->driver = &noSlot;
    // World units of a length in pels. Symbols stand on pels whose world
    // units map exactly (off them a pointed tip may lie a pel further out
    // than its shape drawn alone gets it, as on a bitmap).
    auto world = [win](int pels) { return static_cast<int16_t>(pels * win->denX / win->numX); };
    const int exact = win->numX / std::gcd<int>(win->numX, win->denX);
    const int step = exact * ((20 + exact - 1) / exact);  // at least the largest symbol
    ASSERT_LE(step * 16, width);
    ASSERT_LE(step * 3, height);

    // Pels of p in a colour not within a pel of that colour in q.
    auto far = [width, height](PfGfx *p, PfGfx *q) {
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint32_t c = pfGfxPixel(p, x, y);
                bool near = false;
                for (int dy = -1; dy <= 1 && !near; ++dy)
                    for (int dx = -1; dx <= 1 && !near; ++dx) {
                        const int u = x + dx, v = y + dy;
                        near = u >= 0 && v >= 0 && u < width && v < height && pfGfxPixel(q, u, v) == c;
                    }
                n += !near;
            }
        return n;
    };
    struct Case {
        const char *name;
        int size;  // pels
        bool clip, exclusiveOr;
    };
    const Case cases[] = {
        {"small", 5, false, false},          {"middling", 15, false, false}, {"large", 19, false, false},
        {"a pel's circle", 2, false, false}, {"clipped", 15, true, false},   {"exclusive-or", 15, false, true},
    };
    // Through the second row's symbols of types 3 to 9 (top-left origin).
    const auto clipTop = static_cast<int16_t>(2 * step - 4);
    const VyrRect clip{static_cast<int16_t>(3 * step - 2), clipTop, static_cast<int16_t>(6 * step + 4), 9};
    int unclipped = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (VyrVgc *v : {win, plain}) {
            pfGfxClear(v->ps, kWhite);
            const VyrRect none{0, 0, -1, -1};
            vyrVgcSetClip(v, c.clip ? &clip : &none);
            v->mix = c.exclusiveOr ? kVyrMixXor : kVyrMixReplace;
            v->line = vyrLineSolid;
            v->markerSize = world(c.size);
            for (int16_t type = 1; type <= kVyrMarkerCount; ++type) {
                v->markerType = type;
                v->fill = vyrFillBlack;
                v->fill.rgb = type % 2 ? VyrRgb4{0, 0, 255, 0} : VyrRgb4{255, 0, 0, 0};
                for (int16_t k = 0; k < 2; ++k)
                    vyrVgcMarker(v, world(type * step), world((k + 1) * step));
            }
        }
        const int coloured = countNot(g, kWhite, 0, 0, width - 1, height - 1);
        EXPECT_GT(coloured, 15 * 2) << "every symbol shows";
        EXPECT_EQ(far(g, shapeSpace), 0);
        EXPECT_EQ(far(shapeSpace, g), 0);
        if (c.clip) {
            const int top = height - 1 - clip.y, bottom = top - clip.h + 1;
            EXPECT_EQ(countNot(g, kWhite, clip.x, bottom, clip.x + clip.w - 1, top), coloured)
                << "nothing outside the clip";
            EXPECT_LT(coloured, unclipped / 4);
        } else if (c.size == 15 && !c.exclusiveOr) {
            unclipped = coloured;
        }
        if (c.exclusiveOr) {
            for (int16_t type = 1; type <= kVyrMarkerCount; ++type) {
                win->markerType = type;
                win->fill.rgb = type % 2 ? VyrRgb4{0, 0, 255, 0} : VyrRgb4{255, 0, 0, 0};
                for (int16_t k = 0; k < 2; ++k)
                    vyrVgcMarker(win, world(type * step), world((k + 1) * step));
            }
            EXPECT_EQ(countNot(g, kWhite, 0, 0, width - 1, height - 1), 0) << "drawn twice, nothing left";
        }
    }
    plain->driver = &vyrScreenDriver;
    EXPECT_EQ(vyrVgcClose(win), 1);
    vyrWinDelete(w);
    vyrAppExit();
}

TEST_F(ScreenTest, ContextWithoutSpaceMeasuresButDrawsNothing) {
    VyrVgc *v = vyrVgcOpen(kVyrDevScreen, 1, nullptr, 0);
    ASSERT_NE(v, nullptr);
    contexts_.push_back(v);
    EXPECT_EQ(v->ps, nullptr);
    int16_t advance = 0;
    vyrVgcCharBox(v, 'H', &advance, nullptr, nullptr);
    EXPECT_GT(advance, 0);
    const VyrPoint line[2] = {{0, 0}, {10, 10}};
    vyrVgcPolyline(v, 2, line);
    VyrBox box{0, 0, 5, 5};
    vyrVgcBar(v, &box);
    vyrVgcText(v, 0, 0, "x");
}

TEST_F(ScreenTest, ClipRectangleLimitsDrawingAndANegativeOneRemovesIt) {
    PfGfx *g;
    VyrVgc *v = openOnImage(40, 40, 0, &g);
    ASSERT_NE(v, nullptr);
    black(v);
    VyrRect clip{10, 10, 5, 5};  // top-left origin
    vyrVgcSetClip(v, &clip);
    VyrBox all{0, 0, 39, 39};
    vyrVgcBar(v, &all);
    // Rows 10..14 from the top are PM rows 25..29.
    EXPECT_EQ(countColour(g, kBlack, 0, 0, 39, 39), 25);
    EXPECT_EQ(countColour(g, kBlack, 10, 25, 14, 29), 25);

    pfGfxClear(g, kWhite);
    VyrRect none{0, 0, -1, 5};
    vyrVgcSetClip(v, &none);
    vyrVgcBar(v, &all);
    EXPECT_EQ(countColour(g, kBlack, 0, 0, 39, 39), 40 * 40);
}

TEST_F(ScreenTest, ThinAndWideLines) {
    PfGfx *g;
    VyrVgc *v = openOnImage(120, 60, 0, &g);
    ASSERT_NE(v, nullptr);
    black(v);
    VyrGpiState *st = static_cast<VyrGpiState *>(v->driverState);
    v->fill.rgb = VyrRgb4{0, 200, 0, 0};
    // World y 30 is PM row 29 on a flipped context of height 60.
    const VyrPoint line[2] = {{10, 30}, {50, 30}};
    vyrVgcPolyline(v, 2, line);
    // One pel high, from the first point on (the last pel is the space's choice).
    const int thin = countColour(g, kBlack, 0, 0, 119, 59);
    EXPECT_GE(thin, 40);
    EXPECT_LE(thin, 41);
    EXPECT_EQ(countColour(g, kBlack, 10, 29, 50, 29), thin);

    pfGfxClear(g, kWhite);
    v->line.width = 7;  // seven pels on a one-to-one context
    vyrVgcPolyline(v, 2, line);
    EXPECT_EQ(countColour(g, kBlack, 30, 26, 30, 32), 7);
    EXPECT_EQ(countColour(g, kBlack, 53, 26, 56, 32), 0);  // flat ends
    // The wide line borrowed the fill colour and gave it back.
    EXPECT_EQ(v->fill.rgb.green, 200);
    EXPECT_EQ(st->areaColour, 0u);

    pfGfxClear(g, kWhite);
    v->line.endEnd = 2;
    vyrVgcPolyline(v, 2, line);
    EXPECT_GT(countColour(g, kBlack, 51, 26, 54, 32), 0);  // round ends
}

TEST_F(ScreenTest, AreasBoxesPathsAndPixels) {
    PfGfx *g;
    VyrVgc *v = openOnImage(60, 60, 0, &g);
    ASSERT_NE(v, nullptr);
    black(v);
    // Device points straight to the slots.
    const VyrPoint triangle[3] = {{10, 10}, {30, 10}, {10, 30}};
    vyrScreenDriver.polygon(v, 3, triangle, 0);
    EXPECT_EQ(pfGfxPixel(g, 12, 12), kBlack);
    EXPECT_EQ(pfGfxPixel(g, 28, 28), kWhite);

    pfGfxClear(g, kWhite);
    vyrScreenDriver.box(v, 5, 5, 7, 8);  // both corners inside
    EXPECT_EQ(countColour(g, kBlack, 0, 0, 59, 59), 12);

    pfGfxClear(g, kWhite);
    // A ring: the inner contour is a hole by the even-odd rule.
    const VyrPoint ring[10] = {{0, 0}, {40, 0}, {40, 40}, {0, 40}, {0, 0},
                               {10, 10}, {30, 10}, {30, 30}, {10, 30}, {10, 10}};
    const uint8_t flags[10] = {kVyrPathMove, 0, 0, 0, 0, kVyrPathMove, 0, 0, 0, 0};
    vyrScreenDriver.fillPath(v, 10, flags, ring);
    EXPECT_EQ(pfGfxPixel(g, 5, 5), kBlack);
    EXPECT_EQ(pfGfxPixel(g, 20, 20), kWhite);

    pfGfxClear(g, kWhite);
    const VyrPoint dots[3] = {{1, 1}, {3, 1}, {5, 5}};
    EXPECT_EQ(vyrScreenDriver.pixels(v, 3, dots), 6);
    EXPECT_EQ(countColour(g, kBlack, 0, 0, 59, 59), 3);
    EXPECT_EQ(pfGfxPixel(g, 5, 5), kBlack);
}

TEST_F(ScreenTest, SelectionHandlesAreSevenPelSquares) {
    PfGfx *g;
    VyrVgc *v = openOnImage(60, 60, 0, &g);
    ASSERT_NE(v, nullptr);
    black(v);
    const VyrPoint at[2] = {{10, 10}, {40, 40}};
    EXPECT_EQ(vyrScreenDriver.polymarker(v, 2, at, 1), 4);
    EXPECT_EQ(countColour(g, kBlack, 0, 0, 59, 59), 2 * 49);
    EXPECT_EQ(countColour(g, kBlack, 7, 7, 13, 13), 49);
    pfGfxClear(g, kWhite);
    EXPECT_EQ(vyrScreenDriver.polymarker(v, 1, at, 0), 2);
    EXPECT_EQ(countColour(g, kBlack, 0, 0, 59, 59), 24);  // the outline alone
    EXPECT_EQ(pfGfxPixel(g, 10, 10), kWhite);
}

// The space gets every point of a long call: a line that ends far from where
// a fixed buffer would have cut it still reaches its end, and an area of that
// many corners is filled.
TEST_F(ScreenTest, LongLinesAndAreasAreDrawnWhole) {
    PfGfx *g;
    VyrVgc *v = openOnImage(40, 40, 0, &g);
    ASSERT_NE(v, nullptr);
    black(v);
    // 16383 points: a long zigzag on row 5 that ends with a step down to row 30.
    std::vector<VyrPoint> line(16383);
    for (size_t i = 0; i < line.size(); ++i) line[i] = {static_cast<int16_t>(2 + i % 2), 5};
    line.back() = {3, 30};
    vyrScreenDriver.polyline(v, static_cast<int16_t>(line.size()), line.data());
    EXPECT_EQ(pfGfxPixel(g, 3, 20), kBlack);

    pfGfxClear(g, kWhite);
    // A square given by 16384 points along its sides.
    std::vector<VyrPoint> square;
    for (int16_t k = 0; k < 4096; ++k) square.push_back({static_cast<int16_t>(10 + k * 20 / 4096), 10});
    for (int16_t k = 0; k < 4096; ++k) square.push_back({30, static_cast<int16_t>(10 + k * 20 / 4096)});
    for (int16_t k = 0; k < 4096; ++k) square.push_back({static_cast<int16_t>(30 - k * 20 / 4096), 30});
    for (int16_t k = 0; k < 4096; ++k) square.push_back({10, static_cast<int16_t>(30 - k * 20 / 4096)});
    const auto n = static_cast<int16_t>(square.size());
    vyrScreenDriver.polygon(v, n, square.data(), 0);
    EXPECT_EQ(pfGfxPixel(g, 20, 20), kBlack);
    pfGfxClear(g, kWhite);
    std::vector<uint8_t> flags(square.size(), 0);
    vyrScreenDriver.fillPath(v, n, flags.data(), square.data());
    EXPECT_EQ(pfGfxPixel(g, 20, 20), kBlack);
    EXPECT_EQ(pfGfxPixel(g, 5, 5), kWhite);
    vyrScreenDriver.polyline(v, -3, square.data());
}

TEST_F(ScreenTest, TextIsDrawnAboveItsBaselineInTheTextColour) {
    PfGfx *g;
    VyrVgc *v = openOnImage(200, 100, kVyrOpenScaleFromResolution, &g);
    ASSERT_NE(v, nullptr);
    black(v);
    v->text.size = 40;
    v->text.rgb = VyrRgb4{0xFF, 0, 0, 0};
    vyrScreenDriver.drawText(v, 20, 30, "HH");
    // 40 points at 80 dots per inch: an em of 44 pels, capitals of 32.
    const int red = countNot(g, kWhite, 0, 0, 199, 99);
    EXPECT_GT(red, 200);
    EXPECT_EQ(countNot(g, kWhite, 0, 0, 199, 29), 0);        // nothing below the baseline
    EXPECT_EQ(countNot(g, kWhite, 0, 64, 199, 99), 0);       // nor above the capitals
    EXPECT_EQ(countNot(g, kWhite, 0, 0, 19, 99), 0);         // nor before the start
    EXPECT_GT(countNot(g, kWhite, 20, 30, 80, 62), red - 1);  // it is all there
    EXPECT_EQ(pfGfxPixel(g, 26, 40) & 0xFF0000, 0xFF0000u);

    pfGfxClear(g, kWhite);
    v->text.angle = 900;
    vyrScreenDriver.drawText(v, 100, 10, "HH");
    // Turned a quarter to the left: the text climbs, its ink left of x.
    EXPECT_EQ(countNot(g, kWhite, 101, 0, 199, 99), 0);
    EXPECT_GT(countNot(g, kWhite, 60, 10, 100, 99), 200);
}

TEST_F(ScreenTest, TextAdvancesPlaceEachCharacter) {
    PfGfx *g;
    VyrVgc *v = openOnImage(200, 60, kVyrOpenScaleFromResolution, &g);
    ASSERT_NE(v, nullptr);
    black(v);
    v->text.size = 20;
    const int16_t offsets[3] = {0, 60, 120};
    vyrScreenDriver.textAdvances(v, 10, 20, "III", offsets);
    // Three narrow strokes with white between them.
    EXPECT_GT(countNot(g, kWhite, 10, 20, 20, 50), 0);
    EXPECT_GT(countNot(g, kWhite, 70, 20, 80, 50), 0);
    EXPECT_GT(countNot(g, kWhite, 130, 20, 140, 50), 0);
    EXPECT_EQ(countNot(g, kWhite, 25, 0, 65, 59), 0);
    EXPECT_EQ(countNot(g, kWhite, 85, 0, 125, 59), 0);
}

TEST_F(ScreenTest, ExclusiveOrTextDrawnTwiceRestoresThePels) {
    PfGfx *g;
    VyrVgc *v = openOnImage(120, 50, kVyrOpenScaleFromResolution, &g);
    ASSERT_NE(v, nullptr);
    black(v);
    v->fill.rgb = VyrRgb4{0x30, 0x80, 0xC0, 0};
    vyrScreenDriver.box(v, 0, 0, 59, 49);
    std::vector<uint32_t> before;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 120; ++x) before.push_back(pfGfxPixel(g, x, y));
    v->mix = kVyrMixXor;
    v->text.size = 24;
    v->text.rgb = VyrRgb4{0xFF, 0xFF, 0xFF, 0};
    vyrScreenDriver.drawText(v, 5, 10, "Wave");
    int changed = 0;
    for (int y = 0, i = 0; y < 50; ++y)
        for (int x = 0; x < 120; ++x, ++i) changed += pfGfxPixel(g, x, y) != before[i];
    EXPECT_GT(changed, 50);
    vyrScreenDriver.drawText(v, 5, 10, "Wave");
    for (int y = 0, i = 0; y < 50; ++y)
        for (int x = 0; x < 120; ++x, ++i) ASSERT_EQ(pfGfxPixel(g, x, y), before[i]) << x << "," << y;
}

// A bitmap record: header words little-endian, a two-colour palette
// (blue, green, red, 0), lines from the top.
std::vector<uint8_t> monoRecord(int bytesPerLine, int lines, int bits = 1) {
    const int paletteBytes = 4 << bits;
    std::vector<uint8_t> r(16 + paletteBytes + bytesPerLine * lines, 0);
    const int16_t words[8] = {100, 0, 1, static_cast<int16_t>(bits), 72, static_cast<int16_t>(bytesPerLine),
                              static_cast<int16_t>(lines), static_cast<int16_t>(paletteBytes)};
    for (int i = 0; i < 8; ++i) {
        r[2 * i] = static_cast<uint8_t>(words[i] & 0xFF);
        r[2 * i + 1] = static_cast<uint8_t>((words[i] >> 8) & 0xFF);
    }
    // Entry 0 black, entry 1 white.
    r[16 + 4] = r[16 + 5] = r[16 + 6] = 0xFF;
    return r;
}

TEST_F(ScreenTest, BitmapRecordsAndTheirSizesAreChecked) {
    PfGfx *g;
    VyrVgc *v = openOnImage(40, 40, 0, &g);
    ASSERT_NE(v, nullptr);
    std::vector<uint8_t> rec = monoRecord(2, 2);
    const size_t lines = 16 + 8;
    rec[lines] = 0x0F;      // top line: 4 black, 4 white, then 8 black
    rec[lines + 1] = 0x00;
    rec[lines + 2] = 0xFF;  // bottom line: 8 white, 8 black
    rec[lines + 3] = 0x00;
    vyrScreenDriver.bitmap(v, 10, 20, rec.data(), static_cast<int32_t>(rec.size()));
    EXPECT_EQ(pfGfxPixel(g, 10, 20), kBlack);
    EXPECT_EQ(pfGfxPixel(g, 14, 20), kWhite);
    EXPECT_EQ(pfGfxPixel(g, 10, 19), kWhite);
    EXPECT_EQ(pfGfxPixel(g, 18, 19), kBlack);
    EXPECT_EQ(countColour(g, kBlack, 0, 0, 39, 39), 12 + 8);

    pfGfxClear(g, kWhite);
    // Short by one byte, a bad depth, a palette too small, a wrong kind: nothing drawn.
    vyrScreenDriver.bitmap(v, 10, 20, rec.data(), static_cast<int32_t>(rec.size() - 1));
    std::vector<uint8_t> bad = rec;
    bad[6] = 3;
    vyrScreenDriver.bitmap(v, 10, 20, bad.data(), static_cast<int32_t>(bad.size()));
    bad = rec;
    bad[14] = 4;
    vyrScreenDriver.bitmap(v, 10, 20, bad.data(), static_cast<int32_t>(bad.size()));
    bad = rec;
    bad[0] = 99;
    vyrScreenDriver.bitmap(v, 10, 20, bad.data(), static_cast<int32_t>(bad.size()));
    vyrScreenDriver.bitmap(v, 10, 20, rec.data(), 10);
    EXPECT_EQ(countColour(g, kBlack, 0, 0, 39, 39), 0);
}

TEST_F(ScreenTest, MonochromeImagesOpaqueAndTransparent) {
    PfGfx *g;
    VyrVgc *v = openOnImage(40, 40, 0, &g);
    ASSERT_NE(v, nullptr);
    // Two rows of 16 pels: a set pel at the left of the top row.
    const uint8_t bits[4] = {0x80, 0x00, 0x00, 0x00};
    const VyrMonoImage image{bits, 2, 2};
    // Target and source corners top-down, inclusive.
    const VyrBox boxes[2] = {{4, 4, 19, 5}, {0, 0, 15, 1}};
    vyrVgcImage(v, boxes, 0, &image, 0, VyrRgb{0xFF, 0, 0}, VyrRgb{0, 0, 0xFF});
    EXPECT_EQ(pfGfxPixel(g, 4, 35), 0xFF0000u);  // row 4 from the top
    EXPECT_EQ(pfGfxPixel(g, 5, 35), 0x0000FFu);
    EXPECT_EQ(pfGfxPixel(g, 4, 34), 0x0000FFu);
    EXPECT_EQ(countColour(g, 0x0000FF, 0, 0, 39, 39), 31);

    pfGfxClear(g, kWhite);
    vyrVgcImage(v, boxes, 2, &image, 0, VyrRgb{0xFF, 0, 0}, VyrRgb{0, 0, 0xFF});
    EXPECT_EQ(pfGfxPixel(g, 4, 35), 0xFF0000u);
    EXPECT_EQ(countColour(g, kWhite, 0, 0, 39, 39), 40 * 40 - 1);

    // Source corners outside the image are refused.
    pfGfxClear(g, kWhite);
    const VyrBox outside[2] = {{4, 4, 19, 5}, {0, 0, 16, 2}};
    vyrVgcImage(v, outside, 0, &image, 0, VyrRgb{0xFF, 0, 0}, VyrRgb{0, 0, 0xFF});
    EXPECT_EQ(countColour(g, kWhite, 0, 0, 39, 39), 40 * 40);
}

TEST_F(ScreenTest, BlitCopiesARectangleOfTheSpace) {
    PfGfx *g;
    VyrVgc *v = openOnImage(40, 40, 0, &g);
    ASSERT_NE(v, nullptr);
    black(v);
    vyrScreenDriver.box(v, 2, 2, 3, 3);
    // Target corners (20, 20) and (24, 24), exclusive above: four by four pels.
    const VyrPoint points[3] = {{20, 20}, {24, 24}, {0, 0}};
    vyrVgcBlit(v, 0, points, 0, 0);
    EXPECT_EQ(countColour(g, kBlack, 20, 20, 23, 23), 4);
    EXPECT_EQ(pfGfxPixel(g, 22, 22), kBlack);
    EXPECT_EQ(countColour(g, kBlack, 0, 0, 39, 39), 8);
    // Equal corners copy one pel.
    pfGfxClear(g, kWhite);
    vyrScreenDriver.box(v, 2, 2, 2, 2);
    const VyrPoint one[3] = {{30, 30}, {30, 30}, {2, 2}};
    vyrVgcBlit(v, 0, one, 0, 0);
    EXPECT_EQ(pfGfxPixel(g, 30, 30), kBlack);
    EXPECT_EQ(countColour(g, kBlack, 0, 0, 39, 39), 2);
}

// Text measured in world units does not depend on zoom or resolution.
TEST_F(ScreenTest, MetricsStayTheSameAcrossZoomAndResolution) {
    VyrVgc *v = openOnImage(10, 10, kVyrOpenScaleFromResolution);
    ASSERT_NE(v, nullptr);
    v->text.font = fontNamed("Times New Roman");
    v->text.size = 11;
    const char *sample = "Quality 10^3 H_2O";
    int16_t width0, left0, gap0, m0[5];
    vyrVgcSetZoom(v, 1.0);
    vyrVgcTextWidth(v, sample, &width0, &left0, &gap0);
    vyrVgcFontMetrics(v, m0);
    EXPECT_GT(width0, 1000);  // about 3.5 cm at 11 points
    for (int32_t dpi : {60, 80, 96, 120}) {
        for (double zoom : {0.25, 0.5, 1.0, 1.5, 3.0, 8.0}) {
            vyrVgcSetParam(v, 1, dpi);
            vyrVgcSetZoom(v, zoom);
            int16_t width, left, gap, m[5];
            vyrVgcTextWidth(v, sample, &width, &left, &gap);
            vyrVgcFontMetrics(v, m);
            EXPECT_EQ(width, width0) << dpi << " " << zoom;
            EXPECT_EQ(left, left0) << dpi << " " << zoom;
            EXPECT_EQ(gap, gap0) << dpi << " " << zoom;
            for (int i = 0; i < 5; ++i) EXPECT_EQ(m[i], m0[i]) << dpi << " " << zoom << " " << i;
        }
    }
}

// A context that draws in pels measures in pels, which grow with zoom and resolution.
TEST_F(ScreenTest, PelContextsMeasureInPels) {
    VyrVgc *v = openOnImage(10, 10, 0);
    ASSERT_NE(v, nullptr);
    v->text.font = fontNamed("Courier");
    v->text.size = 12;
    int16_t advance;
    vyrVgcCharBox(v, 'x', &advance, nullptr, nullptr);
    EXPECT_EQ(advance, vyrRound(58 * 12 * (80 / 72.0) / 96));
    v->zoom = 2.0;
    vyrVgcCharBox(v, 'x', &advance, nullptr, nullptr);
    EXPECT_EQ(advance, vyrRound(58 * 12 * 2 * (80 / 72.0) / 96));
}

TEST_F(ScreenTest, MeasuringAtAnotherSizeMeasuresTheFontOnlyOnce) {
    VyrVgc *v = openOnImage(10, 10, kVyrOpenScaleFromResolution);
    ASSERT_NE(v, nullptr);
    v->text.font = fontNamed("Helvetica Bold");
    const int32_t before = vyrFontMeasureCount();
    int16_t small, large;
    v->text.size = 10;
    vyrVgcCharBox(v, 0xC4, &small, nullptr, nullptr);
    v->text.size = 20;
    vyrVgcCharBox(v, 0xC4, &large, nullptr, nullptr);
    EXPECT_LE(vyrFontMeasureCount(), before + 1);
    EXPECT_NEAR(large, 2 * small, 1);
}

TEST_F(ScreenTest, SizesThatCannotBeScaledGiveNoNonsense) {
    VyrVgc *v = openOnImage(10, 10, kVyrOpenScaleFromResolution);
    ASSERT_NE(v, nullptr);
    int16_t advance = 7, left = 7, gap = 7, m[5];
    v->text.size = 0;
    vyrVgcCharBox(v, 'W', &advance, &left, &gap);
    EXPECT_EQ(advance, 0);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(gap, 0);
    v->text.size = -5;
    vyrVgcFontMetrics(v, m);
    EXPECT_EQ(m[2], 0);
    // Larger than the text ratio: still scaled, held in 16 bits.
    v->text.size = 32000;
    vyrVgcCharBox(v, 'W', &advance, nullptr, nullptr);
    EXPECT_EQ(advance, 32767);
    v->text.size = 2000;
    vyrVgcCharBox(v, 'i', &advance, nullptr, nullptr);
    EXPECT_NEAR(advance, 21.0 * 2000 / 96 * 1524 / 72, 2);
}

}  // namespace
