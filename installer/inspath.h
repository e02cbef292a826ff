#pragma once
// Paths that come from install scripts, install logs and zip files, kept
// inside the folder they belong to, and the temporary files that stand in
// for a file until it is complete.
#include <cstdio>
#include <string>

// What a name inside a folder stands for, without following a link.
enum class InsEntry {
    Missing,    // nothing of that name (or a folder on the way is missing)
    File,       // a regular file
    Directory,  // a real folder
    Other,      // a symbolic link, a device, a socket, ...
};

// A path relative to its folder that stays inside it by its spelling: not
// empty, not absolute, no ".." component, no control character.
bool insRelativeSafe(const std::string &relative);
// A target or source folder: absolute, not the root itself, no ".." and no
// control character.
bool insFolderSafe(const std::string &folder);
// A single name as a directory search found it, fit for an install log line:
// no blank, no control character, not "." or "..".
bool insNameLoggable(const std::string &name);

// Checks that root/relative stays inside root: the spelling is safe and every
// folder on the way that exists is a real folder, not a link. `last` receives
// what the final component is. False when the path leaves root.
bool insInside(const std::string &root, const std::string &relative, InsEntry *last);
// What an absolute path names, without following a final link.
InsEntry insEntryOf(const std::string &path);

// "folder/name" with exactly one separator.
std::string insJoin(const std::string &folder, const std::string &name);
// The folder part of a path ("" when it has none) and the part behind the
// last "/".
std::string insFolderOf(const std::string &path);
std::string insNameOf(const std::string &path);
// The extension of the last component: the text behind its last dot when it
// has at most three characters, else "".
std::string insExtOf(const std::string &path);
// Replaces such an extension or appends one. An empty extension removes the
// extension and its dot, as the system the scripts were written for did.
std::string insWithExt(const std::string &path, const std::string &ext);

// Creates a new file of a unique name in `folder` for binary writing; it never
// opens an existing file or a link. Null when none can be made.
std::FILE *insCreateTemp(const std::string &folder, const char *stem, std::string *path);
// Renames a finished file over `target` (which may exist); false on failure.
bool insRenameOver(const std::string &from, const std::string &target);
// Removes a file or an empty folder, ignoring failures (a temporary's clean-up).
void insRemoveQuietly(const std::string &path);
// Whether the owner may write the file (following links); true when unknown.
bool insOwnerWritable(const std::string &path);
// Clears every write bit (readOnly) or leaves the bits as created; a file
// made here never carries set-user-id, set-group-id or sticky bits.
bool insSetReadOnly(const std::string &path, bool readOnly);
// The copy of an installed file: the owner may write it, the other bits stay,
// except set-user-id, set-group-id and sticky, which are cleared.
bool insMakeWritableCopy(const std::string &path);
