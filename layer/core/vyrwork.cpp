#include "layer/core/vyrwork.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "layer/core/vyrthread.h"

namespace {

struct Shared {
    VyrTaskFunc func;
    void *argument;
    int32_t tasks;
    std::atomic<int32_t> next{0};
    std::mutex lock;
    std::condition_variable finished;
    int32_t helpers = 0;  // helpers still running

    void work() {
        for (int32_t i; (i = next.fetch_add(1)) < tasks;) func(argument, i);
    }
};

void helper(void *argument) {
    auto *shared = static_cast<Shared *>(argument);
    shared->work();
    // Told under the lock: the caller may end (and free the record) once it sees the count reach 0.
    std::lock_guard<std::mutex> guard(shared->lock);
    if (--shared->helpers == 0) shared->finished.notify_all();
}

}  // namespace

void vyrRunTasks(int32_t tasks, VyrTaskFunc func, void *argument, int32_t threads) {
    if (tasks <= 0 || !func) return;
    if (threads <= 0) threads = static_cast<int32_t>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    threads = std::min(threads, tasks);
    Shared shared;
    shared.func = func;
    shared.argument = argument;
    shared.tasks = tasks;
    for (int32_t t = 1; t < threads; ++t) {
        {
            std::lock_guard<std::mutex> guard(shared.lock);
            ++shared.helpers;
        }
        if (!vyrThreadStart(helper, 0, &shared)) {
            std::lock_guard<std::mutex> guard(shared.lock);
            --shared.helpers;
            break;
        }
    }
    shared.work();
    std::unique_lock<std::mutex> guard(shared.lock);
    shared.finished.wait(guard, [&] { return shared.helpers == 0; });
}
