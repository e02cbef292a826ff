// A drawing holding every kind of object turned, mirrored, tapered, joined,
// combined and split is saved, opened and saved again to the same bytes.
#include <string>

#include "app/drawing/arrange.h"
#include "app/drawing/distortmode.h"
#include "app/drawing/docwindow.h"
#include "app/drawing/objcreate.h"
#include "app/drawing/rotatemode.h"
#include "app/drawing/selection.h"
#include "app/drawing/transform.h"
#include "app/files/drawfile_services.h"
#include "resources/zelk_ids.h"
#include "tests/app/drawing/mouse_fixture.h"

using namespace drawwintest;

namespace {

using TransformFiles = MouseDriven;

// Builds one drawing in the test window, step by step, then compares two files written from it.
// Each object is created, made the selection and transformed before the next one follows, since
// the transforms work on whatever is selected. The drawing is then saved, opened in a second
// window and saved from there under another name. A value that saving or opening loses or alters
// shows up as a difference between the files or in the object counts.
TEST_F(TransformFiles, EveryTransformedKindSavesOpensAndSavesToTheSameBytes) {
    // Without the deselecting, the objects already finished would be transformed again with the
    // new one.
    auto only = [&](GraphicObject *o) {
        deselectAll(doc_);
        selectObject(doc_, o, 1);
    };
    // Turned by 30 degrees: a rectangle, a rounded rectangle, an arc, a line,
    // a text and a marker; a quarter turn of a rectangle stays one.
    const VyrBox box{-3000, -2000, -1000, -1000};
    ASSERT_EQ(createRectObject(window_, &box), 1);
    only(doc_->lastCreated);
    // The turn is about the middle of the box, (-2000, -1500).
    rotateSelection(doc_, 300, -2000, -1500);
    const VyrBox round{-500, -2000, 1500, -1000};
    ASSERT_EQ(createRoundRectObject(window_, &round), 1);
    only(doc_->lastCreated);
    rotateSelection(doc_, 300, 500, -1500);
    ASSERT_EQ(createArcObject(window_, 2500, -1500, 800, 400, -100, 2000), 1);
    only(doc_->lastCreated);
    rotateSelection(doc_, 300, 2500, -1500);
    // This arc runs through angle 0, from 2700 to 900, so its start is the larger number when it
    // is mirrored.
    ASSERT_EQ(createArcObject(window_, 2500, 1500, 800, 400, 2700, 900), 1);
    only(doc_->lastCreated);
    mirrorSelection(doc_, 1);
    createLineObjectTo(window_, -3000, 0, kLineOpMoveTo);
    ASSERT_EQ(createLineObjectTo(window_, -1000, 500, kLineOpLineTo), 1);
    only(doc_->lastCreated);
    rotateSelection(doc_, 300, -2000, 250);
    ASSERT_NE(createTextObject(window_, 0, 0, "turned"), nullptr);
    only(doc_->lastCreated);
    rotateSelection(doc_, 300, 0, 0);
    ASSERT_EQ(createMarkerObject(window_, 500, 500, 1), 1);
    only(doc_->lastCreated);
    // Turned about the origin and not about itself, so the marker's place moves, to about (683,
    // 183).
    rotateSelection(doc_, 300, 0, 0);
    const VyrBox quarter{-3000, 1000, -2000, 1600};
    ASSERT_EQ(createRectObject(window_, &quarter), 1);
    only(doc_->lastCreated);
    // A quarter turn about the centre makes the 1000 by 600 box 600 wide and 1000 high.
    rotateSelection(doc_, 900, -2500, 1300);
    // Tapered and sheared: a curve and a polyline.
    VyrPoint c[4] = {{0, 1000}, {300, 1800}, {900, 1800}, {1200, 1000}};
    uint8_t f[4] = {kVyrPathBezier, 0, 0, 0};
    ASSERT_EQ(createCurveObject(window_, c, f, 8), 1);
    only(doc_->lastCreated);
    // The reference is the lower right corner of the curve's points, which span 1200 by 800, the
    // width and height given here.
    ObjDistortion taper{};
    taper.referenceX = 1200;
    taper.referenceY = 1800;
    taper.width = 1200;
    taper.height = 800;
    taper.shearX = -200;
    taper.perspective = 1;
    ASSERT_EQ(applyDistortion(doc_, &taper), 1);
    VyrPoint l[3] = {{1500, 1000}, {2000, 1800}, {2500, 1000}};
    ASSERT_EQ(createPolylineObject(window_, l, 6), 1);
    only(doc_->lastCreated);
    // Starts from zeros, so there is no shearY and no perspective. The upper points lie the full
    // 800 from the reference and move 150 to the right, while (2000, 1800) is level with it and
    // stays.
    ObjDistortion shear{};
    shear.referenceX = 1500;
    shear.referenceY = 1800;
    shear.width = 1000;
    shear.height = 800;
    shear.shearX = 150;
    ASSERT_EQ(applyDistortion(doc_, &shear), 1);
    // Joined, combined and split paths.
    VyrPoint j1[2] = {{-3000, 2500}, {-2000, 2600}}, j2[2] = {{-1900, 2600}, {-1000, 2400}};
    ASSERT_EQ(createPolylineObject(window_, j1, 4), 1);
    // Kept here because the next creation overwrites lastCreated, and the command needs both paths
    // selected.
    GraphicObject *a = doc_->lastCreated;
    ASSERT_EQ(createPolylineObject(window_, j2, 4), 1);
    // The sheared polyline is still selected and would be drawn into the join.
    deselectAll(doc_);
    selectObject(doc_, a, 1);
    selectObject(doc_, doc_->lastCreated, 1);
    command(cmdJoin);
    VyrPoint k1[3] = {{0, 2500}, {500, 2900}, {1000, 2500}}, k2[2] = {{1500, 2500}, {2500, 2900}};
    ASSERT_EQ(createPolylineObject(window_, k1, 6), 1);
    a = doc_->lastCreated;
    ASSERT_EQ(createPolylineObject(window_, k2, 4), 1);
    deselectAll(doc_);
    selectObject(doc_, a, 1);
    selectObject(doc_, doc_->lastCreated, 1);
    command(cmdCombine);
    // The same two paths once more: the first pair stays combined in the file, while this one is
    // combined and split again.
    ASSERT_EQ(createPolylineObject(window_, k1, 6), 1);
    a = doc_->lastCreated;
    ASSERT_EQ(createPolylineObject(window_, k2, 4), 1);
    deselectAll(doc_);
    selectObject(doc_, a, 1);
    selectObject(doc_, doc_->lastCreated, 1);
    command(cmdCombine);
    command(cmdSplit);
    deselectAll(doc_);

    const std::string first = testpaths::scratchDir() + "/transformed.zgf";
    const std::string second = testpaths::scratchDir() + "/transformed-again.zgf";
    ASSERT_EQ(saveDrawingCmd(doc_, first.c_str(), 0, 0), 1);
    // The first window stays open, so both documents can be compared.
    VyrWindow *reopened = openDrawing(first.c_str(), 0, 1, 1);
    ASSERT_NE(reopened, nullptr);
    DrawingDoc *back = drawingOf(reopened);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(objListCount(back->objects, 1), objListCount(doc_->objects, 1));
    ASSERT_EQ(saveDrawingCmd(back, second.c_str(), 0, 0), 1);
    // Compared with == so that a failure does not print the contents of both files.
    EXPECT_TRUE(testpaths::readFile(first) == testpaths::readFile(second));
    // A modified document raises the question about saving when its window closes, so the mark is
    // cleared before this window is deleted.
    back->modified = 0;
    vyrWinDelete(reopened);
}

}  // namespace
