/*
 * Records what an install does as lines of a log, and later undoes the install from those lines.
 * installLogOpen carries the old log over into a new file and leaves it open in the context,
 * writeLogLine adds one line per action, and installLogClose ends the run. For removal,
 * uninstallFromLog expects the lines already in oldLog and takes them last to first, so that a
 * folder's contents go before the folder. insLogStep decides what a line names and whether its
 * path is acceptable; a step that fails raises an alert and the removal goes on.
 */
#include "installer/inslog.h"

#include <cstdio>
#include <cstring>

#include "installer/inspath.h"
#include "platform/pf_fs.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrwps.h"
#include "layer/core/vyrpath.h"
#include "resources/install_ids.h"

namespace {

// Words count from 1. The result is copied into a string on return, because the scratch buffer
// ends with this call.
std::string wordAt(const char *line, int16_t n) {
    char scratch[kInsLineSize];
    return scriptWord(scratch, line, n);
}

// Both the report and its status callback are optional; without them the text is dropped.
void showStatus(InstallContext *c, const char *text) {
    if (c->report && c->report->status) c->report->status(c->report->user, text);
}

// Undoes a half-done installLogOpen: the stream is closed before its temporary file is removed,
// and the old lines are released.
void dropLog(InstallContext *c, const std::string &temp) {
    vyrFileClose(&c->log);
    insRemoveQuietly(temp);
    vyrArrayFree(&c->oldLog);
}

// The character after the prefix must be a slash, so that /opt/app covers /opt/app/bin but not
// /opt/app2, where position 8 holds a 2.
bool isUnder(const std::string &path, const std::string &folder) {
    return path.compare(0, folder.size(), folder) == 0 && (path.size() == folder.size() || path[folder.size()] == '/');
}

// Deletes one logged file, when it is still there and still a plain file.
void removeLoggedFile(InstallContext *c, const char *line, int16_t word) {
    std::string rel;
    LogStep step = insLogStep(line, &rel);
    // A refused line leaves rel empty, so the raw word is used, only to name the file in the
    // alert; the step test below returns before anything is deleted.
    const std::string path = insJoin(c->target, rel.empty() ? wordAt(line, word) : rel);
    InsEntry entry;
    if (step != LogStep::File || !insInside(c->target, rel, &entry)) {
        vyrAlert(kInsAlertCannotDelete, 1, path.c_str());
        return;
    }
    // Also makes a file logged twice harmless: the second line met finds nothing and raises no
    // alert.
    if (entry == InsEntry::Missing) return;  // deleted already
    if (entry != InsEntry::File) {
        // A link or a folder now stands where the installer made a file.
        vyrAlert(kInsAlertCannotDelete, 1, path.c_str());
        return;
    }
    const std::string status = std::string(vyrGetString(kInsTextRemoving)) + " " + rel;
    showStatus(c, status.c_str());
    deleteFileChecked(path.c_str());
    showStatus(c, "");
}

}  // namespace

std::string installLogPath(const InstallContext *context) {
    return insJoin(context->target, vyrGetString(kInsLogName));
}

