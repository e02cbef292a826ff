/*
 * Tests the records that make up a drawing: the table of functions for each type, the packed
 * fields and payloads, and the calls that create objects. A creation call takes the window,
 * reaches the document through it, reads the current attributes and group from there and appends a
 * record to the document's list. The tests then fetch that record with obj(), which counts from 1,
 * and compare its fields. Two document fields carry over between calls: lastCreated, which some
 * creations set and others leave null, and outOfMemory, which makes later creations fail until it
 * is cleared.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "app/drawing/objcreate.h"
#include "app/drawing/objgeom.h"
#include "layer/core/vyrmem.h"
#include "tests/app/drawing/drawing_support.h"

namespace {

using Graphic = drawtest::DocTest;

TEST_F(Graphic, ClassTableHasTheFlagsAndSlotsOfEachType) {
    // Types 0 and 12 lie outside the table and give null, so a caller must check the result before
    // using a slot for an unknown type.
    EXPECT_EQ(graphicClass(0), nullptr);
    EXPECT_EQ(graphicClass(12), nullptr);
    // This type has an entry but no draw function, and a group has no bounds function. An entry
    // alone does not mean that each slot can be called.
    EXPECT_EQ(graphicClass(kObjCentreEllipse)->draw, nullptr);
    EXPECT_EQ(graphicClass(kObjGroup)->bounds, nullptr);
    EXPECT_NE(graphicClass(kObjGroup)->draw, nullptr);
    EXPECT_NE(graphicClass(kObjGroup)->edit, nullptr);
    EXPECT_EQ(graphicClass(kObjText)->isText, 1);
    EXPECT_EQ(graphicClass(kObjText)->hasLineAttributes, 0);
    EXPECT_EQ(graphicClass(kObjLine)->fillable, 0);
    EXPECT_EQ(graphicClass(kObjFreehand)->bounds, graphicClass(kObjPath)->bounds);
    EXPECT_EQ(graphicClass(kObjRect)->scale, graphicClass(kObjRoundRect)->scale);
    // The loop counts through the type numbers, so it relies on those from kObjRect to kObjMarker
    // being consecutive.
    for (int t = kObjRect; t <= kObjMarker; ++t)
        if (t != kObjCentreEllipse) {
            EXPECT_EQ(graphicClass(t)->move, graphicClass(kObjRect)->move) << t;
        }
}

TEST_F(Graphic, DrawingDefaults) {
    const DrawAttr &d = drawingDefaults;
    EXPECT_EQ(d.lineWidth, 6);
    EXPECT_EQ(d.lineType, 1);
    EXPECT_EQ(d.startKind, 2);
    EXPECT_EQ(d.fill.interior, 1);
    EXPECT_EQ(d.fill.rgb.red, 0xDE);
    EXPECT_EQ(d.fill.gradientAngle, 90);
    EXPECT_EQ(d.textSize, 12);
}

struct MarginCase {
    int16_t width;
    int startKind, endKind;
    int16_t margin;
};

class Margins : public drawtest::DocTest, public ::testing::WithParamInterface<MarginCase> {};

// The margin is half the line width rounded down, so 6 gives 3 and 1 gives 0. If either end has
// kind 1 it is twice the width, 12. The box at 100, 50 wide, then becomes 88 and 74, since the
// margin is added on both sides.
TEST_P(Margins, VisibleBoundsGrowByTheLineMargin) {
    const MarginCase c = GetParam();
    GraphicObject o{};
    o.type = kObjRect;
    o.lineWidth = c.width;
    setObjStartKind(&o, c.startKind);
    setObjEndKind(&o, c.endKind);
    o.bounds = VyrRect{100, 100, 50, 50};
    EXPECT_EQ(lineMargin(&o), c.margin);
    VyrRect r;
    objectVisibleBounds(&o, &r);
    EXPECT_EQ(r.x, 100 - c.margin);
    EXPECT_EQ(r.w, 50 + 2 * c.margin);
    // The same record turned into text keeps its line width and ends, but its visible bounds no
    // longer grow.
    o.type = kObjText;
    objectVisibleBounds(&o, &r);
    EXPECT_EQ(r.x, 100);
}

INSTANTIATE_TEST_SUITE_P(Ends, Margins,
                         ::testing::Values(MarginCase{6, 1, 2, 12}, MarginCase{6, 2, 1, 12}, MarginCase{6, 0, 2, 3},
                                           MarginCase{6, 2, 2, 3}, MarginCase{1, 2, 2, 0}));

struct PayloadCase {
    int type;
    int32_t coords;
    int32_t bytes;
};

class Payloads : public ::testing::TestWithParam<PayloadCase> {};

// The count is in coordinates, two per point. The first point is not in the payload and each
// further one takes 4 bytes, so 6 coordinates need 8. A path adds one flag byte per point and
// rounds up to even: 14 coordinates are 7 points, 24 + 7 = 31, stored as 32.
TEST_P(Payloads, SizeByTypeAndCount) {
    const PayloadCase c = GetParam();
    EXPECT_EQ(objectPayloadSize(c.type, c.coords), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(Types, Payloads,
                         ::testing::Values(PayloadCase{kObjPath, 6, 12}, PayloadCase{kObjPolyline, 6, 8},
                                           PayloadCase{kObjFreehand, 6, 8}, PayloadCase{kObjPath, 8, 16},
                                           PayloadCase{kObjPath, 14, 32}, PayloadCase{kObjRect, 6, 0},
                                           PayloadCase{kObjPolyline, 2, 0}));

TEST_F(Graphic, PointsRoundTripThroughRelativeStorage) {
    // The step from -32000 to 32000 is 64000, too large for a signed 16-bit field. It is held as
    // -1536, and adding that back has to wrap around to reach 32000 again.
    const VyrPoint p[4] = {{-32000, 100}, {32000, -100}, {5, 5}, {-32000, 32000}};
    ASSERT_EQ(createPolylineObject(&window, p, 8), 1);
    GraphicObject *o = obj(1);
    VyrPoint back[4];
    // The result counts the points after the first, so four points give 3.
    EXPECT_EQ(expandPoints(o, back), 3);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(back[i].x, p[i].x);
        EXPECT_EQ(back[i].y, p[i].y);
    }
    EXPECT_EQ(o->bounds.x, -32000);
    EXPECT_EQ(o->bounds.w, 32767);  // 64001 wide, held at the 16-bit limit
}

TEST_F(Graphic, FillOfAnUnfillableTypeIsCleared) {
    GraphicObject o{};
    o.type = kObjLine;
    // A fill is set first, so the 0 below shows that it was cleared and not merely never written.
    setObjFillKind(&o, 3);
    VyrFillAttr f = drawingDefaults.fill;
    recordToObjectFill(&o, &f);
    EXPECT_EQ(objFillKind(&o), 0);
    o.type = kObjRect;
    f.interior = 4;
    f.gradientAngle = 45;
    recordToObjectFill(&o, &f);
    EXPECT_EQ(objFillKind(&o), 4);
    // For interior 4 the pattern field holds the gradient angle instead of a pattern.
    EXPECT_EQ(o.fillPattern, 45);
    VyrFillAttr back{};
    objectFillToRecord(&back, &o);
    // Since that field holds the angle, the style read back is 1 and not 45.
    EXPECT_EQ(back.style, 1);
    EXPECT_EQ(back.gradientAngle, 45);
}

TEST_F(Graphic, MarkerOfAnOpenSymbolIsFilledWhite) {
    doc.attrs.markerSymbol = 4;
    doc.attrs.markerSize = 120;
    doc.attrs.fill.rgb = VyrRgb4{10, 20, 30, 0};
    doc.attrs.lineType = 3;
    // The last argument asks for the marker's own look, which replaces the document's line type 3
    // and its fill colour for this object only.
    ASSERT_EQ(createMarkerObject(&window, 0, 0, 1), 1);
    GraphicObject *m = obj(1);
    EXPECT_EQ(m->fillRgb.red, 255);
    EXPECT_EQ(m->fillRgb.blue, 255);
    EXPECT_EQ(objLineType(m), 1);
    EXPECT_EQ(objFillKind(m), 1);
    EXPECT_EQ(doc.attrs.lineType, 3);  // the document's attributes are restored
    EXPECT_EQ(doc.attrs.fill.rgb.red, 10);
    EXPECT_EQ(doc.lastCreated, nullptr);
    // The marker is centred on the given point: 120 / 2 = 60 to the left. Its width is exactly the
    // marker size, without the extra unit a rectangle's bounds have.
    EXPECT_EQ(m->bounds.x, -60);
    EXPECT_EQ(m->bounds.w, 120);
}

// Symbols made one after another, their looks changing in between and
// coming back: each gets the fields its own look gives a lone symbol.
TEST_F(Graphic, SymbolsInTurnTakeEachTheLookOfTheirOwnAttributes) {
    // The rows repeat a look, then change the attribute choice, symbol, width, outline and
    // colours, and finally return to the first look. Anything carried over from an earlier symbol
    // would show up in a later row.
    const struct {
        int16_t symbol, lineWidth, outline;
        VyrRgb4 line, fill;
        int16_t markerAttributes;
    } cases[] = {
        {3, 6, 1, {200, 0, 0, 0}, {0, 0, 200, 0}, 1},
        {3, 6, 1, {200, 0, 0, 0}, {0, 0, 200, 0}, 1},
        {3, 6, 1, {200, 0, 0, 0}, {0, 0, 200, 0}, 0},  // the document's own line type and fill
        {4, 6, 1, {200, 0, 0, 0}, {0, 0, 200, 0}, 1},  // open: filled white
        {3, 18, 1, {200, 0, 0, 0}, {0, 0, 200, 0}, 1},
        {3, 18, -1, {200, 0, 0, 0}, {0, 0, 200, 0}, 1},
        {3, 18, -1, {0, 90, 0, 0}, {0, 0, 200, 0}, 1},
        {3, 18, -1, {0, 90, 0, 0}, {7, 7, 7, 0}, 1},
        {3, 6, 1, {200, 0, 0, 0}, {0, 0, 200, 0}, 1},
    };
    // Values that differ from the marker's own line type and fill, so the row with
    // markerAttributes 0 expects a different record from the rows with 1.
    doc.attrs.lineType = 3;
    doc.attrs.fill.interior = 3;
    doc.attrs.fill.style = 5;
    int32_t made = 0;
    for (const auto &c : cases) {
        doc.attrs.markerSymbol = c.symbol;
        doc.attrs.lineWidth = c.lineWidth;
        doc.attrs.outlineMode = c.outline;
        doc.attrs.lineColour = c.line;
        doc.attrs.fill.rgb = c.fill;
        ASSERT_EQ(createMarkerObject(&window, 10, 10, c.markerAttributes), 1);
        // The expected look is built on a zeroed record that has no earlier symbol behind it.
        GraphicObject want{};
        want.type = kObjMarker;
        if (c.markerAttributes) applyMarkerAttributes(&doc, &want);
        else applyCurrentAttributes(&doc, &want);
        const GraphicObject *m = obj(++made);
        // Compares raw bytes from lineColourIndex to the end of the record, so the fields before
        // it are left out. Padding inside that range is compared too and must be zero in both
        // records.
        EXPECT_EQ(std::memcmp(&m->lineColourIndex, &want.lineColourIndex,
                              sizeof(GraphicObject) - offsetof(GraphicObject, lineColourIndex)),
                  0)
            << "symbol " << made;
        // Checked against the table as well, because a mistake shared by both ways of applying
        // attributes would pass the byte comparison.
        EXPECT_EQ(m->lineWidth, c.lineWidth) << made;
        EXPECT_EQ(m->fillRgb.red, c.symbol == 4 ? 255 : c.fill.red) << made;
    }
}

TEST_F(Graphic, OutlineModeFromTheDocument) {
    // The document's -1 is stored as 2 in the object, while 0 and 1 stay as they are.
    const struct {
        int16_t docMode;
        int16_t objectMode;
    } cases[] = {{-1, 2}, {0, 0}, {1, 1}};
    for (auto c : cases) {
        doc.attrs.outlineMode = c.docMode;
        VyrBox b{0, 0, 10, 10};
        ASSERT_EQ(createRectObject(&window, &b), 1);
        EXPECT_EQ(objOutlineMode(doc.lastCreated), c.objectMode);
    }
}

// Creation (the calls every tool, the chart and the importers use).

TEST_F(Graphic, RectangleFromCornersInAnyOrder) {
    // The corners are sorted first: the anchor is the smaller x and y, 20 and 50, and the values
    // are the extents 80 and 30. Bounds include both edges, so they are one larger, 81 by 31.
    VyrBox b{100, 50, 20, 80};
    ASSERT_EQ(createRectObject(&window, &b), 1);
    GraphicObject *o = obj(1);
    EXPECT_EQ(o->type, kObjRect);
    EXPECT_EQ(o->anchorX, 20);
    EXPECT_EQ(o->anchorY, 50);
    EXPECT_EQ(o->value1, 80);
    EXPECT_EQ(o->value2, 30);
    EXPECT_EQ(o->bounds.x, 20);
    EXPECT_EQ(o->bounds.y, 50);
    EXPECT_EQ(o->bounds.w, 81);
    EXPECT_EQ(o->bounds.h, 31);
    EXPECT_EQ(o->flags, 0);
    EXPECT_EQ(doc.lastCreated, o);
    EXPECT_EQ(o->lineWidth, 6);
}

TEST_F(Graphic, BoxTooWideForItsFieldIsRefused) {
    // The width of 60000 exceeds the 16-bit field. The box is refused, not held at the limit as a
    // polyline's bounds are, and outOfMemory stays 0 so that later creations still work.
    VyrBox b{-30000, 0, 30000, 10};
    EXPECT_EQ(createRectObject(&window, &b), 0);
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(doc.outOfMemory, 0);
}

TEST_F(Graphic, ArcRadiiAreStoredPositiveAndEqualAnglesBecomeAnEllipse) {
    // Equal start and end angles mean a full turn, stored as 0 to 3600. The radius -30 is stored
    // as 30, so the bounds start at -30, and the height is 2 * 40 + 1 = 81.
    ASSERT_EQ(createArcObject(&window, 0, 0, -30, 40, 450, 450), 1);
    GraphicObject *o = obj(1);
    EXPECT_EQ(o->value1, 30);
    EXPECT_EQ(o->value2, 40);
    EXPECT_EQ(o->value3, 0);
    EXPECT_EQ(o->value4, 3600);
    EXPECT_EQ(o->bounds.x, -30);
    EXPECT_EQ(o->bounds.h, 81);
}

TEST_F(Graphic, LineToStartsFromTheRememberedPoint) {
    // A move only remembers the point and creates nothing. Each line then starts at the remembered
    // point and leaves its own end there, so the second line begins at 50, 10.
    ASSERT_EQ(createLineObjectTo(&window, 10, 20, kLineOpMoveTo), 1);
    EXPECT_EQ(count(), 0);
    ASSERT_EQ(createLineObjectTo(&window, 50, 10, kLineOpLineTo), 1);
    ASSERT_EQ(createLineObjectTo(&window, 60, 60, kLineOpLineTo), 1);
    // An unknown operation reports success but adds no object, as the count of 2 shows.
    EXPECT_EQ(createLineObjectTo(&window, 0, 0, 7), 1);
    ASSERT_EQ(count(), 2);
    EXPECT_EQ(obj(1)->anchorX, 10);
    EXPECT_EQ(obj(1)->value1, 40);
    EXPECT_EQ(obj(1)->value2, -10);
    EXPECT_EQ(obj(2)->anchorX, 50);
    EXPECT_EQ(obj(2)->bounds.h, 51);
}

TEST_F(Graphic, CurveKeepsPointsAndFlagsAndClearsTheFirstMoveFlag) {
    const VyrPoint p[4] = {{0, 0}, {10, -10}, {20, 10}, {30, 0}};
    uint8_t flags[4] = {kVyrPathBezier | kVyrPathMove, 0, 0, 0};
    ASSERT_EQ(createCurveObject(&window, p, flags, 8), 1);
    GraphicObject *o = obj(1);
    // The move flag is cleared in the caller's own array, not just in the stored copy, so the
    // array passed in must be writable.
    EXPECT_EQ(flags[0], kVyrPathBezier);
    EXPECT_EQ(o->value1, 8);
    EXPECT_EQ(o->value2, 4);
    // Three relative points take 12 bytes and four flags take 4, which is already even.
    EXPECT_EQ(objListDataSize(o), kObjHeaderSize + 16);
    EXPECT_EQ(pathFlags(o)[0], kVyrPathBezier);
    EXPECT_EQ(o->bounds.y, -10);
    EXPECT_EQ(o->bounds.h, 21);
}

TEST_F(Graphic, PointCountsOutsideTheFieldAreRefused) {
    std::vector<VyrPoint> p(20000);
    // 40000 coordinates do not fit the signed 16-bit count. An odd count is refused because points
    // come in pairs of coordinates, and zero because there is no first point.
    EXPECT_EQ(createPolylineObject(&window, p.data(), 40000), 0);
    EXPECT_EQ(createPolylineObject(&window, p.data(), 7), 0);
    EXPECT_EQ(createPolylineObject(&window, p.data(), 0), 0);
    EXPECT_EQ(count(), 0);
}

TEST_F(Graphic, TextPayloadIsEvenAndTerminated) {
    GraphicObject *four = createTextObject(&window, 0, 0, "abcd");
    GraphicObject *five = createTextObject(&window, 0, 0, "abcde");
    ASSERT_TRUE(four && five);
    // Four characters and the null byte make 5, rounded up to 6; five characters and the null byte
    // make exactly 6.
    EXPECT_EQ(objListDataSize(four), kObjHeaderSize + 6);
    EXPECT_EQ(objListDataSize(five), kObjHeaderSize + 6);
    EXPECT_STREQ(objectText(five), "abcde");
    EXPECT_EQ(objMixMode(five), kVyrMixTransparent);
    EXPECT_EQ(doc.lastCreated, five);
    std::string longText(400, 'x');
    GraphicObject *cut = createTextObject(&window, 0, 0, longText.c_str());
    ASSERT_NE(cut, nullptr);
    // Longer text is cut to 255 characters and the object is still created.
    EXPECT_EQ(std::strlen(objectText(cut)), 255u);
}

TEST_F(Graphic, NewObjectsJoinTheCurrentGroup) {
    doc.currentGroupId = -3;
    VyrBox b{0, 0, 5, 5};
    ASSERT_EQ(createRectObject(&window, &b), 1);
    ASSERT_EQ(createMarkerObject(&window, 1, 1, 0), 1);
    ASSERT_NE(createTextObject(&window, 1, 1, "t"), nullptr);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(obj(i)->groupId, -3);
}

TEST_F(Graphic, GroupNeedsANegativeMemberId) {
    // Zero and positive member ids are refused before anything is added to the list.
    EXPECT_EQ(createGroupObject(&window, 0, 0, 0), 0);
    EXPECT_EQ(createGroupObject(&window, 0, 0, 5), 0);
    EXPECT_EQ(count(), 0);
    doc.currentGroupId = -1;
    // Groups can nest: the new group joins current group -1, while its own members are to carry
    // -2. Only the low byte of the sub id is kept, so 300 becomes 44.
    ASSERT_EQ(createGroupObject(&window, 20000, 300, -2), 1);
    GraphicObject *g = obj(1);
    EXPECT_EQ(g->type, kObjGroup);
    EXPECT_EQ(g->groupId, -1);
    EXPECT_EQ(groupElementId(g), 20000);
    EXPECT_EQ(groupSubId(g), 300 & 0xFF);
    EXPECT_EQ(groupOwnHandle(g), 1);
    EXPECT_EQ(groupMemberId(g), -2);
    EXPECT_EQ(g->bounds.w, 0);
    EXPECT_EQ(doc.lastCreated, nullptr);
}

TEST_F(Graphic, AfterOneFailedCreationTheBatchFailsWithoutAllocating) {
    VyrBox b{0, 0, 5, 5};
    vyrMemFailNext();
    EXPECT_EQ(createRectObject(&window, &b), 0);
    EXPECT_EQ(doc.outOfMemory, 1);
    EXPECT_EQ(count(), 0);
    // Memory is available again by now, since only one allocation was made to fail. It is the
    // outOfMemory flag that refuses this call and the next two, until it is cleared.
    EXPECT_EQ(createRectObject(&window, &b), 0);
    EXPECT_EQ(createTextObject(&window, 0, 0, "x"), nullptr);
    EXPECT_EQ(createGroupObject(&window, 0, 0, -1), 0);
    EXPECT_EQ(count(), 0);
    doc.outOfMemory = 0;
    EXPECT_EQ(createRectObject(&window, &b), 1);
}

TEST_F(Graphic, ResizeObjectRecordReplacesThePayload) {
    const VyrPoint p[2] = {{0, 0}, {10, 10}};
    ASSERT_EQ(createPolylineObject(&window, p, 4), 1);
    GraphicObject *o = obj(1);
    const int16_t pts[4] = {20, 0, 30, 5};
    // The pointer is passed by address because the record may move when its payload grows from 4
    // to 8 bytes. The next check requires the list and the caller's pointer to agree afterwards.
    ASSERT_EQ(resizeObjectRecord(&doc, &o, pts, sizeof pts), 1);
    EXPECT_EQ(obj(1), o);
    EXPECT_EQ(std::memcmp(objectPayload(o), pts, sizeof pts), 0);
}

using GraphicAlerts = drawtest::LibTest;

TEST_F(GraphicAlerts, GroupWithoutAHandleIsRemovedAgain) {
    initGraphicClasses();
    DrawingDoc doc{};
    VyrWindow window{};
    window.clientRecord = &doc;
    doc.objects = objListCreate();
    auto *filler = objListAppend(doc.objects, 4);
    // Giving every handle to the same filler object uses them all up while the list still holds a
    // single object.
    for (int i = 0; i < kObjListMaxHandle; ++i) ASSERT_GT(objListAddHandle(doc.objects, filler), 0);
    EXPECT_EQ(createGroupObject(&window, 0, 0, -1), 0);
    EXPECT_EQ(boxes.count(), 1u);
    // The group record had to be taken out again when no handle was left for it, so only the
    // filler remains.
    EXPECT_EQ(objListCount(doc.objects, 1), 1);
    objListDestroy(doc.objects);
}

TEST_F(GraphicAlerts, ConfirmChartEditAsksOnlyForChartGroups) {
    initGraphicClasses();
    DrawingDoc doc{};
    doc.objects = objListCreate();
    auto *g = static_cast<GraphicObject *>(objListAppend(doc.objects, kObjHeaderSize));
    g->type = kObjGroup;
    g->flags = kObjSelected;
    EXPECT_EQ(confirmChartEdit(&doc), 1);
    EXPECT_EQ(boxes.count(), 0u);
    // A nonzero value1 is what marks a group as a chart here; with 0 the same selected group
    // passed without a question.
    g->value1 = 5;
    EXPECT_EQ(confirmChartEdit(&doc), 0);  // the default button refuses
    EXPECT_EQ(boxes.count(), 1u);
    objListDestroy(doc.objects);
}

}  // namespace
