/*
 * Makes a chart window from a saved chart drawing and a worksheet: the drawing is opened, its old
 * chart groups and data are dropped, and the chart is filled again under the kind and subkind it
 * was saved with. The menu command puts a file dialog in front of this. The dialog and its folder
 * buffer are bound from outside and kept as plain pointers, so the buffer must outlive the
 * binding.
 */
#include "app/chart/chartstyle.h"

#include <cstdio>

#include "app/chart/chartdata.h"
#include "app/chart/chartdef.h"
#include "app/chart/chartkinds.h"
#include "app/drawing/docwindow.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/drawview.h"
#include "app/drawing/groups.h"
#include "app/shell/filerequest.h"
#include "layer/core/vyrfiletype.h"
#include "layer/core/vyrpath.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrwin.h"
#include "resources/zelk_ids.h"

namespace {
FileDialogFn g_dialog = nullptr;
char *g_directory = nullptr;
int32_t g_directorySize = 0;

int16_t filterStyleSheetChart(const char *name, int16_t) { return vyrFileType(name) == kFileTypeKtl ? 1 : 0; }
}  // namespace

VyrWindow *chartFromStyleSheet(VyrWindow *sheet, const char *path, int16_t rescale, int16_t zoomToPage) {
    if (!path || !*path) return nullptr;
    assignDefaultColumnRoles(sheet, 0);
    VyrWindow *worksheet = nullptr, *chartWindow = nullptr;
    if (!openChartDrawing(sheet, &worksheet, &chartWindow, path)) return nullptr;
    DrawingDoc *doc = drawingOf(chartWindow);
    // Saving the new chart asks for a name: the style sheet stays as it was.
    makeDrawingWindowTitle(chartWindow, doc->fileName);
    vyrWinSetTitle(chartWindow, doc->fileName);
    doc->hasFileName = 0;
    ChartDef *chart = doc->chart;
    chart->rescaleRequest = rescale;
    if (zoomToPage) setViewZoom(chartWindow, kZoomWholePage, 0);
    // The old groups and data go before the fill; chart itself stays, as its kind and subkind are
    // read in the next call.
    removeChartGroupsOfWindow(chartWindow, 0);
    releaseChartData(chart, 0);
    if (!fillChartAndStart(path, worksheet, chartWindow, chart->kind, chart->subkind)) {
        // Refused (the user has been told): the window opened for it goes again.
        doc->modified = 0;
        // The modified mark is cleared first, so that the close does not meet a half-made drawing
        // with changes to save.
        vyrWinClose(chartWindow);
        vyrWinDelete(chartWindow);
        return nullptr;
    }
    return chartWindow;
}

void bindStyleSheetDialog(FileDialogFn dialog, char *directory, int32_t directorySize) {
    g_dialog = dialog;
    g_directory = directory;
    g_directorySize = directorySize;
}

int chartFromStyleSheetCmd(VyrWindow *window) {
    if (!g_dialog) return 0;
    FileRequest request{};
    const char *filterName = vyrGetString(kStrFilterStyleSheets);
    request.title = filterName;
    request.option = 0;
    request.filterCount = 1;
    request.filterNames = &filterName;
    request.filterCallback = filterStyleSheetChart;
    char directory[kFileDialogPathMax] = {}, name[kFileDialogPathMax] = {};
    if (g_directory) std::snprintf(directory, sizeof directory, "%s", g_directory);
    if (!g_dialog(&request, directory, name) || !name[0]) return 0;
    // Reached after a choice, so a cancelled dialog leaves the remembered folder as it was. A
    // longer path is cut to directorySize - 1 characters.
    if (g_directory && g_directorySize > 0) std::snprintf(g_directory, static_cast<size_t>(g_directorySize), "%s", directory);
    const std::string path = vyrPathChosen(directory, name);
    return chartFromStyleSheet(window, path.c_str(), request.option > 0 ? 1 : 0, 1) ? 1 : 0;
}
