// The Mirror and Convert to paths commands of a drawing window: they change
// the selection alone, and say so when there is nothing to convert.
#include <string>

#include "app/drawing/objcreate.h"
#include "app/drawing/selection.h"
#include "resources/zelk_ids.h"
#include "tests/app/drawing/mouse_fixture.h"

using namespace drawwintest;

namespace {

using TransformCommands = MouseDriven;

// Selects some objects, sends a menu command to the window and compares the objects' bytes and
// fields before and after. Unselected objects must keep every byte, and the document's modified
// mark must be set exactly when something changed. After a command the objects are read from the
// list again through live(), in the order they were created, and not through the earlier pointers.
std::string bytesOf(const GraphicObject *o) {
    return std::string(reinterpret_cast<const char *>(o), static_cast<size_t>(objListDataSize(o)));
}

TEST_F(TransformCommands, MirrorTurnsTheSelectionAboutItsCentreAndLeavesTheRest) {
    struct Case {
        int16_t id, direction;
    };
    for (const Case c : {Case{cmdMirrorLeftRight, 1}, Case{cmdMirrorTopBottom, 0}}) {
        SCOPED_TRACE(c.id);
        // Each case starts empty, so live() gives the rectangle, the line and the unselected
        // rectangle as 0, 1 and 2.
        clearDrawing(doc_, 0);
        GraphicObject *a = rect(-3000, -1000, -1000, 1000);
        createLineObjectTo(window_, 10, 20, kLineOpMoveTo);
        ASSERT_EQ(createLineObjectTo(window_, -310, 455, kLineOpLineTo), 1);
        GraphicObject *line = doc_->lastCreated;
        GraphicObject *other = rect(1000, 2000, 3000, 2500);
        const std::string untouched = bytesOf(other);
        selectObject(doc_, a, 1);
        selectObject(doc_, line, 1);
        VyrRect box{};
        // The axis runs through the middle of these bounds, which is why they must be the same
        // after the command.
        selectionBounds(doc_->objects, &box, 0);
        doc_->modified = 0;
        command(c.id);
        const auto all = live();
        ASSERT_EQ(all.size(), 3u);
        VyrRect after{};
        selectionBounds(doc_->objects, &after, 0);
        EXPECT_EQ(after.x, box.x);
        EXPECT_EQ(after.y, box.y);
        EXPECT_EQ(after.w, box.w);
        EXPECT_EQ(after.h, box.h);
        EXPECT_EQ(doc_->modified, 1);
        EXPECT_EQ(bytesOf(all[2]), untouched);
        // The line from (10, 20) to (-310, 455) runs the other way about the axis.
        const int16_t ax = static_cast<int16_t>(box.x + box.w / 2), ay = static_cast<int16_t>(box.y + box.h / 2);
        if (c.direction) {
            EXPECT_EQ(all[1]->anchorX, 2 * ax - 10);
            // The line is stored as a start and the way to its end, at first -320 and 435.
            // Mirroring negates the part across the axis and leaves the other.
            EXPECT_EQ(all[1]->value1, 320);
        } else {
            EXPECT_EQ(all[1]->anchorY, 2 * ay - 20);
            EXPECT_EQ(all[1]->value2, -435);
        }
        // The selection and its bounds are unchanged, so the second command uses the same axis and
        // undoes the first.
        command(c.id);
        EXPECT_EQ(live()[1]->anchorX, 10) << "mirrored twice: back where it was";
        EXPECT_EQ(live()[1]->anchorY, 20);
    }
}

TEST_F(TransformCommands, ConvertToPathsChangesTheConvertibleAndSaysWhenThereIsNone) {
    GraphicObject *t = createTextObject(window_, 77, -31, "Tilt");
    ASSERT_NE(t, nullptr);
    GraphicObject *r = rect(-3000, -1000, -1000, 1000);
    selectObject(doc_, t, 1);
    // Taken after the text is selected, as the selected mark is a flag inside the object and would
    // show as a difference.
    const std::string text = bytesOf(t), box = bytesOf(r);
    boxes().clear();
    doc_->modified = 0;
    command(cmdToPaths);
    ASSERT_EQ(boxes().size(), 1u) << "nothing convertible is said";
    EXPECT_NE(boxes()[0].find("converted to paths"), std::string::npos) << boxes()[0];
    EXPECT_EQ(doc_->modified, 0);
    EXPECT_EQ(bytesOf(live()[0]), text);
    EXPECT_EQ(bytesOf(live()[1]), box);
    // The text stays selected too. One convertible object is enough for the command to work
    // without a message, and the text is passed over.
    selectObject(doc_, live()[1], 1);
    command(cmdToPaths);
    // Still the one box from the first command.
    EXPECT_EQ(boxes().size(), 1u);
    EXPECT_EQ(live()[1]->type, kObjPolyline);
    EXPECT_EQ(live()[1]->value1, 10);
    EXPECT_EQ(live()[0]->type, kObjText);
    EXPECT_EQ(doc_->modified, 1);
}

}  // namespace
