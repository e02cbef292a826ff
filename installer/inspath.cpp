/*
 * Decides, first by spelling and then by asking the file system, whether a relative path stays
 * under a root folder; it also splits and joins path strings and creates, renames and
 * re-permissions files. insInside ties the checks together: it calls insRelativeSafe, then walks
 * the components with insEntryOf, which looks at a link itself and not at its destination. File
 * system failures come back as return values, since the std::filesystem calls take an error_code.
 * Apart from the counter in insCreateTemp, nothing is kept between calls.
 */
#include "installer/inspath.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <random>
#include <system_error>
#include <vector>

#include "layer/core/vyrarray.h"
#include "layer/core/vyrpath.h"

namespace fs = std::filesystem;

namespace {

bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// Empty pieces are dropped, so "a//b/" gives "a" and "b". A "." stays in the list, and the caller
// has to deal with it.
std::vector<std::string> components(const std::string &relative) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= relative.size()) {
        size_t slash = relative.find('/', start);
        if (slash == std::string::npos) slash = relative.size();
        if (slash > start) parts.push_back(relative.substr(start, slash - start));
        // After the last piece slash equals the size, so start becomes size + 1 and the loop ends.
        start = slash + 1;
    }
    return parts;
}

InsEntry entryOf(const fs::file_status &status) {
    switch (status.type()) {
    case fs::file_type::not_found: return InsEntry::Missing;
    case fs::file_type::regular: return InsEntry::File;
    case fs::file_type::directory: return InsEntry::Directory;
    default: return InsEntry::Other;
    }
}

}  // namespace

// Purely textual: nothing is looked up on disk, so a link on the way goes unnoticed here. "a/./b"
// passes and "a/../b" does not; "a..b" passes because whole components are compared.
bool insRelativeSafe(const std::string &relative) {
    if (relative.empty() || relative[0] == '/') return false;
    for (unsigned char c : relative)
        if (isControl(c)) return false;
    std::vector<std::string> parts = components(relative);
    if (parts.empty()) return false;
    for (const std::string &part : parts)
        if (part == "..") return false;
    return true;
}

// The rest behind the first slash must itself be relative, so "//data" is refused as well as "/".
bool insFolderSafe(const std::string &folder) {
    if (folder.size() < 2 || folder[0] != '/') return false;
    return insRelativeSafe(folder.substr(1));
}

// Log lines are split into words at blanks, so a blank inside a name would shift the words behind
// it.
bool insNameLoggable(const std::string &name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (unsigned char c : name)
        if (c == ' ' || c == '/' || isControl(c)) return false;
    return true;
}

InsEntry insEntryOf(const std::string &path) {
    std::error_code ec;
    fs::file_status status = fs::symlink_status(path, ec);
    // Missing (also behind a file on the way) is not_found; any other failure
    // to ask leaves nothing that may be touched.
    if (ec && status.type() != fs::file_type::not_found) return InsEntry::Other;
    return entryOf(status);
}

// True does not mean that the path exists; `last` tells that. With root "/opt/app" and "a/./b.txt"
// the walk requires /opt/app/a to be a real folder if it exists, passes over the "." and reports
// b.txt through `last`, whatever it is. The root itself is taken as given.
bool insInside(const std::string &root, const std::string &relative, InsEntry *last) {
    if (last) *last = InsEntry::Missing;
    if (root.empty() || !insRelativeSafe(relative)) return false;
    std::vector<std::string> parts = components(relative);
    std::string path = root;
    for (size_t i = 0; i < parts.size(); ++i) {
        path = insJoin(path, parts[i]);
        if (parts[i] == ".") continue;
        InsEntry entry = insEntryOf(path);
        if (i + 1 == parts.size()) {
            if (last) *last = entry;
            return true;
        }
        if (entry == InsEntry::Missing) return true;  // nothing below it exists either
        if (entry != InsEntry::Directory) return false;
    }
    // Only "." components: the root itself.
    if (last) *last = insEntryOf(root);
    return true;
}

std::string insJoin(const std::string &folder, const std::string &name) {
    return folder.empty() ? name : vyrPathJoin(folder, name);
}

