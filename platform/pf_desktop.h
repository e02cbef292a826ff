#pragma once
// Desktop program objects as freedesktop entries, and file associations as
// MIME entries. Only entries written here carry our mark, and only those are removed.
#include <string>
#include <vector>

struct PfDesktopEntry {
    std::string name;       // UTF-8
    std::string program;    // absolute path
    std::string directory;  // start-up folder
    std::string objectId;
    std::vector<std::string> patterns;  // file name patterns such as "*.ztf"
};

// Writes the entry into the applications folder, or the desktop folder when
// onDesktop; returns its path, or "" on failure.
std::string pfDesktopWrite(const PfDesktopEntry &entry, bool onDesktop);
// Removes the entries (both folders) and MIME entries carrying this object id; true when one was removed.
bool pfDesktopRemove(const std::string &objectId);
// Removes the MIME entry written for a pattern; true when one was removed.
bool pfDesktopRemovePattern(const std::string &pattern);
// The folders used (tests).
std::string pfDesktopApplicationsDir();
std::string pfDesktopDesktopDir();
std::string pfDesktopMimeDir();
