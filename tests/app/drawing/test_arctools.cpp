// The arc and centre-ellipse tools driven by the mouse, the arc dialog, and
// arcs whose angles are negative or wrap past a full turn.
#include <functional>
#include <string>

#include "app/drawing/arctools.h"
#include "app/drawing/objcreate.h"
#include "app/drawing/objgeom.h"
#include "app/drawing/selection.h"
#include "app/files/drawfile_services.h"
#include "layer/core/vyraccess.h"
#include "layer/core/vyrform.h"
#include "layer/graphics/vyrcurve.h"
#include "platform/pf_form.h"
#include "resources/zelk_ids.h"
#include "tests/app/drawing/mouse_fixture.h"

using namespace drawwintest;

namespace {

constexpr int16_t kToolCentreEllipse = 6, kToolArcTool = 7;

class ArcTools : public MouseDriven {
protected:
    // Page points that map to whole pixels, so that a drag lands where it says.
    VyrPoint at(int16_t x, int16_t y) { return device(x, y); }
    VyrPoint page(VyrPoint d) {
        VyrPoint p{};
        vyrVgcMap(doc_->screenVgc, 1, d.x, d.y, &p.x, &p.y);
        return p;
    }
    std::string saved() {
        const std::string path = testpaths::scratchDir() + "/arcs.zgf";
        EXPECT_EQ(saveDrawingCmd(doc_, path.c_str(), 0, 0), 1);
        return testpaths::readFile(path);
    }
};

TEST_F(ArcTools, TheArcToolDrawsAQuarterFromThePressToThePointer) {
    struct Case {
        int16_t dx, dy;  // pixels from the press
        int16_t start, end;
    };
    for (const Case c : {Case{60, -40, 900, 1800}, Case{-60, 30, 2700, 3600}, Case{60, 30, 1800, 2700},
                         Case{-60, -30, 0, 900}}) {
        SCOPED_TRACE(c.start);
        clearDrawing(doc_, 0);
        vyrWinSendEvent(window_, evToolChosen, kToolArcTool, 0);
        const VyrPoint from = at(0, 0), to{static_cast<int16_t>(from.x + c.dx), static_cast<int16_t>(from.y + c.dy)};
        const VyrPoint p0 = page(from), p1 = page(to);
        drag(from, to);
        const auto all = live();
        ASSERT_EQ(all.size(), 1u);
        const GraphicObject *a = all[0];
        EXPECT_EQ(a->type, kObjArc);
        EXPECT_EQ(a->anchorX, p1.x);
        EXPECT_EQ(a->anchorY, p0.y);
        EXPECT_EQ(a->value1, std::abs(p1.x - p0.x));
        EXPECT_EQ(a->value2, std::abs(p1.y - p0.y));
        EXPECT_EQ(a->value3, c.start);
        EXPECT_EQ(a->value4, c.end);
        EXPECT_EQ(doc_->selectionCount, 1);
        EXPECT_EQ(doc_->modified, 1);
    }
}

TEST_F(ArcTools, TheCentreEllipseToolMakesAWholeEllipseAndSmallOrCancelledDragsMakeNothing) {
    vyrWinSendEvent(window_, evToolChosen, kToolCentreEllipse, 0);
    const VyrPoint from = at(0, 0), to{static_cast<int16_t>(from.x + 50), static_cast<int16_t>(from.y + 20)};
    drag(from, to);
    ASSERT_EQ(live().size(), 1u);
    const GraphicObject *a = live()[0];
    EXPECT_EQ(a->anchorX, page(from).x);
    EXPECT_EQ(a->anchorY, page(from).y);
    EXPECT_EQ(a->value1, page(to).x - page(from).x);
    EXPECT_EQ(a->value3, 0);
    EXPECT_EQ(a->value4, 3600);
    // A drag tool's press empties the selection, whatever comes of it.
    deselectAll(doc_);
    const std::string before = saved();
    for (int16_t tool : {kToolCentreEllipse, kToolArcTool}) {
        vyrWinSendEvent(window_, evToolChosen, tool, 0);
        drag(from, {from.x, static_cast<int16_t>(from.y + 1)});  // too small
        vyrWinSendEvent(window_, evToolChosen, tool, 0);
        press(from);
        moveTo({static_cast<int16_t>(from.x + 40), static_cast<int16_t>(from.y + 40)});
        escape();
        release({static_cast<int16_t>(from.x + 40), static_cast<int16_t>(from.y + 40)});
        vyrWinSendEvent(window_, evToolChosen, tool, 0);
        press(from);
        moveTo({static_cast<int16_t>(from.x + 40), static_cast<int16_t>(from.y + 40)});
        press({static_cast<int16_t>(from.x + 40), static_cast<int16_t>(from.y + 40)}, 0, 2);
        vyrWinSendEvent(window_, evToolChosen, tool, 0);
        click(from);  // no move
    }
    EXPECT_EQ(live().size(), 1u);
    EXPECT_TRUE(saved() == before);
}

TEST_F(ArcTools, TypedAnglesAreStoredInTenthsWithinOneTurn) {
    struct Case {
        double degrees;
        int16_t isEnd, stored;
    } cases[] = {{45, 0, 450}, {360, 1, 3600}, {360, 0, 0}, {-10, 0, -100}, {725.5, 0, 55}, {0, 1, 3600},
                 {-370, 1, -100}};
    for (const Case &c : cases) EXPECT_EQ(typedArcAngle(c.degrees, c.isEnd), c.stored) << c.degrees;
}

// Bounds and drawing agree for angles of any sign and for arcs that wrap:
// the arc's pixels all lie within its bounds, and its bounds reach them.
TEST_F(ArcTools, NegativeAndWrappingAnglesGiveTheBoundsOfTheArcDrawn) {
    struct Case {
        int16_t start, end;
        bool full;  // spans the whole ellipse
    } cases[] = {{-100, 900, false}, {2700, 900, false}, {-100, 3600, true}, {-900, 0, false}, {0, 3600, true},
                 {900, -900, false}, {-3600, 0, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.start);
        clearDrawing(doc_, 0);
        ASSERT_EQ(createArcObject(window_, 0, 0, 2000, 1000, c.start, c.end), 1);
        const VyrRect b = live()[0]->bounds;
        if (c.full) {
            EXPECT_EQ(b.w, 4001);
            EXPECT_EQ(b.h, 2001);
        }
        // The arc as the layer draws it, flattened: every point within the bounds.
        VyrPoint p[kVyrArcMaxPoints];
        uint8_t f[kVyrArcMaxPoints];
        const int16_t n = vyrArcPoints(p, f, 0, 0, 2000, 1000, c.start, c.end, 0);
        ASSERT_GT(n, 0);
        // End points of the arc's pieces lie on it (control points may not).
        int32_t x1 = 32767, x2 = -32768, y1 = 32767, y2 = -32768;
        for (int k = 0; k < n; k += 3) {
            x1 = std::min<int32_t>(x1, p[k].x), x2 = std::max<int32_t>(x2, p[k].x);
            y1 = std::min<int32_t>(y1, p[k].y), y2 = std::max<int32_t>(y2, p[k].y);
        }
        EXPECT_LE(b.x, x1 + 1);
        EXPECT_GE(b.x + b.w, x2 - 1);
        EXPECT_LE(b.y, y1 + 1);
        EXPECT_GE(b.y + b.h, y2 - 1);
        // ... and no larger than the arc and its centre need.
        EXPECT_GE(b.x, std::min<int32_t>(x1, 0) - 2);
        EXPECT_LE(b.x + b.w, std::max<int32_t>(x2, 0) + 3);
    }
}

struct Answer {
    std::function<void(VyrForm *)> fill;
    int16_t press = 16;
    std::string shownStart;
};
Answer g_answer;

void answerArc(void *) {
    VyrForm *form = vyrFormStackAt(0);
    if (!form) return;
    char text[40] = "";
    vyrObjGetText(form, 4, text, sizeof text);
    g_answer.shownStart = text;
    if (g_answer.fill) g_answer.fill(form);
    pfTestPostClick(form->clientWindow, g_answer.press);
}

TEST_F(ArcTools, TheArcDialogEditsTheArcAndMarksTheDrawingModified) {
    doc_->unit = 1;  // cm
    ASSERT_EQ(createArcObject(window_, 0, 0, 600, 300, 455, 1800), 1);
    GraphicObject *a = live()[0];
    const std::string before = saved();
    // Cancel changes nothing.
    g_answer = Answer{};
    g_answer.press = 17;
    pfTestPostCall(answerArc, nullptr);
    doc_->modified = 0;
    EXPECT_EQ(editArc(doc_, a, 0, 0), 1);
    EXPECT_EQ(doc_->modified, 0);
    EXPECT_TRUE(saved() == before);
    EXPECT_EQ(g_answer.shownStart, "45");
    // OK with new values.
    g_answer = Answer{};
    g_answer.fill = [](VyrForm *f) {
        vyrObjSetText(f, 4, "-10");
        vyrObjSetText(f, 7, "360");
        vyrObjSetText(f, 11, "2");
    };
    pfTestPostCall(answerArc, nullptr);
    EXPECT_EQ(editArc(doc_, a, 0, 0), 1);
    EXPECT_EQ(a->value3, -100);
    EXPECT_EQ(a->value4, 3600);
    EXPECT_EQ(a->value1, 1200);
    EXPECT_EQ(a->bounds.w, 2401) << "the bounds of the whole turn it now spans";
    EXPECT_EQ(doc_->modified, 1);
}

}  // namespace
