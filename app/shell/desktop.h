#pragma once
// The commands that belong to no document: New, Open, Import worksheet,
// Preferences and Exit, answered by the desk for every window, and Run
// command file, which document windows call with themselves.
#include <cstdint>
#include <string>

#include "layer/core/vyralert.h"

struct VyrWindow;
struct FileRequest;

// 1 for the desk's own commands (23 New, 24 Open, 25 Import worksheet,
// 39 Preferences, 41 Exit) whatever their outcome, else 0.
int16_t desktopCommand(int16_t commandId);
// 1 (enabled) for the same commands, else 0.
int16_t desktopMenuState(int16_t commandId);

void newDocumentCmd();
void openDocumentCmd();
void importWorksheetCmd();
// Run command file: the result of the macro run, or 0 when the dialog was
// cancelled. It becomes runCommandFileCmd, the name the document windows
// call, once the worksheet's placeholder of that name is gone.
int desktopRunCommandFile(VyrWindow *window);

// What Open does with a path once chosen.
void openDocumentPath(const std::string &path);
// Import's path: a name without extension that names no file gets ZTF.
std::string importWorksheetPath(const std::string &path);

// The file dialog the commands ask; tests put a scripted one in its place.
using DesktopFileDialog = int (*)(FileRequest *request, char *directory, char *name);
void setDesktopFileDialog(DesktopFileDialog dialog);  // null: the application's own
int askDesktopFile(FileRequest *request, char *directory, char *name);

// The names of the worksheet import formats in their table's order; how many were written.
int importFormatNames(const char **names, int max);
int importFormatCount();
