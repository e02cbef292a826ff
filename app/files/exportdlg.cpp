/*
 * Exports a drawing as a picture file in a format the user picks. exportDrawingCmd runs the
 * options dialog, then the file dialog, and hands the chosen row to exportRowCmd, which calls that
 * format's command. Each command goes through intoOpenFile or intoNewFile: the driver writes under
 * a temporary name, and the target is replaced only when the driver returned 1. The choices live
 * in variables that g_settings points to; the bitmap commands read depth and resolution from
 * there, while the row and font embedding are passed along.
 */
#include "app/files/exportdlg.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/drawing/drawdoc.h"
#include "app/drawing/objgeom.h"
#include "app/files/drawfile_services.h"
#include "app/files/exportdrv.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyraccess.h"
#include "layer/core/vyrfile.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrpath.h"
#include "layer/core/vyrrsrc.h"
#include "layer/graphics/vyrvgc.h"

// The order matters: a row's index is the kept setting, the position in the format list, the file
// filter less 2 and the case number in exportRowCmd. A row moved or inserted here has to be
// changed there too.
const PictureExportRow pictureExportRows[kPictureExportRows] = {
    {kStrExportRowGem, kFileTypeGem},       {kStrExportRowGemPlain, kFileTypeGem},
    {kStrExportRowClp, kFileTypeClp},       {kStrExportRowWmf, kFileTypeWmf},
    {kStrExportRowMet, kFileTypeMet},       {kStrExportRowPs, kFileTypePs},
    {kStrExportRowEps, kFileTypeEps},       {kStrExportRowEpsPreview, kFileTypeEps},
    {kStrExportRowHpgl, kFileTypePlt},      {kStrExportRowAi, kFileTypeAi},
    {kStrExportRowAiCompound, kFileTypeAi}, {kStrExportRowBmp, kFileTypeBmp},
    {kStrExportRowTiff, kFileTypeTif},      {kStrExportRowPcx, kFileTypePcx},
};

namespace {

// Used until bindPictureExport points g_settings at other variables. With these defaults there is
// no file dialog, so exportDrawingCmd ends after the options.
int16_t g_row = 0, g_resolution = 150, g_depth = 2, g_embedFonts = 0;
char g_directory[kFileDialogPathMax] = "";
PictureExportSettings g_settings{&g_row, &g_resolution, &g_depth, &g_embedFonts, g_directory, kFileDialogPathMax,
                                 nullptr};

bool isBitmapRow(StringId id) { return id == kStrExportRowBmp || id == kStrExportRowTiff || id == kStrExportRowPcx; }
bool isPostScriptRow(StringId id) {
    return id == kStrExportRowPs || id == kStrExportRowEps || id == kStrExportRowEpsPreview;
}

// exportOptionsDialog sets userData only after the form is loaded with its event handler, so the
// handler checks this for null.
PictureExportOptions *optionsOf(VyrForm *form) { return static_cast<PictureExportOptions *>(form->userData); }

// The file being written, removed unless it was made the target.
class Output {
public:
    // `named` for drivers that make the file themselves by its name.
    Output(std::string target, bool named) : target_(std::move(target)), beside_(target_, named) {}
    // A copy would stand for the same temporary file a second time.
    Output(const Output &) = delete;
    Output &operator=(const Output &) = delete;

