#pragma once
// Threads, event semaphores and the per-thread pointer.
#include <cstdint>

struct VyrSemaphore;

using VyrThreadFunc = void (*)(void *argument);

int vyrThreadStart(VyrThreadFunc func, int32_t stackSize, void *argument);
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
