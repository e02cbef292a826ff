/*
 * Lets the user pick a file or folder by really moving the process's current directory about, and
 * puts the old directory back before returning. fileDialog loads the form, hangs a DialogState on
 * its userData, fills the lists and runs the form; dialogCallback then turns each click into a
 * directory change, a fresh listing or a preview. listDirectory rebuilds the entries and the
 * visible list together, so a row number is also an index into entries. File names stay bare
 * because they are resolved against the current directory. The display, sorting, painting and
 * filter functions that follow fileDialog keep no state.
 */
#include "app/shell/filedlg.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <new>

#include "app/files/drawfile_preview.h"
#include "app/worksheet/tablefile.h"
#include "layer/core/vyraccess.h"
#include "layer/core/vyrapp.h"
#include "layer/core/vyrcontrol.h"
#include "layer/core/vyrfile.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrmem.h"
#include "layer/core/vyrmouse.h"
#include "layer/core/vyrpath.h"
#include "layer/core/vyrrect.h"
#include "layer/core/vyrfiletype.h"
#include "layer/graphics/vyrvgc.h"
#include "app/shell/settings.h"
#include "resources/zelk_ids.h"

namespace {

// 25 bytes and three dots make 28 again, so a cut name is as long as the longest uncut one.
constexpr size_t kNameShownWhole = 28;   // longer names are cut
constexpr size_t kNameKeptWhenCut = 25;
constexpr size_t kDirectoryShown = 42;
constexpr char kDirectoryMark = 7;
constexpr size_t kRestorePathMax = 4096;  // the longest path the system takes

// Lives on fileDialog's stack for one run; the callbacks reach it through form.userData. It cannot
// be copied because it owns previewBlock, and a copy would free the block a second time.
struct DialogState {
    VyrForm form{};
    FileRequest *request = nullptr;
    std::vector<FileEntry> entries;
    std::vector<int16_t> drives;  // the numbers of the existing roots, in list order
    // Row of the current root in driveList, or -1 when that root is not listed; a selection equal
    // to it needs no action.
    int16_t drivePos = -1;
    int16_t filter = 0;
    // The preview of the selected file, read once when it is selected so
    // that repainting never reads (or alerts) again.
    int16_t previewDrawing = 0;
    // Owned here, released by clearPreview or the destructor; null for a drawing whose preview
    // could not be read.
    uint8_t *previewBlock = nullptr;
    int32_t previewSize = 0;

    DialogState() = default;
    DialogState(const DialogState &) = delete;
    DialogState &operator=(const DialogState &) = delete;
    ~DialogState() { vyrFree(previewBlock); }

