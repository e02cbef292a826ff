/*
 * Enters the two-dimensional drawing functions into the chart renderer table and then installs the
 * fit drawing.
 */
#include "app/render2d/renderers2d.h"

#include "app/chart/chartthread.h"
#include "app/render2d/barchart.h"
#include "app/render2d/bubble.h"
#include "app/render2d/columnstats.h"
#include "app/render2d/depthcolumns.h"
#include "app/render2d/fitdraw.h"
#include "app/render2d/piechart.h"
#include "app/render2d/rose.h"
#include "app/render2d/profile.h"
#include "app/render2d/radar.h"
#include "app/render2d/tablechart.h"
#include "app/render2d/triangle.h"
#include "app/render2d/xychart.h"

void installRenderers2d() {
    // Starts from a copy of the current table, so entries not assigned below keep the renderer
    // they had.
    ChartRenderers r = chartRenderers();
    r.drawXyChart = drawXyChart;
    r.drawXyBarChart = drawXyBarChart;
    r.drawColumnDepthChart = drawColumnDepthChart;
    r.drawTriangleDiagram = drawTriangleDiagram;
    r.drawColumnStatsChart = drawColumnStatsChart;
    r.drawPieChartAtAngle = drawPieChartAtAngle;
    r.drawPieChartColumnMode = drawPieChartColumnMode;
    r.drawRoseDiagram = drawRoseDiagram;
    r.drawRadarChart = drawRadarChart;
    r.drawProfileChart = drawProfileChart;
    r.drawBubbleChart = drawBubbleChart;
    r.drawTableChart = drawTableChart;
    // The assignments above touch only the local copy; they take effect with this call.
    setChartRenderers(r);
    installFitDrawing();
}
