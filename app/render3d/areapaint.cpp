/*
 * Paints stacked areas by walking the pairs of neighbouring rows and, within each pair, the Y
 * columns from left to right. Running sums for the left and right row carry the top of one column
 * over as the base of the next. The sums are turned into centimetres here, while the functions of
 * bandfaces build the faces from them. Pick, link and fill settings are scene state, so they are
 * set just before the elements they apply to.
 */
#include "app/render3d/areapaint.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/plot/chartscene.h"
#include "app/plot/charttext.h"
#include "app/plot/plothelp.h"
#include "app/plot/scenewrite.h"
#include "app/render2d/bandchart.h"
#include "app/render3d/bandfaces.h"

int16_t drawAreaSeries3d(ChartDef *chart, int32_t last, int32_t first, int16_t labelMode, int16_t mode,
                         int32_t xColumn) {
    const ChartData &d = chart->data;
    const ChartAxis &ax = chart->axis(kAxisX), &ay = chart->axis(kAxisY);
    const bool slabs = mode == kBandAreas, edges = bandEdgeLines(chart);
    // The sign is turned because back faces are placed at z + depth: a positive ribbonValue1 puts
    // them at a smaller z.
    const double depth = -chart->ribbonValue1;
    const int16_t clip = toPlotUnits(ax.placement[1]);
    const double z = !slabs || !ax.gridLines ? ax.placement[2] : ax.placement[2] - chart->ribbonValue2;
    const double sx = ax.length / axisSpan(ax), sy = ay.length / axisSpan(ay);
    const double y0 = axisScaled(ay, ay.minimum);
    const double X = ax.placement[0], Y = ax.placement[1];
    std::vector<const char *> labels(d.rowLabels.size());
    for (size_t i = 0; i < labels.size(); ++i) labels[i] = d.rowLabels[i].c_str();
    // Without an X column the row number itself is the value on the axis.
    auto xAt = [&](int32_t row) {
        if (xColumn > 0) return valueToXAxis(sx, row, xColumn, chart);
        return X + axisOffset(ax, row) * sx;
    };
    auto label = [&](int32_t row, int32_t column, double x, double top, double base) {
        // The label sits halfway up its own layer: top 6 and base 4 give 5.
        drawValueLabel(x, top - (top - base) / 2, z, Y, Y + ay.length, d.at(row, column), labelMode, 0, 0.0, row,
                       labels.data(), chart);
    };
    if (slabs) sceneSetFillMode(0);
    sceneSetPen(2, 1);
    for (int32_t i = 1; i <= d.rowCount - 1; ++i) {
        sceneCheckAbort();
        const double x0 = xAt(i), x1 = xAt(i + 1);
        // The axis length may be negative, so the bounds are sorted first. A band with one end
        // outside is skipped whole, not cut, and the negated test drops NaN positions too.
        const double lo = std::min(X, X + ax.length), hi = std::max(X, X + ax.length);
        if (!(x0 >= lo && x0 <= hi && x1 >= lo && x1 <= hi)) continue;
        // Band i ends at row i + 1, so with rows 3 to 7 visible the left end is band 3 and the
        // right end band 6.
        const bool leftEnd = i == 1 || i == first, rightEnd = i == d.rowCount - 1 || i == last - 1;
        // Linear sums start at minus the axis minimum, so they measure heights above the axis:
        // with minimum 10 and values 15 and 5 they run -10, 5, 10. Log sums start at 0, because
        // the raw values must be added before the logarithm is taken.
        double sum0 = ay.logarithmic ? 0.0 : -y0, sum1 = sum0;
        double b0 = ay.logarithmic ? y0 : 0.0, b1 = b0;
        int32_t series = 0;
        for (int32_t j = 1; j <= d.columnCount; ++j) {
            if (d.role(j) != kRoleY) continue;
            // Only Y columns advance the counter, so columns of other roles between them do not
            // shift the element ids.
            const int32_t id = seriesElementId(++series, 0);
            sceneSetPickId(id, 0);
            const double s0 = d.at(i, j) + sum0, s1 = d.at(i + 1, j) + sum1;
            double top0, top1, base0, base1;
            if (!ay.logarithmic) {
                top0 = sy * s0;
                top1 = sy * s1;
                base0 = sy * b0;
                base1 = sy * b1;
            } else {
                // For the first column both sums are 0 and the bases keep y0, which puts the area
                // on the axis. With decimal logs, values 10 and 90 give the second layer base 1
                // and top 2.
                if (sum0 > 0 && sum1 > 0) {
                    b0 = logOfKind(ay.logKind, sum0);
                    b1 = logOfKind(ay.logKind, sum1);
                }
                top0 = sy * (logOfKind(ay.logKind, s0) - y0);
                top1 = sy * (logOfKind(ay.logKind, s1) - y0);
                base0 = sy * (b0 - y0);
                base1 = sy * (b1 - y0);
            }
            // Only the tops are cut at the axis end; addAreaSegment pulls down a base that lies
            // higher than its cut top.
            top0 = std::min(top0, ay.length) + Y;
            top1 = std::min(top1, ay.length) + Y;
            base0 += Y;
            base1 += Y;
            if (slabs) {
                int32_t leftFace = 0;
                if (leftEnd) {
                    sceneSetFillMode(edges ? 1 : 0);
                    leftFace = addAreaEndFaceLeft(clip, x0, base0, z, depth, top0 - base0);
                    sceneSetFillMode(0);
                }
                const int32_t roof = addAreaSegment(chart, x0, top0, base0, z, x1, top1, base1, depth, true, clip);
                if (edges && leftEnd) {
                    sceneSetLinkId(roof);
                    sceneAddClippedLineD(x0, top0, z, x0, top0, z + depth, clip);
                    // The link id stays in force until changed, so it is cleared before the next
                    // element.
                    sceneSetLinkId(0);
                }
                (void)leftFace;
                if (rightEnd) {
                    const int32_t face = addAreaEndFaceRight(clip, x1, base1, z, depth, top1 - base1);
                    sceneSetFillMode(0);
                    sceneSetPickId(id, 0);
                    if (edges) {
                        sceneSetLinkId(face);
                        sceneAddClippedLineD(x1, top1, z, x1, top1, z + depth, clip);
                        sceneAddClippedLineD(x1, base1, z, x1, base1, z + depth, clip);
                        sceneAddClippedLineD(x1, top1, z + depth, x1, base1, z + depth, clip);
                        sceneSetLinkId(0);
                    }
                }
            } else {
                sceneSetFillMode(-1);
                addAreaSegment(chart, x0, top0, base0, z, x1, top1, base1, depth, false, clip);
            }
            // Each band labels its left row, so the right row needs a label only where no further
            // band follows: of 3 rows, band 1 labels row 1 and band 2 rows 2 and 3.
            if (rightEnd) label(i + 1, j, x1, top1, base1);
            if (edges) {
                if (leftEnd) sceneAddClippedLineD(x0, base0, z, x0, top0, z, clip);
                if (rightEnd) sceneAddClippedLineD(x1, base1, z, x1, top1, z, clip);
            }
            sceneSetPickId(id, 0);
            label(i, j, x0, top0, base0);
            // The base for the next column is this sum before the cut at the axis end.
            sum0 = s0;
            sum1 = s1;
            b0 = s0;
            b1 = s1;
        }
    }
    return chartOutOfMemory ? 0 : 1;
}
