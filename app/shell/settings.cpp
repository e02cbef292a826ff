/*
 * Holds the process-wide settings and the commands' current directories, and fills both with
 * built-in values. setDefaultSettings wipes both structures first, so remembered folders have to
 * be loaded after it, and only then can applyRememberedDirectories copy them to the commands.
 * Marker and colour tables of sixteen entries supply the 32 series, so the second half repeats the
 * first.
 */
#include "app/shell/settings.h"

#include <cstdio>
#include <cstring>

#include "app/worksheet/export.h"
#include "app/worksheet/import.h"
#include "layer/graphics/vyrfont.h"
#include "layer/graphics/vyrvgc.h"

AppSettings appSettings;
CommandDirectories commandDirectories;

namespace {
constexpr int16_t kMarkers[16] = {5, 2, 3, 4, 1, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 5};
constexpr uint32_t kColours[16] = {0x0000FF, 0x007FFF, 0x00FFFF, 0x00FF7F, 0x00FF00, 0x7FFF00, 0xFFFF00, 0xFF7F00,
                                   0xFF0000, 0xFF007F, 0xFF00FF, 0x7F00FF, 0x000000, 0x414141, 0x828282, 0xC4C4C4};

// Takes the colour as 0xRRGGBB: 0x007FFF gives 0, 127, 255.
void setRgb(uint8_t out[3], uint32_t rgb) {
    out[0] = static_cast<uint8_t>(rgb >> 16);
    out[1] = static_cast<uint8_t>(rgb >> 8);
    out[2] = static_cast<uint8_t>(rgb);
}

// Copies at most 255 characters and sets the terminator itself, so a source field that lacks one
// is not read past its end.
void copyDir(char *to, const char *from) {
    size_t n = strnlen(from, kSettingDirMax - 1);
    std::memcpy(to, from, n);
    to[n] = '\0';
}
}  // namespace

// Returns the wanted depth only if its bit is set in the device's answer; a depth not offered, or
// one other than 1, 2 and 4, becomes 0.
int16_t adaptColourDepth(int16_t depth) {
    int32_t caps = vyrDevQuery(0, 0);
    if (depth == 1 && (caps & 0x02)) return 1;
    if (depth == 2 && (caps & 0x04)) return 2;
    if (depth == 4 && (caps & 0x10)) return 4;
    return 0;
}

void applyRememberedDirectories() {
    CommandDirectories &c = commandDirectories;
    const AppSettings &s = appSettings;
    copyDir(c.open, s.documentsDirectory);
    copyDir(c.insertPicture, s.documentsDirectory);
    copyDir(c.exportPicture, s.documentsDirectory);
    copyDir(c.chartFromStyleSheet, s.styleSheetDirectory);
    copyDir(c.worksheetImport, s.tableDirectory);
    copyDir(c.worksheetExport, s.tableDirectory);
    copyDir(c.gridData, s.tableDirectory);
    // Import and export of worksheets share the folder the worksheet keeps.
    setWorksheetTransferDirectory(s.tableDirectory);
    copyDir(c.runCommandFile, s.commandFileDirectory);
}

void setDefaultSettings() {
    AppSettings &s = appSettings;
    s = AppSettings{};
    commandDirectories = CommandDirectories{};
    int16_t helvetica = vyrFontFind(0, kVyrFamilyHelvetica, "*");
    int16_t helveticaBold = vyrFontFind(kVyrStyleBold, kVyrFamilyHelvetica, "*");
    s.screenRenderMode = 1;
    s.screenResolution = 80;
    s.startupDocument = 1;
    s.drawingWindowValue[0] = 0;
    s.drawingWindowValue[1] = 0;
    s.drawingWindowValue[2] = 1;
    s.drawingTextFont = helvetica;
    s.drawingTextSize = 12;
    s.toolReturn = 0;
    s.editQuestion = 1;
    s.measurementUnit = 0;
    s.pageOrientation = 0;
    s.paperFormat = 1;
    // This and the next three variables live outside AppSettings, so clearing the structure above
    // does not reach them.
    autoTitlesSetting = 1;
    worksheetFontId = helvetica;
    worksheetFontSize = 12;
    exportLastRow = 0;
    s.autoChartRedraw = 1;
    s.chartTextFont = helvetica;
    s.chartTextSize = 10;
    setRgb(s.chartColour1, 0x9B9B9B);
    setRgb(s.chartColour2, 0x7F7F7F);
    s.chartGeometry[0] = 4.5;
    s.chartGeometry[1] = 5.5;
    s.chartGeometry[2] = 9.0;
    s.chartGeometry[3] = 6.0;
    s.chartTitles[0] = ChartTitleSetting{{}, helveticaBold, 24, 1};
    s.chartTitles[1] = ChartTitleSetting{{}, helveticaBold, 18, 0};
    // Takes the chart text font, which therefore has to be set before this line.
    s.chartTitles[2] = ChartTitleSetting{{}, s.chartTextFont, 8, 2};
    // Clipboard and bitmap export share this result, so both fall to 0 on a device without depth
    // 2.
    int16_t depth = adaptColourDepth(2);
    s.clipboardColourDepth = depth;
    s.clipboardResolution = 150;
    s.clipboardMetafileOffer = 1;
    s.clipboardBitmapOffer = 1;
    s.bitmapExportDepth = depth;
    s.bitmapExportResolution = 150;
    s.fileDialogOption = 1;
    for (int i = 0; i < kSeriesCount; ++i) {
        s.seriesStyles[i] = defaultSeriesStyle(i);
        s.seriesFills[i] = defaultSeriesFill(i);
    }
}

SeriesStyle defaultSeriesStyle(int index) {
    // The second remainder keeps a negative index within 0 to 15: 17 gives 1, while -1 first gives
    // -1 and then 15.
    const int k = (index % 16 + 16) % 16;
    SeriesStyle st{kMarkers[k], 20, 18, 1, {}};
    setRgb(st.lineColour, kColours[k]);
    return st;
}

SeriesFill defaultSeriesFill(int index) {
    SeriesFill f{-1, {}};
    setRgb(f.colour, kColours[(index % 16 + 16) % 16]);
    return f;
}