    // The form's three lists, attached once the form is loaded; reading a
    // selection changes nothing of the state.
    mutable VyrList driveList{}, filterList{}, fileList{};
};

// Nulling the pointer after the free keeps the destructor and the next call from freeing the same
// block again.
void clearPreview(DialogState &s) {
    vyrFree(s.previewBlock);
    s.previewBlock = nullptr;
    s.previewSize = 0;
    s.previewDrawing = 0;
    vyrObjRedraw(&s.form, kFselPreview);
}

// Only the two drawing types have a preview. previewDrawing is set before the read, so a drawing
// without a readable preview shows an empty white area, while other files leave the dialog's
// background.
void choosePreview(DialogState &s, const FileEntry &entry) {
    clearPreview(s);
    const FileType type = vyrFileType(entry.name.c_str());
    if (type != kFileTypeZgf && type != kFileTypeKtl) return;
    s.previewDrawing = 1;
    uint8_t *block = nullptr;
    int32_t size = 0;
    if (readDrawingPreview(entry.name.c_str(), &block, &size) && block) {
        s.previewBlock = block;
        s.previewSize = size;
    }
    vyrObjRedraw(&s.form, kFselPreview);
}

// Bounded by the size of the caller's directory buffer. An empty result means that the path could
// not be had within it, which the OK branch of dialogCallback relies on.
std::string currentDirectory() {
    char dir[kFileDialogPathMax];
    return vyrDirGet(dir, sizeof dir) ? std::string(dir) : std::string();
}

// The current directory however long, to show and to go back to: the
// callers' buffers limit only what the dialog gives back.
std::string wholeDirectory() {
    std::vector<char> dir(kRestorePathMax);
    return vyrDirGet(dir.data(), static_cast<int32_t>(dir.size())) ? std::string(dir.data()) : std::string();
}

// drivePos is set before the row is selected, so that if the selection is reported to
// dialogCallback it equals drivePos and starts no second drive change.
void showDrivePosition(DialogState &s) {
    const int16_t current = vyrDriveGet();
    s.drivePos = -1;
    for (size_t i = 0; i < s.drives.size(); ++i)
        if (s.drives[i] == current) s.drivePos = static_cast<int16_t>(i);
    if (s.drivePos >= 0) vyrListSelect(&s.driveList, s.drivePos, 1);
}

// Rebuilds what depends on the current directory and the filter: entries, preview, rows, root and
// path line. Call it after changing either of them; pointers from selectedEntry are invalid
// afterwards.
void listDirectory(DialogState &s) {
    VyrWaitPointer wait;
    s.entries.clear();
    clearPreview(s);
    VyrFindData found{};
    // first is 1 for the opening call and 0 for the following ones, which continue the same search
    // through found.
    for (int16_t first = 1; vyrDirFind(&found, "*.*", 3, first); first = 0) {
        const bool isDir = found.directory != 0;
        if (isDir && (std::strcmp(found.name, ".") == 0 || std::strcmp(found.name, "..") == 0)) continue;
        // Without a callback no file is listed, only directories.
        if (!isDir && !(s.request->filterCallback && s.request->filterCallback(found.name, s.filter))) continue;
        // When memory runs out, the entries gathered so far are still sorted and shown.
        try {
            s.entries.push_back(FileEntry{static_cast<int16_t>(isDir ? 1 : 0), found.name, isDir ? 0 : found.size,
                                          found.dateTime});
        } catch (const std::bad_alloc &) {
            vyrAlertBeep(kAlertNoMemory);
            break;
        }
    }
    // Has to come before the rows are inserted, since row i must stand for entries[i].
    sortFileEntries(s.entries);

    vyrListLock(&s.fileList, 0);
    vyrListClear(&s.fileList);
    for (size_t i = 0; i < s.entries.size(); ++i) {
        if (!vyrListInsert(&s.fileList, static_cast<int16_t>(i), fileEntryDisplay(s.entries[i]).c_str())) {
            vyrAlertBeep(kAlertNoMemory);
            // Entries without a row are dropped: if row 5 fails, entries 0 to 4 stay and match
            // rows 0 to 4.
            s.entries.resize(i);
            break;
        }
    }
    vyrListLock(&s.fileList, 1);

    showDrivePosition(s);
    vyrObjSetText(&s.form, kFselDirectory, directoryDisplay(wholeDirectory()).c_str());
}

// Null when nothing is selected. The pointer leads into s.entries and lasts only until the next
// listing.
const FileEntry *selectedEntry(const DialogState &s) {
    const int sel = vyrListGetSel(&s.fileList);
    return sel >= 0 && static_cast<size_t>(sel) < s.entries.size() ? &s.entries[static_cast<size_t>(sel)] : nullptr;
}

// Room for one character and the terminator is enough, as only a zero length matters.
bool nameFieldEmpty(VyrForm *form) {
    char name[2];
    return vyrObjGetText(form, kFselName, name, sizeof name) == 0;
}

// The typed name with a leading "~" standing for the home folder; "" when
// nothing is typed or the home folder is unknown.
std::string typedPath(VyrForm *form) {
    std::vector<char> typed(kFileDialogPathMax);
    if (vyrObjGetText(form, kFselName, typed.data(), static_cast<int16_t>(typed.size())) == 0) return {};
    std::string path(typed.data());
    // With HOME "/home/u", "~/maps" becomes "/home/u/maps"; "~x" is left as typed.
    if (path == "~" || path.rfind("~/", 0) == 0) {
        const char *home = std::getenv("HOME");
        // A relative HOME would be resolved against whatever folder the dialog is in, so it counts
        // as unknown.
        if (!home || home[0] != '/') return {};
        path = home + path.substr(1);
    }
    return path;
}

// Returns -1 for what is dealt with here, so that the dialog goes on; kFselOk, or an object not
// handled here, is handed back to the form, and fileDialog tests for kFselOk.
int16_t dialogCallback(VyrForm *form, int16_t object) {
    auto *s = static_cast<DialogState *>(form->userData);
    if (!s) return object;
    switch (object) {
    case kFselDriveLabel:
    case kFselDrives: {
        const int sel = vyrListGetSel(&s->driveList);
        // Selections made while the list is filled, before the form shows, are not the user's.
        if (form->open && sel >= 0 && sel != s->drivePos && static_cast<size_t>(sel) < s->drives.size()) {
            // If the drive cannot be entered, the list goes back to the root that is still
            // current.
            if (vyrDriveSet(s->drives[static_cast<size_t>(sel)])) listDirectory(*s);
            else showDrivePosition(*s);
        }
        return -1;
    }
    case kFselFilterLabel:
    case kFselFilters: {
        const int sel = vyrListGetSel(&s->filterList);
        // Selecting the filter already in force does not read the directory again.
        if (sel >= 0 && sel != s->filter) {
            s->filter = static_cast<int16_t>(sel);
            listDirectory(*s);
        }
        return -1;
    }
    case kFselParent:
        vyrDirSet("..");
        listDirectory(*s);
        return -1;
    case kFselDirectory:
        listDirectory(*s);
        return -1;
    case kFselFiles: {
        const FileEntry *e = selectedEntry(*s);
        if (!e) return -1;
        if (!e->directory) {
            // A chosen file ends up in the name field just as a typed one does, so fileDialog
            // reads its result from that field alone.
            vyrObjSetText(form, kFselName, e->name.c_str());
            choosePreview(*s, *e);
        } else {
            // The field must be empty for OK to enter the selected directory; a name left from an
            // earlier file would win over it.
            if (!nameFieldEmpty(form)) vyrObjSetText(form, kFselName, "");
            clearPreview(*s);
        }
        return -1;
    }
    case kFselOk: {
        const FileEntry *e = selectedEntry(*s);
        const bool empty = nameFieldEmpty(form);
        if (e && e->directory && empty) {
            const std::string into = e->name;
            vyrDirSet(into.c_str());
            listDirectory(*s);
            return -1;
        }
        // Only a request for a directory may end without a name.
        if (empty && !s->request->directoryMode) return -1;
        // A folder typed into the name field is entered, as one chosen in the list.
        if (!empty) {
            const std::string path = typedPath(form);
            // Text that is no enterable folder falls through and is taken as a file name.
            if (!path.empty() && vyrDirSet(path.c_str())) {
                vyrObjSetText(form, kFselName, "");
                listDirectory(*s);
                return -1;
            }
        }
        // A folder whose path the caller's buffer cannot hold would come
        // back empty, and the name would then be taken in another folder.
        if (currentDirectory().empty()) {
            vyrBeep();
            return -1;
        }
        return kFselOk;
    }
    default: return object;
    }
}

// Paints only what choosePreview stored. The position arguments are ignored because
// drawFilePreview works in the object's own coordinates.
void paintPreview(VyrVgc *vgc, VyrObject *object, int16_t, int16_t, void *userData, const VyrRect *) {
    const auto *s = static_cast<const DialogState *>(userData);
    if (!s || !object) return;
    drawFilePreview(vgc, object->w, object->h, s->previewDrawing, s->previewBlock, s->previewSize);
}

// Gives false as soon as a root or filter cannot be added, and fileDialog then reports lack of
// memory instead of running the form.
bool fillLists(DialogState &s) {
    const uint32_t map = vyrDriveMap();
    for (int16_t d = 0; d < 32; ++d) {
        // Bit d of the map stands for root d. A map of 0x5 gives drives {0, 2} in rows 0 and 1,
        // provided both have a path.
        if (!(map & (uint32_t{1} << d))) continue;
        char root[kFileDialogPathMax];
        // Skipped before anything is stored, so that drives and the list keep the same numbering.
        if (!vyrDrivePath(d, root, sizeof root)) continue;
        const int at = static_cast<int>(s.drives.size());
        try {
            s.drives.push_back(d);
        } catch (const std::bad_alloc &) {
            return false;
        }
        if (!vyrListInsert(&s.driveList, static_cast<int16_t>(at), root)) return false;
    }
    for (int16_t i = 0; i < s.request->filterCount; ++i) {
        const char *name = s.request->filterNames ? s.request->filterNames[i] : nullptr;
        if (!vyrListInsert(&s.filterList, i, name)) return false;
    }
    return true;
}

uint8_t channel(uint32_t rgb, int shift) { return static_cast<uint8_t>((rgb >> shift) & 0xFF); }

}  // namespace

