// Tasks shared out among threads: each runs once, and the call returns after all.
#include <gtest/gtest.h>

#include <atomic>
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

}  // namespace
