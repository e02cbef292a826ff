// Rotating, mirroring, distorting and converting drawing objects: quarter
// turns and double mirrors give the objects back exactly, other turns go
// through paths that keep the outline, and the commands change the selection only.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/drawing/objcreate.h"
#include "app/drawing/objgeom.h"
#include "app/drawing/transform.h"
#include "layer/graphics/vyrcurve.h"
#include "tests/app/drawing/drawing_support.h"

namespace {

// Calls the rotate, mirror, distort and convert functions of an object's class directly, with no
// selection or command in between. A test creates an object, transforms it by its index in the
// list, counted from 1, and compares either all its bytes or the points it has become. Angles are
// in tenths of a degree. A transform can turn an object into another kind with other data, so the
// helpers look the object up again by index after each step instead of holding a pointer.
class Transform : public drawtest::DocTest {
protected:
    // One object of each kind a slot changes; returns its index.
    int32_t make(uint8_t kind) {
        // The box spans 600 across and 301 down, so the exact comparisons get both an even and an
        // odd side.
        const VyrBox box{-130, 40, 470, 341};
        switch (kind) {
        case kObjRect: EXPECT_EQ(createRectObject(&window, &box), 1); break;
        case kObjRoundRect: EXPECT_EQ(createRoundRectObject(&window, &box), 1); break;
        case kObjArc: EXPECT_EQ(createArcObject(&window, 15, -20, 300, 170, 250, 1300), 1); break;
        case kObjLine:
            // The move only sets the start. The object comes into being with the line-to, which is
            // why its result is the one checked.
            createLineObjectTo(&window, 10, 20, kLineOpMoveTo);
            EXPECT_EQ(createLineObjectTo(&window, -310, 455, kLineOpLineTo), 1);
            break;
        case kObjPolyline: {
            const VyrPoint p[4] = {{5, 5}, {-205, 120}, {330, -17}, {31, 400}};
            // The last argument counts coordinates, not points: 8 for four points.
            EXPECT_EQ(createPolylineObject(&window, p, 8), 1);
            break;
        }
        case kObjPath: {
            VyrPoint p[4] = {{0, 0}, {100, -50}, {230, 80}, {301, 7}};
            uint8_t f[4] = {0, 1, 1, 0};
            EXPECT_EQ(createCurveObject(&window, p, f, 8), 1);
            break;
        }
        case kObjText: EXPECT_NE(createTextObject(&window, 77, -31, "Tilt"), nullptr); break;
        case kObjMarker: EXPECT_EQ(createMarkerObject(&window, -44, 91, 0), 1); break;
        default: ADD_FAILURE() << "no such kind";
        }
        return count();
    }
    // Covers the data behind the fixed fields too, such as a text's characters or a path's points,
    // so a comparison finds any difference in the object.
    std::string bytesOf(int32_t i) {
        const auto *o = reinterpret_cast<const char *>(obj(i));
        return std::string(o, static_cast<size_t>(objListDataSize(o)));
    }
    int16_t rotate(int32_t i, int16_t cx, int16_t cy, int16_t angle) {
        ObjRotation r;
        vyrRotInit(cx, cy, angle, &r);
        const int16_t done = classOf(obj(i))->rotate(&doc, obj(i), &r);
        // The bounds have to follow the new shape before bytes are compared. The object is fetched
        // anew, as the turn may have changed its kind.
        updateObjectBounds(&doc, obj(i));
        return done;
    }
    // Valid for polylines and paths only: there value1 counts coordinates, two to a point, while a
    // rectangle keeps its width in it. The vector gets its full size first because expandPoints
    // writes straight into it.
    std::vector<VyrPoint> points(int32_t i) {
        std::vector<VyrPoint> p(static_cast<size_t>(obj(i)->value1 / 2));
        expandPoints(obj(i), p.data());
        return p;
    }
};

const uint8_t kKinds[] = {kObjRect, kObjRoundRect, kObjArc, kObjLine, kObjPolyline, kObjPath, kObjText, kObjMarker};

TEST_F(Transform, FourQuarterTurnsGiveEveryKindBackExactly) {
    for (uint8_t kind : kKinds) {
        SCOPED_TRACE(int(kind));
        const int32_t i = make(kind);
        const std::string before = bytesOf(i);
        // A quarter turn only swaps and negates distances from the centre, so nothing is rounded:
        // (47, -11) about (37, -11) goes to (37, -21). Four of them make 3600.
        for (int16_t step : {900, 900, 900, 900}) ASSERT_EQ(rotate(i, 37, -11, step), 1);
        EXPECT_EQ(bytesOf(i), before);
        // Turning the other way as well, with angles past one turn.
        for (int16_t step : {-900, 2700, -2700, 4500 - 3600}) ASSERT_EQ(rotate(i, -5, 8, step), 1);
        EXPECT_EQ(bytesOf(i), before);
    }
}

TEST_F(Transform, MirroringTwiceGivesEveryKindBackExactly) {
    for (uint8_t kind : kKinds)
        for (int16_t direction : {0, 1}) {
            SCOPED_TRACE(std::to_string(kind) + " direction " + std::to_string(direction));
            const int32_t i = make(kind);
            const std::string before = bytesOf(i);
            for (int k = 0; k < 2; ++k) {
                classOf(obj(i))->mirror(obj(i), 41, -13, direction);
                updateObjectBounds(&doc, obj(i));
                if (k == 0) {
                    // The first mirroring has to change something, or a function that does nothing
                    // would pass the test.
                    EXPECT_NE(bytesOf(i), before);
                }
            }
            EXPECT_EQ(bytesOf(i), before);
        }
}

TEST_F(Transform, AQuarterTurnOfARectangleAboutItsCentreSwapsItsSides) {
    const VyrBox box{0, 0, 600, 300};  // 601 by 301 points: centre (300, 150)
    ASSERT_EQ(createRectObject(&window, &box), 1);
    // The corner (600, 0) lies 300 right of the centre and 150 above it. It goes 150 left and 300
    // up, to (150, -150), and becomes the new anchor.
    ASSERT_EQ(rotate(1, 300, 150, 900), 1);
    EXPECT_EQ(obj(1)->type, kObjRect);
    EXPECT_EQ(obj(1)->value1, 300);
    EXPECT_EQ(obj(1)->value2, 600);
    EXPECT_EQ(obj(1)->anchorX, 150);
    EXPECT_EQ(obj(1)->anchorY, -150);
}

TEST_F(Transform, AHalfTurnOfAnArcKeepsItsRadiiAndTurnsItsAngles) {
    ASSERT_EQ(createArcObject(&window, 100, 50, 300, 170, 2500, 3300), 1);
    // Both angles grow by 1800 and are brought below 3600: 2500 gives 4300, then 700, and 3300
    // gives 5100, then 1500.
    ASSERT_EQ(rotate(1, 0, 0, 1800), 1);
    EXPECT_EQ(obj(1)->type, kObjArc);
    EXPECT_EQ(obj(1)->anchorX, -100);
    EXPECT_EQ(obj(1)->anchorY, -50);
    EXPECT_EQ(obj(1)->value1, 300);
    EXPECT_EQ(obj(1)->value2, 170);
    EXPECT_EQ(obj(1)->value3, 700);
    EXPECT_EQ(obj(1)->value4, 1500);
}

// 30 degrees about the origin: (x, y) -> trunc(x cos + y sin), trunc(-x sin + y cos),
// cos = 0.866025, sin = 0.5 (y grows downwards, angles turn counter-clockwise).
TEST_F(Transform, ThirtyDegreesTurnsShapesIntoPathsWithTheHandComputedCorners) {
    struct Case {
        uint8_t kind;
        uint8_t type;  // after the turn
        // Only some points are listed, each with its index, as a path also holds control points.
        std::vector<std::pair<size_t, VyrPoint>> corners;  // point index, where it lands
    };
    const Case cases[] = {
        // 600 by 300 from the origin: the corners (600, 0), (600, 300), (0, 300).
        {kObjRect, kObjPolyline, {{0, {0, 0}}, {1, {519, -300}}, {2, {669, -40}}, {3, {150, 259}}, {4, {0, 0}}}},
        // Radius 150 (half of 301): (150, 0), (450, 0) and the right side's (600, 150).
        {kObjRoundRect, kObjPath, {{0, {129, -75}}, {1, {389, -225}}, {4, {594, -170}}, {16, {129, -75}}}},
        // A quadrant of radius 200: (200, 0) to (0, -200).
        {kObjArc, kObjPath, {{0, {173, -100}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.kind));
        // Empties the list so that each case's object is number 1 again.
        objListClear(doc.objects);
        const VyrBox box{0, 0, 600, 300};
        if (c.kind == kObjArc) ASSERT_EQ(createArcObject(&window, 0, 0, 200, 200, 0, 900), 1);
        else if (c.kind == kObjRect) ASSERT_EQ(createRectObject(&window, &box), 1);
        else ASSERT_EQ(createRoundRectObject(&window, &box), 1);
        // For the corner (600, 300), x is 519.6 + 150 = 669.6 and y is -300 + 259.8 = -40.2.
        // Cutting off the fractions gives (669, -40).
        ASSERT_EQ(rotate(1, 0, 0, 300), 1);
        EXPECT_EQ(obj(1)->type, c.type);
        const auto p = points(1);
        for (const auto &[k, at] : c.corners) {
            // Stops before an index beyond the converted points is read.
            ASSERT_LT(k, p.size());
            EXPECT_EQ(p[k].x, at.x) << "point " << k;
            EXPECT_EQ(p[k].y, at.y) << "point " << k;
        }
        if (c.kind == kObjArc) {
            // The end (0, -200); a pie then runs through the centre back to the start.
            ASSERT_GE(p.size(), 4u);
            // The quadrant is one Bezier curve of start, two control points and end, so its end is
            // point 3: -200 * 0.5 = -100 and -200 * 0.866 = -173.2.
            EXPECT_EQ(p[3].x, -100);
            EXPECT_EQ(p[3].y, -173);
        }
    }
}

// The converted outline, flattened finely, stays on the shape it came from.
TEST_F(Transform, ConversionToAPathKeepsTheOutlinePointByPoint) {
    // Page units: the flattening's chords. The rounded corners are the
    // layer's own, whose control points a third of the radius from the
    // corner bulge up to 6.1 % of the radius past the true circle.
    constexpr double kTolerance = 3.0;
    // 240 is the corner radius of the 1200 by 600 box used below, which makes the allowance 14.64
    // units.
    constexpr double kCornerBulge = 0.061 * 240;
    // The layer's Bezier arcs, drawn and converted alike, keep within 1.5 % of the radius.
    constexpr double kArcTolerance = 0.015 * 400;
    struct Case {
        uint8_t kind;
        int16_t fill;
    };
    for (const Case c : {Case{kObjRect, 0}, Case{kObjRoundRect, 0}, Case{kObjArc, 0}, Case{kObjArc, 1},
                         Case{kObjLine, 0}}) {
        // Adding the fill to the number tells the open arc and the pie apart in a failure message.
        SCOPED_TRACE(int(c.kind) * 10 + c.fill);
        objListClear(doc.objects);
        // Set before the object is created, which takes its fill from the document. For an arc it
        // decides between an open curve and a pie.
        doc.attrs.fill.interior = c.fill;
        const VyrBox box{-300, -100, 900, 500};
        if (c.kind == kObjArc) ASSERT_EQ(createArcObject(&window, 50, 60, 400, 250, 300, 2900), 1);
        else if (c.kind == kObjLine) {
            createLineObjectTo(&window, 10, 20, kLineOpMoveTo);
            ASSERT_EQ(createLineObjectTo(&window, -310, 455, kLineOpLineTo), 1);
        } else if (c.kind == kObjRect) ASSERT_EQ(createRectObject(&window, &box), 1);
        else ASSERT_EQ(createRoundRectObject(&window, &box), 1);
        // A copy, not a pointer, because the conversion replaces the object. The pointer o is
        // passed by address and is read again afterwards.
        const GraphicObject was = *obj(1);
        GraphicObject *o = obj(1);
        ASSERT_EQ(callConvertToPath(&doc, &o), 1);
        EXPECT_EQ(o->styleA, was.styleA);
        EXPECT_EQ(o->groupId, was.groupId);
        // Rectangles and lines have only straight sides and need no curve flags, so they become
        // polylines.
        EXPECT_EQ(o->type, c.kind == kObjRect || c.kind == kObjLine ? kObjPolyline : kObjPath);
        const auto p = points(1);
        std::vector<VyrPoint> flat = p;
        if (o->type == kObjPath) {
            std::vector<uint8_t> f(pathFlags(o), pathFlags(o) + p.size()), outFlags(2000);
            flat.assign(2000, VyrPoint{});
            // Goes in as the room in the output arrays and comes back as the number of points
            // written, to which flat is then cut.
            int16_t n = 2000;
            vyrCurvePoints(static_cast<int16_t>(p.size()), p.data(), f.data(), &n, flat.data(), outFlags.data(), 100,
                           0);
            flat.resize(static_cast<size_t>(n));
            // Makes sure the loop below tests a finely divided curve and not a handful of points.
            ASSERT_GT(n, 40);
        }
        for (const VyrPoint q : flat) {
            double off = 0;
            if (c.kind == kObjArc) {
                const double dx = q.x - 50.0, dy = q.y - 60.0;
                if (std::abs(dx) <= kTolerance && std::abs(dy) <= kTolerance) continue;  // the pie's centre
                const double onEllipse = std::hypot(dx / 400.0, dy / 250.0);
                // onEllipse is 1 on the curve, and the difference is scaled by the smaller radius.
                // At (462, 60) it is 412 / 400 = 1.03, so off is 7.5 and exceeds the 6 allowed.
                off = std::abs(onEllipse - 1.0) * 250.0;
                if (c.fill) {
                    // The pie's sides: on the way from the centre to an end.
                    const double t = std::atan2(-dy, dx) * 1800 / M_PI;
                    // atan2 gives -1800 to 1800, while the arc's angles run from 0 to 3600: -700
                    // becomes 2900, the end of this arc. Negating dy makes the angle
                    // counter-clockwise although y grows downwards.
                    const double a = t < 0 ? t + 3600 : t;
                    if (off > kTolerance && (std::abs(a - 300) < 1 || std::abs(a - 2900) < 1)) off = 0;
                }
            } else if (c.kind == kObjLine) {
                off = 0;
                EXPECT_TRUE((q.x == 10 && q.y == 20) || (q.x == -310 && q.y == 455));
            } else {
                // Distance to the box's edge, the corners rounded with radius r.
                const double r = c.kind == kObjRoundRect ? 240 : 0;
                // The box drawn in by r holds the centres of the corner arcs. Outside it in both
                // directions a point belongs to a corner, in one direction to a side. Point (300,
                // -100) has dy = 140 + 100 = 240 and dx = 0, so it lies exactly on the top side.
                const double x1 = -300 + r, x2 = 900 - r, y1 = -100 + r, y2 = 500 - r;
                const double dx = std::max({x1 - q.x, 0.0, q.x - x2}), dy = std::max({y1 - q.y, 0.0, q.y - y2});
                if (dx > 0 && dy > 0) off = std::max(0.0, std::abs(std::hypot(dx, dy) - r) - kCornerBulge);
                else if (dx > 0 || dy > 0) off = std::abs(std::max(dx, dy) - r);
                else off = std::min({q.x + 300.0, 900.0 - q.x, q.y + 100.0, 500.0 - q.y});
            }
            EXPECT_LE(off, c.kind == kObjArc ? kArcTolerance : kTolerance) << q.x << ", " << q.y;
        }
        // An arc without fill must stay open, so its ends may not meet.
        if (c.kind == kObjArc && !c.fill) {
            EXPECT_FALSE(p.front().x == p.back().x && p.front().y == p.back().y);
        }
    }
}

TEST_F(Transform, ARoundedRectangleSmallerThanTheRadiusGetsHalfItsSide) {
    // Half the shorter side, 200 / 2 = 100, but at most 240: for 1000 by 800 the half would be
    // 400.
    EXPECT_EQ(roundBoxRadius(300, 200), 100);
    EXPECT_EQ(roundBoxRadius(1000, 800), 240);
    const VyrBox box{0, 0, 300, 200};
    ASSERT_EQ(createRoundRectObject(&window, &box), 1);
    GraphicObject *o = obj(1);
    ASSERT_EQ(callConvertToPath(&doc, &o), 1);
    const auto p = points(1);
    ASSERT_EQ(p.size(), size_t{kVyrRoundBoxPoints});
    // The path starts on the top side, one radius right of the corner.
    EXPECT_EQ(p[0].x, 100);
    EXPECT_EQ(p[0].y, 0);
    EXPECT_EQ(o->value2, kVyrRoundBoxPoints);
}

TEST_F(Transform, MirroredArcsAndTextsAsTheAxisSays) {
    struct Case {
        int16_t start, end, direction, start2, end2;
    };
    // Direction 1 turns an angle a into 1800 - a, direction 0 into 3600 - a. Start and end change
    // places so that the arc still runs counter-clockwise. From 300 to 2000 the new start is 1800
    // - 2000 = -200, brought to 3400, and the new end is 1500.
    for (const Case c : {Case{0, 900, 1, 900, 1800}, Case{0, 900, 0, 2700, 3600}, Case{300, 2000, 1, 3400, 1500},
                         Case{2700, 3500, 0, 100, 900}}) {
        GraphicObject o{};
        o.type = kObjArc;
        o.anchorX = 10;
        o.anchorY = 20;
        o.value3 = c.start;
        o.value4 = c.end;
        graphicClass(kObjArc)->mirror(&o, 0, 0, c.direction);
        EXPECT_EQ(o.value3, c.start2) << c.start << " " << c.direction;
        EXPECT_EQ(o.value4, c.end2) << c.start << " " << c.direction;
        EXPECT_EQ(o.anchorX, c.direction ? -10 : 10);
        EXPECT_EQ(o.anchorY, c.direction ? 20 : -20);
    }
    GraphicObject *t = createTextObject(&window, 77, -31, "Tilt");
    ASSERT_NE(t, nullptr);
    // A text keeps its angle in lineWidth, which is where textAngle() finds it.
    t->lineWidth = 450;
    graphicClass(kObjText)->mirror(t, 0, 100, 0);
    // The axis is y = 100, so -31 goes to 200 + 31. Angle and letters stay as they are: only the
    // place is mirrored.
    EXPECT_EQ(t->anchorY, 231);
    EXPECT_EQ(t->anchorX, 77);
    EXPECT_EQ(textAngle(t), 450);
    EXPECT_STREQ(objectText(t), "Tilt");
    // The arcs above were never put in the list, so the text is object 1. 450 + 3300 = 3750 passes
    // a full turn and leaves 150.
    ASSERT_EQ(rotate(1, 77, 231, 3300), 1);
    EXPECT_EQ(textAngle(t), 150);
}

TEST_F(Transform, ShearMovesPointsByTheirDistanceFromTheReference) {
    const int32_t i = make(kObjPolyline);  // (5, 5), (-205, 120), (330, -17), (31, 400)
    ObjDistortion d{};
    d.referenceX = 5;
    d.referenceY = 5;
    d.width = 100;
    d.height = 200;
    d.shearX = 40;
    d.shearY = -10;
    // Distances count without sign, so points on both sides of the reference move the same way.
    // For (330, -17), x grows by 40 * 22 / 200 = 4.4, rounded to 4, and y by -10 * 325 / 100 =
    // -32.5, rounded to -33.
    ASSERT_EQ(classOf(obj(i))->distort(&doc, obj(i), &d), 1);
    const auto p = points(i);
    // x + round(40 * |y - 5| / 200), y + round(-10 * |x - 5| / 100)
    const VyrPoint want[4] = {{5, 5}, {-205 + 23, 120 - 21}, {330 + 4, -17 - 33}, {31 + 79, 400 - 3}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(p[k].x, want[k].x) << k;
        EXPECT_EQ(p[k].y, want[k].y) << k;
    }
    // Without a width or a height nothing moves, and shapes stay shapes.
    const int32_t r = make(kObjRect);
    const std::string rect = bytesOf(r), line = bytesOf(i);
    // One zero is enough, though the height is still 200. The calls report success and leave every
    // byte alone.
    d.width = 0;
    EXPECT_EQ(classOf(obj(r))->distort(&doc, obj(r), &d), 1);
    EXPECT_EQ(classOf(obj(i))->distort(&doc, obj(i), &d), 1);
    EXPECT_EQ(bytesOf(r), rect);
    EXPECT_EQ(bytesOf(i), line);
    // A distorted rectangle is a path of its corners.
    d.width = 100;
    ASSERT_EQ(classOf(obj(r))->distort(&doc, obj(r), &d), 1);
    EXPECT_EQ(obj(r)->type, kObjPolyline);
    // Ten coordinates are five points: the four corners and the first again to close the outline.
    EXPECT_EQ(obj(r)->value1, 10);
}

}  // namespace
