#pragma once
// Path names: split, join, extension, floppy test and the resolution of
// relative paths.
#include <string>

constexpr int kVyrPathMax = 256;  // bytes of a path buffer, terminator included
void vyrPathSplit(const char *path, char *directory, char *name);
char *vyrPathJoin(char *out, const char *directory, const char *name);
char *vyrPathGetExt(const char *path, char *extension);
char *vyrPathSetExt(char *path, const char *extension);
int vyrPathIsFloppy(const char *path);
void vyrPathResolve(char *out, const char *base, const char *relative);
// Whether a path fits a path buffer whole (at most kVyrPathMax - 1 bytes):
// 1, or 0 after alert 0x07B40017 naming the limit. Every save, open, export
// and print of a named file asks it before it takes the name anywhere: cut,
// the name would be another file's.
int vyrPathFits(const char *path);

// The same on whole strings, never cut to a path buffer: a cut path would
// name another file.
void vyrPathSplit(const std::string &path, std::string *directory, std::string *name);
std::string vyrPathJoin(const std::string &directory, const std::string &name);
// The file a file dialog's answer names: a name typed with its whole path
// stands for itself, any other is taken in the dialog's folder. Never for
// names read from files, which must stay below their folder.
std::string vyrPathChosen(const std::string &directory, const std::string &name);
// Whether two names are the same but for the case of ASCII letters.
bool vyrPathSameName(const std::string &a, const std::string &b);
std::string vyrPathGetExt(const std::string &path);
std::string vyrPathSetExt(const std::string &path, const std::string &extension);
