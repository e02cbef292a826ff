#pragma once
// The picture export of a drawing: the options dialog (format row, bitmap
// resolution and colour depth, embedded fonts), the file dialog, and one
// command per format that writes the whole drawing to the chosen file. A
// file is written beside the target under a name no file has and renamed
// over it once whole: a failed or cancelled export leaves no partial file
// and an older file of the name as it was.
#include <cstdint>

#include "app/shell/filerequest.h"
#include "layer/core/vyrfiletype.h"
#include "layer/core/vyrcontrol.h"
#include "resources/zelk_ids.h"

struct DrawingDoc;
struct VyrForm;

struct PictureExportRow {
    StringId name;
    FileType type;
};
constexpr int16_t kPictureExportRows = 14;
extern const PictureExportRow pictureExportRows[kPictureExportRows];

// The settings the dialog starts from and keeps: in the configuration when
// the shell binds them there, else the program's own.
struct PictureExportSettings {
    int16_t *row;         // 0..13
    int16_t *resolution;  // 70..5000 dots per inch
    int16_t *depth;       // depth code
    int16_t *embedFonts;
    char *directory;      // the remembered picture directory
    int32_t directorySize;
    FileDialogFn fileDialog;  // null: no file is asked for
};
void bindPictureExport(const PictureExportSettings &settings);
const PictureExportSettings &pictureExportSettings();

constexpr int16_t kExportResolutionMin = 70;
constexpr int16_t kExportResolutionMax = 5000;
constexpr int16_t kExportOptionsHelpPanel = 22104;

// Objects of tree 1 of "RSCOPT".
enum : int16_t {
    kExportFormatList = 3,
    kExportOk = 4,
    kExportDepthFirst = 8,
    kExportDepthList = 9,
    kExportResolution = 10,
    kExportDepthLast = 11,
    kExportEmbedFonts = 12,
};

struct PictureExportOptions {
    VyrForm *form;
    StringId rowName;
    int16_t row;
    VyrList depths;
    VyrList formats;
    int16_t embedFonts;
};

void exportDrawingCmd(DrawingDoc *doc);
int exportOptionsDialog(PictureExportOptions *options);
int16_t exportOptionsEvent(VyrForm *form, int16_t object);
// Depth codes a row offers (bit n: code n).
uint32_t exportDepthMask(StringId rowId);
int16_t depthListPosition(uint32_t mask, int16_t code);
int16_t depthCodeAt(uint32_t mask, int16_t position);
int16_t filterExport(const char *fileName, int16_t filterIndex);

// The per-format commands: 1 written, 0 not (nothing of the file changed).
int exportGemCmd(DrawingDoc *doc, const char *fileName, int16_t flavour);
int exportMetCmd(DrawingDoc *doc, const char *fileName);
int exportBmpCmd(DrawingDoc *doc, const char *fileName);
int exportPcxCmd(DrawingDoc *doc, const char *fileName);
int exportTiffCmd(DrawingDoc *doc, const char *fileName);
int exportWmfCmd(DrawingDoc *doc, const char *fileName, int16_t clipboardFile);
int exportPsCmd(DrawingDoc *doc, const char *fileName, StringId rowId, int16_t embedFonts);
int exportAiCmd(DrawingDoc *doc, const char *fileName, int16_t flavour);
int exportHpglCmd(DrawingDoc *doc, const char *fileName);
// The command of a row, as the export runs it after the file dialog.
int exportRowCmd(DrawingDoc *doc, int16_t row, const char *fileName, int16_t embedFonts);
