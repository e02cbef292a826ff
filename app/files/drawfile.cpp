// Reading and saving drawing files and style sheets. Every chunk is read
// within its own length: a handler that stops short is followed by the next
// chunk header at the chunk's end, and one that would read past it fails.
// Saving writes the new file beside the target and puts it in the old one's
// place only when it is complete.
#include "app/files/drawfile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>

#include "app/chart/chartdef.h"
#include "app/chart/chartrecord.h"
#include "app/drawing/docwindow.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/graphic.h"
#include "app/drawing/groups.h"
#include "app/drawing/objdraw.h"
#include "app/drawing/objgeom.h"
#include "app/drawing/pageformat.h"
#include "app/files/drawfile_preview.h"
#include "app/files/exportdrv.h"
#include "app/files/gemimport.h"
#include "app/shell/filerequest.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrchunk.h"
#include "layer/core/vyrmenu.h"
#include "layer/core/vyrmouse.h"
#include "layer/core/vyrpath.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrwin.h"
#include "layer/core/vyrwingeom.h"
#include "layer/graphics/vyrbitmap.h"
#include "layer/graphics/vyrvgc.h"
#include "resources/zelk_ids.h"

namespace {

constexpr int16_t kPreviewMaxWidth = 200, kPreviewMaxHeight = 140;
constexpr int16_t kPreviewKind = 2;  // 8 bits per pixel
constexpr int32_t kPreviewResolution = 72;
constexpr int16_t kMaxPageSide = 32767;
// The most the drawing's information dialog shows and edits, its zero included.
constexpr int32_t kMaxDescriptionBytes = INT16_MAX;

struct OpenFile {
    VyrFile file{};
    ~OpenFile() {
        if (file.open) vyrFileClose(&file);
    }
};

// The wait pointer for the scope, the arrow again at its end.
struct Busy {
    Busy() { vyrMouseShape(kPointerWait); }
    ~Busy() { vyrMouseShape(kPointerArrow); }
};

bool extensionIs(const char *path, const char *want) {
    if (!path) return false;
    char ext[kVyrPathMax];
    vyrPathGetExt(path, ext);
    size_t i = 0;
    for (; want[i]; ++i)
        if (std::toupper(static_cast<unsigned char>(ext[i])) != want[i]) return false;
    return ext[i] == '\0';
}

// ---- Reading.

struct ChunkRead {
    VyrFile *file;
    int32_t end;  // where the chunk's payload ends
    int32_t left() const {
        const int32_t at = vyrFileTell(file);
        return at < 0 || at > end ? 0 : end - at;
    }
    bool word(int16_t *v) const { return left() >= 2 && vyrFileReadWord(file, v); }
    bool longLE(int32_t *v) const { return left() >= 4 && vyrFileReadLong(file, v); }
    bool rect(VyrRect *r) const { return left() >= 8 && vyrFileReadRectBE(file, r); }
    bool real(double *v) const { return left() >= 8 && vyrFileReadDouble(file, v); }
};

// Places the window where the file had it, within the desktop.
void placeWindow(VyrWindow *window, VyrRect r) {
    int16_t dw = 0, dh = 0;
    vyrWinGetSize(vyrWinDesk(), &dw, &dh);
    if (r.x < 0) r.x = 0;
    if (r.y < 0) r.y = 0;
    if (dw > 0 && r.x + r.w > dw) r.w = static_cast<int16_t>(std::max(1, dw - r.x));
    if (dh > 0 && r.y + r.h > dh) r.h = static_cast<int16_t>(std::max(1, dh - r.y));
    vyrWinSetRect(window, &r);
}

// A chart record into a new definition of the drawing; a record that cannot
// be read leaves a plain drawing and sets *damaged. 0 only when memory ran out.
int readChartChunk(DrawingDoc *doc, VyrFile *file, int32_t end, bool *damaged) {
    std::unique_ptr<ChartDef> chart;
    try {
        chart = std::make_unique<ChartDef>();
    } catch (const std::bad_alloc &) {
        vyrAlertBeep(kAlertNoMemory);
        return 0;
    }
    chart->ownerWindow = doc->window;
    if (doc->chart) releaseChartData(doc->chart, 1);
    doc->chart = nullptr;
    if (readChartDef(chart.get(), file, end)) doc->chart = chart.release();
    else *damaged = true;
    return 1;
}

// A drawing whose chart record was lost is not the file it came from: it is
// untitled, so that Save asks for a name instead of writing it over the file
// that still holds the record.
void markChartLost(DrawingDoc *doc) {
    doc->hasFileName = 0;
    if (!doc->window) return;
    makeDrawingWindowTitle(doc->window, doc->fileName);
    vyrWinSetTitle(doc->window, doc->fileName);
}

enum class Step { next, stop, failed };

Step readPage(DrawingDoc *doc, const ChunkRead &in) {
    int32_t w = 0, h = 0;
    if (!in.longLE(&w) || !in.longLE(&h)) return Step::failed;
    // A page the editor cannot hold is damage, not a page.
    if (w <= 0 || h <= 0 || w > kMaxPageSide || h > kMaxPageSide) return Step::failed;
    doc->page.w = static_cast<int16_t>(w);
    doc->page.h = static_cast<int16_t>(h);
    doc->orientation = w <= h ? 1 : 0;
    syncViewTransform(doc);
    doc->page.x = static_cast<int16_t>(-(w / 2));
    doc->page.y = static_cast<int16_t>(-(h / 2));
    int16_t paper = 0, option = 0, system = 0;
    double grid = 0, grid2 = 0;
    if (!in.word(&paper) || !in.word(&option) || !in.word(&system) || !in.real(&grid) || !in.real(&grid2))
        return Step::failed;
    // Indices beyond the paper tables would be read past them.
    doc->paperSystem = system == 1 ? 1 : 0;
    doc->paperIndex = std::clamp<int16_t>(paper, 0, static_cast<int16_t>(kPaperCount - 1 - 3 * doc->paperSystem));
    doc->marginIndex = std::clamp<int16_t>(option, 0, 2);
    auto step = [](double v, double fallback) { return std::isfinite(v) && v > 0.0 && v < 1000.0 ? v : fallback; };
    doc->gridStep = step(grid, doc->paperSystem ? 1.0 : 0.5);
    doc->storedGridStep = step(grid2, doc->gridStep);
    return Step::next;
}

Step readPicture(DrawingDoc *doc, VyrFile *file, const char *path, int32_t end) {
    VyrRect area;
    pageInnerRect(doc, &area);
    const int32_t result = importGemMetafile(doc->window, file, path, static_cast<int16_t>(area.w / 2),
                                             static_cast<int16_t>(area.h / 2), 0, 1, end);
    loadPageDefaults(doc);
    finishGroupEdit(doc);
    if (result > 0) {
        doc->hasFileName = 1;
        doc->untitledNumber = 0;
        return Step::next;
    }
    return result == kGemImportReadError ? Step::failed : Step::stop;
}

// ---- Writing.

// The picture as the program's own GEM metafile of every object on the
// page's usable area, as the GEM export writes it: 1, 0 failed, -1 cancelled.
int writePicture(DrawingDoc *doc, VyrFile *file) {
    VyrRect area;
    pageInnerRect(doc, &area);
    return exportGemMetafile(doc, &area, file, 0, 0);
}

// The preview block: all of the drawing's objects, whatever is selected (or
// its page when it has none), reduced into at most 200 × 140 pels, the limit
// the file dialog's preview is made for (the export's preview writer can pass
// it by a line).
int writePreview(DrawingDoc *doc, VyrFile *file, const char *path) {
    VyrRect box{0, 0, 0, 0};
    if (doc->objects) objectListBounds(doc->objects, &box, 0);
    if (box.w <= 0 || box.h <= 0) box = doc->page;
    if (box.w <= 0 || box.h <= 0) box = VyrRect{0, 0, 600, 420};
    const double scale = std::min(double(kPreviewMaxWidth) / box.w, double(kPreviewMaxHeight) / box.h);
    VyrVgc *vgc = vyrVgcOpen(kVyrDevBitmap, 0, nullptr, 0);
    if (!vgc) return 0;
    vgc->scaleX = vgc->scaleY = vgc->textScaleX = vgc->textScaleY = scale;
    vyrVgcRatio(scale, &vgc->numX, &vgc->denX);
    vyrVgcRatio(scale, &vgc->numY, &vgc->denY);
    vyrVgcRatio(scale, &vgc->textNumX, &vgc->textDenX);
    vyrVgcRatio(scale, &vgc->textNumY, &vgc->textDenY);
    vgc->worldOffsetX = static_cast<int16_t>(-box.x);
    vgc->worldOffsetY = static_cast<int16_t>(-box.y);
    const auto w = static_cast<int16_t>(std::max(1L, std::lround(box.w * scale)));
    const auto h = static_cast<int16_t>(std::max(1L, std::lround(box.h * scale)));
    vgc->deviceHeight = h;
    const VyrRect rect{0, 0, static_cast<int16_t>((w + 31) / 32 * 32), h};
    if (!vyrBmpOpen(vgc, &rect, kPreviewKind, kPreviewResolution)) {
        vyrVgcClose(vgc);
        return 0;
    }
    if (doc->objects) drawBitmapObjects(vgc, doc->objects);
    int ok = vyrBmpSaveBlock(vgc, file, path);
    ok = vyrVgcClose(vgc) && ok;
    return ok;
}

FileDialogFn g_fileDialog = nullptr;

bool askSaveName(DrawingDoc *doc, char *path, int16_t styleSheet) {
    if (!g_fileDialog) return false;
    FileRequest request{};
    const char *filterName = vyrGetString(styleSheet ? kStrFilterStyleSheets : kStrFilterDrawings);
    request.title = vyrGetString(styleSheet ? kStrSaveStyleSheetTitle : kStrSaveDrawingTitle);
    request.option = -1;
    request.filterCount = 1;
    request.filterNames = &filterName;
    request.filterCallback = styleSheet ? filterKtlFile : filterZgfFile;
    char directory[kFileDialogPathMax] = {}, name[kFileDialogPathMax] = {};
    if (path[0]) vyrPathSplit(path, directory, name);
    else if (doc->hasFileName) vyrPathSplit(doc->fileName, directory, name);
    if (!g_fileDialog(&request, directory, name) || !name[0]) return false;
    const std::string chosen = vyrPathSetExt(vyrPathChosen(directory, name), styleSheet ? "KTL" : "ZGF");
    // A cut path would name another file.
    if (!vyrPathFits(chosen.c_str())) return false;
    std::memcpy(path, chosen.c_str(), chosen.size() + 1);
    return true;
}

}  // namespace

