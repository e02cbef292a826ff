/*
 * Carries out the commands that need no document: making, opening and importing documents, running
 * a command file, preferences and quitting. The file commands fill a FileRequest, pass it through
 * chooseFile, which also remembers the folder for that command, and hand the resulting path to a
 * drawing or worksheet opener. Open and Import complete a name typed without extension by
 * searching its folder. The dialog itself sits behind a replaceable function pointer, the only
 * state kept here.
 */
#include "app/shell/desktop.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/shell/filedlg.h"
#include "app/shell/prefs.h"
#include "app/shell/settings.h"
#include "app/worksheet/tablecmds.h"
#include "app/worksheet/tablefile.h"
#include "app/drawing/docwindow.h"
#include "app/drawing/drawdoc.h"
#include "app/worksheet/tabledoc.h"
#include "layer/core/vyrapp.h"
#include "layer/core/vyrarray.h"
#include "layer/core/vyrfile.h"
#include "layer/core/vyrmem.h"
#include "layer/core/vyrrect.h"
#include "layer/core/vyrrexx.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrpath.h"
#include "layer/core/vyrwin.h"
#include "layer/core/vyrfiletype.h"
#include "resources/zelk_ids.h"

namespace {

// Null selects the application's own dialog; askDesktopFile checks this at each call, so a
// replacement takes effect at once and can be withdrawn again.
DesktopFileDialog g_fileDialog = nullptr;


// Asks for a file starting in a command's current directory, which follows
// the dialog on OK; the chosen path, or empty when cancelled.
std::string chooseFile(FileRequest &request, char *currentDirectory) {
    // The dialog works on a copy, so cancelling can't alter the remembered folder. The commands
    // pass different settings, which keeps Open, Import and Run command file each in a folder of
    // its own.
    char directory[kFileDialogPathMax];
    char name[kFileDialogPathMax] = "";
    std::snprintf(directory, sizeof directory, "%s", currentDirectory);
    if (!askDesktopFile(&request, directory, name)) return {};
    // A folder too long for the setting leaves the setting where it was
    // rather than cut it into another folder's name.
    if (std::strlen(directory) < static_cast<size_t>(kSettingDirMax))
        std::memcpy(currentDirectory, directory, std::strlen(directory) + 1);
    // Joined whole: a cut path would name another file.
    return vyrPathChosen(std::string(directory), std::string(name));
}

// 1 to 3 characters after the last dot of the name.
bool hasExtension(const std::string &path) { return !vyrPathGetExt(path).empty(); }

// The existing file named base + "." + extension, the extension matched
// without regard to case (the spelling given first); empty when none.
std::string existingWithExtension(const std::string &base, const char *extension) {
    // The cheap test comes first and settles the choice: with both "plot.ZGF" and "plot.zgf"
    // present, the spelling asked for wins. The folder is searched only when that one is missing.
    const std::string exact = base + "." + extension;
    if (vyrFileExists(exact.c_str())) return exact;
    const size_t slash = base.rfind('/');
    // The folder to search: "plot" gives ".", "/plot" gives "/", and "/d/plot" gives "/d". The
    // root needs its own case, because cutting before its slash would leave an empty name.
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : base.substr(0, slash));
    std::string stem;
    vyrPathSplit(base, nullptr, &stem);
    std::error_code ec;
    // The error code forms keep an unreadable or missing folder from throwing; the loop just ends
    // and the result is empty. The order of entries is unspecified, so among several spellings
    // that differ in case any one may be found.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // For "plot" and "ZGF" only names of 4 + 1 + 3 = 8 characters go on. This also makes the
        // look at the dot's position below stay inside the name. The stem must match exactly; only
        // the extension ignores case.
        if (name.size() != stem.size() + 1 + std::strlen(extension)) continue;
        if (name.compare(0, stem.size(), stem) != 0 || name[stem.size()] != '.') continue;
        if (!vyrPathSameName(name.substr(stem.size() + 1), extension)) continue;
        // Puts back the folder as the caller wrote it, so "plot" gives "plot.zgf" and not
        // "./plot.zgf".
        const std::string found = (slash == std::string::npos ? std::string() : base.substr(0, slash + 1)) + name;
        if (vyrFileExists(found.c_str())) return found;
    }
    return {};
}

