/*
 * Draws one chart at a time on a thread of its own. startChartThread stops painting of the window
 * and starts chartThread, which has the data validated, the renderer for the chart's kind run and
 * the recorded scene passed to the window's drawing target. The thread ends by posting
 * evChartDone, and chartWindowMessage then lets the window paint again and lowers the busy flag.
 * Window services and renderers are reached through tables of function pointers in which an entry
 * may be null.
 */
#include "app/chart/chartthread.h"

#include <atomic>
#include <new>
#include <utility>

#include "app/plot/axisscale.h"
#include "app/plot/chartfpe.h"
#include "app/plot/chartids.h"
#include "app/plot/chartscene.h"
#include "app/chart/chartvalid.h"
#include "app/plot/plothelp.h"
#include "app/plot/scenedraw.h"
#include "app/plot/scenepass.h"
#include "layer/core/vyrapp.h"
#include "layer/core/vyrmouse.h"
#include "layer/core/vyrthread.h"
#include "layer/core/vyrwin.h"

// Is 1 from a successful thread start until evChartDone has been handled, so it outlasts the
// drawing itself by the time the message waits.
int16_t chartThreadBusy = 0;
namespace {
VyrWindow *g_drawnWindow = nullptr;  // GUI thread
}  // namespace

namespace {
ChartWindowServices g_services;
ChartRenderers g_renderers;
// Whether the window was shown when its thread started, read by the thread
// instead of the window.
std::atomic<int> g_shownAtStart{0};
// Everything the thread wrote happens before the GUI thread handles
// evChartDone: the thread releases this count as its last write and the
// handler acquires it, whatever the event queue's own ordering.
std::atomic<uint32_t> g_finishedRuns{0};
// A close refused while the chart was drawn, in a run with no one to answer:
// the program's end is asked for again once the chart is done.
bool g_quitAfterChart = false;

void refresh(VyrWindow *window) {
    if (g_services.refreshCommands) g_services.refreshCommands(window);
}

void threadEntry(void *argument) { chartThread(static_cast<VyrWindow *>(argument)); }

// Set while a command asks whether a kind can be drawn: nothing is called.
thread_local bool g_probing = false;
// A renderer asked to keep the chart drawn before (keepChartAfterFailure).
thread_local bool t_keepChart = false;

// During a probe the answer comes from the pointer alone and the arguments go unused, so a null
// window does no harm. The flag is per thread: a command that probes on the GUI thread does not
// turn a running chart's calls into probes.
template <class F, class... A>
int16_t call(F *f, A... a) {
    if (g_probing) return f ? 1 : 0;
    // Kinds whose renderers are not in the program yet say so, here alone.
    if (!f) {
        alertChartKindNotAvailable();
        return 0;
    }
    return f(a...);
}

// Recording: validation, removal of the old chart, the renderer and the
// scene pass. Alerts leave at most once each.
void drawChart(VyrWindow *window, ChartDef *chart) {
    // Nothing is removed for a kind that cannot be drawn.
    if (!rendererAvailable(chart->kind, chart->subkind)) {
        // The probe above keeps call() silent, so the alert is given here.
        alertChartKindNotAvailable();
        return;
    }
    // Up to this point and through the next failures the old chart's groups are untouched; they
    // are removed further down, after the renderer has run.
    if (!validateChartColumns(chart)) return;
    setupSceneView(chart);
    chart->tableSettings.tableFontSize = chartDefaults().chartFontSize;
    // Both flags are raised during drawing and read after it, so a value left from the last run
    // would discard this chart.
    chartOutOfMemory = 0;
    chartCoordOverflow = 0;
    if (!sceneReset()) {
        vyrAlert(kAlertNoMemory, 0);
        return;
    }
    if (!sizeElementTables(chart)) {
        sceneFree();
        vyrAlert(kAlertNoMemory, 0);
        return;
    }
    int16_t ok = 0;
    {
        // Renderers sort, filter and convert the data they draw (percentages,
        // logarithmic axes): they get a copy, and the chart keeps its matrix
        // as it was copied from the worksheet.
        ChartData saved = std::move(chart->data);
        // The guard exists before the copy is made: if the copy or a renderer throws, unwinding to
        // chartThread still puts the original matrix back into the chart.
        struct Restore {
            ChartDef *chart;
            ChartData &saved;
            ~Restore() { chart->data = std::move(saved); }
        } restore{chart, saved};
        chart->data = saved;
        t_keepChart = false;
        ok = dispatchRenderer(window, chart);
        // Compares the data as the renderer left them with the original, so it has to run before
        // the guard restores them at the end of this block.
        reportHiddenLogValues(chart->data, &saved);
    }
    // The old chart goes once the renderer has been asked: a cancel keeps it.
    if (ok || !std::exchange(t_keepChart, false)) {
        if (g_services.removeChartGroups) g_services.removeChartGroups(window);
        if (g_shownAtStart) vyrWinPostRedraw(window, nullptr);
    }
    // Tested before ok, because a renderer may report success although part of its scene was lost;
    // such a scene is not drawn.
    if (chartOutOfMemory || chartCoordOverflow) {
        sceneFree();
        if (chartOutOfMemory) vyrAlert(kAlertNoMemory, 0);
        if (chartCoordOverflow) vyrAlert(kAlertChartOverflow, 0);
        return;
    }
    if (!ok) {
        sceneFree();
        return;
    }
    chart->lastKind = chart->kind;
    chart->lastSubkind = chart->subkind;
    chart->dataReplaced = 0;
    if (ChartDrawingTarget *target = g_services.target ? g_services.target(window) : nullptr)
        renderScene(chart, *target, SceneDrawn::Consumed);
    // Both flags were zero at the earlier test, so a value here comes from the scene pass. The
    // chart is then reported but still finished, not discarded.
    if (chartCoordOverflow) vyrAlert(kAlertChartOverflow, 0);
    if (chartOutOfMemory) vyrAlert(kAlertNoMemory, 0);
    sceneFree();
    if (g_services.finishObjects) g_services.finishObjects(window);
}
}  // namespace

