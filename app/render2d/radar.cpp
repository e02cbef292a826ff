/*
 * Builds the radar chart in the chart scene from the rows and Y columns of the chart's data.
 * drawRadarChart first refuses data it cannot show, then fills in axis defaults where an axis has
 * none, collects a mean per row and, in percent mode, a peak per column, and only then writes to
 * the scene. Both variants share one web routine and differ in whether it runs before or after the
 * polygons. The value axis is shortened and moved to the centre for the drawing, and RadarCleanup
 * undoes that when the function returns.
 */
#include "app/render2d/radar.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/chart/chartdef.h"
#include "app/plot/axisdraw.h"
#include "app/plot/axisscale.h"
#include "app/plot/chartids.h"
#include "app/plot/chartscene.h"
#include "app/plot/charttext.h"
#include "app/plot/kindchange.h"
#include "app/plot/legend.h"
#include "app/plot/plothelp.h"
#include "app/plot/scenepass.h"
#include "app/plot/scenewrite.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrmem.h"
#include "resources/zelk_ids.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Switches of the radar chart kept in the display switch words: the value
// axis with its rings, the rows sorted by their mean, the outer frame.
int16_t &valueAxisShown(ChartDef *c) { return c->displaySwitches[1]; }
int16_t &sortByMean(ChartDef *c) { return c->displaySwitches[3]; }
int16_t &frameShown(ChartDef *c) { return c->displaySwitches[5]; }
// pointsOnly selects the variant here; chart->filled is a separate switch that only picks between
// two fill modes within the filled variant.
bool filledVariant(const ChartDef *c) { return c->pointsOnly != 0; }

// The row number is 1-based and travels with the mean through the sort, so style and data can
// still be found by row. 16 bits suffice because drawRadarChart refuses more than kRadarMaxRows
// rows first.
struct RowEntry {
    double mean = 0.0;
    int16_t row = 0;
};

// The largest absolute valid value of a column; 0 without one.
double columnPeak(const ChartDef *chart, int32_t column) {
    double m = 0.0;
    for (int32_t r = 1; r <= chart->data.rowCount; ++r) {
        const double v = chart->data.at(r, column);
        // A missing cell compares at or above kChartMissing and is passed over. Signs are dropped,
        // so a column of -8 and 4 has peak 8 and its values become -100 and 50 percent.
        if (v < kChartMissing && !std::isnan(v)) m = std::max(m, std::fabs(v));
    }
    return m;
}

// The zero test avoids a division by zero: a column holding only zeros is placed at 100 percent
// instead of producing NaN.
double percentOf(double value, double peak) { return peak == 0.0 ? 100.0 : 100.0 * value / peak; }

// What the drawing changes of the chart only for itself, put back on every way out.
struct RadarCleanup {
    ChartDef *chart;
    ChartAxis &axis;
    double length, placement[3];
    // Takes its copies at construction, so it must be created after the lasting defaults are
    // stored and before the axis is changed for the drawing.
    RadarCleanup(ChartDef *c, ChartAxis &a) : chart(c), axis(a), length(a.length) {
        std::copy(a.placement, a.placement + 3, placement);
    }
    ~RadarCleanup() {
        axis.length = length;
        std::copy(placement, placement + 3, axis.placement);
        // scaleExtra has no saved copy of its own; it is set to the restored placement because the
        // drawing overwrites both with the centre.
        std::copy(placement, placement + 3, axis.scaleExtra);
        sceneSetFilled(0);
        sceneSetLineMode(1);
        setChartFont(chart, chart->chartFont, chart->chartFontSize, 0);
    }
};

}  // namespace

void radarPercent(const ChartDef *chart, double *value, int32_t column) {
    *value = percentOf(*value, columnPeak(chart, column));
}

double radarSpokeAngle(double firstAngle, int16_t direction, int32_t k, int32_t n) {
    // A direction of 0 turns like +1. With n = 4, firstAngle 0 and direction -1, spoke 1 lies at
    // -pi/2. The caller must pass n above 0.
    const double step = (direction < 0 ? -1.0 : 1.0) * kTwoPi / n;
    return firstAngle + k * step;
}

