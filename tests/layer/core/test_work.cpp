// Tasks shared out among threads: each runs once, and the call returns after all.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "layer/core/vyrthread.h"
#include "layer/core/vyrwork.h"
#include "platform/pf_thread.h"

namespace {

struct Runs {
    std::vector<std::atomic<int>> count;
    std::atomic<int> onOtherThreads{0};
    uint64_t caller = vyrThreadId();
    explicit Runs(int32_t n) : count(static_cast<size_t>(n)) {}
};

void tally(void *argument, int32_t task) {
    auto *runs = static_cast<Runs *>(argument);
    runs->count[static_cast<size_t>(task)].fetch_add(1);
    if (vyrThreadId() != runs->caller) runs->onOtherThreads.fetch_add(1);
}

TEST(Work, EveryTaskRunsOnceWhateverTheNumberOfThreads) {
    struct Case {
        int32_t tasks, threads, refusedStarts;
    };
    for (const Case c : {Case{0, 4, 0}, Case{1, 4, 0}, Case{3, 8, 0}, Case{1000, 4, 0}, Case{1000, 1, 0},
                         Case{200, 0, 0}, Case{50, 4, 3}}) {
        SCOPED_TRACE(testing::Message() << c.tasks << " tasks on " << c.threads << " threads");
        // Refused starts are tried with no helper left waiting from an earlier call.
        if (c.refusedStarts) vyrWorkStop();
        pfThreadRefuseStarts(c.refusedStarts);
        Runs runs(c.tasks);
        vyrRunTasks(c.tasks, tally, &runs, c.threads);
        pfThreadRefuseStarts(0);
        for (int32_t i = 0; i < c.tasks; ++i) EXPECT_EQ(runs.count[static_cast<size_t>(i)].load(), 1) << "task " << i;
        if (c.threads == 1 || (c.threads > 1 && c.refusedStarts >= c.threads - 1)) {
            EXPECT_EQ(runs.onOtherThreads.load(), 0);
        }
    }
}

// The caller's own work runs once, on the caller, whether or not helpers
// start, beside every task.
TEST(Work, OwnWorkBesideTheTasksRunsOnceOnTheCaller) {
    struct Own {
        int runs = 0;
        uint64_t thread = 0;
    };
    for (const int32_t tasks : {0, 1, 200}) {
        for (const int32_t threads : {1, 4}) {
            for (const int refused : {0, 3}) {
                SCOPED_TRACE(testing::Message() << tasks << " tasks on " << threads << " threads, " << refused << " refused");
                if (refused) vyrWorkStop();
                pfThreadRefuseStarts(refused);
                Runs runs(tasks);
                Own own;
                vyrRunTasksBeside(tasks, tally, &runs, threads, [](void *argument) {
                    auto *o = static_cast<Own *>(argument);
                    ++o->runs;
                    o->thread = vyrThreadId();
                }, &own);
                pfThreadRefuseStarts(0);
                EXPECT_EQ(own.runs, 1);
                EXPECT_EQ(own.thread, vyrThreadId());
                for (int32_t i = 0; i < tasks; ++i) EXPECT_EQ(runs.count[static_cast<size_t>(i)].load(), 1) << "task " << i;
            }
        }
    }
}

// While the caller is busy with its own work, a helper a task takes them:
// none waits for the caller to come back.
TEST(Work, TasksBesideTheCallersWorkStartWithoutWaitingForIt) {
    struct Started {
        std::atomic<int> count{0};
        bool allBeforeOwnEnded = false;
    } started;
    constexpr int32_t kTasks = 3;
    // Each task holds its helper until every task has started.
    vyrRunTasksBeside(kTasks, [](void *argument, int32_t) {
        auto *s = static_cast<Started *>(argument);
        s->count.fetch_add(1);
        for (int waited = 0; waited < 5000 && s->count.load() < kTasks; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }, &started, kTasks + 1, [](void *argument) {
        auto *s = static_cast<Started *>(argument);
        for (int waited = 0; waited < 3000 && s->count.load() < kTasks; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        s->allBeforeOwnEnded = s->count.load() == kTasks;
    }, &started);
    EXPECT_TRUE(started.allBeforeOwnEnded);
    EXPECT_EQ(started.count.load(), kTasks);
}

struct Nested {
    Runs inner{64};
    std::atomic<int> outer{0};
};

void runInner(void *argument, int32_t) {
    auto *n = static_cast<Nested *>(argument);
    n->outer.fetch_add(1);
    // Each outer task runs a call of its own while the outer call holds the helpers.
    Runs runs(16);
    vyrRunTasks(16, tally, &runs, 3);
    for (auto &c : runs.count)
        if (c.load() == 1) n->inner.count[0].fetch_add(1);
}

TEST(Work, CallsFromTasksAndFromOtherThreadsAtOnceEachRunEveryTaskOnce) {
    for (int round = 0; round < 20; ++round) {
        Nested a, b;
        std::thread other([&] { vyrRunTasks(8, runInner, &b, 4); });
        vyrRunTasks(8, runInner, &a, 4);
        other.join();
        for (Nested *n : {&a, &b}) {
            ASSERT_EQ(n->outer.load(), 8);
            ASSERT_EQ(n->inner.count[0].load(), 8 * 16);
        }
    }
    vyrWorkStop();
    Runs after(100);
    vyrRunTasks(100, tally, &after, 4);
    for (auto &c : after.count) EXPECT_EQ(c.load(), 1);
}

}  // namespace