void openDrawingPath(const std::string &path) { openDrawing(path.c_str(), 0, 1, 1); }
void openTablePath(const std::string &path) { openTableDocument(path.c_str(), 1); }

// The file of the document in the active window; empty when it has none yet.
std::string activeDocumentFile() {
    VyrWindow *window = vyrWinActive();
    // A drawing without a file gives an empty text at once. For worksheets, titled decides whether
    // the name is really that of a file.
    if (const DrawingDoc *drawing = drawingOf(window)) return drawing->hasFileName ? drawing->fileName : "";
    if (window && window->classId == kTableWindowClass) {
        // The class is checked before the window is asked for its worksheet, and null is still
        // allowed for afterwards.
        const TableDoc *table = tableDocOf(window);
        if (table && table->titled) return table->name;
    }
    return "";
}

}  // namespace

void setDesktopFileDialog(DesktopFileDialog dialog) { g_fileDialog = dialog; }

int askDesktopFile(FileRequest *request, char *directory, char *name) {
    return g_fileDialog ? g_fileDialog(request, directory, name) : fileDialog(request, directory, name);
}

// The number passed in and the answer use the same code, 1 for a drawing and 2 for a worksheet.
// Any other answer, such as a cancelled dialog, opens nothing. An empty path stands for a new
// document.
void newDocumentCmd() {
    // From a drawing the user most likely wants another drawing.
    switch (newDocumentKindDialog(drawingOf(vyrWinActive()) ? 1 : 2)) {
    case 2: openTableDocument("", 1); break;
    case 1: openDrawing("", 0, 1, 1); break;
    default: break;
    }
}

// Goes from the surest reading of the path to the loosest: a recognised type, an existing file of
// unknown type taken as a worksheet, then a name completed with ZGF or ZTF. The order matters:
// with "plot.ZGF" and "plot.ZTF" both present, typing "plot" opens the drawing.
void openDocumentPath(const std::string &path) {
    // A recognised type goes straight to its opener, with no test here that the file exists.
    switch (vyrFileType(path.c_str())) {
    case kFileTypeZgf:
    case kFileTypeKtl:
    case kFileTypeGem: openDrawingPath(path); return;
    case kFileTypeZtf:
    case kFileTypeKge: openTablePath(path); return;
    default: break;
    }
    if (vyrFileExists(path.c_str())) {
        openTablePath(path);
        return;
    }
    // A name with an extension is taken as meant in full, so no other extension is tried on it.
    if (hasExtension(path)) {
        vyrAlert(kAlertCannotOpenFile, 1, path.c_str());
        return;
    }
    std::string base = path;
    // A dot at the end is dropped before extensions are added: "plot." becomes "plot", and
    // "plot.ZGF" is looked for instead of "plot..ZGF".
    if (!base.empty() && base.back() == '.') base.pop_back();
    std::string found = existingWithExtension(base, "ZGF");
    if (!found.empty()) {
        openDrawingPath(found);
        return;
    }
    found = existingWithExtension(base, "ZTF");
    if (!found.empty()) {
        openTablePath(found);
        return;
    }
    // The file without extension.
    if (vyrFileExists(base.c_str())) {
        openTablePath(base);
        return;
    }
    vyrAlert(kAlertCannotOpenFile, 1, (base + ".").c_str());
}

