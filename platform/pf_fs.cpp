/*
 * Answers file-system requests through POSIX and Linux calls and reports failure by return value.
 * Searches and status queries share one conversion from stat, and both follow symbolic links.
 * Reads and writes at an offset go to the stream's descriptor, past the C library's buffer and
 * file position. An unnamed file is created in a folder, filled, and then linked to a name, while
 * a copy goes through a temporary file that is renamed over the target. The list of roots is built
 * from the mounts table by a function that works on text alone, then checked against the real file
 * system.
 */
#include "platform/pf_fs.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "platform/pf_thread.h"

namespace {

// The time is local, not UTC. If it cannot be converted, the fields stay zero from the
// initializer; a negative size becomes 0.
PfFileStatus statusOf(const struct stat &st) {
    PfFileStatus status{};
    status.isDirectory = S_ISDIR(st.st_mode);
    status.isRegular = S_ISREG(st.st_mode);
    status.size = st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
    std::tm tm{};
    time_t when = st.st_mtime;
    if (localtime_r(&when, &tm)) {
        status.modified = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
    }
    return status;
}

// The folder part of a path: "" becomes ".", a leading "/" alone stays "/".
void splitPath(const std::string &path, std::string *folder, std::string *name) {
    // Only the last slash counts: "a/b/" gives folder "a/b" and an empty name, which callers have
    // to expect.
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        *folder = ".";
        *name = path;
    } else {
        *folder = slash == 0 ? "/" : path.substr(0, slash);
        *name = path.substr(slash + 1);
    }
}

