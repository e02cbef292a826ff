// Insert picture and the import of a picture dropped on a drawing window:
// the file chosen, read by the reader of its type into one group of the
// current drawing, and what a failed or cancelled reading leaves behind.
#include "app/files/insertpicture.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/drawing/drawdoc.h"
#include "app/drawing/graphic.h"
#include "app/drawing/groups.h"
#include "app/drawing/objgeom.h"
#include "app/drawing/selection.h"
#include "app/files/drawfile.h"
#include "app/files/exportdlg.h"
#include "app/files/gemimport.h"
#include "app/files/metimport.h"
#include "app/files/wmfimport.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrchunk.h"
#include "layer/core/vyrpath.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrwin.h"
#include "resources/zelk_ids.h"

namespace {

// Lets the user choose a picture file and reads it into the current drawing. insertPictureCmd runs
// the file dialog, which gets filterPicture as its callback, and passes the chosen path to
// importPicture. That opens the file through readPictureFile, which picks the reader by file type.
// The result of each reader goes through settlePictureImport, which decides whether the import
// goes on and what a failed reading leaves in the drawing.
struct PictureFilter {
    StringId name;
    FileType types[4];
};
// Filter 0 shows every kind the command reads.
constexpr PictureFilter kFilters[] = {
    {kStrFilterAllDocuments, {kFileTypeZgf, kFileTypeGem, kFileTypeWmf, kFileTypeMet}},
    {kStrInsertFilterDrawings, {kFileTypeZgf}},
    {kStrExportRowMet, {kFileTypeMet}},
    {kStrExportRowWmf, {kFileTypeWmf}},
    {kStrInsertFilterGem, {kFileTypeGem}},
};
constexpr int16_t kFilterCount = static_cast<int16_t>(sizeof kFilters / sizeof kFilters[0]);

// Closes the file on every way out of the function that holds it. The flag decides, so code that
// closes the file itself must clear it, or the file is closed a second time.
struct OpenFile {
    VyrFile file{};
    bool open = false;
    ~OpenFile() {
        if (open) vyrFileClose(&file);
    }
};

}  // namespace

int16_t filterPicture(const char *fileName, int16_t filterIndex) {
    if (!fileName || filterIndex < 0 || filterIndex >= kFilterCount) return 0;
    const FileType t = vyrFileType(fileName);
    // A filter with fewer than four types has zero-initialised slots left over. Slots equal to
    // kFileTypeNone are skipped, so a file of that type is never listed, not even under filter 0.
    for (FileType shown : kFilters[filterIndex].types)
        if (shown != kFileTypeNone && shown == t) return 1;
    return 0;
}

int32_t drawingObjectCount(DrawingDoc *doc) { return doc && doc->objects ? objListCount(doc->objects, 1) : 0; }

int32_t removeUnfinishedGroups(DrawingDoc *doc) {
    if (!doc || !doc->objects) return 0;
    const int32_t n = objListCount(doc->objects, 0);
    // The objects are collected first and deleted afterwards, so a deletion cannot disturb the
    // walk over positions 1 to n.
    std::vector<GraphicObject *> doomed;
    for (int32_t i = 1; i <= n; ++i) {
        auto *o = static_cast<GraphicObject *>(objListGet(doc->objects, i));
        if (!o || objListIsDeleted(o)) continue;
        // A negative group id marks an object whose group was never finished. A group record goes
        // too when it has neither a positive member id nor a positive handle of its own, as
        // nothing can belong to it.
        if (o->groupId < 0 || (o->type == kObjGroup && groupMemberId(o) <= 0 && groupOwnHandle(o) <= 0))
            doomed.push_back(o);
    }
    for (GraphicObject *o : doomed) deleteObject(doc, o);
    doc->currentGroupId = 0;
    return n;
}

int settlePictureImport(DrawingDoc *doc, int32_t result, const char *fileName) {
    if (!doc) return 0;
    // After a reading error the objects already made are kept, so their group is finished here
    // instead of being removed.
    if (result == -1) {
        vyrAlert(kAlertCannotReadFile, 1, fileName ? fileName : "");
        loadPageDefaults(doc);
        finishGroupEdit(doc);
        return 0;
    }
    if (result == -2 || result == 0) {
        // Nothing of a picture not read to its end stays behind.
        removeUnfinishedGroups(doc);
        loadPageDefaults(doc);
        return 0;
    }
    return 1;
}

