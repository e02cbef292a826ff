// Threads, cross-thread events, redraw requests and the window timer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "layer/core/vyrapp.h"
#include "layer/core/vyrthread.h"
#include "layer/core/vyrwin.h"
#include "platform/pf_system.h"
#include "platform/pf_thread.h"
#include "platform/pf_window.h"
#include "tests/support/boxes.h"
#include "tests/support/records.h"

namespace {

struct Heard {
    int32_t event;
    intptr_t p1;
    VyrRect rect;
};
std::mutex g_lock;
std::vector<Heard> g_heard;

int32_t answering(VyrWindow *, int32_t event, intptr_t p1, intptr_t) {
    Heard h{event, p1, {}};
    if (event == evPaint) h.rect = *reinterpret_cast<VyrRect *>(p1);
    {
        std::lock_guard<std::mutex> lock(g_lock);
        g_heard.push_back(h);
    }
    if (event == evQueryClose) return 1;
    if (event == 300) return 0x12345;  // more than 16 bits
    if (event == 302) return -2;
    if (event >= 310 && event < 320) return event * 2;
    return 1;
}

std::vector<Heard> heard(int32_t event) {
    std::lock_guard<std::mutex> lock(g_lock);
    std::vector<Heard> r;
    for (const Heard &h : g_heard)
        if (h.event == event) r.push_back(h);
    return r;
}

class CrossThread : public ::testing::Test {
protected:
    void SetUp() override {
        g_heard.clear();
        ASSERT_EQ(vyrAppInit("Zelk"), 1);
        desk = vyrWinCreate(nullptr, 0, 0, 0, "", answering);
        doc = vyrWinCreate(desk, 0x1f, 1, 2, "doc", answering);
        ASSERT_NE(doc, nullptr);
        vyrWinOpen(doc, nullptr);
        pfProcessEvents();
    }
    void TearDown() override {
        for (int16_t i = 0; VyrWindow *w = vyrWinGet(i);) {
            if (w->kind == 1) vyrWinDelete(w);
            else ++i;
        }
        if (vyrWinDesk()) vyrWinDelete(vyrWinDesk());
        pfProcessEvents();
        vyrAppExit();
    }
    // Waits, without running the loop, until n sends are queued and wait for
    // their answers; false on time-out.
    static bool untilQueued(int n) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (pfAwaitedCount() < n && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return pfAwaitedCount() >= n;
    }
    // Runs the loop until done is set or the time is up; false on time-out.
    static bool loopUntil(const std::atomic<bool> &done, int ms = 5000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done && std::chrono::steady_clock::now() < end) {
            pfProcessEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        pfProcessEvents();
        return done;
    }
    VyrWindow *desk = nullptr;
    VyrWindow *doc = nullptr;
    testsupport::BoxRecorder boxRecorder_;
};

TEST_F(CrossThread, SendFromTheGuiThreadIsDirectAndWhole) {
    EXPECT_EQ(vyrWinSendEvent(doc, 300, 7, 8), 0x12345);
    EXPECT_EQ(heard(300).size(), 1u);  // before the send returned
}

TEST_F(CrossThread, SendFromAWorkerGetsTheLowSixteenBits) {
    std::atomic<bool> done{false};
    int32_t big = 0, negative = 0;
    std::thread worker([&] {
        big = vyrWinSendEvent(doc, 300, 7, 8);
        negative = vyrWinSendEvent(doc, 302, 0, 0);
        done = true;
    });
    EXPECT_TRUE(loopUntil(done));
    worker.join();
    EXPECT_EQ(big, 0x2345);
    EXPECT_EQ(negative, -2);
    ASSERT_EQ(heard(300).size(), 1u);
    EXPECT_EQ(heard(300)[0].p1, 7);
}

// Events posted before a send are still in the queue when the send is made:
// their answers must not complete it.
TEST_F(CrossThread, PostedEventsQueuedBeforeASendDoNotAnswerIt) {
    std::atomic<bool> done{false};
    int32_t answer = 0;
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i) vyrWinPostEvent(doc, 301, i, 0);
        answer = vyrWinSendEvent(doc, 311, 0, 0);
        done = true;
    });
    EXPECT_TRUE(loopUntil(done));
    worker.join();
    EXPECT_EQ(answer, 622);
    EXPECT_EQ(heard(301).size(), 3u);
}

