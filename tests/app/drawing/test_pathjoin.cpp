// Join, Combine and Split: paths joined at their nearest ends, combined into
// sub-paths and split back into the paths they were made of, curves and
// sub-path marks kept on the segments they belong to.
#include <string>
#include <vector>

#include "app/drawing/objcreate.h"
#include "app/drawing/pathjoin.h"
#include "app/drawing/selection.h"
#include "layer/core/vyrmem.h"
#include "resources/zelk_ids.h"
#include "tests/app/drawing/mouse_fixture.h"

using namespace drawwintest;

namespace {

class PathJoin : public MouseDriven {
protected:
    GraphicObject *polyline(std::vector<VyrPoint> p) {
        EXPECT_EQ(createPolylineObject(window_, p.data(), static_cast<int32_t>(2 * p.size())), 1);
        return doc_->lastCreated;
    }
    GraphicObject *curve(std::vector<VyrPoint> p, std::vector<uint8_t> f) {
        EXPECT_EQ(createCurveObject(window_, p.data(), f.data(), static_cast<int32_t>(2 * p.size())), 1);
        return doc_->lastCreated;
    }
    PathPoints of(const GraphicObject *o) {
        PathPoints p;
        EXPECT_TRUE(readPathPoints(o, &p));
        return p;
    }
    void selectAllLive() {
        for (GraphicObject *o : live()) selectObject(doc_, o, 1);
    }
};

std::string str(const PathPoints &p) {
    std::string s;
    for (size_t k = 0; k < p.points.size(); ++k)
        s += "(" + std::to_string(p.points[k].x) + "," + std::to_string(p.points[k].y) + ":" +
             std::to_string(p.flags[k]) + ")";
    return s;
}

TEST_F(PathJoin, ReversingACurveTwiceGivesItBackAndMovesItsMarks) {
    PathPoints p;
    p.points = {{0, 0}, {10, 0}, {20, 10}, {30, 30}, {40, 30}, {50, 50}, {60, 50}, {70, 60}};
    p.flags = {1, 0, 0, 0, 0, 2, 0, 0};
    const PathPoints before = p;
    reversePathPoints(&p);
    // The curve of points 0..3 is now points 4..7, begun at 4; the sub-path
    // that began at 5 ends where the reversed one begins, at 3.
    EXPECT_EQ(str(p), "(70,60:0)(60,50:0)(50,50:0)(40,30:2)(30,30:1)(20,10:0)(10,0:0)(0,0:0)");
    reversePathPoints(&p);
    EXPECT_EQ(str(p), str(before));
}

TEST_F(PathJoin, JoinConnectsTheNearestEndsWhateverTheirOrder) {
    struct Case {
        std::vector<VyrPoint> a, b;
        const char *joined;
    };
    const Case cases[] = {
        // End of a to start of b.
        {{{0, 0}, {100, 0}}, {{110, 0}, {200, 50}}, "(0,0:0)(100,0:0)(110,0:0)(200,50:0)"},
        // End of b to start of a: b comes first and keeps its record.
        {{{110, 0}, {200, 50}}, {{0, 0}, {100, 0}}, "(0,0:0)(100,0:0)(110,0:0)(200,50:0)"},
        // Both starts: a is reversed.
        {{{100, 0}, {0, 0}}, {{110, 0}, {200, 50}}, "(0,0:0)(100,0:0)(110,0:0)(200,50:0)"},
        // Both ends: b is reversed.
        {{{0, 0}, {100, 0}}, {{200, 50}, {110, 0}}, "(0,0:0)(100,0:0)(110,0:0)(200,50:0)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.joined);
        clearDrawing(doc_, 0);
        polyline(c.a);
        polyline(c.b);
        selectAllLive();
        doc_->modified = 0;
        command(cmdJoin);
        const auto all = live();
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all[0]->type, kObjPolyline);
        EXPECT_EQ(str(of(all[0])), c.joined);
        EXPECT_EQ(doc_->selectionCount, 1);
        EXPECT_EQ(doc_->modified, 1);
    }
}

TEST_F(PathJoin, JoinAndCombineTakeMoreThanTwoThousandPointsAndRefuseWhatNoObjectHolds) {
    std::vector<VyrPoint> a, b;
    for (int16_t k = 0; k < 3000; ++k) a.push_back({k, static_cast<int16_t>(k % 5)});
    for (int16_t k = 0; k < 3000; ++k) b.push_back({static_cast<int16_t>(3100 + k), static_cast<int16_t>(k % 3)});
    polyline(a);
    polyline(b);
    selectAllLive();
    command(cmdJoin);
    ASSERT_EQ(live().size(), 1u);
    EXPECT_EQ(live()[0]->value1, 12000);
    // Three of 6000 points make more than one object holds: the third stays.
    clearDrawing(doc_, 0);
    std::vector<VyrPoint> big;
    for (int16_t k = 0; k < 6000; ++k) big.push_back({static_cast<int16_t>(k % 4000), static_cast<int16_t>(k / 4000)});
    for (int k = 0; k < 3; ++k) polyline(big);
    selectAllLive();
    boxes().clear();
    command(cmdCombine);
    const auto all = live();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->type, kObjPath);
    EXPECT_EQ(all[0]->value1, 24000);
    EXPECT_EQ(all[1]->value1, 12000) << "the one that did not fit is untouched";
    EXPECT_EQ(boxes().size(), 1u);
}