void setDrawingFileDialog(FileDialogFn dialog) { g_fileDialog = dialog; }

int openDrawingChunks(const char *path, VyrFile *file, VyrChunkFile *chunks, VyrChunkFilter filter) {
    if (!vyrFileOpen(file, path, 'r')) {
        vyrAlert(kAlertCannotOpenFile, 1, path);
        return 0;
    }
    chunks->file = file;
    chunks->reading = 1;
    chunks->filter = filter;
    if (!vyrChunkMagic(chunks, kDrawingFileMagic)) {
        vyrAlert(kAlertNotADrawingFile, 1, path);
        return 0;
    }
    return 1;
}

int hasGemExtension(const char *path) { return extensionIs(path, "GEM") ? 1 : 0; }

int16_t isPreviewChunk(uint16_t id) { return id == kChunkPreview ? 1 : 0; }
int16_t drawingChunkKnown(uint16_t id) { return id >= kChunkWindow && id <= kChunkChart ? 1 : 0; }
int16_t isPictureChunk(uint16_t id) { return id == kChunkPicture ? 1 : 0; }
int16_t filterZgfFile(const char *name, int16_t) { return vyrFileType(name) == kFileTypeZgf ? 1 : 0; }
int16_t filterKtlFile(const char *name, int16_t) { return vyrFileType(name) == kFileTypeKtl ? 1 : 0; }