TEST_F(CrossThread, TwoWorkersSendingToOneWindowEachGetTheirOwnAnswer) {
    std::atomic<int> finished{0};
    std::atomic<bool> done{false};
    int32_t answers[2][20] = {};
    auto run = [&](int who) {
        for (int i = 0; i < 20; ++i) answers[who][i] = vyrWinSendEvent(doc, 310 + who * 5 + i % 5, 0, 0);
        if (++finished == 2) done = true;
    };
    std::thread a(run, 0), b(run, 1);
    EXPECT_TRUE(loopUntil(done, 10000));
    a.join();
    b.join();
    for (int who = 0; who < 2; ++who)
        for (int i = 0; i < 20; ++i) EXPECT_EQ(answers[who][i], (310 + who * 5 + i % 5) * 2) << who << " " << i;
}

TEST_F(CrossThread, PostsReturnAtOnceAndArriveInOrderOnce) {
    std::atomic<bool> posted{false};
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i) vyrWinPostEvent(doc, 301, 10 + i, 0);
        posted = true;
    });
    worker.join();  // nothing was delivered yet: the worker cannot have waited
    EXPECT_TRUE(posted);
    EXPECT_TRUE(heard(301).empty());
    pfProcessEvents();
    std::vector<Heard> got = heard(301);
    ASSERT_EQ(got.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(got[i].p1, 10 + i);
}

// The window goes while the worker's event waits in its queue: the event is
// never handled, and the worker gets 0 instead of waiting for ever.
TEST_F(CrossThread, ASendToAWindowDeletedBeforeItIsHandledGetsZero) {
    VyrWindow *gone = vyrWinCreate(desk, 0x1f, 1, 2, "gone", answering);
    ASSERT_NE(gone, nullptr);
    std::atomic<bool> done{false};
    std::atomic<int32_t> answer{-1};
    std::thread worker([&] {
        answer = vyrWinSendEvent(gone, 311, 0, 0);
        done = true;
    });
    // The loop does not run meanwhile: the event stays queued.
    ASSERT_TRUE(untilQueued(1));
    EXPECT_EQ(vyrWinDelete(gone), 1);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!done) {
        worker.detach();
        FAIL() << "the sender still waits for a window that is gone";
    }
    worker.join();
    EXPECT_EQ(answer, 0);
    pfProcessEvents();
    EXPECT_TRUE(heard(311).empty());
    // The other window still answers its senders.
    done = false;
    std::thread next([&] {
        answer = vyrWinSendEvent(doc, 312, 0, 0);
        done = true;
    });
    EXPECT_TRUE(loopUntil(done));
    next.join();
    EXPECT_EQ(answer, 624);
}

