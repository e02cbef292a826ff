#pragma once
// What a drawing window asks of the folders above the drawing: the chart
// core (its commands, thread messages, element editor and group move) and
// the drawing files (reading, saving, export, printing, the clipboard and
// picture import). The composition root installs both tables before any
// window opens (installApplicationHooks); an entry left empty does nothing
// and answers 0.
#include <cstdint>

#include "app/chart/chartdrawing.h"
#include "layer/core/vyrfiletype.h"

struct VyrWindow;
struct DrawingDoc;

// Calls a hook that is installed; a missing one does nothing and gives 0.
template <class R, class... P, class... A>
R callHook(R (*hook)(P...), A &&...args) {
    if (!hook) return R();
    return hook(static_cast<P>(args)...);
}

using DrawingWindowCommand = int (*)(VyrWindow *window);

struct DrawingChartHooks {
    // The chart menu of a chart drawing.
    DrawingWindowCommand chartFromStyleSheet = nullptr, redraw = nullptr, line = nullptr, bar = nullptr,
                         pie = nullptr, table = nullptr, line3d = nullptr, surface = nullptr, profile = nullptr,
                         special = nullptr, polar = nullptr, isoLines = nullptr, lettering = nullptr,
                         chartSettings = nullptr, view3d = nullptr;
    int (*titles)(VyrWindow *window, int16_t elementId) = nullptr;
    // The chart thread's events 275 and 277 to 281.
    int32_t (*windowMessage)(VyrWindow *window, int32_t event, intptr_t p1, intptr_t p2) = nullptr;
    // Ungroup of a chart part: 1 go on (the chart is detached from its data), 0 refused.
    int16_t (*confirmDetach)(VyrWindow *window, int16_t elementId, int16_t subId, int16_t command) = nullptr;
    // A chart group chosen for editing (action as the chart element editor takes it).
    int16_t (*editElement)(VyrWindow *window, int16_t elementId, int16_t action) = nullptr;
    // A chart group moved by (dx, dy) page units.
    void (*moveElement)(DrawingDoc *doc, int16_t elementId, int16_t dx, int16_t dy) = nullptr;
    // The chart values under a page point, 0 for kinds without them.
    int16_t (*readoutAt)(const ChartDef *chart, double x, double y, ChartReadout *out) = nullptr;
    // Frees the drawing's chart definition with everything it holds.
    void (*release)(ChartDef *chart) = nullptr;
    // A close refused while the chart is drawn: 0, and an unattended run quits once it is done.
    int32_t (*refuseClose)() = nullptr;
};
void setDrawingChartHooks(const DrawingChartHooks &hooks);
const DrawingChartHooks &drawingChartHooks();

struct DrawingFileHooks {
    int (*save)(DrawingDoc *drawing, const char *fileName, int16_t askForName, int16_t styleSheet) = nullptr;
    // pdfFile, when given, is where the page goes instead of a printer.
    int (*print)(DrawingDoc *drawing, int16_t withoutDialog, const char *pdfFile) = nullptr;
    // Reads a drawing file (or a GEM picture) into the document; 1 read, 0 after its alert.
    int (*read)(DrawingDoc *doc, const char *path) = nullptr;
    int (*importPicture)(VyrWindow *window, const char *path, FileType type, int16_t flags) = nullptr;
    void (*insertPicture)(DrawingDoc *doc) = nullptr;
    void (*exportPicture)(DrawingDoc *doc) = nullptr;
    void (*pasteFromSystem)(DrawingDoc *doc) = nullptr;
    void (*renderClipboard)() = nullptr;
};
void setDrawingFileHooks(const DrawingFileHooks &hooks);
const DrawingFileHooks &drawingFileHooks();