// Copied without a lock, while a running thread reads the table throughout its work: set it before
// a chart is started.
void setChartWindowServices(const ChartWindowServices &services) { g_services = services; }
// Has to be called on the drawing thread, as the flag is per thread, and counts when the renderer
// then returns 0. It is lowered again before the next dispatch.
void keepChartAfterFailure() { t_keepChart = true; }
// Runs the real dispatch on a scratch definition, so the answer follows the same switch as the
// drawing, and the mode fields it sets never reach the user's chart. An unknown kind or subkind
// gives 0, as does a null renderer.
int16_t rendererAvailable(int16_t kind, int16_t subkind) {
    ChartDef probe;
    probe.kind = kind;
    probe.subkind = subkind;
    g_probing = true;
    const int16_t ok = dispatchRenderer(nullptr, &probe);
    g_probing = false;
    return ok;
}

void alertChartKindNotAvailable() { vyrAlert(kAlertChartKindNotAvailable, 0); }

void setChartRenderers(const ChartRenderers &renderers) { g_renderers = renderers; }
const ChartRenderers &chartRenderers() { return g_renderers; }

// Turns kind and subkind into one renderer call and sets the mode fields that renderer reads. The
// fields are written to the chart itself and stay there after the run. For example,
// kLineFilledSteps sets pointsOnly to 1, leaves xyVariant alone and calls drawXyChart with 1.
// Unknown combinations return 0 without an alert.
int16_t dispatchRenderer(VyrWindow *window, ChartDef *c) {
    const ChartRenderers &r = g_renderers;
    const int16_t s = c->subkind;
    // A negative argument leaves its field as it is: modes(0, -1) clears pointsOnly and keeps the
    // chart's xyVariant.
    auto modes = [c](int16_t points, int16_t variant) {
        if (points >= 0) c->pointsOnly = points;
        if (variant >= 0) c->xyVariant = variant;
    };
    switch (c->kind) {
        case kKindLine:
            switch (s) {
                case kLineLines: modes(0, 1); return call(r.drawXyChart, c, int16_t{0});
                case kLineFilled: modes(1, 1); return call(r.drawXyChart, c, int16_t{0});
                case kLineFlatAreas: return call(r.drawRibbonOrAreaChart, c, int16_t{3});
                case kLineStackedAreas: return call(r.drawRibbonOrAreaChart, c, int16_t{2});
                case kLineRibbons: return call(r.drawRibbonOrAreaChart, c, int16_t{0});
                case kLineThinRibbons: return call(r.drawRibbonOrAreaChart, c, int16_t{1});
                case kLineSteps: modes(0, -1); return call(r.drawXyChart, c, int16_t{1});
                case kLineFilledSteps: modes(1, -1); return call(r.drawXyChart, c, int16_t{1});
                case kLineBand: modes(0, 1); return call(r.drawXyChart, c, int16_t{0});
                default: return 0;
            }
        case kKindBar:
            switch (s) {
                case kBarFlat:
                case kBarFlatAlike: return call(r.drawXyBarChart, c, int16_t{1}, int16_t{0}, int16_t{0});
                case kBarFlatFromBase: return call(r.drawXyBarChart, c, int16_t{1}, int16_t{1}, int16_t{0});
                // Stacked bars share a renderer with the box plots of kKindSpecial; the first
                // number tells the forms apart: 0 and 2 here, 3 and 4 there.
                case kBarStacked: return call(r.drawColumnStatsChart, c, int16_t{0}, int16_t{0});
                case kBarPrisms: return call(r.drawXyBarChart, c, int16_t{0}, int16_t{0}, int16_t{1});
                case kBarPrismsFromBase:
                case kBarFloatingPrisms: return call(r.drawXyBarChart, c, int16_t{0}, int16_t{1}, int16_t{1});
                case kBarStackedPrisms: return call(r.drawColumnStatsChart, c, int16_t{2}, int16_t{0});
                case kBarDepthColumns: return call(r.drawColumnDepthChart, int16_t{0}, c);
                case kBarFloating: return call(r.drawXyBarChart, c, int16_t{0}, int16_t{1}, int16_t{0});
                default: return 0;
            }
        case kKindPie:
            switch (s) {
                case kPieFlat: return call(r.drawPieChartAtAngle, c, int16_t{0}, int16_t{90});
                case kPieTilted: return call(r.drawPieChartAtAngle, c, int16_t{0}, int16_t{35});
                case kPieColumns: return call(r.drawPieChartColumnMode, c, int16_t{0});
                case kPieFlatOffset: return call(r.drawPieChartAtAngle, c, int16_t{1}, int16_t{90});
                case kPieTiltedOffset: return call(r.drawPieChartAtAngle, c, int16_t{1}, int16_t{35});
                case kPieColumnsOffset: return call(r.drawPieChartColumnMode, c, int16_t{1});
                default: return 0;
            }
        case kKindSurface:
            // Subkinds up to kSurfaceLastMatrix are drawn from a matrix, all higher ones as 3D
            // points without an upper bound; those below kFirstSubkind return 0.
            if (s >= kFirstSubkind && s <= kSurfaceLastMatrix) return call(r.drawMatrixChart, c);
            return s > kSurfaceLastMatrix ? call(r.draw3dPointChart, c) : 0;
        // This renderer takes the window and not the definition; in a probe the window is null,
        // which call() never passes on.
        case kKindTable: return call(r.drawTableChart, window);
        case kKindSpecial:
            switch (s) {
                case kSpecialRadarLines:
                    c->optionBitsA = 1;
                    modes(0, -1);
                    return call(r.drawRadarChart, c);
                case kSpecialRadarFilled:
                    c->optionBitsA = 0;
                    modes(1, -1);
                    return call(r.drawRadarChart, c);
                case kSpecialBubble: return call(r.drawBubbleChart, c);
                case kSpecialBoxPlot: return call(r.drawColumnStatsChart, c, int16_t{3}, int16_t{0});
                case kSpecialNotchedBoxPlot: return call(r.drawColumnStatsChart, c, int16_t{4}, int16_t{0});
                case kSpecialMeanDeviation: return call(r.drawColumnStatsChart, c, int16_t{3}, int16_t{1});
                case kSpecialVectorArrows:
                case kSpecialVectorLines:
                    // The fit and curve settings are cleared because drawXyChart also serves line
                    // charts, whose settings could otherwise carry over to the vectors.
                    // optionBitsA is all that separates the two vector forms.
                    c->xyVariant = 0;
                    c->curveOption = 0;
                    c->pointsOnly = 0;
                    c->optionBitsA = s == kSpecialVectorLines ? 1 : 0;
                    c->nonlinearFit = 0;
                    c->curveOrder = 0;
                    return call(r.drawXyChart, c, int16_t{0});
                case kSpecialTriangle: return call(r.drawTriangleDiagram, c);
                case kSpecialRose: return call(r.drawRoseDiagram, c);
                default: return 0;
            }
        case kKindProfile:
            switch (s) {
                case kProfileLines: modes(0, 1); return call(r.drawProfileChart, c, int16_t{0});
                case kProfileFilled: modes(1, -1); return call(r.drawProfileChart, c, int16_t{0});
                case kProfileSteps: modes(0, -1); return call(r.drawProfileChart, c, int16_t{1});
                case kProfileFilledSteps: modes(1, -1); return call(r.drawProfileChart, c, int16_t{1});
                default: return 0;
            }
        case kKindLine3d:
            switch (s) {
                case kLine3dLines: modes(0, 1); return call(r.drawXyChart, c, int16_t{0});
                case kLine3dFilled: modes(1, 1); return call(r.drawXyChart, c, int16_t{0});
                case kLine3dSteps: modes(0, -1); return call(r.drawXyChart, c, int16_t{1});
                case kLine3dFilledSteps: modes(1, -1); return call(r.drawXyChart, c, int16_t{1});
                default: return 0;
            }
        // Iso lines and polar charts do not look at the subkind, so every value is accepted.
        case kKindIsoLines: return call(r.drawMatrixChart, c);
        case kKindPolar: modes(0, 1); return call(r.drawXyChart, c, int16_t{0});
        default: return 0;
    }
}

