// The tool palette's pressed button, the keep-the-tool preference and the
// info bar's chart read-out, driven through the drawing window.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/chart/chartdrawing.h"
#include "app/drawing/docwindow.h"
#include "app/drawing/palette.h"
#include "app/drawing/selection.h"
#include "layer/core/vyraccess.h"
#include "layer/core/vyrwingeom.h"
#include "platform/pf_form.h"
#include "tests/app/drawing/mouse_fixture.h"

using namespace drawwintest;

namespace {

int16_t g_returnToSelect = 1;
void preferences(DrawingPreferences *p) { p->returnToSelectTool = g_returnToSelect; }

class Palette : public MouseDriven {
protected:
    void TearDown() override {
        setDrawingPreferencesSource(nullptr);
        MouseDriven::TearDown();
    }
    int pressed(int16_t tool) { return vyrObjIsSelected(doc_->toolForm, tool) ? 1 : 0; }
    // A point given in centimetres from the page's left and bottom edges, as charts place things.
    VyrPoint at(double x, double y) {
        int16_t px = 0, py = 0;
        worldToDevice(doc_->screenVgc, x, doc_->page.h / 600.0 - y, &px, &py);
        return device(px, py);
    }
};

}  // namespace

TEST_F(Palette, TheCurrentToolsButtonLooksPressed) {
    EXPECT_EQ(pressed(kToolSelect), 1);
    chooseTool(window_, kToolRectangle);
    EXPECT_EQ(pressed(kToolRectangle), 1);
    EXPECT_EQ(pressed(kToolSelect), 0);
    // Clicked as a person does: the new one goes down, and a second click keeps it down.
    for (int twice = 0; twice < 2; ++twice) {
        pfTestPostClick(doc_->toolForm->clientWindow, kToolLine);
        settle();
        EXPECT_EQ(doc_->currentTool, kToolLine);
        EXPECT_EQ(pressed(kToolLine), 1) << twice;
        EXPECT_EQ(pressed(kToolRectangle), 0);
    }
    // Distort without a selection falls back to select, and so does the pressed button.
    chooseTool(window_, kToolDistort);
    EXPECT_EQ(pressed(kToolSelect), 1);
    EXPECT_EQ(pressed(kToolDistort), 0);
}

TEST_F(Palette, TheKeepToolPreferenceDecidesTheToolAfterAnObject) {
    setDrawingPreferencesSource(preferences);
    for (int16_t keep : {1, 0}) {
        g_returnToSelect = keep ? 0 : 1;
        chooseTool(window_, kToolRectangle);
        drag(device(-1000, -1000), device(1000, 500));
        EXPECT_EQ(doc_->lastCreated->type, kObjRect) << keep;
        EXPECT_EQ(doc_->currentTool, keep ? kToolRectangle : kToolSelect) << keep;
        EXPECT_EQ(pressed(doc_->currentTool), 1) << keep;
    }
}

