#pragma once
// Growable arrays, heap strings and path names.
#include <cstdint>
#include <string>

struct VyrArray {
    void *data;
    int32_t elementSize;
    int32_t count;
};

VyrArray *vyrArrayInit(VyrArray *array, int32_t elementSize);
int vyrArrayResize(VyrArray *array, int32_t newCount);
void *vyrArrayAt(VyrArray *array, int32_t i);
void *vyrArrayPtr(VyrArray *array, int32_t i);
int vyrArrayInsert(VyrArray *array, int32_t i, const void *element);
int vyrArrayRemove(VyrArray *array, int32_t i);
void vyrArrayMove(VyrArray *array, int32_t from, int32_t to);
VyrArray *vyrArrayFree(VyrArray *array);

int vyrStrSet(char **string, const char *text);

constexpr int kVyrPathMax = 256;  // bytes of a path buffer, terminator included
void vyrPathSplit(const char *path, char *directory, char *name);
char *vyrPathJoin(char *out, const char *directory, const char *name);
char *vyrPathGetExt(const char *path, char *extension);
char *vyrPathSetExt(char *path, const char *extension);
int vyrPathIsFloppy(const char *path);
void vyrPathResolve(char *out, const char *base, const char *relative);

// The same on whole strings, never cut to a path buffer: a cut path would
// name another file.
void vyrPathSplit(const std::string &path, std::string *directory, std::string *name);
std::string vyrPathJoin(const std::string &directory, const std::string &name);
std::string vyrPathGetExt(const std::string &path);
std::string vyrPathSetExt(const std::string &path, const std::string &extension);
