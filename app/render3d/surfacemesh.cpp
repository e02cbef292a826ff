/*
 * Draws a grid of heights as a surface of four-cornered cells in a 3D box. It first checks the
 * grid, then settles the X, Z and Y axes in turn, rescaling those that are new or were asked for,
 * and picks the rows and columns inside their ranges. Next come the box, the scales and the cells,
 * which are painted from back to front in strips. A refusal returns 0 after an alert, and axis
 * settings changed up to that point stay in the chart.
 */
#include "app/render3d/surfacemesh.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "app/plot/axisdraw.h"
#include "app/plot/axisscale.h"
#include "app/plot/chartids.h"
#include "app/plot/chartscene.h"
#include "app/plot/kindchange.h"
#include "app/plot/plothelp.h"
#include "app/plot/scenewrite.h"
#include "app/plot/view3d.h"
#include "app/render3d/box3d.h"
#include "layer/core/vyralert.h"
#include "resources/zelk_ids.h"

namespace {

// Rows count from 1, so this cannot be taken for a row number.
constexpr int32_t kPassThrough = -32000;
constexpr double kPlate = 0.6;

// A reference line is set when its value is below the missing mark.
bool hasReference(const ChartAxis &a) { return a.valueLine < kChartMissing; }

// The rows of the X range whose values lie within [lo, hi] (either order),
// the rows being ordered by the column; 0 when none does.
int16_t rowRange(const double *const *rows, int32_t column, int32_t n, double lo, double hi, int32_t *first,
                 int32_t *last) {
    int32_t f = 0, l = 0;
    if (lo <= hi) {
        // For values 1, 2, 3, 4 and a range from 2 to 3 this gives rows 2 and 3. The tiny
        // allowance keeps a row that misses the lower end by rounding.
        for (int32_t r = 1; r <= n && !f; ++r)
            if (rows[r][column] >= lo - kAxisTinyRange) f = r;
        for (int32_t r = n; r >= 1 && !l; --r)
            if (rows[r][column] <= hi) l = r;
        // The range fell between two rows. With values 1 to 4 and a range of 2.2 to 2.8, f is 3
        // and l is 2; l becomes 3, and the caller refuses the single row.
        if (f && l && l < f) l = std::min(n, l + 1);
    } else {
        // A reversed axis yields a descending row range: values 1, 2, 3, 4 with lo = 4 and hi = 2
        // give first 4 and last 2.
        for (int32_t r = n; r >= 1 && !f; --r)
            if (rows[r][column] <= lo) f = r;
        for (int32_t r = 1; r <= n && !l; ++r)
            if (rows[r][column] >= hi) l = r;
    }
    if (!f || !l) return 0;
    *first = f;
    *last = l;
    return 1;
}

// The same over the value columns' positions in the Z row.
int16_t columnRange(const std::vector<double> &z, double lo, double hi, int32_t *first, int32_t *last) {
    const int32_t n = static_cast<int32_t>(z.size()) - 1;
    int32_t f = 0, l = 0;
    // The first two positions decide the direction, which relies on the positions being in order.
    const bool rising = n < 2 || z[2] >= z[1];
    const double a = std::min(lo, hi), b = std::max(lo, hi);
    for (int32_t k = 1; k <= n; ++k) {
        if (z[static_cast<size_t>(k)] < a - kAxisTinyRange || z[static_cast<size_t>(k)] > b) continue;
        if (!f) f = k;
        l = k;
    }
    if (!f) return 0;
    // The range runs from the axis minimum's end.
    if ((lo <= hi) != rising) std::swap(f, l);
    *first = f;
    *last = l;
    return 1;
}

// Working state of one drawing call, filled in stages: the ranges need settled axes, and xOf,
// heightOf and depthOf need the scales and base as well. Row 0 of rows holds the column roles, and
// data rows start at 1.
struct Mesh {
    ChartDef *chart = nullptr;
    const double *const *rows = nullptr;
    int32_t n = 0;
    int32_t xColumn = 0;
    std::vector<int32_t> columns;  // value columns 1..nY, entry 0 unused
    std::vector<double> zPos;      // their Z positions, entry 0 unused
    int32_t zFirst = 1, zLast = 1;
    // dir is the step from firstRow to lastRow, -1 when the X range runs backwards through the
    // rows.
    int32_t firstRow = 1, lastRow = 1, dir = 1;
    double sx = 0, sy = 0, sz = 0;
    int16_t base = 0;
    int16_t edgeLines = 0, noShading = 0, sideWalls = 0;
    bool rightward = true;