int readDrawingFile(DrawingDoc *doc, const char *path) {
    if (!doc || !path) return 0;
    if (hasGemExtension(path)) return readGemDrawingFile(doc, path);
    Busy busy;
    OpenFile f;
    VyrChunkFile chunks;
    if (!openDrawingChunks(path, &f.file, &chunks, drawingChunkKnown)) return 0;
    VyrRect place{0, 0, -1, 0};
    uint16_t id = 0;
    bool chartLost = false;
    while (vyrChunkRead(&chunks, &id)) {
        const ChunkRead in{&f.file, chunks.chunkEnd};
        Step step = Step::next;
        switch (id) {
        case kChunkWindow:
            if (!in.rect(&place)) step = Step::failed;
            break;
        case kChunkDescription: {
            int32_t n = 0;
            // Checked before anything is allocated for it: a sparse file may
            // claim gigabytes that it does not hold.
            if (!in.longLE(&n) || n < 0 || n > in.left() || n > kMaxDescriptionBytes) {
                step = Step::failed;
                break;
            }
            if (!vyrArrayResize(&doc->description, n)) {
                vyrAlertBeep(kAlertNoMemory);
                return 0;
            }
            if (n > 0 && !vyrFileRead(&f.file, doc->description.data, n)) step = Step::failed;
            break;
        }
        case kChunkPage: step = readPage(doc, in); break;
        case kChunkPicture: step = readPicture(doc, &f.file, path, chunks.chunkEnd); break;
        case kChunkChart:
            if (!readChartChunk(doc, &f.file, chunks.chunkEnd, &chartLost)) return 0;
            break;
        default: break;
        }
        if (step == Step::failed) {
            vyrAlert(kAlertCannotReadFile, 1, path);
            return 0;
        }
        if (step == Step::stop) return 0;
    }
    // A chunk cut short, or bytes after the last one that make none: the file
    // lost its end, and what it held there would be lost with the next save.
    if (f.file.error != kVyrFileOk) {
        vyrAlert(kAlertCannotReadFile, 1, path);
        return 0;
    }
    vyrFileClose(&f.file);
    if (chartLost) markChartLost(doc);
    if (doc->window) vyrWinUpdateMenu(doc->window);
    if (place.w > 0 && doc->window) placeWindow(doc->window, place);
    return 1;
}

