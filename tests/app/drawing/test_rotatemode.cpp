// The rotate mode driven by the mouse: a corner turns the selection in
// steps of the rotate step (freely with Alt), the centre mark moves, a press
// inside the selection moves it with its centre, and Escape, a right press
// or a cancelled drag leave the saved drawing as it was.
#include <cmath>
#include <cstdlib>
#include <string>

#include "app/drawing/rotatemode.h"
#include "app/drawing/palette.h"
#include "app/drawing/selection.h"
#include "app/files/drawfile_services.h"
#include "resources/zelk_ids.h"
#include "tests/app/drawing/mouse_fixture.h"

using namespace drawwintest;

namespace {

class RotateMode : public MouseDriven {
protected:
    void SetUp() override {
        MouseDriven::SetUp();
        object_ = rect(-1200, -600, 1200, 600);
        selectObject(doc_, object_, 1);
        vyrWinSendEvent(window_, evToolChosen, kToolRotate, 0);
    }
    std::string saved() {
        const std::string path = testpaths::scratchDir() + "/rotate.zgf";
        EXPECT_EQ(saveDrawingCmd(doc_, path.c_str(), 0, 0), 1);
        return testpaths::readFile(path);
    }
    // The device point at the given angle (tenths, counter-clockwise on the
    // screen) and page radius about the rotation centre.
    VyrPoint around(double tenths, double radius) {
        const double a = tenths / 1800.0 * M_PI;
        return device(static_cast<int16_t>(std::lround(doc_->rotationCentreX + radius * std::cos(a))),
                      static_cast<int16_t>(std::lround(doc_->rotationCentreY - radius * std::sin(a))));
    }
    // The selection's top-right corner and its angle and distance from the centre.
    void corner(VyrPoint *at, double *angle, double *radius) {
        VyrRect b{0, 0, 0, 0};
        selectionBounds(doc_->objects, &b, 0);
        const double dx = b.x + b.w - doc_->rotationCentreX, dy = doc_->rotationCentreY - b.y;
        *angle = std::atan2(dy, dx) * 1800.0 / M_PI;
        *radius = std::hypot(dx, dy);
        *at = device(static_cast<int16_t>(b.x + b.w), b.y);
    }
    // Type, bounds, anchor and points: what a turn changes.
    static std::string geometry(const GraphicObject *o) {
        std::string g(reinterpret_cast<const char *>(&o->bounds), sizeof o->bounds);
        g.append(reinterpret_cast<const char *>(&o->anchorX), 12);
        g.append(reinterpret_cast<const char *>(objectPayload(o)), static_cast<size_t>(objListDataSize(o) - kObjHeaderSize));
        return static_cast<char>(o->type) + g;
    }
    GraphicObject *object_ = nullptr;
};

TEST_F(RotateMode, TheModeShowsItsHandlesAndDisablesWhatWouldLoseTheSelection) {
    EXPECT_EQ(doc_->currentTool, kToolRotate);
    EXPECT_NE(doc_->paintSelectionMarks, paintSelectionMarks);
    for (int16_t id : {cmdCut, cmdCopy, cmdDelete, cmdDuplicate, cmdStepRepeat, cmdSelectAll, cmdDeselect})
        EXPECT_EQ(state(id) & kMenuEnabled, 0) << id;
    // The centre starts in the middle of the selection (alignment 5).
    VyrRect b{0, 0, 0, 0};
    selectionBounds(doc_->objects, &b, 1);
    EXPECT_EQ(doc_->rotationCentreX, b.x + (b.w - 1) / 2);
    EXPECT_EQ(doc_->rotationCentreY, b.y + (b.h - 1) / 2);
    // Letters do nothing; a right press ends the mode with the ordinary marks back.
    const std::string before = saved();
    VyrKeyEvent letter{'x', 1, 0, 0};
    vyrWinSendEvent(window_, evKey, reinterpret_cast<intptr_t>(&letter), 0);
    press(device(5000, 5000), 0, 2);
    EXPECT_EQ(doc_->currentTool, kToolSelect);
    EXPECT_EQ(doc_->paintSelectionMarks, paintSelectionMarks);
    EXPECT_EQ(state(cmdCut) & kMenuEnabled, kMenuEnabled);
    EXPECT_TRUE(saved() == before);
}

TEST_F(RotateMode, ACornerTurnsInStepsOfTheRotateStepOrFreelyWithAlt) {
    struct Case {
        int16_t shift;
        double through;
        int16_t low, high;  // the angle applied, tenths
    };
    const Case cases[] = {{0, 73, 50, 50}, {8, 73, 70, 76}, {0, 3600, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shift);
        clearDrawing(doc_, 0);
        vyrWinSendEvent(window_, evToolChosen, kToolSelect, 0);
        object_ = rect(-1200, -600, 1200, 600);
        selectObject(doc_, object_, 1);
        vyrWinSendEvent(window_, evToolChosen, kToolRotate, 0);
        const std::string before = saved();
        VyrPoint at{};
        double angle = 0, radius = 0;
        corner(&at, &angle, &radius);
        press(at, c.shift);
        for (int i = 1; i <= 4; ++i) moveTo(around(angle + c.through * i / 4, radius), c.shift);
        const std::string readout = infoBarText(doc_);
        release(around(angle + c.through, radius));
        if (c.high == 0) {
            EXPECT_TRUE(saved() == before) << "a full turn back to the start rotates nothing";
            continue;
        }
        EXPECT_EQ(live()[0]->type, kObjPolyline);
        // The same rectangle turned by hand by what the read-out said.
        const double shown = std::atof(readout.substr(readout.find(':') + 1).c_str());
        const auto tenths = static_cast<int16_t>(std::lround(shown * 10));
        EXPECT_GE(tenths, c.low);
        EXPECT_LE(tenths, c.high);
        const std::string turned = geometry(live()[0]);
        const int16_t cx = doc_->rotationCentreX, cy = doc_->rotationCentreY;
        clearDrawing(doc_, 0);
        vyrWinSendEvent(window_, evToolChosen, kToolSelect, 0);
        selectObject(doc_, rect(-1200, -600, 1200, 600), 1);
        rotateSelection(doc_, tenths, cx, cy);
        EXPECT_EQ(geometry(live()[0]), turned);
    }
}

TEST_F(RotateMode, EscapeRightPressAndACancelledCentreDragChangeNothing) {
    const std::string before = saved();
    VyrPoint at{};
    double angle = 0, radius = 0;
    corner(&at, &angle, &radius);
    // Escape during a turn.
    press(at);
    moveTo(around(angle + 450, radius));
    escape();
    release(around(angle + 450, radius));
    EXPECT_TRUE(saved() == before);
    // A right press during a turn.
    press(at);
    moveTo(around(angle + 450, radius));
    press(around(angle + 450, radius), 0, 2);
    release(around(angle + 450, radius), 2);
    EXPECT_TRUE(saved() == before);
    EXPECT_EQ(doc_->currentTool, kToolRotate) << "a cancelled drag keeps the mode";
    // The centre mark moves, and a right press puts it back.
    const int16_t cx = doc_->rotationCentreX, cy = doc_->rotationCentreY;
    const VyrPoint mark = device(cx, cy);
    press(mark);
    moveTo({static_cast<int16_t>(mark.x + 40), static_cast<int16_t>(mark.y + 30)});
    EXPECT_NE(doc_->rotationCentreX, cx);
    press({static_cast<int16_t>(mark.x + 40), static_cast<int16_t>(mark.y + 30)}, 0, 2);
    EXPECT_EQ(doc_->rotationCentreX, cx);
    EXPECT_EQ(doc_->rotationCentreY, cy);
    EXPECT_TRUE(saved() == before);
    // Dragged and released, it stays where it was put.
    drag(mark, {static_cast<int16_t>(mark.x + 40), static_cast<int16_t>(mark.y + 30)});
    EXPECT_GT(doc_->rotationCentreX, cx);
    EXPECT_GT(doc_->rotationCentreY, cy);
    EXPECT_TRUE(saved() == before);
}

TEST_F(RotateMode, MovingTheSelectionMovesTheCentreWithIt) {
    const int16_t cx = doc_->rotationCentreX, cy = doc_->rotationCentreY;
    const int16_t x = object_->bounds.x;
    const VyrPoint inside = device(static_cast<int16_t>(cx + 300), static_cast<int16_t>(cy + 100));
    drag(inside, {static_cast<int16_t>(inside.x + 50), inside.y});
    const int16_t moved = static_cast<int16_t>(live()[0]->bounds.x - x);
    EXPECT_GT(moved, 0);
    EXPECT_EQ(doc_->rotationCentreX, cx + moved);
    EXPECT_EQ(doc_->rotationCentreY, cy);
    EXPECT_EQ(doc_->currentTool, kToolRotate);
}

}  // namespace