// Raises the request and returns without waiting. The thread leaves through ChartAborted when it
// notices, and the busy flag stays up until evChartDone is handled.
void abortChartThread() {
    if (chartThreadBusy) sceneRequestAbort(true);
}

// Always answers 0, the refusal; the wish to quit is remembered just in runs without a user, and
// evChartDone acts on it.
int32_t refuseCloseWhileCharting() {
    if (vyrAppNoOneToAnswer()) g_quitAfterChart = true;
    return 0;
}

int16_t refuseWhileChartBusy() {
    if (!chartThreadBusy) return 0;
    vyrAlertBeep(kAlertChartBusy);
    return 1;
}

// Everything the thread depends on is set before it starts: painting is off, the shown state is
// stored, and an abort request left from the last run is lowered, which would otherwise stop the
// new chart. If no thread can be made, painting and commands are restored here, since no
// evChartDone will come.
void startChartThread(VyrWindow *window) {
    if (refuseWhileChartBusy() || !window) return;
    vyrWinSetNoPaint(window, 1);
    refresh(window);
    g_shownAtStart = window->isOpen ? 1 : 0;
    sceneRequestAbort(false);
    if (vyrThreadStart(threadEntry, kChartThreadStack, window)) {
        // Can follow the start even if the thread finishes at once: its message is handled on this
        // same GUI thread, after this function has returned.
        chartThreadBusy = 1;
        g_drawnWindow = window;
        return;
    }
    vyrDebug("cannot create thread");
    vyrWinSetNoPaint(window, 0);
    refresh(window);
}