// Leaves option at 0, which shows the check box; a caller without one has to set -1 afterwards.
void initFileRequest(FileRequest *request) {
    if (request) *request = FileRequest{};
}

int fileDialog(FileRequest *request, char *directory, char *name) {
    if (!request || !directory || !name) return 0;
    DialogState s;
    s.request = request;
    s.form.userData = &s;
    if (!vyrFormLoad(&s.form, "RSCFSEL", 0, dialogCallback)) return 0;
    s.form.helpPanel = kFileDialogHelpPanel;
    vyrListAttach(&s.driveList, &s.form, kFselDrives);
    vyrListAttach(&s.filterList, &s.form, kFselFilters);
    vyrListAttach(&s.fileList, &s.form, kFselFiles);

    const std::string startDirectory(directory, strnlen(directory, kFileDialogPathMax));
    const std::string proposedName(name, strnlen(name, kFileDialogPathMax));
    // Taken before the first vyrDirSet below; it is the directory restored at the end.
    const std::string remembered = wholeDirectory();
    // The current document's folder, else the caller's, else the last one a
    // dialog ended in, else where the user started the program -- never the
    // program's own folder, which is made current at start.
    std::string documentFolder;
    if (request->documentPath && request->documentPath[0]) {
        vyrPathSplit(std::string(request->documentPath), &documentFolder, nullptr);
        // For "/a.zgf" an empty folder means the root, and the loop below would skip an empty one.
        if (documentFolder.empty() && request->documentPath[0] == '/') documentFolder = "/";
    }
    bool started = false;
    // The first folder that can be entered wins, so one that has gone falls back to the next. If
    // none can be entered, the current directory stays.
    for (const std::string &folder : {documentFolder, startDirectory, std::string(commandDirectories.lastUsed),
                                      vyrAppLaunchDir()})
        if (!started && !folder.empty()) started = vyrDirSet(folder.c_str()) != 0;

    int result = 0;
    if (!fillLists(s)) {
        vyrAlertBeep(kAlertNoMemory);
    } else {
        vyrObjSetText(&s.form, kFselTitle, request->title ? request->title : "");
        vyrObjSetText(&s.form, kFselName, proposedName.c_str());
        // On the way in, option only decides whether the check box shows; its state comes from
        // appSettings.
        const bool option = request->option != -1;
        vyrObjShow(&s.form, kFselOption, option ? 1 : 0);
        vyrObjSelect(&s.form, kFselOption, appSettings.fileDialogOption ? 1 : 0);
        vyrObjSetUserDraw(&s.form, kFselPreview, paintPreview, nullptr, &s);

        // Fixed before the listing, which filters by it, and before the list selection, which then
        // equals s.filter and causes no second listing. An index out of range becomes 0.
        s.filter = request->initialFilter >= 0 && request->initialFilter < request->filterCount
                       ? request->initialFilter : 0;
        listDirectory(s);
        if (request->filterCount > 0) vyrListSelect(&s.filterList, s.filter, 1);

        // Typing replaces the proposed name rather than running on from it.
        vyrObjSelectText(&s.form, kFselName);
        if (vyrFormDo(&s.form, kFselName) == kFselOk) {
            if (option) {
                request->option = vyrObjIsSelected(&s.form, kFselOption) ? 1 : 0;
                appSettings.fileDialogOption = request->option;
            }
            // The name is taken whole, as long as the buffer holds it.
            vyrObjGetText(&s.form, kFselName, name, static_cast<int16_t>(kFileDialogPathMax));
            const std::string ended = currentDirectory();
            std::snprintf(directory, kFileDialogPathMax, "%s", ended.c_str());
            // A path too long for the setting leaves the previous folder there rather than a cut
            // one.
            if (ended.size() < sizeof commandDirectories.lastUsed)
                std::memcpy(commandDirectories.lastUsed, ended.c_str(), ended.size() + 1);
            result = 1;
        }
    }
    // Detached before the form is freed, so that an event during the freeing finds no state in
    // dialogCallback.
    s.form.userData = nullptr;
    vyrFormFree(&s.form);
    // Done after OK, after cancelling and after a failed fill alike.
    if (!remembered.empty()) vyrDirSet(remembered.c_str());
    return result;
}