void drawRadarSpokes(double cx, double cy, double firstAngle, double step, double radius, double *rightEdge,
                     ChartDef *chart) {
    sceneSetLineMode(2);
    const ChartData &d = chart->data;
    double a = firstAngle;
    for (int32_t c = 1; c <= d.columnCount; ++c) {
        // The angle advances only for Y columns, so other columns leave no gap and the k-th spoke
        // drawn belongs to the k-th value of each polygon.
        if (d.role(c) != kRoleY) continue;
        const double ca = std::cos(a), sa = std::sin(a);
        sceneAddLineD(cx + radius * ca, cy + radius * sa, 0, cx, cy, 0);
        const std::string &name = d.columnNames[static_cast<size_t>(c)];
        double w = 0.0, h = 0.0;
        // The extent depends on the current text font, so the caller sets the label font before
        // calling.
        chartTextExtent(chart, name.c_str(), &w, &h);
        const double lx = cx + 1.2 * radius * ca, ly = cy + 1.2 * radius * sa;
        // Names grow away from the chart: right of the centre they start at the anchor, left of it
        // they end there, and within 0.1 of the vertical they are centred. With cx 10, radius 4
        // and angle 0 the anchor is 14.8, and a name 1 wide moves rightEdge to at least 15.8.
        const double x = std::fabs(lx - cx) < 0.1 ? lx - w / 2 : lx > cx ? lx : lx - w;
        sceneAddTextD(chart, x, ly - h / 2, 0, name.c_str());
        *rightEdge = std::max(*rightEdge, x + w);
        a += step;
    }
    sceneSetLineMode(1);
}