    double xOf(int32_t row) const {
        const ChartAxis &ax = chart->axis(kAxisX);
        const double v = xColumn ? rows[row][xColumn] : static_cast<double>(row);
        return ax.placement[0] + axisOffset(ax, v) * sx;
    }
    // Plot units; a missing height stays missing.
    double heightOf(int32_t row, int32_t k) const {
        const ChartAxis &ay = chart->axis(kAxisY);
        const double v = rows[row][columns[static_cast<size_t>(k)]];
        // The missing mark is returned before any conversion to plot units, so callers must test
        // for it before narrowing the height to 16 bits.
        if (!(v < kChartMissing) || (ay.logarithmic && !(v > 0.0))) return kChartMissing;
        return base + toPlotUnits(axisOffset(ay, v) * sy);
    }
    double depthOf(int32_t k) const {
        const ChartAxis &az = chart->axis(kAxisZ);
        return az.placement[2] + axisOffset(az, zPos[static_cast<size_t>(k)]) * sz;
    }
};

// The mean height of the four corners, as a share of the Y axis length, is turned round so that
// higher cells get lower pattern numbers. A mean halfway up gives trunc(127.5) = 127 and so
// pattern 128; the floor gives 255.
int16_t shadeOf(const Mesh &m, const int16_t c[12]) {
    const ChartAxis &ay = m.chart->axis(kAxisY);
    const double mean = (double(c[1]) + c[4] + c[7] + c[10]) / 4.0;
    const double level = ay.length > 0 ? (mean - m.base) / kPlotUnitsPerCm * 255.0 / ay.length : 0.0;
    const int32_t l = std::clamp<int32_t>(static_cast<int32_t>(std::trunc(level)), 0, 255);
    return static_cast<int16_t>(255 - l);
}

void addWall(const Mesh &m, int16_t xa, int16_t ya, int16_t za, int16_t xb, int16_t yb, int16_t zb) {
    // A top below the base keeps its place: that part of the wall has no height.
    const int16_t fa = ya < m.base ? ya : m.base, fb = yb < m.base ? yb : m.base;
    // The corners run along the top from a to b and back along the foot.
    const int16_t c[12] = {xa, ya, za, xb, yb, zb, xb, fb, zb, xa, fa, za};
    sceneSetFillPattern(255);
    sceneAddClippedQuad(c, m.base, m.edgeLines);
}

void drawMeshStripCells(const Mesh &m, int16_t pass, int32_t i, int32_t next, int16_t x0, int16_t x1) {
    const int32_t zdir = m.zLast >= m.zFirst ? 1 : -1;
    bool havePrevious = false;
    double p0 = 0, p1 = 0;
    int16_t pz = 0;
    const bool lastStrip = next == m.lastRow;
    // Goes from the deepest column to the nearest, so nearer cells paint over farther ones. The
    // end test sits at the bottom because zFirst itself must be handled, whichever way the columns
    // run.
    for (int32_t k = m.zLast;; k -= zdir) {
        const double h0 = m.heightOf(i, k), h1 = m.heightOf(next, k);
        const int16_t z = toPlotUnits(m.depthOf(k));
        // A cell needs all four heights. One missing height leaves out the cells that touch it,
        // while the rest of the strip is still drawn.
        if (havePrevious && h0 < kChartMissing && h1 < kChartMissing && p0 < kChartMissing && p1 < kChartMissing) {
            const auto y0 = static_cast<int16_t>(h0), y1 = static_cast<int16_t>(h1);
            const auto q0 = static_cast<int16_t>(p0), q1 = static_cast<int16_t>(p1);
            int16_t c[12];
            // Pass two walks the strips the opposite way, so x0 and x1 have changed sides.
            // Swapping them here gives the corners the same order round the cell in both passes.
            if (pass == 1) {
                const int16_t v[12] = {x1, y1, z, x1, q1, pz, x0, q0, pz, x0, y0, z};
                std::copy(v, v + 12, c);
            } else {
                const int16_t v[12] = {x0, y0, z, x0, q0, pz, x1, q1, pz, x1, y1, z};
                std::copy(v, v + 12, c);
            }
            if (!m.noShading) sceneSetFillPattern(shadeOf(m, c));
            sceneAddClippedQuad(c, m.base, m.edgeLines);
            // The wall at the lastRow end belongs to pass one's final strip, while the front wall
            // is added to the nearest cell in either pass.
            if (m.sideWalls && pass == 1 && lastStrip) addWall(m, x1, q1, pz, x1, y1, z);
            if (m.sideWalls && k == m.zFirst) addWall(m, x0, y0, z, x1, y1, z);
        }
        havePrevious = true;
        p0 = h0;
        p1 = h1;
        pz = z;
        if (k == m.zFirst) break;
    }
}

// One pass of the painter's order; the row at which pass one met a strip
// facing away, or kPassThrough.
int32_t drawMeshStrips(const Mesh &m, int16_t pass, int32_t from, int32_t to, int32_t direction) {
    const ChartAxis &ax = m.chart->axis(kAxisX), &az = m.chart->axis(kAxisZ);
    const double centre = ax.placement[0] + ax.length / 2;
    // The row to is not a starting row: strips join i to next, so the last one ends at to. Each
    // caller must give a direction that leads from from to to.
    for (int32_t i = from; i != to; i += direction) {
        sceneCheckAbort();
        const int32_t next = i + direction;
        const double x0 = m.xOf(i), x1 = m.xOf(next);
        const double xr = x1 - centre;
        // Tests a line running into the depth at the strip's far edge. The meaning of the answer
        // flips when the strips advance leftward, hence the two cases below.
        const int16_t a = projectPoint3d(m.chart, xr, 0, 0, xr, 0, -az.length);
        const bool away = m.rightward ? a == 1 : a == 0;
        // The strip is left undrawn and its starting row returned, so pass two can come from the
        // other end and finish there. If rows 1 to 10 turn at 6, pass one draws up to 5-6 and pass
        // two draws 10-9 down to 7-6.
        if (pass == 1 && away) return i;
        drawMeshStripCells(m, pass, i, next, toPlotUnits(x0), toPlotUnits(x1));
        // Tested after drawing: the strip reaching the turning row has its edge where pass one
        // still found the surface facing, so an earlier test would leave it out.
        if (pass == 2 && !away) return kPassThrough;
    }
    return kPassThrough;
}

}  // namespace

