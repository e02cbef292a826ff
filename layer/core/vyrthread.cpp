#include "layer/core/vyrthread.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>

#include "platform/pf_system.h"
#include "platform/pf_thread.h"

struct VyrSemaphore {
    std::mutex mutex;
    std::condition_variable cond;
    bool posted = false;
};

namespace {
std::atomic<uint64_t> g_nextId{1};
std::atomic<uint64_t> g_guiThread{0};
thread_local uint64_t t_id = 0;
thread_local void *t_data = nullptr;
thread_local std::atomic<int> *t_abort = nullptr;

// The abort flags of the threads started here, by id, while they run. A
// thread may still be ending when the process exits, so the table is never
// destroyed.
struct Running {
    std::mutex lock;
    std::unordered_map<uint64_t, std::atomic<int> *> flags;
};
union RunningTable {
    Running table;
    RunningTable() : table() {}
    ~RunningTable() {}
};
RunningTable g_running;

struct Start {
    VyrThreadFunc func;
    void *argument;
};

void run(void *p) {
    std::unique_ptr<Start> start(static_cast<Start *>(p));
    std::atomic<int> abort{0};
    uint64_t id = vyrThreadId();
    {
        std::lock_guard<std::mutex> lock(g_running.table.lock);
        g_running.table.flags[id] = &abort;
    }
    t_abort = &abort;
    start->func(start->argument);
    t_abort = nullptr;
    std::lock_guard<std::mutex> lock(g_running.table.lock);
    g_running.table.flags.erase(id);
}
}  // namespace

void vyrThreadRecordGui() { g_guiThread = vyrThreadId(); }

uint64_t vyrThreadId() {
    if (t_id == 0) t_id = g_nextId++;
    return t_id;
}

int vyrIsGuiThread() {
    const uint64_t gui = g_guiThread.load();
    if (gui != 0) return vyrThreadId() == gui ? 1 : 0;
    // Before the layer's start-up: the thread of the window system, or any
    // thread while there is none (nothing could be handed elsewhere).
    return !pfGuiRunning() || pfIsGuiThread() ? 1 : 0;
}

int vyrThreadStart(VyrThreadFunc func, int32_t stackSize, void *argument) {
    if (!func) return 0;
    auto start = std::unique_ptr<Start>(new (std::nothrow) Start{func, argument});
    if (!start) return 0;
    size_t stack = stackSize > kVyrMinThreadStack ? static_cast<size_t>(stackSize) : kVyrMinThreadStack;
    if (!pfThreadStart(run, start.get(), stack)) return 0;
    start.release();  // the thread owns it now
    return 1;
}

int vyrThreadKill(uint64_t threadId) {
    std::lock_guard<std::mutex> lock(g_running.table.lock);
    auto it = g_running.table.flags.find(threadId);
    if (it == g_running.table.flags.end()) return 1;
    it->second->store(1);
    return 0;
}

int vyrThreadAborted() { return t_abort && t_abort->load() ? 1 : 0; }

void vyrThreadSetData(void *pointer) { t_data = pointer; }
void *vyrThreadGetData() { return t_data; }

VyrSemaphore *vyrSemCreate(int16_t posted) {
    auto *s = new (std::nothrow) VyrSemaphore;
    if (!s) return nullptr;
    s->posted = posted != 0;
    return s;
}

void vyrSemClose(VyrSemaphore *s) {
    delete s;
}

void vyrSemSet(VyrSemaphore *s, int16_t post) {
    if (!s) return;
    // Notified under the lock: a waiter that wakes may close the semaphore at once.
    std::lock_guard<std::mutex> lock(s->mutex);
    s->posted = post != 0;
    if (post) s->cond.notify_all();
}

void vyrSemWait(VyrSemaphore *s) {
    if (!s) return;
    std::unique_lock<std::mutex> lock(s->mutex);
    s->cond.wait(lock, [s] { return s->posted; });
}

void vyrCritEnter() {}
void vyrCritLeave() {}
