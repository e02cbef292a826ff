// Exclusive-or drawing through the screen device: every primitive drawn twice
// leaves the pixels as they were, emulated lines and fills included.
#include <gtest/gtest.h>

#include <vector>

#include "layer/graphics/vyrvgc.h"
#include "platform/pf_gfx.h"
#include "tests/layer/graphics/test_screen_support.h"

namespace {

// Reads the whole image back through the platform layer, so that two states of the picture can be
// compared as plain vectors.
class VgcXor : public screentest::GuiTest {
protected:
    std::vector<uint32_t> pixels(PfGfx *g) {
        std::vector<uint32_t> v;
        for (int y = 0; y < pfGfxHeight(g); ++y)
            for (int x = 0; x < pfGfxWidth(g); ++x) v.push_back(pfGfxPixel(g, x, y));
        return v;
    }
};

// Both passes must draw exactly the same, so line, fill and marker fields are set here before they
// are used and nothing carries over from the first pass. The mix is left to the caller.
void drawEverything(VyrVgc *v) {
    const VyrPoint zigzag[] = {{10, 10}, {120, 60}, {30, 110}, {150, 140}};
    const VyrPoint star[] = {{40, 20}, {140, 120}, {20, 120}, {120, 20}, {80, 150}};
    const uint8_t curve[] = {kVyrPathBezier, 0, 0, 0, 0};
    const VyrBox box{15, 15, 90, 70};
    const VyrBox round{60, 40, 170, 130};

    v->line = vyrLineSolid;
    v->line.rgb = {0xFF, 0xFF, 0xFF, 0};
    vyrVgcPolyline(v, 4, zigzag);
    v->line.width = 7;  // wide: stroked by the device
    vyrVgcPolyline(v, 4, zigzag);
    v->line.type = 2;  // wide and dashed: emulated
    v->line.rgb = {0x40, 0x80, 0xC0, 0};
    vyrVgcPolyline(v, 3, star);
    v->line.type = 1;
    v->line.startEnd = 1;  // arrow heads: emulated
    v->line.endEnd = 1;
    v->line.width = 3;
    vyrVgcPolyline(v, 2, zigzag + 1);
    v->line = vyrLineSolid;

    v->fill = vyrFillBlack;
    v->fill.rgb = {0x12, 0xF0, 0x77, 0};
    vyrVgcPolygon(v, 5, star);
    vyrVgcFillPath(v, 5, curve, star);
    vyrVgcStrokePath(v, 5, curve, star);
    vyrVgcBar(v, &box);
    vyrVgcRoundBox(v, &round);
    vyrVgcRoundBoxFill(v, &round);
    vyrVgcPie(v, 100, 100, 50, 30, 300, 2000);
    vyrVgcArc(v, 100, 100, 60, 40, -900, 1200);
    v->line.width = 5;  // a ring
    vyrVgcArc(v, 90, 80, 40, 40, 0, 3600);
    v->line = vyrLineSolid;

    v->fill.interior = 3;  // hatched: emulated through a clip path
    v->fill.style = 5;
    vyrVgcBar(v, &round);
    v->fill.interior = 4;  // gradient
    v->fill.rgb2 = {0xFF, 0x00, 0x00, 0};
    v->fill.gradientAngle = 30;
    vyrVgcPolygon(v, 5, star);
    v->fill = vyrFillBlack;
    v->fill.rgb = {0x12, 0xF0, 0x77, 0};

    v->markerSize = 24;
    for (int16_t type = 1; type <= 15; ++type) {
        // The markers stand 12 pixels apart, the last at x = 180, so the row fits the 200 pixel
        // image.
        v->markerType = type;
        vyrVgcMarker(v, static_cast<int16_t>(12 * type), 170);
    }
    vyrVgcMarkers(v, 3, zigzag, 1);
    vyrVgcMarkers(v, 3, zigzag + 1, 0);
    vyrVgcPixels(v, 4, zigzag);
}

}  // namespace

TEST_F(VgcXor, EveryPrimitiveDrawnTwiceRestoresThePixels) {
    PfGfx *space = nullptr;
    VyrVgc *v = openOnImage(200, 190, 0, &space);
    ASSERT_NE(v, nullptr);
    // A background of stripes to combine with.
    for (int16_t i = 0; i < 20; ++i) {
        v->fill = vyrFillBlack;
        v->fill.rgb = {static_cast<uint8_t>(13 * i), static_cast<uint8_t>(255 - 11 * i), 0x5A, 0};
        // Twenty stripes of 10 pixels cover the full width of 200. The colour terms stay within a
        // byte: 13 * 19 = 247 and 255 - 11 * 19 = 46.
        const VyrBox stripe{static_cast<int16_t>(10 * i), 0, static_cast<int16_t>(10 * i + 9), 189};
        vyrVgcBar(v, &stripe);
    }
    const std::vector<uint32_t> before = pixels(space);

    // Set after the stripes, which have to be laid down in the default replace mode.
    v->mix = kVyrMixXor;
    drawEverything(v);
    // Without this check a pass that drew nothing would satisfy the comparison below. That one
    // holds because a value combined twice by exclusive-or cancels, also where shapes overlap.
    EXPECT_NE(pixels(space), before);
    drawEverything(v);
    EXPECT_EQ(pixels(space), before);
    EXPECT_TRUE(screentest::boxes().empty());
}
