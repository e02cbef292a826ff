// Each object type drawn through a recording device: the calls that reach
// the device, in order, with the object's attributes in force.
#include <gtest/gtest.h>

#include <string>

#include "app/drawing/objcreate.h"
#include "app/drawing/objdraw.h"
#include "tests/app/drawing/drawing_support.h"
#include "tests/layer/graphics/recording_driver.h"

namespace {

// Fixture for the drawing tests: it opens a recording device on top of the document fixture, and
// drawLast turns one drawObject call into text that can be compared.
class Draw : public drawtest::DocTest {
protected:
    void SetUp() override {
        DocTest::SetUp();
        vgc = dev.open(1);
        ASSERT_NE(vgc, nullptr);
        // One device unit per page unit, no flip, so the log shows page units.
        vgc->numX = vgc->numY = vgc->denX = vgc->denY = 1;
        vgc->scaleX = vgc->scaleY = 1.0;
        vgc->flipY = 0;
    }
    void TearDown() override {
        // Cleared before the close, so vyrVgcClose finds no driver state. The RecordingDevice is a
        // member and goes away with the fixture.
        vgc->driverState = nullptr;
        vyrVgcClose(vgc);
        DocTest::TearDown();
    }
    // The log of drawing the last object of the list.
    std::string drawLast() {
        // The device keeps recording across draws, so it is emptied first; obj counts from 1,
        // which makes obj(count()) the newest record.
        dev.clear();
        drawObject(vgc, obj(count()));
        return dev.log();
    }
    RecordingDevice dev;
    VyrVgc *vgc = nullptr;
};

// One row of the table: make fills the document, draft becomes the device's outlineOnly flag, and
// log is the exact text expected from a single draw.
struct DrawCase {
    const char *name;
    void (*make)(DrawingDoc &doc, VyrWindow *window);
    bool draft;
    const char *log;
};

void rect(DrawingDoc &, VyrWindow *w) {
    // The four numbers are two corners. The expected outline starts and ends at (0,0), so four
    // corners give five points.
    VyrBox b{0, 0, 100, 50};
    createRectObject(w, &b);
}
void rectNoOutline(DrawingDoc &d, VyrWindow *w) {
    d.attrs.outlineMode = 0;
    rect(d, w);
}
// Outline and fill are both off, so a normal draw logs just the area brackets. The same object in
// draft still logs its outline.
void rectNothing(DrawingDoc &d, VyrWindow *w) {
    d.attrs.outlineMode = 0;
    d.attrs.fill.interior = 0;
    rect(d, w);
}
void roundRect(DrawingDoc &d, VyrWindow *w) {
    VyrBox b{0, 0, 100, 50};
    d.currentGroupId = 7;
    createRoundRectObject(w, &b);
}
// Angles are in tenths of a degree, so 0 to 900 is a quarter turn. Its ends are (150,100) and,
// with y growing downwards, (100,70); the expected polyline joins them through the centre
// (100,100).
void pie(DrawingDoc &, VyrWindow *w) { createArcObject(w, 100, 100, 50, 30, 0, 900); }
void wholeEllipse(DrawingDoc &, VyrWindow *w) { createArcObject(w, 100, 100, 50, 30, 0, 3600); }
void openArc(DrawingDoc &d, VyrWindow *w) {
    // Without an interior the arc is open: the log has neither the filled arcPie nor the polyline
    // of the radii.
    d.attrs.fill.interior = 0;
    createArcObject(w, 100, 100, 50, 30, 1800, 2700);
}
void line(DrawingDoc &, VyrWindow *w) {
    // The two calls build one object: the first gives the starting point, the second the end, and
    // the log shows one polyline of two points.
    createLineObjectTo(w, 10, 20, kLineOpMoveTo);
    createLineObjectTo(w, 40, -20, kLineOpLineTo);
}
void polyline(DrawingDoc &, VyrWindow *w) {
    const VyrPoint p[3] = {{0, 0}, {10, 0}, {10, 10}};
    // The last argument counts coordinates, not points: three points make 6.
    createPolylineObject(w, p, 6);
}
void freehand(DrawingDoc &d, VyrWindow *w) {
    polyline(d, w);
    // Retags the polyline's record in place. Index 1 is right only because the list was empty
    // before, and the expected log equals that of the polyline.
    static_cast<GraphicObject *>(objListGet(d.objects, 1))->type = kObjFreehand;
}
void path(DrawingDoc &, VyrWindow *w) {
    // One flag byte for each of the four points; the log must repeat them in the same order for
    // the fill and the stroke.
    uint8_t f[4] = {1, 0, 0, 0};
    const VyrPoint q[4] = {{0, 0}, {10, -10}, {20, 10}, {30, 0}};
    createCurveObject(w, q, f, 8);
}
void marker(DrawingDoc &d, VyrWindow *w) {
    d.attrs.markerSymbol = 3;
    d.attrs.markerSize = 100;
    createMarkerObject(w, 5, 5, 1);
}
// Leaves markerSize as the fixture set it. The expected log is empty, without even the area
// brackets.
void emptyMarker(DrawingDoc &d, VyrWindow *w) {
    d.attrs.markerSymbol = 3;
    createMarkerObject(w, 5, 5, 1);
}
void text(DrawingDoc &d, VyrWindow *w) {
    d.currentGroupId = 7;
    createTextObject(w, 5, 5, "H_2O");
}
void emptyText(DrawingDoc &, VyrWindow *w) { createTextObject(w, 5, 5, ""); }
void group(DrawingDoc &d, VyrWindow *w) {
    // This id shows up as the setTag value, while the three numbers passed below come back in the
    // metaRect entry in the same order.
    d.currentGroupId = -1;
    createGroupObject(w, 12, 3, -4);
}

class DrawTypes : public Draw, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(DrawTypes, ReachTheDeviceAsExpected) {
    const DrawCase c = GetParam();
    c.make(doc, &window);
    // drawLast draws obj(count()), so an empty list would ask for record 0.
    ASSERT_GE(count(), 1);
    vgc->outlineOnly = c.draft ? 1 : 0;
    EXPECT_EQ(drawLast(), c.log);
}

// Shapes are bracketed by beginArea and endArea, while text and groups are not. A setTag entry is
// expected just in the cases that set currentGroupId, and for the rounded rectangle it comes
// inside the brackets. Both draft rows expect the same log, as draft drops the box and draws the
// outline whatever the object's own fill and outline say.
INSTANTIATE_TEST_SUITE_P(
    Objects, DrawTypes,
    ::testing::Values(
        DrawCase{"FilledRectangle", rect, false,
                 "beginArea\nbox 0 0 100 50\npolyline 5 (0,0) (0,50) (100,50) (100,0) (0,0)\nendArea\n"},
        DrawCase{"RectangleWithoutOutline", rectNoOutline, false, "beginArea\nbox 0 0 100 50\nendArea\n"},
        DrawCase{"RectangleWithNothingToDraw", rectNothing, false, "beginArea\nendArea\n"},
        DrawCase{"RectangleInDraft", rectNothing, true,
                 "beginArea\npolyline 5 (0,0) (0,50) (100,50) (100,0) (0,0)\nendArea\n"},
        DrawCase{"FilledRectangleInDraft", rect, true,
                 "beginArea\npolyline 5 (0,0) (0,50) (100,50) (100,0) (0,0)\nendArea\n"},
        DrawCase{"RoundedRectangle", roundRect, false,
                 "beginArea\nsetTag 7\nfillRoundBox 0 0 100 50\nroundBox 0 0 100 50\nendArea\n"},
        DrawCase{"PieShowsItsRadii", pie, false,
                 "beginArea\narcPie 1 100 100 50 30 0 900\narcPie 0 100 100 50 30 0 900\n"
                 "polyline 3 (150,100) (100,100) (100,70)\nendArea\n"},
        DrawCase{"WholeEllipseHasNoRadii", wholeEllipse, false,
                 "beginArea\narcPie 1 100 100 50 30 0 3600\narcPie 0 100 100 50 30 0 3600\nendArea\n"},
        DrawCase{"OpenArc", openArc, false, "beginArea\narcPie 0 100 100 50 30 1800 2700\nendArea\n"},
        DrawCase{"Line", line, false, "beginArea\npolyline 2 (10,20) (40,-20)\nendArea\n"},
        DrawCase{"Polyline", polyline, false,
                 "beginArea\npolygon 3 0 (0,0) (10,0) (10,10)\npolyline 3 (0,0) (10,0) (10,10)\nendArea\n"},
        DrawCase{"Freehand", freehand, false,
                 "beginArea\npolygon 3 0 (0,0) (10,0) (10,10)\npolyline 3 (0,0) (10,0) (10,10)\nendArea\n"},
        DrawCase{"Path", path, false,
                 "beginArea\nfillPath 4 (0,0) (10,-10) (20,10) (30,0) flags 1 0 0 0\n"
                 "strokePath 4 (0,0) (10,-10) (20,10) (30,0) flags 1 0 0 0\nendArea\n"},
        DrawCase{"Marker", marker, false, "beginArea\nmarker 5 5\nendArea\n"},
        DrawCase{"MarkerOfSizeZeroDrawsNothing", emptyMarker, false, ""},
        DrawCase{"Text", text, false, "setTag 7\nmarkedText 5 5 \"H_2O\"\n"},
        DrawCase{"EmptyTextDrawsNothing", emptyText, false, ""},
        DrawCase{"Group", group, false, "setTag -1\nmetaRect 12 3 -4 0\n"}),
    [](const ::testing::TestParamInfo<DrawCase> &i) { return std::string(i.param.name); });

TEST_F(Draw, ObjectAttributesReachTheDevice) {
    doc.attrs.lineColour = VyrRgb4{200, 0, 0, 0};
    doc.attrs.lineWidth = 30;
    doc.attrs.lineType = 3;
    rect(doc, &window);
    drawLast();
    ASSERT_EQ(dev.calls.size(), 4u);
    // Entry 0 is beginArea and entry 3 endArea, so the box is 1 and the outline 2. These
    // references point into dev.calls, which the next drawLast refills, so they must not be read
    // after it.
    const RecordedCall &bar = dev.calls[1], &outline = dev.calls[2];
    EXPECT_EQ(bar.fill.interior, 1);
    EXPECT_EQ(bar.fill.rgb.red, 0xDE);
    EXPECT_EQ(bar.fill.style, 1);
    EXPECT_EQ(outline.line.rgb.red, 200);
    EXPECT_EQ(outline.line.width, 30);
    EXPECT_EQ(outline.line.type, 3);
    EXPECT_EQ(outline.line.endEnd, 2);
    EXPECT_EQ(outline.mix, kVyrMixReplace);
    // In draft the box is gone, which leaves three calls, and the object's own pen is ignored: red
    // 200 and type 3 give way to colour index 1 and type 1 without a start cap.
    vgc->outlineOnly = 1;
    drawLast();
    ASSERT_EQ(dev.calls.size(), 3u);
    EXPECT_EQ(dev.calls[1].line.rgb.red, 0);
    EXPECT_EQ(dev.calls[1].line.colourIndex, 1);
    EXPECT_EQ(dev.calls[1].line.type, 1);
    EXPECT_EQ(dev.calls[1].line.startEnd, 0);
}

TEST_F(Draw, TextAttributesReachTheDevice) {
    doc.attrs.textColour = VyrRgb4{0, 0, 180, 0};
    doc.attrs.textFont = 2;
    doc.attrs.textSize = 24;
    doc.attrs.textAngle = 450;
    doc.attrs.textStyle = kVyrTextUnderline;
    doc.attrs.textHAlign = 2;
    createTextObject(&window, 0, 0, "x");
    drawLast();
    // Text has no area brackets and no group id is set here, so the markedText call stands alone.
    ASSERT_EQ(dev.calls.size(), 1u);
    const VyrTextAttr &t = dev.calls[0].textAttr;
    EXPECT_EQ(t.rgb.blue, 180);
    EXPECT_EQ(t.size, 24);
    EXPECT_EQ(t.style, kVyrTextUnderline);
    EXPECT_EQ(dev.calls[0].mix, kVyrMixTransparent);
    // The text is drawn at the left of its baseline whatever its alignment.
    EXPECT_EQ(t.reserved1, 0);
    EXPECT_EQ(t.reserved2, 0);
}

TEST_F(Draw, OnlyTheSelectionIsDrawn) {
    rect(doc, &window);
    line(doc, &window);
    marker(doc, &window);
    // The rectangle is record 1 and keeps its flags, so it must be skipped. Being selected through
    // a group counts as selected, and a lock does not prevent drawing.
    obj(2)->flags = kObjSelected;
    obj(3)->flags = kObjSelectedByGroup | kObjLocked;
    dev.clear();
    drawSelectedObjects(doc.objects, vgc);
    EXPECT_EQ(dev.count("box"), 0);
    // The one polyline is the line's; a drawn rectangle would have added its outline and made it
    // two.
    EXPECT_EQ(dev.count("polyline"), 1);
    EXPECT_EQ(dev.count("marker"), 1);
}

}  // namespace
