/*
 * Looks for an existing installation by its log and marker files and maintains the list of known
 * installation folders. A search tries the recorded folders first and walks the drive roots only
 * when none of them still holds both files. The walk is recursive, with one folder budget shared
 * by all roots. Changes to the list read it whole, edit it in memory and replace the file through
 * a temporary one, so lines rejected on reading vanish at the next write.
 */
#include "installer/search.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "installer/inspath.h"
#include "platform/pf_fs.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrfile.h"
#include "layer/core/vyrpath.h"
#include "resources/install_ids.h"

namespace {

constexpr const char *kRecordName = "installations";
constexpr size_t kRecordBytesMax = 64 * 1024;
constexpr size_t kRecordsMax = 256;

// Folders of the system below "/" that hold no installation and are no real files.
bool systemFolder(const std::string &folder) {
    // Whole paths are compared, so a folder such as /home/proc is still searched.
    static const char *const skipped[] = {"/proc", "/sys", "/dev", "/run"};
    for (const char *s : skipped)
        if (folder == s) return true;
    return false;
}

bool plainFile(const std::string &folder, const char *name) {
    return name && *name && insNameLoggable(name) && insEntryOf(insJoin(folder, name)) == InsEntry::File;
}

bool usableFolder(const std::string &line) {
    // The length must stay below the path limit, which leaves room for the terminating null in a
    // buffer of that size.
    return !line.empty() && line[0] == '/' && line.size() < static_cast<size_t>(kVyrPathMax) && insFolderSafe(line);
}

bool writeRecords(const std::vector<std::string> &folders) {
    const std::string dir = vyrUserConfigDir();
    if (dir.empty()) return false;
    std::string temp;
    // The temporary file is created in the record's own folder, so the final rename stays within
    // one directory and the old record remains until the new one is complete.
    std::FILE *f = insCreateTemp(dir, "zelk-installs", &temp);
    if (!f) return false;
    bool ok = true;
    for (const std::string &folder : folders) ok = ok && std::fprintf(f, "%s\n", folder.c_str()) > 0;
    // The call stands left of && so that flushing and closing happen even after a failed write.
    // Buffered data may fail to reach the disk only at this point, so both results count.
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (!ok || !insRenameOver(temp, insJoin(dir, kRecordName))) {
        insRemoveQuietly(temp);
        return false;
    }
    return true;
}

}  // namespace

bool holdsInstallation(const std::string &folder, const char *logName, const char *marker) {
    return plainFile(folder, logName) && plainFile(folder, marker);
}

int searchTree(const std::string &folder, const char *logName, const char *marker, int depth, SearchBudget *budget,
               std::string *found) {
    if (!marker || !*marker || budget->foldersLeft <= 0) return 0;
    // Charged on entry, before the folder is opened, so unreadable folders use up budget too.
    --budget->foldersLeft;
    std::vector<std::string> subfolders;
    bool logSeen = false, markerSeen = false;
    try {
        PfDirSearch search;
        // A folder that cannot be listed counts as holding nothing, and the walk goes on
        // elsewhere.
        if (!search.start(insJoin(folder, "*.*").c_str())) return 0;
        PfDirEntry entry;
        while (search.next(&entry)) {
            const std::string &name = entry.name;
            // Skips "." and "..", which would lead the walk in circles, and hidden entries along
            // with them.
            if (name.empty() || name[0] == '.') continue;
            const std::string path = insJoin(folder, name);
            // The entry's status follows links: a link is neither entered nor taken as a file.
            const InsEntry kind = insEntryOf(path);
            if (kind == InsEntry::Directory) {
                // Subfolders are only collected here and entered after the listing has closed, so
                // recursion does not pile up open directory searches. With maxDepth 8 and the root
                // at depth 0, folders at depth 8 are listed but theirs are not entered.
                if (depth < budget->maxDepth && !systemFolder(path)) subfolders.push_back(name);
            } else if (kind == InsEntry::File) {
                if (name == marker) markerSeen = true;
                else if (name == logName) logSeen = true;
            }
            if (logSeen && markerSeen) {
                *found = folder;
                return 1;
            }
        }
    } catch (const std::bad_alloc &) {
        vyrAlertBeep(kInsAlertNoMemory);
        return -1;
    }
    // The folder listed last is searched first.
    std::reverse(subfolders.begin(), subfolders.end());
    for (const std::string &name : subfolders) {
        const int r = searchTree(insJoin(folder, name), logName, marker, depth + 1, budget, found);
        if (r == 1) return 1;
        // After running out of memory the remaining siblings are skipped, but 0 goes up instead of
        // -1, so folders higher in the tree are still searched.
        if (r < 0) return 0;
        if (budget->foldersLeft <= 0) break;
    }
    return 0;
}

