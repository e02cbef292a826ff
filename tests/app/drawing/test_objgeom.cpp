/*
 * Checks the geometry of drawing objects: their bounding rectangles, and how scaling, moving and
 * copying change the stored record. Objects are mostly made through the create functions in the
 * fixture's document, then changed either through the scale entry of their graphicClass or through
 * the selection functions, and the record's fields are read back. Bounds include both edge units,
 * so a width is the distance plus one. Angles are in tenths of a degree, counted anticlockwise on
 * a page whose y grows downwards.
 */
#include <gtest/gtest.h>


#include "app/drawing/groups.h"
#include "app/drawing/objcreate.h"
#include "app/drawing/objgeom.h"
#include "tests/app/drawing/drawing_support.h"

namespace {

using Geometry = drawtest::DocTest;

TEST_F(Geometry, BoxBoundsFromASignedSize) {
    GraphicObject o{};
    o.type = kObjRect;
    o.anchorX = o.anchorY = 100;
    // A negative size reaches back from the anchor: x runs from 60 to 100, which is 41 units with
    // both ends counted, and y from 100 to 120, which is 21.
    o.value1 = -40;
    o.value2 = 20;
    updateObjectBounds(&doc, &o);
    EXPECT_EQ(o.bounds.x, 60);
    EXPECT_EQ(o.bounds.y, 100);
    EXPECT_EQ(o.bounds.w, 41);
    EXPECT_EQ(o.bounds.h, 21);
}

// Start and end angle of an arc with the bounds expected for it, as position and size.
struct ArcCase {
    int16_t start, end;
    VyrRect bounds;
};

class ArcBounds : public drawtest::DocTest, public ::testing::WithParamInterface<ArcCase> {};

// An ellipse of radii 100 and 50 about the origin.
TEST_P(ArcBounds, CoverTheExtremesTheArcPasses) {
    const ArcCase c = GetParam();
    ASSERT_EQ(createArcObject(&window, 0, 0, 100, 50, c.start, c.end), 1);
    const VyrRect b = obj(1)->bounds;
    EXPECT_EQ(b.x, c.bounds.x);
    EXPECT_EQ(b.y, c.bounds.y);
    EXPECT_EQ(b.w, c.bounds.w);
    EXPECT_EQ(b.h, c.bounds.h);
}

// The centre counts towards the bounds, as does each axis extreme the arc passes. For 3500 to 100
// the ends lie at y = 50 * sin(10 degrees), about 9, on either side of the centre, so the height
// is 9 + 9 + 1 = 19, and passing 0 degrees gives x = 100 and width 101. For 100 to 800 the right
// edge is 100 * cos(10 degrees), about 98, hence width 99. Equal angles, or angles a full turn
// apart, mean the whole ellipse.
INSTANTIATE_TEST_SUITE_P(
    Angles, ArcBounds,
    ::testing::Values(ArcCase{3500, 100, {0, -9, 101, 19}},   // passes 0 degrees: the right extreme
                      ArcCase{100, 800, {0, -49, 99, 50}},    // passes nothing: centre and end points
                      ArcCase{0, 900, {0, -50, 101, 51}},     // a quadrant
                      ArcCase{-900, 900, {0, -50, 101, 101}}, // a negative start passes 0 degrees too
                      ArcCase{2700, 4500, {0, -50, 101, 101}}, // an end past one turn wraps
                      ArcCase{900, 2700, {-100, -50, 101, 101}},
                      ArcCase{4500, 900, {-100, -50, 201, 101}},  // one turn apart: the whole ellipse
                      ArcCase{0, 3600, {-100, -50, 201, 101}}, ArcCase{450, 450, {-100, -50, 201, 101}}));

TEST_F(Geometry, LineAndPointsBounds) {
    createLineObjectTo(&window, 10, 10, kLineOpMoveTo);
    createLineObjectTo(&window, -10, 30, kLineOpLineTo);
    // The line runs leftwards, so its bounds start at the end point: -10 to 10 gives 21 units.
    EXPECT_EQ(obj(1)->bounds.x, -10);
    EXPECT_EQ(obj(1)->bounds.w, 21);
    EXPECT_EQ(obj(1)->bounds.h, 21);
    const VyrPoint p[3] = {{5, 5}, {-5, 20}, {30, 0}};
    createPolylineObject(&window, p, 6);
    EXPECT_EQ(obj(2)->bounds.x, -5);
    EXPECT_EQ(obj(2)->bounds.y, 0);
    EXPECT_EQ(obj(2)->bounds.w, 36);
    EXPECT_EQ(obj(2)->bounds.h, 21);
}

// The two leading switches are on; a test that needs one off clears scaleText or scaleLineWidths
// afterwards.
ScaleRecord scaleBy(double fx, double fy, int16_t ox = 0, int16_t oy = 0) {
    return ScaleRecord{1, 1, ox, oy, fx, fy};
}

// Factors with the angles expected after scaling an arc that runs from 300 to 900.
struct ArcScaleCase {
    double fx, fy;
    int16_t start, end;
};

class ArcScale : public drawtest::DocTest, public ::testing::WithParamInterface<ArcScaleCase> {};

TEST_P(ArcScale, NegativeFactorsMirrorTheAngles) {
    const ArcScaleCase c = GetParam();
    ASSERT_EQ(createArcObject(&window, 100, 50, 40, 20, 300, 900), 1);
    const ScaleRecord s = scaleBy(c.fx, c.fy);
    graphicClass(kObjArc)->scale(&doc, obj(1), &s);
    EXPECT_EQ(obj(1)->value3, c.start);
    EXPECT_EQ(obj(1)->value4, c.end);
    EXPECT_EQ(obj(1)->value1, std::abs(static_cast<int>(40 * c.fx)));
    EXPECT_EQ(obj(1)->anchorX, static_cast<int>(100 * c.fx));
}

// A mirrored arc also swaps its ends, so that it still runs from start to end in the same sense. A
// negative x factor turns angle a into 1800 - a, so 300 and 900 become 900 and 1500. A negative y
// factor uses 3600 - a, giving 2700 and 3300. Both together add a half turn. The size of the
// factor leaves the angles alone.
INSTANTIATE_TEST_SUITE_P(Factors, ArcScale,
                         ::testing::Values(ArcScaleCase{-1, 1, 900, 1500}, ArcScaleCase{1, -1, 2700, 3300},
                                           ArcScaleCase{-1, -1, 2100, 2700}, ArcScaleCase{2, 1, 300, 900},
                                           ArcScaleCase{-2, 3, 900, 1500}));

TEST_F(Geometry, BoxScaledByNegativeFactorsKeepsAPositiveSize) {
    // These are two corners, not a corner and a size. Scaling x by -1 maps 10 and 50 to -10 and
    // -50, so the anchor moves to the smaller value, -50, and the width stays 40. Scaling y by -2
    // maps 20 and 40 to -40 and -80, hence anchor -80 and height 40.
    VyrBox b{10, 20, 50, 40};
    createRectObject(&window, &b);
    const ScaleRecord s = scaleBy(-1, -2);
    graphicClass(kObjRect)->scale(&doc, obj(1), &s);
    updateObjectBounds(&doc, obj(1));
    EXPECT_EQ(obj(1)->anchorX, -50);
    EXPECT_EQ(obj(1)->anchorY, -80);
    EXPECT_EQ(obj(1)->value1, 40);
    EXPECT_EQ(obj(1)->value2, 40);
    EXPECT_EQ(obj(1)->lineWidth, 6);  // |x factor| 1
}

TEST_F(Geometry, ScaleRoundsHalvesAwayFromZeroAboutTheOrigin) {
    EXPECT_EQ(scaleCoord(15, 10, 0.5), 13);   // 2.5 -> 3
    // The offset from the origin is rounded before the origin is added back. Rounding the sum 7.5
    // instead would give 8.
    EXPECT_EQ(scaleCoord(5, 10, 0.5), 7);     // -2.5 -> -3
    EXPECT_EQ(scaleCoord(30000, 0, 4), 32767);  // held at the 16-bit limit
}

// Text angle, the switch for scaling text, and the size expected from 12 points under factors 2 in
// x and 1 in y.
struct TextScaleCase {
    int16_t angle;
    int16_t scaleText;
    int16_t size;
};

class TextScale : public drawtest::DocTest, public ::testing::WithParamInterface<TextScaleCase> {};

TEST_P(TextScale, SizeFollowsTheFactorAlongTheText) {
    const TextScaleCase c = GetParam();
    doc.attrs.textSize = 12;
    doc.attrs.textAngle = c.angle;
    GraphicObject *t = createTextObject(&window, 10, 10, "abc");
    ASSERT_NE(t, nullptr);
    ScaleRecord s = scaleBy(2, 1);
    s.scaleText = c.scaleText;
    graphicClass(kObjText)->scale(&doc, t, &s);
    EXPECT_EQ(textSize(t), c.size);
    // The anchor moves by the x factor in each case, even when scaleText is off and the size stays
    // at 12.
    EXPECT_EQ(t->anchorX, 20);
}

INSTANTIATE_TEST_SUITE_P(Angles, TextScale,
                         ::testing::Values(TextScaleCase{900, 1, 12}, TextScaleCase{0, 1, 24},
                                           TextScaleCase{1800, 1, 24}, TextScaleCase{2700, 1, 12},
                                           TextScaleCase{0, 0, 12}));

TEST_F(Geometry, TextShrinksToAtLeastOnePoint) {
    GraphicObject *t = createTextObject(&window, 0, 0, "a");
    // A hundredth of the text size falls below one point, so the lower limit decides the result.
    const ScaleRecord s = scaleBy(0.01, 0.01);
    graphicClass(kObjText)->scale(&doc, t, &s);
    EXPECT_EQ(textSize(t), 1);
}

TEST_F(Geometry, MarkersAndLineWidthsFollowTheXFactor) {
    doc.attrs.markerSize = 100;
    doc.attrs.markerSymbol = 1;
    createMarkerObject(&window, 10, 10, 0);
    ScaleRecord s = scaleBy(-3, 1);
    graphicClass(kObjMarker)->scale(&doc, obj(1), &s);
    EXPECT_EQ(obj(1)->value2, 300);
    EXPECT_EQ(obj(1)->lineWidth, 18);
    // The second pass runs with line widths switched off, so 18 must survive it instead of being
    // tripled again.
    s.scaleLineWidths = 0;
    graphicClass(kObjMarker)->scale(&doc, obj(1), &s);
    EXPECT_EQ(obj(1)->lineWidth, 18);
}

TEST_F(Geometry, PointsScaleAboutTheOrigin) {
    const VyrPoint p[3] = {{10, 10}, {20, 10}, {20, 30}};
    createPolylineObject(&window, p, 6);
    const ScaleRecord s = scaleBy(2, -1, 10, 10);
    graphicClass(kObjPolyline)->scale(&doc, obj(1), &s);
    VyrPoint q[3];
    expandPoints(obj(1), q);
    // The origin is (10,10): x of 20 lies 10 to the right and doubles to 30, and y of 30 lies 20
    // below and mirrors to -10.
    EXPECT_EQ(q[1].x, 30);
    EXPECT_EQ(q[1].y, 10);
    EXPECT_EQ(q[2].x, 30);
    EXPECT_EQ(q[2].y, -10);
}

TEST_F(Geometry, SelectionMovesAndScalesOnlyTheUnlockedSelection) {
    VyrBox b{0, 0, 10, 10};
    createRectObject(&window, &b);
    createRectObject(&window, &b);
    createRectObject(&window, &b);
    obj(1)->flags = kObjSelected;
    obj(2)->flags = kObjSelected | kObjLocked;
    moveSelection(&doc, 5, 7);
    EXPECT_EQ(obj(1)->anchorX, 5);
    EXPECT_EQ(obj(1)->bounds.y, 7);
    EXPECT_EQ(obj(2)->anchorX, 0);
    EXPECT_EQ(obj(3)->anchorX, 0);
    EXPECT_EQ(doc.modified, 1);
    // The origin is where the first box now stands after the move, so its side of 10 doubles to 20
    // and its bounds to 21 units. The locked box keeps 11.
    const ScaleRecord s = scaleBy(2, 2, 5, 7);
    scaleSelection(&doc, &s);
    EXPECT_EQ(obj(1)->bounds.w, 21);
    EXPECT_EQ(obj(2)->bounds.w, 11);
}

TEST_F(Geometry, RotateModeMovesItsCentreWithTheSelection) {
    doc.currentTool = kToolRotate;
    doc.rotationCentreX = 100;
    // Nothing is selected here, so the centre must move on its own account.
    moveSelection(&doc, -30, 4);
    EXPECT_EQ(doc.rotationCentreX, 70);
    EXPECT_EQ(doc.rotationCentreY, 4);
}

TEST_F(Geometry, CopiesAreRenumberedForTheBatchThatReceivesThem) {
    ObjectList *clip = objListCreate();
    // The group is record 1 with member id -1, and the rectangle made next joins it by carrying
    // the same id.
    ASSERT_EQ(createGroupObject(&window, 4, 1, -1), 1);
    doc.currentGroupId = -1;
    VyrBox b{0, 0, 10, 10};
    createRectObject(&window, &b);
    finishGroups(&doc);
    // Group and member go to the same list, and their ids must still match there, or the copied
    // rectangle would lose its group.
    GraphicObject *g = copyObjectRecord(&doc, doc.objects, clip, 1, 1);
    GraphicObject *r = copyObjectRecord(&doc, doc.objects, clip, 2, 1);
    ASSERT_TRUE(g && r);
    EXPECT_EQ(groupMemberId(g), -1);
    EXPECT_EQ(r->groupId, -1);
    EXPECT_EQ(groupElementId(g), 0);  // a copy is never a chart group
    EXPECT_EQ(groupOwnHandle(g), 1);
    EXPECT_EQ(objListHandleRecord(clip, 1), g);  // the handle lives in the copy's list
    objListDestroy(clip);
}

TEST_F(Geometry, PageInnerRectByPaperSystem) {
    doc.page = VyrRect{-8910, -6300, 17820, 12600};
    VyrRect r;
    pageInnerRect(&doc, &r);
    // The margin is 600 on each side, so the width loses 1200. With paperSystem 1 it is 762, which
    // turns -6300 into -5538 and takes 1524 off the height.
    EXPECT_EQ(r.x, -8310);
    EXPECT_EQ(r.w, 16620);
    doc.paperSystem = 1;
    pageInnerRect(&doc, &r);
    EXPECT_EQ(r.y, -5538);
    EXPECT_EQ(r.h, 11076);
}

}  // namespace
