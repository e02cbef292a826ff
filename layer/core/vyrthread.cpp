#include "vyrthread.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

struct VyrSemaphore {
    std::mutex mutex;
    std::condition_variable cond;
    bool posted = false;
};

namespace {
std::thread::id g_guiThread;
thread_local void *t_data = nullptr;

uint64_t idOf(std::thread::id id) { return static_cast<uint64_t>(std::hash<std::thread::id>{}(id)); }
}

void vyrThreadRecordGui() { g_guiThread = std::this_thread::get_id(); }

uint64_t vyrThreadId() { return idOf(std::this_thread::get_id()); }

int vyrIsGuiThread() { return std::this_thread::get_id() == g_guiThread ? 1 : 0; }

int vyrThreadStart(VyrThreadFunc func, int32_t, void *argument) {
    // std::thread's default stack (8 MiB here) is well above the sizes callers name.
    try {
        std::thread t([func, argument] { func(argument); });
        t.detach();
        return 1;
    } catch (...) {
        return 0;
    }
}

void vyrThreadSetData(void *pointer) { t_data = pointer; }
void *vyrThreadGetData() { return t_data; }

VyrSemaphore *vyrSemCreate(int16_t posted) {
    auto *s = new (std::nothrow) VyrSemaphore;
    if (s) s->posted = posted != 0;
    return s;
}

void vyrSemClose(VyrSemaphore *s) { delete s; }

void vyrSemSet(VyrSemaphore *s, int16_t post) {
    if (!s) return;
    {
        std::lock_guard<std::mutex> lock(s->mutex);
        s->posted = post != 0;
    }
    if (post) s->cond.notify_all();
}

void vyrSemWait(VyrSemaphore *s) {
    if (!s) return;
    std::unique_lock<std::mutex> lock(s->mutex);
    s->cond.wait(lock, [s] { return s->posted; });
}

void vyrCritEnter() {}
void vyrCritLeave() {}
