// Every object type drawn on the screen device in a window. The pixels of a
// few objects are checked; ZELK_DRAWING_SCREENSHOT=file.png saves a picture
// of the window for a person to look at (under a real display, after
// ZELK_SCREENSHOT_HOLD milliseconds when that is set).
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/drawing/drawobjects.h"
#include "app/drawing/objcreate.h"
#include "app/drawing/objdraw.h"
#include "app/drawing/objgeom.h"
#include "layer/core/vyrapp.h"
#include "layer/core/vyrwin.h"
#include "layer/graphics/vyrfont.h"
#include "platform/pf_form.h"
#include "platform/pf_gfx.h"
#include "platform/pf_system.h"
#include "platform/pf_window.h"
#include "tests/app/drawing/drawing_support.h"
#include "tests/layer/core/test_form_support.h"

namespace {

// One window for the suite: the application starts and ends once.
class Screen : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(vyrAppInit("Zelk"), 1);
        vyrDevInit();
        window = vyrWinCreate(nullptr, kWinSizeable, 1, kDrawingWindowClass, "Drawing objects", nullptr);
        ASSERT_NE(window, nullptr);
        VyrRect client{40, 40, 960, 520};
        ASSERT_EQ(vyrWinOpen(window, &client), 1);
        vgc = vyrVgcOpen(kVyrDevScreen, kVyrOpenScaleFromResolution, window, 0);
        ASSERT_NE(vgc, nullptr);
        for (int i = 0; i < 5; ++i) pfProcessEvents();
    }
    static void TearDownTestSuite() {
        if (vgc) vyrVgcClose(vgc);
        if (window) vyrWinDelete(window);
        vgc = nullptr;
        window = nullptr;
        vyrAppExit();
    }
    void SetUp() override {
        ASSERT_NE(vgc, nullptr);
        initGraphicClasses();
        initGraphicDefaults();
        doc.objects = objListCreate();
        doc.screenVgc = vgc;
        doc.zoom = 1.0;
        window->clientRecord = &doc;
        loadPageDefaults(&doc);
    }
    void TearDown() override {
        window->clientRecord = nullptr;
        objListDestroy(doc.objects);
    }
    // Page units in cm on a grid of 3 cm cells.
    static int16_t cm(double v) { return static_cast<int16_t>(v * 600); }
    uint32_t pixelAt(int16_t x, int16_t y) {
        int16_t dx, dy;
        vyrVgcMap(vgc, 0, x, y, &dx, &dy);
        // Device y counts from the bottom row of the client.
        return pfPixel(window->clientWindow, dx, vgc->deviceHeight - 1 - dy);
    }
    void fillWith(VyrRgb4 c) { doc.attrs.fill.rgb = c; }

    DrawingDoc doc{};
    static VyrWindow *window;
    static VyrVgc *vgc;
};

VyrWindow *Screen::window = nullptr;
VyrVgc *Screen::vgc = nullptr;