TEST_F(PathJoin, CombineThenSplitGivesThePathsBack) {
    GraphicObject *a = curve({{0, 0}, {0, 300}, {300, 300}, {300, 0}}, {1, 0, 0, 0});
    a->lineWidth = 30;
    setObjFillKind(a, 1);
    // Colours by index that the drawing's current attributes do not have.
    const auto fillIndex = static_cast<uint8_t>(doc_->attrs.fill.colourIndex + 5);
    const auto lineIndex = static_cast<uint8_t>(fillIndex + 1);
    a->fillColourIndex = fillIndex;
    a->lineColourIndex = lineIndex;
    polyline({{500, 0}, {600, 100}, {700, 0}});
    curve({{1000, 0}, {1000, 300}, {1300, 300}, {1300, 0}, {1400, 100}}, {1, 0, 0, 0, 0});
    std::vector<std::string> before;
    for (GraphicObject *o : live()) before.push_back(str(of(o)));
    selectAllLive();
    command(cmdCombine);
    ASSERT_EQ(live().size(), 1u);
    EXPECT_EQ(live()[0]->type, kObjPath);
    EXPECT_EQ(str(of(live()[0])), "(0,0:1)(0,300:0)(300,300:0)(300,0:0)(500,0:2)(600,100:0)(700,0:0)"
                                  "(1000,0:3)(1000,300:0)(1300,300:0)(1300,0:0)(1400,100:0)");
    EXPECT_EQ(doc_->selectionCount, 1);
    command(cmdSplit);
    const auto all = live();
    ASSERT_EQ(all.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        PathPoints p = of(all[k]);
        // The polyline comes back as a path of straight segments.
        EXPECT_EQ(str(p), before[k]) << k;
        EXPECT_EQ(all[k]->lineWidth, 30) << "the pieces keep the combined path's look";
        EXPECT_EQ(objFillKind(all[k]), 1) << k;
        EXPECT_EQ(all[k]->fillColourIndex, fillIndex) << k;
        EXPECT_EQ(all[k]->lineColourIndex, lineIndex) << k;
    }
    EXPECT_EQ(all[1]->flags & kObjSelected, 0) << "the new pieces are not selected";
}

TEST_F(PathJoin, OtherShapesBecomePathsFirstAndAPathOfOneSubPathIsNotSplit) {
    rect(0, 0, 600, 300);
    polyline({{1000, 0}, {1500, 500}});
    selectAllLive();
    command(cmdCombine);
    ASSERT_EQ(live().size(), 1u);
    const PathPoints p = of(live()[0]);
    EXPECT_EQ(p.points.size(), 7u);
    command(cmdSplit);
    ASSERT_EQ(live().size(), 2u);
    // A path of one sub-path stays as it is.
    deselectAll(doc_);
    selectObject(doc_, live()[1], 1);
    const std::vector<std::string> records = this->records();
    command(cmdSplit);
    EXPECT_EQ(this->records(), records);
}

// Join, Combine and Split with nothing they can work on say so, and leave the
// drawing as it was and not modified: no shape is turned into a path first.
TEST_F(PathJoin, CommandsWithNothingToWorkOnSayWhyAndLeaveTheDrawingUnmodified) {
    struct Case {
        const char *what;
        int16_t command;
        bool withText, withRect, withPath;
    };
    const Case cases[] = {
        {"join of a rectangle and a text", cmdJoin, true, true, false},
        {"combine of a path and a text", cmdCombine, true, false, true},
        {"split of a path of one part", cmdSplit, false, false, true},
        {"split of a rectangle", cmdSplit, false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        clearDrawing(doc_, 0);
        if (c.withText) EXPECT_NE(createTextObject(window_, 100, 100, "words"), nullptr);
        if (c.withRect) rect(0, 0, 600, 300);
        if (c.withPath) curve({{1000, 0}, {1000, 300}, {1300, 300}, {1300, 0}}, {1, 0, 0, 0});
        selectAllLive();
        ASSERT_EQ(state(c.command) & kMenuEnabled, kMenuEnabled);
        doc_->modified = 0;
        const auto before = records();
        boxes().clear();
        command(c.command);
        EXPECT_EQ(boxes().size(), 1u);
        EXPECT_EQ(records(), before);
        EXPECT_EQ(doc_->modified, 0);
    }
}

// Memory that runs out as the joined or combined path is made loses nothing:
// the sources go only once the result exists.
TEST_F(PathJoin, OutOfMemoryWhileJoiningOrCombiningKeepsEverySource) {
    for (const int16_t id : {cmdJoin, cmdCombine}) {
        SCOPED_TRACE(id);
        clearDrawing(doc_, 0);
        polyline({{0, 0}, {100, 0}});
        polyline({{110, 0}, {200, 50}});
        if (id == cmdCombine) polyline({{300, 0}, {400, 50}, {500, 0}});
        selectAllLive();
        const auto before = records();
        boxes().clear();
        vyrMemFailNext();
        command(id);
        EXPECT_EQ(records(), before);
        EXPECT_EQ(boxes().size(), 1u);
    }
}

}  // namespace