    const std::string &target() const { return target_; }
    const char *temp() const { return beside_.tempName().c_str(); }
    // Made here for the drivers that write into an open file.
    bool create() {
        // The alert names the target, not the temporary file that could not be made.
        if (!beside_.file()) vyrAlert(kAlertCannotOpenFile, 1, target_.c_str());
        return beside_.file() != nullptr;
    }
    VyrFile *file() { return beside_.file(); }
    bool close() { return beside_.close(); }
    // The whole file takes the target's name; 1, or 0 after the alert.
    int commit() {
        // Call this only after the driver has succeeded; until then an existing target keeps its
        // old contents.
        if (!beside_.replace()) {
            vyrAlert(kAlertCannotWriteFile, 1, target_.c_str());
            return 0;
        }
        return 1;
    }

private:
    // Has to stay declared before beside_: members are initialised in this order, and beside_ is
    // built from target_.
    std::string target_;
    VyrFileBeside beside_;
};

// The target's path with the row's extension, or "" when the user keeps an
// existing file of that name.
std::string targetPath(const char *fileName, const char *extension) {
    if (!fileName || !*fileName) return "";
    const std::string path = vyrPathSetExt(std::string(fileName), extension);
    if (!vyrPathFits(path.c_str())) return "";
    // Asked after the extension is set, because that is the file that would be lost: PLAN.TXT
    // exported as BMP asks about PLAN.BMP.
    if (vyrFileExists(path.c_str()) && vyrAlert(kAlertReplaceFile, 0, path.c_str()) == 0) return "";
    return path;
}

// A driver that writes into a file opened here: 1 written, else nothing left.
template <typename Driver>
int intoOpenFile(const char *fileName, const char *extension, Driver driver) {
    const std::string path = targetPath(fileName, extension);
    if (path.empty()) return 0;
    Output out(path, false);
    if (!out.create()) return 0;
    // Every result but 1 becomes 0, a negative one included, and the output is dropped without a
    // commit.
    if (driver(out.file(), path.c_str()) != 1) return 0;
    return out.commit();
}

// A driver whose device makes the file itself.
template <typename Driver>
int intoNewFile(const char *fileName, const char *extension, Driver driver) {
    const std::string path = targetPath(fileName, extension);
    if (path.empty()) return 0;
    Output out(path, true);
    // Made empty first: a folder that takes no file is told here, since some
    // devices fail silently, and the name is ours before the device opens it.
    if (!out.create() || !out.close()) return 0;
    // The driver has to write to the first name; the second is the name the file bears after the
    // commit.
    if (driver(out.temp(), path.c_str()) != 1) return 0;
    return out.commit();
}

// Lists the depths whose bits are set among codes 0 to 4, stopping with *ok false at the first
// failed insertion. The depth names must be consecutive strings in code order.
void fillDepthList(PictureExportOptions *o, uint32_t mask, bool *ok) {
    vyrListClear(&o->depths);
    // The list has no gaps, so position and code differ: mask 0x17 puts codes 0, 1, 2 and 4 at
    // positions 0 to 3.
    int16_t at = 0;
    for (int16_t code = 0; code <= 4 && *ok; ++code)
        if (mask & (1u << code)) *ok = vyrListInsert(&o->depths, at++, vyrGetString(kStrDepthNames + code)) != 0;
}

}  // namespace

// Only the pointers are copied, so the variables behind them must outlive their use here. Row,
// resolution, depth and embedFonts must not be null; the directory and the file dialog may be.
void bindPictureExport(const PictureExportSettings &settings) { g_settings = settings; }
const PictureExportSettings &pictureExportSettings() { return g_settings; }

uint32_t exportDepthMask(StringId rowId) {
    // Bit n stands for depth code n. Code 3 is never offered, and PCX keeps only codes 0 and 2: a
    // screen mask of 0x1F becomes 0x17, and 5 for PCX.
    uint32_t mask = static_cast<uint32_t>(vyrDevQuery(kVyrDevScreen, 0)) & ~8u;
    if (rowId == kStrExportRowPcx) mask &= 5;
    return mask;
}

// Turns a depth code into its list position by counting the set bits up to it; depthCodeAt goes
// the other way. With mask 0x17, code 4 gives four bits and so position 3.
int16_t depthListPosition(uint32_t mask, int16_t code) {
    if (!mask || code < 0) return 0;
    // For code 4 this is (2 << 4) - 1 = 0x1F, bits 0 to 4. Codes from 31 up take the full mask,
    // since a shift by 32 or more is undefined.
    const uint32_t upTo = code >= 31 ? 0xFFFFFFFFu : (2u << code) - 1;
    if (mask & (1u << std::min<int16_t>(code, 31))) return static_cast<int16_t>(std::popcount(mask & upTo) - 1);
    // A code the mask lacks falls back to the last entry. Only five bits count, as fillDepthList
    // lists no code above 4.
    const int n = std::popcount(mask & 0x1Fu);
    return static_cast<int16_t>(n > 0 ? n - 1 : 0);
}

// Walks the set bits until the one at this position: mask 5 and position 1 give code 2. A negative
// position, or one past the last set bit, gives code 0.
int16_t depthCodeAt(uint32_t mask, int16_t position) {
    if (position < 0) return 0;
    int16_t seen = 0;
    for (int16_t code = 0; code < 32; ++code)
        if (mask & (1u << code)) {
            if (seen == position) return code;
            ++seen;
        }
    return 0;
}

