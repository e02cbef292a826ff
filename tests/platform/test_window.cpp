// Messages to a window from other threads: the client is found by the data
// it carries, and every sender that waits is answered exactly once, also when
// the window goes first.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/pf_system.h"
#include "platform/pf_window.h"

namespace {

struct Seen {
    int code;
    intptr_t p1, p2;
    bool data;
};
std::vector<Seen> g_seen;  // GUI thread only
PfWindow *g_selfDestroying = nullptr;

// Answers p1 + p2; code 5001 destroys its own window first.
intptr_t answeringProc(PfWindow *, const PfMessage &m) {
    if (m.code < pmFirstUser) return 0;
    g_seen.push_back(Seen{m.code, m.p1, m.p2, m.data != nullptr});
    if (m.code == 5001 && g_selfDestroying) {
        PfWindow *frame = g_selfDestroying;
        g_selfDestroying = nullptr;
        pfFrameDestroy(frame);
    }
    return m.p1 + m.p2;
}

// One waiting sender's answer, and how often and where it came.
struct Reply {
    std::atomic<int> calls{0};
    std::atomic<intptr_t> answer{-1};
    std::atomic<bool> onGui{false};
};

void replied(void *context, intptr_t answer) {
    auto *r = static_cast<Reply *>(context);
    r->answer = answer;
    r->onGui = pfIsGuiThread();
    ++r->calls;
}

class PfWindowPosts : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pfGuiStart("window test"));
        g_seen.clear();
        frame = pfFrameCreate(PfFrameSpec{}, answeringProc, nullptr, &client);
        ASSERT_NE(frame, nullptr);
        pfWindowSetData(client, &owner);
    }
    void TearDown() override {
        if (frame) pfFrameDestroy(frame);
        pfProcessEvents();
        EXPECT_EQ(pfAwaitedCount(), 0);
        pfGuiStop();
    }
    PfWindow *frame = nullptr;
    PfWindow *client = nullptr;
    int owner = 0;  // only its address matters
};

TEST_F(PfWindowPosts, OnlyTheDataAClientCarriesNamesIt) {
    int other = 0, frameData = 0;
    pfWindowSetData(frame, &frameData);
    struct Case {
        const char *what;
        const void *owner;
        bool reaches;
    } before[] = {
        {"the client's data", &owner, true},
        {"data nobody carries", &other, false},
        {"the frame's data", &frameData, false},
        {"null", nullptr, false},
    };
    for (const Case &c : before) EXPECT_EQ(pfPostToOwner(c.owner, 4200, 1, 2), c.reaches) << c.what;

    pfWindowSetData(client, &other);  // the client now carries another record
    EXPECT_FALSE(pfPostToOwner(&owner, 4201, 0, 0));
    EXPECT_TRUE(pfPostToOwner(&other, 4202, 3, 4));
    pfWindowSetData(client, nullptr);
    EXPECT_FALSE(pfPostToOwner(&other, 4203, 0, 0));

    pfProcessEvents();
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[0].code, 4200);
    EXPECT_EQ(g_seen[1].code, 4202);
    EXPECT_EQ(g_seen[1].p1, 3);
    EXPECT_EQ(g_seen[1].p2, 4);
    EXPECT_FALSE(g_seen[1].data);
}

TEST_F(PfWindowPosts, AWaitingSenderGetsTheProceduresAnswerOnce) {
    Reply reply;
    std::thread sender([&] { EXPECT_TRUE(pfPostToOwner(&owner, 4300, 40, 2, replied, &reply)); });
    sender.join();
    EXPECT_EQ(pfAwaitedCount(), 1);
    EXPECT_EQ(reply.calls, 0);
    pfProcessEvents();
    EXPECT_EQ(reply.calls, 1);
    EXPECT_EQ(reply.answer, 42);
    EXPECT_TRUE(reply.onGui);
    EXPECT_EQ(pfAwaitedCount(), 0);
    pfProcessEvents();
    EXPECT_EQ(reply.calls, 1);
}

