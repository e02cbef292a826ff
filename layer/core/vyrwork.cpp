#include "layer/core/vyrwork.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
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
    // Pooled helpers: seats left for them, and those at work (under the pool's lock).
    int32_t seats = 0, working = 0;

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

// Helpers kept waiting between calls: an import shares out two calls a
// block, and starting threads for each cost more than the smaller calls'
// work. One caller uses them at a time; a call made while they are taken
// (from a task, or from another thread) starts helpers of its own.
constexpr int32_t kPoolMax = 15;
struct Pool {
    std::mutex lock;
    std::condition_variable wake, done;
    std::atomic<bool> taken{false};
    Shared *job = nullptr;
    uint64_t generation = 0;
    int32_t helpers = 0;  // started and not ended
    bool stopping = false;
};

// Never destroyed: helpers may still wait on it while the program ends.
Pool &pool() {
    alignas(Pool) static unsigned char room[sizeof(Pool)];
    static Pool *const p = ::new (room) Pool();
    return *p;
}

void pooledHelper(void *) {
    Pool &p = pool();
    std::unique_lock<std::mutex> guard(p.lock);
    uint64_t seen = 0;
    for (;;) {
        p.wake.wait(guard, [&] { return p.stopping || (p.job && p.generation != seen && p.job->seats > 0); });
        if (p.stopping) break;
        Shared *s = p.job;
        seen = p.generation;
        --s->seats;
        ++s->working;
        guard.unlock();
        s->work();
        guard.lock();
        if (--s->working == 0) p.done.notify_all();
    }
    if (--p.helpers == 0) p.done.notify_all();
}

using OwnFunc = void (*)(void *);

void runStarted(Shared &shared, int32_t threads, OwnFunc own, void *ownArgument) {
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
    if (own) own(ownArgument);
    shared.work();
    std::unique_lock<std::mutex> guard(shared.lock);
    shared.finished.wait(guard, [&] { return shared.helpers == 0; });
}

void runPooled(Pool &p, Shared &shared, int32_t threads, OwnFunc own, void *ownArgument) {
    {
        std::lock_guard<std::mutex> guard(p.lock);
        const int32_t wanted = std::min(threads - 1, kPoolMax);
        while (p.helpers < wanted && vyrThreadStart(pooledHelper, 0, nullptr)) ++p.helpers;
        shared.seats = wanted;
        p.job = &shared;
        ++p.generation;
    }
    p.wake.notify_all();
    if (own) own(ownArgument);
    shared.work();
    // No helper joins once the job is withdrawn; those at work finish their task.
    std::unique_lock<std::mutex> guard(p.lock);
    p.job = nullptr;
    p.done.wait(guard, [&] { return shared.working == 0; });
}

}  // namespace

void vyrRunTasks(int32_t tasks, VyrTaskFunc func, void *argument, int32_t threads) {
    vyrRunTasksBeside(tasks, func, argument, threads, nullptr, nullptr);
}

void vyrRunTasksBeside(int32_t tasks, VyrTaskFunc func, void *argument, int32_t threads, OwnFunc own,
                       void *ownArgument) {
    if (tasks <= 0 || !func) {
        if (own) own(ownArgument);
        return;
    }
    if (threads <= 0) threads = static_cast<int32_t>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    // A caller busy with its own work leaves every task to a helper of its own.
    threads = std::min(threads, own ? tasks + 1 : tasks);
    Shared shared;
    shared.func = func;
    shared.argument = argument;
    shared.tasks = tasks;
    if (threads <= 1) {
        if (own) own(ownArgument);
        shared.work();
        return;
    }
    Pool &p = pool();
    bool expected = false;
    if (!p.taken.compare_exchange_strong(expected, true)) {
        runStarted(shared, threads, own, ownArgument);
        return;
    }
    runPooled(p, shared, threads, own, ownArgument);
    p.taken.store(false);
}

void vyrWorkStop() {
    Pool &p = pool();
    bool expected = false;
    // A call under way keeps its helpers.
    if (!p.taken.compare_exchange_strong(expected, true)) return;
    {
        std::unique_lock<std::mutex> guard(p.lock);
        p.stopping = true;
        p.wake.notify_all();
        p.done.wait(guard, [&] { return p.helpers == 0; });
        p.stopping = false;
    }
    p.taken.store(false);
}