// Filter 0 takes every type in the table, filter 1 any file, and filters from 2 up the type of one
// row: filter 10 is row 8, the HPGL one. The order must match the names exportDrawingCmd passes.
int16_t filterExport(const char *fileName, int16_t filterIndex) {
    if (filterIndex == 1) return 1;
    const FileType type = vyrFileType(fileName);
    if (filterIndex == 0) {
        for (const PictureExportRow &r : pictureExportRows)
            if (r.type == type) return 1;
        return 0;
    }
    const int row = filterIndex - 2;
    return row >= 0 && row < kPictureExportRows && pictureExportRows[row].type == type ? 1 : 0;
}

// Acts only on the format list, where it rebuilds the depth list and enables the fields the format
// uses. Other objects pass through unchanged; -1 reports a depth list that could not be filled.
int16_t exportOptionsEvent(VyrForm *form, int16_t object) {
    if (object != kExportFormatList) return object;
    PictureExportOptions *o = optionsOf(form);
    if (!o) return object;
    const int16_t row = vyrListGetSel(&o->formats);
    if (row < 0 || row >= kPictureExportRows) return object;
    const StringId id = pictureExportRows[row].name;
    const bool bitmap = isBitmapRow(id);
    if (bitmap) {
        const uint32_t mask = exportDepthMask(id);
        bool ok = true;
        fillDepthList(o, mask, &ok);
        if (!ok) {
            vyrAlertBeep(kAlertListNotFilled);
            return -1;
        }
        // The kept depth may be missing from this format: code 4 with the PCX mask 5 selects
        // position 1, which is code 2.
        vyrListSelect(&o->depths, depthListPosition(mask, *g_settings.depth), 1);
    } else {
        vyrListClear(&o->depths);
    }
    for (int16_t n = kExportDepthFirst; n <= kExportDepthLast; ++n) vyrObjEnable(form, n, bitmap ? 1 : 0);
    vyrObjEnable(form, kExportEmbedFonts, isPostScriptRow(id) ? 1 : 0);
    return object;
}

// Returns 1 for OK with row, rowName and embedFonts filled in, and 0 when cancelled or when the
// form or its list failed. Settings change only on OK.
int exportOptionsDialog(PictureExportOptions *options) {
    VyrForm form{};
    if (!vyrFormLoad(&form, "RSCOPT", 1, exportOptionsEvent)) return 0;
    form.helpPanel = kExportOptionsHelpPanel;
    form.userData = options;
    options->form = &form;
    vyrListAttach(&options->formats, &form, kExportFormatList);
    vyrListAttach(&options->depths, &form, kExportDepthList);
    vyrObjSetLimits(&form, kExportResolution, kExportResolutionMin, kExportResolutionMax);
    vyrObjSetInt(&form, kExportResolution, *g_settings.resolution);
    bool filled = true;
    for (int16_t i = 0; filled && i < kPictureExportRows; ++i)
        filled = vyrListInsert(&options->formats, i, vyrGetString(pictureExportRows[i].name)) != 0;
    if (!filled) {
        vyrListClear(&options->formats);
        vyrAlertBeep(kAlertListNotFilled);
        vyrFormFree(&form);
        options->form = nullptr;
        return 0;
    }
    // The setting may come from outside through bindPictureExport, so it is brought into the
    // table's range before it selects a row.
    const int16_t row = std::clamp<int16_t>(*g_settings.row, 0, kPictureExportRows - 1);
    vyrListSelect(&options->formats, row, 1);
    // Called directly so that the depth list and the enabled fields fit the selected row before
    // the user touches anything.
    exportOptionsEvent(&form, kExportFormatList);
    vyrObjSelect(&form, kExportEmbedFonts, *g_settings.embedFonts ? 1 : 0);
    const int16_t exit = vyrFormDo(&form, kExportFormatList);
    if (exit == kExportOk) {
        // Read before the lists are cleared below; without a valid selection the row setting
        // stays.
        const int16_t chosen = vyrListGetSel(&options->formats);
        if (chosen >= 0 && chosen < kPictureExportRows) *g_settings.row = chosen;
        options->row = *g_settings.row;
        options->rowName = pictureExportRows[options->row].name;
        *g_settings.resolution = static_cast<int16_t>(
            std::clamp<int32_t>(vyrObjGetInt(&form, kExportResolution), kExportResolutionMin, kExportResolutionMax));
        *g_settings.depth = depthCodeAt(exportDepthMask(options->rowName), vyrListGetSel(&options->depths));
        *g_settings.embedFonts = static_cast<int16_t>(vyrObjIsSelected(&form, kExportEmbedFonts) ? 1 : 0);
        options->embedFonts = *g_settings.embedFonts;
    }
    vyrListClear(&options->formats);
    vyrListClear(&options->depths);
    vyrFormFree(&form);
    // The form is a local variable, so the pointer must not outlast this call.
    options->form = nullptr;
    return exit == kExportOk ? 1 : 0;
}

