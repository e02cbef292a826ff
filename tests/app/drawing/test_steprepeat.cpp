// Step and repeat through the drawing window's command and its dialog, and
// the position dialog of the line end-point editor.
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/drawing/drawcoord.h"
#include "app/drawing/groups.h"
#include "app/drawing/objcreate.h"
#include "app/drawing/objlist.h"
#include "app/drawing/selection.h"
#include "app/drawing/steprepeat.h"
#include "layer/core/vyraccess.h"
#include "platform/pf_form.h"
#include "tests/app/drawing/mouse_fixture.h"
#include "tests/support/form_script.h"

using namespace drawwintest;

namespace {
// kStepRepeat is the menu command. The others are item numbers in the dialog it opens and must
// agree with that form.
enum : int16_t {
    kStepRepeat = 58, kCount = 4, kOffsetX = 6, kOffsetY = 8, kAngle = 13, kFinalScale = 24, kScaleLines = 26,
    kColourBlend = 30, kColourAdd = 31, kSwatch = 33, kApplyFill = 36, kOk = 37, kCancel = 38,
};
// Of the colour dialog.
constexpr int16_t kColRed = 6, kColOk = 15, kColCancel = 16;

// Runs the command against a scripted dialog. The step-and-repeat settings live outside the
// fixture and outlast a command, so each test starts by resetting them.
class StepRepeat : public MouseDriven {
protected:
    void SetUp() override {
        MouseDriven::SetUp();
        // One centimetre is 600 page units, so a typed offset of 1 becomes 600 in the checks
        // below.
        doc_->unit = 1;  // centimetres
        stepRepeatSettings() = StepRepeatSpec();
    }
    // The command as the menu gives it, with the person's steps in its dialog.
    void run(std::vector<std::function<void(VyrForm *)>> steps) {
        // The script must be started before the command, because the dialog opens and ends within
        // that call. That it is done afterwards shows that every step had its turn.
        testsupport::FormScript script{std::move(steps)};
        script.start();
        command(kStepRepeat);
        EXPECT_TRUE(script.done());
        settle();
    }
    // Makes one script step that types the texts, clicks the items and then leaves by the exit
    // button. The step runs later, so it holds copies of the lists; the texts are copied as
    // pointers only, and their strings must live until run returns.
    static std::function<void(VyrForm *)> fill(std::vector<std::pair<int16_t, const char *>> fields,
                                               std::vector<int16_t> clicks, int16_t exit = kOk) {
        return [fields, clicks, exit](VyrForm *f) {
            for (const auto &[n, text] : fields) vyrObjSetText(f, n, text);
            for (int16_t n : clicks) pfTestPostClick(f->clientWindow, n);
            // Posted last, so that the other clicks are dealt with before the dialog ends.
            pfTestPostClick(f->clientWindow, exit);
        };
    }
};

}  // namespace

TEST_F(StepRepeat, CopiesAreMovedAndScaledTowardsTheLastCopysScale) {
    // The corners are inclusive: 0 to 999 is a width of 1000.
    GraphicObject *a = rect(0, 0, 999, 499);
    selectObject(doc_, a, 1);
    doc_->modified = 0;
    // 3 copies, 1 cm right and 0.5 cm down each, the last at 40 %.
    run({fill({{kCount, "3"}, {kOffsetX, "1"}, {kOffsetY, "0.5"}, {kFinalScale, "40"}}, {})});
    const auto all = live();
    ASSERT_EQ(all.size(), 4u);
    // The scale falls evenly from 1 to the final 0.4 over three copies, 0.2 at a time.
    const double scales[] = {0.8, 0.6, 0.4};
    for (int k = 1; k <= 3; ++k) {
        const VyrRect &b = all[static_cast<size_t>(k)]->bounds;
        // The offsets are counted from the source, and scaling leaves the top-left corner alone:
        // copy 2 is at 1200 whatever its size.
        EXPECT_EQ(b.x, 600 * k) << k;
        EXPECT_EQ(b.y, 300 * k) << k;
        EXPECT_NEAR(b.w, 1000 * scales[k - 1], 2) << k;
        EXPECT_NEAR(b.h, 500 * scales[k - 1], 2) << k;
        EXPECT_FALSE(all[static_cast<size_t>(k)]->flags & kObjSelected);
    }
    EXPECT_EQ(all[0]->bounds.w, 1000) << "the source is untouched";
    EXPECT_EQ(doc_->selectionCount, 0);
    EXPECT_EQ(doc_->modified, 1);
    // The settings are kept for the next use.
    EXPECT_EQ(stepRepeatSettings().count, 3);
    // The settings are held in page units and the scale as a fraction, not as typed: 0.5 cm is 300
    // and 40 % is 0.4.
    EXPECT_EQ(stepRepeatSettings().offsetX, 600);
    EXPECT_EQ(stepRepeatSettings().offsetY, 300);
    EXPECT_DOUBLE_EQ(stepRepeatSettings().finalScale, 0.4);
}