TEST_F(Screen, EveryObjectTypeIsDrawn) {
    doc.attrs.lineWidth = 30;
    fillWith(VyrRgb4{0x40, 0x80, 0xFF, 0});
    VyrBox box{cm(0.5), cm(0.5), cm(3), cm(2.5)};
    ASSERT_EQ(createRectObject(window, &box), 1);
    fillWith(VyrRgb4{0x40, 0xC0, 0x40, 0});
    box = VyrBox{cm(3.5), cm(0.5), cm(6.5), cm(2.5)};
    ASSERT_EQ(createRoundRectObject(window, &box), 1);
    fillWith(VyrRgb4{0xFF, 0x40, 0x40, 0});
    ASSERT_EQ(createArcObject(window, cm(8.5), cm(1.5), cm(1.5), cm(1), 300, 1500), 1);  // a pie
    fillWith(VyrRgb4{0xFF, 0xE0, 0x40, 0});
    ASSERT_EQ(createArcObject(window, cm(12), cm(1.5), cm(1.5), cm(1), 0, 3600), 1);  // a whole ellipse
    doc.attrs.fill.interior = 0;
    ASSERT_EQ(createArcObject(window, cm(15.5), cm(1.5), cm(1.5), cm(1), 1800, 3500), 1);  // an open arc
    doc.attrs.endKind = 1;
    createLineObjectTo(window, cm(0.5), cm(4), kLineOpMoveTo);
    ASSERT_EQ(createLineObjectTo(window, cm(3), cm(6), kLineOpLineTo), 1);  // with an arrowhead
    doc.attrs.endKind = 2;
    doc.attrs.lineType = 2;
    ASSERT_EQ(createLineObjectTo(window, cm(3), cm(4), kLineOpLineTo), 1);  // dashed
    doc.attrs.lineType = 1;
    doc.attrs.fill.interior = 1;
    fillWith(VyrRgb4{0xC0, 0x60, 0xFF, 0});
    const VyrPoint poly[5] = {{cm(4), cm(6)}, {cm(5), cm(4)}, {cm(6), cm(6)}, {cm(4.2), cm(4.8)}, {cm(5.8), cm(4.8)}};
    ASSERT_EQ(createPolylineObject(window, poly, 10), 1);
    const VyrPoint hand[6] = {{cm(7), cm(6)}, {cm(7.3), cm(4.5)}, {cm(7.8), cm(5.5)}, {cm(8.4), cm(4)}, {cm(9), cm(5.8)}, {cm(9.6), cm(4.4)}};
    ASSERT_EQ(createPolylineObject(window, hand, 12), 1);
    GraphicObject *freehand = doc.lastCreated;
    freehand->type = kObjFreehand;
    setObjFillKind(freehand, 0);
    fillWith(VyrRgb4{0x40, 0xE0, 0xE0, 0});
    const VyrPoint curve[7] = {{cm(10.5), cm(6)}, {cm(10.5), cm(3.5)}, {cm(13), cm(3.5)}, {cm(13), cm(5)},
                               {cm(13), cm(6.5)}, {cm(11), cm(6.5)}, {cm(10.5), cm(6)}};
    uint8_t flags[7] = {kVyrPathBezier, 0, 0, kVyrPathBezier, 0, 0, 0};
    ASSERT_EQ(createCurveObject(window, curve, flags, 14), 1);
    doc.attrs.markerSize = cm(0.6);
    for (int16_t s = 1; s <= 15; ++s) {
        doc.attrs.markerSymbol = s;
        ASSERT_EQ(createMarkerObject(window, cm(0.2 + 1.0 * s), cm(7.5), 1), 1);
    }
    doc.attrs.textSize = 24;
    doc.attrs.textColour = VyrRgb4{0x20, 0x20, 0x90, 0};
    ASSERT_NE(createTextObject(window, cm(0.5), cm(10), "Text H_2O and x^2"), nullptr);
    doc.attrs.textAngle = 900;
    GraphicObject *upright = createTextObject(window, cm(14.5), cm(11), "upright");
    ASSERT_NE(upright, nullptr);
    doc.currentGroupId = 0;
    ASSERT_EQ(createGroupObject(window, 0, 0, -1), 1);

    for (int32_t i = 1; i <= objListCount(doc.objects, 0); ++i)
        drawObject(vgc, static_cast<GraphicObject *>(objListGet(doc.objects, i)));
    pfGfxFlush(vgc->ps);
    for (int i = 0; i < 5; ++i) pfProcessEvents();

    EXPECT_EQ(pixelAt(cm(1.75), cm(1.5)), 0x4080FFu);  // inside the rectangle
    EXPECT_EQ(pixelAt(cm(5), cm(1.5)), 0x40C040u);     // inside the rounded rectangle
    EXPECT_EQ(pixelAt(cm(8.4), cm(1.2)), 0xFF4040u);   // inside the pie, near its centre
    EXPECT_EQ(pixelAt(cm(12), cm(1.5)), 0xFFE040u);    // the ellipse's centre
    EXPECT_EQ(pixelAt(cm(0.5), cm(0.5)), 0x000000u);   // the rectangle's outline
    EXPECT_EQ(pixelAt(cm(11.8), cm(5)), 0x40E0E0u);    // inside the curve
    // The upright text's box is tall and narrow.
    EXPECT_GT(upright->bounds.h, upright->bounds.w);

    if (const char *path = std::getenv("ZELK_DRAWING_SCREENSHOT")) {
        vyrWinTop(window);
        EXPECT_TRUE(coretest::grabForALook(window->frameWindow, path));
    }
}