void exportDrawingCmd(DrawingDoc *doc) {
    if (!doc) return;
    PictureExportOptions options{};
    // OK here has already stored the settings, so they stay even if the file dialog is then
    // cancelled.
    if (!exportOptionsDialog(&options)) return;
    const char *names[2 + kPictureExportRows];
    names[0] = vyrGetString(kStrFilterAllDocuments);
    names[1] = vyrGetString(kStrPictureFilterAllFiles);
    for (int i = 0; i < kPictureExportRows; ++i) names[2 + i] = vyrGetString(pictureExportRows[i].name);
    FileRequest request{};
    request.title = vyrGetString(kStrPictureExportTitle);
    request.option = -1;
    // Two general filters stand before the rows, so row 0 is filter 2.
    request.initialFilter = static_cast<int16_t>(options.row + 2);
    request.filterCount = 2 + kPictureExportRows;
    request.filterNames = names;
    request.filterCallback = filterExport;
    // In the drawing's folder when it has a file, under the drawing's name
    // (the export sets the format's extension).
    request.documentPath = doc->hasFileName ? doc->fileName : nullptr;
    char directory[kFileDialogPathMax], name[kFileDialogPathMax] = "";
    std::snprintf(directory, sizeof directory, "%s", g_settings.directory ? g_settings.directory : "");
    std::string stem;
    vyrPathSplit(std::string(doc->fileName), nullptr, &stem);
    // The extra 1 is the dot: PLAN.ZGF has 8 characters, less 3 and 1 leaves PLAN.
    if (const std::string ext = vyrPathGetExt(stem); !ext.empty()) stem.resize(stem.size() - ext.size() - 1);
    std::snprintf(name, sizeof name, "%s", stem.c_str());
    if (!g_settings.fileDialog || !g_settings.fileDialog(&request, directory, name)) return;
    // The folder is remembered only if it fits whole with its end mark; a longer one leaves the
    // old folder rather than a cut path.
    if (g_settings.directory && g_settings.directorySize > 0 &&
        std::strlen(directory) < static_cast<size_t>(g_settings.directorySize))
        std::snprintf(g_settings.directory, static_cast<size_t>(g_settings.directorySize), "%s", directory);
    exportRowCmd(doc, options.row, vyrPathChosen(std::string(directory), std::string(name)).c_str(),
                 options.embedFonts);
}

// The case numbers are indexes into pictureExportRows. Rows of one format differ only in the
// flavour or row name they pass; an unknown row writes nothing and returns 0.
int exportRowCmd(DrawingDoc *doc, int16_t row, const char *path, int16_t embedFonts) {
    switch (row) {
    case 0: return exportGemCmd(doc, path, 2);
    case 1: return exportGemCmd(doc, path, 1);
    case 2: return exportWmfCmd(doc, path, 1);
    case 3: return exportWmfCmd(doc, path, 0);
    case 4: return exportMetCmd(doc, path);
    case 5: return exportPsCmd(doc, path, kStrExportRowPs, embedFonts);
    case 6: return exportPsCmd(doc, path, kStrExportRowEps, embedFonts);
    case 7: return exportPsCmd(doc, path, kStrExportRowEpsPreview, embedFonts);
    case 8: return exportHpglCmd(doc, path);
    case 9: return exportAiCmd(doc, path, 0);
    case 10: return exportAiCmd(doc, path, 1);
    case 11: return exportBmpCmd(doc, path);
    case 12: return exportTiffCmd(doc, path);
    case 13: return exportPcxCmd(doc, path);
    default: return 0;
    }
}

