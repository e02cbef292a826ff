/*
 * Copies the chart thread's renderer table, replaces two entries and stores it back, so the other
 * entries keep their values, then registers the band painters and matrix renderers.
 */
#include "app/render3d/renderers3d.h"

#include "app/chart/chartthread.h"
#include "app/render2d/bandchart.h"
#include "app/render3d/areapaint.h"
#include "app/render3d/pointchart.h"
#include "app/render3d/ribbonpaint.h"
#include "app/render3d/surfacemesh.h"

void installRenderers3d() {
    ChartRenderers r = chartRenderers();
    r.drawRibbonOrAreaChart = drawRibbonOrAreaChart;
    r.draw3dPointChart = draw3dPointChart;
    setChartRenderers(r);
    setBandPainters({drawRibbonSeries3d, drawAreaSeries3d});
    installMatrixRenderers();
}
