// The distort mode driven by the mouse: a side handle resizes and shears the
// selection, a corner tapers it with the opposite corner fixed, and a right
// press, Escape or a one-unit selection leave the saved drawing as it was.
#include <string>

#include "app/drawing/distortmode.h"
#include "app/drawing/palette.h"
#include "app/drawing/selection.h"
#include "app/drawing/transform.h"
#include "app/files/drawfile_services.h"
#include "resources/zelk_ids.h"
#include "tests/app/drawing/mouse_fixture.h"

using namespace drawwintest;

namespace {

class DistortMode : public MouseDriven {
protected:
    void begin(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
        clearDrawing(doc_, 0);
        vyrWinSendEvent(window_, evToolChosen, kToolSelect, 0);
        // A polyline, so that every corner can be followed.
        const VyrBox box{x1, y1, x2, y2};
        ASSERT_EQ(createRectObject(window_, &box), 1);
        selectObject(doc_, doc_->lastCreated, 1);
        command(cmdToPaths);
        ASSERT_EQ(live()[0]->type, kObjPolyline);
        vyrWinSendEvent(window_, evToolChosen, kToolDistortMode, 0);
    }
    std::string saved() {
        const std::string path = testpaths::scratchDir() + "/distort.zgf";
        EXPECT_EQ(saveDrawingCmd(doc_, path.c_str(), 0, 0), 1);
        return testpaths::readFile(path);
    }
    std::vector<VyrPoint> points() {
        GraphicObject *o = live()[0];
        std::vector<VyrPoint> p(static_cast<size_t>(o->value1 / 2));
        expandPoints(o, p.data());
        return p;
    }
    VyrRect raw() {
        VyrRect b{0, 0, 0, 0};
        selectionBounds(doc_->objects, &b, 0);
        return b;
    }
    static constexpr int16_t kToolDistortMode = 12;
};

TEST_F(DistortMode, TheRightSideWidensAndShearsTheSelectionItsLeftSideFixed) {
    begin(-1200, -600, 1200, 600);
    ASSERT_EQ(doc_->currentTool, kToolDistortMode);
    const VyrRect b = raw();
    const auto before = points();
    // Pixels that are whole page units apart at this zoom.
    const VyrPoint from = device(static_cast<int16_t>(b.x + b.w - 1), static_cast<int16_t>(b.y + b.h / 2));
    const VyrPoint to{static_cast<int16_t>(from.x + 20), static_cast<int16_t>(from.y + 8)};
    int16_t dx = 0, dy = 0, fx = 0, fy = 0;
    vyrVgcMap(doc_->screenVgc, 1, to.x, to.y, &dx, &dy);
    vyrVgcMap(doc_->screenVgc, 1, from.x, from.y, &fx, &fy);
    drag(from, to);
    const auto after = points();
    ASSERT_EQ(after.size(), before.size());
    const VyrRect now = raw();
    EXPECT_NEAR(now.x, b.x, 1) << "the left side stays";
    // The right side slid down by the pointer's vertical move, the left not at all.
    for (size_t k = 0; k < after.size(); ++k) {
        if (before[k].x == b.x) {
            EXPECT_EQ(after[k].x, before[k].x) << k;
            EXPECT_NEAR(after[k].y, before[k].y, 1) << k;
        } else {
            EXPECT_NEAR(after[k].x, before[k].x + (dx - fx), 2) << k;
            EXPECT_NEAR(after[k].y, before[k].y + (dy - fy), 2) << k;
        }
    }
    EXPECT_EQ(doc_->modified, 1);
}

TEST_F(DistortMode, ACornerTapersWithTheOppositeCornerFixed) {
    begin(-1200, -600, 1200, 600);
    const VyrRect b = raw();
    const VyrPoint corner = device(b.x, b.y);
    drag(corner, {static_cast<int16_t>(corner.x - 30), corner.y});
    const auto p = points();
    // The bottom-right corner is where it was; the top-left one went left.
    bool fixedFound = false;
    for (const VyrPoint &q : p) fixedFound |= q.x == b.x + b.w - 1 && q.y == b.y + b.h - 1;
    EXPECT_TRUE(fixedFound);
    EXPECT_LT(raw().x, b.x);
    EXPECT_EQ(raw().y, b.y) << "a horizontal drag leaves the top where it was";
}

TEST_F(DistortMode, CancelledDragsAndAOneUnitSelectionChangeNothing) {
    begin(-1200, -600, 1200, 600);
    const std::string before = saved();
    const VyrRect b = raw();
    const VyrPoint side = device(static_cast<int16_t>(b.x + b.w - 1), static_cast<int16_t>(b.y + b.h / 2));
    press(side);
    moveTo({static_cast<int16_t>(side.x + 40), static_cast<int16_t>(side.y + 10)});
    escape();
    release({static_cast<int16_t>(side.x + 40), static_cast<int16_t>(side.y + 10)});
    EXPECT_TRUE(saved() == before);
    press(side);
    moveTo({static_cast<int16_t>(side.x + 40), static_cast<int16_t>(side.y + 10)});
    press({static_cast<int16_t>(side.x + 40), static_cast<int16_t>(side.y + 10)}, 0, 2);
    EXPECT_TRUE(saved() == before);
    EXPECT_EQ(doc_->currentTool, kToolDistortMode);
    // A right press outside a drag ends the mode.
    press(device(8000, 8000), 0, 2);
    EXPECT_EQ(doc_->currentTool, kToolSelect);
    EXPECT_EQ(doc_->paintSelectionMarks, paintSelectionMarks);
    EXPECT_TRUE(saved() == before);
    // A perspective over a selection one unit wide has nothing to divide by.
    ObjDistortion thin{};
    thin.referenceX = 0;
    thin.referenceY = 0;
    thin.width = 0;
    thin.height = 100;
    thin.shearY = 50;
    thin.perspective = 1;
    EXPECT_EQ(applyDistortion(doc_, &thin), 1);
    EXPECT_TRUE(saved() == before);
}

}  // namespace