TEST_F(StepRepeat, ColoursStepPerCopy) {
    struct Case {
        const char *what;
        int16_t mode;
        VyrRgb step, fill;
        // The red expected in each copy; the length of the list is also the number of copies asked
        // for.
        std::vector<uint8_t> reds;
    } cases[] = {
        {"add saturates", kColourAdd, {100, 0, 0}, {200, 0, 0}, {255, 255, 255}},
        {"blend reaches the colour", kColourBlend, {255, 0, 0}, {0, 0, 0}, {63, 127, 191, 255}},
    };
    for (const Case &c : cases) {
        clearDrawing(doc_, 0);
        GraphicObject *a = rect(0, 0, 600, 600);
        a->fillRgb = c.fill;
        a->lineRgb = {0, 10, 20};
        selectAll(doc_);
        // The case before has left its own settings behind, so they are reset here too.
        stepRepeatSettings() = StepRepeatSpec();
        stepRepeatSettings().colour = c.step;
        // A named string, because the step keeps only a pointer to its text.
        const std::string count = std::to_string(c.reds.size());
        // Lines keep their colour: only fills are asked for.
        run({fill({{kCount, count.c_str()}}, {c.mode, 35})});
        const auto all = live();
        ASSERT_EQ(all.size(), c.reds.size() + 1) << c.what;
        for (size_t k = 1; k < all.size(); ++k) {
            // Adding 100 to 200 stops at 255 and stays there. Blending from 0 to 255 over four
            // copies gives 255 * k / 4 rounded down, so 63.75 becomes 63, and the last copy has
            // the full colour.
            EXPECT_EQ(all[k]->fillRgb.red, c.reds[k - 1]) << c.what << " copy " << k;
            EXPECT_EQ(all[k]->fillRgb.green, 0) << c.what;
            // In the blend case a step applied to lines would pull this 10 towards 0.
            EXPECT_EQ(all[k]->lineRgb.green, 10) << c.what;
        }
    }
}

