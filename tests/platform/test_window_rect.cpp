// Placing a window by its client rectangle: one call puts the client where it
// was asked, whatever the frame adds around it (menu bar, scroll bars) and
// whether or not the frame has been shown yet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pf_menu.h"
#include "platform/pf_system.h"
#include "platform/pf_window.h"

namespace {

intptr_t quietProc(PfWindow *, const PfMessage &) { return 0; }

std::vector<PfMenuEntry> twoTitles() {
    PfMenuEntry file{3, "~File", false, {PfMenuEntry{20, "~Open", false, {}}, PfMenuEntry{21, "~Save", false, {}}}};
    PfMenuEntry window{4, "~Window", false, {PfMenuEntry{30, "~Next", false, {}}}};
    return {file, window};
}

bool operator==(const PfRect &a, const PfRect &b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }
std::string show(const PfRect &r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" + std::to_string(r.h);
}

class ClientRect : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pfGuiStart("client rect test")); }
    void TearDown() override {
        for (PfWindow *f : frames) pfFrameDestroy(f);
        pfProcessEvents();
        pfGuiStop();
    }
    PfWindow *frameWith(bool menu, bool hScroll, bool vScroll) {
        PfFrameSpec spec;
        spec.hScroll = hScroll;
        spec.vScroll = vScroll;
        spec.title = "rect";
        PfWindow *client = nullptr;
        PfWindow *frame = pfFrameCreate(spec, quietProc, nullptr, &client);
        EXPECT_NE(frame, nullptr);
        if (!frame) return nullptr;
        frames.push_back(frame);
        if (menu) {
            EXPECT_TRUE(pfMenuBarSet(frame, twoTitles()));
        }
        return client;
    }
    std::vector<PfWindow *> frames;
};

struct Decor {
    bool menu, hScroll, vScroll;
};
const Decor kDecors[] = {{false, false, false}, {true, false, false}, {false, true, true}, {true, true, true}};

// Each rectangle in turn, on a frame not shown yet, then again once shown.
TEST_F(ClientRect, OneCallGivesTheClientTheRectangleAsked) {
    // Room above each for the decorations: the system keeps a frame on the screen.
    const PfRect rects[] = {{40, 60, 628, 469}, {10, 50, 202, 159}, {100, 80, 500, 300}};
    for (const Decor &d : kDecors) {
        PfWindow *client = frameWith(d.menu, d.hScroll, d.vScroll);
        ASSERT_NE(client, nullptr);
        std::string what = std::string(d.menu ? "menu " : "") + (d.hScroll ? "hbar " : "") + (d.vScroll ? "vbar" : "");
        // Hidden: every call after the first used to measure the frame from the size before.
        for (const PfRect &r : rects) {
            pfClientSetScreenRect(client, r);
            EXPECT_EQ(pfClientWidth(client), r.w) << what << " hidden, asked " << show(r);
            EXPECT_EQ(pfClientHeight(client), r.h) << what << " hidden, asked " << show(r);
        }
        pfWindowShow(client, true);
        pfProcessEvents();
        const PfRect &last = rects[std::size(rects) - 1];
        EXPECT_TRUE(pfClientScreenRect(client) == last) << what << " shown: " << show(pfClientScreenRect(client))
                                                         << ", asked " << show(last);
        for (const PfRect &r : rects) {
            pfClientSetScreenRect(client, r);
            pfProcessEvents();
            EXPECT_TRUE(pfClientScreenRect(client) == r) << what << " shown: " << show(pfClientScreenRect(client))
                                                          << ", asked " << show(r);
        }
    }
}

// Whatever rectangle is asked, the frame the user sees, title bar and border
// included, lies on the screen's free area, its title bar first.
TEST_F(ClientRect, AFrameAskedOffTheScreenIsPlacedAndSizedOnIt) {
    const PfRect screen = pfScreenRect();
    const PfRect asked[] = {{8, 8, screen.w, screen.h},
                            {-50, -30, 300, 200},
                            {screen.w - 100, screen.h - 50, 300, 200},
                            {screen.x + 20, screen.y - 5, 200, screen.h * 2}};
    for (const Decor &d : kDecors) {
        PfWindow *client = frameWith(d.menu, d.hScroll, d.vScroll);
        ASSERT_NE(client, nullptr);
        pfWindowShow(client, true);
        for (const PfRect &r : asked) {
            pfClientSetScreenRect(client, r);
            pfProcessEvents();
            const PfRect c = pfClientScreenRect(client);
            const int left = c.x - pfFrameClientLeft(pfFrameOf(client)), top = c.y - pfFrameClientTop(pfFrameOf(client));
            const int w = c.w + pfFrameExtraWidth(pfFrameOf(client)), h = c.h + pfFrameExtraHeight(pfFrameOf(client));
            const std::string what = "asked " + show(r) + ", frame " + show(PfRect{left, top, w, h});
            EXPECT_GE(left, screen.x) << what;
            EXPECT_GE(top, screen.y) << what;
            EXPECT_LE(left + w, screen.x + screen.w) << what;
            EXPECT_LE(top + h, screen.y + screen.h) << what;
        }
    }
}

// A menu bar put on a hidden frame after it was placed: the client keeps the
// size asked, the frame grows around it.
TEST_F(ClientRect, FrameExtraFollowsTheMenuBarOfAHiddenFrame) {
    PfWindow *client = frameWith(false, true, true);
    ASSERT_NE(client, nullptr);
    const PfRect r{40, 60, 628, 469};
    pfClientSetScreenRect(client, r);
    int plainExtra = pfFrameExtraHeight(client);
    ASSERT_TRUE(pfMenuBarSet(frames.back(), twoTitles()));
    EXPECT_GT(pfFrameExtraHeight(client), plainExtra) << "the menu bar is part of the frame's extra";
    pfClientSetScreenRect(client, r);
    EXPECT_EQ(pfClientWidth(client), r.w);
    EXPECT_EQ(pfClientHeight(client), r.h);
    pfWindowShow(client, true);
    pfProcessEvents();
    EXPECT_TRUE(pfClientScreenRect(client) == r) << show(pfClientScreenRect(client));
}

}  // namespace
