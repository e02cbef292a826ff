#pragma once
// Extended attributes of files, in the user namespace only: every name given
// here is stored as "user." followed by it.
#include <cstddef>
#include <string>

enum class PfXattrResult {
    Ok,
    Refused,  // the file system does not take it: no support, too large, no room
    Failed,   // the file cannot be reached, or another error
};

// Sets the attribute on the file itself; a symbolic link is not followed.
PfXattrResult pfSetUserXattr(const char *path, const std::string &name, const void *value, size_t size);
// Reads it back; false when the file has no such attribute or cannot be asked.
bool pfGetUserXattr(const char *path, const std::string &name, std::string *value);
