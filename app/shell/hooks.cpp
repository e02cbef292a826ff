#include "app/shell/hooks.h"

#include "app/chart/chartcmds.h"
#include "app/chart/chartdef.h"
#include "app/chart/chartdrawing.h"
#include "app/chart/chartedit.h"
#include "app/chart/chartstyle.h"
#include "app/files/drawfile.h"
#include "app/files/drawfile_services.h"
#include "app/files/exportdlg.h"
#include "app/drawing/docwindow.h"
#include "app/drawing/drawhooks.h"
#include "app/drawing/palettefile.h"
#include "app/drawing/printdlg.h"
#include "app/drawing/textattr.h"
#include "app/shell/desktop.h"
#include "app/shell/filedlg.h"
#include "app/plot/chartscene.h"
#include "app/render2d/renderers2d.h"
#include "app/render3d/renderers3d.h"
#include "app/shell/settings.h"
#include "app/shell/startup.h"
#include "app/worksheet/tablecmd.h"
#include "app/worksheet/tablecmds.h"
#include "app/worksheet/tablefile.h"

void installApplicationHooks() {
    // Save As, Import and Export of a worksheet ask the shell's file dialog.
    setWorksheetFileDialog(fileDialog);
    // Run command file of a worksheet window is the desk's macro run.
    setRunCommandFileHook(desktopRunCommandFile);
    // The chart core takes a worksheet's statistics, histogram and chart commands.
    setChartCommandHook(chartCommand);
    // Chart property dialogs redraw the chart as the preferences say.
    setChartAutoRedrawSetting(&appSettings.autoChartRedraw);
    // The picture export keeps its choices in the settings and asks the file dialog.
    bindPictureExport({&appSettings.lastPictureExportFormat, &appSettings.bitmapExportResolution,
                       &appSettings.bitmapExportDepth, &appSettings.pictureExportOption,
                       commandDirectories.insertPicture, kSettingDirMax, fileDialog});
    // The worksheet options' Font button opens the drawing's text attributes dialog.
    setTableFontDialog(fontAndSizeDialog);
    // The colour dialog loads and saves palette files through the shell's file dialog.
    setPaletteFileDialog(fileDialog);
    // Save As of a drawing and a chart from a style sheet ask the desk's file dialog.
    setDrawingFileDialog(askDesktopFile);
    bindStyleSheetDialog(askDesktopFile, commandDirectories.chartFromStyleSheet, kSettingDirMax);
    // The print dialog's PDF file is named through the desk's file dialog.
    setPrintFileDialog(askDesktopFile);
    // Drawings and chart definitions read the settings when they need them.
    setDrawingPreferencesSource(drawingPreferencesFromSettings);
    setChartDefaultsSource(chartDefaultsFromSettings);
    // A drawing window reaches the chart core and the drawing files above it.
    setDrawingChartHooks(chartHooksForDrawings());
    setDrawingFileHooks(fileHooksForDrawings());
    // The chart thread draws into real drawing windows, through the
    // two-dimensional renderers, and records its scene.
    installChartDrawingServices();
    installRenderers2d();
    installRenderers3d();
    enableSceneRecording();
}