// Returns 1 with the log open for writing and oldLog emptied, or 0 when the install must not
// start.
int installLogOpen(InstallContext *context) {
    const std::string logPath = installLogPath(context);
    vyrArrayInit(&context->oldLog, kInsLineSize);
    PfFileStatus target;
    const InsEntry existing = insEntryOf(logPath);
    // The log may be a plain file, or be missing on a first install; an update needs one to
    // continue. A link or folder in its place is refused in both cases.
    if (!insFolderSafe(context->target) || !pfFileStatus(context->target, &target) || !target.isDirectory ||
        (existing != InsEntry::File && (existing != InsEntry::Missing || context->update))) {
        vyrAlert(kInsAlertCannotOpenFile, 1, logPath.c_str());
        return 0;
    }
    if (existing == InsEntry::File && !readLogLines(&context->oldLog, logPath.c_str())) return 0;

    std::string temp;
    // Made in the target itself, so that the rename below stays within one file system. Until then
    // the old log is untouched and a failed copy loses nothing.
    std::FILE *stream = insCreateTemp(context->target, "zelk-log", &temp);
    if (!stream) {
        vyrAlert(kInsAlertCannotOpenFile, 1, logPath.c_str());
        vyrArrayFree(&context->oldLog);
        return 0;
    }
    context->log.stream = stream;
    context->log.open = 1;
    context->log.error = kVyrFileOk;
    // A closing line is left out so that new actions follow the old ones: of three lines ending in
    // ed, two are copied.
    int32_t count = context->oldLog.count;
    // Only the closing "ed" goes; a log cut short has none and keeps its last line.
    if (count > 0 && std::strncmp(static_cast<const char *>(vyrArrayAt(&context->oldLog, count - 1)), "ed", 2) == 0)
        --count;
    for (int32_t i = 0; i < count; ++i) {
        if (!writeLogLine(context, static_cast<const char *>(vyrArrayAt(&context->oldLog, i)))) {
            dropLog(context, temp);
            return 0;
        }
    }
    vyrArrayFree(&context->oldLog);
    // The stream stays open across the rename and follows the file, so later lines land in the log
    // under its final name.
    if (!insRenameOver(temp, logPath)) {
        dropLog(context, temp);
        vyrAlert(kInsAlertCannotOpenFile, 1, logPath.c_str());
        return 0;
    }
    return 1;
}

// A null line is written as an empty one. Returns 0 after an alert when the line is refused or
// cannot be written.
int writeLogLine(InstallContext *context, const char *line) {
    std::string text = line ? line : "";
    // One line per action: a line end inside would forge another.
    bool ok = text.size() < static_cast<size_t>(kInsLineSize) && text.find_first_of("\r\n") == std::string::npos;
    text += "\r\n";
    // A line that failed the checks above is not written at all. Flushing after each line hands it
    // to the system at once, so actions already logged survive if the installer dies.
    ok = ok && vyrFileWrite(&context->log, text.data(), static_cast<int32_t>(text.size())) &&
         std::fflush(context->log.stream) == 0;
    if (!ok) {
        vyrAlert(kInsAlertCannotWriteLog, 1, vyrGetString(kInsLogName));
        return 0;
    }
    return 1;
}

// A log that is not open counts as success, so this can be called after a failed open.
int installLogClose(InstallContext *context) {
    if (!context->log.open) return 1;
    if (vyrFileClose(&context->log)) return 1;
    vyrAlert(kInsAlertCannotWriteLog, 1, vyrGetString(kInsLogName));
    return 0;
}

// The first word selects which word holds the path: a cp line whose fourth word is sub/x gives
// File and sub/x. The relative path is filled only for File and Directory, so an empty one tells
// callers that there is no path they may act on.
LogStep insLogStep(const char *line, std::string *relative) {
    if (relative) relative->clear();
    const std::string w = wordAt(line, 1);
    int16_t word;
    LogStep step;
    if (w == "cp") {
        word = 4;
        step = LogStep::File;
    } else if (w == "dl") {
        word = 2;
        step = LogStep::File;
    } else if (w == "md") {
        word = 2;
        step = LogStep::Directory;
    } else if (w == "mo") {
        return LogStep::Object;
    } else {
        return LogStep::Skip;
    }
    const std::string rel = wordAt(line, word);
    // The log is outside data by the time it is read back, so its paths are checked here before
    // any caller joins them to the target.
    if (!insRelativeSafe(rel)) return LogStep::Refused;
    if (relative) *relative = rel;
    return step;
}

