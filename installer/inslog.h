#pragma once
// The install log: written line by line while a script runs, carried over by
// an update, and replayed backwards by the removal.
#include <string>
#include <vector>

#include "installer/insscript.h"

// target joined with the log's file name.
std::string installLogPath(const InstallContext *context);

// Opens the log of `target` for a run. The lines of an existing log (one must
// exist for an update) are carried over, without a final "ed": they name what
// earlier runs made. They are written to a temporary file that is then renamed
// over the log, and the file stays open for the run's lines. 1, or 0 after
// its alert.
int installLogOpen(InstallContext *context);
// Appends the line and a carriage return and line feed, and flushes it, so
// an interrupted run leaves every line it wrote. On failure alert 0x15370004
// with the log's name and 0.
int writeLogLine(InstallContext *context, const char *line);
// Closes the log; 0 after alert 0x15370004 when its last bytes did not reach the file.
int installLogClose(InstallContext *context);

// Reads an install log like readScriptLines, except that the end of the file
// also ends it (a run that was cut short left no "ed"); a last line without
// its line end was cut by the interruption and is dropped.
int readLogLines(VyrArray *array, const char *path);

// What the removal does for one log line.
enum class LogStep {
    Skip,       // not an action ("ed", unknown words)
    File,       // delete the file `relative` under the target
    Directory,  // remove the folder `relative` under the target
    Object,     // destroy a desktop object and its associations
    Refused,    // a path that would leave the target
};
LogStep insLogStep(const char *line, std::string *relative);

// Replays context->oldLog from its last line to its first, then deletes the
// log and removes the target folder. Every failure shows its alert and the
// removal goes on; it only touches what lies inside the target. Returns 1.
int uninstallFromLog(InstallContext *context);
int unlogCopy(InstallContext *context, const char *line);
int unlogDir(InstallContext *context, const char *line);
int unlogObject(InstallContext *context, const char *line);
int unlogFile(InstallContext *context, const char *line);
// 1 done, 0 after alert 0x00010018 (file) or 0x00010019 (folder) naming the path.
int deleteFileChecked(const char *path);
int removeDirChecked(const char *path);

// The entries of a comma-separated association list, the last first.
std::vector<std::string> insAssocEntries(const char *list);
