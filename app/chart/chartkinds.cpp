#include "app/chart/chartkinds.h"

#include "app/chart/chartstyle.h"
#include "app/chart/chartdata.h"
#include "app/chart/chartdrawing.h"
#include "app/chart/chartthread.h"
#include "app/drawing/docwindow.h"
#include "app/drawing/drawdoc.h"
#include "app/worksheet/tabledoc.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrmouse.h"
#include "layer/core/vyrwin.h"
#include "resources/zelk_ids.h"

LineChartSettings &lineChartSettings() {
    static LineChartSettings s;
    return s;
}

int16_t openChartDrawing(VyrWindow *window, VyrWindow **sheet, VyrWindow **chartWindow, const char *path) {
    *sheet = nullptr;
    *chartWindow = nullptr;
    const bool fromSheet = tableDocOf(window) != nullptr;
    if (!fromSheet && !(path && *path)) {
        if (!drawingOf(window)) return 0;
        *chartWindow = window;
        return 1;
    }
    VyrWindow *w = openDrawing(path ? path : "", path && *path ? 1 : 0, 0, 1);
    DrawingDoc *doc = w ? drawingOf(w) : nullptr;
    if (!doc) return 0;
    if (!doc->chart) {
        doc->chart = allocChartDef();
        if (!doc->chart) {
            vyrAlert(kAlertNoMemory, 0);
            vyrWinClose(w);
            vyrWinDelete(w);
            return 0;
        }
    }
    doc->chart->ownerWindow = w;
    *sheet = fromSheet ? window : nullptr;
    *chartWindow = w;
    return 1;
}

int16_t fillChartAndStart(const char *path, VyrWindow *sheet, VyrWindow *chartWindow, int16_t kind,
                          int16_t subkind) {
    if (refuseWhileChartBusy()) return 0;
    DrawingDoc *doc = drawingOf(chartWindow);
    ChartDef *chart = doc ? doc->chart : nullptr;
    if (!chart) return 0;
    chart->kind = kind;
    chart->subkind = subkind;
    if (path && *path) {
        chart->dataReplaced = 1;
    } else if (sheet) {
        initSeriesStyles(chart);
    }
    if (sheet) {
        int ok;
        {
            VyrWaitPointer wait;
            ok = buildDataMatrix(sheet, chart, 0);
        }
        if (!ok) return 0;
    } else {
        chart->rescaleRequest = 0;
    }
    startChartThread(chartWindow);
    return 1;
}

int lineChartCmd(VyrWindow *window) {
    assignDefaultColumnRoles(window, 0);
    LineChartSettings &s = lineChartSettings();
    if (DrawingDoc *doc = drawingOf(window); doc && doc->chart && doc->chart->kind == 1) {
        s.subkind = doc->chart->subkind;
        s.showSymbols = doc->chart->showSymbols;
        s.percentValues = doc->chart->percentValues;
    }
    VyrWindow *sheet = nullptr, *chartWindow = nullptr;
    if (!openChartDrawing(window, &sheet, &chartWindow, "")) return 0;
    ChartDef *chart = drawingOf(chartWindow)->chart;
    chart->showSymbols = s.showSymbols;
    chart->percentValues = s.percentValues;
    return fillChartAndStart("", sheet, chartWindow, 1, s.subkind);
}

// Kinds whose renderers come later answer before any window opens.
int barChartCmd(VyrWindow *) { return alertChartKindNotAvailable(), 0; }
int pieChartCmd(VyrWindow *) { return alertChartKindNotAvailable(), 0; }
int tableChartCmd(VyrWindow *) { return alertChartKindNotAvailable(), 0; }
int line3dChartCmd(VyrWindow *) { return alertChartKindNotAvailable(), 0; }
int surfaceChartCmd(VyrWindow *) { return alertChartKindNotAvailable(), 0; }
int profileChartCmd(VyrWindow *) { return alertChartKindNotAvailable(), 0; }
int specialChartCmd(VyrWindow *) { return alertChartKindNotAvailable(), 0; }
int polarChartCmd(VyrWindow *) { return alertChartKindNotAvailable(), 0; }
int isoLineChartCmd(VyrWindow *) { return alertChartKindNotAvailable(), 0; }
