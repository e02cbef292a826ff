#pragma once
// The application's settings: process-wide values with built-in defaults,
// kept between runs in the configuration file and edited in the preferences.
#include <cstdint>

#include "app/worksheet/tablesettings.h"

constexpr int kSettingDirMax = 256;
constexpr int kSeriesCount = 32;

struct SeriesStyle {
    int16_t markerSymbol;
    int16_t markerSize;
    int16_t lineWidth;
    int16_t lineType;
    uint8_t lineColour[3];  // red, green, blue
};

struct SeriesFill {
    int16_t pattern;  // -1 plain colour
    uint8_t colour[3];
};

struct ChartTitleSetting {
    char text[130];
    int16_t font;
    int16_t size;
    int16_t alignment;
};

struct AppSettings {
    char documentsDirectory[kSettingDirMax];
    char styleSheetDirectory[kSettingDirMax];
    char tableDirectory[kSettingDirMax];
    char commandFileDirectory[kSettingDirMax];
    int16_t screenRenderMode;
    int16_t screenResolution;
    int16_t startupDocument;  // nonzero: an empty worksheet, 0: an empty drawing
    int16_t drawingWindowValue[3];
    int16_t drawingTextFont;
    int16_t drawingTextSize;
    int16_t toolReturn;
    int16_t editQuestion;
    int16_t measurementUnit;
    int16_t pageOrientation;
    int16_t paperFormat;
    // Automatic titles and the worksheet text font and size are the
    // worksheet's own variables (tablesettings.h).
    int16_t worksheetSwitch;
    char worksheetText[30];
    int16_t autoChartRedraw;
    int16_t chartTextFont;
    int16_t chartTextSize;
    uint8_t chartColour1[3];
    uint8_t chartColour2[3];
    double chartGeometry[4];
    ChartTitleSetting chartTitles[3];
    int16_t clipboardColourDepth;
    int16_t clipboardResolution;
    int16_t clipboardMetafileOffer;
    int16_t clipboardBitmapOffer;
    int16_t bitmapExportDepth;
    int16_t bitmapExportResolution;
    int16_t fileDialogOption;
    int16_t lastPictureExportFormat;
    int16_t pictureExportOption;
    SeriesStyle seriesStyles[kSeriesCount];
    SeriesFill seriesFills[kSeriesCount];
    char lastPrinter[40];
    int16_t lastNotebookPage;
};

extern AppSettings appSettings;

// The current directories of the commands, which the file dialogs move along.
struct CommandDirectories {
    char open[kSettingDirMax];
    char insertPicture[kSettingDirMax];
    char exportPicture[kSettingDirMax];
    char chartFromStyleSheet[kSettingDirMax];
    char worksheetImport[kSettingDirMax];
    char worksheetExport[kSettingDirMax];
    char gridData[kSettingDirMax];
    char runCommandFile[kSettingDirMax];
    // Where the last file dialog ended with OK: where one starts that has no
    // folder of its own.
    char lastUsed[kSettingDirMax];
};
extern CommandDirectories commandDirectories;
// Sets the current directories from the remembered ones.
void applyRememberedDirectories();

// Every setting to its default, the worksheet's too.
void setDefaultSettings();
// The default style and fill of series 1 to 32 (index 0 to 31).
SeriesStyle defaultSeriesStyle(int index);
SeriesFill defaultSeriesFill(int index);
// The colour depths kept only when the screen offers them.
int16_t adaptColourDepth(int16_t depth);