namespace {
// The window whose chart this thread draws, for the renderers' own messages.
thread_local VyrWindow *t_chartWindow = nullptr;
}  // namespace

// Null on other threads and outside a run, as the pointer is per thread; the GUI thread asks
// chartBeingDrawn instead.
VyrWindow *chartThreadWindow() { return t_chartWindow; }

VyrWindow *chartBeingDrawn() { return chartThreadBusy ? g_drawnWindow : nullptr; }

// The thread's whole run. The handled exceptions free the scene and fall through to the common
// end, as does a window without a chart, because a run that posted no evChartDone would leave the
// window unpainted and the busy flag up. An abort gives no alert, since it was asked for.
void chartThread(VyrWindow *window) {
    t_chartWindow = window;
    ChartDef *chart = g_services.chartOf ? g_services.chartOf(window) : nullptr;
    if (chart) {
        try {
            drawChart(window, chart);
        } catch (const ChartFpeFault &) {
            sceneFree();
            vyrAlert(kAlertChartFpe, 1);
        } catch (const std::bad_alloc &) {
            sceneFree();
            vyrAlert(kAlertNoMemory, 0);
        } catch (const ChartAborted &) {
            sceneFree();
        }
    }
    t_chartWindow = nullptr;
    // Has to stay the last write before the post: what the thread changed after it would not be
    // covered by the handler's acquire.
    g_finishedRuns.fetch_add(1, std::memory_order_release);
    vyrWinPostEvent(window, evChartDone, 0, 0);
}

int32_t chartWindowMessage(VyrWindow *window, int32_t event, intptr_t p1, intptr_t p2) {
    switch (event) {
        case evChartDone:
            (void)g_finishedRuns.load(std::memory_order_acquire);
            chartThreadBusy = 0;
            g_drawnWindow = nullptr;
            vyrWinSetNoPaint(window, 0);
            refresh(window);
            // A window already open is redrawn even after an abort, to show whatever it now holds.
            // One still hidden is shown when its chart is done, but stays hidden if the run was
            // aborted.
            if (window->isOpen) vyrWinPostRedraw(window, nullptr);
            else if (g_services.show && !sceneAbortRequested()) g_services.show(window);
            vyrMouseShape(kPointerArrow);
            // The flag is cleared as it is read, so one refused close leads to one quit, asked for
            // when the busy flag is already down.
            if (std::exchange(g_quitAfterChart, false)) vyrAppQuit();
            return 1;
        case 277:
        case 278:
            // The handler's result is dropped and 1 returned, unlike the gridding messages below,
            // whose handler decides the result.
            if (g_renderers.nonlinFitWindowMessage) g_renderers.nonlinFitWindowMessage(window, event, p1, p2);
            return 1;
        case 279:
        case 280:
        case 281: return g_renderers.griddingWindowMessage ? g_renderers.griddingWindowMessage(window, event, p1, p2) : 1;
        default: return 1;
    }
}