// The window goes with answers still to come: each sender hears 0 once, the
// procedure hears none of them, and nothing more reaches the window.
TEST_F(PfWindowPosts, DroppedMessagesAnswerTheirSendersWithZero) {
    Reply replies[3];
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(pfPostToOwner(&owner, 4400, 1, i, replied, &replies[i]));
    ASSERT_TRUE(pfPostToOwner(&owner, 4401, 0, 0));  // one that nobody waits for
    EXPECT_EQ(pfAwaitedCount(), 3);
    pfFrameDestroy(frame);
    frame = nullptr;
    for (const Reply &r : replies) {
        EXPECT_EQ(r.calls, 1);
        EXPECT_EQ(r.answer, 0);
    }
    EXPECT_EQ(pfAwaitedCount(), 0);
    EXPECT_FALSE(pfPostToOwner(&owner, 4402, 0, 0));
    pfProcessEvents();
    EXPECT_TRUE(g_seen.empty());
    for (const Reply &r : replies) EXPECT_EQ(r.calls, 1);
}

// A procedure that destroys its own window while answering: its sender gets
// the answer, the one queued behind it 0.
TEST_F(PfWindowPosts, AWindowThatGoesWhileAnsweringStillAnswersItsSender) {
    Reply first, second;
    g_selfDestroying = frame;
    ASSERT_TRUE(pfPostToOwner(&owner, 5001, 5, 6, replied, &first));
    ASSERT_TRUE(pfPostToOwner(&owner, 5002, 7, 8, replied, &second));
    pfProcessEvents();
    frame = nullptr;
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(first.answer, 11);
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(second.answer, 0);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_FALSE(pfPostToOwner(&owner, 5003, 0, 0));
}

// Senders post while the window is destroyed: a post either fails and never
// answers, or is answered exactly once, and none reaches a window that is gone.
TEST_F(PfWindowPosts, PostsRacingTheDestructionAreAnsweredOnceOrRefused) {
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        if (!frame) {
            frame = pfFrameCreate(PfFrameSpec{}, answeringProc, nullptr, &client);
            ASSERT_NE(frame, nullptr);
            pfWindowSetData(client, &owner);
        }
        constexpr int kSenders = 3, kEach = 40;
        std::vector<Reply> replies(kSenders * kEach);
        std::atomic<int> accepted{0};
        std::atomic<bool> go{false};
        std::vector<std::thread> senders;
        for (int s = 0; s < kSenders; ++s)
            senders.emplace_back([&, s] {
                while (!go) std::this_thread::yield();
                for (int i = 0; i < kEach; ++i)
                    if (pfPostToOwner(&owner, 4500, 1, 1, replied, &replies[s * kEach + i])) ++accepted;
            });
        go = true;
        std::this_thread::sleep_for(std::chrono::microseconds(50 * (round % 6)));
        if (round % 2) pfProcessEvents();  // some answered before the window goes
        pfFrameDestroy(frame);
        frame = nullptr;
        for (std::thread &t : senders) t.join();
        pfProcessEvents();
        int answered = 0;
        for (const Reply &r : replies) {
            EXPECT_LE(r.calls, 1);
            if (r.calls == 1) {
                ++answered;
                EXPECT_TRUE(r.answer == 0 || r.answer == 2) << r.answer;
            }
        }
        EXPECT_EQ(answered, accepted);
        EXPECT_EQ(pfAwaitedCount(), 0);
    }
}

}  // namespace

namespace {
class PfWindowPixels : public PfWindowPosts {};

TEST_F(PfWindowPixels, ScrollingAnAreaMovesOnlyItsOwnPixels) {
    const int w = pfClientWidth(client), h = pfClientHeight(client);
    ASSERT_GT(h, 100);
    pfFillRect(client, PfRect{0, 0, w, 40}, 0x0000FF);       // a header above the area
    pfFillRect(client, PfRect{0, 40, w, h - 40}, 0xFFFFFF);  // the area
    pfFillRect(client, PfRect{0, h - 10, w, 10}, 0xFF0000);  // its last rows
    const PfRect area{0, 40, w, h - 40};
    // Moves by a part of the area, by the whole of it either way, and by more.
    for (int dy : {-10, -(h - 40), h - 40, -(h - 40) - 5}) {
        const struct {
            int dy;
        } c{dy};
        pfFillRect(client, PfRect{0, 40, w, h - 40}, 0xFFFFFF);
        pfFillRect(client, PfRect{0, h - 10, w, 10}, 0xFF0000);
        pfScrollPixels(client, area, 0, c.dy);
        for (int y = 0; y < 40; y += 13) EXPECT_EQ(pfPixel(client, 5, y), 0x0000FFu) << "dy " << c.dy << " row " << y;
        if (c.dy == -10) {
            EXPECT_EQ(pfPixel(client, 5, h - 15), 0xFF0000u) << "the moved rows";
        }
    }
}
}  // namespace
