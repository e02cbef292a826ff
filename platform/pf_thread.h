#pragma once
// Threads of the control program: a function run on a new thread with a
// stack of a given size, and calls handed to the GUI thread from any thread.
#include <atomic>
#include <cstddef>

using PfThreadFunc = void (*)(void *argument);

// Starts fn(argument) on a new detached thread whose stack holds at least
// stackBytes. false when the system cannot start it.
bool pfThreadStart(PfThreadFunc fn, void *argument, size_t stackBytes);

// Tests: the next count thread starts fail as when the system has no thread to give.
void pfThreadRefuseStarts(int count);

// Queues fn(argument) for the GUI thread's event loop; safe on any thread.
// false when there is no GUI session to run it.
bool pfPostToGuiThread(PfThreadFunc fn, void *argument);

// Data handed to the GUI thread through the window system's queue is
// published before the post and received before the GUI thread reads it.
// The queue's own lock already orders them, but it is hidden from the
// thread checker; this pair states the same order where it can see it.
void pfHandOffPublish();
void pfHandOffReceive();
// Counts the posts so far (each publishes once): a loop that polls at every
// step looks at the queue only when it has grown.
namespace pfdetail {
inline std::atomic<unsigned> handOffs{0};
}
inline unsigned pfHandOffCount() { return pfdetail::handOffs.load(std::memory_order_acquire); }
