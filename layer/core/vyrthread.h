#pragma once
// Threads, event semaphores and the per-thread pointer.
#include <cstdint>

struct VyrSemaphore;

using VyrThreadFunc = void (*)(void *argument);

// Every thread gets at least this much stack, whatever smaller size a caller names.
constexpr int32_t kVyrMinThreadStack = 256 * 1024;

int vyrThreadStart(VyrThreadFunc func, int32_t stackSize, void *argument);
// Threads are never ended from outside: this raises the thread's abort flag,
// which the thread reads (vyrThreadAborted) and then returns. 0 when a thread
// of that id runs and was told, 1 when none does.
int vyrThreadKill(uint64_t threadId);
// 1 once another thread has asked the calling thread to end.
int vyrThreadAborted();
// Ids are above 0 and never reused within a run.
uint64_t vyrThreadId();
int vyrIsGuiThread();
void vyrThreadSetData(void *pointer);
void *vyrThreadGetData();

VyrSemaphore *vyrSemCreate(int16_t posted);
void vyrSemClose(VyrSemaphore *semaphore);
void vyrSemSet(VyrSemaphore *semaphore, int16_t post);
void vyrSemWait(VyrSemaphore *semaphore);

void vyrCritEnter();
void vyrCritLeave();

// Recorded once by the layer's start-up.
void vyrThreadRecordGui();