namespace {

int importDrawingPictures(VyrWindow *window, DrawingDoc *doc, const char *fileName, OpenFile &f, int16_t cx,
                          int16_t cy) {
    // The caller opened the file as a plain one. It is closed and its flag cleared before the same
    // VyrFile is opened again as a chunk file.
    vyrFileClose(&f.file);
    f.open = false;
    VyrChunkFile chunks;
    const int opened = openDrawingChunks(fileName, &f.file, &chunks, isPictureChunk);
    // Taken from the file itself and before the result is tested, so a file left open by a failed
    // opening is still closed by OpenFile.
    f.open = f.file.open != 0;
    if (!opened) return 0;
    uint16_t id = 0;
    // Each picture chunk is read with its own end as the limit, so a damaged metafile cannot run
    // on into the next chunk. The first failure ends the import.
    while (vyrChunkRead(&chunks, &id))
        if (!settlePictureImport(doc, importGemMetafile(window, &f.file, fileName, cx, cy, 1, 1, chunks.chunkEnd), fileName))
            return 0;
    return 1;
}

}  // namespace

namespace {

int readPictureFile(VyrWindow *window, DrawingDoc *doc, const char *fileName, FileType fileType) {
    OpenFile f;
    if (!vyrFileOpen(&f.file, fileName, 'r')) {
        vyrAlert(kAlertCannotOpenFile, 1, fileName);
        return 0;
    }
    f.open = true;
    syncViewTransform(doc);
    VyrRect area;
    pageInnerRect(doc, &area);
    // Half the inner page size: an area of 4800 by 6600 gives 2400 and 3300.
    const auto cx = static_cast<int16_t>(area.w / 2), cy = static_cast<int16_t>(area.h / 2);
    switch (fileType) {
    case kFileTypeGem:
        // The final 0 has texts converted from the GEM character set, whereas pictures inside
        // drawing files pass 1 and keep theirs.
        if (!settlePictureImport(doc, importGemMetafile(window, &f.file, fileName, cx, cy, 1, 0), fileName)) return 0;
        break;
    case kFileTypeZgf:
        if (!importDrawingPictures(window, doc, fileName, f, cx, cy)) return 0;
        break;
    case kFileTypeWmf:
        if (!settlePictureImport(doc, importWindowsMetafile(window, &f.file, fileName), fileName)) return 0;
        break;
    case kFileTypeMet:
        if (!settlePictureImport(doc, importMetafile(window, &f.file, fileName, cx, cy), fileName)) return 0;
        break;
    default: break;
    }
    loadPageDefaults(doc);
    finishGroupEdit(doc);
    return 1;
}

}  // namespace

int importPicture(VyrWindow *window, const char *fileName, FileType fileType, int16_t) {
    DrawingDoc *doc = drawingDocOf(window);
    if (!doc || !doc->objects || !fileName) return 0;
    const int32_t before = drawingObjectCount(doc);
    const int result = readPictureFile(window, doc, fileName, fileType);
    // What a reading that failed made stays; a picture of nothing changes nothing.
    if (drawingObjectCount(doc) != before) {
        doc->modified = 1;
        // Only a failed import is redrawn here, to show what it left. After a success the redraw
        // is up to the caller, as in insertPictureCmd.
        if (!result) vyrWinRedraw(window, nullptr);
    }
    return result;
}

int insertPictureCmd(DrawingDoc *doc) {
    if (!doc || !doc->window) return 0;
    const PictureExportSettings &settings = pictureExportSettings();
    const char *names[kFilterCount];
    // The names follow the order of kFilters, the same order filterPicture uses for its index.
    for (int16_t i = 0; i < kFilterCount; ++i) names[i] = vyrGetString(kFilters[i].name);
    FileRequest request{};
    request.title = vyrGetString(kStrInsertPictureTitle);
    request.option = -1;
    request.initialFilter = 0;
    request.filterCount = kFilterCount;
    request.filterNames = names;
    request.filterCallback = filterPicture;
    request.documentPath = nullptr;
    char directory[kFileDialogPathMax], name[kFileDialogPathMax] = "";
    std::snprintf(directory, sizeof directory, "%s", settings.directory ? settings.directory : "");
    if (!settings.fileDialog || !settings.fileDialog(&request, directory, name)) return 0;
    // The directory is remembered even if the import then fails, but only when it fits with its
    // terminator: 10 characters need a size of at least 11. A longer one leaves the old directory
    // in place rather than a cut path.
    if (settings.directory && settings.directorySize > 0 &&
        std::strlen(directory) < static_cast<size_t>(settings.directorySize))
        std::snprintf(settings.directory, static_cast<size_t>(settings.directorySize), "%s", directory);
    const std::string path = vyrPathChosen(std::string(directory), std::string(name));
    const int result = importPicture(doc->window, path.c_str(), vyrFileType(path.c_str()), 0);
    if (result) vyrWinRedraw(doc->window, nullptr);
    return result;
}
