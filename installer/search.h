#pragma once
// Finding an existing installation: the installations recorded in the user's
// configuration folder first, then a bounded walk of the file-system roots
// that never follows a symbolic link.
#include <cstdint>
#include <string>
#include <vector>

// Limits of one walk: folders below a root, and folders looked at in all.
struct SearchBudget {
    int maxDepth = 8;
    int32_t foldersLeft = 20000;
};

// A folder that holds both the log (`logName`) and the marker file; the
// marker must be given. 1 found (the folder in *found), 0 not found, -1 out
// of memory (after its alert; the walk of that subtree is given up).
int searchTree(const std::string &folder, const char *logName, const char *marker, int depth, SearchBudget *budget,
               std::string *found);
// name holds the log file name on entry and receives the folder found.
// Recorded installations come first, then the roots, the user's home first.
int searchDrives(char *name, int32_t size, const char *marker);

// Whether `folder` holds the log and the marker as plain files.
bool holdsInstallation(const std::string &folder, const char *logName, const char *marker);

// The record of installations: one absolute folder a line in the user's
// configuration folder. Unusable lines are passed over.
std::string installRecordPath();
std::vector<std::string> recordedInstallations();
// 1 recorded (or recorded already), 0 when the record cannot be written.
int recordInstallation(const char *folder);
int forgetInstallation(const char *folder);
