#pragma once
// A drawing window on the offscreen platform, opened as New opens one, with
// the program's own library; alerts are recorded and answered from a queue.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "app/chart/chartdrawing.h"
#include "app/drawing/docwindow.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/drawhooks.h"
#include "app/drawing/drawwin.h"
#include "app/drawing/graphic.h"
#include "app/files/drawfile_services.h"
#include "layer/core/vyrwin.h"
#include "platform/pf_window.h"
#include "tests/support/boxes.h"
#include "tests/support/layer_fixture.h"
#include "tests/support/test_paths.h"

namespace drawwintest {

inline std::vector<std::string> &boxes() { return testsupport::boxTexts(); }
// Answers of the next boxes, in order; a box finds none: its default button.
inline std::deque<int> &answers() {
    static std::deque<int> a;
    return a;
}
inline int32_t deskCallback(VyrWindow *, int32_t, intptr_t, intptr_t) { return 1; }
// The hooks by which the program's drawing windows reach the chart core and
// the drawing files above them, as its composition root installs them.
inline void installDrawingHooks() {
    setDrawingChartHooks(chartHooksForDrawings());
    setDrawingFileHooks(fileHooksForDrawings());
}

class DrawingWindow : public testsupport::LayerTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LayerTest::SetUp());
        answers().clear();
        testsupport::boxAnswerBy() = [](const testsupport::Box &box) {
            if (answers().empty()) return box.defaultButton;
            const int a = answers().front();
            answers().pop_front();
            return a;
        };
        initGraphicClasses();
        initGraphicDefaults();
        installDrawingHooks();
        desk_ = vyrWinCreate(nullptr, 0, 0, 0, "", deskCallback);
        ASSERT_NE(desk_, nullptr);
        window_ = openDrawing("", 0, 1, 1);
        ASSERT_NE(window_, nullptr);
        doc_ = drawingOf(window_);
        ASSERT_NE(doc_, nullptr);
        settle();
    }
    void TearDown() override {
        for (int16_t i = 0; VyrWindow *w = vyrWinGet(i);) {
            if (w->kind != 1) {
                ++i;
                continue;
            }
            if (DrawingDoc *d = drawingOf(w)) d->modified = 0;
            vyrWinSetNoPaint(w, 0);
            if (!vyrWinDelete(w)) ++i;
        }
        if (vyrWinDesk()) vyrWinDelete(vyrWinDesk());
        pfProcessEvents();
        setDrawingChartHooks({});
        setDrawingFileHooks({});
        testsupport::boxAnswerBy() = nullptr;
        LayerTest::TearDown();
    }
    void settle() {
        for (int i = 0; i < 3; ++i) pfProcessEvents();
    }
    void repaint() {
        PfPaintInfo info;
        info.rects.push_back(PfRect{0, 0, pfClientWidth(window_->clientWindow), pfClientHeight(window_->clientWindow)});
        pfSend(window_->clientWindow, pmPaint, 0, 0, &info);
    }
    uint32_t pixel(int x, int y) const { return pfPixel(window_->clientWindow, x, y); }
    int32_t command(int16_t id) { return vyrWinSendEvent(window_, evCommand, id, 0); }
    int32_t state(int16_t id) { return vyrWinSendEvent(window_, evQueryMenuState, id, 0); }

    VyrWindow *desk_ = nullptr;
    VyrWindow *window_ = nullptr;
    DrawingDoc *doc_ = nullptr;
};

}  // namespace drawwintest
