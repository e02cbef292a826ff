// What saving and opening a drawing send to an X display, counted on the
// program's connection: the progress form's requests and nothing for the
// drawing window under it, however many objects it holds. Runs on X only
// (its CTest entry starts an X server of its own with xvfb-run).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "app/drawing/objcreate.h"
#include "app/files/drawfile_services.h"
#include "app/drawing/objlist.h"
#include "layer/core/vyrprogress.h"
#include "platform/pf_window.h"
#include "tests/app/drawing/drawwin_fixture.h"

namespace {

int g_paints = 0;
VyrEventCallback g_handler = nullptr;
int32_t countingHandler(VyrWindow *w, int32_t event, intptr_t p1, intptr_t p2) {
    if (event == evPaint) ++g_paints;
    return g_handler(w, event, p1, p2);
}

class DisplayRequests : public drawwintest::DrawingWindow {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(DrawingWindow::SetUp());
        if (pfDisplayRequests() < 0) GTEST_SKIP() << "no X display: the test runs under xvfb-run";
        dir_ = testpaths::scratchDir();
        g_handler = window_->callback;
        window_->callback = countingHandler;
    }
    void TearDown() override {
        if (g_handler) window_->callback = g_handler;
        g_handler = nullptr;
        DrawingWindow::TearDown();
    }
    // Narrow boxes side by side, rows of 100.
    void fill(int32_t count) {
        for (int32_t i = 0; i < count; ++i) {
            const auto x = static_cast<int16_t>(-3000 + i % 100 * 60), y = static_cast<int16_t>(-3000 + i / 100 * 60);
            const VyrBox b{x, y, static_cast<int16_t>(x + 40), static_cast<int16_t>(y + 40)};
            ASSERT_EQ(createRectObject(window_, &b), 1);
        }
    }
    // Whatever the window system still has to say is said.
    void idle() {
        for (int i = 0; i < 10; ++i) {
            pfProcessEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // Requests sent, and paints of the drawing window, while `work` runs.
    int64_t requestsOf(const std::function<void()> &work, int *paints) {
        idle();
        g_paints = 0;
        const int64_t before = pfDisplayRequests();
        work();
        const int64_t sent = pfDisplayRequests() - before;
        *paints = g_paints;
        return sent;
    }
    std::string dir_;
};

TEST_F(DisplayRequests, ObjectsAddNothingButAProgressFormAndTheWindowWaits) {
    int paints = 0;
    // One progress form, shown, its bar moved through every percentage,
    // closed (the first one loads what forms use).
    const auto oneForm = [] {
        VyrProgress *p = vyrProgressOpen(nullptr, "Saving", 0);
        for (int16_t percent = 1; percent <= 100; ++percent) vyrProgressSet(p, percent, "");
        vyrProgressClose(p);
    };
    requestsOf(oneForm, &paints);
    // A save's or a read's own form also shows its title and message.
    const int64_t form = requestsOf(oneForm, &paints) + 50;
    ASSERT_GT(form, 50);

    // Each save and read is done once before it is counted: the window
    // takes its name, the wait pointer its cursor.
    const auto save = [&](const std::string &path) {
        return requestsOf([&] { ASSERT_EQ(saveDrawingCmd(doc_, path.c_str(), 0, 0), 1); }, &paints);
    };
    VyrWindow *w = openDrawing("", 0, 1, 1);
    ASSERT_NE(w, nullptr);
    DrawingDoc *d = drawingOf(w);
    const auto read = [&](const std::string &path) {
        return requestsOf([&] { ASSERT_EQ(readDrawingFile(d, path.c_str()), 1); }, &paints);
    };
    // Too few objects for a progress form.
    fill(100);
    const std::string small = dir_ + "/small.zgf", big = dir_ + "/big.zgf";
    save(small);
    const int64_t savingFew = save(small);
    EXPECT_EQ(paints, 0);
    read(small);
    const int64_t readingFew = read(small);

    fill(9900);
    save(big);
    for (bool due : {false, true}) {
        SCOPED_TRACE(due ? "paint due" : "painted");
        const int64_t saving = requestsOf(
            [&] {
                if (due) vyrWinRedraw(window_, nullptr);
                ASSERT_EQ(saveDrawingCmd(doc_, big.c_str(), 0, 0), 1);
            },
            &paints);
        EXPECT_LE(saving - savingFew, form) << "10,000 objects add a progress form, and nothing else";
        EXPECT_EQ(paints, 0) << "the drawing window was painted during the save";
    }
    idle();
    EXPECT_GE(g_paints, 1) << "the paint held back is not lost";

    read(big);
    EXPECT_LE(read(big) - readingFew, form);
    EXPECT_GE(objListCount(d->objects, 0), 10000);
    d->modified = 0;
}

}  // namespace
