#pragma once
// A drawing window at 100 % driven by mouse and key events as the window
// system sends them, with the record list and the backing image to compare.
#include <cstring>
#include <string>
#include <vector>

#include "app/drawing/drawcoord.h"
#include "app/drawing/objcreate.h"
#include "app/drawing/objlist.h"
#include "tests/app/drawing/drawwin_fixture.h"

namespace drawwintest {

class MouseDriven : public DrawingWindow {
protected:
    void SetUp() override {
        DrawingWindow::SetUp();
        command(82);  // 100 %
        syncViewTransform(doc_);
        doc_->snapToGrid = 0;
        repaint();
    }
    GraphicObject *rect(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
        const VyrBox box{x1, y1, x2, y2};
        EXPECT_EQ(createRectObject(window_, &box), 1);
        return doc_->lastCreated;
    }
    // The records not deleted, in list order.
    std::vector<GraphicObject *> live() {
        std::vector<GraphicObject *> out;
        for (int32_t i = 1, n = objListCount(doc_->objects, 0); i <= n; ++i) {
            auto *o = static_cast<GraphicObject *>(objListGet(doc_->objects, i));
            if (o && !objListIsDeleted(o)) out.push_back(o);
        }
        return out;
    }
    VyrPoint device(int16_t x, int16_t y) {
        VyrPoint p{};
        vyrVgcMap(doc_->screenVgc, 2, x, y, &p.x, &p.y);
        return p;
    }
    int32_t mouse(int32_t event, int16_t button, int16_t pressed, VyrPoint at, int16_t shift = 0) {
        VyrMouseEvent e{button, pressed, 1, at.x, at.y, shift};
        return vyrWinSendEvent(window_, event, reinterpret_cast<intptr_t>(&e), 0);
    }
    void press(VyrPoint at, int16_t shift = 0, int16_t button = 1) { mouse(evButton, button, 1, at, shift); }
    void moveTo(VyrPoint at, int16_t shift = 0) { mouse(evMouseMove, 0, 0, at, shift); }
    void release(VyrPoint at, int16_t button = 1) { mouse(evButton, button, 0, at); }
    // A click as the window system sends it; a double click is a click and a second press.
    void click(VyrPoint at, int16_t shift = 0, int16_t button = 1) {
        mouse(evButton, button, 1, at, shift);
        mouse(evButton, button, 0, at, shift);
    }
    void doubleClick(VyrPoint at) {
        click(at);
        VyrMouseEvent e{1, 1, 2, at.x, at.y, 0};
        vyrWinSendEvent(window_, evButton, reinterpret_cast<intptr_t>(&e), 0);
        mouse(evButton, 1, 0, at);
    }
    void escape() {
        VyrKeyEvent k{8, 2, 0, 0};
        vyrWinSendEvent(window_, evKey, reinterpret_cast<intptr_t>(&k), 0);
    }
    // A drag in device pixels: press, a few moves on the way, release.
    void drag(VyrPoint from, VyrPoint to, int16_t shift = 0) {
        press(from, shift);
        vyrWinSendEvent(window_, evTimer, 0, 0);
        for (int i = 1; i <= 4; ++i)
            moveTo({static_cast<int16_t>(from.x + (to.x - from.x) * i / 4),
                    static_cast<int16_t>(from.y + (to.y - from.y) * i / 4)}, shift);
        release(to);
    }
    // Every record byte by byte, deleted ones too.
    std::vector<std::string> records() {
        std::vector<std::string> out;
        for (int32_t i = 1, n = objListCount(doc_->objects, 0); i <= n; ++i) {
            const void *r = objListGet(doc_->objects, i);
            if (!r) continue;
            const auto *b = static_cast<const char *>(r);
            out.emplace_back(b, static_cast<size_t>(objListDataSize(r)));
            out.back() += objListIsDeleted(r) ? 'D' : 'L';
        }
        return out;
    }
    std::vector<uint32_t> image() {
        std::vector<uint32_t> out;
        const int w = window_->clientArea.w, h = window_->clientArea.h;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) out.push_back(pixel(x, y));
        return out;
    }
};

}  // namespace drawwintest
