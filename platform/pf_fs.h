#pragma once
// File-system services of the control program: file status, directory
// searches, the current directory, directories, free space, the list of
// file-system roots and whole-file copy.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// Broken-down local time of a file's last write.
struct PfFileTime {
    int year, month, day;        // month 1-12, day 1-31
    int hour, minute, second;
};

struct PfFileStatus {
    bool isDirectory;
    bool isRegular;
    uint64_t size;
    PfFileTime modified;
};

// Status of the entry at path, following symbolic links; false when it
// cannot be asked (missing, no access).
bool pfFileStatus(const char *path, PfFileStatus *status);

struct PfDirEntry {
    std::string name;            // without the folder
    PfFileStatus status;
};

// A search of one folder for names matching a pattern: the pattern's folder
// part ("" for the current directory) is listed, and its last component is
// matched against each name without regard to case ("*.*" matches every
// name, with or without a dot). "." and ".." are listed as the folder has
// them. Entries whose status cannot be asked are skipped.
class PfDirSearch {
public:
    PfDirSearch();
    ~PfDirSearch();
    PfDirSearch(const PfDirSearch &) = delete;
    PfDirSearch &operator=(const PfDirSearch &) = delete;

    // Closes any earlier search; false when the folder cannot be listed.
    bool start(const char *pattern);
    // The next matching entry; false at the end, which closes the search.
    bool next(PfDirEntry *entry);
    void close();
    bool isOpen() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The current directory, absolute; false when it cannot be told.
bool pfCurrentDir(std::string *path);
bool pfSetCurrentDir(const char *path);

// Creates one folder (fails when it exists); removes an empty folder.
bool pfMakeDir(const char *path);
bool pfRemoveDir(const char *path);
// Removes a file (not a folder).
bool pfRemoveFile(const char *path);

// Transfers at a place in an open stream's file that leave the stream's
// position and buffer alone, so that threads may share the file on disjoint
// ranges. Reading gives the bytes read, fewer only at the end of the file,
// or -1 on an error; writing fails unless every byte was written.
int64_t pfFileReadAt(std::FILE *stream, int64_t offset, void *buffer, size_t count);
bool pfFileWriteAt(std::FILE *stream, int64_t offset, const void *bytes, size_t count);
// Starts the range's written pages on their way to the disk without waiting
// for them; a hint, where the system has none nothing happens.
void pfFileStartWriteback(std::FILE *stream, int64_t offset, int64_t count);

// A new file in the folder ("" for the current one) that has no name yet,
// open for reading and writing: a process killed before it names the file
// leaves nothing behind. Null where the file system or the folder makes no
// such file.
std::FILE *pfFileCreateUnnamed(const std::string &folder);
// Gives a file of pfFileCreateUnnamed a name; false when the name exists or is refused.
bool pfFileGiveName(std::FILE *stream, const std::string &path);
// The stream's buffered bytes written and the whole file started on its way
// to the disk, for a rename over an old file: the file system writes the
// pages before it records such a rename (waiting here would make a large
// save take twice as long). False when the bytes cannot be written.
bool pfFileWriteOut(std::FILE *stream);

// A read handle that keeps a file's content after its name is removed or
// replaced: its pages are given back when the handle closes. -1 when the
// file cannot be opened.
int pfFileHold(const char *path);
// Closes a handle of pfFileHold on a helper thread, as a large file's pages
// take a while to give back; at once where no thread starts.
void pfFileReleaseAside(int handle);

// Bytes available to the user on the file system that holds path.
bool pfFreeBytes(const char *path, uint64_t *bytes);

// The file-system roots, in order: "/", the mount points of real file systems
// (pseudo and kernel file systems left out, each folder once), then the
// user's home when it is known and not listed yet.
std::vector<std::string> pfFileSystemRoots();
// Parses the text of a mounts table (fields: source, folder, type, ...; "\040"
// and the like escape blanks) into the roots list, home last.
std::vector<std::string> pfRootsFromMounts(const std::string &mounts, const std::string &home);

// Outcome of pfCopyFile: which side failed and why.
enum class PfCopyResult {
    Ok,
    SourceNotFound,   // the source or a folder on its way does not exist
    SourceDenied,     // the source cannot be opened for reading
    TargetNotFound,   // the target's folder does not exist
    TargetDenied,     // no access, read-only file system, name too long
    Failed,           // any other error while reading or writing
};
// Copies source to target through a temporary file in the target's folder,
// renamed over the target once complete: a failed copy leaves no target
// behind and an existing target unchanged. The copy gets the source's
// permission bits.
PfCopyResult pfCopyFile(const char *source, const char *target);