// A press on the swatch opens the colour dialog on the kept colour; only its OK
// changes the colour. Every step ends a form, so a dialog that does not open
// fails the script instead of waiting.
TEST_F(StepRepeat, TheSwatchOpensTheColourDialogOnTheKeptColour) {
    selectObject(doc_, rect(0, 0, 600, 600), 1);
    for (const bool confirm : {true, false}) {
        SCOPED_TRACE(confirm ? "OK" : "Cancel");
        stepRepeatSettings() = StepRepeatSpec();
        stepRepeatSettings().colour = {0, 0, 255};
        // Set by the first step, so that later steps can tell the step-and-repeat dialog from the
        // colour dialog.
        VyrForm *stepForm = nullptr;
        std::string opened;
        // Limits how often the last step may put itself back, so a colour dialog that stays open
        // cannot keep the script going for ever.
        int waits = 0;
        testsupport::FormScript script;
        // The colour dialog may still be closing when this step comes first.
        std::function<void(VyrForm *)> finish = [&](VyrForm *f) {
            if (f != stepForm && ++waits < 100) {
                // Queues this same step again, to look at whichever form is there next time.
                script.steps.push_back(finish);
                return;
            }
            EXPECT_EQ(f, stepForm);
            // The step-and-repeat dialog is left by OK in both rounds, so a colour that stays
            // unchanged is due to the colour dialog's own Cancel.
            pfTestPostClick(f->clientWindow, f == stepForm ? int16_t{kOk} : kColCancel);
        };
        // The steps are filled in after the script exists, because the last one adds to the script
        // itself.
        script.steps = {[&](VyrForm *f) {
                            stepForm = f;
                            pfTestPostClick(f->clientWindow, kSwatch);
                        },
                        [&](VyrForm *f) {
                            if (f == stepForm) {  // nothing opened: end the dialog here
                                pfTestPostClick(f->clientWindow, kCancel);
                                return;
                            }
                            // Copied while the form is open and compared after the command has
                            // returned.
                            opened = f->blockName;
                            char blue[8];
                            // Blue is two items after red. The field shows percent, so the kept
                            // 255 reads 100, and the 100 typed for red below comes back as 255.
                            vyrObjGetText(f, kColRed + 2, blue, sizeof blue);
                            EXPECT_STREQ(blue, "100") << "the kept colour is shown";
                            pfCtlSetText(f->clientWindow, kColRed, "100");
                            pfTestPostClick(f->clientWindow, confirm ? kColOk : kColCancel);
                        },
                        finish};
        script.start();
        command(kStepRepeat);
        EXPECT_TRUE(script.done());
        settle();
        EXPECT_EQ(opened, "RSCCOL");
        const VyrRgb c = stepRepeatSettings().colour;
        EXPECT_EQ(c.red, confirm ? 255 : 0);
        EXPECT_EQ(c.blue, 255);
    }
}

TEST_F(StepRepeat, AGroupIsCopiedWithItsMembersOncePerCopyPastDeletedRecords) {
    GraphicObject *gone = rect(-4000, 0, -3000, 600);
    GraphicObject *a = rect(0, 0, 600, 600);
    rect(1000, 0, 1600, 600);
    selectObject(doc_, a, 1);
    // Index 2 is the second member: the rectangle that gets deleted is still live here and takes
    // index 0.
    selectObject(doc_, live()[2], 1);
    ASSERT_EQ(groupSelection(doc_), 1);
    // A deleted record ahead of the group: the list is compacted under the command.
    objListMarkDeleted(doc_->objects, gone);
    run({fill({{kCount, "2"}, {kOffsetY, "2"}}, {})});
    int groups = 0, members = 0, rects = 0;
    for (GraphicObject *o : live()) {
        groups += o->type == kObjGroup;
        rects += o->type == kObjRect;
        members += o->type == kObjRect && o->groupId > 0;
    }
    // The source and two copies make three groups, with two rectangles in each. The deleted
    // rectangle is not among the live objects.
    EXPECT_EQ(groups, 3);
    EXPECT_EQ(rects, 6);
    EXPECT_EQ(members, 6);
    // Each copied group spans its own two members, 2 cm further down.
    int16_t lastY = -1;
    for (GraphicObject *o : live())
        if (o->type == kObjGroup) {
            // From 0 to 1600 inclusive. A group that also took in another copy's members would
            // still be this wide, so the tops are checked as well.
            EXPECT_EQ(o->bounds.w, 1601);
            EXPECT_GT(o->bounds.y, lastY);
            lastY = o->bounds.y;
        }
    // Two copies at 2 cm each: 2 * 1200 below the source.
    EXPECT_EQ(lastY, 2400);
}