// Returns 1 even when steps failed or the target was refused; failures show only as alerts.
int uninstallFromLog(InstallContext *context) {
    // Everything the log names is taken relative to the target: never the root.
    if (!insFolderSafe(context->target)) {
        vyrAlert(kInsAlertCannotRemove, 1, context->target);
        return 1;
    }
    // A current directory inside the target would keep it alive.
    char current[kVyrPathMax];
    // Moves to the target's parent folder before anything is deleted.
    if (vyrDirGet(current, sizeof current) && isUnder(current, context->target))
        vyrDirSet(insFolderOf(context->target).c_str());
    for (int32_t i = context->oldLog.count - 1; i >= 0; --i) {
        const char *line = static_cast<const char *>(vyrArrayAt(&context->oldLog, i));
        const std::string w = wordAt(line, 1);
        if (w == "cp") unlogCopy(context, line);
        else if (w == "md") unlogDir(context, line);
        else if (w == "mo") unlogObject(context, line);
        else if (w == "dl") unlogFile(context, line);
    }
    const std::string logPath = installLogPath(context);
    // The log lies inside the target, so it has to go before the folder, and after the lines have
    // been worked through.
    if (insEntryOf(logPath) != InsEntry::Missing) deleteFileChecked(logPath.c_str());
    removeDirChecked(context->target);
    return 1;
}

int unlogCopy(InstallContext *context, const char *line) {
    removeLoggedFile(context, line, 4);
    return 1;
}

int unlogFile(InstallContext *context, const char *line) {
    removeLoggedFile(context, line, 2);
    return 1;
}

// Returns 1 on every path, as the other unlog functions do, so one bad line does not stop the
// removal.
int unlogDir(InstallContext *context, const char *line) {
    std::string rel;
    LogStep step = insLogStep(line, &rel);
    const std::string path = insJoin(context->target, rel.empty() ? wordAt(line, 2) : rel);
    InsEntry entry;
    if (step != LogStep::Directory || !insInside(context->target, rel, &entry)) {
        vyrAlert(kInsAlertCannotRemove, 1, path.c_str());
        return 1;
    }
    // A folder that is already gone needs no work and no alert.
    if (entry == InsEntry::Missing) return 1;
    if (entry != InsEntry::Directory) {
        vyrAlert(kInsAlertCannotRemove, 1, path.c_str());
        return 1;
    }
    const std::string status = std::string(vyrGetString(kInsTextRemoving)) + " " + rel;
    showStatus(context, status.c_str());
    removeDirChecked(path.c_str());
    showStatus(context, "");
    return 1;
}

// Takes no path and so skips insLogStep: word 6 names the object, and words 7 and 8 are comma
// lists of its filter and type associations.
int unlogObject(InstallContext *, const char *line) {
    vyrWpsDestroyObject(wordAt(line, 6).c_str());
    for (const std::string &key : insAssocEntries(wordAt(line, 7).c_str())) vyrWpsDeleteAssocFilter(key.c_str());
    for (const std::string &key : insAssocEntries(wordAt(line, 8).c_str())) vyrWpsDeleteAssocType(key.c_str());
    return 1;
}

// Returns 0 after an alert naming the file; a null path is shown as empty text.
int deleteFileChecked(const char *path) {
    if (vyrFileDelete(path)) return 1;
    vyrAlert(kInsAlertCannotDelete, 1, path ? path : "");
    return 0;
}

int removeDirChecked(const char *path) {
    if (vyrDirDelete(path)) return 1;
    vyrAlert(kInsAlertCannotRemove, 1, path ? path : "");
    return 0;
}

// Splits at commas, drops empty entries and returns the rest in reverse order: "a,,b" gives b,
// then a. A null or empty list gives no entries.
std::vector<std::string> insAssocEntries(const char *list) {
    std::vector<std::string> entries;
    const std::string s = list ? list : "";
    size_t start = 0;
    while (start <= s.size()) {
        size_t comma = s.find(',', start);
        if (comma == std::string::npos) comma = s.size();
        // Inserting at the front is what reverses the order; two commas in a row give comma equal
        // to start and add nothing.
        if (comma > start) entries.insert(entries.begin(), s.substr(start, comma - start));
        start = comma + 1;
    }
    return entries;
}
