#include "platform/pf_thread.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <pthread.h>

#include <atomic>
#include <climits>
#include <memory>
#include <mutex>

#include "platform/pf_form_poll.h"

namespace {
std::atomic<int> g_refuse{0};

// Held by a poster while Qt makes the queued call and by the call before it
// reads what it carries, so that what the poster wrote is seen to come first.
std::mutex g_postLock;

struct Start {
    PfThreadFunc fn;
    void *argument;
};

void *trampoline(void *p) {
    std::unique_ptr<Start> start(static_cast<Start *>(p));
    start->fn(start->argument);
    return nullptr;
}
}  // namespace

bool pfThreadStart(PfThreadFunc fn, void *argument, size_t stackBytes) {
    if (!fn) return false;
    for (int n = g_refuse.load(); n > 0;)
        if (g_refuse.compare_exchange_weak(n, n - 1)) return false;
    if (stackBytes < static_cast<size_t>(PTHREAD_STACK_MIN)) stackBytes = PTHREAD_STACK_MIN;
#if defined(__SANITIZE_THREAD__)
    stackBytes *= 4;  // the thread checker's instrumented frames are several times larger
#endif
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return false;
    bool ok = pthread_attr_setstacksize(&attr, stackBytes) == 0 &&
              pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED) == 0;
    auto start = std::make_unique<Start>(Start{fn, argument});
    pthread_t thread;
    if (ok && pthread_create(&thread, &attr, trampoline, start.get()) == 0) {
        start.release();  // the thread owns it now
    } else {
        ok = false;
    }
    pthread_attr_destroy(&attr);
    return ok;
}

void pfThreadRefuseStarts(int count) { g_refuse = count > 0 ? count : 0; }

bool pfPostToGuiThread(PfThreadFunc fn, void *argument) {
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || !fn) return false;
    std::lock_guard<std::mutex> lock(g_postLock);
    pfHandOffPublish();
    return QMetaObject::invokeMethod(
        app,
        [fn, argument] {
            { std::lock_guard<std::mutex> posted(g_postLock); }
            fn(argument);
        },
        Qt::QueuedConnection);
}

void pfHandOffPublish() {
    pfdetail::handOffs.fetch_add(1, std::memory_order_release);
    // A loop polling often delivers it at its next step.
    pfdetail::pollWanted.fetch_add(1, std::memory_order_release);
}
void pfHandOffReceive() { (void)pfdetail::handOffs.load(std::memory_order_acquire); }