std::string joinPath(const std::string &folder, const std::string &name) {
    if (folder.empty() || folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

}  // namespace

// On failure *status is left as it was.
bool pfFileStatus(const char *path, PfFileStatus *status) {
    struct stat st;
    if (!path || stat(path, &st) != 0) return false;
    *status = statusOf(st);
    return true;
}

// The folder is kept because readdir gives bare names, and each must be joined to it before stat.
// A non-null dir means a search is running.
struct PfDirSearch::State {
    DIR *dir = nullptr;
    std::string folder;
    std::string pattern;
    bool matchAll = false;
};

PfDirSearch::PfDirSearch() : state_(std::make_unique<State>()) {}

PfDirSearch::~PfDirSearch() { close(); }

// Wildcards work in the last part of the path only; the folder is opened literally. Closing first
// lets one object run search after search without leaking a directory handle. A pattern ending in
// "/" leaves an empty name pattern, which matches nothing.
bool PfDirSearch::start(const char *pattern) {
    close();
    if (!pattern) return false;
    splitPath(pattern, &state_->folder, &state_->pattern);
    // Names without a dot are files too; "*.*" has always meant every name.
    state_->matchAll = state_->pattern == "*" || state_->pattern == "*.*";
    state_->dir = opendir(state_->folder.c_str());
    return state_->dir != nullptr;
}

// Entries come in the directory's own order, unsorted, and "." and ".." are delivered too when
// they match. Matching ignores case and takes a backslash literally. At the end the search closes
// itself, so further calls give false until the next start.
bool PfDirSearch::next(PfDirEntry *entry) {
    if (!state_->dir) return false;
    while (struct dirent *d = readdir(state_->dir)) {
        const char *name = d->d_name;
        if (!state_->matchAll &&
            fnmatch(state_->pattern.c_str(), name, FNM_CASEFOLD | FNM_NOESCAPE) != 0)
            continue;
        struct stat st;
        std::string full = joinPath(state_->folder, name);
        if (stat(full.c_str(), &st) != 0) continue;  // a dangling link, or gone meanwhile
        entry->name = name;
        entry->status = statusOf(st);
        return true;
    }
    close();
    return false;
}

void PfDirSearch::close() {
    if (state_->dir) closedir(state_->dir);
    state_->dir = nullptr;
}

bool PfDirSearch::isOpen() const { return state_->dir != nullptr; }

bool pfCurrentDir(std::string *path) {
    std::vector<char> buffer(4096);
    for (;;) {
        if (getcwd(buffer.data(), buffer.size())) {
            *path = buffer.data();
            // Linux can report a directory outside the process's root with a prefix that is no
            // absolute path. That counts as failure, although *path has been overwritten by then.
            return !path->empty() && (*path)[0] == '/';
        }
        // Only a buffer that is too small is worth another try. Sizes double from 4096; 1 MiB
        // still passes this test, so the last attempt is made with 2 MiB.
        if (errno != ERANGE || buffer.size() > (1u << 20)) return false;
        buffer.resize(buffer.size() * 2);
    }
}

// The current directory belongs to the whole process, so this changes what relative paths mean in
// every thread.
bool pfSetCurrentDir(const char *path) { return path && *path && chdir(path) == 0; }

// Creates one level only, with the mode cut down by the umask; a folder that already exists gives
// false.
bool pfMakeDir(const char *path) { return path && *path && mkdir(path, 0777) == 0; }

bool pfRemoveDir(const char *path) { return path && *path && rmdir(path) == 0; }

bool pfRemoveFile(const char *path) { return path && *path && unlink(path) == 0; }

// Returns less than count only at the end of the file: 8 bytes asked at offset 6 of a 10-byte file
// read 4, then 0, and give 4. An error after a partial read still gives -1. Data waiting in the
// stream's buffer is not seen, so flush first.
int64_t pfFileReadAt(std::FILE *stream, int64_t offset, void *buffer, size_t count) {
    if (!stream || offset < 0) return -1;
    const int fd = fileno(stream);
    auto *to = static_cast<char *>(buffer);
    size_t done = 0;
    while (done < count) {
        const ssize_t n = pread(fd, to + done, count - done, static_cast<off_t>(offset + static_cast<int64_t>(done)));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
}

// Failure may leave the first part of the bytes written. The stream's position does not move.
bool pfFileWriteAt(std::FILE *stream, int64_t offset, const void *bytes, size_t count) {
    if (!stream || offset < 0) return false;
    const int fd = fileno(stream);
    const auto *from = static_cast<const char *>(bytes);
    size_t done = 0;
    while (done < count) {
        const ssize_t n = pwrite(fd, from + done, count - done, static_cast<off_t>(offset + static_cast<int64_t>(done)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Only asks the kernel to begin writing pages it already holds. Nothing is waited for or reported,
// so callers cannot take it as proof that data reached the disk.
void pfFileStartWriteback(std::FILE *stream, int64_t offset, int64_t count) {
#ifdef SYNC_FILE_RANGE_WRITE
    if (stream && offset >= 0 && count > 0) sync_file_range(fileno(stream), offset, count, SYNC_FILE_RANGE_WRITE);
#else
    (void)stream, (void)offset, (void)count;
#endif
}

// The folder must lie on the file system of the final name, because a link cannot cross from one
// to another. The stream owns the descriptor; closing it before a name is given discards the file.
std::FILE *pfFileCreateUnnamed(const std::string &folder) {
#ifdef O_TMPFILE
    // The name is given through the descriptor's entry in /proc where the
    // process may not link by descriptor alone: without it nothing could be named.
    static const bool canName = access("/proc/self/fd", X_OK) == 0;
    if (!canName) return nullptr;
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    std::FILE *stream = fdopen(fd, "wb+");
    if (!stream) close(fd);
    return stream;
#else
    (void)folder;
    return nullptr;
#endif
}

// Never replaces an existing file: linking fails if the path is taken. The stream is not flushed
// here, so buffered bytes reach the named file only with a later flush or close.
bool pfFileGiveName(std::FILE *stream, const std::string &path) {
    if (!stream || path.empty()) return false;
    const int fd = fileno(stream);
#ifdef AT_EMPTY_PATH
    if (linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0) return true;
    if (errno == EEXIST) return false;
#endif
    // Linking by bare descriptor can need a privilege. The /proc entry is a symbolic link to the
    // open file, and following it reaches the same file without one.
    const std::string entry = "/proc/self/fd/" + std::to_string(fd);
    return linkat(AT_FDCWD, entry.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

bool pfFileWriteOut(std::FILE *stream) {
    if (!stream || std::fflush(stream) != 0) return false;
#ifdef SYNC_FILE_RANGE_WRITE
    // Started, not waited for: a rename over an old file then finds the pages
    // on their way, and the file system writes them before it records the rename.
    if (sync_file_range(fileno(stream), 0, 0, SYNC_FILE_RANGE_WRITE) != 0 && errno != ESPIPE && errno != EINVAL)
        return false;
#endif
    return true;
}

// O_NONBLOCK keeps the open from waiting for a writer when the path is a named pipe.
int pfFileHold(const char *path) { return path && *path ? open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK) : -1; }

// Takes over the handle. Closing the last descriptor of a file without a name makes the kernel
// free its blocks, which can take long for a big file, so it happens on another thread.
void pfFileReleaseAside(int handle) {
    if (handle < 0) return;
    // A bare descriptor: closing it touches nothing of the C library, also
    // while the process ends.
    const auto release = [](void *fd) { close(static_cast<int>(reinterpret_cast<intptr_t>(fd))); };
    // The handle travels as the pointer's value, so there is nothing to allocate or free. If no
    // thread starts, it is closed here rather than leaked.
    if (!pfThreadStart(release, reinterpret_cast<void *>(static_cast<intptr_t>(handle)), 256 * 1024)) close(handle);
}

// f_bavail leaves out blocks reserved for the superuser, and f_frsize is the unit it is counted
// in: 1000 blocks of 4096 give 4096000 bytes.
bool pfFreeBytes(const char *path, uint64_t *bytes) {
    struct statvfs vfs;
    if (!path || statvfs(path, &vfs) != 0) return false;
    *bytes = static_cast<uint64_t>(vfs.f_bavail) * static_cast<uint64_t>(vfs.f_frsize);
    return true;
}

namespace {

// Kernel and memory file systems: nothing a user keeps files on.
bool isPseudoFileSystem(const std::string &type) {
    static const char *const kTypes[] = {
        "proc", "sysfs", "devtmpfs", "devpts", "tmpfs", "ramfs", "cgroup", "cgroup2",
        "securityfs", "debugfs", "tracefs", "pstore", "bpf", "mqueue", "hugetlbfs",
        "configfs", "fusectl", "autofs", "binfmt_misc", "efivarfs", "rpc_pipefs", "nsfs",
        "overlay", "squashfs", "selinuxfs", "nfsd", "fuse.gvfsd-fuse", "fuse.portal",
        "fuse.lxcfs", "sockfs", "pipefs", "none"};
    // Whole names are compared, so "fuse.portal" is dropped while other "fuse." types stay.
    for (const char *t : kTypes)
        if (type == t) return true;
    return false;
}

// The slash test keeps "/devices" from counting as inside "/dev". Neither path may end in a slash.
bool underFolder(const std::string &path, const std::string &folder) {
    return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                              path[folder.size()] == '/');
}

// The mounts table writes blanks, tabs, newlines and backslashes as \ooo.
std::string unescapeMountField(const std::string &field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const char a = field[i + 1], b = field[i + 2], c = field[i + 3];
            // A first digit of at most 3 keeps the value in one byte: \040 gives 32, a blank, and
            // \377 gives 255. Anything else passes through unchanged.
            if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
                out += static_cast<char>((a - '0') * 64 + (b - '0') * 8 + (c - '0'));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// An absolute HOME wins over the password database; empty when neither gives an absolute path.
std::string homeDir() {
    if (const char *home = std::getenv("HOME"); home && home[0] == '/') return withoutTrailingSlashes(home);
    std::vector<char> buffer(16384);
    struct passwd pw, *result = nullptr;
    if (getpwuid_r(getuid(), &pw, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_dir &&
        result->pw_dir[0] == '/')
        return withoutTrailingSlashes(result->pw_dir);
    return {};
}

}  // namespace

// "/" comes first whatever the table says, even if its type is filtered below. The others follow
// in table order without duplicates, and home comes last.
std::vector<std::string> pfRootsFromMounts(const std::string &mounts, const std::string &home) {
    std::vector<std::string> roots{"/"};
    auto add = [&roots](const std::string &folder) {
        for (const auto &r : roots)
            if (r == folder) return;
        roots.push_back(folder);
    };
    std::istringstream lines(mounts);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string source, folder, type;
        if (!(fields >> source >> folder >> type)) continue;
        // Unescaping must come after the split into fields, or a blank in a folder name would cut
        // it in two.
        folder = withoutTrailingSlashes(unescapeMountField(folder));
        if (folder.empty() || folder[0] != '/' || isPseudoFileSystem(type)) continue;
        if (underFolder(folder, "/proc") || underFolder(folder, "/sys") || underFolder(folder, "/dev")) continue;
        // Removable media appear under /run/media; the rest of /run is the system's.
        if (underFolder(folder, "/run") && !underFolder(folder, "/run/media")) continue;
        add(folder);
    }
    if (!home.empty() && home[0] == '/') add(withoutTrailingSlashes(home));
    return roots;
}

std::vector<std::string> pfFileSystemRoots() {
    std::string mounts;
    {
        std::ifstream in("/proc/self/mounts");
        std::ostringstream text;
        // Files in /proc report size 0, so the text is read to its end instead of by size. If it
        // cannot be opened, the table is empty and "/" and the home folder remain as candidates.
        text << in.rdbuf();
        mounts = text.str();
    }
    std::vector<std::string> roots;
    // A bind mount of a single file is no root; neither is a folder we cannot reach.
    for (auto &root : pfRootsFromMounts(mounts, homeDir())) {
        PfFileStatus status;
        if (root == "/" || (pfFileStatus(root.c_str(), &status) && status.isDirectory)) roots.push_back(root);
    }
    return roots;
}

namespace {

// Sorts errno from creating the temporary file or renaming it. Causes that are not about the
// target path, such as a full disk, become Failed.
PfCopyResult targetError(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return PfCopyResult::TargetNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case ENAMETOOLONG:
    case EISDIR:
    case ETXTBSY:
    case EBUSY:
        return PfCopyResult::TargetDenied;
    default:
        return PfCopyResult::Failed;
    }
}

// Closes its descriptor when it leaves scope. Whoever closes earlier must set fd to -1, or the
// number is closed twice and may by then belong to another file. For the same reason it must not
// be copied.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

bool writeAll(int fd, const char *data, size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

// Until the rename the old target stays untouched, so a failed copy never leaves half a file under
// its name. Permission bits are carried over; owner and times are not.
PfCopyResult pfCopyFile(const char *source, const char *target) {
    if (!source || !*source) return PfCopyResult::SourceNotFound;
    if (!target || !*target) return PfCopyResult::TargetNotFound;

    Fd in;
    in.fd = open(source, O_RDONLY | O_CLOEXEC);
    if (in.fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return PfCopyResult::SourceNotFound;
        if (errno == EACCES || errno == EPERM) return PfCopyResult::SourceDenied;
        return PfCopyResult::Failed;
    }
    struct stat st;
    if (fstat(in.fd, &st) != 0) return PfCopyResult::Failed;
    // Folders, devices and pipes are reported as not found too.
    if (!S_ISREG(st.st_mode)) return PfCopyResult::SourceNotFound;

    struct stat targetSt;
    if (stat(target, &targetSt) == 0 && S_ISDIR(targetSt.st_mode)) return PfCopyResult::TargetDenied;

    std::string folder, name;
    splitPath(target, &folder, &name);
    if (name.empty()) return PfCopyResult::TargetDenied;
    // The temporary file sits beside the target because rename works only within one file system.
    std::string temp = joinPath(folder, ".zelk-copy-XXXXXX");
    std::vector<char> tempName(temp.begin(), temp.end());
    tempName.push_back('\0');
    Fd out;
    out.fd = mkostemp(tempName.data(), O_CLOEXEC);
    if (out.fd < 0) return targetError(errno);

    auto fail = [&](PfCopyResult result) {
        ::close(out.fd);
        out.fd = -1;
        unlink(tempName.data());
        return result;
    };

    std::vector<char> buffer(65536);
    for (;;) {
        ssize_t n = read(in.fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(PfCopyResult::Failed);
        if (n == 0) break;
        if (!writeAll(out.fd, buffer.data(), static_cast<size_t>(n))) return fail(PfCopyResult::Failed);
    }
    // mkostemp creates the file readable and writable by its owner alone, so the source's bits are
    // set explicitly; the umask does not affect them.
    if (fchmod(out.fd, st.st_mode & 07777) != 0) return fail(PfCopyResult::Failed);
    // The data must be on disk before the rename, or a crash could leave the target's name on an
    // incomplete file.
    if (fsync(out.fd) != 0) return fail(PfCopyResult::Failed);
    // Closed by hand because close can still report a failed write, which the destructor would
    // ignore.
    int closed = ::close(out.fd);
    out.fd = -1;
    if (closed != 0) {
        unlink(tempName.data());
        return PfCopyResult::Failed;
    }
    if (rename(tempName.data(), target) != 0) {
        // Saved first, since unlink may overwrite errno.
        int error = errno;
        unlink(tempName.data());
        return targetError(error);
    }
    return PfCopyResult::Ok;
}