int16_t drawRadarChart(ChartDef *chart) {
    int16_t rescale = 0, relayout = 0;
    if (!checkChartKindChange(chart, &rescale, &relayout)) {
        msgTooFewData();
        return 0;
    }
    const ChartData &d = chart->data;
    // Walks the role constants as consecutive numbers, so one column with a role in that range is
    // enough to refuse the chart.
    for (int16_t role = kRoleY2; role <= kRoleDevMinus2; ++role)
        if (countColumnsOfType(role, chart) > 0) {
            vyrAlert(kAlertChartNoSecondAxis, 1, "Y");
            return 0;
        }
    const int32_t n = countColumnsOfType(kRoleY, chart);
    if (n > kRadarMaxSpokes) {
        vyrAlert(kAlertRoleTooMany, 1, static_cast<int>(kRadarMaxSpokes), "Y");
        return 0;
    }
    // Fewer than three corners enclose no area. The check also keeps n from being zero when the
    // spoke step divides by it.
    if (n < kRadarMinValues) {
        vyrAlert(kAlertRoleTooFew, 1, static_cast<int>(kRadarMinValues), "Y");
        return 0;
    }
    if (d.rowCount > kRadarMaxRows) {
        vyrAlert(kAlertRoleTooManyLines, 1, static_cast<int>(kRadarMaxRows));
        return 0;
    }
    const bool filled = filledVariant(chart);

    // startAngle is kept in tenths of a degree: 900 is 90 degrees, or about 1.571 radians.
    const double firstAngle = vyrDegToRad(chart->startAngle / 10.0);
    setViewAngles(chart, 0, 0, 0);
    setViewpoint(chart, 0, 0, 50);
    chart->projectionMode = 0;
    sceneView.projection = 0;

    ChartAxis &ay = chart->axis(kAxisY), &ax2 = chart->axis(kAxisX2), &ax = chart->axis(kAxisX);
    // A scaleMode of 0 marks an axis without a layout. Storing kAxisY in it keeps later drawings
    // from overwriting the user's settings with these defaults. The length is halved because this
    // axis spans a radius, not the full width: 12 becomes 6.
    if (ay.scaleMode == 0) {
        ay.scaleMode = kAxisY;
        ay.length /= 2;
        ay.placement[2] = 0.0;
        ay.ticksPositive = ay.labelSide = 1;
        ay.subdivisions = 0;
        ay.tickLength = 0.1;
        ay.gridLines = 0;
        chart->percentValues = 1;
        valueAxisShown(chart) = 0;
        // The filled variant starts with sorted rows; the outline variant starts with a marker
        // size of 0 for each series, the size being read from the same table row when markers are
        // drawn.
        if (filled) sortByMean(chart) = 1;
        else
            for (int k = 1; k <= kChartSeriesCount; ++k) chart->seriesLineStyle[1][k] = 0;
        rescale = 1;
    }
    // Without a rescale the axis keeps its stored range. Percent mode needs no look at the data,
    // as its range is fixed at 0 to 100.
    if (rescale) {
        if (!chart->percentValues) {
            if (!columnsOfTypeMinMax(kRoleY, chart, &ay.minimum, &ay.maximum, 1)) return 0;
            autoScaleAxis(chart, &ay);
        } else {
            ay.minimum = 0.0;
            ay.maximum = 100.0;
        }
        chart->rescaleRequest = 0;
    }
    // The second X axis has no scale of its own in this chart; its length serves as the radius of
    // the inner ring.
    if (ax2.scaleMode == 0) {
        ax2.scaleMode = kAxisX2;
        ax2.length = 0.8;
    }
    if (ax.scaleMode == 0) ax.scaleMode = kAxisX;

    // Created here so that the defaults above stay in the chart while the changes below are
    // undone, on the early returns too.
    RadarCleanup cleanup(chart, ay);
    const double R0 = ay.length, r0 = std::max(0.0, ax2.length);
    // The scale covers only the band between the rings: an outer radius of 6 and an inner one of
    // 0.8 leave 5.2. This has to precede axisScaleOf, as does the choice between logarithmic and
    // linear.
    ay.length = R0 - r0;
    if (ay.logarithmic && (!(ay.minimum > 0.0) || !checkLogAxisData(chart, kRoleY))) ay.logarithmic = 0;
    // A range of no width puts every value on the inner ring.
    const double s = axisScaleOf(&ay);

    std::vector<RowEntry> entries;
    std::vector<double> peaks;
    std::vector<int32_t> spokes;
    try {
        entries.resize(static_cast<size_t>(d.rowCount));
        // One element more than there are columns, because peaks is indexed by the 1-based column
        // number.
        peaks.assign(static_cast<size_t>(d.columnCount) + 1, 0.0);
        for (int32_t c = 1; c <= d.columnCount; ++c)
            if (d.role(c) == kRoleY) spokes.push_back(c);
    } catch (const std::bad_alloc &) {
        chartOutOfMemory = 1;
        return 0;
    }
    if (chart->percentValues)
        for (int32_t c : spokes) peaks[static_cast<size_t>(c)] = columnPeak(chart, c);
    // All rows are scanned before giving up, so each row with too few values gets its own alert.
    bool shortRow = false;
    for (int32_t r = 1; r <= d.rowCount; ++r) {
        double sum = 0.0;
        int32_t k = 0;
        for (int32_t c : spokes) {
            const double v = d.at(r, c);
            if (!(v < kChartMissing) || std::isnan(v)) continue;
            sum += v;
            ++k;
        }
        if (k < kRadarMinValues) {
            vyrAlert(kAlertRowTooFewValues, 1, static_cast<int>(d.sheetLine(r)), static_cast<int>(kRadarMinValues));
            shortRow = true;
        }
        // The mean is taken over the valid raw values, also in percent mode: 2, missing, 4 and 6
        // give 12 / 3 = 4.
        entries[static_cast<size_t>(r - 1)] = {k > 0 ? sum / k : 0.0, static_cast<int16_t>(r)};
    }
    if (shortRow) return 0;
    // Larger rows are painted first so that smaller ones are not buried under them; the stable
    // sort keeps rows with equal means in data order.
    if (filled && sortByMean(chart))
        std::stable_sort(entries.begin(), entries.end(),
                         [](const RowEntry &a, const RowEntry &b) { return a.mean > b.mean; });

    // The placement is the lower left corner of the chart's square, so a corner at (2, 3) with R0
    // = 6 puts the centre at (8, 9). The axis itself begins r0 above the centre, where the inner
    // ring crosses it.
    const double Mx = ay.placement[0] + R0, My = ay.placement[1] + R0;
    ay.placement[0] = ay.scaleExtra[0] = Mx;
    ay.placement[1] = ay.scaleExtra[1] = My + r0;
    // Turns a value into its distance from the centre, taking the percentage before the logarithm
    // test. An offset of 50 at scale 0.052 with r0 = 0.8 gives 3.4. False means the value has no
    // place, and r must not be used then.
    auto radiusOf = [&](double v, int32_t column, double *r) {
        if (chart->percentValues) v = percentOf(v, peaks[static_cast<size_t>(column)]);
        if (ay.logarithmic && !(v > 0.0)) return false;
        *r = axisOffset(ay, v) * s + r0;
        return std::isfinite(*r);
    };

    sceneSetFillMode(1);
    sceneSetPen(3, 1);
    sceneSetFillPattern(255);
    if (!filled) {
        sceneSetLineType(1);
        sceneSetFilled(0);
    } else {
        sceneSetLineType(0);
        sceneSetFilled(chart->filled ? 2 : 1);
    }
    ay.valueLine = kChartMissing;
    addPickEntry(kAxisY, 0, 4, kElementChart);
    if (frameShown(chart) || ay.gridLines || r0 > 0.0) addPickEntry(kAxisY, kPickPart, 4, kElementChart);
    sceneSetPickId(kAxisY, kPickPart);
    sceneSetPen(static_cast<int16_t>(ay.lineStyleA.width / 6), ay.lineStyleA.type ? ay.lineStyleA.type : 1);
    if (frameShown(chart)) {
        // The frame must be an outline even in the filled variant, so filling is switched off for
        // the circle and then put back for the polygons.
        const int16_t polygonFill = sceneState.filled;
        sceneSetFilled(0);
        sceneAddCircleD(Mx, My, 0, R0);
        sceneSetFilled(polygonFill);
    }

    // Asking for spoke 1 from angle 0 yields the signed step alone: five spokes and direction +1
    // give about 1.257 radians.
    const double step = radarSpokeAngle(0.0, chart->direction, 1, n);
    double rightEdge = Mx + R0;
    // Runs once per drawing, and sets pick id and pen itself because in the filled variant the
    // polygons have left their own behind. It also pushes rightEdge out past the column names,
    // which the legend relies on.
    auto web = [&] {
        sceneSetPickId(kAxisY, kPickPart);
        sceneSetPen(static_cast<int16_t>(ay.lineStyleA.width / 6), ay.lineStyleA.type ? ay.lineStyleA.type : 1);
        if (!filled) {
            sceneSetLineType(0);
            sceneSetFilled(0);
        }
        sceneAddCircleD(Mx, My, 0, r0);
        if (valueAxisShown(chart)) {
            // The axis goes through drawAxis twice: first with recording off, before the rings
            // read tickPositions, then with it restored, so that the axis lies over the rings. The
            // old flag is put back rather than set to 1, in case it was already off.
            const int16_t recording = chartScene.recording;
            chartScene.recording = 0;
            drawAxis(kWallPlain, &ay, kAxisY, chart, 0);
            chartScene.recording = recording;
            if (filled || ay.gridLines) {
                const int16_t polygonFill = sceneState.filled;
                sceneSetFilled(0);
                sceneSetPickId(kAxisY, kPickPart);
                sceneSetPen(std::max<int16_t>(ay.lineStyleB.width, 1), ay.lineStyleB.type ? ay.lineStyleB.type : 1);
                // Tick positions count from the start of the axis, so the inner radius is added to
                // measure them from the centre.
                for (double t : ay.tickPositions) sceneAddCircleD(Mx, My, 0, t + r0);
                sceneSetFilled(polygonFill);
            }
            drawAxis(kWallPlain, &ay, kAxisY, chart, 0);
        }
        sceneSetPickId(kAxisY, 0);
        sceneSetTextFont(chart, ay.labelFont, ay.labelFontSize, 0);
        sceneSetPen(static_cast<int16_t>(ay.lineStyleA.width / 6), ay.lineStyleA.type ? ay.lineStyleA.type : 1);
        drawRadarSpokes(Mx, My, firstAngle, step, R0, &rightEdge, chart);
    };
    if (!filled) web();

    // The vertices of a row, its missing values passed over.
    std::vector<std::pair<double, double>> vertices;
    // The angle comes from the spoke number, not from the number of vertices so far. With four
    // spokes from angle 0 and the second value missing, the corners lie at 0, 180 and 270 degrees
    // and the edge runs straight past the gap.
    auto rowVertices = [&](int32_t row) {
        vertices.clear();
        for (size_t k = 0; k < spokes.size(); ++k) {
            double r = 0.0;
            if (!radiusOf(d.at(row, spokes[k]), spokes[k], &r)) continue;
            const double a = firstAngle + static_cast<double>(k) * step;
            vertices.emplace_back(Mx + r * std::cos(a), My + r * std::sin(a));
        }
    };
    if (filled) {
        sceneSetLineType(0);
        sceneSetFilled(chart->filled ? 2 : 1);
        sceneSetFillMode(1);
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        // The pick element is numbered by drawing order, whereas the style below follows the data
        // row, so sorting does not change a row's colour. Row kChartSeriesCount + 1 starts again
        // with style 1.
        const int32_t ordinal = static_cast<int32_t>(i) + 1, row = entries[i].row;
        const int32_t element = seriesElementId(ordinal, 0);
        addPickEntry(element, 0, 3, kElementChart);
        addPickEntry(element, kPickPart, 3, 0);
        sceneSetPickId(element, 0);
        const int32_t style = (row - 1) % kChartSeriesCount + 1;
        if (filled) {
            const int16_t colour = chart->seriesLineStyle[2][style];
            sceneSetPen(static_cast<int16_t>(chart->seriesLineStyle[3][style] / 6), colour > 0 ? colour : 1);
        } else {
            sceneSetPen(3, 1);
        }
        rowVertices(row);
        // A row with enough valid values can still end up without a vertex if radiusOf rejects
        // them, and vertices[0] is read next.
        if (vertices.empty()) continue;
        // The last argument opens the polyline with 0, adds points with 1 and ends it with 2; the
        // first vertex is added again before the end to close the outline.
        scenePolylinePointD(vertices[0].first, vertices[0].second, 0, 0);
        for (const auto &[x, y] : vertices) scenePolylinePointD(x, y, 0, 1);
        scenePolylinePointD(vertices[0].first, vertices[0].second, 0, 1);
        scenePolylinePointD(vertices[0].first, vertices[0].second, 0, 2);
        sceneSetPen(1, 1);
        if (chart->showSymbols > 0) {
            sceneSetMarkerType(chart->seriesLineStyle[0][style]);
            // Marker sizes are stored in hundredths: 25 draws at 0.25.
            const double size = chart->seriesLineStyle[1][style] / 100.0;
            for (const auto &[x, y] : vertices) sceneAddMarkerD(x, y, 0, size);
        }
    }
    if (filled) web();

    if (chart->valueLabelStyle > 0) {
        sceneSetPen(3, 1);
        sceneSetTextFont(chart, chart->chartFont, chart->chartFontSize, 0);
        char text[kChartNumberSize];
        // Labels get a pass of their own after the last polygon and the web, so neither covers
        // them. In percent mode the position comes from the percentage but the text shows the raw
        // value.
        for (size_t i = 0; i < entries.size(); ++i) {
            const int32_t row = entries[i].row;
            sceneSetPickId(seriesElementId(static_cast<int32_t>(i) + 1, 0), 0);
            for (size_t k = 0; k < spokes.size(); ++k) {
                const double v = d.at(row, spokes[k]);
                double r = 0.0;
                if (!radiusOf(v, spokes[k], &r)) continue;
                const double a = firstAngle + static_cast<double>(k) * step;
                double w = 0.0, h = 0.0;
                formatValueExtent(chart, v, text, &w, &h, chart->valueDecimals, chart->labelFormat,
                                  chart->valueLabelMode);
                sceneAddTextD(chart, Mx + r * std::cos(a) - w / 2, My + r * std::sin(a) - h / 2, 0, text);
            }
        }
    }

    // The legend shows the rows in the order drawn: word 4 of each
    // five-word record is the row, after the mean's eight bytes.
    std::vector<int16_t> order;
    try {
        order.assign(entries.size() * 5, 0);
    } catch (const std::bad_alloc &) {
        chartOutOfMemory = 1;
        return 0;
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        // The mean is copied bytewise because the array holds 16-bit words. For i = 2 it fills
        // words 10 to 13 and the row number goes into word 14.
        std::memcpy(&order[i * 5], &entries[i].mean, sizeof(double));
        order[i * 5 + 4] = entries[i].row;
    }
    drawPieLegend(order.data(), rightEdge + 1.0, My, 2 * R0, chart);
    addPickEntry(kElementChart, 0, 0, 0);
    chart->showSymbols = 1;
    // Calls made while drawing may have run out of memory without returning it here, so the shared
    // flag decides the result.
    return chartOutOfMemory ? 0 : 1;
}
