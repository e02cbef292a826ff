#pragma once
// Points a test program's user folders (HOME and the XDG configuration, data,
// cache and desktop folders) into one fresh temporary folder, whatever the
// environment says, and removes it when the program ends: no test reads or
// writes the user's own settings or files, and what the programs a test runs
// inherit is the same scratch.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

inline std::string &ownFoldersRoot() {
    static std::string root;
    return root;
}

inline void removeOwnFolders() {
    std::error_code ec;
    if (!ownFoldersRoot().empty()) std::filesystem::remove_all(ownFoldersRoot(), ec);
}

// False, with a message, when no folder could be made: the program must then
// not run at all rather than run on the user's folders.
inline bool useOwnUserFolders(const char *program) {
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/zelkhome-XXXXXX";
    std::vector<char> dir(pattern.begin(), pattern.end());
    dir.push_back('\0');
    if (!mkdtemp(dir.data())) {
        std::fprintf(stderr, "%s: no temporary folder for the user's folders in %s\n", program, pattern.c_str());
        return false;
    }
    ownFoldersRoot() = dir.data();
    std::atexit(removeOwnFolders);
    const std::string home = ownFoldersRoot() + "/home";
    // The configuration folder exists, as a user's does; the program's own
    // folder in it (zelk/) is made by the program.
    std::error_code ec;
    std::filesystem::create_directories(home + "/.config", ec);
    if (ec) {
        std::fprintf(stderr, "%s: cannot make %s/.config\n", program, home.c_str());
        return false;
    }
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    setenv("XDG_DESKTOP_DIR", (home + "/Desktop").c_str(), 1);
    return true;
}

}  // namespace testsupport