// Several workers send to one window and it is deleted: the one whose event
// is queued and those waiting their turn all get 0, the window handles none
// of them, and a worker sending to another window meanwhile gets its answers.
TEST_F(CrossThread, SeveralWorkersSendingToADeletedWindowAllGetZero) {
    VyrWindow *gone = vyrWinCreate(desk, 0x1f, 1, 2, "gone", answering);
    ASSERT_NE(gone, nullptr);
    constexpr int kSenders = 4;
    std::atomic<int32_t> answers[kSenders];
    std::atomic<int> finished{0};
    std::vector<std::thread> senders;
    for (int i = 0; i < kSenders; ++i) {
        answers[i] = -1;
        senders.emplace_back([&, i] {
            answers[i] = vyrWinSendEvent(gone, 311, i, 0);
            ++finished;
        });
    }
    ASSERT_TRUE(untilQueued(1));
    std::atomic<int> wrong{0};
    std::atomic<bool> bystanderDone{false};
    std::thread bystander([&] {
        for (int i = 0; i < 20; ++i)
            if (vyrWinSendEvent(doc, 312, 0, 0) != 624) ++wrong;
        bystanderDone = true;
    });
    ASSERT_TRUE(untilQueued(2));
    // Time for the other senders to line up behind the first.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(pfAwaitedCount(), 2);  // one send at a time to a window
    EXPECT_EQ(vyrWinDelete(gone), 1);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!(finished == kSenders && bystanderDone) && std::chrono::steady_clock::now() < end) {
        pfProcessEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (finished != kSenders || !bystanderDone) {
        for (std::thread &t : senders) t.detach();
        bystander.detach();
        FAIL() << "a sender still waits";
    }
    for (std::thread &t : senders) t.join();
    bystander.join();
    for (int i = 0; i < kSenders; ++i) EXPECT_EQ(answers[i], 0) << i;
    EXPECT_TRUE(heard(311).empty());
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(heard(312).size(), 20u);
}

// A worker sends, posts and asks for a redraw while its window is being
// deleted: whichever comes first, the window handles none of it and the send
// answers 0.
TEST_F(CrossThread, SendsAndPostsRacingTheDeletionNeverReachTheWindow) {
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        VyrWindow *w = vyrWinCreate(desk, 0x1f, 1, 2, "racing", answering);
        ASSERT_NE(w, nullptr);
        std::atomic<bool> go{false}, done{false};
        std::atomic<int32_t> answer{-1};
        std::thread worker([&] {
            while (!go) std::this_thread::yield();
            vyrWinPostEvent(w, 313, 0, 0);
            vyrWinPostRedraw(w, nullptr);
            answer = vyrWinSendEvent(w, 313, 0, 0);
            done = true;
        });
        go = true;
        std::this_thread::sleep_for(std::chrono::microseconds(25 * (round % 8)));
        EXPECT_EQ(vyrWinDelete(w), 1);
        if (!loopUntil(done)) {
            worker.detach();
            FAIL() << "the sender still waits for a window that is gone";
        }
        worker.join();
        EXPECT_EQ(answer, 0);
    }
    EXPECT_TRUE(heard(313).empty());
}

int32_t deletingItself(VyrWindow *w, int32_t event, intptr_t, intptr_t) {
    if (event != 314) return 1;
    vyrWinDelete(w);
    return 77;
}

// The event a worker waits for makes the window delete itself: the worker
// still gets the answer, and the record that went is left alone.
TEST_F(CrossThread, AWindowThatDeletesItselfWhileAnsweringStillAnswers) {
    VyrWindow *w = vyrWinCreate(desk, 0x1f, 1, 2, "self", deletingItself);
    ASSERT_NE(w, nullptr);
    std::atomic<bool> done{false};
    std::atomic<int32_t> answer{-1}, after{-1};
    std::thread worker([&] {
        answer = vyrWinSendEvent(w, 314, 0, 0);
        after = vyrWinSendEvent(w, 314, 0, 0);  // to a window that is gone
        done = true;
    });
    EXPECT_TRUE(loopUntil(done));
    worker.join();
    EXPECT_EQ(answer, 77);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(vyrWinCount(1, -1, 0), 1);  // the fixture's window alone
}

TEST_F(CrossThread, EventCodesOutsideTheRangeAreNotSent) {
    std::atomic<bool> done{false};
    int32_t answer = -1;
    std::thread worker([&] {
        answer = vyrWinSendEvent(doc, 513, 0, 0);
        vyrWinPostEvent(doc, -1, 0, 0);
        done = true;
    });
    EXPECT_TRUE(loopUntil(done));
    worker.join();
    EXPECT_EQ(answer, 0);
    EXPECT_TRUE(heard(513).empty());
}