int readGemDrawingFile(DrawingDoc *doc, const char *path) {
    if (!doc || !path) return 0;
    uint32_t size = 0;
    if (!vyrFileSize(path, &size)) {
        vyrAlert(kAlertCannotOpenFile, 1, path);
        return 0;
    }
    if (size == 0) {
        vyrAlert(kAlertCannotReadFile, 1, path);
        return 0;
    }
    Busy busy;
    OpenFile f;
    if (!vyrFileOpen(&f.file, path, 'r')) {
        vyrAlert(kAlertCannotOpenFile, 1, path);
        return 0;
    }
    int16_t header[15];
    for (int16_t &w : header)
        if (!vyrFileReadWord(&f.file, &w)) {
            vyrAlert(kAlertCannotReadFile, 1, path);
            return 0;
        }
    // The page in tenths of a millimetre, as the page format takes it; a
    // page it cannot hold keeps the drawing's own.
    if (size > 30 && header[8] > 0 && header[9] > 0) setDocPageSize(doc, header[8], header[9], doc->unit);
    VyrRect area;
    pageInnerRect(doc, &area);
    if (!vyrFileSeek(&f.file, 0, 0)) {
        vyrAlert(kAlertCannotReadFile, 1, path);
        return 0;
    }
    const int32_t result = importGemMetafile(doc->window, &f.file, path, static_cast<int16_t>(area.w / 2),
                                             static_cast<int16_t>(area.h / 2), 1, 0);
    loadPageDefaults(doc);
    if (result == kGemImportReadError) {
        finishGroupEdit(doc);
        vyrAlert(kAlertCannotReadFile, 1, path);
        return 0;
    }
    if (result <= 0) {
        finishGroupEdit(doc);
        return 0;
    }
    finishGroupEdit(doc);
    const int64_t used = int64_t{result} * 2;
    if (int64_t{size} > used + 6) {
        char tag[4];
        if (!vyrFileSeek(&f.file, 0, static_cast<int32_t>(used))) {
            vyrAlert(kAlertCannotReadFile, 1, path);
            return 0;
        }
        bool chartLost = false;
        if (vyrFileRead(&f.file, tag, 4) && std::memcmp(tag, "KCG", 3) == 0 &&
            !readChartChunk(doc, &f.file, static_cast<int32_t>(size), &chartLost))
            return 0;
        if (chartLost) markChartLost(doc);
    }
    vyrFileClose(&f.file);
    if (doc->window) vyrWinUpdateMenu(doc->window);
    return 1;
}