int exportGemCmd(DrawingDoc *doc, const char *fileName, int16_t flavour) {
    return intoOpenFile(fileName, "GEM", [&](VyrFile *file, const char *path) {
        // The usable area, as a drawing file's picture has it: a GEM file
        // opened as a drawing takes its paper from that size.
        VyrRect area;
        pageInnerRect(doc, &area);
        const int r = exportGemMetafile(doc, &area, file, flavour, 0);
        // Only 0 raises the alert here; a negative result ends the export without one.
        if (r == 0) vyrAlert(kAlertCannotWriteFile, 1, path);
        return r;
    });
}

int exportMetCmd(DrawingDoc *doc, const char *fileName) {
    return intoNewFile(fileName, "MET",
                       [&](const char *temp, const char *) { return exportOs2Metafile(doc, temp, 0); });
}

// One flag picks both the extension and the driver's output, so the two cannot disagree.
int exportWmfCmd(DrawingDoc *doc, const char *fileName, int16_t clipboardFile) {
    return intoNewFile(fileName, clipboardFile ? "CLP" : "WMF", [&](const char *temp, const char *) {
        return exportWindowsMetafile(doc, temp, clipboardFile);
    });
}

int exportBmpCmd(DrawingDoc *doc, const char *fileName) {
    return intoOpenFile(fileName, "BMP", [&](VyrFile *file, const char *path) {
        // Depth and resolution are those in g_settings at the time of the call, so a caller that
        // skips the dialog gets the values last kept.
        return exportBitmap(doc, file, path, *g_settings.depth, *g_settings.resolution, 0);
    });
}

int exportPcxCmd(DrawingDoc *doc, const char *fileName) {
    return intoOpenFile(fileName, "PCX", [&](VyrFile *file, const char *path) {
        return exportPcx(doc, file, path, *g_settings.depth, *g_settings.resolution);
    });
}

int exportTiffCmd(DrawingDoc *doc, const char *fileName) {
    return intoOpenFile(fileName, "TIF", [&](VyrFile *file, const char *path) {
        return exportTiff(doc, file, path, *g_settings.depth, *g_settings.resolution, 0);
    });
}

// The row decides the extension and whether a preview is made first; the plain PS and EPS rows go
// straight to the driver.
int exportPsCmd(DrawingDoc *doc, const char *fileName, StringId rowId, int16_t embedFonts) {
    const bool eps = rowId == kStrExportRowEps || rowId == kStrExportRowEpsPreview;
    return intoNewFile(fileName, eps ? "EPS" : "PS", [&](const char *temp, const char *path) {
        if (rowId != kStrExportRowEpsPreview) return exportPostScript(doc, temp, eps, embedFonts, 1, nullptr, path);
        // The preview: a 256-colour TIFF at 80 dots per inch, under a name of its own.
        std::string directory, name;
        vyrPathSplit(std::string(path), &directory, &name);
        // Never committed, so it stays a temporary file and is removed when this function returns,
        // whatever the result.
        Output preview(vyrPathJoin(directory, "ZELKEPRV.TMP"), true);
        if (!preview.create()) return 0;
        const int made = exportTiff(doc, preview.file(), preview.target().c_str(), 2, 80, 1);
        // Closing comes first in the test so that it happens after a failed TIFF too. Its own
        // failure counts only when the TIFF was made; otherwise the driver's result is passed on.
        if (!preview.close() && made == 1) return 0;
        if (made != 1) return made;
        // The driver is given the preview by name, so the preview has to be closed by now and must
        // exist until this call returns.
        return exportPostScript(doc, temp, 1, embedFonts, 1, preview.temp(), path);
    });
}

int exportAiCmd(DrawingDoc *doc, const char *fileName, int16_t flavour) {
    return intoNewFile(fileName, "AI", [&](const char *temp, const char *path) {
        return exportIllustrator(doc, temp, flavour, path);
    });
}

int exportHpglCmd(DrawingDoc *doc, const char *fileName) {
    return intoNewFile(fileName, "PLT", [&](const char *temp, const char *) { return exportHpgl(doc, temp); });
}