TEST_F(Palette, ShiftOverAChartReadsTheAxesValues) {
    doc_->unit = 1;  // centimetres
    doc_->chart = allocChartDef();
    ASSERT_NE(doc_->chart, nullptr);
    ChartDef &c = *doc_->chart;
    ChartAxis &x = c.axis(kAxisX), &y = c.axis(kAxisY), &z = c.axis(kAxisZ);
    for (ChartAxis *a : {&x, &y, &z}) {
        a->placement[0] = 3.0;
        a->placement[1] = 4.0;
        a->length = 10.0;
    }
    x.scaleMode = kAxisX;
    x.minimum = 0.0;
    x.maximum = 100.0;
    y.scaleMode = kAxisY;
    y.logarithmic = 1;
    y.logKind = 2;
    y.minimum = 1.0;
    y.maximum = 1e5;
    z.scaleMode = kAxisZ;
    z.minimum = -1.0;
    z.maximum = 1.0;
    struct Case {
        const char *what;
        int16_t kind, subkind, kindOption, shift;
        bool readout;
        char label;
        double second;  // at 2.5 cm above the axis origin
    } cases[] = {
        {"XY line, log Y", 1, 1, 0, 3, true, 'y', std::pow(10.0, 1.25)},
        {"without Shift", 1, 1, 0, 0, false, 0, 0},
        {"a line subkind without it", 1, 4, 0, 3, false, 0, 0},
        {"bars while the kind option is clear", 2, 9, 0, 3, true, 'y', std::pow(10.0, 1.25)},
        {"bars with the kind option set", 2, 9, 1, 3, false, 0, 0},
        {"iso-lines read the Z axis", 9, 3, 0, 3, true, 'z', -0.5},
    };
    for (const Case &k : cases) {
        c.kind = k.kind;
        c.subkind = k.subkind;
        c.kindOption = k.kindOption;
        const VyrPoint p = at(3.0 + 2.5, 4.0 + 2.5);
        moveTo(p, k.shift);
        const std::string text = infoBarText(doc_);
        showPosition(window_, p.x, p.y, 1);
        // Without a read-out the field shows the pointer's position.
        EXPECT_EQ(text != infoBarText(doc_), k.readout) << k.what << ": " << text;
        if (!k.readout) continue;
        double xv = 0.0, second = 0.0;
        char label = 0;
        ASSERT_EQ(std::sscanf(text.c_str(), "x=%lf  %c=%lf", &xv, &label, &second), 3) << text;
        // Where the pointer is, in centimetres from the page's left and top edges.
        double px = 0.0, py = 0.0;
        ASSERT_EQ(std::sscanf(infoBarText(doc_), "x=%lf  y=%lf", &px, &py), 2);
        const double above = doc_->page.h / 600.0 - py - 4.0;
        EXPECT_EQ(label, k.label) << k.what;
        EXPECT_NEAR(xv, (px - 3.0) * 10.0, 0.06) << k.what;
        const double expected = k.label == 'z' ? -1.0 + above / 5.0 : std::pow(10.0, above / 2.0);
        EXPECT_NEAR(second, expected, std::fabs(expected) * 0.01) << k.what;
        EXPECT_NEAR(second, k.second, std::fabs(k.second) * 0.05 + 0.01) << k.what;
    }
}

TEST_F(Palette, ASmallWindowShowsEveryToolAndTheInfoBarsSwitches) {
    VyrRect frame{0, 0, 700, 550}, client;
    vyrWinCalcFrameRect(window_, &frame, &client, 1);
    vyrWinSetRect(window_, &client);
    // The window snaps to whole scroll units of the drawing.
    auto near = [&] { return std::abs(window_->clientArea.h - client.h) < kDrawingScrollUnit; };
    for (int i = 0; i < 20 && !near(); ++i) pfProcessEvents();
    ASSERT_TRUE(near()) << window_->clientArea.h;
    const int32_t above = window_->clientArea.h - doc_->infoForm->tree[0].h;
    int32_t right = 0;
    for (int16_t tool = kToolSelect; tool <= kToolRotate; ++tool) {
        const PfRect r = pfCtlRect(doc_->toolForm->clientWindow, tool);
        EXPECT_GT(r.h, 0) << tool;
        EXPECT_LE(r.y + r.h, above) << "tool " << tool << " lies under the info bar";
        right = std::max(right, r.x + r.w);
    }
    EXPECT_LE(right, window_->workArea.x) << "the drawing area covers tools";
    for (int16_t sw = 3; sw <= 5; ++sw) {
        const PfRect r = pfCtlRect(doc_->infoForm->clientWindow, sw);
        EXPECT_LE(r.x + r.w, window_->clientArea.w) << "switch " << sw << " lies beyond the window's edge";
    }
    // Back to a tall window (as tall as the screen lets it be): one column
    // again, the drawing area beside it.
    VyrRect tall{0, 0, 900, 1000};
    vyrWinCalcFrameRect(window_, &tall, &client, 1);
    vyrWinSetRect(window_, &client);
    for (int i = 0; i < 20 && window_->clientArea.h < 740; ++i) pfProcessEvents();
    ASSERT_GE(window_->clientArea.h, 740);
    const PfRect first = pfCtlRect(doc_->toolForm->clientWindow, kToolSelect);
    const PfRect last = pfCtlRect(doc_->toolForm->clientWindow, kToolRotate);
    EXPECT_EQ(last.x, first.x) << "one column";
    EXPECT_LE(first.x + first.w, window_->workArea.x);
}
