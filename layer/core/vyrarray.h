/*
 * An array is set up once with its element size, then resized, read and edited by index; the calls
 * returning int give 0 on failure.
 */
#pragma once
// Growable arrays and heap strings.
#include <cstdint>

struct VyrArray {
    void *data;
    int32_t elementSize;
    int32_t count;
};

VyrArray *vyrArrayInit(VyrArray *array, int32_t elementSize);
int vyrArrayResize(VyrArray *array, int32_t newCount);
// Does not check i against count.
void *vyrArrayAt(VyrArray *array, int32_t i);
void *vyrArrayPtr(VyrArray *array, int32_t i);
int vyrArrayInsert(VyrArray *array, int32_t i, const void *element);
int vyrArrayRemove(VyrArray *array, int32_t i);
void vyrArrayMove(VyrArray *array, int32_t from, int32_t to);
VyrArray *vyrArrayFree(VyrArray *array);

int vyrStrSet(char **string, const char *text);