TEST_F(CrossThread, RedrawRequestsRepaintTheRectangleOrTheWholeClient) {
    for (int i = 0; i < 5; ++i) pfProcessEvents();
    const int cw = pfClientWidth(doc->clientWindow), ch = pfClientHeight(doc->clientWindow);
    ASSERT_GT(cw, 20);
    ASSERT_GT(ch, 20);
    int space;  // paints reach the callback once the window has a drawing space
    doc->paintSpace = &space;
    struct Case {
        const char *what;
        bool null;
        VyrRect asked;
        VyrRect painted;
    } cases[] = {
        {"a rectangle", false, {3, 4, 10, 6}, {3, 4, 10, 6}},
        {"no width and height", false, {3, 4, 0, 0}, {0, 0, static_cast<int16_t>(cw), static_cast<int16_t>(ch)}},
        {"null", true, {}, {0, 0, static_cast<int16_t>(cw), static_cast<int16_t>(ch)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::lock_guard<std::mutex> lock(g_lock);
            g_heard.clear();
        }
        std::thread worker([&] { vyrWinPostRedraw(doc, c.null ? nullptr : &c.asked); });
        worker.join();
        for (int i = 0; i < 5; ++i) pfProcessEvents();
        std::vector<Heard> paints = heard(evPaint);
        ASSERT_EQ(paints.size(), 1u);
        EXPECT_EQ(paints[0].rect, c.painted);
    }
    doc->paintSpace = nullptr;
}

TEST_F(CrossThread, TheTimerStartsRestartsAndStops) {
    auto ticksWithin = [](int ms) {
        size_t before = heard(evTimer).size();
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            pfProcessEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return heard(evTimer).size() - before;
    };
    vyrWinSetTimer(doc, 10);
    EXPECT_GE(ticksWithin(200), 3u);
    // Restarted with a period longer than the wait: one timer, no tick yet.
    vyrWinSetTimer(doc, 5000);
    vyrWinSetTimer(doc, 5000);
    EXPECT_EQ(ticksWithin(100), 0u);
    vyrWinSetTimer(doc, 10);
    EXPECT_GE(ticksWithin(200), 3u);
    vyrWinSetTimer(doc, 0);
    pfProcessEvents();
    EXPECT_EQ(ticksWithin(100), 0u);
    vyrWinSetTimer(doc, 10);
    vyrWinSetTimer(doc, -5);
    EXPECT_EQ(ticksWithin(100), 0u);
}

TEST_F(CrossThread, TheDeskHasNoTimer) {
    vyrWinSetTimer(desk, 5);
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(60);
    while (std::chrono::steady_clock::now() < end) pfProcessEvents();
    EXPECT_TRUE(heard(evTimer).empty());
}

// --- Threads ----------------------------------------------------------------

struct Probe {
    std::atomic<bool> done{false};
    void *dataBefore = reinterpret_cast<void *>(1);
    void *dataAfter = nullptr;
    uint64_t id = 0;
    int gui = -1;
    int aborted = -1;
    bool deepStackUsed = false;
};

// Uses more than 200 KiB of stack.
int deep(int n) {
    volatile char block[4096];
    block[0] = static_cast<char>(n);
    if (n == 0) return block[0];
    return deep(n - 1) + block[0];
}

void probeThread(void *p) {
    auto *probe = static_cast<Probe *>(p);
    probe->dataBefore = vyrThreadGetData();
    vyrThreadSetData(probe);
    probe->dataAfter = vyrThreadGetData();
    probe->id = vyrThreadId();
    probe->gui = vyrIsGuiThread();
    deep(50);
    probe->deepStackUsed = true;
    probe->done = true;
}

TEST(Threads, AStartedThreadHasItsOwnDataAndEnoughStack) {
    Probe probe;
    vyrThreadSetData(&probe);  // this thread's, not the new one's
    ASSERT_EQ(vyrThreadStart(probeThread, 4096, &probe), 1);  // far less than it needs
    for (int i = 0; i < 500 && !probe.done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(probe.done);
    EXPECT_EQ(probe.dataBefore, nullptr);
    EXPECT_EQ(probe.dataAfter, &probe);
    EXPECT_TRUE(probe.deepStackUsed);
    EXPECT_NE(probe.id, 0u);
    EXPECT_NE(probe.id, vyrThreadId());
    EXPECT_EQ(vyrThreadGetData(), &probe);
    vyrThreadSetData(nullptr);
}

TEST(Threads, OnlyTheRecordedThreadIsTheGuiThread) {
    ASSERT_EQ(vyrAppInit("Zelk"), 1);
    EXPECT_EQ(vyrIsGuiThread(), 1);
    Probe probe;
    ASSERT_EQ(vyrThreadStart(probeThread, 0, &probe), 1);
    for (int i = 0; i < 500 && !probe.done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(probe.done);
    EXPECT_EQ(probe.gui, 0);
    vyrAppExit();
}

TEST(Threads, AThreadThatCannotStartReportsZero) {
    Probe probe;
    pfThreadRefuseStarts(1);
    EXPECT_EQ(vyrThreadStart(probeThread, 65536, &probe), 0);
    EXPECT_EQ(vyrThreadStart(nullptr, 65536, &probe), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(probe.done);
    // The refusal was for one start only.
    ASSERT_EQ(vyrThreadStart(probeThread, 65536, &probe), 1);
    for (int i = 0; i < 500 && !probe.done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(probe.done);
}

struct Worker {
    std::atomic<uint64_t> id{0};
    std::atomic<bool> stopped{false};
    std::atomic<int> loops{0};
};

void untilAborted(void *p) {
    auto *w = static_cast<Worker *>(p);
    w->id = vyrThreadId();
    while (!vyrThreadAborted()) {
        ++w->loops;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    w->stopped = true;
}

TEST(Threads, KillAsksTheThreadToEndAndItReturnsByItself) {
    Worker w;
    EXPECT_EQ(vyrThreadAborted(), 0);
    ASSERT_EQ(vyrThreadStart(untilAborted, 0, &w), 1);
    for (int i = 0; i < 500 && (w.id == 0 || w.loops < 2); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_NE(w.id.load(), 0u);
    EXPECT_FALSE(w.stopped);
    EXPECT_EQ(vyrThreadKill(w.id), 0);
    for (int i = 0; i < 500 && !w.stopped; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_TRUE(w.stopped);
    // Gone now, and no id of a thread that never ran is taken.
    for (int i = 0; i < 100 && vyrThreadKill(w.id) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(vyrThreadKill(w.id), 1);
    EXPECT_EQ(vyrThreadKill(0xFFFFFFFFull), 1);
}

TEST(Semaphores, PostResetAndWait) {
    VyrSemaphore *s = vyrSemCreate(1);
    ASSERT_NE(s, nullptr);
    vyrSemWait(s);  // posted: returns at once
    vyrSemSet(s, 0);
    std::atomic<bool> woke{false};
    std::thread waiter([&] {
        vyrSemWait(s);
        woke = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(woke);
    vyrSemSet(s, 1);
    waiter.join();
    EXPECT_TRUE(woke);
    vyrSemClose(s);
}

// A waiter that closes the semaphore as soon as it wakes: the poster must be
// done with it by then (ASan sees the difference).
TEST(Semaphores, TheWokenWaiterMayCloseAtOnce) {
    for (int round = 0; round < 200; ++round) {
        VyrSemaphore *s = vyrSemCreate(0);
        ASSERT_NE(s, nullptr);
        std::thread poster([s] { vyrSemSet(s, 1); });
        vyrSemWait(s);
        vyrSemClose(s);
        poster.join();
    }
}

}  // namespace