void openDocumentCmd() {
    static const StringId names[] = {kStrFilterAllDocuments, kStrFilterAllFiles, kStrFilterDrawings,
                                     kStrFilterGem,          kStrFilterStyleSheets, kStrFilterWorksheets};
    const char *filterNames[6];
    for (int i = 0; i < 6; ++i) filterNames[i] = vyrGetString(names[i]);
    FileRequest request;
    initFileRequest(&request);
    request.title = vyrGetString(kStrOpenTitle);
    request.option = -1;
    request.initialFilter = 0;
    request.filterCount = 6;
    request.filterNames = filterNames;
    request.filterCallback = openDocumentFilter;
    // Kept in a variable of its own because the request holds just a pointer to its characters,
    // which must stay valid until the dialog has closed.
    const std::string document = activeDocumentFile();
    request.documentPath = document.c_str();
    const std::string path = chooseFile(request, commandDirectories.open);
    if (!path.empty()) openDocumentPath(path);
}

// A name that is found nowhere still gets its extension, so the opener receives a complete name.
// "data" stays as it is if that file exists, becomes "data.ztf" if only that is there, and
// otherwise "data.ZTF".
std::string importWorksheetPath(const std::string &path) {
    if (hasExtension(path) || vyrFileExists(path.c_str())) return path;
    std::string found = existingWithExtension(path, "ZTF");
    return found.empty() ? path + ".ZTF" : found;
}

void importWorksheetCmd() {
    const int formats = importFormatCount();
    // Three fixed entries come before the import formats: with 5 formats the array has 8 places
    // and the formats fill 3 to 7. The 3 here and the offset passed to importFormatNames must
    // change together.
    const int count = 3 + formats;
    auto *filterNames = static_cast<const char **>(vyrMalloc(static_cast<int32_t>(count * sizeof(const char *))));
    if (!filterNames) {
        vyrAlert(kAlertNoMemory, 1);
        return;
    }
    filterNames[0] = vyrGetString(kStrFilterImportable);
    filterNames[1] = vyrGetString(kStrFilterAllFiles);
    filterNames[2] = vyrGetString(kStrFilterWorksheets);
    importFormatNames(filterNames + 3, formats);
    FileRequest request;
    initFileRequest(&request);
    request.title = vyrGetString(kStrOpenTitle);
    request.option = -1;
    request.initialFilter = 0;
    request.filterCount = static_cast<int16_t>(count);
    request.filterNames = filterNames;
    request.filterCallback = importWorksheetFilter;
    const std::string path = chooseFile(request, commandDirectories.worksheetImport);
    // The request still points at this array, so it can be freed only after the dialog has
    // returned. This happens before the path is tested, so cancelling frees it too.
    vyrFree(filterNames);
    if (!path.empty()) openTableDocument(importWorksheetPath(path).c_str(), 1);
}

// A cancelled dialog and a macro that ends with 0 look the same to the caller.
int desktopRunCommandFile(VyrWindow *window) {
    const char *filterNames[1] = {vyrGetString(kStrFilterCommandFiles)};
    FileRequest request;
    initFileRequest(&request);
    request.title = vyrGetString(kStrRunCommandFileTitle);
    request.option = -1;
    request.filterCount = 1;
    request.filterNames = filterNames;
    request.filterCallback = commandFileFilter;
    const std::string path = chooseFile(request, commandDirectories.runCommandFile);
    if (path.empty()) return 0;
    return vyrRexxRun(window, path.c_str());
}

// The result says whether the id belongs here, not whether the command succeeded: Open returns 1
// even when its dialog was cancelled. With 0 nothing has been done.
int16_t desktopCommand(int16_t commandId) {
    switch (commandId) {
    case cmdNew: newDocumentCmd(); return 1;
    case cmdOpen: openDocumentCmd(); return 1;
    case cmdImportWorksheet: importWorksheetCmd(); return 1;
    case cmdPreferences: preferencesCmd(); return 1;
    case cmdExit: vyrAppQuit(); return 1;
    default: return 0;
    }
}

// Must list the same ids as desktopCommand; an id missing here is reported as not enabled although
// the command would work.
int16_t desktopMenuState(int16_t commandId) {
    switch (commandId) {
    case cmdNew:
    case cmdOpen:
    case cmdImportWorksheet:
    case cmdPreferences:
    case cmdExit: return 1;
    default: return 0;
    }
}
