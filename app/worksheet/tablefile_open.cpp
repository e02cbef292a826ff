// Opening worksheets: files, new worksheets and imports, and the worksheet
// already open under a name.
#include <cstdio>
#include <cstring>
#include <vector>

#include "layer/core/vyrarray.h"
#include "layer/core/vyrmouse.h"
#include "layer/core/vyrrect.h"
#include "layer/core/vyrwin.h"
#include "layer/core/vyrpath.h"
#include "platform/pf_fs.h"
#include "app/worksheet/tabledoc.h"
#include "app/worksheet/tableedit.h"
#include "app/worksheet/tablefile.h"
#include "app/worksheet/tablewin.h"
#include "resources/zelk_ids.h"

namespace {

constexpr int16_t kSystemPlaced = 0x20;
constexpr int16_t kPlacedByFile = 0;

// Extensions match without regard to case.
bool hasExtension(const char *path, const char *upper) {
    char ext[kVyrPathMax];
    vyrPathGetExt(path, ext);
    size_t i = 0;
    for (; ext[i] && upper[i]; ++i) {
        char c = ext[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != upper[i]) return false;
    }
    return ext[i] == '\0' && upper[i] == '\0';
}

// Anything a reader, an import or a command put in: a legacy worksheet is
// untitled and unmodified when it has just been read. The corner text is
// every worksheet's own.
bool holdsContent(const TableDoc *doc) {
    for (int32_t line = 1; line < doc->lineCount; ++line)
        if (docCellNonBlank(doc, line, 0)) return true;
    for (int32_t c = 1; c < doc->columnCount; ++c)
        if (docColumnHasData(doc, c) || doc->columns[c].formula[0] != '\0') return true;
    for (const char *title : doc->titles)
        if (title[0] != '\0') return true;
    const auto *description = static_cast<const char *>(doc->description.data);
    return doc->description.count > 0 && description && description[0] != '\0';
}

// Only an empty, untitled, unmodified worksheet may make way for a file.
int isReusable(VyrWindow *w, void *) {
    const TableDoc *doc = w && w->classId == kTableWindowClass ? tableDocOf(w) : nullptr;
    return doc && doc->windowNumber != 0 && !doc->modified && !holdsContent(doc);
}

int hasName(VyrWindow *w, void *path) {
    const TableDoc *doc = w && w->classId == kTableWindowClass ? tableDocOf(w) : nullptr;
    return doc && std::strcmp(doc->name, static_cast<const char *>(path)) == 0;
}

VyrWindow *newWorksheet(int16_t placement) { return newTableDocument(placement, 2, 2); }

void nameAfter(VyrWindow *w, const char *path) {
    TableDoc *doc = tableDocOf(w);
    std::snprintf(doc->name, sizeof doc->name, "%s", path);
    vyrWinSetTitle(w, path);
}

// The worksheet a file opens into, placed by the file and named after it.
VyrWindow *worksheetForFile(void *path) {
    VyrWindow *w = newWorksheet(kPlacedByFile);
    if (w) nameAfter(w, static_cast<const char *>(path));
    return w;
}

void makeTitled(VyrWindow *w, const char *path) {
    TableDoc *doc = tableDocOf(w);
    doc->titled = 1;
    doc->windowNumber = 0;
    nameAfter(w, path);
}

}  // namespace

VyrWindow *findTableByFileName(const char *path) {
    if (!path) return nullptr;
    return vyrWinFind(hasName, const_cast<char *>(path));
}

VyrWindow *openTableDocument(const char *path, int16_t importDialog) {
    if (!path) path = "";
    // A worksheet keeps its file's name whole: a longer path cannot be one.
    static_assert(sizeof(TableDoc::name) >= kVyrPathMax);
    if (!vyrPathFits(path)) return nullptr;
    VyrWindow *reusable = vyrWinFind(isReusable, nullptr);
    const bool ztf = hasExtension(path, "ZTF"), kge = hasExtension(path, "KGE");

    if (*path && !ztf && !kge) {
        VyrWindow *target = reusable;
        if (target) vyrWinTop(target);
        else target = openTableDocument("", 1);
        if (!target) return nullptr;
        int ok = importDialog ? importTableDialog(target, path) : importByFileType(target, path);
        return ok ? target : nullptr;
    }
    if (*path) {
        if (VyrWindow *open = findTableByFileName(path)) {
            vyrWinTop(open);
            return open;
        }
    } else {
        VyrWindow *w = newWorksheet(kSystemPlaced);
        if (!w) return nullptr;
        if (!vyrWinOpen(w, nullptr)) {
            vyrWinDelete(w);
            return nullptr;
        }
        return w;
    }

    PfFileStatus status{};
    VyrWindow *w = nullptr;
    if (!pfFileStatus(path, &status)) {
        vyrMouseShape(kPointerArrow);
        if (vyrAlert(kAlertTableNoSuchFile, 1, path) != 1) return nullptr;
        w = newWorksheet(kSystemPlaced);
        if (!w) return nullptr;
        makeTitled(w, path);
    } else {
        const bool filled = status.size > 0 || status.isDirectory;
        int ok;
        if (ztf && filled) {
            // The window is made while the file's cells are being stored.
            std::vector<int32_t> widest;
            ok = readTableFileMaking(path, worksheetForFile, const_cast<char *>(path), &w, &widest);
            if (!w) return nullptr;
            if (ok) applyTableFontKnowing(w, tableDocOf(w)->fontId, tableDocOf(w)->fontSize, widest);
        } else {
            w = newWorksheet(kSystemPlaced);
            if (!w) return nullptr;
            if (kge) {
                ok = readLegacyTableFile(w, path);
            } else {
                makeTitled(w, path);
                ok = 1;
            }
        }
        if (ok) caretToAnchor(w);
        if (!ok) {
            vyrWinDelete(w);
            return nullptr;
        }
    }
    if (!vyrWinOpen(w, nullptr)) {
        vyrWinDelete(w);
        return nullptr;
    }
    // An opened file takes the place of an empty untitled worksheet.
    if (reusable) vyrWinDelete(reusable);
    return w;
}

int importByFileType(VyrWindow *window, const char *path) {
    const ImportOptions options = importOptionsForFile(path);
    return importTable(window, path, &options, 1);
}

// The import under the names the worksheet calls.
int16_t importTable(VyrWindow *window, const char *path, const ImportOptions *options, int16_t redraw) {
    if (!options) return 0;
    return importTableRun(window, path, *options, redraw);
}

int16_t importTableDialog(VyrWindow *window, const char *path) { return importTableDialogRun(window, path); }

int16_t importFileFilter(const char *name, int16_t filterIndex) { return importFilterMatches(name, filterIndex); }

void importCmd(VyrWindow *window) { importCmdRun(window); }
