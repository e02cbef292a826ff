// Drawing primitives through a recording device: what reaches the slots.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "layer/core/vyrmem.h"
#include "layer/graphics/vyrvgc.h"
#include "platform/pf_system.h"
#include "tests/layer/graphics/recording_driver.h"
#include "tests/support/hooks.h"

namespace {

// A context on a recording device mapping world units two to one.
class Prim : public ::testing::Test {
protected:
    // Google Test builds a new fixture for each test, so device, context and log start fresh. The
    // fatal assert here makes it skip the test body when no context was opened.
    void SetUp() override {
        vgc = dev.open(1);
        ASSERT_NE(vgc, nullptr);
        // 32000 stands for one to one (see the landscape test), so 16000 halves: a world x of 20
        // becomes 10.
        vgc->numX = vgc->numY = 16000;  // device = world / 2
    }
    void TearDown() override {
        vgc->driverState = nullptr;  // the close is not part of the log under test
        vyrVgcClose(vgc);
    }
    RecordingDevice dev;
    VyrVgc *vgc = nullptr;
};

// Compares the raw bytes, padding included, so a field added to the struct later is covered
// without a change here.
bool sameFill(const VyrFillAttr &a, const VyrFillAttr &b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

TEST_F(Prim, PolylineMapsItsPointsAndSetsUpTheLine) {
    const VyrPoint pts[] = {{0, 0}, {20, 0}, {20, 40}};
    vgc->line.type = 3;
    vgc->line.width = 10;
    vyrVgcPolyline(vgc, 3, pts);
    EXPECT_EQ(dev.log(), "polyline 3 (0,0) (10,0) (10,20)\n");
    // The pattern follows from line type 3. The width is mapped like the points: 10 world units
    // become 5.
    EXPECT_EQ(dev.calls[0].line.pattern, 0xAAAA);
    EXPECT_EQ(dev.calls[0].deviceLineWidth, 5);
}

TEST_F(Prim, PolylineOfOnePointDrawsNothing) {
    // Both points are valid, so in the first three calls only the count can stop the drawing. The
    // fourth has a good count and no points.
    const VyrPoint pts[2] = {{1, 1}, {2, 2}};
    vyrVgcPolyline(vgc, 1, pts);
    vyrVgcPolyline(vgc, 0, pts);
    vyrVgcPolyline(vgc, -5, pts);
    vyrVgcPolyline(vgc, 2, nullptr);
    vyrVgcPolygon(vgc, 0, pts);
    EXPECT_EQ(dev.log(), "");
}

// A drawing object holds up to 16383 points, and a flattened path more: each
// call reaches the device whole, in one slot call, with its last point.
TEST_F(Prim, LongLinesAndAreasReachTheDeviceWhole) {
    // 32767 is the largest count an int16_t parameter can carry.
    for (const int n : {1025, 16383, 32767}) {
        std::vector<VyrPoint> pts(static_cast<size_t>(n));
        // x runs from 0 to 1999 and y goes up by one after each run, which keeps the coordinates
        // small. With n = 32767 the last point is (766, 16), so the device must see (383, 8).
        for (int i = 0; i < n; ++i) pts[i] = {static_cast<int16_t>(i % 2000), static_cast<int16_t>(i / 2000)};
        const auto count = static_cast<int16_t>(n);
        // Without this the calls of the previous size would add to the four expected below.
        dev.calls.clear();
        vyrVgcPolyline(vgc, count, pts.data());
        vyrVgcPolygon(vgc, count, pts.data());
        vyrVgcFillPath(vgc, count, nullptr, pts.data());
        vyrVgcStrokePath(vgc, count, nullptr, pts.data());
        ASSERT_EQ(dev.calls.size(), 4u) << n;
        for (const RecordedCall &c : dev.calls) {
            ASSERT_EQ(c.points.size(), static_cast<size_t>(n)) << c.slot;
            EXPECT_EQ(c.points.back().x, pts.back().x / 2) << c.slot;
            EXPECT_EQ(c.points.back().y, pts.back().y / 2) << c.slot;
        }
    }
}

TEST_F(Prim, WideLineOnADeviceWithoutWideLinesIsEmulated) {
    dev.makeMinimal();
    const VyrPoint pts[] = {{0, 0}, {200, 0}};
    vgc->line.width = 10;  // 5 device units
    vyrVgcPolyline(vgc, 2, pts);
    EXPECT_EQ(dev.count("polyline"), 0);
    // Either shape will do: the test fixes that the line is filled, not how.
    EXPECT_GT(dev.count("box") + dev.count("polygon"), 0);
    // The emulation draws in the line colour and gives the fill back.
    for (const RecordedCall &c : dev.calls) EXPECT_EQ(c.fill.rgb.red, vgc->line.rgb.red);
    // The test never sets a fill, so the context must still hold the one it was opened with.
    EXPECT_TRUE(sameFill(vgc->fill, vyrFillDefault));
}

TEST_F(Prim, PolygonGoesToThePolygonSlotWithAZeroFourthArgument) {
    const VyrPoint pts[] = {{0, 0}, {20, 0}, {20, 20}};
    vyrVgcPolygon(vgc, 3, pts);
    // The 0 after the count is the fourth argument; the points follow it.
    EXPECT_EQ(dev.log(), "polygon 3 0 (0,0) (10,0) (10,10)\n");
}

TEST_F(Prim, HatchedPolygonOnADeviceWithoutHatchesIsClippedPatternFill) {
    dev.driver.hatchFill = 0;
    // Interior 3 is the hatch. Together with a hatchFill of 0 it forces the emulation.
    vgc->fill.interior = 3;
    vgc->fill.style = 1;
    const VyrPoint pts[] = {{0, 0}, {600, 0}, {600, 600}, {0, 600}};
    vyrVgcPolygon(vgc, 4, pts);
    // At least three calls: the clip is set, one or more lines are drawn, the clip is removed. The
    // assert also guards the front() and back() below.
    ASSERT_GE(dev.calls.size(), 3u);
    EXPECT_EQ(dev.lines().front(), "clipPath 4 (0,0) (300,0) (300,300) (0,300) flags 0 0 0 0");
    EXPECT_EQ(dev.calls.back().slot, "clipPath");
    // A count of 0 without points removes the clip. It has to come last, or later drawing would
    // stay confined to this polygon.
    EXPECT_EQ(dev.calls.back().args[0], 0);
    EXPECT_TRUE(dev.calls.back().points.empty());
    EXPECT_EQ(dev.count("polygon"), 0);
    EXPECT_GT(dev.count("polyline"), 0);
    // The same fill on a device with hatches goes to it unchanged.
    dev.clear();
    // The context keeps interior 3 and style 1, so only the device's ability differs from the
    // first half.
    dev.driver.hatchFill = 1;
    vyrVgcPolygon(vgc, 4, pts);
    EXPECT_EQ(dev.count("polygon"), 1);
    EXPECT_EQ(dev.calls[0].fill.interior, 3);
}

TEST_F(Prim, BarGoesToTheBoxSlotOrBecomesAPatternFilledRectangle) {
    // The odd far corners are deliberate: 109 and 219 halve to 54.5 and 109.5, and the device must
    // get 55 and 110, not the truncated 54 and 109.
    const VyrBox box{10, 20, 109, 219};
    vyrVgcBar(vgc, &box);
    EXPECT_EQ(dev.log(), "box 5 10 55 110\n");

    dev.clear();
    dev.driver.hatchFill = 0;
    vgc->fill.interior = 3;
    vgc->fill.style = 4;
    vyrVgcBar(vgc, &box);
    ASSERT_FALSE(dev.calls.empty());
    // The clip path is the rectangle's closed outline, its far edges one past the corners.
    EXPECT_EQ(dev.lines().front(), "clipPath 5 (5,10) (55,10) (55,110) (5,110) (5,10) flags 0 0 0 0 0");
    EXPECT_EQ(dev.count("box"), 0);
}

TEST_F(Prim, FillPathUsesTheSlotOrIsFlattenedIntoSpans) {
    // The last point repeats the first, so the outline is closed by its points alone.
    const VyrPoint pts[] = {{0, 0}, {40, 0}, {40, 40}, {0, 40}, {0, 0}};
    const uint8_t flags[] = {0, 0, 0, 0, 0};
    vyrVgcFillPath(vgc, 5, flags, pts);
    EXPECT_EQ(dev.log(), "fillPath 5 (0,0) (20,0) (20,20) (0,20) (0,0) flags 0 0 0 0 0\n");

    dev.clear();
    // An empty slot means the device cannot do the call. The context must then build the area from
    // boxes.
    dev.driver.fillPath = nullptr;
    vyrVgcFillPath(vgc, 5, flags, pts);
    const auto boxes = dev.callsOf("box");
    ASSERT_FALSE(boxes.empty());
    // Arguments 1 and 3 are the top and bottom y of a box. Equal values mean a height of one line,
    // as both edges belong to the box.
    for (const RecordedCall *b : boxes) EXPECT_EQ(b->args[1], b->args[3]) << "spans are one line high";
    EXPECT_EQ(dev.count("fillPath"), 0);
}

TEST_F(Prim, DevFillPathUsesAGivenFillForTheCallOnly) {
    const VyrPoint pts[] = {{0, 0}, {10, 0}, {10, 10}};
    // Starts from a complete fill and changes only the colour, so every other field has a defined
    // value.
    VyrFillAttr red = vyrFillBlack;
    red.rgb = {200, 0, 0, 0};
    vyrDevFillPath(vgc, 3, nullptr, pts, &red);
    ASSERT_EQ(dev.count("fillPath"), 1);
    EXPECT_EQ(dev.calls[0].fill.rgb.red, 200);
    EXPECT_EQ(dev.calls[0].flags, std::vector<uint8_t>(3, 0));  // no flags: a plain polygon
    // The fill given to the call must not stay behind in the context, or the next area would come
    // out red.
    EXPECT_TRUE(sameFill(vgc->fill, vyrFillDefault));
}

TEST_F(Prim, StrokePathUsesTheSlotUnlessTheLineNeedsEmulation) {
    const VyrPoint pts[] = {{0, 0}, {40, 0}, {40, 40}};
    const uint8_t flags[] = {0, 0, 0};
    vyrVgcStrokePath(vgc, 3, flags, pts);
    EXPECT_EQ(dev.log(), "strokePath 3 (0,0) (20,0) (20,20) flags 0 0 0\n");

    dev.clear();
    // An arrow is asked for on a device without line ends, so the slot cannot be used although it
    // is still there.
    dev.driver.lineEnds = 0;
    vgc->line.endEnd = 1;
    vyrVgcStrokePath(vgc, 3, flags, pts);
    EXPECT_EQ(dev.count("strokePath"), 0);
    EXPECT_GT(dev.count("polygon"), 0);  // the arrow head
}

TEST_F(Prim, RoundBoxesUseTheirSlotsOrThe17PointPath) {
    // As with the bar, the far corner is odd: 1999 and 999 become 1000 and 500 on the device.
    const VyrBox box{0, 0, 1999, 999};
    vyrVgcRoundBox(vgc, &box);
    vyrVgcRoundBoxFill(vgc, &box);
    EXPECT_EQ(dev.log(), "roundBox 0 0 1000 500\nfillRoundBox 0 0 1000 500\n");

    dev.clear();
    dev.driver.roundBox = nullptr;
    dev.driver.fillRoundBox = nullptr;
    vyrVgcRoundBox(vgc, &box);
    vyrVgcRoundBoxFill(vgc, &box);
    ASSERT_EQ(dev.calls.size(), 2u);
    EXPECT_EQ(dev.calls[0].slot, "strokePath");
    EXPECT_EQ(dev.calls[1].slot, "fillPath");
    for (const RecordedCall &c : dev.calls) {
        ASSERT_EQ(c.points.size(), 17u);
        // The corner radius is 0.4 cm: 240 world units, 120 device units here.
        EXPECT_EQ(c.points[0].x, 120);
        // The path starts on the top edge, one radius in from the corner, and the next point
        // already belongs to a curve.
        EXPECT_EQ(c.points[0].y, 0);
        EXPECT_EQ(c.flags[1], kVyrPathBezier);
    }
}

TEST(VgcArcAngles, NormaliseModulo3600KeepingTheSign) {
    // Angles are tenths of a degree. Both are reduced modulo 3600 and keep their sign: 32767 - 9 *
    // 3600 = 367, and -4500 becomes -900. If both come out equal, the result is the full circle 0
    // to 3600, whatever the start was: 900 and 4500 both leave 900. An end below its start stays
    // so, as in 2700 to 100.
    struct Case {
        int16_t start, end, wantStart, wantEnd;
    } cases[] = {
        {900, 4500, 0, 3600},    {0, 0, 0, 3600},        {0, 3600, 0, 3600},     {3600, 7200, 0, 3600},
        {-900, 900, -900, 900},  {-4500, 900, -900, 900}, {100, 200, 100, 200},   {0, 900, 0, 900},
        {2700, 3700, 2700, 100}, {32767, -32768, 367, -368}, {-3600, 0, 0, 3600},
    };
    for (const Case &c : cases) {
        // The function changes both angles in place, so it works on copies and the messages can
        // still show the input.
        int16_t s = c.start, e = c.end;
        vyrArcAngles(&s, &e);
        EXPECT_EQ(s, c.wantStart) << c.start << " " << c.end;
        EXPECT_EQ(e, c.wantEnd) << c.start << " " << c.end;
    }
}

TEST_F(Prim, PieAndArcOnACapableDeviceGoToArcPie) {
    // 900 to 4500 is a full turn and reaches the device as 0 to 3600. The first logged argument
    // tells a pie (1) from an arc (0).
    vyrVgcPie(vgc, 100, 200, 40, 20, 900, 4500);
    vyrVgcArc(vgc, 100, 200, 40, 20, -900, 900);
    EXPECT_EQ(dev.log(), "arcPie 1 50 100 20 10 0 3600\narcPie 0 50 100 20 10 -900 900\n");
}

TEST_F(Prim, LandscapeTurnsThePieAQuarterAndSwapsItsRadii) {
    vgc->numX = 32000;  // x one to one, y halved: shows which ratio each radius takes
    vgc->numY = 16000;
    vgc->landscape = 1;
    // Turning needs the device width: the centre's world y of 20 goes through the x ratio and is
    // taken from 1000, giving 980, and its world x of 10 goes through the y ratio, giving 5. The
    // angles move by 2700, so 0 to 900 becomes 2700 to 3600, and 3600 wraps to 0.
    vgc->deviceWidth = 1000;
    vyrVgcPie(vgc, 10, 20, 100, 50, 0, 900);
    // The device's x radius comes from ry = 50 (through the y ratio), its y radius from rx = 100.
    EXPECT_EQ(dev.log(), "arcPie 1 980 5 25 100 2700 0\n");
}

TEST_F(Prim, PieWithoutArcPieIsAFilledClosedSector) {
    dev.driver.arcPie = nullptr;
    vgc->numX = vgc->numY = 32000;
    vyrVgcPie(vgc, 0, 0, 100, 100, 0, 900);
    ASSERT_EQ(dev.count("fillPath"), 1);
    const RecordedCall &c = dev.calls[0];
    EXPECT_EQ(c.points.size(), 6u);  // a quarter: four points, then the centre and the start
    EXPECT_EQ(c.points[4].x, 0);
    EXPECT_EQ(c.points[4].y, 0);
    // The last point is the first one again, which closes the sector.
    EXPECT_EQ(c.points[5].x, c.points[0].x);
}

TEST_F(Prim, PieOnADeviceThatCannotHatchIsEmulatedEvenWithArcPie) {
    // The arcPie slot stays filled here. What counts is that the device cannot draw the hatch, so
    // the pie becomes a clip path with lines, like the hatched polygon.
    dev.driver.hatchFill = 0;
    vgc->fill.interior = 3;
    vyrVgcPie(vgc, 0, 0, 100, 100, 0, 900);
    EXPECT_EQ(dev.count("arcPie"), 0);
    EXPECT_EQ(dev.calls.front().slot, "clipPath");
}

TEST_F(Prim, WideSolidFullCircleIsARingInTheLineColour) {
    dev.driver.arcPie = nullptr;
    vgc->numX = vgc->numY = 32000;
    vgc->line.width = 5;
    vgc->line.rgb = {1, 2, 3, 0};
    // Line and fill get different colours so that the checks below can tell which one the ring was
    // drawn with.
    vgc->fill.rgb = {9, 9, 9, 0};
    vyrVgcArc(vgc, 1000, 1000, 100, 50, 0, 3600);
    ASSERT_EQ(dev.count("fillPath"), 1);
    const RecordedCall &c = dev.calls[0];
    // Each ellipse is a start point and four quarter curves of three points: 1 + 4 * 3 = 13. The
    // inner one therefore begins at index 13.
    ASSERT_EQ(c.points.size(), 26u);  // two full ellipses of 13 points
    // The move flag starts a second figure in the same path. Without it the two ellipses would be
    // joined by a line.
    EXPECT_EQ(c.flags[13] & kVyrPathMove, kVyrPathMove);
    // h = 3: outer radii 103 and 53, inner 97 and 47; both start at the top.
    EXPECT_EQ(c.points[0].x, 1000);
    EXPECT_EQ(c.points[0].y, 1000 - 53);
    EXPECT_EQ(c.points[13].y, 1000 - 47);
    // The outer one turns one way, the inner one the other, so that either
    // fill rule leaves the hole open.
    EXPECT_EQ(c.points[3].x, 1000 + 103);
    EXPECT_NEAR(c.points[16].x, 1000 - 97, 1);
    EXPECT_EQ(c.fill.rgb.red, 1);
    EXPECT_EQ(c.fill.rgb.blue, 3);
    EXPECT_EQ(c.fill.interior, 1);
    EXPECT_EQ(c.fill.colourIndex, 0);
    // The line colour is borrowed for this one fill only.
    EXPECT_EQ(vgc->fill.rgb.red, 9);  // the context's fill is back
}

TEST_F(Prim, DashedOrPartialWideArcIsStroked) {
    dev.driver.arcPie = nullptr;
    vgc->numX = vgc->numY = 32000;
    vgc->line.width = 5;
    // The ring needs a full circle, line type 1 and a wide line. Each part of this test takes away
    // one of the three; here it is the line type.
    vgc->line.type = 2;
    vyrVgcArc(vgc, 0, 0, 100, 100, 0, 3600);
    EXPECT_EQ(dev.count("strokePath"), 1);
    EXPECT_EQ(dev.count("fillPath"), 0);
    dev.clear();
    // Type and width would now allow the ring; only the half circle rules it out.
    vgc->line.type = 1;
    vyrVgcArc(vgc, 0, 0, 100, 100, 0, 1800);
    EXPECT_EQ(dev.count("strokePath"), 1);
    EXPECT_EQ(dev.count("fillPath"), 0);
    // A thin full circle is stroked as well.
    dev.clear();
    vgc->line.width = 1;
    vyrVgcArc(vgc, 0, 0, 100, 100, 0, 3600);
    EXPECT_EQ(dev.count("strokePath"), 1);
}

TEST_F(Prim, RingOfALineWiderThanTheCircleHasNoHole) {
    dev.driver.arcPie = nullptr;
    vgc->numX = vgc->numY = 32000;
    // Half of 21 is more than the radius of 4, so the inner radius would be negative. Only the
    // outer ellipse is left, with its 13 points.
    vgc->line.width = 21;
    vyrVgcArc(vgc, 0, 0, 4, 4, 0, 3600);
    ASSERT_EQ(dev.count("fillPath"), 1);
    EXPECT_EQ(dev.calls[0].points.size(), 13u);
}

TEST_F(Prim, MarkerUsesItsSlotOrTheSymbolShapesLeavingTheFillAlone) {
    vgc->markerType = 3;
    vgc->markerSize = 100;
    vyrVgcMarker(vgc, 40, 60);
    // The slot gets the mapped position alone; type and size are not among its arguments.
    EXPECT_EQ(dev.log(), "marker 20 30\n");

    dev.clear();
    dev.driver.marker = nullptr;
    // Saved before the loop, so the final check covers the shapes of all the types together.
    const VyrFillAttr before = vgc->fill;
    for (int16_t type = 1; type <= 15; ++type) {
        vgc->markerType = type;
        vyrVgcMarker(vgc, 40, 60);
    }
    EXPECT_EQ(dev.count("marker"), 0);
    EXPECT_FALSE(dev.calls.empty());
    EXPECT_TRUE(sameFill(vgc->fill, before));
}

TEST_F(Prim, MarkersAndPixelsMapTheirPoints) {
    const VyrPoint pts[] = {{10, 10}, {30, 50}};
    vyrVgcMarkers(vgc, 2, pts, 1);
    vyrVgcPixels(vgc, 2, pts);
    EXPECT_EQ(dev.log(), "polymarker 2 1 (5,5) (15,25)\npixels 2 (5,5) (15,25)\n");
    dev.driver.polymarker = nullptr;
    dev.driver.pixels = nullptr;
    // clear() empties the log but leaves the driver as set, so the two slots stay empty for the
    // calls below.
    dev.clear();
    vyrVgcMarkers(vgc, 2, pts, 0);
    vyrVgcPixels(vgc, 2, pts);
    // Unlike the single marker, these two have no substitute: without the slot nothing is drawn.
    EXPECT_EQ(dev.log(), "");
}

TEST_F(Prim, ClipPathIsMappedOrRemoved) {
    const VyrPoint pts[] = {{0, 0}, {20, 0}, {20, 20}};
    const uint8_t flags[] = {0, 0, 0};
    vyrVgcClipPath(vgc, 3, flags, pts);
    // A count of 0 removes the clip path, and the null pointers are allowed with it.
    vyrVgcClipPath(vgc, 0, nullptr, nullptr);
    EXPECT_EQ(dev.log(), "clipPath 3 (0,0) (10,0) (10,10) flags 0 0 0\nclipPath 0\n");
    dev.driver.clipPath = nullptr;
    dev.clear();
    vyrVgcClipPath(vgc, 3, flags, pts);
    EXPECT_EQ(dev.log(), "");
}

TEST_F(Prim, SetClipStoresTheRectangle) {
    const VyrRect r{5, 6, 70, 80};
    vyrVgcSetClip(vgc, &r);
    // The rectangle is kept as given: 5 stays 5, although the context halves what it draws.
    EXPECT_EQ(vgc->clip.x, 5);
    EXPECT_EQ(vgc->clip.h, 80);
    const VyrRect none{0, 0, -1, -1};
    vyrVgcSetClip(vgc, &none);
    // A width of -1 is stored like any other value and not corrected to 0.
    EXPECT_EQ(vgc->clip.w, -1);
    // Setting the clip only changes the context; no slot is called.
    EXPECT_EQ(dev.log(), "");
}

TEST_F(Prim, GroupingPassesThroughButATagOf0IsDropped) {
    vyrVgcBeginArea(vgc);
    vyrVgcSetTag(vgc, 0);
    vyrVgcSetTag(vgc, 12);
    // The rectangle's numbers arrive unscaled and with their sign, although the context maps two
    // to one.
    vyrVgcMetaRect(vgc, 100, -200, 300, 400);
    vyrVgcEndArea(vgc);
    EXPECT_EQ(dev.log(), "beginArea\nsetTag 12\nmetaRect 100 -200 300 400\nendArea\n");
}

TEST(PrimNoDriver, AContextWithoutADriverDrawsNothingAndSurvives) {
    // Opening succeeds without a driver, so callers get a usable context whose calls have no
    // effect.
    VyrVgc *v = vyrVgcOpen(7, 0, nullptr, 0);
    ASSERT_NE(v, nullptr);
    const VyrPoint pts[] = {{0, 0}, {10, 10}, {20, 0}};
    const uint8_t flags[] = {0, 0, 0};
    const VyrBox box{0, 0, 10, 10};
    // The arguments from here on are usable ones, so it is the missing driver and not a bad count
    // or pointer that each call must cope with. Getting through to the close is the check.
    vyrVgcPolyline(v, 3, pts);
    vyrVgcPolygon(v, 3, pts);
    vyrVgcFillPath(v, 3, flags, pts);
    vyrVgcStrokePath(v, 3, flags, pts);
    vyrVgcBar(v, &box);
    vyrVgcRoundBox(v, &box);
    vyrVgcRoundBoxFill(v, &box);
    vyrVgcPie(v, 0, 0, 10, 10, 0, 900);
    vyrVgcArc(v, 0, 0, 10, 10, 0, 900);
    vyrVgcMarker(v, 0, 0);
    vyrVgcMarkers(v, 3, pts, 1);
    vyrVgcPixels(v, 3, pts);
    vyrVgcClipPath(v, 3, flags, pts);
    vyrVgcBeginArea(v);
    vyrVgcSetTag(v, 3);
    vyrVgcEndArea(v);
    vyrVgcMetaRect(v, 1, 2, 3, 4);
    const VyrBox boxes[2] = {{0, 0, 10, 10}, {0, 0, 10, 10}};
    const uint8_t bits[4] = {};
    const VyrMonoImage image{bits, 2, 2};
    vyrVgcImage(v, boxes, 1, &image, 0, VyrRgb{0, 0, 0}, VyrRgb{255, 255, 255});
    vyrVgcBlit(v, 0, pts, 0, 0);
    EXPECT_EQ(vyrVgcClose(v), 1);
}

// Bitmap records.

namespace {

// Writes one 16-bit header word, low byte first. The index counts words, not bytes, and the vector
// must already reach that far. Negative values keep their two's complement bits: -4 is stored as
// FC FF.
void putWord(std::vector<uint8_t> &r, int index, int16_t value) {
    r[2 * index] = static_cast<uint8_t>(value & 0xFF);
    r[2 * index + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

// A header and a 1-bit palette of black and white, then the given data.
std::vector<uint8_t> bitmapRecord(int16_t kind, int16_t packing, int16_t bytesPerLine, int16_t lines,
                                  const std::vector<uint8_t> &data) {
    std::vector<uint8_t> r(kVyrBitmapHeaderSize, 0);
    r.reserve(kVyrBitmapHeaderSize + 8 + data.size());
    putWord(r, 0, kind);
    putWord(r, 1, packing);
    putWord(r, 2, 1);
    // Word 3 is the depth. One bit means two colours of four palette bytes each, hence the 8 after
    // the header.
    putWord(r, 3, 1);
    putWord(r, 4, 72);
    // Words 5 and 6 give the picture size. The data is appended as passed, whether it fits that
    // size or not, which is how the damaged records are made.
    putWord(r, 5, bytesPerLine);
    putWord(r, 6, lines);
    putWord(r, 7, 8);
    for (uint8_t b : {0, 0, 0, 0, 255, 255, 255, 0}) r.push_back(b);
    r.insert(r.end(), data.begin(), data.end());
    return r;
}

// Only for records with the 1-bit palette, whose pixels begin 8 bytes after the header. The size
// must be at least that much.
std::vector<uint8_t> pixelsOf(const uint8_t *record, int32_t size) {
    return std::vector<uint8_t>(record + kVyrBitmapHeaderSize + 8, record + size);
}

}  // namespace

TEST(BitmapExpand, RunBytesRepeatTheFollowingByte) {
    // A byte from 0xC0 up is a run: its low six bits are the count and the next byte is the value,
    // whatever that value is. So 12 C2 C7 34 gives 12, C7 twice and 34, the run crossing from the
    // first line into the second. 0xBF is still an ordinary byte, and 0xC0 with a count of zero
    // yields one byte.
    struct Case {
        std::vector<uint8_t> packed;
        int16_t bytesPerLine, lines;
        std::vector<uint8_t> want;
    } cases[] = {
        {{0xC0, 0x55}, 1, 1, {0x55}},
        {{0xC3, 0x55}, 3, 1, {0x55, 0x55, 0x55}},
        {{0x12, 0xC2, 0xC7, 0x34}, 2, 2, {0x12, 0xC7, 0xC7, 0x34}},
        {{0xBF, 0xFF, 0x00}, 1, 1, {0xBF}},  // stops once the picture is complete
        {{0xC5, 0xAA}, 2, 1, {0xAA, 0xAA}},  // a run longer than the rest is cut
        {{0xC2, 0x01, 0xC2, 0x02}, 2, 2, {0x01, 0x01, 0x02, 0x02}},
    };
    for (const Case &c : cases) {
        const std::vector<uint8_t> rec = bitmapRecord(100, 1, c.bytesPerLine, c.lines, c.packed);
        int32_t size = 0;
        uint8_t *out = vyrBitmapExpand(rec.data(), static_cast<int32_t>(rec.size()), &size);
        ASSERT_NE(out, nullptr);
        // The size is that of the whole expanded record, not of the pixels alone.
        EXPECT_EQ(size, kVyrBitmapHeaderSize + 8 + c.bytesPerLine * c.lines);
        EXPECT_EQ(pixelsOf(out, size), c.want);
        EXPECT_EQ(std::memcmp(out, rec.data(), kVyrBitmapHeaderSize + 8), 0);
        // Code that gets the copy must not use this word to decide whether to expand: it would
        // unpack plain pixels.
        EXPECT_EQ(vyrBitmapWord(out, 1), 1);  // the copy still says packed
        EXPECT_TRUE(vyrBitmapValid(out, size));
        // The expanded record belongs to the caller.
        vyrFree(out);
    }
}

TEST(BitmapExpand, DamagedRecordsGiveNothing) {
    // The counts behind the cases: 4 bytes by 2 lines need 8, but 01 C3 02 gives only 4. The huge
    // picture asks for 1,024,000,000 bytes, which still fits an int32_t, while its data is a
    // single run of 63.
    struct Case {
        const char *what;
        std::vector<uint8_t> record;
    } cases[] = {
        {"data ends early", bitmapRecord(100, 1, 4, 2, {0x01, 0xC3, 0x02})},
        {"run byte without its value", bitmapRecord(100, 1, 4, 1, {0x01, 0xC3})},
        {"no lines", bitmapRecord(100, 1, 4, 0, {})},
        {"negative bytes per line", bitmapRecord(100, 1, -4, 1, {0x01})},
        {"huge picture from a few bytes", bitmapRecord(100, 1, 32000, 32000, {0xFF, 0x00})},
    };
    std::vector<uint8_t> headerOnly = bitmapRecord(100, 1, 1, 1, {});
    // Cuts the record right after the header, so that even the palette is gone.
    headerOnly.resize(kVyrBitmapHeaderSize);
    EXPECT_EQ(vyrBitmapExpand(headerOnly.data(), static_cast<int32_t>(headerOnly.size()), nullptr), nullptr);
    for (const Case &c : cases) {
        // A value no record can have. It must survive, because a failed call leaves the caller's
        // size alone.
        int32_t size = -7;
        EXPECT_EQ(vyrBitmapExpand(c.record.data(), static_cast<int32_t>(c.record.size()), &size), nullptr)
            << c.what;
        EXPECT_EQ(size, -7) << c.what;
    }
    std::vector<uint8_t> badDepth = bitmapRecord(100, 1, 1, 1, {0x00});
    // A depth of 3 bits is not accepted.
    putWord(badDepth, 3, 3);
    EXPECT_EQ(vyrBitmapExpand(badDepth.data(), static_cast<int32_t>(badDepth.size()), nullptr), nullptr);
    std::vector<uint8_t> shortPalette = bitmapRecord(100, 1, 1, 1, {0x00});
    putWord(shortPalette, 3, 8);  // 256 colours need 1024 palette bytes
    EXPECT_EQ(vyrBitmapExpand(shortPalette.data(), static_cast<int32_t>(shortPalette.size()), nullptr), nullptr);
    EXPECT_EQ(vyrBitmapExpand(nullptr, 100, nullptr), nullptr);
}

TEST_F(Prim, BitmapIsExpandedMappedAndHandedOver) {
    // C4 0F is a run of four, exactly the 2 by 2 bytes of the picture.
    const std::vector<uint8_t> packed = bitmapRecord(100, 1, 2, 2, {0xC4, 0x0F});
    vyrVgcBitmap(vgc, 100, 200, packed.data(), static_cast<int32_t>(packed.size()));
    ASSERT_EQ(dev.count("bitmap"), 1);
    const RecordedCall &c = dev.calls[0];
    EXPECT_EQ(c.args[0], 50);
    EXPECT_EQ(c.args[1], 100);
    // The device is told the expanded size, with 4 pixel bytes in place of the 2 packed ones.
    EXPECT_EQ(c.args[2], kVyrBitmapHeaderSize + 8 + 4);
    EXPECT_EQ(pixelsOf(c.bitmap.data(), c.args[2]), (std::vector<uint8_t>{0x0F, 0x0F, 0x0F, 0x0F}));

    dev.clear();
    const std::vector<uint8_t> raw = bitmapRecord(100, 0, 2, 2, {1, 2, 3, 4});
    vyrVgcBitmap(vgc, 0, 0, raw.data(), static_cast<int32_t>(raw.size()));
    ASSERT_EQ(dev.count("bitmap"), 1);
    // A record that is not packed goes to the device byte for byte.
    EXPECT_EQ(dev.calls[0].bitmap, raw);
}

TEST_F(Prim, BitmapBelowKind100OrTooShortDrawsNothing) {
    const std::vector<uint8_t> old = bitmapRecord(99, 0, 2, 2, {1, 2, 3, 4});
    vyrVgcBitmap(vgc, 0, 0, old.data(), static_cast<int32_t>(old.size()));
    // Three data bytes where 2 by 2 needs four; the packed record below also yields only three.
    const std::vector<uint8_t> cut = bitmapRecord(100, 0, 2, 2, {1, 2, 3});
    vyrVgcBitmap(vgc, 0, 0, cut.data(), static_cast<int32_t>(cut.size()));
    const std::vector<uint8_t> packedCut = bitmapRecord(100, 1, 2, 2, {0xC3, 1});
    vyrVgcBitmap(vgc, 0, 0, packedCut.data(), static_cast<int32_t>(packedCut.size()));
    // Ten bytes hold words 0 to 4 only, so the record ends before its picture size.
    vyrVgcBitmap(vgc, 0, 0, old.data(), 10);
    EXPECT_EQ(dev.log(), "");
}

namespace {
// A global, because the hook is a plain function with no state of its own.
int g_boxes = 0;
int countBox(const std::string &, const std::string &, const std::vector<std::string> &, int d) {
    ++g_boxes;
    // Answers the box with the value it was handed last, so that no one has to press a button.
    return d;
}
}  // namespace

TEST_F(Prim, BitmapWithoutMemoryDrawsNothing) {
    const std::vector<uint8_t> packed = bitmapRecord(100, 1, 2, 2, {0xC4, 0x0F});
    // The counter outlives the test, so it is reset in case the tests are repeated in one process.
    g_boxes = 0;
    {
        // The hook has to be in place before the drawing call, and the block limits it to that
        // call.
        testsupport::ScopedHook boxes(pfSetMessageBoxHook, countBox);
        // Armed directly before the call so that the failure hits its allocation. The record is
        // packed because expanding it needs memory for the copy.
        vyrMemFailNext();
        vyrVgcBitmap(vgc, 0, 0, packed.data(), static_cast<int32_t>(packed.size()));
    }
    EXPECT_EQ(dev.count("bitmap"), 0);
    EXPECT_GE(g_boxes, 1);  // the out-of-memory alert
}
