// The matrix chart dispatch: brings the chart's data into matrix form,
// gridding scattered points first, and hands it to the surface mesh or the
// iso-line chart.
#include <string>
#include <vector>

#include "app/chart/chartthread.h"
#include "app/chart/chartvalid.h"
#include "app/plot/chartids.h"
#include "app/plot/kindchange.h"
#include "app/plot/plothelp.h"
#include "app/render3d/gridding.h"
#include "app/render3d/isolines.h"
#include "app/render3d/surfacemesh.h"

namespace {

// Borrows the string's buffer, so the pointer holds only while the title is left unchanged.
const char *titleOf(const std::optional<std::string> &t) { return t ? t->c_str() : ""; }

}  // namespace

int16_t drawMatrixChart(ChartDef *chart) {
    int16_t rescaleX = 0, rescaleY = 0;
    if (!checkChartKindChange(chart, &rescaleX, &rescaleY)) return 0;
    // Gridding needs exactly one X, one Y and one Z column and no matrix yet; after success the
    // test for a matrix below decides how to go on.
    if (!chart->grid.present() && countColumnsOfType(kRoleX, chart) == 1 && countColumnsOfType(kRoleY, chart) == 1 &&
        countColumnsOfType(kRoleZ, chart) == 1) {
        int16_t cancelled = 0;
        if (!gridXyzData(chart, &cancelled)) {
            // A cancel leaves the chart as it was: its kind and its drawing.
            if (cancelled) {
                if (chart->lastKind != kKindNone) {
                    chart->kind = chart->lastKind;
                    chart->subkind = chart->lastSubkind;
                }
                keepChartAfterFailure();
            }
            return 0;
        }
    }
    ChartGrid &g = chart->grid;
    if (g.present()) {
        // Kept in a local because the row pointers have to outlive the draw call that receives
        // them.
        const std::vector<const double *> rows = isoMatrixRows(g);
        if (chart->kind == kKindIsoLines) {
            // A chart just turned into an iso-line chart: plain lines at
            // eighths of the value range.
            ChartSurfaceSettings &iso = chart->surfaceSettings;
            // A step that is already set is kept. For an axis from 0 to 40 the new step is 5.
            if (chart->lastKind != kKindNone && chart->lastKind != kKindIsoLines && iso.value2 == 0.0) {
                const ChartAxis &values = chart->axis(kAxisY);
                isoFixedStep(chart) = 1;
                iso.value2 = (values.maximum - values.minimum) / 8;
                isoLabels(chart) = 0;
                isoTicks(chart) = 0;
                isoDataPoints(chart) = 0;
            }
            return drawIsoLineChart(chart, rows.data(), g.rows - 1, g.columns, titleOf(g.x), titleOf(g.y),
                                    titleOf(g.extra), rescaleX, rescaleY);
        }
        return drawSurfaceMesh(chart, rows.data(), g.rows - 1, g.columns, titleOf(g.x), titleOf(g.y), titleOf(g.extra),
                               rescaleX, rescaleY, 0, 1);
    }
    // Without a matrix only the surface kind is drawn, straight from the data columns.
    if (chart->kind != kKindSurface) return 0;
    ChartData &d = chart->data;
    std::string xTitle, yTitle, zTitle;
    int16_t hasZRow = 0;
    int32_t dataRows = d.rowCount;
    if (d.rowCount >= 1) {
        // A last row marked Z does not count as data: 10 rows leave 9, and hasZRow passes the fact
        // on to the mesh.
        const std::string &label = d.rowLabels[static_cast<size_t>(d.rowCount)];
        if (markedWith(label, 'Z')) {
            hasZRow = 1;
            zTitle = titleBefore(label, "Z");
            dataRows = d.rowCount - 1;
        }
    }
    int32_t marked = 0;
    for (int32_t c = 1; c <= d.columnCount && !marked; ++c) {
        const std::string &name = d.columnNames[static_cast<size_t>(c)];
        if (!markedWith(name, 'X')) continue;
        marked = c;
        xTitle = titleBefore(name, "X");
        // Only the first column marked X is used. Its role is written before findXColumn runs
        // below; keep that order.
        d.rows[0][c] = kRoleX;
    }
    const int32_t xColumn = findXColumn(chart);
    // A scaleMode of 0 stands for an axis not set up yet; the fallback titles here and below are
    // taken only in that case.
    if (!marked && xColumn > 0 && chart->axis(kAxisX).scaleMode == 0) xTitle = d.columnNames[static_cast<size_t>(xColumn)];
    if (!hasZRow && chart->axis(kAxisZ).scaleMode == 0) zTitle.assign(1, 'Z');
    if (xColumn > 0 && chart->axis(kAxisY).scaleMode == 0) {
        const int32_t y = findYColumn(chart);
        if (y > 0) yTitle = d.columnNames[static_cast<size_t>(y)];
    }
    return drawSurfaceMesh(chart, d.rows.data(), dataRows, d.columnCount, xTitle.c_str(), yTitle.c_str(),
                           zTitle.c_str(), rescaleX, rescaleY, xColumn > 0 ? 0 : 1, hasZRow);
}

void installMatrixRenderers() {
    // Starts from the table in force and replaces two entries, so the other renderers stay
    // installed.
    ChartRenderers r = chartRenderers();
    r.drawMatrixChart = drawMatrixChart;
    r.griddingWindowMessage = griddingWindowMessage;
    setChartRenderers(r);
}