int searchDrives(char *name, int32_t size, const char *marker) {
    if (!name || size <= 0) return 0;
    // Copied first because name is also the output buffer. It is overwritten only on success, so a
    // failed search leaves the log name in place.
    const std::string logName = name;
    if (!marker || !*marker || !insNameLoggable(logName)) return 0;
    std::string found;
    for (const std::string &folder : recordedInstallations()) {
        if (holdsInstallation(folder, logName.c_str(), marker)) {
            found = folder;
            break;
        }
    }
    if (found.empty()) {
        // One budget serves all roots: a first root that uses 15000 of the 20000 folders leaves
        // 5000 for the others.
        SearchBudget budget;
        std::vector<std::string> roots;
        const uint32_t map = vyrDriveMap();
        for (int16_t d = 0; d < 32; ++d) {
            char path[kVyrPathMax];
            // Bit d of the map stands for drive d, so a map of 5 (binary 101) yields drives 0 and
            // 2.
            if ((map >> d & 1u) && vyrDrivePath(d, path, sizeof path)) roots.emplace_back(path);
        }
        // The home is the last root and holds the default target: it goes first.
        std::reverse(roots.begin(), roots.end());
        for (const std::string &root : roots) {
            std::string hit;
            if (searchTree(root, logName.c_str(), marker, 0, &budget, &hit) == 1) {
                found = hit;
                break;
            }
            if (budget.foldersLeft <= 0) break;
        }
    }
    // A path that does not fit with its terminator counts as not found instead of being cut short:
    // 10 characters need a size of at least 11.
    if (found.empty() || found.size() >= static_cast<size_t>(size)) return 0;
    std::memcpy(name, found.c_str(), found.size() + 1);
    return 1;
}

std::string installRecordPath() {
    const std::string dir = vyrUserConfigDir();
    return dir.empty() ? std::string() : insJoin(dir, kRecordName);
}

std::vector<std::string> recordedInstallations() {
    std::vector<std::string> out;
    const std::string path = installRecordPath();
    // A missing record, or one that is not a plain file, gives an empty list, not an error.
    if (path.empty() || insEntryOf(path) != InsEntry::File) return out;
    std::FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    std::string bytes;
    char block[4096];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0 && bytes.size() <= kRecordBytesMax) bytes.append(block, n);
    std::fclose(f);
    // The loop may overshoot the limit by up to one block. Trimming can split the last line, which
    // then has no newline and is dropped below.
    if (bytes.size() > kRecordBytesMax) bytes.resize(kRecordBytesMax);
    size_t start = 0;
    while (start < bytes.size() && out.size() < kRecordsMax) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) break;  // a line cut short is no record
        std::string line = bytes.substr(start, end - start);
        start = end + 1;
        // The first of several equal lines is kept, so the list stays free of duplicates and in
        // file order, oldest first.
        if (usableFolder(line) && std::find(out.begin(), out.end(), line) == out.end()) out.push_back(line);
    }
    return out;
}

int recordInstallation(const char *folder) {
    const std::string f = folder ? folder : "";
    if (!usableFolder(f)) return 0;
    std::vector<std::string> all = recordedInstallations();
    if (std::find(all.begin(), all.end(), f) != all.end()) return 1;
    // New folders go to the end, so the front entry is the oldest. Dropping it keeps the list
    // within the count that reading accepts; otherwise the newest entry would be ignored next
    // time.
    if (all.size() >= kRecordsMax) all.erase(all.begin());
    all.push_back(f);
    return writeRecords(all) ? 1 : 0;
}

int forgetInstallation(const char *folder) {
    const std::string f = folder ? folder : "";
    std::vector<std::string> all = recordedInstallations();
    auto it = std::find(all.begin(), all.end(), f);
    // A folder that is not recorded counts as forgotten already, and the file is not rewritten.
    if (it == all.end()) return 1;
    all.erase(it);
    return writeRecords(all) ? 1 : 0;
}