std::string insFolderOf(const std::string &path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return std::string();
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string insNameOf(const std::string &path) {
    std::string name;
    vyrPathSplit(path, nullptr, &name);
    return name;
}

namespace {

// Offset of the extension's dot in the last component, or npos.
size_t extensionDot(const std::string &path) {
    // Searching for either character stops at the last slash, so the dot in "v1.2/readme" is not
    // taken for an extension. "page.html" has none either, as four characters follow its dot.
    size_t dot = path.find_last_of("./");
    if (dot == std::string::npos || path[dot] != '.' || path.size() - dot - 1 > 3) return std::string::npos;
    return dot;
}

}  // namespace

std::string insExtOf(const std::string &path) {
    size_t dot = extensionDot(path);
    return dot == std::string::npos ? std::string() : path.substr(dot + 1);
}

// "setup.tx_" with "txt" becomes "setup.txt", but "page.html" with "txt" becomes "page.html.txt",
// because a longer ending does not count as an extension.
std::string insWithExt(const std::string &path, const std::string &ext) {
    size_t dot = extensionDot(path);
    std::string base = dot == std::string::npos ? path : path.substr(0, dot);
    return ext.empty() ? base : base + "." + ext;
}

std::FILE *insCreateTemp(const std::string &folder, const char *stem, std::string *path) {
    static std::atomic<unsigned> counter{0};
    unsigned seed = static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
    try {
        seed ^= std::random_device()();
    } catch (...) {
        // The clock and the counter still make the name unlikely to be taken.
    }
    std::mt19937 random(seed);
    const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = std::string(".") + stem + "-";
        // The shared counter sets calls apart even when their seeds agree; the odd multiplier
        // spreads it over the bits and keeps different counts different.
        unsigned mixed = random() ^ (counter.fetch_add(1) * 2654435761u);
        for (int i = 0; i < 8; ++i) {
            name += digits[mixed % 36];
            mixed = mixed / 36 ^ random();
        }
        std::string candidate = insJoin(folder, name);
        // "x": created here or not at all, so no file or link of that name is followed.
        std::FILE *file = std::fopen(candidate.c_str(), "wbx");
        if (file) {
            if (path) *path = candidate;
            return file;
        }
        // Only a taken name is worth another try; a missing folder or a lack of rights would
        // defeat the next name too.
        if (errno != EEXIST) return nullptr;
    }
    return nullptr;
}

// Both paths must lie on one file system, because a rename moves no data across.
bool insRenameOver(const std::string &from, const std::string &target) {
    std::error_code ec;
    fs::rename(from, target, ec);
    return !ec;
}

void insRemoveQuietly(const std::string &path) {
    std::error_code ec;
    fs::remove(path, ec);
}

bool insOwnerWritable(const std::string &path) {
    std::error_code ec;
    fs::file_status status = fs::status(path, ec);
    if (ec) return true;
    return (status.permissions() & fs::perms::owner_write) != fs::perms::none;
}

namespace {

constexpr fs::perms kSpecialBits = fs::perms::set_uid | fs::perms::set_gid | fs::perms::sticky_bit;
constexpr fs::perms kWriteBits = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;

}  // namespace

// A link gives false and is not followed to the file behind it. Mode 0644 becomes 0444 with
// readOnly, and 04755 becomes 0755 without it.
bool insSetReadOnly(const std::string &path, bool readOnly) {
    std::error_code ec;
    fs::file_status status = fs::symlink_status(path, ec);
    if (ec || status.type() != fs::file_type::regular) return false;
    fs::perms bits = status.permissions() & ~kSpecialBits;
    if (readOnly) bits &= ~kWriteBits;
    fs::permissions(path, bits, fs::perm_options::replace, ec);
    return !ec;
}

// Owner write is added after the special bits are taken away: 0444 becomes 0644, and 04555 becomes
// 0755.
bool insMakeWritableCopy(const std::string &path) {
    std::error_code ec;
    fs::file_status status = fs::symlink_status(path, ec);
    if (ec || status.type() != fs::file_type::regular) return false;
    fs::perms bits = (status.permissions() & ~kSpecialBits) | fs::perms::owner_write;
    fs::permissions(path, bits, fs::perm_options::replace, ec);
    return !ec;
}
