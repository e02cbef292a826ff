/*
 * Builds a desk window and an open table window for each test, then lets the test send input and
 * read back cells, pixels and box texts. SetUp empties the answer queue and the filled-box record
 * first, because both are function-local statics that carry over from one test to the next. Mouse
 * helpers take coordinates counted from the top of the client area, and the cell helpers get
 * theirs from cellRect. The filled-box record grows only while drawing goes through the driver
 * recordingScreen returns, which the fixture does not put in place.
 */
#pragma once
// A worksheet window on the offscreen platform, made by newTableDocument with
// the program's own library, and driven through the layer as the system
// would: key, mouse and paint messages to its client window.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "app/worksheet/tablecmd.h"
#include "app/worksheet/tabledoc.h"
#include "app/worksheet/tableedit.h"
#include "app/worksheet/coltype.h"
#include "app/worksheet/export.h"
#include "app/worksheet/tableclip.h"
#include "app/worksheet/tablesettings.h"
#include "app/worksheet/tablewin.h"
#include "layer/core/vyrapp.h"
#include "layer/core/vyrmenu.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrwin.h"
#include "layer/graphics/vyrscreen.h"
#include "layer/graphics/vyrvgc.h"
#include "platform/pf_menu.h"
#include "platform/pf_system.h"
#include "platform/pf_window.h"
#include "tests/support/boxes.h"
#include "tests/support/layer_fixture.h"
#include "tests/support/test_paths.h"

namespace wintest {

// Message boxes (the shared recorder's texts), answered from a queue (the
// default when it is empty).
inline constexpr auto &boxes = testsupport::boxTexts;
inline std::deque<int> &answers() {
    static std::deque<int> a;
    return a;
}
// Takes answers in order: with 6 and 7 queued, the first box gets 6, the second 7, and a third its
// own default button.
inline int answerFromQueue(const testsupport::Box &box) {
    if (answers().empty()) return box.defaultButton;
    const int a = answers().front();
    answers().pop_front();
    return a;
}

inline int16_t deskHelpIds(int16_t command) { return static_cast<int16_t>(command + 1000); }
inline int32_t deskCallback(VyrWindow *, int32_t, intptr_t, intptr_t) { return 1; }

// Boxes the screen device fills, with the mix in force: what was inverted.
struct FilledBox {
    int16_t x1, y1, x2, y2;  // device corners (bottom-up)
    int16_t mix;
};
inline std::vector<FilledBox> &filledBoxes() {
    static std::vector<FilledBox> b;
    return b;
}
// Notes the mix before passing the call on, so the box is still drawn and pixel tests see the same
// screen.
inline void recordingBox(VyrVgc *vgc, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    filledBoxes().push_back({x1, y1, x2, y2, vgc->mix});
    vyrScreenDriver.box(vgc, x1, y1, x2, y2);
}
// The copy is made at the first call and shared afterwards; only its box entry differs from
// vyrScreenDriver.
inline VyrDriver &recordingScreen() {
    static VyrDriver d = [] {
        VyrDriver copy = vyrScreenDriver;
        copy.box = recordingBox;
        return copy;
    }();
    return d;
}
// Pixels inverted by exclusive-or boxes since the last clear, clipped to an area.
inline int64_t invertedPixels(VyrVgc *vgc, const VyrRect &area) {
    int64_t n = 0;
    for (const FilledBox &b : filledBoxes()) {
        // Each exclusive-or box counts in full, so an area inverted twice adds twice although the
        // screen is back as it was.
        if (b.mix != kVyrMixXor) continue;
        // Turns bottom-up rows into top-down ones: with deviceHeight 100, a box from y 90 to 99
        // covers rows 0 to 9.
        const int top = vgc->deviceHeight - 1 - std::max(b.y1, b.y2);
        const int bottom = vgc->deviceHeight - 1 - std::min(b.y1, b.y2);
        const int left = std::max<int>(std::min(b.x1, b.x2), area.x);
        const int right = std::min<int>(std::max(b.x1, b.x2), area.x + area.w - 1);
        const int t = std::max<int>(top, area.y), bo = std::min<int>(bottom, area.y + area.h - 1);
        // Both edges are inclusive, hence the + 1. The test also keeps a box that lies outside the
        // area in both directions from adding the product of two negative lengths.
        if (right >= left && bo >= t) n += int64_t{right - left + 1} * (bo - t + 1);
    }
    return n;
}

class TableWindow : public testsupport::LayerTest {
protected:
    void installHooks() override { testsupport::boxAnswerBy() = answerFromQueue; }
    void SetUp() override {
        answers().clear();
        filledBoxes().clear();
        // Saved before anything can fail, because TearDown runs and restores it even after a fatal
        // failure in SetUp.
        savedAutoTitles_ = autoTitlesSetting;
        autoTitlesSetting = 1;
        // A fatal failure in the base only returns from the base's own SetUp; this check stops the
        // rest here too.
        ASSERT_NO_FATAL_FAILURE(LayerTest::SetUp());
        desk_ = vyrWinCreate(nullptr, 0, 0, 0, "", deskCallback);
        ASSERT_NE(desk_, nullptr);
        desk_->helpIdCallback = deskHelpIds;
        window_ = newTableDocument(0x20, 2, 2);
        ASSERT_NE(window_, nullptr);
        doc_ = tableDocOf(window_);
        vyrWinOpen(window_, nullptr);
        settle();
        repaint();
    }
    void TearDown() override {
        // The index moves on only past windows that stay: those of another kind, and those whose
        // delete failed. After a successful delete the same index is looked up again. Without the
        // step after a failed delete the loop would not end.
        for (int16_t i = 0; VyrWindow *w = vyrWinGet(i);) {
            if (w->kind != 1) {
                ++i;
                continue;
            }
            if (TableDoc *d = tableDocOf(w)) d->modified = 0;
            vyrWinSetHandler(w, nullptr);
            if (!vyrWinDelete(w)) ++i;
        }
        if (vyrWinDesk()) vyrWinDelete(vyrWinDesk());
        pfProcessEvents();
        autoTitlesSetting = savedAutoTitles_;
        LayerTest::TearDown();
    }

