#pragma once
// The preferences notebook: nine pages over the application's settings.
// Values that a sub-dialog edits are kept in working copies until OK, except
// the directories chosen with a folder dialog, the chart colours and titles
// and the series styles and fills, which the sub-dialogs change at once.
#include <cstdint>

#include "app/plot/chartids.h"
#include "layer/core/vyralert.h"
#include "app/shell/settings.h"

struct VyrVgc;
struct VyrObject;
struct VyrRect;

// The line record of the marker dialog.
struct MarkerLineAttr {
    uint32_t colour;  // 0x00RRGGBB
    int16_t width;
    int16_t type;
};
// The fill record of the pattern dialog.
struct PatternFillAttr {
    int16_t kind;  // 1 a plain colour, 3 a pattern
    int16_t pattern;
    uint32_t colour;  // 0x00RRGGBB
};

// The drawing module's attribute dialogs and the chart's title dialog, as
// the pages call them. Nonzero on OK, with the values written back.
struct PrefsSubDialogs {
    int16_t (*textAttributes)(int16_t *font, int16_t *size, int16_t *style, uint8_t *colour, int16_t *extra);
    int16_t (*pageFormat)(int16_t *orientation, int16_t *unit, int16_t *paper);
    int16_t (*colour)(uint8_t *blueGreenRed);
    int16_t (*marker)(int16_t unit, int16_t *symbol, int16_t *size, MarkerLineAttr *line);
    int16_t (*pattern)(PatternFillAttr *fill, int16_t a, int16_t b, int16_t c);
    int16_t (*titles)(ChartTitleSetting *t1, ChartTitleSetting *t2, ChartTitleSetting *t3, int16_t mode);
};
// Starts with the dialogs of the program; tests put their own in.
extern PrefsSubDialogs prefsSubDialogs;
void resetPrefsSubDialogs();

constexpr int16_t kNotebookObject = 2;
constexpr int16_t kNotebookOk = 3;
// The titles dialog opened on the first title.
constexpr int16_t kDefaultTitlesMode = kElementTitleFirst;

// Pages in notebook order.
enum PrefsPage : int16_t {
    kPageDrawing,
    kPageDirectories,
    kPageStartup,
    kPageChart,
    kPageWorksheet,
    kPageScreen,
    kPageClipboard,
    kPageLineStyles,
    kPageFillStyles,
    kPrefsPageCount
};

// Objects of the pages.
enum : int16_t {
    kDrawKeepTool = 2, kDrawAskQuestion = 3, kDrawTextButton = 4, kDrawPageButton = 5,
    kDirFirstField = 2, kDirFirstButton = 6,
    kStartDrawing = 3, kStartWorksheet = 4,
    kChartRedraw = 2, kChartColour2 = 3, kChartColour1 = 4, kChartText = 5, kChartTitles = 6,
    kSheetAutoTitles = 2, kSheetText = 4, kSheetSwitch = 5, kSheetTextLabel = 6, kSheetTextButton = 7,
    kScreenWidth = 4, kScreenResolution = 7, kScreenMode2 = 10, kScreenMode1 = 11, kScreenMode0 = 12,
    kClipMetafile = 3, kClipBitmap = 4, kClipDepth0 = 6, kClipDepth1 = 7, kClipDepth2 = 8, kClipDepth4 = 9,
    kClipResolution = 10,
    kStyleFirstButton = 7, kStyleLastButton = 38, kStyleSave = 39, kStyleLoad = 40, kStyleReset = 41,
};
// The real fields of chart geometry values 1 to 4 and their unit texts.
constexpr int16_t kChartGeometryField[4] = {9, 15, 12, 18};
constexpr int16_t kChartGeometryUnit[4] = {10, 16, 13, 19};

void preferencesCmd();

// What the pages compute.
int16_t clampClipboardResolution(int32_t dpi);
double clampScreenWidth(double cm);
// The resolution for a screen of that many pels shown that wide, cut to an integer.
int16_t resolutionForScreenWidth(int32_t widthPels, double cm);

// The buttons of the style pages: a series' line and marker, or its fill.
void drawLineStyleButton(VyrVgc *vgc, VyrObject *object, int16_t x, int16_t y, void *series, const VyrRect *update);
void drawFillStyleButton(VyrVgc *vgc, VyrObject *object, int16_t x, int16_t y, void *series, const VyrRect *update);