std::string fileEntryDisplay(const FileEntry &entry) {
    std::string out = " ";
    out += entry.directory ? kDirectoryMark : ' ';
    out += ' ';
    if (entry.name.size() > kNameShownWhole) out += entry.name.substr(0, kNameKeptWhenCut) + "...";
    else out += entry.name;
    if (!entry.directory) {
        char kb[32];
        // Rounds up: 1 and 1000 bytes give 1 KB, 1001 give 2, and 0 stays 0. The sum is made in 64
        // bits so that a size near the 32-bit limit does not wrap.
        std::snprintf(kb, sizeof kb, ", %llu KB", static_cast<unsigned long long>((uint64_t{entry.size} + 999) / 1000));
        out += kb;
    }
    return out;
}

void sortFileEntries(std::vector<FileEntry> &entries) {
    std::sort(entries.begin(), entries.end(), [](const FileEntry &a, const FileEntry &b) {
        if (a.directory != b.directory) return a.directory > b.directory;
        return std::strcmp(a.name.c_str(), b.name.c_str()) < 0;
    });
}

std::string directoryDisplay(const std::string &path) {
    if (path.size() <= kDirectoryShown) return path;
    // Searching from the left makes the first tail that fits the longest one. In a path of 50
    // bytes it can start at index 8 at the earliest; a last part too long to fit leaves ".".
    for (size_t i = 0; i < path.size(); ++i)
        if (path[i] == '/' && path.size() - i <= kDirectoryShown) return path.substr(i);
    return ".";
}