    // Lets the window take its size and paint what is invalid.
    void settle() {
        // Events posted while one round is handled get a later round to run in.
        for (int i = 0; i < 3; ++i) pfProcessEvents();
    }

    // Input as the system delivers it.
    void key(PfKey k, int modifiers = 0) {
        PfKeyInfo info{k, false, 0, false, modifiers};
        pfSend(window_->clientWindow, pmChar, 0, 0, &info);
    }
    void type(const std::string &text) {
        // Each byte goes as its own message; the cast keeps bytes above 127 from turning negative.
        for (char c : text) {
            PfKeyInfo info{PfKey::None, true, static_cast<uint8_t>(c), false, 0};
            pfSend(window_->clientWindow, pmChar, 0, 0, &info);
        }
    }
    // With a client area 300 high, y = 10 is sent as 290.
    void mouse(PfMouseAction action, int button, int x, int y, int modifiers = 0) {
        // The system counts rows from the bottom.
        PfMouseInfo info{button, action, x, pfClientHeight(window_->clientWindow) - y, modifiers};
        pfSend(window_->clientWindow, action == PfMouseAction::Move ? pmMouseMove : pmButton, 0, 0, &info);
    }
    void press(int x, int y, int button = 1, int modifiers = 0) { mouse(PfMouseAction::Down, button, x, y, modifiers); }
    void release(int x, int y, int button = 1) { mouse(PfMouseAction::Up, button, x, y); }
    void moveTo(int x, int y) { mouse(PfMouseAction::Move, 0, x, y); }
    // Modifiers go with the press only; the release is sent without them.
    void click(int x, int y, int button = 1, int modifiers = 0) {
        press(x, y, button, modifiers);
        release(x, y, button);
    }
    // The middle of a cell on screen.
    int cellX(int32_t column) const {
        const VyrRectl r = cellRect(window_, 0, column);
        return r.x + r.w / 2;
    }
    int cellY(int32_t line) const {
        const VyrRectl r = cellRect(window_, line, 0);
        return r.y + r.h / 2;
    }
    void clickCell(int32_t line, int32_t column, int modifiers = 0) { click(cellX(column), cellY(line), 1, modifiers); }

    std::string cell(int32_t line, int32_t column) const { return tableDocCell(doc_, line, column); }
    // A failed assertion here returns from put only, so the calling test carries on with the cell
    // unset.
    void put(int32_t line, int32_t column, const char *text) { ASSERT_EQ(setCell(window_, line, column, text, 0), 1); }
    // Both ends of the selection are the same cell, where range passes two different corners.
    void caretAt(int32_t line, int32_t column, int16_t pos = -2) {
        setTableSelection(window_, line, column, line, column, pos, 1, 1, 1);
    }
    void range(int32_t line, int32_t column, int32_t extentLine, int32_t extentColumn) {
        setTableSelection(window_, line, column, extentLine, extentColumn, -1, 1, 1, 1);
    }
    bool shown(const char *part) const {
        for (const std::string &b : boxes())
            if (b.find(part) != std::string::npos) return true;
        return false;
    }
    uint32_t pixel(int x, int y) const { return pfPixel(window_->clientWindow, x, y); }
    // Repaints the whole client now, as the system's paint message would.
    void repaint() {
        PfPaintInfo info;
        info.rects.push_back(PfRect{0, 0, pfClientWidth(window_->clientWindow), pfClientHeight(window_->clientWindow)});
        pfSend(window_->clientWindow, pmPaint, 0, 0, &info);
    }

    // TearDown finds the windows through vyrWinGet and vyrWinDesk, not through these pointers, so
    // a test that deletes one must stop using its pointer.
    VyrWindow *desk_ = nullptr;
    VyrWindow *window_ = nullptr;
    TableDoc *doc_ = nullptr;
    int16_t savedAutoTitles_ = 1;
};

}  // namespace wintest
