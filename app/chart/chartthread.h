#pragma once
// The chart thread: validates the column roles, removes the old chart,
// records the chart through the renderer of its kind and subkind, runs the
// scene pass into the drawing and posts evChartDone. It touches no window,
// form or graphics context: alerts go through the layer's cross-thread
// alert, the window's busy state is cleared on the GUI thread when
// evChartDone is handled. At most one runs in the application.
#include <cstdint>

#include "app/chart/chartdef.h"
#include "app/drawing/drawwin.h"
#include "layer/core/vyralert.h"
#include "resources/zelk_ids.h"

struct VyrWindow;
class ChartDrawingTarget;

constexpr int32_t kChartThreadStack = 8192;  // the layer raises it to its minimum

// Written on the GUI thread only.
extern int16_t chartThreadBusy;

// What the chart thread and its completion need of the chart drawing. The
// drawing window installs them; the thread calls chartOf, removeChartGroups,
// target and finishObjects, the GUI thread the rest.
struct ChartWindowServices {
    ChartDef *(*chartOf)(VyrWindow *window) = nullptr;
    // Removes the previous drawing's chart groups from the document.
    void (*removeChartGroups)(VyrWindow *window) = nullptr;
    // The object creation interface of the window's drawing.
    ChartDrawingTarget *(*target)(VyrWindow *window) = nullptr;
    // Resolves the batch's groups, reports a pending out-of-memory once and
    // loads the page defaults.
    void (*finishObjects)(VyrWindow *window) = nullptr;
    // GUI thread: menu states and info bar; first showing of a new window.
    void (*refreshCommands)(VyrWindow *window) = nullptr;
    void (*show)(VyrWindow *window) = nullptr;
};
void setChartWindowServices(const ChartWindowServices &services);

// The renderers of subsystems 7 and 8; a null entry draws nothing and counts
// as a failed renderer.
struct ChartRenderers {
    int16_t (*drawXyChart)(ChartDef *chart, int16_t depthMode) = nullptr;
    int16_t (*drawRibbonOrAreaChart)(ChartDef *chart, int16_t mode) = nullptr;
    int16_t (*drawXyBarChart)(ChartDef *chart, int16_t a, int16_t b, int16_t c) = nullptr;
    int16_t (*drawColumnStatsChart)(ChartDef *chart, int16_t mode, int16_t flag) = nullptr;
    int16_t (*drawColumnDepthChart)(int16_t zero, ChartDef *chart) = nullptr;
    int16_t (*drawPieChartAtAngle)(ChartDef *chart, int16_t offsetSlices, int16_t elevation) = nullptr;
    int16_t (*drawPieChartColumnMode)(ChartDef *chart, int16_t offsetSlices) = nullptr;
    int16_t (*drawMatrixChart)(ChartDef *chart) = nullptr;
    int16_t (*draw3dPointChart)(ChartDef *chart) = nullptr;
    int16_t (*drawTableChart)(VyrWindow *window) = nullptr;
    int16_t (*drawRadarChart)(ChartDef *chart) = nullptr;
    int16_t (*drawBubbleChart)(ChartDef *chart) = nullptr;
    int16_t (*drawTriangleDiagram)(ChartDef *chart) = nullptr;
    int16_t (*drawRoseDiagram)(ChartDef *chart) = nullptr;
    int16_t (*drawProfileChart)(ChartDef *chart, int16_t mode) = nullptr;
    // GUI-thread handlers of the fit and gridding workers' progress events.
    int16_t (*nonlinFitWindowMessage)(VyrWindow *, int32_t, intptr_t, intptr_t) = nullptr;
    int16_t (*griddingWindowMessage)(VyrWindow *, int32_t, intptr_t, intptr_t) = nullptr;
};
void setChartRenderers(const ChartRenderers &renderers);
const ChartRenderers &chartRenderers();

// The one answer of a chart kind whose renderer is not in the program yet.
void alertChartKindNotAvailable();
// 1 when the program has the renderer of the kind and subkind.
int16_t rendererAvailable(int16_t kind, int16_t subkind);

// Sets the mode fields of the kind and subkind and calls its renderer;
// 0 when it failed or none exists.
int16_t dispatchRenderer(VyrWindow *window, ChartDef *chart);

// Chart thread: the renderer failing now leaves the chart drawn before in
// the drawing (the user cancelled, nothing was refused).
void keepChartAfterFailure();

// Chart commands ask this before they create or reuse a window: 1 after
// alert 0x1537003B while a chart thread runs, else 0.
int16_t refuseWhileChartBusy();
void startChartThread(VyrWindow *window);
// GUI thread: the window whose chart the chart thread draws, null when none.
VyrWindow *chartBeingDrawn();
// GUI thread, when the program ends: the chart being drawn is given up at
// its next primitive, and its window is not shown.
void abortChartThread();
// The answer of a drawing's close query while its chart is drawn: 0. With no
// one to answer the close was the program's end, which is asked for again
// once the chart is done, so that such a run always ends.
int32_t refuseCloseWhileCharting();
// The thread body (public for tests that run it on their own thread).
void chartThread(VyrWindow *window);
// On the chart thread: the window whose chart it draws, where the renderers
// post their own messages (the fit's progress); null elsewhere.
VyrWindow *chartThreadWindow();
// GUI thread: events 275 and 277 to 281 of a chart drawing window.
int32_t chartWindowMessage(VyrWindow *window, int32_t event, intptr_t p1, intptr_t p2);