void drawFilePreview(VyrVgc *vgc, int16_t w, int16_t h, int16_t isDrawing, const uint8_t *block, int32_t size) {
    if (!vgc || !vgc->driver) return;
    // Inclusive corners: an object of 100 by 60 gives x 2 to 97 and y 0 to 53. Objects too small
    // for one pixel are left undrawn.
    const int16_t x1 = 2, y1 = 0, x2 = static_cast<int16_t>(w - 3), y2 = static_cast<int16_t>(h - 7);
    if (x2 < x1 || y2 < y1) return;
    const VyrFillAttr saved = vgc->fill;
    vgc->fill = vyrFillWhite;
    if (!isDrawing) {
        const uint32_t bg = vyrDialogBackground();
        vgc->fill.rgb = VyrRgb4{channel(bg, 16), channel(bg, 8), channel(bg, 0), 0};
    }
    vyrDevBox(vgc, x1, y1, x2, y2);
    vgc->fill = saved;
    if (!isDrawing || !block || !vgc->driver->bitmap) return;
    int32_t expandedSize = 0;
    // The expanded copy belongs to this function and is freed below whether or not it proves
    // valid; the caller's block stays untouched.
    uint8_t *expanded = vyrBitmapExpand(block, size, &expandedSize);
    if (!expanded) return;
    if (vyrBitmapValid(expanded, expandedSize)) {
        const int32_t bits = vyrBitmapWord(expanded, 3);
        // Word 5 times 8 over the bits of word 3: 20 and 4 give 40. Zero bits are caught before
        // the division.
        const int32_t width = bits > 0 ? int32_t{vyrBitmapWord(expanded, 5)} * 8 / bits : 0;
        const int32_t lines = vyrBitmapWord(expanded, 6);
        // With the 2 to 97 above and a width of 40, (96 - 40) / 2 = 28 puts the left edge at 30.
        const int32_t x = x1 + (x2 - x1 + 1 - width) / 2;
        // Device y grows upward and the bitmap slot takes the picture's top line.
        const int32_t y = y2 - (y2 - y1 + 1 - lines) / 2;
        vgc->driver->bitmap(vgc, static_cast<int16_t>(x), static_cast<int16_t>(y), expanded, expandedSize);
    }
    vyrFree(expanded);
}

// The index is a position in the caller's list of filter names, so the two orders must agree.
int16_t openDocumentFilter(const char *name, int16_t index) {
    const FileType t = vyrFileType(name);
    switch (index) {
    case 0:
        return t == kFileTypeZgf || t == kFileTypeKtl || t == kFileTypeGem || t == kFileTypeZtf || t == kFileTypeKge;
    case 1: return 1;
    case 2: return t == kFileTypeZgf;
    case 3: return t == kFileTypeGem;
    case 4: return t == kFileTypeKtl;
    case 5: return t == kFileTypeZtf || t == kFileTypeKge;
    default: return 0;
    }
}

int16_t importWorksheetFilter(const char *name, int16_t index) {
    const FileType t = vyrFileType(name);
    const bool worksheet = t == kFileTypeZtf || t == kFileTypeKge;
    switch (index) {
    case 0: return worksheet || importFileFilter(name, 0) ? 1 : 0;
    case 1: return 1;
    case 2: return worksheet ? 1 : 0;
    // Index 2 is taken by the worksheet's own files, so later filters are one behind here: index 3
    // asks importFileFilter for 2. Negative indexes list nothing.
    default: return index > 2 ? importFileFilter(name, static_cast<int16_t>(index - 1)) : 0;
    }
}

int16_t commandFileFilter(const char *name, int16_t) { return vyrFileType(name) == kFileTypeZcd; }
// Refuses every file, which leaves only directories in the list.
int16_t directoryChooserFilter(const char *, int16_t) { return 0; }