int writeDrawingFile(DrawingDoc *doc, VyrFile *file, const char *path) {
    VyrChunkFile chunks;
    chunks.file = file;
    chunks.reading = 0;
    bool ok = vyrChunkMagic(&chunks, kDrawingFileMagic) != 0;
    auto chunk = [&](uint16_t id, auto &&payload) {
        if (!ok) return;
        ok = vyrChunkBegin(&chunks, id) && payload() && vyrChunkEnd(&chunks);
    };
    chunk(kChunkPreview, [&] { return writePreview(doc, file, path) != 0; });
    chunk(kChunkWindow, [&] {
        const VyrRect r = doc->window ? doc->window->clientArea : VyrRect{0, 0, 0, 0};
        return vyrFileWriteRectBE(file, &r) != 0;
    });
    chunk(kChunkDescription, [&] {
        const int32_t n = doc->description.count;
        return vyrFileWriteLong(file, static_cast<uint32_t>(n)) && (n == 0 || vyrFileWrite(file, doc->description.data, n));
    });
    chunk(kChunkPage, [&] {
        const uint8_t reserved[kPageChunkReserved] = {};
        return vyrFileWriteLong(file, static_cast<uint32_t>(doc->page.w)) &&
               vyrFileWriteLong(file, static_cast<uint32_t>(doc->page.h)) &&
               vyrFileWriteWord(file, static_cast<uint16_t>(doc->paperIndex)) &&
               vyrFileWriteWord(file, static_cast<uint16_t>(doc->marginIndex)) &&
               vyrFileWriteWord(file, static_cast<uint16_t>(doc->paperSystem)) &&
               vyrFileWriteDouble(file, doc->gridStep) && vyrFileWriteDouble(file, doc->storedGridStep) &&
               vyrFileWrite(file, reserved, kPageChunkReserved);
    });
    bool cancelled = false;
    chunk(kChunkPicture, [&] {
        const int r = writePicture(doc, file);
        cancelled = r < 0;
        return r > 0;
    });
    if (doc->chart) chunk(kChunkChart, [&] { return writeChartDef(doc->chart, file) != 0; });
    return ok ? 1 : cancelled ? -1 : 0;
}

int saveDrawingCmd(DrawingDoc *doc, const char *fileName, int16_t askForName, int16_t styleSheet) {
    if (!doc || !vyrPathFits(fileName)) return 0;
    char path[kVyrPathMax] = {};
    std::snprintf(path, sizeof path, "%s", fileName ? fileName : "");
    if (askForName && !askSaveName(doc, path, styleSheet)) return 0;
    if (!path[0]) return 0;
    // Only a name the user just chose is asked about: Save and a macro's
    // save mean the file they name.
    if (askForName && vyrFileExists(path) && vyrAlert(kAlertReplaceFile, 0, path) == 0) return 0;
    {
        Busy busy;
        VyrFileBeside out(path);
        if (!out.file()) {
            vyrAlert(kAlertCannotOpenFile, 1, path);
            return 0;
        }
        const int written = writeDrawingFile(doc, out.file(), path);
        // Cancelled: the old file stays as it was, and nothing is said.
        if (written < 0) return 0;
        if (written == 0 || !out.replace()) {
            vyrAlert(kAlertCannotWriteFile, 1, path);
            return 0;
        }
    }
    if (!styleSheet) {
        std::snprintf(doc->fileName, sizeof doc->fileName, "%s", path);
        if (doc->window) vyrWinSetTitle(doc->window, doc->fileName);
        doc->hasFileName = 1;
        doc->untitledNumber = 0;
        doc->modified = 0;
        if (doc->window) vyrWinUpdateMenu(doc->window);
    }
    return 1;
}