int16_t drawSurfaceMesh(ChartDef *chart, const double *const *rows, int32_t n, int32_t m, const char *xTitle,
                        const char *yTitle, const char *zTitle, int16_t rescaleX, int16_t rescaleY,
                        int16_t noXColumn, int16_t hasZRow) {
    sceneSetLineType(1);
    sceneSetPen(1, 1);
    sceneSetFillMode(1);
    ChartAxis &ax = chart->axis(kAxisX), &ay = chart->axis(kAxisY), &az = chart->axis(kAxisZ);
    // Clearing the scale mode makes the Z axis count as new below, so it is set up again after
    // those subkinds.
    if (chart->lastKind == kKindIsoLines && chart->lastSubkind >= kIsoFlat) az.scaleMode = 0;
    const double plate = ax.wallBox || az.wallBox ? kPlate : 0.0;
    Mesh mesh;
    mesh.chart = chart;
    mesh.rows = rows;
    mesh.n = n;
    mesh.columns.push_back(0);
    for (int32_t c = 1; c <= m; ++c) {
        const auto role = static_cast<int16_t>(rows[0][c]);
        // Only the first X column is used, and none when noXColumn is set.
        if (role == kRoleX && !mesh.xColumn && !noXColumn) mesh.xColumn = c;
        if (role == kRoleY) mesh.columns.push_back(c);
    }
    const int32_t nY = static_cast<int32_t>(mesh.columns.size()) - 1;
    if (n < 3 || nY < 3) {
        msgTooFewData();
        return 0;
    }
    // Any gap in a Y column refuses the whole surface, so from here on a height can be missing
    // only because a logarithm cannot take it.
    for (int32_t r = 1; r <= n; ++r)
        for (int32_t c = 1; c <= m; ++c)
            if (c != mesh.xColumn && static_cast<int16_t>(rows[0][c]) == kRoleY && !(rows[r][c] < kChartMissing)) {
                vyrAlertBeep(kAlertRoleGridMissing);
                return 0;
            }
    // The grid may also be separate from the chart's own data. Steps that work on the chart's
    // columns are taken only when the two are the same.
    const bool sheet = rows == chart->data.rows.data();
    const bool freshX = ax.scaleMode == 0;
    if (freshX) {
        ax.scaleMode = kAxisX;
        ax.labelSide = 0;
        ax.labelDistance = 0.6;
        ax.wallThickness = 0.3;
        // A new axis has no usable range yet, so rescaling is forced; this also makes the Z axis
        // rescale below.
        rescaleX = 1;
    }
    ax.ticksPositive = 0;
    if (mesh.xColumn && (freshX || rescaleX)) flagIfNull(xTitle, &ax);
    if (rescaleX) {
        if (!mesh.xColumn) {
            ax.minimum = 1;
            ax.maximum = n;
        } else {
            double lo = kChartMissing, hi = -kChartMissing;
            for (int32_t r = 1; r <= n; ++r) {
                const double v = rows[r][mesh.xColumn];
                if (!(v < kChartMissing)) continue;
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
            // Without any usable X value the bounds would stay infinite, so the range becomes 0 to
            // 0 and the checks below refuse it.
            if (!(lo < kChartMissing)) lo = hi = 0.0;
            ax.minimum = lo;
            ax.maximum = hi;
        }
        calcTickStep(chart, &ax);
    }
    if (sheet && mesh.xColumn && ax.logarithmic) dropNonPositive(chart, mesh.xColumn);
    bool rangeOk = true;
    if (!mesh.xColumn) {
        // Without an X column the axis counts rows, and its ends are cut to whole numbers within 1
        // to n: with 20 rows, 2.7 to 30 gives rows 2 to 20.
        mesh.firstRow = std::clamp<int32_t>(static_cast<int32_t>(std::trunc(ax.minimum)), 1, n);
        mesh.lastRow = std::clamp<int32_t>(static_cast<int32_t>(std::trunc(ax.maximum)), 1, n);
    } else {
        rangeOk = rowRange(rows, mesh.xColumn, n, ax.minimum, ax.maximum, &mesh.firstRow, &mesh.lastRow) != 0;
    }
    // At least two rows are needed to make a strip. The negated comparison also refuses a range
    // that is NaN.
    if (!rangeOk || mesh.firstRow == mesh.lastRow || !(std::fabs(ax.maximum - ax.minimum) >= n * 2e-300)) {
        vyrAlertBeep(kAlertMatrixOneRow);
        return 0;
    }
    mesh.dir = mesh.lastRow > mesh.firstRow ? 1 : -1;
    if (ax.gridLines || ax.wallBox || hasReference(ax)) addPickEntry(kAxisX, kPickPart, 4, kElementChart);

    const bool freshZ = az.scaleMode == 0;
    if (freshZ) {
        az.scaleMode = kAxisZ;
        az.labelDistance = 0.6;
        if (!(az.length > 0.0)) az.length = ax.length;
        // Z has no rescale argument of its own, so this flag makes the block below compute its
        // range.
        chart->dataReplaced = 1;
    }
    if (hasZRow && (freshZ || chart->dataReplaced || rescaleX)) flagIfNull(zTitle, &az);
    az.farSideCopy = 0;
    mesh.zPos.assign(static_cast<size_t>(nY) + 1, 0.0);
    // The Z row follows the n data rows. Without one, a column's position is its number among the
    // Y columns.
    for (int32_t k = 1; k <= nY; ++k)
        mesh.zPos[static_cast<size_t>(k)] = hasZRow ? rows[n + 1][mesh.columns[static_cast<size_t>(k)]] : k;
    if (chart->dataReplaced || rescaleX) {
        if (!hasZRow) {
            az.minimum = 1;
            az.maximum = nY;
        } else {
            int sense = 0;
            for (int32_t k = 1; k <= nY; ++k) {
                const double v = mesh.zPos[static_cast<size_t>(k)];
                if (!(v < kChartMissing)) {
                    vyrAlertBeep(kAlertRoleGridMissing);
                    return 0;
                }
                if (k == 1) continue;
                const double p = mesh.zPos[static_cast<size_t>(k) - 1];
                const int s = v > p ? 1 : v < p ? -1 : 0;
                // Positions must strictly rise or strictly fall: 1, 3, 2 is refused at the third
                // column, and so are two equal neighbours. This is what lets the first and last
                // positions serve as the range.
                if (s == 0 || (sense != 0 && s != sense)) {
                    vyrAlert(kAlertMatrixZNotMonotonic, 1, static_cast<int>(mesh.columns[static_cast<size_t>(k)]));
                    return 0;
                }
                sense = s;
            }
            az.minimum = std::min(mesh.zPos[1], mesh.zPos[static_cast<size_t>(nY)]);
            az.maximum = std::max(mesh.zPos[1], mesh.zPos[static_cast<size_t>(nY)]);
        }
        calcTickStep(chart, &az);
    }
    bool zOk = true;
    if (!hasZRow) {
        mesh.zFirst = std::clamp<int32_t>(static_cast<int32_t>(std::trunc(az.minimum)), 1, nY);
        mesh.zLast = std::clamp<int32_t>(static_cast<int32_t>(std::trunc(az.maximum)), 1, nY);
    } else {
        zOk = columnRange(mesh.zPos, az.minimum, az.maximum, &mesh.zFirst, &mesh.zLast) != 0;
    }
    // Cells lie between neighbouring columns, so a single column in range gives nothing to draw.
    if (!zOk || mesh.zFirst == mesh.zLast) {
        vyrAlertBeep(kAlertMatrixOneColumn);
        return 0;
    }

    const bool freshY = ay.scaleMode == 0;
    if (mesh.xColumn && (freshY || rescaleY)) flagIfNull(yTitle, &ay);
    if (freshY) {
        ay.scaleMode = kAxisY;
        ay.ticksPositive = ay.labelSide = 0;
        ay.farSideCopy = 1;
        ay.labelDistance = 0.4;
        // The view is set only when the Y axis is new, so later drawings keep the angles and
        // viewpoint stored in the chart.
        setViewAngles(chart, 15, -30, 0);
        setViewpoint(chart, 0, ay.length / 2, 40);
        rescaleY = 1;
    }
    if (sheet) checkLogAxisData(chart, kRoleY);
    if (rescaleY) {
        double lo = kChartMissing, hi = -kChartMissing;
        for (int32_t r = 1; r <= n; ++r)
            for (int32_t k = 1; k <= nY; ++k) {
                const double v = rows[r][mesh.columns[static_cast<size_t>(k)]];
                if (!(v < kChartMissing)) continue;
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        if (!(lo < kChartMissing)) lo = hi = 0.0;
        // A flat surface gets a range of its own size, or of 1 at zero.
        if (!(hi - lo >= kAxisTinyRange)) hi = lo + (lo != 0.0 ? std::fabs(lo) : 1.0);
        ay.minimum = lo;
        ay.maximum = hi;
        calcTickStep(chart, &ay);
    }
    // The Y axis moves out by the wall thickness, so it stands clear of the box walls.
    ay.placement[0] = ax.placement[0] - plate;
    ay.placement[1] = ax.placement[1];
    // Cleared once the Z range has been settled. A refusal further up leaves it as it was, so a
    // pending rescale is still carried out next time.
    chart->dataReplaced = 0;
    if (hasZRow && az.logarithmic) {
        // Only columns in the drawn range are tested. The first position too small for a logarithm
        // raises an alert and turns the Z axis linear, and drawing goes on.
        for (int32_t k = std::min(mesh.zFirst, mesh.zLast); k <= std::max(mesh.zFirst, mesh.zLast); ++k)
            if (mesh.zPos[static_cast<size_t>(k)] < kAxisTinyRange) {
                vyrAlert(kAlertChartLogValue, 1, 1L, static_cast<long>(mesh.columns[static_cast<size_t>(k)]),
                         static_cast<long>(n + 1));
                az.logarithmic = 0;
                break;
            }
    }
    if (!(std::fabs(ay.maximum - ay.minimum) >= m * 2e-300)) {
        vyrAlertBeep(kAlertMatrixOneColumn);
        return 0;
    }

    // The box and its axes.
    const double X = ax.placement[0], Y = ax.placement[1], Z = ax.placement[2];
    az.placement[0] = X + ax.length + plate;
    az.placement[1] = Y;
    az.placement[2] = Z - plate;
    az.ticksPositive = az.labelSide = 0;
    if (ay.wallBox || ay.gridLines || hasReference(ay)) addPickEntry(kAxisY, kPickPart, 4, kElementChart);
    addPickEntry(kAxisX, 0, 4, kElementChart);
    addPickEntry(kAxisY, 0, 4, kElementChart);
    addPickEntry(kAxisZ, 0, 4, kElementChart);
    if (az.gridLines || hasReference(az)) addPickEntry(kAxisZ, kPickPart, 4, kElementChart);
    // The box goes into the scene before the surface, which is then painted over it.
    if (chart->displaySwitches[5]) drawBoxAxes3d(chart, plate);

    const double spanX = axisSpan(ax), spanY = axisSpan(ay), spanZ = axisSpan(az);
    // A span of zero gives a scale of zero, avoiding a division by zero.
    mesh.sx = spanX != 0.0 ? ax.length / spanX : 0.0;
    mesh.sy = spanY != 0.0 ? ay.length / spanY : 0.0;
    // Negative because depth runs away from the viewer: a length of 8 over a span of 4 gives -2,
    // so an offset of 3 lies 6 cm behind the front.
    mesh.sz = spanZ != 0.0 ? -az.length / spanZ : 0.0;

    // The switches of the surface subkinds and their options.
    mesh.noShading = chart->filled ? 0 : 1;
    mesh.edgeLines = chart->displaySwitches[1] || chart->displaySwitches[2] ? 1 : 0;
    mesh.sideWalls = chart->displaySwitches[4] ? 1 : 0;
    const int32_t meshId = mesh.noShading ? kElementSurface : kElementSurface2;
    addPickEntry(meshId, 1, 3, kElementChart);
    sceneSetPickId(meshId, 1);
    sceneSetFillMode(0);
    // Without shading the cells keep this pattern, since drawMeshStripCells changes it only when
    // shading is on.
    sceneSetFillPattern(255);
    sceneSetLineType(1);
    if (mesh.edgeLines) {
        sceneSetLineType(2);
        sceneSetFillMode(1);
    }
    sceneSetPen(1, 1);
    mesh.base = toPlotUnits(ax.placement[1]);
    setupView3d(chart);
    // Compares page positions, not row numbers, because ascending rows may still run leftward. It
    // needs sx, set above.
    mesh.rightward = mesh.xOf(mesh.lastRow) >= mesh.xOf(mesh.firstRow);
    const int32_t t = drawMeshStrips(mesh, 1, mesh.firstRow, mesh.lastRow, mesh.dir);
    // When pass one met no strip facing away, the surface is complete and pass two is left out.
    // Otherwise the rest is painted from the far end back to the turning row.
    if (t != kPassThrough) drawMeshStrips(mesh, 2, mesh.lastRow, t, -mesh.dir);
    addPickEntry(kElementChart, 0, 0, 0);
    return chartOutOfMemory ? 0 : 1;
}