TEST_F(Screen, PageAreasBecomeWindowAreas) {
    doc.window = window;
    doc.page = VyrRect{-8910, -6300, 17820, 12600};
    syncViewTransform(&doc);
    EXPECT_EQ(vgc->worldOffsetX, 8910);
    const double dots = deviceDotsPerUnit(vgc);
    EXPECT_NEAR(dots, vyrVgcQueryParam(vgc, 1) / 2.54 / 600, 1e-9);
    // The page's top-left cm: near the client's top-left corner, grown by 7 pixels.
    const VyrRect page{-8910, -6300, 600, 600};
    VyrRect r;
    objectRectToWindow(&doc, &page, &r);
    EXPECT_EQ(r.x, 0);  // clipped at the client's edge
    EXPECT_EQ(r.y, 0);
    EXPECT_NEAR(r.w, 600 * dots + 7, 2);
    EXPECT_NEAR(r.h, 600 * dots + 7, 2);
    const VyrRect inner{-8310, -5700, 600, 600};
    objectRectToWindow(&doc, &inner, &r);
    EXPECT_NEAR(r.x, 600 * dots - 7, 2);
    EXPECT_NEAR(r.y, 600 * dots - 7, 2);
    EXPECT_NEAR(r.w, 600 * dots + 14, 2);
    const VyrRect outside{30000, 30000, 100, 100};
    objectRectToWindow(&doc, &outside, &r);
    EXPECT_EQ(r.w, 0);
    invalidateObjectRect(&doc, &inner);  // repaints without complaint
}

TEST_F(Screen, TextBoundsFollowTheFontAndTheAngle) {
    doc.attrs.textSize = 20;
    GraphicObject *flat = createTextObject(window, 1000, 1000, "Width");
    ASSERT_NE(flat, nullptr);
    const VyrRect f = flat->bounds;
    EXPECT_GT(f.w, 300);
    EXPECT_LT(f.y, 1000);
    EXPECT_GT(f.y + f.h, 1000);
    doc.attrs.textAngle = 900;
    GraphicObject *up = createTextObject(window, 1000, 1000, "Width");
    const VyrRect u = up->bounds;
    // Turned a quarter about the anchor: the width becomes the height, upwards.
    EXPECT_NEAR(u.h, f.w, 2);
    EXPECT_NEAR(u.w, f.h, 2);
    EXPECT_NEAR(u.y + u.h - 1, 1000 - (f.x - 1000), 2);
    doc.attrs.textSize = 40;
    GraphicObject *big = createTextObject(window, 1000, 1000, "Width");
    EXPECT_GT(big->bounds.h, f.h);
}

}  // namespace

namespace {
int g_drawn = 0;
void countDraw(VyrVgc *, const GraphicObject *) { ++g_drawn; }
}  // namespace

// An unattended run paints windows no one sees: the paint walks none of the
// drawing's objects, and draws them again once someone can look.
TEST_F(Screen, AWindowNoOneSeesDrawsNoneOfItsObjects) {
    VyrBox box{cm(0.5), cm(0.5), cm(3), cm(2.5)};
    ASSERT_EQ(createRectObject(window, &box), 1);
    auto &rect = graphicClasses[doc.lastCreated->type];
    const auto draw = rect.draw;
    rect.draw = countDraw;
    const VyrRect all{0, 0, window->clientArea.w, window->clientArea.h};
    struct Case {
        bool unattended;
        int draws;
    };
    for (const Case c : {Case{true, 0}, Case{false, 1}}) {
        if (c.unattended) {
            setenv("ZELK_MESSAGES", "stderr", 1);
        } else {
            unsetenv("ZELK_MESSAGES");
        }
        ASSERT_EQ(pfNoOneSees(), c.unattended);
        g_drawn = 0;
        drawObjectsInRect(&doc, &all, 1);
        EXPECT_EQ(g_drawn, c.draws) << (c.unattended ? "no one sees" : "someone looks");
    }
    rect.draw = draw;
}