TEST_F(StepRepeat, EveryCopyOfAGroupHasItsOwnHandleAndItsOwnMembers) {
    GraphicObject *a = rect(0, 0, 600, 600);
    rect(1000, 0, 1600, 600);
    selectObject(doc_, a, 1);
    selectObject(doc_, live()[1], 1);
    ASSERT_EQ(groupSelection(doc_), 1);
    run({fill({{kCount, "3"}, {kOffsetY, "2"}}, {})});
    // Each group names its own handle, the one its two members carry and the
    // one a saved drawing writes for it; copies share none of them.
    std::vector<int16_t> handles;
    for (GraphicObject *g : live()) {
        if (g->type != kObjGroup) continue;
        EXPECT_GT(groupOwnHandle(g), 0);
        EXPECT_EQ(groupMemberId(g), groupOwnHandle(g));
        int members = 0;
        // Members are matched by handle over the whole drawing, so a copy whose rectangles still
        // carried the source's handle would leave one group with too many and another with none.
        for (GraphicObject *o : live()) members += o->type == kObjRect && o->groupId == groupOwnHandle(g);
        EXPECT_EQ(members, 2) << "group " << groupOwnHandle(g);
        for (int16_t h : handles) EXPECT_NE(h, groupOwnHandle(g));
        handles.push_back(groupOwnHandle(g));
    }
    // The source group and its three copies.
    EXPECT_EQ(handles.size(), 4u);
}

TEST_F(StepRepeat, CancelAndNoCopiesChangeNothing) {
    GraphicObject *a = rect(0, 0, 600, 600);
    selectObject(doc_, a, 1);
    doc_->modified = 0;
    run({fill({{kCount, "5"}}, {}, kCancel)});
    EXPECT_EQ(live().size(), 1u);
    EXPECT_EQ(stepRepeatSettings().count, 1) << "a cancelled dialog keeps the settings";
    // OK with a count of zero is accepted but makes nothing, and unlike a real run it leaves the
    // source selected and the drawing unmodified.
    run({fill({{kCount, "0"}}, {})});
    EXPECT_EQ(live().size(), 1u);
    EXPECT_EQ(doc_->modified, 0);
    EXPECT_TRUE(a->flags & kObjSelected);
}

TEST_F(StepRepeat, TheDialogShowsTheKeptSettingsInTheDrawingsUnit) {
    // A reference to the kept settings, so these assignments are what the dialog opens with.
    StepRepeatSpec &s = stepRepeatSettings();
    s.count = 7;
    s.offsetX = 300;
    s.angle = 450;
    s.finalScale = 0.25;
    s.scaleLineWidths = 0;
    doc_->unit = 0;  // millimetres
    selectObject(doc_, rect(0, 0, 600, 600), 1);
    std::string count, offset, angle, scale;
    // Neither 0 nor 1, so a step that never ran cannot pass for a cleared box.
    int16_t lines = -1;
    // The texts are copied out while the form exists and compared once the command is over.
    run({[&](VyrForm *f) {
        char t[32];
        vyrObjGetText(f, kCount, t, sizeof t);
        count = t;
        vyrObjGetText(f, kOffsetX, t, sizeof t);
        offset = t;
        vyrObjGetText(f, kAngle, t, sizeof t);
        angle = t;
        vyrObjGetText(f, kFinalScale, t, sizeof t);
        scale = t;
        lines = vyrObjIsSelected(f, kScaleLines) ? 1 : 0;
        // The picture is taken before the Cancel click below is posted, while the form is still
        // up.
        if (const char *path = std::getenv("ZELK_STEPREPEAT_SCREENSHOT")) {
            EXPECT_TRUE(pfFormGrab(f->frameWindow, path));
        }
        pfTestPostClick(f->clientWindow, kCancel);
    }});
    EXPECT_EQ(count, "7");
    // 300 page units are half a centimetre, shown as 5 in millimetres. The angle is kept in tenths
    // of a degree, so 450 shows as 45, and the scale 0.25 shows as 25 percent.
    EXPECT_EQ(offset, "5");
    EXPECT_EQ(angle, "45");
    EXPECT_EQ(scale, "25");
    EXPECT_EQ(lines, 0);
}
