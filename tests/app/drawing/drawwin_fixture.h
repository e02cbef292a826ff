#pragma once
// A drawing window on the offscreen platform, opened as New opens one, with
// the program's own library; alerts are answered from a queue.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "app/drawing/docwindow.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/drawwin.h"
#include "app/drawing/graphic.h"
#include "layer/core/vyrapp.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrwin.h"
#include "platform/pf_system.h"
#include "platform/pf_window.h"
#include "tests/support/test_paths.h"

namespace drawwintest {

inline std::vector<std::string> &boxes() {
    static std::vector<std::string> b;
    return b;
}
inline std::deque<int> &answers() {
    static std::deque<int> a;
    return a;
}
inline int answerBox(const std::string &, const std::string &text, const std::vector<std::string> &, int def) {
    boxes().push_back(text);
    if (answers().empty()) return def;
    const int a = answers().front();
    answers().pop_front();
    return a;
}
inline int32_t deskCallback(VyrWindow *, int32_t event, intptr_t, intptr_t) { return event == evQueryMenuState ? 1 : 1; }

class DrawingWindow : public ::testing::Test {
protected:
    void SetUp() override {
        pfSetMessageBoxHook(answerBox);
        boxes().clear();
        answers().clear();
        ASSERT_EQ(vyrAppInit("Zelk"), 1);
        ASSERT_EQ(vyrRsrcOpen((testpaths::binDir() + "/ZELK.LIB").c_str()), 1);
        initGraphicClasses();
        initGraphicDefaults();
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
        vyrRsrcClose();
        vyrAppExit();
        pfSetMessageBoxHook(nullptr);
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
